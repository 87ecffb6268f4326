// The connection against a real data source through a file data source:
// the SQLite driver (a database in a temporary folder) and, in the program
// built for it (label postgres), the PostgreSQL server of scripts/test.
// Catalogue, counts, cursor moves, long data, bound parameters, positioned
// rows, streamed data, the error texts and the embedded database files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backend.h"
#include "odbclink/sqltext.h"
#include "qk/cp1250.h"
#include "qk_net/value.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "vi_odbc/odbc.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_odbc;

// Runs the connection against a real database, SQLite or PostgreSQL, through a data source file
// written for the test. The fixture connects in SetUp and closes in TearDown; its helpers run
// plain SQL, fill small tables and open and close recordsets. Tests share one database, so each
// creates the tables it needs and drops an older copy first. Error texts are read once and emptied
// by reading, which decides where Error() may be called. Where a driver lacks a feature, the test
// is skipped with the reason.
utilkit::TDStringA* ToDString(const std::string& s) {
  utilkit::TDStringA* d = nullptr;
  utilkit::DStrAssignChars(d, s.data(), qk::DWORD(s.size()));
  return d;
}

// A null or empty string gives an empty text; n is tested before the pointer is used.
std::string DStringText(const utilkit::TDStringA* s) {
  const char* c = nullptr;
  qk::DWORD n = 0;
  utilkit::DStrGet(s, c, n);
  return n ? std::string(c, n) : std::string();
}

// The buffer starts zeroed and is larger than the limit passed, so the result is terminated even
// when the text is cut.
std::string CellText(const CSQLValue& v) {
  char buf[257] = {};  // room for a full text and a terminator
  v.GetString(true, 255, buf);
  return buf;
}

// A file data source of the test database, and a connection through it.
class OdbcDb : public ::testing::Test {
 protected:
  void SetUp() override {
    qkt::Backend& b = qkt::Backend::Get();
    if (!b.available()) {
      // Only a PostgreSQL run without QK_TEST_POSTGRES is skipped. With the variable set, or with
      // SQLite, a missing database is a failure, so a broken set-up cannot pass as a skip.
      if (qkt::OnPostgres() && std::getenv("QK_TEST_POSTGRES") == nullptr) GTEST_SKIP() << b.Reason();
      FAIL() << b.Reason();
    }
    // The path is kept because the test of the lost link opens a second connection from the same
    // file.
    dsn_ = WriteDsn("test.dsn", b.ConnectionString(), "");
    ASSERT_TRUE(Connect(odbc, dsn_)) << Error();
  }
  // GoogleTest calls this after a skipped or failed SetUp too, so Done also runs on a connection
  // that was never opened.
  void TearDown() override { odbc.Done(); }

  // Writes each part of the connection string as a key=value line under [ODBC]. The stream closes
  // on return, so the file is complete before a driver reads it.
  std::string WriteDsn(const std::string& file, const std::string& connection, const std::string& extra) {
    const fs::path p = fs::path(qkt::Backend::Get().Folder()) / file;
    std::ofstream out(p);
    out << "[ODBC]\n";
    for (const auto& [k, v] : odbclink::SplitConnectionString(connection)) out << k << "=" << v << "\n";
    out << extra;
    return p.string();
  }
  // Static, so that tests can connect a CODBC of their own. The first argument turns prompting
  // off, and the password is empty.
  static bool Connect(CODBC& c, const std::string& dsn, const std::string& user = "") {
    return c.Init(false, qk::DWORD(dsn.size()), dsn.c_str(), qk::DWORD(user.size()), user.c_str(), 0, "", nullptr);
  }
  // Reading empties the error, so a second call returns "". In an assertion's message it is
  // evaluated only when the assertion fails.
  std::string Error() {
    char buf[2048] = {};
    odbc.GetLastError(sizeof buf - 1, buf);
    return buf;
  }
  // Runs SQL that must succeed.
  void Sql(const std::string& sql) {
    utilkit::TDStringA* t = ToDString(sql);
    void* st = nullptr;
    std::uint32_t rows = 0;
    const bool ok = odbc.Execute(t, nullptr, false, false, st, rows);
    // The statement and the string are released before the assertion, because ASSERT_TRUE leaves
    // the function on failure. It leaves this helper alone; the calling test goes on.
    odbc.Finish(st);
    utilkit::DStrAssign(t, nullptr);
    ASSERT_TRUE(ok) << sql << ": " << Error();
  }
  // Rows are numbered from 1 and named after their number, so row 5 holds 5 and 'n5'; with rows =
  // 0 the table stays empty.
  void Table(const std::string& name, int rows) {
    Sql("DROP TABLE IF EXISTS " + name);
    Sql("CREATE TABLE " + name + " (id INTEGER, name VARCHAR(40))");
    for (int i = 1; i <= rows; ++i) Sql("INSERT INTO " + name + " VALUES (" + std::to_string(i) + ", 'n" +
                                        std::to_string(i) + "')");
  }
  // Opens a described recordset of the SQL.
  bool Open(CRecordset& r, const std::string& sql, bool count = false, const std::vector<std::string>& params = {}) {
    // On success the statement stays open in r for the cursor calls, until Close ends it. The
    // parameters are bound to the ? marks in order.
    utilkit::TDStringA* t = ToDString(sql);
    const bool ok = odbc.Execute(t, &r.Columns, true, count, r.Statement, r.RecordCount, params);
    utilkit::DStrAssign(t, nullptr);
    return ok;
  }
  // The statement ends first, since it was opened with the columns that Done then disposes of.
  void Close(CRecordset& r) {
    odbc.Finish(r.Statement);
    r.Done();
  }
  std::string Column(CRecordset& r, qk::DWORD n) {
    CColumnListElem* c = nullptr;
    return r.FindColumnByIndex(n, c) ? CellText(c->Value) : std::string("<none>");
  }

