// The buffer display (vi_queue/buffer_display.h): reset, reading, the
// activation, the envelope painting with its point store, statistics,
// grid, colours, procedures and the description.
#include "vi_queue/buffer_display.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_main/log.h"
#include "qk_msg_/texts.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "rtbase/str.h"
#include "vi_queue/buffer_block.h"
#include "vi_queue/words.h"
#include "views/vtape.h"
#include "views/vview.h"

namespace vi_queue {

using namespace qk::literals;

namespace {

constexpr DWORD kGraphicsContext = 15;
constexpr DWORD kOptions = qk_vinst::ioNoTabSelect | qk_vinst::ioNoAccess;
constexpr DWORD kEvents = 0x7F8F1;
constexpr DWORD kMethods = 0x1E85;
constexpr std::uint32_t kFrameStyle = 5, kSunkenFrameStyle = 13;
constexpr vgr::TColor kLGray = 0xBFBFBF;
constexpr std::uint32_t kStockPaperPattern = 1;

// The place of a name is its colour index, shared with the hints, both default tables and the cl
// constants, so all of them change together.
const char* const kColorNames[kColorCount] = {"paper",   "ink",     "top_shadow", "bottom_shadow",
                                              "minimum", "maximum", "average",    "grid"};
const char* const kColorHints[kColorCount] = {"Barva pozadí"_cz,        "Barva inkoustu"_cz, "Barva horního stínu"_cz,
                                              "Barva dolního stínu"_cz, "Barva minima"_cz,   "Barva maxima"_cz,
                                              "Barva průměru"_cz,       "Barva mřížky"_cz};
constexpr vgr::TColor kDefaultNormal[kColorCount] = {0x7F7F7F, 0x00FF00, 0xFFFFFF, 0x000000,
                                                     0xFFFF00, 0x0000FF, 0x00FFFF, 0x00FFFF};
constexpr vgr::TColor kDefaultBlink[kColorCount] = {0xFFFFFF, 0x0000FF, 0x0000FF, 0x0000FF,
                                                    0xFFFF00, 0x0000FF, 0x00FFFF, 0x00FFFF};
// The place of a name is its bit in ShowBits and its index in Show. The list and labels for the
// description keep the same order.
const char* const kShowNames[kShowItems] = {"low_envelope", "high_envelope", "minimum", "maximum", "average"};
QK_RECORD(kShowList, "low_envelope;high_envelope;minimum;maximum;average");
QK_RECORD(kShowLabels, "checkb;checkb;checkb;checkb;checkb");
// Statistics, Outputs, Wanted and LineDrawn are indexed in this order, and StatisticLines adds the
// same index to shMinimum and clMinimum, so the show items and colours must follow it too.
const char* const kStatisticWords[kStatistics] = {"minimum", "maximum", "average"};
const char* const kStatisticHints[kStatistics] = {"Výstup minima z hodnot bufferu"_cz, "Výstup maxima z hodnot bufferu"_cz,
                                                  "Výstup průměru z hodnot bufferu"_cz};
const char* const kExpectedShowItem = "Očekáváno low_envelope | high_envelope | minimum | maximum | average"_cz;
const char* const kExpectedSeparator = "Očekáváno , | ;"_cz;
const char* const kHintBlink = "Podmínka pro blikání"_cz;
const char* const kHintBlinkRate = "Frekvence blikání"_cz;

struct TProcedure {
  const char* Signature;
  const char* Parameters;
};
// The place in the table is the method number that GetIdOfName returns and Invoke switches on, so
// a new entry needs its pr constant at the same place.
const TProcedure kProcedures[kProcedureCount] = {
    {"SetRangeFrom#R", "RangeFrom"},         {"SetRangeTo#R", "RangeTo"},       {"SetFirstSample#C", "FirstSample"},
    {"SetLastSample#C", "LastSample"},       {"SetShowAllSamples#l", "AllSamples"}, {"PaintBuffer#", ""},
};



INT SaturateInt(double v) {
  if (std::isnan(v)) return 0;
  return INT(std::clamp(std::trunc(v), double(std::numeric_limits<INT>::min()), double(std::numeric_limits<INT>::max())));
}

}  // namespace

// The first four normal colours come from the runtime's graphics context when there is one; the
// others, and the whole blink set, stay as in the tables. The description calls this again to find
// which colours differ from the defaults.
void CBufferDisplay::DefaultColors(vgr::TColor (&normal)[kColorCount], vgr::TColor (&blink)[kColorCount]) {
  std::copy(kDefaultNormal, kDefaultNormal + kColorCount, normal);
  std::copy(kDefaultBlink, kDefaultBlink + kColorCount, blink);
  if (const vgr::TGContext* gc = qk_tool::GetPQKGContext(kGraphicsContext)) {
    normal[clPaper] = gc->PaperColor;
    normal[clInk] = gc->InkColor;
    normal[clTopShadow] = gc->TShadow;
    normal[clBottomShadow] = gc->BShadow;
  }
}

CBufferDisplay::CBufferDisplay() {
  SystemEvents = kEvents;
  SystemMethods = kMethods;
  InstrumentOptions |= kOptions;
  vgr::TGContext* own = MakeOwnContext(kGraphicsContext);
  if (own != nullptr) {
    if (const vgr::TGContext* runtime = qk_tool::GetPQKGContext(kGraphicsContext)) *own = *runtime;
    // Set after the copy, which has just overwritten the flags with those of the runtime's
    // context.
    own->Flags |= vgr::gcOwned;
  }
  // The statistics get a type and a value here, since Reset leaves them alone; StatisticLines
  // looks at that type before drawing.
  for (qk_def::TValue& v : Statistics) qk_def::SetValueLongReal(&v, 0.0);
  Reset();
}

CBufferDisplay::~CBufferDisplay() {
  Reset();
  for (qk_def::TValue& v : Statistics) qk_def::DoneValue(&v);
}

// Brings back the state before any reading: frees the expressions, drops the input and outputs and
// restores the defaults. Rect is not touched, so Points and StoreCapacity stay empty until NewRect
// is called.
void CBufferDisplay::Reset() {
  for (qk_expr::TExprTreeRecord** e : {&OutputIndexes[0], &OutputIndexes[1], &OutputIndexes[2], &BlinkExpression, &inputIndex_,
                                       &RangeFromExpression, &RangeToExpression, &ShowAllExpression,
                                       &FirstSampleExpression, &LastSampleExpression})
    if (*e != nullptr) FreeExpression(*e);
  Input = qk_expr::kEmptyReference;
  for (qk_expr::TDELongHandle& o : Outputs) o = qk_expr::kEmptyReference;
  for (BYTE& w : Wanted) w = 0;
  StatisticsNeeded = 0;
  BlinkRate = qk_vinst::kBlinkNormal;
  RangeFrom = kDefaultRangeFrom;
  RangeTo = kDefaultRangeTo;
  // Counts both ends, so a range of 0 to 99 spans 100 values. The sum is made in 64 bits because
  // the full range of INT does not fit in an INT.
  Span = std::int64_t(RangeTo) - RangeFrom + 1;
  Frame = kDefaultFrame;
  FrameConst = qk_vinst::kLiteralConst;
  Sunken = 0;
  VGrid = HGrid = 0;
  VGridConst = HGridConst = qk_vinst::kLiteralConst;
  ShowBits = kDefaultShow;
  for (DWORD i = 0; i < kShowItems; ++i) Show[i] = (ShowBits >> i) & 1;
  ShowAllSamples = 1;
  FirstSample = LastSample = 0;
  DefaultColors(Colors, BlinkColors);
  // A pointer to the set in use, which Blink moves between Colors and BlinkColors. A change to
  // either set needs ApplyColors to reach the graphics context.
  CurrentColors = Colors;
  ApplyColors();
  Block = nullptr;
  Points.clear();
  StoreCapacity = PreviousPoints = 0;
  for (DWORD s = 0; s < kStatistics; ++s) LineDrawn[s] = 0;
  FullPending = 1;
}

void CBufferDisplay::InitInstrument() {
  Reset();
  Rect = {0, 0, kDefaultWidth, kDefaultHeight};
}

void CBufferDisplay::Done() {
  const view::TRect kept = Rect;
  Reset();
  Rect = kept;
  CInstrument::Done();
}

// Just the four colours the context holds are passed on; those of the grid, minimum, maximum and
// average are set as ink when they are drawn.
void CBufferDisplay::ApplyColors() {
  vgr::TGContext* gc = PGContext;
  if (gc == nullptr) return;
  gc->InkColor = CurrentColors[clInk];
  gc->TShadow = CurrentColors[clTopShadow];
  gc->BShadow = CurrentColors[clBottomShadow];
  if (CurrentColors[clPaper] == kLGray) gc->Pattern = vgr::GetStockPattern(kStockPaperPattern);
  gc->PaperColor = CurrentColors[clPaper];
}

// The bound being set gives way, not the other one: with RangeTo 100, a value of 150 gives
// RangeFrom 99 and Span 2. Where RangeTo is the lowest INT there is nothing below it, so both
// become equal and Span is 1. Span thus stays above 0, and the painting may divide by it.
void CBufferDisplay::SetRangeFrom(double x) {
  RangeFrom = SaturateInt(x);
  if (RangeFrom > RangeTo) RangeFrom = RangeTo == std::numeric_limits<INT>::min() ? RangeTo : RangeTo - 1;
  if (RangeFrom > RangeTo) RangeTo = RangeFrom + 1;
  Span = std::int64_t(RangeTo) - RangeFrom + 1;
}

// The mirror of SetRangeFrom: with RangeFrom 100, a value of 50 gives RangeTo 101. At the highest
// INT both bounds become equal.
void CBufferDisplay::SetRangeTo(double x) {
  RangeTo = SaturateInt(x);
  if (RangeFrom > RangeTo) RangeTo = RangeFrom == std::numeric_limits<INT>::max() ? RangeFrom : RangeFrom + 1;
  if (RangeFrom > RangeTo) RangeFrom = RangeTo - 1;
  Span = std::int64_t(RangeTo) - RangeFrom + 1;
}

// Sizes the point store, so it must run again whenever the width or the frame changes. A width of
// 200 with a frame of 3 gives a capacity of 194, one entry for each visible column. From
// kNoStoreWidth up there is no store, and PaintView then paints everything in each step.
void CBufferDisplay::NewRect(const view::TRect& rect) {
  CInstrument::NewRect(rect);
  Points.clear();
  StoreCapacity = 0;
  if (Rect.w < kNoStoreWidth && Rect.w > 0) {
    StoreCapacity = DWORD(std::max(0, Rect.w - 2 * Frame));
    Points.assign(std::size_t(Rect.w), TColumnPoint{});
  }
  PreviousPoints = 0;
  FullPending = 1;
}

// A repaint asked for by the window can't count on the old pixels, so Incremental is off while it
// runs and is put back afterwards.
void CBufferDisplay::PaintWindow(const view::TRect& area) {
  const BYTE incremental = Incremental;
  Incremental = 0;
  CInstrument::PaintWindow(area);
  Incremental = incremental;
}

// --- Painting ---------------------------------------------------------------------------------

void CBufferDisplay::Grid() {
  // Works out the grid positions and keeps them in gridX_ and gridY_, where OnGrid looks them up
  // when a pixel is taken away; then draws the lines between the frames and leaves the ink colour
  // set.
  const INT W = Rect.w, H = Rect.h, F = Frame;
  gridX_.clear();
  gridY_.clear();
  for (DWORD axis = 0; axis < 2; ++axis) {
    const bool vertical = axis == 0;
    const DWORD lines = vertical ? VGrid : HGrid;
    if (lines == 0) continue;
    const INT size = vertical ? W : H;
    // The lines cut the size into lines + 1 gaps, and the pixels left over widen the first gaps by
    // one each. A width of 102 with 3 lines has spacing 25 and rest 2, so the lines stand at 26,
    // 52 and 77.
    const INT spacing = INT(size / std::int64_t(lines + 1));
    INT rest = INT(size % std::int64_t(lines + 1));
    INT at = spacing;
    // The second condition stops at one line per pixel, however large a count the configuration
    // gives.
    for (DWORD i = 0; i < lines && i < DWORD(std::max(size, 0)); ++i) {
      if (rest > 0) {
        --rest;
        ++at;
      }
      (vertical ? gridX_ : gridY_).push_back(at);
      at += spacing;
    }
  }
  if (Measuring) return;
  vgr::SetGCInkColor(CurrentColors[clGrid]);
  for (const INT x : gridX_) vgr::Line(x, F, x, H - F - 1);
  for (const INT y : gridY_) vgr::Line(F, y, W - F - 1, y);
  vgr::SetGCInkColor(CurrentColors[clInk]);
}

bool CBufferDisplay::SameColumns(const CBufferBlock& block) {
  // The columns of this step stand where the previous step's stood when it
  // walks as many samples over the same width, and no statistic line of
  // the previous step lies over them.
  DWORD n = block.Count();
  // Must count the samples just as PaintView does below, including a FirstSample of 0 taken as 1;
  // otherwise columns would be kept that no longer match the stored points.
  if (!ShowAllSamples) {
    const DWORD count = block.Count();
    if (DWORD(LastSample) < 2 || DWORD(FirstSample) >= count || DWORD(FirstSample) >= DWORD(LastSample) - 2) n = 0;
    else n = std::min(DWORD(LastSample - std::max(FirstSample, 1) + 1), count - DWORD(std::max(FirstSample, 1)) + 1);
  }
  bool lines = false;
  for (const BYTE d : LineDrawn) lines = lines || d != 0;
  // PaintView uses the result twice: here to skip the clearing of the old picture, and later,
  // through keepColumns_, to replace it column by column.
  keepColumns_ = !lines && n == previousSamples_ && Rect.w == previousWidth_ && PreviousPoints != 0;
  return keepColumns_;
}

// A vertical line runs between the upper and lower frame and a horizontal one between the side
// frames, the same extents as Grid draws.
bool CBufferDisplay::OnGrid(INT x, INT y) const {
  const INT W = Rect.w, H = Rect.h, F = Frame;
  if (y >= F && y <= H - F - 1 && std::find(gridX_.begin(), gridX_.end(), x) != gridX_.end()) return true;
  return x >= F && x <= W - F - 1 && std::find(gridY_.begin(), gridY_.end(), y) != gridY_.end();
}

// Gives a pixel back its grid or paper colour. It leaves that colour as the ink, so a caller that
// goes on drawing points must set clInk again.
void CBufferDisplay::RestoreBackground(INT x, INT y) {
  vgr::SetGCInkColor(OnGrid(x, y) ? CurrentColors[clGrid] : CurrentColors[clPaper]);
  vgr::Plot(x, y);
}

// Draws a level line for each statistic that is both shown and has an output. The heights are kept
// in LineY so that the next step can take the lines away.
void CBufferDisplay::StatisticLines(INT h2, INT xmax) {
  const INT H = Rect.h, F = Frame;
  for (DWORD s = 0; s < kStatistics; ++s) {
    LineDrawn[s] = 0;
    if (!Show[shMinimum + s] || !Wanted[s] || Statistics[s].Type != qk_def::vtLongReal) continue;
    // The same scaling as for samples, counted from the bottom: with RangeFrom 0, Span 100 and h2
    // 50, a value of 40 gives 20. The clamp keeps a value outside the range on the lowest or
    // highest row.
    const double y = std::trunc((Statistics[s].LongReal - RangeFrom) * h2 / double(Span));
    LineY[s] = std::isnan(y) ? 0 : INT(std::clamp(y, 0.0, double(std::max(h2 - 1, 0))));
    vgr::SetGCInkColor(CurrentColors[clMinimum + s]);
    vgr::Line(F, H - F - LineY[s] - 1, F + xmax, H - F - LineY[s] - 1);
    LineDrawn[s] = 1;
  }
  vgr::SetGCInkColor(CurrentColors[clInk]);
}

// Works in three stages: prepare the background, compute the statistics, draw the columns. With
// Measuring set, just the statistics are computed and nothing is drawn. Refresh and PaintWindow
// reach it with Incremental on and off, which decides between changing the old picture and
// painting anew.
void CBufferDisplay::PaintView() {
  Painting = 1;
  const INT W = Rect.w, H = Rect.h, F = Frame;
  const INT xmax = W - 2 * F - 1, h2 = H - 2 * F;
  const CBufferBlock block(Block);
  // Changing the old picture needs a block, stored points and an earlier full painting that still
  // holds; if one is missing, the frame and grid are drawn again.
  const bool full = !block.Exists() || FullPending || !Incremental || Points.empty();
  // Each way out goes through here, also when there is nothing to draw, because Refresh takes an
  // unset Painted as a sign that PaintView did not run.
  const auto finish = [&] {
    Painting = 0;
    FullPending = 0;
    Painted = 1;
  };
  if (!Measuring) {
    if (full) {
      // Frame, paper and grid cover the former picture, so the records of old points and lines are
      // dropped and no column is compared with them.
      vgr::SetGCPaperColor(CurrentColors[clPaper]);
      vgr::BorderFrame(0, 0, W, H, F, Sunken ? kSunkenFrameStyle : kFrameStyle);
      Grid();
      for (BYTE& d : LineDrawn) d = 0;
      PreviousPoints = 0;
      keepColumns_ = false;
    } else if (!block.Busy() && !SameColumns(block)) {
      // The previous step's points and lines give way to the background.
      const DWORD m = std::min(PreviousPoints, StoreCapacity);
      // PreviousPoints counts all columns of the last step, while the store holds at most
      // StoreCapacity of them.
      for (DWORD k = 0; k < m; ++k) {
        const TColumnPoint& p = Points[k];
        if (p.X > xmax) continue;
        // Stored rows are counted without the frame, so the frame is taken off here just as when
        // the point was plotted; columns get it added.
        if (Show[shHighEnvelope]) RestoreBackground(p.X + F, p.HighY - F);
        if (Show[shLowEnvelope]) RestoreBackground(p.X + F, p.LowY - F);
      }
      for (DWORD s = 0; s < kStatistics; ++s) {
        if (!LineDrawn[s]) continue;
        // The line crossed the whole inner width, so each of its pixels is given back by itself,
        // as some belong to the grid.
        for (INT x = F; x <= F + xmax; ++x) RestoreBackground(x, H - F - LineY[s] - 1);
        LineDrawn[s] = 0;
      }
      PreviousPoints = 0;
      keepColumns_ = false;
      vgr::SetGCInkColor(CurrentColors[clInk]);
    }
  }
  // Samples of a busy block are not read: neither the statistics nor the columns are renewed.
  if (!block.Exists() || block.Busy()) return finish();
  const DWORD count = block.Count();
  DWORD first = 0, n = count;
  if (!ShowAllSamples) {
    // The comparison as DWORD also refuses a negative FirstSample, which becomes a huge number.
    // The window must have some length: with FirstSample 3, a LastSample of 6 passes and one of 5
    // shows nothing.
    if (DWORD(LastSample) < 2 || DWORD(FirstSample) >= count || DWORD(FirstSample) >= DWORD(LastSample) - 2)
      return finish();
    if (FirstSample == 0) FirstSample = 1;
    // Sample numbers start at 1 and both ends belong to the window. FirstSample 3 and LastSample
    // 10 give first = 2 and n = 8; if the buffer holds 6 samples, n is cut to 4.
    n = DWORD(LastSample - FirstSample + 1);
    n = std::min(n, count - DWORD(FirstSample) + 1);
    first = DWORD(FirstSample) - 1;
  }
  // Computed also while measuring, so that the outputs get values when there is nothing to draw
  // on. The window of first and last sample applies to them as well.
  if (StatisticsNeeded && n > 0) {
    double mn = block.Real(first), mx = mn, sum = 0.0;
    for (DWORD i = 0; i < n; ++i) {
      const double v = block.Real(first + i);
      mn = std::min(mn, v);
      mx = std::max(mx, v);
      sum += v;
    }
    if (Wanted[stMinimum]) qk_def::SetValueLongReal(&Statistics[stMinimum], mn);
    if (Wanted[stMaximum]) qk_def::SetValueLongReal(&Statistics[stMaximum], mx);
    if (Wanted[stAverage]) qk_def::SetValueLongReal(&Statistics[stAverage], sum / n);
  }
  // The steps below divide by n - 1 and by W. A single sample has no column but still has its
  // statistics.
  if (n < 2 || W <= 0) {
    if (!Measuring && StatisticsNeeded) StatisticLines(h2, xmax);
    return finish();
  }
  if (!Measuring) {
    // Fixed-point steps: stepQ is samples per pixel and pixQ pixels per sample. 1000 samples over
    // a width of 200 make 5 samples per column; 50 samples over a width of 99 stand 2 pixels
    // apart. With fewer samples than pixels, each sample gets its own point.
    const std::int64_t stepQ = std::int64_t(std::trunc(double(n) * kFixedOne / W));
    const std::int64_t pixQ = std::int64_t(std::trunc(double(W - 1) * kFixedOne / (n - 1)));
    const bool few = stepQ < kFixedOne;
    const DWORD type = block.ElemType();
    // Long reals, the common case, are read straight from the samples.
    const std::uint8_t* raw = block.Samples();
    const double spanD = double(Span), top = double(std::max(h2 - 1, 0));
    const auto position = [&](DWORD i) {
      if (type == qk_def::vtLongReal) {
        double v;
        std::memcpy(&v, raw + std::size_t(i) * sizeof v, sizeof v);
        const double p = std::trunc((v - RangeFrom) * h2 / spanD);
        // A value that is not a number fails the comparison and lands at 0, like values below the
        // range; values above it stop at the top row.
        return p >= 0.0 ? INT(std::min(p, top)) : 0;
      }
      return SamplePosition(type, block.Real(i), block.Integer(i), RangeFrom, Span, h2);
    };
    DWORD columns = 0;
    // In a step over the columns of the previous one (the same samples on
    // the same width), each column's old points give way to its new ones
    // where they differ: the pixels of a column are its own.
    const DWORD kept = keepColumns_ ? std::min(PreviousPoints, StoreCapacity) : 0;
    // With few samples the low and high end of a column are the same point, so it is plotted once,
    // as the high one.
    const bool high = Show[shHighEnvelope] != 0, lowShown = Show[shLowEnvelope] != 0 && !few;
    // Draws one column and records it in the store. x runs over the full width W, so columns
    // beyond xmax would fall on the frame and are not drawn.
    const auto column = [&](INT x, INT low, INT hi) {
      const INT newHigh = H - hi - 1, newLow = H - low - 1;
      if (columns < kept) {
        const TColumnPoint& old = Points[columns];
        // The column's old pixels (as they are taken away) and new ones.
        const INT oldPixels[2] = {high ? old.HighY : -1, Show[shLowEnvelope] ? old.LowY : -1};
        const INT newPixels[2] = {high ? newHigh : -1, lowShown ? newLow : -1};
        const auto in = [](INT y, const INT (&set)[2]) { return y >= 0 && (set[0] == y || set[1] == y); };
        if (old.X <= xmax) {
          for (int k = 0; k < 2; ++k)
            if (oldPixels[k] >= 0 && !in(oldPixels[k], newPixels) && (k == 0 || oldPixels[1] != oldPixels[0]))
              RestoreBackground(old.X + F, oldPixels[k] - F);
          // RestoreBackground has changed the ink, and the new points below need the ink colour.
          vgr::SetGCInkColor(CurrentColors[clInk]);
        }
        if (x <= xmax)
          for (int k = 0; k < 2; ++k)
            if (newPixels[k] >= 0 && !in(newPixels[k], oldPixels) && (k == 0 || newPixels[1] != newPixels[0]))
              vgr::Plot(x + F, newPixels[k] - F);
      } else if (x <= xmax) {
        if (high) vgr::Plot(x + F, newHigh - F);
        if (lowShown) vgr::Plot(x + F, newLow - F);
      }
      // x is at least the column's own index, so a column that finds no room in the store lies
      // beyond xmax and was not drawn either.
      if (!Points.empty() && columns < StoreCapacity) Points[columns] = {x, newLow, newHigh};
      ++columns;
    };
    vgr::SetGCInkColor(CurrentColors[clInk]);
    if (few) {
      std::int64_t acc = 0;
      for (DWORD k = 0; k < n; ++k, acc += pixQ) {
        const INT p = position(first + k);
        // The position is summed in fixed point and rounded only here, so rounding errors do not
        // add up from point to point.
        column(INT((acc + kFixedHalf) >> kFixedShift), p, p);
      }
    } else {
      // The first sample has column 0 to itself; the others are shared out from column 1 on.
      const INT p0 = position(first);
      column(0, p0, p0);
      DWORD from = 1;
      for (std::int64_t x = 1; from < n; ++x) {
        // The end is computed from x and not from the previous end, so the fraction of the step is
        // not lost. With 5 samples per column, column 1 takes samples 1 to 5 and column 2 samples
        // 6 to 10.
        DWORD to = DWORD(std::min<std::int64_t>((1 + x * stepQ + kFixedHalf) >> kFixedShift, n));
        // Each column takes at least one sample, so the loop always moves on.
        if (to <= from) to = from + 1;
        INT low = 0, high = 0;
        if (type == qk_def::vtLongReal) {
          // The position rule keeps the order of real values: a column's
          // ends are the positions of its lowest and highest value (a
          // value that is not a number stands at 0).
          double lo = 0.0, hi = 0.0;
          bool any = false, nan = false;
          for (DWORD i = from; i < to; ++i) {
            double v;
            std::memcpy(&v, raw + std::size_t(first + i) * sizeof v, sizeof v);
            if (std::isnan(v)) {
              nan = true;
            } else if (!any) {
              lo = hi = v;
              any = true;
            } else {
              lo = v < lo ? v : lo;
              hi = v > hi ? v : hi;
            }
          }
          const auto at = [&](double v) {
            const double p = std::trunc((v - RangeFrom) * h2 / spanD);
            return p >= 0.0 ? INT(std::min(p, top)) : 0;
          };
          // One value that is not a number pulls the low end to 0, as position would; the high end
          // comes from the real values, if there are any.
          low = nan || !any ? 0 : at(lo);
          high = any ? at(hi) : 0;
        } else {
          // Other types are scaled sample by sample, and the ends are sought among the positions.
          low = position(first + from);
          high = low;
          for (DWORD i = from + 1; i < to; ++i) {
            const INT p = position(first + i);
            low = std::min(low, p);
            high = std::max(high, p);
          }
        }
        column(INT(x), low, high);
        from = to;
      }
    }
    // Old points beyond the new columns give way as well.
    for (DWORD k = columns; k < kept; ++k) {
      const TColumnPoint& p = Points[k];
      if (p.X > xmax) continue;
      if (high) RestoreBackground(p.X + F, p.HighY - F);
      if (Show[shLowEnvelope]) RestoreBackground(p.X + F, p.LowY - F);
      vgr::SetGCInkColor(CurrentColors[clInk]);
    }
    // What SameColumns compares in the next step. The points themselves are already in the store.
    PreviousPoints = columns;
    previousSamples_ = n;
    previousWidth_ = W;
    // Drawn last, over the points. Because they cover points, SameColumns refuses to keep the
    // columns in the next step.
    if (StatisticsNeeded) StatisticLines(h2, xmax);
  }
  finish();
}

// --- Running ----------------------------------------------------------------------------------

void CBufferDisplay::FailRuntime(const char* text) {
  qk_main::RuntimeError(PCompiler, rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text, TextHigh(text), text);
}

// Evaluates the settings, then paints. An expression that does not give the expected type leaves
// the former setting in force.
void CBufferDisplay::Refresh() {
  if (auto* owner = dynamic_cast<view::CNodeView*>(Owner)) owner->OffXorRect(Rect);
  qk_def::TValue v{};
  const auto real = [&](qk_expr::TExprTreeRecord* tree, double& out) {
    if (tree == nullptr) return false;
    EvaluateExpression(tree, qk_def::vtLongReal, v);
    const bool ok = v.Type == qk_def::vtLongReal;
    if (ok) out = v.LongReal;
    qk_def::DoneValue(&v);
    return ok;
  };
  double x = 0.0;
  if (real(RangeFromExpression, x)) SetRangeFrom(x);
  if (real(RangeToExpression, x)) SetRangeTo(x);
  if (ShowAllExpression != nullptr) {
    EvaluateExpression(ShowAllExpression, qk_def::vtBoolean, v);
    if (v.Type == qk_def::vtBoolean) ShowAllSamples = v.Boolean != 0 ? 1 : 0;
    qk_def::DoneValue(&v);
  }
  // The window is evaluated just when it is used, so the show_all_samples result must be known
  // first.
  if (!ShowAllSamples) {
    if (real(FirstSampleExpression, x)) FirstSample = SaturateInt(x);
    if (real(LastSampleExpression, x)) LastSample = SaturateInt(x);
  }
  Painted = 0;
  Incremental = 1;
  // Without a graphics context PaintView does not run and Painted stays 0; the pass below then
  // measures, so that the statistics are still renewed.
  if (InitGC()) {
    PaintView();
    DoneGC();
  }
  Incremental = 0;
  if (!Painted) {
    Measuring = 1;
    PaintView();
    Measuring = 0;
  }
}

// Returns false just when the element holds no buffer. An empty or busy buffer is no error: it
// returns true, but nothing is painted and no output is written.
bool CBufferDisplay::ReadInput(bool writeStatistics) {
  // A buffer value is handed out sharing the element's block: it is read
  // and not released.
  qk_def::TValue v{};
  GetDataElement(Input, inputIndex_, &v);
  if (v.Type != qk_def::vtBuffer) {
    qk_def::DoneValue(&v);
    return false;
  }
  // Kept for later repaints, as PaintWindow does not read the input again.
  Block = v.BufBlock;
  const CBufferBlock block(Block);
  if (block.Exists() && block.Count() != 0 && !block.Busy()) {
    ElemType = block.ElemType();
    ElemSize = ElementSize(ElemType);
    Refresh();
    // Must follow Refresh, which computes the statistics while painting or measuring.
    if (writeStatistics && StatisticsNeeded)
      for (DWORD s = 0; s < kStatistics; ++s)
        if (Wanted[s]) SetDataElement(Outputs[s], OutputIndexes[s], Statistics[s]);
  }
  return true;
}

bool CBufferDisplay::NeedsTiming() { return Input != qk_expr::kEmptyReference; }

// A failed read reports the error and ends the step, so the blinking stays as it was. A condition
// that is false or not a boolean stops the blinking.
void CBufferDisplay::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Input != qk_expr::kEmptyReference && !ReadInput(true)) {
    FailRuntime(kNotBuffer);
    return;
  }
  if (BlinkExpression != nullptr) {
    qk_def::TValue b{};
    EvaluateExpression(BlinkExpression, qk_def::vtBoolean, b);
    if (b.Type == qk_def::vtBoolean && b.Boolean != 0)
      RegisterBlinking(BlinkRate);
    else
      ForgetBlinking();
    qk_def::DoneValue(&b);
  }
}

