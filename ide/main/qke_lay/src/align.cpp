// Aligning and arranging: the rule over the selection's rectangles
// (sizes, positions against the selection frame, spreading in an order,
// grid snapping) and the layout editor's command 3055, which applies the
// align settings to the views of the selected instruments.
#include "qke_lay/align.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "qk_tool/instrument_views.h"
#include "qke_com/com_ide.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"

namespace qke_lay {

using namespace qke_dlg;
using qk::INT;
using view::TRect;

namespace {

// The second argument is a bit's number, not a mask: 3 tests the value 8.
bool Bit(std::uint32_t word, std::uint32_t bit) { return (word & (1u << bit)) != 0; }

// Sizes are snapped to whole steps without the grid's offset, positions
// to the grid's points.
INT SnapSize(INT v, INT step) { return step > 0 ? ((v + step / 2 + 1) / step) * step : v; }
// The offset is taken off before the division and put back after it, so results lie on offset plus
// a multiple of step. With step 5 and offset 0, 6 gives 5 and 7 gives 10. A step of 0 or less
// leaves the coordinate alone and keeps the division from meeting zero.
INT SnapPosition(INT v, INT step, INT offset) {
  return step > 0 ? ((v + step / 2 - offset + 1) / step) * step + offset : v;
}

// One direction of the position rules: the coordinate and extent of a
// rectangle, the frame's extent, and the bits of that direction.
struct TAxis {
  // Member pointers let one routine serve x with w and y with h.
  INT TRect::*Pos;
  INT TRect::*Extent;
  std::uint32_t Start, Centre, End, ByFrame, Equal, Given;
  INT Distance;
};

// Of the frame only the extent is used; the origin is the smallest coordinate among the
// rectangles. The rules form an else-if chain, so with several bits set the first one tested wins.
void ArrangeAxis(std::vector<TRect>& rects, const std::vector<std::size_t>& order, const TRect& frame,
                 std::uint32_t to, const TAxis& a) {
  const std::size_t n = rects.size();
  // A lone rectangle has nothing to line up with, and n - 1 below would divide by zero.
  if (n < 2) return;
  INT smallest = rects[0].*a.Pos, sum = 0;
  for (const TRect& r : rects) {
    smallest = std::min(smallest, r.*a.Pos);
    sum += r.*a.Extent;
  }
  const INT extent = frame.*a.Extent;
  // Negative when the rectangles together exceed the frame; gap and remainder then are zero or
  // negative too, and neighbours overlap evenly.
  const INT free = extent - sum;
  const INT gap = free / INT(n - 1);
  INT remainder = free % INT(n - 1);
  INT running = smallest;
  for (std::size_t k : order) {
    TRect& r = rects[k];
    const INT size = r.*a.Extent;
    if (Bit(to, a.Start)) {
      r.*a.Pos = smallest;
    } else if (Bit(to, a.End)) {
      r.*a.Pos = smallest + extent - size;
    } else if (Bit(to, a.Centre)) {
      r.*a.Pos = (extent - size) / 2 + smallest;
    } else if (Bit(to, a.ByFrame) || Bit(to, a.Equal)) {
      r.*a.Pos = running;
      running += size + gap;
      // Over the frame the pixels the gaps cannot share go to the first
      // gaps, one each, in the direction of the remainder.
      if (Bit(to, a.ByFrame) && remainder != 0) {
        running += remainder > 0 ? 1 : -1;
        remainder += remainder > 0 ? -1 : 1;
      }
    } else if (Bit(to, a.Given)) {
      r.*a.Pos = running;
      running += size + a.Distance;
    }
  }
}

}  // namespace

// Sizes are settled before positions, because centring, end alignment and spreading all use the
// new extents. The frame stays as the caller passed it, even when sizes change here.
void ArrangeRects(std::vector<TRect>& rects, const TRect& frame, const TAlignSettings& s, const TAlignGrid& grid) {
  if (rects.empty()) return;
  const std::uint32_t to = s.AlignTo, mode = s.AlignMode;
  if (Bit(mode, amSizes)) {
    // The extremes are gathered over the whole selection before any size is written, so every
    // rectangle is measured against the original sizes.
    INT minW = rects[0].w, maxW = rects[0].w, minH = rects[0].h, maxH = rects[0].h;
    for (const TRect& r : rects) {
      minW = std::min(minW, r.w);
      maxW = std::max(maxW, r.w);
      minH = std::min(minH, r.h);
      maxH = std::max(maxH, r.h);
    }
    for (TRect& r : rects) {
      if (Bit(to, alNarrowest)) r.w = minW;
      else if (Bit(to, alWidest)) r.w = maxW;
      else if (Bit(to, alGivenWidth)) r.w = s.Width;
      if (Bit(to, alLowest)) r.h = minH;
      else if (Bit(to, alHighest)) r.h = maxH;
      else if (Bit(to, alGivenDepth)) r.h = s.Depth;
      if (Bit(to, alSizesToGrid)) {
        r.w = SnapSize(r.w, grid.StepX);
        r.h = SnapSize(r.h, grid.StepY);
      }
    }
  }
  const bool horizontal = Bit(mode, amHorizontal), vertical = Bit(mode, amVertical);
  if (!horizontal && !vertical) return;
  const std::size_t n = rects.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t(0));
  constexpr std::uint32_t kHSpread = (1u << alHByFrame) | (1u << alHEqualSpacing) | (1u << alHGivenSpacing);
  constexpr std::uint32_t kVSpread = (1u << alVByFrame) | (1u << alVEqualSpacing) | (1u << alVGivenSpacing);
  // Only spreading depends on the order; the other rules place each rectangle independently of its
  // neighbours.
  const bool spreading = (horizontal && (to & kHSpread)) || (vertical && (to & kVSpread));
  if (n > 1 && spreading) {
    // Left to right wins if both order bits are set. With neither, a frame wider than it is high
    // sorts by x, any other, a square included, by y. The one order serves both axes.
    const bool byX = Bit(to, alLeftToRight) ||
                     (!Bit(to, alLeftToRight) && !Bit(to, alTopToBottom) && frame.h < frame.w);
    // Equal coordinates keep the selection order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return byX ? rects[a].x < rects[b].x : rects[a].y < rects[b].y; });
  }
  if (horizontal)
    ArrangeAxis(rects, order, frame, to,
                TAxis{&TRect::x, &TRect::w, alLeft, alHCenter, alRight, alHByFrame, alHEqualSpacing, alHGivenSpacing,
                      s.HDistance});
  if (vertical)
    ArrangeAxis(rects, order, frame, to,
                TAxis{&TRect::y, &TRect::h, alTop, alVCenter, alBottom, alVByFrame, alVEqualSpacing, alVGivenSpacing,
                      s.VDistance});
  // Runs last, so it can shift the spacing worked out above. It also reaches a single rectangle,
  // which the axis rules leave untouched.
  if (Bit(to, alPositionsToGrid))
    for (TRect& r : rects) {
      r.x = SnapPosition(r.x, grid.StepX, grid.OffsetX);
      r.y = SnapPosition(r.y, grid.StepY, grid.OffsetY);
    }
}

