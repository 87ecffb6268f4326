// Statements, recordsets, counts, catalogue, type slots and texts against a
// real database (SQLite, or PostgreSQL in the program built for it).
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../dstring_text.h"
#include "backend.h"
#include "dbgcon/dbgcon.h"
#include "odbclink/command.h"
#include "odbclink/connection.h"
#include "odbclink/texts.h"
#include "qk/cp1250.h"
#include "rtbase/case.h"
#include "utilkit/storage_new.h"
#include "views/vdate.h"

// The driver manager last: its headers define BOOL as a macro.
#include <sql.h>
#undef BOOL

namespace {

using namespace odbclink;
using qkt::DbTest;


// A bare name as the data source stores it (PostgreSQL folds it to lower case).
std::string OnPostgresName(std::string s) {
  // SQLite reports a name as it was spelled in CREATE TABLE, so there it goes back unchanged.
  if (qkt::OnPostgres())
    for (char& c : s) c = rtbase::CharLower(c);
  return s;
}

// Folds both sides of a comparison, so that one expected name fits PostgreSQL's lower case and
// SQLite's kept spelling.
std::string Upper(std::string s) {
  for (char& c : s) c = rtbase::CharUpper(c);
  return s;
}

// One text value of a query, read through a recordset.
class Query {
 public:
  // Adds a recordset under a name of its own (q1, q2 and so on) and executes it, without fetching:
  // the caller checks rc and moves to a block before it calls Row. If the recordset cannot be
  // added, Execute is not reached and rc stays -99.
  Query(CConnection& c, const std::string& sql, std::uint32_t rows = 1) {
    if (c.AddRecordset(("q" + std::to_string(++counter_)).c_str(), rows, sql.c_str(), nullptr, 0, rs)) rc = rs->Execute();
  }
  // Rows count from 0 within the fetched block, fields from 1 in the order of the select list. A
  // missing field, a null and a failed conversion each give their own marker text, so a failed
  // comparison shows which of them happened.
  std::string Row(std::uint32_t row = 0, std::uint32_t field = 1) {
    CField* f = nullptr;
    if (!rs || !rs->GetPFieldIndex(field, f)) return "<no field>";
    utilkit::TDStringA* t = nullptr;
    bool isNull = false;
    bool ok = f->Value.GetDString(row, t, isNull);
    std::string s = ok ? (isNull ? "<null>" : Text(t)) : "<fail>";
    // The characters are already copied into s, so the dynamic string can be released by assigning
    // nil.
    utilkit::DStrAssign(t, nullptr);
    return s;
  }
  // Registered with the connection under its name; Query has no destructor that removes it.
  CRecordset* rs = nullptr;
  std::int32_t rc = -99;

