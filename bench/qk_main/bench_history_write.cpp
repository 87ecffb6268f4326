// Writing history into a fresh default SQLite database: an archive
// section of 100 real elements archived for 10,000 steps by the database
// scheduler (the write pass, the command queue and the archive
// connection's worker), timed until the last row is committed; beside the
// same rows' INSERT statements executed with SQLite's C API, one
// transaction a step, into a fresh file with the journal mode and the
// synchronous level that the archive connection uses (read back with
// PRAGMA through that connection's driver).
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "../../core/qk_main/qk_db/tests/db_fixture.h"
#include "../../core/qk_main/qk_db/tests/reader_fixture.h"
#include "../../core/qk_main/qk_sys/tests/scheduler_fixture.h"
#include "bench_home.h"
#include "qk_db/connection.h"
#include "qk_db/scheduler.h"
#include "ratio.h"

namespace {

using qk::DWORD;

constexpr int kWriteSteps = 10000;
constexpr int kWriteColumns = 100;
constexpr double kWriteDay0 = 2453371.5;
constexpr double kWriteStepDays = 1.0 / 86400.0; // one second a step

// Runs on the archive worker after every statement queued before it.
class CLastInQueue : public qk_db::CDBUserAction {
 public:
  bool Run() override { return true; }
};

// The value of column c at step i (the same on both sides).
double WriteValue(int i, int c) { return i + c / 128.0; }

// One application run: a fresh folder, its database connected by the
// scheduler, 10,000 steps, the wait for the last row. The database's
// journal mode and synchronous level are kept for the reference.
struct THistoryWriteRun {
  std::string JournalMode = "wal", Synchronous = "2";
  bool reported_ = false;

