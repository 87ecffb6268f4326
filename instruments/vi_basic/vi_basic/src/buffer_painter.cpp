// The buffer painter (vi_basic/buffer_painter.h).
#include "vi_basic/buffer_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vi_basic {

namespace {

// Colour slots.
constexpr int kLineColor = 0;
// SetColors fills the slots in argument order, c1 into slot 0 up to c6 into slot 5, so renumbering
// a slot changes which argument colours what.
constexpr int kPaperColor = 1;
constexpr int kLowLimitColor = 2;
constexpr int kHighLimitColor = 3;
constexpr int kHGridColor = 4;
constexpr int kVGridColor = 5;
// The background reaches two pixels above the graph and one below it; the
// scrolled band starts three above.
constexpr INT kBackgroundAbove = 2;
// Added to H for a band that starts at Y0 - 2, this covers rows Y0 - 2 to Y0 + H + 1. ValueY puts
// Max on row Y0 - 1 and Min on row Y0 + H, so both ends of the range fall on the background.
constexpr INT kBackgroundExtra = 4;
constexpr INT kScrollAbove = 3;
// How far from the bottom a value may land (pixels): values far outside
// the range are held there, so the conversion to an integer never
// overflows and a line towards them keeps its direction on the graph.
constexpr long double kMaxPixelOffset = 1 << 22;

// Saturates instead of wrapping: the geometry is computed in 64 bits, and a coordinate beyond INT
// lands on the nearest limit.
INT ToInt(std::int64_t v) {
  return INT(std::clamp<std::int64_t>(v, std::numeric_limits<INT>::min(), std::numeric_limits<INT>::max()));
}

}  // namespace

// --- Construction and copies ------------------------------------------------------------

CBufferPainter::CBufferPainter(const CBufferPainter& other) { CopyFrom(other); }

CBufferPainter& CBufferPainter::operator=(const CBufferPainter& other) {
  // Self-assignment must be caught here, since the list and the records are released before
  // anything is read from other.
  if (this != &other) {
    ClearList();
    delete[] Records;
    Records = nullptr;
    CopyFrom(other);
  }
  return *this;
}

CBufferPainter::~CBufferPainter() {
  ClearList();
  delete[] Records;
}

// Expects an empty list and no Records of its own: it appends and overwrites without releasing, so
// operator= clears both first. The records are copied with their buffer pointers, not the samples
// behind them, so both painters read the same sample buffers, which must outlive them both.
void CBufferPainter::CopyFrom(const CBufferPainter& other) {
  Owner = other.Owner;
  Mode = other.Mode;
  UniformColor = other.UniformColor;
  vlist::CListElem* e = nullptr;
  for (bool ok = const_cast<vlist::CList&>(other.Registered).GetFirst(e); ok;
       ok = const_cast<vlist::CList&>(other.Registered).GetNext(e)) {
    auto* copy = new CBufListElem(*static_cast<CBufListElem*>(e));
    Registered.Append(copy);
    LastElement = copy;
  }
  if (other.Records != nullptr && other.Count > 0) {
    Records = new TBufRecord[std::size_t(other.Count)];
    std::copy(other.Records, other.Records + other.Count, Records);
  }
  Count = other.Count;
  Length = other.Length;
  Position = other.Position;
  HGridLines = other.HGridLines;
  VGridLines = other.VGridLines;
  std::copy(std::begin(other.Colors), std::end(other.Colors), std::begin(Colors));
  X0 = other.X0;
  Y0 = other.Y0;
  W = other.W;
  H = other.H;
  Min = other.Min;
  Max = other.Max;
  LowLimit = other.LowLimit;
  HighLimit = other.HighLimit;
  GridPhase = other.GridPhase;
  FlowCounter = other.FlowCounter;
  PreviousX = other.PreviousX;
  CurrentX = other.CurrentX;
  scale_ = other.scale_;
  rangeUsable_ = other.rangeUsable_;
}

