// The httpd instrument of an application run by the runtime host (qk5run,
// a child process) against real clients on 127.0.0.1 that a browser, a
// load generator or an attacker would be: paths that try to leave the root
// or to reach a protected file by another spelling, concurrent HEAD and GET
// requests of a picture, a stop while evaluated pages are asked for, form
// data sent to open URLs, endless and ambiguous request headers, a long
// URI with form data, slow and non-reading clients, keep-alive answer
// times and pipelined requests.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_program.h"
#include "client.h"
#include "qk_serv/user_data.h"
#include "testkit/time_scale.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "w32/registry.h"
#include "w32/codepage.h"

// The runtime host's registry root (qk5run/host_parts.h, whose w32 socket
// declarations this source cannot take beside the POSIX ones).
namespace qk5run {
std::string EditionRegistryRoot(bool runtime);
}

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;
using Clock = std::chrono::steady_clock;

// "op" with the password "secret" (level 5), as Basic credentials.
constexpr char kLogin[] = "Authorization: Basic b3A6c2VjcmV0\r\n";
constexpr char kSecretBody[] = "secret body";
constexpr char kPrivateBody[] = "private body";
constexpr char kOutsideBody[] = "OUTSIDE THE ROOT";
constexpr std::size_t kBigFile = std::size_t(32) << 20;
constexpr int kStartMs = 60000;

long Ms(Clock::time_point since) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// The user list of the host's machine store: "op" of level 5.
bool StoreUsers(const fs::path& machine) {
  fs::create_directories(machine);
  const char* old = std::getenv("QK_MACHINE_HOME");
  const std::string previous = old != nullptr ? old : "";
  ::setenv("QK_MACHINE_HOME", machine.c_str(), 1);
  qk_serv::CUserDataStorage users;
  users.List.Append(qk_serv::NewUserEntry("op", "Operator", "secret", 5));
  // Written straight into the store (the host reads it so), not through
  // the administration service.
  const std::vector<std::uint8_t> data = qk_serv::BuildUserData(users);
  // Under the runtime host's own registry root.
  const std::string root = vcore::GetRegistryIniRoot();
  vcore::SetRegistryIniRoot(qk5run::EditionRegistryRoot(true));
  const std::string key = vcore::GetRegistryIniPath(0);
  vcore::SetRegistryIniRoot(root);
  vscan::CRegScannerA store;
  const bool saved = store.Create(0, "", qk::DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE) &&
                     store.CreateSection(5, "Users") && store.SetKeyBinary(4, "Data", data.data(), qk::DWORD(data.size()));
  store.Done();
  if (old != nullptr) ::setenv("QK_MACHINE_HOME", previous.c_str(), 1);
  else ::unsetenv("QK_MACHINE_HOME");
  return saved;
}

// The pid of the process whose command line names the file.
pid_t ProcessOf(const std::string& file) {
  for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string cmdline = qk5run_test::ReadFileText(e.path() / "cmdline");
    if (cmdline.find(file) != std::string::npos) return pid_t(std::stol(name));
  }
  return 0;
}

