// The development environment with the draw library at a real desktop,
// what its tests share: a run directory of the test's own (the
// environment's program copied there, since the run directory is the
// folder of the running program, every other file of the built run
// directory linked but the other instrument libraries, and a class map
// that names the draw library alone, so the palette's library tree holds
// just that library: the host scans its run directory anew when a
// library there offers classes that its map does not name); settings
// written into the program's store before it starts; and the fixture
// application drawing.qk of the environment's tests (a panel "scene" with
// a draw instrument d).
//
// Threads: the test's. Errors: gtest failures (call with
// ASSERT_NO_FATAL_FAILURE).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace qk5_desktop {

namespace fs = std::filesystem;

// The environment's window on a fresh store: the work area's origin in
// it (client points).
inline constexpr int kAreaX = 329, kAreaY = 72;

// The instrument libraries' files (vi_NAME.so), the draw library's, and the
// class map of the private run directory.
inline constexpr char kInstrumentLibraryPrefix[] = "vi_";
inline constexpr char kDrawLibraryFile[] = "vi_cnvs.so";
inline constexpr char kDrawClassMap[] =
    "virtual instruments INI file\n\nbegin\n  vi_cnvs\n    draw\n  end\nend.\n";

// Makes folder a run directory for qk5 (built as program); answers the
// program's path there.
inline fs::path PrivateRunDir(const fs::path& program, const fs::path& folder) {
  fs::create_directories(folder);
  const fs::path built = program.parent_path();
  for (const auto& entry : fs::directory_iterator(built)) {
    const std::string name = entry.path().filename().string();
    if (name == program.filename().string() || name == "instr.ini") continue;
    if (name.rfind(kInstrumentLibraryPrefix, 0) == 0 && entry.path().extension() == ".so" && name != kDrawLibraryFile)
      continue;
    fs::create_symlink(entry.path(), folder / name);
  }
  const fs::path copy = folder / program.filename();
  fs::copy_file(program, copy);
  std::FILE* map = std::fopen((folder / "instr.ini").c_str(), "wb");
  if (map != nullptr) {
    std::fputs(kDrawClassMap, map);
    std::fclose(map);
  }
  return copy;
}

// Runs write with QK_HOME pointing at home (the program's store), as the
// program will see it.
inline void WithHome(const fs::path& home, const std::function<void()>& write) {
  const char* was = std::getenv("QK_HOME");
  const std::string saved = was != nullptr ? was : "";
  fs::create_directories(home);
  ::setenv("QK_HOME", home.c_str(), 1);
  write();
  if (was != nullptr) ::setenv("QK_HOME", saved.c_str(), 1);
  else ::unsetenv("QK_HOME");
}

}  // namespace qk5_desktop
