// Value elements and variables: data areas, reading, storing and writing
// values, communication records, attributes and time-outs (see
// qk_data/value.h).
#include "qk_data/value.h"

#include <cmath>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_data/icons.h"
#include "qk_data/reading.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/engine.h"
#include "qk_expr/factory.h"
#include "qk_expr/section.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "w32/clock.h"

namespace qk_data {

using qk_core::CCommunicatedValue;
using qk_def::TValue;
using namespace qk_expr;

// --- The counter of validity times -------------------------------------------------------

namespace {

// The type of an element whose declaration gave none (the compiler has
// reported the error): its initial value is kept as read, not converted.
constexpr DWORD kValueTypeNotGiven = 0;

LONGLONG PlatformCounter() {
  w32::LARGE_INTEGER c{};
  w32::QueryPerformanceCounter(&c);
  return c.QuadPart;
}

// A frequency that is zero or negative is reported as 1, because Seconds divides by the result and
// must not meet zero.
LONGLONG PlatformFrequency() {
  w32::LARGE_INTEGER f{};
  w32::QueryPerformanceFrequency(&f);
  return f.QuadPart > 0 ? f.QuadPart : 1;
}

// The pair can be replaced at run time by SetCounterSource. A stored frequency of 0 means that the
// platform's own frequency applies, as CounterFrequency works out on each call.
std::atomic<TCounterSource> gCounter{&PlatformCounter};
std::atomic<LONGLONG> gFrequency{0};


// The given attributes are kept as a bit set in 32-bit words: attribute 37 sets bit 5 of word 1
// (37 / 32 = 1, 37 % 32 = 5). EditData() is used without a check, so the element must be able to
// supply its edit data here.
void MarkGiven(CDataElement* e, DWORD attribute) {
  e->EditData()->GivenAttributes[attribute / 32] |= 1u << (attribute % 32);
}

// The section whose scope tells whether other threads reach the element.
bool SharedSection(CDataElement* e) {
  CDataElementSection* s = e->DataSection();
  return s && (s->Scope & (scImported | scExported));
}

}  // namespace

// Returns the source used so far, so that a caller can put it back later. A null source brings
// back the platform counter and sets the stored frequency to 0, whatever ticksPerSecond holds.
TCounterSource SetCounterSource(TCounterSource source, LONGLONG ticksPerSecond) {
  gFrequency = source ? ticksPerSecond : 0;
  return gCounter.exchange(source ? source : &PlatformCounter);
}

LONGLONG CounterNow() { return gCounter.load()(); }

LONGLONG CounterFrequency() {
  const LONGLONG f = gFrequency.load();
  return f > 0 ? f : PlatformFrequency();
}

// The two codes are not durations and get fixed real values of their own. Other times are divided
// by 1000, so 1500 ms becomes 1.5.
double TimeToSeconds(DWORD ms) {
  if (ms == kTimeUndefined) return 4294967.294;
  if (ms == kTimeInfinite) return 4294967.295;
  return double(ms) / 1000.0;
}

// The type is passed through EncodeValueType before the comparison, so a type counts as an array
// element type when its encoded form is one of these three. ReadArrayHead rejects the rest with a
// message.
bool IsArrayElementType(DWORD type) {
  const DWORD t = EncodeValueType(type);
  return t == qk_def::vtBoolean || t == qk_def::vtLongReal || t == qk_def::vtString;
}

// --- Edit data -------------------------------------------------------------------------------

void CValueElementEditData::Done(CExpressionEngine* engine) {
  // The trees can be freed only through the engine, but the pointers are cleared even without one,
  // so a second call finds nothing left to free. The base class is finished last.
  for (TExprTreeRecord** t : {&TimeoutExpression, &ValidityExpression}) {
    if (*t && engine) engine->FreeExpression(*t);
    *t = nullptr;
  }
  CDEEditData::Done(engine);
}

// Frees the two bound expressions that only a variable keeps, then lets the base free the time
// expressions in the same way.
void CVariableEditData::Done(CExpressionEngine* engine) {
  for (TExprTreeRecord** t : {&LowExpression, &HighExpression}) {
    if (*t && engine) engine->FreeExpression(*t);
    *t = nullptr;
  }
  CValueElementEditData::Done(engine);
}

// --- CValueElement: bounds and slots ----------------------------------------------------

void CValueElement::GetArrayRange(INT& low, INT& high) {
  low = LowIndex;
  high = HighIndex;
}

bool CValueElement::IsValidIndex(INT index) { return index >= LowIndex && index <= HighIndex; }

// Counts in 64 bits, because the full INT range holds 4294967296 indexes, more than a DWORD can
// count. Bounds 3 to 7 give 5 slots, a high index below the low one gives 0, and a scalar has 1
// whatever its bounds are.
qk::ULONGLONG CValueElement::SlotCount() const {
  if (!IsArray()) return 1;
  const qk::LONGLONG n = qk::LONGLONG(HighIndex) - qk::LONGLONG(LowIndex) + 1;
  return n > 0 ? qk::ULONGLONG(n) : 0;
}

// Turns a declared index into the zero-based slot number that the area methods expect: with bounds
// 3 to 7, index 5 becomes 2. A scalar accepts any index and uses slot 0. On a false return the
// output is left unchanged, which is why callers set it to 0 first.
bool CValueElement::Relative(INT index, INT& relative) {
  if (!IsArray()) {
    relative = 0;
    return true;
  }
  if (index < LowIndex || index > HighIndex) return false;
  relative = INT(qk::LONGLONG(index) - LowIndex);
  return true;
}

// Here and in the other slot and record methods, i is the zero-based slot number and not the
// declared index, so callers go through Relative first.
bool CValueElement::GetRDataArea(void*& slot, INT i) {
  return AreaSlot(PExpressionEngine, IsCommunicated(), RDataArea, IsArray(), i, slot);
}

bool CValueElement::TypeMismatch(DWORD high, char* msg) {
  SetMessage(high, msg, qk_err_::_Type_mismatch);
  return false;
}

// CVariable has its own form of this method, which can answer with the read slot. OwnWriteSlot
// goes to the write area in every case, and creating and destroying the run data depend on that.
bool CValueElement::GetWDataArea(void*& slot, INT i) { return OwnWriteSlot(slot, i); }

bool CValueElement::OwnWriteSlot(void*& slot, INT i) {
  return AreaSlot(PExpressionEngine, IsCommunicated(), WDataArea, IsArray(), i, slot);
}

// Null has two meanings here: the element is not communicated, so its slots hold bare values
// without a record, or the slot could not be reached. The typed readers use this to skip the
// communication state of plain elements.
CCommunicatedValue* CValueElement::ReadRecord(INT relative) {
  void* p = nullptr;
  return IsCommunicated() && GetRDataArea(p, relative) ? static_cast<CCommunicatedValue*>(p) : nullptr;
}

CCommunicatedValue* CValueElement::OwnWriteRecord(INT relative) {
  void* p = nullptr;
  return IsCommunicated() && OwnWriteSlot(p, relative) ? static_cast<CCommunicatedValue*>(p) : nullptr;
}

CCommunicatedValue* CValueElement::WriteRecord(INT relative) {
  void* p = nullptr;
  return IsCommunicated() && GetWDataArea(p, relative) ? static_cast<CCommunicatedValue*>(p) : nullptr;
}

// The slot's layout depends on IsCommunicated: it is either a whole communication record with the
// value inside or the bare value. The pointer leads into the live area, so a caller that needs a
// lasting value has to copy it.
TValue* CValueElement::ReadValue(INT relative) {
  void* p = nullptr;
  if (!GetRDataArea(p, relative)) return nullptr;
  return IsCommunicated() ? &static_cast<CCommunicatedValue*>(p)->Value : static_cast<TValue*>(p);
}

TValue* CValueElement::WriteValue(INT relative) {
  void* p = nullptr;
  if (!GetWDataArea(p, relative)) return nullptr;
  return IsCommunicated() ? &static_cast<CCommunicatedValue*>(p)->Value : static_cast<TValue*>(p);
}

// --- Initialisation and run data ------------------------------------------------------------

void CValueElement::InitElement(CDataElementSection* section) {
  CDataElement::InitElement(section);
  // Every element ends up with either dkArray or dkScalar. ReadArrayHead swaps the two when it
  // finds an array declaration later on.
  if (!(Kind & dkArray)) Kind |= dkScalar;
  if (section && (StateFlags & sfImportedOnly) && (section->Scope & (scImportedNoBackup1 | scImportedNoBackup2)))
    Kind |= dkSectionChild;
  if (section == nullptr) {
    if (PExpressionEngine && (PExpressionEngine->Flags & efDescriptions))
      Timeout = PExpressionEngine->DefaultInputTimeout;
    return;
  }
  auto* container = dynamic_cast<CValueElement*>(section->CommonContainer);
  // An element under a common container starts with the container's low index and times. The
  // container itself also passes through here and must not copy from itself.
  if (container && container != this) {
    LowIndex = container->LowIndex;
    Timeout = container->Timeout;
    ValidityTime = container->ValidityTime;
  }
}

// Fills one record and returns 0 or an error code. The argument i is a slot number, while
// record.Index gets the declared index: with a low index of 3, slot 2 gets 5. The argument
// memIndex is the record's number within the whole value memory, which the communicator needs for
// its marking.
DWORD CValueElement::InitRecord(CCommunicatedValue& record, INT i, DWORD memIndex, bool input) {
  record.Reset();
  record.Element = this;
  record.Index = INT(qk::LONGLONG(LowIndex) + i);
  if (input) {
    record.VStatus |= rsReadRecord;
    record.TimeoutMS = GetInputTimeout(nullptr);
  } else {
    record.VStatus &= ~rsReadRecord;
    record.TimeoutMS = GetOutputTimeout(nullptr);
    record.Aux = kNewOutputQos;
  }
  // A buffer element needs memory of its own for each record, so the copied initial value only
  // describes the block and AllocateValueBuffer then supplies it. A length of 0 means that the
  // allocation failed. BufferAllocated is told of the block afterwards and can still refuse it,
  // which also ends the initialisation.
  if (Type == qk_def::vtBuffer) {
    qk_def::CopyValue(&record.Value, InitValue);
    const DWORD length = qk_def::AllocateValueBuffer(&record.Value);
    if (length == 0) return qk_err::ecUnableToAllocateBuffer;
    char discard[4] = {};
    if (!BufferAllocated(3, discard, DWORD(record.Index), InitValue.BufInfo.ElemType, length,
                         record.Value.BufBlock))
      return qk_err::ecDriverBufferAllocatedFailed;
  } else {
    qk_def::CopyValue(&record.Value, InitValue);
    if (Type != kValueTypeNotGiven && record.Value.Type != Type) ConvertValue(Type, &record.Value);
  }
  qk_core::CDataCommunicator* communicator = PCommunicator;
  // An output record is marked at once so that its initial value is sent, unless data flow already
  // runs or the engine is set to skip the initial outputs. Input records are not marked here.
  if (!input && !(StateFlags & sfDataFlowOn) && communicator && PExpressionEngine &&
      !PExpressionEngine->SkipInitOutputs)
    communicator->MarkOutput(&record, memIndex, false, false);
  return 0;
}

// Builds the read side first and the write side second, because write records are copied from read
// records and a plain variable's write area is its read area. An error code ends the work at the
// point where it arose.
DWORD CValueElement::CreateRunData() {
  const DWORD base = CDataElement::CreateRunData();
  if (base != 0) return base;
  const qk::ULONGLONG n = SlotCount();
  // Checked before anything is allocated. It stops an empty index range and one above the limit,
  // and it makes the narrowing to DWORD in the next step lossless.
  if (n == 0 || n > kMaxArrayElements) return qk_err::ecGenericRuntimeError;
  const DWORD count = DWORD(n);
  if (IsArray() && (Kind & dkReadableOnDemand)) Kind |= dkDataFlowArray;
  const bool comm = IsCommunicated();
  if (Kind & dkInput) {
    AllocateRDataArea(count);
    for (DWORD i = 0; i < count; ++i) {
      void* p = nullptr;
      if (!GetRDataArea(p, INT(i))) break;
      if (comm) {
        const DWORD r = InitRecord(*static_cast<CCommunicatedValue*>(p), INT(i), RDataArea + i, true);
        if (r != 0) return r;
      } else {
        // A fresh slot is set to an empty value before CopyValue, so that the copy does not start
        // from whatever the memory held. The initial value is converted only if its type differs
        // from the declared one.
        auto* v = static_cast<TValue*>(p);
        *v = TValue{};
        qk_def::CopyValue(v, InitValue);
        if (Type != kValueTypeNotGiven && v->Type != Type) ConvertValue(Type, v);
      }
    }
  }
  if (Kind & dkOutput) {
    AllocateWDataArea(count);
    // A plain element with one area for both directions has had its slots filled by the input
    // pass. Filling them again would overwrite values that are already in place.
    if (!comm && WDataArea == RDataArea) return 0;
    for (DWORD i = 0; i < count; ++i) {
      void* p = nullptr;
      if (!OwnWriteSlot(p, INT(i))) break;
      if (!comm) {
        auto* v = static_cast<TValue*>(p);
        *v = TValue{};
        qk_def::CopyValue(v, InitValue);
        if (Type != kValueTypeNotGiven && v->Type != Type) ConvertValue(Type, v);
        continue;
      }
      auto* w = static_cast<CCommunicatedValue*>(p);
      // With both directions and separate areas, the write record begins as a copy of the read
      // record, so both sides start from the same value. An element that only writes has no read
      // record and goes through InitRecord instead.
      CCommunicatedValue* r = (Kind & dkInput) && WDataArea != RDataArea ? ReadRecord(INT(i)) : nullptr;
      if (r) {
        *w = *r;  // field by field: the record is plain data
        // The links and the read mark describe the read record alone. A copy that kept them would
        // pose as a read record that is already linked.
        w->NextInput = w->NextOutput = 0;
        w->VStatus &= ~rsReadRecord;
        if (r->Value.Type == qk_def::vtString) {
          // The copied record still points to the read record's string. The pointer is cleared
          // before the assignment so that DStrAssign makes a separate string and leaves the other
          // one alone; both are released separately in DestroyRunData.
          w->Value.String = nullptr;
          utilkit::DStrAssign(w->Value.String, r->Value.String);
        }
      } else {
        const DWORD res = InitRecord(*w, INT(i), WDataArea + i, false);
        if (res != 0) return res;
      }
    }
  }
  return 0;
}

void CValueElement::DestroyRunData() {
  const DWORD count = DWORD(SlotCount());
  const bool comm = IsCommunicated();
  // Compared while both area numbers still stand, since the read area is freed before the write
  // side is looked at.
  const bool shared = WDataArea == RDataArea;
  if ((Kind & dkInput) && RDataArea != kNoArea) {
    for (DWORD i = 0; i < count; ++i)
      if (TValue* v = ReadValue(INT(i))) qk_def::DoneValue(v);
    FreeRDataArea();
  }
  if ((Kind & dkOutput) && WDataArea != kNoArea) {
    // Values are released here only if the read pass has not done it. When both directions share
    // one area, each value is already gone, and releasing it again would free its string twice.
    // The area itself is given up in either case.
    if (!(shared && comm) || !(Kind & dkInput)) {
      for (DWORD i = 0; i < count && !(shared && (Kind & dkInput)); ++i) {
        void* p = nullptr;
        if (!OwnWriteSlot(p, INT(i))) break;
        TValue* v = comm ? &static_cast<CCommunicatedValue*>(p)->Value : static_cast<TValue*>(p);
        if ((Kind & dkInput) && v->Type == qk_def::vtBuffer) continue;  // the read record's buffer
        qk_def::DoneValue(v);
      }
    }
    FreeWDataArea();
  }
  CDataElement::DestroyRunData();
}

// --- Time-outs -----------------------------------------------------------------------------

DWORD CValueElement::GetInputTimeout(CDataElementSection* section) {
  // The sources are tried in order: a remote element asks its section's common container, then its
  // own time-out counts, then the engine's default, and without an engine the answer is undefined.
  // The container is excluded from the first step, otherwise it would keep asking itself.
  if (section == nullptr) section = DataSection();
  if ((Kind & dkRemote) && !(RTFlags & rtfCommonContainer) && section && section->CommonContainer &&
      section->CommonContainer != this)
    return section->CommonContainer->GetInputTimeout(nullptr);
  if (Timeout != kTimeUndefined) return Timeout;
  return PExpressionEngine ? PExpressionEngine->DefaultInputTimeout : kTimeUndefined;
}

// Follows the same order as GetInputTimeout but ends at the engine's output default. An element
// without a time-out of its own can therefore wait for different times in the two directions.
DWORD CValueElement::GetOutputTimeout(CDataElementSection* section) {
  if (section == nullptr) section = DataSection();
  if ((Kind & dkRemote) && !(RTFlags & rtfCommonContainer) && section && section->CommonContainer &&
      section->CommonContainer != this)
    return section->CommonContainer->GetOutputTimeout(nullptr);
  if (Timeout != kTimeUndefined) return Timeout;
  return PExpressionEngine ? PExpressionEngine->DefaultOutputTimeout : kTimeUndefined;
}

DWORD CValueElement::ReadFinished(CDataElementSection* section, bool container) {
  const DWORD r = CDataElement::ReadFinished(section, container);
  // A validity time is derived only when none was given, and not for a container or after an
  // error. A time-out of 5000 ms yields 10000 ms. With a time-out of zero, undefined or infinite
  // the validity time stays undefined, and FillReadCommunicationInfo then never calls the value
  // stale.
  if (r != 0 || container || (RTFlags & rtfReadFinishedDone) || ValidityTime != kTimeUndefined) return r;
  const DWORD t = GetInputTimeout(section);
  // Twice the time-out, saturating below the two codes.
  if (t != 0 && t != kTimeUndefined && t != kTimeInfinite)
    ValidityTime = t >= 0x7FFFFFFF ? kTimeUndefined - 1 : t * 2;
  return r;
}

// --- Locks ---------------------------------------------------------------------------------

bool CValueElement::IsGuarded() { return SharedSection(this); }

// A null result means that no locking is needed, and callers simply go on without it. CVariable
// replaces this method with one that uses a lock of the engine.
w32::CRITICAL_SECTION* CValueElement::DataAreaLock() {
  // The communicator is looked at first: most elements have none, and the
  // section walk of IsGuarded is then not needed.
  qk_core::CDataCommunicator* communicator = PCommunicator;
  if (communicator == nullptr || communicator->DataLock == nullptr || !IsGuarded()) return nullptr;
  return communicator->DataLock;
}

// A flag of true means that no lock is taken. LeaveDataArea has to get the same flag, or the lock
// would be left without having been entered, or kept.
void CValueElement::EnterDataArea(bool flag) {
  if (flag) return;
  if (w32::CRITICAL_SECTION* lock = DataAreaLock()) w32::EnterCriticalSection(lock);
}

void CValueElement::LeaveDataArea(bool flag) {
  if (flag) return;
  if (w32::CRITICAL_SECTION* lock = DataAreaLock()) w32::LeaveCriticalSection(lock);
}

// --- Values ----------------------------------------------------------------------------------

bool CValueElement::GetValueErrorString(DWORD high, char* msg, TValue& value, INT index) {
  INT rel = 0;
  if (!Relative(index, rel)) return false;
  // The slot is found under the lock too: a connection's thread changes
  // the element's flags beside the value.
  w32::CRITICAL_SECTION* const guard = DataAreaLock();
  // The lock is kept in a local variable so that every way out leaves the very lock that was
  // entered, even if the element's communicator changes in between.
  if (guard) w32::EnterCriticalSection(guard);
  TValue* slot = ReadValue(rel);
  if (slot == nullptr) {
    if (guard) w32::LeaveCriticalSection(guard);
    SetMessage(high, msg, "");
    return false;
  }
  qk_def::DoneValue(&value);
  value = TValue{};
  qk_def::CopyValue(&value, *slot);
  if (guard) w32::LeaveCriticalSection(guard);
  return true;
}

// The counterpart of GetValueErrorString for the write side: it shows the value waiting to be
// written, which can differ from the last one read. The caller's value is released and replaced in
// the same manner.
bool CValueElement::PeekValueErrorString(DWORD high, char* msg, TValue& value, INT index, bool flag) {
  INT rel = 0;
  if (!Relative(index, rel)) return false;
  TValue* slot = WriteValue(rel);
  if (slot == nullptr) {
    SetMessage(high, msg, "");
    return false;
  }
  EnterDataArea(flag);
  qk_def::DoneValue(&value);
  value = TValue{};
  qk_def::CopyValue(&value, *slot);
  LeaveDataArea(flag);
  return true;
}

// Makes the same choice by rtfModulo as the assignments in SetValueErrorString, so that both ways
// of storing treat a value alike.
void CValueElement::AssignConverted(TValue* slot, TValue v) {
  qk_def::AssignValue(slot, (LoadRTFlags() & qk_expr::rtfModulo) ? 0 : 1, v);
}

// Stores into the read slot, as when a value arrives from outside, whereas SetValueErrorString
// writes to the write side and can start an output.
bool CValueElement::StoreValueErrorString(DWORD high, char* msg, const TValue& value, INT index, DWORD mode,
                                          bool* changed, bool lock) {
  INT rel = 0;
  if (!Relative(index, rel)) return false;
  void* area = nullptr;
  if (!GetRDataArea(area, rel)) return false;
  return StoreIntoSlot(high, msg, value, area, mode, changed, lock);
}

// Checks the type, limits the value, compares it, assigns it and queues an output, in this order.
// The mode bits decide which of the later steps happen. Without any comparing bit the value counts
// as different, and changed then reports true.
bool CValueElement::SetValueErrorString(DWORD high, char* msg, const TValue& value, INT index, DWORD mode,
                                        bool* changed) {
  INT rel = 0;
  if (!Relative(index, rel)) return false;
  TValue* r = ReadValue(rel);
  TValue* w = WriteValue(rel);
  if (r == nullptr || w == nullptr) return false;
  if (!qk_def::ValuesCompatible(value, *r)) return TypeMismatch(high, msg);
  EnterDataArea(false);
  TValue limited{};
  const TValue* v = &value;
  // AdjustValueToLimits returns true when it has put a replacement into limited. All later steps,
  // the comparison included, work on that replacement and not on the value passed in.
  if (qk_def::IsNumericType(value.Type) && AdjustValueToLimits(value, *r, limited)) v = &limited;
  bool differs = true;
  if (mode & (smDetectChanges | smCompare | smOutputChanged)) {
    CompareValuesUsingDeadBand(*v, *r, differs);
    // A value equal to the last one read may still differ from one waiting to be written. If 5 was
    // read, 7 is pending and 5 is set again, the first comparison finds no change and this one
    // does, so the 5 can replace the pending 7.
    if (w != r && !differs) CompareValuesUsingDeadBand(*v, *w, differs);
  }
  bool wake = false;
  // Loaded once: a connection's thread may take it back meanwhile.
  qk_core::CDataCommunicator* communicator = PCommunicator;
  if (IsCommunicated()) {
    CCommunicatedValue* wr = WriteRecord(rel);
    const bool bidirectional = (Kind & dkReadWrite) == dkReadWrite;
    // An element with both directions takes the value in every mode, since its write record is
    // separate from what was read. For the other elements the mode has to ask for the assignment,
    // or for a comparison that found a difference.
    if ((mode & smAssign) || bidirectional || ((mode & smCompare) && differs)) {
      qk_def::AssignValue(w, (LoadRTFlags() & rtfModulo) ? 0 : 1, *v);
      if (!(Kind & dkInput) && wr) wr->VStatus |= rsValueSet;
    }
    if (wr && communicator && ((mode & smOutputAlways) || ((mode & smOutputChanged) && differs))) {
      // The list lock is taken inside the data lock, and other code that needs both should keep
      // this order to avoid a deadlock. The value has been assigned before the record is queued,
      // so whoever takes it from the list finds the new value.
      w32::EnterCriticalSection(&communicator->ListLock);
      // The communicator joins the kernel's output list, so that the next
      // step sends the write.
      const bool queued = communicator->MarkOutput(wr, WDataArea + DWORD(rel), true, true);
      w32::LeaveCriticalSection(&communicator->ListLock);
      if (queued) {
        wr->VStatus |= qk_core::vsValueWritten;
        wake = true;
      }
    }
  } else if ((mode & smAssign) || ((mode & smCompare) && differs)) {
    qk_def::AssignValue(w, (LoadRTFlags() & rtfModulo) ? 0 : 1, *v);
  }
  if (v == &limited) qk_def::DoneValue(&limited);
  LeaveDataArea(false);
  // The wake-up waits until the data lock has been left, so that the woken thread does not run
  // straight into it. The flag wake is set only where the communicator was found non-null.
  if (wake) communicator->WakeUp(true, false);
  if (changed) *changed = differs;
  return true;
}

// Gives direct access to the live read value of a communicated element, without a copy and without
// a lock. For a plain element it returns false, and the outputs are then untouched.
bool CValueElement::GetPValue(INT index, TValue*& pvalue, bool& direct) {
  if (!IsCommunicated()) return false;
  INT rel = 0;
  if (!Relative(index, rel)) return false;
  TValue* v = ReadValue(rel);
  if (v == nullptr) return false;
  pvalue = v;
  direct = true;
  return true;
}

// --- Typed readers ---------------------------------------------------------------------------

double CValueElement::GetReal(DWORD& error) {
  if (IsArray() || !qk_def::IsNumericType(Type)) return 0.0;
  TValue* v = ReadValue(0);
  if (v == nullptr) return 0.0;
  if (CCommunicatedValue* r = ReadRecord(0)) FillReadCommunicationInfo(*r, error);
  EnterDataArea(true);
  const double x = ValueToLongReal(*v);
  LeaveDataArea(true);
  return x;
}

bool CValueElement::GetBoolean(DWORD& error) {
  if (IsArray() || Type != qk_def::vtBoolean) return false;
  TValue* v = ReadValue(0);
  if (v == nullptr) return false;
  if (CCommunicatedValue* r = ReadRecord(0)) FillReadCommunicationInfo(*r, error);
  return v->Boolean != 0;
}

// On a type mismatch or a missing slot the caller's string stays as it is. Otherwise it gets the
// element's text through DStrAssign.
void CValueElement::GetString(vdstr::TDStringA*& str, DWORD& error) {
  if (IsArray() || Type != qk_def::vtString) return;
  TValue* v = ReadValue(0);
  if (v == nullptr) return;
  if (CCommunicatedValue* r = ReadRecord(0)) FillReadCommunicationInfo(*r, error);
  utilkit::DStrAssign(str, v->String);
}

// Takes a declared index, unlike ReadValue. A scalar, a wrong type and an index out of bounds all
// give 0.0, so the result alone does not tell a failure from a stored zero.
double CValueElement::GetArrayIndexReal(INT index, DWORD& error) {
  INT rel = 0;
  if (!IsArray() || !qk_def::IsNumericType(Type) || !Relative(index, rel)) return 0.0;
  TValue* v = ReadValue(rel);
  if (v == nullptr) return 0.0;
  if (CCommunicatedValue* r = ReadRecord(rel)) FillReadCommunicationInfo(*r, error);
  return ValueToLongReal(*v);
}

bool CValueElement::GetArrayIndexBoolean(INT index, DWORD& error) {
  INT rel = 0;
  if (!IsArray() || Type != qk_def::vtBoolean || !Relative(index, rel)) return false;
  TValue* v = ReadValue(rel);
  if (v == nullptr) return false;
  if (CCommunicatedValue* r = ReadRecord(rel)) FillReadCommunicationInfo(*r, error);
  return v->Boolean != 0;
}

void CValueElement::GetArrayIndexString(INT index, vdstr::TDStringA*& str, DWORD& error) {
  INT rel = 0;
  if (!IsArray() || Type != qk_def::vtString || !Relative(index, rel)) return;
  TValue* v = ReadValue(rel);
  if (v == nullptr) return;
  if (CCommunicatedValue* r = ReadRecord(rel)) FillReadCommunicationInfo(*r, error);
  utilkit::DStrAssign(str, v->String);
}

// --- Communication ---------------------------------------------------------------------------

void CValueElement::FillReadCommunicationInfo(const CCommunicatedValue& record, DWORD& info) {
  info = 0;
  // A reported failure: a time-out or another error of the last input.
  if (record.VStatus & qk_core::vsInputTimedOut)
    info |= ciTimeout;
  else if (record.VStatus & qk_core::vsInputFailed)
    info |= ciError;
  if (ValidityTime == kTimeUndefined) return;
  if (ValidityTime == kTimeInfinite) return;
  const LONGLONG elapsed = CounterNow() - record.LastDone;
  // The limit is converted to counter ticks: 2000 ms at 10000000 ticks a second gives 20000000.
  // Multiplying before dividing keeps the fraction of a second that an early division would drop.
  // The value is stale as soon as its age reaches the limit, so a validity time of 0 makes it
  // stale at once.
  const LONGLONG limit = LONGLONG(ValidityTime) * CounterFrequency() / 1000;
  if (elapsed >= limit) info |= ciStale;
}

// Without a record, that is for a plain element or an index out of bounds, info becomes 0, which
// reads the same as a communication without trouble.
void CValueElement::GetCommunicationInfo(INT index, DWORD& info) {
  INT rel = 0;
  CCommunicatedValue* r = Relative(index, rel) ? ReadRecord(rel) : nullptr;
  if (r == nullptr) {
    info = 0;
    return;
  }
  FillReadCommunicationInfo(*r, info);
}

// The result tells whether the request made sense, and marked tells whether an input was really
// queued. An element that has a record but no communicator returns true with marked at 0.
bool CValueElement::MarkErrorString(DWORD high, char* msg, INT index, DWORD, BYTE& marked) {
  marked = 0;
  INT rel = 0;
  if (!Relative(index, rel)) return false;
  CCommunicatedValue* r = ReadRecord(rel);
  qk_core::CDataCommunicator* communicator = PCommunicator;
  if (r == nullptr || communicator == nullptr) {
    SetMessage(high, msg, "");
    return r != nullptr;
  }
  marked = communicator->MarkInputOrQueueNotify(r, RDataArea + DWORD(rel), true, false, false) ? 1 : 0;
  return true;
}

bool CValueElement::MarkArrayErrorString(DWORD high, char* msg, INT first, INT last, DWORD, BYTE& marked) {
  marked = 0;
  INT a = 0, b = 0;
  // Both ends must lie within the bounds. If last comes before first, the loop below does not run,
  // and the call succeeds with nothing marked.
  if (!Relative(first, a) || !Relative(last, b)) return false;
  qk_core::CDataCommunicator* communicator = PCommunicator;
  if (communicator == nullptr) {
    SetMessage(high, msg, "");
    return false;
  }
  // The records are marked a run at a time (a record that is missing is
  // none of the run).
  constexpr INT kMarkRun = 64;
  CCommunicatedValue* run[kMarkRun];
  // Held over all runs, so that the list is not changed by others between two parts of the same
  // array.
  w32::EnterCriticalSection(&communicator->ListLock);
  // Slots 0 to 149 are handled as runs of 64, 64 and 22. The pointer array thus has a fixed size
  // on the stack however long the array is, and RDataArea + from gives the number of the run's
  // first record.
  for (INT from = a; from <= b; from += kMarkRun) {
    const INT count = b - from + 1 < kMarkRun ? b - from + 1 : kMarkRun;
    for (INT i = 0; i < count; ++i) run[i] = ReadRecord(from + i);
    if (communicator->MarkInputs(run, RDataArea + DWORD(from), DWORD(count), true, false, true)) marked = 1;
  }
  w32::LeaveCriticalSection(&communicator->ListLock);
  return true;
}

// --- Attributes ---------------------------------------------------------------------------

bool CValueElement::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  char scratch[kMessageHigh + 1] = "";
  if (CDataElement::IsValidAttribute(kMessageHigh, scratch, attribute, type)) return true;
  if (IsCommunicated()) {
    const bool ok = (attribute >= vaDriverIndex && attribute <= vaRequests) ||
                    (attribute >= vaHits && attribute <= vaValueSet) || attribute == vaValidityTime ||
                    attribute == vaValueValid;
    const bool driverIndexOk = attribute != vaDriverIndex || (Kind & (dkChannel | dkRemote));
    if (ok && driverIndexOk) return true;
    // The attributes of the write side exist only for elements with both directions. A one-way
    // element has a single record and is asked through the plain attributes.
    if ((Kind & dkReadWrite) == dkReadWrite &&
        ((attribute >= vaWriteValue && attribute <= vaWriteRequests) ||
         (attribute >= vaWriteHits && attribute <= vaWriteLastAck)))
      return true;
  }
  SetMessage(high, msg, qk_err_::_is_not_defined_for_specified_dataelement);
  return false;
}

