// The network driver: one driver object that lets an application exchange
// channel values with instances of the same driver in other applications
// over TCP. As a server it owns the channel blocks of its `local_server`
// section and listens for peers; as a client it mirrors the blocks of its
// `remote_server_N` sections. Events the application may react to are
// queued as exceptions and announced to the kernel through its callback;
// the network event log records what the driver does.
//
// This header holds the driver object, the records its parameter file
// builds (params.cpp), the exception record and queue (driver.cpp), the
// private window messages, the library-wide event log (eventlog.cpp), the
// driver's side of its connections (links.cpp) and the exchange of channel
// values (exchange.cpp), the dial-up (dialup.cpp, over the library of
// dialup.h) and the procedures the application calls (procedures.cpp). The
// connections themselves are connection.h, the wire is wire.h.
//
// Ownership: MakeDriver creates the object and enters it in the library's
// instance table; DisposeDriver releases the number and deletes it. The
// object owns every list and record it holds; Done frees them and works on
// an object whose Init stopped half-way or never ran. Threads: the exports,
// the driver window and every handler here run on the thread that called
// Init (the kernel's GUI thread); the log destination is the one setting
// shared by every object of the process and may be read from any thread.
// Every connection runs a worker thread of its own (connection.h); the
// driver's side reaches it only through the connection's operations.
// Secrets: the dial-up password is kept only to be handed to the dial; it
// is never logged, and Done clears it.
// Errors: Init and the parameter reader answer false with the system's
// message in Message (CP1250); nothing here throws.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_drv/driver_abi.h"
#include "qk_drv/instance_table.h"
#include "utilkit/list.h"
#include "views/view.h"
#include "w32/winsock.h"
#include "qknetdrv/connection.h"
#include "qknetdrv/dialup.h"

