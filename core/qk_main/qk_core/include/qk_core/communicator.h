// Time-step trackers, data communicators and communicated values.
//
// A time-step tracker is told by the runtime core of every phase of a time
// step. A data communicator is the tracker that joins the channel values of
// one data source (a driver, a remote data section) to the core: values are
// marked on it for input or output, the core issues the requests in its
// time-step cycle, the data source completes them on its own threads and
// notifies the communicator, and the communicator collects the results into
// the data elements, raises their data events, keeps statistics and logs
// communication errors.
//
// Ownership: a communicated value belongs to its data element (the
// element's communication memory); a communicator belongs to its data
// source and is registered with, and forgotten by, the core. The lists of a
// communicator link the values through their own fields: while Status bit
// 16 (input) or 17 (output) is set the list fields and the links are value
// memory indices (kNoIndex = none), afterwards pointers (0 = none).
//
// Threads: the data source calls NotifyInputFinalized,
// NotifyOutputFinalized, NotifyOOBData and DriverException from any
// thread; they only change Status bits 24-28 under the core's IOLock, post
// to the core's window and queue activations. Marking may come from any
// thread that stores values (ListLock guards the lists; callers that hold it
// pass locked). Everything else runs on the GUI thread.
//
// Errors: data source errors are stored per value and per communicator and
// logged once per value and code (qk_main::AddLogError), or once per
// collecting pass and code where the communicator tallies them (a remote
// section, which tells a loss once); the two memory overwrite
// codes and values that cannot be stored stop the application
// (qk_main::RuntimeError).
#pragma once

#include <atomic>
#include <cstdint>

#include "ipclink/wthread.h"
#include "qk/types.h"
#include "qk_core/host.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "utilkit/shared_bits.h"
#include "w32/sync.h"

namespace qk_expr {
class CDataElement;
class CExpressionEngine;
class CIdSection;
}

