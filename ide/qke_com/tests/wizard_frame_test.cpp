// The page wizard frame: its default size, the page buttons on the first,
// middle and last page, finishing and cancelling a modal run, a wizard of
// one page, and pictures of the first and last page with the picture each
// page loads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qke_com/texts.h"
#include "qke_com/wizard_frame.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;

// A wizard whose pages show a picture each (the goldens of other tests)
// and that records how it was closed.
class CTestWizard : public qke_view::CIDEWizard {
 public:
  void LoadImageToDataView(qk::DWORD index, vdata::CDataView* view) override {
    // Recorded before the null check, so the list holds each request in order, even one without a
    // view to fill.
    loaded.push_back(index);
    if (view == nullptr) return;
    const std::string path =
        (fs::path(QK_TEST_DATA_DIR) / "golden" / (index == 1 ? "shadow_view.png" : "small_views.png")).string();
    char err[128] = {};
    view->Open(std::uint32_t(path.size()), path.c_str(), sizeof err - 1, err);
    view->InvalidateView();
  }
  // Keeps one entry per call, so a test can check that the wizard reported its closing exactly
  // once and with which value.
  void WizardClosed(bool cancelled) override { closed.push_back(cancelled); }

  std::vector<qk::DWORD> loaded;
  std::vector<bool> closed;
};

// A page with its heading and one line of text below it.
qke_view::CAbstractIDEWizardNodeView* MakePage(CTestWizard& w, const char* heading, const char* body) {
  // The order matters: w must be initialised to give its client area, and the page must be
  // initialised before its contentTop and width are read for the text.
  auto* page = new qke_view::CAbstractIDEWizardNodeView;
  page->Init(w.GetWizardClientRect(), qk::DWORD(std::strlen(heading)), heading, nullptr);
  auto* text = new vcont::CStaticText;
  // Leaves 10 on both sides: a page 300 wide gets a text of 280, from 10 to 290.
  text->Init(vcore::TRect{10, page->contentTop, page->Rect.w - 20, 20}, body);
  page->Register(text);
  w.AddPage(page);
  return page;
}

// Runs the wizard modally while steps run one by one from a timer.
std::uint32_t RunWithSteps(view::CBackground& bg, CTestWizard& w, std::vector<std::function<void()>> steps) {
  std::uint32_t result = 0;
  // The result is stored once RunModal returns, that is after the step that closes the wizard.
  vtest::RunWithSteps([&] { result = bg.RunModal(&w, view::rmCenterScreen); }, std::move(steps));
  return result;
}

// Sends the button's command to its window instead of clicking it. The command is read at the
// moment of the press, so the same button can turn a page or finish; whether it is disabled isn't
// looked at.
void Press(view::CView& button) {
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  // The cast is unchecked: the view passed in must really be a button.
  e.Code = static_cast<vcont::CButton&>(button).Command;
  // Climbs the owners to the nearest window; without one it stops at the outermost view, which
  // then gets the event.
  view::CView* top = &button;
  while (top->Owner != nullptr && dynamic_cast<vwin::CWindow*>(top) == nullptr) top = top->Owner;
  top->ReceiveEvent(&e);
}

class WizardFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_view::Init_();
  }
};

TEST_F(WizardFrame, AnEmptyRectangleGivesTheDefaultSizeAndTheButtonsTheirPlaces) {
  view::CBackground bg;
  CTestWizard w;
  w.Init(vcore::TRect{0, 0, 0, 0}, 6, "Wizard");
  bg.Register(&w);
  EXPECT_EQ(qke_view::kWizardDefaultW, w.Rect.w);
  EXPECT_EQ(qke_view::kWizardDefaultH, w.Rect.h);
  std::int32_t cw = 0, ch = 0;
  w.GetClientSize(cw, ch);
  EXPECT_EQ(ch - 30, w.nextButton.Rect.y);
  // For a client width of 500 the buttons start at 500 - 240 - 55 = 205, then 300 and 410.
  EXPECT_EQ(cw - 3 * 80 - 55, w.prevButton.Rect.x);
  EXPECT_EQ(w.prevButton.Rect.x + 95, w.nextButton.Rect.x);
  EXPECT_EQ(w.nextButton.Rect.x + 110, w.cancelButton.Rect.x);
  EXPECT_EQ(std::string(qke_msg_::_Prev), w.prevButton.Text());
  EXPECT_EQ(std::string(qke_msg_::_Next), w.nextButton.Text());
  EXPECT_TRUE(w.cancelButton.IsSelected()) << "Cancel has the focus";
  ASSERT_NE(nullptr, w.picture);
  const vcore::TRect pic = w.picture->Rect;
  // For a client height of 400 the picture is 349 high and ends at 359, which leaves 11 above the
  // buttons at 370.
  EXPECT_EQ((std::vector<std::int32_t>{10, 10, 100, ch - 30 - 21}), (std::vector<std::int32_t>{pic.x, pic.y, pic.w, pic.h}));
  const vcore::TRect area = w.GetWizardClientRect();
  // The picture ends at 110, so 15 stay free before the page area. For a client width of 500 the
  // area is 365 wide and ends at 490.
  EXPECT_EQ(125, area.x);
  EXPECT_EQ(cw - 100 - 35, area.w);
  EXPECT_EQ(ch - 30 - 11, area.h);
  w.Done();
}

