// The driver in a running application: the runtime host runs the fixture
// tests/data/app/net.qk (its driver block names qknetdrv.dll with a channel
// map and a parameter file of a local server) on a loopback port, and the
// copies whose start-up fails end as a failed compile does, with the
// driver's message.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../../hosts/qk5run/tests/child_program.h"

namespace {

namespace fs = std::filesystem;

// Each test works on its own copy of the application folder: it writes or removes net.par there,
// runs the host as a child program on net.qk, and judges the run by its exit code and captured
// output. The listening address is set in the environment before the child starts, so a case that
// needs another address must set it before RunApp.
constexpr int kStopped = 0, kFailed = 1;

// A listening socket of the loopback that holds a port for the test.
class CPortHolder {
 public:
  // The zeroed address asks for port 0, so the system picks a free one and getsockname reads it
  // back. If a step fails, the port stays 0, which the test checks for. Listening keeps the port
  // occupied without a connection ever being accepted.
  CPortHolder() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(socket_, 1) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port_ = ntohs(a.sin_port);
  }
  ~CPortHolder() { ::close(socket_); }
  int Port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};

class NetApplication : public ::testing::Test {
 protected:
  fs::path folder;
  void SetUp() override {
    // The process number and the test name keep runs side by side apart; the removal below clears
    // what an earlier process with the same number left.
    folder = fs::temp_directory_path() / ("qknetdrv_run_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy(fs::path(QK_TEST_DATA_DIR) / "app", folder / "app");
    ::setenv("QK_NETDRV_ADDRESS", "127.0.0.1", 1);
  }
  void TearDown() override {
    // With an error code the removal reports failure without throwing out of the teardown.
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before a host
  // is started on it.
  void Parameters(const std::string& text) { std::ofstream(folder / "app" / "net.par", std::ios::binary) << text; }
  static std::string Server(int port, const std::string& block = "1, 9, REAL, BIDIRECT") {
    return "[local_server]\nport=" + std::to_string(port) + "\nclient=ANY\nblock=" + block + "\n";
  }
  int RunApp(std::string& out, std::string& err, const char* seconds = "2") {
    qk5run_test::CHostChild child(folder, {"--stop-after", seconds, (folder / "app" / "net.qk").string()});
    // The output is collected only after the child has ended, so it covers the whole run.
    const int code = child.Wait();
    out = child.Out();
    err = child.Err();
    return code;
  }
};

TEST_F(NetApplication, RunsWithTheDriverServingOnTheLoopback) {
  Parameters(Server(qk5run_test::FreeLoopbackPort()));
  std::string out, err;
  ASSERT_EQ(kStopped, RunApp(out, err)) << out << err;
  EXPECT_NE(std::string::npos, out.find("QKNETDRV INIT")) << out;
  // Looks at the start of each finished line: in "a\nE x\n" the second pass begins at 2, finds "E
  // " and fails with that line as its message.
  for (std::size_t from = 0, end; (end = out.find('\n', from)) != std::string::npos; from = end + 1)
    EXPECT_NE("E ", out.substr(from, 2)) << out.substr(from, end - from);
}

TEST_F(NetApplication, AFailedStartEndsAsAFailedCompile) {
  // Lives until the test ends, so its port stays taken through all the cases.
  const CPortHolder held;
  ASSERT_NE(0, held.Port());
  const struct {
    const char* What;
    std::string Parameters, Error, Debug;
    const char* Address = "127.0.0.1";
  } cases[] = {
      {"missing file", "", "Nenalezen soubor parametrů", ""},
      {"wrong block", Server(qk5run_test::FreeLoopbackPort(), "1, 0, REAL, INPUT"),
       "Špatný parametr block: 1, 0, REAL, INPUT", ""},
      {"port held", Server(held.Port()), "Server: Chyba při navázání spojení. Ověřte port a IP adresu.",
       "QkNetDrv init - A process on the machine is already bound to the same fully-qualified address"},
      // An address of no interface of this machine (documentation range).
      {"foreign address", Server(qk5run_test::FreeLoopbackPort()),
       "Server: Chyba při navázání spojení. Ověřte port a IP adresu.",
       "QkNetDrv init - The specified address is not a valid address for this machine", "192.0.2.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    // The cases share one folder, so each must replace or remove the parameter file the previous
    // one left.
    if (c.Parameters.empty())
      fs::remove(folder / "app" / "net.par");
    else
      Parameters(c.Parameters);
    ::setenv("QK_NETDRV_ADDRESS", c.Address, 1);
    std::string out, err;
    EXPECT_EQ(kFailed, RunApp(out, err)) << out << err;
    EXPECT_NE(std::string::npos, err.find(c.Error)) << out << err;
    EXPECT_NE(std::string::npos, out.find(c.Debug)) << out;
    // The successful run prints this text, so its absence shows that the driver did not get
    // through its start.
    EXPECT_EQ(std::string::npos, out.find("QKNETDRV INIT")) << out;
  }
}

}  // namespace
