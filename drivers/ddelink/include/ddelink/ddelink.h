// The DDE client class: one conversation with one DDE server over the
// WM_DDE_* window messages, run on a thread of its own with a fixed table
// of requests.
//
// Use: derive, override the three name operations (service, client,
// topic), RequestCompleted, DataAdvised and ClientAction (and, where
// needed, RunService and ClientError); InitClient(capacity) once the names
// can be given; then RegisterRequest from any thread, a connect first (it
// starts the client thread); Done at the end.
//
// Ownership: the object owns its request table, the slots' buffers, its
// events, its thread and its hidden window (the DDE window whose handle goes
// as the sender of every message). While the server holds a message, the
// slot keeps the item's atom and the message's memory block and gives them
// back when the answer comes, the request times out or is released.
//
// Threads: the client thread runs the sending of requests, the time-out
// check, ReceiveMsg with the S operations, the Send operations,
// RequestCompleted, DataAdvised, ClientAction and ClientError. Any other
// thread may call RegisterRequest, ReleaseRequest, ReleaseRequests,
// WakeUpClient, GetRequestsFree, the setters, InitClient and Done. A slot
// is claimed by a compare-exchange of its in-use byte and given back by an
// atomic exchange, so two threads may register at once and a slot released
// by two threads at once is released once. The answers to the initiate
// broadcast are sent by the servers and run on the client thread inside
// SendInitiate.
//
// Errors: operations answer FALSE; the error field (GetError) tells why
// InitClient failed; ClientError reports protocol failures; every request
// ends with one completion code through RequestCompleted. Closing is
// bounded: a terminate the server does not answer within the connect
// time-out counts as answered.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "dde/dde.h"
#include "qk/types.h"
#include "views/view.h"
#include "w32/handle.h"

