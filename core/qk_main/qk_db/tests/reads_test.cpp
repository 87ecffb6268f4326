// The read side of the history database: the read statements of each
// form and dialect, the windows that periods give, and reads end to end on
// the default SQLite file: time-range and data questions through the read
// queues and the server's read timer up to their notifications, merged
// time-range questions, a widening window in a sparse table, a missing
// table, an empty alarm table's range.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "db_fixture.h"
#include "reader_fixture.h"
#include "scheduler_run_fixture.h"
#include "qk_data/alarm.h"
#include "qk_data/merger.h"
#include "qk_db/cache.h"
#include "qk_db/expressions.h"
#include "qk_db/recordsets.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"
#include "qk_sys/scheduler.h"

namespace qk_test {
namespace {

using qk_def::CUTC;

constexpr double kDay2005 = 2453371.5; // 1 January 2005, 0:00 UTC

odbclink::TTypeInfo ReadSlot(const char* name, std::int32_t size, const char* affix) {
  odbclink::TTypeInfo t;
  rtbase::StrAssign(sizeof t.TypeName - 1, t.TypeName, DWORD(std::strlen(name)), name);
  t.ColumnSize = size;
  rtbase::StrAssign(sizeof t.LiteralPrefix - 1, t.LiteralPrefix, DWORD(std::strlen(affix)), affix);
  rtbase::StrAssign(sizeof t.LiteralSuffix - 1, t.LiteralSuffix, DWORD(std::strlen(affix)), affix);
  return t;
}

struct TReadDialect {
  const char* Name;
  const char* Quote;
  std::uint16_t IdentifierCase;
  bool Top;
};

void SetReadDialect(qk_db::CDBConnection& c, const TReadDialect& d) {
  rtbase::StrAssign(sizeof c.IdentifierQuote - 1, c.IdentifierQuote, DWORD(std::strlen(d.Quote)),
                    d.Quote);
  c.IdentifierCase = d.IdentifierCase;
  c.RowLimitByTop = d.Top;
  c.TypeInfo[odbclink::tiText] = ReadSlot("varchar", 255, "'");
  c.TypeInfo[odbclink::tiInteger] = ReadSlot("integer", 0, "");
}

// Notifications of kinds 2 and 3.
class CReadReceiver : public qk_expr::CDataElementNotifyReceiver {
public:
  struct TNote {
    DWORD Kind;
    qk_expr::THistoryNotify Data;
  };
  std::vector<TNote> Notes;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement*, void* data) override {
    if ((kind == qk_expr::denkHistory || kind == qk_expr::denkHistory2) && data)
      Notes.push_back({kind, *static_cast<const qk_expr::THistoryNotify*>(data)});
  }
};

class DbReads : public testkit::TOwnProcessTest {
protected:
  void SetUp() override {
    view::Init_();
    previousArchived_ = qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, nullptr);
    previousAlarmed_ = qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, nullptr);
    qk_db::RegisterExpressionCreators();
    LogTexts();
  }
  void TearDown() override {
    qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, previousArchived_);
    qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, previousAlarmed_);
  }
  void Sections(CDbCompiler& c) { ASSERT_NO_FATAL_FAILURE(sections_.Make(c)); }
  qk_expr::CDataElement* Element(const char* name) { return sections_.Element(name); }
  qk_db::CDBAlarmedExpression* Level() { return sections_.Level; }

  // The connection string of the default database file.
  std::string DefaultSource() const { return "DRIVER=SQLite3;Database=" + home.Path + "/hello.sqlite;"; }
  // Runs statements on the default database file (its own connection).
  void Run(const std::vector<std::string>& statements) {
    odbclink::CConnection c;
    ASSERT_TRUE(c.OpenStringConnection(DefaultSource().c_str()));
    for (const std::string& sql : statements) {
      void* stmt = nullptr;
      std::int32_t rows = 0;
      EXPECT_TRUE(odbclink::Succeeded(c.Execute3(DWORD(sql.size()), sql.c_str(), stmt, rows)))
          << sql;
      c.Finish(stmt);
    }
    c.CloseConnection();
  }
  // The history table of the trend section with rows of x at the days
  // (from 1 January 2005) given.
  void HistoryRows(qk_db::CTableTreeElem* table, const std::vector<double>& days) {
    vdstr::TDStringA* create = nullptr;
    table->CreateSQL_CreateArchiveTable(create, false);
    std::vector<std::string> sql{DbText(create)};
    utilkit::DStrAssign(create, nullptr);
    DWORD sequence = 1;
    for (double d : days)
      sql.push_back("INSERT INTO \"artrend\" (UTC, UTC_BIAS, DST_BIAS, \"x\") VALUES ('" +
                    qk_db::StampText(CUTC{kDay2005 + d, sequence++}) + "', 0, 0, " +
                    std::to_string(d) + ")");
    Run(sql);
  }

  CTempHome home;
  CWriteSections sections_;

private:
  qk_expr::TElementCreator previousArchived_ = nullptr, previousAlarmed_ = nullptr;
};

// The event list of boiler.level on SQLite, forward, as its template
// reads with the values put in by hand.
std::string FilledAlarmsList() {
  std::string t =
      "SELECT * FROM (SELECT S_UTC AS UTC, S_UTC_BIAS AS UTC_BIAS, S_DST_BIAS AS DST_BIAS, S_%3 AS "
      "VALUE_X, S_OPERATOR AS OPERATOR, 1 AS EV_KIND, 1 + FINISHED + CONFIRMED AS EV_STATUS, "
      "ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE "
      "(ELEM_ID = %2) AND (S_UTC BETWEEN %4 AND %5)UNION ALL SELECT F_UTC, F_UTC_BIAS, "
      "F_DST_BIAS, F_%3, F_OPERATOR, FINISHED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, "
      "PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (FINISHED = 2) AND (ELEM_ID "
      "= %2) AND (F_UTC BETWEEN %4 AND %5)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, C_%3, "
      "C_OPERATOR, CONFIRMED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, PRIORITY, "
      "MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (CONFIRMED = 4) AND (ELEM_ID = %2) AND "
      "(C_UTC BETWEEN %4 AND %5)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, NULL, "
      "C_OPERATOR, CONFIRMED, NULL, ELEM_ID, NULL, NULL, PRIORITY, NULL, NULL, NULL, NULL FROM %1 "
      "WHERE (ELEM_ID = %2) AND (C_UTC BETWEEN %4 AND %5)GROUP BY C_UTC, C_UTC_BIAS, C_DST_BIAS, "
      "C_OPERATOR, CONFIRMED, ELEM_ID, PRIORITY HAVING (CONFIRMED=8)) a ORDER BY 1 LIMIT %0 ";
  const std::pair<const char*, const char*> values[] = {
      {"%0", "1000"}, {"%1", "\"alboiler\""}, {"%2", "'boiler.level'"},
      {"%3", "VALUE_N"}, {"%4", "'%R'"}, {"%5", "'%C'"}};
  for (const auto& [key, value] : values)
    for (std::size_t p = t.find(key); p != std::string::npos; p = t.find(key, p))
      t.replace(p, 2, value);
  return t;
}

