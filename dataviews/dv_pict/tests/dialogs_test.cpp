// The save, cut-out and information dialogs driven by synthetic input, and
// the shared progress bar.
#include <gtest/gtest.h>


#include <cstring>
#include <functional>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_pict/dialogs.h"
#include "dv_pict/texts.h"
#include "pict_fixtures.h"
#include "qk/cp1250.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace pict_tests {

using namespace img_dlg;

// Fixture for all tests here: the view library is initialised once for the suite, while each test
// gets its own background, on which Run opens its window modally.
class Dialogs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  // Runs a window modally while the steps run one by one from a timer.
  std::uint32_t Run(view::CView& win, std::vector<std::function<void()>> steps) {
    // Set through the reference captured by the modal call, so it holds the closing command by the
    // time RunWithSteps returns. The last step has to close the window, or the modal loop has
    // nothing to end it.
    std::uint32_t result = 0;
    vtest::RunWithSteps([&] { result = bg.RunModal(&win, view::rmCenterScreen); }, std::move(steps));
    return result;
  }
  // A failed ASSERT_TRUE leaves just this helper: the test is marked as failed, but the caller
  // carries on with its next line.
  static void ClickOn(view::CView& top, view::CView& v) { ASSERT_TRUE(vtest::ClickOn(top, v)); }
  // Replaces the text of a count box by typing.
  static void Type(view::CView& top, view::CView& box, const char* text) {
    ClickOn(top, box);
    // End puts the caret behind the old text, so that the backspaces reach all of it. Twelve of
    // them clear a text of up to 12 characters.
    vtest::KeyPress(&top, vcore::VK_END, 0);
    for (int i = 0; i < 12; ++i) vtest::KeyPress(&top, vcore::VK_BACK, '\b');
    // The key code is computed as 0x30 plus the digit, so text may hold digits only: '5' is sent
    // as code 0x35 with character '5'.
    for (const char* c = text; *c; ++c) vtest::KeyPress(&top, 0x30 + (*c - '0'), static_cast<std::uint8_t>(*c));
  }
  static void Close(view::CView& win) {
    // Hands the close event straight to the window, without a mouse. The save and cut-out dialogs
    // then return cmCancel, the information window cmOK.
    vcore::TEvent e;
    e.Kind = kCloseKind;
    e.Code = kCloseCode;
    win.ReceiveEvent(&e);
  }
  view::CBackground bg;
};

TEST_F(Dialogs, AnIconOffersSixteenAnd256ColoursAndTheLatterGivesEight) {
  std::uint32_t depth = 0, width = 32, height = 32, compression = 0, dither = 1;
  CSaveBox box;
  box.Init(vdata::MakeId(".ICO"), 4, &depth, &width, &height, &compression, &dither, 4, 8);
  ASSERT_EQ(2u, box.DepthCount);
  EXPECT_EQ(std::string(dv_pict_::_16Color), box.DepthButtons[0].Text());
  EXPECT_EQ(std::string(dv_pict_::_256Color), box.DepthButtons[1].Text());
  EXPECT_TRUE(box.DepthButtons[0].Checked());  // the picture's 4 bits
  EXPECT_FALSE(box.ShowsDither);
  EXPECT_EQ(std::string(dv_pict_::_IconDimension), "Rozměry ikony"_cz);
  // The choice reaches depth only through Ok: it starts as 0 and is 8 afterwards, while the
  // untouched width stays 32.
  EXPECT_EQ(vcore::cmOK, Run(box, {[&] { ClickOn(box, box.DepthButtons[1]); }, [&] { ClickOn(box, box.Ok); }}));
  EXPECT_EQ(8u, depth);
  EXPECT_EQ(32u, width);
}

