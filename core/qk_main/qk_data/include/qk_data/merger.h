// The historical value merger: one time-ordered view over the history of
// several data elements for a viewer instrument. Archived elements and
// alarmed expressions are read from the history database (reads may be
// pending; the answers come back as element notifications and are passed
// on to the instrument once per request); plain elements are sampled into
// ring buffers of their own at every activation of the instrument.
//
// Groups, element items and pending single reads are named to callers by
// 32-bit handles (group handles through the instrument, item handles in
// the first word of a sequential state, both as requester hints through
// the history database): the merger keeps its own table and refuses any
// value it did not hand out. Handles are unique in the process, so that an
// answer meant for another merger watching the same element is dropped.
//
// Ownership: the merger owns its groups, items, ring buffers and pending
// requests; it borrows its instrument and the elements. Threads: the
// instrument's (GUI) thread only; answers arrive through the engine's
// notifier on that thread; no lock is taken. Errors: every read answers a
// result code (table below); failures of single elements are reported as
// notification kinds 7 and 8 and mark the merged result with the error
// variants without stopping the merge.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "qk/types.h"
#include "qk_data/alarm_info.h"
#include "qk_err/codes.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"

namespace qk_data {

using qk::DWORD;
using qk::INT;

// Value kinds of a merger.
using THistoricalValueKind = DWORD;
inline constexpr THistoricalValueKind hvkValues = 1;
inline constexpr THistoricalValueKind hvkAlarmEvents = 2;
inline constexpr THistoricalValueKind hvkAlarmEvents2 = 3;  // the second alarm cache

// Result codes of the reading operations.
inline constexpr DWORD ecSuccess = 0;
inline constexpr DWORD ecDBNoData = qk_err::ecDBNoData;
inline constexpr DWORD ecDBPending = 0x61201403;
inline constexpr DWORD ecDBTimeOut = qk_err::ecDBTimeout;
inline constexpr DWORD ecSuccessAndError = 0x212004EA;
inline constexpr DWORD ecDBNoDataAndError = 0x212004EC;
inline constexpr DWORD ecDBPendingAndError = 0x61201404;
inline constexpr DWORD ecDBGeneric = qk_err::ecDBGenericError;  // not registered, or a request not possible
inline constexpr DWORD ecSourceNotConnected = 10057;

// Notification kinds the merger sends itself about a failed item.
inline constexpr qk_expr::TDENotifyKind denkMergerValueFailure = 7;
inline constexpr qk_expr::TDENotifyKind denkMergerRangeFailure = 8;

// The group handles that stand for the live group.
inline constexpr DWORD kLiveGroup = 0;
inline constexpr DWORD kLiveGroupToo = 0xFFFFFFFF;
// No item (state words) and no group (Lock without a live group).
inline constexpr DWORD kNoMergerHandle = 0;

// Ring buffer lookups: a state before the oldest or after the newest
// sample, and the type bit of a sample taken while the element's
// communication status had its time-out bit.
inline constexpr DWORD kBeforeOldest = 0xFFFFFFFF;
inline constexpr DWORD kAfterNewest = 0xFFFFFFFE;
inline constexpr DWORD kSampleTimedOut = 1u << 19;
// Info flag of a value sampled that way.
inline constexpr DWORD kInfoSampleTimedOut = 1u << 8;
// The largest ring buffer a viewer may ask for (samples).
inline constexpr qk::ULONGLONG kMaxMergerSamples = 0x1000000;

// Merger flags.
inline constexpr DWORD mfHookRegistered = 1u << 1;

class CHistoricalValueMerger;
class CMergerDataGroup;

// The record every reading operation fills: a value with its information
// (for value kinds 2 and 3 the alarm event or the whole alarm), and the
// element and index it belongs to. It owns its value and texts by the
// rule of the alarm records: filled by a conversion without copy, it
// shares them with its source and releases nothing.
class CMergerValueInfo : public CAlarmValueInfo {
 public:
  qk_expr::CDataElement* PDataElement = nullptr;
  INT Index = 0;

  CMergerValueInfo() = default;
  CMergerValueInfo(const CMergerValueInfo&) = delete;
  CMergerValueInfo& operator=(const CMergerValueInfo&) = delete;
  ~CMergerValueInfo() override { CAlarmValueInfo::Done(); }

