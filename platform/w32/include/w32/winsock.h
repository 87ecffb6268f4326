// Winsock 1.1 over BSD sockets: start-up, stream and datagram sockets,
// socket options, byte order and address text, and WSAAsyncSelect
// notification of socket events to a window.
//
// A SOCKET is the descriptor of the underlying socket. Every call reports
// failure Winsock's way: SOCKET_ERROR (or INVALID_SOCKET, or a null
// pointer) with a WSA error number in WSAGetLastError(), never an errno
// value. Every socket call made before WSAStartup (or after the last
// WSACleanup) fails with WSANOTINITIALISED.
//
// Socket options take Win32's option numbers (SOL_SOCKET 0xFFFF,
// SO_BROADCAST 0x20, ...) and value layouts (LINGER of two u_short) and are
// translated to the Linux ones. SO_SNDBUF and SO_RCVBUF read back what the
// kernel reserved, which on Linux is twice the size asked for.
//
// This header declares Win32's names for the socket constants; it cannot
// share a source file with the POSIX socket headers, whose macros of the
// same names (AF_INET, SOL_SOCKET, FIONBIO, ...) would replace them.
//
// Some calls share their names with C library functions (gethostname of
// <unistd.h>, for one); with `using namespace w32` overload resolution may
// pick the C library's one: call them as w32::name.
//
// Name lookups (hostent, gethostbyname, the asynchronous lookups) are in
// w32/resolver.h, which this header includes.
#pragma once

#if defined(SOL_SOCKET) || defined(AF_INET) || defined(FIONBIO) || defined(INADDR_ANY)
#error "w32/winsock.h replaces the POSIX socket headers: do not include both in one source file"
#endif

#include <cstdint>

#include "qk/types.h"
#include "w32/errors.h"
#include "w32/message.h"

