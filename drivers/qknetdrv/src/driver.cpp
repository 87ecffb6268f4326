// The driver object's life: start-up with its steps and messages, the
// listening socket, the driver window's messages, the exception queue with
// its announcements and error log, and the shut-down that frees whatever
// start-up got to make.
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_main/log.h"
#include "qknetdrv/net_driver.h"
#include "rtbase/str.h"

namespace qknetdrv {

namespace {

// Winsock 1.1, the version the driver asks for and needs.
constexpr qk::WORD kWinsockVersion = w32::MAKEWORD(1, 1);

// Flags of the error log's entries.
constexpr DWORD kErrorLogFlag = 1;

// Thresholds of the log lines (written when the log level is above them).
constexpr DWORD kListenLogLevel = 1;
constexpr DWORD kUnknownMessageLogLevel = 3;

const char* WinsockStartText() { return "Winsock - chyba inicializace"; }
const char* WinsockVersionText() { return "Ovladač vyžaduje Winsock v.1.1 nebo vyšší"_cz; }
const char* ServerSocketText() { return "Server: Nelze otevřít síťové spojení"_cz; }
const char* ServerBindText() { return "Server: Chyba při navázání spojení. Ověřte port a IP adresu."_cz; }
const char* RasMissingText() { return "Není nainstalována podpora RAS"_cz; }
const char* QueueFullText() { return "Fronta vyjímek je plná. Změňte parametr max_exception"_cz; }
constexpr char kInitText[] = "QKNETDRV INIT";
constexpr char kListenText[] = "QkNetDrv: Server - listen";
constexpr char kErrorPrefix[] = "QkNetDrv Error: ";
constexpr char kUnknownMessagePrefix[] = "QkNetDrv: QkNet - WM_???: ";

// The log's text of a failed bind by its Winsock error.
struct TBindError {
  DWORD Error;
  const char* Text;
};
constexpr TBindError kBindErrors[] = {
    {w32::WSAEFAULT, "QkNetDrv init - The name or the namelen parameter is not a valid"},
    {w32::WSAEINVAL, "QkNetDrv init - The socket is already bound to an address"},
    {w32::WSAEINPROGRESS, "QkNetDrv init - A blocking Windows Sockets 1.1 call is in progress, or ..."},
    {w32::WSAENOTSOCK, "QkNetDrv init - The descriptor is not a socket"},
    {w32::WSAEADDRINUSE, "QkNetDrv init - A process on the machine is already bound to the same fully-qualified address"},
    {w32::WSAEADDRNOTAVAIL, "QkNetDrv init - The specified address is not a valid address for this machine"},
    {w32::WSAENETDOWN, "QkNetDrv init - The network subsystem has failed."},
    {w32::WSAENOBUFS, "QkNetDrv init - Not enough buffers available, too many connections"},
    {w32::WSANOTINITIALISED, "QkNetDrv init - A successful WSAStartup must occur before using this function"},
};
constexpr char kUnknownBindError[] = "QkNetDrv init - Unknown error: ";

// Falls back to the general text when the table has no entry for the code. Both results are static
// texts, so the caller frees nothing.
const char* BindErrorText(DWORD error) {
  for (const TBindError& e : kBindErrors)
    if (e.Error == error) return e.Text;
  return kUnknownBindError;
}

// A null source is stored as an empty text, so callers may pass an optional name straight through.
void CopyText(char* dst, const char* src) { rtbase::StrAssign(kTextHigh, dst, kTextHigh, src != nullptr ? src : ""); }

}  // namespace

const char* DriverInfo() { return "Ovladač QkNetDrv v.5.1.0"_cz; }

// One object serves the whole process. It is made on the first call, and callers get a reference
// through which they can change it.
TCoreVersion& CoreVersion() {
  static TCoreVersion version;
  return version;
}

// Output may be null, since OutputSide falls back to Data for a block without it; delete[] accepts
// that.
CBlockListElem::~CBlockListElem() {
  delete[] Data;
  delete[] Output;
  delete[] ChannelFlags;
}

// Connection is not freed here. Done() ends and deletes it before the list of servers goes, and
// other code that drops a server must do the same.
CRemoteServerListElem::~CRemoteServerListElem() {
  FreeList<CBlockListElem>(Blocks);
  FreeList<CServerAddressListElem>(Addresses);
  FreeList<CDialUpEntryListElem>(DialUpEntries);
}

CNetDriver::CNetDriver() = default;

CNetDriver::~CNetDriver() { Done(); }

// Puts the fields back to their defaults and frees nothing. It has to run before ReadParameters,
// whose settings it would otherwise wipe out, and with no listening socket open, because the
// handle is simply overwritten.
void CNetDriver::Reset() {
  ListeningSocket = w32::INVALID_SOCKET;
  ServerPort = 0;
  AnyClient = NotifyAny = false;
  LastError = 0;
  DialEventMessage = kMsgDialEvent;
  // While unarmed, AddException queues without calling the host, so exceptions raised during
  // start-up wait for Run to announce them.
  Armed = ExceptionsEnabled = false;
  // AddException clears this with its first full-queue entry, which keeps a flood of lost
  // exceptions from filling the log with the same line.
  ReportFull = true;
  MaxExceptions = kDefaultMaxExceptions;
  MessagesReceived = ReceiveNotices = DataMessagesSent = 0;
  LogLevel = 0;
  Secure = true;
  UsesDialUp = false;
  ReadPending = ClientWritePending = LocalWritePending = false;
  ReadCursor = WriteCursor = TBlockCursor{};
  Message[0] = 0;
  WipeSecret(Password, sizeof Password);
  UserName[0] = EntryName[0] = DialUpServer[0] = 0;
  DialUpActive = false;
}

// Returns 1, or 0 with the reason copied to message. A failing step does not undo the ones before
// it: their handles and flags stay set, and Done() uses them to see what has to be released.
BOOL CNetDriver::Init(DWORD fileHigh, const char* file, DWORD messageHigh, char* message, DWORD context,
                      qk_drv::TDriverCallback callback) {
  // The text is copied at once, so it may come from a temporary string, as the RAS message does.
  auto fail = [&](const char* text) -> BOOL {
    if (message != nullptr) rtbase::StrAssign(messageHigh, message, DWORD(std::strlen(text)), text);
    return 0;
  };
  // Cleared before the first step, so that Done() does its work even when a later step fails.
  done_ = false;
  // The window has to exist before StartServer, which passes its handle to WSAAsyncSelect.
  CreatePeerWindow();
  Reset();
  Context = context;
  Callback = callback;
  rtbase::StrAssign(kFileHigh, ParameterFile, fileHigh, file != nullptr ? file : "");
  ParameterFile[kFileHigh] = 0;

  if (!ReadParameters()) return fail(Message);

  w32::WSASetLastError(0);
  w32::WSADATA data{};
  if (w32::WSAStartup(kWinsockVersion, &data) != 0) return fail(WinsockStartText());
  // Set before the version check: a WSAStartup that succeeded must be paired with WSACleanup even
  // if the version it offers is refused.
  winsockStarted_ = true;
  if (data.wVersion != kWinsockVersion) return fail(WinsockVersionText());

  // Port 0 means that the driver takes no peers and acts just as a client.
  if (ServerPort != 0 && !StartServer()) return fail(Message);

  if (UsesDialUp) {
    std::string missing;
    if (!Ras.Load(missing)) return fail((RasMissingText() + std::string(": ") + missing).c_str());
  }

  ConnectOnStartup();
  // Both walks start at the first remote server's first block.
  if (auto* first = static_cast<CRemoteServerListElem*>(RemoteServers.first)) {
    // The block is null when the first server has none; Walk accepts that and moves on to the next
    // server that has blocks.
    WriteCursor = {first, static_cast<CBlockListElem*>(first->Blocks.first), 0};
    ReadCursor = WriteCursor;
  }

  LogAlways(kInitText);
  return 1;
}

// On failure Message holds the text for the user, while the log gets the more exact reason of a
// failed bind. A socket that fails later, at listen, stays in ListeningSocket and is closed by
// Done().
bool CNetDriver::StartServer() {
  ListeningSocket = w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP);
  if (ListeningSocket == w32::INVALID_SOCKET) {
    CopyText(Message, ServerSocketText());
    return false;
  }
  w32::sockaddr_in address{};
  address.sin_family = w32::AF_INET;
  address.sin_port = w32::htons(w32::u_short(ServerPort));
  // ListenAddress already returns network byte order, so unlike the port it is not converted here.
  address.sin_addr.s_addr = ListenAddress();
  if (w32::bind(ListeningSocket, reinterpret_cast<const w32::sockaddr*>(&address), sizeof address) ==
      w32::SOCKET_ERROR) {
    // The error code is fetched first, since the log and closesocket may make calls that replace
    // it.
    LogAlways(BindErrorText(DWORD(w32::WSAGetLastError())));
    CopyText(Message, ServerBindText());
    w32::closesocket(ListeningSocket);
    // Marks the socket as closed, so Done() does not close the same handle again.
    ListeningSocket = w32::INVALID_SOCKET;
    return false;
  }
  Log(kListenLogLevel, kListenText);
  // A socket that cannot listen would take no peer while Init reported success.
  if (w32::listen(ListeningSocket, w32::SOMAXCONN) == w32::SOCKET_ERROR ||
      w32::WSAAsyncSelect(ListeningSocket, GetHWnd(), kMsgAccept, w32::FD_ACCEPT) == w32::SOCKET_ERROR) {
    CopyText(Message, ServerSocketText());
    return false;
  }
  return true;
}

