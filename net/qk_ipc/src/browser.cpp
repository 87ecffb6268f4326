// The discovery browser: query passes, answers, the hand-over of the
// administration UDP port, the address list and its events.
#include "qk_ipc/browser.h"

#include <cstring>
#include <string>
#include <vector>

#include "ipclink/batch.h"
#include "ipclink/dbgout.h"
#include "ipclink/ipserver.h"
#include "ipclink/resolve.h"
#include "qk_ipc/module.h"
#include "utilkit/storage_new.h"
#include "rtbase/storage.h"
#include "w32/message.h"
#include "w32/timer.h"

namespace qk_ipc {

namespace {

std::uint32_t LoopbackAddress() { return w32::htonl(w32::INADDR_LOOPBACK); }

bool IsLoopback(std::uint32_t address) {
  return (w32::htonl(address) >> 24) == (w32::INADDR_LOOPBACK >> 24);
}

}  // namespace

std::string DottedAddress(std::uint32_t address) { return vnet::DottedAddress(address); }

namespace {

void BuildDiscovery(std::uint8_t* record, DWORD adminId, const TUniqueId& browse,
                    const TUniqueId& installation, DWORD kind) {
  std::memset(record, 0, kDiscoveryLength);
  BuildHeader(record, adminId, browse);
  PutUniqueId(record, kInstallationIdOffset, installation);
  PutU32(record, kKindOffset, kind);
}

// The debug line of an answer: "** Found IP a.b.c.d is known and is MINE".
void ReportAnswer(std::uint32_t address, bool known, bool mine) {
  std::string line = "** Found IP ";
  line += DottedAddress(address);
  line += known ? " is known" : " is unknown";
  line += mine ? " and is MINE" : " and is FOREIGN";
  vwthread::DbgOutSA(static_cast<DWORD>(line.size()), line.c_str());
}

}  // namespace

DWORD PeerStreamClass(vnet::CBatchConnection* connection) {
  if (connection == nullptr) return 0;
  // An accepting connection takes the class the client announced into its
  // own version record.
  return connection->localVersion.words[vnet::kVersionStreamClass];
}

DWORD CBroadcastBrowser::Kind() const {
  return (browserFlags.load() & bfClientMode) ? kBrowserKindClient : kBrowserKindService;
}

DWORD CBroadcastBrowser::Init(bool system, bool client, DWORD browsePeriod, bool browseAtStart,
                              TUniqueId installation) {
  if (!IsDefined(browseId)) CreateRandomUniqueId(&browseId);
  if (IsDefined(installation)) {
    installationId = installation;
  } else {
    CreateRandomUniqueId(&installationId);
  }
  if (!csReady_) {
    w32::InitializeCriticalSection(&cs);
    csReady_ = true;
  }
  period = browsePeriod == 0 ? kDefaultBrowsePeriod : browsePeriod;
  DWORD f = browserFlags.load() & ~(bfBrowseAtStart | bfSystemMode | bfClientMode);
  if (browseAtStart) f |= bfBrowseAtStart;
  if (system) f |= bfSystemMode;
  if (client) f |= bfClientMode;
  browserFlags.store(f);
  clients.InitLock(&cs);
  return vnet::CConnectionCreator::Init(vwthread::wfLargeThread);
}

void CBroadcastBrowser::ThreadInitialize() {
  vnet::CConnectionCreator::ThreadInitialize();
  RegisterSystemPort();
  if (period != kNoPeriodicBrowsing) timer = w32::SetTimer(Hwnd(), kBrowseTimerId, period, nullptr);
  if (browserFlags.load() & bfBrowseAtStart) RunPass();
}

void CBroadcastBrowser::ThreadFinalize() {
  if (browserFlags.load() & bfPassRunning) {
    const w32::SOCKET s = passSocket.exchange(w32::INVALID_SOCKET);
    if (s != w32::INVALID_SOCKET) ipclink::ForgetIPServerSocket(s);
    browserFlags.fetch_and(~bfPassRunning);
  }
  if (browserFlags.load() & bfHoldsPort) {
    ipclink::ForgetIPServerPort(AdminPort(), vnet::lsDatagram);
    browserFlags.fetch_and(~bfHoldsPort);
  }
  if (freePortAttempts_ != 0) {
    w32::KillTimer(Hwnd(), kFreePortTimerId);
    freePortAttempts_ = 0;
  }
  if (timer != 0) {
    w32::KillTimer(Hwnd(), kBrowseTimerId);
    timer = 0;
  }
  vnet::CConnectionCreator::ThreadFinalize();
}

void CBroadcastBrowser::Finalize() {
  vnet::CConnectionCreator::Finalize();
  if (!csReady_) return;
  w32::EnterCriticalSection(&cs);
  addresses.DisposeList();
  w32::LeaveCriticalSection(&cs);
  clients.Lock();
  clients.DisposeList();
  clients.Unlock();
  clients.DoneLock();
  w32::DeleteCriticalSection(&cs);
  csReady_ = false;
}

bool CBroadcastBrowser::ReceiveMsg(UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                                   qk::LRESULT& result) {
  switch (msg) {
    case w32::WM_TIMER:
      if (wParam == kFreePortTimerId) {
        RetrySystemPort();
        result = 0;
        return true;
      }
      if (wParam != kBrowseTimerId) break;
      RegisterSystemPort();
      RunPass();
      result = 0;
      return true;
    case cmBrowserAnswer:
      ProcessAnswer(static_cast<DWORD>(wParam), static_cast<std::uint32_t>(lParam));
      result = 0;
      return true;
    case cmBrowseNow:
      RunPass();
      result = 0;
      return true;
    case cmBrowserPassEnd:
      EndPass();
      result = 0;
      return true;
    default:
      break;
  }
  return vnet::CConnectionCreator::ReceiveMsg(msg, wParam, lParam, result);
}

void CBroadcastBrowser::RegisterSystemPort() {
  const DWORD f = browserFlags.load();
  if (f & bfHoldsPort) return;
  if (f & bfSystemMode) {
    if (freePortAttempts_ != 0) return;  // a hand-over is under way
    if (ipclink::RegisterIPServerPort(AdminPort(), vnet::lsDatagram, this, 0, nullptr) == 0) {
      browserFlags.fetch_or(bfHoldsPort);
      ReportPort("discovery: UDP port got at once");
      return;
    }
    // The holder is asked to give the port up; the registration is tried
    // again on a timer, so that this thread goes on meanwhile.
    RequestToFreeSystemPort();
    freePortAttempts_ = 1;
    w32::SetTimer(Hwnd(), kFreePortTimerId, kFreePortWait, nullptr);
  } else if (f & bfClientMode) {
    if (ipclink::RegisterIPServerPort(AdminPort(), vnet::lsDatagram, this, 0, nullptr) == 0)
      browserFlags.fetch_or(bfHoldsPort);
  }
}

void CBroadcastBrowser::RetrySystemPort() {
  if (ipclink::RegisterIPServerPort(AdminPort(), vnet::lsDatagram, this, 0, nullptr) == 0) {
    browserFlags.fetch_or(bfHoldsPort);
    ReportPort("discovery: UDP port got after a free-port request");
  } else if (freePortAttempts_ < kFreePortRetries) {
    ++freePortAttempts_;
    RequestToFreeSystemPort();
    return;  // the timer runs on
  } else {
    ReportPort("discovery: UDP port not got");
  }
  w32::KillTimer(Hwnd(), kFreePortTimerId);
  freePortAttempts_ = 0;
}

void CBroadcastBrowser::ReportPort(const char* text) {
  if (IfDebugEnabled(dbgDiscoveryPorts))
    vwthread::DbgOutSA(static_cast<DWORD>(std::strlen(text)), text);
}

void CBroadcastBrowser::SendTo(w32::SOCKET socket, const std::uint8_t* record,
                               std::uint32_t address) {
  std::uint8_t out[kDiscoveryLength];
  std::memcpy(out, record, kDiscoveryLength);
  CipherAdminRequest(false, out, kDiscoveryLength);
  w32::sockaddr_in to{};
  to.sin_family = w32::AF_INET;
  to.sin_port = w32::htons(static_cast<w32::u_short>(AdminPort()));
  to.sin_addr.s_addr = address;
  w32::sendto(socket, reinterpret_cast<const char*>(out), kDiscoveryLength, 0,
              reinterpret_cast<const w32::sockaddr*>(&to), sizeof to);
}

void CBroadcastBrowser::RequestToFreeSystemPort() {
  const w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_DGRAM, 0);
  if (s == w32::INVALID_SOCKET) return;
  std::uint8_t record[kDiscoveryLength];
  BuildDiscovery(record, aiFreePortRequest, browseId, installationId, 0);
  SendTo(s, record, LoopbackAddress());
  w32::closesocket(s);
}

