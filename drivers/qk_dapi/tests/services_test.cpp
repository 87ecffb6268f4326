// The services of the driver API library: checksums, number texts, time
// through the framework's clock, parameter files, the log, and paths and
// files through a real application's redirection reached by the driver
// object's callback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "app_environment.h"
#include "qk_dapi/qk_dapi.h"
#include "qk_main/log.h"
#include "qk_serv/wave_player.h"
#include "rtbase/file.h"
#include "rtbase/textfile.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using qk_dapi::DWORD;

// The sums can be followed by hand for "abc": 0x61 + 0x62 + 0x63 = 0x126, so GetSUM keeps the low
// byte 0x26, GetSUM2 gives its two's complement 0x100 - 0x26 = 0xDA, and GetXOR gives 0x60. With a
// count of zero the results are the starting values, 0xFFFF for GetCRC_A001 and 0 for the others.
TEST(DapiChecksums, KnownValuesEmptyBuffersAndExactlyCountBytes) {
  const char digits[] = "123456789";
  const char abc[] = "abc";
  struct {
    const char* Data;
    DWORD Count;
    DWORD CrcA001, Crc1021;
    unsigned Sum, Sum2, Xor;
  } cases[] = {
      {digits, 9, 0x4B37, 0x31C3, 0xDD, 0x23, 0x31},
      {abc, 3, 0x5749, 0x9DD6, 0x26, 0xDA, 0x60},
      {abc, 0, 0xFFFF, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Data, c.Count));
    // The highest index plays no part: a wrong one changes nothing.
    for (DWORD high : {0u, c.Count, 1000u}) {
      EXPECT_EQ(c.CrcA001, qk_dapi::GetCRC_A001(high, c.Data, c.Count));
      EXPECT_EQ(c.Crc1021, qk_dapi::GetCRC_1021(high, c.Data, c.Count));
      EXPECT_EQ(c.Sum, qk_dapi::GetSUM(high, c.Data, c.Count));
      EXPECT_EQ(c.Sum2, qk_dapi::GetSUM2(high, c.Data, c.Count));
      EXPECT_EQ(c.Xor, qk_dapi::GetXOR(high, c.Data, c.Count));
    }
  }
  DWORD version = 0;
  qk_dapi::GetDAPIVersion(version);
  EXPECT_EQ(0x40000u, version);
}

