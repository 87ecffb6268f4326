// The occurrences of an alarm instrument's alarms: one TAlarmRecord per
// occurrence (its rise, finish and confirmation stamps), kept by value in
// one contiguous block that grows and shrinks in units of 64 KiB, so that
// adding or removing a record copies the whole block only when the bytes
// in use cross a unit boundary; otherwise the records behind a removed one
// move down within the block. The alarm instrument (vi_alarm/alarm.h) is a
// record block.
//
// Ownership: the block owns its records and the three stamp values of each
// (a string value owns its dynamic string); a record's definition is the
// instrument's and is not owned. A pointer to a record stays valid only
// until the next add or removal. Threads: the GUI thread. Errors: a block
// of the new size that cannot be had (the heap refuses it, or the bytes
// in use would pass the units a block can count) leaves every record as
// it was: AddRecord answers null, RemoveRecords FALSE; the instrument
// tells its logs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "qk/types.h"
#include "qk_net/value.h"

namespace vi_alarm {

using qk::DWORD;
using qk::INT;

class CAlarmItem;

// No date and no time of a stamp.
inline constexpr std::int32_t kNoDate = 0x7FFFFFFF;
inline constexpr DWORD kNoTime = 0xFFFFFFFF;
inline constexpr DWORD kOperatorHigh = 31;
// The unit the block grows and shrinks by.
inline constexpr std::size_t kRecordUnit = 65536;

// Bits of a record's state.
inline constexpr DWORD rsActive = 1u << 0;
inline constexpr DWORD rsFinished = 1u << 1;
inline constexpr DWORD rsConfirmed = 1u << 2;
inline constexpr DWORD rsNew = 1u << 3;

struct TAlarmStamp {
  std::int32_t date;
  DWORD time;
  qk_def::TValue value;
  char operatorName[kOperatorHigh + 1];
};

struct TAlarmRecord {
  TAlarmStamp rise;
  TAlarmStamp finish;
  TAlarmStamp confirm;
  CAlarmItem* definition;
  DWORD state;
  void* managerList;
  DWORD managerLine;
  DWORD listPosition;
};

// The units of 64 KiB n bytes in use take: a block is always strictly
// larger than what it holds, so 65536 bytes in use take two units.
inline DWORD RecordUnits(std::size_t n) { return DWORD(((n + kRecordUnit) >> 16) % 65536); }

// Releases a record's three values (its stamps keep their dates).
void DisposeRecordContents(TAlarmRecord& record);

class CAlarmRecordBlock {
 public:
  CAlarmRecordBlock() = default;
  ~CAlarmRecordBlock();
  CAlarmRecordBlock(const CAlarmRecordBlock&) = delete;
  CAlarmRecordBlock& operator=(const CAlarmRecordBlock&) = delete;

  TAlarmRecord* records = nullptr;
  std::size_t recordBytes = 0;
  DWORD recordBlocks = 0;
  DWORD recordCount = 0;

  // What the last add or removal copied between blocks: the number of
  // reallocations, of copied ranges and of bytes copied (moves inside the
  // block are not counted). For the profiler and the tests.
  struct TMoves {
    DWORD Reallocations = 0;
    DWORD Ranges = 0;
    std::size_t Bytes = 0;
  } lastMoves;

  // Takes a new block of that many bytes, or null when it cannot be had.
  // The storage's own refusing allocation by default; tests refuse.
  using TBlockAllocate = void* (*)(std::size_t bytes);
  static void* AllocateBlock(std::size_t bytes);
  TBlockAllocate allocate = &AllocateBlock;

  // Appends a zero-filled record whose stamps hold no date and no time;
  // null, and nothing added, when the grown block cannot be had.
  TAlarmRecord* AddRecord();
  // The record at a 0-based index; null past the last.
  bool GetRecord(DWORD index, TAlarmRecord*& record) const;
  bool HasRecords() const { return records != nullptr && recordCount > 0; }
  // Disposes the record's contents and takes it out of the block: the
  // records behind it move down one place (FALSE as RemoveRecords).
  bool RemoveRecord(DWORD index);
  // Removes every record the test accepts (asked in index order), in one
  // pass: each record that stays moves once, and the block is reallocated
  // once when its units change, each run of staying records one copy.
  // FALSE, and every record kept with its contents, when the smaller
  // block cannot be had.
  bool RemoveRecords(const std::function<bool(const TAlarmRecord&)>& remove);
  // Disposes every record and frees the block.
  void DisposeRecords();
};

}  // namespace vi_alarm
