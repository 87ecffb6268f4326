// The plot view: background, time and value grids, limit lines, border,
// the series as lines, markers, lines with markers or stairs with their
// gaps, the browse cursor, the preview of a chart that is not running,
// and the scrolling of what is painted.
#include "vchart/plot.h"

#include "vchart/plotarea.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "vchart/commands.h"
#include "vchart/measure.h"
#include "vchtool/chtool.h"
#include "views/vcore.h"
#include "views/vgr.h"

namespace vchart {

namespace {

constexpr vgr::TColor kBlack = 0x000000;
constexpr vgr::TColor kWhite = 0xFFFFFF;
constexpr vgr::TColor kPreviewColours[3] = {0x0000FF, 0xFF0000, 0x00FF00};
// Start phases in degrees of the three preview curves. Preview turns each curve through one full
// 360 degree cycle from here.
constexpr INT kPreviewAngles[3] = {0, 30, 150};
// Steps per full cycle for each preview stair curve: 12 steps turn 30 degrees each, 30 steps turn
// 12 degrees each.
constexpr INT kPreviewStairs[3] = {12, 30, 20};
constexpr INT kMarkerKinds = 8;
constexpr INT kNoPoint = vchart_::kNoPixel;

// Rounds up so that b steps of the result cover at least a. For a = 400 and b = 90 it gives 5, and
// 90 steps reach 450; rounding down to 4 would stop at 360, short of the edge. A b of zero or less
// returns a unchanged and avoids the division.
INT CeilDiv(INT a, INT b) { return b > 0 ? (a + b - 1) / b : a; }

// Only the low 24 bits of the stored colour are kept, so whatever the top byte holds never reaches
// the drawing calls.
vgr::TColor SeriesColour(const CSeries& s) { return vgr::TColor(std::uint32_t(s.Color) & 0xFFFFFF); }

}  // namespace

// Takes finished view points and applies no origin or reversal. The ink width is not set here: the
// line comes out in whatever width the caller left, which is why wide strokes elsewhere put the
// width back to 1.
void DrawLine(INT x1, INT y1, INT x2, INT y2, DWORD style, vgr::TColor colour, bool printing) {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkColor(colour);
  vgr::SetGCInkStyle(style);
  if (printing) {
    vgr::SetDeviceUnits();
    vgr::Line(vgr::PtToPxH(x1), vgr::PtToPxV(y1), vgr::PtToPxH(x2), vgr::PtToPxV(y2));
    vgr::SetDisplayUnits();
  } else {
    vgr::Line(x1, y1, x2, y2);
  }
}

// One paint of a plot view: the view's geometry, its mapping of series
// coordinates (time pixel t along, value pixel v across from the origin)
// to view pixels, and the painting steps.
struct TPlotPainter {
  CPlotView& view;
  CChart& chart;
  // May be null, in which case Grid draws no value lines or limits. Preview replaces it when the
  // view had no axis yet.
  CAxis* axis;
  TPlotPaintState st;
  INT W, H;
  bool vertical, reversed, printing;

  // Construction only reads geometry and options, so a painter can also be built outside a paint
  // just to use ForEachSeries.
  TPlotPainter(CPlotView& v, CChart& c)
      : view(v), chart(c), axis(v.Axis), W(v.Rect.w), H(v.Rect.h),
        vertical(c.Options.Orientation == kVertical), reversed(c.TimeAxis.Begin == 1),
        printing((v.State & view::sfPrinting) != 0) {
    st.View = &v;
  }

  INT Extent() const { return vertical ? H : W; }
  DWORD Type() const { return chart.Options.ChartType; }

  // The view point of (t, v): lines, and markers or blocks (which a
  // reversed vertical axis places one pixel lower).
  void Map(INT t, INT v, INT& x, INT& y, bool block) const {
    // With Origin 100 and v = 30, a vertical chart gives x = 130 and a horizontal one y = 70,
    // since view y grows downwards. Reversed and vertical with H = 200, t = 10 falls on y = 189
    // for lines and 190 for blocks.
    if (vertical) {
      x = st.Origin + v;
      y = reversed ? (block ? H - t : H - 1 - t) : t;
    } else {
      x = reversed ? W - t : t;
      y = st.Origin - v;
    }
  }

  void PlotLine(INT t1, INT v1, INT t2, INT v2, bool block = false) {
    INT x1, y1, x2, y2;
    Map(t1, v1, x1, y1, block);
    Map(t2, v2, x2, y2, block);
    // The conversion to device units comes after Map, so origin and reversal are always worked out
    // in display pixels. Display units are restored at once because later steps compute in them.
    if (printing) {
      vgr::SetDeviceUnits();
      vgr::Line(vgr::PtToPxH(x1), vgr::PtToPxV(y1), vgr::PtToPxH(x2), vgr::PtToPxV(y2));
      vgr::SetDisplayUnits();
    } else {
      vgr::Line(x1, y1, x2, y2);
    }
  }

  // Write mode 4, the ink given, then the line; block: placed as markers
  // are (the preview's curves).
  void InkLine(INT t1, INT v1, INT t2, INT v2, vgr::TColor colour, DWORD style, bool block = false) {
    vgr::SetGCWriteMode(vgr::wmPaint);
    vgr::SetGCInkColor(colour);
    vgr::SetGCInkStyle(style);
    PlotLine(t1, v1, t2, v2, block);
  }

