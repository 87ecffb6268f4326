// The viewer's painting around the curves: the title, both axes, the time
// axis with its stamps, the legend, the values column, the cursor's stamp,
// the selection frame; the viewer's own date format; printing at the
// graph's print size.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_trend/childviews.h"
#include "dv_trend/settings.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "paint_context.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace dv_trend {

namespace {

// Justifications of the framework.
constexpr std::uint32_t kLeftTop = vgr::tjLeft | vgr::tjTop;          // 18
constexpr std::uint32_t kCentreTop = vgr::tjCenter | vgr::tjTop;      // 20
constexpr std::uint32_t kRightTop = vgr::tjRight | vgr::tjTop;        // 24
constexpr std::uint32_t kLeftMiddle = vgr::tjLeft | vgr::tjBaseline;  // 34
constexpr std::uint32_t kLeftBottom = vgr::tjLeft | vgr::tjBottom;    // 130
// The framework's date separator.
constexpr char kDateSeparator = '.';
// The masks of the cursor's stamp and the value box.
constexpr char kCursorTimeMask[] = "hh:mm:ss";
// Both masks also serve as sample texts for the width of the cursor's box.
constexpr char kCursorDateMask[] = "dd.mm.yyyy";
// Font angles are given in tenths of a degree.
constexpr std::int32_t kTurn90 = 900;
constexpr vgr::TColor kBlack = 0x000000;
constexpr vgr::TColor kWhite = 0xFFFFFF;

// Measures with the font current in the context, so the caller must set that first. GetTextW takes
// the highest index, and for an empty text size() - 1 would wrap, hence the test.
std::int32_t TextWidth(const std::string& text) {
  return text.empty() ? 0 : vgr::GetTextW(vgr::GetGCFont(), std::uint32_t(text.size() - 1), text.c_str());
}

}  // namespace

std::string FormatTrendDate(const char* mask, std::int32_t date) {
  if (mask == nullptr || date == kNoValue) return {};
  std::string out = DateText(mask, date);
  // Turns "12/05/2020" into "12.05.2020". The scan starts at 1, so a slash in first place stays.
  for (std::size_t i = 1; i < out.size(); ++i)
    if (out[i] == '/') out[i] = kDateSeparator;
  return out;
}

std::string FormatTrendTime(const char* mask, std::int32_t time) {
  if (mask == nullptr || time == kNoValue) return {};
  return TimeText(mask, time);
}

