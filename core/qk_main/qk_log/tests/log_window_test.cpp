// The message log window, headless: history with its slack, the ignore-same
// rule (also across midnight), log files and their rotation, a file that
// cannot be written, the INI and registry settings, the output hook, the
// entry points of the core, and a picture of the window.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../../../platform/views/tests/golden_files.h"
#include "qk/cp1250.h"
#include "qk_log/log_window.h"
#include "qk_log/output_hook.h"
#include "qk_main/core.h"
#include "qk_main/ide_text_view.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vdata.h"
#include "views/vmenu.h"
#include "views/vscroll.h"
#include "views/vtab.h"
#include "views/vtest.h"
#include "w32/module.h"

namespace {

using namespace qk_log;
using qk::DWORD;
namespace fs = std::filesystem;

std::int64_t gLogTestNow = 0;
std::int64_t LogTestClock() { return gLogTestNow; }

std::vector<std::string> gHooked;
void LogTestHook(char list, const char* text) { gHooked.push_back(std::string(1, list) + text); }

constexpr std::int64_t kDay = 20000;  // a day number of the test clock

std::string LogRectText(const vcore::TRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h);
}

// Each test in a process of its own, whose settings are made before the
// views start.
class LogWindowTest : public testkit::TOwnProcessTest {
 protected:
  std::string home;
  CLogWindow* window = nullptr;

