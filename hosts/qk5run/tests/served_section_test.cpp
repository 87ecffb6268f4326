// Applications that serve and import sections, run by the runtime host as
// child processes on loopback at test ports:
// - a running application makes itself known: started with an instance id
//   beside the administration service it registers, tells the service its
//   application once its data server listens and publishes its shared
//   section, so that the service lists all three;
// - without a service and a server an application that imports a section
//   it does not require starts at once and runs;
// - an application in another process imports the served section, takes
//   its values and stops cleanly; one whose expressions read attributes of
//   an imported element takes them and their changes;
// - one that writes the imported elements from a procedure: the values
//   reach the server, whose archive keeps them in its history file;
// - a write the server refuses gives the client the communicator's
//   status with the server's code and costs only that write;
// - one that imports an archive section and reads an element's history
//   through the section's read procedures: the first read answers the
//   first row of the server's history file, the next reads the rows after
//   it;
// - logins: a client whose server stood still logs in again with its own
//   name; beside twelve guessers of its address the right user reads
//   within the guess brake's time, and the server's log counts the
//   guesses, refused and held; a client refused for its level logs it
//   once, naming the user, and asks again at a slowed pace; users' passwords are kept as hashes only,
//   and the machine store without its group is its owner's alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "served_fixture.h"
#include "service_fixture.h"
#include "admin_table.h"
#include "hello_output.h"
#include "history_rows.h"
#include "program_child.h"
#include "ipclink/sockstart.h"
#include "ipclink/wthread.h"
#include "qk_err/codes.h"
#include "qk_ipc/module.h"
#include "qk5run/host_parts.h"
#include "qk_ipc/userlist.h"
#include "ipclink/auth.h"
#include "qk_main/elements.h"
#include "qk_serv/user_data.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "w32/registry.h"
#include "testkit/own_process.h"
#include "testkit/session_relay.h"
#include "testkit/time_scale.h"
#include "ipclink/cipherer.h"
#include "ipclink/frame.h"
#include "ipclink/linkkey.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using admintest::ChildProgram;
using admintest::Numbers;
using admintest::Occurrences;

constexpr char kInstanceText[] = "51A7E0C0FFEE0135";
const qk_ipc::TUniqueId kTool{0x7001, 0x135};

class ServedSection : public admintest::CServedApplicationTest {
 protected:
  ServedSection() : CServedApplicationTest(kInstanceText) {}
  void SetUp() override { MakeFolder("qk5run_served"); }
  void StartService() { admintest::CServiceTest::StartService(QKSVC9X_PATH, kTool); }
  // The service and the serving application, once the service lists its
  // shared section (so its data server listens).
  void StartServer(ChildProgram& server, const char* fixture = "served.qk") {
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(CServedApplicationTest::StartServer(server, fixture));
  }
};
TEST_F(ServedSection, AnInstanceBesideTheServiceIsListedWithItsApplicationAndSharedSection) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  ChildProgram app = StartApplication("served.qk", admintest::kEndedByTheCase.c_str());
  const admintest::TTableView table = ListedOnceStarted(app, "served.qk");
  ASSERT_EQ(1u, table.Instances.size()) << app.Err();
  EXPECT_NE(0u, table.Instances[0].first) << "the data server's port";
  EXPECT_EQ(u"served", table.Instances[0].second);
  const std::vector<admintest::TTableView::TSection> sections = {{qk_srv::skSection, u"plant", u"served"}};
  EXPECT_EQ(sections, table.Sections);
  app.Signal(SIGTERM);
  EXPECT_EQ(0, app.Wait()) << app.Err();
}

// Without a service and a server an application whose imported section
// is not required starts at once: the server's dotted address needs no
// look-up, the browser (by broadcast without the service) finds nothing,
// and the section counts as connected and polls. Its timer runs, and the
// time limit ends the run as a stop without error.
TEST_F(ServedSection, WithoutServiceAndServerANotRequiredImportStartsAtOnceAndRuns) {
  const auto started = std::chrono::steady_clock::now();
  ChildProgram app = StartApplication("imports.qk", "10", false);
  const bool running = admintest::WaitFor(
      [&] { return OutText("imports.qk").find(qk5run_test::kRunning) != std::string::npos; }, 10000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(running) << OutText("imports.qk") << app.Err();
  EXPECT_LT(took, testkit::Scaled(std::chrono::milliseconds(2000))) << "the start waited";
  const bool repeating = admintest::WaitFor([&] { return Occurrences(OutText("imports.qk"), "client level = ") >= 2; });
  EXPECT_TRUE(repeating) << OutText("imports.qk");
  EXPECT_EQ(0, app.Wait(30000)) << OutText("imports.qk") << app.Err();
}

// An application in another process, without a settings block of its own,
// imports the served section: its start finds the server and its
// elements hold the server's values; its time steps keep running while
// the served values stay the same (each step's read of the imported
// section ends, so its half-second timer fires again and again); SIGTERM
// then ends it as any other run (its own close during the stop opens
// nothing again, and a step still waiting for the server's answer does
// not hold the stop).
TEST_F(ServedSection, AClientInAnotherProcessTakesTheServedValuesAndStops) {
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server));
  ChildProgram client = StartApplication("imports.qk", admintest::kEndedByTheCase.c_str(), false);
  const bool running = admintest::WaitFor(
      [&] { return OutText("imports.qk").find(qk5run_test::kRunning) != std::string::npos; });
  ASSERT_TRUE(running) << OutText("imports.qk") << client.Err();
  // Three activations of the half-second timer while the client runs.
  constexpr size_t kActivations = 3;
  const bool repeating = admintest::WaitFor(
      [&] { return Occurrences(OutText("imports.qk"), "client level = ") >= kActivations; }, 10000);
  EXPECT_TRUE(repeating) << OutText("imports.qk") << client.Err();
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait(30000)) << OutText("imports.qk") << client.Err();
  const std::string out = OutText("imports.qk");
  EXPECT_NE(std::string::npos, out.find("client level =  4.5")) << out;
  EXPECT_NE(std::string::npos, out.find("client count =  7")) << out;
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
}

// An application in another process reads attributes of an imported
// element in its expressions: the comment, which its server gives once
// when the client connects, and the high limit, whose every change the
// server sends on. The client's compile records what its expressions read,
// so it asks its server for exactly these; its output shows the comment
// and a high limit that keeps going up.
TEST_F(ServedSection, AClientsExpressionsReadTheServedAttributesAndTheirChanges) {
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartService());
  ASSERT_NO_FATAL_FAILURE(CServedApplicationTest::StartServer(server, "served.qk", "attributes_served.qk"));
  ChildProgram client = StartApplication("attributes_client.qk", admintest::kEndedByTheCase.c_str(), false);
  // Three limits above zero, each above the one before.
  auto rising = [&] {
    const std::vector<double> limits = Numbers(OutText("attributes_client.qk"), "client limit = ");
    std::vector<double> above;
    for (double v : limits)
      if (v > 0 && (above.empty() || v > above.back())) above.push_back(v);
    return above.size() >= 3;
  };
  const bool changing = admintest::WaitFor(rising);
  const std::string out = OutText("attributes_client.qk");
  EXPECT_TRUE(changing) << out << client.Err();
  EXPECT_NE(std::string::npos, out.find("client comment =  tank level")) << out;
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait(30000)) << client.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
}

// An application in another process writes both imported elements once,
// from its timer's procedure: each write reaches the server, which takes
// it into its shared section (its archive's rows show the written values
// from then on), and the client holds the values it wrote.
TEST_F(ServedSection, AClientsWritesFromAProcedureReachTheServersHistory) {
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "written.qk"));
  ChildProgram client = StartApplication("writes.qk", admintest::kEndedByTheCase.c_str(), false);
  const fs::path history = folder / "app" / "written.sqlite";
  std::vector<std::vector<std::string>> rows;
  const auto written = [&] {
    rows.clear();
    if (!fs::exists(history) || !qk5run_test::QueryRows(history, "SELECT x, c FROM arlevel ORDER BY UTC", rows))
      return false;
    return !rows.empty() && rows.back() == std::vector<std::string>{"12.5", "8.0"};
  };
  EXPECT_TRUE(admintest::WaitFor(written, 20000)) << OutText("writes.qk") << client.Err() << server.Err();
  // Before the write the archive kept the served values.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ((std::vector<std::string>{"4.5", "7.0"}), rows.front());
  EXPECT_TRUE(admintest::WaitFor([&] { return OutText("writes.qk").find("writer level =  12.5") != std::string::npos; }))
      << OutText("writes.qk");
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait(30000)) << OutText("writes.qk") << client.Err();
  EXPECT_NE(std::string::npos, OutText("writes.qk").find("writer count =  8")) << OutText("writes.qk");
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
}

