// The listening server object: start-up and the Winsock error texts,
// accepting and ending connections, the deferred accept, shut-down.
#include "httplink/server.h"

#include "parse.h"

#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/view.h"
#include "views/vini.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/winsock.h"

namespace httplink {

namespace {


// Runs the listening side of the server on a window's message queue. Init starts Winsock, binds
// and listens, then has each waiting client announced as kMsgAccept; ReceiveMsg passes that to
// Accept, and kMsgEnded to Ended. Accept and Ended share the Connections list, ConnectionCount and
// the AcceptPending/DeferredAccept pair, which holds back an accept until a connection ends. Done
// undoes what Init got through, also after a failed Init, and must run before the server is
// destroyed.
struct TWinsockText {
  DWORD error;
  const char* text;
};

constexpr TWinsockText kWinsockTexts[] = {
    {w32::WSANOTINITIALISED, "A successful WSAStartup must occur before using socket function."},
    {w32::WSAENETDOWN, "The network subsystem or the associated service provider has failed."},
    {w32::WSAEAFNOSUPPORT, "The specified address family is not supported."},
    {w32::WSAEINPROGRESS,
     "A blocking Windows Sockets 1.1 call is in progress, or the service provider is still processing a "
     "callback function."},
    {w32::WSAEMFILE, "No more socket descriptors are available."},
    {w32::WSAENOBUFS, "No buffer space is available. The socket cannot be created."},
    {w32::WSAEPROTONOSUPPORT, "The specified protocol is not supported."},
    {w32::WSAEPROTOTYPE, "The specified protocol is the wrong type for this socket."},
    {w32::WSAESOCKTNOSUPPORT, "The specified socket type is not supported in this address family."},
    {w32::WSAEADDRINUSE, "The specified address is already in use."},
    {w32::WSAEFAULT,
     "The name or the namelen parameter is not a valid part of the user address space, the namelen parameter is "
     "too small, the name parameter contains incorrect address format for the associated address family, or the "
     "first two bytes of the memory block specified by name does not match the address family associated with "
     "the socket descriptor s."},
    {w32::WSAEINVAL, "The socket is already bound to an address."},
    {w32::WSAENOTSOCK, "The descriptor is not a socket."},
    {w32::WSAEISCONN, "The socket is already connected."},
    {w32::WSAEOPNOTSUPP, "The referenced socket is not of a type that supports the listen operation."},
};
constexpr char kUnknownError[] = "Unknown Error";
constexpr char kStartupFailed[] = "Winsock initialization failed";
constexpr char kNoVersion[] = "Unable to find Winsock 1.1 API";
constexpr DWORD kTextHigh = 0xFFFF;  // the texts above are terminated

// Linear search of the table; a code it lacks gives kUnknownError, so the result is never null.
const char* WinsockErrorText(int error) {
  for (const TWinsockText& t : kWinsockTexts)
    if (static_cast<int>(t.error) == error) return t.text;
  return kUnknownError;
}

// A null error means that the caller wants no text, only Init's false.
void Fail(DWORD errorHigh, char* error, const char* prefix, const char* text) {
  if (!error) return;
  rtbase::StrConcat(errorHigh, error, kTextHigh, prefix, kTextHigh, text);
}

}  // namespace

CHTTPServer::CHTTPServer() = default;

// Ended keeps its own reference to this flag, so it can still read it after the server's memory is
// gone.
CHTTPServer::~CHTTPServer() { *alive_ = false; }

// Each failing step returns at once and releases nothing. What was obtained by then is noted in
// started_ and ListenSocket, from which Done cleans up.
bool CHTTPServer::Init(DWORD port, DWORD address, DWORD maxConnections, DWORD high1, const char* text1, DWORD high2,
                       const char* text2, DWORD errorHigh, char* error) {
  // The window comes first because WSAAsyncSelect below needs its handle.
  CreatePeerWindow();
  Port = port;
  MaxConnections = maxConnections;
  w32::WSADATA data{};
  if (w32::WSAStartup(kWinsockVersion, &data) != 0) {
    Fail(errorHigh, error, "", kStartupFailed);
    return false;
  }
  // Set before the version check: WSAStartup has succeeded, so Done owes a WSACleanup even if Init
  // fails from here on.
  started_ = true;
  // WSAStartup can succeed and still offer another version than the one requested, so the version
  // is compared separately.
  if (data.wVersion != kWinsockVersion) {
    Fail(errorHigh, error, "", kNoVersion);
    return false;
  }
  w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, 0);
  if (s == w32::INVALID_SOCKET) {
    Fail(errorHigh, error, "socket: ", WinsockErrorText(w32::WSAGetLastError()));
    return false;
  }
  ListenSocket = s;
  w32::sockaddr_in local{};
  local.sin_family = w32::AF_INET;
  local.sin_port = w32::htons(static_cast<w32::u_short>(port));
  local.sin_addr.s_addr = address;
  if (w32::bind(s, reinterpret_cast<const w32::sockaddr*>(&local), sizeof(local)) == w32::SOCKET_ERROR) {
    Fail(errorHigh, error, "bind: ", WinsockErrorText(w32::WSAGetLastError()));
    return false;
  }
  if (port == 0) {
    // A free port was taken: make it known.
    int length = sizeof(local);
    if (w32::getsockname(s, reinterpret_cast<w32::sockaddr*>(&local), &length) == 0) Port = w32::ntohs(local.sin_port);
  }
  if (w32::listen(s, w32::SOMAXCONN) == w32::SOCKET_ERROR) {
    Fail(errorHigh, error, "listen: ", WinsockErrorText(w32::WSAGetLastError()));
    return false;
  }
  // From here on clients are announced by messages. They are handled only when this thread
  // dispatches them, after Init has returned, so Text1 and Text2 are set before the first Accept
  // reads them.
  if (w32::WSAAsyncSelect(s, GetHWnd(), kMsgAccept, w32::FD_ACCEPT) == w32::SOCKET_ERROR) {
    Fail(errorHigh, error, "WSAAsyncSelect: ", WinsockErrorText(w32::WSAGetLastError()));
    return false;
  }
  detail::CutText(kConfigTextHigh, Text1, high1, text1 ? text1 : "");
  detail::CutText(kConfigTextHigh, Text2, high2, text2 ? text2 : "");
  return true;
}

