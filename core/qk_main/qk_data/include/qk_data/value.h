// Value elements: the data elements that own values. CValueElement keeps
// one value per index in a read data area and a write data area of the
// engine's value memory, the array bounds, a time-out and a validity time;
// for a communicated element (RTFlags bit 26) each slot is a communication
// record (qk_core::CCommunicatedValue) that a communicator moves to and
// from a driver or a remote section, else a bare value. CVariable is the
// element of the "var" and "static" sections and the base of expressions.
//
// Ownership: an element owns its data areas (blocks of the engine's value
// memory, made by CreateRunData, freed once by DestroyRunData) and the
// values in them; the communicator is not owned. Threads: the engine's
// (GUI) thread; elements of imported or exported sections are also reached
// from network and communicator threads, which bracket their access with
// EnterDataArea/LeaveDataArea (flag 0 takes the communicator's data lock,
// or for a variable the engine's value lock). Errors: value slots answer
// false with one Czech message ("nesprávný typ" for a value of another
// type, the value left unchanged); an element without run data answers
// false; CreateRunData answers the codes 0xE1201482 and 0xE1201483 of a
// buffer channel that cannot get its buffer.
#pragma once

#include <atomic>

#include "qk/types.h"
#include "qk_core/communicator.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/notify.h"
#include "qk_net/value.h"

