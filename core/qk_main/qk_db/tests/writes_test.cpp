// The write side of the history database: the statement texts of each
// dialect (history row, alarm start, finish and confirmations, creation
// and index statements), and the writes end to end on the default SQLite
// file: rows with NULLs, a stale element, the database scheduler's steps
// and alarms, alarm rows and their
// confirmation notices, a table dropped behind the application, a column
// dropped behind it, long and odd texts; the expressions' early answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db_fixture.h"
#include "scheduler_run_fixture.h"
#include "qk_data/alarm.h"
#include "qk_data/value.h"
#include "qk_db/cache.h"
#include "qk_db/commands.h"
#include "qk_db/expressions.h"
#include "qk_db/scheduler.h"
#include "qk_expr/notify.h"
#include "qk_main/session.h"
#include "qk/cp1250.h"
#include "w32/sync.h"

namespace qk_test {
namespace {

using qk_def::CUTC;

constexpr double kLastDay2004 = 2453370.5; // 31 December 2004, 0:00 UTC
constexpr double kFirstDay2005 = 2453371.5;

// A type slot as a driver's catalogue gives it.
odbclink::TTypeInfo Slot(const char* name, std::int32_t size = 0, const char* affix = "") {
  odbclink::TTypeInfo t;
  rtbase::StrAssign(sizeof t.TypeName - 1, t.TypeName, DWORD(std::strlen(name)), name);
  t.ColumnSize = size;
  rtbase::StrAssign(sizeof t.LiteralPrefix - 1, t.LiteralPrefix, DWORD(std::strlen(affix)), affix);
  rtbase::StrAssign(sizeof t.LiteralSuffix - 1, t.LiteralSuffix, DWORD(std::strlen(affix)), affix);
  return t;
}

// The slots and switches of a data source.
struct TDialect {
  const char* Name;
  const char* Quote;
  std::uint16_t IdentifierCase;
  bool Top, SQLServer8;
  const char *Real, *Small, *Tiny, *Bit;
  std::int32_t TextSize;
};

void SetDialect(qk_db::CDBConnection& c, const TDialect& d) {
  rtbase::StrAssign(sizeof c.IdentifierQuote - 1, c.IdentifierQuote, DWORD(std::strlen(d.Quote)),
                    d.Quote);
  c.IdentifierCase = d.IdentifierCase;
  c.RowLimitByTop = d.Top;
  c.SQLServer8 = d.SQLServer8;
  c.TypeInfo[odbclink::tiText] = Slot("varchar", d.TextSize, "'");
  c.TypeInfo[odbclink::tiFloat] = Slot(d.Real);
  c.TypeInfo[odbclink::tiInteger] = Slot(d.Name[0] == 'P' ? "int4" : "integer");
  c.TypeInfo[odbclink::tiSmallInt] = Slot(d.Small);
  c.TypeInfo[odbclink::tiTinyInt] = Slot(d.Tiny);
  c.TypeInfo[odbclink::tiBoolean] = Slot(d.Bit);
}

class DbWrites : public testkit::TOwnProcessTest {
protected:
  void SetUp() override {
    view::Init_(); // this thread is the GUI thread
    // The history database's expressions, as its start-up enters them.
    previousArchived_ = qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, nullptr);
    previousAlarmed_ = qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, nullptr);
    qk_db::RegisterExpressionCreators();
    LogTexts();
  }
  void TearDown() override {
    qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, previousArchived_);
    qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, previousAlarmed_);
  }

  void Sections(CDbCompiler& c) {
    ASSERT_NO_FATAL_FAILURE(sections_.Make(c));
    trend = sections_.Trend;
    level = sections_.Level;
  }
  void RestoreSections() { sections_.Restore(); }
  qk_expr::CDataElement* Element(const char* name) { return sections_.Element(name); }

  // A query's columns of every row, columns joined with ",", rows with "|".
  std::string Query(const std::string& sql) {
    odbclink::CConnection c;
    EXPECT_TRUE(c.OpenStringConnection(
        ("DRIVER=SQLite3;Database=" + home.Path + "/hello.sqlite;").c_str()));
    const std::string out = RowsOf(c, sql);
    c.CloseConnection();
    return out;
  }
  bool WaitFor(const std::string& sql, const std::string& expected, int ms = 20000) {
    return vtest::PumpUntil([&] { return Query(sql) == expected; }, ms);
  }

  CTempHome home;
  qk_data::CArchiverDatabaseSection* trend = nullptr;
  qk_db::CDBAlarmedExpression* level = nullptr;

  CWriteSections sections_;

private:
  qk_expr::TElementCreator previousArchived_ = nullptr, previousAlarmed_ = nullptr;
};

// ---- Statement texts -----------------------------------------------------------------------

struct TGolden {
  TDialect Dialect;
  const char* CreateHistory;
  const char* IndexHistory;
  const char* Insert;
  const char* CreateAlarmHead; // the creation statement up to S_OPERATOR
  const char* IndexAlarm;
  const char* Start;
  const char* Finish;
  const char* ConfirmOne;
  const char* ConfirmAll;
};

