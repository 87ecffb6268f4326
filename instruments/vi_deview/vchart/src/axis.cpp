// The Y axes: description, value mapping, automatic range, label room,
// captions and the axis list.
#include "vchart/axis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "qk/cp1250.h"
#include "qk_main/profiling.h"
#include "vchart/records.h"
#include "vchtool/chtool.h"
#include "views/vview.h"

namespace vchart {

namespace {

// The core's measurement of value-to-pixel scaling.
constexpr qk_main::TMeasuredValue kValueScaling = 3;
constexpr qk::DWORD kValueMeasureOwner = 0x43485241;
constexpr const char* kCaptionPrefix = "Osa: ";
constexpr DWORD kLabelHigh = 127;
// Pixels per major step above which the increment is made finer, the
// bound of the second step, and the fewest pixels per step.
constexpr INT kMajorTooWide = 60;
constexpr INT kMajorStillWide = 40;
constexpr INT kStepTooNarrow = 10;

const char* CaptionNumberPrefix() { return "č. "_cz; }

// trunc(v x scale) within the 32-bit positions; a value that is not a
// number has no position of its own (the caller gives the bottom).
bool Position(double v, double scale, INT& out) {
  // Truncation goes toward zero, so 2.9 gives 2 and -2.9 gives -2. The not-a-number check also
  // catches infinity times a zero scale; in that case out keeps its old value and the caller must
  // supply one.
  const double p = std::trunc(v * scale);
  if (std::isnan(p)) return false;
  // The limits are tested on the double first, because converting an out-of-range double to a
  // 32-bit integer is undefined.
  out = p >= double(INT32_MAX) ? INT32_MAX : p <= double(INT32_MIN) ? INT32_MIN : INT(p);
  return true;
}

// Whole pixels taken by one step: length 200, span 100 and step 10 give 20. The span must not be
// 0, which callers check beforehand; its sign does not matter.
INT PixelsPer(INT length, double span, double step) { return INT(std::trunc(length / std::fabs(span) * step)); }

}  // namespace

CAxis::CAxis() { SetDefaults(); }

// The visible defaults set here must agree with the values IsDefault compares. View is just
// cleared, not deleted; ReleaseViews is what deletes it. The gathered data range is left to
// ResetDataRange.
void CAxis::SetDefaults() {
  Flags = 1;
  FirstSeries = nullptr;
  View = nullptr;
  Visible = 1;
  Name[0] = Label[0] = Units[0] = 0;
  RangeFrom = 0.0;
  RangeTo = 100.0;
  LowLimit = 25.0;
  HighLimit = 75.0;
  std::fill(std::begin(RangeConstants), std::end(RangeConstants), -1);
  Decimals = 2;
  DecimalsConstant = -1;
  ScaleType = kScaleLinear;
  MajorIncrement = 10.0;
  MinorIncrement = 1.0;
  IncrementConstants[0] = IncrementConstants[1] = -1;
  FurtherReal = 1.0;
  Magnitude = 1;
  Scale = 1.0;
  Offset = 0;
}

// Scale, Offset and Magnitude are left out, so an axis that has merely been laid out still counts
// as default. Exact comparison of doubles works here because SetDefaults assigns the same
// literals.
bool CAxis::IsDefault() const {
  return Visible == 1 && Name[0] == 0 && Label[0] == 0 && Units[0] == 0 && ScaleType == kScaleLinear &&
         Decimals == 2 && RangeFrom == 0.0 && RangeTo == 100.0 && LowLimit == 25.0 && HighLimit == 75.0 &&
         MajorIncrement == 10.0 && MinorIncrement == 1.0;
}

// Copies the description and the mapping, but not View, FirstSeries or the gathered data range.
// The target therefore keeps its own view and its own chain of series, which CopyPairwise depends
// on.
void CAxis::CopyTo(CAxis& o) const {
  o.Flags = Flags;
  o.Visible = Visible;
  vchtool::SetText(o.Name, Name);
  vchtool::SetText(o.Label, Label);
  vchtool::SetText(o.Units, Units);
  o.RangeFrom = RangeFrom;
  o.RangeTo = RangeTo;
  o.LowLimit = LowLimit;
  o.HighLimit = HighLimit;
  o.MajorIncrement = MajorIncrement;
  o.MinorIncrement = MinorIncrement;
  o.Decimals = Decimals;
  std::copy(std::begin(RangeConstants), std::end(RangeConstants), o.RangeConstants);
  o.DecimalsConstant = DecimalsConstant;
  o.IncrementConstants[0] = IncrementConstants[0];
  o.IncrementConstants[1] = IncrementConstants[1];
  o.ScaleType = ScaleType;
  o.FurtherReal = FurtherReal;
  o.Magnitude = Magnitude;
  o.Scale = Scale;
  o.Offset = Offset;
}

// The result is the scaled value without Offset. A caller adds it to Offset, or subtracts it from
// Offset when the axis was laid out with invert. With Scale 2 the value 50 gives 100.
INT CAxis::ValueToPos(double value) const {
  qk_main::StartSingleMeasuring(kValueScaling, kValueMeasureOwner);
  const bool log = ScaleType == kScaleLog;
  INT pos = 0;
  if (std::isnan(value) || !Position(log ? vchtool::Log10Pos(value) : value, Scale, pos)) {
    // Not a number: the bottom of the axis.
    if (!Position(log ? vchtool::Log10Pos(RangeFrom) : RangeFrom, Scale, pos)) pos = 0;
  }
  // This closes the measurement opened at the top with the same number and owner, so a new early
  // return between the two would leave it open.
  qk_main::StopSingleMeasuring(true, kValueScaling, kValueMeasureOwner);
  return pos;
}

// Sets Scale and Offset so that RangeFrom falls on the start of the axis. With RangeFrom 50 and
// Scale 2, Offset is -100 and 50 x 2 - 100 = 0. Inverted with length 200, Offset is 300 and 300 -
// 50 x 2 = 200, the far end, so positions then run downward from Offset.
void CAxis::Layout(INT length, bool invert) {
  const INT len = std::abs(length);
  if (ScaleType == kScaleLog) {
    // The logarithmic mapping starts no lower than 1 and ends no lower than 10. Just the local
    // exponents are raised; RangeFrom and RangeTo stay as they were.
    const double lo = vchtool::Log10Pos(std::max(RangeFrom, 1.0));
    double hi = vchtool::Log10Pos(std::max(RangeTo, 10.0));
    // An empty or reversed span is widened to one decade, so the scale is never computed from a
    // zero difference. Written as a negation, the test also catches values that are not numbers.
    if (!(hi > lo)) hi = lo + 1;
    Scale = vchtool::PixelsPerUnit(len, lo, hi);
    Position(lo, Scale, Offset);
    Offset = -Offset;
  } else {
    Scale = vchtool::PixelsPerUnit(len, RangeFrom, RangeTo);
    Position(RangeFrom, Scale, Offset);
    Offset = -Offset;
  }
  if (invert) Offset = length - Offset;
  // A view without length gets a neutral factor instead of the quotient computed above.
  if (length == 0) Scale = 1.0;
}

// Derives the range, the increments and the mapping from the data extremes. The flags choose what
// may change: an end or an increment whose bit is missing keeps its value but still takes part in
// the calculation. The range must be settled first, since the increments depend on the span and
// Scale and Offset on both ends.
void CAxis::AutoRange(double dataMin, double dataMax, DWORD flags, INT length, bool invert) {
  const bool low = (flags & kRangeLow) != 0, high = (flags & kRangeHigh) != 0;
  const bool tens = (flags & kRangeTens) != 0;
  if (ScaleType == kScaleLog) {
    // A logarithmic axis cannot show negative data, so the whole axis stays untouched, mapping
    // included.
    if (dataMin < 0) return;
    // In this branch hi and lo are exponents of ten, not values. With kRangeTens the ends are
    // fixed at 0 and 2, that is a range of 1 to 100, whatever the data.
    double hi = high ? (tens ? 2.0 : vchtool::DecadeExponent(true, dataMax)) : vchtool::Log10Pos(RangeTo);
    double lo = low ? (tens ? 0.0 : vchtool::DecadeExponent(false, dataMin)) : vchtool::Log10Pos(RangeFrom);
    // When the span collapses, one decade is opened at the end that is allowed to move, the upper
    // one first. If neither end may move, the exponents stay as they are.
    if (!(hi > lo)) {
      if (high) {
        hi = lo + 1;
      } else if (low) {
        lo = hi - 1;
      }
    }
    if (high) RangeTo = std::pow(10.0, hi);
    if (low) RangeFrom = std::pow(10.0, lo);
    Scale = vchtool::PixelsPerUnit(length, lo, hi);
    Position(lo, Scale, Offset);
    Offset = -Offset;
    if (flags & kRangeMajor) MajorIncrement = 10;
    if (flags & kRangeMinor) MinorIncrement = 10;
    // On this scale the increment is a factor. The upper end is pushed to a whole number of
    // factors above RangeFrom: from 5 with factor 10, an end of 1000 becomes 5000. A factor above
    // 1 and a positive start are what let the loop finish.
    if (high && MajorIncrement > 1 && RangeFrom > 0) {
      double v = RangeFrom;
      while (v < RangeTo) v *= MajorIncrement;
      RangeTo = v;
    }
    if (invert) Offset = length - Offset;
    return;
  }
  // m is the decimal exponent that later sets the size of the major step. It starts as the larger
  // exponent of the two extremes and is taken again whenever rounding an end changes its size.
  const INT eHi = vchtool::DigitExponent(std::fabs(dataMax));
  const INT eLo = vchtool::DigitExponent(std::fabs(dataMin));
  INT m = std::max(eHi, eLo);
  INT e1 = eHi;
  if (tens) {
    if (high) {
      RangeTo = 0;
      if (dataMax > 0) {
        // Rounds up to the next ten, and an exact ten moves on as well: 37 gives 40, and 40 gives
        // 50. Data that is not above zero leaves the end at 0.
        RangeTo = 10 * std::trunc(std::trunc(dataMax + 10) / 10);
        // Without kRangeNoCap the upper end stops at 100, so data reaching 250 still gives 100.
        if (!(flags & kRangeNoCap)) RangeTo = std::min(RangeTo, 100.0);
      }
      e1 = vchtool::DigitExponent(RangeTo);
      if (e1 > eLo) m = e1;
    }
    if (low) {
      RangeFrom = 0;
      // The mirror of the upper end: -37 gives -40. The limit of -100 applies here whatever
      // kRangeNoCap says, and data without negative values starts at 0.
      if (dataMin < 0) RangeFrom = -std::min(100.0, 10 * std::trunc(std::trunc(std::fabs(dataMin) + 10) / 10));
      const INT e2 = vchtool::DigitExponent(std::fabs(RangeFrom));
      if (e1 <= e2) m = e2;
    }
  } else {
    // The rounding unit is one order below m, except that for m of 1 or less it is the order
    // itself: m = 2 and m = 1 both give 10, m = 0 gives 1.
    const double step = m > 1 ? std::pow(10.0, m - 1) : std::pow(10.0, m);
    // For an extremely small exponent the power underflows to 0, and the divisions below would
    // then be by zero.
    if (step != 0) {
      if (high) {
        // Truncation rounds toward zero, so a positive maximum can end up below the data and is
        // then moved one unit up. With unit 10, 234 first gives 230 and then 240; -234 gives -230,
        // which already covers it.
        RangeTo = std::trunc(dataMax / step) * step;
        if (RangeTo < dataMax) {
          RangeTo = std::trunc((dataMax + step) / step) * step;
          // Rounding up can add a digit, as when 99.5 becomes 100, so the exponent is taken again
          // from the rounded end.
          e1 = vchtool::DigitExponent(std::fabs(RangeTo));
          if (e1 > eLo) m = e1;
        }
      }
      if (low) {
        RangeFrom = std::trunc(dataMin / step) * step;
        // Here it is the negative minimum that truncation pulls inside the data: with unit 10,
        // -234 gives -230 and is then moved to -240.
        if (RangeFrom > dataMin) {
          RangeFrom = std::trunc((dataMin - step) / step) * step;
          const INT e2 = vchtool::DigitExponent(std::fabs(RangeFrom));
          if (e1 <= e2) m = e2;
        }
      }
    }
  }
  Magnitude = m;
  const double span = RangeTo - RangeFrom;
  if (flags & kRangeMajor) {
    // One order below the magnitude for positive m, the order itself for negative m: m = 2 gives
    // 10, m = -2 gives 0.01.
    double major = m == 0 ? 1.0 : m > 0 ? std::pow(10.0, m - 1) : std::pow(10.0, m);
    if (span != 0) {
      INT k = PixelsPer(length, span, major);
      // Halving and then multiplying by 0.4 takes 10 to 5 and then 2. Over a span of 100, length
      // 800 gives 80 pixels, so the step becomes 5 with 40 pixels and stays; length 900 leaves 45
      // pixels at 5, so it becomes 2.
      if (k > kMajorTooWide) {
        major *= 0.5;
        if (PixelsPer(length, span, major) > kMajorStillWide) major *= 0.4;
      } else {
        // Steps that are too dense double until they span 10 pixels. The guard ends the loop when
        // doubling cannot help, for example with a length of 0, where k stays 0.
        for (int guard = 0; k < kStepTooNarrow && guard < 64; ++guard) {
          major *= 2;
          k = PixelsPer(length, span, major);
        }
      }
    }
    MajorIncrement = major;
  }
  if (flags & kRangeMinor) {
    // Tries five, then four parts per major step, and settles for two without testing the width
    // again. At 4 pixels per unit and a major step of 10, a fifth takes 8 pixels and is refused,
    // while a quarter takes 10 and is kept.
    MinorIncrement = MajorIncrement / 5;
    if (span != 0 && PixelsPer(length, span, MinorIncrement) < kStepTooNarrow) {
      MinorIncrement = MajorIncrement / 4;
      if (PixelsPer(length, span, MinorIncrement) < kStepTooNarrow) MinorIncrement = MajorIncrement / 2;
    }
  }
  Scale = vchtool::PixelsPerUnit(length, RangeFrom, RangeTo);
  Position(RangeFrom, Scale, Offset);
  Offset = -Offset;
  if (invert) Offset = length - Offset;
}

// Gives the room needed across the axis: the title's line, the value labels and the ticks, with 2
// pixels added to each. A hidden axis returns false with room 0. A null style falls back to
// default fonts.
bool CAxis::MeasureLabels(const TAxisStyle* style, INT direction, INT& room) const {
  room = 0;
  if (Visible == 0) return false;
  const vgr::HFONT valueFont = style != nullptr ? style->ValueFont : vgr::DefaultFont();
  const vgr::HFONT labelFont = style != nullptr ? style->LabelFont : vgr::DefaultFont();
  if (Label[0] != 0) room = vgr::GetTextD(labelFont) + 2;
  char from[kLabelHigh + 1] = {}, to[kLabelHigh + 1] = {};
  bool ok = false;
  vchtool::RealToText(Decimals, false, RangeFrom, true, true, kLabelHigh, from, ok);
  vchtool::RealToText(Decimals, false, RangeTo, true, true, kLabelHigh, to, ok);
  // Along a horizontal scale the labels cost one text height. Beside a vertical one they cost the
  // width of the wider range end; the labels in between are not measured.
  if (direction == kAxisAcross) {
    room += vgr::GetTextD(valueFont);
  } else {
    room += std::max(vgr::GetTextW(valueFont, kLabelHigh, from), vgr::GetTextW(valueFont, kLabelHigh, to)) + 2;
  }
  room += TickLength(style) + 2;
  return true;
}

// Builds for example "Osa: Teplota (T1)". An axis without a label shows its number instead, as in
// "Osa: č. 2 (T1)", and the brackets are dropped when Name is empty. high bounds the text in every
// append.
void CAxis::GetCaption(INT number, DWORD high, char* text) const {
  rtbase::StrAssign(high, text, vchtool::kTextHigh, kCaptionPrefix);
  if (Label[0] != 0) {
    rtbase::StrAppend(high, text, sizeof Label - 1, Label);
  } else {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", number);
    rtbase::StrAppend(high, text, vchtool::kTextHigh, CaptionNumberPrefix());
    rtbase::StrAppend(high, text, vchtool::kTextHigh, digits);
  }
  if (Name[0] != 0) {
    rtbase::StrAppend(high, text, vchtool::kTextHigh, " (");
    rtbase::StrAppend(high, text, sizeof Name - 1, Name);
    rtbase::StrAppend(high, text, vchtool::kTextHigh, ")");
  }
}

// Both ends must have left the values ResetDataRange puts there, so an axis whose series brought
// no data is told apart from one with a real range.
bool CAxis::HasDataRange() const { return DataMinimum != DBL_MAX && DataMaximum != -DBL_MAX; }

void CAxis::ResetDataRange() {
  // The minimum starts at the largest double and the maximum at the lowest, so the first value
  // compared against them replaces both.
  DataMinimum = DBL_MAX;
  DataMaximum = -DBL_MAX;
}

bool IsLogAxis(const CAxis* axis) { return axis != nullptr && axis->ScaleType == kScaleLog; }

// Returns the longest tick the style asks for, which is the room both measuring and painting keep
// free. The bits are tested from the longest down: style 0x3, major and minor ticks together,
// gives 6, not 4. No style counts as 6.
INT TickLength(const TAxisStyle* style) {
  if (style == nullptr) return 6;
  if (style->TickStyle & 0x8) return 11;
  if (style->TickStyle & 0x5) return 6;
  if (style->TickStyle & 0x2) return 4;
  return 0;
}

// Positions count from 0. Out is null whenever the result is false, including when the chain ends
// sooner than count promises.
bool GetListItem(vlist::CList& list, DWORD position, vlist::CListElem*& out) {
  out = nullptr;
  if (position >= list.count) return false;
  vlist::CListElem* e = list.first;
  for (DWORD i = 0; i < position && e != nullptr; ++i) e = e->next;
  out = e;
  return e != nullptr;
}

// --- The axis list -----------------------------------------------------------------

CAxisList::~CAxisList() { Clear(); }

void CAxisList::Clear() {
  vlist::CListElem* e = first;
  while (e != nullptr) {
    // The successor is read before the delete because the link is part of the axis being deleted.
    vlist::CListElem* next = e->next;
    delete AxisOf(e);
    e = next;
  }
  Reset();
}

// Copies as far as the shorter list reaches; surplus axes on either side are neither added,
// removed nor changed.
void CAxisList::CopyPairwise(CAxisList& other) {
  for (vlist::CListElem *a = first, *b = other.first; a != nullptr && b != nullptr; a = a->next, b = b->next) {
    AxisOf(a)->CopyTo(*AxisOf(b));
  }
}

void CAxisList::CopyTo(CAxisList& other) {
  // Without this check a list copied onto itself would delete its own axes before reading them.
  if (&other == this) return;
  other.Clear();
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    // A copy starts from the defaults, so it has no view and no series until someone attaches
    // them. The receiving list deletes it in its Clear.
    auto* copy = new CAxis;
    AxisOf(e)->CopyTo(*copy);
    other.Append(copy);
  }
}

