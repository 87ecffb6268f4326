// Winsock socket calls over the Linux socket interface.
//
// The POSIX headers define macros with the names of Win32's constants
// (SOL_SOCKET, FIONBIO, ...) but Linux values; the Linux values are taken
// into `lx` first and the macros removed before w32/winsock.h is read.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace lx {
// The socket calls here turn a SOCKET into the Linux descriptor of the same number, check the
// caller's arguments, make the kernel call and turn a failing errno into a Winsock error. They
// work only while the start count, raised by WSAStartup and lowered by WSACleanup, is above zero.
// Calls that change what a socket can report also tell the notifier behind winsock_detail, so that
// WSAAsyncSelect events are armed, moved to a new socket or dropped in step. Options go through
// one table that pairs Win32 numbers with the values in lx. The address text functions stand apart
// and need neither a start nor a socket.
constexpr int kSolSocket = SOL_SOCKET;
constexpr int kReuseAddr = SO_REUSEADDR;
constexpr int kKeepAlive = SO_KEEPALIVE;
constexpr int kBroadcast = SO_BROADCAST;
constexpr int kLinger = SO_LINGER;
constexpr int kSndBuf = SO_SNDBUF;
constexpr int kRcvBuf = SO_RCVBUF;
constexpr int kError = SO_ERROR;
constexpr int kType = SO_TYPE;
constexpr int kAcceptConn = SO_ACCEPTCONN;
constexpr int kIpProtoTcp = IPPROTO_TCP;
constexpr int kTcpNoDelay = TCP_NODELAY;
constexpr int kAfInet = AF_INET;
constexpr int kSockStream = SOCK_STREAM;
constexpr int kSockDgram = SOCK_DGRAM;
constexpr int kMsgOob = MSG_OOB;
constexpr int kMsgPeek = MSG_PEEK;
constexpr int kMsgDontRoute = MSG_DONTROUTE;
constexpr unsigned long kFionRead = FIONREAD;
}  // namespace lx

#include "socket_names.h"

#include "w32/winsock.h"

