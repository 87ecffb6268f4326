// The framework's common small records that pass through the interfaces of
// DataViews and their data sources: a point (or a size: x is the width, y
// the height). Rectangles of these interfaces are the views' own
// vcore::TRect; vcom::CRect is the base layer's rectangle (utilkit/rect.h),
// which a unit may include beside this header.
//
// Plain values; no threads, no errors.
#pragma once

#include <cstdint>

#include "views/vscreen.h"

namespace vcom {

struct TPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const TPoint&) const = default;
};

}  // namespace vcom
