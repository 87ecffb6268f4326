// The DDE client class against the scriptable test server: connecting,
// every kind of request with its answers, time-outs, releasing, the
// server's terminate, starting the server program and closing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dde_test_server.h"
#include "ddelink/ddelink.h"
#include "test_client.h"
#include "testkit/time_scale.h"
#include "views/vcore.h"

namespace {

using namespace ddelinktest;
using ddetest::Answer;

class DdeClient : public ::testing::Test {
 protected:
  DdeClient() {
    server_.SetItem("Level", {"42.5", w32::CF_TEXT, Answer::kValue, 0});
    server_.SetItem("Busy", {"", w32::CF_TEXT, Answer::kBusy, 0});
    server_.SetItem("Refused", {"", w32::CF_TEXT, Answer::kNegative, 0});
    server_.SetItem("Odd", {"7", w32::CF_TEXT, Answer::kOtherFormat, 0});
    server_.SetItem("Mute", {"", w32::CF_TEXT, Answer::kSilent, 0});
    server_.SetItem("Setpoint", {"1", w32::CF_TEXT, Answer::kValue, 0});
  }
  void Connect(TestClient& client) {
    ASSERT_TRUE(client.InitClient(4));
    ASSERT_TRUE(client.Register(ddelink::rkConnect, 1));
    auto done = client.WaitFor(1);
    ASSERT_TRUE(done);
    ASSERT_EQ(done->code, ddelink::ccDone);
    ASSERT_EQ(client.State, ddelink::csConnected);
    client.Forget();
  }
  Leftovers leftovers_;
  // Answers the service "QkTest" on the topic "Plant"; it also sees every
  // other initiate broadcast.
  ddetest::Server server_{"QkTest", {"Plant"}};
  ddetest::Server& server = server_;
};

TEST_F(DdeClient, InitMakesTheTableOnceAndTheBaseCannotName) {
  TestClient client;
  ASSERT_TRUE(client.InitClient(0));
  EXPECT_EQ(client.Capacity, 1u);
  EXPECT_EQ(client.GetRequestsFree(), 1u);
  ddelink::TClientRequest* table = client.Table;
  EXPECT_TRUE(client.InitClient(8));
  EXPECT_EQ(client.Table, table);
  EXPECT_EQ(client.Capacity, 1u);
  EXPECT_EQ(client.OprTimeout, ddelink::kDefaultOprTimeout);
  EXPECT_EQ(client.ConnectTimeout, ddelink::kDefaultConnectTimeout);
  EXPECT_EQ(client.ConnectAttempts, ddelink::kDefaultConnectAttempts);
  client.Done();

  // The base class asks the service name first and stops there.
  ddelink::CDDEClient base;
  EXPECT_FALSE(base.InitClient(2));
  EXPECT_EQ(base.GetError(), ddelink::errServiceName);
  EXPECT_STREQ(base.ServiceName, "DDELINK_ANY");
  EXPECT_EQ(base.ClientName[0], '\0');
  char name[64];
  EXPECT_FALSE(base.GetDDEClientName(63, name));
  EXPECT_STREQ(name, "DDELINK_ANY.Client");
  EXPECT_EQ(base.GetError(), ddelink::errClientName);
  EXPECT_FALSE(base.GetDDEInitiateTopic(63, name));
  EXPECT_STREQ(name, "TOPIC");
  EXPECT_EQ(base.GetError(), ddelink::errTopic);
  base.Done();
}

TEST_F(DdeClient, NotConnectedOnlyConnectAndWaitRegister) {
  TestClient client;
  ASSERT_TRUE(client.InitClient(4));
  client.SetDefaultOprTimeout(1234);
  client.SetDefaultConnectTimeout(4321);
  for (BYTE kind : {ddelink::rkDisconnect, ddelink::rkRequest, ddelink::rkAdvise, ddelink::rkAdviseData,
                    ddelink::rkUnadvise, ddelink::rkPoke, ddelink::rkExecute, BYTE{0}, BYTE{10}}) {
    EXPECT_FALSE(client.Register(kind, 7, "item", "x")) << int(kind);
  }
  EXPECT_EQ(client.GetRequestsFree(), 4u);
  ASSERT_TRUE(client.Register(ddelink::rkWait, 8, "", "", 0));
  // A time-out of 0 takes the default of its kind.
  EXPECT_EQ(client.Table[0].Timeout, 1234u);
  EXPECT_EQ(client.GetRequestsFree(), 3u);
  client.Done();
}

TEST_F(DdeClient, ConversationThroughEveryKindOfRequest) {
  {
    TestClient client;
    client.topic = "";  // the first server's topic is taken
    Connect(client);
    EXPECT_STREQ(client.ClientName, "QkTest");
    EXPECT_STREQ(client.Topic, "Plant");
    EXPECT_EQ(client.ServerWnd.load(), server.Window());

    struct Case {
      std::string item;
      DWORD code;
      std::string data;
    };
    const Case cases[] = {{"level", ddelink::ccDone, "42.5"},  // names compare without case
                          {"Busy", ddelink::ccBusy, ""},
                          {"Refused", ddelink::ccNegative, ""},
                          {"Odd", ddelink::ccOtherFormat, "7"},
                          {"Mute", ddelink::ccTimeout, ""}};
    DWORD id = 100;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.item);
      ASSERT_TRUE(client.Register(ddelink::rkRequest, ++id, c.item, "", kShortTimeout));
      auto done = client.WaitFor(id);
      ASSERT_TRUE(done);
      EXPECT_EQ(done->code, c.code);
      EXPECT_EQ(done->name, c.item);
      EXPECT_EQ(done->data, c.data);
    }