  void SetUp() override {
    char tmpl[] = "/tmp/qk_log_XXXXXX";
    home = mkdtemp(tmpl);
    Settings.Set("QK_HOME", home);
    Settings.Set("QK_MACHINE_HOME", home);
    ASSERT_TRUE(view::Init_());
    SetLogClock(LogTestClock);
    gLogTestNow = kDay * kMsPerDay + 12 * 3600 * 1000;
    gHooked.clear();
  }
  void TearDown() override {
    CloseWindow();
    SetOutputHook(nullptr);
    SetLogClock(nullptr);
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  // A window whose log files lie in the temporary folder.
  // fileSize: the log file limit (kKeepFileSize: as the settings give it).
  static constexpr DWORD kKeepFileSize = 0xFFFFFFFF;
  // The files' native paths, given to the window in the system's form ("\"
  // between the components, as the file-name redirection hands them) where
  // systemForm says so.
  static std::string ListFile(const std::string& folder, DWORD list) {
    return folder + "/" + std::to_string(list) + ".log";
  }
  void OpenWindow(DWORD fileSize = 0, bool systemForm = false) {
    window = new CLogWindow;
    for (DWORD i = 0; i < kLogListCount; ++i) {
      std::string path = ListFile(home, i);
      if (systemForm) std::replace(path.begin(), path.end(), '/', '\\');
      std::snprintf(window->Lists[i].Path, sizeof window->Lists[i].Path, "%s", path.c_str());
    }
    window->Init(vcore::TRect{10, 10, kDefaultWidth, kDefaultHeight}, kDefaultHistory);
    if (fileSize != kKeepFileSize) window->FileSize = fileSize;
  }
  void CloseWindow() {
    if (window == nullptr) return;
    window->Done();
    delete window;
    window = nullptr;
  }
  void Error(const std::string& text) { window->AddErrorMessage(false, DWORD(text.size()), text.c_str()); }
  static std::uintmax_t Size(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? 0 : n;
  }
};

TEST_F(LogWindowTest, ListGrowsByTheSlackBeforeItIsCutToTheHistory) {
  OpenWindow();
  for (int i = 0; i < 525; ++i) {
    const std::string t = "line " + std::to_string(i);
    window->AddInformativeMessage(false, DWORD(t.size()), t.c_str());
  }
  EXPECT_EQ(525u, window->LineCount(llInformative));
  window->AddInformativeMessage(false, 8, "line 525");
  EXPECT_EQ(500u, window->LineCount(llInformative));
  EXPECT_EQ("line 26", window->Line(llInformative, 0));
  EXPECT_EQ("line 525", window->Line(llInformative, 499));
  // The application's smaller history cuts at once.
  window->SetOptions(100, true, 500, 0);
  EXPECT_EQ(100u, window->LineCount(llInformative));
  EXPECT_EQ("line 525", window->Line(llInformative, 99));
}

TEST_F(LogWindowTest, RepetitionsWithinTheIntervalAreDroppedExceptInTheDebugList) {
  OpenWindow();
  const std::int64_t t0 = gLogTestNow;
  Error("E1");
  gLogTestNow = t0 + 499;
  Error("E1");
  EXPECT_EQ(1u, window->LineCount(llError));
  gLogTestNow = t0 + 500;  // 0.5 s after the first: shown
  Error("E1");
  EXPECT_EQ(2u, window->LineCount(llError));
  Error("E2");
  Error("E1");  // another text came between
  EXPECT_EQ(4u, window->LineCount(llError));

  for (int i = 0; i < 3; ++i) window->AddDebugMessage(false, 1, "D");
  EXPECT_EQ(3u, window->LineCount(llDebug));

  window->IgnoreInterval = 0;  // the rule is off
  for (int i = 0; i < 3; ++i) window->AddSystemMessage(false, 1, "S");
  EXPECT_EQ(3u, window->LineCount(llSystem));
}

TEST_F(LogWindowTest, RepetitionAcrossMidnightIsJudgedByTheRealInterval) {
  struct TCase {
    std::int64_t firstMs, secondMs;
    DWORD lines;
  };
  const std::int64_t midnight = (kDay + 1) * kMsPerDay;
  const TCase cases[] = {
      {midnight - 100, midnight + 100, 1},           // 200 ms apart: dropped
      {midnight - 100, midnight + 400, 2},           // 500 ms apart: shown
      {midnight - 100, midnight + kMsPerDay - 100, 2},  // a whole day apart
  };
  for (const TCase& c : cases) {
    OpenWindow();
    gLogTestNow = c.firstMs;
    Error("same");
    gLogTestNow = c.secondMs;
    Error("same");
    EXPECT_EQ(c.lines, window->LineCount(llError)) << c.secondMs - c.firstMs;
    CloseWindow();
  }
}

TEST_F(LogWindowTest, LogFileIsRotatedBeforeTheLineThatWouldReachItsLimit) {
  OpenWindow(kDefaultFileSizeKB * kBytesPerKB);
  const std::string path = window->Lists[llError].Path;
  {
    std::ofstream f(path, std::ios::binary);
    f << std::string(65530, 'x');
  }
  Error("0123456789");
  const std::string rotated = home + "/1.LO$";
  EXPECT_EQ(65530u, Size(rotated));
  EXPECT_EQ(12u, Size(path));
  std::ifstream in(path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ("0123456789\r\n", content);
  Error("second");
  EXPECT_EQ(20u, Size(path));
  EXPECT_EQ(65530u, Size(rotated));

  // Size 0: nothing is written or rotated.
  window->FileSize = 0;
  Error("not written");
  EXPECT_EQ(20u, Size(path));
  EXPECT_EQ(3u, window->LineCount(llError));
}

TEST_F(LogWindowTest, UnwritableLogFileSkipsTheLineButTheListAndTheHookGetIt) {
  OpenWindow(65536);
  std::snprintf(window->Lists[llSystem].Path, sizeof window->Lists[llSystem].Path, "%s/missing/dir/s.log",
                home.c_str());
  SetOutputHook(LogTestHook);
  window->AddSystemMessage(false, 4, "lost");
  window->AddInformativeMessage(true, 4, "info");
  EXPECT_EQ(1u, window->LineCount(llSystem));
  EXPECT_FALSE(fs::exists(home + "/missing"));
  ASSERT_EQ(2u, gHooked.size());
  EXPECT_EQ("Slost", gHooked[0]);
  // A time-stamped line: "[" date "  " time "] " text.
  EXPECT_EQ('I', gHooked[1][0]);
  EXPECT_EQ('[', gHooked[1][1]);
  EXPECT_NE(std::string::npos, gHooked[1].find("  "));
  EXPECT_EQ("] info", gHooked[1].substr(gHooked[1].size() - 6));
  EXPECT_EQ(gHooked[1].substr(1), window->Line(llInformative, 0));
  // The same goes to the list's file with CR LF.
  std::ifstream in(window->Lists[llInformative].Path, std::ios::binary);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(gHooked[1].substr(1) + "\r\n", content);
  // A disabled window takes nothing, the hook included.
  window->Disabled = true;
  Error("quiet");
  EXPECT_EQ(2u, gHooked.size());
  EXPECT_EQ(0u, window->LineCount(llError));
}

// A log file that its disk stops taking (the process's file-size limit
// stands for the full disk): the lines of that time reach the list but not
// the file, which keeps no piece of a line; standard error tells once as
// the file starts losing lines and once as it takes them again, and the
// file's next line says how many it lost. A second loss is told anew.
// Standard error names the file as the user can use it (its native path),
// though the window holds it in the system's form.
TEST_F(LogWindowTest, AFullDiskLosesLinesToTheFileAndTheLossIsTold) {
  OpenWindow(65536, true);
  const std::string path = ListFile(home, llError);
  {
    // Room in the file for the lines of standard error, which the limit
    // holds too.
    std::ofstream f(path, std::ios::binary);
    f << std::string(4000, 'x') << "\r\n";
  }
  Error("before");
  const std::string errPath = home + "/stderr.txt";
  std::fflush(stderr);
  const int savedErr = ::dup(2);
  ASSERT_LE(0, savedErr);
  {
    const int fd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_LE(0, fd);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit unlimited{};
  ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &unlimited));
  const auto fill = [&](std::uintmax_t room) {
    rlimit limit = unlimited;
    limit.rlim_cur = static_cast<rlim_t>(Size(path) + room);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limit));
  };
  const auto content = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const std::string lost = "Počet řádků protokolu, které nešlo zapsat do souboru: "_cz;
  // The first loss: a few bytes fit, then none.
  const std::string kept = content();
  ASSERT_NO_FATAL_FAILURE(fill(3));
  Error("lost 1");
  Error("lost 2");
  Error("lost 3");
  EXPECT_EQ(kept, content()) << "a piece of a lost line stayed";
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &unlimited));
  Error("after");
  // The second: nothing fits.
  ASSERT_NO_FATAL_FAILURE(fill(0));
  Error("lost again");
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &unlimited));
  Error("after again");
  std::fflush(stderr);
  ::dup2(savedErr, 2);
  ::close(savedErr);
  ::signal(SIGXFSZ, SIG_DFL);

  EXPECT_EQ(7u, window->LineCount(llError)) << "the list keeps every line";
  // The file: each loss counted in a time-stamped line before the next
  // line it took.
  const std::string file = content();
  ASSERT_EQ(0u, file.rfind(kept, 0));
  std::vector<std::string> after;
  std::istringstream lines(file.substr(kept.size()));
  for (std::string line; std::getline(lines, line);) after.push_back(line);
  ASSERT_EQ(4u, after.size()) << file.substr(kept.size());
  EXPECT_EQ('[', after[0][0]);
  EXPECT_EQ(lost + "3\r", after[0].substr(after[0].find("] ") + 2));
  EXPECT_EQ("after\r", after[1]);
  EXPECT_EQ(lost + "1\r", after[2].substr(after[2].find("] ") + 2));
  EXPECT_EQ("after again\r", after[3]);
  // Standard error: one line as each loss starts, with the file and the
  // reason, one as it ends, with the count.
  std::ifstream in(errPath);
  std::vector<std::string> told;
  for (std::string line; std::getline(in, line);) told.push_back(line);
  const std::string losing = "Soubor protokolu nelze zapsat, jeho řádky se ztrácejí: " + path + ": ";
  const std::string again = "Soubor protokolu lze opět zapsat: " + path + ", řádků, které nešlo zapsat: ";
  ASSERT_EQ(4u, told.size()) << ::testing::PrintToString(told);
  for (const size_t i : {0u, 2u}) {
    EXPECT_EQ(0u, told[i].rfind(losing, 0)) << told[i];
    EXPECT_LT(losing.size(), told[i].size()) << "no reason: " << told[i];
  }
  EXPECT_EQ(again + "3", told[1]);
  EXPECT_EQ(again + "1", told[3]);
}

