// The rows that an application's archive wrote into its SQLite history
// file, read back by the tests as text (SQLite's text of each column,
// "<null>" for a NULL), and statements run on such a file as another
// program would (rows of an earlier run put in before the application
// starts), and the clock's Julian day that the rows' stamps are compared
// with.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qk5run_test {

inline constexpr const char* kNullColumn = "<null>";

// The system clock as a Julian day (UTC) with the time of day.
inline double JulianNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count() / 86400 + 2440587.5;
}

// The rows of the query in file; false when the file cannot be opened or
// the query fails.
inline bool QueryRows(const std::filesystem::path& file, const char* sql, std::vector<std::vector<std::string>>& rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* query = nullptr;
  bool ok = sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK;
  int step = SQLITE_DONE;
  while (ok && (step = sqlite3_step(query)) == SQLITE_ROW) {
    std::vector<std::string>& row = rows.emplace_back();
    for (int i = 0; i < sqlite3_column_count(query); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(query, i));
      row.push_back(text != nullptr ? std::string(text, sqlite3_column_bytes(query, i)) : kNullColumn);
    }
  }
  ok = ok && step == SQLITE_DONE;
  sqlite3_finalize(query);
  sqlite3_close(db);
  return ok;
}

// Runs the statements on file (made when missing); false when one fails.
inline bool ExecuteStatements(const std::filesystem::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  const bool opened =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
  const bool ok = opened && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace qk5run_test
