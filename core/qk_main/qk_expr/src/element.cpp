// The data element base: construction state and end, run and edit data,
// names, icons, index checks, sequence numbers, time-outs, the data-flow
// switch and the chains.
#include "qk_expr/element.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>

#include "qk_comp/compiler.h"
#include "qk_vinst/instrument.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/engine.h"
#include "qk_expr/notify.h"
#include "qk_expr/section.h"
#include "qk_expr/type_icons.h"
#include "qk_main/log.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

// The type icons are qk_bmp's records (qk_bmp/icons.h).

namespace qk_expr {

namespace {

// Holds the state shared by data elements and controls its lifetime. InitElement takes flags, data
// flow and attributes from the section and its common container; CreateRunData then adds the
// blocks that change tracking of arrays needs, and Done and the Destroy functions give memory
// back. A change draws a number from a section counter and stores it in the element, and a reader
// compares it with the last number it has seen. The rest builds names and messages, checks indexes
// and links elements into chains, with neutral answers where the base has no value or period of
// its own.
void FreeString(vdstr::TDStringA*& s) { utilkit::DStrAssign(s, nullptr); }

// The holder owns both its content and its own block, so the content goes first. The pointer is
// cleared, and null is accepted.
void FreeValue(qk_def::TValue*& v) {
  if (v == nullptr) return;
  qk_def::DoneValue(v);
  void* p = v;
  rtbase::StorageFree(p);
  v = nullptr;
}

// A copy of a value holder (null stays null); dest is released first.
void CopyHolder(qk_def::TValue*& dest, const qk_def::TValue* src) {
  // As dest is released before src is read, the two must not be the same holder.
  FreeValue(dest);
  if (src == nullptr) return;
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(qk_def::TValue));
  dest = static_cast<qk_def::TValue*>(p);
  *dest = qk_def::TValue{};
  // The new block was made an empty value before this, so that CopyValue does not meet raw storage
  // as old content.
  qk_def::CopyValue(dest, *src);
}

// The word is a block address kept as a number, with 0 for none. In an element that is no array
// the same words hold a sequence number, which must not get here.
void FreeBlock(std::uintptr_t& block) {
  if (block == 0) return;
  void* p = reinterpret_cast<void*>(block);
  rtbase::StorageFree(p);
  block = 0;
}

// The shared edit data of elements without their own.
CDEEditData gScratchEditData;

}  // namespace

// --- Lifecycle -------------------------------------------------------------------------

DWORD CDataElement::GetIdKind() { return kIdKindDataElement; }

// Frees what the element owns and ends the base part last. The sequence blocks and the edit data
// are not touched; they go through DestroyRunData and DestroyEditData.
void CDataElement::Done() {
  // A buffer element's initial value holds its element type and length in
  // the data bytes, not a block.
  if (InitValue.Type == qk_def::vtBuffer)
    InitValue.Type = qk_def::vtEmpty;
  else
    qk_def::DoneValue(&InitValue);
  FreeString(Comment);
  FreeString(Mask);
  FreeString(User0);
  FreeString(User1);
  FreeValue(DeadBand);
  FreeValue(LoRange);
  FreeValue(HiRange);
  FreeValue(LoLimit);
  FreeValue(HiLimit);
  if (PReceivers) {
    // The item list is a block of its own and has to go before the record that points to it.
    if (PReceivers->Capacity > 0 && PReceivers->Items) {
      void* p = PReceivers->Items;
      rtbase::StorageFree(p);
    }
    StorageDelete(PReceivers);
    PReceivers = nullptr;
  }
  CIdTreeElem::Done();
}

DWORD CDataElement::CreateEditData() {
  // A record that exists already is kept with its contents, so a repeated call only sets the bit
  // again.
  if (PEditData == nullptr) PEditData = utilkit::StorageNew<CDEEditData>();
  PEditData->GivenAttributes[0] |= 1u << 1;
  return 0;
}

void CDataElement::DestroyEditData() {
  if (PEditData == nullptr) return;
  // The record gives back its contents with the help of the engine, so this must come before its
  // storage is freed.
  PEditData->Done(PExpressionEngine);
  StorageDelete(PEditData);
  PEditData = nullptr;
}

