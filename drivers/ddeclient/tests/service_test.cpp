// The server program's start (service_path) with a probe program that
// records its argument vector, the window after an exchange with the test
// server, the monitor's buttons reaching the server, and the whole road: a
// driver whose server is not running starts it, connects and reads.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dde_test_server.h"
#include "ddewatch/monitor_window.h"
#include "qk_main/core.h"
#include "testutil.h"
#include "views/vtest.h"
#include "w32/registry.h"

namespace {

using namespace ddeclient_test;
using namespace std::chrono_literals;

// A record file for the probe, named in the environment the next started
// program inherits.
fs::path NewRecord() {
  // A fresh name for each call keeps RecordedArgv from finding the record of an earlier start. The
  // child copies the environment when it starts, so call this before the start.
  static int counter = 0;
  const fs::path path = TestFolder() / ("argv" + std::to_string(counter++) + ".txt");
  ::setenv("QK_ARGV_RECORD", path.c_str(), 1);
  return path;
}

// Polls for the file while the event loop runs, then reads one argument per line, argv[0] first.
// An empty vector means that no record came within the limit, so check for it before indexing.
std::vector<std::string> RecordedArgv(const fs::path& path) {
  std::vector<std::string> argv;
  if (!WaitUntil([&] { return fs::exists(path); })) return argv;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) argv.push_back(line);
  return argv;
}

// Writes a key's default value, the one with the empty name; the size counts the closing zero, as
// REG_SZ data does. A failed ASSERT leaves this helper but not the test that called it.
void SetDefault(const std::string& key, const std::string& value) {
  w32::HKEY k = nullptr;
  ASSERT_EQ(0, w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, w32::KEY_ALL_ACCESS, nullptr,
                                    &k, nullptr));
  EXPECT_EQ(0, w32::RegSetValueExA(k, "", 0, w32::REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   DWORD(value.size() + 1)));
  w32::RegCloseKey(k);
}

// Registers an open command for a document type.
void RegisterOpenCommand(const std::string& extension, const std::string& type, const std::string& command) {
  SetDefault("Software\\Classes\\" + extension, type);
  SetDefault("Software\\Classes\\" + type + "\\shell\\Open\\command", command);
}

// Compares the argument vector the probe received for several forms of service path. The last case
// carries shell syntax, which must arrive as plain arguments: "$(touch" and the path are parted at
// the blank, and "c d" stays one argument without its quotes.
TEST(ServiceStart, TheServicePathStartsItsProgramWithoutAShell) {
  const fs::path app = TestFolder() / "App Dir";
  fs::create_directories(app);
  // The server in the application's folder is the probe under another name.
  fs::remove(app / "server");
  // The link's own path in argv[0] shows that %APPDIR% was replaced. An existing link has to go
  // first, because create_symlink throws when the name is taken.
  fs::create_symlink(ARGV_PROBE_PROGRAM, app / "server");
  // One command has a "%1" for the document and the other has none. The document replaces the
  // mark, giving Data/Book.xls alone, or else follows the command's own arguments, giving --first
  // Data/Note.txt.
  RegisterOpenCommand(".xls", "QkSheet", std::string("\"") + ARGV_PROBE_PROGRAM + "\" \"%1\"");
  RegisterOpenCommand(".qkn", "QkNote", std::string("\"") + ARGV_PROBE_PROGRAM + "\" --first");
  const fs::path pwned = TestFolder() / "pwned";
  struct Case {
    std::string path;
    std::vector<std::string> argv;  // the probe's argv from [1]; [0] checked apart
    std::string program;
  };
  const std::string probe = ARGV_PROBE_PROGRAM;
  const std::vector<Case> cases = {
      {"\"%APPDIR%/server\" /auto", {"/auto"}, (app / "server").string()},
      {"^.xls Data/Book.xls", {"Data/Book.xls"}, probe},
      {"\"^.xls\" Data/Book.xls", {"Data/Book.xls"}, probe},
      {"^.qkn Data/Note.txt", {"--first", "Data/Note.txt"}, probe},
      {probe + " a;b $(touch " + pwned.string() + ") `id` \"c d\"",
       {"a;b", "$(touch", pwned.string() + ")", "`id`", "c d"}, probe},
  };
  CDDEDriver driver;
  CDriverDDEClient client;
  client.Driver = &driver;
  // The blanks and the last slash must be dropped before the folder is put in: the expected
  // program is exactly the folder, one slash and "server".
  driver.ApplicationDir = "  " + app.string() + "/  ";
  for (const Case& c : cases) {
    rtbase::StrAssign(kPathHigh, driver.Settings.ServicePath, DWORD(c.path.size()), c.path.c_str());
    const fs::path record = NewRecord();
    ASSERT_TRUE(client.RunService()) << c.path;
    const std::vector<std::string> argv = RecordedArgv(record);
    ASSERT_FALSE(argv.empty()) << c.path;
    EXPECT_EQ(c.program, argv[0]) << c.path;
    EXPECT_EQ(c.argv, std::vector<std::string>(argv.begin() + 1, argv.end())) << c.path;
  }
  // Checked after the last record was read, so the program given the shell syntax has been started
  // by then.
  EXPECT_FALSE(fs::exists(pwned));
  client.Driver = nullptr;
  EXPECT_FALSE(client.RunService());
}

