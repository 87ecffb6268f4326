// The DDE client driver in a compiled application end to end: the runtime
// host compiles tests/data/dde.qk, whose driver block names ddeclient.dll
// with a channel map and a parameter file, and runs it in UTC. The DDE
// server is the scriptable test server in this process, joined to the
// user's DDE bus in the child's object folder, so the two meet over the
// bus as two programs of one user do.
// - The item IN and the block P (three items) arrive in channels that the
//   archive section writes into the SQLite history a row a second.
// - The sequencer's outputs reach the server as "1,5", "2,5", ... (the
//   decimal comma).
// - An advise update raises the driver exception; the instrument of the
//   clause asks the driver through core.DriverQueryProc which channel
//   changed and logs it, then sends the execute command.
// - The server never had more than request_limit (2) requests in flight.
// - The server goes away and comes back: the driver's reads fail, and it
//   connects again (a new initiate) and reads on.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "history_rows.h"
#include "dde/dde.h"
#include "dde_test_server.h"
#include "qk_core/core.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;

// An environment variable set for the test's life and put back after.
class CScopedEnv {
 public:
  CScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~CScopedEnv() {
    if (had_) ::setenv(name_, old_.c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// The seconds the application runs: the exchange, the exception and a
// reconnection after the server came back.
constexpr int kRunSeconds = 15;

// This process as a member of the user's DDE bus for a scope.
struct CBusMember {
  bool Joined = w32::DdeJoinBus() != 0;
  ~CBusMember() {
    if (Joined) w32::DdeLeaveBus();
  }
};

// The rows of the archive table as SQLite gives them back as text.
struct TDdeRow {
  std::string T, A, X, Y, Z;
};

bool ReadDdeRows(const fs::path& file, std::vector<TDdeRow>& rows) {
  std::vector<std::vector<std::string>> text;
  if (!qk5run_test::QueryRows(file, "SELECT t, a, x, y, z FROM ardde ORDER BY UTC", text)) return false;
  for (const auto& r : text) rows.push_back({r[0], r[1], r[2], r[3], r[4]});
  return true;
}

// The data of the messages of one number the server received, each cut
// at its terminating zero.
std::vector<std::string> DdeDataOf(ddetest::Server& server, w32::UINT msg) {
  std::vector<std::string> found;
  for (const ddetest::Received& r : server.ReceivedMessages())
    if (r.msg == msg) found.push_back(r.data.substr(0, r.data.find('\0')));
  return found;
}

TEST(DdeApplication, ItemsArchivedOutputsPokedAndTheExceptionAnsweredThroughTheDriversProcedure) {
  const fs::path folder = fs::temp_directory_path() / ("qk5run_dde_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "app");
  fs::create_directories(folder / "runtime");
  fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  for (const char* file : {"dde.qk", "dde.dmf", "dde.par"})
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / file, folder / "app" / file);

  std::string out;
  {
    // The bus lives in the object folder that the child gets too.
    CScopedEnv runtime("XDG_RUNTIME_DIR", (folder / "runtime").string());
    CBusMember bus;
    ASSERT_TRUE(bus.Joined);
    std::optional<ddetest::Server> server;
    const auto startServer = [&](const char* advised) {
      server.emplace("QkPlant", std::vector<std::string>{"Line"});
      server->SetItem("IN", {"12,75"});
      server->SetItem("OUT", {""});
      server->SetItem("ADV", {advised});
      server->SetItem("P", {"1\r\n2\r\n3"});
      server->SetItem("exec", {""});
    };
    startServer("0");

    CScopedEnv tz("TZ", "UTC");
    CHostChild child(folder, {"--stop-after", std::to_string(kRunSeconds), (folder / "app" / "dde.qk").string()});
    // Once the driver holds its advise link, the update raises its
    // exception. An update that crosses the link's acknowledgement on its
    // way is not taken; the server sends it again until the client
    // acknowledges one. Reads of the item give the new value too.
    ASSERT_TRUE(qk5run_test::WaitUntil([&] { return server->AdviseLinks() > 0; })) << child.Out() << child.Err();
    server->SetItem("ADV", {"42"});
    ASSERT_TRUE(qk5run_test::WaitUntil([&] {
      if (server->AcksReceived(true) > 0) return true;
      server->Advise("ADV", "42");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return server->AcksReceived(true) > 0;
    })) << child.Out() << child.Err();
    // The instrument of the exception sends the execute command.
    ASSERT_TRUE(server->WaitFor(w32::WM_DDE_EXECUTE, qk5run_test::kChildWaitMs)) << child.Out() << child.Err();
    ASSERT_TRUE(server->WaitFor(w32::WM_DDE_POKE, qk5run_test::kChildWaitMs)) << child.Out() << child.Err();
    // The writer's values n + 0.5 with the decimal comma.
    for (const std::string& p : DdeDataOf(*server, w32::WM_DDE_POKE))
      EXPECT_TRUE(std::regex_match(p, std::regex("[1-9][0-9]*,5"))) << p;
    const std::vector<std::string> executes = DdeDataOf(*server, w32::WM_DDE_EXECUTE);
    EXPECT_EQ("[Run]", executes.front());
    EXPECT_LE(server->MostInFlight(), 2u);
    EXPECT_GE(server->MostInFlight(), 1u);

    // The server goes away: the reads fail, and after its failures the
    // driver connects again to the server that is back.
    server.reset();
    startServer("42");
    ASSERT_TRUE(qk5run_test::WaitUntil([&] { return server->Count(w32::WM_DDE_REQUEST) > 0; }))
        << child.Out() << child.Err();
    EXPECT_EQ(1u, server->Count(w32::WM_DDE_INITIATE));
    ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
    out = child.Out();
  }

  // The instrument of the driver_exception clause logs its reasons and the
  // channel the driver names, a pair a activation; an activation for the
  // exception names the advise channel.
  std::vector<double> reasons, channels;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("D ", 0) != 0) continue;
    for (auto [text, list] : {std::pair{"dde reasons = ", &reasons}, std::pair{"dde exception channel = ", &channels}})
      if (const auto at = line.find(text); at != std::string::npos)
        list->push_back(std::strtod(line.c_str() + at + std::strlen(text), nullptr));
  }
  ASSERT_EQ(reasons.size(), channels.size()) << out;
  // The driver names the channel once: an activation of the timer that
  // comes between the exception and its own activation may take it first,
  // and the exception's activation then reads none.
  std::size_t forTheException = 0;
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if ((std::uint32_t(reasons[i]) & qk_core::arReasonDriverException) == 0) continue;
    ++forTheException;
    const bool takenJustBefore = i > 0 && channels[i - 1] == 3.0 && channels[i] == 0.0;
    if (!takenJustBefore) {
      EXPECT_EQ(3.0, channels[i]) << out;
    }
  }
  EXPECT_GE(forTheException, 1u) << out;

  std::vector<TDdeRow> rows;
  ASSERT_TRUE(ReadDdeRows(folder / "app" / "dde.sqlite", rows)) << out;
  ASSERT_GE(rows.size(), 2u) << out;
  // A row taken before the first read completed holds no values yet (and
  // one taken while the server was away may hold none); every value
  // written is the item's.
  std::size_t complete = 0;
  for (const TDdeRow& r : rows) {
    bool full = true;
    for (auto [text, value] : {std::pair{&r.T, 12.75}, {&r.X, 1.0}, {&r.Y, 2.0}, {&r.Z, 3.0}}) {
      if (*text == qk5run_test::kNullColumn) full = false;
      else EXPECT_EQ(value, std::strtod(text->c_str(), nullptr)) << *text;
    }
    if (full) ++complete;
  }
  EXPECT_GE(complete, 2u) << out;
  // The last row is taken after the advise update.
  EXPECT_EQ(42.0, std::strtod(rows.back().A.c_str(), nullptr)) << rows.back().A;

  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