 private:
  // Shared by all Query objects of the program, which keeps two queries on one connection from
  // asking for the same name.
  static inline int counter_ = 0;
};

TEST_F(DbTest, ParametersAreBoundValuesAndPastedOnlyForTraces) {
  Drop({"t"});
  Sql("CREATE TABLE t (a INTEGER, b VARCHAR(100))");
  CCommand* c = nullptr;
  ASSERT_TRUE(conn.AddCommand("ins", "INSERT INTO t (a, b) VALUES (\\?, \\?)", nullptr, 0, c));
  // Parameters are numbered from 1 and the text has two markers, so 3 is out of range and refused.
  EXPECT_FALSE(c->SetParameter(3, "x"));
  ASSERT_TRUE(c->SetParameter(1, "1"));
  utilkit::TDStringA* pasted = nullptr;
  c->GetCommand(pasted);  // the second marker is not set yet: it stays
  EXPECT_EQ(Text(pasted), "INSERT INTO t (a, b) VALUES (1, \\?)");
  // Pasted into the statement, this text would end the literal and bring a DROP of its own. Bound
  // as a value it has to come back unchanged, with table t still there after the execution.
  const char* evil = "x'; DROP TABLE t; --";
  ASSERT_TRUE(c->SetParameter(2, evil));
  c->GetCommand(pasted);
  // The trace text takes the values as they are, without quotes, so it is for reading and not a
  // statement to run.
  EXPECT_EQ(Text(pasted), std::string("INSERT INTO t (a, b) VALUES (1, ") + evil + ")");
  utilkit::DStrAssign(pasted, nullptr);
  ASSERT_EQ(c->Execute(), rcSuccess) << LastError();
  EXPECT_EQ(c->RowsAffected, 1);
  // Lengths passed with names are the index of the last character, not the count: 4 for the five
  // letters of "TABLE", 0 for "t".
  EXPECT_TRUE(conn.TableExists(4, "TABLE", 0, "t"));
  // The columns are selected in the reverse of their table order, so field 1 is b and field 2 is
  // a.
  Query q(conn, "SELECT b, a FROM t");
  ASSERT_EQ(q.rc, rcSuccess) << LastError();
  ASSERT_EQ(q.rs->MoveToFirst(), rcSuccess);
  EXPECT_EQ(q.Row(0, 1), evil);
  EXPECT_EQ(q.Row(0, 2), "1");

  // An update through markers that matches nothing is no failure.
  CCommand* u = nullptr;
  ASSERT_TRUE(conn.AddCommand("upd", "UPDATE t SET a = \\? WHERE b = \\?", nullptr, 0, u));
  u->SetParameter(1, "5");
  u->SetParameter(2, "nothing");
  std::int32_t rc = u->Execute();
  // ODBC lets an UPDATE that touches no row answer "no data", and drivers differ in this, so both
  // codes pass; the row count has to be 0 either way.
  EXPECT_TRUE(rc == rcSuccess || rc == rcNoData) << rc << LastError();
  EXPECT_EQ(u->RowsAffected, 0);
}

TEST_F(DbTest, RecordsetsFetchBlocksAndSearch) {
  Drop({"r"});
  Sql("CREATE TABLE r (id INTEGER, name VARCHAR(20), flag INTEGER)");
  for (int i = 1; i <= 25; ++i)
    Sql("INSERT INTO r (id, name, flag) VALUES (" + std::to_string(i) + ", 'name" + std::to_string(i) + "', " +
        std::to_string(i % 2) + ")");
  CRecordset* rs = nullptr;
  ASSERT_TRUE(conn.AddRecordset("blocks", 10, "SELECT id, name FROM r ORDER BY id", nullptr, 0, rs));
  ASSERT_EQ(rs->Execute(), rcSuccess) << LastError();
  // The count is known right after Execute, before a block has been fetched.
  EXPECT_EQ(rs->RecordsCount, 25u);
  EXPECT_EQ(rs->GetRecordsCount(), 25u);
  ASSERT_EQ(rs->Fields.count, 2u);
  CField* id = nullptr;
  std::uint32_t index = 0;
  ASSERT_TRUE(rs->GetPFieldName("id", id, index));
  EXPECT_EQ(index, 1u);
  // The field's value is bound to the block buffer, so the same id pointer shows the rows of
  // whichever block was fetched last. A failed read returns -1.
  auto idAt = [&](std::uint32_t row) {
    std::int32_t v = -1;
    bool isNull = true;
    EXPECT_TRUE(id->Value.GetInteger(row, v, isNull));
    return v;
  };
  // The 25 rows in blocks of 10 arrive as 10, 10 and 5. Position counts blocks from 1, not rows,
  // and stays at 3 when the move past the end finds nothing.
  struct Step {
    std::int32_t (CRecordset::*move)();
    std::int32_t rc;
    std::uint64_t rows;
    std::int32_t position;
    std::int32_t firstId;
  } steps[] = {
      {&CRecordset::MoveToFirst, rcSuccess, 10, 1, 1},
      {&CRecordset::MoveToNext, rcSuccess, 10, 2, 11},
      {&CRecordset::MoveToNext, rcSuccess, 5, 3, 21},
      {&CRecordset::MoveToNext, rcNoData, 0, 3, -1},
  };
  for (const Step& s : steps) {
    ASSERT_EQ((rs->*s.move)(), s.rc);
    EXPECT_EQ(rs->RowsFetched, s.rows);
    EXPECT_EQ(rs->Position, s.position);
    // After the move past the end the block has no rows, so there is no id to read.
    if (s.firstId > 0) {
      EXPECT_EQ(idAt(0), s.firstId);
    }
  }
  TSearchCriteria byName;
  std::strcpy(byName.FieldName, "name");
  byName.FromFirst = 1;
  utilkit::DStrAssignChars(byName.TextValue, "name17", 6);
  // Starts outside the block of 10 on purpose: with FromFirst set the search begins at the first
  // block and only writes the row it found.
  std::uint32_t row = 99;
  ASSERT_TRUE(rs->SearchRecordByCriteria(byName, row));
  // Row 17 lies in the second block, which holds 11 to 20, at offset 17 - 11 = 6.
  EXPECT_EQ(row, 6u);
  EXPECT_EQ(rs->Position, 2);
  // From the given row of the current block on: the same row again.
  byName.FromFirst = 0;
  // Here row is input as well: the search starts at row 6 itself and not behind it, so it finds
  // the same record again.
  EXPECT_TRUE(rs->SearchRecordByCriteria(byName, row));
  EXPECT_EQ(row, 6u);
  utilkit::DStrAssignChars(byName.TextValue, "none", 4);
  byName.FromFirst = 1;
  EXPECT_FALSE(rs->SearchRecordByCriteria(byName, row));
  utilkit::DStrAssign(byName.TextValue, nullptr);
  TSearchCriteria byId;
  std::strcpy(byId.FieldName, "id");
  byId.FromFirst = 1;
  // A numeric column is compared with RealValue, and TextValue stays unset. The third block begins
  // at 21, so 23 is at offset 2.
  byId.RealValue = 23;
  ASSERT_TRUE(rs->SearchRecordByCriteria(byId, row));
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(rs->Position, 3);
  // A column that is not there.
  CSQLValue v;
  EXPECT_FALSE(rs->ReadFieldName("missing", v));
  // The message is the fixed text followed by a space and the name that was asked for.
  EXPECT_EQ(LastError(), std::string("Neznámé jméno sloupce missing"_cz));
  v.Done();
}

TEST_F(DbTest, HandleCountIsExact) {
  Drop({"cnt"});
  Sql("CREATE TABLE cnt (n INTEGER)");
  // A recursive query makes the numbers 1 to 12345 in one statement, in a syntax that both
  // databases accept.
  Sql("INSERT INTO cnt (n) WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM s WHERE x < 12345) "
      "SELECT x FROM s");
  // An empty result, a single row, both sides of 10 and of 100, and the whole table: places where
  // a count wrong by one would show.
  for (std::uint32_t rows : {0u, 1u, 9u, 10u, 11u, 99u, 100u, 101u, 12345u}) {
    std::string sql = "SELECT n FROM cnt WHERE n <= " + std::to_string(rows);
    void* stmt = nullptr;
    // Set to 7, which is none of the expected counts, so a count that was not written fails the
    // comparison.
    std::uint32_t count = 7;
    // The fifth argument asks for the count; no field list, row status or fetched counter is
    // passed, so the statement is only opened and counted.
    ASSERT_EQ(conn.Execute(qk::DWORD(sql.size() - 1), sql.c_str(), nullptr, false, true, 0, nullptr, nullptr, stmt,
                           count),
              rcSuccess)
        << LastError();
    EXPECT_EQ(count, rows);
    std::uint32_t again = 0;
    // Counting again on the same open statement gives the same number, so the first count has not
    // used up its rows.
    EXPECT_TRUE(conn.ReadRecordsHandleCount(stmt, again));
    EXPECT_EQ(again, rows);
    conn.Finish(stmt);
  }
  std::uint32_t tableCount = 0;
  ASSERT_TRUE(conn.ReadRecordsTableCount(2, "cnt", tableCount)) << LastError();
  EXPECT_EQ(tableCount, 12345u);
  std::uint32_t none = 5;
  // A null statement fails and still sets the count to 0, so the 5 does not survive as a stale
  // result.
  EXPECT_FALSE(conn.ReadRecordsHandleCount(nullptr, none));
  EXPECT_EQ(none, 0u);
}

// The cursor name of Execute2 is on the statement that holds the result
// set (a driver that takes no names fails the execution, with its
// diagnostics and no statement); Execute with a block size of 0 and no
// count counts the rows itself and binds a block of all of them;
// OpenTable describes nothing.
TEST_F(DbTest, NamedCursorsBlocksOfAllRowsAndBareTables) {
  Drop({"cur"});
  Sql("CREATE TABLE cur (n INTEGER)");
  for (int i = 1; i <= 3; ++i) Sql("INSERT INTO cur (n) VALUES (" + std::to_string(i) + ")");
  const std::string sql = "SELECT n FROM cur ORDER BY n";
  vlist::CBList fields;
  // Needs an entry for each row of a block. A block size of 0 means all rows, 3 here, which fits
  // into the 8.
  std::uint16_t status[8] = {};
  std::uint64_t fetched = 0;
  void* stmt = nullptr;
  std::uint32_t count = 9;
  // 9 is the last index of the ten characters of "pos_cursor".
  const std::int32_t named = conn.Execute2(9, "pos_cursor", qk::DWORD(sql.size() - 1), sql.c_str(), &fields, true,
                                           true, 0, status, &fetched, stmt, count);
  if (qkt::OnPostgres()) {
    ASSERT_EQ(named, rcSuccess) << LastError();
    SQLCHAR name[64] = {};
    SQLSMALLINT length = 0;
    // Asks the driver manager directly, to prove that the name sits on the very statement handed
    // back.
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetCursorName(stmt, name, SQLSMALLINT(sizeof name), &length)));
    EXPECT_EQ(Upper(std::string(reinterpret_cast<const char*>(name), std::size_t(length))), "POS_CURSOR");
    EXPECT_EQ(count, 3u);
    conn.Finish(stmt);
    DisposeFields(fields);
  } else {
    EXPECT_NE(named, rcSuccess);
    EXPECT_EQ(stmt, nullptr);
    EXPECT_EQ(fields.count, 0u);
    // IM001 is the ODBC state for a function that the driver does not support.
    EXPECT_NE(LastError().find("IM001"), std::string::npos);
  }

  ASSERT_EQ(conn.Execute(qk::DWORD(sql.size() - 1), sql.c_str(), &fields, true, false, 0, status, &fetched, stmt,
                         count),
            rcSuccess)
      << LastError();
  EXPECT_EQ(count, 0u);  // not counted: the block size came from a count of its own
  ASSERT_EQ(fields.count, 1u);
  ASSERT_EQ(conn.FetchFirst(stmt), rcSuccess) << LastError();
  // FetchFirst takes only the statement: the number arrives through the address given to Execute,
  // so fetched and status have to live as long as the statement.
  EXPECT_EQ(fetched, 3u);
  conn.Finish(stmt);
  DisposeFields(fields);

  void* table = nullptr;
  ASSERT_TRUE(conn.OpenTable(2, "cur", &fields, table)) << LastError();
  EXPECT_EQ(fields.count, 0u);
  ASSERT_EQ(conn.FetchFirst(table), rcSuccess) << LastError();
  conn.Finish(table);
}

