// The editor's main view off screen: its settings read from and written to
// the registry store of a home folder of its own (the recent list, pick
// files, undo on and its size, the layers of a new table, the start
// state, Enter's move), the recent list kept one entry per path whatever its case, the
// menu's entries and their shortened paths, and files opened and saved
// through the view going to the top of the list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "sheetwright/mainview.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/view.h"

namespace {

namespace fs = std::filesystem;

class SheetwrightSettings : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    vcore::SetRunPath(std::string(QK_RUN_DIR) + "/");
    ASSERT_TRUE(view::Init_());
    dv_grid::Init_();
  }
  void SetUp() override {
    home = fs::temp_directory_path() / ("qk_sheetwright_" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(home); }

  // Values of a section of the program's key.
  void Write(const char* section, const std::vector<std::pair<std::string, std::string>>& strings,
             const std::vector<std::pair<std::string, qk::DWORD>>& cards = {}) {
    const std::string path = sheetwright::SettingsPath();
    vscan::CRegScannerA s;
    ASSERT_TRUE(s.Create(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER));
    ASSERT_TRUE(s.CreateSection(qk::DWORD(std::strlen(section)) - 1, section));
    for (const auto& [k, v] : strings)
      s.SetKeyStr(qk::DWORD(k.size()) - 1, k.c_str(), qk::DWORD(v.size()) - 1, v.c_str());
    for (const auto& [k, v] : cards) s.SetKeyCard(qk::DWORD(k.size()) - 1, k.c_str(), v);
    s.Done();
  }
  std::string ReadStr(const char* section, const std::string& key) {
    const std::string path = sheetwright::SettingsPath();
    vscan::CRegScannerA s;
    char text[260] = {};
    if (s.Init(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER) &&
        s.SetSection(qk::DWORD(std::strlen(section)) - 1, section))
      s.GetKeyStr(qk::DWORD(key.size()) - 1, key.c_str(), 259, text);
    s.Done();
    return text;
  }
  qk::DWORD ReadCard(const char* section, const std::string& key, qk::DWORD missing = 0xFFFFFFFF) {
    const std::string path = sheetwright::SettingsPath();
    vscan::CRegScannerA s;
    qk::DWORD value = missing;
    if (s.Init(0, nullptr, qk::DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER) &&
        s.SetSection(qk::DWORD(std::strlen(section)) - 1, section))
      s.GetKeyCard(qk::DWORD(key.size()) - 1, key.c_str(), value);
    s.Done();
    return value;
  }
  fs::path home;
};

struct TView : sheetwright::CMainTableView {
  TView() {
    Init(8192, 256, vdata::TRect{20, 20, 600, 320});
    view::CView::State &= ~view::sfVisible;
  }
  ~TView() override { Done(); }
  std::vector<std::string> MenuEntries() {
    std::vector<std::string> out;
    if (PFileMenu)
      for (const view::TMenuItemRec& i : PFileMenu->Items())
        if (i.Command >= sheetwright::cmRecentFirst && i.Command < sheetwright::cmRecentFirst + 8) out.push_back(i.Text);
    return out;
  }
};

TEST_F(SheetwrightSettings, RecentListPickFilesAndUndoFromTheRegistry) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 1; i <= 8; ++i) files.push_back({"file_" + std::to_string(i), "C:\\Data\\t" + std::to_string(i) + ".tbw"});
  Write("pick list", files);
  Write("main", {{"start", " maximized "}}, {{"pick files", 3}, {"undo size", 20}, {"layer number", 99}});
  {
    TView v;
    ASSERT_EQ(8u, v.Recent.size());
    EXPECT_EQ("C:\\Data\\t1.tbw", v.Recent.front());
    EXPECT_EQ(3u, v.PickFiles);
    EXPECT_EQ(16u, v.UndoSize);  // at most 16
    EXPECT_EQ(64, v.Common.newLayers);
    EXPECT_EQ(64, v.LayerList.GetLastIndex());
    EXPECT_TRUE(v.StartFlags & sheetwright::sfStartMaximized);
    // The rectangle of a "main" section without the key.
    EXPECT_EQ(420, v.SavedRect.w);
    delete v.InitFriendMenu();
    v.PMenuBar = nullptr;
    v.PFileMenu = nullptr;
  }
  // Written back: all 8 files, and the limited size.
  EXPECT_EQ("C:\\Data\\t8.tbw", ReadStr("pick list", "file_8"));
  EXPECT_EQ(16u, ReadCard("main", "undo size"));
  EXPECT_EQ(3u, ReadCard("main", "pick files"));
}

