// The progress bar that the table view lays over its status bar (or its
// bottom edge) while it reads or writes a document: sw_dlg2::CBarView and
// its maker DoBarView.
//
// The bar paints only what changes: SetBarPos inverts the strip between
// the old and the new length (write mode 3, white paper), so a full repaint
// of the view draws nothing and the bar is drawn strip by strip over what
// lies under it.
//
// Ownership: DoBarView registers the new bar as its owner's first child;
// the caller keeps it and, at the end, forgets it in the owner, ends it and
// deletes it. Threads: the GUI thread. Errors: a maximum of 0 ignores every
// position; a bar that cannot paint now keeps its position.
#pragma once

#include <cstdint>

#include "views/vview.h"

namespace sw_dlg2 {

class CBarView : public view::CView {
 public:
  void Init(const vcore::TRect& rect, std::uint32_t maximum);
  // Moves the bar's end to position (of the maximum) and paints the change.
  void SetBarPos(std::uint32_t position);
  void IncBarPos(std::uint32_t step);
  void PaintView() override;

  std::uint32_t Maximum = 0;
  std::uint32_t Position = 0;

 private:
  bool painting_ = false;
};

// A new bar over rect of the owner, registered first, shown and painted.
CBarView* DoBarView(view::CNodeView* owner, const vcore::TRect& rect, std::uint32_t maximum);

}  // namespace sw_dlg2
