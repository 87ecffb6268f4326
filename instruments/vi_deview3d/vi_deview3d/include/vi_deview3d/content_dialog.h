// The appearance dialog of the running 3D data viewer, "Vzhled přístroje":
// which chart parts are shown, whether the chart is turned and by how
// much about each axis, the font of the axis descriptions, the chart type,
// and the background and axis-description colours; and the viewer's
// command that opens it on a copy of the chart and takes the copy over.
//
// The dialog edits a copy of the viewer's chart model. The chart type, the
// font and the colours go into the copy as soon as they are chosen; the
// part check boxes, the turn switch and the three angles are stored by
// Apply (OK). Members of the content set beyond the nine parts are kept.
// The viewer takes the copy over at once when no read runs, else after
// the read's end (cmPaintData posts cmApplyContentDialog); Cancel drops it.
//
// Ownership: the page owns its controls; the chart copy is the caller's
// (the viewer's dialogChart), its font keeper takes the font chosen. The
// dialog owns its page and exists only while it runs. Threads: GUI thread
// only. Errors: none; the angles stay within -180 .. 180, and a take-over
// with no copy waiting does nothing.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/colors.h"
#include "vi_dlg/pagedialog.h"
#include "views/vcont.h"

namespace vi_deview3d {

class CViewer;

// The viewer's commands: the dialog, and the take-over of its copy.
inline constexpr qk::DWORD cmContentDialog = 1172;
inline constexpr qk::DWORD cmApplyContentDialog = 1183;
// The member of the chart's toolContent that offers the dialog.
inline constexpr qk::DWORD kToolEditLook = 1u << 4;
// The dialog's client size at 96 dots per inch.
inline constexpr qk::INT kContentDialogWidth = 380;
inline constexpr qk::INT kContentDialogHeight = 435;
// The command of the font button; the notification of the font box.
inline constexpr std::uint32_t cmChooseChartFont = 1125;
inline constexpr std::uint32_t ncChartFontChanged = 1128;
// The chart parts the check boxes stand for, and the range of the angles.
inline constexpr qk::INT kContentParts = 9;
inline constexpr qk::INT kRotationLimit = 180;
// The chart types of the type box and the icon of the first.
inline constexpr qk::INT kChartTypeCount = 5;
inline constexpr qk::DWORD kChartTypeIcon0 = 1026;
// The part kind of the colours page: background and axis description.
inline constexpr qk::DWORD kContentColorsKind = vi_deviewdl::pkAxes;

class CContentPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chartCopy, qk::DWORD kind);
  void Init(const view::TRect& rect, CDataViewerChart* chartCopy) { Init(rect, chartCopy, kContentColorsKind); }
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The part check boxes, the turn switch and the angles into the copy.
  void Apply();

  CDataViewerChart* chart = nullptr;
  vcont::CButtonGroup contentGroup;
  vi_deviewdl::CColorsPane* colorsPane = nullptr;
  vi_deviewdl::CFontEditBox fontBox;
  vcont::CIconButton fontButton;
  vcont::CComboBox typeCombo;
  vcont::CCheckBox* rotationCheck = nullptr;
  vcont::CIntegerCountBox* rotationXBox = nullptr;
  vcont::CIntegerCountBox* rotationYBox = nullptr;
  vcont::CIntegerCountBox* rotationZBox = nullptr;
  qk::DWORD colorsKind = kContentColorsKind;

 private:
  // The font dialog on the font box's font; true when another was chosen.
  bool ChooseFont();
  // The copy's axis-description font and colour from the font box.
  void TakeFontOfBox();
  // What the pointer fields name once made.
  vi_deviewdl::CColorsPane colors_;
  vcont::CCheckBox rotation_;
  vcont::CIntegerCountBox rotationBoxes_[3];
  vcont::CButtonGroup rotationFrame_;
  vcont::CSelectableText rotationLabels_[3];
  vcont::CSelectableText fontLabel_;
  vcont::CSelectableText typeLabel_;
};

// The dialog is made to stay over the other windows before it is placed.
class CContentDialog : public vi_dlg::CPageDialog<CContentPane> {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chartCopy);
};

// The appearance dialog over the chart copy, placed beside the instrument
// (its absolute rectangle) on the screen and run modally in root; true
// after OK (the copy then holds the edits).
bool RunContentDialog(view::CNodeView* root, CDataViewerChart* chartCopy, const view::TRect& instrumentRect);

// The command: the dialog on a fresh dialogChart; after OK the copy is
// taken over now or after the running read, after Cancel it is dropped.
// Nothing when the chart does not offer the dialog.
void OpenContentDialog(CViewer& viewer);
// The waiting copy's parts, turn, font, chart type and background taken
// into the chart, the copy dropped, the view rebuilt and the time window
// given back.
void ApplyContentDialog(CViewer& viewer);

}  // namespace vi_deview3d
