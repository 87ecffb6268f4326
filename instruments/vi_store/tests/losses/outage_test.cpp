// An outage of the database under an archiver, told end to end: the
// application, run by the runtime host, archives through the PostgreSQL
// driver into a database of its own on the server of scripts/test
// (QK_TEST_POSTGRES; without it the test skips). Once it has written its
// first records the database goes away for a while as a stopping server
// takes it away (its sessions ended, no new one let in) while the
// archiver goes on. The first lost record logs the outage with the table
// and the driver's reason, the stop logs how many records were lost; psql
// reads back the records before the outage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "server_database.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_store_losses;

constexpr int kFirst = 10;
constexpr int kLast = 30;

class DatabaseOutage : public ServerDatabase {
 protected:
  std::string Prefix() const override { return "outage"; }
};

TEST_F(DatabaseOutage, TheOutageAndTheRecordsItLostAreLogged) {
  const fs::path dsn = folder_.Write("server.dsn", DataSource());
  const fs::path app = folder_.Write(
      "outage.qk", Sequencer(folder_.App(), kFirst, kLast) +
                       "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n"
                       "  archiver arch;\n    owner = main; position = 0, 0, 300, 28;\n"
                       "    file name = 'ARC'; type = permanent; end_file;\n"
                       "    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;\n"
                       "    item name = 'CNT'; type = numeric; length = 8; dec_places = 0; expression = n; end_item;\n"
                       "  end_archiver;\nend_instrument;\n");
  CHostChild child(folder_.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "first"));
  // The outage: the database's sessions end and no new one comes in.
  ASSERT_TRUE(Sql("postgres", "ALTER DATABASE " + database_ + " ALLOW_CONNECTIONS false").second);
  ASSERT_TRUE(Sql("postgres", "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '" +
                                  database_ + "'")
                  .second);
  ASSERT_TRUE(qk5run_test::WaitUntil([&] {
    return Sql("postgres", "SELECT count(*) FROM pg_stat_activity WHERE datname = '" + database_ + "'").first == "0\n";
  })) << "the archiver's session did not end";
  Go(folder_);
  ASSERT_TRUE(SaysOnItsDebugList(child, "done"));
  // The database is back before the stop.
  ASSERT_TRUE(Sql("postgres", "ALTER DATABASE " + database_ + " ALLOW_CONNECTIONS true").second);
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::string out = child.Out();

  const std::vector<TEntry> entries = EntriesOf(out, "archiver arch : ");
  ASSERT_EQ(entries.size(), 2u) << out;
  EXPECT_EQ(entries[0].Head, "archiver arch : Záznam ztracen! (ARC)");
  ASSERT_FALSE(entries[0].Details.empty()) << out;
  for (const std::string& reason : entries[0].Details) EXPECT_EQ(reason.rfind("(SQL state : ", 0), 0u) << reason;
  EXPECT_EQ(entries[1],
            (TEntry{"archiver arch : Záznam ztracen! (ARC)", {"Ztraceno záznamů: " + std::to_string(kLast - kFirst)}}));

  const auto [rows, ran] = Sql(database_, "SELECT CAST(\"CNT\" AS integer) FROM \"ARC\" ORDER BY \"CNT\"");
  ASSERT_TRUE(ran);
  std::string expected;
  for (int i = 1; i <= kFirst; ++i) expected += std::to_string(i) + "\n";
  EXPECT_EQ(rows, expected);
}

}  // namespace
