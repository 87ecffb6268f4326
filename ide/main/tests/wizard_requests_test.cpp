// The window's answers to a wizard's requests, sent through the wizard
// library's request functions (qk_main::PIDE is the host's window): the
// mode and the compiler, the file and the dialogs' folder, opening a
// created file and taking a generated text, the instrument requests'
// refusals in text mode, the unhandled codes and the structures' unsaved
// mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dv_note/textview.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_err/status.h"
#include "qk_main/ide.h"
#include "qk_vinst/instrument.h"
#include "qk_main/run_window.h"
#include "qk_vinst/instrument.h"
#include "qk_wiz/requests.h"
#include "qke_com/com_ide.h"
#include "qke_com/file_services.h"
#include "qke_com/editor_pane.h"
#include "qke_com/inspector_host.h"
#include "qke_com/instrument_services.h"
#include "qk_serv/instrument_manager.h"
#include "qke_com/texts.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qk_comp/administrator.h"

using namespace qk::literals;
using namespace qke_com;

namespace wizard_request_tests {

namespace fs = std::filesystem;

class WizardRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text editor at start: these requests are answered in text mode.
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    ASSERT_EQ(ide, qk_main::PIDE);
  }
  std::string SourceText() {
    const char* chars = nullptr;
    qk::DWORD length = 0;
    ide->SourceView->GetTextBlock(chars, length);
    return std::string(chars != nullptr ? chars : "", length);
  }
  ide_test::CIDEHost host;
  CcomIDE* ide = nullptr;
};

TEST_F(WizardRequests, TheModeAndTheCompilerFollowTheEditor) {
  ASSERT_TRUE(ide->TextMode());
  EXPECT_EQ(0, qk_wiz::IDEInGraphicalMode());
  qk_comp::CCompiler* compiler = reinterpret_cast<qk_comp::CCompiler*>(&host);
  EXPECT_FALSE(qk_wiz::GetCurrentCompiler(&compiler));
  EXPECT_EQ(nullptr, compiler);  // the library's answer for a refusal
  // Code 2 in text mode leaves the record's compiler alone.
  qk_main::TWizardRequestData r{};
  r.Code = qk_main::wrGetCurrentCompiler;
  r.Data.CurrentCompiler.Compiler = compiler = reinterpret_cast<qk_comp::CCompiler*>(&host);
  EXPECT_FALSE(ide->ProcessWizardRequest(&r));
  EXPECT_EQ(compiler, r.Data.CurrentCompiler.Compiler);

  const qk::DWORD saved = ide->State;
  ide->State |= stModeGraphical | stModeVisual;
  EXPECT_EQ(1, qk_wiz::IDEInGraphicalMode());
  EXPECT_TRUE(qk_wiz::GetCurrentCompiler(&compiler));
  EXPECT_EQ(ide->Compiler, compiler);
  // The compiler's text buffer reads the source view.
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  ASSERT_TRUE(ide->Compiler->GetSourceBuffer(qk_main::sbText, buffer));
  auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(static_cast<dv_note::CTextEngine*>(ide->SourceView), text->GetView());
  ide->State = saved;
}

TEST_F(WizardRequests, ACreatedFileIsOpenedAndAMissingOneAnswersTheSystemsText) {
  const fs::path panel = host.CopyFixture("panel.qk");
  // Kind 0 sends nothing.
  qk_wiz::FileWasCreated(qk::DWORD(panel.string().size()), panel.c_str(), 0);
  EXPECT_EQ("", SourceText());
  qk_wiz::FileWasCreated(qk::DWORD(panel.string().size()), panel.c_str(), 1);
  EXPECT_EQ(ide_test::ReadFile(panel), SourceText());
  char path[qk_main::kWizardPathHigh + 1] = {};
  EXPECT_TRUE(qk_wiz::GetCurrentFilePath(path));
  EXPECT_EQ(panel.string(), path);

  qk_main::TWizardRequestData r{};
  r.Code = qk_main::wrFileWasCreated;
  const std::string missing = (host.WorkDir / "missing.qk").string();
  std::strcpy(r.Data.FileCreated.Path, missing.c_str());
  r.Data.FileCreated.Flag = 1;
  EXPECT_FALSE(ide->ProcessWizardRequest(&r));
  char expected[qk_main::kWizardMessageHigh + 1] = {};
  qk_err::GetErrorMessage(kStatusFileNotFound, qk_main::kWizardMessageHigh, expected);
  EXPECT_NE('\0', expected[0]);
  EXPECT_STREQ(expected, r.Data.FileCreated.ErrorText);
  EXPECT_EQ(ide_test::ReadFile(panel), SourceText());  // the open file stays
}

