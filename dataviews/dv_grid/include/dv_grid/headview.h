// The header views of a table shown in a window of its own: the column
// header (" A" ... "IV") above the cells and the row header (1 ...) beside
// them. Each paints a button a column (row) — the locked title columns in
// red, the cursor's column pressed, none for a width of 0 — lets a border
// be dragged to a new width (height), for every column of a marked block
// of whole columns at once, and marks whole columns (rows) by a click or a
// drag. A view that is not editable takes no clicks; the framework's
// commands 93, 595, 59 and 57 reach the table in any case.
//
// Ownership: the table view makes both in InitFriendView; the window's
// container holds them and the table ends them in DoneFriendViews. They
// only point at the table view. Threads: the GUI thread. Errors: none.
#pragma once

#include <cstdint>

#include "views/vview.h"

namespace dv_grid {

class CTableView;

// The mouse cursors over a column border and a row border.
inline constexpr std::uint32_t kColBorderMouse = 22;
inline constexpr std::uint32_t kRowBorderMouse = 23;
// How far from a border (in pixels, either side) a press drags it.
inline constexpr std::int32_t kBorderGrip = 3;

class CHeadView final : public view::CNodeView {
 public:
  // horizontal: the column header.
  void Init(const vcore::TRect& rect, CTableView* table, bool horizontal);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  vgr::TGContext* GetPGContext(std::uint32_t kind) override;
  // One column's (row's) button, pressed or not, while painting.
  void PaintButton(bool pressed, std::int32_t index);
  // The cursor's button on its own (a paint of its own).
  void PaintViewButton(bool pressed);
  // The column (row) whose right (bottom) border lies at pos, with that
  // border's position; -1 when none.
  std::int32_t HitBorder(std::int32_t pos, std::int32_t& edge);
  bool Horizontal() const { return horizontal_; }

 private:
  void Resize(std::int32_t index, std::int32_t edge);
  void MarkWhole(vcore::TEvent* event);
  std::int32_t IndexAt(std::int32_t pos);
  CTableView* table_ = nullptr;
  bool horizontal_ = true;
  // The header's look, and the context it paints with.
  vgr::TGContext look_{}, gc_{};
};

}  // namespace dv_grid
