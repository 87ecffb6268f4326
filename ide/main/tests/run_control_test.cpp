// Compiling, running and stopping from the environment in the test host,
// with real applications through the real compiler and kernel: F7 on a
// good and a bad source (the message list, the sounds, the first error,
// the message pane an error opens), F5 and Shift+F5 with the window's
// states, commands, title and logs, a run of edited text that leaves the
// file alone, a failed run, projects and their modules, the project
// manager's notifications the window ignores, and a QKX opened into the
// environment.
#include <gtest/gtest.h>

#include <QTimer>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "qk_err/codes.h"
#include "qk_comp/compiler.h"
#include "qk_main/automaton.h"
#include "qk_main/core.h"
#include "qk_main/project_manager.h"
#include "qk_main/session.h"
#include "qke_com/com_ide.h"
#include "qke_com/file_services.h"
#include "qke_com/text_views.h"
#include "qke_main/main_ide.h"
#include "qke_pal/palette_settings.h"
#include "qke_scro/work_area.h"
#include "views/vtest.h"

using namespace qke_com;

namespace run_control_tests {

namespace fs = std::filesystem;

using ide_test::Logged;

class RunControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    ide->Options |= opDebugMessages;
    host.ScriptMessageBoxes({"ok", "ok", "ok", "ok"});
  }
  void TearDown() override {
    if (ide != nullptr && ide->Running()) Key(vcore::VK_F5, vcore::kcShift);
  }
  // A fixture (or example) copied and opened through Ctrl+O.
  fs::path Open(const fs::path& file) { return host.OpenThroughDialog(file); }
  void Key(std::uint32_t vk, std::uint32_t mods = 0) {
    vtest::KeyPress(host.IDE, vk, 0, mods);
    vtest::KeyRelease(host.IDE, vk, 0, mods);
    host.Settle();
  }
  // F7 with standard error captured.
  std::string CompileKey() {
    host.BeginCapture();
    Key(vcore::VK_F7);
    return host.EndCapture();
  }
  std::vector<std::string> Messages() { return ide_test::MessagePaneLines(ide); }
  bool CommandDisabled(qk::DWORD command) {
    const TCommandState* s = ide->CommandState(command);
    return s != nullptr && s->Disabled;
  }
  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
};

TEST_F(RunControl, F7OnAGoodSourceSaysSoAndBeeps) {
  Open(host.CopyExample("hello/hello.qk"));
  // The name the picture shows stays the same from run to run (the text
  // compiled is the view's).
  const std::string hello = "/apps/hello.qk";
  ide->SourceView->SetFileNames(hello.c_str());
  const std::string err = CompileKey();
  const std::vector<std::string> lines = Messages();
  ASSERT_EQ(3u, lines.size()) << ::testing::PrintToString(lines);
  EXPECT_EQ("Quorvik Lab Design Studio, verze 5.2.5.2", lines[0]);
  EXPECT_EQ("[14.03.2026 09:30:00], překládá se " + hello, lines[1]);
  EXPECT_EQ("Úspěšně přeloženo.", lines[2]);
  EXPECT_TRUE(ide->State & stSourceSaved);
  EXPECT_TRUE(ide->State & stStructuresSaved);
  EXPECT_FALSE(ide->RunState & rsCompiling);
  EXPECT_TRUE(Logged(host.DebugLines, "IDE (hello) překlad skončil úspěšně."));
  EXPECT_NE(std::string::npos, err.find("QK beep: 0")) << err;
  EXPECT_EQ(std::string::npos, err.find("QK beep: 48")) << err;
  // Nothing written on disk.
  EXPECT_EQ(ide_test::ReadFile(host.WorkDir / "hello.qk"), ide_test::ReadFile(fs::path(QK_EXAMPLES_DIR) / "hello/hello.qk"));
  ExpectGolden("compile_hello", vtest::WindowImage(ide->TextPage), 8, 0.01);
}