  CODBC odbc;
  std::string dsn_;
};

TEST_F(OdbcDb, TablesAndViewsAreListedSortedAndColumnsDescribed) {
  // Created out of alphabetical order, so a list in order of creation would fail the check for
  // sorting.
  for (const char* t : {"zt", "at", "mt"}) Table(t, 0);
  Sql("DROP VIEW IF EXISTS vw");
  Sql("CREATE VIEW vw AS SELECT id FROM at");
  vlist::CBList tables, views, masked;
  ASSERT_TRUE(odbc.CreateRecordsetList(rkTable, 0, "*", tables)) << Error();
  std::vector<std::string> names;
  for (auto* e = tables.first; e != nullptr; e = e->next) names.push_back(static_cast<CRecordset*>(e)->Name);
  std::vector<std::string> ours;
  // The database may hold tables of other tests, so the exact comparison is made on these three
  // alone.
  for (const auto& n : names)
    if (n == "at" || n == "mt" || n == "zt") ours.push_back(n);
  EXPECT_EQ(ours, (std::vector<std::string>{"at", "mt", "zt"}));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(static_cast<CRecordset*>(tables.first)->Kind, rkTable);
  ASSERT_TRUE(odbc.CreateRecordsetList(rkView, 2, "VW", views)) << Error();  // the mask ignores case
  ASSERT_EQ(views.count, 1u);
  EXPECT_STREQ(static_cast<CRecordset*>(views.first)->Name, "vw");
  EXPECT_EQ(static_cast<CRecordset*>(views.first)->Kind, rkView);
  // The ? stands for one character, so at, mt and zt match; other two-letter names may match as
  // well, hence at least 3.
  ASSERT_TRUE(odbc.CreateRecordsetList(rkTable, 1, "?t", masked));
  EXPECT_GE(masked.count, 3u);
  EXPECT_FALSE(odbc.CreateRecordsetList(rkNamed, 0, "*", masked));
  odbc.DoneRecordsetList(tables);
  odbc.DoneRecordsetList(views);
  odbc.DoneRecordsetList(masked);

  vlist::CBList columns;
  ASSERT_TRUE(odbc.CreateColumnList(1, "at", columns)) << Error();
  ASSERT_EQ(columns.count, 2u);
  auto* id = static_cast<CColumnListElem*>(columns.first);
  auto* name = static_cast<CColumnListElem*>(columns.last);
  EXPECT_STREQ(id->Name, "id");
  EXPECT_EQ(id->DataType, stInteger);
  EXPECT_STREQ(name->Name, "name");
  EXPECT_EQ(name->DataType, stVarChar);
  EXPECT_EQ(name->Precision, 40u);
  DisposeColumns(columns);
  // PostgreSQL refuses to drop a table that a view still uses, so the view must go before a later
  // run can recreate at.
  Sql("DROP VIEW vw");
}