namespace qk_data {

using qk::BYTE;
using qk::DWORD;
using qk::INT;
using qk::LONGLONG;

// Kind bits the value elements set and test (the data element's own bits
// are in qk_expr/element.h).
inline constexpr DWORD dkChannel = 1u << 10;
inline constexpr DWORD dkSectionChild = 1u << 14;  // reached through its section (driver, required import)
inline constexpr DWORD dkScalar = 1u << 15;
inline constexpr DWORD dkPlaceholder = 1u << 25;  // a channel of a driver's section awaiting its definition
inline constexpr DWORD dkDirectionMask = 0x24060000;  // input, output, input-only, readable on demand
inline constexpr DWORD dkReadWrite = qk_expr::dkInput | qk_expr::dkOutput;
inline constexpr DWORD kVariableKind = 0xE0200;  // variable class, read area, write area, "var" section
inline constexpr DWORD rtfCommonContainer = 1u << 0;
inline constexpr DWORD rtfAssignFailed = 1u << 24;
inline constexpr DWORD rtfNoAssignment = 1u << 27;
inline constexpr DWORD rtfReadFinishedDone = 1u << 15;

// Status bits of a communication record that the element side sets (the
// kernel's bits are in qk_core/communicator.h).
inline constexpr DWORD rsValueSet = 1u << 23;
inline constexpr DWORD rsReadRecord = 1u << 31;
inline constexpr DWORD kStatusAttributeMask = 0x3FF;
// The data source's status word of a new output record.
inline constexpr DWORD kNewOutputQos = 500;

// Communication info bits (GetCommunicationInfo).
inline constexpr DWORD ciError = 1u << 1;
inline constexpr DWORD ciTimeout = 1u << 2;
inline constexpr DWORD ciStale = 1u << 3;

// Times of data elements: undefined and infinite codes, and how they read
// as attributes in seconds.
inline constexpr DWORD kTimeUndefined = 0xFFFFFFFE;
inline constexpr DWORD kTimeInfinite = 0xFFFFFFFF;

// Attribute numbers the value elements answer.
enum TValueAttribute : DWORD {
  vaHead = 1,  // the declaration's head (described only)
  vaType = 25,
  vaInitValue = 27,
  vaComment = 28,
  vaLowIndex = 35,
  vaHighIndex = 36,
  vaBufferType = 38,
  vaBufferLength = 39,
  vaDriverIndex = 47,
  vaDirection = 48,
  vaTimeStamp = 49,
  vaTimeStampYear = 50,
  vaTimeStampMonth = 51,
  vaTimeStampDay = 52,
  vaTimeStampJD = 53,
  vaQos = 54,
  vaFix = 55,
  vaSendSameData = 56,
  vaStatus = 57,
  vaError = 58,
  vaTimeout = 59,
  vaRequests = 60,
  vaAcks = 61,
  vaHits = 62,
  vaRtt = 63,
  vaLastAck = 64,
  vaValueSet = 65,
  vaTimer = 67,
  vaPeriod = 69,
  vaDriver = 132,
  vaWriteValue = 133,
  vaWriteError = 134,
  vaWriteRequests = 135,
  vaWriteAcks = 136,
  vaWriteHits = 137,
  vaWriteRtt = 138,
  vaWriteLastAck = 139,
  vaValidityTime = 143,
  vaValueValid = 144,
};

// Attribute answers: done, failed, not this class's.
inline constexpr DWORD kAttrFailed = 0;
inline constexpr DWORD kAttrDone = 1;
inline constexpr DWORD kAttrNotMine = 2;

// The high-resolution counter the validity of received values is measured
// with (ticks and ticks per second); tests script it.
using TCounterSource = LONGLONG (*)();
TCounterSource SetCounterSource(TCounterSource source, LONGLONG ticksPerSecond);
LONGLONG CounterNow();
LONGLONG CounterFrequency();

// A time in milliseconds (or a code) as the attribute reads: seconds, the
// codes as 4294967.294 and 4294967.295.
double TimeToSeconds(DWORD ms);

class CValueElementEditData : public qk_expr::CDEEditData {
 public:
  qk_expr::TExprTreeRecord* TimeoutExpression = nullptr;
  qk_expr::TExprTreeRecord* ValidityExpression = nullptr;
  void Done(qk_expr::CExpressionEngine* engine) override;
};

class CVariableEditData : public CValueElementEditData {
 public:
  qk_expr::TExprTreeRecord* LowExpression = nullptr;
  qk_expr::TExprTreeRecord* HighExpression = nullptr;
  void Done(qk_expr::CExpressionEngine* engine) override;
};

// The communicator of a value element. A connection's thread gives it to
// the elements of a section it serves and takes it back while the engine's
// thread reads it, so it is loaded and stored whole (acquire/release); a
// user that checks it and then uses it loads it once into a local, since a
// take-back in between leaves it null.
class CCommunicatorLink {
 public:
  CCommunicatorLink(qk_core::CDataCommunicator* c = nullptr) noexcept : p_(c) {}
  CCommunicatorLink(const CCommunicatorLink& other) noexcept : p_(other.Load()) {}
  CCommunicatorLink& operator=(const CCommunicatorLink& other) noexcept {
    Store(other.Load());
    return *this;
  }
  CCommunicatorLink& operator=(qk_core::CDataCommunicator* c) noexcept {
    Store(c);
    return *this;
  }
  qk_core::CDataCommunicator* Load() const noexcept { return p_.load(std::memory_order_acquire); }
  void Store(qk_core::CDataCommunicator* c) noexcept { p_.store(c, std::memory_order_release); }
  // Clears the link only while it still names `c` (another owner's
  // communicator is left in place).
  void Release(qk_core::CDataCommunicator* c) noexcept {
    p_.compare_exchange_strong(c, nullptr, std::memory_order_acq_rel, std::memory_order_acquire);
  }
  operator qk_core::CDataCommunicator*() const noexcept { return Load(); }
  qk_core::CDataCommunicator* operator->() const noexcept { return Load(); }

 private:
  std::atomic<qk_core::CDataCommunicator*> p_;
};

class CValueElement : public qk_expr::CDataElement {
 public:
  DWORD RDataArea = qk_expr::kNoArea;
  DWORD WDataArea = qk_expr::kNoArea;
  INT LowIndex = 0;
  INT HighIndex = 0;
  CCommunicatorLink PCommunicator;
  DWORD Timeout = kTimeUndefined;
  DWORD ValidityTime = kTimeUndefined;
  DWORD BackupArraySectionDescriptor = 0xFFFFFFFF;

