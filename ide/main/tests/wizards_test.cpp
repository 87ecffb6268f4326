// The wizard manager on the test wizards of wiz_test_plugins/ copied into
// the host's run directory: the list, its texts, flags and default wizard,
// the enabling of the wizards' commands, the runs by command, by mask and
// as the default wizard, the load failures' box, and what a released
// wizard leaves behind (its progress manager, its queued event and timer).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_wiz/contract.h"
#include "qke_com/com_ide.h"
#include "qke_com/toolbox_query.h"
#include "qke_com/wizards.h"
#include "qk_main/run_window.h"
#include "views/vmenu.h"
#include "w32/module.h"

using namespace qk::literals;
using namespace qke_com;

namespace wizards_tests {

namespace fs = std::filesystem;

constexpr char kLogVariable[] = "QK_TEST_WIZARD_LOG";
constexpr char kAnswerVariable[] = "QK_TEST_WIZARD_ANSWER";

const char* const kListed[] = {"qkw_a_default.so", "qkw_b_default.so", "qkw_c_bound3047.so", "qkw_d_bound3117.so",
                               "qkw_e_long.so"};

class Wizards : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start()) << host.Error;
    ide = host.IDE;
    log = host.WorkDir / "wizards.log";
    ::setenv(kLogVariable, log.c_str(), 1);
    ::unsetenv(kAnswerVariable);
  }
  void TearDown() override {
    ::unsetenv(kLogVariable);
    ::unsetenv(kAnswerVariable);
  }
  // The test wizards copied into the run directory, then the scan again.
  void Install(std::initializer_list<const char*> files) {
    for (const char* f : files)
      fs::copy_file(fs::path(QK_RUN_DIR) / "wiz_test_plugins" / f, host.RunDir / f,
                    fs::copy_options::overwrite_existing);
    ide->Wizards->ScanWizards();
  }
  std::vector<CWizardListElem*> List() {
    std::vector<CWizardListElem*> out;
    for (vlist::CListElem* e = ide->Wizards->wizards.first; e != nullptr; e = e->next)
      out.push_back(static_cast<CWizardListElem*>(e));
    return out;
  }
  std::string Runs() { return ide_test::ReadFile(log); }
  static bool AnyLoaded() {
    for (const char* f : {"qkw_a_default.so", "qkw_b_default.so", "qkw_c_bound3047.so", "qkw_d_bound3117.so",
                          "qkw_e_long.so", "qkw_f_nodo.so", "qkw_g_noinfo.so", "qkw_h_progress.so", "qkw_i_queued.so"})
      if (w32::GetModuleHandleA(f) != nullptr) return true;
    return false;
  }

  ide_test::CIDEHost host;
  CcomIDE* ide = nullptr;
  fs::path log;
};

TEST_F(Wizards, TheScanListsTheWizardsInNameOrderWithTheirTextsFlagsAndIcons) {
  fs::create_directory(host.RunDir / "qkw_dir.so");
  Install({"qkw_e_long.so", "qkw_d_bound3117.so", "qkw_c_bound3047.so", "qkw_b_default.so", "qkw_a_default.so",
           "qkw_f_nodo.so", "qkw_g_noinfo.so"});
  const auto list = List();
  ASSERT_EQ(5u, list.size());
  const struct {
    qk::DWORD flags;
    const char* text;
  } expected[] = {
      {0x103, "Testovací průvodce A..."_cz},
      {0x102, "Testovací průvodce B..."_cz},
      {0x50008, "Průvodce příkazu 3047..."_cz},
      {0x90009, "Průvodce příkazu 3117..."_cz},
      // 70 characters of name: 63 kept, and no room for the dots.
      {0x5, "Průvodce s velmi dlouhým jménem, které se do nabídky celé nevej"_cz},
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(kListed[i]);
    EXPECT_STREQ(kListed[i], list[i]->file);
    EXPECT_EQ(expected[i].flags, list[i]->flags);
    EXPECT_STREQ(expected[i].text, list[i]->menuText);
    EXPECT_EQ(63u, std::strlen(list[4]->menuText));
    EXPECT_EQ(kNoWizardCommand, list[i]->command);
    // The icons are copies: the library is gone.
    ASSERT_NE(nullptr, list[i]->icon);
    ASSERT_NE(nullptr, list[i]->greyIcon);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(list[i]->icon, w, h);
    EXPECT_GT(w, 0);
  }
  // Of the two with the default bit, the first found.
  EXPECT_EQ(list[0], ide->Wizards->defaultWizard);
  EXPECT_FALSE(ide->Wizards->paletteMode);
  EXPECT_FALSE(AnyLoaded());
  EXPECT_EQ("", Runs());
}

