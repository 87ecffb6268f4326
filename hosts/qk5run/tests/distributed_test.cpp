// Distributed applications across real processes on loopback: the runtime
// host runs a serving application and its client as child processes
// beside the administration service, and the test kills, stops and
// restarts the server under the client:
// - a client whose imported section is not required runs on at its own
//   time step while its server is killed, silent (stopped) and restarted:
//   its log tells the section's loss, it takes the served values again
//   once the server is back, and a stop while the server is silent ends
//   it at once;
// - one that its server's access policy refuses starts all the same and
//   polls, and reads once a server that allows it serves the section;
// - a remote procedure call through an imported module returns the
//   server's result, and the call's error within its wait once the server
//   is killed or stopped;
// - a not_required caller started before its server calls once it is
//   there, also with a shortint value where the procedure declares a real;
// - a server stopped eight times while two callers call it every 20 ms
//   ends each time with no fault, and no call sent after it is told done;
// - a call that does not fit its procedure: a client of another type or
//   count is refused where it matches, and a peer's call of another type,
//   count or a text larger than it sent is refused with its error, runs
//   nothing, is logged once for the peer and stops nothing; right calls
//   afterwards are answered right;
// - a synchronised pair on two simulated machines, each with its own
//   service: one copy turns active and serves two clients while the other
//   takes its data; when it is killed or stopped the other copy takes over
//   from where it was and the clients read from it, and the killed copy
//   restarted, or the stopped one going on, stays passive without running
//   one step as active; a healthy start logs no error line; a client
//   that writes at every step hears of each write whether it was done,
//   and every write done before the kill is on
//   the copy that takes over; run from one source, the pair hands a reader
//   and a writer to the other copy at each of three kills in a row, and
//   the writer's writes are done again;
// - a table of faults of the pair with fast ticks of the services: a copy
//   stopped until its service gives it up, then going on, is taken back
//   into the pair as passive and takes over, with every confirmed value,
//   when the other copy is killed; the primary killed and restarted comes
//   back passive and the values stay; the service of the active copy
//   killed gives no moment with two active copies and loses no confirmed
//   write when it returns; the service of the passive copy killed or
//   stopped and started again learns its running copy, which a new client
//   reads once the active copy is killed;
//   the link between the two services cut (each service sees its peer
//   go, both copies run on) leaves the copy that serves alone active and
//   the other passive with its values, and after the link returns the
//   other takes over with every confirmed write when the first is killed;
//   a silent cut of everything between the machines (every byte held, no
//   end) is logged by the active copy within the keep-alive time, and so
//   is its passive copy taking the values again once the link is back;
//   a pair split by a long silent hold of the whole link: both copies
//   active, once the link is back one gives way; with a writer on each,
//   the copy active before the hold keeps the role and every confirmed
//   write of its writer, and the other logs how many it confirmed alone;
//   a second service with the site key running a copy of the application
//   on another address of one machine, started cut off and then meeting
//   the pair or started beside the live pair, is refused by both services
//   (each journals it once), takes none of the pair's values and moves no
//   role;
// - two callers of a pair's module through three stops of the serving
//   copy and a restart of its service: no call runs on a copy that is not
//   active, a call told done ran once and one told failed never ran (but
//   one on its way at a fault), and the synchronised count of the runs
//   holds every call told done;
// - two callers of a pair's module and a writer of its section behind a
//   slow link (every packet delayed 50 to 350 ms) whose connections are
//   reset now and then, and the serving copy killed: no call told failed
//   ran, no write told failed is on a copy, what the clients could not
//   know they are told is unknown, no call began after its caller's
//   second, and the writer reads only values it wrote;
// - the distributed example (examples/distributed/run): its client goes
//   over to the second station when the first is killed and shows the
//   station as not reachable while the second is stopped;
// - a table of a client's faults, each machine on its own loopback
//   address: a first server down and a second that accepts and never
//   answers do not keep a not_required client from its steps, a failed
//   remote call leaves the client running, calls of two callers failed
//   through stops of their server never run there later, a server's step of many
//   items reaches each step of the client whole, and a client keeps its
//   own pace, its writes done, while its server is stopped; clients
//   without an input time-out, a reader and a writer, read a new value
//   every second run after run beside a second load; a client with an
//   input time-out of a second never leaves a healthy server; a writer
//   shows, from the step after its write's confirmation, the value it
//   wrote; a not_required section whose service hangs or refuses the
//   client's site key holds no start, the hanging one is looked for at
//   its polling delay and read at the next poll once a service answers;
//   a client of three sections, two of them on hanging services, reads the
//   third within a second of its first step; a client of a healthy server,
//   a silent one, a slow one and a hanging service with a polling delay of
//   1 s reads the healthy one within 2.5 s of its start and the slow one
//   within 30 s; the log tells each server's
//   loss (or refusal) once, whatever the polls, and once its return; a
//   server behind a relay that delays every answer 2 s is read by a client
//   whose polling delay and input time-out are 5 s; a client that writes
//   an array of 5,000 items every quarter of a second keeps its pace
//   through ten losses and returns of its server, and its log tells each
//   loss and each return of the section once.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "served_fixture.h"
#include "service_link.h"
#include "service_fixture.h"
#include "admin_table.h"
#include "hello_output.h"
#include "lossy_relay.h"
#include "module_peer.h"
#include "program_child.h"
#include "qk_err/codes.h"
#include "qk_ipc/module.h"
#include "qk_ipc/registry.h"
#include "qk_main/remote_calls.h"
#include "testkit/time_scale.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using admintest::ChildProgram;
using qk5run_test::CServiceLink;
using admintest::Numbers;
using admintest::Occurrences;
using Clock = std::chrono::steady_clock;

constexpr char kServerId[] = "51A7E0C0FFEE0294";
const qk_ipc::TUniqueId kTool{0x7001, 0x294};
// The client's time step and the longest pause its steps may take.
constexpr int kClientStepMs = 500;
constexpr int kLongestPauseMs = 2 * kClientStepMs;
// How long the server stays stopped (long beyond the client's input
// time-out, far below the link's keep-alive).
constexpr int kSilenceMs = 5000;
// A stop of the client ends it within this.
constexpr int kStopWithinMs = 2000;

// Watches a child's output for the lines that begin each of its steps,
// from its own thread, and keeps the longest pause between two of them.
class CStepWatch {
 public:
  CStepWatch(fs::path out, std::string mark) : out_(std::move(out)), mark_(std::move(mark)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~CStepWatch() { Stop(); }
  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  size_t Steps() const { return steps_.load(); }
  // The longest pause since the last Reset, in ms.
  long LongestPauseMs() {
    std::lock_guard<std::mutex> g(lock_);
    return longest_;
  }
  void Reset() {
    std::lock_guard<std::mutex> g(lock_);
    longest_ = 0;
  }

 private:
  void Run() {
    while (!done_) {
      std::stringstream s;
      s << std::ifstream(out_).rdbuf();
      const std::string text = s.str();
      size_t n = 0;
      for (size_t at = text.find(mark_); at != std::string::npos; at = text.find(mark_, at + 1)) ++n;
      const auto now = Clock::now();
      {
        std::lock_guard<std::mutex> g(lock_);
        if (n > steps_.load()) {
          if (steps_.load() > 0)
            longest_ = std::max<long>(
                longest_, std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count());
          last_ = now;
          steps_ = n;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  fs::path out_;
  std::string mark_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::atomic<size_t> steps_{0};
  std::mutex lock_;
  Clock::time_point last_;
  long longest_ = 0;
};

// Watches a child's output, from its own thread, for the value its debug
// lines of the text show, and keeps the longest time the value stood
// still: how long the client went without a new value of its server.
class CNewValueWatch {
 public:
  CNewValueWatch(fs::path out, std::string text) : out_(std::move(out)), text_(std::move(text)) {
    last_ = Clock::now();
    thread_ = std::thread([this] { Run(); });
  }
  ~CNewValueWatch() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // The longest time without a new value, the time since the last one
  // included, in ms.
  long LongestStillMs() {
    std::lock_guard<std::mutex> g(lock_);
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_).count();
    return std::max<long>(longest_, static_cast<long>(now));
  }
  size_t NewValues() const { return changes_.load(); }

 private:
  void Run() {
    while (!done_) {
      std::stringstream s;
      s << std::ifstream(out_).rdbuf();
      const std::vector<double> values = Numbers(s.str(), text_);
      {
        std::lock_guard<std::mutex> g(lock_);
        const auto now = Clock::now();
        if (!values.empty() && (!seen_ || values.back() != value_)) {
          if (seen_) {
            longest_ = std::max<long>(
                longest_, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count()));
            ++changes_;
          }
          seen_ = true;
          value_ = values.back();
          last_ = now;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  fs::path out_;
  std::string text_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::atomic<size_t> changes_{0};
  std::mutex lock_;
  bool seen_ = false;
  double value_ = 0;
  Clock::time_point last_;
  long longest_ = 0;
};

// A second load on the machine beside the programs of a test: threads of
// the test that keep a processor busy each, until it ends.
class CBusyLoad {
 public:
  explicit CBusyLoad(int threads) {
    for (int i = 0; i < threads; ++i)
      threads_.emplace_back([this] {
        volatile std::uint64_t spin = 0;
        while (!done_.load(std::memory_order_relaxed)) spin = spin + 1;
      });
  }
  ~CBusyLoad() {
    done_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::vector<std::thread> threads_;
};

class Distributed : public admintest::CServedApplicationTest {
 protected:
  Distributed() : CServedApplicationTest(kServerId) {}
  void SetUp() override { MakeFolder("qk5run_distributed"); }
  void StartService() { admintest::CServiceTest::StartService(QKSVC_PATH, kTool); }
};
TEST_F(Distributed, ANotRequiredClientRunsOnWhileItsServerIsKilledSilentAndBack) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "ticking.qk"));
  ChildProgram client = StartApplication("watching.qk", "120", false);
  const char* kOut = "watching.qk";
  // The count the client last showed, and whether it went beyond a mark.
  const auto lastCount = [&] {
    const std::vector<double> counts = Numbers(OutText(kOut), "watch count = ");
    return counts.empty() ? -1.0 : counts.back();
  };
  const auto countsOn = [&](double beyond) { return [&, beyond] { return lastCount() > beyond; }; };
  ASSERT_TRUE(admintest::WaitFor(countsOn(0))) << OutText(kOut) << client.Err();
  CStepWatch watch(Out(kOut), "watch step = ");

  // Killed: the loss is logged, the steps go on at their time.
  const size_t lossesBefore = Occurrences(OutText(kOut), "watching.plant[");
  server.Signal(SIGKILL);
  server.Wait();
  EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(OutText(kOut), "watching.plant[") > lossesBefore; }))
      << OutText(kOut);
  size_t steps = watch.Steps();
  EXPECT_TRUE(admintest::WaitFor([&] { return watch.Steps() >= steps + 4; })) << OutText(kOut);
  EXPECT_LE(watch.LongestPauseMs(), testkit::ScaledMs(kLongestPauseMs)) << OutText(kOut);

  // Back: the client takes the new server's values by itself (its count
  // starts again from 0, so a count above the one it held is the new one).
  const double held = lastCount();
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "ticking.qk"));
  EXPECT_TRUE(admintest::WaitFor([&] {
    const std::vector<double> counts = Numbers(OutText(kOut), "watch count = ");
    return counts.size() >= 2 && counts.back() != held && counts.back() > counts[counts.size() - 2];
  })) << OutText(kOut);
  EXPECT_LE(watch.LongestPauseMs(), testkit::ScaledMs(kLongestPauseMs)) << OutText(kOut);

  // Silent: the section's input time-out finds it, the loss is logged with
  // the time-out's text, and the steps go on.
  watch.Reset();
  server.Signal(SIGSTOP);
  EXPECT_TRUE(admintest::WaitFor([&] { return OutText(kOut).find("](1): Chyba timeout") != std::string::npos; }))
      << OutText(kOut);
  const auto silentSince = Clock::now();
  steps = watch.Steps();
  EXPECT_TRUE(admintest::WaitFor([&] { return Clock::now() - silentSince > std::chrono::milliseconds(kSilenceMs); }));
  EXPECT_GE(watch.Steps(), steps + kSilenceMs / kClientStepMs / 2) << OutText(kOut);
  EXPECT_LE(watch.LongestPauseMs(), testkit::ScaledMs(kLongestPauseMs)) << OutText(kOut);

  // A stop while the server is silent ends the client at once.
  watch.Stop();
  const auto stopped = Clock::now();
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait(admintest::kWaitMs)) << OutText(kOut) << client.Err();
  EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped).count(), testkit::ScaledMs(kStopWithinMs));
  server.Resume();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait()) << server.Err();
}

TEST_F(Distributed, ANotRequiredClientThatItsServerRefusesStartsPollsAndReadsOnceAllowed) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "ticking.qk", "ticking_denying.qk"));
  ChildProgram client = StartApplication("watching.qk", "120", false);
  const char* kOut = "watching.qk";
  const std::string refusal = "watching.plant[ticking.plant@127.0.0.1](1): Přístup byl odepřen.";
  EXPECT_TRUE(admintest::WaitFor([&] {
    const std::string out = OutText(kOut);
    return out.find(qk5run_test::kRunning) != std::string::npos && Occurrences(out, refusal) >= 1 &&
           Occurrences(out, "watch step = ") >= 4;
  })) << OutText(kOut) << client.Err();

  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait()) << server.Err();
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "ticking.qk"));
  EXPECT_TRUE(admintest::WaitFor([&] {
    const std::vector<double> counts = Numbers(OutText(kOut), "watch count = ");
    return counts.size() >= 2 && counts.back() > counts[counts.size() - 2];
  })) << OutText(kOut);
  // The log told the refusal once, whatever the polls it met, and once
  // that the server was reached again.
  const std::string out = OutText(kOut);
  EXPECT_EQ(1u, Occurrences(out, refusal)) << out;
  EXPECT_EQ(1u, Occurrences(out, std::string("watching.plant[ticking.plant@127.0.0.1]") + qk5run_test::kServerBack))
      << out;
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait()) << OutText(kOut) << client.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait()) << server.Err();
}

TEST_F(Distributed, TheExampleGoesOverToTheSecondStationAndShowsWhenNoneAnswers) {
  const fs::path bin = fs::path(QK5RUN_PROGRAM).parent_path();
  const fs::path out = folder / "example.out", picture = folder / "operator.png";
  const std::string script = std::string(QK_EXAMPLES_DIR) + "/distributed/run";
  ChildProgram example("/bin/sh",
                       {"-c", "exec \"$0\" \"$@\" > \"" + out.string() + "\"", script, bin.string(),
                        (folder / "work").string(), picture.string()},
                       folder / "example.err", env);
  EXPECT_EQ(0, example.Wait()) << example.Err();
  std::stringstream s;
  s << std::ifstream(out).rdbuf();
  const std::string text = s.str();
  const size_t killed = text.find("-- station A (127.0.0.2) killed");
  const size_t stopped = text.find("-- station B (127.0.0.3) stopped");
  ASSERT_NE(std::string::npos, killed) << text;
  ASSERT_NE(std::string::npos, stopped) << text;
  // A healthy start logs no error line: the operator's compile and start
  // up to its first step (its imported section's servers are modules of
  // the stations, not files of its own), and the stations' whole runs.
  const size_t firstStep = text.find("operator: ");
  ASSERT_NE(std::string::npos, firstStep) << text;
  const auto errorLines = [](const std::string& log) {
    std::istringstream lines(log);
    std::string errors;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("E ", 0) == 0) errors += line + "\n";
    return errors;
  };
  EXPECT_EQ("", errorLines(text.substr(0, firstStep))) << text;
  for (const char* station : {"a.log", "b.log"}) {
    std::stringstream log;
    log << std::ifstream(folder / "work" / station).rdbuf();
    EXPECT_EQ("", errorLines(log.str())) << station;
  }
  // Between the two the counts go on, from the second station.
  const std::vector<double> between = Numbers(text.substr(killed, stopped - killed), "operator: count = ");
  ASSERT_GE(between.size(), 4u) << text;
  EXPECT_GT(between.back(), between[1]) << text;
  // The log names the first station lost (on a loaded machine its answers
  // may come later than the operator's input time-out already before the
  // kill, and the operator goes over then).
  EXPECT_NE(std::string::npos, text.find("operator.station[station.station@127.0.0.2](1): ")) << text;
  EXPECT_NE(std::string::npos, text.find("operator: online =  false", stopped)) << text;
  EXPECT_EQ(std::string::npos, text.substr(0, stopped).find("operator: online =  false")) << text;
  std::ifstream png(picture, std::ios::binary);
  char magic[4] = {};
  png.read(magic, sizeof magic);
  EXPECT_EQ(std::string("\x89PNG", 4), std::string(magic, 4));
}

TEST_F(Distributed, ARemoteCallReturnsItsResultAndTheErrorOnceTheServerIsKilledOrStopped) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  // The call's wait (1 s) after the step's start (0.5 s), and room for a
  // loaded machine.
  constexpr int kErrorWithinMs = 3000;
  const char* kOut = "rpc_client.qk";
  for (const int sig : {SIGKILL, SIGSTOP}) {
    ChildProgram server;
    ASSERT_NO_FATAL_FAILURE(StartServer(server, "rpc_server.qk"));
    ChildProgram client = StartApplication(kOut, "120", false);
    const size_t results = Occurrences(OutText(kOut), "call r =  42");
    EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(OutText(kOut), "call r =  42") >= results + 2; }))
        << OutText(kOut) << client.Err();
    const size_t errors = Occurrences(OutText(kOut), "Chyba při volání QCL metody -- ");
    const auto signalled = Clock::now();
    server.Signal(sig);
    EXPECT_TRUE(admintest::WaitFor(
        [&] { return Occurrences(OutText(kOut), "Chyba při volání QCL metody -- ") > errors; }, kErrorWithinMs))
        << sig << "\n" << OutText(kOut);
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count(),
              testkit::ScaledMs(kErrorWithinMs));
    client.Signal(SIGTERM);
    client.Wait();
    server.Resume();
    server.Signal(SIGTERM);
    server.Wait();
  }
}

// A client whose not_required module has no server starts all the same:
// its calls fail (the application runs on) until the server is there, and
// then return the server's result; a call bound so with a shortint value
// where the procedure declares a real gets its result too (its value goes
// in the declared type, which is all the server takes).
TEST_F(Distributed, ANotRequiredCallerStartsWhileItsServerIsDownAndCallsOnceItIsThere) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  const char* kOut = "rpc_client.qk";
  const char* kSmall = "rpc_small.qk";
  const std::string failed = "Chyba při volání QCL metody -- ";
  ChildProgram client = StartApplication(kOut, "120", false);
  ChildProgram small = StartApplication(kSmall, "120", false);
  EXPECT_TRUE(admintest::WaitFor([&] {
    const std::string out = OutText(kOut), smallOut = OutText(kSmall);
    return out.find(qk5run_test::kRunning) != std::string::npos && Occurrences(out, "call step = ") >= 3 &&
           Occurrences(out, failed) >= 3 && Occurrences(smallOut, failed) >= 3;
  })) << OutText(kOut) << client.Err() << OutText(kSmall) << small.Err();
  EXPECT_EQ(0u, Occurrences(OutText(kOut), "call r =  42")) << OutText(kOut);
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "rpc_server.qk"));
  EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(OutText(kOut), "call r =  42") >= 2; }))
      << OutText(kOut) << client.Err();
  EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(OutText(kSmall), "small r =  14") >= 2; }))
      << OutText(kSmall) << small.Err() << OutText("rpc_server.qk");
  for (ChildProgram* c : {&client, &small}) {
    c->Signal(SIGTERM);
    EXPECT_EQ(0, c->Wait()) << c->Err();
  }
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait()) << server.Err();
  EXPECT_EQ(0u, Occurrences(OutText("rpc_server.qk"), "Volání procedury nesouhlasí")) << OutText("rpc_server.qk");
}

// A section whose service takes the connection and never answers is told
// it was not found when its look-up gives up, within the look-up's bound
// of ten seconds, also where its start left it for the run's polls (a
// section not required is waited for a second): not a polling delay
// later, at the poll after it (here two minutes).
TEST_F(Distributed, ASilentServicesLookUpEndsWithinItsBoundNotAtTheNextPoll) {
  constexpr int kLookUpMs = 10000;
  const char* kClient = "silent_lookup.qk";
  qk5run_test::CMutePort mute("127.0.0.4", std::stoi(adminPort_));
  ChildProgram client = StartApplication(kClient, "120", false);
  ASSERT_TRUE(admintest::WaitFor([&] { return mute.Accepted() > 0; })) << OutText(kClient) << client.Err();
  const auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(admintest::WaitFor([&] { return mute.Ended() > 0; })) << OutText(kClient);
  const auto given = std::chrono::steady_clock::now();
  // Within the bound and the test's own look at the ends (it polls).
  constexpr int kSeenWithinMs = 1000;
  EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(given - asked).count(),
            testkit::ScaledMs(kLookUpMs + kSeenWithinMs));
  // The section hears it at once, before any later poll asks again.
  const bool told = admintest::WaitFor(
      [&] { return OutText(kClient).find("Vzdálená sekce nebyla nalezena") != std::string::npos; }, 3000);
  EXPECT_TRUE(told) << "not told within seconds of the look-up's end:\n" << OutText(kClient);
  EXPECT_EQ(1u, mute.Accepted()) << OutText(kClient);
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait()) << client.Err();
}

// A client whose service takes its connection and ends it before saying
// anything says so at once, with a site key and without (not only that
// its look-up found nothing).
TEST_F(Distributed, AClientWhoseServiceClosesBeforeItsHelloSaysSo) {
  for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "with a site key" : "without a site key");
    const char* kClient = keyed ? "closing_keyed.qk" : "closing_plain.qk";
    qk5run_test::CMutePort closing("127.0.0.4", std::stoi(adminPort_), true);
    std::vector<std::pair<std::string, std::string>> own = env;
    if (keyed) own.push_back({"QK_LINK_KEY", "Wc4nB8xK2pQ7vZ1mR5tY9hL3dF6gJ0sA+uE2iO8kN4w="});
    std::swap(env, own);
    ChildProgram client = StartApplication(kClient, "120", false, "silent_lookup.qk");
    std::swap(env, own);
    const std::string said = std::string(keyed ? "site key link to " : "link to ") + "127.0.0.4:" + adminPort_ +
                             " ended: the server closed the link before its hello";
    EXPECT_TRUE(admintest::WaitFor([&] { return client.Err().find(said) != std::string::npos; }))
        << closing.Accepted() << " connections\n" << client.Err();
    // Stopped once it runs (a stop during the start ends it as refused).
    EXPECT_TRUE(admintest::WaitFor([&] { return OutText(kClient).find(qk5run_test::kRunning) != std::string::npos; }))
        << OutText(kClient);
    client.Signal(SIGTERM);
    EXPECT_EQ(0, client.Wait()) << client.Err();
  }
}

// A caller started while its server is down finds, once the server is
// there, that the server's procedure does not take its call as written:
// its log says "Neznámá procedura" with the call once, not at each of the
// polls that find the same again, and its calls fail on.
TEST_F(Distributed, ACallerWhoseServerDoesNotTakeItsCallTellsItOnceWhileItPollsOn) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  const char* kCaller = "checked_text.qk";
  const std::string unknown = "Neznámá procedura (tick.Twice#s)";
  ChildProgram client = StartApplication(kCaller, "120", false);
  ASSERT_TRUE(admintest::WaitFor([&] { return OutText(kCaller).find(qk5run_test::kRunning) != std::string::npos; }))
      << OutText(kCaller) << client.Err();
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "checked_server.qk"));
  ASSERT_TRUE(admintest::WaitFor([&] { return Occurrences(OutText(kCaller) + client.Err(), unknown) > 0; }))
      << OutText(kCaller) << client.Err();
  // Eight more polls (a second each) find the server and its procedure.
  const size_t steps = Occurrences(OutText(kCaller), "call step = ");
  EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(OutText(kCaller), "call step = ") >= steps + 16; }))
      << OutText(kCaller);
  EXPECT_EQ(1u, Occurrences(OutText(kCaller) + client.Err(), unknown)) << OutText(kCaller) << client.Err();
  EXPECT_EQ(0u, Occurrences(OutText(kCaller), "call r = ")) << OutText(kCaller);
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait()) << client.Err();
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait()) << server.Err();
}

// A server stopped (SIGTERM) while two callers send it a call every 20 ms
// ends cleanly each time: its program exits with 0 and no fault report
// (calls still queued at the stop are answered only to callers that are
// still clients), and no call sent once it is gone is told done. Started
// again, it serves the callers again.
TEST_F(Distributed, AServerStoppedUnderAFloodOfCallsEndsCleanlyAndTellsNoLaterCallDone) {
  constexpr int kStops = 8;
  constexpr size_t kDoneBetween = 20, kFailedAfter = 5;
  ASSERT_NO_FATAL_FAILURE(StartService());
  const std::vector<const char*> callers = {"flood1.qk", "flood2.qk"};
  std::vector<ChildProgram> flood;
  for (const char* c : callers) flood.push_back(StartApplication(c, "120", false, "rpc_flood.qk"));
  const auto each = [&](const char* text, const std::vector<size_t>& before, size_t more) {
    for (size_t i = 0; i < callers.size(); ++i)
      if (Occurrences(OutText(callers[i]), text) < before[i] + more) return false;
    return true;
  };
  const auto counts = [&](const char* text) {
    std::vector<size_t> n;
    for (const char* c : callers) n.push_back(Occurrences(OutText(c), text));
    return n;
  };
  const auto tails = [&] {
    std::string t;
    for (const char* c : callers) {
      const std::string out = OutText(c);
      t += out.substr(out.size() > 3000 ? out.size() - 3000 : 0);
    }
    return t;
  };
  const char* kDone = "call done = ";
  const char* kFailed = "Chyba při volání QCL metody -- ";
  for (int stop = 0; stop < kStops; ++stop) {
    SCOPED_TRACE("stop " + std::to_string(stop + 1));
    ChildProgram server;
    ASSERT_NO_FATAL_FAILURE(StartServer(server, "rpc_server.qk"));
    const std::vector<size_t> done = counts(kDone);
    ASSERT_TRUE(admintest::WaitFor([&] { return each(kDone, done, kDoneBetween); })) << tails();
    server.Signal(SIGTERM);
    EXPECT_EQ(0, server.Wait()) << server.Err();
    EXPECT_EQ(std::string::npos, server.Err().find("Sanitizer")) << server.Err();
    // What each caller had sent by then: a call sent later finds no server.
    std::vector<double> sentBy;
    for (const char* c : callers) {
      const std::vector<double> sent = Numbers(OutText(c), "call sent = ");
      sentBy.push_back(sent.empty() ? 0 : sent.back());
    }
    const std::vector<size_t> failed = counts(kFailed);
    ASSERT_TRUE(admintest::WaitFor([&] { return each(kFailed, failed, kFailedAfter); })) << tails();
    for (size_t i = 0; i < callers.size(); ++i)
      for (double n : Numbers(OutText(callers[i]), kDone)) EXPECT_LE(n, sentBy[i]) << callers[i];
  }
  for (ChildProgram& c : flood) {
    c.Signal(SIGTERM);
    EXPECT_EQ(0, c.Wait()) << c.Err();
  }
  EXPECT_EQ(0u, Occurrences(OutText("rpc_server.qk"), "Modul byl zastaven")) << OutText("rpc_server.qk");
}

