// The data source box: the user's data sources of a temporary ODBCINI,
// SetDSN and GetDSN, and the administrator started by its command and by
// Ctrl+Enter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "qk_odbc/dsn_box.h"
#include "qk_sdiv/path_boxes.h"
#include "views/view.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a folder named by the process id. The name repeats for tests of one process, so
// TearDown has to remove the folder before the next SetUp writes its own odbc.ini.
class DataSourceBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qk_odbc_dsnbox_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "odbc.ini") << "[ODBC Data Sources]\nPlant = SQLite3\nLab = SQLite3\n\n"
                                       "[Plant]\nDriver = SQLite3\nDatabase = /tmp/p.db\n\n"
                                       "[Lab]\nDriver = SQLite3\nDatabase = /tmp/l.db\n";
    // Set before a test calls Init on its box, so that the list comes from this file and not from
    // the data sources of the machine.
    setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ODBCINI");
    unsetenv(qk_sdiv::kDataSourceAdministratorSetting);
    fs::remove_all(dir);
  }
  static std::string Get(qk_odbc::CDataSourceNameBox& box) {
    char t[300] = {};
    // The first argument is the highest index of the buffer, not its size: 299 for these 300
    // characters.
    box.GetDSN(sizeof t - 1, t);
    return t;
  }
  fs::path dir;
};

TEST_F(DataSourceBox, ListsTheUsersDataSourcesAndKeepsAnUnknownName) {
  qk_odbc::CDataSourceNameBox box;
  box.Init(vcore::TRect{0, 0, 200, 0}, 4, "Plant");
  ASSERT_NE(box.Combo, nullptr);
  EXPECT_EQ(box.Combo->Rect.w, 200 - 26);
  EXPECT_EQ(box.Rect.h, box.Combo->Rect.h);
  // Entries count from 1: the empty one at index 1, then the two data sources, 3 in all.
  ASSERT_EQ(box.Combo->Count(), 3);
  EXPECT_EQ(box.Combo->GetString(1), "");
  std::vector<std::string> names = {box.Combo->GetString(2), box.Combo->GetString(3)};
  // Sorted first, so the test does not depend on the order in which the data sources are listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Lab", "Plant"}));
  EXPECT_EQ(box.Combo->GetString(box.Combo->GetSelIndex()), "Plant");
  EXPECT_EQ(Get(box), "Plant");
  // An unknown name: the empty entry, the name still shown, trimmed by GetDSN.
  box.SetDSN(10, " \tOther  ");
  EXPECT_EQ(box.Combo->GetSelIndex(), 1);
  EXPECT_EQ(box.Combo->GetTextString(), " \tOther  ");
  EXPECT_EQ(Get(box), "Other");
  // A data source added meanwhile appears when the box is selected again.
  {
    // The inner block closes the stream, so the new list is on disk before SetSelect reads it
    // again.
    std::ofstream out(dir / "odbc.ini");
    out << "[ODBC Data Sources]\nPlant = SQLite3\nLab = SQLite3\nStore = SQLite3\n\n[Plant]\nDriver = SQLite3\n\n"
           "[Lab]\nDriver = SQLite3\n\n[Store]\nDriver = SQLite3\n";
  }
  box.SetSelect(true);
  EXPECT_EQ(box.Combo->Count(), 4);
  box.Done();
}

TEST_F(DataSourceBox, CommandAndCtrlEnterStartTheAdministrator) {
  const fs::path script = dir / "admin.sh", marker = dir / "started";
  // The script appends its arguments to the marker file, whose existence proves the start. The
  // temporary stream closes at the end of the statement, before anything runs the script.
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << marker.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  setenv(qk_sdiv::kDataSourceAdministratorSetting, script.c_str(), 1);
  qk_odbc::CDataSourceNameBox box;
  box.Init(vcore::TRect{0, 0, 200, 0}, 0, "");
  vcore::TEvent command{};
  command.Kind = vcore::evBroadcast;
  command.Code = qk_odbc::cmSelectDataSource;
  box.ReceiveEvent(&command);
  EXPECT_EQ(command.Kind, 0u);  // consumed
  // The program runs on its own, so the test pumps events until the marker appears or the wait
  // runs out.
  EXPECT_TRUE(vtest::PumpUntil([&] { return fs::exists(marker); }, 5000));
  // Without this removal the marker of the first start would satisfy the wait after Ctrl+Enter.
  fs::remove(marker);
  vcore::TEvent key{};
  key.Kind = vcore::evKeyDown;
  key.Code = vcore::MakeKeyCode(vcore::VK_RETURN, '\n', vcore::kcCtrl);
  box.ReceiveEvent(&key);
  EXPECT_TRUE(vtest::PumpUntil([&] { return fs::exists(marker); }, 5000));
  // Another command passes on; a missing program changes nothing.
  vcore::TEvent other{};
  other.Kind = vcore::evBroadcast;
  other.Code = 4;
  box.ReceiveEvent(&other);
  EXPECT_EQ(other.Kind, vcore::evBroadcast);
  setenv(qk_sdiv::kDataSourceAdministratorSetting, (dir / "no_such_program").c_str(), 1);
  // The first dispatch cleared Kind to 0, so it is set again; Code still holds the command.
  command.Kind = vcore::evBroadcast;
  box.ReceiveEvent(&command);
  EXPECT_EQ(command.Kind, 0u);
  box.Done();
}

}  // namespace
