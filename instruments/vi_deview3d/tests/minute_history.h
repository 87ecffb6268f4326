// The stored history the viewer's runs read: the archive table as the core
// makes it, with rows of a and b at whole seconds after 2026-12-31 12:00
// UTC. A stored minute holds a sample at each of its seconds; a is a slow
// wave that misses the seconds 20 to 22 (a 4 s step, not joined) and 40
// (a 2 s step, joined), b a rising line.
//
// Threads: the caller's. Errors: false with the database's message.
#pragma once

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace vi_deview3d_test {

// 2026-12-31 12:00 UTC as a Julian date, and a second of it.
inline constexpr double kStoredMinute = 2461406.0;
inline constexpr double kStoredSecond = 1.0 / 86400.0;
// The clock of a run that reads the first minute: it starts at the minute's end.
inline constexpr char kStoredMinuteEnd[] = "@2026-12-31 12:01:00";

// One stored row: seconds after 12:00, a's value (NaN: none) and b's.
struct TStoredRow {
  int second;
  double a;
  double b;
};

// The minute from `from` seconds on; `phase` shifts the wave and the line
// apart between minutes.
inline void AddMinute(std::vector<TStoredRow>& rows, int from, double phase) {
  for (int s = 0; s < 60; ++s) {
    const bool gap = (s >= 20 && s <= 22) || s == 40;
    rows.push_back({from + s, gap ? std::nan("") : 50 + 35 * std::sin(s * 6.2831853 / 60 + phase),
                    10 + s + 20 * phase});
  }
}

// The table with the rows given, each `shiftMs` after its whole second.
inline bool StoreHistory(const std::filesystem::path& file, const std::vector<TStoredRow>& rows, double shiftMs,
                         std::string& error) {
  sqlite3* db = nullptr;
  const auto failed = [&](const char* what) {
    error = std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no database");
    sqlite3_close(db);
    return false;
  };
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return failed("the history did not open");
  std::string sql =
      "CREATE TABLE \"history\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" integer,\"DST_BIAS\" integer,"
      "\"a_h\" double,\"b_h\" double);CREATE INDEX \"history_UTC\" ON \"history\" (UTC);BEGIN;";
  unsigned sequence = 0;
  for (const TStoredRow& r : rows) {
    char row[160];
    std::snprintf(row, sizeof row, "INSERT INTO history VALUES ('%.8f:%08X', 0, 0, %s, %s);",
                  kStoredMinute + (r.second + shiftMs / 1000) * kStoredSecond, ++sequence,
                  std::isnan(r.a) ? "NULL" : std::to_string(r.a).c_str(), std::to_string(r.b).c_str());
    sql += row;
  }
  sql += "COMMIT;";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return failed("the rows were not stored");
  sqlite3_close(db);
  return true;
}

}  // namespace vi_deview3d_test
