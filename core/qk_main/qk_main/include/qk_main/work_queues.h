// The project's three work queues, which bring network work to the GUI
// thread: remote calls (of local modules' procedures and of data elements'
// event procedures raised on other threads), history requests of local
// sections' clients, and alarm notifications (acknowledgements that
// clients send). Producers on any thread append under the queues' lock and
// post one wake-up to the manager's window per batch; the GUI thread takes
// the entries one at a time and never holds the lock while it performs a
// call or answers a request.
//
// Ownership: a queue owns its entries from registration until they are
// finished (Done and freed). A history request is known to the database by
// a number from a table the queues keep, never by its address; a number
// that is not in the table is refused.
// Threads: Register... and dbServerNotify on any thread; Flush...,
// Process..., PerformCall and DoneProcessData on the GUI thread.
// Errors: status codes of qk_err; a call's code goes back to its client.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qk/types.h"
#include "qk_expr/notify.h"
#include "qk_expr/runtime_links.h"
#include "qk_main/remote_calls.h"
#include "qk_net/value.h"
#include "w32/sync.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CDataElement;
class CDataElementSection;
}

namespace qk_main {

using qk::DWORD;

class CClientDataStub;
class CLocalSection;
class CLogInADPHandler;

// Kinds of queued calls.
enum TRPCKind : DWORD {
  rpcModuleCall = kCallOfModule,  // a remote client calls a procedure (performed first)
  rpcDataEvent = 3,               // an element's event procedure raised on another thread
  rpcAfterRemap4 = 4,             // performed once phase 7 has finished
  rpcRemoteElementEvent = 5,      // a remote element's connection event, after phase 7
};
// The masks of FlushRPCStack (bit k: kind k).
inline constexpr DWORD kFlushNow = (1u << rpcModuleCall) | (1u << rpcDataEvent);
inline constexpr DWORD kFlushAfterRemap = (1u << rpcAfterRemap4) | (1u << rpcRemoteElementEvent);
// States of a call past its filling.
inline constexpr DWORD rcsPerforming = 4;
inline constexpr DWORD rcsPerformed = 5;
// Procedures of a section's connection events (kind 5).
inline constexpr DWORD kConnectedEventProcedure = 0;
inline constexpr DWORD kDisconnectedEventProcedure = 1;
// A call's instrument handle that names none.
inline constexpr qk::INT kNoInstrumentHandle = -1;

// History requests: the most values a client asks for, request flags,
// states and the end codes given to the client.
inline constexpr DWORD kHistoryRequestMax = 256;
inline constexpr DWORD kHistoryTimeRange = 1u << 6;
inline constexpr DWORD kHistoryAlarmFlag = 1u << 7;
inline constexpr DWORD kHistoryOtherAlarmFlag = 1u << 8;
enum TDBRequestState : DWORD {
  drsNew = 0,
  drsWaiting = 1,
  drsAnswered = 2,
  drsAnsweredError = 3,
  drsFinished = 4,
};
// The working copy of a table request's flags, its window flags: the
// request bits the client sent (bits 0 to 5: at a time, before or after
// it, previous, next), the alarm sort (bit 8) and the direction of the
// answer (bit 10 up, bit 11 down), which is also what a pass tells the
// client it runs.
inline constexpr DWORD kHistoryAtTime = (1u << 0) | (1u << 1);
inline constexpr DWORD kHistoryPrevious = 1u << 4;
inline constexpr DWORD kHistoryNext = 1u << 5;
// The first read of a pass that starts from a time rather than from a
// value read before: the nearest value at or before (backward) or at or
// after (forward) the time; a value at the time itself is passed over.
inline constexpr DWORD kHistoryAtOrBefore = (1u << 1) | (1u << 2);
inline constexpr DWORD kHistoryAtOrAfter = (1u << 1) | (1u << 3);
inline constexpr DWORD kHistoryRequestBits = 0x3F;
inline constexpr DWORD kHistoryUp = 1u << 10;
inline constexpr DWORD kHistoryDown = 1u << 11;
inline constexpr DWORD kHistoryWindowKept = kHistoryOtherAlarmFlag | kHistoryUp | kHistoryDown;
// Windows of a table request: the values before a known one (counting
// down from the last place), the values before a time, the values around
// a time (those before it after the rest), the values after a known one.
enum THistoryWindow : DWORD {
  hwNone = 0xFFFFFFFF,
  hwBackward = 0,
  hwBeforeTime = 1,
  hwAroundTime = 3,
  hwForward = 4,
};
// The values a window around a time sends before it.
inline constexpr DWORD kHistoryValuesBefore = 8;
inline constexpr DWORD stHistoryMoreLater = 0x612014F1;
inline constexpr DWORD stHistoryRangeEnd = 0x612014F2;
inline constexpr DWORD stHistoryNothingAsked = 0x612014F3;
inline constexpr DWORD stHistoryNoData = 0x612014F4;
// Parameter stubs are made this many at a time.
inline constexpr DWORD kParameterStubsGrowth = 4;
// The kind of ProcessGetDBData that processes new requests.
inline constexpr DWORD kProcessNewRequests = 0;

// Alarm notifications: kinds and the "no user" name.
inline constexpr DWORD kAlarmEventsNotification = 4;
inline constexpr DWORD kAlarmConfirmNotification = 5;
inline constexpr char kNoAlarmUser[] = "none";

class CGetDBDataServerElem {
 public:
  CClientDataStub* Stub = nullptr;
  CLocalSection* Section = nullptr;
  DWORD RequestId = 0;
  DWORD Flags = 0;      // as received
  DWORD WorkFlags = 0;  // working copy
  qk_expr::CDataElement* Element = nullptr;
  qk::INT ArrayIndex = 0;
  qk_def::CUTC Time;
  qk_def::CUTC RangeStart;
  qk_def::CUTC RangeEnd;
  DWORD Count = 0;  // at most kHistoryRequestMax
  DWORD Kind = 1;   // 1 values, 2 alarms, 3 alarms of the other sort
  // Filled while the request is answered.
  DWORD State = drsNew;
  DWORD Result = 0;
  DWORD Number = 0;  // the request's number for the database
  // The window of a table request: its kind, the place of the next value
  // in the client's answer and the values still to send.
  DWORD Window = hwNone;
  qk::INT StartIndex = 0;
  DWORD Remaining = 0;
  // Where the next read starts: sequentially after the last value read
  // (CursorValid) or from the time Cursor.
  qk_def::CUTC Cursor;
  qk_expr::TSequentialState CursorState;
  bool CursorValid = false;
  // The first value found for a time, from which the part before it is read.
  qk_def::CUTC SavedCursor;
  qk_expr::TSequentialState SavedState;
  bool SavedValid = false;
};

class CAlarmNotification {
 public:
  qk_comp::CCompiler* Compiler = nullptr;
  qk_expr::CDataElementSection* Section = nullptr;  // none for start and end records
  CLogInADPHandler* Stub = nullptr;
  std::string User;  // who raised alarm events (kind 4); empty: kNoAlarmUser
  DWORD Kind = 0;
  std::vector<std::uint8_t> Data;  // a copy of the client's stream
  bool Start = false;
  bool End = false;
};

// The answer a remote section's history cache has received for one of its
// buffers, as far as the notification of the waiting element needs it.
// The cache fills it under its lock from the buffer, FinishHistoryBuffer
// settles it, and the cache takes Status back.
struct THistoryBufferAnswer {
  DWORD Status = 0;        // the request flags and the buffer's bits (kBuffer...)
  DWORD RequestValue = 0;  // what the element gave with its request
  DWORD Result = 0;        // the server's end code
  DWORD Count = 0;         // samples held (values and alarms)
  qk_def::CUTC First;      // value buffers: the first and the last sample's
  qk_def::CUTC Last;       // time; range buffers: the range
  qk_expr::CDataElement* Element = nullptr;
};
// Bits of a buffer's status beside the request flags.
inline constexpr DWORD kBufferOutstanding = 1u << 9;
inline constexpr DWORD kBufferDataEndAfter = 1u << 12;
inline constexpr DWORD kBufferDataEndBefore = 1u << 13;
// Settles a buffer whose answer has come: the request no longer
// outstanding, an empty value buffer answered "no data" with an empty
// range, the end of the data marked after or before the samples (by the
// direction of the last pass); gives the notification's kind (2 values, 3
// a range) and fills its record.
qk_expr::TDENotifyKind FinishHistoryBuffer(THistoryBufferAnswer& buffer, qk_expr::THistoryNotify& record);

class CWorkQueues;

// The engines' link to the project manager (qk_expr::TRuntimeLinks): the
// event procedures that elements raise on other threads go to the call
// queue, and history reads are timed on the profiling stop-watches.
class CEngineLink : public qk_expr::CProjectManagerLink {
 public:
  explicit CEngineLink(CWorkQueues* queues) : queues_(queues) {}
  void RegisterRPC(DWORD kind, void* module, qk_expr::CDataElementSection* section, DWORD flags, DWORD methodId,
                   DWORD count, qk_def::TValue* arguments) override;
  void StartSingleMeasuring(DWORD measurement, qk_expr::CDataElement* element) override;
  void StopSingleMeasuring(DWORD measurement, bool success) override;