// An application in another process reads the history of an element of an
// imported archive section through the section's read procedures: the
// first read answers the first row of the server's history file and the
// next reads the rows after it, in order (each read of the server's
// history goes over the connection; a read still waiting answers with its
// code and the following next read goes on from where it stood). No read
// stops the application.
TEST_F(ServedSection, AClientReadsTheServedHistoryFromItsFirstRow) {
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "history_served.qk"));
  ChildProgram client = StartApplication("history_reader.qk", admintest::kEndedByTheCase.c_str(), false);
  constexpr size_t kReadRows = 3;
  // The values of the reads that answered, the first read's first.
  const auto answered = [&] {
    const std::string out = OutText("history_reader.qk");
    std::vector<double> codes = Numbers(out, "first code = ");
    std::vector<double> values = Numbers(out, "first value = ");
    const std::vector<double> nextCodes = Numbers(out, "next code = ");
    const std::vector<double> nextValues = Numbers(out, "next value = ");
    codes.insert(codes.end(), nextCodes.begin(), nextCodes.end());
    values.insert(values.end(), nextValues.begin(), nextValues.end());
    std::vector<double> found;
    for (size_t i = 0; i < codes.size() && i < values.size(); ++i)
      if (codes[i] == 0) found.push_back(values[i]);
    return found;
  };
  EXPECT_TRUE(admintest::WaitFor([&] { return answered().size() >= kReadRows; }, 30000))
      << OutText("history_reader.qk") << client.Err() << server.Err();
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait(30000)) << OutText("history_reader.qk") << client.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();

  const std::string out = OutText("history_reader.qk");
  EXPECT_EQ(1u, Numbers(out, "first code = ").size()) << out;
  EXPECT_EQ(std::string::npos, out.find("Nelze přečíst element")) << out;
  std::vector<std::vector<std::string>> rows;
  ASSERT_TRUE(qk5run_test::QueryRows(folder / "app" / "history_served.sqlite", "SELECT x FROM arrise ORDER BY UTC",
                                     rows));
  ASSERT_GE(rows.size(), kReadRows);
  const std::vector<double> values = answered();
  ASSERT_GE(values.size(), kReadRows) << out;
  for (size_t i = 0; i < kReadRows; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(std::strtod(rows[i][0].c_str(), nullptr), values[i]) << out;
  }
}

// A write the server refuses costs only that write: the client declares
// a longer array than the server holds and writes, in one step, an item
// the server lacks and one it holds. The refused write ends in the
// communicator's error line with the server's code as a system error and
// its message (once: it is not sent again), the other is confirmed and held, and the run goes on and stops
// cleanly.
TEST_F(ServedSection, AWriteTheServerRefusesGivesItsStatusAndCostsOnlyThatWrite) {
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "refusing.qk"));
  ChildProgram client = StartApplication("refused.qk", admintest::kEndedByTheCase.c_str(), false);
  // The server's code reads as the system's error, with its message (the
  // log is written in UTF-8).
  char code[64];
  std::snprintf(code, sizeof code, "Chybný index hodnoty (systém 0x%08X)",
                static_cast<unsigned>(qk_err::ecBadValueIndex));
  const std::string refusal = std::string("Chyba komunikace: refused.tank, element: level[5], ");
  const auto answered = [&] {
    const std::string out = OutText("refused.qk");
    const size_t at = out.find(refusal);
    // Two more steps after the refusal.
    return at != std::string::npos && Occurrences(out.substr(at), "writer level 2 =  6") >= 2;
  };
  EXPECT_TRUE(admintest::WaitFor(answered, 20000)) << OutText("refused.qk") << client.Err() << server.Err();
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait(30000)) << OutText("refused.qk") << client.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();

  const std::string out = OutText("refused.qk");
  EXPECT_EQ(1u, Occurrences(out, "Chyba komunikace: ")) << out;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(refusal) != std::string::npos) {
      EXPECT_NE(std::string::npos, line.find(code)) << line;
    }
  }
  EXPECT_EQ(0u, Occurrences(out, "writer level 5 =  9")) << "a refused write is not held\n" << out;
}

// The settings key of the runtime's user list.
std::string RuntimeSettingsKey() {
  const std::string root = vcore::GetRegistryIniRoot();
  vcore::SetRegistryIniRoot(qk5run::EditionRegistryRoot(true));
  const std::string key = vcore::GetRegistryIniPath(0);
  vcore::SetRegistryIniRoot(root);
  return key;
}

// Runs f with QK_MACHINE_HOME naming machine in this process.
template <class F>
auto InMachineStore(const fs::path& machine, F f) {
  const char* old = std::getenv("QK_MACHINE_HOME");
  const std::string previous = old != nullptr ? old : "";
  ::setenv("QK_MACHINE_HOME", machine.c_str(), 1);
  auto result = f();
  if (old != nullptr) ::setenv("QK_MACHINE_HOME", previous.c_str(), 1);
  else ::unsetenv("QK_MACHINE_HOME");
  return result;
}

// A user list of a machine store written straight into the store as an
// older version wrote it: the passwords themselves, under the built-in key.
bool StoreOldList(const fs::path& machine, qk_serv::CUserDataStorage& users) {
  return InMachineStore(machine, [&] {
    const std::vector<std::uint8_t> data = qk_serv::BuildUserData(users);
    const std::string key = RuntimeSettingsKey();
    vscan::CRegScannerA store;
    const bool saved = store.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE) &&
                       store.CreateSection(5, "Users") &&
                       store.SetKeyBinary(4, "Data", data.data(), DWORD(data.size()));
    store.Done();
    return saved;
  });
}

// "op" with the password "secret", of level 5 (login_ticking.qk's list
// allows the levels 1 to 9), or of the level given.
bool StoreOperator(const fs::path& machine, DWORD level = 5) {
  qk_serv::CUserDataStorage users;
  users.List.Append(qk_serv::NewUserEntry("op", "Operator", "secret", level));
  return StoreOldList(machine, users);
}

// Processor time (user and system) a process has used, in clock ticks.
long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t end = text.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(text.substr(end + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state … cmajflt
  long user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

// A client without a display whose server entry allows an interactive
// login: the server refuses its password and asks again, nobody can answer
// a dialog, so the login is refused at once and logged on both sides; the
// client runs on without burning the processor and ends on SIGTERM.
TEST_F(ServedSection, AHeadlessClientAskedToLogInAgainIsRefusedAtOnceAndEndsOnSigterm) {
  ASSERT_TRUE(StoreOperator(folder / "machine"));
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "login_served.qk"));
  ChildProgram client = StartApplication("login_client.qk", admintest::kEndedByTheCase.c_str(), false);
  const std::string cancelled = "Přihlášení k serveru bez displeje zrušeno";
  EXPECT_TRUE(admintest::WaitFor([&] { return OutText("login_client.qk").find(cancelled) != std::string::npos; }))
      << OutText("login_client.qk") << client.Err();
  EXPECT_TRUE(admintest::WaitFor([&] {
    return OutText("login_served.qk").find("refused 127.0.0.1 user \"op\": unknown user or wrong password") !=
           std::string::npos;
  })) << OutText("login_served.qk");
  EXPECT_EQ(std::string::npos, OutText("login_served.qk").find("wrong\"")) << "a password in the log";
  // Still running its steps, and idle between them: a quarter of one core
  // over a couple of its steps at most (a waiting thread that spins takes
  // all of it).
  const size_t shown = Occurrences(OutText("login_client.qk"), "login client level = ");
  const long before = CpuTicks(client.Pid());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(admintest::WaitFor(
      [&] { return Occurrences(OutText("login_client.qk"), "login client level = ") >= shown + 4; }))
      << OutText("login_client.qk");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double used = double(CpuTicks(client.Pid()) - before) / double(sysconf(_SC_CLK_TCK));
  EXPECT_LT(used, 0.25 * seconds) << used << " s of processor in " << seconds << " s";
  const auto signalled = std::chrono::steady_clock::now();
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait(30000)) << OutText("login_client.qk") << client.Err();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, testkit::Scaled(std::chrono::seconds(2)));
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
}

// --- Logins that come back ----------------------------------------------------

// The served counts a reader of login_ticking.qk has shown, in order.
std::vector<double> ReaderCounts(const std::string& out) { return Numbers(out, "reader count = "); }

