// The framed TCP connection of the system.
//
// A connection is a worker: its hidden window lives in a dispatcher thread,
// which receives its socket notifications, timers and private messages, one
// at a time. On top of the stream socket it provides framing (user data in
// length-prefixed frames, frame.h), a handshake that exchanges version
// records, optional authorisation of the client by the server (auth.h), an
// optional stream cipher (cipherer.h), keep-alive probes, connect and idle
// time-outs and an orderly termination that reports a reason.
//
// Init, Connect, Send and Terminate may be called from any thread; the
// status word, the socket and the queues change only under the connection's
// lock (Enter/Leave, recursive); the options are atomic. Everything else
// runs in the connection's thread.
//
// A connection is made from the storage service (utilkit::StorageNew): with
// coSelfRelease it destroys and releases itself after it has terminated.
// Derived classes override the virtual operations (DataReceived above all).
//
// Who ends a connection, and when its memory goes:
// - Set-up. From its construction until Init returns, a connection belongs
//   to the thread that runs Init; for an accepted connection that is the IP
//   server's thread, although CreateConnection has already handed the
//   connection to its creator. A request to end it that another thread
//   makes meanwhile is recorded and carried out when Init returns, and an
//   owner that releases it (CloseIPCChannel, WaitForSetUp) waits for that.
// - Take-down. Every end of a connection (a failed Init of an accepted
//   connection, the peer's close, a protocol or socket error, a time-out,
//   Terminate or CloseIPCChannel from the owner, the library's stop) goes
//   through TerminateInternal, and is carried out in the connection's own
//   thread: a request from another thread travels there as a counted
//   message; a connection that leaves its thread while in use is taken down
//   there as it leaves (ThreadFinalize); one without a thread is taken down
//   by its set-up thread or by the thread that finalizes it. The take-down
//   claims the socket under the lock, so one end is taken down once: it
//   withdraws the connection's name look-ups, closes the socket and tells
//   the owner once (Ended, then the manager's ConnectionTerminated with
//   coNotifyManager). A second request finds the connection no longer in
//   use and reports nothing.
// - Memory. One party releases a connection: the connection itself with
//   coSelfRelease (or after Terminate with foUser, or with keep false after
//   a reconnection), otherwise its owner with Done and ReleaseStorage
//   (CloseIPCChannel for channels). A connection handed to a creator is
//   that creator's until its termination report; a self-releasing one must
//   not be touched after it. The memory goes only after the take-down, once
//   the set-up is over and the connection has left its thread (no message of
//   it is running, its counted messages went with its window) and its
//   look-ups are withdrawn: a look-up answer, a queued message or a timer
//   that comes later finds nothing and is dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ipclink/frame.h"
#include "ipclink/netstatus.h"
#include "ipclink/wthread.h"
#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "w32/sync.h"
#include "w32/winsock.h"

