// The display-list manager, the pick-name counter and the instruments
// waiting for the mouse release.
#include "qk_3d/managers.h"

#include <GL/gl.h>

#include <cstring>

#include "glview/group.h"
#include "qk_3d/instrument.h"
#include "qkgl/wgl.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace qk_3d {

namespace {

// Three-way order in the form the tree's Compare expects: Order(2, 5) is -1, Order(5, 2) is 1,
// equal values give 0.
template <class T>
qk::INT Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

std::uint64_t CurrentContext() {
  // Gives 0 when no GL context is current on the calling thread.
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(w32::wglGetCurrentContext()));
}

}  // namespace

// --- Display lists -------------------------------------------------------------------------------------------

qk::INT CDisplayListElem::Compare(vtree::CAVLTreeElem* other) {
  const auto* o = static_cast<const CDisplayListElem*>(other);
  // The context is compared first, because a list number has a meaning only within its context.
  if (const qk::INT c = Order(Context, o->Context)) return c;
  // Id fills the upper 32 bits and ClassIndex the lower, so one comparison orders by Id and then
  // by class: Id 2 with class 5 becomes 0x200000005 and sorts after any class of Id 1.
  const std::uint64_t mine = (std::uint64_t{Id} << 32) | static_cast<std::uint32_t>(ClassIndex);
  const std::uint64_t theirs = (std::uint64_t{o->Id} << 32) | static_cast<std::uint32_t>(o->ClassIndex);
  if (const qk::INT c = Order(mine, theirs)) return c;
  // Instruments of one class but of different size get separate entries.
  if (const qk::INT c = Order(Space.x, o->Space.x)) return c;
  if (const qk::INT c = Order(Space.y, o->Space.y)) return c;
  return Order(Space.z, o->Space.z);
}

void CDisplayListManager::MakeKey(C3DInstrument* instrument, qk::DWORD id, CDisplayListElem& key) const {
  // A shared entry takes neutral class and space values, so any instrument in the same context
  // finds it. Otherwise the lists are shared only among instruments of the same class and size.
  if (shared_ || instrument == nullptr) {
    key.ClassIndex = kSharedClassIndex;
    key.Space = glview::TVertex{0, 0, 0};
  } else {
    key.ClassIndex = instrument->ClassHandle;
    key.Space = instrument->Space;
  }
  key.Id = id;
  // The key belongs to the context that is current now, so callers must have made theirs current.
  key.Context = CurrentContext();
}

qk::DWORD CDisplayListManager::CreateSetOfFontDisplayLists(C3DInstrument* instrument, qk::DWORD id, qk::DWORD count,
                                                           bool* created, qk::DWORD* countOut, TGMF** metricsOut) {
  CDisplayListElem key;
  MakeKey(instrument, id, key);
  vtree::CAVLTreeElem* found = nullptr;
  // A known key costs one more reference and no GL call. The caller learns through created that
  // the lists are already filled, and countOut reports the stored size, not the one asked for.
  if (entries_.Find(&key, found) && found != nullptr) {
    auto* e = static_cast<CDisplayListElem*>(found);
    ++e->References;
    *created = false;
    if (countOut != nullptr) *countOut = e->Count;
    if (metricsOut != nullptr) *metricsOut = e->GlyphMetrics;
    return e->ListBase;
  }
  auto* e = utilkit::StorageNew<CDisplayListElem>();
  e->ClassIndex = key.ClassIndex;
  e->Id = key.Id;
  e->Context = key.Context;
  e->Space = key.Space;
  e->ListBase = glGenLists(GLsizei(count));
  e->Count = count;
  // Glyph metrics exist only for font sets and start zeroed. The entry owns the array, so a
  // pointer handed out is valid until FreeLists runs.
  e->GlyphMetrics = fontLists_ ? new TGMF[count]() : nullptr;
  e->References = 1;
  if (countOut != nullptr) *countOut = e->Count;
  if (metricsOut != nullptr) *metricsOut = e->GlyphMetrics;
  // Inserted after the key fields are filled, since the tree places the entry by comparing them.
  entries_.Insert(e);
  *created = true;
  return e->ListBase;
}

qk::DWORD CDisplayListManager::CreateSetOfDisplayLists(C3DInstrument* instrument, qk::DWORD id, qk::DWORD count,
                                                       bool* created) {
  // The two flags act as hidden arguments of the call below: no metrics, and a key by class and
  // space. They are set to true afterwards, the state in which a direct call makes shared font
  // sets.
  fontLists_ = false;
  shared_ = false;
  const qk::DWORD base = CreateSetOfFontDisplayLists(instrument, id, count, created, nullptr, nullptr);
  fontLists_ = true;
  shared_ = true;
  return base;
}

qk::DWORD CDisplayListManager::CreateDisplayList(C3DInstrument* instrument, qk::DWORD id, bool* created) {
  return CreateSetOfDisplayLists(instrument, id, 1, created);
}

void CDisplayListManager::FreeLists(CDisplayListElem* entry) {
  delete[] entry->GlyphMetrics;
  entry->GlyphMetrics = nullptr;
  // Both GL calls act on the current context; the whole block of Count lists goes at once.
  if (glIsList(entry->ListBase)) glDeleteLists(entry->ListBase, GLsizei(entry->Count));
}

