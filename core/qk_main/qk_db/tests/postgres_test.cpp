// The history database on the PostgreSQL server that scripts/test starts
// (QK_TEST_POSTGRES: the connection-string prefix), reached through a file
// data source: connecting, the server's column-name limit, the statements
// file named after the database, a lost and resumed connection, the
// writes (tables made on the first row, quoted fixed names, alarm rows),
// the reads, and the structure check of tables left by an earlier run.
// Without the variable the tests skip.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace std::string_literals;

#include "db_fixture.h"
#include "reader_fixture.h"
#include "scheduler_run_fixture.h"
#include "structure_fixture.h"
#include "odbclink/sqltext.h"
#include "odbclink/texts.h"
#include "qk/cp1250.h"
#include "qk_db/cache.h"
#include "qk_db/recordsets.h"
#include "qk_expr/notifier.h"

#include <vector>

namespace qk_test {
namespace {

// Each test gets a database of its own on the shared server. admin_ stays connected to the
// postgres database, from which the test's one is created, dropped and has its sessions ended;
// reader_ looks into the test's database from outside the code under test.
class DbPostgres : public testkit::TOwnProcessTest {
protected:
  void SetUp() override {
    const char* p = std::getenv("QK_TEST_POSTGRES");
    // An empty variable counts as unset, which also keeps prefix_.back() below from being called
    // on an empty string. The skip returns before database_ is set, and TearDown relies on that.
    if (p == nullptr || *p == 0) GTEST_SKIP() << "QK_TEST_POSTGRES is not set";
    qk_db::Init_();
    // Reading the log texts also takes them away, so the tests' later checks see just what was
    // logged after this point.
    LogTexts();
    prefix_ = p;
    // More attributes are appended straight after the prefix, so it has to end with a separator:
    // "Server=a" becomes "Server=a;" and then "Server=a;Database=postgres;".
    if (prefix_.back() != ';') prefix_ += ';';
    // The process id keeps test processes running at the same time apart: process 4242 uses
    // qk_db_4242. The name is all lower case, so PostgreSQL finds it with or without quotes.
    database_ = "qk_db_" + std::to_string(getpid());
    ASSERT_TRUE(admin_.OpenStringConnection((prefix_ + "Database=postgres;").c_str()));
    // A process that died before its TearDown may have left a database of this name, and CREATE
    // DATABASE would then fail.
    admin_.DirectExecuteSQL(("DROP DATABASE IF EXISTS " + database_).c_str());
    ASSERT_TRUE(
        admin_.DirectExecuteSQL(("CREATE DATABASE " + database_ + " ENCODING 'UTF8'").c_str()));
    // The file data source: the prefix's attributes and the database.
    std::ofstream dsn(home_.Path + "/server.dsn");
    dsn << "[ODBC]\n";
    // A file data source has one attribute a line, so the connection string is taken apart into
    // its pairs. The database goes in last, as the prefix does not carry it.
    for (const auto& [key, value] : odbclink::SplitConnectionString(prefix_))
      dsn << key << "=" << value << "\n";
    dsn << "DATABASE=" << database_ << "\n";
  }
  // PostgreSQL refuses to drop a database that still has sessions. The test's own reader is closed
  // first, and WITH (FORCE) ends sessions that a test broken off midway left open.
  void TearDown() override {
    reader_.CloseConnection();
    if (!database_.empty())
      admin_.DirectExecuteSQL(("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)").c_str());
    admin_.CloseConnection();
  }
  // The first column of the first row as text ("" when none).
  static std::string First(odbclink::CConnection& c, const std::string& sql) { return FirstOf(c, sql); }
  // The name has no directory: SetUp writes the file into home_.Path, the same path the tests hand
  // to Connected.
  void OnServer(qk_data::CArchiverDatabaseSection* s) { SetText(s->Descriptor.DSN, "server.dsn"); }
  // A connection to the test's database.
  odbclink::CConnection& admin2() {
    // Opened at the first use and then kept. A failed opening is reported but the connection is
    // returned all the same; queries on it then give "" and the comparison fails instead of the
    // process.
    if (!(reader_.Status & odbclink::stConnected)) {
      EXPECT_TRUE(reader_.OpenStringConnection((prefix_ + "Database=" + database_ + ";").c_str()));
    }
    return reader_;
  }