// Logs that no application's settings place are the user's own: they lie
// in the log folder below QK_HOME, made with the first line, and nothing is
// written into the program's folder, shared by every user.
TEST_F(LogWindowTest, DefaultLogFilesLieInTheUsersLogFolderNotTheProgramsFolder) {
  const std::string runDir = w32::RunDirectory();
  std::map<std::string, std::uintmax_t> before;
  for (const char* name : {"QK_MSG.LOG", "QK_ERR.LOG", "QK_DBG.LOG", "QK_SYS.LOG", "qk_err.log"})
    before[name] = Size(runDir + "/" + name);
  window = new CLogWindow;
  window->Init(vcore::TRect{10, 10, kDefaultWidth, kDefaultHeight}, kDefaultHistory);
  EXPECT_EQ(home + "/log", DefaultLogFolder());
  EXPECT_FALSE(fs::exists(home + "/log"));  // nothing written yet
  Error("the first error");
  window->AddSystemMessage(false, 6, "system");
  std::ifstream in(home + "/log/QK_ERR.LOG", std::ios::binary);
  EXPECT_EQ("the first error\r\n", std::string(std::istreambuf_iterator<char>(in), {}));
  EXPECT_EQ(8u, Size(home + "/log/QK_SYS.LOG"));
  // Settings without a compiled application keep the files there too (the
  // file system's names match without regard to case, as the Windows ones).
  window->SetOptions(kDefaultHistory, true, kDefaultIgnoreIntervalMs, kDefaultFileSizeKB);
  EXPECT_EQ(home + "/log/qk_err.log", std::string(window->Lists[llError].Path));
  Error("after the settings");
  std::ifstream again(home + "/log/QK_ERR.LOG", std::ios::binary);
  EXPECT_EQ("the first error\r\nafter the settings\r\n", std::string(std::istreambuf_iterator<char>(again), {}));
  for (const auto& [name, size] : before) EXPECT_EQ(size, Size(runDir + "/" + name)) << name;
}

