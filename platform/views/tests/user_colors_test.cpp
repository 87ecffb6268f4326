// The colour grid's user row (a right press redefines a user colour
// through the colour dialog, a fixed colour only beeps, SetColorCell) and
// the pattern grid (a press and the arrows choose a stock pattern, whose
// eight bytes travel in the notification).
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "views/vcolor.h"
#include "views/view.h"

namespace user_colors_tests {

using vcore::TRect;

class Sink : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evCommand) seen.push_back(*e);
  }
  std::vector<vcore::TEvent> seen;
};

class UserColors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  static void Press(view::CView& v, std::int32_t x, std::int32_t y, std::uint8_t button) {
    vcore::TEvent e;
    e.Kind = vcore::evMouseDown;
    e.Code = static_cast<std::uint32_t>(x);
    e.Y = y;
    e.Info = button;
    v.ReceiveEvent(&e);
  }
  // The middle of a grid cell.
  static std::int32_t CellX(std::int32_t c) { return vcolor::CColorBoxWin::kCellPitchX * c + 7; }
  static std::int32_t CellY(std::int32_t r) { return vcolor::CColorBoxWin::kCellPitchY * r + 8; }
};

TEST_F(UserColors, ARightPressRedefinesAUserColourAndOnlyBeepsOnAFixedOne) {
  control_fixtures::ScriptFile answers("#102030\ncancel\n");
  vcolor::CColorBoxWin grid;
  Sink sink;
  grid.Receiver = &sink;
  grid.Init(TRect{}, 0);
  ASSERT_TRUE(grid.UserRow());
  for (std::int32_t c = 0; c < 16; ++c) grid.SetColorCell(c, 1, 0xFFFFFF);
  EXPECT_EQ(0xFFFFFFu, grid.GetColorCell(3, 1));
  grid.SetColorCell(16, 1, 0x123456);  // outside: nothing
  // A fixed colour: nothing changes, nothing is sent.
  Press(grid, CellX(2), CellY(0), vcore::mbRight);
  EXPECT_TRUE(sink.seen.empty());
  EXPECT_EQ(vcolor::ColorGridTable[4], grid.GetColorCell(2, 0));
  // The user colour takes the dialog's answer (RGB 10 20 30 is 0x302010).
  Press(grid, CellX(3), CellY(1), vcore::mbRight);
  EXPECT_EQ(0x302010u, grid.GetColorCell(3, 1));
  EXPECT_EQ(3, grid.SelColumn);
  EXPECT_EQ(1, grid.SelRow);
  ASSERT_EQ(1u, sink.seen.size());
  EXPECT_EQ(vcont::ncColorChosen, sink.seen[0].Code);
  // A cancelled dialog keeps the colour.
  Press(grid, CellX(4), CellY(1), vcore::mbRight);
  EXPECT_EQ(0xFFFFFFu, grid.GetColorCell(4, 1));
  EXPECT_EQ(1u, sink.seen.size());
  // Without a user row the second row is fixed too.
  vcolor::CColorBoxWin fixed;
  fixed.Init(TRect{}, 1);
  fixed.Receiver = &sink;
  Press(fixed, CellX(3), CellY(1), vcore::mbRight);
  EXPECT_EQ(vcolor::ColorGridTable[7], fixed.GetColorCell(3, 1));
  EXPECT_EQ(1u, sink.seen.size());
}

TEST_F(UserColors, ThePatternGridSendsTheChosenPatternsBytes) {
  vcolor::CPatternBox box;
  Sink sink;
  box.Receiver = &sink;
  box.Init(TRect{});
  EXPECT_EQ(vcolor::CPatternBox::kWidth, box.Rect.w);
  EXPECT_EQ(-1, box.Selected());
  const std::int32_t pitch = vcolor::CPatternBox::kPitch, m = vcolor::CPatternBox::kMargin;
  Press(box, m + 5 * pitch + 3, m + 3, vcore::mbLeft);
  EXPECT_EQ(5, box.Selected());
  ASSERT_EQ(1u, sink.seen.size());
  EXPECT_EQ(vcont::ncPatternChosen, sink.seen[0].Code);
  EXPECT_EQ(&box, sink.seen[0].Data);
  const vgr::TPattern& want = vgr::GetStockPattern(vgr::spDiagDown);
  const vgr::TPattern got = vcolor::CPatternBox::EventPattern(sink.seen[0]);
  EXPECT_TRUE(std::equal(want.Rows, want.Rows + 8, got.Rows));
  // Between two cells nothing is chosen; the arrows stop at the ends.
  Press(box, m + 5 * pitch + vcolor::CPatternBox::kCell + 1, m + 3, vcore::mbLeft);
  EXPECT_EQ(1u, sink.seen.size());
  box.SelectPattern(vcolor::CPatternBox::kCount - 1);
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = vcore::MakeKeyCode(vcore::VK_RIGHT, 0);
  box.ReceiveEvent(&key);
  EXPECT_EQ(vcolor::CPatternBox::kCount - 1, box.Selected());
  // A pattern's bytes select its stock number; other bytes none.
  box.SetPatternSelect(vgr::GetStockPattern(vgr::spGray25));
  EXPECT_EQ(static_cast<std::int32_t>(vgr::spGray25), box.Selected());
  vgr::TPattern odd;
  odd.Rows[3] = 0x12;
  box.SetPatternSelect(odd);
  EXPECT_EQ(-1, box.Selected());
}

}  // namespace user_colors_tests