void CBroadcastBrowser::BrowseNow() { PostMessageA(cmBrowseNow, 0, 0); }

void CBroadcastBrowser::RunPass() {
  if (browserFlags.load() & bfPassRunning) return;
  w32::EnterCriticalSection(&cs);
  for (vlist::CListElem* e = addresses.first; e != nullptr; e = e->next) {
    auto* a = static_cast<CIPAddressListElem*>(e);
    DWORD f = a->flags & ~(afPrevKind2 | afPrevKind1 | afPrevLost | afThisPass);
    if (a->flags & afKind2) f |= afPrevKind2;
    if (a->flags & afKind1) f |= afPrevKind1;
    if (a->flags & afLost) f |= afPrevLost;
    a->flags = f;
  }
  w32::LeaveCriticalSection(&cs);
  browserFlags.fetch_or(bfPassRunning);
  NotifyBrowserEvent(beStarted, nullptr);

  std::uint8_t record[kDiscoveryLength];
  BuildDiscovery(record, aiBrowseQuery, browseId, installationId, Kind());
  w32::SOCKET s = w32::INVALID_SOCKET;
  if (ipclink::RegisterIPServerPort(0, vnet::lsDatagram, this, kPassLifetime, &s) != 0) {
    // No socket, no pass: it ends at once.
    NotifyBrowserEvent(beEnded, nullptr);
    browserFlags.fetch_and(~bfPassRunning);
    return;
  }
  passSocket.store(s);
  const TServiceSettings& settings = ServiceSettings();
  if (settings.addressSet) {
    // A service bound to one address is asked there only: nothing leaves
    // the machine when that address is the loopback one.
    SendTo(s, record, settings.address.s_addr);
    return;
  }
  const int on = 1;
  w32::setsockopt(s, w32::SOL_SOCKET, w32::SO_BROADCAST, reinterpret_cast<const char*>(&on),
                  sizeof on);
  SendTo(s, record, w32::htonl(w32::INADDR_BROADCAST));
  SendTo(s, record, LoopbackAddress());
}

