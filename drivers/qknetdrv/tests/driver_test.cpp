// The driver object and the library's exports as the kernel calls them:
// component information and Check, unknown instance numbers, start-up with
// its listening socket and messages, shut-down that leaves no descriptor,
// the exception queue with its announcements and error log, the event
// log's destination and lines, and the driver window's messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "netdrv_testutil.h"
#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qknetdrv/net_driver.h"
#include "views/view.h"
#include "w32/winsock.h"

using namespace qknetdrv_test;
using qk::BOOL;
using qk::DWORD;
using qknetdrv::CNetDriver;

namespace {

// Bind failure shows up in two places: this text comes back in Init's message buffer, while
// kAddressInUse goes to the debug log. Both are compared whole, so a change of wording in the
// driver has to be repeated here.
const std::string kBindText = "Server: Chyba při navázání spojení. Ověřte port a IP adresu."_cz;
const std::string kAddressInUse =
    "QkNetDrv init - A process on the machine is already bound to the same fully-qualified address";
const std::string kQueueFull = "Fronta vyjímek je plná. Změňte parametr max_exception"_cz;

// A listening TCP socket of the loopback on a port the system chose.
class CHeldPort {
 public:
  // port_ stays 0 if bind, listen or getsockname fails, so a caller can tell failure by Port().
  // Binding to port 0 lets the system choose, and getsockname then overwrites the address with the
  // chosen port, which is still in network byte order until ntohs.
  CHeldPort() {
    w32::WSADATA data{};
    w32::WSAStartup(w32::MAKEWORD(1, 1), &data);
    socket_ = w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP);
    w32::sockaddr_in a = Loopback(0);
    int n = sizeof a;
    if (w32::bind(socket_, reinterpret_cast<w32::sockaddr*>(&a), sizeof a) == 0 && w32::listen(socket_, 1) == 0 &&
        w32::getsockname(socket_, reinterpret_cast<w32::sockaddr*>(&a), &n) == 0)
      port_ = w32::ntohs(a.sin_port);
  }
  // Closes the socket before WSACleanup, which pairs with the WSAStartup of the constructor.
  ~CHeldPort() {
    w32::closesocket(socket_);
    w32::WSACleanup();
  }
  int Port() const { return port_; }
  // A port that was free a moment ago.
  static int Free() {
    // The return value is read before held is destroyed, so the port is released as the function
    // returns. Nothing reserves it afterwards; the caller should bind it soon.
    const CHeldPort held;
    return held.Port();
  }
  // The fields are in network byte order: INADDR_LOOPBACK is a host-order constant and needs htonl
  // just as the port needs htons.
  static w32::sockaddr_in Loopback(int port) {
    w32::sockaddr_in a{};
    a.sin_family = w32::AF_INET;
    a.sin_port = w32::htons(w32::u_short(port));
    a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    return a;
  }
  // Whether a connection to the loopback port is taken.
  static bool Connects(int port) {
    w32::WSADATA data{};
    w32::WSAStartup(w32::MAKEWORD(1, 1), &data);
    const w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP);
    const w32::sockaddr_in a = Loopback(port);
    // A listening socket is enough for success, since the system completes the handshake from the
    // backlog without an accept by the application.
    const bool ok = w32::connect(s, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a) == 0;
    w32::closesocket(s);
    w32::WSACleanup();
    return ok;
  }

 private:
  w32::SOCKET socket_ = w32::INVALID_SOCKET;
  int port_ = 0;
};

