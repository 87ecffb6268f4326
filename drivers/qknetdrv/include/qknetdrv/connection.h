// One TCP connection of the network driver, to a remote server or from a
// peer of the local server: a worker thread of its own with a hidden
// window that receives the socket's events and the connection's two
// timers, the queue of received messages and the queue of messages to
// send, and the framing of messages on the socket.
//
// Ownership: the driver makes a connection, starts it with Init and ends it
// with Done before deleting it; after Init the connection owns its socket
// (Done closes it, also when Init failed). Messages taken from the received
// queue belong to the taker.
// Threads: Init, ConnectTo, Queue, TakeReceived and Done are called on the
// driver's thread; the window's messages (socket events, timers, the
// connect step, receiving and sending) run on the worker thread. The two
// queues are shared under the connection's lock; Connected and Closing are
// atomic flags. Done sets the stop event and waits for the worker, which
// never blocks for long: lookups are asynchronous, sends wait in short
// steps and give up when the stop event is set. Events the worker posted
// to the driver window may arrive after Done; they carry the connection's
// serial number, never given twice, so the driver finds no owner for them.
// Read requests: every read request sent has its own deadline, the
// connection's timeout after it went out; a data message answers the oldest
// outstanding request for its first channel. The request timer runs while
// any request is outstanding and fires when the oldest one's deadline has
// passed, however many later requests were answered meanwhile.
// Errors: Init answers false; socket errors and refused frames are posted
// to the driver window (2156 or 2157) once; nothing throws.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/view.h"
#include "w32/sync.h"
#include "w32/winsock.h"
#include "qknetdrv/wire.h"

namespace qknetdrv {

using qk::BOOL;

// One message: header and body in wire form, then the terminator bytes.
class CMessageListElem final : public vlist::CListElem {
 public:
  std::vector<std::uint8_t> Data;
  TNetMessageHeader Header() const { return GetHeader(Data.data()); }
  const std::uint8_t* Body() const { return Data.data() + kHeaderBytes; }
};

// The connection window's messages (its own thread).
inline constexpr qk::UINT kMsgConnStart = 2149;      // select the socket's first events
inline constexpr qk::UINT kMsgConnConnect = 2150;    // the connect step
inline constexpr qk::UINT kMsgConnSocket = 2151;     // read, write and close of a connected socket
inline constexpr qk::UINT kMsgConnSend = 2152;       // send one queued message; wParam: a read request
inline constexpr qk::UINT kMsgConnConnected = 2153;  // the socket's connect event
inline constexpr qk::UINT kMsgConnResolved = 2160;   // the answer of the host's name lookup
// Timers of the connection window.
inline constexpr qk::UINT_PTR kConnectTimer = 16;
inline constexpr qk::UINT_PTR kRequestTimer = 17;
// How long Init waits for the worker's window.
inline constexpr DWORD kWorkerStartWaitMs = 5000;

class CNetConnection final : public view::CEventHandler {
 public:
  CNetConnection();
  ~CNetConnection() override;

  BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  // Shut-down: stops and awaits the worker, closes the socket, frees both
  // queues. Later calls do nothing.
  void Done() override;

  // Starts the worker and its window (waiting at most 5000 ms) and posts
  // the start message. `secure` is kept and not used.
  bool Init(w32::SOCKET socket, w32::HWND driverWindow, bool serverSide, DWORD timeoutMs, DWORD logLevel,
            bool secure, void* owner);
  // Connects to host (a dotted address or a name) at the port's low 16 bits.
  void ConnectTo(DWORD port, const char* host);
  // Appends a built message to the send queue; a read request starts the
  // request timer. False when the connection is closing or not started.
  bool Queue(std::vector<std::uint8_t> message, bool readRequest);
  // The log level of the worker's lines from now on.
  void SetLogLevel(DWORD level) { logLevel_ = level; }
  DWORD LogLevel() const { return logLevel_.load(); }
  // Moves every received message, oldest first, to the end of `into`.
  void TakeReceived(vlist::CList& into);

  // The number that the messages to the driver carry (never 0).
  std::uint64_t Serial() const { return serial_; }
  w32::SOCKET Socket() const { return socket_; }
  void* Owner() const { return owner_; }
  // The connect step succeeded (2155 was posted): what the driver checks
  // before it takes a connect event as this connection's.
  bool ConnectSucceeded() const { return connectSucceeded_.load(); }
  // Milliseconds since the peer last sent anything (since Init when it
  // never did).
  DWORD SilentFor() const;

  std::atomic<bool> Connected{false};
  std::atomic<bool> Closing{false};

 private:
  static DWORD ThreadBody(void* self);
  void Work();
  void ConnectStep();
  void Connect();
  void Resolved(qk::LPARAM reply);
  void Receive();
  // Sends the oldest queued message; false when there was none to send.
  bool SendOne(TNetMessageHeader& header);
  // Read requests waiting for their answers, oldest first.
  struct TOutstandingRead {
    DWORD First = 0;
    DWORD Type = 0;
    DWORD SentAt = 0;  // tick count
  };
  void ReadRequestSent(const TNetMessageHeader& request);
  void AnswerArrived(const TNetMessageHeader& answer);
  // Sets the request timer to the oldest outstanding request's deadline,
  // or stops it when none is outstanding; true when that deadline has passed.
  bool ArmRequestTimer();
  void ReportError(DWORD code);
  void Post(qk::UINT msg, qk::WPARAM wParam);
  void StartTimer(qk::UINT_PTR id, bool& running);
  void StopTimer(qk::UINT_PTR id, bool& running);
  void Log(DWORD threshold, const char* text) const;

  w32::CRITICAL_SECTION lock_{};
  bool lockMade_ = false;
  w32::HWND driverWindow_ = nullptr;
  w32::HANDLE thread_ = nullptr;
  w32::HANDLE stopEvent_ = nullptr;
  w32::HANDLE readyEvent_ = nullptr;
  w32::SOCKET socket_ = w32::INVALID_SOCKET;
  bool serverSide_ = false;
  bool connectTimer_ = false;  // worker thread only
  bool requestTimer_ = false;  // worker thread only
  std::deque<TOutstandingRead> outstanding_;  // worker thread only
  std::atomic<DWORD> lastHeard_{0};           // tick count of the last bytes received
  DWORD timeout_ = 0;
  std::atomic<DWORD> logLevel_{0};
  DWORD port_ = 0;
  w32::sockaddr_in peer_{};
  vlist::CList received_;  // CMessageListElem, under the lock
  vlist::CList toSend_;    // CMessageListElem, under the lock
  CFrameReceiver receiver_;  // worker thread only
  std::vector<std::uint8_t> sendBuffer_;
  void* owner_ = nullptr;
  char host_[256] = {};
  bool secure_ = false;
  std::atomic<bool> connectSucceeded_{false};
  // The pending name lookup and the buffer its answer goes to.
  w32::HANDLE lookup_ = nullptr;
  alignas(w32::hostent) char lookupBuffer_[w32::MAXGETHOSTSTRUCT] = {};
  std::uint64_t serial_ = 0;
  bool done_ = false;
};

}  // namespace qknetdrv
