// The HTTP wizard as the environment runs it, with the system's HTTP server
// class (vi_websrv) for "httpd": the plug-in found in the run directory
// with its name, flags and icon, run by its command's mask where the
// environment has no application to give it, and driven inside its modal
// run in the visual editor, where "Zrušit" after marks on the port page
// leaves the application as it was, and Finish inserts the new server,
// deletes the marked one and adds the directory rule of the pages, and the
// saved application compiles again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "golden_text.h"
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

// The HTTP wizard the environment runs (null when none runs): a window of
// the desktop of its own, a child of the background.
qkw_http::CHttpWizard* RunningHttpWizard() {
  if (view::PBackground == nullptr) return nullptr;
  for (view::CView* v : view::PBackground->Children())
    if (auto* w = dynamic_cast<qk_wiz::CWizard*>(v)) return static_cast<qkw_http::CHttpWizard*>(w);
  return nullptr;
}

class Environment : public ::testing::Test {
 protected:
  void SetUp() override {
    // The plug-in is copied away from the libraries it needs beside it:
    // the ones the environment does not load itself are loaded first.
    sheetlib::Init_();
    host.RunDirFiles = {fs::path(QK_RUN_DIR) / "qkw_http.so",
                        fs::path(QK_RUN_DIR) / "http_test_plugins" / "qkt_http_instr.so"};
    // The server class from the build; the test library stands only for
    // the alarm table, which has no class of its own yet.
    host.ClassMapFixture = "instr_websrv.ini";
    host.TestPlugins = {"vi_websrv.so"};
    ASSERT_TRUE(host.Start()) << host.Error;
    ide = host.IDE;
  }
  qk_wiz::CWizard* Wizard() { return RunningHttpWizard(); }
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



// Runs the wizard by its command's mask, the steps one after another in
// its modal run; a failed step cancels the run. The count of steps run.
std::size_t RunWizard(qke_com::CcomIDE* ide, std::vector<std::function<void()>> steps) {
  for (auto& s : steps)
    s = [s = std::move(s)] {
      s();
      if (::testing::Test::HasFailure() && RunningHttpWizard() != nullptr)
        view::CEventHandler::Send(RunningHttpWizard(), vcore::evBroadcast, qk_wiz::kCmCancelWizard);
    };
  return vtest::RunWithSteps([ide] { ide->Wizards->RunWizardByFlags(kBoundMask, ide); }, std::move(steps),
                             [] { return RunningHttpWizard() != nullptr; });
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
  const std::size_t ran = RunWizard(ide, std::move(steps));
  EXPECT_EQ(3u, ran);
  EXPECT_EQ((std::vector<qk::DWORD>{qkw_http::pgTarget, qkw_http::pgPort, qkw_http::pgAppearance}), pages);
  EXPECT_EQ(nullptr, Wizard());
  EXPECT_EQ(nullptr, w32::GetModuleHandleA("qkw_http.so"));
  // Both servers are still there, and the source is the same.
  EXPECT_NE(nullptr, ide->Compiler->Administrator.GetInstrumentByName(63, "web8080"));
  EXPECT_NE(nullptr, ide->Compiler->Administrator.GetInstrumentByName(63, "web"));
  EXPECT_EQ(original, Regenerated(host));
}

// The lines of the message window, in UTF-8.
std::vector<std::string> Messages(ide_test::CIDEHost& host) {
  std::vector<std::string> lines;
  char text[1024] = {};
  for (qk::DWORD i = 0; i < host.IDE->MessageView->LineCount(); ++i) {
    text[0] = '\0';
    host.IDE->MessageView->GetLine(sizeof text - 1, text, i);
    if (text[0] != '\0') lines.push_back(w32::Cp1250ToUtf8(text));
  }
  return lines;
}

// The section of the instrument in a source, from its head to its end.
std::string SectionOf(const std::string& source, const std::string& head, const std::string& end) {
  const std::size_t from = source.find(head);
  if (from == std::string::npos) return std::string();
  const std::size_t to = source.find(end, from);
  return to == std::string::npos ? source.substr(from) : source.substr(from, to + end.size() - from);
}

// Runs the wizard over a copy of served.qk in the visual editor up to
// Finish, with the pages in the folder "pages" beside the application's
// folder: web8080 marked for deletion and its port taken, every panel and
// every controllable instrument chosen. The application's file.
fs::path FinishOverServed(ide_test::CIDEHost& host, const fs::path& pages) {
  qke_com::CcomIDE* ide = host.IDE;
  // The installation's support files, as the build puts them beside it.
  fs::copy(fs::path(QK_RUN_DIR) / qkw_http::kSupportFolder, host.RunDir / qkw_http::kSupportFolder,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  host.ScriptMessageBoxes({"ok", "ok", "ok"});
  const fs::path app = host.CopyFixture("served.qk", "app/served.qk");
  fs::create_directories(pages);
  host.OpenThroughDialog(app);
  ShowVisualPage(host);
  EXPECT_TRUE(ide->GraphicalMode());
  EXPECT_NE(nullptr, ide->Compiler->Administrator.GetInstrumentByName(63, "web8080"));
  const auto wizard = [] { return RunningHttpWizard(); };
  const auto command = [wizard](qk::DWORD code) { view::CEventHandler::Send(wizard(), vcore::evBroadcast, code); };
  std::vector<qk::DWORD> shown;
  const auto next = [&] {
    shown.push_back(wizard()->page);
    command(qk_wiz::kCmNextPage);
  };
  std::vector<std::function<void()>> steps = {
      [&] {
        wizard()->directoryBox->SetText(w32::Utf8ToCp1250(pages.string()).c_str());
        next();
      },
      [&] {
        wizard()->messageList->SetSelIndex(2);
        command(qkw_http::kCmDeleteHttpd);
        wizard()->portBox->SetValue(8080);
        next();
      },
      next,
      [&] {
        command(qkw_http::kCmMarkAll);
        next();
      },
      next,
      [&] {
        command(qkw_http::kCmAllInApplication);
        next();
      },
      next,
  };
  const std::size_t ran = RunWizard(ide, std::move(steps));
  host.Settle();
  EXPECT_EQ(7u, ran);
  EXPECT_EQ((std::vector<qk::DWORD>{qkw_http::pgTarget, qkw_http::pgPort, qkw_http::pgAppearance, qkw_http::pgTree,
                                    qkw_http::pgParameters, qkw_http::pgControls, qkw_http::pgFinish}),
            shown);
  EXPECT_EQ(nullptr, wizard());
  return app;
}

// Saves the application from the text page (Ctrl+S).
void SaveFromTheTextPage(ide_test::CIDEHost& host) {
  host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  vtest::KeyPress(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  vtest::KeyRelease(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  host.Settle();
}

TEST_F(Environment, FinishInsertsTheServerDeletesTheMarkedOneAndAddsThePagesRule) {
  const fs::path pages = host.WorkDir / "pages";
  const fs::path app = FinishOverServed(host, pages);
  // The new server is there and the marked one gone; the text handed over
  // is the one beside the pages.
  EXPECT_NE(nullptr, ide->Compiler->Administrator.GetInstrumentByName(63, "httpd_wizard1"));
  EXPECT_EQ(nullptr, ide->Compiler->Administrator.GetInstrumentByName(63, "web8080"));
  EXPECT_NE(nullptr, ide->Compiler->Administrator.GetInstrumentByName(63, "web"));
  ide_test::ExpectGoldenText("served_httpd", ide_test::ReadFile(pages / "qkw_http.log"));
  for (const char* page : {"index.htm", "main.htm", "tool.htm"})
    ide_test::ExpectGoldenText(std::string("served_") + page, ide_test::ReadFile(pages / page));
  // Saved, the application's own file holds the rule that finds the pages
  // and the server as its class writes it back: the port, the index page,
  // the entries and the procedures of the text.
  SaveFromTheTextPage(host);
  const std::string saved = ide_test::ReadFile(app);
  EXPECT_EQ(std::string::npos, saved.find("web8080"));
  ide_test::ExpectGoldenText("served_saved_directories", SectionOf(saved, "directories", "end_directories;"));
  const std::string server = SectionOf(saved, "httpd httpd_wizard1;", "end_httpd;");
  for (const char* part : {"ip_port = 8080;", "index_file = 'index.htm';", "id = 'form_get_value_2_';",
                           "expression = sw1.GetValue();", "id = 'get_range_1_';", "id = 'formcall3_true';",
                           "call = sw2.SetValue( true );", "path = '/panel_image_2_';", "procedure GetRange1();",
                           "procedure CreateColor( c : longcard ): string;"})
    EXPECT_NE(std::string::npos, server.find(part)) << part << "\n" << server;
}

// The server's section as the environment writes it back (an expression
// item's strings as a list of texts, a picture's instrument as a name) is
// read again by the server class: the saved application compiles.
TEST_F(Environment, TheSavedApplicationCompilesAgain) {
  FinishOverServed(host, host.WorkDir / "pages");
  SaveFromTheTextPage(host);
  vtest::KeyPress(ide, vcore::VK_F7, 0);
  vtest::KeyRelease(ide, vcore::VK_F7, 0);
  host.Settle();
  const std::vector<std::string> lines = Messages(host);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ("Úspěšně přeloženo.", lines.back()) << ::testing::PrintToString(lines);
}

}  // namespace environment_tests
