// The graph of the trend (vi_trace/graph.h): its series, the full and the
// incremental paint, the grid and the cursor line.
#include "vi_trace/graph.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "utilkit/storage_new.h"
#include "vi_trace/trend.h"
#include "views/vgr.h"

namespace vi_trace {

namespace {

// Rows far outside any view are drawn at this distance (clipped anyway).
constexpr double kRowLimit = 1e8;
// All 24 colour bits are set, so in XOR mode each pixel under the cursor is inverted and a second
// paint restores it.
constexpr DWORD kCursorInk = 0xFFFFFF;

}  // namespace

CTrendGraph::CTrendGraph() {
  // The context gets the owned flag only if one was made. A null result leaves the view without
  // its own.
  if (vgr::TGContext* own = MakeOwnContext(view::gckDefault)) own->Flags |= vgr::gcOwned;
}

CTrendGraph::~CTrendGraph() { ClearSeries(); }

// ClearSeries runs again in the destructor. That does no harm, as it leaves a null pointer and an
// empty list.
void CTrendGraph::Done() {
  ClearSeries();
  CView::Done();
}

void CTrendGraph::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evMouse) != 0 && (event->Button() & vcore::mbLeft) != 0 &&
      Trend != nullptr && !Trend->IsDisabled())
    Trend->Select();
}

// --- Series ------------------------------------------------------------------------------

void CTrendGraph::AddSerie(double* buffer, double from, double to, DWORD length, DWORD color) {
  // Registrations are only collected here. Painting uses States, which BuildSeries makes from
  // them, so a new series has no effect before that call.
  auto* serie = utilkit::StorageNew<CGraphSerie>();
  serie->Buffer = buffer;
  serie->From = from;
  serie->To = to;
  serie->Color = color;
  Registrations.Append(serie);
  // The graph must not read beyond the shortest buffer, so the smallest length is kept.
  Shortest = std::min(Shortest, length);
}

// Replaces the states by the registered series and then empties the list. The states keep the
// buffer pointers and not the samples, so the buffers must outlive them or ClearSeries must come
// first.
void CTrendGraph::BuildSeries() {
  drawnValid_ = false;
  delete[] States;
  States = nullptr;
  Count = Registrations.count;
  if (Count != 0) {
    States = new TSerieState[Count];
    DWORD i = 0;
    vlist::CListElem* e;
    for (bool more = Registrations.GetFirst(e); more; more = Registrations.GetNext(e), ++i) {
      const auto* r = static_cast<CGraphSerie*>(e);
      TSerieState& s = States[i];
      s.Buffer = r->Buffer;
      s.Color = r->Color;
      s.From = r->From;
      s.To = r->To;
      s.Span = r->To - r->From;
      s.Hidden = 0;
    }
  }
  Registrations.DisposeList();
}

void CTrendGraph::ClearSeries() {
  drawnValid_ = false;
  delete[] States;
  States = nullptr;
  Count = 0;
  // The start value for the minimum taken in AddSerie.
  Shortest = kNoLength;
  Registrations.DisposeList();
}

void CTrendGraph::ShowSerie(DWORD index) {
  if (index < Count && States[index].Hidden) {
    States[index].Hidden = 0;
    // The remembered segments are grouped by the number of visible series. When that number
    // changes they no longer fit, and the next increment has to walk the old samples again.
    drawnValid_ = false;
  }
}

void CTrendGraph::HideSerie(DWORD index) {
  if (index < Count && !States[index].Hidden) {
    States[index].Hidden = 1;
    drawnValid_ = false;
  }
}

void CTrendGraph::NewRect(const view::TRect& rect) {
  // With another size the remembered columns and rows are no longer valid.
  drawnValid_ = false;
  CView::NewRect(rect);
}

// --- Scaling -------------------------------------------------------------------------------

INT CTrendGraph::Column(DWORD s) const {
  const DWORD n = Length();
  if (n < 2) return 0;
  // Spreads the samples over the width: with a width of 101 and 51 samples, sample 25 falls on
  // column 50 and the last one, 50, on column 100. The product is taken in 64 bits so that it
  // cannot overflow.
  return INT(std::int64_t(s) * (Rect.w - 1) / std::int64_t(n - 1));
}

INT CTrendGraph::Row(const TSerieState& serie, double value) const {
  const INT h = Rect.h;
  // An empty range would mean a division by zero, so such a series lies on the bottom edge.
  if (serie.Span == 0) return h;
  // Rows count downwards. With h = 99 and a range of 0 to 100, the value 25 gives row 74, the
  // value 0 row 99, and the value 100 row -1, just above the view.
  double d = std::trunc(double(h + 1) / serie.Span * (value - serie.From));
  if (!(d > -kRowLimit)) d = -kRowLimit;  // also a value that is no number
  if (d > kRowLimit) d = kRowLimit;
  return h - INT(d);
}

bool CTrendGraph::Adjusted() const { return AdjustGrid != 0 || (Trend != nullptr && Trend->Has(cnTimeStamp)); }

