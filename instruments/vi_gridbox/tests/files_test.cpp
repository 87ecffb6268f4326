// The table instrument's files in running applications: a table saved on
// its save_file condition under save_file_name (the extension TBW added)
// and without one as TBL_DUMP.TBW beside the application, both read back
// by a table view of their own to the same cells; saves into a folder
// that cannot be made log the failure once, with the file's name and the
// reason, and the run goes on; a template file opened as the document's
// mask; a user's entry in a cell (the data model's write with its change
// events on, as the view's editing writes it) calling OnCellDataEntered
// with the cell's layer, row and column, while the bindings' own writes
// call nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "table_host.h"

namespace {

namespace fs = std::filesystem;
using vi_gridbox_test::CErrorLines;
using vi_gridbox_test::CTestHost;

constexpr vcore::TRect kReaderRect{0, 0, 400, 200};

std::string TimedApplication(const std::string& tables, int steps = 4) {
  return "var\n  count : real {init_value = 0};\nend_var;\n"
         "timer\n  sequencer steps;\n    timer = 0.05;\n    procedure OnActivate();\n    begin\n"
         "      count = count + 1;\n      if count = " +
         std::to_string(steps) +
         " then core.DebugOutput('end') end\n    end_procedure;\n  end_sequencer;\nend_timer;\n"
         "instrument\n  panel main; owner = background; position = 0, 0, 200, 200; end_panel;\n" +
         tables + "end_instrument;\n";
}

// A table of its own making, with the first cells of a file.
std::vector<std::string> CellsOfFile(const fs::path& file) {
  dv_grid::CTableView reader;
  reader.Init(dv_grid::kMaxRows, dv_grid::kMaxCols, kReaderRect);
  char err[64] = "";
  const std::string path = file.string();
  std::vector<std::string> cells;
  if (reader.Open(qk::DWORD(path.size()), path.c_str(), sizeof err - 1, err))
    cells = vi_gridbox_test::CellLines(reader, 2, 3);
  reader.Done();
  return cells;
}

TEST(TableFiles, SavedOnItsConditionAndReadBackToTheSameCells) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  const std::string body =
      "    item_expr; condition = count <= 2; row = 1; column = 1; expression = count * 1.5; end_item_expr;\n"
      "    item_expr; condition = count <= 2; row = 1; column = 2; expression = 'řádek'; end_item_expr;\n"
      "    item_expr; condition = count <= 2; row = 2; column = 3; expression = count > 1; end_item_expr;\n";
  ASSERT_TRUE(vi_basic_test::RunText(
      host, "files",
      TimedApplication("  table named; owner = main; position = 0, 0, 200, 100; timer = steps;\n"
                       "    table_description; save_file_name = 'saved'; save_file = count = 3;\n"
                       "    end_table_description;\n" +
                       body +
                       "  end_table;\n"
                       "  table dumped; owner = main; position = 0, 100, 200, 100; timer = steps;\n"
                       "    table_description; save_file = count = 3; end_table_description;\n" +
                       body + "  end_table;\n")))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  EXPECT_FALSE(host.StoppedAfterError());
  const std::vector<std::string> expected = {"A1 number 3", "B1 text řádek", "C1 empty",
                                             "A2 empty",    "B2 empty",      "C2 logical 1"};
  vi_gridbox::CTableInstrument* named = vi_gridbox_test::Table(host, "main", "named");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(vi_gridbox_test::CellLines(*named->TableView, 2, 3), expected);
  EXPECT_EQ(CellsOfFile(host.RunDir / "saved.TBW"), expected);
  EXPECT_EQ(CellsOfFile(host.RunDir / "TBL_DUMP.TBW"), expected);
  host.Stop();
}