const TGolden kGoldens[] = {
    {{"SQLite", "\"", 4, false, false, "double", "smallint", "tinyint", "bit", 255},
     "CREATE TABLE \"artrend\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" integer,\"DST_BIAS\" "
     "integer, \"b\" bit, \"n\" integer, \"x\" double, \"s\" varchar(255))",
     "CREATE INDEX \"artrend_UTC\" ON \"artrend\" (UTC)",
     "INSERT INTO \"artrend\" (UTC, UTC_BIAS, DST_BIAS, \"b\", \"x\", \"s\") VALUES "
     "('2453371.50000000:00000001', 0, 0, 1, 2.5, 'it''s')",
     "CREATE TABLE \"alboiler\" (\"S_UTC\" varchar(32) PRIMARY KEY,\"S_UTC_BIAS\" "
     "integer,\"S_DST_BIAS\" integer,\"S_VALUE_N\" double,\"S_VALUE_B\" bit,\"S_VALUE_S\" "
     "varchar(255),\"S_OPERATOR\" varchar(255),",
     "CREATE INDEX \"alboiler_S_UTC\" ON \"alboiler\" (S_UTC)",
     "INSERT INTO \"alboiler\" (S_UTC, S_UTC_BIAS, S_DST_BIAS, S_VALUE_N, S_OPERATOR, ELEM_ID, "
     "USER_ID, EVENT, PRIORITY, MESSAGE, FINISHED, CONFIRMED, VALUE_TYPE) VALUES "
     "('2453370.50000000:00000002', 0, 0, 7.5, 'O''Neil', 'boiler.level', 3, 3, 2, 'Hi level', "
     "0, 0, 1)",
     "UPDATE \"alboiler\" SET FINISHED = 2, F_UTC = '2453370.60000000:00000003', F_UTC_BIAS = 0, "
     "F_DST_BIAS = 0, F_VALUE_N = 7.5, F_OPERATOR = '' WHERE (S_UTC = "
     "'2453370.50000000:00000002')",
     "UPDATE \"alboiler\" SET CONFIRMED = 4, C_UTC = '2453370.70000000:00000004', C_UTC_BIAS = "
     "0, C_DST_BIAS = 0, C_VALUE_N = 7.5, C_OPERATOR = 'O''Neil' WHERE (ELEM_ID = 'boiler.level') "
     "AND (EVENT = 3) AND (S_UTC BETWEEN '2453370.50000000:00000000' AND "
     "'2453370.50000000:FFFFFFFF') AND (CONFIRMED = 0)",
     "UPDATE \"alboiler\" SET CONFIRMED = 8, C_UTC = '2453370.70000000:00000004', C_UTC_BIAS = "
     "0, C_DST_BIAS = 0, C_OPERATOR = '' WHERE (ELEM_ID = 'boiler.level') AND (CONFIRMED = 0)"},
    {{"PostgreSQL", "\"", 2, false, false, "float8", "int2", "int2", "bool", 255},
     "CREATE TABLE \"artrend\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" int4,\"DST_BIAS\" "
     "int4, \"b\" bool, \"n\" int4, \"x\" float8, \"s\" varchar(255))",
     "CREATE INDEX \"artrend_UTC\" ON \"artrend\" (\"UTC\")",
     "INSERT INTO \"artrend\" (\"UTC\", \"UTC_BIAS\", \"DST_BIAS\", \"b\", \"x\", \"s\") VALUES "
     "('2453371.50000000:00000001', 0, 0, 1, 2.5, 'it''s')",
     "CREATE TABLE \"alboiler\" (\"S_UTC\" varchar(32) PRIMARY KEY,\"S_UTC_BIAS\" "
     "int4,\"S_DST_BIAS\" int4,\"S_VALUE_N\" float8,\"S_VALUE_B\" bool,\"S_VALUE_S\" "
     "varchar(255),\"S_OPERATOR\" varchar(255),",
     "CREATE INDEX \"alboiler_S_UTC\" ON \"alboiler\" (\"S_UTC\")",
     "INSERT INTO \"alboiler\" (\"S_UTC\", \"S_UTC_BIAS\", \"S_DST_BIAS\", \"S_VALUE_N\", "
     "\"S_OPERATOR\", \"ELEM_ID\", \"USER_ID\", \"EVENT\", \"PRIORITY\", \"MESSAGE\", "
     "\"FINISHED\", \"CONFIRMED\", \"VALUE_TYPE\") VALUES ('2453370.50000000:00000002', 0, 0, "
     "7.5, 'O''Neil', 'boiler.level', 3, 3, 2, 'Hi level', 0, 0, 1)",
     "UPDATE \"alboiler\" SET \"FINISHED\" = 2, \"F_UTC\" = '2453370.60000000:00000003', "
     "\"F_UTC_BIAS\" = 0, \"F_DST_BIAS\" = 0, \"F_VALUE_N\" = 7.5, \"F_OPERATOR\" = '' WHERE "
     "(\"S_UTC\" = '2453370.50000000:00000002')",
     "UPDATE \"alboiler\" SET \"CONFIRMED\" = 4, \"C_UTC\" = '2453370.70000000:00000004', "
     "\"C_UTC_BIAS\" = 0, \"C_DST_BIAS\" = 0, \"C_VALUE_N\" = 7.5, \"C_OPERATOR\" = 'O''Neil' "
     "WHERE (\"ELEM_ID\" = 'boiler.level') AND (\"EVENT\" = 3) AND (\"S_UTC\" BETWEEN "
     "'2453370.50000000:00000000' AND '2453370.50000000:FFFFFFFF') AND (\"CONFIRMED\" = 0)",
     "UPDATE \"alboiler\" SET \"CONFIRMED\" = 8, \"C_UTC\" = '2453370.70000000:00000004', "
     "\"C_UTC_BIAS\" = 0, \"C_DST_BIAS\" = 0, \"C_OPERATOR\" = '' WHERE (\"ELEM_ID\" = "
     "'boiler.level') AND (\"CONFIRMED\" = 0)"},
    // TOP, SQL Server 8, a blank quote (names are written bare), no
    // tinyint (the small integer slot), a longest varchar of 100.
    {{"Test", " ", 4, true, true, "float", "smallint", "smallint", "bit", 100},
     "CREATE TABLE dbo.artrend (UTC varchar(32) PRIMARY KEY,UTC_BIAS integer,DST_BIAS integer, b "
     "bit, n integer, x float, s varchar(100))",
     "CREATE INDEX artrend_UTC ON artrend (UTC)",
     "INSERT INTO artrend (UTC, UTC_BIAS, DST_BIAS, b, x, s) VALUES "
     "('2453371.50000000:00000001', 0, 0, 1, 2.5, 'it''s')",
     "CREATE TABLE dbo.alboiler (S_UTC varchar(32) PRIMARY KEY,S_UTC_BIAS integer,S_DST_BIAS "
     "integer,S_VALUE_N float,S_VALUE_B bit,S_VALUE_S varchar(100),S_OPERATOR varchar(100),",
     "CREATE INDEX alboiler_S_UTC ON alboiler (S_UTC)",
     "INSERT INTO alboiler (S_UTC, S_UTC_BIAS, S_DST_BIAS, S_VALUE_N, S_OPERATOR, ELEM_ID, "
     "USER_ID, EVENT, PRIORITY, MESSAGE, FINISHED, CONFIRMED, VALUE_TYPE) VALUES "
     "('2453370.50000000:00000002', 0, 0, 7.5, 'O''Neil', 'boiler.level', 3, 3, 2, 'Hi level', "
     "0, 0, 1)",
     nullptr, nullptr, nullptr},
};