// A wizard's file or text replaces the open application: a modified one is
// asked about as the close box asks, whatever the request's flag; cancel
// keeps the application and its change.
TEST_F(WizardRequests, AWizardsFileOrTextAsksToSaveAModifiedApplication) {
  const fs::path hello = host.CopyExample("hello/hello.qk", "hello.qk");
  ASSERT_EQ(0u, ide->FileServices->OpenFile(ofReportFailure, ide, ide->Compiler, nullptr, hello.c_str()));
  const fs::path panel = host.CopyFixture("panel.qk");
  vdata::CDataView* generated = dv_note::InitDataView();
  auto* text = dynamic_cast<dv_note::CTextEngine*>(generated);
  ASSERT_NE(nullptr, text);
  const std::string wizards = "var\r\n  y : real;\r\nend_var;\r\n";
  text->InsertText(wizards.data(), qk::DWORD(wizards.size()));
  const struct {
    const char* what;
    std::function<void()> send;
    std::string replaced;
  } cases[] = {
      {"a created file", [&] { qk_wiz::FileWasCreated(qk::DWORD(panel.string().size()), panel.c_str(), 1); },
       ide_test::ReadFile(panel)},
      {"a generated text", [&] { qk_wiz::SetPTextView(static_cast<view::CView*>(generated), 0); }, wizards},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ide->SourceView->SetPosition(0, 0);
    ide->SourceView->InsertText("x", 1);
    ide->SetSaved(edSource, false);
    const std::string modified = SourceText();
    host.ScriptMessageBoxes({"cancel"});
    host.BeginCapture();
    c.send();
    EXPECT_NE(std::string::npos, host.EndCapture().find("Dokument nebyl uložen:"));
    EXPECT_EQ(modified, SourceText());
    EXPECT_FALSE(ide->State & stSourceSaved);
    host.ScriptMessageBoxes({"no"});
    c.send();
    EXPECT_EQ(c.replaced, SourceText());
  }
  generated->Done();
  delete generated;
}

// A wizard's path written with backslashes opens, and the window shows it
// with '/' in its title and its file name.
TEST_F(WizardRequests, ACreatedFilesPathIsShownWithSlashes) {
  const fs::path panel = host.CopyFixture("panel.qk");
  std::string windows = panel.string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  qk_wiz::FileWasCreated(qk::DWORD(windows.size()), windows.c_str(), 1);
  EXPECT_EQ(ide_test::ReadFile(panel), SourceText());
  EXPECT_EQ(panel.string(), std::string(ide->SourceView->FileName));
  EXPECT_EQ(std::string::npos, std::string(ide->WindowTitle).find('\\')) << ide->WindowTitle;
  EXPECT_NE(std::string::npos, std::string(ide->WindowTitle).find(panel.string())) << ide->WindowTitle;
}

TEST_F(WizardRequests, TheLastDirectoryIsTheFolderOfTheDialogsStartingPath) {
  char mask[CFileServices::kPathHigh + 1] = {};
  ide->FileServices->GetInitialPath(false, CFileServices::kPathHigh, mask);
  const std::string m = mask;
  const std::size_t cut = m.find_last_of("\\/");
  ASSERT_NE(std::string::npos, cut);
  char path[qk_main::kWizardPathHigh + 1] = "x";
  EXPECT_TRUE(qk_wiz::GetLastDirectory(path));
  EXPECT_EQ(m.substr(0, cut), path);
}

TEST_F(WizardRequests, AGeneratedTextBecomesTheUnsavedSource) {
  vdata::CDataView* generated = dv_note::InitDataView();
  auto* text = dynamic_cast<dv_note::CTextEngine*>(generated);
  ASSERT_NE(nullptr, text);
  const std::string source = "var\r\n  x : real;\r\nend_var;\r\n";
  text->InsertText(source.data(), qk::DWORD(source.size()));
  qk_wiz::SetPTextView(static_cast<view::CView*>(generated), 1);
  EXPECT_EQ(source, SourceText());
  EXPECT_FALSE(ide->State & stSourceSaved);
  generated->Done();
  delete generated;
  // Not a text view: refused.
  view::CView plain;
  qk_main::TWizardRequestData r{};
  r.Code = qk_main::wrSetPTextView;
  r.Data.TextView.TextView = static_cast<view::CView*>(&plain);
  EXPECT_FALSE(ide->ProcessWizardRequest(&r));
}