namespace {

// This and the next three helpers release the old content of the target first, so a string it held
// is not lost. The target must therefore be a valid value already.
void SetReal(TValue& v, double x) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueLongReal(&v, x);
}

void SetCard(TValue& v, DWORD x) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueCard32(&v, x);
}

void SetBool(TValue& v, bool b) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueBoolean(&v, b ? 1 : 0);
}

void SetText(TValue& v, const char* text) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueString(&v, rtbase::StrLength(0xFFFF, text), text);
}

double Seconds(LONGLONG ticks) { return double(ticks) / double(CounterFrequency()); }

}  // namespace

// The base class is asked first, and only attributes it declines are answered here, from the
// communication record of one slot. A result of kAttrNotMine tells the caller that the attribute
// is unknown here as well, and kAttrFailed that the slot could not be found.
DWORD CValueElement::GetAttributeErrorString(DWORD high, char* msg, TValue& value, INT index, DWORD attribute) {
  const DWORD base = CDataElement::GetAttributeErrorString(high, msg, value, index, attribute);
  if (base != kAttrNotMine || !IsCommunicated()) return base;
  INT rel = 0;
  // A question about the whole element is answered from its first slot.
  if (!Relative(index == kWholeElement ? LowIndex : index, rel)) return kAttrFailed;
  // The attribute numbers of the write side form one range, so this test picks the record once.
  // The paired cases below, such as vaHits and vaWriteHits, can then share their formula.
  const bool writeSide = attribute >= vaWriteValue && attribute <= vaWriteLastAck;
  CCommunicatedValue* r = writeSide ? OwnWriteRecord(rel) : ReadRecord(rel);
  // The validity time belongs to the element and not to a record, so it is answered before a
  // missing record counts as a failure.
  if (attribute == vaValidityTime) {
    SetReal(value, TimeToSeconds(ValidityTime));
    return kAttrDone;
  }
  if (r == nullptr) return attribute == vaDirection ? kAttrNotMine : kAttrFailed;
  EnterDataArea(false);
  DWORD result = kAttrDone;
  const bool stamped = r->TimeStamp.Milliseconds != qk_def::kNoTime;
  switch (attribute) {
    case vaDriverIndex: SetCard(value, DWORD(r->Index)); break;
    case vaDirection:
      SetText(value, !(Kind & dkInput) ? "output" : (Kind & dkOutput) ? "bidirectional" : "input");
      break;
    case vaTimeStamp: SetReal(value, stamped ? double(r->TimeStamp.Milliseconds) / 1000.0 : 0.0); break;
    case vaTimeStampYear: SetCard(value, stamped ? DWORD(r->TimeStamp.Year) : 0); break;
    case vaTimeStampMonth: SetCard(value, stamped ? DWORD(r->TimeStamp.Month) : 0); break;
    case vaTimeStampDay: SetCard(value, stamped ? DWORD(r->TimeStamp.Day) : 0); break;
    case vaTimeStampJD: SetReal(value, stamped ? qk_def::UTCStampToJD(r->TimeStamp) : 0.0); break;
    case vaQos: SetCard(value, r->Aux); break;
    case vaFix: SetBool(value, (r->VStatus & qk_core::vsFixed) != 0); break;
    case vaSendSameData:
      SetText(value, (RTFlags & rtfSource2) ? "on" : (RTFlags & rtfSource4) ? "off" : "instrument_driven");
      break;
    case vaStatus: {
      DWORD s = r->VStatus;
      // The status joins the bits of both records, so that a failed write also shows in the status
      // of an element that is read as well.
      if (CCommunicatedValue* w = OwnWriteRecord(rel); w && w != r) s |= w->VStatus;
      // A write whose outcome is unknown shows as one that timed out.
      if (s & qk_core::vsOutputUnknown) s |= qk_core::vsOutputTimedOut;
      SetCard(value, s & kStatusAttributeMask);
      break;
    }
    case vaError:
    case vaWriteError: SetCard(value, r->LastError); break;
    case vaTimeout: SetReal(value, TimeToSeconds(r->TimeoutMS)); break;
    case vaRequests:
    case vaWriteRequests: SetReal(value, double(r->Requests)); break;
    case vaHits:
    case vaWriteHits: SetReal(value, double(r->InTime)); break;
    case vaRtt:
    // The mean duration of a completed transfer. With 30000000 ticks in total at 10000000 ticks a
    // second and 6 completions the result is 0.5 seconds. Before the first completion it is 0,
    // which avoids dividing by zero.
    case vaWriteRtt: SetReal(value, r->Completions ? Seconds(r->TotalTime) / double(r->Completions) : 0.0); break;
    case vaLastAck:
    case vaWriteLastAck: SetReal(value, Seconds(CounterNow() - r->LastDone)); break;
    case vaValueSet: SetBool(value, (r->VStatus & rsValueSet) != 0); break;
    case vaWriteValue:
      qk_def::DoneValue(&value);
      value = TValue{};
      qk_def::CopyValue(&value, r->Value);
      break;
    // Only the age counts here. A value whose last input failed or timed out stays valid until its
    // validity time has run out.
    case vaValueValid: {
      DWORD info = 0;
      FillReadCommunicationInfo(*r, info);
      SetBool(value, !(info & ciStale));
      break;
    }
    default: result = kAttrNotMine;
  }
  LeaveDataArea(false);
  return result;
}