void CTrendViewer::PaintView() {
  CKeepContext keep;
  const bool printing = (State & view::sfPrinting) != 0;
  const bool bw = printing && bwPrint;
  // Read before the border colour replaces it, as the legend later draws its samples on the
  // graph's paper.
  const vgr::TColor graphPaper = vgr::GetGCPaperColor();
  if (bw) {
    vgr::SetGCInkColor(kBlack);
    vgr::SetGCTextColor(kBlack);
    vgr::SetGCPaperColor(kWhite);
  } else {
    vgr::SetGCPaperColor(borderColor);
  }
  vgr::SetGCSolidPaper(true);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  const vgr::TColor textColor = vgr::GetGCTextColor();
  vgr::HFONT axisFont = vgr::GetGCFont();
  const std::int32_t th = vgr::GetTextD(axisFont);
  // Without a graph view the whole viewer stands in, so the positions below remain defined.
  const vcore::TRect graph = graphView != nullptr ? graphView->Rect : vcore::TRect{0, 0, Rect.w, Rect.h};
  const std::int32_t graphBottom = graph.y + graph.h;

  // The title.
  if ((content & ctTitle) != 0) {
    vgr::Rectangle(titleRect.x, titleRect.y, titleRect.width, titleRect.height + (printing ? 1 : 0));
    vgr::SetGCFont(titleFont != nullptr ? titleFont : vgr::CaptionFont());
    if (!bw) vgr::SetGCTextColor(titleColor);
    PlaceText(titleRect.width / 2, titleRect.height / 2 - th, kCentreTop, title);
  }
  // The title changed font and colour; everything after it is measured and drawn with the axis
  // font.
  vgr::SetGCFont(axisFont);
  vgr::SetGCTextColor(textColor);

  // The value axis of the selected series.
  if ((content & ctLeftAxis) != 0) {
    vgr::Rectangle(leftAxisRect.x, leftAxisRect.y, leftAxisRect.width - (printing ? 1 : 0), leftAxisRect.height);
    const CSerieDescriptor* selected = nullptr;
    // The first selected series supplies the label and range. With none selected the axis stays an
    // empty box.
    for (vlist::CListElem* e = series.first; e != nullptr && selected == nullptr; e = e->next)
      if (static_cast<const CSerieDescriptor*>(e)->status & ssSelected) selected = static_cast<const CSerieDescriptor*>(e);
    if (selected != nullptr) {
      std::string label = selected->label;
      if (selected->units[0] != '\0') label += std::string(" [") + selected->units + "]";
      vgr::TFontInfoEx info;
      if (vgr::GetFontInfoEx(axisFont, info)) {
        info.Escapement = info.Orientation = kTurn90;
        vgr::HFONT upward = vgr::GetFontEx(info);
        vgr::SetGCFont(upward);
        PlaceText(leftAxisRect.x + 4, graph.y + graph.h / 2, kCentreTop, label);
        // The axis font must be current again before the turned one is released, or the context
        // would keep a released font.
        vgr::SetGCFont(axisFont);
        vgr::ReleaseFont(upward);
      }
      const std::int32_t right = leftAxisRect.x + leftAxisRect.width - 4;
      // With a title above, the upper text sits centred on the graph's edge, half a line into the
      // title; without one it starts at the edge. The lower text does the same with the time axis,
      // and otherwise stays a full line inside.
      PlaceText(right, graph.y - ((content & ctTitle) != 0 ? th / 2 : 0), kRightTop,
           RangeText(selected->rangeTo, selected->precision));
      PlaceText(right, graphBottom - ((content & ctTimeAxis) != 0 ? th / 2 : th), kRightTop,
           RangeText(selected->rangeFrom, selected->precision));
      // Below three lines of height the texts between would run into the end texts.
      if (leftAxisRect.height >= 3 * th) {
        // The lines divide the range into one part more than their number. For 0 to 100 with 4
        // lines, n is 5 and step is 20, so i = 2 to 5 writes 80, 60, 40 and 20; both ends are
        // already written.
        const std::int32_t n = std::int32_t(hLinesShown) + 1;
        const double step = (selected->rangeTo - selected->rangeFrom) / n;
        for (std::int32_t i = 2; i <= n; ++i)
          PlaceText(right, (i - 1) * (graph.h + 1) / n + graph.y - th / 2, kRightTop,
               RangeText(selected->rangeTo - (i - 1) * step, selected->precision));
      }
    }
  }

  // The percentage axis.
  if ((content & ctRightAxis) != 0) {
    vgr::Rectangle(rightAxisRect.x, rightAxisRect.y, rightAxisRect.width, rightAxisRect.height);
    const std::int32_t x = rightAxisRect.x + 4;
    PlaceText(x, graph.y, kLeftTop, "100");
    PlaceText(x, graphBottom, kLeftBottom, "0");
    // The unit goes where there is room: in the middle of a tall axis, else below in the time
    // axis, else above in the title's strip.
    if (graph.h >= 3 * th) {
      PlaceText(x, graph.y + graph.h / 2, kLeftMiddle, "[%]");
    } else if ((content & ctTimeAxis) != 0) {
      PlaceText(x, graphBottom, kLeftTop, "[%]");
    } else if ((content & ctTitle) != 0) {
      // The title is measured in its own font, since TextWidth uses the current one. The unit is
      // written only if the title is no wider than the graph and so cannot reach it.
      vgr::SetGCFont(titleFont != nullptr ? titleFont : vgr::CaptionFont());
      const std::int32_t titleW = TextWidth(title);
      vgr::SetGCFont(axisFont);
      if (graph.w >= titleW) PlaceText(x, graph.y, kLeftBottom, "[%]");
    }
  }

  // The time axis: both ends and the stamps between.
  if ((content & ctTimeAxis) != 0) {
    vgr::Rectangle(xAxisRect.x, xAxisRect.y, xAxisRect.width, xAxisRect.height);
    const DWORD shown = std::min(samplesRead, windowLength_);
    if (stamps != nullptr && shown > 0) {
      // The format texts stand for the widest stamp, so spacing does not depend on the values
      // shown.
      const std::int32_t b = std::max(showTime ? TextWidth(timeFormat) : 0, showDate ? TextWidth(dateFormat) : 0);
      const std::int32_t top = xAxisRect.y + 4;
      const std::int32_t axisRight = xAxisRect.x + xAxisRect.width;
      // Writes the time on the first row and the date on the second; a part without a value is
      // left out.
      auto stamp = [&](const TStamp& s, std::int32_t x, std::uint32_t justify, bool withDate) {
        if (showTime && s.time != kNoValue) PlaceText(x, top, justify, FormatTrendTime(timeFormat, s.time));
        if (withDate && showDate && s.date != kNoValue) PlaceText(x, top + th, justify, FormatTrendDate(dateFormat, s.date));
      };
      stamp(stamps[0], xAxisRect.x, kLeftTop, true);
      // used is the right end of the last stamp placed and keeps the next one from overlapping it.
      std::int32_t used = xAxisRect.x + b;
      if ((content & ctTimeStamps) != 0 && vLinesShown > 0 && graphLength > 2) {
        // For graphLength 102 and 4 lines, every is 100 / 4 = 25, giving samples 25, 50, 75 and
        // 100. The minimum keeps the step at 1 or more: length 5 with 10 lines gives 3 / 3 = 1, so
        // the loop advances.
        const DWORD every = (graphLength - 2) / std::min(graphLength - 2, vLinesShown);
        for (DWORD d = every; d < graphLength && d < shown; d += every) {
          // Sample 0 falls on the graph's left edge and sample graphLength - 1 on its last column.
          // With graph.w 506 and graphLength 102, sample 25 lies at 25 * 505 / 101 = 125. The
          // product is taken in 64 bits because it can exceed 32.
          const std::int32_t x = graph.x + std::int32_t(std::int64_t(d) * (graph.w - 1) / (graphLength - 1));
          if (used >= x - b / 2) continue;
          // A width of b is kept free at the right for the end stamp. The dates are left out while
          // the cursor shows, because PaintCursorValues writes its line on that row.
          if (stamps[d].time != kNoValue && x + b / 2 < axisRight - b) stamp(stamps[d], x, kCentreTop, !showCursor);
          used = x + b / 2;
        }
      }
      // Only a full window has a sample at the right end; with fewer, a stamp there would give a
      // wrong time.
      if (samplesRead >= graphLength) stamp(stamps[shown - 1], axisRight, kRightTop, true);
    }
  }

  // The legend.
  if ((content & ctLegend) != 0) {
    vgr::Rectangle(legendRect.x, legendRect.y, legendRect.width, legendRect.height);
    PlaceText(legendRect.x + 2, legendRect.y, kLeftTop, legendTitle);
    std::int32_t y = legendRect.y + th + 4;
    for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
      const auto* s = static_cast<const CSerieDescriptor*>(e);
      // Hidden series take no row, so the visible ones close up; PaintValues skips the same series
      // and its rows stay level with these.
      if (s->status & ssInvisible) continue;
      vgr::SetGCPaperColor(bw ? kWhite : graphPaper);
      vgr::Rectangle(legendRect.x + 2, y, 16, th);
      vgr::SetGCInkColor(bw ? kBlack : s->color);
      vgr::SetGCInkStyle(printing ? s->printLine : s->screenLine);
      vgr::Line(legendRect.x + 2, y + th / 2, legendRect.x + 17, y + th / 2);
      // Back to solid before the next sample box, whose outline would otherwise take the style of
      // this series.
      vgr::SetGCInkStyle(vgr::isSolid);
      PlaceText(legendRect.x + 22, y, kLeftTop, s->label);
      y += th;
    }
    vgr::SetGCPaperColor(bw ? kWhite : borderColor);
  }
  // The cursor's stamp is combined with the pixels already there, so it has to come after the axis
  // is painted.
  PaintValues();
  PaintCursorValues();
}