namespace w32 {

// These values are handed to the kernel or compared with its results without translation, so the
// build must stop if the two sets ever differ. Options have no such guarantee and go through
// kOptions instead.
static_assert(lx::kMsgOob == MSG_OOB && lx::kMsgPeek == MSG_PEEK && lx::kMsgDontRoute == MSG_DONTROUTE);
static_assert(lx::kAfInet == AF_INET && lx::kSockStream == SOCK_STREAM && lx::kSockDgram == SOCK_DGRAM);
// Lets shutdown pass its how argument straight to the kernel.
static_assert(SHUT_RD == SD_RECEIVE && SHUT_WR == SD_SEND && SHUT_RDWR == SD_BOTH);
// TakeAddress and GiveAddress copy addresses as raw bytes between the two struct types, which
// works only while size and field offsets agree.
static_assert(sizeof(::sockaddr_in) == sizeof(sockaddr_in) &&
              offsetof(::sockaddr_in, sin_port) == offsetof(sockaddr_in, sin_port) &&
              offsetof(::sockaddr_in, sin_addr) == offsetof(sockaddr_in, sin_addr));

namespace {

// Held through all of WSACleanup and while WSAStartup raises the count, so a start cannot slip in
// between the teardown and the decrement.
std::mutex g_startMutex;
// Atomic because Started reads it without taking g_startMutex.
std::atomic<int> g_startCount{0};

// Gives callers the error code and the SOCKET_ERROR result in one return statement. Functions that
// return a SOCKET call it for the code only and return INVALID_SOCKET themselves.
int Fail(DWORD wsaError) {
  WSASetLastError(static_cast<int>(wsaError));
  return SOCKET_ERROR;
}

// Reads errno at once, so no other call may come between the failing system call and this one.
int FailErrno() { return Fail(ErrnoToWsa(errno)); }

// The descriptor of a SOCKET value; -1 (with WSAENOTSOCK) for a value that
// cannot be one.
int FdOf(SOCKET s) {
  // Without the range check the narrowing cast could hit a live descriptor: with a 64-bit SOCKET,
  // 0x100000005 would become 5.
  if (s > static_cast<SOCKET>(INT_MAX)) {
    WSASetLastError(static_cast<int>(WSAENOTSOCK));
    return -1;
  }
  return static_cast<int>(s);
}

// The descriptor, after checking that the layer is started and that the
// descriptor is a socket at all (calls that would otherwise act on any
// descriptor, like close and fcntl, use this).
int CheckedSocketFd(SOCKET s) {
  if (!winsock_detail::Started()) return -1;
  int fd = FdOf(s);
  if (fd < 0) return -1;
  struct stat st;
  // A closed descriptor fails fstat and a plain file or pipe fails S_ISSOCK; both end as
  // WSAENOTSOCK.
  if (::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) {
    WSASetLastError(static_cast<int>(WSAENOTSOCK));
    return -1;
  }
  return fd;
}

// Plain descriptor check for calls that the kernel refuses on non-sockets.
int SocketFd(SOCKET s) {
  if (!winsock_detail::Started()) return -1;
  return FdOf(s);
}

// Copies a caller's address into a kernel one; false (WSAEFAULT) when it is
// missing or shorter than an IPv4 address.
bool TakeAddress(const sockaddr* name, int namelen, ::sockaddr_storage* out, socklen_t* outLen) {
  // Besides WSAEFAULT for a missing or short address, the function fails with WSAEAFNOSUPPORT when
  // the family is not AF_INET.
  if (name == nullptr || namelen < static_cast<int>(sizeof(sockaddr_in))) {
    WSASetLastError(static_cast<int>(WSAEFAULT));
    return false;
  }
  std::memset(out, 0, sizeof(*out));
  // The caller's length may exceed the kernel structure, so the copy is cut to the size of out.
  // Whatever length came in, *outLen is that of an IPv4 address: a namelen of 16 and one of 128
  // both give 16.
  std::size_t n = static_cast<std::size_t>(namelen) < sizeof(*out) ? static_cast<std::size_t>(namelen)
                                                                     : sizeof(*out);
  std::memcpy(out, name, n);
  if (out->ss_family != AF_INET) {
    WSASetLastError(static_cast<int>(WSAEAFNOSUPPORT));
    return false;
  }
  *outLen = sizeof(::sockaddr_in);
  return true;
}

// Checks a caller's result place for an address (may be absent as a whole).
bool CheckAddressPlace(sockaddr* addr, int* addrlen) {
  // A null addr means the caller does not want the address, and then addrlen is not looked at.
  // Functions that require a result place test for null themselves.
  if (addr == nullptr) return true;
  if (addrlen == nullptr || *addrlen < static_cast<int>(sizeof(sockaddr_in))) {
    WSASetLastError(static_cast<int>(WSAEFAULT));
    return false;
  }
  return true;
}

// Relies on CheckAddressPlace having passed, since addrlen is read without a null check. *addrlen
// is the room on entry and the number of bytes written on return: room for 128 and a 16-byte
// address leave 16 there.
void GiveAddress(const ::sockaddr_storage& from, socklen_t fromLen, sockaddr* addr, int* addrlen) {
  if (addr == nullptr) return;
  std::size_t n = fromLen < static_cast<socklen_t>(*addrlen) ? fromLen : static_cast<socklen_t>(*addrlen);
  // The kernel reports the full length of an address even when it had to cut it, so the length
  // alone must not decide how much is read from the local structure.
  if (n > sizeof(from)) n = sizeof(from);
  std::memcpy(addr, &from, n);
  *addrlen = static_cast<int>(n);
}

// A failing fcntl counts as blocking.
bool IsNonBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

// Returns the Linux socket type, or -1 when the descriptor cannot be queried.
int SocketType(int fd) {
  int type = 0;
  socklen_t len = sizeof(type);
  if (::getsockopt(fd, lx::kSolSocket, lx::kType, &type, &len) != 0) return -1;
  return type;
}

// One receive call; datagrams that do not fit fail with WSAEMSGSIZE as on
// Win32 (the kernel only reports them as cut).
int ReceiveInto(int fd, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  ::sockaddr_storage addr;
  std::memset(&addr, 0, sizeof(addr));
  ::iovec iov{buf, static_cast<std::size_t>(len)};
  ::msghdr mh{};
  // recvmsg is used rather than recvfrom because only its msg_flags tell whether a datagram was
  // cut.
  mh.msg_name = &addr;
  mh.msg_namelen = sizeof(addr);
  mh.msg_iov = &iov;
  mh.msg_iovlen = 1;
  ssize_t n;
  do {
    n = ::recvmsg(fd, &mh, flags);
  } while (n < 0 && errno == EINTR);
  // Saved before Rearm, whose own system calls may overwrite errno.
  int err = errno;
  // Arms the event again whether the receive succeeded or not, since the call itself is what
  // re-enables it. An urgent-data read re-enables FD_OOB only and leaves FD_READ as it was.
  winsock_detail::Rearm(fd, (flags & MSG_OOB) ? FD_OOB : FD_READ);
  if (n < 0) return Fail(ErrnoToWsa(err));
  // Done before the truncation check, so the caller learns the sender even when the call ends in
  // WSAEMSGSIZE. A connected stream yields no address, and then from and fromlen stay untouched.
  if (from != nullptr && mh.msg_namelen > 0) GiveAddress(addr, mh.msg_namelen, from, fromlen);
  // By now buf already holds the part of the datagram that fitted; without MSG_PEEK the rest is
  // gone.
  if ((mh.msg_flags & MSG_TRUNC) != 0) return Fail(WSAEMSGSIZE);
  return static_cast<int>(n);
}

int SendFrom(int fd, const char* buf, int len, int flags, const ::sockaddr* to, socklen_t tolen) {
  ssize_t n;
  do {
    // MSG_NOSIGNAL makes a send to a closed peer fail with an error code; without it the kernel
    // would raise SIGPIPE, which by default ends the process.
    n = ::sendto(fd, buf, static_cast<std::size_t>(len), flags | MSG_NOSIGNAL, to, tolen);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    int err = errno;
    // A full send buffer is what arms FD_WRITE again, so the window is told once there is room.
    // The errno is saved first because this call may change it.
    if (err == EAGAIN || err == EWOULDBLOCK) winsock_detail::SendWouldBlock(fd);
    return Fail(ErrnoToWsa(err));
  }
  return static_cast<int>(n);
}

// A null buffer is accepted with length 0, so empty sends and receives pass. A negative length
// must stop here, because the later cast to size_t would make it huge.
bool CheckBuffer(const char* buf, int len) {
  if (len < 0) {
    WSASetLastError(static_cast<int>(WSAEINVAL));
    return false;
  }
  if (buf == nullptr && len > 0) {
    WSASetLastError(static_cast<int>(WSAEFAULT));
    return false;
  }
  return true;
}

// Refuses any bit outside allowed: MSG_PEEK passes for recv but gives WSAEOPNOTSUPP for send.
bool CheckFlags(int flags, int allowed) {
  if ((flags & ~allowed) != 0) {
    WSASetLastError(static_cast<int>(WSAEOPNOTSUPP));
    return false;
  }
  return true;
}

}  // namespace

namespace winsock_detail {
// Sets WSANOTINITIALISED itself, so callers only need to return their failure value.
bool Started() {
  if (g_startCount.load(std::memory_order_acquire) > 0) return true;
  WSASetLastError(static_cast<int>(WSANOTINITIALISED));
  return false;
}
}  // namespace winsock_detail

// --- Start-up -------------------------------------------------------------------

int WSAStartup(WORD versionRequested, WSADATA* data) {
  // The low byte is the major version and the high byte the minor one: 0x0101 asks for 1.1, and
  // 0x0002 asks for 2.0.
  unsigned major = versionRequested & 0xFF;
  unsigned minor = (versionRequested >> 8) & 0xFF;
  // Errors of this call are returned directly and not stored with WSASetLastError, since the layer
  // may not be started yet.
  if (data == nullptr) return static_cast<int>(WSAEFAULT);
  std::memset(data, 0, sizeof(*data));
  data->wHighVersion = MAKEWORD(2, 2);
  std::snprintf(data->szDescription, sizeof(data->szDescription), "Winsock %u.%u over BSD sockets", 2u, 2u);
  std::snprintf(data->szSystemStatus, sizeof(data->szSystemStatus), "Running");
  data->iMaxSockets = 0xFFFF;
  data->iMaxUdpDg = 0xFFFF;
  // Version 1.0 (0x0001) and anything with major 0 are refused. The data is filled in by then, but
  // the count is not raised, so no WSACleanup is owed.
  if (major < 1 || (major == 1 && minor < 1)) {
    data->wVersion = MAKEWORD(2, 2);
    return static_cast<int>(WSAVERNOTSUPPORTED);
  }
  // A request above 2.2 is answered with 2.2, so 3.0 (0x0003) yields 0x0202; other accepted
  // requests are echoed, so 1.1 stays 0x0101.
  data->wVersion = (major > 2 || (major == 2 && minor > 2)) ? MAKEWORD(2, 2) : versionRequested;
  std::lock_guard<std::mutex> lock(g_startMutex);
  g_startCount.fetch_add(1, std::memory_order_acq_rel);
  return 0;
}

int WSACleanup() {
  std::lock_guard<std::mutex> lock(g_startMutex);
  int n = g_startCount.load(std::memory_order_acquire);
  if (n <= 0) return Fail(WSANOTINITIALISED);
  // Only the cleanup that matches the last outstanding start tears things down; after two starts
  // the first cleanup just takes the count from 2 to 1. ForgetAll drops the notifier's
  // registrations and does not close descriptors.
  if (n == 1) {
    winsock_detail::ForgetAll();
    resolver_detail::CancelAll();
  }
  g_startCount.fetch_sub(1, std::memory_order_acq_rel);
  return 0;
}

// --- Sockets --------------------------------------------------------------------

SOCKET socket(int af, int type, int protocol) {
  if (!winsock_detail::Started()) return INVALID_SOCKET;
  if (af != AF_INET) {
    WSASetLastError(static_cast<int>(WSAEAFNOSUPPORT));
    return INVALID_SOCKET;
  }
  if (type != SOCK_STREAM && type != SOCK_DGRAM) {
    WSASetLastError(static_cast<int>(WSAESOCKTNOSUPPORT));
    return INVALID_SOCKET;
  }
  // Protocol 0 lets the kernel choose; otherwise it must fit the type, so a stream socket with
  // IPPROTO_UDP fails with WSAEPROTONOSUPPORT.
  if (protocol != 0 && !(type == SOCK_STREAM && protocol == IPPROTO_TCP) &&
      !(type == SOCK_DGRAM && protocol == IPPROTO_UDP)) {
    WSASetLastError(static_cast<int>(WSAEPROTONOSUPPORT));
    return INVALID_SOCKET;
  }
  // SOCK_CLOEXEC keeps the descriptor from leaking into programs started with exec. accept sets it
  // too, because an accepted socket does not inherit it.
  int fd = ::socket(lx::kAfInet, (type == SOCK_STREAM ? lx::kSockStream : lx::kSockDgram) | SOCK_CLOEXEC,
                    protocol);
  if (fd < 0) {
    FailErrno();
    return INVALID_SOCKET;
  }
  if (type == SOCK_STREAM) {
    // Win32 lets a listener bind a port that only old connections still
    // hold (TIME_WAIT); Linux needs SO_REUSEADDR for that. A port with a
    // live listener stays taken either way.
    int one = 1;
    ::setsockopt(fd, lx::kSolSocket, lx::kReuseAddr, &one, sizeof(one));
  }
  return static_cast<SOCKET>(fd);
}

int bind(SOCKET s, const sockaddr* name, int namelen) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  ::sockaddr_storage addr;
  socklen_t len;
  if (!TakeAddress(name, namelen, &addr, &len)) return SOCKET_ERROR;
  if (::bind(fd, reinterpret_cast<::sockaddr*>(&addr), len) != 0) return FailErrno();
  return 0;
}

