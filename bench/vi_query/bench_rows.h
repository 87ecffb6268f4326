// The table both comparisons of bench_vi_query read: 100,000 rows of
// five columns in a SQLite file database made once a run in a temporary
// folder, with a file data source of the SQLite driver beside it.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vq_bench {

namespace fs = std::filesystem;

inline constexpr int kRows = 100000;
inline constexpr char kSelect[] = "SELECT id, level, name, note, state FROM t";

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

inline Database& Data() {
  static Database d;
  return d;
}

}  // namespace vq_bench
