// Fuzz target: sections of the 3D model instruments. The input is compiled
// as the inside of an `instrument` block in the development environment's
// mode by the real compiler, with the instrument manager holding
// vi_models; a refused source leaves a message, nothing crashes, and the
// manager keeps the classes.
#include "../../../frame/tests/frame_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::SectionTarget("qk_vi_models_section", "vi_models.so", "gl_flange", data,
                                      size);
}
