// The instrument base: construction, destruction (Done), the stack frame
// brackets, geometry relative to the origins, the base registration of
// subordinates, the compile messages titled by the instrument's name and
// the instrument manager in use.
#include "qk_vinst/instrument.h"
#include "qk_vinst/module.h"

#include <algorithm>

#include "qk_comp/acl.h"
#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_expr/engine.h"
#include "qk_main/log.h"
#include "qk_vinst/inspector.h"
#include "qk_vinst/instrument_window.h"
#include "qk_vinst/messages.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "rtbase/str.h"

namespace qk_vinst {

namespace {

IInstrumentManager* g_manager = nullptr;

// The core option under which it keeps every instrument's timing in its
// activation records (the same bit applies the absolute timers' correction).
constexpr DWORD kCoreKeepsInstrumentTiming = qk_core::ooApplyACorrection;

}  // namespace

IInstrumentManager* GetInstrumentManager() { return g_manager; }
void SetInstrumentManager(IInstrumentManager* manager) { g_manager = manager; }

CInstrument::CInstrument() {
  Options |= view::ofInstrument;
  std::fill(std::begin(EventProcedureIds), std::end(EventProcedureIds), kNoEventProcedure);
}

CInstrument::~CInstrument() {
  // An instrument released without Done still gives back what it owns.
  if (!done_) CInstrument::Release();
}

void CInstrument::FreeText(char*& text, DWORD& length) {
  delete[] text;
  text = nullptr;
  length = 0;
}

void CInstrument::Release() {
  done_ = true;
  DataElementList.DisposeList();
  DWORD none = 0;
  FreeText(WinTitle, none);
  FreeText(Rem, RemLength);
  FreeText(Bubble, BubbleLength);
  FreeExpression(AscendExpr);
  FreeExpression(DescendExpr);
  FreeExpression(VisibilityExpr);
  FreeExpression(SelectExpr);
  if (PACL) qk_comp::FreeACL(PACL, ACLCount, PCompiler);
  TimerInfo.Clear(PCompiler);
  OwnerName[0] = '\0';
  delete PGroups;
  PGroups = nullptr;
  if (PReadExpressions) {
    PReadExpressions->DisposeList();
    delete PReadExpressions;
    PReadExpressions = nullptr;
  }
  DisposeProcedures();
  PCurrentProcedure = nullptr;
  delete[] PMethodTable;
  PMethodTable = nullptr;
  delete PActionHooks;
  PActionHooks = nullptr;
  if (PStackFrame) {
    PStackFrame->DeallocateData();
    delete PStackFrame;
    PStackFrame = nullptr;
  }
}

void CInstrument::Done() {
  if (done_) return;
  // An open inspector that edits the instrument closes first.
  if (CInspector* inspector = InspectorEditing(this)) inspector->Close();
  if (PBubble) {
    view::CView* bubble = PBubble;
    PBubble = nullptr;
    bubble->Done();
    delete bubble;
  }
  BubbleState = 0;
  // A panel destroys its subordinates; each takes itself out of the panel
  // when it ends, so the first one is always a new one. One that stays is
  // forgotten by force so that the loop always ends.
  if (InstrumentOptions & ioPanel) {
    DWORD cursor = 0;
    CInstrument* sub = nullptr;
    while (IEnumerate(cursor = 0, sub)) {
      DestroyInstrument(sub);  // with its window, when it has one
      CInstrument* again = nullptr;
      DWORD c = 0;
      if (IEnumerate(c, again) && again == sub) Forget(sub);
    }
  }
  if (PTOwner) {
    IInstrumentManager* manager = GetInstrumentManager();
    if (manager && PTOwner->ClassHandle != kNoClass && PTOwner->ClassHandle == manager->SelectorClassHandle())
      if (auto* selector = dynamic_cast<ISelector*>(PTOwner)) selector->SetCase(TimerInfo.PCase);
    PTOwner->IForget(this);
    PTOwner = nullptr;
    TimerInfo.Flags &= ~tfPresent;
  }
  if (PVOwner) PVOwner->IForget(this);
  PVOwner = nullptr;
  if (PGroups) {
    for (CInstrument* g : PGroups->Groups)
      if (auto* group = dynamic_cast<IInstrumentGroup*>(g)) group->RemoveInstrument(this);
  }
  Release();
  view::CNodeView::Done();
  if (ClassHandle != kNoClass)
    if (IInstrumentManager* manager = GetInstrumentManager()) manager->DoneInstrument(ClassHandle);
}

void DestroyInstrument(CInstrument* instrument) {
  if (!instrument) return;
  // An instrument shown in its own window ends with the window, which
  // does not own it. Only the window made for this instrument goes: an
  // instrument that asks for a window but has none yet (a check compile)
  // still lies in its panel, which is shown in place too and is not its.
  view::CView* window = nullptr;
  if ((instrument->StateFlags & sfInWindow) && instrument->Owner &&
      (instrument->Owner->Options & view::ofOwnerInPlace))
    if (auto* own = dynamic_cast<CInstrumentWindow*>(instrument->Owner); own && own->PInstrument == instrument)
      window = own;
  instrument->Done();
  if (window) {
    window->Done();
    delete window;
  }
  delete instrument;
}

void CInstrument::Blink(bool on) {
  if (on)
    StateFlags |= sfBlinkOn;
  else
    StateFlags &= ~sfBlinkOn;
}

bool CInstrument::GetCurrentTimingInfo(DWORD& step, DWORD& step2) {
  qk_core::CCore* core = PCompiler ? PCompiler->PCore : nullptr;
  if (!(StateFlags & sfReady) || !core || !(TimerInfo.Flags & tfPresent)) return false;
  if (!(TimerInfo.Flags & tfTimeStep)) return PTOwner ? PTOwner->GetCurrentTimingInfo(step, step2) : false;
  // The core keeps the timer the instrument runs with (its methods may
  // have changed it since the section was read).
  if (core->Options.load() & kCoreKeepsInstrumentTiming)
    return RuntimeIndex >= 0 && core->GetTimerStep(DWORD(RuntimeIndex), step, step2);
  step = TimerInfo.Step;
  step2 = TimerInfo.Step2;
  return true;
}

void CInstrument::PushStackFrame(bool activate) {
  if (PStackFrame && PCompiler) {
    if (FrameDepth == 0) PCompiler->PushStackFrame(PStackFrame, activate);
    ++FrameDepth;
  }
  ++StackDepth;
}

void CInstrument::PopStackFrame() {
  if (StackDepth <= 0) return;  // a pop without its push: nothing to undo
  --StackDepth;
  if (PStackFrame && PCompiler && FrameDepth > 0) {
    if (--FrameDepth == 0) PCompiler->PopStackFrame();
  }
}

bool CInstrument::GetWinOptions(DWORD& options) {
  options = WinOptions;
  if (StateFlags & sfToolWindow) options |= woToolWindow;
  return true;
}

bool CInstrument::GetWinTitle(DWORD high, char* text) {
  if (WinTitle)
    rtbase::StrAssign(high, text, kWinTitleHigh, WinTitle);
  else
    rtbase::StrAssign(high, text, sizeof Name.Text - 1, Name.Text);
  return true;
}

void CInstrument::AddLogMessage(DWORD kind, bool flag, DWORD high, const char* text) {
  switch (kind) {
    case lkMessage:
      qk_main::AddLogMessage(flag, high, text);
      break;
    case lkError:
      qk_main::AddLogError(flag, high, text);
      break;
    case lkDebug:
      qk_main::AddLogDebug(flag, high, text);
      break;
    default:
      break;
  }
}

DWORD CInstrument::GetCurrentTapeReaderOffset() {
  if (!PCompiler || !PCompiler->PSourceText) return 0;
  return PCompiler->PSourceText->GetReadOutPos();
}

void CInstrument::AddCompileWarning(DWORD high, const char* text) {
  if (PCompiler) PCompiler->AddCompileWarning(-1, sizeof Name.Text - 1, Name.Text, high, text);
}

void CInstrument::AddCompileError(INT position, DWORD high, const char* text) {
  if (PCompiler) PCompiler->AddCompileError(position, sizeof Name.Text - 1, Name.Text, high, text);
}

void CInstrument::EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD type, qk_def::TValue& value) {
  if (!PCompiler) return;
  PCompiler->EvaluateExpression(tree, type, value, this, nullptr);
  if (value.Type == qk_def::vtNotAValue)
    qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, qk_err::High(qk_err_::_Evaluate),
                          qk_err_::_Evaluate);
}

