// The history cache of a remote section (see qk_main/history_cache.h).
#include "qk_main/history_cache.h"

#include <cstdio>
#include <cstring>

#include "ipclink/dbgout.h"
#include "ipclink/frame.h"
#include "qk_err/codes.h"
#include "qk_main/project_manager.h"
#include "qk_main/serializers.h"
#include "qk_main/work_queues.h"
#include "qk_err/status.h"
#include "qk_ipc/module.h"
#include "qk_rcomm/serialize.h"
#include "rtbase/timing.h"
#include "utilkit/dstring.h"

namespace qk_main {

namespace {

// The text of an alarm record that carries none.
constexpr char kNoAlarmText[] = "none";
// The most samples one answer asks for.
constexpr DWORD kSamplesAsked = static_cast<DWORD>(kSamplesPerBuffer);

// A time takes 12 bytes in a record: 8 of date, then a 4-byte little-endian sequence number. The
// date is copied bytewise because its place in the record need not be aligned.
qk_def::CUTC ReadTime(const std::uint8_t* at) {
  qk_def::CUTC t;
  std::memcpy(&t.JulianDate, at, sizeof t.JulianDate);
  t.Sequence = vnet::GetLE32(at + 8);
  return t;
}

// The reading position a record hands back: the index, and the record's
// time as the sequential state's, which a previous or next read given the
// state goes on from (a failure mark there answers the failure's code).
void SetPosition(qk_expr::CHistoricalValueInfo& info, INT index) {
  // Widened through the signed type, so that -1, the mark for no position, comes back as -1 from
  // IndexOf.
  info.SequentialState.Position = static_cast<std::uintptr_t>(static_cast<std::intptr_t>(index));
  // Takes the time from the record, so info.UTC must have its final value before this is called.
  info.SequentialState.Time = info.UTC;
}

INT IndexOf(const qk_expr::TSequentialState& state) {
  return static_cast<INT>(static_cast<std::intptr_t>(state.Position));
}

// The traces of the server's answers (debug channel 7).
constexpr char kTraceSuccess[] = "$$ ADPD VALUE RESPONSE SUCCESS 1: ";
constexpr char kTraceOtherSuccess[] = "$$ ADPD VALUE RESPONSE SUCCESS 2: ";
constexpr char kTracePending[] = "$$ ADPD VALUE RESPONSE PENDING: ";
constexpr char kTraceNoData[] = "$$ ADPD VALUE RESPONSE NO DATA: ";

// The line of an answer's end: the outcome, the request (its number, its
// flags and the local time it asked for) and, for a success, the local
// times of the first and the last sample received. Empty for an error,
// which has no trace.
std::string AnswerTrace(DWORD request, const CDBCacheBuffer& b, DWORD result) {
  // Stays null for an error until the last branch returns the empty line.
  const char* head = nullptr;
  // Every other code that is not an error (the informative ends, the data
  // end among them) is the second kind of success.
  const bool success = result == 0 || (result != qk_err::ecDBNoData && result != kAnswerContinues &&
                                       !qk_err::IsError(result));
  if (result == 0)
    head = kTraceSuccess;
  else if (result == kAnswerContinues)
    head = kTracePending;
  else if (result == qk_err::ecDBNoData)
    head = kTraceNoData;
  else if (success)
    head = kTraceOtherSuccess;
  else
    return std::string();
  char numbers[64];
  // The outstanding bit is the cache's own mark and is left out, so the trace shows the flags of
  // the request itself.
  std::snprintf(numbers, sizeof numbers, "request %u flags %X at ", static_cast<unsigned>(request),
                static_cast<unsigned>(b.Status & ~hrOutstanding));
  std::string line = head;
  line += numbers;
  line += qk_def::UTCToLocalString(b.RequestTime).c_str();
  if (success && !b.Empty()) {
    line += ", ";
    line += qk_def::UTCToLocalString(b.SampleTime(b.First)).c_str();
    line += " - ";
    line += qk_def::UTCToLocalString(b.SampleTime(b.Last)).c_str();
  }
  return line;
}

// The time range flag wins over the alarm flags, and hrFullAlarms counts only together with
// hrAlarms. The result picks both the record size of the answer and the array that holds it.
DWORD KindOf(DWORD flags) {
  if ((flags & hrTimeRange) != 0) return hbTimeRange;
  if ((flags & hrAlarms) == 0) return hbValues;
  return (flags & hrFullAlarms) != 0 ? hbAlarms : hbSingleEventAlarms;
}

// One text of an alarm record: kNoText gives "none", another offset the
// BLOB's string there (false when it does not lie within the BLOB).
bool DecodeAlarmText(const qk_clnt::CADPHandler* handler, const std::uint8_t* blob, DWORD blobLength, DWORD offset,
                     vdstr::TDStringA*& text) {
  if (offset == kNoText) {
    // The size less one leaves out the closing zero, so the text gets 4 characters.
    utilkit::DStrAssignChars(text, kNoAlarmText, sizeof kNoAlarmText - 1);
    return true;
  }
  return qk_rcomm::DeserializeDString(handler, blob, blobLength, offset, text);
}

void ReadBiases(const std::uint8_t* at, qk_expr::TBiasPair& biases) {
  std::memcpy(&biases.UTCBias, at, 2);
  std::memcpy(&biases.DSTBias, at + 2, 2);
}

// A received alarm record (60 bytes, or 116 for a whole alarm) into the
// cache's form, its value and texts decoded from the BLOB.
bool DecodeAlarm(qk_data::CTransportAlarmValueInfo& a, const std::uint8_t* record, bool whole,
                 const qk_clnt::CADPHandler* handler, const std::uint8_t* blob, DWORD blobLength) {
  // Releases what the slot held from an earlier answer. The ownership of the texts is set before
  // any is decoded, so when a later step fails the next Done still frees the ones already made.
  a.Done();
  a.OwnsTexts = true;  // what is decoded below, the stages' values among it
  bool byReference = false;
  if (qk_rcomm::DeserializeStringValue(handler, record + kRecValue, blob, blobLength, a.Value, byReference) != 0)
    return false;
  // Set only once the value has been decoded; after a failure the slot does not claim a value.
  a.OwnsValue = true;
  // The first word of a value holds its type and its flags together; the type bits are masked off
  // here.
  a.SetFlags(vnet::GetLE32(record + kRecValue) & ~qk_clnt::wvTypeMask);
  a.UTC = ReadTime(record + kRecStamp);
  ReadBiases(record + kRecBiases, a.Biases);
  a.AlarmFlags = vnet::GetLE32(record + kRecAlarmFlags);
  a.SetOffUTC = ReadTime(record + kRecSetOff);
  a.Priority = vnet::GetLE32(record + kRecPriority);
  a.UserId = vnet::GetLE32(record + kRecUserId);
  if (!DecodeAlarmText(handler, blob, blobLength, vnet::GetLE32(record + kRecMessage), a.Message) ||
      !DecodeAlarmText(handler, blob, blobLength, vnet::GetLE32(record + kRecOperator), a.Operator))
    return false;
  // A single event's record ends here. Reading on would take the stages from the bytes of the next
  // record.
  if (!whole) return true;
  qk_data::TTransportAlarmStage* stages[2] = {&a.Finish, &a.Confirmation};
  const DWORD places[2] = {kRecFinish, kRecConfirmation};
  for (int k = 0; k < 2; ++k) {
    const std::uint8_t* p = record + places[k];
    qk_data::TTransportAlarmStage& stage = *stages[k];
    std::memcpy(&stage.JulianDate, p + kStageDate, sizeof stage.JulianDate);
    ReadBiases(p + kStageBiases, stage.Biases);
    if (qk_rcomm::DeserializeStringValue(handler, p + kStageValue, blob, blobLength, stage.Value, byReference) != 0)
      return false;
    const DWORD offset = vnet::GetLE32(p + kStageOperator);
    if (offset == kSameText) {
      const DWORD n = a.Operator != nullptr ? a.Operator->length : 0;
      // The stage gets its own copy of the alarm's operator text rather than a shared pointer,
      // since each string is released separately. This needs a.Operator to be decoded before the
      // stages.
      utilkit::DStrAssignChars(stage.Operator, a.Operator != nullptr ? a.Operator->Chars() : "", n);
    } else if (!DecodeAlarmText(handler, blob, blobLength, offset, stage.Operator)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Builds a time whose date bytes are a fixed pattern. A failed request hands it out in place of a
// real time, and a later read that brings it back is recognised by it.
qk_def::CUTC FailureMark() {
  qk_def::CUTC t;
  std::uint8_t bytes[8];
  vnet::PutLE32(bytes, kFailureMark0);
  vnet::PutLE32(bytes + 4, kFailureMark1);
  std::memcpy(&t.JulianDate, bytes, sizeof bytes);
  return t;
}

// Compares the date as two 32-bit words, not as a number, so the test is exact for any bit
// pattern. The sequence number plays no part.
bool IsFailureMark(const qk_def::CUTC& time) {
  std::uint8_t bytes[8];
  std::memcpy(bytes, &time.JulianDate, sizeof bytes);
  return vnet::GetLE32(bytes) == kFailureMark0 && vnet::GetLE32(bytes + 4) == kFailureMark1;
}

// --- Buffers -------------------------------------------------------------------------------------
DWORD CDBCacheBuffer::RecordSize() const {
  // Zero stands for a kind that has no sample records, and cbdbGetTableValue then counts no
  // records instead of dividing by it.
  switch (BufferKind) {
    case hbValues: return kHistoryValueRecord;
    case hbSingleEventAlarms: return kHistorySingleEventRecord;
    case hbAlarms: return kHistoryAlarmRecord;
    default: return 0;
  }
}

// Empties every sample slot, used or not. Without freeArea the arrays stay allocated, ready for
// another request of the same kind.
void CDBCacheBuffer::Done(bool freeArea) {
  if (Samples != nullptr)
    for (INT i = 0; i < kSamplesPerBuffer; ++i) Samples[i].Done();
  if (Alarms != nullptr)
    for (INT i = 0; i < kSamplesPerBuffer; ++i) Alarms[i].Done();
  if (freeArea) {
    delete[] Samples;
    Samples = nullptr;
    delete[] Alarms;
    Alarms = nullptr;
  }
}

// Readies the buffer for a new request. A change of kind replaces the arrays, because values and
// alarms are held in different types; the same kind reuses them.
void CDBCacheBuffer::PrepareData(DWORD kind, const qk_def::CUTC* time) {
  if (kind != BufferKind) {
    Done(true);
    if (kind == hbValues) Samples = new qk_expr::CTransportValueInfo[kSamplesPerBuffer];
    if (kind == hbSingleEventAlarms || kind == hbAlarms) Alarms = new qk_data::CTransportAlarmValueInfo[kSamplesPerBuffer];
  } else {
    Done(false);
  }
  BufferKind = kind;
  // These two values mean that the ends are not set yet. cbdbGetTableValue tests for just them
  // when the first records arrive, so they must change together with it.
  First = -1;
  Last = 0;
  StoreIndex = 0;
  Direction = 1;
  if (time != nullptr)
    RequestTime = *time;
  else
    RequestTime.Clear();
  FirstTime.Clear();
  LastTime.Clear();
  Element = nullptr;
}

// Both ends are inclusive: First 3 and Last 7 make 5 samples.
DWORD CDBCacheBuffer::Occupied() const { return Empty() ? 0 : static_cast<DWORD>(Last - First + 1); }

// Decodes one received record into the slot at the index. False means an index outside the buffer,
// a record that could not be decoded or a kind without samples, and the storing loop ends on it.
bool CDBCacheBuffer::SetIndex(INT index, const std::uint8_t* record, const qk_clnt::CADPHandler* handler,
                              const std::uint8_t* blob, DWORD blobLength) {
  if (index < 0 || index >= kSamplesPerBuffer) return false;
  if (BufferKind == hbValues && Samples != nullptr) {
    qk_expr::CTransportValueInfo& s = Samples[index];
    s.Done();
    bool byReference = false;
    if (qk_rcomm::DeserializeStringValue(handler, record, blob, blobLength, s.Value, byReference) != 0) return false;
    s.OwnsValue = true;
    s.SetFlags(vnet::GetLE32(record) & ~qk_clnt::wvTypeMask);
    s.UTC = ReadTime(record + kRecStamp);
    ReadBiases(record + kRecBiases, s.Biases);
    return true;
  }
  if ((BufferKind == hbSingleEventAlarms || BufferKind == hbAlarms) && Alarms != nullptr)
    return DecodeAlarm(Alarms[index], record, BufferKind == hbAlarms, handler, blob, blobLength);
  return false;
}

// An index outside the buffer, or a buffer without samples, gives an empty time, so callers may
// ask without checking first.
qk_def::CUTC CDBCacheBuffer::SampleTime(INT index) const {
  if (index < 0 || index >= kSamplesPerBuffer) return qk_def::CUTC{};
  if (BufferKind == hbValues && Samples != nullptr) return Samples[index].UTC;
  if (Alarms != nullptr) return Alarms[index].UTC;
  return qk_def::CUTC{};
}

// Tells whether this buffer can settle the question without the server. That includes settling it
// with no data: a time between FirstTime and LastTime qualifies even when no sample lies exactly
// there.
bool CDBCacheBuffer::InRange(DWORD flags, const qk_def::CUTC& time) const {
  if (time.Less(FirstTime) || time.Greater(LastTime)) {
    // Outside its samples a buffer knows only what its own request asked
    // at its time: around that time, or the values on one side of it. A
    // question for the other side, or for the time itself after a
    // previous or next request (which passes over a value at the time),
    // goes to the server.
    if (!time.Equal(RequestTime)) return false;
    return (Status & (hrExact | hrAtTime)) != 0 || (Status & flags & (hrPrevious | hrNext)) != 0;
  }
  // Beyond the last sample the buffer knows nothing, unless the server said that the data ends
  // there. With samples from 10 to 40, the next value after 40 is answered here only under
  // hrDataEndAfter; the next after 30 needs no such mark. The line below mirrors this for the
  // first sample.
  if ((flags & hrNext) != 0 && time.Equal(LastTime)) return (Status & hrDataEndAfter) != 0;
  if ((flags & hrPrevious) != 0 && time.Equal(FirstTime)) return (Status & hrDataEndBefore) != 0;
  return true;
}

// Copies one sample into the caller's record. The caller's type decides how much of an alarm is
// copied: a whole alarm needs both a whole alarm record and a buffer of that kind, otherwise the
// single event part is taken.
void CDBCacheBuffer::Take(INT position, qk_expr::CHistoricalValueInfo& info, qk_def::TValue* value) {
  if (BufferKind == hbValues && Samples != nullptr) {
    // When the caller wants no value, the copy goes into this local and is released right after.
    qk_def::TValue ignored{};
    Samples[position].ToValueInfo(info, value != nullptr ? *value : ignored, true);
    qk_def::DoneValue(&ignored);
  } else if (Alarms != nullptr) {
    // The caller's record of an alarm request is an alarm record (a whole
    // alarm's, or a single event's); it takes copies of the texts.
    if (auto* whole = dynamic_cast<qk_data::CAlarmValueInfo*>(&info); whole != nullptr && BufferKind == hbAlarms)
      Alarms[position].ToValueInfo(*whole, true);
    else if (auto* single = dynamic_cast<qk_data::CSingleEventAlarmValueInfo*>(&info); single != nullptr)
      Alarms[position].CTransportSingleEventAlarmValueInfo::ToValueInfo(*single, true);
  }
  info.UTC = SampleTime(position);
}

// Finds the sample that answers the flags and copies it out. On a miss it returns false but still
// fills in the position and the neighbouring times, so the caller can see what surrounds the time
// asked for.
bool CDBCacheBuffer::GetSample(DWORD flags, INT knownIndex, const qk_def::CUTC& time,
                               qk_expr::CHistoricalValueInfo& info, qk_def::TValue* value) {
  info.ClearTimes();
  info.UTC = time;
  SetPosition(info, -1);
  if (Empty() || BufferKind == hbTimeRange) return false;
  INT position = -1;
  bool found = false;
  // Settles a sample whose time equals the one asked for. Previous and next step off it by one and
  // fail at the edge of the buffer; the other requests take the sample itself.
  auto exact = [&](INT p) {
    if ((flags & hrPrevious) != 0) {
      found = p != First;
      position = found ? p - 1 : p;
    } else if ((flags & hrNext) != 0) {
      found = p != Last;
      position = found ? p + 1 : p;
    } else {
      found = true;
      position = p;
    }
  };
  const qk_def::CUTC first = SampleTime(First);
  const qk_def::CUTC last = SampleTime(Last);
  if (time.Less(first)) {
    found = (flags & hrNext) != 0;
    // A miss outside the samples leaves the position one step beyond the end, so the neighbour
    // filled in at the bottom is the nearest sample.
    position = found ? First : First - 1;
  } else if (time.Greater(last)) {
    found = (flags & (hrAtOrBefore | hrPrevious)) != 0;
    // The index from an earlier read saves the search, but it is only a hint: the buffer may have
    // been refilled since, so it must lie within the samples and its time must still match.
    position = found ? Last : Last + 1;
  } else if (knownIndex >= First && knownIndex <= Last && (flags & (hrPrevious | hrNext)) != 0 &&
             SampleTime(knownIndex).Equal(time)) {
    exact(knownIndex);
  } else {
    INT lo = First;
    INT hi = Last;
    for (;;) {
      // Halves the range until the time is met or the range closes next to it. Samples 10, 20, 30,
      // 40 at positions 0 to 3 and time 25: mid 1 is too early, so lo is 2; mid 2 is too late, so
      // hi is 1; the range is closed with mid still 2. Next then takes position 2, previous
      // position 1.
      INT mid = lo + (hi - lo) / 2;
      if (mid < First) mid = First;
      if (mid > Last) mid = Last;
      const qk_def::CUTC t = SampleTime(mid);
      if (t.Equal(time)) {
        exact(mid);
        break;
      }
      if (lo >= hi) {
        const bool after = !t.Empty() && t.Greater(time);
        // An exact request without a match stays not found, yet keeps the place where the search
        // closed.
        if ((flags & hrExact) != 0) {
          position = mid;
        } else if ((flags & (hrAtOrAfter | hrNext)) != 0) {
          if (after) {
            found = true;
            position = mid;
          } else {
            found = mid != Last;
            position = found ? mid + 1 : mid;
          }
        } else if (!after) {
          found = true;
          position = mid;
        } else {
          found = mid != First;
          position = found ? mid - 1 : mid;
        }
        break;
      }
      if (t.Empty() || t.Greater(time))
        hi = mid > First ? mid - 1 : First;
      else
        lo = mid + 1;
    }
  }
  // The sample must be taken before the position is set: Take puts the sample's time into
  // info.UTC, and SetPosition copies that into the state from which the next read goes on.
  if (found) Take(position, info, value);
  SetPosition(info, position);
  if (position > First && position - 1 <= Last) info.PrevUTC = SampleTime(position - 1);
  if (position < Last && position + 1 >= First) info.NextUTC = SampleTime(position + 1);
  return found;
}

// --- The cache -------------------------------------------------------------------------------------
CDBCache::CDBCache() {
  // The slots are held by pointer, so a buffer keeps its address when the list grows.
  for (DWORD i = 0; i < kCacheFirstBuffers; ++i) slots_.push_back(new TSlot);
}

CDBCache::~CDBCache() {
  for (TSlot* s : slots_) {
    s->Buffer.Done(true);
    delete s;
  }
}

DWORD CDBCache::Now() { return rtbase::TickCount(); }

DWORD CDBCache::Buffers() const { return static_cast<DWORD>(slots_.size()); }

// Gives null for a number out of range, a released slot or one not in use. It takes no lock
// itself; the callers here hold it, and the pointer is good only as long as they do, since Release
// deletes the slot.
CDBCacheBuffer* CDBCache::Buffer(DWORD request) {
  if (request >= slots_.size() || slots_[request] == nullptr || !slots_[request]->InUse) return nullptr;
  return &slots_[request]->Buffer;
}

// Takes the first slot not in use, refilling places that Release emptied, and grows the list when
// there is none. The index is also the request number under which the server's answer comes back.
DWORD CDBCache::Allocate() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  for (DWORD i = 0; i < slots_.size(); ++i) {
    if (slots_[i] == nullptr) slots_[i] = new TSlot;
    if (!slots_[i]->InUse) {
      slots_[i]->InUse = true;
      return i;
    }
  }
  const DWORD at = static_cast<DWORD>(slots_.size());
  for (DWORD i = 0; i < kCacheGrowBy; ++i) slots_.push_back(new TSlot);
  slots_[at]->InUse = true;
  return at;
}

// Leaves an empty place instead of erasing it, because the numbers of the other requests are
// indices into the same list.
void CDBCache::Release(DWORD request) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (request >= slots_.size() || slots_[request] == nullptr) return;
  slots_[request]->Buffer.Done(true);
  delete slots_[request];
  slots_[request] = nullptr;
}

// Answers from a buffer where one can settle the question, and otherwise sends a request. 0 means
// the answer is in info, ecDBNoData that a buffer knows there is none, and ecCompileProjectWait
// that the request is under way. Other codes are failures.
DWORD CDBCache::dbGetTableValue(const void* element, DWORD serverIndex, qk_clnt::CADPHandler* handler, DWORD flags,
                                const qk_def::CUTC* time, const qk_expr::TSequentialState* state,
                                DWORD requestValue, qk_expr::CHistoricalValueInfo& info, qk_def::TValue* value) {
  // 1. What is asked.
  const bool range = (flags & hrTimeRange) != 0;
  qk_def::CUTC requestTime;
  INT known = -1;
  DWORD stateBuffer = 0xFFFFFFFF;
  if ((flags & (hrExact | hrAtTime | hrPrevious | hrNext | hrTimeRange)) == 0) return qk_err::ecDBGenericError;
  if (!range && (flags & (hrExact | hrAtTime)) != 0) {
    if (time == nullptr) return qk_err::ecDBGenericError;
    requestTime = *time;
  } else if (!range) {
    if (time != nullptr) {
      requestTime = *time;
    } else if (state != nullptr) {
      known = IndexOf(*state);
      // The first state word is the number of the buffer that served the earlier read, put there
      // by the visit below.
      stateBuffer = state->Words[0];
      requestTime = state->Time;
    } else {
      return qk_err::ecDBGenericError;
    }
    if (IsFailureMark(requestTime)) {
      // The earlier request failed: its error, without sending again.
      return time != nullptr ? 0xFFFFFFFF : static_cast<DWORD>(known);
    }
  }
  const DWORD kind = KindOf(flags);
  if (!range && requestTime.Empty()) return qk_err::ecDBGenericError;

  // 2. The cache.
  DWORD candidate = 0xFFFFFFFF;
  const DWORD now = Now();
  // Looks at one buffer: answers from it if it can, notes it as a candidate if it is free and
  // retires it if it has been idle too long. The lock is taken for each buffer, not for the whole
  // scan.
  auto visit = [&](DWORD number, DWORD& result) -> bool {
    std::lock_guard<std::recursive_mutex> g(lock_);
    CDBCacheBuffer* b = Buffer(number);
    // A buffer still waiting for its answer is neither read nor retired.
    if (b == nullptr || (b->Status & hrOutstanding) != 0) return false;
    if (b->BufferKind == hbFree) {
      if (number < candidate) candidate = number;
      return false;
    }
    bool answered = false;
    if (b->Element == element && b->BufferKind == kind) {
      if (range) {
        info.PrevUTC = b->FirstTime;
        info.NextUTC = b->LastTime;
        result = 0;
        answered = true;
      } else if (b->InRange(flags, requestTime)) {
        info.SequentialState.Words[0] = number;
        if (b->GetSample(flags, known, requestTime, info, value)) {
          b->LastUse = now;
          result = 0;
        } else {
          // The mark of the data's end serves for one answer. Once cleared, InRange refuses the
          // same question, which then goes to the server and can find values recorded since.
          if ((flags & hrNext) != 0 && (b->Status & hrDataEndAfter) != 0 && requestTime.Equal(b->LastTime))
            b->Status &= ~hrDataEndAfter;
          if ((flags & hrPrevious) != 0 && (b->Status & hrDataEndBefore) != 0 && requestTime.Equal(b->FirstTime))
            b->Status &= ~hrDataEndBefore;
          result = qk_err::ecDBNoData;
        }
        answered = true;
      }
    }
    // The unsigned difference holds across the wrap of the tick count: from 0xFFFFFFF0 to 0x10 it
    // gives 0x20. A small cache keeps the slot and its arrays for reuse; from kCacheTrimFrom slots
    // on the slot itself is given up.
    if (now - b->LastUse > kBufferRetireMs) {
      if (slots_.size() < kCacheTrimFrom) {
        b->Done(false);
        b->Status = 0;
        b->BufferKind = hbFree;
        b->Element = nullptr;
        if (number < candidate) candidate = number;
      } else {
        Release(number);
      }
    }
    return answered;
  };
  DWORD result = 0;
  // A sequential read most likely goes on in the buffer it came from, so that one is tried before
  // the scan, which then leaves it out.
  if (stateBuffer != 0xFFFFFFFF && visit(stateBuffer, result)) return result;
  for (DWORD n = 0; n < Buffers(); ++n)
    if (n != stateBuffer && visit(n, result)) return result;

  // 3. A buffer for the request.
  DWORD number = candidate;
  if (number == 0xFFFFFFFF) {
    number = Allocate();
  } else {
    std::lock_guard<std::recursive_mutex> g(lock_);
    slots_[number]->InUse = true;
  }
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    CDBCacheBuffer* b = Buffer(number);
    b->PrepareData(kind, range ? nullptr : &requestTime);
    // The buffer is marked before the request is sent, since the answer may arrive on another
    // thread before the call returns, and the answer methods refuse a buffer without this mark.
    b->Status = flags | hrOutstanding;
    b->Element = element;
    b->RequestValue = requestValue;
    b->LastUse = now;
    b->Result = 0;
  }
  // 4. The request.
  const DWORD sent = handler != nullptr
                         ? handler->cldbGetTableValue(number, serverIndex, 0, requestTime, qk_def::CUTC{},
                                                      qk_def::CUTC{}, kSamplesAsked, flags)
                         : qk_err::ecClientNotOpened;
  // 5. Its outcome.
  if (sent == 0 || sent == kSendUnderWay || sent == qk_err::ecCompileProjectWait) {
    info.UTC = requestTime;
    SetPosition(info, -1);
    return qk_err::ecCompileProjectWait;
  }
  // The mark goes into info.UTC first, for SetPosition to copy it into the state beside the error
  // code. A read that continues from this state gets the same error back without a new request.
  info.UTC = FailureMark();
  SetPosition(info, static_cast<INT>(sent));
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (CDBCacheBuffer* b = Buffer(number); b != nullptr) {
    // No answer will come, so the buffer is free for the next request; its arrays stay until
    // PrepareData reuses or replaces them.
    b->Status = 0;
    b->BufferKind = hbFree;
    b->Element = nullptr;
  }
  return sent;
}

// --- Answers ------------------------------------------------------------------------------------------
DWORD CDBCache::cbdbTimeRangeGot(DWORD request, DWORD result, const qk_def::CUTC& first, const qk_def::CUTC& last) {
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    CDBCacheBuffer* b = Buffer(request);
    // Only a time range request that still waits may take this answer; a late or repeated one is
    // refused.
    if (b == nullptr || (b->Status & hrTimeRange) == 0 || (b->Status & hrOutstanding) == 0)
      return qk_err::ecDBGenericError;
    b->Result = result;
    b->FirstTime = first;
    b->LastTime = last;
  }
  NotifyAnswer(request);
  return 0;
}

// Opens an answer: it sets where the first sample goes and which way the rest follow. The
// direction flags sent with the answer replace those of the request.
DWORD CDBCache::cbdbStartGetTableValueResponse(DWORD request, DWORD flags, DWORD startIndex) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  CDBCacheBuffer* b = Buffer(request);
  if (b == nullptr || b->BufferKind == hbTimeRange || (b->Status & hrOutstanding) == 0)
    return qk_err::ecDBGenericError;
  // A peer's index: the buffer holds 256 samples.
  if (startIndex >= static_cast<DWORD>(kSamplesPerBuffer)) return qk_err::ecDBGenericError;
  b->StoreIndex = static_cast<INT>(startIndex);
  b->Status = (b->Status & ~kHistoryDirectionFlags) | (flags & kHistoryDirectionFlags);
  b->Direction = (flags & hrDown) != 0 ? -1 : 1;
  return 0;
}