TEST_F(WizardRequests, InstrumentRequestsInTextModeAndUnknownClasses) {
  char err[600] = "x";
  // Code 9: an unknown class is answered, with the result FALSE.
  EXPECT_FALSE(qk_wiz::CheckCreateInstrument(255, err, 63, "no_such_class", 63, "m1", 63, "", 127, ""));
  EXPECT_STREQ("IDE-W-01 Internal Error -- instrument class does not exist", err);
  // A known class is answered by the placement check, whatever the name:
  // a timer needs a timer and stands outside visual owners, a meter may be
  // placed under both.
  struct Case {
    const char* className;
    const char* owner;
    const char* timer;
    bool placed;
    const char* message;  // the check's text, or null when placed
  } const cases[] = {
      {"sequencer", "", "", false, qke_msg_::sInstrumentMustBeTimed},
      {"sequencer", "main", "clock", false, qke_msg_::sInstrumentMustBeInvisible},
      {"sequencer", "", "clock", true, nullptr},
      {"meter", "main", "clock", true, nullptr},
  };
  for (const Case& c : cases) {
    std::strcpy(err, "before");
    EXPECT_EQ(c.placed ? 1 : 0, qk_wiz::CheckCreateInstrument(255, err, 63, c.className, 63, "any name", 63, c.owner,
                                                              127, c.timer))
        << c.className << " " << c.owner << " " << c.timer;
    EXPECT_STREQ(c.message != nullptr ? c.message : "before", err) << c.className;
  }
  // Code 10 in text mode: the visual representation cannot be built.
  EXPECT_FALSE(
      qk_wiz::CreateInstrument(511, err, 63, "meter", 63, "m1", 63, "", 127, "", vcom::TPoint{10, 10}, 0, nullptr));
  EXPECT_STREQ("Nelze přejít do grafického editoru"_cz, err);
  // Code 11.
  qk_vinst::TErrorRecord record;
  std::strcpy(record.Name, "old");
  void* made = &host;
  EXPECT_FALSE(qk_wiz::CreateInstrumentFromText(&record, &made, nullptr));
  EXPECT_STREQ("IDE-W-02 Internal Error -- unable to run in text mode", record.Message);
  EXPECT_STREQ("", record.Name);
  // Code 13.
  qk_vinst::CInstrument instrument;
  EXPECT_EQ(0xE12014D2u, qk_wiz::InsertInstrument(&instrument));
}

TEST_F(WizardRequests, LoadingAndMergingALibraryAreNotHandledAndLeaveTheRecord) {
  for (qk::DWORD code : {qk::DWORD(qk_main::wrLoadAndCompileLibrary), qk::DWORD(qk_main::wrMergeLibrary), 17u, 0u}) {
    qk_main::TWizardRequestData r;
    // A pattern in every byte: the record is plain data (trivially copyable).
    std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
    r.Code = code;
    qk_main::TWizardRequestData before;
    std::memcpy(&before, &r, sizeof r);
    EXPECT_FALSE(ide->ProcessWizardRequest(&r)) << code;
    EXPECT_EQ(0, std::memcmp(&before, &r, sizeof r)) << code;
  }
}

TEST_F(WizardRequests, ChangedStructuresPutTheUnsavedMarkInTheTitle) {
  const fs::path panel = host.CopyFixture("panel.qk");
  qk_wiz::FileWasCreated(qk::DWORD(panel.string().size()), panel.c_str(), 1);
  // The structures' state shows in the title of a structures page.
  ide->SwitchEditor(pgVisual, true);
  ASSERT_TRUE(ide->State & stStructuresSaved);
  const std::string saved = ide->WindowTitle;
  qk_wiz::DataStructuresChanged();
  EXPECT_FALSE(ide->State & stStructuresSaved);
  EXPECT_NE(saved, ide->WindowTitle);
  ide->SetSaved(edStructures, true);
  EXPECT_EQ(saved, ide->WindowTitle);
}