// Does not answer null. Outside edit mode, or without a record, the result is the one shared
// record, so whatever is written there is seen by all other elements in the same position.
CDEEditData* CDataElement::EditData() { return (RTFlags & rtfEdit) && PEditData ? PEditData : &gScratchEditData; }

CDEEditData& CDataElement::ScratchEditData() { return gScratchEditData; }

bool CDataElement::IsScratchExpressionSlot(TExprTreeRecord* const* slot) {
  TExprTreeRecord* const* first = gScratchEditData.Expressions;
  // The slot may lie in an unrelated object, and the built-in comparison of such pointers has no
  // specified result; std::less_equal gives a total order. The end of the array does not count as
  // a slot.
  const std::less_equal<TExprTreeRecord* const*> le;
  return le(first, slot) && !le(first + kEditExpressionCount, slot);
}

DWORD CDataElement::CreateRunData() {
  // Comes before the array test because single elements need the receiver list too.
  if ((RTFlags & rtfActivateOnChange) && PReceivers == nullptr)
    PReceivers = utilkit::StorageNew<COnChangeActivatedReceivers>();
  if (!IsArray()) return 0;
  CDataElementSection* section = DataSection();
  const bool exported = section && (section->Scope & scExported);
  const bool remote = (Kind & dkRemote) && !(Kind & dkInputOnly);
  // Only arrays that are exported, remote and not input-only, or backed up get sequence blocks;
  // for the others the words stay 0 and number updates are ignored.
  if (!exported && !remote && !(RTFlags & rtfBackuped)) return 0;
  INT low = 0, high = -1;
  GetArrayRange(low, high);
  if (high < low) return 0;
  // One word for the whole array and one for each item: the range 0 to 9 gives 9 * 4 + 8 = 44
  // bytes, or 11 words. The difference is taken in 64 bits so that a wide range cannot overflow
  // INT.
  const std::size_t size = std::size_t(std::int64_t(high) - low) * 4 + 8;
  // An older block is freed first, so a repeated call starts all numbers at 0 again.
  auto make = [size](std::uintptr_t& block) {
    FreeBlock(block);
    void* p = nullptr;
    rtbase::StorageAllocate(p, size);
    std::memset(p, 0, size);
    block = reinterpret_cast<std::uintptr_t>(p);
  };
  make(VSequence);
  if (exported) make(ASequence);
  return 0;
}

void CDataElement::DestroyRunData() {
  // In a single element the two words are the numbers themselves, and freeing them as addresses
  // would be fatal.
  if (!IsArray()) return;
  FreeBlock(VSequence);
  FreeBlock(ASequence);
}

void CDataElement::SetComment(DWORD high, const char* text) { utilkit::DStrAssignArray(Comment, high, text); }

void CDataElement::SetCommentAddress(const char* chars, DWORD count) {
  utilkit::DStrAssignChars(Comment, chars, count);
}

void CDataElement::GetComment(DWORD high, char* buf) { utilkit::DStrToArray(high, buf, Comment); }

CDataElementSection* CDataElement::DataSection() {
  // A data element is never a section itself: its section is its alias's
  // or its own (the walk of GetSourceSection2 without the kind question,
  // as every store of a guarded element asks this twice).
  CIdTreeElem* alias = nullptr;
  // An alias decides even if it has no section; the element's own section is then not tried.
  CIdSection* s = (HaveAlias(alias) && alias) ? alias->Section : Section;
  return s ? s->AsDataElementSection() : nullptr;
}

// Uses the element's own Section and, unlike DataSection, ignores an alias.
void CDataElement::TimingChanged() {
  // The section whose slots list the element: the one a scheduler walks.
  if (CDataElementSection* s = Section ? Section->AsDataElementSection() : nullptr) ++s->TimingRevision;
}

// A buffer does not count as backed up even with the flag set.
bool CDataElement::IsBackuped() const { return Type != qk_def::vtBuffer && (RTFlags & rtfBackuped); }

