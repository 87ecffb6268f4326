// The instrument administrator: entries by name with their chains of
// instruments, receiver registration and the structure check, iteration,
// exception delivery; and the trees of instruments by name.
#include "qk_comp/administrator.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <mutex>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_messages.h"
#include "qk_err/codes.h"
#include "qk_expr/tree.h"
#include "qk_sys/scheduler.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_comp {

namespace {

using qk_vinst::CInstrument;

constexpr char kSelf[] = "self";
constexpr char kChildren[] = "children";
constexpr char kDot[] = ".";

// The process-wide table of entries by handle; slot 0 is never used, so
// that 0 stays an invalid handle.
std::mutex g_tableLock;
// The dummy element at index 0 makes the first handle 1. The table is shared by all
// administrators, so a handle taken by one of them can be resolved through another, and the
// entry's Administrator field tells whose it is.
std::vector<CInstrumentsTreeElem*> g_table(1, nullptr);
// Slots given back are reused, last one first, so a handle means its entry only as long as that
// entry lives; a later entry may get the same number.
std::vector<INT> g_freeSlots;

// Reuses a freed slot if there is one and otherwise grows the table. With the table at its initial
// size of 1, the push makes the size 2 and the handle returned is 1.
INT TakeHandle(CInstrumentsTreeElem* entry) {
  std::lock_guard<std::mutex> lock(g_tableLock);
  if (!g_freeSlots.empty()) {
    const INT h = g_freeSlots.back();
    g_freeSlots.pop_back();
    g_table[size_t(h)] = entry;
    return h;
  }
  g_table.push_back(entry);
  return INT(g_table.size() - 1);
}

// Zero and negative handles have no slot and are ignored. The test for a filled slot keeps a
// handle from landing twice on the free list, which would later give the same number to two
// entries.
void GiveBackHandle(INT handle) {
  if (handle <= 0) return;
  std::lock_guard<std::mutex> lock(g_tableLock);
  if (size_t(handle) < g_table.size() && g_table[size_t(handle)]) {
    g_table[size_t(handle)] = nullptr;
    g_freeSlots.push_back(handle);
  }
}

// A key element for searches: compares like an entry without instruments.
class CSearchEntry : public CInstrumentsTreeElem {};

// The copy holds at most limit characters plus the terminator. It comes from new[], so whoever
// takes it over must release it with delete[].
char* CopyName(DWORD high, const char* name, DWORD limit) {
  const DWORD n = std::min(rtbase::StrLength(high, name), limit);
  char* copy = new char[n + 1];
  std::memcpy(copy, name, n);
  copy[n] = '\0';
  return copy;
}

void Assign(DWORD high, char* buf, const char* text) {
  rtbase::StrAssign(high, buf, rtbase::StrLength(kQualifiedNameHigh, text), text);
}

// The entry after an entry (null after the last).
vtree::CAVLTreeElem* NextOf(vtree::CAVLTree& tree, vtree::CAVLTreeElem* e) {
  vtree::CAVLTreeElem* next = nullptr;
  tree.GetNext(e, next);
  return next;
}

// True if at least one of the given bits is set, so a combined mask asks for "either of these
// modes". Without a compiler no mode counts as set.
bool ModeHas(const CCompiler* compiler, DWORD bits) { return compiler && (compiler->Flags & bits) != 0; }

}  // namespace

// --- Entries ---------------------------------------------------------------------------------

const char* CInstrumentsTreeElem::Key() const {
  // The name of the first instrument in the chain takes precedence over NameText, which may
  // therefore be null while the chain is filled. An instrument's name must not change while its
  // entry is in the tree, because the order of the tree depends on it.
  if (First) return First->Instrument->Name.Text;
  return NameText ? NameText : "";
}

