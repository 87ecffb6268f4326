// The data viewer's grid, title and legend pages and the single-page
// dialogs "Mřížka", "Titulek" and "Legenda" that show them with OK and
// Cancel.
//
// The pages edit the chart they are given: the grid page, the title's
// frame, texts and fonts, and the legend's font change it at once (with
// the preview), the rest is stored by Apply, which a dialog runs on OK. The
// opener therefore gives a copy and drops it on Cancel or the close box.
//
// Ownership: a page owns its controls; the chart is the caller's, its
// font keeper takes the fonts the pages store. A dialog exists while it
// runs. Threads: GUI thread only. Errors: none; texts are cut to 127
// characters.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/colors.h"
#include "vi_dlg/pagedialog.h"
#include "vi_dlg/duration.h"
#include "vi_dlg/texts.h"
#include "views/vscreen.h"
#include "views/vcolor.h"
#include "views/vcont.h"

namespace vi_deview {

using qk::DWORD;
using qk::INT;

// The font buttons' commands (title lines 1, 2 and the group line; the
// legend's).
inline constexpr DWORD cmFontLine1 = 1125;
inline constexpr DWORD cmFontLine2 = 1126;
inline constexpr DWORD cmFontGroup = 1124;
inline constexpr DWORD cmLegendFont = 1126;
// The dialogs' client sizes at 96 dots per inch, and their window style.
inline constexpr INT kGridDialogWidth = 355;
inline constexpr INT kGridDialogHeight = 220;
inline constexpr INT kTitleDialogWidth = 355;
inline constexpr INT kTitleDialogHeight = 365;
inline constexpr INT kLegendDialogWidth = 380;
inline constexpr INT kLegendDialogHeight = 210;
inline constexpr DWORD kTitleLineHigh = 127;

class CGridPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Apply() {}
  void Reload() {}

  CDataViewerChart* Chart = nullptr;
  vcont::CCheckBox OnTop;
  vcont::CButtonGroup MajorGroup;
  vi_deviewdl::CLineStyleBox MajorStyle;
  vcont::CButtonGroup MinorGroup;
  vcont::CCheckBox MinorVisible;
  vi_deviewdl::CLineStyleBox MinorStyle;
  vcolor::CColorBoxWin Colors;
  vi_deviewdl::CSampleView Preview;
};

class CTitlePane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Apply();
  void Reload() {}

  CDataViewerChart* Chart = nullptr;
  vcont::CComboBox Position;
  vcont::CCheckBox Transparent;
  vcont::CCheckBox Frame;
  vcont::CCheckBox Refresh;
  vcont::CEditBox Line1;
  vcont::CEditBox Line2;
  vi_deviewdl::CFontEditBox Fonts[3];  // line 1, line 2, the group line
  vcont::CIconButton FontButtons[3];
  vi_deviewdl::CColorsPane Colors;

 private:
  // The font dialog for a row; TRUE when the font or colour changed.
  bool ChooseFont(INT row);
  vcont::CSelectableText labels_[6];
};

class CLegendPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Apply();
  void Reload() {}

  CDataViewerChart* Chart = nullptr;
  vcont::CComboBox Position;
  vcont::CButton Font;
  vi_deviewdl::CColorsPane Colors;

 private:
  vcont::CSelectableText label_;
};

using vi_dlg::CPageDialog;
using vi_dlg::kPageDialogStyle;
using vi_dlg::ExecPageDialog;

class CGridDialog : public CPageDialog<CGridPane> {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
};

class CTitleDialog : public CPageDialog<CTitlePane> {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
};

class CLegendDialog : public CPageDialog<CLegendPane> {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
};

bool ExecGridDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor);
bool ExecTitleDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor);
bool ExecLegendDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor);

}  // namespace vi_deview