// Starts again from GetFirst each round because the element just visited is gone. The cast is
// sound because RegisterBuffer and CopyFrom append nothing but CBufListElem.
void CBufferPainter::ClearList() {
  vlist::CListElem* e = nullptr;
  while (Registered.GetFirst(e)) {
    Registered.Remove();
    delete static_cast<CBufListElem*>(e);
  }
  Registered.Reset();
  LastElement = nullptr;
}

// --- Settings ---------------------------------------------------------------------------

void CBufferPainter::SetRange(double min, double max, double lowLimit, double highLimit) {
  Min = min;
  Max = max;
  LowLimit = lowLimit;
  HighLimit = highLimit;
}

void CBufferPainter::SetRect(INT x, INT y, INT width, INT height) {
  X0 = x;
  Y0 = y;
  W = width;
  H = height;
  // Scrolling starts afresh from the new left edge: FlowStep measures its shift from PreviousX,
  // and a value left from the old rectangle would give a wrong distance.
  FlowCounter = 1;
  PreviousX = x;
}

void CBufferPainter::SetColors(vgr::TColor c1, vgr::TColor c2, vgr::TColor c3, vgr::TColor c4, vgr::TColor c5,
                               vgr::TColor c6) {
  const vgr::TColor colors[] = {c1, c2, c3, c4, c5, c6};
  std::copy(std::begin(colors), std::end(colors), std::begin(Colors));
  // A uniform colour reaches only records that already exist; CreateStructure gives new records
  // the colour each buffer was registered with.
  if (UniformColor && Records != nullptr)
    for (INT i = 0; i < Count; ++i) Records[i].Color = c1;
}

void CBufferPainter::RegisterBuffer(XT1_* buffer, DWORD length, vgr::TColor color) {
  // All buffers are drawn over the same points, so the shortest one decides: lengths 500 and 300
  // give 300. Painting reads indices 0 to Length, so a buffer needs Length + 1 values; index 0 is
  // the value that has just dropped out and 1 to Length are the current ones, oldest first.
  Length = std::min(Length, length);
  auto* e = new CBufListElem;
  e->Buffer = buffer;
  e->Color = color;
  Registered.Append(e);
  LastElement = e;
  ++Count;
}

// Turns the registrations into the array the painting works on and then empties the list, so all
// buffers have to be registered before this call. The remembered heights start on the graph's
// bottom row, taken from the rectangle as it is now.
void CBufferPainter::CreateStructure() {
  if (Count > 0) {
    // A structure made before is replaced, not leaked.
    delete[] Records;
    Records = new TBufRecord[std::size_t(Count)];
    vlist::CListElem* e = nullptr;
    bool more = Registered.GetFirst(e);
    for (INT i = 0; i < Count; ++i) {
      const auto* b = more ? static_cast<CBufListElem*>(e) : nullptr;
      // A record without a registration of its own (buffers counted but
      // not listed) holds no buffer and is never drawn.
      Records[i] = TBufRecord{b ? b->Buffer : nullptr, b ? b->Color : kBufferLineColor, Y0 + H, Y0 + H, Y0 + H, 0};
      if (more) more = Registered.GetNext(e);
    }
  }
  ClearList();
}

void CBufferPainter::DeallocateStructure() {
  if (Count != 0) {
    delete[] Records;
    Records = nullptr;
  }
  // Back to the no-buffer mark, which HasData rejects and from which RegisterBuffer takes its
  // minimum again.
  Length = kNoBufferLength;
  Count = 0;
}

// The index is zero-based in order of registration, and one out of range is ignored. Nothing is
// repainted here; the change shows with the next paint.
void CBufferPainter::DisableBuffer(INT i) {
  if (Records != nullptr && i >= 0 && i < Count) Records[i].Disabled = 1;
}

void CBufferPainter::EnableBuffer(INT i) {
  if (Records != nullptr && i >= 0 && i < Count) Records[i].Disabled = 0;
}

// Position runs from 1 to Length and wraps: with Length 300 it goes 299, 300, 1. SweepStep draws
// the newest value at point Position - 1, while a full sweeping paint expects it at Position - 2,
// so the two agree when this runs after the step has been painted.
void CBufferPainter::SetNextPos() {
  ++Position;
  if (DWORD(Position) > Length) Position = 1;
}