DWORD CValueElement::SetAttributeErrorString(DWORD high, char* msg, const TValue& value, INT index, DWORD attribute) {
  const DWORD base = CDataElement::SetAttributeErrorString(high, msg, value, index, attribute);
  if (base != kAttrNotMine || !IsCommunicated()) return base;
  if (attribute == vaValidityTime) {
    const DWORD t = ValueToTimeMS(value);
    // An undefined time stands for the application's default and is replaced at once, so later
    // changes of that default do not reach this element.
    ValidityTime = t == kTimeUndefined && PExpressionEngine ? PExpressionEngine->DefaultValidityTime : t;
    return kAttrDone;
  }
  INT rel = 0;
  if (!Relative(index == kWholeElement ? LowIndex : index, rel)) return kAttrFailed;
  // Either record may be missing in a one-way element, so each case checks the one it writes to.
  // The call fails only when both are missing.
  CCommunicatedValue* r = ReadRecord(rel);
  CCommunicatedValue* w = OwnWriteRecord(rel);
  if (r == nullptr && w == nullptr) return kAttrFailed;
  EnterDataArea(false);
  DWORD result = kAttrDone;
  switch (attribute) {
    case vaDriverIndex: {
      CDataElementSection* s = DataSection();
      const bool container = (RTFlags & rtfCommonContainer) != 0;
      // The driver index can be set only for a scalar. A common container also needs a section
      // with skRemoteAttributes, and any other element must be remote. In the remaining cases the
      // attribute is reported as not handled.
      if (IsArray() || (container && !(s && (s->SectionKind & skRemoteAttributes))) || (!container && !(Kind & dkRemote)))
        result = kAttrNotMine;
      else if (r)
        r->Index = INT(ValueToCard32(value));
      break;
    }
    case vaQos:
      if (w) w->Aux = ValueToCard32(value);
      break;
    case vaFix:
      // Both directions are fixed or released together, so that reading and writing do not
      // disagree about it.
      for (CCommunicatedValue* c : {r, w})
        if (c) c->VStatus = ValueToBoolean(value) ? c->VStatus | qk_core::vsFixed : c->VStatus & ~qk_core::vsFixed;
      break;
    case vaSendSameData: {
      char word[32] = "";
      qk_def::GetValueString(value, sizeof word - 1, word);
      const std::string_view s(word);
      // The two flags exclude each other, so setting one clears the other, and neither of them
      // means instrument_driven. An unknown word changes nothing and still counts as done.
      if (s == "on") RTFlags = (RTFlags & ~rtfSource4) | rtfSource2;
      else if (s == "off") RTFlags = (RTFlags & ~rtfSource2) | rtfSource4;
      else if (s == "instrument_driven") RTFlags &= ~(rtfSource2 | rtfSource4);
      break;
    }
    case vaError:
      if (r) r->LastError = ValueToCard32(value);
      break;
    case vaWriteError:
      if (w) w->LastError = ValueToCard32(value);
      break;
    case vaTimeout: {
      const DWORD t = ValueToTimeMS(value);
      if (t == kTimeUndefined) {
        // The application's defaults, each direction its own.
        if (r) r->TimeoutMS = PExpressionEngine ? PExpressionEngine->DefaultInputTimeout : kTimeUndefined;
        if (w && w != r) w->TimeoutMS = PExpressionEngine ? PExpressionEngine->DefaultOutputTimeout : kTimeUndefined;
      } else {
        if (r) r->TimeoutMS = t;
        if (w) w->TimeoutMS = t;
      }
      break;
    }
    case vaValueSet:
      if (r) r->VStatus = ValueToBoolean(value) ? r->VStatus | rsValueSet : r->VStatus & ~rsValueSet;
      break;
    default: result = kAttrNotMine;
  }
  LeaveDataArea(false);
  return result;
}

