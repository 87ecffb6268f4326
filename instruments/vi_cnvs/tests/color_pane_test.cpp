// The pane of a draw instrument's named colours without windows: the
// section with its "change_color" blocks against the golden text, the
// places of the parts, compile errors on colour and change rows, a colour
// that is no colour, new rows white, the modified flag, a typed
// identifier that is no identifier not taken, and a colour cell painted
// on a context of its own.
#include <gtest/gtest.h>

#include <string>

#include "draw_host_fixture.h"
#include "editor_fixture.h"
#include "pane_writer.h"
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
  vgr::TColor Before = 0, After = 0;
  bool Painted = false;
  void PaintView() override {
    vgr::SetGCPaperColor(0xFFFFFF);
    Before = vgr::GetPGraphicsContext()->PaperColor;
    Painted = Pane->DS_PaintCell(Pane->RootHandle, 1, 2, vcore::TRect{0, 0, Rect.w, Rect.h}, false);
    After = vgr::GetPGraphicsContext()->PaperColor;
  }
};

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

}  // namespace
