// The table instrument's formatting procedures called from a compiled
// application: colours by name, index and red, green, blue, justification
// and orientation words and numbers, borders over areas and single cells,
// attributes, fonts and the layers' grids land in the cells and the
// layers as the keyword tables say; the procedures on the active cell
// and the current layer move it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dv_grid/fonts.h"
#include "table_host.h"
#include "views/vgr.h"
#include "vi_gridbox/table_formats.h"

namespace {

using vi_gridbox::JustifyBit;
using vi_gridbox_test::CellItem;
using vi_gridbox_test::CTestHost;

constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; }

// Each of the sixteen colour indexes and its name gives its colour.
TEST(TableFormats, EveryColourIndexAndItsName) {
  const struct {
    const char* name;
    std::uint32_t color;
  } palette[16] = {{"none", Rgb(0, 0, 0)},         {"blue", Rgb(0, 0, 127)},       {"green", Rgb(0, 127, 0)},
                   {"cyan", Rgb(0, 127, 127)},     {"red", Rgb(127, 0, 0)},        {"magenta", Rgb(127, 0, 127)},
                   {"yellow", Rgb(127, 127, 0)},   {"lgray", Rgb(191, 191, 191)},  {"dgray", Rgb(127, 127, 127)},
                   {"lblue", Rgb(0, 0, 255)},      {"lgreen", Rgb(0, 255, 0)},     {"lcyan", Rgb(0, 255, 255)},
                   {"lred", Rgb(255, 0, 0)},       {"lmagenta", Rgb(255, 0, 255)}, {"lyellow", Rgb(255, 255, 0)},
                   {"white", Rgb(255, 255, 255)}};
  std::string calls;
  for (int i = 0; i < 16; ++i)
    calls += "        sheet.SetIndexColor(1, " + std::to_string(i + 1) + ", 1, " + std::to_string(i) +
             "); sheet.SetTextIndexColor(1, " + std::to_string(i + 1) + ", 2, '" + palette[i].name + "');\n";
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(host, "palette", calls);
  ASSERT_NE(t, nullptr) << host.Error;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(CellItem(*t->TableView, 1, i, 0).paper.paperColor, palette[i].color) << i;
    EXPECT_EQ(CellItem(*t->TableView, 1, i, 1).textColor, palette[i].color) << palette[i].name;
  }
  host.Stop();
}

