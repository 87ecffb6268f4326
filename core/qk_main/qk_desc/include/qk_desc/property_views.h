// The property views of the attribute sheets (namespace qk_desc): the
// editor a sheet places in a cell for one attribute of a data element or
// section (CreateView), chosen by the attribute's exclusive class or, with
// none, by its syntax token, and the reading of the edited value back from
// it in the form the application source uses (ReadDataFromView).
//
// Besides the framework's controls and the property editors of qk_sdiv,
// this module holds three pop-up editors of its own (a section's server
// list, a client access list, a history period) and an integer count box
// that also takes "*".
//
// Texts of string attributes are source literals: a view shows the
// literal's text (its apostrophes single) and reads back the literal of
// what it shows; the name of a string constant stays bare, an empty text
// empty. The texts of a server line and a client access address are
// literals the same way, and a comma or a semicolon inside one belongs to
// it.
//
// Ownership: the view belongs to the caller (the sheet registers it and
// ends it: Done, then delete); compiler, stack frame and instrument stay
// the caller's. Threads: the GUI thread. Errors: CreateView always answers
// TRUE (no view for exclusive class 7 and classes above 24); a null view
// reads back FALSE; any text shows and reads back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "qk_sdiv/expression_box.h"
#include "qk_sdiv/expression_editors.h"
#include "qk_sdiv/history_gravity.h"
#include "qk_sdiv/property_pane.h"
#include "views/vcont.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CExpressionEngine;
class CStackFrame;
}  // namespace qk_expr
namespace qk_vinst {
class CInstrument;
}

namespace qk_desc {

// The exclusive classes this module's table gives editors that the
// syntax description leaves unnamed: type keywords, a server list, a client
// access list, a flag that may stay "default".
inline constexpr TExclusiveAttributes eaTypeKeywords = TExclusiveAttributes(4);
inline constexpr TExclusiveAttributes eaServerList = TExclusiveAttributes(21);
inline constexpr TExclusiveAttributes eaClientAccess = TExclusiveAttributes(22);
inline constexpr TExclusiveAttributes eaDefaultFlag = TExclusiveAttributes(23);

// The longest attribute text a view takes.
inline constexpr DWORD kPropertyTextHigh = 8191;
// Each hint item is cut to this highest index.
inline constexpr DWORD kHintItemHigh = 78;

// Attribute word bits read here.
inline constexpr std::uint64_t kAttrNoConstants = 1ull << 19;
inline constexpr std::uint64_t kAttrFreeText = 1ull << 22;
inline constexpr std::uint64_t kAttrCountBox = 1ull << 23;
inline constexpr std::uint64_t kAttrExpressionDefault = 1ull << 24;
// Constant type masks of the combo boxes: boolean, numeric, string.
inline constexpr DWORD kBooleanConstants = 4;
inline constexpr DWORD kNumericConstants = 2040;
inline constexpr DWORD kStringConstants = 0x4000;
// Combo box styles.
inline constexpr std::uint32_t kEditableComboStyle = 0x10001;
inline constexpr std::uint32_t kListComboStyle = 0x70001;
inline constexpr std::uint32_t kPlainComboStyle = 0;
inline constexpr std::uint32_t kAccessKindComboStyle = 0x50001;

// The pop-ups' commands and layout.
inline constexpr std::uint32_t cmAddLine = 1001;
inline constexpr std::uint32_t cmInsertLine = 1002;
inline constexpr std::uint32_t cmRemoveLine = 1003;
inline constexpr std::int32_t kServerListHeight = 270;
inline constexpr std::int32_t kClientAccessHeight = 310;
inline constexpr std::int32_t kPopUpButtonWidth = 70;

// An integer count box whose text may also be "*" (when "*" is not among
// the refused characters): such a text survives the box's text update.
class CWildIntegerCountBox : public vcont::CIntegerCountBox {
 public:
  void UpdateText() override;
  // The text the box shows ("*", a number, or empty).
  std::string WildText() const { return Text(); }
};

// The editing view of a server list: three edit boxes (address, module,
// section), the list of servers and the buttons that add, insert and
// remove lines; the list never stands empty ("<none>").
class CServerListEditView : public view::CDBNodeView {
 public:
  ~CServerListEditView() override;
  void Init(const vcore::TRect& rect);
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetText(const std::string& text);
  std::string GetText();
  // The selected line shown in the boxes, and rebuilt from them.
  void LineToBoxes();
  void BoxesToLine();

