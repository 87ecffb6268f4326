// The system instrument: resolution of calls through the name they use,
// the procedure list, the dispatch into the registered bodies and the
// completion of asynchronous name look-ups.
#include "qk_sys/system.h"

#include <cstring>
#include <string>

#include "ipclink/resolve.h"
#include "qk/cp1250.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_desc/procedures.h"
#include "qk_expr/element.h"
#include "qk_expr/signature.h"
#include "qk_serv/instrument_manager.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vview.h"
#include "w32/winsock.h"

namespace qk_sys {

namespace {

const char* const kWithdrawnCall = "Volání zastaralé systémové procedury nezpůsobí žádnou činnost."_cz;
const char* const kObsoletePrefix = "Procedura system.";
const char* const kObsoleteMiddle = " je zastaralá, použijte stejnou metodu systémového přístroje "_cz;
const char* const kNotAvailablePrefix = "Procedura ";
const char* const kNotAvailableSuffix = " není v této verzi systému k dispozici"_cz;
const char* const kSystemName = "system";
// The text written for an address that is not known.
const char* const kNoAddressText = "0.0.0.0";

constexpr DWORD kNoAddress = 0xFFFFFFFF;
// DescribeProcedures: the request bit of native procedures.
constexpr DWORD kDescribeNative = 1u << 3;
// Highest index of a compile message built here.
constexpr DWORD kCompileMessageHigh = 255;

// The procedure name of a signature (up to its "#", at most 63 characters).
std::string ProcedureName(DWORD high, const char* signature) {
  const DWORD length = rtbase::StrLength(high, signature);
  DWORD n = 0;
  while (n < length && n <= kProcedureSignatureHigh && signature[n] != '#') ++n;
  return std::string(signature, n);
}

void Put(DWORD high, char* buffer, const std::string& text) {
  if (buffer != nullptr) rtbase::StrAssign(high, buffer, DWORD(text.size()), text.c_str());
}

// The class table's entry (7 to 11) of a class handle; 0 when it is none
// of the system classes.
DWORD EntryOfClassHandle(DWORD handle) {
  if (handle == qk_serv::kNoClassHandle) return 0;
  for (DWORD entry = qk_main::scSystem; entry <= qk_main::scDate; ++entry)
    if (qk_main::SystemClassInfo[entry].ClassHandle == handle) return entry;
  // Before the manager registered the classes their handles are the entries.
  if (handle >= qk_main::scSystem && handle <= qk_main::scDate &&
      qk_main::SystemClassInfo[handle].ClassHandle == qk_serv::kNoClassHandle)
    return handle;
  return 0;
}

}  // namespace

// --- The base of the system instruments ------------------------------------------------------

CAbstractSystemInstrument::CAbstractSystemInstrument() { InstrumentOptions |= kSystemInstrumentOption; }

DWORD CAbstractSystemInstrument::ClassElementFlags() const {
  const qk_comp::CInstrumentsTreeElem* entry = qk_comp::CInstrumentAdministrator::EntryOf(ClassElement);
  return entry ? entry->Flags.load() : 0;
}

// --- Answers of look-ups ------------------------------------------------------------------

void WriteAddressAnswer(TLookupRecord& record, void* caller) {
  if (record.Target == nullptr) return;
  qk_def::TValue v{};
  if (record.Target->Type == qk_def::vtString) {
    const char* text = kNoAddressText;
    if (record.Address != kNoAddress) text = w32::inet_ntoa(w32::in_addr{record.Address});
    qk_def::SetValueString(&v, DWORD(std::strlen(text)), text);
  } else {
    qk_def::SetValueCard32(&v, record.Address == kNoAddress ? 0 : w32::ntohl(record.Address));
  }
  record.Target->SetValueIndex(v, record.TargetIndex, 0, caller);
  qk_def::DoneValue(&v);
}

void WriteNameAnswer(TLookupRecord& record, void* caller) {
  if (record.Target == nullptr) return;
  if (record.HostName == nullptr || record.HostName->length == 0) {
    WriteAddressAnswer(record, caller);
    return;
  }
  qk_def::TValue v{};
  qk_def::SetValueDString(&v, record.HostName);
  record.Target->SetValueIndex(v, record.TargetIndex, 0, caller);
  qk_def::DoneValue(&v);
}

// --- The system instrument -------------------------------------------------------------------

CSystem::CSystem() {
  InstrumentOptions |= kNoVisualPartOption;
  rtbase::StrAssign(sizeof Name.Text - 1, Name.Text, DWORD(std::strlen(kSystemName)), kSystemName);
  CreatePeerWindow();
}

qk::BOOL CSystem::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (msg != kMsgAddressLookupDone && msg != kMsgNameLookupDone)
    return CAbstractSystemInstrument::ReceiveMsg(msg, wParam, lParam, result);
  // The record is found by its serial number: an answer for a record that
  // was freed, or whose memory serves another record now, finds nothing.
  if (TLookupRecord* record = TakePending(DWORD(lParam))) {
    if (msg == kMsgAddressLookupDone)
      WriteAddressAnswer(*record, nullptr);
    else
      WriteNameAnswer(*record, nullptr);
    FreeLookup(record);
  }
  result = 0;
  return qk::TRUE_;
}

void CSystem::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Target == this && (event->Kind & (vcore::evMouse | vcore::evKeyboard)) != 0) {
    // The instance shows nothing of its own: an input event addressed to it
    // was injected and goes where the user's would.
    view::RouteUserInput(*event);
    view::CEventHandler::StopEvent(event);
    return;
  }
  CAbstractSystemInstrument::ReceiveEvent(event);
}