  CValueElement() = default;

  DWORD CreateRunData() override;
  void DestroyRunData() override;
  void InitElement(qk_expr::CDataElementSection* section) override;
  void GetArrayRange(INT& low, INT& high) override;
  bool IsValidIndex(INT index) override;
  bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) override;
  void StoreBackupArraySectionDescriptor(DWORD d) override { BackupArraySectionDescriptor = d; }
  void FetchBackupArraySectionDescriptor(DWORD& d) override { d = BackupArraySectionDescriptor; }
  DWORD GetInputTimeout(qk_expr::CDataElementSection* section) override;
  DWORD GetOutputTimeout(qk_expr::CDataElementSection* section) override;
  bool MarkErrorString(DWORD high, char* msg, INT index, DWORD mode, BYTE& marked) override;
  bool MarkArrayErrorString(DWORD high, char* msg, INT first, INT last, DWORD mode, BYTE& marked) override;
  void GetCommunicationInfo(INT index, DWORD& info) override;
  void EnterDataArea(bool flag) override;
  void LeaveDataArea(bool flag) override;
  bool GetValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index) override;
  // Final: callers that resolved a slot beforehand store through
  // StoreIntoSlot, which must stay what this slot does.
  bool StoreValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                             bool* changed, bool lock) final;
  bool SetValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                           bool* changed) override;
  bool PeekValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index, bool flag) override;
  DWORD GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  DWORD SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  bool GetPValue(INT index, qk_def::TValue*& pvalue, bool& direct) override;
  double GetReal(DWORD& error) override;
  bool GetBoolean(DWORD& error) override;
  void GetString(vdstr::TDStringA*& str, DWORD& error) override;
  double GetArrayIndexReal(INT index, DWORD& error) override;
  bool GetArrayIndexBoolean(INT index, DWORD& error) override;
  void GetArrayIndexString(INT index, vdstr::TDStringA*& str, DWORD& error) override;
  DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) override;
  DWORD ReadFinished(qk_expr::CDataElementSection* section, bool container) override;
  // Type and bounds (not in source text, whose head has them), initial
  // value, time-out, validity time, buffer type and length.
  void DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) override;
  DWORD DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                              bool& isDefault, DWORD high, char* text) override;

  // --- Slots 74-80 ------------------------------------------------------------------
  virtual void AllocateRDataArea(DWORD count) { (void)count; }  // 74
  virtual void AllocateWDataArea(DWORD count) { (void)count; }  // 75
  virtual void FreeRDataArea() {}                                 // 76
  virtual void FreeWDataArea() {}                                 // 77
  virtual bool BufferAllocated(DWORD high, char* msg, DWORD channel, DWORD bufferType, DWORD length,
                               void* buffer) {  // 78
    (void)high, (void)msg, (void)channel, (void)bufferType, (void)length, (void)buffer;
    return true;
  }
  // The slot of index i (arrays: relative to the area; scalars: i ignored).
  // Final: AreaSlot over RDataArea is where reads land.
  virtual bool GetRDataArea(void*& slot, INT i) final;  // 79
  virtual bool GetWDataArea(void*& slot, INT i);  // 80

  // Slot 50's store into a slot resolved beforehand (GetRDataArea's answer
  // for the index): the type check, limits, the comparison the mode asks
  // for, the assignment and a communicated record's status; lock as slot
  // 50's (true: the caller holds the data-area lock).
  // Inline: a received update runs it for every value.
  bool StoreIntoSlot(DWORD high, char* msg, const qk_def::TValue& value, void* area, DWORD mode, bool* changed,
                     bool lock);
  // What StoreInDataArea does with StoreIntoSlot, for a store that is a
  // plain assignment (no change asked for; the element has no dead band,
  // no limits and nothing that detects changes) into a slot of the value's
  // own type: the assignment, the record's status (special: the value is
  // offered to the communicator) and the element's "modified externally"
  // mark; the caller holds the data area.
  // False, with nothing changed, for any other store: the caller then
  // stores through StoreInDataArea, which reaches the same result.
  // Inline: a received update runs it for every value.
  bool StorePlainIntoSlot(const qk_def::TValue& value, void* area, bool external, bool special);
  // StorePlainIntoSlot's store when it is a copy that calls nothing, in two
  // steps, so that a receiver's loop that runs them for every value keeps
  // its registers and decodes a value only once its slot is known; the
  // caller holds the data area across both. PlainCopySlot answers where a
  // value of `type` goes at position i (0 for a scalar) of the read area
  // `area` of engine's value memory (AreaSlot's answer: a record or a bare
  // value), when the element stores plainly, the type is one
  // AssignIntoSlot copies and the slot holds that type, and no
  // pushed-value notice is due (not special, a bare value, or no
  // communicator); null, with nothing changed, for any other store (the
  // caller then stores through StorePlainIntoSlot, which reaches the same
  // result). CopyIntoPlainSlot then stores a value of that type into the
  // answer: the copy, a record's status and the element's "modified
  // externally" mark.
  void* PlainCopySlot(qk_expr::CExpressionEngine* engine, DWORD area, INT i, DWORD type, bool special);
  void CopyIntoPlainSlot(void* found, const qk_def::TValue& value, bool external);
  // The slot at position i (arrays) of an area of the engine's value
  // memory: a record of the C memory for a communicated element, a value of
  // the S memory otherwise; false without the area.
  static bool AreaSlot(qk_expr::CExpressionEngine* engine, bool communicated, DWORD area, bool array, INT i,
                       void*& slot) {
    if (area == qk_expr::kNoArea || engine == nullptr) return false;
    if (communicated) {
      void* p = nullptr;
      if (!engine->ValueMemGetC(area, p)) return false;
      slot = static_cast<qk_core::CCommunicatedValue*>(p) + (array ? i : 0);
    } else {
      qk_def::TValue* p = nullptr;
      if (!engine->ValueMemGetS(area, p)) return false;
      slot = p + (array ? i : 0);
    }
    return true;
  }

  // The lock EnterDataArea and LeaveDataArea take, or null when the element
  // needs none; a store asks once and brackets its work with the answer. It
  // follows the element's communicator and section, so it stands as long
  // as they do (a receiver that stores many values holds it across them).
  virtual w32::CRITICAL_SECTION* DataAreaLock();
  void FillReadCommunicationInfo(const qk_core::CCommunicatedValue& record, DWORD& info);
  // A connection's thread sets other bits of the word meanwhile (see
  // qk_expr::CDataElement::SetRTFlags).
  bool IsCommunicated() const { return (LoadRTFlags() & qk_expr::rtfCommunicated) != 0; }
  // The number of slots of an area (64-bit: bounds read from source cannot wrap).
  qk::ULONGLONG SlotCount() const;

 protected:
  // The record or value of a slot; null without run data.
  qk_core::CCommunicatedValue* ReadRecord(INT relative);
  qk_core::CCommunicatedValue* WriteRecord(INT relative);     // where writes land (slot 80)
  qk_core::CCommunicatedValue* OwnWriteRecord(INT relative);  // the element's own write area
  qk_def::TValue* ReadValue(INT relative);
  qk_def::TValue* WriteValue(INT relative);
  // The index relative to LowIndex for arrays, 0 for scalars; false when
  // outside the bounds.
  bool Relative(INT index, INT& relative);
  // The element's own write area (whatever slot 80 answers for writes).
  bool OwnWriteSlot(void*& slot, INT i);
  bool IsGuarded();
  DWORD InitRecord(qk_core::CCommunicatedValue& record, INT i, DWORD memIndex, bool input);
  // "nesprávný typ" into the caller's buffer; false.
  static bool TypeMismatch(DWORD high, char* msg);
  // The assignment a store ends with: v into slot (of the record, when the
  // element is communicated), the record's status and, when the mode asks,
  // the communicator's notice of a pushed value.
  void AssignIntoSlot(qk_def::TValue* slot, qk_core::CCommunicatedValue* record, const qk_def::TValue& v,
                      DWORD mode);
  // AssignIntoSlot's copy of IsCopiedType's types into a place of their own
  // type, with the record's status: calls nothing.
  static void CopyIntoSlot(qk_def::TValue* slot, qk_core::CCommunicatedValue* record, const qk_def::TValue& v);
  // Whether a store that is not asked for a change assigns without a
  // comparison and without limits.
  bool StoresPlainly() const { return StoresByAssignment() && (LoRange == nullptr) & (HiRange == nullptr); }
  // The types AssignIntoSlot copies into a slot of the same type: a real or
  // an integer is the same number whatever the clipping.
  static bool IsCopiedType(DWORD type) { return type == qk_def::vtLongReal || type == qk_def::vtInt32; }
  // The assignment with conversion (the element's modulo flag chooses
  // between wrapping and clipping). Out of line: the caller's value then
  // stays where it is (in registers) on the paths that copy it directly.
  void AssignConverted(qk_def::TValue* slot, qk_def::TValue v);
  DWORD TimeAttribute(DWORD high, char* msg, DWORD& field, qk_expr::TExprTreeRecord*& source);
};

