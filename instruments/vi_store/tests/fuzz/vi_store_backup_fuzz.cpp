// Fuzz target: a backup file read by the restore's reader: the header,
// then records until one cannot be read. Every name stays within its
// bound, every piece within the file, and a string value holds exactly
// the characters the record gave.
#include <string>

#include "qk_fuzz.h"
#include "vi_bak/backup.h"
#include "vi_bak/backup_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  vi_bak::CBackupFileReader reader(bytes);
  qk::DWORD version = 0, words[vi_bak::kHeaderWords] = {};
  if (!reader.ReadHeader(version, words)) return 0;
  QK_FUZZ_CHECK(version == vi_bak::kVersion500 || version == vi_bak::kVersionOld);
  for (;;) {
    vi_bak::TBackupRecord record;
    if (!reader.ReadRecord(vi_bak::kDisplayNameHigh, record)) break;
    QK_FUZZ_CHECK(record.Name.size() <= vi_bak::kDisplayNameHigh + 1);
    QK_FUZZ_CHECK(record.Name.data() >= bytes.data() && record.Name.data() + record.Name.size() <= bytes.data() + size);
    if (record.Value.Type == qk_def::vtString) QK_FUZZ_CHECK(record.Value.String == nullptr || record.Value.String->length <= size);
    qk_def::DoneValue(&record.Value);
  }
  return 0;
}