// A call that does not fit its procedure stops nothing. A client of this
// build is refused already where it matches its procedures: its compile
// names the procedure it does not find, and the server runs nothing of
// it. A peer that matched right and then sends another type, another
// count or a text larger than what it sent is told the fault; nothing
// runs, the server logs it once for the peer and runs on, and a right
// call afterwards, the peer's and a client's, is answered right.
TEST_F(Distributed, ACallThatDoesNotFitItsProcedureIsRefusedAtItsCallerAndTheServerRunsOn) {
  ASSERT_NO_FATAL_FAILURE(StartService());
  ChildProgram server;
  ASSERT_NO_FATAL_FAILURE(StartServer(server, "checked_server.qk"));
  const char* kServed = "checked_server.qk";
  const std::string kMismatch = "Volání procedury nesouhlasí s její deklarací, nebylo provedeno: ";
  const std::string kStopped = "Modul byl zastaven";

  for (const auto& [fixture, unknown] : {std::pair<const char*, const char*>{"checked_text.qk", "(tick.Twice#s)"},
                                         {"checked_pair.qk", "(tick.Twice#RR)"}}) {
    ChildProgram client = StartApplication(fixture, "120", false);
    EXPECT_EQ(1, client.Wait(admintest::kWaitMs)) << fixture << "\n" << OutText(fixture) << client.Err();
    EXPECT_NE(std::string::npos, client.Err().find(std::string("Neznámá procedura ") + unknown)) << client.Err();
    EXPECT_NE(std::string::npos, client.Err().find("Volání neexistující metody")) << client.Err();
  }

  qk_ipc::TUniqueId instance = qk_ipc::undefUniqueId;
  ASSERT_TRUE(qk_ipc::TextToUniqueId(kServerId, sizeof kServerId - 1, instance));
  const admintest::TTableView table = admintest::Enumerate(*tool, instance);
  ASSERT_EQ(1u, table.Instances.size());
  qk5run_test::CModulePeer peer;
  ASSERT_TRUE(peer.Open(instance, table.Instances[0].first, u"checked_server"));
  DWORD tick = 0, twice = 0, named = 0;
  ASSERT_TRUE(peer.Instrument("tick", tick));
  ASSERT_TRUE(peer.Procedure(tick, "Twice#R", twice));
  ASSERT_TRUE(peer.Procedure(tick, "Named#s", named));
  ASSERT_TRUE(peer.Connect());

  // Numbers own nothing; the text is freed at the end.
  const auto real = [](double x) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, x);
    return v;
  };
  qk_def::TValue letter{};
  qk_def::SetValueString(&letter, 0, "a");
  const std::tuple<const char*, DWORD, std::vector<qk_def::TValue>, DWORD> refused[] = {
      {"another type", 1, {letter}, qk_err::ecTypeMismatch},
      {"another count", 2, {real(1), real(2)}, qk_err::ecBadNumberOfParametersReceived},
      {"more values than announced", 1, {real(1), real(2)}, qk_err::ecBadNumberOfParametersReceived},
      {"no value", 0, {}, qk_err::ecBadNumberOfParametersReceived},
  };
  for (const auto& [what, announced, values, code] : refused)
    EXPECT_EQ(code, peer.Call(tick, twice, announced, values)) << what;
  EXPECT_EQ(qk_err::ecTypeMismatch, peer.CallWithOversizedText(tick, named, "abc", 1000000)) << "oversized text";

  // Steps go on with nothing run, and the log names the peer once.
  const size_t steps = Occurrences(OutText(kServed), "served runs = ");
  EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(OutText(kServed), "served runs = ") >= steps + 3; }))
      << OutText(kServed);
  std::string out = OutText(kServed);
  const std::vector<double> runs = Numbers(out, "served runs = ");
  EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](double n) { return n == 0; })) << out;
  EXPECT_EQ(0u, Occurrences(out, "served twice = ") + Occurrences(out, "served named = ")) << out;
  EXPECT_EQ(1u, Occurrences(out, kMismatch)) << out;
  EXPECT_EQ(0u, Occurrences(out, kStopped)) << out;

  // The right calls afterwards: the peer's, and a client's of this build.
  qk_def::TValue result{};
  EXPECT_EQ(0u, peer.Call(tick, twice, 1, {real(1000073)}, &result));
  EXPECT_EQ(qk_def::vtLongReal, result.Type);
  EXPECT_EQ(2000146.0, result.LongReal);
  ChildProgram client = StartApplication("checked_client.qk", "120", false);
  EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(OutText("checked_client.qk"), "call r =  14") >= 2; }))
      << OutText("checked_client.qk") << client.Err();
  client.Signal(SIGTERM);
  EXPECT_EQ(0, client.Wait()) << client.Err();
  out = OutText(kServed);
  EXPECT_EQ(1u, Occurrences(out, "served twice =  1000073")) << out;
  EXPECT_EQ(1u, Occurrences(out, kMismatch)) << out;
  EXPECT_EQ(0u, Occurrences(out, kStopped)) << out;
  for (qk_def::TValue* v : {&letter, &result}) qk_def::DoneValue(v);
  server.Signal(SIGTERM);
  EXPECT_EQ(0, server.Wait()) << server.Err();
}

// A simulated machine of the loopback: its address and its own stores.
struct TMachine {
  std::string Name, Address;
  // Settings of this machine's programs beyond its stores and address.
  std::vector<std::pair<std::string, std::string>> Env = {};
};

class SyncPair : public Distributed {
 protected:
  // The README's upgrade order from the release whose link version is
  // given; windowLine is what the upgraded service writes at each use of
  // that release's link.
  void UpgradeInTheReadmesOrder(const char* linkVersion, const char* windowLine);
  std::vector<std::pair<std::string, std::string>> MachineEnv(const TMachine& m) {
    std::vector<std::pair<std::string, std::string>> e = env;
    const fs::path root = folder / m.Name;
    for (const char* f : {"home", "machine", "runtime"}) fs::create_directories(root / f);
    fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    for (auto& [name, value] : e) {
      if (name == "QK_HOME") value = (root / "home").string();
      if (name == "QK_MACHINE_HOME") value = (root / "machine").string();
      if (name == "XDG_RUNTIME_DIR") value = (root / "runtime").string();
      if (name == "QK_ADMIN_ADDRESS") value = m.Address;
    }
    e.insert(e.end(), linkEnv.begin(), linkEnv.end());
    e.insert(e.end(), m.Env.begin(), m.Env.end());
    if (const auto p = syncPeerPort.find(m.Name); p != syncPeerPort.end())
      e.push_back({"QK_SYNC_PEER_PORT", std::to_string(p->second)});
    if (const auto r = syncRelays.find(m.Name); r != syncRelays.end()) e.push_back({"QK_SYNC_RELAYS", r->second});
    if (const auto r = linkAliases.find(m.Name); r != linkAliases.end()) e.push_back({"QK_LINK_ALIASES", r->second});
    // The links' cipher keyed by the site, not by the ports of each end,
    // which differ on the two sides of the link between the services.
    if (!syncPeerPort.empty()) e.push_back({"QK_LINK_KEY", "fO1ftjVxiM/AQP8sS77qkdIKV9VCgI9N0nNHr4UvheA="});
    if (dataOnMachineAddress) e.push_back({"QK_DATA_ADDRESS", m.Address});
    return e;
  }
  // The machine's service, once its journal says it runs.
  ChildProgram StartMachineService(const TMachine& m) {
    ChildProgram service(QKSVC_PATH, {"-q"}, folder / (m.Name + "-service.txt"), MachineEnv(m));
    EXPECT_TRUE(admintest::WaitFor([&] { return service.Err().find("spuštěna") != std::string::npos; },
                                   admintest::kStartWaitMs))
        << service.Err();
    return service;
  }
  // Texts of a fixture replaced, each occurrence, before it runs.
  using TEdits = std::vector<std::pair<std::string, std::string>>;
  // The host on the machine running the fixture (under the id when given,
  // edited when edits are given), its standard output in the file out of
  // the test's folder; with an importance, the fixture's synchronised
  // section is given that rank. A fixture that serves listens on a data
  // port of its own (served_fixture.h).
  ChildProgram StartOn(const TMachine& m, const char* fixture, const std::string& out, const std::string& id = "",
                       const TEdits& edits = {}, const char* importance = nullptr) {
    std::stringstream s;
    s << std::ifstream(fs::path(QK_TEST_DATA_DIR) / fixture).rdbuf();
    std::string text = s.str();
    for (const auto& [from, to] : edits)
      for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    if (importance != nullptr) {
      const std::string scope = "scope = synchronized_shared_remotely;";
      const size_t at = text.find(scope);
      EXPECT_NE(std::string::npos, at) << fixture;
      if (at != std::string::npos) text.insert(at + scope.size(), std::string(" importance = ") + importance + ";");
    }
    text = WithDataPort(text, out);
    // A copy that differs from the fixture keeps its file name, which
    // names its module, in a folder named after the output: two copies
    // started at once never read each other's text.
    const fs::path app = text == s.str() ? folder / "app" : folder / "app" / out;
    fs::create_directories(app);
    const fs::path source = app / fixture;
    std::ofstream(source, std::ios::binary | std::ios::trunc) << text;
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" > \"" + (folder / out).string() + "\"",
                                     QK5RUN_PROGRAM};
    if (!id.empty()) args.push_back("/id:" + id);
    for (const std::string& a : {std::string("--stop-after"), LifeSeconds(), source.string()})
      args.push_back(a);
    return ChildProgram("/bin/sh", args, folder / (out + ".err"), MachineEnv(m));
  }
  // A client of the pair run from one source: the fixture with the module
  // name of both copies in its server list.
  ChildProgram StartClientOfOneSource(const char* fixture, const std::string& out) {
    return StartOn(kClients, fixture, out, "", {{"'pair_a'", "'pair'"}, {"'pair_b'", "'pair'"}});
  }
  std::string Text(const std::string& out) {
    std::stringstream s;
    s << std::ifstream(folder / out).rdbuf();
    return s.str();
  }
  // The output's last lines, where a failure shows.
  std::string Tail(const std::string& out) {
    constexpr size_t kTailChars = 6000;
    const std::string t = Text(out);
    return t.size() > kTailChars ? t.substr(t.size() - kTailChars) : t;
  }
  // The output's lines around the n-th (from 0) line that shows text.
  std::string Around(const std::string& out, const char* text, size_t n) {
    constexpr size_t kAroundChars = 4000;
    const std::string t = Text(out);
    size_t at = t.find(text);
    for (size_t k = 0; k < n && at != std::string::npos; ++k) at = t.find(text, at + 1);
    if (at == std::string::npos) return Tail(out);
    const size_t from = at > kAroundChars ? at - kAroundChars : 0;
    return t.substr(from, 2 * kAroundChars);
  }
  // The writer's lines around its write of the value.
  std::string AroundWrite(double value, const std::string& writerOut = "writer.out") {
    const std::vector<double> wrote = Counts(writerOut, kWrote);
    const auto at = std::find(wrote.begin(), wrote.end(), value);
    return at == wrote.end() ? Tail(writerOut)
                             : Around(writerOut, kWrote, static_cast<size_t>(at - wrote.begin()));
  }
  // The output's error lines, each kind once.
  std::string Errors(const std::string& out) {
    std::stringstream lines(Text(out));
    std::string line, errors;
    while (std::getline(lines, line))
      if (line.rfind("E ", 0) == 0 && errors.find(line) == std::string::npos) errors += line + "\n";
    return errors;
  }
  std::vector<double> Counts(const std::string& out, const char* text) { return Numbers(Text(out), text); }
  // Whether the counts of the output rose at least n times after the
  // first `after` of them.
  bool Rises(const std::string& out, const char* text, size_t after, size_t n) {
    const std::vector<double> c = Counts(out, text);
    size_t rises = 0;
    for (size_t i = after + 1; i < c.size(); ++i)
      if (c[i] > c[i - 1]) ++rises;
    return rises >= n;
  }
  // The machine's service settles a pair fast: ticks of 100 ms, a
  // negotiation of 1 s, a silence of 2.5 s (unless told) is a soft failure
  // and 3 s more a critical one, a passive copy checks for takeover every
  // 3 s.
  static constexpr DWORD kSoftFailureTicks = 25;
  // softFailureTicks: the silence (ticks) that is a soft failure.
  void FastSync(const TMachine& m, DWORD softFailureTicks = kSoftFailureTicks) {
    const fs::path home = folder / m.Name / "machine";
    fs::create_directories(home);
    const char* own = std::getenv("QK_MACHINE_HOME");
    const std::string ownHome = own != nullptr ? own : "";
    ::setenv("QK_MACHINE_HOME", home.c_str(), 1);
    // Written where the service (a standalone program) reads them.
    const auto standalone = qk_ipc::StandaloneFlag.load();
    qk_ipc::StandaloneFlag = 1;
    const std::pair<const char*, DWORD> settings[] = {{"Sync timer tick period", 100},
                                                      {"Sync negotiation timeout ticks", 10},
                                                      {"Sync soft failure ticks", softFailureTicks},
                                                      {"Sync critical failure ticks", 30},
                                                      {"Sync resume ticks", 30}};
    for (const auto& [name, value] : settings) {
      const std::string section = "Service", n = name;
      qk_ipc::SetCURdkRegistryData(static_cast<DWORD>(section.size()), section.c_str(),
                                   static_cast<DWORD>(n.size()), n.c_str(), 3, &value);
    }
    qk_ipc::StandaloneFlag = standalone;
    if (own != nullptr) ::setenv("QK_MACHINE_HOME", ownHome.c_str(), 1);
    else ::unsetenv("QK_MACHINE_HOME");
  }
  void StartPairAndClients(bool& aActive);
  // The port a machine's service opens on the other machine for the link
  // between the services, by the machine's name (none: the services' own).
  std::map<std::string, int> syncPeerPort;
  // The relays a machine's service takes its peers' connections from, by
  // the machine's name (QK_SYNC_RELAYS).
  std::map<std::string, std::string> syncRelays;
  // The relays that hand a machine its clients from an address of their
  // own, by the machine's name (QK_LINK_ALIASES).
  std::map<std::string, std::string> linkAliases;
  // Each machine's data server listens on the machine's address only.
  bool dataOnMachineAddress = false;
  // The writer's writes in order: the value, the status its next step
  // showed for it and the value the element held then (writes whose
  // status is not shown yet are left out).
  struct TWrite {
    double Value, Status, Held;
  };
  std::vector<TWrite> Writes(const std::string& out = "writer.out") {
    const std::string text = Text(out);
    const std::vector<double> statuses = Numbers(text, kWriterStatus), values = Numbers(text, kWrote),
                              held = Numbers(text, kWriterHolds);
    std::vector<TWrite> writes;
    for (size_t i = 1; i < statuses.size() && i - 1 < values.size(); ++i)
      writes.push_back({values[i - 1], statuses[i], i < held.size() ? held[i] : std::nan("")});
    return writes;
  }
  static bool Done(const TWrite& w) { return (static_cast<unsigned>(w.Status) & kWriteDone) != 0; }
  static bool Failed(const TWrite& w) { return (static_cast<unsigned>(w.Status) & kWriteFailed) != 0; }
  static bool Unknown(const TWrite& w) { return (static_cast<unsigned>(w.Status) & kWriteUnknown) != 0; }
  // From the step that tells a write done the writer's element holds the
  // value it wrote, whatever happened to the copies: never the value from
  // before the write, nor 0, nor anything nobody wrote (the writer alone
  // writes it).
  void ExpectWriterHoldsItsDoneWrites(const std::string& writerOut = "writer.out") {
    for (const TWrite& w : Writes(writerOut)) {
      if (!Done(w) || std::isnan(w.Held)) continue;
      EXPECT_EQ(w.Value, w.Held) << writerOut << " was told its write of " << w.Value << " done (status " << w.Status
                                 << ") and holds " << w.Held << "\n"
                                 << AroundWrite(w.Value, writerOut);
    }
  }
  // Whether the process stands stopped by a signal now.
  static bool StoppedNow(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name = line.rfind(')');
    return name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'T';
  }
  void ExpectTakenOver(const std::string& other);
  void ExpectOneActive(const std::string& back, const std::string& other);
  void TearDown() override;

  static constexpr const char* kCopy = "pair count = ";
  // Every step of the passive copy shows the count it took from the active one.
  static constexpr const char* kHeld = "pair held = ";
  // Every step of a copy shows the value the clients wrote.
  static constexpr const char* kWritten = "pair written = ";
  // pair_link.qk shows the second item too.
  static constexpr const char* kWritten2 = "pair written2 = ";
  static constexpr const char* kWriterStatus = "writer status = ";
  static constexpr const char* kWriterHolds = "writer holds = ";
  static constexpr const char* kWrote = "writer wrote = ";
  // The bits of an element's status that tell how its last write ended:
  // done, failed (nothing took effect), or unknown (it went out and no
  // confirmation came).
  static constexpr unsigned kWriteDone = 1u << 5, kWriteFailed = 1u << 6, kWriteUnknown = 1u << 4;
  static constexpr const char* kReader = "reader count = ";
  // A copy's lines of its state, its calls run and the count of their runs
  // (pair_calls.qk, pair_link.qk), and a caller's lines of each call's
  // number before it is sent and again once its result came back
  // (pair_caller.qk, rpc_counter.qk).
  static constexpr const char* kActive = "pair state =  active";
  static constexpr const char* kPassive = "pair state =  passive";
  static constexpr const char* kRan = "call ran = ";
  static constexpr const char* kRanOffDuty = "call ran off duty = ";
  static constexpr const char* kRuns = "pair runs = ";
  static constexpr const char* kCallSent = "call sent = ";
  static constexpr const char* kCallDone = "call done = ";
  static constexpr const char* kCopyIdA = "51A7E0C0FFEE2A01";
  static constexpr const char* kCopyIdB = "51A7E0C0FFEE2B01";
  const TMachine kMachineA{"a", "127.0.0.2"}, kMachineB{"b", "127.0.0.3"}, kClients{"c", "127.0.0.1"};
  ChildProgram serviceA, serviceB, copyA, copyB, reader1, reader2, writer;
  // Settings every machine's programs get (a site key for a relay).
  std::vector<std::pair<std::string, std::string>> linkEnv;
  // The time limit of every program StartOn runs, on an unloaded machine
  // (s).
  int stopAfterSeconds = 180;
  // The limit the programs get: that time at the slowest pace the suite
  // allows. It is only a backstop (the fixture ends the programs): each
  // wait of a case follows the time scale of its moment, and on a loaded
  // machine they add up to more than the limit of an unloaded one, which
  // would end the copies and their callers in the middle of the case.
  std::string LifeSeconds() const { return std::to_string(testkit::BackstopSeconds(stopAfterSeconds)); }
};

// The pair, its two clients, and the wait until one copy serves both: true
// when that is the copy of machine A. The clients start once a copy serves:
// a client that asks before either copy serves finds no server, and
// rightly logs the communication error of its element until it finds one.
void SyncPair::StartPairAndClients(bool& aActive) {
  serviceA = StartMachineService(kMachineA);
  serviceB = StartMachineService(kMachineB);
  copyA = StartOn(kMachineA, "pair_a.qk", "a.out", kCopyIdA);
  copyB = StartOn(kMachineB, "pair_b.qk", "b.out", kCopyIdB);
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kCopy, 0, 1) || Rises("b.out", kCopy, 0, 1); }))
      << copyA.Err() << copyB.Err();
  reader1 = StartOn(kClients, "pair_reader.qk", "reader1.out");
  reader2 = StartOn(kClients, "pair_reader.qk", "reader2.out");
  // One copy turns active: its count rises, and both clients read it.
  EXPECT_TRUE(admintest::WaitFor([&] {
    return (Rises("a.out", kCopy, 0, 5) || Rises("b.out", kCopy, 0, 5)) && Rises("reader1.out", kReader, 0, 3) &&
           Rises("reader2.out", kReader, 0, 3);
  })) << copyA.Err() << copyB.Err();
  // Both copies run their steps; the passive one's count stays.
  aActive = Rises("a.out", kCopy, 0, 5);
  // The passive copy holds the active one's values: the count it shows
  // rises with them.
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises(aActive ? "b.out" : "a.out", kHeld, 0, 2); }))
      << "a: " << copyA.Err() << "b: " << copyB.Err();
  // Each copy left out the entry of its own machine, with the warning.
  for (ChildProgram* copy : {&copyA, &copyB})
    EXPECT_EQ(1u, Occurrences(copy->Err(), "Synchronizace s místním serverem stejného jména není možná")) << copy->Err();
}

// After the active copy failed: the other copy counts, and both clients
// read rising counts again.
void SyncPair::ExpectTakenOver(const std::string& other) {
  const size_t otherBefore = Counts(other, kCopy).size();
  const size_t read1 = Counts("reader1.out", kReader).size(), read2 = Counts("reader2.out", kReader).size();
  EXPECT_TRUE(admintest::WaitFor([&] {
    return Rises(other, kCopy, otherBefore, 5) && Rises("reader1.out", kReader, read1 + 2, 3) &&
           Rises("reader2.out", kReader, read2 + 2, 3);
  })) << "a: " << copyA.Err() << "b: " << copyB.Err();
}

// While the other copy counts 15 steps on, the copy of `back` runs its
// steps without counting beside it.
void SyncPair::ExpectOneActive(const std::string& back, const std::string& other) {
  const size_t backCounts = Counts(back, kCopy).size(), backSteps = Counts(back, kWritten).size();
  const size_t otherSteps = Counts(other, kCopy).size();
  EXPECT_TRUE(admintest::WaitFor(
      [&] { return Rises(other, kCopy, otherSteps, 15) && Counts(back, kWritten).size() >= backSteps + 10; }));
  EXPECT_EQ(backCounts, Counts(back, kCopy).size()) << "two copies active at once";
}

// A copy still running ends by its stop, whatever the case did to the
// pair: with its exit code (a run-time error of the application's
// included), never by a signal or a sanitizer's report.
void SyncPair::TearDown() {
  for (ChildProgram* p : {&writer, &reader1, &reader2, &copyA, &copyB}) {
    const bool copy = (p == &copyA || p == &copyB) && p->Pid() > 0;
    p->Resume();
    p->Signal(SIGTERM);
    const int code = p->Wait();
    if (!copy) continue;
    const std::string err = p->Err();
    EXPECT_TRUE(code == 0 || code == 2) << "a copy's stop ended with " << code << "\n" << err;
    EXPECT_EQ(std::string::npos, err.find("Sanitizer")) << err;
  }
  Distributed::TearDown();
}

// A pair of two releases under a site key, as while a site upgrades it:
// the copy that starts while its partner's copy serves, on a machine
// whose service speaks another link version, never turns active beside
// it, and both services say why, naming both versions; once the partner's
// copy and service have stopped, it takes over.
TEST_F(SyncPair, ACopyWhosePartnersServiceSpeaksAnotherVersionNeverTurnsActiveBesideIt) {
  linkEnv = {{"QK_LINK_KEY", "QilernA9K4B3QsmY43vL040ct2Or1uM1FydPegM2N88="}};
  TMachine newer = kMachineB;
  newer.Env = {{"QK_LINK_TEST_HELLO_VERSION", "4"}};
  serviceA = StartMachineService(kMachineA);
  copyA = StartOn(kMachineA, "pair_a.qk", "a.out", kCopyIdA);
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kCopy, 0, 5); })) << copyA.Err();
  serviceB = StartMachineService(newer);
  copyB = StartOn(newer, "pair_b.qk", "b.out", kCopyIdB);
  const std::string oursAtA = "link version 4, this program link version 3";
  const std::string oursAtB = "link version 3, this program link version 4";
  EXPECT_TRUE(admintest::WaitFor([&] {
    return serviceA.Err().find(oursAtA) != std::string::npos && serviceB.Err().find(oursAtB) != std::string::npos;
  })) << "a: " << serviceA.Err() << "\nb: " << serviceB.Err();
  EXPECT_TRUE(admintest::WaitFor(
      [&] { return serviceB.Err().find("it runs an older release, whose copy serves beside this one unseen: this "
                                       "copy holds back") != std::string::npos; }))
      << serviceB.Err();
  // While A counts on, B runs its steps and never counts.
  const size_t aCounts = Counts("a.out", kCopy).size();
  EXPECT_TRUE(admintest::WaitFor([&] {
    return Rises("a.out", kCopy, aCounts, 15) && Counts("b.out", kWritten).size() >= 10;
  })) << "a: " << copyA.Err() << "b: " << copyB.Err();
  EXPECT_EQ(0u, Counts("b.out", kCopy).size()) << "two copies active at once: " << copyB.Err();
  // The upgrade's next step: the old copy and its service stop, and the
  // copy of the other release takes over.
  copyA.Signal(SIGTERM);
  copyA.Wait();
  serviceA.Signal(SIGTERM);
  serviceA.Wait();
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("b.out", kCopy, 0, 5); })) << "b: " << serviceB.Err();
}

// The README's upgrade of a synchronised pair with a site key from an
// older release, whose programs the test setting of the hello's version
// makes speak that release's link (2: the previous release's, 1: the one
// before it): the passive copy's machine upgraded first, with the upgrade
// window naming its partner, takes the active copy's values over that link
// (its service writes windowLine at each use) and stays passive; once the
// old copy and its service stop it takes over with every write the old
// copy confirmed; the writer upgraded writes to it, and the other machine
// upgraded joins as passive, which ends the window. At no time do both
// copies count.
void SyncPair::UpgradeInTheReadmesOrder(const char* linkVersion, const char* windowLine) {
  linkEnv = {{"QK_LINK_KEY", "kQ3vL8sN1xT6wZ0yB4mR7cF2hJ5pD9gU1aE6iO3tY8="}};
  const std::pair<std::string, std::string> previousRelease{"QK_LINK_TEST_HELLO_VERSION", linkVersion};
  TMachine oldA = kMachineA, oldB = kMachineB, oldClients = kClients;
  for (TMachine* m : {&oldA, &oldB, &oldClients}) m->Env = {previousRelease};
  serviceA = StartMachineService(oldA);
  serviceB = StartMachineService(oldB);
  copyA = StartOn(oldA, "pair_a.qk", "a.out", kCopyIdA);
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kCopy, 0, 3); })) << copyA.Err() << serviceA.Err();
  copyB = StartOn(oldB, "pair_b.qk", "b.out", kCopyIdB);
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("b.out", kHeld, 0, 2); })) << Tail("b.out") << serviceB.Err();
  writer = StartOn(oldClients, "pair_writer.qk", "writer.out");
  const auto doneCount = [&] {
    const std::vector<TWrite> w = Writes();
    return static_cast<size_t>(std::count_if(w.begin(), w.end(), Done));
  };
  ASSERT_TRUE(admintest::WaitFor([&] { return doneCount() >= 4; })) << Text("writer.out") << writer.Err();

  // 1. The passive copy's machine: its copy and service stop, and this
  // release's start there with the window naming the partner. The copy
  // takes the old copy's values and never counts beside it.
  for (ChildProgram* p : {&copyB, &serviceB}) {
    p->Signal(SIGTERM);
    p->Wait();
  }
  fs::remove(folder / "b.out");
  TMachine newB = kMachineB;
  newB.Env = {{"QK_LINK_UPGRADE_WINDOW", kMachineA.Address}};
  serviceB = StartMachineService(newB);
  copyB = StartOn(newB, "pair_b.qk", "b.out", kCopyIdB);
  const size_t doneAtUpgrade = doneCount();
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("b.out", kHeld, 0, 3) && doneCount() >= doneAtUpgrade + 4; }))
      << Tail("b.out") << serviceB.Err() << Tail("writer.out");
  EXPECT_NE(std::string::npos, serviceB.Err().find(windowLine)) << serviceB.Err();
  EXPECT_EQ(0u, Counts("b.out", kCopy).size()) << "two copies active at once: " << Tail("b.out");

  // 2. The old copy and its service stop: the upgraded copy takes over
  // from every value the old one confirmed.
  for (ChildProgram* p : {&copyA, &serviceA}) {
    p->Signal(SIGTERM);
    p->Wait();
  }
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("b.out", kCopy, 0, 3); })) << Tail("b.out") << serviceB.Err();
  EXPECT_EQ(std::string::npos, serviceB.Err().find("takes over without the values")) << serviceB.Err();
  // The old writer reaches no copy now, and its writes fail; every write
  // it was told done, before the stop, is on the copy that took over from
  // its first step as active.
  const size_t oldWrites = Writes().size() + 1;
  EXPECT_TRUE(admintest::WaitFor([&] { return Writes().size() >= oldWrites + 3; })) << Tail("writer.out");
  double doneBefore = 0;
  for (const TWrite& w : Writes())
    if (Done(w)) doneBefore = std::max(doneBefore, w.Value);
  const std::string taken = Text("b.out");
  const std::vector<double> held = Numbers(taken.substr(taken.find(kCopy)), kWritten);
  ASSERT_FALSE(held.empty()) << taken;
  EXPECT_GE(held.front(), doneBefore) << "a write the old copy confirmed is lost\n"
                                      << Tail("b.out") << AroundWrite(doneBefore);

  // 3. The writer and then the other machine upgraded: the writer's writes
  // are done on the copy that serves, the old primary comes back passive,
  // and the window is over for it.
  writer.Signal(SIGTERM);
  writer.Wait();
  writer = StartOn(kClients, "pair_writer.qk", "writer2.out");
  EXPECT_TRUE(admintest::WaitFor([&] {
    for (const TWrite& w : Writes("writer2.out")) {
      const std::vector<double> onB = Counts("b.out", kWritten);
      if (Done(w) && std::find(onB.begin(), onB.end(), w.Value) != onB.end()) return true;
    }
    return false;
  })) << Tail("writer2.out");
  fs::remove(folder / "a.out");
  serviceA = StartMachineService(kMachineA);
  copyA = StartOn(kMachineA, "pair_a.qk", "a.out", kCopyIdA);
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kHeld, 0, 3); })) << Tail("a.out") << serviceA.Err();
  ExpectOneActive("a.out", "b.out");
  EXPECT_TRUE(admintest::WaitFor(
      [&] { return serviceB.Err().find("the upgrade window is over for it") != std::string::npos; }))
      << serviceB.Err();
  ExpectWriterHoldsItsDoneWrites("writer2.out");
}

TEST_F(SyncPair, TheUpgradeOrderWithASiteKeyLosesNoConfirmedWriteAndNeverHasTwoActiveCopies) {
  UpgradeInTheReadmesOrder("2", "speaks the previous release's link (link version 2");
}

TEST_F(SyncPair, TheUpgradeOrderWithASiteKeyFromTheReleaseBeforeLosesNoConfirmedWriteAndNeverHasTwoActiveCopies) {
  UpgradeInTheReadmesOrder("1", "speaks an older release's link (link version 1");
}