TEST_F(DbTest, CatalogueMasksCaseAndPatternCharacters) {
  // Views go before their tables, since PostgreSQL refuses to drop a table that a view still uses.
  conn.DirectExecuteSQL("DROP VIEW IF EXISTS v_b");
  conn.DirectExecuteSQL("DROP VIEW IF EXISTS v_a");
  Drop({"Alarms", "archive", "HISTORY", "ar_x", "arYx"});
  Sql("CREATE TABLE Alarms (id INTEGER)");
  Sql("CREATE TABLE archive (id INTEGER)");
  Sql("CREATE TABLE HISTORY (id INTEGER)");
  // In ODBC catalogue patterns "_" matches any one character, so an unescaped ar_x would find arYx
  // too. The second table is there to catch that.
  Sql("CREATE TABLE ar_x (a1 INTEGER, a2 VARCHAR(10))");
  Sql("CREATE TABLE arYx (b1 INTEGER)");
  // v_b is created before v_a, so the name order checked further down cannot come from the order
  // of creation.
  Sql("CREATE VIEW v_b AS SELECT id FROM archive");
  Sql("CREATE VIEW v_a AS SELECT id FROM Alarms");

  vtree::CAVLTree2 tree;
  // "A*" has to match Alarms as well as archive: the mask ignores case.
  ASSERT_TRUE(conn.CreateTableList(4, "TABLE", 1, "A*", tree)) << LastError();
  std::set<std::string> names;
  vtree::CAVLTreeElem2* e = nullptr;
  for (bool ok = tree.GetFirst2(e); ok; ok = tree.GetNext2(e, e)) {
    // The tree's elements are the recordset objects themselves, each with a real handle and
    // neither of the two reserved values.
    auto* r = static_cast<CRecordset*>(e);
    EXPECT_EQ(r->Kind, ckTable);
    EXPECT_NE(r->Handle, kNoHandle);
    EXPECT_NE(r->Handle, kAdHocHandle);
    names.insert(Upper(r->Name));
  }
  // The names were copied out above, because the recordsets end with the tree.
  tree.DisposeTree();
  EXPECT_TRUE(names.count("ALARMS"));
  EXPECT_TRUE(names.count("ARCHIVE"));
  EXPECT_FALSE(names.count("HISTORY"));
  EXPECT_FALSE(names.count("V_A"));

  EXPECT_TRUE(conn.TableExists(4, "TABLE", 6, "history"));
  EXPECT_TRUE(conn.TableExists(4, "TABLE", 6, "HISTORY"));
  // Taken as a pattern, "histor_" would match HISTORY; a name is looked up literally, apart from
  // case.
  EXPECT_FALSE(conn.TableExists(4, "TABLE", 6, "histor_"));
  EXPECT_TRUE(conn.TableExists2(4, "TABLE", 0, "", 3, "ar_x"));

  vlist::CBList fields;
  ASSERT_TRUE(conn.CreateTableFieldList(0, "", 3, "ar_x", fields));
  std::vector<std::string> cols;
  for (vlist::CBListElem* f = fields.first; f; f = f->next) {
    cols.push_back(Upper(static_cast<CField*>(f)->FieldName));
    EXPECT_EQ(Upper(static_cast<CField*>(f)->TableName), "AR_X");
  }
  // A B1 in this list would mean that the columns of arYx had slipped in through the underscore.
  EXPECT_EQ(cols, (std::vector<std::string>{"A1", "A2"}));
  DisposeFields(fields);

  // The catalogue as named recordsets, with views, in name order.
  ASSERT_TRUE(conn.CreateCatalog(true, true));
  CRecordset* first = nullptr;
  ASSERT_TRUE(conn.GetPRecordsetOrder(ckView, 1, first));
  EXPECT_EQ(Upper(first->Name), "V_A");
  CRecordset* second = nullptr;
  ASSERT_TRUE(conn.GetPRecordsetOrder(ckView, 2, second));
  EXPECT_EQ(Upper(second->Name), "V_B");
  CRecordset* user = nullptr;
  ASSERT_TRUE(conn.AddRecordset("mine", 1, "SELECT 1", nullptr, 0, user));
  CRecordset* found = nullptr;
  // Order numbers count from 1 within one kind, so "mine" is number 1 although the connection also
  // holds the tables and views of the catalogue.
  ASSERT_TRUE(conn.GetPRecordsetOrder(ckRecordset, 1, found));
  EXPECT_EQ(found, user);
  // A table recordset reads its table and counts it.
  CRecordset* history = nullptr;
  // The lookup uses the name as the database stores it, which on PostgreSQL is "history".
  ASSERT_TRUE(conn.GetPRecordsetName(OnPostgresName("HISTORY").c_str(), history));
  EXPECT_EQ(history->Execute(), rcSuccess) << LastError();
  EXPECT_EQ(history->GetRecordsCount(), 0u);

  // FreeCatalog also removes the named commands.
  CCommand* c = nullptr;
  ASSERT_TRUE(conn.AddCommand("cmd", "SELECT 1", nullptr, 0, c));
  conn.FreeCatalog();
  EXPECT_FALSE(conn.CommandNameExists("cmd"));
  EXPECT_EQ(conn.Recordsets.count, 0u);
  // The database outlives this test, and views left behind would block a later drop of their
  // tables.
  conn.DirectExecuteSQL("DROP VIEW v_a");
  conn.DirectExecuteSQL("DROP VIEW v_b");
}

