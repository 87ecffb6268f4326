// Fuzz target: a 3DS model from memory. Whatever its chunks claim, the
// reading fails with no mesh left (and allocates nothing its bytes cannot
// hold), or gives meshes whose every index lies inside their arrays.
#include "model_fuzz.h"
#include "rtbase/fpu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > model_fuzz::kMaxInput) return 0;
  glstream::CResourceOBJ res;
  model_fuzz::Connect(&res, data, size, nullptr, 0);
  glmodel::CGLModel model;
  char err[512] = {};
  const std::uint32_t before = rtbase::GetFloatControl();
  const bool read = model.Read3DS(511, err, 0, "", &res) != 0;
  QK_FUZZ_CHECK(rtbase::GetFloatControl() == before);
  model_fuzz::CheckAndDispose(&model, read);
  res.DisposeData();
  return 0;
}