// A client logged in as "op" whose server stood still past the client's
// input time-out (SIGSTOP) and went on (SIGCONT) logs in again with the
// name and password it was given, and reads on.
TEST_F(ServedSection, ALoginClientWhoseServerStoodStillLogsInAgainWithItsOwnName) {
  ASSERT_TRUE(StoreOperator(folder / "machine"));
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "login_ticking.qk"));
  ChildProgram client = StartApplication("login_reader.qk", admintest::kEndedByTheCase.c_str(), false);
  const auto readsBeyond = [&](double count) {
    return [&, count] {
      const std::vector<double> counts = ReaderCounts(OutText("login_reader.qk"));
      return !counts.empty() && counts.back() > count;
    };
  };
  ASSERT_TRUE(admintest::WaitFor(readsBeyond(0))) << OutText("login_reader.qk") << client.Err();
  const size_t lossesBefore = Occurrences(OutText("login_reader.qk"), "Chyba timeout");
  server.Signal(SIGSTOP);
  EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(OutText("login_reader.qk"), "Chyba timeout") > lossesBefore; }))
      << OutText("login_reader.qk");
  const double held = ReaderCounts(OutText("login_reader.qk")).back();
  server.Signal(SIGCONT);
  EXPECT_TRUE(admintest::WaitFor(readsBeyond(held))) << OutText("login_reader.qk") << OutText("login_ticking.qk");
  const std::string served = OutText("login_ticking.qk");
  EXPECT_EQ(std::string::npos, served.find("refused 127.0.0.1 user")) << served;
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait(30000)) << client.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
}

// What a data server's log counts of the logins refused from 127.0.0.1:
// each line of its own and each folded count, refused and held apart.
struct TLoggedLogins {
  std::size_t Refused = 0, Held = 0;
};
TLoggedLogins LoggedLogins(const std::string& log) {
  TLoggedLogins n;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("refused 127.0.0.1");
    if (at == std::string::npos) continue;
    if (line.find("refused 127.0.0.1 user \"") != std::string::npos)
      ++(line.find(qk_main::kHeldLogin) != std::string::npos ? n.Held : n.Refused);
    const auto countBefore = [&](const std::string& what) -> std::size_t {
      const size_t end = line.find(what, at);
      if (end == std::string::npos || end == 0) return 0;
      size_t start = line.find_last_not_of("0123456789", end - 1);
      start = start == std::string::npos ? 0 : start + 1;
      return start < end ? std::stoul(line.substr(start, end - start)) : 0;
    };
    n.Refused += countBefore(" more refusals");
    n.Held += countBefore(" held logins");
  }
  return n;
}

// Twelve clients guess "op"'s password from 127.0.0.1 (each again as soon
// as it is refused). "op" with the right password from that address reads
// within the time the brake holds an answer, and is never refused, while
// they guess and once they have stopped (the brake has ended by then);
// every attempt of the burst is counted in the server's log when it
// stops, those the brake held when the guessers ended as held.
TEST_F(ServedSection, AfterTwelveGuessersTheRightUserFromTheirAddressReadsWithinTheBrakesTime) {
  using Clock = std::chrono::steady_clock;
  ASSERT_TRUE(StoreOperator(folder / "machine"));
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "login_ticking.qk"));
  constexpr int kGuessers = 12;
  std::vector<std::string> names;
  std::vector<ChildProgram> guessers;
  for (int i = 0; i < kGuessers; ++i) names.push_back("guesser_" + std::to_string(i) + ".qk");
  for (const std::string& name : names)
    guessers.push_back(StartApplication(name.c_str(), admintest::kEndedByTheCase.c_str(), false, "login_guesser.qk"));
  // A guesser's log tells the loss of its server once, by the first error
  // it met: a refusal, or on a loaded machine a look-up or an opening that
  // failed first (a guess the brake held past the guesser's wait).
  const std::string kRefusedHere = "Správa modulů - guesser_";
  // The guessers whose loss of the server the log told (once each, however
  // often they guess on at their polling pace).
  const auto refusedGuesses = [&] {
    std::size_t n = 0;
    for (const std::string& name : names) n += Occurrences(OutText(name.c_str()), kRefusedHere) != 0 ? 1 : 0;
    return n;
  };
  // Each guesser refused: the brake holds their answers from then on.
  ASSERT_TRUE(admintest::WaitFor([&] { return refusedGuesses() >= kGuessers; }))
      << refusedGuesses() << "\n" << OutText(names[0].c_str()) << OutText("login_ticking.qk");

  // The right user reads within the brake's longest hold (and its own
  // opening), refused never.
  const auto readsInTime = [&](const char* fixture, std::chrono::milliseconds bound) {
    ChildProgram reader = StartApplication(fixture, admintest::kEndedByTheCase.c_str(), false, "login_reader.qk");
    ASSERT_TRUE(admintest::WaitFor([&] { return OutText(fixture).find("spuštění projektu") != std::string::npos; }))
        << reader.Err();
    const auto started = Clock::now();
    ASSERT_TRUE(admintest::WaitFor([&] {
      const std::vector<double> counts = ReaderCounts(OutText(fixture));
      return !counts.empty() && counts.back() > 0;
    })) << OutText(fixture);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    EXPECT_LE(took, bound) << OutText(fixture);
    const std::string out = OutText(fixture);
    EXPECT_EQ(std::string::npos, out.find("Chyba autorizace")) << out;
    EXPECT_EQ(std::string::npos, out.find("Chyba timeout")) << out;
    reader.Signal(SIGTERM);
    EXPECT_EQ(0, reader.Wait(30000)) << reader.Err();
  };
  const auto hold = std::chrono::milliseconds(vnet::kMostGuessDelayMs);
  ASSERT_NO_FATAL_FAILURE(readsInTime("login_reader.qk", testkit::Scaled(hold + std::chrono::seconds(3))));

  // The guessing stops (while the brake holds their answers); once the
  // brake's memory has passed, the right user is held no more.
  for (ChildProgram& g : guessers) g.Signal(SIGKILL);
  for (ChildProgram& g : guessers) g.Wait();
  const std::size_t guesses = refusedGuesses();
  const auto stopped = Clock::now();
  EXPECT_TRUE(admintest::WaitFor(
      [&] { return Clock::now() - stopped > std::chrono::milliseconds(vnet::kGuessMemoryMs + 500); }));
  ASSERT_NO_FATAL_FAILURE(readsInTime("login_reader_after.qk", testkit::Scaled(hold)));

  // The stop writes what it counted: at least every refusal the guessers
  // heard, and the answers the brake held that they left unchecked (each
  // opening of theirs that the next poll took over, and those still held
  // when they ended), after the stop's own line.
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
  const std::string log = OutText("login_ticking.qk");
  const TLoggedLogins logged = LoggedLogins(log);
  EXPECT_GE(logged.Refused, guesses) << log;
  EXPECT_GE(logged.Held, 1u) << log;
  const size_t stop = log.find("zastavení projektu");
  ASSERT_NE(std::string::npos, stop) << log;
  // Unless the minute's timer wrote them first (a slow run), the stop
  // writes the counts still open.
  if (Occurrences(log.substr(0, stop), "in the minute before") == 0) {
    const TLoggedLogins atStop = LoggedLogins(log.substr(stop));
    EXPECT_GE(atStop.Held, 1u) << "the stop writes the counts still open\n" << log;
  }
}

// A client whose user the server knows and whose level its access list
// refuses ("op" of level 12; login_ticking.qk allows 1 to 9 from
// 127.0.0.1): the client's log tells the refusal once, naming the section,
// the server and the user, and the client asks again at a slowed pace
// (each refusal in a row doubles the wait of its next poll, up to eight
// times its polling delay of half a second), not at every poll.
TEST_F(ServedSection, AClientRefusedForItsLevelIsToldOnceAndAsksAgainAtASlowedPace) {
  using Clock = std::chrono::steady_clock;
  // The client's run that is counted: at every poll it asks the server
  // about twenty times in it, at the slowed pace six times at most.
  constexpr auto kCountedRun = std::chrono::seconds(10);
  constexpr std::size_t kMostAsked = 8;
  ASSERT_TRUE(StoreOperator(folder / "machine", 12));
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "login_ticking.qk"));
  ChildProgram client = StartApplication("login_reader.qk", admintest::kEndedByTheCase.c_str(), false);
  const std::string refusal = "Správa modulů - login_reader.plant[login_ticking.plant@127.0.0.1](1): Chyba autorizace";
  ASSERT_TRUE(admintest::WaitFor([&] { return OutText("login_reader.qk").find(refusal) != std::string::npos; }))
      << OutText("login_reader.qk") << client.Err() << OutText("login_ticking.qk");
  const auto refused = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] {
    return OutText("login_ticking.qk").find("refused 127.0.0.1 user \"op\": access level not allowed") !=
           std::string::npos;
  })) << OutText("login_ticking.qk");
  EXPECT_TRUE(admintest::WaitFor([&] { return Clock::now() - refused >= kCountedRun; }));
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait(30000)) << client.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
  // The stop writes the refusals it folded.
  const TLoggedLogins logged = LoggedLogins(OutText("login_ticking.qk"));
  std::printf("%zu refusals, %zu held logins\n", logged.Refused, logged.Held);
  EXPECT_GE(logged.Refused, 1u);
  EXPECT_LE(logged.Refused + logged.Held, kMostAsked) << OutText("login_ticking.qk");
  const std::string out = OutText("login_reader.qk");
  EXPECT_EQ(1u, Occurrences(out, refusal)) << out;
  EXPECT_NE(std::string::npos, out.find(refusal + " (uživatel \"op\")")) << out;
}