// Changes the zone beside the server's threads: see the test below.
void ChangeZoneBesideTheServer(const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
}

// The biases of the step are the machine's; the texts are written in UTC,
// the zone set before the views start.
class DbWritesInUtc : public DbWrites {
protected:
  testkit::TScopedZone zone{"UTC0"};
};

TEST_F(DbWritesInUtc, StatementTextsOfEachDialect) {
  ASSERT_EQ(0, qk_def::GetZonalUTCBias());
  ASSERT_EQ(0, qk_def::GetCurrentDSTBias());
  CDbCompiler c(home.Path, "hello");
  Sections(c);
  SetValue(Element("b"), DbBool(true));
  SetValue(Element("n"), DbInt(42));
  SetValue(Element("x"), Num(2.5));
  SetValue(Element("s"), Str("it's"));
  SetValue(level, Num(7.5));
  auto* boiler = static_cast<qk_data::CAlarmDatabaseSection*>(level->Section);
  for (const TGolden& g : kGoldens) {
    SCOPED_TRACE(g.Dialect.Name);
    qk_db::CDBConnection conn(1000);
    SetDialect(conn, g.Dialect);
    qk_db::CTableTreeElem history(&trend->Descriptor, &conn, &conn, nullptr);
    qk_db::CTableTreeElem alarms(&boiler->AlarmTable, &conn, &conn, nullptr);
    vdstr::TDStringA* s = nullptr;
    history.CreateSQL_CreateArchiveTable(s, false);
    EXPECT_EQ(g.CreateHistory, DbText(s));
    history.CreateSQL_CreateArchiveIndex(s);
    EXPECT_EQ(g.IndexHistory, DbText(s));

    // Three of the four archived; n not.
    for (const char* name : {"b", "x", "s"})
      *qk_db::DBStatusOf(Element(name)) |= qk_db::dbsValueWaiting;
    history.ArchiveData(Element("b"), CUTC{kFirstDay2005, 1});
    history.CreateSQL_InsertHistoryData(s);
    EXPECT_EQ(g.Insert, DbText(s));
    for (const char* name : {"b", "n", "x", "s"})
      EXPECT_EQ(0u, *qk_db::DBStatusOf(Element(name)) & qk_db::dbsValueWaiting) << name;

    alarms.CreateSQL_CreateAlarmTable(s);
    EXPECT_EQ(g.CreateAlarmHead, DbText(s).substr(0, std::strlen(g.CreateAlarmHead)));
    alarms.CreateSQL_CreateAlarmIndex(s);
    EXPECT_EQ(g.IndexAlarm, DbText(s));

    // Both alarm caches read their range before these alarms were written.
    const qk_db::CTimeRange before{CUTC{kLastDay2004 - 1, 0}, CUTC{kLastDay2004 - 1, 0}};
    level->AlarmListCache.SetTableRange(true, before);
    level->AggregatedAlarmCache.SetTableRange(true, before);
    qk_expr::TAlarmEventNotify events;
    events.Count = 2;
    events.Events[0] = {CUTC{kLastDay2004, 2}, "O'Neil", qk_expr::aeSetOff,
                        CUTC{kLastDay2004, 2}, qk_expr::aeHighWarning};
    events.Events[1] = {CUTC{kLastDay2004 + 0.1, 3}, nullptr, qk_expr::aeFinish,
                        CUTC{kLastDay2004, 2}, qk_expr::aeHighWarning};
    alarms.ArchiveAlarm(level, qk_expr::denkAlarmEvents, &events);
    qk_expr::TAlarmConfirmationRequest one;
    one.TimeStamp = CUTC{kLastDay2004 + 0.2, 4};
    one.Alarm = qk_expr::aeHighWarning;
    one.SetConfirmationUTC(CUTC{kLastDay2004, 0});
    one.UserName = "O'Neil";
    alarms.ArchiveAlarm(level, qk_expr::denkAlarm, &one);
    qk_expr::TAlarmConfirmationRequest all;
    all.TimeStamp = CUTC{kLastDay2004 + 0.2, 4};
    all.Alarm = qk_expr::aeConfirmAll;
    alarms.ArchiveAlarm(level, qk_expr::denkAlarm, &all);

    std::vector<std::pair<DWORD, std::string>> queued;
    for (vlist::CListElem* e = alarms.AlarmWriteQueue.first; e; e = e->next) {
      auto* r = static_cast<qk_db::CWriteRequest*>(e);
      queued.push_back({r->Kind, DbText(r->Statement)});
    }
    ASSERT_EQ(4u, queued.size());
    EXPECT_EQ(qk_db::wkAlarmStart, queued[0].first);
    EXPECT_EQ(g.Start, queued[0].second);
    EXPECT_EQ(qk_db::wkAlarmFinish, queued[1].first);
    EXPECT_EQ(qk_db::wkConfirmOne, queued[2].first);
    EXPECT_EQ(qk_db::wkConfirmAll, queued[3].first);
    if (g.Finish) {
      EXPECT_EQ(g.Finish, queued[1].second);
    }
    if (g.ConfirmOne) {
      EXPECT_EQ(g.ConfirmOne, queued[2].second);
    }
    if (g.ConfirmAll) {
      EXPECT_EQ(g.ConfirmAll, queued[3].second);
    }
    // The confirmation of all keeps the login name for its notice.
    auto* last = static_cast<qk_db::CWriteRequest*>(alarms.AlarmWriteQueue.first->next->next->next);
    EXPECT_STREQ(qk_main::LoginName, last->Operator);
    EXPECT_EQ(last->Operator, last->Confirmation.UserName);
    EXPECT_TRUE(level->LastAlarmUTC.Equal(CUTC{kLastDay2004 + 0.2, 4}));
    // A start reaches the ends of both caches, a finish or a confirmation
    // only that of the alarm list.
    EXPECT_TRUE(level->AlarmListCache.TableRange.UTCmax.Equal(qk_db::RoundedStamp(CUTC{kLastDay2004 + 0.2, 4})));
    EXPECT_TRUE(level->AggregatedAlarmCache.TableRange.UTCmax.Equal(qk_db::RoundedStamp(CUTC{kLastDay2004, 2})));
    EXPECT_TRUE(level->AlarmListCache.TableRange.UTCmin.Equal(before.UTCmin));
    level->AlarmListCache.InvalidateTimeRange();
    level->AggregatedAlarmCache.InvalidateTimeRange();
    alarms.FreeWriteRequests();
    EXPECT_TRUE(alarms.AlarmWriteQueue.IsEmpty());
    utilkit::DStrAssign(s, nullptr);
    history.Flags = alarms.Flags = 0; // not attached: nothing to take back
    history.Done();
    alarms.Done();
    level->LastAlarmUTC.Clear();
  }
  // Time stamps order as the times do.
  EXPECT_LT(qk_db::StampText(CUTC{kLastDay2004 + 0.99999999, 0xFFFFFFFF}),
            qk_db::StampText(CUTC{kFirstDay2005, 0}));
  EXPECT_EQ("2453370.50000000:0000ABCD", qk_db::StampText(CUTC{kLastDay2004, 0xABCD}));
  RestoreSections();
}

