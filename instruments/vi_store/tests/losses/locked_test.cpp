// An SQLite database that another process keeps locked, told end to end:
// the archiver's inserts wait the driver's busy time-out and fail, and the
// run of losses is told with the insert's own reason (the lock), not with
// what the table check after it said; its count comes at the stop. A lock
// the busy time-out covers holds no step of the application: every record
// keeps its own step's time and goes in when the lock ends, also where an
// hourly archive's hour changes during the lock, and a stop during the
// lock ends within its bound, one bound for all the engines behind it,
// the records it gives up told.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "history_rows.h"
#include "losses_run.h"
#include "testkit/time_scale.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_store_losses;

// How long the test's own connections wait for a write of the application.
constexpr int kTestBusyMs = 5000;

// An exclusive lock of the database file for the object's life, held as
// another application holds it.
class CExclusiveLock {
 public:
  explicit CExclusiveLock(const fs::path& db) {
    Held = sqlite3_open(db.c_str(), &Db) == SQLITE_OK && sqlite3_busy_timeout(Db, kTestBusyMs) == SQLITE_OK &&
           sqlite3_exec(Db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~CExclusiveLock() {
    if (Held) sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(Db);
  }
  CExclusiveLock(const CExclusiveLock&) = delete;
  CExclusiveLock& operator=(const CExclusiveLock&) = delete;
  sqlite3* Db = nullptr;
  bool Held = false;
};

// The database with its table ARC and the archiver arch writing n into
// it through a data source file whose busy time-out is timeoutMs.
fs::path LockedDatabase(const CLossFolder& folder) {
  const fs::path db = folder.App() / "locked.db";
  EXPECT_TRUE(qk5run_test::ExecuteStatements(db, "CREATE TABLE \"ARC\" (\"DATE\" date, \"TIME\" varchar(8), \"CNT\" double);"));
  return db;
}

// The archiver's block: name, the file section's text, the data source.
std::string ArchiverBlock(const std::string& name, const std::string& file, const fs::path& dsn, int top = 0) {
  return "  archiver " + name + ";\n    owner = main; position = 0, " + std::to_string(top) + ", 300, 28;\n"
         "    file " + file + " end_file;\n"
         "    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;\n"
         "    item name = 'CNT'; type = numeric; length = 8; dec_places = 0; expression = n; end_item;\n"
         "  end_archiver;\n";
}

fs::path DataSource(const CLossFolder& folder, const fs::path& db, int timeoutMs) {
  return folder.Write("locked.dsn", "[ODBC]\nDRIVER=SQLite3\nDatabase=" + db.string() + "\nTimeout=" +
                                        std::to_string(timeoutMs) + "\n");
}

std::string Archiver(const CLossFolder& folder, const fs::path& db, int timeoutMs) {
  return "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n" +
         ArchiverBlock("arch", "name = 'ARC'; type = permanent;", DataSource(folder, db, timeoutMs)) +
         "end_instrument;\n";
}

// CNT and TIME of every row in the order written, read between two
// writes of the application.
std::vector<std::vector<std::string>> Rows(const fs::path& db) {
  std::vector<std::vector<std::string>> rows;
  EXPECT_TRUE(qk5run_test::WaitUntil([&] {
    rows.clear();
    return qk5run_test::QueryRows(db, "SELECT CAST(\"CNT\" AS INTEGER), \"TIME\" FROM \"ARC\" ORDER BY rowid", rows);
  }));
  return rows;
}

// The two records before the handshake are in (they go in behind the
// application's steps).
bool FirstRecordsIn(const fs::path& db) {
  return qk5run_test::WaitUntil([&] { return Rows(db).size() == 2u; });
}

// The seconds of the day of an hh:mm:ss text.
int Seconds(const std::string& t) {
  return t.size() < 8 ? -1 : std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2));
}