// A pair whose second machine was given another site key: the backup's
// copy, started first beside the primary's service that it cannot
// understand, holds back; the primary's copy serves beside the backup's
// service, and its writer's writes are done; both services' journals say
// why and name the fix. Once the primary's copy and service stop, the
// backup takes over, its journal saying first that it has none of the
// primary's values; once they are back, the backup gives way, saying
// that what it holds is not on the primary.
TEST_F(SyncPair, APairWhoseSecondMachineHasAnotherKeyKeepsOneServingCopyAndBothJournalsNameTheCause) {
  constexpr const char* kKey = "Wm5Tq2Lx8Rb1Nc7Vz4Hd0Kf6Js3Pg9Ya2Ue5Oi8Bt1=";
  TMachine a = kMachineA, b = kMachineB, clients = kClients;
  a.Env = clients.Env = {{"QK_LINK_KEY", kKey}};
  b.Env = {{"QK_LINK_KEY", "Zr6Yw3Ek9Qs0Tm4Xc7Fn1Gv5Hb8Jl2Pd6Ua3Oi0Ke9="}};
  serviceA = StartMachineService(a);
  serviceB = StartMachineService(b);
  copyB = StartOn(b, "pair_b.qk", "b.out", kCopyIdB);
  const std::string cause = "another site key or bytes changed in the wire";
  const std::string fix = "give both computers the same QK_LINK_KEY";
  EXPECT_TRUE(admintest::WaitFor([&] {
    return serviceB.Err().find(cause + ": this copy holds back") != std::string::npos &&
           Counts("b.out", kWritten).size() >= 5;
  })) << serviceB.Err() << Tail("b.out");
  copyA = StartOn(a, "pair_a.qk", "a.out", kCopyIdA);
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kCopy, 0, 5); })) << serviceA.Err() << Tail("a.out");
  EXPECT_NE(std::string::npos, serviceA.Err().find(cause + ": this copy is the pair's primary")) << serviceA.Err();
  for (ChildProgram* service : {&serviceA, &serviceB})
    EXPECT_NE(std::string::npos, service->Err().find(fix)) << service->Err();
  writer = StartOn(clients, "pair_writer.qk", "writer.out");
  EXPECT_TRUE(admintest::WaitFor([&] {
    const std::vector<TWrite> w = Writes();
    return std::count_if(w.begin(), w.end(), Done) >= 4;
  })) << Tail("writer.out");
  ExpectOneActive("b.out", "a.out");
  EXPECT_EQ(0u, Counts("b.out", kCopy).size()) << "two copies active at once: " << Tail("b.out");

  for (ChildProgram* p : {&copyA, &serviceA}) {
    p->Signal(SIGTERM);
    p->Wait();
  }
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("b.out", kCopy, 0, 3); })) << serviceB.Err() << Tail("b.out");
  EXPECT_NE(std::string::npos, serviceB.Err().find("takes over without the values of its partner's copy"))
      << serviceB.Err();
  // The primary back: the backup, which served alone meanwhile, gives way
  // and says what it held is not on the primary; the primary serves.
  fs::remove(folder / "a.out");
  serviceA = StartMachineService(a);
  copyA = StartOn(a, "pair_a.qk", "a.out", kCopyIdA);
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kCopy, 0, 5); })) << serviceA.Err() << Tail("a.out");
  EXPECT_NE(std::string::npos, serviceB.Err().find("gives way to the copy that serves beside it unseen"))
      << serviceB.Err();
  ExpectOneActive("b.out", "a.out");
}

TEST_F(SyncPair, OneCopyServesTwoClientsAndTheOtherTakesOverWhenItIsKilled) {
  bool aActive = false;
  ASSERT_NO_FATAL_FAILURE(StartPairAndClients(aActive));
  ChildProgram& active = aActive ? copyA : copyB;
  const std::string killed = aActive ? "a.out" : "b.out", other = aActive ? "b.out" : "a.out";
  // The other copy's steps from the kill on (on a loaded machine a copy
  // may serve a step at its start, before its service hears of the other).
  const size_t otherAtKill = Text(other).size();
  active.Signal(SIGKILL);
  active.Wait();
  const double last = Counts(killed, kCopy).back();
  ExpectTakenOver(other);
  // The other copy took the data while passive: it counts on from where
  // the killed one was (its last step may not have reached it).
  const std::vector<double> taken = Numbers(Text(other).substr(otherAtKill), kCopy);
  ASSERT_FALSE(taken.empty());
  EXPECT_GE(taken.front(), last) << "a: " << copyA.Err() << "b: " << copyB.Err();

  // Restarted, the killed copy stays passive while the other one counts on
  // (its output begins anew: what the killed run wrote goes first).
  fs::remove(folder / killed);
  active = aActive ? StartOn(kMachineA, "pair_a.qk", "a.out", kCopyIdA)
                   : StartOn(kMachineB, "pair_b.qk", "b.out", kCopyIdB);
  EXPECT_TRUE(admintest::WaitFor([&] {
    std::stringstream t;
    t << std::ifstream(folder / killed).rdbuf();
    return t.str().find(qk5run_test::kRunning) != std::string::npos;
  })) << active.Err();
  ExpectOneActive(killed, other);
}

// A healthy start of a pair logs no error: neither the copy that serves,
// nor the one that waits for it and then takes its values, nor the clients
// reading them.
TEST_F(SyncPair, AHealthyPairLogsNoError) {
  // Started together, and the backup copy started beside the primary one
  // that already serves.
  bool aActive = false;
  ASSERT_NO_FATAL_FAILURE(StartPairAndClients(aActive));
  const std::string passive = aActive ? "b.out" : "a.out";
  const size_t held = Counts(passive, kHeld).size();
  EXPECT_TRUE(admintest::WaitFor([&] { return Counts(passive, kHeld).size() >= held + 5; })) << Tail(passive);
  for (const char* out : {"a.out", "b.out", "reader1.out", "reader2.out"})
    EXPECT_EQ("", Errors(out)) << out << "\n" << Text(out).substr(0, 6000);
  for (ChildProgram* p : {&reader1, &reader2, &copyA, &copyB}) {
    p->Signal(SIGTERM);
    p->Wait();
  }
  for (const char* out : {"a.out", "b.out", "reader1.out", "reader2.out"}) fs::remove(folder / out);
  copyA = StartOn(kMachineA, "pair_a.qk", "a.out", kCopyIdA, {}, "primary");
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kCopy, 0, 3); })) << copyA.Err();
  copyB = StartOn(kMachineB, "pair_b.qk", "b.out", kCopyIdB, {}, "backup");
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("b.out", kHeld, 0, 5); })) << Tail("b.out");
  reader1 = StartOn(kClients, "pair_reader.qk", "reader1.out");
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("reader1.out", kReader, 0, 3); })) << Tail("reader1.out");
  for (const char* out : {"a.out", "b.out", "reader1.out"})
    EXPECT_EQ("", Errors(out)) << out << "\n" << Text(out).substr(0, 6000);
}

// The keep-alive of the services and of the instance holds the active copy
// active beyond a minute (the instance's own check runs every 30 s).
TEST_F(SyncPair, SLOW_TheActiveCopyStaysActiveBeyondAMinute) {
  bool aActive = false;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(StartPairAndClients(aActive));
  const std::string active = aActive ? "a.out" : "b.out";
  EXPECT_TRUE(admintest::WaitFor(
      [&] { return std::chrono::steady_clock::now() - started > std::chrono::seconds(70); }, 90000));
  const size_t steps = Counts(active, kCopy).size(), read = Counts("reader1.out", kReader).size();
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises(active, kCopy, steps, 5) && Rises("reader1.out", kReader, read, 3); }));
  std::stringstream t;
  t << std::ifstream(folder / active).rdbuf();
  EXPECT_EQ(std::string::npos, t.str().find("přechod způsoben testem běhu")) << t.str();
}

TEST_F(SyncPair, AStoppedActiveCopyIsReplacedAndStaysPassiveWhenItGoesOn) {
  bool aActive = false;
  ASSERT_NO_FATAL_FAILURE(StartPairAndClients(aActive));
  ChildProgram& active = aActive ? copyA : copyB;
  const std::string stopped = aActive ? "a.out" : "b.out", other = aActive ? "b.out" : "a.out";
  writer = StartOn(kClients, "pair_writer.qk", "writer.out");
  const auto doneAndHeld = [&](size_t from, const std::string& out) {
    const std::vector<TWrite> w = Writes();
    const std::vector<double> held = Counts(out, kWritten);
    for (size_t i = from; i < w.size(); ++i)
      if (Done(w[i]) && std::find(held.begin(), held.end(), w[i].Value) != held.end()) return true;
    return false;
  };
  EXPECT_TRUE(admintest::WaitFor([&] { return doneAndHeld(0, stopped); })) << Text("writer.out");
  active.Signal(SIGSTOP);
  ASSERT_TRUE(admintest::WaitFor([&] { return StoppedNow(active.Pid()); }));
  const size_t written = Writes().size();
  ExpectTakenOver(other);
  // While the stopped copy still stands, the writer's writes are done on
  // the copy that took over: a server that confirms none of them for the
  // writer's output time-out is left as a silent one.
  EXPECT_TRUE(admintest::WaitFor([&] { return doneAndHeld(written, other); })) << Text("writer.out");
  // Going on, the stopped copy learns that it stood still longer than its
  // service forgives and turns passive before its next step: not one of
  // the steps it missed, nor any after them, counts beside the other copy.
  // Only a step the stop caught under way may end, with at most its count
  // before its last line.
  ASSERT_FALSE(Counts(stopped, kCopy).empty());
  const size_t mark = Text(stopped).size(), stepsBefore = Counts(stopped, kWritten).size();
  active.Signal(SIGCONT);
  const size_t otherSteps = Counts(other, kCopy).size();
  EXPECT_TRUE(admintest::WaitFor([&] {
    return Rises(other, kCopy, otherSteps, 15) && Counts(stopped, kWritten).size() >= stepsBefore + 10;
  })) << "a: " << copyA.Err() << "b: " << copyB.Err();
  const std::string after = Text(stopped).substr(mark);
  const size_t firstStepEnd = after.find(kWritten);
  ASSERT_NE(std::string::npos, firstStepEnd) << after;
  EXPECT_LE(Occurrences(after.substr(0, firstStepEnd), kCopy), 1u) << after;
  EXPECT_EQ(0u, Occurrences(after.substr(firstStepEnd), kCopy)) << "two copies active at once\n" << after;
  ExpectOneActive(stopped, other);
}

// The same application on both machines: its server list names both
// copies by the same module and section. Each copy counts only the entry
// of its own address as itself, leaves it out with the warning, and pairs
// with the other: one of them serves, never both.
TEST_F(SyncPair, BothCopiesFromOneSourceLeaveOutTheirOwnEntryAndOneServes) {
  serviceA = StartMachineService(kMachineA);
  serviceB = StartMachineService(kMachineB);
  copyA = StartOn(kMachineA, "pair.qk", "a.out", kCopyIdA);
  copyB = StartOn(kMachineB, "pair.qk", "b.out", kCopyIdB);
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kCopy, 0, 5) || Rises("b.out", kCopy, 0, 5); }))
      << "a: " << copyA.Err() << "b: " << copyB.Err();
  const bool aActive = Rises("a.out", kCopy, 0, 5);
  ExpectOneActive(aActive ? "b.out" : "a.out", aActive ? "a.out" : "b.out");
  for (ChildProgram* copy : {&copyA, &copyB})
    EXPECT_EQ(1u, Occurrences(copy->Err(), "Synchronizace s místním serverem stejného jména není možná")) << copy->Err();
}

// The pair from one source serves a reader and a writer; each kill of the
// active copy, three in a row, hands the clients to the other copy within
// the time the services take to see the loss and a poll of the clients;
// the killed copy, restarted, stays passive until the next kill.
TEST_F(SyncPair, ClientsOfOneSourcePairReadFromTheNewActiveCopyAfterEachKill) {
  // The services' failure time (2 s), a client's polling delay (1 s) and
  // its reconnection, with room for a loaded machine.
  constexpr int kTakenOverWithinMs = 10000;
  serviceA = StartMachineService(kMachineA);
  serviceB = StartMachineService(kMachineB);
  copyA = StartOn(kMachineA, "pair.qk", "a.out", kCopyIdA);
  copyB = StartOn(kMachineB, "pair.qk", "b.out", kCopyIdB);
  reader1 = StartClientOfOneSource("pair_reader.qk", "reader1.out");
  writer = StartClientOfOneSource("pair_writer.qk", "writer.out");
  const auto doneFrom = [&](size_t from) {
    const std::vector<TWrite> w = Writes();
    for (size_t i = from; i < w.size(); ++i)
      if (Done(w[i])) return w[i].Value;
    return 0.0;
  };
  EXPECT_TRUE(admintest::WaitFor([&] {
    return (Rises("a.out", kCopy, 0, 5) || Rises("b.out", kCopy, 0, 5)) && Rises("reader1.out", kReader, 0, 3) &&
           doneFrom(0) > 0;
  })) << "a: " << copyA.Err() << "b: " << copyB.Err() << Text("writer.out");
  bool aActive = Rises("a.out", kCopy, 0, 5);
  for (int kill = 1; kill <= 3; ++kill) {
    ChildProgram& active = aActive ? copyA : copyB;
    const std::string killed = aActive ? "a.out" : "b.out", other = aActive ? "b.out" : "a.out";
    const size_t otherBefore = Counts(other, kCopy).size(), read = Counts("reader1.out", kReader).size();
    const size_t written = Writes().size();
    active.Signal(SIGKILL);
    active.Wait();
    const auto killedAt = Clock::now();
    // The reader's counts rise again, and a write done after the kill is
    // held by the other copy.
    EXPECT_TRUE(admintest::WaitFor(
        [&] {
          const double done = doneFrom(written + 1);
          const std::vector<double> held = Counts(other, kWritten);
          return Rises(other, kCopy, otherBefore, 3) && Rises("reader1.out", kReader, read + 2, 3) && done > 0 &&
                 std::find(held.begin(), held.end(), done) != held.end();
        },
        kTakenOverWithinMs))
        << "kill " << kill << "\nreader: " << Text("reader1.out") << "writer: " << Text("writer.out")
        << "reader err: " << reader1.Err() << "writer err: " << writer.Err();
    EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killedAt).count(),
              testkit::ScaledMs(kTakenOverWithinMs))
        << "kill " << kill;
    if (HasFailure()) return;
    // Restarted, the killed copy stays passive beside the other one.
    fs::remove(folder / killed);
    active = StartOn(aActive ? kMachineA : kMachineB, "pair.qk", killed, aActive ? kCopyIdA : kCopyIdB);
    EXPECT_TRUE(admintest::WaitFor([&] { return Text(killed).find(qk5run_test::kRunning) != std::string::npos; }))
        << active.Err();
    ExpectOneActive(killed, other);
    aActive = !aActive;
  }
  ExpectWriterHoldsItsDoneWrites();
}

// A client writes a value one higher at every step while the active copy
// is killed: it hears of every write whether it was done or failed, every
// value done before the kill is on the copy that takes over, its writes
// reach that copy once it serves, and fail, reported, once neither copy
// is left.
TEST_F(SyncPair, EveryWriteDoneBeforeTheActiveCopyIsKilledIsOnTheCopyThatTakesOver) {
  bool aActive = false;
  ASSERT_NO_FATAL_FAILURE(StartPairAndClients(aActive));
  ChildProgram& active = aActive ? copyA : copyB;
  const std::string killed = aActive ? "a.out" : "b.out", other = aActive ? "b.out" : "a.out";
  writer = StartOn(kClients, "pair_writer.qk", "writer.out");
  const auto doneWrites = [&](size_t from) {
    const std::vector<TWrite> w = Writes();
    return static_cast<size_t>(std::count_if(w.begin() + std::min(from, w.size()), w.end(), Done));
  };
  EXPECT_TRUE(admintest::WaitFor([&] { return doneWrites(0) >= 4 && Rises(killed, kWritten, 0, 3); }))
      << Text("writer.out");

  // What the writer had heard of when the copy was killed, and where the
  // other copy's output stood.
  const std::vector<TWrite> before = Writes();
  const size_t otherAtKill = Text(other).size();
  active.Signal(SIGKILL);
  active.Wait();
  double doneBefore = 0;
  for (const TWrite& w : before)
    if (Done(w)) doneBefore = std::max(doneBefore, w.Value);
  ExpectTakenOver(other);
  // Once the other copy serves, the writes are done again and reach it.
  EXPECT_TRUE(admintest::WaitFor([&] {
    const std::vector<TWrite> w = Writes();
    double last = 0;
    for (size_t i = before.size(); i < w.size(); ++i)
      if (Done(w[i])) last = w[i].Value;
    const std::vector<double> held = Counts(other, kWritten);
    return last > 0 && std::find(held.begin(), held.end(), last) != held.end();
  })) << Text("writer.out");

  // Every write was done, reported failed or reported unknown to the
  // writer (one on its way at the kill), one of the three.
  for (const TWrite& w : Writes())
    EXPECT_EQ(1, int(Done(w)) + int(Failed(w)) + int(Unknown(w))) << w.Value << ": " << w.Status;
  // The first step the other copy ran as active after the kill held every
  // value done before it (the value it wrote then, or a later one).
  const std::string text = Text(other);
  const size_t firstActive = text.find(kCopy, otherAtKill);
  ASSERT_NE(std::string::npos, firstActive) << text;
  const std::vector<double> held = Numbers(text.substr(firstActive), kWritten);
  ASSERT_FALSE(held.empty()) << text;
  EXPECT_GE(held.front(), doneBefore) << text;

  // With neither copy left every write fails, and the writer hears so.
  ChildProgram& second = aActive ? copyB : copyA;
  second.Signal(SIGKILL);
  second.Wait();
  const size_t alone = Writes().size() + 1;  // the first one may cross the kill
  EXPECT_TRUE(admintest::WaitFor([&] { return Writes().size() >= alone + 3; })) << Text("writer.out");
  const std::vector<TWrite> w = Writes();
  for (size_t i = alone; i < w.size(); ++i) EXPECT_TRUE(Failed(w[i])) << w[i].Value << ": " << w[i].Status;
  ExpectWriterHoldsItsDoneWrites();
}

// A client's faults, one case a row, each across real processes: the
// servers' machines (127.0.0.2 and 127.0.0.3, each with its service), the
// client's (127.0.0.1) and an address where nothing listens (127.0.0.4).
class ClientFaults : public SyncPair {
 public:
  // A not_required client whose first server is down and whose second
  // accepts and never answers (its service up, its program stopped) runs
  // its steps from its start and reads from the third.
  void FirstServersDownAndSilent(bool withInputTimeout);
  void FirstServersSilentWithInputTimeout() { FirstServersDownAndSilent(true); }
  void FirstServersSilentWithoutInputTimeout() { FirstServersDownAndSilent(false); }
  // A remote call to a killed server fails with its error, which the log
  // records, and the client runs on with its steps.
  void FailedCallRunsOn();
  // Two callers call the server without pause through two stops of it:
  // every call a caller was told failed is absent from the server's
  // count (but the one it had on its way as the server stopped, which the
  // server may have been running), every call it was told done ran there
  // once.
  void FailedCallsNeverRunLater();
  // A server that sets many items in one step: every step of the client
  // sees them all from one server step, and none changes while it runs.
  void ServerStepSeenWhole();
  // A client keeps its own pace and gets its writes done, and a stopped
  // server does not stop its steps.
  void StoppedServerKeepsThePace();
  // Behind a relay of 200 ms round trips give or take 50 and 5 % lost
  // segments, a client with the settings the README recommends keeps 90 %
  // of its steps, reads new values all along and gets 95 % of its writes
  // done.
  void SlowLossyLinkKeepsThePace();
  // A server that stands still past the client's input time-out is left,
  // and the next server of the list is opened and read at once.
  void SilentServerLeftForTheNext();
  // Clients without an input time-out, one that only reads and one that
  // writes at every step, beside a second load: in each of the runs (a
  // client pair started anew, watched for runMs) both read a new value of
  // the server at least every second.
  void NewValueEverySecond(int runs, int runMs);
  void NewValueEverySecondInShortRuns() { NewValueEverySecond(3, 10000); }
  // A healthy server is never counted lost by a client whose input
  // time-out is a second, and every write of the client is done.
  void HealthyServerKept(int runMs);
  void HealthyServerKeptHalfAMinute() { HealthyServerKept(30000); }
  // A writer that got its write's confirmation shows, from the step after
  // it, the value its write set (no other writer changes it).
  void WriterReadsBackItsWrites(size_t readBacks);
  void WriterReadsBackAThousandTimes() { WriterReadsBackItsWrites(1000); }
  // A not_required section whose service hangs (its port accepts and
  // never answers) or refuses the client's site key holds no start: the
  // client takes its first step within 2 s of its start and runs on; the
  // other key is refused within a second, with a line at both ends.
  void HangingServiceHoldsNoStart();
  void OtherSiteKeyHoldsNoStart();
  // A client whose hello names another link version (as a program of
  // another release would) is refused at once, each end naming both
  // versions, and runs on as without its server.
  void OtherLinkVersionIsRefusedNamingBoth();
  void MissingSiteKeyIsNamedAtBothEnds();
  // While its service hangs, such a section is looked for at the pace of
  // its polling delay (each look-up a connection the port takes, waiting
  // as long as the input time-out beside the later ones), and once a real
  // service answers there the section reads at the next poll.
  void HangingServiceLookedForAtItsPace();
  // A not_required section whose data server resets the client's
  // connection while the start connects it (at its fifth turn, the
  // connection request the start sends once the section is opened), and
  // so each of its first connections: the client starts, logs the
  // server's loss once and runs its steps, and once the resets end the
  // section reads at a poll.
  void ResettingConnectionAtTheStart();
  // A client of three sections, the first two on machines whose services
  // hang: the third reads within a second of the client's first step with
  // a polling delay of 5 s (no section's look-up waits for the server of
  // another), and over four polls the log tells each hanging section's
  // loss once.
  void HangingNeighboursHoldNoOtherSection();
  // A server behind a relay that delays every answer 2 s, and a client
  // whose input time-out is 5 s and whose polling delay is 5 s or 1 s: the
  // client reads it within 30 s (its look-up waits for the server as long
  // as the input time-out, its opening counts from the last answer), and
  // the log tells the section's loss in two lines at most and its return
  // once.
  void SlowLinkIsRead(int pollingDelayS);
  void SlowLinkIsReadPollingEveryFiveSeconds() { SlowLinkIsRead(5); }
  void SlowLinkIsReadPollingEverySecond() { SlowLinkIsRead(1); }
  // A client of four sections with a polling delay of 1 s and an input
  // time-out of 5 s: a healthy server, one whose data server accepts and
  // never answers the opening, one behind a relay that delays every answer
  // 2 s, and one on a machine whose service hangs. The healthy section
  // reads within 2.5 s of the client's start, the slow one within 30 s
  // (each section's look-up and opening goes on by its own time-outs,
  // whatever the others' servers do), and the log tells the loss of the
  // silent and the hanging server once each, and none of the healthy one.
  void MixedNeighboursEachByItsOwnTimeOuts();
  // A client that writes an array of 5,000 items at every step (a
  // quarter of a second) through ten losses of its server, killed or
  // stopped, and its returns: its steps never stand still more than twice
  // their period, and its log tells each loss of the section once, with
  // the count of items it touched, and each return once.
  void ArrayWriterKeepsItsPaceThroughLosses();

 protected:
  // The log lines of the client's output that name the section (the
  // network reports of its element).
  std::vector<std::string> SectionLogLines(const std::string& out, const std::string& section) {
    std::vector<std::string> lines;
    std::istringstream text(Text(out));
    const std::string head = std::string(qk5run_test::kNetworkReport) + section;
    for (std::string line; std::getline(text, line);)
      if (line.find(head) != std::string::npos) lines.push_back(line);
    return lines;
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
  }
  // The calls such a caller showed as sent and never as done: each failed
  // (a failed call ends its step), but for its last one, which may be on
  // its way.
  std::vector<double> FailedCalls(const std::string& out) {
    const std::vector<double> sent = Counts(out, kCallSent), doneList = Counts(out, kCallDone);
    const std::set<double> done(doneList.begin(), doneList.end());
    std::vector<double> f;
    for (size_t i = 0; i + 1 < sent.size(); ++i)
      if (done.count(sent[i]) == 0) f.push_back(sent[i]);
    return f;
  }
  // The calls such callers (their outputs) have on their way now, kept in
  // onTheirWay: each one's last call shown as sent, or the next if it is
  // about to send it.
  void MarkCallsOnTheirWay(const std::vector<std::string>& outs, std::set<double>& onTheirWay) {
    for (const std::string& out : outs) {
      const std::vector<double> sent = Counts(out, kCallSent);
      if (!sent.empty()) onTheirWay.insert({sent.back(), sent.back() + 1});
    }
  }
  // The program on the machine once its output says it runs.
  ChildProgram StartRunning(const TMachine& m, const char* fixture, const std::string& out,
                            const TEdits& edits = {}) {
    ChildProgram p = StartOn(m, fixture, out, "", edits);
    EXPECT_TRUE(admintest::WaitFor([&] { return Text(out).find(qk5run_test::kRunning) != std::string::npos; }))
        << out << ": " << p.Err();
    return p;
  }
  // A client that needs its server's module when it compiles (to call
  // its procedures): a running program registers with its service a
  // moment after it says it runs, the more so on a loaded machine, and a
  // client compiled before that ends with "Vzdálená sekce nebyla
  // nalezena". It is started again until it runs.
  ChildProgram StartOnceFound(const TMachine& m, const char* fixture, const std::string& out, const TEdits& edits) {
    constexpr const char* kNotFound = "Vzdálená sekce nebyla nalezena";
    ChildProgram p;
    std::string tries;
    EXPECT_TRUE(admintest::WaitFor([&] {
      p = StartOn(m, fixture, out, "", edits);
      EXPECT_TRUE(admintest::WaitFor([&] {
        const std::string t = Text(out);
        return t.find(qk5run_test::kRunning) != std::string::npos || t.find(qk5run_test::kStartFailed) != std::string::npos;
      })) << out << ": " << p.Err();
      if (Text(out).find(qk5run_test::kRunning) != std::string::npos) return true;
      p.Wait();
      const std::string err = p.Err();
      tries += err;
      return err.find(kNotFound) == std::string::npos;
    })) << out << ":\n" << tries;
    return p;
  }
  // The client of the output takes its first step within 2 s of its
  // start.
  void ExpectFirstStepSoon(const std::string& out);
  // A client of the pace server on the machine reads its count (its
  // service lists the server's section).
  void ExpectPaceServed(const TMachine& m) {
    const std::string out = "probe_" + m.Name + ".out";
    ChildProgram probe = StartOn(kClients, "pace_client.qk", out, "",
                                 {{"'127.0.0.2'", "'" + m.Address + "'"}, {"ITEMS\n", ""}, {"WRITES\n", ""}});
    ASSERT_TRUE(admintest::WaitFor([&] { return Rises(out, "pace count = ", 0, 1); }))
        << m.Address << " is not served\n" << Tail(out) << probe.Err();
    probe.Signal(SIGTERM);
    EXPECT_EQ(0, probe.Wait(30000)) << probe.Err();
  }
  static long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
  }
  // The pace fixtures with kItems items the client writes in turn, one a
  // step (a write's status is shown one round later).
  static constexpr int kPaceStepMs = 100, kPaceItems = 20;
  struct TPaceEdits {
    TEdits Server, Client;
  };
  static TPaceEdits PaceEdits() {
    std::string items, clientItems, writes;
    for (int i = 1; i <= kPaceItems; ++i) {
      const std::string w = "w" + std::to_string(i);
      items += "    " + w + " : real {init_value = 0};\n";
      clientItems += "    " + w + " : real;\n";
      writes += "      if k = " + std::to_string(i) + " then core.DebugOutput('pace status = ', " + w + ":status); " +
                w + " = step end;\n";
    }
    return {{{"ITEMS\n", items}}, {{"ITEMS\n", clientItems}, {"WRITES\n", writes}}};
  }
  // The ticking servers of first_silent.qk's list that run: machine A's
  // (the list's second) and machine B's, each beside its own service.
  // The ticking server on the first and the second machine, each once a
  // client reads it through its service (a running program registers its
  // section a moment later, the more so on a loaded machine).
  void StartTwoTickingServers() {
    serviceA = StartMachineService(kMachineA);
    serviceB = StartMachineService(kMachineB);
    copyA = StartRunning(kMachineA, "ticking.qk", "s2.out");
    copyB = StartRunning(kMachineB, "ticking.qk", "s3.out");
    ASSERT_FALSE(HasFailure());
    for (const TMachine* m : {&kMachineA, &kMachineB}) {
      const std::string out = "probe_" + m->Name + ".out";
      ChildProgram probe = StartOn(kClients, "watching.qk", out, "", {{"'127.0.0.1'", "'" + m->Address + "'"}});
      ASSERT_TRUE(admintest::WaitFor([&] { return Rises(out, "watch count = ", 0, 1); }))
          << m->Address << " is not served\n" << Text(out) << probe.Err();
      probe.Signal(SIGTERM);
      EXPECT_EQ(0, probe.Wait(30000)) << probe.Err();
    }
  }
  // The pace server on machine A behind the relay, which is started with
  // the link's model: the server machine, the two relayed ports, and the
  // edits of the server (its data port) and of the client (the relay as
  // its server).
  struct TRelayed {
    TMachine Server;
    int AdminPort = 0, DataPort = 0;
    TPaceEdits Edits;
  };
  void StartRelay(qk5run_test::CLossyRelay& relay, const qk5run_test::TLinkModel& link, TRelayed& relayed);
  // The settings of a server on machine A behind a relay on kRelayMachine
  // (without the relay).
  void RelayedServer(TRelayed& relayed);
  const TMachine kRelayMachine{"r", "127.0.0.4"};
  // The pace server's service and program on the machine, and the pace
  // client, until the client shows rising counts.
  void StartPace(const TMachine& server, const TPaceEdits& edits) {
    serviceA = StartMachineService(server);
    copyA = StartRunning(server, "pace_server.qk", "pace_server.out", edits.Server);
    ASSERT_FALSE(HasFailure());
    reader1 = StartOn(kClients, "pace_client.qk", "pace.out", "", edits.Client);
    ASSERT_TRUE(admintest::WaitFor([&] { return Rises("pace.out", "pace count = ", 0, 3); }))
        << Text("pace.out").substr(0, 4000) << reader1.Err();
  }
  static bool AtLeastNinetyPercentOfTheSteps(size_t steps, long ms) {
    return static_cast<long>(steps) * kPaceStepMs * 10 >= ms * 9;
  }
  // The first status the client will show of a write it makes from now
  // on: each status is shown a round after its write. (The writes of the
  // client's first steps went out before it was connected, and failed.)
  size_t FirstStatusOfTheWritesFromNow() { return Counts("pace.out", "pace status = ").size() + kPaceItems; }
  // Of the write statuses the client showed from the first'th on: how
  // many, and how many say done.
  std::pair<size_t, size_t> WritesDone(size_t first) {
    const std::vector<double> statuses = Counts("pace.out", "pace status = ");
    size_t done = 0, all = 0;
    for (size_t i = first; i < statuses.size(); ++i, ++all)
      if (static_cast<unsigned>(statuses[i]) & kWriteDone) ++done;
    return {all, done};
  }
};