TEST(ServiceStart, WithoutAnOpenCommandOrAPathTheServiceNameIsStarted) {
  CDDEDriver driver;
  CDriverDDEClient client;
  client.Driver = &driver;
  std::strcpy(client.ServiceName, ARGV_PROBE_PROGRAM);
  // No desktop handler on the search path either.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  const fs::path empty = TestFolder() / "nothing";
  fs::create_directories(empty);
  ::setenv("PATH", empty.c_str(), 1);
  for (const std::string service : {"^.qkzz Data/Unknown.qkzz", ""}) {
    rtbase::StrAssign(kPathHigh, driver.Settings.ServicePath, DWORD(service.size()), service.c_str());
    const fs::path record = NewRecord();
    // EXPECT and not ASSERT, since an early return would leave the empty search path in place for
    // the tests that run after this one.
    EXPECT_TRUE(client.RunService()) << service;
    // The service name is started bare: argv[0] is the whole vector, so Data/Unknown.qkzz is not
    // passed on to it.
    EXPECT_EQ(std::vector<std::string>{ARGV_PROBE_PROGRAM}, RecordedArgv(record)) << service;
  }
  ::setenv("PATH", path.c_str(), 1);
  // A program that is not there: FALSE.
  const std::string missing = (TestFolder() / "missing").string();
  // ServiceName still names the probe here, so FALSE also shows that it does not stand in for a
  // named program that fails to start.
  rtbase::StrAssign(kPathHigh, driver.Settings.ServicePath, DWORD(missing.size()), missing.c_str());
  EXPECT_FALSE(client.RunService());
  client.Driver = nullptr;
}

// --- Over the bus -----------------------------------------------------------------------------------------

DWORD Accept(DWORD, DWORD, void*) { return qk_drv::kCallbackDone; }

// A driver in a real conversation with a test server in this process. The server is a member, so
// it exists before SetUp starts the driver and outlives the Done() in TearDown.
class WindowOverTheBus : public ::testing::Test {
 protected:
  ddetest::Server server{"QkWindow", {"Line"}};
  view::CBackground background;
  CDDEDriver* driver = nullptr;
  void SetUp() override {
    view::Init_();
    qk_main::PBackground = &background;
    server.SetItem("IN", {"5"});
    server.SetItem("BAD", {"1", w32::CF_TEXT, ddetest::Answer::kNegative});
    server.SetItem("OUT", {""});
    const std::string text =
        "[server]\nname = QkWindow\ntopic = Line\nrequest_limit = 2\nmonitor = 1\n"
        "[channels]\n1 = integer input, 'IN'\n2 = integer input, 'BAD'\n3 = integer output, 'OUT'\n";
    const fs::path path = TestFolder() / "window_bus.par";
    WriteFile(path, text);
    driver = new CDDEDriver;
    char message[256] = "DDE";
    ASSERT_TRUE(driver->Init(DWORD(path.string().size()), path.c_str(), 255, message, 0, 1, "DDE", 1, &Accept, nullptr))
        << message;
    ASSERT_TRUE(WaitUntil([&] { return driver->State == dsReady; }));
  }
  // The background is a member of the fixture, so the global pointer to it must be cleared before
  // the fixture goes, and after the driver has ended.
  void TearDown() override {
    if (driver != nullptr) driver->Done();
    qk_main::PBackground = nullptr;
    TakeLog();
  }
  // Plays the kernel's part in one read: request the channel, close the batch, then poll
  // InputFinalized. A refused read counts as finished too, which the step for channel 2 relies on.
  bool Step(DWORD channel) {
    driver->InputRequest(channel);
    driver->InputRequestCompleted();
    return WaitUntil([&] {
      DWORD e = 0;
      return driver->InputFinalized(channel, &e) != 0;
    });
  }
};

