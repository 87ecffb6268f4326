// Applications that serve and import sections, run by the runtime host as
// child processes on loopback at test ports:
// - a running application makes itself known: started with an instance id
//   beside the administration service it registers, tells the service its
//   application once its data server listens and publishes its shared
//   section, so that the service lists all three;
// - without a service and a server an application that imports a section
//   it does not require starts at once and runs;
// - an application in another process imports the served section, takes
//   its values and stops cleanly;
// - one that writes the imported elements from a procedure: the values
//   reach the server, whose archive keeps them in its history file;
// - a write the server refuses gives the client the communicator's
//   status with the server's code and costs only that write;
// - one that imports an archive section and reads an element's history
//   through the section's read procedures: the first read answers the
//   first row of the server's history file, the next reads the rows after
//   it.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "service_fixture.h"
#include "admin_table.h"
#include "hello_output.h"
#include "history_rows.h"
#include "program_child.h"
#include "ipclink/sockstart.h"
#include "ipclink/wthread.h"
#include "qk_err/codes.h"
#include "qk_ipc/module.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using admintest::ChildProgram;

constexpr char kInstanceText[] = "51A7E0C0FFEE0135";
const qk_ipc::TUniqueId kTool{0x7001, 0x135};

class ServedSection : public admintest::CServiceTest {
 protected:
  void SetUp() override { MakeFolder("qk5run_served"); }
  void StartService() { admintest::CServiceTest::StartService(QKSVC9X_PATH, kTool); }

  // The host running the fixture under the instance id, or without one
  // (its standard error in a file of the folder, its standard output in
  // the fixture's .out file there).
  ChildProgram StartApplication(const char* fixture, const char* stopAfter = "120", bool withId = true) {
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / fixture, folder / "app" / fixture, fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" > \"" + Out(fixture).string() + "\"", QK5RUN_PROGRAM};
    if (withId) args.push_back(std::string("/id:") + kInstanceText);
    for (const std::string& a : {std::string("--stop-after"), std::string(stopAfter), (folder / "app" / fixture).string()})
      args.push_back(a);
    return ChildProgram("/bin/sh", args, folder / (std::string(fixture) + ".err"), env);
  }
  fs::path Out(const char* fixture) const { return folder / (std::string(fixture) + ".out"); }
  std::string OutText(const char* fixture) const {
    std::stringstream s;
    s << std::ifstream(Out(fixture)).rdbuf();
    return s.str();
  }
  // The service and the serving application, once the service lists its
  // shared section (so its data server listens).
  void StartServer(ChildProgram& server, const char* fixture = "served.qk") {
    ASSERT_NO_FATAL_FAILURE(StartService());
    qk_ipc::TUniqueId instance = qk_ipc::undefUniqueId;
    ASSERT_TRUE(qk_ipc::TextToUniqueId(kInstanceText, sizeof kInstanceText - 1, instance));
    server = StartApplication(fixture);
    const admintest::TTableView table = admintest::EnumerateUntil(
        *tool, instance, [](const admintest::TTableView& t) { return !t.Instances.empty() && !t.Sections.empty(); });
    ASSERT_FALSE(table.Sections.empty()) << server.Err();
  }

};

TEST_F(ServedSection, AnInstanceBesideTheServiceIsListedWithItsApplicationAndSharedSection) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  qk_ipc::TUniqueId instance = qk_ipc::undefUniqueId;
  ASSERT_TRUE(qk_ipc::TextToUniqueId(kInstanceText, sizeof kInstanceText - 1, instance));
  ChildProgram app = StartApplication("served.qk");
  const admintest::TTableView table = admintest::EnumerateUntil(
      *tool, instance, [](const admintest::TTableView& t) { return !t.Instances.empty() && !t.Sections.empty(); });
  ASSERT_EQ(1u, table.Instances.size()) << app.Err();
  EXPECT_NE(0u, table.Instances[0].first) << "the data server's port";
  EXPECT_EQ(u"served", table.Instances[0].second);
  const std::vector<admintest::TTableView::TSection> sections = {{qk_srv::skSection, u"plant", u"served"}};
  EXPECT_EQ(sections, table.Sections);
  app.Signal(SIGTERM);
  EXPECT_EQ(0, app.Wait()) << app.Err();
}

// How often a text stands in an output.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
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
  EXPECT_LT(took.count(), 2000) << "the start waited";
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
  ChildProgram client = StartApplication("imports.qk", "120", false);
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

// An application in another process writes both imported elements once,
// from its timer's procedure: each write reaches the server, which takes
// it into its shared section (its archive's rows show the written values
// from then on), and the client holds the values it wrote.
TEST_F(ServedSection, AClientsWritesFromAProcedureReachTheServersHistory) {
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "written.qk"));
  ChildProgram client = StartApplication("writes.qk", "120", false);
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

// The numbers of the debug lines that begin with the text (its value
// after the text), in order.
std::vector<double> Numbers(const std::string& out, const std::string& text) {
  std::vector<double> numbers;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(text);
    if (at != std::string::npos) numbers.push_back(std::strtod(line.c_str() + at + text.size(), nullptr));
  }
  return numbers;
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
  ChildProgram client = StartApplication("history_reader.qk", "120", false);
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
  ChildProgram client = StartApplication("refused.qk", "120", false);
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
  for (std::string line; std::getline(lines, line);)
    if (line.find(refusal) != std::string::npos) {
      EXPECT_NE(std::string::npos, line.find(code)) << line;
    }
  EXPECT_EQ(0u, Occurrences(out, "writer level 5 =  9")) << "a refused write is not held\n" << out;
}

}  // namespace
