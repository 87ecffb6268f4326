// The instrument inspector: the development environment's window for the
// parameters, local data, procedures, colours and source text of one
// instrument, or the parameters a group of instruments has in common. It
// collects each instrument's self-description into parameter cells
// (syntax_cells.h), shows them on tabbed pages (editor_pages.h) and
// reports back to the environment: 803 with the old and the new
// instrument after an apply, 804 when it closes, 832 and 833 (reference
// and native procedure help) with the class handle.
//
// The compiler makes one inspector per compiler on the first activation
// (ActivateInspector, through the maker qk_sdi::InitModule registers) and
// hands it the option set and the instruments.
//
// Ownership: the inspector owns the list SetInstruments gives it (freed by
// the next one and by Done), its instrument entries with their cell trees
// and procedure lists, the local data frame, its pages, tabs, splitter and
// error list; not the instruments or the receiver. Threads: the GUI thread.
// Errors: a page refusing a tab change keeps the tabs where they are; a
// description that names unknown tokens gives cells for what it described.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/editor_pages.h"
#include "qk_sdi/source_marks.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_vinst/inspector.h"
#include "qk_vinst/neighbours.h"
#include "utilkit/list.h"
#include "views/vtab.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CStackFrame;
}
namespace vcont {
class CListBox;
}
namespace vsplit {
class CSplitterPane;
}

namespace qk_sdi {

using qk::DWORD;
using qk::INT;

// State bits of the inspector.
enum : DWORD {
  isBuildingEditors = 1u << 0,
  isModified = 1u << 1,
  isChangingPage = 1u << 2,
  isHasColors = 1u << 3,
  isFramePushed = 1u << 4,
  isSystemProperties = 1u << 6,
  isTransparencySuspended = 1u << 7,
};
// Option bits (the base's Value).
enum : DWORD {
  ioDataElementFlag = 1u << 0,
  ioAutoAccept = 1u << 1,
  ioOpenInProperties = 1u << 2,
  ioPerClass = 1u << 3,
  ioApplying = 1u << 4,
  io3DEffect = 1u << 5,
  ioCopyRows = 1u << 6,
  ioOneSubTable = 1u << 7,
  ioAlignColumns = 1u << 8,
};
inline constexpr DWORD kInitialInspectorOptions = 397;
// The inspector's commands beyond the pages' shared ones.
inline constexpr std::uint32_t ncErrorSelected = 73;
inline constexpr std::uint32_t cmUpdate = 4003;
inline constexpr std::uint32_t cmUpdateAndClose = 4004;
inline constexpr std::uint32_t cmPrevErrorOnly = 4007;
inline constexpr std::uint32_t cmNextErrorOnly = 4008;
inline constexpr std::uint32_t cmNextError = 4009;
inline constexpr std::uint32_t cmPrevError = 4010;
inline constexpr std::uint32_t cmSetErrors = 4053;
inline constexpr std::uint32_t cmInternalUpdate = 4201;
// The notifications to the receiver; 803 carries the old and the new
// instrument in the event's Data (valid for the call).
inline constexpr std::uint32_t cmInstrumentReplaced = 803;
struct TInstrumentReplaced {
  qk_vinst::CInstrument* Old = nullptr;
  qk_vinst::CInstrument* New = nullptr;
};
inline constexpr std::uint32_t cmReferenceOfClass = 832;
inline constexpr std::uint32_t cmNativeProceduresOfClass = 833;
// What Notify is told.
enum TNotifyWhat : DWORD { nwOwner = 0, nwTimer = 1, nwTimerList = 2, nwOwnerList = 3, nwPosition = 4, nwWindow = 5 };
// The window: its style (a sizeable window with a title, a close and a
// minimise box: what the window style 95 stands for; the framework
// here gives its bit 2 to frameless pop-up panes), the default
// rectangle, the tab style, the splitter's ratio.
inline constexpr std::uint32_t kInspectorWindowStyle =
    vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsMinBox | vwin::wsSizeable;
inline constexpr vcore::TRect kDefaultInspectorRect{0, 0, 420, 251};
inline constexpr std::uint32_t kInspectorTabStyle = 16386;
inline constexpr double kSplitterRatio = 0.8;
// Where "rect" lives: the framework's registry path of kind 4 + this key.
inline constexpr std::uint32_t kRegistryPathKind = 4;
inline constexpr char kInspectorKey[] = "\\inspector";
inline constexpr char kRectValue[] = "rect";
inline constexpr char kClassesKey[] = "\\instruments\\";
inline constexpr char kSelEditorValue[] = "sel editor";
inline constexpr char kTransparentValue[] = "transparent";
// The procedures the inspector lists: events (described and not), own.
inline constexpr DWORD kInspectorProcedureFlags = 22;
// The table handles of the properties page start here.
inline constexpr DWORD kSheetPaneHandleBase = 0x50000000;

// One edited instrument with its own cells and procedures.
class CInstrumentSyntaxListElem final : public vlist::CListElem {
 public:
  ~CInstrumentSyntaxListElem();
  qk_vinst::CInstrument* Instrument = nullptr;
  vlist::CBList* Tree = nullptr;
  vlist::CBList Procedures;  // of qk_iprc::CEditorProcListElem
};

class CInstrumentInspector;

// The page tabs: a change is asked of the inspector first.
class CInspectorTab : public vtab::CTab {
 public:
  CInspectorTab();
  void Init(const vcore::TRect& rect);
  // From and to are tab numbers counted from 1.
  using vtab::CTab::CheckTabChange;
  virtual bool CheckTabChange(DWORD from, DWORD to);
  CInstrumentInspector* Inspector = nullptr;
};

class CInstrumentInspector : public qk_vinst::CInspector {
 public:
  CInstrumentInspector();
  ~CInstrumentInspector() override;

