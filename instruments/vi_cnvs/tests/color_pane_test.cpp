// The pane of a draw instrument's named colours without windows: the
// section with its "change_color" blocks against the golden text, the
// places of the parts, compile errors on colour and change rows, a colour
// that is no colour, new rows white, the modified flag, a typed
// identifier that is no identifier not taken, and a colour cell painted
// on a context of its own, in the colours of its state and of the
// selection.
#include <gtest/gtest.h>

#include <string>

#include "draw_host_fixture.h"
#include "editor_fixture.h"
#include "pane_writer.h"
#include "sheetlib/sheetview.h"
#include "vi_cnvsi/color_pane.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using qk::DWORD;
using vi_cnvsi::CColorChangeRow;
using vi_cnvsi::CColorRow;
using vi_cnvsi::CColorsEditPane;

class ColorsPane : public vi_cnvs_test::DrawFixture {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    DrawFixture::SetUp();
    pane.HasRows = true;
    CColorRow alarm = Row("alarm", 0x0000FF, "Poplach");
    CColorChangeRow hot;
    hot.Expression = "x > 2";
    hot.Color = 0x00FFFF;
    CColorChangeRow cold;
    cold.Expression = "x < 0";
    cold.Color = 0xFF0000;
    alarm.Changes = {hot, cold};
    pane.Rows = {alarm, Row("plain", 0x00FF00, std::nullopt), Row("none", 0xFFFFFFFF, std::nullopt)};
    pane.Rows[0].ChangesHandle = 5;
  }
  static CColorRow Row(const char* id, DWORD color, std::optional<std::string> d) {
    CColorRow r;
    r.Identifier = id;
    r.Color = color;
    r.Description = std::move(d);
    return r;
  }
  std::string Write(const std::string& prefix = "") { return writer.Write(pane, compiler, prefix); }
  CColorsEditPane pane;
  vi_cnvs_test::CPaneWriter writer;
};

TEST_F(ColorsPane, TheSectionWithItsChangeBlocks) {
  const std::string prefix = "draw d;\r\n";
  const std::string text = Write(prefix);
  vi_cnvs_test::ExpectGoldenText("colors_section.txt", text);
  EXPECT_NE(text.find("  none = ;\r\n"), std::string::npos) << text;  // no colour: nothing after " = "
  const std::string all = prefix + text;
  const CColorChangeRow& cold = pane.Rows[0].Changes[1];
  EXPECT_EQ(all.substr(cold.Start, cold.Lengths[0]), "      x < 0, ");

  // An error in the second change's expression marks that change.
  pane.RootHandle = 1;
  pane.AddError(cold.Start + 7, false);
  EXPECT_EQ(pane.Rows[0].Changes[1].Errors, 1u << 1);
  EXPECT_EQ(pane.Rows[0].Errors, 0u);
  DWORD table = 0, row = 0, column = 0;
  pane.GetErrorCell(cold.Start + 7, table, row, column);
  EXPECT_EQ(table, 5u);
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(column, 1u);
  // The colour part of the second colour row.
  const CColorRow& plain = pane.Rows[1];
  pane.AddError(plain.Start + plain.Lengths[0], false);
  EXPECT_EQ(pane.Rows[1].Errors, 1u << 2);
  pane.GetErrorCell(plain.Start + plain.Lengths[0], table, row, column);
  EXPECT_EQ(table, 1u);
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(column, 2u);
  pane.GetErrorCell(DWORD(all.size()) + 10, table, row, column);
  EXPECT_EQ(table, ~DWORD(0));
  EXPECT_EQ(column, 0u);
  pane.ClearErrors();
  EXPECT_EQ(pane.Rows[0].Changes[1].Errors, 0u);
}

