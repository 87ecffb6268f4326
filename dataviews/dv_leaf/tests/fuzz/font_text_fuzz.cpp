// Fuzz target: font description texts. Any text (as a settings file or the
// registry may hold it) is turned into a font and the font back into text:
// nothing is written outside the text's buffer, the font is always one the
// framework gives (or none for "default"), and the written description is
// terminated within its capacity and reads back into a font again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dv_leaf/fonttext.h"
#include "headless_views.h"
#include "qk_fuzz.h"

namespace {
constexpr qk::DWORD kTextHigh = 255;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StartHeadlessViews();
  // The text in a buffer of exactly its size (no terminator when it is
  // full), so that a read or write past it is seen.
  const std::size_t n = size > kTextHigh + 1 ? kTextHigh + 1 : size;
  std::vector<char> text(data, data + n);
  if (text.empty()) text.push_back('\0');
  const qk::DWORD high = qk::DWORD(text.size() - 1);
  vgr::HFONT font = dv_leaf::TextToFont(high, text.data());

  std::vector<char> out(kTextHigh + 1, 'x');
  dv_leaf::FontToText(font, kTextHigh, out.data());
  QK_FUZZ_CHECK(std::memchr(out.data(), '\0', out.size()) != nullptr);
  QK_FUZZ_CHECK(font != nullptr || std::strcmp(out.data(), dv_leaf::_DefaultFontText) == 0);
  vgr::HFONT again = dv_leaf::TextToFont(kTextHigh, out.data());
  QK_FUZZ_CHECK((font == nullptr) == (again == nullptr));
  vgr::ReleaseFont(again);
  vgr::ReleaseFont(font);
  return 0;
}
