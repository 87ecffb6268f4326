// Fuzz target: sections of the model viewer. The input is compiled as the
// inside of an `instrument` block in the development environment's mode
// by the real compiler, with the instrument manager holding vi_objmodel;
// a refused source leaves a message, nothing crashes, and the manager
// keeps the classes. The target works in a folder of its own holding the
// test models, so that the files the sections name by their bare names
// reach the model readers.
#include <unistd.h>

#include <filesystem>

#include "../../../frame/tests/frame_fuzz.h"

namespace {

bool ModelsInPlace() {
  static const qk_fuzz::Folder models("qk_vi_objmodel_models");
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::string(QK_TEST_DATA_DIR) + "/models", ec))
    std::filesystem::copy_file(e.path(), std::filesystem::path(models.dir) / e.path().filename(), ec);
  return ::chdir(models.dir.c_str()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool placed = ModelsInPlace();
  QK_FUZZ_CHECK(placed);
  return vi_frame_fuzz::SectionTarget("qk_vi_objmodel_section", "vi_objmodel.so", "gl_model", data,
                                      size);
}
