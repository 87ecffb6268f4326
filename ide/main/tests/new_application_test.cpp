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
#include "qke_com/file_services.h"
#include "qke_com/text_views.h"
#include "qke_dlg/start_dialog.h"
#include "machine_settings.h"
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
  // The running wizard: a window of the desktop of its own.
  qk_wiz::CWizard* Wizard() { return vtest::OpenWindow<qk_wiz::CWizard>(); }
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

// --- New and its start dialog -----------------------------------------------------------

using Start = qke_dlg::CStartDialog;

// New with the real start dialog: each step acts on the window it names
// (the start dialog or the wizard), once that window is open; New's
// answer.
struct TNewStep {
  bool OnStart;
  std::function<void()> Act;
};

class NewCommand : public NewApplication {
 protected:
  Start* Dialog() { return vtest::OpenWindow<Start>(host.IDE->Owner); }
  bool RunNew(std::vector<TNewStep> steps) {
    host.AnswerStart("");
    std::size_t next = 0;
    std::vector<std::function<void()>> plain;
    for (TNewStep& s : steps)
      plain.push_back([&next, act = std::move(s.Act)] {
        ++next;
        act();
      });
    bool answer = false;
    const std::size_t ran = vtest::RunWithSteps([&] { answer = ide->FileServices->New(); }, std::move(plain), [&] {
      if (next >= steps.size()) return false;
      return steps[next].OnStart ? Dialog() != nullptr : Wizard() != nullptr;
    });
    EXPECT_EQ(steps.size(), ran);
    host.AnswerStart(qke_dlg::kStartAnswerCancel);
    host.Settle();
    return answer;
  }
  // A line of the recent applications chosen as the list tells it.
  void ChooseRecentLine(Start& d, std::int32_t line) {
    d.Recent.SetSel(line);
    vcont::SendNotification(&d, &d.Recent, vcont::ncSelectionMoved);
  }
  fs::path OpenCopy(const std::string& fixture, const std::string& as) {
    const fs::path file = fixture == "hello" ? host.CopyExample("hello/hello.qk", as) : host.CopyFixture(fixture, as);
    EXPECT_EQ(0u, ide->FileServices->OpenFile(ofReportFailure, ide, ide->Compiler, nullptr, file.c_str()));
    return file;
  }
  bool SameFile(const fs::path& a, const char* b) {
    std::error_code ec;
    return fs::equivalent(a, fs::path(w32::MapPathA(b)), ec);
  }
};

TEST_F(NewCommand, CancelOrCloseStartsAnEmptyApplication) {
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"Escape", [&] { vtest::KeyPress(Dialog(), vcore::VK_ESCAPE, 27); }},
      {"the close request", [&] { view::CEventHandler::Send(Dialog(), vcore::evCommand, vcore::cmClose); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path hello = OpenCopy("hello", "hello.qk");
    ide->MessageView->AddMessage(hello.c_str(), 10, 1, "hello(1): chyba", true, true);
    EXPECT_TRUE(RunNew({{true, c.act}}));
    EXPECT_STREQ("", ide->SourceView->FileName);
    EXPECT_EQ("", SourceText());
    EXPECT_EQ(0u, ide->MessageView->Entries().size());
    EXPECT_NE(0u, ide->State & stSourceSaved);
  }
}

TEST_F(NewCommand, TheFirstChoiceRunsTheNewApplicationWizardInItsNewApplicationMode) {
  OpenCopy("hello", "hello.qk");
  EXPECT_TRUE(RunNew({{true, [&] { vtest::ClickOn(*Dialog(), Dialog()->OK); }},
                      {false, [&] {
                         // Mode 2: Finish in Cancel's place.
                         EXPECT_EQ(qk_wiz::kCmFinishWizard, Wizard()->cancelButton->Command);
                         Type(Fields()[0], "");
                         Press(qk_wiz::kCmFinishWizard);
                       }}}));
  // The skeleton as a new application: no name, and marked saved since the
  // wizard reported it made the application.
  const std::string text = SourceText();
  EXPECT_TRUE(text.starts_with("directories")) << text;
  EXPECT_STREQ("", ide->SourceView->FileName);
  EXPECT_NE(0u, ide->State & stSourceSaved);
  EXPECT_EQ(nullptr, w32::GetModuleHandleA("qkw_newa.so"));

  // With a name the wizard writes the file and it is the one open.
  EXPECT_TRUE(RunNew({{true, [&] { vtest::ClickOn(*Dialog(), Dialog()->OK); }},
                      {false, [&] {
                         Type(Fields()[0], "fresh");
                         Type(Fields()[1], host.WorkDir.string());
                         Press(qk_wiz::kCmFinishWizard);
                       }}}));
  ASSERT_TRUE(fs::is_regular_file(host.WorkDir / "fresh.qk"));
  EXPECT_TRUE(SameFile(host.WorkDir / "fresh.qk", ide->SourceView->FileName));
  EXPECT_EQ(ide_test::ReadFile(host.WorkDir / "fresh.qk"), SourceText());
}