// ---- Statements ----------------------------------------------------------------------------

TEST_F(DbReads, ReadStatementsOfEachFormAndDialect) {
  CDbCompiler c(home.Path, "hello");
  Sections(c);
  auto* odd = c.Archive("odd", {}, "t%3%4%5");
  qk_expr::CDataElement* oddValue = c.AddElement(odd, "v", qk_def::vtLongReal);
  auto* boiler = static_cast<qk_data::CAlarmDatabaseSection*>(Level()->Section);
  struct TCase {
    TReadDialect Dialect;
    const char* Forward;       // history values of x and b
    const char* Backward;
    const char* AlarmRows;     // aggregated alarms, forward
    const char* AlarmRowsBack; // and backward
    const char* ElementRange;
    const char* AlarmRange;
    const char* Correction;      // 30 days of history, the step at 1 January 2005
    const char* AlarmCorrection;
  };
  const TCase cases[] = {
      {{"SQLite", "\"", 4, false},
       "SELECT  UTC, UTC_BIAS, DST_BIAS, \"x\", \"b\" FROM \"artrend\" WHERE UTC BETWEEN '%R' AND "
       "'%C' ORDER BY 1 LIMIT 1000",
       "SELECT * FROM (SELECT  UTC, UTC_BIAS, DST_BIAS, \"x\", \"b\" FROM \"artrend\" WHERE UTC "
       "BETWEEN '%C' AND '%R' ORDER BY 1 DESC LIMIT 1000) a ORDER BY 1",
       "SELECT * FROM \"alboiler\" WHERE (ELEM_ID = 'boiler.level') AND (S_UTC BETWEEN '%R' AND "
       "'%C') ORDER BY 1 LIMIT 1000 ",
       "SELECT * FROM (SELECT * FROM \"alboiler\" WHERE (ELEM_ID = 'boiler.level') AND (S_UTC "
       "BETWEEN '%C' AND '%R') ORDER BY 1 DESC LIMIT 1000 ) a ORDER BY 1",
       "SELECT MIN(UTC) AS MIN_UTC, MAX(UTC) AS MAX_UTC FROM \"artrend\" WHERE \"x\" IS NOT NULL",
       "SELECT MIN(S_UTC) AS MIN_UTC, MAX(S_UTC) AS MAX_S_UTC, MAX(F_UTC) AS MAX_F_UTC, "
       "MAX(C_UTC) AS MAX_C_UTC FROM \"alboiler\" WHERE ELEM_ID = 'boiler.level'",
       "DELETE FROM \"artrend\" WHERE (UTC < '2453341.50000000:00000007')",
       "DELETE FROM \"alboiler\" WHERE (S_UTC < '2453341.50000000:00000007') AND (FINISHED <> 0) "
       "AND ((CONFIRMED <> 0) OR (PRIORITY = 0))"},
      {{"PostgreSQL", "\"", 2, false},
       "SELECT  \"UTC\", \"UTC_BIAS\", \"DST_BIAS\", \"x\", \"b\" FROM \"artrend\" WHERE \"UTC\" "
       "BETWEEN '%R' AND '%C' ORDER BY 1 LIMIT 1000",
       "SELECT * FROM (SELECT  \"UTC\", \"UTC_BIAS\", \"DST_BIAS\", \"x\", \"b\" FROM \"artrend\" "
       "WHERE \"UTC\" BETWEEN '%C' AND '%R' ORDER BY 1 DESC LIMIT 1000) a ORDER BY 1",
       "SELECT * FROM \"alboiler\" WHERE (\"ELEM_ID\" = 'boiler.level') AND (\"S_UTC\" BETWEEN "
       "'%R' AND '%C') ORDER BY 1 LIMIT 1000 ",
       "SELECT * FROM (SELECT * FROM \"alboiler\" WHERE (\"ELEM_ID\" = 'boiler.level') AND "
       "(\"S_UTC\" BETWEEN '%C' AND '%R') ORDER BY 1 DESC LIMIT 1000 ) a ORDER BY 1",
       "SELECT MIN(\"UTC\") AS \"MIN_UTC\", MAX(\"UTC\") AS \"MAX_UTC\" FROM \"artrend\" WHERE "
       "\"x\" IS NOT NULL",
       "SELECT MIN(\"S_UTC\") AS \"MIN_UTC\", MAX(\"S_UTC\") AS \"MAX_S_UTC\", MAX(\"F_UTC\") AS "
       "\"MAX_F_UTC\", MAX(\"C_UTC\") AS \"MAX_C_UTC\" FROM \"alboiler\" WHERE \"ELEM_ID\" = "
       "'boiler.level'",
       "DELETE FROM \"artrend\" WHERE (\"UTC\" < '2453341.50000000:00000007')",
       "DELETE FROM \"alboiler\" WHERE (\"S_UTC\" < '2453341.50000000:00000007') AND "
       "(\"FINISHED\" <> 0) AND ((\"CONFIRMED\" <> 0) OR (\"PRIORITY\" = 0))"},
      {{"Test", " ", 4, true},
       "SELECT TOP 1000  UTC, UTC_BIAS, DST_BIAS, x, b FROM artrend WHERE UTC BETWEEN '%R' AND "
       "'%C' ORDER BY 1",
       "SELECT * FROM (SELECT TOP 1000  UTC, UTC_BIAS, DST_BIAS, x, b FROM artrend WHERE UTC "
       "BETWEEN '%C' AND '%R' ORDER BY 1 DESC) a ORDER BY 1",
       "SELECT TOP 1000 * FROM alboiler WHERE (ELEM_ID = 'boiler.level') AND (S_UTC BETWEEN '%R' "
       "AND '%C') ORDER BY 1",
       "SELECT * FROM (SELECT TOP 1000 * FROM alboiler WHERE (ELEM_ID = 'boiler.level') AND "
       "(S_UTC BETWEEN '%C' AND '%R') ORDER BY 1 DESC) a ORDER BY 1",
       "SELECT MIN(UTC) AS MIN_UTC, MAX(UTC) AS MAX_UTC FROM artrend WHERE x IS NOT NULL",
       "SELECT MIN(S_UTC) AS MIN_UTC, MAX(S_UTC) AS MAX_S_UTC, MAX(F_UTC) AS MAX_F_UTC, "
       "MAX(C_UTC) AS MAX_C_UTC FROM alboiler WHERE ELEM_ID = 'boiler.level'",
       "DELETE FROM artrend WHERE (UTC < '2453341.50000000:00000007')",
       "DELETE FROM alboiler WHERE (S_UTC < '2453341.50000000:00000007') AND (FINISHED <> 0) AND "
       "((CONFIRMED <> 0) OR (PRIORITY = 0))"},
  };
  sections_.Trend->Descriptor.History = 30.0;
  boiler->AlarmTable.History = 30.0;
  qk_db::CCache cache;
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Dialect.Name);
    qk_db::CDBConnection conn(1000);
    SetReadDialect(conn, k.Dialect);
    qk_db::CTableTreeElem history(&sections_.Trend->Descriptor, &conn, &conn, nullptr);
    qk_db::CTableTreeElem alarms(&boiler->AlarmTable, &conn, &conn, nullptr);
    vdstr::TDStringA* s = nullptr;
    CUTC start;
    double window = 0;
    for (bool backward : {false, true}) {
      const DWORD mode = backward ? qk_db::hvrPreviousValue : qk_db::hvrNextValue;
      const CUTC at{kDay2005, 5};
      qk_db::CRequest* x = cache.NewRequest(qk_db::rqHistoryData, mode, Element("x"), at, 1);
      qk_db::CRequest* b = cache.NewRequest(qk_db::rqHistoryData, mode, Element("b"), at, 2);
      vlist::CList refs;
      for (qk_db::CRequest* r : {x, b}) {
        auto* ref = utilkit::StorageNew<qk_db::CRequestRefElem>();
        ref->PRequest = r;
        refs.Append(ref);
      }
      history.CreateSQL_ReadTableData(s, start, window, refs);
      EXPECT_EQ(backward ? k.Backward : k.Forward, DbText(s));
      EXPECT_TRUE(start.Equal(at));
      EXPECT_EQ(backward ? -2.0 : 2.0, window); // no period: two days
      refs.DisposeList();

      qk_db::CRequest* a =
          cache.NewRequest(qk_db::rqAggregatedAlarmData, mode, Level(), at, 3);
      alarms.CreateSQL_ReadDataElementAggregateAlarms(s, start, window, a);
      EXPECT_EQ(backward ? k.AlarmRowsBack : k.AlarmRows, DbText(s));
      EXPECT_EQ(backward ? -1.0 : 1.0, window); // alarms without a period: one day
      alarms.CreateSQL_ReadDataElementAlarmsList(s, start, window, a);
      const std::string list = DbText(s);
      if (!backward && !k.Dialect.Top && k.Dialect.IdentifierCase != 2) {
        EXPECT_EQ(FilledAlarmsList(), list);
      }
      EXPECT_NE(std::string::npos,
                list.find(k.Dialect.Top ? (backward ? "SELECT * FROM (SELECT TOP 1000 * FROM (SELECT"
                                                    : "SELECT TOP 1000 * FROM (SELECT")
                                        : (backward ? "ORDER BY 1 DESC LIMIT 1000 ) b ORDER BY 1"
                                                    : ") a ORDER BY 1 LIMIT 1000 ")))
          << list;
      EXPECT_NE(std::string::npos, list.find(k.Dialect.IdentifierCase == 2
                                                 ? "\"S_VALUE_N\" AS \"VALUE_X\""
                                                 : "S_VALUE_N AS VALUE_X"))
          << list;
      for (qk_db::CRequest* r : {x, b, a})
        cache.DeleteRequest(r);
    }
    history.CreateSQL_ReadDataElementTimeRange(s, Element("x"));
    EXPECT_EQ(k.ElementRange, DbText(s));
    alarms.CreateSQL_ReadDataElementAlarmTimeRange(s, Level(), false);
    EXPECT_EQ(k.AlarmRange, DbText(s));
    alarms.CreateSQL_ReadDataElementAlarmTimeRange(s, Level(), true);
    EXPECT_NE(std::string::npos, DbText(s).find(k.Dialect.IdentifierCase == 2
                                                    ? "MAX(\"S_UTC\") AS \"MAX_UTC\" FROM"
                                                    : "MAX(S_UTC) AS MAX_UTC FROM"))
        << DbText(s);

    history.CreateSQL_CorrectHistory(s, false, CUTC{kDay2005, 7});
    EXPECT_EQ(k.Correction, DbText(s));
    alarms.CreateSQL_CorrectHistory(s, true, CUTC{kDay2005, 7});
    EXPECT_EQ(k.AlarmCorrection, DbText(s));

    // A table name holding placeholders keeps them.
    qk_db::CTableTreeElem oddTable(&odd->Descriptor, &conn, &conn, nullptr);
    qk_db::CRequest* v =
        cache.NewRequest(qk_db::rqHistoryData, qk_db::hvrNextValue, oddValue, CUTC{}, 4);
    vlist::CList refs;
    auto* ref = utilkit::StorageNew<qk_db::CRequestRefElem>();
    ref->PRequest = v;
    refs.Append(ref);
    oddTable.CreateSQL_ReadTableData(s, start, window, refs);
    // (A data source without an identifier quote cannot hold the name.)
    if (!k.Dialect.Top) {
      EXPECT_NE(std::string::npos, DbText(s).find("FROM \"t%3%4%5\" WHERE")) << DbText(s);
    }
    refs.DisposeList();
    cache.DeleteRequest(v);
    utilkit::DStrAssign(s, nullptr);
    history.Flags = alarms.Flags = oddTable.Flags = 0;
    history.Done();
    alarms.Done();
    oddTable.Done();
  }
  cache.Done();
  sections_.Restore();
}