TEST_F(DbWrites, OddValuesAreCutOrWrittenAsNull) {
  CDbCompiler c(home.Path, "hello");
  Sections(c);
  qk_db::CDBConnection conn(1000);
  SetDialect(conn, kGoldens[0].Dialect);
  qk_db::CTableTreeElem history(&trend->Descriptor, &conn, &conn, nullptr);
  SetValue(Element("x"), Num(std::numeric_limits<double>::infinity()));
  SetValue(Element("s"), Str(std::string(300, 'a').c_str()));
  for (const char* name : {"x", "s"})
    *qk_db::DBStatusOf(Element(name)) |= qk_db::dbsValueWaiting;
  history.ArchiveData(Element("x"), CUTC{kFirstDay2005, 1});
  vdstr::TDStringA* s = nullptr;
  history.CreateSQL_InsertHistoryData(s);
  const std::string text = DbText(s);
  EXPECT_NE(std::string::npos, text.find(", NULL, '" + std::string(255, 'a') + "')")) << text;
  EXPECT_EQ(std::string::npos, text.find(std::string(256, 'a')));
  // An alarm value without a value column leaves the column out.
  SetValue(level, Num(std::nan("")));
  qk_db::CTableTreeElem alarms(&static_cast<qk_data::CAlarmDatabaseSection*>(level->Section)->AlarmTable,
                               &conn, &conn, nullptr);
  qk_expr::TAlarmEventNotify events;
  events.Count = 1;
  events.Events[0] = {CUTC{kLastDay2004, 2}, nullptr, qk_expr::aeSetOff, CUTC{kLastDay2004, 2},
                      qk_expr::aeHighAlarm};
  alarms.ArchiveAlarm(level, qk_expr::denkAlarmEvents, &events);
  ASSERT_FALSE(alarms.AlarmWriteQueue.IsEmpty());
  const std::string start =
      DbText(static_cast<qk_db::CWriteRequest*>(alarms.AlarmWriteQueue.first)->Statement);
  EXPECT_NE(std::string::npos, start.find("S_VALUE_N, S_OPERATOR")) << start;
  EXPECT_NE(std::string::npos, start.find("0, 0, NULL, '', 'boiler.level'")) << start;
  utilkit::DStrAssign(s, nullptr);
  history.Flags = alarms.Flags = 0;
  history.Done();
  alarms.Done();
  RestoreSections();
}

// ---- End to end on SQLite -----------------------------------------------------------------