  // A line across the time direction at value pixel `at` from time pixel
  // `from` to `to` (the value grid and the limits).
  void PlotCrossLine(INT from, INT at, INT to, DWORD style, vgr::TColor colour) {
    InkLine(from, at, to, at, colour, style);
  }

  // A line along the value direction at time pixel p over the whole view.
  void AlongLine(INT p, DWORD style, vgr::TColor colour) {
    // The position goes to DrawLine without Map, so p must already be flipped for a reversed axis;
    // TimeGrid does that.
    if (vertical) DrawLine(0, p, W - 1, p, style, colour, printing);
    else DrawLine(p, 0, p, H - 1, style, colour, printing);
  }

  // --- Background, grid, limits, border ---------------------------------------------
  // The span along time to paint: the clip box's on the screen; on a
  // page the whole view (a page's clip is the page's, not the view's).
  void PaintSpan(INT& lo, INT& hi) const {
    if (printing) {
      lo = 0;
      hi = Extent() - 1;
      return;
    }
    lo = vertical ? vgr::GetMinY() : vgr::GetMinX();
    hi = vertical ? vgr::GetMaxY() : vgr::GetMaxX();
  }

  void Background() {
    vgr::SetGCWriteMode(vgr::wmPaint);
    vgr::SetGCPaperColor(chart.Options.PaperColor);
    INT lo = 0, hi = 0;
    PaintSpan(lo, hi);
    if (vertical) {
      // Both ends of the span are inclusive, hence the + 1: a span from 10 to 19 clears 10 rows.
      // Across the time direction the full view is cleared.
      vgr::Rectangle(0, lo, W, std::abs(hi - lo) + 1);
    } else {
      vgr::Rectangle(lo, 0, hi - lo + 1, H);
    }
  }

  void TimeGrid(INT first, INT last) {
    if ((chart.Content & kContentGrid) == 0) return;
    const CTimeAxis& ta = chart.TimeAxis;
    // A stride of zero is raised to 1, because the next line divides by it.
    const INT s = std::max<INT>(1, ta.GridStride);
    // Begins at the multiple of the stride at or below the first cell, but not before cell s - 1.
    // With a stride of 5, first = 12 starts at 10 and first = 3 starts at 4.
    INT c = std::max(s - 1, (first / s) * s);
    const INT extent = Extent();
    // The walk moves in strides and can step over the last cell without ever equalling it, so the
    // guard limits it to GridCount + 2 rounds.
    for (INT guard = 0; guard <= ta.GridCount + 1; ++guard) {
      INT p = ta.GridLinePos(c);
      // The end test needs the unflipped position; the flip for a reversed axis must come after
      // it.
      if (p >= extent) break;
      if (reversed) p = extent - p;
      AlongLine(p, chart.Grid.MajorLineStyle, chart.Grid.GridColor);
      if (c == last) break;
      c = vchtool::AddModulo(c, s, ta.GridCount + 1);
    }
  }

  struct TLinearGrid {
    TPlotPainter& p;
    double S;
    INT from;
    INT far;
    bool on;
    DWORD style;
    vgr::TColor colour;

    // Doubles the step until neighbouring lines are at least 2 pixels apart, so a dense grid thins
    // out instead of filling the plot. With S = 0.3 a step of 1 grows to 2, 4 and then 8, where
    // 2.4 pixels round to 2. A step of zero or less is returned at once, since doubling would
    // never make it larger.
    static double Guard(double S, double step) {
      if (step <= 0) return step;
      while (RoundHalf(S * step) < 2) step *= 2;
      return step;
    }
    // Draws strictly between a and b, leaving out both ends. From 0 to 10 in steps of 4 with S =
    // 2.5, lines land on value pixels 10 and 20.
    void Up(double a, double b, double step) {
      if (!on || step <= 0) return;
      step = Guard(S, step);
      for (double v = a + step; v < b; v += step) p.PlotCrossLine(from, RoundHalf(S * std::fabs(v)), far, style, colour);
    }
    // The mirror of Up: it counts downwards from b and yields pixels at or below zero. From 0 down
    // to -10 in steps of 4 with S = 2.5 the lines land on -10 and -20.
    void Down(double a, double b, double step) {
      if (!on || step <= 0) return;
      step = Guard(S, step);
      for (double v = b - step; v > a; v -= step) p.PlotCrossLine(from, -RoundHalf(S * std::fabs(v)), far, style, colour);
    }
  };

