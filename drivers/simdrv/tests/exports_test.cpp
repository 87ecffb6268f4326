// The library's exports as the kernel calls them: component information,
// Check, the procedure GetVersion, the order of Init with its callbacks,
// the driver commands, and the instance numbers through Done and
// DisposeDriver.
#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "generator_testutil.h"
#include "qk/cp1250.h"
#include "qk_drv/driver_abi.h"
#include "qk_err/messages.h"
#include "simdrv/signal_generator.h"
#include "views/vtest.h"
#include "views/view.h"

using qk::BOOL;
using qk::DWORD;
using qk_def::TUTCStamp;
using qk_def::TValue;
using namespace simdrv_test;

namespace {

namespace fs = std::filesystem;
using simdrv::CSignalGenerator;


// The value only points at the caller's characters, and the length is taken as given, without
// looking for a terminator. In a result value the same two fields state the capacity and the
// buffer to fill.
TValue TextValue(DWORD length, void* chars) {
  TValue v{};
  v.Type = qk_def::vtDrvString;
  v.DrvCount = length;
  v.DrvChars = chars;
  return v;
}

// Each test gets its own folder with a small valid parameter file, and a clock standing at
// 12:00:00.000. Tests may change file before calling Start, which passes it on to Init.
class GeneratorExports : public ::testing::Test {
 protected:
  fs::path dir;
  std::string file;
  vtest::CFixedClock clock;
  void SetUp() override {
    view::Init_();
    clock.At(2026, 12, 18, 12, 0, 0, 0);
    dir = TestFolder("exports");
    file = (dir / "gen.par").string();
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Init reads it. Binary mode keeps the CR LF line ends as written.
    std::ofstream(file, std::ios::binary) << "BEGIN\r\n  SAW_MIN 1\r\n  SAW_MAX 2\r\n  SAW_PERIOD 10\r\nEND.\r\n";
    // These two are shared by the tests in this program, so what an earlier test left would spoil
    // the comparison of the callback order.
    CallbackCodes.clear();
    Background = nullptr;
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed removal here instead of throwing out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // MakeDriver and Init with the driver's name in the message buffer.
  DWORD Start(const std::string& name, BOOL& ok, char* message, qk_drv::TDriverCallback callback = nullptr) {
    const DWORD instance = MakeDriver();
    // The message buffer works both ways: Init takes the driver's name from it and may put its
    // error message there.
    std::strcpy(message, name.c_str());
    // The 3 ends up in the generator's AccessLevel. The context is passed only together with a
    // callback.
    ok = Init(instance, kFileHigh, file.c_str(), kMessageHigh, message, 3, 1, callback ? kContext : 0, callback);
    return instance;
  }
};

TEST_F(GeneratorExports, ComponentInformationAndCheck) {
  EXPECT_EQ(0x00040001u, Version());
  char text[64] = "";
  GetDriverInfo(sizeof text - 1, text);
  EXPECT_STREQ("Virtuální generátor v.5.1.0"_cz, text);
  char small[8] = "#######";
  // The first argument is the highest index, not a length: 5 lets six characters through, at 0 to
  // 5. In the single-byte Czech encoding that is exactly "Virtuá", and index 6 keeps its '#'.
  GetDriverInfo(5, small);
  EXPECT_EQ(std::string("Virtuá"_cz), std::string(small, 6)) << "cut at its capacity";
  EXPECT_EQ('#', small[6]) << "a full text has no terminator";

  char message[kMessageHigh + 1] = "";
  EXPECT_FALSE(Check(kMessageHigh, message, 5, 1, 0, 3, 0));
  EXPECT_STREQ(qk_err_::_Wrong_API_version, message);
  for (DWORD minor : {0u, 2u, 99u}) EXPECT_TRUE(Check(kMessageHigh, message, 0, 0, 0, 4, minor)) << minor;
}

TEST_F(GeneratorExports, GetVersionAnswersItsNameOnly) {
  BOOL ok = 0;
  char message[kMessageHigh + 1];
  const DWORD instance = Start("GEN", ok, message);
  ASSERT_TRUE(ok) << message;
  char name[] = "GetVersion", prefix[] = "GetVers", lower[] = "getversion";
  const char* info = "Virtuální generátor v.5.1.0"_cz;
  char out[64];
  // Answers means that the name was recognised, which includes the case whose buffer is too small.
  // The information has 27 characters, so 27 is the smallest capacity that fits and 26 the largest
  // that does not. "GetVersion" with length 7 counts as "GetVers", whatever follows in memory.
  const struct {
    const char* Case;
    TValue Name;
    DWORD Capacity;
    bool Answers;
  } cases[] = {
      {"room for 27", TextValue(10, name), 27, true},
      {"room for 26", TextValue(10, name), 26, true},
      {"a prefix", TextValue(7, prefix), 64, false},
      {"another case", TextValue(10, lower), 64, false},
      {"the name in a longer text", TextValue(7, name), 64, false},
      {"no name", TextValue(0, name), 64, false},
      {"a null name", TextValue(10, nullptr), 64, false},
      {"a number", LongReal(1), 64, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // Refilling before each case keeps the answer of the previous one from passing for a new
    // write.
    std::memset(out, '#', sizeof out);
    TValue result = TextValue(c.Capacity, out);
    QueryProc3(instance, c.Name, LongReal(0), &result);
    if (!c.Answers) {
      EXPECT_EQ(c.Capacity, result.DrvCount);
      EXPECT_EQ(out, result.DrvChars);
      EXPECT_EQ('#', out[0]);
    } else if (c.Capacity >= 27) {
      EXPECT_EQ(27u, result.DrvCount);
      EXPECT_EQ(std::string(info), std::string(out, 27));
      EXPECT_EQ('#', out[27]) << "no terminator";
    } else {
      // A buffer that is too small gets no shortened text: the count gives the length needed and
      // the pointer becomes null, which tells this case from a real answer.
      EXPECT_EQ(27u, result.DrvCount);
      EXPECT_EQ(nullptr, result.DrvChars);
    }
  }
  // A result that is not a text is left.
  TValue number = LongReal(5);
  QueryProc3(instance, TextValue(10, name), LongReal(0), &number);
  EXPECT_EQ(5.0, number.LongReal);
  Done(instance);
  DisposeDriver(instance);
}

TEST_F(GeneratorExports, InitRunsItsStepsInOrder) {
  view::CBackground background;
  Background = view::PBackground ? view::PBackground : &background;
  // Counted before Init, so that the comparison after Done shows that the generator added no
  // lasting child.
  const std::size_t children = Background->Children().size();
  BOOL ok = 0;
  char message[kMessageHigh + 1];
  const std::string longName(100, 'G');
  const DWORD instance = Start(longName, ok, message, &BackgroundCallback);
  ASSERT_TRUE(ok) << message;
  // Comparing the whole vector checks the order and also that no other callback was made.
  EXPECT_EQ((std::vector<DWORD>{qk_drv::cbGetCompiler, qk_drv::cbGetView}), CallbackCodes);
  CSignalGenerator* gen = simdrv::Instances().Find(instance);
  ASSERT_NE(nullptr, gen);
  EXPECT_EQ(longName.substr(0, 80), std::string(gen->Name, 80)) << "the name is cut at 80 characters";
  EXPECT_EQ(3u, gen->AccessLevel);
  EXPECT_EQ(0u, gen->LoginLevel);
  EXPECT_EQ(file, gen->ParameterFile);
  EXPECT_EQ(vwin::CreateTitleString(gen->Name, file.c_str(), false, simdrv::kTitleHigh), gen->WinTitle());
  EXPECT_EQ(2.0, gen->Parameters[simdrv::prSawMax]);
  EXPECT_EQ(Background, gen->Owner) << "registered in the application's background view";
  EXPECT_TRUE(gen->IsSetUp());
  // Background events reach it through the framework's idle events.
  // (the clock stands still, so every one is counted).
  const DWORD before = gen->EventCount;
  QTimer watch;
  // Without the limit of 5 s, a generator that gets no background events would keep Run going, and
  // the test would hang instead of failing.
  const std::int64_t until = vtest::NowMs() + 5000;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (gen->EventCount != before || vtest::NowMs() > until) view::Quit();
  });
  watch.start(10);
  view::Run();
  EXPECT_NE(before, gen->EventCount);