// Safe to call twice: the destructor calls it too, and done_ turns the second call into a no-op.
void CNetDriver::Done() {
  if (done_) return;
  done_ = true;
  HangUp();
  // Each connection awaits its worker before it is freed.
  FreeList<CRemoteClientListElem>(RemoteClients);
  FreeList<CClientListElem>(ClientEntries);
  if (ListeningSocket != w32::INVALID_SOCKET) {
    w32::closesocket(ListeningSocket);
    ListeningSocket = w32::INVALID_SOCKET;
  }
  FreeList<CBlockListElem>(LocalBlocks);
  // The element's destructor leaves Connection alone, so each one is ended and deleted here,
  // before the list is freed.
  for (vlist::CListElem* e = RemoteServers.first; e != nullptr; e = e->next) {
    auto* server = static_cast<CRemoteServerListElem*>(e);
    if (server->Connection != nullptr) {
      server->Connection->Done();
      delete server->Connection;
      server->Connection = nullptr;
      server->Socket = w32::INVALID_SOCKET;
    }
  }
  FreeList<CRemoteServerListElem>(RemoteServers);
  // Both cursors point into the list just freed.
  ReadCursor = WriteCursor = TBlockCursor{};
  FreeList<CExceptionListElem>(Exceptions);
  Ras.Release();
  // The password is not kept past the driver's life.
  WipeSecret(Password, sizeof Password);
  // Comes after the sockets are closed, and runs once for the one successful WSAStartup.
  if (winsockStarted_) {
    w32::WSACleanup();
    winsockStarted_ = false;
  }
  view::CEventHandler::Done();
}