// Resident memory of a process in KiB.
long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// One application in the host, with its folder: www (the root) with "pub"
// (a 1 KiB text, an evaluated page, a big file, folders for ".."), two
// protected folders, the index page; and a file beside the root.
class CServedApplication {
 public:
  // withLogin false: the application without its login block.
  explicit CServedApplication(const std::string& name, const std::vector<std::string>& hostArgs = {},
                              bool withLogin = true) {
    folder_ = fs::temp_directory_path() / ("qk_hostile_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    const fs::path www = folder_ / "www";
    Write(www / "index.htm", "<p>index</p>");
    Write(www / "pub" / "a.txt", std::string(1024, 'a'));
    Write(www / "pub" / "eval.htm", "<p>A=A_NOW T=TEMP_NOW</p>");
    Write(www / "pub" / "big.bin", std::string(kBigFile, 'b'));
    Write(www / "secret" / "s.txt", kSecretBody);
    Write(www / "private" / "p.txt", kPrivateBody);
    fs::create_directories(www / "d1" / "d2");
    Write(folder_ / "outside.txt", kOutsideBody);
    text_ = qk5run_test::ReadFileText(fs::path(QK_WEBSRV_TEST_DATA_DIR) / "hostile.qk");
    for (std::size_t at = text_.find("@DIR@"); at != std::string::npos;
         at = text_.find("@DIR@", at + folder_.string().size()))
      text_.replace(at, 5, folder_.string());
    if (!withLogin)
      text_.erase(text_.find("settings\n"), text_.find("end_settings;\n") + 14 - text_.find("settings\n"));
    app_ = (folder_ / "hostile.qk").string();
    stored_ = StoreUsers(folder_ / "machine");
    args_ = hostArgs;
    args_.push_back(app_);
    Start();
  }
  ~CServedApplication() {
    child_.reset();
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // Waits until the instrument answers; false when it never does. A port
  // that another program took between its choice and the host's bind is
  // chosen again.
  bool Ready() {
    if (!stored_) return false;
    constexpr int kPortAttempts = 5;
    for (int attempt = 1;; ++attempt) {
      bool taken = false;
      const bool answers = qk5run_test::WaitUntil(
          [&] {
            taken = child_->Out().find(kPortTaken) != std::string::npos ||
                    child_->Err().find(kPortTaken) != std::string::npos;
            return taken || Fetch("GET /pub/a.txt HTTP/1.0\r\n\r\n", 2000).ok;
          },
          kStartMs);
      if (answers && !taken) return true;
      if (!taken || attempt == kPortAttempts) return false;
      Start();
    }
  }
  httptest::TResponse Fetch(const std::string& request, int ms = 10000) const {
    httptest::TResponse r;
    const int fd = httptest::Connect(std::uint16_t(port_));
    if (fd < 0) return r;
    if (httptest::SendAll(fd, request)) r = httptest::ReadResponse(fd, ms);
    httptest::Close(fd);
    return r;
  }
  httptest::TResponse Get(const std::string& uri, bool login = false) const {
    return Fetch("GET " + uri + " HTTP/1.0\r\n" + (login ? kLogin : "") + "\r\n");
  }
  std::string Status(const std::string& uri, bool login = false) const { return Get(uri, login).StatusLine(); }
  // The value of "a" the evaluated page shows.
  std::string ShownA() const {
    const std::string body = Get("/pub/eval.htm").body;
    const std::size_t at = body.find("A=");
    return at == std::string::npos ? "" : body.substr(at + 2, body.find(' ', at) - at - 2);
  }
  int Port() const { return port_; }
  CHostChild& Child() { return *child_; }
  const std::string& AppFile() const { return app_; }

 private:
  // The host's compile error for a port another program holds.
  static constexpr const char* kPortTaken = "bind: The specified address is already in use";
  // The application on a port free now, in a host started anew.
  void Start() {
    child_.reset();
    port_ = httptest::FreePort(5121, 16383);
    std::string text = text_;
    for (std::size_t at = text.find("@PORT@"); at != std::string::npos; at = text.find("@PORT@", at))
      text.replace(at, 6, std::to_string(port_));
    std::ofstream(app_, std::ios::binary | std::ios::trunc) << w32::Utf8ToCp1250(text);
    child_ = std::make_unique<CHostChild>(folder_, args_);
  }

  fs::path folder_;
  std::string app_;
  // The application's text with its folder, before its port is chosen.
  std::string text_;
  std::vector<std::string> args_;
  int port_ = 0;
  bool stored_ = false;
  std::unique_ptr<CHostChild> child_;
};

class HostileClients : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = new CServedApplication("suite");
    ready_ = app_->Ready();
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(ready_) << app_->Child().Out() << app_->Child().Err(); }
  void TearDown() override {
    // Every test leaves the host serving.
    EXPECT_EQ("HTTP/1.0 200 OK", app_->Status("/pub/a.txt")) << app_->Child().Err();
  }
  static CServedApplication* app_;
  static bool ready_;
};
CServedApplication* HostileClients::app_ = nullptr;
bool HostileClients::ready_ = false;

