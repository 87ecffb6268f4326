// The client side of a module served elsewhere: the remote module, which
// matches the instruments and procedures an application calls against the
// server's local module and then carries each call there and its answer
// back; the record of one call in flight; the table that gives every call
// its 32-bit request id; and the code callback interface through which
// the connection's answers reach the module.
//
// A call travels to the server as its request id, never as an address:
// the table hands out ids that are not in use (0 is never given) and
// answers only for ids it lists, so that a late, stale or invented id from
// a peer finds nothing. Matching runs once per connection; the server's
// instrument and procedure handles it stores are valid until the
// connection ends.
//
// Ownership: the module owns its connection handler (the remote element's
// rule), its instrument administrator, its remote call handler, its
// callback interface, its serializers and its call table (all made by
// Init and released by Done: the manager's tree ends elements without
// their destructors). A call record belongs to the thread that made it
// (cliCall); the table only lists it.
//
// Threads: matching and the phases run on the manager's window thread;
// cliCall runs on the thread that performs the application's procedures
// and blocks it for at most kCallTimeoutMs; answers arrive on the
// connection's thread. The table's lock orders the caller's taking out of
// a record against the answer's writing and signalling, so an answer never
// touches a record its caller has taken. Errors: status codes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "qk/types.h"
#include "qk_comp/administrator.h"
#include "qk_main/elements.h"
#include "qk_main/remote_calls.h"
#include "qk_main/serializers.h"
#include "qk_net/adphandler.h"
#include "qk_net/value.h"
#include "qk_sys/remote_calls.h"
#include "w32/handle.h"
#include "w32/errors.h"

namespace qk_main {

class CRemoteModule;

// The code a call returns at once while its handler has no connection
// (the server is lost and not found again yet; the socket's code).
inline constexpr DWORD kCallNotConnected = w32::WSAENOTCONN;
// A call that went out and got no answer, within kCallTimeoutMs or before
// its connection ended, returns qk_err::ecCallOutcomeUnknown: the server
// may have run it or not. Every other error of a call means it did not run.
// A method answer's text keeps this many characters; one part's remote
// name keeps kRemoteNameHigh of them.
inline constexpr DWORD kMethodAnswerHigh = 1023;
inline constexpr DWORD kRemoteNameHigh = 127;
// The parts of a method answer, separated by kMethodPartSeparator; a part
// of kMethodPartNoName has a handle and no name.
inline constexpr DWORD kMethodParts = 4;
inline constexpr char kMethodPartSeparator = ':';
inline constexpr char kMethodPartNoName[] = ".";
// Report kinds of a failed instrument and procedure match.
inline constexpr DWORD kReportInstrumentMatch = 5;
inline constexpr DWORD kReportMethodMatch = 6;
// The flag of an instrument entry the server has matched.
inline constexpr DWORD kInstrumentMatched = 1u << 29;

// States of a call record.
enum TRPCClientCallState : DWORD {
  ccsNew = 0,
  ccsWaiting = 1,
  ccsAbandoned = 2,  // the wait timed out
  ccsLost = 3,       // the connection ended before the answer
  ccsAnswered = 4,   // the answer came while the caller waited
};

// One call in flight.
class CRPCClientStackElem {
 public:
  DWORD State = ccsNew;
  DWORD InstrumentHandle = 0xFFFFFFFF;
  DWORD MethodHandle = 0xFFFFFFFF;
  DWORD ParameterCount = 0;  // bit 31 is not part of the count
  qk_def::TValue* Parameters = nullptr;     // the caller's
  qk_def::TValue* PReturnValue = nullptr;   // the caller's; null: no result wanted
  // One value for each parameter the answer may write back: a fresh one
  // for each by-reference parameter that was sent, else unused.
  std::vector<qk_def::TValue> Buffers;
  std::vector<std::uint8_t> HasBuffer;
  w32::HANDLE Event = nullptr;  // auto-reset, signalled when the answer is complete
  DWORD Result = 0;             // the answer's result (state ccsAnswered)