// A list opens at its left edge: the long lines of earlier runs are shown
// from their first letters, not from the end of the last one.
TEST_F(LogWindowTest, AListOpensAtItsLeftEdge) {
  {
    std::ofstream f(home + "/1.log", std::ios::binary);
    for (int i = 0; i < 40; ++i) f << "Chyba " << i << " " << std::string(300, 'x') << "\r\n";
  }
  OpenWindow();
  view::CBackground background;
  background.Register(window);
  window->Show();
  auto* text = static_cast<vdata::CDataView*>(window->Lists[llError].View);
  EXPECT_EQ(40u, window->LineCount(llError));
  EXPECT_EQ(0, text->LogPos.x);
  EXPECT_GT(text->LogPos.y, 0);  // the newest lines are shown
  CloseWindow();
}

TEST_F(LogWindowTest, ListsAreLoadedFromTheirFilesCutToTheHistory) {
  {
    std::ofstream f(home + "/1.log", std::ios::binary);
    for (int i = 0; i < 510; ++i) f << "old " << i << "\r\n";
  }
  SetOutputHook(LogTestHook);
  OpenWindow();
  EXPECT_EQ(500u, window->LineCount(llError));
  EXPECT_EQ("old 10", window->Line(llError, 0));
  EXPECT_EQ("old 509", window->Line(llError, 499));
  // The lines of earlier runs are shown, not taken again: the hook (the
  // host's standard output) gets none of them.
  EXPECT_TRUE(gHooked.empty());
  window->ClearErrorList();
  EXPECT_EQ(0u, window->LineCount(llError));
  EXPECT_FALSE(window->IconRed());
}

TEST_F(LogWindowTest, IniAndRegistrySettingsRoundTrip) {
  vcore::IniBase.WriteString("log window", "rect", "30,40,300,250");
  vcore::IniBase.WriteBool("log window", "ignore same message", true);
  vcore::IniBase.WriteString("log window", "ignore time interval", "1.5");
  vcore::IniBase.WriteString("log window", "log file size", "8");
  OpenWindow(kKeepFileSize);
  EXPECT_EQ(1500u, window->IgnoreInterval);
  EXPECT_TRUE(window->IgnoreSame);
  EXPECT_EQ(8u * 1024, window->FileSize);
  EXPECT_EQ("30,40,300,250", LogRectText(window->Rect));

  window->NewRect(vcore::TRect{50, 60, 320, 240});
  vcore::TEvent save;
  save.Kind = kSaveRectEventKind;
  save.Code = kSaveRectEventCode;
  window->ReceiveEvent(&save);
  EXPECT_EQ("50,60,320,240", vcore::IniBase.ReadString("log window", "rect"));
  window->Tabs.SelectTab(2);
  CloseWindow();

  vcore::IniBase.WriteString("log window", "ignore time interval", "0");
  vcore::IniBase.WriteString("log window", "rect", "not a rectangle");
  OpenWindow();
  EXPECT_FALSE(window->IgnoreSame);  // interval 0 switches ignoring off
  EXPECT_EQ("10,10,270,220", LogRectText(window->Rect));  // unreadable: the default
  window->Load();
  EXPECT_EQ("50,60,320,240", LogRectText(window->Rect));
  EXPECT_EQ(2, window->Tabs.GetSelected());
}

