// The drawing editor's arithmetic: tools, conversions, snapping, zoom
// steps, the grid's fixed-point stepping and the settings text.
#include "vi_cnvsi/editor_math.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vi_cnvsi {

namespace {

// Turns tool numbers, pixel positions, zoom factors and settings text into the values the drawing
// editor works with, keeping no state between calls. Wide sums are done in 64-bit integers or
// doubles and narrowed through HoldInt, which stops at the INT limits and turns NaN into 0. The
// click and wheel zoom steps count in whole per cent and end within the zoom limits. The two
// snapping functions share the caller's xFree and yFree flags, so their call order decides which
// one wins. WriteSettingsText and ReadSettingsText form a pair, and a change to an item's form
// must be made in both.
INT HoldInt(double v) {
  if (!(v == v)) return 0;
  // The limits are tested before the cast because converting a double outside the INT range is
  // undefined in C++. 3e9 therefore gives the largest INT.
  if (v >= 2147483647.0) return std::numeric_limits<INT>::max();
  if (v <= -2147483648.0) return std::numeric_limits<INT>::min();
  return INT(v);  // truncates toward zero
}

// 10 raised to n (n may be negative).
double Pow10(int n) { return std::pow(10.0, n); }

// The number of decimal digits of p less one (trunc(log10(p)) for p >= 1).
int Exponent10(std::int64_t p) {
  // Counts divisions by ten: 250 goes to 25 and then to 2, so the result is 2. A p below 10, zero
  // and negatives included, gives 0.
  int e = 0;
  while (p >= 10) {
    p /= 10;
    ++e;
  }
  return e;
}

}  // namespace

// --- Tools ---------------------------------------------------------------------------------------

INT ToolKind(INT tool) {
  static constexpr INT kKinds[kToolCount] = {kNoToolKind, kNoToolKind, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The table is indexed by tool number, so its order must follow the tool numbers. A number
  // outside it counts as having no kind.
  return tool >= 0 && tool < kToolCount ? kKinds[tool] : kNoToolKind;
}

// Bit n of the mask answers for kind n. The range test must come first, since a shift by a
// negative count or by the full width is undefined.
bool IsFillableKind(INT kind) { return kind >= 0 && kind < 32 && ((kFillableKinds >> kind) & 1u); }
bool IsBorderOnlyKind(INT kind) { return kind >= 0 && kind < 32 && ((kBorderOnlyKinds >> kind) & 1u); }

// --- Conversions ---------------------------------------------------------------------------------

INT ToDrawing(INT screen, float zoom) {
  if (zoom == 1.0f) return screen;
  // The quotient is cut toward zero, so at zoom 2 screen 7 becomes 3 and going back gives 6, not
  // 7. A zero, negative or NaN zoom returns the position unchanged instead of dividing.
  return zoom > 0 ? HoldInt(double(screen) / double(zoom)) : screen;
}

INT ToScreen(INT drawing, float zoom) {
  if (zoom == 1.0f) return drawing;
  return HoldInt(double(drawing) * double(zoom));
}

// --- Snapping ------------------------------------------------------------------------------------

namespace {
INT SnapAxis(INT v, INT spacing, INT offset) {
  if (spacing < 1) return v;
  // Widened first, because v minus offset can exceed the INT range when the signs differ.
  const std::int64_t d = std::int64_t(v) - offset;
  std::int64_t a = offset + (d / spacing) * spacing;
  if (std::int64_t(v) - a > (spacing >> 1)) a += spacing;
  return HoldInt(double(a));
}
}  // namespace

// A true flag means that axis has not been snapped yet. The grid claims each free axis even when
// it leaves the value alone, so guides must be tried before the grid if they are to take
// precedence.
void SnapToGrid(const TGrid& grid, INT& x, INT& y, bool& xFree, bool& yFree) {
  if (xFree) {
    x = SnapAxis(x, grid.SpacingX, grid.OffsetX);
    xFree = false;
  }
  if (yFree) {
    y = SnapAxis(y, grid.SpacingY, grid.OffsetY);
    yFree = false;
  }
}

// The first guide in list order within kGuidelineSnap takes the axis, even if a later one is
// nearer. A vertical guide fixes x and a horizontal one fixes y, so one call can settle both.
void SnapToGuides(const std::vector<TGuide>& guides, INT& x, INT& y, bool& xFree, bool& yFree) {
  for (const TGuide& g : guides) {
    if (g.Vertical) {
      if (xFree && std::llabs(std::int64_t(g.Position) - x) <= kGuidelineSnap) {
        x = g.Position;
        xFree = false;
      }
    } else if (yFree && std::llabs(std::int64_t(g.Position) - y) <= kGuidelineSnap) {
      y = g.Position;
      yFree = false;
    }
  }
}

// --- Zoom ----------------------------------------------------------------------------------------

float LimitZoom(float zoom) {
  // NaN compares false with everything, so std::clamp would pass it through; it becomes normal
  // size instead.
  if (!(zoom == zoom)) return 1.0f;
  return std::clamp(zoom, kZoomMin, kZoomMax);
}

INT ZoomPercent(float zoom) { return HoldInt(double(zoom) * 100.0); }

// Leading blanks are skipped, and reading stops at '%' or at the first other character after a
// digit, so " 150 %" gives 150. Null, empty or non-numeric text gives 100. A number outside the
// permitted range is moved to the nearer limit.
DWORD ComboTextPercent(const char* text) {
  if (!text) return 100;
  std::uint64_t v = 0;
  bool any = false;
  for (const char* p = text; *p && *p != '%'; ++p) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
      if (any) break;
      if (*p == ' ' || *p == '\t') continue;
      return 100;
    }
    any = true;
    // Capping at each digit keeps a long run of digits from wrapping round to a small number.
    v = std::min<std::uint64_t>(v * 10 + std::uint64_t(*p - '0'), 0xFFFFFFFFull);
  }
  if (!any) return 100;
  return DWORD(std::clamp<std::uint64_t>(v, kZoomPercentMin, kZoomPercentMax));
}