// --- Geometry ---------------------------------------------------------------------------

bool CBufferPainter::RangeUsable() const { return rangeUsable_; }

// H + 1 pixels span the range: H = 99 with Min 0 and Max 50 gives 2 pixels per unit. Max below Min
// is accepted and turns the graph upside down through a negative scale; equal or non-finite ends
// leave the range unusable, and no curve is drawn.
void CBufferPainter::UpdateScale() {
  rangeUsable_ = false;
  if (!std::isfinite(Min) || !std::isfinite(Max) || Max == Min) return;
  scale_ = (static_cast<long double>(H) + 1) / (static_cast<long double>(Max) - Min);
  rangeUsable_ = std::isfinite(scale_);
}

// Counts pixels up from the bottom row. With Y0 = 10, H = 99 and a range of 0 to 50, value 25
// gives offset 50 and row 59, and value 50 gives row 9, one above Y0. NaN or an unusable range
// answers the bottom row.
INT CBufferPainter::ValueY(double value) const {
  const std::int64_t bottom = std::int64_t(Y0) + H;
  if (!rangeUsable_ || std::isnan(value)) return ToInt(bottom);
  long double offset = scale_ * (static_cast<long double>(value) - Min);
  if (std::isnan(offset)) offset = 0;
  // Held within range first, so the conversion (toward zero) is defined.
  offset = std::clamp(offset, -kMaxPixelOffset, kMaxPixelOffset);
  return ToInt(bottom - std::int64_t(offset));
}

INT CBufferPainter::Points() const {
  return INT(std::min<DWORD>(Length, DWORD(std::numeric_limits<INT>::max())));
}

// Two points are the least that make a line, and PositionX divides by Length - 1, so the code that
// places points relies on this test having passed.
bool CBufferPainter::HasData() const {
  return Records != nullptr && Count > 0 && Length >= 2 && Length != kNoBufferLength;
}

// Spreads points 0 to Length - 1 over columns X0 to X0 + W - 1. Each position is computed from the
// start, so rounding does not add up: W = 101 and Length = 4 give 0, 33, 66 and 100 from X0.
INT CBufferPainter::PositionX(INT j) const {
  return ToInt(std::int64_t(X0) + std::int64_t(j) * (std::int64_t(W) - 1) / (std::int64_t(Length) - 1));
}

// --- Drawing pieces -------------------------------------------------------------------

void CBufferPainter::Background() {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(Colors[kPaperColor]);
  vgr::Rectangle(X0, Y0 - kBackgroundAbove, W, H + kBackgroundExtra);
}

// A limit equal to its end of the range means no limit line. Columns a to b let a step restore
// just the span it has disturbed.
void CBufferPainter::LimitLines(INT a, INT b) {
  if (LowLimit != Min) {
    vgr::SetGCInkColor(Colors[kLowLimitColor]);
    const INT y = ValueY(LowLimit);
    vgr::Line(a, y, b, y);
  }
  if (HighLimit != Max) {
    vgr::SetGCInkColor(Colors[kHighLimitColor]);
    const INT y = ValueY(HighLimit);
    vgr::Line(a, y, b, y);
  }
}