TEST_F(DbWrites, RowsAlarmsAndNoticesReachTheDefaultDatabase) {
  Connected k(home.Path);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* db = k.server.FirstDatabase();
  ASSERT_NE(nullptr, db);
  for (const char* name : {"b", "n", "x", "s"})
    ASSERT_NE(nullptr, *qk_db::HistoryTableOf(Element(name))) << name;
  ASSERT_NE(nullptr, level->PAlarmTable);
  CRecordingReceiver receiver;
  qk_expr::TReceiverHandle registration = k.c.RegisterDENReceiver(
      qk_expr::denkAlarmServer, &receiver, false, level, nullptr, nullptr, 0, 0, 0);

  // Step 1: b, n, x, s archived; step 2: b and s only, x stale (nothing).
  SetValue(Element("b"), DbBool(true));
  SetValue(Element("n"), DbInt(-7));
  SetValue(Element("x"), Num(1.0 / 3.0));
  SetValue(Element("s"), Str("P\xF8\xEDli\x9A 'ok'")); // Czech letters in CP1250
  for (const char* name : {"b", "n", "x", "s"})
    static_cast<qk_data::CArchivedExpression*>(Element(name))
        ->ArchiveValue(0, nullptr, CUTC{kLastDay2004, 1});
  k.server.WriteToDatabase();
  SetValue(Element("s"), Str(std::string(300, 'z').c_str()));
  SetValue(Element("x"), Num(std::numeric_limits<double>::infinity()));
  for (const char* name : {"b", "s", "x"})
    static_cast<qk_data::CArchivedExpression*>(Element(name))
        ->ArchiveValue(0, nullptr, CUTC{kFirstDay2005, 2});
  k.server.WriteToDatabase();
  EXPECT_TRUE(WaitFor("SELECT UTC, b, n, x, length(s) FROM artrend ORDER BY UTC",
                      "2453370.50000000:00000001,true,-7,0.333333333333333,11|"
                      "2453371.50000000:00000002,true,<null>,<null>,255"))
      << Query("SELECT * FROM artrend ORDER BY UTC");
  EXPECT_EQ("P\xF8\xEDli\x9A 'ok'", Query("SELECT s FROM artrend WHERE n = -7"));

  // A stale element writes nothing.
  auto* n = static_cast<qk_db::CDBArchivedExpression*>(Element("n"));
  n->ExpressionFlags |= qk_data::xfCommStale;
  n->ArchiveValue(0, nullptr, CUTC{kFirstDay2005 + 1, 3});
  EXPECT_EQ(0u, n->DBStatus & qk_db::dbsValueWaiting);

  // Alarms: two starts, a finish, a confirmation of one, then of all.
  qk_expr::TAlarmEventNotify events;
  events.Count = 3;
  events.Events[0] = {CUTC{kLastDay2004, 10}, nullptr, qk_expr::aeSetOff, CUTC{kLastDay2004, 10},
                      qk_expr::aeHighAlarm};
  events.Events[1] = {CUTC{kLastDay2004, 11}, nullptr, qk_expr::aeSetOff, CUTC{kLastDay2004, 11},
                      qk_expr::aeHighWarning};
  events.Events[2] = {CUTC{kLastDay2004, 12}, "op", qk_expr::aeFinish, CUTC{kLastDay2004, 10},
                      qk_expr::aeHighAlarm};
  SetValue(level, Num(9.5));
  level->PAlarmTable->ArchiveAlarm(level, qk_expr::denkAlarmEvents, &events);
  k.server.WriteToDatabase();
  EXPECT_TRUE(WaitFor("SELECT S_UTC, S_VALUE_N, FINISHED, F_OPERATOR, CONFIRMED FROM alboiler "
                      "ORDER BY S_UTC",
                      "2453370.50000000:0000000A,9.5,2,op,0|"
                      "2453370.50000000:0000000B,9.5,0,<null>,0"));
  // The high alarm named by its date alone, as an application names it:
  // of the two alarms of that date its row, and the notice tells its
  // whole stamp.
  qk_expr::TAlarmConfirmationRequest one;
  one.TimeStamp = CUTC{kLastDay2004, 13};
  one.Alarm = qk_expr::aeHighAlarm;
  one.SetConfirmationUTC(CUTC{kLastDay2004, 0});
  one.UserName = "O'Neil";
  level->PAlarmTable->ArchiveAlarm(level, qk_expr::denkAlarm, &one);
  k.server.WriteToDatabase();
  ASSERT_TRUE(vtest::PumpUntil([&] { return receiver.Events.size() == 1; }, 20000))
      << Query("SELECT S_UTC, CONFIRMED, C_OPERATOR FROM alboiler ORDER BY S_UTC");
  EXPECT_EQ(DWORD(qk_expr::aeConfirm), receiver.Events[0].Event);
  EXPECT_EQ(DWORD(qk_expr::aeHighAlarm), receiver.Events[0].Limit);
  EXPECT_EQ("O'Neil", receiver.Events[0].User);
  EXPECT_EQ(kLastDay2004, receiver.Events[0].SetOff.JulianDate);
  EXPECT_EQ(10u, receiver.Events[0].SetOff.Sequence);
  EXPECT_EQ("4|0", Query("SELECT CONFIRMED FROM alboiler ORDER BY S_UTC"));
  // Confirmed once, it is not confirmed again.
  one.TimeStamp = CUTC{kLastDay2004, 14};
  one.UserName = "other";
  level->PAlarmTable->ArchiveAlarm(level, qk_expr::denkAlarm, &one);
  qk_expr::TAlarmConfirmationRequest all;
  all.TimeStamp = CUTC{kLastDay2004, 15};
  all.Alarm = qk_expr::aeConfirmAll;
  level->PAlarmTable->ArchiveAlarm(level, qk_expr::denkAlarm, &all);
  k.server.WriteToDatabase();
  ASSERT_TRUE(vtest::PumpUntil([&] { return receiver.Events.size() == 2; }, 20000));
  EXPECT_EQ(DWORD(qk_expr::aeConfirmAll), receiver.Events[1].Event);
  EXPECT_EQ(0u, receiver.Events[1].Limit);
  EXPECT_EQ(qk_main::LoginName, receiver.Events[1].User);
  EXPECT_EQ("4,O'Neil|8,", Query("SELECT CONFIRMED, C_OPERATOR FROM alboiler ORDER BY S_UTC"));
  // A confirmation that changes nothing notifies nobody.
  level->PAlarmTable->ArchiveAlarm(level, qk_expr::denkAlarm, &all);
  k.server.WriteToDatabase();
  ASSERT_TRUE(vtest::PumpUntil([&] {
    qk_db::CDBConnection& a = *db->PArchiveConnection;
    w32::EnterCriticalSection(&a.QueueLock);
    const bool empty = a.ExecuteQueue.IsEmpty();
    w32::LeaveCriticalSection(&a.QueueLock);
    return empty;
  }));
  vtest::PumpOnce();
  EXPECT_EQ(2u, receiver.Events.size());

  // A history table dropped behind the application is made again.
  ASSERT_TRUE(db->PReadConnection->DirectExecuteSQL("DROP TABLE artrend"));
  static_cast<qk_data::CArchivedExpression*>(Element("b"))
      ->ArchiveValue(0, nullptr, CUTC{kFirstDay2005, 5});
  k.server.WriteToDatabase();
  EXPECT_TRUE(WaitFor("SELECT UTC, b FROM artrend", "2453371.50000000:00000005,true"));
  EXPECT_EQ("artrend_UTC",
            Query("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'artrend' "
                  "AND name NOT LIKE 'sqlite%'"));
  EXPECT_TRUE(LogTexts().empty());
  k.c.ForgetDENReceiver(registration);
  RestoreSections();
}

