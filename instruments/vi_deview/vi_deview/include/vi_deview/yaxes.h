// The data viewer's Y-axes page and the dialog "Osy" that shows it: the
// side the axes lie on and, for the axis chosen in the list, its
// visibility, caption, units, scale type, decimal places, range, limits
// and steps.
//
// The controls show one axis at a time; choosing another in the list
// stores them into the axis shown so far first. StoreAxis stores the
// shown axis and the side; a chart without axes stores the side alone.
// The caption keeps up to 127 characters (the axis's own), the units 31.
//
// Ownership: the page owns its controls; the chart and its axes are the
// caller's (the dialog's copy). Threads: GUI thread only. Errors: none;
// the decimal places stay within 0 .. 12.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vi_deview/pages.h"
#include "vi_deviewdl/chart.h"
#include "views/vcont.h"

namespace vi_deview {

inline constexpr INT kYAxesDialogWidth = 500;
inline constexpr INT kYAxesDialogHeight = 300;
inline constexpr DWORD kAxisCaptionHigh = 127;
inline constexpr DWORD kAxisUnitsHigh = 31;

class CYAxesPane : public view::CDBNodeView {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The axis of the selected entry into the controls.
  void LoadAxis();
  // The controls into the axis of the current entry, the side into the
  // chart.
  void StoreAxis();
  void Apply() { StoreAxis(); }
  // The side box filled again for the chart's orientation.
  void Reload();
  INT LabelColumnWidth() const;

  CDataViewerChart* Chart = nullptr;
  vcont::CComboBox Position;
  vcont::CListBox Axes;
  INT Current = 0;
  vcont::CCheckBox Visible;
  vcont::CCheckBox LogScale;
  vcont::CEditBox Caption;
  vcont::CEditBox Units;
  vcont::CIntegerCountBox Decimals;
  // Range from, range to, low limit, high limit, major and minor step.
  vcont::CRealCountBox Reals[6];

 private:
  vcont::CSelectableText labels_[10];
};

class CYAxesDialog : public CPageDialog<CYAxesPane> {
 public:
  void Init(const view::TRect& rect, CDataViewerChart* chart);
};

bool ExecYAxesDialog(view::CNodeView* owner, CDataViewerChart* chart, const view::TRect& anchor);

}  // namespace vi_deview