// --- Reading the source ---------------------------------------------------------------------

DWORD CValueElement::TimeAttribute(DWORD high, char* msg, DWORD& field, TExprTreeRecord*& source) {
  TExprTreeRecord* tree = nullptr;
  DWORD ms = 0;
  // The time is read into local variables first, so a failed reading leaves the field and its
  // expression as they were. On success the old tree is freed, and source becomes the owner of the
  // new one.
  if (!ReadTimeValue(PExpressionEngine, high, msg, ms, tree)) return kAttrFailed;
  if (source && PExpressionEngine) PExpressionEngine->FreeExpression(source);
  source = tree;
  field = ms;
  return kAttrDone;
}

DWORD CValueElement::ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) {
  auto* ed = dynamic_cast<CValueElementEditData*>(EditData());
  // Takes the expression tree when there is no edit data to keep it. It is freed at the end, so
  // that only the time in milliseconds remains.
  TExprTreeRecord* scratch = nullptr;
  DWORD r = kAttrNotMine;
  switch (attribute) {
    case vaSendSameData: {
      vtape::TToken t;
      if (!PExpressionEngine || !PExpressionEngine->ReadToken(high, msg, t, false)) return kAttrFailed;
      const std::string_view w(t.Text);
      if (t.Kind == vtape::tkIdentifier && w == "instrument_driven") RTFlags &= ~(rtfSource2 | rtfSource4);
      else if (t.Kind == vtape::tkIdentifier && w == "on") RTFlags = (RTFlags & ~rtfSource4) | rtfSource2;
      else if (t.Kind == vtape::tkIdentifier && w == "off") RTFlags = (RTFlags & ~rtfSource2) | rtfSource4;
      else {
        SetMessage(high, msg, qk_err_::_Expected_element_send_same_data);
        return kAttrFailed;
      }
      r = kAttrDone;
      break;
    }
    case vaTimeout: r = TimeAttribute(high, msg, Timeout, ed ? ed->TimeoutExpression : scratch); break;
    case vaValidityTime: r = TimeAttribute(high, msg, ValidityTime, ed ? ed->ValidityExpression : scratch); break;
    default: return CDataElement::ReadAttributeData(high, msg, attribute, index, flag);
  }
  if (scratch && PExpressionEngine) PExpressionEngine->FreeExpression(scratch);
  // Only attributes read here are marked at this point. Those passed on to the base class have
  // already returned, and a failed one must not count as given.
  if (r == kAttrDone) MarkGiven(this, attribute);
  return r;
}

