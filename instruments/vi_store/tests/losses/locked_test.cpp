// An SQLite database that another process keeps locked, told end to end:
// the archiver's inserts wait the driver's busy time-out and fail, and the
// run of losses is told with the insert's own reason (the lock), not with
// what the table check after it said; its count comes at the stop.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "history_rows.h"
#include "losses_run.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_store_losses;

// An exclusive lock of the database file for the object's life, held as
// another application holds it.
class CExclusiveLock {
 public:
  explicit CExclusiveLock(const fs::path& db) {
    Held = sqlite3_open(db.c_str(), &Db) == SQLITE_OK &&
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

TEST(LockedDatabase, TheLossOfARecordALockedDatabaseRefusedNamesTheLock) {
  CLossFolder folder;
  const fs::path db = folder.App() / "locked.db";
  ASSERT_TRUE(qk5run_test::ExecuteStatements(db, "CREATE TABLE \"ARC\" (\"DATE\" date, \"TIME\" varchar(8), \"CNT\" double);"));
  const fs::path dsn = folder.Write("locked.dsn", "[ODBC]\nDRIVER=SQLite3\nDatabase=" + db.string() + "\nTimeout=500\n");
  const fs::path app = folder.Write(
      "locked.qk", Sequencer(folder.App(), 2, 5) +
                       "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n"
                       "  archiver arch;\n    owner = main; position = 0, 0, 300, 28;\n"
                       "    file name = 'ARC'; type = permanent; end_file;\n"
                       "    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;\n"
                       "    item name = 'CNT'; type = numeric; length = 8; dec_places = 0; expression = n; end_item;\n"
                       "  end_archiver;\nend_instrument;\n");
  CHostChild child(folder.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "first"));
  {
    CExclusiveLock lock(db);
    ASSERT_TRUE(lock.Held) << sqlite3_errmsg(lock.Db);
    Go(folder);
    ASSERT_TRUE(SaysOnItsDebugList(child, "done"));
  }
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::string out = child.Out();

  const std::vector<TEntry> archiver = EntriesOf(out, "archiver arch : ");
  ASSERT_EQ(archiver.size(), 2u) << out;
  EXPECT_EQ(archiver[0].Head, "archiver arch : Záznam ztracen! (ARC)");
  ASSERT_EQ(archiver[0].Details.size(), 1u) << out;
  EXPECT_NE(archiver[0].Details[0].find("database is locked"), std::string::npos) << archiver[0].Details[0];
  EXPECT_EQ(archiver[0].Details[0].find("already exists"), std::string::npos) << archiver[0].Details[0];
  EXPECT_EQ(archiver[1], (TEntry{"archiver arch : Záznam ztracen! (ARC)", {"Ztraceno záznamů: 3"}}));
  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(qk5run_test::QueryRows(db, "SELECT CAST(\"CNT\" AS INTEGER) FROM \"ARC\" ORDER BY rowid", rows));
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1"}, {"2"}}));
}

}  // namespace
