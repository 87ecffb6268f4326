// Small views the table places among its friends: the corner square
// sw_dlg::CCornerView where the column and row headers meet (a click on it
// goes to the table view as command 2119) and beside the scroll bars.
//
// Ownership: made by the table view for its window, held by the window's
// container; it only points at the view it notifies.
// Threads: the GUI thread. Errors: none.
#pragma once

#include <cstdint>

#include "views/vview.h"

namespace sw_dlg {

// The command a click on the corner square sends.
inline constexpr std::uint32_t cmCornerClicked = 2119;
// The pieces: where the headers meet, right of the column header, under
// the row header.
enum : std::uint32_t { ckHeaders = 0, ckRightOfColumns = 1, ckBelowRows = 2 };

class CCornerView final : public view::CView {
 public:
  CCornerView();
  // notify: the view a left press is told to (null: none).
  void Init(const vcore::TRect& rect, view::CNodeView* notify);
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  view::CNodeView* Notify = nullptr;
  std::uint32_t Kind = ckHeaders;
};

}  // namespace sw_dlg