int listen(SOCKET s, int backlog) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  // Linux would bind an unbound socket to some port; Win32 refuses.
  ::sockaddr_in local{};
  socklen_t len = sizeof(local);
  if (::getsockname(fd, reinterpret_cast<::sockaddr*>(&local), &len) != 0) return FailErrno();
  // Zero reads the same in either byte order, so no ntohs is needed to see that no port is bound.
  if (local.sin_port == 0) return Fail(WSAEINVAL);
  // Linux treats the backlog as unsigned, so a negative one would otherwise ask for the longest
  // queue allowed.
  if (backlog < 0) backlog = 0;
  if (::listen(fd, backlog) != 0) {
    int err = errno;
    return Fail(err == EOPNOTSUPP ? WSAEOPNOTSUPP : ErrnoToWsa(err));
  }
  // A registration made before listen still has the flags of an ordinary stream; this switches it
  // to waiting for FD_ACCEPT.
  winsock_detail::Listening(fd);
  return 0;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
  int fd = SocketFd(s);
  if (fd < 0) return INVALID_SOCKET;
  if (!CheckAddressPlace(addr, addrlen)) return INVALID_SOCKET;
  ::sockaddr_storage peer;
  socklen_t peerLen = sizeof(peer);
  // On Linux an accepted socket does not take over O_NONBLOCK from its listener, so the mode is
  // read here and passed on explicitly.
  int flags = SOCK_CLOEXEC | (IsNonBlocking(fd) ? SOCK_NONBLOCK : 0);
  int nfd;
  do {
    nfd = ::accept4(fd, reinterpret_cast<::sockaddr*>(&peer), &peerLen, flags);
  } while (nfd < 0 && errno == EINTR);
  // Accepted and Rearm below may change errno, so it is kept for the checks that follow them.
  int err = errno;
  // If the listener is registered, the new socket gets the same window, message and events and is
  // made non-blocking. It happens before the caller knows the descriptor, so its first events
  // cannot be missed.
  if (nfd >= 0) winsock_detail::Accepted(fd, nfd);
  // Out of descriptors, buffers or memory the client stays in the queue:
  // FD_ACCEPT would fire again at once, so it is re-enabled only by a
  // later accept call that gets further.
  const bool lackOfResources =
      nfd < 0 && (err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM);
  if (!lackOfResources) winsock_detail::Rearm(fd, FD_ACCEPT);
  if (nfd < 0) {
    Fail(err == ENOMEM ? WSAENOBUFS : ErrnoToWsa(err));
    return INVALID_SOCKET;
  }
  GiveAddress(peer, peerLen, addr, addrlen);
  return static_cast<SOCKET>(nfd);
}

