// Reading history back from the default SQLite database: a sequential
// reader steps with hvrNextValue through 10,000 rows of one element of a
// 100-column history table from a cold cache (each pending answer resolved
// by a read pass run at once and its notification), beside the same
// SELECT of the same range and column run in a plain loop through the same
// ODBC driver (what the reader itself costs), and, for the record, through
// SQLite's C API.
#include <sqlite3.h>

#include <string>
#include <thread>
#include <vector>

#include "../../core/qk_main/qk_db/tests/db_fixture.h"
#include "bench_history_odbc.h"
#include "bench_home.h"
#include "qk_db/cache.h"
#include "qk_db/expressions.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"
#include "odbclink/filedsn.h"
#include "odbclink/sqltext.h"
#include "ratio.h"

namespace {

using qk::DWORD;

constexpr int kRows = 10000;
constexpr int kColumns = 100;
constexpr double kDay0 = 2453371.5;

// Counts the read notifications of the element.
class CNotes : public qk_expr::CDataElementNotifyReceiver {
 public:
  int Count = 0;
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement*, void*) override {
    if (kind == qk_expr::denkHistory) ++Count;
  }
};

struct THistoryTable {
  qk_main_bench::TBenchFolder home;
  qk_test::Connected k{home.Path};
  qk_db::CDBArchivedExpression* element = nullptr;
  CNotes notes;
  std::string file;

  THistoryTable() {
    view::Init_();
    qk_db::RegisterExpressionCreators();
    qk_db::PDBServer = &k.server;
    std::vector<std::pair<std::string, DWORD>> columns;
    for (int c = 0; c < kColumns; ++c)
      columns.push_back({"c" + std::to_string(c), qk_def::vtLongReal});
    qk_data::CArchiverDatabaseSection* s = k.c.Archive("big", columns);
    if (!k.Connect()) std::fprintf(stderr, "history bench: %s\n", k.error);
    qk_expr::CIdTreeElem* e = nullptr;
    for (bool more = s->GetFirst(e); more; more = s->GetNext(e)) {
      char name[64] = {};
      e->GetName(63, name, false);
      if (std::string(name) == "c42") element = static_cast<qk_db::CDBArchivedExpression*>(e);
    }
    file = home.Path + "/hello.sqlite";
    vdstr::TDStringA* create = nullptr;
    element->PTable->CreateSQL_CreateArchiveTable(create, false);
    std::string insert = "INSERT INTO \"arbig\" SELECT printf('%.8f:%08X', " + std::to_string(kDay0) +
                         " + i / 256.0, i + 1), 0, 0";
    for (int c = 0; c < kColumns; ++c)
      insert += ", i + " + std::to_string(c);
    insert += " FROM (WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(kRows - 1) + ") SELECT i FROM n)";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, qk_test::DbText(create).c_str(), nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      std::fprintf(stderr, "history bench: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    utilkit::DStrAssign(create, nullptr);
    element->PTable->ReadTimeRange(false);
    k.c.RegisterDENReceiver(qk_expr::denkHistory, &notes, false, element, nullptr, nullptr, 0, 0, 0);
  }
};

// Made once and kept to the end of the process (the server's workers
// are not stopped at exit).
THistoryTable& Table() {
  static THistoryTable* table = new THistoryTable;
  return *table;
}

// Steps through every row after the first; the sum of the values.
double ReadThroughTheCache() {
  THistoryTable& t = Table();
  t.element->Cache.Done();
  qk_def::TValue value{};
  qk_expr::CHistoricalValueInfo info;
  qk_expr::TSequentialState state{};
  qk_def::CUTC time{kDay0, 1};
  bool haveState = false;
  double sum = 0;
  DWORD hint = 1;
  for (;;) {
    DWORD count = hint;
    info.SequentialState = state;
    const DWORD r = t.element->GetHistoricalValue(&value, 0, qk_db::hvrNextValue,
                                                  haveState ? qk_def::CUTC{} : time,
                                                  haveState ? &state : nullptr, count, &info);
    state = info.SequentialState;
    haveState = true;
    if (r == qk_db::hrPending) {
      const int before = t.notes.Count;
      t.k.server.ReadFromDatabase();
      // The notification is posted by the read connection's worker: the
      // GUI thread's messages are handled until it has come (no sleep
      // between rounds, so that the wait measures the read).
      const std::int64_t end = vtest::NowMs() + 30000;
      while (t.notes.Count == before && vtest::NowMs() < end) {
        view::ProcessPending();
        std::this_thread::yield();
      }
      continue;
    }
    if (r != qk_db::hrSuccess) break;
    sum += value.LongReal;
  }
  qk_def::DoneValue(&value);
  return sum;
}

// The same rows of the same column, straight from SQLite.
double ReadWithSqlite() {
  THistoryTable& t = Table();
  sqlite3* db = nullptr;
  sqlite3_open_v2(t.file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT UTC, UTC_BIAS, DST_BIAS, \"c42\" FROM \"arbig\" WHERE UTC > ? ORDER BY 1",
                     -1, &stmt, nullptr);
  const std::string from = qk_db::StampText(qk_def::CUTC{kDay0, 1});
  sqlite3_bind_text(stmt, 1, from.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<double> values;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    values.push_back(sqlite3_column_double(stmt, 3));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  double sum = 0;
  for (double v : values)
    sum += v;
  return sum;
}

// The same rows of the same column through the same driver, in a plain
// loop.
double ReadWithOdbc() {
  THistoryTable& t = Table();
  static const std::string connection = odbclink::ConnectionAttribute("DRIVER", odbclink::kSQLiteDriver) +
                                        odbclink::ConnectionAttribute("Database", t.file);
  return qkbench::SumOfFourthColumnThroughOdbc(
      connection, "SELECT UTC, UTC_BIAS, DST_BIAS, \"c42\" FROM \"arbig\" WHERE UTC > '" +
                      qk_db::StampText(qk_def::CUTC{kDay0, 1}) + "' ORDER BY 1");
}

QK_RATIO(
    "history_read_vs_odbc", [] { qkbench::Keep(ReadThroughTheCache()); },
    [] { qkbench::Keep(ReadWithOdbc()); });

QK_RATIO(
    "history_read_vs_sqlite", [] { qkbench::Keep(ReadThroughTheCache()); },
    [] { qkbench::Keep(ReadWithSqlite()); });

}  // namespace
