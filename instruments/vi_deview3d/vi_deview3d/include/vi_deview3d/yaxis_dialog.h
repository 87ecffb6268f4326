// The Y-axis dialog of the 3D data viewer ("Osa Y"): the label, units,
// scale type, decimal places, range, limits and steps of the first axis of
// the chart's Y-axis list, on the look dialogs' frame (vi_dlg/pagedialog.h).
//
// The pane edits that one axis for its whole life. Load shows it (empty
// and zero controls when the list has none), Store writes the controls
// into it (nothing when there is none); OK stores, and a command event 73
// inside the pane stores and shows the axis again. No value is checked:
// a range upside down or a zero step is stored as typed. The label keeps
// up to 127 characters (the box shows 63), the units 31.
//
// Ownership: the pane owns its controls; the chart is the caller's copy.
// Threads: GUI thread only. Errors: none.
#pragma once

#include "qk/types.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/pagedialog.h"
#include "views/vcont.h"

namespace vi_deview3d {

using qk::DWORD;
using qk::INT;

inline constexpr INT kYAxisDialogWidth = 415;
inline constexpr INT kYAxisDialogHeight = 255;
inline constexpr DWORD kAxisBoxHigh = 63;
inline constexpr DWORD kAxisLabelHigh = 127;
inline constexpr DWORD kAxisUnitsHigh = 31;
inline constexpr INT kMostDecimals = 12;
// The pane's command that stores the controls and shows the axis again.
inline constexpr DWORD cmStoreAxis = 73;

class CYAxisPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* copy);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void Apply() { Store(); }
  // The widest caption of the labelled rows in the pane's font.
  INT MeasureLabels() const;
  void Load();
  void Store();

  CDataViewerChart* chart = nullptr;
  vcont::CCheckBox logCheck;
  vcont::CEditBox labelEdit;
  vcont::CEditBox unitsEdit;
  vcont::CIntegerCountBox decimalsBox;
  vcont::CRealCountBox fromBox;
  vcont::CRealCountBox toBox;
  vcont::CRealCountBox lowLimitBox;
  vcont::CRealCountBox highLimitBox;
  vcont::CRealCountBox minorBox;
  vcont::CRealCountBox majorBox;
  // One-based number of the edited axis in the list; 0 before Load.
  DWORD axisIndex = 0;

 private:
  vcont::CSelectableText captions_[9];
};

class CYAxisDialog : public vi_dlg::CPageDialog<CYAxisPane> {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* copy);
};

// The dialog on the chart copy beside the instrument (its absolute
// rectangle), run modally on the root view; TRUE after OK.
bool RunYAxisDialog(view::CView* root, CDataViewerChart* copy, const view::TRect& instrumentRect);

}  // namespace vi_deview3d