// --- Recorded logins and a list that holds at once -----------------------------

// A user of a list a case stores.
struct TListUser {
  const char* Name;
  const char* Password;
  DWORD Level;
};

// The addresses of the loopback the cases below use: the client names the
// relay's, the relay reaches the server from its own, a replay comes from
// another (login_written.qk's list allows those two).
constexpr char kRelayAddress[] = "127.0.0.2";
constexpr char kRelayFromAddress[] = "127.0.0.3";
constexpr char kReplayAddress[] = "127.0.0.4";
constexpr char kWrittenLine[] = "served written = ";
constexpr double kWrittenValue = 4242;

// How often the server showed the written value (a writer's own) in the
// output.
std::size_t WritesShown(const std::string& out, double value = kWrittenValue) {
  const std::vector<double> shown = Numbers(out, kWrittenLine);
  return std::size_t(std::count(shown.begin(), shown.end(), value));
}

// A list of these users written into the machine store as an instance of
// this version writes it (hashed), in place of the list there.
bool StoreHashedList(const fs::path& machine, const std::vector<TListUser>& users) {
  return InMachineStore(machine, [&] {
    qk_ipc::TUserList list;
    for (const TListUser& u : users) list.users.push_back({u.Name, u.Name, u.Password, u.Level});
    const std::string key = RuntimeSettingsKey();
    vscan::CRegScannerA store;
    const bool saved = store.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE) &&
                       store.CreateSection(DWORD(std::strlen(qk_ipc::kUserListSection)), qk_ipc::kUserListSection) &&
                       qk_ipc::WriteUserListSection(store, list);
    store.Done();
    list.Wipe();
    return saved;
  });
}

// A copy of a test data file in the case's folder with texts replaced.
fs::path EditedSource(const fs::path& folder, const char* source,
                      const std::vector<std::pair<std::string, std::string>>& edits) {
  std::stringstream in;
  in << std::ifstream(fs::path(QK_TEST_DATA_DIR) / source).rdbuf();
  std::string text = in.str();
  for (const auto& [from, to] : edits)
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  const fs::path edited = folder / (std::string("edited_") + source);
  std::ofstream(edited) << text;
  return edited;
}

// Of the sessions recorded from the first'th on, the one of the data port
// that carried the most from the client (its login and its writes).
testkit::TRecordedSession LongestDataSession(const testkit::CRecordingRelay& relay, unsigned dataPort,
                                             std::size_t first) {
  testkit::TRecordedSession longest;
  const std::vector<testkit::TRecordedSession> sessions = relay.Sessions();
  for (std::size_t i = first; i < sessions.size(); ++i)
    if (sessions[i].Port == dataPort && sessions[i].ClientBytes().size() > longest.ClientBytes().size())
      longest = sessions[i];
  return longest;
}

// The authorisation messages (code, scope) of a server's stream that the
// connection cipher keyed by the ports (as the client saw them) deciphers.
std::vector<std::pair<DWORD, DWORD>> AuthorisationMessages(std::vector<std::uint8_t> bytes, unsigned clientPort,
                                                          unsigned serverPort) {
  vnet::CDefaultCipherer cipher;
  const std::uint8_t local[2] = {std::uint8_t(clientPort >> 8), std::uint8_t(clientPort)};
  const std::uint8_t remote[2] = {std::uint8_t(serverPort >> 8), std::uint8_t(serverPort)};
  cipher.KeyFromPortFields(local, remote);
  cipher.DecryptInPlace(bytes.data(), DWORD(bytes.size()));
  std::vector<std::pair<DWORD, DWORD>> found;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::uint8_t type = bytes[at];
    const std::size_t header = type == vnet::ftShort ? 2 : type == vnet::ftMedium ? 3 : 5;
    if (at + header > bytes.size()) break;
    std::size_t body = 0;
    for (std::size_t k = header - 1; k >= 1; --k) body = body << 8 | bytes[at + k];
    if (type == vnet::ftInternal && at + header + 8 <= bytes.size()) {
      const DWORD code = vnet::GetLE32(bytes.data() + at + header);
      if (code >= vnet::imAuthRequest && code <= vnet::imAuthAnswer)
        found.push_back({code, vnet::GetLE32(bytes.data() + at + header + 4)});
    } else if (type != vnet::ftShort && type != vnet::ftMedium && type != vnet::ftLong && type != vnet::ftInternal) {
      break;  // not a frame: the stream is not read right
    }
    at += header + body;
  }
  return found;
}

bool Holds(const std::vector<std::pair<DWORD, DWORD>>& messages, DWORD code, DWORD scope) {
  return std::find(messages.begin(), messages.end(), std::pair<DWORD, DWORD>{code, scope}) != messages.end();
}
// The scope of a login to a section.
constexpr DWORD kSectionLoginScope = 1;

// How many bytes two streams have alike at the same places, of their
// first count.
std::size_t BytesAlike(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, std::size_t count) {
  std::size_t same = 0;
  for (std::size_t i = 0; i < count && i < a.size() && i < b.size(); ++i) same += a[i] == b[i] ? 1 : 0;
  return same;
}

// login_written.qk served at a data port of its own on 127.0.0.1 only
// (the relay listens on its own address at that port), with op/secret
// (and the users given) in the machine store, and a recording relay from
// kRelayAddress for the service's and the data port.
class RecordedLogins : public ServedSection {
 protected:
  unsigned dataPort = 0;
  fs::path served;
  testkit::CRecordingRelay relay;
  ChildProgram server;

  void StartRelayedServer(const std::vector<TListUser>& users) {
    qk_serv::CUserDataStorage list;
    for (const TListUser& u : users) list.List.Append(qk_serv::NewUserEntry(u.Name, u.Name, u.Password, u.Level));
    ASSERT_TRUE(StoreOldList(folder / "machine", list));
    ServeThroughTheRelay("login_written.qk", "default_access_policy = deny;");
  }
  // The fixture served at a data port of its own (given after its policy
  // line), with the service, behind the relay.
  void ServeThroughTheRelay(const char* fixture, const std::string& policyLine) {
    env.push_back({"QK_DATA_ADDRESS", "127.0.0.1"});
    // The server takes the clients that name the relay (with a site key).
    env.push_back({"QK_LINK_ALIASES", kRelayAddress});
    const unsigned admin = static_cast<unsigned>(std::stoul(adminPort_));
    dataPort = testkit::ServerPort(admin);
    const std::string port = "\n    server_port = " + std::to_string(dataPort) + ";";
    served = EditedSource(folder, fixture, {{policyLine, policyLine + port}});
    ASSERT_NO_FATAL_FAILURE(StartService());
    ASSERT_NO_FATAL_FAILURE(CServedApplicationTest::StartServer(server, fixture, served.c_str()));
    ASSERT_TRUE(relay.Start(kRelayAddress, "127.0.0.1", kRelayFromAddress, {admin, dataPort})) << relay.Error();
  }
  // A writer through the relay as the user, writing value, until it has
  // started and the server has shown its value for a couple of steps; ended
  // then. Its data session as the relay recorded it. A value that an
  // earlier writer wrote stays in the section after that writer ends: a
  // second writer writes a value of its own, so that the server's lines
  // show its writes and not the first one's.
  testkit::TRecordedSession RecordWriter(const char* fixture, const TListUser& user, double value = kWrittenValue) {
    const std::size_t shown = WritesShown(OutText("login_written.qk"), value);
    const std::size_t sessions = relay.Sessions().size();
    const fs::path source = EditedSource(
        folder, "login_writer.qk",
        {{"'op', 'secret'", std::string("'") + user.Name + "', '" + user.Password + "'"},
         {"written = 4242;", "written = " + std::to_string(static_cast<long>(value)) + ";"}});
    ChildProgram writer = StartApplication(fixture, admintest::kEndedByTheCase.c_str(), false, source.c_str());
    // A stop while the writer still starts gives up its start (exit 1).
    EXPECT_TRUE(admintest::WaitFor([&] {
      return OutText(fixture).find(qk5run_test::kRunning) != std::string::npos &&
             WritesShown(OutText("login_written.qk"), value) > shown + 5;
    })) << OutText(fixture) << writer.Err() << OutText("login_written.qk");
    writer.Signal(SIGTERM);
    EXPECT_EQ(0, writer.Wait(30000)) << writer.Err();
    return LongestDataSession(relay, dataPort, sessions);
  }
};

// A writer's login and session, recorded through a relay and sent again
// byte for byte from another address to the server started anew (so that
// its stubs are numbered as they were), gets nothing: with a site key the
// server refuses the recorded handshake, which is bound to the recorded
// server's key share, with a line; without one the recorded answer echoes
// the challenge of an earlier question and is refused and logged. None of
// the recording's writes is applied. Without a site key the relay and the
// replay connect from the recorded client's own port, so that the
// connection cipher keyed by the ports reads the recording as the server
// read it.
struct TReplayCase {
  const char* Name;
  bool SiteKey;
};