  CTempHome home_;
  std::string prefix_, database_;
  odbclink::CConnection admin_;
  odbclink::CConnection reader_;
};

TEST_F(DbPostgres, ConnectsWithLimitAndLeavesNoStatementsFile) {
  Connected k(home_.Path);
  OnServer(k.c.Archive("trend", {{"t1", qk_def::vtLongReal}, {"s", qk_def::vtString}}));
  ASSERT_TRUE(k.Connect()) << k.error;
  EXPECT_TRUE(k.c.Errors.empty());
  qk_db::CDatabaseTreeElem* db = k.server.FirstDatabase();
  ASSERT_NE(nullptr, db);
  // PostgreSQL has no SELECT TOP; it limits rows with LIMIT at the end of the statement, so this
  // must stay off.
  EXPECT_EQ(0, db->PArchiveConnection->RowLimitByTop);
  EXPECT_STREQ("ArchConnection", db->PArchiveConnection->Name);
  EXPECT_STREQ("ReadConnection", db->PReadConnection->Name);
  EXPECT_EQ(database_, db->PArchiveConnection->DatabaseFileName);
  // The probe table must not remain in the user's database once the connection stands.
  EXPECT_FALSE(db->PArchiveConnection->TableExists(5, "TABLE", 7, qk_db::kProbeTable));
  k.server.DisconnectDatabase();
  // Looked for only after disconnecting, so a file written at either end of the connection would
  // be noticed.
  EXPECT_FALSE(fs::exists(home_.Path + "/" + database_ + ".sql"));
  EXPECT_TRUE(LogTexts().empty());
}

TEST_F(DbPostgres, ColumnNamesLongerThanTheServerTakesAreRefused) {
  Connected k(home_.Path);
  // PostgreSQL cuts identifiers to 63 bytes, so these two names lie on either side of the limit;
  // cut to 63, the longer one would collide with the shorter. Connecting still succeeds, and the
  // one error names the 64-character element alone.
  const std::string name63(63, 'c'), name64(64, 'c');
  OnServer(k.c.Archive("trend", {{name63, qk_def::vtLongReal}, {name64, qk_def::vtLongReal}}));
  EXPECT_TRUE(k.Connect());
  EXPECT_EQ("Datový element: "_cz + name64 + " - Příliš dlouhé jméno položky databáze."_cz,
            k.error);
}

TEST_F(DbPostgres, AServerThatRefusesTheLoginIsACompileErrorOfTheSection) {
  Connected k(home_.Path);
  auto* s = k.c.Archive("trend", {{"t1", qk_def::vtLongReal}});
  OnServer(s);
  SetText(s->Descriptor.UserName, "nobody_here");
  // A word that occurs nowhere else, so the loop over the errors below can tell whether the
  // password got into a message.
  SetText(s->Descriptor.Password, "secret-word");
  EXPECT_FALSE(k.Connect()); // opening failed: the scheduler reports it again
  EXPECT_EQ(std::string(odbclink_::_DBCanNotConnectToDatabase), k.error);
  ASSERT_EQ(1u, k.c.Errors.size());
  EXPECT_EQ("trend", k.c.Errors[0].Name);
  EXPECT_EQ(0u, k.server.State);
  for (const auto& e : k.c.Errors)
    EXPECT_EQ(std::string::npos, e.Text.find("secret-word"));
  // Disconnecting must also work after a connection that was never made, without a line in the
  // log.
  k.server.DisconnectDatabase();
  EXPECT_TRUE(LogTexts().empty());
}

TEST_F(DbPostgres, ALostConnectionIsLoggedAndItsReturnToo) {
  Connected k(home_.Path);
  OnServer(k.c.Archive("trend", {{"t1", qk_def::vtLongReal}}));
  ASSERT_TRUE(k.Connect()) << k.error;
  qk_db::CDBConnection* a = k.server.FirstDatabase()->PArchiveConnection;
  // The archive connection's server process ends (asked while its worker
  // is idle).
  const std::string pid = First(*a, "SELECT pg_backend_pid()");
  ASSERT_NE("", pid);
  ASSERT_EQ("1",
            First(admin_, "SELECT CASE WHEN pg_terminate_backend(" + pid + ") THEN 1 ELSE 0 END"));
  // The next statement finds the session gone; the one after it brings the
  // connection back.
  ASSERT_TRUE(a->ExecuteSQL("SELECT 1", nullptr, 0, false, false, nullptr));
  std::vector<std::string> log;
  // Each poll takes the new texts out of the log and adds them to the list, so n counts from the
  // start of the test: 1 for the loss, 2 once the return has come too.
  auto logged = [&](std::size_t n) {
    return vtest::PumpUntil(
        [&] {
          for (auto& t : LogTexts())
            log.push_back(t);
          return log.size() >= n;
        },
        30000);
  };
  ASSERT_TRUE(logged(1)) << a->Status;
  ASSERT_TRUE(a->ExecuteSQL("SELECT 2", nullptr, 0, false, false, nullptr));
  ASSERT_TRUE(logged(2));
  EXPECT_EQ("DB " + database_ + ": " + "Ztráta spojení s databází"_cz, log[0]);
  EXPECT_EQ("DB " + database_ + ": " + "Spojení s databází obnoveno"_cz, log[1]);
}

TEST_F(DbPostgres, RowsAndAlarmsAreWrittenWithTheirTables) {
  Connected k(home_.Path);
  CWriteSections w;
  // An ASSERT inside Make leaves only Make; this wrapper ends the test as well, before it uses
  // half-made sections.
  ASSERT_NO_FATAL_FAILURE(w.Make(k.c));
  OnServer(w.Trend);
  // The alarm table has a data source apart from the trend section's. Both must name the same file
  // for admin2 to find both tables in one database.
  SetText(static_cast<qk_data::CAlarmDatabaseSection*>(w.Level->Section)->AlarmTable.DSN,
          "server.dsn");
  ASSERT_TRUE(k.Connect()) << k.error;
  qk_db::CDBConnection* a = k.server.FirstDatabase()->PArchiveConnection;
  SetValue(w.Element("b"), DbBool(true));
  SetValue(w.Element("x"), Num(2.5));
  SetValue(w.Element("s"), Str("Příliš 'x'"_cz));
  // The three values share one time stamp and so must end up in one row. Element n gets no value,
  // and its column has to be null.
  for (const char* name : {"b", "x", "s"})
    static_cast<qk_data::CArchivedExpression*>(w.Element(name))
        ->ArchiveValue(0, nullptr, qk_def::CUTC{2453371.5, 1});
  k.server.WriteToDatabase();
  // The writing goes on in the background, so the query is repeated. Until the table exists the
  // query fails and First gives "", which simply counts as not yet.
  auto waitFor = [&](const std::string& sql, const std::string& expected) {
    return vtest::PumpUntil([&] { return First(admin2(), sql) == expected; }, 20000);
  };
  // First returns a single column, hence the joined text. In SQL a null makes the whole
  // concatenation null, so n needs the coalesce. The stamp is the day with eight decimals, a colon
  // and the sequence as eight hexadecimal digits.
  EXPECT_TRUE(waitFor("SELECT \"UTC\" || ',' || \"b\" || ',' || \"x\" || ',' || \"s\" || ',' || "
                      "coalesce(\"n\"::text, 'null') FROM \"artrend\"",
                      "2453371.50000000:00000001,true,2.5,"s + "Příliš 'x'"_cz + ",null"));
  // The catalog keeps the case of a quoted name, so this finds the index only if it was created
  // with quotes; unquoted it would be artrend_utc. On failure the indexes that do exist are
  // listed.
  EXPECT_EQ("1", First(admin2(), "SELECT count(*)::text FROM pg_class WHERE relkind = 'i' AND "
                               "relname = 'artrend_UTC'"))
      << First(admin2(), "SELECT string_agg(relname::text, ',') FROM pg_class WHERE relkind = 'i' "
                         "AND relname LIKE 'ar%'");
  // Two alarm starts of one step, the confirmation of the later one by its
  // date alone (its notice with its whole stamp), then of all.
  CRecordingReceiver receiver;
  qk_expr::TReceiverHandle registration = k.c.RegisterDENReceiver(
      qk_expr::denkAlarmServer, &receiver, false, w.Level, nullptr, nullptr, 0, 0, 0);
  qk_expr::TAlarmEventNotify events;
  // Both alarms start at the same date and differ only in sequence, 2 and 3. The apostrophe in the
  // operator's name would end the SQL literal early if it were not doubled.
  events.Count = 2;
  events.Events[0] = {qk_def::CUTC{2453371.5, 2}, "O'Neil", qk_expr::aeSetOff,
                      qk_def::CUTC{2453371.5, 2}, qk_expr::aeHighWarning};
  events.Events[1] = {qk_def::CUTC{2453371.5, 3}, "O'Neil", qk_expr::aeSetOff,
                      qk_def::CUTC{2453371.5, 3}, qk_expr::aeHighAlarm};
  // Set before the alarms are archived, since the element's value at that moment goes into
  // S_VALUE_N of both rows.
  SetValue(w.Level, Num(7.5));
  w.Level->PAlarmTable->ArchiveAlarm(w.Level, qk_expr::denkAlarmEvents, &events);
  qk_expr::TAlarmConfirmationRequest one;
  one.TimeStamp = qk_def::CUTC{2453371.5, 4};
  one.Alarm = qk_expr::aeHighAlarm;
  // Sequence 0 stands for a date without a sequence. Both alarms have this date, so the kind of
  // alarm, aeHighAlarm, picks the one with sequence 3.
  one.SetConfirmationUTC(qk_def::CUTC{2453371.5, 0});
  w.Level->PAlarmTable->ArchiveAlarm(w.Level, qk_expr::denkAlarm, &one);
  qk_expr::TAlarmConfirmationRequest all;
  all.TimeStamp = qk_def::CUTC{2453371.5, 5};
  all.Alarm = qk_expr::aeConfirmAll;
  w.Level->PAlarmTable->ArchiveAlarm(w.Level, qk_expr::denkAlarm, &all);
  k.server.WriteToDatabase();
  const std::string rows =
      "SELECT \"S_OPERATOR\", \"S_VALUE_N\", \"EVENT\", \"CONFIRMED\" FROM \"alboiler\" ORDER BY \"S_UTC\"";
  // Sequence 2 comes first: a high warning (EVENT 3) confirmed by the request for all (8).
  // Sequence 3 is the high alarm (4), confirmed singly (4); the later request for all must not
  // turn that into 8.
  EXPECT_TRUE(vtest::PumpUntil([&] { return RowsOf(admin2(), rows) == "O'Neil,7.5,3,8|O'Neil,7.5,4,4"; }, 20000))
      << RowsOf(admin2(), rows);
  ASSERT_TRUE(vtest::PumpUntil([&] { return receiver.Events.size() == 2; }, 20000));
  EXPECT_EQ(DWORD(qk_expr::aeConfirm), receiver.Events[0].Event);
  // The request carried sequence 0, while the notice must bring the 3 of the stored row.
  EXPECT_EQ(3u, receiver.Events[0].SetOff.Sequence);
  EXPECT_EQ(DWORD(qk_expr::aeConfirmAll), receiver.Events[1].Event);
  EXPECT_TRUE(LogTexts().empty());
  // The receiver is a local object that is destroyed before k, so it must be unregistered while it
  // still exists.
  k.c.ForgetDENReceiver(registration);
  (void)a;
  w.Restore();
}

TEST_F(DbPostgres, TheDatabaseSchedulerArchivesOneRowAStepAndItsAlarms) {
  Connected k(home_.Path);
  CWriteSections w;
  ASSERT_NO_FATAL_FAILURE(w.Make(k.c));
  OnServer(w.Trend);
  SetText(static_cast<qk_data::CAlarmDatabaseSection*>(w.Level->Section)->AlarmTable.DSN,
          "server.dsn");
  // The shared check knows nothing of the connection; it gets a function that runs a query on the
  // test's database and returns the rows as text.
  ExpectSchedulerArchivesRowsAndAlarms(k, w, [&](const std::string& sql) { return RowsOf(admin2(), sql); });
  EXPECT_TRUE(LogTexts().empty());
  w.Restore();
}

// Notifications of the reads' ends (kinds 2 and 3) with the element.
class CPgReadReceiver : public qk_expr::CDataElementNotifyReceiver {
public:
  struct TNote {
    DWORD Kind;
    qk_expr::CDataElement* Element;
    qk_expr::THistoryNotify Data;
  };
  std::vector<TNote> Notes;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) override {
    // The data is copied during the call, so the notes can be examined long after the sender's
    // structure is gone. Other kinds, and calls without data, are passed over.
    if ((kind == qk_expr::denkHistory || kind == qk_expr::denkHistory2) && data)
      Notes.push_back({kind, element, *static_cast<const qk_expr::THistoryNotify*>(data)});
  }
};

TEST_F(DbPostgres, WrittenRowsAndAlarmsAreReadBack) {
  Connected k(home_.Path);
  // Declared after k, so the previous global server pointer is back before k and its server are
  // destroyed.
  CInstalledServer installed(&k.server);
  CWriteSections w;
  ASSERT_NO_FATAL_FAILURE(w.Make(k.c));
  OnServer(w.Trend);
  SetText(static_cast<qk_data::CAlarmDatabaseSection*>(w.Level->Section)->AlarmTable.DSN,
          "server.dsn");
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = w.Element("x");
  // A quarter of a day apart, with rising sequences, so the two ends of the time range cannot be
  // confused.
  const qk_def::CUTC t1{2453371.5, 1}, t2{2453371.75, 2};
  for (const auto& [t, v] : {std::pair{t1, 2.5}, std::pair{t2, 3.5}}) {
    SetValue(x, Num(v));
    static_cast<qk_data::CArchivedExpression*>(x)->ArchiveValue(0, nullptr, t);
    k.server.WriteToDatabase();
  }
  qk_expr::TAlarmEventNotify events;
  events.Count = 1;
  events.Events[0] = {t1, "O'Neil", qk_expr::aeSetOff, t1, qk_expr::aeHighAlarm};
  SetValue(w.Level, Num(7.5));
  w.Level->PAlarmTable->ArchiveAlarm(w.Level, qk_expr::denkAlarmEvents, &events);
  k.server.WriteToDatabase();
  // The reads below must find both history rows and the alarm; started earlier, they could report
  // a range that ends at t1.
  ASSERT_TRUE(vtest::PumpUntil(
      [&] {
        return First(admin2(), "SELECT (SELECT count(*) FROM \"artrend\") || ',' || "
                               "(SELECT count(*) FROM \"alboiler\")") == "2,1";
      },
      20000));
  qk_db::CTableTreeElem* history = *qk_db::HistoryTableOf(x);
  qk_db::CTableTreeElem* alarms = w.Level->PAlarmTable;
  history->ReadTimeRange(false);
  EXPECT_TRUE(history->TableRange.UTCmin.Equal(t1));
  EXPECT_TRUE(history->TableRange.UTCmax.Equal(t2));
  alarms->ReadTimeRange(true);
  EXPECT_TRUE(alarms->TableRange.UTCmin.Equal(t1));

  CPgReadReceiver receiver;
  std::vector<qk_expr::TReceiverHandle> registrations;
  // Two elements times two kinds make four registrations, since a time range and the data are
  // announced by different kinds.
  for (qk_expr::CDataElement* e : {x, static_cast<qk_expr::CDataElement*>(w.Level)})
    for (DWORD kind : {qk_expr::denkHistory, qk_expr::denkHistory2})
      registrations.push_back(
          k.c.RegisterDENReceiver(kind, &receiver, false, e, nullptr, nullptr, 0, 0, 0));
  qk_db::CCache values, list, rows;
  values.Init(qk_db::ckHistoryValues);
  list.Init(qk_db::ckAlarmList);
  rows.Init(qk_db::ckAggregatedAlarms);
  bool merged = false;
  // The last argument of each request, 1 to 5, is its hint. It comes back in the notification and
  // is the only link between the two, as the answers may arrive in any order.
  history->AddReadRequest(
      values.NewRequest(qk_db::rqHistoryTimeRange, qk_db::hvrTimeRange, x, {}, 1), merged);
  history->AddReadRequest(
      values.NewRequest(qk_db::rqHistoryData, qk_db::hvrNextValue, x, t1, 2), merged);
  alarms->AddReadRequest(
      list.NewRequest(qk_db::rqAlarmListTimeRange, qk_db::hvrTimeRange, w.Level, {}, 3), merged);
  alarms->AddReadRequest(
      list.NewRequest(qk_db::rqAlarmListData, qk_db::hvrNextValue, w.Level, t1, 4), merged);
  // Searches backwards from a day after t1, so the alarm at t1 is the first one met.
  alarms->AddReadRequest(rows.NewRequest(qk_db::rqAggregatedAlarmData, qk_db::hvrPreviousValue,
                                         w.Level, qk_def::CUTC{t1.JulianDate + 1, 0}, 5),
                         merged);
  ASSERT_TRUE(vtest::PumpUntil([&] { return receiver.Notes.size() >= 5; }, 20000));
  // Zero-filled and passed as one byte shorter, so the text stays terminated. Together with the
  // hint it is shown when a check in the loop fails.
  char lastError[512] = {};
  alarms->PReadConnection->dbgGetLastError(sizeof lastError - 1, lastError);
  for (const auto& n : receiver.Notes) {
    SCOPED_TRACE(n.Data.Hint);
    SCOPED_TRACE(lastError);
    EXPECT_EQ(qk_db::hrSuccess, n.Data.Result);
    if (n.Data.Hint == 1) {
      EXPECT_TRUE(n.Data.From.Equal(t1) && n.Data.To.Equal(t2));
      EXPECT_EQ(qk_expr::denkHistory2, n.Kind);
    }
    if (n.Data.Hint == 3) {
      // There is a single alarm, so the range begins and ends at t1.
      EXPECT_TRUE(n.Data.From.Equal(t1) && n.Data.To.Equal(t1));
      EXPECT_EQ(DWORD(qk_db::nrAlarmList), n.Data.RequestKind);
    }
    if (n.Data.Hint == 5) {
      EXPECT_EQ(DWORD(qk_db::nrAggregatedAlarms), n.Data.RequestKind);
    }
  }
  // The registrations point to the local receiver and must go before it does.
  for (auto r : registrations)
    k.c.ForgetDENReceiver(r);
  values.Done();
  list.Done();
  rows.Done();
  EXPECT_TRUE(LogTexts().empty());
  w.Restore();
}

// A section of storage method journal read back from the server.
TEST_F(DbPostgres, AJournalIsReadBackAsEachElementsOwnHistory) {
  Connected k(home_.Path);
  CInstalledServer installed(&k.server);
  CWriteSections w;
  ASSERT_NO_FATAL_FAILURE(w.Make(k.c));
  OnServer(w.Trend);
  // The storage method has to be set before connecting; the shared check expects a database
  // already connected as a journal.
  w.Trend->Descriptor.DescriptorFlags = qk_data::dfStorageJournal;
  ASSERT_TRUE(k.Connect()) << k.error;
  ExpectJournalReadBack(k.c, k.server, w, admin2());
  EXPECT_TRUE(LogTexts().empty());
  w.Restore();
}

TEST_F(DbPostgres, AReaderWalksTenThousandRowsAndHearsOfALostReadConnection) {
  Connected k(home_.Path);
  CInstalledServer installed(&k.server);
  CWriteSections w;
  ASSERT_NO_FATAL_FAILURE(w.Make(k.c));
  OnServer(w.Trend);
  ASSERT_TRUE(k.Connect()) << k.error;
  auto* x = static_cast<qk_db::CDBArchivedExpression*>(w.Element("x"));
  qk_db::CTableTreeElem* table = x->PTable;
  vdstr::TDStringA* create = nullptr;
  // The table is made by the program's own CREATE statement, so the rows inserted by hand meet the
  // real layout.
  table->CreateSQL_CreateArchiveTable(create, false);
  ASSERT_TRUE(admin2().DirectExecuteSQL(DbText(create).c_str()));
  utilkit::DStrAssign(create, nullptr);
  const int rows = 10000;
  // Row i gets the stamp that ReaderRowTime(i) stands for, the bias 60 and the value i, as the
  // shared check expects. Row 255 is 2453371.5 + 255/256 with sequence 256, or
  // 2453372.49609375:00000100. Steps of 1/256 fit eight decimals exactly, so no stamp is rounded.
  ASSERT_TRUE(admin2().DirectExecuteSQL(
      ("INSERT INTO \"artrend\" (\"UTC\", \"UTC_BIAS\", \"DST_BIAS\", \"x\") SELECT to_char(" +
       std::to_string(kReaderDay0) +
       " + i / 256.0, 'FM9999999.00000000') || ':' || lpad(upper(to_hex(i + 1)), 8, '0'), 60, 0, i "
       "FROM generate_series(0, " + std::to_string(rows - 1) + ") AS i")
          .c_str()));
  // The rows were inserted past the server object, which learns of their range only by this read.
  table->ReadTimeRange(false);
  ASSERT_TRUE(table->TableRange.UTCmax.Equal(ReaderRowTime(rows - 1)));
  ExpectReaderQuestionsAndWalks(k.c, x, rows);

  // The read connection's server process ends while its worker is idle:
  // the next read is told that the connection was lost; asked again, the
  // connection is back and the value comes.
  qk_db::CDBConnection* read = table->PReadConnection;
  const std::string pid = First(*read, "SELECT pg_backend_pid()");
  ASSERT_NE("", pid);
  ASSERT_EQ("1", First(admin_, "SELECT CASE WHEN pg_terminate_backend(" + pid + ") THEN 1 ELSE 0 END"));
  // Row 3 may still be cached from the walks; only an emptied cache forces the question to the
  // server and so onto the dead session.
  x->Cache.Done();
  {
    CHistoryReader reader(k.c, x);
    // Ask repeats the question after every pending answer, so it ends in success even though the
    // first notification, kept in Results, reports the lost connection.
    EXPECT_EQ(qk_db::hrSuccess, reader.Ask(qk_db::hvrExactTimeValue, ReaderRowTime(3)));
    ASSERT_FALSE(reader.Results.empty());
    EXPECT_EQ(qk_db::hrConnectionLost, reader.Results.front());
    EXPECT_EQ(3.0, reader.Value.LongReal);
  }
  // The loss and the return have been logged here; the texts are taken without being compared.
  LogTexts();
  w.Restore();
}

TEST_F(DbPostgres, TheCorrectionDeletesOldRowsButKeepsActiveAndUnconfirmedAlarms) {
  Connected k(home_.Path);
  CWriteSections w;
  ASSERT_NO_FATAL_FAILURE(w.Make(k.c));
  OnServer(w.Trend);
  SetText(static_cast<qk_data::CAlarmDatabaseSection*>(w.Level->Section)->AlarmTable.DSN,
          "server.dsn");
  ASSERT_TRUE(k.Connect()) << k.error;
  // Nothing is archived beforehand, because the check creates both tables itself. With 30 days of
  // history it puts in rows of 40 and 29 days and five alarms 40 days old; one history row and two
  // alarms must be left.
  ExpectCorrectionAgainstRows(static_cast<qk_db::CDBArchivedExpression*>(w.Element("x"))->PTable,
                              w.Level->PAlarmTable, admin2());
  w.Restore();
}

// ---- Tables left by an earlier run ------------------------------------------------------

class DbPostgresStructure : public DbPostgres {
protected:
  // Describes this server to the checks shared with other databases: how to connect, how to point
  // a section at it, and its names for the column types. It needs the prefix and database name
  // that SetUp fills in, so it is called from the test bodies.
  TStructSource Source() {
    return {prefix_ + "Database=" + database_ + ";",
            [](qk_data::CDatabaseDescriptor& d) { SetText(d.DSN, "server.dsn"); },
            "int4", "float8", "bool", "int2", true};
  }
};

TEST_F(DbPostgresStructure, HistoryTableIsBroughtInLineWithItsSection) {
  CStructureRunner run(home_.Path, Source());
  ExpectHistoryTableAlterations(run);
}

TEST_F(DbPostgresStructure, OldLayoutIsConvertedOneRowPerTimeStamp) {
  CStructureRunner run(home_.Path, Source());
  ExpectLegacyTableConverted(run);
  // Runs on the same runner after the conversion, so the order of the two checks matters if either
  // is changed.
  ExpectOneElementCopyWithoutParentheses(run);
}

TEST_F(DbPostgresStructure, FailedLastCopyKeepsTheTemporaryTableAndNamesIt) {
  CStructureRunner run(home_.Path, Source());
  ExpectFailedLastCopyKeepsTheTemporaryTable(run);
}

TEST_F(DbPostgresStructure, AlarmTableIsCheckedByColumnClasses) {
  CStructureRunner run(home_.Path, Source());
  ExpectAlarmTableCheckedByColumnClasses(run);
}

} // namespace
} // namespace qk_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Skipped tests do not count as failures, so without the variable the program still ends with 0.
  return RUN_ALL_TESTS();
}
