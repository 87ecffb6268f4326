// The system instrument: the one object per compiled application behind the
// five built-in names `system`, `core`, `files`, `printer` and `date`, its
// table of 212 procedures in six groups, how a call is resolved through
// the name it uses, the dispatch into which the procedure groups register
// their bodies, and the completion of asynchronous name look-ups.
//
// Ownership: the compiler makes one CSystem through the instrument manager
// and ends it with DestroyInstrument; whoever needs a system class's
// procedure list makes one the same way and sets ClassHandle. A CSystem
// owns its call parameters and values and its pending look-up records.
// Threads: the GUI thread only; the resolver answers by posting messages
// 1209 and 1218 to the peer window. Errors: GetIdOfName reports withdrawn
// procedures and calls of another group through `system` as compile
// messages of the instrument; Invoke of a procedure whose body is not
// registered fails the call with a message that names it.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_expr/convert.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"

namespace qk_expr {
class CDataElement;
}
namespace qk_desc {
class CProcedureEnumerator;
}

namespace qk_sys {

using qk::DWORD;
using qk::INT;

// --- The procedure table -----------------------------------------------------------------
inline constexpr DWORD kProcedureCount = 212;
inline constexpr DWORD kProcedureSignatureHigh = 63;       // a record's signature
inline constexpr DWORD kParameterNamesHigh = 255; // a record's parameter names
inline constexpr DWORD kNoProcedure = 0xFFFFFFFF; // GetIdOfName: nothing fits
// The last id that runs a procedure; ids above it (the withdrawn group)
// do nothing and succeed.
inline constexpr DWORD kLastRunningId = 209;

// Record flags.
inline constexpr DWORD pfWithdrawn = 1u << 0;
inline constexpr DWORD pfHidden = 1u << 1;  // left out of DescribeProcedures

// Groups, numbered after the system class entries they serve (7 to 11)
// and the withdrawn group 12.
inline constexpr DWORD kGroupSystem = 7;
inline constexpr DWORD kGroupCore = 8;
inline constexpr DWORD kGroupFiles = 9;
inline constexpr DWORD kGroupPrinter = 10;
inline constexpr DWORD kGroupDate = 11;
inline constexpr DWORD kGroupWithdrawn = 12;
inline constexpr DWORD kFirstGroup = kGroupSystem;
inline constexpr DWORD kLastGroup = kGroupWithdrawn;

struct TSystemProcedure {
  DWORD Flags;
  const char* Signature;
  const char* ParameterNames;  // blank-separated, the result unnamed
};

struct TProcedureGroup {
  DWORD FirstId;
  DWORD LastId;
  const char* Instrument;  // the name the group is served under
};

// The record of an id (below kProcedureCount).
const TSystemProcedure& SystemProcedure(DWORD id);
// The descriptor of a group (kFirstGroup to kLastGroup).
const TProcedureGroup& ProcedureGroup(DWORD group);
// The group an id belongs to; 0 for an id outside the table.
DWORD GroupOfId(DWORD id);
// True for the five names the system instrument serves (exact). A peer's
// query for an instrument of the module answers these as unknown: they
// carry the application's own powers.
bool IsSystemInstrumentName(DWORD high, const char* name);

// --- Messages of the peer window ---------------------------------------------------------
inline constexpr qk::UINT kMsgAddressLookupDone = 1209;
inline constexpr qk::UINT kMsgNameLookupDone = 1218;

// --- Instrument flags ------------------------------------------------------------------
// A system instrument records the name it is addressed through.
inline constexpr DWORD kSystemInstrumentOption = qk_vinst::ioRemembersReceiver;
// The instrument has no visual part.
inline constexpr DWORD kNoVisualPartOption = qk_vinst::ioInvisible;

// The base of the built-in system instruments: it keeps the class element
// (the administrator's entry handle) of the name the current call uses.
class CAbstractSystemInstrument : public qk_vinst::CInstrument, public qk_vinst::IAddressedReceiver {
 public:
  CAbstractSystemInstrument();
  // The administrator's entry of the name used, or -1 for none.
  INT ClassElement = -1;
  void SetCurrentReceiver(INT handle) override { ClassElement = handle; }
  // The recorded element's flags word; 0 when none is recorded.
  DWORD ClassElementFlags() const;
};

class CSystem;

// One call of a system procedure as the procedure bodies see it. Result is
// null when the call uses no result.
struct TSystemCall {
  CSystem* Self;
  DWORD Id;
  qk_def::TValue* Params;
  qk_def::TValue* Result;
  DWORD ErrHigh;
  char* ErrBuf;
};

// A procedure body: true unless the call itself fails (with a message in
// ErrBuf). Bodies are registered once per process for the ids they serve;
// several ids may share one body and tell their forms apart by Id.
using TSystemProcedureBody = bool (*)(TSystemCall& call);
// Registers the body of ids first to last (within 0 to 209); null removes
// them. Returns false for a range outside the table. Call it before any
// application runs (module initialisers).
bool RegisterProcedureBody(DWORD first, DWORD last, TSystemProcedureBody body);
TSystemProcedureBody GetProcedureBody(DWORD id);

// A name look-up that waits for its answer.
struct TLookupRecord final : public vlist::CListElem {
  vdstr::TDStringA* HostName = nullptr;
  DWORD Address = 0xFFFFFFFF;  // network byte order; all bits set: none
  qk_expr::CDataElement* Target = nullptr;
  INT TargetIndex = 0;
  DWORD Serial = 0;  // what lParam of the answer carries
};

// Writes an answer into a record's target: the address answer as dotted
// text into a string element ("0.0.0.0" for none), else as a number in
// host byte order (0 for none); the name answer is the host name, or the
// address answer when the name is empty.
void WriteAddressAnswer(TLookupRecord& record, void* caller);
void WriteNameAnswer(TLookupRecord& record, void* caller);

class CSystem : public CAbstractSystemInstrument {
 public:
  static constexpr DWORD kCallSlots = 32;

  CSystem();

  // The system class whose procedures DescribeProcedures lists (7 to 11,
  // as handles of the class table); -1 none.
  DWORD ClassHandle = 0xFFFFFFFF;
  // DebugInvoke's parameters and values.
  qk_expr::TParameter CallParameters[kCallSlots]{};
  qk_def::TValue CallValues[kCallSlots]{};
  // TLookupRecord elements waiting for their answer.
  vlist::CList PendingLookups;

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  // Mouse and key events made for this instance (the input injection
  // procedures make them) are routed as the user's input would be: to the
  // window and view under the mouse position (screen coordinates), keys to
  // the selected view. Other events go to the instrument's own handling.
  void ReceiveEvent(vcore::TEvent* event) override;
  void Done() override;
  // With bit 3 of flags: every procedure of the class handle's group that
  // is not hidden, through the enumerator.
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* errText) override;
  // The dispatch itself, with the result optional (null: none used).
  bool InvokeProcedure(DWORD id, qk_def::TValue* params, qk_def::TValue* result, DWORD errHigh, char* errBuf);

  // --- Pending look-ups (the look-up procedures start them) -------------------------------
  // A new record for a target (not yet pending; the caller owns it).
  TLookupRecord* NewLookup(qk_expr::CDataElement* target, INT index);
  // Makes the record pending; the serial to post with the answer.
  DWORD AddPendingLookup(TLookupRecord* record);
  // Frees a record and its host name (not pending).
  static void FreeLookup(TLookupRecord* record);
  // Releases DebugInvoke's 32 parameters.
  void ReleaseCallParameters();

 private:
  DWORD nextSerial_ = 1;
  TLookupRecord* TakePending(DWORD serial);
};

}  // namespace qk_sys
