// The reading side of the backup file (vi_bak/backup.h gives its layout):
// the header and one record at a time from the bytes of a file, every
// piece bounded by the bytes left, so a piece of any length the writer
// wrote reads back and a damaged file ends where it breaks.
//
// Threads: any. Errors: false when the bytes do not hold what is asked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "qk/types.h"
#include "qk_net/value.h"

namespace vi_bak {

using qk::DWORD;

// The versions read: 500, and 300 or 400 (read alike).
inline constexpr DWORD kVersion500 = 500, kVersionOld = 400;
inline constexpr DWORD kHeaderWords = 8;

struct TBackupRecord {
  std::string_view Name;
  DWORD Declared = 0;
  DWORD Kind = 0;
  qk_def::TValue Value{};  // the caller releases it (DoneValue)
};

class CBackupFileReader {
 public:
  explicit CBackupFileReader(const std::string& bytes) : bytes_(bytes) {}
  // The identification and the eight header words; the version.
  bool ReadHeader(DWORD& version, DWORD (&words)[kHeaderWords]);
  // One record: a name of at most nameHigh + 1 characters, a type that can
  // be restored (2 to 11 and 14; 11 comes back as a string) and its value
  // whole.
  bool ReadRecord(DWORD nameHigh, TBackupRecord& record);

 private:
  bool Take(std::size_t n, std::string_view& out);
  bool Word(DWORD& v);
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// The bytes a value of a type takes after its type word (0: a string, or
// a type the file does not hold).
DWORD BackupValueSize(DWORD type);

}  // namespace vi_bak
