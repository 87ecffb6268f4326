// The driver over the DDE bus with the scriptable test server: reads of a
// channel and of a block, a poke with the decimal comma, an advise update
// that raises the driver exception, the execute command, the request limit
// seen from the server, and Done while a request is under way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "dde_test_server.h"
#include "testutil.h"
#include "testkit/time_scale.h"

namespace {

using namespace ddeclient_test;
using namespace std::chrono_literals;

std::atomic<int> inputDone{0}, outputDone{0}, exceptions{0};

DWORD Count(DWORD, DWORD code, void*) {
  if (code == qk_drv::cbInputFinalized) ++inputDone;
  if (code == qk_drv::cbOutputFinalized) ++outputDone;
  if (code == qk_drv::cbDriverException) ++exceptions;
  return qk_drv::kCallbackDone;
}

class OverTheBus : public ::testing::Test {
 protected:
  ddetest::Server server{"QkPlant", {"Line"}};
  CDDEDriver* driver = nullptr;
  void SetUp() override {
    view::Init_();
    inputDone = outputDone = exceptions = 0;
    server.SetItem("IN", {"12,75"});
    server.SetItem("P", {"1\r\n2\r\n3"});
    server.SetItem("OUT", {""});
    server.SetItem("ADV", {"0"});
    const std::string text =
        "[server]\nname = QkPlant\ntopic = Line\nrequest_limit = 2\ndecimal_char = ,\noperation_timeout = 20\n"
        "[channels]\n1 = real input, 'IN'\n2 = real output, 'OUT'\n3 = real input advisedata, 'ADV'\n"
        "10 = block input, 'P::10'\n[P::10]\nx = integer, 'x'\ny = integer, 'y'\nz = integer, 'z'\n";
    static int counter = 0;
    const fs::path path = TestFolder() / ("bus" + std::to_string(counter++) + ".par");
    WriteFile(path, text);
    driver = new CDDEDriver;
    char message[256] = "DDE";
    ASSERT_TRUE(driver->Init(DWORD(path.string().size()), path.c_str(), 255, message, 0, 1, "DDE", 1, &Count, nullptr))
        << message;
    ASSERT_TRUE(WaitUntil([&] { return driver->State == dsReady; }));
  }
  void TearDown() override {
    if (driver != nullptr) driver->Done();
    TakeLog();
  }
  // One time step of the kernel for the channels.
  bool Step(std::initializer_list<DWORD> channels) {
    for (DWORD n : channels) driver->InputRequest(n);
    driver->InputRequestCompleted();
    return WaitUntil([&] {
      DWORD e = 0;
      for (DWORD n : channels)
        if (!driver->InputFinalized(n, &e)) return false;
      return true;
    });
  }
  double Real(DWORD n) {
    qk_def::TValue v{};
    v.Type = vtReal64;
    DWORD status = 0, error = 0;
    qk_def::TUTCStamp stamp{};
    driver->GetInput3(n, &v, &status, &stamp, &error);
    return v.LongReal;
  }
  std::int32_t Int(DWORD n) {
    qk_def::TValue v{};
    v.Type = vtInt16;
    DWORD status = 0, error = 0;
    qk_def::TUTCStamp stamp{};
    driver->GetInput3(n, &v, &status, &stamp, &error);
    return v.Int16;
  }
};

TEST_F(OverTheBus, ReadsPokesAdvisesAndExecutes) {
  ASSERT_TRUE(Step({1, 10, 11, 12}));
  EXPECT_DOUBLE_EQ(12.75, Real(1));
  EXPECT_EQ(1, Int(10));
  EXPECT_EQ(3, Int(12));
  // The poke with the decimal comma.
  qk_def::TValue v{};
  v.Type = vtReal64;
  v.LongReal = 3.5;
  driver->OutputRequest3(2, v);
  driver->OutputRequestCompleted();
  ASSERT_TRUE(server.WaitFor(w32::WM_DDE_POKE, 5000));
  std::string poked;
  for (const auto& r : server.ReceivedMessages())
    if (r.msg == w32::WM_DDE_POKE) poked = r.data;
  EXPECT_EQ("3,5", poked.substr(0, poked.find('\0')));
  // An advise update raises the exception; the procedure names the channel.
  server.Advise("ADV", "42");
  ASSERT_TRUE(WaitUntil([] { return exceptions > 0; }));
  EXPECT_DOUBLE_EQ(42.0, Real(3));
  const std::string name = "exception_channel";
  qk_def::TValue arg{};
  arg.Type = vtDriverString;
  arg.DrvCount = DWORD(name.size());
  arg.DrvChars = const_cast<char*>(name.data());
  qk_def::TValue result{};
  result.Type = vtInt32;
  driver->QueryProc3(arg, result, &result);
  EXPECT_EQ(3, result.Int32);
  // The execute command.
  const std::string exec = "execute [Run]";
  arg.DrvCount = DWORD(exec.size());
  arg.DrvChars = const_cast<char*>(exec.data());
  driver->QueryProc3(arg, result, &result);
  ASSERT_TRUE(server.WaitFor(w32::WM_DDE_EXECUTE, 5000));
  for (const auto& r : server.ReceivedMessages())
    if (r.msg == w32::WM_DDE_EXECUTE) {
      EXPECT_EQ("[Run]", r.data.substr(0, r.data.find('\0')));
    }
  EXPECT_LE(server.MostInFlight(), 2u);
}

TEST_F(OverTheBus, DoneWhileARequestIsUnderWay) {
  server.SetItem("IN", {"1", w32::CF_TEXT, ddetest::Answer::kSilent});
  driver->InputRequest(1);
  driver->InputRequestCompleted();
  ASSERT_TRUE(server.WaitFor(w32::WM_DDE_REQUEST, 5000));
  const auto started = std::chrono::steady_clock::now();
  driver->Done();
  driver = nullptr;
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100 + kDoneMarginMs + testkit::ScaledMs(2000)));
}

}  // namespace

