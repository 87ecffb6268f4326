// The Y axis view: the vertical and the horizontal scale (linear and by
// decades), limit marks, the axis line, the turned axis title and the
// cursor marks.
#include "vchart/axisview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "vchart/commands.h"
#include "vchart/measure.h"
#include "vchart/plot.h"
#include "vchtool/chtool.h"
#include "views/vcore.h"
#include "views/vgr.h"

namespace vchart {

namespace {

constexpr DWORD kAxisLabelHigh = 78;  // 79 characters
// Label, opening bracket, units and closing bracket, 160 characters together. It must follow the
// precisions in Title's format.
constexpr DWORD kAxisTitleHigh = 127 + 1 + 31 + 1;
constexpr INT kAxisLabelGap = 5;
constexpr INT kMarkDepth = 10;
// Covers the base of a cursor mark, which reaches 5 pixels to either side of its centre: 5 + 1 + 5
// = 11.
constexpr INT kMarkSquare = 11;
constexpr INT kTurnFar = 270;  // degrees
constexpr INT kTurnNear = 90;

// The rectangle the axis title is clipped to.
vcom::CRect ClipRect(INT W, INT H) {
  vcom::CRect r;
  r.Init(2, 2, W - 4, H - 4);
  return r;
}

// A step of 0 or less counts as 1; a positive step doubles until it spans
// two pixels.
double GuardStep(double step, double S) {
  // The painting loops advance by this step, so it must be positive. With S = 0.3 a step of 1
  // doubles to 2, 4 and 8, where it spans 2.4 pixels. The doubling relies on a positive S.
  if (step <= 0) return 1;
  while (RoundHalf(step * S) < 2) step *= 2;
  return step;
}

}  // namespace

bool AxesOnFarSide(const CChart* chart) { return chart != nullptr && chart->AxisStyle.Position == 1; }

// One paint of an axis view.
struct TAxisPainter {
  CAxisView& view;
  CChart* chart;
  CAxis& axis;
  // Low and High in here bound the stretch still free for labels, as y on a vertical scale and as
  // x on a horizontal one. The scale methods narrow it as they place text.
  TAxisPaintState st;
  // th is the height of a value label and T the tick length. Both stay 0 until Paint fills them
  // in, which must happen before any scale method runs.
  INT W, H, th = 0, T = 0;
  bool far, printing, log;
  // M and m are the major and minor steps after GuardStep, so they can be coarser than the
  // increments stored in the axis.
  double S, M = 1, m = 1;
  DWORD ticks;

  TAxisPainter(CAxisView& v, CAxis& a)
      : view(v), chart(v.Chart), axis(a), W(v.Rect.w), H(v.Rect.h), far(AxesOnFarSide(v.Chart)),
        printing((v.State & view::sfPrinting) != 0), log(IsLogAxis(&a)), S(a.Scale),
        ticks(v.Chart != nullptr ? v.Chart->AxisStyle.TickStyle : 0) {
    st.View = &v;
  }

  const TAxisStyle* Style() const { return chart != nullptr ? &chart->AxisStyle : nullptr; }
  vgr::TColor Major() const { return chart != nullptr ? chart->Grid.GridColor : 0; }
  vgr::TColor Minor() const { return chart != nullptr ? chart->Grid.MinorGridColor : 0; }
  double U(double v) const { return log ? vchtool::Log10Pos(v) : v; }
  // Vertical scale p(v) = origin - round(v S); horizontal origin + round(v S).
  INT P(double v, bool vertical) const {
    const double u = U(v);
    // The magnitude is rounded and the sign put back, so v and -v lie equally far from zero. The
    // vertical form needs an Offset laid out with invert, the horizontal one an Offset without it.
    const INT d = u < 0 ? -RoundHalf(-u * S) : RoundHalf(u * S);
    return vertical ? axis.Offset - d : axis.Offset + d;
  }

  void Label(double v, char* text) const {
    vchtool::FormatRealPicture(nullptr, v, axis.Decimals, kAxisLabelHigh, text);
  }
  INT Width(const char* text) const { return vgr::GetTextW(chart ? chart->AxisStyle.ValueFont : nullptr, kAxisLabelHigh, text); }
  void Out(INT x, INT y, const char* text) const { vgr::OutTextXY(x, y, kAxisLabelHigh, text); }