// ---- Reads on SQLite -----------------------------------------------------------------------

TEST_F(DbReads, QuestionsAreReadAndNotifiedWithTheirHints) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  qk_expr::CDataElement* x = Element("x");
  qk_db::CTableTreeElem* table = *qk_db::HistoryTableOf(x);
  ASSERT_NE(nullptr, table);
  HistoryRows(table, {0.0, 0.25, 0.5, 5.0});
  table->ReadTimeRange(false);
  EXPECT_TRUE(table->TableRange.UTCmin.Equal(CUTC{kDay2005, 1}));
  EXPECT_TRUE(table->TableRange.UTCmax.Equal(CUTC{kDay2005 + 5.0, 4}));

  CReadReceiver receiver;
  std::vector<qk_expr::TReceiverHandle> registrations;
  for (DWORD kind : {qk_expr::denkHistory, qk_expr::denkHistory2})
    registrations.push_back(
        k.c.RegisterDENReceiver(kind, &receiver, false, x, nullptr, nullptr, 0, 0, 0));

  qk_db::CCache cache;
  cache.Init(qk_db::ckHistoryValues);
  bool merged = true;
  // Two time-range questions for x: one read, both hint clients told.
  qk_db::CRequest* range1 = cache.NewRequest(qk_db::rqHistoryTimeRange, qk_db::hvrTimeRange, x, CUTC{}, 11);
  table->AddReadRequest(range1, merged);
  EXPECT_FALSE(merged);
  qk_db::CRequest* range2 = cache.NewRequest(qk_db::rqHistoryTimeRange, qk_db::hvrTimeRange, x, CUTC{}, 12);
  table->AddReadRequest(range2, merged);
  EXPECT_TRUE(merged);
  cache.DeleteRequest(range2);
  // A next value from the start, a previous value from the end, and x
  // and n asked for at one time (one statement, two columns).
  qk_db::CRequest* next =
      cache.NewRequest(qk_db::rqHistoryData, qk_db::hvrNextValue, x, CUTC{kDay2005, 0}, 21);
  table->AddReadRequest(next, merged);
  qk_db::CRequest* prev = cache.NewRequest(qk_db::rqHistoryData, qk_db::hvrPreviousValue, x,
                                           CUTC{kDay2005 + 6.0, 0}, 22);
  table->AddReadRequest(prev, merged);
  EXPECT_TRUE(cache.IsPending(11) && cache.IsPending(12) && cache.IsPending(21));
  EXPECT_EQ(2u, table->DataReadGroups.count);

  ASSERT_TRUE(vtest::PumpUntil([&] { return receiver.Notes.size() >= 4; }))
      << k.server.ReadPasses << " " << receiver.Notes.size() << " " << cache.Requests.count;
  ASSERT_EQ(4u, receiver.Notes.size());
  // Time ranges first (queue order), then the groups in time order.
  EXPECT_EQ(qk_expr::denkHistory2, receiver.Notes[0].Kind);
  EXPECT_EQ(11u, receiver.Notes[0].Data.Hint);
  EXPECT_EQ(12u, receiver.Notes[1].Data.Hint);
  for (int i : {0, 1}) {
    EXPECT_EQ(qk_db::hrSuccess, receiver.Notes[i].Data.Result);
    EXPECT_EQ(DWORD(qk_db::nrHistory), receiver.Notes[i].Data.RequestKind);
    EXPECT_TRUE(receiver.Notes[i].Data.From.Equal(CUTC{kDay2005, 1}));
    EXPECT_TRUE(receiver.Notes[i].Data.To.Equal(CUTC{kDay2005 + 5.0, 4}));
  }
  EXPECT_EQ(qk_expr::denkHistory, receiver.Notes[2].Kind);
  EXPECT_EQ(21u, receiver.Notes[2].Data.Hint);
  EXPECT_EQ(22u, receiver.Notes[3].Data.Hint);
  EXPECT_EQ(qk_db::hrSuccess, receiver.Notes[2].Data.Result);
  EXPECT_EQ(qk_db::hrSuccess, receiver.Notes[3].Data.Result);
  // The cache learnt the range; the requests are gone, nobody pends.
  EXPECT_EQ(qk_db::crfRangeKnown, cache.RangeFlags & (qk_db::crfRangeKnown | qk_db::crfNoData));
  EXPECT_TRUE(cache.Requests.IsEmpty());
  EXPECT_FALSE(cache.IsPending(11) || cache.IsPending(12) || cache.IsPending(21));
  EXPECT_TRUE(table->TimeRangeQueue.IsEmpty());
  EXPECT_EQ(0u, table->DataReadGroups.count);
  // No recordset stays on the read connection.
  odbclink::CRecordset* left = nullptr;
  EXPECT_FALSE(table->PReadConnection->GetPRecordsetOrder(odbclink::ckRecordset, 0, left));

  // Asked again: a time range of an element without values answers no data.
  receiver.Notes.clear();
  qk_expr::CDataElement* n = Element("n");
  for (DWORD kind : {qk_expr::denkHistory2})
    registrations.push_back(
        k.c.RegisterDENReceiver(kind, &receiver, false, n, nullptr, nullptr, 0, 0, 0));
  qk_db::CCache nCache;
  nCache.Init(qk_db::ckHistoryValues);
  table->AddReadRequest(
      nCache.NewRequest(qk_db::rqHistoryTimeRange, qk_db::hvrTimeRange, n, CUTC{}, 31), merged);
  ASSERT_TRUE(vtest::PumpUntil([&] { return receiver.Notes.size() >= 1; }));
  EXPECT_EQ(qk_db::hrNoData, receiver.Notes[0].Data.Result);
  EXPECT_EQ(qk_db::crfRangeKnown | qk_db::crfNoData, nCache.RangeFlags);

  for (auto r : registrations)
    k.c.ForgetDENReceiver(r);
  cache.Done();
  nCache.Done();
  EXPECT_TRUE(LogTexts().empty());
  sections_.Restore();
}