namespace vnet {

using qk::BOOL;
using qk::DWORD;
using qk::LPARAM;
using qk::LRESULT;
using qk::UINT;
using qk::WPARAM;

class CAuthorizer;
class CCipherer;
class CConnectionCreator;
class CIOBuffer;
class CFlatBuffer;
class CLinkBuffer;

// Statistics kinds given to IncrementStatistics.
inline constexpr DWORD skConnectSelectFailed = 0x40000001;
inline constexpr DWORD skBytesSent = 0xC0000002;
inline constexpr DWORD skSendCalls = 0xC0000003;
inline constexpr DWORD skSendDelayed = 0xC0000004;
inline constexpr DWORD skSendWouldBlock = 0xC0000005;
inline constexpr DWORD skSendFailed = 0xC0000006;
inline constexpr DWORD skReceiveDelayed = 0xC0000009;
inline constexpr DWORD skReceiveWouldBlock = 0xC000000A;
inline constexpr DWORD skReceiveFailed = 0xC000000B;

// A question the server has asked a client for a scope other than the
// connection's own: answers for that scope are checked only while it is
// open, and only as often as the connection's own retry rule allows.
struct TOpenAuthQuestion {
  DWORD scope = 0;
  DWORD attempts = 0;  // repeated questions so far
};
inline constexpr DWORD kMaxOpenAuthQuestions = 16;
// The longest SendQueued waits for a walk of the queue under way in
// another thread (ms).
inline constexpr DWORD kSendQueuedWaitMs = 1000;

// Server: a client's answer held back before it is checked, because its
// user name was refused from the client's address again and again
// (auth.h). Kept and wiped in the connection's thread.
struct THeldAuthAnswer {
  bool held = false;
  DWORD scope = 0, item = 0, context = 0;
  DWORD userHigh = 0, passwordHigh = 0;
  char16_t user[kTextUnits - 1] = {};
  char16_t password[kTextUnits - 1] = {};
};

// Parse states of the receive side.
inline constexpr DWORD psDetect = 0;
inline constexpr DWORD psHeader = 1;
inline constexpr DWORD psUserData = 2;
inline constexpr DWORD psInternal = 3;

// Flag bit of a send buffer that holds user data queued before the
// connection was ready.
inline constexpr DWORD kHeldBufferFlag = 0x4;

class CConnection : public vwthread::CWorker {
 public:
  // Set before the connection runs and changed by its users (a stream
  // manager asks for its end reports as it attaches); read by the
  // connection's thread at every send and receive.
  std::atomic<DWORD> options{coDefault};
  std::atomic<DWORD> status{0};  // changed under the lock only
  w32::SOCKET socket = w32::INVALID_SOCKET;
  TVersion localVersion = defVersion;
  TVersion peerVersion = defVersion;
  w32::sockaddr_in localAddress{};
  w32::sockaddr_in remoteAddress{};
  vdstr::TDStringW* remoteName = nullptr;
  std::atomic<qk::INT> RefCount{0};
  CConnectionCreator* manager = nullptr;
  std::atomic<DWORD> userData{0};
  w32::CRITICAL_SECTION* lock = nullptr;
  w32::CRITICAL_SECTION* statisticsLock = nullptr;
  CCipherer* cipherer = nullptr;
  CAuthorizer* PAuthorizer = nullptr;
  vdstr::TDStringW* realm = nullptr;
  DWORD attempts = 0;
  // The server refused the connection's authorisation: later answers are not checked.
  bool authorizationRefused = false;
  // Server: open questions for other scopes (guarded by the lock).
  TOpenAuthQuestion openQuestions[kMaxOpenAuthQuestions];
  DWORD openQuestionCount = 0;
  std::atomic<DWORD> sendTimer{tiNone};
  vlist::CList sendQueue;  // CIOBuffer in sending order
  CLinkBuffer* linkBuffer = nullptr;
  TInternalMessage internalBuffer;  // guarded by the lock while it is built and sent
  CFlatBuffer* receiveBuffer = nullptr;
  CFlatBuffer* receiveWindow = nullptr;
  CFlatBuffer* callerReceiveBuffer = nullptr;
  CIOBuffer* auxiliaryBuffer = nullptr;
  DWORD parseState = psDetect;
  DWORD frameRemainder = 0;
  std::atomic<DWORD> timeoutTimer{tiNone};
  std::atomic<DWORD> keepAliveTimer{tiNone};
  std::atomic<DWORD> AuxiliaryTimer{tiNone};
  THeldAuthAnswer heldAnswer;
  std::atomic<DWORD> heldAnswerTimer{tiNone};
  // The bound of a site key's handshake, from the connection to the keys.
  std::atomic<DWORD> handshakeTimer{tiNone};
  bool granted = false;  // server: the connection's own authorisation was granted
  // The site key's link was refused before it was keyed (the peer's hello
  // named another version, or none came, or its key is another): the peer
  // was reached but cannot be understood. Set before the end is reported.
  std::atomic<bool> linkRefused{false};
  // How the refused peer stands to this end (TRefusedPeer of cipherer.h):
  // no hello, or one of an older, the same or a newer link version. Set
  // before linkRefused.
  std::atomic<std::uint8_t> refusedPeer{0};
  // A byte of the peer was received since the connection was made (the
  // connection's thread).
  bool peerSpoke = false;