int connect(SOCKET s, const sockaddr* name, int namelen) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  ::sockaddr_storage addr;
  socklen_t len;
  if (!TakeAddress(name, namelen, &addr, &len)) return SOCKET_ERROR;
  // Sockets registered through WSAAsyncSelect follow the Win32 reporting below; a socket that is
  // merely non-blocking gets the kernel's own answer, translated.
  bool async = winsock_detail::IsAsync(fd);
  int rc = ::connect(fd, reinterpret_cast<::sockaddr*>(&addr), len);
  int err = rc == 0 ? 0 : errno;
  if (async) {
    // Win32 answers a non-blocking connect with WSAEWOULDBLOCK and reports
    // its outcome by FD_CONNECT, even when it is known at once.
    switch (err) {
      case 0:
      case EINPROGRESS:
      case EINTR:
        // Success, progress and interruption are treated alike: the registration waits until the
        // socket turns writable, and the notifier then reads the outcome and posts FD_CONNECT.
        winsock_detail::ConnectStarted(fd, 0);
        return Fail(WSAEWOULDBLOCK);
      case EALREADY: return Fail(WSAEALREADY);
      case EISCONN: return Fail(WSAEISCONN);
      // Bad arguments or a wrong socket mean no attempt was begun, so they are returned at once
      // and no FD_CONNECT follows.
      case EBADF:
      case ENOTSOCK:
      case EINVAL:
      case EAFNOSUPPORT:
      case EADDRNOTAVAIL:
      case EACCES: return Fail(ErrnoToWsa(err));
      default:
        // Other failures, such as a connection refused at once, are posted as FD_CONNECT with the
        // error, and the caller still sees WSAEWOULDBLOCK.
        winsock_detail::ConnectStarted(fd, ErrnoToWsa(err));
        return Fail(WSAEWOULDBLOCK);
    }
  }
  if (rc == 0) return 0;
  if (err == EINTR) {
    // A blocking connect interrupted by a signal goes on in the kernel;
    // wait for its end as Win32 does.
    ::pollfd p{fd, POLLOUT, 0};
    // Calling connect again would not resume the attempt but fail with EALREADY, so the end is
    // awaited by polling, without a time limit.
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    // Writability shows only that the attempt ended; SO_ERROR tells whether it succeeded.
    int soErr = 0;
    socklen_t l = sizeof(soErr);
    ::getsockopt(fd, lx::kSolSocket, lx::kError, &soErr, &l);
    return soErr == 0 ? 0 : Fail(ErrnoToWsa(soErr));
  }
  return Fail(ErrnoToWsa(err));
}