struct TClientFault {
  const char* Name;
  void (ClientFaults::*Run)();
};

void PrintTo(const TClientFault& c, std::ostream* os) { *os << c.Name; }

class ClientFaultCase : public ClientFaults, public ::testing::WithParamInterface<TClientFault> {};

void ClientFaults::FirstServersDownAndSilent(bool withInputTimeout) {
  // The client's compile and start under the sanitizers, the silence its
  // opening forgives and the opening of the third server (the link's own
  // watchdog gave the silent server up only after two minutes).
  constexpr int kRunsWithinMs = 15000;
  ASSERT_NO_FATAL_FAILURE(StartTwoTickingServers());
  copyA.Signal(SIGSTOP);
  const auto started = Clock::now();
  reader1 = StartOn(kClients, "first_silent.qk", "client.out", "",
                    withInputTimeout ? TEdits{} : TEdits{{"input_timeout = 0.5;", ""}});
  EXPECT_TRUE(admintest::WaitFor(
      [&] { return Counts("client.out", "client step = ").size() >= 3 && Rises("client.out", "client count = ", 0, 3); },
      kRunsWithinMs))
      << Text("client.out") << reader1.Err();
  EXPECT_LE(MsSince(started), testkit::ScaledMs(kRunsWithinMs));
}

void ClientFaults::FailedCallRunsOn() {
  constexpr int kStepsAfterError = 4;
  serviceA = StartMachineService(kMachineA);
  copyA = StartRunning(kMachineA, "rpc_server.qk", "rpc_server.out");
  ASSERT_FALSE(HasFailure());
  reader1 = StartOnceFound(kClients, "rpc_client.qk", "rpc_client.out", {{"'127.0.0.1'", "'127.0.0.2'"}});
  const char* kError = "Chyba při volání QCL metody -- ";
  ASSERT_TRUE(admintest::WaitFor([&] { return Occurrences(Text("rpc_client.out"), "call r =  42") >= 2; }))
      << Text("rpc_client.out") << reader1.Err();
  copyA.Signal(SIGKILL);
  copyA.Wait();
  ASSERT_TRUE(admintest::WaitFor([&] { return Text("rpc_client.out").find(kError) != std::string::npos; }))
      << Text("rpc_client.out");
  {
    // The line gives the reason after the dashes.
    const std::string out = Text("rpc_client.out");
    const size_t at = out.find(kError) + std::strlen(kError);
    EXPECT_LT(at, out.size());
    if (at < out.size()) {
      EXPECT_NE('\n', out[at]) << out.substr(at - std::strlen(kError), 200);
    }
  }
  // Every step after the error calls again: each call fails, is logged,
  // and the next step comes at its time.
  const size_t steps = Counts("rpc_client.out", "call step = ").size();
  EXPECT_TRUE(admintest::WaitFor([&] {
    const std::string out = Text("rpc_client.out");
    return Counts("rpc_client.out", "call step = ").size() >= steps + kStepsAfterError &&
           Occurrences(out, kError) >= kStepsAfterError;
  })) << Text("rpc_client.out") << reader1.Err();
  const std::string all = Text("rpc_client.out") + reader1.Err();
  EXPECT_EQ(std::string::npos, all.find("Modul byl zastaven")) << all;
}

void ClientFaults::FailedCallsNeverRunLater() {
  constexpr int kStops = 2;
  // Calls failed in each caller during a stop (each waits its second),
  // and calls done in each between the stops.
  constexpr size_t kFailedPerStop = 3, kDonePerRun = 20;
  const std::vector<std::pair<std::string, std::string>> callers = {{"caller1.out", "10000"}, {"caller2.out", "20000"}};
  serviceA = StartMachineService(kMachineA);
  copyA = StartRunning(kMachineA, "rpc_server.qk", "rpc_server.out");
  ASSERT_FALSE(HasFailure());
  reader1 = StartOnceFound(kClients, "rpc_counter.qk", callers[0].first,
                           {{"'127.0.0.1'", "'127.0.0.2'"}, {"FIRST", callers[0].second}});
  reader2 = StartOnceFound(kClients, "rpc_counter.qk", callers[1].first,
                           {{"'127.0.0.1'", "'127.0.0.2'"}, {"FIRST", callers[1].second}});
  auto failed = [&](const std::string& out) { return FailedCalls(out); };
  auto counts = [&](auto&& of) {
    std::vector<size_t> n;
    for (const auto& c : callers) n.push_back(of(c.first));
    return n;
  };
  auto doneOf = [&](const std::string& out) { return Counts(out, kCallDone).size(); };
  auto failedOf = [&](const std::string& out) { return failed(out).size(); };
  auto eachAtLeast = [&](auto&& of, const std::vector<size_t>& before, size_t more) {
    for (size_t c = 0; c < callers.size(); ++c)
      if (of(callers[c].first) < before[c] + more) return false;
    return true;
  };
  auto tails = [&] { return Tail(callers[0].first) + Tail(callers[1].first) + reader1.Err() + reader2.Err(); };
  const std::vector<size_t> none(callers.size(), 0);
  ASSERT_TRUE(admintest::WaitFor([&] { return eachAtLeast(doneOf, none, kDonePerRun); }))
      << Text(callers[0].first).substr(0, 6000) << Errors("rpc_server.out") << tails();
  // The call each caller had on its way when the server stopped (its last
  // one shown as sent, or the next if it was about to send): the server
  // may have been running it, and it fails all the same.
  std::set<double> onTheirWay;
  for (int stop = 0; stop < kStops; ++stop) {
    const std::vector<size_t> before = counts(failedOf);
    copyA.Signal(SIGSTOP);
    ASSERT_TRUE(admintest::WaitFor([&] { return StoppedNow(copyA.Pid()); }));
    MarkCallsOnTheirWay({callers[0].first, callers[1].first}, onTheirWay);
    const bool failing = admintest::WaitFor([&] { return eachAtLeast(failedOf, before, kFailedPerStop); });
    copyA.Signal(SIGCONT);
    ASSERT_TRUE(failing) << tails();
    const std::vector<size_t> done = counts(doneOf);
    ASSERT_TRUE(admintest::WaitFor([&] { return eachAtLeast(doneOf, done, kDonePerRun); })) << tails();
  }
  reader1.Signal(SIGTERM);
  reader2.Signal(SIGTERM);
  reader1.Wait();
  reader2.Wait();
  std::map<double, int> ran;
  for (double n : Counts("rpc_server.out", "call ran = ")) ++ran[n];
  const size_t ranCalls = ran.size();
  size_t failedCalls = 0;
  for (const auto& c : callers) {
    const std::vector<double> f = failed(c.first);
    failedCalls += f.size();
    for (double n : Counts(c.first, kCallDone)) EXPECT_EQ(1, ran[n]) << c.first << ": done " << n;
    for (double n : f) {
      if (onTheirWay.count(n) == 0) {
        EXPECT_EQ(0, ran[n]) << c.first << ": failed " << n << " ran later";
      }
    }
  }
  EXPECT_GE(failedCalls, kStops * kFailedPerStop * callers.size());
  std::printf("%zu calls ran, %zu failed\n", ranCalls, failedCalls);
}

void ClientFaults::ServerStepSeenWhole() {
  // Enough items that storing an update takes a while beside the client's
  // steps, and enough updates seen to meet the steps often.
  constexpr int kItems = 400;
  constexpr size_t kUpdatesSeen = 150;
  std::string items, sets, checks;
  for (int i = 1; i <= kItems; ++i) {
    const std::string v = "v" + std::to_string(i);
    items += "    " + v + " : real {init_value = 0};\n";
    sets += "      " + v + " = k;\n";
    if (i > 1) checks += "      if " + v + " <> first then mixed = mixed + 1 end;\n";
  }
  serviceA = StartMachineService(kMachineA);
  copyA = StartRunning(kMachineA, "whole_server.qk", "whole_server.out", {{"ITEMS\n", items}, {"SETS\n", sets}});
  ASSERT_FALSE(HasFailure());
  std::string clientItems;
  for (int i = 1; i <= kItems; ++i) clientItems += "    v" + std::to_string(i) + " : real;\n";
  reader1 = StartOn(kClients, "whole_client.qk", "whole_client.out", "", {{"ITEMS\n", clientItems}, {"CHECKS\n", checks}});
  const auto updates = [&] {
    const std::vector<double> seen = Counts("whole_client.out", "whole first = ");
    size_t n = 0;
    for (size_t i = 1; i < seen.size(); ++i)
      if (seen[i] != seen[i - 1] && seen[i] > 0) ++n;
    return n;
  };
  EXPECT_TRUE(admintest::WaitFor([&] { return updates() >= kUpdatesSeen; }))
      << Text("whole_client.out").substr(0, 4000) << reader1.Err();
  const std::vector<double> first = Counts("whole_client.out", "whole first = ");
  const std::vector<double> mixed = Counts("whole_client.out", "whole mixed = ");
  std::string seen;
  size_t steps = 0;
  for (size_t i = 0; i < mixed.size(); ++i)
    if (mixed[i] != 0) {
      ++steps;
      seen += "step " + std::to_string(i) + ": first " + std::to_string(i < first.size() ? first[i] : -1) +
              ", mixed " + std::to_string(mixed[i]) + "\n";
    }
  EXPECT_EQ(0u, steps) << "of " << mixed.size() << " steps\n" << seen;
}

void ClientFaults::StoppedServerKeepsThePace() {
  // How long the pace is measured first and how long the server is
  // stopped (below the client's input time-out of 5 s, so that the client
  // keeps its server).
  constexpr int kStepMs = kPaceStepMs, kItems = kPaceItems, kMeasureMs = 5000, kStopMs = 3000;
  const TPaceEdits edits = PaceEdits();
  ASSERT_NO_FATAL_FAILURE(StartPace(kMachineA, edits));
  // Every step counts: a step shows "pace step = " once.
  const auto stepsIn = [&](size_t from) { return Counts("pace.out", "pace step = ").size() - from; };

  // Served: at least 90 % of the steps, and at least 95 % of the writes
  // done (each write's status a round later).
  const size_t steps0 = stepsIn(0);
  const size_t statuses0 = FirstStatusOfTheWritesFromNow();
  const auto measured = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] { return MsSince(measured) >= kMeasureMs; }, 2 * kMeasureMs));
  const long ms = MsSince(measured);
  const size_t steps = stepsIn(steps0);
  EXPECT_TRUE(AtLeastNinetyPercentOfTheSteps(steps, ms)) << steps << " steps in " << ms << " ms";
  const auto [all, done] = WritesDone(statuses0);
  EXPECT_GT(all, 0u);
  EXPECT_GE(done * 100, all * 95) << done << " of " << all << " writes done\n" << Errors("pace.out") << Tail("pace.out");

  // Stopped: the steps go on at their time with the values the client
  // holds; once the server goes on, the client gets new values and its
  // writes are done again.
  CStepWatch watch(folder / "pace.out", "pace step = ");
  ASSERT_TRUE(admintest::WaitFor([&] { return watch.Steps() > 0; }));
  watch.Reset();
  const size_t stepsBefore = watch.Steps();
  copyA.Signal(SIGSTOP);
  const auto stopped = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] { return MsSince(stopped) >= kStopMs; }, 2 * kStopMs));
  const long stoppedMs = MsSince(stopped);
  const size_t stepsStopped = watch.Steps() - stepsBefore;
  const long longest = watch.LongestPauseMs();
  copyA.Signal(SIGCONT);
  EXPECT_TRUE(AtLeastNinetyPercentOfTheSteps(stepsStopped, stoppedMs)) << stepsStopped << " steps in " << stoppedMs << " ms stopped";
  EXPECT_LE(longest, 5 * kStepMs) << Tail("pace.out");
  const size_t countsAfter = Counts("pace.out", "pace count = ").size();
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("pace.out", "pace count = ", countsAfter, 3); }))
      << Tail("pace.out") << reader1.Err();
  // A full round of writes after the ones that crossed the stop: all done.
  const size_t statusesAfter = Counts("pace.out", "pace status = ").size() + 2 * kItems;
  EXPECT_TRUE(admintest::WaitFor([&] { return Counts("pace.out", "pace status = ").size() >= statusesAfter + kItems; }));
  const std::vector<double> after = Counts("pace.out", "pace status = ");
  for (size_t i = statusesAfter; i < after.size(); ++i)
    EXPECT_TRUE(static_cast<unsigned>(after[i]) & kWriteDone) << i << ": " << after[i];
}

void ClientFaults::StartRelay(qk5run_test::CLossyRelay& relay, const qk5run_test::TLinkModel& link, TRelayed& r) {
  RelayedServer(r);
  ASSERT_TRUE(relay.Start(kRelayMachine.Address, kMachineA.Address, {r.AdminPort, r.DataPort}, link)) << relay.Error();
}

void ClientFaults::RelayedServer(TRelayed& r) {
  // The relay's own machine; the client names it as its server, and the
  // relay hands the service's and the data server's ports to machine A,
  // whose data server listens on A's address only. The site key lets the
  // connections pass the relay (each end sees other ports).
  r.AdminPort = std::stoi(adminPort_);
  r.DataPort = static_cast<int>(admintest::FreeLoopbackPort(static_cast<DWORD>(r.AdminPort)));
  linkEnv = {{"QK_LINK_KEY", "0Pg9AZy0+0SenjJEIusolSxRK2xiJIloUsSP7qqikzc="}};
  r.Server = kMachineA;
  r.Server.Env = {{"QK_DATA_ADDRESS", kMachineA.Address}, {"QK_LINK_ALIASES", kRelayMachine.Address}};
  r.Edits = PaceEdits();
  r.Edits.Server.push_back({"default_access_policy = allow;",
                            "default_access_policy = allow;\n    server_port = " + std::to_string(r.DataPort) + ";"});
  r.Edits.Client.push_back({"'" + kMachineA.Address + "'", "'" + kRelayMachine.Address + "'"});
}

void ClientFaults::SlowLossyLinkKeepsThePace() {
  constexpr int kMeasureMs = 15000;
  qk5run_test::CLossyRelay relay;
  TRelayed relayed;
  ASSERT_NO_FATAL_FAILURE(StartRelay(relay, qk5run_test::TLinkModel{}, relayed));
  const int adminPort = relayed.AdminPort, dataPort = relayed.DataPort;
  const TMachine& server = relayed.Server;
  const TPaceEdits& edits = relayed.Edits;
  ASSERT_NO_FATAL_FAILURE(StartPace(server, edits));

  const size_t steps0 = Counts("pace.out", "pace step = ").size();
  const size_t counts0 = Counts("pace.out", "pace count = ").size();
  const size_t statuses0 = FirstStatusOfTheWritesFromNow();
  const std::uint64_t losses0 = relay.Losses();
  const auto measured = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] { return MsSince(measured) >= kMeasureMs; }, 2 * kMeasureMs));
  const long ms = MsSince(measured);
  const size_t steps = Counts("pace.out", "pace step = ").size() - steps0;
  const auto [all, done] = WritesDone(statuses0);
  const std::string out = Text("pace.out");
  // Both the service's and the data server's connections went over the
  // relay, and it lost segments of them.
  EXPECT_GT(relay.Connections(adminPort), 0u);
  EXPECT_GT(relay.Connections(dataPort), 0u);
  EXPECT_GT(relay.Losses(), losses0) << "the link lost nothing";
  EXPECT_TRUE(AtLeastNinetyPercentOfTheSteps(steps, ms)) << steps << " steps in " << ms << " ms";
  EXPECT_GT(all, 0u);
  EXPECT_GE(done * 100, all * 95) << done << " of " << all << " writes done\n" << Errors("pace.out") << Tail("pace.out");
  // New values all along: a read goes over the link and back, then waits
  // for the step's end, about a third of a second; at least one a second.
  const size_t rises = [&] {
    const std::vector<double> c = Counts("pace.out", "pace count = ");
    size_t n = 0;
    for (size_t i = counts0 + 1; i < c.size(); ++i)
      if (c[i] > c[i - 1]) ++n;
    return n;
  }();
  EXPECT_GE(static_cast<long>(rises) * 1000, ms) << rises << " new values in " << ms << " ms";
  // The server was kept all along: no time-out left it.
  EXPECT_EQ(std::string::npos, out.find("): Chyba timeout")) << Tail("pace.out");
}

void ClientFaults::SilentServerLeftForTheNext() {
  // The input time-out, the opening of the next server and its first
  // values, with room for a loaded machine.
  constexpr int kReadsNextWithinMs = 8000;
  ASSERT_NO_FATAL_FAILURE(StartTwoTickingServers());
  reader1 = StartOn(kClients, "first_silent.qk", "client.out");
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("client.out", "client count = ", 0, 3); }))
      << Text("client.out") << reader1.Err();
  const std::string before = Text("client.out");
  ASSERT_EQ(std::string::npos, before.find("@127.0.0.3](")) << "not read from the second server\n" << before;
  copyA.Signal(SIGSTOP);
  const auto stopped = Clock::now();
  const size_t counts = Counts("client.out", "client count = ").size();
  EXPECT_TRUE(admintest::WaitFor(
      [&] {
        return Text("client.out").find("@127.0.0.2](1): Chyba timeout") != std::string::npos &&
               Rises("client.out", "client count = ", counts, 3);
      },
      kReadsNextWithinMs))
      << Text("client.out");
  EXPECT_LE(MsSince(stopped), testkit::ScaledMs(kReadsNextWithinMs));
  // The second server's opening did not fail: nothing about it is logged
  // but a look-up its service answered without the section, which the
  // client repeats (seen on a loaded machine).
  const std::string after = Text("client.out");
  std::istringstream lines(after);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("@127.0.0.3](") != std::string::npos) {
      EXPECT_NE(std::string::npos, line.find("@127.0.0.3](8): ")) << after;
    }
  }
  copyA.Signal(SIGCONT);
}

void ClientFaults::NewValueEverySecond(int runs, int runMs) {
  constexpr int kNewValueWithinMs = 1000;
  const TPaceEdits edits = PaceEdits();
  serviceA = StartMachineService(kMachineA);
  const TEdits reader = {{"input_timeout = 5;", ""}, {"ITEMS\n", ""}, {"WRITES\n", ""}};
  TEdits writes = edits.Client;
  writes.insert(writes.begin(), {"input_timeout = 5;", ""});
  CBusyLoad load(2);
  for (int run = 0; run < runs; ++run) {
    // Each run has its own server, within its time limit.
    copyA.Signal(SIGTERM);
    copyA.Wait();
    copyA = StartRunning(kMachineA, "pace_server.qk", "pace_server.out", edits.Server);
    ASSERT_FALSE(HasFailure());
    const std::string readerOut = "reader" + std::to_string(run) + ".out";
    const std::string writerOut = "writer" + std::to_string(run) + ".out";
    reader1 = StartOn(kClients, "pace_client.qk", readerOut, "", reader);
    writer = StartOn(kClients, "pace_client.qk", writerOut, "", writes);
    ASSERT_TRUE(admintest::WaitFor([&] {
      return Rises(readerOut, "pace count = ", 0, 1) && Rises(writerOut, "pace count = ", 0, 1);
    })) << Tail(readerOut) << Tail(writerOut) << reader1.Err() << writer.Err();
    CNewValueWatch readerWatch(folder / readerOut, "pace count = "), writerWatch(folder / writerOut, "pace count = ");
    const auto watched = Clock::now();
    EXPECT_TRUE(admintest::WaitFor([&] { return MsSince(watched) >= runMs; }, 2 * runMs));
    const long within = testkit::ScaledMs(kNewValueWithinMs);
    std::printf("run %d: the reader read %zu new values (at most %ld ms without one), the writer %zu (%ld ms)\n", run,
                readerWatch.NewValues(), readerWatch.LongestStillMs(), writerWatch.NewValues(),
                writerWatch.LongestStillMs());
    EXPECT_LE(readerWatch.LongestStillMs(), within)
        << "run " << run << ": the reader went without a new value (" << readerWatch.NewValues() << " new values)\n"
        << Tail(readerOut);
    EXPECT_LE(writerWatch.LongestStillMs(), within)
        << "run " << run << ": the writer went without a new value (" << writerWatch.NewValues() << " new values)\n"
        << Tail(writerOut);
    for (ChildProgram* p : {&reader1, &writer}) {
      p->Signal(SIGTERM);
      p->Wait();
    }
  }
}

void ClientFaults::HealthyServerKept(int runMs) {
  TPaceEdits edits = PaceEdits();
  edits.Client.push_back({"input_timeout = 5;", "input_timeout = 1;"});
  ASSERT_NO_FATAL_FAILURE(StartPace(kMachineA, edits));
  CNewValueWatch watch(folder / "pace.out", "pace count = ");
  const size_t statuses0 = FirstStatusOfTheWritesFromNow();
  const auto measured = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] { return MsSince(measured) >= runMs; }, 2 * runMs));
  // Never left for a time-out, every write done, a new value all along.
  const std::string out = Text("pace.out");
  EXPECT_EQ(0u, Occurrences(out, "): Chyba timeout")) << Errors("pace.out") << Tail("pace.out");
  const auto [all, done] = WritesDone(statuses0);
  std::printf("%zu writes, %zu done; %zu new values, at most %ld ms without one\n", all, done, watch.NewValues(),
              watch.LongestStillMs());
  EXPECT_GT(all, 0u);
  EXPECT_EQ(all, done) << Errors("pace.out");
  EXPECT_LE(watch.LongestStillMs(), testkit::ScaledMs(1000)) << Tail("pace.out");
}

void ClientFaults::WriterReadsBackItsWrites(size_t readBacks) {
  constexpr int kItems = 10;
  std::string items, clientItems, shows, writes;
  for (int i = 1; i <= kItems; ++i) {
    const std::string r = "r" + std::to_string(i);
    items += "    " + r + " : real {init_value = 0};\n";
    clientItems += "    " + r + " : real;\n";
    shows += "      core.DebugOutput('rb status = ', " + r + ":status);\n      core.DebugOutput('rb value = ', " + r +
             ");\n";
    writes += "        " + r + " = step;\n";
  }
  serviceA = StartMachineService(kMachineA);
  copyA = StartRunning(kMachineA, "pace_server.qk", "pace_server.out", {{"ITEMS\n", items}});
  ASSERT_FALSE(HasFailure());
  writer = StartOn(kClients, "readback_client.qk", "readback.out", "",
                   {{"ITEMS\n", clientItems}, {"SHOWS\n", shows}, {"WRITES\n", writes}});
  // The read-backs of the output so far: each item's value at each step
  // after the one whose status first showed its last write done, up to
  // its next write; and those that showed another value.
  struct TReadBacks {
    size_t All = 0;
    std::vector<std::string> Older;
  };
  const auto readBack = [&] {
    struct TItem {
      double Wrote = 0;
      long WroteAt = -1, DoneAt = -1;
    };
    std::vector<TItem> item(kItems);
    TReadBacks r;
    std::istringstream lines(Text("readback.out"));
    long step = -1;
    size_t at = 0;
    double status = 0;
    const auto number = [](const std::string& line, const char* text) -> std::optional<double> {
      const size_t p = line.find(text);
      if (p == std::string::npos) return std::nullopt;
      return std::strtod(line.c_str() + p + std::strlen(text), nullptr);
    };
    for (std::string line; std::getline(lines, line);) {
      if (const auto v = number(line, "rb step = ")) {
        step = static_cast<long>(*v);
        at = 0;
      } else if (const auto st = number(line, "rb status = ")) {
        status = *st;
      } else if (const auto v = number(line, "rb value = "); v && at < item.size()) {
        TItem& it = item[at++];
        if (it.WroteAt < 0 || step <= it.WroteAt) continue;
        if (it.DoneAt < 0) {
          if (static_cast<unsigned>(status) & kWriteDone) it.DoneAt = step;
          continue;
        }
        if (step <= it.DoneAt) continue;
        ++r.All;
        if (*v != it.Wrote)
          r.Older.push_back("r" + std::to_string(at) + " at step " + std::to_string(step) + ": " + std::to_string(*v) +
                            " after its write of " + std::to_string(it.Wrote) + " (step " + std::to_string(it.WroteAt) +
                            ") was done at step " + std::to_string(it.DoneAt));
      } else if (const auto w = number(line, "rb wrote = ")) {
        for (TItem& it : item) it = {*w, step, -1};
      }
    }
    return r;
  };
  EXPECT_TRUE(admintest::WaitFor([&] { return readBack().All >= readBacks; }, 60000 + static_cast<int>(readBacks) * 30))
      << readBack().All << " read-backs\n" << Tail("readback.out") << writer.Err();
  const TReadBacks r = readBack();
  std::printf("%zu read-backs, %zu of another value\n", r.All, r.Older.size());
  std::string older;
  for (size_t i = 0; i < r.Older.size() && i < 20; ++i) older += r.Older[i] + "\n";
  EXPECT_TRUE(r.Older.empty()) << r.Older.size() << " of " << r.All << " read-backs showed another value:\n" << older;
}

void ClientFaults::HangingServiceHoldsNoStart() {
  // The client names a machine whose administration port takes its
  // connections and never answers.
  const TMachine hanging{"h", "127.0.0.4"};
  qk5run_test::CMutePort mute(hanging.Address, std::stoi(adminPort_));
  reader1 = StartOn(kClients, "pace_client.qk", "pace.out", "",
                    {{"'127.0.0.2'", "'" + hanging.Address + "'"}, {"ITEMS\n", ""}, {"WRITES\n", ""}});
  ExpectFirstStepSoon("pace.out");
  EXPECT_GT(mute.Accepted(), 0u) << "the section was not looked for there";
  // It runs its steps on while the look-up hangs.
  const size_t steps = Counts("pace.out", "pace step = ").size();
  EXPECT_TRUE(admintest::WaitFor([&] { return Counts("pace.out", "pace step = ").size() >= steps + 10; }))
      << Tail("pace.out");
}

void ClientFaults::HangingServiceLookedForAtItsPace() {
  // pace_client.qk's polling delay; the look-ups counted.
  constexpr int kPollingMs = 1000, kLookUps = 6;
  TMachine hanging{"h", "127.0.0.4"};
  hanging.Env = {{"QK_DATA_ADDRESS", hanging.Address}};
  auto mute = std::make_unique<qk5run_test::CMutePort>(hanging.Address, std::stoi(adminPort_));
  reader1 = StartOn(kClients, "pace_client.qk", "pace.out", "",
                    {{"'127.0.0.2'", "'" + hanging.Address + "'"}, {"ITEMS\n", ""}, {"WRITES\n", ""}});
  ASSERT_TRUE(admintest::WaitFor([&] { return mute->Accepted() > 0; })) << Tail("pace.out") << reader1.Err();
  // Each look-up waits for the silent service as long as the input
  // time-out, and the next one comes a polling delay after the last began,
  // beside it: neither the service's silence slows them nor do they come
  // faster.
  const size_t first = mute->Accepted();
  const auto since = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] { return mute->Accepted() >= first + kLookUps; })) << mute->Accepted() - first;
  const long took = MsSince(since);
  std::printf("%d look-ups of the hanging service in %ld ms\n", kLookUps, took);
  EXPECT_LE(took, testkit::ScaledMs(2 * kLookUps * kPollingMs)) << "the look-ups are slower than the polling delay";
  // The jitter shortens a polling delay by a tenth at most.
  EXPECT_GE(took, (kLookUps - 1) * kPollingMs * 9 / 10) << "the look-ups are faster than the polling delay";

  // The real service and its server come: the section reads at the next
  // poll.
  mute.reset();
  serviceA = StartMachineService(hanging);
  copyA = StartRunning(hanging, "pace_server.qk", "pace_server.out", PaceEdits().Server);
  ASSERT_FALSE(HasFailure());
  const auto served = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("pace.out", "pace count = ", 0, 3); }))
      << Tail("pace.out") << reader1.Err();
  // A moment for the server to register its section, a poll and the
  // opening.
  EXPECT_LE(MsSince(served), testkit::ScaledMs(5 * kPollingMs)) << Tail("pace.out");
  // The log told the section's loss once, however many polls found
  // nothing (the look-up's line and the one that no server answered), and
  // once that it reads again.
  const std::vector<std::string> lines = SectionLogLines("pace.out", "pace_client.plant");
  EXPECT_LE(lines.size(), 3u) << Joined(lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::string::npos, lines.back().find(qk5run_test::kServerBack)) << Joined(lines);
}