// An application reads x's history through its section's read
// procedures: the first read answers the table's first row, each next
// read the row after it (a read that must wait answers its code, and the
// next read goes on from where it stood), and past the last row no data.
// No read raises its failure, which would stop the application.
TEST_F(DbReads, TheSectionsReadProceduresStartAtTheFirstRow) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(Element("x"));
  HistoryRows(x->PTable, {1.0, 1.25, 2.0});
  x->PTable->ReadTimeRange(false);
  x->RTFlags |= qk_expr::rtfRun;
  qk_expr::CDataElementSection* trend = x->DataSection();
  trend->Kind |= qk_expr::dkArchived;
  qk_sys::CScheduler scheduler;
  scheduler.PCompiler = &k.c;
  qk_expr::TParameter element;
  element.DataElement = x;
  qk_def::TValue first[3] = {}, next[1] = {};
  qk_expr::SetValueDataElement(&first[0], &element);
  qk_def::SetValueLongReal(&first[1], 0);

  std::vector<double> rows;
  DWORD code = scheduler.GetFirstHistoricalValue(trend, first);
  if (code == qk_db::hrSuccess) rows.push_back(first[2].LongReal);
  for (int reads = 0; code != qk_db::hrNoData && reads < 10; ++reads) {
    if (code == qk_db::hrPending) {
      EXPECT_TRUE(vtest::PumpUntil([&] { return x->Cache.Requests.IsEmpty(); }));
    }
    code = scheduler.GetNextHistoricalValue(trend, next);
    EXPECT_TRUE(code == qk_db::hrSuccess || code == qk_db::hrPending || code == qk_db::hrNoData)
        << std::hex << code;
    if (code == qk_db::hrSuccess) rows.push_back(next[0].LongReal);
  }
  EXPECT_EQ((std::vector<double>{1.0, 1.25, 2.0}), rows);
  EXPECT_EQ(qk_db::hrNoData, code) << "past the last row";
  // Read again, the history starts at its first row again, now from the
  // cache.
  EXPECT_EQ(qk_db::hrSuccess, scheduler.GetFirstHistoricalValue(trend, first));
  EXPECT_EQ(1.0, first[2].LongReal);
  EXPECT_TRUE(LogTexts().empty());
  for (auto& v : first) qk_def::DoneValue(&v);
  qk_def::DoneValue(&next[0]);
  x->Cache.Done();
  sections_.Restore();
}

