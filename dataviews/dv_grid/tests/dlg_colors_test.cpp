// The colour pane's kinds and what each writes, user colours redefined in
// the grid, the optional pane; the grid panes' ticked records and line
// buttons; the cell sample and the grid samples compared with goldens.
#include <gtest/gtest.h>

#include <cstring>

#include "../../../platform/views/tests/control_fixtures.h"
#include "dlg_test.h"
#include "dv_grid/dlg_colors.h"
#include "qk/cp1250.h"

namespace dlg_colors_tests {

using dlgtest::Command;
using dlgtest::DialogTest;
using dlgtest::PressCell;
using namespace qk::literals;

// Fills all eight pattern rows with the same byte, so a test can look at one row to tell whether
// the pattern was kept.
vgr::TPaper Paper(std::uint32_t color, std::uint32_t fcolor, std::uint8_t rows) {
  vgr::TPaper p;
  p.Color = color;
  p.FColor = fcolor;
  std::memset(p.Pattern.Rows, rows, 8);
  return p;
}

// Column 4, row 0 of the grid: red.
constexpr std::uint32_t kRed = 0x0000FF;

// The start values all differ from red and from each other, so a colour written to the wrong field
// shows up. A row gives the values expected after the same two presses, red in the grid and the
// grey pattern where there is a picker.
TEST_F(DialogTest, EachColourKindWritesOnlyWhatItEdits) {
  struct TCase {
    std::uint32_t kind;
    int target;  // kind 0: the radio button selected first (-1: none)
    std::uint32_t text, color, fcolor;
    std::uint8_t pattern;
  } const cases[] = {
      {sw_dlg::ckText, -1, kRed, 0x111111, 0x222222, 0x33},
      {sw_dlg::ckPaper, -1, 0x010101, kRed, 0x222222, 0x33},
      {sw_dlg::ckPattern, -1, 0x010101, 0x111111, kRed, 0x88},
      {sw_dlg::ckAll, 2, kRed, 0x111111, 0x222222, 0x88},
      {sw_dlg::ckAll, 1, 0x010101, kRed, 0x222222, 0x88},
      {sw_dlg::ckAll, -1, 0x010101, 0x111111, 0x222222, 0x88},
  };
  for (const TCase& c : cases) {
    std::uint32_t text = 0x010101;
    vgr::TPaper paper = Paper(0x111111, 0x222222, 0x33);
    sw_dlg::TUserColors user;
    sw_dlg::CColorPane pane;
    pane.Init(c.kind, dlgtest::Area(470, 150), &text, sw_dlg::kDefaultPlacement, &paper, &user, false);
    // Each of the three buttons is set by hand, so -1 leaves none chosen. In that last case red
    // lands nowhere, yet the pattern is still written.
    if (c.kind == sw_dlg::ckAll)
      for (int i = 0; i < 3; ++i) pane.Targets[i]->SetChecked(i == c.target);
    PressCell(*pane.Grid, 4, 0);
    // Not every kind need have a pattern picker. The rows that expect 0x88 do need one, since
    // without this press their pattern would stay 0x33.
    if (pane.Patterns) {
      vcore::TEvent e;
      e.Kind = vcore::evMouseDown;
      // A mouse event carries x in Code and y in Y. The margin plus the index times the pitch
      // gives the left edge of the wanted cell, and 3 more pixels land inside it.
      e.Code = vcolor::CPatternBox::kMargin + vgr::spGray50 * vcolor::CPatternBox::kPitch + 3;
      e.Y = 5;
      e.Info = vcore::mbLeft;
      pane.Patterns->ReceiveEvent(&e);
    }
    // Nothing reaches the records before SaveChanges.
    EXPECT_EQ(0x010101u, text);
    EXPECT_EQ(0x111111u, paper.Color);
    EXPECT_TRUE(pane.SaveChanges());
    const std::string what = "kind " + std::to_string(c.kind) + " target " + std::to_string(c.target);
    EXPECT_EQ(c.text, text) << what;
    EXPECT_EQ(c.color, paper.Color) << what;
    EXPECT_EQ(c.fcolor, paper.FColor) << what;
    // 0x33 in the table means the pattern was kept. 0x88 only marks a changed one: the byte really
    // compared is taken from the stock pattern.
    EXPECT_EQ(c.pattern == 0x33 ? 0x33 : vgr::GetStockPattern(vgr::spGray50).Rows[0], paper.Pattern.Rows[0]) << what;
    pane.Done();
  }
}

TEST_F(DialogTest, AUserColourRedefinedInTheGridIsWrittenWhateverWasPicked) {
  // Holds the answer for the colour dialog that the right press opens, so it must be in place
  // before that press.
  control_fixtures::ScriptFile answers("#00A000\n");
  std::uint32_t text = 0;
  vgr::TPaper paper = Paper(0xFFFFFF, 0, 0);
  sw_dlg::TUserColors user;
  user.color[7] = 0x123456;
  sw_dlg::CColorPane pane;
  pane.Init(sw_dlg::ckText, dlgtest::Area(470, 150), &text, sw_dlg::kDefaultPlacement, &paper, &user, false);
  EXPECT_EQ(0x123456u, pane.Grid->GetColorCell(7, sw_dlg::kUserRow));
  PressCell(*pane.Grid, 2, sw_dlg::kUserRow, vcore::mbRight);  // redefined: green
  PressCell(*pane.Grid, 4, 0);                                 // then red is picked
  // The grid already holds the green, but the caller's record still has its white until
  // SaveChanges copies the user row back.
  EXPECT_EQ(0xFFFFFFu, user.color[2]);
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(0x00A000u, user.color[2]);
  EXPECT_EQ(0x123456u, user.color[7]);
  // The text takes the last colour picked, red, and not the redefined green: the user row is saved
  // apart from the pick.
  EXPECT_EQ(kRed, text);
  pane.Done();
}

// No user colours are passed here, so the pane must also work with a null record.
TEST_F(DialogTest, AnOptionalColourPaneWritesBackWhatItWasGivenUntilTicked) {
  std::uint32_t text = 0x445566;
  vgr::TPaper paper = Paper(0x111111, 0x222222, 0x33);
  sw_dlg::CColorPane pane;
  pane.Init(sw_dlg::ckPattern, dlgtest::Area(470, 150), &text, sw_dlg::kDefaultPlacement, &paper, nullptr, true);
  ASSERT_NE(nullptr, pane.Enable);
  EXPECT_TRUE(pane.Grid->IsDisabled());
  EXPECT_TRUE(pane.Cover->IsVisible());
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(0x222222u, paper.FColor);
  EXPECT_EQ(0x33, paper.Pattern.Rows[5]);
  // Ticked: the grids take part.
  pane.Enable->SetChecked(true);
  // The test delivers the check box's notice itself, with the box as sender in Data; on this event
  // the pane enables its grid and hides the cover.
  vcore::TEvent changed;
  changed.Kind = vcore::evCommand;
  changed.Code = vcont::ncCheckChanged;
  changed.Data = pane.Enable;
  pane.ReceiveEvent(&changed);
  EXPECT_FALSE(pane.Grid->IsDisabled());
  EXPECT_FALSE(pane.Cover->IsVisible());
  PressCell(*pane.Grid, 4, 0);
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(kRed, paper.FColor);
  // A ckPattern pane leaves the text colour alone even when it is ticked.
  EXPECT_EQ(0x445566u, text);
  pane.Done();
}

// The group's value has bit 1 for the horizontal record and bit 2 for the vertical one, so the
// opening 3 means both are ticked. The picks are made again after the ticks change, and each save
// is checked against both records.
TEST_F(DialogTest, GridPanesChangeOnlyTheTickedRecords) {
  const sw_dlg::TGrid start{0x808080, 0, 1};
  sw_dlg::TGrid h = start, v = start;
  sw_dlg::CGridPane pane;
  pane.Init(dlgtest::Area(470, 150), Paper(0xFFFFFF, 0, 0), &h, &v);
  EXPECT_EQ(3u, pane.Which->GetValue());
  // Both boxes unticked: nothing changes.
  pane.Which->SetValue(0);
  PressCell(*pane.Grid, 4, 0);
  Command(pane, sw_dlg::cmGridLine1);
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(0x808080u, h.color);
  EXPECT_EQ(0u, v.second);
  // Only "Vertikální": the dotted line and red go to the vertical record.
  pane.Which->SetValue(2);
  Command(pane, sw_dlg::cmGridLine1);
  PressCell(*pane.Grid, 4, 0);
  EXPECT_TRUE(pane.SaveChanges());
  EXPECT_EQ(0x808080u, h.color);
  EXPECT_EQ(0u, h.second);
  EXPECT_EQ(kRed, v.color);
  EXPECT_EQ(static_cast<std::uint32_t>(vgr::isDot), v.second);
  // The fourth button: no line, style 0, the colour kept.
  Command(pane, sw_dlg::cmGridNoLine);
  EXPECT_TRUE(pane.SaveChanges());
  // The record still held the dotted style from the save before, so a zero here shows that the
  // button resets the style as well as hiding the line.
  EXPECT_EQ(0, v.shown);
  EXPECT_EQ(0u, v.second);
  EXPECT_EQ(kRed, v.color);
  pane.Done();

  // The second pane: the minor group starts unticked; user colours come back.
  sw_dlg::TGrid lines[4] = {start, start, start, start};
  sw_dlg::TUserColors user;
  user.color[0] = 0x0A0B0C;
  sw_dlg::CGrid2Pane pane2;
  // The first two records belong to the major group and the last two to the minor one. With Major
  // at 3 and Minor at 0, the dashed line below reaches records 0 and 1 only.
  pane2.Init(dlgtest::Area(470, 150), Paper(0xFFFFFF, 0, 0), &lines[0], &lines[1], &lines[2], &lines[3], &user);
  EXPECT_EQ(3u, pane2.Major->GetValue());
  EXPECT_EQ(0u, pane2.Minor->GetValue());
  EXPECT_EQ(0x0A0B0Cu, pane2.Grid->GetColorCell(0, sw_dlg::kUserRow));
  Command(pane2, sw_dlg::cmGridLine2);
  // Set straight in the grid, without the colour dialog; it reaches user.color[1] only through
  // SaveChanges.
  pane2.Grid->SetColorCell(1, sw_dlg::kUserRow, 0x00FF00);
  EXPECT_TRUE(pane2.SaveChanges());
  EXPECT_EQ(static_cast<std::uint32_t>(vgr::isDash), lines[0].second);
  EXPECT_EQ(static_cast<std::uint32_t>(vgr::isDash), lines[1].second);
  EXPECT_EQ(0u, lines[2].second);
  EXPECT_EQ(0x00FF00u, user.color[1]);
  pane2.Done();
}

TEST_F(DialogTest, TheGridBoxIsDrivenByClicksAndEqualsItsGolden) {
  sw_dlg::TGrid h{0xC0C0C0, 0, 1}, v{0xC0C0C0, 0, 1};
  bool ok = false;
  // The picture is taken in a step of its own, before any click, so the golden shows the box as it
  // opens.
  Drive<sw_dlg::CGridBox>([&] { ok = sw_dlg::DoGridBox(&bg, Paper(0xFFFFFF, 0, 0), &h, &v); },
                          {[&](sw_dlg::CGridBox& box) { ExpectPicture("grid", box); },
                           [&](sw_dlg::CGridBox& box) {
                             auto* pane = static_cast<sw_dlg::CGridPane*>(box.Pane());
                             Click(box, *pane->Which->Children()[0]);  // "Horizontální" off
                             // With the horizontal box off, the no-line button hides only the
                             // vertical record: h.shown stays 1 and v.shown becomes 0.
                             Click(box, *pane->Lines[3]);
                             Click(box, *box.OK);
                           }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(1, h.shown);
  EXPECT_EQ(0, v.shown);
  EXPECT_EQ(0xC0C0C0u, v.color);
  // The records differ in colour or in style, so the picture would show two of them being swapped.
  sw_dlg::TGrid lines[4] = {{0x0000FF, 0, 1}, {0x00FF00, 0, 1}, {0x808080, 2, 1}, {0x808080, 1, 1}};
  Drive<sw_dlg::CGrid2Box>(
      [&] { sw_dlg::DoGrid2Box(&bg, Paper(0xFFFFFF, 0, 0), &lines[0], &lines[1], &lines[2], &lines[3], nullptr); },
      {[&](sw_dlg::CGrid2Box& box) {
        ExpectPicture("grid2", box);
        Click(box, *box.Cancel);
      }});
}

TEST_F(DialogTest, ColourBoxesEqualTheirGoldens) {
  std::uint32_t text = 0x800000;
  vgr::TPaper paper = Paper(0xC0FFFF, 0x0000FF, 0);
  paper.Pattern = vgr::GetStockPattern(vgr::spDiagCross);
  sw_dlg::TUserColors user;
  user.color[0] = 0x00C000;
  // Each box is cancelled, so the next kind opens on the same text colour; the kind's number is
  // part of the golden's name.
  for (std::uint32_t kind : {sw_dlg::ckAll, sw_dlg::ckPattern, sw_dlg::ckText}) {
    Drive<sw_dlg::CColorBox>([&] { sw_dlg::DoColorBox(&bg, kind, &text, sw_dlg::kDefaultPlacement, &paper, &user); },
                             {[&](sw_dlg::CColorBox& box) {
                               ExpectPicture("color" + std::to_string(kind), box);
                               Click(box, *box.Cancel);
                             }});
  }
  EXPECT_EQ(0x800000u, text);
}

// Samples side by side in one window.
TEST_F(DialogTest, CellSamplesEqualTheirGolden) {
  vwin::CWindow win;
  win.Init(vcore::TRect{0, 0, 440, 200}, sw_dlg::kDialogKind, "Vzorky");
  bg.Register(&win);
  sw_dlg::CSampleColor s[8];
  // The braces zero the fields that are not set here, so each side differs only in flags, width
  // and colour.
  auto side = [](std::uint8_t flags, std::int8_t width, std::uint32_t color) {
    gr_dta::TItemBorder b{};
    b.flags = flags;
    b.width = width;
    b.color = color;
    return b;
  };
  // 0: the default, centred; 1: four plain sides; 2: double outer, inner lines; 3: a mixed side of width 0.
  s[1].ShowBorder = 1;
  // The first four indices are the outer sides, given widths 1 to 4 so that each can be told apart
  // in the picture.
  for (std::uint32_t i = 0; i < 4; ++i) s[1].Border.side[i] = side(0, static_cast<std::int8_t>(i + 1), 0x000080);
  s[2].ShowBorder = 1;
  for (std::uint32_t i = 0; i < 4; ++i) s[2].Border.side[i] = side(sw_dlg::bfDouble, 1, 0);
  s[2].Border.side[sw_dlg::bsInnerV] = side(0, 1, 0xFF0000);
  s[2].Border.side[sw_dlg::bsInnerH] = side(sw_dlg::bfDouble, 1, 0x008000);
  s[3].ShowBorder = 1;
  s[3].Border.side[sw_dlg::bsTop] = side(sw_dlg::bfMixed, 0, 0x0000FF);
  s[3].Border.side[sw_dlg::bsInnerV] = side(sw_dlg::bfMixed, 0, 0x0000FF);
  // 4: right and bottom; 5: turned by 90 degrees; 6: by 270 degrees; 7: stacked letters at the top.
  s[4].Placement = sw_dlg::plRight | sw_dlg::plBottom;
  s[5].Placement = sw_dlg::kDefaultPlacement | sw_dlg::plTurn90;
  s[6].Placement = sw_dlg::plRight | sw_dlg::plTurn270;
  s[7].Placement = sw_dlg::plCenter | sw_dlg::plStacked;
  s[7].Paper.Color = 0xFFFFFF;
  s[7].TextColor = 0x0000C0;
  for (int i = 0; i < 8; ++i) {
    // Four samples to a row, with steps of 105 and 85 that leave 10 pixels between them. Sample 6
    // is in column 2, row 1, at x 220 and y 95.
    s[i].Init(vcore::TRect{10 + (i % 4) * 105, 10 + (i / 4) * 85, 95, 75});
    win.Register(&s[i]);
  }
  win.Show();
  const QImage img = vtest::WindowImage(&win);
  ExpectGolden("dv_grid_dlg_samples", img, 48, 0.004);
  // The mixed top side of width 0 still draws its hatched band in its colour (red).
  std::int32_t x = 0, y = 0;
  // Turns the sample's own origin into absolute coordinates; taking off the window's position then
  // gives the pixel in the image.
  s[3].ConvertToAbs(x, y);
  bool tinted = false;
  // The band is hatched, so a single pixel could fall in a gap. Eight neighbours are tried and one
  // red pixel is enough.
  for (int dx = 0; dx < 8; ++dx)
    tinted |= img.pixelColor(x - win.Rect.x + 20 + dx, y - win.Rect.y + 1) == QColor(255, 0, 0);
  EXPECT_TRUE(tinted);
  // The samples are locals registered in the window, and they are finished before it.
  for (auto& v : s) v.Done();
  win.Done();
}

}  // namespace dlg_colors_tests
