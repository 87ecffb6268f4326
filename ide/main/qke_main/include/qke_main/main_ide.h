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

#include <cstdint>
#include <functional>
#include <string>

#include "qke_com/com_ide.h"
#include "qke_main/settings.h"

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
inline constexpr DWORD kPasteRefreshCode = 261;
// The reason of the stop asked for before closing.
inline constexpr DWORD kStopReasonClosing = 2;
// The bar modes of the core's progress bar: 1 during set-up, 2 with the
// status line shown.
inline constexpr DWORD kBarModeSetUp = 1;
inline constexpr DWORD kBarModeStatus = 2;
// "active tab" default of the settings.
inline constexpr DWORD kDefaultPage = qke_com::pgVisual;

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
// modifier bits of vcore). taken: whether its condition holds (out holds
// the command then).
bool KeyInTables(std::uint32_t keyCode, const TKeyContext& context, TKeyCommand& out, bool& taken);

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
  // Reads the settings (unless "/I") and ends with the first editor
  // selection; Unload writes them while Options has opSaveSettings
  // (settings.cpp).
  void Load() override;
  void Unload() override;
  // Id 1 only: the visual editor's colour (4 bytes); size 0 is answered
  // with 4.
  bool QueryIDESettings(DWORD kind, void* data, DWORD& length) override;

  // --- The core's operations -------------------------------------------------------------
  void NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) override;
  void ReleaseComponents() override;
  void ComponentsPrepared() override;
  bool BuildCodeRequest() override;
  // The source of a module the project manager compiles: 87 without a
  // module, 2 when its file cannot be found; the unchanged top module of
  // the source view is read from the view (system buffer 4), any other
  // file through the file services into the window's file buffer.
  DWORD LoadModule(qk_main::CProjectElement* top, qk_main::CProjectElement* module,
                   qk_expr::CSourceTextBuffer*& buffer) override;
  void UpdateTitle(const char* path, bool addToRecent) override;
  void SwitchEditor(DWORD page) override;

  // --- The window's own operations --------------------------------------------------------
  virtual bool Compile(DWORD mode);
  virtual void Reserved1();
  virtual void CloseDriverConfigurator();
  virtual void ReopenAlignWindow();
  virtual void LeaveVisualEditor();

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
  // The Arrange menu of the visual editor (editor kind 3).
  view::CMenuBar* ArrangeMenu = nullptr;

  // The height reserved for tool boxes (the set-up's end).
  std::int32_t ToolBoxHeight = 0;
  // The pages that the settings name at start-up ("active tab").
  DWORD SettingsPage = kDefaultPage;
  // The values of the window's own settings sections (settings.h).
  TIDESettings Settings;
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
  void TranslateKey(vcore::TEvent* event);
  void HelpCommand(vcore::TEvent* event);
  void CloseRequest(vcore::TEvent* event);
  void DeferredProcessing();
  void OpenRecent(DWORD index);
  void DeliverCommand(DWORD kind, DWORD command, DWORD parameter);
  bool PageChangeAllowed(std::int32_t from, std::int32_t to);
  void SelectPageView();

  view::CView* FramePage_ = nullptr;  // the frame view of page 3
};

// Run-once initialiser of the module (the common module's first); a later
// call does nothing. Answers how many times it has been called.
void Init_();
int InitCount();

}  // namespace qke_main
