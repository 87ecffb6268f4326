// The environment's common window class (namespace qke_com): CcomIDE is the
// section editors' environment window (qke_di::CdiIDE) with the state every
// part of the environment reads (the four state words and their bits), the
// objects it owns, and the operations its menus and commands share:
// enabling and checking commands with the record of their states, menu
// copying, the object pop-up menus, tool-box filling, the recent files,
// queued commands and views destroyed later. The main window
// (qke_main::CmainIDE) derives from it.
//
// State words: State, RunState, Options and EditorOptions; bit n is the
// value 1 << n; the constants below name the bits. The window is in text
// mode while State is below kGraphicalModeFrom, in graphical mode from it
// on (the data inspectors and the visual editor both count as graphical).
//
// Ownership: the window owns the services objects (created by the
// constructors and the set-up, destroyed by Done through their own Done),
// the views of its pages, its own menu bar and tool box, the recent files
// and its lists. The menu bars and tool boxes registered with the editor
// table are the table's (CdiIDE). The status line, DummyStatus and the
// source view's status bar are the status views of kinds 3, 2 and 1: the
// framework window shows them in turn and the editor table ends them; the
// window's Done leaves them alone (the source view lets its bar go first). Views given to DestroyViewLater
// become the window's. Compiler structures and instruments stay the core's.
//
// Threads: the GUI thread only; no lock guards the state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "qk_vinst/error_record.h"
#include "qke_com/commands.h"
#include "qke_com/drag_record.h"
#include "qke_com/editor_pane.h"
#include "qke_com/editor_ide.h"
#include "qke_com/palette_drop.h"
#include "qke_com/services.h"
#include "qke_com/status_line.h"
#include "qke_dlg/align_settings.h"
#include "qke_lay/settings.h"
#include "utilkit/rect.h"
#include "views/vmenu.h"
#include "views/vtab.h"

namespace view {
class CAbstractMenu;
class CMenuBar;
class CPopUpMenu;
}  // namespace view
namespace qk_comp {
class CCompiler;
class CTextBuffer;
}
namespace qk_vinst {
class CInstrument;
class CInspector;
class CInPlaceEditHelper;
struct TPoint;
}
namespace dv_note {
class CTextView;
}