// The system flag is compared before the name, so system entries form a block ahead of all others,
// and a system and an ordinary entry of the same name are different keys. The cast needs the other
// element to be an entry too.
INT CInstrumentsTreeElem::Compare(vtree::CAVLTreeElem* other) {
  auto* o = static_cast<CInstrumentsTreeElem*>(other);
  const bool a = (Flags & efSystemInstrument) != 0, b = (o->Flags & efSystemInstrument) != 0;
  if (a != b) return a ? -1 : 1;
  const int c = std::strncmp(Key(), o->Key(), kQualifiedNameHigh);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Frees what the entry owns: its records with their receiver lists, the name if owned, the
// transmitter list and the handle. The instruments themselves are not deleted; the records just
// point to them.
void CInstrumentsTreeElem::Done() {
  for (TInstrumentRecord* r = First; r;) {
    TInstrumentRecord* next = r->Next;
    delete r->Receivers;
    delete r;
    r = next;
  }
  First = Last = nullptr;
  // A name that is not owned lives elsewhere, such as in the table of built-in receivers or in the
  // local buffer of a search, and must not be passed to delete[].
  if (!(Flags & efNameNotOwned)) delete[] NameText;
  NameText = nullptr;
  delete Transmitters;
  Transmitters = nullptr;
  GiveBackHandle(Handle);
  Handle = rhNone;
}

// The buffer is emptied first because the parts are appended. A qualified name takes the module of
// a remote entry if it has one, else the module of the entry's administrator; with neither, the
// plain name is given. For a module "M" and a key "Valve" the result is "M.Valve".
void CInstrumentsTreeElem::GetName(bool qualified, DWORD high, char* buf) {
  buf[0] = '\0';
  if (qualified) {
    IModuleLink* module = (Flags & efRemote) && Module ? Module : (Administrator ? Administrator->PSelfModule : nullptr);
    if (module) {
      module->GetModuleId(high, buf);
      rtbase::StrAppend(high, buf, 1, kDot);
    }
  }
  rtbase::StrAppend(high, buf, rtbase::StrLength(kQualifiedNameHigh, Key()), Key());
}

qk_expr::TStr128_ CInstrumentsTreeElem::GetName2(bool qualified) {
  qk_expr::TStr128_ r{};
  GetName(qualified, sizeof r.Text - 1, r.Text);
  return r;
}

// Counted afresh by walking the chain at each call; a name that is merely addressed gives 0.
DWORD CInstrumentsTreeElem::ChainLength() const {
  DWORD n = 0;
  for (const TInstrumentRecord* r = First; r; r = r->Next) ++n;
  return n;
}

// Gives null for zero and negative handles, for those beyond the table and for freed slots. The
// lock covers the lookup in the table, not the use of the entry returned.
CInstrumentsTreeElem* CInstrumentAdministrator::EntryOf(INT handle) {
  if (handle <= 0) return nullptr;
  std::lock_guard<std::mutex> lock(g_tableLock);
  return size_t(handle) < g_table.size() ? g_table[size_t(handle)] : nullptr;
}

CInstrumentAdministrator::~CInstrumentAdministrator() { DoneData(); }

// Searches first among ordinary entries and then among system ones, so an ordinary entry hides a
// system entry of the same name. The key lives on the stack and borrows the text buffer.
CInstrumentsTreeElem* CInstrumentAdministrator::FindEntry(DWORD high, const char* name) {
  CSearchEntry key;
  char text[kQualifiedNameHigh + 1];
  rtbase::StrAssign(kQualifiedNameHigh, text, high, name);
  key.NameText = text;
  // Marks the borrowed buffer as not owned, so that cleaning up the key would not delete[] stack
  // memory.
  key.Flags = efNameNotOwned;
  vtree::CAVLTreeElem* found = nullptr;
  if (!tree_.Find(&key, found)) {
    // System instruments sort apart.
    key.Flags |= efSystemInstrument;
    tree_.Find(&key, found);
  }
  key.NameText = nullptr;
  return static_cast<CInstrumentsTreeElem*>(found);
}

// Flags and name must be set before the insertion, since Compare reads both to place the entry.
// With owned false the pointer itself is kept, so the text must outlive the entry. Counting the
// entry in entries_ is left to the caller.
CInstrumentsTreeElem* CInstrumentAdministrator::NewEntry(DWORD high, const char* name, DWORD flags, bool owned) {
  auto* e = utilkit::StorageNew<CInstrumentsTreeElem>();
  e->Administrator = this;
  e->Flags = flags | (owned ? 0 : efNameNotOwned);
  e->NameText = owned ? CopyName(high, name, kQualifiedNameHigh) : const_cast<char*>(name);
  e->Handle = TakeHandle(e);
  tree_.Insert(e);
  return e;
}

// The cursors are cleared before the deletion, so an iteration standing on this entry simply ends
// at its next step.
void CInstrumentAdministrator::DisposeEntry(CInstrumentsTreeElem* entry) {
  // Iterations never keep an entry that is gone.
  if (iterEntry_ == entry) iterEntry_ = nullptr, iterRecord_ = nullptr;
  if (nameEntry_ == entry) nameEntry_ = nullptr, nameRecord_ = nullptr;
  if (transEntry_ == entry) transEntry_ = nullptr;
  tree_.Delete(entry);
}

// Runs in one of two phases: beforeCode adds the names of the data sections, beforeData the
// built-in receivers. Asking for both at once is an assertion failure, and with neither nothing
// happens.
void CInstrumentAdministrator::Init(bool beforeData, bool beforeCode) {
  if (beforeData && beforeCode) qk_expr::AssertionFailed("! BeforeData || ! BeforeCode");
  if (beforeCode) {
    AddDataSectionNames();
    return;
  }
  if (!beforeData) return;
  for (DWORD i = 0; i < std::size(kBuiltInReceivers); ++i) {
    const char* name = kBuiltInReceivers[i];
    // A name already present is left alone and not counted again.
    if (FindEntry(kInstrumentNameHigh, name)) continue;
    // The name points straight into the table of built-in receivers and is not copied. Each
    // receiver also gets a flag bit of its own by its place in that table: the one at index 2 gets
    // bit efSystemClassShift + 2.
    NewEntry(kInstrumentNameHigh, name, efNameNotOwned | efBuiltIn | (1u << (efSystemClassShift + i)), false);
    ++entries_;
    ++nonInstrumentEntries_;
  }
}

// Looks at the direct elements of the root section alone, without descending. Elements that are
// not sections, sections that do not act as data element sections and sections without a name are
// passed over.
void CInstrumentAdministrator::AddDataSectionNames() {
  if (!PCompiler) return;
  qk_expr::CIdSection& root = PCompiler->GlobalTree.RootSection;
  for (DWORD i = 0; i < root.NumberOfElements(); ++i) {
    auto* section = dynamic_cast<qk_expr::CIdSection*>(root.Slot(i));
    if (!section || !section->AsDataElementSection()) continue;
    char name[kInstrumentNameHigh + 1] = "";
    section->GetId(kInstrumentNameHigh, name);
    if (name[0] != '\0') AddSectionName(kInstrumentNameHigh, name);
  }
}

void CInstrumentAdministrator::AddSectionName(DWORD high, const char* name) {
  if (CInstrumentsTreeElem* e = FindEntry(high, name)) {
    // One entry serves for both uses of the name; it gets the flag in addition to what it has, and
    // the counters stay as they are.
    e->Flags |= efSection;
    return;
  }
  NewEntry(high, name, efSection, true);
  ++entries_;
  ++nonInstrumentEntries_;
}

void CInstrumentAdministrator::AddInstrument(CInstrument* instrument) {
  AddInstrumentInternal(instrument, kInstrumentEntry);
}

void CInstrumentAdministrator::AddSystemInstrument(CInstrument* instrument) {
  AddInstrumentInternal(instrument, kSystemInstrumentEntry);
}

// Finds the entry by name and handles three cases: no entry yet, an entry with a chain, and an
// entry that is only a name. The flags passed in apply to a new entry alone; an existing one keeps
// its system flag, and with it its place in the tree.
void CInstrumentAdministrator::AddInstrumentInternal(CInstrument* instrument, DWORD flags) {
  if (!instrument) return;
  auto* record = new TInstrumentRecord;
  record->Instrument = instrument;
  CInstrumentsTreeElem* e = FindEntry(kInstrumentNameHigh, instrument->Name.Text);
  if (!e) {
    e = utilkit::StorageNew<CInstrumentsTreeElem>();
    e->Administrator = this;
    e->Flags = flags;
    // The record has to be linked before the insertion, because this entry has no NameText and Key
    // reads the name from the first instrument.
    e->First = e->Last = record;
    e->Handle = TakeHandle(e);
    tree_.Insert(e);
  } else if (e->First) {
    // Instruments of the same name share one entry. The walk compares pointers, so a second
    // instrument with an equal name joins the end of the chain, while the same instrument given
    // twice leaves the chain unchanged.
    for (TInstrumentRecord* r = e->First; r; r = r->Next)
      if (r->Instrument == instrument) {
        delete record;
        return;  // registered at most once
      }
    e->Last->Next = record;
    e->Last = record;
  } else {
    // A name addressed (or built in) before its instrument was read: the
    // chain starts with this instrument; the key stays the same name.
    if (!(e->Flags & efNameNotOwned)) {
      // From here on Key takes the name from the instrument, so the owned copy is no longer
      // needed. A name that is not owned stays in place and serves again once the chain is empty.
      delete[] e->NameText;
      e->NameText = nullptr;
    }
    e->Flags |= efInstruments;
    e->First = e->Last = record;
  }
  // Each instrument counts, not each tree element: two instruments called "Valve" add 2 although
  // they share one entry.
  ++entries_;
}

// Looks up the entry by the instrument's current name and then the record by pointer. The entry is
// handed back even if the instrument is not in its chain, so callers must test the returned
// record.
TInstrumentRecord* CInstrumentAdministrator::RecordOf(CInstrument* instrument, CInstrumentsTreeElem*& entry) {
  entry = instrument ? FindEntry(kInstrumentNameHigh, instrument->Name.Text) : nullptr;
  if (!entry) return nullptr;
  for (TInstrumentRecord* r = entry->First; r; r = r->Next)
    if (r->Instrument == instrument) return r;
  return nullptr;
}

// An instrument that is not registered is ignored. The instrument must still be alive here, since
// its name is used for the lookup and may be copied as the new key of the entry.
void CInstrumentAdministrator::RemoveInstrument(CInstrument* instrument) {
  CInstrumentsTreeElem* entry = nullptr;
  TInstrumentRecord* record = RecordOf(instrument, entry);
  if (!record) return;
  // Its registrations in every entry go with it (its own entry's too).
  if (!(Flags & 1)) {
    vtree::CAVLTreeElem* it = nullptr;
    for (tree_.GetFirst(it); it; it = NextOf(tree_, it)) {
      auto* e = static_cast<CInstrumentsTreeElem*>(it);
      if (!e->Transmitters) continue;
      // Just the records go. An entry that loses its last transmitter this way stays in the tree,
      // and its handle stays valid.
      std::erase_if(*e->Transmitters, [&](const TTransmitterRecord& t) { return t.Caller == instrument; });
    }
  }
  // Unlink from the chain.
  TInstrumentRecord* prev = nullptr;
  // Stops with prev at the record before the one to remove, or null if it is the first; the
  // relinking below depends on that difference.
  for (TInstrumentRecord* r = entry->First; r != record; r = r->Next) prev = r;
  // Removing the instrument an iteration stands on ends that iteration: the next step finds no
  // record and returns false.
  if (iterRecord_ == record) iterEntry_ = nullptr, iterRecord_ = nullptr;
  if (nameRecord_ == record) nameEntry_ = nullptr, nameRecord_ = nullptr;
  // The receiver list belongs to the record and is deleted with it below, so the cursor must let
  // go of it first.
  if (recvInstrument_ == record) recvInstrument_ = nullptr, recvList_ = nullptr;
  if (prev)
    prev->Next = record->Next;
  else
    entry->First = record->Next;
  // With prev null the chain had a single record, and First and Last both become null.
  if (entry->Last == record) entry->Last = prev;
  --entries_;
  delete record->Receivers;
  delete record;
  // The remaining instruments carry the same name, so the key is unchanged and the entry can stay
  // where it is.
  if (entry->First) return;
  entry->Flags &= ~efInstruments;
  // Built-in and section names stay; any other name stays only for those
  // who address it, holding a copy of the name.
  if (entry->Flags & (efNameNotOwned | efBuiltIn | efSection)) {
    // An entry whose owned name was released when its chain began needs a copy again; one with a
    // name that is not owned still has it.
    if (!entry->NameText) entry->NameText = CopyName(kInstrumentNameHigh, instrument->Name.Text, kInstrumentNameHigh);
    return;
  }
  // The key must stay the same while the entry is in the tree, also on its
  // way out of it.
  entry->NameText = CopyName(kInstrumentNameHigh, instrument->Name.Text, kInstrumentNameHigh);
  // If somebody still addresses the name, the entry keeps its handle, and an instrument of that
  // name added later joins this same entry.
  if (!entry->Transmitters || entry->Transmitters->empty()) DisposeEntry(entry);
}

// The cursors are cleared before the tree goes, as they point into it. Bit 1 is set for the time
// of the disposal, and afterwards the administrator is empty with its counters at 0.
void CInstrumentAdministrator::DoneData() {
  Flags |= 1;
  iterEntry_ = nameEntry_ = transEntry_ = nullptr;
  iterRecord_ = nameRecord_ = recvInstrument_ = nullptr;
  recvList_ = nullptr;
  tree_.DisposeTree();
  entries_ = nonInstrumentEntries_ = 0;
  Flags &= ~1u;
}

// --- Iteration ---------------------------------------------------------------------------------

namespace {

// Limits the iteration to names that have instruments. An instrument filed under a built-in name
// is left out, because such an entry keeps efNameNotOwned.
bool IsInstrumentEntry(const CInstrumentsTreeElem* e) {
  return e->First && (e->Flags & efInstruments) && !(e->Flags & efNameNotOwned);
}

}  // namespace

// Starts the one iteration cursor that GetNext and Find share, so two iterations over the same
// administrator cannot be nested. The order is that of the tree, and the output is left untouched
// if there is no instrument.
bool CInstrumentAdministrator::GetFirst(CInstrument*& instrument) {
  vtree::CAVLTreeElem* it = nullptr;
  iterEntry_ = nullptr;
  iterRecord_ = nullptr;
  if (!tree_.GetFirst(it)) return false;
  for (; it; it = NextOf(tree_, it)) {
    auto* e = static_cast<CInstrumentsTreeElem*>(it);
    if (IsInstrumentEntry(e)) {
      iterEntry_ = e;
      iterRecord_ = e->First;
      instrument = e->First->Instrument;
      return true;
    }
  }
  return false;
}

bool CInstrumentAdministrator::GetNext(CInstrument*& instrument) {
  if (!iterEntry_ || !iterRecord_) return false;
  // The rest of a chain comes before the next entry. With two instruments named "A" and one named
  // "B", the calls give the first A, the second A, then B.
  if (iterRecord_->Next) {
    iterRecord_ = iterRecord_->Next;
    instrument = iterRecord_->Instrument;
    return true;
  }
  vtree::CAVLTreeElem* it = iterEntry_;
  while ((it = NextOf(tree_, it)) != nullptr) {
    auto* e = static_cast<CInstrumentsTreeElem*>(it);
    if (IsInstrumentEntry(e)) {
      iterEntry_ = e;
      iterRecord_ = e->First;
      instrument = e->First->Instrument;
      return true;
    }
  }
  iterEntry_ = nullptr;
  iterRecord_ = nullptr;
  return false;
}

// Also sets the iteration cursor, so a following GetNext goes on after this instrument. Holds
// makes the same test without moving the cursor.
bool CInstrumentAdministrator::Find(CInstrument* instrument) {
  CInstrumentsTreeElem* e = nullptr;
  TInstrumentRecord* r = RecordOf(instrument, e);
  if (!r) return false;
  iterEntry_ = e;
  iterRecord_ = r;
  return true;
}

bool CInstrumentAdministrator::Holds(CInstrument* instrument) {
  CInstrumentsTreeElem* e = nullptr;
  return RecordOf(instrument, e) != nullptr;
}

// --- Handles -------------------------------------------------------------------------------------

bool CInstrumentAdministrator::GetReceiverHandle(DWORD high, const char* name, bool instrumentsOnly, INT& handle) {
  // The two reserved words are tested before the tree, so an instrument with one of these names
  // cannot be reached by name here. The sizes leave out the terminator: 4 characters for "self", 8
  // for "children".
  if (rtbase::StrEqual(high, name, sizeof kSelf - 1, kSelf)) {
    handle = rhSelf;
    return true;
  }
  if (rtbase::StrEqual(high, name, sizeof kChildren - 1, kChildren)) {
    handle = rhChildren;
    return true;
  }
  CInstrumentsTreeElem* e = FindEntry(high, name);
  if (!e) return false;
  // An entry may exist just because somebody addressed the name. With instrumentsOnly such an
  // entry counts as not found, whereas built-in and section names are accepted without an
  // instrument.
  if (instrumentsOnly && !e->First && !(e->Flags & (efInstruments | efBuiltIn | efSection))) return false;
  handle = e->Handle;
  return true;
}

void CInstrumentAdministrator::GetReceiverName(INT handle, DWORD high, char* buf) {
  switch (handle) {
    case rhSelf:
      Assign(high, buf, kSelf);
      return;
    case rhChildren:
      Assign(high, buf, kChildren);
      return;
    case rhEmpty:
    case rhNone:
      Assign(high, buf, "");
      return;
    default:
      break;
  }
  CInstrumentsTreeElem* e = EntryOf(handle);
  // A handle without an entry gives an empty name, just like the two special handles above.
  rtbase::StrAssign(high, buf, e ? rtbase::StrLength(kInstrumentNameHigh, e->Key()) : 0, e ? e->Key() : "");
}

DWORD CInstrumentAdministrator::GetReceiverKind(INT handle) {
  switch (handle) {
    case rhNone:
      return rkNone;
    case rhSelf:
      return rkSelf;
    case rhEmpty:
      return rkEmpty;
    case rhChildren:
      return rkChildren;
    default:
      break;
  }
  CInstrumentsTreeElem* e = EntryOf(handle);
  if (!e) return rkNone;
  // The order of the tests decides when several flags are set: remote goes before built-in,
  // built-in before section. Everything else is reported as an instrument, even a name that has
  // none so far.
  if (e->Flags & efRemote) return rkRemote;
  if (e->Flags & efBuiltIn) return rkBuiltIn;
  if (e->Flags & efSection) return rkSection;
  return rkInstrument;
}

CInstrument* CInstrumentAdministrator::GetInstrument(INT handle, CInstrument* caller, bool remember) {
  DWORD count = 0;
  return GetInstrumentAndCountInternal(handle, caller, remember, count);
}

CInstrument* CInstrumentAdministrator::GetInstrumentAndCountInternal(INT handle, CInstrument* caller, bool remember,
                                                                      DWORD& count) {
  // Stays 1 for the special handles and for remote, built-in and section receivers, even where the
  // result is null. Entries with instruments give the length of their chain, and unknown or merely
  // addressed names give 0.
  count = 1;
  // Targets that do not implement the interface are silently passed over.
  auto setReceiver = [](CInstrument* target, INT h) {
    if (auto* r = dynamic_cast<qk_vinst::IAddressedReceiver*>(target)) r->SetCurrentReceiver(h);
  };
  auto rememberIn = [&](CInstrument* target, INT h) {
    if (remember && target && (target->InstrumentOptions & qk_vinst::ioRemembersReceiver)) setReceiver(target, h);
  };
  if (handle == rhChildren) {
    // Here the handle is passed on without looking at ioRemembersReceiver, unlike for self, the
    // system and the scheduler.
    if (remember && caller) setReceiver(caller, rhChildren);
    return caller;
  }
  if (handle == rhSelf || handle == rhEmpty) {
    rememberIn(caller, handle);
    return caller;
  }
  CInstrumentsTreeElem* e = EntryOf(handle);
  if (!e) {
    count = 0;
    return nullptr;
  }
  if (e->Flags & efRemote) {
    CInstrument* handler = e->Module ? e->Module->GetCallHandler() : nullptr;
    if (remember && handler) setReceiver(handler, handle);
    return handler;
  }
  // Real instruments take precedence over a built-in or section role of the same name. The first
  // one is returned, and a count above 1 tells the caller that the name is ambiguous.
  if (e->First) {
    count = e->ChainLength();
    return e->First->Instrument;
  }
  if (e->Flags & efBuiltIn) {
    // The entry may belong to another administrator, as handles are process-wide, so its owner's
    // system instrument is used; the scheduler below is found in the same way.
    CInstrument* system = e->Administrator->PSystem;
    rememberIn(system, handle);
    return system;
  }
  if (e->Flags & efSection) {
    CCompiler* compiler = e->Administrator->PCompiler;
    CInstrument* scheduler = compiler ? compiler->PScheduler : nullptr;
    rememberIn(scheduler, handle);
    return scheduler;
  }
  count = 0;
  return nullptr;
}

// No caller is passed, so "self" and "children" resolve to their handles but yield null.
CInstrument* CInstrumentAdministrator::GetInstrumentByName(DWORD high, const char* name) {
  INT h = rhNone;
  if (!GetReceiverHandle(high, name, true, h)) return nullptr;
  return GetInstrument(h, nullptr, false);
}

// Uses the name cursor, which the receiver iteration moves as well; the two must not be
// interleaved on one administrator.
bool CInstrumentAdministrator::GetFirstInstrumentByName(DWORD high, const char* name, CInstrument*& instrument) {
  nameEntry_ = FindEntry(high, name);
  nameRecord_ = nameEntry_ ? nameEntry_->First : nullptr;
  if (!nameRecord_) return false;
  instrument = nameRecord_->Instrument;
  return true;
}

bool CInstrumentAdministrator::GetNextInstrumentByName(CInstrument*& instrument) {
  if (!nameRecord_ || !nameRecord_->Next) {
    nameRecord_ = nullptr;
    return false;
  }
  nameRecord_ = nameRecord_->Next;
  instrument = nameRecord_->Instrument;
  return true;
}

DWORD CInstrumentAdministrator::GetNumberOfInstrumentsOfName(DWORD high, const char* name) {
  CInstrumentsTreeElem* e = FindEntry(high, name);
  return e ? e->ChainLength() : 0;
}

// --- Receivers and transmitters --------------------------------------------------------------

DWORD CInstrumentAdministrator::RegisterReceiver(void* element, CInstrument* caller, DWORD callerNameHigh,
                                                 const char* callerName, INT sourceOffset, IModuleLink* module,
                                                 DWORD nameHigh, const char* name, bool isCall, bool secondFlag,
                                                 INT& handle) {
  (void)element;
  if (rtbase::StrEqual(nameHigh, name, sizeof kSelf - 1, kSelf)) {
    handle = rhSelf;
    // Leaves a mark on the caller that it addresses itself; no entry or transmitter record is made
    // for the two reserved words.
    if (caller) caller->StateFlags |= qk_vinst::sfCallsItself;
    return 0;
  }
  if (rtbase::StrEqual(nameHigh, name, sizeof kChildren - 1, kChildren)) {
    handle = rhChildren;
    return 0;
  }
  CInstrumentAdministrator* where = this;
  char lookup[kQualifiedNameHigh + 1] = "";
  rtbase::StrAssign(kQualifiedNameHigh, lookup, nameHigh, name);
  const bool runBuild = ModeHas(PCompiler, kModeRunBuild);
  // In a run build the name is looked up unqualified in the module's own administrator. Otherwise,
  // or if the module has none, this administrator files it under the qualified name: "Valve" in
  // module "M" becomes "M.Valve".
  if (module) {
    if (runBuild && module->GetAdministrator()) {
      where = module->GetAdministrator();
    } else {
      module->GetModuleId(kQualifiedNameHigh, lookup);
      rtbase::StrAppend(kQualifiedNameHigh, lookup, 1, kDot);
      rtbase::StrAppend(kQualifiedNameHigh, lookup, rtbase::StrLength(nameHigh, name), name);
    }
  }
  CInstrumentsTreeElem* e = where->FindEntry(kQualifiedNameHigh, lookup);
  // In strict mode an unknown name is an error at once, with handle left unset. Otherwise an entry
  // without instruments is made, so that a receiver can be addressed before it is read;
  // CheckStructures later reports those still missing.
  if (!e) {
    if (ModeHas(PCompiler, kModeStrictReceivers))
      return isCall ? qk_err::ecUnknownCalledInstrument : qk_err::ecUnknownMessageReceiver;
    e = where->NewEntry(kQualifiedNameHigh, lookup, module ? efRemote : 0, true);
    if (module && runBuild) e->Module = module;
  }
  // Either of the two modes suppresses the record. Otherwise each registration adds one, without
  // merging, so that CheckStructures can report every place in the source by its own offset.
  if (!ModeHas(PCompiler, kModeStrictReceivers | kModeNoTransmitters)) {
    if (!e->Transmitters) e->Transmitters = new std::vector<TTransmitterRecord>;
    TTransmitterRecord t;
    t.Caller = caller;
    const char* n = caller ? caller->Name.Text : callerName;
    rtbase::StrAssign(kInstrumentNameHigh, t.Name, caller ? kInstrumentNameHigh : callerNameHigh, n ? n : "");
    // The entry may lie in another administrator; its check needs to know where the caller came
    // from to put the module in front of the name.
    t.Registrar = this;
    t.SourceOffset = sourceOffset;
    if (isCall) {
      e->Flags |= efCalled;
      t.Flags = trCall;
    } else {
      e->Flags |= efReceivesExceptions;
      t.Flags = trException;
    }
    if (secondFlag) {
      e->Flags |= efSecondFlag;
      t.Flags |= trSecondFlag;
    }
    e->Transmitters->push_back(t);
  }
  handle = e->Handle;
  // The reverse direction is kept on the caller's own record, so the caller must already have been
  // added to this administrator. Equal receivers are merged by handle and kind: two calls and one
  // exception to the same handle give two records, with counts 2 and 1.
  if (ModeHas(PCompiler, kModeKeepStructures) && caller) {
    CInstrumentsTreeElem* own = nullptr;
    if (TInstrumentRecord* r = RecordOf(caller, own)) {
      if (!r->Receivers) r->Receivers = new std::vector<TReceiverRecord>;
      bool counted = false;
      for (TReceiverRecord& rr : *r->Receivers)
        if (rr.Handle == handle && rr.IsCall == isCall) {
          ++rr.Count;
          counted = true;
          break;
        }
      if (!counted) r->Receivers->push_back({handle, 1, isCall});
    }
  }
  return 0;
}

// Has an effect just for a remote entry with a module, where the result of AddMethod is passed on;
// other handles give 0. The receiver must be set before the method is added, since AddMethod gets
// nothing but the name.
DWORD CInstrumentAdministrator::RegisterCalledMethod(INT handle, DWORD high, const char* name) {
  if (handle == rhNone) {
    qk_expr::AssertionFailed("Handle <> -1");
    return 0;
  }
  CInstrumentsTreeElem* e = EntryOf(handle);
  if (e && (e->Flags & efRemote) && e->Module) {
    e->Flags |= efRemoteMethods;
    // The module's call handler files the method under the instrument it
    // is addressed to.
    if (auto* addressed = dynamic_cast<qk_vinst::IAddressedReceiver*>(e->Module->GetCallHandler()))
      addressed->SetCurrentReceiver(handle);
    return e->Module->AddMethod(high, name);
  }
  return 0;
}

// Fills in the receiver at recvIndex_ and places the name cursor on its chain, from where
// GetNextReceiver goes on. The name is qualified if the entry belongs to another administrator;
// the receiver is null if the name has no instrument.
void CInstrumentAdministrator::GiveReceiver(DWORD high, char* name, CInstrument*& receiver) {
  const TReceiverRecord& rr = (*recvList_)[recvIndex_];
  CInstrumentsTreeElem* e = EntryOf(rr.Handle);
  receiver = e && e->First ? e->First->Instrument : nullptr;
  nameRecord_ = e ? e->First : nullptr;
  nameEntry_ = e;
  if (e) e->GetName(e->Administrator != this, high, name);
  else
    Assign(high, name, "");
}

// Walks the receivers recorded by RegisterReceiver, so it finds nothing for callers registered
// without kModeKeepStructures.
bool CInstrumentAdministrator::GetFirstReceiver(CInstrument* instrument, CInstrument*& receiver, DWORD high,
                                                char* name, DWORD& count, bool& isCall, bool& newEntry) {
  CInstrumentsTreeElem* own = nullptr;
  TInstrumentRecord* r = RecordOf(instrument, own);
  if (!r || !r->Receivers || r->Receivers->empty()) return false;
  recvInstrument_ = r;
  recvList_ = r->Receivers;
  recvIndex_ = 0;
  GiveReceiver(high, name, receiver);
  count = (*recvList_)[0].Count;
  isCall = (*recvList_)[0].IsCall;
  newEntry = true;
  return true;
}

bool CInstrumentAdministrator::GetNextReceiver(CInstrument*& receiver, DWORD high, char* name, DWORD& count,
                                               bool& isCall, bool& newEntry) {
  if (!recvList_) return false;
  // Further instruments of the same name come before the next record. They are marked by newEntry
  // false, and count and isCall are left untouched, so the caller must keep the values of the step
  // before.
  if (nameRecord_ && nameRecord_->Next) {
    nameRecord_ = nameRecord_->Next;
    receiver = nameRecord_->Instrument;
    if (nameEntry_) nameEntry_->GetName(nameEntry_->Administrator != this, high, name);
    newEntry = false;
    return true;
  }
  if (++recvIndex_ >= recvList_->size()) {
    recvList_ = nullptr;
    return false;
  }
  GiveReceiver(high, name, receiver);
  count = (*recvList_)[recvIndex_].Count;
  isCall = (*recvList_)[recvIndex_].IsCall;
  newEntry = true;
  return true;
}

// Only sets the cursor and lets GetNextTransmitter do the rest, so an unknown instrument and one
// that nobody addresses both end at once with false.
bool CInstrumentAdministrator::GetFirstTransmitter(CInstrument* instrument, CInstrument*& transmitter, DWORD high,
                                                   char* name, bool& isCall) {
  transEntry_ = instrument ? FindEntry(kInstrumentNameHigh, instrument->Name.Text) : nullptr;
  transIndex_ = 0;
  return GetNextTransmitter(transmitter, high, name, isCall);
}

bool CInstrumentAdministrator::GetNextTransmitter(CInstrument*& transmitter, DWORD high, char* name, bool& isCall) {
  if (!transEntry_ || !transEntry_->Transmitters || transIndex_ >= transEntry_->Transmitters->size()) {
    transEntry_ = nullptr;
    return false;
  }
  const TTransmitterRecord& t = (*transEntry_->Transmitters)[transIndex_++];
  // May be null if the registration was made with a name but no instrument; the name is then the
  // one to rely on.
  transmitter = t.Caller;
  rtbase::StrAssign(high, name, kInstrumentNameHigh, t.Name);
  isCall = (t.Flags & trCall) != 0;
  return true;
}

// Goes through all entries that somebody addresses and reports each offending registration to the
// compiler. The findings are in the compile errors and not in the result, which is true in every
// case.
bool CInstrumentAdministrator::CheckStructures() {
  if (!PCompiler) return true;
  const bool runBuild = ModeHas(PCompiler, kModeRunBuild);
  auto report = [&](const TTransmitterRecord& t, DWORD high, const char* text) {
    char title[kQualifiedNameHigh + 1] = "";
    // Registrations made by another administrator get its module name in front, such as "M.Pump",
    // to tell them from local ones.
    if (t.Registrar != this && t.Registrar && t.Registrar->PSelfModule) {
      t.Registrar->PSelfModule->GetModuleId(kQualifiedNameHigh, title);
      rtbase::StrAppend(kQualifiedNameHigh, title, 1, kDot);
    }
    rtbase::StrAppend(kQualifiedNameHigh, title, kInstrumentNameHigh, t.Name);
    PCompiler->AddCompileError(t.SourceOffset, kQualifiedNameHigh, title, high, text);
  };
  vtree::CAVLTreeElem* it = nullptr;
  for (tree_.GetFirst(it); it; it = NextOf(tree_, it)) {
    auto* e = static_cast<CInstrumentsTreeElem*>(it);
    if (!e->Transmitters) continue;
    const bool ordinary = !(e->Flags & (efNameNotOwned | efBuiltIn | efSection));
    // Several instruments under one name are a problem for calls alone, which need a single
    // target. Exceptions may go to such a name, as ActivateChain reaches every instrument of the
    // chain.
    if (ordinary && e->First && e->First->Next) {
      for (const TTransmitterRecord& t : *e->Transmitters)
        if (t.Flags & trCall)
          report(t, qk_err::High(qk_comp_::_Ambiguous_called_instrument), qk_comp_::_Ambiguous_called_instrument);
    } else if (ordinary && !e->First && (runBuild || !(e->Flags & efRemote))) {
      // Nobody has this name. Outside a run build, remote entries are exempt from the test,
      // because they stand for instruments of another module.
      for (const TTransmitterRecord& t : *e->Transmitters) {
        if (t.Flags & trException)
          report(t, qk_err::High(qk_err_::_ecUnknownMessageReceiver), qk_err_::_ecUnknownMessageReceiver);
        else if (t.Flags & trCall)
          report(t, qk_err::High(qk_comp_::_Called_instrument_missing), qk_comp_::_Called_instrument_missing);
      }
    } else if ((e->Flags & (efBuiltIn | efSection)) && (e->Flags & efReceivesExceptions)) {
      // Built-in and section names can be called but not activated, so just the exception records
      // are reported.
      for (const TTransmitterRecord& t : *e->Transmitters)
        if (t.Flags & trException)
          report(t, qk_err::High(qk_comp_::_Cannot_activate_by_exceptions), qk_comp_::_Cannot_activate_by_exceptions);
    }
  }
  return true;
}

// --- Run time ----------------------------------------------------------------------------------

void CInstrumentAdministrator::Synchronize() {
  if (PKernel) PKernel->EnterActivationLock();
}

// Counterpart of Synchronize. The kernel is woken after the activation lock has been released, not
// while it is held.
void CInstrumentAdministrator::Leave(bool wake) {
  if (!PKernel) return;
  PKernel->LeaveActivationLock();
  if (wake) PKernel->WakeUp();
}

void CInstrumentAdministrator::ActivateChain(CInstrumentsTreeElem* entry, DWORD reasons, DWORD delayMs,
                                             bool locked) {
  // The lock is taken here if the caller does not hold it and there are at least two instruments,
  // so that the whole chain is activated under one hold of the lock. For a single instrument the
  // locked flag is passed through as false. An empty chain does nothing.
  const bool lockHere = !locked && entry->First && entry->First->Next;
  if (lockHere) Synchronize();
  for (TInstrumentRecord* r = entry->First; r; r = r->Next)
    Exception(rhSelf, r->Instrument, reasons, delayMs, locked || lockHere);
  if (lockHere) Leave(true);
}

// Ends in one activation by runtime index for each instrument concerned. Named receivers go
// through ActivateChain, which comes back here with rhSelf, and groups do the same for each
// member.
void CInstrumentAdministrator::Exception(INT handle, CInstrument* self, DWORD reasons, DWORD delayMs, bool locked) {
  if (handle == 0) {
    qk_expr::AssertionFailed("Handle <> 0");
    return;
  }
  if (handle == rhChildren) {
    if (self == nullptr) {
      qk_expr::AssertionFailed("PSelf != 0");
      return;
    }
    auto* group = dynamic_cast<qk_vinst::IInstrumentGroup*>(self);
    if (!group) return;
    CInstrument* member = nullptr;
    // An empty group is left before StartSendingExceptions, so the start and stop calls always
    // enclose at least one member.
    if (!group->GetMember(0, member)) return;
    group->StartSendingExceptions();
    // Members get a delay of 0 whatever delayMs says, and locked is passed as true.
    for (DWORD i = 0; group->GetMember(i, member); ++i) Exception(rhSelf, member, reasons, 0, true);
    group->StopSendingExceptions();
    return;
  }
  if (handle == rhSelf || handle == rhEmpty) {
    if (self == nullptr) {
      qk_expr::AssertionFailed("PSelf != 0");
      return;
    }
    if (!PKernel) return;
    // A delay of 0 means activation at once. The instrument is addressed by its RuntimeIndex,
    // which must therefore be set before exceptions are sent.
    if (delayMs)
      PKernel->ActivateInstrumentAfter(self->RuntimeIndex, delayMs, reasons, locked);
    else
      PKernel->ActivateInstrument(self->RuntimeIndex, reasons, locked);
    return;
  }
  CInstrumentsTreeElem* e = EntryOf(handle);
  if (!e) return;
  // The administrator that owns the entry does the activation with its own kernel. A null self is
  // enough there, because the handle is a real entry and ActivateChain supplies each instrument
  // itself. The call is forwarded once at most, as the owner then matches.
  if (e->Administrator != this) {
    e->Administrator->Exception(handle, nullptr, reasons, delayMs, locked);
    return;
  }
  ActivateChain(e, reasons, delayMs, locked);
}

// --- Instruments by name ---------------------------------------------------------------------

namespace {

// A key that compares by a given name.
class CInstrumentIdSearch : public CInstrumentIdTreeElem {
 public:
  // Borrowed from the searcher, whose buffer must live until the search is over.
  const char* Name = "";
};

// A search key has no instrument to read a name from, so its type has to be tested before
// Instrument is used.
const char* NameOf(vtree::CAVLTreeElem* e) {
  if (auto* s = dynamic_cast<CInstrumentIdSearch*>(e)) return s->Name;
  return static_cast<CInstrumentIdTreeElem*>(e)->Instrument->Name.Text;
}

}  // namespace

INT CInstrumentIdTreeElem::Compare(vtree::CAVLTreeElem* other) {
  const int c = std::strncmp(NameOf(this), NameOf(other), kInstrumentNameHigh);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The first instrument of a name stays and later ones are ignored, so the tree holds one element
// per name, unlike the administrator with its chains. The instrument must not be null.
void CInstrumentsIdTree::Add(CInstrument* instrument) {
  CInstrumentIdTreeElem* existing = nullptr;
  if (SearchIdElement(kInstrumentNameHigh, instrument->Name.Text, existing)) return;
  auto* e = utilkit::StorageNew<CInstrumentIdTreeElem>();
  e->Instrument = instrument;
  Insert(e);
}

// On success the element handed out still belongs to the tree; on failure the output is not
// changed. The key and its text live on the stack just for the search.
bool CInstrumentsIdTree::SearchIdElement(DWORD high, const char* name, CInstrumentIdTreeElem*& element) {
  CInstrumentIdSearch key;
  char text[kInstrumentNameHigh + 1];
  rtbase::StrAssign(kInstrumentNameHigh, text, high, name);
  key.Name = text;
  vtree::CAVLTreeElem* found = nullptr;
  if (!Find(&key, found) || !found) return false;
  element = static_cast<CInstrumentIdTreeElem*>(found);
  return true;
}

bool CInstrumentsIdTree::SearchIdInstrument(DWORD high, const char* name, CInstrument*& instrument) {
  CInstrumentIdTreeElem* e = nullptr;
  if (!SearchIdElement(high, name, e)) return false;
  instrument = e->Instrument;
  return true;
}

}  // namespace qk_comp
