// Host lookups: the blocking gethostbyname/gethostbyaddr and the
// asynchronous WSAAsyncGetHostByName/WSAAsyncGetHostByAddr, whose lookups
// run on a bounded pool of resolver threads and answer by a posted message.
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace lx {
constexpr int kAfInet = AF_INET;
}  // namespace lx

#include "socket_names.h"

#include "w32/thread.h"
#include "w32/winsock.h"

namespace w32 {

static_assert(lx::kAfInet == AF_INET);

namespace {

// The longest name handed to the system's resolver (a DNS name has at
// most 253 characters; the rest of the text is not looked at).
constexpr std::size_t kMaxName = 255;

// What a lookup found, independent of where the record will be laid out.
struct HostAnswer {
  DWORD error = 0;
  std::string name;
  std::vector<std::string> aliases;
  std::vector<std::uint32_t> addresses;  // network order
};

DWORD HErrnoToWsa(int herr) {
  switch (herr) {
    case HOST_NOT_FOUND: return WSAHOST_NOT_FOUND;
    case TRY_AGAIN: return WSATRY_AGAIN;
    case NO_DATA: return WSANO_DATA;
    case NO_RECOVERY:
    default: return WSANO_RECOVERY;
  }
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  std::size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = s[s.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

// Names under the top-level domain reserved for invalid names are never
// sent to a name server: they cannot exist.
bool IsReservedInvalid(std::string name) {
  if (!name.empty() && name.back() == '.') name.pop_back();
  return EndsWithNoCase(name, ".invalid") || (name.size() == 7 && EndsWithNoCase(name, "invalid"));
}

void TakeHostent(const ::hostent& he, HostAnswer* out) {
  if (he.h_name != nullptr) out->name = he.h_name;
  for (char** a = he.h_aliases; a != nullptr && *a != nullptr; ++a) out->aliases.emplace_back(*a);
  if (he.h_addrtype == lx::kAfInet && he.h_length == 4) {
    for (char** a = he.h_addr_list; a != nullptr && *a != nullptr; ++a) {
      std::uint32_t v;
      std::memcpy(&v, *a, 4);
      out->addresses.push_back(v);
    }
  }
  if (out->addresses.empty()) out->error = WSANO_DATA;
}

// Runs one glibc reentrant lookup with a growing work buffer.
template <class Call>
HostAnswer RunLookup(Call call) {
  HostAnswer answer;
  std::vector<char> work(1024);
  for (;;) {
    ::hostent he{};
    ::hostent* result = nullptr;
    int herr = 0;
    int rc = call(&he, work.data(), work.size(), &result, &herr);
    if (rc == ERANGE && work.size() < (1u << 20)) {
      work.resize(work.size() * 2);
      continue;
    }
    if (rc != 0 || result == nullptr) {
      answer.error = HErrnoToWsa(herr != 0 ? herr : HOST_NOT_FOUND);
      return answer;
    }
    TakeHostent(he, &answer);
    return answer;
  }
}

HostAnswer LookupName(const std::string& name) {
  if (name.size() > kMaxName || IsReservedInvalid(name)) {
    HostAnswer a;
    a.error = WSAHOST_NOT_FOUND;
    return a;
  }
  return RunLookup([&](::hostent* he, char* buf, std::size_t len, ::hostent** result, int* herr) {
    return ::gethostbyname_r(name.c_str(), he, buf, len, result, herr);
  });
}

HostAnswer LookupAddress(std::uint32_t addr) {
  return RunLookup([&](::hostent* he, char* buf, std::size_t len, ::hostent** result, int* herr) {
    return ::gethostbyaddr_r(&addr, 4, lx::kAfInet, he, buf, len, result, herr);
  });
}

std::string LocalHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof(name) - 1) != 0) return "localhost";
  return name;
}

// Bytes a record of the answer takes: the hostent, both pointer lists
// (each ending with null), the addresses and the texts.
std::size_t RecordSize(const HostAnswer& a) {
  std::size_t n = sizeof(hostent);
  n += (a.aliases.size() + 1) * sizeof(char*);
  n += (a.addresses.size() + 1) * sizeof(char*);
  n += a.addresses.size() * 4;
  n += a.name.size() + 1;
  for (const std::string& s : a.aliases) n += s.size() + 1;
  return n;
}

// Lays the record out in buf (at least RecordSize bytes, aligned for a
// hostent); every pointer of the record points into buf.
hostent* LayOut(const HostAnswer& a, char* buf) {
  char* p = buf + sizeof(hostent);
  char** aliases = reinterpret_cast<char**>(p);
  p += (a.aliases.size() + 1) * sizeof(char*);
  char** addrList = reinterpret_cast<char**>(p);
  p += (a.addresses.size() + 1) * sizeof(char*);
  for (std::size_t i = 0; i < a.addresses.size(); ++i) {
    std::memcpy(p, &a.addresses[i], 4);
    new (&addrList[i]) char*(p);
    p += 4;
  }
  new (&addrList[a.addresses.size()]) char*(nullptr);
  char* name = p;
  std::memcpy(p, a.name.c_str(), a.name.size() + 1);
  p += a.name.size() + 1;
  for (std::size_t i = 0; i < a.aliases.size(); ++i) {
    std::memcpy(p, a.aliases[i].c_str(), a.aliases[i].size() + 1);
    new (&aliases[i]) char*(p);
    p += a.aliases[i].size() + 1;
  }
  new (&aliases[a.aliases.size()]) char*(nullptr);
  return new (buf) hostent{name, aliases, static_cast<short>(AF_INET), 4, addrList};
}

// The record of the calling thread's last blocking lookup.
hostent* KeepForThread(const HostAnswer& a) {
  thread_local std::vector<std::max_align_t> storage;
  std::size_t size = RecordSize(a);
  storage.assign((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
  return LayOut(a, reinterpret_cast<char*>(storage.data()));
}

hostent* Answer(const HostAnswer& a) {
  if (a.error != 0) {
    WSASetLastError(static_cast<int>(a.error));
    return nullptr;
  }
  return KeepForThread(a);
}

// --- The asynchronous lookups ------------------------------------------------------

// Task handles are odd values (never a kernel-object handle, whose values
// are multiples of 4): id << 2 | 1.
HANDLE TaskHandle(std::uint32_t id) {
  return reinterpret_cast<HANDLE>((static_cast<std::uintptr_t>(id) << 2) | 1u);
}

struct Task {
  std::uint32_t id = 0;
  HWND hwnd = nullptr;
  UINT msg = 0;
  bool byAddress = false;
  std::string name;
  std::uint32_t address = 0;
  char* buf = nullptr;
  int buflen = 0;
};

class ResolverPool {
 public:
  static ResolverPool& Get() {
    // Never destroyed: a resolver thread may still be inside a lookup when
    // the process ends.
    static ResolverPool* p = new ResolverPool;
    return *p;
  }

  HANDLE Submit(std::unique_ptr<Task> task) {
    std::lock_guard<std::mutex> lock(mu_);
    // Numbers go round (a long-running process may make more than fit in a
    // handle); one still in use is skipped.
    std::uint32_t id = 0;
    for (std::size_t tries = 0; tries <= pending_.size() && id == 0; ++tries) {
      std::uint32_t candidate = nextId_;
      if (++nextId_ >= kMaxId) {
        nextId_ = 1;
        wrapped_ = true;
      }
      if (pending_.count(candidate) == 0) id = candidate;
    }
    if (id == 0) {
      WSASetLastError(static_cast<int>(WSAENOBUFS));
      return nullptr;
    }
    task->id = id;
    pending_.emplace(id, std::move(task));
    queue_.push_back(id);
    if (idle_ == 0 && threads_ < kMaxThreads) {
      try {
        std::thread([this] { Run(); }).detach();
        ++threads_;
      } catch (const std::system_error&) {
        if (threads_ == 0) {  // nobody would ever run it
          pending_.erase(id);
          queue_.pop_back();
          WSASetLastError(static_cast<int>(WSAENOBUFS));
          return nullptr;
        }
      }
    } else {
      cv_.notify_one();
    }
    return TaskHandle(id);
  }

  int Cancel(HANDLE h) {
    auto v = reinterpret_cast<std::uintptr_t>(h);
    std::lock_guard<std::mutex> lock(mu_);
    std::uintptr_t id = v >> 2;
    if ((v & 3u) != 1u || id == 0 || id >= kMaxId || (!wrapped_ && id >= nextId_)) {
      WSASetLastError(static_cast<int>(WSAEINVAL));
      return SOCKET_ERROR;
    }
    if (pending_.erase(static_cast<std::uint32_t>(id)) == 0) {
      WSASetLastError(static_cast<int>(WSAEALREADY));
      return SOCKET_ERROR;
    }
    return 0;
  }

  void CancelAll() {
    std::lock_guard<std::mutex> lock(mu_);
    pending_.clear();
  }

  void SetNextNumber(std::uint32_t number) {
    std::lock_guard<std::mutex> lock(mu_);
    if (number == 0 || number >= kMaxId) return;
    if (number < nextId_) wrapped_ = true;  // numbers below may be in use or spent
    nextId_ = number;
  }

 private:
  static constexpr int kMaxThreads = 4;
  static constexpr std::uint32_t kMaxId = 0x3FFFFFFF;  // id << 2 | 1 stays within 32 bits
  static constexpr std::chrono::seconds kIdleExit{30};

  void Run() {
    NameHelperThread("lookup");
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
      while (queue_.empty()) {
        ++idle_;
        bool woke = cv_.wait_for(lock, kIdleExit, [this] { return !queue_.empty(); });
        --idle_;
        if (!woke) {
          --threads_;
          return;
        }
      }
      std::uint32_t id = queue_.front();
      queue_.pop_front();
      auto it = pending_.find(id);
      if (it == pending_.end()) continue;  // cancelled while queued
      // Copy what the lookup needs: a cancel may drop the task meanwhile.
      bool byAddress = it->second->byAddress;
      std::string name = it->second->name;
      std::uint32_t address = it->second->address;
      lock.unlock();
      HostAnswer answer = byAddress ? LookupAddress(address) : LookupName(name);
      lock.lock();
      it = pending_.find(id);
      if (it == pending_.end()) continue;  // cancelled during the lookup: no message, buffer untouched
      std::unique_ptr<Task> task = std::move(it->second);
      pending_.erase(it);
      Deliver(*task, answer);  // under the lock: a cancel cannot succeed any more
    }
  }

  static void Deliver(const Task& task, const HostAnswer& answer) {
    LPARAM reply;
    if (answer.error != 0) {
      reply = WSAMAKEASYNCREPLY(0, answer.error);
    } else {
      std::size_t size = RecordSize(answer);
      if (size > static_cast<std::size_t>(task.buflen)) {
        reply = WSAMAKEASYNCREPLY(size > 0xFFFF ? 0xFFFFu : static_cast<unsigned>(size), WSAENOBUFS);
      } else {
        LayOut(answer, task.buf);
        reply = WSAMAKEASYNCREPLY(size > 0xFFFF ? 0xFFFFu : static_cast<unsigned>(size), 0);
      }
    }
    PostMessageW(task.hwnd, task.msg, reinterpret_cast<WPARAM>(TaskHandle(task.id)), reply);
  }

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::uint32_t> queue_;                                   // ids waiting for a thread
  std::unordered_map<std::uint32_t, std::unique_ptr<Task>> pending_;  // queued or running, not cancelled
  std::uint32_t nextId_ = 1;
  bool wrapped_ = false;  // numbering went round: any number may have been a task
  int threads_ = 0;
  int idle_ = 0;
};

bool CheckAnswerBuffer(const char* buf, int buflen) {
  if (buf == nullptr || buflen < 0 || reinterpret_cast<std::uintptr_t>(buf) % alignof(hostent) != 0) {
    WSASetLastError(static_cast<int>(WSAEFAULT));
    return false;
  }
  return true;
}

}  // namespace

// --- Blocking calls -----------------------------------------------------------------

int gethostname(char* name, int namelen) {
  if (!winsock_detail::Started()) return SOCKET_ERROR;
  std::string local = LocalHostName();
  if (name == nullptr || namelen < 0 || local.size() + 1 > static_cast<std::size_t>(namelen)) {
    WSASetLastError(static_cast<int>(WSAEFAULT));
    return SOCKET_ERROR;
  }
  std::memcpy(name, local.c_str(), local.size() + 1);
  return 0;
}

hostent* gethostbyname(const char* name) {
  if (!winsock_detail::Started()) return nullptr;
  std::string text = (name == nullptr || *name == '\0') ? LocalHostName() : std::string(name, ::strnlen(name, kMaxName + 1));
  return Answer(LookupName(text));
}

hostent* gethostbyaddr(const char* addr, int len, int type) {
  if (!winsock_detail::Started()) return nullptr;
  if (type != AF_INET) {
    WSASetLastError(static_cast<int>(WSAEAFNOSUPPORT));
    return nullptr;
  }
  if (addr == nullptr || len != 4) {
    WSASetLastError(static_cast<int>(WSAEFAULT));
    return nullptr;
  }
  std::uint32_t a;
  std::memcpy(&a, addr, 4);
  return Answer(LookupAddress(a));
}

// --- Asynchronous calls ---------------------------------------------------------------

HANDLE WSAAsyncGetHostByName(HWND hwnd, UINT msg, const char* name, char* buf, int buflen) {
  if (!winsock_detail::Started()) return nullptr;
  if (name == nullptr || !CheckAnswerBuffer(buf, buflen)) {
    WSASetLastError(static_cast<int>(WSAEFAULT));
    return nullptr;
  }
  auto task = std::make_unique<Task>();
  task->hwnd = hwnd;
  task->msg = msg;
  task->name = *name == '\0' ? LocalHostName() : std::string(name, ::strnlen(name, kMaxName + 1));
  task->buf = buf;
  task->buflen = buflen;
  return ResolverPool::Get().Submit(std::move(task));
}

HANDLE WSAAsyncGetHostByAddr(HWND hwnd, UINT msg, const char* addr, int len, int type, char* buf,
                             int buflen) {
  if (!winsock_detail::Started()) return nullptr;
  if (type != AF_INET) {
    WSASetLastError(static_cast<int>(WSAEAFNOSUPPORT));
    return nullptr;
  }
  if (addr == nullptr || len != 4 || !CheckAnswerBuffer(buf, buflen)) {
    WSASetLastError(static_cast<int>(WSAEFAULT));
    return nullptr;
  }
  auto task = std::make_unique<Task>();
  task->hwnd = hwnd;
  task->msg = msg;
  task->byAddress = true;
  std::memcpy(&task->address, addr, 4);
  task->buf = buf;
  task->buflen = buflen;
  return ResolverPool::Get().Submit(std::move(task));
}

int WSACancelAsyncRequest(HANDLE task) {
  if (!winsock_detail::Started()) return SOCKET_ERROR;
  return ResolverPool::Get().Cancel(task);
}

namespace resolver_detail {
void CancelAll() { ResolverPool::Get().CancelAll(); }
void SetNextTaskNumber(std::uint32_t number) { ResolverPool::Get().SetNextNumber(number); }
}  // namespace resolver_detail

}  // namespace w32