    // Pokes: accepted, refused.
    ASSERT_TRUE(client.Register(ddelink::rkPoke, 200, "Setpoint", "17"));
    ASSERT_TRUE(client.Register(ddelink::rkPoke, 201, "Refused", "18"));
    EXPECT_EQ(client.WaitFor(200)->code, ddelink::ccDone);
    EXPECT_EQ(client.WaitFor(201)->code, ddelink::ccNegative);
    ASSERT_TRUE(client.Register(ddelink::rkRequest, 202, "Setpoint"));
    EXPECT_EQ(client.WaitFor(202)->data, "17");

    // A hot link brings the value; a warm one a notice; both are acknowledged.
    ASSERT_TRUE(client.Register(ddelink::rkAdviseData, 300, "Level"));
    EXPECT_EQ(client.WaitFor(300)->code, ddelink::ccDone);
    ASSERT_TRUE(client.Register(ddelink::rkAdvise, 301, "Setpoint"));
    EXPECT_EQ(client.WaitFor(301)->code, ddelink::ccDone);
    EXPECT_EQ(server.AdviseLinks(), 2u);
    server.Advise("Level", "43");
    server.Advise("Setpoint", "ignored");
    auto advised = client.Advised(2);
    ASSERT_EQ(advised.size(), 2u);
    EXPECT_EQ(advised[0], std::make_pair(std::string("Level"), std::string("43")));
    EXPECT_EQ(advised[1], std::make_pair(std::string("Setpoint"), std::string("<notice>")));
    ASSERT_TRUE(server.WaitFor(w32::WM_DDE_ACK, kWaitMs));
    ASSERT_TRUE(client.Register(ddelink::rkUnadvise, 302, "Level"));
    EXPECT_EQ(client.WaitFor(302)->code, ddelink::ccDone);
    ASSERT_TRUE(client.Register(ddelink::rkUnadvise, 303, "Setpoint"));
    EXPECT_EQ(client.WaitFor(303)->code, ddelink::ccDone);
    EXPECT_EQ(server.AdviseLinks(), 0u);

    // An execute: the acknowledgement names the client's own block.
    ASSERT_TRUE(client.Register(ddelink::rkExecute, 400, "", "[Start(1)]"));
    EXPECT_EQ(client.WaitFor(400)->code, ddelink::ccDone);
    bool executed = false;
    for (const auto& r : server.ReceivedMessages())
      executed = executed || (r.msg == w32::WM_DDE_EXECUTE && r.data == "[Start(1)]");
    EXPECT_TRUE(executed);