TEST(LockedDatabase, TheLossOfARecordALockedDatabaseRefusedNamesTheLock) {
  CLossFolder folder;
  const fs::path db = LockedDatabase(folder);
  const fs::path app = folder.Write("locked.qk", Sequencer(folder.App(), 2, 5) + Archiver(folder, db, 500));
  CHostChild child(folder.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "first"));
  ASSERT_TRUE(FirstRecordsIn(db));
  {
    CExclusiveLock lock(db);
    ASSERT_TRUE(lock.Held) << sqlite3_errmsg(lock.Db);
    Go(folder);
    ASSERT_TRUE(SaysOnItsDebugList(child, "done"));
    // Stopped while the lock holds: the records waiting give up in turn.
    child.Signal(SIGTERM);
    ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  }
  const std::string out = child.Out();

  const std::vector<TEntry> archiver = EntriesOf(out, "archiver arch : ");
  ASSERT_EQ(archiver.size(), 2u) << out;
  EXPECT_EQ(archiver[0].Head, "archiver arch : Záznam ztracen! (ARC)");
  ASSERT_EQ(archiver[0].Details.size(), 1u) << out;
  EXPECT_NE(archiver[0].Details[0].find("database is locked"), std::string::npos) << archiver[0].Details[0];
  EXPECT_EQ(archiver[0].Details[0].find("already exists"), std::string::npos) << archiver[0].Details[0];
  EXPECT_EQ(archiver[1], (TEntry{"archiver arch : Záznam ztracen! (ARC)", {"Ztraceno záznamů: 3"}}));
  const std::vector<std::vector<std::string>> rows = Rows(db);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[1][0], "2");
}

// A record every half second while another process holds the lock for
// the length of twelve steps: the steps go on, each record keeps its own
// step's time, and all go in once the lock ends, none lost.
TEST(LockedDatabase, ALockTheBusyTimeOutCoversHoldsNoStepAndEveryRecordKeepsItsTime) {
  constexpr int kLast = 14;
  CLossFolder folder;
  const fs::path db = LockedDatabase(folder);
  const fs::path app =
      folder.Write("locked.qk", Sequencer(folder.App(), 2, kLast, "", "0.5") + Archiver(folder, db, 60000));
  CHostChild child(folder.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "first"));
  ASSERT_TRUE(FirstRecordsIn(db));
  {
    CExclusiveLock lock(db);
    ASSERT_TRUE(lock.Held) << sqlite3_errmsg(lock.Db);
    Go(folder);
    // Twelve steps of half a second: a step held by the lock never gets
    // there while the lock lasts.
    ASSERT_TRUE(qk5run_test::WaitUntil([&] { return child.Out().find("] done\n") != std::string::npos; }, 20000))
        << child.Out();
  }
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return Rows(db).size() == std::size_t(kLast); })) << Rows(db).size();
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  EXPECT_TRUE(EntriesOf(child.Out(), "archiver arch : ").empty()) << child.Out();

  const std::vector<std::vector<std::string>> rows = Rows(db);
  ASSERT_EQ(rows.size(), std::size_t(kLast));
  std::map<int, int> perSecond;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    if (i >= 2) ++perSecond[Seconds(rows[i][1])];
  }
  // Six seconds of steps: their own times, no burst of held steps at one.
  EXPECT_GE(perSecond.size(), 4u);
  for (const auto& [second, count] : perSecond) EXPECT_LE(count, 4) << "at " << second;
}