// --- InitElement and the data flow ----------------------------------------------------------

namespace {

// The run-time flags an element inherits, bits 1 to 7 and the named ones. The container's mask
// below is the same without rtfEdit, which comes from the section alone.
constexpr DWORD kFromSectionRT = (0x7Fu << 1) | rtfChangeProcs | rtfSource2 | rtfSource4 | rtfEdit | rtfRun;
constexpr DWORD kFromContainerRT = (0x7Fu << 1) | rtfChangeProcs | rtfSource2 | rtfSource4 | rtfRun;

}  // namespace

void CDataElement::InitElement(CDataElementSection* section) {
  // Leaves before the exit guard exists, so without a section no events are bound.
  if (section == nullptr) return;
  // On every way out the element takes the procedures its section has
  // bound for its kind and type (an element added while the application
  // runs is never bound by name).
  struct TBoundOnExit {
    CDataElement* Element;
    // Runs after the body, when Type may already have been taken from the container, so the
    // binding sees the final type.
    ~TBoundOnExit() { Element->UpdateBoundEvents(); }
  } boundOnExit{this};
  // Flags are only added, so the element keeps those it had; rtfRestricted is cleared next and
  // decided anew below.
  RTFlags |= section->RTFlags & kFromSectionRT;
  RTFlags &= ~rtfRestricted;
  CDataElement* container = section->CommonContainer;
  if (container) RTFlags |= container->RTFlags & kFromContainerRT;

  const DWORD scope = section->Scope;
  if (!(scope & scImported)) {
    SwitchDataFlow(false, false, false);
  } else {
    // Restricted means imported, not exported again, and carrying neither of the two NoBackup
    // bits.
    if (!(scope & scExported) && !(scope & (scImportedNoBackup1 | scImportedNoBackup2))) RTFlags |= rtfRestricted;
    Kind |= dkInput | dkRemote;
    // An input-only element takes part in the exchange but is not made an output.
    if (!(Kind & dkInputOnly)) Kind |= dkOutput;
    RTFlags |= rtfCommunicated;
    StateFlags |= sfImported;
    if (!(scope & scExported)) StateFlags |= sfImportedOnly;
    SwitchDataFlow(true, false, false);
  }

  // The container may be initialised through here as well. Copying from itself would release
  // InitValue and the holders before they are read.
  if (container == nullptr || container == this) return;
  // An imported-only element with one of the NoBackup bits keeps its own type and attributes; a
  // restricted one goes on and takes the container's.
  if ((StateFlags & sfImportedOnly) && !(RTFlags & rtfRestricted)) return;
  Type = container->Type;
  qk_def::DoneValue(&InitValue);
  // A buffer's InitValue holds its description in the record and owns no block, so it is copied as
  // it is. Other values are duplicated, because each element releases its own in Done.
  if (container->InitValue.Type == qk_def::vtBuffer)
    InitValue = container->InitValue;
  else
    qk_def::CopyValue(&InitValue, container->InitValue);
  utilkit::DStrAssign(Comment, container->Comment);
  // The holders are duplicated for the same reason: a shared one would be freed twice.
  CopyHolder(DeadBand, container->DeadBand);
  utilkit::DStrAssign(Mask, container->Mask);
  Color = container->Color;
  Font = container->Font;
  CopyHolder(LoRange, container->LoRange);
  CopyHolder(HiRange, container->HiRange);
  CopyHolder(LoLimit, container->LoLimit);
  CopyHolder(HiLimit, container->HiLimit);
  utilkit::DStrAssign(User0, container->User0);
  utilkit::DStrAssign(User1, container->User1);
}

