#include "ipclink/resolve.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "ipclink/sockstart.h"
#include "rtbase/codepage.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/sync.h"

namespace vnet {

namespace {

std::mutex g_resolverMutex;
std::atomic<CResolver*> g_resolver{nullptr};
// Set while the shared resolver is taken down (under g_resolverMutex): its
// thread is waited for without the lock, and a look-up asked meanwhile (from
// that thread or any other) fails at once instead of making a new resolver.
bool g_resolverClosing = false;
// Callers between taking the shared resolver and leaving it, counted
// under their own short lock (never held while a resolver is made, whose
// thread may be one of those callers): the take-down waits until none is
// left, so no caller starts or withdraws a request on a resolver that is
// being freed. Lock order: g_resolverMutex before g_useMutex.
std::mutex g_useMutex;
int g_resolverUsers = 0;
// Lives to the end of the process: the dispatcher's threads are not
// stopped at exit, and one may still leave the resolver (and notify) while
// the process's static objects are destroyed.
std::condition_variable& ResolverIdle() {
  static auto* idle = new std::condition_variable;
  return *idle;
}

// One caller's use of the shared resolver, made on first need when asked
// to; null while the resolver is taken down.
class CSharedResolverUse {
 public:
  explicit CSharedResolverUse(bool create) {
    if (Take() || !create) return;
    if (SharedResolver() != nullptr) Take();
  }
  ~CSharedResolverUse() {
    if (resolver_ == nullptr) return;
    std::lock_guard<std::mutex> lock(g_useMutex);
    if (--g_resolverUsers == 0) ResolverIdle().notify_all();
  }
  CSharedResolverUse(const CSharedResolverUse&) = delete;
  CSharedResolverUse& operator=(const CSharedResolverUse&) = delete;
  CResolver* get() const { return resolver_; }

 private:
  bool Take() {
    std::lock_guard<std::mutex> lock(g_useMutex);
    resolver_ = g_resolver.load();
    if (resolver_ != nullptr) ++g_resolverUsers;
    return resolver_ != nullptr;
  }

