// The discovery browser: finds the administration services of the local
// network with UDP datagrams (records 0, 1 and 2 of the administration
// protocol), keeps the list of the addresses that answered with their
// flags, tells registered windows when a pass starts, an address is found
// or lost and a pass ends, answers the queries of others while it holds the
// administration UDP port, and tells whether an address is one of this
// computer's.
//
// Threads: the browser is a worker. Datagrams arrive on the thread of the
// process's IP server; answers, passes, the timer and the end of a pass are
// handled on the browser's own thread, where the address list changes.
// RegisterBrowserClient, ForgetBrowserClient, BrowseNow, FetchFoundIPs and
// the locality tests may be called from any thread: the client list and
// the address list are guarded by the browser's critical section.
//
// Ownership: made from the storage service, ended with Done and released
// with vwthread::ReleaseStorage. Address entries live until Finalize, so
// the entry pointer of an event stays valid while the browser lives.
//
// Input: datagrams come from anyone on the network. Only datagrams of
// exactly 24 bytes are read; answers with a foreign browse id are dropped,
// and a free-port request is honoured only from a loopback sender.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ipclink/creator.h"
#include "qk/types.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/records.h"
#include "utilkit/list.h"
#include "utilkit/locked.h"
#include "w32/sync.h"
#include "w32/winsock.h"

namespace vnet {
class CBatchConnection;
}

namespace qk_ipc {

using qk::DWORD;
using qk::UINT;

// --- Window messages ----------------------------------------------------------------
inline constexpr UINT cmBrowserAnswer = 1292;  // wParam answer flags, lParam IPv4 (network order)
inline constexpr UINT cmBrowserEvent = 1293;   // the message the server registers for events
inline constexpr UINT cmBrowseNow = 1294;      // private: start a pass on the browser's thread
inline constexpr UINT cmBrowserPassEnd = 1295; // private: the pass socket's lifetime ended

// --- Browser events (wParam of a client's message) -------------------------------------
inline constexpr DWORD beStarted = 1;
inline constexpr DWORD beFound = 2;
inline constexpr DWORD beLost = 3;
inline constexpr DWORD beEnded = 4;

// --- Option and state flags -----------------------------------------------------------------
inline constexpr DWORD bfHoldsPort = 0x1;
inline constexpr DWORD bfPassRunning = 0x2;
inline constexpr DWORD bfBrowseAtStart = 0x4;
inline constexpr DWORD bfSystemMode = 0x8;
inline constexpr DWORD bfClientMode = 0x10;

// --- Address flags ------------------------------------------------------------------------------
inline constexpr DWORD afAnswered = 0x1;
inline constexpr DWORD afMine = 0x8;
inline constexpr DWORD afPrevKind2 = 0x20;
inline constexpr DWORD afPrevKind1 = 0x40;
inline constexpr DWORD afPrevLost = 0x80;
inline constexpr DWORD afKind2 = 0x200;
inline constexpr DWORD afKind1 = 0x400;
inline constexpr DWORD afLost = 0x800;
inline constexpr DWORD afThisPass = afKind2 | afKind1 | afLost;

// --- Discovery records and timing --------------------------------------------------------------
inline constexpr DWORD kDiscoveryLength = 24;
inline constexpr DWORD kMaxDatagram = 1048;
inline constexpr DWORD kInstallationIdOffset = 12;
inline constexpr DWORD kKindOffset = 20;
inline constexpr DWORD kBrowserKindClient = 1;
inline constexpr DWORD kBrowserKindService = 2;
// Record 9 and record 10.
inline constexpr DWORD kRequesterIdOffset = 12;
inline constexpr DWORD kFetchFlagsOffset = 20;
inline constexpr DWORD kFoundAddressOffset = 20;
inline constexpr DWORD kFoundFlagsOffset = 24;
inline constexpr DWORD kEndOfFoundList = 0xFFFFFFFF;  // 255.255.255.255
// Bits of record 9's flags.
inline constexpr DWORD ffAfterPass = 0x1;
inline constexpr DWORD ffReachableOnly = 0x2;
inline constexpr DWORD ffSubscribe = 0x4;

inline constexpr DWORD kDefaultBrowsePeriod = 531000;
inline constexpr DWORD kNoPeriodicBrowsing = 0xFFFFFFFF;
inline constexpr DWORD kPassLifetime = 2000;
inline constexpr DWORD kFreePortRetries = 10;  // after the first attempt
inline constexpr DWORD kFreePortWait = 100;
inline constexpr UINT kBrowseTimerId = 1;
inline constexpr UINT kFreePortTimerId = 2;

// Stream classes of administration connections.
inline constexpr DWORD scAdminTool = 3;
inline constexpr DWORD scInstance = 4;
inline constexpr DWORD scBrowsingClient = 5;

// "a.b.c.d" of an address in network order.
std::string DottedAddress(std::uint32_t address);

// The stream class the client of an accepted connection announced.
DWORD PeerStreamClass(vnet::CBatchConnection* connection);

class CIPAddressListElem : public CDataListElem {
 public:
  std::uint32_t address = 0;  // network order, as in an in_addr
  DWORD reserved = 0;
  DWORD flags = 0;
};

class CNotifyElem : public CDataListElem {
 public:
  w32::HWND window = nullptr;
  UINT message = 0;
};

class CBroadcastBrowser : public vnet::CConnectionCreator {
 public:
  std::atomic<DWORD> browserFlags{0};
  TUniqueId browseId = undefUniqueId;
  TUniqueId installationId = undefUniqueId;
  w32::CRITICAL_SECTION cs{};
  DWORD period = kDefaultBrowsePeriod;
  qk::UINT_PTR timer = 0;
  std::atomic<w32::SOCKET> passSocket{w32::INVALID_SOCKET};
  vlist::CList addresses;      // CIPAddressListElem, under cs
  vlist::CLockedList clients;  // CNotifyElem, locked with cs

