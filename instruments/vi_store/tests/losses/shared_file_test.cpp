// Two applications in one folder append to one permanent dBase file, each
// a record every 20 ms flushed one by one, so that each finds the file
// held by the other's flush again and again. Every record of both is in
// the file once, read back by the test's own reader, and nothing is told
// lost.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "losses_run.h"

namespace {

namespace fs = std::filesystem;
using namespace vi_store_losses;

constexpr int kRecords = 200;  // 4 s of records
constexpr int kRuns = 5;

std::string SharedArchiver(const fs::path& folder, int source) {
  return Sequencer(folder, 1, kRecords, "", "0.02") +
         "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n"
         "  archiver arch;\n    owner = main; position = 0, 0, 300, 28;\n"
         "    file name = 'SHARED'; type = permanent; end_file;\n"
         "    item name = 'SRC'; type = numeric; length = 2; dec_places = 0; expression = " +
         std::to_string(source) + "; end_item;\n"
         "    item name = 'CNT'; type = numeric; length = 8; dec_places = 0; expression = n; end_item;\n"
         "  end_archiver;\nend_instrument;\n";
}

TEST(SharedDbaseFile, TwoApplicationsAppendingToOneFileKeepEveryRecordOfBoth) {
  CLossFolder folder;
  const fs::path file = folder.App() / "SHARED.DBF";
  const fs::path apps[2] = {folder.Write("one.qk", SharedArchiver(folder.App(), 1)),
                            folder.Write("two.qk", SharedArchiver(folder.App(), 2))};
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    fs::remove(file);
    fs::remove(folder.App() / "go");
    std::unique_ptr<CHostChild> children[2];
    for (int i = 0; i < 2; ++i) {
      // A folder of each run's own: the output a child of an earlier run
      // left is never read as this run's.
      const fs::path own = folder.Path / ("run" + std::to_string(run) + "_" + std::to_string(i));
      fs::create_directories(own);
      children[i] = std::make_unique<CHostChild>(own, std::vector<std::string>{"--stop-after", "600", apps[i].string()});
    }
    for (auto& child : children) ASSERT_TRUE(SaysOnItsDebugList(*child, "first"));
    Go(folder);
    for (auto& child : children) ASSERT_TRUE(SaysOnItsDebugList(*child, "done"));
    for (auto& child : children) child->Signal(SIGTERM);
    for (auto& child : children) {
      ASSERT_EQ(0, child->Wait()) << child->Out() << child->Err();
      EXPECT_TRUE(EntriesOf(child->Out(), "archiver arch : ").empty()) << child->Out();
    }

    const std::vector<std::string> sources = DbfFieldTexts(file, "SRC"), counts = DbfFieldTexts(file, "CNT");
    ASSERT_EQ(sources.size(), counts.size());
    std::map<std::pair<std::string, std::string>, int> seen;
    for (std::size_t i = 0; i < sources.size(); ++i) ++seen[{sources[i], counts[i]}];
    std::size_t wrong = 0;
    for (const char* source : {"1", "2"})
      for (int n = 1; n <= kRecords; ++n)
        if (seen[{source, std::to_string(n)}] != 1) ++wrong;
    EXPECT_EQ(sources.size(), std::size_t(2 * kRecords));
    ASSERT_EQ(wrong, 0u) << "records missing or doubled of " << 2 * kRecords;
  }
}

}  // namespace
