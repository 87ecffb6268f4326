// The qksvc9x program: its command line (texts and exit codes), one copy a
// user at a time, the end through its named event, and the RunServices
// value of -c.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "admin_testutil.h"
#include "ipclink/sockstart.h"
#include "program_child.h"
#include "w32/registry.h"

namespace {

using admintest::WaitFor;
using qk::DWORD;
namespace fs = std::filesystem;

const std::string kUsage =
    "\nQuorvik Lab IPC service control utility\n"
    "Usage: qksvc9x [-cd] [-h] [-q]\n"
    "  -c  creates service\n"
    "  -d  deletes service\n"
    "  -h  shows this help\n"
    "  -q  forces qksvc9x to run quietly\n";

constexpr char16_t kRunServicesKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\RunServices";

bool CanConnect(DWORD port) {
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(port));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  const bool ok = w32::connect(s, reinterpret_cast<const w32::sockaddr*>(&a), sizeof a) == 0;
  w32::closesocket(s);
  return ok;
}

// Each test in a process of its own: its homes are settings.
class Qksvc9x : public testkit::TOwnProcessTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(0u, vnet::StartupSockets());
    // The named event lives in this test's own object folder; the server
    // listens on loopback at a free port.
    run_ = dir_ / "run";
    fs::create_directories(run_);
    fs::permissions(run_, fs::perms::owner_all, fs::perm_options::replace);
    port_ = admintest::FreeLoopbackPort();
    env_ = {{"XDG_RUNTIME_DIR", run_.string()},
            {"QK_ADMIN_PORT", std::to_string(port_)},
            {"QK_SYNC_PORT", std::to_string(admintest::FreeLoopbackPort(port_))},
            {"QK_ADMIN_ADDRESS", "127.0.0.1"}};
  }
  void TearDown() override {
    vnet::CleanupSockets();
    fs::remove_all(dir_);
  }
  admintest::ChildProgram Start(const std::vector<std::string>& args, const std::string& errName) {
    return admintest::ChildProgram(QKSVC9X_PATH, args, dir_ / errName, env_);
  }
  std::pair<int, std::string> Run(const std::vector<std::string>& args) {
    admintest::ChildProgram c = Start(args, "once.txt");
    const int code = c.Wait();
    return {code, c.Err()};
  }

  admintest::TempHomes homes;
  fs::path dir_ = fs::temp_directory_path() / ("qksvc9x_" + std::to_string(getpid()));
  fs::path run_;
  DWORD port_ = 0;
  std::vector<std::pair<std::string, std::string>> env_;
};

TEST_F(Qksvc9x, ArgumentErrorsAndHelpPrintTheirTextsAndEndWithZero) {
  struct TCase {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<TCase> cases = {
      {{"-c", "-d"}, "error: -d option cannot be used together with -[cr] options\n" + kUsage},
      {{"-q", "-c", "-d"}, "error: -d option cannot be used together with -[cr] options\n"},
      {{"-d", "-c"}, "error: -c option cannot be used together with -d option\n" + kUsage},
      {{"-xyz"}, "error: unknown option: x\n" + kUsage},
      {{"c"}, "error: bad character: c\n" + kUsage},
      {{" /hq "}, kUsage},
      {{"-q", "-?"}, ""},
  };
  for (const TCase& c : cases) {
    const auto [code, err] = Run(c.args);
    EXPECT_EQ(0, code) << c.args[0];
    EXPECT_EQ(c.err, err) << c.args[0];
  }
  // None of them ran the server or told anyone to end.
  EXPECT_FALSE(CanConnect(port_));
}

// A site key that a guesser could find keeps the server from starting,
// quiet (-q) or not, with a line that says what a key needs.
TEST_F(Qksvc9x, AWeakSiteKeyKeepsTheServerFromStartingInEitherForm) {
  env_.push_back({"QK_LINK_KEY", "0123456789abcdef0123456789abcdef"});
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-q"}}) {
    const auto [code, err] = Run(args);
    EXPECT_EQ(2, code) << err;
    EXPECT_NE(std::string::npos, err.find("qksvc9x: the site key (QK_LINK_KEY) is too weak")) << err;
  }
  EXPECT_FALSE(CanConnect(port_));
}

TEST_F(Qksvc9x, OneCopyRunsASecondEndsWith183AndMinusDEndsTheFirst) {
  // Nothing to end yet: the failed open is the result.
  auto [code, err] = Run({"-d"});
  EXPECT_EQ(static_cast<int>(w32::ERROR_FILE_NOT_FOUND), code);
  EXPECT_EQ(0u, err.find("result: ")) << err;

  admintest::ChildProgram first = Start({}, "first.txt");
  ASSERT_TRUE(WaitFor([&] { return CanConnect(port_); })) << first.Err();

  std::tie(code, err) = Run({});
  EXPECT_EQ(static_cast<int>(w32::ERROR_ALREADY_EXISTS), code);
  EXPECT_EQ(0u, err.find("result: ")) << err;
  EXPECT_TRUE(CanConnect(port_)) << "the first copy serves on";

  std::tie(code, err) = Run({"-q", "-d"});
  EXPECT_EQ(0, code);
  EXPECT_EQ("", err);
  EXPECT_EQ(0, first.Wait());
  const std::string firstErr = first.Err();
  EXPECT_EQ(0u, firstErr.find("result: ")) << firstErr;
  EXPECT_FALSE(CanConnect(port_));

  // The name went with the first copy: a new copy starts.
  admintest::ChildProgram again = Start({"-q"}, "again.txt");
  ASSERT_TRUE(WaitFor([&] { return CanConnect(port_); })) << again.Err();
  EXPECT_EQ(0, Run({"-q", "-d"}).first);
  EXPECT_EQ(0, again.Wait());
}

TEST_F(Qksvc9x, MinusCRecordsTheRunServicesValueAndRuns) {
  admintest::ChildProgram service = Start({"-c"}, "service.txt");
  ASSERT_TRUE(WaitFor([&] { return CanConnect(port_); })) << service.Err();
  w32::HKEY key = nullptr;
  ASSERT_EQ(w32::ERROR_SUCCESS,
            w32::RegOpenKeyExW(w32::HKEY_LOCAL_MACHINE, kRunServicesKey, 0, w32::KEY_READ, &key));
  char16_t value[600] = {};
  DWORD type = 0, size = sizeof value;
  EXPECT_EQ(w32::ERROR_SUCCESS, w32::RegQueryValueExW(key, u"QkIPCSvc", nullptr, &type,
                                                      reinterpret_cast<qk::BYTE*>(value), &size));
  w32::RegCloseKey(key);
  EXPECT_EQ(w32::REG_SZ, type);
  const std::string program = fs::canonical(QKSVC9X_PATH).string();
  EXPECT_EQ(std::u16string(program.begin(), program.end()) + u" -c", std::u16string(value));
  EXPECT_EQ(0, Run({"-d"}).first);
  EXPECT_EQ(0, service.Wait());
  // -d took the value with it.
  ASSERT_EQ(w32::ERROR_SUCCESS,
            w32::RegOpenKeyExW(w32::HKEY_LOCAL_MACHINE, kRunServicesKey, 0, w32::KEY_READ, &key));
  size = sizeof value;
  EXPECT_EQ(w32::ERROR_FILE_NOT_FOUND, w32::RegQueryValueExW(key, u"QkIPCSvc", nullptr, &type,
                                                             reinterpret_cast<qk::BYTE*>(value), &size));
  w32::RegCloseKey(key);
}

}  // namespace
