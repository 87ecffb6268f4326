// The development environment's main window (namespace qke_main):
// CmainIDE, created once by qk_ide::InitApp. It builds its menus, tool box,
// tabs and pages in the set-up, reads the command line, routes every event
// (its own commands, the framework's handling, the key translation, the
// command dispatcher, help), runs the first editor selection, closes with
// the pending actions, and ends its objects in Done.
//
// Command line: options "/I" (no saved settings), "/T" (start in the text
// editor) and "/F=" followed by a quoted file name, looked for case-blind
// and only outside the quoted name, so that a path holding "/i" or "/t"
// switches nothing; a name whose quote is never closed takes the rest of
// the line. The line counts up to kPathHigh characters.
//
// Keys: a key the translation tables name gives its command (or nothing
// when its condition fails) and never also fires a menu accelerator.
//
// Ownership: see qke_com/com_ide.h. Threads: the GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "qke_com/com_ide.h"
#include "qke_dlg/find_settings.h"
#include "qke_gen/file_collector.h"
#include "qke_main/settings.h"
#include "qke_scro/work_area_tab.h"
#include "qke_tree/settings.h"

namespace dv_note {
class CTextView;
}
namespace qk_comp {
struct TBlockRecord;
}

namespace qke_scro {
class CVisualWorkArea;
class CTextWorkArea;
}