// An application with a driver: its map and parameter files are found
// beside the application, wherever the environment was started.
TEST_F(RunControl, F7FindsTheDriversFilesBesideTheApplication) {
  for (const char* file : {"plant.dmf", "plant.par"})
    host.CopyFixture(std::string(QK_BASIC_PLANT_DIR "/") + file, std::string("plant/") + file);
  const fs::path plant = host.CopyFixture(QK_BASIC_PLANT_DIR "/plant.qk", "plant/plant.qk");
  Open(plant);
  CompileKey();
  const std::vector<std::string> lines = Messages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Úspěšně přeloženo.", lines.back()) << ::testing::PrintToString(lines);
}

TEST_F(RunControl, F7OnErrorsListsThemAndLeadsToTheFirst) {
  Open(host.CopyFixture("errors.qk"));
  ide->SourceView->SetPosition(2, 3);
  // A hidden message pane is shown by the first error.
  ide->ShowMessagePane(false);
  ASSERT_FALSE(ide->MessagePaneShown());
  const std::string err = CompileKey();
  const std::vector<std::string> lines = Messages();
  ASSERT_EQ(5u, lines.size()) << ::testing::PrintToString(lines);
  EXPECT_EQ(0u, lines[2].find("  errors(13)")) << lines[2];
  EXPECT_EQ(0u, lines[3].find("  errors(16)")) << lines[3];
  EXPECT_NE(std::string::npos, lines[4].find("2")) << lines[4];
  EXPECT_NE(std::string::npos, err.find("QK beep: 48")) << err;
  EXPECT_TRUE(Logged(host.DebugLines, "IDE (errors) překlad skončil neúspěšně."));
  // The first error's place (the option is on by default).
  EXPECT_EQ(12u, ide->SourceView->Line);
  EXPECT_TRUE(ide->MessagePaneShown());
  EXPECT_TRUE(ide->State & stListOpenedByError);
  // The text page's split opens the pane under a quarter of the page.
  qke_scro::CTextWorkArea* page = ide->TextWorkArea();
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(qke_scro::kSecondShownRatio, page->Ratio);
  EXPECT_EQ(page->Rect.h, ide->SourceView->Rect.h + page->Bar + ide->MessageView->Rect.h);
  EXPECT_NEAR(page->Rect.h / 4, ide->MessageView->Rect.h, 2);
  // A double click on the second error's line leads there.
  const auto& entries = ide->MessageView->Entries();
  ASSERT_EQ(2u, entries.size());
  ide->MessageView->GoToEntry(&entries[1]);
  EXPECT_EQ(15u, ide->SourceView->Line);
  // The next compile's list hides the pane the error opened.
  ide->OpenMessageList(nullptr, nullptr, true, false);
  EXPECT_FALSE(ide->MessagePaneShown());
  EXPECT_FALSE(ide->State & stListOpenedByError);
}

// One verdict: F7 refuses what F5 refuses to run, with the same message
// (a trend without its archive file).
TEST(RunControlVerdict, F7AndF5RefuseATrendWithoutItsArchiveFileAlike) {
  ide_test::CIDEHost host;
  // The trend's library and what it takes beside it in the run directory.
  host.ClassMapFixture = "instr_vi_trace.ini";
  host.TestPlugins = {"vi_trace.so", "libqk_odbc.so", "libodbclink.so", "dv_trend.so"};
  ASSERT_TRUE(host.Start("/I /T")) << host.Error;
  host.ScriptMessageBoxes({"ok", "ok"});
  host.OpenThroughDialog(host.CopyFixture("trend_without_file.qk"));
  const auto press = [&](std::uint32_t vk) {
    vtest::KeyPress(host.IDE, vk, 0, 0);
    vtest::KeyRelease(host.IDE, vk, 0, 0);
    host.Settle();
  };
  const std::string missing = "objekt: trend_3, chyba: Parametr file_name nebyl nadefinován";
  const auto named = [&] {
    const std::vector<std::string> lines = ide_test::MessagePaneLines(host.IDE);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(missing) != std::string::npos; });
  };
  press(vcore::VK_F7);
  EXPECT_TRUE(named()) << ::testing::PrintToString(ide_test::MessagePaneLines(host.IDE));
  EXPECT_NE("Úspěšně přeloženo.", ide_test::MessagePaneLines(host.IDE).back());
  press(vcore::VK_F5);
  EXPECT_FALSE(host.IDE->Running());
  EXPECT_TRUE(named()) << ::testing::PrintToString(ide_test::MessagePaneLines(host.IDE));
}