TEST_F(SheetwrightSettings, UndoSizeSixteenSurvivesARestart) {
  {
    TView v;
    EXPECT_EQ(16u, v.UndoSize);  // no settings yet
    v.Common.undo = 1;
  }
  EXPECT_EQ(16u, ReadCard("main", "undo size"));
  TView again;
  EXPECT_EQ(16u, again.UndoSize);
  EXPECT_TRUE(again.PDTA->undoEnabled);
  EXPECT_EQ(16000000u, again.PDTA->undoLimit);
}

// Enter moves the cursor by default, down first; a table file that was
// saved without the move does not turn it off; the setting is written
// back, and off in the registry keeps it off.
TEST_F(SheetwrightSettings, EnterMovesTheCursorAsTheSettingSaysWhateverTheFileHolds) {
  const std::string file = (home / "still.TBW").string();
  {
    dv_grid::CTableView other;
    other.Init(8192, 256, vdata::TRect{0, 0, 400, 200});
    ASSERT_EQ(0, other.AutoMove);
    char err[256] = {};
    ASSERT_TRUE(other.Save(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
    other.Done();
  }
  {
    TView v;
    EXPECT_EQ(1, v.AutoMove);
    EXPECT_EQ(dv_grid::mdDown, v.MoveDir);
    char err[256] = {};
    ASSERT_TRUE(v.Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err)) << err;
    EXPECT_EQ(1, v.AutoMove) << "the file's choice took the editor's place";
  }
  EXPECT_EQ(1u, ReadCard("main", "enter move"));
  Write("main", {}, {{"enter move", 0}});
  {
    TView v;
    EXPECT_EQ(0, v.AutoMove);
  }
  EXPECT_EQ(0u, ReadCard("main", "enter move"));
}

TEST_F(SheetwrightSettings, MenuEntriesAndTheirPaths) {
  EXPECT_EQ("C:\\Data\\...\\sales\\report.tbw", sheetwright::ShortenPath("C:\\Data\\Projects\\2005\\sales\\report.tbw"));
  EXPECT_EQ("C:\\a\\b.tbw", sheetwright::ShortenPath("C:\\a\\b.tbw"));
  EXPECT_EQ("/tmp/x/y/z.tbw", sheetwright::ShortenPath("/tmp/x/y/z.tbw"));
  TView v;
  view::CMenuBar* bar = v.InitFriendMenu();
  EXPECT_TRUE(v.MenuEntries().empty());
  for (int i = 1; i <= 10; ++i) v.AddRecent("C:\\Data\\t" + std::to_string(i) + ".tbw");
  v.AddRecent("c:\\DATA\\T3.TBW");  // the same file: one entry, on top
  EXPECT_EQ(8u, v.Recent.size());
  EXPECT_EQ("c:\\DATA\\T3.TBW", v.Recent.front());
  EXPECT_EQ(1, std::count_if(v.Recent.begin(), v.Recent.end(), [](const std::string& p) { return p.find("3.") != std::string::npos; }));
  v.PickFiles = 3;
  v.RebuildRecentMenu();
  EXPECT_EQ((std::vector<std::string>{"1 c:\\DATA\\T3.TBW", "2 C:\\Data\\t10.tbw", "3 C:\\Data\\t9.tbw"}), v.MenuEntries());
  delete bar;
  v.PMenuBar = nullptr;
  v.PFileMenu = nullptr;
}

TEST_F(SheetwrightSettings, OpenedAndSavedFilesGoOnTop) {
  const fs::path dir = home / "files";
  fs::create_directories(dir);
  const std::string a = (dir / "a.TBW").string(), b = (dir / "b.TBW").string();
  {
    TView v;
    char err[256] = {};
    ASSERT_TRUE(v.Save(std::uint32_t(a.size()) - 1, a.c_str(), 255, err)) << err;
    ASSERT_TRUE(v.Save(std::uint32_t(b.size()) - 1, b.c_str(), 255, err)) << err;
    ASSERT_TRUE(v.Open(std::uint32_t(a.size()) - 1, a.c_str(), 255, err)) << err;
    EXPECT_EQ((std::vector<std::string>{a, b}), v.Recent);
  }
  EXPECT_EQ(a, ReadStr("pick list", "file_1"));
  EXPECT_EQ(b, ReadStr("pick list", "file_2"));
}

}  // namespace