  CResolver* resolver_ = nullptr;
};

// A 0-terminated copy of at most 255 characters of a bounded text.
void BoundedName(DWORD high, const char* name, char (&out)[256]) {
  DWORD n = 0;
  if (name != nullptr) {
    while (n < 255 && n <= high && name[n] != 0) {
      out[n] = name[n];
      ++n;
    }
  }
  out[n] = 0;
}

void WideName(DWORD high, const char16_t* name, char (&out)[256]) {
  DWORD n = 0;
  if (name != nullptr) {
    while (n <= high && name[n] != 0) ++n;
  }
  DWORD room = 255;
  out[0] = 0;
  if (n == 0) return;
  if (rtbase::BufWideToAnsi(name, n, out, room) == 0) {
    // Too long for 255 bytes: convert what fits.
    DWORD cut = n > 255 ? 255 : n;
    room = 255;
    rtbase::BufWideToAnsi(name, cut, out, room);
  }
  out[room < 255 ? room : 255] = 0;
}

// Destroys a request and gives its storage back.
void FreeRequest(CPendingDNSRequest* r) {
  r->~CPendingDNSRequest();
  rtbase::StorageFree(r);
}

// Ends every request taken out of the list (each told Done) and frees it.
void DisposeTaken(vlist::CList& taken) {
  vlist::CListElem* e;
  while (taken.GetFirst(e)) {
    taken.Remove();
    auto* r = static_cast<CPendingDNSRequest*>(e);
    r->Done();
    FreeRequest(r);
  }
}

void PostAnswer(w32::HANDLE event, w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                DWORD error) {
  if (event != nullptr) w32::SetEvent(event);
  if (window != nullptr && message != 0) w32::PostMessageW(window, message, error, lParam);
}

}  // namespace

std::string DottedAddress(std::uint32_t address) {
  const std::uint32_t h = w32::ntohl(address);
  return std::to_string(h >> 24) + "." + std::to_string((h >> 16) & 0xFF) + "." + std::to_string((h >> 8) & 0xFF) +
         "." + std::to_string(h & 0xFF);
}

bool ParseDottedAddress(const char* text, DWORD length, w32::in_addr& out) {
  DWORD parts[4];
  int count = 0;
  DWORD i = 0;
  while (count < 4) {
    DWORD v = 0;
    DWORD digits = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9' && digits < 4) {
      v = v * 10 + static_cast<DWORD>(text[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 3 || v > 255) return false;
    parts[count++] = v;
    if (count < 4) {
      if (i >= length || text[i] != '.') return false;
      ++i;
    }
  }
  if (i != length) return false;
  out.s_addr = w32::htonl((parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3]);
  return true;
}

// --- Requests -------------------------------------------------------------------------

void CPendingDNSRequest::Notify() { PostAnswer(event, window, message, lParam, error); }

void CPendingDNSRequest::Done() {
  if (!synchronous) Notify();
  if (task != nullptr) {
    w32::WSACancelAsyncRequest(task);
    task = nullptr;
  }
}

// --- Resolver -------------------------------------------------------------------------

DWORD CResolver::Init() {
  requests.InitLock(nullptr);
  return vwthread::CWorker::Init(nullptr, vwthread::wfLargeThread);
}

DWORD CResolver::PendingCount() {
  requests.Lock();
  DWORD n = requests.count;
  requests.Unlock();
  return n;
}

DWORD CResolver::Start(CPendingDNSRequest* r, const char* name, w32::in_addr address,
                       DWORD milliseconds) {
  w32::HWND hwnd = Hwnd();
  const bool sync = r->synchronous;  // an asynchronous request may be answered and gone once unlocked
  if (sync) {
    r->event = w32::CreateEventW(nullptr, 1, 0, nullptr);
    if (r->event == nullptr) {
      DWORD e = w32::GetLastError();
      FreeRequest(r);
      return e;
    }
  }
  requests.Lock();
  if (closed) {
    // Taken down meanwhile: the request is never started.
    requests.Unlock();
    if (sync) {
      w32::CloseHandle(r->event);
      r->event = nullptr;
    }
    r->error = w32::WSANOTINITIALISED;
    r->Done();
    FreeRequest(r);
    return w32::WSANOTINITIALISED;
  }
  requests.Append(r);
  if (name != nullptr) {
    r->task = w32::WSAAsyncGetHostByName(hwnd, kResolverAnswer, name, r->answer, sizeof r->answer);
  } else {
    r->task = w32::WSAAsyncGetHostByAddr(hwnd, kResolverAnswer, reinterpret_cast<const char*>(&address),
                                         4, w32::AF_INET, r->answer, sizeof r->answer);
  }
  DWORD startError = r->task == nullptr ? static_cast<DWORD>(w32::WSAGetLastError()) : 0;
  if (startError != 0) {
    // Not started: withdrawn at once, the requestor told the error.
    r->error = startError;
    requests.Locate(r);
    requests.Remove();
  }
  requests.Unlock();

  if (startError != 0) {
    if (sync) {
      w32::CloseHandle(r->event);
      r->event = nullptr;
    }
    r->Done();
    FreeRequest(r);
    return startError;
  }
  if (!sync) return 0;

  DWORD w = w32::WaitForSingleObject(r->event, milliseconds);
  RemoveRequest(0, r, true);
  if (r->event != nullptr) {
    w32::CloseHandle(r->event);
    r->event = nullptr;
  }
  DWORD result;
  if (r->answered) {
    result = r->error;
  } else {
    result = w == w32::WAIT_OBJECT_0 ? r->error : w32::WSAETIMEDOUT;
  }
  FreeRequest(r);
  return result;
}

DWORD CResolver::StartGetAddressOfName(DWORD high, const char* name, const void* requestor,
                                       bool synchronous, DWORD milliseconds, w32::HANDLE event,
                                       w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                                       w32::in_addr* addressOut) {
  if (!synchronous && Hwnd() == nullptr) return w32::ERROR_INVALID_PARAMETER;
  char text[256];
  BoundedName(high, name, text);
  auto* r = utilkit::StorageNew<CPendingDNSRequest>();
  r->kind = rkAddressOfName;
  r->result = addressOut;
  r->requestor = requestor;
  r->synchronous = synchronous;
  if (!synchronous) {
    r->event = event;
    r->window = window;
    r->message = window != nullptr ? message : 0;
    r->lParam = lParam;
  }
  return Start(r, text, w32::in_addr{0}, milliseconds);
}

DWORD CResolver::StartGetNameOfAddress(w32::in_addr address, const void* requestor, bool synchronous,
                                       DWORD milliseconds, w32::HANDLE event, w32::HWND window,
                                       qk::UINT message, qk::LPARAM lParam, bool wide,
                                       void* stringVar) {
  if (!synchronous && Hwnd() == nullptr) return w32::ERROR_INVALID_PARAMETER;
  auto* r = utilkit::StorageNew<CPendingDNSRequest>();
  r->kind = wide ? rkNameOfAddressW : rkNameOfAddressA;
  r->result = stringVar;
  r->requestor = requestor;
  r->synchronous = synchronous;
  if (!synchronous) {
    r->event = event;
    r->window = window;
    r->message = window != nullptr ? message : 0;
    r->lParam = lParam;
  }
  return Start(r, nullptr, address, milliseconds);
}

void CResolver::RemoveRequest(DWORD status, CPendingDNSRequest* request, bool closeEvent) {
  requests.Lock();
  bool pending = requests.Locate(request);
  if (pending) {
    requests.Remove();
    if (status != 0) request->error = status;
  }
  requests.Unlock();
  if (!pending) return;
  if (closeEvent && request->event != nullptr) {
    w32::CloseHandle(request->event);
    request->event = nullptr;
  }
  request->Done();
  // A synchronous request belongs to its waiting caller.
  if (!request->synchronous) {
    request->~CPendingDNSRequest();
    rtbase::StorageFree(request);
  }
}

void CResolver::RemoveRequestOfRequestor(const void* requestor) {
  // Read under the lock only: other requestors add and remove meanwhile.
  vlist::CList taken;
  requests.Lock();
  vlist::CListElem* e;
  bool ok = requests.GetFirst(e);
  while (ok) {
    auto* r = static_cast<CPendingDNSRequest*>(e);
    if (r->requestor == requestor && !r->synchronous) {
      requests.Remove();
      taken.Append(r);
      ok = requests.GetCurrent(e);
    } else {
      ok = requests.GetNext(e);
    }
  }
  requests.Unlock();
  DisposeTaken(taken);
}

bool CResolver::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (vwthread::CWorker::ReceiveMsg(msg, wParam, lParam, result)) return true;
  if (msg != kResolverAnswer) return false;
  result = 0;
  w32::HANDLE task = reinterpret_cast<w32::HANDLE>(wParam);
  requests.Lock();
  CPendingDNSRequest* r = nullptr;
  vlist::CListElem* e;
  for (bool ok = requests.GetFirst(e); ok; ok = requests.GetNext(e)) {
    if (static_cast<CPendingDNSRequest*>(e)->task == task) {
      r = static_cast<CPendingDNSRequest*>(e);
      requests.Remove();
      break;
    }
  }
  if (r == nullptr) {
    requests.Unlock();
    return true;
  }
  // The result place is written under the list's lock, so a synchronous
  // caller that times out either withdraws the request first or finds it
  // answered.
  r->task = nullptr;
  r->error = w32::WSAGETASYNCERROR(lParam);
  const auto* host = reinterpret_cast<const w32::hostent*>(r->answer);
  if (r->kind == rkAddressOfName) {
    auto* out = static_cast<w32::in_addr*>(r->result);
    w32::in_addr a{0};
    if (r->error == 0 && host->h_addr_list != nullptr && host->h_addr_list[0] != nullptr &&
        host->h_length == 4) {
      std::memcpy(&a.s_addr, host->h_addr_list[0], 4);
    }
    if (out != nullptr) *out = a;
  } else {
    const char* name = (r->error == 0 && host->h_name != nullptr) ? host->h_name : "";
    DWORD n = static_cast<DWORD>(strnlen(name, 1023));
    if (r->kind == rkNameOfAddressA) {
      auto** var = static_cast<vdstr::TDStringA**>(r->result);
      if (var != nullptr) utilkit::DStrAssignChars(*var, name, n);
    } else {
      auto** var = static_cast<vdstr::TDStringW**>(r->result);
      if (var != nullptr) {
        char16_t wide[1025];
        DWORD units = 1024;
        if (n == 0 || rtbase::BufAnsiToWide(name, n, wide, units) == 0) units = 0;
        utilkit::WDStrAssignChars(*var, wide, units);
      }
    }
  }
  r->answered = true;
  bool sync = r->synchronous;
  if (sync) {
    w32::SetEvent(r->event);  // the caller releases it
    requests.Unlock();
    return true;
  }
  requests.Unlock();
  r->Done();
  FreeRequest(r);
  return true;
}

void CResolver::Close() {
  vlist::CList taken;
  requests.Lock();
  if (closed) {
    requests.Unlock();
    return;
  }
  closed = true;
  vlist::CListElem* e;
  bool ok = requests.GetFirst(e);
  while (ok) {
    auto* r = static_cast<CPendingDNSRequest*>(e);
    requests.Remove();
    if (r->synchronous) {
      // Wake the waiting caller; it releases the request.
      if (r->task != nullptr) w32::WSACancelAsyncRequest(r->task);
      r->task = nullptr;
      r->error = w32::WSAETIMEDOUT;
      r->answered = true;
      w32::SetEvent(r->event);
    } else {
      taken.Append(r);
    }
    ok = requests.GetCurrent(e);
  }
  requests.Unlock();
  DisposeTaken(taken);
}

void CResolver::Finalize() {
  if (flags.load() & vwthread::wfFinalized) return;
  Close();
  vwthread::CWorker::Finalize();
  requests.DoneLock();
}

// --- Shared resolver ------------------------------------------------------------------

CResolver* SharedResolver() {
  CResolver* r = g_resolver.load(std::memory_order_acquire);
  if (r != nullptr) return r;
  {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    r = g_resolver.load();
    if (r != nullptr || g_resolverClosing) return r;
  }
  // Made without the lock: making attaches the resolver's worker to a
  // dispatcher thread and waits for that thread, which may itself be asking
  // for the shared resolver from a connection's set-up right now. Two
  // threads that both find none make one each; the first stored is the
  // shared one and the other is taken down again.
  CResolver* made = utilkit::StorageNew<CResolver>();
  if (made->Init() != 0 || made->Hwnd() == nullptr) {
    made->DelayedDoneAndFree(true, true);
    return g_resolver.load();
  }
  {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    r = g_resolver.load();
    if (r == nullptr && !g_resolverClosing) {
      g_resolver.store(made, std::memory_order_release);
      return made;
    }
  }
  made->DelayedDoneAndFree(true, true);
  return r;
}

CResolver* ExchangeSharedResolver(CResolver* r) {
  std::lock_guard<std::mutex> lock(g_resolverMutex);
  std::lock_guard<std::mutex> useLock(g_useMutex);
  return g_resolver.exchange(r);
}

namespace detail {
void DestroySharedResolver() {
  CResolver* r = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    std::lock_guard<std::mutex> useLock(g_useMutex);
    r = g_resolver.exchange(nullptr);
    if (r == nullptr) return;
    g_resolverClosing = true;
  }
  // Not under the lock: the resolver's thread may be asking for the shared
  // resolver right now, and the take-down waits for that thread. Closing
  // first refuses new requests and wakes the callers waiting for answers,
  // so the callers still using it leave soon.
  r->Close();
  {
    std::unique_lock<std::mutex> lock(g_useMutex);
    ResolverIdle().wait(lock, [] { return g_resolverUsers == 0; });
  }
  r->DelayedDoneAndFree(true, true);
  std::lock_guard<std::mutex> lock(g_resolverMutex);
  g_resolverClosing = false;
}
}  // namespace detail

