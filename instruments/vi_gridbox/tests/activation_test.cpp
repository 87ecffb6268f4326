// The activation of the table instrument's bindings, case by case: each
// case is a small application compiled and run on the test host, whose
// sequencer times the table three times; the cells it should have
// written (or left empty) and the lines its procedures logged are
// compared. Then the error record of a number cell read into an integer
// element, reaching a receiver, and without receivers the run-time error
// that stops the application.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "table_host.h"

namespace {

using vi_gridbox_test::CTestHost;

// The application around a table section's body (and further instruments).
std::string Application(const std::string& body, const std::string& more = "") {
  return "var\n"
         "  count : real {init_value = 0};\n"
         "  whole : integer {init_value = 0};\n"
         "  back : real {init_value = -1};\n"
         "  arr : array[ 1..5 ] of real {init_value = 0};\n"
         "  e_layer : real {init_value = -1}; e_row : real {init_value = -1}; e_col : real {init_value = -1};\n"
         "  e_qk : real {init_value = -1}; e_tt : real {init_value = -1}; e_item : real {init_value = -1};\n"
         "  e_index : real {init_value = -1};\n"
         "end_var;\n"
         "timer\n"
         "  sequencer steps;\n"
         "    timer = 0.05;\n"
         "    procedure OnActivate();\n"
         "    begin\n"
         "      count = count + 1;\n"
         "      arr[1] = 11; arr[2] = 22; arr[3] = 33; arr[4] = 44; arr[5] = 55;\n"
         "      if count = 4 then core.DebugOutput('end') end\n"
         "    end_procedure;\n"
         "  end_sequencer;\n"
         "  sequencer rec;\n"
         "    procedure OnActivate();\n"
         "    begin\n"
         "      if e_tt < 0 then return end;\n"
         "      core.DebugOutput('vrstva ', e_layer); core.DebugOutput('řádek ', e_row);\n"
         "      core.DebugOutput('sloupec ', e_col); core.DebugOutput('typ ', e_qk);\n"
         "      core.DebugOutput('typ tabulky ', e_tt); core.DebugOutput('záznam ', e_item);\n"
         "      core.DebugOutput('index ', e_index)\n"
         "    end_procedure;\n"
         "  end_sequencer;\n"
         "end_timer;\n"
         "instrument\n"
         "  panel main; owner = background; position = 0, 0, 200, 100; end_panel;\n"
         "  table sheet;\n"
         "    owner = main; position = 0, 0, 200, 100; timer = steps;\n" +
         body + "  end_table;\n" + more + "end_instrument;\n";
}

struct TCase {
  const char* Name;
  std::string Body;
  // Cells (row, column from 1) and what they hold.
  std::vector<std::pair<std::pair<int, int>, std::string>> Cells;
  std::vector<std::string> Lines;  // the log without "end"
};

std::vector<std::string> WithoutEnd(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l != "end") out.push_back(l);
  return out;
}