// --- Describing ------------------------------------------------------------------------------

void CValueElement::DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  // In the string form the type and the bounds are left out. For a variable, the text made for
  // vaHead receives the bound expressions instead.
  if (!(flags & dseToString)) {
    DescribeAttribute(vaType, flags, enumerator);
    if (IsArray()) {
      DescribeAttribute(vaLowIndex, flags, enumerator);
      DescribeAttribute(vaHighIndex, flags, enumerator);
    }
  }
  if (Type != qk_def::vtBuffer) DescribeAttribute(vaInitValue, flags, enumerator);
  DescribeAttribute(vaTimeout, flags, enumerator);
  DescribeAttribute(vaValidityTime, flags, enumerator);
  if (Type == qk_def::vtBuffer) {
    DescribeAttribute(vaBufferType, flags, enumerator);
    DescribeAttribute(vaBufferLength, flags, enumerator);
  }
}

DWORD CValueElement::DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                                           bool& isDefault, DWORD high, char* text) {
  // The source expressions are available only in edit mode. Otherwise the pointer is null, and the
  // text is made from the stored number alone.
  auto* ed = (RTFlags & rtfEdit) ? dynamic_cast<CValueElementEditData*>(PEditData) : nullptr;
  switch (attribute) {
    case vaTimeout:
      AppendTimeText(this, Timeout, ed ? ed->TimeoutExpression : nullptr, high, text);
      return 1;
    case vaValidityTime:
      AppendTimeText(this, ValidityTime, ed ? ed->ValidityExpression : nullptr, high, text);
      return 1;
    case vaLowIndex:
    case vaHighIndex:
      AppendNumberText(this, attribute == vaLowIndex ? LowIndex : HighIndex, nullptr, high, text);
      return 1;
    case vaSendSameData: {
      const char* word = (RTFlags & rtfSource2) ? "on" : (RTFlags & rtfSource4) ? "off" : "instrument_driven";
      rtbase::StrAppend(high, text, rtbase::StrLength(high, word), word);
      return 1;
    }
    default:
      return CDataElement::DescribeAttributeData(attribute, flags, enumerator, isDefault, high, text);
  }
}