void KillPendingRequests(const void* requestor) {
  CSharedResolverUse use(false);
  if (use.get() != nullptr) use.get()->RemoveRequestOfRequestor(requestor);
}

void ReadResultPlaces(void (*read)(void* context), void* context) {
  CSharedResolverUse use(false);
  CResolver* r = use.get();
  if (r == nullptr) {
    read(context);
    return;
  }
  r->requests.Lock();
  read(context);
  r->requests.Unlock();
}

// --- Synchronous ------------------------------------------------------------------------

DWORD GetAddressOfNameSyncA(DWORD high, const char* name, w32::in_addr* address, DWORD milliseconds) {
  if (address == nullptr) return w32::ERROR_INVALID_PARAMETER;
  char text[256];
  BoundedName(high, name, text);
  if (ParseDottedAddress(text, static_cast<DWORD>(std::strlen(text)), *address)) return 0;
  CSharedResolverUse use(true);
  CResolver* r = use.get();
  if (r == nullptr) return w32::ERROR_INVALID_PARAMETER;
  return r->StartGetAddressOfName(255, text, nullptr, true, milliseconds, nullptr, nullptr, 0, 0,
                                  address);
}

DWORD GetAddressOfNameSyncW(DWORD high, const char16_t* name, w32::in_addr* address,
                            DWORD milliseconds) {
  char text[256];
  WideName(high, name, text);
  return GetAddressOfNameSyncA(255, text, address, milliseconds);
}