TEST(TableActivation, TheCasesOfTheBindings) {
  const std::vector<TCase> cases = {
      {"a false condition writes nothing",
       "item_expr; condition = false; row = 1; column = 1; expression = 5; end_item_expr;\n",
       {{{1, 1}, "A1 empty"}},
       {}},
      {"without a condition the record is written on every activation",
       "item_expr; row = 1; column = 1; expression = 9; end_item_expr;\n"
       "item_expr; row = 1; column = 2; expression = 'text'; end_item_expr;\n"
       "item_expr; row = 1; column = 3; expression = count > 0; end_item_expr;\n",
       {{{1, 1}, "A1 number 9"}, {{1, 2}, "B1 text text"}, {{1, 3}, "C1 logical 1"}},
       {}},
      {"a record without an expression writes nothing",
       "item_expr; row = 1; column = 1; end_item_expr;\n",
       {{{1, 1}, "A1 empty"}},
       {}},
      {"row -1 is the last row, row 0 writes nothing",
       "item_expr; row = -1; column = 1; expression = 3; end_item_expr;\n"
       "item_expr; row = 0; column = 2; expression = 4; end_item_expr;\n"
       "item_expr; row = 1; column = 0; expression = 4; end_item_expr;\n",
       {{{8192, 1}, "A8192 number 3"}, {{1, 2}, "B1 empty"}, {{1, 1}, "A1 empty"}, {{8192, 2}, "B8192 empty"}},
       {}},
      {"an editable table is not written",
       "table_description; editable; end_table_description;\n"
       "item_expr; row = 1; column = 1; expression = 5; end_item_expr;\n"
       "item_element; row = 2; column = 1; data_element = count; end_item_element;\n",
       {{{1, 1}, "A1 empty"}, {{2, 1}, "A2 empty"}},
       {}},
      {"an array from index 2 to 4 by rows writes three cells of a row",
       "item_element; row = 2; column = 3; data_element = arr; arrays_access = rows;\n"
       "  index_from = 2; index_to = 4; end_item_element;\n",
       {{{2, 2}, "B2 empty"}, {{2, 3}, "C2 number 22"}, {{2, 4}, "D2 number 33"}, {{2, 5}, "E2 number 44"},
        {{2, 6}, "F2 empty"}, {{3, 3}, "C3 empty"}},
       {}},
      {"an array by columns runs down a column",
       "item_element; row = 2; column = 1; data_element = arr; arrays_access = columns;\n"
       "  index_from = 1; index_to = 2; end_item_element;\n",
       {{{2, 1}, "A2 number 11"}, {{3, 1}, "A3 number 22"}, {{2, 2}, "B2 empty"}},
       {}},
      {"a number cell read back into a real element",
       "item_expr; row = 1; column = 1; expression = 4.5; end_item_expr;\n"
       "item_element; get_data; row = 1; column = 1; data_element = back; end_item_element;\n"
       "item_element; row = 1; column = 2; data_element = back; end_item_element;\n",
       // The second activation writes what the first read back.
       {{{1, 1}, "A1 number 4.5"}, {{1, 2}, "B1 number 4.5"}},
       {}},
      {"a number cell never fills an integer element: the error record reaches the receiver",
       "item_expr; row = 1; column = 1; expression = 4.5; end_item_expr;\n"
       "item_element; row = 2; column = 1; data_element = count; end_item_element;\n"
       "item_element; get_data; row = 1; column = 1; data_element = whole; end_item_element;\n"
       "errors; receivers = rec; error_layer = e_layer; error_row = e_row; error_column = e_col;\n"
       "  qk_type = e_qk; table_type = e_tt; item = e_item; index = e_index; end_errors;\n",
       // The error state holds: the later activations write nothing more.
       {{{1, 1}, "A1 number 4.5"}, {{2, 1}, "A2 number 1"}},
       {"vrstva  0", "řádek  1", "sloupec  1", "typ  7", "typ tabulky  10", "záznam  1", "index  4294967295"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CTestHost host;
    ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
    ASSERT_TRUE(vi_basic_test::RunText(host, "case", Application(c.Body))) << host.Error;
    ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
    EXPECT_FALSE(host.StoppedAfterError());
    vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "sheet");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->TableView, nullptr);
    for (const auto& [cell, text] : c.Cells)
      EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 0, cell.first - 1, cell.second - 1), text);
    EXPECT_EQ(WithoutEnd(host.DebugLines), c.Lines);
    host.Stop();
  }
}

// A value written on activation shows at once where the table shows its
// active cell: the edit line of its tool bar reads the cell again.
TEST(TableActivation, AWrittenActiveCellShowsInTheEditLine) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(host, "case",
                                     Application("table_description; table_look = tool_bar; end_table_description;\n"
                                                 "item_expr; row = 1; column = 1; expression = count * 7;\n"
                                                 "end_item_expr;\n")))
      << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "sheet");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->TableView, nullptr);
  ASSERT_NE(t->TableView->PEditLine, nullptr);
  ASSERT_NE(t->TableView->PEditLine->Box(), nullptr);
  const std::string cell = vi_gridbox_test::CellText(*t->TableView, 0, 0, 0);
  ASSERT_EQ(cell.rfind("A1 number ", 0), 0u) << cell;
  EXPECT_EQ(t->TableView->PEditLine->Box()->Text(), cell.substr(std::strlen("A1 number ")));
  host.Stop();
}

// Without receivers a cell that does not fit its element stops the
// application with the instrument's message.
TEST(TableActivation, AReadErrorWithoutReceiversStopsTheApplication) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  vi_gridbox_test::CErrorLines::Collect();
  ASSERT_TRUE(vi_basic_test::RunText(host, "case",
                                     Application("item_expr; row = 1; column = 1; expression = 'a'; end_item_expr;\n"
                                                 "item_element; get_data; row = 1; column = 1; data_element = back;\n"
                                                 "end_item_element;\n")))
      << host.Error;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return host.StoppedAfterError(); }));
  EXPECT_TRUE(vi_gridbox_test::CErrorLines::Has("Chyba v přístroji - chyba při vyhodnocení výrazu"));
}

