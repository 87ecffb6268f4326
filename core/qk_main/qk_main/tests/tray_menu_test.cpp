// The tray icon's client and its menu: what the menu offers before and
// after a compile, the stop question, the log window's switch, the timing
// windows of the modules, the about box and the menu run through the
// dialog script.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_core/status_window.h"
#include "qk_log/log_window.h"
#include "qk_logo/logo.h"
#include "qk_main/logo.h"
#include "qk_main/session.h"
#include "qk_tray/icon_tray.h"
#include "run_fixture.h"
#include "testkit/own_process.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vshell.h"

namespace {

using namespace runtest;
using namespace qk::literals;

constexpr char kTrayTopPath[] = "/tmp/quorvik_tray/anlage.qk";

std::vector<std::uint32_t> TrayCommands(const view::CAbstractMenu& menu) {
  std::vector<std::uint32_t> commands;
  for (const view::TMenuItemRec& item : menu.Items()) commands.push_back(item.Command);
  return commands;
}

class TrayMenu : public RunFixture {
 protected:
  void Compile() {
    AddElement("a");
    ASSERT_EQ(0u, manager->CompileProject(0, sizeof kTrayTopPath - 1, kTrayTopPath));
    ASSERT_NE(0u, manager->State & pmCompiled);
  }
  void TearDown() override {
    std::remove(TrayScript().c_str());
    RunFixture::TearDown();
  }

