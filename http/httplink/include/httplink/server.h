// The HTTP server: a listening socket whose accept notifications reach the
// server's hidden window, and one CHTTPConnection a client, each with a
// worker thread and a hidden window of its own, which reads requests,
// hands them to its content source (datasource.h) and writes the answers.
//
// Messages (window messages):
//   kMsgAccept  2049  server window: FD_ACCEPT of the listening socket; wParam the socket
//   kMsgSocket  2050  connection window: FD_READ, FD_WRITE, FD_CLOSE of its socket
//   kMsgRead    2051  connection window: read what waits (posted to itself)
//   kMsgEnded   2052  server window: a connection ended; lParam the CHTTPConnection
//   WM_TIMER    275   connection window: timer kIdleTimer, the connection was idle too long;
//                     timer kDeadlineTimer, a request header or a send took too long
//
// Ownership: the server owns its connection elements (allocated from the
// storage service, released without destructors) and, through them, each
// connection's content source. Init may fail after creating the peer
// window; the caller then calls Done, which is also the normal end.
// Threads: the server lives on the thread that calls Init, which must run a
// message loop (the GUI thread for an instrument); CreateDataSource and the
// content source's Init run there. Each connection runs on its own thread;
// server and connection share only the connection list (server thread
// alone), the close event and posted messages.
// Errors: Init answers false with the message in the caller's buffer;
// socket errors of a connection end that connection, nothing throws.
#pragma once

#include <cstdint>
#include <memory>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/view.h"
#include "w32/handle.h"
#include "httplink/datasource.h"
#include "httplink/request.h"

namespace httplink {

using qk::BOOL;
using qk::DWORD;
using qk::LPARAM;
using qk::LRESULT;
using qk::UINT;
using qk::WPARAM;

// A socket of the w32 layer (w32::SOCKET), kept as its integer so that this
// header does not bring in the socket declarations.
using TSocket = qk::UINT_PTR;
inline constexpr TSocket kNoSocket = ~TSocket{0};

inline constexpr UINT kMsgAccept = 2049;
inline constexpr UINT kMsgSocket = 2050;
inline constexpr UINT kMsgRead = 2051;
inline constexpr UINT kMsgEnded = 2052;
inline constexpr qk::UINT_PTR kIdleTimer = 1;
inline constexpr qk::UINT_PTR kDeadlineTimer = 2;

// Inactivity while a request is awaited or received, and after a complete
// answer on a kept-alive connection.
inline constexpr DWORD kIdleTimeoutMs = 300000;
inline constexpr DWORD kKeptAliveTimeoutMs = 150000;
// Bounds of their own, which arriving bytes do not extend: a connection's
// first request header, and any request header once its first byte came,
// must be complete within kHeaderTimeoutMs; a client that takes nothing of
// an answer for kSendStallTimeoutMs is closed.
inline constexpr DWORD kHeaderTimeoutMs = 10000;
inline constexpr DWORD kSendStallTimeoutMs = 10000;

inline constexpr DWORD kDefaultPort = 80;
inline constexpr DWORD kDefaultMaxConnections = 32;

// Each buffer has 64,512 bytes; at most 64,511 are ever filled.
inline constexpr DWORD kBufferSize = 64512;
inline constexpr DWORD kBufferFill = 64511;

class CHTTPConnection : public view::CEventHandler {
 public:
  CHTTPConnection();

  // On the connection's thread: socket notifications, kMsgRead, the timer.
  BOOL ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // On the server's thread: ends the thread if it still runs (setting the
  // close event and dispatching the caller's messages while it waits),
  // closes the handles, resets the request, frees the content source and
  // lets go of the socket layer.
  void Done() override;

  // On the server's thread: holds the socket layer (so that a server that
  // ends meanwhile leaves this connection's socket to it), creates the
  // close event and starts the thread, which accepts from listenSocket. idleMs and keptAliveMs are the two
  // inactivity limits. The connection owns source from this call on, also
  // when it fails. False without a server window or a source, or when the
  // event or the thread cannot be made (no thread runs; the caller
  // disposes of the connection with Done).
  bool Start(TSocket listenSocket, w32::HWND serverWindow, CDataSource* source, DWORD idleMs = kIdleTimeoutMs,
             DWORD keptAliveMs = kKeptAliveTimeoutMs);

