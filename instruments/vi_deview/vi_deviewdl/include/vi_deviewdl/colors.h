// The small pieces of the viewers' appearance pages: the colours page (a
// list of the colourable parts of one chart element, a colour box and a
// preview), the preview itself (a small sample of a chart element painted
// with the chart's current description; in the 3D viewer's form its grid
// lines are solid, whatever line styles the chart has), a read-only box
// showing a font by its description, and a combo box of line styles drawn
// as lines.
//
// The colours page writes a colour into the chart only when one is chosen
// in its colour box (for the list's selected line); moving in the list
// only shows the stored colour. "Popis os" and "Titulek os" set the Y axes'
// and the time axis' colour together, and "Kreslicí plocha" of a chart in
// table mode is the table's paper.
//
// Ownership: the page owns its controls; the chart is the caller's (the
// dialog's copy). Threads: GUI thread only. Errors: none; a part kind
// without colours shows an empty list, an unknown kind paints nothing.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vi_deviewdl/chart.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vview.h"

namespace vi_deviewdl {

using qk::DWORD;
using qk::INT;

// Part kinds of the preview and the colours page.
enum : DWORD {
  pkChart = 0,
  pkGrid = 1,
  pkTitle = 2,
  pkLegend = 3,
  pkStatistics = 4,
  pkLine = 5,
  pkTable = 6,
  pkValues = 7,
  pkTitleGroup = 8,
  pkAxes = 9,
  pkGridAll = 10,
};

// The chart's options bit that shows the major grid lines in the grid
// preview.
inline constexpr DWORD kMajorGridFlag = 1u << 7;
inline constexpr vgr::TColor kSampleLineColor = 0x7F7F7F;

class CSampleView : public view::CNodeView {
 public:
  void Init(view::CNodeView* parent, const view::TRect& rect, CDataViewerChart* chart);
  void PaintView() override;

  DWORD Kind = pkChart;
  vgr::TColor LineColor = kSampleLineColor;
  CDataViewerChart* Chart = nullptr;
};

// A painter of a part kind the library leaves to a viewer (kind 10 of the
// 3D viewer); none by default.
using TSamplePainter = void (*)(CSampleView& view);
void SetSamplePainter(DWORD kind, TSamplePainter painter);

class CColorsPane : public view::CDBNodeView {
 public:
  void Init(view::CNodeView* parent, const view::TRect& rect, CDataViewerChart* chart, DWORD kind);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The colour the selected line stands for (none: kNoColor).
  vgr::TColor SelectedColor() const;

  DWORD Kind = pkChart;
  CDataViewerChart* Chart = nullptr;
  vcont::CButtonGroup Title;
  vcont::CListBox List;
  vcolor::CColorBoxWin ColorBox;
  CSampleView Sample;

 private:
  // The colour fields the list's line index (from 0) stands for.
  void Store(INT line, vgr::TColor color);
  vgr::TColor Stored(INT line) const;
  INT lines_ = 0;
};

inline constexpr DWORD kFontTextHigh = 79;

class CFontEditBox : public vcont::CEditBox {
 public:
  void Init(view::CNodeView* parent, const view::TRect& rect, vgr::HFONT font, vgr::TColor color);
  void SetFont(vgr::HFONT font, vgr::TColor color);
  // The framework's font dialog (in owner) on the box's font and the
  // colour: true when another font or colour was chosen, with chosen a
  // font reference the caller takes over and chosenColor; false (nothing
  // to release) on cancel or the same pair.
  bool ChooseAnother(view::CEventHandler* owner, vgr::TColor color, vgr::HFONT& chosen,
                     vgr::TColor& chosenColor) const;

  vgr::HFONT Font = nullptr;
  vgr::TColor Color = 0;
  char Description[kFontTextHigh + 1] = {};
};

// Line styles: 0 full, 1 dot, 2 dash, 3 dash and dot, 4 dash and two dots;
// the lines of the box stand for 0, 2, 1, 3 and 4.
class CLineStyleBox : public vcont::CComboBox {
 public:
  void Init(view::CNodeView* parent, const view::TRect& rect, DWORD style);
  void PaintView() override;
  // Any style outside 0 .. 4 selects the full line.
  void SetStyle(DWORD style);
  DWORD GetStyle() const;
};

}  // namespace vi_deviewdl