 private:
  CWorkQueues* queues_;
};

class CWorkQueues {
 public:
  // What the engines of the project's sections are linked to.
  CEngineLink EngineLink{this};

  // Posts a message to the manager's window (any thread); false when it
  // could not be posted.
  using TPost = std::function<bool(qk::UINT message, qk::WPARAM wParam, qk::LPARAM lParam)>;

  CWorkQueues();
  virtual ~CWorkQueues();
  CWorkQueues(const CWorkQueues&) = delete;
  CWorkQueues& operator=(const CWorkQueues&) = delete;

  // The poster and the GUI thread (the caller's).
  void Init(TPost post);
  bool OnGuiThread() const { return std::this_thread::get_id() == gui_; }
  // Phase 7 has finished: calls of kinds 4 and 5 may run. From then on
  // they are performed like the others, until DoneProcessData.
  std::atomic<bool> Remapped{false};
  // Phase 7 has finished: Remapped, and the held calls performed in order.
  void RemapDone();

  // --- Calls ----------------------------------------------------------------------------
  void RegisterRPC(DWORD kind, CLocalModule* module, qk_expr::CDataElementSection* section, qk::INT handle,
                   DWORD procedure, DWORD countWord, const qk_def::TValue* parameters);
  // Takes the call (state queued) into the call queue.
  void RegisterRPCElem(DWORD kind, CRPCServerStackElem* call);
  // Performs the queued calls whose kinds are in the mask (with kinds 4
  // and 5 once Remapped), in order; the others stay queued, in order, for
  // their own flush.
  void FlushRPCStack(DWORD mask);
  // Turns the call's by-reference parameters (wvFromReference) into
  // references to parameter stubs that hold their values, so that the
  // procedure can write them and the answer carries what they hold; the
  // number of stubs taken (ReleaseVarParameters gives them back once the
  // call is answered).
  DWORD WrapVarParameters(CRPCServerStackElem* call);
  void ReleaseVarParameters(DWORD count);
  DWORD ParameterStubs() const { return static_cast<DWORD>(stubs_.size()); }
  // Performs one call; the code (0, ecGenericInvokeFailure,
  // ecUnknownCalledInstrument or the procedure's).
  virtual DWORD PerformCall(CRPCServerStackElem* call);
  DWORD QueuedCalls();