  void LinearGrid(INT far) {
    const double S = axis->Scale, lo = axis->RangeFrom, hi = axis->RangeTo;
    const double Mi = axis->MajorIncrement, mi = axis->MinorIncrement;
    // The increments in whole pixels, used to decide whether minor lines fit at all.
    const INT M = RoundHalf(Mi * S), m = RoundHalf(S * mi);
    const bool grid = (chart.Content & kContentGrid) != 0;
    const INT start = chart.TimeAxis.FirstGridPixel;
    TLinearGrid major{*this, S, start, far, grid && Mi > 0, chart.Grid.MajorLineStyle, chart.Grid.GridColor};
    // Minor lines need more than one pixel each and at least two of them per major step. With S =
    // 2 and a major increment of 10 (20 pixels), a minor increment of 5 (10 pixels) qualifies,
    // while 6 (12 pixels) does not.
    TLinearGrid minor{*this, S, start, far, grid && chart.Grid.MinorGrid != 0 && m > 1 && M >= 2 * m,
                      chart.Grid.MinorLineStyle, chart.Grid.MinorGridColor};
    // A range that does not straddle zero is counted from its end nearest zero: upwards from lo,
    // or downwards from hi. In both cases minor lines come first, so a major line at the same
    // pixel covers the minor one.
    if (hi <= 0 || lo >= 0) {
      if (lo >= 0) {
        minor.Up(lo, hi, mi);
        major.Up(lo, hi, Mi);
      } else {
        minor.Down(lo, hi, mi);
        major.Down(lo, hi, Mi);
      }
      return;
    }
    // Only a range with zero inside gets this zero line. It starts at time pixel 0, whereas the
    // other lines start at FirstGridPixel.
    if (major.on) PlotCrossLine(0, 0, far, major.style, major.colour);
    minor.Up(0, hi, mi);
    minor.Down(lo, 0, mi);
    major.Up(0, hi, Mi);
    major.Down(lo, 0, Mi);
  }

  void LogGrid(INT far) {
    if ((chart.Content & kContentGrid) == 0) return;
    const double S = axis->Scale, to = axis->RangeTo;
    // Start values are held at 1 or more, so the logarithm of a grid value never goes negative.
    double prev = std::max(1.0, axis->RangeFrom);
    double v = std::max({1.0, prev, axis->MajorIncrement});
    double d = std::pow(10.0, vchtool::DigitExponent(axis->MinorIncrement));
    const TChartGrid& g = chart.Grid;
    while (v <= to) {
      if (g.MinorGrid != 0 && prev + d < v) {
        double base = d;
        INT k = 1;
        // Walks the multiples 2 to 10 of the base, then goes on with a base ten times larger,
        // until the coming major value is reached. With d = 1 and v = 100 that gives 2, 3 and so
        // on to 10, then 20 to 90; 100 is left to the major line.
        for (;;) {
          if (k == 10) {
            base *= 10;
            k = 1;
          }
          const double value = (k + 1) * base;
          ++k;
          if (value >= v) break;
          PlotCrossLine(0, RoundHalf(vchtool::Log10Pos(value) * S), far, g.MinorLineStyle, g.MinorGridColor);
        }
        d *= 10;
      }
      PlotCrossLine(0, RoundHalf(vchtool::Log10Pos(v) * S), far, g.MajorLineStyle, g.GridColor);
      prev = v;
      // One major line per decade. Starting at 10 with a range up to 1000, the lines are 10, 100
      // and 1000, the end of the range included.
      v *= 10;
    }
  }

  INT LimitPixel(double value) const {
    // On a logarithmic axis the limit must be transformed before scaling, as LogGrid does with its
    // values, or it would not line up with the grid. The added 0.5 rounds a positive result: 23.7
    // becomes 24.
    const double u = IsLogAxis(axis) ? vchtool::Log10Pos(value) : value;
    return INT(u * axis->Scale + 0.5);
  }

  void Border() {
    const vgr::TColor c = chart.Grid.GridColor;
    DrawLine(0, 0, W - 1, 0, vgr::isSolid, c, printing);
    DrawLine(0, H - 1, W - 1, H - 1, vgr::isSolid, c, printing);
    DrawLine(0, 0, 0, H - 1, vgr::isSolid, c, printing);
    DrawLine(W - 1, 0, W - 1, H - 1, vgr::isSolid, c, printing);
  }

  void Grid(INT first, INT last) {
    INT far = Extent() - 1;
    // On a marker chart the value lines run 4 pixels further along time than the last pixel of the
    // view.
    if (Type() == kChartMarker) far += 4;
    vgr::SetGCWriteMode(vgr::wmCopy);
    TimeGrid(first, last);
    if (axis != nullptr) {
      // The lines below are mapped against this origin, so it must be set before any of them. The
      // series passes later replace it with the origin of each series.
      st.Origin = axis->Offset;
      if (IsLogAxis(axis)) LogGrid(far);
      else LinearGrid(far);
      if ((chart.Content & kContentLimits) != 0) {
        PlotCrossLine(0, LimitPixel(axis->LowLimit), far, vgr::isSolid, chart.Grid.LowLimitColor);
        PlotCrossLine(0, LimitPixel(axis->HighLimit), far, vgr::isSolid, chart.Grid.HighLimitColor);
      }
    }
    // Drawn last so that the frame covers the ends of the grid and limit lines. It is drawn even
    // without an axis.
    Border();
  }

  // --- Markers, steps, gap marks ----------------------------------------------------
  void Polygon(std::uint32_t n, INT x, INT y, const std::int32_t* xs, const std::int32_t* ys) {
    vgr::PolygonFill(n, x, xs, y, ys, true);
  }

