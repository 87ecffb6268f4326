// The alarm backup file ("abk"): what an alarm instrument keeps of its
// alarms from the end of one run to the start of the next. A sequence of
// text lines (the text and CR LF) and little-endian int32s: the header
// ".QK.ALARM.401.", the number of definitions and one block per
// definition (its text, priority, rebuilt condition and value expression,
// the three action sets with the names of their output elements, and its
// run-time state), the number of active alarms, the number of records and
// one block per record (three stamps, the state and the 1-based number of
// its definition). A stamp is its date and time as int32s (version 401) or
// as texts in the archive's date and time formats (versions 300 and 400,
// read only), the value's type, the value (a string as a line, any other
// type as the 12 bytes of its type and data) and the operator's name.
//
// The writer turns a CR or LF inside a text into a blank, so a text never
// breaks the line form. The reader bounds every piece by the bytes left:
// lines are kept up to 255 characters, counts are checked against what
// the file can still hold, and a value of a type the file cannot hold (a
// type that owns memory other than a string) rejects the file. Values
// that own memory other than strings are written as empty values.
//
// Threads: any. Errors: the reader answers false for a file that is
// short, damaged, of another version, or written for other definitions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "vi_alarm/records.h"

namespace vi_alarm {

inline constexpr char kBackupHeader401[] = ".QK.ALARM.401.";
inline constexpr char kBackupHeader400[] = ".QK.ALARM.400.";
inline constexpr char kBackupHeader300[] = ".QK.ALARM.300.";
inline constexpr char kBackupExtension[] = "abk";
// A line of the file is kept up to this highest index.
inline constexpr DWORD kBackupLineHigh = 255;
// Highest index of an output element's name compared on loading.
inline constexpr DWORD kElementNameHigh = 128;

// What the file holds of one definition, in the file's order.
struct TAlarmDefinitionPrint {
  std::string Text;
  std::int32_t Priority = 0;
  std::string Condition;
  std::string Value;
  DWORD RiseAction = 0;
  std::string RiseOutput;
  DWORD FinishAction = 0;
  std::string FinishOutput;
  DWORD ConfirmAction = 0;
  std::string ConfirmOutput;
  DWORD State = 0;
};

// The date and time pictures of the text stamps (versions 300 and 400).
struct TStampFormats {
  std::string Date;
  std::string Time;
};

// The file of the definitions, the active count and the records; number
// gives a record's 1-based definition number (0 when not listed).
std::string WriteAlarmBackup(const std::vector<TAlarmDefinitionPrint>& definitions, DWORD activeCount,
                             const CAlarmRecordBlock& block, const std::vector<DWORD>& numbers);

class CAlarmBackupReader {
 public:
  explicit CAlarmBackupReader(const std::string& bytes) : bytes_(bytes) {}
  // Reads the whole file against the definitions. states receives the
  // run-time state of each definition block read and compared (so far as
  // the reading got); records are appended to block with a null
  // definition and their 1-based definition numbers to numbers (each
  // between 1 and the number of definitions). False rejects the file; what
  // was appended stays for the caller to dispose.
  bool Read(const std::vector<TAlarmDefinitionPrint>& definitions, const TStampFormats& formats,
            std::vector<DWORD>& states, DWORD& activeCount, CAlarmRecordBlock& block, std::vector<DWORD>& numbers);

 private:
  bool Line(std::string& out);
  bool Word(DWORD& v);
  bool Stamp(bool textForm, const TStampFormats& formats, TAlarmStamp& stamp);
  std::size_t Left() const { return bytes_.size() - at_; }
  const std::string& bytes_;
  std::size_t at_ = 0;
};

}  // namespace vi_alarm