BOOL CNetDriver::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result)) return 1;
  result = 0;
  // Connections are named by serial number, not by pointer. A message still in the window's queue
  // when its connection is gone finds no owner, and its handler returns.
  const auto serial = std::uint64_t(lParam);
  switch (msg) {
    case kMsgAccept: Accept(wParam, lParam); return 1;
    case kMsgServerConnected: ServerConnected(wParam, lParam); return 1;
    case kMsgServerClosed: ServerClosed(DWORD(wParam), serial); return 1;
    case kMsgPeerClosed: PeerClosed(DWORD(wParam), serial); return 1;
    case kMsgServerReceived:
      // Counts notices, not messages: one notice can deliver several messages, or none if an
      // earlier one already took them.
      ++ReceiveNotices;
      ServerReceived(serial);
      return 1;
    case kMsgPeerReceived:
      ++ReceiveNotices;
      PeerReceived(serial);
      return 1;
    case kMsgConnectFailed: ConnectFailed(serial); return 1;
    case kMsgReadTimeout: ReadTimeout(serial); return 1;
    default: break;
  }
  // Tested outside the switch because the number is a variable, which cannot be a case label.
  if (msg == DialEventMessage) {
    DialEvent(DWORD(wParam), DWORD(lParam));
    return 1;
  }
  // Private messages without a handler count as handled and are not logged as unknown.
  if (msg >= kMsgFirstPrivate && msg <= kMsgLastPrivate) return 1;
  if (LogLevel > kUnknownMessageLogLevel) LogAlways((kUnknownMessagePrefix + std::to_string(msg)).c_str());
  return 0;
}