void CBufferDisplay::Blink(bool on) {
  CInstrument::Blink(on);
  CurrentColors = on ? BlinkColors : Colors;
  ApplyColors();
  // The two sets may differ in any colour, including paper and grid, so changing the old points
  // alone would not do.
  FullPending = 1;
  InvalidateView();
}

// nameHigh is the highest index of the name, hence the + 1. An unknown name changes no colour. A
// change to the set not in use is seen when Blink switches to it.
void CBufferDisplay::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  const std::string_view name(colorName, rtbase::StrLength(nameHigh + 1, colorName));
  for (DWORD i = 0; i < kColorCount; ++i)
    if (name == kColorNames[i]) (blink ? BlinkColors : Colors)[i] = color;
  ApplyColors();
  vgr::UpdateShadowAltColors(PGContext);
  FullPending = 1;
  InvalidateView();
}

// An unknown name gives 0, which is also a valid colour, so the caller can't tell the two apart.
DWORD CBufferDisplay::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  const std::string_view name(colorName, rtbase::StrLength(nameHigh + 1, colorName));
  for (DWORD i = 0; i < kColorCount; ++i)
    if (name == kColorNames[i]) return (blink ? BlinkColors : Colors)[i];
  return 0;
}

bool CBufferDisplay::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  (void)kind, (void)index, (void)capacity, (void)out;
  return false;
}