  // The base's copy; the element and index too when the source is a
  // merger record.
  void CopyFrom(const qk_expr::CHistoricalValueInfo& source) override;
  // The same copy from another merger record, taken by every read of the
  // merger. Records of value kind 1 hold no alarm part: then only the
  // times, the value, element and index are copied, without the class
  // checks and text copies of the whole copy.
  void CopyFromRecord(const CMergerValueInfo& source);
  // True when the record holds texts, stage values or shared data.
  bool HasAlarmPart() const;
  // Empties the value before a new one is written into it: released when
  // owned; a record that shares its source's data forgets all of it and
  // owns what is written next.
  void ReleaseValue();
};

// What the instrument is told when a pending read is answered (the data of
// its StartDENotifying).
struct TMergerNotifyRecord {
  THistoricalValueKind ValueKind = hvkValues;
  DWORD Result = 0;
  DWORD Group = kLiveGroupToo;
  qk_def::CUTC From;
  qk_def::CUTC To;
  qk_expr::CDataElement* Element = nullptr;
};

// The merger's hook on the instrument's activations.
class CMergerActionHook : public qk_vinst::CActionHook {
 public:
  CHistoricalValueMerger* Merger = nullptr;
  DWORD Id = 0xFFFFFFFF;  // registration with the instrument; none
  void Action(DWORD reasons) override;
};

// One sample of a ring buffer: type 0 is an empty slot.
struct TMergerSample {
  qk_def::TValue Value;
  qk_def::CUTC Time;
};

// An element of a group.
class CMergerItem : public vlist::CListElem {
 public:
  DWORD Handle = kNoMergerHandle;
  DWORD Result = 0;  // of its last read
  qk_expr::TReceiverHandle ValueReceiverId = qk_expr::kNoReceiver;
  qk_expr::TReceiverHandle RangeReceiverId = qk_expr::kNoReceiver;
  qk_expr::CExpressionEngine* ReceiverEngine = nullptr;  // where the two are registered
  qk_expr::CDataElement* PElement = nullptr;
  INT Index = 0;
  // Its reading position: the sequential state, the time of its current
  // value, and the look-ahead times of its previous and next values.
  CMergerValueInfo ValueInfo;
  CMergerDataGroup* Group = nullptr;  // the group whose list holds it
  qk_def::CUTC RangeFrom;
  qk_def::CUTC RangeTo;

  virtual ~CMergerItem() = default;
  virtual bool Buffered() const { return false; }
};

// The ring buffer of a plain element. The slot at WriteIndex is written
// next and is the oldest.
class CMergerBufferedItem : public CMergerItem {
 public:
  DWORD WriteIndex = 0;
  double OldestTime = 0;
  double NewestTime = 0;
  DWORD SampleCount = 0;
  TMergerSample* Samples = nullptr;  // SampleCount + 2 slots, zeroed

  ~CMergerBufferedItem() override;
  bool Buffered() const override { return true; }
};

// A member of the merger's data list: a group or a pending single read.
class CMergerDataItem : public vlist::CListElem {
 public:
  DWORD Handle = kNoMergerHandle;
  DWORD ItemKind = 0;
  virtual ~CMergerDataItem() = default;
};

inline constexpr DWORD kMergerGroup = 1;
inline constexpr DWORD kMergerSingleRequest = 2;

class CMergerDataGroup : public CMergerDataItem {
 public:
  vlist::CList PDEs;  // CMergerItem
  CMergerDataGroup() { ItemKind = kMergerGroup; }
};

class CMergerSingleRequest : public CMergerDataItem {
 public:
  DWORD Group = kLiveGroup;
  qk_expr::CDataElement* Element = nullptr;
  CMergerSingleRequest() { ItemKind = kMergerSingleRequest; }
};

class CHistoricalValueMerger : public qk_expr::CDataElementNotifyReceiver {
 public:
  DWORD MergerFlags = 0;
  qk_vinst::CInstrument* PInstrument = nullptr;
  // The elements' own histories are read without their failures being
  // raised as run-time errors of the elements: for an instrument whose
  // result is the read's code (a section's read procedures).
  bool QuietReads = false;
  CMergerActionHook Hook;
  THistoricalValueKind ValueKind = hvkValues;
  vlist::CList Data;  // the live group first, then snapshots and pending reads

  CHistoricalValueMerger();
  ~CHistoricalValueMerger() override;
  CHistoricalValueMerger(const CHistoricalValueMerger&) = delete;
  CHistoricalValueMerger& operator=(const CHistoricalValueMerger&) = delete;

  void Init(qk_vinst::CInstrument* instrument, THistoricalValueKind kind);
  // The database's answers (kinds 2, 3) and the merger's own failure
  // reports (7, 8).
  void DENotify(qk_expr::TDENotifyKind kind, qk_expr::CDataElement* element, void* data) override;