// An empty list counts as default, and testing count first keeps first from being used when there
// is none.
bool CAxisList::IsDefault() { return count == 0 || (count == 1 && AxisOf(first)->IsDefault()); }

DWORD CAxisList::CountVisible() {
  DWORD n = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) n += AxisOf(e)->Visible != 0 ? 1 : 0;
  return n;
}

// Starts a walk that NextVisible continues through the shared member current. LastVisible,
// FindAxis, FindByName and Contains can move current as well, so calling them inside such a walk
// makes it go on from another axis.
bool CAxisList::FirstVisible(CAxis*& out) {
  current = first;
  for (; current != nullptr; current = current->next) {
    if (AxisOf(current)->Visible != 0) {
      out = AxisOf(current);
      return true;
    }
  }
  out = nullptr;
  return false;
}

bool CAxisList::NextVisible(CAxis*& out) {
  out = nullptr;
  // Once the walk has run out, current is null and further calls keep returning false until
  // FirstVisible starts again.
  if (current == nullptr) return false;
  for (current = current->next; current != nullptr; current = current->next) {
    if (AxisOf(current)->Visible != 0) {
      out = AxisOf(current);
      return true;
    }
  }
  return false;
}

bool CAxisList::LastVisible(CAxis*& out) {
  out = nullptr;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    if (AxisOf(e)->Visible != 0) out = AxisOf(e);
  }
  // current moves just when a visible axis was found; otherwise it stays where it was.
  if (out != nullptr) current = out;
  return out != nullptr;
}

