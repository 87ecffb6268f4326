// The qksvc program: its command line (texts, exit codes, the calls it
// makes through a recording systemctl), and the service run in the
// foreground on loopback with its signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "admin_testutil.h"
#include "fake_systemctl.h"
#include "program_child.h"
#include "qk_ipc/browser.h"

namespace {

using qk::DWORD;
using admintest::WaitFor;
namespace fs = std::filesystem;

const std::string kUsage =
    "\nQuorvik Lab IPC service control utility\n"
    "Usage: qksvc [-cdrs] [-h] [-q]\n"
    "  -c  creates service\n"
    "  -d  deletes service\n"
    "  -h  shows this help\n"
    "  -q  forces qksvc to run quietly\n"
    "  -r  starts service\n"
    "  -s  stops service\n";

using Child = admintest::ChildProgram;

Child Start(const std::vector<std::string>& args, const fs::path& errFile) {
  return Child(QKSVC_PATH, args, errFile);
}

class Qksvc : public ::testing::Test {
 protected:
  admintest::TempHomes homes;
  svctest::FakeSystemctl fake;
  fs::path Err() const { return fake.dir / "stderr.txt"; }
  std::pair<int, std::string> Run(const std::vector<std::string>& args) {
    Child c = Start(args, Err());
    const int code = c.Wait();
    return {code, c.Err()};
  }
};

TEST_F(Qksvc, ArgumentErrorsAndHelpPrintTheirTextsAndEndWithZero) {
  struct TCase {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<TCase> cases = {
      {{"-c", "-d"}, "error: -d option cannot be used together with -[cr] options\n" + kUsage},
      {{"-q", "-c", "-d"}, "error: -d option cannot be used together with -[cr] options\n"},
      {{"-d", "-c"}, "error: -c option cannot be used together with -d option\n" + kUsage},
      {{"/r", "/d"}, "error: -d option cannot be used together with -[cr] options\n" + kUsage},
      {{"-d", "-r"}, "error: -r option cannot be used together with -d option\n" + kUsage},
      {{"-x"}, "error: unknown option: -x\n" + kUsage},
      {{"c"}, "error: bad character: c\n" + kUsage},
      {{"-hq"}, kUsage},
      {{"-q", "-?"}, ""},
  };
  for (const TCase& c : cases) {
    const auto [code, err] = Run(c.args);
    EXPECT_EQ(0, code) << c.args[0];
    EXPECT_EQ(c.err, err) << c.args[0];
  }
  EXPECT_TRUE(fake.Calls().empty());
  EXPECT_FALSE(fs::exists(fake.Unit()));
}

TEST_F(Qksvc, CreateStopRunDeleteGoThroughTheUnitAndSystemctl) {
  auto [code, err] = Run({"-c"});
  EXPECT_EQ(0, code);
  EXPECT_EQ(0u, err.find("CREATE result: "));
  EXPECT_NE(std::string::npos, fake.UnitText().find(std::string("ExecStart=\"") + QKSVC_PATH + "\""));
  EXPECT_EQ((std::vector<std::string>{"daemon-reload", "enable QkIPCSvc.service"}), fake.Calls());

  // Stop before run: the stop line (not running) comes first.
  fake.ClearCalls();
  std::tie(code, err) = Run({"-s", "-r"});
  EXPECT_EQ(0, code);
  const auto stop = err.find("STOP   result: ");
  const auto run = err.find("RUN    result: ");
  ASSERT_NE(std::string::npos, stop);
  ASSERT_NE(std::string::npos, run);
  EXPECT_LT(stop, run);
  EXPECT_EQ((std::vector<std::string>{"is-active --quiet QkIPCSvc.service",
                                      "is-active --quiet QkIPCSvc.service",
                                      "start QkIPCSvc.service"}),
            fake.Calls());

  // Quiet: nothing printed, the code of the last action is the exit code.
  std::tie(code, err) = Run({"-q", "-r"});
  EXPECT_EQ(1056 & 0xFF, code);  // already running; exit codes keep their low byte
  EXPECT_EQ("", err);

  std::tie(code, err) = Run({"-d"});
  EXPECT_EQ(0, code);
  EXPECT_EQ(0u, err.find("DELETE result: "));
  EXPECT_FALSE(fs::exists(fake.Unit()));
}

// --- The service in the foreground ------------------------------------------------------

w32::sockaddr_in Loopback(DWORD port) {
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(port));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  return a;
}

bool CanConnect(DWORD port) {
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  const w32::sockaddr_in a = Loopback(port);
  const bool ok = w32::connect(s, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a) == 0;
  w32::closesocket(s);
  return ok;
}

class Tool : public qk_ipc::CSingleConnection {
 public:
  std::atomic<int> brackets{0};
  DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) override {
    if (qk_ipc::GetAdminId(record) == qk_ipc::aiEnumerationBracket) ++brackets;
    return CSingleConnection::ReceiveAdminRequest(record, consumed);
  }
};

