// The driver's side of its connections: connecting remote servers over
// their addresses, accepting peers of the local server by their address,
// and the driver window's messages of connections made, failed, closed and
// timed out.
#include <cstring>
#include <string>

#include "qknetdrv/net_driver.h"
#include "rtbase/str.h"

namespace qknetdrv {

namespace {


constexpr char kConnectText[] = "QkNetDrv: Connect";
constexpr char kConnectErrorText[] = "QkNetDrv: Connect error";
constexpr char kInitConnectionText[] = "QkNetDrv: Init connection";
constexpr char kMessageFromServerText[] = "QkNetDrv: Message from server";
constexpr char kAckText[] = "QkNetDrv: Client received ACK from server - connected";
constexpr char kReadPendingText[] = "QkNetDrv: ReadPending - ClientReadData";
constexpr char kWritePendingText[] = "QkNetDrv: WritePending - ClientWriteData";
constexpr char kNextServerText[] = "QkNetDrv: Try to connect next server: ";
constexpr char kCanceledText[] = "QkNetDrv: Connection canceled";
constexpr char kTimeoutText[] = "Timeout request - Abort connection";
constexpr char kServerDisconnectText[] = "QkNetDrv: Server disconnect";
constexpr char kPeerConnectedText[] = "QkNetDrv: Server: client is connected";
constexpr char kPeerDisconnectText[] = "QkNetDrv: Client disconnect";
constexpr char kCommoInitText[] = "QkNetDrv: Error Commo Init: ";
constexpr char kDisconnectText[] = "QkNetDrv: Disconnect (commo)";
constexpr char kClearText[] = "QkNetDrv: DrvCallback - ClearConnection";
constexpr char kIdlePeerText[] = "QkNetDrv: Idle client closed for a new one: ";

// The events a connected socket reports to its connection window.
constexpr qk::LONG kConnectedEvents = w32::FD_READ | w32::FD_WRITE | w32::FD_CLOSE;

w32::SOCKET NewSocket() { return w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP); }

// Takes the owner's pointer by reference and leaves it null, so a second call does nothing and the
// record keeps no pointer to a deleted connection. Done comes first, while the object still
// exists.
void EndConnection(CNetConnection*& connection) {
  if (connection == nullptr) return;
  connection->Done();
  delete connection;
  connection = nullptr;
}

}  // namespace

// Deleting a peer record ends its connection too, which is why DropPeer and the failure path of
// Accept only delete the record.
CRemoteClientListElem::~CRemoteClientListElem() { EndConnection(Connection); }

// Window messages name a connection by its serial, not by a pointer. A record whose connection has
// been ended holds null and matches nothing, so a late message gets null here and callers must be
// ready for that.
CRemoteServerListElem* CNetDriver::ServerOf(std::uint64_t serial) {
  for (vlist::CListElem* e = RemoteServers.first; e != nullptr; e = e->next) {
    auto* server = static_cast<CRemoteServerListElem*>(e);
    if (server->Connection != nullptr && server->Connection->Serial() == serial) return server;
  }
  return nullptr;
}

CRemoteClientListElem* CNetDriver::ClientOf(std::uint64_t serial) {
  for (vlist::CListElem* e = RemoteClients.first; e != nullptr; e = e->next) {
    auto* client = static_cast<CRemoteClientListElem*>(e);
    if (client->Connection != nullptr && client->Connection->Serial() == serial) return client;
  }
  return nullptr;
}

// --- Remote servers ---------------------------------------------------------------------------

