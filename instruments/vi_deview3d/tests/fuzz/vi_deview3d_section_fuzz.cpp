// Fuzz target: sections of the 3D data viewer. The input is compiled as the
// inside of an `instrument` block in the development environment's mode by
// the real compiler, with the instrument manager holding vi_deview3d; a
// refused source leaves a message, nothing crashes, and the manager keeps
// the class.
#include "../../../frame/tests/frame_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::SectionTarget("qk_vi_deview3d_section", "vi_deview3d.so", "gl_data_viewer", data, size);
}
