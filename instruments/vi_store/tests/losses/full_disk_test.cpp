// Records a dBase archiver holds back and gives up, told end to end: the
// application's folder is a small file system of its own (small_disk.h:
// without the right to mount the test skips), filled by the test
// once the archiver has written its first records and full until the
// stop. The archiver goes on archiving (a record a tick, flushed ten at a
// time): the failed flush is logged once, the records it holds are kept,
// and at the stop those still held are given up with the file and their
// count. The file, read back field by field, holds the records before the
// failure, whole and in order; with the records given up they are all the
// records archived.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "losses_run.h"
#include "small_disk.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_store_losses;

constexpr int kFirst = 20;
constexpr int kLast = 80;

// The CNT fields of a dBase file's records.
std::vector<int> Counts(const fs::path& file) {
  std::vector<int> counts;
  for (const std::string& t : DbfFieldTexts(file, "CNT")) counts.push_back(std::stoi(t));
  return counts;
}

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk_.Mount(folder_.App(), "256k")) GTEST_SKIP() << disk_.Error;
  }
  CLossFolder folder_;
  qk5run_test::CSmallDisk disk_;
};

TEST_F(FullDisk, TheRecordsADbaseArchiverGivesUpAtTheStopAreLoggedWithTheirFileAndCount) {
  const fs::path app = folder_.Write(
      "full.qk", Sequencer(folder_.App(), kFirst, kLast) +
                     "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n"
                     "  archiver arch;\n    owner = main; position = 0, 0, 300, 28;\n"
                     "    file name = 'ARC'; type = permanent; cache = 10; end_file;\n"
                     "    item name = 'CNT'; type = numeric; length = 8; dec_places = 0; expression = n; end_item;\n"
                     "    item name = 'TEXT'; type = character; length = 254; expression = 'zaznam'; end_item;\n"
                     "  end_archiver;\nend_instrument;\n");
  CHostChild child(folder_.Path, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(SaysOnItsDebugList(child, "first"));
  const fs::path file = folder_.App() / "ARC.DBF";
  ASSERT_EQ(Counts(file).size(), std::size_t(kFirst)) << "two flushes of ten before the disk fills";
  ASSERT_NO_FATAL_FAILURE(disk_.Fill());
  Go(folder_);
  ASSERT_TRUE(SaysOnItsDebugList(child, "done"));
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::string out = child.Out();

  const std::vector<int> written = Counts(file);
  ASSERT_GE(written.size(), std::size_t(kFirst));
  ASSERT_LT(written.size(), std::size_t(kLast)) << "the full disk refused nothing\n" << out;
  for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], int(i) + 1) << "record " << i;
  // The paths as the user can paste them into a shell.
  const std::vector<TEntry> entries = EntriesOf(out, "archiver arch : ");
  ASSERT_EQ(entries.size(), 2u) << out;
  // The failed flush, once while the disk stays full.
  const std::string path = file.string();
  EXPECT_EQ(entries[0].Head.rfind("archiver arch : Nelze zapsat do souboru " + path + " (", 0), 0u) << entries[0].Head;
  EXPECT_TRUE(entries[0].Details.empty());
  // What the stop gave up: the file, why, and how many.
  EXPECT_EQ(entries[1].Head, "archiver arch : Záznam ztracen! (" + path + ")");
  const std::string lost = std::to_string(kLast - written.size());
  EXPECT_EQ(entries[1].Details,
            (std::vector<std::string>{entries[0].Head.substr(std::strlen("archiver arch : ")), "Ztraceno záznamů: " + lost}));
  EXPECT_GT(out.find("Ztraceno záznamů: "), out.find("Správa modulů - zastavení projektu")) << out;
}

}  // namespace