  void Marker(INT index, INT t, INT v, vgr::TColor colour) {
    INT x, y;
    Map(t, v, x, y, true);
    vgr::SetGCPaperColor(colour);
    vgr::SetGCPaperFColor(colour);
    vgr::SetGCInkColor(colour);
    vgr::SetGCWriteMode(vgr::wmPaint);
    vgr::SetGCInkStyle(vgr::isSolid);
    vgr::SetGCInkWidth(1);
    // The shapes repeat after eight series, so index 8 looks like index 0. The second modulo keeps
    // a negative index in range: -1 gives 7.
    const INT kind = ((index % kMarkerKinds) + kMarkerKinds) % kMarkerKinds;
    switch (kind) {
      case 0:
        // The ink turns black for the outline while the paper colour stays that of the series. The
        // other shapes follow the same scheme.
        vgr::SetGCInkColor(kBlack);
        vgr::BoxFill(x - 3, y - 3, 7, 7, true);
        break;
      case 1: {
        static const std::int32_t hx[] = {-3, 0, 3}, hy[] = {3, -3, 3};
        static const std::int32_t vx[] = {-3, 3, -3}, vy[] = {-3, 0, 3};
        vgr::SetGCInkColor(kBlack);
        // Two point sets keep the meaning of the tip: here it points to higher values, which is up
        // on a horizontal chart and right on a vertical one.
        vertical ? Polygon(3, x, y, vx, vy) : Polygon(3, x, y, hx, hy);
        break;
      }
      case 2: {
        // The plus is first stroked 3 pixels wide in the series colour, then outlined in black.
        // The width must be back at 1 before the outline, or the black would swallow the coloured
        // body.
        vgr::SetGCInkWidth(3);
        vgr::Line(x - 3, y, x + 3, y);
        vgr::Line(x, y - 3, x, y + 3);
        vgr::SetGCInkWidth(1);
        static const std::int32_t px[] = {-2, 2, 2, 4, 4, 2, 2, -2, -2, -4, -4, -2};
        static const std::int32_t py[] = {-4, -4, -2, -2, 2, 2, 4, 4, 2, 2, -2, -2};
        vgr::SetGCInkColor(kBlack);
        Polygon(12, x, y, px, py);
        break;
      }
      case 3: {
        static const std::int32_t hx[] = {-3, 0, 3}, hy[] = {-3, 3, -3};
        static const std::int32_t vx[] = {3, 3, -3}, vy[] = {-3, 3, 0};
        vgr::SetGCInkColor(kBlack);
        // The tip points to lower values in both orientations: down when horizontal, left when
        // vertical.
        vertical ? Polygon(3, x, y, vx, vy) : Polygon(3, x, y, hx, hy);
        break;
      }
      case 4: {
        static const std::int32_t dx[] = {-3, 0, 3, 0}, dy[] = {0, -3, 0, 3};
        vgr::SetGCInkColor(kBlack);
        Polygon(4, x, y, dx, dy);
        break;
      }
      case 5: {
        static const std::int32_t hx[] = {-3, 3, 3}, hy[] = {0, -3, 3};
        static const std::int32_t vx[] = {0, 3, -3}, vy[] = {-3, 3, 3};
        vgr::SetGCInkColor(kBlack);
        vertical ? Polygon(3, x, y, vx, vy) : Polygon(3, x, y, hx, hy);
        break;
      }
      case 6: {
        vgr::SetGCInkWidth(3);
        vgr::Line(x - 3, y - 3, x + 3, y + 3);
        vgr::Line(x - 3, y + 3, x + 3, y - 3);
        vgr::SetGCInkWidth(1);
        static const std::int32_t cx[] = {-5, -3, 0, 3, 5, 2, 5, 3, 0, -3, -5, -2};
        static const std::int32_t cy[] = {-3, -5, -2, -5, -3, 0, 3, 5, 2, 5, 3, 0};
        vgr::SetGCInkColor(kBlack);
        Polygon(12, x, y, cx, cy);
        break;
      }
      default:
        vgr::SetGCInkColor(kBlack);
        vgr::CircleFill(x, y, 3, true);
        break;
    }
  }

  // A block of the time span [t, t + len) by the value span [v, v + vlen)
  // in the paper colour.
  void Block(INT t, INT len, INT v, INT vlen) {
    INT xa, ya, xb, yb;
    Map(t, v, xa, ya, true);
    Map(t + len, v + vlen, xb, yb, true);
    // Map can flip either direction, so the mapped corners come in any order and are sorted here.
    // On a horizontal chart with Origin 100, t = 10, len = 20, v = 30 and vlen = 2 give the rows
    // 70 and 68, and so a rectangle at (10, 68) of 20 by 2.
    vgr::Rectangle(std::min(xa, xb), std::min(ya, yb), std::abs(xb - xa), std::abs(yb - ya));
  }

  // Holds the old value up to the new time, then moves to the new value. Callers set the colours
  // beforehand: thin steps use the ink, thick ones the paper colour.
  void Step(INT x1, INT y1, INT x2, INT y2, INT w) {
    if (w <= 1) {
      PlotLine(x1, y1, x2, y1);
      PlotLine(x2, y1, x2, y2);
      return;
    }
    // Both blocks are centred on the path and lengthened by w, so they overlap and leave no notch
    // at the corner. With w = 3, from (10, 5) to (20, 9), the first covers time 9 to 21 at values
    // 4 to 6, the second time 19 to 21 at values 4 to 10.
    const INT half = w / 2;
    Block(std::min(x1, x2) - half, std::abs(x2 - x1) + w, y1 - half, w);
    Block(x2 - half, w, std::min(y1, y2) - half, std::abs(y2 - y1) + w);
  }