 public:
  // The dialog script of the tray's choices: a test that scripts them runs
  // in a process of its own that starts with QK_DIALOG_ANSWERS naming it,
  // and writes the file anew for each choice.
  static std::string TrayScript() { return ::testing::TempDir() + "qk_main_tray_choice.txt"; }
  static void ScriptTrayChoice(DWORD command) { std::ofstream(TrayScript()) << command << "\n"; }
};

TEST_F(TrayMenu, TheClientTakesBothButtonsAndTheTipNamesTheCompiledProject) {
  EXPECT_TRUE(IconTray.Holds(&manager->TrayClient));
  EXPECT_TRUE(manager->TrayClient.IsActive());
  EXPECT_TRUE(manager->TrayClient.QueryIfCommand(vshell::WM_LBUTTONDOWN));
  EXPECT_TRUE(manager->TrayClient.QueryIfCommand(vshell::WM_RBUTTONDOWN));
  EXPECT_FALSE(manager->TrayClient.QueryIfCommand(vshell::WM_RBUTTONDOWN + 1));
  EXPECT_STREQ(vmsg::__CommonName, IconTray.Tip());
  Compile();
  EXPECT_EQ(std::string(vmsg::__CommonName) + " (anlage)", IconTray.Tip());
  ASSERT_EQ(0u, manager->RunProject());
  manager->StopProject(smImmediate, false, false);
  EXPECT_STREQ(vmsg::__CommonName, IconTray.Tip());
}

TEST_F(TrayMenu, BeforeACompileOnlyAboutThenLoginAndStopWithTheirStates) {
  {
    view::CPopUpMenu menu;
    manager->BuildTrayMenu(menu);
    EXPECT_EQ((std::vector<std::uint32_t>{kTrayAbout}), TrayCommands(menu));
  }
  Compile();
  view::CPopUpMenu menu;
  manager->BuildTrayMenu(menu);
  // About, a line, log-in, stop; no log window here, so no log item.
  const std::vector<view::TMenuItemRec>& items = menu.Items();
  ASSERT_EQ(4u, items.size());
  EXPECT_NE(0u, items[1].Flags & view::misLine);
  EXPECT_EQ(kTrayLogin, items[2].Command);
  EXPECT_EQ("Alt+Ctrl+Space", items[2].Shortcut);
  EXPECT_FALSE(menu.IsEnabled(kTrayLogin));  // no user manager
  EXPECT_EQ("Zastavit aplikaci anlage"_cz, items[3].Text);
  EXPECT_TRUE(menu.IsEnabled(kTrayStop));
  // A user the stop access refuses sees the item disabled.
  LoginLevel = 5;
  view::CPopUpMenu refused;
  manager->BuildTrayMenu(refused);
  EXPECT_FALSE(refused.IsEnabled(kTrayStop));
}

// The first stop is answered No, the second Yes.
TEST_F(TrayMenu, StopAsksFirstAndOnlyYesStops) {
  if (!testkit::RunInOwnProcess({{"QK_MSGBOX_ANSWERS", "no,yes"}, {"QK_DIALOG_ANSWERS", TrayScript()}})) return;
  Compile();
  ASSERT_EQ(0u, manager->RunProject());
  manager->DoTrayCommand(kTrayStop);
  EXPECT_TRUE(manager->IsRunning());
  // The menu's choice through the dialog script, answered Yes.
  ScriptTrayChoice(kTrayStop);
  manager->ProcessTrayIconCommand(vshell::WM_RBUTTONDOWN);
  EXPECT_TRUE(RunLoopUntil([&] { return !manager->IsRunning(); }));
  EXPECT_EQ(1u, manager->Count(11));
}

TEST_F(TrayMenu, TheLogWindowItemSwitchesTheWindow) {
  auto* log = new qk_log::CLogWindow;
  const std::string folder = ::testing::TempDir();
  for (DWORD i = 0; i < qk_log::kLogListCount; ++i) {
    const std::string path = folder + "qk_main_tray_" + std::to_string(i) + ".log";
    std::snprintf(log->Lists[i].Path, sizeof log->Lists[i].Path, "%s", path.c_str());
  }
  log->Init(vcore::TRect{10, 10, qk_log::kDefaultWidth, qk_log::kDefaultHeight}, qk_log::kDefaultHistory);
  background.Register(log);
  log->Show();
  Compile();
  {
    view::CPopUpMenu menu;
    manager->BuildTrayMenu(menu);
    ASSERT_NE(nullptr, menu.FindItem(kTrayLogWindow));
    EXPECT_TRUE(menu.IsChecked(kTrayLogWindow));
  }
  manager->DoTrayCommand(kTrayLogWindow);
  EXPECT_TRUE(log->Disabled);
  EXPECT_FALSE(log->IsVisible());
  {
    view::CPopUpMenu menu;
    manager->BuildTrayMenu(menu);
    EXPECT_FALSE(menu.IsChecked(kTrayLogWindow));
  }
  manager->DoTrayCommand(kTrayLogWindow);
  EXPECT_FALSE(log->Disabled);
  EXPECT_TRUE(log->IsVisible());
  log->Done();
  delete log;
  for (DWORD i = 0; i < qk_log::kLogListCount; ++i)
    std::remove((folder + "qk_main_tray_" + std::to_string(i) + ".log").c_str());
}

TEST_F(TrayMenu, TheTimingWindowOfAModuleThatShowsTimingSwitchesFromItsSubmenu) {
  if (!testkit::RunInOwnProcess({{"QK_DIALOG_ANSWERS", TrayScript()}})) return;
  Compile();
  CProjectElement* top = manager->TopElement;
  qk_comp::CCompiler* compiler = top->GetCompiler();
  ASSERT_NE(nullptr, compiler);
  const DWORD command = kTrayTimingFirst + top->ElementIndex;
  {
    view::CPopUpMenu menu;
    manager->BuildTrayMenu(menu);
    EXPECT_EQ(nullptr, menu.FindItem(command)) << "no module shows timing information";
    EXPECT_FALSE(menu.Items().back().Sub);
  }
  compiler->SettingsRecord.ShowTimingInfo = 1;
  auto* core = new qk_core::CCore;
  compiler->PCore = core;
  // Before its kernel opened the window the item is there, unchecked, and
  // switches nothing.
  {
    view::CPopUpMenu menu;
    manager->BuildTrayMenu(menu);
    ASSERT_NE(nullptr, menu.FindItem(command));
    EXPECT_FALSE(menu.IsChecked(command));
    manager->DoTrayCommand(command);
  }
  core->StatusWindow = new qk_core::CKernelStatusWindow;
  core->StatusWindow->Init(kTrayTopPath, false, core);
  background.Register(core->StatusWindow);
  core->StatusWindow->Show();
  {
    view::CPopUpMenu menu;
    manager->BuildTrayMenu(menu);
    // ... a line, then the submenu with the module's name, checked.
    const std::vector<view::TMenuItemRec>& items = menu.Items();
    ASSERT_GE(items.size(), 2u);
    EXPECT_NE(0u, items[items.size() - 2].Flags & view::misLine);
    EXPECT_EQ("Okna časování"_cz, items.back().Text);
    ASSERT_TRUE(items.back().Sub);
    const std::vector<view::TMenuItemRec>& timing = items.back().Sub->Items();
    ASSERT_EQ(1u, timing.size());
    EXPECT_EQ(command, timing[0].Command);
    EXPECT_EQ("anlage", timing[0].Text);
    EXPECT_TRUE(menu.IsChecked(command));
  }
  // Chosen from the menu: disabled and hidden, then back.
  ScriptTrayChoice(command);
  manager->ProcessTrayIconCommand(vshell::WM_LBUTTONDOWN);
  EXPECT_TRUE(core->StatusWindow->IsDisabled());
  EXPECT_FALSE(core->StatusWindow->IsVisible());
  {
    view::CPopUpMenu menu;
    manager->BuildTrayMenu(menu);
    EXPECT_FALSE(menu.IsChecked(command));
  }
  ScriptTrayChoice(command);
  manager->ProcessTrayIconCommand(vshell::WM_LBUTTONDOWN);
  EXPECT_FALSE(core->StatusWindow->IsDisabled());
  EXPECT_TRUE(core->StatusWindow->IsVisible());
  // A command of no module that shows timing changes nothing.
  manager->DoTrayCommand(command + 1);
  compiler->SettingsRecord.ShowTimingInfo = 0;
  manager->DoTrayCommand(command);
  EXPECT_TRUE(core->StatusWindow->IsVisible());

  compiler->PCore = nullptr;
  core->StatusWindow->Done();
  delete core->StatusWindow;
  core->StatusWindow = nullptr;
  delete core;
}

// Closes the logo box with Escape on its first timer tick while it runs.
class CEscapeLater : public view::CEventHandler {
 public:
  explicit CEscapeLater(view::CBackground& bg) : bg_(bg) { view::RegisterTimer(this, 20); }
  ~CEscapeLater() override { view::ForgetTimer(this); }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind != vcore::evTimer || Width) return;
    auto* box = dynamic_cast<qk_logo::CLogoView*>(bg_.ActiveWindow());
    if (!box) return;
    Width = box->Rect.w;
    vcore::TEvent escape;
    escape.Kind = vcore::evKeyDown;
    escape.Code = vcore::MakeKeyCode(vcore::VK_ESCAPE, 27);
    box->ReceiveEvent(&escape);
  }
  std::int32_t Width = 0;

 private:
  view::CBackground& bg_;
};

TEST_F(TrayMenu, AboutShowsTheLogoBoxOverTheBackground) {
  if (!testkit::RunInOwnProcess({{"QK_DIALOG_ANSWERS", TrayScript()}})) return;
  CEscapeLater escape(background);
  ScriptTrayChoice(kTrayAbout);
  manager->ProcessTrayIconCommand(vshell::WM_RBUTTONDOWN);
  // The box ran (it was seen with its size) and is gone.
  EXPECT_GT(escape.Width, 0);
  EXPECT_EQ(nullptr, dynamic_cast<qk_logo::CLogoView*>(background.ActiveWindow()));
  std::remove((::testing::TempDir() + "qk_main_tray_choice.txt").c_str());
}

}  // namespace