// A modified application: New asks once, and the wizard's file that follows
// the answer replaces it without a second question; cancel keeps it.
TEST_F(NewCommand, AModifiedApplicationIsAskedAboutOnceBeforeTheWizardReplacesIt) {
  const fs::path hello = OpenCopy("hello", "hello.qk");
  auto modify = [&] {
    ide->SourceView->SetPosition(0, 0);
    ide->SourceView->InsertText("x", 1);
    ide->SetSaved(edSource, false);
  };
  modify();
  const std::string modified = SourceText();
  host.ScriptMessageBoxes({"cancel"});
  EXPECT_FALSE(ide->FileServices->New());
  EXPECT_EQ(modified, SourceText());
  EXPECT_FALSE(ide->State & stSourceSaved);

  host.ScriptMessageBoxes({"no", "cancel"});
  host.BeginCapture();
  EXPECT_TRUE(RunNew({{true, [&] { vtest::ClickOn(*Dialog(), Dialog()->OK); }},
                      {false, [&] {
                         Type(Fields()[0], "fresh");
                         Type(Fields()[1], host.WorkDir.string());
                         Press(qk_wiz::kCmFinishWizard);
                       }}}));
  const std::string boxes = host.EndCapture();
  const std::string question = "Dokument nebyl uložen:";
  const std::size_t first = boxes.find(question);
  EXPECT_NE(std::string::npos, first) << boxes;
  EXPECT_EQ(std::string::npos, boxes.find(question, first + 1)) << boxes;
  EXPECT_TRUE(SameFile(host.WorkDir / "fresh.qk", ide->SourceView->FileName));
  // "No" saved nothing.
  EXPECT_EQ(ide_test::ReadFile(fs::path(QK_EXAMPLES_DIR) / "hello" / "hello.qk"), ide_test::ReadFile(hello));
}

TEST_F(NewCommand, WithoutADefaultWizardTheFirstChoiceEndsWithFalseAndKeepsTheText) {
  const fs::path hello = OpenCopy("hello", "hello.qk");
  fs::remove(host.RunDir / "qkw_newa.so");
  ide->Wizards->ScanWizards();
  ASSERT_EQ(nullptr, ide->Wizards->defaultWizard);
  EXPECT_FALSE(RunNew({{true, [&] { vtest::ClickOn(*Dialog(), Dialog()->OK); }}}));
  EXPECT_TRUE(SameFile(hello, ide->SourceView->FileName));
  EXPECT_EQ(ide_test::ReadFile(hello), SourceText());
}

TEST_F(NewCommand, ARecentApplicationOpensThroughItsEntryWithItsCursor) {
  const fs::path hello = OpenCopy("hello", "hello.qk");
  const fs::path errors = OpenCopy("errors.qk", "errors.qk");
  ASSERT_GE(ide->RecentFiles.size(), 3u);
  ASSERT_TRUE(SameFile(hello, ide->RecentFiles[1].Path));
  ASSERT_STREQ("", ide->RecentFiles[2].Path);
  ide->RecentFiles[1].Line = 3;
  ide->RecentFiles[1].Column = 2;
  EXPECT_TRUE(RunNew({{true, [&] { vtest::ClickOn(*Dialog(), Dialog()->Choices[1]); }},
                      {true, [&] { ChooseRecentLine(*Dialog(), 1); }},
                      {true, [&] {
                         EXPECT_TRUE(SameFile(hello, Dialog()->Path.Text().c_str()));
                         vtest::ClickOn(*Dialog(), Dialog()->OK);
                       }}}));
  // The entry's command opened it: the cursor where the entry left it, the
  // entry first and no duplicate.
  EXPECT_TRUE(SameFile(hello, ide->SourceView->FileName));
  EXPECT_EQ(3u, ide->SourceView->Line);
  EXPECT_EQ(2u, ide->SourceView->Column);
  EXPECT_TRUE(SameFile(hello, ide->RecentFiles[0].Path));
  EXPECT_TRUE(SameFile(errors, ide->RecentFiles[1].Path));
  EXPECT_STREQ("", ide->RecentFiles[2].Path);
}

TEST_F(NewCommand, ATypedPathOpensAndAMissingOneShowsTheBoxAndEndsWithFalse) {
  const fs::path panel = host.CopyFixture("panel.qk");
  auto typed = [&](const std::string& path) {
    return std::vector<TNewStep>{{true, [&] { vtest::ClickOn(*Dialog(), Dialog()->Choices[1]); }},
                                 {true, [&, path] {
                                    Dialog()->Path.SetText(path.c_str());
                                    vtest::ClickOn(*Dialog(), Dialog()->OK);
                                  }}};
  };
  EXPECT_TRUE(RunNew(typed(panel.string())));
  EXPECT_TRUE(SameFile(panel, ide->SourceView->FileName));
  EXPECT_EQ(ide_test::ReadFile(panel), SourceText());

  host.BeginCapture();
  const bool opened = RunNew(typed((host.WorkDir / "gone.qk").string()));
  const std::string log = host.EndCapture();
  EXPECT_FALSE(opened);
  EXPECT_NE(std::string::npos, log.find("gone.qk")) << log;
  EXPECT_TRUE(SameFile(panel, ide->SourceView->FileName));
}

TEST_F(NewCommand, TheSampleChoiceOpensThroughTheOpenDialogInTheExamplesDirectory) {
  // The open dialog starts in the examples directory, which it creates.
  const fs::path examples = host.WorkDir / "examples";
  ide_test::SetMachineText(vcore::GetRegistryIniPath(1), "ExamplesRoot", examples.string());
  ASSERT_FALSE(fs::exists(examples));
  const fs::path hello = host.CopyExample("hello/hello.qk");
  host.ScriptDialogs({hello.string()});
  const bool opened = RunNew({{true, [&] { vtest::ClickOn(*Dialog(), Dialog()->Choices[2]); }},
                              {true, [&] { vtest::ClickOn(*Dialog(), Dialog()->OK); }}});
  EXPECT_TRUE(opened);
  EXPECT_TRUE(SameFile(hello, ide->SourceView->FileName));
  EXPECT_TRUE(fs::is_directory(examples));
}

}  // namespace new_application_tests
