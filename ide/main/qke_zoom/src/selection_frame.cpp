// The selection frame: the rules of its rectangle, handles and snapping,
// the selection list, the rectangle around the selected instruments with
// the move limits, Refresh, erasing and showing the frame, its painting
// and the status line. The tracking loop is selection_frame_tracking.cpp.
#include "qke_zoom/selection_frame.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdlib>

#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_dlg/align_dialog.h"
#include "qke_lay/layout_editor.h"
#include "qke_lay/settings.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vscreen.h"

namespace qke_zoom {

using qk_vinst::CInstrument;
using qke_com::CInstrBListElem;
using qke_lay::TLayoutSettings;
using view::TRect;

// Works out where the frame around the selected instruments lies, what a pointer hits on it and
// how a changed rectangle snaps, and gets the frame onto the screen. The free functions calculate
// from their arguments alone; painting, invalidating and hit testing share HandleSquare, so they
// agree on the handles' places. A list change ends in Changed, which does not move the frame:
// Refresh does that, through ComputeSelectionRect, Erase and ShowFrame. These pass work on through
// the bits of FrameState, so the order in which bits are set matters. Outside tracking, ShowFrame
// just invalidates areas and PaintView paints later; under fsXor, PaintXor draws at once and a
// second call at the same place removes the drawing.
bool SameRect(const TRect& a, const TRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
// The right and bottom edges are outside: with x 10 and w 5, columns 10 to 14 hit and 15 does not.
// Two areas side by side therefore do not share a pixel.
bool InRect(const TRect& r, INT x, INT y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }
// An empty rectangle adds nothing, so a loop can start from an empty one and gather into it
// without pulling the result toward 0, 0.
TRect UnionRect(const TRect& a, const TRect& b) {
  if (vcore::IsEmpty(a)) return b;
  if (vcore::IsEmpty(b)) return a;
  const INT l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  const INT r = std::max(a.x + a.w, b.x + b.w), bo = std::max(a.y + a.h, b.y + b.h);
  return TRect{l, t, r - l, bo - t};
}

// --- The rules ---------------------------------------------------------------------------

TRect GrowForCorners(const TRect& s, const TLayoutSettings& settings) {
  if (!qke_lay::HasFlag(&settings, qke_lay::lfCornerOutside)) return s;
  // Halving before doubling keeps the growth even, so both sides get the same share: a corner
  // width of 7 gives g 6, which is 3 pixels on each side. CornerMargins takes off the same 3.
  const INT g = (settings.CornerWidth / 2) * 2;
  return TRect{s.x - g / 2, s.y - g / 2, s.w + g, s.h + g};
}

// The square is relative to the frame's own top left, so callers add the frame's position where
// they need it. With w 100 and c 7, the middle handles start at 46 and the right ones at 93. An
// unknown handle gives an empty square, which InRect does not hit.
TRect HandleSquare(THandle handle, INT w, INT h, INT c) {
  const INT midX = (w - c) / 2, midY = (h - c) / 2, right = w - c, bottom = h - c;
  switch (handle) {
    case hTopLeft: return TRect{0, 0, c, c};
    case hTop: return TRect{midX, 0, c, c};
    case hTopRight: return TRect{right, 0, c, c};
    case hRight: return TRect{right, midY, c, c};
    case hBottomRight: return TRect{right, bottom, c, c};
    case hBottom: return TRect{midX, bottom, c, c};
    case hBottomLeft: return TRect{0, bottom, c, c};
    case hLeft: return TRect{0, midY, c, c};
    case hMove: return TRect{midX, midY, c, c};
    default: return TRect{};
  }
}

// The result is in the coordinates of f, ready for invalidating. Areas may overlap where a side
// runs through a handle; that is harmless for invalidating, but the list would not do for
// exclusive-or drawing.
std::vector<TRect> ShownAreas(const TRect& f, bool handles, const TLayoutSettings& s) {
  std::vector<TRect> areas;
  // A line width of 0 still gives sides one pixel thick, so they are not lost as empty areas.
  const INT c = s.CornerWidth, lw = std::max<INT>(1, s.LineWidth);
  auto at = [&](const TRect& r) { areas.push_back(TRect{f.x + r.x, f.y + r.y, r.w, r.h}); };
  if (handles)
    for (THandle k : {hTopLeft, hTop, hTopRight, hRight, hBottomRight, hBottom, hBottomLeft, hLeft})
      at(HandleSquare(k, f.w, f.h, c));
  if (qke_lay::HasFlag(&s, qke_lay::lfUseMoveBox)) at(HandleSquare(hMove, f.w, f.h, c));
  // The sides where the frame line lies, as thick as the line.
  const INT i = qke_lay::HasFlag(&s, qke_lay::lfCornerOutside) ? c / 2 : 0;
  const TRect line{i, i, f.w - 2 * i, f.h - 2 * i};
  at(TRect{line.x, line.y, line.w, lw});
  at(TRect{line.x, line.y + line.h - lw, line.w, lw});
  at(TRect{line.x, line.y, lw, line.h});
  at(TRect{line.x + line.w - lw, line.y, lw, line.h});
  return areas;
}

// x and y are relative to the frame's top left. The order of the tests decides where squares
// overlap on a small frame: the move box first, then the corners, then the side handles.
THandle HitTestFrame(INT x, INT y, INT w, INT h, bool resizable, const TLayoutSettings& s) {
  if (!InRect(TRect{0, 0, w, h}, x, y)) return hNone;
  const INT c = s.CornerWidth;
  const bool moveBox = qke_lay::HasFlag(&s, qke_lay::lfUseMoveBox);
  if (moveBox && InRect(HandleSquare(hMove, w, h, c), x, y)) return hMove;
  if (resizable)
    for (THandle k : {hTopLeft, hTopRight, hBottomRight, hBottomLeft, hTop, hBottom, hLeft, hRight})
      if (InRect(HandleSquare(k, w, h, c), x, y)) return k;
  // With a move box the rest of the frame does not move the selection, so a press inside it is no
  // hit. Without one, the whole inside acts as hMove.
  if (moveBox) return hNone;
  // With outside corners the strip between the handles lies beyond the selection: at corner width
  // 7 the outer 3 pixels hit nothing except at a handle.
  const INT inset = qke_lay::HasFlag(&s, qke_lay::lfCornerOutside) ? c / 2 : 0;
  return InRect(TRect{inset, inset, w - 2 * inset, h - 2 * inset}, x, y) ? hMove : hNone;
}

// m1 is the distance on the left and top, m2 the one on the right and bottom. Both are 0 when the
// corners lie inside the selection.
void CornerMargins(const TLayoutSettings& s, INT& m1, INT& m2) {
  m1 = m2 = 0;
  if (!qke_lay::HasFlag(&s, qke_lay::lfCornerOutside)) return;
  // The frame grows the selection by corner / 2 on every side (an odd
  // corner width's spare pixel is not added), so the selection lies that
  // far inside it on the right and bottom too.
  m1 = m2 = s.CornerWidth / 2;
}

// hMove counts as moving all four edges. Code that changes a size must therefore test for hMove
// itself, as KeepMinimumSize and SnapToGrid do.
bool MovesTop(THandle h) { return h == hTopLeft || h == hTop || h == hTopRight || h == hMove; }
bool MovesBottom(THandle h) { return h == hBottomRight || h == hBottom || h == hBottomLeft || h == hMove; }
bool MovesLeft(THandle h) { return h == hTopLeft || h == hBottomLeft || h == hLeft || h == hMove; }
bool MovesRight(THandle h) { return h == hTopRight || h == hRight || h == hBottomRight || h == hMove; }

void MoveEdges(TRect& r, THandle h, INT dx, INT dy) {
  if (h == hMove) {
    r.x += dx;
    r.y += dy;
    return;
  }
  // Moving a near edge changes position and size together so that the opposite edge stays: x 10, w
  // 50 and dx 5 give x 15, w 45, and the right edge is still 60. The size can fall below zero
  // here; KeepMinimumSize corrects that later.
  if (MovesLeft(h)) {
    r.x += dx;
    r.w -= dx;
  }
  if (MovesRight(h)) r.w += dx;
  if (MovesTop(h)) {
    r.y += dy;
    r.h -= dy;
  }
  if (MovesBottom(h)) r.h += dy;
}

// Must run before SnapToGrid: an axis that catches a guide gets asGuide, and the grid then leaves
// that axis alone. An axis whose state is not asFree on entry, such as asFine from a Shift step,
// is not snapped at all.
void SnapToGuides(TRect& r, THandle handle, const TLayoutSettings& s, INT& xState, INT& yState) {
  if (!qke_lay::HasFlag(&s, qke_lay::lfSnapToGuides)) return;
  INT m1 = 0, m2 = 0;
  CornerMargins(s, m1, m2);
  const bool move = handle == hMove;
  // One axis: the edges (near: top or left, far: bottom or right) that
  // take part, the first line within the sensitivity.
  auto axis = [&](bool horizontal, bool nearTakes, bool farTakes, INT nearEdge, INT farEdge, INT& state,
                  INT& pos, INT& size) {
    if (state != asFree || (!nearTakes && !farTakes)) return;
    for (qke_lay::CGuideLine* line : s.Lines()) {
      if (!line->Enabled || (line->Horizontal != 0) != horizontal) continue;
      // An edge that takes no part gets the largest distance, so the other one wins the minimum.
      const INT dn = nearTakes ? std::abs(nearEdge - line->Position) : INT(0x7FFFFFFF);
      const INT df = farTakes ? std::abs(farEdge - line->Position) : INT(0x7FFFFFFF);
      const INT best = std::min(dn, df);
      // The search ends at the first enabled line in reach, in list order, even if a later line is
      // nearer.
      if (best > s.GuideSensitivity) continue;
      state = asGuide;
      if (dn == best) {
        // The guide is for the selection's edge, not the frame's, so the margin is taken off. With
        // a line at 100, m1 3 and x 95, the selection's edge is 98 and x becomes 97. When
        // resizing, the size shrinks by 2 and the far edge stays. If both edges are equally near,
        // this branch wins.
        const INT np = line->Position - m1;
        if (!move) size += pos - np;
        pos = np;
      } else if (move) {
        // In a move the size must stay, so the position is worked back from the far edge; the
        // resize branch below changes the size instead.
        pos = line->Position + m2 - size;
      } else {
        size = line->Position + m2 - pos;
      }
      return;
    }
  };
  axis(true, MovesTop(handle), MovesBottom(handle), r.y + m1, r.y + r.h - m2, yState, r.y, r.h);
  axis(false, MovesLeft(handle), MovesRight(handle), r.x + m1, r.x + r.w - m2, xState, r.x, r.w);
}

// Snaps the selection's edges, or with insets the edges of the interior, rather than the frame's
// own. Margin and inset are taken off before rounding and put back after it.
void SnapToGrid(TRect& r, THandle handle, const TLayoutSettings& s, const TMargins& insets, INT originX, INT originY,
                bool alt, INT xState, INT yState) {
  if (!qke_lay::HasFlag(&s, qke_lay::lfSnapToGrid)) return;
  INT m1 = 0, m2 = 0;
  CornerMargins(s, m1, m2);
  const bool move = handle == hMove;
  auto far = [&](INT& pos, INT& size, INT inset, INT step, INT off) {
    // Adding half a step before the division rounds to the nearest grid point. With pos 10, size
    // 45, step 8 and no margin, inset or offset, the edge at 55 gives 59 / 8 = 7, so it goes to 56
    // and the size becomes 46.
    INT b = pos + size - m1 - inset - off + step / 2;
    b = step * (b / step) + off;
    size = b + m1 + inset - pos;
  };
  auto nearEdge = [&](INT& pos, INT& size, INT inset, INT step, INT off, bool keepFar) {
    // With an odd step this adds one more than the far edge's rounding does: at step 5 an edge at
    // 12 goes to 15 here, but to 10 in far. With an even step both round alike.
    const INT t = pos + m1 + inset - off + step / 2 + step % 2;
    const INT np = step * (t / step) + off - m1 - inset;
    // Gives the size what the position lost, so a resize keeps its far edge. A move leaves the
    // size alone.
    if (keepFar) size += pos - np;
    pos = np;
  };
  // One axis: the far edge (bottom, right) for the handles that move it,
  // else the near one; alt snaps the opposite edge too.
  auto axis = [&](INT state, INT step, INT off, bool movesNear, bool movesFar, INT& pos, INT& size, INT nearInset,
                  INT farInset) {
    // A step of zero or less switches the grid off for this axis, which also keeps the division in
    // far and nearEdge from dividing by zero.
    if (state != asFree || step <= 0) return;
    if (movesFar && !move) {
      far(pos, size, farInset, step, off);
      if (alt) nearEdge(pos, size, nearInset, step, off, true);
    } else if (movesNear) {
      // A move snaps by its near edge alone and ignores alt, because snapping the far edge too
      // would change the size.
      nearEdge(pos, size, nearInset, step, off, !move);
      if (alt && !move) far(pos, size, farInset, step, off);
    }
  };
  // The grid's offset from the owner's origin, as the smallest one that
  // gives the same points.
  auto offset = [](INT off, INT origin, INT step) { return step > 0 ? ((off + origin) % step + step) % step : off; };
  axis(yState, s.GridStepY, offset(s.GridOffsetY, originY, s.GridStepY), MovesTop(handle), MovesBottom(handle), r.y,
       r.h, insets.Top, insets.Bottom);
  axis(xState, s.GridStepX, offset(s.GridOffsetX, originX, s.GridStepX), MovesLeft(handle), MovesRight(handle), r.x,
       r.w, insets.Left, insets.Right);
}

// When the top or left edge was dragged, the position moves back by the missing amount so that the
// opposite edge holds still. For the other handles and for a move, the rectangle grows to the
// right and downward.
void KeepMinimumSize(TRect& r, THandle handle) {
  if (r.h < kMinimumSide) {
    if (MovesTop(handle) && handle != hMove) r.y += r.h - kMinimumSide;
    r.h = kMinimumSide;
  }
  if (r.w < kMinimumSide) {
    if (MovesLeft(handle) && handle != hMove) r.x += r.w - kMinimumSide;
    r.w = kMinimumSide;
  }
}

// Compares the selection's sizes, not the frame's, by taking off what GrowForCorners added. At
// corner width 7, frames of 106 and 206 give 200 / 100 = 2. A start without any selection size
// gives 1, which avoids dividing by zero.
double ScaleFactor(INT start, INT now, const TLayoutSettings& s) {
  const INT b = qke_lay::HasFlag(&s, qke_lay::lfCornerOutside) ? (s.CornerWidth / 2) * 2 : 0;
  if (start == b) return 1.0;
  return double(now - b) / double(start - b);
}

// The way a half goes depends on the scale: 1.5 times 3 is 4.5 and gives 5, while 0.5 times 5 is
// 2.5 and gives 2.
INT ScaleCoordinate(double scale, INT offset) {
  const double v = scale * double(offset);
  if (scale >= 1.0) return INT(v + 0.5);
  // Below 1 a half goes toward zero; a whole number stays whole.
  return INT(v >= 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// --- The frame ---------------------------------------------------------------------------

CSelectionFrame::CSelectionFrame() {
  // Without a stock context OwnContext keeps its own defaults; the fields set below hold either
  // way. PaintView and PaintXor work on copies, so this one stays unchanged.
  if (vgr::TGContext* stock = vcore::GCArray(kFrameStockContext)) OwnContext = *stock;
  OwnContext.InkColor = kFrameInkSelected;
  OwnContext.PaperColor = kFrameInkSelected;
  OwnContext.WriteMode = vgr::wmCopy;
  OwnContext.Flags = 0;
}

CSelectionFrame::~CSelectionFrame() { Selection.DisposeList(); }

void CSelectionFrame::Done() {
  // Set first, so that HitTest, Erase and PaintWindow return early from here on.
  FrameState |= fsHidden;
  if (Owner != nullptr) Owner->Forget(this);
  Selection.DisposeList();
  view::CView::Done();
}

// Brings the status line and the align command in step with the list. Each method here that edits
// the list ends in it, apart from the tear-down in Done and the destructor.
void CSelectionFrame::Changed() {
  if (IDE != nullptr) IDE->SetStatusInstrument(Selection.count);
  qke_dlg::EnableAlignCommand(Selection.count != 0);
}

void CSelectionFrame::Append(CInstrument* instrument) {
  auto* e = utilkit::StorageNew<CInstrBListElem>();
  e->Instrument = instrument;
  Selection.Append(e);
  Changed();
}

// Works at Selection.current, which the caller sets beforehand. Without a current element the
// instrument goes to the end.
void CSelectionFrame::InsertBeforeCurrent(CInstrument* instrument) {
  auto* e = utilkit::StorageNew<CInstrBListElem>();
  e->Instrument = instrument;
  if (Selection.current == nullptr) Selection.Append(e);
  else Selection.Insert(e);
  Changed();
}

void CSelectionFrame::RemoveCurrent() {
  // Kept before Remove, because the element is still needed for freeing its storage.
  vlist::CBListElem* e = Selection.current;
  if (e == nullptr) return;
  Selection.Remove();
  rtbase::StorageFree(e);
  Changed();
}

void CSelectionFrame::Empty() {
  Selection.DisposeList();
  Changed();
}

// Makes new elements that point to the same instruments. The own list is disposed before other is
// read, so other must not be this frame's own Selection.
void CSelectionFrame::CopyFrom(const vlist::CBList& other) {
  Selection.DisposeList();
  for (vlist::CBListElem* e = other.first; e != nullptr; e = e->next) {
    auto* copy = utilkit::StorageNew<CInstrBListElem>();
    copy->Instrument = static_cast<CInstrBListElem*>(e)->Instrument;
    Selection.Append(copy);
  }
  Changed();
}

// Keeps the list in the order of the owner's children when asked to. With children A, B, C, D and
// a list of B, D, adding C passes A and B for the first element, then meets C before D and inserts
// it there. An instrument that comes after all listed ones is appended, as is one without an
// owner. Whether it is already listed is not checked.
void CSelectionFrame::AddOrdered(CInstrument* instrument, bool ordered) {
  CInstrument* owner = instrument != nullptr ? instrument->PVOwner : nullptr;
  if (ordered && owner != nullptr && Selection.first != nullptr) {
    // One enumeration of the owner's children for the whole walk.
    DWORD cursor = 0;
    CInstrument* child = nullptr;
    bool more = true;
    for (vlist::CBListElem* e = Selection.first; e != nullptr && more; e = e->next) {
      CInstrument* listed = static_cast<CInstrBListElem*>(e)->Instrument;
      // The cursor carries on from the previous listed element instead of starting again, which
      // works as long as the list follows the children's order. If a listed element is not found,
      // the enumeration runs out, more turns false and the instrument is appended.
      while ((more = owner->IEnumerate(cursor, child))) {
        if (child == instrument) {
          Selection.current = e;
          InsertBeforeCurrent(instrument);
          return;
        }
        if (child == listed) break;
      }
    }
  }
  Append(instrument);
}

CInstrBListElem* CSelectionFrame::ElementOf(CInstrument* instrument) const {
  for (vlist::CBListElem* e = Selection.first; e != nullptr; e = e->next)
    if (static_cast<CInstrBListElem*>(e)->Instrument == instrument) return static_cast<CInstrBListElem*>(e);
  return nullptr;
}

// RemoveCurrent acts on the current element, so the one found is made current first. An instrument
// that is not listed changes nothing, and Changed is not called.
void CSelectionFrame::Remove(CInstrument* instrument) {
  if (CInstrBListElem* e = ElementOf(instrument)) {
    Selection.current = e;
    RemoveCurrent();
  }
}

bool CSelectionFrame::IsSelected(CInstrument* instrument) const { return ElementOf(instrument) != nullptr; }
CInstrument* CSelectionFrame::FirstSelected() const {
  return Selection.first != nullptr ? static_cast<CInstrBListElem*>(Selection.first)->Instrument : nullptr;
}
// Null for an empty selection as well as for several instruments, so callers can use it as the
// test for a single one.
CInstrument* CSelectionFrame::OnlySelected() const { return Selection.count == 1 ? FirstSelected() : nullptr; }

bool CSelectionFrame::InstrumentRect(CInstrument* instrument, bool interior, TRect& rect) {
  view::CView* v = qk_tool::GetViewFromInstr(instrument);
  if (v == nullptr || WorkArea == nullptr || !qke_lay::RectInWorkArea(WorkArea, instrument, rect)) return false;
  // A view other than the instrument itself means that the instrument sits in a window.
  if (interior && v != instrument) {
    // A window instrument: its client area.
    INT cw = v->Rect.w - 2 * v->ClientX, ch = v->Rect.h - v->ClientY - v->ClientX;
    rect = TRect{rect.x + v->ClientX, rect.y + v->ClientY, std::max(0, cw), std::max(0, ch)};
  }
  return true;
}

// Sets Limits and Interior along with rect, and the tracking relies on all three belonging
// together. If no instrument can be placed, rect is emptied and false returned, while Limits and
// Interior keep their former values.
bool CSelectionFrame::ComputeSelectionRect(TRect& rect) {
  TRect all, inner;
  INT minRight = 0x7FFFFFFF, minBottom = 0x7FFFFFFF, maxLeft = INT(0x80000000), maxTop = INT(0x80000000);
  for (vlist::CBListElem* e = Selection.first; e != nullptr; e = e->next) {
    CInstrument* i = static_cast<CInstrBListElem*>(e)->Instrument;
    TRect r, ir;
    // An instrument without a place is left out and does not spoil the rectangle of the others.
    if (!InstrumentRect(i, false, r)) continue;
    InstrumentRect(i, true, ir);
    all = UnionRect(all, r);
    inner = UnionRect(inner, ir);
    minRight = std::min(minRight, r.x + r.w);
    minBottom = std::min(minBottom, r.y + r.h);
    maxLeft = std::max(maxLeft, r.x);
    maxTop = std::max(maxTop, r.y);
  }
  if (vcore::IsEmpty(all)) {
    rect = TRect{};
    return false;
  }
  // How far the selection may be moved past its owners' edges while 2 pixels of each instrument
  // remain on that axis. For instruments spanning 10 to 60 and 100 to 180, the left limit is 60 -
  // 10 - 2 = 48 and the right one 180 - 100 - 2 = 78. The tracking's Limit applies them in a move.
  Limits = TMargins{minRight - all.x - 2, minBottom - all.y - 2, all.x + all.w - maxLeft - 2,
                    all.y + all.h - maxTop - 2};
  Interior = inner;
  rect = Settings != nullptr ? GrowForCorners(all, *Settings) : all;
  return true;
}

// Brings the frame in line with the selection: a changed place is hidden and shown anew, an empty
// selection is erased, and otherwise the frame is shown again where it is.
void CSelectionFrame::Refresh(bool recompute, bool handlesFromBit2) {
  TRect target = Rect;
  const bool any = Selection.count != 0;
  // A failed computation empties target, so the present place is put back.
  if (recompute && !ComputeSelectionRect(target)) target = Rect;
  if (recompute && any && !SameRect(target, Rect)) {
    const bool handles = (FrameState & (handlesFromBit2 ? fsHandlesAllowedAtHide : fsResizable)) != 0;
    // The selection is not empty here, so Erase merely notes the old place in Saved; ShowFrame
    // invalidates it once Rect has changed.
    Erase(handles, any);
    if (Editor != nullptr && Editor->Mark != nullptr && Selection.count != 1) Editor->Mark->Erase(false);
    // Must follow Erase, which returns at once when the frame is already hidden.
    FrameState |= fsHidden;
  } else if (!any) {
    Erase((FrameState & fsResizable) != 0, false);
    if (Editor != nullptr && Editor->Mark != nullptr) Editor->Mark->Erase(false);
    FrameState |= fsHidden;
  }
  if (any) {
    if (!SameRect(target, Rect)) Rect = target;
    if (!vcore::IsEmpty(Rect)) {
      // Must be cleared before ShowFrame: the Erase it calls for the saved place would otherwise
      // do nothing and leave the old frame on the screen.
      FrameState &= ~fsHidden;
      ShowFrame((FrameState & fsResizable) != 0);
    }
    if (CInstrument* only = OnlySelected(); only != nullptr && Editor != nullptr && Editor->Mark != nullptr &&
                                           only->PVOwner != nullptr && only->PVOwner != WorkArea)
      Editor->Mark->Mark(only->PVOwner, false);
  }
  ShowPosition(false, nullptr);
}

// Sends two rectangles: the selection's place in its owner and, for a single instrument in a
// window or with a shifted origin, its source place. With a hidden frame or no selection both go
// out as constructed, without values.
void CSelectionFrame::ShowPosition(bool immediate, const TRect* tracked) {
  if (IDE == nullptr) return;
  vcom::CRect first, second;
  TRect inner;
  if (!(FrameState & fsHidden) && SelectionRectInOwner(inner, tracked)) {
    first.Init(inner.x, inner.y, inner.w, inner.h);
    if (CInstrument* only = OnlySelected();
        only != nullptr && ((only->StateFlags & qk_vinst::sfInWindow) || only->GetOriginX() != 0 ||
                            only->GetOriginY() != 0)) {
      // The source position: while the frame is tracked, moved by what the
      // frame's inner rectangle moved from the instrument (its window for
      // a window instrument, whose source size is its client area's).
      INT x = only->Position.x, y = only->Position.y, w = inner.w, h = inner.h;
      TRect now, at;
      if (tracked != nullptr && InstrumentRect(only, false, at)) {
        INT m1 = 0, m2 = 0;
        CornerMargins(*Settings, m1, m2);
        // The margins come off so that the tracked frame compares directly with the instrument's
        // place. If that place is at x 120 and the frame's inner one at 130, a source position of
        // 20 shows as 30.
        now = TRect{tracked->x + m1, tracked->y + m1, tracked->w - m1 - m2, tracked->h - m1 - m2};
        x += now.x - at.x;
        y += now.y - at.y;
        if (qk_tool::GetViewFromInstr(only) != only) {
          // The client area changes by as much as its window: a client width of 192 becomes 212
          // when the window goes from 200 to 220.
          w = only->Rect.w + now.w - at.w;
          h = only->Rect.h + now.h - at.h;
        }
      }
      second.Init(x, y, w, h);
    }
  }
  IDE->ShowStatusRects(&first, &second, immediate);
}

// A null frame stands for the present Rect. The first selected instrument's owner sets the
// coordinates for the whole selection; if it has none, or it is the work area, they stay the work
// area's.
bool CSelectionFrame::SelectionRectInOwner(TRect& rect, const TRect* frame) {
  const TRect f = frame != nullptr ? *frame : Rect;
  if (Selection.count == 0 || vcore::IsEmpty(f)) return false;
  INT m1 = 0, m2 = 0;
  if (Settings != nullptr) CornerMargins(*Settings, m1, m2);
  rect = TRect{f.x + m1, f.y + m1, f.w - m1 - m2, f.h - m1 - m2};
  // The owner's coordinates are those its children's positions are given
  // in: from its place in the work area and its child origin.
  CInstrument* owner = FirstSelected()->PVOwner;
  TRect o;
  if (owner != nullptr && owner != WorkArea && qke_lay::RectInWorkArea(WorkArea, owner, o)) {
    rect.x -= o.x + owner->GetChildOriginX();
    rect.y -= o.y + owner->GetChildOriginY();
  }
  return true;
}

// x and y are relative to the frame. dx and dy are written on a hit and left as they were
// otherwise.
THandle CSelectionFrame::HitTest(INT x, INT y, INT& dx, INT& dy) const {
  if ((FrameState & fsHidden) || Settings == nullptr) return hNone;
  const THandle h = HitTestFrame(x, y, Rect.w, Rect.h, (FrameState & fsResizable) != 0, *Settings);
  if (h != hNone) {
    dx = x;
    dy = y;
  }
  return h;
}

void CSelectionFrame::InvalidateInOwner(const TRect& r) {
  if (Owner == nullptr || vcore::IsEmpty(r)) return;
  Owner->InvalidateRect(r);
  if (Editor != nullptr) Editor->InvalidateOutside(r);
}

void CSelectionFrame::InvalidateBand(const TRect& band) { InvalidateInOwner(band); }

// With save, nothing is invalidated: the place and the handle state are noted for the next
// ShowFrame. Without it, the frame's bands are invalidated at once, or an exclusive-or drawing is
// taken off.
void CSelectionFrame::Erase(bool showHandles, bool save) {
  if ((FrameState & fsHidden) || Owner == nullptr || Settings == nullptr) return;
  if (showHandles) FrameState |= fsHandlesShown;
  else FrameState &= ~fsHandlesShown;
  if (save) {
    FrameState |= fsSavedValid;
    Saved = Rect;
    if (FrameState & fsHandlesShown) FrameState |= fsHandlesAtHide;
    else FrameState &= ~fsHandlesAtHide;
    return;
  }
  FrameState &= ~fsSavedValid;
  if (FrameState & fsXor) {
    // Drawing once more removes the frame, but would put it on the screen if it were off, hence
    // the test of the phase.
    if (FrameState & fsXorPhase) PaintXor();
    return;
  }
  const INT c = Settings->CornerWidth, lw = Settings->LineWidth;
  const bool outside = qke_lay::HasFlag(Settings, qke_lay::lfCornerOutside);
  INT b = lw, o = 0;
  // The bands must cover both handles and line. With outside corners the line starts c / 2 inside
  // the frame, so c 4 and line width 5 need 2 + 5 = 7 pixels, more than the handles alone.
  if (FrameState & fsHandlesShown) b = outside ? std::max(c, c / 2 + lw) : std::max(c, lw);
  else if (outside) o = c / 2 - lw / 2;
  const TRect f = Rect;
  InvalidateBand(TRect{f.x + o, f.y + o, f.w - 2 * o, b});
  InvalidateBand(TRect{f.x + o, f.y + f.h - o - b, f.w - 2 * o, b});
  InvalidateBand(TRect{f.x + o, f.y + o, b, f.h - 2 * o});
  InvalidateBand(TRect{f.x + f.w - o - b, f.y + o, b, f.h - 2 * o});
  if (qke_lay::HasFlag(Settings, qke_lay::lfUseMoveBox)) {
    const TRect m = HandleSquare(hMove, f.w, f.h, c);
    InvalidateBand(TRect{f.x + m.x, f.y + m.y, c + 1, c + 1});
  }
  // The flag goes back to what the frame's resizable state calls for, whatever showHandles was for
  // this erasing.
  if (FrameState & fsResizable) FrameState |= fsHandlesShown;
  else FrameState &= ~fsHandlesShown;
  FrameState &= ~fsHidden;
}

void CSelectionFrame::ShowFrame(bool handles) {
  if (Settings == nullptr) return;
  if (handles) FrameState |= fsHandlesShown;
  else FrameState &= ~fsHandlesShown;
  if (FrameState & fsXor) {
    PaintXor();
    return;
  }
  if ((FrameState & fsSavedValid) && !SameRect(Saved, Rect)) {
    const TRect now = Rect;
    // Erase works on Rect, so the old place is put there for the call and the new one restored
    // after it. The saved flag is cleared beforehand, as that place is now being dealt with.
    Rect = Saved;
    const DWORD keep = FrameState;
    FrameState &= ~fsSavedValid;
    if (keep & fsHandlesAtHide) FrameState |= fsHandlesShown;
    Erase((keep & fsHandlesAtHide) != 0, false);
    // Erase has set the handle bit by the resizable state, so the caller's choice is put back.
    FrameState = (FrameState & ~fsHandlesShown) | (handles ? DWORD(fsHandlesShown) : 0);
    Rect = now;
  }
  FrameState &= ~fsSavedValid;
  // Only where the frame paints: its handles, the move box and its sides;
  // the instruments inside it stay as they are.
  for (const TRect& r : ShownAreas(Rect, handles, *Settings)) InvalidateInOwner(r);
  if (FrameState & fsResizable) FrameState |= fsHandlesAllowedAtHide | fsHandlesShown;
  else FrameState &= ~(fsHandlesAllowedAtHide | fsHandlesShown);
  FrameState |= fsRepaintPending;
}

void CSelectionFrame::PaintWindow(const TRect& area) {
  if (FrameState & fsHidden) return;
  view::CView::PaintWindow(area);
}

void CSelectionFrame::PaintView() {
  // Cleared before the tests, so the request counts as met even if nothing is painted.
  FrameState &= ~fsRepaintPending;
  // During tracking PaintXor draws the frame itself; painting here too would upset what its next
  // call is meant to undo.
  if ((FrameState & fsHidden) || (FrameState & fsXor) || Settings == nullptr) return;
  vgr::TGContext gc = OwnContext;
  const bool selected = WorkArea != nullptr && WorkArea->IsSelected();
  gc.InkColor = gc.PaperColor = gc.PaperFColor = selected ? kFrameInkSelected : kFrameInkUnselected;
  gc.Pattern = vgr::GetStockPattern(selected ? kFramePatternSelected : kFramePatternUnselected);
  gc.PaperMode = vgr::pmPattern;
  gc.WriteMode = vgr::wmCopy;
  vgr::TGContext* previous = vgr::GetPGraphicsContext();
  vgr::SetGContext(&gc);
  PaintFrame(TRect{0, 0, Rect.w, Rect.h});
  // gc is a local variable, so the previous context must be back in place before it goes out of
  // scope.
  vgr::SetGContext(previous);
}

// f is at 0, 0 when called from PaintView and at the frame's place in the work area when called
// from PaintXor, so every position is built from f.
void CSelectionFrame::PaintFrame(const TRect& f) {
  const INT c = Settings->CornerWidth, lw = Settings->LineWidth;
  const bool outside = qke_lay::HasFlag(Settings, qke_lay::lfCornerOutside);
  const bool tracking = (FrameState & fsXor) != 0;
  const bool handles = (FrameState & fsHandlesShown) != 0;
  TRect line = f;
  if (outside) line = TRect{f.x + c / 2, f.y + c / 2, f.w - c + c % 2, f.h - c + c % 2};
  if (tracking && handles) {
    // One-pixel sides broken at the handles, so that exclusive-or drawing
    // does not cross a handle twice.
    const TRect tl = HandleSquare(hTopLeft, f.w, f.h, c), t = HandleSquare(hTop, f.w, f.h, c);
    const TRect tr = HandleSquare(hTopRight, f.w, f.h, c), l = HandleSquare(hLeft, f.w, f.h, c);
    const TRect bl = HandleSquare(hBottomLeft, f.w, f.h, c);
    const INT top = line.y, bottom = line.y + line.h - 1, left = line.x, right = line.x + line.w - 1;
    auto hline = [&](INT y, INT x1, INT x2) {
      // y comes from line and already contains f.y, while x1 and x2 come from the handle squares
      // and still need f.x. A side with no room between its handles is skipped.
      if (x2 >= x1) vgr::Line(f.x + x1, f.y + y - f.y, f.x + x2, f.y + y - f.y);
    };
    auto vline = [&](INT x, INT y1, INT y2) {
      if (y2 >= y1) vgr::Line(f.x + x - f.x, f.y + y1, f.x + x - f.x, f.y + y2);
    };
    // With w 100 and c 7 the top side is drawn from 7 to 45 and from 53 to 92, leaving out the
    // handles at 0, 46 and 93. The bottom side uses the same columns, as its handles stand below
    // the top ones.
    hline(top, tl.x + c, t.x - 1);
    hline(top, t.x + c, tr.x - 1);
    hline(bottom, tl.x + c, t.x - 1);
    hline(bottom, t.x + c, tr.x - 1);
    vline(left, tl.y + c, l.y - 1);
    vline(left, l.y + c, bl.y - 1);
    vline(right, tl.y + c, l.y - 1);
    vline(right, l.y + c, bl.y - 1);
  } else {
    vgr::Frame(f.x + line.x - f.x, f.y + line.y - f.y, line.w, line.h, tracking ? 1 : lw);
  }
  if (handles)
    for (THandle k : {hTopLeft, hTop, hTopRight, hRight, hBottomRight, hBottom, hBottomLeft, hLeft}) {
      const TRect s = HandleSquare(k, f.w, f.h, c);
      vgr::Rectangle(f.x + s.x, f.y + s.y, s.w, s.h);
    }
  if (qke_lay::HasFlag(Settings, qke_lay::lfUseMoveBox)) {
    const TRect s = HandleSquare(hMove, f.w, f.h, c);
    vgr::Rectangle(f.x + s.x, f.y + s.y, s.w, s.h);
  }
}

// Exclusive-or drawing of the frame at its rectangle, in the work area's
// coordinates; each call toggles whether it is on the screen.
void CSelectionFrame::PaintXor() {
  if (WorkArea == nullptr || Settings == nullptr || !WorkArea->InitGC()) {
    // The phase flips even if nothing can be drawn, so a pair of calls, as in a tracking step,
    // leaves it as it was.
    FrameState ^= fsXorPhase;
    return;
  }
  vgr::TGContext gc = OwnContext;
  gc.InkColor = gc.PaperColor = gc.PaperFColor = kTrackingInk;
  gc.Pattern = vgr::GetStockPattern(vgr::spEmpty);
  gc.PaperMode = vgr::pmSolid;
  // Exclusive-or with the same ink restores the pixels on the second drawing. Rect and the handle
  // state must therefore not change between putting the frame on and taking it off.
  gc.WriteMode = vgr::wmXor;
  vgr::TGContext* previous = vgr::GetPGraphicsContext();
  vgr::SetGContext(&gc);
  PaintFrame(Rect);
  vgr::SetGContext(previous);
  WorkArea->DoneGC();
  FrameState ^= fsXorPhase;
}

static int g_initCount = 0;
void Init_() {
  // The counter lets several users call this; the first call alone goes on to the module below.
  if (g_initCount++ != 0) return;
  qke_com::Init_();
}

}  // namespace qke_zoom