  // Fills the fields and creates the event.
  void Init(DWORD instrument, DWORD method, DWORD count, qk_def::TValue* parameters, qk_def::TValue* result);
  // Releases the buffers, signals and closes the event.
  void Done();
  DWORD Count() const { return ParameterCount & kCallCountMask; }
};

// The request ids of the calls in flight. Ids are 32-bit, never 0 and
// never one still listed; an id is free again once its record is taken.
// Thread-safe.
class CRPCCallTable {
 public:
  // Lists the record under a new id; false when every id is in use.
  bool Add(CRPCClientStackElem* call, DWORD& id);
  // Takes the record of the id out of the table: null for an id not listed.
  CRPCClientStackElem* Take(DWORD id);
  // Runs fn(record) under the lock when the id is listed; false otherwise.
  template <class F>
  bool With(DWORD id, F&& fn) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = calls_.find(id);
    if (it == calls_.end()) return false;
    fn(*it->second);
    return true;
  }
  // Runs fn(record) on every listed record under the lock.
  template <class F>
  void ForEach(F&& fn) {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& [id, call] : calls_) fn(*call);
  }
  DWORD Pending() const;

 private:
  mutable std::mutex lock_;
  std::unordered_map<DWORD, CRPCClientStackElem*> calls_;
  DWORD next_ = 1;
};

// The instruments a remote module's application calls: entries of the
// module's own administrator, made by the compiler when it registers a
// receiver of the imported module. The entries, in the administrator's
// order, are what the module asks the server to match.
class CRemoteInstrumentAdministrator : public qk_comp::CInstrumentAdministrator {
 public:
  CRemoteInstrumentAdministrator() : qk_comp::CInstrumentAdministrator(nullptr) {}
  void Entries(std::vector<qk_comp::CInstrumentsTreeElem*>& out);
  // An exception to an instrument of the remote module goes to its server
  // (PSelfModule's connection) with the instrument's server handle; an
  // instrument the server has not matched has no handle and gets none.
  // Any handle that is not a remote entry is a broken precondition.
  void Exception(qk::INT handle, qk_vinst::CInstrument* self, DWORD reasons, DWORD delayMs, bool locked) override;
};

// The code answers of a remote module's connection, forwarded to the
// module (any thread).
class CClientCallbackCodeInterface : public qk_clnt::CADPCallbackInterface {
 public:
  CRemoteModule* Module = nullptr;
  void Init(CRemoteModule* module) { Module = module; }
  void Done() override;

  DWORD cbOpened(DWORD handle, DWORD openWord, DWORD options) override;
  DWORD cbClosed(qk::BYTE flag, bool release, DWORD reason) override;
  DWORD cbConnected(DWORD result, DWORD state) override;
  DWORD cbDisconnected(qk::BYTE flag, DWORD reason) override;
  DWORD cbiStartQueryInstrumentsResponse(DWORD userId) override;
  DWORD cbiQueryInstrumentsResponse(qk_clnt::CChunkedStream* results) override;
  DWORD cbiQueryInstrumentsResponseDone(DWORD result) override;
  DWORD cbiStartQueryMethodsResponse(DWORD userId) override;
  DWORD cbiQueryMethodsResponse(qk_clnt::CChunkedStream* results) override;
  DWORD cbiQueryMethodsResponseDone(DWORD result) override;
  DWORD cbiCall(DWORD callId, DWORD result) override;
  DWORD cbiStartCall(DWORD callId) override;
  DWORD cbiStoreCallParameters(DWORD callId, qk_clnt::CValueArrayStream* values, qk_clnt::CCommonStream* blob) override;
  DWORD cbiFinishCall(DWORD callId, DWORD result) override;
  DWORD cbDataHint(DWORD kind, const qk::BYTE* bytes, DWORD count) override;
};

class CRemoteModule;

