// The series operations the trend_viewer instrument calls: selecting a
// series by item name or number, hiding and showing it, its colour, label
// and range; and the one level of undo of series changes. Names compare exactly (case-sensitive); numbers count from 1
// in list order. Nothing happens while the window was not prepared for the
// current series (plotCount 0).
#include <cstring>

#include "dv_trend/trendview.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace dv_trend {

namespace {

// 79 characters and the terminator.
constexpr DWORD kLabelHigh = sizeof(CSerieDescriptor::label) - 2;

// The caller's name, up to its highest index or its terminator.
bool SameName(const CSerieDescriptor* s, DWORD high, const char* name) {
  // A null name matches no series. Both lengths are passed as highest indexes, hence the - 1.
  return name != nullptr && rtbase::StrEqual(sizeof s->itemName - 1, s->itemName, high, name);
}

}  // namespace

void CTrendViewer::InvalidateArea(const vcom::CRect& area) {
  InvalidateRect({area.x, area.y, area.width, area.height});
}

// Returns the first match. index counts from 0 and is also the series' place in plots; it is
// written only on a match, so callers must test the pointer first.
CSerieDescriptor* CTrendViewer::SerieNamed(DWORD high, const char* name, DWORD* index) {
  if (plotCount == 0) return nullptr;
  DWORD i = 0;
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next, ++i) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    if (SameName(s, high, name)) {
      if (index != nullptr) *index = i;
      return s;
    }
  }
  return nullptr;
}

// Leaves at most one series selected. match is compared by address, and null means that nothing
// was found. With A and B both selected, an unknown name keeps only B, the later one.
void CTrendViewer::SelectMatching(const CSerieDescriptor* match) {
  if (plotCount == 0) return;
  CSerieDescriptor* last = nullptr;
  bool matched = false;
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    if ((s->status & ssSelected) != 0) last = s;
    if (s == match) {
      s->status |= ssSelected;
      matched = true;
    } else {
      s->status &= ~ssSelected;
    }
  }
  // An unknown name or number keeps the (last) selected series.
  if (!matched && last != nullptr) last->status |= ssSelected;
  // PaintView sets the axis' range texts half a line into the title and the time axis when those
  // are shown, so these strips must be repainted along with the axis.
  vcom::CRect area = leftAxisRect;
  if ((content & ctTitle) != 0) area.ExtendLeftTop(0, titleRect.height);
  if ((content & ctTimeAxis) != 0) area.ExtendLeftBottom(0, xAxisRect.height);
  InvalidateArea(area);
  if (friendStatusBar != nullptr) friendStatusBar->InvalidateView();
}

void CTrendViewer::SelectSerieName(DWORD high, const char* name) { SelectMatching(SerieNamed(high, name)); }

// Callers count from 1 and SerieAt from 0. The number 0 is passed on as no match, which keeps the
// selection.
void CTrendViewer::SelectSerieNumber(DWORD number) {
  SelectMatching(plotCount != 0 && number > 0 ? SerieAt(number - 1) : nullptr);
}

// Gives the first selected series, numbered from 1. The outputs are cleared first, so a false
// result comes with an empty name and 0.
bool CTrendViewer::GetSelSerie(DWORD high, char* name, DWORD& number) {
  if (name != nullptr) name[0] = 0;
  number = 0;
  if (plotCount == 0) return false;
  DWORD i = 1;
  for (vlist::CListElem* e = series.first; e != nullptr; e = e->next, ++i) {
    auto* s = static_cast<CSerieDescriptor*>(e);
    if ((s->status & ssSelected) == 0) continue;
    if (name != nullptr) rtbase::StrAssign(high, name, sizeof s->itemName - 1, s->itemName);
    number = i;
    return true;
  }
  return false;
}

// index must be the place of s in the list, since it addresses the matching plot. An index outside
// plots changes nothing.
void CTrendViewer::HideSerie(CSerieDescriptor* s, DWORD index, bool hide) {
  if (s == nullptr || index >= plotCount) return;
  if (hide) s->status |= ssInvisible;
  else s->status &= ~ssInvisible;
  // An unavailable series stays hidden in the plot even when it is shown again; only its invisible
  // bit is cleared.
  plots[index].hidden = (s->status & (ssInvisible | ssUnavailable)) != 0;
  // With the statistics shown, the values are computed anew and the whole view is laid out and
  // repainted, so the smaller repaint below is not needed.
  if ((content & ctStatistics) != 0) {
    CalcStatisticsValues();
    NewRect(Rect);
    InvalidateView();
    return;
  }
  CalcTrendLines();
  RepaintCurves();
}

