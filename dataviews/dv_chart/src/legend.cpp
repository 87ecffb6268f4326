// The legend and the title boxes of the graph: the legend's frame, title
// and entries (a series' marker and name, the names read from the table
// when the graph takes them from there), and a title's sizing to its text
// and its painting as a paragraph, stacked letters or turned text.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dv_chart/dv_chart.h"
#include "dv_grid/fonts.h"
#include "dv_grid/gr_dta.h"
#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "views/vgr.h"

namespace dv_chart {

namespace {

// The longest text the title and legend code handles. Name buffers are kTextHigh + 1 long, so a
// full text of 80 characters still has room for its terminator.
constexpr std::uint32_t kTextHigh = 80;
// A title box is its text and 2 pixels of margin each way.
constexpr std::int32_t kTitleMargin = 2;
constexpr std::int32_t kTitleFrame = 2 * kTitleMargin;
// The legend: frame width, first line, line pitch, marker and name places.
constexpr std::int32_t kLegendFrame = 2;
// Counted in device units, because the printed frame is drawn between SetDeviceUnits and
// SetDisplayUnits. The screen frame above is in display units.
constexpr std::int32_t kLegendPrintedFrame = 3;
// Without a title the first entry has y = 15, its marker at y = 18 and its name at y = 12. A shown
// title takes that line and moves the first entry to y = 35.
constexpr std::int32_t kLegendFirstY = 15;
constexpr std::int32_t kLegendPitch = 20;
constexpr std::int32_t kLegendTitleUp = 3;
constexpr std::int32_t kLegendX = 5;
constexpr std::int32_t kMarkerX = 4;
constexpr std::int32_t kMarkerY = 3;
// Both offsets count from kLegendX, so markers are drawn at x = 9 and names at x = 20.
constexpr std::int32_t kNameX = 15;
constexpr std::int32_t kNameUp = 3;
constexpr int kLegendGeneralDigits = 15;
using gr_dlg::toDown;
using gr_dlg::toStacked;
using gr_dlg::toUp;

const char* const kUnnamedSeries = ". průběh"_cz;

// Only sets the paper state of the graphics context; the caller's next Rectangle fills with it.
// The copy reads sizeof pattern.Rows bytes, so paper.pattern must be at least that long.
void SetPaper(const gr_dta::TPaper& paper) {
  vgr::TPattern pattern;
  std::memcpy(pattern.Rows, paper.pattern, sizeof pattern.Rows);
  vgr::SetGCPaperPattern(pattern);
  vgr::SetGCPaperColor(paper.paperColor);
  vgr::SetGCPaperFColor(paper.patternColor);
}

vgr::HFONT FontOf(const CGraphView* g, std::uint32_t handle, std::uint32_t variant) {
  vgr::HFONT font = nullptr;
  gr_dta::GetFont(g != nullptr ? g->fontList : nullptr, handle, variant, font);
  return font;
}

// The generated name of series s (from 0): "s+1. průběh".
void GeneratedName(std::uint32_t s, char (&out)[kTextHigh + 1]) {
  std::snprintf(out, sizeof out, "%u%s", s + 1, kUnnamedSeries);
}

}  // namespace

// --- Title ---------------------------------------------------------------------------------------------

void CTitleView::Init(const vcore::TRect& rect, gr_dlg::TTitle* t, CGraphView* g) {
  // The title and graph are set before NewRect, which measures the text through them. The context
  // is made before it too, since NewRect stores the font there.
  title = t;
  graph = g;
  view::CView::Init(rect);
  MakeOwnContext(view::gckDefault);
  NewRect(rect);
}

void CTitleView::NewRect(const vcore::TRect& rect) {
  vcore::TRect r = rect;
  // A zero width asks for sizing to the text: the position is kept and both width and height are
  // computed. Any other width leaves the rectangle as given.
  if (r.w == 0 && title != nullptr) {
    // Measured in the font the text is painted in (upright).
    const vgr::HFONT font = FontOf(graph, title->font, 0);
    if (PGContext != nullptr) PGContext->Font = font;
    const char* text = title->text;
    const std::int32_t lineHeight = vgr::GetTextD(font);
    const std::size_t n = strnlen(text, sizeof title->text);
    const std::int32_t length = vgr::GetTextW2(font, static_cast<std::uint32_t>(n), text);
    if (title->orientation == toUp || title->orientation == toDown) {
      // Turned text: as high as the text is long, as wide as a line.
      r.w = lineHeight + kTitleFrame;
      r.h = length + kTitleFrame;
    } else if (title->orientation != toStacked) {
      r.w = length + kTitleFrame;
      r.h = lineHeight + kTitleFrame;
    } else {
      std::int32_t widest = 0;
      // The cast keeps letters above 127 from becoming negative character codes where char is
      // signed.
      for (std::size_t i = 0; i < n; ++i) widest = std::max(widest, vgr::GetCharW(font, static_cast<std::uint8_t>(text[i])));
      r.w = widest + kTitleFrame;
      r.h = static_cast<std::int32_t>(n) * lineHeight + kTitleFrame;
    }
  }
  view::CView::NewRect(r);
  // Copied back from Rect after the base class has placed the view, so the settings hold the final
  // place and size and the title can be made again from them.
  if (title != nullptr) title->rect = gr_dlg::RectOf(Rect);
}

void CTitleView::PaintView() {
  if (title == nullptr || graph == nullptr) return;
  if (pieMark && static_cast<std::int32_t>(graph->graphPar.chartType) == gr_dlg::ctPie) return;
  if (!title->shown || title->text[0] == '\0') return;
  const std::int32_t w = Rect.w, h = Rect.h;
  // Painting takes the font variant for the orientation, while NewRect measures with the upright
  // one.
  const vgr::HFONT font = FontOf(graph, title->font, TurnedFontVariant(title->orientation));
  if (PGContext != nullptr) PGContext->Font = font;
  vgr::SetGCFont(font);
  vgr::SetGCTextColor(title->textColor);
  SetPaper(title->paper);
  vgr::SetGCWriteMode(vgr::wmPaint);
  // Transparency leaves out only the paper; the frame and the text are still drawn.
  if (!title->transparent) vgr::Rectangle(0, 0, w, h);
  if (title->framed) {
    vgr::SetGCInkStyle(vgr::isSolid);
    vgr::SetGCInkColor(title->frameColor);
    vgr::Frame(0, 0, w, h, 1);
  }
  vgr::SetGCTextJustify(0);
  const std::int32_t m = kTitleMargin, inner_w = w - kTitleFrame, inner_h = h - kTitleFrame;
  const std::int32_t d = vgr::GetTextD(font);
  switch (title->orientation) {
    case toStacked: gr_dta::OutVTextXYWDEx(w / 2, m, 0, m, w, inner_h, font, kTextHigh, title->text); break;
    // Text running up starts at the bottom, half a line left of the middle; text running down
    // starts at the top, half a line right of it. In a box 16 wide and 54 high with d = 12 these
    // are the points (2, 52) and (14, 2).
    case toUp: gr_dta::OutTextXYWDEx(w / 2 - d / 2, h - m, m, m, inner_w, inner_h, kTextHigh, title->text); break;
    case toDown: gr_dta::OutTextXYWDEx(w / 2 + d / 2, m, m, m, inner_w, inner_h, kTextHigh, title->text); break;
    default: vgr::OutParagraph(m, m, inner_w, inner_h, kTextHigh, title->text);
  }
}

// --- Legend --------------------------------------------------------------------------------------------

void CLegenda::Init(const vcore::TRect& rect, CGraphView* g) {
  graph = g;
  view::CView::Init(rect);
}

void CLegenda::PaintView() {
  if (graph == nullptr) return;
  const gr_dlg::TGraph& gp = graph->graphPar;
  const gr_dlg::TLegend& legend = gp.legend;
  const std::int32_t w = Rect.w, h = Rect.h;
  SetPaper(legend.paper);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::Rectangle(0, 0, w, h);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkColor(legend.frameColor);
  // The frame's width is in device units here, so the view's size has to be converted to match.
  // Display units are set back before the texts, whose places are in them.
  if (State & view::sfPrinting) {
    vgr::SetDeviceUnits();
    vgr::Frame(0, 0, vgr::PtToPxH(w), vgr::PtToPxV(h), kLegendPrintedFrame);
    vgr::SetDisplayUnits();
  } else {
    vgr::Frame(0, 0, w, h, kLegendFrame);
  }
  // The paper and frame are already painted, so a legend without data shows as an empty box.
  if (graph->DataEmpty()) return;
  vgr::SetGCTextJustify(0);
  std::int32_t y = kLegendFirstY;
  if (legend.title.shown) {
    const vgr::HFONT font = FontOf(graph, legend.title.font, 0);
    vgr::SetGCFont(font);
    vgr::SetGCTextColor(legend.title.textColor);
    vgr::OutTextXY((w - vgr::GetTextW(font, kTextHigh, legend.title.text)) / 2, y - kLegendTitleUp, kTextHigh,
                   legend.title.text);
    y += kLegendPitch;
  }
  const vgr::HFONT font = FontOf(graph, legend.font, 0);
  const bool columns = gp.seriesInColumns == 1;
  // valueRange holds first column, first row, last column, last row. With {2, 1, 5, 10}, series in
  // columns run from 2 to 5 and give four entries; series in rows run from 1 to 10 and give ten.
  const std::int32_t first = columns ? gp.valueRange[0] : gp.valueRange[1];
  const std::int32_t last = columns ? gp.valueRange[2] : gp.valueRange[3];
  const std::int32_t type = static_cast<std::int32_t>(gp.chartType);
  // These types pass the series' number to the marker drawing; the others pass 0 for each series.
  const bool ownShapes = type == gr_dlg::ctPoints || type == gr_dlg::ctLineMarked || type == gr_dlg::ctXYLine;
  gr_dta::CAbstractData& d = *graph->data;
  // Names from the table: the source's place is noted and sought again.
  const bool fromTable = gp.seriesNames != 0;
  const std::int32_t notedLayer = d.GetActualLayer(), notedRow = d.GetActualRow(), notedCol = d.GetActualCol();
  if (fromTable) d.SeekLayer(static_cast<std::int32_t>(gp.layer));
  // Computed in 64 bits so that extreme range ends cannot overflow. A reversed range gives zero or
  // less and the loop does not run; the upper limit keeps s inside the series array.
  const std::int64_t count = std::min<std::int64_t>(std::int64_t{last} - first + 1, gr_dlg::kMaxSeries);
  char name[kTextHigh + 1];
  for (std::int64_t s = 0; s < count; ++s) {
    gr_dlg::TSerie& serie = graph->series[s];
    // A hidden series takes no line, but it still counts: with the second of three hidden, the
    // generated names are numbered 1 and 3.
    if (!serie.shown) continue;
    const std::int32_t i = static_cast<std::int32_t>(first + s);
    const auto k = static_cast<std::uint32_t>(s);
    name[0] = '\0';
    if (fromTable) {
      // With series in columns the name is in row dataRange[1] of the series' column, otherwise in
      // column dataRange[0] of its row.
      const bool read = columns ? d.SeekElem(gp.dataRange[1], i) : d.SeekElem(i, gp.dataRange[0]);
      // A failed seek or read counts as an empty cell, which leads to the generated name below.
      const std::uint32_t cell = read && d.GetElem() ? d.item.type : std::uint32_t{gr_dta::ctEmpty};
      bool ok = false;
      if (gr_dta::IsNumeric(cell)) {
        rtbase::LngRealToStr(kLegendGeneralDigits, false, gr_dta::ItemReal(d.item), kTextHigh, name, ok);
      } else if (gr_dta::IsString(cell)) {
        // The cell's stored length and kTextHigh both limit the copy, so the terminator lands at
        // index 80 at the latest.
        const std::size_t n = strnlen(gr_dta::ItemText(d.item), std::min<std::size_t>(d.item.value[0], kTextHigh));
        std::memcpy(name, gr_dta::ItemText(d.item), n);
        name[n] = '\0';
      } else {
        GeneratedName(k, name);
      }
    } else if (serie.name[0] != '\0') {
      const std::size_t n = strnlen(serie.name, sizeof serie.name - 1);
      std::memcpy(name, serie.name, n);
      name[n] = '\0';
    } else {
      // The generated name is also stored in the series, cut to its field, so painting changes the
      // settings here and the next painting takes the branch above. Names generated for table
      // cells are not stored.
      GeneratedName(k, name);
      const std::size_t n = strnlen(name, sizeof serie.name - 1);
      std::memcpy(serie.name, name, n);
      serie.name[n] = '\0';
    }
    gr_dlg::DrawSeriesMarker(ownShapes ? static_cast<std::int32_t>(k) : 0, kLegendX + kMarkerX, y + kMarkerY, serie);
    // Set again for each entry, so the name does not depend on the state the marker drawing leaves
    // behind.
    vgr::SetGCWriteMode(vgr::wmPaint);
    vgr::SetGCFont(font);
    vgr::SetGCTextColor(legend.textColor);
    vgr::OutTextXY(kLegendX + kNameX, y - kNameUp, kTextHigh, name);
    y += kLegendPitch;
  }
  // Reading the names moved the source and overwrote its current item. The noted place is sought
  // again and read, so d.item matches the position once more.
  if (fromTable) {
    d.SeekLayer(notedLayer);
    d.SeekLayerElem(notedLayer, notedRow, notedCol);
    d.GetElem();
  }
}

}  // namespace dv_chart