// Works on copies of the view rectangles and then applies only those that differ, so the rule
// itself never touches a view.
void CLayoutEditor::Align() {
  if (Frame == nullptr || Environment == nullptr || Frame->Count() == 0 || vcore::IsEmpty(Frame->Rect)) return;
  std::vector<view::CView*> views;
  std::vector<TRect> rects;
  TRect frame;
  for (vlist::CBListElem* e = Frame->Selection.first; e != nullptr; e = e->next) {
    view::CView* v = qk_tool::GetViewFromInstr(static_cast<qke_com::CInstrBListElem*>(e)->Instrument);
    // Skipped instruments also stay out of the frame; views and rects must grow together, since
    // the loop below pairs them by index.
    if (v == nullptr || v->Owner == nullptr) continue;
    views.push_back(v);
    rects.push_back(v->Rect);
    frame = qke_zoom::UnionRect(frame, v->Rect);
  }
  if (views.empty() || vcore::IsEmpty(frame)) return;
  Environment->SetSaved(qke_com::edStructures, false);
  TAlignGrid grid;
  if (Settings != nullptr)
    grid = TAlignGrid{Settings->GridStepX, Settings->GridStepY, Settings->GridOffsetX, Settings->GridOffsetY};
  ArrangeRects(rects, frame, Environment->AlignSettings, grid);
  TPlaceStep step;
  for (std::size_t k = 0; k < views.size(); ++k) {
    view::CView* v = views[k];
    if (qke_zoom::SameRect(v->Rect, rects[k])) continue;
    // Copied before NewRect replaces it: both the repainting and the undo step need the former
    // place.
    const TRect old = v->Rect;
    v->NewRect(rects[k]);
    // The union covers the place left as well as the one taken, so no stale image remains.
    v->Owner->InvalidateRect(qke_zoom::UnionRect(old, rects[k]));
    qk_vinst::CInstrument* i = qk_tool::GetInstrFromView(v);
    InstrumentModified(i);
    if (i != nullptr) step.push_back(TPlace{i, old, rects[k]});
  }
  Frame->Refresh(true, false);
  // The whole command is one undo step. If nothing moved the step is empty and RecordPlaces
  // ignores it, which keeps the undone steps available to Redo.
  RecordPlaces(std::move(step));
}

}  // namespace qke_lay
