// WSAAsyncSelect: one notifier thread per process waits (epoll) on every
// registered socket and posts the Winsock notifications to their windows.
//
// Each registration keeps one "armed" flag per event. An event is posted
// only while armed and disarms itself; the calls that re-enable it (recv,
// send failing with WSAEWOULDBLOCK, accept, connect) arm it again. The
// epoll interest of a socket is always exactly the conditions that could
// post something now, so a condition that stays true without being
// reportable (data nobody has read yet, a closed peer already reported)
// never wakes the thread: there is no busy loop. Posting happens under the
// registry lock, so nothing is posted for a socket once closesocket or a
// new WSAAsyncSelect has returned.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace lx {
constexpr int kSolSocket = SOL_SOCKET;
constexpr int kError = SO_ERROR;
constexpr int kType = SO_TYPE;
constexpr int kAcceptConn = SO_ACCEPTCONN;
constexpr int kSockStream = SOCK_STREAM;
constexpr int kIpProtoTcp = IPPROTO_TCP;
constexpr int kTcpInfo = TCP_INFO;
constexpr int kMsgPeek = MSG_PEEK;
constexpr unsigned long kFionRead = FIONREAD;
}  // namespace lx

#include "socket_names.h"

#include "w32/thread.h"
#include "w32/window.h"
#include "w32/winsock.h"

namespace w32 {

namespace {

constexpr LONG kAllEvents = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

struct Registration {
  std::uint64_t key = 0;  // epoll data: generation << 32 | descriptor
  HWND hwnd = nullptr;
  UINT msg = 0;
  LONG events = 0;
  bool stream = true;
  bool listening = false;
  bool connected = false;
  bool connectPending = false;  // FD_CONNECT still to be reported
  bool readArmed = true;
  bool oobArmed = true;
  bool acceptArmed = true;
  bool writeArmed = false;
  bool peerClosed = false;  // end of stream seen with nothing left to read
  bool closeDone = false;   // FD_CLOSE posted
  bool dead = false;        // a failed connect: nothing more to report
  bool parked = false;      // a lasting condition with nothing to post: wait for a re-enabling call
  bool inEpoll = false;
  std::uint32_t interest = 0;
};

class Notifier {
 public:
  static Notifier& Get() {
    // Never destroyed: the thread may still be waiting when the process ends.
    static Notifier* n = new Notifier;
    return *n;
  }

  std::mutex mu;
  std::unordered_map<int, Registration> regs;  // guarded by mu
  std::atomic<std::size_t> count{0};           // regs.size(), for the calls' fast path

  // Registers (or replaces) the registration of fd. Called with mu held.
  // False (nothing registered) when the notifier cannot run.
  bool AddLocked(int fd, Registration r) {
    RemoveLocked(fd);
    if (!EnsureThreadLocked()) return false;
    r.key = (static_cast<std::uint64_t>(nextGeneration_++) << 32) | static_cast<std::uint32_t>(fd);
    if (nextGeneration_ == 0) nextGeneration_ = 1;
    r.inEpoll = false;
    r.interest = 0;
    auto it = regs.emplace(fd, r).first;
    count.store(regs.size(), std::memory_order_release);
    ApplyLocked(fd, it->second);
    return true;
  }

  void RemoveLocked(int fd) {
    auto it = regs.find(fd);
    if (it == regs.end()) return;
    if (it->second.inEpoll) ::epoll_ctl(epfd_, EPOLL_CTL_DEL, fd, nullptr);
    regs.erase(it);
    count.store(regs.size(), std::memory_order_release);
  }

  void RemoveAllLocked() {
    for (auto& [fd, r] : regs) {
      if (r.inEpoll) ::epoll_ctl(epfd_, EPOLL_CTL_DEL, fd, nullptr);
    }
    regs.clear();
    count.store(0, std::memory_order_release);
  }

  Registration* FindLocked(int fd) {
    auto it = regs.find(fd);
    return it == regs.end() ? nullptr : &it->second;
  }

  // Makes the epoll interest of fd match what could be posted now.
  void ApplyLocked(int fd, Registration& r) {
    std::uint32_t want = Interest(r);
    if (want == 0) {
      if (r.inEpoll) ::epoll_ctl(epfd_, EPOLL_CTL_DEL, fd, nullptr);
      r.inEpoll = false;
      r.interest = 0;
      return;
    }
    if (r.inEpoll && want == r.interest) return;
    ::epoll_event ev{};
    ev.events = want;
    ev.data.u64 = r.key;
    if (::epoll_ctl(epfd_, r.inEpoll ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &ev) == 0) {
      r.inEpoll = true;
      r.interest = want;
    }
  }