TEST_F(Dialogs, TheDitherListGrowsForSmallerDepthsAndFollowsTheFirstChoice) {
  const std::uint32_t depths[3] = {4, 8, 24};
  // Expected list lengths, paired by index with depths: a 4-bit picture gets 9 entries, an 8-bit
  // one 8 and a 24-bit one 7.
  const std::int32_t lengths[3] = {9, 8, 7};
  for (int i = 0; i < 3; ++i) {
    std::uint32_t depth = 0, width = 10, height = 10, compression = 0, dither = 2;
    CSaveBox box;
    box.Init(vdata::MakeId(".BMP"), depths[i], &depth, &width, &height, &compression, &dither, 1, 24);
    ASSERT_TRUE(box.ShowsDither);
    EXPECT_EQ(lengths[i], box.DitherList.Count()) << depths[i];
    // The caller's dither value counts from 1 and the list selection from 0, so dither = 2 selects
    // entry 1.
    EXPECT_EQ(1, box.DitherList.GetSel());
    EXPECT_TRUE(box.DitherList.IsDisabled()) << depths[i];  // the picture's own depth is chosen
  }
  std::uint32_t depth = 0, width = 10, height = 10, compression = 0, dither = 1;
  CSaveBox box;
  box.Init(vdata::MakeId(".TIF"), 24, &depth, &width, &height, &compression, &dither, 1, 24);
  EXPECT_EQ(3, box.CompressList.Count());
  // The first button stands for 1 bit, which differs from the picture's 24, so the dither list
  // becomes enabled. That is checked in a step of its own, after the click has been handled.
  EXPECT_EQ(vcore::cmOK, Run(box, {[&] { ClickOn(box, box.DepthButtons[0]); },
                                   [&] { EXPECT_FALSE(box.DitherList.IsDisabled()); },
                                   [&] { ClickOn(box, box.Ok); }}));
  EXPECT_EQ(1u, depth);
  EXPECT_EQ(1u, dither);
  // Compression went in as 0 and comes back as 1 with the list untouched, so the stored value
  // counts from 1, as dither does.
  EXPECT_EQ(1u, compression);
}

TEST_F(Dialogs, TheSizeKeepsItsAspectAndTheOriginalSizeComesBack) {
  std::uint32_t depth = 0, width = 200, height = 100, compression = 0, dither = 1;
  CSaveBox box;
  box.Init(vdata::MakeId(".BMP"), 24, &depth, &width, &height, &compression, &dither, 1, 24);
  EXPECT_EQ("200", box.WidthBox.Text());
  // The values have to be copied in the middle of the run, because the later click on Original
  // overwrites both boxes.
  double seenW = 0, seenH = 0;
  const std::uint32_t r = Run(box, {[&] { Type(box, box.WidthBox, "50"); },
                                    [&] {
                                      seenW = box.WidthBox.GetValue();
                                      seenH = box.HeightBox.GetValue();
                                    },
                                    [&] { ClickOn(box, box.Original); },
                                    [&] { Close(box); }});
  EXPECT_EQ(vcore::cmCancel, r);
  EXPECT_EQ(50, seenW);
  // Only the width was typed. The height follows from the 200 : 100 shape: 50 x 100 / 200 = 25.
  EXPECT_EQ(25, seenH);
  EXPECT_EQ(200, box.WidthBox.GetValue());
  EXPECT_EQ(100, box.HeightBox.GetValue());
  EXPECT_EQ(0u, depth);  // cancelled: nothing stored
  EXPECT_EQ(200u, width);
  // Percentages are taken of the second argument: 25 % of 200 is 50, and 50 out of 200 is 25 %. An
  // inch counts as 96 whatever that argument is, and the unit number 3 gives 0.
  EXPECT_EQ(50.0, box.ToPt(25, 200, suPercent));
  EXPECT_EQ(25.0, box.FromPt(50, 200, suPercent));
  EXPECT_EQ(96.0, box.ToPt(1, 0, suInches));
  EXPECT_EQ(0.0, box.ToPt(1, 0, 3));
}