  // --- Vertical scale -----------------------------------------------------------
  void DrawTick(INT at, INT length, vgr::TColor c) const {
    // Ticks start at the edge with the axis line: the left edge on the far side, otherwise the
    // right. Both end pixels are drawn, hence the -1.
    if (far) DrawLine(0, at, length - 1, at, vgr::isSolid, c, printing);
    else DrawLine(W - length, at, W - 1, at, vgr::isSolid, c, printing);
  }
  void MajorTick(INT at) const {
    if ((ticks & 0x1) != 0) DrawTick(at, kMajorTick, Major());
  }
  void MinorTicks(double a, double b, bool vertical) const {
    // Minor ticks are dropped when widening has made the minor step as large as the major one.
    if ((ticks & 0x2) == 0 || !(m < M)) return;
    // Both ends are left out because major ticks belong there: from 0 to 10 by 2 draws 2, 4, 6 and
    // 8.
    for (double v = a + m; v < b; v += m) {
      if (vertical) DrawTick(P(v, true), kMinorTick, Minor());
      else DrawHTick(P(v, false), kMinorTick, Minor());
    }
  }
  void VLabel(double v, INT y) const {
    char text[kAxisLabelHigh + 2];
    Label(v, text);
    const INT w = Width(text);
    // Labels are aligned on their right edge: 2 pixels before the ticks on the near side, and on
    // the far side at T + LabelWidth + 2, which needs LabelWidth to be set already.
    INT x = chart == nullptr ? W - w - 2 : far ? T + st.LabelWidth - w + 2 : W - w - T - 2;
    Out(x, std::min(y, H - th), text);
  }

  void UpRun(double s) {
    // Values rise while y falls, so lim is the bound the next position must stay above on the
    // screen. After each label it moves one text height up. A step whose label would overlap loses
    // its major tick too, but its minor ticks are still drawn.
    INT lim = st.High - th / 2;
    for (double v = s; v < axis.RangeTo; v += M) {
      const INT p = P(v, true);
      if (p < lim && p >= st.Low) {
        MajorTick(p);
        VLabel(v, p - th / 2);
        lim = p - th;
      }
      MinorTicks(v, v + M, true);
    }
  }
  void DownRun(double s) {
    INT lim = st.Low;
    for (double v = s; v > axis.RangeFrom; v -= M) {
      // The values here are zero or negative, so adding the scaled magnitude to Offset gives the
      // same position as P.
      const INT p = axis.Offset + RoundHalf(std::fabs(v) * S);
      if (lim < p && p < st.High - th / 2) {
        MajorTick(p);
        VLabel(v, p - th / 2);
        lim = p + th;
      }
      MinorTicks(v - M, v, true);
    }
  }
  void Decades(bool vertical) {
    // The logarithmic scale begins at 1, so a smaller or negative start is raised to it.
    double prev = std::max(1.0, axis.RangeFrom);
    double v = std::max({1.0, prev, axis.MajorIncrement});
    double d = std::pow(10.0, vchtool::DigitExponent(axis.MinorIncrement));
    INT lim = vertical ? st.High - th / 2 : 0;
    while (v <= axis.RangeTo) {
      // Draws the multiples 1 to 9 of each decade up to the next major value. With d = 1 and v =
      // 10 that is 1 to 9; d then becomes 10, and for v = 100 the ticks fall on 10, 20 up to 90. A
      // d too coarse for the present decade is left unchanged until it fits.
      if ((ticks & 0x2) != 0 && prev + d < v) {
        double base = d;
        for (INT k = 1;; ++k) {
          // Passing 9 moves to the next power of ten, so a d that starts several decades below v
          // still fills all of them.
          if (k == 10) {
            base *= 10;
            k = 1;
          }
          const double value = k * base;
          if (value >= v) break;
          vertical ? DrawTick(P(value, true), kMinorTick, Minor()) : DrawHTick(P(value, false), kMinorTick, Minor());
        }
        d *= 10;
      }
      const INT p = P(v, vertical);
      if (vertical) {
        // Major ticks appear on this scale whatever bit 0x1 says, and even where the label is left
        // out for lack of room.
        DrawTick(p, kMajorTick, Major());
        if (p < lim && p >= st.Low) {
          VLabel(v, p - th / 2);
          lim = p - th;
        }
      } else {
        DrawHTick(p, kMajorTick, Major());
        Centred(v, p, true);
      }
      prev = v;
      v *= 10;
    }
  }

