// Formula values and the engine's records: value operations, the value
// list of cell references, the name table, the named-value elements and
// frames, and the formula reader.
#include <algorithm>
#include <cstring>

#include "dv_grid/sw_expr.h"
#include "dv_grid/texts.h"
#include "expr_tables.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace sw_expr {

// --- Values ---------------------------------------------------------------------------------------

char* NewStringBlock(const char* text) {
  // The block has the fixed size kStringBlock whatever the length of the text, so CopyTValue and
  // SetValuePString can later overwrite it in place without checking its capacity.
  char* b = nullptr;
  rtbase::StorageAllocate(b, kStringBlock);
  // A null text gives an empty string, and text beyond kStringHigh characters is cut; strnlen also
  // stops there when the text has no terminator.
  const std::size_t n = text ? strnlen(text, kStringHigh) : 0;
  if (n) std::memcpy(b, text, n);
  b[n] = 0;
  return b;
}

// Takes the pointer by reference and nulls it, so a second call on the same variable does nothing.
void FreeStringBlock(char*& block) {
  if (block) rtbase::StorageFree(block);
  block = nullptr;
}

// Overwrites the fields without freeing anything; a value that owns a string block has to go
// through FreeValueString first.
void ClearValue(TValue& v) { v = TValue(); }

// Leaves the type at vtString with a null block, a state that CopyTValue and SetValuePString
// accept by allocating a new block.
void FreeValueString(TValue& v) {
  if (v.type == vtString) FreeStringBlock(v.str);
}

// Strings are copied in depth, so each value owns its block; for other types the str and matrix
// pointers are copied as they are and both values then refer to the same data.
void CopyTValue(TValue& dst, const TValue& src) {
  if (&dst == &src) return;
  if (src.type == vtString && src.str) {
    // A block the destination already owns is reused; any other str pointer is not treated as
    // owned and is simply replaced.
    char* block = dst.type == vtString && dst.str ? dst.str : nullptr;
    if (!block) rtbase::StorageAllocate(block, kStringBlock);
    const std::size_t n = strnlen(src.str, kStringHigh);
    std::memmove(block, src.str, n);
    block[n] = 0;
    dst.type = vtString;
    dst.real = 0;
    dst.str = block;
    dst.matrix = nullptr;
    return;
  }
  // Reached for non-string sources and for a string without a block. The destination's own block
  // must go before its pointer is overwritten, or it would leak.
  if (dst.type == vtString) FreeStringBlock(dst.str);
  dst.type = src.type;
  dst.real = src.real;
  dst.str = src.type == vtString ? nullptr : src.str;
  dst.matrix = src.matrix;
}

namespace {
// Common first step of the setters below: it releases an owned string and zeroes the payload, so
// the setter has to store its value after this call, not before.
void Reset(TValue& v, std::uint32_t type) {
  if (v.type == vtString) FreeStringBlock(v.str);
  v.type = type;
  v.real = 0;
  v.str = nullptr;
  v.matrix = nullptr;
}
}  // namespace

void SetValueBoolean(TValue& v, std::uint8_t b) {
  Reset(v, vtBoolean);
  v.byte = b;
}
void SetValueCardinal(TValue& v, std::uint16_t x) {
  Reset(v, vtCardinal);
  v.word = x;
}
void SetValueLongCard(TValue& v, std::uint32_t x) {
  Reset(v, vtLongCard);
  v.word = x;
}
void SetValueInteger(TValue& v, std::int16_t x) {
  Reset(v, vtInteger);
  // Widening through the signed 32-bit type keeps the sign: -1 is stored as 0xFFFFFFFF, not as
  // 0x0000FFFF.
  v.word = static_cast<std::uint32_t>(static_cast<std::int32_t>(x));
}
void SetValueLongInt(TValue& v, std::int32_t x) {
  Reset(v, vtLongInt);
  v.word = static_cast<std::uint32_t>(x);
}
void SetValueReal(TValue& v, float x) {
  Reset(v, vtShortReal);
  v.single = x;
}
void SetValueLongReal(TValue& v, double x) {
  Reset(v, vtReal);
  v.real = x;
}
void SetValueError(TValue& v, std::uint8_t code) {
  Reset(v, vtError);
  v.byte = code;
}