    ASSERT_TRUE(client.Register(ddelink::rkDisconnect, 500));
    auto end = client.WaitFor(500);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->code, ddelink::ccEnded);
    EXPECT_EQ(client.State, ddelink::csDisconnected);
    EXPECT_TRUE(client.Errors().empty());
    EXPECT_EQ(server.AcksReceived(true), 2u);
    client.Done();
  }
  for (const char* name : {"Level", "Busy", "Refused", "Odd", "Mute", "Setpoint", "QkTest", "Plant"}) ExpectNoAtom(name);
  leftovers_.Expect();
}

TEST_F(DdeClient, StrayAcknowledgementsAndDataFromAStranger) {
  TestClient client;
  Connect(client);
  ASSERT_TRUE(client.Register(ddelink::rkRequest, 10, "Mute", "", ddelink::kNeverTimesOut));
  ASSERT_TRUE(server.WaitFor(w32::WM_DDE_REQUEST, kWaitMs));
  const auto serverWnd = reinterpret_cast<w32::WPARAM>(server.Window());

  // Atom 0: nothing happens, the pending request stays.
  w32::PostMessageW(client.GetHWnd(), w32::WM_DDE_ACK, serverWnd, w32::PackDDElParam(w32::WM_DDE_ACK, w32::DDE_FACK, 0));
  // An item nobody asked for: only its atom goes.
  const w32::ATOM stray = w32::GlobalAddAtomA("Nobody");
  w32::PostMessageW(client.GetHWnd(), w32::WM_DDE_ACK, serverWnd, w32::PackDDElParam(w32::WM_DDE_ACK, w32::DDE_FACK, stray));
  // Data from a window that is not the server gets a negative acknowledgement.
  server.DataFromStranger(client.GetHWnd(), "Mute", "forged");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while ((w32::GlobalAtomReferences(stray) || server.AcksReceived(false) == 0) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(w32::GlobalAtomReferences(stray), 0u);
  EXPECT_EQ(server.AcksReceived(false), 1u);
  EXPECT_TRUE(client.Advised(1, 50).empty());
  EXPECT_TRUE(client.Completions().empty());
  EXPECT_EQ(client.GetRequestsFree(), 3u);

  // A terminate from a window that is not the server is reported and ignored.
  w32::PostMessageW(client.GetHWnd(), w32::WM_DDE_TERMINATE, reinterpret_cast<w32::WPARAM>(client.GetHWnd()), 0);
  ASSERT_TRUE(client.Register(ddelink::rkDisconnect, 11));
  EXPECT_EQ(client.WaitFor(11)->code, ddelink::ccEnded);
  EXPECT_EQ(client.Errors(), std::vector<DWORD>{ddelink::ceStrangerTerminate});
  client.Done();
}

TEST_F(DdeClient, ServerTerminateCancelsPendingThenEnds) {
  TestClient client;
  Connect(client);
  ASSERT_TRUE(client.Register(ddelink::rkRequest, 21, "Mute", "", ddelink::kNeverTimesOut));
  ASSERT_TRUE(client.Register(ddelink::rkRequest, 22, "Mute", "", ddelink::kNeverTimesOut));
  ASSERT_TRUE(client.Register(ddelink::rkWait, 23, "", "", ddelink::kNeverTimesOut));
  testkit::PollUntil([&] { return server.Count(w32::WM_DDE_REQUEST) >= 2; }, static_cast<int>(kWaitMs), 2);
  ASSERT_EQ(server.Count(w32::WM_DDE_REQUEST), 2u);
  server.Terminate();
  ASSERT_TRUE(client.WaitCount(4));
  const auto done = client.Completions();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(done[i].code, ddelink::ccCancelled);
    EXPECT_EQ(done[i].freeDuring, 0u);  // nothing is free while releasing
  }
  EXPECT_EQ(done[3].id, 0u);
  EXPECT_EQ(done[3].code, ddelink::ccEnded);
  EXPECT_EQ(client.State, ddelink::csDisconnected);
  ASSERT_TRUE(server.WaitFor(w32::WM_DDE_TERMINATE, kWaitMs));  // the client answered
  EXPECT_EQ(client.GetRequestsFree(), 4u);
  client.Done();
  ExpectNoAtom("Mute");
}

