// The time axis: its description, the window and its layout, the moves of
// the window and the mapping between dates and pixels.
#include "vchart/timeaxis.h"

#include <cmath>
#include <cstring>

#include "qk_main/profiling.h"
#include "vchart/defaults.h"
#include "vchtool/chtool.h"

namespace vchart {

namespace {

constexpr const char* kDefaultTimeMask = "HH:mm:ss";
// In seconds, since CalcSteps multiplies it by 1000, whereas the scroll step below is in
// milliseconds.
constexpr double kDefaultInterval = 60.0;
constexpr INT kDefaultGridCount = 10;
constexpr std::int64_t kDefaultScrollStep = 10;
// The core's measurement of time-to-pixel scaling.
constexpr qk_main::TMeasuredValue kTimeScaling = 4;
constexpr qk::DWORD kTimeMeasureOwner = 0x43485254;

std::int64_t D(double a, double b) { return vchtool::JDDiffMs(a, b); }

// The span from a to b to the nearest ms either way (D rounds a span
// back in time one ms short), for the lattice of scroll steps about a
// reference that lies before or after the date.
std::int64_t Span(double a, double b) { return std::llround((b - a) * double(vchtool::kMsPerDay)); }

// The remainder of a distance by a step, never negative: a date before
// the reference rounds down to the earlier lattice point too.
std::int64_t Rest(std::int64_t distance, std::int64_t step) {
  const std::int64_t r = distance % step;
  return r < 0 ? r + step : r;
}

// Only the Julian date moves; the stamp keeps its Sequence.
void Move(qk_def::CUTC& stamp, std::int64_t ms) { stamp.JulianDate = vchtool::JDAdd(0, stamp.JulianDate, ms); }

}  // namespace

CTimeAxis::CTimeAxis() { SetDefaults(); }

CTimeAxis::~CTimeAxis() { FreeCells(); }

void CTimeAxis::SetDefaults() {
  Content = Defaults.TimeContent;
  Position = 0;
  Begin = 0;
  Transparent = 1;
  Label[0] = 0;
  Units[0] = 0;
  FurtherByte = 0;
  GridStride = 1;
  DateMask[0] = 0;
  vchtool::SetText(TimeMask, kDefaultTimeMask);
  Interval = kDefaultInterval;
  GridCount = kDefaultGridCount;
  ValueFont = Defaults.Font;
  LabelFont = Defaults.Font;
  TextColor = Defaults.TextColor;
  LabelColor = Defaults.TextColor;
  PaperColor = Defaults.PaperColor;
  ScrollStep = kDefaultScrollStep;
}

// ScrollStep is not compared. LimitScrollStep may change it during a layout, and that alone does
// not make the axis count as altered.
bool CTimeAxis::IsDefault() const {
  return Transparent == 1 && ValueFont == Defaults.Font && LabelFont == Defaults.Font &&
         TextColor == Defaults.TextColor && LabelColor == Defaults.TextColor && PaperColor == Defaults.PaperColor &&
         Content == 7 && Position == 0 && Begin == 0 && Interval == kDefaultInterval &&
         GridCount == kDefaultGridCount && GridStride == 1 && FurtherByte == 0 && DateMask[0] == 0 &&
         vchtool::TextEqual(TimeMask, kDefaultTimeMask) && Label[0] == 0 && Units[0] == 0;
}

// Copies the description only. The window, the cells, the phase and the steps of the target stay
// as they are, so it needs a layout of its own before positions are asked of it.
void CTimeAxis::CopyTo(CTimeAxis& o) const {
  o.FurtherWord = FurtherWord;
  o.Transparent = Transparent;
  o.Content = Content;
  o.Begin = Begin;
  o.Position = Position;
  vchtool::SetText(o.Label, Label);
  vchtool::SetText(o.Units, Units);
  vchtool::SetText(o.DateMask, DateMask);
  vchtool::SetText(o.TimeMask, TimeMask);
  o.Interval = Interval;
  o.GridCount = GridCount;
  o.GridStride = GridStride;
  o.FurtherByte = FurtherByte;
  o.ValueFont = ValueFont;
  o.LabelFont = LabelFont;
  o.TextColor = TextColor;
  o.LabelColor = LabelColor;
  o.PaperColor = PaperColor;
}

// The pointer is nulled because a null Cells has a meaning elsewhere: CellExtra and ExtraPixels
// then return 0 and the cells are equally wide.
void CTimeAxis::FreeCells() {
  delete[] Cells;
  Cells = nullptr;
}

void CTimeAxis::MakeCells() {
  FreeCells();
  if (GridCount > 0) Cells = new std::int32_t[std::size_t(GridCount)]();
}

// Interval is in seconds and a fraction of a millisecond is cut off. The grid step is rounded up
// so that GridCount steps cover at least the interval: 60 s in 10 cells gives 6000 ms, in 7 cells
// 8572 ms rather than 8571.
void CTimeAxis::CalcSteps() {
  IntervalMs = std::int64_t(Interval * 1000.0);
  if (GridCount > 0) {
    GridStep = IntervalMs / GridCount + (IntervalMs % GridCount != 0 ? 1 : 0);
  } else {
    GridStep = IntervalMs;
  }
}

// Keeps the scroll step between 1 ms and one grid step, so it divides without a zero check
// wherever this has run. It reads GridStep, so CalcSteps has to come first.
void CTimeAxis::LimitScrollStep() {
  if (ScrollStep > GridStep || ScrollStep <= 0) ScrollStep = GridStep > 0 ? GridStep : 1;
}

// The phase is the time by which the first grid line lies before the window's start, so its pixel
// is zero or negative. With a cell of 50 pixels and a grid step of 6000 ms, a phase of 3000 ms
// gives -25.
INT CTimeAxis::PhasePixel() const {
  if (Phase <= 0 || GridStep <= 0) return 0;
  return -INT(std::trunc(double(PixelsPerCell + CellExtra(0)) / double(GridStep) * double(Phase)));
}

// Splits the width into equal cells and spreads the remaining pixels as extras of one pixel. A
// width of 503 in 10 cells gives 50 pixels each, with r = 3 and k = 3, so cells 2, 5 and 8 get one
// more.
void CTimeAxis::SetWidth(INT width) {
  if (GridCount > 0) {
    const INT n = GridCount;
    PixelsPerCell = width / n;
    if (Cells == nullptr) return;
    // This starts from an unrotated pattern, so any rotation of the cells is lost here; Anchor
    // rotates them again after its call.
    std::memset(Cells, 0, sizeof(std::int32_t) * std::size_t(n));
    const INT r = width % n;
    // With more than half of the cells due a pixel it is the cells without one that are spread:
    // for 507 in 10 cells all get one, then k = 3 takes it back from cells 2, 5 and 8.
    if (r > n / 2) {
      for (INT i = 0; i < n; ++i) Cells[i] = 1;
      const INT k = n / (n - r);
      for (INT i = k - 1; k > 0 && i < n; i += k) Cells[i] = 0;
    } else if (r > 0) {
      const INT k = n / r;
      for (INT i = k - 1; k > 0 && i < n; i += k) Cells[i] = 1;
    }
  } else {
    PixelsPerCell = width;
  }
  FirstGridPixel = PhasePixel();
}

// A layout from scratch, with the grid beginning at the window's start. The cells must exist
// before SetWidth, which fills them, and the steps must be known before the scroll step is
// limited.
void CTimeAxis::Layout(INT width) {
  FreeCells();
  ClearPhase();
  Width = width;
  MakeCells();
  SetWidth(width);
  CalcSteps();
  LimitScrollStep();
  GridBegin = Start.JulianDate;
}

// Unlike Layout this keeps the phase, so the grid lines stay at their dates when only the size
// changes. The cells are made anew for the present GridCount, but only if there were some.
void CTimeAxis::Relayout(INT width) {
  Width = width;
  if (Cells != nullptr) MakeCells();
  SetWidth(width);
  CalcSteps();
  LimitScrollStep();
  GridBegin = vchtool::JDAdd(0, Start.JulianDate, -Phase);
}

// The start is rounded down to a scroll step, so the present moment falls into the first step of
// the window. CalcSteps comes first because the end needs IntervalMs.
void CTimeAxis::SetToNow(INT width) {
  CalcSteps();
  Start.JulianDate = vchtool::JDFloorToStep(qk_def::GetCurrentJD(), ScrollStep);
  End.JulianDate = vchtool::JDAdd(0, Start.JulianDate, IntervalMs);
  Width = width;
  Layout(width);
}

// The end is rounded up and the start derived from it, so the former end date stays inside the
// window.
void CTimeAxis::AlignEnd() {
  CalcSteps();
  End.JulianDate = vchtool::JDCeilToStep(End.JulianDate, ScrollStep);
  End.Sequence = qk_def::kNoSequence;
  Start.JulianDate = vchtool::JDAdd(0, End.JulianDate, -IntervalMs);
  Start.Sequence = 0;
  Layout(Width);
}

void CTimeAxis::SetStart(double date) {
  CalcSteps();
  Start.JulianDate = date;
  End.JulianDate = vchtool::JDAdd(0, date, IntervalMs);
  GridBegin = date;
  ClearPhase();
  Anchor(Width);
}

// Ties the grid to a fixed date, so that a window start gets the same cell widths and grid lines
// whichever way it was reached. With an interval of 60000 ms, a grid step of 6000 and a scroll
// step of 10, a start 75015 ms after the anchor leaves 15015: the cells rotate by 2, 3015 remain,
// and the phase becomes 3010.
void CTimeAxis::Anchor(INT width) {
  SetWidth(width);
  // The negated comparison also catches a start that is not a number. On this way out Phase and
  // GridBegin keep what the caller gave them.
  if (!(Start.JulianDate > kGridAnchorJD) || GridStep <= 0 || ScrollStep <= 0) return;
  std::int64_t c = D(kGridAnchorJD, Start.JulianDate);
  if (IntervalMs > 0 && c > IntervalMs) c %= IntervalMs;
  if (c >= GridStep) {
    RotateCellsBy(true, INT(c / GridStep));
    c %= GridStep;
  }
  // Whole scroll steps of what is left (less than one grid step).
  Phase = (c / ScrollStep) * ScrollStep;
  GridBegin = vchtool::JDAdd(0, Start.JulianDate, -Phase);
  FirstGridPixel = PhasePixel();
}

// Moves the window by whole intervals, grid steps and scroll steps. A part of a scroll step counts
// as a full one, so the start may pass the date by less than one step: 6025 ms at a scroll step of
// 10 moves it 6030 ms.
void CTimeAxis::MoveTo(double date) {
  if (date == Start.JulianDate) {
    Anchor(Width);
    return;
  }
  // Without usable steps the window moves by the plain distance, which also avoids dividing by
  // zero below.
  if (ScrollStep <= 0 || GridStep <= 0) {
    const std::int64_t d = D(Start.JulianDate, date);
    Move(Start, d);
    Move(End, d);
  } else {
    const bool forward = date > Start.JulianDate;
    std::int64_t d = forward ? D(Start.JulianDate, date) : D(date, Start.JulianDate);
    const std::int64_t sign = forward ? 1 : -1;
    std::int64_t moved = 0;
    if (IntervalMs > 0) {
      moved += (d / IntervalMs) * IntervalMs;
      d %= IntervalMs;
    }
    moved += (d / GridStep) * GridStep;
    d %= GridStep;
    std::int64_t steps = d / ScrollStep;
    if (d % ScrollStep != 0) ++steps;
    moved += steps * ScrollStep;
    Move(Start, sign * moved);
    Move(End, sign * moved);
    // The phase follows the scroll steps, kept within one grid step.
    Phase = ((Phase + sign * steps * ScrollStep) % GridStep + GridStep) % GridStep;
  }
  GridBegin = vchtool::JDAdd(0, Start.JulianDate, -Phase);
  FirstGridPixel = PhasePixel();
  // For a start after the anchor date this replaces the phase worked out above; otherwise that
  // phase stands.
  Anchor(Width);
}

// c is the distance in milliseconds from a reference date to the new start; its place within the
// grid step becomes the phase. Anchor at the end overrides that phase for a start after the anchor
// date.
void CTimeAxis::StartWindow(double date, std::int64_t c, bool ceil) {
  Start.JulianDate = date;
  CalcSteps();
  End.JulianDate = vchtool::JDAdd(0, date, IntervalMs);
  std::int64_t phase = 0;
  if (GridStep > 0 && ScrollStep > 0) {
    std::int64_t rest = IntervalMs > 0 ? c % IntervalMs : c;
    rest %= GridStep;
    // The remainder of a negative c is negative: -2000 at a grid step of 6000 means 4000 ms past
    // the previous line.
    if (rest < 0) rest += GridStep;
    phase = (rest / ScrollStep) * ScrollStep;
    if (ceil && rest % ScrollStep != 0) phase += ScrollStep;
    // Rounding up can reach the next line: 5995 becomes 6000, which is phase 0 of the following
    // cell.
    if (phase >= GridStep) phase -= GridStep;
  }
  Phase = phase;
  GridBegin = vchtool::JDAdd(0, Start.JulianDate, -Phase);
  FirstGridPixel = PhasePixel();
  Anchor(Width);
}

// Moves the date up to the next scroll step counted from the reference, and c along with it. At a
// step of 10, a date 25 ms after the reference goes to 30 and one 25 ms before it goes to 20
// before.
void CTimeAxis::SetStartCeil(double reference, double date) {
  std::int64_t c = Span(reference, date);
  if (ScrollStep > 0) {
    const std::int64_t r = Rest(c, ScrollStep);
    if (r != 0) {
      date = vchtool::JDAdd(0, date, ScrollStep - r);
      c += ScrollStep - r;
    }
  }
  StartWindow(date, c, true);
}

void CTimeAxis::SetStartFloor(double reference, double date) {
  std::int64_t c = Span(reference, date);
  if (ScrollStep > 0) {
    const std::int64_t r = Rest(c, ScrollStep);
    date = vchtool::JDAdd(0, date, -r);
    c -= r;
    CalcSteps();
    // This matters when the interval is no multiple of the scroll step, since the steps then start
    // afresh in each interval. With an interval of 60005 ms and a step of 10, c = 60010 lies 5 ms
    // into the second interval and goes back to 60005.
    const std::int64_t more = IntervalMs > 0 ? Rest(Rest(c, IntervalMs), ScrollStep) : 0;
    date = vchtool::JDAdd(0, date, -more);
    c -= more;
  }
  StartWindow(date, c, false);
}

// Brings a date outside the window to its nearer edge; shift receives the pixels moved, positive
// towards later dates. The end itself counts as outside. A remainder below one scroll step costs a
// full step, so the edge reaches the date.
bool CTimeAxis::ScrollTo(double date, INT& shift) {
  shift = 0;
  if (Start.JulianDate <= date && date < End.JulianDate) return false;
  const bool forward = date >= End.JulianDate;
  std::int64_t d = forward ? D(End.JulianDate, date) : D(date, Start.JulianDate);
  if (d < 0) d = 0;
  const std::int64_t sign = forward ? 1 : -1;
  std::int64_t total = 0;
  if (IntervalMs > 0) {
    const std::int64_t k = d / IntervalMs;
    // Whole intervals bring the cell pattern round to where it was, so they need no rotation and
    // count as full widths.
    Move(Start, sign * k * IntervalMs);
    GridBegin = vchtool::JDAdd(0, GridBegin, sign * k * IntervalMs);
    total += k * Width;
    d %= IntervalMs;
  }
  if (GridStep > 0) {
    const std::int64_t h = d / GridStep;
    Move(Start, sign * h * GridStep);
    GridBegin = vchtool::JDAdd(0, GridBegin, sign * h * GridStep);
    // Each grid step adds the width of the cell now in front and then rotates, because the extra
    // pixels differ from cell to cell.
    for (std::int64_t i = 0; i < h; ++i) {
      total += PixelsPerCell + CellExtra(0);
      RotateCells(forward);
    }
    d %= GridStep;
  }
  if (ScrollStep > 0) {
    INT part = 0;
    const std::int64_t m = d / ScrollStep;
    if (m > 0) {
      ScrollSteps(forward, m, part);
      total += part;
    }
    if (d % ScrollStep > 0) {
      ScrollSteps(forward, 1, part);
      total += part;
    }
  }
  // The moves above and ScrollSteps change only the start, so the end is set once here.
  End.JulianDate = vchtool::JDAdd(0, Start.JulianDate, IntervalMs);
  shift = INT(forward ? total : -total);
  return true;
}

// Scrolls by n scroll steps and keeps phase, first grid pixel and cell rotation in agreement.
// shift is a plain amount in both directions, ScrollTo gives it its sign, and the caller has to
// set the end.
void CTimeAxis::ScrollSteps(bool forward, std::int64_t n, INT& shift) {
  const std::int64_t g = GridStep;
  const std::int64_t P = PixelsPerCell;
  std::int64_t d = n * ScrollStep;
  std::int64_t ph = Phase;
  std::int64_t f = FirstGridPixel;
  std::int64_t s = 0;
  auto q = [&] { return g > 0 ? std::int64_t(std::trunc(double(P + CellExtra(0)) / double(g) * double(ph))) : 0; };
  Move(Start, forward ? d : -d);
  if (g > 0) {
    if (forward) {
      // First the visible rest of the front cell is used up, which puts a grid line exactly on the
      // window's start.
      if (d > g - ph) {
        s = P + f + CellExtra(0);
        RotateCells(true);
        d -= g - ph;
        f = 0;
        ph = 0;
      }
      while (d >= g) {
        s += P + CellExtra(0);
        RotateCells(true);
        d -= g;
      }
      if (d > 0) {
        ph += d;
        if (ph >= g) {
          s += P + CellExtra(0) + f;
          RotateCells(true);
          f = 0;
          ph -= g;
        }
        if (ph == 0) {
          f = 0;
        } else {
          // f is the negative pixel of the old phase, so the sum is the difference of the two.
          // With a cell of 50 pixels and a grid step of 6000 ms, going from phase 3000 to 4200
          // gives 35 - 25 = 10.
          const std::int64_t qq = q();
          s += qq + f;
          f = -qq;
        }
      }
    } else {
      if (d > ph) {
        s = -f;
        d -= ph;
        f = 0;
        ph = 0;
      }
      while (d >= g) {
        s += P + CellExtra(0);
        RotateCells(false);
        d -= g;
      }
      if (d > 0) {
        if (d == ph) {
          s -= f;
          ph = 0;
          f = 0;
        } else if (d < ph) {
          ph -= d;
          const std::int64_t qq = q();
          s += -f - qq;
          f = -qq;
        } else {
          s -= f;
          ph = g + ph - d;
          // The earlier cell has to be in front before q runs, since q reads the extra pixel of
          // cell 0.
          RotateCells(false);
          const std::int64_t qq = q();
          s += P - qq;
          f = -qq;
        }
      }
    }
  }
  Phase = ph;
  FirstGridPixel = INT(f);
  GridBegin = vchtool::JDAdd(0, Start.JulianDate, -ph);
  shift = INT(s);
}

// Rotating left brings cell n to the front, rotating right the cell n places from the end. A copy
// is needed as source and target are the same array.
void CTimeAxis::RotateCellsBy(bool left, INT n) {
  if (Cells == nullptr || GridCount <= 1 || n <= 0) return;
  const INT count = GridCount;
  n %= count;
  if (n == 0) return;
  std::int32_t* copy = new std::int32_t[std::size_t(count)];
  for (INT i = 0; i < count; ++i) copy[i] = Cells[left ? (i + n) % count : (i - n + count) % count];
  std::memcpy(Cells, copy, sizeof(std::int32_t) * std::size_t(count));
  delete[] copy;
}

// The pattern repeats beyond the grid in both directions: index -1 is the last cell.
INT CTimeAxis::CellExtra(std::int64_t i) const {
  if (Cells == nullptr || GridCount <= 0) return 0;
  std::int64_t k = i % GridCount;
  if (k < 0) k += GridCount;
  return Cells[k];
}

INT CTimeAxis::ExtraPixels(std::int64_t n) const {
  if (Cells == nullptr || GridCount <= 0 || n <= 0) return 0;
  INT whole = 0;
  for (INT i = 0; i < GridCount; ++i) whole += Cells[i];
  INT sum = INT(n / GridCount) * whole;
  for (std::int64_t i = 0; i < n % GridCount; ++i) sum += Cells[i];
  return sum;
}

INT CTimeAxis::GridLinePos(std::int64_t n) const {
  return INT(n * PixelsPerCell + FirstGridPixel + ExtraPixels(n));
}

// A pixel exactly on a line belongs to that line. Otherwise beyond chooses the next line after the
// pixel, and without it the cell that holds the pixel.
INT CTimeAxis::CellAt(INT pixel, bool beyond) const {
  const INT n = GridCount > 0 ? GridCount : 0;
  for (INT i = 0; i <= n; ++i) {
    const INT x = GridLinePos(i);
    if (x == pixel) return i;
    if (x > pixel || x >= Width) return beyond ? i : (i > 0 ? i - 1 : 0);
  }
  return n;
}

INT CTimeAxis::TimeToPos(double date) const {
  qk_main::StartSingleMeasuring(kTimeScaling, kTimeMeasureOwner);
  const std::int64_t g = GridStep > 0 ? GridStep : 1;
  const std::int64_t I = IntervalMs > 0 ? IntervalMs : 1;
  const std::int64_t P = PixelsPerCell;
  std::int64_t x = 0;
  if (Start.JulianDate <= date && date <= End.JulianDate) {
    const std::int64_t d = D(GridBegin, date);
    const std::int64_t i = d / g;
    x = GridLinePos(i) + std::int64_t(std::trunc(double(P + CellExtra(i)) * double(d % g) / double(g)));
  } else if (date > End.JulianDate) {
    std::int64_t d = D(Start.JulianDate, date);
    x = (d / I) * Width;
    d %= I;
    std::int64_t i = 0;
    for (; d >= g; ++i, d -= g) x += P + CellExtra(i);
    if (d > 0) x += std::int64_t(std::trunc(double(P + CellExtra(i)) * double(d) / double(g)));
  } else {
    std::int64_t d = D(date, Start.JulianDate);
    x = -(d / I) * Width;
    d %= I;
    x -= (d / g) * P;
    d %= g;
    if (d > 0) x -= std::int64_t(std::trunc(double(P) * double(d) / double(g)));
  }
  qk_main::StopSingleMeasuring(true, kTimeScaling, kTimeMeasureOwner);
  // Dates far from the window would overflow INT, so they are held at its limits.
  if (x > INT32_MAX) return INT32_MAX;
  if (x < INT32_MIN) return INT32_MIN;
  return INT(x);
}

// Gives the stretch of time that one pixel covers. On failure both stamps equal the window's
// start.
bool CTimeAxis::PosToTime(INT pixel, qk_def::CUTC& from, qk_def::CUTC& to) const {
  from = Start;
  to = Start;
  if (pixel < 0 || pixel >= Width) return false;
  const INT i = CellAt(pixel, false);
  const double cellPixels = double(PixelsPerCell + CellExtra(i));
  if (cellPixels <= 0) return false;
  const double begin = vchtool::JDAdd(0, GridBegin, std::int64_t(i) * GridStep);
  const INT x = GridLinePos(i);
  // Seconds per pixel of this cell: 60 s in 10 cells of 50 pixels gives 0.12 s, so without a phase
  // pixel 60 begins 6 + 10 * 0.12 = 7.2 s into the window.
  const double e = (GridCount > 0 ? Interval / GridCount : Interval) / cellPixels;
  from.JulianDate = begin + vchtool::SecondsToDays((pixel - x) * e);
  to.JulianDate = from.JulianDate + vchtool::SecondsToDays(e);
  return true;
}

// Both ends count as inside here, whereas ScrollTo treats the end as outside.
INT CTimeAxis::Compare(double date) const {
  if (date < Start.JulianDate) return -1;
  if (date > End.JulianDate) return 1;
  return 0;
}

}  // namespace vchart