TEST(TableFormats, ColoursJustificationOrientationAttributesFontsAndGrids) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "formats",
      "        sheet.SetIndexColor(1, 1, 1, 'LBlue'); sheet.SetIndexColor(1, 1, 2, 'black');\n"
      "        sheet.SetIndexColor(1, 1, 3, 16); sheet.SetColor(1, 1, 4, 10, 20, 30);\n"
      "        sheet.GetColor(1, 1, 4, b1, b2, b3); core.DebugOutput('color', b1); core.DebugOutput('color', b2); core.DebugOutput('color', b3);\n"
      "        sheet.SetTextIndexColor(0, 2, 'A', 4); sheet.SetTextColor(1, 2, 2, 1, 2, 3);\n"
      "        sheet.GetTextColor(1, 2, 2, b1, b2, b3); core.DebugOutput('text', b1); core.DebugOutput('text', b2); core.DebugOutput('text', b3);\n"
      "        sheet.SetIndexColor(1, 20, 1, 21, 2, 'yellow');\n"
      "        sheet.SetJustify(1, 3, 1, 'left, vcenter'); sheet.SetJustify(1, 3, 2, 1);\n"
      "        sheet.SetJustify(1, 3, 3, 'right,bottom,paragraph,90'); sheet.SetJustify(1, 3, 3, 'full');\n"
      "        sheet.SetTextOrientation(1, 4, 1, 2);\n"
      "        sheet.SetTextOrientation(1, 4, 2, 'vertical'); sheet.SetTextOrientation(1, 4, 2, 'horizontal');\n"
      "        sheet.SetAttrib(1, 5, 1, 'readonly, hidden');\n"
      "        sheet.SetAttrib(1, 5, 2, 'HIDDEN'); sheet.SetAttrib(1, 5, 2, 0); sheet.SetAttrib(1, 5, 3, 1);\n"
      "        sheet.SetFontFamily(1, 6, 1, 'Arial'); sheet.SetFontSize(1, 6, 2, 20);\n"
      "        sheet.SetFontStyle(1, 6, 3, 'bold, italic');\n"
      "        core.DebugOutput('blank', sheet.IsBlank(1, 1, 1));\n"
      "        sheet.SetGrid(false); sheet.SetGrid(2, false); sheet.SetGridColor(3, 'red');\n"
      "        sheet.SetGridColor(0, 0, 255); sheet.SetGridLineStyle('dash'); sheet.SetGridLineStyle(2, 9);\n");
  ASSERT_NE(t, nullptr) << host.Error;
  EXPECT_FALSE(host.StoppedAfterError());
  const std::vector<std::string> lines = {"color 10", "color 20", "color 30", "text 1", "text 2", "text 3",
                                          "blank true", "end"};
  EXPECT_EQ(host.DebugLines, lines);
  dv_grid::CTableView& v = *t->TableView;

  // Colours: by name (case-blind), by an index beyond the sixteen (black),
  // by red, green, blue, and over an area.
  const struct {
    std::int32_t row, col;
    bool text;
    std::uint32_t color;
  } colours[] = {{0, 0, false, Rgb(0, 0, 255)},  {0, 1, false, 0},           {0, 2, false, 0},
                 {0, 3, false, Rgb(10, 20, 30)}, {1, 0, true, Rgb(127, 0, 0)}, {1, 1, true, Rgb(1, 2, 3)},
                 {19, 0, false, Rgb(127, 127, 0)}, {20, 1, false, Rgb(127, 127, 0)}};
  for (const auto& k : colours) {
    const gr_dta::TItem item = CellItem(v, 1, k.row, k.col);
    EXPECT_EQ(k.text ? item.textColor : item.paper.paperColor, k.color) << k.row << "," << k.col;
    EXPECT_NE(item.privateParts & (k.text ? gr_dta::ppTextColor : gr_dta::ppPaper), 0) << k.row << "," << k.col;
    // A formatted empty cell, blank all the same.
    EXPECT_EQ(item.type, gr_dta::ctFormat) << k.row << "," << k.col;
  }

  // Justification: the words and the number set their bits and clear the
  // others of their kind; "full" alone clears them all.
  const std::uint32_t kinds = vi_gridbox::kJustifyHorizontal | vi_gridbox::kJustifyVertical |
                              JustifyBit(vi_gridbox::jbParagraph) | vi_gridbox::kJustifyOrientation;
  EXPECT_EQ(CellItem(v, 1, 2, 0).justify & kinds, JustifyBit(vi_gridbox::jbLeft) | JustifyBit(vi_gridbox::jbVCenter));
  EXPECT_EQ(CellItem(v, 1, 2, 1).justify & kinds, JustifyBit(vi_gridbox::jbLeft));
  EXPECT_EQ(CellItem(v, 1, 2, 2).justify & kinds, 0u);
  EXPECT_NE(CellItem(v, 1, 2, 2).privateParts & gr_dta::ppJustify, 0);
  EXPECT_EQ(CellItem(v, 1, 3, 0).justify & vi_gridbox::kJustifyOrientation, JustifyBit(vi_gridbox::jb90));
  EXPECT_EQ(CellItem(v, 1, 3, 1).justify & vi_gridbox::kJustifyOrientation, 0u);

  // Attributes: both words, 0 clearing, a number shifted by one (1: read-only).
  EXPECT_EQ(CellItem(v, 1, 4, 0).attrib & (gr_dta::caHidden | gr_dta::caLocked), gr_dta::caHidden | gr_dta::caLocked);
  EXPECT_EQ(CellItem(v, 1, 4, 1).attrib & (gr_dta::caHidden | gr_dta::caLocked), 0);
  EXPECT_EQ(CellItem(v, 1, 4, 2).attrib & (gr_dta::caHidden | gr_dta::caLocked), gr_dta::caLocked);

  // Fonts: the family with the default character set's name, a size, a
  // style; each replaces only its part of the cell's font.
  gr_dta::CFontList& fonts = *v.PDTA->fontList;
  char face[81] = "";
  std::uint32_t size = 0, style = 0;
  const gr_dta::TItem plain = CellItem(v, 1, 30, 0);
  char plainFace[81] = "";
  std::uint32_t plainSize = 0, plainStyle = 0;
  fonts.GetNameEx(plain.font, plainFace, plainSize, plainStyle);
  ASSERT_TRUE(fonts.GetNameEx(CellItem(v, 1, 5, 0).font, face, size, style));
  EXPECT_EQ(std::string(face), std::string("Arial (") + vgr::GetCharSetName(vgr::DefaultCharSet()) + ")");
  EXPECT_EQ(size, plainSize);
  ASSERT_TRUE(fonts.GetNameEx(CellItem(v, 1, 5, 1).font, face, size, style));
  EXPECT_EQ(size, 20u);
  EXPECT_STREQ(face, plainFace);
  ASSERT_TRUE(fonts.GetNameEx(CellItem(v, 1, 5, 2).font, face, size, style));
  EXPECT_EQ(style, 3u);
  EXPECT_EQ(size, plainSize);

  // Grids: the current layer's own records and the others' parameters.
  EXPECT_EQ(v.HGrid.shown, 0);
  EXPECT_EQ(v.VGrid.shown, 0);
  EXPECT_EQ(v.HGrid.color, Rgb(0, 0, 255));
  EXPECT_EQ(v.VGrid.second, 1u);
  EXPECT_EQ(v.LayerParams.Layer(2).state.hGrid.shown, 0);
  EXPECT_EQ(v.LayerParams.Layer(2).state.vGrid.second, 0u);  // 9 is no line style
  EXPECT_EQ(v.LayerParams.Layer(3).state.vGrid.color, Rgb(127, 0, 0));
  EXPECT_EQ(v.LayerParams.Layer(3).state.hGrid.shown, 1);
  host.Stop();
}