void CTrendViewer::PaintValues() {
  if ((content & ctValues) == 0) return;
  CKeepContext keep;
  const bool bw = (State & view::sfPrinting) != 0 && bwPrint;
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCSolidPaper(true);
  if (bw) vgr::SetGCTextColor(kBlack);
  vgr::SetGCPaperColor(bw ? kWhite : borderColor);
  // The box is painted before the tests below, so old values vanish when the cursor is switched
  // off or stands beyond the samples.
  vgr::Rectangle(valuesRect.x, valuesRect.y, valuesRect.width, valuesRect.height);
  const DWORD shown = std::min(samplesRead, windowLength_);
  if (!showCursor || cursorPos >= shown || plots == nullptr) return;
  const std::int32_t th = vgr::GetTextD(vgr::GetGCFont());
  std::int32_t y = valuesRect.y + th + 4;
  DWORD at = 0;
  // at counts every series, hidden ones too, because it indexes plots; y advances only for visible
  // ones.
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next, ++at) {
    const auto* s = static_cast<const CSerieDescriptor*>(e);
    if (s->status & ssInvisible) continue;
    // A gap in the data is not finite and leaves its row blank, which keeps the rows below beside
    // their legend entries.
    if (at < plotCount && plots[at].values != nullptr && std::isfinite(plots[at].values[cursorPos]))
      PlaceText(valuesRect.x + 4, y, kLeftTop, RangeText(plots[at].values[cursorPos], s->precision) + s->units);
    y += th;
  }
}