// The base class is asked first, so its methods win over the procedures here. On a match, declared
// receives the signature as the table has it.
DWORD CBufferDisplay::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  for (DWORD p = 0; p < kProcedureCount; ++p) {
    const char* own = kProcedures[p].Signature;
    if (!qk_expr::Match2(TextHigh(own), own, nameHigh, signature, strict)) continue;
    if (declared != nullptr) rtbase::StrAssign(sigHigh, declared, TextHigh(own), own);
    return p;
  }
  return qk_vinst::kNoMethod;
}

// Numbers from kProcedureMethodBase up belong to the base class. The setters change the fields
// without painting, so the effect is seen at the next painting, and a configured expression for
// the same setting overrides it in the next Refresh.
bool CBufferDisplay::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                            char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  const DWORD id = methodId & 0xFFFF;
  // PaintBuffer is the one procedure without a parameter, so it alone may come without arguments.
  if (id >= kProcedureCount || (id != prPaintBuffer && arguments == nullptr)) return false;
  switch (id) {
    case prSetRangeFrom:
      SetRangeFrom(qk_expr::ValueToLongReal(arguments[0]));
      return true;
    case prSetRangeTo:
      SetRangeTo(qk_expr::ValueToLongReal(arguments[0]));
      return true;
    case prSetFirstSample:
      FirstSample = SaturateInt(qk_expr::ValueToLongReal(arguments[0]));
      return true;
    case prSetLastSample:
      LastSample = SaturateInt(qk_expr::ValueToLongReal(arguments[0]));
      return true;
    case prSetShowAllSamples:
      ShowAllSamples = arguments[0].Bytes[0] != 0 ? 1 : 0;
      return true;
    default:
      // PaintBuffer reads the input and paints at once but leaves the statistic outputs unwritten.
      // A missing input is reported like an element that is not a buffer.
      if (Input == qk_expr::kEmptyReference || !ReadInput(false)) {
        FailRuntime(kNotBuffer);
        return false;
      }
      return true;
  }
}

