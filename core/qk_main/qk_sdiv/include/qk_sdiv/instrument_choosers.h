// Editors of properties that name instruments of the application:
//  - CMyExportInstrInfo: the class enumerator of the instrument manager's
//    DescribeClasses that collects the classes having instruments of the
//    compiler, into a class list or a tree (a class node with a child for
//    each instrument, whose id is the instrument's receiver handle).
//  - CInstrumentView: one instrument chosen by class and name (an optional
//    name box, the class combo box, the instance list).
//  - CReceiversView: a list of receivers built from an instrument view
//    with Append, Insert, Delete and Delete list.
//  - CInstrumentBox and CReceiversBox: an edit box with a button (1010)
//    that opens DoInstrumentDialogBox or DoReceiversDialogBox.
//  - CInstrumentPopUpBox and CReceiversPopUpBox: the views in a pop-up.
// A receivers string is the names joined by ", "; a dotted name names an
// instrument of another module ("external").
//
// Ownership: views own their children; the compiler and the receiver
// lists handed to SetData and GetData are the caller's. Threads: the GUI
// thread. Errors: a name already listed is refused with "Receiver je již
// definován !"; a dotted name whose module part is a constant is refused
// with "Neznámý modul"; any other text shows and reads back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk_sdiv/property_pane.h"
#include "qk_serv/instrument_manager.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "views/vtreeview.h"
#include "views/vviewctl.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_vinst {
class CInstrument;
}
namespace vlist {
class CList;
}

namespace qk_sdiv {

// Highest indexes of the choosers' texts.
inline constexpr std::uint32_t kClassesHigh = 2047;
inline constexpr std::uint32_t kInstrumentNameHigh = 127;
inline constexpr std::uint32_t kNameBoxHigh = 128;
inline constexpr std::uint32_t kReceiverNameHigh = 63;
inline constexpr std::uint32_t kReceiversHigh = 2047;
inline constexpr std::uint32_t kReceiverHandleNameHigh = 511;
// The classes DescribeClasses reports to the choosers (plug-ins and
// built-in classes).
inline constexpr std::uint32_t kChooserClasses = qk_serv::drPlugins | qk_serv::drBuiltin;
// Commands.
inline constexpr std::uint32_t cmSelectInstrument = 1010;
inline constexpr std::uint32_t cmAppendReceiver = 1020;
inline constexpr std::uint32_t cmInsertReceiver = 1021;
inline constexpr std::uint32_t cmDeleteReceiver = 1022;
inline constexpr std::uint32_t cmDeleteReceivers = 1023;
// The kind bit of the identifiers a module part may not name: constants.
inline constexpr std::uint32_t kConstantElementKind = 0x100;
// The dialogs: size, title options, buttons.
inline constexpr std::int32_t kListDialogWidth = 410;
inline constexpr std::int32_t kListDialogHeight = 350;
// The framework's window options 2823 of these dialogs stand for a fixed
// dialog window with a title bar and a close box; the layer's style word
// gives bit 2 of that value another meaning (no frame at all), so the
// dialogs ask for the same window by the layer's own bits.
inline constexpr std::uint32_t kListDialogOptions = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
inline constexpr std::int32_t kListDialogMargin = 10;
inline constexpr std::int32_t kListDialogViewWidth = 300;
inline constexpr std::int32_t kListDialogButtonX = 320;
inline constexpr std::int32_t kListDialogOkY = 10;
inline constexpr std::int32_t kListDialogCancelY = 45;
inline constexpr std::int32_t kListDialogButtonWidth = 80;
// The class combo box: a list whose field shows the chosen class, 16 rows.
inline constexpr std::uint32_t kClassBoxStyle = 0x30001;
inline constexpr std::uint32_t kClassBoxRows = 16;
// The boxes' button.
inline constexpr std::int32_t kChooserButtonWidth = 26;
// The receivers view's buttons.
inline constexpr std::int32_t kReceiverButtonSide = 28;
// The word that stands for "any receiver" at the head of a list.
inline constexpr char kAnyReceiver[] = "*";
// The class box's text for a name of another module.
inline constexpr char kExternalClass[] = "external";

class CMyExportInstrInfo : public qk_serv::IClassEnumerator {
 public:
  void Class(qk::DWORD handle, qk::DWORD nameHigh, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon,
             qk::DWORD classFlags, qk::DWORD descriptionHigh, const char* description, qk::DWORD groupHigh,
             const char* group, vgr::TIcon groupSmallIcon, vgr::TIcon groupIcon) override;

  vcont::CComboBox* ListBox = nullptr;
  vcont::CTreeViewer* TreeViewer = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  std::string Classes;  // names separated by ","; empty: every class
  qk_vinst::CInstrument* Self = nullptr;
  bool AllInstances = false;
};

class CInstrumentView : public view::CDBNodeView {
 public:
  ~CInstrumentView() override;
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t classesHigh, const char* classes,
            bool withNone, bool withNameBox);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The instances of the selected class.
  void UpdateListBox();
  // The classes with instruments of the compiler.
  void Update(qk_comp::CCompiler* compiler);
  void SetInstrument(std::uint32_t nameHigh, const char* name);
  // The name box's text (else the selected instance), trimmed; empty for
  // "<none>".
  void GetInstrument(std::uint32_t nameHigh, char* name);
  std::string Instrument();