// The plant compiled for the WinCE runtime (its tool bar toggle on) is
// refused, and the summary names that setting; every error the toggle
// causes names the runtime (a refused instrument's words start no
// sections of their own, which would fail on their own account); with it
// off the same source compiles.
TEST_F(RunControl, ACompileRefusedForTheWinCETargetNamesTheSetting) {
  for (const char* file : {"plant.dmf", "plant.par"})
    host.CopyFixture(std::string(QK_BASIC_PLANT_DIR "/") + file, std::string("plant/") + file);
  Open(host.CopyFixture(QK_BASIC_PLANT_DIR "/plant.qk", "plant/plant.qk"));
  ide->Options |= opDevelopWinCE;
  CompileKey();
  std::vector<std::string> lines = Messages();
  ASSERT_FALSE(lines.empty());
  int errors = 0;
  for (const std::string& line : lines)
    if (line.find(", chyba: ") != std::string::npos) {
      ++errors;
      EXPECT_NE(std::string::npos, line.find("WinCE runtime")) << line;
    }
  EXPECT_GT(errors, 0) << ::testing::PrintToString(lines);
  EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "Zapnuto: Vyvíjet aplikaci pro WinCE runtime"))
      << ::testing::PrintToString(lines);
  ide->Options &= ~opDevelopWinCE;
  CompileKey();
  lines = Messages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Úspěšně přeloženo.", lines.back()) << ::testing::PrintToString(lines);
}

TEST_F(RunControl, F5RunsShiftF5StopsAndTheWindowFollows) {
  Open(host.CopyExample("hello/hello.qk"));
  // The palette window shown before the run is hidden by its start.
  qke_pal::TogglePaletteWindow(ide, ide->Settings.Palette);
  ASSERT_TRUE(ide->State & qke_com::stPaletteShown);
  // The run states seen while the start runs its own loops.
  std::set<qk::DWORD> seen;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] { seen.insert(ide->RunState & (rsStarting | rsCompiling | rsRunning)); });
  watch.start(1);
  Key(vcore::VK_F5);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }));
  watch.stop();
  EXPECT_TRUE(seen.count(rsStarting | rsCompiling)) << ::testing::PrintToString(seen);
  EXPECT_FALSE(ide->RunState & (rsStarting | rsCompiling));
  EXPECT_NE(std::string::npos, w32::Cp1250ToUtf8(ide->WindowTitle).find("Quorvik Lab běží")) << ide->WindowTitle;
  EXPECT_TRUE(CommandDisabled(cmRun));
  EXPECT_TRUE(CommandDisabled(cmCompile));
  // Stop follows the core's permission, which the start's notification 25
  // brings: an application without a login system may be stopped.
  EXPECT_TRUE(qk_main::StopAllowed(false));
  EXPECT_FALSE(CommandDisabled(cmStop));
  EXPECT_FALSE(ide->Tabs.IsTabEnabled(pgData - 1));
  EXPECT_FALSE(ide->Tabs.IsTabEnabled(pgVisual - 1));
  EXPECT_EQ(vwin::wstMinimized, ide->WinState());
  EXPECT_FALSE(ide->State & qke_com::stPaletteShown);
  ASSERT_NE(ide->PaletteWindow, nullptr);
  EXPECT_FALSE(ide->PaletteWindow->IsVisible());
  EXPECT_TRUE(Logged(host.MessageLines, "IDE (hello) spuštění hlavního modulu."));
  EXPECT_TRUE(Logged(host.DebugLines, "IDE (hello) hlavní modul spuštěn úspěšně."));
  ASSERT_TRUE(ide_test::PumpUntil([&] { return Logged(host.DebugLines, "hello: čítač = "); }, 20000))
      << ::testing::PrintToString(host.DebugLines);
  // Shift+F5.
  Key(vcore::VK_F5, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }));
  EXPECT_FALSE(ide->Running());
  EXPECT_FALSE(CommandDisabled(cmRun));
  EXPECT_FALSE(CommandDisabled(cmCompile));
  EXPECT_TRUE(CommandDisabled(cmStop));
  EXPECT_TRUE(ide->Tabs.IsTabEnabled(pgVisual - 1));
  EXPECT_NE(vwin::wstMinimized, ide->WinState());
  EXPECT_TRUE(Logged(host.MessageLines, "IDE (hello) aplikace zastavena."));
  EXPECT_EQ(std::string::npos, w32::Cp1250ToUtf8(ide->WindowTitle).find("běží"));
}

