// The wizard window: its frame at normal and large fonts, Back and Next
// turning the pages of a three-page wizard, the finishing protocol (a
// refused finish, the default Finish, a finished run), and pictures of the
// first and the last page, the picture outline and a disabled view.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk_wiz/texts.h"
#include "qk_wiz/wizard.h"
#include "utilkit/rect.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;

// A wizard of three pages built by the page protocol the plug-ins follow:
// the history, a text per page, the page's picture, Back disabled on page
// 1 and Finish on page 3.
class CThreePages : public qk_wiz::CWizard {
 public:
  // Turns one page and rebuilds its views. Init calls it with pageNumber 0 and forward set, which
  // makes page 1. The returns at either end come before DoneOldObjects, so a turn past the first
  // or last page leaves the current views in place.
  void SetNewPage(qk::BOOLEAN forward) override {
    ++newPageCalls;
    if (forward) {
      if (pageNumber >= kPages) return;
      ++pageNumber;
      // Each forward turn adds an element, so the history's last element describes the page on
      // show.
      auto* h = new qk_wiz::CHistoryListElem;
      h->pageNumber = pageNumber;
      history.Append(h);
    } else {
      if (pageNumber <= 1) return;
      // The current page's element is unlinked before it is deleted, and the new last one gives
      // the page to return to. The test above guarantees that one remains: going back from page 3
      // leaves the elements for 1 and 2.
      auto* last = static_cast<qk_wiz::CHistoryListElem*>(history.last);
      history.Locate(last);
      history.Remove();
      delete last;
      pageNumber = static_cast<qk_wiz::CHistoryListElem*>(history.last)->pageNumber;
      // Only a return from page 3 to page 2 needs this, because page 3 had turned the button into
      // Finish.
      if (pageNumber == kPages - 1) nextButton->Init(nextButton->Rect, qk_wiz_::_Next, qk_wiz::kCmNextPage, true);
    }
    // Removes the old page before anything new is registered; called later, it would delete the
    // new views as well.
    DoneOldObjects();
    auto* text = new vcont::CStaticText;
    const std::string caption = "Page " + std::to_string(pageNumber);
    text->Init(vcore::TRect{pageLeft, 20, pageWidth - 20, 20}, caption.c_str());
    Register(text);
    if (pageNumber == kPages) {
      // Registered before the button, so it lies over it.
      auto* disabled = new qk_wiz::CDisabledView;
      // Reaches from 5 pixels left of the button to 15 right of it and from y = 60 to 104, so it
      // covers the whole 100 x 24 button at y = 70.
      disabled->Init(vcore::TRect{pageLeft - 5, 60, 120, 44});
      Register(disabled);
    }
    auto* button = new vcont::CButton;
    button->Init(vcore::TRect{pageLeft, 70, 100, 24}, "Option", 0);
    Register(button);
    if (picture != nullptr) {
      const std::string path =
          (fs::path(QK_TEST_DATA_DIR).parent_path().parent_path() / "data" / "icons" / (pageNumber == 1 ? "1.png" : "2.png")).string();
      char err[128] = {};
      picture->Open(std::uint32_t(path.size()), path.c_str(), sizeof err - 1, err);
      picture->InvalidateView();
    }
    // Set on each turn, which also enables the button again on page 2.
    backButton->SetDisable(pageNumber == 1);
    if (pageNumber == kPages) nextButton->Init(nextButton->Rect, qk_wiz_::_Finish, qk_wiz::kCmFinishWizard, true);
    InvalidateView();
  }
  // Counts its calls, so the tests can tell a refused finish followed by a second try from a
  // single one.
  qk::BOOLEAN PrepareFinish(qk::DWORD high, char* message) override {
    ++prepareCalls;
    if (refuse) {
      std::strncpy(message, "not yet", high);
      return 0;
    }
    return 1;
  }
  qk::BOOLEAN Finish(qk::DWORD high, char* message, qk::DWORD* result) override {
    // Lets a test reach the base class's failing Finish through an otherwise complete wizard.
    if (useDefaultFinish) return CWizard::Finish(high, message, result);
    *result = qk_wiz::kCmFinished;
    return 1;
  }
  static constexpr qk::DWORD kPages = 3;
  int newPageCalls = 0;
  int prepareCalls = 0;
  bool refuse = false;
  bool useDefaultFinish = false;
};