// Saves on every step from the second into a folder that cannot be made
// and under a name of a format the plug-in only reads: each table's failure
// is logged once with the file's name and the reason, and the application
// runs on to its end.
TEST(TableFiles, AFailedSaveIsLoggedOnceAndTheRunGoesOn) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  std::error_code e;
  fs::create_symlink(fs::path(QK_RUN_DIR) / "grid_io.so", host.RunDir / "grid_io.so", e);
  CErrorLines::Collect();
  // A file stands where the folder should be.
  const fs::path blocked = host.RunDir / "blocked";
  std::ofstream(blocked) << "x";
  const std::string target = (blocked / "saved").string();
  const auto table = [](const std::string& name, const std::string& file) {
    return "  table " + name + "; owner = main; position = 0, 0, 200, 100; timer = steps;\n"
           "    table_description; save_file_name = '" + file +
           "'; save_file = count >= 2; end_table_description;\n"
           "    item_expr; row = 1; column = 1; expression = 1; end_item_expr;\n"
           "  end_table;\n";
  };
  ASSERT_TRUE(vi_basic_test::RunText(
      host, "failing", TimedApplication(table("t", target) + table("old", (host.RunDir / "old.tbl").string()), 8)))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  EXPECT_FALSE(host.StoppedAfterError());
  struct TCase {
    std::string Table, File, Reason;
  };
  for (const TCase& c : {TCase{"t", "saved.TBW", ""}, TCase{"old", "old.tbl", "Nepodporovaný formát."}}) {
    std::vector<std::string> failures;
    for (const std::string& l : CErrorLines::Lines())
      if (l.find("table " + c.Table + " : Tabulku se nepodařilo uložit do souboru ") != std::string::npos)
        failures.push_back(l);
    ASSERT_EQ(failures.size(), 1u) << c.Table << " " << testing::PrintToString(CErrorLines::Lines());
    // The redirection writes the path with its own separators; the reason
    // follows it in brackets.
    std::string line = failures[0];
    std::replace(line.begin(), line.end(), '\\', '/');
    EXPECT_NE(line.find("/" + c.File + " (" + c.Reason), std::string::npos) << line;
    EXPECT_EQ(line.back(), ')') << line;
  }
  EXPECT_FALSE(fs::exists(target + ".TBW"));
  EXPECT_FALSE(fs::exists(host.RunDir / "old.tbl"));
  host.Stop();
}

// OpenTable of a CSV file longer than the table: the rows that fit, the
// call's TRUE, and the rows left out told in the error log.
TEST(TableFiles, ACsvFileLongerThanTheTableLogsTheRowsLeftOut) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  std::error_code e;
  fs::create_symlink(fs::path(QK_RUN_DIR) / "grid_io.so", host.RunDir / "grid_io.so", e);
  const fs::path dir = vi_basic_test::NewTempFolder("table_long_csv");
  const fs::path file = dir / "long.csv";
  {
    std::ofstream out(file, std::ios::binary);
    for (int i = 0; i < 8195; ++i) out << i << "\r\n";
  }
  CErrorLines::Collect();
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "long", "        sheet.OpenTable('" + file.string() + "', b); core.DebugOutput('opened ', b);\n");
  ASSERT_NE(t, nullptr) << host.Error;
  EXPECT_FALSE(host.StoppedAfterError());
  EXPECT_EQ(host.DebugLines, (std::vector<std::string>{"opened  true", "end"}));
  EXPECT_TRUE(CErrorLines::Has("table sheet : Tabulka má jen 8192 řádků, vynechané řádky souboru: 3"));
  EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 0, 8191, 0), "A8192 number 8191");
  host.Stop();
  fs::remove_all(dir);
}

// A CSV saved by the instrument's procedure asks for no code page; the
// same view saved as a user saves it from its menu asks (and the answer
// "cancel" writes nothing).
TEST(TableFiles, OnlyTheUsersOwnSaveOfTheTableAsksForACodePage) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  std::error_code e;
  fs::create_symlink(fs::path(QK_RUN_DIR) / "grid_io.so", host.RunDir / "grid_io.so", e);
  const fs::path dir = vi_basic_test::NewTempFolder("table_csv_question");
  const fs::path script = dir / "answers.txt", procedure = dir / "procedure.csv", user = dir / "user.csv";
  const auto answerCancel = [&] { std::ofstream(script) << "cancel\n"; };
  answerCancel();
  ::setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::RunCalls(
      host, "saved",
      "        sheet.SetRealValue(1, 1, 1, 3, false, false); sheet.SaveTable('" + procedure.string() + "');\n");
  ASSERT_NE(t, nullptr) << host.Error;
  EXPECT_TRUE(fs::exists(procedure));
  answerCancel();
  char message[64] = "";
  (void)t->TableView->Save(qk::DWORD(user.string().size()), user.c_str(), sizeof message - 1, message);
  ::unsetenv("QK_DIALOG_ANSWERS");
  EXPECT_FALSE(fs::exists(user)) << "the user's save was not asked";
  host.Stop();
  fs::remove_all(dir);
}