TEST_F(ColorsPane, NewRowsColoursAndIdentifiers) {
  pane.RootHandle = 1;
  EXPECT_TRUE(pane.DS_AppendRow(1));
  EXPECT_EQ(pane.Rows.back().Color, vi_cnvsi::kNewColor);
  EXPECT_TRUE(pane.Rows.back().Changes.empty());
  EXPECT_TRUE(pane.DS_AppendRow(5));  // a change of "alarm"
  EXPECT_EQ(pane.Rows[0].Changes.size(), 3u);
  EXPECT_EQ(pane.Rows[0].Changes.back().Color, vi_cnvsi::kNewColor);
  EXPECT_FALSE(pane.IsModified());
  EXPECT_FALSE(pane.StoreColor(1, 2, 0x00FF00));  // the same colour
  EXPECT_FALSE(pane.IsModified());
  EXPECT_TRUE(pane.StoreColor(1, 2, 0x123456));
  EXPECT_TRUE(pane.IsModified());
  for (const char* bad : {"a b", "c;", ""}) {
    EXPECT_FALSE(pane.StoreCell(1, 1, 1, bad)) << bad;
    EXPECT_EQ(pane.Rows[0].Identifier, "alarm");
  }
  EXPECT_TRUE(pane.StoreCell(1, 1, 1, "warn"));
  EXPECT_TRUE(pane.StoreCell(5, 1, 1, "x > 3"));
  EXPECT_TRUE(pane.DS_DeleteRowNumber(5, 3));
  EXPECT_FALSE(pane.DS_DeleteRowNumber(5, 3));
  const std::string text = Write();
  EXPECT_NE(text.find("  warn = lred, 'Poplach'\r\n    change_color\r\n      x > 3, "), std::string::npos) << text;
}

// A view that has the pane paint a colour cell and keeps the paper colour
// of the context before and after.
class CCellPainter : public view::CView {
 public:
  CColorsEditPane* Pane = nullptr;
  DWORD Row = 1;
  bool Selected = false;
  vgr::TColor Before = 0, After = 0;
  bool Painted = false;
  void PaintView() override {
    vgr::SetGCPaperColor(0xFFFFFF);
    Before = vgr::GetPGraphicsContext()->PaperColor;
    Painted = Pane->DS_PaintCell(Pane->RootHandle, Row, 2, vcore::TRect{0, 0, Rect.w, Rect.h}, Selected);
    After = vgr::GetPGraphicsContext()->PaperColor;
  }
};

// A pixel of a picture as a colour word (0x00BBGGRR).
vgr::TColor At(const QImage& image, int x, int y) {
  const QRgb p = image.pixel(x, y);
  return vgr::MakeRGB(qRed(p), qGreen(p), qBlue(p));
}

TEST_F(ColorsPane, AColourCellLeavesTheSheetsContextAsItWas) {
  pane.RootHandle = 1;
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(vcore::TRect{10, 10, 200, 80}, vwin::wsTitle | vwin::wsFrame, "Barvy");
  CCellPainter cell;
  cell.Pane = &pane;
  cell.Init(vcore::TRect{0, 0, 120, 20});
  win.Register(&cell);
  bg.Register(&win);
  win.Show();
  const QImage shown = vtest::WindowImage(&win);
  EXPECT_TRUE(cell.Painted);
  EXPECT_EQ(cell.After, cell.Before);
  // The swatch is the row's colour (red, 0x0000FF), right of the inset.
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(cell.PosInTop(x, y));
  EXPECT_EQ(QColor(shown.pixel(x + 8, y + 10)), QColor(255, 0, 0));
  win.Forget(&cell);
  win.Done();
}

