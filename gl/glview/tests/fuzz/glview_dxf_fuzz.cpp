// Fuzz target: a DXF drawing from memory. Whatever its groups hold, the
// reading fails with no mesh left, or gives a welded mesh whose every index
// lies inside its arrays.
#include "model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > model_fuzz::kMaxInput) return 0;
  model_fuzz::ReadAndCheck(&glmodel::CGLModel::ReadDXF, data, size, nullptr, 0);
  return 0;
}