// Runs the wizard modally while steps run one by one from a timer.
std::uint32_t RunWithSteps(view::CBackground& bg, qk_wiz::CWizard& w, std::vector<std::function<void()>> steps) {
  // Filled by the lambda when the modal run returns, which is before vtest::RunWithSteps comes
  // back.
  std::uint32_t result = 0;
  vtest::RunWithSteps([&] { result = bg.RunModal(&w, view::rmCenterScreen); }, std::move(steps));
  return result;
}

// Sends the command the button holds at that moment, without a mouse event, so the same call turns
// pages on pages 1 and 2 and finishes on page 3.
void Press(qk_wiz::CWizard& w, const vcont::CButton* button) { view::CEventHandler::Send(&w, vcore::evBroadcast, button->Command); }

class Wizard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qk_wiz::Init_();
  }
  // The display resolution is global. Left at 120, it would give the windows of later tests the
  // width of 600 and spoil their pictures.
  void TearDown() override { utilkit::SetDisplayPixelsPerInch(96, 96); }
};

TEST_F(Wizard, TheFramesLayoutAtNormalAndLargeFonts) {
  const struct {
    std::int32_t ppi, width, back, next, cancel;
  } cases[] = {{96, 512, 202, 302, 422}, {120, 600, 290, 390, 510}};
  // The expected places follow from the width: for 600 they are 600 - 310 = 290, 600 - 210 = 390
  // and 600 - 90 = 510. The height of 384 does not change, so the buttons stay at 384 - 27 = 357.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ppi);
    utilkit::SetDisplayPixelsPerInch(c.ppi, c.ppi);
    view::CBackground bg;
    qk_wiz::CWizard w;
    w.Init(vcore::TRect{0, 0, 0, 0});
    bg.Register(&w);
    EXPECT_EQ(c.width, w.width);
    EXPECT_EQ(384, w.height);
    EXPECT_EQ(c.ppi > 96, w.largeFonts != 0);
    EXPECT_EQ(145, w.pageLeft);
    EXPECT_EQ(c.width - 145, w.pageWidth);
    EXPECT_EQ(344, w.pageHeight);
    EXPECT_EQ(c.back, w.backButton->Rect.x);
    EXPECT_EQ(c.next, w.nextButton->Rect.x);
    EXPECT_EQ(c.cancel, w.cancelButton->Rect.x);
    for (const vcont::CButton* b : {w.backButton, w.nextButton, w.cancelButton}) EXPECT_EQ(357, b->Rect.y);
    EXPECT_TRUE(w.nextButton->IsDefault);
    EXPECT_STREQ(qk_wiz_::_Title, w.title);
    EXPECT_EQ(0u, w.pageNumber) << "the base builds no page";
    w.Done();
  }
}

TEST_F(Wizard, BackAndNextTurnThePagesOnceAndStopThere) {
  view::CBackground bg;
  CThreePages w;
  w.Init(vcore::TRect{20, 20, 0, 0});
  bg.Register(&w);
  EXPECT_EQ(1u, w.pageNumber);
  EXPECT_TRUE(w.backButton->IsDisabled()) << "no page before the first";
  ExpectGolden("wizard_page_1", vtest::WindowImage(&w), 48, 0.02);

  // Init has already made one call for page 1, so the turns are counted from here.
  const int before = w.newPageCalls;
  vcore::TEvent next;
  next.Kind = vcore::evBroadcast;
  next.Code = qk_wiz::kCmNextPage;
  w.ReceiveEvent(&next);
  // A Kind of 0 marks a stopped event. If it were passed on, another receiver could turn the page
  // a second time.
  EXPECT_EQ(0u, next.Kind) << "stopped at the wizard";
  EXPECT_EQ(before + 1, w.newPageCalls);
  EXPECT_EQ(2u, w.pageNumber);
  EXPECT_FALSE(w.backButton->IsDisabled());
  Press(w, w.nextButton);
  EXPECT_EQ(3u, w.pageNumber);
  EXPECT_EQ(qk_wiz::kCmFinishWizard, w.nextButton->Command);
  EXPECT_EQ(std::string(qk_wiz_::_Finish), w.nextButton->Text());
  ExpectGolden("wizard_page_3", vtest::WindowImage(&w), 48, 0.02);
  vcore::TEvent back;
  back.Kind = vcore::evBroadcast;
  back.Code = qk_wiz::kCmPrevPage;
  w.ReceiveEvent(&back);
  EXPECT_EQ(0u, back.Kind);
  EXPECT_EQ(2u, w.pageNumber);
  EXPECT_EQ(qk_wiz::kCmNextPage, w.nextButton->Command);
  // Two turns forward and one back make exactly three calls, so no command was handled twice.
  EXPECT_EQ(before + 3, w.newPageCalls);
  w.Done();
}

