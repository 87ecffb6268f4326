// The qksvc program: its command line (texts, exit codes, the calls it
// makes through a recording systemctl), and the service run in the
// foreground on loopback with its signals.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "admin_testutil.h"
#include "fake_systemctl.h"
#include "ipclink/ipc.h"
#include "ipclink/linkkey.h"
#include "program_child.h"
#include "qk_ipc/browser.h"
#include "qk_ipc/registry.h"
#include "qk_ipc/server.h"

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

// Each test in a process of its own: its homes are settings.
class Qksvc : public testkit::TOwnProcessTest {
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

// A command line that names no action ends with 2 after its error; help
// ends with 0.
TEST_F(Qksvc, ArgumentErrorsEndNonZeroAndHelpWithZero) {
  struct TCase {
    std::vector<std::string> args;
    std::string err;
    int code;
  };
  const std::vector<TCase> cases = {
      {{"-c", "-d"}, "error: -d option cannot be used together with -[cr] options\n" + kUsage, 2},
      {{"-q", "-c", "-d"}, "error: -d option cannot be used together with -[cr] options\n", 2},
      {{"-d", "-c"}, "error: -c option cannot be used together with -d option\n" + kUsage, 2},
      {{"/r", "/d"}, "error: -d option cannot be used together with -[cr] options\n" + kUsage, 2},
      {{"-d", "-r"}, "error: -r option cannot be used together with -d option\n" + kUsage, 2},
      {{"-x"}, "error: unknown option: -x\n" + kUsage, 2},
      {{"--bogus"}, "error: unknown option: --bogus\n" + kUsage, 2},
      {{"c"}, "error: bad character: c\n" + kUsage, 2},
      {{"-hq"}, kUsage, 0},
      {{"-q", "-?"}, "", 0},
  };
  for (const TCase& c : cases) {
    const auto [code, err] = Run(c.args);
    EXPECT_EQ(c.code, code) << c.args[0];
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

// Create and run: a create that fails ends the run with its failure, and
// the service is not started; one that succeeds is followed by the start.
TEST_F(Qksvc, CreateAndRunStopsAtTheFirstFailure) {
  fake.Flag("reload-fails", true);
  auto [code, err] = Run({"-c", "-r"});
  EXPECT_EQ(int(w32::ERROR_GEN_FAILURE), code);
  EXPECT_EQ(0u, err.find("CREATE result: ")) << err;
  EXPECT_EQ(std::string::npos, err.find("RUN")) << err;
  EXPECT_EQ((std::vector<std::string>{"daemon-reload"}), fake.Calls());

  fake.Flag("reload-fails", false);
  ASSERT_EQ(0, Run({"-d"}).first);
  fake.ClearCalls();
  std::tie(code, err) = Run({"-c", "-r"});
  EXPECT_EQ(0, code) << err;
  EXPECT_LT(err.find("CREATE result: "), err.find("RUN    result: ")) << err;
  EXPECT_EQ((std::vector<std::string>{"daemon-reload", "enable QkIPCSvc.service", "is-active --quiet QkIPCSvc.service",
                                      "start QkIPCSvc.service"}),
            fake.Calls());
}

// A delete whose disable fails removes the unit all the same, says so
// and ends with the failure's code.
TEST_F(Qksvc, ADeleteWhoseDisableFailsRemovesTheUnitAndSaysSo) {
  ASSERT_EQ(0, Run({"-c"}).first);
  fake.Flag("disable-fails", true);
  fake.ClearCalls();
  const auto [code, err] = Run({"-d"});
  EXPECT_EQ(int(w32::ERROR_GEN_FAILURE), code);
  EXPECT_EQ(0u, err.find("DELETE result: ")) << err;
  EXPECT_NE(std::string::npos, err.find("The unit file " + fake.Unit().string() +
                                        " was removed; its links made by systemctl enable may remain.\n"))
      << err;
  EXPECT_FALSE(fs::exists(fake.Unit()));
  EXPECT_EQ((std::vector<std::string>{"is-active --quiet QkIPCSvc.service", "disable QkIPCSvc.service",
                                      "daemon-reload"}),
            fake.Calls());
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
  std::atomic<int> sections{0};
  DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) override {
    if (qk_ipc::GetAdminId(record) == qk_ipc::aiEnumerationBracket) ++brackets;
    if (qk_ipc::GetAdminId(record) == qk_ipc::aiSectionFound) ++sections;
    return CSingleConnection::ReceiveAdminRequest(record, consumed);
  }
};

TEST_F(Qksvc, ServiceAnswersDiscoveryTakesThePortAndFollowsItsSignals) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  const DWORD port = admintest::FreeLoopbackPort();
  setenv("QK_ADMIN_PORT", std::to_string(port).c_str(), 1);
  setenv("QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort(port)).c_str(), 1);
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
  // The connect has ended when the service's listening socket took the
  // connection, not when the service accepted it: an answer shows that it
  // did, before the pause closes the listening socket and with it what
  // waits there.
  std::uint8_t enumerate[16] = {};
  qk_ipc::BuildHeader(enumerate, qk_ipc::aiEnumerateSections, qk_ipc::TUniqueId{1, 2});
  tool->SendRaw(enumerate, sizeof enumerate);
  ASSERT_TRUE(WaitFor([&] { return tool->brackets.load() == 2; }));
  service.Signal(SIGUSR1);
  EXPECT_TRUE(WaitFor([&] { return service.Err().find("pozastavena") != std::string::npos; }));
  EXPECT_TRUE(WaitFor([&] { return !CanConnect(port); }));
  tool->SendRaw(enumerate, sizeof enumerate);
  EXPECT_TRUE(WaitFor([&] { return tool->brackets.load() == 4; }));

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

// -q alone runs the service as no argument does, printing nothing of the
// control utility's: it listens on its administration port until SIGTERM.
TEST_F(Qksvc, QuietAloneRunsTheService) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  const DWORD port = admintest::FreeLoopbackPort();
  setenv("QK_ADMIN_PORT", std::to_string(port).c_str(), 1);
  setenv("QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort(port)).c_str(), 1);
  setenv("QK_ADMIN_ADDRESS", "127.0.0.1", 1);
  Child service = Start({"-q"}, Err());
  EXPECT_TRUE(WaitFor([&] { return CanConnect(port); })) << service.Err();
  service.Signal(SIGTERM);
  EXPECT_EQ(0, service.Wait());
  EXPECT_EQ(std::string::npos, service.Err().find("result: ")) << service.Err();
  EXPECT_EQ(std::string::npos, service.Err().find("Usage")) << service.Err();
  vnet::CleanupSockets();
}


// --- Two services with a synchronised section ----------------------------------------------

// A runtime instance of a test: publishes the synchronised section with the
// other service as its peer, acknowledges requests and answers keep-alives.
class SyncInstance : public qk_ipc::CSingleConnection {
 public:
  std::atomic<bool> answering{true};
  DWORD ReceiveAdminRequest(std::uint8_t* record, DWORD& consumed) override {
    {
      std::lock_guard<std::mutex> g(m_);
      got_.push_back(qk_ipc::GetAdminId(record));
    }
    return CSingleConnection::ReceiveAdminRequest(record, consumed);
  }
  // The requests to become active (40) or passive (39), in order.
  std::vector<DWORD> Requests() {
    std::lock_guard<std::mutex> g(m_);
    std::vector<DWORD> r;
    for (DWORD id : got_)
      if (id == qk_ipc::aiBecomeActive || id == qk_ipc::aiBecomePassive) r.push_back(id);
    return r;
  }
  DWORD LastRequest() {
    const std::vector<DWORD> r = Requests();
    return r.empty() ? 0 : r.back();
  }
  void Serve() {
    std::vector<DWORD> fresh;
    {
      std::lock_guard<std::mutex> g(m_);
      fresh.assign(got_.begin() + static_cast<long>(served_), got_.end());
      served_ = got_.size();
    }
    for (DWORD id : fresh) {
      if (id == qk_ipc::aiBecomeActive) Send(qk_ipc::aiActiveAcknowledged);
      if (id == qk_ipc::aiBecomePassive) Send(qk_ipc::aiPassiveAcknowledged);
      if (id == qk_ipc::aiKeepAlive && answering.load()) Send(qk_ipc::aiKeepAliveAnswer);
    }
  }
  void Publish(std::uint32_t peerAddress) {
    std::uint8_t info[qk_ipc::kMaxFixedLength] = {};
    qk_ipc::BuildHeader(info, qk_ipc::aiApplicationInfo, kId);
    qk_ipc::PutU32(info, qk_srv::kAppKeyOffset, 1);
    SendRaw(info, qk_ipc::DataIdToSendLen(qk_ipc::aiApplicationInfo));
    std::uint8_t r[qk_ipc::kMaxFixedLength] = {};
    qk_ipc::BuildHeader(r, qk_ipc::aiPublishSection, kId);
    qk_ipc::PutU32(r, qk_srv::kSectionAttributesOffset, qk_srv::saSynchronised);
    qk_ipc::PutU32(r, qk_srv::kSectionKindOffset, qk_srv::skSection);
    qk_ipc::PutWStr(r, qk_srv::kSectionNameOffset, qk_srv::kNameUnits, u"Pump");
    qk_ipc::PutWStr(r, qk_srv::kSectionOwnerOffset, qk_srv::kNameUnits, u"Plant");
    qk_ipc::PutU32(r, qk_srv::kPublishHandleOffset, kHandle);
    SendRaw(r, qk_ipc::DataIdToSendLen(qk_ipc::aiPublishSection));
    std::uint8_t n[qk_ipc::kMaxFixedLength] = {};
    qk_ipc::BuildHeader(n, qk_ipc::aiPublishSyncServer, kId);
    qk_ipc::PutU32(n, qk_srv::kSectionHandleOffset, kHandle);
    std::memcpy(n + qk_srv::kSyncAddressOffset, &peerAddress, sizeof peerAddress);
    qk_ipc::PutWStr(n, qk_srv::kSyncNameOffset, qk_srv::kNameUnits, u"Pump");
    qk_ipc::PutWStr(n, qk_srv::kSyncOwnerOffset, qk_srv::kNameUnits, u"Plant");
    SendRaw(n, qk_ipc::DataIdToSendLen(qk_ipc::aiPublishSyncServer));
    Send(qk_ipc::aiSectionRegistered);
    Send(qk_ipc::aiSectionStarted);
  }

  static constexpr qk_ipc::TUniqueId kId{0x5151, 0x5252};
  static constexpr DWORD kHandle = 7;

 private:
  void Send(DWORD adminId) {
    std::uint8_t r[qk_ipc::kMaxFixedLength] = {};
    qk_ipc::BuildHeader(r, adminId, kId);
    qk_ipc::PutU32(r, qk_srv::kSectionHandleOffset, kHandle);
    SendRaw(r, qk_ipc::DataIdToSendLen(adminId));
  }
  std::mutex m_;
  std::vector<DWORD> got_;
  std::size_t served_ = 0;
};

// Whether a browsing client of the service sees the section.
bool Enumerates(const w32::sockaddr_in& service) {
  auto* client = utilkit::StorageNew<Tool>();
  const qk_ipc::TUniqueId id{0x61, 0x62};
  bool seen = false;
  if (client->Init(false, id, qk_ipc::scAdminTool, &service, true, true) == 0) {
    std::uint8_t enumerate[16] = {};
    qk_ipc::BuildHeader(enumerate, qk_ipc::aiEnumerateSections, id);
    qk_ipc::PutU32(enumerate, qk_srv::kKindMaskOffset, 1u << qk_srv::skSection);
    client->SendRaw(enumerate, sizeof enumerate);
    WaitFor([&] { return client->brackets.load() == 2; });
    seen = client->sections.load() > 0;
  }
  client->Done();
  vwthread::ReleaseStorage(client);
  return seen;
}

TEST_F(Qksvc, TwoServicesAgreeOnOneActiveCopyAndHandOver) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  const DWORD adminPort = admintest::FreeLoopbackPort();
  const DWORD syncPort = admintest::FreeLoopbackPort(adminPort);
  const char* addresses[2] = {"127.0.0.2", "127.0.0.3"};
  std::vector<Child> services;
  const std::string ownMachineHome = std::getenv("QK_MACHINE_HOME");
  for (int i = 0; i < 2; ++i) {
    // Each service has a machine store of its own with fast ticks. The
    // time-outs in ticks leave room for a loaded machine: a negotiation
    // waits 1 s for its peer, keep-alives fail after 1.5 s without answer
    // (critically 10 s later), and a passive copy checks for takeover
    // every 3 s, well after a negotiation of its peer has ended. Each is
    // handed on at the time scale of the start (testkit::ScaledMs): a
    // negotiation that a loaded machine keeps from its peer for longer
    // makes both copies active for a moment, which this case does not try.
    const fs::path home = fake.dir / ("machine" + std::to_string(i));
    setenv("QK_MACHINE_HOME", home.c_str(), 1);
    const DWORD tick = 100;
    const auto ticks = [&](int ms) { return DWORD(testkit::ScaledMs(ms) / int(tick)); };
    const DWORD negotiation = ticks(1000), soft = ticks(1500), critical = ticks(10000), resume = ticks(3000);
    qk_ipc::SetCURdkRegistryData(BS("Service"), BS("Sync timer tick period"), 3, &tick);
    qk_ipc::SetCURdkRegistryData(BS("Service"), BS("Sync negotiation timeout ticks"), 3, &negotiation);
    qk_ipc::SetCURdkRegistryData(BS("Service"), BS("Sync soft failure ticks"), 3, &soft);
    qk_ipc::SetCURdkRegistryData(BS("Service"), BS("Sync critical failure ticks"), 3, &critical);
    qk_ipc::SetCURdkRegistryData(BS("Service"), BS("Sync resume ticks"), 3, &resume);
    services.emplace_back(QKSVC_PATH, std::vector<std::string>{},
                          fake.dir / ("service" + std::to_string(i) + ".txt"),
                          std::vector<std::pair<std::string, std::string>>{
                              {"QK_MACHINE_HOME", home.string()},
                              {"QK_ADMIN_ADDRESS", addresses[i]},
                              {"QK_ADMIN_PORT", std::to_string(adminPort)},
                              {"QK_SYNC_PORT", std::to_string(syncPort)}});
  }
  setenv("QK_MACHINE_HOME", ownMachineHome.c_str(), 1);
  w32::sockaddr_in at[2];
  std::uint32_t raw[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(WaitFor([&] { return services[i].Err().find("spuštěna") != std::string::npos; }))
        << services[i].Err();
    at[i] = Loopback(adminPort);
    at[i].sin_addr.s_addr = static_cast<std::uint32_t>(w32::inet_addr(addresses[i]));
    raw[i] = at[i].sin_addr.s_addr;
  }
  SyncInstance* inst[2];
  for (int i = 0; i < 2; ++i) {
    inst[i] = utilkit::StorageNew<SyncInstance>();
    ASSERT_EQ(0u, inst[i]->Init(false, SyncInstance::kId, qk_ipc::scInstance, &at[i], true, true));
    inst[i]->NotifyState(nullptr, 1);
    inst[i]->Publish(raw[1 - i]);
  }
  // The instances answer on a thread of their own, as a runtime does, so
  // keep-alives are answered while the test waits or enumerates.
  struct ServeLoop {
    std::atomic<bool> on{true};
    std::thread thread;
    void Stop() {
      on = false;
      if (thread.joinable()) thread.join();
    }
    ~ServeLoop() { Stop(); }
  } serving;
  serving.thread = std::thread([&] {
    while (serving.on.load()) {
      for (SyncInstance* s : inst) s->Serve();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  auto until = [&](const std::function<bool()>& pred) { return WaitFor(pred); };
  // Exactly one instance is told to be active, the other passive.
  ASSERT_TRUE(until([&] {
    return inst[0]->Requests().size() == 1 && inst[1]->Requests().size() == 1 &&
           inst[0]->LastRequest() != inst[1]->LastRequest();
  })) << services[0].Err() << services[1].Err();
  const int active = inst[0]->LastRequest() == qk_ipc::aiBecomeActive ? 0 : 1;
  const int passive = 1 - active;
  EXPECT_EQ(qk_ipc::aiBecomePassive, inst[passive]->LastRequest());
  // The section is enumerated only where it is active.
  EXPECT_TRUE(until([&] { return Enumerates(at[active]); }));
  EXPECT_FALSE(Enumerates(at[passive]));

  // The active instance stops answering keep-alives: activity moves.
  inst[active]->answering = false;
  ASSERT_TRUE(until([&] {
    return inst[passive]->LastRequest() == qk_ipc::aiBecomeActive &&
           inst[active]->LastRequest() == qk_ipc::aiBecomePassive;
  })) << services[0].Err() << services[1].Err();
  inst[active]->answering = true;

  // The service of the now active copy is killed: the other takes over.
  services[passive].Signal(SIGKILL);
  services[passive].Wait();
  EXPECT_TRUE(until([&] { return inst[active]->LastRequest() == qk_ipc::aiBecomeActive; }))
      << services[active].Err();

  serving.Stop();
  for (SyncInstance* s : inst) {
    s->Done();
    vwthread::ReleaseStorage(s);
  }
  services[active].Signal(SIGTERM);
  EXPECT_EQ(0, services[active].Wait()) << services[active].Err();
  ipclink::StopIPCServer();
  vnet::CleanupSockets();
}

// --- The link's site key ---------------------------------------------------------------------

constexpr char kAlphaKey[] = "ckSw5VSHheQaGDOmQMeSnKL5hJwXt8LRYUVSwcw9w+M=";

// A site key a guesser could find, or one with a blank, keeps the service
// from starting, in the foreground form (-q) as without arguments, with a
// line that says why; so does a weak next key.
TEST_F(Qksvc, AWeakSiteKeyKeepsTheServiceFromStartingInEitherForm) {
  struct TCase {
    std::vector<std::string> Args;
    const char* Setting;
    std::string Key;
    const char* Said;
  } cases[] = {
      {{}, "QK_LINK_KEY", "stationplant", "qksvc: the site key (QK_LINK_KEY) is too weak"},
      {{"-q"}, "QK_LINK_KEY", "stationplant", "qksvc: the site key (QK_LINK_KEY) is too weak"},
      {{"-q"}, "QK_LINK_KEY", "CorrectHorseBatteryStaple", "qksvc: the site key (QK_LINK_KEY) is too weak"},
      {{"-q"}, "QK_LINK_KEY", std::string(kAlphaKey) + " ", "qksvc: the site key (QK_LINK_KEY) holds a blank"},
      {{"-q"}, "QK_LINK_KEY_NEXT", "0123456789abcdef0123456789abcdef", "qksvc: the site key (QK_LINK_KEY_NEXT) is too weak"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    std::vector<std::pair<std::string, std::string>> env = {{c.Setting, c.Key}};
    if (std::string(c.Setting) != "QK_LINK_KEY") env.push_back({"QK_LINK_KEY", kAlphaKey});
    Child service(QKSVC_PATH, c.Args, Err(), env);
    EXPECT_EQ(2, service.Wait()) << service.Err();
    EXPECT_NE(std::string::npos, service.Err().find(c.Said)) << service.Err();
    EXPECT_EQ(std::string::npos, service.Err().find("spuštěna")) << service.Err();
  }
}

// A service started with a site key serves a tool of the same key; a tool
// of another key, or of none, is refused without an answer, and the
// service goes on serving.
TEST_F(Qksvc, OnlyAPeerWithTheSameSiteKeyIsServed) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  // The service address of this process is read once: a test before this
  // one may have set it.
  if (std::getenv("QK_ADMIN_PORT") == nullptr) {
    const DWORD free = admintest::FreeLoopbackPort();
    setenv("QK_ADMIN_PORT", std::to_string(free).c_str(), 1);
    setenv("QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort(free)).c_str(), 1);
  }
  setenv("QK_ADMIN_ADDRESS", "127.0.0.1", 1);
  const w32::sockaddr_in address = qk_ipc::LocalServiceAddress();
  const DWORD port = w32::ntohs(address.sin_port);
  Child service(QKSVC_PATH, {}, Err(),
                {{"QK_LINK_KEY", kAlphaKey}, {"QK_ADMIN_PORT", std::to_string(port)}, {"QK_ADMIN_ADDRESS", "127.0.0.1"}});
  ASSERT_TRUE(WaitFor([&] { return service.Err().find("spuštěna") != std::string::npos; })) << service.Err();
  ASSERT_TRUE(WaitFor([&] { return CanConnect(port); }));
  // Tools keyed so, each with an enumeration sent; the service answers
  // them or lets them go (a tool whose frames it cannot read goes at the
  // validation time, so the refused ones wait side by side).
  auto open = [&](const char* key, DWORD n) {
    if (key != nullptr) setenv("QK_LINK_KEY", key, 1);
    else unsetenv("QK_LINK_KEY");
    auto* tool = utilkit::StorageNew<Tool>();
    const qk_ipc::TUniqueId id{3, n};
    EXPECT_EQ(0u, tool->Init(false, id, qk_ipc::scAdminTool, &address, true, true));
    unsetenv("QK_LINK_KEY");
    std::uint8_t enumerate[16] = {};
    qk_ipc::BuildHeader(enumerate, qk_ipc::aiEnumerateSections, id);
    tool->SendRaw(enumerate, sizeof enumerate);
    return tool;
  };
  auto answered = [](Tool* tool) {
    WaitFor([&] { return tool->brackets.load() == 2 || !tool->HasConnection(); });
    const bool yes = tool->brackets.load() == 2;
    tool->Done();
    vwthread::ReleaseStorage(tool);
    return yes;
  };
  EXPECT_TRUE(answered(open(kAlphaKey, 1)));
  Tool* beta = open("f565sQRbAZCy68fPvzdS5yzGWicLTCPGBR7BihWFG6w=", 2);
  Tool* none = open(nullptr, 3);
  EXPECT_FALSE(answered(beta));
  EXPECT_FALSE(answered(none));
  EXPECT_TRUE(answered(open(kAlphaKey, 4))) << "the service serves on after the refusals";
  service.Signal(SIGTERM);
  EXPECT_EQ(0, service.Wait()) << service.Err();
  ipclink::StopIPCServer();
  vnet::CleanupSockets();
}

// --- Hostile peers -----------------------------------------------------------------------------

// The service's last reading of its heap (QK_SERVICE_TEST_HEAP_MS) in its
// error output, -1 before the first. Only the file's end is read: the
// lines of refused peers make it long.
long long LastHeapReading(const fs::path& errFile) {
  std::ifstream in(errFile, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size <= 0) return -1;
  const std::streamoff from = std::max<std::streamoff>(0, size - (std::streamoff(1) << 17));
  std::string tail(static_cast<std::size_t>(size - from), '\0');
  in.seekg(from);
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  const std::string mark = "heap in use: ", end = " bytes\n";
  // The last whole line: one being written may be cut short.
  for (std::size_t at = tail.rfind(mark); at != std::string::npos; at = tail.rfind(mark, at - 1)) {
    const std::size_t digits = at + mark.size();
    const std::size_t stop = tail.find_first_not_of("0123456789", digits);
    if (stop != digits && stop != std::string::npos && tail.compare(stop, end.size(), end) == 0)
      return std::atoll(tail.c_str() + digits);
    if (at == 0) break;
  }
  return -1;
}

// How often a test looks at the readings (the service writes one every
// 100 ms).
constexpr int kHeapPollMs = 50;

// The reading once the heap holds still: no reading moved it by more than
// a KiB for a second.
long long SettledHeap(const fs::path& errFile) {
  long long low = -1, high = -1;
  auto since = std::chrono::steady_clock::now();
  const bool settled = testkit::WaitUntil([&] {
    const long long now = LastHeapReading(errFile);
    if (now < 0) return false;
    if (low < 0 || std::max(high, now) - std::min(low, now) > 1024) {
      low = high = now;
      since = std::chrono::steady_clock::now();
    }
    low = std::min(low, now);
    high = std::max(high, now);
    return std::chrono::steady_clock::now() - since >= testkit::Scaled(std::chrono::milliseconds(1000));
  }, admintest::kWaitMs, kHeapPollMs);
  return settled ? low : -1;
}

// The kinds of hostile peers (HostilePeers).
constexpr int kKindsOfPeers = 8;

// A client's end of a site key's link to the service on 127.0.0.1.
vnet::TLinkEnd ClientEnd(const char* key) {
  vnet::TLinkEnd end;
  end.client = true;
  end.key = key;
  end.address = w32::htonl(w32::INADDR_LOOPBACK);
  return end;
}

// A raw connection to the service on 127.0.0.1 (closed by the destructor).
struct TRawPeer {
  w32::SOCKET s = w32::INVALID_SOCKET;
  explicit TRawPeer(DWORD port) {
    s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
    const w32::sockaddr_in to = Loopback(port);
    if (w32::connect(s, reinterpret_cast<const w32::sockaddr*>(&to), sizeof to) != 0) {
      w32::closesocket(s);
      s = w32::INVALID_SOCKET;
    }
  }
  ~TRawPeer() {
    if (s != w32::INVALID_SOCKET) w32::closesocket(s);
  }
  bool Send(const std::uint8_t* bytes, DWORD n) const {
    return w32::send(s, reinterpret_cast<const char*>(bytes), static_cast<int>(n), 0) == static_cast<int>(n);
  }
  // What the service sends until it ends the connection (true) or the
  // wait ends (false).
  bool ReadToTheEnd(std::vector<std::uint8_t>& got, int waitMs) const {
    w32::u_long on = 1;
    w32::ioctlsocket(s, w32::FIONBIO, &on);
    bool ended = false;
    testkit::WaitUntil([&] {
      char b[4096];
      const int n = w32::recv(s, b, sizeof b, 0);
      if (n > 0) got.insert(got.end(), b, b + n);
      ended = n == 0 || (n < 0 && w32::WSAGetLastError() != 10035);
      return ended;
    }, waitMs, 5);
    return ended;
  }
};

// A peer that opens a site key's link and says nothing more is let go at
// the link's bound, with a line; a peer with the key at a service without
// one is told so in a hello that counts no key, and both ends say why.
TEST_F(Qksvc, AHalfOpenLinkEndsAtItsBoundAndAKeyedPeerOfAServiceWithoutKeyIsToldWhy) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  for (const bool keyed : {true, false}) {
    SCOPED_TRACE(keyed ? "service with the key" : "service without a key");
    const DWORD port = admintest::FreeLoopbackPort();
    std::vector<std::pair<std::string, std::string>> env = {
        {"QK_ADMIN_PORT", std::to_string(port)},
        {"QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort(port))},
        {"QK_ADMIN_ADDRESS", "127.0.0.1"}};
    if (keyed) env.push_back({"QK_LINK_KEY", kAlphaKey});
    Child service(QKSVC_PATH, {"-q"}, Err(), env);
    ASSERT_TRUE(WaitFor([&] { return CanConnect(port); })) << service.Err();
    TRawPeer peer(port);
    ASSERT_NE(w32::INVALID_SOCKET, peer.s);
    vnet::CSiteKeyLink link;
    ASSERT_TRUE(link.Start(ClientEnd(kAlphaKey)));
    const std::uint8_t* out = nullptr;
    const DWORD n = link.Output(out);
    // The hello and the first handshake message; a half-open peer sends
    // the hello alone.
    ASSERT_TRUE(peer.Send(out, keyed ? vnet::kLinkHelloSize : n));
    std::vector<std::uint8_t> got;
    const int bound = static_cast<int>(vnet::kLinkHandshakeMs) + 20000;
    EXPECT_TRUE(peer.ReadToTheEnd(got, bound)) << "the service held the connection";
    if (keyed) {
      EXPECT_TRUE(WaitFor([&] { return service.Err().find("the handshake did not end within 10 s") != std::string::npos; }))
          << service.Err();
    } else {
      ASSERT_GE(got.size(), vnet::kLinkHelloSize);
      DWORD made = 0;
      std::vector<std::uint8_t> opened(64);
      EXPECT_FALSE(link.Open(got.data(), static_cast<DWORD>(got.size()), opened.data(), 64, made));
      EXPECT_NE(std::string::npos, link.Failure().find("the peer has no site key")) << link.Failure();
      EXPECT_TRUE(WaitFor([&] { return service.Err().find("but this program has no site key") != std::string::npos; }))
          << service.Err();
    }
    service.Signal(SIGTERM);
    EXPECT_EQ(0, service.Wait()) << service.Err();
  }
  vnet::CleanupSockets();
}

// Peers that open the service's port from addresses 127.0.13.x and go
// after a hello the service refuses: random bytes, a hello of another link
// version, the previous release's 72-byte hello, the opening of another
// site key, the right key's handshake followed by a record of random
// bytes and bytes that are no record, nothing at all (closed or reset),
// and a channel of the system with a stream parameter or class the service
// does not serve. Half of them read what the service sends before they go
// (until it ends the connection, where it has a site key and so ends every
// refused link at once), the others go at once.
class HostilePeers {
 public:
  HostilePeers(DWORD port, bool keyedService) : port_(port), keyed_(keyedService) {}

  // count peers, on threads side by side; false when one could not connect.
  bool Run(int count) {
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        std::mt19937 random(static_cast<unsigned>(t * 7919 + count));
        for (int n; (n = next++) < count;)
          if (!One(n, random)) ok = false;
      });
    for (std::thread& t : threads) t.join();
    return ok.load();
  }

 private:
  static constexpr int kThreads = 4;
  static constexpr int kKinds = kKindsOfPeers;
  static constexpr int kSourceAddresses = 4;

  bool One(int n, std::mt19937& random) {
    const int kind = n % kKinds;
    if (kind == kKinds - 1) return RefusedChannel(n);
    w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
    if (s == w32::INVALID_SOCKET) return false;
    w32::sockaddr_in from{};
    from.sin_family = w32::AF_INET;
    from.sin_addr.s_addr = w32::htonl((127u << 24) | (13u << 8) | static_cast<unsigned>(1 + n % kSourceAddresses));
    const w32::sockaddr_in to = Loopback(port_);
    if (w32::bind(s, reinterpret_cast<const w32::sockaddr*>(&from), sizeof from) != 0 ||
        w32::connect(s, reinterpret_cast<const w32::sockaddr*>(&to), sizeof to) != 0) {
      w32::closesocket(s);
      return false;
    }
    w32::u_long on = 1;
    w32::ioctlsocket(s, w32::FIONBIO, &on);
    auto bytes = [&](std::size_t size) {
      std::vector<std::uint8_t> b(size);
      for (std::uint8_t& c : b) c = static_cast<std::uint8_t>(random());
      return b;
    };
    std::vector<std::uint8_t> hello(vnet::kLinkHello, vnet::kLinkHello + vnet::kLinkHelloSize);
    switch (kind) {
      case 0:
        SendAll(s, bytes(1 + random() % 600));
        break;
      case 1: {
        const std::uint8_t versions[] = {0, 3, 200, 255};
        hello[vnet::kLinkHelloVersionByte] = versions[random() % 4];
        const std::vector<std::uint8_t> rest = bytes(random() % 100);
        hello.insert(hello.end(), rest.begin(), rest.end());
        SendAll(s, hello);
        break;
      }
      case 2: {
        hello[vnet::kLinkHelloVersionByte] = vnet::kLinkPreviousVersion;
        const std::vector<std::uint8_t> rest = bytes(vnet::kLinkPreviousHelloSize - vnet::kLinkHelloSize);
        hello.insert(hello.end(), rest.begin(), rest.end());
        SendAll(s, hello);
        break;
      }
      case 3: {
        vnet::CSiteKeyLink link;
        link.Start(ClientEnd(kOtherKey));
        SendOutput(s, link);
        break;
      }
      case 4: {
        vnet::CSiteKeyLink link;
        link.Start(ClientEnd(kAlphaKey));
        SendOutput(s, link);
        if (!keyed_) break;
        // The handshake's answers, until the link is keyed, then a record
        // of bytes the service cannot read and bytes that are no record.
        std::vector<std::uint8_t> in(16384), opened(16384);
        testkit::WaitUntil([&] {
          const int got = w32::recv(s, reinterpret_cast<char*>(in.data()), static_cast<int>(in.size()), 0);
          if (got == 0 || (got < 0 && w32::WSAGetLastError() != 10035)) return true;
          DWORD made = 0;
          if (got > 0 && !link.Open(in.data(), static_cast<DWORD>(got), opened.data(), static_cast<DWORD>(opened.size()), made))
            return true;
          SendOutput(s, link);
          return link.State() == vnet::CSiteKeyLink::TState::kKeyed;
        }, kHandshakeMs, 1);
        const std::vector<std::uint8_t> sealed = bytes(1 + random() % 300);
        if (link.Seal(sealed.data(), static_cast<DWORD>(sealed.size()))) SendOutput(s, link);
        SendAll(s, bytes(1 + random() % 300));
        break;
      }
      case 5:
        break;
      case 6: {
        w32::linger l{1, 0};
        w32::setsockopt(s, w32::SOL_SOCKET, w32::SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
        break;
      }
    }
    if (kind != 6 && (n / kKinds) % 2 == 0) {
      char sink[4096];
      const auto drained = [&] {
        const int got = w32::recv(s, sink, sizeof sink, 0);
        return got == 0 || (got < 0 && (!keyed_ || w32::WSAGetLastError() != 10035));
      };
      w32::shutdown(s, w32::SD_SEND);
      if (keyed_) testkit::WaitUntil(drained, kHandshakeMs, 1);
      else while (!drained()) {}
    }
    w32::closesocket(s);
    return true;
  }

  // A channel of the system (the right key) that names stream parameter
  // 0 or an unknown stream class: the service ends it once it is set up.
  bool RefusedChannel(int n) {
    w32::HANDLE event = w32::CreateEventW(nullptr, 0, 0, nullptr);
    vnet::CBatchConnection* c = nullptr;
    const bool badClass = (n / kKinds) % 2 != 0;
    const DWORD r = ipclink::OpenLocalIPCChannel(ipclink::ocCipher, badClass ? 99 : qk_ipc::scAdminTool,
                                                 badClass ? qk_ipc::kAdminStreamParameter : 0, port_, nullptr,
                                                 nullptr, nullptr, 0, event, c);
    if (c != nullptr) {
      testkit::WaitUntil([&] {
        vnet::CNotifyData d;
        while (c->GetNotifyData(d))
          if (d.event == vnet::neTerminated) return true;
        return false;
      }, kHandshakeMs, 1);
      ipclink::CloseIPCChannel(0, c);
    }
    w32::CloseHandle(event);
    return r == 0;
  }

  static void SendAll(w32::SOCKET s, const std::vector<std::uint8_t>& b) {
    std::size_t sent = 0;
    testkit::WaitUntil([&] {
      const int n = w32::send(s, reinterpret_cast<const char*>(b.data() + sent), static_cast<int>(b.size() - sent), 0);
      if (n > 0) sent += static_cast<std::size_t>(n);
      return sent == b.size() || (n < 0 && w32::WSAGetLastError() != 10035);
    }, kHandshakeMs, 1);
  }
  static void SendOutput(w32::SOCKET s, vnet::CSiteKeyLink& link) {
    const std::uint8_t* out = nullptr;
    const DWORD n = link.Output(out);
    if (n == 0) return;
    SendAll(s, std::vector<std::uint8_t>(out, out + n));
    link.OutputSent(n);
  }

  // How long a peer waits for the service's side of its talk at most.
  static constexpr int kHandshakeMs = 2000;
  static constexpr char kOtherKey[] = "f565sQRbAZCy68fPvzdS5yzGWicLTCPGBR7BihWFG6w=";
  DWORD port_;
  bool keyed_;
};

// Hostile hellos at loopback speed: once the service has met every kind
// (its threads, the crypto library's tables and the tables of handles have
// grown to what such traffic needs), thousands more leave its heap where it
// was, the service serves on and stops cleanly; with a site key and
// without one, where the bytes reach the frames of the ports' cipher. A
// service stopped while such peers are in their handshakes ends cleanly
// too, leaving nothing of them (the sanitizer's leak check at its exit
// would end it with another code).
class QksvcHostile : public Qksvc {
 protected:
  // The case with the service's site key (null: none; the peers' hellos
  // of a site key are then bytes it cannot read like any other).
  void HeapStaysWhereItWas(const char* siteKey);
  void StopsCleanlyAmidHellos(const char* siteKey);
};

void QksvcHostile::StopsCleanlyAmidHellos(const char* siteKey) {
  testkit::TScopedSettings settings;
  settings.Set("QK_LINK_KEY", siteKey != nullptr ? std::optional<std::string>(siteKey) : std::nullopt);
  settings.Set("QK_ADMIN_ADDRESS", "127.0.0.1");
  ASSERT_EQ(0u, vnet::StartupSockets());
  // A few stops, each once the peers of a second or so have come.
  constexpr int kStops = 4, kPeersBeforeTheStop = 96;
  for (int stop = 0; stop < kStops; ++stop) {
    SCOPED_TRACE("stop " + std::to_string(stop));
    const DWORD port = admintest::FreeLoopbackPort();
    Child service(QKSVC_PATH, {}, Err(),
                  {{"QK_ADMIN_PORT", std::to_string(port)},
                   {"QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort(port))}});
    ASSERT_TRUE(WaitFor([&] { return CanConnect(port); })) << service.Err();
    std::atomic<bool> stopped{false};
    std::atomic<int> peers{0};
    std::thread flood([&] {
      HostilePeers hostile(port, siteKey != nullptr);
      while (!stopped.load() && hostile.Run(kKindsOfPeers)) peers += kKindsOfPeers;
    });
    EXPECT_TRUE(WaitFor([&] { return peers.load() >= kPeersBeforeTheStop; }));
    service.Signal(SIGTERM);
    const int ended = service.Wait();
    stopped = true;
    flood.join();
    EXPECT_EQ(0, ended) << [&] {
      const std::string err = service.Err();
      const std::size_t at = err.find("Sanitizer");
      return at != std::string::npos ? err.substr(at > 200 ? at - 200 : 0, 6000)
                                     : err.substr(err.size() - std::min<std::size_t>(err.size(), 4096));
    }();
  }
  ipclink::StopIPCServer();
  vnet::CleanupSockets();
}

void QksvcHostile::HeapStaysWhereItWas(const char* siteKey) {
  const DWORD port = admintest::FreeLoopbackPort();
  testkit::TScopedSettings settings;
  settings.Set("QK_LINK_KEY", siteKey != nullptr ? std::optional<std::string>(siteKey) : std::nullopt);
  settings.Set("QK_ADMIN_PORT", std::to_string(port));
  settings.Set("QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort(port)));
  settings.Set("QK_ADMIN_ADDRESS", "127.0.0.1");
  ASSERT_EQ(0u, vnet::StartupSockets());
  // Without a sanitizer the C library's heap keeps a cache of freed blocks
  // for each thread, which its reading counts as in use: the service's
  // threads come and go, and the cache would move the reading by tens of
  // KiB. It is switched off.
  Child service(QKSVC_PATH, {}, Err(),
                {{"QK_SERVICE_TEST_HEAP_MS", "100"}, {"GLIBC_TUNABLES", "glibc.malloc.tcache_count=0"}});
  ASSERT_TRUE(WaitFor([&] { return CanConnect(port); })) << service.Err();
  HostilePeers peers(port, siteKey != nullptr);
  ASSERT_TRUE(peers.Run(1600));
  const long long before = SettledHeap(Err());
  ASSERT_GT(before, 0) << "no reading of the heap";
  constexpr int kMeasured = 4000;
  ASSERT_TRUE(peers.Run(kMeasured));
  // Whatever a peer leaves behind it, at 16 bytes, would hold 64 KiB.
  constexpr long long kBound = 64 << 10;
  long long after = -1;
  EXPECT_TRUE(testkit::WaitUntil([&] {
    after = LastHeapReading(Err());
    return after >= 0 && after <= before + kBound;
  }, admintest::kWaitMs, kHeapPollMs)) << kMeasured << " peers raised the heap from " << before << " to " << after << " bytes";
  // The service serves on.
  auto* tool = utilkit::StorageNew<Tool>();
  const w32::sockaddr_in address = Loopback(port);
  EXPECT_EQ(0u, tool->Init(false, qk_ipc::TUniqueId{3, 9}, qk_ipc::scAdminTool, &address, true, true));
  std::uint8_t enumerate[16] = {};
  qk_ipc::BuildHeader(enumerate, qk_ipc::aiEnumerateSections, qk_ipc::TUniqueId{3, 9});
  tool->SendRaw(enumerate, sizeof enumerate);
  EXPECT_TRUE(WaitFor([&] { return tool->brackets.load() == 2; }));
  tool->Done();
  vwthread::ReleaseStorage(tool);
  service.Signal(SIGTERM);
  EXPECT_EQ(0, service.Wait()) << [&] {
    const std::string err = service.Err();
    return err.substr(err.size() - std::min<std::size_t>(err.size(), 4096));
  }();
  ipclink::StopIPCServer();
  vnet::CleanupSockets();
}

TEST_F(QksvcHostile, HellosLeaveTheHeapOfAServiceWithASiteKeyWhereItWas) { HeapStaysWhereItWas(kAlphaKey); }
TEST_F(QksvcHostile, BytesLeaveTheHeapOfAServiceWithoutASiteKeyWhereItWas) { HeapStaysWhereItWas(nullptr); }
TEST_F(QksvcHostile, AServiceWithASiteKeyStoppedAmidHellosEndsCleanly) { StopsCleanlyAmidHellos(kAlphaKey); }
}  // namespace
