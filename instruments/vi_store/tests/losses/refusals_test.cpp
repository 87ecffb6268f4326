// Records a database refuses, told end to end: an archiver and a journal
// of an application run by the runtime host write into tables of the
// SQLite driver that another program made with a CHECK refusing some of
// their values. Each run of refusals gives one entry with the instrument,
// the table and the driver's reason at its first record and one with the
// count when it ends (here at the stop: the records written after the
// archiver's refusals come within the minute that a run must be without a
// loss to end earlier); the records that pass are in the tables, read back
// by SQLite itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "history_rows.h"
#include "losses_run.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_store_losses;

constexpr char kChecked[] = "[SQLite]CHECK constraint failed";

std::vector<std::string> Column(const fs::path& db, const char* sql) {
  std::vector<std::vector<std::string>> rows;
  EXPECT_TRUE(qk5run_test::QueryRows(db, sql, rows)) << sql;
  std::vector<std::string> column;
  for (const auto& r : rows) column.push_back(r.at(0));
  return column;
}

TEST(RefusedRecords, EachRunOfRefusalsIsLoggedWithItsTableReasonAndCount) {
  CLossFolder folder;
  const fs::path db = folder.App() / "refusals.db";
  // The archiver's table refuses the counts 3 to 7 (written records follow
  // the run), the journal's every new value from 9 (none follow).
  ASSERT_TRUE(qk5run_test::ExecuteStatements(
      db, "CREATE TABLE \"ARC\" (\"DATE\" date, \"TIME\" varchar(8), \"CNT\" double CHECK (\"CNT\" < 3 OR \"CNT\" > 7));"
          "CREATE TABLE \"JRN\" (\"DATE\" date, \"TIME\" varchar(8), \"TEXT\" varchar(64), \"OLD_VALUE\" varchar(19),"
          " \"NEW_VALUE\" varchar(19) CHECK (CAST(\"NEW_VALUE\" AS INTEGER) < 9), \"OPERATOR\" varchar(32));"));
  const fs::path dsn = folder.Write("refusals.dsn", "[ODBC]\nDRIVER=SQLite3\nDatabase=" + db.string() + "\n");
  const std::string odbc = "    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;\n";
  const fs::path app = folder.Write(
      "refusals.qk",
      Sequencer(folder.App(), 12, 12, "        jr.Notify('N', n - 1, n, 0, 0, false);\n") +
          "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n"
          "  archiver arch;\n    owner = main; position = 0, 0, 300, 28;\n"
          "    file name = 'ARC'; type = permanent; end_file;\n" + odbc +
          "    item name = 'CNT'; type = numeric; length = 8; dec_places = 0; expression = n; end_item;\n"
          "  end_archiver;\n"
          "  journal jr;\n    owner = main; position = 0, 30, 300, 28;\n"
          "    file name = 'JRN'; type = permanent; end_file;\n" + odbc +
          "  end_journal;\nend_instrument;\n");
  CHostChild child(folder.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "done"));
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::string out = child.Out();

  const std::vector<TEntry> archiver = EntriesOf(out, "archiver arch : ");
  ASSERT_EQ(archiver.size(), 2u) << out;
  EXPECT_EQ(archiver[0].Head, "archiver arch : Záznam ztracen! (ARC)");
  ASSERT_EQ(archiver[0].Details.size(), 1u) << out;
  EXPECT_EQ(archiver[0].Details[0].rfind("(SQL state : ", 0), 0u) << archiver[0].Details[0];
  EXPECT_NE(archiver[0].Details[0].find(kChecked), std::string::npos) << archiver[0].Details[0];
  EXPECT_EQ(archiver[1], (TEntry{"archiver arch : Záznam ztracen! (ARC)", {"Ztraceno záznamů: 5"}}));

  const std::vector<TEntry> journal = EntriesOf(out, "journal jr : ");
  ASSERT_EQ(journal.size(), 2u) << out;
  EXPECT_EQ(journal[0].Head, "journal jr : Záznam ztracen! (JRN)");
  ASSERT_EQ(journal[0].Details.size(), 1u) << out;
  EXPECT_NE(journal[0].Details[0].find(kChecked), std::string::npos) << journal[0].Details[0];
  EXPECT_EQ(journal[1], (TEntry{"journal jr : Záznam ztracen! (JRN)", {"Ztraceno záznamů: 4"}}));
  // The runs ended with the stop: their counts come after the stop began.
  const std::size_t stop = out.find("Správa modulů - zastavení projektu");
  EXPECT_GT(out.find("Ztraceno záznamů: 5"), stop) << out;
  EXPECT_GT(out.find("Ztraceno záznamů: 4"), stop) << out;

  EXPECT_EQ(Column(db, "SELECT CAST(\"CNT\" AS INTEGER) FROM \"ARC\" ORDER BY rowid"),
            (std::vector<std::string>{"1", "2", "8", "9", "10", "11", "12"}));
  EXPECT_EQ(Column(db, "SELECT \"NEW_VALUE\" FROM \"JRN\" ORDER BY rowid"),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
}

}  // namespace
