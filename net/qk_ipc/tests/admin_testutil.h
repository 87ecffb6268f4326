// Shared helpers of the loopback tests of the administration library:
// temporary registry homes, bounded waits, peers that come and go, and a
// small administration
// server built on the connection manager that keeps every record it gets
// and carries the registry records out with the raw functions.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ipclink/batch.h"
#include "ipclink/ipserver.h"
#include "ipclink/sockstart.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/module.h"
#include "qk_ipc/records.h"
#include "qk_ipc/registry.h"
#include "testkit/own_process.h"
#include "testkit/port_claim.h"
#include "testkit/settings.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "w32/codepage.h"
#include "w32/registry.h"
#include "w32/winsock.h"

namespace admintest {

using qk::DWORD;

// Every wait of these tests ends by itself. The bound is generous: a
// child program or a service can take seconds to start on a loaded machine,
// and only a failing test waits it out. Each wait multiplies it by the
// suite's time scale.
constexpr DWORD kWaitMs = 60000;

// Waits until pred() holds or ms (scaled) pass.
inline bool WaitFor(const std::function<bool()>& pred, DWORD ms = kWaitMs) {
  return testkit::WaitUntil(pred, static_cast<int>(ms), 2);
}

// A port free for UDP and TCP on every local address at the moment, other
// than `except`, drawn below the system's range and claimed for the
// program's run (testkit/port_claim.h).
inline DWORD FreeLoopbackPort(DWORD except = 0) {
  return testkit::ServerPort(except);
}

// A peer that connects to a loopback port and goes at once: with reset the
// connection is reset, otherwise closed normally. False when it could not
// connect.
inline bool ConnectAndGo(DWORD port, bool reset) {
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  if (s == w32::INVALID_SOCKET) return false;
  w32::sockaddr_in to{};
  to.sin_family = w32::AF_INET;
  to.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  to.sin_port = w32::htons(static_cast<w32::u_short>(port));
  const bool connected = w32::connect(s, reinterpret_cast<w32::sockaddr*>(&to), sizeof to) == 0;
  if (connected && reset) {
    w32::linger l{1, 0};
    w32::setsockopt(s, w32::SOL_SOCKET, w32::SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
  }
  w32::closesocket(s);
  return connected;
}

// A peer that connects to a loopback port, sends the bytes, closes its
// side and waits (up to endMs, scaled) for the other end to end the
// connection. False when it could not connect.
inline bool ConnectSendAndWaitForTheEnd(DWORD port, const std::string& bytes, int endMs) {
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  if (s == w32::INVALID_SOCKET) return false;
  w32::sockaddr_in to{};
  to.sin_family = w32::AF_INET;
  to.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
  to.sin_port = w32::htons(static_cast<w32::u_short>(port));
  const bool connected = w32::connect(s, reinterpret_cast<w32::sockaddr*>(&to), sizeof to) == 0;
  if (connected && w32::send(s, bytes.data(), static_cast<int>(bytes.size()), 0) == static_cast<int>(bytes.size())) {
    w32::shutdown(s, w32::SD_SEND);
    w32::u_long nonBlocking = 1;
    w32::ioctlsocket(s, w32::FIONBIO, &nonBlocking);
    char sink[256];
    testkit::WaitUntil([&] {
      const int got = w32::recv(s, sink, sizeof sink, 0);
      return got == 0 || (got < 0 && w32::WSAGetLastError() != w32::WSAEWOULDBLOCK);
    }, endMs, 1);
  }
  w32::closesocket(s);
  return connected;
}

// A client of the local service (a CSingleConnection or a class derived
// from it) with the stream class and id, connected in the calling thread
// and kept in peers, whose owner ends them.
template <class Peer>
Peer* OpenPeer(std::vector<Peer*>& peers, DWORD streamClass, qk_ipc::TUniqueId id) {
  auto* p = utilkit::StorageNew<Peer>();
  const w32::sockaddr_in a = qk_ipc::LocalServiceAddress();
  EXPECT_EQ(0u, p->Init(false, id, streamClass, &a, true, true));
  peers.push_back(p);
  return p;
}

// A bounded string of a literal: (highest index, characters).
#define BS(s) static_cast<qk::DWORD>(std::string(s).size()), std::string(s).c_str()

// QK_HOME and QK_MACHINE_HOME in a temporary folder, removed afterwards;
// made while the test's thread is alone (a test in a process of its own).
class TempHomes {
 public:
  TempHomes() {
    char tmpl[] = "/tmp/qk_ipc_XXXXXX";
    if (mkdtemp(tmpl) != nullptr) dir_ = tmpl;
    settings_.Set("QK_HOME", dir_ + "/user");
    settings_.Set("QK_MACHINE_HOME", dir_ + "/machine");
  }
  ~TempHomes() {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  // A file of the folder.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
  testkit::TScopedSettings settings_;
};

// A record as it arrived at the server.
struct TSeen {
  vnet::CBatchConnection* connection;
  std::vector<std::uint8_t> bytes;
  DWORD id() const { return qk_ipc::GetAdminId(bytes.data()); }
};

// The server side: each accepted client is a batch connection with an
// anonymous entry of the table; registry records are carried out on the
// local machine store and answered.
class RegistryServer : public qk_ipc::CConnectionManager {
 public:
  std::mutex m;
  std::vector<TSeen> seen;
  std::vector<vnet::CBatchConnection*> closed;
  // The answer to the next commit is held back and sent, with status
  // heldStatus, just before the answer of the following operation.
  bool holdNextCommit = false;
  DWORD heldStatus = qk_ipc::stRegistryFailed;

  DWORD CreateConnection(DWORD, DWORD, const w32::sockaddr_in&, vnet::CConnection*& connection,
                         DWORD& set, DWORD& clear, DWORD& parameter, vnet::CCipherer*& cipherer,
                         vnet::CAuthorizer*& authorizer) override {
    auto* c = utilkit::StorageNew<vnet::CBatchConnection>();
    c->SetNotifyParameters(vnet::NotifyBit(vnet::neReady) | vnet::NotifyBit(vnet::neReceived) |
                               vnet::NotifyBit(vnet::neTerminated),
                           Hwnd(), vnet::cmBatchNotify, nullptr);
    auto* entry = utilkit::StorageNew<qk_ipc::CConnectionElem>();
    entry->Init(this);
    entry->connection = c;
    table.Insert(entry);
    connection = c;
    set = vnet::coCipher;
    clear = vnet::coSelfRelease;
    parameter = qk_ipc::kAdminStreamParameter;
    cipherer = nullptr;
    authorizer = nullptr;
    return 0;
  }

  void ConnectionClosed(vnet::CBatchConnection* c) override {
    {
      std::lock_guard<std::mutex> g(m);
      closed.push_back(c);
      writes_.erase(c);
    }
    qk_ipc::CConnectionManager::ConnectionClosed(c);
  }

  void DataReceived(vnet::CBatchConnection* c, std::uint8_t* record, DWORD& consumed) override {
    const DWORD length = qk_ipc::RequestToSendLen(record);
    consumed = length;
    std::lock_guard<std::mutex> g(m);
    seen.push_back(TSeen{c, std::vector<std::uint8_t>(record, record + length)});
    const qk_ipc::TUniqueId who = qk_ipc::GetSystemId(record);
    const DWORD id = qk_ipc::GetAdminId(record);
    const std::string path =
        Ansi(qk_ipc::GetWStr(record, qk_ipc::kRegKeyPathOffset, qk_ipc::kRegKeyPathUnits));
    const std::string name =
        Ansi(qk_ipc::GetWStr(record, qk_ipc::kRegNameOffset, qk_ipc::kRegNameUnits));
    switch (id) {
      case qk_ipc::aiRegistrySetBegin: {
        SendHeld(c);
        TWrite& w = writes_[c];
        w.path = path;
        w.name = name;
        w.type = qk_ipc::GetU32(record, qk_ipc::kRegValueTypeOffset);
        w.data.clear();
        break;
      }
      case qk_ipc::aiRegistryDataBlock: {
        const DWORD n = qk_ipc::GetU32(record, qk_ipc::kBlockCountOffset);
        auto& d = writes_[c].data;
        d.insert(d.end(), record + qk_ipc::kBlockDataOffset, record + qk_ipc::kBlockDataOffset + n);
        break;
      }
      case qk_ipc::aiRegistrySetCommit: {
        TWrite& w = writes_[c];
        std::vector<std::uint8_t> data = w.data;
        if (w.type == w32::REG_SZ || w.type == w32::REG_MULTI_SZ) {
          std::u16string text;
          for (std::size_t i = 0; i + 1 < data.size(); i += 2)
            text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
          const std::string a = w32::Utf16ToCp1250(text);
          data.assign(a.begin(), a.end());
        }
        const DWORD status = qk_ipc::SetLMRawRegistryData(
            BS(w.path), BS(w.name), w.type, data.data(), static_cast<DWORD>(data.size()));
        if (holdNextCommit) {
          holdNextCommit = false;
          held_ = c;
          heldWho_ = who;
          break;
        }
        Answer(c, qk_ipc::aiRegistrySetResult, who, status);
        break;
      }
      case qk_ipc::aiRegistryDeleteValue:
        SendHeld(c);
        Answer(c, qk_ipc::aiRegistryDeleteValueResult, who,
               qk_ipc::DeleteLMRawRegistryData(BS(path), BS(name)));
        break;
      case qk_ipc::aiRegistryCreateKey:
        SendHeld(c);
        Answer(c, qk_ipc::aiRegistryCreateKeyResult, who,
               qk_ipc::CreateLMRawRegistryKey(BS(path), BS(name)));
        break;
      case qk_ipc::aiRegistryDeleteKey:
        SendHeld(c);
        Answer(c, qk_ipc::aiRegistryDeleteKeyResult, who,
               qk_ipc::DeleteLMRawRegistryKey(BS(path), BS(name)));
        break;
      default:
        break;
    }
  }

  std::vector<TSeen> Seen() {
    std::lock_guard<std::mutex> g(m);
    return seen;
  }
  std::vector<DWORD> Ids() {
    std::vector<DWORD> ids;
    for (auto& s : Seen()) ids.push_back(s.id());
    return ids;
  }
  DWORD Count() {
    table.Lock();
    const DWORD n = table.count;
    table.Unlock();
    return n;
  }
  size_t Closed() {
    std::lock_guard<std::mutex> g(m);
    return closed.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> g(m);
    seen.clear();
  }
  // Sends a record to every connected client.
  void SendToAll(const std::uint8_t* record, DWORD length) {
    table.Lock();
    vtree::CAVLTreeElem2* e = nullptr;
    for (bool ok = table.GetFirst1(e); ok; ok = table.GetNext1(e, e)) {
      auto* entry = static_cast<qk_ipc::CConnectionElem*>(e);
      if (entry->connection != nullptr) entry->connection->Send(record, length, 0, false);
    }
    table.Unlock();
  }

 private:
  struct TWrite {
    std::string path, name;
    DWORD type = 0;
    std::vector<std::uint8_t> data;
  };
  std::map<vnet::CBatchConnection*, TWrite> writes_;
  vnet::CBatchConnection* held_ = nullptr;
  qk_ipc::TUniqueId heldWho_;

  static std::string Ansi(const std::u16string& s) { return w32::Utf16ToCp1250(s); }

  void Answer(vnet::CBatchConnection* c, DWORD id, const qk_ipc::TUniqueId& who, DWORD status) {
    std::uint8_t answer[qk_ipc::kMaxFixedLength];
    qk_ipc::BuildRegistryAnswer(answer, id, who, status);
    c->Send(answer, qk_ipc::DataIdToSendLen(id), 0, true);  // no send delay
  }
  void SendHeld(vnet::CBatchConnection* c) {
    if (held_ != c) return;
    held_ = nullptr;
    Answer(c, qk_ipc::aiRegistrySetResult, heldWho_, heldStatus);
  }
};

// A registry server listening on a loopback port of the process's IP
// server (a port of its own unless one is given), and its clean-up. Each
// test runs in a process of its own (its homes are settings), which starts
// with the settings given.
class ServerFixture : public testkit::TOwnProcessTest {
 protected:
  explicit ServerFixture(const testkit::TSettingList& settings = {}) : TOwnProcessTest(settings) {}
  TempHomes homes;
  RegistryServer* server = nullptr;
  DWORD port = 0;

  // Server is RegistryServer or a class derived from it.
  template <class Server = RegistryServer>
  void StartServer(DWORD wantedPort = 0) {
    ASSERT_EQ(0u, vnet::StartupSockets());
    w32::in_addr lo;
    lo.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    vnet::SetListenAddress(lo);
    server = utilkit::StorageNew<Server>();
    ASSERT_EQ(0u, server->Init(false));
    w32::SOCKET s = w32::INVALID_SOCKET;
    ASSERT_EQ(0u, ipclink::RegisterIPServerPort(wantedPort, vnet::lsStream, server, 0, &s));
    vnet::CIPServer* ip = nullptr;
    ASSERT_EQ(0u, ipclink::RunIPCServer(true, 0, &ip));
    port = ip->PortOfSocket(s);
    ASSERT_NE(0u, port);
  }

  w32::sockaddr_in Address() const {
    w32::sockaddr_in a{};
    a.sin_family = w32::AF_INET;
    a.sin_port = w32::htons(static_cast<w32::u_short>(port));
    a.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    return a;
  }

  void TearDown() override {
    ipclink::StopIPCServer();
    if (server != nullptr) {
      server->Done();
      vwthread::ReleaseStorage(server);
      server = nullptr;
    }
    vnet::CleanupSockets();
  }
};

}  // namespace admintest