// --- Reading ----------------------------------------------------------------------------------

bool CBufferDisplay::ReadColorSet(DWORD high, char* err, vgr::TColor* set, const char* endWord) {
  // Reads name and colour pairs until endWord. Colours go straight into the set, so a repeated
  // name keeps the last one, and those read before an error stay changed.
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    // The last argument asks to look at the token without taking it; ReadIdentifier then takes it
    // as a word.
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) {
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
      return false;
    }
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    if (std::strcmp(word, endWord) == 0) {
      if (!ReadSemicolon(high, err)) return false;
      ApplyColors();
      return true;
    }
    DWORD i = 0;
    while (i < kColorCount && std::strcmp(word, kColorNames[i]) != 0) ++i;
    if (i == kColorCount) {
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
      return false;
    }
    if (!ReadEquColor(high, err, set[i])) return false;
  }
}

bool CBufferDisplay::ReadShow(DWORD high, char* err) {
  if (!ReadEqu(high, err)) return false;
  // The list replaces the default instead of adding to it. "minimum, average" sets bits 2 and 4,
  // so ShowBits is 20; a repeated item changes nothing.
  ShowBits = 0;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) {
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
      return false;
    }
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    DWORD i = 0;
    while (i < kShowItems && std::strcmp(word, kShowNames[i]) != 0) ++i;
    if (i == kShowItems) {
      rtbase::StrAssign(high, err, TextHigh(kExpectedShowItem), kExpectedShowItem);
      return false;
    }
    ShowBits |= 1u << i;
    if (!ReadToken(high, err, t, false)) return false;
    // The closing semicolon is taken here, so ReadSelf does not ask for another. An empty list is
    // an error, as an item must come first.
    if (t.Kind == vtape::tkSemicolon) break;
    if (t.Kind != vtape::tkComma) {
      rtbase::StrAssign(high, err, TextHigh(kExpectedSeparator), kExpectedSeparator);
      return false;
    }
  }
  for (DWORD s = 0; s < kShowItems; ++s) Show[s] = (ShowBits >> s) & 1;
  return true;
}