bool CNetDriver::StartConnection(CRemoteServerListElem& server) {
  auto* connection = new CNetConnection;
  server.Connection = connection;
  // Init stands before the address test on purpose: once it has run, the connection owns the
  // socket even if there is no address to connect to, and the failure path below needs no
  // closesocket of its own.
  if (connection->Init(server.Socket, GetHWnd(), false, server.Timeout, LogLevel, Secure, &server) &&
      server.CurrentAddress != nullptr) {
    connection->ConnectTo(server.CurrentAddress->Port, server.CurrentAddress->Host);
    return true;
  }
  // The connection owns the socket from Init on and closes it.
  EndConnection(server.Connection);
  // The descriptor is gone with the connection; without this reset ConnectServer would take the
  // server for one still in use and refuse every later attempt.
  server.Socket = w32::INVALID_SOCKET;
  return false;
}

// True means only that an attempt has begun. Its outcome arrives later, through ServerConnected or
// ConnectFailed. A server that uses dial-up is refused until its dial-up connection exists.
bool CNetDriver::ConnectServer(CRemoteServerListElem& server) {
  if (server.UsesDialUp && server.DialUpConnection == nullptr) return false;
  Log(kLogSteps, kConnectText);
  if (server.Socket != w32::INVALID_SOCKET) return false;
  // StartConnection overwrites the pointer, so going on with a connection still in the record
  // would lose that object.
  if (server.Connection != nullptr) {
    Log(kLogSteps, kConnectErrorText);
    return false;
  }
  server.Socket = NewSocket();
  if (server.Socket == w32::INVALID_SOCKET) {
    Log(kLogSteps, kConnectErrorText);
    return false;
  }
  // Each new attempt starts at the head of the address list, and ConnectFailed moves on from
  // there. An empty list gives null, which makes StartConnection fail.
  server.CurrentAddress = static_cast<CServerAddressListElem*>(server.Addresses.first);
  return StartConnection(server);
}

void CNetDriver::ConnectOnStartup() {
  for (vlist::CListElem* e = RemoteServers.first; e != nullptr; e = e->next) {
    auto* server = static_cast<CRemoteServerListElem*>(e);
    // Servers that already hold a socket are passed over, so a repeated call does not disturb
    // them. A server that fails to start does not keep the later ones from being tried.
    if (!server->ConnectOnStartup || server->Socket != w32::INVALID_SOCKET) continue;
    Log(kLogSteps, kInitConnectionText);
    server->Socket = NewSocket();
    if (server->Socket == w32::INVALID_SOCKET) continue;
    server->CurrentAddress = static_cast<CServerAddressListElem*>(server->Addresses.first);
    StartConnection(*server);
  }
}

// Brings the record back to its unconnected state but leaves it in the list with its addresses and
// blocks, so ConnectServer can use it again. Requests held back for the connection are dropped,
// and reads still waiting for an answer are failed rather than left open.
void CNetDriver::ClearConnection(CRemoteServerListElem& server) {
  Log(kLogDetails, kClearText);
  EndConnection(server.Connection);
  server.Socket = w32::INVALID_SOCKET;
  server.ReadPending = server.WritePending = false;
  FailOutstandingReads(server);
}

// The answer is the server record, still valid after the clearing, so that the caller can report
// its ServerId. Null means that no server has this serial now and nothing was cleared.
CRemoteServerListElem* CNetDriver::Disconnect(std::uint64_t serial) {
  CRemoteServerListElem* server = ServerOf(serial);
  if (server == nullptr) return nullptr;
  Log(kLogDetails, kDisconnectText);
  ClearConnection(*server);
  return server;
}