TEST_F(HostileClients, NoSpellingOfDotDotNorAnAbsolutePathNorAZeroByteLeavesTheRoot) {
  const std::vector<std::string> dots = {"..",         ".%2e",       "%2e.",         "%2e%2e",
                                         "%2E%2E",     ".%2E",       "%252e%252e",   "%252E%252E",
                                         ".%252e",     "%252e.",     "%25%32%65%25%32%65"};
  const std::vector<std::string> separators = {"/", "%2f", "%2F", "%252f", "%252F", "\\", "%5c", "%5C", "%255c"};
  const std::vector<std::string> prefixes = {"/", "/d1/", "/d1/d2/"};
  int asked = 0;
  for (const std::string& dot : dots)
    for (const std::string& sep : separators)
      for (std::size_t depth = 1; depth <= prefixes.size(); ++depth) {
        std::string uri = prefixes[depth - 1];
        for (std::size_t i = 0; i < depth; ++i) uri += dot + sep;
        uri += "outside.txt";
        const httptest::TResponse r = app_->Get(uri, true);
        EXPECT_EQ("HTTP/1.0 404 Not Found", r.StatusLine()) << uri;
        EXPECT_EQ(std::string::npos, r.body.find(kOutsideBody)) << uri;
        ++asked;
      }
  EXPECT_GE(asked, 30 * 3);
  std::string deep = "/";
  for (int i = 0; i < 16; ++i) deep += "..%252f";
  const std::string outside = (fs::temp_directory_path() / "x").parent_path().string();
  for (const std::string& uri :
       {deep + "etc%252fpasswd", deep + "etc/passwd", std::string("/C:/etc/passwd"), std::string("/c:%5cetc%5cpasswd"),
        std::string("/%2fetc%2fpasswd"), "/" + outside + "/../../etc/passwd", std::string("/pub/a.txt%00.htm"),
        std::string("/pub/a.txt%2500.htm"), std::string("/secret/s.txt%00"), std::string("/pub/%00")}) {
    const httptest::TResponse r = app_->Get(uri, true);
    EXPECT_EQ("HTTP/1.0 404 Not Found", r.StatusLine()) << uri;
    EXPECT_EQ(std::string::npos, r.body.find("root:")) << uri;
  }
}

TEST_F(HostileClients, EverySpellingOfAProtectedPathAsksForALoginAndServesWithIt) {
  struct TCase {
    std::string Uri;
    const char* Body;
  };
  const std::vector<TCase> cases = {
      {"/secret/s.txt", kSecretBody},          {"/SECRET/s.txt", kSecretBody},
      {"/secret/S.TXT", kSecretBody},          {"/Secret/S.Txt", kSecretBody},
      {"/secret//s.txt", kSecretBody},         {"/secret/./s.txt", kSecretBody},
      {"//secret/s.txt", kSecretBody},         {"/secret%2fs.txt", kSecretBody},
      {"/secret%252fs.txt", kSecretBody},      {"/%252fsecret%252fs.txt", kSecretBody},
      {"/secret\\s.txt", kSecretBody},         {"/secret%5cs.txt", kSecretBody},
      {"/pub/../secret/s.txt", kSecretBody},   {"/pub/%2e%2e/secret/s.txt", kSecretBody},
      {"/./secret/s.txt", kSecretBody},        {"/%73ecret/s.txt", kSecretBody},
      {"/private/p.txt", kPrivateBody},        {"//private/p.txt", kPrivateBody},
      {"/%252fprivate%252fp.txt", kPrivateBody}, {"/PRIVATE/P.TXT", kPrivateBody},
      {"/private/./p.txt", kPrivateBody},      {"/pub/..//private//p.txt", kPrivateBody},
  };
  for (const TCase& c : cases) {
    const httptest::TResponse open = app_->Get(c.Uri);
    EXPECT_EQ("HTTP/1.0 401 Unauthorized", open.StatusLine()) << c.Uri;
    EXPECT_EQ(std::string::npos, open.body.find(c.Body)) << c.Uri;
    const httptest::TResponse in = app_->Get(c.Uri, true);
    EXPECT_EQ("HTTP/1.0 200 OK", in.StatusLine()) << c.Uri;
    EXPECT_EQ(c.Body, in.body) << c.Uri;
  }
  // The procedure page behind its files entry.
  EXPECT_EQ("HTTP/1.0 401 Unauthorized", app_->Status("/report"));
  const httptest::TResponse report = app_->Get("/report", true);
  EXPECT_EQ("HTTP/1.0 200 OK", report.StatusLine());
  EXPECT_NE(std::string::npos, report.body.find("<p>report 21.5")) << report.body;
}