// The parameter high is the last valid index of the text, not its length, so at most high + 1
// characters are taken: high 4 with "abcdefg" stores "abcde". A null text stores an empty string.
void SetValuePString(TValue& v, std::uint32_t high, const char* text) {
  char* block = v.type == vtString ? v.str : nullptr;
  if (!block) rtbase::StorageAllocate(block, kStringBlock);
  std::size_t n = 0;
  while (text && n <= high && n < kStringHigh && text[n]) ++n;
  // The text may lie inside the value's own block, which is reused here, so the copy has to allow
  // overlap and comes before the fields are rewritten.
  std::memmove(block, text, n);
  block[n] = 0;
  v.type = vtString;
  v.real = 0;
  v.str = block;
  v.matrix = nullptr;
}

// Relies on the numeric type codes being contiguous from vtByte to vtReal; a new code placed
// between them counts as numeric here and in CheckTypeCompatibility.
bool IsNumericType(std::uint32_t type) { return type >= vtByte && type <= vtReal; }

// Equal types, vtAny on either side and two numeric types pass. The message buffer is written only
// on a mismatch and otherwise keeps its old content.
bool CheckTypeCompatibility(std::uint32_t high, char* msg, std::uint32_t t1, std::uint32_t t2) {
  if (t1 == t2 || t1 == vtAny || t2 == vtAny || (IsNumericType(t1) && IsNumericType(t2))) return true;
  PutText(high, msg, dv_grid_::_Type_mismatch);
  return false;
}

// --- Value list -----------------------------------------------------------------------------------

CValueList::~CValueList() { DisposeValue(); }

void CValueList::Init() {
  DisposeValue();
  count = 0;
  capacity = kValueListStep;
  rtbase::StorageAllocate(entries, sizeof(TEntry) * kValueListStep);
}

std::int32_t CValueList::AppendValue(std::int32_t layer, std::int32_t row, std::int32_t col, bool absLayer,
                                     bool absRow, bool absCol) {
  // The table grows by a fixed kValueListStep entries into a new block; pointers into the old
  // block are invalid afterwards, while indexes stay good.
  if (!entries || count >= capacity) {
    TEntry* grown = nullptr;
    rtbase::StorageAllocate(grown, sizeof(TEntry) * std::size_t(capacity + kValueListStep));
    if (entries && count) std::memcpy(grown, entries, sizeof(TEntry) * std::size_t(count));
    if (entries) rtbase::StorageFree(entries);
    entries = grown;
    capacity += kValueListStep;
  }
  // The absolute flag is folded into the coordinate by adding kAbsolute, so a plain coordinate
  // must stay below kAbsolute for GetValue to separate the two again.
  entries[count] = TEntry{layer + (absLayer ? kAbsolute : 0), row + (absRow ? kAbsolute : 0),
                          col + (absCol ? kAbsolute : 0)};
  return count++;
}

void CValueList::GetValue(std::int32_t index, std::int32_t& layer, std::int32_t& row, std::int32_t& col,
                          bool& absLayer, bool& absRow, bool& absCol) const {
  // The index is not checked; it has to be one that AppendValue returned for this list.
  const TEntry& e = entries[index];
  absLayer = e.layer >= kAbsolute;
  absRow = e.row >= kAbsolute;
  absCol = e.col >= kAbsolute;
  layer = absLayer ? e.layer - kAbsolute : e.layer;
  row = absRow ? e.row - kAbsolute : e.row;
  col = absCol ? e.col - kAbsolute : e.col;
}

void CValueList::InsertLayer(std::int32_t layer) {
  for (std::int32_t i = 0; i < count; ++i) {
    TEntry& e = entries[i];
    if (e.layer == layer || e.layer == layer + kAbsolute) ++e.layer;
  }
}

void CValueList::DisposeValue() {
  if (entries) rtbase::StorageFree(entries);
  entries = nullptr;
}

// --- Name table -----------------------------------------------------------------------------------