  // The labels of the two range ends are placed first, and the steps between them get whatever
  // room remains. Later labels are therefore the ones dropped when the view is short.
  void VerticalScale() {
    st.Low = 0;
    st.High = H - th;
    if (far) {
      char a[kAxisLabelHigh + 2], b[kAxisLabelHigh + 2];
      Label(log ? std::max(1.0, axis.RangeFrom) : axis.RangeFrom, a);
      Label(axis.RangeTo, b);
      // Must precede the first VLabel call, which aligns far-side labels by this width.
      st.LabelWidth = std::max(Width(a), Width(b));
    }
    if (log || (ticks & 0x1) != 0) DrawTick(0, kMajorTick, Major());
    if (axis.RangeTo != axis.RangeFrom) VLabel(axis.RangeTo, st.Low);
    st.Low += th + (log ? 0 : 2);
    // The lower end gets its label only when two lines of text fit; otherwise the upper one stands
    // alone.
    if (H > 2 * th) {
      if (log || (ticks & 0x1) != 0) DrawTick(H - 1, kMajorTick, Major());
      // VLabel still holds the drawn text at H - th, so the larger value mainly gives the steps
      // above it more room.
      st.High = std::min(st.High + st.Font.Descent, H - 1 - th / 2);
      VLabel(log ? std::max(1.0, axis.RangeFrom) : axis.RangeFrom, st.High);
    }
    if (!(st.High > 2 * th)) return;
    if (log) {
      Decades(true);
      return;
    }
    const double Mi = axis.MajorIncrement;
    // A range on one side of zero is stepped from the end nearer to zero. A range across zero is
    // stepped from zero both ways, so the marks are multiples of the step: -30 to 50 by 20 gives
    // 0, 20, 40 and -20.
    if (axis.RangeFrom >= 0) {
      MinorTicks(axis.RangeFrom, axis.RangeFrom + Mi, true);
      UpRun(axis.RangeFrom + M);
    } else if (axis.RangeTo <= 0) {
      DownRun(axis.RangeTo);
    } else {
      // Offset is where the value 0 falls, since P adds nothing to it there.
      const INT z = axis.Offset;
      if (st.Low < z && z < st.High - th / 2) {
        MajorTick(z);
        VLabel(0, z - th / 2);
      }
      // The free stretch is split around the zero label: the upward run ends at its top, the
      // downward run begins below it. The old lower bound has to be back in place before the
      // downward run.
      const INT oldHigh = st.High;
      st.High = z - th / 2;
      MinorTicks(0, Mi, true);
      UpRun(M);
      st.High = oldHigh;
      st.Low = z + 2 + th / 2;
      MinorTicks(-Mi, 0, true);
      DownRun(0 - M);
    }
  }

  // --- Horizontal scale --------------------------------------------------------
  INT row = 0;
  void DrawHTick(INT at, INT length, vgr::TColor c) const {
    if (far) DrawLine(at, 0, at, length - 1, vgr::isSolid, c, printing);
    else DrawLine(at, H - 1, at, H - length, vgr::isSolid, c, printing);
  }
  // Places the label of the lower end and moves the free stretch past it. False means that it did
  // not fit and nothing was drawn. The new bound assumes that x is 0, as in the one call.
  bool Left(double v, INT x) {
    char text[kAxisLabelHigh + 2];
    Label(v, text);
    const INT w = Width(text);
    if (!(x + w < st.High)) return false;
    Out(x, row, text);
    st.Low += w + kAxisLabelGap;
    return true;
  }
  bool Right(double v, INT x) {
    char text[kAxisLabelHigh + 2];
    Label(v, text);
    const INT w = Width(text);
    if (!(st.Low < x - w)) return false;
    Out(x - w, row, text);
    st.High -= w + kAxisLabelGap;
    return true;
  }
  // Draws the label if it fits the free stretch, then moves the bound on the side the run is
  // heading for. On failure nothing changes, so a later label can still be tried. left and right
  // return the text's extent when asked for.
  bool Centred(double v, INT x, bool goingRight, INT* left = nullptr, INT* right = nullptr) {
    char text[kAxisLabelHigh + 2];
    Label(v, text);
    const INT w = Width(text);
    const INT x0 = x - w / 2;
    if (!(st.Low < x0 && x0 + w < st.High)) return false;
    Out(x0, row, text);
    if (left) *left = x0;
    if (right) *right = x0 + w;
    if (goingRight) st.Low = x0 + w + kAxisLabelGap;
    else st.High = x0 - kAxisLabelGap;
    return true;
  }
  void RightRun(double s) {
    for (double v = s; v < axis.RangeTo; v += M) {
      const INT p = P(v, false);
      // The tick is drawn whether or not its label finds room, unlike on the vertical scale, where
      // the two are dropped together.
      if ((ticks & 0x1) != 0) DrawHTick(p, kMajorTick, Major());
      Centred(v, p, true);
      MinorTicks(v, v + M, false);
    }
  }
  void LeftRun(double s) {
    for (double v = s; v > axis.RangeFrom; v -= M) {
      const INT p = P(v, false);
      if ((ticks & 0x1) != 0) DrawHTick(p, kMajorTick, Major());
      Centred(v, p, false);
      MinorTicks(v - M, v, false);
    }
  }

