// The two owner trees seen from the instrument base: whether an instrument
// may own another (IAbleToRegister), the subordinates in their order
// (enumeration and moves), coordinates between an owner and a subordinate,
// hit testing, and the paint-data staleness marks with which an instrument
// that caches paint data tells its panels to refresh.
#include <algorithm>
#include <cassert>

#include "qk_err/messages.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/instrument_window.h"
#include "qk_vinst/messages.h"
#include "rtbase/str.h"
#include "views/vwin.h"

namespace qk_vinst {

namespace {

bool RefuseSubordinate(DWORD high, char* err, DWORD textHigh, const char* text) {
  rtbase::StrAssign(high, err, textHigh, text);
  return false;
}

// The window an instrument is shown in, null when it has none of its own.
view::CView* OwnWindowOf(CInstrument* instrument) {
  if (!(instrument->StateFlags & sfInWindow)) return nullptr;
  return instrument->Owner;
}

// The instrument a child view stands for: an instrument, or a window shown
// in an instrument's place; null for any other view.
CInstrument* InstrumentOfChild(view::CView* child) {
  if (child->Options & view::ofInstrument) return static_cast<CInstrument*>(child);
  if (child->Options & view::ofOwnerInPlace)
    if (auto* window = dynamic_cast<CInstrumentWindow*>(child))
      if (window->PInstrument && (window->PInstrument->Options & view::ofInstrument)) return window->PInstrument;
  return nullptr;
}

// The subordinates before and after one in enumeration order.
void OrderNeighbours(CInstrument* owner, CInstrument* subordinate, CInstrument*& before, CInstrument*& after,
                CInstrument*& afterNext) {
  before = after = afterNext = nullptr;
  DWORD cursor = 0;
  CInstrument* previous = nullptr;
  CInstrument* s = nullptr;
  int seen = 0;  // 1: the subordinate was seen, 2: its successor too
  while (owner->IEnumerate(cursor, s)) {
    if (seen == 2) {
      afterNext = s;
      return;
    }
    if (seen == 1) {
      after = s;
      seen = 2;
      continue;
    }
    if (s == subordinate) {
      before = previous;
      seen = 1;
    }
    previous = s;
  }
}

}  // namespace

bool CInstrument::IAbleToRegister(CInstrument* subordinate, DWORD high, char* err) {
  using namespace qk_vinst_;
  if (InstrumentOptions & ioPanel) {
    if (subordinate->InstrumentOptions & ioTimer)
      return RefuseSubordinate(high, err, qk_err::High(_Timer_in_panel), _Timer_in_panel);
    if (InstrumentOptions & ioAcceptsPanels) {
      if (!(subordinate->InstrumentOptions & ioPanel)) return true;
      for (CInstrument* o = this; o; o = o->PVOwner)
        if (o == subordinate)
          return RefuseSubordinate(high, err, qk_err::High(_Owning_panel_as_subordinate), _Owning_panel_as_subordinate);
      return true;
    }
    // A panel that takes no panels refuses only windowed subordinates; an
    // ordinary one is accepted, so that no registration fails silently.
    if (subordinate->StateFlags & sfInWindow)
      return RefuseSubordinate(high, err, qk_err::High(_Panel_refuses_windows), _Panel_refuses_windows);
    return true;
  }
  if (InstrumentOptions & ioTimer) {
    if (!(subordinate->InstrumentOptions & ioTimer)) return true;
    for (CInstrument* o = this; o; o = o->PTOwner)
      if (o == subordinate)
        return RefuseSubordinate(high, err, qk_err::High(_Owning_timer_as_subordinate), _Owning_timer_as_subordinate);
    return true;
  }
  return RefuseSubordinate(high, err, qk_err::High(_Neither_timer_nor_panel), _Neither_timer_nor_panel);
}

bool CInstrument::IEnumerate(DWORD& cursor, CInstrument*& instrument) {
  const auto& children = Children();
  if (children.empty() || cursor == kEnumerationEnd) return false;
  for (std::size_t i = cursor; i < children.size(); ++i) {
    if (CInstrument* found = InstrumentOfChild(children[i])) {
      instrument = found;
      cursor = i + 1 < children.size() ? DWORD(i + 1) : kEnumerationEnd;
      return true;
    }
  }
  return false;
}

// --- Order ---------------------------------------------------------------------------------------

void CInstrument::IMoveUp(CInstrument* subordinate) {
  if (!subordinate || subordinate->PVOwner != this) return;
  CInstrument *before = nullptr, *after = nullptr, *afterNext = nullptr;
  OrderNeighbours(this, subordinate, before, after, afterNext);
  if (!before) return;
  IForget(subordinate);
  IRegisterBefore(subordinate, before);
  if (view::CView* v = qk_tool::GetViewFromInstr(subordinate)) v->InvalidateView();
}

void CInstrument::IMoveDown(CInstrument* subordinate) {
  if (!subordinate || subordinate->PVOwner != this) return;
  CInstrument *before = nullptr, *after = nullptr, *afterNext = nullptr;
  OrderNeighbours(this, subordinate, before, after, afterNext);
  if (!after) return;
  IForget(subordinate);
  if (afterNext)
    IRegisterBefore(subordinate, afterNext);
  else
    IRegister(subordinate);
  // What changes its look is where the subordinate and the one it went
  // behind overlap: that one is painted again over it.
  if (view::CView* v = qk_tool::GetViewFromInstr(after)) v->InvalidateView();
}

void CInstrument::IMoveToTop(CInstrument* subordinate) {
  if (!subordinate || subordinate->PVOwner != this) return;
  DWORD cursor = 0;
  CInstrument* first = nullptr;
  if (IEnumerate(cursor, first) && first == subordinate) return;
  IForget(subordinate);
  IRegisterFirst(subordinate);
  if (view::CView* v = qk_tool::GetViewFromInstr(subordinate)) v->InvalidateView();
}

void CInstrument::IMoveToBottom(CInstrument* subordinate) {
  if (!subordinate || subordinate->PVOwner != this) return;
  IForget(subordinate);
  IRegister(subordinate);
  if (view::CView* v = qk_tool::GetViewFromInstr(subordinate)) InvalidateRect(v->Rect);
}

// --- Rectangles of owner classes --------------------------------------------------------------------

void CInstrument::ISetRect(const view::TRect& rect) {
  (void)rect;
  assert(!"ISetRect: the owner class must override it");
}

bool CInstrument::IGetRect(view::TRect& rect) {
  (void)rect;
  assert(!"IGetRect: the owner class must override it");
  return false;
}

void CInstrument::ICalcRect(const view::TRect& a, const view::TRect& b, view::TRect& out) {
  (void)a, (void)b;
  out = {};
  assert(!"ICalcRect: the owner class must override it");
}

// --- Coordinates and hit tests ------------------------------------------------------------------------

namespace {

// What a point of the owner loses on its way into the subordinate.
void SubordinateShift(CInstrument* subordinate, INT& dx, INT& dy) {
  if (view::CView* window = OwnWindowOf(subordinate)) {
    std::int32_t cx = 0, cy = 0;
    window->GetClientOffset(cx, cy);
    dx = window->Rect.x + cx;
    dy = window->Rect.y + cy;
  } else {
    dx = subordinate->Rect.x;
    dy = subordinate->Rect.y;
  }
}

// The instrument's area in its own coordinates.
view::TRect InstrumentAreaOf(CInstrument* instrument) {
  if (view::CView* window = OwnWindowOf(instrument)) {
    std::int32_t cx = 0, cy = 0;
    window->GetClientOffset(cx, cy);
    return {-cx, -cy, window->Rect.w, window->Rect.h};
  }
  return {0, 0, instrument->Rect.w, instrument->Rect.h};
}

}  // namespace

void CInstrument::IConvertSelfToSubordinated(INT& x, INT& y, CInstrument* subordinate) {
  INT dx = 0, dy = 0;
  SubordinateShift(subordinate, dx, dy);
  x -= dx;
  y -= dy;
}

void CInstrument::IConvertSubordinatedToSelf(INT& x, INT& y, CInstrument* subordinate) {
  INT dx = 0, dy = 0;
  SubordinateShift(subordinate, dx, dy);
  x += dx;
  y += dy;
}

bool CInstrument::ITestPosition(const TPoint& point) {
  const view::TRect a = InstrumentAreaOf(this);
  return point.x >= a.x && point.y >= a.y && point.x < a.x + a.w && point.y < a.y + a.h;
}

bool CInstrument::ITestRectangle(const view::TRect& rect, bool partial) {
  const view::TRect a = InstrumentAreaOf(this);
  const bool contains = rect.x <= a.x && rect.y <= a.y && rect.x + rect.w >= a.x + a.w && rect.y + rect.h >= a.y + a.h;
  if (contains) return true;
  if (!partial) return false;
  const INT left = std::max(rect.x, a.x), right = std::min(rect.x + rect.w, a.x + a.w);
  const INT top = std::max(rect.y, a.y), bottom = std::min(rect.y + rect.h, a.y + a.h);
  return right > left && bottom > top;
}

bool CInstrument::IFindInstrumentAtPosition(const TPoint& point, CInstrument*& instrument) {
  const view::CView* window = OwnWindowOf(this);
  if ((window ? window->IsDisabled() : IsDisabled()) || !ITestPosition(point)) return false;
  if (InstrumentOptions & ioPanel) {
    DWORD cursor = 0;
    CInstrument* s = nullptr;
    while (IEnumerate(cursor, s)) {
      TPoint p = point;
      IConvertSelfToSubordinated(p.x, p.y, s);
      if (s->IFindInstrumentAtPosition(p, instrument)) return true;
    }
  }
  instrument = this;
  return true;
}

// --- Paint data -------------------------------------------------------------------------------------

void CInstrument::InvalidatePaintData() {
  EnterPaintData();
  if (!(StateFlags & sfPaintDataStale)) {
    StateFlags |= sfPaintDataStale;
    if (!(InstrumentOptions & ioNoPaintMark))
      for (CInstrument* o = PVOwner; o && !(o->InstrumentOptions & ioNoPaintMark); o = o->PVOwner)
        o->StateFlags |= sfSubPaintDataStale;
  }
  LeavePaintData();
}

void CInstrument::UpdatePaintData(bool invalidate, bool locked) {
  if (!locked) EnterPaintData();
  if (StateFlags & sfSubPaintDataStale) {
    assert((InstrumentOptions & ioPanel) && "only a panel has stale subordinates");
    StateFlags &= ~sfSubPaintDataStale;
    // A panel that repaints itself whole repaints its subordinates with it:
    // they are not invalidated one by one. The panel's own invalidation
    // below still follows the caller's wish.
    const bool sub = invalidate && !(StateFlags & sfPaintDataStale);
    DWORD cursor = 0;
    CInstrument* s = nullptr;
    while (IEnumerate(cursor, s))
      if (s->StateFlags & (sfPaintDataStale | sfSubPaintDataStale)) s->UpdatePaintData(sub, true);
  }
  if (StateFlags & sfPaintDataStale) {
    StateFlags &= ~sfPaintDataStale;
    if (invalidate) InvalidateView();
  }
  if (!locked) LeavePaintData();
}

}  // namespace qk_vinst