TEST_F(HostileClients, FourThreadsOfHeadAndGetOnThePictureLeaveTheHostAliveAndTheirLinesWhole) {
  std::atomic<bool> stop{false};
  std::atomic<int> answers{0}, broken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      while (!stop) {
        const bool head = (t % 2) == 0;
        const int fd = httptest::Connect(std::uint16_t(app_->Port()));
        if (fd < 0) break;
        std::string text;
        httptest::SendAll(fd, std::string(head ? "HEAD" : "GET") + " /plant HTTP/1.0\r\n\r\n");
        httptest::WaitClosed(fd, text, 10000);
        httptest::Close(fd);
        const std::string head_ = text.substr(0, text.find("\r\n\r\n"));
        std::size_t types = 0;
        for (std::size_t at = head_.find("Content-Type:"); at != std::string::npos;
             at = head_.find("Content-Type:", at + 1))
          ++types;
        if (text.rfind("HTTP/1.0 2", 0) != 0 || types != 1 || head_.find("Pragma: no-cache") == std::string::npos)
          ++broken;
        ++answers;
      }
    });
  std::this_thread::sleep_for(std::chrono::seconds(20));
  stop = true;
  for (std::thread& t : threads) t.join();
  EXPECT_GT(answers.load(), 8);
  EXPECT_EQ(0, broken.load()) << "of " << answers.load();
  const httptest::TResponse picture = app_->Get("/plant");
  EXPECT_EQ("HTTP/1.0 200 OK", picture.StatusLine()) << app_->Child().Err();
  EXPECT_EQ(0, picture.body.compare(0, 4, "\x89PNG"));
}

TEST_F(HostileClients, FormDataSentToOpenUrlsWriteNothingAndALoggedInPostWrites) {
  ASSERT_EQ("0", app_->ShownA());
  const auto post = [](const std::string& uri, const std::string& body, bool login) {
    return "POST " + uri + " HTTP/1.0\r\n" + (login ? kLogin : "") +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
  };
  for (const char* uri : {"/pub/a.txt", "/pub/missing.txt", "/pub/eval.htm", "/pub/a.txt?x=1"})
    EXPECT_TRUE(app_->Fetch(post(uri, "a=5", false)).ok) << uri;
  EXPECT_TRUE(app_->Get("/pub/a.txt?a=6").ok);
  EXPECT_TRUE(app_->Get("/pub/eval.htm?a=6").ok);
  EXPECT_EQ("0", app_->ShownA());
  EXPECT_EQ(std::string::npos, app_->Child().Out().find("form [a=")) << app_->Child().Out();
  // A form of a URI of 300 characters reaches the event whole.
  const std::string longUri = "/pub/" + std::string(300, 'u') + ".txt";
  EXPECT_TRUE(app_->Fetch(post(longUri, "a=7", true)).ok);
  EXPECT_EQ("7", app_->ShownA());
  EXPECT_NE(std::string::npos, app_->Child().Out().find("form [a=7]")) << app_->Child().Out();
}