// "1AH" is 1 * 16 + 10 = 26. Without the H the text is read as decimal, where "A" is no digit, and
// a lone "H" leaves no digits to read. "FFFFFFFFH" is the largest value a DWORD holds.
TEST(DapiNumbers, HexNeedsATrailingUpperCaseH) {
  struct {
    const char* Text;
    bool Ok;
    DWORD Value;
  } cases[] = {
      {"1AH", true, 26}, {"1A", false, 0}, {"10h", false, 0}, {"", false, 0},
      {"255", true, 255}, {"FFFFFFFFH", true, 0xFFFFFFFF}, {"-1", false, 0}, {"H", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // Starts as the opposite of the expected answer, so the check fails if the function leaves ok
    // unwritten.
    bool ok = !c.Ok;
    const DWORD v = qk_dapi::Hex_DecStrToCard(DWORD(std::strlen(c.Text)), c.Text, ok);
    EXPECT_EQ(c.Ok, ok);
    // The number is compared for accepted texts alone; a refused text sets no expectation on the
    // returned value.
    if (c.Ok) {
      EXPECT_EQ(c.Value, v);
    }
  }
  // The general form, never the engineering one.
  for (const auto& [x, want] : {std::pair<double, const char*>{123.25, "123.25"}, {1.5e20, "1.5E+20"}}) {
    char text[32] = {};
    bool ok = false;
    // The capacity is passed as the highest index, 31 for this 32-byte buffer. 1.5e20 tells the
    // two forms apart, since engineering notation would write it as 150E+18.
    qk_dapi::FRealToStr(x, 15, sizeof text - 1, text, ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(want, text);
  }
}

// The fixed clock supplies the time for the getters and records the setters' calls in Sets, so the
// system's own time is not touched.
TEST(DapiTime, HundredthsAndMillisecondsOnTheInstalledClock) {
  vtest::CFixedClock clock;
  clock.At(2026, 12, 18, 12, 30, 45, 678);
  DWORD h = 0, m = 0, s = 0, f = 0;
  qk_dapi::GetTime(h, m, s, f);
  // GetTime's last value is in hundredths and is cut, not rounded: 678 ms gives 67. GetTimeEx
  // below keeps the full 678.
  EXPECT_EQ((std::vector<DWORD>{12, 30, 45, 67}), (std::vector<DWORD>{h, m, s, f}));
  qk_dapi::GetTimeEx(h, m, s, f);
  EXPECT_EQ(678u, f);
  // Milliseconds since midnight: 12 * 3600 + 30 * 60 + 45 = 45045 seconds, times 1000, plus 678.
  EXPECT_EQ(45045678u, qk_dapi::GetTimeMS());
  DWORD y = 0, mo = 0, d = 0, wd = 0;
  qk_dapi::GetDate(y, mo, d, wd);
  // The fourth value is the day of the week; 18 December 2026 is a Friday, which is 5.
  EXPECT_EQ((std::vector<DWORD>{2026, 12, 18, 5}), (std::vector<DWORD>{y, mo, d, wd}));

  qk_dapi::SetTime(8, 9, 10, 67);
  qk_dapi::SetTimeEx(8, 9, 10, 678);
  qk_dapi::SetDate(2027, 1, 2);
  ASSERT_EQ(3u, clock.Sets.size());
  // The 67 hundredths given to SetTime reach the clock as 670 milliseconds, while SetTimeEx passes
  // its 678 through as it is.
  EXPECT_EQ(670, clock.Sets[0].wMilliseconds);
  EXPECT_EQ(10, clock.Sets[0].wSecond);
  EXPECT_EQ(678, clock.Sets[1].wMilliseconds);
  EXPECT_EQ(2027, clock.Sets[2].wYear);
  const DWORD t0 = qk_dapi::GetViewsTimeMS();
  usleep(20000);
  // The unsigned difference stays right even if the counter wraps between the two reads. The limit
  // is 15 for a sleep of 20 ms, which leaves room for a coarse counter.
  EXPECT_GE(qk_dapi::GetViewsTimeMS() - t0, 15u);
}

// A folder of files for one test.
class DapiFiles : public ::testing::Test {
 protected:
  fs::path dir_;
  void SetUp() override {
    // The process id and the test's name keep test programs that run at the same time out of each
    // other's folders.
    dir_ = fs::temp_directory_path() /
           ("qk_dapi_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned and opened.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  static rtbase::HFILE Open(const std::string& path) {
    return rtbase::FileOpenRead(DWORD(path.size()), path.c_str(), 0);
  }
};

// BEGIN is matched as a whole item: in "beginning begin z" the first word is passed over and the
// next item read is "z". "a begin" answers false although the word is there, because nothing
// follows it.
TEST_F(DapiFiles, SetAfterFirstBeginFindsAnyCaseAndFailsAtTheEnd) {
  struct {
    const char* Text;
    bool Found;
    const char* Rest;  // the next item after BEGIN
  } cases[] = {
      {"channels 4\nbegin\n  speed 12\nend\n", true, "speed"},
      {"x BeGiN y", true, "y"},
      {"nothing here\n", false, ""},
      {"", false, ""},
      {"a begin", false, ""},  // the first BEGIN is the file's last item
      {"beginning begin z", true, "z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const std::string path = Write("p.par", c.Text);
    rtbase::HFILE h = Open(path);
    ASSERT_NE(rtbase::INVALID_FILE, h);
    EXPECT_EQ(c.Found, qk_dapi::SetAfterFirstBegin(h));
    if (c.Found) {
      char item[64] = {};
      // Reading the next item shows where the function left the file position, which must be just
      // behind the BEGIN it found.
      rtbase::RdItem(h, 63, item);
      EXPECT_STREQ(c.Rest, item);
    }
    rtbase::FileClose(h);
  }
}

TEST_F(DapiFiles, WriteLineEndsWithCrLf) {
  const std::string path = (dir_ / "out.txt").string();
  rtbase::HFILE h = rtbase::FileCreate(DWORD(path.size()), path.c_str(), 0);
  ASSERT_NE(rtbase::INVALID_FILE, h);
  // The first number is the highest index, so 4 lets five characters through, "abcde". In the next
  // call 10 lies beyond the text, and the line ends at the terminating zero.
  qk_dapi::WriteLine(h, 4, "abcdefgh");
  qk_dapi::WriteLine(h, 10, "x");
  rtbase::FileClose(h);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ("abcde\r\nx\r\n", std::string(std::istreambuf_iterator<char>(in), {}));
}

TEST(DapiLog, KindsGoToTheirListsAndWideTextIsConverted) {
  qk_main::TakeLogEntries();
  qk_dapi::AddLogMessage(qk_dapi::lmMessage, true, 4, "messages");
  qk_dapi::AddLogMessage(qk_dapi::lmError, false, 255, "error");
  qk_dapi::AddLogMessage(qk_dapi::lmDebug, false, 255, "debug");
  // Kind 3 belongs to no list and is dropped, which is why the six calls leave five entries.
  qk_dapi::AddLogMessage(3, false, 255, "nothing");
  AddLogMessageA(qk_dapi::lmError, 0, 255, "narrow");
  AddLogMessageW(qk_dapi::lmMessage, 0, 255, u"Přehled čidel");
  const auto entries = qk_main::TakeLogEntries();
  ASSERT_EQ(5u, entries.size());
  // The highest index 4 cuts "messages" after five characters.
  EXPECT_EQ("messa", entries[0].Text);
  // The true passed with this message shows up as bit 0 of the flag, beside the bits of the kind.
  EXPECT_EQ(qk_main::kLogMessage | 1u, entries[0].Flag);
  EXPECT_EQ("error", entries[1].Text);
  EXPECT_EQ(0u, entries[1].Flag);
  EXPECT_EQ("debug", entries[2].Text);
  EXPECT_EQ(qk_main::kLogDebug, entries[2].Flag);
  EXPECT_EQ("narrow", entries[3].Text);
  // The UTF-16 text must arrive in the same encoding as the _cz literal, since the entries hold
  // single-byte text.
  EXPECT_EQ(std::string("Přehled čidel"_cz), entries[4].Text);
}

// A player of the core's that keeps what it is asked.
class CRecordingPlayer final : public qk_serv::CDWWavePlayer {
 public:
  using qk_serv::CDWWavePlayer::PlayWaveFile;
  std::uint32_t PlayWaveFile(std::uint32_t high, const char* name) override {
    // The highest index becomes a length by adding one, and strnlen stops earlier at a terminating
    // zero, so no byte beyond the permitted range is read.
    Names.emplace_back(name, ::strnlen(name, high + 1));
    return Answer;
  }
  void StopWave() override { ++Stops; }
  std::vector<std::string> Names;
  int Stops = 0;
  std::uint32_t Answer = 0;
};

TEST(DapiWave, PlaysOnTheCoresPlayerWithTheNameAsGiven) {
  CRecordingPlayer player;
  player.Answer = 7;
  // The player is a local object while WavePlayer is global, so the earlier pointer is kept and
  // put back before this object goes out of scope.
  qk_serv::CDWWavePlayer* const before = qk_main::WavePlayer;
  qk_main::WavePlayer = &player;
  // Index 8 is the last "v" of "sub/a.wav", so the words after it must not reach the player.
  const DWORD result = qk_dapi::PlayWaveFile(8, "sub/a.wav and more");
  qk_dapi::StopWave();
  qk_main::WavePlayer = before;
  EXPECT_EQ(7u, result) << "the player's answer";
  EXPECT_EQ(std::vector<std::string>{"sub/a.wav"}, player.Names) << "no redirection, cut at the highest index";
  EXPECT_EQ(1, player.Stops);
}

// A path of the redirection (Windows separators) in the native form.
std::string Native(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

TEST_F(DapiFiles, PathsAndFilesGoThroughTheApplicationsRedirection) {
  fs::create_directories(dir_ / "params");
  fs::create_directories(dir_ / "new");
  Write("params/plant.par", "begin\nend\n");
  // The pattern for *.par lists two folders and *.log has one. The folder names are relative, and
  // the paths expected below place them beside the redirection file.
  Write("app.red", "*.par = params; new\n*.log = new\n");
  dapi_test::TApplication app((dir_ / "app.red").string());
  // This number is what a driver holds as its driver object; the path and file services below find
  // the application's redirection through it.
  const DWORD env = app.Environment();
  ASSERT_NE(0u, env);

  char path[qk_dapi::kPathHigh + 1] = "";
  EXPECT_TRUE(qk_dapi::FindPath(env, 9, "plant.par", qk_dapi::kPathHigh, path));
  EXPECT_EQ((dir_ / "params" / "plant.par").string(), Native(path));
  char small[11] = "";
  EXPECT_TRUE(qk_dapi::FindPath(env, 9, "plant.par", 10, small));
  // Both strings are built with an explicit length of 11, because small is filled to its last byte
  // and reading it as a C string would run past its end.
  EXPECT_EQ(std::string(path, 11), std::string(small, 11)) << "cut at the caller's capacity (full, no terminator)";
  EXPECT_FALSE(qk_dapi::FindPath(env, 8, "none.par", qk_dapi::kPathHigh, path));
  // FindNewPath answers for a file that does not exist yet; run.log is first created by RedCreate
  // further down.
  EXPECT_TRUE(qk_dapi::FindNewPath(env, 7, "run.log", qk_dapi::kPathHigh, path));
  EXPECT_EQ((dir_ / "new" / "run.log").string(), Native(path));

  qk_dapi::TFileHandle f = qk_dapi::OpenParamFile(env, 9, "plant.par");
  ASSERT_NE(qk_dapi::kInvalidFile, f);
  EXPECT_TRUE(qk_dapi::SetAfterFirstBegin(f));
  rtbase::FileClose(static_cast<rtbase::HFILE>(f));

  qk_dapi::TFileHandle out = qk_dapi::RedCreate(env, 7, "run.log", 0);
  ASSERT_NE(qk_dapi::kInvalidFile, out);
  // RedIOresult tells how the Red call just before it went: 0 here, and nonzero after the failed
  // RedOpen of the erased file. It has to be read before another such call.
  EXPECT_EQ(0u, qk_dapi::RedIOresult());
  qk_dapi::WriteLine(out, 2, "ok");
  rtbase::FileClose(static_cast<rtbase::HFILE>(out));
  EXPECT_TRUE(fs::exists(dir_ / "new" / "run.log"));
  qk_dapi::TFileHandle rw = qk_dapi::RedOpenRW(env, 7, "run.log", 0);
  ASSERT_NE(qk_dapi::kInvalidFile, rw);
  rtbase::FileClose(static_cast<rtbase::HFILE>(rw));
  // The handles from RedCreate and RedOpenRW are both closed by now, so the erase works on a file
  // this test no longer holds open.
  qk_dapi::RedErase(env, 7, "run.log");
  EXPECT_FALSE(fs::exists(dir_ / "new" / "run.log"));
  EXPECT_EQ(qk_dapi::kInvalidFile, qk_dapi::RedOpen(env, 7, "run.log", 0));
  EXPECT_NE(0u, qk_dapi::RedIOresult());

  char name[64] = "report.txt";
  // The name is edited in place, and 63 is the highest index of its 64-byte buffer. The calls
  // below build on one another: "report.csv" loses its extension and then gets ".dat".
  qk_dapi::ChangeExtension(env, 63, name, 3, "csv");
  EXPECT_STREQ("report.csv", name);
  EXPECT_TRUE(qk_dapi::IsExtension(env, 63, name, 3, "CSV"));
  qk_dapi::RemoveExtension(env, 63, name);
  EXPECT_STREQ("report", name);
  qk_dapi::AddExtension(env, 63, name, 3, "dat");
  EXPECT_STREQ("report.dat", name);
  char dir[128] = "", file[64] = "";
  const std::string full = (dir_ / "params" / "plant.par").string();
  qk_dapi::SplitPath(env, DWORD(full.size()), full.c_str(), 127, dir, 63, file);
  EXPECT_STREQ("plant.par", file);
  char joined[qk_dapi::kPathHigh + 1] = "";
  // Joins the folder just as SplitPath returned it, so the pair must give back the full path
  // whatever SplitPath does with the separator between the two parts.
  qk_dapi::MakePath(env, qk_dapi::kPathHigh, joined, DWORD(std::strlen(dir)), dir, 9, "plant.par");
  EXPECT_EQ(full, Native(joined));
  char expanded[qk_dapi::kPathHigh + 1] = "";
  // The path holds "params/../params", which ExpandPath has to reduce to a single "params".
  const std::string dotted = (dir_ / "params" / ".." / "params" / "plant.par").string();
  qk_dapi::ExpandPath(env, DWORD(dotted.size()), dotted.c_str(), qk_dapi::kPathHigh, expanded);
  EXPECT_EQ(full, Native(expanded));
}

TEST(DapiFilesWithoutApplication, AnUnknownEnvironmentOpensNothing) {
  constexpr DWORD kUnknown = 0x7FFFFFF0;
  EXPECT_EQ(qk_dapi::kInvalidFile, qk_dapi::RedOpen(kUnknown, 5, "x.par", 0));
  EXPECT_EQ(qk_dapi::kInvalidFile, qk_dapi::OpenParamFile(kUnknown, 5, "x.par"));
  // The known text shows that neither FindPath nor ExpandPath writes to the caller's buffer when
  // the environment is unknown.
  char path[16] = "keep";
  EXPECT_FALSE(qk_dapi::FindPath(kUnknown, 5, "x.par", 15, path));
  qk_dapi::ExpandPath(kUnknown, 5, "x.par", 15, path);
  EXPECT_STREQ("keep", path);
}

}  // namespace
