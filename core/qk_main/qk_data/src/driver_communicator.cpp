// The driver communicator: the kernel's requests forwarded to the driver of
// one driver entry, the driver's error texts cached per code, and the
// driver's status words and stamps moved with the values (see
// qk_data/communicators.h).
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_data/communicators.h"
#include "qk_drv/driver.h"
#include "qk_err/codes.h"
#include "qk_core/core.h"
#include "qk_expr/engine.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_data {

using qk_core::CCommunicatedValue;
using qk_def::TValue;

namespace {

// The highest index of a driver's error text.
constexpr DWORD kDriverTextHigh = 255;

// The index of a communicated value is its channel number in the driver, so the calls below that
// pass a value reduce it to this number.
DWORD Channel(const CCommunicatedValue* v) { return DWORD(v->Index); }

// What an entry without a driver answers: a driver that exports nothing.
class CNoDriver : public qk_drv::CDriver {
 public:
  // Both refusals set their own error code before returning false, so the caller learns which
  // export is absent.
  bool BufferInfo(DWORD& error, DWORD, DWORD, DWORD) override {
    error = qk_err::ecDriverMissingBufferInfo;
    return false;
  }
  bool SetBufferAddr(DWORD& error, DWORD, void*) override {
    error = qk_err::ecDriverMissingSetBufferAddr;
    return false;
  }
};

qk_drv::CDriver& DriverOr(qk_drv::CDriver* driver) {
  static CNoDriver none;
  return driver ? *driver : none;
}

}  // namespace

// The driver pointer is copied from the entry here, so a driver bound to the entry later is not
// seen until the next Init. The base class receives the address of the engine's EvaluateLock, or
// null without an engine.
DWORD CDriverCommunicator::Init(CDriversTreeElem* entry) {
  PDriverEntry = entry;
  PDriver = entry ? entry->PDriver : nullptr;
  qk_expr::CExpressionEngine* engine = entry ? entry->PExpressionEngine : nullptr;
  return CDataCommunicator::Init(false, engine ? &engine->EvaluateLock : nullptr);
}

void CDriverCommunicator::Done() {
  ErrorCodes.DisposeList();
  CDataCommunicator::Done();
}

void CDriverCommunicator::GetName(DWORD high, char* buffer) {
  buffer[0] = '\0';
  if (PDriverEntry) PDriverEntry->GetId(high, buffer);
}

bool CDriverCommunicator::GetCorrespondingSection(qk_expr::CIdSection*& section) {
  section = PDriverEntry;
  return section != nullptr;
}

// Refusals are cached like texts. If the driver does not know code 7, an element with Valid 0 is
// kept and the next request for 7 returns false without asking the driver again.
bool CDriverCommunicator::GetErrorCodeText(DWORD code, DWORD high, char* buffer) {
  CErrorCodeListElem* found = nullptr;
  vlist::CListElem* e = nullptr;
  for (e = ErrorCodes.first; e != nullptr; e = e->next) {
    auto* c = static_cast<CErrorCodeListElem*>(e);
    if (c->Code == code) {
      found = c;
      break;
    }
  }
  if (found == nullptr) {
    found = utilkit::StorageNew<CErrorCodeListElem>();
    found->Code = code;
    found->Valid = DriverOr(PDriver).QueryErrorCode(code, kDriverTextHigh, found->Text.Text) ? 1 : 0;
    // The driver may have written into the buffer before refusing, so the text is cleared.
    if (!found->Valid) found->Text.Text[0] = '\0';
    ErrorCodes.Append(found);
  }
  if (!found->Valid) return false;
  // The cache holds the text at its full limit of 255; the cut to the caller's own limit happens
  // here and leaves the cached text whole.
  rtbase::StrAssign(high, buffer, kDriverTextHigh, found->Text.Text);
  return true;
}

bool CDriverCommunicator::InputRequestStart() {
  DriverOr(PDriver).InputRequestStart();
  return true;
}

void CDriverCommunicator::InputRequest(CCommunicatedValue* value) {
  DriverOr(PDriver).InputRequest(Channel(value));
}

void CDriverCommunicator::InputRequestCompleted() {
  DriverOr(PDriver).InputRequestCompleted();
}

bool CDriverCommunicator::InputFinalized(CCommunicatedValue* value, DWORD& error) {
  return DriverOr(PDriver).InputFinalized(Channel(value), error);
}

bool CDriverCommunicator::InputOOBDataQuery(DWORD& position, DWORD& channel) {
  return DriverOr(PDriver).InputOOBDataQuery(position, channel);
}

// Status and stamp go to the driver as locals preset with the previous status and the time of the
// current step. A driver that leaves them alone therefore keeps the old status and stamps the
// value with the step.
bool CDriverCommunicator::GetInput(DWORD& error, TValue& value, CCommunicatedValue* v) {
  DWORD status = v->Aux;
  qk_def::TUTCStamp stamp{qk_def::kNoTime, 0, 0, 0};
  if (qk_core::CCore* core = Core.load()) core->GetStepUTCStamp(stamp);
  const bool ok = DriverOr(PDriver).GetInput(error, Channel(v), value, status, stamp);
  qk_expr::CDataElement* element = v->Element;
  // The comparison needs the old status and stamp, so it must stand before the two assignments
  // below.
  if (element && (element->UseFlags() & qk_expr::rtfTrackAttributes) &&
      (status != v->Aux || std::memcmp(&stamp, &v->TimeStamp, sizeof stamp) != 0))
    element->IncASequenceNumber(0);
  // Status and stamp are taken over also when the driver reports failure, since the status may
  // describe it.
  v->Aux = status;
  v->TimeStamp = stamp;
  return ok;
}

bool CDriverCommunicator::OutputRequestStart() {
  DriverOr(PDriver).OutputRequestStart();
  return true;
}

// The value is copied, and the driver called, inside the element's data area, so value, status and
// stamp belong together. The same locked argument must go to the entering and the leaving call.
bool CDriverCommunicator::OutputRequest(DWORD& error, CCommunicatedValue* v, bool locked) {
  qk_expr::CDataElement* element = v->Element;
  if (element) element->EnterDataArea(locked);
  TValue copy{};
  qk_def::CopyValue(&copy, v->Value);
  const DWORD aux = v->Aux;
  const qk_def::TUTCStamp stamp = v->TimeStamp;
  const bool ok = DriverOr(PDriver).OutputRequest(error, Channel(v), copy, aux, stamp);
  qk_def::DoneValue(&copy);
  if (element) element->LeaveDataArea(locked);
  return ok;
}

void CDriverCommunicator::OutputRequestCompleted() {
  DriverOr(PDriver).OutputRequestCompleted();
}

bool CDriverCommunicator::OutputFinalized(CCommunicatedValue* value, DWORD& error) {
  return DriverOr(PDriver).OutputFinalized(Channel(value), error);
}

}  // namespace qk_data
