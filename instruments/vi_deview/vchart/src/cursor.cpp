// The series' values at the time cursor: from the cursor's date after a
// browse move, and from a pixel column when the cursor follows the mouse.
#include <cfenv>
#include <cmath>

#include "vchart/chart.h"

namespace vchart {

namespace {

// Equal LowY and HighY count as exact whatever the number of values merged; Count decides only
// when the sample spans several pixels.
INT StateOf(const TSample& s) {
  if (s.LowY == s.HighY) return kCursorExact;
  return s.Count > 1 ? kCursorMerged : kCursorSingle;
}

INT StateByCount(const TSample& s) { return s.Count > 1 ? kCursorMerged : kCursorSingle; }

// The factor from a to b of an interpolation, |num / den|; 0 when the
// span is empty.
double Factor(double num, double den) { return den == 0 ? 0.0 : std::fabs(num / den); }

}  // namespace

// For the values 1, 2 and 9 the two middle modes give (1 + 9) / 2 = 5, the others the mean 4. A
// sample with Count 0 falls back to Value, which avoids a division by zero.
double CChart::ModeValue(const TSample& s) const {
  if (Options.ClusteredValues == kClusterExtMid || Options.ClusteredValues == kClusterMid) {
    return (s.Minimum + s.Maximum) / 2;
  }
  return s.Count != 0 ? s.Sum / s.Count : s.Value;
}

// The sum of LowY and HighY is made in 64 bits because it may exceed INT. 100 and 141 give 120,
// the half being cut off.
INT CChart::ModePixel(const CSeries& series, const TSample& s) const {
  const bool mid = Options.ClusteredValues == kClusterExtMid || Options.ClusteredValues == kClusterMid;
  const INT position = mid ? INT((std::int64_t(s.LowY) + s.HighY) / 2) : s.Y;
  return OffsetPos(AxisOffset(series), position);
}

INT CChart::AxisOffset(const CSeries& series) const { return series.YAxis != nullptr ? series.YAxis->Offset : 0; }

// Besides the series it changes the cursor date shared by the whole chart, so a caller looping
// over several series must decide whose date stays.
void CChart::TakeCursorSample(CSeries& series, const TSample& sample) {
  series.CursorState = StateOf(sample);
  series.CursorValue = ModeValue(sample);
  series.CursorPixel = ModePixel(series, sample);
  Browse.CursorDate = sample.End.JulianDate;
}

// Compares each visible series' current sample C with the cursor: a hit takes C itself, a cursor
// before C uses the predecessor B, one after it the successor N. Without interpolate the series
// keeps its former CursorValue, and the pixel is worked out from that. Hidden series are skipped
// and keep their old state.
void CChart::UpdateCursorValues(bool interpolate) {
  if (Series == nullptr) return;
  const INT X = Browse.CursorPixel;
  const double D = Browse.CursorDate;
  for (vlist::CListElem* e = Series->first; e != nullptr; e = e->next) {
    CSeries& s = *static_cast<CSeries*>(e);
    if (s.Visible == 0) continue;
    s.CursorState = kCursorNone;
    double start = 0, end = 0;
    TSample C, B, N;
    if (!s.CursorTimes(start, end) || !s.CursorSamples(C, B, N)) continue;
    const INT offset = AxisOffset(s);
    auto pixelOf = [&](double v) {
      return OffsetPos(offset, s.YAxis != nullptr ? s.YAxis->ValueToPos(v) : 0);
    };
    // Several dates may share a pixel column, so the column alone does not prove a hit.
    if (C.X == X && C.End.JulianDate == D) {
      s.CursorState = StateOf(C);
      s.CursorValue = ModeValue(C);
      s.CursorPixel = ModePixel(s, C);
    } else if (C.X > X || C.End.JulianDate > D) {
      // A neighbour in the same column or with no pixel gives nothing to interpolate with; the
      // state stays kCursorNone.
      if (B.X == C.X || B.Y == vchart_::kNoPixel) continue;
      s.CursorState = StateByCount(C);
      if (interpolate) {
        const double vB = ModeValue(B), vC = ModeValue(C);
        s.CursorValue = vB != vC ? vB + (vC - vB) * Factor(D - B.End.JulianDate, C.End.JulianDate - B.Start.JulianDate)
                                 : vB;
      }
      s.CursorPixel = pixelOf(s.CursorValue);
    } else if (C.X < X || C.End.JulianDate < D) {
      if (N.X == C.X || N.Y == vchart_::kNoPixel) continue;
      s.CursorState = StateByCount(C);
      if (interpolate) {
        const double vC = ModeValue(C), vN = ModeValue(N);
        // If C ends at 10.0 with the value 4 and N starts at 12.0 with 8, the date 10.5 gives the
        // factor 0.25 and the value 5.
        s.CursorValue = vC != vN ? vC + (vN - vC) * Factor(D - C.End.JulianDate, N.Start.JulianDate - C.End.JulianDate)
                                 : vC;
      }
      s.CursorPixel = pixelOf(s.CursorValue);
    }
  }
}

// Finds the two samples around column X, B before and C at or after it, and works out value and
// pixel between them. The chart's cursor date comes from the first series that has such a pair.
void CChart::CursorValuesAt(INT X) {
  // A fault left by earlier arithmetic must not spoil the values here.
  if (std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT) != 0) std::feclearexcept(FE_ALL_EXCEPT);
  if (Series == nullptr) return;
  bool dateMoved = false;
  for (vlist::CListElem* e = Series->first; e != nullptr; e = e->next) {
    CSeries& s = *static_cast<CSeries*>(e);
    if (s.Visible == 0) continue;
    s.CursorState = kCursorNone;
    INT i = -1;
    s.FindPos(X, kPosAtOrAfter, i);
    if (i < 0 || !s.SetCursor(i)) continue;
    TSample C, B;
    if (!s.CursorSample(C) || !s.CursorPredecessor(B)) continue;
    // Outside the two samples there is no value, and the series stays without one.
    if (C.X < X || X < B.X) continue;
    const INT offset = AxisOffset(s);
    const double pB = OffsetPos(offset, B.Y), pC = OffsetPos(offset, C.Y);
    // Two samples in one column would divide by zero; 1 then stands for C.
    const double t = C.X == B.X ? 1.0 : double(X - B.X) / double(C.X - B.X);
    // With B at column 100 and pixel 200, C at 110 and 226, column 104 gives t = 0.4 and the pixel
    // 200 + 10 = 210.
    s.CursorPixel = INT(std::trunc((pC - pB) * t) + pB);
    if (X == B.X || X == C.X) {
      const double kept = Browse.CursorDate;
      TakeCursorSample(s, X == B.X ? B : C);
      // TakeCursorSample has just overwritten the date; once a series has set it, later ones must
      // not move it.
      if (dateMoved) Browse.CursorDate = kept;
      dateMoved = true;
      continue;
    }
    if (!dateMoved) {
      Browse.CursorDate = B.End.JulianDate + (C.Start.JulianDate - B.End.JulianDate) * t;
      dateMoved = true;
    }
    s.CursorState = kCursorSingle;
    // The line between two points is straight in pixels, not in values, on a logarithmic axis, so
    // the value is read back from the pixel: offset 300, scale 50 and pixel 200 give the exponent
    // 2, hence 100, when not vertical. IsLogAxis must be false for a null axis, which is
    // dereferenced next.
    if (IsLogAxis(s.YAxis)) {
      const CAxis& a = *s.YAxis;
      if (a.Scale == 0) {
        s.CursorValue = 0;
      } else {
        const double v = Options.Orientation == kVertical ? (s.CursorPixel - a.Offset) / a.Scale
                                                          : (a.Offset - s.CursorPixel) / a.Scale;
        s.CursorValue = std::pow(10.0, v);
      }
    } else {
      s.CursorValue = B.Value + (C.Value - B.Value) * t;
    }
  }
}

}  // namespace vchart