namespace qke_com {

using qk::DWORD;
using qk::INT;

// ShowInstrumentSource's kinds: the instrument's section, its procedure.
inline constexpr DWORD kSourceAtInstrument = 0;
inline constexpr DWORD kSourceAtProcedure = 3;

// --- State: bits ----------------------------------------------------------------------------
enum : DWORD {
  stStarted = 1u << 0,             // start-up finished
  stSourceSaved = 1u << 1,
  stStructuresSaved = 1u << 3,
  stBuilding = 1u << 4,            // a build or a generation runs
  stPaletteRectPending = 1u << 6,  // the palette window still takes its saved rectangle
  stOwnProgressWindow = 1u << 7,
  stPastePossible = 1u << 9,
  stInstrumentSelected = 1u << 10,
  stSelectedContainer = 1u << 11,
  stSelectedInRoot = 1u << 12,
  stPasteRefresh = 1u << 13,
  stMinimizeFirst = 1u << 14,
  stMaximizeFirst = 1u << 15,
  stLayoutChanged = 1u << 16,
  stAlignWasOpen = 1u << 17,
  stNested = 1u << 18,             // inside a nested event loop
  stDashwellSource = 1u << 19,
  stDashwellOther = 1u << 20,
  stRedirectionFile = 1u << 21,
  stCollectErrors = 1u << 22,
  stRedirectionAnswered = 1u << 23,
  stListOpenedByError = 1u << 24,
  stPaletteShown = 1u << 25,
  stModeGraphical = 1u << 30,      // with stModeVisual: the visual editor
  stModeVisual = 1u << 31,
};
// The constructor's State (then stPaletteRectPending), and the bits the
// set-up clears.
inline constexpr DWORD kStateConstructed = 10;
inline constexpr DWORD kStateSetUpClears = stPastePossible | stInstrumentSelected;
inline constexpr DWORD kGraphicalModeFrom = 0x40000000;

// --- RunState: bits -------------------------------------------------------------------------
enum : DWORD {
  rsSetUp = 1u << 0,
  rsDestroying = 1u << 1,
  rsStarting = 1u << 2,
  rsTopFromSource = 1u << 3,
  rsRunning = 1u << 4,
  rsRunningProject = 1u << 5,
  rsProjectMarked = 1u << 6,
  rsRestoreGraphical = 1u << 7,
  rsCompiling = 1u << 8,
  rsStructuresChanged = 1u << 9,
  rsAutoSaving = 1u << 10,
};
// No automatic save while a run starts or runs or a save is running.
inline constexpr DWORD kNoAutoSaveMask = rsStarting | rsRunning | rsAutoSaving;

// --- Options: bits --------------------------------------------------------------------------
enum : DWORD {
  opSaveSettings = 1u << 0,
  opStopOnQuit = 1u << 1,
  opExitCloses = 1u << 2,
  opBakFiles = 1u << 3,
  opFirstError = 1u << 4,
  opTabsUp = 1u << 5,
  opTreeOnRight = 1u << 6,
  opSwitchAfterStop = 1u << 7,
  opOpenMessageFile = 1u << 8,
  opMinimizeWhileRunning = 1u << 9,
  opGenerateRedirection = 1u << 10,
  opFullPath = 1u << 11,
  opDevelopWinCE = 1u << 12,
  opDebugMessages = 1u << 13,
  opNoSettings = 1u << 14,   // "/I"
  opFileGiven = 1u << 15,    // "/F="
  opTextEditor = 1u << 17,   // "/T"
  opStatusLine = 1u << 28,
  opToolBar = 1u << 29,
  opVToolBar = 1u << 30,
  opMenuBar = 1u << 31,
};
inline constexpr DWORD kOptionsSetUp = 0xF0000000u | 0x79Du;

// --- EditorOptions: bits --------------------------------------------------------------------
enum : DWORD {
  eoOpenWithNew = 1u << 0,
  eoMenuAboveTrees = 1u << 1,
  eoMenuAboveVisual = 1u << 2,
  eoSelectNew = 1u << 3,
  eoInspectorLeftClick = 1u << 4,
  eoPreferInPlace = 1u << 5,
  eoDropIntoPanel = 1u << 6,
  eoShowBubble = 1u << 7,
  eoShowRemark = 1u << 8,
  eoSortPaletteProcedures = 1u << 9,
  eoSortEditorProcedures = 1u << 10,
};
inline constexpr DWORD kEditorOptionsSetUp = 0x67E;

// --- Kinds of LogIDEAction -------------------------------------------------------------------
inline constexpr DWORD laApplication = 1;
inline constexpr DWORD laPlain = 2;
inline constexpr std::size_t kLogNameHigh = 31;

// --- Pending actions (bit n of PendingActions is action n) ----------------------------------
enum : DWORD {
  paStopThenClose = 1,
  paClose = 2,
  paWarnRunning = 3,
  paDestroyViews = 4,
  paQueuedCommands = 5,
};
constexpr DWORD PendingBit(DWORD action) { return 1u << action; }

// --- Saved states after an operation (SavedAfter) -------------------------------------------
enum : DWORD {
  saAfterGeneration = 1,
  saAfterBuild = 2,
  saBeforeClosing = 3,
};
// The window's text buffer of GetSystemSourceBuffer (the generation's).
inline constexpr DWORD kGenerationBufferId = 5;
// The longest collected error text.
inline constexpr std::size_t kCollectedErrorHigh = 255;

// --- Sizes ----------------------------------------------------------------------------------
inline constexpr DWORD kPathHigh = 259;         // CommandLineFile, ProjectPath, LastRunFile
inline constexpr DWORD kWindowTitleHigh = 255;
inline constexpr DWORD kMenuTextHigh = 63;      // a copied menu item's text
inline constexpr DWORD kShortcutHigh = 31;      // a copied menu item's shortcut text
inline constexpr DWORD kHintHigh = 255;         // a tool-box button's hint
inline constexpr DWORD kRecentTextHigh = 47;
inline constexpr DWORD kRecentPathHigh = 259;
inline constexpr DWORD kRecentFilesAllocated = 8;
inline constexpr std::size_t kRecentShortPath = 40;  // the path shown in the menu

// One entry of the recent files.
struct TRecentFile {
  char Text[kRecentTextHigh + 1] = {};
  char Path[kRecentPathHigh + 1] = {};
  INT Column = 0;
  INT Line = 0;
};

// A command's recorded state, applied to pop-up menus after they are built.
struct TCommandState {
  DWORD Command = 0;
  bool Disabled = false;
  bool Checked = false;
};

// What the description of a tool box answers for one item (FillToolBox).
enum : DWORD {
  tiGap = 1,          // a gap of Width (not as the first item unless asked)
  tiStandard = 2,     // the tool box's standard items
  tiButton = 3,       // buttons of three styles
  tiButtonB = 4,
  tiButtonC = 5,
  tiView = 6,         // a given view of Width
  tiNegativeGap = 7,  // a gap of -Width
};
struct TToolBoxItem {
  DWORD Kind = 0;
  DWORD Command = 0;
  INT Width = 0;
  vgr::TIcon Icon = nullptr;
  vgr::TIcon GreyIcon = nullptr;
  const char* Hint = nullptr;  // CP1250; null: none
  view::CView* View = nullptr;
};
// The description FillToolBox asks item after item (index from 0).
class CToolBoxDescription {
 public:
  virtual ~CToolBoxDescription() = default;
  virtual bool Item(DWORD index, TToolBoxItem& item) = 0;
};
// Tool-box item flags taken over from the menu item of the same command.
inline constexpr std::uint32_t kToolBoxItemFlags = view::misChecked | view::misDisabled;
// The view that closes a filled tool box: width 1, then the box's width 16.
inline constexpr INT kToolBoxClosingWidth = 1;
inline constexpr INT kToolBoxClosingBoxWidth = 16;

// Where a remembered menu item lies: the menu holding it and its index.
struct TMenuPlace {
  view::CAbstractMenu* Menu = nullptr;
  std::size_t Index = 0;
};

class CcomIDE : public qke_di::CdiIDE {
 public:
  CcomIDE();
  ~CcomIDE() override;