TEST_F(LogWindowTest, TabsMenusAndAPictureOfTheWindow) {
  OpenWindow();
  ASSERT_EQ(4, window->Tabs.TabCount());
  EXPECT_STREQ("Chybové zprávy"_cz, window->Tabs.Title(0));
  EXPECT_STREQ("Ladicí zprávy"_cz, window->Tabs.Title(1));
  EXPECT_STREQ("Informativní zprávy"_cz, window->Tabs.Title(2));
  EXPECT_STREQ("Systémové zprávy"_cz, window->Tabs.Title(3));
  EXPECT_EQ(0, window->Tabs.GetSelected());
  EXPECT_EQ("Okno zpráv"_cz, window->WinTitle());
  for (const TLogListState& l : window->Lists) {
    ASSERT_NE(nullptr, l.View->Menu);
    EXPECT_TRUE(l.View->Menu->IsEnabled(cmClearList));
    EXPECT_FALSE(l.View->Menu->IsEnabled(cmCopyList));
  }
  // The pop-up's "Vymazat" clears its own list.
  Error("shown");
  vcore::TEvent clear;
  clear.Kind = vcore::evCommand;
  clear.Code = cmClearList;
  window->Lists[llError].View->ReceiveEvent(&clear);
  EXPECT_EQ(0u, window->LineCount(llError));

  Error("Chyba: spojení ztraceno"_cz);
  Error("Chyba: hodnota mimo rozsah"_cz);
  view::CBackground background;
  background.Register(window);
  window->NewRect(vcore::TRect{0, 0, 440, 220});  // wide enough for the four tabs
  window->Show();
  const QImage image = vtest::WindowImage(window);
  ASSERT_FALSE(image.isNull());
  ExpectGolden("log_window", image, 48, 0.03);
  CloseWindow();
}

// In the narrow default window every tab's title is whole: the tabs that
// do not fit run on in a second row inside the control. A list longer and
// wider than the window scrolls by its bars (arrows and track) and by the
// mouse wheel, which reach it through the window's own input.
TEST_F(LogWindowTest, TitlesAreWholeAndALongListScrollsByItsBarsAndTheWheel) {
  OpenWindow();
  view::CBackground background;
  background.Register(window);
  window->Show();
  vtab::CTab& tabs = window->Tabs;
  EXPECT_EQ(2, tabs.RowCount());
  for (std::int32_t i = 0; i < tabs.TabCount(); ++i) {
    const vcore::TRect r = tabs.TabRect(i);
    EXPECT_TRUE(r.x >= 0 && r.w > 0 && r.x + r.w <= tabs.Rect.w) << tabs.Title(i) << " at " << LogRectText(r);
  }

  constexpr int kLines = 60;
  for (int i = 0; i < kLines; ++i) Error("line " + std::to_string(i) + " " + std::string(200, 'x'));
  TLogListState& l = window->Lists[llError];
  view::CScrollBar* across = nullptr;
  view::CScrollBar* down = nullptr;
  for (view::CView* child : l.Container->Children())
    if (auto* bar = dynamic_cast<view::CScrollBar*>(child)) (bar->Horizontal() ? across : down) = bar;
  ASSERT_TRUE(across != nullptr && down != nullptr);
  auto* text = static_cast<vdata::CDataView*>(l.View);
  const std::int32_t page = text->LogSize.y;
  ASSERT_GT(page, 2);
  ASSERT_LT(page, kLines);
  // The newest line is shown and the bar says so.
  EXPECT_EQ(kLines - page, text->LogPos.y);
  EXPECT_EQ(kLines - page, down->Position());
  EXPECT_EQ(kLines - 1, down->Max());
  EXPECT_EQ(page, down->Page());
  EXPECT_GT(across->Max() + 1, text->LogSize.x);  // the long lines are wider than the list
  EXPECT_EQ(0, text->LogPos.x);  // shown from their start, not from the last one's end
  ExpectGolden("log_window_narrow", vtest::WindowImage(window), 48, 0.03);

  std::int32_t listX = 0, listY = 0;
  ASSERT_TRUE(l.View->PosInTop(listX, listY));
  // Two notches up: six lines; one down: three back.
  vtest::Wheel(window, listX + 20, listY + 20, 240);
  EXPECT_EQ(kLines - page - 6, text->LogPos.y);
  vtest::Wheel(window, listX + 20, listY + 20, -120);
  EXPECT_EQ(kLines - page - 3, text->LogPos.y);
  EXPECT_EQ(text->LogPos.y, down->Position());
  EXPECT_EQ(0, text->LogPos.x);

  // The bars' arrows and track, clicked.
  std::int32_t ax = 0, ay = 0;
  ASSERT_TRUE(across->PosInTop(ax, ay));
  const std::int32_t arrow = across->Rect.h;
  vtest::Click(window, ax + across->Rect.w - arrow / 2, ay + arrow / 2);
  vtest::Click(window, ax + across->Rect.w - arrow / 2, ay + arrow / 2);
  EXPECT_EQ(2, text->LogPos.x);
  vtest::Click(window, ax + arrow / 2, ay + arrow / 2);
  EXPECT_EQ(1, text->LogPos.x);
  std::int32_t dx = 0, dy = 0;
  ASSERT_TRUE(down->PosInTop(dx, dy));
  vtest::Click(window, dx + down->Rect.w / 2, dy + down->Rect.w + 2);  // the track above the thumb
  EXPECT_EQ(std::max(0, kLines - 2 * page - 3), text->LogPos.y);
  EXPECT_EQ("line " + std::to_string(text->LogPos.y) + " " + std::string(200, 'x'),
            window->Line(llError, DWORD(text->LogPos.y)));
  CloseWindow();
}