// Brings the kind, state and run-time flags of the data flow into one consistent state. The local
// argument matters only when switching on, keep only when switching off.
void CDataElement::SwitchDataFlow(bool on, bool keep, bool local) {
  if (on) {
    // A local flow is marked passive and gets neither the on-demand nor the array bit.
    if (local) {
      Kind |= dkDataFlow;
      StateFlags |= sfFlowPassive;
      StateFlags &= ~sfFlowActive;
    } else {
      // A constant gets no flow bits in its kind, though the state below still records that the
      // flow is on.
      if (!(Kind & dkConst)) {
        Kind |= dkDataFlow | dkReadableOnDemand;
        if (IsArray()) Kind |= dkDataFlowArray;
      }
      StateFlags &= ~(sfFlowPassive | sfFlowActive);
    }
    // Input-only elements have their attributes tracked but not their writes.
    RTFlags |= (Kind & dkInputOnly) ? rtfTrackAttributes : (rtfFlowWrites | rtfTrackAttributes);
    StateFlags |= sfDataFlowOn;
  } else {
    Kind &= ~(dkDataFlow | dkDataFlowArray | dkReadableOnDemand);
    // With keep the element is marked active although its flow is off; otherwise all three state
    // bits go. The kind bits are removed either way.
    if (keep) {
      StateFlags &= ~(sfFlowPassive | sfDataFlowOn);
      StateFlags |= sfFlowActive;
    } else {
      StateFlags &= ~(sfFlowPassive | sfFlowActive | sfDataFlowOn);
    }
  }
}

// --- Icons -----------------------------------------------------------------------------------

vgr::TIcon CDataElement::GetIconOfType() {
  using namespace qk_bmp;
  // The tables hold the addresses of the icon variables, not the icons, so a table built before
  // the icons are loaded still delivers them later.
  struct TFamily {
    vgr::TIcon* Icons[11];
  };
  static const TFamily kSys = {{&sicSysBoolean, &sicSysShortCard, &sicSysCardinal, &sicSysLongCard, &sicSysShortInt,
                                &sicSysInteger, &sicSysLongInt, &sicSysShortReal, &sicSysReal, &sicSysBuffer,
                                &sicSysString}};
  static const TFamily kGlo = {{&sicGloBoolean, &sicGloShortCard, &sicGloCardinal, &sicGloLongCard, &sicGloShortInt,
                                &sicGloInteger, &sicGloLongInt, &sicGloShortReal, &sicGloReal, &sicGloBuffer,
                                &sicGloString}};
  static const TFamily kLoc = {{&sicLocBoolean, &sicLocShortCard, &sicLocCardinal, &sicLocLongCard, &sicLocShortInt,
                                &sicLocInteger, &sicLocLongInt, &sicLocShortReal, &sicLocReal, &sicLocBuffer,
                                &sicLocString}};
  int slot = -1;
  // The table order must follow the type codes: vtLongReal is 10 and vtBoolean is 2, so it takes
  // slot 8. Buffer and string lie outside this run and get fixed slots; other types have no icon.
  if (Type >= qk_def::vtBoolean && Type <= qk_def::vtLongReal)
    slot = int(Type - qk_def::vtBoolean);
  else if (Type == qk_def::vtBuffer)
    slot = 9;
  else if (Type == qk_def::vtString)
    slot = 10;
  if (slot < 0) return nullptr;
  const TFamily* family = &kLoc;
  // The system flag wins over the section. An element whose source section cannot be found is
  // shown as global.
  if (Kind & dkSystem) {
    family = &kSys;
  } else {
    CIdSection* s = nullptr;
    if (!GetSourceSection(s) || s == nullptr || (s->SectionKind & skGlobal)) family = &kGlo;
  }
  return *family->Icons[slot];
}

// --- Names -----------------------------------------------------------------------------------

void CDataElement::GetDisplayNameIndex(INT index, DWORD high, char* buf) {
  GetDisplayName(high, buf);
  if (!IsArray()) return;
  char number[32];
  // The longest text, [-2147483648], has 13 characters and fits with its zero.
  std::snprintf(number, sizeof number, "[%d]", index);
  rtbase::StrAppend(high, buf, DWORD(std::strlen(number)), number);
}

void CDataElement::GetDisplayNameIExpr(TExprTreeRecord* indexExpr, DWORD high, char* buf) {
  GetDisplayName(high, buf);
  if (!IsArray() || indexExpr == nullptr) return;
  AppendIndexExpression(this, indexExpr, high, buf);
}