  w32::HWND ServerWindow = nullptr;
  TSocket ListenSocket = kNoSocket;
  w32::HANDLE Thread = nullptr;
  TSocket Socket = kNoSocket;
  DWORD PeerAddress = 0;              // IPv4, host byte order
  w32::HANDLE CloseEvent = nullptr;   // auto-reset: set when the connection is to end
  CDataSource* DataSource = nullptr;  // owned
  char RecvBuffer[kBufferSize];
  DWORD RecvCount = 0;
  char SendBuffer[kBufferSize];
  DWORD SendCount = 0;
  TRequest Request;
  bool ReadDeferred = false;  // a read notification came while a send was in progress
  bool BodyPending = false;   // a GET body is still being drawn from the content source
  bool Sending = false;       // a send waits for the socket to take more
  bool Posting = false;       // a POST body is being received
  bool Putting = false;       // a PUT body is being received
  bool TimerArmed = false;    // kIdleTimer runs
  bool SocketsHeld = false;   // this connection's WSAStartup succeeded
  DWORD IdleTimeoutMs = kIdleTimeoutMs;
  DWORD KeptAliveTimeoutMs = kKeptAliveTimeoutMs;

 private:
  static DWORD ThreadBody(void* self);
  void Run();
  void Finish();
  bool CloseRequested();
  void RequestClose();
  void ArmTimer(DWORD ms);
  void StopTimer();
  void ArmDeadline(DWORD ms);
  void StopDeadline();
  void Read();
  void Parse();
  void AbuseGuard();
  void EndOfHeader();
  void ReceiveBody();
  void Respond();
  void SendStep();
  void Append(const char* text, DWORD count);
  void AppendText(const char* text);
  void StatusLine(const char* statusText);
  void HeaderBlock(bool chunked, std::int32_t contentLength, vlist::CList* responseFields);
  void ShortAnswer(const char* statusText, vlist::CList* responseFields);
  bool KeptAlive() const;

  // The close event is auto-reset: a look at it takes the signal, so the
  // connection remembers a close once seen or asked for.
  bool closing_ = false;
  bool closeAfter_ = false;  // the answer closes the connection whatever the request asked
  bool deadlineArmed_ = false;  // kDeadlineTimer runs
  bool discarding_ = false;     // a refused request: what the client still sends is dropped
  // The answer's body goes in chunked transfer coding (its header block
  // said so, and carries no Content-Length): the last chunk ends it, after
  // the CR LF of the data chunk when one was opened.
  bool chunkedBody_ = false;
  bool chunkOpen_ = false;
};

// The socket layer's version (1.1: low byte major, high byte minor) the
// server and its connections start.
inline constexpr qk::WORD kWinsockVersion = 0x0101;

// A connection element of the server's list: the link and the connection,
// allocated together and released without destructors.
struct TConnectionElem : public vlist::CListElem {
  CHTTPConnection Connection;
};

class CHTTPServer : public view::CEventHandler {
 public:
  CHTTPServer();
  // A server may be freed inside one of its own calls (a connection's end
  // dispatches messages): such a call touches nothing of it afterwards.
  ~CHTTPServer() override;

  // kMsgAccept and kMsgEnded (result 0, TRUE); everything else to the base.
  BOOL ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // Closes the listening socket, ends and frees every connection, ends the
  // socket layer, then the base's Done.
  void Done() override;

  // Creates the peer window, starts the socket layer and listens on port at
  // address (IPv4, network byte order; 0: every local address) for at most
  // maxConnections clients at a time. Port 0 takes a free port, which Port
  // then holds. The two texts (cut to 259 characters) go to every content
  // source's Init. On failure writes the message into error (cut at
  // errorHigh) and answers false.
  virtual bool Init(DWORD port, DWORD address, DWORD maxConnections, DWORD high1, const char* text1, DWORD high2,
                    const char* text2, DWORD errorHigh, char* error);
  // One content source for every accepted connection (server thread). The
  // base gives a base CDataSource; a derived server gives its own,
  // allocated with utilkit::StorageNew.
  virtual CDataSource* CreateDataSource();

  DWORD Port = kDefaultPort;
  DWORD MaxConnections = kDefaultMaxConnections;
  std::int32_t ConnectionCount = 0;
  vlist::CList Connections;  // of connection elements
  char Text1[kConfigTextHigh + 1] = {};
  char Text2[kConfigTextHigh + 1] = {};
  TSocket ListenSocket = kNoSocket;
  WPARAM DeferredAccept = 0;
  bool AcceptPending = false;
  // Inactivity limits handed to every new connection.
  DWORD IdleTimeoutMs = kIdleTimeoutMs;
  DWORD KeptAliveTimeoutMs = kKeptAliveTimeoutMs;

 private:
  void Accept(WPARAM listenSocket);
  void Ended(CHTTPConnection* connection);
  bool started_ = false;  // WSAStartup succeeded
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false once destroyed
};

// Once per process (later calls do nothing): sets up the framework.
void Init_();

}  // namespace httplink