namespace w32 {

using qk::LONG;
using qk::WORD;

using u_char = std::uint8_t;
using u_short = std::uint16_t;
using u_int = std::uint32_t;
// 32-bit, as on Win32. The C library declares a 64-bit ::u_long: after
// `using namespace w32` write w32::u_long.
using u_long = std::uint32_t;

using SOCKET = qk::UINT_PTR;
inline constexpr SOCKET INVALID_SOCKET = ~SOCKET{0};
inline constexpr int SOCKET_ERROR = -1;

// --- Addresses --------------------------------------------------------------
// The layouts are those of Win32, which for IPv4 match the Linux ones byte
// for byte (16-byte sockaddr_in, 4-byte in_addr in network order).
struct in_addr {
  u_long s_addr;  // network byte order
};
struct sockaddr {
  u_short sa_family;
  char sa_data[14];
};
struct sockaddr_in {
  u_short sin_family;
  u_short sin_port;  // network byte order
  in_addr sin_addr;
  char sin_zero[8];
};
static_assert(sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16 && sizeof(in_addr) == 4);

using IN_ADDR = in_addr;
using PIN_ADDR = in_addr*;
using SOCKADDR = sockaddr;
using PSOCKADDR = sockaddr*;
using LPSOCKADDR = sockaddr*;
using SOCKADDR_IN = sockaddr_in;
using PSOCKADDR_IN = sockaddr_in*;
using LPSOCKADDR_IN = sockaddr_in*;

inline constexpr int AF_UNSPEC = 0;
inline constexpr int AF_INET = 2;
inline constexpr int PF_INET = AF_INET;

inline constexpr int SOCK_STREAM = 1;
inline constexpr int SOCK_DGRAM = 2;

inline constexpr int IPPROTO_IP = 0;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr int IPPROTO_UDP = 17;

inline constexpr u_long INADDR_ANY = 0x00000000;
inline constexpr u_long INADDR_LOOPBACK = 0x7F000001;  // host byte order
inline constexpr u_long INADDR_BROADCAST = 0xFFFFFFFF;
inline constexpr u_long INADDR_NONE = 0xFFFFFFFF;

inline constexpr int SOMAXCONN = 0x7FFFFFFF;

// --- Options ------------------------------------------------------------------
inline constexpr int SOL_SOCKET = 0xFFFF;
inline constexpr int SO_ACCEPTCONN = 0x0002;  // read only
inline constexpr int SO_REUSEADDR = 0x0004;
inline constexpr int SO_KEEPALIVE = 0x0008;
inline constexpr int SO_BROADCAST = 0x0020;
inline constexpr int SO_LINGER = 0x0080;
inline constexpr int SO_SNDBUF = 0x1001;
inline constexpr int SO_RCVBUF = 0x1002;
inline constexpr int SO_ERROR = 0x1007;  // read only; reading clears it
inline constexpr int SO_TYPE = 0x1008;   // read only
inline constexpr int TCP_NODELAY = 0x0001;  // level IPPROTO_TCP

// Value of SO_LINGER.
struct linger {
  u_short l_onoff;
  u_short l_linger;  // seconds
};
using LINGER = linger;

// --- Flags of send/recv, shutdown ---------------------------------------------
inline constexpr int MSG_OOB = 0x1;
inline constexpr int MSG_PEEK = 0x2;
inline constexpr int MSG_DONTROUTE = 0x4;

inline constexpr int SD_RECEIVE = 0;
inline constexpr int SD_SEND = 1;
inline constexpr int SD_BOTH = 2;

// --- ioctlsocket commands -------------------------------------------------------
inline constexpr LONG FIONBIO = static_cast<LONG>(0x8004667Eu);   // u_long: nonzero = non-blocking
inline constexpr LONG FIONREAD = static_cast<LONG>(0x4004667Fu);  // bytes that recv can read

// --- Start-up -------------------------------------------------------------------
inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;

struct WSAData {
  WORD wVersion;       // the version the caller is to use
  WORD wHighVersion;   // the highest version this layer offers (2.2)
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;  // always null
};
using WSADATA = WSAData;
using LPWSADATA = WSAData*;

constexpr WORD MAKEWORD(unsigned low, unsigned high) {
  return static_cast<WORD>((low & 0xFF) | ((high & 0xFF) << 8));
}

// Starts the socket layer for the caller. Versions 1.1 and later are
// accepted; the answer is the requested version capped at 2.2. Returns 0,
// or the error number itself: WSAVERNOTSUPPORTED (below 1.1, the data
// still filled in), WSAEFAULT (data null). Calls are counted; each
// successful one needs a WSACleanup.
int WSAStartup(WORD versionRequested, WSADATA* data);
// Ends one WSAStartup. The last one withdraws every WSAAsyncSelect
// registration and every pending asynchronous lookup (no message of theirs
// arrives afterwards); sockets stay open. SOCKET_ERROR with
// WSANOTINITIALISED when the layer is not started.
int WSACleanup();

// --- Sockets --------------------------------------------------------------------
// New sockets are blocking and not inherited by started programs. A stream
// socket may bind a port that connections of an earlier listener still
// hold (TIME_WAIT), as on Win32; a port with a live listener stays taken.
SOCKET socket(int af, int type, int protocol);
int bind(SOCKET s, const sockaddr* name, int namelen);
// Only for a bound stream socket (WSAEINVAL otherwise).
int listen(SOCKET s, int backlog);
// The new socket has the listener's blocking mode and its WSAAsyncSelect
// registration (window, message and events). Accepting re-enables FD_ACCEPT,
// except when it fails for lack of resources (WSAEMFILE for descriptors,
// WSAENOBUFS for buffers or memory): the client keeps waiting and the caller
// tries again later, as a notification would come back at once.
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
// A non-blocking connect answers WSAEWOULDBLOCK and completes later; with a
// WSAAsyncSelect registration the result comes as FD_CONNECT, failures
// found at once (a refused loopback connect) included.
int connect(SOCKET s, const sockaddr* name, int namelen);
// Sending never raises a signal: a closed peer gives WSAECONNRESET. A
// failure with WSAEWOULDBLOCK re-enables FD_WRITE.
int send(SOCKET s, const char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
// A datagram longer than the buffer fills the buffer and fails with
// WSAEMSGSIZE (the rest is lost). Every call re-enables FD_READ (with
// MSG_OOB: FD_OOB), whatever its result.
int recv(SOCKET s, char* buf, int len, int flags);
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);
int shutdown(SOCKET s, int how);
// Closes the socket and withdraws its WSAAsyncSelect registration; no
// notification for it is posted after this returns. WSAENOTSOCK for a value
// that is not a socket.
int closesocket(SOCKET s);
// FIONBIO and FIONREAD. Clearing FIONBIO on a socket with a WSAAsyncSelect
// registration fails with WSAEINVAL.
int ioctlsocket(SOCKET s, LONG cmd, u_long* argp);
// Boolean and integer options take a 4-byte value (WSAEFAULT when optlen is
// smaller); getsockopt sets *optlen to the size written.
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);

