// Choosing data elements for a viewer: the element chooser (a series tree
// of the application's sections under one or two kind roots, the
// chartable elements of each section and, for arrays, the indexes the
// chart shows; the elements shown are marked and the marks go back into
// the active data group), the picker pop-up that answers one element
// name, the group editing pane (group box, chooser and settings pane), the
// series dialog "Skupiny" around it, the inspector's element name editor,
// and the chartable value types.
//
// A restricted chooser offers only what the viewer's user_rights admit:
// all, the sections and elements its mask list matches, or those a group
// entry names; with rights other than all and no masks it offers nothing.
//
// Ownership: the chooser owns its root list and items; it borrows the
// chart and the engine. The dialogs edit the chart they are given (the
// caller's copy) and exist only while they run. Threads: GUI thread only.
// Errors: no engine gives an empty tree; StoreIntoGroup answers false when
// the active group number names no group; GetChosenName false when the
// selection makes no name.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vwin.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/seriespane.h"
#include "vi_deviewdl/seriestree.h"
#include "vi_dlg/celledit.h"

namespace qk_expr {
class CExpressionEngine;
}

namespace vi_cdeview {

using qk::DWORD;
using qk::INT;

// The kinds word: the non-archived and the archived kind.
inline constexpr DWORD kKindVariables = 1u << 1;
inline constexpr DWORD kKindArchived = 1u << 2;
inline constexpr DWORD kKindBoth = kKindVariables | kKindArchived;
// The group editing pane's chooser: both roots with check boxes.
inline constexpr DWORD kGroupEditKinds = 0x10000006;

// Boolean, numbers and the texts of kinds 11 and 14.
bool IsChartableType(DWORD type);

class CElementChooser : public CSeriesTreePane {
 public:
  CElementChooser() = default;
  ~CElementChooser() override;

  // Placed in parent (when given) and built: tree, marks, opened at them.
  void Init(view::CNodeView* parent, INT x, INT y, INT width, INT height, bool restricted, bool seriesSettings,
            CDataViewerChart* chart, qk_expr::CExpressionEngine* engine, DWORD kinds);
  void Done() override;
  void BuildTree();
  // Kind 1 (non-archived) or 2 (archived) into a list; false without engine.
  bool FillKind(DWORD kind, COutlineItemList& list);
  void MarkShown(const char* prefix, COutlineItemList* list);
  void ExpandMarked();
  bool StoreIntoGroup();
  void SelectByName(DWORD nameHigh, const char* name);
  bool GetChosenName(DWORD high, char* name);

  DWORD Kinds = 0;
  bool Restricted = true;
  bool SeriesSettings = false;
  CDataViewerChart* Chart = nullptr;
  qk_expr::CExpressionEngine* Engine = nullptr;
  COutlineItemList* RootList = nullptr;

 private:
  bool Admits(const char* section, const char* element);
  CSeriesTreeItem* NewItem(const char* text);
};

// The picker: the chooser and the reduced settings pane with OK and
// Cancel under a rectangle of the screen; TRUE with the chosen name.
bool ExecElementPicker(view::CNodeView* owner, bool restricted, INT x, INT y, INT width, INT height,
                       bool seriesSettings, CDataViewerChart* viewer, INT kind, DWORD textHigh, char* text);

class CGroupEditPane : public view::CDBNodeView {
 public:
  CGroupEditPane() = default;
  ~CGroupEditPane() override;

  void Init(const view::TRect& rect, bool restricted, bool seriesSettings, CDataViewerChart* chart,
            qk_expr::CExpressionEngine* engine, bool wide);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // The chosen group becomes active and takes the marks.
  void Apply();
  // The chart's series again from the active group; the chooser marked anew.
  void Reload();

  CDataViewerChart* Chart = nullptr;
  qk_expr::CExpressionEngine* Engine = nullptr;
  vcont::CSelectableText GroupLabel;
  vcont::CComboBox GroupBox;
  CElementChooser Chooser;
  CSeriesSettingsPane SeriesPane;

 private:
  void GroupChanged();
};

class CSeriesDialog : public vwin::CWindow {
 public:
  void Init(bool restricted, INT x, INT y, bool seriesSettings, CDataViewerChart* chart,
            qk_expr::CExpressionEngine* engine);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;

  CGroupEditPane Pane;
  vcont::CButton OK;
  vcont::CButton Cancel;
};

// The series dialog at (x, y), kept on the screen; TRUE after OK (the
// chart's groups and active group then hold the marks).
bool ExecSeriesDialog(view::CNodeView* owner, bool restricted, INT x, INT y, bool seriesSettings,
                      CDataViewerChart* chart, qk_expr::CExpressionEngine* engine);

// The inspector's editor of a property naming a data element: the browse
// cell editor whose button opens the picker under the cell (both kinds,
// not restricted, no series settings) over the chart given as context;
// the chosen name replaces the text.
class CElementCellEdit : public vi_dlg::CBrowseCellEdit {
 public:
  qk::BOOLEAN Browse(DWORD high, char* text) override;

 protected:
  vi_dlg::CBrowseCellEdit* NewClone() const override { return new CElementCellEdit; }
};

}  // namespace vi_cdeview