namespace qknetdrv {

using qk::BOOL;
using qk::DWORD;

// --- Library ---------------------------------------------------------------------------------
// The driver's version word (major 3 in the high word, minor 0) and its description.
inline constexpr DWORD kVersion = 0x00030000;
const char* DriverInfo();  // "Ovladač QkNetDrv v.5.1.0", CP1250
// The interface major the driver runs with.
inline constexpr DWORD kInterfaceMajor = 4;

// What Check was told of the core: the second and third version numbers
// and the interface numbers.
struct TCoreVersion {
  DWORD Minor = 0;
  DWORD Release = 0;
  DWORD InterfaceMajor = 0;
  DWORD InterfaceMinor = 0;
};
TCoreVersion& CoreVersion();

// --- Texts and capacities ----------------------------------------------------------------------
// Highest index of the fixed texts (256 characters).
inline constexpr DWORD kTextHigh = 255;
// Parameter values are read up to 255 characters, block items up to 79.
inline constexpr DWORD kValueChars = 255;
inline constexpr DWORD kItemChars = 79;
// Highest index of the parameter file's path.
inline constexpr DWORD kFileHigh = 259;

// --- Private window messages -------------------------------------------------------------------
// 2149 to 2153 are the connections' own.
inline constexpr qk::UINT kMsgDialEvent = 2148;  // until the dial-up event message is registered
inline constexpr qk::UINT kMsgFirstPrivate = 2148;
inline constexpr qk::UINT kMsgLastPrivate = 2162;
inline constexpr qk::UINT kMsgAccept = 2154;               // the listening socket's accept events
inline constexpr qk::UINT kMsgServerConnected = 2155;      // a connection to a remote server is made
inline constexpr qk::UINT kMsgServerClosed = 2156;         // it failed or closed
inline constexpr qk::UINT kMsgPeerClosed = 2157;           // a peer's connection failed or closed
inline constexpr qk::UINT kMsgServerReceived = 2158;       // messages received from a remote server
inline constexpr qk::UINT kMsgPeerReceived = 2159;         // messages received from a peer
inline constexpr qk::UINT kMsgConnectFailed = 2161;        // connecting failed or timed out
inline constexpr qk::UINT kMsgReadTimeout = 2162;          // a read request got no answer in time

// --- Exceptions --------------------------------------------------------------------------------
enum : std::int32_t {
  exError = 1,
  exConnected = 2,
  exPeerData = 3,
  exDialState = 4,
  exDialConnected = 5,
  exDialDisconnected = 6,
};
// Codes of errors (kind 1) besides Winsock error numbers.
enum : std::int32_t {
  ecNoAnswer = 2,          // a read request got no answer, or a remote server closed
  ecDialRefused = 4,       // the dial-up library refused to start dialling
  ecDialActive = 5,        // DialUp while a dial-up is active
  ecDialError = 6,         // the dial-up reported an error
  ecDialNoAddress = 7,     // the dial-up connection did not give the server's address
  ecDialUnknown = 10,      // no remote server or phone-book entry for DialUp
  ecDisconnected = 101,    // the Disconnect procedure
  ecNoAddressWorked = 103, // connecting failed at every address of a remote server
  ecPeerGone = 104,        // a connected peer went away
};
// The queue's capacity unless the parameter file asks for more.
inline constexpr std::int32_t kDefaultMaxExceptions = 128;

struct TNetException {
  std::int32_t Kind = 0;
  std::int32_t Code = 0;
  char Text[kTextHigh + 2] = {};  // always terminated
  char Name[kTextHigh + 2] = {};  // always terminated
};

class CExceptionListElem final : public vlist::CListElem {
 public:
  TNetException Exception;
};

// --- Parameter file records --------------------------------------------------------------------
// Value codes of the block types (the core's value record).
enum : std::int32_t {
  vtBoolean = 2,
  vtShortCard = 3,
  vtCardinal = 4,
  vtLongCard = 5,
  vtShortInt = 6,
  vtInteger = 7,
  vtLongInt = 8,
  vtReal = 9,
  vtLongReal = 10,
  vtString = 11,
  vtLString = 15,
  vtWideString = 17,  // UTF-16 text of 256 units; received only
};
// Block directions.
enum : std::int32_t { dirInput = 0, dirOutput = 1, dirBidirectional = 2 };
// Bytes of a string block's buffer.
inline constexpr DWORD kStringBlockBytes = 256;
// The most channels one block may have: its buffers are sized by the file.
inline constexpr std::uint64_t kMaxBlockChannels = 1048576;

class CBlockListElem final : public vlist::CListElem {
 public:
  DWORD FirstChannel = 0;
  DWORD LastChannel = 0;
  DWORD RemoteFirstChannel = 0;
  std::int32_t Type = 0;
  DWORD Size = 0;  // bytes of one buffer
  std::int32_t Direction = dirInput;
  std::uint8_t* Data = nullptr;          // Size bytes, zeroed
  std::uint8_t* Output = nullptr;        // bidirectional blocks only
  std::uint32_t* ChannelFlags = nullptr; // one word a channel
  ~CBlockListElem();
};

// Bits of a channel's flag word.
enum : std::uint32_t {
  cfReadRequested = 1u << 0,
  cfWriteRequested = 1u << 1,
  cfReadInProgress = 1u << 2,
  cfFinal = 1u << 4,
  cfFailed = 1u << 5,
};
// Channels of a block.
inline DWORD BlockChannels(const CBlockListElem& block) { return block.LastChannel - block.FirstChannel + 1; }

class CClientListElem final : public vlist::CListElem {
 public:
  char Address[kTextHigh + 2] = {};
  char Identifier[kTextHigh + 2] = {};
  bool Notify = false;
};

class CServerAddressListElem final : public vlist::CListElem {
 public:
  DWORD Port = 0;
  char Host[kTextHigh + 2] = {};
};

class CDialUpEntryListElem final : public vlist::CListElem {
 public:
  char EntryName[kTextHigh + 2] = {};
};

// The default of a remote server's timeout, milliseconds.
inline constexpr DWORD kDefaultTimeoutMs = 5000;

class CRemoteServerListElem final : public vlist::CListElem {
 public:
  DWORD Timeout = kDefaultTimeoutMs;
  CNetConnection* Connection = nullptr;
  w32::SOCKET Socket = w32::INVALID_SOCKET;
  vlist::CList Addresses;  // CServerAddressListElem
  vlist::CList Blocks;     // CBlockListElem
  vlist::CList DialUpEntries;  // CDialUpEntryListElem
  CServerAddressListElem* CurrentAddress = nullptr;  // the address being connected to
  ras::HRASCONN DialUpConnection = nullptr;
  char ServerId[kTextHigh + 2] = {};
  bool ConnectOnStartup = false;
  bool AutoConnect = false;
  bool ReadPending = false;
  bool WritePending = false;
  bool NeedsService = false;
  bool UsesDialUp = false;
  bool AddressFromDialUp = false;
  bool Dialled = false;
  ~CRemoteServerListElem();
};

// A peer connected to the local server.
class CRemoteClientListElem final : public vlist::CListElem {
 public:
  CNetConnection* Connection = nullptr;
  w32::sockaddr_in PeerAddress{};
  char Identifier[kTextHigh + 2] = {};  // from its client line; empty under ANY
  bool Notify = false;
  ~CRemoteClientListElem();
};
// The most peers connected at once. When all are taken, the peer silent
// longest is closed for a newcomer, provided it has sent nothing for
// kPeerIdleMs; otherwise the newcomer is closed at once.
inline constexpr DWORD kMaxPeers = 64;
inline constexpr DWORD kPeerIdleMs = 5000;

// Where a walk over the remote blocks stands.
struct TBlockCursor {
  CRemoteServerListElem* Server = nullptr;
  CBlockListElem* Block = nullptr;
  DWORD Index = 0;
};

// Frees every element of a list of one record class and empties it.
template <class T>
void FreeList(vlist::CList& list) {
  for (vlist::CListElem* e = list.first; e != nullptr;) {
    vlist::CListElem* next = e->next;
    delete static_cast<T*>(e);
    e = next;
  }
  list.Reset();
}

// --- Network event log -------------------------------------------------------------------------
enum class TLogDestination : std::uint8_t {
  SystemDebugLog,  // the core's debug log
  DebugOutput,     // the operating system's debug output (dbgcon)
};
// The destination of every object's log lines in the process.
void SetLogDestination(TLogDestination destination);
TLogDestination LogDestination();
// Thresholds of the log's lines: a line is written when the writer's log
// level is above its threshold.
inline constexpr DWORD kLogErrors = 0;
inline constexpr DWORD kLogStates = 1;
inline constexpr DWORD kLogSteps = 2;
inline constexpr DWORD kLogDetails = 3;
// Writes one line to the destination.
void WriteLogLine(const char* text);
// The text of a socket address: "Port: 4500 IP:127.0.0.1" (port and
// address in network order as a socket address holds them).
std::string AddressText(const w32::sockaddr_in& address);

// The address the listening socket binds: QK_NETDRV_ADDRESS read once
// (network order); every address when it is not set, INADDR_NONE when it
// is not a dotted address (binding then fails with its error).
w32::u_long ListenAddress();

// --- The driver object -------------------------------------------------------------------------
class CNetDriver : public view::CEventHandler {
 public:
  CNetDriver();
  ~CNetDriver() override;

