// The development environment's base behaviour: the compile error box and
// listing, the system source buffers, registered text views, the progress
// bar, the coloured identifiers, and the project manager's calls that reach
// the environment (compile messages, the failure summary, notifications,
// the progress bar without a run window).

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_expr/tree.h"
#include "qk_main/ide.h"
#include "qk_main/ide_text_view.h"
#include "qk_vinst/instrument.h"
#include "views/vdata.h"
#include "run_fixture.h"

namespace {

using namespace runtest;
using namespace qk::literals;

struct TListed {
  bool IsError;
  DWORD Code;
  CProjectElement* Element;
  INT Line;
  std::string Text;
};

class CBarRecorder : public CAbstractBarGraphManager {
 public:
  std::vector<std::string>* Calls = nullptr;
  void SetBarMode(DWORD mode) override { Calls->push_back("mode " + std::to_string(mode)); }
  void BarInit(DWORD, const char* title, DWORD, const char*, DWORD, const char*, DWORD maximum) override {
    Calls->push_back(std::string("init ") + title + " " + std::to_string(maximum));
  }
  void BarUpdate(DWORD value) override { Calls->push_back("update " + std::to_string(value)); }
  void BarDone() override { Calls->push_back("done"); }
};

// An environment that records what the core hands it.
class CRecordingIDE : public CEmptySourceIDE {
 public:
  std::vector<TListed> Listed;
  std::vector<TNotification> Notified;
  std::vector<std::string> BarCalls;
  int BarManagersMade = 0;

  void AddCompileWarningInternal(bool isError, DWORD code, CProjectElement* element, INT line, INT,
                                 const char* nameSeparator, DWORD nameHigh, const char* name,
                                 const char* detailSeparator, DWORD detailHigh, const char* detail) override {
    std::string text = std::string(nameSeparator) + std::string(name ? name : "", name ? rtbase::StrLength(nameHigh, name) : 0);
    text += std::string(detailSeparator) + std::string(detail ? detail : "", detail ? rtbase::StrLength(detailHigh, detail) : 0);
    Listed.push_back(TListed{isError, code, element, line, text});
  }
  void NotifyEvent(DWORD event, DWORD value, std::uintptr_t, DWORD further) override {
    Notified.push_back(TNotification{event, value, further});
  }
  void CreateBarGraphManager() override {
    if (BarGraphManager != nullptr) return;
    auto* bar = new CBarRecorder;
    bar->Calls = &BarCalls;
    BarGraphManager = bar;
    ++BarManagersMade;
  }
};

qk_vinst::TErrorRecord Record(const char* message, const char* name, INT position = 7) {
  qk_vinst::TErrorRecord r;
  std::snprintf(r.Message, sizeof r.Message, "%s", message);
  std::snprintf(r.Name, sizeof r.Name, "%s", name);
  r.SourcePosition = position;
  return r;
}

class IDEBridge : public RunFixture {
 protected:
  CRecordingIDE* ide = nullptr;
  void SetUp() override {
    RunFixture::SetUp();
    PProjectManager = manager;
    ide = new CRecordingIDE;
    IDEInitialized(ide);
  }
  void TearDown() override {
    IDEInitialized(nullptr);
    ide->Done();
    delete ide;
    QuietOnRunError = 0;
    PProjectManager = nullptr;
    RunFixture::TearDown();
  }
};

TEST_F(IDEBridge, DisplayErrorShowsTheObjectLineAsAsked) {
  struct TCase {
    const char* name;
    bool withObject;
    std::string expected;  // the headless box's line on stderr
  };
  const TCase cases[] = {
      {"", true, "[Chyba p\xC5\x99" "ekladu] chybí středník -> ok"},
      {"m.gauge", true, "[Chyba p\xC5\x99" "ekladu] Objekt: m.gauge\nchybí středník -> ok"},
      {"m.gauge", false, "[Chyba p\xC5\x99" "ekladu] m.gauge\nchybí středník -> ok"},
  };
  for (const TCase& c : cases) {
    testing::internal::CaptureStderr();
    ide->DisplayError(Record("chybí středník"_cz, c.name), c.withObject);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, out.find(c.expected)) << c.name << " " << c.withObject << ": " << out;
  }
}