namespace qke_main {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kClassId = 28223;
// The window's style and title.
inline constexpr std::uint32_t kWindowStyle = 0x8000001F;
// The close request, the paste-refresh and the colour events (kind 0x4000).
inline constexpr DWORD kSettingsEventKind = vcore::evSettings;
inline constexpr DWORD kCloseRequestCode = 1;
inline constexpr DWORD kColorsChangedCode = 256;
inline constexpr DWORD kPasteRefreshCode = qke_com::kClipboardChangedCode;
// The reason of the stop asked for before closing.
inline constexpr DWORD kStopReasonClosing = 2;
// The bar modes of the core's progress bar: 1 during set-up, 2 with the
// status line shown.
inline constexpr DWORD kBarModeSetUp = 1;
inline constexpr DWORD kBarModeStatus = 2;
// "active tab" default of the settings.
inline constexpr DWORD kDefaultPage = qke_com::pgVisual;
// Where an editor's menus enter the window's menu bar: after the main
// menu's first menu (File).
inline constexpr std::size_t kEditorMenusPlace = 1;

// --- Compile, run and stop (run_control.cpp) -------------------------------------------------
// Flags of Compile: check the source; build the data structures; build
// the visual structures; another target than the edited application (the
// mode bits and the structures stay); with it, the whole project.
enum : DWORD {
  cfCheckSource = 1u << 0,
  cfBuildData = 1u << 8,
  cfBuildVisual = 1u << 9,
  cfOtherTarget = 1u << 11,
  cfWholeProject = (1u << 11) | (1u << 12),
};
inline constexpr DWORD kCompileCheck = cfCheckSource;
inline constexpr DWORD kBuildForData = 0x102;
inline constexpr DWORD kBuildForVisual = 0x202;
inline constexpr DWORD kCompileBeforeGeneration = 0xA02;
// The compiler's options: the other target, and what each flag adds.
inline constexpr DWORD kOptionWinCE = 1;
inline constexpr DWORD kCompileOptionCheck = 8;
inline constexpr DWORD kCompileOptionData = 0x30;
inline constexpr DWORD kCompileOptionVisual = 0x10;
// Scan masks: building the data structures, and preparing a run (the
// out flag kScanFoundImports: the source imports modules).
inline constexpr DWORD kScanBuildData = 0xC0001DDF;
inline constexpr DWORD kScanRun = 0x28000108;
inline constexpr DWORD kScanFoundImports = 1u << 27;
// CompileProject's flags of Run and Run project (kRunFlagProject: the
// project is run).
inline constexpr DWORD kRunFlagProject = 1u << 5;
inline constexpr DWORD kRunFlags = 3;
inline constexpr DWORD kRunProjectFlags = kRunFlags | kRunFlagProject;
// Notification 9's data bit: the data were compiled (else the code).
inline constexpr DWORD kModuleDataFlag = 1u << 6;
// The project manager's notifications the window acts on.
enum : DWORD {
  kNotifyRunStarting = 1,
  kNotifyRunFailed = 2,
  kNotifyRunning = 3,
  kNotifyModuleCompiled = 9,
  kNotifyStopped = 11,
  kNotifyDriversChanged = 27,
};
// Stop in text mode first asks the views (event kind and code).
inline constexpr DWORD kStopEventKind = 0x4000;
inline constexpr DWORD kStopEventCode = 800;
// Commands 3023 and 3024 and the run-time window's message of 3023.
inline constexpr DWORD cmRuntimeWindow = 3023;
inline constexpr DWORD cmBuildCode = 3024;
inline constexpr qk::UINT kMsgRuntimeWindow = 1293;
// Message sounds: the default one and the warning.
inline constexpr std::uint32_t kBeepDefault = 0;
inline constexpr std::uint32_t kBeepWarning = 0x30;
// LoadModule's answer when the source cannot be generated first.
inline constexpr DWORD kStatusCannotGenerate = 5;
// The module flag that asks for its redirection file.
inline constexpr DWORD kModuleRedirectionFlag = 1u << 13;
// The answer of QuerySave that lets a run go on.
inline constexpr DWORD kAnswerGoOn = 6;
// GenerateSource's flags before a run and for a page change.
inline constexpr DWORD kGenerateBeforeRun = 0x200008;
// The window message the window answers 0 itself.
inline constexpr qk::UINT kMsgNoFrameworkAnswer = 1292;
// The open dialog kind of Open project.
inline constexpr DWORD kOpenProjectDialog = 8;

// --- Editor modes, building and generating (modes.cpp) ---------------------------------------
// Build's flags beside Compile's: adapt the flags to the page; stay on the
// page after a failure.
inline constexpr DWORD kBuildAdaptToPage = 1u << 10;
inline constexpr DWORD kBuildStayOnPage = 1u << 13;
// Generate's flags: the data structures only, the code only; and the
// compiler's generation kinds they choose.
inline constexpr DWORD kGenerateDataOnly = 1u << 18;
inline constexpr DWORD kGenerateCode = 1u << 19;
inline constexpr DWORD kGenerationData = 192;
inline constexpr DWORD kGenerationCode = 320;
inline constexpr DWORD kGenerationAll = 448;
// The flags GenerateSource and GenerateForRun use.
inline constexpr DWORD kGenerateAll = 0x100008;
inline constexpr DWORD kGenerateDataOnlyFlags = 0x40008;
inline constexpr DWORD kGenerateForApplication = 0x600008;
// GenerateSource's flag that does not ask the open inspector first.
inline constexpr DWORD kGenerateKeepInspector = 1u << 23;
// Scan masks: the generated text merged into the source, and the
// directories block alone.
inline constexpr DWORD kScanMerged = 0xA000051F;
inline constexpr DWORD kScanDirectories = 0x20000002;
// Answers of the redirection question: leave both, copy the file into a
// directories block and delete it, copy it and keep it (cancel:
// kStatusCancelled).
inline constexpr DWORD kRedirectionNothing = 0;
inline constexpr DWORD kRedirectionCopyAndDelete = 209;
inline constexpr DWORD kRedirectionCopy = 210;

// The compiler of a module a run compiles (the core makes them with the
// environment's maker, entered by InitApp unless a host entered its own):
// it disposes its compiled data when it ends.
qk_comp::CCompiler* MakeModuleCompiler();

// What the command line asks for.
struct TCommandLine {
  bool NoSettings = false;  // "/I"
  bool TextEditor = false;  // "/T"
  bool FileGiven = false;   // "/F=" and a quote
  std::string File;         // its name, case kept, trimmed (CP1250)
};
// Reads the options of a command line (see above).
TCommandLine ParseCommandLine(const char* line);
// The text without the blanks and tabs at both ends (the command line's
// file name, the settings' font texts).
std::string Trimmed(const std::string& s);

// A key translated into a command: the command, its kind and parameter.
struct TKeyCommand {
  DWORD Command = 0;
  DWORD Kind = 0;
  DWORD Parameter = 0;
};
// Conditions of a translation.
struct TKeyContext {
  bool Running = false;
  bool TextMode = true;
  bool VisualPage = false;
};
// Whether the tables name the key (keyCode: character, virtual key and
// modifier bits of vcore); a key of the visual page is named only there.
// taken: whether its condition holds (out holds the command then).
bool KeyInTables(std::uint32_t keyCode, const TKeyContext& context, TKeyCommand& out, bool& taken);
// Whether the key walks the pages (Ctrl+Tab forward, Ctrl+Shift+Tab back).
bool IsPageWalkKey(std::uint32_t keyCode);

class CmainIDE : public qke_com::CcomIDE {
 public:
  CmainIDE();
  ~CmainIDE() override;

