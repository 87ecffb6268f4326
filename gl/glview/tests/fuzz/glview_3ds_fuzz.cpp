// Fuzz target: a 3DS model from memory. Whatever its chunks claim, the
// reading fails with no mesh left (and allocates nothing its bytes cannot
// hold), or gives meshes whose every index lies inside their arrays; the
// floating-point setting is the one from before.
#include "model_fuzz.h"
#include "rtbase/fpu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > model_fuzz::kMaxInput) return 0;
  const std::uint32_t before = rtbase::GetFloatControl();
  model_fuzz::ReadAndCheck(&glmodel::CGLModel::Read3DS, data, size, nullptr, 0);
  QK_FUZZ_CHECK(rtbase::GetFloatControl() == before);
  return 0;
}
