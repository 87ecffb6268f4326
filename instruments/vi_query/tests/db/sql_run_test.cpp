// The sql instrument end to end: the fixture sql_app.qk compiled by the
// real compiler and run by the kernel in the test host, on the SQLite
// driver and (program test_vi_query_postgres) on the PostgreSQL server.
// Initialisation connects and fires OnOpenDatabase; the sheet's tree
// shows the groups and the tables in byte order; the fixture's steps run
// the procedures as one table of calls and their answers; the look file
// is written at the end and read by a second run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

#include "dv_leaf/tables.h"
#include "golden_files.h"
#include "views/vtest.h"
#include "qk_log/output_hook.h"
#include "qk_main/automaton.h"
#include "qk_main/project_manager.h"
#include "qk/cp1250.h"
#include "odbc_trace.h"
#include "sql_run.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using vi_query_test::TSqlRun;

// The names of the sheet's tree items under a parent, in order.
std::vector<std::string> TreeItems(vi_query::CSQLSheet* s, qk::DWORD parent) {
  std::vector<std::string> names;
  for (auto* t : dv_leaf::Elems<dv_leaf::CTableListElem>(s->tables))
    if (t->item.parentId == parent) names.push_back(w32::Cp1250ToUtf8(t->item.name));
  return names;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SqlRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vi_query_test::ServerMissing()) GTEST_SKIP() << qkt::Backend::Get().Reason();
    ASSERT_TRUE(run.Start()) << run.Host.Error;
  }
  TSqlRun run;
};

TEST_F(SqlRun, InitialisationConnectsAndTheTreeShowsTheGroupsAndTablesInByteOrder) {
  char name[260] = {};
  run.Sql->Connection->GetDatabaseName(259, name);
  EXPECT_TRUE(Contains(run.Host.DebugLines, std::string("OnOpenDatabase ") + name)) << name;
  vi_query::CSQLSheet* s = run.Sql->Sheet;
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(TreeItems(s, vi_query::kRootNode), (std::vector<std::string>{"Tabulky", "Pohledy", "Sady záznamů"}));
  std::vector<std::string> tables = TreeItems(s, vi_query::kTablesNode);
  std::vector<std::string> ours;
  for (const std::string& t : tables)
    if (t.rfind("vq_", 0) == 0) ours.push_back(t);
  EXPECT_EQ(ours, (std::vector<std::string>{"vq_Zeta", "vq_alpha", "vq_items"}));
  EXPECT_TRUE(std::is_sorted(tables.begin(), tables.end()));
  EXPECT_TRUE(Contains(TreeItems(s, vi_query::kViewsNode), "vq_view"));
  EXPECT_TRUE(TreeItems(s, vi_query::kRecordsetsNode).empty());

  // Without show_table the views come first; without both only the
  // recordsets' group is left.
  const qk::DWORD options = run.Sql->QueryOptions;
  run.Sql->QueryOptions = options & ~vi_query::opShowTable;
  s->SetData();
  EXPECT_EQ(TreeItems(s, vi_query::kRootNode), (std::vector<std::string>{"Pohledy", "Sady záznamů"}));
  EXPECT_TRUE(TreeItems(s, vi_query::kTablesNode).empty());
  EXPECT_TRUE(Contains(TreeItems(s, vi_query::kViewsNode), "vq_view"));
  run.Sql->QueryOptions = options & ~(vi_query::opShowTable | vi_query::opShowView);
  s->SetData();
  EXPECT_EQ(TreeItems(s, vi_query::kRootNode), (std::vector<std::string>{"Sady záznamů"}));
  EXPECT_TRUE(TreeItems(s, vi_query::kViewsNode).empty());
  run.Sql->QueryOptions = options;
  s->SetData();
  EXPECT_EQ(TreeItems(s, vi_query::kRootNode), (std::vector<std::string>{"Tabulky", "Pohledy", "Sady záznamů"}));
}

using Lines = std::vector<std::string>;

