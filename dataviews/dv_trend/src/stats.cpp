// Computations over the sample window: the pixel polylines the graph view
// draws (at most one point and one vertical segment per pixel column and
// series), the ten statistics of every series with the layout of the
// statistics table, and the cursor with its moves and reports.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dv_trend/childviews.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "utilkit/list.h"
#include "views/vgr.h"
#include "views/vwin.h"
#include "qk/cp1250.h"

namespace dv_trend {

namespace {
// Copies each text into a zeroed record with at most size - 1 bytes, so every member stays
// zero-terminated and a text that is too long is cut.
TStatsNameRec Rec(const char* key, const char* longName, const char* shortLabel) {
  TStatsNameRec r{};
  std::strncpy(r.key, key, sizeof r.key - 1);
  std::strncpy(r.longName, longName, sizeof r.longName - 1);
  std::strncpy(r.shortLabel, shortLabel, sizeof r.shortLabel - 1);
  return r;
}
}  // namespace

// The position of an entry is its statistic's index: GetStatisticValueIndex returns it and
// GetStatisticValue reads statValues with it. The order must therefore match the st... constants
// that CalcStatisticsValues stores by; a new entry has to go in at the same place in both.
const TStatsNameArr StatsNameArr = {
    Rec("range", "Rozsah"_cz, "Rozsah"_cz),
    Rec("sum", "Součet"_cz, "Součet"_cz),
    Rec("arithmetic_average", "Aritmetický průměr"_cz, "Průměr"_cz),
    Rec("minimum", "Minimální hodnota"_cz, "Minimum"_cz),
    Rec("maximum", "Maximální hodnota"_cz, "Maximum"_cz),
    Rec("span", "Variační rozpětí"_cz, "Rozpětí"_cz),
    Rec("dispersion", "Rozptyl"_cz, "Rozptyl"_cz),
    Rec("standard_deviation", "Směrodatná odchylka"_cz, "Směr. odch."_cz),
    Rec("average_deviation", "Průměrná odchylka"_cz, "Prům. odch."_cz),
    Rec("relative_deviation", "Relativní prům. odchylka"_cz, "Rel. odch."_cz),
};

namespace {

// Start values of a column's minimum and maximum: any real y replaces both at the first min/max.
// The y function in CalcTrendLines also uses these two extremes as its limits for values that
// don't fit 32 bits.
constexpr std::int32_t kNoMinY = 0x7FFFFFFF;
constexpr std::int32_t kNoMaxY = -0x7FFFFFFF - 1;
constexpr DWORD kGrowBy = 16;

// Appends to a malloc-style array that may start as nullptr with zero capacity, growing it by
// kGrowBy items. CalcTrendLines releases these arrays with std::free, so they must not come from
// new, and T must be movable by a plain byte copy. The item must not lie inside the array, since
// realloc may move it.
template <class T>
void Add(T*& array, DWORD& count, DWORD& capacity, const T& item) {
  if (count == capacity) {
    const DWORD grown = capacity + kGrowBy;
    T* bigger = static_cast<T*>(std::realloc(array, sizeof(T) * grown));
    if (bigger == nullptr) std::abort();
    array = bigger;
    capacity = grown;
  }
  array[count++] = item;
}

}  // namespace

// Rebuilds the points and segments of every plot from its samples. Needed whenever the window's
// samples, the graph's size or a plot's scale change. Hidden plots and plots without values end up
// with empty arrays.
void CTrendViewer::CalcTrendLines() {
  if (plots == nullptr || plotCount == 0) return;
  const std::int32_t w = graphView != nullptr ? graphView->Rect.w : 0;
  const std::int32_t h = graphView != nullptr ? graphView->Rect.h : 0;
  // Maps a value to a pixel row, with y growing downwards: the offset lands on h and offset +
  // scale on -1. With h = 99, offset 0 and scale 50, the value 25 gives 99 - 100 / 50 * 25 = 49.
  auto y = [h](const TPlot& p, double v) -> std::int32_t {
    if (p.scale == 0.0) return h;
    const double r = double(h) - (double(h) + 1.0) / p.scale * (v - p.offset);
    // Written as a negated range test so that NaN falls in here too; converting NaN or an
    // out-of-range double to an integer would be undefined. NaN ends at the lower limit, as r > 0
    // is false for it.
    if (!(r > -2147483648.0 && r < 2147483647.0)) return r > 0 ? 0x7FFFFFFF : kNoMaxY;
    return std::int32_t(r);
  };
  for (DWORD i = 0; i < plotCount; ++i) {
    TPlot& p = plots[i];
    std::free(p.points);
    std::free(p.segments);
    p.points = nullptr;
    p.segments = nullptr;
    p.pointCount = p.pointCapacity = p.segmentCount = p.segmentCapacity = 0;
    if (p.hidden || p.values == nullptr) continue;
    p.prevY = y(p, p.values[0]);
    p.minY = kNoMinY;
    p.maxY = kNoMaxY;
  }
  // One sample makes no line, and graphLength - 1 is the divisor below.
  if (graphLength < 2) return;
  std::int32_t previous = 0;
  bool collapsed = false;
  const DWORD n = std::min(samplesRead, windowLength_);
  for (DWORD j = 1; j < n; ++j) {
    // Columns are spread over graphLength, not over the samples read, so a partly filled window
    // takes only the left part of the graph. With w = 5 and graphLength = 9 the samples 1 to 4
    // fall in columns 0, 1, 1 and 2. The product is formed in 64 bits to avoid overflow.
    const std::int32_t x = std::int32_t(std::int64_t(j) * (w - 1) / std::int64_t(graphLength - 1));
    const bool same = x == previous;
    for (DWORD i = 0; i < plotCount; ++i) {
      TPlot& p = plots[i];
      if (p.hidden || p.values == nullptr) continue;
      p.curY = y(p, p.values[j]);
      // A run of samples sharing a column is gathered in minY and maxY, and the first sample of
      // the next column still joins it. In the example above, samples 3 and 4 give one segment in
      // column 2, and the point there lies midway between their extremes.
      if (same || collapsed) {
        p.minY = std::min(p.minY, p.curY);
        p.maxY = std::max(p.maxY, p.curY);
        // The sum needs 64 bits because both extremes may sit at the 32-bit limits.
        p.curY = std::int32_t((std::int64_t(p.minY) + p.maxY) / 2);
      }
    }
    if (same) {
      collapsed = true;
    } else {
      for (DWORD i = 0; i < plotCount; ++i) {
        TPlot& p = plots[i];
        if (p.hidden || p.values == nullptr) continue;
        if (collapsed) Add(p.segments, p.segmentCount, p.segmentCapacity, TSegment32{x, p.minY, p.maxY});
        // The first sample's point opens the line in column 0, also when
        // that column collapsed several samples.
        if (p.pointCount == 0) Add(p.points, p.pointCount, p.pointCapacity, TPoint32{0, p.prevY});
        Add(p.points, p.pointCount, p.pointCapacity, TPoint32{x, p.curY});
        p.prevY = p.curY;
        p.minY = kNoMinY;
        p.maxY = kNoMaxY;
      }
      collapsed = false;
    }
    previous = x;
  }
}

// Refreshes the table layout first, then the numbers. The deviations need the average, hence two
// passes over the samples. Samples 2, 4 and 6 give sum 12, average 4, span 4, dispersion 8/3 and
// average deviation 4/3.
void CTrendViewer::CalcStatisticsValues() {
  CalcStatisticsColumn();
  const bool shown = (content & ctStatistics) != 0;
  for (DWORD i = 0; plots != nullptr && i < plotCount; ++i) {
    double* v = plots[i].statValues;
    // With the statistics switched off or no samples present, all values are marked as missing.
    // This also keeps n above zero for the divisions and makes x[0] readable.
    if (!shown || samplesRead == 0 || windowLength_ == 0 || plots[i].values == nullptr) {
      std::fill(v, v + kStatCount, kNoStatValue);
      continue;
    }
    const double* x = plots[i].values;
    const DWORD n = std::min(samplesRead, windowLength_);
    double sum = 0, mn = x[0], mx = x[0];
    for (DWORD k = 0; k < n; ++k) {
      sum += x[k];
      mn = std::min(mn, x[k]);
      mx = std::max(mx, x[k]);
    }
    const double avg = sum / n;
    double sq = 0, ab = 0;
    for (DWORD k = 0; k < n; ++k) {
      sq += (x[k] - avg) * (x[k] - avg);
      ab += std::fabs(x[k] - avg);
    }
    v[stRange] = n;
    v[stSum] = sum;
    v[stAverage] = avg;
    v[stMinimum] = mn;
    v[stMaximum] = mx;
    v[stSpan] = mx - mn;
    v[stDispersion] = sq / n;
    v[stStandardDeviation] = std::sqrt(sq / n);
    v[stAverageDeviation] = ab / n;
    // The ratio has no meaning for an average of zero, so the missing mark is stored instead.
    v[stRelativeDeviation] = avg != 0.0 ? (ab / n) / avg : kNoStatValue;
  }
  if (shown && statsScroller != nullptr) statsScroller->InvalidateView();
}

// Measures the table from the current font: a column is as wide as the wider of its heading and a
// sample of stats[i].width digits, plus 8 pixels. Hidden columns get a pixelWidth too but don't
// count in statsWidth.
void CTrendViewer::CalcStatisticsColumn() {
  vgr::HFONT font = PGContext != nullptr && PGContext->Font != nullptr ? PGContext->Font : vgr::DefaultFont();
  const std::int32_t row = vgr::GetTextD(font) + 8;
  // The wider of the two glyphs serves as the sample, so that neither digits nor asterisks overrun
  // the column.
  const char* glyph = vgr::GetCharW(font, '*') < vgr::GetCharW(font, '9') ? "9" : "*";
  statsWidth = 0;
  for (DWORD i = 0; i < kStatCount; ++i) {
    std::string sample;
    for (DWORD k = 0; k < std::min<DWORD>(stats[i].width, 255); ++k) sample += glyph;
    const std::int32_t a = vgr::GetTextW2(font, DWORD(sample.size()), sample.data());
    const std::int32_t b = vgr::GetTextW(font, sizeof stats[i].label - 1, stats[i].label);
    stats[i].pixelWidth = std::max(a, b) + 8;
    if (statsVisible & (1u << i)) statsWidth += stats[i].pixelWidth;
  }
  std::int32_t widest = 0, shownSeries = 0;
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    if (s->status & ssInvisible) continue;
    widest = std::max(widest, vgr::GetTextW(font, sizeof s->label - 1, s->label));
    ++shownSeries;
  }
  statsLabelWidth = widest + 10;
  // One heading row with 2 extra pixels and one row per visible series: a text height of 12 makes
  // rows of 20, and three series make 22 + 60 = 82.
  statsHeight = row + 2 + row * shownSeries;
  statsWidth += statsLabelWidth;
  if (statsSheet != nullptr) {
    statsSheet->NewRect({0, 0, statsWidth + 16, statsHeight + 16});
    if (statsScroller != nullptr) {
      statsScroller->SetExtent(statsWidth + 16, statsHeight + 16);
      statsScroller->SetSteps(8, 8);
    }
  }
}