int send(SOCKET s, const char* buf, int len, int flags) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  if (!CheckBuffer(buf, len) || !CheckFlags(flags, MSG_OOB | MSG_DONTROUTE)) return SOCKET_ERROR;
  return SendFrom(fd, buf, len, flags, nullptr, 0);
}

int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  if (!CheckBuffer(buf, len) || !CheckFlags(flags, MSG_OOB | MSG_DONTROUTE)) return SOCKET_ERROR;
  // Without a destination this acts as send, so a datagram socket must have been connected first.
  if (to == nullptr) return SendFrom(fd, buf, len, flags, nullptr, 0);
  ::sockaddr_storage addr;
  socklen_t addrLen;
  if (!TakeAddress(to, tolen, &addr, &addrLen)) return SOCKET_ERROR;
  // If the type query fails it gives -1, so the call goes on to the last line and the kernel
  // reports the error.
  if (SocketType(fd) == lx::kSockStream) return SendFrom(fd, buf, len, flags, nullptr, 0);  // to is ignored
  return SendFrom(fd, buf, len, flags, reinterpret_cast<::sockaddr*>(&addr), addrLen);
}

int recv(SOCKET s, char* buf, int len, int flags) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  if (!CheckBuffer(buf, len) || !CheckFlags(flags, MSG_OOB | MSG_PEEK)) return SOCKET_ERROR;
  return ReceiveInto(fd, buf, len, flags, nullptr, nullptr);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  if (!CheckBuffer(buf, len) || !CheckFlags(flags, MSG_OOB | MSG_PEEK)) return SOCKET_ERROR;
  // Checked before receiving, because a datagram taken from the queue could not be put back once
  // the result place proved too small.
  if (!CheckAddressPlace(from, fromlen)) return SOCKET_ERROR;
  return ReceiveInto(fd, buf, len, flags, from, fromlen);
}