namespace qk_core {

using qk::BOOLEAN;
using qk::DWORD;
using qk::INT;
using qk::LONGLONG;
using qk::LPARAM;
using qk::LRESULT;
using qk::UINT;
using qk::ULONGLONG;
using qk::WPARAM;

class CCore;
class CDataCommunicator;

// A list link or list end in value memory index form: no value.
inline constexpr std::uintptr_t kNoIndex = 0xFFFFFFFFu;
// TimeoutMS of a value whose time-out was never set.
inline constexpr DWORD kTimeoutUnset = 0xFFFFFFFE;
// Sequence of a value never marked.
inline constexpr DWORD kNoStep = 0xFFFFFFFF;
// Index of a value that stands for its whole element.
inline constexpr INT kWholeElement = 0x7FFFFFFF;

// --- VStatus bits of a communicated value -------------------------------------
inline constexpr DWORD vsOutputMarked = 1u << 0;
inline constexpr DWORD vsOutputRequested = 1u << 1;
inline constexpr DWORD vsInputMarked = 1u << 2;
inline constexpr DWORD vsInputRequested = 1u << 3;
inline constexpr DWORD vsOutputTimedOut = 1u << 4;
inline constexpr DWORD vsOutputOK = 1u << 5;
inline constexpr DWORD vsOutputFailed = 1u << 6;
inline constexpr DWORD vsInputTimedOut = 1u << 7;
inline constexpr DWORD vsInputOK = 1u << 8;
inline constexpr DWORD vsInputFailed = 1u << 9;
inline constexpr DWORD vsOutputSent = 1u << 10;
inline constexpr DWORD vsInputSent = 1u << 11;
inline constexpr DWORD vsMarkedWhileRunning = 1u << 12;
// The last output went out and its outcome is unknown: no confirmation
// came (the data source's code tells why). Owned by the element side; the
// `status` attribute shows it as bit 4, a time-out.
inline constexpr DWORD vsOutputUnknown = 1u << 13;
inline constexpr DWORD vsPushed = 1u << 14;
inline constexpr DWORD vsInputError = 1u << 15;         // owned by the element side
inline constexpr DWORD vsOutputDone = 1u << 16;         // owned by the element side
inline constexpr DWORD vsValueWritten = 1u << 18;       // owned by the element side
inline constexpr DWORD vsAttributesWritten = 1u << 19;  // owned by the element side
inline constexpr DWORD vsChanged = 1u << 25;
inline constexpr DWORD vsErrorLogged = 1u << 26;
inline constexpr DWORD vsStartValid = 1u << 27;
inline constexpr DWORD vsInOutputList = 1u << 28;
inline constexpr DWORD vsInInputList = 1u << 29;
inline constexpr DWORD vsFixed = 1u << 30;
// Bits that marking for input / for output clears.
inline constexpr DWORD vsInputMarkClears = (1u << 8) | (1u << 9) | (1u << 12) | (1u << 14) | (1u << 15);
inline constexpr DWORD vsOutputMarkClears = (1u << 5) | (1u << 6) | (1u << 13) | (1u << 16) | (1u << 17);

// --- Status bits of a tracker (communicators) ------------------------------------
inline constexpr DWORD csOutputMarked = 1u << 0;
inline constexpr DWORD csOutputRequested = 1u << 1;
inline constexpr DWORD csInputMarked = 1u << 2;
inline constexpr DWORD csInputRequested = 1u << 3;
inline constexpr DWORD csInputIndexed = 1u << 16;
inline constexpr DWORD csOutputIndexed = 1u << 17;
inline constexpr DWORD csPushedUpdate = 1u << 18;
inline constexpr DWORD csPushedQueued = 1u << 19;
inline constexpr DWORD csInputListFull = 1u << 20;
inline constexpr DWORD csOutputListFull = 1u << 21;
inline constexpr DWORD csInCoreInputList = 1u << 22;
inline constexpr DWORD csInCoreOutputList = 1u << 23;
inline constexpr DWORD csInputPosted = 1u << 24;
inline constexpr DWORD csInputAgain = 1u << 25;
inline constexpr DWORD csOutputPosted = 1u << 26;
inline constexpr DWORD csOutputAgain = 1u << 27;
inline constexpr DWORD csOOBPosted = 1u << 28;
inline constexpr DWORD kCommunicatorInitialStatus = csInputIndexed | csOutputIndexed;

// --- Options bits of a tracker -------------------------------------------------------
inline constexpr DWORD coSendInput = 1u << 0;
inline constexpr DWORD coFetchInput = 1u << 1;
inline constexpr DWORD coSendOutput = 1u << 2;
inline constexpr DWORD coOutOfBand = 1u << 3;
// The core's step does not wait for the communicator's sent values: the
// step goes on at its own time, and each value is collected when its data
// source finishes it, in whichever step that is.
inline constexpr DWORD coKeepsPace = 1u << 4;
// The error lines of a collecting pass are handed to LogCommErrors together,
// one a code, when the pass ends (else each value's line is logged at once).
inline constexpr DWORD coTalliesErrorLines = 1u << 5;
inline constexpr DWORD coOwnDataLock = 1u << 30;
inline constexpr DWORD coCommunicator = 1u << 31;
inline constexpr DWORD kCommunicatorInitialOptions = 0x8000000F;

// Worker flags of Init: a thread of its own, or the calling thread.
inline constexpr DWORD kTrackerThreaded = vwthread::wfLargeThread;
inline constexpr DWORD kTrackerCallerThread = vwthread::wfCallerThread;

// Data events the communicators raise on elements.
inline constexpr DWORD deChange = 4;
inline constexpr DWORD deTimeout = 7;
inline constexpr DWORD deCommunicated = 8;

// The source name of the core's run-time errors.
inline constexpr char kCoreSourceName[] = "QuorvikLab Core";

// Length of a communicator's name text (characters, terminator apart).
inline constexpr DWORD kCommNameHigh = 63;

// One communicated element value. The value comes first (value memory is
// an array of these records and the engine reads the value where the
// record starts); the fields a marking and a request pass touch follow it
// close together, so those passes read little of each record; no padding.
struct CCommunicatedValue {
  qk_def::TValue Value{};                 // the value as transferred
  std::uintptr_t NextInput = 0;           // pointer or memory index
  std::uintptr_t NextOutput = 0;
  // Set and cleared by the GUI thread and, for a value a data source
  // finalizes (a remote section's answer), by a connection's thread: one
  // atomic word, so that neither loses the other's bits.
  utilkit::TSharedBits VStatus = 0u;
  DWORD Sequence = kNoStep;               // low 32 bits of the step that marked it for input
  ULONGLONG Requests = 0;
  LONGLONG RequestStart = 0;              // counter stamps and tick sums
  LONGLONG LastDone = 0;
  qk_expr::CDataElement* Element = nullptr;
  INT Index = 0;                          // element index, kWholeElement for the whole element
  DWORD ChangeMark = 0;                   // moved by the element's store when the value changes
  DWORD TimeoutMS = 0;
  DWORD Aux = 0;                          // the data source's status word of the value (qos)
  DWORD LastError = 0;
  DWORD RecentCompletions = 0;
  ULONGLONG InTime = 0;
  qk_def::TUTCStamp TimeStamp{qk_def::kNoTime, 0, 0, 0};
  LONGLONG TotalTime = 0;
  LONGLONG RecentTime = 0;
  ULONGLONG Completions = 0;