void CTrendViewer::SetMaxSheetRect() {
  CalcStatisticsColumn();
  if (splitBar != nullptr && statsScroller != nullptr && statsSheet != nullptr) {
    // The table gets at most about the lower half of the viewer. With a height of 400, a sheet of
    // 98 starts at 302, while one of 300 starts at 200 and has to be scrolled.
    const std::int32_t top = std::max(Rect.h / 2, Rect.h - statsSheet->Rect.h);
    statsScroller->Rect.y = top;
    splitBar->Rect.y = top - splitBar->Rect.h;
  }
  NewRect(Rect);
}

// keyHigh is the highest index of the key's buffer, not its length, so up to keyHigh + 1 bytes are
// examined. An unknown key sets index to kStatCount, which is no valid position.
bool CTrendViewer::GetStatisticValueIndex(DWORD keyHigh, const char* key, DWORD& index) {
  const std::string k = key != nullptr ? std::string(key, ::strnlen(key, std::size_t(keyHigh) + 1)) : "";
  for (DWORD i = 0; i < kStatCount; ++i)
    if (k == StatsNameArr[i].key) {
      index = i;
      return true;
    }
  index = kStatCount;
  return false;
}

bool CTrendViewer::GetStatisticValue(DWORD nameHigh, const char* name, DWORD keyHigh, const char* key,
                                     double& value) {
  value = 0.0;
  if (plots == nullptr || name == nullptr) return false;
  const std::string n(name, ::strnlen(name, std::size_t(nameHigh) + 1));
  DWORD at = 0;
  bool found = false;
  // The series list and the plots array run in parallel, so the position in the list is the index
  // of the plot.
  for (vlist::CListElem* e = series.first; e != nullptr && at < plotCount; e = e->next, ++at)
    if (n == static_cast<CSerieDescriptor*>(e)->itemName) {
      found = true;
      break;
    }
  DWORD index = 0;
  if (!found || !GetStatisticValueIndex(keyHigh, key, index)) return false;
  // CalcStatisticsValues fills in numbers only while ctStatistics is set, so the bit is raised for
  // the calculation and then taken back. The result may still be kNoStatValue, with true returned,
  // when there are no samples.
  if ((content & ctStatistics) == 0) {
    content |= ctStatistics;
    CalcStatisticsValues();
    content &= ~ctStatistics;
  }
  value = plots[at].statValues[index];
  return true;
}