void ClientFaults::ResettingConnectionAtTheStart() {
  // pace_client.qk's polling delay; the connections reset, and at which
  // turn of the client's.
  constexpr int kPollingMs = 1000, kResets = 3, kConnectionRequestTurn = 5;
  // The server runs on machine A behind relays of no delay on the machine
  // the client names, one for the service's port and one for the data
  // server's, which resets.
  TRelayed relayed;
  RelayedServer(relayed);
  qk5run_test::TLinkModel direct;
  direct.OneWayMs = direct.JitterMs = 0;
  direct.LossRate = 0;
  qk5run_test::TLinkModel resetting = direct;
  resetting.ResetAtClientTurn = kConnectionRequestTurn;
  resetting.ResetConnections = kResets;
  qk5run_test::CLossyRelay admin, data;
  ASSERT_TRUE(admin.Start(kRelayMachine.Address, kMachineA.Address, {relayed.AdminPort}, direct)) << admin.Error();
  ASSERT_TRUE(data.Start(kRelayMachine.Address, kMachineA.Address, {relayed.DataPort}, resetting)) << data.Error();
  serviceA = StartMachineService(relayed.Server);
  copyA = StartRunning(relayed.Server, "pace_server.qk", "pace_server.out", relayed.Edits.Server);
  ASSERT_FALSE(HasFailure());
  reader1 = StartOn(kClients, "pace_client.qk", "pace.out", "", relayed.Edits.Client);
  ASSERT_TRUE(admintest::WaitFor([&] {
    const std::string t = Text("pace.out");
    return t.find("pace step = ") != std::string::npos || t.find(qk5run_test::kStartFailed) != std::string::npos;
  })) << Tail("pace.out") << reader1.Err();
  ASSERT_EQ(std::string::npos, Text("pace.out").find(qk5run_test::kStartFailed)) << Text("pace.out") << reader1.Err();
  EXPECT_GT(data.Resets(), 0u) << "no connection was reset";
  // Once the resets end the section reads at a poll.
  ASSERT_TRUE(admintest::WaitFor([&] { return data.Resets() >= kResets; })) << Tail("pace.out") << reader1.Err();
  const auto answered = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("pace.out", "pace count = ", 0, 3); }))
      << Tail("pace.out") << reader1.Err();
  EXPECT_LE(MsSince(answered), testkit::ScaledMs(5 * kPollingMs)) << Tail("pace.out");
  // The start warned of the loss; the log told it once (the lost
  // connection and the line that no server answered), and once that it
  // reads again.
  EXPECT_NE(std::string::npos, reader1.Err().find(": warning: pace_client.plant")) << reader1.Err();
  const std::vector<std::string> lines = SectionLogLines("pace.out", "pace_client.plant");
  EXPECT_LE(lines.size(), 3u) << Joined(lines);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::string::npos, lines.back().find(qk5run_test::kServerBack)) << Joined(lines);
}

void ClientFaults::SlowLinkIsRead(int pollingDelayS) {
  constexpr int kReadWithinMs = 30000;
  // Every answer 2 s late, nothing lost.
  qk5run_test::TLinkModel slow;
  slow.OneWayMs = 1000;
  slow.JitterMs = 0;
  slow.LossRate = 0;
  qk5run_test::CLossyRelay relay;
  TRelayed relayed;
  ASSERT_NO_FATAL_FAILURE(StartRelay(relay, slow, relayed));
  serviceA = StartMachineService(relayed.Server);
  copyA = StartRunning(relayed.Server, "pace_server.qk", "pace_server.out", relayed.Edits.Server);
  ASSERT_FALSE(HasFailure());
  const auto started = Clock::now();
  TEdits client = relayed.Edits.Client;
  client.push_back({"polling_delay = 1;", "polling_delay = " + std::to_string(pollingDelayS) + ";"});
  reader1 = StartOn(kClients, "pace_client.qk", "pace.out", "", client);
  EXPECT_TRUE(admintest::WaitFor([&] { return Rises("pace.out", "pace count = ", 0, 2); }, testkit::ScaledMs(kReadWithinMs)))
      << Tail("pace.out") << reader1.Err();
  std::printf("read %ld ms after the start\n", MsSince(started));
  const std::vector<std::string> lines = SectionLogLines("pace.out", "pace_client.plant");
  const auto backs = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find(qk5run_test::kServerBack) != std::string::npos;
  });
  EXPECT_LE(lines.size() - static_cast<size_t>(backs), 2u) << Joined(lines);
  EXPECT_LE(backs, 1) << Joined(lines);
}

void ClientFaults::MixedNeighboursEachByItsOwnTimeOuts() {
  // The healthy section's first value: the start's second for the slow and
  // the hanging section's look-ups, the compile and the start under the
  // sanitizers (about 1.4 s on a quiet machine, 1.8 s beside three more
  // test programs), never the input time-out of the silent one.
  constexpr int kFirstValueWithinMs = 2500, kSlowReadWithinMs = 30000;
  constexpr const char* kOut = "mixed.out";
  // The slow server: machine A behind the relay, every answer 1.6 s late
  // (a look-up there takes three round trips under the site key: the
  // link's handshake, the versions, the look-up; within the input
  // time-out), its count named apart from the healthy server's.
  qk5run_test::TLinkModel slow;
  slow.OneWayMs = 800;
  slow.JitterMs = 0;
  slow.LossRate = 0;
  qk5run_test::CLossyRelay relay;
  TRelayed relayed;
  ASSERT_NO_FATAL_FAILURE(StartRelay(relay, slow, relayed));
  TEdits slowServer = relayed.Edits.Server;
  slowServer.push_back({"count", "slow_count"});
  serviceA = StartMachineService(relayed.Server);
  copyA = StartRunning(relayed.Server, "pace_server.qk", "slow_server.out", slowServer);
  // The healthy server on machine B.
  serviceB = StartMachineService(kMachineB);
  copyB = StartRunning(kMachineB, "pace_server.qk", "healthy_server.out", PaceEdits().Server);
  // The silent one: its service lists its section (a client read it),
  // then its program stands still, so that its data port accepts and
  // never answers.
  const TMachine silent{"s", "127.0.0.5"};
  ChildProgram silentService = StartMachineService(silent);
  ChildProgram silentServer = StartRunning(silent, "pace_server.qk", "silent_server.out", PaceEdits().Server);
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(ExpectPaceServed(silent));
  silentServer.Signal(SIGSTOP);
  qk5run_test::CMutePort hanging("127.0.0.6", std::stoi(adminPort_));

  const auto started = Clock::now();
  reader1 = StartOn(kClients, "mixed_neighbours.qk", kOut);
  const auto readFrom = [&](const char* count) {
    const std::vector<double> counts = Counts(kOut, count);
    return !counts.empty() && counts.back() > 0;
  };
  EXPECT_TRUE(admintest::WaitFor([&] { return readFrom("mixed count = "); })) << Tail(kOut) << reader1.Err();
  const long firstValue = MsSince(started);
  EXPECT_TRUE(admintest::WaitFor([&] { return readFrom("mixed slow count = "); },
                                 testkit::ScaledMs(kSlowReadWithinMs)))
      << Tail(kOut) << reader1.Err();
  const long slowRead = MsSince(started);
  std::printf("the healthy section read %ld ms after the start, the slow one %ld ms\n", firstValue, slowRead);
  EXPECT_LE(firstValue, testkit::ScaledMs(kFirstValueWithinMs)) << Text(kOut).substr(0, 4000);
  EXPECT_GT(hanging.Accepted(), 0u) << "the hanging section was not looked for";
  // The lost servers' losses, each told once (its look-up or opening, and
  // the line that no server answered) however many polls met them.
  EXPECT_TRUE(admintest::WaitFor([&] {
    return !SectionLogLines(kOut, "mixed_neighbours.silent").empty() &&
           !SectionLogLines(kOut, "mixed_neighbours.hanging").empty();
  })) << Joined(SectionLogLines(kOut, "mixed_neighbours.silent"))
      << Joined(SectionLogLines(kOut, "mixed_neighbours.hanging"));
  // A few polls more.
  const size_t looked = hanging.Accepted();
  EXPECT_TRUE(admintest::WaitFor([&] { return hanging.Accepted() >= looked + 3; })) << Tail(kOut);
  for (const char* section : {"mixed_neighbours.silent", "mixed_neighbours.hanging"}) {
    const std::vector<std::string> lines = SectionLogLines(kOut, section);
    EXPECT_LE(lines.size(), 2u) << section << ":\n" << Joined(lines);
  }
  const std::vector<std::string> slowLines = SectionLogLines(kOut, "mixed_neighbours.slow");
  const auto backs = std::count_if(slowLines.begin(), slowLines.end(), [](const std::string& l) {
    return l.find(qk5run_test::kServerBack) != std::string::npos;
  });
  EXPECT_LE(slowLines.size() - static_cast<size_t>(backs), 2u) << Joined(slowLines);
  EXPECT_LE(backs, 1) << Joined(slowLines);
  EXPECT_TRUE(SectionLogLines(kOut, "mixed_neighbours.plant").empty())
      << Joined(SectionLogLines(kOut, "mixed_neighbours.plant"));
  silentServer.Signal(SIGCONT);
}

void ClientFaults::HangingNeighboursHoldNoOtherSection() {
  // Four polls of the hanging sections.
  constexpr int kPollingMs = 5000, kPolls = 4;
  constexpr int kFirstValueWithinMs = 1000;
  qk5run_test::CMutePort mute1("127.0.0.4", std::stoi(adminPort_)), mute2("127.0.0.5", std::stoi(adminPort_));
  serviceA = StartMachineService(kMachineA);
  copyA = StartRunning(kMachineA, "pace_server.qk", "pace_server.out", PaceEdits().Server);
  ASSERT_FALSE(HasFailure());
  reader1 = StartOn(kClients, "hanging_neighbours.qk", "client.out");
  ASSERT_TRUE(admintest::WaitFor([&] { return Text("client.out").find("neighbour step = ") != std::string::npos; }))
      << Text("client.out") << reader1.Err();
  const auto firstStep = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] {
    const std::vector<double> counts = Counts("client.out", "neighbour count = ");
    return !counts.empty() && counts.back() > 0;
  })) << Tail("client.out") << reader1.Err();
  const long firstValue = MsSince(firstStep);
  std::printf("first value %ld ms after the first step\n", firstValue);
  EXPECT_LE(firstValue, testkit::ScaledMs(kFirstValueWithinMs)) << Tail("client.out") << reader1.Err();
  EXPECT_GT(mute1.Accepted(), 0u);
  EXPECT_GT(mute2.Accepted(), 0u);
  // The hanging sections are looked for poll after poll.
  const size_t looked = mute1.Accepted();
  EXPECT_TRUE(admintest::WaitFor([&] { return mute1.Accepted() >= looked + kPolls; },
                                 testkit::ScaledMs(2 * kPolls * kPollingMs)))
      << mute1.Accepted() - looked;
  for (const char* section : {"hanging_neighbours.north", "hanging_neighbours.south"}) {
    const std::vector<std::string> lines = SectionLogLines("client.out", section);
    EXPECT_FALSE(lines.empty()) << section << " was not logged";
    EXPECT_LE(lines.size(), 2u) << section << ":\n" << Joined(lines);
  }
  EXPECT_TRUE(SectionLogLines("client.out", "hanging_neighbours.plant").empty())
      << Joined(SectionLogLines("client.out", "hanging_neighbours.plant"));
}

void ClientFaults::ArrayWriterKeepsItsPaceThroughLosses() {
  // array_writer.qk's time step; the losses, every other one a kill (the
  // server restarted) and a stop past the client's input time-out.
  constexpr int kStepMs = 250, kLosses = 10;
  constexpr const char* kSection = "array_writer.plant";
  constexpr const char* kAt = "array at =";
  const TEdits server = {{"ITEMS\n", "    a : array[1..5000] of real {init_value = 0};\n"}};
  const TEdits client = {{"ITEMS\n", "    a : array[1..5000] of real;\n"}};
  serviceA = StartMachineService(kMachineA);
  copyA = StartRunning(kMachineA, "pace_server.qk", "pace_server.out", server);
  ASSERT_FALSE(HasFailure());
  writer = StartOn(kClients, "array_writer.qk", "array.out", "", client);
  ASSERT_TRUE(admintest::WaitFor([&] { return Rises("array.out", "array count = ", 0, 3); }))
      << Tail("array.out") << writer.Err();
  // The network reports of the section: its losses and its returns.
  const auto reports = [&](bool back) {
    size_t n = 0;
    for (const std::string& line : SectionLogLines("array.out", kSection))
      if ((line.find(qk5run_test::kServerBack) != std::string::npos) == back) ++n;
    return n;
  };
  const size_t firstStep = Counts("array.out", kAt).size();
  for (int loss = 0; loss < kLosses; ++loss) {
    SCOPED_TRACE("loss " + std::to_string(loss + 1));
    const size_t lost = reports(false), back = reports(true);
    const bool kill = loss % 2 == 0;
    if (kill) {
      copyA.Signal(SIGKILL);
      copyA.Wait();
    } else {
      copyA.Signal(SIGSTOP);
    }
    ASSERT_TRUE(admintest::WaitFor([&] { return reports(false) > lost; })) << Tail("array.out") << writer.Err();
    if (kill)
      copyA = StartRunning(kMachineA, "pace_server.qk", "pace_server.out", server);
    else
      copyA.Signal(SIGCONT);
    ASSERT_FALSE(HasFailure());
    const size_t counts = Counts("array.out", "array count = ").size();
    ASSERT_TRUE(admintest::WaitFor(
        [&] { return reports(true) > back && Rises("array.out", "array count = ", counts, 2); }))
        << Tail("array.out") << writer.Err();
  }
  // The steps' times by the client's own clock: no gap longer than two
  // periods.
  const std::vector<double> at = Counts("array.out", kAt);
  double longest = 0;
  size_t longestAt = 0, over = 0;
  for (size_t i = firstStep + 1; i < at.size(); ++i) {
    const double gap = at[i] - at[i - 1];
    if (gap > 2 * kStepMs) ++over;
    if (gap > longest) longest = gap, longestAt = i;
  }
  std::printf("%zu steps, the longest gap %.0f ms (step %zu), %zu over %d ms\n", at.size() - firstStep, longest,
              longestAt, over, 2 * kStepMs);
  EXPECT_LE(longest, testkit::ScaledMs(2 * kStepMs)) << over << " gaps over two periods";
  // Each loss is one error line of the section, each return one message.
  const std::string out = Text("array.out");
  const std::string comm = std::string("Chyba komunikace: ") + kSection + ", ";
  size_t errors = 0, messages = 0;
  std::string shown;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(comm) == std::string::npos) continue;
    (line.rfind("E ", 0) == 0 ? errors : messages) += 1;
    if (shown.size() < 4000) shown += line + "\n";
  }
  std::printf("%zu error lines and %zu messages of the section's items\n", errors, messages);
  EXPECT_GE(errors, 1u) << "no loss was logged";
  EXPECT_LE(errors, static_cast<size_t>(kLosses)) << shown;
  EXPECT_LE(messages, static_cast<size_t>(kLosses)) << shown;
}

void ClientFaults::OtherSiteKeyHoldsNoStart() {
  TMachine server = kMachineA;
  server.Env = {{"QK_LINK_KEY", "4+yJL56lKGfQjubvwfbp1pLaQ0yTSZIDiZBOGfuc0EU="}};
  serviceA = StartMachineService(server);
  copyA = StartRunning(server, "pace_server.qk", "pace_server.out", PaceEdits().Server);
  ASSERT_FALSE(HasFailure());
  TMachine client = kClients;
  client.Env = {{"QK_LINK_KEY", "8rrsKdiQuc4hoxVaZgq4NyB3BlBijfVKYupbtz1zOPM="}};
  reader1 = StartOn(client, "pace_client.qk", "pace.out", "", {{"ITEMS\n", ""}, {"WRITES\n", ""}});
  ASSERT_TRUE(
      admintest::WaitFor([&] { return Text("pace.out").find(qk5run_test::kCompileStart) != std::string::npos; }))
      << Text("pace.out") << reader1.Err();
  // The client's look-up is refused at once, with a line at both ends.
  const auto compiling = Clock::now();
  constexpr int kRefusedWithinMs = 1000;
  constexpr const char* kOtherKey = "another site key";
  EXPECT_TRUE(admintest::WaitFor([&] {
    return reader1.Err().find(kOtherKey) != std::string::npos && serviceA.Err().find(kOtherKey) != std::string::npos;
  })) << "client: " << reader1.Err() << "\nservice: " << serviceA.Err();
  EXPECT_LE(MsSince(compiling), testkit::ScaledMs(kRefusedWithinMs));
  ExpectFirstStepSoon("pace.out");
}

// A site key at one end only: a client without it at a service and a
// server with it, and a client with it at a service and a server whose
// environment lost it. Each end says which end lacks the key.
void ClientFaults::MissingSiteKeyIsNamedAtBothEnds() {
  constexpr const char* kKey = "ptsHggyoufJ9qYEPbHoyRUY1+S5/YY6cAD5uOkrChbc=";
  const struct {
    const char* Name;
    bool ServerKeyed;
    const char* AtClient;
    const char* AtService;
  } cases[] = {
      {"a client without the key", true, "but this program has no site key (QK_LINK_KEY is not set",
       "the peer does not open with a site key's hello"},
      {"a service and a server without the key", false, "the peer has no site key (QK_LINK_KEY is not set",
       "but this program has no site key (QK_LINK_KEY is not set"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string out = "pace-" + std::to_string(++n) + ".out";
    TMachine server = kMachineA, client = kClients;
    (c.ServerKeyed ? server : client).Env = {{"QK_LINK_KEY", kKey}};
    serviceA = StartMachineService(server);
    copyA = StartRunning(server, "pace_server.qk", "pace_server-" + out, PaceEdits().Server);
    reader1 = StartOn(client, "pace_client.qk", out, "", {{"ITEMS\n", ""}, {"WRITES\n", ""}});
    EXPECT_TRUE(admintest::WaitFor([&] {
      return reader1.Err().find(c.AtClient) != std::string::npos && serviceA.Err().find(c.AtService) != std::string::npos;
    })) << "client: " << reader1.Err() << "\nservice: " << serviceA.Err();
    ExpectFirstStepSoon(out);
    for (ChildProgram* p : {&reader1, &copyA, &serviceA}) {
      p->Signal(SIGTERM);
      EXPECT_EQ(0, p->Wait()) << p->Err();
    }
  }
}

void ClientFaults::OtherLinkVersionIsRefusedNamingBoth() {
  constexpr const char* kKey = "QPTdIDB0Il3jCQGD0AuOw27Nxl3pArmzXpsLByCFBHY=";
  TMachine server = kMachineA;
  server.Env = {{"QK_LINK_KEY", kKey}};
  serviceA = StartMachineService(server);
  copyA = StartRunning(server, "pace_server.qk", "pace_server.out", PaceEdits().Server);
  ASSERT_FALSE(HasFailure());
  TMachine client = kClients;
  client.Env = {{"QK_LINK_KEY", kKey}, {"QK_LINK_TEST_HELLO_VERSION", "4"}};
  reader1 = StartOn(client, "pace_client.qk", "pace.out", "", {{"ITEMS\n", ""}, {"WRITES\n", ""}});
  const std::string theirs = "link version 3, this program link version 4";
  const std::string ours = "link version 4, this program link version 3";
  EXPECT_TRUE(admintest::WaitFor([&] {
    return reader1.Err().find(theirs) != std::string::npos && serviceA.Err().find(ours) != std::string::npos;
  })) << "client: " << reader1.Err() << "\nservice: " << serviceA.Err();
  ExpectFirstStepSoon("pace.out");
}

// A relay that hands a site's client to another server of the site: the
// client names machine A through a relay (which A's settings name), and
// writes and calls; the relay then carries its new connections to machine
// B, which runs the same application. B refuses the client before
// anything is carried, with a line at both ends: B stores none of its
// writes and runs none of its calls.
TEST_F(ClientFaults, AClientHandedToAnotherServerOfTheSiteIsRefusedThereWithALineAtBothEnds) {
  const char* kRelay = "127.0.0.4";
  const int admin = std::stoi(adminPort_);
  const int data = static_cast<int>(admintest::FreeLoopbackPort(static_cast<DWORD>(admin)));
  linkEnv = {{"QK_LINK_KEY", "Eg38KdNQiqLMCuoXt15C054cm3/r+93qnoVU6NlnvPc="}};
  TMachine named = kMachineA, other = kMachineB;
  named.Env = {{"QK_DATA_ADDRESS", kMachineA.Address}, {"QK_LINK_ALIASES", kRelay}};
  other.Env = {{"QK_DATA_ADDRESS", kMachineB.Address}};
  const std::string allow = "default_access_policy = allow;";
  const TEdits port = {{allow, allow + "\n    server_port = " + std::to_string(data) + ";"}};
  serviceA = StartMachineService(named);
  copyA = StartRunning(named, "named_server.qk", "a.out", port);
  serviceB = StartMachineService(other);
  copyB = StartRunning(other, "named_server.qk", "b.out", port);
  ASSERT_FALSE(HasFailure());
  const qk5run_test::TLinkModel clean{0, 0, 0.0};
  qk5run_test::CLossyRelay toNamed, toOther;
  ASSERT_TRUE(toNamed.Start(kRelay, kMachineA.Address, {admin, data}, clean)) << toNamed.Error();
  writer = StartOn(kClients, "named_client.qk", "client.out", "", {{"'127.0.0.1'", std::string("'") + kRelay + "'"}});
  const auto done = [&] {
    const std::vector<TWrite> w = Writes("client.out");
    return static_cast<size_t>(std::count_if(w.begin(), w.end(), Done));
  };
  ASSERT_TRUE(admintest::WaitFor([&] { return done() >= 3 && Counts("client.out", kCallDone).size() >= 3; }))
      << Tail("client.out") << writer.Err() << serviceA.Err();
  EXPECT_FALSE(Counts("a.out", kRan).empty()) << Tail("a.out");

  // The relay's new connections go to machine B.
  toNamed.Stop();
  ASSERT_TRUE(toOther.Start(kRelay, kMachineB.Address, {admin, data}, clean)) << toOther.Error();
  const std::string atServer = std::string("names the server at ") + kRelay + ", which is not this server";
  const std::string atClient = std::string("it is not the server at ") + kRelay + " that this program names";
  EXPECT_TRUE(admintest::WaitFor([&] {
    return (serviceB.Err().find(atServer) != std::string::npos || copyB.Err().find(atServer) != std::string::npos) &&
           writer.Err().find(atClient) != std::string::npos;
  })) << "client: " << writer.Err() << "\nservice B: " << serviceB.Err() << "\nserver B: " << copyB.Err();
  // The client polls on (a poll a second) and is refused each time.
  const size_t steps = Counts("client.out", kWrote).size();
  EXPECT_TRUE(admintest::WaitFor([&] { return Counts("client.out", kWrote).size() >= steps + 8; })) << Tail("client.out");
  EXPECT_GT(toOther.Connections(admin) + toOther.Connections(data), 0u);
  const std::vector<double> written = Counts("b.out", "named written = ");
  ASSERT_FALSE(written.empty()) << Tail("b.out");
  EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](double v) { return v == 0; })) << Tail("b.out");
  EXPECT_EQ(0u, Counts("b.out", kRan).size()) << Tail("b.out");
}

void ClientFaults::ExpectFirstStepSoon(const std::string& out) {
  constexpr int kFirstStepWithinMs = 2000;
  ASSERT_TRUE(admintest::WaitFor([&] { return Text(out).find(qk5run_test::kCompileStart) != std::string::npos; }))
      << Text(out) << reader1.Err();
  const auto started = Clock::now();
  EXPECT_TRUE(admintest::WaitFor([&] { return Text(out).find("pace step = ") != std::string::npos; }));
  EXPECT_LE(MsSince(started), testkit::ScaledMs(kFirstStepWithinMs)) << Text(out);
}

TEST_P(ClientFaultCase, TheClientRunsOn) { (this->*GetParam().Run)(); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientFaultCase,
    ::testing::Values(TClientFault{"FirstServersDownAndSilent", &ClientFaults::FirstServersSilentWithInputTimeout},
                      TClientFault{"FirstServersDownAndSilentWithoutInputTimeout",
                                   &ClientFaults::FirstServersSilentWithoutInputTimeout},
                      TClientFault{"FailedCallToAKilledServer", &ClientFaults::FailedCallRunsOn},
                      TClientFault{"FailedCallsNeverRunLater", &ClientFaults::FailedCallsNeverRunLater},
                      TClientFault{"ServerStepSeenWhole", &ClientFaults::ServerStepSeenWhole},
                      TClientFault{"StoppedServerKeepsThePace", &ClientFaults::StoppedServerKeepsThePace},
                      TClientFault{"SlowLossyLinkKeepsThePace", &ClientFaults::SlowLossyLinkKeepsThePace},
                      TClientFault{"SilentServerLeftForTheNext", &ClientFaults::SilentServerLeftForTheNext},
                      TClientFault{"NewValueEverySecond", &ClientFaults::NewValueEverySecondInShortRuns},
                      TClientFault{"HealthyServerKeptWithAOneSecondInputTimeout",
                                   &ClientFaults::HealthyServerKeptHalfAMinute},
                      TClientFault{"WriterReadsBackItsConfirmedWrites", &ClientFaults::WriterReadsBackAThousandTimes},
                      TClientFault{"HangingServiceHoldsNoStart", &ClientFaults::HangingServiceHoldsNoStart},
                      TClientFault{"HangingServiceLookedForAtItsPace",
                                   &ClientFaults::HangingServiceLookedForAtItsPace},
                      TClientFault{"ResettingConnectionAtTheStart", &ClientFaults::ResettingConnectionAtTheStart},
                      TClientFault{"OtherSiteKeyHoldsNoStart", &ClientFaults::OtherSiteKeyHoldsNoStart},
                      TClientFault{"OtherLinkVersionIsRefusedNamingBoth",
                                   &ClientFaults::OtherLinkVersionIsRefusedNamingBoth},
                      TClientFault{"MissingSiteKeyIsNamedAtBothEnds", &ClientFaults::MissingSiteKeyIsNamedAtBothEnds},
                      TClientFault{"HangingNeighboursHoldNoOtherSection",
                                   &ClientFaults::HangingNeighboursHoldNoOtherSection},
                      TClientFault{"SlowLinkIsRead", &ClientFaults::SlowLinkIsReadPollingEveryFiveSeconds},
                      TClientFault{"SlowLinkIsReadPollingEverySecond", &ClientFaults::SlowLinkIsReadPollingEverySecond},
                      TClientFault{"MixedNeighboursEachByItsOwnTimeOuts",
                                   &ClientFaults::MixedNeighboursEachByItsOwnTimeOuts},
                      TClientFault{"ArrayWriterKeepsItsPaceThroughLosses",
                                   &ClientFaults::ArrayWriterKeepsItsPaceThroughLosses}),
    [](const ::testing::TestParamInfo<TClientFault>& info) { return std::string(info.param.Name); });

// A writer that has never reached its server: nothing listens at the
// servers' addresses; the first one's service takes connections and never
// answers; it has another site key; it speaks the previous release's
// link. Each write the writer makes is told failed at the step after it,
// none done or unknown, and the writer runs on.
struct TNeverReached {
  const char* Name;
  // The first server's machine: nothing (none), a port that never answers
  // (mute), or its service and the serving copy with these settings.
  enum { kNone, kMute, kServed } Server;
  std::vector<std::pair<std::string, std::string>> ServerEnv, WriterEnv;
};

void PrintTo(const TNeverReached& c, std::ostream* os) { *os << c.Name; }

class NeverReachedWriter : public ClientFaults, public ::testing::WithParamInterface<TNeverReached> {};

TEST_P(NeverReachedWriter, ReadsEachOfItsWritesFailedAtTheNextStep) {
  // The writes the case reads, after the first one, which its start may
  // take before the section's first look-up.
  constexpr size_t kWrites = 12;
  const TNeverReached& c = GetParam();
  std::unique_ptr<qk5run_test::CMutePort> mute;
  if (c.Server == TNeverReached::kMute)
    mute = std::make_unique<qk5run_test::CMutePort>(kMachineA.Address, std::stoi(adminPort_));
  if (c.Server == TNeverReached::kServed) {
    TMachine server = kMachineA;
    server.Env = c.ServerEnv;
    serviceA = StartMachineService(server);
    copyA = StartOn(server, "pair_a.qk", "a.out", kCopyIdA);
    ASSERT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kCopy, 0, 3); })) << copyA.Err();
  }
  TMachine client = kClients;
  client.Env = c.WriterEnv;
  writer = StartOn(client, "pair_writer.qk", "writer.out");
  ASSERT_TRUE(admintest::WaitFor([&] { return Writes().size() >= kWrites + 1; })) << Tail("writer.out") << writer.Err();
  const std::vector<TWrite> w = Writes();
  for (size_t i = 1; i < w.size(); ++i)
    EXPECT_TRUE(Failed(w[i]) && !Done(w[i]) && !Unknown(w[i]))
        << "the write of " << w[i].Value << " ended with status " << w[i].Status << "\n" << AroundWrite(w[i].Value);
  if (mute != nullptr) {
    EXPECT_GT(mute->Accepted(), 0u) << "the section was not looked for there";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeverReachedWriter,
    ::testing::Values(
        TNeverReached{"NothingListens", TNeverReached::kNone, {}, {}},
        TNeverReached{"ItsServiceNeverAnswers", TNeverReached::kMute, {}, {}},
        TNeverReached{"ItsServerHasAnotherSiteKey",
                      TNeverReached::kServed,
                      {{"QK_LINK_KEY", "4+yJL56lKGfQjubvwfbp1pLaQ0yTSZIDiZBOGfuc0EU="}},
                      {{"QK_LINK_KEY", "8rrsKdiQuc4hoxVaZgq4NyB3BlBijfVKYupbtz1zOPM="}}},
        TNeverReached{"ItsServerRunsThePreviousRelease",
                      TNeverReached::kServed,
                      {{"QK_LINK_KEY", "8rrsKdiQuc4hoxVaZgq4NyB3BlBijfVKYupbtz1zOPM="},
                       {"QK_LINK_TEST_HELLO_VERSION", "1"}},
                      {{"QK_LINK_KEY", "8rrsKdiQuc4hoxVaZgq4NyB3BlBijfVKYupbtz1zOPM="}}}),
    [](const ::testing::TestParamInfo<TNeverReached>& info) { return std::string(info.param.Name); });

// The long forms of three of the table's cases.
TEST_F(ClientFaults, SLOW_TwentyRunsOfAMinuteReadANewValueEverySecond) { NewValueEverySecond(20, 60000); }
TEST_F(ClientFaults, SLOW_AHealthyServerIsKeptFiveMinutesWithAOneSecondInputTimeout) {
  stopAfterSeconds = 600;
  HealthyServerKept(300000);
}
TEST_F(ClientFaults, SLOW_TenThousandReadBacksOfAWriterShowItsConfirmedWrites) { WriterReadsBackItsWrites(10000); }

