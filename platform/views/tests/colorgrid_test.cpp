// The colour grid of 16 x 2 cells (selection by the mouse, the keys and
// by colour, confirming with its option bit) and the node-view control's
// notifications.
#include <gtest/gtest.h>

#include <vector>

#include "views/vcolor.h"
#include "views/view.h"
#include "views/vviewctl.h"

namespace colorgrid_tests {

using vcore::TRect;

class CSink : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind & vcore::evAnyCommand) seen.push_back({e->Kind, e->Code, e->Data});
  }
  struct TSeen {
    std::uint32_t Kind, Code;
    void* Data;
  };
  std::vector<TSeen> seen;
};

class ColorGrid : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  static void Send(view::CView& v, std::uint32_t kind, std::uint32_t code, std::int32_t y = 0, std::uint32_t info = 0) {
    vcore::TEvent e;
    e.Kind = kind;
    e.Code = code;
    e.Y = y;
    e.Info = info;
    v.ReceiveEvent(&e);
  }
};

TEST_F(ColorGrid, CellsAreSelectedByTheMouseTheKeysAndByColour) {
  vcolor::CColorBoxWin grid;
  CSink sink;
  grid.Receiver = &sink;
  grid.Init(TRect{}, 1);
  EXPECT_EQ(vcolor::CColorBoxWin::kGridWidth, grid.Rect.w);
  EXPECT_EQ(vcolor::CColorBoxWin::kGridHeight, grid.Rect.h);
  EXPECT_EQ(vcolor::CColorBoxWin::kNoColor, grid.GetSelColor());
  // Column 5, row 1; the gaps between cells and the margin hit no cell.
  Send(grid, vcore::evMouseDown, 12 * 5 + 2 + 3, 16 + 2 + 3, vcore::mbLeft);
  EXPECT_EQ(5, grid.SelColumn);
  EXPECT_EQ(1, grid.SelRow);
  EXPECT_EQ(vcolor::ColorGridTable[11], grid.GetSelColor());
  ASSERT_EQ(1u, sink.seen.size());
  EXPECT_EQ(vcont::ncColorChosen, sink.seen[0].Code);
  std::int32_t c = 0, r = 0;
  EXPECT_FALSE(vcolor::CColorBoxWin::CellAt(1, 1, c, r));
  EXPECT_FALSE(vcolor::CColorBoxWin::CellAt(vcolor::CColorBoxWin::kGridWidth, 5, c, r));
  // The arrows move it within the grid.
  Send(grid, vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_DOWN, 0));
  EXPECT_EQ(1, grid.SelRow);
  Send(grid, vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_UP, 0));
  Send(grid, vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_LEFT, 0));
  EXPECT_EQ(4, grid.SelColumn);
  EXPECT_EQ(0, grid.SelRow);
  // By colour: the first cell holding it; any other colour selects none.
  grid.SetColorSelect(0xFFFFFF);
  EXPECT_EQ(0xFFFFFFu, grid.GetSelColor());
  grid.SetColorSelect(0x123456);
  EXPECT_EQ(-1, grid.SelColumn);
  EXPECT_EQ(vcolor::CColorBoxWin::kNoColor, grid.GetColorCell(16, 0));
  // Enter confirms only with the option bit.
  sink.seen.clear();
  Send(grid, vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_RETURN, '\r'));
  EXPECT_TRUE(sink.seen.empty());
  grid.Options |= vcolor::CColorBoxWin::ofColorGridConfirms;
  Send(grid, vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_RETURN, '\r'));
  ASSERT_EQ(1u, sink.seen.size());
  EXPECT_EQ(vcore::evBroadcast, sink.seen[0].Kind);
  EXPECT_EQ(vcore::cmOK, sink.seen[0].Code);
}

TEST_F(ColorGrid, ANodeViewControlNotifiesItsReceiverWithItselfAsData) {
  vcont::CNodeViewControl control;
  CSink sink;
  control.Init(TRect{0, 0, 50, 20});
  EXPECT_FALSE(control.IsDisabled());
  control.Notify(vcont::ncTextChanged);
  EXPECT_TRUE(sink.seen.empty());  // in no window and without a receiver: nobody
  control.Receiver = &sink;
  control.Notify(vcont::ncTextChanged);
  ASSERT_EQ(1u, sink.seen.size());
  EXPECT_EQ(vcore::evCommand, sink.seen[0].Kind);
  EXPECT_EQ(vcont::ncTextChanged, sink.seen[0].Code);
  EXPECT_EQ(&control, sink.seen[0].Data);
}

}  // namespace colorgrid_tests
