// The series settings pane: the column of controls beside a series tree
// in which the user edits the current item's Y axis, line width, colour,
// array index, mask and description. The full form (the series dialog)
// adds one child item per array index with its add button; the reduced
// form (the element picker) shows only the array index and writes it into
// the current item's label. In table mode (viewer mode 1) the axis, width,
// colour and description controls are left out; in the 3D viewer's form
// (its form record installed) the axis and description controls are, so
// that an item's description passes through unchanged. Texts come from the
// runtime message texts, section "data_viewer", with their Czech defaults.
//
// Ownership: the pane owns its controls; it borrows the chart and the
// tree view (set by the host after Init). Threads: GUI thread only.
// Errors: none; an index out of range or present already adds nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "views/vcont.h"
#include "vi_deviewdl/seriestree.h"

class CDataViewerChart;
namespace qk_expr {
class CDataElement;
}

// The add button's command and the picker's label request.
inline constexpr DWORD cmSeriesAddIndex = 1130;
inline constexpr DWORD kSeriesPickerIndex = 1237;
// The reduced form's width in the picker.
inline constexpr INT kReducedSettingsWidth = 110;

class CSeriesSettingsPane : public view::CNodeView {
 public:
  CSeriesSettingsPane() = default;
  ~CSeriesSettingsPane() override;

  void Init(const view::TRect& rect, CDataViewerChart* chart, bool fullForm);
  void Done() override;
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // Adds an index item for the index box's value under the current
  // array item; TRUE when one was added.
  bool AddIndexItem();
  // The data element of the current item (null when none is found).
  qk_expr::CDataElement* FindItemElement();

  bool FullForm = true;
  CDataViewerChart* Chart = nullptr;
  CSeriesTreeView* Tree = nullptr;
  vcont::CComboBox* AxisBox = nullptr;
  vcont::CIntegerCountBox* WidthBox = nullptr;
  vcont::CIntegerCountBox* IndexBox = nullptr;
  vcont::CIconButton* AddButton = nullptr;
  vcont::CEditBox* MaskBox = nullptr;
  vcont::CEditBox* DescriptionBox = nullptr;
  view::TRect Swatch;
  // The labels in order of the rows.
  std::vector<vcont::CStaticText*> Labels;

 private:
  bool ChartMode() const;
  CSeriesTreeItem* CurrentLeaf() const;
  void OnSelected();
  void OnDeselected();
  void WriteIndexLabel();
  void RepaintSwatch();
  vgr::TIcon addIcon_ = nullptr;
  vgr::TIcon addGrey_ = nullptr;
};