int shutdown(SOCKET s, int how) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
  if (::shutdown(fd, how) != 0) return FailErrno();
  return 0;
}

int closesocket(SOCKET s) {
  int fd = CheckedSocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  // Must come before close. Once closed, the number can be reused at once by another thread, and a
  // later Forget would remove that socket's registration.
  winsock_detail::Forget(fd);
  // On Linux the descriptor is already released when close reports EINTR, so that counts as
  // success; a retry could close a descriptor opened meanwhile.
  if (::close(fd) != 0 && errno != EINTR) return FailErrno();
  return 0;
}

int ioctlsocket(SOCKET s, LONG cmd, u_long* argp) {
  int fd = CheckedSocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  if (argp == nullptr) return Fail(WSAEFAULT);
  if (cmd == FIONBIO) {
    bool on = *argp != 0;
    // WSAAsyncSelect makes a socket non-blocking, and it has to stay so while registered. Calling
    // WSAAsyncSelect with no events lifts this.
    if (!on && winsock_detail::IsAsync(fd)) return Fail(WSAEINVAL);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return FailErrno();
    // Changes one bit and keeps the other status flags; when the mode is already right, the second
    // fcntl is skipped.
    int want = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (want != flags && ::fcntl(fd, F_SETFL, want) != 0) return FailErrno();
    return 0;
  }
  if (cmd == FIONREAD) {
    // The kernel writes an int here, so the count goes through a local and is then widened to the
    // caller's u_long.
    int n = 0;
    if (::ioctl(fd, lx::kFionRead, &n) != 0) return FailErrno();
    *argp = static_cast<u_long>(n < 0 ? 0 : n);
    return 0;
  }
  return Fail(WSAEINVAL);
}

// --- Options --------------------------------------------------------------------