DWORD GetNameOfAddressSyncA(w32::in_addr address, vdstr::TDStringA** var, DWORD milliseconds) {
  if (var == nullptr) return w32::ERROR_INVALID_PARAMETER;
  CSharedResolverUse use(true);
  CResolver* r = use.get();
  if (r == nullptr) return w32::ERROR_INVALID_PARAMETER;
  return r->StartGetNameOfAddress(address, nullptr, true, milliseconds, nullptr, nullptr, 0, 0, false,
                                  var);
}

DWORD GetNameOfAddressSyncW(w32::in_addr address, vdstr::TDStringW** var, DWORD milliseconds) {
  if (var == nullptr) return w32::ERROR_INVALID_PARAMETER;
  CSharedResolverUse use(true);
  CResolver* r = use.get();
  if (r == nullptr) return w32::ERROR_INVALID_PARAMETER;
  return r->StartGetNameOfAddress(address, nullptr, true, milliseconds, nullptr, nullptr, 0, 0, true,
                                  var);
}

DWORD GetLocalNameSync(vdstr::TDStringA** var, DWORD milliseconds) {
  return GetNameOfAddressSyncA(w32::in_addr{w32::htonl(w32::INADDR_LOOPBACK)}, var, milliseconds);
}

DWORD GetRemoteNameSync(w32::SOCKET socket, vdstr::TDStringA** var, DWORD milliseconds) {
  if (socket == w32::INVALID_SOCKET) return w32::WSAENOTSOCK;
  w32::sockaddr_in peer{};
  int len = sizeof peer;
  if (w32::getpeername(socket, reinterpret_cast<w32::sockaddr*>(&peer), &len) != 0) {
    return static_cast<DWORD>(w32::WSAGetLastError());
  }
  return GetNameOfAddressSyncA(peer.sin_addr, var, milliseconds);
}