namespace ddelink {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::LPARAM;
using qk::LRESULT;
using qk::UINT;
using qk::WORD;
using qk::WPARAM;

// --- Flags -----------------------------------------------------------------------
inline constexpr DWORD cfInitialised = 1u << 0;
inline constexpr DWORD cfServiceStarted = 1u << 2;    // the server program was started in this connect
inline constexpr DWORD cfReleasing = 1u << 8;         // nothing registers, no free slots are reported
inline constexpr DWORD cfNoServiceStart = 1u << 9;    // set and cleared by the subclass
inline constexpr DWORD cfClosing = 1u << 10;          // CloseThread runs

// --- Conversation states -------------------------------------------------------------
inline constexpr DWORD csIdle = 0;
inline constexpr DWORD csConnecting = 1;
inline constexpr DWORD csInitiated = 2;     // broadcast sent, waiting for a server
inline constexpr DWORD csConnected = 3;
inline constexpr DWORD csDisconnecting = 4; // pending requests being cancelled
inline constexpr DWORD csTerminating = 5;   // WM_DDE_TERMINATE sent, waiting for the answer
inline constexpr DWORD csDisconnected = 6;
inline constexpr DWORD csStartingServer = 7;
inline constexpr DWORD csClosed = 8;

// --- Request kinds -------------------------------------------------------------------
inline constexpr BYTE rkConnect = 1;
inline constexpr BYTE rkDisconnect = 2;
inline constexpr BYTE rkRequest = 3;
inline constexpr BYTE rkAdvise = 4;          // warm link: notices without data
inline constexpr BYTE rkAdviseData = 5;      // hot link
inline constexpr BYTE rkUnadvise = 6;
inline constexpr BYTE rkPoke = 7;
inline constexpr BYTE rkExecute = 8;
inline constexpr BYTE rkWait = 9;

// --- Completion codes ------------------------------------------------------------------
inline constexpr DWORD ccDone = 0;
inline constexpr DWORD ccTimeout = 1;
inline constexpr DWORD ccBusy = 2;
inline constexpr DWORD ccNegative = 3;
inline constexpr DWORD ccNotPosted = 4;
inline constexpr DWORD ccCancelled = 5;
inline constexpr DWORD ccOtherFormat = 6;
inline constexpr DWORD ccEnded = 7;

// --- ClientError codes ------------------------------------------------------------------
inline constexpr DWORD ceInitiateRefused = 1;
inline constexpr DWORD ceStrangerTerminate = 30;
inline constexpr DWORD cePostFailed = 31;
inline constexpr DWORD ceNoServer = 52;

// --- Codes of the error field ------------------------------------------------------------
inline constexpr DWORD errEvent = 1;
inline constexpr DWORD errClientName = 2;
inline constexpr DWORD errTopic = 3;
inline constexpr DWORD errServiceName = 4;

// --- Defaults and sizes -------------------------------------------------------------------
inline constexpr DWORD kDefaultOprTimeout = 2000;
inline constexpr DWORD kDefaultConnectTimeout = 2000;
inline constexpr DWORD kDefaultConnectAttempts = 3;
inline constexpr DWORD kNeverTimesOut = 0xFFFFFFFF;
inline constexpr DWORD kBufferStep = 64;
inline constexpr DWORD kDayMs = 86400000;
inline constexpr DWORD kServiceNameHigh = 255;
inline constexpr DWORD kClientNameHigh = 63;
inline constexpr DWORD kTopicHigh = 63;
// Item names: the highest index handed to the subclass, and the buffer an
// atom's name is read into.
inline constexpr DWORD kItemNameHigh = 255;
inline constexpr DWORD kItemNameSize = kItemNameHigh + 1;
// Names read from the atoms of an initiate's answer.
inline constexpr int kInitiateNameSize = 64;
// WinExec answers above this when the program started.
inline constexpr UINT kWinExecFailedMax = 31;
// How long a closing thread sleeps at most between its checks.
inline constexpr DWORD kClosingPollMs = 1000;
// What the base class gives for the names it cannot know.
inline constexpr char kDefaultServiceName[] = "DDELINK_ANY";
inline constexpr char kClientNameSuffix[] = ".Client";
inline constexpr char kDefaultTopic[] = "TOPIC";

// In-use byte of a slot: free, in use, or claimed by a registering thread
// that is still filling it in (no other thread touches it then).
inline constexpr BYTE kSlotFree = 0;
inline constexpr BYTE kSlotInUse = 1;
inline constexpr BYTE kSlotFilling = 2;

// One slot of the request table.
struct TClientRequest {
  std::atomic<BYTE> InUse{kSlotFree};
  std::atomic<BYTE> Active{0};  // sent (or, for a wait, started): timed
  BYTE Kind = 0;
  BYTE AckReq = 0;
  DWORD Identifier = 0;
  char* Name = nullptr;  // kept between requests; capacity in 64-byte steps
  DWORD NameCapacity = 0;
  BYTE* Data = nullptr;
  DWORD DataLength = 0;
  DWORD DataCapacity = 0;
  DWORD Timeout = 0;  // kNeverTimesOut: never
  DWORD StartTime = 0;
  WORD Format = 0;
  std::atomic<w32::ATOM> Atom{0};          // the item's atom while the server holds the message
  std::atomic<w32::HGLOBAL> Memory{nullptr};  // the advise, poke or command block meanwhile
  DWORD Reserved = 0;
};

class CDDEClient : public view::CEventHandler {
 public:
  CDDEClient();
  ~CDDEClient() override;

  BOOL ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void Done() override;