namespace {

// Says how a value is converted on its way in or out. Error, Type and ReadOnlyBool can be read but
// not set.
enum class OptKind { Bool, Int, Linger, Error, Type, ReadOnlyBool };

struct OptMap {
  int level;
  int name;
  int lxLevel;
  int lxName;
  OptKind kind;
};

// Each row pairs the Win32 level and name with the Linux ones and the conversion to use. An option
// without a row fails with WSAENOPROTOOPT, so supporting another one starts here.
constexpr OptMap kOptions[] = {
    {SOL_SOCKET, SO_REUSEADDR, lx::kSolSocket, lx::kReuseAddr, OptKind::Bool},
    {SOL_SOCKET, SO_KEEPALIVE, lx::kSolSocket, lx::kKeepAlive, OptKind::Bool},
    {SOL_SOCKET, SO_BROADCAST, lx::kSolSocket, lx::kBroadcast, OptKind::Bool},
    {SOL_SOCKET, SO_LINGER, lx::kSolSocket, lx::kLinger, OptKind::Linger},
    {SOL_SOCKET, SO_SNDBUF, lx::kSolSocket, lx::kSndBuf, OptKind::Int},
    {SOL_SOCKET, SO_RCVBUF, lx::kSolSocket, lx::kRcvBuf, OptKind::Int},
    {SOL_SOCKET, SO_ERROR, lx::kSolSocket, lx::kError, OptKind::Error},
    {SOL_SOCKET, SO_TYPE, lx::kSolSocket, lx::kType, OptKind::Type},
    {SOL_SOCKET, SO_ACCEPTCONN, lx::kSolSocket, lx::kAcceptConn, OptKind::ReadOnlyBool},
    {IPPROTO_TCP, TCP_NODELAY, lx::kIpProtoTcp, lx::kTcpNoDelay, OptKind::Bool},
};

// Tells two failures apart: an unknown level gives WSAEINVAL, while a known level with an unlisted
// name gives WSAENOPROTOOPT.
const OptMap* FindOption(int level, int name) {
  if (level != SOL_SOCKET && level != IPPROTO_TCP) {
    WSASetLastError(static_cast<int>(WSAEINVAL));
    return nullptr;
  }
  for (const OptMap& m : kOptions) {
    if (m.level == level && m.name == name) return &m;
  }
  WSASetLastError(static_cast<int>(WSAENOPROTOOPT));
  return nullptr;
}

}  // namespace

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  const OptMap* m = FindOption(level, optname);
  if (m == nullptr) return SOCKET_ERROR;
  if (optval == nullptr) return Fail(WSAEFAULT);
  switch (m->kind) {
    case OptKind::Bool:
    case OptKind::Int: {
      if (optlen < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
      int v;
      // Copied rather than read through a cast pointer, because a char buffer need not be aligned
      // for an int.
      std::memcpy(&v, optval, sizeof(v));
      // Any nonzero value counts as true and reaches the kernel as 1.
      if (m->kind == OptKind::Bool) v = v != 0;
      if (::setsockopt(fd, m->lxLevel, m->lxName, &v, sizeof(v)) != 0) return FailErrno();
      return 0;
    }
    case OptKind::Linger: {
      if (optlen < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
      linger w;
      // The Win32 structure has 16-bit fields and the Linux one has ints, so the value is rebuilt
      // field by field and not passed through.
      std::memcpy(&w, optval, sizeof(w));
      ::linger l{w.l_onoff != 0 ? 1 : 0, w.l_linger};
      if (::setsockopt(fd, m->lxLevel, m->lxName, &l, sizeof(l)) != 0) return FailErrno();
      return 0;
    }
    case OptKind::Error:
    case OptKind::Type:
    case OptKind::ReadOnlyBool: return Fail(WSAENOPROTOOPT);
  }
  return Fail(WSAENOPROTOOPT);
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  const OptMap* m = FindOption(level, optname);
  if (m == nullptr) return SOCKET_ERROR;
  if (optval == nullptr || optlen == nullptr) return Fail(WSAEFAULT);
  if (m->kind == OptKind::Linger) {
    if (*optlen < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
    ::linger l{};
    socklen_t len = sizeof(l);
    if (::getsockopt(fd, m->lxLevel, m->lxName, &l, &len) != 0) return FailErrno();
    // Linux may hold a linger time that does not fit 16 bits; it is clamped, so 70000 reads as
    // 65535 and a negative time as 0.
    linger w{static_cast<u_short>(l.l_onoff != 0 ? 1 : 0),
             static_cast<u_short>(l.l_linger < 0 ? 0 : (l.l_linger > 0xFFFF ? 0xFFFF : l.l_linger))};
    std::memcpy(optval, &w, sizeof(w));
    *optlen = sizeof(w);
    return 0;
  }
  if (*optlen < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
  int v = 0;
  socklen_t len = sizeof(v);
  if (::getsockopt(fd, m->lxLevel, m->lxName, &v, &len) != 0) return FailErrno();
  switch (m->kind) {
    case OptKind::Bool:
    // Folds the kernel's value to 0 or 1.
    case OptKind::ReadOnlyBool: v = v != 0; break;
    // The kernel stores a Linux errno, which means nothing to a Winsock caller. Reading SO_ERROR
    // also clears it, so a second query does not return the same error.
    case OptKind::Error: v = static_cast<int>(ErrnoToWsa(v)); break;
    case OptKind::Type: v = v == lx::kSockStream ? SOCK_STREAM : (v == lx::kSockDgram ? SOCK_DGRAM : v); break;
    default: break;
  }
  std::memcpy(optval, &v, sizeof(v));
  *optlen = sizeof(v);
  return 0;
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  if (name == nullptr || !CheckAddressPlace(name, namelen)) return Fail(WSAEFAULT);
  ::sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  if (::getsockname(fd, reinterpret_cast<::sockaddr*>(&addr), &len) != 0) return FailErrno();
  const auto* in = reinterpret_cast<const ::sockaddr_in*>(&addr);
  // An unbound IPv4 socket shows port 0 and address 0.0.0.0. Both must be zero, so a socket with
  // either part set is still reported.
  if (addr.ss_family == AF_INET && in->sin_port == 0 && in->sin_addr.s_addr == 0) {
    return Fail(WSAEINVAL);  // not bound yet
  }
  GiveAddress(addr, len, name, namelen);
  return 0;
}

int getpeername(SOCKET s, sockaddr* name, int* namelen) {
  int fd = SocketFd(s);
  if (fd < 0) return SOCKET_ERROR;
  if (name == nullptr || !CheckAddressPlace(name, namelen)) return Fail(WSAEFAULT);
  ::sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  // No unbound check is needed here: the kernel itself fails when there is no peer.
  if (::getpeername(fd, reinterpret_cast<::sockaddr*>(&addr), &len) != 0) return FailErrno();
  GiveAddress(addr, len, name, namelen);
  return 0;
}

// --- Address text ---------------------------------------------------------------

u_long inet_addr(const char* cp) {
  if (cp == nullptr) return INADDR_NONE;
  std::uint32_t parts[4];
  int count = 0;
  const char* p = cp;
  for (;;) {
    // Reached with four parts only after another dot, so "1.2.3.4." and "1.2.3.4.5" are refused.
    if (count == 4) return INADDR_NONE;
    std::uint64_t v = 0;
    int base = 10;
    int digits = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      base = 16;
      p += 2;
    } else if (p[0] == '0') {
      // The leading 0 is not skipped but counted as a digit, so a plain "0" is valid. "010" gives
      // 8.
      base = 8;
    }
    for (;; ++p) {
      int d;
      char c = *p;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (base == 16 && c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (base == 16 && c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        break;
      }
      // Catches 8 and 9 in an octal part, so "08" is refused and not read as decimal.
      if (d >= base) return INADDR_NONE;
      v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
      // Checked after each digit, which keeps v small enough that the next 64-bit multiplication
      // cannot wrap.
      if (v > 0xFFFFFFFFu) return INADDR_NONE;
      ++digits;
    }
    // Refuses empty text, a bare "0x", and a missing part as in "1..2" or "1.2.".
    if (digits == 0) return INADDR_NONE;
    parts[count++] = static_cast<std::uint32_t>(v);
    if (*p == '.') {
      ++p;
      continue;
    }
    if (*p == '\0' || *p == ' ' || *p == '\t') break;
    return INADDR_NONE;
  }
  std::uint32_t host;
  switch (count) {
    case 1: host = parts[0]; break;
    case 2:
      if (parts[0] > 0xFF || parts[1] > 0xFFFFFF) return INADDR_NONE;
      host = parts[0] << 24 | parts[1];
      break;
    case 3:
      if (parts[0] > 0xFF || parts[1] > 0xFF || parts[2] > 0xFFFF) return INADDR_NONE;
      host = parts[0] << 24 | parts[1] << 16 | parts[2];
      break;
    default:
      for (int i = 0; i < 4; ++i) {
        if (parts[i] > 0xFF) return INADDR_NONE;
      }
      host = parts[0] << 24 | parts[1] << 16 | parts[2] << 8 | parts[3];
      break;
  }
  return htonl(host);
}

char* inet_ntoa(in_addr in) {
  thread_local char text[16];
  std::uint32_t host = ntohl(in.s_addr);
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", (host >> 24) & 0xFF, (host >> 16) & 0xFF,
                (host >> 8) & 0xFF, host & 0xFF);
  return text;
}

}  // namespace w32
