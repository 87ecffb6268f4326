// The selection handles of one rectangle over the table view: the eight
// 8 x 8 handles of a selected frame (13 top-left clockwise to 20 left
// middle, 21 the inside) or the three of a graph's cell area (16 right,
// 17 bottom-right, 18 bottom). A handle's number is also the framework's
// stock mouse cursor shown over it.
//
// Ownership: the points only point at their table view, which owns them.
// Threads: the view's (GUI). Errors: none; without a view CalcPointsRect
// does nothing.
//
// CPoints keeps the handles' places for the hit tests and the rubber band
// of a drag; a frame's holder shows them with its sw_dlg::CPointsView.
#pragma once

#include <cstdint>

#include "views/vcore.h"

namespace dv_grid {

class CTableView;

// Handle numbers (the stock cursors) and the sets the view uses.
enum : std::uint32_t {
  hpTopLeft = 13,
  hpTop = 14,
  hpTopRight = 15,
  hpRight = 16,
  hpBottomRight = 17,
  hpBottom = 18,
  hpBottomLeft = 19,
  hpLeft = 20,
  hpInside = 21,
};
inline constexpr std::uint32_t kFrameHandles = 0x3FE000;  // 13 .. 21
inline constexpr std::uint32_t kAreaHandles = 0x70000;    // 16 .. 18
inline constexpr std::int32_t kHandleSize = 8;

class CPoints {
 public:
  CPoints() { Clear(); }
  void Init(CTableView* owner, std::uint32_t set);
  void Clear();
  void SetVisible(bool flag) { visible = flag ? 1 : 0; }
  // From a rectangle in table coordinates to rect in view coordinates.
  void CalcPointsRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
  // The handles of the set around rect; shows them.
  void InitPoints();
  // The handle under the point (view coordinates), edges included.
  bool InRect(std::int32_t x, std::int32_t y, std::uint32_t& handle) const;

  CTableView* view = nullptr;
  vcore::TRect rect{};
  vcore::TRect tableRect{};
  std::uint32_t handles = 0;
  vcore::TRect handleRect[8]{};
  std::uint8_t inTitleCols = 0, inTitleRows = 0, visible = 0;
  std::int32_t layer = 0;
  std::uint32_t kind = 0;
};

// The place of one of the eight handles (13 .. 20) round a rectangle.
vcore::TRect HandleRect(std::uint32_t handle, const vcore::TRect& around);

// The handle a handle becomes when the rectangle is mirrored across its
// vertical axis (horizontal) or its horizontal axis.
std::uint32_t MirrorHandle(std::uint32_t handle, bool horizontal);

}  // namespace dv_grid