TEST_F(DbReads, ASparseTableIsReadInWideningWindows) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = dynamic_cast<qk_data::CArchivedExpression*>(Element("x"));
  x->Period = 1000; // one second: a window of 1000 s, below a day
  qk_db::CTableTreeElem* table = *qk_db::HistoryTableOf(x);
  HistoryRows(table, {0.0, 3.0, 12.0, 30.0});
  table->ReadTimeRange(false);

  qk_db::CCache cache;
  cache.Init(qk_db::ckHistoryValues);
  qk_db::CRequest* r =
      cache.NewRequest(qk_db::rqHistoryData, qk_db::hvrNextValue, x, CUTC{kDay2005 + 0.5, 0}, 1);
  EXPECT_NEAR(1000.0 / 86400.0, qk_db::CTableTreeElem::ReadWindow(r, false), 1e-12);
  vlist::CList refs;
  auto* ref = utilkit::StorageNew<qk_db::CRequestRefElem>();
  ref->PRequest = r;
  refs.Append(ref);
  vdstr::TDStringA* sql = nullptr;
  CUTC start;
  double window = 0;
  table->CreateSQL_ReadTableData(sql, start, window, refs);
  // The recordset opened here, as the worker opens it.
  auto* rs = utilkit::StorageNew<qk_db::CDBRecordset>();
  rs->InitDBRecordset(qk_db::rqHistoryData, nullptr, &refs, table, DbText(sql).c_str(), start,
                      window);
  EXPECT_EQ(0, std::string(rs->Name).rfind("QK_HD_", 0));
  ASSERT_TRUE(table->PReadConnection->AddPRecordset(rs));
  EXPECT_EQ(odbclink::rcSuccess, rs->Open());
  // Windows of 1, 4 and 13 days from the start: the third holds two rows.
  std::vector<std::string> bounds;
  for (const std::string& s : rs->Statements) {
    const std::size_t to = s.rfind("AND '") + 5;
    bounds.push_back(s.substr(to, s.find('\'', to) - to));
  }
  EXPECT_EQ((std::vector<std::string>{qk_db::StampText(CUTC{kDay2005 + 1.5, 0xFFFFFFFF}),
                                      qk_db::StampText(CUTC{kDay2005 + 4.5, 0xFFFFFFFF}),
                                      qk_db::StampText(CUTC{kDay2005 + 13.5, 0xFFFFFFFF})}),
            bounds);
  EXPECT_EQ(2u, rs->RowsFetched);
  EXPECT_EQ(qk_db::rsSuccess, r->Status & qk_db::rsResults);
  EXPECT_FALSE(rs->StartsTable);
  table->PReadConnection->DeleteRecordset(rs->Handle);
  refs.DisposeList();
  utilkit::DStrAssign(sql, nullptr);
  cache.Done();
  sections_.Restore();
}

TEST_F(DbReads, AMissingTableAnswersNoDataAndAnEmptyAlarmTableKeepsItsRange) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  qk_expr::CDataElement* x = Element("x");
  qk_db::CTableTreeElem* table = *qk_db::HistoryTableOf(x);
  CReadReceiver receiver;
  auto registration = k.c.RegisterDENReceiver(qk_expr::denkHistory, &receiver, false, x,
                                              nullptr, nullptr, 0, 0, 0);
  qk_db::CCache cache;
  cache.Init(qk_db::ckHistoryValues);
  bool merged = false;
  qk_db::CRequest* r =
      cache.NewRequest(qk_db::rqHistoryData, qk_db::hvrNextValue, x, CUTC{kDay2005, 0}, 5);
  table->AddReadRequest(r, merged);
  ASSERT_TRUE(vtest::PumpUntil([&] { return !receiver.Notes.empty(); }));
  EXPECT_EQ(qk_db::hrNoData, receiver.Notes[0].Data.Result);
  EXPECT_EQ(5u, receiver.Notes[0].Data.Hint);
  k.c.ForgetDENReceiver(registration);
  cache.Done();

  // The alarm table, created empty: its range stays 1 January 1990.
  qk_db::CTableTreeElem* alarms = Level()->PAlarmTable;
  ASSERT_NE(nullptr, alarms);
  vdstr::TDStringA* create = nullptr;
  alarms->CreateSQL_CreateAlarmTable(create);
  Run({DbText(create)});
  utilkit::DStrAssign(create, nullptr);
  alarms->ReadTimeRange(true);
  EXPECT_TRUE(alarms->TableRange.UTCmin.Equal(CUTC{qk_db::kTableRangeDefaultJD, 0}));
  EXPECT_TRUE(alarms->TableRange.UTCmax.Equal(CUTC{qk_db::kTableRangeDefaultJD, 0}));
  LogTexts();
  sections_.Restore();
}

// ---- A reader shaped like the merger ---------------------------------------------------------

TEST_F(DbReads, AReaderAsksEveryKindOfQuestionAndWalksTenThousandRows) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(Element("x"));
  qk_db::CTableTreeElem* table = x->PTable;
  vdstr::TDStringA* create = nullptr;
  table->CreateSQL_CreateArchiveTable(create, false);
  const int rows = 10000;
  Run({DbText(create),
       "INSERT INTO \"artrend\" (UTC, UTC_BIAS, DST_BIAS, \"x\") WITH RECURSIVE c(i) AS (SELECT 0 "
       "UNION ALL SELECT i + 1 FROM c WHERE i < " + std::to_string(rows - 1) +
           ") SELECT printf('%.8f:%08X', " + std::to_string(kReaderDay0) + " + i / 256.0, i + 1), 60, 0, i "
           "FROM c"});
  utilkit::DStrAssign(create, nullptr);
  table->ReadTimeRange(false);
  ASSERT_TRUE(table->TableRange.UTCmax.Equal(ReaderRowTime(rows - 1)));

  ExpectReaderQuestionsAndWalks(k.c, x, rows);
  EXPECT_TRUE(LogTexts().empty());
  sections_.Restore();
}

// The viewers' history merger over the database: a value at a time before
// the table's first row is no data, and stepping on from there (each
// pending step asked again once the merger told its viewer) gives every
// row once, then no data; back from the end every row again.
class CMergerViewer : public qk_vinst::CInstrument {
public:
  int Told = 0;
  void StartDENotifying(DWORD, bool, void*) override { ++Told; }
  void DENotified(DWORD) override {}
};

// A locked merger of such a viewer over elements; Settled asks a read again
// while it answers pending, each time once the merger told the viewer.
struct CLockedMerger {
  CMergerViewer viewer;
  qk_data::CHistoricalValueMerger merger;
  DWORD group = 0;
  CLockedMerger(decltype(CMergerViewer::PCompiler) compiler, const std::vector<qk_expr::CDataElement*>& elements) {
    viewer.PCompiler = compiler;
    merger.Init(&viewer, qk_data::hvkValues);
    for (qk_expr::CDataElement* e : elements) EXPECT_TRUE(merger.RegisterDataElement(e, 0, false, 0));
    group = merger.Lock();
  }
  DWORD Settled(const std::function<DWORD()>& read) {
    DWORD r = read();
    for (int round = 0; r == qk_data::ecDBPending && round < 20; ++round) {
      const int told = viewer.Told;
      if (!vtest::PumpUntil([&] { return viewer.Told > told; })) break;
      r = read();
    }
    return r;
  }
};