void CTrendViewer::PaintCursorValues() {
  const DWORD shown = std::min(samplesRead, windowLength_);
  if (!showCursor || graphLength <= 1 || (content & ctTimeAxis) == 0 || stamps == nullptr || cursorPos >= shown)
    return;
  CKeepContext keep;
  // Inverted: the box turns the axis' colours over and the text over the
  // box turns them back, in colour and in black and white alike.
  vgr::SetGCTextColor(kWhite);
  vgr::SetGCPaperColor(kWhite);
  vgr::SetGCSolidPaper(true);
  // With XOR, painting the same box and text a second time restores what was underneath.
  vgr::SetGCWriteMode(vgr::wmXor);
  const std::int32_t th = vgr::GetTextD(vgr::GetGCFont());
  const std::int32_t middle = xAxisRect.x + xAxisRect.width / 2;
  const TStamp& s = stamps[cursorPos];
  const std::string time = FormatTrendTime(kCursorTimeMask, s.time);
  const std::string date = FormatTrendDate(kCursorDateMask, s.date);
  // When stamps run along the axis, the cursor gets one line on the row below the times; without
  // them both rows are free and time and date are stacked.
  if ((content & ctTimeStamps) != 0) {
    if (time.empty() && date.empty()) return;
    const std::string line = time.empty() ? date : date.empty() ? time : time + " " + date;
    // Measured from the masks and not from the stamp, so the box keeps its size as the cursor
    // moves, even when a part is missing.
    const std::int32_t w = TextWidth(kCursorDateMask) + TextWidth(" ") + TextWidth(kCursorTimeMask);
    const std::int32_t y = xAxisRect.y + th + 4;
    vgr::Rectangle(middle - w / 2, y, w, th);
    PlaceText(middle, y, kCentreTop, line);
  } else {
    const std::int32_t w = std::max(TextWidth(kCursorDateMask), TextWidth(kCursorTimeMask));
    const std::int32_t y = xAxisRect.y + 4;
    vgr::Rectangle(middle - w / 2, y, w, 2 * th);
    PlaceText(middle, y, kCentreTop, time);
    PlaceText(middle, y + th, kCentreTop, date);
  }
}