// A step's row stays open while the step is: what is archived after the
// write pass of an action (a forced archive after the due ones) joins the
// same row, which the step's end writes; outside a step a row is written
// at once.
TEST_F(DbWrites, AStepsRowTakesEveryValueOfTheStepAndIsWrittenAtItsEnd) {
  Connected k(home.Path);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto archive = [&](const char* name, const CUTC& stamp) {
    static_cast<qk_data::CArchivedExpression*>(Element(name))->ArchiveValue(0, nullptr, stamp);
  };
  qk_db::CTableTreeElem* table = *qk_db::HistoryTableOf(Element("b"));
  ASSERT_NE(nullptr, table);
  SetValue(Element("b"), DbBool(true));
  SetValue(Element("n"), DbInt(-7));
  SetValue(Element("x"), Num(0.5));
  k.server.BeginStep();
  archive("b", CUTC{kLastDay2004, 1});
  k.server.WriteToDatabase();
  archive("n", CUTC{kLastDay2004, 1});
  k.server.WriteToDatabase();
  EXPECT_TRUE(table->Flags & qk_db::tfRowPending) << "written before the step ended";
  k.server.EndStep();
  EXPECT_FALSE(table->Flags & qk_db::tfRowPending);
  archive("x", CUTC{kFirstDay2005, 2});
  k.server.WriteToDatabase();
  EXPECT_TRUE(WaitFor("SELECT UTC, b, n, x FROM artrend ORDER BY UTC",
                      "2453370.50000000:00000001,true,-7,<null>|2453371.50000000:00000002,<null>,<null>,0.5"))
      << Query("SELECT * FROM artrend ORDER BY UTC");
  EXPECT_TRUE(LogTexts().empty());
  RestoreSections();
}

TEST_F(DbWrites, TheDatabaseSchedulerArchivesOneRowAStepAndItsAlarms) {
  Connected k(home.Path);
  Sections(k.c);
  odbclink::CConnection c;
  ASSERT_TRUE(c.OpenStringConnection(("DRIVER=SQLite3;Database=" + home.Path + "/hello.sqlite;").c_str()));
  ExpectSchedulerArchivesRowsAndAlarms(k, sections_, [&](const std::string& sql) { return RowsOf(c, sql); });
  c.CloseConnection();
  EXPECT_TRUE(LogTexts().empty());
  RestoreSections();
}

TEST_F(DbWrites, AFailingRowIsLoggedPerAttemptAndLaterRowsWaitForIt) {
  Connected k(home.Path);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* db = k.server.FirstDatabase();
  auto* b = static_cast<qk_data::CArchivedExpression*>(Element("b"));
  auto* x = static_cast<qk_data::CArchivedExpression*>(Element("x"));
  SetValue(b, DbBool(false));
  SetValue(x, Num(4.0));
  b->ArchiveValue(0, nullptr, CUTC{kLastDay2004, 1});
  k.server.WriteToDatabase();
  ASSERT_TRUE(WaitFor("SELECT count(*) FROM artrend", "1"));
  // The column x goes: the table is made again without it.
  ASSERT_TRUE(db->PReadConnection->DirectExecuteSQL("DROP TABLE artrend"));
  ASSERT_TRUE(db->PReadConnection->DirectExecuteSQL(
      "CREATE TABLE artrend (UTC varchar(32) PRIMARY KEY, UTC_BIAS integer, DST_BIAS integer, "
      "b bit, n integer, s varchar(255))"));
  x->ArchiveValue(0, nullptr, CUTC{kLastDay2004, 2});
  k.server.WriteToDatabase();
  b->ArchiveValue(0, nullptr, CUTC{kLastDay2004, 3});
  k.server.WriteToDatabase();
  std::vector<std::string> log;
  ASSERT_TRUE(vtest::PumpUntil(
      [&] {
        for (auto& t : LogTexts())
          log.push_back(t);
        return log.size() >= 2;
      },
      20000));
  for (const std::string& t : log)
    EXPECT_NE(std::string::npos, t.find("x")) << t;
  EXPECT_EQ("0", Query("SELECT count(*) FROM artrend")) << "the later row waits";
  ASSERT_TRUE(db->PReadConnection->DirectExecuteSQL("ALTER TABLE artrend ADD COLUMN x double"));
  EXPECT_TRUE(WaitFor("SELECT UTC, x FROM artrend ORDER BY UTC",
                      "2453370.50000000:00000002,4|2453370.50000000:00000003,<null>", 30000));
  LogTexts();
  RestoreSections();
}