TEST_F(DbReads, TheHistoryMergerStepsThroughEveryRowOnce) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(Element("x"));
  HistoryRows(x->PTable, {1.0, 1.25, 2.0, 2.5});
  x->PTable->ReadTimeRange(false);
  CLockedMerger locked(&k.c, {x});
  qk_data::CHistoricalValueMerger& merger = locked.merger;
  const DWORD group = locked.group;
  qk_data::CMergerValueInfo info;
  auto answered = [&](const std::function<DWORD()>& read) { return locked.Settled(read); };
  auto walk = [&](bool forward) {
    std::vector<double> values;
    for (DWORD r = qk_data::ecSuccess; values.size() < 10;) {
      const qk_expr::TSequentialState state = info.SequentialState;
      r = answered([&] {
        return forward ? merger.GetNextValue(group, state, info) : merger.GetPrevValue(group, state, info);
      });
      if (r != qk_data::ecSuccess) {
        EXPECT_EQ(qk_data::ecDBNoData, r);
        break;
      }
      values.push_back(qk_expr::ValueToLongReal(info.Value));
    }
    return values;
  };
  EXPECT_EQ(qk_data::ecDBNoData,
            answered([&] { return merger.GetValueTime(group, CUTC{kDay2005 + 0.5, 0}, info); }));
  EXPECT_EQ((std::vector<double>{1.0, 1.25, 2.0, 2.5}), walk(true));
  ASSERT_EQ(qk_data::ecSuccess, answered([&] { return merger.GetValueTime(group, CUTC{kDay2005 + 3.0, 0}, info); }));
  EXPECT_EQ(2.5, qk_expr::ValueToLongReal(info.Value));
  EXPECT_EQ((std::vector<double>{2.0, 1.25, 1.0}), walk(false));
  merger.Done();
  x->Cache.Done();
  EXPECT_TRUE(LogTexts().empty());
  sections_.Restore();
}

// Two archived elements of their own tables, the second's history starting
// after the time the merged read starts from: the value at that time is the
// first element's, and stepping on from it brings the second element's rows
// in their places among the first's.
TEST_F(DbReads, AnElementWhoseHistoryStartsLaterJoinsTheMergedRead) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  qk_data::CArchiverDatabaseSection* lateSection = k.c.Archive("late", {{"y", qk_def::vtLongReal}});
  qk_expr::CIdTreeElem* first = nullptr;
  ASSERT_TRUE(lateSection->GetFirst(first));
  auto* y = static_cast<qk_db::CDBArchivedExpression*>(first);
  y->InitElement(lateSection);
  ASSERT_EQ(0u, y->CreateRunData());
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(Element("x"));
  HistoryRows(x->PTable, {0.25, 0.5, 1.5, 2.0});
  vdstr::TDStringA* create = nullptr;
  y->PTable->CreateSQL_CreateArchiveTable(create, false);
  std::vector<std::string> sql{DbText(create)};
  utilkit::DStrAssign(create, nullptr);
  DWORD sequence = 1;
  for (double d : {1.0, 1.75})
    sql.push_back("INSERT INTO \"arlate\" (UTC, UTC_BIAS, DST_BIAS, \"y\") VALUES ('" +
                  qk_db::StampText(CUTC{kDay2005 + d, sequence++}) + "', 0, 0, " + std::to_string(d) + ")");
  Run(sql);
  x->PTable->ReadTimeRange(false);
  y->PTable->ReadTimeRange(false);
  CLockedMerger locked(&k.c, {x, y});
  qk_data::CHistoricalValueMerger& merger = locked.merger;
  const DWORD group = locked.group;
  qk_data::CMergerValueInfo info;
  auto settled = [&](const std::function<DWORD()>& read) { return locked.Settled(read); };
  ASSERT_EQ(qk_data::ecSuccess, settled([&] { return merger.GetValueTime(group, CUTC{kDay2005 + 0.3, 0}, info); }));
  std::vector<double> merged{qk_expr::ValueToLongReal(info.Value)};
  for (DWORD r = qk_data::ecSuccess; r == qk_data::ecSuccess && merged.size() < 12;) {
    const qk_expr::TSequentialState state = info.SequentialState;
    r = settled([&] { return merger.GetNextValue(group, state, info); });
    if (r == qk_data::ecSuccess) merged.push_back(qk_expr::ValueToLongReal(info.Value));
    else EXPECT_EQ(qk_data::ecDBNoData, r);
  }
  EXPECT_EQ((std::vector<double>{0.25, 0.5, 1.0, 1.5, 1.75, 2.0}), merged);
  merger.Done();
  x->Cache.Done();
  y->Cache.Done();
  y->DestroyRunData();
  EXPECT_TRUE(LogTexts().empty());
  sections_.Restore();
}

// A section of storage method journal read back on the default SQLite
// file (the rows checked in ExpectJournalReadBack).
TEST_F(DbReads, AJournalIsReadBackAsEachElementsOwnHistory) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  sections_.Trend->Descriptor.DescriptorFlags = qk_data::dfStorageJournal;
  ASSERT_TRUE(k.Connect()) << k.error;
  odbclink::CConnection other;
  ASSERT_TRUE(other.OpenStringConnection(DefaultSource().c_str()));
  ExpectJournalReadBack(k.c, k.server, sections_, other);
  other.CloseConnection();
  EXPECT_TRUE(LogTexts().empty());
  sections_.Restore();
}

// Questions that look past either end of the table: the read for them is
// filed and answered once; asked again, by the same time or with the state
// given, the element answers no data from its cache and files no read.
// Going back, the block read from the table's first row tells that nothing
// lies before it; going forward, the read that found nothing leaves its
// time as a no-data time, and the block read up to the table's last row
// tells that nothing lies after it.
TEST_F(DbReads, QuestionsPastEitherEndOfTheTableAreReadOnceThenAnswerNoData) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(Element("x"));
  qk_db::CTableTreeElem* table = x->PTable;
  HistoryRows(table, {1.0, 1.25, 2.0});
  table->ReadTimeRange(false);
  const CUTC first{kDay2005 + 1.0, 1}, last{kDay2005 + 2.0, 3};
  const CUTC before{kDay2005 + 0.5, 0}, after{kDay2005 + 2.5, 0};
  const struct {
    const char* Name;
    DWORD Mode;
    CUTC Time;
  } cases[] = {
      {"previous from before the first row", qk_db::hvrPreviousValue, before},
      {"at or before a time before the first row", qk_db::hvrNearestTimeValue | qk_db::hvrSoonerValue, before},
      {"previous of the first row", qk_db::hvrPreviousValue, first},
      {"next from after the last row", qk_db::hvrNextValue, after},
      {"next of the last row", qk_db::hvrNextValue, last},
      {"at or after a time after the last row", qk_db::hvrNearestTimeValue | qk_db::hvrLaterValue, after},
  };
  CHistoryReader reader(k.c, x);
  DWORD hint = 500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    x->Cache.Done();
    ++hint;
    qk_def::TValue value{};
    qk_expr::CHistoricalValueInfo info;
    DWORD count = hint;
    DWORD r = x->GetHistoricalValue(&value, 0, c.Mode, c.Time, nullptr, count, &info);
    ASSERT_EQ(qk_db::hrPending, r);
    const CHistoryReader::TNote* note = reader.WaitFor(hint);
    ASSERT_NE(nullptr, note);
    reader.Notes.clear();
    ASSERT_TRUE(x->Cache.Requests.IsEmpty());
    // Asked again by its time, then (previous and next) with the state the
    // pending answer gave.
    const qk_expr::TSequentialState pendingState = info.SequentialState;
    const bool sequential = (c.Mode & (qk_db::hvrPreviousValue | qk_db::hvrNextValue)) != 0;
    for (bool byState : {false, true}) {
      if (byState && !sequential) continue;
      qk_expr::TSequentialState st = pendingState;
      info.SequentialState = st;
      count = hint;
      r = x->GetHistoricalValue(&value, 0, c.Mode, byState ? CUTC{} : c.Time, byState ? &st : nullptr,
                                count, &info);
      EXPECT_EQ(qk_db::hrNoData, r) << (byState ? "by state" : "by time");
      EXPECT_TRUE(x->Cache.Requests.IsEmpty()) << (byState ? "by state" : "by time");
      EXPECT_FALSE(x->Cache.IsPending(hint));
      EXPECT_EQ(0u, table->DataReadGroups.count);
    }
    // A read filed against the rule is answered before the cache is emptied.
    EXPECT_TRUE(vtest::PumpUntil([&] { return x->Cache.Requests.IsEmpty(); }));
    qk_def::DoneValue(&value);
  }
  // The other way, from a cold cache, the same times find the first and the
  // last row.
  x->Cache.Done();
  EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrNearestTimeValue | qk_db::hvrLaterValue, before));
  EXPECT_TRUE(reader.Info.UTC.Equal(first));
  EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrNearestTimeValue | qk_db::hvrSoonerValue, after));
  EXPECT_TRUE(reader.Info.UTC.Equal(last));
  x->Cache.Done();
  EXPECT_TRUE(LogTexts().empty());
  sections_.Restore();
}

