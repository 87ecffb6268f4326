// Fuzz target: sections of the symbol classes. The input is compiled as the
// inside of an instrument block of each class in turn, in the development
// environment's mode, by the real compiler with the instrument manager
// holding vi_emblem; a refused source leaves a message, nothing crashes,
// and the manager keeps the library's classes.
#include <string>

#include "../../../frame/tests/frame_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kClasses[] = {"box",  "ellipse", "rounded_box", "triangle", "tank",
                                         "thermometer", "engine", "knee", "pipe", "valve"};
  const std::string body(reinterpret_cast<const char*>(data), size);
  for (const char* c : kClasses) {
    const std::string text = std::string(c) + " fuzzed;\n" + body + "\nend_" + c + ";\n";
    vi_frame_fuzz::SectionTarget("qk_vi_emblem_section", "vi_emblem.so", "tank",
                                 reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  return 0;
}
