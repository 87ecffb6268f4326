// The driver's procedures and its dial-up end to end: two runtime hosts on
// the loopback, plant A the local server (tests/data/exchange/a.qk) and
// plant B (tests/data/procedures/b.qk), whose procedures read the driver's
// version, dial up over this machine's dial-up library (which has no
// device), and disconnect and connect plant A by name. B's parameter file
// also lists a server behind dial-up, which never connects, and asks for
// the most verbose log; the dial-up password shows in no output.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;
using qk5run_test::WaitUntil;

constexpr char kPassword[] = "Pw-7f3k-unseen";

// The lines of a log, in order.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// The mirrored counters B logged between its disconnect's exception and
// its reconnection's, and after it.
struct TCounters {
  std::vector<double> Before, Stopped, Resumed;
  bool Disconnected = false, Reconnected = false;
};
TCounters Counters(const std::string& out) {
  TCounters c;
  const std::vector<std::string> lines = Lines(out);
  static const std::regex counter("b: counter =\\s+(-?[0-9.eE+]+)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch m;
    if (lines[i].find("b: code =  101") != std::string::npos) c.Disconnected = true;
    if (c.Disconnected && !c.Reconnected && lines[i].find("b: kind =  2") != std::string::npos) c.Reconnected = true;
    if (!std::regex_search(lines[i], m, counter)) continue;
    const double v = std::strtod(m[1].str().c_str(), nullptr);
    (c.Reconnected ? c.Resumed : c.Disconnected ? c.Stopped : c.Before).push_back(v);
  }
  return c;
}

class NetProcedures : public qknetdrv_test::NetRunTest {
 protected:
  void SetUp() override {
    Prepare("qknetdrv_procs",
            {"exchange/a.qk", "exchange/a.dmf", "exchange/a.par", "procedures/b.qk", "procedures/b.dmf",
             "procedures/b.par"},
            {"a", "b"});
  }
};

TEST_F(NetProcedures, VersionDialUpWithoutADeviceDisconnectAndConnectByName) {
  std::unique_ptr<CHostChild> a = Start("a", "a.qk");
  ASSERT_TRUE(WaitUntil([&] { return a->Out().find("D QKNETDRV INIT") != std::string::npos; })) << a->Err();
  std::unique_ptr<CHostChild> b = Start("b", "b.qk");
  ASSERT_TRUE(WaitUntil([&] {
    const TCounters c = Counters(b->Out());
    return c.Reconnected && !c.Resumed.empty() && !c.Stopped.empty() && c.Resumed.back() > c.Stopped.back();
  })) << b->Out() << b->Err();
  b->Signal(SIGTERM);
  EXPECT_EQ(0, b->Wait());
  a->Signal(SIGTERM);
  EXPECT_EQ(0, a->Wait());

  const std::string out = b->Out();
  EXPECT_NE(std::string::npos, out.find("b: version = Ovladač QkNetDrv v.5.1.0")) << out;
  EXPECT_NE(std::string::npos, out.find("b: api =  4"));
  // The entry is in no phone book (code 10); the number has no device to dial it (code 4).
  const std::size_t noEntry = out.find("b: code =  10\n"), refused = out.find("b: code =  4\n");
  EXPECT_NE(std::string::npos, noEntry) << out;
  EXPECT_NE(std::string::npos, refused) << out;
  EXPECT_LT(noEntry, refused);
  EXPECT_EQ(std::string::npos, out.find("b: name = dialled")) << "the server behind dial-up never connects";

  // Mirrored values before the disconnect, none new until the connection
  // is made again, rising after it.
  const TCounters c = Counters(out);
  ASSERT_FALSE(c.Before.empty());
  ASSERT_FALSE(c.Stopped.empty());
  for (double v : c.Stopped) EXPECT_EQ(c.Stopped.front(), v) << "no values while disconnected";
  EXPECT_GT(c.Resumed.back(), c.Stopped.back());
  EXPECT_NE(std::string::npos, out.find("b: name = plant_a"));

  // The password: in no output of either run, nor in any file they wrote.
  for (const fs::path& run : {folder / "a", folder / "b"})
    for (const auto& e : fs::recursive_directory_iterator(run))
      if (e.is_regular_file()) {
        EXPECT_EQ(std::string::npos, qk5run_test::ReadFileText(e.path()).find(kPassword)) << e.path();
      }
  for (const auto& e : fs::directory_iterator(app))
    if (e.is_regular_file() && e.path().filename() != "b.qk") {
      EXPECT_EQ(std::string::npos, qk5run_test::ReadFileText(e.path()).find(kPassword)) << e.path();
    }
}

}  // namespace
