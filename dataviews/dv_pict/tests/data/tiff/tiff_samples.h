// The pictures of the TIFF files in this folder, shared by their writer
// (make_tiff_files.cpp) and the tests that read them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace tiff_samples {

// CCITT files: 2700 x 30 pixels.
inline constexpr std::uint32_t kFaxWidth = 2700, kFaxHeight = 30;

// The runs of row y, white first (a first run of 0 starts the row black).
inline std::vector<std::uint32_t> FaxRuns(std::uint32_t y) {
  std::vector<std::uint32_t> runs;
  std::uint32_t sum = 0;
  for (std::uint32_t k = 0; sum < kFaxWidth; ++k) {
    std::uint32_t n = 0;
    switch (y % 6) {
      case 0: n = k % 64; break;
      case 1: n = (y * 97 + k * 173) % 700 + 1; break;
      case 2: n = 64 * (k + 1) + (k * 7) % 64; break;
      case 3: n = kFaxWidth; break;
      case 4: n = k == 0 ? 0 : kFaxWidth; break;
      default: n = 1 + (k * y) % 5; break;
    }
    n = std::min(n, kFaxWidth - sum);
    runs.push_back(n);
    sum += n;
  }
  return runs;
}

// LZW files with the predictor: 61 x 23 pixels, sample c of pixel (x, y).
inline constexpr std::uint32_t kLzwWidth = 61, kLzwHeight = 23;
inline std::uint8_t LzwSample(std::uint32_t x, std::uint32_t y, std::uint32_t c) {
  return static_cast<std::uint8_t>(x * 3 + y * 5 + c * 70 + ((x / 7 + y / 5) % 2) * 90);
}

}  // namespace tiff_samples
