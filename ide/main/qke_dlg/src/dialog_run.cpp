// The modal run the environment's dialogs share.
#include "qke_dlg/dialog_codes.h"

#include "views/view.h"
#include "views/vview.h"

namespace qke_dlg {

std::uint32_t RunDialog(view::CNodeView* owner, view::CView* dialog) {
  // A dialog is a top-level window: it runs from the view that holds the
  // owner's window (the background), centred on the owner.
  view::CNodeView* runner = owner;
  while (runner != nullptr && runner->Owner != nullptr) runner = runner->Owner;
  if (runner == nullptr) runner = view::PBackground;
  return runner != nullptr ? runner->RunModal(dialog, view::rmCenterOwner) : kCmCancel;
}

}  // namespace qke_dlg