// A question that found nothing going one way from a time (back from
// before the first row, on from after the last) hides nothing the other
// way: the next or previous value from that time, by the state the answer
// gave or by the time itself, is the table's first or last row.
TEST_F(DbReads, NothingFoundOneWayFromATimeHidesNoRowTheOtherWay) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(Element("x"));
  HistoryRows(x->PTable, {1.0, 1.25, 2.0});
  x->PTable->ReadTimeRange(false);
  const CUTC first{kDay2005 + 1.0, 1}, last{kDay2005 + 2.0, 3};
  const CUTC before{kDay2005 + 0.5, 0}, after{kDay2005 + 2.5, 0};
  constexpr DWORD kSooner = qk_db::hvrNearestTimeValue | qk_db::hvrSoonerValue;
  constexpr DWORD kLater = qk_db::hvrNearestTimeValue | qk_db::hvrLaterValue;
  const struct {
    const char* Name;
    DWORD FirstMode;
    CUTC Time;
    DWORD ThenMode;
    bool ByState;
    CUTC Found;
  } cases[] = {
      {"at or before, then next by its state", kSooner, before, qk_db::hvrNextValue, true, first},
      {"at or before, then next from the time", kSooner, before, qk_db::hvrNextValue, false, first},
      {"at or before, then at or after", kSooner, before, kLater, false, first},
      {"previous, then next by its state", qk_db::hvrPreviousValue, before, qk_db::hvrNextValue, true, first},
      {"at or after, then at or before", kLater, after, kSooner, false, last},
  };
  CHistoryReader reader(k.c, x);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    x->Cache.Done();
    ASSERT_EQ(qk_db::hrNoData, reader.Ask(c.FirstMode, c.Time));
    const qk_expr::TSequentialState st = reader.Info.SequentialState;
    EXPECT_EQ(qk_db::hrSuccess, c.ByState ? reader.Ask(c.ThenMode, CUTC{}, &st) : reader.Ask(c.ThenMode, c.Time));
    EXPECT_TRUE(reader.Info.UTC.Equal(c.Found));
  }
  x->Cache.Done();
  EXPECT_TRUE(LogTexts().empty());
  sections_.Restore();
}

// What a read learnt of the table's end does not hide a row archived after
// it: another element's row (the element's column NULL: an empty value)
// moves the table's last row; the element's own row also leaves its
// write-back entry. Each case first reads up to the table's last row, so
// that the next value after it is no data.
TEST_F(DbReads, ARowArchivedAfterTheTablesEndWasReadIsNotHidden) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(Element("x"));
  qk_db::CTableTreeElem* table = x->PTable;
  HistoryRows(table, {1.0, 2.0});
  table->ReadTimeRange(false);
  auto rowCount = [&] {
    odbclink::CConnection c;
    if (!c.OpenStringConnection(DefaultSource().c_str())) return std::string("<no connection>");
    const std::string rows = RowsOf(c, "SELECT count(*) FROM \"artrend\"");
    c.CloseConnection();
    return rows;
  };
  const struct {
    const char* Name;
    const char* Archiving;
    qk_def::TValue Value;
    CUTC From, Archived;
    DWORD Type;
  } cases[] = {
      {"another element's row", "b", DbBool(true), {kDay2005 + 2.0, 2}, {kDay2005 + 3.0, 3}, 0},
      {"the element's own row", "x", Num(7.0), {kDay2005 + 3.0, 3}, {kDay2005 + 4.0, 4},
       qk_def::vtLongReal},
  };
  CHistoryReader reader(k.c, x);
  int rows = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    x->Cache.Done();
    ASSERT_EQ(qk_db::hrNoData, reader.Ask(qk_db::hvrNextValue, c.From));
    qk_expr::CDataElement* e = Element(c.Archiving);
    SetValue(e, c.Value);
    static_cast<qk_data::CArchivedExpression*>(e)->ArchiveValue(0, nullptr, c.Archived);
    k.server.WriteToDatabase();
    ++rows;
    ASSERT_TRUE(vtest::PumpUntil([&] { return rowCount() == std::to_string(rows); }, 20000));
    EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrNextValue, c.From));
    EXPECT_TRUE(reader.Info.UTC.Equal(c.Archived));
    EXPECT_EQ(c.Type, reader.Value.Type);
    if (c.Type == qk_def::vtLongReal) {
      EXPECT_EQ(7.0, reader.Value.LongReal);
    }
  }
  x->Cache.Done();
  EXPECT_TRUE(LogTexts().empty());
  sections_.Restore();
}