class RecordedLoginReplay : public RecordedLogins, public ::testing::WithParamInterface<TReplayCase> {};

TEST_P(RecordedLoginReplay, ARecordedLoginAndSessionSentAgainFromAnotherAddressIsRefusedAndWritesNothing) {
  // With the site key this program's own tool talks to the service too:
  // in a copy of the program that starts with it.
  if (GetParam().SiteKey) {
    if (!testkit::RunInOwnProcess({{"QK_LINK_KEY", "hM76hOJ5Jt1Ob6OFxa7WMiMGWWW10JuUNVjEwk8zXBQ="}})) return;
    env.push_back({"QK_LINK_KEY", "hM76hOJ5Jt1Ob6OFxa7WMiMGWWW10JuUNVjEwk8zXBQ="});
  }
  ASSERT_NO_FATAL_FAILURE(StartRelayedServer({{"op", "secret", 5}}));
  const testkit::TRecordedSession recorded = RecordWriter("login_writer.qk", {"op", "secret", 5});
  relay.Stop();
  ASSERT_FALSE(recorded.ClientBytes().empty());
  if (!GetParam().SiteKey) {
    ASSERT_TRUE(Holds(AuthorisationMessages(recorded.ServerBytes(), recorded.ClientPort, dataPort), vnet::imAuthGranted,
                      kSectionLoginScope))
        << "the recording is not read as the server's stream";
  }

  server.Signal(SIGTERM);
  ASSERT_EQ(0, server.Wait(30000)) << server.Err();
  const std::size_t before = OutText("login_written.qk").size();
  ASSERT_NO_FATAL_FAILURE(CServedApplicationTest::StartServer(server, "login_written.qk", served.c_str()));
  ASSERT_TRUE(admintest::WaitFor([&] { return admintest::ConnectAndGo(dataPort, false); })) << server.Err();
  const testkit::TReplay replay = testkit::ReplayClient(recorded, kReplayAddress,
                                                        GetParam().SiteKey ? 0 : recorded.ClientPort, "127.0.0.1",
                                                        dataPort);
  ASSERT_TRUE(replay.Connected);
  if (GetParam().SiteKey) {
    // The recorded handshake is bound to the recorded server's key share:
    // the new server refuses it, with a line.
    EXPECT_TRUE(admintest::WaitFor([&] { return server.Err().find("the TLS handshake failed") != std::string::npos; }))
        << server.Err();
  } else {
    EXPECT_TRUE(admintest::WaitFor([&] {
      return OutText("login_written.qk").find(std::string("refused ") + kReplayAddress + " user \"op\": login answers no open question") !=
             std::string::npos;
    })) << OutText("login_written.qk").substr(before);
    // Asked and refused, never granted.
    const auto messages = AuthorisationMessages(replay.Received, recorded.ClientPort, dataPort);
    EXPECT_TRUE(Holds(messages, vnet::imAuthKill, kSectionLoginScope));
    EXPECT_FALSE(Holds(messages, vnet::imAuthGranted, kSectionLoginScope));
  }
  // The server went on with its steps, and no write of the recording
  // reached it.
  const std::size_t shown = Occurrences(OutText("login_written.qk").substr(before), kWrittenLine);
  EXPECT_TRUE(admintest::WaitFor(
      [&] { return Occurrences(OutText("login_written.qk").substr(before), kWrittenLine) > shown + 2; }));
  EXPECT_EQ(0u, WritesShown(OutText("login_written.qk").substr(before))) << OutText("login_written.qk").substr(before);
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
}

INSTANTIATE_TEST_SUITE_P(Keys, RecordedLoginReplay,
                         ::testing::Values(TReplayCase{"WithASiteKey", true}, TReplayCase{"WithoutASiteKey", false}),
                         [](const ::testing::TestParamInfo<TReplayCase>& i) { return std::string(i.param.Name); });

// Someone in the wire without the site key flips a bit of a record, sends
// one twice, drops one or splices in one of another connection, once the
// writer's writes are shown, on its data connection: the end that gets the
// record ends the connection with a line, the other learns it from its
// alert with a line of its own; the server never shows a value the writer
// did not write, and the writer, connected anew, writes on.
struct TTamperCase {
  const char* Name;
  testkit::TTamper What;
  bool FromClient;
};

class TamperedLink : public RecordedLogins, public ::testing::WithParamInterface<TTamperCase> {};

// The text of a failed link's code in a log line (UTF-8).
constexpr char kLinkBrokenText[] = "Zabezpečené spojení selhalo";

TEST_P(TamperedLink, ARecordChangedInTheWireEndsTheConnectionWithALineAtBothEndsAndNothingChangedIsShown) {
  constexpr char kKey[] = "+0oD+bn/GrbxEze8Hr4bAEqTfqvTd3Cv1ppUhYcwPXM=";
  if (!testkit::RunInOwnProcess({{"QK_LINK_KEY", kKey}})) return;
  env.push_back({"QK_LINK_KEY", kKey});
  ASSERT_NO_FATAL_FAILURE(StartRelayedServer({{"op", "secret", 5}}));
  const fs::path source = EditedSource(folder, "login_writer.qk", {});
  ChildProgram writer = StartApplication("login_writer.qk", admintest::kEndedByTheCase.c_str(), false, source.c_str());
  ASSERT_TRUE(admintest::WaitFor([&] { return WritesShown(OutText("login_written.qk")) > 5; }))
      << OutText("login_written.qk") << writer.Err();
  relay.Tamper(GetParam().What, GetParam().FromClient, dataPort);
  ASSERT_TRUE(admintest::WaitFor([&] { return relay.Tampered() == 1; }));
  const auto ended = [](const std::string& err, const char* side) {
    const std::size_t at = err.find(std::string("site key link ") + side);
    return at != std::string::npos && err.find(" ended: ", at) != std::string::npos;
  };
  // The end that got the record says so; the other heard the alert.
  const char* finding = GetParam().FromClient ? "a record failed its check" : "the peer refused a record";
  const char* told = GetParam().FromClient ? "the peer refused a record" : "a record failed its check";
  EXPECT_TRUE(admintest::WaitFor([&] { return ended(server.Err(), "from") && ended(writer.Err(), "to"); }))
      << "server: " << server.Err() << "\nwriter: " << writer.Err();
  EXPECT_NE(std::string::npos, server.Err().find(finding)) << server.Err();
  EXPECT_NE(std::string::npos, writer.Err().find(told)) << writer.Err();
  // The writer's log tells the loss with the failed link's text.
  EXPECT_TRUE(admintest::WaitFor([&] { return OutText("login_writer.qk").find(kLinkBrokenText) != std::string::npos; }))
      << OutText("login_writer.qk");
  EXPECT_EQ(std::string::npos, OutText("login_writer.qk").find("<unknown error>")) << OutText("login_writer.qk");
  // Connected anew, the writer's writes are shown again.
  const std::size_t shown = WritesShown(OutText("login_written.qk"));
  EXPECT_TRUE(admintest::WaitFor([&] { return WritesShown(OutText("login_written.qk")) > shown + 5; }))
      << OutText("login_written.qk") << writer.Err();
  for (const double v : Numbers(OutText("login_written.qk"), kWrittenLine))
    EXPECT_TRUE(v == 0 || v == kWrittenValue) << "shown " << v;
  writer.Signal(SIGTERM);
  EXPECT_EQ(0, writer.Wait(30000)) << writer.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, TamperedLink,
    ::testing::Values(TTamperCase{"FlippedBitInAWrite", testkit::TTamper::kFlipBit, true},
                      TTamperCase{"FlippedBitInAnAnswer", testkit::TTamper::kFlipBit, false},
                      TTamperCase{"RepeatedRecord", testkit::TTamper::kRepeat, true},
                      TTamperCase{"DroppedRecord", testkit::TTamper::kDrop, true},
                      TTamperCase{"SplicedRecord", testkit::TTamper::kSplice, true}),
    [](const ::testing::TestParamInfo<TTamperCase>& i) { return std::string(i.param.Name); });

