// Small views the table and its dialogs place among their controls: the
// corner square sw_dlg::CCornerView where the column and row headers meet
// (a click on it goes to the table view as command 2119) and beside the
// scroll bars; the etched separator line CLineBox; the table's tool box
// CSWToolBox, which turns what its combo boxes report into command 2300
// for the table view; and CCutFrame, a double frame and nothing more.
//
// Ownership: made by the table view for its window (or by a dialog among
// its controls), held by their owner; they only point at the view they
// notify. Threads: the GUI thread. Errors: none.
#pragma once

#include <cstdint>

#include "views/vcont.h"
#include "views/vtool.h"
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

// An etched groove of two frame widths (vcore::HeightOfFrame each): the
// dark lines first, the light ones under them (right of them when
// vertical). Init keeps the position and the length the rectangle gives;
// the thickness is always the groove's.
class CLineBox : public view::CNodeView {
 public:
  void Init(const vcore::TRect& rect, bool horizontal);
  void SetLineColor(vgr::TColor dark, vgr::TColor light);
  void PaintView() override;
  bool Horizontal = true;
  vgr::TColor Dark = 0x000000, Light = 0xFFFFFF;
};

// The table's tool box: a confirmed choice (ncSelectionConfirmed) or a
// confirmed text (ncTextChanged) of one of its combo boxes goes to Notify
// as command 2300 with the combo box as the event's data, once for each
// report; the same reports from any other sender are dropped. The combo
// boxes report here when their Receiver is the box.
inline constexpr std::uint32_t cmToolBoxCombo = 2300;
class CSWToolBox : public vtool::CToolBox {
 public:
  void ReceiveEvent(vcore::TEvent* event) override;
  view::CEventHandler* Notify = nullptr;
};

// A view that draws only a frame two pixels wide round its rectangle.
class CCutFrame : public view::CView {
 public:
  void Init(const vcore::TRect& rect);
  void PaintView() override;
};

}  // namespace sw_dlg