// Marks the selection by the colour of the outermost frame; a printout gets no such frame.
void CTrendViewer::PaintViewSelect() {
  if ((State & view::sfPrinting) != 0) return;
  CKeepContext keep;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCInkStyle(vgr::isSolid);
  if (IsSelected()) {
    vgr::SetGCInkColor(selectColor);
    vgr::Frame(0, 0, Rect.w, Rect.h, 1);
    return;
  }
  // The ink is kept because the outer frame uses the border colour, while the graph's frame needs
  // the original.
  const vgr::TColor ink = vgr::GetGCInkColor();
  vgr::SetGCInkColor(borderColor);
  vgr::Frame(0, 0, Rect.w, Rect.h, 1);
  if (graphView != nullptr) {
    vgr::SetGCInkColor(ink);
    const vcore::TRect& g = graphView->Rect;
    // Lies one unit outside the graph on each side, hence a size 2 larger, and so does not cover
    // the curves.
    vgr::Frame(g.x - 1, g.y - 1, g.w + 2, g.h + 2, 1);
  }
}

// Lays the viewer out for the page, lets the base print it and puts the screen layout back. A null
// param takes the default; if that is missing as well, 0 is returned before anything has changed.
qk::BOOL CTrendViewer::Print(vgr::TPrintParam* param) {
  if (param == nullptr) param = InitDefaultPrintPageParam();
  if (param == nullptr) return 0;
  if (landscape) param->Options |= vgr::poLandscape;
  else param->Options &= ~vgr::poLandscape;
  // A device of two colours prints in black and white from now on.
  if (!bwPrint && vgr::GetColors() == 2) bwPrint = true;
  // The print layout overwrites these rectangles and the context, so they are saved before the
  // first NewRect.
  const vcore::TRect savedRect = Rect;
  vgr::TGContext* savedGc = vgr::GetPGraphicsContext();
  const bool table = (content & ctStatistics) != 0 && splitBar != nullptr && statsScroller != nullptr;
  vcore::TRect splitRect{}, scrollerRect{};
  if (table) {
    splitRect = splitBar->Rect;
    scrollerRect = statsScroller->Rect;
  }
  // The graph's print size, in the page's units (points), within the
  // printable area of the page so that nothing at its right (the legend,
  // the values) or its bottom is cut off.
  const double perInch = units == unInches ? 1.0 : kCmPerInch;
  const auto points = [perInch](double size) {
    return std::int32_t(std::clamp(size / perInch * vgr::kPointsPerInch, 0.0, 1e6));
  };
  std::int32_t printW = points(graphWidth), printH = points(graphDepth);
  std::int32_t pageW = 0, pageH = 0;
  // If the printable area is unknown, the chosen size is used as it is.
  if (vgr::PrintParamArea(*param, pageW, pageH) && pageW > 0 && pageH > 0) {
    printW = std::min(printW, pageW);
    printH = std::min(printH, pageH);
  }
  SetDocumentPrinting(true);
  SetPrinting(true);
  NewRect({0, 0, printW, printH});
  if (table && statsSheet != nullptr) {
    // The whole table below the split bar.
    splitBar->SetDisable(true);
    statsScroller->NewRect({0, splitBar->Rect.y + splitBar->Rect.h, statsSheet->Rect.w, statsSheet->Rect.h});
  }
  // The base prints the view tree as it is laid out now.
  const qk::BOOL printed = view::CView::Print(param);
  // From here everything is restored whether or not printing succeeded; the result is only passed
  // on at the end.
  vgr::SetGContext(savedGc);
  SetPrinting(false);
  NewRect(savedRect);
  if (table) {
    splitBar->SetDisable(false);
    // The NewRect above ran while the split bar still had its place from the print layout. The
    // saved rectangles go back, and the layout is then computed once more with them in place.
    splitBar->NewRect(splitRect);
    statsScroller->NewRect(scrollerRect);
    NewRect(savedRect);
  }
  SetDocumentPrinting(false);
  InvalidateView();
  return printed;
}

}  // namespace dv_trend