TEST(TableFiles, ATemplateIsTheDocumentsMask) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  {
    dv_grid::CTableView mask;
    mask.Init(dv_grid::kMaxRows, dv_grid::kMaxCols, kReaderRect);
    sw_dta::CDataTable& t = *mask.PDTA;
    t.SeekLayerElem(1, 0, 0);
    t.GetElem();
    t.item.type = gr_dta::ctText;
    gr_dta::SetItemText(t.item, "maska");
    ASSERT_TRUE(t.PutElem());
    const std::string path = (host.RunDir / "MASK.TBW").string();
    char err[64] = "";
    ASSERT_TRUE(mask.Save(qk::DWORD(path.size()), path.c_str(), sizeof err - 1, err)) << err;
    mask.Done();
  }
  ASSERT_TRUE(vi_basic_test::RunText(
      host, "masked",
      TimedApplication("  table t; owner = main; position = 0, 0, 200, 100; timer = steps;\n"
                       "    table_description; template_file = 'mask.tbw'; end_table_description;\n"
                       "    item_expr; row = 2; column = 2; expression = 7; end_item_expr;\n"
                       "  end_table;\n")))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 0, 0, 0), "A1 text maska");
  EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 0, 1, 1), "B2 number 7");
  EXPECT_GE(t->TableLayers, 1u);
  host.Stop();
}

// A template with the formula B1 = A1 * 2: the table recalculates after a
// record with recalculate (the default) wrote A1, and not after one with
// recalculate = false.
TEST(TableFiles, TheTableRecalculatesOnlyWhenARecordAsksForIt) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  {
    dv_grid::CTableView mask;
    mask.Init(dv_grid::kMaxRows, dv_grid::kMaxCols, kReaderRect);
    char msg[81] = "";
    ASSERT_EQ(1, mask.Expression.AddExprList(1, 0, 1, 255, "=A1*2", 80, msg)) << msg;
    const std::string path = (host.RunDir / "formula.TBW").string();
    char err[64] = "";
    ASSERT_TRUE(mask.Save(qk::DWORD(path.size()), path.c_str(), sizeof err - 1, err)) << err;
    mask.Done();
  }
  const std::string table = "    table_description; template_file = 'formula.tbw'; end_table_description;\n"
                            "    item_expr; condition = count <= 2; row = 1; column = 1; expression = count;\n";
  ASSERT_TRUE(vi_basic_test::RunText(
      host, "formulas",
      TimedApplication("  table plain; owner = main; position = 0, 0, 200, 100; timer = steps;\n" + table +
                       "    end_item_expr;\n  end_table;\n"
                       "  table still; owner = main; position = 0, 100, 200, 100; timer = steps;\n" + table +
                       "    recalculate = false; end_item_expr;\n  end_table;\n")))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  vi_gridbox::CTableInstrument* plain = vi_gridbox_test::Table(host, "main", "plain");
  vi_gridbox::CTableInstrument* still = vi_gridbox_test::Table(host, "main", "still");
  ASSERT_TRUE(plain != nullptr && still != nullptr);
  EXPECT_EQ(vi_gridbox_test::CellText(*plain->TableView, 0, 0, 0), "A1 number 2");
  EXPECT_EQ(vi_gridbox_test::CellText(*plain->TableView, 0, 0, 1), "B1 number 4");
  EXPECT_EQ(vi_gridbox_test::CellText(*still->TableView, 0, 0, 0), "A1 number 2");
  EXPECT_EQ(vi_gridbox_test::CellText(*still->TableView, 0, 0, 1), "B1 number 0");
  host.Stop();
}

