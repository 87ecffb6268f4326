// Guessing passwords over loopback: a server that checks one user's
// password and writes its refusals to a refusal log, clients that answer
// its questions from scripts. A burst of wrong passwords from one address
// is counted in the log within a minute without a later refusal; wrong
// answers of one name from one address are answered ever more slowly, while
// the same name from another address and other names are answered at once.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../ipclink/tests/ipc_testutil.h"
#include "qk_ipc/refusals.h"
#include "w32/codepage.h"

namespace {

using namespace ipctest;
using namespace std::chrono_literals;
using TClock = std::chrono::steady_clock;

// Refused answers go to its refusal log, whose lines the test reads.
class LoggingAuthorizer : public CheckingAuthorizer {
 public:
  std::mutex m;
  std::vector<std::pair<TClock::time_point, std::string>> lines;
  qk_ipc::CRefusalLog log{[this](const std::string& line) {
    std::lock_guard<std::mutex> g(m);
    lines.emplace_back(TClock::now(), line);
  }};
  DWORD srvCheckAuthorization(vnet::TAuthorizeData& d, DWORD nu, const char16_t* u, DWORD np,
                              const char16_t* p) override {
    const DWORD r = CheckingAuthorizer::srvCheckAuthorization(d, nu, u, np, p);
    if (r != vnet::stAuthorized) {
      std::u16string name;
      for (DWORD i = 0; i <= nu && u[i] != 0; ++i) name += u[i];
      log.Refused(d.connection->remoteAddress.sin_addr.s_addr, w32::Utf16ToUtf8(name), "wrong password");
    }
    return r;
  }
  void srvAnswerNotChecked(vnet::CConnection* c, DWORD nu, const char16_t* u) override {
    std::u16string name;
    for (DWORD i = 0; i <= nu && u[i] != 0; ++i) name += u[i];
    log.Held(c->remoteAddress.sin_addr.s_addr, w32::Utf16ToUtf8(name), "held, never checked");
  }
  // The first line that holds the text, and when it came.
  bool Find(const std::string& text, TClock::time_point& at) {
    std::lock_guard<std::mutex> g(m);
    for (const auto& [when, line] : lines)
      if (line.find(text) != std::string::npos) {
        at = when;
        return true;
      }
    return false;
  }
};

// A client whose connection leaves from 127.0.0.2 (the source address the
// server sees), as a second computer would.
class SecondAddressClient : public vnet::CBatchConnection {
 public:
  DWORD CreateSocket() override {
    const DWORD r = vnet::CBatchConnection::CreateSocket();
    if (r != 0) return r;
    w32::sockaddr_in from = Loopback(0);
    from.sin_addr.s_addr = w32::inet_addr("127.0.0.2");
    return w32::bind(socket, reinterpret_cast<const w32::sockaddr*>(&from), sizeof from) == 0
               ? 0
               : static_cast<DWORD>(w32::WSAGetLastError());
  }
};

class Guesses : public LoopbackServer {
 protected:
  LoggingAuthorizer logging;  // outlives the connections TearDown closes
  // The clients' authorisers, which their connections call until TearDown
  // closes them (a refused client may still be told so).
  std::vector<std::unique_ptr<ClientUI>> clients;
  w32::HANDLE ev = nullptr;
  std::vector<vnet::CBatchConnection*> channels;

