// The record block of the alarm instrument (vi_alarm/records.h).
#include "vi_alarm/records.h"

#include <cstring>

#include "rtbase/storage.h"

namespace vi_alarm {

namespace {

constexpr std::size_t kRecordSize = sizeof(TAlarmRecord);

void EmptyStamp(TAlarmStamp& s) {
  s.date = kNoDate;
  s.time = kNoTime;
}

}  // namespace

void DisposeRecordContents(TAlarmRecord& record) {
  qk_def::DoneValue(&record.rise.value);
  qk_def::DoneValue(&record.finish.value);
  qk_def::DoneValue(&record.confirm.value);
}

CAlarmRecordBlock::~CAlarmRecordBlock() { DisposeRecords(); }

TAlarmRecord* CAlarmRecordBlock::AddRecord() {
  lastMoves = {};
  const std::size_t n = recordBytes + kRecordSize;
  const DWORD u = RecordUnits(n);
  if (u != recordBlocks || records == nullptr) {
    void* block = nullptr;
    rtbase::StorageAllocate(block, std::size_t(u) * kRecordUnit);
    if (recordBytes > 0) {
      std::memcpy(block, records, recordBytes);
      lastMoves.Ranges = 1;
      lastMoves.Bytes = recordBytes;
    }
    void* old = records;
    if (old != nullptr) rtbase::StorageFree(old);
    records = static_cast<TAlarmRecord*>(block);
    recordBlocks = u;
    lastMoves.Reallocations = 1;
  }
  recordBytes = n;
  ++recordCount;
  TAlarmRecord* r = &records[recordCount - 1];
  std::memset(static_cast<void*>(r), 0, kRecordSize);
  EmptyStamp(r->rise);
  EmptyStamp(r->finish);
  EmptyStamp(r->confirm);
  return r;
}

bool CAlarmRecordBlock::GetRecord(DWORD index, TAlarmRecord*& record) const {
  record = records != nullptr && index < recordCount ? &records[index] : nullptr;
  return record != nullptr;
}

void CAlarmRecordBlock::RemoveRecord(DWORD index) {
  if (records == nullptr || index >= recordCount) return;
  lastMoves = {};
  DisposeRecordContents(records[index]);
  const std::size_t n = recordBytes - kRecordSize;
  const DWORD u = RecordUnits(n);
  const std::size_t before = std::size_t(index) * kRecordSize;
  const std::size_t after = recordBytes - before - kRecordSize;
  auto* bytes = reinterpret_cast<unsigned char*>(records);
  if (u == recordBlocks) {
    if (after > 0) std::memmove(bytes + before, bytes + before + kRecordSize, after);
  } else {
    void* block = nullptr;
    rtbase::StorageAllocate(block, std::size_t(u) * kRecordUnit);
    auto* to = static_cast<unsigned char*>(block);
    if (before > 0) {
      std::memcpy(to, bytes, before);
      ++lastMoves.Ranges;
      lastMoves.Bytes += before;
    }
    if (after > 0) {
      std::memcpy(to + before, bytes + before + kRecordSize, after);
      ++lastMoves.Ranges;
      lastMoves.Bytes += after;
    }
    void* old = records;
    rtbase::StorageFree(old);
    records = static_cast<TAlarmRecord*>(block);
    recordBlocks = u;
    lastMoves.Reallocations = 1;
  }
  recordBytes = n;
  --recordCount;
}

void CAlarmRecordBlock::RemoveRecords(const std::function<bool(const TAlarmRecord&)>& remove) {
  for (DWORD i = 0; i < recordCount;) {
    if (remove(records[i])) RemoveRecord(i);
    else ++i;
  }
}

void CAlarmRecordBlock::DisposeRecords() {
  for (DWORD i = 0; i < recordCount; ++i) DisposeRecordContents(records[i]);
  if (records != nullptr) {
    void* old = records;
    rtbase::StorageFree(old);
  }
  records = nullptr;
  recordBytes = 0;
  recordBlocks = 0;
  recordCount = 0;
}

}  // namespace vi_alarm