namespace {

// Both element kinds: the number element (ordered by atom) and the name
// element (ordered by name), sharing one copy of the name.
class CAtomElem : public vtree::CAVLTreeElem {
 public:
  std::uint32_t atom = 0;
  char* name = nullptr;
  std::uint32_t length = 0;
  bool byName = false;  // the name element frees the copy
  // One class serves two orders, and byName of the left element picks which, so elements of one
  // tree and the keys used to search it must agree on byName.
  qk::INT Compare(vtree::CAVLTreeElem* other) override {
    const auto* o = static_cast<CAtomElem*>(other);
    if (!byName) return atom < o->atom ? -1 : atom > o->atom ? 1 : 0;
    // The names carry no terminator, so the common part is compared first and the shorter name
    // then sorts first: "AB" comes before "ABC".
    const std::uint32_t n = std::min(length, o->length);
    const int c = n ? std::memcmp(name, o->name, n) : 0;
    if (c) return c < 0 ? -1 : 1;
    return length < o->length ? -1 : length > o->length ? 1 : 0;
  }
  void Done() override {
    if (byName && name) rtbase::StorageFree(name);
    name = nullptr;
  }
};

std::uint32_t NameLength(std::uint32_t high, const char* name) {
  std::uint32_t n = 0;
  while (name && n <= high && n < kAtomNameMax && name[n]) ++n;
  return n;
}

// The key only borrows the caller's text for a lookup, which is why the const can be cast away.
void NameKey(CAtomElem& k, std::uint32_t high, const char* name) {
  k.byName = true;
  k.name = const_cast<char*>(name);
  k.length = NameLength(high, name);
}

}  // namespace

CAtomium::CAtomium() = default;
CAtomium::~CAtomium() { Anihilate(); }

// Returns -1 for an empty or unknown name, so atom numbers are handed out as signed values.
std::int32_t CAtomium::GetAtom(std::uint32_t high, const char* name) {
  CAtomElem key;
  NameKey(key, high, name);
  vtree::CAVLTreeElem* found = nullptr;
  const bool ok = key.length && names.Find(&key, found) && found;
  return ok ? static_cast<std::int32_t>(static_cast<CAtomElem*>(found)->atom) : -1;
}

// Adding a known name returns its existing number. An empty name and a full table both give -1,
// but the lookup comes first, so known names still resolve when the table is full.
std::int32_t CAtomium::AddAtomA(std::uint32_t high, const char* name) {
  const std::uint32_t n = NameLength(high, name);
  if (n == 0) return -1;
  const std::int32_t old = GetAtom(high, name);
  if (old != -1) return old;
  if (*counter == kAtomFull) return -1;
  char* copy = nullptr;
  // The copy holds exactly n bytes without a terminator; both elements point to it and carry its
  // length.
  rtbase::StorageAllocate(copy, n);
  std::memcpy(copy, name, n);
  auto* byName = utilkit::StorageNew<CAtomElem>();
  auto* byNumber = utilkit::StorageNew<CAtomElem>();
  byName->byName = true;
  byName->atom = byNumber->atom = *counter;
  byName->name = byNumber->name = copy;
  byName->length = byNumber->length = n;
  names.Insert(byName);
  Insert(byNumber);
  // The counter only moves on once both elements are inserted. RemoveAtom does not turn it back,
  // so a removed number is not handed out again by that path.
  ++*counter;
  return static_cast<std::int32_t>(byName->atom);
}

void CAtomium::GetAtomNameA(std::uint32_t atom, std::uint32_t high, char* buffer) {
  buffer[0] = 0;
  CAtomElem key;
  key.atom = atom;
  vtree::CAVLTreeElem* found = nullptr;
  if (!Find(&key, found) || !found) return;
  const auto* e = static_cast<CAtomElem*>(found);
  const std::uint32_t n = std::min(e->length, high + 1);
  std::memcpy(buffer, e->name, n);
  // A name that fills all high + 1 bytes gets no terminator: with high 4, "Total" fills the buffer
  // exactly. An unknown atom leaves an empty string.
  if (n <= high) buffer[n] = 0;
}

bool CAtomium::AtomExists(std::uint32_t atom) {
  CAtomElem key;
  key.atom = atom;
  vtree::CAVLTreeElem* found = nullptr;
  return Find(&key, found) && found;
}

bool CAtomium::AtomNameExists(std::uint32_t high, const char* name) { return GetAtom(high, name) != -1; }

void CAtomium::RemoveAtom(std::uint32_t atom) {
  CAtomElem key;
  key.atom = atom;
  vtree::CAVLTreeElem* found = nullptr;
  if (!Find(&key, found) || !found) return;
  auto* number = static_cast<CAtomElem*>(found);
  // The name element is found through the text the number element points to, so this lookup has to
  // happen before either element is deleted.
  CAtomElem nameKey;
  nameKey.byName = true;
  nameKey.name = number->name;
  nameKey.length = number->length;
  vtree::CAVLTreeElem* named = nullptr;
  if (names.Find(&nameKey, named) && named) names.Delete(named);
  // The text belonged to the deleted name element, so the key lets go of it.
  nameKey.name = nullptr;
  Delete(number);
}

