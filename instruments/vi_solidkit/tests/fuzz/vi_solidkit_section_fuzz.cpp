// Fuzz target: sections of the surface effects. The input is compiled as
// the inside of an `instrument` block in the development environment's
// mode by the real compiler, with the instrument manager holding
// vi_solidkit; a refused source leaves a message, nothing crashes, and the
// manager keeps the classes.
#include "../../../frame/tests/frame_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::SectionTarget("qk_vi_solidkit_section", "vi_solidkit.so", "gl_fluid_poster",
                                      data, size);
}
