// Synchronous remote calls between two runtime hosts on loopback, without
// a site key and with one, against a plain TCP echo of the same sizes in
// the same run. Each side is a set of three processes (the administration
// service, the server application calls_server.qk and the caller
// calls_caller.qk, which calls tick.Twice one call after the other and
// shows the count of the calls done after every 200); the caller is
// stopped (SIGSTOP) while it is not measured. A round of ours is a second
// or more of the caller's calls; its bytes and data segments each way are
// the kernel's counts of the caller's connection (ss). The echo is a
// client and a server thread of this program over one loopback connection
// with TCP_NODELAY, the client sending as many bytes as a call took and
// the server answering with as many as its answer took. The figures are
// the echo's cost of a round trip divided by a call's (our calls a second
// divided by the echo's: the goal is 0.5 at least), printed with both
// rates, the round trips and the sizes.
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../hosts/qk5run/tests/child_program.h"
#include "ratio.h"
#include "scene.h"

namespace calls_bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The caller's calls a step (calls_caller.qk).
constexpr long kBatch = 200;
// The least a measured round of either side lasts.
constexpr double kRoundSeconds = 1.0;
// How long the processes may take to start and to show their first calls
// (times the time scale).
constexpr int kStartMs = 60000;
constexpr int kRounds = 3;
// A strong site key of the benchmark's own.
constexpr char kSiteKey[] = "bQ4wXv8NcR2tYz6LmK0pHs3JdF7gUe1Aq5iWo9Tn+yE=";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// What the kernel counts of the established connections to the port on
// this machine (of the one caller's there): bytes and data segments out
// and in, from ss's line of it. False when ss is missing or shows none.
struct TSocketCounts {
  double sent = 0, received = 0, segmentsOut = 0, segmentsIn = 0;
};
double CountAfter(const std::string& text, const std::string& name) {
  const std::size_t at = text.find(" " + name + ":");
  return at == std::string::npos ? 0 : std::strtod(text.c_str() + at + name.size() + 2, nullptr);
}
bool CountsOfConnectionTo(int port, TSocketCounts& counts) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string to = ":" + std::to_string(port);
    ::execlp("ss", "ss", "-tinH", "state", "established", "dport", "=", to.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  ::close(fds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  if (text.find("bytes_sent:") == std::string::npos) return false;
  counts = {CountAfter(text, "bytes_sent"), CountAfter(text, "bytes_received"), CountAfter(text, "data_segs_out"),
            CountAfter(text, "data_segs_in")};
  return true;
}

// The text of a file with every "@PORT@" made port.
std::string WithPort(const char* file, int port) {
  std::string text = qk5run_test::ReadFileText(file);
  const std::string mark = "@PORT@", value = std::to_string(port);
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

// One side of ours: the service, the server and the caller, with the key
// given or none.
class CCalls {
 public:
  explicit CCalls(const char* key) {
    folder_ = fs::temp_directory_path() /
              ("qk_bench_calls_" + std::to_string(::getpid()) + (key != nullptr ? "_keyed" : "_plain"));
    fs::remove_all(folder_);
    for (const char* f : {"service", "server", "caller", "home", "machine", "runtime"})
      fs::create_directories(folder_ / f);
    fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    const int admin = qk5run_test::FreeLoopbackPort();
    const int sync = qk5run_test::FreeLoopbackPort(admin);
    int data = qk5run_test::FreeLoopbackPort(sync);
    while (data == admin) data = qk5run_test::FreeLoopbackPort(sync);
    dataPort_ = data;
    // Every process shares the stores and the ports.
    const std::vector<std::pair<std::string, std::string>> env = {
        {"QK_HOME", (folder_ / "home").string()},
        {"QK_MACHINE_HOME", (folder_ / "machine").string()},
        {"XDG_RUNTIME_DIR", (folder_ / "runtime").string()},
        {"QK_ADMIN_PORT", std::to_string(admin)},
        {"QK_SYNC_PORT", std::to_string(sync)},
        {"QK_ADMIN_ADDRESS", "127.0.0.1"},
        {"QK_LINK_KEY", key != nullptr ? key : ""}};
    std::ofstream(folder_ / "calls_server.qk", std::ios::binary) << WithPort(QK_CALLS_SERVER_APP, data);
    fs::copy_file(QK_CALLS_CALLER_APP, folder_ / "calls_caller.qk", fs::copy_options::overwrite_existing);
    service_ = std::make_unique<qk5run_test::CHostChild>(folder_ / "service", std::vector<std::string>{"-q"},
                                                          QKSVC_PROGRAM, env);
    server_ = std::make_unique<qk5run_test::CHostChild>(
        folder_ / "server",
        std::vector<std::string>{"/id:00000000000C4115", "--stop-after", "86400", (folder_ / "calls_server.qk").string()},
        QK5RUN_PROGRAM, env);
    if (!qk5run_test::WaitUntil([&] { return server_->Out().find("projekt je úspěšně spuštěn") != std::string::npos; },
                                kStartMs)) {
      failure_ = "the calls' server did not start:\n" + server_->Out() + server_->Err() + service_->Err();
      return;
    }
    caller_ = std::make_unique<qk5run_test::CHostChild>(
        folder_ / "caller", std::vector<std::string>{"--stop-after", "86400", (folder_ / "calls_caller.qk").string()},
        QK5RUN_PROGRAM, env);
    long done = 0;
    if (!qk5run_test::WaitUntil([&] { return NextCount(done); }, kStartMs))
      failure_ = "the caller made no calls:\n" + caller_->Out() + caller_->Err();
    caller_->Signal(SIGSTOP);
  }
  ~CCalls() {
    if (caller_) caller_->Signal(SIGCONT);
    caller_.reset();
    server_.reset();
    service_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  CCalls(const CCalls&) = delete;
  CCalls& operator=(const CCalls&) = delete;

  // Seconds a call over a round; 0 after CannotMeasure. The sizes and
  // segments of the round's calls are kept.
  double SecondsPerCall() {
    if (!failure_.empty()) {
      qkbench::CannotMeasure(failure_);
      return 0;
    }
    caller_->Signal(SIGCONT);
    long first = 0, last = 0;
    TSocketCounts before, after;
    bool counted = qk5run_test::WaitUntil([&] { return NextCount(first); }, kStartMs) &&
                   CountsOfConnectionTo(dataPort_, before);
    const Clock::time_point start = Clock::now();
    Clock::time_point end = start;
    counted = counted && qk5run_test::WaitUntil([&] {
      if (!NextCount(last)) return false;
      end = Clock::now();
      return Seconds(end - start) >= kRoundSeconds;
    }, kStartMs) && CountsOfConnectionTo(dataPort_, after);
    caller_->Signal(SIGSTOP);
    if (!counted || last <= first) {
      qkbench::CannotMeasure("the caller's calls could not be counted (is ss of iproute2 there?):\n" +
                             caller_->Err());
      return 0;
    }
    const double calls = double(last - first);
    up_ = (after.sent - before.sent) / calls;
    down_ = (after.received - before.received) / calls;
    segmentsUp_ = (after.segmentsOut - before.segmentsOut) / calls;
    segmentsDown_ = (after.segmentsIn - before.segmentsIn) / calls;
    return Seconds(end - start) / calls;
  }
  // Bytes and data segments a call each way, of the last round.
  double Up() const { return up_; }
  double Down() const { return down_; }
  double SegmentsUp() const { return segmentsUp_; }
  double SegmentsDown() const { return segmentsDown_; }

 private:
  // Takes the caller's next line of its count; false while none came.
  bool NextCount(long& count) {
    std::ifstream out(folder_ / "caller" / "stdout.txt", std::ios::binary);
    out.seekg(read_);
    std::string line;
    bool got = false;
    while (std::getline(out, line)) {
      if (out.eof()) break;  // a line still being written
      read_ += std::streamoff(line.size() + 1);
      const std::size_t at = line.find("calls = ");
      if (at == std::string::npos) continue;
      count = std::strtol(line.c_str() + at + 8, nullptr, 10);
      got = true;
      break;
    }
    return got;
  }

  fs::path folder_;
  int dataPort_ = 0;
  std::string failure_;
  std::streamoff read_ = 0;
  double up_ = 0, down_ = 0, segmentsUp_ = 0, segmentsDown_ = 0;
  std::unique_ptr<qk5run_test::CHostChild> service_, server_, caller_;
};

// The plain echo: one connection of two threads on loopback.
class CEcho {
 public:
  CEcho() {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    client_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client_ < 0 || ::connect(client_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    server_ = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    const int one = 1;
    for (int s : {client_, server_}) ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    echo_ = std::thread([this] {
      std::vector<char> in(65536), out(65536);
      for (;;) {
        std::uint32_t sizes[2];
        if (!ReadAll(server_, reinterpret_cast<char*>(sizes), sizeof sizes)) return;
        // The rest of the request, then the answer.
        if (sizes[0] > in.size() || sizes[1] > out.size() || !ReadAll(server_, in.data(), sizes[0]) ||
            !WriteAll(server_, out.data(), sizes[1]))
          return;
      }
    });
  }
  ~CEcho() {
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
    if (echo_.joinable()) echo_.join();
    for (int s : {client_, server_})
      if (s >= 0) ::close(s);
  }
  CEcho(const CEcho&) = delete;
  CEcho& operator=(const CEcho&) = delete;

  // Seconds a round trip of up bytes (at least the 8 of the sizes) and
  // down bytes back, over a round; 0 after CannotMeasure.
  double SecondsPerRoundTrip(double upBytes, double downBytes) {
    const std::uint32_t up = std::max<std::uint32_t>(std::uint32_t(upBytes + 0.5), 8);
    const std::uint32_t down = std::max<std::uint32_t>(std::uint32_t(downBytes + 0.5), 1);
    std::vector<char> request(up), answer(down);
    const std::uint32_t sizes[2] = {up - 8, down};
    std::memcpy(request.data(), sizes, sizeof sizes);
    const Clock::time_point start = Clock::now();
    long trips = 0;
    for (; trips < 1000 || Seconds(Clock::now() - start) < kRoundSeconds; ++trips) {
      if (server_ < 0 || !WriteAll(client_, request.data(), up) || !ReadAll(client_, answer.data(), down)) {
        qkbench::CannotMeasure("the loopback echo failed");
        return 0;
      }
    }
    return Seconds(Clock::now() - start) / double(trips);
  }

 private:
  static bool ReadAll(int s, char* to, std::size_t n) {
    for (std::size_t got = 0; got < n;) {
      const ssize_t r = ::recv(s, to + got, n - got, 0);
      if (r <= 0) return false;
      got += std::size_t(r);
    }
    return true;
  }
  static bool WriteAll(int s, const char* from, std::size_t n) {
    for (std::size_t sent = 0; sent < n;) {
      const ssize_t r = ::send(s, from + sent, n - sent, MSG_NOSIGNAL);
      if (r <= 0) return false;
      sent += std::size_t(r);
    }
    return true;
  }
  int client_ = -1, server_ = -1;
  std::thread echo_;
};

struct TPlain : CCalls {
  TPlain() : CCalls(nullptr) {}
};
struct TKeyed : CCalls {
  TKeyed() : CCalls(kSiteKey) {}
};

// A comparison's two sides, its figures printed after each round of the echo.
template <class TSide>
struct TComparison {
  const char* name;
  double call = 0;
  double Ours() {
    call = qkbench::SharedScene<TSide>().SecondsPerCall();
    return call;
  }
  double Theirs() {
    TSide& side = qkbench::SharedScene<TSide>();
    const double trip = qkbench::SharedScene<CEcho>().SecondsPerRoundTrip(side.Up(), side.Down());
    if (call > 0 && trip > 0)
      std::printf("%s: %.0f calls a second (round trip %.3f ms; %.0f B and %.2f data segments a call up, %.0f B and "
                  "%.2f down), the echo %.0f a second (%.3f ms)\n",
                  name, 1 / call, call * 1000, side.Up(), side.SegmentsUp(), side.Down(), side.SegmentsDown(), 1 / trip,
                  trip * 1000);
    return trip;
  }
};
TComparison<TPlain> plain{"calls without a site key"};
TComparison<TKeyed> keyed{"calls with a site key"};

QK_COST_RATIO("calls_vs_echo", [] { return plain.Ours(); }, [] { return plain.Theirs(); }, kRounds);
QK_COST_RATIO("keyed_calls_vs_echo", [] { return keyed.Ours(); }, [] { return keyed.Theirs(); }, kRounds);

}  // namespace
}  // namespace calls_bench