namespace {

// The finalizers' errors for the ways a server lets a read or a poke down,
// each with and without driver_crash: errors are reported for finished
// operations, and only with driver_crash.
struct TFailureCase {
  const char* What;
  DWORD Channel;
  bool Output;
  DWORD Error;  // with driver_crash
};

class FailuresOverTheBus : public ::testing::TestWithParam<bool> {
 protected:
  ddetest::Server server{"QkPlant", {"Line"}};
  void SetUp() override {
    view::Init_();
    server.SetItem("GOOD", {"1,5"});
    server.SetItem("BUSY", {"1", w32::CF_TEXT, ddetest::Answer::kBusy});
    server.SetItem("NEG", {"1", w32::CF_TEXT, ddetest::Answer::kNegative});
    server.SetItem("FMT", {"1", w32::CF_TEXT, ddetest::Answer::kOtherFormat});
    server.SetItem("SILENT", {"1", w32::CF_TEXT, ddetest::Answer::kSilent});
    server.SetItem("POKE", {"", w32::CF_TEXT, ddetest::Answer::kNegative});
  }
  void TearDown() override { TakeLog(); }
  // A driver on the service with the channels above; null when Init failed.
  CDDEDriver* Start(const std::string& service) {
    const std::string text = "[server]\nname = " + service +
                             "\ntopic = Line\ndecimal_char = ,\noperation_timeout = 3\noperation_attempts = 2\n"
                             "connect_timeout = 3\nconnect_attempts = 1\nreconnect_attempts = 0\ndriver_crash = " +
                             (GetParam() ? "TRUE" : "FALSE") +
                             "\n[channels]\n1 = real input, 'GOOD'\n2 = real input, 'BUSY'\n3 = real input, 'NEG'\n"
                             "4 = real input, 'FMT'\n5 = real input, 'SILENT'\n6 = real output, 'POKE'\n";
    static int counter = 0;
    const fs::path path = TestFolder() / ("failures" + std::to_string(counter++) + ".par");
    WriteFile(path, text);
    auto* driver = new CDDEDriver;
    char message[256] = "DDE";
    if (!driver->Init(DWORD(path.string().size()), path.c_str(), 255, message, 0, 1, "DDE", 1, &Count, nullptr)) {
      ADD_FAILURE() << message;
      driver->Done();
      return nullptr;
    }
    return driver;
  }
  // One time step over every channel as the kernel makes it: the errors
  // of the finalizers once each operation finished.
  static std::map<DWORD, DWORD> Step(CDDEDriver& driver) {
    std::map<DWORD, DWORD> errors;
    for (DWORD n = 1; n <= 5; ++n) driver.InputRequest(n);
    driver.InputRequestCompleted();
    qk_def::TValue v{};
    v.Type = vtReal64;
    v.LongReal = 2.5;
    driver.OutputRequest3(6, v);
    driver.OutputRequestCompleted();
    EXPECT_TRUE(WaitUntil([&] {
      for (DWORD n = 1; n <= 6; ++n) {
        if (errors.count(n) != 0) continue;
        DWORD e = 99;
        if (n == 6 ? driver.OutputFinalized(n, &e) : driver.InputFinalized(n, &e)) errors[n] = e;
      }
      return errors.size() == 6;
    }));
    return errors;
  }
};

TEST_P(FailuresOverTheBus, BusyNegativeWrongFormatSilentAndRefusedPoke) {
  CDDEDriver* driver = Start("QkPlant");
  ASSERT_NE(nullptr, driver);
  ASSERT_TRUE(WaitUntil([&] { return driver->State == dsReady; }));
  const std::map<DWORD, DWORD> errors = Step(*driver);
  const TFailureCase cases[] = {
      {"good item", 1, false, erNone},
      {"busy item", 2, false, erFailed},
      {"negative item", 3, false, erFailed},
      {"item in another format", 4, false, erFailed},
      {"silent item", 5, false, erTimedOut},
      {"refused poke", 6, true, erFailed},
  };
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.What);
    ASSERT_EQ(1u, errors.count(c.Channel));
    EXPECT_EQ(GetParam() ? c.Error : erNone, errors.at(c.Channel));
  }
  qk_def::TValue v{};
  v.Type = vtReal64;
  DWORD status = 0, error = 0;
  qk_def::TUTCStamp stamp{};
  driver->GetInput3(1, &v, &status, &stamp, &error);
  EXPECT_DOUBLE_EQ(1.5, v.LongReal);
  driver->Done();
}

TEST_P(FailuresOverTheBus, AMissingServer) {
  CDDEDriver* driver = Start("Nobody");
  ASSERT_NE(nullptr, driver);
  ASSERT_TRUE(WaitUntil([&] { return driver->State == dsDisconnected; }));
  const std::map<DWORD, DWORD> errors = Step(*driver);
  for (DWORD n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(1u, errors.count(n));
    EXPECT_EQ(GetParam() ? erFailed : erNone, errors.at(n));
  }
  driver->Done();
}

INSTANTIATE_TEST_SUITE_P(DriverCrash, FailuresOverTheBus, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "On" : "Off"; });

}  // namespace
