// Fuzz target: an alarm backup file read by the restore's reader against
// two definitions (the second with a condition, a value and outputs).
// Whatever the bytes, the reader stays within them, every record it keeps
// names a listed definition, no record is kept past what the file can
// hold, and every value it restores is of a type the file can hold.
#include <string>
#include <vector>

#include "qk_fuzz.h"
#include "vi_alarm/backup_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<vi_alarm::TAlarmDefinitionPrint> definitions(2);
  definitions[0].Text = "Teplota";
  definitions[1].Text = "Tlak";
  definitions[1].Priority = 3;
  definitions[1].Condition = "tlak > 10";
  definitions[1].Value = "tlak";
  definitions[1].RiseAction = 9;
  definitions[1].RiseOutput = "houkacka";
  const vi_alarm::TStampFormats formats{"dd.mm.yyyy", "hh:mm:ss"};
  std::vector<qk::DWORD> states, numbers;
  qk::DWORD active = 0;
  vi_alarm::CAlarmRecordBlock block;
  vi_alarm::CAlarmBackupReader reader(bytes);
  const bool ok = reader.Read(definitions, formats, states, active, block, numbers);
  QK_FUZZ_CHECK(states.size() <= definitions.size());
  QK_FUZZ_CHECK(numbers.size() == block.recordCount);
  QK_FUZZ_CHECK(block.recordCount <= size / 32 + 1);
  for (qk::DWORD n : numbers) QK_FUZZ_CHECK(n >= 1 && n <= definitions.size());
  for (qk::DWORD i = 0; i < block.recordCount; ++i)
    for (const vi_alarm::TAlarmStamp* s : {&block.records[i].rise, &block.records[i].finish, &block.records[i].confirm})
      QK_FUZZ_CHECK(s->value.Type != qk_def::vtBuffer && s->value.Type != qk_def::vtData &&
                    (s->value.Type != qk_def::vtString || s->value.String == nullptr || s->value.String->length <= size));
  (void)ok;
  return 0;
}