// The lines of the texts that differ between the two servers: the error
// text of a refused statement and the database's name.
std::string Masked(const std::string& line) {
  if (line.rfind("OnError ", 0) == 0 && line.size() > 2 && line.compare(line.size() - 2, 2, " 4") == 0 &&
      line.find("SELEC") != std::string::npos)
    return "OnError <driver's text> 4";
  return line;
}
Lines Masked(const Lines& lines) {
  Lines out;
  for (const std::string& l : lines) out.push_back(Masked(l));
  return out;
}

TEST_F(SqlRun, TheProceduresAsOneTableOfCallsAndAnswers) {
  const std::vector<std::pair<const char*, Lines>> steps = {
      {"Recordsets#",
       {// The name without its blanks, in the event and for the next call.
        "OnOpenRecordset rs", "open trimmed true", "first by the trimmed name true",
        "OnError Jméno sady záznamů již existuje 1004", "sql under a predefined name false",
        // The predefined recordset with its parameter bound.
        "OnOpenRecordset byname", "predefined true", "predefined id 3",
        // Reopening an open name replaces it.
        "OnOpenRecordset rs", "reopened true",
        // Column 0 is the record number: the row count after the last.
        "last true", "column 0 after the last 3", "prev true", "column 0 after prev 2",
        "number 3 true", "OnError Neplatné číslo záznamu 7", "past the end false", "number kept 3",
        "OnError Neznámé jméno sady záznamů 1002", "unknown recordset false", "end recordsets"}},
      {"Values#",
       {"null name ok true", "null name [] true", "qty as a number 2", "qty as text 2 false", "id as a boolean true",
        "OnError Neznámé jméno sloupce 1005", "unknown column false",
        "OnError Neplatné číslo sloupce 1006", "bad column number false",
        // A short array takes the first columns; a long one keeps its rest.
        "short array 1 alpha true", "long array 1 alpha 1.5 - - false", "type found true", "type of no column false",
        "end values"}},
      {"Writes#",
       {"OnOpenRecordset w", "set null true", "OnOpenRecordset w", "read back null true", "other column kept 3",
        "set short array true", "OnOpenRecordset w", "read back short false", "rest unchanged 3",
        "OnError Neznámé jméno sloupce 1005", "set unknown column false",
        // Closing a name that is not open still tells the application.
        "OnCloseRecordset w", "OnCloseRecordset never", "end writes"}},
      {"Commands#",
       {"OnError Neplatné číslo parametru 1007",
        "OnError Neznámé jméno příkazu nebo sady záznamů 1003", "OnExecuteCommand add", "exec add true",
        "OnError Neznámé jméno příkazu 1001", "exec missing false", "execute true",
        "OnError <driver's text> 4", "bad sql false",
        // The value with its apostrophe was bound, not pasted.
        "stream O'Neil true",
        // Doubled apostrophes for a quoted mark hold one, as pasted there.
        "OnExecuteCommand add", "stream par'am true", "quote \" true", "name into a number 7", "other property false", "OnRequery rs",
        "requery true", "OnError  11", "requery none false", "end commands"}},
  };
  for (const auto& [step, expected] : steps) EXPECT_EQ(Masked(run.Step(step)), expected) << step;
  EXPECT_EQ(run.Value(R"(SELECT name FROM "vq_items" WHERE id = 3)"), "short");
  EXPECT_EQ(run.Value(R"(SELECT COUNT(*) FROM "vq_items")"), "5");
}