TEST_F(IDEBridge, CompileErrorListsTheMessageAndShowsTheBoxUnlessQuiet) {
  testing::internal::CaptureStderr();
  ide->CompileError(nullptr, Record("bad", "obj", 42), true, false, true);
  ide->CompileError(nullptr, Record("worse", "obj", 42), false, true, true);
  const std::string boxes = testing::internal::GetCapturedStderr();
  ASSERT_EQ(2u, ide->Listed.size());
  EXPECT_TRUE(ide->Listed[0].IsError);  // the negation of the object flag
  EXPECT_EQ(42, ide->Listed[0].Line);
  EXPECT_EQ(", objekt: obj, chyba: bad", ide->Listed[0].Text);
  EXPECT_FALSE(ide->Listed[1].IsError);
  EXPECT_EQ(-1, ide->Listed[1].Line);
  EXPECT_NE(std::string::npos, boxes.find("bad -> ok"));
  EXPECT_NE(std::string::npos, boxes.find("Objekt: obj\nworse -> ok"));

  QuietOnRunError = 1;
  testing::internal::CaptureStderr();
  ide->CompileError(nullptr, Record("quiet", "obj"), true, true, false);
  EXPECT_EQ(std::string::npos, testing::internal::GetCapturedStderr().find("quiet"));
  EXPECT_EQ(2u, ide->Listed.size());  // not listed either
}

TEST_F(IDEBridge, TextViewsRegisterOnceAndTheMainViewIsForgottenWithIt) {
  view::CView first, second;
  ide->RegisterTextView(&first, true);
  ide->RegisterTextView(&first, true);
  ide->RegisterTextView(&second, true);
  EXPECT_EQ(2u, ide->TextViewCount());
  EXPECT_EQ(&first, ide->MainTextView);  // only the first main view counts
  EXPECT_EQ(&first, manager->MainTextView);

  ide->ForgetTextView(&second);
  EXPECT_FALSE(ide->IsTextViewRegistered(&second));
  EXPECT_EQ(&first, ide->MainTextView);
  ide->ForgetTextView(&first);
  EXPECT_EQ(0u, ide->TextViewCount());
  EXPECT_EQ(nullptr, ide->MainTextView);
  EXPECT_EQ(nullptr, manager->MainTextView);
  // A later main view takes the free place.
  ide->RegisterTextView(&second, true);
  EXPECT_EQ(&second, ide->MainTextView);
  ide->ForgetTextView(&second);
}

TEST_F(IDEBridge, SystemSourceBuffersAreMadeOnceAndAnUnknownOneIsRefused) {
  qk_expr::CSourceTextBuffer* a = nullptr;
  qk_expr::CSourceTextBuffer* b = nullptr;
  for (DWORD id : {DWORD{sbLink}, DWORD{sbText}, DWORD{sbReadWrite}}) {
    ASSERT_TRUE(ide->GetSystemSourceBuffer(id, a)) << id;
    ASSERT_TRUE(ide->GetSystemSourceBuffer(id, b)) << id;
    EXPECT_EQ(a, b) << id;
  }
  EXPECT_EQ(qk_expr::kLinkBufferId, (ide->GetSystemSourceBuffer(sbLink, a), a->GetBufferId()));
  EXPECT_EQ(qk_expr::kTextBufferId, (ide->GetSystemSourceBuffer(sbText, a), a->GetBufferId()));
  EXPECT_EQ(qk_expr::kReadWriteBufferId, (ide->GetSystemSourceBuffer(sbReadWrite, a), a->GetBufferId()));
  // The environment's own buffer is whatever it set, none at first.
  EXPECT_FALSE(ide->GetSystemSourceBuffer(sbEnvironment, a));
  EXPECT_EQ(nullptr, a);
  auto* own = new qk_comp::CLinkBuffer;
  ide->EnvironmentBuffer = own;
  EXPECT_TRUE(ide->GetSystemSourceBuffer(sbEnvironment, a));
  EXPECT_EQ(own, a);

  const DWORD asserted = qk_expr::AssertionCount();
  EXPECT_FALSE(ide->GetSystemSourceBuffer(5, a));
  EXPECT_EQ(nullptr, a);
  EXPECT_EQ(asserted + 1, qk_expr::AssertionCount());

  // The compiler asks the environment for them.
  auto* compiler = new qk_comp::CCompiler;
  EXPECT_TRUE(compiler->GetSourceBuffer(sbLink, a));
  delete compiler;
  b = nullptr;
  ide->GetSystemSourceBuffer(sbLink, b);
  EXPECT_EQ(b, a);
}