// Watches the outputs of the two copies, from its own thread, for the
// lines the active copy writes at each step, and keeps the order in which
// the copies wrote them: two copies active at once alternate at every
// step, one copy taking over from the other changes once.
class CRoleWatch {
 public:
  CRoleWatch(std::vector<fs::path> outs, std::string mark) : outs_(std::move(outs)), mark_(std::move(mark)) {
    seen_.assign(outs_.size(), 0);
    thread_ = std::thread([this] { Run(); });
  }
  ~CRoleWatch() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // How often the copy whose lines come changed.
  size_t Changes() {
    std::lock_guard<std::mutex> g(lock_);
    size_t n = 0;
    for (size_t i = 1; i < order_.size(); ++i) n += order_[i] != order_[i - 1];
    return n;
  }

 private:
  void Run() {
    while (!done_) {
      for (size_t i = 0; i < outs_.size(); ++i) {
        std::stringstream t;
        t << std::ifstream(outs_[i]).rdbuf();
        const size_t n = Occurrences(t.str(), mark_);
        std::lock_guard<std::mutex> g(lock_);
        // A copy started anew writes a new output.
        if (n < seen_[i]) seen_[i] = 0;
        for (; seen_[i] < n; ++seen_[i]) order_.push_back(i);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::vector<fs::path> outs_;
  std::string mark_;
  std::vector<size_t> seen_;
  std::vector<size_t> order_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::mutex lock_;
};

enum class TFault {
  StalledCopy,
  StalledCopyWithWaitingWrites,
  PrimaryRestarted,
  PrimaryRestartedBesideASlowService,
  ActiveServiceKilled,
  ActiveServiceHangs,
  PassiveServiceKilled,
  PassiveServiceStopped,
  ServiceLinkCut,
  ServicesThroughTunnel,
  ServicesThroughSocat,
  WholeLinkHeld,
  WholeLinkHeldUntilBothServe,
  WholeLinkHeldWithAWriterOnEachCopy,
  ImpostorCutOffMeetsThePair,
  ImpostorJoinsTheLivePair,
  EveryConnectionReset,
  OneWayCut,
  ServicesThroughTunnelWithoutRelays,
  ServingCopyKilledAgainAndAgain,
  SiteKeyChanged
};
struct TFaultCase {
  const char* Name;
  TFault Fault;
};

class PairFaults : public SyncPair, public ::testing::WithParamInterface<TFaultCase> {
 protected:
  // Copy A, ranked primary, alone turns active; copy B, ranked backup,
  // joins it passive and holds its values; the writer's writes are done.
  void StartPairAndWriter() {
    if (GetParam().Fault == TFault::ServiceLinkCut) {
      const char* servicePort = std::getenv("QK_SYNC_PORT");
      ASSERT_NE(nullptr, servicePort);
      // Service A, of the lower address, opens the connection both keep,
      // through the link; service B's own attempts find no listener, as
      // they would find the link down.
      const DWORD own = static_cast<DWORD>(std::atoi(servicePort));
      const DWORD through = admintest::FreeLoopbackPort(own);
      DWORD nowhere = admintest::FreeLoopbackPort(own);
      while (nowhere == through) nowhere = admintest::FreeLoopbackPort(own);
      syncPeerPort = {{kMachineA.Name, static_cast<int>(through)}, {kMachineB.Name, static_cast<int>(nowhere)}};
      link = std::make_unique<CServiceLink>(std::vector<CServiceLink::TEnd>{{kMachineB.Address, kMachineA.Address}},
                                            static_cast<int>(through), static_cast<int>(own));
    }
    if (GetParam().Fault == TFault::ServicesThroughTunnel || GetParam().Fault == TFault::ServicesThroughSocat ||
        NoRelays()) {
      ASSERT_NO_FATAL_FAILURE(StartSyncTunnel(GetParam().Fault == TFault::ServicesThroughSocat));
    }
    // The tunnel as a pair set up before the relays' setting has it.
    if (NoRelays()) syncRelays.clear();
    if (Impostor()) {
      const char* servicePort = std::getenv("QK_SYNC_PORT");
      ASSERT_NE(nullptr, servicePort);
      // The second copy's service reaches the pair's services only over a
      // link, from its own address, with the pair's site key.
      const DWORD own = static_cast<DWORD>(std::atoi(servicePort));
      const DWORD through = admintest::FreeLoopbackPort(own);
      syncPeerPort = {{kImpostor.Name, static_cast<int>(through)}};
      link = std::make_unique<CServiceLink>(
          std::vector<CServiceLink::TEnd>{{kMachineA.Address, kImpostor.Address},
                                          {kMachineB.Address, kImpostor.Address}},
          static_cast<int>(through), static_cast<int>(own));
    }
    // Every machine of the site with its current key.
    if (GetParam().Fault == TFault::SiteKeyChanged) linkEnv = {{"QK_LINK_KEY", kOldSiteKey}};
    TEdits editsA, editsB;
    if (GetParam().Fault == TFault::WholeLinkHeld || Split() || GetParam().Fault == TFault::EveryConnectionReset ||
        GetParam().Fault == TFault::OneWayCut) {
      ASSERT_NO_FATAL_FAILURE(StartLinkBetweenTheMachines(editsA, editsB));
    }
    // A service that stands still through a copy's start (a slow machine's
    // is seconds) is forgiven 10 s where the case stops one so.
    const DWORD softFailure =
        GetParam().Fault == TFault::PrimaryRestartedBesideASlowService ? 100 : kSoftFailureTicks;
    FastSync(kMachineA, softFailure);
    FastSync(kMachineB, softFailure);
    if (Impostor()) FastSync(kImpostor);
    serviceA = StartMachineService(kMachineA);
    serviceB = StartMachineService(kMachineB);
    // Where the copies of a split pair meet again, they are of one rank:
    // their negotiation numbers decide.
    const bool oneRank = Split();
    // The pair whose module callers call runs from one source.
    const bool calls = GetParam().Fault == TFault::EveryConnectionReset || GetParam().Fault == TFault::SiteKeyChanged;
    copyA = StartOn(kMachineA, calls ? "pair_link.qk" : "pair_a.qk", "a.out", kCopyIdA, editsA,
                    oneRank ? nullptr : "primary");
    ASSERT_TRUE(admintest::WaitFor([&] { return Rises("a.out", kCopy, 0, 3); })) << copyA.Err();
    copyB = StartOn(kMachineB, calls ? "pair_link.qk" : "pair_b.qk", "b.out", kCopyIdB, editsB,
                    oneRank ? nullptr : "backup");
    // Refused by each other's services, both copies serve alone.
    if (NoRelays()) return;
    ASSERT_TRUE(admintest::WaitFor([&] { return Rises("b.out", kHeld, 0, 2); }))
        << copyB.Err() << serviceA.Err() << serviceB.Err();
    // Where the case tells which copy shows each write, a write a second
    // leaves the copies' steps (five a second) room to show every value on
    // a loaded machine.
    const TEdits pace = GetParam().Fault == TFault::StalledCopyWithWaitingWrites
                            ? TEdits{{"timer = 0.5;", "timer = 1;"}}
                        : calls ? kLinkClient
                                : TEdits{};
    writer = StartOn(kClients, "pair_writer.qk", "writer.out", "", pace);
    ASSERT_TRUE(admintest::WaitFor([&] { return DoneFrom(0) >= 3; })) << Text("writer.out");
  }
  // Each machine's near and far port of the tunnel.
  using TTunnelEnds = std::vector<std::tuple<TMachine, DWORD, DWORD>>;
  // The services reach each other only through a tunnel the README
  // describes (stunnel, or socat's two ends a port), as its `[sync]` tunnel
  // carries them: each service opens its peer at a near end on the peer's
  // address, which carries the connection over TLS to the far end, which
  // hands it to the peer's service from the machine's own loopback address
  // (127.0.0.1, not the other machine's address).
  void StartSyncTunnel(bool socat) {
    const char* servicePort = std::getenv("QK_SYNC_PORT");
    ASSERT_NE(nullptr, servicePort);
    const DWORD own = static_cast<DWORD>(std::atoi(servicePort));
    std::vector<DWORD> ports = {own};
    while (ports.size() < 5) {
      const DWORD p = admintest::FreeLoopbackPort(own);
      if (std::find(ports.begin(), ports.end(), p) == ports.end()) ports.push_back(p);
    }
    const DWORD nearA = ports[1], nearB = ports[2], farA = ports[3], farB = ports[4];
    syncPeerPort = {{kMachineA.Name, static_cast<int>(nearB)}, {kMachineB.Name, static_cast<int>(nearA)}};
    // Each service's settings name the far end as its peer's relay.
    syncRelays = {{kMachineA.Name, kMachineB.Address + "=" + kFarEnd},
                  {kMachineB.Name, kMachineA.Address + "=" + kFarEnd}};
    const TTunnelEnds ends = {{kMachineA, nearA, farA}, {kMachineB, nearB, farB}};
    if (socat) {
      ASSERT_NO_FATAL_FAILURE(StartSocatEnds(ends, own));
      return;
    }
    const fs::path dir = folder / "stunnel";
    ASSERT_NO_FATAL_FAILURE(MakeTunnelCertificates(dir));
    std::ofstream conf(folder / "tunnel.conf");
    conf << "foreground = yes\npid =\ndebug = notice\n";
    for (const auto& [m, nearPort, farPort] : ends) {
      conf << "[to-" << m.Name << "]\nclient = yes\naccept = " << m.Address << ":" << nearPort
           << "\nconnect = " << m.Address << ":" << farPort << "\ncert = " << (dir / "client.pem").string()
           << "\nCAfile = " << (dir / "plant.crt").string() << "\nverifyPeer = yes\ncheckIP = " << m.Address << "\n";
      conf << "[sync-" << m.Name << "]\naccept = " << m.Address << ":" << farPort << "\nconnect = " << m.Address
           << ":" << own << "\ncert = " << (dir / "plant.pem").string() << "\nCAfile = " << (dir / "client.crt").string()
           << "\nverifyPeer = yes\n";
    }
    conf.close();
    tunnel.push_back(ChildProgram("/usr/bin/stunnel4", {(folder / "tunnel.conf").string()}, folder / "tunnel.txt"));
    ASSERT_TRUE(admintest::WaitFor(
        [&] { return tunnel.back().Err().find("Configuration successful") != std::string::npos; }))
        << tunnel.back().Err();
  }
  // The certificates of the README's tunnels in dir: the plant's
  // (plant.crt, with its key in plant.pem), which names the machines'
  // addresses the near ends connect to, and the client's (client.crt,
  // client.pem).
  void MakeTunnelCertificates(const fs::path& dir) {
    fs::create_directories(dir);
    const std::string make =
        "cd '" + dir.string() +
        "' && openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=plant -addext subjectAltName=IP:" +
        kMachineA.Address + ",IP:" + kMachineB.Address +
        " -keyout plant.key -out plant.crt >/dev/null 2>&1 && cat plant.crt plant.key > plant.pem && "
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=client -keyout client.key -out client.crt "
        ">/dev/null 2>&1 && cat client.crt client.key > client.pem";
    ASSERT_EQ(0, std::system(make.c_str())) << "openssl could not make the tunnel's certificates";
  }
  // The README's stunnel and socat lines, one process a port on each side: the far end
  // takes TLS with the plant's certificate and key (plant.pem) and wants the
  // client's (client.crt); the near end shows client.pem and wants the
  // plant's (plant.crt). The plant's certificate names the machines'
  // addresses, which the near ends connect to. Each end listens on its
  // machine's loopback address only.
  void StartSocatEnds(const TTunnelEnds& ends, DWORD own) {
    const fs::path dir = folder / "socat";
    ASSERT_NO_FATAL_FAILURE(MakeTunnelCertificates(dir));
    const std::string plant = (dir / "plant.pem").string(), plantCrt = (dir / "plant.crt").string();
    const std::string client = (dir / "client.pem").string(), clientCrt = (dir / "client.crt").string();
    for (const auto& [m, nearPort, farPort] : ends) {
      const std::string far = m.Address + ":" + std::to_string(farPort);
      tunnel.push_back(ChildProgram("/usr/bin/socat",
                                    {"-d", "-d",
                                     "OPENSSL-LISTEN:" + std::to_string(farPort) + ",bind=" + m.Address +
                                         ",fork,cert=" + plant + ",cafile=" + clientCrt,
                                     "TCP:" + m.Address + ":" + std::to_string(own)},
                                    dir / ("far-" + m.Name + ".txt")));
      tunnel.push_back(ChildProgram("/usr/bin/socat",
                                    {"-d", "-d",
                                     "TCP-LISTEN:" + std::to_string(nearPort) + ",bind=" + m.Address + ",fork",
                                     "OPENSSL:" + far + ",cert=" + client + ",cafile=" + plantCrt},
                                    dir / ("near-" + m.Name + ".txt")));
    }
    for (const ChildProgram& end : tunnel)
      ASSERT_TRUE(admintest::WaitFor([&] { return end.Err().find("listening on") != std::string::npos; }))
          << end.Err();
  }
  // Everything between the two machines goes over a relay: each copy
  // names the other by the address of the relay that stands for the other
  // machine (127.0.0.4 for A, 127.0.0.5 for B), which carries the
  // administration port, the other copy's data port and the services'
  // port there; the services know each other by their records, as behind
  // any relay. The writer reaches both machines directly.
  void StartLinkBetweenTheMachines(TEdits& editsA, TEdits& editsB) {
    const char* servicePort = std::getenv("QK_SYNC_PORT");
    ASSERT_NE(nullptr, servicePort);
    const int sync = std::atoi(servicePort), admin = std::stoi(adminPort_);
    const int dataA = static_cast<int>(admintest::FreeLoopbackPort(static_cast<DWORD>(admin)));
    int dataB = static_cast<int>(admintest::FreeLoopbackPort(static_cast<DWORD>(admin)));
    while (dataB == dataA) dataB = static_cast<int>(admintest::FreeLoopbackPort(static_cast<DWORD>(admin)));
    dataOnMachineAddress = true;
    linkEnv = {{"QK_LINK_KEY", "29TPXrtg0XV2c/uRTciM98Gimd3R4pem4PqPTAnvvXM="}};
    // Each service's settings name the relay that hands it the other's
    // connections, which come from this computer's loopback.
    syncRelays = {{kMachineA.Name, std::string(kRelayToB) + "=" + kFarEnd},
                  {kMachineB.Name, std::string(kRelayToA) + "=" + kFarEnd}};
    // And each machine's settings name the relay that stands for it.
    linkAliases = {{kMachineA.Name, kRelayToA}, {kMachineB.Name, kRelayToB}};
    const std::string allow = "default_access_policy = allow;";
    editsA = {{"'" + kMachineB.Address + "'", "'" + std::string(kRelayToB) + "'"},
              {allow, allow + "\n    server_port = " + std::to_string(dataA) + ";"}};
    editsB = {{"'" + kMachineA.Address + "'", "'" + std::string(kRelayToA) + "'"},
              {allow, allow + "\n    server_port = " + std::to_string(dataB) + ";"}};
    // A link without delays or losses: only its hold counts here.
    const qk5run_test::TLinkModel clean{0, 0, 0.0};
    ASSERT_TRUE(toA.Start(kRelayToA, kMachineA.Address, {admin, sync, dataA}, clean)) << toA.Error();
    ASSERT_TRUE(toB.Start(kRelayToB, kMachineB.Address, {admin, sync, dataB}, clean)) << toB.Error();
  }
  // A client of pair_a.qk and pair_b.qk (or of pair_calls.qk) made a
  // client of pair_link.qk, and one whose list names copy B first.
  const TEdits kLinkClient = {{"'pair_a'", "'pair_link'"}, {"'pair_b'", "'pair_link'"}, {"'pair_calls'", "'pair_link'"}};
  const TEdits kLinkClientOfBFirst = {{"'127.0.0.2', 'pair_a'", "'127.0.0.3', 'pair_link'"},
                                      {"'127.0.0.3', 'pair_b'", "'127.0.0.2', 'pair_link'"},
                                      {"'127.0.0.2', 'pair_calls'", "'127.0.0.3', 'pair_link'"},
                                      {"'127.0.0.3', 'pair_calls'", "'127.0.0.2', 'pair_link'"}};
  // The site's key and the one it changes to.
  static constexpr const char* kOldSiteKey = "2qo+rh9XRc4YuwxY7SEtGi95pbjb3SRU0DTL9cuDCUQ=";
  static constexpr const char* kNewSiteKey = "jtins5k1XznEjhGk3dbRLMQMRIQk+T9uG/chGH1lB0Y=";
  static TEdits With(TEdits edits, const TEdits& more) {
    edits.insert(edits.end(), more.begin(), more.end());
    return edits;
  }
  // Copy A's lines of its passive copy.
  static constexpr const char* kLost = "Pasivní kopie synchronizované sekce přestala přebírat data: pair_a.plant, ";
  static constexpr const char* kBack = "Pasivní kopie synchronizované sekce opět přebírá data: pair_a.plant, ";
  // When the output's line holding the n-th (from 0) occurrence of the text
  // was logged (its stamp "[dd.mm.yyyy  hh:mm:ss]", in seconds; -1 without
  // such a line).
  double LoggedAt(const std::string& out, const char* text, size_t n) {
    const std::string t = Text(out);
    size_t at = t.find(text);
    for (size_t k = 0; k < n && at != std::string::npos; ++k) at = t.find(text, at + 1);
    const size_t line = at == std::string::npos ? std::string::npos : t.rfind('\n', at);
    const size_t stamp = t.find('[', line == std::string::npos ? 0 : line);
    std::tm when{};
    if (at == std::string::npos || stamp > at ||
        std::sscanf(t.c_str() + stamp, "[%d.%d.%d %d:%d:%d]", &when.tm_mday, &when.tm_mon, &when.tm_year,
                    &when.tm_hour, &when.tm_min, &when.tm_sec) != 6)
      return -1;
    when.tm_mon -= 1;
    when.tm_year -= 1900;
    when.tm_isdst = -1;
    return static_cast<double>(std::mktime(&when));
  }
  // Waits until the output holds the text more than `before` times, and
  // gives when that was seen.
  bool SeenMore(const std::string& out, const char* text, size_t before, int ms, Clock::time_point& seen) {
    return admintest::WaitFor(
        [&] {
          seen = Clock::now();
          return Occurrences(Text(out), text) > before;
        },
        ms);
  }
  size_t DoneFrom(size_t from, const std::string& out = "writer.out") {
    const std::vector<TWrite> w = Writes(out);
    return static_cast<size_t>(std::count_if(w.begin() + std::min(from, w.size()), w.end(), Done));
  }
  // The whole link held long enough for the services' connection and copy
  // B's own connection to copy A to end (a connection that hears nothing
  // for a minute ends, its keep-alive asking every 30 s): B's service
  // makes B active beside A, and B counts.
  static constexpr int kBothActiveWithinMs = 60000 + 2 * 30000 + 30000;
  // Once the link is back, one copy of a split pair gives way within this.
  static constexpr int kHealedWithinMs = 30000;
  void HoldUntilBothServe() {
    ASSERT_GT(toA.Connections(std::stoi(adminPort_)), 0u) << "copy B did not reach A over the link";
    toA.Hold();
    toB.Hold();
    const size_t countedB = Counts("b.out", kCopy).size();
    ASSERT_TRUE(admintest::WaitFor([&] { return Rises("b.out", kCopy, countedB, 3); }, kBothActiveWithinMs))
        << Tail("b.out") << serviceB.Err();
  }
  // The copy of out counts n steps more, within the time a takeover may take.
  bool TakesOver(const std::string& out, size_t n = 3) {
    const size_t before = Counts(out, kCopy).size();
    return admintest::WaitFor([&] { return Rises(out, kCopy, before, n); }, kTakenOverWithinMs);
  }
  // The copy of out is passive and follows the active one: the count it
  // holds rises n times.
  bool HoldsTheValues(const std::string& out, size_t n = 3) {
    const size_t before = Counts(out, kHeld).size();
    return admintest::WaitFor([&] { return Rises(out, kHeld, before, n); });
  }
  // Every value a copy held and lost again (a later step shows less) was
  // a write the writer did not hear confirmed: a confirmed write is never
  // lost by a copy. The copy's lines of the item the writer writes: shown.
  void ExpectNoConfirmedWriteLost(const std::string& out, const std::string& writerOut = "writer.out",
                                  const char* shown = kWritten) {
    const std::vector<double> held = Counts(out, shown);
    const std::vector<TWrite> writes = Writes(writerOut);
    for (size_t i = 1; i < held.size(); ++i) {
      if (held[i] >= held[i - 1]) continue;
      for (const TWrite& w : writes)
        EXPECT_FALSE(Done(w) && w.Value > held[i] && w.Value <= held[i - 1])
            << out << " lost the confirmed write " << w.Value << " (from " << held[i - 1] << " to " << held[i] << ")\n"
            << Around(out, shown, i) << "\nthe writer around its write of " << held[i] << ":\n"
            << AroundWrite(held[i], writerOut);
    }
  }
  // The serving copy killed, the copy of out takes over and its first step
  // holds every write the writer heard confirmed.
  void ExpectTakesOverWithEveryConfirmedWrite(ChildProgram& serving, const std::string& out, ChildProgram& service) {
    serving.Signal(SIGKILL);
    serving.Wait();
    double doneBefore = 0;
    for (const TWrite& w : Writes())
      if (Done(w)) doneBefore = std::max(doneBefore, w.Value);
    const size_t held = Counts(out, kWritten).size();
    EXPECT_TRUE(TakesOver(out)) << Text(out) << service.Err();
    const std::vector<double> after = Counts(out, kWritten);
    ASSERT_GT(after.size(), held);
    EXPECT_GE(after[held], doneBefore) << Text(out);
  }
  // The count a copy shows (active or passive) never falls in its run.
  void ExpectCountNeverFalls(const std::string& out) {
    std::vector<double> shown;
    std::istringstream lines(Text(out));
    for (std::string line; std::getline(lines, line);)
      for (const char* mark : {kCopy, kHeld})
        if (const size_t at = line.find(mark); at != std::string::npos)
          shown.push_back(std::strtod(line.c_str() + at + std::strlen(mark), nullptr));
    for (size_t i = 1; i < shown.size(); ++i)
      EXPECT_GE(shown[i], shown[i - 1]) << out << " step " << i << "\n" << Text(out);
  }

  // The services' time to see a failure and tell the copy, a client's
  // polling delay and its reconnection, with room for a loaded machine.
  static constexpr int kTakenOverWithinMs = 10000;
  // A client reads a copy whose service came back within this.
  static constexpr int kReadWithinMs = 15000;
  // The link between the services, when the case runs the services
  // through one.
  std::unique_ptr<CServiceLink> link;
  // The tunnel between the services, when the case runs them through one:
  // stunnel, or socat's ends.
  std::vector<ChildProgram> tunnel;
  // The relays that stand for the link between the machines, when the case
  // runs everything between them through it (StartLinkBetweenTheMachines).
  static constexpr const char* kRelayToA = "127.0.0.4";
  static constexpr const char* kRelayToB = "127.0.0.5";
  qk5run_test::CLossyRelay toA, toB;
  // Where a relay's or a tunnel's far end hands the connections on from.
  static constexpr const char* kFarEnd = "127.0.0.1";
  // Another address of machine B, where a second service runs a copy of B's
  // application, when the case starts one.
  const TMachine kImpostor{"i", "127.0.0.7"};
  ChildProgram serviceI, copyI;
  // The case splits the pair: the whole link held past the takeover.
  bool Split() const {
    return GetParam().Fault == TFault::WholeLinkHeldUntilBothServe ||
           GetParam().Fault == TFault::WholeLinkHeldWithAWriterOnEachCopy;
  }
  bool NoRelays() const { return GetParam().Fault == TFault::ServicesThroughTunnelWithoutRelays; }
  bool Impostor() const {
    return GetParam().Fault == TFault::ImpostorCutOffMeetsThePair || GetParam().Fault == TFault::ImpostorJoinsTheLivePair;
  }
  void TearDown() override {
    copyI.Resume();
    copyI.Signal(SIGTERM);
    copyI.Wait();
    SyncPair::TearDown();
  }

 public:
  // The case of the parameter, start to end.
  void RunFault();
};

void PairFaults::RunFault() {
  ASSERT_NO_FATAL_FAILURE(StartPairAndWriter());
  CRoleWatch roles({folder / "a.out", folder / "b.out"}, kCopy);
  // How often the serving copy may change: twice a handover (once, and
  // for a step that a stop caught under way and that ends after the other
  // copy's first), and once more for each stop of a copy (back to the
  // copy that took over after that step).
  size_t handovers = 1, caughtSteps = 0;
  switch (GetParam().Fault) {
    case TFault::StalledCopy: {
      copyA.Signal(SIGSTOP);
      EXPECT_TRUE(TakesOver("b.out")) << copyB.Err();
      EXPECT_TRUE(admintest::WaitFor([&] { return serviceA.Err().find("the copy is given up") != std::string::npos; }))
          << serviceA.Err();
      copyA.Signal(SIGCONT);
      EXPECT_TRUE(admintest::WaitFor(
          [&] { return serviceA.Err().find("the copy is taken back into the pair") != std::string::npos; }))
          << serviceA.Err();
      ASSERT_TRUE(HoldsTheValues("a.out")) << Text("a.out");
      // Copy A holds every write the writer heard confirmed so far.
      const size_t written = Writes().size();
      EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(written) >= 2; })) << Text("writer.out");
      ExpectTakesOverWithEveryConfirmedWrite(copyB, "a.out", serviceA);
      handovers = 2;
      caughtSteps = 1;
      break;
    }
    case TFault::StalledCopyWithWaitingWrites: {
      // The writes the writer sends copy A while it stands still wait in
      // A's connection; the writer is told their outcome is unknown when it
      // leaves A (it cannot know), or that they failed when A, going on,
      // refuses them. Going on, A applies none of them,
      // whether its connection's thread or its next step, which gives the
      // role up, runs first: no copy ever shows a write its writer was not
      // told done, and a write done meanwhile was done by B, which shows
      // it.
      const std::vector<double> wrote = Counts("writer.out", kWrote);
      ASSERT_FALSE(wrote.empty());
      const double before = wrote.back();
      copyA.Signal(SIGSTOP);
      caughtSteps = 1;
      EXPECT_TRUE(TakesOver("b.out")) << copyB.Err();
      EXPECT_TRUE(admintest::WaitFor([&] { return Counts("writer.out", kWrote).back() >= before + 4; }))
          << Text("writer.out");
      const double atResume = Counts("writer.out", kWrote).back();
      copyA.Signal(SIGCONT);
      // The last write up to then has its status (a write that waits when
      // the next one is made is superseded: only the last one's end is
      // told), and A runs passive steps.
      const auto settled = [&] {
        const std::vector<TWrite> w = Writes();
        return std::any_of(w.begin(), w.end(), [&](const TWrite& x) {
          return x.Value == atResume && (Done(x) || Failed(x) || Unknown(x));
        });
      };
      EXPECT_TRUE(admintest::WaitFor(settled)) << Text("writer.out");
      EXPECT_TRUE(HoldsTheValues("a.out")) << Text("a.out");
      const std::vector<double> shownA = Counts("a.out", kWritten), shownB = Counts("b.out", kWritten);
      const auto shown = [](const std::vector<double>& in, double v) {
        return std::find(in.begin(), in.end(), v) != in.end();
      };
      for (const TWrite& w : Writes()) {
        if (w.Value <= before || w.Value > atResume) continue;
        if (!Done(w)) {
          EXPECT_FALSE(shown(shownA, w.Value) || shown(shownB, w.Value))
              << "a copy shows the write " << w.Value << " its writer was not told done\na: " << Text("a.out")
              << "b: " << Text("b.out");
        } else {
          // B's steps sample its value: a write re-sent to B after A let
          // its writer go may be done just before the writer's next one,
          // which B's next step shows instead.
          EXPECT_TRUE(shown(shownB, w.Value) || shown(shownB, w.Value + 1))
              << "the write " << w.Value << " was done where B never saw it\n"
              << "b: " << Tail("b.out") << "a: " << Tail("a.out") << "writer: " << Tail("writer.out");
        }
      }
      break;
    }
    case TFault::ServingCopyKilledAgainAndAgain: {
      // The serving copy killed, again and again, each time once the
      // other copy serves and the killed one, restarted, holds its values
      // passive: every write the writer was told done is held by the copy
      // that took over, and each of its writes is told done, failed or
      // unknown, one of the three.
      constexpr int kKills = 4;
      bool aServes = true;
      for (int kill = 1; kill <= kKills; ++kill) {
        ChildProgram& serving = aServes ? copyA : copyB;
        const std::string killed = aServes ? "a.out" : "b.out", other = aServes ? "b.out" : "a.out";
        ExpectTakesOverWithEveryConfirmedWrite(serving, other, aServes ? serviceB : serviceA);
        const size_t written = Writes().size();
        EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(written) >= 2; })) << "kill " << kill << "\n"
                                                                                << Text("writer.out");
        fs::remove(folder / killed);
        serving = aServes ? StartOn(kMachineA, "pair_a.qk", "a.out", kCopyIdA, {}, "primary")
                          : StartOn(kMachineB, "pair_b.qk", "b.out", kCopyIdB, {}, "backup");
        ASSERT_TRUE(HoldsTheValues(killed)) << "kill " << kill << "\n" << Text(killed) << serving.Err();
        aServes = !aServes;
      }
      for (const TWrite& w : Writes())
        EXPECT_EQ(1, int(Done(w)) + int(Failed(w)) + int(Unknown(w))) << w.Value << ": " << w.Status;
      handovers = kKills;
      break;
    }
    case TFault::PrimaryRestarted: {
      copyA.Signal(SIGKILL);
      copyA.Wait();
      EXPECT_TRUE(TakesOver("b.out")) << copyB.Err();
      const double counted = Counts("b.out", kCopy).back();
      fs::remove(folder / "a.out");
      copyA = StartOn(kMachineA, "pair_a.qk", "a.out", kCopyIdA, {}, "primary");
      EXPECT_TRUE(HoldsTheValues("a.out", 5)) << copyA.Err();
      EXPECT_TRUE(admintest::WaitFor([&] {
        const std::vector<double> held = Counts("a.out", kHeld);
        return !held.empty() && held.back() > counted;
      })) << Text("a.out");
      EXPECT_TRUE(TakesOver("b.out", 10)) << "the restarted primary took the role";
      break;
    }
    case TFault::PrimaryRestartedBesideASlowService: {
      // The serving copy's service answers the restarted primary's
      // negotiation late (it stands still through A's start and past the
      // negotiation's time, not as long as it forgives its copy a
      // silence): the restarted copy joins passive all the same, and copy
      // B serves on.
      copyA.Signal(SIGKILL);
      copyA.Wait();
      EXPECT_TRUE(TakesOver("b.out")) << copyB.Err();
      fs::remove(folder / "a.out");
      serviceB.Signal(SIGSTOP);
      copyA = StartOn(kMachineA, "pair_a.qk", "a.out", kCopyIdA, {}, "primary");
      EXPECT_TRUE(admintest::WaitFor([&] { return Text("a.out").find(qk5run_test::kRunning) != std::string::npos; }))
          << copyA.Err();
      // The negotiation's time (10 ticks of 100 ms) and more.
      admintest::WaitFor([&] { return Text("a.out").find("pair state = ") != std::string::npos; }, 2000);
      serviceB.Signal(SIGCONT);
      EXPECT_TRUE(HoldsTheValues("a.out", 5)) << Text("a.out") << copyA.Err();
      EXPECT_TRUE(TakesOver("b.out", 10)) << "the restarted primary took the role";
      break;
    }
    case TFault::ActiveServiceKilled: {
      // The journal of the machine whose copy serves on says once that the
      // pair lost its backup.
      const size_t lost = Occurrences(serviceB.Err(), "the pair has no backup");
      serviceA.Signal(SIGKILL);
      serviceA.Wait();
      EXPECT_TRUE(TakesOver("b.out")) << copyB.Err();
      const size_t written = Writes().size();
      EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(written) >= 3; })) << Text("writer.out");
      EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(serviceB.Err(), "the pair has no backup") > lost; }))
          << serviceB.Err();
      EXPECT_EQ(lost + 1, Occurrences(serviceB.Err(), "the pair has no backup")) << serviceB.Err();
      serviceA = StartMachineService(kMachineA);
      EXPECT_TRUE(HoldsTheValues("a.out", 5)) << Text("a.out") << copyA.Err();
      EXPECT_TRUE(TakesOver("b.out", 10));
      break;
    }
    case TFault::ActiveServiceHangs: {
      // Stopped, the service keeps its connections and asks the copy
      // nothing: the copy turns passive within twice the silence the
      // service forgives it (5.2 s here) and confirms no write from then
      // on. Going on, the service hears that the copy gave the role up, and
      // the other copy takes over with the values.
      const size_t passiveBefore = Occurrences(Text("a.out"), kPassive);
      serviceA.Signal(SIGSTOP);
      const auto stopped = Clock::now();
      EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(Text("a.out"), kPassive) > passiveBefore; },
                                     kTakenOverWithinMs))
          << Text("a.out");
      EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - stopped).count(),
                testkit::ScaledMs(kTakenOverWithinMs));
      const size_t written = Writes().size();
      EXPECT_TRUE(admintest::WaitFor([&] {
        const std::vector<TWrite> w = Writes();
        return std::any_of(w.begin() + std::min(written, w.size()), w.end(), Failed);
      })) << Text("writer.out");
      serviceA.Signal(SIGCONT);
      EXPECT_TRUE(TakesOver("b.out")) << copyB.Err() << serviceA.Err();
      EXPECT_TRUE(HoldsTheValues("a.out")) << Text("a.out");
      break;
    }
    case TFault::PassiveServiceKilled:
    case TFault::PassiveServiceStopped: {
      serviceB.Signal(GetParam().Fault == TFault::PassiveServiceKilled ? SIGKILL : SIGTERM);
      serviceB.Wait();
      serviceB = StartMachineService(kMachineB);
      copyA.Signal(SIGKILL);
      copyA.Wait();
      const auto killed = Clock::now();
      reader1 = StartOn(kClients, "pair_reader.qk", "reader1.out");
      EXPECT_TRUE(admintest::WaitFor([&] { return Rises("reader1.out", kReader, 0, 3); }, kReadWithinMs))
          << Text("reader1.out") << reader1.Err() << copyB.Err();
      EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count(),
                testkit::ScaledMs(kReadWithinMs));
      EXPECT_TRUE(TakesOver("b.out"));
      break;
    }
    case TFault::ServiceLinkCut: {
      // Each service sees its peer's go; copy B still takes copy A's
      // values over its own connection, so it stays passive, and copy A
      // serves on: its writes are confirmed and held by B.
      // The journal of the serving copy's machine says the pair lost its
      // backup.
      ASSERT_GT(link->Carried(), 0u);
      const size_t lost = Occurrences(serviceA.Err(), "lost: the pair has no backup");
      link->Cut();
      EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(serviceA.Err(), "lost: the pair has no backup") > lost; }))
          << serviceA.Err();
      size_t written = Writes().size();
      EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(written) >= 5; })) << Text("writer.out");
      EXPECT_TRUE(HoldsTheValues("b.out", 5)) << Text("b.out") << serviceB.Err();
      // The link back: the services meet again, the roles stay.
      const size_t carried = link->Carried();
      link->Mend();
      EXPECT_TRUE(admintest::WaitFor([&] { return link->Carried() > carried; })) << serviceB.Err();
      written = Writes().size();
      EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(written) >= 3; })) << Text("writer.out");
      EXPECT_TRUE(HoldsTheValues("b.out")) << Text("b.out");
      // Copy B holds every write the writer heard confirmed.
      ExpectTakesOverWithEveryConfirmedWrite(copyA, "b.out", serviceB);
      break;
    }
    case TFault::WholeLinkHeld: {
      // The link between the machines drops every packet from now on,
      // without an end or a reset (as a cable pulled): copy A serves on
      // and confirms the writer's writes, which copy B cannot get, and A's
      // log says within the keep-alive time (a probe every 30 s, the
      // second unanswered one fails) that its passive copy no longer takes
      // its values. Once the link is back, B takes them again, which A's
      // log says within the same time, and B holds every confirmed write.
      constexpr int kKeepAliveMs = 2 * 30000 + 5000;
      // A's log shows the line within the keep-alive time from now.
      const auto logsSoon = [&](const char* line) {
        const auto from = Clock::now();
        EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(Text("a.out"), line) > 0; }, kKeepAliveMs))
            << line << "\n" << Tail("a.out");
        EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count(),
                  testkit::ScaledMs(kKeepAliveMs));
      };
      ASSERT_GT(toA.Connections(std::stoi(adminPort_)), 0u) << "copy B did not reach A over the link";
      EXPECT_EQ(0u, Occurrences(Text("a.out"), kLost)) << Text("a.out");
      toA.Hold();
      toB.Hold();
      logsSoon(kLost);
      size_t written = Writes().size();
      EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(written) >= 3; })) << Text("writer.out");
      EXPECT_EQ(0u, Occurrences(Text("a.out"), kBack));
      toA.Mend();
      toB.Mend();
      logsSoon(kBack);
      EXPECT_EQ(1u, Occurrences(Text("a.out"), kLost)) << Tail("a.out");
      EXPECT_TRUE(HoldsTheValues("b.out")) << Text("b.out");
      written = Writes().size();
      EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(written) >= 3; })) << Text("writer.out");
      ExpectTakesOverWithEveryConfirmedWrite(copyA, "b.out", serviceB);
      break;
    }
    case TFault::WholeLinkHeldUntilBothServe: {
      // The link between the machines drops every packet long enough for
      // the services' connection and copy B's own connection to copy A to
      // end (a connection that hears nothing for a minute ends, its
      // keep-alive asking every 30 s): B's service makes B active beside A.
      // Once the link is back the copies, of one rank, decide within
      // seconds: one gives way and takes the other's values again, and
      // each service logs once that the pair had two active copies.
      constexpr const char* kTwoActive = "Synchronizovaná sekce měla dvě aktivní kopie";
      ASSERT_NO_FATAL_FAILURE(HoldUntilBothServe());
      // A serves on beside it.
      ASSERT_TRUE(TakesOver("a.out")) << Tail("a.out");
      for (ChildProgram* service : {&serviceA, &serviceB}) EXPECT_EQ(0u, Occurrences(service->Err(), kTwoActive));
      const size_t heldA = Counts("a.out", kHeld).size(), heldB = Counts("b.out", kHeld).size();
      toA.Mend();
      toB.Mend();
      const auto back = Clock::now();
      EXPECT_TRUE(admintest::WaitFor(
          [&] { return Rises("a.out", kHeld, heldA, 3) || Rises("b.out", kHeld, heldB, 3); }, kHealedWithinMs))
          << "a: " << Tail("a.out") << "b: " << Tail("b.out") << serviceA.Err() << serviceB.Err();
      EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - back).count(),
                testkit::ScaledMs(kHealedWithinMs));
      // One copy active, the other only holds its values.
      const bool aGaveWay = Rises("a.out", kHeld, heldA, 3);
      const std::string passive = aGaveWay ? "a.out" : "b.out", active = aGaveWay ? "b.out" : "a.out";
      ExpectOneActive(passive, active);
      EXPECT_TRUE(HoldsTheValues(passive)) << Tail(passive);
      for (ChildProgram* service : {&serviceA, &serviceB})
        EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(service->Err(), kTwoActive) > 0; }))
            << service->Err();
      for (ChildProgram* service : {&serviceA, &serviceB})
        EXPECT_EQ(1u, Occurrences(service->Err(), kTwoActive)) << service->Err();
      break;
    }
    case TFault::WholeLinkHeldWithAWriterOnEachCopy: {
      // The pair split as above, with the writer on copy A, active before
      // the link went silent; late in the split a second writer, which
      // names copy B alone, writes to B, which turned active meanwhile.
      // Once the link is back B gives way whatever the numbers: A keeps
      // the role, B takes A's values, every write the first writer heard
      // confirmed is there (B holds it, and takes over with it when A is
      // killed), and B's log says once how many writes it confirmed alone.
      constexpr const char* kAlone = "Synchronizovaná sekce přešla do pasivního režimu se zápisy potvrzenými jen touto kopií: pair_b.plant, počet zápisů: ";
      ASSERT_NO_FATAL_FAILURE(HoldUntilBothServe());
      ChildProgram second = StartOn(kClients, "pair_writer.qk", "writer2.out", "",
                                    {{"'" + kMachineA.Address + "', 'pair_a'", "'" + kMachineB.Address + "', 'pair_b'"}});
      EXPECT_TRUE(admintest::WaitFor([&] {
        const std::vector<TWrite> w = Writes("writer2.out");
        return std::count_if(w.begin(), w.end(), Done) >= 5;
      })) << Text("writer2.out");
      const size_t first = Writes().size();
      EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(first) >= 3; })) << Text("writer.out");
      EXPECT_EQ(0u, Occurrences(Text("b.out"), kAlone));
      const size_t heldB = Counts("b.out", kHeld).size();
      toA.Mend();
      toB.Mend();
      EXPECT_TRUE(admintest::WaitFor([&] { return Rises("b.out", kHeld, heldB, 3); }, kHealedWithinMs))
          << "b: " << Tail("b.out") << "a: " << Tail("a.out") << serviceA.Err() << serviceB.Err();
      ExpectOneActive("b.out", "a.out");
      // The second writer's writes fail from B's turn on: every one B
      // confirmed is told by then.
      const size_t second0 = Writes("writer2.out").size();
      EXPECT_TRUE(admintest::WaitFor([&] {
        const std::vector<TWrite> w = Writes("writer2.out");
        return std::any_of(w.begin() + std::min(second0, w.size()), w.end(), Failed);
      })) << Text("writer2.out");
      second.Signal(SIGTERM);
      second.Wait();
      const std::vector<TWrite> alone = Writes("writer2.out");
      const size_t done = static_cast<size_t>(std::count_if(alone.begin(), alone.end(), Done));
      const std::vector<double> logged = Counts("b.out", kAlone);
      ASSERT_EQ(1u, logged.size()) << Tail("b.out");
      EXPECT_GE(logged[0], static_cast<double>(done)) << Tail("b.out");
      EXPECT_LE(logged[0], static_cast<double>(Counts("writer2.out", kWrote).size())) << Tail("b.out");
      for (const char* out : {"a.out", "b.out"}) ExpectCountNeverFalls(out);
      ExpectNoConfirmedWriteLost("a.out");
      ExpectTakesOverWithEveryConfirmedWrite(copyA, "b.out", serviceB);
      break;
    }
    case TFault::ImpostorCutOffMeetsThePair:
    case TFault::ImpostorJoinsTheLivePair: {
      // A second service with the site key runs a copy of B's application
      // on another address of B's machine: started cut off from the pair
      // (it serves alone) and then let meet it, or started beside the live
      // pair. It is not the partner either copy's server list names: both
      // services refuse it, each journaling it once however often it
      // connects; it takes none of the pair's values, and neither copy
      // changes its role.
      constexpr const char* kRefused = "refused: not the pair's partner";
      const bool cutOff = GetParam().Fault == TFault::ImpostorCutOffMeetsThePair;
      if (cutOff) link->Cut();
      serviceI = StartMachineService(kImpostor);
      copyI = StartOn(kImpostor, "pair_b.qk", "i.out", kCopyIdB, {}, "backup");
      ASSERT_TRUE(admintest::WaitFor([&] { return Text("i.out").find("pair state = ") != std::string::npos; }))
          << copyI.Err() << serviceI.Err();
      if (cutOff) {
        ASSERT_TRUE(TakesOver("i.out")) << Tail("i.out");
        link->Mend();
      }
      const auto refusedByBoth = [&] {
        return Occurrences(serviceA.Err(), kRefused) > 0 && Occurrences(serviceB.Err(), kRefused) > 0;
      };
      EXPECT_TRUE(admintest::WaitFor(refusedByBoth)) << "a: " << serviceA.Err() << "b: " << serviceB.Err();
      // Its connections ended and opened anew: no second line.
      const size_t carried = link->Carried(), ended = link->Ended();
      link->Cut();
      EXPECT_TRUE(admintest::WaitFor([&] { return link->Ended() >= ended + 2; }));
      link->Mend();
      EXPECT_TRUE(admintest::WaitFor([&] { return link->Carried() >= carried + 2; })) << serviceI.Err();
      const size_t written = Writes().size();
      EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(written) >= 5; })) << Text("writer.out");
      EXPECT_TRUE(HoldsTheValues("b.out", 5)) << Tail("b.out");
      // From another address of the loopback network it is no relay of
      // the machine: no journal offers to admit it as the partner.
      for (ChildProgram* service : {&serviceA, &serviceB}) {
        EXPECT_EQ(1u, Occurrences(service->Err(), kRefused)) << service->Err();
        EXPECT_EQ(std::string::npos, service->Err().find("QK_SYNC_RELAYS")) << service->Err();
      }
      // The second copy shows only its own values: nothing the writer
      // wrote, no count the pair held.
      const std::vector<double> shown = Counts("i.out", kWritten), held = Counts("i.out", kHeld);
      ASSERT_FALSE(shown.empty()) << Tail("i.out");
      EXPECT_EQ(0.0, *std::max_element(shown.begin(), shown.end())) << Tail("i.out");
      EXPECT_TRUE(held.empty() || *std::max_element(held.begin(), held.end()) == 0.0) << Tail("i.out");
      // Killed, it leaves the pair as it was.
      copyI.Signal(SIGKILL);
      copyI.Wait();
      EXPECT_TRUE(HoldsTheValues("b.out", 5)) << Tail("b.out");
      handovers = 0;
      break;
    }
    case TFault::EveryConnectionReset: {
      // Every connection between the machines reset at once (a firewall's
      // or a NAT's flush, the link's relay restarted), each machine
      // reachable again at once, five times in a row: copy B, which lost
      // its peer's service and its own connection to copy A, reaches A's
      // service again within the stall time and stays passive, and takes
      // A's values again after each. Beside the writer, whose list names A
      // first, a second writer (of the second item) and a caller name B
      // first, and a caller A: every write they were told done stays, and
      // every call told done ran once, on the copy that serves.
      constexpr int kResets = 5;
      constexpr size_t kCallsBetween = 10;
      ChildProgram writer2 = StartOn(kClients, "pair_writer.qk", "writer2.out", "",
                                     With(kLinkClientOfBFirst, {{"written", "written2"}}));
      const std::vector<std::string> callers = {"caller1.out", "caller2.out"};
      ChildProgram caller1 = StartOn(kClients, "pair_caller.qk", callers[0], "", With(kLinkClient, {{"FIRST", "10000"}}));
      ChildProgram caller2 =
          StartOn(kClients, "pair_caller.qk", callers[1], "", With(kLinkClientOfBFirst, {{"FIRST", "20000"}}));
      const auto callsDone = [&] {
        std::vector<size_t> n;
        for (const std::string& c : callers) n.push_back(Counts(c, kCallDone).size());
        return n;
      };
      const auto moreCallsDone = [&](const std::vector<size_t>& before) {
        const std::vector<size_t> now = callsDone();
        for (size_t c = 0; c < callers.size(); ++c)
          if (now[c] < before[c] + kCallsBetween) return false;
        return true;
      };
      const auto tails = [&] {
        return "a: " + Tail("a.out") + "\nb: " + Tail("b.out") + "\nservice a: " + serviceA.Err() +
               "\nservice b: " + serviceB.Err();
      };
      ASSERT_TRUE(admintest::WaitFor([&] { return moreCallsDone({0, 0}) && DoneFrom(0, "writer2.out") >= 3; }))
          << Tail(callers[0]) << caller1.Err() << Tail(callers[1]) << caller2.Err() << Tail("writer2.out");
      for (int reset = 0; reset < kResets; ++reset) {
        SCOPED_TRACE("reset " + std::to_string(reset + 1));
        const std::uint64_t resets = toA.Resets() + toB.Resets();
        const size_t written = Writes().size(), written2 = Writes("writer2.out").size();
        const std::vector<size_t> done = callsDone();
        toA.ResetAll();
        toB.ResetAll();
        // The link between the services and copy B's connection to A at
        // least.
        EXPECT_GE(toA.Resets() + toB.Resets(), resets + 2);
        EXPECT_TRUE(HoldsTheValues("b.out")) << tails();
        EXPECT_TRUE(admintest::WaitFor([&] {
          return DoneFrom(written) >= 2 && DoneFrom(written2, "writer2.out") >= 2 && moreCallsDone(done);
        })) << Tail("writer.out") << Tail("writer2.out") << Tail(callers[0]) << Tail(callers[1]);
      }
      for (ChildProgram* client : {&writer2, &caller1, &caller2}) {
        client->Signal(SIGTERM);
        client->Wait();
      }
      for (const char* out : {"a.out", "b.out"}) {
        ExpectNoConfirmedWriteLost(out, "writer2.out", kWritten2);
        EXPECT_EQ(0u, Occurrences(Text(out), kRanOffDuty)) << out << "\n" << Tail(out);
      }
      std::map<double, int> ran;
      for (const char* out : {"a.out", "b.out"})
        for (double n : Counts(out, kRan)) ++ran[n];
      size_t doneCalls = 0;
      for (const std::string& c : callers)
        for (double n : Counts(c, kCallDone)) {
          ++doneCalls;
          EXPECT_EQ(1, ran[n]) << c << ": done " << n;
        }
      // The count of runs that the copy serving now holds has every call
      // told done (a call lost with the changes of a copy that gave way
      // is missing from it).
      EXPECT_TRUE(admintest::WaitFor([&] {
        const std::vector<double> a = Counts("a.out", kRuns);
        return !a.empty() && a.back() >= static_cast<double>(doneCalls);
      })) << "done " << doneCalls << "\n" << tails();
      handovers = 0;
      break;
    }
    case TFault::OneWayCut: {
      // Nothing from B reaches A for two minutes (a route or a filter lost
      // on one side), longer than the loss of its peer's service and of its
      // own connection to copy A takes copy B (90 to 120 s: A gives B's
      // connection up a minute after its keep-alive went unanswered): B
      // turns active beside A, and the cut lasts until B served 40 s at
      // least, while both services try each other again and again. Once
      // the link carries both ways again the copies meet
      // within 5 s: B, which turned active without word of A, gives way
      // and takes A's values, and each service's journal tells how long
      // both were active, to a second.
      constexpr int kCutMs = 120000, kServedAloneMs = 40000, kMeetWithinMs = 5000;
      constexpr const char* kTwoActive = "Synchronizovaná sekce měla dvě aktivní kopie: ";
      ASSERT_GT(toA.Connections(std::stoi(adminPort_)), 0u) << "copy B did not reach A over the link";
      const size_t activeB = Occurrences(Text("b.out"), kActive);
      const auto cut = Clock::now();
      toA.HoldOneWay(qk5run_test::CLossyRelay::TWay::ToTarget);
      toB.HoldOneWay(qk5run_test::CLossyRelay::TWay::FromTarget);
      Clock::time_point turned;
      ASSERT_TRUE(SeenMore("b.out", kActive, activeB, kBothActiveWithinMs, turned)) << Tail("b.out") << serviceB.Err();
      EXPECT_TRUE(TakesOver("b.out")) << Tail("b.out");
      EXPECT_TRUE(admintest::WaitFor(
          [&] {
            const auto now = Clock::now();
            return now - cut >= std::chrono::milliseconds(kCutMs) &&
                   now - turned >= std::chrono::milliseconds(kServedAloneMs);
          },
          kCutMs + kServedAloneMs));
      const size_t passiveB = Occurrences(Text("b.out"), kPassive);
      toA.Mend();
      toB.Mend();
      const auto back = Clock::now();
      Clock::time_point met;
      EXPECT_TRUE(SeenMore("b.out", kPassive, passiveB, kMeetWithinMs, met))
          << "b: " << Tail("b.out") << "a: " << Tail("a.out") << serviceA.Err() << serviceB.Err();
      EXPECT_LE(std::chrono::duration_cast<std::chrono::milliseconds>(met - back).count(),
                testkit::ScaledMs(kMeetWithinMs));
      const double bothActiveS =
          static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(met - turned).count()) / 1000;
      EXPECT_TRUE(HoldsTheValues("b.out")) << Tail("b.out");
      ExpectOneActive("b.out", "a.out");
      // A's log said its passive copy stopped taking the values during the
      // cut, and says it takes them again once B gave way, not while B
      // still served.
      ASSERT_EQ(1u, Occurrences(Text("a.out"), kLost)) << Tail("a.out");
      EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(Text("a.out"), kBack) > 0; })) << Tail("a.out");
      EXPECT_GE(LoggedAt("a.out", kBack, 0), LoggedAt("b.out", kPassive, passiveB)) << Tail("a.out");
      for (ChildProgram* service : {&serviceA, &serviceB}) {
        EXPECT_TRUE(admintest::WaitFor([&] { return Occurrences(service->Err(), kTwoActive) > 0; })) << service->Err();
        const std::string journal = service->Err();
        EXPECT_EQ(1u, Occurrences(journal, kTwoActive)) << journal;
        const size_t at = journal.find(kTwoActive);
        if (at == std::string::npos) continue;
        const std::string line = journal.substr(at, journal.find('\n', at) - at);
        const size_t told = line.rfind(", ");
        ASSERT_NE(std::string::npos, told) << line;
        EXPECT_NEAR(bothActiveS, std::strtod(line.c_str() + told + 2, nullptr), 1.0) << line;
      }
      ExpectNoConfirmedWriteLost("a.out");
      break;
    }
    case TFault::ServicesThroughTunnelWithoutRelays: {
      // The services reach each other only through the tunnel, as the
      // README set a pair up before the relays' setting, and their settings
      // do not name the tunnel's far end: each service refuses its
      // partner's connection, which comes from that far end, and each copy
      // serves alone. Each service's journal refuses the other's records
      // once, whichever comes first (B's copy asks; A's service met B's
      // before B's copy started, and B's refuses those records as its copy
      // starts), naming the setting with the partner's address as the
      // section's server list names it and the far end's; so does any
      // other refusal.
      constexpr const char* kRefused = "refused: not the pair's partner";
      EXPECT_TRUE(TakesOver("b.out")) << Tail("b.out") << serviceB.Err();
      EXPECT_TRUE(TakesOver("a.out")) << Tail("a.out");
      const std::pair<ChildProgram*, const TMachine*> journals[] = {{&serviceA, &kMachineB}, {&serviceB, &kMachineA}};
      for (const auto& [service, partner] : journals)
        EXPECT_TRUE(admintest::WaitFor([&] { return service->Err().find(kRefused) != std::string::npos; }))
            << "the journal of the partner of " << partner->Address << ":\n" << service->Err();
      for (const auto& [service, partner] : journals) {
        const std::string setting = "QK_SYNC_RELAYS=" + partner->Address + "=" + kFarEnd, journal = service->Err();
        for (size_t at = journal.find(kRefused); at != std::string::npos; at = journal.find(kRefused, at + 1))
          EXPECT_LT(journal.find(setting, at), journal.find('\n', at)) << setting << "\n" << journal;
      }
      break;
    }
    case TFault::SiteKeyChanged: {
      // The site changes its key in the README's order while the writer
      // and a caller run: every computer takes the next key beside the
      // current one, each in turn, then makes it the current one and drops
      // the old one, each in turn, its programs restarted at each step (a
      // copy, then its service; the clients). No link is refused at any
      // step, the writes and calls go on being done after each, no copy
      // loses a write its writer was told done, and the links keyed by the
      // old key while the next one is held are logged.
      ChildProgram caller = StartOn(kClients, "pair_caller.qk", "caller.out", "", With(kLinkClient, {{"FIRST", "50000"}}));
      std::vector<std::string> logs;
      const auto callsDone = [&] { return Counts("caller.out", kCallDone).size(); };
      const auto goesOn = [&](const std::string& step) {
        const size_t written = Writes().size(), called = callsDone();
        EXPECT_TRUE(admintest::WaitFor([&] { return DoneFrom(written) >= 3 && callsDone() >= called + 3; }))
            << step << "\n" << Tail("writer.out") << writer.Err() << Tail("caller.out") << caller.Err() << "\na: "
            << Tail("a.out") << copyA.Err() << serviceA.Err() << "\nb: " << Tail("b.out") << copyB.Err()
            << serviceB.Err();
      };
      const auto oldKeyLines = [&] {
        size_t n = 0;
        for (const std::string& l : logs) n += Occurrences(l, "keyed by the old site key");
        for (ChildProgram* p : {&serviceA, &serviceB, &copyA, &copyB, &writer, &caller})
          n += Occurrences(p->Err(), "keyed by the old site key");
        return n;
      };
      ASSERT_TRUE(admintest::WaitFor([&] { return callsDone() >= 3; })) << Tail("caller.out") << caller.Err();
      // A machine of the pair: its copy, then its service, stopped and
      // started again with its new keys; the other copy serves meanwhile
      // (it takes over where this one served), and the copy joins passive
      // and takes the values.
      const auto restartCopy = [&](const TMachine& m, ChildProgram& copy, ChildProgram& service, const char* out,
                                   const char* otherOut, const char* id, const char* rank) {
        ExpectNoConfirmedWriteLost(out);
        const std::string t = Text(out);
        const bool served = t.rfind(kActive) != std::string::npos &&
                            (t.rfind(kPassive) == std::string::npos || t.rfind(kActive) > t.rfind(kPassive));
        copy.Signal(SIGTERM);
        EXPECT_EQ(0, copy.Wait()) << copy.Err();
        logs.push_back(copy.Err());
        if (served) {
          EXPECT_TRUE(TakesOver(otherOut)) << Tail(otherOut);
          ++handovers;
        }
        service.Signal(SIGTERM);
        EXPECT_EQ(0, service.Wait()) << service.Err();
        logs.push_back(service.Err());
        service = StartMachineService(m);
        fs::remove(folder / out);
        copy = StartOn(m, "pair_link.qk", out, id, {}, rank);
        EXPECT_TRUE(HoldsTheValues(out)) << Tail(out) << copy.Err() << service.Err();
      };
      // The clients' machine: the writer and the caller started again with
      // its new keys, the writer's values higher than before.
      double first = 100000;
      const auto restartClients = [&](const TMachine& m) {
        for (const char* out : {"a.out", "b.out"}) ExpectNoConfirmedWriteLost(out);
        ExpectWriterHoldsItsDoneWrites();
        for (ChildProgram* p : {&writer, &caller}) {
          p->Signal(SIGTERM);
          EXPECT_EQ(0, p->Wait()) << p->Err();
          logs.push_back(p->Err());
        }
        const std::string from = std::to_string(static_cast<long>(first));
        first += 100000;
        writer = StartOn(m, "pair_writer.qk", "writer.out", "",
                         With(kLinkClient, {{"n : real {init_value = 0}", "n : real {init_value = " + from + "}"}}));
        caller = StartOn(m, "pair_caller.qk", "caller.out", "", With(kLinkClient, {{"FIRST", from}}));
      };
      TMachine a = kMachineA, b = kMachineB, c = kClients;
      for (const auto& [current, next] : {std::pair<const char*, const char*>{kOldSiteKey, kNewSiteKey},
                                          {kNewSiteKey, ""}}) {
        const std::string keys = std::string(next[0] != 0 ? "both keys" : "the new key alone");
        for (TMachine* m : {&a, &b, &c}) m->Env = {{"QK_LINK_KEY", current}, {"QK_LINK_KEY_NEXT", next}};
        restartCopy(a, copyA, serviceA, "a.out", "b.out", kCopyIdA, "primary");
        goesOn("A holds " + keys);
        if (next[0] != 0) {
          EXPECT_GT(oldKeyLines(), 0u) << "A's links keyed by the others' old key are logged";
        }
        restartCopy(b, copyB, serviceB, "b.out", "a.out", kCopyIdB, "backup");
        goesOn("A and B hold " + keys);
        restartClients(c);
        goesOn("every machine holds " + keys);
      }
      caller.Signal(SIGTERM);
      caller.Wait();
      logs.push_back(caller.Err());
      for (ChildProgram* p : {&serviceA, &serviceB, &copyA, &copyB, &writer}) logs.push_back(p->Err());
      // No link was refused or failed.
      for (const std::string& l : logs)
        for (const char* refusal : {"another site key", "TLS handshake failed", "is not the server at", "ended:"})
          EXPECT_EQ(std::string::npos, l.find(refusal)) << refusal << "\n" << l.substr(0, 6000);
      break;
    }
    case TFault::ServicesThroughTunnel:
    case TFault::ServicesThroughSocat: {
      // Copy B took A's values as passive (the pair's start): it stays so
      // while A serves and takes over, with every confirmed write, when A
      // is killed; no copy is ever active beside the other.
      ExpectOneActive("b.out", "a.out");
      ExpectTakesOverWithEveryConfirmedWrite(copyA, "b.out", serviceB);
      break;
    }
  }
  // Two machines that lose every connection, or all that one sends, both
  // serve until they meet again, and a write the copy that gives way
  // confirmed meanwhile is lost with its values: those cases check the pair
  // after the link is back. Two services that refuse each other serve
  // alone.
  if (Split() || GetParam().Fault == TFault::OneWayCut || NoRelays()) return;
  EXPECT_LE(roles.Changes(), 2 * handovers + caughtSteps) << "two copies active at once\na: " << Text("a.out") << "b: " << Text("b.out");
  for (const char* out : {"a.out", "b.out"}) {
    ExpectNoConfirmedWriteLost(out);
    ExpectCountNeverFalls(out);
  }
  ExpectWriterHoldsItsDoneWrites();
}

