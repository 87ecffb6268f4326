// The value window's settings of a viewer's chart: the pane (the decimal
// places, the font with its text colour, and the colours page of the
// value window) and the dialog "Hodnoty" that shows it with OK and Cancel.
//
// A font confirmed in the font dialog is stored into the chart at once with
// its text colour, and the colours page's sample repaints with it; the
// decimal places are stored by Apply (OK). Cancel and the close box so keep
// a confirmed font but not changed decimal places. The colours page too
// writes the chart's colours as they are chosen; a caller that must be able
// to drop everything gives a copy and drops it on Cancel.
//
// Ownership: the pane owns its controls; the chart is the caller's, its
// font keeper takes the font chosen. Threads: GUI thread only. Errors:
// none; the decimal places stay within 0 .. 12.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/colors.h"
#include "vi_dlg/answerwindow.h"
#include "views/vcont.h"

namespace vi_cdeview {

using qk::DWORD;
using qk::INT;

// The font button's command, the dialog's size and window style.
inline constexpr DWORD cmValuesFont = 1126;
inline constexpr INT kValuesDialogWidth = 350;
inline constexpr INT kValuesDialogHeight = 210;
inline constexpr DWORD kValuesStyle = 2819;
inline constexpr INT kMaxDecimals = 12;

class CValuesPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The decimal places into the chart.
  void Apply();
  void Refresh() {}
  // The font dialog over the chart's value-window font; a confirmed font
  // and colour go into the chart. TRUE when one was chosen.
  bool ChooseFont();

  CDataViewerChart* Chart = nullptr;
  vcont::CStaticText DecimalsLabel;
  vcont::CIntegerCountBox Decimals;
  vcont::CButton Font;
  vi_deviewdl::CColorsPane Colors;
};

class CValuesDialog : public vi_dlg::CAnswerWindow {
 public:
  void Init(CDataViewerChart* chart);
  void Done() override;
  // Runs until OK or Cancel; OK applies the pane.
  std::uint32_t Exec() override;

  CValuesPane Pane;
  vcont::CButton OK;
  vcont::CButton Cancel;

 protected:
  void BeforeExec() override;
};

// The dialog centred over the span (x, width), its top at y, kept on the
// screen, modal in owner (the background when null); TRUE after OK.
bool ExecValuesDialog(view::CNodeView* owner, CDataViewerChart* chart, INT x, INT y, INT width, INT height);

}  // namespace vi_cdeview
