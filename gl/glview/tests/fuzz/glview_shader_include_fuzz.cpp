// Fuzz target: the include expansion of a shader file. The bytes up to the
// first 0 are the main file of a shaders folder of the fuzz program's own,
// the rest the one piece "p.sin" beside it. Whatever they hold, the load
// fails with its message and no source, or gives a source of at most
// 1 MiB that is the main text itself or holds the piece as it stands (one
// level: the piece's own directives are not expanded).
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "glshader/shader.h"
#include "qk_fuzz.h"
#include "rtbase/storage.h"
#include "views/vcore.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMaxSource = 1u << 20;

fs::path g_folder;

// A run directory and a user folder of the program's own, removed at exit.
const fs::path& Folder() {
  if (g_folder.empty()) {
    g_folder = fs::temp_directory_path() / ("qk_fuzz_shader_" + std::to_string(::getpid()));
    fs::create_directories(g_folder / "shaders");
    setenv("QK_HOME", (g_folder / "home").c_str(), 1);
    vcore::SetRunPath(g_folder.string());
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(g_folder, ec);
    });
  }
  return g_folder;
}

void WriteFile(const fs::path& p, const std::uint8_t* data, std::size_t size) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                             static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2 * kMaxSource) return 0;
  const void* zero = std::memchr(data, 0, size);
  const std::size_t mainSize = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data) : size;
  const std::size_t pieceAt = zero ? mainSize + 1 : size;
  WriteFile(Folder() / "shaders" / "main.vsh", data, mainSize);
  WriteFile(Folder() / "shaders" / "p.sin", data + pieceAt, size - pieceAt);

  glshader::CShader shader;
  char msg[512] = {};
  const char* source = nullptr;
  std::uint32_t length = 0;
  const bool loaded = shader.LoadSourceFromFile(511, msg, &source, &length, "main.vsh") != 0;
  if (!loaded) {
    QK_FUZZ_CHECK(source == nullptr);
    QK_FUZZ_CHECK(msg[0] != 0);
    return 0;
  }
  QK_FUZZ_CHECK(source != nullptr);
  QK_FUZZ_CHECK(length <= kMaxSource);
  const std::string out(source, length);
  const std::string main(reinterpret_cast<const char*>(data), mainSize);
  const std::string piece(reinterpret_cast<const char*>(data) + pieceAt, size - pieceAt);
  QK_FUZZ_CHECK(out == main || out.find(piece) != std::string::npos);
  void* p = const_cast<char*>(source);
  rtbase::StorageFree(p);
  return 0;
}