  // The constructing thread holds the set-up until Init (or EndSetUp).
  CConnection();
  ~CConnection() override;

  // --- Set-up ----------------------------------------------------------------
  // remoteName: wide text ending at its 0 unit; remoteAddress: IPv4 address
  // and port. With ifAccepted the socket must have been set first.
  DWORD Init(vwthread::CDispatcher* dispatcher, TStreamClass streamClass, DWORD streamParameter,
             DWORD initFlags, const char16_t* remoteName, const w32::sockaddr_in* remoteAddress,
             DWORD setOptions, DWORD clearOptions, CCipherer* cipherer, CAuthorizer* authorizer);
  virtual DWORD Connect(const char16_t* remoteName, const w32::sockaddr_in* remoteAddress, DWORD a,
                        bool blocking, bool sameThread);
  virtual DWORD Resolve(const char16_t* name, DWORD a, bool sameThread);
  virtual DWORD Resolved(const w32::sockaddr_in& address, bool sameThread);
  DWORD ResolveName();
  // Starts the look-up of the peer's name once (remoteName). A server end
  // looks it up only where the name may be shown: its owner asks (a data
  // server for the clients it admits), not every accepted connection. Any
  // thread.
  void LookUpPeerName();
  virtual DWORD CreateSocket();
  virtual DWORD ConnectInternal(bool blocking, bool sameThread);
  virtual DWORD Connected(bool sameThread);
  virtual DWORD Validated();
  DWORD ServerSidePrivateInitialize();
  DWORD ClientSidePrivateInitialize();
  // The cipher's key exchange is done (the peer's hello came): what waited
  // for the keys goes on (a framed client sends its version record, a raw
  // connection is ready).
  DWORD Keyed();
  virtual DWORD InitFinished();
  // Ends the set-up of a connection that will not be initialised (its
  // creator refused the client): recorded end requests are carried out.
  // Init ends the set-up by itself.
  void EndSetUp();
  // True while the set-up runs in another thread than the caller's.
  bool InSetUpElsewhere() const;
  // Waits (from another thread than the set-up's) until the set-up is over.
  void WaitForSetUp() const;

  // --- Worker ---------------------------------------------------------------
  bool ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void Finalize() override;
  void Done() override;
  void ThreadFinalize() override;
  virtual void Enter();
  virtual void Leave();

  // --- Internal messages -------------------------------------------------------
  virtual DWORD InternalDataReceived(const std::uint8_t* data, DWORD length, DWORD bodyLength,
                                     DWORD& consumed);
  DWORD ParseReceivedData(const std::uint8_t* data, DWORD length, DWORD& consumed);
  // Ends the connection of a peer that has a site key where this program
  // has none (its first bytes are a site key's hello), with a line (a
  // server first tells the client so).
  DWORD KeyedPeerWithoutKey(bool server);
  // Frames and sends internalBuffer (built with Begin/Put.../ by the caller
  // under the lock; Finish is done here). Call it with the lock held.
  DWORD SendInternalData();
  // Builds and sends an internal message without payload.
  DWORD SendInternalCode(DWORD code);
  void KeepAliveRequest();
  virtual void KeepAliveResponse();
  virtual void KeepAliveFailure();
  virtual void ResetWatchDog();

  // --- Timers -------------------------------------------------------------------
  virtual DWORD InitializeTimeout(DWORD timer, bool sameThread);
  virtual DWORD Timeout(DWORD timer);
  void SetTimer(DWORD timer, DWORD milliseconds, bool sameThread, std::atomic<DWORD>* PTimerId);
  void KillTimer(std::atomic<DWORD>& variable, bool sameThread);
  void SetAuxiliaryTimer(DWORD TimerId, bool sameThread);
  // Server, in the connection's thread: keeps the answer until the
  // milliseconds have passed, then hands it to the authoriser
  // (srvCheckHeldAnswer); false, keeping nothing, when no timer can be set.
  bool HoldAuthAnswer(const THeldAuthAnswer& answer, DWORD milliseconds);
  // Drops a held answer unchecked (the connection ends): the authoriser is
  // told (srvAnswerNotChecked), then the answer is forgotten.
  void DropHeldAuthAnswer(bool sameThread);
  // Forgets a held answer (wiped) and its timer.
  void ForgetHeldAuthAnswer(bool sameThread);
  virtual bool GetTimerDuration(DWORD timer, DWORD& milliseconds);
  virtual bool GetParameter(DWORD id, DWORD size, void* value);
  void TimerTick(DWORD timer);