// On a miss the result is false, yet out is the first axis as a fallback, so callers must look at
// the result to tell a match from the substitute. current changes on a match alone.
bool CAxisList::FindAxis(const char* name, CAxis*& out) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    if (vchtool::TextEqual(AxisOf(e)->Name, name)) {
      out = AxisOf(e);
      current = e;
      return true;
    }
  }
  out = AxisOf(first);
  return false;
}

// Drops FindAxis's fallback, so an unknown name gives null. A match still moves current.
CAxis* CAxisList::FindByName(const char* name) {
  CAxis* a = nullptr;
  return FindAxis(name, a) ? a : nullptr;
}

bool CAxisList::Contains(const char* name) { return FindByName(name) != nullptr; }

// Counts from 0 and includes hidden axes. Unlike FindAxis it leaves current alone, so it can be
// used during a walk.
INT CAxisList::IndexOfAxis(const char* name) {
  INT i = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next, ++i) {
    if (vchtool::TextEqual(AxisOf(e)->Name, name)) return i;
  }
  return -1;
}

std::int32_t CAxisList::OffsetOf(INT i) {
  if (count == 0) return 0;
  // The index wraps around in both directions: with 3 axes, 3 gives 0, and -1 gives a remainder of
  // -1, corrected to 2. The check for an empty list must come first, as the remainder by 0 is
  // undefined.
  INT k = i % INT(count);
  if (k < 0) k += INT(count);
  vlist::CListElem* e = nullptr;
  return GetListItem(*this, DWORD(k), e) ? AxisOf(e)->Offset : 0;
}