  void GapMark(INT t, INT v, const CSeries& s) {
    if (t == kNoPoint) return;
    // The radius grows with the line so that a thick curve does not hide the mark, and is at least
    // 3. A width of 1 gives 3, a width of 7 gives 5.
    const INT b = std::max(3, (s.LineWidth + 1) / 2 + 1);
    INT x, y;
    Map(t, v, x, y, true);
    const vgr::TColor c = SeriesColour(s);
    vgr::SetGCWriteMode(vgr::wmPaint);
    vgr::SetGCInkStyle(vgr::isSolid);
    vgr::SetGCInkColor(c);
    vgr::SetGCPaperColor(c);
    auto cross = [&](INT a) {
      vgr::Line(x - a, y - a, x + a, y + a);
      vgr::Line(x - a, y + a, x + a, y - a);
    };
    switch (chart.Options.GapMarkStyle) {
      case kGapMarkCrossCircle:
        // Half the radius keeps the arms of the cross inside the circle.
        cross(b / 2);
        vgr::Circle(x, y, b);
        break;
      case kGapMarkCircle: vgr::Circle(x, y, b); break;
      case kGapMarkDisc: vgr::CircleFill(x, y, b, true); break;
      case kGapMarkCross: cross(b); break;
      default: break;
    }
  }

  // --- Series -------------------------------------------------------------------
  // The value pixel of a sample by the clustered-values mode.
  INT ValuePixel(const TSample& s) const {
    const DWORD mode = chart.Options.ClusteredValues;
    // The sum is formed in 64 bits, so two large pixel values cannot overflow before the halving.
    if (mode == kClusterExtMid || mode == kClusterMid) return INT((std::int64_t(s.LowY) + s.HighY) / 2);
    return s.Y;
  }

  bool Extents() const {
    const DWORD mode = chart.Options.ClusteredValues;
    return mode == kClusterExtAvg || mode == kClusterExtMid;
  }

  void ExtentLine(const TSample& s, vgr::TColor c) {
    vgr::SetGCWriteMode(vgr::wmCopy);
    InkLine(s.X, s.LowY, s.X, s.HighY, c, vgr::isSolid);
  }

  template <typename F>
  void ForEachSeries(F f) {
    // The index picks the marker shape. It also counts invisible series, as the passes test
    // visibility themselves, so hiding one series does not change the markers of the others. In a
    // stacked arrangement it starts at 0 for the series of this view's axis.
    st.SeriesIndex = 0;
    if (chart.Series == nullptr) return;
    if (chart.AxisStyle.Arrange == kAxesStacked) {
      if (axis == nullptr) return;
      for (CSeries* s = axis->FirstSeries; s != nullptr; s = s->AxisSuccessor, ++st.SeriesIndex) f(*s);
    } else {
      for (vlist::CListElem* e = chart.Series->first; e != nullptr; e = e->next, ++st.SeriesIndex) f(*SeriesOf(e));
    }
  }

  // Each series is drawn against the zero of its own axis, as views with several axes mix
  // different offsets. The view's axis, then 0, stand in when it has none.
  INT OriginOf(const CSeries& s) const { return s.YAxis != nullptr ? s.YAxis->Offset : (axis ? axis->Offset : 0); }

  void Segment(CSeries& s, const TSample& prev, const TSample& cur) {
    const vgr::TColor c = SeriesColour(s);
    const DWORD type = Type();
    st.X1 = prev.X;
    st.X2 = cur.X;
    st.Y1 = ValuePixel(prev);
    st.Y2 = ValuePixel(cur);
    // The distance runs from the end of the previous sample to the start of this one, in days,
    // because a sample can cover a span of time. With a limit of 0.5, samples 0.7 days apart form
    // a gap and those exactly 0.5 apart do not. A limit of -1 turns the test off.
    const bool gap = s.GapLimit != -1.0 && cur.Start.JulianDate - prev.End.JulianDate > s.GapLimit;
    if (st.X2 < st.X1 && cur.LowY != cur.HighY) return;
    vgr::SetGCInkColor(c);
    vgr::SetGCInkStyle(vgr::isSolid);
    vgr::SetGCWriteMode(vgr::wmCopy);
    if (gap) {
      if (chart.Options.GapStyle == kGapMarks) {
        GapMark(st.X1, st.Y1, s);
        GapMark(st.X2, st.Y2, s);
      } else if (chart.Options.GapStyle == kGapJoined) {
        // The dotted style applies to lines only; stairs across a gap are drawn with the normal
        // line width. A gap style that is neither marks nor joined leaves the gap empty.
        const DWORD style = chart.Options.GapLine == 1 ? vgr::isDot : vgr::isSolid;
        vgr::SetGCInkWidth(1);
        if (type == kChartLine || type == kChartLineMarker) {
          InkLine(st.X1, st.Y1, st.X2, st.Y2, c, style);
          if (type == kChartLineMarker) Marker(st.SeriesIndex, st.X2, st.Y2, c);
        } else if (type == kChartStairs) {
          vgr::SetGCPaperColor(c);
          vgr::SetGCPaperFColor(c);
          vgr::SetGCInkStyle(vgr::isSolid);
          Step(st.X1, st.Y1, st.X2, st.Y2, s.LineWidth);
        }
        vgr::SetGCInkWidth(1);
        vgr::SetGCInkStyle(vgr::isSolid);
      }
      return;
    }
    // Samples on the same time pixel have no length to join. Gaps are handled before this test, so
    // their marks still appear.
    if (st.X2 - st.X1 <= 0) return;
    switch (type) {
      case kChartLine:
        vgr::SetGCInkWidth(s.LineWidth);
        InkLine(st.X1, st.Y1, st.X2, st.Y2, c, vgr::isSolid);
        // The width belongs to the shared graphics context. Left wide, it would thicken a grid and
        // border painted on top afterwards.
        vgr::SetGCInkWidth(1);
        break;
      case kChartLineMarker:
        InkLine(st.X1, st.Y1, st.X2, st.Y2, c, vgr::isSolid);
        Marker(st.SeriesIndex, st.X2, st.Y2, c);
        break;
      case kChartStairs:
        vgr::SetGCPaperColor(c);
        vgr::SetGCPaperFColor(c);
        vgr::SetGCInkColor(c);
        Step(st.X1, st.Y1, st.X2, st.Y2, s.LineWidth);
        break;
      default: break;
    }
  }