TEST_F(OdbcDb, RecordsAreCountedThreeWays) {
  // Covers an empty table, a handful of rows and a larger set; each size has its own table, c0, c7
  // and c150.
  for (int rows : {0, 7, 150}) {
    const std::string t = "c" + std::to_string(rows);
    Table(t, rows);
    // A starting value that fits none of the sizes shows up a count that was never written.
    std::uint32_t count = 99;
    ASSERT_TRUE(odbc.ReadRecordsTableCount(qk::DWORD(t.size() - 1), t.c_str(), count)) << Error();
    EXPECT_EQ(count, std::uint32_t(rows));
    CRecordset r;
    ASSERT_TRUE(Open(r, "SELECT * FROM " + t, true)) << Error();
    EXPECT_EQ(r.RecordCount, std::uint32_t(rows));
    // Counts again through the open statement and must agree with both the table's count and the
    // one Execute gave.
    ASSERT_TRUE(odbc.ReadRecordsHandleCount(r.Statement, count));
    EXPECT_EQ(count, std::uint32_t(rows));
    Close(r);
    // The statistics give no more rows than there are (a driver without
    // table statistics answers 0).
    EXPECT_LE(odbc.GetRecordsCount(qk::DWORD(t.size() - 1), t.c_str()), std::uint32_t(rows));
  }
  // Starts above zero to prove that a failed count resets the result instead of leaving it.
  std::uint32_t count = 5;
  EXPECT_FALSE(odbc.ReadRecordsTableCount(5, "no_such", count));
  EXPECT_EQ(count, 0u);
  EXPECT_NE(Error(), "");
  // A name is an identifier, never SQL.
  EXPECT_FALSE(odbc.ReadRecordsTableCount(30, "c7\"; DROP TABLE c7; --", count));
  // c7 still has its 7 rows, which shows that the DROP inside the name above was not run.
  ASSERT_TRUE(odbc.ReadRecordsTableCount(1, "c7", count));
  EXPECT_EQ(count, 7u);
}

TEST_F(OdbcDb, TheCursorMovesAndPastTheEndSaysSoOnce) {
  Table("m7", 7);
  CRecordset r;
  // The ORDER BY gives record numbers a meaning: without it the database may return the rows in
  // any order.
  ASSERT_TRUE(Open(r, "SELECT id, name FROM m7 ORDER BY id")) << Error();
  ASSERT_EQ(r.Columns.count, 2u);
  ASSERT_TRUE(odbc.ReadFirstRecord(r.Statement)) << Error();
  EXPECT_EQ(Column(r, 1), "1");
  EXPECT_EQ(Column(r, 2), "n1");
  ASSERT_TRUE(odbc.ReadNextRecord(r.Statement));
  EXPECT_EQ(Column(r, 1), "2");
  ASSERT_TRUE(odbc.ReadRecordNumber(r.Statement, 5)) << Error();
  EXPECT_EQ(Column(r, 2), "n5");
  // Moves are relative to the current record: from 5 back to 4.
  ASSERT_TRUE(odbc.ReadPrevRecord(r.Statement)) << Error();
  EXPECT_EQ(Column(r, 1), "4");
  ASSERT_TRUE(odbc.ReadLastRecord(r.Statement)) << Error();
  EXPECT_EQ(Column(r, 1), "7");
  // Record 7 is the last, so this move fails and leaves an error text that the first reading takes
  // away.
  EXPECT_FALSE(odbc.ReadNextRecord(r.Statement));
  EXPECT_EQ(Error(), "Neplatné číslo záznamu"_cz);
  EXPECT_EQ(Error(), "");
  // A null statement is refused too, but leaves no error text.
  EXPECT_FALSE(odbc.ReadNextRecord(nullptr));
  EXPECT_EQ(Error(), "");
  Close(r);
}