// A call whose record has a bit flipped in the wire is never run: the
// server ends the connection with a line, the caller hears its alert with
// a line of its own, and every call the server ran has the caller's
// argument.
TEST_F(RecordedLogins, ACallFlippedInTheWireIsNeverRunAndEndsTheConnectionWithALineAtBothEnds) {
  constexpr char kKey[] = "3HwyZEaNUtFqfmlsCIpPJppueGfkGfdAWapt6m3l42I=";
  if (!testkit::RunInOwnProcess({{"QK_LINK_KEY", kKey}})) return;
  env.push_back({"QK_LINK_KEY", kKey});
  ASSERT_NO_FATAL_FAILURE(ServeThroughTheRelay("rpc_server.qk", "default_access_policy = allow;"));
  const fs::path calling = EditedSource(
      folder, "rpc_client.qk", {{"'127.0.0.1', 'rpc_server'", std::string("'") + kRelayAddress + "', 'rpc_server'"},
                                {"srv.tick.Twice(21)", "srv.tick.Counted(1000073)"}});
  ChildProgram caller = StartApplication("rpc_client.qk", admintest::kEndedByTheCase.c_str(), false, calling.c_str());
  const auto ran = [&] { return Numbers(OutText("rpc_server.qk"), "call ran = "); };
  ASSERT_TRUE(admintest::WaitFor([&] { return ran().size() >= 3; })) << OutText("rpc_client.qk") << caller.Err();
  relay.Tamper(testkit::TTamper::kFlipBit, true, dataPort);
  ASSERT_TRUE(admintest::WaitFor([&] { return relay.Tampered() == 1; }));
  EXPECT_TRUE(admintest::WaitFor([&] {
    return server.Err().find("a record failed its check") != std::string::npos &&
           caller.Err().find("the peer refused a record") != std::string::npos;
  })) << "server: " << server.Err() << "\ncaller: " << caller.Err();
  // Connected anew, the caller's calls run again, each with its argument.
  const std::size_t before = ran().size();
  EXPECT_TRUE(admintest::WaitFor([&] { return ran().size() > before + 2; })) << OutText("rpc_client.qk");
  for (const double v : ran()) EXPECT_EQ(1000073, v);
  caller.Signal(SIGTERM);
  EXPECT_EQ(0, caller.Wait(30000)) << caller.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
}

// The bodies of a site key's sealed records in a stream (after its hello,
// records of a 5-byte header whose type 23 marks them sealed): what is
// enciphered, without the headers and the handshake's clear messages,
// which are alike in every connection.
std::vector<std::uint8_t> SealedBodies(const std::vector<std::uint8_t>& stream) {
  constexpr std::size_t kHeader = 5;
  constexpr std::uint8_t kSealed = 23;
  std::vector<std::uint8_t> bodies;
  for (std::size_t at = vnet::kLinkHelloSize; at + kHeader <= stream.size();) {
    const std::size_t n = (std::size_t(stream[at + 3]) << 8) | stream[at + 4];
    if (at + kHeader + n > stream.size()) break;
    if (stream[at] == kSealed)
      bodies.insert(bodies.end(), stream.begin() + long(at + kHeader), stream.begin() + long(at + kHeader + n));
    at += kHeader + n;
  }
  return bodies;
}

// Under one site key two logins with different passwords, recorded through
// the relay, share no keystream: the sealed bytes of the two sessions'
// streams, whose texts differ in little but the names, the passwords and
// the values written, are alike no more often than chance has it, in
// either direction and between the two directions of one session (which
// the same keystream would make alike where their texts are).
TEST_F(RecordedLogins, TwoLoginsWithDifferentPasswordsUnderOneSiteKeyShareNoKeystreamBytes) {
  if (!testkit::RunInOwnProcess({{"QK_LINK_KEY", "ekSiNDiEtwrHeElRdzAJcf34VEODWQArCGkDV+op+MI="}})) return;
  env.push_back({"QK_LINK_KEY", "ekSiNDiEtwrHeElRdzAJcf34VEODWQArCGkDV+op+MI="});
  const TListUser op{"op", "secret", 5}, viewer{"viewer", "Heslo-viewer-3", 5};
  ASSERT_NO_FATAL_FAILURE(StartRelayedServer({op, viewer}));
  const testkit::TRecordedSession first = RecordWriter("login_writer.qk", op);
  const testkit::TRecordedSession second = RecordWriter("login_writer_viewer.qk", viewer, kWrittenValue + 101);
  relay.Stop();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
  // The streams as far as all four go (at least half a kilobyte: the
  // versions, the login, the opening and the first writes and values).
  const auto up1 = SealedBodies(first.ClientBytes()), up2 = SealedBodies(second.ClientBytes());
  const auto down1 = SealedBodies(first.ServerBytes()), down2 = SealedBodies(second.ServerBytes());
  const std::size_t compared = std::min({up1.size(), up2.size(), down1.size(), down2.size()});
  ASSERT_GE(compared, 512u);
  // Independent streams agree in about one byte of 256: four times as
  // many, and a few, at most.
  const std::size_t chance = 4 * compared / 256 + 4;
  EXPECT_LE(BytesAlike(up1, up2, compared), chance) << "the two logins' client streams";
  EXPECT_LE(BytesAlike(down1, down2, compared), chance) << "the two logins' server streams";
  EXPECT_LE(BytesAlike(up1, down1, compared), chance) << "the two directions of a login";
}

// Openings of the site key's link that fail at once, from one address as
// fast as it can make them, at the data server and at both ports of the
// service, for six fold windows (the test setting makes the minute two
// seconds): each log gets the first line of a kind and then at most a
// line of its count each window, and the lines account for every opening.
struct THostileOpenings {
  // The openings: bytes that are no hello, the hello of another link
  // version and the previous release's 72-byte hello.
  static constexpr int kKinds = 3;
  static std::string Bytes(int kind) {
    switch (kind) {
      case 0: return std::string(40, '\x5A');
      case 1: return std::string("QKLINK\x09", 7) + std::string(1, '\0');
      default: return std::string("QKLINK\x01", 7) + std::string(65, '\0');
    }
  }
  // How long an opening waits for the peer to end the link at most.
  static constexpr int kEndMs = 2000;
  // The link lines of a log about 127.0.0.1, and the openings they tell
  // of: a line each, and the count a line of a folded stretch gives.
  struct TTold {
    std::size_t lines = 0;
    unsigned long openings = 0;
  };
  static TTold Told(const std::string& log) {
    constexpr const char* kLink = "site key link from 127.0.0.1";
    constexpr const char* kMore = " more times in the minute before";
    TTold told;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (line.find(kLink) == std::string::npos) continue;
      ++told.lines;
      const std::size_t more = line.find(kMore);
      // A line of its own tells one opening; a folded count tells its number.
      if (line.find(std::string(kLink) + ":") != std::string::npos) ++told.openings;
      if (more == std::string::npos) continue;
      const std::size_t digits = line.find_last_not_of("0123456789", more - 1) + 1;
      told.openings += std::strtoul(line.c_str() + digits, nullptr, 10);
    }
    return told;
  }
};

TEST_F(ServedSection, HostileOpeningsFromOneAddressAddAFewLinesAWindowToEachLog) {
  constexpr char kKey[] = "R8vd2QkXbW5nTz0cLq7YmJ3sHg9fEa1PuKo6iNx4Ct0=";
  constexpr int kWindowSeconds = 2, kWindows = 6;
  if (!testkit::RunInOwnProcess({{"QK_LINK_KEY", kKey}, {"QK_TEST_FOLD_SECONDS", std::to_string(kWindowSeconds)}}))
    return;
  env.push_back({"QK_LINK_KEY", kKey});
  env.push_back({"QK_TEST_FOLD_SECONDS", std::to_string(kWindowSeconds)});
  // The service that ends its run on a stop signal.
  ASSERT_NO_FATAL_FAILURE(admintest::CServiceTest::StartService(QKSVC_PATH, kTool));
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(CServedApplicationTest::StartServer(server, "served.qk"));
  qk_ipc::TUniqueId instance = qk_ipc::undefUniqueId;
  ASSERT_TRUE(qk_ipc::TextToUniqueId(kInstanceText, sizeof kInstanceText - 1, instance));
  const admintest::TTableView table = admintest::Enumerate(*tool, instance);
  ASSERT_EQ(1u, table.Instances.size());
  const int dataPort = static_cast<int>(table.Instances[0].first);
  // The service's ports, then the data server's.
  const int ports[] = {std::stoi(adminPort_), std::stoi(syncPort_), dataPort};
  unsigned long toService = 0, toServer = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int n = 0; std::chrono::steady_clock::now() - start < std::chrono::seconds(kWindows * kWindowSeconds); ++n) {
    const int port = ports[n % 3];
    if (admintest::ConnectSendAndWaitForTheEnd(DWORD(port), THostileOpenings::Bytes((n / 3) % THostileOpenings::kKinds),
                                                THostileOpenings::kEndMs)) ++(port == dataPort ? toServer : toService);
  }
  ASSERT_GT(toServer, 100u);
  // At the stop each program writes what it folded last.
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
  service.Signal(SIGTERM);
  EXPECT_EQ(0, service.Wait(30000)) << service.Err();
  // Each kind: its first line, then at most its count and a line of its own
  // again each window.
  constexpr std::size_t kMostLines = THostileOpenings::kKinds * 2 * (kWindows + 2);
  const std::pair<std::string, unsigned long> logs[] = {
      {OutText("served.qk") + server.Err(), toServer}, {service.Err(), toService}};
  for (const auto& [log, openings] : logs) {
    const THostileOpenings::TTold told = THostileOpenings::Told(log);
    EXPECT_LE(told.lines, kMostLines) << openings << " openings:\n" << log.substr(0, 4000);
    EXPECT_EQ(openings, told.openings) << log.substr(log.size() - std::min<std::size_t>(log.size(), 4000));
  }
  // The application's log files (its messages, errors and debug lines in
  // the user's log folder) get no more.
  for (const fs::path& logs : {folder / "app", folder / "home" / "log"}) {
    std::error_code absent;
    for (const auto& entry : fs::directory_iterator(logs, absent)) {
      std::string extension = entry.path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
      if (extension != ".log") continue;
      const std::string text = (std::ostringstream() << std::ifstream(entry.path()).rdbuf()).str();
      EXPECT_LE(THostileOpenings::Told(text).lines, kMostLines) << entry.path();
    }
  }
}

