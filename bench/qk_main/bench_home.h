// The program's home and the history benchmarks' folders. The home of the
// registry (QK_HOME, QK_MACHINE_HOME) is one temporary folder set at the
// beginning of main, while the program's thread is alone (the kernel's
// helpers, started by the first benchmarks, live as long as the process);
// each history scene or run then works in a folder of its own beside it.
//
// Ownership: the home's settings stay to the end of the process (restoring
// them would need the thread alone again); its folder and every benchmark
// folder are removed at the end (the home's after the scenes' ends).
// Threads: the benchmark's.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "../../core/qk_main/qk_db/tests/db_fixture.h"
#include "scene.h"

namespace qk_main_bench {

// A fresh temporary folder, removed with the object.
struct TBenchFolder {
  std::string Path;
  TBenchFolder() {
    char pattern[] = "/tmp/qk_bench_XXXXXX";
    Path = ::mkdtemp(pattern) != nullptr ? pattern : std::string();
  }
  ~TBenchFolder() {
    std::error_code ec;
    if (!Path.empty()) std::filesystem::remove_all(Path, ec);
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
};

inline qk_test::CTempHome*& ProgramHome() {
  static qk_test::CTempHome* home = nullptr;
  return home;
}

inline int homeAtStart = qkbench::AtBenchStart([] {
  ProgramHome() = new qk_test::CTempHome;  // its settings are kept
  qkbench::AtBenchEnd([] {
    std::error_code ec;
    std::filesystem::remove_all(ProgramHome()->Path, ec);
  });
});

}  // namespace qk_main_bench
