// The generator in a running application: the runtime host runs the
// fixture tests/data/app/signals.qk (its driver block names simdrv.dll
// with a channel map and a parameter file) in UTC for a few seconds; the
// archived channels lie within their limits and agree with the rows'
// times, and the sequencer's writes to the tone channels raise no error.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../hosts/qk5run/tests/child_program.h"
#include "rtbase/julian.h"

namespace {

namespace fs = std::filesystem;

struct TSignalRow {
  double Utc, Sine, Triangle, Seconds, Julian, SinceStart;
};

bool ReadRows(const fs::path& file, std::vector<TSignalRow>& rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* query = nullptr;
  bool ok = sqlite3_prepare_v2(db,
                               "SELECT \"UTC\", \"sine_h\", \"triangle_h\", \"seconds_h\", \"julian_h\", "
                               "\"since_start_h\" FROM \"history\" ORDER BY \"UTC\"",
                               -1, &query, nullptr) == SQLITE_OK;
  int step = SQLITE_DONE;
  while (ok && (step = sqlite3_step(query)) == SQLITE_ROW) {
    TSignalRow r{};
    const auto* utc = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    r.Utc = utc != nullptr ? std::strtod(utc, nullptr) : 0.0;
    r.Sine = sqlite3_column_double(query, 1);
    r.Triangle = sqlite3_column_double(query, 2);
    r.Seconds = sqlite3_column_double(query, 3);
    r.Julian = sqlite3_column_double(query, 4);
    r.SinceStart = sqlite3_column_double(query, 5);
    rows.push_back(r);
  }
  ok = ok && step == SQLITE_DONE;
  sqlite3_finalize(query);
  sqlite3_close(db);
  return ok;
}

TEST(GeneratorApplication, RunsArchivesAndTakesTheTones) {
  const fs::path folder = fs::temp_directory_path() / ("simdrv_run_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(fs::path(QK_TEST_DATA_DIR) / "app", folder / "app");
  // The child runs in UTC: the clock channels then read the rows' UTC day.
  const char* tz = std::getenv("TZ");
  const std::string savedTz = tz ? tz : "";
  ::setenv("TZ", "UTC", 1);
  qk5run_test::CHostChild child(folder, {"--stop-after", "4", (folder / "app" / "signals.qk").string()});
  if (tz) ::setenv("TZ", savedTz.c_str(), 1); else ::unsetenv("TZ");
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::string out = child.Out();
  for (std::size_t from = 0, end; (end = out.find('\n', from)) != std::string::npos; from = end + 1)
    EXPECT_NE("E ", out.substr(from, 2)) << out.substr(from, end - from);

  std::vector<TSignalRow> rows;
  ASSERT_TRUE(ReadRows(folder / "app" / "signals.sqlite", rows)) << out;
  ASSERT_GE(rows.size(), 2u) << out;
  const double startJulian = rtbase::DateToJulian(2026, 1, 1, 0);
  for (const TSignalRow& r : rows) {
    SCOPED_TRACE(r.Utc);
    EXPECT_GE(r.Sine, -10);
    EXPECT_LE(r.Sine, 10);
    EXPECT_GE(r.Triangle, 0);
    EXPECT_LE(r.Triangle, 1);
    // The row's Julian date begins its day at noon.
    const double day = std::floor(r.Utc + 0.5) - 0.5;
    const double secondOfDay = (r.Utc - day) * 86400;
    EXPECT_EQ(day, r.Julian);
    EXPECT_NEAR(secondOfDay, r.Seconds, 1.0);
    EXPECT_NEAR((r.Julian - startJulian) * 86400 + r.Seconds, r.SinceStart, 1.0);
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
