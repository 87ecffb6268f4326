// The table view's file information (command 2121): the counts of the
// record filled just before the "O souboru" box shows it.
#include "dv_grid/dlg_fileinfo.h"
#include "dv_grid/tableview.h"
#include "dv_grid/undo.h"

namespace dv_grid {

void CTableView::ShowFileInfo() {
  Info.kind = FileVersion;
  Info.more[sw_dlg2::ifLayers] = std::uint32_t(LayerList.GetLastIndex());
  Info.more[sw_dlg2::ifExpressions] = std::uint32_t(Expression.exprList.count);
  Info.more[sw_dlg2::ifDataViews] = std::uint32_t(FrameList.Count());
  std::uint32_t undo = 0;
  if (PDTA != nullptr)
    undo = std::uint32_t((PDTA->undoTop - PDTA->undoBottom + sw_dta::kUndoGroups) % sw_dta::kUndoGroups);
  Info.more[sw_dlg2::ifUndo] = undo;
  sw_dlg2::DoFileInfo(this, &Info);
}

}  // namespace dv_grid
