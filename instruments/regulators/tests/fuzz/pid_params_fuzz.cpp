// Fuzz target: the PID regulator's parameter file reader. Any bytes are
// read for each regulator type; a file it accepts loads finite numbers of
// its own type, one it refuses leaves the model as it was.
#include <cmath>
#include <cstring>

#include "qk_fuzz.h"
#include "vi_loop/pid_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (qk::DWORD type = 0; type < vi_loop::kRegulatorTypeCount; ++type) {
    vi_loop::TPidModel m;
    const vi_loop::TPidModel before = m;
    if (vi_loop::ReadParameters(data, size, type, m)) {
      QK_FUZZ_CHECK(size >= vi_loop::kParameterFileSize);
      for (qk::DWORD i = 1; i <= vi_loop::kThetaCount; ++i) QK_FUZZ_CHECK(std::isfinite(m.L[i]));
      QK_FUZZ_CHECK(std::isfinite(m.Lambda) && std::isfinite(m.Rho));
      QK_FUZZ_CHECK(m.a1 == -m.L[2] && m.b1 == m.L[3] && m.a2 == -m.L[4] && m.b2 == m.L[5]);
      // Written again, the file gives back the bytes read.
      vi_loop::BYTE again[vi_loop::kParameterFileSize];
      vi_loop::WriteParameters(m, type, again);
      QK_FUZZ_CHECK(std::memcmp(again, data, sizeof again) == 0);
    } else {
      QK_FUZZ_CHECK(std::memcmp(&m.L, &before.L, sizeof m.L) == 0 && m.Lambda == before.Lambda && m.Rho == before.Rho);
    }
  }
  return 0;
}