TEST_F(DbTest, TypeSlotsOfTheDriverAndBooleansAsBits) {
  // What each driver calls the types the system stores.
  struct Slot {
    int index;
    const char* sqlite;
    const char* postgres;
  } slots[] = {
      {tiText, "varchar", "varchar"}, {tiText2, "varchar", "varchar"}, {tiFloat, "double", "float8"},
      {tiInteger, "integer", "int4"}, {tiSmallInt, "smallint", "int2"}, {tiBoolean, "bit", "bool"},
  };
  for (const Slot& s : slots)
    EXPECT_EQ(Upper(conn.TypeInfo[s.index].TypeName), Upper(qkt::OnPostgres() ? s.postgres : s.sqlite)) << s.index;
  EXPECT_EQ(conn.TypeInfo[tiBoolean].DataType, sqlBit);
  // Prefix, value and suffix together form the ODBC escape, for example {ts'2004-12-24 14:05:09'},
  // which each driver turns into its own syntax.
  EXPECT_STREQ(conn.TypeInfo[tiDateTime].LiteralPrefix, "{ts'");
  EXPECT_STREQ(conn.TypeInfo[tiDateTime].LiteralSuffix, "'}");
  EXPECT_STREQ(conn.TypeInfo[tiText].LiteralPrefix, "'");
  EXPECT_STRNE(conn.IdentifierQuote, "");

  Drop({"bt"});
  // The column takes the type name the driver reported, "bit" or "bool", which shows that the slot
  // can be used in a CREATE TABLE.
  Sql(std::string("CREATE TABLE bt (f ") + conn.TypeInfo[tiBoolean].TypeName + ", d TIMESTAMP)");
  // PostgreSQL does not convert the integer 1 to a boolean on insert, so it gets the word true.
  Sql("INSERT INTO bt (f, d) VALUES (" + std::string(qkt::OnPostgres() ? "true" : "1") +
      ", {ts '2004-12-24 14:05:09'})");
  Query q(conn, "SELECT f, d FROM bt");
  ASSERT_EQ(q.rc, rcSuccess) << LastError();
  ASSERT_EQ(q.rs->MoveToFirst(), rcSuccess);
  CField* f = nullptr;
  ASSERT_TRUE(q.rs->GetPFieldIndex(1, f));
  EXPECT_EQ(f->DataType, sqlBit);
  EXPECT_EQ(f->Value.CType, ctBit);
  bool b = false, isNull = true;
  EXPECT_TRUE(f->Value.GetBoolean(0, b, isNull));
  EXPECT_TRUE(b);
  CField* d = nullptr;
  ASSERT_TRUE(q.rs->GetPFieldIndex(2, d));
  std::int32_t date = 0, time = 0;
  // One timestamp column gives both parts: GetDate reads its day and GetTime its time of day, in
  // the integer forms of vdate.
  ASSERT_TRUE(d->Value.GetDate(0, date, isNull));
  ASSERT_TRUE(d->Value.GetTime(0, time, isNull));
  EXPECT_EQ(date, vdate::DMYtoDate(24, 12, 2004));
  EXPECT_EQ(time, vdate::HMStoTime(14, 5, 9));
}

