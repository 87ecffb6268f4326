// Shared pieces of the loopback tests of channels and authorisation: a
// window in the test thread, a server whose accepted connections are batch
// connections reporting through queues, waiting with deadlines, and the two
// sides of a login (a client's window that answers from a script, a server
// authoriser that accepts one name and password).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ipclink/auth.h"
#include "ipclink/batch.h"
#include "ipclink/creator.h"
#include "ipclink/ipc.h"
#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "ipclink/wthread.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "testkit/time_scale.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace ipctest {

using qk::DWORD;

// ms: every wait of these tests ends by itself, after this times the
// suite's time scale
constexpr DWORD kWait = 10000;

// Runs the calling thread's messages until pred() holds or ms pass.
// The loopback address with the given port.
inline w32::sockaddr_in Loopback(DWORD port) {
  w32::sockaddr_in a{};
  a.sin_family = w32::AF_INET;
  a.sin_port = w32::htons(static_cast<w32::u_short>(port));
  a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  return a;
}

inline bool PumpUntil(const std::function<bool()>& pred, DWORD ms = kWait) {
  const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(ms));
  w32::MSG m;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    bool any = false;
    while (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::DispatchMessageW(&m);
      any = true;
    }
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs the calling thread's messages until none waits: what was posted to
// its windows before has been handled (records in posted messages taken).
inline bool DrainMessages(DWORD ms = kWait) {
  w32::MSG m;
  return PumpUntil([&] { return !w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_NOREMOVE); }, ms);
}

// A window in the test thread that hands the private messages it gets to
// a callback.
class TestWindow : public vwthread::CMessageHandler {
 public:
  std::function<void(qk::UINT, qk::WPARAM, qk::LPARAM)> onMessage;
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM w, qk::LPARAM l, qk::LRESULT& r) override {
    if (CMessageHandler::ReceiveMsg(msg, w, l, r)) return true;
    if (msg < 1024) return false;
    if (onMessage) onMessage(msg, w, l);
    r = 0;
    return true;
  }
};

// Event reports of a batch connection collected from posted messages.
struct TReportLog {
  std::vector<std::pair<DWORD, DWORD>> reports;  // event, value
  vnet::CBatchConnection* connection = nullptr;  // reports of others are ignored
  void Take(qk::LPARAM l) {
    auto* r = reinterpret_cast<vnet::CNotifyData*>(l);
    if (connection == nullptr || r->connection == connection) reports.emplace_back(r->event, r->value);
    rtbase::StorageFree(r);
  }
  bool Has(DWORD event) const {
    for (auto& r : reports)
      if (r.first == event) return true;
    return false;
  }
  // The events without the send-queue reports, which come with every drain.
  std::vector<DWORD> Main() const {
    std::vector<DWORD> v;
    for (auto& r : reports)
      if (r.first != vnet::neSent && r.first != vnet::neWritten) v.push_back(r.first);
    return v;
  }
};

// Takes queued reports of c until one of `event` arrives.
inline bool WaitQueued(vnet::CBatchConnection* c, w32::HANDLE ev, DWORD event, vnet::CNotifyData& out,
                       std::vector<DWORD>* seen = nullptr, DWORD ms = kWait) {
  const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(ms));
  for (;;) {
    while (c->GetNotifyData(out)) {
      if (seen) seen->push_back(out.event);
      if (out.event == event) return true;
    }
    auto now = std::chrono::steady_clock::now();
    if (now > end) return false;
    w32::WaitForSingleObject(ev, 50);
  }
}

// The server side: every accepted connection is a batch connection that
// queues neReady, neReceived and neTerminated for `event`, and that the
// test closes itself.
class TestCreator : public vnet::CConnectionCreator {
 public:
  DWORD setOptions = 0;
  vnet::CAuthorizer* authorizer = nullptr;
  w32::HANDLE event = nullptr;
  std::mutex m;
  std::vector<vnet::CBatchConnection*> accepted;
  std::vector<std::pair<DWORD, DWORD>> terminations;  // reason, error

  DWORD CreateConnection(DWORD, DWORD, const w32::sockaddr_in&, vnet::CConnection*& connection,
                         DWORD& set, DWORD& clear, DWORD& streamParameter, vnet::CCipherer*& cipherer,
                         vnet::CAuthorizer*& auth) override {
    auto* c = utilkit::StorageNew<vnet::CBatchConnection>();
    c->SetNotifyParameters(vnet::NotifyBit(vnet::neReady) | vnet::NotifyBit(vnet::neReceived) |
                               vnet::NotifyBit(vnet::neTerminated),
                           nullptr, 0, event);
    c->AssignConnectionManager(this);
    connection = c;
    set = setOptions | vnet::coNotifyManager;
    clear = vnet::coSelfRelease;
    streamParameter = 0;
    cipherer = nullptr;
    auth = authorizer;
    std::lock_guard<std::mutex> g(m);
    accepted.push_back(c);
    return 0;
  }
  void ConnectionTerminated(vnet::CConnection*, DWORD reason, DWORD error, bool) override {
    std::lock_guard<std::mutex> g(m);
    terminations.emplace_back(reason, error);
  }
  vnet::CBatchConnection* First() {
    std::lock_guard<std::mutex> g(m);
    return accepted.empty() ? nullptr : accepted.front();
  }
  bool Terminated(DWORD reason) {
    std::lock_guard<std::mutex> g(m);
    for (auto& t : terminations)
      if (t.first == reason) return true;
    return false;
  }
};