// A buffer element moves as a whole: the test puts reals into it (the
// language does not index buffers); its elements 1 to 3 are written by
// rows into B3 to D3, a range reaching past its 32 elements moves nothing,
// and get_data reads B3 and C3 back by rows into the elements 0 and 1 of
// another buffer.
TEST(TableActivation, ABufferMovesAsAWholeArray) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(
      host, "buffer",
      "var\n  count : real {init_value = 0};\n  go : real {init_value = 0};\n"
      "  packet : buffer {buffer_type = real; buffer_length = 1};\n"
      "  back : buffer {buffer_type = real; buffer_length = 1};\nend_var;\n"
      "timer\n  sequencer steps;\n    timer = 0.05;\n    procedure OnActivate();\n    begin\n"
      "      count = count + 1;\n      if count = 3 then core.DebugOutput('end') end\n"
      "    end_procedure;\n  end_sequencer;\nend_timer;\n"
      "instrument\n  panel main; owner = background; position = 0, 0, 200, 100; end_panel;\n"
      "  table sheet; owner = main; position = 0, 0, 200, 100; timer = steps;\n"
      "    item_element; condition = count >= 2; row = 3; column = 2; data_element = packet;\n"
      "      arrays_access = rows; index_from = 1; index_to = 3; end_item_element;\n"
      "    item_element; condition = count >= 2; row = 5; column = 1; data_element = packet;\n"
      "      arrays_access = columns; index_from = 2; index_to = 40; end_item_element;\n"
      "    item_element; get_data; condition = count >= 2; row = 3; column = 2; data_element = back;\n"
      "      arrays_access = rows; index_from = 0; index_to = 1; end_item_element;\n"
      "  end_table;\nend_instrument;\n"))
      << host.Error;
  vi_gridbox::CTableInstrument* t = nullptr;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] {
    t = vi_gridbox_test::Table(host, "main", "sheet");
    return t != nullptr && t->TableView != nullptr;
  }));
  // Both buffers as the kernel's buffer values of one 256-byte page (32
  // reals): the first holds 0.5, 1.5, 2.5, 3.5, the second zeros.
  std::vector<qk_expr::TDELongHandle> elements;
  vlist::CListElem* e = nullptr;
  for (bool ok = t->ItemElements.GetFirst(e); ok; ok = t->ItemElements.GetNext(e))
    elements.push_back(static_cast<vi_gridbox::TTableItem*>(e)->DataElement);
  ASSERT_EQ(elements.size(), 3u);
  for (const qk_expr::TDELongHandle& h : {elements[0], elements[2]}) {
    qk_def::TValue value{};
    value.Type = qk_def::vtBuffer;
    value.BufInfo.ElemType = qk_def::vtLongReal;
    value.BufInfo.Size = 1;
    ASSERT_GT(qk_def::AllocateValueBuffer(&value), 0u);
    auto* block = static_cast<std::uint8_t*>(value.BufBlock);
    std::memset(block + qk_def::kValueBufferHeader, 0, 256);
    for (int i = 0; i < 4 && h == elements[0]; ++i) {
      const double x = 0.5 + i;
      std::memcpy(block + qk_def::kValueBufferHeader + 8 * i, &x, 8);
    }
    // The element takes the block (the value's block is not copied).
    t->SetDataElementIndex(h, qk_expr::kWholeElement, value);
  }
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  EXPECT_FALSE(host.StoppedAfterError());
  const std::vector<std::string> row = {"A3 empty", "B3 number 1.5", "C3 number 2.5", "D3 number 3.5", "E3 empty"};
  for (std::int32_t c = 0; c < 5; ++c) EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 0, 2, c), row[size_t(c)]);
  EXPECT_EQ(vi_gridbox_test::CellText(*t->TableView, 0, 4, 0), "A5 empty");
  // The buffer read back: B3 and C3 in its first two elements.
  qk_def::TValue back{};
  t->GetDataElementIndex(elements[2], qk_expr::kWholeElement, &back);
  ASSERT_EQ(back.Type, qk_def::vtBuffer);
  double got[4] = {};
  std::memcpy(got, static_cast<std::uint8_t*>(back.BufBlock) + qk_def::kValueBufferHeader, sizeof got);
  EXPECT_EQ(got[0], 1.5);
  EXPECT_EQ(got[1], 2.5);
  EXPECT_EQ(got[2], 0.0);
  // The block read is the element's own: it is not released here.
  host.Stop();
}

}  // namespace