// A derived server overrides this to supply its own content source. Accept calls it once per
// connection and tolerates null.
CDataSource* CHTTPServer::CreateDataSource() { return utilkit::StorageNew<CDataSource>(); }

BOOL CHTTPServer::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == kMsgAccept) {
    Accept(wParam);
  } else if (msg == kMsgEnded) {
    Ended(reinterpret_cast<CHTTPConnection*>(lParam));
  } else {
    return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  }
  // Both own messages count as handled: result 0 and a return of 1.
  result = 0;
  return 1;
}

void CHTTPServer::Accept(WPARAM listenSocket) {
  // Only the listening socket accepts: an accepted socket carries the
  // listener's registration until its connection registers its own, and
  // nothing is accepted any more once Done has closed the listener.
  if (ListenSocket == kNoSocket || listenSocket != ListenSocket) return;
  // With MaxConnections 2 and two connections open, a third client is not accepted; the socket is
  // remembered and Ended repeats the message once a place is free.
  if (ConnectionCount >= static_cast<std::int32_t>(MaxConnections)) {
    DeferredAccept = listenSocket;
    AcceptPending = true;  // the client waits in the listen queue
    return;
  }
  // Counted and listed before Start, because the failure path below goes through Ended, which
  // finds the element in the list and takes one off the count.
  ++ConnectionCount;
  auto* elem = utilkit::StorageNew<TConnectionElem>();
  Connections.Append(elem);
  CDataSource* source = CreateDataSource();
  if (source) source->Init(kConfigTextHigh, Text1, kConfigTextHigh, Text2);
  if (!elem->Connection.Start(listenSocket, GetHWnd(), source, IdleTimeoutMs, KeptAliveTimeoutMs)) {
    // No thread runs to report the end: dispose of it here, and let the
    // next ending connection try the accept again.
    Ended(&elem->Connection);
    DeferredAccept = listenSocket;
    AcceptPending = true;
  }
}

// The pointer is only compared with the listed elements until one matches, so a connection that
// Done has already removed is ignored.
void CHTTPServer::Ended(CHTTPConnection* connection) {
  vlist::CListElem* e = nullptr;
  for (bool more = Connections.GetFirst(e); more; more = Connections.GetNext(e)) {
    auto* elem = static_cast<TConnectionElem*>(e);
    if (&elem->Connection != connection) continue;
    // Unlinked before Done, so that a nested Ended or Done walking the list cannot reach this
    // element a second time.
    Connections.Remove();
    // Ending the connection dispatches messages while its thread finishes,
    // and one of them may end and free this server.
    const std::shared_ptr<bool> alive = alive_;
    elem->Connection.Done();
    void* block = elem;
    rtbase::StorageFree(block);
    if (!*alive) return;
    // Lowered only after the connection has fully ended, so an Accept dispatched meanwhile still
    // counts it against the limit.
    --ConnectionCount;
    // Winsock does not repeat FD_ACCEPT until accept is called, so a deferred client would wait
    // forever without this message. It has the form of Winsock's own: the socket in wParam, the
    // event with error 0 in lParam.
    if (AcceptPending) {
      AcceptPending = false;
      w32::PostMessageW(GetHWnd(), kMsgAccept, DeferredAccept, w32::WSAMAKESELECTREPLY(w32::FD_ACCEPT, 0));
    }
    return;
  }
}

void CHTTPServer::Done() {
  if (ListenSocket != kNoSocket) {
    w32::closesocket(static_cast<w32::SOCKET>(ListenSocket));
    // Accept tests for this value, so accept messages still in the queue do nothing.
    ListenSocket = kNoSocket;
  }
  // Cleared before the connections end, so that an Ended dispatched during the loop posts no new
  // accept.
  AcceptPending = false;
  vlist::CListElem* e = nullptr;
  // The first element each time: ending one connection dispatches messages,
  // and a connection that ends meanwhile leaves the list by itself.
  while (Connections.GetFirst(e)) {
    Connections.Remove();
    auto* elem = static_cast<TConnectionElem*>(e);
    // The event is signalled before Done, which waits for the connection's thread to finish.
    if (elem->Connection.CloseEvent) w32::SetEvent(elem->Connection.CloseEvent);
    elem->Connection.Done();
    void* block = elem;
    rtbase::StorageFree(block);
    --ConnectionCount;
  }
  // WSACleanup comes after the listener and the connections are gone, and clearing the flag keeps
  // a second Done from calling it twice.
  if (started_) {
    w32::WSACleanup();
    started_ = false;
  }
  // The window goes last, since the connections were started with its handle.
  view::CEventHandler::Done();
}

// Only the first call initialises the modules below; later calls just raise the counter.
void Init_() {
  static int calls = 0;
  if (calls++ > 0) return;
  (void)view::Init_();
  vcore::Init_();
}

}  // namespace httplink