TEST_F(DdeClient, ConnectWhileConnectedWaitsUntilReleasedAndTimeOutsFollowTheirKind) {
  TestClient client;
  Connect(client);
  ASSERT_TRUE(client.Register(ddelink::rkConnect, 31, "", "", 50));
  ASSERT_TRUE(client.Register(ddelink::rkWait, 32, "", "", ddelink::kNeverTimesOut));
  ASSERT_TRUE(client.Register(ddelink::rkWait, 33, "", "", 50));
  auto waited = client.WaitFor(33);
  ASSERT_TRUE(waited);
  EXPECT_EQ(waited->code, ddelink::ccTimeout);
  EXPECT_FALSE(client.WaitFor(31, 200));
  EXPECT_FALSE(client.WaitFor(32, 0));
  client.ReleaseRequests(0, 1, 0);
  EXPECT_EQ(client.WaitFor(31)->code, ddelink::ccCancelled);
  EXPECT_EQ(client.WaitFor(32)->code, ddelink::ccCancelled);
  client.Done();
}

// A clock that tests move; it may be read by the client thread meanwhile.
class SteppedClock : public vcore::IClock {
 public:
  SteppedClock() { previous_ = vcore::SetClock(this); }
  ~SteppedClock() override { vcore::SetClock(previous_); }
  void At(int hour, int minute, int second, int ms) {
    std::lock_guard<std::mutex> lock(mu_);
    time_ = {2026, 12, 5, 18, static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second),
             static_cast<WORD>(ms)};
  }
  void Now(w32::SYSTEMTIME& local) override {
    std::lock_guard<std::mutex> lock(mu_);
    local = time_;
  }
  bool Set(const w32::SYSTEMTIME&) override { return false; }

 private:
  std::mutex mu_;
  w32::SYSTEMTIME time_{};
  vcore::IClock* previous_ = nullptr;
};

TEST_F(DdeClient, ElapsedTimeWrapsAtMidnight) {
  struct Case {
    DWORD start, now, elapsed;
  };
  for (const Case& c : {Case{1000, 3000, 2000}, Case{86399000, 1000, 2000}, Case{86399999, 0, 1}, Case{5, 5, 0}})
    EXPECT_EQ(ddelink::CDDEClient::Elapsed(c.start, c.now), c.elapsed) << c.start << " " << c.now;

  SteppedClock clock;
  clock.At(23, 59, 59, 0);
  {
    TestClient client;
    ASSERT_TRUE(client.InitClient(2));
    ASSERT_TRUE(client.Register(ddelink::rkConnect, 1));
    ASSERT_EQ(client.WaitFor(1)->code, ddelink::ccDone);
    ASSERT_TRUE(client.Register(ddelink::rkWait, 2, "", "", 2000));
    // Started at 23:59:59.000 once the client thread took it (the connect
    // may still hold its slot: it is released after it was reported).
    ddelink::TClientRequest* wait = nullptr;
    for (DWORD i = 0; i < client.Capacity; ++i)
      if (client.Table[i].InUse == ddelink::kSlotInUse && client.Table[i].Kind == ddelink::rkWait) wait = &client.Table[i];
    ASSERT_NE(wait, nullptr);
    testkit::PollUntil([&] { return wait->Active != 0; }, static_cast<int>(kWaitMs), 2);
    ASSERT_TRUE(wait->Active);
    clock.At(0, 0, 0, 999);
    client.WakeUpClient();
    EXPECT_FALSE(client.WaitFor(2, 100));
    clock.At(0, 0, 1, 0);
    client.WakeUpClient();
    auto done = client.WaitFor(2);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, ddelink::ccTimeout);
    EXPECT_EQ(done->time, 1000u);
    client.Done();
  }
}

// A program standing for the server program: it writes its arguments,
// one a line, into a file.
std::string WriteRecorder(const std::string& dir, const std::string& out) {
  const std::string path = dir + "/start-server";
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << out << ".tmp\"\nmv \"" << out
                      << ".tmp\" \"" << out << "\"\n";
  ::chmod(path.c_str(), 0700);
  return path;
}