  // Ends the services objects and the lists, then the editor table.
  void Done() override;

  // --- The core's operations this class answers ------------------------------------------------
  void DisplayError(const qk_vinst::TErrorRecord& record, bool withObject) override;
  // Buffer 5 is the window's text buffer (bound to ScratchView in text
  // mode, to SourceView in graphical mode); buffer 6 its own file buffer
  // (of compiled applications and sources read from their files), ended
  // before it is handed out again; the others are the core's.
  bool GetSystemSourceBuffer(DWORD id, qk_expr::CSourceTextBuffer*& buffer) override;
  // A running wizard's request (wizard_requests.cpp).
  bool ProcessWizardRequest(qk_main::TWizardRequestData* request) override;
  // Makes the environment's own progress-bar manager current again (after
  // a wizard set its own); nothing before a wizard first did.
  void RestoreBarGraphManager();
  // A wizard's new instrument, registered by the compiler: shown at once
  // when its owner is shown, and announced to the panes (code 4 with the
  // new-instrument flags).
  void AnnounceNewInstrument(qk_vinst::CInstrument* instrument);
  // When no progress manager is current, makes the window's own
  // (bar_graph_manager.h) and makes it current (bar_graph_manager.cpp).
  void CreateBarGraphManager() override;

  // --- The section editors' operations -----------------------------------------------------
  // Act on the kind's menu bar and tool box, the window's own menu bar and
  // main tool box, and record the state in CommandStates.
  void Enable(DWORD id, DWORD key, DWORD command) override;
  // Document edSource: State's stSourceSaved; edStructures (and
  // edStructuresB): stStructuresSaved. A change enables Find for the
  // visual editor by the structures held and updates the title (not
  // during a build, not under the source view's kNoTitleUpdate).
  void SetSaved(DWORD editor, bool saved) override;
  void Disable(DWORD id, DWORD key, DWORD command) override;

