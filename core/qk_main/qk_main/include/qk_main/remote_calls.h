// A remote call received by a local module (one record of the project
// manager's call queue) and the procedures a module has matched for its
// clients, with the declaration each was reported with.
//
// A call record keeps four parameter slots of its own and grows by four
// when a call has more; its values are owned and released by
// FreeRPCServerStackElem. The granted set remembers each (instrument
// handle, procedure id) that the module's procedure query answered, so
// that a call from a peer names only those.
//
// A call runs only while its caller may still be waiting for it: the
// caller gives a call up after kCallTimeoutMs and is told that its outcome
// is unknown (qk_err::ecCallOutcomeUnknown), and no call starts once its
// caller's time has run out. The server judges what it can see: a call
// that waited in this process longer than kCallRunWithinMs, or that was
// read within kCallTimeoutMs after the process stood still longer than
// kCallStandstillMs (stopped or starved: the call may have waited unseen
// all that while), is answered with ecCallDiscardedByServer and not run.
// The time a call spends on the network before it reaches this computer
// is bounded by the call clock, a data hint both ends of this system
// speak (kCallClockHintKind; a peer of the original protocol ignores a
// hint of a kind it does not know, and is served as before):
// - the caller asks for the server's clock once it is connected
//   (ccQuestion); the server answers with its tick count (ccServerClock),
//   and so it does every deadline it is given. Clock - arrival by the
//   caller's tick count, the largest such difference seen on the
//   connection, is never more than the true offset of the two clocks (an
//   answer cannot arrive before it was sent);
// - before each call the caller sends the call's deadline on the server's
//   clock (ccDeadline: the request id, its own tick count at the send plus
//   that difference plus kCallTimeoutMs), which is never later than the
//   end of the caller's wait; the server starts the call only while at
//   least kCallRunMarginMs remain to it.
// A difference taken from the two clocks' running rates over the seconds
// of a call is left out: computers' clocks drift by less than a
// millisecond in that time.
//
// Threads: a record is filled on the thread that delivers the client's
// requests and then handed to the GUI thread with the queue; the granted
// set takes its own lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "qk/types.h"
#include "qk_net/value.h"
#include "utilkit/list.h"

namespace qk_main {

using qk::DWORD;
using qk::INT;

class CLocalModule;
class CLogInADPHandler;

// The most parameters a peer may announce for one call: far above any
// procedure's, checked before anything is allocated.
inline constexpr DWORD kMaxCallParameters = 1024;
// Slots a record holds itself; larger calls grow by this many.
inline constexpr DWORD kBuiltInParameters = 4;
// How long a caller waits for a call's answer.
inline constexpr DWORD kCallTimeoutMs = 1000;
// A call starts within this after it was read, or not at all; a
// standstill of the process longer than kCallStandstillMs makes the calls
// read within kCallTimeoutMs after it suspect. Together they leave a
// quarter of the caller's wait to the procedure and the answer's way
// back.
inline constexpr DWORD kCallRunWithinMs = kCallTimeoutMs / 2;
inline constexpr DWORD kCallStandstillMs = kCallTimeoutMs / 4;
// The kind of a call received by a local module.
inline constexpr DWORD kCallOfModule = 2;
// A call with a deadline starts only while this much of its caller's wait
// remains: room for the procedure and the answer's way back.
inline constexpr DWORD kCallRunMarginMs = kCallTimeoutMs / 4;

// The call clock's data hint (above): its kind, and its forms, each a u32
// of the form followed by its u32 fields. The login hint is kind 1.
inline constexpr DWORD kCallClockHintKind = 0x100;
enum TCallClockHint : DWORD {
  ccQuestion = 1,     // the caller asks for the server's clock
  ccDeadline = 2,     // request id, deadline on the server's tick count
  ccServerClock = 3,  // the server's tick count as it sends the hint
};
inline constexpr DWORD kCallClockQuestionBytes = 4;
inline constexpr DWORD kCallDeadlineBytes = 12;
inline constexpr DWORD kServerClockBytes = 8;
// A deadline a call's caller sent before the call (the request id it
// names; a deadline of another call, or none, is not set).
struct TCallDeadline {
  bool Set = false;
  DWORD RequestId = 0;
  DWORD At = 0;  // the server's tick count
};

// States of a call record.
enum TRPCCallState : DWORD { rcsNew = 0, rcsStarted = 1, rcsParametersStored = 2, rcsQueued = 3 };

class CRPCServerStackElem final : public vlist::CListElem {
 public:
  DWORD Kind = kCallOfModule;
  DWORD State = rcsNew;
  CLogInADPHandler* Handler = nullptr;
  CLocalModule* Module = nullptr;
  void* Section = nullptr;
  DWORD RequestId = 0;
  INT ReceiverHandle = -1;
  DWORD MethodId = 0xFFFFFFFF;
  DWORD CountWord = 0;  // low 31 bits the parameters, bit 31 a result
  DWORD Capacity = 0;   // slots allocated outside the record (0: the built-in ones)
  qk_def::TValue BuiltIn[kBuiltInParameters] = {};
  qk_def::TValue* Parameters = BuiltIn;
  qk_def::TValue Result = {};
  // When the record was made (the tick count, ms): for a call from a
  // client, when it was read; and whether the process had stood still
  // just before (see above).
  std::uint64_t ReadAt = 0;
  bool ReadAfterStandstill = false;
  // The caller's deadline on this process's tick count, when it sent one.
  TCallDeadline Deadline;
  // The first fault of the values as they came (0: none): the call is
  // answered with it and never runs.
  DWORD Refusal = 0;

  // Stores the fields, grows the slots to the count rounded up to four
  // (new ones empty), stamps the record as made now; state started.
  void Init(DWORD kind, CLocalModule* module, void* section, CLogInADPHandler* handler, DWORD requestId, INT handle,
            DWORD method, DWORD countWord);
  DWORD Count() const;
  // Releases every value and the allocated slots.
  void Done();
};

// Ends and frees a record (null: nothing); the pointer becomes null.
void FreeRPCServerStackElem(CRPCServerStackElem*& call);

class CGrantedMethods {
 public:
  // declared: the signature the query reported for it ("Twice#R#R").
  void Grant(INT handle, DWORD method, const char* declared);
  bool Granted(INT handle, DWORD method) const;
  // The reported signature of a granted procedure; false when not granted.
  bool Declared(INT handle, DWORD method, std::string& declared) const;
  void Clear();

 private:
  mutable std::mutex lock_;
  std::map<std::pair<INT, DWORD>, std::string> granted_;
};

// Whether a call's values fit a declared signature: the count word's
// count equals the declared parameters, every announced value came, and
// each has the declared type, taken from a reference exactly where the
// parameter is `var`; a whole array never crosses the wire, so an array
// parameter is never matched. "n" takes any number, "*" any value. 0, or
// the caller's code: qk_err::ecBadNumberOfParametersReceived or
// qk_err::ecTypeMismatch.
DWORD CallMismatch(const char* declared, const CRPCServerStackElem& call);

}  // namespace qk_main