// The largest base-ten logarithm among the magnitudes of all range ends, linear axes included, and
// never less than 1.
double CAxisList::MaxDecades() {
  double m = 1.0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const CAxis* a = AxisOf(e);
    m = std::max({m, vchtool::Log10Pos(std::fabs(a->RangeFrom)), vchtool::Log10Pos(std::fabs(a->RangeTo))});
  }
  return m;
}

void CAxisList::LayoutAll(INT length, bool invert) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) AxisOf(e)->Layout(length, invert);
}

// An axis without the automatic flag or without gathered data is skipped and keeps its range and
// mapping. The data range has to be gathered after ResetAutoRanges and before this call.
void CAxisList::ApplyAutoRanges(DWORD flags, INT length, bool invert) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    CAxis* a = AxisOf(e);
    if ((a->Flags & kAxisAutoRange) && a->HasDataRange()) a->AutoRange(a->DataMinimum, a->DataMaximum, flags, length, invert);
  }
}

void CAxisList::ResetAutoRanges() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    if (AxisOf(e)->Flags & kAxisAutoRange) AxisOf(e)->ResetDataRange();
  }
}

INT CAxisList::MeasureAll(const TAxisStyle* style, INT direction) {
  INT total = 0;
  if (count == 0) {
    // An empty list reserves the room of one axis with default settings, so the strip does not
    // vanish.
    CAxis temporary;
    temporary.MeasureLabels(style, direction, total);
    return total;
  }
  const bool stacked = style != nullptr && style->Arrange != 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    INT room = 0;
    if (!AxisOf(e)->MeasureLabels(style, direction, room)) continue;
    // Stacked axes share one strip, so the widest decides; otherwise they stand side by side and
    // add up. Rooms of 40 and 55 give 55 or 95.
    total = stacked ? std::max(total, room) : total + room;
  }
  return total;
}