TEST_F(ColorsPane, AColourCellTakesTheColoursOfItsStateAndOfTheSelection) {
  pane.RootHandle = 1;
  qk_sdi::TDataStateColors colors;
  for (DWORD i = 0; i < qk_sdi::kDataStateCount; ++i) {
    colors.Text[i] = vgr::MakeRGB(0x10, 0x20, std::uint8_t(0x30 + i));
    colors.Background[i] = vgr::MakeRGB(0xE0, 0xD0, std::uint8_t(0xC0 + 4 * i));
  }
  pane.SetDSColors(&colors);
  sheetlib::CSheetView sheet;
  pane.Sheet = &sheet;
  // Row 2 ("plain") is changed with its colour part in error, row 3 only
  // changed (and given a colour, so that it has a text); row 1 has an error
  // in its identifier alone, which leaves the colour cell's look as it is.
  pane.Rows[1].Changed = true;
  pane.Rows[1].Errors = 1u << 2;
  pane.Rows[2].Changed = true;
  pane.Rows[2].Color = 0x808080;
  pane.Rows[0].Errors = 1u << 1;
  // The two selection contexts told apart (the stock table gives both the
  // same colours), and given back after.
  vgr::TGContext& focusedContext = *vcore::GCArray(sheetlib::kSelectedCellContext);
  vgr::TGContext& unfocusedContext = *vcore::GCArray(sheetlib::kUnfocusedSelectionContext);
  const vgr::TGContext keptFocused = focusedContext, keptUnfocused = unfocusedContext;
  focusedContext.PaperColor = vgr::MakeRGB(0x00, 0x00, 0x80);
  focusedContext.TextColor = vgr::MakeRGB(0xFF, 0xFF, 0xFF);
  unfocusedContext.PaperColor = vgr::MakeRGB(0xB0, 0xB0, 0xB0);
  unfocusedContext.TextColor = vgr::MakeRGB(0x40, 0x00, 0x00);
  struct TGiveBack {
    vgr::TGContext &a, &b;
    vgr::TGContext ka, kb;
    ~TGiveBack() { a = ka, b = kb; }
  } giveBack{focusedContext, unfocusedContext, keptFocused, keptUnfocused};
  const vgr::TColor focusedPaper = focusedContext.PaperColor, unfocusedPaper = unfocusedContext.PaperColor;
  const struct {
    DWORD row;
    bool selected, focused;
    vgr::TColor paper, text;
  } cases[] = {
      {1, false, false, colors.Background[qk_sdi::dsDefined], colors.Text[qk_sdi::dsDefined]},
      {2, false, false, colors.Background[qk_sdi::dsError], colors.Text[qk_sdi::dsError]},
      {3, false, false, colors.Background[qk_sdi::dsModified], colors.Text[qk_sdi::dsModified]},
      {2, true, true, focusedPaper, focusedContext.TextColor},
      {2, true, false, unfocusedPaper, unfocusedContext.TextColor},
  };
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(vcore::TRect{10, 10, 200, 80}, vwin::wsTitle | vwin::wsFrame, "Barvy");
  CCellPainter cell;
  cell.Pane = &pane;
  cell.Init(vcore::TRect{0, 0, 120, 20});
  win.Register(&cell);
  bg.Register(&win);
  win.Show();
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(cell.PosInTop(x, y));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << (c.selected ? " selected" : "") << (c.focused ? " focused" : ""));
    cell.Row = c.row;
    cell.Selected = c.selected;
    if (c.focused) sheet.State |= view::sfSelected;
    else sheet.State &= ~view::sfSelected;
    cell.InvalidateView();
    const QImage shown = vtest::WindowImage(&win);
    ASSERT_TRUE(cell.Painted);
    EXPECT_EQ(cell.After, cell.Before);
    EXPECT_EQ(At(shown, x + 1, y + 1), c.paper & 0xFFFFFF) << "the paper at the cell's corner";
    EXPECT_EQ(At(shown, x + 118, y + 18), c.paper & 0xFFFFFF) << "the paper at the far corner";
    // The colour's text right of the swatch is drawn in the text colour.
    bool text = false;
    for (int ty = y; ty < y + 20 && !text; ++ty)
      for (int tx = x + 34; tx < x + 120 && !text; ++tx) text = At(shown, tx, ty) == (c.text & 0xFFFFFF);
    EXPECT_TRUE(text) << "no pixel of the text colour";
  }
  win.Forget(&cell);
  win.Done();
  pane.Sheet = nullptr;
}

}  // namespace