  // --- Error and message display (messages.cpp) ---------------------------------------------
  // The core's compile error, then (Options opFirstError) the message
  // list's first error.
  void CompileError(qk_main::CProjectElement* element, const qk_vinst::TErrorRecord& record, bool withLine,
                    bool withObject, bool listIt) override;
  // The core's message (its landed arguments) as a line of the message
  // list: warning = not an error, the position is the message's source
  // offset, prefix the name separator, suffix the detail separator and
  // the text the detail (AddCompileMessage).
  void AddCompileWarningInternal(bool isError, DWORD code, qk_main::CProjectElement* element, INT position,
                                 INT column, const char* nameSeparator, DWORD nameHigh, const char* name,
                                 const char* detailSeparator, DWORD detailHigh, const char* detail) override;
  // One message: collected while State has stCollectErrors (warnings
  // dropped), dropped while no compile runs outside page 2, composed (see
  // messages.cpp) and added to MessageView, or handed to the data
  // inspector while page 2 is active. Texts are CP1250; null is empty.
  void AddCompileMessage(bool plain, bool warning, qk_main::CProjectElement* element, INT offset, DWORD code,
                         const char* prefix, const char* suffix, const char* name, const char* text);
  // The window's own plain line (a head, "Úspěšně přeloženo.", a count):
  // written while a compile runs (RunState rsCompiling).
  void AddPlainMessage(const char* text, bool warning = true);
  // The message list opened for a new action: a pane an error opened is
  // hidden again; clear empties the list; writeHead writes the product
  // caption line and "[dd.mm.yyyy hh:mm:ss]" + head + detail.
  virtual void OpenMessageList(const char* detail, const char* head, bool clear, bool writeHead);
  // Empties the list without a head.
  virtual void OpenMessageList();
  // Shows a hidden message pane (ShowMessagePane): TRUE; a shown one:
  // FALSE.
  virtual bool ResetMessageSplit();
  // Whether the text page shows its message pane; shows or hides it (the
  // main window lays its text page out again; here the pane is only shown
  // or hidden).
  bool MessagePaneShown() const;
  virtual void ShowMessagePane(bool shown);
  // TRUE when every representation in use is saved.
  bool AllSaved() const;
  // The saved states after an operation (saSource... below).
  void SavedAfter(DWORD operation);
  // The texts of the errors collected while stCollectErrors is set.
  std::vector<std::string> CollectedErrors;

  // --- The notification hub and window services (notify.cpp) ---------------------------------
  // Appends the pane to Panes (a pane registered already is not added
  // again).
  void RegisterPane(CEditorPane* pane);
  // The compiler's instrument inspector while it is open, else null.
  qk_vinst::CInspector* OpenInspector() const;
  // The tab control's page-change check for the page, with the forced
  // re-activation flag set while it runs (value is kept for the check).
  bool CheckEditorChange(DWORD page, DWORD value) override;
  // Posts the access-rights wizard's command.
  void DoLoginUserEditor() override;
  // Every registered text view takes the text settings (fonts and colours)
  // again.
  void ApplyTextSettings();
  // The instrument class table of InstrumentServices: the class's name
  // (at most kClassNameHigh and high characters; empty for an index
  // without a class), its name's address and its 20-pixel, 40-pixel and
  // group icons (null without a class); building and freeing the table.
  void GetClassName(DWORD index, DWORD high, char* text);
  const char* GetClassNameAddress(DWORD index);
  vgr::TIcon GetClassSmallIcon(DWORD index);
  vgr::TIcon GetClassLargeIcon(DWORD index);
  vgr::TIcon GetClassGroupIcon(DWORD index);
  void RebuildClassTable();
  void ReleaseClassTable();
  // The driver requests of the editors, forwarded to DriverConfigurator
  // (driver_configurator.cpp); the documentation of a driver is the
  // reference help of its module name.
  bool DriverIsConfigurable(qk_data::CDriversTreeElem* driver) override;
  void ConfigureDriver(qk_data::CDriversTreeElem* driver) override;
  void DriverModified(qk_data::CDriversTreeElem* driver) override;
  void DriverWillBeDeleted(qk_data::CDriversTreeElem* driver) override;
  void OpenDriverDocumentation(qk_data::CDriversTreeElem* driver) override;
  // Reference help (isInstrument, class index or -1, unused, the name,
  // the procedures part), forwarded to Help (help_services.cpp).
  void DoReferenceHelp(bool isInstrument, DWORD classIndex, DWORD unused, DWORD nameHigh, const char* name,
                       bool procedurePart) override;
  // Code 4's handling after the panes: a new instrument (flags AND
  // kNewInstrumentMask = kNewInstrumentPattern) gets the inspector with
  // "open with new instrument", else with "select new instrument" it is
  // selected through code 103 (and an open inspector that follows left
  // clicks takes it); the structures become unsaved unless
  // kAddedKeepSaved.
  void NewInstrument(qk_vinst::CInstrument* instrument, DWORD flags);
  // Code 110's handling after the panes: with a plain selection change
  // (the record's first byte 0), an open inspector and "open inspector
  // with left click", the inspector takes the record's instrument, or
  // with several selected the pane's selection.
  void FollowSelection(const TNotifyInspectorRecord& record);
  // The registered panes (CPaneListElem, the window's), in registration
  // order.
  vlist::CList Panes;
  // Set while CheckEditorChange runs: the page change is a forced one.
  bool ForcedPageChange = false;
  // Set while the work area's pages may not change: only a forced change
  // passes.
  bool PageChangesRefused = false;
  DWORD PageChangeValue = 0;