TEST_F(RunControl, ACloseRequestWhileHelloRunsWarnsOrStopsItByStopOnQuit) {
  Open(host.CopyExample("hello/hello.qk"));
  Key(vcore::VK_F5);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }));
  // "Stop on quit" off: the warning, and both go on.
  ide->Options &= ~opStopOnQuit;
  host.BeginCapture();
  ide->MakeEvent(vcore::evSettings, qke_main::kCloseRequestCode);
  host.Settle();
  const std::string said = host.EndCapture();
  EXPECT_NE(std::string::npos, said.find("nejdříve je nutné ji zastavit.")) << said;
  EXPECT_TRUE(qk_main::PProjectManager->IsRunning());
  EXPECT_EQ(0u, ide->RunState & rsDestroying);
  // On: the application is stopped, then the window closes.
  ide->Options |= opStopOnQuit;
  ide->MakeEvent(vcore::evSettings, qke_main::kCloseRequestCode);
  ASSERT_TRUE(ide_test::RunLoopUntil([&] { return (ide->RunState & rsDestroying) != 0; }));
  EXPECT_FALSE(qk_main::PProjectManager->IsRunning());
  EXPECT_TRUE(Logged(host.DebugLines, "Správa modulů - zastavení projektu") ||
              Logged(host.MessageLines, "Správa modulů - zastavení projektu"))
      << ::testing::PrintToString(host.MessageLines);
  EXPECT_EQ(nullptr, qk_main::PIDE);
}

TEST_F(RunControl, ARunOfEditedTextLeavesTheFileAlone) {
  const fs::path hello = Open(host.CopyExample("hello/hello.qk"));
  const std::string before = ide_test::ReadFile(hello);
  // Typed into the procedure's text, not saved.
  const std::size_t at = before.find("'hello: ");
  ASSERT_NE(std::string::npos, at);
  ide->SourceView->SetOffset(qk::DWORD(at + 1));
  for (const char* c = "edited "; *c != '\0'; ++c) ide->SourceView->InsertChar(*c);
  ide->SourceView->SetSaved(false);
  Key(vcore::VK_F5);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return Logged(host.DebugLines, "edited hello: čítač = "); }, 20000))
      << ::testing::PrintToString(host.DebugLines);
  EXPECT_EQ(before, ide_test::ReadFile(hello));
  EXPECT_FALSE(ide->State & stSourceSaved);
}

TEST_F(RunControl, AFailedRunListsTheErrorsAndStaysOnTheTextPage) {
  Open(host.CopyFixture("errors.qk"));
  host.BeginCapture();
  Key(vcore::VK_F5);
  const std::string boxes = host.EndCapture();
  EXPECT_FALSE(ide->Running());
  EXPECT_FALSE(ide->RunState & (rsStarting | rsCompiling | rsRunning));
  EXPECT_EQ(qk::DWORD(pgText), ide->ActivePage());
  const std::vector<std::string> lines = Messages();
  ASSERT_GE(lines.size(), 4u) << ::testing::PrintToString(lines);
  EXPECT_NE(std::string::npos, lines[1].find(" spouští se ")) << lines[1];
  EXPECT_EQ(0u, lines[2].find("  errors(13)")) << lines[2];
  EXPECT_EQ(0u, lines[3].find("  errors(16)")) << lines[3];
  EXPECT_TRUE(Logged(host.DebugLines, "IDE (errors) překlad (spuštění) skončil neúspěšně."));
  EXPECT_NE(std::string::npos, boxes.find("Chyba překladu")) << boxes;
}