void CDataElement::GetWriteName(DWORD flags, bool append, DWORD high, char* buf) {
  char name[kLongNameTextHigh + 1] = "";
  // The flag for "this" overrides the alias and long-name flags.
  if (flags & kWriteNameThis) {
    rtbase::StrAssign(kLongNameTextHigh, name, 4, "this");
  } else {
    CIdTreeElem* target = this;
    CIdTreeElem* alias = nullptr;
    // An element without an alias silently falls back to its own name.
    if ((flags & kWriteNameAlias) && HaveAlias(alias) && alias) target = alias;
    if (flags & kWriteNameLong)
      target->GetLongId(kLongNameTextHigh, name);
    else
      target->GetId(kLongNameTextHigh, name);
  }
  // The name is built in a local buffer first, so one path serves both for replacing and for
  // appending; the result is cut at the capacity of buf.
  if (append)
    rtbase::StrAppend(high, buf, kLongNameTextHigh, name);
  else
    rtbase::StrAssign(high, buf, kLongNameTextHigh, name);
}

TStr128_ CDataElement::GetWriteName2(DWORD flags) {
  // Returned by value, so the caller has no buffer to supply; the name is cut at the size of Text.
  TStr128_ s{};
  GetWriteName(flags, false, sizeof s.Text - 1, s.Text);
  return s;
}

void CDataElement::GetWriteNameIndex(DWORD flags, INT index, bool append, DWORD high, char* buf) {
  GetWriteName(flags, append, high, buf);
  if (!IsArray()) return;
  char number[32];
  std::snprintf(number, sizeof number, "[%u]", unsigned(index));
  rtbase::StrAppend(high, buf, DWORD(std::strlen(number)), number);
}

void CDataElement::GetWriteNameIExpr(DWORD flags, TExprTreeRecord* indexExpr, bool append, DWORD high, char* buf) {
  GetWriteName(flags, append, high, buf);
  // Without an index expression an array is written by its bare name.
  if (!IsArray() || indexExpr == nullptr) return;
  AppendIndexExpression(this, indexExpr, high, buf);
}

// --- Indexes ---------------------------------------------------------------------------------

bool CDataElement::CheckIndex(INT index, INT& result, void* caller, void* procedure) {
  if (IsValidIndex(index)) {
    result = index;
    return true;
  }
  char msg[kMessageHigh + 1] = "";
  // The error is logged and noted in the engine even if the index is clamped afterwards, so a true
  // answer does not mean that no error occurred.
  CreateArrayOutOfRangeMessage(kMessageHigh, msg, this, index, 0, caller, procedure);
  qk_main::AddLogError(qk_main::kLogRuntimeError, kMessageHigh, msg);
  CExpressionEngine* engine = PExpressionEngine;
  if (engine) engine->EvaluateError = qk_err::ecIndexOutOfRange;
  // Without an engine or without the clamp option the access fails and result is not written.
  if (engine == nullptr || !(engine->ExpressionExceptions & kClampIndexes)) return false;
  INT low = 0, high = 0;
  GetArrayRange(low, high);
  // With the range 0 to 9, index 12 becomes 9 and -3 becomes 0.
  result = index < low ? low : high;
  return true;
}

// --- Sequence numbers ---------------------------------------------------------------------------