// --- The cursor ---------------------------------------------------------------------------------

namespace {
void Notify(view::CEventHandler* target) {
  if (target != nullptr) view::CEventHandler::Send(target, vcore::evBroadcast, cmCursorMoved);
}
}  // namespace

// Without samples the cursor stays off whatever was asked. Switching it on puts it in the middle
// of the samples read, for example at 50 of 101.
void CTrendViewer::SetCursor(bool show) {
  if (show == showCursor) return;
  if (stamps != nullptr && samplesRead > 0) {
    showCursor = show;
    if (show) cursorPos = samplesRead / 2;
  } else {
    showCursor = false;
  }
  UpdateMenu();
  if (graphView != nullptr) graphView->InvalidateView();
  InvalidateView();
}

// One sample or one page to the left (right): within the window the cursor
// moves, at its edge the window shifts; past the archive's end a beep.
void CTrendViewer::MoveCursor(bool page, bool right) {
  if (!showCursor) return;
  auto shift = [this, right] { return right ? ReadNextData() : ReadPrevData(); };
  bool shifted = false;
  if (page) {
    // A page is up to graphLength single shifts, ending early at the first that fails. cursorPos
    // itself isn't changed here.
    DWORD shifts = 0;
    while (shifts < graphLength && shift()) ++shifts;
    shifted = shifts > 0;
  } else if (!right && cursorPos > 0) {
    StepCursor(cursorPos - 1);
    Notify(notifyTarget);
    return;
  } else if (right && cursorPos + 1 < samplesRead) {
    StepCursor(cursorPos + 1);
    Notify(notifyTarget);
    return;
  } else {
    shifted = shift();
    if (!shifted) vwin::MessageBeep();
  }
  if (page && !shifted) vwin::MessageBeep();
  // A shift brings other samples into the window, so lines and statistics must be recalculated
  // before painting. Steps inside the window returned earlier and need neither.
  if (shifted) {
    CalcTrendLines();
    CalcStatisticsValues();
  }
  InvalidateView();
  Notify(notifyTarget);
}