inline bool CValueElement::StoreIntoSlot(DWORD high, char* msg, const qk_def::TValue& value, void* area, DWORD mode,
                                         bool* changed, bool lock) {
  if (area == nullptr) return false;
  // One look-up gave the value and, for a communicated element, its record.
  auto* record = IsCommunicated() ? static_cast<qk_core::CCommunicatedValue*>(area) : nullptr;
  qk_def::TValue* slot = record != nullptr ? &record->Value : static_cast<qk_def::TValue*>(area);
  if (slot->Type != value.Type) return TypeMismatch(high, msg);
  w32::CRITICAL_SECTION* const guard = lock ? nullptr : DataAreaLock();
  if (guard) w32::EnterCriticalSection(guard);
  qk_def::TValue limited{};
  const qk_def::TValue* v = &value;
  if (qk_def::IsNumericType(value.Type) && (LoRange != nullptr || HiRange != nullptr) &&
      AdjustValueToLimits(value, *slot, limited))
    v = &limited;
  bool differs = true;
  if (mode & (qk_expr::smDetectChanges | qk_expr::smCompare | qk_expr::smOutputChanged))
    CompareValuesUsingDeadBand(*v, *slot, differs);
  const bool assign = (mode & qk_expr::smAssign) || ((mode & qk_expr::smCompare) && differs);
  if (assign) AssignIntoSlot(slot, record, *v, mode);
  if (v == &limited) qk_def::DoneValue(&limited);
  if (guard) w32::LeaveCriticalSection(guard);
  if (changed) *changed = differs;
  return true;
}