TEST(SqlLook, TheLookProceduresAndTheLookKeptUnderTheRecordsetsName) {
  if (vi_query_test::ServerMissing()) GTEST_SKIP() << qkt::Backend::Get().Reason();
  fs::path kept;
  dv_leaf::CColumnListElem* c = nullptr;
  {
    TSqlRun run;
    // The look file is not there yet: the error log names it.
    static std::vector<std::string> errors;
    static qk_log::TOutputHook previous = nullptr;
    errors.clear();
    const bool started = run.Start(vi_query_test::Fixture("sql_app.qk"), [](const fs::path&) {
      previous = qk_log::SetOutputHook([](char list, const char* text) {
        if (list == qk_log::kHookError) errors.push_back(text);
        if (previous != nullptr) previous(list, text);
      });
    });
    qk_log::SetOutputHook(previous);
    ASSERT_TRUE(started) << run.Host.Error;
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& e) {
                              return e.find(w32::Utf8ToCp1250("Nelze otevřít soubor query_look.ini")) !=
                                     std::string::npos;
                            }),
              1);
    run.Step("Recordsets#");
    const Lines look = run.Step("Look#");
    EXPECT_EQ(look, (Lines{"OnRecordsetSelect rs", "rows 3", "selected rs true", "column 2 name true", "column 9 false",
                           "load missing false", "save elsewhere true", "OnRecordsetSelect byname",
                           "OnCloseRecordset rs", "OnOpenRecordset rs", "OnRecordsetSelect rs", "end look"}));
    vi_query::CSQLSheet* s = run.Sql->Sheet;
    ASSERT_NE(s->currentTable, nullptr);
    ASSERT_TRUE(s->currentTable->FindColumnNumber(2, c));
    // Width 120 and the "default" font, stored by CloseRecordset and given
    // back by the opening of the same name.
    EXPECT_EQ(c->widthMode, dv_leaf::wmUser);
    EXPECT_EQ(c->userWidth, 120);
    EXPECT_EQ(c->font, nullptr);
    // "raised" paints the cells grey whatever the background was.
    EXPECT_EQ(s->cellEffect, dv_leaf::ceRaised);
    EXPECT_EQ(s->gc->PaperColor, 0xBFBFBFu);
    EXPECT_TRUE(fs::exists(run.Host.RunDir / "elsewhere.ini"));
    EXPECT_FALSE(fs::exists(run.Host.RunDir / "query_look.ini"));
    // The application's end writes its own look file.
    qk_main::PProjectManager->StopProject(qk_main::smNormal, false, false);
    ASSERT_TRUE(vi_basic_test::PumpUntil([] { return !qk_main::PProjectManager->IsRunning(); }));
    const std::string written = vi_basic_test::ReadFile(run.Host.RunDir / "query_look.ini");
    EXPECT_NE(written.find("[qk sql]"), std::string::npos);
    EXPECT_NE(written.find("name = q"), std::string::npos);
    EXPECT_NE(written.find("[sheet rs]"), std::string::npos);
    kept = run.Host.RunDir.string() + "_look.ini";
    fs::copy_file(run.Host.RunDir / "query_look.ini", kept, fs::copy_options::overwrite_existing);
  }
  // More of the look: the selected column by number and by name, a
  // column's justification and visibility, the sheet's row lines, row
  // depth and word wrap, a colour, and a look file that exists loaded.
  {
    TSqlRun run;
    ASSERT_TRUE(run.Start()) << run.Host.Error;
    run.Step("Recordsets#");
    run.Step("Look#");
    vi_query::CSQLSheet* s = run.Sql->Sheet;
    s->drawFlags |= dv_leaf::dfRowLines;
    s->SetWordWrap(false);
    run.Sql->InstrumentSetColor(4, "text", false, 0x123456);
    const Lines more = run.Step("MoreLook#");
    EXPECT_EQ(more, (Lines{"load elsewhere true", "OnColumnSelect rs qty 3", "selected column 3",
                           "selected column qty true", "qty shown false", "end more look"}));
    ASSERT_NE(s->currentTable, nullptr);
    ASSERT_TRUE(s->currentTable->FindColumnNumber(2, c));
    EXPECT_EQ(c->textJustify & DWORD(vgr::tjLeft | vgr::tjCenter | vgr::tjRight), DWORD(vgr::tjRight));
    ASSERT_TRUE(s->currentTable->FindColumnNumber(3, c));
    EXPECT_TRUE(c->Hidden());
    EXPECT_EQ(s->drawFlags & dv_leaf::dfRowLines, 0u);
    EXPECT_EQ(s->currentTable->rowMode, dv_leaf::rmUser);
    EXPECT_EQ(s->rowHeight, 30);
    EXPECT_NE(s->drawFlags & dv_leaf::dfWordWrap, 0u);
    EXPECT_NE(run.Sql->InstrumentGetColor(4, "text", false), 0x123456u);
  }
  // A second run with that file shows the same widths.
  TSqlRun second;
  ASSERT_TRUE(second.Start(vi_query_test::Fixture("sql_app.qk"), [&](const fs::path& dir) {
    fs::copy_file(kept, dir / "query_look.ini");
    fs::remove(kept);
  })) << second.Host.Error;
  second.Step("Recordsets#");
  second.Sql->Sheet->ShowTableByName(vi_query::kRecordsetsNode, 2, "rs");
  ASSERT_NE(second.Sql->Sheet->currentTable, nullptr);
  ASSERT_TRUE(second.Sql->Sheet->currentTable->FindColumnNumber(2, c));
  EXPECT_EQ(c->widthMode, dv_leaf::wmUser);
  EXPECT_EQ(c->userWidth, 120);
}