TEST_F(OdbcDb, LongTextsReadWholeAndNullStaysNil) {
  Sql("DROP TABLE IF EXISTS lt");
  Sql("CREATE TABLE lt (id INTEGER, body TEXT)");
  const std::string big(10000, 'q');
  Sql("INSERT INTO lt VALUES (1, '" + big + "')");
  Sql("INSERT INTO lt VALUES (2, NULL)");
  // The second column as the long text it is, whatever type the driver
  // reports for TEXT.
  CRecordset r;
  // The list is built by hand in the order of the SELECT, and each value is prepared for the same
  // type as its column.
  const std::int16_t types[] = {stInteger, stLongVarChar};
  for (std::int16_t t : types) {
    auto* c = utilkit::StorageNew<CColumnListElem>();
    c->DataType = t;
    c->Value.Init(t, 0);
    r.Columns.Append(c);
  }
  utilkit::TDStringA* sql = ToDString("SELECT id, body FROM lt ORDER BY id");
  ASSERT_TRUE(odbc.Execute2(0, "", sql, &r.Columns, false, false, r.Statement, r.RecordCount)) << Error();
  utilkit::DStrAssign(sql, nullptr);
  CColumnListElem* body = nullptr;
  ASSERT_TRUE(r.FindColumnByIndex(2, body));
  ASSERT_TRUE(odbc.ReadFirstRecord(r.Statement)) << Error();
  // Long data is read by a call of its own for the current record, so it is repeated after the
  // cursor moves.
  r.ReadLongData(odbc);
  EXPECT_EQ(DStringText(body->Value.LongText()), big);
  ASSERT_TRUE(odbc.ReadNextRecord(r.Statement));
  r.ReadLongData(odbc);
  // The 10000 characters of the first record must not survive into the second, whose value is
  // NULL.
  EXPECT_EQ(body->Value.LongText(), nullptr);
  EXPECT_EQ(body->Value.Indicator, kNullData);
  EXPECT_EQ(CellText(body->Value), "<NULL>");
  Close(r);
}

TEST_F(OdbcDb, ParametersAreValuesNeverSql) {
  Sql("DROP TABLE IF EXISTS people");
  Sql("CREATE TABLE people (name VARCHAR(40), age INTEGER)");
  Sql("INSERT INTO people VALUES ('O''Neil', 40)");
  Sql("INSERT INTO people VALUES ('Dvořák', 50)"_cz);
  CCommand command;
  utilkit::TDStringA* text = ToDString("SELECT * FROM people WHERE name = '\\?'");
  command.InitCommand(text);
  utilkit::DStrAssign(text, nullptr);
  // The first two values are pieces of SQL and match no name when bound as plain text. O'Neil is
  // found with its single apostrophe, since doubling belongs to literals such as the one in the
  // INSERT.
  struct Case {
    const char* value;
    bool found;
  } cases[] = {{"DROP TABLE people;--", false}, {"' OR '1'='1", false}, {"O'Neil", true}, {"Dvořák"_cz, true}};
  for (const auto& c : cases) {
    utilkit::TDStringA* v = ToDString(c.value);
    // One command serves all cases; each pass replaces parameter 1 and builds the bound text
    // afresh.
    ASSERT_TRUE(command.SetParameterText(1, v));
    utilkit::DStrAssign(v, nullptr);
    std::vector<std::string> values;
    const std::string bound = command.BoundText(values);
    CRecordset r;
    ASSERT_TRUE(Open(r, bound, false, values)) << c.value << ": " << Error();
    // For a query without rows the first read returns false, so the cursor's answer tells whether
    // the name was found.
    EXPECT_EQ(odbc.ReadFirstRecord(r.Statement), c.found) << c.value;
    if (c.found) {
      EXPECT_EQ(Column(r, 1), c.value);
    }
    Close(r);
  }
  command.Done();
  std::uint32_t count = 0;
  // The table still exists with both rows after every value, including the DROP, has gone through.
  ASSERT_TRUE(odbc.ReadRecordsTableCount(5, "people", count)) << Error();
  EXPECT_EQ(count, 2u);
}

TEST_F(OdbcDb, PositionedUpdateAndAddWhereTheDriverOffersThem) {
  Table("pu", 3);
  CRecordset r;
  ASSERT_TRUE(Open(r, "SELECT id, name FROM pu")) << Error();
  ASSERT_TRUE(odbc.ReadRecordNumber(r.Statement, 2)) << Error();
  CColumnListElem* name = nullptr;
  ASSERT_TRUE(r.FindColumnByIndex(2, name));
  ASSERT_TRUE(name->Value.SetString(5, "Žofie"_cz));
  if (!odbc.UpdateRecordData(r.Statement)) {
    // Read before Close, so that the reason shown is the one left by the update.
    const std::string why = Error();
    Close(r);
    GTEST_SKIP() << "the driver offers no positioned update: " << why;
  }
  CColumnListElem* id = nullptr;
  ASSERT_TRUE(r.FindColumnByIndex(1, id));
  // The new record reuses the column values of the open recordset: both are overwritten, then
  // added as row 4.
  ASSERT_TRUE(id->Value.SetLongReal(4));
  ASSERT_TRUE(name->Value.SetString(3, "nový"_cz));
  // The outcome is kept for later, so the update is still checked when the driver offers no add.
  const bool added = odbc.AddRecordData(r.Statement);
  const std::string addError = added ? std::string() : Error();
  Close(r);
  // Reads through a new recordset, so the check sees what the database stored and not the values
  // set above.
  CRecordset check;
  ASSERT_TRUE(Open(check, "SELECT name FROM pu WHERE id = 2")) << Error();
  ASSERT_TRUE(odbc.ReadFirstRecord(check.Statement));
  EXPECT_EQ(Column(check, 1), "Žofie"_cz);
  Close(check);
  if (!added) GTEST_SKIP() << "the driver offers no positioned add: " << addError;
  std::uint32_t count = 0;
  ASSERT_TRUE(odbc.ReadRecordsTableCount(1, "pu", count));
  EXPECT_EQ(count, 4u);
}