TEST_F(WindowOverTheBus, ReadyWithTheBarsOfAnExchange) {
  ASSERT_TRUE(Step(1));
  ASSERT_TRUE(Step(2));
  ASSERT_TRUE(WaitUntil([&] { return driver->Client->GetRequestsFree() == 2; }));
  // The connect and one read done; three refused reads of BAD.
  EXPECT_EQ(5u, driver->Registered.load());
  EXPECT_EQ(2u, driver->DoneCount.load());
  EXPECT_EQ(3u, driver->Errors.load());
  // The bars may lag behind the counters, hence the wait. Their whole is 10000: 2 of 5 done gives
  // 4000 and 3 of 5 failed gives 6000.
  ASSERT_TRUE(WaitUntil([&] { return driver->OkBar->Position == 4000; }));
  EXPECT_EQ(6000u, driver->ErrorBar->Position);
  EXPECT_EQ(0u, driver->QueueBar->Position);
  EXPECT_STREQ("Ready", driver->StatusText);
  ExpectWindowGolden(vtest::WindowImage(driver), "window_ready");
}

TEST_F(WindowOverTheBus, TheMonitorsButtonsReachTheServer) {
  driver->OpenMonitor();
  ASSERT_NE(nullptr, driver->MonitorHandle);
  auto* monitor = static_cast<ddewatch::CClientMonitorWindow*>(driver->MonitorHandle);
  ASSERT_TRUE(WaitUntil([&] { return monitor->Rows != nullptr && monitor->Rows->count == 3; }));
  const std::size_t requests = server.Count(w32::WM_DDE_REQUEST), pokes = server.Count(w32::WM_DDE_POKE);
  vcore::TEvent read;
  read.Kind = vcore::evCommand;
  read.Code = ddewatch::cmReadInputs;
  monitor->ReceiveEvent(&read);
  // IN once, BAD three times; no poke.
  ASSERT_TRUE(WaitUntil([&] { return server.Count(w32::WM_DDE_REQUEST) == requests + 4; }));
  EXPECT_EQ(pokes, server.Count(w32::WM_DDE_POKE));
  vcore::TEvent write;
  write.Kind = vcore::evCommand;
  write.Code = ddewatch::cmWriteOutputs;
  monitor->ReceiveEvent(&write);
  ASSERT_TRUE(WaitUntil([&] { return server.Count(w32::WM_DDE_POKE) == pokes + 1; }));
  // The wait for four requests ended at the first match, so the pause lets a stray one still
  // arrive before the count shows that writing outputs reads nothing.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(requests + 4, server.Count(w32::WM_DDE_REQUEST));
  std::string poked;
  for (const auto& r : server.ReceivedMessages())
    if (r.msg == w32::WM_DDE_POKE) poked = r.item;
  EXPECT_EQ("OUT", poked);
}

TEST(ServerStartedByTheDriver, ConnectsAndTheChannelsFill) {
  view::Init_();
  // Named before Init, because the driver starts the probe by itself and the probe must inherit
  // the variable.
  const fs::path record = NewRecord();
  const std::string text = std::string("[server]\nname = QkAutoStart\ntopic = Line\nrun_service = 1\n") +
                           "connect_attempts = 10\nconnect_timeout = 3\nservice_path = " + ARGV_PROBE_PROGRAM +
                           " --serve QkAutoStart Line IN=21\n[channels]\n1 = integer input, 'IN'\n";
  const fs::path path = TestFolder() / "autostart.par";
  WriteFile(path, text);
  auto* driver = new CDDEDriver;
  char message[256] = "DDE";
  ASSERT_TRUE(driver->Init(DWORD(path.string().size()), path.c_str(), 255, message, 0, 1, "DDE", 1, &Accept, nullptr))
      << message;
  const bool ready = WaitUntil([&] { return driver->State == dsReady; }, std::chrono::milliseconds(20000));
  // EXPECT lets the test go on to Done() and the .stop file even when the driver never gets ready.
  EXPECT_TRUE(ready);
  EXPECT_TRUE(fs::exists(record));
  if (ready) {
    driver->InputRequest(1);
    driver->InputRequestCompleted();
    EXPECT_TRUE(WaitUntil([&] {
      DWORD e = 0;
      return driver->InputFinalized(1, &e) != 0;
    }));
    qk_def::TValue v{};
    // The type has to match the channel's, here a 16-bit integer. The 21 comes from IN=21 on the
    // probe's command line, so it has passed through the started server.
    v.Type = vtInt16;
    DWORD status = 0, error = 0;
    qk_def::TUTCStamp stamp{};
    driver->GetInput3(1, &v, &status, &stamp, &error);
    EXPECT_EQ(21, v.Int16);
  }
  driver->Done();
  WriteFile(record.string() + ".stop", "");
  TakeLog();
}

}  // namespace