  // The driver window's messages.
  BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  // Shut-down: frees what Init made, closes the listening socket, cleans
  // Winsock up and destroys the window. Later calls do nothing.
  void Done() override;

  // Start-up; FALSE with the message in the caller's buffer.
  BOOL Init(DWORD fileHigh, const char* file, DWORD messageHigh, char* message, DWORD context,
            qk_drv::TDriverCallback callback);
  // The application starts: waiting exceptions are announced, else the
  // next one will be.
  void Run();

  // --- Exceptions ------------------------------------------------------------------------------
  // Queues a record (kind 1 also goes to the error log once for each
  // change of code) and announces it when the kernel waits for one.
  void AddException(std::int32_t kind, std::int32_t code, const char* text, const char* name);
  // The application consumed the oldest record.
  void ConsumeException();
  // The oldest record; null when the queue is empty.
  const TNetException* OldestException() const;

  // --- Event log -------------------------------------------------------------------------------
  // Writes the line when the log level is above the threshold.
  void Log(DWORD threshold, const char* text) const;
  // Writes the line whatever the log level.
  static void LogAlways(const char* text);

  // --- Connections (links.cpp) ----------------------------------------------------------------
  // Connects a remote server at its first address; false when it is not
  // possible (a connection exists, no socket, the worker did not start).
  bool ConnectServer(CRemoteServerListElem& server);
  // Shuts the server's connection down and fails its outstanding reads.
  void ClearConnection(CRemoteServerListElem& server);
  // The remote server or peer whose connection has the serial number.
  CRemoteServerListElem* ServerOf(std::uint64_t serial);
  CRemoteClientListElem* ClientOf(std::uint64_t serial);

  // --- Exchange (exchange.cpp) -----------------------------------------------------------------
  void InputRequest(DWORD channel);
  void InputRequestCompleted();
  BOOL InputFinalized(DWORD channel, DWORD* error);
  void GetInput(DWORD channel, qk_def::TValue* value);
  void OutputRequest(DWORD channel, const qk_def::TValue& value);
  void OutputRequestCompleted();
  // The walks over the remote blocks.
  void ClientReads();
  void ClientWrites();
  // Every requested or running read of the server becomes final and failed.
  void FailOutstandingReads(CRemoteServerListElem& server);

  // --- Dial-up (dialup.cpp) --------------------------------------------------------------------
  // Dials the server the dial-up settings designate, or reports the
  // connection already made outside the driver; failures are exceptions.
  void DialUp();
  // Ends the designated server's dial-up connection and its TCP connection.
  void HangUp();
  // A dial event of the library: the connection state and its error.
  void DialEvent(DWORD state, DWORD error);
  // The server the dial-up settings designate; null when there is none.
  CRemoteServerListElem* DialUpTarget();
  // The first remote server with the identifier; null when none has it.
  CRemoteServerListElem* ServerById(const char* id);

  // --- Procedures (procedures.cpp) -------------------------------------------------------------
  // A procedure of the application by its name (a code-11 value) with its
  // argument or result; any other name or code does nothing.
  void QueryProc(const qk_def::TValue& name, qk_def::TValue* argument);
  // Sets the log level of the driver and of every connection.
  void SetLogLevel(DWORD level);