void CSystem::ReleaseCallParameters() {
  qk_expr::FreeParameterArray2(CallParameters, kCallSlots, PCompiler);
  for (qk_expr::TParameter& p : CallParameters) p = qk_expr::TParameter{};
}

void CSystem::Done() {
  ReleaseCallParameters();
  for (qk_def::TValue& v : CallValues) {
    qk_def::DoneValue(&v);
    v = qk_def::TValue{};
  }
  // Withdrawn requests never write their result places again.
  vnet::KillPendingRequests(this);
  while (auto* record = static_cast<TLookupRecord*>(PendingLookups.first)) {
    PendingLookups.Locate(record);
    PendingLookups.Remove();
    FreeLookup(record);
  }
  DeletePeerWindow();
  CAbstractSystemInstrument::Done();
}

void CSystem::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) {
  if (!(flags & kDescribeNative) || enumerator == nullptr) return;
  // Without a system class handle there is no group to list.
  const DWORD group = EntryOfClassHandle(ClassHandle);
  if (group == 0) return;
  const TProcedureGroup& g = ProcedureGroup(group);
  for (DWORD id = g.FirstId; id <= g.LastId; ++id) {
    const TSystemProcedure& p = SystemProcedure(id);
    if (p.Flags & pfHidden) continue;
    enumerator->Signature(true, qk_desc::pekMethod, kProcedureSignatureHigh, p.Signature, kParameterNamesHigh,
                          p.ParameterNames);
  }
}

DWORD CSystem::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  (void)strict;
  DWORD addressed = ClassElementFlags();
  // No recorded name (an instance made for a class's procedure list): the
  // instance's own class.
  if (ClassElement < 0) {
    const DWORD entry = EntryOfClassHandle(ClassHandle);
    if (entry != 0) addressed = 1u << entry;
  }
  const bool viaSystem = (addressed & (1u << kGroupSystem)) != 0;
  for (DWORD group = kFirstGroup; group <= kLastGroup; ++group) {
    if (!viaSystem && !(addressed & (1u << group))) continue;
    const TProcedureGroup& g = ProcedureGroup(group);
    for (DWORD id = g.FirstId; id <= g.LastId; ++id) {
      const TSystemProcedure& p = SystemProcedure(id);
      if (!qk_expr::Match(kProcedureSignatureHigh, p.Signature, nameHigh, signature)) continue;
      if (group == kGroupWithdrawn || (p.Flags & pfWithdrawn)) {
        AddCompileError(-1, DWORD(std::strlen(kWithdrawnCall)), kWithdrawnCall);
      } else if (viaSystem && group != kGroupSystem) {
        const std::string text = kObsoletePrefix + ProcedureName(nameHigh, signature) + kObsoleteMiddle + g.Instrument;
        char message[kCompileMessageHigh + 1] = {};
        Put(kCompileMessageHigh, message, text);
        AddCompileWarning(rtbase::StrLength(kCompileMessageHigh, message), message);
      }
      if (declared != nullptr)
        rtbase::StrAssign(sigHigh, declared, DWORD(std::strlen(p.Signature)), p.Signature);
      return id;
    }
  }
  if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, 0, "");
  return kNoProcedure;
}

bool CSystem::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                     char* errText) {
  return InvokeProcedure(methodId, arguments, &result, errHigh, errText);
}

bool CSystem::InvokeProcedure(DWORD id, qk_def::TValue* params, qk_def::TValue* result, DWORD errHigh,
                              char* errBuf) {
  if (errBuf != nullptr) rtbase::StrAssign(errHigh, errBuf, 0, "");
  if (id > kLastRunningId) return true;
  TSystemProcedureBody body = GetProcedureBody(id);
  if (body == nullptr) {
    // A procedure whose body has not been built fails the call, naming it.
    const TSystemProcedure& p = SystemProcedure(id);
    Put(errHigh, errBuf,
        std::string(kNotAvailablePrefix) + ProcedureGroup(GroupOfId(id)).Instrument + "." +
            ProcedureName(kProcedureSignatureHigh, p.Signature) + kNotAvailableSuffix);
    return false;
  }
  TSystemCall call{this, id, params, result, errHigh, errBuf};
  return body(call);
}

TLookupRecord* CSystem::NewLookup(qk_expr::CDataElement* target, INT index) {
  auto* record = new TLookupRecord;
  record->Target = target;
  record->TargetIndex = index;
  return record;
}

DWORD CSystem::AddPendingLookup(TLookupRecord* record) {
  record->Serial = nextSerial_++;
  if (nextSerial_ == 0) nextSerial_ = 1;
  PendingLookups.Append(record);
  return record->Serial;
}

void CSystem::FreeLookup(TLookupRecord* record) {
  if (record == nullptr) return;
  if (record->HostName != nullptr) rtbase::StorageFree(record->HostName);
  delete record;
}

TLookupRecord* CSystem::TakePending(DWORD serial) {
  if (serial == 0) return nullptr;
  for (vlist::CListElem* e = PendingLookups.first; e != nullptr; e = e->next) {
    auto* record = static_cast<TLookupRecord*>(e);
    if (record->Serial != serial) continue;
    PendingLookups.Locate(record);
    PendingLookups.Remove();
    return record;
  }
  return nullptr;
}

}  // namespace qk_sys
