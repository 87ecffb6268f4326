// The title and grid dialogs of the 3D data viewer ("Titulek", "Mřížka")
// on the look dialogs' frame (vi_dlg/pagedialog.h).
//
// The title pane edits whether the title's group line follows the active
// data group, the first line's text, the fonts of the first line and of
// the group line and their colours. The text follows the edit box as it is
// confirmed, the fonts and colours as they are chosen; OK stores the text
// and the check box again, so a text typed without leaving the box counts.
//
// The grid pane edits the minor grid's flag and the grid colour, both at
// once, with a preview of the grid; its colour box starts with no colour
// marked whatever the grid colour is. OK has nothing more to store.
//
// Ownership: a pane owns its controls; the chart is the caller's copy,
// whose font keeper takes the fonts chosen. Threads: GUI thread only.
// Errors: none; a font dialog that does not end with OK, or gives back the
// font and colour shown, changes nothing.
#pragma once

#include "qk/types.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/colors.h"
#include "vi_dlg/pagedialog.h"
#include "views/vcolor.h"
#include "views/vcont.h"

namespace vi_deview3d {

using qk::DWORD;
using qk::INT;

inline constexpr INT kTitleDialogWidth = 350;
inline constexpr INT kTitleDialogHeight = 255;
inline constexpr INT kGridDialogWidth = 355;
inline constexpr INT kGridDialogHeight = 175;
inline constexpr DWORD kTitleTextHigh = 127;
// The font buttons of the first line and of the group line.
inline constexpr DWORD cmLineFont = 1125;
inline constexpr DWORD cmGroupFont = 1126;

class CTitlePane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* copy);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Apply();

  CDataViewerChart* chart = nullptr;
  vcont::CCheckBox refreshCheck;
  vcont::CEditBox textEdit;
  vi_deviewdl::CFontEditBox lineFontBox;
  vcont::CIconButton lineFontButton;
  vi_deviewdl::CFontEditBox groupFontBox;
  vcont::CIconButton groupFontButton;
  vi_deviewdl::CColorsPane colorsPane;

 private:
  // The font dialog on a font box; the copy's font and colour fields take
  // a pair that differs from the box's. TRUE when they did.
  bool ChooseFont(vi_deviewdl::CFontEditBox& box, vgr::HFONT& font, vgr::TColor& color);
  vcont::CSelectableText captions_[3];
};

class CGridPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* copy);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // Every change is live: nothing is left for OK.
  void Apply() {}

  CDataViewerChart* chart = nullptr;
  vcont::CCheckBox minorGridCheck;
  vcolor::CColorBoxWin colorBox;
  vi_deviewdl::CSampleView preview;
};

class CTitleDialog : public vi_dlg::CPageDialog<CTitlePane> {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* copy);
};

class CGridDialog : public vi_dlg::CPageDialog<CGridPane> {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* copy);
};

// The dialogs on the chart copy beside the instrument (its absolute
// rectangle), run modally on the root view; TRUE after OK.
bool RunTitleDialog(view::CView* root, CDataViewerChart* copy, const view::TRect& instrumentRect);
bool RunGridDialog(view::CView* root, CDataViewerChart* copy, const view::TRect& instrumentRect);

}  // namespace vi_deview3d
