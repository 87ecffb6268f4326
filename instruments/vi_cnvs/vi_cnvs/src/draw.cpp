// The draw instrument's life: construction, the start size and its
// expression table, the zoom to its rectangle, painting, evaluation on
// activation, and disposal.
#include "vi_cnvs/draw.h"

#include <algorithm>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_proc/module.h"
#include "qk_sdi/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvsi/status.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "drawlib/manager.h"
#include "qk_main/core.h"
#include "rtbase/str.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vlayered.h"

namespace vi_cnvs {

namespace {

// Keeps a drawing's objects, its rectangle and its pixels in step. A new rectangle becomes zoom
// factors that the objects apply, activation evaluates the expressions and gathers the bounds of
// the objects that changed, and painting brings the back buffer up to date and copies it out, or
// paints directly when there is no buffer. RepaintNeeded, PartialRepaint and PartialArea carry the
// pending work from a change to the next painting. Evaluation of the objects runs between a push
// and a pop of the stack frames, with the shared constants' frame beneath the instrument's own.
int gInitRuns = 0;

vcore::TRect UnionRect(const vcore::TRect& a, const vcore::TRect& b) {
  // An empty rectangle adds nothing; otherwise a fresh {0, 0, 0, 0} would stretch the union to the
  // origin. For {10, 10, 5, 5} and {20, 0, 10, 10} the result is {10, 0, 20, 15}.
  if (vcore::IsEmpty(a)) return b;
  if (vcore::IsEmpty(b)) return a;
  const INT x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  const INT right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
  return {x, y, right - x, bottom - y};
}

template <class F>
void EachObject(vlist::CBList& list, F f) {
  // The link is read after f returns, so f must not remove or dispose of the element it is given.
  // Members of groups are not visited; f has to descend itself, as HandleObjects does.
  for (vlist::CBListElem* e = list.first; e; e = e->next) f(static_cast<vi_cnvso::CDrawObject*>(e));
}

}  // namespace

void Init_() {
  // The count is raised before the other modules start, so a nested call made during their start
  // returns at once.
  if (gInitRuns++ > 0) return;
  (void)view::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  qk_pal::Init_();
  vi_cnvso::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  vi_cnvse::Init_();
  // The icon module is the library's entry, which starts this module
  // itself: it is built around this code and not called from it.
  qk_keyw::Init_();
  qk_main::Init_();
  qk_attr::Init_();
  qk_tool::Init_();
  qk_sdi::Init_();
  vi_cnvsi::Init_();
  drawlib::Init_();
  dbgcon::Init_();
}

CDraw::CDraw() {
  drawlib::AddManagerUse();
  managerUse_ = true;
  InstrumentOptions |= kDrawInstrumentOptions;
  SystemMethods = kDrawSystemMethods;
  SystemEvents = kDrawSystemEvents;
}

void CDraw::InitInstrument() {
  NewRect({Rect.x, Rect.y, kDrawStartSize, kDrawStartSize});
  // A repeated call keeps the existing table and only points Expressions at it again.
  if (!Table) {
    Table = new vi_cnvse::CDrawExpressions;
    Table->SetInstrument(this);
  }
  Expressions = Table;
}

void CDraw::ClearObjects() {
  while (Objects.first) {
    auto* o = static_cast<vi_cnvso::CDrawObject*>(Objects.first);
    // The object leaves the list before it is disposed of, so the list never links to a dead
    // element.
    Objects.Locate(o);
    Objects.Remove();
    vi_cnvso::DisposeDrawObject(o);
  }
  // The selection may point to one of the objects just disposed of.
  SelectedObject = nullptr;
}

void CDraw::Done() {
  // The flag ties the release to the use added in the constructor, so a use is given back once at
  // most.
  if (managerUse_) drawlib::ReleaseManagerUse();
  managerUse_ = false;
  DeleteBackBuffer();
  delete NameSearch;
  NameSearch = nullptr;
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
  // This may still pop frames through the base class, so it has to come before CInstrument::Done.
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
  // This compares with the old Rect and so must precede the base call. A mere move keeps the
  // buffer, since its pixels do not depend on the position.
  if (BackBuffer && (rect.w != Rect.w || rect.h != Rect.h)) DeleteBackBuffer();
  CInstrument::NewRect(rect);
  if (Zoomable) {
    // A drawing 400 wide shown 200 wide gets ZoomX 0.5. A size below 1 on either side gives 0,
    // which also keeps a zero DrawWidth out of the division.
    ZoomX = Rect.w < 1 || DrawWidth < 1 ? 0.0f : float(Rect.w) / float(DrawWidth);
    ZoomY = Rect.h < 1 || DrawHeight < 1 ? 0.0f : float(Rect.h) / float(DrawHeight);
  } else {
    ZoomX = ZoomY = 1.0f;
  }
  SetZoomOfObjects();
  MarkRepaint(nullptr);
}

// --- Transparency and the back buffer -------------------------------------------------------------

void CDraw::SetTransparent(bool on) {
  Transparent = on ? 1 : 0;
  if (on)
    ViewStyle |= kStyleTransparent;
  else
    ViewStyle &= ~kStyleTransparent;
  // A transparent drawing is painted without a buffer, and an opaque one gets a new buffer at its
  // next painting.
  DeleteBackBuffer();
  MarkRepaint(nullptr);
}

void CDraw::CreateBackBuffer() {
  if ((Transparent && !TransparencySuppressed) || OverTransparent || BackBuffer || Rect.w <= 0 || Rect.h <= 0) return;
  // The drawing's size in device units (the layer maps them one to one).
  w32::HDC display = w32::CreateCompatibleDC(nullptr);
  if (!display) return;
  w32::POINT size{Rect.w, Rect.h};
  w32::LPtoDP(display, &size, 1);
  BackBuffer = w32::CreateCompatibleBitmap(display, size.x, size.y);
  w32::DeleteDC(display);
  // The new bitmap holds nothing of the drawing yet, so a pending partial repaint has to become a
  // full one.
  MarkRepaint(nullptr);
}

// Collects what the next painting must renew, in the instrument's coordinates. Null means
// everything, and a full repaint already pending is not narrowed by a later area. Areas grow into
// one enclosing rectangle: {0, 0, 10, 10} followed by {20, 20, 5, 5} leaves {0, 0, 25, 25}.
void CDraw::MarkRepaint(const vcore::TRect* area) {
  if (!area) {
    PartialRepaint = false;
  } else if (!RepaintNeeded) {
    PartialRepaint = true;
    PartialArea = *area;
  } else if (PartialRepaint) {
    PartialArea = UnionRect(PartialArea, *area);
  }
  RepaintNeeded = true;
}

void CDraw::InvalidateObjectArea(const vcore::TRect& rect) {
  InvalidateRect(rect);
  // Invalidating alone would only bring the old buffer back to the screen; the mark makes
  // PaintView renew that area first.
  MarkRepaint(&rect);
}

void CDraw::DeleteBackBuffer() {
  if (!BackBuffer) return;
  w32::DeleteObject(reinterpret_cast<w32::HGDIOBJ>(BackBuffer));
  BackBuffer = nullptr;
}

void CDraw::SetVisible(bool on) {
  CInstrument::SetVisible(on);
  // A hidden instrument holds no bitmap; PaintView makes one again when it is needed.
  if (!IsVisible()) DeleteBackBuffer();
}

std::uint32_t CDraw::GetPeerWindowStyle() {
  // Asking for the style also changes state: suppression is worked out anew and may clear the
  // transparent bit, so this has to happen before ViewStyle is combined below.
  TransparencySuppressed = (Transparent && TransparencyDisabled()) ? 1 : 0;
  if (TransparencySuppressed) ViewStyle &= ~kStyleTransparent;
  return CInstrument::GetPeerWindowStyle() | ViewStyle;
}

void CDraw::SetWindowLess(bool on) {
  CInstrument::SetWindowLess(on);
  OverTransparent = 0;
  if (IsWindowLess()) {
    // An instrument without a window appears in that of its nearest ancestor that has one, so that
    // ancestor's style decides. The comparison with the whole mask requires all its bits to be
    // set.
    view::CView* owner = Owner;
    while (owner && owner->IsWindowLess()) owner = owner->Owner;
    OverTransparent = owner && (owner->GetPeerWindowStyle() & kStyleOverTransparent) == kStyleOverTransparent;
  }
  DeleteBackBuffer();
}

void CDraw::ISetVOwner(qk_vinst::CInstrument* owner) {
  CInstrument::ISetVOwner(owner);
  // The wish is read first because SetTransparent overwrites Transparent.
  const bool wanted = Transparent != 0, disabled = TransparencyDisabled();
  SetTransparent(wanted && !disabled);
  TransparencySuppressed = (wanted && disabled) ? 1 : 0;
  DeleteBackBuffer();
}

void CDraw::InvalidateRect(const view::TRect& rect) {
  // What shows through a transparent instrument belongs to its owner, so the owner has to repaint
  // there. The area moves to the owner's coordinates: with Rect at (100, 50), {5, 5, 10, 10}
  // becomes {105, 55, 10, 10}.
  const bool throughOwner = ((ViewStyle & kStyleTransparent) && !IsWindowLess()) ||
                            (Transparent && !TransparencySuppressed && IsWindowLess() && !OverTransparent);
  if (Owner && throughOwner) {
    Owner->InvalidateRect({rect.x + Rect.x, rect.y + Rect.y, rect.w, rect.h});
    return;
  }
  CInstrument::InvalidateRect(rect);
}

// --- Opacity ---------------------------------------------------------------------------------------

namespace {

// The window whose opacity the instrument sets: its owner's when it is
// shown in a window of its own, else the one it is in.
view::CView* AlphaView(CDraw& d) {
  view::CView* v = (d.StateFlags & qk_vinst::sfInWindow) && d.Owner ? static_cast<view::CView*>(d.Owner) : &d;
  return v->GetTop();
}

bool ApplyAlpha(view::CView* window, DWORD alpha) {
  return alpha >= kOpaqueAlpha ? view::SetLayeredWindowAttributes(window, 0, BYTE(kOpaqueAlpha), view::kLayeredOpaque)
                               : view::SetLayeredWindowAttributes(window, 0, BYTE(alpha), view::kLayeredUseAlpha);
}

}  // namespace

bool CDraw::SetAlpha(DWORD alpha) {
  view::CView* window = AlphaView(*this);
  // Capping comes before the comparison, so a value above kOpaqueAlpha is no change for an
  // instrument that is already opaque.
  if (alpha > kOpaqueAlpha) alpha = kOpaqueAlpha;
  if (alpha == Alpha || !window) return true;
  const bool done = ApplyAlpha(window, alpha);
  // The value is kept even if the window refused it, because CreatePeerWindow applies it to the
  // next window.
  Alpha = alpha;
  return done;
}

qk::BOOL CDraw::CreatePeerWindow() {
  const qk::BOOL made = CInstrument::CreatePeerWindow();
  if (view::CView* window = AlphaView(*this)) ApplyAlpha(window, Alpha);
  return made;
}

// --- Painting --------------------------------------------------------------------------------------

void CDraw::PaintBackground() { vi_cnvso::PaintPaper(Background, Rect.w, Rect.h); }

void CDraw::PaintObjects(bool clipped) {
  // The objects paint from the module's defaults, on a copy: what they
  // set while painting must not become the next records' defaults.
  vgr::TGContext* previous = vgr::GetPGraphicsContext();
  vgr::TGContext gc = vi_cnvso::ModuleGC();
  vgr::SetGContext(&gc);
  const bool running = IsRunning();
  const INT minX = vgr::GetMinX(), minY = vgr::GetMinY(), maxX = vgr::GetMaxX(), maxY = vgr::GetMaxY();
  EachObject(Objects, [&](vi_cnvso::CDrawObject* o) {
    if (!(o->Flags & vi_cnvso::kObjectShown)) return;
    // Groups are painted without this test. The far edge of an object is exclusive: with minX 100,
    // an object at x 80 of width 20 is skipped, and one of width 21 is painted.
    if (clipped && o->Kind != vi_cnvso::kObjectGroup) {
      vcore::TRect r;
      o->GetPaintBounds(r);
      if (r.x > maxX || r.y > maxY || r.x + r.w <= minX || r.y + r.h <= minY) return;
    }
    o->SelectColorSet(running);
    o->Paint(vi_cnvso::kPaintShown);
  });
  // The context in use is a local of this method, so the previous one must be back before it
  // returns.
  vgr::SetGContext(previous);
}

void CDraw::PaintView() {
  // GDI keeps the batch limit per thread, so the old value is restored at the end, after the flush
  // has sent out the batched calls.
  const DWORD limit = w32::GdiGetBatchLimit();
  if (limit < 1) w32::GdiSetBatchLimit(1);
  // Printing paints everything straight to the current target. It neither reads nor renews the
  // buffer and leaves the repaint marks for the next painting on the screen.
  if (State & view::sfPrinting) {
    if (!Transparent || TransparencySuppressed) PaintBackground();
    PaintObjects(false);
  } else {
    bool buffered = false;
    if (!Transparent && !OverTransparent) {
      // CreateBackBuffer marks a full repaint, so a new buffer is filled below before it is
      // copied.
      if (!BackBuffer) CreateBackBuffer();
      buffered = BackBuffer != nullptr;
    } else {
      DeleteBackBuffer();
    }
    w32::HDC memory = nullptr;
    w32::HGDIOBJ previous = nullptr;
    vgr::TImage* image = nullptr;
    if (buffered) {
      memory = w32::CreateCompatibleDC(nullptr);
      previous = w32::SelectObject(memory, reinterpret_cast<w32::HGDIOBJ>(BackBuffer));
      image = w32::GetSelectedBitmapImage(memory);
      // Without an image to paint on, this painting goes directly to the target instead.
      buffered = image != nullptr;
    }
    // Unbuffered painting keeps nothing between calls and so is always done; a buffer is painted
    // only when something was marked.
    if (!buffered || RepaintNeeded) {
      // A buffer whose changes lie in one area repaints only that area:
      // what lies outside it is already in the buffer.
      const bool partial = buffered && PartialRepaint;
      if (buffered) vgr::InitDeviceGC(image);
      if (partial) vgr::PushClipRect(PartialArea.x, PartialArea.y, PartialArea.w, PartialArea.h);
      if (!Transparent || TransparencySuppressed) PaintBackground();
      PaintObjects(partial || (!buffered && IsWindowLess()));
      if (partial) vgr::PopClipRect();
      RepaintNeeded = false;
      PartialRepaint = false;
      if (buffered) vgr::DoneDeviceGC();
    }
    if (buffered) {
      w32::HDC target = w32::CreateCurrentDeviceDC();
      w32::BitBlt(target, 0, 0, Rect.w, Rect.h, memory, 0, 0, w32::SRCCOPY);
      w32::DeleteDC(target);
    }
    if (memory) {
      // GDI does not delete a bitmap that is selected into a device context, so BackBuffer is
      // taken out here to let DeleteBackBuffer free it later.
      if (previous) w32::SelectObject(memory, previous);
      w32::DeleteDC(memory);
    }
  }
  w32::GdiFlush();
  w32::GdiSetBatchLimit(limit);
}

void CDraw::Render(vgr::TImage* image, INT x, INT y) {
  const bool printing = (State & view::sfPrinting) != 0;
  // The printing state sends PaintView past the buffer and into the given image. It is cleared
  // afterwards only if it was set here, so a call made during printing leaves it on.
  if (!printing) SetPrinting(true);
  CInstrument::Render(image, x, y);
  if (!printing) SetPrinting(false);
}

// --- Activation ------------------------------------------------------------------------------------

void CDraw::Action(DWORD reasons) {
  StateFlags &= ~qk_vinst::sfPrepared;
  CInstrument::Action(reasons);
  if (BlinkExpression) {
    qk_def::TValue v{};
    EvaluateExpression(BlinkExpression, qk_def::vtBoolean, v);
    // A result of any other type counts as false and stops the blinking.
    if (v.Type == qk_def::vtBoolean && v.Boolean)
      RegisterBlinking(BlinkRate);
    else
      ForgetBlinking();
    qk_def::DoneValue(&v);
  }
  PushStackFrame(false);
  // Every activation reads the data anew (the entries stale the caches
  // themselves).
  if (Table && !ExpressionEntries) Table->InvalidateAll();
  EvaluateExpressionEntries();
  if (Objects.IsEmpty()) {
    // The early return must undo the push above, or StackDepth would stay raised.
    PopStackFrame();
    return;
  }
  vcore::TRect area;
  bool changed = false;
  EachObject(Objects, [&](vi_cnvso::CDrawObject* o) {
    vcore::TRect before, after;
    // Bounds are taken on both sides of the evaluation, because an object that moves must vanish
    // from its old place as well as appear at its new one. A move from {0, 0, 10, 10} to {30, 0,
    // 10, 10} gives {0, 0, 40, 10}.
    o->GetPaintBounds(before);
    if (!o->Evaluate(false)) return;
    o->GetPaintBounds(after);
    area = UnionRect(area, UnionRect(before, after));
    changed = true;
  });
  PopStackFrame();
  area = vcore::Intersect(area, {0, 0, Rect.w, Rect.h});
  if (changed) MarkRepaint(&area);
  if (!RepaintNeeded || !Owner) return;
  const bool transparentStyle = (ViewStyle & kStyleTransparent) != 0;
  if (transparentStyle)
    Owner->InvalidateRect({area.x + Rect.x, area.y + Rect.y, area.w, area.h});
  else
    InvalidateRect(area);
  // These kinds are left to the invalidation above; an opaque instrument with its own window is
  // painted at once.
  if (IsWindowLess() || transparentStyle) return;
  Owner->OffXorRect({area.x + Rect.x, area.y + Rect.y, area.w, area.h});
  Paint();
}

bool CDraw::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  (void)state, (void)errHigh, (void)errBuf;
  PushStackFrame(true);
  EvaluateExpressionEntries();
  // The answers are ignored, since the full repaint marked below covers every object.
  EachObject(Objects, [](vi_cnvso::CDrawObject* o) { o->Evaluate(true); });
  PopStackFrame();
  // The first activation paints what the evaluation gave.
  MarkRepaint(nullptr);
  return true;
}

