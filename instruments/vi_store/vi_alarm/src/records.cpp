// The record block of the alarm instrument (vi_alarm/records.h).
#include "vi_alarm/records.h"

#include <cstring>
#include <vector>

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

void* CAlarmRecordBlock::AllocateBlock(std::size_t bytes) {
  // Resizing a nil block is the storage's allocation that answers nil
  // where the heap refuses, instead of ending the process.
  void* block = nullptr;
  rtbase::StorageReallocate(block, bytes);
  return block;
}

namespace {

// A block of u units for n bytes in use; null when the units, counted
// modulo 65536, no longer hold the bytes or the block cannot be had.
void* NewBlock(CAlarmRecordBlock::TBlockAllocate allocate, DWORD u, std::size_t n) {
  if (std::size_t(u) * kRecordUnit <= n) return nullptr;
  return allocate(std::size_t(u) * kRecordUnit);
}

}  // namespace

TAlarmRecord* CAlarmRecordBlock::AddRecord() {
  lastMoves = {};
  const std::size_t n = recordBytes + kRecordSize;
  const DWORD u = RecordUnits(n);
  if (u != recordBlocks || records == nullptr) {
    void* block = NewBlock(allocate, u, n);
    if (block == nullptr) return nullptr;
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

bool CAlarmRecordBlock::RemoveRecord(DWORD index) {
  if (records == nullptr || index >= recordCount) return true;
  const TAlarmRecord* target = &records[index];
  return RemoveRecords([target](const TAlarmRecord& r) { return &r == target; });
}

bool CAlarmRecordBlock::RemoveRecords(const std::function<bool(const TAlarmRecord&)>& remove) {
  if (records == nullptr || recordCount == 0) return true;
  lastMoves = {};
  // Which records go, asked in index order.
  std::vector<bool> gone(recordCount, false);
  DWORD kept = 0;
  for (DWORD i = 0; i < recordCount; ++i) {
    gone[i] = remove(records[i]);
    if (!gone[i]) ++kept;
  }
  if (kept == recordCount) return true;
  // The records that stay, run by run, move down into place: within the
  // block while its units stay, else into a block of the new size (one
  // copy a run), so that every record moves once. The block comes first:
  // without it every record stays as it was.
  const std::size_t n = std::size_t(kept) * kRecordSize;
  const DWORD u = RecordUnits(n);
  auto* from = reinterpret_cast<unsigned char*>(records);
  unsigned char* to = from;
  void* block = nullptr;
  if (u != recordBlocks) {
    block = NewBlock(allocate, u, n);
    if (block == nullptr) return false;
    to = static_cast<unsigned char*>(block);
    lastMoves.Reallocations = 1;
  }
  for (DWORD i = 0; i < recordCount; ++i)
    if (gone[i]) DisposeRecordContents(records[i]);
  std::size_t at = 0;
  for (DWORD i = 0; i < recordCount;) {
    if (gone[i]) {
      ++i;
      continue;
    }
    DWORD end = i;
    while (end < recordCount && !gone[end]) ++end;
    const std::size_t length = std::size_t(end - i) * kRecordSize;
    const std::size_t offset = std::size_t(i) * kRecordSize;
    if (block != nullptr) {
      std::memcpy(to + at, from + offset, length);
      ++lastMoves.Ranges;
      lastMoves.Bytes += length;
    } else if (at != offset) {
      std::memmove(to + at, from + offset, length);
    }
    at += length;
    i = end;
  }
  if (block != nullptr) {
    void* old = records;
    rtbase::StorageFree(old);
    records = static_cast<TAlarmRecord*>(block);
    recordBlocks = u;
  }
  recordBytes = n;
  recordCount = kept;
  return true;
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
