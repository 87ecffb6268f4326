// The time-axis settings of a viewer's chart: the pane (what labels the
// axis, its name, the window length, the grid count, the time zone, the
// side the axis lies on and the end time begins at) and the dialog
// "Časová osa" that shows it with OK and Cancel.
//
// The side and beginning boxes follow the chart's orientation (left and
// right for a vertical chart, down and up otherwise; up and down, or left
// and right, for the beginning); RefillPositions fills them again for a
// changed orientation with the chart's choices. An empty or non-positive
// duration stores 60 seconds.
//
// The 3D viewer's form (its form record installed when Init runs) has the
// four rows of label, length, step count and time zone only: the chart
// keeps its label parts, side and beginning through Apply, and the dialog
// starts from a lower pane.
//
// Ownership: the pane owns its controls; the chart is the caller's (its
// copy), changed by Apply only. The dialog exists only while it runs.
// Threads: GUI thread only. Errors: none; the grid count stays within
// 1 .. 2^31 - 1, texts are cut to their fields.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vchart/chart.h"
#include "vi_dlg/answerwindow.h"
#include "vi_dlg/duration.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace vi_cdeview {

using qk::DWORD;
using qk::INT;

// The dialog: the pane's height, the strip of the buttons, the window style.
inline constexpr INT kTimeAxisPaneHeight = 155;
inline constexpr INT kTimeAxisPaneHeight3D = 105;
inline constexpr INT kTimeAxisButtonStrip = 80;
inline constexpr DWORD kTimeAxisStyle = 2819;
// The window length stored for an empty duration.
inline constexpr double kDefaultWindowSeconds = 60.0;

class CTimeAxisPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, vchart::CChart* chart);
  void Done() override;
  // The controls into the chart.
  void Apply();
  // Both side boxes filled again for the chart's orientation (nothing in
  // the 3D form, which has none).
  void RefillPositions();
  // The width of the label column: the widest caption of the form's rows
  // in the pane's font.
  INT MeasureLabels() const;

  vchart::CChart* Chart = nullptr;
  // Set by Init from the form record: the four rows of the 3D form.
  bool Form3D = false;
  vcont::CButtonGroup Content;
  vcont::CEditBox Label;
  vi_dlg::CDurationCombo Duration;
  vcont::CIntegerCountBox GridCount;
  vcont::CComboBox Zone;
  vcont::CComboBox Position;
  vcont::CComboBox Begin;

 private:
  vcont::CSelectableText labels_[6];
};

// Enter is OK and Escape Cancel (unless a list is down), the close box
// Cancel.
class CTimeAxisDialog : public vi_dlg::CAnswerWindow {
 public:
  void Init(INT x, INT y, vchart::CChart* chart);
  void Done() override;
  // Runs until OK or Cancel; OK applies the pane.
  std::uint32_t Exec() override;

  CTimeAxisPane Pane;
  vcont::CButton OK;
  vcont::CButton Cancel;

 protected:
  bool ListDown() const override;
  void BeforeExec() override;
};

// The dialog centred over the span (x, width), its top at y, kept on the
// screen, modal in owner (the background when null); TRUE after OK (the
// chart then changed).
bool ExecTimeAxisDialog(view::CNodeView* owner, vchart::CChart* chart, INT x, INT y, INT width, INT height);

}  // namespace vi_cdeview