  vcont::CEditBox* Address = nullptr;
  vcont::CEditBox* Module = nullptr;
  vcont::CEditBox* Section = nullptr;
  vcont::CListBox* List = nullptr;

 private:
  std::vector<view::CView*> own_;
};

class CServerListPopUpBox : public qk_sdiv::CPropertyPopUpBox {
 public:
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  CServerListEditView* View = nullptr;
  ~CServerListPopUpBox() override;
};

// The editing view of a client access list: the kind, the address, the
// client count, the user levels and the list of lines.
class CClientAccessEditView : public view::CDBNodeView {
 public:
  ~CClientAccessEditView() override;
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame);
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetText(const std::string& text);
  std::string GetText();
  void LineToControls();
  void ControlsToLine();

  vcont::CComboBox* Kind = nullptr;
  vcont::CEditBox* Address = nullptr;
  qk_sdiv::CExpressionBox* Clients = nullptr;
  qk_sdiv::CAccessPopUpBox* Levels = nullptr;
  vcont::CListBox* List = nullptr;

 private:
  std::vector<view::CView*> own_;
};

class CClientAccessPopUpBox : public qk_sdiv::CPropertyPopUpBox {
 public:
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame);
  void CreatePopUpViews() override;
  void GetPropertyString(vdstr::TDStringA*& value) override;
  void SetPropertyString(const vdstr::TDStringA* value) override;
  ~CClientAccessPopUpBox() override;
  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;
  CClientAccessEditView* View = nullptr;
};

// The history period: the history editor's four fields, read and written
// by its one conversion.
class CHistoryPeriodPopUpBox : public qk_sdiv::CHistoryEditor {};

// The pieces of a text separated by sep outside literals and brackets (a
// sep inside apostrophes or "[...]" belongs to it), each trimmed.
std::vector<std::string> SplitOutsideLiterals(const std::string& text, char sep);
// The literal of a text, and the text of a literal (a text that is no
// literal comes back trimmed).
std::string ToLiteral(const std::string& text);
std::string FromLiteral(const std::string& text);
// Fills a combo box with an empty entry and the id of every registered
// DataView type, in the registry's order (the choices of a DataView id).
void AddDataViewIds(vcont::CComboBox* box);

// The editor of an attribute (see the header); view is null for exclusive
// class 7 and classes above 24. err is emptied.
bool CreateView(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
                qk_vinst::CInstrument* instrument, DWORD valueHigh, const char* value, TSyntaxToken token,
                std::uint64_t attributes, TExclusiveAttributes exclusive, DWORD hintHigh, const char* hint,
                bool suspendRedraw, view::CView*& view, DWORD errHigh, char* err);
// The value text of an editor made by CreateView; FALSE for a null view.
bool ReadDataFromView(view::CView* view, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
                      qk_vinst::CInstrument* instrument, TSyntaxToken token, std::uint64_t attributes,
                      TExclusiveAttributes exclusive, DWORD hintHigh, const char* hint, std::string& value,
                      DWORD errHigh, char* err);

// The data inspectors' forms, as their cells use them until they move to
// the forms above: a one-line edit box holding the attribute's text, and
// that box's text whole (FALSE for any other view).
view::CView* CreateView(const vcore::TRect& rect, qk_expr::CExpressionEngine* engine, DWORD textHigh,
                        const char* text, TSyntaxToken token, std::uint64_t attributes,
                        TExclusiveAttributes exclusive, DWORD hintHigh, const char* hint, bool suspendRedraw,
                        DWORD errHigh, char* err);
bool ReadDataFromView(view::CView* view, qk_expr::CExpressionEngine* engine, TSyntaxToken token,
                      std::uint64_t attributes, TExclusiveAttributes exclusive, DWORD hintHigh, const char* hint,
                      std::string& result, DWORD errHigh, char* err);

}  // namespace qk_desc