namespace {

// The entry of index in a sequence block, or null (no block, index outside).
DWORD* SequenceEntry(CDataElement& e, std::uintptr_t block, bool whole, INT index) {
  if (block == 0) return nullptr;
  auto* entries = reinterpret_cast<DWORD*>(block);
  // Word 0 stands for the whole array, and index is not looked at.
  if (whole) return entries;
  INT low = 0, high = -1;
  e.GetArrayRange(low, high);
  if (index < low || index > high) return nullptr;
  // Items follow word 0, hence the + 1: with a lower bound of 5, index 7 is in word 3. The 64-bit
  // difference avoids overflow.
  return entries + (std::int64_t(index) - low + 1);
}

// A number is stored by the thread that changes the value and read by the
// connections' threads that send the changes: each one is read and written
// as one atomic word (relaxed: the value itself is ordered by its data
// area). The block of an array is made before any client connects.
void StoreNumber(DWORD& at, DWORD number) { std::atomic_ref<DWORD>(at).store(number, std::memory_order_relaxed); }
DWORD LoadNumber(DWORD& at) { return std::atomic_ref<DWORD>(at).load(std::memory_order_relaxed); }

void SetUpdate(CDataElement& e, std::uintptr_t& seq, INT index, DWORD number) {
  // A single element keeps its number in the word itself; only for an array is the word a block
  // address.
  if (!e.IsArray()) {
    std::atomic_ref<std::uintptr_t>(seq).store(number, std::memory_order_relaxed);
    return;
  }
  if (seq == 0) return;
  // An index outside the range changes no item entry, but the number of the whole array is still
  // raised below.
  if (DWORD* entry = SequenceEntry(e, seq, false, index)) StoreNumber(*entry, number);
  // Word 0 takes the latest number of any item, so a reader of the whole array needs only one
  // comparison.
  StoreNumber(*reinterpret_cast<DWORD*>(seq), number);
}

// True if the element changed after the reader's number: 7 against a stored 9 is an update, 9
// against 9 is not. With no block, or an index outside the range, the stored number counts as 0
// and the answer is false.
bool CheckUpdate(CDataElement& e, std::uintptr_t& seq, bool whole, INT index, DWORD number) {
  DWORD stored = 0;
  if (!e.IsArray()) {
    stored = DWORD(std::atomic_ref<std::uintptr_t>(seq).load(std::memory_order_relaxed));
  } else if (DWORD* entry = SequenceEntry(e, seq, whole, index)) {
    stored = LoadNumber(*entry);
  }
  return number < stored;
}

// The next change number of the element's section and, with an alias, of
// the alias's section, which is then the number stored.
DWORD NextChangeNumber(CDataElement& e) {
  // Stays 0 if no section is found; as no number is below 0, storing it reports no update.
  DWORD number = 0;
  if (CDataElementSection* s = e.DataSection()) number = ++s->ChangeCounter;
  CIdTreeElem* alias = nullptr;
  if (e.HaveAlias(alias) && alias) {
    CIdSection* as = nullptr;
    // DataSection prefers the alias too, so this can reach the same section and raise its counter
    // twice. The checks only compare order, so gaps in the numbers do no harm.
    if (alias->GetSourceSection(as))
      if (CDataElementSection* ds = as ? as->AsDataElementSection() : nullptr) number = ++ds->ChangeCounter;
  }
  return number;
}

}  // namespace

// Takes a fresh number for each change, while SetUpdateVSequenceNumber stores one the caller
// already has.
void CDataElement::IncVSequenceNumber(INT index) { SetUpdateVSequenceNumber(index, NextChangeNumber(*this)); }
void CDataElement::SetUpdateVSequenceNumber(INT index, DWORD number) { SetUpdate(*this, VSequence, index, number); }
bool CDataElement::CheckUpdateV(bool whole, INT index, DWORD number) {
  return CheckUpdate(*this, VSequence, whole, index, number);
}
bool CDataElement::CheckUpdateVIndex(bool whole, INT index, DWORD number) {
  // For a single element or the whole array the index has no meaning and is not checked, so no
  // range error is logged.
  if (!IsArray() || whole) return CheckUpdateV(true, 0, number);
  INT i = 0;
  // An index outside the range is logged and answers no update, unless the engine clamps it; then
  // the entry at the nearer end is compared.
  if (!CheckIndex(index, i, nullptr, nullptr)) return false;
  return CheckUpdateV(false, i, number);
}
// Draws on the same section counters as the V numbers, so one reader number can be compared with
// both.
void CDataElement::IncASequenceNumber(INT index) { SetUpdateASequenceNumber(index, NextChangeNumber(*this)); }
void CDataElement::SetUpdateASequenceNumber(INT index, DWORD number) { SetUpdate(*this, ASequence, index, number); }
bool CDataElement::CheckUpdateA(bool whole, INT index, DWORD number) {
  return CheckUpdate(*this, ASequence, whole, index, number);
}
bool CDataElement::CheckUpdateAIndex(bool whole, INT index, DWORD number) {
  if (!IsArray() || whole) return CheckUpdateA(true, 0, number);
  INT i = 0;
  if (!CheckIndex(index, i, nullptr, nullptr)) return false;
  return CheckUpdateA(false, i, number);
}