// The limits start reversed, so the first value taken replaces both.
void CTrendGraph::ResetExtremes() {
  for (DWORD i = 0; i < Count; ++i) {
    States[i].Minimum = DBL_MAX;
    States[i].Maximum = -DBL_MAX;
  }
}

void CTrendGraph::Take(TSerieState& serie, double value) {
  serie.Minimum = std::min(serie.Minimum, value);
  serie.Maximum = std::max(serie.Maximum, value);
  serie.Middle = (serie.Minimum + serie.Maximum) / 2;
}

// Reads one buffer position of the visible series. The value enters the extremes only when several
// samples share a column.
void CTrendGraph::Gather(DWORD position, bool take) {
  for (DWORD i = 0; i < Count; ++i) {
    TSerieState& st = States[i];
    if (st.Hidden) continue;
    st.Current = st.Buffer[position];
    if (take) Take(st, st.Current);
  }
}

void CTrendGraph::DrawStep(INT x1, INT x2, bool same) {
  for (DWORD i = 0; i < Count; ++i) {
    TSerieState& st = States[i];
    if (st.Hidden) continue;
    vgr::SetGCInkColor(st.Color);
    Segment(st, x1, x2, st.Current, same);
    // Remembers what was drawn, so that the next increment can erase exactly these lines. Hidden
    // series add nothing, which leaves one segment for each visible series in a step.
    drawn_.push_back({x1, x2, Row(st, st.Previous), Row(st, st.Current), same, Row(st, st.Minimum),
                      Row(st, st.Maximum)});
    st.Minimum = DBL_MAX;
    st.Maximum = -DBL_MAX;
    st.Previous = st.Current;
  }
}

void CTrendGraph::Segment(const TSerieState& serie, INT x1, INT x2, double to, bool same) {
  vgr::Line(x1, Row(serie, serie.Previous), x2, Row(serie, to));
  // Several samples fell on one column, so a vertical line from the lowest to the highest keeps
  // peaks visible that the joining line would miss.
  if (same) vgr::Line(x2, Row(serie, serie.Minimum), x2, Row(serie, serie.Maximum));
}

// --- Painting ------------------------------------------------------------------------------

void CTrendGraph::PaintView() {
  if (Rect.w <= 0 || Rect.h <= 0) return;
  // The flag is cleared only for the time of a Refresh, so other paints draw the whole graph.
  if (FullRepaint) PaintGraph();
  else PaintIncrement();
}

void CTrendGraph::PaintGraph() {
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(Background);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(1);
  PaintGrid(true, 0, 0);
  const DWORD n = Length();
  drawn_.clear();
  drawnValid_ = true;
  if (n >= 2 && States != nullptr) {
    vgr::SetGCWriteMode(vgr::wmCopy);
    // Position 0 holds the sample that has left the window, so the drawing starts at position 1
    // and sample s is read from s + 1.
    for (DWORD i = 0; i < Count; ++i) States[i].Previous = States[i].Buffer[1];
    ResetExtremes();
    INT prevX = 0;
    bool same = false;
    for (DWORD s = 1; s < n; ++s) {
      const INT x = Column(s);
      Gather(s + 1, same || x == prevX);
      // A sample on the column of the one before is only gathered. With a width of 5 and 9
      // samples, sample 1 stays on column 0, and sample 2 on column 1 draws the step from 0 to 1
      // with the extremes of both.
      if (x == prevX) {
        same = true;
      } else {
        DrawStep(prevX, x, same);
        same = false;
      }
      prevX = x;
    }
  }
  // The cursor comes last, as it inverts the finished picture.
  PaintCursor();
}

// Repeats the walk of PaintGraph one position lower and without drawing. Both must form the same
// steps, or the erasing would miss lines that are on the screen.
void CTrendGraph::WalkOld() {
  const DWORD n = Length();
  old_.clear();
  for (DWORD i = 0; i < Count; ++i) States[i].Previous = States[i].Buffer[0];
  ResetExtremes();
  INT prevX = 0;
  bool same = false;
  for (DWORD s = 1; s < n; ++s) {
    const INT x = Column(s);
    Gather(s, same || x == prevX);
    if (x == prevX) {
      same = true;
    } else {
      for (DWORD i = 0; i < Count; ++i) {
        TSerieState& st = States[i];
        if (st.Hidden) continue;
        old_.push_back({prevX, x, Row(st, st.Previous), Row(st, st.Current), same, Row(st, st.Minimum),
                        Row(st, st.Maximum)});
        st.Minimum = DBL_MAX;
        st.Maximum = -DBL_MAX;
        st.Previous = st.Current;
      }
      same = false;
    }
    prevX = x;
  }
}