  // Prepares a record for use (construction in place).
  void Reset() { *this = CCommunicatedValue{}; }
};

// The values of a collecting pass whose failure with one code (0: their
// recovery after a logged error) is to be logged: the first of them, how
// many, and all of them (in the order they came; the pass owns them).
struct TCommErrorLine {
  DWORD Code = 0;
  CCommunicatedValue* Value = nullptr;
  DWORD Items = 0;
  CCommunicatedValue* const* Values = nullptr;
};

// A tracker of time steps.
class CTimeStepTracker : public vwthread::CWorker {
 public:
  std::atomic<DWORD> Status{0};
  DWORD Options = 0;
  // Set by registration, cleared when forgotten; data source threads read it.
  std::atomic<CCore*> Core{nullptr};
  DWORD Reserved = 0;
  // Ticks spent in calls made for this tracker: added on the GUI thread and
  // on the threads of data sources that finish requests, so atomic.
  std::atomic<LONGLONG> UsedTime{0};

  // Sets the worker up: on a thread of its own when threaded, else with its
  // window on the calling thread.
  DWORD Init(bool threaded);
  void Done() override;

  virtual void TimeStepBegin() {}
  virtual void DataPrepared() {}
  virtual void DataMeasured(bool timedOut) { (void)timedOut; }
  virtual void DataWritten(bool timedOut) { (void)timedOut; }
  // Wakes the core (not directly) with the two flags.
  virtual void WakeUp(bool recheck, bool async);
  virtual void TimeStepEnd() {}
  // Low 32 bits of the core's step number (0 without a core).
  virtual DWORD CurrentSequenceNumber();

