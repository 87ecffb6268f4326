// Fuzz target: an OBJ model and its MTL library from memory. The bytes up
// to the first 0 are the model, the rest the library its "mtllib" line
// names. Whatever they hold, the reading fails with no mesh left, or gives
// a mesh whose every index lies inside its arrays.
#include <cstring>

#include "model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > model_fuzz::kMaxInput) return 0;
  const void* zero = std::memchr(data, 0, size);
  const std::size_t modelSize = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
  const std::size_t libraryAt = zero ? modelSize + 1 : size;
  model_fuzz::ReadAndCheck(&glmodel::CGLModel::ReadOBJ, data, modelSize, data + libraryAt, size - libraryAt);
  return 0;
}