  virtual void SetDefaultOprTimeout(DWORD ms);
  virtual void SetDefaultConnectTimeout(DWORD ms);
  virtual void SetDefaultConnectAttempts(DWORD count);
  // Write the name into buffer (high + 1 characters); FALSE when unknown.
  virtual BOOL GetDDEServiceName(DWORD high, char* buffer);
  virtual BOOL GetDDEClientName(DWORD high, char* buffer);
  virtual BOOL GetDDEInitiateTopic(DWORD high, char* buffer);
  virtual void WakeUpClient();
  virtual DWORD GetError();
  // 0 when the two names are equal (exactly, or ignoring case unless
  // CaseSensitive).
  virtual int CompareEx(DWORD high1, const char* s1, DWORD high2, const char* s2);
  virtual void ClientError(DWORD code);
  virtual void ClientAction();
  virtual BOOL RunService();
  virtual DWORD GetRequestsFree();
  virtual BOOL RegisterRequest(BYTE kind, DWORD identifier, DWORD nameHigh, const char* name, const void* data,
                               DWORD length, DWORD timeoutMs, WORD format, BYTE ackReq);
  virtual void RequestCompleted(DWORD identifier, DWORD nameHigh, const char* name, const void* data,
                                DWORD length, WORD format, DWORD code, DWORD timeMs);
  virtual BOOL ReleaseRequests(BOOL keepActive, BOOL notify, BOOL freeBuffers);
  virtual BOOL DataAdvised(DWORD nameHigh, const char* name, const void* data, DWORD length, WORD format,
                           DWORD timeMs);
  virtual void ReleaseRequest(DWORD index);
  virtual BOOL STerminate(w32::HWND window);
  virtual BOOL SAck(w32::HWND window, WORD status, w32::ATOM atom, qk::UINT_PTR value, DWORD timeMs);
  virtual BOOL SInitiateAck(w32::HWND window, w32::ATOM application, w32::ATOM topic);
  virtual BOOL SData(w32::HWND window, w32::HGLOBAL data, w32::ATOM atom, DWORD timeMs);
  virtual BOOL SendInitiate();
  virtual BOOL SendRequest(TClientRequest& request);
  virtual BOOL SendAdvise(TClientRequest& request);
  virtual BOOL SendUnadvise(TClientRequest& request);
  virtual BOOL SendPokeData(TClientRequest& request);
  virtual BOOL SendExecute(TClientRequest& request);
  virtual BOOL SendTerminate();
  virtual BOOL SendGeneralAck(w32::HWND window, w32::ATOM atom, BOOL positive);
  virtual void ClientThread();

  BOOL InitClient(DWORD capacity);
  BOOL OpenThread();
  BOOL CloseThread();
  BOOL PostThread(UINT msg, WPARAM wParam, LPARAM lParam);

  // Milliseconds from start to now on the clock that wraps at midnight.
  static DWORD Elapsed(DWORD start, DWORD now);

  // --- Fields --------------------------------------------------------------------
  std::atomic<DWORD> Flags{0};
  std::atomic<DWORD> State{csIdle};
  BYTE Initiating = 0;
  BYTE CaseSensitive = 0;
  std::atomic<w32::HWND> ServerWnd{nullptr};
  DWORD Error = 0;
  DWORD Capacity = 0;
  std::atomic<DWORD> Used{0};
  TClientRequest* Table = nullptr;
  std::atomic<DWORD> OprTimeout{kDefaultOprTimeout};
  std::atomic<DWORD> ConnectTimeout{kDefaultConnectTimeout};
  std::atomic<DWORD> ConnectAttempts{kDefaultConnectAttempts};
  DWORD AttemptCounter = 0;
  char ServiceName[kServiceNameHigh + 1] = {};
  char ClientName[kClientNameHigh + 1] = {};
  char Topic[kTopicHigh + 1] = {};
  w32::ATOM AppAtom = 0;
  w32::ATOM TopicAtom = 0;
  DWORD ThreadId = 0;
  w32::HANDLE ThreadHandle = nullptr;
  w32::HANDLE WakeUpEvent = nullptr;
  w32::HANDLE RequestEvent = nullptr;
  w32::HANDLE CloseEvent = nullptr;
  w32::HANDLE StartedEvent = nullptr;
  DWORD MessageTime = 0;
  // When the last WM_DDE_TERMINATE left (the clock): a closing thread counts
  // it as answered after the connect time-out.
  std::atomic<DWORD> TerminateTime{0};

 private:
  void SendPending();
  DWORD CheckTimeouts();
  bool CheckConnect(DWORD index, DWORD now);
  void CloseConversation();
  // Reports the slot's end with its own fields, then releases it.
  void Complete(DWORD index, DWORD code, DWORD timeMs);
  static const char* NameOf(const TClientRequest& r);
  void DecrementUsed();
  void AskNames();
  void FreeTable();
  // Posts to the server's window; FALSE (and ClientError 31) when there is
  // none or the message cannot be posted.
  BOOL PostToServer(UINT msg, LPARAM lParam);
  BOOL PostItemBlock(UINT msg, TClientRequest& r, WORD flags, const void* value, DWORD length, bool keep);
  static DWORD ThreadBody(void* self);

  std::mutex threadLock_;  // starting and ending the thread
};

// The client's clock: milliseconds since local midnight.
DWORD Now();

// Run-once start of the module: the framework and the debug output.
void Init_();

}  // namespace ddelink