  // Adds the ticks since stamp (stamp := now) to UsedTime and to the core's
  // tracker time, and to its idle work time while the timing thread waits.
  void iIncrementStatistics(LONGLONG& stamp);
};

// A data communicator: the base of the driver and remote-client ones.
class CDataCommunicator : public CTimeStepTracker {
 public:
  w32::CRITICAL_SECTION ListLock{};
  w32::CRITICAL_SECTION* DataLock = nullptr;  // own (Options bit 30) or the data source's
  CDataCommunicator* NextInput = nullptr;     // links of the core's communicator lists
  CDataCommunicator* PrevInput = nullptr;
  CDataCommunicator* NextOutput = nullptr;
  CDataCommunicator* PrevOutput = nullptr;
  std::uintptr_t InputHead = kNoIndex;
  std::uintptr_t InputTail = kNoIndex;
  std::uintptr_t OutputHead = kNoIndex;
  std::uintptr_t OutputTail = kNoIndex;
  struct TExceptionNode {
    TExceptionNode* Next;
    DWORD InstrumentIndex;
  };
  TExceptionNode* ExceptionHead = nullptr;
  TExceptionNode* ExceptionTail = nullptr;
  DWORD LastInputError = 0;
  CCommunicatedValue* LastInputErrorValue = nullptr;
  ULONGLONG InputMarks = 0;
  ULONGLONG InputsInTime = 0;
  ULONGLONG InputErrors = 0;
  LONGLONG LastInputDone = 0;
  LONGLONG InputTime = 0;
  ULONGLONG InputsDone = 0;
  DWORD Reserved2[2] = {0, 0};
  DWORD LastOutputError = 0;
  CCommunicatedValue* LastOutputErrorValue = nullptr;
  ULONGLONG OutputMarks = 0;
  ULONGLONG OutputsInTime = 0;
  ULONGLONG OutputErrors = 0;
  LONGLONG LastOutputDone = 0;
  LONGLONG OutputTime = 0;
  ULONGLONG OutputsDone = 0;
  ULONGLONG Reserved3 = 0;
  // The engine whose value memory the indexes of its lists name: the one
  // of the module whose driver entry or remote section made it (set by the
  // maker before it marks anything; null: the element services choose).
  // Each module's communicators thus resolve in their own module.
  qk_expr::CExpressionEngine* ValueMemory = nullptr;

  CDataCommunicator();
  ~CDataCommunicator() override;

  // Worker on the calling thread, the list lock, and an own data lock or
  // the data source's shared one.
  DWORD Init(bool ownDataLock, w32::CRITICAL_SECTION* sharedLock);
  // Frees the exception nodes and the locks it owns, then the tracker's Done.
  void Done() override;
  // Handles the finalization messages posted to its own window.
  bool ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // --- Operations of the concrete communicators (defaults of the base) ----------
  virtual void GetName(DWORD high, char* buffer);
  virtual bool GetCorrespondingSection(qk_expr::CIdSection*& section);
  virtual bool GetErrorCodeText(DWORD code, DWORD high, char* buffer);
  // Marks a run of values for the next input cycle, each as
  // MarkInputOrQueueNotify marks one: values[i] is the value at value memory
  // index firstMemIndex + i (kNoIndex: the values have no index; a null
  // entry is no value and is passed over). The run shares one step number,
  // and one ListLock when the caller does not hold it. Answers how many
  // values were newly marked. The one marking operation that data sources
  // override.
  virtual DWORD MarkInputs(CCommunicatedValue* const* values, DWORD firstMemIndex, DWORD count, bool wakeCore,
                           bool force, bool locked);
  virtual bool InputRequestStart() { return true; }
  virtual void InputRequest(CCommunicatedValue* value) { (void)value; }
  virtual void InputRequestCompleted() {}
  virtual bool InputFinalized(CCommunicatedValue* value, DWORD& error);
  virtual bool InputOOBDataQuery(DWORD& position, DWORD& channel);
  virtual bool GetInput(DWORD& error, qk_def::TValue& value, CCommunicatedValue* communicated);
  virtual bool MarkOutput(CCommunicatedValue* value, DWORD memIndex, bool wakeCore, bool locked);
  virtual bool OutputRequestStart() { return true; }
  virtual bool OutputRequest(DWORD& error, CCommunicatedValue* value, bool flag);
  virtual void OutputRequestCompleted() {}
  virtual bool OutputFinalized(CCommunicatedValue* value, DWORD& error);

  // --- Called by the element and the core -------------------------------------------
  // Marks a value (or the one at memIndex in value memory) for the next
  // input cycle (MarkInputs of one value); see the marking rules in
  // communicator.cpp.
  bool MarkInputOrQueueNotify(CCommunicatedValue* value, DWORD memIndex, bool wakeCore, bool force, bool locked);
  bool MarkInput(CCommunicatedValue* value, DWORD memIndex, bool locked);
  void ResolveLists();
  void IssueInputRequests(bool started);
  void IssueOutputRequests(bool started);
  bool ProcessInputFinalized(bool duringRequest, bool collectRequested, DWORD& minTimeout, DWORD& maxTimeout);
  bool ProcessOutputFinalized(bool duringRequest, bool collectRequested, DWORD& minTimeout, DWORD& maxTimeout);
  void InputTimedOut();
  void OutputTimedOut();
  void ProcessOOBData();

