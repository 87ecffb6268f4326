// Fuzz target: a redirection file from outside. The input is written as the
// redirection file of an application, found, converted and loaded into two
// tables; every directory the tables hold fits its record, and the
// temporary copy is gone afterwards.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "qk_fuzz.h"
#include "qke_com/redirection.h"
#include "views/view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path f =
        std::filesystem::temp_directory_path() / ("red_file_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(f / "APP");
    std::filesystem::create_directories(f / "tmp");
    ::setenv("QK_DRIVE_R", f.c_str(), 1);
    ::setenv("TMPDIR", (f / "tmp").c_str(), 1);
    view::Init_();
    qke_RED::Init_();
    return f;
  }();
  std::FILE* f = std::fopen((folder / "APP" / "FUZZ.RED").c_str(), "wb");
  if (f == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  static const char kApp[] = "R:\\APP\\FUZZ.qk";
  FIOR::CRed2A first, second;
  char red[260] = {};
  qk::BOOL found = qk::FALSE_;
  qke_RED::LoadRED(&first, &second, sizeof kApp - 2, kApp, sizeof red - 1, red, found);
  QK_FUZZ_CHECK(found != qk::FALSE_);
  for (const FIOR::CRed2A* table : {&first, &second})
    for (const FIOR::TRedRule* r = table->rules; r; r = r->next) {
      QK_FUZZ_CHECK(::strnlen(r->pattern, sizeof r->pattern) < sizeof r->pattern);
      for (const FIOR::TRedDir* d = r->dirs; d; d = d->next)
        QK_FUZZ_CHECK(::strnlen(d->dir, sizeof d->dir) < sizeof d->dir);
    }
  // The framework keeps its own runtime folder there too: only the copy counts.
  for (const auto& entry : std::filesystem::directory_iterator(folder / "tmp"))
    QK_FUZZ_CHECK(entry.path().filename().string().rfind(qke_RED::kTempPrefix, 0) != 0);
  first.Clear();
  second.Clear();
  return 0;
}