  // --- Operations of the environment ---------------------------------------------------------
  // Activates a page (1 to 3); plain: the representation bits are set
  // for the page and nothing is converted.
  virtual void SwitchEditor(DWORD page, bool plain);
  // Opens the text editor (page 1, the source written from the structures
  // first when a graphical page shows) at the instrument's section; with
  // kind kSourceAtProcedure at the header of its procedure that the text
  // (up to high characters) names. FALSE, the cursor left alone, when the
  // page does not change or the source has no such section or procedure
  // (instrument_source.cpp).
  virtual bool ShowInstrumentSource(qk_vinst::CInstrument* instrument, DWORD kind, DWORD high, const char* text);
  // Converts the representation for a change of page (from, to).
  virtual bool ChangeEditorMode(DWORD from, DWORD to);
  virtual bool BuildFromActivePage();
  // Generates and compiles the application for a run or a generation of
  // another target into the view (errors collected, not shown).
  virtual bool GenerateForRun(bool useGraphics, bool developWinCE, qk_comp::CCompiler* compiler,
                              dv_note::CTextView* view);
  // The source written back from the structures into the target (okText
  // and failText: the action-log lines).
  virtual bool GenerateSource(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view,
                              dv_note::CTextView* target, const char* okText, const char* failText);
  // The move of an application's redirection file into its source, once
  // per opened application; FALSE only when the user cancels.
  virtual bool MigrateRedirectionFile(const char* path, bool first, bool second);
  virtual void Notify(DWORD code, std::uintptr_t value);
  virtual void UpdateTitle(const char* path, bool addToRecent);
  // A new menu bar (out) with a copy of the source's items.
  virtual void CreateMenuBar(view::CAbstractMenu* source, view::CMenuBar*& out);
  // Copies the source's items into the bar after its first `keep` items
  // (replace: the items after them go first).
  virtual void RebuildMenuBar(view::CAbstractMenu* bar, view::CAbstractMenu* source, bool replace,
                              std::size_t keep = 0);
  virtual void UpdateRecentFilesMenu();
  // The pop-up menu of an object kind with its state flags (the caller
  // deletes it).
  virtual view::CPopUpMenu* CreateObjectMenu(DWORD kind, DWORD flags, bool extended);
  // Builds, runs and disposes the object's menu at the point; the command
  // chosen, 0 for none.
  virtual DWORD DoObjectMenu(INT x, INT y, qk_vinst::CInstrument* instrument, DWORD kind, DWORD flags);
  // Fills a tool box from the description; withFirst: a gap may come
  // first. The flags of each button are those of the item of the same
  // command in the editor's menu bar.
  virtual void FillToolBox(DWORD editorKind, DWORD subKey, view::CAbstractMenu* source, vtool::CToolBox* toolBox,
                           CToolBoxDescription& description, bool withFirst);
  virtual void CheckCommand(DWORD kind, DWORD command);
  virtual void UncheckCommand(DWORD kind, DWORD command);
  virtual void DestroyViewLater(view::CView* view);
  virtual void PostCommand(DWORD command, DWORD parameter);
  // The command set of a running (stopped) application, applied when the
  // tool-box query adjusts an editor kind's commands (the main window's).
  virtual void ApplyRunCommandSet(bool running);
  // The wizard commands of an editor kind (inTextEditor: the text
  // editor's own), through the wizard manager (nothing without one).
  virtual void UpdateWizardCommands(DWORD editorKind, bool inTextEditor);

  // --- Small services ------------------------------------------------------------------------
  // Writes a line of the environment's actions while Options has
  // opDebugMessages: kind laApplication "IDE (" with the application's
  // lower-cased file name (at most kLogNameHigh characters, the untitled
  // name when empty) and the text (which begins with ")"); kind laPlain
  // "IDE - " and the text. Other kinds write nothing. The line (at most
  // qk_main::kLogTextHigh characters) goes to the core's message log and/or
  // its debug log.
  void LogIDEAction(DWORD kind, const char* file, const char* text, bool toMessages, bool toDebug);
  // The file services' LoadRedirection for the source view's file (first:
  // the window is in text mode), without the compilers' own.
  bool LoadSourceRedirection(qk_comp::CCompiler* compiler, bool second);
  // FALSE while the project manager is quiet, else TRUE.
  bool MayShowMessages() const;