TEST_F(OdbcDb, StreamedDataJoinsEveryValueOfEveryResultSet) {
  // The NULL in the middle adds nothing, and the two texts join without a separator into "abcd".
  utilkit::TDStringA* sql = ToDString("SELECT 'ab' UNION ALL SELECT NULL UNION ALL SELECT 'cd'");
  utilkit::TDStringA* out = nullptr;
  ASSERT_TRUE(odbc.ReadStreamData(sql, out)) << Error();
  EXPECT_EQ(DStringText(out), "abcd");
  utilkit::DStrAssign(sql, nullptr);
  const std::string big(100000, 'z');
  sql = ToDString("SELECT '" + big + "'");
  // out still holds "abcd" here; a length of exactly 100000 shows that the new result replaces the
  // old text.
  ASSERT_TRUE(odbc.ReadStreamData(sql, out)) << Error();
  EXPECT_EQ(DStringText(out).size(), big.size());
  utilkit::DStrAssign(sql, nullptr);
  sql = ToDString("SELECT 'x'; SELECT 'y'");
  const bool two = odbc.ReadStreamData(sql, out);
  const std::string got = DStringText(out);
  utilkit::DStrAssign(sql, nullptr);
  utilkit::DStrAssign(out, nullptr);
  // SQLite may refuse the second statement or answer with the first alone, and either skips the
  // test. PostgreSQL must give both values.
  if (!qkt::OnPostgres() && (!two || got == "x")) GTEST_SKIP() << "the SQLite driver runs one statement a call";
  ASSERT_TRUE(two) << Error();
  EXPECT_EQ(got, "xy");
}

TEST_F(OdbcDb, DataSourceFilesAndTheirErrors) {
  const std::string folder = qkt::Backend::Get().Folder();
  CODBC c;
  const std::string missing = folder + "/none.dsn";
  EXPECT_FALSE(Connect(c, missing));
  char buf[600] = {};
  c.GetLastError(sizeof buf - 1, buf);
  EXPECT_EQ(std::string(buf), std::string("Nelze otevřít soubor "_cz) + missing);
  const fs::path bad = fs::path(folder) / "bad.dsn";
  // The section has the wrong name. The unnamed stream closes at the end of the statement, so the
  // file is written before Connect reads it.
  std::ofstream(bad) << "[OTHER]\nDRIVER=x\n";
  EXPECT_FALSE(Connect(c, bad.string()));
  c.GetLastError(sizeof buf - 1, buf);
  EXPECT_EQ(std::string(buf), std::string("ODBC: Neplatný soubor zdroje dat (DSN) "_cz) + bad.string());
  const fs::path empty = fs::path(folder) / "empty.dsn";
  // The section is right but holds no keys, which counts as the same error as a wrong section.
  std::ofstream(empty) << "[ODBC]\n";
  EXPECT_FALSE(Connect(c, empty.string()));
  c.GetLastError(sizeof buf - 1, buf);
  EXPECT_EQ(std::string(buf), std::string("ODBC: Neplatný soubor zdroje dat (DSN) "_cz) + empty.string());
  // No dialogs: a prompted connection fails with the driver manager's words.
  EXPECT_FALSE(c.Init(true, 0, "", 0, "", 0, "", nullptr));
  c.GetLastError(sizeof buf - 1, buf);
  EXPECT_NE(std::string(buf), "");
  EXPECT_FALSE(c.IsConnected());
  // The connection knows its database; a user name of the instrument takes
  // the place of the file's (the SQLite driver reads no braced values, so
  // the path here holds no ";": the builder's braces are odbclink's tests).
  if (!qkt::OnPostgres()) {
    const fs::path db = fs::path(folder) / "named.db";
    const std::string dsn = (fs::path(folder) / "named.dsn").string();
    // The file names one user and the call below another, so the connection is made with both
    // present.
    std::ofstream(dsn) << "[ODBC]\nUID=nobody\nDRIVER=SQLite3\nDatabase=" << db.string() << "\n";
    const bool connected = Connect(c, dsn, "someone");
    // The text is fetched before the assertion, since c is not the fixture's connection and
    // Error() would read the wrong one.
    c.GetLastError(sizeof buf - 1, buf);
    ASSERT_TRUE(connected) << buf;
    char name[129] = {};
    c.GetDatabaseName(128, name);
    EXPECT_EQ(std::string(name), db.string());
    EXPECT_TRUE(c.IsConnected());
    EXPECT_STREQ(c.Quote, "\"");
    c.Done();
    EXPECT_FALSE(c.IsConnected());
    // Done clears the password along with the connection.
    EXPECT_EQ(c.Password[0], 0);
  }
}