TEST_F(RunControl, NotificationsTheWindowIgnoresOrFollows) {
  Open(host.CopyExample("hello/hello.qk"));
  const qk::DWORD run = ide->RunState;
  const std::string title = ide->WindowTitle;
  // A stop of kind 3 (partial after an error) changes nothing.
  ide->RunState |= rsRunning;
  ide->NotifyEvent(qke_main::kNotifyStopped, qk_main::skPartialAfterError, 0, 0);
  EXPECT_TRUE(ide->RunState & rsRunning);
  ide->RunState = run;
  // Code 25 follows the core's permission to stop: nobody logged in into
  // an application without a stop access list may not stop it, the
  // administrator may.
  const qk::DWORD level = qk_main::LoginLevel;
  qk_main::LoginLevel = qk_main::kNobodyLoggedIn;
  ide->NotifyEvent(qk_main::neLoginChanged, 0, 0, 0);
  EXPECT_TRUE(CommandDisabled(cmStop));
  qk_main::LoginLevel = qk_main::kAdministratorLevel;
  ide->NotifyEvent(qk_main::neLoginChanged, 0, 0, 0);
  EXPECT_FALSE(CommandDisabled(cmStop));
  qk_main::LoginLevel = level;
  // Codes no table names.
  ide->NotifyEvent(77, 1, 0, 0);
  EXPECT_EQ(run, ide->RunState);
  EXPECT_EQ(title, ide->WindowTitle);
}

// A marked project run from the visual page while another file is shown
// runs from its file, and the editor stays in the graphical mode: Shift+F5
// stops it there all the same.
TEST_F(RunControl, AProjectRunFromTheVisualPageStopsThere) {
  Open(host.CopyExample("hello/hello.qk", "project.qk"));
  ide->PostCommand(cmMarkProject, 0);
  host.Settle();
  Open(host.CopyExample("hello/hello.qk", "shown.qk"));
  ide->Tabs.ActivateTab(pgVisual - 1, false);
  host.Settle();
  ASSERT_TRUE(ide->GraphicalMode());
  ide->PostCommand(cmRunProject, 0);
  host.Settle();
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }, 20000)) << ::testing::PrintToString(Messages());
  ASSERT_TRUE(ide->GraphicalMode());
  Key(vcore::VK_F5, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }));
  EXPECT_FALSE(ide->Running());
  EXPECT_TRUE(Logged(host.MessageLines, "IDE (shown) aplikace zastavena."));
}

TEST_F(RunControl, BuildCodeRequestByMode) {
  EXPECT_FALSE(ide->BuildCodeRequest());
  ide->State |= stModeGraphical | stModeVisual;
  EXPECT_TRUE(ide->BuildCodeRequest());
  EXPECT_TRUE(ide->QueuedCommands.empty());
  ide->SwitchEditor(pgData, true);
  EXPECT_TRUE(ide->BuildCodeRequest());
  ASSERT_EQ(1u, ide->QueuedCommands.size());
  EXPECT_EQ(qke_main::cmBuildCode, ide->QueuedCommands[0].first);
  ide->QueuedCommands.clear();
  ide->SwitchEditor(pgText, true);
}