// Drives the library through its exports with numbers from MakeDriver. SetUp empties the recorded
// callbacks and log lines, which outlive a test, so that expectations see just what their own test
// caused.
class NetDriver : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // Read once by the library: every test listens on the loopback only.
    ::setenv("QK_NETDRV_ADDRESS", "127.0.0.1", 1);
    view::Init_();
    dir = TestFolder("driver");
    CallbackCodes.clear();
    TakeLogged();
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string File(const std::string& name, const std::string& text) {
    WriteAll(dir / name, text);
    return (dir / name).string();
  }
  // The port is part of the file name, so servers on different ports get separate files: port 4500
  // gives server4500.par. The options are pasted directly before the next section header, so a
  // non-empty text must end with a newline.
  std::string Server(int port, const std::string& options = {}) {
    return File("server" + std::to_string(port) + ".par", "[options]\n" + options + "[local_server]\nport=" +
                                                               std::to_string(port) + "\nclient=ANY\nblock=1,9,REAL,INPUT\n");
  }
  // The message buffer works both ways: it goes in holding "net", comes back unchanged on success
  // and holds the error text on failure. It must have room for kMessageHigh + 1 characters.
  BOOL Start(DWORD instance, const std::string& file, char* message) {
    std::strcpy(message, "net");
    return Init(instance, kFileHigh, file.c_str(), kMessageHigh, message, 0, 1, kContext, RecordingCallback);
  }
  // Done comes first because DisposeDriver gives up the number, after which calls with it find no
  // object. It also suits an instance whose Init failed or was never called.
  static void End(DWORD instance) {
    Done(instance);
    DisposeDriver(instance);
  }
};

TEST_F(NetDriver, ComponentInformationAndCheck) {
  EXPECT_EQ(0x30000u, Version());
  char text[64] = "";
  // The size argument is the highest index, not the length: 63 for this buffer. Below, 5 lets six
  // characters through, "Ovlada".
  GetDriverInfo(sizeof text - 1, text);
  EXPECT_STREQ("Ovladač QkNetDrv v.5.1.0"_cz, text);
  char small[8] = "#######";
  GetDriverInfo(5, small);
  EXPECT_EQ(std::string("Ovlada"), std::string(small, 6)) << "cut at its capacity";

  // Interface major 4 is accepted with whatever minor is tried here, 0, 2 or 77; majors 3 and 5
  // are refused.
  const struct {
    DWORD Major, Minor;
    bool Ok;
  } cases[] = {{3, 2, false}, {5, 0, false}, {4, 0, true}, {4, 2, true}, {4, 77, true}};
  for (const auto& c : cases) {
    // The trace number joins both parts: 3 and 2 show as 302, 4 and 77 as 477.
    SCOPED_TRACE(c.Major * 100 + c.Minor);
    // Old content shows that Check writes the buffer in both outcomes: an empty text on success,
    // the version error on refusal.
    char message[256] = "old text";
    EXPECT_EQ(c.Ok, Check(255, message, 5, 1, 7, c.Major, c.Minor) != 0);
    EXPECT_EQ(c.Ok ? std::string() : std::string(qk_err_::_Wrong_API_version), message);
    // The versions passed in are kept even when Check refuses them; 1 and 7 come back as the
    // core's Minor and Release.
    const qknetdrv::TCoreVersion& core = qknetdrv::CoreVersion();
    EXPECT_EQ(1u, core.Minor);
    EXPECT_EQ(7u, core.Release);
    EXPECT_EQ(c.Major, core.InterfaceMajor);
    EXPECT_EQ(c.Minor, core.InterfaceMinor);
  }
}

TEST_F(NetDriver, UnknownAndReleasedNumbersFindNothing) {
  char message[256] = "";
  // 7 is a marker: a successful call replaces it with 0, and a call on an unknown number must
  // leave it alone.
  DWORD status = 7;
  const DWORD instance = MakeDriver();
  ASSERT_NE(0u, instance);
  EXPECT_EQ(1, OutputFinalized(instance, 1, &status));
  EXPECT_EQ(0u, status);
  End(instance);
  // Three kinds of number without an object: zero, one already disposed of, and one not handed
  // out. Run is written with :: because testing::Test has a member of that name which would hide
  // the export.
  for (const DWORD unknown : {DWORD(0), instance, instance + 1000}) {
    SCOPED_TRACE(unknown);
    EXPECT_EQ(0, Start(unknown, Server(1), message));
    status = 7;
    EXPECT_EQ(0, OutputFinalized(unknown, 1, &status));
    EXPECT_EQ(7u, status);
    ::Run(unknown);
    Stop(unknown);
    Done(unknown);
    DisposeDriver(unknown);
  }
  EXPECT_TRUE(CallbackCodes.empty());
  // A failed lookup must not create an entry either.
  EXPECT_EQ(0u, qknetdrv::Instances().Count());
}