DWORD CDBCache::cbdbGetTableValue(DWORD request, qk_clnt::CCommonStream* records, qk_clnt::CCommonStream* blob,
                                  const qk_clnt::CADPHandler* handler) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  CDBCacheBuffer* b = Buffer(request);
  // The length must cover the stream header, or the subtraction below would wrap to a huge count,
  // and must not go past the stream's capacity.
  if (b == nullptr || b->BufferKind == hbTimeRange || (b->Status & hrOutstanding) == 0 || records == nullptr ||
      records->Bytes() == nullptr || records->Length() < qk_clnt::kStreamHeader ||
      records->Length() > records->Capacity())
    return qk_err::ecDBGenericError;
  // Fixes the end at which the answer begins; the other end follows from the store index after the
  // loop. Three samples stored downwards from 255 give Last 255 and First 253; upwards from 0 they
  // give First 0 and Last 2. Later parts of the same answer leave the first end alone.
  if (b->Direction > 0 && b->First < 0) b->First = b->StoreIndex;
  if (b->Direction < 0 && b->Last == 0) b->Last = b->StoreIndex;
  const DWORD size = b->RecordSize();
  // Bytes that do not make up a full record are dropped: 130 bytes of 60-byte records count as 2.
  const DWORD count = size != 0 ? (records->Length() - qk_clnt::kStreamHeader) / size : 0;
  const std::uint8_t* blobBytes = blob != nullptr ? blob->Bytes() : nullptr;
  const DWORD blobLength = blob != nullptr ? blob->Length() : 0;
  for (DWORD i = 0; i < count; ++i) {
    // The answer stays within the buffer in both directions.
    if (!b->SetIndex(b->StoreIndex, records->Bytes() + qk_clnt::kStreamHeader + std::size_t{i} * size, handler,
                     blobBytes, blobLength))
      break;
    // Moved on only after a record was stored, so the ends computed below leave out the one that
    // failed.
    b->StoreIndex += b->Direction;
  }
  if (b->Direction > 0)
    b->Last = b->StoreIndex - 1;
  else
    b->First = b->StoreIndex + 1;
  return 0;
}

