// The table instrument's procedures on areas, sizes and layers called from
// a compiled application: deleting keeps or clears formats by its flags,
// copying refuses a read-only destination and copies sizes alone, moving
// empties the source, filling follows its direction words and refuses
// others, sizes and print areas reach the current and other layers,
// layers are renamed under the table's rules, and every procedure given
// out-of-range or mistyped arguments answers FALSE with the table
// engine's message and leaves the table as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_host.h"
#include "vi_gridbox/table_procedures.h"

namespace {

using vi_gridbox_test::CellItem;
using vi_gridbox_test::CellText;
using vi_gridbox_test::CTestHost;

TEST(TableAreas, DeleteCopyMoveAndFill) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "areas",
      // A1 and A2: a value with a colour; the first loses its value only,
      // the second its format only.
      "        sheet.SetRealValue(1, 1, 1, 7, false, false); sheet.SetIndexColor(1, 1, 1, 'red');\n"
      "        sheet.SetRealValue(1, 2, 1, 8, false, false); sheet.SetIndexColor(1, 2, 1, 'red');\n"
      "        sheet.DeleteCell(1, 1, 1); sheet.DeleteCell(1, 2, 1, false, true);\n"
      "        sheet.SetRealValue(1, 3, 1, 9, false, false); sheet.SetRealValue(1, 4, 2, 9, false, false);\n"
      "        sheet.DeleteArea(1, 3, 1, 4, 2);\n"
      // B10:C11 copied onto E10 (F11 read-only: nothing) and onto H10.
      "        sheet.SetRealValue(1, 10, 2, 1, false, false); sheet.SetRealValue(1, 10, 3, 2, false, false);\n"
      "        sheet.SetRealValue(1, 11, 2, 3, false, false); sheet.SetStringValue(1, 11, 3, 'four', false, false);\n"
      "        sheet.SetIndexColor(1, 10, 2, 'blue');\n"
      "        sheet.SetAttrib(1, 11, 6, 'readonly');\n"
      "        sheet.CopyArea(1, 10, 2, 11, 3, 1, 10, 5, true, true, false);\n"
      "        sheet.CopyArea(1, 10, 2, 11, 3, 1, 10, 8, true, true, false);\n"
      // Sizes alone: column B's width reaches column K, no value does.
      "        sheet.SetWidth(1, 'B', 90); sheet.SetDepth(1, 10, 33);\n"
      "        sheet.CopyArea(1, 10, 2, 11, 3, 1, 20, 11, false, false, true);\n"
      // Onto another layer, values without formats.
      "        sheet.CopyArea(1, 10, 2, 11, 3, 2, 1, 1, true, false, false);\n"
      // B10:C11 moved to B30.
      "        sheet.MoveArea(1, 10, 2, 11, 3, 0, 30, 2);\n"
      // A40 filled down A40:A43; the words and numbers of no direction do nothing.
      "        sheet.SetRealValue(1, 40, 1, 5, false, false); sheet.FillArea('down', 1, 40, 1, 43, 1, true, true);\n"
      "        sheet.SetRealValue(1, 40, 2, 6, false, false);\n"
      "        sheet.FillArea('sideways', 1, 40, 2, 43, 2, true, true);\n"
      "        sheet.FillArea(0, 1, 40, 2, 43, 2, true, true); sheet.FillArea(5, 1, 40, 2, 43, 2, true, true);\n"
      "        sheet.SetRealValue(1, 40, 3, 6, false, false); sheet.SetAttrib(1, 42, 3, 'readonly');\n"
      "        sheet.FillArea('down', 1, 40, 3, 43, 3, true, true);\n");
  ASSERT_NE(t, nullptr) << host.Error;
  EXPECT_FALSE(host.StoppedAfterError());
  dv_grid::CTableView& v = *t->TableView;
  const std::uint32_t red = 127;
  EXPECT_EQ(CellText(v, 1, 0, 0), "A1 empty");
  EXPECT_EQ(CellItem(v, 1, 0, 0).paper.paperColor, red);
  EXPECT_EQ(CellText(v, 1, 1, 0), "A2 number 8");
  EXPECT_EQ(CellItem(v, 1, 1, 0).privateParts & gr_dta::ppPaper, 0);
  EXPECT_EQ(CellText(v, 1, 2, 0), "A3 empty");
  EXPECT_EQ(CellText(v, 1, 3, 1), "B4 empty");

  EXPECT_EQ(vi_gridbox_test::CellLines(v, 2, 2, 1)[0], "A1 empty");
  const struct {
    std::int32_t row, col;
    const char* text;
  } cells[] = {
      {9, 4, "E10 empty"},     {9, 5, "F10 empty"},     {10, 4, "E11 empty"},     {10, 5, "F11 empty"},
      {9, 7, "H10 number 1"},  {9, 8, "I10 number 2"},  {10, 7, "H11 number 3"},  {10, 8, "I11 text four"},
      {19, 10, "K20 empty"},   {19, 11, "L20 empty"},   {9, 1, "B10 empty"},      {10, 2, "C11 empty"},
      {29, 1, "B30 number 1"}, {30, 2, "C31 text four"}, {40, 0, "A41 number 5"}, {42, 0, "A43 number 5"},
      {40, 1, "B41 empty"},    {43, 1, "B44 empty"},    {40, 2, "C41 empty"},
  };
  for (const auto& k : cells) EXPECT_EQ(CellText(v, 1, k.row, k.col), k.text);
  EXPECT_EQ(CellItem(v, 1, 9, 7).paper.paperColor, 127u << 16);   // H10 took B10's blue
  EXPECT_EQ(CellItem(v, 1, 29, 1).paper.paperColor, 127u << 16);  // and B30 by the move
  EXPECT_EQ(CellText(v, 2, 0, 0), "A1 number 1");
  EXPECT_EQ(CellText(v, 2, 1, 1), "B2 text four");
  EXPECT_EQ(CellItem(v, 2, 0, 0).privateParts & gr_dta::ppPaper, 0);
  EXPECT_EQ(v.ColSize.GetSize(10), 90);  // K
  EXPECT_EQ(v.RowSize.GetSize(19), 33);  // row 20
  host.Stop();
}