void CDisplayListManager::DeleteDisplayList(C3DInstrument* instrument, qk::DWORD* listBase, bool shared) {
  CDisplayListElem key;
  const bool savedShared = shared_;
  shared_ = shared;
  // The id is unknown here and passed as 0; the search below does not compare it.
  MakeKey(instrument, 0, key);
  shared_ = savedShared;
  // The entry of this context with the list base and (for a set of one
  // class) the instrument's class and space.
  CDisplayListElem* match = nullptr;
  // GetNth counts from 1. The walk is linear because the tree is ordered by id, while the caller
  // has just the list base.
  for (qk::DWORD n = 1; n <= entries_.count && match == nullptr; ++n) {
    vtree::CAVLTreeElem* at = nullptr;
    if (!entries_.GetNth(n, at) || at == nullptr) break;
    auto* e = static_cast<CDisplayListElem*>(at);
    // The space is compared byte by byte, which suits values copied unchanged from an instrument.
    if (e->Context == key.Context && e->ListBase == *listBase && e->ClassIndex == key.ClassIndex &&
        std::memcmp(&e->Space, &key.Space, sizeof key.Space) == 0)
      match = e;
  }
  // Other holders keep the lists alive; with the last reference the GL lists go first, while the
  // entry still knows them. The caller's number is zeroed in either case.
  if (match != nullptr && --match->References == 0) {
    FreeLists(match);
    entries_.Delete(match);
  }
  *listBase = 0;
}

void CDisplayListManager::AppendDisplayList(C3DInstrument* instrument, qk::DWORD id, qk::DWORD listBase) {
  CDisplayListElem key;
  const bool savedShared = shared_;
  shared_ = false;
  MakeKey(instrument, id, key);
  shared_ = savedShared;
  vtree::CAVLTreeElem* found = nullptr;
  // If the key is already known, its own list stays in force and the one handed in is deleted,
  // unless both are the same. A caller must therefore not count on its list number afterwards.
  if (entries_.Find(&key, found) && found != nullptr) {
    auto* e = static_cast<CDisplayListElem*>(found);
    ++e->References;
    if (e->ListBase != listBase && glIsList(listBase)) glDeleteLists(listBase, 1);
    return;
  }
  auto* e = utilkit::StorageNew<CDisplayListElem>();
  e->ClassIndex = key.ClassIndex;
  e->Id = id;
  e->Context = key.Context;
  e->Space = key.Space;
  // From here the manager owns the list made by the caller and deletes it with the last reference.
  e->ListBase = listBase;
  e->Count = 1;
  e->References = 1;
  entries_.Insert(e);
}

void CDisplayListManager::DeleteAllDisplayLists() {
  // Frees the lists whatever their reference counts are; the entries are disposed of after the
  // walk, since removing them on the way would shift the numbering.
  for (qk::DWORD n = 1; n <= entries_.count; ++n) {
    vtree::CAVLTreeElem* at = nullptr;
    if (entries_.GetNth(n, at) && at != nullptr) FreeLists(static_cast<CDisplayListElem*>(at));
  }
  entries_.DisposeTree();
}

void CDisplayListManager::Done() { DeleteAllDisplayLists(); }

// --- Pick names ---------------------------------------------------------------------------------------------------

qk::DWORD CNamesManager::GetName() { return GetNames(1); }

qk::DWORD CNamesManager::GetNames(qk::DWORD n) {
  // The block ends below the groups' pick names.
  if (n > glview::kFirstGroupPickName - 1 - last_) return 0;
  const qk::DWORD first = last_ + 1;
  last_ += n;
  return first;
}

// --- Waiting for the release -------------------------------------------------------------------------------------------

void CMouseUpManager::RegisterWaitingForMouseUp(C3DInstrument* instrument, qk::DWORD name, float a, float b) {
  // Each call adds an entry, so an instrument registered twice is called twice.
  auto* e = utilkit::StorageNew<CMouseUpElem>();
  e->Instrument = instrument;
  e->Name = name;
  e->A = a;
  e->B = b;
  waiting_.Append(e);
}

void CMouseUpManager::SendMouseUpToInstruments() {
  // The list is taken first: an instrument that registers again while it
  // is called waits for the next release.
  vlist::CListElem* e = waiting_.first;
  // Cleared without freeing: the loop below now owns the old chain and frees each element itself.
  waiting_.first = waiting_.last = waiting_.current = nullptr;
  waiting_.count = 0;
  while (e != nullptr) {
    auto* w = static_cast<CMouseUpElem*>(e);
    vcore::TEvent release;
    release.Kind = kSyntheticReleaseKind;
    release.Code = 0;
    release.Y = 0;
    release.Info = kSyntheticReleaseButtons;
    // The hook is called directly, without the name check made for ordinary picks. A null
    // instrument was struck out by ForgetInstrument.
    if (w->Instrument != nullptr) w->Instrument->GLProcessMousePick(&release, w->Name, w->A, w->B);
    // The link is read before the element is freed.
    e = e->next;
    rtbase::StorageFree(w);
  }
}

// Entries whose instrument has been forgotten still count until the next release or Done.
bool CMouseUpManager::Empty() { return waiting_.first == nullptr; }

// Drops the waiting entries without calling their instruments.
void CMouseUpManager::Done() { waiting_.DisposeList(); }

// Clears the pointer and leaves the entry in the list, so the walk needs no relinking and goes
// through all entries of the instrument, not just the first.
void CMouseUpManager::ForgetInstrument(C3DInstrument* instrument) {
  for (vlist::CListElem* e = waiting_.first; e != nullptr; e = e->next)
    if (static_cast<CMouseUpElem*>(e)->Instrument == instrument) static_cast<CMouseUpElem*>(e)->Instrument = nullptr;
}

}  // namespace qk_3d