// The print condition prints the table once (the framework's print job
// writes its pages into the file QK_PRINT_FILE names), and the printing
// element has followed the document's printing state back to FALSE.
TEST(TableFiles, ThePrintConditionPrintsTheTable) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  const fs::path pdf = host.RunDir / "printed.pdf";
  ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  ASSERT_TRUE(vi_basic_test::RunText(
      host, "printed",
      "var\n  count : real {init_value = 0};\n  busy : boolean {init_value = true};\nend_var;\n"
      "timer\n  sequencer steps;\n    timer = 0.05;\n    procedure OnActivate();\n    begin\n"
      "      count = count + 1;\n      if count = 4 then core.DebugOutput('tisk ', busy); core.DebugOutput('end') end\n"
      "    end_procedure;\n  end_sequencer;\nend_timer;\n"
      "instrument\n  panel main; owner = background; position = 0, 0, 200, 200; end_panel;\n"
      "  table t; owner = main; position = 0, 0, 200, 100; timer = steps;\n"
      "    table_description; print = count = 2; printing = busy; end_table_description;\n"
      "    item_expr; row = 1; column = 1; expression = 'tisk'; end_item_expr;\n"
      "  end_table;\nend_instrument;\n"))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  ::unsetenv("QK_PRINT_FILE");
  EXPECT_TRUE(vi_basic_test::HasLine(host, "tisk  false"));
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_GT(fs::exists(pdf) ? fs::file_size(pdf) : 0u, 0u);
  host.Stop();
}

// A print asked for while the view prints is not started again; once the
// view is done, the next one prints.
TEST(TableFiles, APrintAskedForWhileTheViewPrintsIsNotSentAgain) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "reprint",
                                     TimedApplication("  table t; owner = main; position = 0, 0, 200, 100;\n"
                                                      "    item_expr; row = 1; column = 1; expression = 'tisk';"
                                                      " end_item_expr;\n  end_table;\n")))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "t");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->TableView, nullptr);
  const fs::path pdf = host.RunDir / "reprint.pdf";
  ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  t->TableView->view::CView::State |= view::sfPrinting;
  EXPECT_TRUE(vi_gridbox_test::Call(*t, vi_gridbox::prPrintTable, {}).Succeeded);
  EXPECT_FALSE(fs::exists(pdf));
  t->TableView->view::CView::State &= ~view::sfPrinting;
  EXPECT_TRUE(vi_gridbox_test::Call(*t, vi_gridbox::prPrintTable, {}).Succeeded);
  ::unsetenv("QK_PRINT_FILE");
  EXPECT_TRUE(fs::exists(pdf));
  EXPECT_FALSE(t->TableView->DocumentPrinting());
  host.Stop();
}

// What the view's editing does when the user has typed a value into the
// cursor's cell: the data model stores it and sends its change events.
void TypeIntoCell(dv_grid::CTableView& v, std::int32_t row, std::int32_t col, double value) {
  v.ActualRow = row;
  v.ActualCol = col;
  sw_dta::CDataTable& t = *v.PDTA;
  t.SeekLayerElem(v.ActualLayer, row, col);
  t.GetElem();
  t.item.type = gr_dta::ctNumber;
  gr_dta::SetItemReal(t.item, value);
  ASSERT_TRUE(t.PutElem());
  t.SendEvent();
}

TEST(TableFiles, AnEntryInACellCallsOnCellDataEntered) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  const auto dir = vi_basic_test::NewTempFolder("table_entry");
  ASSERT_TRUE(host.Run(vi_gridbox_test::CopyFixture("table_run.qk", dir))) << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  // The bindings' writes called nothing.
  EXPECT_TRUE(vi_basic_test::HasLine(host, "zápisy  0"));
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "sheet");
  ASSERT_NE(t, nullptr);
  TypeIntoCell(*t->TableView, 2, 3, 42);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return vi_basic_test::HasLine(host, "zadáno  3004"); }));
  host.Stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