// Moves along the ladder 1, 2.5, 5 times powers of ten, so a zoom between two rungs lands on the
// next rung in the chosen direction.
float ZoomClickStep(float zoom, bool out) {
  const std::int64_t p = std::int64_t(std::floor(double(zoom) * 100.0));
  if (p < 1) return LimitZoom(zoom);
  std::int64_t d = std::int64_t(Pow10(Exponent10(p)));
  if (!out) {
    // From 100 per cent d goes 100, 1000, 250, which is already above p. From 250 it starts at 250
    // again and doubles once to 500.
    if (d <= p) d *= 10;
    d /= 4;
    while (d <= p) d *= 2;
  } else {
    // d is raised a decade when the 2.5 rung of this decade lies below p, and the halving then
    // finds the rung under p. From 500: 1000, 500, 250. From 250 the rung is not below p, so d
    // stays at 100.
    if (d < p && 10 * d / 4 < p) d *= 10;
    while (d >= p && d > 0) d /= 2;
  }
  return LimitZoom(float(double(d) / 100.0));
}

// Works on the leading digit of the percentage. On false, for a zoom under one per cent, both
// outputs are left untouched.
bool ZoomWheelStep(float zoom, INT wheelDelta, float& newZoom, INT& shownPercent) {
  const std::int64_t p = std::int64_t(std::floor(double(zoom) * 100.0));
  if (p < 1) return false;
  int e = Exponent10(p);
  const double scale = Pow10(e);
  std::int64_t m = std::int64_t(std::floor(double(p) / scale));
  // A value between two digits is rounded up first, so 125 per cent counts as 2 and one positive
  // notch of 120 leads to 100, one negative notch to 300.
  if (double(p) > double(m) * scale) ++m;
  const std::int64_t steps = -(std::int64_t(wheelDelta) / 120);
  // Stepping below digit 1 continues in the decade beneath: 100 per cent is rewritten as 10 tens,
  // and one step down gives 90 rather than 0.
  if (m <= 1 && steps < 0) {
    m = 10;
    --e;
  }
  m += steps;
  double z = double(m) * Pow10(e - 2);
  double shown = double(m) * Pow10(e);
  if (z < double(kZoomMin)) {
    z = kZoomMin;
    shown = kZoomPercentMin;
  } else if (z > double(kZoomMax)) {
    z = kZoomMax;
    shown = kZoomPercentMax;
  }
  newZoom = float(z);
  shownPercent = HoldInt(std::round(shown));
  return true;
}