void CDraw::HandleObjects(vlist::CBList& list) {
  EachObject(list, [&](vi_cnvso::CDrawObject* o) {
    // An object that has a handle keeps it over further runs, and a released one does not get a
    // new handle, as its mark differs from kNoObjectHandle.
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
  // A frame already taken by another instrument on this compiler has its constants.
  if (fresh) DeclareDrawConstants(ConstantsFrame);
  return true;
}

bool CDraw::EnsureObjectConstants() {
  if (Constants) return true;
  // The constants' frame joins below the frames pushed now.
  const INT depth = StackDepth;
  for (INT i = 0; i < depth; ++i) PopStackFrame();
  const bool registered = RegisterObjectConstants();
  for (INT i = 0; i < depth; ++i) PushStackFrame(false);
  return registered;
}

void CDraw::ModuleCompiled() {
  if (ContentFlags & kContentEmbedded) drawlib::ReleaseLibraries();
}

void CDraw::ReleaseObjectConstants() {
  if (!Constants) return;
  // The frame must be off the compiler's stack before it may end.
  while (ConstantsFrame && StackDepth > 0) PopStackFrame();
  // The frame is dropped first because Release may delete the registry.
  Constants->DropFrame(ConstantsFrame);
  ConstantsFrame = nullptr;
  Constants = nullptr;
  CConstantsRegistry::Release();
}

void CDraw::PushStackFrame(bool activate) {
  // Only the outermost push brings in the constants. PopStackFrame takes them off after the
  // instrument's last frame, which keeps the compiler's stack in order.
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
    // A group's own flag counts too; its members are searched only when it is not selectable
    // itself.
    if (o->Flags & vi_cnvso::kObjectSelectable) return true;
    if (o->Kind == vi_cnvso::kObjectGroup && HasSelectableObjects(static_cast<vi_cnvso::CDrawGroup*>(o)->Members))
      return true;
  }
  return false;
}

bool CDraw::GetInstrumentInfo(DWORD kind, DWORD index, DWORD bufSize, BYTE& buf) {
  // The file an instrument depends on: the library of its embedded drawing.
  if (kind != 0 || index != 0 || !(ContentFlags & kContentEmbedded) || bufSize == 0) return false;
  // buf stands for the first byte of a buffer of bufSize bytes.
  char* out = reinterpret_cast<char*>(&buf);
  rtbase::StrCopyCut(out, bufSize, EmbeddedFile, kEmbeddedFileHigh);
  return true;
}

}  // namespace vi_cnvs
