// Fuzz target: a DXF drawing from memory. Whatever its groups hold, the
// reading fails with no mesh left, or gives a welded mesh whose every index
// lies inside its arrays.
#include "model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > model_fuzz::kMaxInput) return 0;
  glstream::CResourceOBJ res;
  model_fuzz::Connect(&res, data, size, nullptr, 0);
  glmodel::CGLModel model;
  char err[512] = {};
  const bool read = model.ReadDXF(511, err, 0, "", &res) != 0;
  model_fuzz::CheckAndDispose(&model, read);
  res.DisposeData();
  return 0;
}