  // --- Parameter file (params.cpp) -------------------------------------------------------------
  // Reads ParameterFile into the records; false with Message set.
  bool ReadParameters();

  // --- State -----------------------------------------------------------------------------------
  DWORD Instance = 0;  // the number of the library's instance table
  DWORD Context = 0;
  qk_drv::TDriverCallback Callback = nullptr;
  w32::SOCKET ListeningSocket = w32::INVALID_SOCKET;
  DWORD ServerPort = 0;
  vlist::CList ClientEntries;  // CClientListElem
  vlist::CList LocalBlocks;    // CBlockListElem
  bool AnyClient = false;
  bool NotifyAny = false;
  vlist::CList RemoteServers;  // CRemoteServerListElem
  vlist::CList Exceptions;     // CExceptionListElem, oldest first
  qk::UINT DialEventMessage = kMsgDialEvent;
  DWORD MessagesReceived = 0;
  DWORD ReceiveNotices = 0;
  DWORD DataMessagesSent = 0;
  std::int32_t MaxExceptions = kDefaultMaxExceptions;
  DWORD LogLevel = 0;
  std::int32_t LastError = 0;
  char Message[kTextHigh + 2] = {};  // always terminated
  char ParameterFile[kFileHigh + 1] = {};
  bool Armed = false;
  bool ReportFull = true;
  bool ExceptionsEnabled = false;
  bool UsesDialUp = false;
  bool Secure = true;
  vlist::CList RemoteClients;  // CRemoteClientListElem
  TBlockCursor ReadCursor, WriteCursor;
  bool ReadPending = false;
  bool ClientWritePending = false;
  bool LocalWritePending = false;
  // The dial-up settings of the procedures; each always terminated.
  char Password[kTextHigh + 2] = {};
  char UserName[kTextHigh + 2] = {};
  char EntryName[kTextHigh + 2] = {};
  char DialUpServer[kTextHigh + 2] = {};
  bool DialUpActive = false;
  CRasLibrary Ras;

 private:
  void Reset();
  // Driver window messages of the connections (links.cpp, exchange.cpp).
  void Accept(qk::WPARAM socket, qk::LPARAM event);
  void ServerConnected(qk::WPARAM socket, qk::LPARAM event);
  void ServerClosed(DWORD code, std::uint64_t serial);
  void PeerClosed(DWORD code, std::uint64_t serial);
  // Closes the peer silent longest when it is idle; false when none is.
  bool CloseIdlestPeer();
  // Removes a peer, ends its connection and queues the exception (1,104).
  void DropPeer(CRemoteClientListElem* client);
  void ConnectFailed(std::uint64_t serial);
  void ReadTimeout(std::uint64_t serial);
  void ServerReceived(std::uint64_t serial);
  void PeerReceived(std::uint64_t serial);
  // Connects the servers marked connect_on_startup (Init).
  void ConnectOnStartup();
  // Clears the connection with the serial number when a remote server has
  // it; that server, or null.
  CRemoteServerListElem* Disconnect(std::uint64_t serial);
  // Starts a new connection object of the server at its current address.
  bool StartConnection(CRemoteServerListElem& server);
  void Walk(TBlockCursor& cursor, bool reading);
  bool ScanReads(CRemoteServerListElem& server, TBlockCursor& cursor);
  bool ScanWrites(CRemoteServerListElem& server, TBlockCursor& cursor);
  bool QueueData(CNetConnection* connection, const TNetMessageHeader& header, const std::uint8_t* body);
  void Notify(const CNetConnection* excluded);
  void ServeRead(CRemoteClientListElem& client, const TNetMessageHeader& header);

  bool StartServer();
  void Announce();
  // The dial-up library's entries of the phone book, or its connections.
  bool PhoneBookTest();
  void TakeServerAddress(CRemoteServerListElem& server, ras::HRASCONN connection, bool& given);

  bool winsockStarted_ = false;
  bool done_ = false;
};

// Stores a data message (a header FrameAcceptable took, and its body) in
// the first block of the list whose range, mapped through its remote first
// channel, contains the message's first channel; the values are cut at the
// block's end. The channels taken become final; a type the block cannot
// hold stores nothing and makes them final and failed. False when no block
// contains the first channel.
bool ApplyData(vlist::CList& blocks, const TNetMessageHeader& header, const std::uint8_t* body);

// Overwrites a secret (the dial-up password) so that no copy stays behind.
void WipeSecret(void* bytes, std::size_t n);

// The library's driver objects by their instance numbers.
qk_drv::TInstanceTable<CNetDriver>& Instances();

// Run-once initialiser of the modules the driver uses (MakeDriver calls it).
void Init_();

}  // namespace qknetdrv
