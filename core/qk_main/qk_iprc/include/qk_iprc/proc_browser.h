// The procedure browser: the engineer picks an instrument from a tree of
// instrument classes and instruments, one of its procedures from a list,
// and types an argument expression for each parameter; the browser builds
// the call text ("instrument.Procedure( arguments )") that properties
// naming a procedure call hold, and reads such a text back. Four classes:
//  - CProcedureBrowserPane: the tree, the procedure list and the parameter
//    grid (CParameterSheet in call mode) between two splitters;
//  - CProcedureBrowser: the modal window "Prohlížeč procedur" around the
//    pane with OK and Cancel;
//  - CProcedureBrowserBox: an edit box with a button (command 1001, or
//    Ctrl+Enter) that opens the window on the box's text;
//  - CProcedureBrowserPopUpBox: a property pop-up box whose drop-down part
//    is the pane.
// CBrowserProcEnum lists an instrument's described procedures into the
// pane's list box and its list of browser entries.
//
// Ownership: each class owns its views and its browser entries; the
// compiler, the stack frame, the edited instrument, the procedure entry
// list and the caller's call buffer stay their owners'. Threads: the GUI
// thread. Errors: a call text that cannot be read back (not dotted, an
// unknown instrument or procedure, broken arguments) leaves the browser as
// it was and shows no message; whatever the compiler read is freed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qk/types.h"
#include "qk_desc/procedures.h"
#include "qk_iprc/param_editor.h"
#include "qk_sdiv/property_pane.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/vcont.h"
#include "views/vsplit.h"
#include "views/vtreeview.h"
#include "views/vviewctl.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CStackFrame;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_iprc {

// Highest indexes of the browser's texts.
inline constexpr DWORD kBrowserSignatureHigh = 255;
inline constexpr DWORD kBrowserDeclarationHigh = 511;
inline constexpr DWORD kListedNameHigh = 63;
inline constexpr DWORD kClassFilterHigh = 2047;
inline constexpr DWORD kBrowserLineHigh = 1023;    // a listed declaration
inline constexpr DWORD kSelectedLineHigh = 2047;   // the line the grid reads
inline constexpr DWORD kCalledLineHigh = 63;       // the line a call is built from
inline constexpr DWORD kBoxCallHigh = 2047;        // the box's and the pop-up's call text
inline constexpr DWORD kWrittenCallHigh = 1023;    // what the window writes back
// The instrument manager's classes (plug-ins and built-in) and the
// procedure kinds the list shows (event, user and native).
inline constexpr DWORD kBrowserClassKinds = 3;
inline constexpr DWORD kBrowserProcedureKinds = 14;
// The inner splitter's ratio (grid above, list below).
inline constexpr double kInnerSplitRatio = 0.4;
// The box's command and key (Ctrl+Enter).
inline constexpr std::uint32_t cmBrowseProcedures = 1001;
inline constexpr std::uint32_t kBrowseKey = 134410;
// The window: size, options, the room the buttons take at the right.
inline constexpr std::int32_t kBrowserWidth = 600;
inline constexpr std::int32_t kBrowserHeight = 400;
inline constexpr std::uint32_t kBrowserOptions = 6919;
inline constexpr std::int32_t kBrowserInset = 5;
inline constexpr std::int32_t kBrowserButtonsRoom = 100;
inline constexpr std::int32_t kBrowserButtonFromRight = 90;
inline constexpr std::int32_t kBrowserButtonWidth = 80;
inline constexpr std::int32_t kBrowserOkY = 10;
inline constexpr std::int32_t kBrowserCancelY = 45;
// The pop-up's pane.
inline constexpr std::int32_t kPopUpPaneWidth = 350;
inline constexpr std::int32_t kPopUpPaneHeight = 250;
// The box's button.
inline constexpr std::int32_t kBrowseButtonWidth = 26;

// One procedure the list shows: its signature (Name#params[#result]) and
// its readable declaration.
class CBrowserProcListElem : public vlist::CListElem {
 public:
  char Signature[kBrowserSignatureHigh + 1] = {};
  char Declaration[kBrowserDeclarationHigh + 1] = {};
};

class CBrowserProcEnum : public qk_desc::CProcedureEnumerator {
 public:
  // A line with the declaration and the kind's icon, and a browser entry.
  void EnumeratedSignature(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature,
                           const vdstr::TDStringA* description, void* procedure) override;
  vcont::CListBox* ListBox = nullptr;
  vlist::CList* Entries = nullptr;  // of CBrowserProcListElem (storage service)
};

// A splitter whose bar is a raised double frame.
class CBrowserSplitter : public vsplit::CSplitterPane {
 public:
  void PaintBar(const vcore::TRect& bar) override;
};