TEST_F(WizardFrame, ThreePagesTurnWithTheirButtonsAndTheLastFinishes) {
  view::CBackground bg;
  CTestWizard w;
  w.Init(vcore::TRect{0, 0, 0, 0}, 6, "Wizard");
  bg.Register(&w);
  MakePage(w, "The first page", "one");
  MakePage(w, "The second page", "two");
  MakePage(w, "The third page", "three");
  EXPECT_EQ(3u, w.pageCount);
  EXPECT_FALSE(w.finishShown);
  // Pages count from 1. The first page is set by hand, before the modal run starts.
  w.SetPageButtons(1);
  w.SetPageIndex(1);
  EXPECT_EQ(1, w.currentPage);
  EXPECT_TRUE(w.prevButton.IsDisabled()) << "no page before the first";
  EXPECT_FALSE(w.nextButton.IsDisabled());
  EXPECT_TRUE(w.nextButton.IsDefault);
  ExpectGolden("wizard_page_1", vtest::WindowImage(&w), 48, 0.02);

  // With three pages, index 4 has no page. The list of loaded pages at the end shows that no
  // picture was asked for either.
  w.SetPageIndex(4);
  EXPECT_EQ(1, w.currentPage) << "an index without a page changes nothing";

  std::vector<std::string> nextTexts;
  const std::uint32_t result = RunWithSteps(bg, w, {
      [&] { Press(w.nextButton); },
      [&] { Press(w.nextButton); },
      [&] {
        nextTexts.push_back(w.nextButton.Text());
        EXPECT_EQ(3, w.currentPage);
        // On the last page the Next button carries the finish command. The step goes back instead
        // of pressing it, to show that the button gets its old text and command again.
        EXPECT_EQ(qke_view::kCmWizardFinish, w.nextButton.Command);
        EXPECT_TRUE(w.cancelButton.IsDefault) << "no next page: Enter presses Cancel";
        ExpectGolden("wizard_page_3", vtest::WindowImage(&w), 48, 0.02);
        Press(w.prevButton);
      },
      [&] {
        nextTexts.push_back(w.nextButton.Text());
        EXPECT_EQ(2, w.currentPage);
        EXPECT_EQ(qke_view::kCmNextPage, w.nextButton.Command);
        Press(w.nextButton);
      },
      [&] { Press(w.nextButton); },  // "Dokončit" sends 4
  });
  EXPECT_EQ(qke_view::kCmWizardFinish, result);
  // Stops the test when a step didn't run, since the two lines below index the list.
  ASSERT_EQ(2u, nextTexts.size());
  EXPECT_EQ(std::string(qke_msg_::_Finish), nextTexts[0]);
  EXPECT_EQ(std::string(qke_msg_::_Next), nextTexts[1]);
  EXPECT_EQ((std::vector<bool>{false}), w.closed);
  // Page 1 comes from the call before the run, 2 and 3 from Next, 2 from Prev and 3 from Next
  // again; finishing loads nothing.
  EXPECT_EQ((std::vector<qk::DWORD>{1, 2, 3, 2, 3}), w.loaded);
  w.Done();
}

TEST_F(WizardFrame, OnePageDisablesBothButtonsAndTheCloseBoxCancels) {
  view::CBackground bg;
  CTestWizard w;
  w.Init(vcore::TRect{0, 0, 0, 0}, 6, "Wizard");
  bg.Register(&w);
  MakePage(w, "The only page", "only");
  EXPECT_TRUE(w.finishShown) << "a single page keeps the finish state";
  w.SetPageButtons(1);
  w.SetPageIndex(1);
  EXPECT_TRUE(w.prevButton.IsDisabled());
  EXPECT_TRUE(w.nextButton.IsDisabled());
  const std::uint32_t result = RunWithSteps(bg, w, {[&] {
    // With both page buttons disabled the run is ended by a close event sent to the wizard itself.
    vcore::TEvent close;
    close.Kind = vcore::evBroadcast;
    close.Code = vcore::cmClose;
    w.ReceiveEvent(&close);
  }});
  // The modal result is the wizard's own cancel command, not the cmClose that was sent.
  EXPECT_EQ(qke_view::kCmWizardCancel, result);
  EXPECT_EQ((std::vector<bool>{true}), w.closed);
  w.Done();
}

}  // namespace