TEST_F(IDEBridge, ProgressBarGoesToTheBarGraphManagerMadeOnFirstUse) {
  ide->IDEBarUpdate(3);
  ide->SetIDEBarMode(2);
  // Without a run window the project manager's progress bar is the
  // environment's.
  manager->ProgressBarInit(5, "title", 0, "", 0, "", 100);
  manager->ProgressBarUpdate(40);
  manager->ProgressBarDone();
  EXPECT_EQ(1, ide->BarManagersMade);
  EXPECT_EQ((std::vector<std::string>{"update 3", "mode 2", "init title 100", "update 40", "done"}), ide->BarCalls);
  ide->UpdateComponentsDependentData();
}

TEST_F(IDEBridge, ProgressWhileTheCompilerReadsAnIncludedTextIsNotShown) {
  CLocalModule* module = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 6, "top.qk", module));
  qk_comp::CCompiler* compiler = module->GetCompiler();
  ASSERT_NE(nullptr, compiler);
  qk_expr::CSourceTextBuffer root, included;
  manager->CurrentElement = module;
  manager->ProgressBarInit(5, "title", 0, "", 0, "", 100);
  compiler->PushSourceText(&root);
  manager->ProgressBarUpdate(10);
  compiler->PushSourceText(&included);
  manager->ProgressBarUpdate(20);
  qk_expr::CSourceTextBuffer* popped = nullptr;
  ASSERT_TRUE(compiler->PopSourceText(popped));
  manager->ProgressBarUpdate(30);
  ASSERT_TRUE(compiler->PopSourceText(popped));
  manager->ProgressBarDone();
  manager->CurrentElement = nullptr;
  EXPECT_EQ((std::vector<std::string>{"init title 100", "update 10", "update 30", "done"}), ide->BarCalls);
}

TEST_F(IDEBridge, ColoredIdsHoldTheKeywordsTheFileAndTheClassNames) {
  const std::string path = ::testing::TempDir() + "ide_keyw_test.ini";
  {
    std::ofstream f(path, std::ios::binary);
    f << "; comment\nalpha 1\nbeta -\n";
  }
  ide->InitColoredIds(DWORD(path.size()), path.c_str());
  std::string names;
  for (const char* p = ide->TextData.ColoredIds.Data(); p != nullptr && *p != 0; p += 3 + std::uint8_t(*p))
    names += std::string(p + 2, std::uint8_t(*p)) + ",";
  EXPECT_NE(std::string::npos, names.find("alpha,beta,"));

  CColoredIdClassesEnumerator classes(ide);
  const DWORD before = ide->TextData.ColoredIds.Used();
  classes.Class(1, 5, "gauge", nullptr, nullptr, 0, 0, "", 0, "", nullptr, nullptr);
  const std::string longName(300, 'x');
  classes.Class(2, DWORD(longName.size()), longName.c_str(), nullptr, nullptr, 0, 0, "", 0, "", nullptr, nullptr);
  const char* p = ide->TextData.ColoredIds.Data() + before;
  std::vector<std::string> added;
  for (; *p != 0; p += 3 + std::uint8_t(*p)) added.emplace_back(p + 2, std::uint8_t(*p));
  ASSERT_EQ(4u, added.size());
  EXPECT_EQ("gauge", added[0]);
  EXPECT_EQ("end_gauge", added[1]);
  EXPECT_EQ(std::string(128, 'x'), added[2]);
  EXPECT_EQ("end_" + std::string(124, 'x'), added[3]);
  std::remove(path.c_str());
}

