// The layout editor's work area: the instrument "background" whose
// children are the application's top-level instruments and the overlays,
// its registration overrides (instruments keep their side of the grid
// view), its hit test (never itself), its painting with the background
// colour or pattern, the pointer's status and the lock cursor, and the
// deferred repaint of the overlays that PaintNotify asks for from any
// thread.
#include <algorithm>
#include <cstring>

#include "qk_keyw/keywords.h"
#include "qk_tool/instrument_views.h"
#include "qke_com/com_ide.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"
#include "rtbase/str.h"
#include "views/vscreen.h"

namespace qke_lay {

using qk_vinst::CInstrument;
using view::TRect;

namespace {



// The index of a child view, or the count when it is none.
std::size_t IndexOf(const view::CNodeView* node, const view::CView* v) {
  // Callers must allow for the count as an answer, as it is no valid index into the children.
  const auto& c = node->Children();
  return std::size_t(std::find(c.begin(), c.end(), v) - c.begin());
}

}  // namespace

// Sums the offsets from the view up its owners to the area. It answers false, with rect untouched,
// when the instrument has no view or does not lie inside the area.
bool RectInWorkArea(CBackgroundInstrument* area, CInstrument* instrument, TRect& rect) {
  view::CView* v = qk_tool::GetViewFromInstr(instrument);
  if (area == nullptr || v == nullptr) return false;
  if (v == area) {
    rect = TRect{0, 0, area->Rect.w, area->Rect.h};
    return true;
  }
  INT x = 0, y = 0;
  for (view::CView* o = v; o != area; o = o->Owner) {
    if (o == nullptr) return false;
    x += o->Rect.x;
    y += o->Rect.y;
    // An owner between the view and the area also adds its client offset; the area's own is left
    // out. A view at (10, 5) in a panel at (100, 50) with client offset (2, 20) gives (112, 75).
    if (o->Owner != nullptr && o->Owner != area) {
      x += o->Owner->ClientX;
      y += o->Owner->ClientY;
    }
  }
  rect = TRect{x, y, v->Rect.w, v->Rect.h};
  return true;
}

CBackgroundInstrument::CBackgroundInstrument(CLayoutEditor* editor) : Editor(editor) {
  InstrumentOptions = qk_vinst::ioPanel | qk_vinst::ioAcceptsPanels | qk_vinst::ioWritesOutputs;
  rtbase::StrAssign(sizeof Name.Text - 1, Name.Text, sizeof kBackgroundName - 1, kBackgroundName);
  // A copy, so that changes to the area's colours or pattern leave the shared stock context alone.
  if (vgr::TGContext* stock = vcore::GCArray(view::gckText)) OwnContext = *stock;
  OwnContext.Flags = 0;
  PGContext = &OwnContext;
  Options &= ~view::ofSelectable;
}

void CBackgroundInstrument::Done() {
  // The editor is told while the area is still intact. With Editor null afterwards, PaintNotify
  // does nothing and ReceiveEvent leaves events to the base class.
  if (Editor != nullptr) Editor->WorkAreaEnded(this);
  Editor = nullptr;
  FirstInstrumentView = nullptr;
  // The context is the work area's own member, never freed by the views.
  PGContext = nullptr;
  qk_vinst::CInstrument::Done();
}

// Goes straight to the plain view's behaviour, bypassing CInstrument.
void CBackgroundInstrument::SetSelect(bool on) { view::CView::SetSelect(on); }

void CBackgroundInstrument::PaintView() {
  vgr::TGContext* previous = vgr::GetPGraphicsContext();
  // Painting uses a local copy, so the solid white paper for printing does not stay in OwnContext.
  vgr::TGContext gc = OwnContext;
  if (State & view::sfPrinting) {
    gc.PaperMode = vgr::pmSolid;
    gc.PaperColor = 0xFFFFFF;
  }
  vgr::SetGContext(&gc);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  // The current context must not keep pointing to gc, which ends with this method.
  vgr::SetGContext(previous);
}

// --- Registration ---------------------------------------------------------------------------

void CBackgroundInstrument::PlaceFirst(view::CView* v) {
  // FirstInstrumentView marks the child where the instruments begin. The registration methods and
  // IForget must keep it up to date, as later insertions are placed by it.
  if (!Children().empty() && FirstInstrumentView != nullptr) RegisterBefore(v, FirstInstrumentView);
  else Register(v);
  FirstInstrumentView = v;
}

void CBackgroundInstrument::RegisterView(view::CView* v) {
  view::CView* grid = Editor != nullptr ? Editor->Grid : nullptr;
  // The view goes before the grid only when the grid is not up and is a child of this area.
  if (HasFlag(Editor != nullptr ? Editor->Settings : nullptr, lfGridUp) || grid == nullptr || grid->Owner != this)
    Register(v);
  else
    RegisterBefore(v, grid);
  // With the grid as the mark, a view inserted before it becomes the new first: the mark moves
  // from grid to v in [v, grid]. The next view w gives [v, w, grid] and the mark stays on v.
  if (FirstInstrumentView == nullptr || (!HasFlag(Editor != nullptr ? Editor->Settings : nullptr, lfGridUp) &&
                                         FirstInstrumentView == grid))
    FirstInstrumentView = v;
}

void CBackgroundInstrument::IRegister(CInstrument* subordinate) {
  view::CView* v = qk_tool::GetViewFromInstr(subordinate);
  // An instrument is itself a view, so it stands in when no other view is found for it.
  if (v == nullptr) v = subordinate;
  RegisterView(v);
  qk_vinst::CInstrument::IRegister(subordinate);
}

void CBackgroundInstrument::IRegisterFirst(CInstrument* subordinate) {
  view::CView* v = qk_tool::GetViewFromInstr(subordinate);
  if (v == nullptr) v = subordinate;
  PlaceFirst(v);
  qk_vinst::CInstrument::IRegisterFirst(subordinate);
}

void CBackgroundInstrument::PlaceBefore(view::CView* v, view::CView* other) {
  if (Children().empty()) {
    Register(v);
    return;
  }
  if (FirstInstrumentView == nullptr) {
    RegisterBefore(v, other);
    return;
  }
  if (other == FirstInstrumentView) {
    RegisterBefore(v, other);
    FirstInstrumentView = v;
    return;
  }
  // Keeps v from landing in front of the instruments' start. With [grid, A, B] and A first,
  // placing before B gives [grid, A, v, B]; placing before the grid gives [grid, v, A, B], and v
  // becomes first.
  if (IndexOf(this, FirstInstrumentView) < IndexOf(this, other)) {
    RegisterBefore(v, other);
  } else {
    RegisterBefore(v, FirstInstrumentView);
    FirstInstrumentView = v;
  }
}

void CBackgroundInstrument::IRegisterBefore(CInstrument* subordinate, CInstrument* before) {
  view::CView* v = qk_tool::GetViewFromInstr(subordinate);
  if (v == nullptr) v = subordinate;
  view::CView* other = before != nullptr ? qk_tool::GetViewFromInstr(before) : nullptr;
  // A neighbour that is not a direct child gives no usable place, so the view is registered as by
  // IRegister. The base class still receives the neighbour asked for.
  if (other == nullptr || other->Owner != this) RegisterView(v);
  else PlaceBefore(v, other);
  qk_vinst::CInstrument::IRegisterBefore(subordinate, before);
}

void CBackgroundInstrument::IForget(CInstrument* subordinate) {
  view::CView* v = qk_tool::GetViewFromInstr(subordinate);
  if (v == nullptr) v = subordinate;
  // The successor must be found before Forget takes the view out of the children. It may be the
  // grid, a case RegisterView handles, or null after the last child.
  if (v == FirstInstrumentView) {
    const std::size_t i = IndexOf(this, v);
    FirstInstrumentView = i + 1 < Children().size() ? Children()[i + 1] : nullptr;
  }
  if (v->Owner == this) Forget(v);
  qk_vinst::CInstrument::IForget(subordinate);
}

bool CBackgroundInstrument::IFindInstrumentAtPosition(const qk_vinst::TPoint& point, CInstrument*& instrument) {
  CInstrument* found = nullptr;
  // A hit on the area itself counts as none, and the caller's instrument is written only on
  // success.
  if (!qk_vinst::CInstrument::IFindInstrumentAtPosition(point, found) || found == this) return false;
  instrument = found;
  return true;
}

// --- Input ----------------------------------------------------------------------------------

void CBackgroundInstrument::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  if (Editor == nullptr) {
    qk_vinst::CInstrument::ReceiveEvent(event);
    return;
  }
  // Posted by PaintNotify; the painting is done here, when the event is received. RepaintOverlays
  // uses Editor unchecked and relies on the test above.
  if (event->Kind == kRepaintEventKind && event->Code == kRepaintEventCode) {
    RepaintOverlays();
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseMove) {
    CInstrument* under = nullptr;
    qke_com::CcomIDE* ide = Editor->Environment;
    if (IFindInstrumentAtPosition(qk_vinst::TPoint{event->X(), event->Y}, under) && under != nullptr) {
      if (ide != nullptr) {
        vcom::CRect position;
        position.Init(under->Position.x, under->Position.y, under->Rect.w, under->Rect.h);
        ide->ShowStatusPosition(&position);
      }
      // Stopping the event keeps later handling from replacing the locked cursor.
      if (under->State & kLockBits) {
        vgr::SetStockMouse(kLockedCursor);
        StopEvent(event);
      }
    } else if (ide != nullptr) {
      ide->ShowStatusPosition(nullptr);
    }
    return;
  }
  qk_vinst::CInstrument::ReceiveEvent(event);
}