DWORD CVariable::DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                                       bool& isDefault, DWORD high, char* text) {
  CVariableEditData* ed = VariableEditData();
  TExprTreeRecord* low = ed ? ed->LowExpression : nullptr;
  TExprTreeRecord* hi = ed ? ed->HighExpression : nullptr;
  switch (attribute) {
    case vaHead:
      // The head exists only in the string form. A return of 0 means that nothing was added to the
      // text.
      if (!(flags & dseToString)) return 0;
      return DescribeHead(high, text, low, hi) ? 1 : 0;
    case vaLowIndex:
    case vaHighIndex:
      AppendNumberText(this, attribute == vaLowIndex ? LowIndex : HighIndex, attribute == vaLowIndex ? low : hi, high,
                       text);
      return 1;
    default:
      return CValueElement::DescribeAttributeData(attribute, flags, enumerator, isDefault, high, text);
  }
}

vgr::TIcon CVariable::GetIconOfKind() {
  return PlacedIcon((Kind & dkVar) ? kVariableIcons : kStaticIcons, this, false);
}

vgr::TIcon CVariable::GetIcon() { return PlacedIcon((Kind & dkVar) ? kVariableIcons : kStaticIcons, this, true); }

// --- CVariable -------------------------------------------------------------------------------

CVariable::CVariable() { Kind = kVariableKind; }

