// The example plant whose disk fills while it runs, end to end: a copy of
// examples/plant on a small file system of its own (small_disk.h: without
// the right to mount the test skips), run by the runtime host from its
// folder as the main job runs it. Once its shift table has been
// saved the test takes every free byte: the table's save every second
// fails, which the error list tells once with the file and the reason; the
// plant runs on (its report goes on after the failure) and ends with 0 at
// its stop. The table file saved before the disk filled stays whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "small_disk.h"
#include "dv_grid/tableview.h"
#include "w32/codepage.h"
#include "testkit/example_files.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;

constexpr char kSaveFailed[] = "table shift_table : Tabulku se nepodařilo uložit do souboru ";
constexpr char kReport[] = "plant: hladina = ";

std::size_t Count(const std::string& text, const std::string& part, std::size_t from = 0) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part, from); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The text of the table file's first row, second column ("" when the file
// does not open as a table).
std::string FirstHead(const fs::path& file) {
  dv_grid::CTableView reader;
  reader.Init(dv_grid::kMaxRows, dv_grid::kMaxCols, vcore::TRect{0, 0, 400, 300});
  char err[64] = "";
  const std::string path = file.string();
  std::string text;
  if (reader.Open(qk::DWORD(path.size()), path.c_str(), sizeof err - 1, err)) {
    sw_dta::CDataTable& t = *reader.PDTA;
    t.SeekLayerElem(reader.ActualLayer, 0, 1);
    if (t.GetElem() && gr_dta::IsString(t.item.type)) text = w32::Cp1250ToUtf8(gr_dta::ItemText(t.item));
  }
  reader.Done();
  return text;
}

class PlantOnAFillingDisk : public ::testing::Test {
 protected:
  fs::path folder, plant;
  qk5run_test::CSmallDisk disk;
  void SetUp() override {
    folder = fs::temp_directory_path() / ("vi_gridbox_plant_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    plant = folder / "plant";
    if (!disk.Mount(plant, "1m")) GTEST_SKIP() << disk.Error;
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", plant);
  }
  void TearDown() override {
    disk.Unmount();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(folder, ec);
  }
};

TEST_F(PlantOnAFillingDisk, ItsTableSaveFailsOnceInTheLogAndThePlantRunsOnAndEndsWithZero) {
  CHostChild child(folder, {"--stop-after", "600", (plant / "plant.qk").string()}, QK5RUN_PROGRAM, {}, plant);
  const fs::path table = plant / "smena.TBW";
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return fs::exists(table) || !child.Running(); })) << child.Out();
  ASSERT_TRUE(child.Running()) << child.Out() << child.Err();
  ASSERT_EQ(FirstHead(table), "Minimum");
  ASSERT_NO_FATAL_FAILURE(disk.Fill());
  std::size_t failedAt = std::string::npos;
  ASSERT_TRUE(qk5run_test::WaitUntil([&] {
    failedAt = child.Out().find(kSaveFailed);
    return failedAt != std::string::npos || !child.Running();
  })) << child.Out();
  ASSERT_NE(failedAt, std::string::npos) << child.Out() << child.Err();
  const std::string saved = qk5run_test::ReadFileText(table);
  // The plant runs on: three more reports after the failure.
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return Count(child.Out(), kReport, failedAt) >= 3 || !child.Running(); }))
      << child.Out();
  ASSERT_TRUE(child.Running()) << child.Out() << child.Err();
  child.Signal(SIGTERM);
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::string out = child.Out();
  EXPECT_EQ(Count(out, kSaveFailed), 1u) << out;
  // The file, with the reason after it.
  std::istringstream lines(out.substr(failedAt));
  std::string line;
  std::getline(lines, line);
  EXPECT_NE(line.find(table.string() + " ("), std::string::npos) << line;
  EXPECT_EQ(line.back(), ')') << line;
  EXPECT_EQ(Count(out, "Správa modulů - zastavení projektu"), 1u) << out;
  // The last save before the disk filled is what the file holds.
  EXPECT_EQ(qk5run_test::ReadFileText(table), saved);
  EXPECT_EQ(FirstHead(table), "Minimum");
}

}  // namespace