  // The set-up of the window in the rectangle with the command line.
  void SetUp(const vcore::TRect& workArea, const char* commandLine);

  // --- Framework operations ------------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t ClassId() override { return kClassId; }
  void StateChanged(std::uint32_t flags) override;
  // The framework's, then the tab control (with the pages) fills the
  // interior again; a minimised window keeps the plain view behaviour.
  void NewRect(const vcore::TRect& rect) override;
  // Shown with the saved maximised (State bit 15) or minimised (bit 14)
  // state: the bit is cleared and the window maximised or minimised.
  void SetVisible(bool on) override;
  // Message kMsgNoFrameworkAnswer is answered 0 here and goes no further;
  // every other one is the framework's.
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  // Ignored while the window is destroyed; losing the selection to another
  // window of the desktop ends in-place editing as OtherWindowActivated
  // says.
  void SetSelect(bool on) override;
  // Reads the settings (unless "/I") and ends with the first editor
  // selection; Unload writes them while Options has opSaveSettings
  // (settings.cpp).
  void Load() override;
  void Unload() override;
  // Id 1 only: the visual editor's colour (4 bytes); size 0 is answered
  // with 4.
  bool QueryIDESettings(DWORD kind, void* data, DWORD& length) override;
  // A key that none of the running application's windows took (the host's
  // background hands them on): the keys that stop the run here (Shift+F5,
  // Alt+R) stop it from there too, and the event is stopped; any other key
  // is left alone (false). keys.cpp.
  bool StopKeyFromApplication(vcore::TEvent* event);