  DWORD Init(bool system, bool client, DWORD browsePeriod, bool browseAtStart,
             TUniqueId installation);
  void ThreadInitialize() override;
  void ThreadFinalize() override;
  void Finalize() override;
  bool ReceiveMsg(UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  DWORD DatagramReceived(DWORD port, w32::SOCKET socket) override;
  void SocketClosed(DWORD port, DWORD type, w32::SOCKET socket) override;

  void RegisterBrowserClient(w32::HWND window, UINT message, bool browseNow);
  void ForgetBrowserClient(w32::HWND window, UINT message);
  // Starts a pass on the browser's thread (nothing while one runs).
  void BrowseNow();
  // Takes the administration UDP port (system mode: asks its holder to
  // give it up and tries again every 100 ms, 11 attempts in all).
  void RegisterSystemPort();
  void RequestToFreeSystemPort();
  // Sends the found addresses to the connection as records 10, ending
  // with the 255.255.255.255 record; 0.
  DWORD FetchFoundIPs(vnet::CBatchConnection* connection, TUniqueId requester,
                      bool reachableOnly);
  bool IsConnectionLocal(vnet::CBatchConnection* connection);
  // address in network order.
  bool IsAddressLocal(std::uint32_t address);
  bool IsRangeLocal(std::uint32_t network, std::uint32_t mask);
  bool SearchClient(w32::HWND window, UINT message, CNotifyElem*& client, bool alreadyLocked);
  virtual void NotifyBrowserEvent(DWORD event, CIPAddressListElem* entry);

  DWORD Kind() const;

 private:
  bool csReady_ = false;
  DWORD freePortAttempts_ = 0;  // browser's thread: registrations tried after a request
  void RetrySystemPort();
  static void ReportPort(const char* text);
  void RunPass();
  void ProcessAnswer(DWORD answerFlags, std::uint32_t address);
  void EndPass();
  void SendTo(w32::SOCKET socket, const std::uint8_t* record, std::uint32_t address);
};

}  // namespace qk_ipc