// --- Exceptions ------------------------------------------------------------------------------

void CNetDriver::Announce() {
  // Carries no data. The host reads the details of the oldest exception through the status
  // channels.
  if (Callback != nullptr) Callback(Context, qk_drv::cbDriverException, nullptr);
}

void CNetDriver::AddException(std::int32_t kind, std::int32_t code, const char* text, const char* name) {
  // Logs an error when its code differs from the last one: codes 5, 5, 7, 5 give three lines. The
  // exception itself is queued each time.
  if (kind == exError && code != LastError) {
    LastError = code;
    const std::string line = kErrorPrefix + std::to_string(code);
    qk_main::AddLogError(kErrorLogFlag, DWORD(line.size()), line.c_str());
  }
  // A full queue drops the new exception and keeps the older ones.
  if (Exceptions.count < DWORD(MaxExceptions)) {
    auto* e = new CExceptionListElem;
    e->Exception.Kind = kind;
    e->Exception.Code = code;
    CopyText(e->Exception.Text, text);
    CopyText(e->Exception.Name, name);
    Exceptions.Append(e);
    // One announcement covers a whole backlog. If three exceptions arrive while armed, the first
    // is announced and the others wait; ConsumeException then announces again after each removal
    // until the queue is empty, and arms it anew.
    if (Armed) {
      // Disarmed before the call, because the host may consume the exception inside the callback
      // and so arm the queue again; clearing the flag afterwards would lose that.
      Armed = false;
      Announce();
    }
    return;
  }
  // The full queue is reported only to a host that has consumed at least once, which is what sets
  // ExceptionsEnabled.
  if (ExceptionsEnabled && ReportFull) {
    ReportFull = false;
    const char* full = QueueFullText();
    qk_main::AddLogError(kErrorLogFlag, DWORD(std::strlen(full)), full);
  }
}

void CNetDriver::Run() {
  if (Exceptions.IsEmpty())
    Armed = true;
  else
    Announce();
}

void CNetDriver::ConsumeException() {
  ExceptionsEnabled = true;
  if (!Exceptions.IsEmpty()) {
    auto* oldest = static_cast<CExceptionListElem*>(Exceptions.first);
    // Remove works on the list's current element, so the oldest is made current first. It is
    // unlinked before it is deleted.
    Exceptions.current = oldest;
    Exceptions.Remove();
    delete oldest;
  }
  if (Exceptions.IsEmpty())
    Armed = true;
  else
    Announce();
}

// The pointer is valid until ConsumeException removes that element; null means an empty queue.
const TNetException* CNetDriver::OldestException() const {
  return Exceptions.IsEmpty() ? nullptr : &static_cast<const CExceptionListElem*>(Exceptions.first)->Exception;
}

}  // namespace qknetdrv