  // The window at its remembered rectangle with the properties page.
  void Init();
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  bool SetInstruments(vlist::CList* list, view::CEventHandler* receiver) override;
  void Notify(qk_vinst::CInstrument* instrument, DWORD what) override;
  bool Modified(bool& autoAccept) override;
  void Rule(qk_desc::TSyntaxToken token, DWORD id, DWORD textHigh, const char* text, DWORD hintHigh,
            const char* hint, std::uint64_t attributes, qk_desc::TExclusiveAttributes kind, DWORD syntaxHigh,
            const char* syntax, view::CView* pane) override;
  void NewRect(const vcore::TRect& rect) override;
  // An inspector that takes the keys (Alt+Enter, a double click, a click
  // on it) while none of its controls holds them gives them to its shown
  // page, the properties page to its sheet with a current cell.
  void SetSelect(bool on) override;
  // Tells the receiver (804) and hides the window: the compiler keeps its
  // inspector for the next activation.
  void Close() override;

  bool InspectorDataModified();
  // A new instrument compiled from the current edits of the one edited
  // instrument (replacing nothing); false for a group or when it cannot
  // be compiled (message: why).
  virtual bool CreateInspectorClone(bool report, DWORD high, char* message, qk_vinst::CInstrument*& clone);
  void DisposeInspectorClone(qk_vinst::CInstrument*& clone);
  void ResetErrors();
  // Applies the edits: the edited instruments written from the inspector's
  // data and compiled into their successors (803 for each); false when the
  // current page refuses to give its edits or an instrument does not
  // compile (its errors listed; every edit kept).
  bool Update() override;
  // Drops every edit: the data anew from the edited instruments as they
  // are, the listed messages and the changes of the redirection gone.
  void Discard() override;
  // Renews the description from a clone of the current edits (the one
  // edited instrument), keeping the modified state and reopening a cell
  // editor of the properties page that was open; a clone that does not
  // compile only lists its errors.
  void InternalUpdate();
  // One compile message for the last written text.
  void AddUpdateError(bool warning, DWORD position, DWORD textHigh, const char* text, DWORD detailHigh,
                      const char* detail) override;
  // None while the system properties are described.
  bool TakesUpdateErrors() override { return !(InspectorState & isSystemProperties); }
  // Traces the messages to the cells and procedures and lists them (a box
  // "Chyba" when one is an error); GoToError shows the index-th (from 1).
  void SetErrors();
  void GoToError(DWORD index);
  // Commands 4007 to 4010: the next or previous listed message, with or
  // without the warnings.
  void WalkErrors(bool forward, bool errorsOnly);