TEST_F(RunControl, ProjectsRunTheirFileAndMarkingFollowsTheCommands) {
  const fs::path project = Open(host.CopyExample("hello/hello.qk", "project.qk"));
  ide->PostCommand(cmMarkProject, 0);
  host.Settle();
  EXPECT_TRUE(ide->RunState & rsProjectMarked);
  EXPECT_STREQ(project.c_str(), ide->ProjectPath);
  EXPECT_FALSE(CommandDisabled(cmRunProject));
  // Another file shown: F5 runs it, Run project the project.
  Open(host.CopyExample("hello/hello.qk", "shown.qk"));
  Key(vcore::VK_F5);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }));
  EXPECT_TRUE(Logged(host.MessageLines, "IDE (shown) spuštění hlavního modulu."));
  Key(vcore::VK_F5, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }));
  ide->PostCommand(cmRunProject, 0);
  host.Settle();
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }));
  EXPECT_TRUE(Logged(host.MessageLines, "IDE (shown) spuštění projektu."));
  EXPECT_TRUE(ide->RunState & rsRunningProject);
  EXPECT_TRUE(Logged(host.DebugLines, "IDE (shown) projekt spuštěn úspěšně."));
  Key(vcore::VK_F5, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }));
  // Cancelling disables Run project.
  ide->PostCommand(cmCancelProject, 0);
  host.Settle();
  EXPECT_FALSE(ide->RunState & rsProjectMarked);
  EXPECT_EQ('\0', ide->ProjectPath[0]);
  EXPECT_TRUE(CommandDisabled(cmRunProject));
}

TEST_F(RunControl, AMissingModuleFileFailsItsLoad) {
  Open(host.CopyExample("hello/hello.qk"));
  qk_main::CLocalModule* module = nullptr;
  ASSERT_EQ(0u, qk_main::PProjectManager->CreateElementSections() ? 0u : 1u);
  const std::string missing = (host.WorkDir / "missing.qk").string();
  ASSERT_EQ(0u, qk_main::PProjectManager->CreateLocalModule(nullptr, nullptr, qk::DWORD(missing.size()),
                                                            missing.c_str(), module));
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  EXPECT_EQ(kStatusFileNotFound, ide->LoadModule(module, module, buffer));
  EXPECT_EQ(kStatusNoBuffer, ide->LoadModule(module, nullptr, buffer));
  qk_main::PProjectManager->StopProject(qk_main::smImmediate, false, false);
}

// A module importing a second file locally: the project compiles the
// imported module through the window's LoadModule and runs both; without
// the file the run fails with the module's error and runs nothing.
constexpr char kImporting[] =
    "import\n  local = 'counted.qk';\nend_import;\n\n"
    "var\n  counter : real {init_value = 0};\nend_var;\n\n"
    "timer\n  sequencer steps;\n    timer = 0.5;\n    procedure OnActivate();\n    begin\n"
    "      counter = counter + 1;\n      core.DebugOutput('importing counter = ', counter)\n"
    "    end_procedure;\n  end_sequencer;\nend_timer;\n";
constexpr char kImported[] =
    "var\n  level : real {init_value = 100};\nend_var;\n\n"
    "timer\n  sequencer ticks;\n    timer = 0.5;\n    procedure OnActivate();\n    begin\n"
    "      level = level + 1;\n      core.DebugOutput('imported level = ', level)\n"
    "    end_procedure;\n  end_sequencer;\nend_timer;\n";

TEST_F(RunControl, AModuleImportingASecondFileRunsBothAndAMissingOneFailsTheRun) {
  ide_test::WriteFile(host.WorkDir / "counted.qk", kImported);
  const fs::path importing = host.WorkDir / "importing.qk";
  ide_test::WriteFile(importing, kImporting);
  Open(importing);
  Key(vcore::VK_F5);
  ASSERT_TRUE(ide_test::PumpUntil([&] {
    return Logged(host.DebugLines, "imported level = ") && Logged(host.DebugLines, "importing counter = ");
  }, 20000)) << ::testing::PrintToString(host.DebugLines);
  Key(vcore::VK_F5, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }));
  // The imported file gone: the run fails and names the module.
  fs::remove(host.WorkDir / "counted.qk");
  host.DebugLines.clear();
  Key(vcore::VK_F5);
  EXPECT_FALSE(ide->Running());
  const std::vector<std::string> lines = Messages();
  bool named = false;
  for (const std::string& line : lines) named = named || line.find("counted") != std::string::npos;
  EXPECT_TRUE(named) << ::testing::PrintToString(lines);
  EXPECT_FALSE(Logged(host.DebugLines, "importing counter = "));
}