TEST_F(Dialogs, TheCutDialogGivesItsFourValues) {
  std::int32_t x = 10, y = 20, w = 300, h = 200;
  COptionBox box;
  box.Init(TRect{}, 640, 480, &x, &y, &w, &h);
  EXPECT_EQ(std::string("Výřez"_cz), box.WinTitle());
  // Boxes follow the order of the pointers given to Init: Boxes[0] writes x and Boxes[3] writes h.
  // The two boxes left alone return their starting values 20 and 300.
  EXPECT_EQ(vcore::cmOK, Run(box, {[&] { Type(box, box.Boxes[0], "12"); }, [&] { Type(box, box.Boxes[3], "150"); },
                                   [&] { ClickOn(box, box.Ok); }}));
  EXPECT_EQ(12, x);
  EXPECT_EQ(20, y);
  EXPECT_EQ(300, w);
  EXPECT_EQ(150, h);
  COptionBox closed;
  closed.Init(TRect{}, 640, 480, &x, &y, &w, &h);
  EXPECT_EQ(vcore::cmCancel, Run(closed, {[&] { Close(closed); }}));
}

TEST_F(Dialogs, TheInformationWindowOfAnRle4Picture) {
  TImageElem elem;
  elem.dataId = vdata::MakeId(".BMP");
  std::strcpy(elem.fileName, "C:\\OBRAZKY\\LOGO.BMP");
  // read and elem.bitmap point to the same record, so what is filled in through read is what the
  // dialog shows. DoneBitmap releases it at the end, after the window has closed.
  TOBitmap* read = InitBitmap();
  read->first.bitmap = AllocPackedBitmap(32, 16, 4);
  read->bitsPerPixel = 4;
  read->fileSize = 1234;
  read->compression = w32::BI_RLE4;
  elem.bitmap = read;
  EXPECT_EQ("4 bitová RLE komprese"_cz, CompressionText(elem.dataId, elem.bitmap->compression));
  CInfoBox box;
  box.Init(&elem, nullptr);
  EXPECT_EQ(8u, box.Pane.Lines());
  QImage seen;
  // The picture is taken in the first step, while the window is still open, and compared after the
  // modal run.
  EXPECT_EQ(vcore::cmOK, Run(box, {[&] { seen = vtest::WindowImage(&box); }, [&] { Close(box); }}));
  ExpectGolden("info_rle4", seen, 0, 0.02);
  DoneBitmap(elem.bitmap);

  // Without an element the pane shows the display record in five lines.
  TBitmap display;
  display.first.width = 20;
  display.first.height = 10;
  display.displayBitsPerPixel = 32;
  CInfoPane pane;
  pane.Init(nullptr, &display);
  EXPECT_EQ(5u, pane.Lines());
  // Each of the five lines takes the font height plus 5, with 5 more and the bottom margin added
  // once. A font height of 16 would give 21 x 5 + 5 = 110 plus the margin.
  EXPECT_EQ((vgr::GetTextD(vgr::DefaultFont()) + 5) * 5 + 5 + CInfoPane::kBottomMargin, pane.Rect.h);
}