  void SegmentPass(CSeries& s) {
    if (!s.Visible || !s.FindRange(st.Start, st.End, st.First, st.Last)) return;
    st.Series = &s;
    // Steps back one sample so that the line entering from outside the painted span is drawn too.
    st.First = std::max<INT>(0, st.First - 1);
    // The pass walks the series with the series' own cursor, so its position is saved here and put
    // back at the end. The loop leaves with break, not return, so that this still happens.
    st.SavedCursor = s.Cursor;
    if (!s.SetCursor(st.First)) return;
    st.Origin = OriginOf(s);
    const vgr::TColor c = SeriesColour(s);
    TSample prev, cur;
    do {
      if (!s.CursorSample(cur)) break;
      // Painted before the segment, so the curve lies over the extent line.
      if (Extents()) ExtentLine(cur, c);
      // The first sample of a buffer without a summary has nothing to join.
      if (s.CursorPredecessor(prev) && !prev.IsEmpty() && prev.X != kNoPoint) Segment(s, prev, cur);
      // The range ends with the first sample at or after the clip's end.
    } while (s.Cursor < st.Last && s.CursorNext());
    s.Cursor = st.SavedCursor;
  }

  void MarkerPass(CSeries& s) {
    if (!s.Visible || !s.FindRange(st.Start, st.End, st.First, st.Last)) return;
    st.Series = &s;
    st.SavedCursor = s.Cursor;
    if (!s.SetCursor(st.First)) return;
    st.Origin = OriginOf(s);
    const vgr::TColor c = SeriesColour(s);
    // With a single sample in the range the loop must not advance at all.
    const bool one = st.First == st.Last;
    TSample cur;
    do {
      if (!s.CursorSample(cur)) break;
      Marker(st.SeriesIndex, cur.X, ValuePixel(cur), c);
      if (Extents()) ExtentLine(cur, c);
    } while (!one && s.Cursor < st.Last && s.CursorNext());
    s.Cursor = st.SavedCursor;
  }

  void Series() {
    const DWORD type = Type();
    // Margin must have been set by Paint before this. Only the sample range widens; the grid cells
    // were worked out earlier and do not change.
    if (type == kChartMarker || type == kChartLineMarker) st.Start -= st.Margin / 2;
    // Markers and gap marks reach beyond their sample: the samples up to a
    // marker's margin outside the clip are drawn too.
    st.Start -= kMarkerMargin;
    st.End += kMarkerMargin;
    if (type == kChartMarker) ForEachSeries([&](CSeries& s) { MarkerPass(s); });
    else if (type == kChartLine || type == kChartLineMarker || type == kChartStairs)
      ForEachSeries([&](CSeries& s) { SegmentPass(s); });
  }

  void BrowseCursor() {
    if (chart.BrowseMode == 0 || (chart.Browse.CursorFlags & kCursorShown) == 0) return;
    const INT p = chart.Browse.CursorPixel;
    vgr::SetGCInkStyle(vgr::isSolid);
    // Exclusive-or drawing with white inverts what is underneath, and a second drawing at the same
    // place restores it. The cursor must therefore be drawn once, after everything else. The frame
    // is 3 pixels wide, from one before the cursor position to one after it.
    vgr::SetGCWriteMode(vgr::wmXor);
    vgr::SetGCInkColor(kWhite);
    if (vertical) vgr::Frame(0, reversed ? H - p - 1 : p - 1, W, 3, 1);
    else vgr::Frame(reversed ? W - p - 1 : p - 1, 0, 3, H, 1);
    vgr::SetGCWriteMode(vgr::wmPaint);
  }