// Horizontal lines divide the height evenly: H = 99 with three lines puts them 25, 50 and 75 rows
// below Y0. Vertical lines outside a to b are skipped unless full is set.
void CBufferPainter::Grid(INT a, INT b, bool full) {
  const std::int64_t right = std::int64_t(X0) + W - 1;
  const INT bottom = ToInt(std::int64_t(Y0) + H);
  if (HGridLines > 0) {
    vgr::SetGCInkColor(Colors[kHGridColor]);
    for (INT i = 1; i <= HGridLines; ++i) {
      const INT y = ToInt(std::int64_t(Y0) + std::int64_t(i) * (std::int64_t(H) + 1) / (std::int64_t(HGridLines) + 1));
      vgr::Line(a, y, b, y);
    }
  }
  if (VGridLines <= 0 || W < 1) return;
  vgr::SetGCInkColor(Colors[kVGridColor]);
  auto vertical = [&](std::int64_t x) {
    if (full || (x >= a && x <= b)) vgr::Line(INT(x), Y0 - kBackgroundAbove, INT(x), bottom);
  };
  if (Mode == bpFlowGraph) {
    // Lines every s pixels, moved left by what has scrolled since they
    // were aligned. Every line inside the graph is drawn, the one at X0
    // too, so that a repainted strip meets the scrolled lines.
    const std::int64_t step = (std::int64_t(W) - 1) / VGridLines;
    if (step < 1) return;
    // Brings the phase into 0 to step - 1, whatever has scrolled. With W = 101 and four lines the
    // step is 25; a phase of 33 becomes 8, and the lines stand at 17, 42, 67 and 92 from X0.
    if (GridPhase >= step || GridPhase < 0) GridPhase = INT(((GridPhase % step) + step) % step);
    for (std::int64_t x = std::int64_t(X0) - GridPhase; x <= right; x += step)
      if (x >= X0) vertical(x);
    return;
  }
  for (INT i = 1; i <= VGridLines; ++i) {
    const std::int64_t x = std::int64_t(X0) + std::int64_t(i) * (std::int64_t(W) - 1) / (std::int64_t(VGridLines) + 1);
    if (x > right) break;
    vertical(x);
  }
}

void CBufferPainter::Segment(INT x1, INT y1, INT x2, INT y2, vgr::TColor color) {
  vgr::SetGCInkColor(color);
  vgr::Line(x1, y1, x2, y2);
}

// --- Full paints --------------------------------------------------------------------------

void CBufferPainter::FullPaintFlowing() {
  Background();
  if (!HasData()) {
    Grid(X0, X0 + W - 1, true);
    return;
  }
  vgr::SetGCInkStyle(vgr::isSolid);
  LimitLines(X0, X0 + W - 1);
  Grid(X0, X0 + W - 1, true);
  if (!RangeUsable()) return;
  vgr::SetGCInkColor(Colors[kLineColor]);
  vgr::SetGCWriteMode(vgr::wmCopy);
  const INT n = Points();
  const bool flowing = Mode == bpFlowGraph;
  const INT c = flowing ? std::clamp(FlowCounter, 1, n - 1) : 1;
  const INT shift = flowing ? PositionX(c - 1) - X0 : 0;
  // Data index k + 1 lands at point k: the first at X0, the others at the
  // positions from c on, wrapping from N - 1 to 1, moved by what has
  // scrolled.
  std::vector<INT> xs(std::size_t(n), X0);
  // With W = 101, four points and FlowCounter 2, the shift is 33 and the points land at 0, 33, 67
  // and 100. The last one uses position 1, which has wrapped, and so is moved right by W - 1
  // first.
  for (INT k = 2, v = c; k <= n; ++k) {
    INT x = PositionX(v);
    if (flowing && v < c) x += W - 1;
    xs[std::size_t(k - 1)] = x - shift;
    if (++v > n - 1) v = 1;
  }
  const TVisible visible = VisiblePoints(xs);
  std::vector<INT> ys(xs.size());
  for (INT i = 0; i < Count; ++i) {
    TBufRecord& r = Records[i];
    if (r.Buffer == nullptr) continue;
    r.Y1 = ValueY(r.Buffer[1]);
    if (r.Disabled) continue;
    for (std::size_t k = visible.First; k <= visible.Last; ++k) ys[k] = ValueY(r.Buffer[k + 1]);
    Polyline(xs, ys, visible, r.Color);
    r.Y1 = ValueY(r.Buffer[n]);
  }
}

