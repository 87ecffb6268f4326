// The raw images of the view's own icons, written by tools/draw_icons.py
// (icon_images.cpp): the tool icons in the order of view_icons.cpp's table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dv_pict_ {

struct TIconImage {
  const std::uint8_t* Data;
  std::size_t Size;
};

inline constexpr std::size_t kToolIconCount = 14;
extern const TIconImage kToolIconImages[kToolIconCount];
extern const TIconImage kImagerImage;

}  // namespace dv_pict_