// Null outside edit mode or when the edit data is of another class. Callers check for this and
// then do without the bound expressions.
CVariableEditData* CVariable::VariableEditData() {
  return (RTFlags & rtfEdit) ? dynamic_cast<CVariableEditData*>(PEditData) : nullptr;
}

DWORD CVariable::CreateEditData() {
  // Created before the base class is called, so that the element has the variable's own kind of
  // edit data. VariableEditData would find nothing in a more general object.
  if (PEditData == nullptr) PEditData = utilkit::StorageNew<CVariableEditData>();
  return CValueElement::CreateEditData();
}

void CVariable::InitElement(CDataElementSection* section) {
  CValueElement::InitElement(section);
  // Whether the element is a variable or a static is decided by its section, so dkVar is taken
  // from there and replaces the constructor's setting. GetIcon later chooses its icon by this
  // flag.
  if (section) Kind = (Kind & ~dkVar) | (section->Kind & dkVar);
}

DWORD CVariable::CreateRunData() { return CValueElement::CreateRunData(); }

bool CVariable::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  if (attribute == vaInitValue) return true;
  // The two buffer attributes apply to scalars outside the role of common container. Others fall
  // through to the general test.
  if ((attribute == vaBufferType || attribute == vaBufferLength) && !IsArray() && !(RTFlags & rtfCommonContainer))
    return true;
  return CValueElement::IsValidAttribute(high, msg, attribute, type);
}