TEST_F(WizardRequests, TheProgressManagerOfAWizardIsCurrentUntilItIsReset) {
  qk_main::CAbstractBarGraphManager wizards;
  ide->CreateBarGraphManager();
  qk_main::CAbstractBarGraphManager* own = ide->BarGraphManager;
  qk_wiz::SetUserBarGraphManager(&wizards);
  EXPECT_EQ(&wizards, ide->BarGraphManager);
  qk_wiz::ResetUserBarGraphManager();
  EXPECT_EQ(own, ide->BarGraphManager);
}

}  // namespace wizard_request_tests

namespace wizard_request_tests {

// The instrument requests on the visual page of panel.qk: a wizard's new
// label is made under its name, owner and position, registered and
// announced; a panel under a name the application uses is refused; the
// label is deleted again.
TEST_F(WizardRequests, InstrumentsAreCreatedAndDeletedOnTheVisualPage) {
  host.OpenThroughDialog(host.CopyFixture("panel.qk"));
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  ASSERT_TRUE(ide->GraphicalMode());
  qk_comp::CCompiler* c = ide->Compiler;
  ASSERT_NE(nullptr, c);
  char err[600] = "";
  ASSERT_TRUE(qk_wiz::CreateInstrument(511, err, 63, "label", 63, "wizard_label", 63, "main", 127, "",
                                       vcom::TPoint{12, 34}, 0, nullptr))
      << err;
  qk_vinst::CInstrument* made = c->Administrator.GetInstrumentByName(63, "wizard_label");
  ASSERT_NE(nullptr, made) << "not registered";
  EXPECT_STREQ("main", made->OwnerName);
  view::CView* v = qk_tool::GetViewFromInstr(made);
  ASSERT_NE(nullptr, v);
  EXPECT_EQ(12, v->Rect.x);
  EXPECT_EQ(34, v->Rect.y);
  // A panel may not take the name of the application's panel.
  EXPECT_FALSE(qk_wiz::CreateInstrument(511, err, 63, "panel", 63, "main", 63, "", 127, "", vcom::TPoint{0, 0}, 0,
                                        nullptr));
  EXPECT_STREQ("Jméno redefinováno"_cz, err);
  // Deleting answers 0 and the label is gone.
  EXPECT_EQ(0u, qk_wiz::DeleteInstrument(made));
  EXPECT_EQ(nullptr, c->Administrator.GetInstrumentByName(63, "wizard_label"));
  // Code 11: a text of an instrument section is pasted quietly and the
  // pasted instrument comes back; a broken text answers FALSE with the
  // compiler's message and adds nothing.
  auto* text = dynamic_cast<dv_note::CTextView*>(dv_note::InitDataView());
  ASSERT_NE(nullptr, text);
  const std::string section = "label from_text;\r\n  owner = main;\r\n  position = 20, 60;\r\n"
                              "  text = 'z textu';\r\nend_label;\r\n";
  text->InsertText(section.data(), qk::DWORD(section.size()));
  qk_vinst::TErrorRecord record;
  void* pasted = nullptr;
  EXPECT_TRUE(qk_wiz::CreateInstrumentFromText(&record, &pasted, text)) << record.Message;
  qk_vinst::CInstrument* fromText = c->Administrator.GetInstrumentByName(63, "from_text");
  ASSERT_NE(nullptr, fromText);
  EXPECT_EQ(static_cast<void*>(fromText), pasted);
  EXPECT_STREQ("main", fromText->OwnerName);
  vdata::CDataView* done = text;
  vdata::DoneDataView(done);
  text = dynamic_cast<dv_note::CTextView*>(dv_note::InitDataView());
  const std::string broken = "label broken_text;\r\n  owner = main;\r\n  text = 'p';\r\n";
  text->InsertText(broken.data(), qk::DWORD(broken.size()));
  record = qk_vinst::TErrorRecord{};
  pasted = nullptr;
  EXPECT_FALSE(qk_wiz::CreateInstrumentFromText(&record, &pasted, text));
  EXPECT_NE('\0', record.Message[0]);
  EXPECT_EQ(nullptr, pasted);
  EXPECT_EQ(nullptr, c->Administrator.GetInstrumentByName(63, "broken_text"));
  done = text;
  vdata::DoneDataView(done);
}

}  // namespace wizard_request_tests