// A turned text repaints all the columns its line reached over, as a new
// text colour does: the neighbours lose the overflow they showed.
TEST(TableFormats, ATurnedTextRepaintsTheColumnsItsLineCovered) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "turned", "        sheet.SetStringValue(1, 1, 1, 'a text much longer than its cell', false, false);\n");
  ASSERT_NE(t, nullptr) << host.Error;
  static view::CView* table = nullptr;
  static view::TRect reach;
  table = t->TableView;
  const auto repainted = [&](std::uint32_t id, const char* word) {
    reach = {};
    qk_def::TValue a[4] = {};
    for (int i = 0; i < 3; ++i) qk_def::SetValueCard32(&a[i], 1);
    qk_def::SetValueString(&a[3], 63, word);
    qk_def::TValue result{};
    char error[256] = "";
    view::SetInvalidateHook([](view::CView* v, const view::TRect& r) {
      if (v == table && r.x + r.w > reach.x + reach.w) reach = r;
    });
    EXPECT_TRUE(t->Invoke(id, a, result, sizeof error - 1, error));
    view::SetInvalidateHook(nullptr);
    for (qk_def::TValue& v : a) qk_def::DoneValue(&v);
    return reach.x + reach.w;
  };
  const std::int32_t colourReach = repainted(vi_gridbox::prSetTextIndexColor, "red");
  ASSERT_GT(colourReach, 0);
  EXPECT_GE(repainted(vi_gridbox::prSetTextOrientation, "90"), colourReach);
  EXPECT_EQ(CellItem(*t->TableView, 1, 0, 0).justify & vi_gridbox::kJustifyOrientation, JustifyBit(vi_gridbox::jb90));
  host.Stop();
}

