// The DDE client against the test server in another process, over the
// user's DDE bus: a whole conversation, the identity of blocks that cross,
// what is left in either process, the server's terminate and a server
// killed in the middle of a conversation.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dde/dde.h"
#include "ddelink/ddelink.h"
#include "test_client.h"
#include "testkit/time_scale.h"

// Runs the DDE client in this process against a server program started for each test, which is
// driven by text lines over two pipes. The fixture joins the bus, waits for the server's "ready"
// line, then connects, so each test body starts with an open conversation and an empty completion
// list. The tests register requests, wait for the recorded completions and ask the server what it
// received. They finish by comparing block, pair and atom state with what it was before the
// conversation.
extern char** environ;

namespace {

using namespace ddelinktest;

// The test server program, talked to through its standard input and output.
class Peer {
 public:
  // Two pipes cross here: the child reads in[0] as descriptor 0 and writes out[1] as descriptor 1,
  // while this side keeps in[1] and out[0]. Each side closes the ends it does not use, because a
  // write end left open would keep the reader from ever seeing end of file.
  explicit Peer(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> all = {std::string(QK_RUN_DIR) + "/dde_test_peer"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, so that vector must be complete before this loop and
    // stay alive until posix_spawn returns.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    to_ = ::fdopen(in[1], "w");
    from_ = ::fdopen(out[0], "r");
  }
  ~Peer() {
    if (to_) std::fclose(to_);
    if (from_) std::fclose(from_);
    // The test for 0 matters: kill with pid 0 would signal the whole process group of the test,
    // not a single child. Quit and Kill reset pid_ once they have reaped the process.
    if (pid_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // A closed pipe gives the text "<eof>", so a server that died shows up as a failed comparison in
  // the test.
  std::string Line() {
    char buffer[256];
    if (!from_ || !std::fgets(buffer, sizeof buffer, from_)) return "<eof>";
    std::string s = buffer;
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  std::string Ask(const std::string& command) {
    std::fprintf(to_, "%s\n", command.c_str());
    std::fflush(to_);
    return Line();
  }
  // Ends the program; its last line and exit code.
  std::pair<std::string, int> Quit() {
    std::fprintf(to_, "quit\n");
    std::fflush(to_);
    std::string last = Line();
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // The process is reaped now and its number may be reused, so the destructor must not signal
    // it.
    pid_ = 0;
    return {last, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }
  // Asks "count MSG" until the server has `n` of them, for up to 5 s
  // (scaled).
  bool Received(const std::string& msg, const std::string& n) {
    return testkit::WaitFor("\"count " + msg + "\" to answer " + n, [&] { return Ask("count " + msg) == n; }, 5000,
                            [&] { return Ask("count " + msg); }, 10);
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
};

// The service and topic come first, then the items as name=value with an optional behaviour after
// the colon. "Odd=7:other" makes a request for Odd complete with ccOtherFormat and the data "7".
// The topic must equal TestClient's default, "Plant".
const std::vector<std::string> kScript = {"QkPeer", "Plant", "Level=42.5", "Busy=:busy", "Refused=:negative",
                                          "Odd=7:other", "Mute=:silent", "Setpoint=1"};

class DdeAcrossProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w32::DdeJoinBus());
    // Reading "ready" first makes sure the server is up before the connect request looks for it.
    ASSERT_EQ(peer_.Line(), "ready");
    client_.service = "QkPeer";
    ASSERT_TRUE(client_.InitClient(4));
    ASSERT_TRUE(client_.Register(ddelink::rkConnect, 1));
    auto done = client_.WaitFor(1);
    ASSERT_TRUE(done);
    ASSERT_EQ(done->code, ddelink::ccDone);
    // Drops the connect's completion, so that WaitCount and the indexes into Completions() start
    // from 0 in each test.
    client_.Forget();
  }
  // The order of these members matters. The counts are taken before the server and the client
  // exist, and destruction runs backwards, so the client ends its thread while the server is still
  // there.
  Leftovers leftovers_;
  Peer peer_{kScript};
  TestClient client_;
};

TEST_F(DdeAcrossProcesses, ConversationLeavesNothingInEitherProcess) {
  TestClient& client = client_;
  EXPECT_TRUE(w32::DdeIsProxyWindow(client.ServerWnd));
  EXPECT_STREQ(client.ClientName, "QkPeer");
  struct Case {
    std::string item;
    DWORD code;
    std::string data;
  };
  const Case cases[] = {{"Level", ddelink::ccDone, "42.5"},     {"Busy", ddelink::ccBusy, ""},
                        {"Refused", ddelink::ccNegative, ""},   {"Odd", ddelink::ccOtherFormat, "7"},
                        {"Mute", ddelink::ccTimeout, ""}};
  DWORD id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The ids run from 101 to 105, one per case, so WaitFor cannot pick up the completion of an
    // earlier item. Mute gives no answer and has to run out its timeout.
    ASSERT_TRUE(client.Register(ddelink::rkRequest, ++id, c.item, "", kShortTimeout));
    auto done = client.WaitFor(id);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, c.code);
    EXPECT_EQ(done->data, c.data);
  }
  // A poke acknowledged positively and one acknowledged negatively.
  ASSERT_TRUE(client.Register(ddelink::rkPoke, 200, "Setpoint", "17"));
  // Both pokes are registered before either is waited for; the ids keep their two results apart.
  ASSERT_TRUE(client.Register(ddelink::rkPoke, 201, "Refused", "18"));
  EXPECT_EQ(client.WaitFor(200)->code, ddelink::ccDone);
  EXPECT_EQ(client.WaitFor(201)->code, ddelink::ccNegative);
  // Reads the item back to show that the poke changed the value in the server, from "1" to "17".
  ASSERT_TRUE(client.Register(ddelink::rkRequest, 202, "Setpoint"));
  EXPECT_EQ(client.WaitFor(202)->data, "17");
  // Links, an update and a notice.
  ASSERT_TRUE(client.Register(ddelink::rkAdviseData, 300, "Level"));
  // The two kinds of link differ in what an update carries: Level's brings the data "43", while
  // Setpoint's brings null data, which the client records as "<notice>".
  ASSERT_TRUE(client.Register(ddelink::rkAdvise, 301, "Setpoint"));
  EXPECT_EQ(client.WaitFor(300)->code, ddelink::ccDone);
  EXPECT_EQ(client.WaitFor(301)->code, ddelink::ccDone);
  EXPECT_EQ(peer_.Ask("advise Level 43"), "advised");
  EXPECT_EQ(peer_.Ask("advise Setpoint x"), "advised");
  auto advised = client.Advised(2);
  // Advised returns what it has when its wait runs out, so the size has to hold before the
  // elements are indexed.
  ASSERT_EQ(advised.size(), 2u);
  EXPECT_EQ(advised[0], std::make_pair(std::string("Level"), std::string("43")));
  EXPECT_EQ(advised[1], std::make_pair(std::string("Setpoint"), std::string("<notice>")));
  ASSERT_TRUE(client.Register(ddelink::rkUnadvise, 302, "Level"));
  ASSERT_TRUE(client.Register(ddelink::rkUnadvise, 303, "Setpoint"));
  EXPECT_EQ(client.WaitFor(302)->code, ddelink::ccDone);
  EXPECT_EQ(client.WaitFor(303)->code, ddelink::ccDone);
  // The execute's acknowledgement names the client's own block: it is
  // matched and freed, and its copy in the server goes with it.
  ASSERT_TRUE(client.Register(ddelink::rkExecute, 400, "", "[Start(1)]"));
  EXPECT_EQ(client.WaitFor(400)->code, ddelink::ccDone);
  EXPECT_TRUE(peer_.Received("3e8", "1"));

  ASSERT_TRUE(client.Register(ddelink::rkDisconnect, 500));
  EXPECT_EQ(client.WaitFor(500)->code, ddelink::ccEnded);
  client.Done();
  EXPECT_TRUE(client.Errors().empty());
  EXPECT_EQ(peer_.Quit(), std::make_pair(std::string("left 0 0"), 0));
  for (const char* name : {"Level", "Busy", "Refused", "Odd", "Mute", "Setpoint", "QkPeer", "Plant"}) ExpectNoAtom(name);
  leftovers_.Expect();
}

TEST_F(DdeAcrossProcesses, ServerTerminateEndsTheConversation) {
  // Without a timeout, the request can only complete through the server's terminate.
  ASSERT_TRUE(client_.Register(ddelink::rkRequest, 10, "Mute", "", ddelink::kNeverTimesOut));
  // Terminating before the server has the request would test another case, so its arrival is
  // awaited first.
  EXPECT_TRUE(peer_.Received("3e6", "1"));
  EXPECT_EQ(peer_.Ask("terminate"), "terminated");
  ASSERT_TRUE(client_.WaitCount(2));
  // The outstanding request is cancelled first; the end of the conversation follows under id 0,
  // which belongs to no request.
  const auto done = client_.Completions();
  EXPECT_EQ(done[0].code, ddelink::ccCancelled);
  EXPECT_EQ(done[1].id, 0u);
  EXPECT_EQ(done[1].code, ddelink::ccEnded);
  EXPECT_EQ(client_.State, ddelink::csDisconnected);
  client_.Done();
  EXPECT_EQ(peer_.Quit(), std::make_pair(std::string("left 0 0"), 0));
  leftovers_.Expect();
}

TEST_F(DdeAcrossProcesses, AKilledServerEndsTheConversationAndFreesWhatItHeld) {
  ASSERT_TRUE(client_.Register(ddelink::rkPoke, 10, "Mute", "1", ddelink::kNeverTimesOut));
  ASSERT_TRUE(client_.Register(ddelink::rkRequest, 11, "Mute", "", ddelink::kNeverTimesOut));
  ASSERT_TRUE(peer_.Received("3e6", "1"));
  ASSERT_TRUE(peer_.Received("3e7", "1"));
  peer_.Kill();
  // Three completions are due: the poke and the request, both cancelled, and then the end of the
  // conversation with id 0.
  ASSERT_TRUE(client_.WaitCount(3));
  const auto done = client_.Completions();
  EXPECT_EQ(done[0].code, ddelink::ccCancelled);
  EXPECT_EQ(done[1].code, ddelink::ccCancelled);
  EXPECT_EQ(done[2].id, 0u);
  EXPECT_EQ(done[2].code, ddelink::ccEnded);
  client_.Done();
  ExpectNoAtom("Mute");
  leftovers_.Expect();
}

}  // namespace

int main(int argc, char** argv) {
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal. The variable is set before the tests run, and the servers inherit it through
  // environ.
  char folder[] = "/tmp/ddelink_process_XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  // The bus is left before the folder is removed.
  w32::DdeLeaveBus();
  std::filesystem::remove_all(folder);
  return rc;
}
