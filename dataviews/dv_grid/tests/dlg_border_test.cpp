// The border pane: the picked line goes on the sides a button names with
// bits 6 and 7 cleared and the last bytes kept, 2301 clears all six sides
// (the inner ones of a single cell too), a colour alone changes nothing,
// line 0 keeps the picked colour; the picker's cells and keys; the box
// compared with its golden.
#include <gtest/gtest.h>

#include "dlg_test.h"
#include "dv_grid/dlg_border.h"

namespace dlg_border_tests {

using dlgtest::Command;
using dlgtest::DialogTest;

void PressRed(vcolor::CColorBoxWin& grid) {
  vcore::TEvent e;
  e.Kind = vcore::evMouseDown;
  e.Code = vcolor::CColorBoxWin::kCellPitchX * 4 + 7;
  e.Y = 8;
  e.Info = vcore::mbLeft;
  grid.ReceiveEvent(&e);
}

sw_dlg::TBorder2 Mixed() {
  sw_dlg::TBorder2 b{};
  for (auto& s : b.side) {
    s.flags = sw_dlg::bfMixed | 0x80;
    s.width = 1;
    s.color = 0x808080;
    s.style = 0;
    s.third = 0xABCD;
  }
  return b;
}

TEST_F(DialogTest, SideButtonsPutThePickedLineOnTheirSides) {
  sw_dlg::TBorder2 border = Mixed();
  sw_dlg::CBorderPane2 pane;
  pane.Init(dlgtest::Area(370, 230), 0, vgr::TPaper{}, sw_dlg::kDefaultPlacement, &border, nullptr, false);
  // A single cell: the three inner buttons cannot be pressed.
  for (int i : {2, 5, 8}) EXPECT_TRUE(pane.Sides[i]->IsDisabled()) << i;
  EXPECT_FALSE(pane.Sides[1]->IsDisabled());
  // A colour alone changes nothing in the result.
  PressRed(*pane.Grid);
  EXPECT_EQ(0x0000FFu, pane.Picker->GetColor());
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(0x808080u, border.side[sw_dlg::bsTop].color);
  // The double line on the outer sides.
  pane.Picker->SetLine(1, 3);
  EXPECT_EQ(7u, pane.Picker->GetLine());
  Command(pane, sw_dlg::cmBorderOuter);
  EXPECT_TRUE(pane.SaveChanges());
  for (std::uint32_t s : {sw_dlg::bsTop, sw_dlg::bsBottom, sw_dlg::bsLeft, sw_dlg::bsRight}) {
    EXPECT_EQ(sw_dlg::bfDouble, border.side[s].flags) << s;
    EXPECT_EQ(1, border.side[s].width) << s;
    EXPECT_EQ(0x0000FFu, border.side[s].color) << s;
    EXPECT_EQ(0xABCDu, border.side[s].third) << s;
  }
  EXPECT_EQ(sw_dlg::bfMixed | 0x80, border.side[sw_dlg::bsInnerV].flags);
  // Line 0: no line, the colour kept; a dotted thin line on the left.
  pane.Picker->SetLine(0, 0);
  Command(pane, sw_dlg::cmBorderTop);
  pane.Picker->SetLine(0, 1);
  Command(pane, sw_dlg::cmBorderLeft);
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(0, border.side[sw_dlg::bsTop].width);
  EXPECT_EQ(0x0000FFu, border.side[sw_dlg::bsTop].color);
  EXPECT_EQ(0, border.side[sw_dlg::bsTop].flags);
  EXPECT_EQ(static_cast<std::uint32_t>(vgr::isDot), border.side[sw_dlg::bsLeft].style);
  // 2301 clears all six, the inner sides of the single cell included.
  Command(pane, sw_dlg::cmBorderNone);
  EXPECT_TRUE(pane.SaveChanges());
  for (const auto& s : border.side) {
    EXPECT_EQ(0, s.flags);
    EXPECT_EQ(0, s.width);
    EXPECT_EQ(0u, s.color);
    EXPECT_EQ(0xABCDu, s.third);
  }
  pane.Done();
}

TEST_F(DialogTest, TheLinePickerTakesPressesAndArrowsWithinItsCells) {
  sw_dlg::CLineStyles picker;
  vcom::CRect at;
  at.Init(10, 20, 500, 500);
  picker.Init(at);
  EXPECT_EQ(104, picker.Rect.w);
  EXPECT_EQ(84, picker.Rect.h);
  EXPECT_EQ(4u, picker.GetLine());
  struct TCase {
    std::int32_t x, y;
    std::uint32_t line;
    std::int32_t thick;
    bool dbl;
  } const presses[] = {{5, 5, 0, 0, false}, {60, 70, 7, 1, true}, {60, 45, 6, 3, false}, {20, 25, 1, 1, false}};
  for (const TCase& c : presses) {
    vcore::TEvent e;
    e.Kind = vcore::evMouseDown;
    e.Code = static_cast<std::uint32_t>(c.x);
    e.Y = c.y;
    e.Info = vcore::mbLeft;
    picker.ReceiveEvent(&e);
    EXPECT_EQ(c.line, picker.GetLine()) << c.x << "," << c.y;
    EXPECT_EQ(c.thick, picker.GetThick());
    EXPECT_EQ(c.dbl, picker.IsDouble());
  }
  picker.SetSelect(true);
  for (std::uint32_t vk : {vcore::VK_LEFT, vcore::VK_UP, vcore::VK_UP}) {
    vcore::TEvent k;
    k.Kind = vcore::evKeyDown;
    k.Code = vcore::MakeKeyCode(vk, 0);
    picker.ReceiveEvent(&k);
  }
  EXPECT_EQ(0u, picker.GetLine());
}

TEST_F(DialogTest, TheBorderBoxEqualsItsGoldenAndWritesOnOk) {
  sw_dlg::TBorder2 border{};
  sw_dlg::TUserColors user;
  vgr::TPaper paper;
  paper.FColor = 0;
  paper.Color = 0xFFFFFF;
  paper.Pattern = vgr::GetStockPattern(vgr::spEmpty);
  bool ok = false;
  Drive<sw_dlg::CBorderBox>(
      [&] { ok = sw_dlg::DoBorderBox(&bg, 0, paper, sw_dlg::kDefaultPlacement, &border, &user, true); },
      {[&](sw_dlg::CBorderBox& box) {
         auto* pane = static_cast<sw_dlg::CBorderPane2*>(box.Pane());
         Click(box, *pane->Sides[1]);  // the thin line on the outer sides
         Click(box, *pane->Sides[2]);  // and on the inner ones
       },
       [&](sw_dlg::CBorderBox& box) {
         ExpectPicture("border", box);
         Click(box, *box.OK);
       }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(1, border.side[sw_dlg::bsInnerH].width);
  EXPECT_EQ(1, border.side[sw_dlg::bsRight].width);
}

TEST_F(DialogTest, TheOlderPanePutsItsLinesOnTheTickedSidesAndNoneClearsThemAll) {
  sw_dlg::TBorder2 border = Mixed();
  sw_dlg::CBorderPane pane;
  pane.Init(dlgtest::Area(400, 230), 0, vgr::TPaper{}, sw_dlg::kDefaultPlacement, &border, nullptr, false);
  // A single cell: four sides to tick, all ticked.
  EXPECT_EQ(4u, pane.Which->Children().size());
  EXPECT_EQ(0xFu, pane.Which->GetValue());
  pane.Which->SetValue(0xF & ~(1u << sw_dlg::bsBottom));
  Command(pane, 2304);  // double, one pixel
  Command(pane, 2306);  // bit 1, dashed: the double flag goes
  PressRed(*pane.Grid);
  EXPECT_TRUE(pane.SaveChanges());
  const auto& top = border.side[sw_dlg::bsTop];
  EXPECT_EQ(sw_dlg::bfStyleBit, top.flags);
  EXPECT_EQ(1, top.width);
  EXPECT_EQ(static_cast<std::uint32_t>(vgr::isDash), top.style);
  EXPECT_EQ(0x0000FFu, top.color);
  EXPECT_EQ(sw_dlg::bfMixed | 0x80, border.side[sw_dlg::bsBottom].flags);
  // "Žádné": every box ticked, then no line on any side (colours kept).
  Command(pane, sw_dlg::cmBorderNoSides);
  EXPECT_EQ(0xFu, pane.Which->GetValue());
  ASSERT_TRUE(vtest::PumpUntil([&] { return pane.Sample->Border.side[sw_dlg::bsBottom].width == 0; }));
  EXPECT_TRUE(pane.SaveChanges());
  for (std::uint32_t s : {sw_dlg::bsTop, sw_dlg::bsBottom, sw_dlg::bsLeft, sw_dlg::bsRight}) {
    EXPECT_EQ(0, border.side[s].width) << s;
    EXPECT_EQ(0, border.side[s].flags) << s;
  }
  EXPECT_EQ(0x0000FFu, border.side[sw_dlg::bsTop].color);
  pane.Done();
}

}  // namespace dlg_border_tests