DWORD CBroadcastBrowser::DatagramReceived(DWORD port, w32::SOCKET socket) {
  w32::u_long waiting = 0;
  if (w32::ioctlsocket(socket, w32::FIONREAD, &waiting) != 0 || waiting == 0) return 0;
  if (waiting < kDiscoveryLength) return vnet::CConnectionCreator::DatagramReceived(port, socket);
  std::uint8_t buffer[kMaxDatagram];
  w32::sockaddr_in from{};
  int fromLength = sizeof from;
  const int n = w32::recvfrom(socket, reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                              reinterpret_cast<w32::sockaddr*>(&from), &fromLength);
  if (n != static_cast<int>(kDiscoveryLength)) return 0;
  CipherAdminRequest(true, buffer, kDiscoveryLength);
  const TUniqueId id = GetSystemId(buffer);
  const TUniqueId installation = GetUniqueId(buffer, kInstallationIdOffset);
  switch (GetAdminId(buffer)) {
    case aiBrowseQuery: {
      std::uint8_t answer[kDiscoveryLength];
      BuildDiscovery(answer, aiBrowseAnswer, id, installationId, Kind());
      std::uint8_t out[kDiscoveryLength];
      std::memcpy(out, answer, kDiscoveryLength);
      CipherAdminRequest(false, out, kDiscoveryLength);
      w32::sendto(socket, reinterpret_cast<const char*>(out), kDiscoveryLength, 0,
                  reinterpret_cast<const w32::sockaddr*>(&from), sizeof from);
      break;
    }
    case aiBrowseAnswer: {
      if (!(id == browseId)) break;
      DWORD f = GetU32(buffer, kKindOffset) == kBrowserKindService ? afKind2 : afKind1;
      if (installation == installationId) f |= afMine;
      f |= afAnswered;
      PostMessageA(cmBrowserAnswer, f, static_cast<qk::LPARAM>(from.sin_addr.s_addr));
      break;
    }
    case aiFreePortRequest: {
      // Only a process of this computer may ask for the port.
      if (!IsLoopback(from.sin_addr.s_addr)) break;
      const DWORD f = browserFlags.load();
      if ((f & (bfHoldsPort | bfSystemMode | bfClientMode)) != (bfHoldsPort | bfClientMode)) break;
      ipclink::ForgetIPServerPort(AdminPort(), vnet::lsDatagram);
      browserFlags.fetch_and(~bfHoldsPort);
      ReportPort("discovery: UDP port given up");
      break;
    }
    default:
      break;
  }
  return 0;
}