inline void CValueElement::CopyIntoSlot(qk_def::TValue* slot, qk_core::CCommunicatedValue* record,
                                        const qk_def::TValue& v) {
  if (v.Type == qk_def::vtLongReal)
    slot->LongReal = v.LongReal;
  else
    slot->Int32 = v.Int32;
  if (record) record->VStatus |= rsValueSet | qk_core::vsChanged;
}

inline void CValueElement::AssignIntoSlot(qk_def::TValue* slot, qk_core::CCommunicatedValue* record,
                                          const qk_def::TValue& v, DWORD mode) {
  // IsCopiedType's types into a place of their own type: copied without
  // the conversion.
  if (v.Type == slot->Type && IsCopiedType(v.Type)) {
    CopyIntoSlot(slot, record, v);
  } else {
    AssignConverted(slot, v);
    if (record) record->VStatus |= rsValueSet | qk_core::vsChanged;
  }
  if (record && (mode & qk_expr::smNotifyCommunicator))
    if (qk_core::CDataCommunicator* communicator = PCommunicator) communicator->QueuePushedValue(record);
}

inline bool CValueElement::StorePlainIntoSlot(const qk_def::TValue& value, void* area, bool external, bool special) {
  // StoreMode would answer smAssign (with smNotifyCommunicator when special)
  // and StoreIntoSlot would neither clip nor compare: what is left of them
  // is the type check and the assignment.
  if (area == nullptr || !StoresPlainly()) return false;
  auto* record = IsCommunicated() ? static_cast<qk_core::CCommunicatedValue*>(area) : nullptr;
  qk_def::TValue* slot = record != nullptr ? &record->Value : static_cast<qk_def::TValue*>(area);
  if (slot->Type != value.Type) return false;
  AssignIntoSlot(slot, record, value, special ? qk_expr::smAssign | qk_expr::smNotifyCommunicator : qk_expr::smAssign);
  MarkModifiedExternally(external);
  return true;
}

