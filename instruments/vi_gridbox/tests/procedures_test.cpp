// The table instrument's procedures: every signature of the table resolves
// to its id, and calls from a compiled
// application's sequencer read and write cells, answer the cell kinds,
// the active cell and the editable state; a rejected layer argument leaves
// the table as it was and logs the table engine's message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_host.h"
#include "qk_vinst/methods.h"
#include "vi_gridbox/table_procedures.h"

namespace {

using vi_gridbox_test::CTestHost;

using vi_gridbox_test::ProcedureApplication;

TEST(TableProcedures, EverySignatureResolvesToItsId) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile("instrument\n  table t; end_table;\nend_instrument;\n")) << c.FirstMessage();
  qk_vinst::CInstrument* t = c.Instrument("t");
  ASSERT_NE(t, nullptr);
  for (qk::DWORD id = 0; id < vi_gridbox::kTableProcedures; ++id) {
    const vi_gridbox::TTableProcedure& p = vi_gridbox::TableProcedures[id];
    // A call's signature: a real where the table takes any value.
    std::string call = p.Signature;
    for (char& ch : call)
      if (ch == '*') ch = 'R';
    char declared[64] = "";
    const qk::DWORD found = t->GetIdOfName(qk::DWORD(call.size()), call.c_str(), true, sizeof declared - 1, declared);
    EXPECT_EQ(found, id) << p.Signature;
    EXPECT_STREQ(declared, p.Signature);
  }
  EXPECT_EQ(vi_gridbox::prSetRealValue, 131u);
  EXPECT_EQ(vi_gridbox::prGetCellType, 30u);
}

TEST(TableProcedures, CellValuesKindsActiveCellAndState) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  const std::filesystem::path pdf = host.RunDir / "procedure.pdf";
  ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  ASSERT_TRUE(vi_basic_test::RunText(
      host, "calls",
      ProcedureApplication(
          "        sheet.SetRealValue(1, 2, 'B', 4.5, false, false);\n"
          "        sheet.SetStringValue(0, 3, 2, 'abc', false, false);\n"
          "        sheet.SetBooleanValue(1, 4, 'b', true, false, false);\n"
          "        sheet.GetRealValue(1, 2, 2, r); core.DebugOutput('real ', r);\n"
          "        sheet.GetStringValue(1, 2, 2, s); core.DebugOutput('text ', s);\n"
          "        sheet.GetStringValue(1, 9, 9, s); core.DebugOutput('empty ', s);\n"
          "        sheet.GetBooleanValue(1, 4, 2, b); core.DebugOutput('boolean ', b);\n"
          "        sheet.GetTypeOfCell(1, 3, 2, c); core.DebugOutput('kind ', c);\n"
          "        sheet.GetCellType(1, 2, 2, c); core.DebugOutput('type ', c);\n"
          "        core.DebugOutput('number ', sheet.IsNumber(1, 2, 2));\n"
          "        core.DebugOutput('text? ', sheet.IsText(1, 2, 2));\n"
          "        core.DebugOutput('blank ', sheet.IsBlank(1, 7, 7));\n"
          "        core.DebugOutput('logical ', sheet.IsBoolean(1, 4, 2));\n"
          "        sheet.GetActivePos(c, c2, c3); core.DebugOutput('active ', c * 10000 + c2 * 100 + c3);\n"
          "        core.DebugOutput('last layer ', sheet.GetLastLayer());\n"
          "        sheet.SetEditable(true); sheet.GetEditable(b); core.DebugOutput('editable ', b);\n"
          "        sheet.SetDVLogPos('C', 5); sheet.PaintGraphs(); sheet.PrintTable(true);\n")))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  EXPECT_FALSE(host.StoppedAfterError());
  const std::vector<std::string> expected = {
      "real  4.5",   "text  4.5",     "empty  ",     "boolean  true", "kind  3",
      "type  10",    "number  true",  "text?  false", "blank  true",   "logical  true",
      "active  10101", "last layer  3", "editable  true", "end"};
  EXPECT_EQ(host.DebugLines, expected);
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "sheet");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 0, 2, 1), "B3 text abc");
  EXPECT_EQ(t->Editable, 1);
  // The view scrolled to C5, and the table printed in landscape.
  EXPECT_EQ(t->TableView->LogPos, (vdata::TLogCoord{2, 4}));
  ::unsetenv("QK_PRINT_FILE");
  EXPECT_TRUE(std::filesystem::exists(pdf));
  ASSERT_NE(t->TableView->PrintParam, nullptr);
  EXPECT_NE(t->TableView->PrintParam->Options & vi_dvgrid::kPrintLandscape, 0u);
  host.Stop();
}

// The last row and layer 0 stop the active cell (the columns and layers
// are run through in the formats' tests), and a layer is named by its
// name, trimmed and in any case.
TEST(TableProcedures, TheLastRowStopsTheActiveCellAndALayerIsFoundByItsName) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "moves",
      "        sheet.SetActivePos(1, 8192, 4); core.DebugOutput('next row ', sheet.SetNextRow());\n"
      "        core.DebugOutput('row ', sheet.GetActiveRow());\n"
      "        core.DebugOutput('first row ', sheet.SetFirstRow());\n"
      "        core.DebugOutput('at ', sheet.GetActiveRow() * 1000 + sheet.GetActiveCol());\n"
      "        core.DebugOutput('layer 0 ', sheet.SetActiveLayer(0));\n"
      "        sheet.RenameLayer(2, 'Plan'); sheet.SetRealValue(' pLAN ', 1, 1, 7, false, false);\n");
  ASSERT_NE(t, nullptr) << host.Error;
  EXPECT_FALSE(host.StoppedAfterError());
  const std::vector<std::string> expected = {"next row  false", "row  8192", "first row  true", "at  1004",
                                             "layer 0  false", "end"};
  EXPECT_EQ(host.DebugLines, expected);
  EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 2, 0, 0), "A1 number 7");
  host.Stop();
}