  // --- Preview --------------------------------------------------------------------
  void Preview() {
    vgr::SetGCWriteMode(vgr::wmPaint);
    if (vgr::TGContext* gc = view.PGContext) vgr::SetGCPaperFColor(gc->PaperFColor);
    vgr::SetGCPaperColor(chart.Options.PaperColor);
    vgr::Rectangle(0, 0, W, H);
    // The main axis stays assigned to the view after the preview.
    if (view.Axis == nullptr) view.Axis = chart.MainAxis;
    axis = view.Axis;
    if (axis == nullptr) return;
    const INT L = Extent();
    Grid(chart.TimeAxis.CellAt(0, false), chart.TimeAxis.CellAt(L, true));
    const std::int32_t saved = axis->Offset;
    // Puts value pixel 0 at the left edge of a vertical chart or the bottom of a horizontal one.
    // The axis is shared with the chart, so the real offset is restored at the end; the grid above
    // has already used it.
    axis->Offset = vertical ? 0 : H;
    st.Origin = axis->Offset;
    const INT A = (vertical ? W : H) / 2;
    // Moves the sine into the view's value extent. With an extent of 200, A is 100: 0 degrees
    // gives 100, 90 degrees 200 and 270 degrees 0.
    auto value = [A](double degrees) { return INT(A + A * std::sin(degrees * M_PI / 180.0)); };
    const DWORD type = Type();
    for (INT k = 0; k < 3; ++k) {
      const vgr::TColor c = kPreviewColours[k];
      const INT a0 = kPreviewAngles[k];
      if (type == kChartMarker) {
        const INT step = INT(double(L) / 18 + 0.5);
        for (INT i = 0; i <= 18; ++i) Marker(k, i * step, value(a0 + 20 * i), c);
      } else if (type == kChartLineMarker) {
        const INT step = CeilDiv(L, 90);
        vgr::SetGCInkWidth(1);
        for (INT i = 0; i < 90; ++i) {
          InkLine(i * step, value(a0 + 4 * i), (i + 1) * step, value(a0 + 4 * (i + 1)), kBlack, vgr::isSolid, true);
          // Every sixth of the 90 points gets a marker, 15 per curve.
          if ((i + 1) % 6 == 0) Marker(k, i * step, value(a0 + 4 * i), c);
        }
      } else if (type == kChartStairs) {
        const INT n = kPreviewStairs[k];
        const INT step = CeilDiv(L, n);
        vgr::SetGCPaperColor(c);
        vgr::SetGCPaperFColor(c);
        vgr::SetGCInkColor(c);
        for (INT i = 0; i < n; ++i)
          Step(i * step, value(a0 + 360.0 * i / n), (i + 1) * step, value(a0 + 360.0 * (i + 1) / n), 2);
      } else {
        const INT step = CeilDiv(L, 90);
        vgr::SetGCInkWidth(2);
        for (INT i = 0; i < 90; ++i)
          InkLine(i * step, value(a0 + 4 * i), (i + 1) * step, value(a0 + 4 * (i + 1)), c, vgr::isSolid, true);
        vgr::SetGCInkWidth(1);
      }
    }
    axis->Offset = saved;
  }