// Finds the centre and zoom that fit a frame, given in screen units at the current zoom, into the
// visible area. With x0 100, w 200 and zoom 2, the frame spans drawing 50 to 150, so centreX is
// 100, and a visible width of 800 asks for zoom 8.
void ZoomFrameTarget(INT x0, INT y0, INT w, INT h, float zoom, INT visibleW, INT visibleH, INT& centreX,
                     INT& centreY, float& newZoom) {
  const double z = zoom > 0 ? zoom : 1.0;
  const INT left = HoldInt(x0 / z), top = HoldInt(y0 / z);
  const INT dw = HoldInt((double(x0) + w) / z - x0 / z);
  const INT dh = HoldInt((double(y0) + h) / z - y0 / z);
  centreX = HoldInt(double(left) + (dw >> 1));
  centreY = HoldInt(double(top) + (dh >> 1));
  // An axis with no extent asks for the largest zoom, which leaves the choice to the other axis.
  // The smaller ratio is taken below so that the whole frame fits.
  const double zx = dw > 0 ? double(visibleW) / dw : double(kZoomMax);
  const double zy = dh > 0 ? double(visibleH) / dh : double(kZoomMax);
  newZoom = LimitZoom(float(std::min(zx, zy)));
}

// The screen position of the centre less half the visible size, held between 0 and the furthest
// scroll. Centre 100 at zoom 8 with 800 visible gives 400. The upper limit applies just where the
// view is larger than the visible part.
INT CentreScroll(INT centre, float zoom, INT visible, INT viewSize) {
  std::int64_t s = std::int64_t(ToScreen(centre, zoom)) - (visible >> 1);
  if (s < 0) s = 0;
  if (viewSize > visible && s > std::int64_t(viewSize) - visible) s = std::int64_t(viewSize) - visible;
  return HoldInt(double(s));
}

// Carries a scroll offset through drawing units so the same drawing point stays at the edge. 300
// at zoom 1 becomes 600 at zoom 2, then drops to 500 if the view starts at 0, is 1000 long and
// shows 500.
INT KeepScroll(INT offset, float oldZoom, float newZoom, INT viewPos, INT viewSize, INT visible) {
  std::int64_t s = ToScreen(ToDrawing(offset, oldZoom), newZoom);
  const std::int64_t far = std::int64_t(viewPos) + viewSize - visible;
  if (s > far) s = std::max<std::int64_t>(viewPos, far);
  if (viewSize < visible) s = 0;
  return HoldInt(double(s));
}

// --- Grid ----------------------------------------------------------------------------------------