  void HorizontalScale() {
    st.Low = 0;
    st.High = W - 1;
    DrawHTick(0, kMajorTick, Major());
    DrawHTick(W - 1, kMajorTick, Major());
    row = chart == nullptr ? H - th : far ? T : H - th - T;
    // If either end label does not fit, the scale stops here with just its two outer ticks.
    if (!Left(log ? std::max(1.0, axis.RangeFrom) : axis.RangeFrom, 0)) return;
    if (!Right(axis.RangeTo, W - 1)) return;
    if (log) {
      Decades(false);
      return;
    }
    const double Mi = axis.MajorIncrement;
    if (axis.RangeFrom >= 0) {
      MinorTicks(axis.RangeFrom, axis.RangeFrom + Mi, false);
      RightRun(axis.RangeFrom + M);
    } else if (axis.RangeTo <= 0) {
      LeftRun(axis.RangeTo);
    } else {
      const INT z = axis.Offset;
      DrawHTick(z, kMajorTick, Major());
      // b1 and b2 bound the runs on either side of zero. They stay 5 pixels from it unless the
      // zero label is drawn. With z = 100 and a label 8 wide, the text spans 96 to 104 and the
      // bounds become 91 and 109.
      INT l = 0, r = 0, b1 = z - 5, b2 = z + 5;
      // Saved because Centred and the run to the right move the bounds, while the run to the left
      // needs the original lower one.
      const INT low = st.Low, high = st.High;
      if (Centred(0, z, true, &l, &r)) {
        b1 = l - kAxisLabelGap;
        b2 = r + kAxisLabelGap;
      }
      MinorTicks(0, Mi, false);
      st.Low = b2;
      st.High = high;
      RightRun(M);
      MinorTicks(-Mi, 0, false);
      st.Low = low;
      st.High = b1;
      LeftRun(-M);
    }
  }

  // --- Limits, axis line, title, cursor marks ----------------------------------
  void Limits(bool vertical) {
    // Limit marks need both the chart's content flag and tick bit 0x4. They come after the scale,
    // so their colours cover a major tick at the same place.
    if (chart == nullptr || (chart->Content & kContentLimits) == 0 || (ticks & 0x4) == 0) return;
    const std::pair<double, vgr::TColor> marks[] = {{axis.LowLimit, chart->Grid.LowLimitColor},
                                                     {axis.HighLimit, chart->Grid.HighLimitColor}};
    for (const auto& [value, colour] : marks) {
      if (vertical) DrawTick(P(value, true), kMajorTick, colour);
      else DrawHTick(P(value, false), kMajorTick, colour);
    }
  }

  void AxisLine(bool vertical) {
    // In this method, Title and CursorMarks the flag has the opposite sense to the one in Limits
    // and P: false means that the scale runs up the view. Paint passes it negated for that reason.
    if (!vertical) {
      const INT x = far ? 0 : W - 1;
      DrawLine(x, 0, x, H - 1, vgr::isSolid, Major(), printing);
    } else {
      const INT y = far ? 0 : H - 1;
      DrawLine(0, y, W - 1, y, vgr::isSolid, Major(), printing);
    }
  }

