// The reading side of the backup file (vi_bak/backup_file.h).
#include "vi_bak/backup_file.h"

#include <cstring>

#include "vi_bak/backup.h"

namespace vi_bak {

namespace {



bool IsRestorableType(DWORD t) {
  return (t >= qk_def::vtBoolean && t <= qk_def::vtLongReal) || t == qk_def::vtDrvBuffer || t == qk_def::vtString;
}

}  // namespace

DWORD BackupValueSize(DWORD t) {
  switch (t) {
    case qk_def::vtBoolean:
    case qk_def::vtCard8:
    case qk_def::vtInt8: return 1;
    case qk_def::vtCard16:
    case qk_def::vtCard32:
    case qk_def::vtInt16:
    case qk_def::vtInt32:
    case qk_def::vtReal: return 4;
    case qk_def::vtLongReal: return 8;
    default: return 0;
  }
}

bool CBackupFileReader::Take(std::size_t n, std::string_view& out) {
  if (n > bytes_.size() - at_) return false;
  out = std::string_view(bytes_).substr(at_, n);
  at_ += n;
  return true;
}

bool CBackupFileReader::Word(DWORD& v) {
  std::string_view s;
  if (!Take(4, s)) return false;
  v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | std::uint8_t(s[std::size_t(i)]);
  return true;
}

bool CBackupFileReader::ReadHeader(DWORD& version, DWORD (&words)[kHeaderWords]) {
  std::string_view id;
  if (!Take(std::strlen(kIdentification) + 1, id) || id.back() != kIdentificationEnd) return false;
  id.remove_suffix(1);
  version = id == kIdentification ? kVersion500 : id == kIdentification400 || id == kIdentification300 ? kVersionOld : 0;
  if (version == 0) return false;
  for (DWORD& w : words)
    if (!Word(w)) return false;
  return true;
}

bool CBackupFileReader::ReadRecord(DWORD nameHigh, TBackupRecord& record) {
  DWORD nameLength = 0, type = 0;
  if (!Word(nameLength) || nameLength > nameHigh + 1 || !Take(nameLength, record.Name) || !Word(record.Declared) ||
      !Word(record.Kind) || !Word(type) || !IsRestorableType(type))
    return false;
  record.Value = {};
  if (const DWORD n = BackupValueSize(type)) {
    std::string_view data;
    if (!Take(n, data)) return false;
    record.Value.Type = type;
    std::memcpy(record.Value.Bytes, data.data(), n);
    return true;
  }
  DWORD length = 0;
  std::string_view chars;
  if (!Word(length) || !Take(length, chars)) return false;
  const std::string text(chars);
  qk_def::SetValueString(&record.Value, length == 0 ? 0 : length - 1, text.c_str());
  return true;
}

}  // namespace vi_bak