// The position must already lie within the samples read: the callers check or clamp it. Notifying
// the target is also left to them.
void CTrendViewer::StepCursor(DWORD position) {
  auto* graph = dynamic_cast<CTrendGraphView*>(graphView);
  // The stamp's box and the line are drawn over what is shown in
  // exclusive-or (drawn again at the old place they go), the values column
  // is painted anew; without a context the areas are painted again.
  if (graph == nullptr || !InitGC()) {
    cursorPos = position;
    if (graphView != nullptr) graphView->InvalidateView();
    if ((content & ctTimeAxis) != 0) InvalidateArea(xAxisRect);
    if ((content & ctValues) != 0) InvalidateArea(valuesRect);
    return;
  }
  // The order matters: the first pass must run with the old cursorPos to erase, the second with
  // the new one to draw. Changing cursorPos earlier would leave the old marks on the screen.
  PaintCursorValues();
  DoneGC();
  graph->RedrawCursor();
  cursorPos = position;
  graph->RedrawCursor();
  if (InitGC()) {
    PaintCursorValues();
    DoneGC();
  }
  // The values column reaches the viewer's edge, where its frame lies.
  if ((content & ctValues) != 0 && InitGCRect({valuesRect.x, valuesRect.y, valuesRect.width, valuesRect.height})) {
    PaintValues();
    PaintViewSelect();
    DoneGC();
  }
}

void CTrendViewer::MoveCursorToLeft(bool page) { MoveCursor(page, false); }
void CTrendViewer::MoveCursorToRight(bool page) { MoveCursor(page, true); }

void CTrendViewer::MoveCursorToXPos(std::int32_t x) {
  if (!showCursor || samplesRead == 0 || graphLength < 2) return;
  const std::int32_t w = graphView != nullptr ? graphView->Rect.w : 0;
  const double step = double(w - 1) / double(graphLength - 1);
  if (step == 0.0) return;
  // Half a step is added so that the nearest sample wins. With w = 101 and graphLength = 11 the
  // step is 10 pixels: x = 34 gives sample 3, x = 35 gives sample 4.
  double p = std::floor((x + step / 2) / step);
  p = std::clamp(p, 0.0, double(samplesRead - 1));
  const DWORD pos = DWORD(p);
  // Mouse moves within the same sample cause neither a redraw nor a notification.
  if (pos == cursorPos) return;
  StepCursor(pos);
  Notify(notifyTarget);
}

// Returns the value and stamp under the cursor for the first series of that name. On false the
// three outputs are left untouched; a series without values reports 0.0 with true.
bool CTrendViewer::GetCursorValue(DWORD nameHigh, const char* name, std::int32_t& date, std::int32_t& time,
                                  double& value) {
  if (!showCursor || plots == nullptr || name == nullptr || stamps == nullptr || cursorPos >= windowLength_) return false;
  const std::string n(name, ::strnlen(name, std::size_t(nameHigh) + 1));
  DWORD at = 0;
  for (vlist::CListElem* e = series.first; e != nullptr && at < plotCount; e = e->next, ++at)
    if (n == static_cast<CSerieDescriptor*>(e)->itemName) {
      value = plots[at].values != nullptr ? plots[at].values[cursorPos] : 0.0;
      date = stamps[cursorPos].date;
      time = stamps[cursorPos].time;
      return true;
    }
  return false;
}

}  // namespace dv_trend