void CDataElement::StartRTTCountingInternal(DWORD bit) {
  const DWORD mask = 1u << bit;
  // StartRTTCounting is called only when the flag changes from clear to set, so repeated starts
  // count once. The argument is a bit number, not a mask.
  if (LoadRTFlags() & mask) return;
  SetRTFlags(mask);
  StartRTTCounting(bit);
}

void CDataElement::StopRTTCountingInternal(DWORD bit) {
  const DWORD mask = 1u << bit;
  // The counterpart: a stop without a preceding start does nothing, and the flag is already clear
  // when StopRTTCounting runs.
  if (!(LoadRTFlags() & mask)) return;
  ClearRTFlags(mask);
  StopRTTCounting(bit);
}

// --- Timing slots ---------------------------------------------------------------------------

DWORD CDataElement::GetInputTimeout(CDataElementSection* section) {
  if (section == nullptr) section = DataSection();
  // The section's common container decides for its members. The comparison with this keeps a
  // container from asking itself without end; it then uses the engine's default.
  if (section && section->CommonContainer && section->CommonContainer != this)
    return section->CommonContainer->GetInputTimeout(nullptr);
  return PExpressionEngine ? PExpressionEngine->DefaultInputTimeout : kUndefinedTime;
}

DWORD CDataElement::GetOutputTimeout(CDataElementSection* section) {
  if (section == nullptr) section = DataSection();
  // Follows the same path as the input time-out, with the output default at its end.
  if (section && section->CommonContainer && section->CommonContainer != this)
    return section->CommonContainer->GetOutputTimeout(nullptr);
  return PExpressionEngine ? PExpressionEngine->DefaultOutputTimeout : kUndefinedTime;
}

bool CDataElement::GetPeriod1(DWORD& period, DWORD&) {
  // The period is set even though the answer is false, so the caller does not read an
  // uninitialised one; the second argument is left alone.
  period = kUndefinedTime;
  return false;
}

bool CDataElement::GetPeriod2(DWORD& period, DWORD&) {
  period = kUndefinedTime;
  return false;
}

// Only elements with periods are scheduled; the base is never asked.
void CDataElement::SetNextTime1(TTime64) {}
void CDataElement::SetNextTime2(TTime64) {}
void CDataElement::IncrementNextTime1(TTime64, TTime64, TTime64&, bool) {}
void CDataElement::IncrementNextTime2(TTime64, TTime64, TTime64&, bool) {}

// --- Chains -----------------------------------------------------------------------------------

namespace {

// The link field of a chain kind, or null for a kind without one.
CIdTreeElem** ElementChainLink(CDataElement& e, DWORD chain) {
  // Activation and change share one link field, so an element can stand in only one of these two
  // chains at a time.
  switch (chain) {
    case dechActivate:
    case dechChange:
      return &e.PNextToActivateOrInitialize;
    case dechBackup:
      return &e.PNextInSectionToBackup;
    default:
      return nullptr;
  }
}

}  // namespace

bool CDataElement::IsChained(DWORD chain) {
  // Compares with the marker, not with null: null is the link of the last element, which is still
  // chained. The backup chain answers false here.
  return (chain == dechActivate || chain == dechChange) && PNextToActivateOrInitialize != kNotChained;
}

void CDataElement::SetChainNext(DWORD chain, CDataElement* next) {
  // The marker for elements is translated into the one the link field uses. A null next makes this
  // element the last, and an unknown chain is ignored.
  if (CIdTreeElem** link = ElementChainLink(*this, chain)) *link = next == kNotChainedElement ? kNotChained : next;
}

