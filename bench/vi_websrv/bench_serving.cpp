// The httpd instrument under load: an application in the runtime host
// serving a folder, and Debian's lighttpd started here on the same folder.
// Load clients on loopback (each a thread with its own connection) ask for
// a 1 KiB file, once with one kept-alive connection a client and once with
// a new connection every request, 16 clients at a time; the ratios are our
// requests a second divided by lighttpd's. A third line gives, at 64
// clients on our server alone, the 99th percentile latency of the static
// file divided by that of a page evaluated for every request.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "child_program.h"
#include "client.h"
#include "ratio.h"

namespace websrv_bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kLighttpd[] = "/usr/sbin/lighttpd";
constexpr int kClients = 16;
constexpr int kLatencyClients = 64;
constexpr int kKeptAliveRequests = 8000;
constexpr int kNewConnectionRequests = 2000;
constexpr int kLatencyRequests = 3000;
constexpr int kStartMs = 60000;

std::string Request(const std::string& path, bool keepAlive) {
  return "GET " + path + (keepAlive ? " HTTP/1.1\r\nHost: b\r\nConnection: keep-alive\r\n\r\n"
                                    : " HTTP/1.1\r\nHost: b\r\nConnection: close\r\n\r\n");
}

// requests answers of path from clients threads together; false when one
// failed. Every answer's time goes to latencies (ms) when given.
bool Load(int port, const std::string& path, int clients, int requests, bool keepAlive,
          std::vector<double>* latencies = nullptr) {
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::mutex lock;
  std::vector<std::thread> threads;
  const std::string request = Request(path, keepAlive);
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&] {
      std::vector<double> mine;
      int fd = -1;
      while (!failed && next.fetch_add(1) < requests) {
        const Clock::time_point start = Clock::now();
        if (fd < 0) fd = httptest::Connect(std::uint16_t(port));
        if (fd < 0 || !httptest::SendAll(fd, request) || !httptest::ReadResponse(fd, 10000).ok) {
          failed = true;
          break;
        }
        if (!keepAlive) {
          httptest::Close(fd);
          fd = -1;
        }
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      if (fd >= 0) httptest::Close(fd);
      if (latencies != nullptr) {
        std::lock_guard<std::mutex> g(lock);
        latencies->insert(latencies->end(), mine.begin(), mine.end());
      }
    });
  for (std::thread& t : threads) t.join();
  return !failed;
}