// The image window's status line and separator: their heights, the file
// name and the cut-out painted, and a press that selects the owner.
TEST_F(Dialogs, TheStatusLineShowsTheFileOrTheCutAndAPressSelectsItsOwner) {
  // Counts the calls of Select and passes them on, so selection still works as in the base class.
  struct Owner : view::CNodeView {
    void Select() override {
      ++selected;
      view::CNodeView::Select();
    }
    int selected = 0;
  };
  vwin::CWindow win;
  win.Init(TRect{20, 20, 320, 90}, vwin::wsTitle | vwin::wsFrame, "Obrázek"_cz);
  std::int32_t cw = 0, ch = 0, cx = 0, cy = 0;
  win.GetClientSize(cw, ch);
  win.GetClientOffset(cx, cy);
  Owner body;
  body.Init(TRect{0, 0, cw, ch});
  win.Register(&body);
  CIndicator status;
  // The height of 99 is a dummy: Init replaces it with the line's own height. The separator is
  // placed at status.Rect.h, so status must be initialised first.
  status.Init(TRect{0, 0, cw, 99});
  std::strcpy(status.FileName, "C:\\OBRAZKY\\LOGO.BMP");
  CHLineBox line;
  line.Init(TRect{0, status.Rect.h, cw, 99});
  body.Register(&status);
  body.Register(&line);
  EXPECT_EQ(vgr::GetTextD(vgr::DefaultFont()) + 2 * vcore::HeightOfFrame, status.Rect.h);
  EXPECT_EQ(2 * vcore::HeightOfFrame, line.Rect.h);
  bg.Register(&win);
  // Lets the pending events run before the window image is taken.
  view::ProcessPending();
  // The image covers the whole window, frame and title included, so positions inside it need the
  // client offset cx, cy added.
  const QImage named = vtest::WindowImage(&win);
  ExpectGolden("status_line_name", named.copy(cx, cy, cw, status.Rect.h + line.Rect.h), 48, 0.02);
  // The separator: black lines over white ones.
  const std::int32_t y = cy + status.Rect.h;
  EXPECT_EQ(0, qGray(named.pixel(cx + cw / 2, y)));
  EXPECT_EQ(255, qGray(named.pixel(cx + cw / 2, y + vcore::HeightOfFrame)));
  status.PaintViewCut(1, 2, 30, 40);
  ExpectGolden("status_line_cut", vtest::WindowImage(&win).copy(cx, cy, cw, status.Rect.h), 48, 0.02);
  // Cleared so that a selection made while the window was being set up does not count, only the
  // press below.
  body.selected = 0;
  ClickOn(win, status);
  EXPECT_EQ(1, body.selected);
  // The children are declared after win and so are destroyed before it. Done is called while they
  // still exist.
  win.Done();
}

TEST_F(Dialogs, TheProgressBarMovesEveryTenthRowAndNests) {
  // With false as its first argument the call opens no bar, and PBarGraph stays null.
  InitBarGraph(false, &bg, "Obrázek"_cz, "c:\\a.bmp", "x", 100);
  EXPECT_EQ(nullptr, PBarGraph);
  UpdateBarGraph();  // nothing open: nothing happens

  InitBarGraph(true, &bg, "Obrázek"_cz, "c:\\data\\a.bmp", "Změna velikosti"_cz, 50);
  ASSERT_NE(nullptr, PBarGraph);
  // Only the last part of the path is shown, without c:\data\.
  EXPECT_EQ(std::string("Soubor : a.bmp"), PBarGraph->LeftText);
  // Replaces the maximum of 50 given at opening, as the check of Meter.Max below shows.
  SetBarGraph(100);
  ClearBarGraph();
  // Nine calls leave the meter at 0 and the tenth moves it straight to 10.
  for (int i = 0; i < 9; ++i) UpdateBarGraph();
  EXPECT_EQ(0u, PBarGraph->Meter.Value());
  UpdateBarGraph();
  EXPECT_EQ(10u, PBarGraph->Meter.Value());
  EXPECT_EQ(100u, PBarGraph->Meter.Max());

  InitBarGraph(true, &bg, "Obrázek"_cz, "c:\\b.bmp", "Ukládání"_cz, 30);  // nested: same window, reset
  EXPECT_EQ(2u, BarCount);
  EXPECT_EQ(0u, PBarGraph->Meter.Value());
  EXPECT_EQ(std::string("Ukládání"_cz), PBarGraph->RightText);
  // Takes back the nested opening only. The window goes with the second call, when BarCount
  // reaches 0.
  DoneBarGraph();
  EXPECT_NE(nullptr, PBarGraph);
  DoneBarGraph();
  EXPECT_EQ(nullptr, PBarGraph);
  DoneBarGraph();  // unbalanced: nothing left to take down
  // The count is unsigned, so the extra call must leave it at 0 and not wrap it round.
  EXPECT_EQ(0u, BarCount);
}

}  // namespace pict_tests