  // --- Termination -----------------------------------------------------------------
  DWORD Terminate(DWORD reason, bool keep);
  virtual DWORD TerminateInternal(DWORD reason, DWORD error, bool afterError, bool sameThread);
  virtual DWORD TerminateConnection(DWORD reason, DWORD error, bool afterError, bool sameThread);
  virtual void DelayedDone();
  void DoClose();
  // Called once for each end of the connection, in the thread that takes it
  // down, before the manager hears of it. The base does nothing.
  virtual void Ended(DWORD reason, DWORD error, bool afterError);
  // True while the connection has a socket, a connection attempt or a name
  // look-up under way (its end has not been taken down yet).
  bool InUse();
  bool DestroyedByDispatcher() const override;

  // --- Send queue and flow control --------------------------------------------------
  // Queues user data (framed: with its frame header). total reserves room
  // for a message sent in several pieces; immediate skips the send delay.
  DWORD Send(const void* data, DWORD length, DWORD total, bool immediate);
  DWORD SendBufferInternal(bool userData, const void* data, DWORD length, DWORD reserve,
                           bool immediate, bool lockHeld);
  // Queues bytes that go out as they are, not enciphered (a cipher's hello).
  DWORD SendClear(const void* data, DWORD length);
  // True when the cipher seals records (a site key's link).
  bool Seals();
  // Sends what the sealing cipher has for the wire, with the lock held (in
  // the connection's own thread the send calls run outside it when unlock
  // is true: only the one who walks the queue may). 0 once all went, else
  // the socket's error (10035: the rest goes with the next write
  // notification).
  DWORD SendSealedOutput(bool unlock);
  // The site key's link failed: the line is logged (naming the peer and
  // why: the link's failure, or the reason given), what the link has for
  // the peer (its alert) goes as far as the socket takes it, and the
  // connection ends with stLinkBroken in the direction given. A link that
  // ends before it was keyed counts as refused (linkRefused), but where it
  // was given up (byBound: its handshake's bound ran out): a slow or
  // silent peer refused nothing.
  DWORD LinkFailed(DWORD direction, const std::string& why = {}, bool byBound = false);
  // A warning about the peer (UTF-8) in the program's event log
  // (LinkWarning), folded per peer address and kind (ipclink/foldlog.h):
  // the first line of a kind from the peer's address is written, the
  // others of the minute after it are counted in one line, "KIND (N more
  // times in the minute before)". kind is the line without what differs
  // from one connection to the next (the port, numbers, the library's
  // reasons). Any thread.
  void PeerWarning(const std::string& kind, const std::string& line);
  DWORD AllocateSendBuffer(bool held, DWORD length, DWORD reserve, CIOBuffer*& buffer,
                           std::uint8_t*& place);
  virtual DWORD EnterSend(bool lockHeld);
  virtual DWORD LeaveSend(CIOBuffer* buffer, bool lockHeld, bool immediate);
  DWORD DoSend();
  // Sends what is queued now, on the calling thread, before it returns:
  // for data that must have left the process before the caller goes on (a
  // change handed to a peer before a write is confirmed). A walk of the
  // queue under way in another thread, whose send calls do not block, is
  // waited for (at most kSendQueuedWaitMs); then the rest goes as far as
  // the socket takes it, and what it does not take leaves with the next
  // write notification. Any thread that does not hold the connection's
  // lock; 0, or the connection's failure.
  DWORD SendQueued();
  DWORD DoSendBuffer(CIOBuffer* buffer);
  virtual DWORD AbleToSendBuffer();
  virtual bool SetFlowStatus(DWORD direction, DWORD action);
  DWORD HandleFlowError(DWORD direction, DWORD error);

