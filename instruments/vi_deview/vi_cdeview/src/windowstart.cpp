// The start of the time window asked of the user (vi_cdeview/windowstart.h).
#include "vi_cdeview/windowstart.h"

#include "vchtool/chtool.h"
#include "vi_dlg/datetime.h"

namespace vi_cdeview {

// Lets the user pick a new start for the chart's time window, offering the present one with the
// data's range, scroll step and zone offset, and moves the window if it changed.
bool AskWindowStart(view::CNodeView* owner, CViewerChart* chart, qk::INT x, qk::INT y, qk::INT width,
                    qk::INT height) {
  (void)width;
  (void)height;
  if (chart == nullptr) return false;
  const double start = chart->TimeAxis.Start.JulianDate;
  const double offset = vchtool::GetZoneBias(chart->TimeZone, start);
  double value = start;
  if (!vi_dlg::ExecStartTimeDialog(owner, value, x, y, chart->Browse.FirstData.JulianDate,
                                   chart->Browse.LastData.JulianDate, chart->TimeAxis.ScrollStep, offset))
    return false;
  // Confirming an unchanged time answers false like Cancel and spares the call of SetWindowStart.
  if (vchtool::JDDiffMs(value, start) == 0) return false;
  chart->SetWindowStart(value);
  return true;
}

}  // namespace vi_cdeview