class CProcedureBrowserPane : public view::CDBNodeView {
 public:
  ~CProcedureBrowserPane() override;
  // entries: the edited instrument's procedure entries (CEditorProcListElem,
  // may be null); classes: class names separated by "," (empty: every
  // class); call: the caller's call buffer, read back at once.
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
            qk_vinst::CInstrument* instrument, vlist::CBList* entries, DWORD classesHigh, const char* classes,
            DWORD callHigh, char* call);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The procedures of the instrument selected in the tree.
  virtual void CreateProceduresList();
  // Reads a call text back: selects its instrument and procedure and
  // fills the arguments; any other text changes nothing.
  virtual void SetProcedure(DWORD high, const char* call);
  // The call the pane shows; empty without a selected procedure.
  virtual void GetProcedure(DWORD high, char* call);
  std::string Procedure();

  DWORD CallHigh = 0;
  char* Call = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;
  qk_vinst::CInstrument* Instrument = nullptr;
  vlist::CBList* Entries = nullptr;
  CBrowserSplitter* Outer = nullptr;
  CBrowserSplitter* Inner = nullptr;
  vcont::CTreeViewer* Tree = nullptr;
  vcont::CListBox* List = nullptr;
  CParameterSheet* Sheet = nullptr;
  view::CNodeView* SheetHost = nullptr;
  char ListedName[kListedNameHigh + 1] = {};
  vlist::CList BrowserEntries;  // of CBrowserProcListElem, owned

 private:
  // The instrument item of a receiver handle (class items are skipped).
  vcont::CTreeViewerTreeElem* InstrumentItem(std::uint32_t handle) const;
  void FreeBrowserEntries();
  void ShowSelectedLine();
  std::vector<std::unique_ptr<view::CView>> own_;
  vdata::CDataContainer* container_ = nullptr;
  bool ended_ = false;
};

class CProcedureBrowser : public vwin::CWindow {
 public:
  ~CProcedureBrowser() override;
  // The window over the rectangle's position; on OK the call is written
  // into the caller's buffer (at most callHigh and 1023 characters).
  void Init(const vcom::CRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
            qk_vinst::CInstrument* instrument, DWORD classesHigh, const char* classes, DWORD callHigh, char* call);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  // The buttons keep to the right edge.
  void NewRect(const vcore::TRect& rect) override;
  virtual void CreateProceduresList();
  virtual void SetProcedure(DWORD high, const char* call);
  virtual void GetProcedure(DWORD high, char* call);

  CProcedureBrowserPane* Pane = nullptr;
  vcont::CButton* OK = nullptr;
  vcont::CButton* Cancel = nullptr;

 private:
  std::vector<std::unique_ptr<view::CView>> own_;
  std::vector<std::pair<view::CView*, std::int32_t>> rightEdge_;
  DWORD callHigh_ = 0;
  char* call_ = nullptr;
};

class CProcedureBrowserBox : public vcont::CNodeViewControl {
 public:
  ~CProcedureBrowserBox() override;
  // The box over the rectangle's width with the call text (its height is
  // the edit box's); the class filter is copied.
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
            qk_vinst::CInstrument* instrument, DWORD callHigh, const char* call, DWORD classesHigh,
            const char* classes);
  // Command 1001 and Ctrl+Enter open the browser on the box's text.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The button keeps to the right edge.
  void NewRect(const vcore::TRect& rect) override;
  virtual void SetProcedure(DWORD high, const char* call);
  // The edit box's text trimmed (empty without one).
  virtual void GetProcedure(DWORD high, char* call);
  // Opens the window at the box's rectangle; a call confirmed with OK
  // becomes the box's text.
  void Browse();

  vcont::CEditBox* Edit = nullptr;
  qk_sdiv::CPropertyButton* Button = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CStackFrame* StackFrame = nullptr;
  qk_vinst::CInstrument* Instrument = nullptr;
  char Classes[kClassFilterHigh + 1] = {};
};

class CProcedureBrowserPopUpBox : public qk_sdiv::CPropertyPopUpBox {
 public:
  ~CProcedureBrowserPopUpBox() override;
  void Init(const vcore::TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CStackFrame* stackFrame,
            qk_vinst::CInstrument* instrument, vlist::CBList* entries, DWORD classesHigh, const char* classes,
            DWORD callHigh, const char* call);
  // The pane (350 × 250) as the pop-up's only view.
  void CreatePopUpViews() override;
  // The pane's call (at most 2047 characters) into the string.
  void GetPropertyString(vdstr::TDStringA*& value) override;
  // The string handed to the pane's SetProcedure.
  void SetPropertyString(const vdstr::TDStringA* value) override;
  // The combo box's text.
  void SetProcedure(DWORD high, const char* call);
  void GetProcedure(DWORD high, char* call);

  CProcedureBrowserPane* Pane = nullptr;

 private:
  qk_comp::CCompiler* compiler_ = nullptr;
  qk_expr::CStackFrame* stackFrame_ = nullptr;
  qk_vinst::CInstrument* instrument_ = nullptr;
  vlist::CBList* entries_ = nullptr;
  std::string classes_;
  char call_[kBoxCallHigh + 1] = {};
};

}  // namespace qk_iprc