  // --- Receive path ------------------------------------------------------------------
  DWORD DoReceiveInternal();
  virtual DWORD DoReceive();
  virtual DWORD AbleToReceiveBuffer();
  DWORD AllocateReceiveBuffer(DWORD wanted, std::uint8_t*& place, DWORD& size);
  DWORD DataReceivedInternal(const std::uint8_t* data, DWORD length, DWORD remainder,
                             DWORD& consumed);
  // The receiver of user data: length bytes of the current frame body (at
  // most the remainder), consumed out. stProcessed when it took them,
  // stNeedMore when it waits for more of the body, stReceiverKeeps when it keeps
  // the rest and reception pauses (resume with SetFlowStatus(foReceive,
  // faResume)). The base discards everything.
  virtual DWORD DataReceived(const std::uint8_t* data, DWORD length, DWORD remainder,
                             DWORD& consumed);
  DWORD ReceiveIntoBuffer(CFlatBuffer* buffer);
  DWORD ReceiveIntoBuffer2(void* block, DWORD length);
  virtual DWORD BufferReceived(CFlatBuffer* buffer);
  virtual DWORD BufferReceived2(void* block, DWORD length);
  virtual void IncrementStatistics(DWORD kind, DWORD amount, DWORD phase);

  // --- Users ---------------------------------------------------------------------------
  void AddRef() { RefCount.fetch_add(1); }
  bool Release();
  bool IsEmpty() const { return RefCount.load() == 0; }
  void SetUserData(DWORD v) { userData.store(v); }
  void GetUserData(DWORD& v) const { v = userData.load(); }
  DWORD GetUserData2() const { return userData.load(); }
  // The manager that hears of the connection's ends: given before the
  // connection runs, let go of (null) under the lock. A report under way
  // counts itself at the manager, which waits for it before it goes
  // (CConnectionCreator::WaitForReports).
  virtual void AssignConnectionManager(CConnectionCreator* creator);

  // --- Status ----------------------------------------------------------------------------
  void CStatusChange(DWORD set, DWORD clear);
  bool CStatusRequired(DWORD bits) const { return (status.load() & bits) == bits; }
  bool CStatusDisallowed(DWORD bits) const { return (status.load() & bits) == 0; }
  bool CStatusTestAndChange(DWORD test, DWORD set, DWORD clear);
  bool CStatusChangeIf(DWORD test, DWORD set, DWORD clear);
  bool CStatusChangeIfNot(DWORD test, DWORD set, DWORD clear);

  // True in the connection's own thread.
  bool InOwnThread() const;

 private:
  // A request to end the connection made while another thread held its
  // set-up (guarded by the lock).
  struct TEndRequest {
    bool requested = false;
    DWORD reason = 0;
    DWORD error = 0;
    bool afterError = false;
  };

  DWORD SetUp(vwthread::CDispatcher* dispatcher, TStreamClass streamClass, DWORD streamParameter,
              DWORD initFlags, const char16_t* remoteName, const w32::sockaddr_in* remoteAddress,
              DWORD setOptions, DWORD clearOptions, CCipherer* cipherer, CAuthorizer* authorizer);
  DWORD ProcessReceived();
  std::atomic<DWORD> setUpThread{0};   // thread id holding the set-up; 0 when over
  TEndRequest endAfterSetUp;           // lock
  bool releaseAfterSetUp = false;      // lock: self-release asked for during the set-up
  // An end that destroys the connection was handed to its thread.
  std::atomic<bool> destroyRequested{false};
  std::atomic<bool> kickPosted{false};  // a send-now message is on its way
  std::atomic<bool> nameAsked_{false};   // LookUpPeerName started its look-up
  DWORD receiveRoom = 0;                // capacity wanted for the receive buffer
  bool sendWalking = false;             // DoSend is walking the queue (lock)
  CIOBuffer* sendInFlight = nullptr;    // the buffer a send call is reading (lock)
};

// Finishes a buffer made from the storage service and releases it.
void ReleaseBuffer(CIOBuffer*& buffer);

// Writes the counts of the peer warnings folded so far (the program or
// its servers stop).
void FlushPeerWarnings();

}  // namespace vnet