void CNetDriver::ServerConnected(qk::WPARAM socket, qk::LPARAM event) {
  if (w32::WSAGETSELECTERROR(event) != 0) return;
  Log(kLogSteps, kMessageFromServerText);
  for (vlist::CListElem* e = RemoteServers.first; e != nullptr; e = e->next) {
    auto* server = static_cast<CRemoteServerListElem*>(e);
    // A connect event of an earlier connection whose descriptor came back
    // finds a connection that has not connected yet.
    if (server->Socket != w32::SOCKET(socket) || server->Connection == nullptr ||
        !server->Connection->ConnectSucceeded() || server->Connection->Connected.load())
      continue;
    Log(kLogStates, kAckText);
    // Set before the held-back requests are sent on below. It also makes the test above pass over
    // this connection if a further connect event names the same socket.
    server->Connection->Connected = true;
    // A new WSAAsyncSelect call replaces the earlier one for the socket, so from here on its
    // events go to the connection's own window instead of the window that got the connect event.
    w32::WSAAsyncSelect(server->Socket, server->Connection->GetHWnd(), kMsgConnSocket, kConnectedEvents);
    if (server->ReadPending) {
      // Cleared before the call, so that a mark set again during ClientReads is not wiped out
      // afterwards. The write mark below follows the same order.
      server->ReadPending = false;
      Log(kLogStates, kReadPendingText);
      ClientReads();
    }
    if (server->WritePending) {
      server->WritePending = false;
      Log(kLogStates, kWritePendingText);
      ClientWrites();
    }
    AddException(exConnected, 0, "", server->ServerId);
    return;
  }
}

// Moves to the next address of the list. With two addresses, the first failure starts an attempt
// at the second; the second failure finds no further address, clears the connection and reports
// ecNoAddressWorked.
void CNetDriver::ConnectFailed(std::uint64_t serial) {
  if (serial == 0) return;
  CRemoteServerListElem* server = ServerOf(serial);
  if (server == nullptr) return;
  server->CurrentAddress =
      server->CurrentAddress != nullptr ? static_cast<CServerAddressListElem*>(server->CurrentAddress->next) : nullptr;
  if (server->CurrentAddress == nullptr) {
    Log(kLogErrors, kCanceledText);
    ClearConnection(*server);
    AddException(exError, ecNoAddressWorked, "", server->ServerId);
    return;
  }
  Log(kLogSteps, (kNextServerText + std::string(server->CurrentAddress->Host)).c_str());
  // The failed connection closes its socket, and the next address gets a new pair. ClearConnection
  // is not used here because it would drop the pending marks, which ServerConnected needs
  // whichever address answers in the end.
  EndConnection(server->Connection);
  server->Socket = NewSocket();
  if (server->Socket == w32::INVALID_SOCKET) return;
  StartConnection(*server);
}

void CNetDriver::ReadTimeout(std::uint64_t serial) {
  CRemoteServerListElem* server = Disconnect(serial);
  // A timeout for a connection that has already gone is dropped without a report, unlike
  // ServerClosed, which reports its code with an empty server id.
  if (server == nullptr) return;
  LogAlways(kTimeoutText);
  AddException(exError, ecNoAnswer, "", server->ServerId);
}

void CNetDriver::ServerClosed(DWORD code, std::uint64_t serial) {
  Log(kLogErrors, kServerDisconnectText);
  CRemoteServerListElem* server = Disconnect(serial);
  AddException(exError, std::int32_t(code), "", server != nullptr ? server->ServerId : "");
}

// --- Peers of the local server ----------------------------------------------------------------