// Uses the engine's second lock instead of the communicator's, so a variable reached by other
// threads is guarded even when it has no communicator.
w32::CRITICAL_SECTION* CVariable::DataAreaLock() {
  if (PExpressionEngine == nullptr || !IsGuarded()) return nullptr;
  return &PExpressionEngine->SecondLock;
}

// Communicated elements take their slots from another pool than plain ones, because their slots
// are whole records. FreeRDataArea makes the same distinction, so IsCommunicated must give the
// same answer at both times.
void CVariable::AllocateRDataArea(DWORD count) {
  if (PExpressionEngine == nullptr) return;
  if (IsCommunicated())
    PExpressionEngine->ValueMemAllocC(count, RDataArea);
  else
    PExpressionEngine->ValueMemAllocS(count, RDataArea);
}

// A plain variable gets no second area: writing goes straight to what is read. The read area must
// exist by then, which is why CreateRunData allocates it first.
void CVariable::AllocateWDataArea(DWORD count) {
  if (PExpressionEngine == nullptr) return;
  if (IsCommunicated())
    PExpressionEngine->ValueMemAllocC(count, WDataArea);
  else
    WDataArea = RDataArea;
}

void CVariable::FreeRDataArea() {
  if (PExpressionEngine == nullptr) return;
  if (IsCommunicated())
    PExpressionEngine->ValueMemFreeC(RDataArea);
  else
    PExpressionEngine->ValueMemFreeS(RDataArea);
}

// For a plain variable only the number is forgotten. The memory is that of the read area and is
// released by FreeRDataArea.
void CVariable::FreeWDataArea() {
  if (IsCommunicated() && PExpressionEngine)
    PExpressionEngine->ValueMemFreeC(WDataArea);
  else
    WDataArea = kNoArea;
}

// Until data flow is on, writing goes to the read slot, so an assigned value can be read back at
// once. Afterwards a communicated variable has its writes in the separate write area.
bool CVariable::GetWDataArea(void*& slot, INT i) {
  if (StateFlags & sfDataFlowOn) return CValueElement::GetWDataArea(slot, i);
  return GetRDataArea(slot, i);
}

// Reads a head such as array [1..10] of a type. The bounds are stored in the element only after
// every check has passed, so a failed reading leaves its range and kind unchanged, although the
// bound expressions may already have been kept.
bool CVariable::ReadArrayHead(DWORD high, char* msg, DWORD) {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return false;
  auto* ed = VariableEditData();
  if (!ReadWord(c, high, msg, "array", qk_err_::_Expected_ARRAY)) return false;
  if (!c->ReadSomeToken(high, msg, vtape::tkLBracket)) return false;
  INT low = 0, hi = 0;
  TExprTreeRecord* lt = nullptr;
  TExprTreeRecord* ht = nullptr;
  if (!c->ReadConstantExpressionToInteger(high, msg, lt, low)) return false;
  KeepTree(c, ed ? &ed->LowExpression : nullptr, lt);
  if (!c->ReadSomeToken(high, msg, vtape::tkRange)) return false;
  if (!c->ReadConstantExpressionToInteger(high, msg, ht, hi)) return false;
  KeepTree(c, ed ? &ed->HighExpression : nullptr, ht);
  if (!c->ReadSomeToken(high, msg, vtape::tkRBracket)) return false;
  // Equal bounds are allowed and give an array of one element.
  if (hi < low) {
    SetMessage(high, msg, qk_err_::_Invalid_indexes);
    return false;
  }
  if (!ReadWord(c, high, msg, "of", qk_err_::_Expected_OF)) return false;
  DWORD type = 0;
  if (!ReadTypeWord(c, high, msg, type)) return false;
  if (!IsArrayElementType(type)) {
    SetMessage(high, msg, qk_err_::_Invalid_type);
    return false;
  }
  // 64-bit: a very negative low index cannot wrap below the limit.
  if (hi > kMaxHighIndex || qk::LONGLONG(hi) - qk::LONGLONG(low) + 1 > qk::LONGLONG(kMaxArrayElements)) {
    SetMessage(high, msg, qk_err_::_Array_too_long);
    return false;
  }
  LowIndex = low;
  HighIndex = hi;
  Kind |= dkArray;
  Kind &= ~dkScalar;
  SetElementType(this, type);
  // The head states these three attributes by its form, so they are marked as if they had been
  // written out by name.
  for (DWORD a : {DWORD(vaType), DWORD(vaLowIndex), DWORD(vaHighIndex)}) MarkGiven(this, a);
  return true;
}

DWORD CVariable::ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) {
  if (attribute != vaLowIndex && attribute != vaHighIndex)
    return CValueElement::ReadAttributeData(high, msg, attribute, index, flag);
  qk_comp::CCompiler* c = PExpressionEngine;
  INT x = 0;
  TExprTreeRecord* t = nullptr;
  // The compiler's own message is dropped in favour of one that names the index expected here.
  char scratch[kMessageHigh + 1] = "";
  if (c == nullptr || !c->ReadConstantExpressionToInteger(kMessageHigh, scratch, t, x)) {
    SetMessage(high, msg, attribute == vaLowIndex ? qk_err_::_Expected_low_index : qk_err_::_Expected_high_index);
    return kAttrFailed;
  }
  auto* ed = VariableEditData();
  KeepTree(c, ed ? (attribute == vaLowIndex ? &ed->LowExpression : &ed->HighExpression) : nullptr, t);
  (attribute == vaLowIndex ? LowIndex : HighIndex) = x;
  // The two bounds arrive one at a time, so their order is not compared at this point.
  // CreateRunData refuses an array whose range turns out to be empty.
  MarkGiven(this, attribute);
  return kAttrDone;
}

bool CVariable::ReadSelfPositional(DWORD high, char* msg) {
  qk_comp::CCompiler* c = PExpressionEngine;
  if (c == nullptr) return false;
  // The positional form depends on the type, which must therefore be known already. A buffer has
  // its length first, then a comma and its element type, and anything else has an initial value. A
  // comment may follow in both cases.
  if (Type != qk_def::vtBuffer) {
    if (!ReadInitialValue(this, high, msg)) return false;
  } else {
    if (!ReadAttributeValue(this, high, msg, vaBufferLength)) return false;
    if (!c->ReadSomeToken(high, msg, vtape::tkComma)) return false;
    if (!ReadAttributeValue(this, high, msg, vaBufferType)) return false;
  }
  return ReadOptionalComment(this, high, msg);
}

DWORD CVariable::ReadFinished(CDataElementSection* section, bool container) {
  return CValueElement::ReadFinished(section, container);
}

// --- Creators --------------------------------------------------------------------------------

namespace {
CDataElement* NewVariable() { return utilkit::StorageNew<CVariable>(); }
}  // namespace

// Has to run before the first variable is requested through the creator table, since this call is
// what connects dcVariable with its class.
void RegisterValueElementCreators() { SetElementCreator(dcVariable, &NewVariable); }

}  // namespace qk_data