// Closes one part of an answer. When more is to come the buffer keeps waiting and nobody is
// notified; otherwise the window is told, after the lock has been let go.
DWORD CDBCache::cbdbGetTableValueResponseDone(DWORD request, DWORD result) {
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    CDBCacheBuffer* b = Buffer(request);
    if (b == nullptr || (b->Status & hrOutstanding) == 0) return qk_err::ecDBGenericError;
    if (qk_ipc::IfDebugEnabled(kHistoryDebugChannel)) {
      const std::string line = AnswerTrace(request, *b, result);
      if (!line.empty()) WriteTrace(line);
    }
    b->Result = result;
    if (result == kAnswerContinues) return 0;
  }
  NotifyAnswer(request);
  return 0;
}

// Turns a completed answer into the notification for its element. FinishHistoryBuffer works on a
// copy of the buffer's state, and what it changes there is written back. If the request no longer
// waits, kNoHistoryAnswer is returned and the element pointer is left untouched.
qk_expr::TDENotifyKind CDBCache::FinishAnswer(DWORD request, qk_expr::THistoryNotify& record,
                                              const void*& element) {
  std::lock_guard<std::recursive_mutex> g(lock_);
  CDBCacheBuffer* b = Buffer(request);
  if (b == nullptr || (b->Status & hrOutstanding) == 0) return kNoHistoryAnswer;
  const bool range = b->BufferKind == hbTimeRange;
  THistoryBufferAnswer answer;
  answer.Status = b->Status;
  answer.RequestValue = b->RequestValue;
  answer.Result = b->Result;
  answer.Count = range ? 0 : b->Occupied();
  if (range) {
    answer.First = b->FirstTime;
    answer.Last = b->LastTime;
  } else if (!b->Empty()) {
    answer.First = b->SampleTime(b->First);
    answer.Last = b->SampleTime(b->Last);
  }
  const qk_expr::TDENotifyKind kind = FinishHistoryBuffer(answer, record);
  b->Status = answer.Status;
  b->Result = answer.Result;
  b->FirstTime = answer.First;
  b->LastTime = answer.Last;
  // The idle time counts from the answer, not from the request, so a slow server does not shorten
  // the buffer's life.
  b->LastUse = Now();
  element = b->Element;
  return kind;
}

// Ends every waiting request with the connection error, through the same notification as a real
// answer. The numbers are collected under the lock and the messages posted after it.
void CDBCache::ConnectionLost() {
  std::vector<DWORD> waiting;
  {
    std::lock_guard<std::recursive_mutex> g(lock_);
    for (DWORD n = 0; n < slots_.size(); ++n) {
      CDBCacheBuffer* b = Buffer(n);
      if (b == nullptr || (b->Status & hrOutstanding) == 0) continue;
      b->Result = kHistoryConnectionLost;
      b->FirstTime.Clear();
      b->LastTime.Clear();
      waiting.push_back(n);
    }
  }
  for (DWORD n : waiting) NotifyAnswer(n);
}

void CDBCache::WriteTrace(const std::string& line) {
  vwthread::DbgOutSA(static_cast<DWORD>(line.size()), line.c_str());
}

// Posts the request number and the section to the window, so the answer is finished on the
// window's thread rather than the one that received it. Without a window nothing is sent.
void CDBCache::NotifyAnswer(DWORD request) {
  if (NotifyWindow == nullptr) return;
  w32::PostMessageW(NotifyWindow, kMsgDBClientNotify, request, reinterpret_cast<qk::LPARAM>(Section));
}

}  // namespace qk_main