// --- Byte order and address text --------------------------------------------------
constexpr u_short htons(u_short v) { return __builtin_bswap16(v); }
constexpr u_short ntohs(u_short v) { return __builtin_bswap16(v); }
constexpr u_long htonl(u_long v) { return __builtin_bswap32(v); }
constexpr u_long ntohl(u_long v) { return __builtin_bswap32(v); }

// "a.b.c.d", "a.b.c", "a.b" or "a", each part decimal, octal (leading 0) or
// hexadecimal (0x), the last part filling the remaining bytes; the text
// ends at its terminator or at a blank. Returns the address in network
// order, or INADDR_NONE for anything else (null and "" included).
u_long inet_addr(const char* cp);
// "a.b.c.d" in a buffer of the calling thread, valid until its next call.
char* inet_ntoa(in_addr in);

// --- Asynchronous selection -------------------------------------------------------
inline constexpr LONG FD_READ = 0x01;
inline constexpr LONG FD_WRITE = 0x02;
inline constexpr LONG FD_OOB = 0x04;
inline constexpr LONG FD_ACCEPT = 0x08;
inline constexpr LONG FD_CONNECT = 0x10;
inline constexpr LONG FD_CLOSE = 0x20;

// lParam of a notification: the event in the low word, the error in the
// high word.
constexpr LPARAM WSAMAKESELECTREPLY(unsigned event, unsigned error) {
  return static_cast<LPARAM>((event & 0xFFFFu) | ((error & 0xFFFFu) << 16));
}
constexpr WORD WSAGETSELECTEVENT(LPARAM lParam) { return static_cast<WORD>(lParam & 0xFFFF); }
constexpr WORD WSAGETSELECTERROR(LPARAM lParam) { return static_cast<WORD>((lParam >> 16) & 0xFFFF); }

// Asks for the events in `events` to be posted to `hwnd` as message `msg`
// (wParam the socket, lParam WSAMAKESELECTREPLY(event, error)), makes the
// socket non-blocking, and replaces any earlier registration of the socket;
// events 0 withdraws it (the socket stays non-blocking). Each event is
// posted once and then only after the call that re-enables it:
//   FD_READ    data to read; again after recv/recvfrom when data remain
//   FD_OOB     urgent data; again after recv with MSG_OOB
//   FD_ACCEPT  a connection waits; again after accept when more wait (not
//              after one that failed with WSAEMFILE or WSAENOBUFS)
//   FD_CONNECT once per connect, with its error (e.g. WSAECONNREFUSED)
//   FD_WRITE   after connect or accept (or at registration on a connected
//              or datagram socket); again only after a send failed with
//              WSAEWOULDBLOCK, once there is room
//   FD_CLOSE   once, when the peer has closed and the data before its close
//              have been read (error 0), or on a reset (WSAECONNRESET)
// Conditions that hold at registration are posted at once. Notifications
// come from one thread of the process that waits on every registered
// socket; a message already posted stays in the queue after closesocket.
// Returns 0, or SOCKET_ERROR with WSAENOTSOCK, WSAEINVAL (unknown event
// bits, a window that does not exist).
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, LONG events);

// --- Internal: hooks between the socket calls and the notifier -------------------
namespace winsock_detail {
bool Started();                             // WSAStartup done (else sets WSANOTINITIALISED)
void Rearm(int fd, LONG events);            // the calls that re-enable events
void SendWouldBlock(int fd);                // a send failed with WSAEWOULDBLOCK
bool IsAsync(int fd);                       // has a registration
void ConnectStarted(int fd, int wsaError);  // connect on a registered socket: 0 = in progress
void Listening(int fd);                     // listen on a registered socket
void Accepted(int listenFd, int newFd);     // copy the registration to an accepted socket
void Forget(int fd);                        // closesocket: withdraw before the close
void ForgetAll();                           // last WSACleanup
}  // namespace winsock_detail

}  // namespace w32

#include "w32/resolver.h"