  // The commands of the kernel.
  DriverProc(instance, simdrv::dpHide, 0, 0, 0, 0);
  EXPECT_FALSE(gen->IsVisible());
  DriverProc(instance, simdrv::dpShow, 0, 0, 0, 0);
  EXPECT_TRUE(gen->IsVisible());
  DriverProc(instance, simdrv::dpMinimize, 0, 0, 0, 0);
  EXPECT_EQ(vwin::wstMinimized, gen->WinState());
  DriverProc(instance, simdrv::dpRestore, 0, 0, 0, 0);
  EXPECT_EQ(vwin::wstNormal, gen->WinState());
  DriverProc(instance, simdrv::dpRectangle, 20, 30, 400, 200);
  EXPECT_EQ(20, gen->Rect.x);
  EXPECT_EQ(30, gen->Rect.y);
  EXPECT_EQ(400, gen->Rect.w);
  EXPECT_EQ(200, gen->Rect.h);
  // The largest DWORD shows that the level keeps all its 32 bits on the way.
  DriverProc(instance, simdrv::dpLogin, 0xFFFFFFFF, 0, 0, 0);
  EXPECT_EQ(0xFFFFFFFFu, gen->LoginLevel);
  // No expectation follows; the call just has to return.
  DriverProc(instance, 77, 0, 0, 0, 0);

