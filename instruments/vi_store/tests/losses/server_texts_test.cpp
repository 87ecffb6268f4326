// Texts longer than their columns on the PostgreSQL server, end to end:
// an archiver's character item and a journal's new value get texts longer
// than the columns their own engine made (varchar of the item's length,
// of the journal's 19), and every record goes in with the text cut to the
// column's length in characters, as the dBase file cuts it to its field;
// psql reads them back.
#include <gtest/gtest.h>

#include <string>

#include "server_database.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_store_losses;

constexpr int kRecords = 4;
// The texts in the application's source, which is code page 1250: 36 and
// 20 characters, and what their columns of 19 and 10 take of them (UTF-8,
// as psql gives them).
constexpr char kLongValue[] = "Hodnota je p\xF8\xEDli\x9A dlouh\xE1 pro sloupec";
constexpr char kLongState[] = "\xC8" "erpadlo b\xEC\x9E\xED naplno";
constexpr char kValueCut[] = "Hodnota je příliš d";
constexpr char kStateCut[] = "Čerpadlo b";

class ServerTexts : public ServerDatabase {
 protected:
  std::string Prefix() const override { return "texts"; }
};

TEST_F(ServerTexts, ATextLongerThanItsColumnGoesInCutToIt) {
  const fs::path dsn = folder_.Write("server.dsn", DataSource());
  const std::string odbc = "    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;\n";
  const fs::path app = folder_.Write(
      "texts.qk",
      Sequencer(folder_.App(), kRecords, kRecords,
                "        jr.Notify('N', n - 1, '" + std::string(kLongValue) + "', 0, 0, false);\n") +
          "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n"
          "  archiver arch;\n    owner = main; position = 0, 0, 300, 28;\n"
          "    file name = 'ARC'; type = permanent; end_file;\n" + odbc +
          "    item name = 'CNT'; type = numeric; length = 8; dec_places = 0; expression = n; end_item;\n"
          "    item name = 'TXT'; type = character; length = 10; expression = '" + std::string(kLongState) + "'; end_item;\n"
          "  end_archiver;\n"
          "  journal jr;\n    owner = main; position = 0, 30, 300, 28;\n"
          "    file name = 'JRN'; type = permanent; end_file;\n" + odbc +
          "  end_journal;\nend_instrument;\n");
  CHostChild child(folder_.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "done"));
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  EXPECT_TRUE(EntriesOf(child.Out(), "archiver arch : ").empty()) << child.Out();
  EXPECT_TRUE(EntriesOf(child.Out(), "journal jr : ").empty()) << child.Out();

  std::string archived, journaled;
  for (int i = 1; i <= kRecords; ++i) {
    archived += std::to_string(i) + "|" + kStateCut + "\n";
    journaled += std::string(kValueCut) + "\n";
  }
  EXPECT_EQ(Sql(database_, "SELECT CAST(\"CNT\" AS integer), \"TXT\" FROM \"ARC\" ORDER BY \"CNT\"").first, archived);
  EXPECT_EQ(Sql(database_, "SELECT \"NEW_VALUE\" FROM \"JRN\"").first, journaled);
}

}  // namespace