TEST_F(Qksvc, ServiceAnswersDiscoveryTakesThePortAndFollowsItsSignals) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  const DWORD port = admintest::FreeLoopbackPort();
  setenv("QK_ADMIN_PORT", std::to_string(port).c_str(), 1);
  setenv("QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort()).c_str(), 1);
  setenv("QK_ADMIN_ADDRESS", "127.0.0.1", 1);
  w32::in_addr lo;
  lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  vnet::SetListenAddress(lo);

  // A client-mode browser of this process holds the UDP port first.
  auto* client = utilkit::StorageNew<qk_ipc::CBroadcastBrowser>();
  ASSERT_EQ(0u, client->Init(false, true, qk_ipc::kNoPeriodicBrowsing, false, qk_ipc::undefUniqueId));
  ASSERT_TRUE(WaitFor([&] { return (client->browserFlags.load() & qk_ipc::bfHoldsPort) != 0; }));

  Child service = Start({}, Err());
  ASSERT_TRUE(WaitFor([&] { return service.Err().find("spuštěna") != std::string::npos; }))
      << service.Err();
  EXPECT_TRUE(WaitFor([&] { return (client->browserFlags.load() & qk_ipc::bfHoldsPort) == 0; }));

  // A raw query gets the service's answer.
  w32::SOCKET udp = w32::socket(w32::AF_INET, w32::SOCK_DGRAM, 0);
  w32::u_long on = 1;
  w32::ioctlsocket(udp, w32::FIONBIO, &on);
  std::uint8_t query[qk_ipc::kDiscoveryLength] = {};
  const qk_ipc::TUniqueId browse{0x5A, 0xA5};
  qk_ipc::BuildHeader(query, qk_ipc::aiBrowseQuery, browse);
  qk_ipc::PutU32(query, qk_ipc::kKindOffset, qk_ipc::kBrowserKindClient);
  std::uint8_t answer[qk_ipc::kMaxDatagram] = {};
  const w32::sockaddr_in to = Loopback(port);
  const bool answered = WaitFor([&] {
    w32::sendto(udp, reinterpret_cast<const char*>(query), sizeof query, 0,
                reinterpret_cast<const w32::sockaddr*>(&to), sizeof to);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return w32::recvfrom(udp, reinterpret_cast<char*>(answer), sizeof answer, 0, nullptr,
                         nullptr) == static_cast<int>(qk_ipc::kDiscoveryLength);
  });
  w32::closesocket(udp);
  ASSERT_TRUE(answered);
  EXPECT_EQ(static_cast<DWORD>(qk_ipc::aiBrowseAnswer), qk_ipc::GetAdminId(answer));
  EXPECT_EQ(browse, qk_ipc::GetSystemId(answer));
  EXPECT_EQ(qk_ipc::kBrowserKindService, qk_ipc::GetU32(answer, qk_ipc::kKindOffset));

  // Pause: new connections are refused, an open one keeps working.
  auto* tool = utilkit::StorageNew<Tool>();
  const w32::sockaddr_in address = qk_ipc::LocalServiceAddress();
  ASSERT_EQ(0u, tool->Init(false, qk_ipc::TUniqueId{1, 2}, qk_ipc::scAdminTool, &address, true, true));
  service.Signal(SIGUSR1);
  EXPECT_TRUE(WaitFor([&] { return service.Err().find("pozastavena") != std::string::npos; }));
  EXPECT_TRUE(WaitFor([&] { return !CanConnect(port); }));
  std::uint8_t enumerate[16] = {};
  qk_ipc::BuildHeader(enumerate, qk_ipc::aiEnumerateSections, qk_ipc::TUniqueId{1, 2});
  tool->SendRaw(enumerate, sizeof enumerate);
  EXPECT_TRUE(WaitFor([&] { return tool->brackets.load() == 2; }));

  service.Signal(SIGUSR2);
  EXPECT_TRUE(WaitFor([&] { return service.Err().find("rozběhnuta") != std::string::npos; }));
  EXPECT_TRUE(WaitFor([&] { return CanConnect(port); }));

  tool->Done();
  vwthread::ReleaseStorage(tool);
  service.Signal(SIGTERM);
  EXPECT_EQ(0, service.Wait());
  const std::string err = service.Err();
  const auto started = err.find("Quorvik Lab IPC: information: Služba Quorvik Lab IPC byla úspěšně spuštěna.\n");
  const auto paused = err.find("Služba Quorvik Lab IPC byla úspěšně pozastavena.");
  const auto resumed = err.find("Služba Quorvik Lab IPC byla úspěšně rozběhnuta.");
  const auto stopped = err.find("Služba Quorvik Lab IPC byla úspěšně zastavena.");
  ASSERT_NE(std::string::npos, started) << err;
  EXPECT_LT(started, paused);
  EXPECT_LT(paused, resumed);
  EXPECT_LT(resumed, stopped);
  EXPECT_NE(std::string::npos, stopped);

  client->Done();
  vwthread::ReleaseStorage(client);
  ipclink::StopIPCServer();
  vnet::CleanupSockets();
}

}  // namespace
