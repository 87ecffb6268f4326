// Fuzz target: sections of the model viewer. The input is compiled as the
// inside of an `instrument` block in the development environment's mode
// by the real compiler, with the instrument manager holding vi_objmodel;
// a refused source leaves a message, nothing crashes, and the manager
// keeps the classes. Files named by the sections are read through the
// model readers (the kept inputs name the test models).
#include "../../../frame/tests/frame_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vi_frame_fuzz::SectionTarget("qk_vi_objmodel_section", "vi_objmodel.so", "gl_model", data,
                                      size);
}