void CBufferPainter::FullPaintSweeping() {
  Background();
  const bool data = HasData();
  vgr::SetGCInkStyle(vgr::isSolid);
  if (data) LimitLines(X0, X0 + W - 1);
  Grid(X0, X0 + W - 1, true);
  if (!data || !RangeUsable()) return;
  vgr::SetGCWriteMode(vgr::wmCopy);
  const INT n = Points();
  // The oldest value stands at point p - 1 and the newest just left of it. With n = 10 and p = 4,
  // values 8 to 10 go to points 0 to 2 and values 1 to 7 to points 3 to 9; two separate runs keep
  // a line from joining newest to oldest.
  const INT p = std::clamp(Position, 1, n);
  // Values first to last at positions from first on, one line per buffer.
  auto run = [&](INT firstValue, INT lastValue, INT firstPosition) {
    if (lastValue <= firstValue) return;
    std::vector<INT> xs(std::size_t(lastValue - firstValue + 1)), ys(xs.size());
    for (std::size_t j = 0; j < xs.size(); ++j) xs[j] = PositionX(firstPosition + INT(j));
    const TVisible visible = VisiblePoints(xs);
    for (INT i = 0; i < Count; ++i) {
      const TBufRecord& r = Records[i];
      if (r.Buffer == nullptr || r.Disabled) continue;
      for (std::size_t j = visible.First; j <= visible.Last; ++j) ys[j] = ValueY(r.Buffer[firstValue + INT(j)]);
      Polyline(xs, ys, visible, r.Color);
    }
  };
  if (p > 1) run(n - p + 2, n, 0);
  run(1, n - p + 1, p - 1);
  // Repeated so that the grid lies over the curves; the limit lines are not repeated and stay
  // beneath them.
  Grid(X0, X0 + W - 1, true);
}

CBufferPainter::TVisible CBufferPainter::VisiblePoints(const std::vector<INT>& xs) {
  // The points are in ascending x: the segments that reach into the clip.
  const INT minX = vgr::GetMinX(), maxX = vgr::GetMaxX();
  // One point beyond each edge of the clip is kept so that lines enter it at their true slope. For
  // points 0, 10 to 100 and a clip of 35 to 52, the points from 30 to 60 remain.
  TVisible v{0, xs.empty() ? 0 : xs.size() - 1};
  while (v.First + 1 < xs.size() && xs[v.First + 1] < minX) ++v.First;
  while (v.Last > v.First + 1 && xs[v.Last - 1] > maxX) --v.Last;
  return v;
}

void CBufferPainter::Polyline(const std::vector<INT>& xs, const std::vector<INT>& ys, const TVisible& visible,
                              vgr::TColor color) {
  if (visible.Last <= visible.First) return;
  vgr::SetGCInkColor(color);
  vgr::PolyLine(std::uint32_t(visible.Last - visible.First + 1), xs.data() + visible.First, ys.data() + visible.First);
}

// --- Incremental paints ----------------------------------------------------------------

void CBufferPainter::FlowStep() {
  const INT n = Points();
  CurrentX = PositionX(std::clamp(FlowCounter, 1, n - 1));
  const INT dx = CurrentX - PreviousX;
  // The counter moves on before the strip is repainted, because the full paint takes its shift
  // from it. With W = 101 and four points the shifts are 33, 33 and 34, after which the counter
  // and PreviousX start over.
  if (++FlowCounter > n - 1) {
    FlowCounter = 1;
    PreviousX = X0;
  } else {
    PreviousX = CurrentX;
  }
  if (Owner == nullptr) return;
  // The caller may have the owner's graphics context open: its painter
  // lets go of the picture while the pixels move (it comes back by itself).
  vgr::ReleaseResources();
  Owner->ShiftRect(view::TRect{X0, Y0 - kScrollAbove, W, H + kBackgroundExtra}, -dx, 0);
  GridPhase += dx;
  // The new strip, painted now: the owner's painting runs the full paint
  // clipped to it.
  Owner->InvalidateRectEx(view::TRect{X0 + W - dx - 1, Y0 - kScrollAbove, dx + 1, H + kBackgroundExtra},
                          view::ivChildren | view::ivNow);
}