void CInstrument::FreeExpression(qk_expr::TExprTreeRecord*& tree) {
  if (!tree) return;
  if (PReadExpressions) {
    for (vlist::CBListElem* e = PReadExpressions->first; e; e = e->next) {
      auto* r = static_cast<CReadExpressionElem*>(e);
      if (r->Expression == tree) {
        PReadExpressions->Locate(e);
        PReadExpressions->Remove();
        rtbase::StorageFree(r);
        break;
      }
    }
  }
  if (PCompiler) PCompiler->FreeExpression(tree);
  tree = nullptr;
}

// --- Geometry -------------------------------------------------------------------------------

namespace {

INT OriginOf(INT word, INT size) {
  if (word == kOriginFar) return size;
  if (word == kOriginCenter) return size / 2;
  return word;
}

}  // namespace

INT CInstrument::GetPositionOriginX() { return OriginOf(PositionOrigin.x, Rect.w); }
INT CInstrument::GetPositionOriginY() { return OriginOf(PositionOrigin.y, Rect.h); }
INT CInstrument::GetChildOriginX() { return OriginOf(ChildOrigin.x, Rect.w); }
INT CInstrument::GetChildOriginY() { return OriginOf(ChildOrigin.y, Rect.h); }
INT CInstrument::GetOriginX() { return GetPositionOriginX() - (PVOwner ? PVOwner->GetChildOriginX() : 0); }
INT CInstrument::GetOriginY() { return GetPositionOriginY() - (PVOwner ? PVOwner->GetChildOriginY() : 0); }

void CInstrument::AdjustRectToOrigin(view::TRect& rect) {
  const view::TRect saved = Rect;
  Rect = rect;
  rect.x -= GetOriginX();
  rect.y -= GetOriginY();
  Rect = saved;
}

view::TRect CInstrument::GetRect(bool raw) {
  if (!raw && (StateFlags & sfInWindow)) return Rect;
  return {Position.x - GetOriginX(), Position.y - GetOriginY(), Rect.w, Rect.h};
}

// The module's initialiser: its counter only.
void Init_() {
  static int runs = 0;
  ++runs;
}

}  // namespace qk_vinst
