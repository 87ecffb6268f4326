// The remote-client communicator: requests of the kernel turned into items
// of a remote section's update-request and value streams, and the server's
// answers turned into finished values on the network thread (see
// qk_data/communicators.h). The kernel's step never waits for the server.
#include "qk_data/communicators.h"

#include <algorithm>

#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_data/element_services.h"
#include "qk_expr/idtree.h"
#include "qk_expr/section.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"

namespace qk_data {

using qk_core::CCommunicatedValue;
using qk_def::TValue;

namespace {

// The status bits with which a remote value is finished. A value that a
// pushed update queued arrives finished (its bit is the input one).
constexpr DWORD kInputDone = qk_core::vsPushed;
constexpr DWORD kFinishedWithError = qk_core::vsInputError;
constexpr DWORD kOutputDone = qk_core::vsOutputDone;

// The highest index of each identifier of the name.
constexpr DWORD kNamePartHigh = 63;

}  // namespace

// The kernel's step does not wait for the server: it goes on at its own
// time, and a write is collected whenever its confirmation comes.
CRemoteClientCommunicator::CRemoteClientCommunicator() {
  Options = (Options & ~qk_core::coFetchInput) | qk_core::coKeepsPace | qk_core::coTalliesErrorLines;
}

CRemoteClientCommunicator::~CRemoteClientCommunicator() {
  if (servicesEngine_) DataElementServices().Detach(servicesEngine_);
}

DWORD CRemoteClientCommunicator::Init(CRemoteSectionPort* section) {
  const DWORD status = CDataCommunicator::Init(true, nullptr);
  PRemoteSection = section;
  // The values it marks are named by indexes into the section's engine.
  qk_expr::CDataElementSection* data = section ? section->DataSection() : nullptr;
  if (data && data->PExpressionEngine) {
    servicesEngine_ = data->PExpressionEngine;
    ValueMemory = servicesEngine_;
    DataElementServices().Attach(servicesEngine_);
  }
  return status;
}

void CRemoteClientCommunicator::TimeStepBegin() {
  CTimeStepTracker::TimeStepBegin();
  TellLoss();
  TellRecovery();
  if (PRemoteSection) PRemoteSection->StepBegins();
}

void CRemoteClientCommunicator::TimeStepEnd() {
  CTimeStepTracker::TimeStepEnd();
  if (PRemoteSection) PRemoteSection->StepEnded();
  TellLoss();
  TellRecovery();
}

void CRemoteClientCommunicator::GetName(DWORD high, char* buffer) {
  char module[kNamePartHigh + 1] = "";
  char section[kNamePartHigh + 1] = "";
  if (PRemoteSection) {
    if (qk_expr::CIdTreeElem* m = PRemoteSection->LocalModule()) m->GetId(kNamePartHigh, module);
    if (qk_expr::CDataElementSection* s = PRemoteSection->DataSection()) s->GetId(kNamePartHigh, section);
  }
  buffer[0] = '\0';
  rtbase::StrAppend(high, buffer, kNamePartHigh, module);
  rtbase::StrAppend(high, buffer, 1, ".");
  rtbase::StrAppend(high, buffer, kNamePartHigh, section);
}

DWORD CRemoteClientCommunicator::MarkInputs(CCommunicatedValue* const* values, DWORD firstMemIndex, DWORD count,
                                            bool wakeCore, bool force, bool locked) {
  if (!force && PRemoteSection && (PRemoteSection->ConnectionFlags() & ccServerPushes)) return 0;
  const DWORD marked = CDataCommunicator::MarkInputs(values, firstMemIndex, count, wakeCore, force, locked);
  // The marks of the whole section come back here while it is marked.
  thread_local bool markingSection = false;
  if (marked == 0 || markingSection || PRemoteSection == nullptr) return marked;
  const qk::ULONGLONG step = qk::ULONGLONG(CurrentSequenceNumber()) + 1;
  if (sectionMarkedStep_.exchange(step) == step) return marked;
  markingSection = true;
  PRemoteSection->MarkSectionInputs();
  markingSection = false;
  return marked;
}

bool CRemoteClientCommunicator::InputRequestStart() {
  if (PRemoteSection == nullptr) return false;
  if ((PRemoteSection->ConnectionFlags() & ccRequestModeMask) != ccClientRequests) return false;
  return PRemoteSection->UpdateRequests().StartStoring(0, PRemoteSection->GetStreamItemSize()) == 0;
}

void CRemoteClientCommunicator::InputRequest(CCommunicatedValue* v) {
  if (PRemoteSection == nullptr || v->Element == nullptr) return;
  qk_expr::CDataElement* element = v->Element;
  DWORD arrayIndex = kScalarRequestIndex;
  if (element->IsArray()) {
    INT low = 0, high = 0;
    element->GetArrayRange(low, high);
    arrayIndex = DWORD(qk::LONGLONG(v->Index) - low);
  }
  PRemoteSection->UpdateRequests().Add(PRemoteSection->ServerIndex(element), arrayIndex, 0);
}

void CRemoteClientCommunicator::InputRequestCompleted() {
  if (PRemoteSection == nullptr) return;
  const DWORD flags = PRemoteSection->ConnectionFlags();
  if ((flags & ccRequestSendMask) == ccClientRequests)
    PRemoteSection->UpdateRequests().StopStoring(0, 0);
  else if (!(flags & ccServerPushes))
    PRemoteSection->clUpdateRequestNotify();
}

bool CRemoteClientCommunicator::InputFinalized(CCommunicatedValue* v, DWORD& error) {
  return Finished(v, kInputDone, error);
}

// Whether the server's answer has finished the value (the network thread
// writes the bits under the list lock).
bool CRemoteClientCommunicator::Finished(CCommunicatedValue* v, DWORD doneBit, DWORD& error) {
  w32::EnterCriticalSection(&ListLock);
  const DWORD status = v->VStatus;
  const DWORD code = v->LastError;
  w32::LeaveCriticalSection(&ListLock);
  if (status & doneBit) {
    error = 0;
    return true;
  }
  if (status & kFinishedWithError) {
    error = code;
    return true;
  }
  return false;
}

void CRemoteClientCommunicator::ForgetEarlierOutcome(CCommunicatedValue* v) {
  w32::EnterCriticalSection(&ListLock);
  if ((v->VStatus & qk_core::vsInputRequested) == 0) v->VStatus &= ~kFinishedWithError;
  w32::LeaveCriticalSection(&ListLock);
}

bool CRemoteClientCommunicator::OutputRequestStart() {
  if (PRemoteSection == nullptr) return false;
  qk_expr::CDataElementSection* section = PRemoteSection->DataSection();
  const DWORD counter = section ? section->ChangeCounter.load() : 0;
  const bool started = PRemoteSection->Values().StartStoring(counter, PRemoteSection->GetStreamItemSize(),
                                                             PRemoteSection->RegisteredAttributes() != nullptr, 0) == 0;
  // Writes that cannot go out are not handed over one by one: each still
  // drops what an earlier write left, or it would end with that outcome
  // instead of the failure the request's end gives it.
  if (!started)
    for (CCommunicatedValue* v = FirstOutput(); v != nullptr; v = NextOutputOf(v))
      if (v->VStatus & qk_core::vsOutputMarked) ForgetEarlierOutcome(v);
  return started;
}

bool CRemoteClientCommunicator::OutputRequest(DWORD& error, CCommunicatedValue* v, bool locked) {
  error = 0;
  qk_expr::CDataElement* element = v->Element;
  if (PRemoteSection == nullptr || element == nullptr) return true;
  // The write that goes out now is finished by its own answer. Marking for
  // output leaves the error bit that a failed write before it set, and in a
  // section whose server pushes its values no read clears it either: every
  // later write would then end at once with the old error, confirmed or
  // not. A read of the value still waiting keeps its answer.
  ForgetEarlierOutcome(v);
  element->EnterDataArea(locked);
  CValueStream& stream = PRemoteSection->Values();
  const DWORD index = PRemoteSection->ServerIndex(element);
  const qk_def::CLongBitset* attributes = PRemoteSection->RegisteredAttributes();
  if (attributes == nullptr) {
    stream.Add(index, v->Value, *v);
  } else {
    if (v->VStatus & qk_core::vsValueWritten) stream.Add(index << kAttributeItemShift, v->Value, *v);
    if (v->VStatus & qk_core::vsAttributesWritten) {
      DWORD n = 0;
      for (bool more = attributes->GetFirstBit(n); more && n < kAttributeCount; more = attributes->GetNextBit(n, n)) {
        TValue attribute{};
        char dropped[qk_expr::kMessageHigh + 1] = "";
        element->GetAttributeErrorString(qk_expr::kMessageHigh, dropped, attribute, v->Index, n);
        stream.Add((index << kAttributeItemShift) + n, attribute, *v);
        qk_def::DoneValue(&attribute);
      }
    }
    v->VStatus &= ~(qk_core::vsValueWritten | qk_core::vsAttributesWritten);
  }
  element->LeaveDataArea(locked);
  return true;
}

void CRemoteClientCommunicator::OutputRequestCompleted() {
  if (PRemoteSection == nullptr) return;
  PRemoteSection->Values().StopStoring(0, 0);
  qk_expr::CDataElementSection* section = PRemoteSection->DataSection();
  PRemoteSection->SetWrittenCounter(section ? section->ChangeCounter.load() : 0);
}

bool CRemoteClientCommunicator::OutputFinalized(CCommunicatedValue* v, DWORD& error) {
  return Finished(v, kOutputDone, error);
}

void CRemoteClientCommunicator::FinalizeReading(DWORD status) { Finalize(false, status); }

void CRemoteClientCommunicator::FinalizeWriting(DWORD word, DWORD status) {
  (void)word;
  Finalize(true, status);
}

void CRemoteClientCommunicator::Finalize(bool output, DWORD status) {
  if (status == kFinalizeIgnored) return;
  qk::LONGLONG stamp = rtbase::ReadCounter();
  w32::EnterCriticalSection(&ListLock);
  const DWORD waiting = output ? qk_core::vsOutputRequested : qk_core::vsInputRequested;
  const DWORD done = output ? kOutputDone : kInputDone;
  // The lists end with the connection: their failures are its loss.
  if (status != 0) EndedWithConnection(status);
  for (CCommunicatedValue* v = output ? FirstOutput() : FirstInput(); v != nullptr;
       v = output ? NextOutputOf(v) : NextInputOf(v)) {
    if (!(v->VStatus & waiting) || (v->VStatus & (done | kFinishedWithError))) continue;
    if (status != 0) {
      v->VStatus |= kFinishedWithError;
      v->LastError = status;
    } else {
      v->VStatus |= done;
    }
  }
  iIncrementStatistics(stamp);
  w32::LeaveCriticalSection(&ListLock);
}

void CRemoteClientCommunicator::EndedWithConnection(DWORD code) {
  endedConnection_.store(connections_.load());
  std::lock_guard<std::mutex> lock(lossLock_);
  if (std::find(lossCodes_.begin(), lossCodes_.end(), code) == lossCodes_.end()) lossCodes_.push_back(code);
}

bool CRemoteClientCommunicator::EndedTheLists(DWORD code) {
  std::lock_guard<std::mutex> lock(lossLock_);
  return std::find(lossCodes_.begin(), lossCodes_.end(), code) != lossCodes_.end();
}

void CRemoteClientCommunicator::TPendingLine::Add(const qk_core::TCommErrorLine& line) {
  // The line of a loss names its reason: the writes whose outcome it left
  // unknown give way to the reads' code.
  if (Value == nullptr || (qk_err::IsOutcomeUnknown(Code) && !qk_err::IsOutcomeUnknown(line.Code))) {
    Code = line.Code;
    Value = line.Value;
  }
  for (DWORD i = 0; i < line.Items; ++i) Items.insert({line.Values[i]->Element, line.Values[i]->Index});
}

void CRemoteClientCommunicator::LogCommErrors(const qk_core::TCommErrorLine* lines, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    const qk_core::TCommErrorLine& line = lines[i];
    if (line.Code == 0) {
      TellLoss();
      recovery_.Add(line);
    } else if (EndedTheLists(line.Code)) {
      TellRecovery();
      const DWORD connection = endedConnection_.load();
      if (loss_.Value == nullptr && lossToldOnce_ && lossTold_ == connection) continue;
      if (loss_.Value == nullptr) lossConnection_ = connection;
      loss_.Add(line);
    } else {
      TellRecovery();
      LogCommError(line.Value, line.Code, line.Items);
      failureTold_ = true;
    }
  }
}

void CRemoteClientCommunicator::TellLoss() {
  if (loss_.Value == nullptr) return;
  LogCommError(loss_.Value, loss_.Code, static_cast<DWORD>(loss_.Items.size()));
  lossToldOnce_ = true;
  lossTold_ = lossConnection_;
  failureTold_ = true;
  loss_ = {};
}

void CRemoteClientCommunicator::TellRecovery() {
  if (recovery_.Value == nullptr) return;
  if (failureTold_) LogCommError(recovery_.Value, 0, static_cast<DWORD>(recovery_.Items.size()));
  failureTold_ = false;
  recovery_ = {};
}

}  // namespace qk_data
