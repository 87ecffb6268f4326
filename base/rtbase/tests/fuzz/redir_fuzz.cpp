// Fuzz target: the loader of redirection files. Any file loads into at
// most one rule a line (long lines come in pieces) with at most as many
// folders as the text has, and names resolve and are found through them
// with every path within its buffer and terminated there; a path that does
// not fit is refused, empty, with the "too long" error.
#include <cstdint>
#include <cstring>
#include <string>

#include "qk_fuzz.h"
#include "rtbase/redir.h"
#include "w32/errors.h"

namespace {

constexpr std::size_t kMaxInput = 512;

constexpr char kGuard = 0x5A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The loader reads a file a character at a time: inputs are kept short
  // so that a run gets through many of them.
  if (size > kMaxInput) size = kMaxInput;
  static qk_fuzz::Folder folder("qk_fuzz_redir");
  const std::string path = folder.Write("rules.red", data, size);
  std::size_t lines = 1;
  for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n' || data[i] == 0;

  FIOR::CRed2A table;
  table.Load(FIOR::DWORD(path.size()), path.c_str());
  std::size_t rules = 0;
  for (const FIOR::TRedRule* r = table.rules; r; r = r->next) {
    QK_FUZZ_CHECK(++rules <= lines + size / 2);
    std::size_t dirs = 0;
    for (const FIOR::TRedDir* d = r->dirs; d; d = d->next) {
      QK_FUZZ_CHECK(++dirs <= size + 1);
    }
  }
  for (const char* name : {"x.bmp", "data\\a.txt", "C:\\app\\b.ini", "none"}) {
    // A path of high + 1 characters at most, and a guard after it.
    char out[FIOR::kRedPathHigh + 2];
    out[FIOR::kRedPathHigh + 1] = kGuard;
    w32::SetLastError(0);
    const bool placed = table.Resolve(FIOR::DWORD(std::strlen(name)), name, FIOR::kRedPathHigh, out) != 0;
    QK_FUZZ_CHECK(out[FIOR::kRedPathHigh + 1] == kGuard);
    QK_FUZZ_CHECK(std::memchr(out, 0, FIOR::kRedPathHigh + 1) != nullptr);
    if (!placed) QK_FUZZ_CHECK(out[0] == 0 && w32::GetLastError() == w32::ERROR_FILENAME_EXCED_RANGE);
  }
  // Finding looks at the file system for each folder of a matching rule:
  // one name is enough.
  {
    char out[FIOR::kRedPathHigh + 2];
    out[FIOR::kRedPathHigh + 1] = kGuard;
    if (table.Find(5, "x.bmp", FIOR::kRedPathHigh, out)) QK_FUZZ_CHECK(std::memchr(out, 0, FIOR::kRedPathHigh + 1));
    QK_FUZZ_CHECK(out[FIOR::kRedPathHigh + 1] == kGuard);
  }
  table.Clear();
  return 0;
}
