// A stored alarm history written before an application starts: the alarm
// table as the core writes it into the application's default SQLite
// history database, holding alarms of one element, each row with its rise
// and its finish, at fixed times, and the application whose viewer
// browses it. The viewer's tests and its history benchmark use both.
//
// Threads: any (the database file is not open elsewhere). Errors: false,
// with SQLite's text in error, when the file cannot be written.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace vi_alarmview_test {

// The stored alarm table as the core writes it.
inline constexpr char kStoredAlarmTable[] =
    "CREATE TABLE \"alarms\" (\"S_UTC\" varchar(32) PRIMARY KEY,\"S_UTC_BIAS\" integer,\"S_DST_BIAS\" integer,"
    "\"S_VALUE_N\" double,\"S_VALUE_B\" bit,\"S_VALUE_S\" varchar(255),\"S_OPERATOR\" varchar(255),"
    "\"F_UTC\" varchar(32),\"F_UTC_BIAS\" integer,\"F_DST_BIAS\" integer,\"F_VALUE_N\" double,\"F_VALUE_B\" bit,"
    "\"F_VALUE_S\" varchar(255),\"F_OPERATOR\" varchar(255),\"C_UTC\" varchar(32),\"C_UTC_BIAS\" integer,"
    "\"C_DST_BIAS\" integer,\"C_VALUE_N\" double,\"C_VALUE_B\" bit,\"C_VALUE_S\" varchar(255),"
    "\"C_OPERATOR\" varchar(255),\"ELEM_ID\" varchar(129),\"USER_ID\" integer,\"EVENT\" tinyint,"
    "\"PRIORITY\" integer,\"MESSAGE\" varchar(255),\"FINISHED\" tinyint,\"CONFIRMED\" tinyint,"
    "\"VALUE_TYPE\" tinyint)";

// The stored time of an event: the Julian date and the row counter.
inline std::string StoredStamp(double jd, int counter) {
  char text[48] = {};
  std::snprintf(text, sizeof text, "%.8f:%08d", jd, counter);
  return text;
}

// The times of the stored alarms: alarm k rises at First + k x Spacing and
// finishes FinishAfter later (days).
struct TStoredAlarms {
  int Count = 0;
  double First = 0;
  double Spacing = 0;
  double FinishAfter = 0;
  double Rise(int k) const { return First + k * Spacing; }
  double Finish(int k) const { return Rise(k) + FinishAfter; }
};

// Alarms of tank.high ("Hladina vysoko", rising at 50 and finishing at 40)
// into the table "alarms" of a new database file.
inline bool WriteStoredAlarms(const std::string& path, const TStoredAlarms& alarms, std::string& error) {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  auto failed = [&](const char* what) {
    error = std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no database");
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return false;
  };
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return failed("the history database did not open");
  if (sqlite3_exec(db, kStoredAlarmTable, nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
    return failed("the alarm table was not made");
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO alarms (S_UTC, S_UTC_BIAS, S_DST_BIAS, S_VALUE_N, F_UTC, F_UTC_BIAS, F_DST_BIAS, "
                         "F_VALUE_N, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, FINISHED, CONFIRMED, VALUE_TYPE) "
                         "VALUES (?, 0, 0, 50.0, ?, 0, 0, 40.0, 'tank.high', 0, 4, 0, 'Hladina vysoko', 2, 0, 1)",
                         -1, &insert, nullptr) != SQLITE_OK)
    return failed("the insert was refused");
  for (int k = 0; k < alarms.Count; ++k) {
    const std::string s = StoredStamp(alarms.Rise(k), 4 * k), f = StoredStamp(alarms.Finish(k), 4 * k + 2);
    sqlite3_bind_text(insert, 1, s.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, f.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) return failed("a row was not stored");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  insert = nullptr;
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return failed("the rows were not committed");
  sqlite3_close(db);
  return true;
}

// The application over the stored alarms: tank.high on a level, and a
// panel holding the viewer "av" of one group with that element, the
// viewer's keys given (its tools and columns).
inline std::string StoredHistoryApplication(const std::string& viewerKeys) {
  return "var\n"
         "  level : real {init_value = 30};\n"
         "end_var;\n"
         "data\n"
         "  alarm tank\n"
         "  {\n"
         "    table_name = 'alarms'\n"
         "  };\n"
         "    high = level {timer = 0.1; hi_alarm = 50; message = 'Hladina vysoko'};\n"
         "  end_alarm;\n"
         "end_data;\n"
         "instrument\n"
         "  panel main; owner = background; position = 0, 0, 600, 400; end_panel;\n"
         "  alarm_viewer av;\n"
         "    owner = main;\n"
         "    position = 0, 0, 560, 360;\n"
         "    content = tool_bar;\n" +
         viewerKeys +
         "    data_group;\n"
         "      group_name = 'nadrz';\n"
         "      item; data_element = tank.high; end_item;\n"
         "    end_data_group;\n"
         "  end_alarm_viewer;\n"
         "end_instrument;\n";
}

}  // namespace vi_alarmview_test