void CTrendGraph::PaintIncrement() {
  const DWORD n = Length();
  if (n < 2 || States == nullptr) return;
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(1);
  // The segments on the screen: those the previous paint drew (their
  // samples have moved one position down since), or, when that paint is
  // not known, walked again from the moved buffers as it drew them (the
  // old position s + 1 is the new position s).
  if (drawnValid_) {
    old_.swap(drawn_);
  } else {
    WalkOld();
  }
  drawn_.clear();
  drawnValid_ = true;
  DWORD visible = 0;
  for (DWORD i = 0; i < Count; ++i) visible += States[i].Hidden ? 0 : 1;
  // The segments lie step by step, one for each visible series: 12 segments of 3 series make 4
  // steps. With none visible the division is avoided.
  const std::size_t steps = visible != 0 ? old_.size() / visible : 0;
  const auto erase = [&](std::size_t step) {
    if (step >= steps) return;
    vgr::SetGCInkColor(Background);
    for (std::size_t k = step * visible; k < (step + 1) * visible; ++k) {
      const TSegment& g = old_[k];
      vgr::Line(g.X1, g.Y1, g.X2, g.Y2);
      if (g.Same) vgr::Line(g.X2, g.YMin, g.X2, g.YMax);
    }
  };
  // Column step by column step: the old segment that scrolled out at the
  // left first, then for each step the old segment ahead, the grid of the
  // step's columns and the new segment.
  erase(0);
  for (DWORD i = 0; i < Count; ++i) States[i].Previous = States[i].Buffer[1];
  ResetExtremes();
  INT prevX = 0;
  bool same = false;
  std::size_t step = 0;
  for (DWORD s = 1; s < n; ++s) {
    const INT x = Column(s);
    Gather(s + 1, same || x == prevX);
    if (x > prevX) {
      // The old segment ahead is erased before the new one is drawn, so that erasing does not cut
      // into the new line. The grid of the columns just passed is repaired in between.
      erase(step + 1);
      // The range leaves out its left end, so the first step starts at -1 to include column 0.
      PaintGrid(false, step == 0 ? -1 : prevX, x);
      vgr::SetGCWriteMode(vgr::wmCopy);
      DrawStep(prevX, x, same);
      same = false;
      ++step;
    } else {
      same = true;
    }
    prevX = x;
  }
  PaintCursor();
}

void CTrendGraph::PaintGrid(bool whole, INT a, INT b) {
  if (!ShowGrid) return;
  const INT w = Rect.w, h = Rect.h;
  const INT from = whole ? 0 : std::max(a + 1, 0);
  const INT to = whole ? w - 1 : std::min(b, w - 1);
  // The left column is excluded and the right one included, so neighbouring steps do not draw the
  // same grid line twice.
  const auto inRange = [&](INT c) { return whole || (c > a && c <= b); };
  vgr::SetGCWriteMode(vgr::wmCopy);
  if (HGrid > 0 && from <= to) {
    vgr::SetGCInkColor(HGridColor);
    for (INT i = 1; i <= HGrid; ++i) {
      // Divides the height into HGrid + 1 parts: with 3 lines and h = 99 they lie at rows 25, 50
      // and 75.
      const INT y = INT(std::int64_t(i) * (h + 1) / (HGrid + 1));
      vgr::Line(from, y, to, y);
    }
  }
  if (VGrid <= 0) return;
  vgr::SetGCInkColor(VGridColor);
  if (Adjusted()) {
    const DWORD n = Length();
    if (n < 2) return;
    // Here the lines stand on samples. With 100 samples and VGrid = 4, m is 5 and a line falls on
    // each 20th sample. There are at most n - 1 parts, so the step is at least 1.
    const DWORD m = std::min<DWORD>(n - 1, DWORD(VGrid) + 1);
    if (m == 0) return;
    const DWORD step = n / m;
    if (step == 0) return;
    for (DWORD s = step; s <= n; s += step) {
      const INT c = Column(s);
      if (inRange(c)) vgr::Line(c, 0, c, h);
    }
  } else {
    for (INT i = 1; i <= VGrid; ++i) {
      const INT c = INT(std::int64_t(i) * (w - 1) / (VGrid + 1));
      if (inRange(c)) vgr::Line(c, 0, c, h);
    }
  }
}

void CTrendGraph::PaintCursor() {
  if (Trend == nullptr || !Trend->CursorShown) return;
  const DWORD n = Length();
  if (n < 2) return;
  const INT w = Rect.w, h = Rect.h;
  const INT c = INT(std::int64_t(Trend->CursorPos) * (w - 1) / std::int64_t(n - 1));
  // The column is stored even when it lies outside the view and nothing is drawn.
  Trend->CursorX = c;
  if (c < 0 || c >= w) return;
  vgr::SetGCInkColor(kCursorInk);
  vgr::SetGCWriteMode(vgr::wmXor);
  // The line is three columns wide, and a neighbour outside the view is left out.
  if (c - 1 >= 0) vgr::Line(c - 1, 0, c - 1, h);
  vgr::Line(c, 0, c, h);
  if (c + 1 < w) vgr::Line(c + 1, 0, c + 1, h);
  vgr::SetGCWriteMode(vgr::wmCopy);
}

void CTrendGraph::Refresh() {
  if (InitGC()) {
    // An increment is right only after the buffers have moved by one sample. The flag is set back
    // at once, so that a later paint of the view draws everything.
    FullRepaint = 0;
    PaintView();
    FullRepaint = 1;
    DoneGC();
  } else {
    InvalidateView();
  }
}

}  // namespace vi_trace