  // --- Services of the layout editor (layout_services.cpp) ----------------------------------
  // The status line (when there is one): the number of selected
  // instruments; the selection's rectangle and an instrument's source
  // position (null second: an empty one; immediate: painted at once); the
  // instrument under the pointer (null: cleared); a guide line's position
  // while it is dragged, and the rectangles again afterwards.
  void SetStatusInstrument(DWORD count);
  void ShowStatusRects(const vcom::CRect* first, const vcom::CRect* second, bool immediate);
  void ShowStatusPosition(const vcom::CRect* position);
  void ShowGuideLinePosition(INT position, bool vertical);
  void ClearGuideLinePosition();
  // The status record's name and class icon follow the instrument (null:
  // none), and the status line repaints its name area.
  void SetStatusName(qk_vinst::CInstrument* instrument);
  // Shows the status line's DataView count boxes with the values x and y
  // in the ranges 0 to xCount - 1 and 0 to yCount - 1; HideDataViewBoxes
  // hides and disables them again (nothing when both are hidden).
  void SetDataViewRanges(INT x, INT y, INT xCount, INT yCount);
  void HideDataViewBoxes();
  bool InGraphicalMode() const { return GraphicalMode(); }
  // TRUE while an in-place editor is active (the in-place edit manager's).
  bool IsInPlaceEditing() const;
  // Ends the active in-place editor (cancel: without accepting; queued
  // while the manager is busy).
  void EndInPlaceEdit(bool cancel);
  // The window's first look at its input while an in-place editor is
  // active: Escape cancels it (consumed, TRUE); a press outside the
  // editor and the window's bars ends it (the press goes on).
  bool InPlaceEditInput(vcore::TEvent* event);
  // While in-place editing: the event (a position in the window's
  // coordinates) goes to the editor in its coordinates, the manager busy
  // meanwhile; stopped when the editor stopped it. Nothing otherwise.
  void ForwardInPlaceEvent(vcore::TEvent* event);
  // Another window becomes the active one: in graphical mode an in-place
  // editor ends (accepted) unless that window is the palette window or
  // one of the editor's own.
  void OtherWindowActivated(view::CView* activated);
  // A helper's request (inplace_edit.h's ir... bits), served with the
  // helper remembered by the in-place edit pane; 0.
  DWORD InPlaceEditHelperProcessRequest(qk_vinst::CInPlaceEditHelper* helper, DWORD request,
                                        const qk_vinst::TPoint& point, qk_vinst::CInstrument* instrument) override;
  // The instrument of a dkClass or dkCreator drag, named and made from the
  // class's defaults (the creator's for dkCreator); null when none can be
  // made. The caller ends it when it is refused.
  qk_vinst::CInstrument* CreateDragInstrument(TDragRecord& record);
  // Completes a dkCreator instrument (its size from the record when not
  // 0, then the creator); FALSE with the reason in the buffer of high + 1
  // characters. Other kinds need nothing and answer TRUE.
  bool FinishDragInstrument(DWORD high, char* message, TDragRecord& record, qk_vinst::CInstrument* instrument);
  // The drag record of a drag event (kind evDragDrop, Info
  // kDragMessageCode): the source's own TDragRecord, or a palette page's
  // record taken into PaletteDrop; null for any other data.
  TDragRecord* DragRecordOf(vcore::TEvent* event);
  CPaletteDrop PaletteDrop;

  // --- Tests of the state ------------------------------------------------------------------
  bool TextMode() const { return State < kGraphicalModeFrom; }
  bool GraphicalMode() const { return State >= kGraphicalModeFrom; }
  bool Running() const { return (RunState & rsRunning) != 0; }

  // --- Recent files ----------------------------------------------------------------------------
  // Adds a path at the front (case-blind: a listed path moves to the
  // front); column and line are the entry's cursor.
  void AddRecentFile(const char* path, INT column = 0, INT line = 0);
  // Removes entry index: the later entries move up, the last is emptied.
  void RemoveRecentFile(DWORD index);
  DWORD RecentFileCount() const;

