// The HTTP wizard as the environment runs it: the plug-in found in the
// run directory with its name, flags and icon, run by its command's mask
// where the environment has no application to give it, and driven inside
// its modal run over tests/data/httpd.qk in the visual editor, where
// "Zrušit" after marks on the port page leaves the application as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/requests.h"
#include "qk_wiz/wizard.h"
#include "qkw_http/wizard.h"
#include "dv_note/textview.h"
#include "qk_comp/compiler.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/wizards.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "w32/module.h"

using namespace qk::literals;

namespace environment_tests {

namespace fs = std::filesystem;

// The mask the wizard's flags bind it to (the environment's command 3047).
constexpr qk::DWORD kBoundMask = 0x40000;
constexpr qk::DWORD kWizardFlags = 0x50008;

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plug-in is copied away from the libraries it needs beside it:
    // the ones the environment does not load itself are loaded first.
    sheetlib::Init_();
    host.RunDirFiles = {fs::path(QK_RUN_DIR) / "qkw_http.so",
                        fs::path(QK_RUN_DIR) / "http_test_plugins" / "qkt_http_instr.so"};
    ASSERT_TRUE(host.Start()) << host.Error;
    ide = host.IDE;
  }
  qk_wiz::CWizard* Wizard() {
    for (view::CView* v : ide->Children())
      if (auto* w = dynamic_cast<qk_wiz::CWizard*>(v)) return w;
    return nullptr;
  }
  ide_test::CIDEHost host;
  qke_com::CcomIDE* ide = nullptr;
};

TEST_F(Environment, ThePluginIsListedWithItsNameFlagsAndIcon) {
  const qke_com::CWizardListElem* found = nullptr;
  for (vlist::CListElem* e = ide->Wizards->wizards.first; e != nullptr; e = e->next) {
    auto* w = static_cast<qke_com::CWizardListElem*>(e);
    if (std::strcmp(w->file, "qkw_http.so") == 0) found = w;
  }
  ASSERT_NE(nullptr, found);
  // The environment's menu text: the wizard's name and "...".
  EXPECT_STREQ("Průvodce HTTPD..."_cz, found->menuText);
  EXPECT_EQ(kWizardFlags, found->flags);
  EXPECT_NE(nullptr, found->icon);
}

TEST_F(Environment, WithoutAnApplicationInTheVisualEditorTheRunEndsWithoutAWord) {
  // The text editor: the environment has no current compiler to give.
  ide->SwitchEditor(qke_com::pgText, true);
  testing::internal::CaptureStderr();
  ide->Wizards->RunWizardByFlags(kBoundMask, ide);
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string::npos, shown.find("HTTPD")) << shown;
  EXPECT_EQ(nullptr, Wizard());
  EXPECT_EQ(nullptr, w32::GetModuleHandleA("qkw_http.so"));
}

// The source the environment writes from the visual page.
std::string Regenerated(ide_test::CIDEHost& host) {
  host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  const char* chars = nullptr;
  qk::DWORD length = 0;
  static_cast<dv_note::CTextEngine*>(host.IDE->SourceView)->GetTextBlock(chars, length);
  return std::string(chars != nullptr ? chars : "", length);
}
void ShowVisualPage(ide_test::CIDEHost& host) {
  host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
}

TEST_F(Environment, CancelAfterMarksOnThePortPageLeavesTheApplication) {
  host.ScriptMessageBoxes({"ok", "ok", "ok"});
  host.OpenThroughDialog(host.CopyFixture("httpd.qk"));
  ShowVisualPage(host);
  ASSERT_TRUE(ide->GraphicalMode());
  const std::string original = Regenerated(host);
  ShowVisualPage(host);
  auto http = [this]() -> qkw_http::CHttpWizard& { return *static_cast<qkw_http::CHttpWizard*>(Wizard()); };
  auto command = [&](qk::DWORD code) { view::CEventHandler::Send(&http(), vcore::evBroadcast, code); };
  std::vector<qk::DWORD> pages;
  std::vector<std::function<void()>> steps = {
      [&] {
        pages.push_back(http().page);
        http().directoryBox->SetText("");
        command(qk_wiz::kCmNextPage);
      },
      [&] {
        // "web" names no port: the port page, where web8080 is marked for
        // deletion and its port taken.
        pages.push_back(http().page);
        ASSERT_NE(nullptr, http().messageList);
        http().messageList->SetSelIndex(2);
        command(qkw_http::kCmDeleteHttpd);
        EXPECT_TRUE(http().messageList->Item(1)->Disabled);
        http().portBox->SetValue(8080);
        command(qk_wiz::kCmNextPage);
      },
      [&] {
        pages.push_back(http().page);
        command(qk_wiz::kCmCancelWizard);
      },
  };
  // A failed step cancels the run.
  for (auto& s : steps)
    s = [this, command, s = std::move(s)] {
      s();
      if (::testing::Test::HasFailure() && Wizard() != nullptr) command(qk_wiz::kCmCancelWizard);
    };
  const std::size_t ran = vtest::RunWithSteps([&] { ide->Wizards->RunWizardByFlags(kBoundMask, ide); },
                                              std::move(steps), [this] { return Wizard() != nullptr; });
  EXPECT_EQ(3u, ran);
  EXPECT_EQ((std::vector<qk::DWORD>{qkw_http::pgTarget, qkw_http::pgPort, qkw_http::pgAppearance}), pages);
  EXPECT_EQ(nullptr, Wizard());
  EXPECT_EQ(nullptr, w32::GetModuleHandleA("qkw_http.so"));
  // Both servers are still there, and the source is the same.
  EXPECT_NE(nullptr, ide->Compiler->Administrator.GetInstrumentByName(63, "web8080"));
  EXPECT_NE(nullptr, ide->Compiler->Administrator.GetInstrumentByName(63, "web"));
  EXPECT_EQ(original, Regenerated(host));
}

}  // namespace environment_tests
