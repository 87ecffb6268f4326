// Shared blocks of data element notification and history reading: the
// receiver base with its conversion of alarm notification data, the alarm
// notification records, the intrusive queue of data elements, the
// per-element edit data and on-change receiver records, the writer of
// element descriptions as source text, and the information that comes
// with a historical value, with its flat transport form.
//
// Ownership: a chain owns nothing (its elements stay alive while queued);
// edit data hands its expressions back to the engine in Done; a transport
// record owns its value only when it was filled with copy. Threads:
// receivers and chains are used on the GUI thread; transport records move
// between threads and have no lock. Errors: flags; no operation fails on
// a bad record beyond answering false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "qk_net/alarm_event.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"

namespace qk_expr {

using qk::DWORD;
using qk::INT;

class CDataElement;
class CExpressionEngine;
struct TExprTreeRecord;

// Limit index (0 to 4) and event kind (5 to 8) of an alarm event:
// qk_expr::TAlarmEvent (qk_net/alarm_event.h).

// Notification kinds (1 to 6) that the alarm conversion reads.
using TDENotifyKind = DWORD;
inline constexpr TDENotifyKind denkAlarmEvents = 4;   // data: TAlarmEventNotify
inline constexpr TDENotifyKind denkAlarm = 5;         // data: TAlarmNotify
inline constexpr TDENotifyKind denkAlarmServer = 6;   // data: TAlarmEventNotify

// One event of an alarm event notification.
struct TAlarmEventRecord {
  qk_def::CUTC EventTime;
  const char* UserName = nullptr;  // null: the logged-in user
  TAlarmEvent Event = aeSetOff;
  qk_def::CUTC SetOffTime;
  TAlarmEvent Limit = aeNoLimit;
};

inline constexpr DWORD kAlarmEventNotifyMax = 5;

// The data of notification kind 4: a count and up to five events.
struct TAlarmEventNotify {
  DWORD Count = 0;
  TAlarmEventRecord Events[kAlarmEventNotifyMax];
};

// The data of notification kind 5: one alarm. The middle words belong to
// the notifier that fills them.
struct TAlarmNotify {
  qk_def::CUTC EventTime;
  DWORD Words[4] = {};
  const char* UserName = nullptr;
};

// The data of notification kind 5 that asks to confirm an alarm: the time
// stamp (filled by the notifier), the alarm (limit index 0 to 4, or
// aeConfirmAll for every alarm of the element), the set-off time of the
// alarm to confirm and the confirming user (null: the logged-in user). It
// is laid over TAlarmNotify: the confirmation time sits in its middle
// words, sequence first, so that its Julian date keeps its alignment.
struct TAlarmConfirmationRequest {
  qk_def::CUTC TimeStamp;
  TAlarmEvent Alarm = aeNoLimit;
  DWORD ConfirmationSequence = 0;
  double ConfirmationJD = 0.0;
  const char* UserName = nullptr;

  qk_def::CUTC ConfirmationUTC() const { return qk_def::CUTC{ConfirmationJD, ConfirmationSequence}; }
  void SetConfirmationUTC(const qk_def::CUTC& time) {
    ConfirmationJD = time.JulianDate;
    ConfirmationSequence = time.Sequence;
  }
};
static_assert(sizeof(TAlarmConfirmationRequest) == sizeof(TAlarmNotify) &&
              offsetof(TAlarmConfirmationRequest, UserName) == offsetof(TAlarmNotify, UserName));

// The data of notification kinds 2 (values) and 3 (ranges): the history
// database's answer to a read it had queued, with the requester's hint.
struct THistoryNotify {
  DWORD RequestKind = 0;
  DWORD Result = 0;
  DWORD Hint = 0;
  qk_def::CUTC From;
  qk_def::CUTC To;
};

// Size of the buffer the notifier gives ConvertNotifyData.
inline constexpr DWORD kNotifyBufferSize = 256;
static_assert(sizeof(TAlarmEventNotify) <= kNotifyBufferSize && sizeof(TAlarmNotify) <= kNotifyBufferSize);

class CDataElementNotifyReceiver {
 public:
  virtual ~CDataElementNotifyReceiver() = default;

  qk_def::CUTC EventUTC;  // set by the notifier before each delivery

  void SetEventUTC(const qk_def::CUTC& time) { EventUTC = time; }

