// The pattern and font pop-ups run modally and driven by framework
// events: a pattern chosen is taken, Esc and a press outside keep the old
// one; a press outside the font pop-up takes the font shown, Esc keeps the
// old; a pop-up for a cell near the screen's bottom opens above the cell.
#include <gtest/gtest.h>

#include <string>

#include "qk_sdiv/choice_boxes.h"
#include "sheetlib/sheetview.h"
#include "vi_cnvsi/popups.h"
#include "vi_cnvso/colors.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using qk::DWORD;

// Runs the pattern and font pop-ups modally and feeds them events from a step that is called while
// the window is open. The step sends a command, a key or a mouse press straight to the window,
// which ends the modal run; the test then checks the answer and the caller's value. The helpers
// build these events, and the shared cell is the place the pop-ups open at.
class PopUps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    bg.NewRect(vcore::TRect{0, 0, 1024, 768});
  }
  // Only character 27 gives the Escape key; any other value is sent with the Return key code.
  static void Key(view::CView& w, DWORD character) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = vcore::MakeKeyCode(character == 27 ? vcore::VK_ESCAPE : vcore::VK_RETURN, character);
    w.ReceiveEvent(&e);
  }
  static void PressOutside(view::CView& w) {
    vcore::TEvent e;
    e.Kind = vcore::evMouseDown;
    // In a mouse event Code carries x and Y carries y. The press is placed 20 pixels past the
    // window's own width, so it falls outside whatever the pop-up's size.
    e.Code = DWORD(w.Rect.w + 20);
    e.Y = 5;
    e.Info = vcore::mbLeft;
    w.ReceiveEvent(&e);
  }
  view::CBackground bg;
  const vcore::TRect cell{100, 200, 80, 18};
};

// The pattern passed in is both the start value and the result: it changes only when the run
// answers true.
TEST_F(PopUps, APatternIsTakenOnlyWhenChosen) {
  const vgr::TPattern original = vi_cnvso::GetDrawPattern(0);
  const vgr::TPattern other = vi_cnvso::GetDrawPattern(3);
  // The two patterns must differ, or taking one and keeping the other would look the same.
  ASSERT_FALSE(vi_cnvso::SamePattern(original, other));
  vgr::TPattern p = original;
  vcore::TRect placed{};
  // The count of steps run must be 1; without this check a pop-up that never opened would leave
  // its inner expectations untested.
  EXPECT_EQ(1u, vtest::RunWithSteps<vi_cnvsi::CPatternPopUp>(
                    [&] { EXPECT_TRUE(vi_cnvsi::RunPatternPopUp(cell, p)); },
                    {[&](vi_cnvsi::CPatternPopUp& w) {
                      // The rectangle is copied while the window is open, for the position checks
                      // after the run.
                      placed = w.Rect;
                      vcore::TEvent e;
                      e.Kind = vcore::evCommand;
                      e.Code = vcont::ncPatternChosen;
                      std::int32_t low = 0;
                      std::uint32_t high = 0;
                      // The pattern travels inside the command event, packed into two 32-bit
                      // halves: the low one in Y and the high one in Info.
                      vcolor::CPatternBox::PackPattern(other, low, high);
                      e.Y = low;
                      e.Info = high;
                      w.ReceiveEvent(&e);
                    }}));
  EXPECT_TRUE(vi_cnvso::SamePattern(p, other));
  EXPECT_EQ(placed.x, cell.x);
  EXPECT_EQ(placed.y, cell.y + cell.h);  // under the cell
  // Round 0 leaves by Esc and round 1 by a press outside; both must answer false and leave q
  // alone.
  for (int how = 0; how < 2; ++how) {
    vgr::TPattern q = original;
    vtest::RunWithSteps<vi_cnvsi::CPatternPopUp>([&] { EXPECT_FALSE(vi_cnvsi::RunPatternPopUp(cell, q)); },
                                                 {[&](vi_cnvsi::CPatternPopUp& w) {
                                                   if (how == 0) Key(w, 27);
                                                   else PressOutside(w);
                                                 }});
    EXPECT_TRUE(vi_cnvso::SamePattern(q, original)) << how;
  }
  // Near the screen's bottom the pop-up opens above the cell.
  const vcore::TRect low{100, 760, 80, 18};
  vgr::TPattern r = original;
  vtest::RunWithSteps<vi_cnvsi::CPatternPopUp>([&] { vi_cnvsi::RunPatternPopUp(low, r); },
                                               {[&](vi_cnvsi::CPatternPopUp& w) {
                                                 placed = w.Rect;
                                                 Key(w, 13);
                                               }});
  EXPECT_EQ(placed.y + placed.h, low.y);
}

// Here a press outside accepts, whereas for a pattern it cancels. The second run starts from the
// font taken by the first.
TEST_F(PopUps, APressOutsideTakesTheFontAndEscKeepsTheOld) {
  const std::string arial = "'Arial', 10, 'Bold'";
  std::string text = arial;
  std::string shown;
  vtest::RunWithSteps<vi_cnvsi::CFontPopUp>([&] { vi_cnvsi::RunFontPopUp(cell, text); },
                                            {[&](vi_cnvsi::CFontPopUp& w) {
                                              shown = w.GetFontText();
                                              // The 12 bounds the text's length: "'Courier', 9"
                                              // has exactly 12 characters, and the shorter Times
                                              // text below ends before it.
                                              w.View->SetFontString(12, "'Courier', 9");
                                              PressOutside(w);
                                            }});
  EXPECT_NE(text, arial);
  EXPECT_NE(text.find("Courier"), std::string::npos) << text;
  const std::string taken = text;
  vtest::RunWithSteps<vi_cnvsi::CFontPopUp>([&] { EXPECT_FALSE(vi_cnvsi::RunFontPopUp(cell, text)); },
                                            {[&](vi_cnvsi::CFontPopUp& w) {
                                              // The font is changed before Esc, so the test shows
                                              // that a changed choice is dropped and not merely
                                              // that an untouched one stays.
                                              w.View->SetFontString(12, "'Times', 14");
                                              Key(w, 27);
                                            }});
  EXPECT_EQ(text, taken);
}

}  // namespace