// A text view that outlives its environment, attached to it as the log
// window's lists are: when the environment ends (its coloured words freed
// with it) the view lets go of it, paints on with its own colours, and its
// own end reaches no environment. Under the sanitizers the paint and the
// end read freed memory when the view keeps what the environment owned.
TEST_F(IDEBridge, AViewOutlivingItsEnvironmentPaintsAndEndsWithoutIt) {
  auto* environment = new CRecordingIDE;
  environment->InitColoredIds(0, nullptr);  // the marker words: TODO, FIXME, ...
  auto* view = new CIDETextView;
  view->Init(nullptr, false);
  view->Environment = environment;
  environment->RegisterTextView(view, false);
  view->SetTextData(&environment->TextData);
  const char text[] = "TODO one\nFIXME two\nNOTE three";
  view->InsertText(text, sizeof text - 1);
  vwin::CWindow* window = vdata::GetDataWindow(view, vcore::TRect{10, 10, 300, 120});
  background.RegisterFirst(window);
  window->Show();
  const QImage before = vtest::WindowImage(window);
  ASSERT_FALSE(before.isNull());

  environment->Done();
  delete environment;
  EXPECT_EQ(nullptr, view->Environment);
  EXPECT_EQ(nullptr, view->TextData);
  window->Hide();  // shown again: the lines paint again
  window->Show();
  const QImage after = vtest::WindowImage(window);
  EXPECT_EQ(before.size(), after.size());
  window->Done();  // ends the view with it
  delete window;
}

TEST_F(IDEBridge, CompileMessagesNotificationsAndTheFailureSummaryReachTheEnvironment) {
  CScriptedElement* a = AddElement("a");
  a->RealizeAnswer[phCompileCode] = qk_err::ecGenericCompileError;  // the element's own failure
  const std::function<void(DWORD)> report = [&](DWORD phase) {
    if (phase != phCompileCode) return;
    manager->AddCompileWarning(a, 3, 0, 4, "inst", 4, "warn");
    manager->AddCompileError(a, 17, 0, 4, "inst", 3, "err");
  };
  a->OnRealize = &report;
  testing::internal::CaptureStderr();
  static constexpr char kPath[] = "/tmp/quorvik_run/top.qk";
  EXPECT_EQ(qk_err::ecGenericCompileError, manager->CompileProject(0, sizeof kPath - 1, kPath));
  const std::string boxes = testing::internal::GetCapturedStderr();

  ASSERT_GE(ide->Listed.size(), 2u);
  EXPECT_FALSE(ide->Listed[0].IsError);
  EXPECT_EQ(a, ide->Listed[0].Element);
  EXPECT_EQ(3, ide->Listed[0].Line);
  EXPECT_EQ(", objekt: inst, upozornění: warn"_cz, ide->Listed[0].Text);
  EXPECT_TRUE(ide->Listed[1].IsError);
  EXPECT_EQ(17, ide->Listed[1].Line);
  EXPECT_EQ(", objekt: inst, chyba: err", ide->Listed[1].Text);
  // The summary is the environment's last error and its box.
  EXPECT_STREQ(manager->CompileMessage, ide->LastError.Message);
  EXPECT_NE(0, ide->LastError.Message[0]);
  EXPECT_NE(std::string::npos, boxes.find("Chyba p\xC5\x99" "ekladu")) << boxes;
  // Every notification is passed on.
  ASSERT_EQ(manager->Notified.size(), ide->Notified.size());
  for (size_t i = 0; i < ide->Notified.size(); ++i) EXPECT_EQ(manager->Notified[i].Event, ide->Notified[i].Event);
}

// The marks of a view's lines as "line:colour" texts.
std::vector<std::string> IdeMarks(CIDETextView& view) {
  std::vector<std::string> out;
  for (vlist::CBListElem* e = view.MarkList.first; e != nullptr; e = e->next) {
    auto* m = static_cast<dv_note::CMarkListElem*>(e);
    out.push_back(std::to_string(m->line) + ":" + std::to_string(m->color));
  }
  return out;
}

