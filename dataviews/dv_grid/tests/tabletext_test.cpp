// The text form of the table view: an empty table, rows with and without
// cells, marked areas, number, text, logical and error cells, in 8-bit
// text and UTF-16, with TextSize counting what SaveText writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dv_grid/tableview.h"
#include "grid_test.h"
#include "qk/cp1250.h"
#include "views/vstream.h"
#include "views/view.h"

namespace {

namespace fs = std::filesystem;

class TableText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gridtest::StartViews("dv_grid_text")); }
  void SetUp() override { view.Init(100, 20, vdata::TRect{0, 0, 400, 200}); }
  void TearDown() override { view.Done(); }

  void Put(std::int32_t row, std::int32_t col, std::uint8_t type, double number, const char* text = nullptr) {
    sw_dta::CDataTable& t = *view.PDTA;
    t.ReadLayerElem(1, row, col);
    t.item.type = type;
    if (text) gr_dta::SetItemText(t.item, text);
    else if (type == gr_dta::ctLogical) t.item.value[0] = number != 0;
    else if (type == gr_dta::ctArrayError) gr_dta::SetItemCode(t.item, 4);
    else gr_dta::SetItemReal(t.item, number);
    ASSERT_TRUE(t.PutElem());
  }
  // SaveText's bytes, checked against TextSize.
  std::string Text(bool wide) {
    vstream::CMemoryStream s;
    s.Init(nullptr, 0);
    EXPECT_TRUE(view.SaveText(&s, wide));
    const std::uint32_t unit = wide ? 2 : 1;
    EXPECT_EQ((view.TextSize() + 1) * unit, s.Size());
    std::string out(s.Size(), '\0');
    s.Seek(0);
    s.RdBin(s.Size(), out.data(), s.Size());
    return out;
  }

  dv_grid::CTableView view;
};

TEST_F(TableText, AnEmptyTableIsTheTerminatorAlone) {
  EXPECT_EQ(0u, view.TextSize());
  EXPECT_EQ(std::string(1, '\0'), Text(false));
  EXPECT_EQ(std::string(2, '\0'), Text(true));
}

TEST_F(TableText, RowsCellsAndMarkedAreas) {
  Put(0, 0, gr_dta::ctNumber, 1.5);
  Put(0, 2, gr_dta::ctText, 0, "Žluť"_cz);
  Put(2, 1, gr_dta::ctLogical, 1);
  Put(2, 3, gr_dta::ctArrayError, 0);
  Put(2, 4, gr_dta::ctNumber, 42);
  // Numbers in the cell's own format (the style's here).
  char number[81] = {}, answer[81] = {};
  ASSERT_TRUE(view.PDTA->ReadLayerElem(1, 0, 0));
  view.PDTA->numberList->NumberToStr(1.5, view.PDTA->item.numberFormat, 80, number);
  view.PDTA->numberList->NumberToStr(42, view.PDTA->item.numberFormat, 80, answer);
  EXPECT_STRNE("", number);
  char yes[32] = {};
  view.LogicalValue.GetLogicalString(true, 31, yes);
  // Row 1 has no cells: an empty line; the error cell keeps its TAB.
  const std::string whole = std::string(number) + "\t\t" + "Žluť"_cz + "\r\n\r\n\t" + yes + "\t\t\t" + answer + "\r\n";
  EXPECT_EQ(whole + '\0', Text(false));
  std::string wide;
  for (char c : whole) {
    const char16_t u = qk::Cp1250ToUnicode(static_cast<unsigned char>(c));
    wide += char(u & 0xFF);
    wide += char(u >> 8);
  }
  EXPECT_NE(std::string::npos, wide.find("\x7D\x01", 0, 2));  // Ž is U+017D
  EXPECT_EQ(wide + std::string(2, '\0'), Text(true));

  // Marked areas: the cells outside keep only their separators.
  view.SelectAreas.AddArea(sw_dlg::TTableArea{2, 0, 4, 0, 0, 0});  // C1:E1
  view.SelectAreas.AddArea(sw_dlg::TTableArea{4, 2, 4, 2, 0, 0});  // E3
  EXPECT_EQ(std::string("\t\t") + "Žluť"_cz + "\r\n\r\n\t\t\t\t" + answer + "\r\n" + '\0', Text(false));
  view.SelectAreas.DisposeList();
  view.SelectAreas.AddArea(sw_dlg::TTableArea{10, 10, 12, 12, 0, 0});
  EXPECT_EQ(std::string("\t\t\r\n\r\n\t\t\t\t\r\n") + '\0', Text(false));
}

}  // namespace