  // --- The core's operations -------------------------------------------------------------
  void NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) override;
  void ReleaseComponents() override;
  void ComponentsPrepared() override;
  // TRUE in the visual editor, FALSE in text mode; on page 2 it posts
  // 3024 and answers TRUE.
  bool BuildCodeRequest() override;
  // The source of a module the project manager compiles: 87 without a
  // module, 2 when its file cannot be found even through the top module's
  // redirection; the file shown in the source view, unchanged since the
  // run was prepared, is read from the view (system buffer 4; in graphical
  // mode generated first, 5 when that fails), any other file through the
  // file services into the window's file buffer.
  DWORD LoadModule(qk_main::CProjectElement* top, qk_main::CProjectElement* module,
                   qk_expr::CSourceTextBuffer*& buffer) override;
  void UpdateTitle(const char* path, bool addToRecent) override;
  void SwitchEditor(DWORD page, bool plain) override;
  // Hands the window's status view, a menu bar and a tool box to the
  // editor of the page: the old menu bar is destroyed later and the old
  // editor's tool box disposed; the new menu bar is the main menu with the
  // editor's menus (BuildWindowMenu), the new tool box is built from the
  // tool-box query's groups, both adjusted, and the window's bars and
  // pages are laid out anew. FALSE (nothing changed) for a page whose
  // editor the table does not know.
  bool ExchangeEditorViews(DWORD from, DWORD to);
  bool ChangeEditorMode(DWORD from, DWORD to) override;
  bool BuildFromActivePage() override;
  bool GenerateSource(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view,
                      dv_note::CTextView* target, const char* okText, const char* failText) override;
  bool GenerateForRun(bool useGraphics, bool developWinCE, qk_comp::CCompiler* compiler,
                      dv_note::CTextView* view) override;
  bool MigrateRedirectionFile(const char* path, bool first, bool second) override;
  // The automatic saving (auto_save.cpp): the timer stopped; started
  // unless RunState has a bit of the mask, "auto save" is off or the
  // period is kNoSavePeriod (or 0, which would tick without a pause); a tick saves the source through the file
  // services (RunState's rsAutoSaving around the save) unless a run starts
  // or runs, a save is on its way, the source has no file, is saved or
  // was saved by another program since it was read.
  // TRUE when it saved.
  void StopAutoSaveTimer();
  void StartAutoSaveTimer(DWORD runMask);
  bool AutoSave();
  // The close a stop signal asks for never drops an edit: a value still
  // being typed in a cell goes into the document (vdata::TakeTypedEdits),
  // the open inspector's unapplied changes are applied and it closes
  // without its question (a typed value or changes that are refused are
  // dropped, and error says so), then what is not saved goes to the
  // source's recovery file (beside it, else in the user's recovery folder:
  // CFileServices::SaveRecovery) and counts as saved, so that the close
  // asks nothing. The file's path in path ("" when everything was saved);
  // FALSE with the reason (UTF-8) in error when it cannot be written, and
  // the edits stay unsaved.
  bool KeepUnsavedForStop(std::string& path, std::string& error);
  // The hub, then for code 12 the layout and timer update: the auto-save
  // timer started again with the settings, and Generate QKX (3045) of the
  // main window disabled while "develop WinCE" is on.
  void Notify(DWORD code, std::uintptr_t value) override;

  // Builds the structures of the page from the view's text (flags: those
  // of Compile, kBuildAdaptToPage, kBuildStayOnPage); target 2 rebuilds
  // the data inspector, another the visual structures (notifications 7,
  // 4 for each instrument read and 8).
  bool Build(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view, bool openVisualEditor, DWORD page,
             DWORD target, const char* okText, const char* failText);
  // Writes the source from the structures into the view.
  bool Generate(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view, DWORD high, char* message);
  // The source generated from the visual structures when they were built
  // from the source view's text or last written into it (empty: none).
  // A save from the visual editor writes into the source only the
  // sections whose generated form differs from it (source_sections.h).
  std::string GeneratedBaseline;
  // The generated text of ScratchView replaces the part of the target
  // before the first timer or instrument block (the whole text when the
  // source has neither).
  void MergeGenerated(dv_note::CTextView* view, dv_note::CTextView* target);
  // Deletes the present blocks of the mask (each up to the next block)
  // from the view; the later blocks move back.
  void RemoveBlocks(DWORD mask, dv_note::CTextView* view);
  // The blocks of the mask replaced by the whole text of source.
  bool ReplaceBlocks(DWORD mask, qk_comp::CCompiler* compiler, dv_note::CTextView* view, dv_note::CTextView* source);
  // Compiles the application of the view with the compiler for the
  // generation wizard (generation.cpp): in graphical mode with unsaved
  // structures the source is first generated from them; the target's
  // option follows windowsCE for the compile; errors are collected into
  // CollectedErrors (the compile's own message last when none was). The
  // structures and the mode stay. library is kLibraryCompileValue or 0.
  virtual bool CompileForGeneration(DWORD flag, bool windowsCE, DWORD library, qk_comp::CCompiler* compiler,
                                    dv_note::CTextView* view);
  // The target gets the whole text of the current view, and the blocks of
  // the mask (the block table of the compiler, which compiled that text)
  // are replaced by the text the compiler generated into ScratchView,
  // which is emptied; the blocks are scanned again. FALSE when the scan
  // fails.
  virtual bool CopySourceAndRewriteBlocks(DWORD mask, qk_comp::CCompiler* compiler, dv_note::CTextView* target,
                                          dv_note::CTextView* current);
  // The redirection question (file, has a directories block): answers
  // kRedirectionNothing without one (the question's dialog sets it).
  std::function<DWORD(const char* path, bool hasBlock)> RedirectionQuestion;