// The auto-save timer: started by the settings, it saves an edited source
// (its backup is the text before), never a saved one, nothing while the
// application runs, and starts again after the stop.
TEST_F(RunControl, TheAutoSaveTimerSavesAnEditedSourceButNotWhileItRuns) {
  const fs::path hello = Open(host.CopyExample("hello/hello.qk"));
  const fs::path bak = host.WorkDir / "hello.BAK";
  const std::string before = ide_test::ReadFile(hello);
  // The timer's period, and the bounded window of the checks that no tick
  // saves (which cannot be waited for): six ticks' time.
  constexpr qk::DWORD kPeriodMs = 50;
  constexpr int kTicksMs = int(6 * kPeriodMs);
  ide->Settings.Files.AutoSave = true;
  ide->Settings.Files.SavePeriod = kPeriodMs;
  ide->Notify(ncSettingsChanged, 0);
  // Saved: the ticks write nothing.
  ide_test::PumpUntil([] { return false; }, kTicksMs);
  EXPECT_FALSE(fs::exists(bak));
  EXPECT_EQ(before, ide_test::ReadFile(hello));
  // Edited: the next tick saves it.
  const std::size_t at = before.find("'hello: ");
  ASSERT_NE(std::string::npos, at);
  ide->SourceView->SetOffset(qk::DWORD(at + 1));
  for (const char* c = "saved "; *c != '\0'; ++c) ide->SourceView->InsertChar(*c);
  ide->SourceView->SetSaved(false);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide_test::ReadFile(hello) != before; }, 5000));
  EXPECT_NE(std::string::npos, ide_test::ReadFile(hello).find("'saved hello: "));
  EXPECT_EQ(before, ide_test::ReadFile(bak));
  EXPECT_TRUE(ide->AllSaved());
  EXPECT_FALSE(ide->RunState & rsAutoSaving);
  // Running: an edit stays unsaved until the stop starts the timer again.
  Key(vcore::VK_F5);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }));
  const std::string saved = ide_test::ReadFile(hello);
  ide->SourceView->SetOffset(qk::DWORD(at + 1));
  ide->SourceView->InsertChar('x');
  ide->SourceView->SetSaved(false);
  ide_test::PumpUntil([] { return false; }, kTicksMs);
  EXPECT_EQ(saved, ide_test::ReadFile(hello));
  Key(vcore::VK_F5, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }));
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide_test::ReadFile(hello) != saved; }, 5000));
  // Switched off: no more ticks.
  ide->Settings.Files.AutoSave = false;
  ide->Notify(ncSettingsChanged, 0);
  ide->SourceView->InsertChar('y');
  ide->SourceView->SetSaved(false);
  const std::string last = ide_test::ReadFile(hello);
  ide_test::PumpUntil([] { return false; }, kTicksMs);
  EXPECT_EQ(last, ide_test::ReadFile(hello));
}

TEST_F(RunControl, ACompiledApplicationOpenedIntoTheEnvironmentRuns) {
  // A QKX saved from hello, then opened: the project manager runs it.
  Open(host.CopyExample("hello/hello.qk"));
  const fs::path app = host.WorkDir / "app.qkx";
  bool built = false;
  ASSERT_TRUE(ide->FileServices->SaveFile(nullptr, svCompiled | svSaveAs, ide, ide->Compiler, ide->SourceView,
                                          app.c_str(), built));
  ASSERT_TRUE(fs::exists(app));
  EXPECT_EQ(0u, ide->FileServices->OpenFile(kDialogOpenFlags, ide, ide->Compiler, nullptr, app.c_str()));
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }));
  ASSERT_TRUE(ide_test::PumpUntil([&] { return Logged(host.DebugLines, "hello: čítač = "); }, 20000))
      << ::testing::PrintToString(host.DebugLines);
  EXPECT_TRUE(Logged(host.DebugLines, "Správa modulů - projekt je úspěšně spuštěn") ||
              Logged(host.MessageLines, "Správa modulů - projekt je úspěšně spuštěn"))
      << ::testing::PrintToString(host.MessageLines);
  // A second compiled application while this one runs: refused with its
  // code and text in the box, and the first goes on.
  const fs::path second = host.WorkDir / "second.qkx";
  fs::copy_file(app, second);
  host.BeginCapture();
  const qk::DWORD status = ide->FileServices->OpenFile(kDialogOpenFlags, ide, ide->Compiler, nullptr, second.c_str());
  const std::string boxes = host.EndCapture();
  EXPECT_EQ(qk_err::ecUnableToRunQKX_AppIsRunning, status);
  EXPECT_NE(std::string::npos, boxes.find("Nelze spustit QKX soubor, aplikace již běží")) << boxes;
  EXPECT_NE(std::string::npos, boxes.find("second.qkx")) << boxes;
  EXPECT_TRUE(qk_main::PProjectManager->IsRunning());
  Key(vcore::VK_F5, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }));
}

}  // namespace run_control_tests