class IDETextViewTest : public IDEBridge {
 protected:
  CIDETextView* view = nullptr;
  void SetUp() override {
    IDEBridge::SetUp();
    ide->TextData.SelectionMark = 11;
    ide->TextData.ErrorMark = 22;
    view = CreateIDETextView(true, true);
    const char text[] = "one\ntwo\nthree";
    view->InsertText(text, sizeof text - 1);
    view->SetPosition(1, 0);
  }
  void TearDown() override {
    if (view != nullptr) {
      view->Done();
      delete view;
    }
    IDEBridge::TearDown();
  }
};

TEST_F(IDETextViewTest, DragMarkKeepsAMarkTheLineHadAndRemovesOnlyItsOwn) {
  view->MarkDrag();
  EXPECT_EQ((std::vector<std::string>{"1:11"}), IdeMarks(*view));
  view->MarkDrag();  // shown already
  view->UnmarkDrag();
  EXPECT_TRUE(IdeMarks(*view).empty());

  view->ToggleMark(5);  // the user's own mark
  view->MarkDrag();
  EXPECT_EQ((std::vector<std::string>{"1:5"}), IdeMarks(*view));
  view->UnmarkDrag();
  EXPECT_EQ((std::vector<std::string>{"1:5"}), IdeMarks(*view));
}

TEST_F(IDETextViewTest, ErrorMarkTakesTheSelectionMarksPlaceAndGivesItBack) {
  view->ToggleMark(11);
  view->MarkError();
  EXPECT_EQ((std::vector<std::string>{"1:22"}), IdeMarks(*view));
  view->MarkError();
  EXPECT_EQ((std::vector<std::string>{"1:22"}), IdeMarks(*view));
  view->UnmarkError();
  EXPECT_EQ((std::vector<std::string>{"1:11"}), IdeMarks(*view));
  view->UnmarkError();  // nothing shown: nothing changes
  EXPECT_EQ((std::vector<std::string>{"1:11"}), IdeMarks(*view));
  view->ToggleMark(11);
  view->MarkError();
  view->Clear();
  EXPECT_FALSE(view->ErrorShown);
}

TEST_F(IDETextViewTest, SavedStateAndFlagsAreKeptAsTheBaseWouldNotKeepThem) {
  view->SetSaved(false);
  ASSERT_FALSE(view->Saved);
  // The base's SetSaved resets the line cache; the same state must not
  // reach it.
  view->LineCacheLine = 2;
  view->SetSaved(false);
  EXPECT_EQ(2u, view->LineCacheLine);
  view->SetSaved(true);
  EXPECT_TRUE(view->Saved);
  EXPECT_EQ(0u, view->LineCacheLine);

  view->Flags |= dv_note::tfNotifyUpdates | dv_note::tfRealTabs;
  const DWORD flags = view->Flags;
  view->Clear();
  EXPECT_EQ(flags, view->Flags);
  EXPECT_EQ(0u, view->TextLength);
}

TEST_F(IDETextViewTest, MainViewFeedsSourceBufferFourAndIsForgottenWithItsEnd) {
  EXPECT_EQ(view, ide->MainTextView);
  EXPECT_EQ(view->TextData, &ide->TextData);
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  ASSERT_TRUE(ide->GetSystemSourceBuffer(sbMainText, buffer));
  ASSERT_EQ(0u, buffer->PrepareRead());
  char text[8] = {};
  ASSERT_TRUE(buffer->GetSourceText(0, 7, text));
  EXPECT_STREQ("one\ntwo", text);

  // Fonts go to the text data's place of the view.
  vgr::HFONT fixed = vgr::FixedFont();
  view->SetFont(fixed);
  EXPECT_EQ(fixed, ide->TextData.FirstFont);
  view->UsesFirstFont = false;
  EXPECT_EQ(nullptr, view->GetProperFont());

  view->Done();
  delete view;
  view = nullptr;
  EXPECT_EQ(nullptr, ide->MainTextView);
  EXPECT_EQ(0u, ide->TextViewCount());
}

}  // namespace
