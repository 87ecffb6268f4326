// The two "more" icons of the 3D support library: their records, made
// once from the picture of three dots, and their creation and release.
#include "qk_3d_/icons.h"

namespace qk_3d_ {

vgr::TIcon PiconProperty = nullptr;
vgr::TIcon PiconGrayProperty = nullptr;

namespace {

// The standard colours of the dots: black and dark grey.
constexpr std::uint8_t kDotColour = 0;
constexpr std::uint8_t kGrayDotColour = 8;
// Three dots of 3 x 3 pixels on rows 1 to 3, starting at these columns.
constexpr int kDotColumns[] = {2, 8, 14};
constexpr int kDotSide = 3;
constexpr int kDotTop = 1;
constexpr int kMaskRowBytes = (kPropertyIconWidth + 7) / 8;
constexpr int kColourRowBytes = (kPropertyIconWidth * 4 + 15) / 16 * 2;  // 10

bool IsDot(int x, int y) {
  if (y < kDotTop || y >= kDotTop + kDotSide) return false;
  for (int left : kDotColumns)
    if (x >= left && x < left + kDotSide) return true;
  return false;
}

void PutBlockHead(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
  out.push_back(kPropertyIconWidth & 0xFF);
  out.push_back(kPropertyIconWidth >> 8);
  out.push_back(kPropertyIconHeight & 0xFF);
  out.push_back(kPropertyIconHeight >> 8);
}

}  // namespace

std::vector<std::uint8_t> PropertyIconRecord(bool gray) {
  std::vector<std::uint8_t> out = {'.', 'N', 'I', 'C'};
  PutBlockHead(out, ".IBW");
  for (int y = 0; y < kPropertyIconHeight; ++y) {
    std::uint8_t row[kMaskRowBytes] = {};
    for (int x = 0; x < kPropertyIconWidth; ++x)
      if (!IsDot(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    out.insert(out.end(), row, row + kMaskRowBytes);
  }
  PutBlockHead(out, ".I04");
  const std::uint8_t colour = gray ? kGrayDotColour : kDotColour;
  for (int y = 0; y < kPropertyIconHeight; ++y) {
    std::uint8_t row[kColourRowBytes] = {};
    for (int x = 0; x < kPropertyIconWidth; ++x)
      if (IsDot(x, y)) row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? colour << 4 : colour);
    out.insert(out.end(), row, row + kColourRowBytes);
  }
  return out;
}

void InitIcons() {
  const std::vector<std::uint8_t> normal = PropertyIconRecord(false);
  const std::vector<std::uint8_t> gray = PropertyIconRecord(true);
  vgr::DoneIcon(PiconProperty);
  PiconProperty = vgr::InitNicIcon(normal.data(), normal.size());
  vgr::DoneIcon(PiconGrayProperty);
  PiconGrayProperty = vgr::InitNicIcon(gray.data(), gray.size());
}

void DoneIcons() {
  vgr::DoneIcon(PiconProperty);
  vgr::DoneIcon(PiconGrayProperty);
}

void Init_() { (void)vgr::Init_(); }

}  // namespace qk_3d_
