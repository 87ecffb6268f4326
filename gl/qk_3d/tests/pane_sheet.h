// What the edit pane tests share: a source buffer that keeps what is
// stored (so that store offsets count), and a sheet that asks a pane for
// its table, as the inspector's sheet does for the tables of its panes.
#pragma once

#include <string>

#include "qk_expr/source_buffer.h"
#include "qk_sdi/edit_panes.h"
#include "sheetlib/sheetview.h"
#include "views/vwin.h"

namespace qk3d_test {

class CKeptSource : public qk_expr::CSourceTextBuffer {
 public:
  std::string Text;
  qk::DWORD GetCurrentStoreOffset() override { return qk::DWORD(Text.size()); }
  qk::DWORD StoreTextBlock(const char* text, qk::DWORD length) override {
    Text.append(text, length);
    return 0;
  }
};

template <class Pane>
class CPaneSheet : public sheetlib::CSheetView {
 public:
  Pane* Pane_ = nullptr;
  qk::DWORD DS_ReadRowsCount(qk::DWORD t) override { return Pane_->DS_ReadRowsCount(t); }
  qk::BOOLEAN DS_ReadCellData(qk::DWORD t, qk::DWORD r, qk::DWORD c, qk::DWORD high, char* text, vgr::TIcon& icon,
                              vgr::HFONT& font, vgr::TColor& ink, vgr::TColor& paper) override {
    return Pane_->DS_ReadCellData(t, r, c, high, text, icon, font, ink, paper);
  }
  qk::BOOLEAN DS_EditableCell(qk::DWORD t, qk::DWORD r, qk::DWORD c) override { return Pane_->DS_EditableCell(t, r, c); }
  qk::BOOLEAN DS_CreateCellEditor(qk::DWORD t, qk::DWORD r, qk::DWORD c, view::CView*& editor) override {
    return Pane_->DS_CreateCellEditor(t, r, c, editor);
  }
  qk::BOOLEAN DS_CheckCellEditorData(qk::DWORD t, qk::DWORD r, qk::DWORD c, view::CView* editor) override {
    return Pane_->DS_CheckCellEditorData(t, r, c, editor);
  }
  void DS_DoneCellEditor(qk::DWORD t, qk::DWORD r, qk::DWORD c, view::CView*& editor, qk::BOOLEAN discard) override {
    Pane_->DS_DoneCellEditor(t, r, c, editor, discard);
  }
};

// A pane described to a sheet of its own in a shown window at rect: the
// pane's table is the root table of the handle given.
template <class Pane>
CPaneSheet<Pane>* ShowInSheet(vwin::CWindow& window, const vcore::TRect& rect, Pane* pane, qk::DWORD root) {
  sheetlib::Init_();
  window.Init(rect, vwin::wsTitle | vwin::wsFrame, "pane");
  auto* sheet = new CPaneSheet<Pane>;
  sheet->Pane_ = pane;
  sheet->Init(vcore::TRect{0, 0, rect.w - 20, rect.h - 40});
  pane->TableHandle = qk_sdi::kNoTableHandle;
  pane->InitHandles(root, sheetlib::kNoHandle);
  pane->DescribeSheet(sheet);
  sheet->PrepareSheet();
  window.Register(sheet);
  window.Show();
  return sheet;
}

}  // namespace qk3d_test
