// The data viewer's content page "Vzhled přístroje" and its dialog: the
// parts shown, the colours of the chart or the table, the fonts of the
// axis names and scales (or the table's font), the chart type, the
// orientation, the drawing of clustered values, the arrangement of the Y
// axes and their share of the area.
//
// The combo boxes and the font buttons change the chart at once, the check
// boxes and the share are stored by Apply (OK). The table kind shows only
// the title and tool bar boxes, the colours and the table's font, and its
// Apply leaves every other part as it was.
//
// Ownership: the page owns its controls; the chart is the caller's (its
// copy), its font keeper takes the fonts chosen. Threads: GUI thread only.
// Errors: none; the share stays within 10 .. 80 percent.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vi_deview/pages.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/colors.h"
#include "views/vcont.h"

namespace vi_deview {

// The page kinds (also the colours page's part kinds).
inline constexpr DWORD kContentChart = vi_deviewdl::pkChart;
inline constexpr DWORD kContentTable = vi_deviewdl::pkTable;
inline constexpr DWORD cmAxisNameFont = 1125;
inline constexpr DWORD cmAxisScaleFont = 1126;
inline constexpr INT kContentDialogWidth = 480;
inline constexpr INT kContentDialogHeight = 405;
inline constexpr INT kContentTableDialogHeight = 255;
// The chart type pictures of the plug-in, by chart type.
inline constexpr DWORD kChartTypeIcons[4] = {1026, 1024, 1027, 1059};
inline constexpr INT kMinAxesRatio = 10;
inline constexpr INT kMaxAxesRatio = 80;

class CContentPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart, DWORD kind);
  // The kind of the chart's viewer mode.
  void Init(const view::TRect& rect, CDataViewerChart* chart) {
    Init(rect, chart, chart->ViewMode != 0 ? kContentTable : kContentChart);
  }
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Apply();
  void Reload() {}

  CDataViewerChart* Chart = nullptr;
  DWORD Kind = kContentChart;
  vcont::CButtonGroup Parts;
  vi_deviewdl::CColorsPane Colors;
  // The axis-name font (chart kind) and the axis-scale or table font.
  vi_deviewdl::CFontEditBox Fonts[2];
  vcont::CIconButton FontButtons[2];
  vcont::CComboBox ChartType;
  vcont::CComboBox Orientation;
  vcont::CComboBox Clustered;
  vcont::CComboBox Arrange;
  vcont::CIntegerCountBox AxesRatio;

 private:
  bool ChooseFont(INT row);
  vcont::CSelectableText labels_[7];
  vcont::CStaticText percent_;
  INT parts_ = 0;
};

class CContentDialog : public CPageDialog<CContentPane> {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
};

bool ExecContentDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor);

}  // namespace vi_deview