TEST_F(SqlRun, AnAsynchronousOpenReturnsAtOnceRefusesCallsUntilItCompletesAndClosingKeepsTheName) {
  // The sheet shows a table and is painted while the job runs (the
  // worker touches nothing the sheet reads).
  ASSERT_TRUE(run.Sql->Sheet->ShowTableByName(vi_query::kTablesNode, 8, "vq_items"));
  const Lines started = run.Step("Async#");
  EXPECT_EQ(started, (Lines{"async started true", "OnError Přístroj je zaneprázdněn 1011", "while busy false",
                            "end async"}));
  EXPECT_EQ(run.Sql->Debug, 0);  // SetDebug works while the job runs
  const std::size_t before = run.Host.DebugLines.size();
  ASSERT_TRUE(vi_basic_test::PumpUntil(
      [&] {
        run.Sql->Sheet->InvalidateView();
        EXPECT_FALSE(vtest::WindowImage(run.Sql).isNull());
        return (run.Sql->Busy & vi_query::bsJobRunning) == 0;
      },
      30000));
  char name[260] = {};
  run.Sql->Connection->GetDatabaseName(259, name);
  EXPECT_EQ(Lines(run.Host.DebugLines.begin() + std::ptrdiff_t(before), run.Host.DebugLines.end()),
            Lines{std::string("OnOpenDatabase ") + name});
  // The tree was built again from the new connection.
  EXPECT_TRUE(Contains(TreeItems(run.Sql->Sheet, vi_query::kTablesNode), "vq_items"));
  EXPECT_EQ(run.Step("Close#"), (Lines{std::string("OnCloseDatabase ") + name, "OnCloseDatabase ", "end close"}));
  EXPECT_FALSE(run.Sql->Connection->IsConnected());
}

}  // namespace

namespace {

// An OnError that fails stops the application; an OnRowSelect whose row is
// a string is not the event and is never called.
const char kFailingApp[] = R"(var
  texts : array[ 1..2 ] of string {init_value = ''};
  ok : boolean {init_value = false};
end_var;

instrument
  panel main; owner = background; position = 0, 0, 300, 200; end_panel;
  sql q;
    owner = main;
    position = 0, 0, 300, 200;
    dsn = 'query.dsn';
    options = show_table, row_select;
    procedure OnRowSelect(Name : string; Row : string);
    begin core.DebugOutput('row as text ' + Row) end_procedure;
    procedure OnError(ErrorCode : longcard; ErrorMessage : string);
    begin core.DebugOutput('OnError', ErrorCode); texts[9] = ErrorMessage end_procedure;
    procedure Fail();
    begin ok = q.Execute('SELEC nonsense'); core.DebugOutput('after the failure') end_procedure;
  end_sql;
end_instrument;
)";