TEST(TableAreas, SizesSelectionPrintAreaTextColumnsAndLayers) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "layers",
      "        sheet.SetWidth(1, 'D', 80); sheet.GetWidth(1, 'D', c); core.DebugOutput('width', c);\n"
      "        sheet.SetWidth(2, 2, 4, 70); sheet.GetWidth(2, 3, c); core.DebugOutput('other', c);\n"
      "        sheet.GetWidth(1, 3, c); core.DebugOutput('own', c);\n"
      "        sheet.SetDepth(1, 5, 6, 30); sheet.GetDepth(1, 6, c); core.DebugOutput('depth', c);\n"
      "        sheet.SetActivePos(1, 6, 4); core.DebugOutput('active', sheet.GetWidth() * 1000 + sheet.GetDepth());\n"
      "        sheet.SelectArea(1, 2, 2, 3, 3);\n"
      "        sheet.SetPrintArea(1, 2, 2, 5, 4); sheet.SetPrintArea(3, 1, 1, 2, 2); sheet.ClearPrintArea(3);\n"
      "        sheet.SetStringValue(1, 50, 1, 'a text much longer than one column is wide', false, false);\n"
      "        sheet.GetTextCols(1, 50, 1, c, c2); core.DebugOutput('text', c); core.DebugOutput('wide', c2 > 1);\n"
      "        sheet.GetTextCols(1, 51, 2, c, c2); core.DebugOutput('empty', c * 1000 + c2);\n"
      "        core.DebugOutput('rename', sheet.RenameLayer(2, 'Data'));\n"
      "        core.DebugOutput('exists', sheet.ExistLayer('data'));\n"
      "        core.DebugOutput('taken', sheet.RenameLayer(3, 'DATA'));\n"
      "        core.DebugOutput('invalid', sheet.RenameLayer(3, ''));\n"
      "        sheet.SetRealValue('Data', 1, 1, 12, false, false);\n");
  ASSERT_NE(t, nullptr) << host.Error;
  EXPECT_FALSE(host.StoppedAfterError());
  dv_grid::CTableView& v = *t->TableView;
  ASSERT_GE(host.DebugLines.size(), 4u);
  const std::string own = host.DebugLines[2];
  const std::vector<std::string> lines = {"width 80", "other 70", own, "depth 30", "active 80030",
                                          "text 1", "wide true", "empty 2002", "rename true", "exists true", "taken false",
                                          "invalid false", "end"};
  EXPECT_EQ(host.DebugLines, lines);
  EXPECT_NE(own, "own 70");  // the other layer's width stayed there
  EXPECT_EQ(CellText(v, 2, 0, 0), "A1 number 12");
  const sw_dlg::TTableArea block = v.CurrentBlock();
  EXPECT_EQ((std::vector<int>{block.firstRow, block.firstCol, block.lastRow, block.lastCol}),
            (std::vector<int>{1, 1, 2, 2}));
  EXPECT_EQ(v.PrintAreaSet, 1);
  EXPECT_EQ((std::vector<int>{v.PrintArea.firstRow, v.PrintArea.firstCol, v.PrintArea.rowSpan, v.PrintArea.colSpan}),
            (std::vector<int>{1, 1, 3, 2}));
  EXPECT_EQ(v.LayerParams.Layer(3).state.printFlag, 0);
  host.Stop();
}