void CTrendViewer::RepaintCurves() {
  if (graphView != nullptr) graphView->InvalidateView();
  if ((content & ctLegend) != 0) InvalidateArea(legendRect);
  if ((content & ctValues) != 0) InvalidateArea(valuesRect);
}

void CTrendViewer::SetSerieName(DWORD high, const char* name, bool hide) {
  DWORD index = 0;
  CSerieDescriptor* s = SerieNamed(high, name, &index);
  HideSerie(s, index, hide);
}

// The test for 0 comes first because 0 - 1 would wrap to the largest DWORD.
void CTrendViewer::SetSerieNumber(DWORD number, bool hide) {
  if (plotCount == 0 || number == 0) return;
  HideSerie(SerieAt(number - 1), number - 1, hide);
}

void CTrendViewer::SetSerieColor(DWORD high, const char* name, std::uint32_t color) {
  DWORD index = 0;
  CSerieDescriptor* s = SerieNamed(high, name, &index);
  if (s == nullptr || index >= plotCount) return;
  // The colour is kept twice: the legend paints from the descriptor, the plot entry holds its own
  // copy. Changing one alone would let them disagree.
  s->color = color;
  plots[index].color = color;
  RepaintCurves();
}

void CTrendViewer::SetSerieLabel(DWORD high, const char* name, DWORD labelHigh, const char* label) {
  CSerieDescriptor* s = SerieNamed(high, name);
  if (s == nullptr) return;
  // A null label empties the text; a longer one is limited by kLabelHigh.
  if (label == nullptr) s->label[0] = 0;
  else rtbase::StrAssign(kLabelHigh, s->label, labelHigh, label);
  if ((content & ctLegend) != 0) {
    NewRect(Rect);
    InvalidateView();
  }
}

void CTrendViewer::SetSerieRange(DWORD high, const char* name, double from, double to) {
  // Written as a negation so that NaN is refused along with empty and reversed ranges; the scale
  // set below is therefore above 0.
  if (!(to > from)) return;
  DWORD index = 0;
  CSerieDescriptor* s = SerieNamed(high, name, &index);
  if (s == nullptr || index >= plotCount) return;
  s->rangeFrom = from;
  s->rangeTo = to;
  // The plot holds the range as start and width: 20 to 80 becomes offset 20 and scale 60.
  plots[index].offset = from;
  plots[index].scale = to - from;
  NewRect(Rect);
  InvalidateView();
}

bool CTrendViewer::GetSerieRange(DWORD high, const char* name, double& from, double& to) {
  from = to = 0.0;
  const CSerieDescriptor* s = SerieNamed(high, name);
  if (s == nullptr) return false;
  from = s->rangeFrom;
  to = s->rangeTo;
  return true;
}

// Appends copies and does not clear the target, so to must be empty if it is to equal from.
void CTrendViewer::CopySeries(const vlist::CList& from, vlist::CList& to) {
  for (vlist::CListElem* e = from.first; e != nullptr; e = e->next) {
    auto* s = utilkit::StorageNew<CSerieDescriptor>();
    s->Copy(*static_cast<CSerieDescriptor*>(e));
    to.Append(s);
  }
}

// Saves only while no state is held: after two changes in a row, Undo returns to the state before
// the first.
void CTrendViewer::AddUndo() {
  if (undoSeries.IsEmpty() && !series.IsEmpty()) {
    undoGraphLength = graphLength;
    const bool stamped = samplesRead > 0 && stamps != nullptr;
    // The place of the first sample shown is saved too, so that Undo reopens the same stretch;
    // with nothing read it is no source and position 1.
    undoFile = stamped ? stamps[0].source : nullptr;
    undoPos = stamped ? stamps[0].position : 1;
    CopySeries(series, undoSeries);
  }
  UpdateMenu();
}

void CTrendViewer::Undo() {
  if (!undoSeries.IsEmpty()) {
    // The current series are freed before the saved ones move in; otherwise both sets would end up
    // in the list.
    FreeSeries(series);
    // The saved entries move over; undoSeries is left empty.
    series.AppendList(&undoSeries);
    // Reset by hand, not disposed, because the elements now belong to series. The empty list also
    // lets the next AddUndo save again.
    undoSeries.first = undoSeries.last = undoSeries.current = nullptr;
    undoSeries.count = 0;
    graphLength = undoGraphLength;
    PrepareSeries(undoFile, undoPos);
    Repaint();
  }
  UpdateMenu();
}

}  // namespace dv_trend
