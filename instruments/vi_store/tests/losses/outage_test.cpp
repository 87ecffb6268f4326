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

#include "losses_run.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_store_losses;

constexpr int kFirst = 10;
constexpr int kLast = 30;
constexpr char kPsql[] = "/usr/bin/psql";

// The server of scripts/test: its connection-string attributes.
std::map<std::string, std::string> ServerAttributes() {
  std::map<std::string, std::string> a;
  const char* p = std::getenv("QK_TEST_POSTGRES");
  std::stringstream s(p != nullptr ? p : "");
  for (std::string item; std::getline(s, item, ';');)
    if (const std::size_t eq = item.find('='); eq != std::string::npos) a[item.substr(0, eq)] = item.substr(eq + 1);
  return a;
}

class DatabaseOutage : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = ServerAttributes();
    if (server_.empty()) GTEST_SKIP() << "QK_TEST_POSTGRES is not set (scripts/test starts a PostgreSQL server)";
    if (!fs::exists(kPsql)) GTEST_SKIP() << "no psql";
    database_ = "qk_vi_store_outage_" + std::to_string(::getpid());
    Sql("postgres", "DROP DATABASE IF EXISTS " + database_);
    ASSERT_TRUE(Sql("postgres", "CREATE DATABASE " + database_ + " ENCODING 'UTF8'").second);
  }
  void TearDown() override {
    if (!database_.empty()) Sql("postgres", "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  }
  // psql's unaligned rows of the statement on the database, and whether it ran.
  std::pair<std::string, bool> Sql(const std::string& database, const std::string& statement) {
    const fs::path run = folder_.Path / ("psql" + std::to_string(++calls_));
    fs::create_directories(run);
    CHostChild psql(run,
                    {"-X", "-At", "-v", "ON_ERROR_STOP=1", "-h", server_["Servername"], "-p", server_["Port"], "-U",
                     server_["UID"], "-d", database, "-c", statement},
                    kPsql);
    const bool ran = psql.Wait() == 0;
    EXPECT_TRUE(ran) << statement << "\n" << psql.Err();
    return {psql.Out(), ran};
  }
  std::string DataSource() const {
    return "[ODBC]\nDRIVER=" + server_.at("DRIVER") + "\nServername=" + server_.at("Servername") +
           "\nPort=" + server_.at("Port") + "\nUID=" + server_.at("UID") + "\nDatabase=" + database_ + "\n";
  }
  CLossFolder folder_;
  std::map<std::string, std::string> server_;
  std::string database_;
  int calls_ = 0;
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
