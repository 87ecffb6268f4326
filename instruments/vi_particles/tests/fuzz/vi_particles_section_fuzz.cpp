// Fuzz target: sections of the particle effects. The input is compiled as
// the inside of an `instrument` block in the development environment's
// mode by the real compiler, with the instrument manager holding
// vi_particles; a refused source leaves a message, nothing crashes, and the
// manager keeps the classes.
#include "../../../frame/tests/frame_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::SectionTarget("qk_vi_particles_section", "vi_particles.so", "gl_smoke",
                                      data, size);
}
