// Rectangles and the scaling of design coordinates to the display.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace vcom {

// x, y, width, height; the rectangle covers x <= px < x + width and
// y <= py < y + height, so its right and bottom edges lie outside it. A
// rectangle with width <= 0 or height <= 0 is empty. Stored as these four
// 32-bit fields in this order (16 bytes, also in the registry).
class CRect {
public:
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;

  CRect() : x(0), y(0), width(0), height(0) {}
  void Init(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
  void SetEmpty();
  void Offset(std::int32_t dx, std::int32_t dy);
  // Grow by dx, dy on the named corner; the opposite edges stay.
  void ExtendLeftTop(std::int32_t dx, std::int32_t dy);
  void ExtendRightTop(std::int32_t dx, std::int32_t dy);
  void ExtendRightBottom(std::int32_t dx, std::int32_t dy);
  void ExtendLeftBottom(std::int32_t dx, std::int32_t dy);
  // Grows by dw, dh around the centre (x moves by dw / 2 toward zero).
  void Inflate(std::int32_t dw, std::int32_t dh);
  bool ContainsPoint(std::int32_t px, std::int32_t py) const;
  // The common part; a negative width or height becomes 0.
  void Intersect(const CRect& other);
  // The smallest rectangle holding both (empty ones included).
  void Union(const CRect& other);
  // other lies inside this; edges may touch.
  bool ContainsRect(const CRect& other) const;
  // The two share an area (touching edges do not).
  bool Overlaps(const CRect& other) const;
  bool Equals(const CRect& other) const;
  bool SameSize(const CRect& other) const;
  bool IsEmpty() const;
  // x and width times the horizontal factor, y and height times the
  // vertical one (utilkit::ScaleToDisplay).
  void ScaleToDisplay();
};
static_assert(sizeof(CRect) == 16);

} // namespace vcom

namespace utilkit {

// Scales a point of the 96-dots-per-inch design grid to the display: each
// coordinate times (display pixels per inch / 96), truncated toward zero.
void ScaleToDisplay(std::int32_t& x, std::int32_t& y);

// The display's logical pixels per inch (96 until told otherwise: the
// framework paints on a screen of 96 pixels per inch, vgr::GetResolution,
// and does not read the display's own). Values of 0 or less are ignored.
void SetDisplayPixelsPerInch(std::int32_t horizontal, std::int32_t vertical);
void GetDisplayPixelsPerInch(std::int32_t& horizontal, std::int32_t& vertical);

} // namespace utilkit