// Borders: over a 2 x 2 area "frame" draws the outline (thickness from the
// two low bits of Thick) and leaves the inner edges, "raster" only the
// inner ones; over one cell "raster" draws its bottom and right edges;
// SetBorder with no line flag removes the chosen lines.
TEST(TableFormats, BordersFollowTheirPlaceInTheArea) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "borders",
      "        sheet.SetBorderLine(1, 1, 1, 2, 2, 'frame', 257);\n"
      "        sheet.SetBorderLine(1, 4, 1, 5, 2, 'raster', 258);\n"
      "        sheet.SetBorderLine(1, 7, 1, 'raster', 257);\n"
      "        sheet.SetBorder(1, 9, 1, 'all', 259, 'dash_dot', 'lred');\n"
      "        sheet.SetBorderColor(1, 9, 1, 'top', 2); sheet.SetBorderStyle(1, 9, 1, 'left', 'dot');\n"
      "        sheet.SetBorder(1, 9, 1, 'bottom', 1, 0, 0);\n");
  ASSERT_NE(t, nullptr) << host.Error;
  dv_grid::CTableView& v = *t->TableView;
  const auto drawn = [&](std::int32_t row, std::int32_t col, std::uint32_t side) {
    const gr_dta::TItemBorder& e = CellItem(v, 1, row, col).borders.side[side];
    return (e.flags & 1) != 0;
  };
  using dv_grid::bsBottom;
  using dv_grid::bsLeft;
  using dv_grid::bsRight;
  using dv_grid::bsTop;
  const struct {
    std::int32_t row, col;
    bool top, bottom, left, right;
  } cells[] = {
      // frame over A1:B2
      {0, 0, true, false, true, false},
      {0, 1, true, false, false, true},
      {1, 0, false, true, true, false},
      {1, 1, false, true, false, true},
      // raster over A4:B5
      {3, 0, false, true, false, true},
      {3, 1, false, true, false, false},
      {4, 0, false, false, false, true},
      {4, 1, false, false, false, false},
      // raster on A7 alone
      {6, 0, false, true, false, true},
  };
  for (const auto& k : cells) {
    EXPECT_EQ(drawn(k.row, k.col, bsTop), k.top) << k.row << "," << k.col;
    EXPECT_EQ(drawn(k.row, k.col, bsBottom), k.bottom) << k.row << "," << k.col;
    EXPECT_EQ(drawn(k.row, k.col, bsLeft), k.left) << k.row << "," << k.col;
    EXPECT_EQ(drawn(k.row, k.col, bsRight), k.right) << k.row << "," << k.col;
    EXPECT_NE(CellItem(v, 1, k.row, k.col).privateParts & gr_dta::ppBorders, 0);
  }
  EXPECT_EQ(CellItem(v, 1, 0, 0).borders.side[bsTop].width, 1);
  EXPECT_EQ(CellItem(v, 1, 3, 0).borders.side[bsBottom].width, 2);
  // The whole record, then the colour, the style, and a line removed.
  const gr_dta::TItem a9 = CellItem(v, 1, 8, 0);
  EXPECT_EQ(a9.borders.side[bsRight].flags, 0x81);
  EXPECT_EQ(a9.borders.side[bsRight].width, 3);
  EXPECT_EQ(a9.borders.side[bsRight].style, 3u);
  EXPECT_EQ(a9.borders.side[bsRight].color, Rgb(255, 0, 0));
  EXPECT_EQ(a9.borders.side[bsTop].color, Rgb(0, 127, 0));
  EXPECT_EQ(a9.borders.side[bsLeft].style, 2u);
  EXPECT_EQ(a9.borders.side[bsBottom].flags, 0x80);
  host.Stop();
}

// The active cell and the current layer: a position, the next column and
// row (none beyond column 256), the first column, the layers by number and
// name, and the next layer up to the last.
TEST(TableFormats, TheActiveCellAndTheCurrentLayerMove) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "moves",
      "        core.DebugOutput('pos', sheet.SetActivePos(1, 5, 'C'));\n"
      "        sheet.SetNextCol(); sheet.SetNextRow();\n"
      "        sheet.GetActivePos(c, c2, c3); core.DebugOutput('at', c * 10000 + c2 * 100 + c3);\n"
      "        core.DebugOutput('row 0', sheet.SetActivePos(1, 0, 1));\n"
      "        sheet.SetActivePos(1, 2, 256); core.DebugOutput('beyond', sheet.SetNextCol());\n"
      "        core.DebugOutput('col', sheet.GetActiveCol());\n"
      "        sheet.SetFirstCol(); core.DebugOutput('first', sheet.GetActiveCol() * 100 + sheet.GetActiveRow());\n"
      "        core.DebugOutput('layer', sheet.SetActiveLayer(2)); core.DebugOutput('layer', sheet.GetActiveLayer());\n"
      "        core.DebugOutput('next', sheet.SetNextLayer()); core.DebugOutput('next', sheet.SetNextLayer());\n"
      "        core.DebugOutput('next', sheet.GetActiveLayer());\n"
      "        sheet.SetFirstLayer(); core.DebugOutput('back', sheet.GetActiveLayer() * 100 + sheet.GetActiveCol());\n");
  ASSERT_NE(t, nullptr) << host.Error;
  const std::vector<std::string> lines = {"pos true",   "at 10604",     "row 0 false", "beyond false", "col 256",
                                          "first 102",  "layer true",   "layer 2",     "next true",    "next false",
                                          "next 3",     "back 101",     "end"};
  EXPECT_EQ(host.DebugLines, lines);
  host.Stop();
}

}  // namespace