// The base class reads its part first; then the loop takes one keyword after another in any order.
// What depends on several of them is checked or computed after the loop.
bool CBufferDisplay::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  const auto fail = [&](const char* text) {
    rtbase::StrAssign(high, err, TextHigh(text), text);
    return false;
  };
  const auto expression = [&](qk_expr::TExprTreeRecord*& tree, DWORD type) {
    // A second definition would overwrite the pointer to the first tree, so it is refused.
    if (tree != nullptr) return fail(qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, tree, type);
  };
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) {
      // The end of a protected source is the regular end of the instrument; any other failure to
      // get a token is an error.
      if (PCompiler == nullptr || !PCompiler->ProtectedEndReached) return false;
      break;
    }
    if (t.Kind != vtape::tkIdentifier) {
      // Other tokens are taken and skipped; without this the loop would look at the same one
      // forever.
      if (!ReadToken(high, err, t, false)) return false;
      continue;
    }
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    const std::string_view w(word);
    DWORD id = 0;
    bool ok = true;
    const auto equ = [&](auto read) { return ReadEqu(high, err) && read() && ReadSemicolon(high, err); };
    if (IsSystemKeyword(kWordHigh, word, id)) {
      ok = ReadSystemKeyword(high, err, id);
    } else if (w == qk_keyw::kwBLINK_CONDITION) {
      ok = expression(BlinkExpression, qk_def::vtBoolean);
    } else if (w == qk_keyw::kwBLINK_RATE) {
      ok = ReadEquBlinkRate(high, err, BlinkRate);
    } else if (w == qk_keyw::kwINPUT) {
      ok = ReadEquDataElement(high, err, Input, inputIndex_, qk_def::vtBuffer, kAccessRead);
    } else if (w == kStatisticWords[0] || w == kStatisticWords[1] || w == kStatisticWords[2]) {
      const DWORD s = w == kStatisticWords[0] ? 0 : w == kStatisticWords[1] ? 1 : 2;
      ok = ReadEquDataElement(high, err, Outputs[s], OutputIndexes[s], qk_def::vtLongReal, qk_vinst::kAccessWrite);
      // A statistic is computed for output just when the configuration names its element; one such
      // keyword is enough to switch the computing on.
      Wanted[s] = 1;
      StatisticsNeeded = 1;
    } else if (w == "range_from") {
      ok = expression(RangeFromExpression, qk_def::vtLongReal);
    } else if (w == "range_to") {
      ok = expression(RangeToExpression, qk_def::vtLongReal);
    } else if (w == "show_all_samples") {
      ok = expression(ShowAllExpression, qk_def::vtBoolean);
    } else if (w == "first_sample") {
      ok = expression(FirstSampleExpression, qk_def::vtLongReal);
    } else if (w == "last_sample") {
      ok = expression(LastSampleExpression, qk_def::vtLongReal);
    } else if (w == "show") {
      ok = ReadShow(high, err);
    } else if (w == "frame") {
      INT f = Frame;
      ok = equ([&] { return ReadInteger(high, err, true, f, FrameConst); });
      // The sign carries the look of the frame: -3 gives a sunken frame 3 pixels wide. The lowest
      // INT has no positive counterpart, so it becomes the highest.
      Sunken = f < 0 ? 1 : 0;
      Frame = f == std::numeric_limits<INT>::min() ? std::numeric_limits<INT>::max() : std::abs(f);
    } else if (w == "h_grid") {
      ok = equ([&] { return ReadCardinal(high, err, true, HGrid, HGridConst); });
    } else if (w == "v_grid") {
      ok = equ([&] { return ReadCardinal(high, err, true, VGrid, VGridConst); });
    } else if (w == qk_keyw::kwCOLORS) {
      ok = ReadColorSet(high, err, Colors, qk_keyw::kwEND_COLORS);
    } else if (w == qk_keyw::kwBLINK_COLORS) {
      ok = ReadColorSet(high, err, BlinkColors, qk_keyw::kwEND_BLINK_COLORS);
    } else {
      return fail(qk_err_::_Expected_identifier);
    }
    if (!ok) return false;
  }
  // The expression may turn false while running, and the window then needs both of its ends.
  if (ShowAllExpression != nullptr) {
    if (FirstSampleExpression == nullptr) return fail(kMissingFirst);
    if (LastSampleExpression == nullptr) return fail(kMissingLast);
  }
  // Comes last because the point store depends on the frame width, which may have been read after
  // the rectangle.
  NewRect(Rect);
  return true;
}