inline void* CValueElement::PlainCopySlot(qk_expr::CExpressionEngine* engine, DWORD area, INT i, DWORD type,
                                          bool special) {
  // StorePlainIntoSlot's store with its calls ruled out: the copy of
  // AssignIntoSlot, and its notice only when it would do nothing.
  if (!IsCopiedType(type) || !StoresPlainly()) return nullptr;
  const bool communicated = IsCommunicated();
  if (communicated && special && PCommunicator != nullptr) return nullptr;
  void* found = nullptr;
  if (!AreaSlot(engine, communicated, area, true, i, found)) return nullptr;
  const qk_def::TValue* slot =
      communicated ? &static_cast<qk_core::CCommunicatedValue*>(found)->Value : static_cast<qk_def::TValue*>(found);
  return slot->Type == type ? found : nullptr;
}

inline void CValueElement::CopyIntoPlainSlot(void* found, const qk_def::TValue& value, bool external) {
  auto* record = IsCommunicated() ? static_cast<qk_core::CCommunicatedValue*>(found) : nullptr;
  qk_def::TValue* slot = record != nullptr ? &record->Value : static_cast<qk_def::TValue*>(found);
  // The mark before the copy, so that it tests the flags PlainCopySlot
  // read, with no store in between; a stream of received values mostly
  // finds it as wanted and writes nothing. Nobody sees the order: the
  // caller holds the data area.
  MarkModifiedExternally(external);
  CopyIntoSlot(slot, record, value);
}

class CVariable : public CValueElement {
 public:
  CVariable();

  DWORD CreateEditData() override;
  DWORD CreateRunData() override;
  void InitElement(qk_expr::CDataElementSection* section) override;
  bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) override;
  // The engine's value lock for a variable of an imported or exported section.
  w32::CRITICAL_SECTION* DataAreaLock() override;
  bool ReadArrayHead(DWORD high, char* msg, DWORD flags) override;
  DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) override;
  bool ReadSelfPositional(DWORD high, char* msg) override;
  DWORD ReadFinished(qk_expr::CDataElementSection* section, bool container) override;
  // The head with the bounds as written, and the bounds themselves.
  DWORD DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                              bool& isDefault, DWORD high, char* text) override;
  // Variables and statics: system, global and local families.
  vgr::TIcon GetIconOfKind() override;
  vgr::TIcon GetIcon() override;
  void AllocateRDataArea(DWORD count) override;
  void AllocateWDataArea(DWORD count) override;
  void FreeRDataArea() override;
  void FreeWDataArea() override;
  bool GetWDataArea(void*& slot, INT i) override;

  CVariableEditData* VariableEditData();
};

// The longest array (elements) and the highest index an array may have.
inline constexpr qk::ULONGLONG kMaxArrayElements = 0x100000;
inline constexpr INT kMaxHighIndex = 0xFFFFFF;

// The element types an array may hold (expression representation).
bool IsArrayElementType(DWORD type);

// Creators of the value element classes in the engine's table of creators.
void RegisterValueElementCreators();

}  // namespace qk_data
