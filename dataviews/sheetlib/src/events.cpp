// The sheet view's events. The view takes the command that closes the cell
// editor (the scroller sends it on a press outside the sheet): after its
// data pass the check, the editor closes and its data are dropped.
// Everything else goes to the framework's node view.
#include "sheetlib/sheetview.h"

namespace sheetlib {

void CSheetView::ReceiveEvent(vcore::TEvent* event) {
  if (event && (event->Kind & vcore::evAnyCommand) && event->Code == cmCloseEditor) {
    StopEvent(event);
    if (CheckCellEditorData()) HideCellEditor(1);
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

}  // namespace sheetlib
