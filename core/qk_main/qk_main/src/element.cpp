// The project element base: the ten-phase protocol, the dependency list,
// the element's names and the road of errors found on other threads.
#include <cstring>

#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/tree.h"
#include "qk_main/project.h"
#include "rtbase/str.h"
#include "w32/message.h"
#include "w32/timer.h"

namespace qk_main {

// The row number is the phase number, so the order of the rows is part of the protocol. The begun
// mask is the in-progress and done bits together: for compile data 0x2000 | 0x0020 gives 0x2020. A
// phase without an in-progress bit has begun equal to done, and those are the rows with poll set.
// The done bits differ from row to row, so one state word can hold the progress of all the phases.
const TPhasesDescription phases[kPhaseCount + 1] = {
    // begun, in progress, done, poll
    {0, 0, 0, 1},                         // used by no phase
    {0x2020, 0x2000, 0x0020, 0},          // compile data
    {0x0040, 0, 0x0040, 1},               // remap data
    {0x8080, 0x8000, 0x0080, 0},          // compile code
    {0x0100, 0, 0x0100, 1},               // remap code
    {0x0200, 0, 0x0200, 1},               // remap remote calls
    {0x0400, 0, 0x0400, 1},               // initialise
    {0x0800, 0, 0x0800, 1},               // run
    {0x20008, 0x20000, 0x0008, 0},        // prepare stop
    {0x40010, 0x40000, 0x0010, 0},        // stop
    {0x1000, 0, 0x1000, 1},               // finalise
};

namespace {
// The longest own identifier written after the module's in a long id.
constexpr DWORD kLongIdPartHigh = 63;
}  // namespace

// The bit is added with OR so that the kind bits set by the base section stay.
CProjectElement::CProjectElement() { SectionKind |= skProjectElement; }

CProjectElement::~CProjectElement() {
  // An element that never was in a tree ends here with its list.
  FreeDependencies();
}

// The manager, owner and section are kept as plain pointers, and neither Done nor the destructor
// here deletes them. A null section is allowed: the position and kind then stay as they were.
void CProjectElement::Init(CProjectManager* manager, CProjectElement* owner,
                           qk_expr::CDataElementSection* section) {
  Manager = manager;
  OwnerModule = owner;
  PSection = section;
  if (section != nullptr) {
    DeclarationPosition = section->SourcePosition;
    // OR keeps the kind bits that were set before Init.
    Kind |= section->Kind;
  }
}

// Gives up the timer and the dependencies before the base section is torn down. Both are left zero
// or empty, so a second call finds nothing more to do in this part.
void CProjectElement::Done() {
  if (PollingTimer != 0) {
    // The timer belongs to the manager's window and can be killed only through it; with no window
    // the number is just forgotten.
    if (Manager != nullptr && Manager->ElementWindow() != nullptr)
      w32::KillTimer(Manager->ElementWindow(), PollingTimer);
    PollingTimer = 0;
  }
  FreeDependencies();
  qk_expr::CDataElementSection::Done();
}

// Deletes the list's nodes, not the elements they point to. The list is reset to empty afterwards,
// which lets the destructor call this again after Done.
void CProjectElement::FreeDependencies() {
  for (vlist::CListElem* e = Dependencies.first; e != nullptr;) {
    // The link is read before the node that holds it is deleted.
    vlist::CListElem* next = e->next;
    delete static_cast<CDependencyElem*>(e);
    e = next;
  }
  Dependencies.first = Dependencies.last = Dependencies.current = nullptr;
  Dependencies.count = 0;
}

bool CProjectElement::StopAfterError() const {
  return Manager != nullptr && (Manager->StopFlags & sfStopAfterError) != 0;
}

// Starts the work of one phase by handing the phase number to its method. The three stopping
// phases also learn whether the stop follows an error. An unknown number raises an assertion and
// gives 0.
DWORD CProjectElement::RealizePhase(DWORD phase) {
  switch (phase) {
    case phCompileData: return CompileData();
    case phRemapData: return RemapData();
    case phCompileCode: return CompileCode();
    case phRemapCode: return RemapCode();
    case phRemapRPC: return RemapRPC();
    case phInitialize: return Initialize();
    case phRun: return Run();
    case phPrepareStop: return PrepareStop(StopAfterError());
    case phStop: return Stop(StopAfterError());
    case phFinalize: return Finalize(StopAfterError());
    default:
      qk_expr::AssertionFailed("FALSE");
      return 0;
  }
}

// The counterpart of RealizePhase: it asks the method that reports on the phase instead of the one
// that does the work. A new phase needs a case in both switches and a row in the table above.
DWORD CProjectElement::PhaseFinished(DWORD phase) {
  switch (phase) {
    case phCompileData: return DataCompiled();
    case phRemapData: return DataSatisfied();
    case phCompileCode: return CodeCompiled();
    case phRemapCode: return CodeSatisfied();
    case phRemapRPC: return RPCSatisfied();
    case phInitialize: return IsInitialized();
    case phRun: return IsRunning();
    case phPrepareStop: return IsStopPrepared();
    case phStop: return IsStopped();
    case phFinalize: return IsFinalized();
    default:
      qk_expr::AssertionFailed("FALSE");
      return 0;
  }
}

// The list owns the new node until FreeDependencies. Neither null nor a repeated element is
// refused here; IsDependedOn skips null entries.
void CProjectElement::AddDependency(CProjectElement* element) {
  auto* d = new CDependencyElem;
  d->Element = element;
  Dependencies.Append(d);
}

// The section's identifier comes first. The fallback names the base class explicitly, because a
// plain call would come back to this method.
void CProjectElement::GetId(DWORD high, char* buf) {
  if (PSection != nullptr)
    PSection->GetId(high, buf);
  else
    qk_expr::CDataElementSection::GetId(high, buf);
}

// Writes the module's and the element's identifiers joined by a dot: module Main and element Valve
// give Main.Valve. With no owner, or an owner without a name, the element's own identifier is
// written alone and up to the caller's full limit.
void CProjectElement::GetLongId(DWORD high, char* buf) {
  // Zeroed so that the test for an empty name below also works when there is no owner to fill it.
  char module[kLongIdPartHigh + 1] = {};
  if (OwnerModule != nullptr) OwnerModule->GetId(kLongIdPartHigh, module);
  if (module[0] == 0) {
    GetId(high, buf);
    return;
  }
  char own[kLongIdPartHigh + 1] = {};
  GetId(kLongIdPartHigh, own);
  rtbase::StrAssign(high, buf, kLongIdPartHigh, module);
  rtbase::StrAppend(high, buf, 1, ".");
  rtbase::StrAppend(high, buf, kLongIdPartHigh, own);
}

DWORD CProjectElement::Initialize() { return 0; }

DWORD CProjectElement::NumberOfElements() {
  return PSection != nullptr ? PSection->NumberOfElements() : CIdSection::NumberOfElements();
}

TProjectElementKind CProjectElement::GetKind() { return pekNone; }

// Tells whether the given element can be reached from this one through the dependency lists, this
// one itself included. If A lists B and B lists C, asking A about C gives true, and asking C about
// A gives false. The recursion keeps no record of visited elements, so it counts on dependencies
// that form no loop.
bool CProjectElement::IsDependedOn(CProjectElement* element) {
  if (element == this) return true;
  for (vlist::CListElem* e = Dependencies.first; e != nullptr; e = e->next) {
    CProjectElement* d = static_cast<CDependencyElem*>(e)->Element;
    if (d == nullptr) continue;
    if (d == element || d->IsDependedOn(element)) return true;
  }
  return false;
}

void CProjectElement::GetFilePath(DWORD high, char* buf) {
  // The limit is the highest index, so 0xFFFFFFFF is what a buffer of size zero gives, and nothing
  // may be written then.
  if (buf != nullptr && high != 0xFFFFFFFFu) buf[0] = 0;
}
qk_comp::CCompiler* CProjectElement::GetCompiler() { return nullptr; }
void* CProjectElement::GetInstruments() { return nullptr; }
// The base has no work in any phase and answers 0 to each start and each question, so an element
// kind need supply only the phases that concern it.
DWORD CProjectElement::CompileData() { return 0; }
DWORD CProjectElement::DataCompiled() { return 0; }
DWORD CProjectElement::RemapData() { return 0; }
DWORD CProjectElement::DataSatisfied() { return 0; }
DWORD CProjectElement::CompileCode() { return 0; }
DWORD CProjectElement::CodeCompiled() { return 0; }
DWORD CProjectElement::RemapCode() { return 0; }
DWORD CProjectElement::CodeSatisfied() { return 0; }
DWORD CProjectElement::RemapRPC() { return 0; }
DWORD CProjectElement::RPCSatisfied() { return 0; }
DWORD CProjectElement::IsInitialized() { return 0; }
DWORD CProjectElement::Run() { return 0; }
DWORD CProjectElement::IsRunning() { return 0; }
DWORD CProjectElement::PrepareStop(bool) { return 0; }
DWORD CProjectElement::IsStopPrepared() { return 0; }
DWORD CProjectElement::Stop(bool) { return 0; }
DWORD CProjectElement::IsStopped() { return 0; }
DWORD CProjectElement::Finalize(bool) { return 0; }
DWORD CProjectElement::IsFinalized() { return 0; }

void CProjectElement::NotifyAsynchronousError(DWORD code) {
  if (Manager != nullptr) Manager->NotifyAsynchronousError(this, code);
}

// Hands a network error to the thread of the element window by posting it. False means that there
// was no window or that the post failed, and the error was not passed on.
bool CProjectElement::NotifyAsynchronousNetworkError(DWORD code, bool closedByServer, bool terminated) {
  w32::HWND window = Manager != nullptr ? Manager->ElementWindow() : nullptr;
  if (window == nullptr) return false;
  // The two flags travel in the message number: +1 for terminated, +2 for closed by the server, +3
  // for both. The four numbers from kMsgNetworkError on must therefore stay reserved for this.
  const qk::UINT msg = kMsgNetworkError + (closedByServer ? 2u : 0u) + (terminated ? 1u : 0u);
  // The message carries a bare pointer to the element, which must still exist when the message is
  // handled.
  return w32::PostMessageW(window, msg, static_cast<qk::WPARAM>(code),
                           reinterpret_cast<qk::LPARAM>(this)) != 0;
}

void CProjectElement::ProcessAsynchronousNetworkError(DWORD, bool, bool) {}

void CProjectElement::GetErrorMessage(DWORD code, DWORD high, char* buf) {
  qk_err::GetErrorMessage(code, high, buf);
}

}  // namespace qk_main
