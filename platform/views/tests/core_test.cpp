/*
 * Checks the core services that keep their state for the whole process: run path, registry root,
 * clock, settings and event queue. Because the tests share that state, those that change the run
 * path or the registry root put it back before they end, and the settings test works in a
 * temporary home folder. Values that differ from run to run, such as today's date, are checked by
 * parsing or comparing them with each other, and exact values are checked against an installed
 * fixed clock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "views/vcore.h"
#include "views/vdate.h"
#include "views/vini.h"
#include "views/vtest.h"

namespace {

TEST(Core, RunPathIsTheExecutablesFolderUnlessSet) {
  // Read before this test sets anything, so it is the default that the empty string must bring
  // back at the end.
  const std::string own = vcore::RunPath();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ('/', own.back());
  EXPECT_TRUE(std::filesystem::exists(own + std::filesystem::read_symlink("/proc/self/exe").filename().string()));
  vcore::SetRunPath(QK_RUN_DIR);
  // The closing slash is added to a path given without one.
  EXPECT_EQ(std::string(QK_RUN_DIR) + "/", vcore::RunPath());
  EXPECT_EQ(vcore::RunPath(), vcore::ExecPath());
  vcore::SetRunPath("");
  EXPECT_EQ(own, vcore::RunPath());
}

// A path handed out stays valid while another thread sets a new one.
TEST(Core, RunPathReadWhileAnotherThreadSetsIt) {
  const std::string own = vcore::RunPath();
  // Both end in a slash and must come back unchanged, so no second slash may be added.
  const std::string a = "/opt/quorvik/first/run/directory/", b = "/opt/quorvik/second/run/directory/";
  std::atomic<bool> stop{false};
  std::thread setter([&] {
    for (int i = 0; i < 20000 && !stop; ++i) vcore::SetRunPath(i % 2 ? a : b);
  });
  for (int i = 0; i < 20000; ++i) {
    // Bound as a reference on purpose: the setter can replace the path between this line and the
    // copy, which is the moment under test.
    const std::string& p = vcore::RunPath();
    const std::string copy = p;  // reads the text behind the reference
    ASSERT_TRUE(copy == a || copy == b || copy == own) << copy;
  }
  stop = true;
  setter.join();
  // Reset after the join, or the setter could still overwrite it.
  vcore::SetRunPath("");
  EXPECT_EQ(own, vcore::RunPath());
}

TEST(Core, RegistryPathsHangBelowTheRoot) {
  const std::string root = vcore::GetRegistryIniRoot();
  EXPECT_EQ("SOFTWARE\\Brindlecote Instruments\\Quorvik Lab DEV", root);
  EXPECT_EQ(root + "\\5.0", vcore::GetRegistryIniPath(0));
  EXPECT_EQ(root + "\\5.0\\IDE", vcore::GetRegistryIniPath(4));
  EXPECT_NE(vcore::GetRegistryIniPath(100), vcore::GetRegistryIniPath(101));
  EXPECT_NE(vcore::GetRegistryIniPath(7), vcore::GetRegistryIniPath(8));
  // Ten characters and the terminator: "SOFTWARE" is 8, the backslash the 9th and "B" the 10th,
  // where the text is cut.
  char small[11];
  vcore::GetRegistryIniPath(0, 10, small);
  EXPECT_EQ("SOFTWARE\\B", std::string(small));
  // The root ends in a backslash here, yet the path below has a single one before "5.0".
  vcore::SetRegistryIniRoot("SOFTWARE\\Brindlecote Instruments\\Quorvik Lab RUN\\");
  EXPECT_EQ("SOFTWARE\\Brindlecote Instruments\\Quorvik Lab RUN\\5.0", vcore::GetRegistryIniPath());
  vcore::SetRegistryIniRoot(root);
}

TEST(Core, DateAndTimeTexts) {
  EXPECT_EQ("05.03.1990", vcore::FormatDate(nullptr, 5, 3, 1990));
  // The four-letter year must be recognised as a whole, or 1990 would come out as two short years,
  // "9090".
  EXPECT_EQ("1990-03-05 (90)", vcore::FormatDate("YYYY-MM-DD (YY)", 5, 3, 1990));
  EXPECT_EQ("07:08:09", vcore::FormatTime("", 7, 8, 9));
  // The 7 is plain text of the pattern, not the hour, and a single h is no field; only mm is
  // replaced.
  EXPECT_EQ("7h 08", vcore::FormatTime("7h mm", 7, 8, 9));
  char buf[11];
  vcore::GetDateStr(0, "", 10, buf);
  int d, m, y;
  EXPECT_TRUE(vdate::DateStringToDMY(buf, d, m, y));
  vcore::GetTimeStr(0, nullptr, 10, buf);
  int t;
  EXPECT_TRUE(vdate::TimeStringToTime(buf, t));
}

TEST(Core, ClockPartsAgree) {
  int y, mo, d, wd, h, mi, s, ms;
  vcore::GetDate(y, mo, d, wd);
  EXPECT_TRUE(vdate::ValidDate(d, mo, y));
  EXPECT_EQ(vdate::DayOfWeek(vdate::DMYtoDate(d, mo, y)), wd);
  vcore::GetTime(h, mi, s, ms);
  // A seconds value above 59, as in a leap second, is checked as 59.
  EXPECT_TRUE(vdate::ValidTime(h, mi, s > 59 ? 59 : s));
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 1000);
  const std::uint32_t t = vcore::GetTimeMS();
  EXPECT_LT(t, 86400000u);
  // The differences are unsigned. With parts at 86399990 and t at 5 just after midnight, t -
  // fromParts wraps to a huge number, but fromParts - t is 86399985, above 86398000, so the second
  // test accepts it.
  const std::uint32_t fromParts = static_cast<std::uint32_t>(vdate::HMStoTime(h, mi, s) * 1000 + ms);
  // Taken a moment apart; allow for midnight in between.
  EXPECT_TRUE(t - fromParts < 2000 || fromParts - t > 86400000u - 2000);
}

}  // namespace

#include <unistd.h>

#include <cstdlib>

#include "qk/cp1250.h"
#include "views/vini.h"

namespace {

using namespace qk::literals;

TEST(Core, AnInstalledClockIsReadAndReceivesWhatIsSet) {
  vtest::CFixedClock clock;
  clock.At(2024, 3, 3, 12, 0, 0, 500);  // a Sunday
  std::int32_t y, mo, d, wd, h, mi, s, ms;
  vcore::GetDate(y, mo, d, wd);
  vcore::GetTime(h, mi, s, ms);
  EXPECT_EQ((std::vector<std::int32_t>{2024, 3, 3, 0, 12, 0, 0, 500}), (std::vector<std::int32_t>{y, mo, d, wd, h, mi, s, ms}));
  // Noon is 43200 seconds, so 43200000 ms plus the 500.
  EXPECT_EQ(43200500u, vcore::GetTimeMS());
  clock.At(2024, 3, 4);
  vcore::GetDate(y, mo, d, wd);
  EXPECT_EQ(1, wd) << "Monday";

  // Distinct values in each part, so the half that a set call should leave alone can be recognised
  // in what the clock receives.
  clock.At(2024, 3, 4, 8, 30, 15, 250);
  ASSERT_TRUE(vcore::SetDate(2000, 2, 29));
  // The last argument counts hundredths of a second: 7 arrives as 70 ms, and 100 is refused below.
  // SetTimeMS takes milliseconds, so 999 passes unchanged and 1000 is refused.
  ASSERT_TRUE(vcore::SetTime(23, 59, 58, 7));
  ASSERT_EQ(2u, clock.Sets.size());
  const w32::SYSTEMTIME& date = clock.Sets[0];
  EXPECT_EQ((std::vector<int>{2000, 2, 29, 8, 30, 15, 250}),
            (std::vector<int>{date.wYear, date.wMonth, date.wDay, date.wHour, date.wMinute, date.wSecond,
                              date.wMilliseconds}))
      << "the time of day stays";
  // The date is 2024-03-04, not the 2000-02-29 set just before: SetTime takes it from the clock,
  // which only recorded that call.
  const w32::SYSTEMTIME& time = clock.Sets[1];
  EXPECT_EQ((std::vector<int>{2024, 3, 4, 23, 59, 58, 70}),
            (std::vector<int>{time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
                              time.wMilliseconds}))
      << "the date stays";
  EXPECT_EQ(2024, clock.Time.wYear) << "the clock itself does not move";

  // Out of range: nothing is set.
  EXPECT_FALSE(vcore::SetDate(2001, 2, 29));
  EXPECT_FALSE(vcore::SetDate(2001, 13, 1));
  EXPECT_FALSE(vcore::SetDate(1600, 1, 1));
  EXPECT_FALSE(vcore::SetTime(24, 0, 0, 0));
  EXPECT_FALSE(vcore::SetTime(0, 60, 0, 0));
  EXPECT_FALSE(vcore::SetTime(0, 0, 0, 100));
  EXPECT_FALSE(vcore::SetTimeMS(0, 0, 0, 1000));
  // Still two entries, so no refused call reached the clock.
  EXPECT_EQ(2u, clock.Sets.size());
  ASSERT_TRUE(vcore::SetTimeMS(1, 2, 3, 999));
  ASSERT_EQ(3u, clock.Sets.size());
  EXPECT_EQ(999, clock.Sets[2].wMilliseconds);
}

TEST(Core, HeadlessBeepIsALogLine) {
  testing::internal::CaptureStderr();
  vcore::MessageBeep(vcore::kSimpleBeep);
  EXPECT_EQ("QK beep: 4294967295\n", testing::internal::GetCapturedStderr());
}

TEST(Core, IniBaseKeepsSectionsInTheUsersRegistry) {
  // The process id keeps runs at the same time out of each other's folder.
  const auto home = std::filesystem::temp_directory_path() / ("views_ini_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  ::setenv("QK_HOME", home.c_str(), 1);
  vcore::CIniBase& ini = vcore::IniBase;
  EXPECT_EQ("Arial", ini.ReadString("views", "system_font_family", "Arial"));
  EXPECT_TRUE(ini.WriteBool("qk_setup", "dv_read_only", true));
  EXPECT_EQ("TRUE", ini.ReadString("qk_setup", "dv_read_only"));
  // The default is the opposite of the stored value here and in the next read, so falling back to
  // it would fail the test.
  EXPECT_TRUE(ini.ReadBool("qk_setup", "dv_read_only", false));
  EXPECT_TRUE(ini.WriteBool("qk_setup", "dv_read_only", false));
  EXPECT_FALSE(ini.ReadBool("qk_setup", "dv_read_only", true));
  EXPECT_TRUE(ini.WriteString("views", "system_font_family", "Tahoma žluťoučký"_cz));
  EXPECT_EQ(std::string("Tahoma žluťoučký"_cz), ini.ReadString("views", "system_font_family"));
  EXPECT_TRUE(ini.WriteInt("views", "size", -12));
  EXPECT_EQ(-12, ini.ReadInt("views", "size", 0));
  // Text that is no number or truth value gives the default.
  EXPECT_EQ(5, ini.ReadInt("views", "system_font_family", 5));
  EXPECT_TRUE(ini.ReadBool("views", "system_font_family", true));
  EXPECT_TRUE(ini.DeleteKey("views", "size"));
  EXPECT_EQ(7, ini.ReadInt("views", "size", 7));
  // The values live in the user's hive under the settings key.
  std::ifstream hive(home / "registry" / "HKEY_CURRENT_USER.reg");
  std::stringstream text;
  text << hive.rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("qk_setup"));
  ::unsetenv("QK_HOME");
  std::filesystem::remove_all(home);
}

TEST(Core, IniScannerReadsAndWritesASettingsFileOfItsOwn) {
  const auto dir = std::filesystem::temp_directory_path() / ("views_iniscan_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "sheet.ini").string();
  {
    vcore::CIniScanner ini;  // a file that does not exist yet starts empty
    ASSERT_TRUE(ini.Open(std::uint32_t(path.size()), path.c_str()));
    // SetSection only selects an existing section; CreateSection has to add it first.
    EXPECT_FALSE(ini.SetSection(5, "Fonts"));
    ASSERT_TRUE(ini.CreateSection(5, "Fonts"));
    ASSERT_TRUE(ini.SetKeyStr(6, "font_0", 80, "008_Arial (Středoevropské)"_cz));
    ASSERT_TRUE(ini.Save());
    ini.Done();
  }
  {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Compared byte for byte: CR LF line ends and a space on each side of the equals sign, which
    // the reader below strips again.
    EXPECT_EQ(std::string("[Fonts]\r\nfont_0 = 008_Arial (Středoevropské)\r\n"_cz), text.str());
  }
  vcore::CIniScanner ini;
  ASSERT_TRUE(ini.Open(std::uint32_t(path.size()), path.c_str()));
  ASSERT_TRUE(ini.SetSection(5, "Fonts"));
  // One byte more than the limits of 32 and 80 passed below, for the terminator.
  char name[33], value[81];
  ASSERT_TRUE(ini.GetFirstKey(32, name, 80, value));
  EXPECT_STREQ("font_0", name);
  EXPECT_STREQ("008_Arial (Středoevropské)"_cz, value);
  ini.Done();
  // A folder of that name is no file to read.
  const std::string folder = dir.string();
  // Unlike a missing file, which opens as empty, an existing path that cannot be read as a file
  // must fail.
  EXPECT_FALSE(vcore::CIniScanner().Open(std::uint32_t(folder.size()), folder.c_str()));
  std::filesystem::remove_all(dir);
}

}  // namespace

#include "views/view.h"
#include "w32/sync.h"

namespace {

// Threads that wait for the GUI to be idle can use the event without a GUI.
TEST(Core, IdleEventExistsWithoutTheGui) {
  ASSERT_NE(nullptr, view::IdleEvent);
  EXPECT_TRUE(w32::SetEvent(view::IdleEvent));
  // A timeout of 0 only polls, so an event that is not set gives WAIT_TIMEOUT instead of blocking
  // the test.
  EXPECT_EQ(w32::WAIT_OBJECT_0, w32::WaitForSingleObject(view::IdleEvent, 0));
  EXPECT_TRUE(w32::ResetEvent(view::IdleEvent));
  EXPECT_EQ(w32::WAIT_TIMEOUT, w32::WaitForSingleObject(view::IdleEvent, 0));
  // Events made before the GUI exists wait in the queue.
  view::CEventHandler h;
  // The queued event points to h as its target, so it must be fetched while h is alive.
  h.MakeEvent(vcore::evCommand, 5);
  vcore::TEvent ev;
  ASSERT_TRUE(vcore::PeekEventQueue(ev));
  EXPECT_EQ(5u, ev.Code);
  EXPECT_EQ(&h, ev.Target);
  EXPECT_FALSE(view::IsGuiThread());
}

}  // namespace

// These tests need a process of their own (what they check happens once a
// process), so the file is a test program of its own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
