// The viewer's layout: the title band, the value axis on the left, the
// percentage axis, the legend and the values column on the right, the time
// axis below the graph and, below the split bar, the statistics table.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"

namespace dv_trend {

namespace {

// Spare pixels added to the measured text width of a column, and to the height of the time axis.
constexpr std::int32_t kAxisMargin = 8;
constexpr std::int32_t kLegendMarker = 16;
constexpr char kPercentUnit[] = "[%]";
constexpr char kHundred[] = "100";

// GetTextW takes the highest index, not the length, so an empty text must be caught first: 0 - 1
// would wrap to a huge unsigned index.
std::int32_t Width(vgr::HFONT font, const std::string& text) {
  return text.empty() ? 0 : vgr::GetTextW(font, std::uint32_t(text.size() - 1), text.c_str());
}

}  // namespace

// Formats a range limit with a fixed number of decimals, so 12.345 with 1 gives "12.3". Decimals
// outside 0 to 15 are pulled into that range, and a result longer than 63 characters, such as
// 1e100, is cut off by snprintf.
std::string RangeText(double value, std::int32_t decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 15), value);
  return text;
}

// Works by subtraction: graph starts as the whole area and each part that is switched on in
// content takes its strip from it, so the order of the steps decides the result. It reads the
// series, the fonts and the grid settings, so a change to those shows only after another call.
void CTrendViewer::NewRect(const vcore::TRect& rect) {
  vdata::CDataView::NewRect(rect);
  vgr::HFONT font = PGContext != nullptr && PGContext->Font != nullptr ? PGContext->Font : vgr::DefaultFont();
  const std::int32_t th = vgr::GetTextD(font);
  // 1. The area of the graph: above the split bar while the table is shown.
  std::int32_t areaW = Rect.w, areaH = Rect.h;
  const bool table = (content & ctStatistics) != 0 && splitBar != nullptr && statsScroller != nullptr;
  if (table) {
    splitBar->SetDisable(false);
    splitBar->SetVisible(true);
    statsScroller->SetDisable(false);
    statsScroller->SetVisible(true);
    // Keeps the split bar inside the view after it shrinks. With a height of 300, a bar 6 high and
    // an old y of 400, top becomes 294 and the table below gets height 0.
    const std::int32_t top = std::clamp(splitBar->Rect.y, 0, std::max(0, Rect.h - splitBar->Rect.h));
    splitBar->NewRect({0, top, Rect.w, splitBar->Rect.h});
    const std::int32_t below = top + splitBar->Rect.h;
    statsScroller->NewRect({0, below, Rect.w, std::max(0, Rect.h - below)});
    areaH = top;
  } else {
    // This also runs when only one of the two views exists, hence the null test. The graph then
    // keeps the full height.
    for (view::CView* v : {splitBar, static_cast<view::CView*>(statsScroller)}) {
      if (v == nullptr) continue;
      v->SetVisible(false);
      v->SetDisable(true);
    }
  }
  // 2., 3. The graph below the title.
  vcom::CRect graph;
  graph.Init(0, 0, areaW, areaH);
  std::int32_t titleH = 0;
  if ((content & ctTitle) != 0) {
    titleH = 2 * vgr::GetTextD(titleFont != nullptr ? titleFont : vgr::CaptionFont());
    titleRect.Init(0, 0, areaW, titleH);
    graph.y += titleH;
    graph.height -= titleH;
  } else {
    // Only the title's rectangle is emptied when its part is off; the other rectangles keep their
    // former values, so content must be tested before they are used.
    titleRect.SetEmpty();
  }
  // Taken before the time axis is cut off, so the side columns reach down to the bottom of the
  // area, beside that axis.
  const std::int32_t band = areaH - titleH;
  // 4. The value axis.
  if ((content & ctLeftAxis) != 0) {
    std::int32_t w = 0, widestChar = 0;
    bool labels = false;
    for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
      const auto* s = static_cast<const CSerieDescriptor*>(e);
      w = std::max({w, Width(font, std::string("[") + s->units + "]"), Width(font, RangeText(s->rangeTo, s->precision)),
                    Width(font, RangeText(s->rangeFrom, s->precision))});
      // Labels add one column as wide as the widest character of any series, however long the
      // texts are.
      for (const char* c = s->label; *c != '\0'; ++c) {
        widestChar = std::max(widestChar, vgr::GetCharW(font, std::uint8_t(*c)));
        labels = true;
      }
    }
    if (labels) w += widestChar + kAxisMargin;
    w += kAxisMargin;
    leftAxisRect.Init(0, titleH, w, band);
    graph.x += w;
    graph.width -= w;
  }
  // 5. The percentage axis.
  if ((content & ctRightAxis) != 0) {
    const std::int32_t w = std::max(Width(font, kPercentUnit), Width(font, kHundred)) + kAxisMargin;
    graph.width -= w;
    rightAxisRect.Init(graph.x + graph.width, titleH, w, band);
  }
  // 6. The legend.
  if ((content & ctLegend) != 0) {
    std::int32_t w = Width(font, legendTitle);
    for (vlist::CListElem* e = series.first; e != nullptr; e = e->next)
      w = std::max(w, Width(font, static_cast<const CSerieDescriptor*>(e)->label));
    if (!series.IsEmpty()) w += kLegendMarker;
    w += kAxisMargin;
    graph.width -= w;
    // Columns further right are measured later and push the earlier ones left. With areaW 800,
    // left axis 50, percentage axis 40, legend 100 and values 60, the percentage axis moves from
    // 760 to 660 and then 600, the legend from 700 to 640, and the graph ends at 600.
    if ((content & ctRightAxis) != 0) rightAxisRect.x -= w;
    legendRect.Init(areaW - w, titleH, w, band);
  }
  // 7. The values column.
  if ((content & ctValues) != 0) {
    std::int32_t w = Width(font, dv_trend_::_Values);
    for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
      const auto* s = static_cast<const CSerieDescriptor*>(e);
      w = std::max({w, Width(font, RangeText(s->rangeTo, s->precision) + s->units),
                    Width(font, RangeText(s->rangeFrom, s->precision) + s->units)});
    }
    if (!series.IsEmpty()) w += kAxisMargin;
    graph.width -= w;
    if ((content & ctRightAxis) != 0) rightAxisRect.x -= w;
    if ((content & ctLegend) != 0) legendRect.x -= w;
    valuesRect.Init(areaW - w, titleH, w, band);
  }
  // 8. The time axis.
  if ((content & ctTimeAxis) != 0) {
    const std::int32_t h = 2 * th + kAxisMargin;
    graph.height -= h;
    // Must follow all the width steps, because it copies the graph's final x and width.
    xAxisRect.Init(graph.x, graph.y + graph.height, graph.width, h);
  }
  // 9., 10.
  hLinesShown = th > 0 ? DWORD(std::clamp<std::int64_t>((graph.height - th) / th, 0, hGrid)) : 0;
  hLinesShown = std::min(hLinesShown, hGrid);
  vLinesShown = vGrid;
  // In a small view the strips can exceed the area, so negative sizes are raised to 0 here.
  if (graphView != nullptr) graphView->NewRect({graph.x, graph.y, std::max(0, graph.width), std::max(0, graph.height)});
  // Comes last, when the graph view already has its new size.
  CalcTrendLines();
}

}  // namespace dv_trend
