// The draw instrument's life: construction, the start size and its
// expression table, the zoom to its rectangle, painting, evaluation on
// activation, and disposal.
#include "vi_cnvs/draw.h"

#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_main/core.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "views/vgr.h"

namespace vi_cnvs {

namespace {

int gInitRuns = 0;

template <class F>
void EachObject(vlist::CBList& list, F f) {
  for (vlist::CBListElem* e = list.first; e; e = e->next) f(static_cast<vi_cnvso::CDrawObject*>(e));
}

}  // namespace

void Init_() {
  if (gInitRuns++ > 0) return;
  vi_cnvso::Init_();
  qk_main::Init_();
}

CDraw::CDraw() {
  InstrumentOptions |= kDrawInstrumentOptions;
  SystemMethods = kDrawSystemMethods;
  SystemEvents = kDrawSystemEvents;
}

void CDraw::InitInstrument() {
  NewRect({Rect.x, Rect.y, kDrawStartSize, kDrawStartSize});
  if (!Table) {
    Table = new vi_cnvse::CDrawExpressions;
    Table->SetInstrument(this);
  }
  Expressions = Table;
}

void CDraw::ClearObjects() {
  while (Objects.first) {
    auto* o = static_cast<vi_cnvso::CDrawObject*>(Objects.first);
    Objects.Locate(o);
    Objects.Remove();
    vi_cnvso::DisposeDrawObject(o);
  }
  SelectedObject = nullptr;
}

void CDraw::Done() {
  ClearObjects();
  if (BlinkExpression) FreeExpression(BlinkExpression);
  ClearExpressionEntries();
  ClearColorEntries();
  if (Table) {
    Table->Clear();
    delete Table;
    Table = nullptr;
  }
  Expressions = nullptr;
  ReleaseObjectConstants();
  HandleTable.clear();
  HandleTable.shrink_to_fit();
  CInstrument::Done();
}

void CDraw::SetZoomOfObjects() {
  EachObject(Objects, [&](vi_cnvso::CDrawObject* o) {
    o->SetZoom(ZoomX, ZoomY);
    o->CalcScreenCoords();
  });
}

void CDraw::NewRect(const view::TRect& rect) {
  CInstrument::NewRect(rect);
  if (Zoomable && DrawWidth > 0 && DrawHeight > 0) {
    ZoomX = float(Rect.w) / float(DrawWidth);
    ZoomY = float(Rect.h) / float(DrawHeight);
  } else {
    ZoomX = ZoomY = 1.0f;
  }
  SetZoomOfObjects();
  RepaintNeeded = true;
}

void CDraw::SetTransparent(bool on) {
  Transparent = on ? 1 : 0;
  RepaintNeeded = true;
}

void CDraw::PaintView() {
  if (!Transparent || TransparencySuppressed) {
    vgr::SetGCWriteMode(vgr::wmPaint);
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(Background);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }
  // The objects paint from the module's defaults, on a copy: what they
  // set while painting must not become the next records' defaults.
  vgr::TGContext* previous = vgr::GetPGraphicsContext();
  vgr::TGContext gc = vi_cnvso::ModuleGC();
  vgr::SetGContext(&gc);
  const bool running = IsRunning();
  EachObject(Objects, [&](vi_cnvso::CDrawObject* o) {
    if (!(o->Flags & vi_cnvso::kObjectShown)) return;
    o->SelectColorSet(running);
    o->Paint(vi_cnvso::kPaintShown);
  });
  vgr::SetGContext(previous);
  RepaintNeeded = false;
}

void CDraw::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  PushStackFrame(false);
  EvaluateExpressionEntries();
  bool changed = false;
  EachObject(Objects, [&](vi_cnvso::CDrawObject* o) { changed = o->Evaluate(false) || changed; });
  PopStackFrame();
  if (changed || RepaintNeeded) InvalidateRect({0, 0, Rect.w, Rect.h});
}

bool CDraw::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  (void)state, (void)errHigh, (void)errBuf;
  PushStackFrame(true);
  EvaluateExpressionEntries();
  EachObject(Objects, [](vi_cnvso::CDrawObject* o) { o->Evaluate(true); });
  PopStackFrame();
  // The first activation paints what the evaluation gave.
  RepaintNeeded = true;
  return true;
}

void CDraw::HandleObjects(vlist::CBList& list) {
  EachObject(list, [&](vi_cnvso::CDrawObject* o) {
    if (o->Handle == vi_cnvso::kNoObjectHandle) {
      o->Handle = AllocateHandle();
      SetHandleObject(o->Handle, o);
    }
    o->Flags |= vi_cnvso::kObjectDeclared;
    if (o->Kind == vi_cnvso::kObjectGroup) HandleObjects(static_cast<vi_cnvso::CDrawGroup*>(o)->Members);
  });
}

void CDraw::Run() {
  CInstrument::Run();
  HandleObjects(Objects);
}

bool CDraw::RegisterObjectConstants() {
  if (Constants || !PCompiler) return Constants != nullptr;
  Constants = CConstantsRegistry::Acquire();
  bool fresh = false;
  ConstantsFrame = Constants->TakeFrame(PCompiler, fresh);
  // A new frame would be given the drawing constants here; the drawing
  // procedures that use them come with the constants.
  return true;
}

void CDraw::ReleaseObjectConstants() {
  if (!Constants) return;
  // The frame must be off the compiler's stack before it may end.
  while (ConstantsFrame && StackDepth > 0) PopStackFrame();
  Constants->DropFrame(ConstantsFrame);
  ConstantsFrame = nullptr;
  Constants = nullptr;
  CConstantsRegistry::Release();
}

void CDraw::PushStackFrame(bool activate) {
  if (ConstantsFrame && StackDepth == 0) CConstantsRegistry::Push(ConstantsFrame);
  CInstrument::PushStackFrame(activate);
}

void CDraw::PopStackFrame() {
  if (StackDepth <= 0) return;
  CInstrument::PopStackFrame();
  if (ConstantsFrame && StackDepth == 0) CConstantsRegistry::Pop(ConstantsFrame);
}

bool CDraw::HasSelectableObjects(vlist::CBList& list) {
  for (vlist::CBListElem* e = list.first; e; e = e->next) {
    auto* o = static_cast<vi_cnvso::CDrawObject*>(e);
    if (o->Flags & vi_cnvso::kObjectSelectable) return true;
    if (o->Kind == vi_cnvso::kObjectGroup && HasSelectableObjects(static_cast<vi_cnvso::CDrawGroup*>(o)->Members))
      return true;
  }
  return false;
}

bool CDraw::GetInstrumentInfo(DWORD kind, DWORD index, DWORD bufSize, BYTE& buf) {
  // The file an instrument depends on: the library of its embedded drawing.
  if (kind != 0 || index != 0 || !(ContentFlags & kContentEmbedded) || bufSize == 0) return false;
  char* out = reinterpret_cast<char*>(&buf);
  const DWORD high = bufSize - 1 < kEmbeddedFileHigh ? bufSize - 1 : kEmbeddedFileHigh;
  std::strncpy(out, EmbeddedFile, high);
  out[high] = '\0';
  return true;
}

}  // namespace vi_cnvs