  void PostLocked(int fd, Registration& r, LONG event, DWORD error, bool* posted) {
    if ((r.events & event) == 0) return;
    // A window that is gone makes the post fail; the registration stays,
    // as on Win32, until closesocket or a new WSAAsyncSelect.
    PostMessageW(r.hwnd, r.msg, static_cast<WPARAM>(fd), WSAMAKESELECTREPLY(static_cast<unsigned>(event), error));
    *posted = true;
  }

 private:
  Notifier() {
    epfd_ = ::epoll_create1(EPOLL_CLOEXEC);
  }

  static std::uint32_t Interest(const Registration& r) {
    if (r.dead || r.parked) return 0;
    if (r.connectPending) return EPOLLOUT;  // completion shows as writable, or as error/hang-up
    std::uint32_t m = 0;
    if (r.listening) {
      if ((r.events & FD_ACCEPT) && r.acceptArmed) m |= EPOLLIN;
      return m;
    }
    if (!r.stream) {
      if ((r.events & FD_READ) && r.readArmed) m |= EPOLLIN;
      if ((r.events & FD_WRITE) && r.writeArmed) m |= EPOLLOUT;
      return m;
    }
    if (!r.connected) return 0;
    bool wantClose = (r.events & FD_CLOSE) && !r.closeDone;
    if (r.events & FD_READ) {
      // While FD_READ waits for a recv, data may sit unread: the close is
      // reported only after that data, so it is not watched meanwhile.
      if (r.readArmed && !r.peerClosed) m |= EPOLLIN | EPOLLRDHUP;
    } else if (wantClose && !r.peerClosed) {
      m |= EPOLLRDHUP;
    }
    if ((r.events & FD_OOB) && r.oobArmed && !r.peerClosed) m |= EPOLLPRI;
    if ((r.events & FD_WRITE) && r.writeArmed) m |= EPOLLOUT;
    return m;
  }

  static DWORD PendingError(int fd) {
    int err = 0;
    socklen_t len = sizeof(err);
    if (::getsockopt(fd, lx::kSolSocket, lx::kError, &err, &len) != 0) return ErrnoToWsa(errno);
    return err == 0 ? 0 : ErrnoToWsa(err);
  }

