// Name resolution: host names into IPv4 addresses and addresses into names,
// through one shared resolver whose window receives the answers of the
// platform's asynchronous lookups (which run on the platform's resolver
// threads, never on the caller's thread).
//
// Synchronous functions wait for the answer with a time limit (10060 when
// it passes); they must not be called from the resolver's own thread.
// Asynchronous ones fill the result place, then signal the event (when
// given) and post `message` to `window` with wParam the error (0 on
// success) and the caller's lParam. A requestor that goes away withdraws
// its pending requests with KillPendingRequests: the result place of a
// withdrawn request is never written.
//
// Addresses are IPv4 addresses in network byte order (an in_addr).
#pragma once

#include <cstdint>
#include <string>

#include "ipclink/wthread.h"
#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/locked.h"
#include "w32/winsock.h"

namespace vnet {

using qk::DWORD;

// Answer message of the platform's lookups to the resolver's window.
inline constexpr qk::UINT kResolverAnswer = 1208;

enum TDNSRequestKind : DWORD {
  rkAddressOfName = 1,
  rkNameOfAddressA = 2,
  rkNameOfAddressW = 3,
};

class CPendingDNSRequest : public vlist::CListElem {
 public:
  DWORD kind = 0;
  alignas(w32::hostent) char answer[w32::MAXGETHOSTSTRUCT] = {};
  void* result = nullptr;  // w32::in_addr*, TDStringA** or TDStringW**
  w32::HANDLE task = nullptr;
  DWORD error = 0;
  const void* requestor = nullptr;
  w32::HWND window = nullptr;
  qk::UINT message = 0;
  qk::LPARAM lParam = 0;
  w32::HANDLE event = nullptr;
  bool synchronous = false;  // the waiting caller releases the request
  bool answered = false;

  // Signals the event and posts the message (each when present).
  void Notify();
  // Notify, then cancels the platform's lookup when one is pending.
  void Done();
};

class CResolver : public vwthread::CWorker {
 public:
  vlist::CLockedList requests;  // CPendingDNSRequest, own critical section
  // Set (under the list's lock) once the resolver is closed: a request
  // started afterwards fails at once with WSANOTINITIALISED.
  bool closed = false;

  // Registers the resolver with the default dispatcher (large class) and
  // creates the list's critical section.
  DWORD Init();
  bool ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  void Finalize() override;
  // Refuses further requests and withdraws the pending ones: waiting
  // synchronous callers wake with WSAETIMEDOUT, asynchronous requestors are
  // told. Finalize closes first; the shared resolver's take-down closes
  // before it waits for the callers still using it.
  void Close();

  DWORD StartGetAddressOfName(DWORD high, const char* name, const void* requestor, bool synchronous,
                              DWORD milliseconds, w32::HANDLE event, w32::HWND window,
                              qk::UINT message, qk::LPARAM lParam, w32::in_addr* addressOut);
  DWORD StartGetNameOfAddress(w32::in_addr address, const void* requestor, bool synchronous,
                              DWORD milliseconds, w32::HANDLE event, w32::HWND window,
                              qk::UINT message, qk::LPARAM lParam, bool wide, void* stringVar);
  // Withdraws one request when it is still pending (status becomes its
  // error); with closeEvent its event is closed.
  void RemoveRequest(DWORD status, CPendingDNSRequest* request, bool closeEvent);
  void RemoveRequestOfRequestor(const void* requestor);
  // Pending requests (tests and diagnostics).
  DWORD PendingCount();

 private:
  DWORD Start(CPendingDNSRequest* r, const char* name, w32::in_addr address, DWORD milliseconds);
};

// The shared resolver, created on first need (null when it cannot be made).
CResolver* SharedResolver();
// Puts r (initialised, from the storage service; null: made again on next
// need) in place of the shared resolver and answers the one it replaces,
// which the caller disposes of. Tests use it for a resolver of their own.
CResolver* ExchangeSharedResolver(CResolver* r);

// --- Synchronous ------------------------------------------------------------------
DWORD GetAddressOfNameSyncA(DWORD high, const char* name, w32::in_addr* address, DWORD milliseconds);
DWORD GetAddressOfNameSyncW(DWORD high, const char16_t* name, w32::in_addr* address,
                            DWORD milliseconds);
DWORD GetNameOfAddressSyncA(w32::in_addr address, vdstr::TDStringA** var, DWORD milliseconds);
DWORD GetNameOfAddressSyncW(w32::in_addr address, vdstr::TDStringW** var, DWORD milliseconds);
DWORD GetLocalNameSync(vdstr::TDStringA** var, DWORD milliseconds);
DWORD GetRemoteNameSync(w32::SOCKET socket, vdstr::TDStringA** var, DWORD milliseconds);

// --- Asynchronous ------------------------------------------------------------------
void GetAddressOfNameAsyncA(DWORD high, const char* name, const void* requestor, w32::HANDLE event,
                            w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                            w32::in_addr* address);
void GetAddressOfNameAsyncW(DWORD high, const char16_t* name, const void* requestor,
                            w32::HANDLE event, w32::HWND window, qk::UINT message,
                            qk::LPARAM lParam, w32::in_addr* address);
void GetNameOfAddressAsyncA(w32::in_addr address, const void* requestor, w32::HANDLE event,
                            w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                            vdstr::TDStringA** var);
void GetNameOfAddressAsyncW(w32::in_addr address, const void* requestor, w32::HANDLE event,
                            w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                            vdstr::TDStringW** var);
void GetLocalNameAsync(const void* requestor, w32::HANDLE event, w32::HWND window, qk::UINT message,
                       qk::LPARAM lParam, vdstr::TDStringA** var);
void GetRemoteNameAsync(w32::SOCKET socket, const void* requestor, w32::HANDLE event,
                        w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                        vdstr::TDStringA** var);

// Withdraws every pending request of the requestor from the shared resolver
// (each is notified once).
void KillPendingRequests(const void* requestor);

// Runs read(context) under the lock the shared resolver writes result
// places under (alone when there is no shared resolver). The requestor's
// own thread reads a place after the answer's message and needs none; any
// other thread reads a place whose request may still be pending this way.
// read must not start or withdraw requests.
void ReadResultPlaces(void (*read)(void* context), void* context);
template <class F>
void ReadResultPlaces(F& read) {
  ReadResultPlaces([](void* context) { (*static_cast<F*>(context))(); }, &read);
}

// Text of at most 255 characters as a dotted IPv4 address ("a.b.c.d" only):
// true and the address in network order.
bool ParseDottedAddress(const char* text, DWORD length, w32::in_addr& out);
// An IPv4 address in network order as its dotted text ("a.b.c.d").
std::string DottedAddress(std::uint32_t address);

}  // namespace vnet