// An alarm question goes to the cache its reader names: without the second
// alarm-cache bit to the alarm list (start, finish and confirmation each
// an event), with it to the aggregated alarms (a record an alarm, known
// by its start). One alarm started, finished and confirmed at three times
// tells the two apart by where their time ranges end.
TEST_F(DbReads, AlarmQuestionsReachTheCacheTheirReaderNames) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  qk_db::CDBAlarmedExpression* level = Level();
  const CUTC started{kDay2005, 1}, finished{kDay2005 + 0.25, 2}, confirmed{kDay2005 + 0.5, 3};
  vdstr::TDStringA* create = nullptr;
  level->PAlarmTable->CreateSQL_CreateAlarmTable(create);
  const std::string table = DbText(create);
  utilkit::DStrAssign(create, nullptr);
  Run({table, "INSERT INTO \"alboiler\" (\"S_UTC\", \"F_UTC\", \"C_UTC\", \"ELEM_ID\", \"FINISHED\", \"CONFIRMED\", "
              "\"PRIORITY\") VALUES ('" +
                  qk_db::StampText(started) + "', '" + qk_db::StampText(finished) + "', '" +
                  qk_db::StampText(confirmed) + "', 'boiler.level', 2, 4, 2)"});

  CReadReceiver receiver;
  std::vector<qk_expr::TReceiverHandle> registrations;
  for (DWORD kind : {qk_expr::denkHistory, qk_expr::denkHistory2})
    registrations.push_back(k.c.RegisterDENReceiver(kind, &receiver, false, level, nullptr, nullptr, 0, 0, 0));
  struct TCase {
    const char* Name;
    DWORD Cache;  // the reader's cache bit
    DWORD RequestKind;
    qk_db::CCache* Asked;
    qk_db::CCache* Other;
    CUTC Last;
  } cases[] = {
      {"alarm list", 0, qk_db::nrAlarmList, &level->AlarmListCache, &level->AggregatedAlarmCache, confirmed},
      {"aggregated alarms", qk_db::hvrAlarmReserved2, qk_db::nrAggregatedAlarms, &level->AggregatedAlarmCache,
       &level->AlarmListCache, started},
  };
  DWORD hint = 40;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    receiver.Notes.clear();
    ++hint;
    qk_expr::CHistoricalValueInfo info;
    // As the history requests of a section's clients ask.
    const DWORD request = qk_db::hvrTimeRange | c.Cache;
    ASSERT_EQ(qk_db::hrPending, level->GetAlarmEventInternal(request, CUTC{}, nullptr, hint, &info));
    ASSERT_TRUE(vtest::PumpUntil([&] { return !receiver.Notes.empty(); }, 20000));
    EXPECT_EQ(hint, receiver.Notes[0].Data.Hint);
    EXPECT_EQ(c.RequestKind, receiver.Notes[0].Data.RequestKind);
    EXPECT_EQ(qk_db::hrSuccess, receiver.Notes[0].Data.Result);
    ASSERT_EQ(qk_db::hrSuccess, level->GetAlarmEventInternal(request, CUTC{}, nullptr, hint, &info));
    EXPECT_TRUE(info.PrevUTC.Equal(started)) << info.PrevUTC.JulianDate;
    EXPECT_TRUE(info.NextUTC.Equal(c.Last)) << info.NextUTC.JulianDate;
    EXPECT_TRUE(c.Asked->RangeFlags & qk_db::crfRangeKnown);
    EXPECT_FALSE(c.Other->RangeFlags & qk_db::crfRangeKnown) << "the other cache was not asked";
    c.Asked->InvalidateTimeRange();
  }
  for (auto r : registrations)
    k.c.ForgetDENReceiver(r);
  level->AlarmListCache.Done();
  level->AggregatedAlarmCache.Done();
  EXPECT_TRUE(LogTexts().empty());
  sections_.Restore();
}

TEST_F(DbReads, TheCorrectionDeletesOldRowsButKeepsActiveAndUnconfirmedAlarms) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  odbclink::CConnection c;
  ASSERT_TRUE(c.OpenStringConnection(DefaultSource().c_str()));
  ExpectCorrectionAgainstRows(static_cast<qk_db::CDBArchivedExpression*>(Element("x"))->PTable,
                              Level()->PAlarmTable, c);
  c.CloseConnection();
  sections_.Restore();
}

TEST_F(DbReads, TheCorrectionMakesTheCachesOfItsTablesForgetTheirRanges) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  // History lengths for the trend table and the boiler's alarm table; the
  // boiler's history table keeps everything.
  sections_.Trend->Descriptor.History = 30.0;
  auto* boiler = static_cast<qk_data::CAlarmDatabaseSection*>(Level()->Section);
  boiler->AlarmTable.History = 30.0;
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(Element("x"));
  qk_db::CCache* caches[] = {&x->Cache, &Level()->HistoryCache, &Level()->AlarmListCache,
                             &Level()->AggregatedAlarmCache};
  for (qk_db::CCache* c : caches) {
    c->UpdateMinTimeRange(CUTC{kDay2005, 1});
    c->UpdateMaxTimeRange(CUTC{kDay2005 + 1, 2});
    ASSERT_TRUE(c->RangeFlags & qk_db::crfRangeKnown);
  }
  k.server.CorrectHistory(true);
  EXPECT_FALSE(x->Cache.RangeFlags & qk_db::crfRangeKnown);
  EXPECT_TRUE(x->Cache.TableRange.UTCmax.Empty());
  EXPECT_TRUE(Level()->HistoryCache.RangeFlags & qk_db::crfRangeKnown) << "its table is not corrected";
  EXPECT_FALSE(Level()->AlarmListCache.RangeFlags & qk_db::crfRangeKnown);
  EXPECT_FALSE(Level()->AggregatedAlarmCache.RangeFlags & qk_db::crfRangeKnown);
  sections_.Restore();
}

// Holds a connection's worker for a while.
class CHoldingAction : public qk_db::CDBUserAction {
public:
  bool Run() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return true;
  }
};

TEST_F(DbReads, AReadQueuedPastTheTimeOutAnswersTimeout) {
  Connected k(home.Path);
  CInstalledServer installed(&k.server);
  Sections(k.c);
  ASSERT_TRUE(k.Connect()) << k.error;
  qk_expr::CDataElement* x = Element("x");
  qk_db::CTableTreeElem* table = *qk_db::HistoryTableOf(x);
  qk_db::CDBConnection* read = table->PReadConnection;
  read->SetTimeout(500);
  CReadReceiver receiver;
  auto registration = k.c.RegisterDENReceiver(qk_expr::denkHistory2, &receiver, false, x, nullptr,
                                              nullptr, 0, 0, 0);
  auto* hold = new CHoldingAction;
  ASSERT_TRUE(read->ExecuteUserAction(read->Handle, 0, hold, nullptr, 0));
  qk_db::CCache cache;
  cache.Init(qk_db::ckHistoryValues);
  bool merged = false;
  table->AddReadRequest(
      cache.NewRequest(qk_db::rqHistoryTimeRange, qk_db::hvrTimeRange, x, CUTC{}, 9), merged);
  ASSERT_TRUE(vtest::PumpUntil([&] { return !receiver.Notes.empty(); }));
  EXPECT_EQ(qk_db::hrTimeout, receiver.Notes[0].Data.Result);
  EXPECT_EQ(9u, receiver.Notes[0].Data.Hint);
  EXPECT_TRUE(cache.Requests.IsEmpty());
  EXPECT_FALSE(cache.IsPending(9));
  EXPECT_TRUE(vtest::PumpUntil([&] { return hold->IsFinished(); }));
  delete hold;
  k.c.ForgetDENReceiver(registration);
  cache.Done();
  sections_.Restore();
}

} // namespace
} // namespace qk_test
