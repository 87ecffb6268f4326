// The viewer's source section: ReadSelf wraps the viewer family's section
// reader, keeps the placement, checks what was read against the
// application (the data groups' elements and axes, as compile errors and
// warnings at their source positions) and, when the description holds
// no error, rebuilds the views, fits the time axis to the plot area,
// updates the series' gap times and lets the sections the viewer may show
// register the attributes it reads.
#include <cstdint>
#include <string>
#include <utility>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_net/adpdata.h"
#include "vchart/axis.h"
#include "vchart/groups.h"
#include "vchart/panel.h"
#include "vchart/plotarea.h"
#include "vi_cdeview/section.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/viewer.h"
#include "vi_deviewdl/series.h"
#include "vi_dlg/names.h"

namespace vi_deview {

namespace {

const char* GroupNameMissing() { return "Chybí jméno skupiny"_cz; }
const char* ElementNameInvalid() { return "Neplatné jméno datového elementu"_cz; }
const char* AxisNameInvalid() { return " - neplatné jméno osy"_cz; }
const char* AxisNotGiven() { return "Neuvedena osa Y. "_cz; }
const char* AxisTaken() { return "Bude použita osa: "_cz; }

// The engine's message for an unknown element, with room to spare.
constexpr DWORD kCheckTextHigh = 255;

}  // namespace

bool CViewer::ReadSelf(DWORD high, char* err) {
  const view::TRect placed = Rect;
  chart.WindowRect.Init(placed.x, placed.y, placed.w, placed.h);
  viewsPlaced = false;
  chart.Engine = PCompiler;
  chart.Instrument = this;
  if (!vi_cdeview::ReadViewerSection(this, chart, high, err)) return false;
  const bool checked = chart.ViewMode != 0 || CheckDescription();
  if (checked) {
    DestroyViews();
    const vcom::CRect& r = chart.WindowRect;
    if (!ApplyRect(r.x, r.y, r.width, r.height, 0, 0)) return false;
    if (chart.ViewMode == 0) {
      FitTimeAxisToPlot();
      chart.UpdateGapTimes();
    }
    chart.RegisterUsedAttributes(UsedAttributes().bits);
  }
  chart.BindGroupElements();
  return true;
}

const qk_clnt::TAttributeSet& CViewer::UsedAttributes() {
  // The viewer reads the current value of every element it shows.
  static const qk_clnt::TAttributeSet used = [] {
    qk_clnt::TAttributeSet set;
    set.bits[qk_attr::atValue / 8] |= std::uint8_t(1u << (qk_attr::atValue % 8));
    return set;
  }();
  return used;
}

void CViewer::FitTimeAxisToPlot() {
  if (chartWindow == nullptr || chartWindow->Panel == nullptr || chartWindow->Panel->PlotArea == nullptr) return;
  const view::TRect& plot = chartWindow->Panel->PlotArea->Rect;
  const INT length = chart.Options.Orientation == vchart::kVertical ? plot.h : plot.w;
  if (chart.TimeAxis.Width != length) chart.TimeAxis.Layout(length);
}

bool CViewer::CheckDescription() {
  if (chart.Axes == nullptr || chart.Groups == nullptr) return true;
  if (chart.Axes->IsEmpty()) {
    auto* axis = new vi_deviewdl::CViewerAxis;
    axis->SetDefaults();
    chart.Axes->Append(axis);
  }
  for (vlist::CListElem* e = chart.Axes->first; e != nullptr; e = e->next) {
    auto* axis = static_cast<vchart::CAxis*>(e);
    if (axis->RangeTo < axis->RangeFrom) std::swap(axis->RangeFrom, axis->RangeTo);
    if (axis->HighLimit < axis->LowLimit) std::swap(axis->LowLimit, axis->HighLimit);
  }
  const auto* firstAxis = static_cast<const vchart::CAxis*>(chart.Axes->first);
  bool clean = true;
  auto error = [&](INT position, const std::string& text) {
    AddCompileError(position, DWORD(text.size()), text.c_str());
    clean = false;
  };
  for (vlist::CListElem* g = chart.Groups->first; g != nullptr; g = g->next) {
    const vchart::CDataGroup& group = *vchart::GroupOf(g);
    if (group.Name[0] == 0) {
      error(group.SourcePosition, GroupNameMissing());
      continue;
    }
    if (group.Items == nullptr) continue;
    for (vlist::CListElem* i = group.Items->first; i != nullptr; i = i->next) {
      const vchart::CGroupItem& item = *vchart::ItemOf(i);
      if (item.Name[0] == 0) {
        error(item.NamePosition >= 0 ? item.NamePosition : group.SourcePosition, ElementNameInvalid());
        continue;
      }
      char message[kCheckTextHigh + 1] = {};
      if (!vi_dlg::IsElementOrMask(chart.Engine, item.Name, kCheckTextHigh, message))
        error(item.NamePosition, std::string(message) + " : " + item.Name);
      if (item.AxisName[0] != 0) {
        if (!chart.Axes->Contains(item.AxisName))
          error(item.AxisNamePosition, std::string(item.AxisName) + ": " + AxisNameInvalid());
        continue;
      }
      std::string warning = std::string(item.Name) + ": " + AxisNotGiven();
      if (firstAxis != nullptr && firstAxis->Name[0] != 0) warning += std::string(AxisTaken()) + firstAxis->Name;
      AddCompileWarning(DWORD(warning.size()), warning.c_str());
    }
  }
  return clean;
}

}  // namespace vi_deview