// Layers appended up to 64 (a taken name replaced by one the table makes)
// and deleted down to the last one, which stays.
TEST(TableAreas, LayersAppendedUpTo64AndDeletedDownToOne) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "layers",
      "        core.DebugOutput('append', sheet.AppendLayer()); core.DebugOutput('last', sheet.GetLastLayer());\n"
      "        n = 'Data'; core.DebugOutput('named', sheet.AppendLayer(n)); core.DebugOutput('name', n);\n"
      "        n = 'data'; core.DebugOutput('again', sheet.AppendLayer(n));\n"
      "        core.DebugOutput('made', n <> 'data'); core.DebugOutput('exists', sheet.ExistLayer(n));\n"
      "        while sheet.GetLastLayer() < 64 do sheet.AppendLayer() end;\n"
      "        core.DebugOutput('full', sheet.AppendLayer()); core.DebugOutput('last', sheet.GetLastLayer());\n"
      "        while sheet.GetLastLayer() > 1 do sheet.DeleteLayer(0) end;\n"
      "        core.DebugOutput('last', sheet.GetLastLayer());\n");
  ASSERT_NE(t, nullptr) << host.Error;
  EXPECT_FALSE(host.StoppedAfterError());
  const std::vector<std::string> lines = {"append true", "last 4",    "named true", "name Data", "again true",
                                          "made true",   "exists true", "full false", "last 64",  "last 1",
                                          "end"};
  EXPECT_EQ(host.DebugLines, lines);
  // The only layer stays; the call does nothing and succeeds.
  EXPECT_TRUE(vi_gridbox_test::Call(*t, vi_gridbox::prDeleteLayer, {vi_gridbox_test::Number(1)}).Succeeded);
  EXPECT_EQ(t->TableView->LayerList.GetLastIndex(), 1);
  host.Stop();
}

// Rows and columns inserted and deleted at a position, the active one or
// on another layer (a count of 0 doing nothing), the cells moving with them.
TEST(TableAreas, RowsAndColumnsMoveTheCells) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "rows",
      "        sheet.SetRealValue(1, 2, 3, 2, false, false); sheet.SetRealValue(1, 1, 2, 12, false, false);\n"
      "        sheet.SetRealValue(2, 2, 1, 22, false, false);\n"
      // Two rows before row 2 (C2 to C4), none for a count of 0.
      "        sheet.InsertRow(2, 2); sheet.InsertRow(2, 0);\n"
      // A column before B (B1 to C1, C4 to D4), then column A deleted on
      // layer 1 (back to B1 and C4).
      "        sheet.InsertCol('B'); sheet.DeleteCol(1, 'A', 1);\n"
      // On layer 2: row 1 deleted there (A2 to A1); layer 1 stays current.
      "        sheet.DeleteRow(2, 1, 1);\n"
      // The active row 3 deleted: C4 to C3.
      "        sheet.SetActivePos(1, 3, 1); sheet.DeleteRow();\n");
  ASSERT_NE(t, nullptr) << host.Error;
  EXPECT_FALSE(host.StoppedAfterError());
  dv_grid::CTableView& v = *t->TableView;
  EXPECT_EQ(v.ActualLayer, 1);
  const struct {
    std::int32_t layer, row, col;
    const char* text;
  } cells[] = {{1, 2, 2, "C3 number 2"}, {1, 3, 2, "C4 empty"}, {1, 3, 3, "D4 empty"}, {1, 1, 2, "C2 empty"},
               {1, 0, 1, "B1 number 12"}, {1, 0, 2, "C1 empty"}, {2, 0, 0, "A1 number 22"}, {2, 1, 0, "A2 empty"}};
  for (const auto& k : cells) EXPECT_EQ(CellText(v, k.layer, k.row, k.col), k.text);
  host.Stop();
}