INT CAxisList::ReserveRoom(const TAxisStyle* style, INT direction, INT length, INT ratio) {
  ReservedRoom = MeasureAll(style, direction);
  // ratio is a percentage of length: 30 of 400 allows 120 pixels, so a need of 150 is cut to 120
  // and a need of 80 stays. The result is also kept in ReservedRoom.
  const INT limit = INT(std::trunc(double(ratio) * length / 100.0));
  if (limit < ReservedRoom) ReservedRoom = limit;
  return ReservedRoom;
}

// The number passed on counts from 1 and includes hidden axes, so an axis keeps its number when
// others are hidden. A null axis or one from another list gets the bare prefix.
void CAxisList::CaptionOf(const CAxis* axis, DWORD high, char* text) {
  INT i = 1;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next, ++i) {
    if (e == axis) {
      axis->GetCaption(i, high, text);
      return;
    }
  }
  rtbase::StrAssign(high, text, vchtool::kTextHigh, kCaptionPrefix);
}

void CAxisList::CaptionOfCurrent(DWORD high, char* text) { CaptionOf(AxisOf(current), high, text); }

namespace {

// The view of a visible axis, or null.
view::CView* ShownView(vlist::CListElem* e) { return AxisOf(e)->Visible != 0 ? AxisOf(e)->View : nullptr; }

}  // namespace