// A listening port of the process's IP server on loopback, with its
// creator, and the clean-up of everything the test opened.
class LoopbackServer : public ::testing::Test {
 protected:
  TestCreator* creator = nullptr;
  w32::HANDLE serverEvent = nullptr;
  DWORD port = 0;

  void SetUp() override {
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    vnet::SetListenAddress(lo);
    serverEvent = w32::CreateEventW(nullptr, 0, 0, nullptr);
    creator = utilkit::StorageNew<TestCreator>();
    creator->event = serverEvent;
    ASSERT_EQ(0u, creator->Init(0));
    w32::SOCKET s = w32::INVALID_SOCKET;
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(0, vnet::lsStream, creator, 0, &s));
    vnet::CIPServer* server = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &server));
    port = server->PortOfSocket(s);
    ASSERT_NE(0u, port);
  }

  void TearDown() override {
    ipclink::StopIPCServer();
    if (creator != nullptr) {
      std::vector<vnet::CBatchConnection*> list;
      {
        std::lock_guard<std::mutex> g(creator->m);
        list.swap(creator->accepted);
      }
      for (auto* c : list) ipclink::CloseIPCChannel(0, c);
      creator->DelayedDoneAndFree(true, true);
      creator = nullptr;
    }
    if (serverEvent != nullptr) w32::CloseHandle(serverEvent);
    vnet::CleanupSockets();
  }

  vnet::CBatchConnection* WaitAccepted() {
    vnet::CBatchConnection* c = nullptr;
    PumpUntil([&] { return (c = creator->First()) != nullptr; });
    return c;
  }
};

// The user-interface side of a client authoriser: a window in the test
// thread that answers each request from a script (the last answer
// repeats) and counts what it was told.
using TScript = std::vector<std::pair<std::u16string, std::u16string>>;

class ClientUI {
 public:
  vnet::CAuthorizer auth;
  TestWindow window;
  std::vector<std::pair<std::u16string, std::u16string>> answers;
  int requests = 0, granted = 0, refused = 0;
  std::u16string realm;
  vnet::CAuthorizeData* lastRecord = nullptr;
  // When each request, the grant and the refusal came.
  std::vector<std::chrono::steady_clock::time_point> askedAt;
  std::chrono::steady_clock::time_point grantedAt{}, refusedAt{};

  explicit ClientUI(std::vector<std::pair<std::u16string, std::u16string>> script)
      : answers(std::move(script)) {
    window.Init();
    auth.Init(window.Hwnd());
    window.onMessage = [this](qk::UINT msg, qk::WPARAM, qk::LPARAM l) { Handle(msg, l); };
  }
  ~ClientUI() {
    auth.Done();
    window.Done();
  }

  void Handle(qk::UINT msg, qk::LPARAM l) {
    auto* rec = reinterpret_cast<vnet::CAuthorizeData*>(l);
    if (msg == vnet::cmAuthorizationRequested) {
      ++requests;
      askedAt.push_back(std::chrono::steady_clock::now());
      vnet::TAuthorizeData d;
      if (auth.cliGetData(rec, d)) {
        d.connection->Enter();
        const char16_t* chars = nullptr;
        DWORD n = 0;
        utilkit::WDStrGet(d.connection->realm, chars, n);
        realm.assign(chars != nullptr ? chars : u"", n);
        d.connection->Leave();
        const auto& a = answers[std::min<size_t>(requests - 1, answers.size() - 1)];
        auth.cliCheckAuthorization(d, static_cast<DWORD>(a.first.size()), a.first.c_str(),
                                   static_cast<DWORD>(a.second.size()), a.second.c_str());
      }
    } else if (msg == vnet::cmAuthorizationGranted) {
      ++granted;
      grantedAt = std::chrono::steady_clock::now();
    } else if (msg == vnet::cmAuthorizationRefused) {
      ++refused;
      refusedAt = std::chrono::steady_clock::now();
    } else {
      return;
    }
    auth.cliDataProcessed(rec);
    lastRecord = rec;
  }
};

// A server authoriser that accepts one user name and password (given to
// it, as a real one would read them from its settings).
class CheckingAuthorizer : public vnet::CAuthorizer {
 public:
  std::u16string user, password;
  void srvGetRealm(vnet::TAuthorizeData&, DWORD n, char16_t* realm) override {
    rtbase::StrAssignW(n, realm, 18, u"Quorvik test realm");
  }
  DWORD srvCheckAuthorization(vnet::TAuthorizeData&, DWORD nu, const char16_t* u, DWORD np,
                              const char16_t* p) override {
    bool ok = rtbase::StrCompareW(nu, u, static_cast<DWORD>(user.size()), user.c_str()) == 0 &&
              rtbase::StrCompareW(np, p, static_cast<DWORD>(password.size()), password.c_str()) == 0;
    return ok ? vnet::stAuthorized : vnet::stAuthorizationRefused;
  }
};

}  // namespace ipctest