TEST_F(NetDriver, ListensUntilDoneAndLeavesNoDescriptorBehind) {
  char message[256] = "";
  // A first run starts what the process keeps (the socket layer's notifier).
  const int warm = CHeldPort::Free();
  // Without this warm-up, descriptors and threads that stay for the life of the process would be
  // counted as leaks of the second run.
  DWORD instance = MakeDriver();
  ASSERT_EQ(1, Start(instance, Server(warm), message)) << message;
  End(instance);
  TakeLogged();

  const std::size_t before = OpenDescriptors(), threads = Threads();
  const int port = CHeldPort::Free();
  instance = MakeDriver();
  ASSERT_EQ(1, Start(instance, Server(port, "log_net_events=2\n"), message)) << message;
  EXPECT_STREQ("net", message);
  EXPECT_TRUE(CHeldPort::Connects(port));
  // Taken before Done so that the expected list covers start-up alone: the listen line precedes
  // the INIT line.
  const TLogged logged = TakeLogged();
  EXPECT_EQ((std::vector<std::string>{"QkNetDrv: Server - listen", "QKNETDRV INIT"}), logged.Debug);
  Done(instance);
  EXPECT_FALSE(CHeldPort::Connects(port));
  Done(instance);  // a second Done does nothing
  DisposeDriver(instance);
  EXPECT_EQ(before, OpenDescriptors());
  EXPECT_EQ(threads, Threads());
}

TEST_F(NetDriver, StartUpFailuresAndDoneAfterThem) {
  // Keeps its port occupied for the whole test, which makes the last case fail at bind. Its
  // descriptor is open before the count below is taken, so it does not disturb the comparison.
  const CHeldPort held;
  ASSERT_NE(0, held.Port());
  const struct {
    const char* What;
    std::string File, Message;
    std::vector<std::string> Debug;
  } cases[] = {
      {"missing file", (dir / "none.par").string(), "Nenalezen soubor parametrů"_cz, {}},
      {"wrong block", File("wrong.par", "[local_server]\nport=1\nclient=ANY\nblock=1,0,REAL,INPUT\n"),
       "Špatný parametr block: 1,0,REAL,INPUT"_cz, {}},
      {"port held", Server(held.Port()), kBindText, {kAddressInUse}},
  };
  const std::size_t before = OpenDescriptors();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    char message[256] = "";
    const DWORD instance = MakeDriver();
    // Each case gets a fresh instance, and End must bring the descriptor count back even though
    // Init gave up partway.
    EXPECT_EQ(0, Start(instance, c.File, message));
    EXPECT_EQ(c.Message, message);
    EXPECT_EQ(c.Debug, TakeLogged().Debug);
    End(instance);
    EXPECT_EQ(before, OpenDescriptors());
  }
  // An object that never ran Init ends as well.
  End(MakeDriver());
  EXPECT_EQ(0u, qknetdrv::Instances().Count());
}