// The journal's rows carry the biases of the machine's zone: the zone is
// set to one west of Greenwich without summer time, before the views
// start, so each row must say 300 minutes whatever zone the machine has.
class DbWritesWestOfGreenwich : public DbWrites {
protected:
  testkit::TScopedZone zone{"QST5"};
};

// A section whose storage method is the journal writes one row a value
// with the element's identity, its value category and its value, into a
// journal table made in that layout or into one that exists already,
// which it neither converts nor alters.
TEST_F(DbWritesWestOfGreenwich, AJournalSectionWritesOneRowAValueWithTheElementsIdentity) {
  ASSERT_EQ(300, qk_def::GetZonalUTCBias());
  ASSERT_EQ(0, qk_def::GetCurrentDSTBias());
  const std::string file = home.Path + "/hello.sqlite";
  ASSERT_EQ("", SqliteCli(file, "CREATE TABLE arkept (UTC varchar(32), UTC_BIAS integer, DST_BIAS integer, "
                                "ELEM_ID varchar(129), VALUE_TYPE tinyint, VALUE_N double, VALUE_B bit, "
                                "VALUE_S varchar(255)); INSERT INTO arkept VALUES "
                                "('2453369.50000000:00000000', 0, 0, 'kept.v', 1, 2.5, NULL, NULL);",
                                true));
  Connected k(home.Path);
  Sections(k.c);
  auto* kept = k.c.Archive("kept", {});
  auto* v = k.c.AddElement(kept, "v", qk_def::vtLongReal);
  v->InitElement(kept);
  ASSERT_EQ(0u, v->CreateRunData());
  for (auto* s : {trend, kept}) s->Descriptor.DescriptorFlags = qk_data::dfStorageJournal;
  ASSERT_TRUE(k.Connect()) << k.error;

  SetValue(Element("b"), DbBool(true));
  SetValue(Element("n"), DbInt(-7));
  SetValue(Element("x"), Num(std::numeric_limits<double>::infinity()));
  SetValue(Element("s"), Str("it's"));
  SetValue(v, Num(4.5));
  for (const char* name : {"b", "n", "x", "s"})
    static_cast<qk_data::CArchivedExpression*>(Element(name))->ArchiveValue(0, nullptr, CUTC{kLastDay2004, 1});
  v->ArchiveValue(0, nullptr, CUTC{kFirstDay2005, 2});
  k.server.WriteToDatabase();
  const std::string journal =
      "2453370.50000000:00000001|300|0|trend.b|2|NULL|1|NULL\n"
      "2453370.50000000:00000001|300|0|trend.n|1|-7.0|NULL|NULL\n"
      "2453370.50000000:00000001|300|0|trend.s|3|NULL|NULL|'it''s'\n"
      "2453370.50000000:00000001|300|0|trend.x|1|NULL|NULL|NULL\n";
  const std::string select = "SELECT UTC, UTC_BIAS, DST_BIAS, ELEM_ID, VALUE_TYPE, quote(VALUE_N), "
                             "quote(VALUE_B), quote(VALUE_S) FROM ";
  EXPECT_TRUE(vtest::PumpUntil([&] { return SqliteCli(file, select + "artrend ORDER BY ELEM_ID;") == journal; }, 20000))
      << SqliteCli(file, select + "artrend ORDER BY ELEM_ID;");
  EXPECT_TRUE(vtest::PumpUntil(
      [&] {
        return SqliteCli(file, select + "arkept ORDER BY UTC;") ==
               "2453369.50000000:00000000|0|0|kept.v|1|2.5|NULL|NULL\n"
               "2453371.50000000:00000002|300|0|kept.v|1|4.5|NULL|NULL\n";
      },
      20000))
      << SqliteCli(file, select + "arkept ORDER BY UTC;");
  EXPECT_EQ("UTC\nUTC_BIAS\nDST_BIAS\nELEM_ID\nVALUE_TYPE\nVALUE_N\nVALUE_B\nVALUE_S\n",
            SqliteCli(file, "SELECT name FROM pragma_table_info('artrend');"));
  EXPECT_TRUE(LogTexts().empty());
  v->DestroyRunData();
  RestoreSections();
}

// ---- Early answers of the expressions -------------------------------------------------------