namespace wizard_request_tests {

// An inspector host that counts its repaints.
struct CCountingInspectorHost : CInspectorHost {
  int Repaints = 0;
  void InvalidateView() override { ++Repaints; }
};

// Changed structures repaint the inspector host while the data page is
// shown, not on the visual page nor in text mode.
TEST_F(WizardRequests, ChangedStructuresRepaintTheInspectorOnTheDataPage) {
  host.OpenThroughDialog(host.CopyFixture("panel.qk"));
  CCountingInspectorHost counting;
  CInspectorHost* own = ide->InspectorHost;
  ide->InspectorHost = &counting;
  struct Case {
    qk::DWORD page;
    int repaints;
  } cases[] = {{pgText, 0}, {pgData, 1}, {pgVisual, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ide->Tabs.ActivateTab(std::int32_t(c.page - 1), false);
    host.Settle();
    EXPECT_EQ(c.page, qk::DWORD(ide->Tabs.GetSelected() + 1));
    counting.Repaints = 0;
    qk_wiz::DataStructuresChanged();
    EXPECT_EQ(c.repaints, counting.Repaints);
    EXPECT_FALSE(ide->State & stStructuresSaved);
  }
  ide->InspectorHost = own;
}

}  // namespace wizard_request_tests

namespace wizard_request_tests {

// Records the instruments announced as new (notification 4).
class CAddedPane : public qke_com::CEditorPane {
 public:
  bool OnNotify4(std::uintptr_t first, std::uintptr_t second, qk::DWORD, char*) override {
    added.emplace_back(reinterpret_cast<qk_vinst::CInstrument*>(first), qk::DWORD(second));
    return true;
  }
  std::vector<std::pair<qk_vinst::CInstrument*, qk::DWORD>> added;
};

// Code 13 on the visual page: a wizard's own label is registered under
// its name and owner, shown, and announced as new; a panel under a used
// panel name answers the collision code and is not announced.
TEST_F(WizardRequests, AnInsertedInstrumentIsRegisteredShownAndAnnounced) {
  CAddedPane pane;
  // The window ends before the pane it holds.
  struct TStopFirst {
    ide_test::CIDEHost& host;
    ~TStopFirst() { host.Stop(); }
  } stopFirst{host};
  host.OpenThroughDialog(host.CopyFixture("panel.qk"));
  ide->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  ASSERT_TRUE(ide->GraphicalMode());
  ide->RegisterPane(&pane);
  const qk::DWORD handle = qk_main::PInstrumentManager->GetClassHandle(5, "label");
  qk_vinst::CInstrument* made = ide->InstrumentServices->CreateInstrument(handle, false, false);
  ASSERT_NE(nullptr, made);
  std::strcpy(made->Name.Text, "inserted_label");
  std::strcpy(made->OwnerName, "main");
  EXPECT_EQ(0u, qk_wiz::InsertInstrument(made));
  EXPECT_EQ(made, ide->Compiler->Administrator.GetInstrumentByName(63, "inserted_label"));
  view::CView* v = qk_tool::GetViewFromInstr(made);
  ASSERT_NE(nullptr, v);
  EXPECT_TRUE(v->IsVisible());
  ASSERT_EQ(1u, pane.added.size());
  EXPECT_EQ(made, pane.added[0].first);
  EXPECT_EQ(kNewInstrumentPattern, pane.added[0].second & kNewInstrumentMask);
  // A panel under the name of the application's panel is refused with the
  // panels tree's code.
  const qk::DWORD panel = qk_main::PInstrumentManager->GetClassHandle(5, "panel");
  qk_vinst::CInstrument* twin = ide->InstrumentServices->CreateInstrument(panel, false, false);
  ASSERT_NE(nullptr, twin);
  std::strcpy(twin->Name.Text, "main");
  EXPECT_EQ(0xE12014D4u, qk_wiz::InsertInstrument(twin));
  qk_vinst::DestroyInstrument(twin);
  // A timer under the name of the application's sequencer is refused
  // with the timers tree's code.
  const qk::DWORD sequencer = qk_main::PInstrumentManager->GetClassHandle(9, "sequencer");
  qk_vinst::CInstrument* clock = ide->InstrumentServices->CreateInstrument(sequencer, false, false);
  ASSERT_NE(nullptr, clock);
  ASSERT_NE(0u, clock->InstrumentOptions & qk_vinst::ioTimer);
  std::strcpy(clock->Name.Text, "clock");
  EXPECT_EQ(0xE12014D3u, qk_wiz::InsertInstrument(clock));
  qk_vinst::DestroyInstrument(clock);
  EXPECT_EQ(1u, pane.added.size());
}

}  // namespace wizard_request_tests