void CAtomium::RemoveAtomName(std::uint32_t high, const char* name) {
  const std::int32_t atom = GetAtom(high, name);
  if (atom != -1) RemoveAtom(static_cast<std::uint32_t>(atom));
}

void CAtomium::Anihilate() {
  DisposeTree();
  names.DisposeTree();
  ownCounter = 0;
}

// --- Named-value elements and frames --------------------------------------------------------------

namespace {
template <class T>
qk::INT ByAtom(const T* a, vtree::CAVLTreeElem* other) {
  const std::uint32_t b = static_cast<T*>(other)->atom;
  // Compared instead of subtracted, because the difference of two unsigned atoms could come out
  // with the wrong sign.
  return a->atom < b ? -1 : a->atom > b ? 1 : 0;
}
void FreeComment(char*& c) {
  if (c) rtbase::StorageFree(c);
  c = nullptr;
}
}  // namespace

qk::INT CConstTreeElem::Compare(vtree::CAVLTreeElem* other) { return ByAtom(this, other); }
void CConstTreeElem::Done() {
  FreeValueString(value);
  FreeComment(comment);
}
qk::INT CVarTreeElem::Compare(vtree::CAVLTreeElem* other) { return ByAtom(this, other); }
void CVarTreeElem::Done() {
  FreeValueString(value);
  FreeValueString(initial);
  FreeComment(comment);
}
qk::INT CArrayTreeElem::Compare(vtree::CAVLTreeElem* other) { return ByAtom(this, other); }
void CArrayTreeElem::Done() {
  // Each string element owns its own block, so these are freed before the storage that holds their
  // pointers.
  if (elemType == vtString && storage) {
    auto** s = static_cast<char**>(storage);
    for (std::int32_t i = 0; i < count; ++i) FreeStringBlock(s[i]);
  }
  if (storage) rtbase::StorageFree(storage);
  storage = nullptr;
  FreeValueString(initial);
  FreeComment(comment);
}

CStackFrame::~CStackFrame() { DeallocateData(); }

void CStackFrame::DeallocateData() {
  atoms.Anihilate();
  vars.DisposeTree();
  consts.DisposeTree();
  arrays.DisposeTree();
}

// --- Formula reader -------------------------------------------------------------------------------

void CTextTapeReader::Init(const char* text, std::uint32_t size, std::uint32_t value) {
  running_ = 0;
  word0_ = word1_ = 0;
  value_ = value;
  SetText(text, size);
}

void CTextTapeReader::SetText(const char* text, std::uint32_t size) {
  start_ = cur_ = text;
  pos_ = 0;
  size_ = text ? size : 0;
  // Marking the end as delivered makes a plain text finish without the closing ';' that
  // SetFormulaText arranges.
  endDelivered_ = true;
  word0_ = 0;
  SetTapePosition(vtape::TTapePosition{});
}

void CTextTapeReader::SetFormulaText(const char* text, std::uint32_t size) {
  SetText(text, size);
  if (pos_ < size_ && cur_[0] == '=') {
    ++cur_;
    ++pos_;
    if (pos_ < size_ && cur_[0] == '=') {
      ++cur_;
      ++pos_;
    }
  }
  SetTapePosition(vtape::TTapePosition{pos_, 1, pos_ + 1});
  // Has to follow SetText, which sets the flag to true; cleared, it lets ReadCharacter supply one
  // ';' after the text.
  endDelivered_ = false;
}

bool CTextTapeReader::ReadCharacter(std::uint32_t& error, char& ch, bool peek) {
  if (pos_ < size_) {
    ch = *cur_;
    if (!peek) {
      ++pos_;
      // Counts characters consumed from the text itself; the supplied ';' is not counted, and only
      // Init resets the count.
      ++running_;
      ++cur_;
    }
    return true;
  }
  if (endDelivered_) {
    error = vtape::teEndOfText;
    return false;
  }
  // The end of a formula reads as ';'. For "=A1" the reads give 'A', '1', ';' and then
  // teEndOfText; a peek returns the ';' without using it up.
  ch = ';';
  if (!peek) {
    ++pos_;
    endDelivered_ = true;
  }
  return true;
}

void CTextTapeReader::Seek(std::uint32_t position) {
  // The position may be one past the size, where ReadCharacter leaves it after the closing ';', so
  // the pointer is clamped to the text while pos_ keeps the value given.
  cur_ = start_ + std::min(position, size_);
  pos_ = position;
  word0_ = 0;
  SetTapePosition(vtape::TTapePosition{position, 1, position + 1});
}

}  // namespace sw_expr