void CBroadcastBrowser::ProcessAnswer(DWORD answerFlags, std::uint32_t address) {
  CIPAddressListElem* entry = nullptr;
  w32::EnterCriticalSection(&cs);
  for (vlist::CListElem* e = addresses.first; e != nullptr; e = e->next) {
    auto* a = static_cast<CIPAddressListElem*>(e);
    if (a->address == address) {
      entry = a;
      break;
    }
  }
  if (entry != nullptr && (entry->flags & afThisPass)) {
    w32::LeaveCriticalSection(&cs);
    return;  // a second answer in this pass
  }
  if (IfDebugEnabled(dbgFoundAddresses))
    ReportAnswer(address, entry != nullptr, (answerFlags & afMine) != 0);
  if (entry == nullptr) {
    entry = utilkit::StorageNew<CIPAddressListElem>();
    entry->address = address;
    addresses.Append(entry);
  }
  entry->flags |= answerFlags;
  DWORD event = 0;
  if (entry->flags & afPrevKind2) {
    entry->flags &= ~afPrevKind2;
    if (!(entry->flags & afKind2)) event = beLost;
  } else if (entry->flags & afPrevKind1) {
    entry->flags &= ~afPrevKind1;
    if (entry->flags & afKind2) {
      event = beFound;
    } else if (!(entry->flags & afKind1)) {
      event = beLost;
    }
  } else {
    entry->flags &= ~afPrevLost;
    if (!(entry->flags & afLost)) event = beFound;
  }
  w32::LeaveCriticalSection(&cs);
  if (event != 0) NotifyBrowserEvent(event, entry);
}

void CBroadcastBrowser::SocketClosed(DWORD, DWORD, w32::SOCKET socket) {
  if (socket == passSocket.load()) PostMessageA(cmBrowserPassEnd, 0, 0);
}

void CBroadcastBrowser::EndPass() {
  if (!(browserFlags.load() & bfPassRunning)) return;
  std::vector<CIPAddressListElem*> lost;
  w32::EnterCriticalSection(&cs);
  for (vlist::CListElem* e = addresses.first; e != nullptr; e = e->next) {
    auto* a = static_cast<CIPAddressListElem*>(e);
    if (a->flags & (afPrevKind2 | afPrevKind1)) {
      a->flags = (a->flags & ~(afPrevKind2 | afPrevKind1)) | afLost;
      lost.push_back(a);
    }
  }
  w32::LeaveCriticalSection(&cs);
  for (auto* a : lost) NotifyBrowserEvent(beLost, a);
  NotifyBrowserEvent(beEnded, nullptr);
  passSocket.store(w32::INVALID_SOCKET);
  browserFlags.fetch_and(~bfPassRunning);
}

void CBroadcastBrowser::RegisterBrowserClient(w32::HWND window, UINT message, bool browseNow) {
  clients.Lock();
  CNotifyElem* existing = nullptr;
  if (!SearchClient(window, message, existing, true)) {
    auto* c = utilkit::StorageNew<CNotifyElem>();
    c->window = window;
    c->message = message;
    clients.Append(c);
  }
  clients.Unlock();
  if (browseNow) BrowseNow();
}

