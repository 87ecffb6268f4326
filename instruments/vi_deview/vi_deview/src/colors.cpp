// The data viewer's colours by name (vi_deview/viewer.h): the names the
// application's GetColor, SetColor, GetBlinkColor and SetBlinkColor give,
// the chart model's colour each one addresses, and the view repainted
// after a change. The four single names match as written; a dotted name
// matches in any case, each of its parts lowered.
#include <cstring>
#include <string>

#include "vchart/window.h"
#include "vi_deview/table.h"
#include "vi_deview/viewer.h"

namespace vi_deview {

namespace {

// The view a colour change repaints.
enum TColorView { cvViewer, cvLegend, cvTitle, cvPlot, cvAxes, cvTable, cvChartWindow };

}  // namespace

vgr::TColor* CViewer::ColorField(DWORD nameHigh, const char* name, bool blink, INT& view) {
  view = cvViewer;
  if (name == nullptr) return nullptr;
  const std::string exact(name, strnlen(name, nameHigh + 1));
  if (blink) return exact == "background_blink_color" ? &chart.Options.BlinkColor : nullptr;
  if (exact == "background_color") return &chart.Options.BackgroundColor;
  if (exact == "low_limit_color") return &chart.Grid.LowLimitColor;
  if (exact == "high_limit_color") return &chart.Grid.HighLimitColor;
  TPropertyPath p;
  if (!SplitPropertyPath(exact.c_str(), p)) return nullptr;
  if (p.First == "grid_color" && p.Second.empty()) {
    view = cvChartWindow;
    return &chart.Grid.GridColor;
  }
  if (p.First == "legend") {
    view = cvLegend;
    if (p.Second == "paper_color") return &chart.Legend.PaperColor;
    if (p.Second == "text_color") return &chart.Legend.TextColor;
  } else if (p.First == "title") {
    view = cvTitle;
    if (p.Second == "paper_color") return &chart.Title.PaperColor;
    if (p.Second == "frame_color") return &chart.Title.FrameColor;
    if (p.Second == "text_color") {
      if (p.Third == "1") return &chart.Title.TextColor;
      if (p.Third == "2") return &chart.Title.TextColor2;
      if (p.Third == "3") return &chart.Title.GroupTextColor;
    }
  } else if (p.First == "chart") {
    view = p.Second == "paper_color" ? cvPlot : cvAxes;
    if (p.Second == "paper_color") return &chart.Options.PaperColor;
    if (p.Second == "text_color") return &chart.AxisStyle.TextColor;
    if (p.Second == "label_color") return &chart.AxisStyle.LabelColor;
  } else if (p.First == "table") {
    view = cvTable;
    if (p.Second == "paper_color") return &chart.Table.PaperColor;
    if (p.Second == "text_color") return &chart.Table.TextColor;
  }
  return nullptr;
}

DWORD CViewer::InstrumentGetColor(DWORD nameHigh, const char* name, bool blink) {
  INT view = cvViewer;
  const vgr::TColor* field = ColorField(nameHigh, name, blink, view);
  return field != nullptr ? DWORD(*field) : 0;
}

void CViewer::InstrumentSetColor(DWORD nameHigh, const char* name, bool blink, DWORD color) {
  INT view = cvViewer;
  vgr::TColor* field = ColorField(nameHigh, name, blink, view);
  if (field == nullptr) return;
  *field = vgr::TColor(color);
  // The axis texts and labels are kept in the axis list's style as well.
  if (chart.Axes != nullptr && chart.Axes->Style != nullptr && chart.Axes->Style != &chart.AxisStyle) {
    if (field == &chart.AxisStyle.TextColor) chart.Axes->Style->TextColor = *field;
    if (field == &chart.AxisStyle.LabelColor) chart.Axes->Style->LabelColor = *field;
  }
  const bool chartShown = chart.ViewMode == 0 && chartWindow != nullptr;
  switch (view) {
    case cvViewer: InvalidateView(); break;
    case cvLegend:
      if (chartShown) chartWindow->InvalidateLegend();
      break;
    case cvTitle: RepaintTitle(); break;
    case cvPlot:
      if (chartShown) chartWindow->InvalidatePlotArea();
      break;
    case cvAxes:
      if (chartShown) {
        chartWindow->InvalidateYAxes();
        chartWindow->InvalidateTimeAxis();
      }
      break;
    case cvTable:
      if (chart.ViewMode != 0) RefreshWindow();
      break;
    default:
      if (chartShown) chartWindow->InvalidateView();
      break;
  }
}

}  // namespace vi_deview