// A layer named by a name no layer has, and a row beyond the table: the
// call succeeds with the table engine's message in the buffer and in the
// error log, and the table is the same before and after.
TEST(TableProcedures, ARejectedArgumentIsLoggedAndLeavesTheTable) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "rejected",
                                     ProcedureApplication("        sheet.SetRealValue(1, 1, 1, 1, false, false);\n")))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "sheet");
  ASSERT_NE(t, nullptr);
  const std::vector<std::string> before = vi_gridbox_test::CellLines(*t->TableView, 3, 3);
  EXPECT_EQ(before[0], "A1 number 1");
  vi_gridbox_test::CErrorLines::Collect();
  const struct {
    const char* layer;  // a name, or null for layer 1
    qk::DWORD row;
    const char* message;
  } cases[] = {{"nowhere", 2, "Odkaz na neexistující vrstvu."}, {"", 2, "Odkaz na neexistující vrstvu."},
               {nullptr, 8193, "Odkaz na neexistující řádek."}};
  for (const auto& k : cases) {
    qk_def::TValue a[6] = {};
    if (k.layer != nullptr) qk_def::SetValueString(&a[0], 63, k.layer);
    else qk_def::SetValueCard32(&a[0], 1);
    qk_def::SetValueCard32(&a[1], k.row);
    qk_def::SetValueCard32(&a[2], 2);
    qk_def::SetValueLongReal(&a[3], 5);
    qk_def::SetValueBoolean(&a[4], false);
    qk_def::SetValueBoolean(&a[5], false);
    qk_def::TValue result{};
    char error[256] = "";
    EXPECT_TRUE(t->Invoke(vi_gridbox::prSetRealValue, a, result, sizeof error - 1, error));
    EXPECT_EQ(w32::Cp1250ToUtf8(error), k.message);
    EXPECT_TRUE(vi_gridbox_test::CErrorLines::Has(std::string("table sheet : SetRealValue : ") + k.message));
    for (qk_def::TValue& v : a) qk_def::DoneValue(&v);
  }
  EXPECT_EQ(vi_gridbox_test::CellLines(*t->TableView, 3, 3), before);
  host.Stop();
}

// In the error state every procedure but ClearError answers TRUE and does
// nothing; ClearError ends the state and gives the table its editable
// flag back.
TEST(TableProcedures, TheErrorStateHoldsTheProceduresUntilClearError) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(
      host, "erring",
      "var\n  count : real {init_value = 0};\n  whole : integer {init_value = 0};\n  e : real {init_value = 0};\n"
      "end_var;\ntimer\n  sequencer steps;\n    timer = 0.05;\n    procedure OnActivate();\n    begin\n"
      "      count = count + 1;\n      if count = 3 then core.DebugOutput('end') end\n    end_procedure;\n"
      "  end_sequencer;\n  sequencer rec; procedure OnActivate(); begin e = e + 1 end_procedure; end_sequencer;\n"
      "end_timer;\ninstrument\n  panel main; owner = background; position = 0, 0, 200, 100; end_panel;\n"
      "  table sheet; owner = main; position = 0, 0, 200, 100; timer = steps;\n"
      "    table_description; editable = true; end_table_description;\n"
      "    item_element; get_data; row = 1; column = 1; data_element = whole; end_item_element;\n"
      "    errors; receivers = rec; end_errors;\n  end_table;\nend_instrument;\n"))
      << host.Error;
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "sheet");
  ASSERT_NE(t, nullptr);
  // A number in A1, as a user would have typed it, which the integer
  // element cannot take.
  sw_dta::CDataTable& d = *t->TableView->PDTA;
  d.SeekLayerElem(t->TableView->ActualLayer, 0, 0);
  d.GetElem();
  d.item.type = gr_dta::ctNumber;
  gr_dta::SetItemReal(d.item, 2.5);
  ASSERT_TRUE(d.PutElem());
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return t->ErrorState != 0; }));
  EXPECT_EQ(t->Editable, 0);
  qk_def::TValue a[6] = {};
  qk_def::SetValueCard32(&a[0], 1);
  qk_def::SetValueCard32(&a[1], 2);
  qk_def::SetValueCard32(&a[2], 2);
  qk_def::SetValueLongReal(&a[3], 5);
  qk_def::SetValueBoolean(&a[4], false);
  qk_def::SetValueBoolean(&a[5], false);
  qk_def::TValue result{};
  char error[256] = "";
  EXPECT_TRUE(t->Invoke(vi_gridbox::prSetRealValue, a, result, sizeof error - 1, error));
  EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 0, 1, 1), "B2 empty");
  EXPECT_TRUE(t->Invoke(vi_gridbox::prClearError, nullptr, result, sizeof error - 1, error));
  EXPECT_EQ(t->ErrorState, 0);
  EXPECT_EQ(t->Editable, 1);
  EXPECT_TRUE(t->Invoke(vi_gridbox::prSetRealValue, a, result, sizeof error - 1, error));
  EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 0, 1, 1), "B2 number 5");
  host.Stop();
}

}  // namespace