void CBroadcastBrowser::ForgetBrowserClient(w32::HWND window, UINT message) {
  clients.Lock();
  CNotifyElem* c = nullptr;
  if (SearchClient(window, message, c, true) && clients.Locate(c)) {
    clients.Remove();
    rtbase::StorageFree(c);
  }
  clients.Unlock();
}

bool CBroadcastBrowser::SearchClient(w32::HWND window, UINT message, CNotifyElem*& client,
                                     bool alreadyLocked) {
  client = nullptr;
  if (!alreadyLocked) clients.Lock();
  for (vlist::CListElem* e = clients.first; e != nullptr; e = e->next) {
    auto* c = static_cast<CNotifyElem*>(e);
    if (c->window == window && c->message == message) {
      client = c;
      break;
    }
  }
  if (!alreadyLocked) clients.Unlock();
  return client != nullptr;
}

void CBroadcastBrowser::NotifyBrowserEvent(DWORD event, CIPAddressListElem* entry) {
  clients.Lock();
  for (vlist::CListElem* e = clients.first; e != nullptr; e = e->next) {
    auto* c = static_cast<CNotifyElem*>(e);
    if (c->window != nullptr)
      w32::PostMessageW(c->window, c->message, event, reinterpret_cast<qk::LPARAM>(entry));
  }
  clients.Unlock();
}

DWORD CBroadcastBrowser::FetchFoundIPs(vnet::CBatchConnection* connection, TUniqueId requester,
                                       bool reachableOnly) {
  const DWORD streamClass = PeerStreamClass(connection);
  const bool allowed =
      streamClass == scAdminTool || streamClass == scInstance ||
      (streamClass == scBrowsingClient &&
       (GetAllowedScopeInfo() == kAllowedScope || IsConnectionLocal(connection)));
  struct TFound {
    std::uint32_t address;
    DWORD flags;
  };
  std::vector<TFound> snapshot;
  w32::EnterCriticalSection(&cs);
  for (vlist::CListElem* e = addresses.first; e != nullptr; e = e->next) {
    auto* a = static_cast<CIPAddressListElem*>(e);
    snapshot.push_back({a->address, a->flags});
  }
  w32::LeaveCriticalSection(&cs);
  std::uint8_t record[kMaxFixedLength];
  const DWORD length = DataIdToSendLen(aiFoundAddress);
  auto send = [&](std::uint32_t address, DWORD flags) {
    std::memset(record, 0, length);
    BuildHeader(record, aiFoundAddress, browseId);
    PutUniqueId(record, kRequesterIdOffset, requester);
    std::memcpy(record + kFoundAddressOffset, &address, sizeof address);  // network order
    PutU32(record, kFoundFlagsOffset, flags);
    if (connection != nullptr) connection->Send(record, length, 0, false);
  };
  if (allowed) {
    for (const TFound& f : snapshot) {
      if (reachableOnly && (!(f.flags & afKind2) || (f.flags & afLost))) continue;
      send(f.address, f.flags);
    }
  }
  send(kEndOfFoundList, 0);
  return 0;
}

bool CBroadcastBrowser::IsConnectionLocal(vnet::CBatchConnection* connection) {
  if (connection == nullptr) return false;
  return IsAddressLocal(connection->remoteAddress.sin_addr.s_addr);
}

bool CBroadcastBrowser::IsAddressLocal(std::uint32_t address) {
  if (address == LoopbackAddress()) return true;
  bool local = false;
  w32::EnterCriticalSection(&cs);
  for (vlist::CListElem* e = addresses.first; e != nullptr && !local; e = e->next) {
    auto* a = static_cast<CIPAddressListElem*>(e);
    local = (a->flags & afMine) && a->address == address;
  }
  w32::LeaveCriticalSection(&cs);
  return local;
}

bool CBroadcastBrowser::IsRangeLocal(std::uint32_t network, std::uint32_t mask) {
  bool local = false;
  w32::EnterCriticalSection(&cs);
  for (vlist::CListElem* e = addresses.first; e != nullptr && !local; e = e->next) {
    auto* a = static_cast<CIPAddressListElem*>(e);
    local = (a->flags & afMine) && (a->address & mask) == network;
  }
  w32::LeaveCriticalSection(&cs);
  return local;
}

}  // namespace qk_ipc