  void Title(bool vertical) {
    if (chart == nullptr || axis.Label[0] == 0) return;
    char text[kAxisTitleHigh + 2];
    // Without units the shorter format simply ignores the extra argument. With label "Teplota" and
    // units "C" the text is "Teplota[C]". The precisions keep it within the buffer.
    std::snprintf(text, sizeof text, axis.Units[0] != 0 ? "%.127s[%.31s]" : "%.127s", axis.Label, axis.Units);
    vgr::HFONT font = chart->AxisStyle.LabelFont;
    vgr::HFONT turned = nullptr;
    INT x = 0, y = 0;
    if (!vertical) {
      turned = font;
      // SetFontEscapement works on the local handle, so the shared LabelFont stays as it is. On
      // failure the handle becomes null, which also keeps the shared font from being released at
      // the end.
      if (!vchtool::SetFontEscapement(turned, far ? kTurnFar : kTurnNear)) turned = nullptr;
      const INT w = vgr::GetTextW(turned, kAxisTitleHigh, text);
      // Turned text starts at opposite ends: at 270 degrees it runs down from the upper end, at 90
      // degrees up from the lower. For H = 200 and a width of 80, y is 60 or 140, and both centre
      // the title on 100.
      if (far) {
        x = W - 2;
        y = (H - w) / 2;
      } else {
        x = 2;
        y = H - (H - w) / 2;
      }
      vgr::SetGCFont(turned);
    } else {
      const INT w = vgr::GetTextW(font, kAxisTitleHigh, text);
      y = far ? H - vgr::GetTextD(font) - 2 : 2;
      x = (W - w) / 2;
      vgr::SetGCFont(font);
    }
    vgr::SetGCTextColor(chart->AxisStyle.LabelColor);
    vgr::SetGCTextJustify(0);
    vchtool::DrawClippedText(x, y, ClipRect(W, H), kAxisTitleHigh, text);
    // Released after the drawing, which still uses it. For an upright title the handle is null, as
    // the shared font belongs to the chart's style.
    if (turned != nullptr) vgr::ReleaseFont(turned);
  }

  void CursorMarks(bool vertical) {
    if (chart == nullptr || chart->BrowseMode == 0 || (chart->Browse.CursorFlags & kCursorShown) == 0 ||
        chart->Browse.CursorDate == -1.0)
      return;
    // Follows the chain of series attached to this axis, so marks of series on other axes do not
    // appear here.
    for (CSeries* s = axis.FirstSeries; s != nullptr; s = s->AxisSuccessor) {
      if (!s->Visible || s->CursorState == kCursorNone) continue;
      const INT c = s->CursorPixel;
      // xs and ys form the outer triangle, ix and iy a smaller one with the same tip. The tip is
      // the point next to the axis line, and the base reaches 5 or 3 pixels to either side of
      // CursorPixel.
      std::int32_t xs[3], ys[3], ix[3], iy[3];
      auto set = [](std::int32_t* a, std::int32_t p, std::int32_t q, std::int32_t r) {
        a[0] = p;
        a[1] = q;
        a[2] = r;
      };
      if (!vertical && far) {
        set(xs, 1, kMarkDepth, kMarkDepth), set(ys, c, c - 5, c + 5);
        set(ix, 1, 6, 6), set(iy, c, c - 3, c + 3);
      } else if (!vertical) {
        set(xs, W - 11, W - 11, W - 2), set(ys, c - 5, c + 5, c);
        set(ix, W - 7, W - 7, W - 2), set(iy, c - 3, c + 3, c);
      } else if (far) {
        set(xs, c - 5, c + 5, c), set(ys, kMarkDepth, kMarkDepth, 1);
        set(ix, c - 3, c + 3, c), set(iy, 6, 6, 1);
      } else {
        set(xs, c - 5, c + 5, c), set(ys, H - 11, H - 11, H - 2);
        set(ix, c - 3, c + 3, c), set(iy, H - 7, H - 7, H - 2);
      }
      const vgr::TColor colour = vgr::TColor(std::uint32_t(s->Color) & 0xFFFFFF);
      vgr::SetGCInkColor(colour);
      vgr::SetGCPaperColor(colour);
      vgr::SetGCPaperFColor(colour);
      vgr::SetGCInkStyle(vgr::isSolid);
      vgr::SetGCWriteMode(vgr::wmPaint);
      // An exact hit is a filled triangle and other states are outlined. PolyLine draws two sides
      // and Line closes the third; a merged state also gets the inner triangle filled.
      if (s->CursorState == kCursorExact) {
        vgr::PolygonFill(3, 0, xs, 0, ys, true);
      } else {
        vgr::PolyLine(3, xs, ys);
        vgr::Line(xs[2], ys[2], xs[0], ys[0]);
        if (s->CursorState == kCursorMerged) vgr::PolygonFill(3, 0, ix, 0, iy, true);
      }
    }
  }