TGridPlan PlanGrid(const TGrid& grid, INT width, INT height, float zoom, INT frameX, INT frameY, INT frameW,
                   INT frameH) {
  TGridPlan plan;
  if (grid.SpacingX < 1 || grid.SpacingY < 1 || !(zoom > 0)) return plan;
  std::int64_t left = ToDrawing(frameX, zoom), top = ToDrawing(frameY, zoom);
  std::int64_t right = ToDrawing(HoldInt(double(frameX) + frameW), zoom);
  std::int64_t bottom = ToDrawing(HoldInt(double(frameY) + frameH), zoom);
  if (zoom < 1.0f) {
    // Below full size one pixel covers several drawing units, so the range is widened to keep dots
    // on its edges. Zoom 0.25 gives m = 3: 3 units more before and 6 after.
    const std::int64_t m = std::max<std::int64_t>(1, std::int64_t(1.0 / double(zoom)) - 1);
    left = std::max<std::int64_t>(0, left - m);
    top = std::max<std::int64_t>(0, top - m);
    right += 2 * m;
    bottom += 2 * m;
  }
  right = std::min<std::int64_t>(right, width);
  bottom = std::min<std::int64_t>(bottom, height);
  // Whole spacings that fit between the offset and the drawing's edge, which is also the index of
  // the last dot.
  const std::int64_t nx = (std::int64_t(width) - grid.OffsetX) / grid.SpacingX;
  const std::int64_t ny = (std::int64_t(height) - grid.OffsetY) / grid.SpacingY;
  const double z = zoom;
  plan.StartX = std::int64_t(grid.OffsetX * z * 65536.0);
  plan.StartY = std::int64_t(grid.OffsetY * z * 65536.0);
  // Steps are 16.16 fixed point. Scaling the whole span and dividing by the count keeps the
  // rounding error from growing with each dot as a step rounded by itself would.
  plan.StepX = nx > 0 ? std::int64_t(std::trunc(double(nx) * grid.SpacingX * z * 65536.0)) / nx : 0;
  plan.StepY = ny > 0 ? std::int64_t(std::trunc(double(ny) * grid.SpacingY * z * 65536.0)) / ny : 0;
  // 0x20000 is two pixels, so a grid whose dots would stand closer than that on either axis is not
  // painted. A zero step, from a drawing too small for one spacing, ends here too.
  if (plan.StepX <= 0x1FFFF || plan.StepY <= 0x1FFFF) return plan;
  // Indexes of the dots whose drawing position lies within the frame.
  const auto first = [](std::int64_t from, INT offset, INT spacing) {
    // Rounds up to the first dot at or after the edge: with offset 5 and spacing 10, an edge at 26
    // gives index 3, the dot at 35.
    const std::int64_t d = from - offset;
    if (d <= 0) return std::int64_t(0);
    return (d + spacing - 1) / spacing;
  };
  const auto last = [](std::int64_t to, INT offset, INT spacing, std::int64_t n) {
    const std::int64_t d = to - offset;
    // An index of -1 lies below the lowest first index, so the range test further down sees an
    // empty range.
    if (d < 0) return std::int64_t(-1);
    return std::min(n, d / spacing);
  };
  const std::int64_t fx = first(left, grid.OffsetX, grid.SpacingX), lx = last(right, grid.OffsetX, grid.SpacingX, nx);
  const std::int64_t fy = first(top, grid.OffsetY, grid.SpacingY), ly = last(bottom, grid.OffsetY, grid.SpacingY, ny);
  if (fx > lx || fy > ly) return plan;
  plan.FirstX = INT(fx);
  plan.LastX = INT(lx);
  plan.FirstY = INT(fy);
  plan.LastY = INT(ly);
  plan.Paint = true;
  return plan;
}

// --- The settings text ---------------------------------------------------------------------------

std::string WriteSettingsText(const TViewSettings& s, DWORD high) {
  std::string out;
  if (!(s.Options & kOptKeepSettings)) return out;
  const auto put = [&](const std::string& item) {
    // An item is added whole or left out, since half a number would read back as a different one.
    // A shorter item after it may still fit.
    if (out.size() + item.size() <= high) out += item;
  };
  char buf[96];
  const TGrid& g = s.Grid;
  // An item at its default is not written, and the reader then leaves that setting as the caller
  // had it.
  if ((s.Options & kOptGrid) || g.SpacingX != kDefaultGrid.SpacingX || g.SpacingY != kDefaultGrid.SpacingY ||
      g.OffsetX != kDefaultGrid.OffsetX || g.OffsetY != kDefaultGrid.OffsetY) {
    std::snprintf(buf, sizeof buf, "G%d,%d,%d,%d,%d", (s.Options & kOptGrid) ? 1 : 0, g.SpacingX, g.OffsetX,
                  g.SpacingY, g.OffsetY);
    put(buf);
  }
  if (s.Zoom != 1.0f) {
    // The nearest per cent: 0.29 is held as 0.28999999 and still reads 29.
    std::snprintf(buf, sizeof buf, "Z%d", HoldInt(std::round(double(s.Zoom) * 100.0)));
    put(buf);
  }
  if (s.Options & kOptGuides) put("L1");
  if (s.Options & kOptSnapGrid) put("SG1");
  if (s.Options & kOptSnapGuides) put("SL1");
  for (const TGuide& guide : s.Guides) {
    std::snprintf(buf, sizeof buf, "%c%d", guide.Vertical ? 'V' : 'H', guide.Position);
    put(buf);
  }
  if (s.ScrollX != 0 || s.ScrollY != 0) {
    std::snprintf(buf, sizeof buf, "P%d,%d", s.ScrollX, s.ScrollY);
    put(buf);
  }
  return out;
}