// --- Description ------------------------------------------------------------------------------

void CBufferDisplay::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  // Each call describes one part. The main part ends with two blocks that carry the numbers of the
  // colour parts, and a call with such a number lists the colours themselves.
  if (e == nullptr) return;
  constexpr DWORD kMainPart = 16, kColorsPart = 17, kBlinkColorsPart = 18;
  constexpr std::uint64_t kInputAttributes = 0x2C000, kOutputAttributes = 0x171FE0;
  vgr::TColor normal[kColorCount], blink[kColorCount];
  // The defaults are taken anew, as they depend on the runtime's graphics context.
  DefaultColors(normal, blink);
  if (part == kColorsPart || part == kBlinkColorsPart) {
    const bool b = part == kBlinkColorsPart;
    for (DWORD i = 0; i < kColorCount; ++i)
      DescribeKeywordEquColor(e, TextHigh(kColorNames[i]), kColorNames[i], TextHigh(kColorHints[i]), kColorHints[i],
                              (b ? BlinkColors : Colors)[i], (b ? blink : normal)[i]);
    return;
  }
  if (part != kMainPart) return;
  DescribeKeywordEquExpression(e, TextHigh(qk_keyw::kwBLINK_CONDITION), qk_keyw::kwBLINK_CONDITION, TextHigh(kHintBlink),
                               kHintBlink, BlinkExpression);
  DescribeBlinkRate(e, TextHigh(kHintBlinkRate), kHintBlinkRate, BlinkRate);
  DescribeKeywordEquDataElement(e, TextHigh(qk_keyw::kwINPUT), qk_keyw::kwINPUT, TextHigh("Vstupní buffer"_cz),
                                "Vstupní buffer"_cz, Input, nullptr, kInputAttributes);
  for (DWORD s = 0; s < kStatistics; ++s)
    DescribeKeywordEquDataElement(e, TextHigh(kStatisticWords[s]), kStatisticWords[s], TextHigh(kStatisticHints[s]),
                                  kStatisticHints[s], Outputs[s], OutputIndexes[s], kOutputAttributes);
  const struct {
    const char* Word;
    const char* Hint;
    qk_expr::TExprTreeRecord* Tree;
  } expressions[] = {{"range_from", "Minimální zobrazená hodnota"_cz, RangeFromExpression},
                     {"range_to", "Maximální zobrazená hodnota"_cz, RangeToExpression},
                     {"show_all_samples", "Zobrazování všech vzorků z bufferu"_cz, ShowAllExpression},
                     {"first_sample", "První zobrazený vzorek"_cz, FirstSampleExpression},
                     {"last_sample", "Poslední zobrazený vzorek"_cz, LastSampleExpression}};
  for (const auto& x : expressions) DescribeKeywordEquExpression(e, TextHigh(x.Word), x.Word, TextHigh(x.Hint), x.Hint, x.Tree);
  DescribeKeywordEquBitset(e, TextHigh("show"), "show", TextHigh("Zobrazené části přístroje"_cz), "Zobrazené části přístroje"_cz,
                           ShowBits != kDefaultShow, ShowBits, qk_err::High(kShowList), kShowList,
                           qk_err::High(kShowLabels), kShowLabels);
  // The sign is put back, so the described value is the one ReadSelf would read for the same
  // frame.
  DescribeKeywordEquInteger(e, TextHigh("frame"), "frame", TextHigh("Výška rámečku přístroje"_cz), "Výška rámečku přístroje"_cz,
                            Frame != kDefaultFrame, Sunken ? -Frame : Frame, FrameConst);
  DescribeKeywordEquCardinal(e, TextHigh("h_grid"), "h_grid", TextHigh("Počet vodorovných čar mřížky"_cz),
                             "Počet vodorovných čar mřížky"_cz, HGrid != 0, HGrid, HGridConst);
  DescribeKeywordEquCardinal(e, TextHigh("v_grid"), "v_grid", TextHigh("Počet svislých čar mřížky"_cz),
                             "Počet svislých čar mřížky"_cz, VGrid != 0, VGrid, VGridConst);
  // A block is marked as changed when at least one of its colours differs from the defaults.
  const bool changed = !std::equal(Colors, Colors + kColorCount, normal);
  const bool blinkChanged = !std::equal(BlinkColors, BlinkColors + kColorCount, blink);
  Rule(qk_desc::stBlock, kColorsPart, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, TextHigh(qk_msg_::_Color_settings),
       qk_msg_::_Color_settings, changed ? 0x80000002ull : 0x80000000ull, qk_desc::eaNone, 0, "", nullptr, e);
  Rule(qk_desc::stBlock, kBlinkColorsPart, TextHigh(qk_keyw::kwBLINK_COLORS), qk_keyw::kwBLINK_COLORS,
       TextHigh(qk_msg_::_Blink_color_settings), qk_msg_::_Blink_color_settings,
       (1ull << 32) | (blinkChanged ? 2ull : 0ull), qk_desc::eaNone, 0, "", nullptr, e);
}

// The base class adds its own entries whatever the flags say here; the procedures of the table
// follow when methods are asked for, with the signatures GetIdOfName matches.
void CBufferDisplay::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  if (!(flags & qk_vinst::dpMethods)) return;
  for (const TProcedure& p : kProcedures)
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Parameters), p.Parameters);
}

// The object is held nowhere here, so it belongs to the caller.
qk_vinst::CInstrument* MakeBufferDisplay() { return new CBufferDisplay; }

}  // namespace vi_queue