  // --- History requests -------------------------------------------------------------------
  void RegisterGetDBData(CGetDBDataServerElem* request);
  // The database's answer to the request of that number: taken only while
  // the request waits for it.
  void dbServerNotify(qk_expr::TDENotifyKind kind, DWORD code, DWORD number, const qk_def::CUTC& first,
                      const qk_def::CUTC& last, qk_expr::CDataElement* element);
  // Processes the queued requests (number 0: all of them).
  void ProcessGetDBData(DWORD kind, DWORD number);
  // Takes the client's requests off the queue, waits until no request is
  // being processed, and frees them.
  void CancelHistoryOf(CClientDataStub* stub);
  DWORD QueuedHistoryRequests();

  // A remote section's history answer (message 1558, after
  // FinishHistoryBuffer, no lock held): the element's receivers of the kind
  // get the record through its engine.
  void dbClientNotify(qk_expr::CDataElement* element, qk_expr::TDENotifyKind kind, qk_expr::THistoryNotify& record);

  // --- Alarm notifications -----------------------------------------------------------------
  void RegisterAlarmNotification(CAlarmNotification* notification);
  void FlushAlarmNotification();
  // Delivers one notification through the engine of its compiler:
  // start and end records, the acknowledgements of kind 5 (one record per
  // confirmed alarm to the element it names) and the alarm events of kind
  // 4 (set-off and finish events in batches of at most five for one
  // element, confirmations alone); items that name no element of the
  // section are skipped.
  virtual void DeliverAlarmNotification(CAlarmNotification* notification);

  // Frees every queued entry; queued module calls whose callers are still
  // their module's clients are answered ecCallDiscardedByServer (the
  // others by nobody). Calls of kinds 4 and 5 are held again.
  void DoneProcessData();

 protected:
  // Reads and answers one history request (the lock not held); true when
  // it is finished.
  virtual bool ServeHistoryRequest(CGetDBDataServerElem* request, DWORD kind);
  // A time-range request: the element's range, or waiting for it.
  bool ServeTimeRange(CGetDBDataServerElem* request);
  // A table request: the window's passes; see work_queues.cpp.
  bool ServeTable(CGetDBDataServerElem* request);
  void FinishHistoryRequest(CGetDBDataServerElem* request);
  // The alarm events of a notification of kind 4.
  void DeliverAlarmEvents(qk_comp::CCompiler* engine, CAlarmNotification* notification);

 private:
  std::recursive_mutex lock_;
  TPost post_;
  std::thread::id gui_;
  std::deque<CRPCServerStackElem*> calls_;
  bool callWakeUpPending_ = false;
  std::deque<CGetDBDataServerElem*> history_;
  std::map<DWORD, CGetDBDataServerElem*> numbers_;
  DWORD nextNumber_ = 1;
  std::mutex idleLock_;
  std::condition_variable_any idle_;
  bool processing_ = false;
  std::deque<CAlarmNotification*> alarms_;
  // Parameter stubs (GUI thread): grown by kParameterStubsGrowth, the
  // first stubsUsed_ taken by calls being performed (nested calls take
  // and give back in stack order).
  struct TParameterStub;
  std::vector<TParameterStub*> stubs_;
  DWORD stubsUsed_ = 0;
  void FreeParameterStubs();
  bool alarmWakeUpPending_ = false;
};

}  // namespace qk_main