// A change of the user list holds for a served client at once. "op" reads;
// the list changes (op removed, op's password changed, or op's level
// lowered out of the section's levels): within five seconds the server
// closes op's section, logging why, and op's client tells the refusal; op
// with the old login is refused from then on, and with the new password
// reads at its first login.
struct TListChange {
  const char* Name;
  std::vector<TListUser> Users;  // the list after the change
  const char* NewPassword;       // op's, null: op is gone or may not read
  const char* Why = "the user list no longer admits this login";
};

class ServedSectionListChange : public ServedSection, public ::testing::WithParamInterface<TListChange> {};

TEST_P(ServedSectionListChange, AChangedUserListClosesTheLoginItNoLongerAdmitsAndHoldsForTheNextLogin) {
  using Clock = std::chrono::steady_clock;
  ASSERT_TRUE(StoreOperator(folder / "machine"));
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "login_ticking.qk"));
  ChildProgram reader = StartApplication("login_reader.qk", admintest::kEndedByTheCase.c_str(), false);
  const auto reads = [&](const char* fixture) {
    const std::vector<double> counts = ReaderCounts(OutText(fixture));
    return !counts.empty() && counts.back() > 0;
  };
  ASSERT_TRUE(admintest::WaitFor([&] { return reads("login_reader.qk"); })) << OutText("login_reader.qk") << reader.Err();

  const auto changed = Clock::now();
  ASSERT_TRUE(StoreHashedList(folder / "machine", GetParam().Users));
  const std::string revoked = std::string("refused 127.0.0.1 user \"op\": ") + GetParam().Why;
  const std::string refusal = "Správa modulů - login_reader.plant[login_ticking.plant@127.0.0.1](1): Chyba autorizace";
  EXPECT_TRUE(admintest::WaitFor([&] {
    return OutText("login_ticking.qk").find(revoked) != std::string::npos &&
           OutText("login_reader.qk").find(refusal) != std::string::npos;
  })) << OutText("login_ticking.qk") << OutText("login_reader.qk");
  EXPECT_LE(Clock::now() - changed, testkit::Scaled(std::chrono::seconds(5)));

  // The old password at a first login.
  ChildProgram again = StartApplication("login_reader_again.qk", admintest::kEndedByTheCase.c_str(), false,
                                        "login_reader.qk");
  EXPECT_TRUE(admintest::WaitFor([&] { return OutText("login_reader_again.qk").find("Chyba autorizace") != std::string::npos; }))
      << OutText("login_reader_again.qk") << OutText("login_ticking.qk");
  EXPECT_FALSE(reads("login_reader_again.qk")) << OutText("login_reader_again.qk");
  if (GetParam().NewPassword != nullptr) {
    const fs::path source = EditedSource(folder, "login_reader.qk",
                                         {{"'op', 'secret'", std::string("'op', '") + GetParam().NewPassword + "'"}});
    ChildProgram renewed = StartApplication("login_reader_new.qk", admintest::kEndedByTheCase.c_str(), false,
                                            source.c_str());
    EXPECT_TRUE(admintest::WaitFor([&] { return reads("login_reader_new.qk"); }))
        << OutText("login_reader_new.qk") << OutText("login_ticking.qk");
    EXPECT_EQ(std::string::npos, OutText("login_reader_new.qk").find("Chyba autorizace")) << OutText("login_reader_new.qk");
    renewed.Signal(SIGTERM);
    EXPECT_EQ(0, renewed.Wait(30000)) << renewed.Err();
  }
  again.Signal(SIGTERM);
  EXPECT_EQ(0, again.Wait(30000)) << again.Err();
  // The first reader, refused, read nothing more: every count it showed
  // after the refusal is the last one it had.
  reader.Signal(SIGTERM);
  EXPECT_EQ(0, reader.Wait(30000)) << reader.Err();
  const std::string out = OutText("login_reader.qk");
  const std::vector<double> after = ReaderCounts(out.substr(std::min(out.find(refusal), out.size())));
  ASSERT_GE(after.size(), 2u) << out;
  EXPECT_EQ(*std::min_element(after.begin(), after.end()), *std::max_element(after.begin(), after.end())) << out;
  EXPECT_FALSE(reads("login_reader_again.qk"));
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ServedSectionListChange,
    ::testing::Values(TListChange{"UserRemoved", {{"viewer", "Heslo-viewer-3", 5}}, nullptr},
                      TListChange{"PasswordChanged", {{"op", "Nove-heslo-5", 5}}, "Nove-heslo-5"},
                      TListChange{"LevelLowered",
                                  {{"op", "secret", 20}},
                                  nullptr,
                                  "the user list changed the access level of this login"}),
    [](const ::testing::TestParamInfo<TListChange>& i) { return std::string(i.param.Name); });

// --- Passwords nobody reads ----------------------------------------------------

// The users of the list the next test stores, and its administrator.
constexpr TListUser kListUsers[] = {{"op", "Tajne-op-7", 5}, {"viewer", "Heslo-viewer-3", 7}};
constexpr char kListAdmin[] = "Spravce-root-9";
// Names the test's folder for the run of the test as a member of the
// machine store's group.
constexpr char kMemberRun[] = "QK_TEST_STORE_MEMBER";

std::vector<std::string> ListSecrets() {
  std::vector<std::string> secrets{kListAdmin};
  for (const TListUser& u : kListUsers) secrets.push_back(u.Password);
  return secrets;
}

// The files under root that hold a password of the list as it stands
// (except the file the test writes the clients' answers to), and those this
// process may not read.
std::vector<std::string> FilesWithPasswords(const fs::path& root, const fs::path& except,
                                            std::vector<std::string>* unreadable = nullptr) {
  std::vector<std::string> found;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec || !it->is_regular_file(ec) || it->path() == except) continue;
    std::ifstream in(it->path(), std::ios::binary);
    if (!in) {
      if (unreadable != nullptr) unreadable->push_back(it->path().string());
      continue;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (const std::string& secret : ListSecrets())
      if (bytes.find(secret) != std::string::npos) found.push_back(it->path().string() + ": " + secret);
  }
  return found;
}

// The runtime's user list of a machine store as this process reads it, and
// every password of the list that one of its fields deciphers to under the
// built-in key or, where this process has it, the machine's key.
struct TStoredList {
  bool Read = false;
  DWORD Kind = 99;
  qk_ipc::TUserList List;
  std::vector<std::string> Deciphered;
};

TStoredList ReadStoredList(const fs::path& machine) {
  return InMachineStore(machine, [&] {
    TStoredList t;
    const std::string key = RuntimeSettingsKey();
    vscan::CRegScannerA r;
    if (r.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE) && r.SetSection(5, "Users")) {
      t.Read = qk_ipc::ReadUserListSection(r, t.List, t.Kind);
      DWORD size = 0, type = 0;
      r.GetKeyData(4, "Data", nullptr, size, type);
      std::vector<std::uint8_t> data(size);
      if (size >= qk_serv::kUserHeaderSize && r.GetKeyData(4, "Data", data.data(), size, type)) {
        std::vector<std::string> keys;
        std::string k;
        if (qk_ipc::UserListKeyOfKind(qk_serv::kUserKeyBuiltIn, k)) keys.push_back(k);
        if (w32::MachineStoreKey(k)) keys.push_back(k);
        for (const std::string& cipher : keys) {
          std::vector<std::string> fields{qk_ipc::GetUserField(data.data(), qk_serv::kAdminPasswordHigh, cipher)};
          for (DWORD at = qk_serv::kUserHeaderSize; at + qk_serv::kUserRecordSize <= size; at += qk_serv::kUserRecordSize) {
            const qk_ipc::TUserRecord u = qk_ipc::GetUserRecord(data.data() + at, cipher);
            fields.insert(fields.end(), {u.name, u.password, u.fullName});
          }
          for (const std::string& f : fields)
            for (const std::string& secret : ListSecrets())
              if (f.find(secret) != std::string::npos) t.Deciphered.push_back(secret);
        }
      }
    }
    r.Done();
    return t;
  });
}