TEST_P(PairFaults, NoCopyServesBesideAnotherAndNoConfirmedWriteIsLost) { RunFault(); }

INSTANTIATE_TEST_SUITE_P(
    Table, PairFaults,
    ::testing::Values(TFaultCase{"StalledCopyTakenBackTakesOverWithEveryConfirmedValue", TFault::StalledCopy},
                      TFaultCase{"StalledCopyAppliesNoWriteWaitingForIt", TFault::StalledCopyWithWaitingWrites},
                      TFaultCase{"KilledPrimaryRestartedComesBackPassive", TFault::PrimaryRestarted},
                      TFaultCase{"KilledPrimaryRestartedBesideASlowServiceComesBackPassive",
                                 TFault::PrimaryRestartedBesideASlowService},
                      TFaultCase{"KilledServiceOfTheActiveCopy", TFault::ActiveServiceKilled},
                      TFaultCase{"HangingServiceOfTheActiveCopy", TFault::ActiveServiceHangs},
                      TFaultCase{"KilledServiceOfThePassiveCopyLearnsItAgain", TFault::PassiveServiceKilled},
                      TFaultCase{"StoppedServiceOfThePassiveCopyLearnsItAgain", TFault::PassiveServiceStopped},
                      TFaultCase{"CutLinkBetweenTheServices", TFault::ServiceLinkCut},
                      TFaultCase{"ServicesThroughTheReadmesTunnel", TFault::ServicesThroughTunnel},
                      TFaultCase{"ServicesThroughTheReadmesSocatTunnel", TFault::ServicesThroughSocat},
                      TFaultCase{"ServicesThroughATunnelTheirSettingsDoNotNameAreToldTheSetting",
                                 TFault::ServicesThroughTunnelWithoutRelays},
                      TFaultCase{"SilentCutOfTheWholeLinkIsLoggedByTheActiveCopy", TFault::WholeLinkHeld},
                      TFaultCase{"ACopyOnAnotherAddressCutOffThenMeetingThePairIsRefused",
                                 TFault::ImpostorCutOffMeetsThePair},
                      TFaultCase{"ACopyOnAnotherAddressJoiningTheLivePairIsRefused",
                                 TFault::ImpostorJoinsTheLivePair},
                      TFaultCase{"EveryConnectionBetweenTheMachinesResetFiveTimes", TFault::EveryConnectionReset},
                      TFaultCase{"TheServingCopyKilledFourTimesInARow", TFault::ServingCopyKilledAgainAndAgain},
                      TFaultCase{"TheSiteKeyChangedMachineByMachine", TFault::SiteKeyChanged}),
    [](const ::testing::TestParamInfo<TFaultCase>& info) { return std::string(info.param.Name); });