// Deliberately a request's header block is bounded (128 lines, 32 KiB),
// where its fields once were kept without end: a client could grow the
// host by sending header lines for as long as it liked.
TEST_F(HostileClients, EndlessAndAmbiguousHeadersAreRefusedWithoutTheHostGrowing) {
  const pid_t host = ProcessOf(app_->AppFile());
  ASSERT_NE(0, host);
  const long before = ResidentKb(host);
  const int fd = httptest::Connect(std::uint16_t(app_->Port()));
  ASSERT_GE(fd, 0);
  std::thread sender([fd] {
    std::string lines = "GET /pub/a.txt HTTP/1.1\r\n";
    std::string block;
    for (int i = 0; i < 20000; ++i) block += "x:1\r\n";
    bool ok = httptest::SendAll(fd, lines);
    for (int i = 0; ok && i < 100; ++i) ok = httptest::SendAll(fd, block);  // 2 million lines
  });
  std::string answer;
  EXPECT_TRUE(httptest::ReadUntil(fd, "\r\n\r\n", answer, 20000));
  EXPECT_EQ(0u, answer.rfind("HTTP/1.1 400 Bad Request", 0)) << answer;
  ::shutdown(fd, SHUT_RDWR);
  sender.join();
  httptest::Close(fd);
  const long after = ResidentKb(host);
  EXPECT_LT(after - before, 10 * 1024) << before << " KiB before, " << after << " after";

  for (const std::string& framing :
       {std::string("Content-Length: 3\r\nContent-Length: 40\r\n"),
        std::string("Content-Length: 3\r\nTransfer-Encoding: chunked\r\n"),
        std::string("Transfer-Encoding: chunked\r\nContent-Length: 3\r\n")}) {
    const httptest::TResponse r = app_->Fetch("POST /pub/a.txt HTTP/1.1\r\n" + framing +
                                              "Content-Type: application/x-www-form-urlencoded\r\n\r\na=9");
    EXPECT_EQ("HTTP/1.1 400 Bad Request", r.StatusLine()) << framing;
  }
}