TEST_F(DbTest, CzechTextsRoundTripStoredAsUtf8) {
  Drop({"cz"});
  Sql("CREATE TABLE cz (t VARCHAR(255))");
  std::string phrase = "Příliš žluťoučký kůň úpěl ďábelské ódy. "_cz;
  std::string text;
  while (text.size() < 255) text += phrase;
  // The phrase is 40 characters, so seven of them make 280, cut to the 255 that fill the column
  // exactly.
  text.resize(255);
  std::size_t high = 0;
  // Needs unsigned char, as a signed one would be negative from 0x80 up. The 255 characters hold
  // 96 accented letters of one byte each, so the database should report 255 + 96 = 351 bytes.
  for (unsigned char ch : text) high += ch >= 0x80 ? 1 : 0;
  CCommand* c = nullptr;
  ASSERT_TRUE(conn.AddCommand("czins", "INSERT INTO cz (t) VALUES (\\?)", nullptr, 0, c));
  c->SetParameter(1, text.c_str());
  ASSERT_EQ(c->Execute(), rcSuccess) << LastError();
  // Every Czech letter is two bytes of UTF-8 in the database.
  Query bytes(conn, qkt::OnPostgres() ? "SELECT octet_length(t) FROM cz" : "SELECT length(CAST(t AS BLOB)) FROM cz");
  ASSERT_EQ(bytes.rc, rcSuccess) << LastError();
  ASSERT_EQ(bytes.rs->MoveToFirst(), rcSuccess);
  EXPECT_EQ(bytes.Row(), std::to_string(255 + high));
  // Read back in a bound block and by a single read.
  Query back(conn, "SELECT t FROM cz");
  ASSERT_EQ(back.rc, rcSuccess) << LastError();
  ASSERT_EQ(back.rs->MoveToFirst(), rcSuccess);
  EXPECT_EQ(back.Row(), text);
  CSQLValue single;
  // Reads the one value from the current row into a CSQLValue of the caller, who ends it with
  // Done.
  ASSERT_TRUE(back.rs->ReadFieldName("t", single));
  utilkit::TDStringA* t = nullptr;
  bool isNull = true;
  EXPECT_TRUE(single.GetDString(0, t, isNull));
  EXPECT_EQ(Text(t), text);
  utilkit::DStrAssign(t, nullptr);
  single.Done();
  // A character CP1250 lacks reads as "?".
  Sql(qkt::OnPostgres() ? "INSERT INTO cz (t) VALUES (U&'a\\4E2Db')" : "INSERT INTO cz (t) VALUES (char(97, 20013, 98))");
  // The character 20013 is 4E2D in hexadecimal, the same in both inserts. The pattern leaves out
  // the long text, which begins with "P".
  Query odd(conn, "SELECT t FROM cz WHERE t LIKE 'a%'");
  ASSERT_EQ(odd.rc, rcSuccess);
  ASSERT_EQ(odd.rs->MoveToFirst(), rcSuccess);
  EXPECT_EQ(odd.Row(), "a?b");
}