std::string ReadWhenThere(const std::string& path, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    std::ifstream in(path);
    if (in) {
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "<none>";
}

std::size_t InitiatesFrom(ddetest::Server& s, w32::HWND client) {
  std::size_t n = 0;
  for (const auto& r : s.ReceivedMessages()) n += r.msg == w32::WM_DDE_INITIATE && r.from == client;
  return n;
}

TEST_F(DdeClient, NoServerStartsTheProgramOnceThenGivesUp) {
  char dirTemplate[] = "/tmp/ddelink-XXXXXX";
  ASSERT_TRUE(::mkdtemp(dirTemplate));
  const std::string dir = dirTemplate;
  const std::string out = dir + "/argv";
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    ::unlink(out.c_str());
    TestClient client;
    client.service = WriteRecorder(dir, out) + " alpha \"two words\"";
    ASSERT_TRUE(client.InitClient(2));
    client.SetDefaultConnectTimeout(kShortTimeout);
    if (!allowed) client.Flags |= ddelink::cfNoServiceStart;
    ASSERT_TRUE(client.Register(ddelink::rkConnect, 9));
    auto done = client.WaitFor(9);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->code, ddelink::ccTimeout);
    EXPECT_EQ(client.Errors(), std::vector<DWORD>{ddelink::ceNoServer});
    EXPECT_EQ(client.State, ddelink::csDisconnected);
    EXPECT_EQ(InitiatesFrom(server, client.GetHWnd()), allowed ? 6u : 3u);
    if (allowed) {
      EXPECT_EQ(ReadWhenThere(out, kWaitMs), "alpha\ntwo words\n");
    } else {
      EXPECT_EQ(ReadWhenThere(out, 100), "<none>");
    }
    client.Done();
  }
  ::unlink(out.c_str());
  ::unlink((dir + "/start-server").c_str());
  ::rmdir(dir.c_str());
}

TEST_F(DdeClient, ClosingEndsWhenTheServerNeverAnswersTheTerminate) {
  server.SetAnswerTerminate(false);
  TestClient client;
  Connect(client);
  client.SetDefaultConnectTimeout(200);
  const auto start = std::chrono::steady_clock::now();
  client.Done();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_GE(took.count(), 150);
  EXPECT_LT(took.count(), 200 + ddelink::kClosingPollMs + testkit::ScaledMs(500));
  EXPECT_EQ(client.State, ddelink::csClosed);
  EXPECT_EQ(server.Count(w32::WM_DDE_TERMINATE), 1u);
}

TEST_F(DdeClient, TwoThreadsRegisterWhileTheClientWorks) {
  TestClient client;
  Connect(client);
  constexpr DWORD kEach = 150;
  auto work = [&](DWORD base) {
    for (DWORD i = 0; i < kEach; ++i) {
      const BYTE kind = i % 3 ? ddelink::rkRequest : ddelink::rkWait;  // requests read "Level"
      while (!client.Register(kind, base + i, "Level", "", kind == ddelink::rkWait ? 1 : 0))
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  };
  std::thread a(work, 1000);
  std::thread b(work, 2000);
  a.join();
  b.join();
  ASSERT_TRUE(client.WaitCount(2 * kEach));
  std::vector<int> seen(3000, 0);
  for (const auto& c : client.Completions()) {
    ++seen[c.id];
    const bool wait = (c.id % 1000) % 3 == 0;
    EXPECT_EQ(c.code, wait ? ddelink::ccTimeout : ddelink::ccDone) << c.id;
  }
  for (DWORD i = 0; i < kEach; ++i) {
    EXPECT_EQ(seen[1000 + i], 1);
    EXPECT_EQ(seen[2000 + i], 1);
  }
  client.Done();
}

}  // namespace

int main(int argc, char** argv) {
  // The client joins the user's DDE bus: this run's bus lives in a folder
  // of its own, so that runs side by side never meet.
  char folder[] = "/tmp/ddelink_client_XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_RUNTIME_DIR", folder, 1);
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  w32::DdeLeaveBus();
  std::filesystem::remove_all(folder);
  return rc;
}