  // --- The window's own operations --------------------------------------------------------
  // Checks the source (cfCheckSource) or builds the structures from the
  // view's text with the compiler; the error goes to the record, located
  // says whether it has a position. Nothing is written on disk.
  virtual bool Compile(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view,
                       qk_vinst::TErrorRecord& record, bool& located);
  virtual void Reserved1();
  virtual void CloseDriverConfigurator();
  virtual void ReopenAlignWindow();
  virtual void LeaveVisualEditor();
  // The visual page (page 3) and its trees' split: the stored "trees
  // ratio" is the page's ratio as its panes stand.
  qke_scro::CVisualWorkArea* VisualPage() const;
  // The text page (page 1): the source view over the message pane.
  qke_scro::CTextWorkArea* TextWorkArea() const;
  // The text page's lower pane opened at the page's split or collapsed.
  void ShowMessagePane(bool shown) override;

  // The first editor selection: page and sub-page (pages from 1).
  void FirstEditorSelection(DWORD page, DWORD subPage);
  // The active page (1 to 3), 0 before the tabs exist.
  DWORD ActivePage() const;
  // Re-initialises the core's managers (the debugging command and
  // notification 27).
  void ReinitializeManagers(bool rescanInstruments, bool rescanDrivers);
  // The command sets of a run and of a stopped application.
  void ApplyRunningSet();
  void ApplyStoppedSet();
  void ApplyRunCommandSet(bool running) override;
  // The commands of compile, run and stop (3020 to 3024, 3030 to 3033):
  // TRUE when the command was one of them.
  bool RunControlCommand(DWORD command, vcore::TEvent* event);
  // The commands that open the environment's dialogs (find, find next,
  // preferences, cross-reference, driver configuration): TRUE when the
  // command was one of them (dialog_commands.cpp).
  bool DialogCommand(DWORD command, vcore::TEvent* event);
  // The file shown before a run switched files (cleared when a run is
  // prepared), the start's flags (notification 1) and whether the window
  // was maximized when a run minimized it.
  char ReturnFile[qke_com::kPathHigh + 1] = {};
  // The core's compiler maker before InitApp entered the environment's
  // (entered again by Done).
  qk_comp::CCompiler* (*PreviousCompilerMaker)() = nullptr;
  DWORD RunFlags = 0;
  bool WasMaximized = false;
  // The Arrange menu of the visual editor (editor kind 3).
  view::CMenuBar* ArrangeMenu = nullptr;
  // The window's menu bar of a page (menus.cpp): a copy of the main menu
  // (its "Konec" remembered in ExitInWindow) with the editor entry's menus
  // (null: none) after its first menu; the recorded command states are
  // applied to the main menu's items, the editor's menus keep the states
  // of its entry. The caller owns the bar.
  view::CMenuBar* BuildWindowMenu(view::CMenuBar* editorMenu);

  // The editor switch of the tab control's pages (modes.cpp gives it the
  // exchange of the bars).
  qke_scro::CWorkAreaTab WorkAreaTab;