namespace run_control_tests {

TEST_F(RunControl, ARunFromTheVisualPageComesBackToItAfterTheStop) {
  Open(host.CopyExample("hello/hello.qk"));
  ide->Options |= opSwitchAfterStop;
  ide->Tabs.ActivateTab(pgVisual - 1, false);
  host.Settle();
  ASSERT_EQ(qk::DWORD(pgVisual), ide->ActivePage());
  ASSERT_TRUE(ide->GraphicalMode());
  // The run starts from the text generated from the structures, on page 1.
  Key(vcore::VK_F5);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }, 20000)) << ::testing::PrintToString(Messages());
  EXPECT_EQ(qk::DWORD(pgText), ide->ActivePage());
  EXPECT_TRUE(ide->RunState & rsRestoreGraphical);
  Key(vcore::VK_F5, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }));
  // The run's file is still shown: page 3 again.
  EXPECT_EQ(qk::DWORD(pgVisual), ide->ActivePage());
  EXPECT_FALSE(ide->RunState & rsRestoreGraphical);
  // Another file shown after the run: the page stays.
  ide->SwitchEditor(pgText, true);
  ide->SourceView->SetSaved(true);
  Key(vcore::VK_F5);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return ide->Running(); }, 20000));
  ide->SourceView->SetFileNames((host.WorkDir / "other.qk").c_str());
  Key(vcore::VK_F5, vcore::kcShift);
  ASSERT_TRUE(ide_test::PumpUntil([&] { return !qk_main::PProjectManager->IsRunning(); }));
  EXPECT_EQ(qk::DWORD(pgText), ide->ActivePage());
}

}  // namespace run_control_tests

namespace run_control_tests {

// The plant built on page 3 and written back on page 1 keeps its meaning:
// the written text compiles, and a second trip writes the same text.
TEST_F(RunControl, ThePlantWrittenBackFromTheVisualPageCompilesAndStaysTheSame) {
  for (const char* file : {"plant.dmf", "plant.par"})
    host.CopyFixture(std::string(QK_BASIC_PLANT_DIR "/") + file, std::string("plant/") + file);
  Open(host.CopyFixture(QK_BASIC_PLANT_DIR "/plant.qk", "plant/plant.qk"));
  auto text = [&] {
    const char* chars = nullptr;
    qk::DWORD length = 0;
    ide->SourceView->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  };
  const std::string opened = text();
  auto trip = [&] {
    ide->Tabs.ActivateTab(pgVisual - 1, false);
    host.Settle();
    EXPECT_EQ(qk::DWORD(pgVisual), ide->ActivePage());
    // Marked changed, so that the page change writes the source anew.
    ide->SetSaved(qke_com::edStructures, false);
    ide->Tabs.ActivateTab(pgText - 1, false);
    host.Settle();
    EXPECT_EQ(qk::DWORD(pgText), ide->ActivePage());
    return text();
  };
  // Nothing changed in fact: every section keeps the source's own text.
  const std::string first = trip();
  EXPECT_EQ(opened, first);
  CompileKey();
  const std::vector<std::string> lines = Messages();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Úspěšně přeloženo.", lines.back()) << ::testing::PrintToString(lines) << "\n" << first;
  EXPECT_EQ(first, trip());
}

}  // namespace run_control_tests