TEST_F(DbTest, NamedCommandsByNameHandleAndOrder) {
  CCommand* a = nullptr;
  CCommand* b = nullptr;
  CCommand* again = nullptr;
  ASSERT_TRUE(conn.AddCommand("alpha", "SELECT 1", nullptr, 1, a));
  ASSERT_TRUE(conn.AddCommand("Zeta", "SELECT 2", nullptr, 2, b));
  EXPECT_FALSE(conn.AddCommand("alpha", "SELECT 3", nullptr, 3, again));
  // A refused command also clears the caller's pointer.
  EXPECT_EQ(again, nullptr);
  CCommand* first = nullptr;
  ASSERT_TRUE(conn.GetPCommandOrder(1, first));
  // Names sort by character code: "Z" is 0x5A and "a" is 0x61.
  EXPECT_EQ(first, b);  // upper case sorts first
  CCommand* byHandle = nullptr;
  ASSERT_TRUE(conn.GetPCommandHandle(a->Handle, byHandle));
  EXPECT_EQ(byHandle, a);
  // Both reserved handles and one that was not given out are unknown. The failed lookup also
  // clears byHandle, which still pointed to a.
  for (std::uint32_t unknown : {kAdHocHandle, kNoHandle, a->Handle + 1000u})
    EXPECT_FALSE(conn.GetPCommandHandle(unknown, byHandle));
  EXPECT_EQ(byHandle, nullptr);
  EXPECT_NE(a->Handle, b->Handle);
  EXPECT_TRUE(conn.DirectExecuteCommand(a->Handle));
  // Copied first, because a must not be read once DeleteCommand has removed the command.
  std::uint32_t gone = a->Handle;
  conn.DeleteCommand(gone);
  EXPECT_FALSE(conn.CommandNameExists("alpha"));
  conn.DeleteCommand(gone);  // unknown now: nothing happens
  // A command made by the caller is refused when its name or handle exists.
  auto* mine = utilkit::StorageNew<CCommand>();
  // The name is new but the handle is Zeta's, so the handle alone causes the refusal. Next comes a
  // new handle with a taken name, then both new.
  mine->Init(b->Handle, 3, "fresh", "SELECT 1", &conn, nullptr, 0);
  EXPECT_FALSE(conn.AddPCommand(mine));
  mine->Handle = NewObjectHandle();
  std::strcpy(mine->Name, "Zeta");
  EXPECT_FALSE(conn.AddPCommand(mine));
  std::strcpy(mine->Name, "fresh");
  // A refusal leaves the object with the caller, which is why the same one can be offered again
  // until it is accepted.
  EXPECT_TRUE(conn.AddPCommand(mine));
  EXPECT_TRUE(conn.CommandNameExists("fresh"));
}

