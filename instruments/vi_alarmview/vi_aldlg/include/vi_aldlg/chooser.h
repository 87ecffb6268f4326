// The alarm viewer's editor of a data element name in the inspector: the
// browse cell whose button opens the element chooser, a pop-up with the
// tree of the application's alarm sections (CElementTreeView of kind 0),
// OK and Cancel, under the edited cell (above it near the screen's
// bottom, left of it near the right edge). A chosen element gives
// "section.element" (its name alone in an unnamed section), a chosen
// section "section.*" when the engine knows such a section.
//
// The active group's cell is the viewers' list cell over the model's data
// groups; it writes the chosen name as a string literal.
//
// Ownership: the chooser lives for one modal run; the cell's context is
// the viewer's model, the caller's. Threads: GUI thread only. Errors: OK
// without a name to give asks whether to end the editing.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vi_aldlg/alarmlist.h"
#include "vi_dlg/celledit.h"
#include "vi_dlg/names.h"
#include "views/vcont.h"
#include "views/vwin.h"

namespace vi_alarmview {

inline constexpr INT kChooserWidth = 360;
inline constexpr INT kChooserHeight = 160;

// The chosen item's name: false without a selected item, for a section
// the engine does not know, and for an element without a section item.
bool GetChosenName(CElementTreeView& tree, DWORD high, char* name);
// Collapses the tree, then selects and shows the item of the name.
void SelectName(CElementTreeView& tree, const char* name);
// The item of section and element from the cursor on, its section item
// marked expanded; true when found.
bool FindItem(const char* section, const char* element, vlist::CListElem* cursor, COutlineItem* parent,
              COutlineItem*& found);
// The chooser's place for a cell (screen coordinates): under it, above it
// when its bottom would pass the screen's depth, left of it when its right
// edge would pass the screen's width.
view::TRect ElementChooserPlace(const view::TRect& cell, INT width, INT height, INT screenWidth, INT screenDepth);

class CElementChooser : public vwin::CWindow {
 public:
  void Init(const view::TRect& rect, vi_aldlg::CAlarmViewerModel* model, qk_expr::CExpressionEngine* engine,
            DWORD high, const char* name);
  void ReceiveEvent(vcore::TEvent* event) override;
  std::uint32_t Exec() override;
  void Done() override;

  CElementTreeView Tree;
  vcont::CButton OK;
  vcont::CButton Cancel;
  char Chosen[vi_dlg::kBrowseValueHigh + 1] = {};
  bool Built = false;
};

// Runs the chooser for the cell (screen coordinates); true with the chosen
// name in the buffer after OK.
bool ExecElementChooser(view::CNodeView* owner, vi_aldlg::CAlarmViewerModel* model, const view::TRect& cell,
                        DWORD high, char* name);

class CAlarmElementCellEdit : public vi_dlg::CBrowseCellEdit {
 public:
  qk::BOOLEAN Browse(DWORD high, char* text) override;

 protected:
  vi_dlg::CBrowseCellEdit* NewClone() const override { return new CAlarmElementCellEdit; }
};

class CAlarmGroupCellEdit : public vi_dlg::CListCellEdit {
 public:
  // The list of the model's (the context's) data groups; the cell's name
  // selected, or the first group, taken as the name, when it has none.
  // Without a model the list stays empty.
  void FillList(void* context) override;
  // The list anew from the model the cell was made with.
  qk::BOOLEAN Activate(qk_vinst::CInstrument* instrument, DWORD high, char* message) override;

 protected:
  vi_dlg::CListCellEdit* NewClone() const override { return new CAlarmGroupCellEdit; }
};

}  // namespace vi_alarmview