double Percentile99(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

// The folder both servers serve, our host and lighttpd, started once.
class CServers {
 public:
  CServers() {
    folder_ = fs::temp_directory_path() / ("qk_bench_websrv_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "www");
    std::ofstream(folder_ / "www" / "a.txt", std::ios::binary) << std::string(1024, 'a');
    std::ofstream(folder_ / "www" / "index.htm", std::ios::binary) << "<p>index</p>";
    std::ofstream(folder_ / "www" / "eval.htm", std::ios::binary) << "<p>T=TEMP_NOW</p>";
    ours_ = httptest::FreePort(5121, 16383);
    theirs_ = httptest::FreePort(20000, 30000);

    std::string text = qk5run_test::ReadFileText(QK_WEBSRV_BENCH_APP);
    for (auto [mark, value] : {std::pair<std::string, std::string>{"@DIR@", folder_.string()},
                               std::pair<std::string, std::string>{"@PORT@", std::to_string(ours_)}})
      for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
    const fs::path app = folder_ / "web_files.qk";
    std::ofstream(app, std::ios::binary) << text;
    host_ = std::make_unique<qk5run_test::CHostChild>(folder_, std::vector<std::string>{app.string()});

    const fs::path conf = folder_ / "lighttpd.conf";
    std::ofstream(conf) << "server.document-root = \"" << (folder_ / "www").string() << "\"\n"
                        << "server.bind = \"127.0.0.1\"\nserver.port = " << theirs_ << "\n"
                        << "server.errorlog = \"" << (folder_ / "lighttpd.log").string() << "\"\n"
                        << "server.max-keep-alive-requests = 1000000\nserver.max-connections = 1024\n"
                        << "mimetype.assign = (\".txt\" => \"text/plain\", \".htm\" => \"text/html\")\n";
    lighttpd_ = ::fork();
    if (lighttpd_ == 0) {
      ::execl(kLighttpd, kLighttpd, "-D", "-f", conf.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto answers = [](int port) {
      return qk5run_test::WaitUntil([port] { return Load(port, "/a.txt", 1, 1, false); }, kStartMs);
    };
    if (!answers(ours_)) oursFailure_ = "the application's web server did not answer:\n" + host_->Err();
    if (::access(kLighttpd, X_OK) != 0)
      theirsFailure_ = std::string("the reference server is missing (lighttpd from Debian's package, at ") + kLighttpd +
                       ")";
    else if (!answers(theirs_))
      theirsFailure_ = std::string("the reference server did not answer (") + kLighttpd + ")";
  }
  ~CServers() {
    host_.reset();
    if (lighttpd_ > 0) {
      ::kill(lighttpd_, SIGTERM);
      ::waitpid(lighttpd_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // Empty when that server answered; else why not.
  const std::string& OursFailure() const { return oursFailure_; }
  const std::string& TheirsFailure() const { return theirsFailure_; }
  int Ours() const { return ours_; }
  int Theirs() const { return theirs_; }

 private:
  fs::path folder_;
  int ours_ = 0, theirs_ = 0;
  pid_t lighttpd_ = -1;
  std::string oursFailure_, theirsFailure_;
  std::unique_ptr<qk5run_test::CHostChild> host_;
};

CServers& Servers() {
  static CServers servers;
  return servers;
}

void Static(bool ours, bool keepAlive) {
  CServers& s = Servers();
  // A comparison needs both sides: either failure fails it.
  for (const std::string* failure : {&s.OursFailure(), &s.TheirsFailure()})
    if (!failure->empty()) {
      qkbench::CannotMeasure(*failure);
      return;
    }
  if (!Load(ours ? s.Ours() : s.Theirs(), "/a.txt", kClients, keepAlive ? kKeptAliveRequests : kNewConnectionRequests,
            keepAlive))
    qkbench::CannotMeasure(ours ? "a request to the application's web server failed"
                                : "a request to the reference server failed");
}

QK_RATIO("static_1k_keepalive_vs_lighttpd", [] { Static(true, true); }, [] { Static(false, true); });
QK_RATIO("static_1k_vs_lighttpd", [] { Static(true, false); }, [] { Static(false, false); });

// Latency, not speed, so not a time ratio: one measured pass, its line
// printed as the ratios print theirs.
void EvaluatedPageLatency(benchmark::State& state) {
  CServers& s = Servers();
  // Only our server serves here.
  if (!s.OursFailure().empty()) {
    qkbench::CannotMeasure(s.OursFailure());
    state.SkipWithError("the application's web server did not answer");
    return;
  }
  double p99Page = 0, p99File = 0;
  bool served = true;
  for (auto _ : state) {
    std::vector<double> page, file;
    served = Load(s.Ours(), "/eval.htm", kLatencyClients, kLatencyRequests, true, &page) &&
             Load(s.Ours(), "/a.txt", kLatencyClients, kLatencyRequests, true, &file);
    p99Page = Percentile99(page);
    p99File = Percentile99(file);
  }
  if (!served) {
    qkbench::CannotMeasure("a request to the application's web server failed");
    state.SkipWithError("a request failed");
    return;
  }
  state.counters["p99_page_ms"] = p99Page;
  state.counters["p99_file_ms"] = p99File;
  std::printf("ratio evaluated_page_vs_static_p99 %.3f\n", p99Page > 0 ? p99File / p99Page : 0.0);
  std::fflush(stdout);
}
BENCHMARK(EvaluatedPageLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace websrv_bench