  virtual void Done();
  // False for an element of the wrong class or a ring buffer that cannot
  // be made.
  virtual bool RegisterDataElement(qk_expr::CDataElement* element, INT index, bool allowDuplicate,
                                   DWORD bufferCount);
  virtual void ForgetDataElement(qk_expr::CDataElement* element, INT index);
  virtual DWORD GetValueTime(DWORD group, const qk_def::CUTC& time, CMergerValueInfo& info);
  virtual DWORD GetNearestValuesTime(DWORD group, const qk_def::CUTC& time, CMergerValueInfo& info);
  virtual DWORD GetRangeOfValues(DWORD group, CMergerValueInfo& info);
  virtual DWORD GetPrevValue(DWORD group, const qk_expr::TSequentialState& state, CMergerValueInfo& info);
  virtual DWORD GetNextValue(DWORD group, const qk_expr::TSequentialState& state, CMergerValueInfo& info);
  // kNoMergerHandle without a live group.
  virtual DWORD Lock();
  // Unknown handles and the live group's are ignored.
  virtual void Unlock(DWORD group);
  // A snapshot of the other merger's group (its live group for 0 and
  // 0xFFFFFFFF).
  virtual DWORD CopyFromAndLock(CHistoricalValueMerger* other, DWORD group);

  DWORD GetPrevValueCount(DWORD group, const qk_expr::TSequentialState& state, DWORD count, CMergerValueInfo& info);
  DWORD GetNextValueCount(DWORD group, const qk_expr::TSequentialState& state, DWORD count, CMergerValueInfo& info);
  DWORD GetSingleElementValueTime(DWORD group, qk_expr::CDataElement* element, const qk_def::CUTC& time,
                                  CMergerValueInfo& info);
  DWORD GetSingleElementPrevValue(DWORD group, qk_expr::CDataElement* element, CMergerValueInfo& info);
  DWORD GetSingleElementNextValue(DWORD group, qk_expr::CDataElement* element, CMergerValueInfo& info);
  // Samples the buffered items of the live group (the hook's activation).
  void Action(DWORD reasons);
  // Asks the database server to execute its queued reads, unless a time
  // step is under way.
  void WakeUp();

  // The item a state word names in the group (null: none).
  CMergerItem* ItemOf(CMergerDataGroup* group, DWORD handle);
  // The group a handle names (the live group for 0 and 0xFFFFFFFF); null
  // for a handle the merger does not hold.
  CMergerDataGroup* GroupOf(DWORD handle);
  CMergerDataGroup* LiveGroup();

 private:
  enum class TStep { Previous, Next };

  DWORD NewHandle(CMergerDataItem* item);
  DWORD NewHandle(CMergerItem* item);
  void ForgetItem(CMergerItem* item);
  void DisposeDataItem(CMergerDataItem* item);
  qk_expr::CExpressionEngine* Engine() const;

  // One read of an item into record (request: one of the history request
  // codes), with the hint. A sequential read goes on from state, and the
  // new position, which the reader writes into record, comes back in it.
  // failed: a failure other than no data and pending, reported as kind 7
  // or 8 for group reads.
  DWORD ReadItem(CMergerItem* item, DWORD request, const qk_def::CUTC& time, qk_expr::TSequentialState* state,
                 DWORD hint, CMergerValueInfo& record);
  DWORD ReadForGroup(CMergerDataGroup* group, CMergerItem* item, DWORD request, const qk_def::CUTC& time,
                     qk_expr::TSequentialState* state, CMergerValueInfo& record, bool& error);
  DWORD Step(DWORD group, const qk_expr::TSequentialState& state, CMergerValueInfo& info, TStep direction);
  DWORD StepCount(DWORD group, const qk_expr::TSequentialState& state, DWORD count, CMergerValueInfo& info,
                  TStep direction);
  DWORD SingleElementRead(DWORD group, qk_expr::CDataElement* element, const qk_def::CUTC* time, TStep direction,
                          CMergerValueInfo& info);
  DWORD LockInternal(CMergerDataGroup* source);
  void Report(qk_expr::TDENotifyKind kind, CMergerDataGroup* group, CMergerItem* item);
  void TellInstrument(qk_expr::TDENotifyKind kind, DWORD result, DWORD group, const qk_def::CUTC& from,
                      const qk_def::CUTC& to, qk_expr::CDataElement* element);

  // Ring buffers.
  DWORD GetBufferedValue(CMergerBufferedItem* item, bool previous, bool next, const qk_def::CUTC* time,
                         const qk_expr::TSequentialState* state, CMergerValueInfo& record);
  DWORD GetBufferedNearestValuesTime(CMergerBufferedItem* item, const qk_def::CUTC& time, CMergerValueInfo& record);
  DWORD GetBufferedRangeOfValues(CMergerBufferedItem* item, CMergerValueInfo& record);

  // Handles of the groups, items and pending reads this merger holds.
  std::unordered_map<DWORD, CMergerDataItem*> dataHandles_;
  std::unordered_map<DWORD, CMergerItem*> itemHandles_;
};

}  // namespace qk_data