TEST_F(NetDriver, TheLogDestinationIsTheLibrarysUntilTheNextMakeDriver) {
  // Collects what reaches dbgcon, while TakeLogged shows the other destination; each INIT line
  // must turn up in exactly one of them.
  std::vector<std::string> output;
  dbgcon::SetSink([&output](const std::string& line) { output.push_back(line); });
  const bool enabled = dbgcon::Enabled();
  dbgcon::Enable(true);
  char message[256] = "";
  // Both objects exist before the first Init. The second file sets no log_dest, yet its line
  // follows the first one's to Windows, since the setting belongs to the library and not to the
  // instance.
  const DWORD first = MakeDriver(), second = MakeDriver();
  ASSERT_EQ(1, Start(first, File("windows.par", "[options]\nlog_dest=Windows\n"), message)) << message;
  ASSERT_EQ(1, Start(second, File("plain.par", ""), message)) << message;
  EXPECT_EQ((std::vector<std::string>{"QKNETDRV INIT", "QKNETDRV INIT"}), output);
  EXPECT_TRUE(TakeLogged().Debug.empty());

  // Making a third object puts the destination back: output stays at two lines and the new INIT
  // line appears in TakeLogged.
  const DWORD third = MakeDriver();
  ASSERT_EQ(1, Start(third, File("plain.par", ""), message)) << message;
  EXPECT_EQ(2u, output.size());
  EXPECT_EQ((std::vector<std::string>{"QKNETDRV INIT"}), TakeLogged().Debug);
  for (const DWORD instance : {first, second, third}) End(instance);
  dbgcon::Enable(enabled);
  // The sink refers to the local vector output, so it must not outlive this test.
  dbgcon::SetSink({});
}

// --- The exception queue over the driver object ------------------------------------------------

class NetExceptions : public NetDriver {
 protected:
  // Made directly rather than through MakeDriver and Init, so the tests can reach its queue; SetUp
  // therefore fills in Context and Callback by hand.
  std::unique_ptr<CNetDriver> driver;
  void SetUp() override {
    NetDriver::SetUp();
    driver = std::make_unique<CNetDriver>();
    driver->Context = kContext;
    driver->Callback = RecordingCallback;
  }
  void TearDown() override {
    driver->Done();
    driver.reset();
    NetDriver::TearDown();
  }
  // The default kind is not an error, so filling the queue this way writes no error code to the
  // log.
  void Add(int n, std::int32_t kind = qknetdrv::exPeerData, std::int32_t code = 0) {
    for (int i = 0; i < n; ++i) driver->AddException(kind, code, "", "peer");
  }
};

TEST_F(NetExceptions, AnApplicationThatNeverConsumesGetsAtMostMaxAndNoMessage) {
  for (const std::int32_t max : {qknetdrv::kDefaultMaxExceptions, 300}) {
    SCOPED_TRACE(max);
    driver->Done();
    driver = std::make_unique<CNetDriver>();
    driver->MaxExceptions = max;
    // With a limit of 300, 340 records are offered and 300 stay; the rest are dropped without a
    // message because nothing was ever consumed.
    Add(max + 40);
    EXPECT_EQ(DWORD(max), driver->Exceptions.count);
    // A full queue drops these records too, but the error code is still logged, once for the five
    // equal ones.
    Add(5, qknetdrv::exError, 104);
    EXPECT_EQ(DWORD(max), driver->Exceptions.count);
    EXPECT_EQ((std::vector<std::string>{"QkNetDrv Error: 104"}), TakeLogged().Errors);
  }
}

TEST_F(NetExceptions, TheQueueFullMessageComesOnceAfterTheFirstConsumption) {
  // One record made and consumed marks the application as a consumer, which the queue-full message
  // depends on.
  Add(1);
  driver->ConsumeException();
  EXPECT_EQ(nullptr, driver->OldestException());
  Add(qknetdrv::kDefaultMaxExceptions + 3);
  driver->ConsumeException();
  // The consumption freed one place, so one of the four fits and three overflow. The message still
  // stands just once in the log, although the queue overflowed twice.
  Add(4);
  EXPECT_EQ(DWORD(qknetdrv::kDefaultMaxExceptions), driver->Exceptions.count);
  EXPECT_EQ((std::vector<std::string>{kQueueFull}), TakeLogged().Errors);
}