  // The height reserved for tool boxes (the set-up's end).
  std::int32_t ToolBoxHeight = 0;
  // The pages that the settings name at start-up ("active tab").
  DWORD SettingsPage = kDefaultPage;
  // The values of the window's own settings sections (settings.h).
  TIDESettings Settings;
  // The tree editor's settings and the instrument search's criteria.
  qke_tree::TTreeSettings TreeSettings;
  qke_dlg::TFindSettings FindSettings;
  // The generation wizard's record (commands 3044 and 3046); its compiler
  // is set only while the wizard runs.
  qke_gen::TGenerateRecord GenerateRecord;
  // Told of every command event that reaches the dispatcher (kind,
  // command, parameter) before it is handled: for tools that record the
  // environment's commands.
  std::function<void(DWORD kind, DWORD command, DWORD parameter)> CommandObserver;

 private:
  void BuildMainMenu();
  void BuildMainToolBox();
  view::CMenuBar* BuildArrangeMenu();
  void CreatePages(const vcore::TRect& client);
  bool OwnCommand(vcore::TEvent* event);
  void Dispatch(vcore::TEvent* event);
  void RouteToActivePage(vcore::TEvent* event);
  // Commands 3044 and 3046: the generation wizard (commands.cpp).
  void GenerationWizard(bool library);
  void TranslateKey(vcore::TEvent* event);
  void HelpCommand(vcore::TEvent* event);
  void CloseRequest(vcore::TEvent* event);
  void DeferredProcessing();
  // Before the managers are set up again: page 1 from a graphical page;
  // in text mode the selection reset and the compiler emptied.
  void LeaveStructures();
  void OpenRecent(DWORD index);
  void DeliverCommand(DWORD kind, DWORD command, DWORD parameter);
  // The tab control's page changes asked through WorkAreaTab (modes.cpp).
  void InitWorkAreaTab();
  // The page views placed in the tab control's page area.
  void PlacePages();
  // Appends the tool-box query's places of one group of an editor kind.
  void AppendToolBoxGroup(vtool::CToolBox& box, DWORD part, DWORD editor);
  void SelectPageView();
  // modes.cpp
  bool CloseDriverConfiguratorAnswer();
  bool LeaveVisualEditorAnswer();
  // The open inspector asked to let itself be left (it stays open): its
  // pending edits are accepted, or its question answered; FALSE when it
  // refuses. TRUE without an inspector.
  bool InspectorLetsGo();
  void BuildVisualStructures(qk_comp::CCompiler* compiler, dv_note::CTextView* view, bool openVisualEditor);
  // The writing of Generate: the compiler writes the structures into the
  // view; path gets the source's file (kPathHigh).
  bool WriteSource(DWORD flags, qk_comp::CCompiler* compiler, dv_note::CTextView* view, DWORD high, char* message,
                   char* path);
  // The source the structures stand for now, written into ScratchView and
  // taken out of it ("" when it cannot be written).
  std::string SourceFromStructures(qk_comp::CCompiler* compiler);
  // After the whole source was generated into the source view over its
  // text source: the sections that did not change get their text back.
  void KeepUnchangedSections(dv_note::CTextView* view, const std::string& source);
  void RemoveDirectoriesBlock(dv_note::CTextView* view, const qk_comp::TBlockRecord& block);
  DWORD AskRedirection(const char* path, bool first, bool second, bool hasBlock);
  // run_control.cpp
  void CompileCommand();
  bool PrepareRun(bool useProject);
  void RunCommand(bool project);
  void StopCommand(vcore::TEvent* event);
  void MarkProject(const char* path);
  void CancelProject();
  void RestoreEditor();
  void FinishRun(DWORD kind);
  qk_vinst::CInstrument* VisualRoot(qk_comp::CCompiler* compiler, bool otherTarget) const;
  qk_vinst::CInstrument* NewRoot(qk_comp::CCompiler* compiler) const;
  qk_main::CProjectElement* TopModule() const;

  view::CView* FramePage_ = nullptr;  // the frame view of page 3
};

// Run-once initialiser of the module (the common module's first); a later
// call does nothing. Answers how many times it has been called.
void Init_();
int InitCount();

}  // namespace qke_main