TEST_F(DbTest, NamesAreWrittenAsIdentifiersOrRefused) {
  Drop({"\"odd name\""});
  Sql(std::string("CREATE TABLE ") + conn.IdentifierQuote + "odd name" + conn.IdentifierQuote + " (v INTEGER)");
  Sql(std::string("INSERT INTO ") + conn.IdentifierQuote + "odd name" + conn.IdentifierQuote + " (v) VALUES (4)");
  std::uint32_t count = 0;
  // The bare name is passed, 7 being its last index; the library puts the quotes around it.
  EXPECT_TRUE(conn.ReadRecordsTableCount(7, "odd name", count)) << LastError();
  EXPECT_EQ(count, 1u);
  vlist::CBList untouched;
  void* stmt = nullptr;
  EXPECT_TRUE(conn.OpenTable(7, "odd name", &untouched, stmt));
  EXPECT_TRUE(untouched.IsEmpty());
  conn.Finish(stmt);
  // A line break cannot be part of a name: no statement is opened, and the message shows "?" in
  // its place.
  EXPECT_FALSE(conn.OpenTable(4, "bad\nx", nullptr, stmt));
  EXPECT_EQ(stmt, nullptr);
  EXPECT_EQ(LastError(), std::string("ODBC: Nepřípustné jméno bad?x"_cz));
  // A statement the data source refuses leaves its diagnostics once.
  EXPECT_FALSE(conn.DirectExecuteSQL("SELECT FROM WHERE"));
  std::string err = LastError();
  EXPECT_NE(err.find("(SQL state : "), std::string::npos) << err;
  // Reading the error empties it, so the second call returns nothing.
  EXPECT_EQ(LastError(), "");
}