// --- Asynchronous -----------------------------------------------------------------------

void GetAddressOfNameAsyncA(DWORD high, const char* name, const void* requestor, w32::HANDLE event,
                            w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                            w32::in_addr* address) {
  if (address == nullptr) {
    PostAnswer(event, window, message, lParam, w32::ERROR_INVALID_PARAMETER);
    return;
  }
  char text[256];
  BoundedName(high, name, text);
  if (ParseDottedAddress(text, static_cast<DWORD>(std::strlen(text)), *address)) {
    PostAnswer(event, window, message, lParam, 0);
    return;
  }
  CSharedResolverUse use(true);
  CResolver* r = use.get();
  if (r == nullptr) {
    PostAnswer(event, window, message, lParam, w32::ERROR_INVALID_PARAMETER);
    return;
  }
  // A failure to start is reported to the requestor by the request itself.
  r->StartGetAddressOfName(255, text, requestor, false, 0, event, window, message, lParam, address);
}

void GetAddressOfNameAsyncW(DWORD high, const char16_t* name, const void* requestor,
                            w32::HANDLE event, w32::HWND window, qk::UINT message,
                            qk::LPARAM lParam, w32::in_addr* address) {
  char text[256];
  WideName(high, name, text);
  GetAddressOfNameAsyncA(255, text, requestor, event, window, message, lParam, address);
}