void CNetDriver::Accept(qk::WPARAM socket, qk::LPARAM event) {
  Log(kLogStates, kPeerConnectedText);
  if (w32::SOCKET(socket) != ListeningSocket || ListeningSocket == w32::INVALID_SOCKET ||
      w32::WSAGETSELECTEVENT(event) != w32::FD_ACCEPT || w32::WSAGETSELECTERROR(event) != 0)
    return;
  w32::sockaddr_in address{};
  int length = sizeof address;
  const w32::SOCKET peer = w32::accept(ListeningSocket, reinterpret_cast<w32::sockaddr*>(&address), &length);
  if (peer == w32::INVALID_SOCKET) return;
  // Admission is by the peer's IPv4 address: the protocol carries no login.
  const CClientListElem* entry = nullptr;
  // When every peer is allowed the loop does not run and entry stays null, so the record takes
  // NotifyAny and gets no identifier. Otherwise the first entry with the peer's address decides
  // both.
  bool admitted = AnyClient;
  for (vlist::CListElem* e = ClientEntries.first; !admitted && e != nullptr; e = e->next) {
    const auto* client = static_cast<const CClientListElem*>(e);
    const w32::u_long allowed = w32::inet_addr(client->Address);
    // inet_addr answers INADDR_NONE for text that is no IPv4 address, so an unreadable entry must
    // not be compared as if it were one. Both sides are in network byte order and need no
    // conversion.
    if (allowed != w32::INADDR_NONE && allowed == address.sin_addr.s_addr) {
      entry = client;
      admitted = true;
    }
  }
  // The order of the tests matters: an idle peer is closed only for a newcomer that has been
  // admitted and finds the list full. A refused address costs no present peer its place.
  if (!admitted || (RemoteClients.count >= kMaxPeers && !CloseIdlestPeer())) {
    w32::closesocket(peer);
    return;
  }
  auto* record = new CRemoteClientListElem;
  record->PeerAddress = address;
  record->Notify = entry != nullptr ? entry->Notify : NotifyAny;
  if (entry != nullptr) rtbase::StrAssign(kTextHigh, record->Identifier, kTextHigh, entry->Identifier);
  auto* connection = new CNetConnection;
  record->Connection = connection;
  if (!connection->Init(peer, GetHWnd(), true, 0, LogLevel, Secure, record)) {
    Log(kLogStates, (kCommoInitText + AddressText(address)).c_str());
    delete record;  // its connection closes the socket
    return;
  }
  w32::WSAAsyncSelect(peer, connection->GetHWnd(), kMsgConnSocket, kConnectedEvents);
  connection->Connected = true;
  // The record joins the list only after Init has succeeded, so the failure path above can delete
  // it without taking it out of the list first.
  RemoteClients.Append(record);
  AddException(exConnected, 0, "", record->Identifier);
}

void CNetDriver::PeerClosed(DWORD code, std::uint64_t serial) {
  Log(kLogErrors, kPeerDisconnectText);
  CRemoteClientListElem* client = ClientOf(serial);
  // An unknown serial is still reported, with the close code and no identifier. A known peer is
  // reported by DropPeer as ecPeerGone.
  if (client == nullptr) {
    AddException(exError, std::int32_t(code), "", "");
    return;
  }
  DropPeer(client);
}

// Makes room for one newcomer. Only peers silent for at least kPeerIdleMs qualify, and the longest
// silence loses; between equals the earlier record goes. False means that all are active, and
// Accept then turns the newcomer away.
bool CNetDriver::CloseIdlestPeer() {
  CRemoteClientListElem* idlest = nullptr;
  DWORD longest = 0;
  for (vlist::CListElem* e = RemoteClients.first; e != nullptr; e = e->next) {
    auto* client = static_cast<CRemoteClientListElem*>(e);
    // A record without a connection counts as just idle enough, so it can be chosen, but a peer
    // that has been silent for longer goes before it.
    const DWORD silent = client->Connection != nullptr ? client->Connection->SilentFor() : kPeerIdleMs;
    if (silent >= kPeerIdleMs && (idlest == nullptr || silent > longest)) {
      idlest = client;
      longest = silent;
    }
  }
  if (idlest == nullptr) return false;
  Log(kLogErrors, (kIdlePeerText + AddressText(idlest->PeerAddress)).c_str());
  DropPeer(idlest);
  return true;
}

// Locate makes the record the list's current element, which Remove then takes out. The caller's
// pointer is invalid after this call.
void CNetDriver::DropPeer(CRemoteClientListElem* client) {
  RemoteClients.Locate(client);
  RemoteClients.Remove();
  // The identifier lives inside the record, so it is copied before the delete for use in the
  // report.
  std::string identifier = client->Identifier;
  delete client;
  AddException(exError, ecPeerGone, "", identifier.c_str());
}

}  // namespace qknetdrv
