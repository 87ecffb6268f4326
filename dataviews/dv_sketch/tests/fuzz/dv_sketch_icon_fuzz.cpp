// Fuzz target: icon files chosen for an icon object. Any bytes are the
// chosen file; what loads are exactly the file's bytes and make the
// object's picture, what does not loads nothing.
#include "sketch_fuzz.h"

#include <cstdio>
#include <string>
#include <vector>

#include "dv_sketch/draw_do.h"
#include "dv_sketch/draw_obj.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sketch_fuzz::StartViews();
  static const std::string path = [] {
    std::string folder = "/tmp/qk_fuzz_sketch_icon_XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) return std::string();
    return folder + "/chosen.ico";
  }();
  if (path.empty()) return 0;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  const std::vector<std::uint8_t> block = draw_do::ReadIconBlock(path.c_str());
  QK_FUZZ_CHECK(block.empty() || block == std::vector<std::uint8_t>(data, data + size));
  if (block.empty()) return 0;
  auto* icon = static_cast<draw_obj::CIconObject*>(draw_obj::CreateObject(draw_obj::kIcon));
  icon->SetIconData(block);
  QK_FUZZ_CHECK(icon->Icon != nullptr && icon->IconData == block);
  icon->Dispose();
  return 0;
}