// The imported module section's record of its remote module: it answers
// the module's instruments.
class CModuleSectionLink final : public CRemoteElementLink {
 public:
  explicit CModuleSectionLink(CRemoteModule* module);
  qk_comp::CInstrumentAdministrator* GetInstruments() override;
};

class CRemoteModule : public CRemoteElement, public qk_sys::IRemoteCallModule, public qk_comp::IModuleLink {
 public:
  CRemoteModule() : Link(this) {}
  // The section's record of this module (its PRemoteSection from Init to
  // Done).
  CModuleSectionLink Link;
  CRemoteInstrumentAdministrator* Instruments = nullptr;  // owned
  qk_sys::CRemoteCallHandler* CallHandler = nullptr;      // owned
  CClientCallbackCodeInterface* Callback = nullptr;       // owned
  CRPCNameSerializer* Names = nullptr;                    // owned
  CRPCClientValueSerializer* Values = nullptr;            // owned
  CRPCCallTable* Calls = nullptr;                         // owned

  // The remote element's Init, then the parts above; the administrator
  // takes the compiler and this module; the section's record is Link.
  void Init(CProjectManager* manager, CProjectElement* owner, qk_expr::CDataElementSection* section);
  // Takes the section's record back, releases every waiting call, then
  // the parts, then the element.
  void Done() override;
  TProjectElementKind GetKind() override { return pekRemoteModule; }
  void* GetInstruments() override { return Instruments; }
  // The instruments the application calls: without any the module has
  // nothing to connect.
  DWORD NumberOfElements() override;

  // A call of the application (the remote call handler's): the server's
  // instrument and method handles, the parameters and the result (null:
  // none wanted). 0, or the error of a failed sending; the server's code
  // when it answered with one (it did not run the call then, but for
  // qk_err::ecCallOutcomeUnknown: it ran the call and could not hand its
  // change to its passive copy); qk_err::ecCallOutcomeUnknown after the
  // time-out (the result and by-reference parameters then unchanged; the
  // server starts no call after its caller's deadline:
  // qk_main/remote_calls.h), and a server that has answered nothing for
  // the input time-out is then left as lost (the opening goes on to the
  // next server of the list), and when the connection ended during the
  // wait; ecNoNextServerAvailable, nothing sent, while the module has no
  // server (a bare handler).
  DWORD cliCall(DWORD instrument, DWORD method, DWORD count, qk_def::TValue* parameters, qk_def::TValue* result);
  DWORD cliException(DWORD code, DWORD flags, DWORD detail);

  // qk_sys::IRemoteCallModule: a result is wanted when the server matched
  // the method with a result part.
  DWORD cliCall(qk::INT remoteInstrumentId, DWORD remoteMethodId, DWORD argumentCount, qk_def::TValue* arguments,
                qk_def::TValue& result) override;
  // Until a server has answered the methods query a module that may run
  // without its server binds its calls as they are written; a call
  // without the server's id fails as a call without a server does, or
  // with 0xE1201509 once a server answered, and counts as a failed remote
  // call (the expression fails, the application runs on).
  bool BindsBeforeItsServer() override;
  DWORD UnmatchedCallCode() override;
  // qk_comp::IModuleLink.
  qk_comp::CInstrumentAdministrator* GetAdministrator() override { return Instruments; }
  void GetModuleId(DWORD high, char* buf) override;
  qk_vinst::CInstrument* GetCallHandler() override { return CallHandler; }
  DWORD AddMethod(DWORD high, const char* name) override;

  // Matching (the opening's connect step) and its answers.
  DWORD DoRemapInstruments();
  DWORD DoRemapRPC();
  DWORD cbiStartQueryResponse();
  DWORD cbiQueryInstrumentsResponse(qk_clnt::CChunkedStream* stream);
  DWORD cbiQueryInstrumentsResponseDone(DWORD result);
  DWORD cbiQueryMethodsResponse(qk_clnt::CChunkedStream* stream);
  DWORD cbiQueryMethodsResponseDone(DWORD result);
  // Answers of a call.
  DWORD cbiStoreCallParameters(DWORD callId, qk_clnt::CValueArrayStream* stream, qk_clnt::CCommonStream* blob);
  DWORD cbiFinishCall(DWORD callId, DWORD result);
  // The server's data hints (connection thread): its clock
  // (qk_main/remote_calls.h); other kinds are ignored.
  DWORD cbDataHint(DWORD kind, const qk::BYTE* data, DWORD length);