namespace {

// Walks the text up to high characters or the terminating zero, whichever comes first, and treats
// null as empty. It keeps the pointer without copying, so the text must outlive the reader.
class CSettingsReader {
 public:
  CSettingsReader(const char* text, DWORD high) : text_(text ? text : ""), end_(0) {
    while (end_ < high && text_[end_]) ++end_;
  }
  bool More() const { return pos_ < end_; }
  char Peek() const { return More() ? char(std::toupper(static_cast<unsigned char>(text_[pos_]))) : '\0'; }
  void Skip() {
    if (More()) ++pos_;
  }
  void SkipSeparators() {
    while (More() && (text_[pos_] == '.' || text_[pos_] == ',')) ++pos_;
  }
  // Up to 80 decimal digits as an unsigned 32-bit number (held at its
  // largest value); false when no digit stands here.
  bool Number(std::uint32_t& v) {
    std::uint64_t n = 0;
    DWORD digits = 0;
    while (More() && digits < 80 && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      n = std::min<std::uint64_t>(n * 10 + std::uint64_t(text_[pos_] - '0'), 0xFFFFFFFFull);
      ++pos_;
      ++digits;
    }
    v = std::uint32_t(n);
    return digits > 0;
  }
  // A missing number counts as off, so a bare "L" turns the guides off.
  bool Flag() {
    std::uint32_t v = 0;
    return Number(v) && v != 0;
  }

 private:
  const char* text_;
  DWORD end_;
  DWORD pos_ = 0;
};

// A spacing out of range keeps the previous value. It has to be read before the offset, which must
// be smaller than it: "10,12" gives spacing 10 and offset 0.
void ReadSpacingPair(CSettingsReader& r, INT& spacing, INT& offset) {
  std::uint32_t v = 0;
  r.SkipSeparators();
  if (r.Number(v) && v >= DWORD(kSpacingMin) && v <= DWORD(kSpacingMax)) spacing = INT(v);
  r.SkipSeparators();
  offset = r.Number(v) && v < DWORD(spacing) ? INT(v) : 0;
}

void SetOption(DWORD& options, DWORD bit, bool on) { options = on ? (options | bit) : (options & ~bit); }

}  // namespace

TSettingsRead ReadSettingsText(const char* text, DWORD high, INT drawingW, INT drawingH, TViewSettings& s) {
  TSettingsRead result;
  // Guides are replaced as a whole, while other settings change just where the text names them.
  s.Guides.clear();
  CSettingsReader r(text, high);
  std::uint32_t px = 0, py = 0;
  while (r.More()) {
    const char c = r.Peek();
    r.Skip();
    std::uint32_t v = 0;
    switch (c) {
      case 'G':
        SetOption(s.Options, kOptGrid, r.Flag());
        ReadSpacingPair(r, s.Grid.SpacingX, s.Grid.OffsetX);
        ReadSpacingPair(r, s.Grid.SpacingY, s.Grid.OffsetY);
        break;
      case 'H':
      case 'V':
        if (r.Number(v)) {
          const INT limit = c == 'V' ? drawingW : drawingH;
          // Positions run from 0 to one less than the drawing's size. The comparison is 64-bit
          // because v can exceed the INT range.
          if (limit > 0 && std::int64_t(v) < limit) s.Guides.push_back({INT(v), c == 'V'});
        }
        break;
      case 'L':
        SetOption(s.Options, kOptGuides, r.Flag());
        break;
      case 'S':
        // With neither letter following, the S alone is dropped and the next character starts an
        // item of its own.
        if (r.Peek() == 'G') {
          r.Skip();
          SetOption(s.Options, kOptSnapGrid, r.Flag());
        } else if (r.Peek() == 'L') {
          r.Skip();
          SetOption(s.Options, kOptSnapGuides, r.Flag());
        }
        break;
      case 'P':
        px = py = 0;
        r.Number(px);
        r.SkipSeparators();
        r.Number(py);
        if (px != 0 || py != 0) {
          // Capped before the cast so that a large unsigned number does not become a negative
          // scroll.
          s.ScrollX = INT(std::min<std::uint32_t>(px, 0x7FFFFFFF));
          s.ScrollY = INT(std::min<std::uint32_t>(py, 0x7FFFFFFF));
          result.ScrollSet = true;
        }
        break;
      case 'Z':
        // 20 and 1000 are read too, so that the limits survive a save.
        if (r.Number(v) && v >= kZoomPercentMin && v <= kZoomPercentMax) {
          s.Zoom = float(double(v) / 100.0);
          result.ZoomSet = true;
        }
        break;
      default:
        break;
    }
  }
  return result;
}

}  // namespace vi_cnvsi