  vcont::CEditBox* NameBox = nullptr;
  vcont::CComboBox* ClassBox = nullptr;
  vcont::CListBox* Instances = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  std::string Classes;
  std::int32_t ClassIndex = 0;
  bool WithNone = false;

 private:
  // The class box shows "external" and the instance list is emptied.
  void ShowExternal();
  void CopyToNameBox();
  std::vector<view::CView*> own_;
};

class CReceiversView : public view::CDBNodeView {
 public:
  ~CReceiversView() override;
  // receiverList: a list of qk_vinst::CReceiverListElem to show (null:
  // none).
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, vlist::CList* receiverList, std::uint32_t classesHigh,
            const char* classes, bool withNone);
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const TRect& rect) override;
  void UpdateInstrumentsBox(qk_comp::CCompiler* compiler);
  void SetData(vlist::CList* receiverList);
  // Refills the list with one new element an entry, in order.
  void GetData(vlist::CList* receiverList);
  void SetReceivers(std::uint32_t textHigh, const char* text);
  void GetReceivers(std::uint32_t textHigh, char* text);
  std::string Receivers();
  void SetListButtons();

  qk_comp::CCompiler* Compiler = nullptr;
  CInstrumentView* Chooser = nullptr;
  vtool::CToolButton* Append = nullptr;
  vtool::CToolButton* Insert = nullptr;
  vtool::CToolButton* Delete = nullptr;
  vtool::CToolButton* DeleteList = nullptr;
  vcont::CStaticText* Label = nullptr;
  vcont::CListBox* List = nullptr;

 private:
  // Lists a name (with its class's icon when it is an instrument).
  void AddName(const std::string& name, std::int32_t at);
  // The chosen name when it may be added (the "*" head removed).
  bool Accept(std::string& name);
  void ShowSelected();
  void Layout();
  std::vector<view::CView*> own_;
};

// The modal dialogs; rect.x, rect.y: the screen position. true with the
// chosen name (receivers string) written back on OK.
bool DoInstrumentDialogBox(const TRect& rect, view::CView* owner, qk_comp::CCompiler* compiler,
                           std::uint32_t nameHigh, char* name, std::uint32_t classesHigh, const char* classes,
                           bool withNone);
bool DoReceiversDialogBox(const TRect& rect, view::CView* owner, qk_comp::CCompiler* compiler,
                          std::uint32_t textHigh, char* text, std::uint32_t classesHigh, const char* classes,
                          bool withNone);

// The window of both dialogs: "Přístroj" over the view, OK and Cancel.
class CInstrumentListWindow : public vwin::CWindow {
 public:
  ~CInstrumentListWindow() override;
  // view: the chooser (owned by the caller), placed under the label.
  void Build(const TRect& rect, view::CView* view, bool confirmOnInstance);
  void ReceiveEvent(vcore::TEvent* event) override;

 private:
  bool confirmOnInstance_ = false;
  std::vector<view::CView*> own_;
};

class CInstrumentBox : public vcont::CNodeViewControl {
 public:
  ~CInstrumentBox() override;
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t textHigh, const char* text,
            std::uint32_t classesHigh, const char* classes, bool withNone);
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetInstrument(std::uint32_t nameHigh, const char* name);
  void GetInstrument(std::uint32_t nameHigh, char* name);

  vcont::CEditBox* Edit = nullptr;
  CPropertyButton* Button = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  std::string Classes;
  bool WithNone = false;

 protected:
  // The button: the dialog.
  virtual void Choose();
  void Build(const TRect& rect, std::uint32_t high, const std::string& text);
};

class CReceiversBox : public CInstrumentBox {
 public:
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t textHigh, const char* text,
            std::uint32_t classesHigh, const char* classes, bool withNone);
  // The receivers dialog; a confirmed list becomes the text.
  void SelectInstruments();
  void SetReceivers(std::uint32_t textHigh, const char* text);
  void GetReceivers(std::uint32_t textHigh, char* text);

 protected:
  void Choose() override { SelectInstruments(); }
};

class CInstrumentPopUpBox : public CPropertyPopUpBox {
 public:
  ~CInstrumentPopUpBox() override;
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t nameHigh, const char* name,
            std::uint32_t classesHigh, const char* classes, bool withNone);
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  void SetInstrument(std::uint32_t nameHigh, const char* name);
  void GetInstrument(std::uint32_t nameHigh, char* name);
  CInstrumentView* View = nullptr;
};

class CReceiversPopUpBox : public CPropertyPopUpBox {
 public:
  ~CReceiversPopUpBox() override;
  void Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t titleHigh, const char* title,
            std::uint32_t receiversHigh, const char* receivers, std::uint32_t classesHigh, const char* classes,
            bool withNone);
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  void SetReceivers(std::uint32_t textHigh, const char* text);
  void GetReceivers(std::uint32_t textHigh, char* text);
  CReceiversView* View = nullptr;
};

}  // namespace qk_sdiv