  // Decides what the conditions `ev` of fd mean for its registration and
  // posts it. Called with mu held.
  void EvaluateLocked(int fd, Registration& r, std::uint32_t ev) {
    bool posted = false;
    bool changed = false;
    bool transient = false;
    const bool hangup = (ev & (EPOLLERR | EPOLLHUP)) != 0;
    if (r.connectPending) {
      if ((ev & (EPOLLOUT | EPOLLERR | EPOLLHUP)) == 0) return;
      r.connectPending = false;
      changed = true;
      DWORD err = PendingError(fd);
      if (err == 0) {
        ::sockaddr_storage peer;
        socklen_t len = sizeof(peer);
        if (::getpeername(fd, reinterpret_cast<::sockaddr*>(&peer), &len) != 0) err = WSAECONNREFUSED;
      }
      if (err != 0) {
        r.dead = true;
        PostLocked(fd, r, FD_CONNECT, err, &posted);
        return;
      }
      r.connected = true;
      r.writeArmed = true;
      PostLocked(fd, r, FD_CONNECT, 0, &posted);
      ev &= EPOLLOUT;  // the rest is looked at once the new interest is in place
    }

    if (r.listening) {
      if ((ev & EPOLLIN) && r.acceptArmed) {
        r.acceptArmed = false;
        PostLocked(fd, r, FD_ACCEPT, 0, &posted);
      }
    } else if (!r.stream) {
      if ((ev & (EPOLLIN | EPOLLERR)) && r.readArmed && (r.events & FD_READ)) {
        r.readArmed = false;  // an error (a refused datagram) is read by the next recv
        PostLocked(fd, r, FD_READ, 0, &posted);
      }
      if ((ev & EPOLLOUT) && r.writeArmed) {
        r.writeArmed = false;
        PostLocked(fd, r, FD_WRITE, 0, &posted);
      }
    } else {
      if ((ev & EPOLLPRI) && r.oobArmed && (r.events & FD_OOB)) {
        r.oobArmed = false;
        PostLocked(fd, r, FD_OOB, 0, &posted);
      }
      // FD_WRITE before FD_CLOSE: a close is the last thing reported.
      if ((ev & EPOLLOUT) && r.writeArmed && (r.events & FD_WRITE)) {
        r.writeArmed = false;
        PostLocked(fd, r, FD_WRITE, 0, &posted);
      }
      if ((ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) && !r.peerClosed) {
        int avail = 0;
        if (::ioctl(fd, lx::kFionRead, &avail) != 0) avail = 0;
        bool closed = (ev & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
        if (avail > 0) {
          if ((r.events & FD_READ) && r.readArmed) {
            r.readArmed = false;
            PostLocked(fd, r, FD_READ, 0, &posted);
          } else if (!(r.events & FD_READ) && closed && !r.closeDone) {
            // Nobody reads here: the close need not wait for the data.
            r.closeDone = true;
            PostLocked(fd, r, FD_CLOSE, hangup ? PendingError(fd) : 0, &posted);
          }
        } else {
          if (!closed && (ev & EPOLLIN)) {
            char c;
            ssize_t n = ::recv(fd, &c, 1, lx::kMsgPeek | MSG_DONTWAIT);
            closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
          }
          if (!closed) {
            // The data that woke us was taken by a recv in the meantime.
            // Nothing lasts here (a readable wake-up without data does not
            // repeat), so the socket must keep listening for the next data.
            transient = true;
          }
          if (closed) {
            r.peerClosed = true;
            changed = true;
            if (!r.closeDone && (r.events & FD_CLOSE)) {
              r.closeDone = true;
              DWORD err = (ev & EPOLLERR) ? PendingError(fd) : 0;
              PostLocked(fd, r, FD_CLOSE, err, &posted);
            }
          }
        }
      }
    }
    // A condition that lasts (hang-up, error, or anything else reported
    // with nothing to post) would wake the thread again at once: leave the
    // socket alone until a call re-enables one of its events.
    if (!posted && !changed && !transient) r.parked = true;
  }

  // False when the notifier thread cannot be started.
  bool EnsureThreadLocked() {
    if (started_) return true;
    if (epfd_ < 0) return false;
    try {
      std::thread([this] { Run(); }).detach();
    } catch (const std::system_error&) {
      return false;
    }
    started_ = true;
    return true;
  }

  void Run() {
    NameHelperThread("sockets");
    ::epoll_event evs[64];
    for (;;) {
      int n = ::epoll_wait(epfd_, evs, 64, -1);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      std::lock_guard<std::mutex> lock(mu);
      for (int i = 0; i < n; ++i) {
        std::uint64_t key = evs[i].data.u64;
        int fd = static_cast<int>(key & 0xFFFFFFFFu);
        Registration* r = FindLocked(fd);
        // A socket closed or registered anew since the wait began.
        if (r == nullptr || r->key != key) continue;
        EvaluateLocked(fd, *r, evs[i].events);
        ApplyLocked(fd, *r);
      }
    }
  }

 public:
  int epfd_ = -1;

 private:
  std::uint32_t nextGeneration_ = 1;  // guarded by mu
  bool started_ = false;              // guarded by mu
};

bool IsSocketFd(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

int GetIntOption(int fd, int level, int name) {
  int v = 0;
  socklen_t len = sizeof(v);
  if (::getsockopt(fd, level, name, &v, &len) != 0) return -1;
  return v;
}

}  // namespace

namespace winsock_detail {

bool IsAsync(int fd) {
  Notifier& n = Notifier::Get();
  if (n.count.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> lock(n.mu);
  return n.FindLocked(fd) != nullptr;
}

void Rearm(int fd, LONG events) {
  Notifier& n = Notifier::Get();
  if (n.count.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> lock(n.mu);
  Registration* r = n.FindLocked(fd);
  if (r == nullptr) return;
  if (events & FD_READ) r->readArmed = true;
  if (events & FD_OOB) r->oobArmed = true;
  if (events & FD_ACCEPT) r->acceptArmed = true;
  r->parked = false;
  n.ApplyLocked(fd, *r);
}

void SendWouldBlock(int fd) {
  Notifier& n = Notifier::Get();
  if (n.count.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> lock(n.mu);
  Registration* r = n.FindLocked(fd);
  if (r == nullptr) return;
  r->writeArmed = true;
  r->parked = false;
  n.ApplyLocked(fd, *r);
}

void ConnectStarted(int fd, int wsaError) {
  Notifier& n = Notifier::Get();
  std::lock_guard<std::mutex> lock(n.mu);
  Registration* r = n.FindLocked(fd);
  if (r == nullptr) return;
  r->connected = false;
  r->writeArmed = false;
  r->peerClosed = false;
  r->closeDone = false;
  r->parked = false;
  if (wsaError == 0) {
    r->dead = false;
    r->connectPending = true;
  } else {
    // Known at once (a refused loopback connect): reported like a late one.
    bool posted = false;
    r->dead = true;
    r->connectPending = false;
    n.PostLocked(fd, *r, FD_CONNECT, static_cast<DWORD>(wsaError), &posted);
  }
  n.ApplyLocked(fd, *r);
}

void Listening(int fd) {
  Notifier& n = Notifier::Get();
  if (n.count.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> lock(n.mu);
  Registration* r = n.FindLocked(fd);
  if (r == nullptr || r->listening) return;
  r->listening = true;
  r->acceptArmed = true;
  r->parked = false;
  n.ApplyLocked(fd, *r);
}

void Accepted(int listenFd, int newFd) {
  Notifier& n = Notifier::Get();
  if (n.count.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> lock(n.mu);
  Registration* l = n.FindLocked(listenFd);
  if (l == nullptr) return;
  int flags = ::fcntl(newFd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) ::fcntl(newFd, F_SETFL, flags | O_NONBLOCK);
  Registration r;
  r.hwnd = l->hwnd;
  r.msg = l->msg;
  r.events = l->events;
  r.stream = true;
  r.connected = true;
  r.writeArmed = true;
  n.AddLocked(newFd, r);
}

void Forget(int fd) {
  Notifier& n = Notifier::Get();
  if (n.count.load(std::memory_order_acquire) == 0) return;
  std::lock_guard<std::mutex> lock(n.mu);
  n.RemoveLocked(fd);
}

void ForgetAll() {
  Notifier& n = Notifier::Get();
  std::lock_guard<std::mutex> lock(n.mu);
  n.RemoveAllLocked();
}

}  // namespace winsock_detail

int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, LONG events) {
  if (!winsock_detail::Started()) return SOCKET_ERROR;
  if (s > static_cast<SOCKET>(INT_MAX) || !IsSocketFd(static_cast<int>(s))) {
    WSASetLastError(static_cast<int>(WSAENOTSOCK));
    return SOCKET_ERROR;
  }
  int fd = static_cast<int>(s);
  if ((events & ~kAllEvents) != 0 || (events != 0 && !IsWindow(hwnd))) {
    WSASetLastError(static_cast<int>(WSAEINVAL));
    return SOCKET_ERROR;
  }
  Notifier& n = Notifier::Get();
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (!(flags & O_NONBLOCK) && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)) {
    WSASetLastError(static_cast<int>(ErrnoToWsa(errno)));
    return SOCKET_ERROR;
  }
  if (events == 0) {
    std::lock_guard<std::mutex> lock(n.mu);
    n.RemoveLocked(fd);
    return 0;
  }

  // What the socket is now decides which conditions may be reported.
  Registration r;
  r.hwnd = hwnd;
  r.msg = msg;
  r.events = events;
  r.stream = GetIntOption(fd, lx::kSolSocket, lx::kType) == lx::kSockStream;
  if (r.stream) {
    r.listening = GetIntOption(fd, lx::kSolSocket, lx::kAcceptConn) == 1;
    ::sockaddr_storage peer;
    socklen_t len = sizeof(peer);
    r.connected = !r.listening && ::getpeername(fd, reinterpret_cast<::sockaddr*>(&peer), &len) == 0;
    if (!r.listening && !r.connected) {
      ::tcp_info info{};
      socklen_t infoLen = sizeof(info);
      if (::getsockopt(fd, lx::kIpProtoTcp, lx::kTcpInfo, &info, &infoLen) == 0 &&
          info.tcpi_state == TCP_SYN_SENT) {
        r.connectPending = true;
      }
    }
    r.writeArmed = r.connected;
  } else {
    r.writeArmed = true;
  }
  std::lock_guard<std::mutex> lock(n.mu);
  if (r.stream && !r.listening && !r.connected && !r.connectPending) {
    // A connection reset before this call has no peer any more; one that
    // was connected (an accepted socket, or one registered before) still
    // owes its FD_CLOSE.
    const Registration* before = n.FindLocked(fd);
    if (before != nullptr && before->connected) r.connected = true;
  }
  if (!n.AddLocked(fd, r)) {
    WSASetLastError(static_cast<int>(WSAENOBUFS));
    return SOCKET_ERROR;
  }
  return 0;
}

}  // namespace w32