// Touches only the columns around Position, and expects the buffers to have moved on by one value
// already. At the first point there is no newest segment yet, and at the last no old one is left
// to erase.
void CBufferPainter::SweepStep() {
  const INT n = Points();
  const INT p = std::clamp(Position, 1, n);
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCInkStyle(vgr::isSolid);
  auto spanDecor = [&](INT a, INT b) {
    LimitLines(a, b);
    Grid(a, b, false);
  };
  auto newest = [&](INT a, INT b) {
    if (!RangeUsable()) return;
    for (INT i = 0; i < Count; ++i) {
      const TBufRecord& r = Records[i];
      if (r.Buffer == nullptr || r.Disabled) continue;
      Segment(a, ValueY(r.Buffer[n - 1]), b, ValueY(r.Buffer[n]), r.Color);
    }
  };
  // The oldest segment is erased in the paper colour, for every buffer
  // at the first position and for the enabled ones elsewhere.
  auto erase = [&](INT a, INT b, bool everyBuffer) {
    if (!RangeUsable()) return;
    for (INT i = 0; i < Count; ++i) {
      const TBufRecord& r = Records[i];
      if (r.Buffer == nullptr || (r.Disabled && !everyBuffer)) continue;
      Segment(a, ValueY(r.Buffer[0]), b, ValueY(r.Buffer[1]), Colors[kPaperColor]);
    }
  };
  if (p == 1) {
    const INT a = PositionX(0), b = PositionX(1);
    spanDecor(a, b);
    erase(a, b, true);
  } else if (p == n) {
    const INT a = PositionX(n - 2), b = X0 + W - 1;
    spanDecor(a, b);
    newest(a, b);
  } else {
    const INT a = PositionX(p - 2), b = PositionX(p - 1), c = PositionX(p);
    spanDecor(a, b);
    newest(a, b);
    // Erasing in the paper colour also wipes limit and grid pixels the segment crosses, so the
    // decoration of this span is drawn after it.
    erase(b, c, false);
    spanDecor(b, c);
  }
}

// Redraws each curve one point to the left without clearing the background. For the first span it
// erases the line from Buffer[0] to Buffer[1] and draws the one from Buffer[1] to Buffer[2] in the
// same columns. All buffers are erased in a span before any is drawn, so one curve's erasing
// cannot cut another's new line there.
void CBufferPainter::LineFlowStep() {
  const INT n = Points();
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCInkStyle(vgr::isSolid);
  const bool values = RangeUsable();
  for (INT i = 0; i < Count; ++i) {
    TBufRecord& r = Records[i];
    if (r.Buffer == nullptr) continue;
    r.Y2 = ValueY(r.Buffer[0]);
    r.Y3 = ValueY(r.Buffer[1]);
  }
  for (INT j = 1; j <= n - 1; ++j) {
    const INT a = PositionX(j - 1), b = PositionX(j);
    const INT k = j + 1;
    for (INT i = 0; i < Count && values; ++i) {
      TBufRecord& r = Records[i];
      if (r.Buffer == nullptr || r.Disabled) continue;
      const INT y = ValueY(r.Buffer[k - 1]);
      Segment(a, r.Y2, b, y, Colors[kPaperColor]);
      r.Y2 = y;
    }
    LimitLines(a, b);
    Grid(a, b, false);
    for (INT i = 0; i < Count && values; ++i) {
      TBufRecord& r = Records[i];
      if (r.Buffer == nullptr || r.Disabled) continue;
      const INT y = ValueY(r.Buffer[k]);
      Segment(a, r.Y3, b, y, r.Color);
      r.Y3 = y;
    }
  }
}

void CBufferPainter::AllPaint(BOOL full) {
  if (Mode != bpFlowGraph && Mode != bpSweepGraph && Mode != bpLineFlowGraph) return;
  // Must come before any painting, since SetRange and SetRect leave the old scale in place.
  UpdateScale();
  const bool data = HasData();
  // A step is refused when there are fewer pixels than points, as neighbouring points would then
  // share a column; without data the full paint still shows background and grid.
  if (!full && (!data || W < Points())) full = 1;
  if (full) {
    if (Mode == bpSweepGraph) FullPaintSweeping();
    else FullPaintFlowing();
    return;
  }
  switch (Mode) {
    case bpFlowGraph:
      FlowStep();
      break;
    case bpSweepGraph:
      SweepStep();
      break;
    default:
      LineFlowStep();
      break;
  }
}

}  // namespace vi_basic
