// The alarm backup file's writer and reader (vi_alarm/backup_file.h).
#include "vi_alarm/backup_file.h"

#include <cstring>

#include "qk_ardt/ardt.h"

namespace vi_alarm {

namespace {

using qk_def::TValue;

constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kValueDataBytes = 8;
constexpr std::int32_t kMillisecondsPerSecond = 1000;
// The least a record takes in the file: three stamps of two one-byte
// lines and one word at least, its state and definition words.
constexpr std::size_t kLeastRecordBytes = 3 * (2 + 4) + 8;
// The least a definition block takes: seven lines and four words.
constexpr std::size_t kLeastDefinitionBytes = 7 + 4 * 4;

// The highest index of a text (0 for an empty one).
DWORD High(const std::string& s) { return s.empty() ? 0 : DWORD(s.size() - 1); }

// Types whose value lies wholly in the 8 data bytes.
bool IsPlainType(DWORD type) {
  switch (type) {
    case qk_def::vtEmpty:
    case qk_def::vtNotAValue:
    case qk_def::vtBoolean:
    case qk_def::vtCard8:
    case qk_def::vtCard16:
    case qk_def::vtCard32:
    case qk_def::vtInt8:
    case qk_def::vtInt16:
    case qk_def::vtInt32:
    case qk_def::vtReal:
    case qk_def::vtLongReal:
    case qk_def::vtUnknown:
    case qk_def::vtNumber:
    case qk_def::vtInteger:
    case qk_def::vtDate: return true;
    default: return false;
  }
}

void PutWord(std::string& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A text as one line: a CR or LF inside it becomes a blank.
void PutLine(std::string& out, const std::string& text) {
  for (char c : text) out.push_back(c == '\r' || c == '\n' ? ' ' : c);
  out += kLineEnd;
}

void PutStamp(std::string& out, const TAlarmStamp& s) {
  PutWord(out, DWORD(s.date));
  PutWord(out, s.time);
  const TValue& v = s.value;
  if (v.Type == qk_def::vtString) {
    PutWord(out, v.Type);
    PutLine(out, v.String != nullptr ? std::string(v.String->Chars(), v.String->length) : std::string());
  } else {
    const bool plain = IsPlainType(v.Type);
    const DWORD type = plain ? v.Type : DWORD(qk_def::vtEmpty);
    PutWord(out, type);
    PutWord(out, type);
    for (std::size_t i = 0; i < kValueDataBytes; ++i) out.push_back(plain ? char(v.Bytes[i]) : '\0');
  }
  PutLine(out, std::string(s.operatorName, ::strnlen(s.operatorName, kOperatorHigh + 1)));
}

// What the reader compares a text with: the text as the writer wrote it,
// cut to the line the reader keeps.
std::string AsRead(const std::string& text) {
  std::string s;
  for (char c : text) s.push_back(c == '\r' || c == '\n' ? ' ' : c);
  if (s.size() > kBackupLineHigh + 1) s.resize(kBackupLineHigh + 1);
  return s;
}

}  // namespace

std::string WriteAlarmBackup(const std::vector<TAlarmDefinitionPrint>& definitions, DWORD activeCount,
                             const CAlarmRecordBlock& block, const std::vector<DWORD>& numbers) {
  std::string out;
  PutLine(out, kBackupHeader401);
  PutWord(out, DWORD(definitions.size()));
  for (const TAlarmDefinitionPrint& d : definitions) {
    PutLine(out, d.Text);
    PutWord(out, DWORD(d.Priority));
    PutLine(out, d.Condition);
    PutLine(out, d.Value);
    PutWord(out, d.RiseAction);
    PutLine(out, d.RiseOutput);
    PutWord(out, d.FinishAction);
    PutLine(out, d.FinishOutput);
    PutWord(out, d.ConfirmAction);
    PutLine(out, d.ConfirmOutput);
    PutWord(out, d.State);
  }
  PutWord(out, activeCount);
  PutWord(out, block.recordCount);
  for (DWORD i = 0; i < block.recordCount; ++i) {
    const TAlarmRecord& r = block.records[i];
    PutStamp(out, r.rise);
    PutStamp(out, r.finish);
    PutStamp(out, r.confirm);
    PutWord(out, r.state);
    PutWord(out, i < numbers.size() ? numbers[i] : 0);
  }
  return out;
}

bool CAlarmBackupReader::Line(std::string& out) {
  out.clear();
  if (at_ >= bytes_.size()) return false;
  while (at_ < bytes_.size()) {
    const char c = bytes_[at_++];
    if (c == '\n') break;
    if (c == '\r') continue;
    if (out.size() <= kBackupLineHigh) out.push_back(c);
  }
  return true;
}

bool CAlarmBackupReader::Word(DWORD& v) {
  if (Left() < 4) return false;
  v = 0;
  for (int i = 0; i < 4; ++i) v |= DWORD(static_cast<unsigned char>(bytes_[at_ + std::size_t(i)])) << (8 * i);
  at_ += 4;
  return true;
}

bool CAlarmBackupReader::Stamp(bool textForm, const TStampFormats& formats, TAlarmStamp& stamp) {
  if (textForm) {
    std::string date, time;
    if (!Line(date) || !Line(time)) return false;
    stamp.date = date.empty() ? kNoDate
                              : qk_ardt::DateStringToDate(High(formats.Date), formats.Date.c_str(), High(date),
                                                          date.c_str());
    const std::int32_t seconds =
        time.empty() ? qk_ardt::kNoTime
                     : qk_ardt::TimeStringToTime(High(formats.Time), formats.Time.c_str(), High(time), time.c_str());
    stamp.time = seconds < 0 || seconds >= qk_ardt::kSecondsPerDay ? kNoTime
                                                                   : DWORD(seconds * kMillisecondsPerSecond);
  } else {
    DWORD date = 0;
    if (!Word(date) || !Word(stamp.time)) return false;
    stamp.date = std::int32_t(date);
  }
  DWORD type = 0;
  if (!Word(type)) return false;
  if (type == qk_def::vtString) {
    std::string text;
    if (!Line(text)) return false;
    qk_def::SetValueString(&stamp.value, text.empty() ? 0 : DWORD(text.size() - 1), text.c_str());
  } else {
    DWORD again = 0;
    if (!IsPlainType(type) || !Word(again) || again != type || Left() < kValueDataBytes) return false;
    stamp.value = TValue{};
    stamp.value.Type = type;
    std::memcpy(stamp.value.Bytes, bytes_.data() + at_, kValueDataBytes);
    at_ += kValueDataBytes;
  }
  std::string op;
  if (!Line(op)) return false;
  const std::size_t n = op.size() > kOperatorHigh ? kOperatorHigh : op.size();
  std::memcpy(stamp.operatorName, op.data(), n);
  stamp.operatorName[n] = 0;
  return true;
}

bool CAlarmBackupReader::Read(const std::vector<TAlarmDefinitionPrint>& definitions, const TStampFormats& formats,
                              std::vector<DWORD>& states, DWORD& activeCount, CAlarmRecordBlock& block,
                              std::vector<DWORD>& numbers) {
  std::string header;
  if (!Line(header)) return false;
  const bool v401 = header == kBackupHeader401;
  const bool v300 = header == kBackupHeader300;
  if (!v401 && !v300 && header != kBackupHeader400) return false;
  DWORD n = 0;
  if (!Word(n) || n == 0 || n != definitions.size() || n > Left() / kLeastDefinitionBytes) return false;
  std::string line;
  for (const TAlarmDefinitionPrint& d : definitions) {
    DWORD priority = 0, rise = 0, finish = 0, confirm = 0, state = 0;
    if (!Line(line) || line != AsRead(d.Text)) return false;
    if (!Word(priority) || std::int32_t(priority) != d.Priority) return false;
    if (!Line(line) || line != AsRead(d.Condition)) return false;
    if (!Line(line) || line != AsRead(d.Value)) return false;
    if (!Word(rise) || rise != d.RiseAction) return false;
    if (!Line(line) || line != AsRead(d.RiseOutput)) return false;
    if (!Word(finish) || finish != d.FinishAction) return false;
    if (!Line(line) || line != AsRead(d.FinishOutput)) return false;
    if (!Word(confirm) || confirm != d.ConfirmAction) return false;
    // Version 300 kept the finish output's name in the confirmation's place.
    if (!Line(line) || line != AsRead(v300 ? d.FinishOutput : d.ConfirmOutput)) return false;
    if (!Word(state)) return false;
    states.push_back(state);
  }
  DWORD m = 0;
  if (!Word(activeCount) || !Word(m) || m > Left() / kLeastRecordBytes) return false;
  for (DWORD i = 0; i < m; ++i) {
    TAlarmRecord r{};
    r.rise = r.finish = r.confirm = TAlarmStamp{kNoDate, kNoTime, TValue{}, {}};
    const bool stamps =
        Stamp(!v401, formats, r.rise) && Stamp(!v401, formats, r.finish) && Stamp(!v401, formats, r.confirm);
    DWORD number = 0;
    if (!stamps || !Word(r.state) || !Word(number) || number == 0 || number > n) {
      DisposeRecordContents(r);
      return false;
    }
    TAlarmRecord* added = block.AddRecord();
    if (added == nullptr) {
      DisposeRecordContents(r);
      return false;
    }
    *added = r;
    numbers.push_back(number);
  }
  return true;
}

}  // namespace vi_alarm