TEST_F(DbTest, DebugLinesOfCommandsAndDiagnostics) {
  std::vector<std::string> lines;
  dbgcon::SetSink([&](const std::string& l) { lines.push_back(l); });
  // Lines reach the sink only with the console enabled and the connection's own DebugOutput set.
  dbgcon::Enable(true);
  conn.DebugOutput = 1;
  Drop({"dbg"});
  Sql("CREATE TABLE dbg (a INTEGER)");
  CCommand* c = nullptr;
  ASSERT_TRUE(conn.AddCommand("put", "INSERT INTO dbg (a) VALUES (\\?)", nullptr, 0, c));
  c->SetParameter(1, "3");
  EXPECT_EQ(c->Execute(), rcSuccess);
  CCommand* bad = nullptr;
  ASSERT_TRUE(conn.AddCommand("bad", "INSERT INTO no_such_table (a) VALUES (1)", nullptr, 0, bad));
  EXPECT_NE(bad->Execute(), rcSuccess);
  conn.DebugOutput = 0;
  dbgcon::Enable(false);
  // The sink's lambda holds a reference to the local vector, so an empty function takes its place.
  dbgcon::SetSink({});
  auto has = [&](const std::string& text) {
    // Compares whole lines, so the spacing counts as well.
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  };
  // The command's name stands directly before "SQLc", and the marker is replaced by its value, 3.
  EXPECT_TRUE(has("putSQLc  ok: INSERT INTO dbg (a) VALUES (3)"));
  EXPECT_TRUE(has("  1 row(s) affected"));
  EXPECT_TRUE(has("badSQLc !ok: INSERT INTO no_such_table (a) VALUES (1)"));
  bool state = false, message = false, error = false;
  for (const auto& l : lines) {
    // rfind with position 0 tests only the start of the line. Each flag stays true once one line
    // has matched.
    state = state || l.rfind("SQL STATE  : ", 0) == 0;
    message = message || l.rfind("SQL MESSAGE: ", 0) == 0;
    error = error || l.rfind("   ERROR: (SQL state : ", 0) == 0;
  }
  EXPECT_TRUE(state && message && error);
  // Takes out the diagnostics that the failed command left on the connection.
  LastError();
}

TEST_F(DbTest, DataSourceInformation) {
  char text[260] = {};
  conn.GetDBMS(sizeof text - 1, text);
  // The space belongs to the expected start: more text follows the product name.
  EXPECT_EQ(std::string(text).rfind(qkt::OnPostgres() ? "PostgreSQL " : "SQLite ", 0), 0u) << text;
  EXPECT_NE(conn.DatabaseName[0], 0);
  if (!qkt::OnPostgres()) {
    // Only the file's name is kept, although the connection string gives its full path.
    EXPECT_STREQ(conn.DatabaseFileName, "test.db");
  }
  utilkit::TDStringA* keywords = nullptr;
  conn.GetKeywords(keywords);
  utilkit::DStrAssign(keywords, nullptr);
  // A connection string without a data source fails without a dialog.
  CConnection other;
  EXPECT_FALSE(other.OpenStringConnection("UID=nobody;"));
  char err[1024] = {};
  other.GetLastError(sizeof err - 1, err);
  EXPECT_NE(err[0], 0);
  // A failed opening keeps no connection handle.
  EXPECT_EQ(other.HDbc, nullptr);
  EXPECT_FALSE(other.BrowseConnection());
}

}  // namespace