  // The instruments and methods sent for matching, in the order sent.
  const std::vector<qk_comp::CInstrumentsTreeElem*>& SentInstruments() const { return sentInstruments_; }

 protected:
  DWORD rhmCreateClient(DWORD kind, qk_clnt::CADPHandler*& handler) override;
  DWORD rhmQuerySection(std::uint32_t address, std::uint32_t mask, const char* module, const char* section,
                        void*& remoteObject) override;
  DWORD rhmOpenLocalServer() override;
  DWORD rhmServerOpened() override;
  bool rhmIsOpened() override;
  DWORD rhmConnect() override { return DoRemapInstruments(); }
  // Connected: the server's clock is asked for (qk_main/remote_calls.h).
  DWORD rhmServerConnected(DWORD result, DWORD kind) override;
  DWORD rhmDisconnected(bool closedByServer, bool terminated, DWORD code) override;
  DWORD rhmClosed(bool closedByServer, bool terminated, DWORD code) override;
  // Reports a failed match of the named item (report kind, code): in a
  // run once for each server until a match with it goes through, not at
  // every poll; a compile's warning each time.
  virtual void ReportMatchFailure(DWORD kind, DWORD code, const char* name);

 private:
  // Every waiting call ends, its outcome unknown; the server's clock is
  // forgotten with its connection.
  void ReleaseWaitingCalls();
  // The call's deadline on the server's clock goes out before the call,
  // when the server's clock is known (sentAt: the caller's tick count).
  void SendDeadline(DWORD id, DWORD sentAt);
  // The server's clock on this connection: the largest difference of its
  // tick count and this element's at its arrival (qk_main/remote_calls.h),
  // valid while clockKnown_ (written on the connection's thread, read by
  // callers).
  std::atomic<bool> clockKnown_{false};
  std::atomic<DWORD> clockOffset_{0};
  // A call the server left unanswered for kCallTimeoutMs (the caller's
  // thread): whether the server has now answered nothing for the input
  // time-out, counted from the oldest call it left unanswered since its
  // last answer (sentAt: when this call went out; answersAtSend: answers_
  // then). Such a server is lost, as a silent server of a section is.
  bool SilentSince(DWORD sentAt, std::uint64_t answersAtSend);
  // Answers of the server to any call, late ones too (connection thread):
  // an answer ends a silence.
  std::atomic<std::uint64_t> answers_{0};
  // The silence under way: answers_ when it began (kNoSilence: none), and
  // when its first unanswered call went out.
  static constexpr std::uint64_t kNoSilence = ~std::uint64_t{0};
  std::atomic<std::uint64_t> silenceAnswers_{kNoSilence};
  std::atomic<DWORD> silenceSince_{0};
  bool SendParameters(CRPCClientStackElem& call, DWORD id, DWORD& result);
  std::vector<qk_comp::CInstrumentsTreeElem*> sentInstruments_;
  std::vector<qk_sys::CMethodTreeElem*> sentMethods_;
  // The match failures the log told since the last match that went
  // through: server, kind, code and item (connection thread).
  std::vector<std::string> matchFailuresTold_;
  // A server answered the methods query (connection thread; read by the
  // compiler).
  std::atomic<bool> methodsAnswered_{false};
  // (instrument handle, method handle) of the matched methods with a
  // result part; guarded by wantsLock_ (calls come from another thread).
  std::mutex* wantsLock_ = nullptr;
  std::unordered_map<std::uint64_t, bool>* wantsResult_ = nullptr;
};

}  // namespace qk_main