TEST_F(Wizards, CommandsAreEnabledByTheEditorKindAndNumberedMenuItemsByTheirOwnBit) {
  Install({"qkw_a_default.so", "qkw_c_bound3047.so", "qkw_d_bound3117.so", "qkw_e_long.so"});
  view::CPopUpMenu menu;
  ide->Wizards->AddWizardMenuItems(&menu);
  menu.InitItems();
  // a (bit 0), d (bit 0) and e (bit 0) are numbered from 4001, after a line.
  const auto& items = menu.Items();
  ASSERT_EQ(4u, items.size());
  EXPECT_TRUE(items[0].Flags & view::misLine);
  const auto list = List();
  EXPECT_EQ(4001, list[0]->command);
  EXPECT_EQ(kNoWizardCommand, list[1]->command);
  EXPECT_EQ(4002, list[2]->command);
  EXPECT_EQ(4003, list[3]->command);
  EXPECT_EQ(4001u, items[1].Command);
  EXPECT_EQ(std::string(list[0]->menuText), items[1].Text);

  // kind: enabled 4001 (0x103, always), 3047 (0x50008, outside the text
  // editor), 4002 (0x90009: bound, so its own number is not touched) and
  // 3117 (0x90009, outside the text editor), 4003 (0x5, text editor only).
  const struct {
    qk::DWORD kind;
    bool e4001, e3047, e3117, e4003;
  } cases[] = {
      {edText, true, false, false, true}, {edData, true, true, true, false}, {edVisual, true, true, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ide->CommandStates.clear();
    ide->Wizards->UpdateWizardCommands(c.kind == edText, c.kind, ide);
    for (const auto& [command, enabled] :
         {std::pair<qk::DWORD, bool>{4001, c.e4001}, {3047, c.e3047}, {3117, c.e3117}, {4003, c.e4003}}) {
      const TCommandState* s = ide->CommandState(command);
      ASSERT_NE(nullptr, s) << command;
      EXPECT_EQ(!enabled, s->Disabled) << command;
    }
    EXPECT_EQ(nullptr, ide->CommandState(4002));
    // The window's menu and main tool box follow.
    const view::TMenuItemRec* item = ide->WindowMenu->FindItem(3047);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(!c.e3047, (item->Flags & view::misDisabled) != 0);
  }
}

TEST_F(Wizards, AdjustingAnEditorsCommandsUpdatesTheWizardCommandsForIt) {
  Install({"qkw_c_bound3047.so", "qkw_e_long.so"});
  view::CPopUpMenu menu;
  ide->Wizards->AddWizardMenuItems(&menu);
  ASSERT_EQ(4001, List()[1]->command);
  // The tool-box query of the source text, the data and the visual editor:
  // 3047 outside the text editor, the text-mode wizard's 4001 inside it.
  const struct {
    qk::DWORD kind;
    bool e3047, e4001;
  } cases[] = {{edText, false, true}, {edData, true, false}, {edVisual, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ide->CommandStates.clear();
    ide->ToolBoxQuery->AdjustDisabledAndCheckedItems(c.kind, 0, nullptr, nullptr);
    for (const auto& [command, enabled] : {std::pair<qk::DWORD, bool>{3047, c.e3047}, {4001, c.e4001}}) {
      const TCommandState* s = ide->CommandState(command);
      ASSERT_NE(nullptr, s) << command;
      EXPECT_EQ(!enabled, s->Disabled) << command;
    }
  }
}

TEST_F(Wizards, BoundCommandsAndTheDefaultWizardRunTheirWizardInTheirMode) {
  Install({"qkw_a_default.so", "qkw_b_default.so", "qkw_c_bound3047.so", "qkw_d_bound3117.so"});
  ide->PostCommand(cmInternetWizard, 0);
  host.Settle();
  EXPECT_EQ("qkw_c_bound3047 0\n", Runs());
  ide->PostCommand(cmRightsWizard, 0);
  host.Settle();
  EXPECT_EQ("qkw_c_bound3047 0\nqkw_d_bound3117 0\n", Runs());
  EXPECT_FALSE(AnyLoaded());

  // The default wizard's answer is handed back, in mode 2.
  for (const char* answer : {"1", "0"}) {
    ::setenv(kAnswerVariable, answer, 1);
    qk::BOOLEAN result = 7;
    EXPECT_TRUE(ide->Wizards->RunDefaultWizard(ide, result));
    EXPECT_EQ(answer[0] == '1' ? 1 : 0, result);
  }
  EXPECT_EQ("qkw_c_bound3047 0\nqkw_d_bound3117 0\nqkw_a_default 2\nqkw_a_default 2\n", Runs());

  // A wizard's own command after the menu numbered it; 4000 and numbers
  // nobody has run nothing.
  view::CPopUpMenu menu;
  ide->Wizards->AddWizardMenuItems(&menu);
  for (qk::DWORD command : {4000u, 4001u, 4005u})
    ide->PostCommand(command, 0);
  host.Settle();
  EXPECT_EQ("qkw_c_bound3047 0\nqkw_d_bound3117 0\nqkw_a_default 2\nqkw_a_default 2\nqkw_a_default 0\n", Runs());
  EXPECT_FALSE(AnyLoaded());
}

TEST_F(Wizards, WithoutAMatchOrADefaultNothingIsLoaded) {
  Install({"qkw_c_bound3047.so"});
  qk::BOOLEAN result = 7;
  EXPECT_FALSE(ide->Wizards->RunDefaultWizard(ide, result));
  EXPECT_EQ(7, result);
  EXPECT_FALSE(ide->Wizards->RunWizardByFlags(0x400000, ide));
  EXPECT_FALSE(ide->Wizards->RunWizardByFlags(kMaskCommand3117, ide));
  EXPECT_EQ("", Runs());
  vgr::TIcon icon = nullptr, grey = nullptr;
  EXPECT_FALSE(ide->Wizards->GetWizardIcons(kMaskCommand3117, icon, grey));
  EXPECT_TRUE(ide->Wizards->GetWizardIcons(kMaskCommand3047, icon, grey));
  EXPECT_EQ(List()[0]->icon, icon);
  EXPECT_EQ(List()[0]->greyIcon, grey);
}

TEST_F(Wizards, ALibraryGoneOrBrokenAfterTheScanShowsTheBoxAndRunsNothing) {
  Install({"qkw_c_bound3047.so", "qkw_d_bound3117.so"});
  const struct {
    const char* replacement;  // null: deleted
    const char* reason;
  } cases[] = {{nullptr, "DLL komponenty nebyla nalezena."}, {"qkw_f_nodo.so", "DLL komponenty je porušena."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    fs::remove(host.RunDir / "qkw_c_bound3047.so");
    if (c.replacement != nullptr)
      fs::copy_file(fs::path(QK_RUN_DIR) / "wiz_test_plugins" / c.replacement, host.RunDir / "qkw_c_bound3047.so");
    host.ScriptMessageBoxes({"ok"});
    host.BeginCapture();
    const bool ran = ide->Wizards->RunWizardByFlags(kMaskCommand3047, ide);
    const std::string shown = host.EndCapture();
    EXPECT_FALSE(ran);
    EXPECT_NE(std::string::npos, shown.find("Nelze otevřít Průvodce")) << shown;
    EXPECT_NE(std::string::npos, shown.find("qkw_c_bound3047.so")) << shown;
    EXPECT_NE(std::string::npos, shown.find(c.reason)) << shown;
    EXPECT_FALSE(AnyLoaded());
  }
  EXPECT_EQ("", Runs());
}

TEST_F(Wizards, AfterAWizardThatSetItsOwnProgressManagerTheEnvironmentsIsCurrent) {
  Install({"qkw_h_progress.so"});
  ide->CreateBarGraphManager();
  qk_main::CAbstractBarGraphManager* own = ide->BarGraphManager;
  ASSERT_NE(nullptr, own);
  EXPECT_TRUE(ide->Wizards->RunWizardByFlags(qk_wiz::wfDialogAction, ide));
  EXPECT_EQ("qkw_h_progress 0\n", Runs());
  EXPECT_EQ(own, ide->BarGraphManager);
  EXPECT_FALSE(AnyLoaded());
  // The manager works on.
  ide->IDEBarInit(10, 0, "", 0, "", 0, "");
  ide->IDEBarUpdate(3);
  ide->IDEBarDone();
}

TEST_F(Wizards, AReleasedWizardsQueuedEventAndTimerRunNoneOfItsCode) {
  Install({"qkw_i_queued.so"});
  EXPECT_TRUE(ide->Wizards->RunWizardByFlags(qk_wiz::wfDialogAction, ide));
  EXPECT_FALSE(AnyLoaded());
  // Time for the queue and twice the page's timer period of 200 ms (they
  // would reach unloaded code).
  const std::int64_t until = vtest::NowMs() + 400;
  ide_test::RunLoopUntil([&] { return vtest::NowMs() > until; }, 2000);
  EXPECT_EQ("qkw_i_queued 0\n", Runs());
}

}  // namespace wizards_tests

namespace wizards_tests {

// Wizards found when the window is made give the bound commands' menu
// items their icons.
TEST(WizardsAtStart, TheBoundCommandsItemsShowTheirWizardsIcons) {
  ide_test::CIDEHost host;
  for (const char* f : {"qkw_c_bound3047.so", "qkw_d_bound3117.so"})
    host.RunDirFiles.push_back(fs::path(QK_RUN_DIR) / "wiz_test_plugins" / f);
  ASSERT_TRUE(host.Start()) << host.Error;
  CcomIDE* ide = host.IDE;
  ASSERT_EQ(2u, ide->Wizards->wizards.count);
  for (const auto& [command, mask] :
       {std::pair<qk::DWORD, qk::DWORD>{cmInternetWizard, kMaskCommand3047}, {cmRightsWizard, kMaskCommand3117}}) {
    vgr::TIcon icon = nullptr, grey = nullptr;
    ASSERT_TRUE(ide->Wizards->GetWizardIcons(mask, icon, grey));
    const view::TMenuItemRec* item = ide->MainMenu->FindItem(command);
    ASSERT_NE(nullptr, item) << command;
    EXPECT_EQ(icon, item->Icon) << command;
    EXPECT_EQ(grey, item->GreyIcon) << command;
  }
}

}  // namespace wizards_tests
