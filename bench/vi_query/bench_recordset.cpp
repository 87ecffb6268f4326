// The SQL instrument's recordset read side by side with SQLite's own
// interface: a table of 100,000 rows of five columns in a file database,
// opened as a described recordset through the driver manager and the
// SQLite driver (a file data source) and read a row at a time, every cell
// through CSQLValue::GetString; against one prepared SELECT of the same
// table read with sqlite3_column_text.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ratio.h"
#include "utilkit/dstring.h"
#include "vi_odbc/odbc.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;
constexpr char kSelect[] = "SELECT id, level, name, note, state FROM t";

struct Database {
  fs::path folder, file, dsn;
  Database() {
    folder = fs::temp_directory_path() / ("qk_bench_vi_query_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = folder / "rows.db";
    dsn = folder / "rows.dsn";
    std::ofstream(dsn) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << file.string() << "\n";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (id INTEGER, level REAL, name VARCHAR(20), note VARCHAR(40), state INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const std::string name = "pump " + std::to_string(i % 50);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_double(st, 2, i * 0.25);
      sqlite3_bind_text(st, 3, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 4, "running normally", -1, SQLITE_STATIC);
      sqlite3_bind_int(st, 5, i % 3);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Database() { fs::remove_all(folder); }
};

Database& Data() {
  static Database d;
  return d;
}

void ReadThroughRecordset() {
  static vi_odbc::CODBC odbc;
  static bool connected = false;
  if (!connected) {
    const std::string dsn = Data().dsn.string();
    connected = odbc.Init(false, qk::DWORD(dsn.size()), dsn.c_str(), 0, "", 0, "", nullptr);
    if (!connected) std::fprintf(stderr, "bench_vi_query: cannot connect\n");
  }
  vi_odbc::CRecordset r;
  utilkit::TDStringA* sql = nullptr;
  utilkit::DStrAssignChars(sql, kSelect, qk::DWORD(sizeof kSelect - 1));
  std::size_t total = 0;
  if (odbc.Execute(sql, &r.Columns, true, false, r.Statement, r.RecordCount)) {
    char cell[vi_odbc::kTextHigh + 1];
    while (odbc.ReadNextRecord(r.Statement)) {
      for (auto* e = r.Columns.first; e != nullptr; e = e->next) {
        static_cast<vi_odbc::CColumnListElem*>(e)->Value.GetString(true, vi_odbc::kTextHigh, cell);
        total += cell[0];
      }
    }
  }
  qkbench::Keep(total);
  odbc.Finish(r.Statement);
  r.Done();
  utilkit::DStrAssign(sql, nullptr);
}

void ReadThroughSqlite() {
  sqlite3* db = nullptr;
  sqlite3_open(Data().file.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr);
  std::size_t total = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    for (int c = 0; c < 5; ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      total += t ? t[0] : 0;
    }
  }
  qkbench::Keep(total);
  sqlite3_finalize(st);
  sqlite3_close(db);
}

QK_RATIO("recordset_read_vs_sqlite_api", ReadThroughRecordset, ReadThroughSqlite);

}  // namespace