  // --- Called from the data source's threads ------------------------------------------
  void NotifyInputFinalized();
  void NotifyOutputFinalized();
  bool NotifyOOBData();
  bool DriverException();

  void RegisterExceptionInstrument(DWORD instrumentIndex);
  // Remote data sections.
  void RepeatInputRequests(bool locked);
  void BeginPushedUpdate();
  bool QueuePushedValue(CCommunicatedValue* value);
  void EndPushedUpdate();

  void GetNameString(char (&name)[kCommNameHigh + 1]);

  // The first value of a list and the value after v, whatever form the list
  // is in (index form is looked up in value memory).
  CCommunicatedValue* FirstInput();
  CCommunicatedValue* FirstOutput();
  CCommunicatedValue* NextInputOf(const CCommunicatedValue* v);
  CCommunicatedValue* NextOutputOf(const CCommunicatedValue* v);

  // Writes the error line of a value to the error log; code 0, the value's
  // recovery after a logged error, goes to the message log. A line that
  // stands for more items than the value names their count.
  void LogCommError(CCommunicatedValue* value, DWORD error, DWORD items = 1);
  // The error lines of a collecting pass of a communicator with
  // coTalliesErrorLines, in the order their codes first came: each logged
  // with LogCommError unless a data source tells its losses otherwise.
  virtual void LogCommErrors(const TCommErrorLine* lines, DWORD count);
  // Collects one finalized input / output value; FALSE when the data
  // source has not finished it. stamp: the counter when the call into the
  // data source starts; moved to its end (calls made one after another
  // share their stamps).
  bool FinalizeInputValue(CCommunicatedValue* value, LONGLONG& stamp);
  bool FinalizeOutputValue(CCommunicatedValue* value, LONGLONG& stamp);
  // Fetches a finalized input into its element and raises its events.
  void GetInputValue(CCommunicatedValue* value);
  void GetInputValue(CCommunicatedValue* value, LONGLONG& stamp);
  void MarkInputError(CCommunicatedValue* value, DWORD error);
};

// The work of CElementServices::StoreInputs over the per-value operations
// of the services s: the base runs it over its virtual operations, and a
// final services class runs it over its own, which then bind directly.
// Value by value in the order of the run: the value read is stored (when
// there is one; a changed ChangeMark sets VStatus bit 25), then data event 8
// and, when bit 25 is set, data event 4 (bit 25 cleared). Stops at a value
// its element refuses, before that value's events: answers its position,
// with the element's message in err; answers count when the run is done.
template <class Services>
DWORD StoreInputRun(Services& s, TCollectedInput* run, DWORD count, DWORD errHigh, char* err) {
  for (DWORD i = 0; i < count; ++i) {
    TCollectedInput& in = run[i];
    CCommunicatedValue* v = in.Record;
    if (in.Read) {
      const DWORD mark = v->ChangeMark;
      err[0] = 0;
      if (!s.StoreValue(v->Element, v->Index, in.Value, errHigh, err)) return i;
      if (v->ChangeMark != mark) v->VStatus |= vsChanged;
    }
    s.NotifyDataEvent(v->Element, deCommunicated, v->Index, 0);
    if (v->VStatus & vsChanged) {
      v->VStatus &= ~vsChanged;
      s.NotifyDataEvent(v->Element, deChange, v->Index, 0);
    }
  }
  return count;
}

// Writes the status text of a communicated value (see FormatElementStatus
// in status_text.cpp): "element: NAME, kód: " when withName, then
// "element OK (0)" or the code's text with its origin and number. A code
// of the system's own (a server's answer, say) without a driver's text
// reads as the system's error: its message, origin "systém".
void FormatElementStatus(bool withName, qk_expr::CDataElement* element, INT index, DWORD code, bool haveText,
                         bool decimal, DWORD high, char* text);

}  // namespace qk_core