  virtual void StartDENotifying(TDENotifyKind kind, bool immediate, void* data);
  virtual void DENotify(TDENotifyKind kind, CDataElement* element, void* data);
  virtual void DENotified(TDENotifyKind kind);
  // Data of kind as the receiver of deliveredKind needs it. True: the
  // buffer (of size bytes, at least kNotifyBufferSize) is to be delivered;
  // false: the data itself (which kind 4 may have completed with user
  // names) or nothing.
  virtual bool ConvertNotifyData(TDENotifyKind kind, TDENotifyKind deliveredKind, CDataElement* element, void* data,
                                 void* buffer, DWORD size);
};

// An intrusive FIFO of data elements through the elements' chain links.
class CDataElementChain {
 public:
  DWORD Selector = 1;  // the chain kind whose link the elements use
  CDataElement* Head = nullptr;
  CDataElement* Tail = nullptr;

  void Queue(CDataElement* element);
  void DequeueAll();
  bool Empty() const { return Head == nullptr; }
  bool GetFirst(CDataElement*& element, bool dequeue);
  // False for a null element and at the end of the chain.
  bool GetNext(CDataElement* element, CDataElement*& next, bool dequeue);
};

// Instruments to activate when an element changes (filled by the data
// events).
class COnChangeActivatedReceivers {
 public:
  DWORD Capacity = 0;
  DWORD Count = 0;
  void** Items = nullptr;
};

inline constexpr DWORD kEditExpressionCount = 9;

// An element's edit-time data: the attributes written in the source and
// the compiled expressions kept to describe the element again.
class CDEEditData {
 public:
  virtual ~CDEEditData() = default;

  std::uint32_t GivenAttributes[8] = {};  // bit n: attribute n was written
  // Initial value, dead_band, mask, user0, user1, lo_range, hi_range,
  // lo_limit, hi_limit.
  TExprTreeRecord* Expressions[kEditExpressionCount] = {};

  // Clears the attribute set and gives every expression back to the engine.
  virtual void Done(CExpressionEngine* engine);
};

// Turns element descriptions into source text: one call of Attribute per
// attribute, appended to the output (cut at its 8192 characters).
class CSourceTextElementEnumerator : public qk_desc::CElementEnumerator {
 public:
  static constexpr DWORD kOutputHigh = 8191;

  DWORD State = 0;
  char* Output = nullptr;  // kOutputHigh + 1 characters

  void SetOutput(char* text) { Output = text; }
  void Prepare(DWORD flags) override;
  void Attribute(DWORD attribute, DWORD flags, const char* keyword, const char* value, const char* third,
                 DWORD word, qk_desc::TSyntaxToken token, std::uint64_t attributes,
                 qk_desc::TExclusiveAttributes exclusive, const char* hint) override;
  // ecNothingDescribed when no attribute was written, else 0.
  DWORD Finish(DWORD flags) override;
};

// Reading position of a sequential history read; the reader that fills it
// gives the words their meaning (the first one is its position).
struct TSequentialState {
  std::uintptr_t Position = 0;
  DWORD Words[2] = {};
  qk_def::CUTC Time;
  DWORD Words2[2] = {};
};

// What a historical read returns beside the value.
class CHistoricalValueInfo {
 public:
  virtual ~CHistoricalValueInfo() = default;

  DWORD InfoFlags = 0;  // bits 8-31 travel in the transport form
  TSequentialState SequentialState;
  qk_def::CUTC UTC;
  INT UTCBias = 0;
  INT DSTBias = 0;
  qk_def::CUTC PrevUTC;
  qk_def::CUTC NextUTC;

  // Empties the three times and zeroes the biases.
  virtual void ClearTimes();
  virtual void CopyFrom(const CHistoricalValueInfo& source);
  virtual void Done() {}
};

// The biases of the transport form.
struct TBiasPair {
  std::int16_t UTCBias = 0;
  std::int16_t DSTBias = 0;
};

inline constexpr DWORD kTransportTypeMask = 0xFF;

// A value with its information in flat form. The value's type word holds
// the value type in bits 0-7 and the info flags in bits 8-31.
class CTransportValueInfo {
 public:
  qk_def::TValue Value{};
  qk_def::CUTC UTC;
  TBiasPair Biases;
  bool OwnsValue = false;  // filled with copy: Done releases the value

  // Releases the value when the record owns it, and empties it.
  void Done();
  void SetFlags(DWORD flags) { Value.Type = (flags & ~kTransportTypeMask) | (Value.Type & kTransportTypeMask); }
  DWORD GetFlags() const { return Value.Type & ~kTransportTypeMask; }
  static void SetBiases(INT utcBias, INT dstBias, TBiasPair& pair);
  static void GetBiases(const TBiasPair& pair, INT& utcBias, INT& dstBias);
  // Releases what the record owned first. Without copy the record shares
  // the value's string with the caller.
  void FromValueInfo(const CHistoricalValueInfo& info, const qk_def::TValue& value, bool copy, bool withoutFlags);
  // value is released first; without copy it shares the record's string.
  void ToValueInfo(CHistoricalValueInfo& info, qk_def::TValue& value, bool copy) const;
};

}  // namespace qk_expr