  // --- The whole paint ------------------------------------------------------------
  void Paint() {
    if (!chart.Running) {
      Preview();
      return;
    }
    Background();
    const DWORD type = Type();
    // Series reads this margin, so it has to be chosen before that call.
    st.Margin = (type == kChartMarker || type == kChartLineMarker) ? kMarkerMargin : kPlainMargin;
    INT lo = 0, hi = 0;
    PaintSpan(lo, hi);
    // Turns the clip from view pixels into time pixels, where the ends swap. With an extent of
    // 400, a clip from 300 to 399 becomes 0 to 101.
    if (reversed) {
      const INT L = Extent(), old = lo;
      lo = L - hi - 1;
      hi = L - old + 1;
    }
    const INT first = chart.TimeAxis.CellAt(lo, false);
    const INT last = chart.TimeAxis.CellAt(hi, true);
    // The grid is painted exactly once, before or after the series.
    const bool onTop = chart.Grid.GridOnTop != 0;
    if (!onTop) Grid(first, last);
    st.Start = lo;
    st.End = hi;
    Series();
    if (onTop) Grid(first, last);
    BrowseCursor();
  }
};

void CPlotView::NewRect(const view::TRect& rect) {
  // Inside a plot area the area applies the extent rule for its views.
  if (Chart == nullptr || (Chart->ViewFlags & kContainerPlotArea) != 0) {
    view::CNodeView::NewRect(rect);
    return;
  }
  const bool vertical = Chart->Options.Orientation == kVertical;
  Chart->DataState &= ~kNeedsData;
  // The old sizes are read before the base class takes the new rectangle, since the comparison
  // below needs both.
  const INT beforeAlong = vertical ? Rect.h : Rect.w;
  const INT beforeAcross = vertical ? Rect.w : Rect.h;
  view::CNodeView::NewRect(rect);
  const INT across = vertical ? Rect.w : Rect.h;
  ApplyExtentChange(*Chart, this, beforeAlong, vertical ? Rect.h : Rect.w, across != beforeAcross, true);
  // The cursor is set again from its date, because its pixel depends on the extent that has just
  // changed.
  if ((Chart->Browse.CursorFlags & kCursorShown) != 0) Chart->SetCursor(Chart->Browse.CursorDate);
}

void CPlotView::PaintView() {
  // A named local, so that it lives until the painting below is finished.
  const CPaintMeasure measure;
  if (Chart != nullptr) {
    TPlotPainter painter(*this, *Chart);
    painter.Paint();
  }
}

void CPlotView::ReceiveEvent(vcore::TEvent* event) {
  if (Chart != nullptr) TranslateNavigationKey(Chart->BrowseMode != 0, Chart->TimeAxis.Begin == 1, event);
  // In a plot area the area drags the cursor across all its views.
  auto* area = dynamic_cast<CPlotArea*>(Owner);
  if (area != nullptr && (event->Kind & (vcore::evMouseDown | vcore::evMouseMove)) != 0) {
    // The area works in its own coordinates, so a copy is shifted by this view's position: x = 10
    // in a view at 50 becomes 60. The original stays untouched for the handling below if the area
    // declines.
    vcore::TEvent e = *event;
    e.Code = DWORD(event->X() + Rect.x);
    e.Y = event->Y + Rect.y;
    if (area->TakeMouse(&e)) {
      StopEvent(event);
      return;
    }
  }
  // In browse mode a left press inside the view is consumed here and does not reach the base
  // class.
  if (Chart != nullptr && event->Kind == vcore::evMouseDown && event->Button() == vcore::mbLeft &&
      Chart->BrowseMode != 0 && event->X() >= 0 && event->X() < Rect.w && event->Y >= 0 && event->Y < Rect.h) {
    StopEvent(event);
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

void CPlotView::ScrollPlot(INT delta) {
  if (Chart == nullptr || delta == 0) return;
  const bool vertical = Chart->Options.Orientation == kVertical;
  const bool reversed = Chart->TimeAxis.Begin == 1;
  const INT start = reversed ? (delta < 0 ? 0 : 1) : (delta < 0 ? 1 : 0);
  const INT shift = reversed ? delta : -delta;
  if (vertical) ShiftRect(view::TRect{0, start, Rect.w, Rect.h - 1}, 0, shift);
  else ShiftRect(view::TRect{start, 0, Rect.w - 1, Rect.h}, shift, 0);
  if (Chart->Grid.GridOnTop != 0) {
    PaintBorder();
    return;
  }
  // With the grid under the series the curves cover the border, so the two
  // end lines are painted as a whole paint paints them, each at once within
  // its own line (left to a later paint, they would join the uncovered
  // strip into one area as wide as the plot).
  const view::TRect ends[2] = {vertical ? view::TRect{0, 0, Rect.w, 1} : view::TRect{0, 0, 1, Rect.h},
                               vertical ? view::TRect{0, Rect.h - 1, Rect.w, 1} : view::TRect{Rect.w - 1, 0, 1, Rect.h}};
  for (const view::TRect& r : ends) {
    // A strip whose context cannot be opened is skipped, and DoneGC is called only for one that
    // was.
    if (!InitGCRect(r)) continue;
    PaintView();
    DoneGC();
  }
}

void CPlotView::PaintBorder() {
  if (Chart == nullptr || !InitGC()) return;
  const bool printing = Printing();
  const vgr::TColor c = Chart->Grid.GridColor;
  const INT W = Rect.w, H = Rect.h;
  vgr::SetGCInkWidth(1);
  // Only the two lines at the ends of the time axis are redrawn; the two along it keep their place
  // when the plot scrolls.
  if (Chart->Options.Orientation == kVertical) {
    DrawLine(0, 0, W - 1, 0, vgr::isSolid, c, printing);
    DrawLine(0, H - 1, W - 1, H - 1, vgr::isSolid, c, printing);
  } else {
    DrawLine(0, 0, 0, H - 1, vgr::isSolid, c, printing);
    DrawLine(W - 1, 0, W - 1, H - 1, vgr::isSolid, c, printing);
  }
  DoneGC();
}

void CPlotView::RewindSeries() {
  if (Chart == nullptr || Chart->Series == nullptr) return;
  TPlotPainter p(*this, *Chart);
  // The painter serves only to choose the series, those of this axis when stacked and otherwise
  // all of the chart; nothing is painted. Invisible series are moved as well.
  p.ForEachSeries([](CSeries& s) { s.CursorFirst(); });
}

void CPlotView::ForwardSeries() {
  if (Chart == nullptr || Chart->Series == nullptr) return;
  TPlotPainter p(*this, *Chart);
  p.ForEachSeries([](CSeries& s) { s.CursorLast(); });
}

bool CPlotView::FindSeriesNear(INT p, CSeries*& series, INT& position) const {
  series = nullptr;
  if (Chart == nullptr || Axis == nullptr || Chart->Series == nullptr) return false;
  // One more than the allowed distance, so that a series exactly kNearPixels away still counts.
  INT best = kNearPixels + 1;
  for (vlist::CListElem* e = Chart->Series->first; e != nullptr; e = e->next) {
    CSeries* s = SeriesOf(e);
    if (s->YAxis != Axis || s->Visible == 0) continue;
    const INT d = std::abs(s->CursorPixel - p);
    // The strict comparison lets the first series in the list win when two are equally near.
    // Without a hit, position keeps the caller's value.
    if (d < best) {
      best = d;
      series = s;
      position = s->CursorPixel;
    }
  }
  return series != nullptr;
}

}  // namespace vchart
