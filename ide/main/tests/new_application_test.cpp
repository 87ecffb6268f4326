// The new-application wizard (qkw_newa.so, copied into the host's run
// directory) run by the environment as its default wizard, in mode 2:
// Finish on the first page without a name hands the skeleton over as a new
// application, with a name it is saved and opened, and a whole run ends on
// the summary with the generated application open. The wizard's window is
// the environment's first child while it runs; steps press its buttons and
// fill its fields from a timer inside its modal loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ide_host.h"
#include "qk_wiz/wizard.h"
#include "qke_com/com_ide.h"
#include "qke_com/wizards.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "w32/module.h"
#include "w32/path.h"

using namespace qke_com;

namespace new_application_tests {

namespace fs = std::filesystem;

class NewApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    // The text editor at start: these requests are answered in text mode.
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    fs::copy_file(fs::path(QK_RUN_DIR) / "qkw_newa.so", host.RunDir / "qkw_newa.so");
    ide->Wizards->ScanWizards();
    ASSERT_NE(nullptr, ide->Wizards->defaultWizard);
  }
  // The wizard's window while it runs.
  qk_wiz::CWizard* Wizard() {
    for (view::CView* v : ide->Children())
      if (auto* w = dynamic_cast<qk_wiz::CWizard*>(v)) return w;
    return nullptr;
  }
  // The page's edit boxes in their order (file name, then directory).
  std::vector<vcont::CEditBox*> Fields() {
    std::vector<vcont::CEditBox*> out;
    if (qk_wiz::CWizard* w = Wizard())
      for (view::CView* v : w->Children())
        if (auto* e = dynamic_cast<vcont::CEditBox*>(v)) out.push_back(e);
    return out;
  }
  void Type(vcont::CEditBox* box, const std::string& text) {
    box->SetText(text.c_str());
    vcont::SendNotification(Wizard(), box, vcont::ncTextChanged);
  }
  void Press(qk::DWORD command) { view::CEventHandler::Send(Wizard(), vcore::evBroadcast, command); }
  // Runs the default wizard while the steps run one by one inside its
  // loop, each once its window is open; the manager's answer.
  bool Run(std::vector<std::function<void()>> steps, qk::BOOLEAN& result) {
    bool ran = false;
    vtest::RunWithSteps([&] { ran = ide->Wizards->RunDefaultWizard(ide, result); }, std::move(steps),
                        [&] { return Wizard() != nullptr; });
    return ran;
  }
  std::string SourceText() {
    const char* chars = nullptr;
    qk::DWORD length = 0;
    ide->SourceView->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  }
  void TearDown() override { fs::current_path(saved_); }

  ide_test::CIDEHost host;
  CcomIDE* ide = nullptr;
  fs::path saved_;
};

TEST_F(NewApplication, FinishOnTheFirstPageWithoutANameGivesTheSkeletonAsANewApplication) {
  qk::BOOLEAN result = 0;
  ASSERT_TRUE(Run({[&] {
                    ASSERT_EQ(2u, Fields().size());
                    Type(Fields()[0], "");
                    // In mode 2 the Cancel button's place holds Finish.
                    ASSERT_EQ(qk_wiz::kCmFinishWizard, Wizard()->cancelButton->Command);
                    Press(qk_wiz::kCmFinishWizard);
                  }},
                  result));
  EXPECT_EQ(1, result);
  const std::string text = SourceText();
  EXPECT_TRUE(text.starts_with("directories")) << text;
  EXPECT_NE(std::string::npos, text.find("  operation_mode = real_time;")) << text;
  EXPECT_NE(std::string::npos, text.find("end_instrument;")) << text;
  EXPECT_STREQ("", ide->SourceView->FileName);
  EXPECT_FALSE(ide->State & stSourceSaved);
  EXPECT_EQ(nullptr, w32::GetModuleHandleA("qkw_newa.so"));
}

TEST_F(NewApplication, FinishOnTheFirstPageWithANameSavesAndOpensTheSkeleton) {
  qk::BOOLEAN result = 0;
  ASSERT_TRUE(Run({[&] {
                    Type(Fields()[0], "abc");
                    Type(Fields()[1], host.WorkDir.string());
                    Press(qk_wiz::kCmFinishWizard);
                  }},
                  result));
  EXPECT_EQ(1, result);
  const fs::path made = host.WorkDir / "abc.qk";
  ASSERT_TRUE(fs::is_regular_file(made));
  const std::string file = ide_test::ReadFile(made);
  EXPECT_TRUE(file.starts_with("directories\r\nend_directories;\r\n")) << file;
  EXPECT_EQ(fs::canonical(made), fs::canonical(w32::MapPathA(ide->SourceView->FileName)));
  EXPECT_EQ(file, SourceText());
  EXPECT_EQ(nullptr, w32::GetModuleHandleA("qkw_newa.so"));
}

TEST_F(NewApplication, AWholeRunEndsOnTheSummaryWithTheNewFileOpen) {
  qk::BOOLEAN result = 0;
  std::vector<std::function<void()>> steps{[&] {
    Type(Fields()[0], "plant");
    Type(Fields()[1], host.WorkDir.string());
    Press(qk_wiz::kCmNextPage);
  }};
  for (int i = 0; i < 6; ++i)
    steps.push_back([&] { Press(qk_wiz::kCmNextPage); });
  steps.push_back([&] {
    ASSERT_EQ(8u, Wizard()->pageNumber);
    Press(qk_wiz::kCmFinishWizard);
  });
  steps.push_back([&] {
    // The summary: the file is written and already open.
    ASSERT_EQ(qk_wiz::kCmFinished, Wizard()->cancelButton->Command);
    EXPECT_TRUE(fs::is_regular_file(host.WorkDir / "plant.qk"));
    Press(qk_wiz::kCmFinished);
  });
  ASSERT_TRUE(Run(steps, result));
  EXPECT_EQ(1, result);
  const fs::path made = host.WorkDir / "plant.qk";
  const std::string file = ide_test::ReadFile(made);
  EXPECT_NE(std::string::npos, file.find("    win_title = 'plant';\r\n"));
  EXPECT_EQ(fs::canonical(made), fs::canonical(w32::MapPathA(ide->SourceView->FileName)));
  EXPECT_EQ(file, SourceText());
  EXPECT_EQ(nullptr, w32::GetModuleHandleA("qkw_newa.so"));
}

}  // namespace new_application_tests