  void Paint() {
    const bool vertical = chart == nullptr || chart->Options.Orientation != kVertical;
    // Bit 0x1 of AreaFlags leaves the background unpainted, so what lies beneath stays visible.
    if (chart != nullptr && (chart->AxisStyle.AreaFlags & 0x1) == 0) {
      vgr::SetGCWriteMode(vgr::wmPaint);
      vgr::SetGCPaperColor(chart->AxisStyle.PaperColor);
      vgr::Rectangle(0, 0, W, H);
    }
    vgr::SetGCWriteMode(vgr::wmCopy);
    vgr::HFONT valueFont = chart != nullptr ? chart->AxisStyle.ValueFont : nullptr;
    vgr::GetFontParams(valueFont, st.Font);
    th = vgr::GetTextD(valueFont);
    T = chart != nullptr ? TickLength(Style()) : 0;
    // The steps are guarded before any scale is drawn, since the runs use them as loop increments.
    M = GuardStep(axis.MajorIncrement, S);
    m = GuardStep(axis.MinorIncrement, S);
    vgr::SetGCFont(valueFont);
    vgr::SetGCTextColor(chart != nullptr ? chart->AxisStyle.TextColor : 0);
    vgr::SetGCTextJustify(0);
    // The scale runs along the strip: up the view beside a horizontal plot.
    if (vertical) VerticalScale();
    else HorizontalScale();
    Limits(vertical);
    AxisLine(!vertical);
    Title(!vertical);
    // Drawn last so that the marks lie over the ticks, axis line and title.
    CursorMarks(!vertical);
  }
};

CAxisView::CAxisView() { MakeOwnContext(view::gckDefault); }

void CAxisView::Init(const view::TRect& rect, CChart* chart, CAxis* axis) {
  // Both pointers are set before the base calls, so whatever those trigger already sees them. They
  // are used at every paint and must stay valid as long as the view can be painted.
  Chart = chart;
  Axis = axis;
  view::CView::Init(rect);
  if (axis != nullptr && (axis->Flags & 0x1) != 0) State |= kFlaggedAxisView;
  NewRect(rect);
}

void CAxisView::ReceiveEvent(vcore::TEvent* event) {
  // These command codes end here and do not reach the base class; an event of another kind passes
  // through even with the same code.
  if ((event->Kind & vcore::evAnyCommand) != 0 &&
      (event->Code == kCmdTimeBoxHide || event->Code == 2003 || event->Code == 2004))
    return;
  view::CView::ReceiveEvent(event);
}

void CAxisView::PaintView() {
  if (Axis == nullptr) return;
  // Lives until the end of the method, so it spans the whole painting. The painter is built anew
  // each time and carries no state from one paint to the next.
  const CPaintMeasure measure;
  TAxisPainter painter(*this, *Axis);
  painter.Paint();
}

void CAxisView::InvalidateCursorMarks() {
  if (Chart == nullptr || Chart->Series == nullptr || Owner == nullptr) return;
  const bool horizontal = Chart->Options.Orientation != kVertical;
  const bool far = AxesOnFarSide(Chart);
  // Goes through all series of the chart, including those on other axes and hidden ones. The
  // squares follow CursorPixel as it is now, so marks at earlier positions are not covered once it
  // has changed.
  for (vlist::CListElem* e = Chart->Series->first; e != nullptr; e = e->next) {
    const INT c = SeriesOf(e)->CursorPixel;
    view::TRect r{0, 0, kMarkSquare, kMarkSquare};
    if (horizontal) {
      // The square must cover the triangles of CursorMarks: on the far side they span 1 to 10, on
      // the near side Rect.w - 11 to Rect.w - 2. A change of their size has to be made in both
      // places.
      r.x = far ? 1 : Rect.w - kMarkSquare;
      r.y = c - 5;
    } else {
      r.y = far ? 1 : Rect.h - kMarkSquare;
      r.x = c - 5;
    }
    InvalidateRect(r);
  }
  Paint();
}

}  // namespace vchart