void CAxisList::PlaceViews(INT x, INT y, INT width, INT length, bool stacked) {
  if (!stacked || count < 2) {
    for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
      view::CView* v = ShownView(e);
      if (v == nullptr) continue;
      v->NewRect({x, y, width, length});
      // The next view starts where this one really ends, so the width is read back after NewRect.
      // Hidden axes take no room in this arrangement.
      x += v->Rect.w;
    }
    return;
  }
  const INT n = INT(count);
  // Two pixels separate neighbouring parts: length 302 with 3 axes leaves 298, or 99 each. Hidden
  // axes count too, so their slots stay empty.
  const INT part = INT(std::trunc(double(length - n * 2 + 2) / n));
  INT i = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next, ++i) {
    view::CView* v = ShownView(e);
    if (v == nullptr) continue;
    const INT top = y + i * (part + 2);
    // The last part takes what truncation left over: in a length of 302 the parts start at 0, 101
    // and 202, and the last is 100 long instead of 99.
    v->NewRect({x, top, width, e->next == nullptr ? length - i * (part + 2) : part});
  }
}

void CAxisList::MoveViews(INT dx, INT dy) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    view::CView* v = ShownView(e);
    if (v != nullptr) v->NewRect({v->Rect.x + dx, v->Rect.y + dy, v->Rect.w, v->Rect.h});
  }
}