// Every built procedure that takes a layer, a row or a column, called with
// each of them beyond the table in turn (and with a name that names no
// layer or column): the table engine's message, a call that still succeeds,
// and the same cells, formats and sizes before and after.
TEST(TableAreas, ArgumentsBeyondTheTableAreRefusedAndChangeNothing) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "beyond",
      "        sheet.SetRealValue(1, 1, 1, 1, false, false); sheet.SetIndexColor(1, 1, 2, 'red');\n"
      "        sheet.SetStringValue(1, 2, 1, 'x', false, false);\n");
  ASSERT_NE(t, nullptr) << host.Error;
  dv_grid::CTableView& v = *t->TableView;
  const auto dump = [&] {
    std::vector<std::string> d = vi_gridbox_test::CellLines(v, 3, 3);
    for (std::int32_t layer = 1; layer <= 3; ++layer)
      for (std::int32_t r = 0; r < 3; ++r)
        for (std::int32_t c = 0; c < 3; ++c) {
          const gr_dta::TItem item = CellItem(v, layer, r, c);
          d.push_back(std::to_string(item.paper.paperColor) + "/" + std::to_string(item.attrib) + "/" +
                      std::to_string(item.justify) + "/" + std::to_string(item.borders.side[0].flags));
        }
    d.push_back(std::to_string(v.ColSize.GetSize(0)) + " " + std::to_string(v.RowSize.GetSize(0)));
    d.push_back(std::to_string(v.ActualLayer) + " " + std::to_string(v.ActualRow) + " " + std::to_string(v.ActualCol));
    d.push_back(std::to_string(v.PrintAreaSet) + " " + std::to_string(v.LayerList.GetLastIndex()));
    return d;
  };
  const std::vector<std::string> before = dump();
  // The kinds of the arguments by the letters of the signatures: the
  // parameters the table reads as a layer, a row or a column.
  enum Kind { kLayer, kRow, kCol, kOther };
  const struct {
    qk::DWORD id;
    std::vector<Kind> kinds;
  } calls[] = {
      {vi_gridbox::prSetRealValue, {kLayer, kRow, kCol, kOther, kOther, kOther}},
      {vi_gridbox::prSetIndexColor + 1, {kLayer, kRow, kCol, kRow, kCol, kOther}},
      {vi_gridbox::prSetBorder, {kLayer, kRow, kCol, kOther, kOther, kOther, kOther}},
      {vi_gridbox::prSetAttrib, {kLayer, kRow, kCol, kOther}},
      {vi_gridbox::prSetGridLayer, {kLayer, kOther}},
      {vi_gridbox::prDeleteAreaFlags, {kLayer, kRow, kCol, kRow, kCol, kOther, kOther}},
      {vi_gridbox::prCopyArea, {kLayer, kRow, kCol, kRow, kCol, kLayer, kRow, kCol, kOther, kOther, kOther}},
      {vi_gridbox::prMoveArea, {kLayer, kRow, kCol, kRow, kCol, kLayer, kRow, kCol}},
      {vi_gridbox::prFillArea, {kOther, kLayer, kRow, kCol, kRow, kCol, kOther, kOther}},
      {vi_gridbox::prSetWidthRange, {kLayer, kCol, kCol, kOther}},
      {vi_gridbox::prSetDepth, {kLayer, kRow, kOther}},
      {vi_gridbox::prSetPrintArea, {kLayer, kRow, kCol, kRow, kCol}},
      {vi_gridbox::prSetActivePos, {kLayer, kRow, kCol}},
      {vi_gridbox::prSetActiveLayer, {kLayer}},
      {vi_gridbox::prRenameLayer, {kLayer, kOther}},
      {vi_gridbox::prCreateGraph, {kLayer, kRow, kCol, kOther}},
      {vi_gridbox::prInsertRowLayer, {kLayer, kRow, kOther}},
      {vi_gridbox::prDeleteColLayer, {kLayer, kCol, kOther}},
      {vi_gridbox::prDeleteLayer, {kLayer}},
      {vi_gridbox::prSetGraphArea, {kOther, kLayer, kRow, kCol, kRow, kCol}},
  };
  const struct {
    Kind kind;
    bool name;
    qk::DWORD value;
    const char* text;
    const char* message;
  } bad[] = {
      {kLayer, false, 4, nullptr, "Odkaz na neexistující vrstvu."},
      {kLayer, false, 0xFFFFFFFF, nullptr, "Odkaz na neexistující vrstvu."},
      {kLayer, true, 0, "nowhere", "Odkaz na neexistující vrstvu."},
      {kRow, false, 8193, nullptr, "Odkaz na neexistující řádek."},
      {kRow, false, 0xFFFFFFFF, nullptr, "Špatný typ parametru procedury."},
      {kCol, false, 257, nullptr, "Odkaz na neexistující sloupec."},
      {kCol, true, 0, "IW", "Odkaz na neexistující sloupec."},
  };
  for (const auto& call : calls)
    for (const auto& b : bad)
      for (std::size_t slot = 0; slot < call.kinds.size(); ++slot) {
        if (call.kinds[slot] != b.kind) continue;
        std::vector<qk_def::TValue> a(call.kinds.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
          if (i == slot) {
            if (b.name) qk_def::SetValueString(&a[i], 63, b.text);
            else qk_def::SetValueCard32(&a[i], b.value);
          } else if (i == 0 && call.id == vi_gridbox::prFillArea) {
            qk_def::SetValueString(&a[i], 63, "down");
          } else {
            qk_def::SetValueCard32(&a[i], 1);
          }
        }
        qk_def::TValue result{};
        char error[256] = "";
        EXPECT_TRUE(t->Invoke(call.id, a.data(), result, sizeof error - 1, error))
            << vi_gridbox::TableProcedures[call.id].Signature << " slot " << slot;
        EXPECT_EQ(w32::Cp1250ToUtf8(error), b.message) << vi_gridbox::TableProcedures[call.id].Signature;
        for (qk_def::TValue& x : a) qk_def::DoneValue(&x);
        qk_def::DoneValue(&result);
      }
  EXPECT_EQ(dump(), before);
  host.Stop();
}