// What a member of the store's group who is not the service's user gets:
// the store, but not the machine's key, and from neither a password; the
// hashes it reads check every user's right password (an instance of it
// validates logins).
void CheckAsStoreMember(const fs::path& folder) {
  const fs::path registry = folder / "machine" / "registry";
  const int key = ::open((registry / "machine.key").c_str(), O_RDONLY);
  const int keyError = errno;
  EXPECT_LT(key, 0) << "the member opens the machine's key";
  if (key >= 0) ::close(key);
  EXPECT_EQ(EACCES, keyError);
  const int hive = ::open((registry / "HKEY_LOCAL_MACHINE.reg").c_str(), O_RDONLY);
  EXPECT_GE(hive, 0) << "a member of the store's group reads the store";
  if (hive >= 0) ::close(hive);
  const TStoredList t = ReadStoredList(folder / "machine");
  ASSERT_TRUE(t.Read);
  EXPECT_EQ(qk_serv::kUserKeyHashed, t.Kind);
  EXPECT_TRUE(t.Deciphered.empty()) << t.Deciphered.front();
  ASSERT_EQ(std::size(kListUsers), t.List.users.size());
  for (std::size_t i = 0; i < t.List.users.size(); ++i) {
    EXPECT_EQ(kListUsers[i].Name, t.List.users[i].name);
    EXPECT_TRUE(qk_serv::UserPasswordMatches(t.List.users[i].password.c_str(), kListUsers[i].Password)) << i;
  }
  EXPECT_TRUE(qk_serv::UserPasswordMatches(t.List.admin.c_str(), kListAdmin));
  std::vector<std::string> unreadable;
  const std::vector<std::string> files = FilesWithPasswords(folder, folder / "answers.txt", &unreadable);
  EXPECT_TRUE(files.empty()) << files.front();
  EXPECT_NE(std::find(unreadable.begin(), unreadable.end(), (registry / "machine.key").string()), unreadable.end());
}

// Without the store's group (the setting names a group the machine does
// not have) the service writes the machine store, which holds the users'
// hashes, for its own user alone.
TEST_F(ServedSection, WithoutTheStoresGroupTheServiceWritesTheStoreForItsOwnerAlone) {
  ASSERT_TRUE(StoreOperator(folder / "machine"));
  const fs::path hive = folder / "machine" / "registry" / "HKEY_LOCAL_MACHINE.reg";
  ASSERT_EQ(0, ::chmod(hive.c_str(), 0644));
  env.push_back({"QK_MACHINE_GROUP", "qk-no-such-group"});
  ASSERT_NO_FATAL_FAILURE(StartService());
  EXPECT_TRUE(admintest::WaitFor([&] { return ReadStoredList(folder / "machine").Kind == qk_serv::kUserKeyHashed; }))
      << service.Err();
  struct stat st {};
  ASSERT_EQ(0, ::stat(hive.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);
  EXPECT_EQ(::geteuid(), st.st_uid);
}

// A local user made for the test in a group of its own, which the test
// makes the machine store's group; both removed again at the end.
class CStoreMember {
 public:
  std::string Name, Group;
  ~CStoreMember() {
    if (!Name.empty()) Run("/usr/sbin/userdel", {Name});
    if (!Group.empty()) Run("/usr/sbin/groupdel", {Group});
  }
  bool Make(const fs::path& folder) {
    const std::string name = "qkm" + std::to_string(::getpid());
    if (Run("/usr/sbin/groupadd", {name + "g"}) != 0) return false;
    Group = name + "g";
    if (Run("/usr/sbin/useradd", {"-M", "-N", "-s", "/usr/sbin/nologin", "-G", Group, name}) != 0) return false;
    Name = name;
    folder_ = folder;
    return true;
  }
  // This test binary run again as the member, with args; its exit code.
  int RunTest(const std::vector<std::pair<std::string, std::string>>& env, const std::string& filter,
              std::string& out) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    // Its report goes to its standard error, which the test opened; it
    // runs its one test whatever shard of the suite this run is, and
    // writes no result file (that is this run's, and not the member's).
    ChildProgram child("/usr/bin/setpriv",
                       {"--reuid=" + Name, "--regid=users", "--init-groups", "/bin/sh", "-c",
                        "unset GTEST_SHARD_INDEX GTEST_TOTAL_SHARDS GTEST_SHARD_STATUS_FILE GTEST_OUTPUT; exec \"$0\" \"$@\" 1>&2",
                        self.string(), "--gtest_filter=" + filter},
                       folder_ / "member.err", env);
    const int code = child.Wait();
    out = child.Err();
    return code;
  }

 private:
  fs::path folder_;
  int Run(const std::string& program, const std::vector<std::string>& args) {
    ChildProgram child(program, args, fs::temp_directory_path() / ("qkm_" + std::to_string(::getpid()) + ".err"));
    return child.Wait();
  }
};

// An older list (the passwords under the built-in key, beside a machine's
// key the store's group reads) is written again with hashes when the
// service starts, and the key is closed to the group; every user of the
// list still logs in over the data port; and neither the store, the key,
// the built-in key nor any file the system writes gives a member of the
// store's group, who is not the service's user, any password.
TEST_F(ServedSection, TheServiceHashesAnOldListItsUsersLogInAndTheStoresGroupReadsNoPassword) {
  if (const char* member = std::getenv(kMemberRun); member != nullptr) {
    CheckAsStoreMember(member);
    return;
  }
  const fs::path registry = folder / "machine" / "registry";
  qk_serv::CUserDataStorage users;
  for (const TListUser& u : kListUsers) users.List.Append(qk_serv::NewUserEntry(u.Name, "", u.Password, u.Level));
  qk_serv::AssignUserText(qk_serv::kAdminPasswordHigh, users.AdminPassword, kListAdmin);
  ASSERT_TRUE(StoreOldList(folder / "machine", users));
  // The key as an older version left it: readable by the store's group.
  std::string key;
  ASSERT_TRUE(InMachineStore(folder / "machine", [&] { return w32::MachineStoreKey(key); }));
  ASSERT_EQ(0, ::chmod((registry / "machine.key").c_str(), 0640));
  ASSERT_FALSE(ReadStoredList(folder / "machine").Deciphered.empty()) << "the old list holds the passwords";

  CStoreMember member;
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    ASSERT_TRUE(member.Make(folder));
    env.push_back({"QK_MACHINE_GROUP", member.Group});
  }
  ASSERT_NO_FATAL_FAILURE(StartService());
  TStoredList stored;
  EXPECT_TRUE(admintest::WaitFor([&] {
    stored = ReadStoredList(folder / "machine");
    return stored.Kind == qk_serv::kUserKeyHashed;
  })) << service.Err();
  EXPECT_TRUE(stored.Deciphered.empty()) << stored.Deciphered.front();
  for (const qk_ipc::TUserRecord& u : stored.List.users) EXPECT_TRUE(qk_serv::IsUserPasswordHash(u.password.c_str()));
  EXPECT_TRUE(admintest::WaitFor([&] {
    struct stat st {};
    return ::stat((registry / "machine.key").c_str(), &st) == 0 && (st.st_mode & 07777) == 0600;
  })) << "the machine's key is closed to the store's group";

  // Every user logs in over the data port: the client's first password is
  // refused, and the user's own, answered to the server's question, opens
  // the section.
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(CServedApplicationTest::StartServer(server, "login_served.qk"));
  for (const TListUser& u : kListUsers) {
    SCOPED_TRACE(u.Name);
    { std::ofstream(folder / "answers.txt") << u.Name << "\n" << u.Password << "\n"; }
    env.push_back({"QK_DIALOG_ANSWERS", (folder / "answers.txt").string()});
    ChildProgram client = StartApplication("login_client.qk", admintest::kEndedByTheCase.c_str(), false);
    env.pop_back();
    EXPECT_TRUE(admintest::WaitFor([&] {
      const std::vector<double> levels = Numbers(OutText("login_client.qk"), "login client level = ");
      return std::find(levels.begin(), levels.end(), 4.5) != levels.end();
    })) << OutText("login_client.qk") << client.Err() << OutText("login_served.qk");
    client.Signal(SIGTERM);
    EXPECT_EQ(0, client.Wait(30000)) << client.Err();
    fs::remove(Out("login_client.qk"));
  }
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait(30000)) << server.Err();
  const std::vector<std::string> files = FilesWithPasswords(folder, folder / "answers.txt");
  EXPECT_TRUE(files.empty()) << files.front();

  if (!asRoot) GTEST_SKIP() << "a second local user, a member of the store's group, is made only by root";
  for (const fs::path& d : {folder, folder / "machine", registry}) fs::permissions(d, fs::perms(0755));
  std::string out;
  EXPECT_EQ(0, member.RunTest({{kMemberRun, folder.string()}}, std::string("ServedSection.") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name(), out))
      << out;
  EXPECT_NE(std::string::npos, out.find("[  PASSED  ] 1 test.")) << "the member's checks ran\n" << out;
}

}  // namespace