namespace {
void NameAsync(w32::in_addr address, const void* requestor, w32::HANDLE event, w32::HWND window,
               qk::UINT message, qk::LPARAM lParam, bool wide, void* var) {
  if (var == nullptr) {
    PostAnswer(event, window, message, lParam, w32::ERROR_INVALID_PARAMETER);
    return;
  }
  CSharedResolverUse use(true);
  CResolver* r = use.get();
  if (r == nullptr) {
    PostAnswer(event, window, message, lParam, w32::ERROR_INVALID_PARAMETER);
    return;
  }
  r->StartGetNameOfAddress(address, requestor, false, 0, event, window, message, lParam, wide, var);
}
}  // namespace

void GetNameOfAddressAsyncA(w32::in_addr address, const void* requestor, w32::HANDLE event,
                            w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                            vdstr::TDStringA** var) {
  NameAsync(address, requestor, event, window, message, lParam, false, var);
}

void GetNameOfAddressAsyncW(w32::in_addr address, const void* requestor, w32::HANDLE event,
                            w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                            vdstr::TDStringW** var) {
  NameAsync(address, requestor, event, window, message, lParam, true, var);
}

void GetLocalNameAsync(const void* requestor, w32::HANDLE event, w32::HWND window, qk::UINT message,
                       qk::LPARAM lParam, vdstr::TDStringA** var) {
  NameAsync(w32::in_addr{w32::htonl(w32::INADDR_LOOPBACK)}, requestor, event, window, message, lParam,
            false, var);
}

void GetRemoteNameAsync(w32::SOCKET socket, const void* requestor, w32::HANDLE event,
                        w32::HWND window, qk::UINT message, qk::LPARAM lParam,
                        vdstr::TDStringA** var) {
  if (socket == w32::INVALID_SOCKET) {
    PostAnswer(event, window, message, lParam, w32::WSAENOTSOCK);
    return;
  }
  w32::sockaddr_in peer{};
  int len = sizeof peer;
  if (w32::getpeername(socket, reinterpret_cast<w32::sockaddr*>(&peer), &len) != 0) {
    PostAnswer(event, window, message, lParam, static_cast<DWORD>(w32::WSAGetLastError()));
    return;
  }
  NameAsync(peer.sin_addr, requestor, event, window, message, lParam, false, var);
}

}  // namespace vnet