  void Once() {
    qk_main_bench::TBenchFolder home;
    qk_test::Connected k(home.Path);
    std::vector<std::pair<std::string, DWORD>> columns;
    for (int c = 0; c < kWriteColumns; ++c)
      columns.push_back({"c" + std::to_string(c), qk_def::vtLongReal});
    k.c.SettingsRecord.CompactMdbOnStart = 0;
    qk_data::CArchiverDatabaseSection* s = k.c.Archive("big", columns);
    std::vector<qk_expr::CDataElement*> elements;
    qk_expr::CIdTreeElem* e = nullptr;
    for (bool more = s->GetFirst(e); more; more = s->GetNext(e)) {
      auto* d = static_cast<qk_expr::CDataElement*>(e);
      d->InitElement(static_cast<qk_expr::CDataElementSection*>(d->Section));
      d->CreateRunData();
      static_cast<qk_data::CScheduledExpression*>(d)->Period = 1000;
      elements.push_back(d);
    }
    qk_db::CDBServer* previous = qk_db::PDBServer; // the read comparison's, when it ran first
    qk_db::PDBServer = &k.server;
    qk_sys_fixture::CClockScheduler<qk_db::CDBScheduler> scheduler;
    qk_sys_fixture::CScriptedKernelTiming kernel;
    scheduler.PCompiler = &k.c;
    scheduler.RuntimeIndex = 1;
    k.c.PScheduler = &scheduler;
    DWORD state = 0;
    char error[256] = "";
    if (!scheduler.Initialize(state, sizeof error - 1, error))
      std::fprintf(stderr, "history write bench: %s\n", error);
    scheduler.RegisterSection(s);
    kernel.T0 = 5000;
    kernel.A = 1000;
    scheduler.StartTiming(&kernel);
    for (int i = 0; i < kWriteSteps; ++i) {
      k.c.StepJD = kWriteDay0 + i * kWriteStepDays;
      ++k.c.StepSequence;
      for (int c = 0; c < kWriteColumns; ++c) {
        qk_def::TValue v{};
        qk_def::SetValueLongReal(&v, WriteValue(i, c));
        qk_test::SetValue(elements[c], v);
      }
      kernel.Step = scheduler.Now = kernel.T0 + i * 1000;
      scheduler.Prepare(qk_sys::srTimer);
      scheduler.Action(qk_sys::srTimer);
      view::ProcessPending();
    }
    // The last row is committed once an action queued after it has run.
    qk_db::CDatabaseTreeElem* db = k.server.FirstDatabase();
    if (db != nullptr) {
      qk_db::CDBConnection* a = db->PArchiveConnection;
      auto* last = new CLastInQueue;
      if (a->ExecuteUserAction(a->Handle, 0, last, nullptr, 0))
        vtest::PumpUntil([&] { return last->IsFinished(); }, 600000);
      delete last;
      odbclink::CConnection probe;
      if (probe.OpenStringConnection(qk_test::DbText(db->ConnectionString).c_str())) {
        JournalMode = qk_test::FirstOf(probe, "PRAGMA journal_mode");
        Synchronous = qk_test::FirstOf(probe, "PRAGMA synchronous");
        // A run that lost rows would time less work than the reference.
        const std::string rows = qk_test::FirstOf(probe, "SELECT COUNT(*) FROM \"arbig\"");
        if (rows != std::to_string(kWriteSteps))
          std::fprintf(stderr, "history write bench: %s rows of %d\n", rows.c_str(), kWriteSteps);
        if (!reported_)
          std::fprintf(stderr, "history write bench: journal_mode %s, synchronous %s\n",
                       JournalMode.c_str(), Synchronous.c_str());
        reported_ = true;
        probe.CloseConnection();
      }
    }
    scheduler.Finalize(false);
    k.c.PScheduler = &k.c.Scheduler;
    for (qk_expr::CDataElement* d : elements)
      d->DestroyRunData();
    qk_db::PDBServer = previous;
  }
};

THistoryWriteRun& WriteRun() {
  static THistoryWriteRun* run = [] {
    view::Init_();
    qk_db::Init_();
    return new THistoryWriteRun;
  }();
  return *run;
}

// The rows' statements as the history table's insert writes them.
const std::vector<std::string>& WriteStatements() {
  static const std::vector<std::string> statements = [] {
    std::vector<std::string> out;
    std::string head = "INSERT INTO \"arbig\" (UTC, UTC_BIAS, DST_BIAS";
    for (int c = 0; c < kWriteColumns; ++c)
      head += ", \"c" + std::to_string(c) + "\"";
    head += ") VALUES ('";
    char number[64];
    for (int i = 0; i < kWriteSteps; ++i) {
      std::string sql = head + qk_db::StampText(qk_def::CUTC{kWriteDay0 + i * kWriteStepDays, DWORD(i + 1)}) +
                        "', 0, 0";
      for (int c = 0; c < kWriteColumns; ++c) {
        std::snprintf(number, sizeof number, ", %.15g", WriteValue(i, c));
        sql += number;
      }
      out.push_back(sql + ")");
    }
    return out;
  }();
  return statements;
}

void WriteWithSqlite() {
  qk_main_bench::TBenchFolder home;
  const std::string file = home.Path + "/hello.sqlite";
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  const std::string pragmas =
      "PRAGMA journal_mode=" + WriteRun().JournalMode + "; PRAGMA synchronous=" + WriteRun().Synchronous + ";";
  sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
  std::string create =
      "CREATE TABLE \"arbig\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" integer,\"DST_BIAS\" integer";
  for (int c = 0; c < kWriteColumns; ++c)
    create += ", \"c" + std::to_string(c) + "\" double";
  sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE INDEX \"arbig_UTC\" ON \"arbig\" (UTC)", nullptr, nullptr, nullptr);
  for (const std::string& sql : WriteStatements())
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "history write bench: %s\n", sqlite3_errmsg(db));
      break;
    }
  sqlite3_close(db);
}

QK_RATIO(
    "history_write_vs_sqlite", [] { WriteRun().Once(); }, [] { WriteWithSqlite(); });

}  // namespace