// Two callers of a pair's module, each calling without pause, through
// stops of the serving copy past the pair's stall time and a restart of
// its machine's service: a call runs only on the active copy (the
// procedure tells where it ran), a call its caller was told done ran
// once, a call it was told failed never ran (but the one it had on its
// way when a fault came, which the serving copy may have run), and the
// synchronised count of the procedure's runs, on both copies, holds every
// call told done; a copy's line of its passive copy names that copy by its
// address.
class PairCalls : public ClientFaults {
 protected:
  static constexpr const char* kCallError = "Chyba při volání QCL metody -- ";
  const std::vector<std::pair<std::string, std::string>> callers = {{"caller1.out", "10000"},
                                                                    {"caller2.out", "20000"}};
  std::vector<size_t> DoneCounts() {
    std::vector<size_t> n;
    for (const auto& c : callers) n.push_back(Counts(c.first, kCallDone).size());
    return n;
  }
  // Each caller got more calls done than before.
  bool EachDoneMore(const std::vector<size_t>& before, size_t more) {
    const std::vector<size_t> now = DoneCounts();
    for (size_t c = 0; c < callers.size(); ++c)
      if (now[c] < before[c] + more) return false;
    return true;
  }
  std::string Tails() {
    return "a: " + Tail("a.out") + "\nb: " + Tail("b.out") + "\n" + callers[0].first + ": " +
           Tail(callers[0].first) + reader1.Err() + "\n" + callers[1].first + ": " + Tail(callers[1].first) +
           reader2.Err();
  }
};

TEST_F(PairCalls, CallsRunOnlyOnTheActiveCopyAndTheirCountIsTheCallsThatRan) {
  constexpr int kStops = 3;
  // Calls done in each caller after each fault, on the copy that serves.
  constexpr size_t kDonePerRun = 100;
  FastSync(kMachineA);
  FastSync(kMachineB);
  serviceA = StartMachineService(kMachineA);
  serviceB = StartMachineService(kMachineB);
  // Each copy in a folder of its own, under the module name of both.
  copyA = StartOn(kMachineA, "pair_calls.qk", "a.out", kCopyIdA, {{"Pair calls:", "Pair calls (A):"}}, "primary");
  ASSERT_TRUE(admintest::WaitFor([&] { return Text("a.out").find(kActive) != std::string::npos; }))
      << Tail("a.out") << copyA.Err() << serviceA.Err();
  copyB = StartOn(kMachineB, "pair_calls.qk", "b.out", kCopyIdB, {{"Pair calls:", "Pair calls (B):"}}, "backup");
  ASSERT_TRUE(admintest::WaitFor([&] { return Text("b.out").find(kPassive) != std::string::npos; }))
      << Tail("b.out") << copyB.Err() << serviceB.Err();
  reader1 = StartOnceFound(kClients, "pair_caller.qk", callers[0].first, {{"FIRST", callers[0].second}});
  reader2 = StartOnceFound(kClients, "pair_caller.qk", callers[1].first, {{"FIRST", callers[1].second}});
  const std::vector<size_t> none(callers.size(), 0);
  ASSERT_TRUE(admintest::WaitFor([&] { return EachDoneMore(none, kDonePerRun); })) << Tails();

  struct TCopy {
    ChildProgram* Program;
    ChildProgram* Service;
    const TMachine* Machine;
    std::string Out;
  };
  TCopy serving{&copyA, &serviceA, &kMachineA, "a.out"}, standby{&copyB, &serviceB, &kMachineB, "b.out"};
  std::set<double> onTheirWay;
  // Stops of the serving copy: the other takes over, and the stopped one,
  // going on, turns passive; then the callers' calls are done again.
  for (int stop = 0; stop < kStops; ++stop) {
    SCOPED_TRACE("stop " + std::to_string(stop + 1) + " of " + serving.Out);
    const size_t taken = Occurrences(Text(standby.Out), kActive);
    const size_t given = Occurrences(Text(serving.Out), kPassive);
    serving.Program->Signal(SIGSTOP);
    ASSERT_TRUE(admintest::WaitFor([&] { return StoppedNow(serving.Program->Pid()); }));
    MarkCallsOnTheirWay({callers[0].first, callers[1].first}, onTheirWay);
    const bool takenOver = admintest::WaitFor([&] { return Occurrences(Text(standby.Out), kActive) > taken; });
    // While the stopped copy still stands, the callers go over to the copy
    // that took over: a silent server keeps no caller.
    const std::vector<size_t> whileStopped = DoneCounts();
    const bool movedOver = takenOver && admintest::WaitFor([&] { return EachDoneMore(whileStopped, 10); });
    serving.Program->Signal(SIGCONT);
    ASSERT_TRUE(takenOver) << Tails();
    EXPECT_TRUE(movedOver) << Tails();
    ASSERT_TRUE(admintest::WaitFor([&] { return Occurrences(Text(serving.Out), kPassive) > given; })) << Tails();
    const std::vector<size_t> done = DoneCounts();
    ASSERT_TRUE(admintest::WaitFor([&] { return EachDoneMore(done, kDonePerRun); })) << Tails();
    std::swap(serving, standby);
  }
  {
    // The serving copy's service killed and started again: the other copy
    // takes over, and the calls are done there.
    SCOPED_TRACE("service of " + serving.Out);
    const size_t taken = Occurrences(Text(standby.Out), kActive);
    serving.Service->Signal(SIGKILL);
    serving.Service->Wait();
    ASSERT_TRUE(admintest::WaitFor([&] { return Occurrences(Text(standby.Out), kActive) > taken; })) << Tails();
    MarkCallsOnTheirWay({callers[0].first, callers[1].first}, onTheirWay);
    *serving.Service = StartMachineService(*serving.Machine);
    const std::vector<size_t> done = DoneCounts();
    ASSERT_TRUE(admintest::WaitFor([&] { return EachDoneMore(done, kDonePerRun); })) << Tails();
  }
  reader1.Signal(SIGTERM);
  reader2.Signal(SIGTERM);
  reader1.Wait();
  reader2.Wait();

  for (const char* out : {"a.out", "b.out"}) EXPECT_EQ(0u, Occurrences(Text(out), kRanOffDuty)) << out << "\n" << Tails();
  // A copy that served when its passive copy left (one that goes on after
  // a stop may hear of it before it gives the role up) names that copy by
  // its computer's address.
  for (const char* out : {"a.out", "b.out"}) {
    std::istringstream lines(Text(out));
    for (std::string line; std::getline(lines, line);)
      if (line.find("Pasivní kopie synchronizované sekce") != std::string::npos) {
        EXPECT_NE(std::string::npos, line.find("pair_calls.plant, klient 127.0.0.")) << out << ": " << line;
      }
  }
  std::map<double, int> ran;
  for (const char* out : {"a.out", "b.out"})
    for (double n : Counts(out, kRan)) ++ran[n];
  size_t doneCalls = 0, failedCalls = 0;
  for (const auto& c : callers) {
    for (double n : Counts(c.first, kCallDone)) {
      ++doneCalls;
      EXPECT_EQ(1, ran[n]) << c.first << ": done " << n;
    }
    for (double n : FailedCalls(c.first)) {
      ++failedCalls;
      if (onTheirWay.count(n) == 0) {
        EXPECT_EQ(0, ran[n]) << c.first << ": failed " << n << " ran";
      }
    }
    // Every failed call's line gives its reason after the dashes.
    std::istringstream lines(Text(c.first));
    for (std::string line; std::getline(lines, line);) {
      const size_t at = line.find(kCallError);
      if (at != std::string::npos) {
        EXPECT_LT(at + std::strlen(kCallError), line.size()) << c.first << ": " << line;
      }
    }
  }
  size_t runs = 0;
  for (const auto& [n, times] : ran) runs += static_cast<size_t>(times);
  // The count of runs, the same on both copies once the passive one holds
  // the serving one's values: every call told done is in it, and at most
  // the calls that ran and were not told done (each was on its way when a
  // fault came: the serving copy may have run it and stood still before
  // it handed its change over).
  const auto lastRuns = [&](const char* out) {
    const std::vector<double> r = Counts(out, kRuns);
    return r.empty() ? -1.0 : r.back();
  };
  EXPECT_TRUE(admintest::WaitFor([&] {
    const double a = lastRuns("a.out");
    return a == lastRuns("b.out") && a >= static_cast<double>(doneCalls) && a <= static_cast<double>(runs);
  })) << "done " << doneCalls << ", runs " << runs << ", a counts " << lastRuns("a.out") << ", b counts "
      << lastRuns("b.out") << "\n"
      << Tails();
  EXPECT_GE(failedCalls, 1u);
  std::printf("%zu calls done, %zu failed, %zu runs\n", doneCalls, failedCalls, runs);
}

// A pair whose clients reach it over a slow link (every packet of their
// connections delayed 50 to 350 ms, through one relay for each copy's
// machine) that resets every connection it carries now and then: two
// callers of the pair's module and a writer of its section. A caller or a
// writer is told that a call or a write failed only where nothing took
// effect: no call told failed ran, no write told failed is on a copy;
// what it could not know (its time ran out while the call or the write
// was on its way or running, or the connection ended after the send) it
// is told is unknown, in its own words and status; a call told done ran
// once, a write told done is on the copy; and no call ran after its
// caller's second, by the computer's clock both ends share.
class PairOverASlowLink : public PairCalls {
 protected:
  static constexpr const char* kRelayToA = "127.0.0.4";
  static constexpr const char* kRelayToB = "127.0.0.5";
  static constexpr const char* kSentAt = "call sent at = ";
  static constexpr const char* kRanAt = "call ran at = ";
  static constexpr const char* kCallUnknown = "Výsledek volání není znám";
  static constexpr const char* kApplied = "pair applied = ";
  static constexpr const char* kWriteStatus = "slow status = ";
  static constexpr const char* kSlowWrote = "slow wrote = ";
  static constexpr const char* kSlowItem = "slow item ";
  // The items the writer shows.
  static constexpr size_t kWriterItems = 10;
  // The items it writes, in turn.
  size_t writtenItems = kWriterItems;
  qk5run_test::CLossyRelay toA, toB;
  // The outputs of the copies, each run of a copy its own.
  std::vector<std::string> copyOuts = {"a.out", "b.out"};

  // A caller's calls by what it was told.
  struct TCalls {
    std::map<double, double> SentAt;
    std::set<double> Done, Failed, Unknown;
    std::map<double, std::string> Why;  // of each failed call
  };
  TCalls CallsOf(const std::string& out) {
    TCalls c;
    std::istringstream lines(Text(out));
    double current = -1;
    const auto after = [](const std::string& line, const char* text) -> std::optional<double> {
      const size_t at = line.find(text);
      if (at == std::string::npos) return std::nullopt;
      return std::strtod(line.c_str() + at + std::strlen(text), nullptr);
    };
    for (std::string line; std::getline(lines, line);) {
      if (const auto n = after(line, kCallSent)) {
        current = *n;
      } else if (const auto t = after(line, kSentAt)) {
        c.SentAt[current] = *t;
      } else if (const auto d = after(line, kCallDone)) {
        c.Done.insert(*d);
      } else if (const size_t at = line.find(kCallError); at != std::string::npos && current >= 0) {
        if (line.find(kCallUnknown, at) != std::string::npos) {
          c.Unknown.insert(current);
        } else {
          c.Failed.insert(current);
          c.Why[current] = line.substr(at);
        }
      }
    }
    return c;
  }
  // The calls the copies ran: how often each, and when it last began.
  void Ran(std::map<double, int>& ran, std::map<double, double>& at) {
    for (const std::string& out : copyOuts) {
      std::istringstream lines(Text(out));
      double began = -1;
      for (std::string line; std::getline(lines, line);) {
        if (const size_t p = line.find(kRanAt); p != std::string::npos) {
          began = std::strtod(line.c_str() + p + std::strlen(kRanAt), nullptr);
        } else if (const size_t q = line.find(kRan); q != std::string::npos) {
          const double n = std::strtod(line.c_str() + q + std::strlen(kRan), nullptr);
          ++ran[n];
          at[n] = began;
        }
      }
    }
  }
  size_t WritesDone() {
    size_t n = 0;
    for (double s : Counts("writer.out", kWriteStatus)) n += (static_cast<unsigned>(s) & kWriteDone) != 0;
    return n;
  }
  // Each caller got more calls done, and the writer more writes, than
  // before.
  bool Progress(const std::vector<size_t>& calls, size_t writes, size_t more) {
    return EachDoneMore(calls, more) && WritesDone() >= writes + more;
  }
  std::string Tails() { return PairCalls::Tails() + "\nwriter: " + Tail("writer.out") + writer.Err(); }

 public:
  // The link for linkMs, reset `resets` times and the serving copy killed
  // (and started again) `kills` times, each at a drawn moment, the writer
  // writing `items` items in turn.
  void Run(int linkMs, int resets, int kills = 0, size_t items = kWriterItems);
};

void PairOverASlowLink::Run(int linkMs, int resets, int kills, size_t items) {
  stopAfterSeconds = 120 + linkMs / 1000;
  writtenItems = items;
  const int admin = std::stoi(adminPort_);
  const int dataA = static_cast<int>(admintest::FreeLoopbackPort(static_cast<DWORD>(admin)));
  int dataB = static_cast<int>(admintest::FreeLoopbackPort(static_cast<DWORD>(admin)));
  while (dataB == dataA) dataB = static_cast<int>(admintest::FreeLoopbackPort(static_cast<DWORD>(admin)));
  // Each copy's data server listens on its machine's address, which only
  // the relay reaches for the clients; the site key lets the connections
  // pass it.
  dataOnMachineAddress = true;
  linkEnv = {{"QK_LINK_KEY", "ct1HIXueuz4tczG5ohcGxiErVqmDkD2maumw66kuaXo="}};
  linkAliases = {{kMachineA.Name, kRelayToA}, {kMachineB.Name, kRelayToB}};
  qk5run_test::TLinkModel link;
  link.OneWayMs = 200;
  link.JitterMs = 150;
  link.LossRate = 0;
  ASSERT_TRUE(toA.Start(kRelayToA, kMachineA.Address, {admin, dataA}, link)) << toA.Error();
  link.Seed += 1000;
  ASSERT_TRUE(toB.Start(kRelayToB, kMachineB.Address, {admin, dataB}, link)) << toB.Error();
  const auto port = [](int data) -> TEdits {
    const std::string allow = "default_access_policy = allow;";
    return {{allow, allow + "\n    server_port = " + std::to_string(data) + ";"}};
  };
  serviceA = StartMachineService(kMachineA);
  serviceB = StartMachineService(kMachineB);
  TEdits editsA = port(dataA), editsB = port(dataB);
  editsA.push_back({"Pair over a slow link:", "Pair over a slow link (A):"});
  editsB.push_back({"Pair over a slow link:", "Pair over a slow link (B):"});
  copyA = StartOn(kMachineA, "pair_slow.qk", "a.out", kCopyIdA, editsA, "primary");
  ASSERT_TRUE(admintest::WaitFor([&] { return Text("a.out").find(kActive) != std::string::npos; }))
      << Tail("a.out") << copyA.Err() << serviceA.Err();
  copyB = StartOn(kMachineB, "pair_slow.qk", "b.out", kCopyIdB, editsB, "backup");
  ASSERT_TRUE(admintest::WaitFor([&] { return Text("b.out").find(kPassive) != std::string::npos; }))
      << Tail("b.out") << copyB.Err() << serviceB.Err();
  reader1 = StartOnceFound(kClients, "pair_slow_caller.qk", callers[0].first, {{"FIRST", callers[0].second}});
  reader2 = StartOnceFound(kClients, "pair_slow_caller.qk", callers[1].first, {{"FIRST", callers[1].second}});
  writer = StartOn(kClients, "pair_slow_writer.qk", "writer.out", "",
                   {{"FIRST", "1000000"}, {"ITEMS", std::to_string(writtenItems)}});
  ASSERT_TRUE(admintest::WaitFor([&] { return Progress(std::vector<size_t>(callers.size(), 0), 0, 5); })) << Tails();

  // The link for its time, reset or its serving copy killed at drawn
  // moments, the kills between the resets; after each the callers and the
  // writer get calls and writes done again.
  std::mt19937 draw(339);
  const int events = resets + kills;
  std::uniform_int_distribution<int> gap(linkMs / (events + 1) / 2, 3 * linkMs / (events + 1) / 2);
  const auto began = Clock::now();
  bool aServes = true;
  std::string outA = "a.out", outB = "b.out";
  for (int event = 0, resetsLeft = resets, killsLeft = kills; event < events; ++event) {
    const bool kill = killsLeft > 0 && (resetsLeft == 0 || event % 2 == 1);
    (kill ? killsLeft : resetsLeft) -= 1;
    SCOPED_TRACE((kill ? "kill, event " : "reset, event ") + std::to_string(event + 1));
    const int wait = gap(draw);
    const auto since = Clock::now();
    EXPECT_TRUE(admintest::WaitFor([&] { return MsSince(since) >= wait; }, 2 * wait));
    const std::vector<size_t> calls = DoneCounts();
    const size_t writes = WritesDone();
    if (!kill) {
      toA.ResetAll();
      toB.ResetAll();
    } else {
      // The serving copy killed: the other takes over, and the killed one,
      // started again under an output of its own, joins it passive.
      ChildProgram& serving = aServes ? copyA : copyB;
      const std::string other = aServes ? outB : outA;
      const size_t taken = Occurrences(Text(other), kActive);
      serving.Signal(SIGKILL);
      serving.Wait();
      const std::string again = (aServes ? "a" : "b") + std::to_string(event + 1) + ".out";
      serving = StartOn(aServes ? kMachineA : kMachineB, "pair_slow.qk", again, aServes ? kCopyIdA : kCopyIdB,
                        aServes ? editsA : editsB, aServes ? "primary" : "backup");
      ASSERT_TRUE(admintest::WaitFor([&] { return Occurrences(Text(other), kActive) > taken; }))
          << Tails();
      ASSERT_TRUE(admintest::WaitFor([&] { return Text(again).find(kPassive) != std::string::npos; }))
          << Tail(again) << serving.Err();
      copyOuts.push_back(again);
      (aServes ? outA : outB) = again;
      aServes = !aServes;
    }
    ASSERT_TRUE(admintest::WaitFor([&] { return Progress(calls, writes, 3); })) << Tails();
  }
  EXPECT_TRUE(admintest::WaitFor([&] { return MsSince(began) >= linkMs; }, 2 * linkMs));
  for (ChildProgram* p : {&reader1, &reader2, &writer}) {
    p->Signal(SIGTERM);
    p->Wait();
  }

  std::map<double, int> ran;
  std::map<double, double> ranAt;
  Ran(ran, ranAt);
  for (const std::string& out : copyOuts) EXPECT_EQ(0u, Occurrences(Text(out), kRanOffDuty)) << out;
  size_t done = 0, failed = 0, unknown = 0, late = 0;
  for (const auto& c : callers) {
    const TCalls calls = CallsOf(c.first);
    done += calls.Done.size();
    failed += calls.Failed.size();
    unknown += calls.Unknown.size();
    for (double n : calls.Done) EXPECT_EQ(1, ran[n]) << c.first << ": done " << n;
    for (double n : calls.Failed) EXPECT_EQ(0, ran[n]) << c.first << ": " << n << " ran, told " << calls.Why.at(n);
    // No call began once its caller's wait was over.
    for (const auto& [n, sent] : calls.SentAt) {
      const auto r = ranAt.find(n);
      if (r == ranAt.end()) continue;
      if (r->second - sent > qk_main::kCallTimeoutMs) ++late;
      EXPECT_LE(r->second - sent, double(qk_main::kCallTimeoutMs)) << c.first << ": " << n << " began "
                                                          << r->second - sent << " ms after its call";
    }
  }
  // The writes whose end the writer showed, each a round after it.
  const std::vector<double> statuses = Counts("writer.out", kWriteStatus), wrote = Counts("writer.out", kSlowWrote);
  std::set<double> applied;
  for (const std::string& out : copyOuts)
    for (double v : Counts(out, kApplied)) applied.insert(v);
  size_t writesDone = 0, writesFailed = 0, writesUnknown = 0;
  for (size_t i = writtenItems; i < statuses.size() && i - writtenItems < wrote.size(); ++i) {
    const unsigned status = static_cast<unsigned>(statuses[i]);
    const double value = wrote[i - writtenItems];
    if (status & kWriteDone) {
      ++writesDone;
      // A copy shows each value an item takes, but for one taken together
      // with a later one of the same item (a writer of one item writes
      // every step).
      if (writtenItems > 1) {
        EXPECT_EQ(1u, applied.count(value)) << "the write of " << value << " was told done and is on no copy";
      }
    } else if (status & kWriteFailed) {
      ++writesFailed;
      EXPECT_EQ(0u, applied.count(value)) << "the write of " << value << " was told failed and is on a copy\n"
                                          << Around("writer.out", kSlowWrote, i - writtenItems);
    } else if (status & kWriteUnknown) {
      ++writesUnknown;
    }
  }
  // What the writer read of each item at each step: a value it wrote
  // there before, or the item's first value (0) before any write of it
  // was shown confirmed; never a value nobody wrote.
  size_t readBacks = 0;
  {
    std::vector<std::set<double>> written(kWriterItems);
    std::vector<bool> confirmed(kWriterItems, false);
    std::vector<double> shown(kWriterItems, 0);
    size_t step = 0;
    std::istringstream lines(Text("writer.out"));
    for (std::string line; std::getline(lines, line);) {
      if (const size_t at = line.find(kSlowItem); at != std::string::npos) {
        char* end = nullptr;
        const long item = std::strtol(line.c_str() + at + std::strlen(kSlowItem), &end, 10);
        if (item < 1 || item > long(kWriterItems) || std::strncmp(end, " = ", 3) != 0) continue;
        shown[size_t(item) - 1] = std::strtod(end + 3, nullptr);
      } else if (line.find(kSlowWrote) != std::string::npos) {
        for (size_t j = 0; j < kWriterItems; ++j) {
          ++readBacks;
          EXPECT_TRUE(written[j].count(shown[j]) != 0 || (shown[j] == 0 && !confirmed[j]))
              << "the writer read " << shown[j] << " of w" << j + 1 << " at its step " << step << "\n"
              << Around("writer.out", kSlowWrote, step);
        }
        // The step's write, and the end it showed of the write a round before.
        if (step < wrote.size()) written[step % writtenItems].insert(wrote[step]);
        if (step < statuses.size() && step >= writtenItems && (static_cast<unsigned>(statuses[step]) & kWriteDone) != 0)
          confirmed[step % writtenItems] = true;
        ++step;
      }
    }
  }
  std::printf("calls: %zu done, %zu failed, %zu unknown, %zu begun late; writes: %zu done, %zu failed, %zu unknown; "
              "%zu read-backs\n",
              done, failed, unknown, late, writesDone, writesFailed, writesUnknown, readBacks);
  // The link left the callers and the writer outcomes they could not know.
  EXPECT_GE(unknown, 1u);
  EXPECT_GE(writesUnknown, 1u);
  EXPECT_GE(writesDone, 10u);
}

TEST_F(PairOverASlowLink, NothingToldFailedTookEffectAndWhatTheClientsCouldNotKnowIsToldUnknown) { Run(30000, 3); }
TEST_F(PairOverASlowLink, SLOW_TwoMinutesWithResetsToldFailedOnlyWhereNothingTookEffect) { Run(120000, 6); }
// A writer of one item at every step (each write on its way when the next
// one is made) through resets and kills of the serving copy: it reads only
// values it wrote.
TEST_F(PairOverASlowLink, AWriterOfOneItemThroughResetsAndKillsReadsOnlyValuesItWrote) { Run(40000, 2, 2, 1); }

// A split pair: the whole link held past the takeover (about two minutes
// with the wait after it).
class SplitPair : public PairFaults {};
TEST_P(SplitPair, SLOW_BothCopiesActiveAfterALongSilentCutDecideOnceTheLinkIsBack) { RunFault(); }
INSTANTIATE_TEST_SUITE_P(
    Table, SplitPair,
    ::testing::Values(TFaultCase{"WholeLinkHeldPastTheTakeover", TFault::WholeLinkHeldUntilBothServe},
                      TFaultCase{"TheCopyActiveBeforeTheSplitKeepsTheRoleAndItsWriterEveryWrite",
                                 TFault::WholeLinkHeldWithAWriterOnEachCopy},
                      TFaultCase{"NothingFromOneMachineReachesTheOtherForTwoMinutes", TFault::OneWayCut}),
    [](const ::testing::TestParamInfo<TFaultCase>& info) { return std::string(info.param.Name); });

}  // namespace