TEST_F(DbWrites, ExpressionsRefuseWhatTheDatabaseCannotHold) {
  CDbCompiler c(home.Path, "hello");
  Sections(c);
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(Element("x"));
  qk_def::TValue v{};
  DWORD count = 0;
  qk_db::CDBServer* saved = qk_db::PDBServer;
  qk_db::PDBServer = nullptr;
  EXPECT_EQ(qk_db::hrDatabaseError,
            x->GetHistoricalValue(&v, 0, qk_db::hvrExactTimeValue, CUTC{kLastDay2004, 0}, nullptr,
                                  count, nullptr));
  EXPECT_EQ(qk_db::hrDatabaseError,
            level->GetAlarmEvent(0, CUTC{kLastDay2004, 0}, nullptr, 0, nullptr));
  CTestServer server;
  server.Init();
  qk_db::PDBServer = &server;
  x->StateFlags |= qk_expr::sfImported;
  EXPECT_EQ(qk_db::hrDatabaseError,
            x->GetHistoricalValue(&v, 0, qk_db::hvrExactTimeValue, CUTC{kLastDay2004, 0}, nullptr,
                                  count, nullptr));
  x->StateFlags &= ~qk_expr::sfImported;

  // Beyond the last value stored: no data without a read.
  qk_db::CDBConnection conn(1000);
  SetDialect(conn, kGoldens[0].Dialect);
  qk_db::CTableTreeElem history(&trend->Descriptor, &conn, &conn, nullptr);
  x->PTable = &history;
  x->ArchiveValue(0, nullptr, CUTC{kLastDay2004 + 1e-9, 5});
  EXPECT_TRUE(x->LastStoredUTC.Equal(CUTC{kLastDay2004, 5})) << "rounded to 8 decimals";
  EXPECT_TRUE(history.Flags & qk_db::tfRowPending);
  EXPECT_EQ(qk_db::hrNoData,
            x->GetHistoricalValue(&v, 0, qk_db::hvrExactTimeValue,
                                  CUTC{kLastDay2004 + 1.0 / 86400, 0}, nullptr, count, nullptr));
  EXPECT_TRUE(x->Cache.Requests.IsEmpty()) << "answered without a read";
  // The write-back's request time is the last archived time, not the
  // question's (which lies beyond anything stored).
  auto* written = static_cast<qk_db::CCacheElem*>(x->Cache.Elements.last);
  ASSERT_NE(nullptr, written);
  ASSERT_TRUE(written->IsWriteBack());
  EXPECT_TRUE(written->LastWBUTC.Equal(CUTC{kLastDay2004, 5})) << written->LastWBUTC.JulianDate;
  qk_expr::TSequentialState state;
  state.Time = CUTC{kLastDay2004, 5};
  EXPECT_EQ(qk_db::hrNoData, x->GetHistoricalValue(&v, 0, qk_db::hvrNextValue, CUTC{}, &state,
                                                   count, nullptr));
  // A table known to hold nothing of the element: no data until it archives.
  x->DBStatus |= qk_db::dbsNoHistoryData;
  EXPECT_EQ(qk_db::hrNoData, x->GetHistoricalValue(&v, 0, 0, CUTC{kLastDay2004, 0}, nullptr,
                                                   count, nullptr));
  x->ArchiveValue(0, nullptr, CUTC{kLastDay2004, 6});
  EXPECT_EQ(0u, x->DBStatus & qk_db::dbsNoHistoryData);
  level->DBStatus |= qk_db::dbsNoAlarmData;
  EXPECT_EQ(qk_db::hrNoData, level->GetAlarmEvent(0, CUTC{kLastDay2004, 0}, nullptr, 0, nullptr));

  // The last alarm time only rises.
  level->UpdateLastAlarmUTC(CUTC{kFirstDay2005, 1});
  level->UpdateLastAlarmUTC(CUTC{kLastDay2004, 1});
  EXPECT_TRUE(level->LastAlarmUTC.Equal(CUTC{kFirstDay2005, 1}));
  x->PTable = nullptr;
  history.Flags = 0;
  history.Done();
  qk_db::PDBServer = saved;
  server.Done();
  qk_def::DoneValue(&v);
  RestoreSections();
}

// The zone changes while the server runs, so its changes meet the
// platform's message watcher that the server's window started: the one
// change of a setting beside a running thread the tests keep (the zone has
// no other source to change). The test runs alone in a process of its
// own, so no thread of another test (a link, a name lookup) meets it.
TEST(DbStepBiases, TakenOnceAStepOnTheServersThreadAndAtEveryCallElsewhere) {
  if (!testkit::RunInOwnProcess()) return;
  testkit::TScopedZone zone("XXX-2");
  CTempHome home;
  Connected k(home.Path);
  k.server.PCompiler = &k.c;
  const qk::INT east = qk_def::GetZonalUTCBias();
  k.c.StepSequence = 7;
  k.c.StepJD = 2453371.5;
  qk::INT utc = 1, dst = 1;
  k.server.StepBiases(utc, dst);
  EXPECT_EQ(utc, east);
  EXPECT_EQ(dst, 0);
  ChangeZoneBesideTheServer("YYY5");
  const qk::INT west = qk_def::GetZonalUTCBias();
  ASSERT_NE(west, east);
  // The same step keeps the biases it started with.
  k.server.StepBiases(utc, dst);
  EXPECT_EQ(utc, east);
  // Another thread asks the zone itself.
  qk::INT other = 0, otherDst = 0;
  std::thread([&] { k.server.StepBiases(other, otherDst); }).join();
  EXPECT_EQ(other, west);
  // A new step number, and a new step time alone, take the zone again.
  ++k.c.StepSequence;
  k.server.StepBiases(utc, dst);
  EXPECT_EQ(utc, west);
  ChangeZoneBesideTheServer("XXX-2");
  k.c.StepJD += 1.0 / 86400.0;
  k.server.StepBiases(utc, dst);
  EXPECT_EQ(utc, east);
  k.server.PCompiler = nullptr;
}

} // namespace
} // namespace qk_test