// A stop while the lock holds the records of several steps ends within
// its bound, and what it gives up is told with its count.
TEST(LockedDatabase, AStopDuringALockEndsInItsBoundAndTellsTheRecordsItGaveUp) {
  constexpr int kLast = 8;
  CLossFolder folder;
  const fs::path db = LockedDatabase(folder);
  const fs::path app =
      folder.Write("locked.qk", Sequencer(folder.App(), 2, kLast, "", "0.2") + Archiver(folder, db, 150000));
  CHostChild child(folder.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "first"));
  ASSERT_TRUE(FirstRecordsIn(db));
  std::string out;
  {
    CExclusiveLock lock(db);
    ASSERT_TRUE(lock.Held) << sqlite3_errmsg(lock.Db);
    Go(folder);
    ASSERT_TRUE(qk5run_test::WaitUntil([&] { return child.Out().find("] done\n") != std::string::npos; }, 20000))
        << child.Out();
    const auto stopped = std::chrono::steady_clock::now();
    child.Signal(SIGTERM);
    ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    // The stop's bound is about ten seconds; the lock would hold it for
    // the busy time-out's 150.
    EXPECT_LT(seconds, std::min(15.0 * testkit::TimeScale(), 100.0));
    out = child.Out();
  }
  const std::vector<std::vector<std::string>> rows = Rows(db);
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<TEntry> archiver = EntriesOf(out, "archiver arch : ");
  ASSERT_FALSE(archiver.empty()) << out;
  EXPECT_EQ(archiver.back(), (TEntry{"archiver arch : Záznam ztracen! (ARC)",
                                     {"Ztraceno záznamů: " + std::to_string(kLast - 2)}}));
}

// An hourly archive whose hour changes at 10:00 while another process
// holds the database for sixty steps of half a second: the new hour's
// history check goes in behind the records, so no step waits for the
// lock, and every record goes in once it ends, each in its own hour's
// table with its own step's time.
TEST(LockedDatabase, AnHourlyArchiveWhoseHourChangesDuringALockKeepsItsStepsOnTime) {
  constexpr int kFirst = 2, kHeldUntil = 62, kLast = 64;
  const auto clock = qk5run_test::FixedClockEnvironment("@2027-01-04 09:59:30");
  ASSERT_FALSE(clock.empty()) << "the fixed clock needs the package libfaketime (scripts/bootstrap)";
  CLossFolder folder;
  const fs::path db = folder.App() / "locked.db";
  const fs::path app = folder.Write(
      "hourly.qk", Sequencer(folder.App(), kFirst, kLast,
                             "        if n = " + std::to_string(kHeldUntil) + " then core.DebugOutput('held') end;\n",
                             "0.5") +
                       "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n" +
                       ArchiverBlock("arch", "name = 'ARC'; type = relative; length = hour; history = 5;",
                                     DataSource(folder, db, 120000)) +
                       "end_instrument;\n");
  CHostChild child(folder.Path, {"--stop-after", "600", app.string()}, QK5RUN_PROGRAM, clock);
  ASSERT_TRUE(SaysOnItsDebugList(child, "first"));
  // Every row of every table of the archive: CNT, TIME and the table.
  const auto rows = [&] {
    std::vector<std::vector<std::string>> tables, all;
    if (!qk5run_test::QueryRows(db, "SELECT name FROM sqlite_master WHERE type = 'table'", tables)) return all;
    for (const auto& t : tables) {
      std::vector<std::vector<std::string>> some;
      const std::string sql = "SELECT CAST(\"CNT\" AS INTEGER), \"TIME\", '" + t[0] + "' FROM \"" + t[0] + "\"";
      if (qk5run_test::QueryRows(db, sql.c_str(), some)) all.insert(all.end(), some.begin(), some.end());
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return std::stoi(a[0]) < std::stoi(b[0]); });
    return all;
  };
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return rows().size() == std::size_t(kFirst); }));
  {
    CExclusiveLock lock(db);
    ASSERT_TRUE(lock.Held) << sqlite3_errmsg(lock.Db);
    Go(folder);
    // Sixty steps: a step that waits for the lock never gets there while
    // it holds (the lock then ends after its own bound of 40 s).
    const bool stepped = qk5run_test::WaitUntil(
        [&] { return child.Out().find("] held\n") != std::string::npos || !child.Running(); }, 40000);
    EXPECT_TRUE(stepped) << "the steps stood still during the lock\n" << child.Out();
  }
  ASSERT_TRUE(SaysOnItsDebugList(child, "done"));
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return rows().size() == std::size_t(kLast); })) << rows().size();
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  EXPECT_TRUE(EntriesOf(child.Out(), "archiver arch : ").empty()) << child.Out();

  const std::vector<std::vector<std::string>> all = rows();
  ASSERT_EQ(all.size(), std::size_t(kLast));
  std::map<int, int> perSecond;
  std::map<std::string, std::set<std::string>> hoursOfTable;
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i][0], std::to_string(i + 1));
    ++perSecond[Seconds(all[i][1])];
    hoursOfTable[all[i][2]].insert(all[i][1].substr(0, 2));
    if (i > 0) {
      EXPECT_GE(Seconds(all[i][1]), Seconds(all[i - 1][1])) << all[i][1];
    }
  }
  // Both hours, each in a table of its own.
  ASSERT_EQ(hoursOfTable.size(), 2u);
  for (const auto& [table, hours] : hoursOfTable) EXPECT_EQ(hours.size(), 1u) << table;
  // Thirty seconds of steps at their own times: no burst of held steps
  // at one (two steps a second).
  EXPECT_GE(perSecond.size(), 25u);
  for (const auto& [second, count] : perSecond) EXPECT_LE(count, 4) << "at " << second;
}