TEST(SqlEvents, AFailingOnErrorStopsTheApplicationWithTheInstrumentsName) {
  if (vi_query_test::ServerMissing()) GTEST_SKIP() << qkt::Backend::Get().Reason();
  TSqlRun run;
  ASSERT_TRUE(run.Start(kFailingApp)) << run.Host.Error;
  EXPECT_EQ(run.Sql->EventIds[vi_query::evRowSelect], vi_query::kNoEvent);
  ASSERT_TRUE(run.Sql->Sheet->ShowTableByName(vi_query::kTablesNode, 8, "vq_items"));
  EXPECT_TRUE(run.Sql->Sheet->SelRowNumber(2));
  const Lines lines = run.Step("Fail#");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "OnError 4");
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return run.Host.StoppedAfterError(); }, 20000));
  for (const std::string& l : run.Host.DebugLines) EXPECT_EQ(l.find("row as text"), std::string::npos) << l;
}

}  // namespace

namespace {

// The top window of a view (the one whose owner is the background).
view::CView* TopOf(view::CView* v) {
  while (v->Owner != nullptr && dynamic_cast<view::CBackground*>(v->Owner) == nullptr) v = v->Owner;
  return v;
}

// The centre of a cell of the shown table in the top window.
bool CellPoint(vi_query::CSQLSheet* s, qk::DWORD row, qk::DWORD position, std::int32_t& x, std::int32_t& y) {
  vcore::TRect r;
  s->GetCellRect(row, position, r);
  if (!s->PosInTop(x, y)) return false;
  x += r.x + r.w / 2;
  y += r.y + r.h / 2;
  return true;
}

// The fixture without the tree, whose root names the database's file.
std::string WithoutTree() {
  std::string app = vi_query_test::Fixture("sql_app.qk");
  const std::string look = "look = tree_view, column_view, number_view;";
  return app.replace(app.find(look), look.size(), "look = column_view, number_view;");
}

void Settle() {
  for (int i = 0; i < 5; ++i) vtest::PumpOnce();
}

TEST(SqlSheet, ThePictureOfATableWithItsNullCell) {
  if (vi_query_test::ServerMissing()) GTEST_SKIP() << qkt::Backend::Get().Reason();
  TSqlRun run;
  ASSERT_TRUE(run.Start(WithoutTree())) << run.Host.Error;
  vi_query::CSQLSheet* s = run.Sql->Sheet;
  ASSERT_TRUE(s->ShowTableByName(vi_query::kTablesNode, 8, "vq_items"));
  // The cells as the sheet reads them: NULL is "<NULL>".
  ASSERT_TRUE(s->DS_PrepareForRead(s->currentHandle));
  ASSERT_TRUE(s->DS_ReadRowData(s->currentHandle, 2));
  char text[256] = {};
  qk::DWORD colour = 0;
  EXPECT_TRUE(s->DS_ReadDataString(s->currentHandle, 2, 2, 255, text, colour));
  EXPECT_STREQ(text, "<NULL>");
  s->DS_FinishRead(s->currentHandle);
  Settle();
  const QImage window = vtest::WindowImage(run.Sql);
  ASSERT_FALSE(window.isNull());
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(run.Sql->PosInTop(x, y));
  ExpectGolden("sql_table", window.copy(x, y, run.Sql->Rect.w, run.Sql->Rect.h), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);
}

TEST(SqlSheet, ClicksOnTheSheetFireTheSelectEvents) {
  if (vi_query_test::ServerMissing()) GTEST_SKIP() << qkt::Backend::Get().Reason();
  TSqlRun run;
  ASSERT_TRUE(run.Start(WithoutTree())) << run.Host.Error;
  vi_query::CSQLSheet* s = run.Sql->Sheet;
  const std::size_t first = run.Host.DebugLines.size();
  ASSERT_TRUE(s->ShowTableByName(vi_query::kTablesNode, 8, "vq_items"));
  Settle();
  view::CView* top = TopOf(run.Sql);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(CellPoint(s, 2, 3, x, y));
  vtest::Click(top, x, y);
  Settle();
  const Lines lines(run.Host.DebugLines.begin() + std::ptrdiff_t(first), run.Host.DebugLines.end());
  EXPECT_TRUE(Contains(lines, "OnTableSelect vq_items")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Contains(lines, "OnCellSelect vq_items 2")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(Contains(lines, "column 3")) << ::testing::PrintToString(lines);
  // A row and a column selected as the procedures SelectRow and
  // SelectColumn select them.
  const std::size_t next = run.Host.DebugLines.size();
  EXPECT_TRUE(s->SelRowNumber(3));
  EXPECT_TRUE(s->SelColumnNumber(2));
  const Lines more(run.Host.DebugLines.begin() + std::ptrdiff_t(next), run.Host.DebugLines.end());
  EXPECT_TRUE(Contains(more, "OnRowSelect vq_items 3")) << ::testing::PrintToString(more);
  EXPECT_TRUE(Contains(more, "OnColumnSelect vq_items name 2")) << ::testing::PrintToString(more);
}

// The sheet reads rows through the connection: the next row of the one
// read before by one step forward, any other by its number. Counted in
// the driver manager's trace of the sheet's connection: rows 1, 2, 3 and
// 10 are one absolute positioning, two steps and another absolute one.
TEST(SqlSheet, ReadingRowsStepsToTheNextAndPositionsAbsolutelyOtherwise) {
  if (vi_query_test::ServerMissing()) GTEST_SKIP() << qkt::Backend::Get().Reason();
  TSqlRun run;
  ASSERT_TRUE(run.Start(WithoutTree())) << run.Host.Error;
  std::vector<std::string> rows;
  for (int z = 1; z <= 12; ++z) rows.push_back("INSERT INTO \"vq_Zeta\" VALUES (" + std::to_string(z) + ")");
  ASSERT_TRUE(run.Sql_(rows)) << run.Host.Error;
  vi_query::CSQLSheet* s = run.Sql->Sheet;
  ASSERT_TRUE(s->ShowTableByName(vi_query::kTablesNode, 7, "vq_Zeta"));
  Settle();
  ASSERT_NE(nullptr, s->Connection);
  const fs::path trace = run.Host.RunDir / "odbc_trace.log";
  const std::string tracePath = trace.string();
  ASSERT_TRUE(vi_query_test::TraceConnection(s->Connection->Connection, tracePath));
  ASSERT_TRUE(s->DS_PrepareForRead(s->currentHandle));
  std::vector<std::string> values;
  for (qk::DWORD row : {1u, 2u, 3u, 10u}) {
    ASSERT_TRUE(s->DS_ReadRowData(s->currentHandle, row)) << row;
    char text[64] = {};
    qk::DWORD colour = 0;
    ASSERT_TRUE(s->DS_ReadDataString(s->currentHandle, row, 1, sizeof text - 1, text, colour));
    values.push_back(text);
  }
  EXPECT_TRUE(vi_query_test::TraceConnection(s->Connection->Connection, ""));
  s->DS_FinishRead(s->currentHandle);
  EXPECT_EQ(values, (std::vector<std::string>{"1", "2", "3", "10"}));
  // The orientation and offset of each traced fetch, in order (the
  // driver manager's trace spells the orientation's label so).
  constexpr int kFetchNext = 1, kFetchAbsolute = 5;
  const auto fetch = [](int orientation, int offset) {
    return std::to_string(orientation) + " " + std::to_string(offset);
  };
  std::vector<std::string> fetched;
  std::ifstream in(trace);
  std::string orientation;
  for (std::string line; std::getline(in, line);) {
    if (const std::size_t at = line.find("Fetch Orentation = "); at != std::string::npos)
      orientation = line.substr(at + 19);
    else if (const std::size_t off = line.find("Fetch Offset = "); off != std::string::npos && !orientation.empty())
      fetched.push_back(orientation + " " + line.substr(off + 15)), orientation.clear();
  }
  EXPECT_EQ(fetched, (std::vector<std::string>{fetch(kFetchAbsolute, 1), fetch(kFetchNext, 1), fetch(kFetchNext, 1),
                                               fetch(kFetchAbsolute, 10)}))
      << std::string(std::istreambuf_iterator<char>(std::ifstream(trace).rdbuf()), {});
}

}  // namespace

namespace {

// A line of an error whose text is the driver's or the installer's.
bool ErrorLine(const std::string& line, const std::string& code) {
  return line.rfind("OnError ", 0) == 0 && line.size() > code.size() &&
         line.compare(line.size() - code.size() - 1, code.size() + 1, " " + code) == 0;
}

TEST_F(SqlRun, DatabaseFilesPrintingAndBrowsing) {
  // A new file goes beside the application; the compacting and repairing
  // procedures take their paths as given (the application's folder here).
  const Lines files = run.Step("Files#s", run.Host.RunDir.string() + "/");
  ASSERT_EQ(files.size(), 7u) << ::testing::PrintToString(files);
  EXPECT_EQ(Lines(files.begin(), files.begin() + 4),
            (Lines{"create true", "compact in place true", "compact into another true", "repair true"}));
  EXPECT_TRUE(ErrorLine(files[4], "101")) << files[4];
  EXPECT_EQ(files[5], "create where nothing is written false");
  EXPECT_TRUE(fs::exists(run.Host.RunDir / "made.mdb"));
  EXPECT_TRUE(fs::exists(run.Host.RunDir / "copy.mdb"));

  // Print# prints the shown table into the print file.
  const fs::path pdf = run.Host.RunDir / "sheet.pdf";
  ::setenv("QK_PRINT_FILE", pdf.c_str(), 1);
  EXPECT_EQ(run.Step("Printed#"), (Lines{"OnTableSelect vq_items", "end print"}));
  ::unsetenv("QK_PRINT_FILE");
  EXPECT_GT(fs::exists(pdf) ? fs::file_size(pdf) : 0, 0u);

  // Without driver dialogs the choice of a data source fails; the
  // connection is then lost too.
  const Lines browse = run.Step("Browse#");
  ASSERT_EQ(browse.size(), 4u) << ::testing::PrintToString(browse);
  EXPECT_TRUE(ErrorLine(browse[0], "2")) << browse[0];
  EXPECT_EQ(browse[1], "OnError Ztráta spojení se zdrojem dat 2001");
  EXPECT_EQ(browse[2], "browse false");
}

TEST_F(SqlRun, ACallTheBusyRuleRefusesTracesItsLinesAndTheBusyError) {
  const Lines called = run.Step("BusyTraced#");
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return (run.Sql->Busy & vi_query::bsJobRunning) == 0; }, 30000));
  // Each refused call raises its error and writes its block: its lines as
  // when it runs, its result false, then the busy message.
  Lines expected{"async started true"};
  const std::vector<Lines> blocks = {
      {"  SetParameter: add", "  Parameter number: 2"},
      {"  GetData: rs", "  Column name: name"},
      {"  GetData: rs", "  Column index: 2"},
      {"  GetData: rs"},
      {"  SetData: rs", "  Column name: name"},
      {"  SetData: rs", "  Column index: 3"},
      {"  SetData: rs"},
  };
  for (const Lines& block : blocks) {
    expected.push_back("OnError Přístroj je zaneprázdněn 1011");
    expected.push_back("sql q:");
    expected.insert(expected.end(), block.begin(), block.end());
    expected.push_back("  Result: false");
    expected.push_back("  Error: Přístroj je zaneprázdněn");
  }
  expected.push_back("end busy");
  EXPECT_EQ(called, expected);
}

TEST_F(SqlRun, TheTraceNamesTheDataSourceAndNeverThePassword) {
  const Lines traced = run.Step("Traced#");
  std::string all;
  for (const std::string& l : traced) all += l + "\n";
  EXPECT_EQ(all.find("tajne-heslo"), std::string::npos) << all;
  EXPECT_TRUE(Contains(traced, "sql q:")) << all;
  EXPECT_NE(all.find("  OpenDatabase: "), std::string::npos) << all;
  EXPECT_NE(all.find("query.dsn"), std::string::npos) << all;
  EXPECT_TRUE(Contains(traced, "  ExecCommand: missing")) << all;
  EXPECT_TRUE(Contains(traced, "  SQL command:")) << all;
  EXPECT_TRUE(Contains(traced, "  Result: false")) << all;
}

}  // namespace
