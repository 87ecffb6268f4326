// The driver over the DDE bus with the scriptable test server: reads of a
// channel and of a block, a poke with the decimal comma, an advise update
// that raises the driver exception, the execute command, the request limit
// seen from the server, and Done while a request is under way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dde_test_server.h"
#include "testutil.h"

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
    if (r.msg == w32::WM_DDE_EXECUTE) EXPECT_EQ("[Run]", r.data.substr(0, r.data.find('\0')));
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
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100 + kDoneMarginMs + 2000));
}

}  // namespace