  Done(instance);
  // The number is unknown as soon as Done returns, before DisposeDriver is called.
  EXPECT_EQ(nullptr, simdrv::Instances().Find(instance));
  EXPECT_EQ(children, Background->Children().size()) << "the window left the background view";
  DisposeDriver(instance);
}

TEST_F(GeneratorExports, AMissingFileFailsInitWithTheReadersMessage) {
  file = (dir / "nosuch.par").string();
  // Starts as true, so the false below has to come from Init.
  BOOL ok = 1;
  char message[kMessageHigh + 1];
  const DWORD instance = Start("GEN", ok, message);
  EXPECT_FALSE(ok);
  EXPECT_STREQ("GEN: Nenalezen soubor parametrů"_cz, message);
  // A failed Init leaves the instance registered but not set up, so the caller still has to end it
  // with Done and DisposeDriver.
  CSignalGenerator* gen = simdrv::Instances().Find(instance);
  ASSERT_NE(nullptr, gen);
  EXPECT_FALSE(gen->IsSetUp());
  DriverProc(instance, simdrv::dpShow, 0, 0, 0, 0);  // no window to show
  Done(instance);
  DisposeDriver(instance);
}

TEST_F(GeneratorExports, DoneEndsTheNumberAndLaterCallsDoNothing) {
  BOOL ok = 0;
  char message[kMessageHigh + 1];
  const DWORD instance = Start("GEN", ok, message);
  ASSERT_TRUE(ok) << message;
  // The 9 shows that the zero was really written and was not there before.
  DWORD status = 9;
  EXPECT_TRUE(InputFinalized(instance, 1, &status));
  EXPECT_EQ(0u, status);
  status = 9;
  EXPECT_TRUE(OutputFinalized(instance, 99, &status));
  EXPECT_EQ(0u, status);
  TValue v = LongReal(-1);
  TUTCStamp stamp{};
  GetInput2(instance, simdrv::chHour, &v, &status, &stamp);
  EXPECT_EQ(12.0, v.LongReal);
  EXPECT_EQ(simdrv::kInputStatus, status);
  // At 12:00 the minute reads 0, so -1 tells a real reading from an untouched value.
  v = LongReal(-1);
  GetInput(instance, simdrv::chMinute, &v);
  EXPECT_EQ(0.0, v.LongReal);
  // 65536 + 440 has a duration of 1 in its high 16 bits, so a tone is started before Done ends the
  // instance.
  OutputRequest(instance, simdrv::chTone, LongReal(65536 + 440));

  Done(instance);
  DisposeDriver(instance);
  // Every export given the released number, 0 or a number never given
  // does nothing or answers FALSE.
  for (DWORD n : {instance, 0u, instance + 1000}) {
    SCOPED_TRACE(n);
    // Set again for each number; the one check after both reads then covers GetInput2 and
    // GetInput.
    v = LongReal(-1);
    GetInput2(n, simdrv::chHour, &v, &status, &stamp);
    GetInput(n, simdrv::chHour, &v);
    EXPECT_EQ(-1.0, v.LongReal);
    EXPECT_FALSE(InputFinalized(n, 1, &status));
    EXPECT_FALSE(OutputFinalized(n, 1, &status));
    // The parameter file is still there and readable, so the refusal is due to the number alone.
    EXPECT_FALSE(Init(n, kFileHigh, file.c_str(), kMessageHigh, message, 0, 0, 0, nullptr));
    OutputRequest(n, simdrv::chTone, LongReal(65536 + 440));
    DriverProc(n, simdrv::dpShow, 0, 0, 0, 0);
    Done(n);
    DisposeDriver(n);
  }
}

}  // namespace