TEST_F(OdbcDb, ALostLinkMakesTheConnectionLost) {
  if (!qkt::OnPostgres()) GTEST_SKIP() << "the embedded driver has no link to lose";
  // The connection asks for the number of its own server process, which the second connection then
  // ends.
  utilkit::TDStringA* sql = ToDString("SELECT pg_backend_pid()");
  utilkit::TDStringA* pid = nullptr;
  ASSERT_TRUE(odbc.ReadStreamData(sql, pid)) << Error();
  utilkit::DStrAssign(sql, nullptr);
  CODBC other;
  ASSERT_TRUE(Connect(other, dsn_));
  sql = ToDString("SELECT pg_terminate_backend(" + DStringText(pid) + ")");
  utilkit::TDStringA* answer = nullptr;
  ASSERT_TRUE(other.ReadStreamData(sql, answer));
  utilkit::DStrAssign(sql, nullptr);
  utilkit::DStrAssign(pid, nullptr);
  utilkit::DStrAssign(answer, nullptr);
  EXPECT_TRUE(odbc.IsConnected());  // nothing has noticed yet
  // The server's own word comes first (57P01); the next call finds the
  // link gone (08S01).
  bool lostState = false;
  // Every attempt must fail, but the first may carry the server's message instead of the lost
  // state, so up to three are made.
  for (int attempt = 0; attempt < 3 && !lostState; ++attempt) {
    sql = ToDString("SELECT 1");
    void* st = nullptr;
    std::uint32_t rows = 0;
    EXPECT_FALSE(odbc.Execute(sql, nullptr, false, false, st, rows));
    utilkit::DStrAssign(sql, nullptr);
    // Looks through the diagnostics directly, because reading the error text would empty the list.
    for (auto* e = odbc.Diagnostics.first; e != nullptr; e = e->next)
      lostState = lostState || std::strcmp(static_cast<CDiagnosticElem*>(e)->SQLState, kLostState) == 0;
  }
  EXPECT_TRUE(lostState) << Error();
  // The handle remains although IsConnected is false: a lost connection is marked as lost, not
  // closed.
  EXPECT_NE(odbc.Connection, nullptr);
  EXPECT_FALSE(odbc.IsConnected());
}

TEST_F(OdbcDb, EmbeddedDatabaseFiles) {
  if (qkt::OnPostgres()) GTEST_SKIP() << "database files are the embedded driver's";
  const std::string file = qkt::Backend::Get().Folder() + "/made.db";
  ASSERT_TRUE(odbc.CreateMDB(qk::DWORD(file.size()), file.c_str())) << Error();
  EXPECT_TRUE(fs::exists(file));
  // Source and target are the same path, so the file is compacted in place.
  EXPECT_TRUE(odbc.CompactMDB(qk::DWORD(file.size()), file.c_str(), qk::DWORD(file.size()), file.c_str()))
      << Error();
  EXPECT_TRUE(odbc.RepairMDB(qk::DWORD(file.size()), file.c_str())) << Error();
  // On Linux no ordinary file can be created under /proc, so this fails whatever rights the test
  // has.
  const std::string nowhere = "/proc/no_such_folder/x.db";
  EXPECT_FALSE(odbc.CreateMDB(qk::DWORD(nowhere.size()), nowhere.c_str()));
  // Counted before Error() is called, as that call empties the list.
  EXPECT_EQ(odbc.Diagnostics.count, 1u);
  EXPECT_NE(Error(), "");
  EXPECT_FALSE(odbc.RepairMDB(qk::DWORD(nowhere.size()), nowhere.c_str()));
  EXPECT_NE(Error(), "");
}

}  // namespace