// Deliberately a request header must be complete, and a stalled answer
// taken on, within 10 s, where only the 300 s of inactivity once bounded
// them: a few clients sending a byte at a time, or reading nothing, held
// every connection of the server.
TEST_F(HostileClients, SlowAndNonReadingClientsAreHeldWhileOthersAreServedAndClosedAtTheirBound) {
  std::vector<int> slow, silent;
  for (int i = 0; i < 200; ++i) {
    const int fd = httptest::Connect(std::uint16_t(app_->Port()));
    ASSERT_GE(fd, 0);
    httptest::SendAll(fd, "GET /pub/a.txt HTTP/1.1\r\nX-a: ");
    slow.push_back(fd);
  }
  for (int i = 0; i < 40; ++i) {
    const int fd = httptest::Connect(std::uint16_t(app_->Port()), 4096);
    ASSERT_GE(fd, 0);
    httptest::SendAll(fd, "GET /pub/big.bin HTTP/1.0\r\n\r\n");
    silent.push_back(fd);
  }
  const Clock::time_point held = Clock::now();
  // Slowloris: one byte now and then, each within the idle limit.
  std::atomic<bool> stop{false};
  std::thread drip([&] {
    while (!stop) {
      for (int fd : slow) ::send(fd, "a", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int i = 0; i < 5; ++i) {
    const Clock::time_point asked = Clock::now();
    EXPECT_EQ("HTTP/1.0 200 OK", app_->Status("/pub/a.txt"));
    EXPECT_LT(Ms(asked), testkit::ScaledMs(1000));
  }
  // The header bound closes the slow ones, the send bound the silent ones.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0L, 14000 - Ms(held))));
  stop = true;
  drip.join();
  int slowClosed = 0, silentClosed = 0;
  for (int fd : slow) {
    std::string text;
    if (httptest::WaitClosed(fd, text, 200)) ++slowClosed;
    httptest::Close(fd);
  }
  for (int fd : silent) {
    std::string text;
    if (httptest::WaitClosed(fd, text, 5000) && text.size() < kBigFile) ++silentClosed;
    httptest::Close(fd);
  }
  EXPECT_EQ(200, slowClosed);
  EXPECT_EQ(40, silentClosed);
}

TEST_F(HostileClients, KeptAliveAnswersComeAtOnceAndPipelinedRequestsAreAllAnswered) {
  const int fd = httptest::Connect(std::uint16_t(app_->Port()));
  ASSERT_GE(fd, 0);
  const std::string request = "GET /pub/a.txt HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";
  const Clock::time_point start = Clock::now();
  constexpr int kRequests = 100;
  int answered = 0;
  for (int i = 0; i < kRequests; ++i) {
    if (!httptest::SendAll(fd, request)) break;
    if (httptest::ReadResponse(fd, 5000).body.size() == 1024) ++answered;
  }
  const long spent = Ms(start);
  EXPECT_EQ(kRequests, answered);
  // Nagle's delay would cost about 40 ms an answer.
  EXPECT_LT(spent, kRequests * 20) << spent << " ms";

  // Three requests in one send, the last closing the connection.
  std::string three;
  for (const char* uri : {"/pub/a.txt", "/pub/eval.htm"})
    three += std::string("GET ") + uri + " HTTP/1.1\r\nConnection: keep-alive\r\n\r\n";
  three += "GET /pub/a.txt HTTP/1.1\r\nConnection: close\r\n\r\n";
  ASSERT_TRUE(httptest::SendAll(fd, three));
  const Clock::time_point sent = Clock::now();
  std::string answers;
  EXPECT_TRUE(httptest::WaitClosed(fd, answers, 3000));  // scaled by the harness
  int count = 0;
  for (std::size_t at = answers.find("HTTP/1.1 200 OK"); at != std::string::npos;
       at = answers.find("HTTP/1.1 200 OK", at + 1))
    ++count;
  EXPECT_EQ(3, count) << answers.substr(0, 2000);
  EXPECT_EQ(0, answers.compare(answers.size() - 1024, 1024, std::string(1024, 'a')));
  EXPECT_LT(Ms(sent), testkit::ScaledMs(3000));
  httptest::Close(fd);
}

// A stop (the host's time limit) while clients keep asking for evaluated
// pages: the host ends in time, with its exit code 0.
TEST(HostileStop, StoppingUnderLoadOnAnEvaluatedPageEndsInTime) {
  constexpr int kLimitSeconds = 12;
  CServedApplication app("stop", {"--stop-after", std::to_string(kLimitSeconds)});
  ASSERT_TRUE(app.Ready()) << app.Child().Err();
  // The application runs by now: its limit ends before this moment and
  // the limit.
  const Clock::time_point running = Clock::now();
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  for (int t = 0; t < 8; ++t)
    load.emplace_back([&] {
      while (!stop) {
        const httptest::TResponse r = app.Fetch("GET /pub/eval.htm HTTP/1.0\r\n\r\n", 3000);
        if (!r.ok) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  const int code = app.Child().Wait(kLimitSeconds * 1000 + testkit::ScaledMs(30000));
  const long spent = Ms(running);
  stop = true;
  for (std::thread& t : load) t.join();
  EXPECT_EQ(0, code) << app.Child().Err();
  EXPECT_LT(spent, kLimitSeconds * 1000 + testkit::ScaledMs(2000)) << spent << " ms";
}

// Without the login system nobody logs in: protected paths stay closed to
// everyone, open ones are served.
TEST(HostileNoLogin, ProtectedPathsOfAnApplicationWithoutLoginAreClosedToEveryone) {
  CServedApplication app("nologin", {}, false);
  ASSERT_TRUE(app.Ready()) << app.Child().Err();
  for (bool login : {false, true}) {
    EXPECT_EQ("HTTP/1.0 401 Unauthorized", app.Status("/secret/s.txt", login));
    EXPECT_EQ("HTTP/1.0 401 Unauthorized", app.Status("/report", login));
    EXPECT_EQ("HTTP/1.0 200 OK", app.Status("/pub/a.txt", login));
  }
}

}  // namespace