// Two archivers on one database that another process keeps locked: the
// stop waits for both side by side, within the one bound of the stop,
// where each waiting its own bound in turn took two.
TEST(LockedDatabase, TwoEnginesBehindOneLockStopWithinOneBound) {
  constexpr int kLast = 8;
  CLossFolder folder;
  const fs::path db = folder.App() / "locked.db";
  ASSERT_TRUE(qk5run_test::ExecuteStatements(
      db, "CREATE TABLE \"ARC\" (\"DATE\" date, \"TIME\" varchar(8), \"CNT\" double);"
          "CREATE TABLE \"ARD\" (\"DATE\" date, \"TIME\" varchar(8), \"CNT\" double);"));
  const fs::path dsn = DataSource(folder, db, 150000);
  const fs::path app = folder.Write(
      "two.qk", Sequencer(folder.App(), 2, kLast, "        ard.DoArchive();\n", "0.2") +
                    "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n" +
                    ArchiverBlock("arch", "name = 'ARC'; type = permanent;", dsn) +
                    ArchiverBlock("ard", "name = 'ARD'; type = permanent;", dsn, 30) + "end_instrument;\n");
  CHostChild child(folder.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "first"));
  ASSERT_TRUE(FirstRecordsIn(db));
  ASSERT_TRUE(qk5run_test::WaitUntil([&] {
    std::vector<std::vector<std::string>> rows;
    return qk5run_test::QueryRows(db, "SELECT 1 FROM \"ARD\"", rows) && rows.size() == 2u;
  }));
  double seconds = 0;
  std::string out;
  {
    CExclusiveLock lock(db);
    ASSERT_TRUE(lock.Held) << sqlite3_errmsg(lock.Db);
    Go(folder);
    ASSERT_TRUE(qk5run_test::WaitUntil([&] { return child.Out().find("] done\n") != std::string::npos; }, 20000))
        << child.Out();
    const auto stopped = std::chrono::steady_clock::now();
    child.Signal(SIGTERM);
    ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - stopped).count();
    out = child.Out();
  }
  // One bound is about nine seconds and the end of the run; two in turn
  // take more than eighteen.
  EXPECT_LT(seconds, std::min(9.0 + 4.0 * testkit::TimeScale(), 17.0));
  for (const char* name : {"arch", "ard"}) {
    const std::vector<TEntry> entries = EntriesOf(out, std::string("archiver ") + name + " : ");
    ASSERT_FALSE(entries.empty()) << out;
    EXPECT_EQ(entries.back().Details.back(), "Ztraceno záznamů: " + std::to_string(kLast - 2)) << out;
  }
}

}  // namespace