TEST_F(NetExceptions, AnErrorCodeIsLoggedOnceForEachChange) {
  // Only the previous code is compared: 10061 is logged again after 2, and the change to 0 counts
  // as well. Seven calls give four lines.
  for (const std::int32_t code : {10061, 10061, 2, 2, 10061, 0, 0})
    driver->AddException(qknetdrv::exError, code, "", "server");
  Add(2, qknetdrv::exConnected);
  EXPECT_EQ((std::vector<std::string>{"QkNetDrv Error: 10061", "QkNetDrv Error: 2", "QkNetDrv Error: 10061",
                                      "QkNetDrv Error: 0"}),
            TakeLogged().Errors);
  // Looking at the oldest record does not depend on logging: the first call's record is at the
  // head with its code and name.
  const qknetdrv::TNetException* oldest = driver->OldestException();
  ASSERT_NE(nullptr, oldest);
  EXPECT_EQ(qknetdrv::exError, oldest->Kind);
  EXPECT_EQ(10061, oldest->Code);
  EXPECT_STREQ("server", oldest->Name);
}

TEST_F(NetExceptions, RecordsAreAnnouncedByRunWhenTheKernelWaitsAndOnConsumption) {
  const std::vector<DWORD> one = {qk_drv::cbDriverException};
  // Made before Run: not announced until Run.
  Add(2);
  EXPECT_TRUE(CallbackCodes.empty());
  driver->Run();
  EXPECT_EQ(one, CallbackCodes);
  // The next waiting record is announced as the oldest is consumed.
  CallbackCodes.clear();
  // Two records were queued and Run announced one, so this consumption leaves one waiting and
  // calls back once.
  driver->ConsumeException();
  EXPECT_EQ(one, CallbackCodes);
  // The queue runs empty: the kernel waits, and the next record is
  // announced at once, the one after it not.
  CallbackCodes.clear();
  driver->ConsumeException();
  EXPECT_TRUE(CallbackCodes.empty());
  Add(2);
  EXPECT_EQ(one, CallbackCodes);
  // Run with an empty queue arms as well.
  auto other = std::make_unique<CNetDriver>();
  // A second object, because the first one has already run; it shows that arming does not need a
  // record to be present.
  other->Context = kContext;
  other->Callback = RecordingCallback;
  CallbackCodes.clear();
  other->Run();
  EXPECT_TRUE(CallbackCodes.empty());
  other->AddException(qknetdrv::exConnected, 0, "", "plant");
  EXPECT_EQ(one, CallbackCodes);
  // TearDown ends just the fixture's driver, so this one is ended here.
  other->Done();
}

// --- Event log lines and window messages -----------------------------------------------------

TEST_F(NetDriver, AddressTextAndUnknownWindowMessages) {
  w32::sockaddr_in a = CHeldPort::Loopback(4500);
  EXPECT_EQ("Port: 4500 IP:127.0.0.1", qknetdrv::AddressText(a));
  // inet_addr already answers in network byte order, so no htonl here. 65535 is the highest port
  // and would show as negative if it were read as a signed 16-bit number.
  a.sin_addr.s_addr = w32::inet_addr("10.1.200.3");
  a.sin_port = w32::htons(65535);
  EXPECT_EQ("Port: 65535 IP:10.1.200.3", qknetdrv::AddressText(a));

  CNetDriver driver;
  qk::LRESULT result = 7;
  // An unknown message is answered with 0 and a zero result at both levels, but the two passes
  // together leave a single log line, so the level decides whether it is written.
  for (const DWORD level : {3u, 4u}) {
    driver.LogLevel = level;
    EXPECT_EQ(0, driver.ReceiveMsg(3000, 0, 0, result));
    EXPECT_EQ(0, result);
  }
  EXPECT_EQ((std::vector<std::string>{"QkNetDrv: QkNet - WM_???: 3000"}), TakeLogged().Debug);
  EXPECT_EQ(1, driver.ReceiveMsg(qknetdrv::kMsgServerReceived, 0, 0, result));
  EXPECT_EQ(1, driver.ReceiveMsg(qknetdrv::kMsgPeerReceived, 0, 0, result));
  // Both receive messages raise the same counter, and neither writes to the debug log at level 4.
  EXPECT_EQ(2u, driver.ReceiveNotices);
  EXPECT_TRUE(TakeLogged().Debug.empty());
  driver.Done();
}

}  // namespace