// In a running application a rejected argument stops nothing: the call
// does nothing (or answers FALSE), its message goes to the error log, and
// the application's next statements run.
TEST(TableAreas, ARejectedArgumentIsLoggedAndTheApplicationRunsOn) {
  const struct {
    const char* call;
    const char* line;
  } cases[] = {{"sheet.SetIndexColor(9, 1, 1, 'red');", "table sheet : SetIndexColor : Odkaz na neexistující vrstvu."},
               {"sheet.FillArea('down', 1, 1, 1, 9000, 1, true, true);", "table sheet : FillArea : Odkaz na neexistující řádek."},
               {"sheet.SetWidth(1, 'ZZ', 40);", "table sheet : SetWidth : Odkaz na neexistující sloupec."},
               {"sheet.SetRealValue(1, 1, 300, 5, false, false);", "table sheet : SetRealValue : Odkaz na neexistující sloupec."},
               {"core.DebugOutput('width ', sheet.GetWidth(1, 300, c));", "table sheet : GetWidth : Odkaz na neexistující sloupec."},
               {"core.DebugOutput('depth ', sheet.GetDepth(1, 9000, c));", "table sheet : GetDepth : Odkaz na neexistující řádek."}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.call);
    CTestHost host;
    ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
    vi_gridbox_test::CErrorLines::Collect();
    dv_grid::CTableView* view = nullptr;
    ASSERT_TRUE(vi_basic_test::RunText(
        host, "rejected",
        vi_gridbox_test::ProcedureApplication(std::string("        sheet.SetRealValue(1, 1, 1, 3, false, false); ") +
                                              k.call + "\n        sheet.SetRealValue(1, 2, 1, 4, false, false);\n")))
        << host.Error;
    ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
    EXPECT_FALSE(host.StoppedAfterError());
    EXPECT_TRUE(vi_gridbox_test::CErrorLines::Has(k.line));
    for (const std::string& l : host.DebugLines) {
      if (l != "end") {
        EXPECT_TRUE(l == "width  false" || l == "depth  false") << l;
      }
    }
    vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "sheet");
    ASSERT_TRUE(t != nullptr && (view = t->TableView) != nullptr);
    EXPECT_EQ(CellText(*view, 1, 0, 0), "A1 number 3");
    EXPECT_EQ(CellText(*view, 1, 1, 0), "A2 number 4");
    EXPECT_EQ(CellItem(*view, 1, 0, 0).privateParts & gr_dta::ppPaper, 0);
    // Nothing reached the last column in place of the one named.
    EXPECT_EQ(CellText(*view, 1, 0, 255).substr(2), " empty");
    host.Stop();
  }
}

}  // namespace