  void SetUp() override {
    LoopbackServer::SetUp();
    logging.Init(nullptr);
    creator->setOptions = vnet::coAuthorization;
    creator->authorizer = &logging;
    ev = w32::CreateEventW(nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    for (auto* ch : channels) ipclink::CloseIPCChannel(0, ch);
    channels.clear();
    LoopbackServer::TearDown();
    logging.Done();
    w32::CloseHandle(ev);
  }
  // A client whose authoriser lives until TearDown closed its connection.
  ClientUI& NewClient(TScript script) {
    clients.push_back(std::make_unique<ClientUI>(std::move(script)));
    return *clients.back();
  }
  // A client from 127.0.0.1 or, with second, from 127.0.0.2.
  void Open(ClientUI& ui, bool second = false) {
    vnet::CBatchConnection* ch = nullptr;
    if (!second) {
      ASSERT_EQ(0u, ipclink::OpenLocalIPCChannel(0, 1, 0, port, nullptr, &ui.auth, nullptr, 0, ev, ch));
    } else {
      // As a channel of the library is opened, from the other address.
      ch = utilkit::StorageNew<SecondAddressClient>();
      ch->SetNotifyParameters(vnet::NotifyBit(vnet::neReady) | vnet::NotifyBit(vnet::neReceived) |
                                  vnet::NotifyBit(vnet::neTerminated) | vnet::NotifyBit(vnet::neSent),
                              nullptr, 0, ev);
      const w32::sockaddr_in to = Loopback(port);
      const DWORD r = ch->Init(nullptr, 1, 0, vnet::ifConnect | vnet::ifBlockingConnect | vnet::ifLargeThread,
                               nullptr, &to, vnet::coZeroCopy, vnet::coSelfRelease, nullptr, &ui.auth);
      if (r != 0) {
        ch->Done();
        vwthread::ReleaseStorage(ch);
      }
      ASSERT_EQ(0u, r);
    }
    channels.push_back(ch);
  }
};

// 200 wrong passwords within 30 s from one address (fifty clients at once,
// each answering its question and the three repeats): the first refusal
// is written at once, and the other 199 within a minute of it, with no
// refusal after them.
TEST_F(Guesses, ABurstOfWrongPasswordsIsCountedInTheLogWithinAMinute) {
  logging.user = u"op";
  logging.password = u"secret";
  constexpr int kClients = 50;
  const auto start = TClock::now();
  for (int i = 0; i < kClients; ++i) {
    ASSERT_NO_FATAL_FAILURE(Open(NewClient(TScript{{u"op", u"guess " + std::u16string(1, char16_t('A' + i % 26))}})));
  }
  auto allRefused = [&] {
    for (const auto& c : clients)
      if (c->refused == 0) return false;
    return true;
  };
  ASSERT_TRUE(PumpUntil(allRefused, 30000));
  int asked = 0;
  for (const auto& c : clients) asked += c->requests;
  EXPECT_EQ(4 * kClients, asked);
  EXPECT_LT(TClock::now() - start, testkit::Scaled(30s));
  TClock::time_point first{}, counted{};
  ASSERT_TRUE(logging.Find("refused 127.0.0.1 user \"op\": wrong password", first));
  ASSERT_TRUE(PumpUntil([&] { return logging.Find("199 more refusals of this address", counted); }, 70000));
  EXPECT_LT(counted - first, testkit::Scaled(70s));
  std::lock_guard<std::mutex> g(logging.m);
  ASSERT_EQ(2u, logging.lines.size());
  EXPECT_EQ("refused 127.0.0.1: 199 more refusals of this address in the minute before", logging.lines[1].second);
}

// Eight wrong answers of one name from one address, on two connections one
// after the other: the first are answered at once, the last only after
// seconds. While the last is held, the right password of that name from
// another address and a wrong one of another name are answered at once.
TEST_F(Guesses, WrongPasswordsOfANameFromAnAddressAreAnsweredEverMoreSlowly) {
  logging.user = u"anna";
  logging.password = u"a1";
  ClientUI& first = NewClient(TScript{{u"anna", u"wrong"}});
  ASSERT_NO_FATAL_FAILURE(Open(first));
  ASSERT_TRUE(PumpUntil([&] { return first.refused > 0; }));
  ClientUI& second = NewClient(TScript{{u"anna", u"wrong"}});
  ASSERT_NO_FATAL_FAILURE(Open(second));
  // Its last answer is held: the seventh refusal slows it to the longest wait.
  ASSERT_TRUE(PumpUntil([&] { return second.requests == 4; }));
  const auto lastAnswer = TClock::now();
  ClientUI& elsewhere = NewClient(TScript{{u"anna", u"a1"}});
  ClientUI& other = NewClient(TScript{{u"bert", u"wrong"}});
  ASSERT_NO_FATAL_FAILURE(Open(elsewhere, true));
  ASSERT_NO_FATAL_FAILURE(Open(other));
  ASSERT_TRUE(PumpUntil([&] { return elsewhere.granted > 0 && other.requests >= 2 && second.refused > 0; }));
  EXPECT_EQ(0, second.granted);

  // The time each answer took: from its question to the next one, or to
  // the refusal.
  std::vector<TClock::duration> took;
  for (const ClientUI* ui : {&first, &second}) {
    ASSERT_EQ(4u, ui->askedAt.size());
    for (size_t i = 0; i + 1 < ui->askedAt.size(); ++i) took.push_back(ui->askedAt[i + 1] - ui->askedAt[i]);
    took.push_back(ui->refusedAt - ui->askedAt.back());
  }
  EXPECT_GE(took.back(), std::chrono::milliseconds(vnet::kMostGuessDelayMs));
  EXPECT_GE(took[6], std::chrono::milliseconds(vnet::kMostGuessDelayMs / 2));
  EXPECT_LT(took[0], took.back() / 4);
  for (size_t i = vnet::kFreeGuesses + 1; i < took.size(); ++i) EXPECT_GT(took[i], took[i - 1]) << i;
  // Not slowed: both answered while the slowed one still waited.
  EXPECT_LT(elsewhere.grantedAt, second.refusedAt);
  ASSERT_GE(other.askedAt.size(), 2u);
  EXPECT_LT(other.askedAt[1], second.refusedAt);
  EXPECT_LT(elsewhere.grantedAt - lastAnswer, std::chrono::milliseconds(vnet::kMostGuessDelayMs));
}

// Answers the brake held and whose clients left before their check are
// counted as held in the log's count; once no refusal came for the
// brake's memory, a wrong answer of that name and address is answered at
// once again.
TEST_F(Guesses, HeldAnswersLeftUncheckedAreCountedAndTheBrakeEndsAfterTheGuessing) {
  logging.user = u"anna";
  logging.password = u"a1";
  // Eight refusals on two connections, one after the other: the brake
  // holds its longest.
  for (int i = 0; i < 2; ++i) {
    ClientUI& guesser = NewClient(TScript{{u"anna", u"wrong"}});
    ASSERT_NO_FATAL_FAILURE(Open(guesser));
    ASSERT_TRUE(PumpUntil([&] { return guesser.refused > 0; }));
  }
  constexpr size_t kLeavers = 3;
  std::vector<ClientUI*> leavers;
  for (size_t i = 0; i < kLeavers; ++i) {
    leavers.push_back(&NewClient(TScript{{u"anna", u"guess"}}));
    ASSERT_NO_FATAL_FAILURE(Open(*leavers.back()));
  }
  // Each answer is held on its server connection (the first's has ended).
  const auto holding = [&] {
    std::lock_guard<std::mutex> g(creator->m);
    size_t n = 0;
    for (vnet::CBatchConnection* c : creator->accepted) n += c->heldAnswerTimer.load() != vnet::tiNone ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return holding() == kLeavers; }));
  const auto left = TClock::now();
  for (size_t i = 0; i < kLeavers; ++i) {
    ipclink::CloseIPCChannel(0, channels.back());
    channels.pop_back();
  }
  ASSERT_TRUE(PumpUntil([&] { return holding() == 0; }));
  logging.log.Flush();
  {
    std::lock_guard<std::mutex> g(logging.m);
    ASSERT_EQ(2u, logging.lines.size());
    EXPECT_EQ("refused 127.0.0.1: 7 more refusals and 3 held logins of this address in the minute before",
              logging.lines[1].second);
  }
  for (const auto& l : leavers) EXPECT_EQ(0, l->refused + l->granted);

  // The brake's memory passes without a refusal: a wrong answer is
  // answered at once.
  ASSERT_TRUE(PumpUntil([&] { return TClock::now() - left > std::chrono::milliseconds(vnet::kGuessMemoryMs + 200); },
                        vnet::kGuessMemoryMs + 60000));
  ClientUI& later = NewClient(TScript{{u"anna", u"wrong"}});
  ASSERT_NO_FATAL_FAILURE(Open(later));
  // Its connection is refused for good before it goes.
  ASSERT_TRUE(PumpUntil([&] { return later.refused > 0; }));
  ASSERT_GE(later.askedAt.size(), 2u);
  EXPECT_LT(later.askedAt[1] - later.askedAt[0], std::chrono::milliseconds(vnet::kFirstGuessDelayMs));
}

}  // namespace