  // --- Records ----------------------------------------------------------------------------
  // The recorded state of a command, or null.
  const TCommandState* CommandState(DWORD command) const;
  // Applies CommandStates to a menu.
  void ApplyCommandStates(view::CAbstractMenu* menu) const;
  // Registers the window for deferred processing with the action.
  void SetPending(DWORD action);

  // --- The services objects (null: the area is not there yet) --------------------------------
  qk_comp::CCompiler* Compiler = nullptr;
  CSourceTextView* SourceView = nullptr;
  CMessageTextView* MessageView = nullptr;
  view::CView* ScratchView = nullptr;
  view::CView* DataInspector = nullptr;
  view::CView* VisualEditor = nullptr;
  view::CNodeView* TextPage = nullptr;
  vtab::CTab Tabs;
  CInspectorHost* InspectorHost = nullptr;
  view::CView* PaletteWindow = nullptr;
  CFileServices* FileServices = nullptr;
  CHelpServices* Help = nullptr;
  CInstrumentServices* InstrumentServices = nullptr;
  CInPlaceEditManager* InPlaceEdit = nullptr;
  CInPlaceEditPane* InPlaceEditPane = nullptr;
  // Set while FollowSelection opens the inspector (the updates the
  // opening causes do not open it again).
  bool FollowingSelection = false;
  CWizardManager* Wizards = nullptr;
  // The environment's own progress-bar manager while a wizard's is current.
  qk_main::CAbstractBarGraphManager* EnvironmentBarGraphManager = nullptr;
  CDriverConfiguratorHost* DriverConfigurator = nullptr;
  CIDEToolBoxQuery* ToolBoxQuery = nullptr;
  // The visual editor's status line (owned by the editor table as the
  // status view of kind 3) and the record it shows.
  CEditorStatusView* StatusLine = nullptr;
  TEditorStatus EditorStatus;
  view::CView* DummyStatus = nullptr;

  // --- State ---------------------------------------------------------------------------------
  DWORD State = kStateConstructed | stPaletteRectPending;
  DWORD RunState = 0;
  DWORD Options = 0;
  DWORD EditorOptions = 0;

  char CommandLineFile[kPathHigh + 1] = {};
  char ProjectPath[kPathHigh + 1] = {};
  char LastRunFile[kPathHigh + 1] = {};
  qk_vinst::TErrorRecord PendingError;
  char WindowTitle[kWindowTitleHigh + 1] = {};
  INT SavedPage = 0;
  INT SavedSubPage = 0;
  INT SavedLine = -1;
  INT SavedColumn = 0;
  DWORD PendingActions = 0;
  std::vector<view::CView*> DeferredViews;
  std::vector<std::pair<DWORD, DWORD>> QueuedCommands;
  std::vector<TCommandState> CommandStates;
  std::vector<TRecentFile> RecentFiles;
  // The buffer of GetSystemSourceBuffer 6 (the window's; null until used).
  qk_expr::CSourceTextBuffer* FileBuffer = nullptr;
  // The text buffer of GetSystemSourceBuffer 5 (the window's; null until
  // used): bound to ScratchView in text mode, to SourceView in graphical.
  qk_comp::CTextBuffer* GenerationBuffer = nullptr;
  bool RecentFilesAdded = false;  // FALSE until the first entry is added

  // The records of the dialogs and the visual editor (initial values as
  // their areas give them).
  qke_dlg::TAlignSettings AlignSettings;
  qke_lay::TLayoutSettings LayoutSettings;

  // The main window's own menu bar and tool box (editor kind 5, which the
  // editor table owns), the window's copy of the menu (the window's), and
  // the remembered "Konec" item in both.
  view::CMenuBar* MainMenu = nullptr;
  vtool::CToolBox* MainToolBox = nullptr;
  view::CMenuBar* WindowMenu = nullptr;
  TMenuPlace ExitInMain;
  TMenuPlace ExitInWindow;
  // The views that close filled tool boxes (the window's).
  std::vector<view::CView*> ClosingViews;

 private:
  void CopyMenu(view::CAbstractMenu* target, const view::CAbstractMenu* source);
  void SetCommandState(DWORD command, bool disabled);
  void RebuildRecentItems(const TMenuPlace& place);
};

// The one window while it lives (null before and after).
extern CcomIDE* TheIDE;

// Run-once initialiser of the module; a later call does nothing. Answers
// how many times it has been called.
void Init_();
int InitCount();

}  // namespace qke_com