bool CDataElement::GetChainNext(DWORD chain, CDataElement*& next) {
  CIdTreeElem** link = ElementChainLink(*this, chain);
  // The end of the chain and an element outside it both answer false and leave next unwritten;
  // IsChained tells them apart for the activation and change chains.
  if (link == nullptr || *link == nullptr || *link == kNotChained) return false;
  // The cast relies on chains being filled through SetChainNext, which takes data elements only.
  next = static_cast<CDataElement*>(*link);
  return true;
}

// --- Value slots of the base ----------------------------------------------------------------

bool CDataElement::GetValueErrorString(DWORD, char*, qk_def::TValue&, INT) { return false; }

bool CDataElement::StoreValueErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index, DWORD mode,
                                         bool* changed, bool) {
  // The base makes no difference between storing and setting, and ignores the last argument.
  return SetValueErrorString(high, msg, value, index, mode, changed);
}

bool CDataElement::SetValueErrorString(DWORD, char*, const qk_def::TValue&, INT, DWORD, bool*) { return false; }

bool CDataElement::PeekValueErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index, bool) {
  // Peeking is an ordinary read here.
  return GetValueErrorString(high, msg, value, index);
}

// --- Texts --------------------------------------------------------------------------------------

void AppendSpaceAndName(DWORD high, char* buf, bool colon, bool space, bool paren, CDataElement* element, INT index,
                        DWORD attribute) {
  // The parts are appended in a fixed order, each on request: with space set, an array Tab and
  // index 12 give " Tab[12]".
  if (colon) rtbase::StrAppend(high, buf, 1, ":");
  if (space) rtbase::StrAppend(high, buf, 1, " ");
  if (paren) rtbase::StrAppend(high, buf, 1, "(");
  if (element) {
    // For an array this special index means all items and is shown as [*]. A single element goes
    // the other way, where its index is dropped.
    if (element->IsArray() && index == kWholeElement) {
      char name[kLongNameTextHigh + 1] = "";
      element->GetDisplayName(kLongNameTextHigh, name);
      rtbase::StrAppend(high, buf, kLongNameTextHigh, name);
      rtbase::StrAppend(high, buf, 3, "[*]");
    } else {
      char name[kDisplayIndexHigh + 1] = "";
      element->GetDisplayNameIndex(index, kDisplayIndexHigh, name);
      rtbase::StrAppend(high, buf, kDisplayIndexHigh, name);
    }
  }
  if (attribute != 0) AppendAttributeName(high, buf, attribute);
  if (paren) rtbase::StrAppend(high, buf, 1, ")");
}

void CreateArrayOutOfRangeMessage(DWORD high, char* buf, CDataElement* element, INT index, DWORD attribute,
                                  void* caller, void* procedure) {
  // Replaces whatever buf held; everything after this line appends.
  rtbase::StrAssign(high, buf, qk_err::High(qk_err_::_ArrayIndexOutOfRange), qk_err_::_ArrayIndexOutOfRange);
  AppendSpaceAndName(high, buf, false, true, false, element, index, attribute);
  if (caller == nullptr) return;
  // The caller must be an instrument, as the cast is not checked.
  auto* instrument = static_cast<qk_vinst::CInstrument*>(caller);
  rtbase::StrAppend(high, buf, 1, "(");
  rtbase::StrAppend(high, buf, sizeof instrument->Name.Text - 1, instrument->Name.Text);
  if (procedure) {
    char signature[kMessageHigh + 1] = "";
    if (instrument->GetProcedureSignature(procedure, kMessageHigh, signature)) {
      // The procedure's name is the part of the signature before '#': Run#1 for an instrument
      // Motor gives "(Motor.Run)". Without a '#' only the instrument is named.
      const int hash = rtbase::StrFindChar(kMessageHigh, signature, '#');
      if (hash >= 0) {
        signature[hash] = '\0';
        rtbase::StrAppend(high, buf, 1, ".");
        rtbase::StrAppend(high, buf, kDisplayIndexHigh, signature);
      }
    }
  }
  rtbase::StrAppend(high, buf, 1, ")");
}

}  // namespace qk_expr