TEST_F(Wizard, ARefusedFinishKeepsThePageAndAFinishedRunEnds) {
  view::CBackground bg;
  CThreePages w;
  w.Init(vcore::TRect{0, 0, 0, 0});
  bg.Register(&w);
  w.refuse = true;
  // The tests read the message box's text from the error output, so it is captured for the whole
  // run.
  testing::internal::CaptureStderr();
  // Two presses lead from page 1 to page 3. The third sends the finish command and is refused,
  // after which Exec runs the window again and the fourth step can succeed.
  const std::uint32_t result = RunWithSteps(bg, w, {
      [&] { Press(w, w.nextButton); },
      [&] { Press(w, w.nextButton); },
      [&] { Press(w, w.nextButton); },  // Finish, refused
      [&] {
        EXPECT_EQ(3u, w.pageNumber) << "the wizard stays open";
        w.refuse = false;
        Press(w, w.nextButton);
      },
  });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(qk_wiz::kCmFinished, result);
  // One call for the refused try and one for the accepted; the page turns do not ask.
  EXPECT_EQ(2, w.prepareCalls);
  EXPECT_NE(std::string::npos, log.find("not yet")) << log;
  EXPECT_NE(std::string::npos, log.find(qk_wiz_::_Error)) << log;
  w.Done();
}

TEST_F(Wizard, AQuietRefusalShowsNothingAndTheDefaultFinishCancels) {
  view::CBackground bg;
  CThreePages w;
  w.Init(vcore::TRect{0, 0, 0, 0});
  bg.Register(&w);
  w.refuse = true;
  // Suppresses only the message of a refused PrepareFinish; a failing Finish is still reported, as
  // the last check expects.
  w.quietRefusal = 1;
  testing::internal::CaptureStderr();
  const std::uint32_t result = RunWithSteps(bg, w, {
      [&] { Press(w, w.nextButton); },
      [&] { Press(w, w.nextButton); },
      [&] { Press(w, w.nextButton); },  // refused quietly
      [&] {
        w.refuse = false;
        w.useDefaultFinish = true;
        Press(w, w.nextButton);
      },
  });
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(qk_wiz::kCmCancelWizard, result) << "the default Finish's 3100 ends nothing, so the run is cancelled";
  EXPECT_EQ(std::string::npos, log.find("not yet")) << log;
  EXPECT_NE(std::string::npos, log.find("abstraktn")) << log;  // the log is UTF-8
  w.Done();
}

TEST_F(Wizard, CancelAndTheCloseBoxEndTheRunCancelled) {
  // ReceiveEvent rewrites cmClose to the wizard's own cancel command, so both codes must give the
  // same result. Each gets a new wizard, as a run cannot be repeated after Done.
  for (std::uint32_t code : {std::uint32_t(qk_wiz::kCmCancelWizard), std::uint32_t(vcore::cmClose)}) {
    view::CBackground bg;
    CThreePages w;
    w.Init(vcore::TRect{0, 0, 0, 0});
    bg.Register(&w);
    const std::uint32_t result =
        RunWithSteps(bg, w, {[&] { view::CEventHandler::Send(&w, vcore::evBroadcast, code); }});
    EXPECT_EQ(qk_wiz::kCmCancelWizard, result) << code;
    w.Done();
  }
}

// The plug-ins' DoWizard: a finished run answers TRUE, a cancelled one
// FALSE, and the wizard is freed either way (ASan sees no leak).
TEST_F(Wizard, RunWizardAnswersWhetherTheRunFinished) {
  for (bool finish : {true, false}) {
    view::CBackground bg;
    // On the heap because RunWizard deletes it. The steps may use the pointer only while the run
    // lasts.
    auto* w = new CThreePages;
    std::vector<std::function<void()>> steps;
    if (finish)
      steps.assign(3, [w] { Press(*w, w->nextButton); });
    else
      steps.push_back([w] { Press(*w, w->cancelButton); });
    // Neither of the possible answers, so a run that never stored one fails the check.
    int answer = -1;
    vtest::RunWithSteps([&] { answer = qk_wiz::RunWizard(&bg, w); }, std::move(steps));
    EXPECT_EQ(finish ? 1 : 0, answer) << finish;
  }
  // Without a parent the wizard is deleted before Init, so its destructor has to cope with a
  // window that has no views.
  EXPECT_EQ(0, qk_wiz::RunWizard(nullptr, new CThreePages));
}

}  // namespace