// The logs name refused clients and hold what the application logs: a new
// file, a rotated one and one left readable by an older version are read
// by their owner and the machine store's group only; without that group,
// by their owner only. The store's group is a setting, made before the
// views start: true, the process's own group; false, one that is none.
class LogFileModes : public LogWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  const group* own = getgrgid(getegid());
  std::string Group() const { return GetParam() ? own->gr_name : "qk-no-such-group"; }
  mode_t Mode() const { return GetParam() ? 0640 : 0600; }
  void SetUp() override {
    ASSERT_NE(nullptr, own);
    Settings.Set("QK_MACHINE_GROUP", Group());
    LogWindowTest::SetUp();
  }
};

TEST_P(LogFileModes, LogFilesAreReadByTheirOwnerAndTheStoresGroupOnly) {
  OpenWindow(4096);
  const std::string error = window->Lists[llError].Path;
  const std::string debug = window->Lists[llDebug].Path;
  { std::ofstream(debug) << "old\r\n"; }
  ASSERT_EQ(0, chmod(debug.c_str(), 0644));
  Error("E1");
  window->AddDebugMessage(false, 2, "D1");
  for (const std::string& path : {error, debug}) {
    struct stat st {};
    ASSERT_EQ(0, stat(path.c_str(), &st)) << path;
    EXPECT_EQ(Mode(), st.st_mode & 07777) << path;
    EXPECT_EQ(getegid(), st.st_gid) << path;
  }
  window->FileSize = 64;  // the next lines rotate the error list
  for (int i = 0; i < 4; ++i) Error("rotated line " + std::to_string(i) + std::string(20, 'x'));
  struct stat st {};
  ASSERT_EQ(0, stat(error.c_str(), &st));
  EXPECT_EQ(Mode(), st.st_mode & 07777);
  CloseWindow();
}

INSTANTIATE_TEST_SUITE_P(StoresGroup, LogFileModes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Own" : "None"; });

TEST_F(LogWindowTest, CoreEntryPointsAndTheProjectManagersLinkReachTheWindow) {
  OpenWindow();
  qk_main::PLog = window;
  qk_main::PLog->AddEntry(qk_main::lkDebug, false, "via link");
  EXPECT_EQ("via link", window->Line(llDebug, 0));
  qk_main::ClearDebugList();
  EXPECT_EQ(0u, window->LineCount(llDebug));
  window->FileSize = 4096;
  window->AddSystemMessage(false, 1, "s");
  ASSERT_TRUE(fs::exists(window->Lists[llSystem].Path));
  qk_main::DeleteSystemFile();
  EXPECT_FALSE(fs::exists(window->Lists[llSystem].Path));
  CloseWindow();
  EXPECT_EQ(nullptr, qk_main::PLog);  // Done clears the pointer
  qk_main::ClearErrorList();          // without a window: nothing
}

}  // namespace