  // --- The inspector's data -----------------------------------------------------------------
  vlist::CBList* LoadSyntaxDescription(qk_vinst::CInstrument* instrument);
  void DisposeSyntaxDescription(vlist::CBList*& tree) { DisposeTree(tree); }
  void LoadProcedureDescription(qk_vinst::CInstrument* instrument, vlist::CBList& list);
  void DisposeProcedureDescription();
  void DisposeInstrumentList();
  void ClearInspectorData();
  void PrepareInspectorData();
  void SetInspectorData();

  // --- Pages --------------------------------------------------------------------------------
  void CreateEditors();
  bool ShowEditor(TEditorKind kind);
  bool GetIndexPEditor(DWORD index, CInspectorEditor*& editor);
  bool CheckTabChange(DWORD from, DWORD to);
  void ChangeWinFriendViews(CInspectorEditor* old, CInspectorEditor* now);
  bool IsTransparent();
  void SetTransparent(bool on);

  // --- Settings and state in the current user's registry ------------------------------------
  // The inspector key and the class key ("" without a class name).
  void GetRegistryPath(DWORD high, char* key, DWORD classHigh, char* classKey);
  // The seven options and six colours of the settings table.
  void SaveInspectorSettings();
  void LoadInspectorSettings();
  // The settings, then (one instrument of a named class) the current
  // page's state, the page shown and the transparency; loading shows the
  // page stored unless "open in properties" is set. A value of the wrong
  // type or size counts as missing.
  void SaveInspectorState();
  void LoadInspectorState();

  // --- Accessors of the pages ---------------------------------------------------------------
  qk_vinst::CInstrument* GetPInstrument();
  vlist::CBList* GetPProcedureList();
  std::string GetInstrumentName(const vlist::CBList* tree) { return qk_sdi::GetInstrumentName(tree); }
  DWORD GetSheetEditPaneNewTableHandle() { return kSheetPaneHandleBase + ++sheetHandles_; }
  bool GetActiveSyntax(CSyntaxListElem*& cell) {
    cell = nullptr;
    return false;
  }
  void ReadActiveSyntaxElem() {}

  bool Single = true;
  qk_comp::CCompiler* PCompiler = nullptr;
  DWORD InspectorState = 0;
  INT ClassHandle = qk_vinst::kNoClass;
  vgr::TIcon ClassIcon = nullptr;
  std::string ClassName;
  std::string ClassDescription;
  vlist::CList Instruments;  // of CInstrumentSyntaxListElem
  vlist::CBList* CellTree = nullptr;
  bool OwnTree = false;      // a group's intersection, not an entry's tree
  qk_expr::CStackFrame* LocalFrame = nullptr;
  TDataStateColors Colors;
  CInspectorTab* Tabs = nullptr;
  struct TEditorEntry {
    TEditorKind Kind;
    CInspectorEditor* Editor;
  };
  std::vector<TEditorEntry> Editors;
  CInspectorEditor* CurrentEditor = nullptr;
  CSourceMarks SourceMarks;
  vcont::CListBox* ErrorList = nullptr;
  vsplit::CSplitterPane* Splitter = nullptr;
  double SplitterRatio = kSplitterRatio;

 private:
  void DisposeEditors(bool keepFirst);
  CInspectorEditor* AddEditor(TEditorKind kind, const char* title, vgr::TIcon icon, vgr::TIcon grey,
                              CTabEditPane* pane);
  vcore::TRect PageRect(TEditorKind kind);
  void PlaceInterior();
  CSyntaxListElem* FindKeyword(vlist::CBList* list, const std::string& keyword);
  bool UpdateOne(CInstrumentSyntaxListElem* entry, qk_vinst::CEditedElem* edited, vlist::CBList* tree,
                 qk_expr::CStackFrame* frame, bool fromText);
  void ReloadPage();
  DWORD sheetHandles_ = 0;
  bool done_ = false;
};

// The maker the compiler's ActivateInspector calls (made and Init done).
qk_vinst::IInstrumentInspector* MakeInspector();

}  // namespace qk_sdi