void CAxisList::RepaintViews() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    view::CView* v = ShownView(e);
    if (v == nullptr) continue;
    v->State &= ~view::sfDisabled;
    v->Show();
  }
}

// The rectangles are passed on unconverted, so view must use the coordinates in which the axis
// views are placed. A null view ends the loop before it starts.
void CAxisList::InvalidateViews(view::CView* view) {
  for (vlist::CListElem* e = first; view != nullptr && e != nullptr; e = e->next) {
    view::CView* v = ShownView(e);
    if (v != nullptr) view->InvalidateRect(v->Rect);
  }
}

void CAxisList::ViewsRect(vcom::CRect& rect) {
  rect = vcom::CRect();
  bool any = false;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    view::CView* v = ShownView(e);
    if (v == nullptr) continue;
    vcom::CRect r;
    r.Init(v->Rect.x, v->Rect.y, v->Rect.w, v->Rect.h);
    // The first rectangle is assigned rather than united with the blank one, so the result does
    // not depend on how Union treats an empty rectangle. Without shown views the blank one is
    // returned.
    if (any) {
      rect.Union(r);
    } else {
      rect = r;
    }
    any = true;
  }
}

// Counts shown views from 1. Too large an n gives the last shown view, and 0 or less gives the
// first; null comes back when none is shown.
view::CView* CAxisList::NthView(INT n) {
  view::CView* found = nullptr;
  INT k = 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    view::CView* v = ShownView(e);
    if (v == nullptr) continue;
    found = v;
    if (++k >= n) break;
  }
  return found;
}

INT CAxisList::ViewPos(INT n, bool horizontal) {
  const view::CView* v = NthView(n);
  return v == nullptr ? 0 : horizontal ? v->Rect.x : v->Rect.y;
}

INT CAxisList::ViewSize(INT n, bool horizontal) {
  const view::CView* v = NthView(n);
  return v == nullptr ? 0 : horizontal ? v->Rect.w : v->Rect.h;
}

// Delivers directly to each shown view, with a new event every time, so nothing a receiver writes
// into its event reaches the next one.
void CAxisList::SendViewEvent(DWORD code) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    view::CView* v = ShownView(e);
    if (v == nullptr) continue;
    vcore::TEvent event;
    event.Kind = kAxisViewEvent;
    event.Code = code;
    event.Target = v;
    v->ReceiveEvent(&event);
  }
}

void CAxisList::SendShowEvent(bool show) { SendViewEvent(show ? kAxisViewShow : kAxisViewHide); }
void CAxisList::SendEvent2003() { SendViewEvent(2003); }
void CAxisList::SendEvent2004() { SendViewEvent(2004); }

void CAxisList::ReleaseViews() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    CAxis* a = AxisOf(e);
    // Hidden axes are included here, unlike in the other view methods, because they may hold a
    // view as well. Done runs before the delete, and clearing the pointer makes a second call
    // harmless.
    if (a->View != nullptr) {
      a->View->Done();
      delete a->View;
    }
    a->View = nullptr;
  }
}

// Drops the pointers without deleting, for views that something else destroys. After this
// ReleaseViews finds nothing to release.
void CAxisList::ForgetViews() {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) AxisOf(e)->View = nullptr;
}

}  // namespace vchart