// --- Deferred repaint -----------------------------------------------------------------------

void CBackgroundInstrument::PaintNotify(const TRect& area) {
  if (Editor == nullptr || vcore::IsEmpty(area)) return;
  bool post = false;
  {
    std::lock_guard<std::mutex> hold(Editor->Lock);
    Pending = qke_zoom::UnionRect(Pending, area);
    // One event serves all areas gathered until it is handled: three calls in a row post once, and
    // Pending holds the union of the three.
    if (!RepaintRequested && !vcore::IsEmpty(Pending)) {
      RepaintRequested = 1;
      post = true;
    }
  }
  // Posted after the lock is released: std::mutex is not recursive, and RepaintOverlays takes the
  // same one.
  if (post) MakeEvent(kRepaintEventKind, kRepaintEventCode);
}

void CBackgroundInstrument::RepaintOverlays() {
  TRect area;
  {
    std::lock_guard<std::mutex> hold(Editor->Lock);
    // Area and request are taken and reset under one lock, so an area reported during the painting
    // posts a new event instead of being lost.
    area = Pending;
    Pending = TRect{};
    RepaintRequested = 0;
  }
  if (vcore::IsEmpty(area)) return;
  ++Editor->OverlayRepaints;
  Editor->LastRepaint = area;
  auto over = [&](view::CView* v) {
    if (v == nullptr || v->Owner != this) return;
    const TRect a = vcore::Intersect(area, v->Rect);
    // PaintWindow gets the part in the view's own coordinates: for a view at (10, 20), an overlap
    // starting at (15, 30) is passed as (5, 10).
    if (!vcore::IsEmpty(a)) v->PaintWindow(TRect{a.x - v->Rect.x, a.y - v->Rect.y, a.w, a.h});
  };
  if (HasFlag(Editor->Settings, lfGridUp)) over(Editor->Grid);
  if (Editor->Mark != nullptr && Editor->Mark->Shown) over(Editor->Mark);
  qke_zoom::CSelectionFrame* f = Editor->Frame;
  // Any one of the three state bits is enough to leave the frame out.
  if (f != nullptr && !(f->FrameState & (qke_zoom::fsHidden | qke_zoom::fsXor | qke_zoom::fsRepaintPending))) over(f);
}

}  // namespace qke_lay
