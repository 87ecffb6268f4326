// The retained-value backup file: writing a new file, checking and reading
// an existing one, and changing values in place.
#include "qk_bckp/backup_file.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ipclink/frame.h"
#include "qk_err/codes.h"
#include "qk_expr/convert.h"
#include "w32/codepage.h"

namespace qk_bckp {

using vnet::GetLE32;
using vnet::PutLE32;

namespace {

// Store sizes its text buffer as this plus one, which leaves room for the terminator after 255
// characters.
constexpr DWORD kTextHigh = 255;  // a number written as text

DWORD Get32(const BYTE* p) { return GetLE32(p); }
INT GetI32(const BYTE* p) { return INT(GetLE32(p)); }
void Put32(BYTE* p, DWORD v) { PutLE32(p, v); }

// Integer division drops the remainder, so adding step - 1 first lifts a partial step to a whole
// one: RoundUp(2, 16) is 17 / 16 * 16 = 16, and RoundUp(65, 64) is 128. Zero stays zero.
DWORD RoundUp(DWORD n, DWORD step) { return (n + step - 1) / step * step; }

// Blocks a text of n characters takes in the name strings.
DWORD ChainBlocks(std::size_t n) { return n == 0 ? 1 : DWORD((n + kNameBlockChars - 1) / kNameBlockChars); }

// Fills a name block chain's text into blocks[] (stride, at blockOffset).
void FillChain(TArea& area, DWORD blockOffset, const std::vector<DWORD>& blocks, const std::u16string& text) {
  // The blocks need not be neighbours; their order in the vector becomes the link order. With 30
  // characters and blocks {5, 9}, block 5 gets link 9 and characters 0 to 27, and block 9 gets
  // link -1, characters 28 and 29 and zeros behind them.
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    BYTE* p = area.Block(blocks[b]) + blockOffset;
    // The 60 bytes are the link word and 28 characters. In the pool p starts 4 bytes into a
    // 64-byte block, so the in-use mark in front of it survives the clearing.
    std::memset(p, 0, kNameBlockSize);
    Put32(p, b + 1 < blocks.size() ? blocks[b + 1] : DWORD(kNone));
    for (DWORD c = 0; c < kNameBlockChars; ++c) {
      const std::size_t i = b * kNameBlockChars + c;
      // A text that fills its last block exactly, such as 28 characters, leaves no room for a
      // terminator; ReadChain then ends on the link -1 instead.
      if (i >= text.size()) break;  // the zeroed block holds the terminator
      p[4 + 2 * c] = BYTE(text[i]);
      p[5 + 2 * c] = BYTE(text[i] >> 8);
    }
  }
}

// Appends bytes and the filler to the next multiple of 8 (1 to 8 bytes).
struct TWriter {
  std::vector<BYTE> Out;
  DWORD Pos() const { return DWORD(Out.size()); }
  void Fill() {
    // An already aligned position still gets a full 8 bytes: after the 232-byte header 232 % 8 is
    // 0, so 8 filler bytes follow and the first area starts at 240. PoolPatches computes the end
    // of the old pool by the same rule, so the two must stay in step.
    const std::size_t n = kAlign - Out.size() % kAlign;
    Out.insert(Out.end(), n, kFiller);
  }
  void Bytes(const BYTE* p, std::size_t n) { Out.insert(Out.end(), p, p + n); }
  void Word(DWORD v) {
    BYTE b[4];
    Put32(b, v);
    Bytes(b, 4);
  }
  // A descriptor and its 4 filler bytes; result: its offset.
  DWORD Descriptor(const TArea& a) {
    const DWORD at = Pos();
    // The first word is the place of the memory address and is written as zero; ReadDescriptor
    // skips it when the file is opened.
    Word(0);
    Word(a.Capacity);
    Word(a.BlockSize);
    Word(a.FreeCount);
    Word(a.NextIndex);
    Fill();
    return at;
  }
  // A data area and its filler; -1 for none.
  INT Area(const BYTE* p, std::size_t n) {
    // An empty area writes neither data nor filler. Its offset of -1 is what Open takes as absent,
    // for example for the items of a record with none.
    if (n == 0) return kNone;
    const INT at = INT(Pos());
    Bytes(p, n);
    Fill();
    return at;
  }
};

}  // namespace

// For booleans this is the size of a block, not of one value: four booleans share a 32-bit word,
// in bits 0 to 3. The other stored types have one value per block.
DWORD SlotSize(DWORD type) {
  switch (type) {
    case qk_def::vtBoolean: return 4;
    case qk_def::vtCard8:
    case qk_def::vtInt8: return 1;
    case qk_def::vtCard16:
    case qk_def::vtInt16: return 2;
    case qk_def::vtCard32:
    case qk_def::vtInt32:
    case qk_def::vtReal:
    case qk_def::vtString: return 4;
    case qk_def::vtLongReal: return 8;
    default: return 0;
  }
}

// The range test makes this the gate before indexing Values: any type code that passes is below
// 15, so callers can use it as an index even when it came from a file.
bool IsStoredType(DWORD type) { return type < kValueTypes && SlotSize(type) != 0; }

std::u16string ToUtf16(const char* text, std::size_t length) {
  std::u16string out(length, u'\0');
  if (length == 0) return out;
  // Nothing is converted in place: the buffer has one UTF-16 unit for each input byte and is cut
  // to the count returned. A result of 0 gives an empty string, with no separate error.
  const int n = w32::MultiByteToWideChar(w32::CP_ACP, 0, text, int(length), out.data(), int(length));
  out.resize(n > 0 ? std::size_t(n) : 0);
  return out;
}

std::string ToAnsi(const std::u16string& text) {
  std::string out(text.size() * 2 + 1, '\0');
  if (text.empty()) return {};
  const int n = w32::WideCharToMultiByte(w32::CP_ACP, 0, text.data(), int(text.size()), out.data(),
                                         int(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? std::size_t(n) : 0);
  return out;
}

// --- Areas -----------------------------------------------------------------------

void TArea::Create(DWORD size, DWORD count) {
  Owned.assign(std::size_t(size) * count, 0);
  // Data points into Owned, so whatever resizes Owned has to set Data again, as MakeOwned and Grow
  // do.
  Data = Owned.data();
  Capacity = count;
  BlockSize = size;
  FreeCount = count;
  NextIndex = 0;
}

void TArea::MakeOwned() {
  // Calling this again is harmless, because a non-empty Owned means the copy was already made. The
  // copy takes Capacity blocks, not Count, so all of them must exist behind Data; Open checks this
  // for the pool, whose free blocks are in the file too.
  if (!Owned.empty() || Data == nullptr) return;
  Owned.assign(Data, Data + std::size_t(Capacity) * BlockSize);
  Data = Owned.data();
}

void TArea::Grow(DWORD blocks) {
  MakeOwned();
  // The storage may move here, so block pointers taken earlier are void afterwards. New blocks are
  // zeroed and counted as free, but NextIndex stays: arrays filled in sequence simply continue
  // there, while the pool's callers must link the new blocks into the free chain themselves.
  Owned.resize(std::size_t(Capacity + blocks) * BlockSize, 0);
  Data = Owned.data();
  Capacity += blocks;
  FreeCount += blocks;
}

// --- New backups ------------------------------------------------------------------

void CBackupFile::Clear() {
  Records = {};
  for (auto& v : Values) v = {};
  Names = {};
  Pool = {};
  Work.clear();
  SectionOrder = nullptr;
  Created = Writable = Modified = false;
  SectionOrderOffset = kNone;
  FileSize = 0;
  OpenedPoolCapacity = 0;
  BooleanCount = 0;
}

void CBackupFile::InitNew() {
  Clear();
  Created = Writable = true;
  Records.Create(kRecordSize, kInitialRecords);
  // Types without an array keep a null Data and zero numbers. Write still gives them a table
  // entry, with the data offset -1, and Open demands zero capacity for them.
  for (DWORD t = 0; t < kValueTypes; ++t)
    if (IsStoredType(t)) Values[t].Create(SlotSize(t), t == qk_def::vtBoolean ? kInitialBooleanSlots : kInitialValueSlots);
  Names.Create(kNameBlockSize, kInitialNameBlocks);
  Pool.Create(kPoolBlockSize, 0);
  Pool.Grow(kInitialPoolBlocks);
  // Links the blocks as 0, 1, 2 up to 15, the last with link 0. Since 0 is also the index of a
  // real block, a link alone doesn't tell where the chain ends; FreeCount does, and the code that
  // walks or takes from the chain goes by it.
  for (DWORD i = 0; i < Pool.Capacity; ++i)
    Put32(Pool.Block(i), i + 1 < Pool.Capacity ? i + 1 : kPoolChainEnd);
  Pool.NextIndex = 0;
}

DWORD CBackupFile::ItemCount(DWORD record) const {
  // A record index out of range counts as having no items. Parent, RecordName, ItemType and
  // ItemSlot do no such test and need a valid index.
  return record < RecordCount() ? Get32(Records.Block(record) + roItemCount) : 0;
}
INT CBackupFile::Parent(DWORD record) const { return GetI32(Records.Block(record) + roParent); }

std::u16string CBackupFile::RecordName(DWORD record) const {
  const BYTE* p = Records.Block(record) + roName;
  std::u16string s;
  // A name of exactly 64 characters has no terminator, as the working words follow at once at
  // offset 132 (4 + 64 * 2). The loop bound stops the read there.
  for (DWORD c = 0; c < kRecordNameChars; ++c) {
    const char16_t ch = char16_t(p[2 * c] | (p[2 * c + 1] << 8));
    if (ch == 0) break;
    s.push_back(ch);
  }
  return s;
}

DWORD CBackupFile::AddRecord(const std::u16string& name, INT parent, DWORD count, bool itemNames, DWORD& record) {
  if (!Created) return qk_err::ecBackupUnableToAllocateSection;
  if (Records.FreeCount == 0) Records.Grow(kRecordGrowth);
  // Records are handed out in sequence and not given back, so NextIndex equals the record count
  // and the new index is the old count.
  record = Records.NextIndex++;
  --Records.FreeCount;
  BYTE* p = Records.Block(record);
  std::memset(p, 0, kRecordSize);
  Put32(p + roItemCount, count);
  // A longer name is cut to 64 characters; a shorter one is ended by the zeros of the cleared
  // record.
  for (DWORD c = 0; c < kRecordNameChars && c < name.size(); ++c) {
    p[roName + 2 * c] = BYTE(name[c]);
    p[roName + 2 * c + 1] = BYTE(name[c] >> 8);
  }
  // The three area offsets stay -1 in memory for the whole life of a backup being created. Write
  // puts the real offsets into its own copy of the records.
  Put32(p + roNameOrder, DWORD(kNone));
  Put32(p + roItems, DWORD(kNone));
  Put32(p + roItemNames, DWORD(kNone));
  Put32(p + roParent, DWORD(parent));
  // Work follows the capacity, not the count, so it is moved only when Records has grown. Moving a
  // vector keeps its buffer, so the Items and Names pointers of earlier records stay valid.
  Work.resize(Records.Capacity);
  TRecordWork& w = Work[record];
  w.OwnedItems.assign(std::size_t(count) * kItemSize, 0);
  w.Items = w.OwnedItems.data();
  if (itemNames) {
    // Bytes of 0xFF make each name index -1, which ItemName reads as an item without a name.
    w.OwnedNames.assign(std::size_t(count) * 4, 0xFF);
    w.Names = w.OwnedNames.data();
  }
  return 0;
}

// An item is two words, the type and then the slot. For a boolean the slot is the number of the
// value rather than of its block, so it has to be divided by 4 before it indexes the array.
DWORD CBackupFile::ItemType(DWORD record, DWORD item) const { return Get32(Work[record].Items + item * kItemSize); }
DWORD CBackupFile::ItemSlot(DWORD record, DWORD item) const {
  return Get32(Work[record].Items + item * kItemSize + 4);
}

// Blocks a chain may use: the name strings' blocks handed out, or the whole
// pool (its link word comes first: blockOffset 4).
static DWORD ChainLimit(const TArea& area, DWORD blockOffset) {
  // Name blocks are handed out in sequence, so the ones in use are exactly the first Count(). Pool
  // blocks return to a free chain in any order, so a block in use can lie anywhere up to Capacity.
  return blockOffset == 0 ? area.Count() : area.Capacity;
}

bool CBackupFile::ReadChain(const TArea& area, DWORD blockOffset, DWORD first, std::u16string& text) {
  text.clear();
  DWORD b = first;
  const DWORD limit = ChainLimit(area, blockOffset);
  // A sound chain can't have more blocks than the limit, so a cycle runs out of turns and ends in
  // false. On failure text may hold the part read so far.
  for (DWORD n = 0; n < limit; ++n) {
    // This also refuses a first index of -1, which is 0xFFFFFFFF as an unsigned number.
    if (b >= limit) return false;
    const BYTE* p = area.Block(b) + blockOffset;
    const DWORD next = Get32(p);
    for (DWORD c = 0; c < kNameBlockChars; ++c) {
      const char16_t ch = char16_t(p[4 + 2 * c] | (p[5 + 2 * c] << 8));
      if (ch == 0) return next == DWORD(kNone);  // a terminator only in the last block
      text.push_back(ch);
    }
    // Reached when all 28 characters are used. A text of 56 characters fills two blocks and ends
    // here, without any terminator.
    if (next == DWORD(kNone)) return true;
    b = next;
  }
  return false;
}

bool CBackupFile::ItemName(DWORD record, DWORD item, std::u16string& name) const {
  if (Work[record].Names == nullptr) return false;
  const INT first = GetI32(Work[record].Names + item * 4);
  if (first == kNone) return false;
  return ReadChain(Names, 0, DWORD(first), name);
}

DWORD CBackupFile::AllocateName(const std::u16string& text, DWORD& first) {
  const DWORD need = ChainBlocks(text.size());
  // Growth comes in steps of 64 blocks: with 3 needed and 1 free, RoundUp(2, 64) adds 64.
  if (Names.FreeCount < need) Names.Grow(RoundUp(need - Names.FreeCount, kNameGrowth));
  std::vector<DWORD> blocks;
  // Name blocks are not given back, so one chain takes neighbouring blocks from NextIndex on. An
  // empty text still takes one block.
  for (DWORD i = 0; i < need; ++i) blocks.push_back(Names.NextIndex++);
  Names.FreeCount -= need;
  FillChain(Names, 0, blocks, text);
  first = blocks[0];
  return 0;
}

void CBackupFile::ReserveSlots(DWORD type, DWORD count) {
  if (!IsStoredType(type)) return;
  TArea& a = Values[type];
  // Four booleans share a slot, so 5 of them need (5 + 3) / 4 = 2.
  const DWORD slots = type == qk_def::vtBoolean ? (count + 3) / 4 : count;
  // Growing this way leaves 64 spare slots after the reserved ones: with 100 needed and 10 free,
  // 154 are added and 164 are free.
  if (a.FreeCount < slots) a.Grow(slots + kValueGrowth - a.FreeCount);
}

DWORD CBackupFile::TakeSlot(DWORD type, DWORD& index) {
  TArea& a = Values[type];
  // Only every fourth boolean takes a new block. Value 0 takes block 0, values 1 to 3 share it,
  // and value 4 takes block 1. This works because BooleanCount / 4 keeps step with the blocks
  // handed out.
  if (type == qk_def::vtBoolean && BooleanCount % 4 != 0) {
    index = BooleanCount++;
    return 0;
  }
  if (a.FreeCount == 0) a.Grow(kValueGrowth);
  const DWORD slot = a.NextIndex++;
  --a.FreeCount;
  std::memset(a.Block(slot), 0, a.BlockSize);
  if (type == qk_def::vtBoolean) {
    index = BooleanCount++;
    return 0;
  }
  index = slot;
  // The cleared slot would otherwise name pool block 0, and the first Store would free a chain
  // that isn't this value's.
  if (type == qk_def::vtString) Put32(a.Block(slot), DWORD(kNone));  // no chain until a value is stored
  return 0;
}

DWORD CBackupFile::SetItem(DWORD record, DWORD item, DWORD type, const std::u16string* name) {
  BYTE* it = Work[record].Items + item * kItemSize;
  // A type without an array turns into an item of type 0, for which Fetch reports that there is no
  // value. The item keeps its place, so the indexes of its neighbours don't shift.
  if (!IsStoredType(type)) {
    Put32(it, 0);
    Put32(it + 4, 0);
    return 0;
  }
  DWORD slot = 0;
  if (TakeSlot(type, slot) != 0) return qk_err::ecBackupUnableToAllocateValue;
  Put32(it, type);
  Put32(it + 4, slot);
  // A name is kept only when the record was added with itemNames. A null pointer means no name; an
  // empty string is a name and takes a block.
  if (name && Work[record].Names) {
    DWORD first = 0;
    if (AllocateName(*name, first) != 0) return qk_err::ecBackupUnableToAllocateItem;
    Put32(Work[record].Names + item * 4, first);
  }
  return 0;
}

// --- Pool -----------------------------------------------------------------------------

void CBackupFile::FreePoolChain(DWORD first) {
  // The opened bytes stay as they were until the file is closed, so the change goes to a copy.
  // Modified records that the pool must then be written back by way of PoolPatches.
  // StorePoolString does the same, since either may be the first to change the pool.
  if (!Created) {
    Pool.MakeOwned();
    Modified = true;
  }
  DWORD b = first;
  // Both bounds keep the walk inside the array and make it end even on a cycle.
  for (DWORD n = 0; n < Pool.Capacity && b < Pool.Capacity; ++n) {
    BYTE* p = Pool.Block(b);
    if (Get32(p) != kPoolInUse) return;  // checked on open: never for a sound chain
    const DWORD next = Get32(p + 4);
    // Each block is pushed on the head of the free chain, so the chain comes back reversed:
    // freeing 2, 3 with head 7 gives 3, 2, 7. With no free block the old NextIndex means nothing,
    // and the end mark is written instead.
    Put32(p, Pool.FreeCount > 0 ? Pool.NextIndex : kPoolChainEnd);
    Pool.NextIndex = b;
    ++Pool.FreeCount;
    if (next == DWORD(kNone)) return;
    b = next;
  }
}

DWORD CBackupFile::StorePoolString(const std::u16string& text, DWORD& first) {
  if (!Created) {
    Pool.MakeOwned();
    Modified = true;
  }
  const DWORD need = ChainBlocks(text.size());
  if (Pool.FreeCount < need) {
    const DWORD add = RoundUp(need - Pool.FreeCount, kPoolGrowth);
    // Taken before Grow, which changes Capacity and FreeCount; the new blocks must be linked in
    // front of exactly this old chain.
    const DWORD oldCapacity = Pool.Capacity, oldFree = Pool.FreeCount, oldHead = Pool.NextIndex;
    Pool.Grow(add);
    // The new blocks come first, in index order, then the old free chain.
    for (DWORD i = oldCapacity; i < Pool.Capacity; ++i)
      Put32(Pool.Block(i), i + 1 < Pool.Capacity ? i + 1 : (oldFree > 0 ? oldHead : kPoolChainEnd));
    Pool.NextIndex = oldCapacity;
  }
  std::vector<DWORD> blocks;
  for (DWORD i = 0; i < need; ++i) {
    const DWORD b = Pool.NextIndex;
    if (b >= Pool.Capacity) return qk_err::ecBackupUnableToAllocateItem;
    // The free link and the in-use mark share the first word, so the link must be read before the
    // mark overwrites it.
    Pool.NextIndex = Get32(Pool.Block(b));
    Put32(Pool.Block(b), kPoolInUse);
    --Pool.FreeCount;
    blocks.push_back(b);
  }
  // The last link of a chain isn't checked on opening, so the head is set to a defined value once
  // nothing is free.
  if (Pool.FreeCount == 0) Pool.NextIndex = 0;
  // Offset 4 puts the string's link and characters behind the in-use mark just set.
  FillChain(Pool, 4, blocks, text);
  first = blocks[0];
  return 0;
}

// --- Values ---------------------------------------------------------------------------

DWORD CBackupFile::Store(DWORD record, DWORD item, const qk_def::TValue& value) {
  if (record >= RecordCount() || item >= ItemCount(record)) return qk_err::ecBackupBadItemIndex;
  const DWORD type = ItemType(record, item), slot = ItemSlot(record, item);
  if (!IsStoredType(type)) return qk_err::ecBackupBadItemIndex;
  TArea& a = Values[type];
  const DWORD block = type == qk_def::vtBoolean ? slot / 4 : slot;
  // Compared with the blocks handed out, not with the capacity: in an opened file the free blocks
  // of the value arrays have no bytes behind them.
  if (block >= a.Count()) return qk_err::ecBackupBadItemIndex;
  BYTE* p = a.Block(block);
  constexpr unsigned char kClip = 1;
  switch (type) {
    case qk_def::vtBoolean: {
      // Slot 5 lies in block 1 (5 / 4) under bit 1 (5 % 4), mask 2. The word is read and written
      // back so that the other three booleans keep their values.
      const DWORD bit = 1u << (slot % 4);
      const DWORD w = Get32(p);
      Put32(p, qk_def::ValueToBoolean(value, kClip) ? (w | bit) : (w & ~bit));
      break;
    }
    case qk_def::vtCard8: p[0] = qk_def::ValueToCard8(value, kClip); break;
    case qk_def::vtInt8: p[0] = BYTE(qk_def::ValueToInt8(value, kClip)); break;
    case qk_def::vtCard16:
    case qk_def::vtInt16: {
      const std::uint16_t x = type == qk_def::vtCard16 ? qk_def::ValueToCard16(value, kClip)
                                                      : std::uint16_t(qk_def::ValueToInt16(value, kClip));
      p[0] = BYTE(x);
      p[1] = BYTE(x >> 8);
      break;
    }
    case qk_def::vtCard32: Put32(p, qk_def::ValueToCard32(value, kClip)); break;
    case qk_def::vtInt32: Put32(p, DWORD(qk_def::ValueToInt32(value, kClip))); break;
    case qk_def::vtReal: {
      const float f = qk_def::ValueToReal(value, kClip);
      DWORD w;
      // Copying the bits into an integer and writing that with Put32 fixes the byte order in the
      // file, whatever the machine's is, and keeps the exact bit pattern.
      std::memcpy(&w, &f, 4);
      Put32(p, w);
      break;
    }
    case qk_def::vtLongReal: {
      const double d = qk_def::ValueToLongReal(value, kClip);
      std::uint64_t w;
      std::memcpy(&w, &d, 8);
      // The low word goes first, so the 8 bytes are one little-endian 64-bit number; Fetch joins
      // them in the same order.
      Put32(p, DWORD(w));
      Put32(p + 4, DWORD(w >> 32));
      break;
    }
    case qk_def::vtString: {
      std::string text;
      const char* chars = nullptr;
      DWORD length = 0;
      // A string value whose characters can't be had leaves text empty, and an empty string is
      // stored. Values of other types are written as text of at most 255 characters.
      if (value.Type == qk_def::vtString && qk_def::GetValueStringAdrLen(value, chars, length) && chars) {
        text.assign(chars, length);
      } else if (value.Type != qk_def::vtString) {
        char buf[kTextHigh + 1] = "";
        qk_expr::ValueToString(value, kTextHigh, buf);
        text = buf;
      }
      // Freeing the old chain first lets the new text reuse its blocks, so replacing a string by
      // one of equal length doesn't grow the pool. The value pointer p stays valid throughout, as
      // it points into a value array and not into the pool.
      if (Get32(p) != DWORD(kNone)) FreePoolChain(Get32(p));
      DWORD first = 0;
      if (const DWORD r = StorePoolString(ToUtf16(text.data(), text.size()), first)) return r;
      Put32(p, first);
      break;
    }
  }
  return 0;
}

DWORD CBackupFile::Fetch(DWORD record, DWORD item, qk_def::TValue& value) const {
  if (record >= RecordCount() || item >= ItemCount(record)) return qk_err::ecBackupBadItemIndex;
  const DWORD type = ItemType(record, item), slot = ItemSlot(record, item);
  // Tested before IsStoredType, which would also refuse type 0 but with the code for a bad index.
  // Callers can thus tell an item without a value from a wrong one.
  if (type == qk_def::vtEmpty) return ecBackupNoValue;
  if (!IsStoredType(type)) return qk_err::ecBackupBadItemIndex;
  const TArea& a = Values[type];
  const DWORD block = type == qk_def::vtBoolean ? slot / 4 : slot;
  if (block >= a.Count()) return qk_err::ecBackupBadItemIndex;
  const BYTE* p = a.Block(block);
  switch (type) {
    case qk_def::vtBoolean: qk_def::SetValueBoolean(&value, (Get32(p) >> (slot % 4)) & 1); break;
    case qk_def::vtCard8: qk_def::SetValueCard8(&value, p[0]); break;
    case qk_def::vtInt8: qk_def::SetValueInt8(&value, std::int8_t(p[0])); break;
    case qk_def::vtCard16: qk_def::SetValueCard16(&value, std::uint16_t(p[0] | (p[1] << 8))); break;
    case qk_def::vtInt16: qk_def::SetValueInt16(&value, std::int16_t(p[0] | (p[1] << 8))); break;
    case qk_def::vtCard32: qk_def::SetValueCard32(&value, Get32(p)); break;
    case qk_def::vtInt32: qk_def::SetValueInt32(&value, std::int32_t(Get32(p))); break;
    case qk_def::vtReal: {
      const DWORD w = Get32(p);
      float f;
      std::memcpy(&f, &w, 4);
      qk_def::SetValueReal(&value, f);
      break;
    }
    case qk_def::vtLongReal: {
      const std::uint64_t w = Get32(p) | (std::uint64_t(Get32(p + 4)) << 32);
      double d;
      std::memcpy(&d, &w, 8);
      qk_def::SetValueLongReal(&value, d);
      break;
    }
    case qk_def::vtString: {
      std::u16string u;
      // A slot still at -1 fails here too, since the index is out of range: a string item can be
      // fetched only after a value was stored.
      if (!ReadChain(Pool, 4, Get32(p), u)) return qk_err::ecBackupBadItemIndex;
      const std::string text = ToAnsi(u);
      qk_def::SetValueString(&value, DWORD(text.size()), text.c_str());
      break;
    }
  }
  return 0;
}

// --- Orders and lookups ---------------------------------------------------------------

std::vector<DWORD> CBackupFile::BuildSectionOrder() const {
  std::vector<DWORD> order(RecordCount());
  for (DWORD i = 0; i < order.size(); ++i) order[i] = i;
  // The names are decoded once here rather than in every comparison of the sort.
  std::vector<std::u16string> names(order.size());
  for (DWORD i = 0; i < order.size(); ++i) names[i] = RecordName(i);
  std::stable_sort(order.begin(), order.end(), [&](DWORD a, DWORD b) {
    // Parents are compared as unsigned numbers, so records without a parent (-1, or 0xFFFFFFFF)
    // sort after all the others. FindRecord compares in the same way; if only one of them changed,
    // its binary search would miss records.
    const DWORD pa = DWORD(Parent(a)), pb = DWORD(Parent(b));
    if (pa != pb) return pa < pb;
    return names[a] < names[b];
  });
  return order;
}

std::vector<DWORD> CBackupFile::BuildNameOrder(DWORD record) const {
  const DWORD n = ItemCount(record);
  std::vector<DWORD> order(n);
  std::vector<std::u16string> names(n);
  std::vector<bool> named(n);
  for (DWORD i = 0; i < n; ++i) {
    order[i] = i;
    named[i] = ItemName(record, i, names[i]);
  }
  std::stable_sort(order.begin(), order.end(), [&](DWORD a, DWORD b) {
    // Items without a name go before all named ones, and the stable sort keeps them in index
    // order. FindItem relies on this when it skips them at the start.
    if (named[a] != named[b]) return !named[a];
    return names[a] < names[b];
  });
  return order;
}

INT CBackupFile::FindRecord(INT parent, const std::u16string& name) const {
  const DWORD n = RecordCount();
  std::vector<DWORD> built;
  const BYTE* order = SectionOrder;
  // The order is then built and sorted anew on each call, because AddRecord may have added records
  // since the last one.
  if (order == nullptr) {  // a backup being created keeps no order yet
    built = BuildSectionOrder();
  }
  auto at = [&](DWORD i) { return order ? Get32(order + 4 * i) : built[i]; };
  // The match, if there is one, lies in [lo, hi). On opening, the order's entries are checked only
  // for range, so a file with a wrong order can cause a miss but not an access outside the array.
  DWORD lo = 0, hi = n;
  while (lo < hi) {
    const DWORD mid = lo + (hi - lo) / 2;
    const DWORD r = at(mid);
    const DWORD pr = DWORD(Parent(r)), pw = DWORD(parent);
    const std::u16string rn = RecordName(r);
    if (pr < pw || (pr == pw && rn < name)) {
      lo = mid + 1;
    } else if (pr == pw && rn == name) {
      return INT(r);
    } else {
      hi = mid;
    }
  }
  return kNone;
}

INT CBackupFile::FindItem(DWORD record, const std::u16string& name) const {
  if (record >= RecordCount() || Work[record].Names == nullptr) return kNone;
  const DWORD n = ItemCount(record);
  std::vector<DWORD> built;
  const BYTE* order = Work[record].NameOrder;
  // Also taken for records of an opened file that have names but no stored order: Write stores one
  // only for records without a parent.
  if (order == nullptr) built = BuildNameOrder(record);
  auto at = [&](DWORD i) { return order ? Get32(order + 4 * i) : built[i]; };
  // Items without a name come first: skip them.
  DWORD lo = 0;
  std::u16string text;
  while (lo < n && !ItemName(record, at(lo), text)) ++lo;
  DWORD hi = n;
  // The search starts at the first named item, so ItemName supplies a text for each item compared
  // in an ordered list.
  while (lo < hi) {
    const DWORD mid = lo + (hi - lo) / 2;
    const DWORD item = at(mid);
    ItemName(record, item, text);
    if (text < name) {
      lo = mid + 1;
    } else if (text == name) {
      return INT(item);
    } else {
      hi = mid;
    }
  }
  return kNone;
}

// --- Writing --------------------------------------------------------------------------

std::vector<BYTE> CBackupFile::Write() const {
  TWriter w;
  // The header is written as zeros and filled in last, when the offsets of all areas are known.
  w.Out.assign(kHeaderSize, 0);
  BYTE* h = nullptr;
  w.Fill();
  // Record areas; the records are written with their offsets filled in.
  std::vector<BYTE> records(Records.Data, Records.Data + std::size_t(Records.Count()) * kRecordSize);
  for (DWORD r = 0; r < RecordCount(); ++r) {
    BYTE* rec = records.data() + std::size_t(r) * kRecordSize;
    std::memset(rec + roWorking, 0, 12);
    const DWORD n = ItemCount(r);
    const TRecordWork& wk = Work[r];
    // The items and names of each record must be written before the records themselves, as only
    // then are their offsets known. They go into the copy, so the object can be written again.
    Put32(rec + roItems, DWORD(w.Area(wk.Items, std::size_t(n) * kItemSize)));
    Put32(rec + roItemNames, DWORD(wk.Names ? w.Area(wk.Names, std::size_t(n) * 4) : kNone));
    INT orderAt = kNone;
    if (Parent(r) == kNone && wk.Names) {
      std::vector<BYTE> bytes(std::size_t(n) * 4);
      const std::vector<DWORD> order = BuildNameOrder(r);
      for (DWORD i = 0; i < n; ++i) Put32(bytes.data() + 4 * i, order[i]);
      orderAt = w.Area(bytes.data(), bytes.size());
    }
    Put32(rec + roNameOrder, DWORD(orderAt));
  }
  const DWORD recordDescriptor = w.Descriptor(Records);
  const INT recordData = w.Area(records.data(), records.size());
  std::vector<BYTE> order(std::size_t(RecordCount()) * 4);
  {
    const std::vector<DWORD> o = BuildSectionOrder();
    for (DWORD i = 0; i < o.size(); ++i) Put32(order.data() + 4 * i, o[i]);
  }
  const INT sectionOrder = w.Area(order.data(), order.size());
  // The fifteen descriptors stand together without filler between them, 300 bytes in all, since
  // Open steps through the table by 20 bytes.
  const DWORD valueTable = w.Pos();
  for (DWORD t = 0; t < kValueTypes; ++t) {
    const TArea& a = Values[t];
    w.Word(0);
    w.Word(a.Capacity);
    w.Word(a.BlockSize);
    w.Word(a.FreeCount);
    w.Word(a.NextIndex);
  }
  w.Fill();
  INT valueData[kValueTypes];
  // Only the blocks in use are written, though the descriptor keeps the full capacity.
  for (DWORD t = 0; t < kValueTypes; ++t)
    valueData[t] = Values[t].Data ? w.Area(Values[t].Data, std::size_t(Values[t].Count()) * Values[t].BlockSize)
                                  : kNone;
  const DWORD nameDescriptor = w.Descriptor(Names);
  const INT nameData = w.Area(Names.Data, std::size_t(Names.Count()) * kNameBlockSize);
  const DWORD poolDescriptor = w.Descriptor(Pool);
  // The pool is written whole, free blocks included, because their first words carry the free
  // chain and blocks in use can lie behind free ones.
  const INT poolData = w.Area(Pool.Data, std::size_t(Pool.Capacity) * kPoolBlockSize);
  // Taken only now, as each append before this could move the buffer.
  h = w.Out.data();
  Put32(h + hoMagic, kBackupMagic);
  Put32(h + hoVersion, kBackupVersion);
  Put32(h + hoSectionOrder, DWORD(sectionOrder));
  Put32(h + hoRecordDescriptor, recordDescriptor);
  Put32(h + hoRecordData, DWORD(recordData));
  Put32(h + hoValueTable, valueTable);
  for (DWORD t = 0; t < kValueTypes; ++t) Put32(h + hoValueData + 4 * t, DWORD(valueData[t]));
  Put32(h + hoNameDescriptor, nameDescriptor);
  Put32(h + hoNameData, DWORD(nameData));
  Put32(h + hoPoolDescriptor, poolDescriptor);
  Put32(h + hoPoolData, DWORD(poolData));
  return w.Out;
}

std::vector<CBackupFile::TPatch> CBackupFile::PoolPatches() const {
  std::vector<TPatch> out;
  std::size_t end = FileSize;
  TPatch descriptor{Pool.DescriptorOffset == kNone ? end : std::size_t(Pool.DescriptorOffset), {}};
  // The 20 bytes and 4 of filler match what Write puts there. AreasDisjoint reserves the same 24
  // bytes, so this patch can't reach into another area.
  descriptor.Bytes.resize(kDescriptorSize + 4, kFiller);
  Put32(descriptor.Bytes.data(), 0);
  Put32(descriptor.Bytes.data() + 4, Pool.Capacity);
  Put32(descriptor.Bytes.data() + 8, Pool.BlockSize);
  Put32(descriptor.Bytes.data() + 12, Pool.FreeCount);
  Put32(descriptor.Bytes.data() + 16, Pool.NextIndex);
  // A descriptor added at the end of the file pushes the data behind it.
  if (Pool.DescriptorOffset == kNone) end += descriptor.Bytes.size();
  // The data stays where it was when it still fits there: at its place, or
  // at the end of the file where it was the file's last area.
  const std::size_t bytes = std::size_t(Pool.Capacity) * kPoolBlockSize;
  std::size_t at = end;
  if (Pool.DataOffset != kNone) {
    // Example: 16 blocks at offset 1000 end at 2024, and with 8 bytes of filler at 2032. In a file
    // of 2032 bytes the pool is last and may grow in place. In a longer file a grown pool moves to
    // the end, and its old bytes stay there unused.
    const std::size_t oldEnd = std::size_t(Pool.DataOffset) + std::size_t(OpenedPoolCapacity) * kPoolBlockSize;
    const std::size_t oldFill = kAlign - oldEnd % kAlign;
    if (bytes <= std::size_t(OpenedPoolCapacity) * kPoolBlockSize || oldEnd + oldFill >= FileSize)
      at = std::size_t(Pool.DataOffset);
  }
  TPatch data{at, std::vector<BYTE>(Pool.Data, Pool.Data + bytes)};
  data.Bytes.insert(data.Bytes.end(), kAlign - bytes % kAlign, kFiller);
  TPatch header{0, {}};
  header.Bytes.resize(8);
  // The descriptor and data offsets are neighbours in the header (224 and 228), so one piece of 8
  // bytes replaces both.
  Put32(header.Bytes.data(), DWORD(descriptor.Offset));
  Put32(header.Bytes.data() + 4, DWORD(at));
  out.push_back(std::move(descriptor));
  out.push_back(std::move(data));
  header.Offset = hoPoolDescriptor;
  out.push_back(std::move(header));
  return out;
}

// --- Opening --------------------------------------------------------------------------

namespace {

// Reads a descriptor at offset (room checked by the caller).
void ReadDescriptor(const BYTE* p, TArea& a) {
  a.Capacity = Get32(p + 4);
  a.BlockSize = Get32(p + 8);
  a.FreeCount = Get32(p + 12);
  a.NextIndex = Get32(p + 16);
}

// True when [offset, offset + bytes) lies inside a file of size bytes.
bool Inside(INT offset, std::uint64_t bytes, std::size_t size) {
  // The sum is taken in 64 bits, so a large count can't wrap round to a small end. A negative
  // offset, the -1 for absent included, is refused, so callers that allow absence must test for it
  // first.
  return offset >= 0 && std::uint64_t(offset) + bytes <= size;
}

// The byte ranges of an opened file that its structures occupy. Every one
// lies inside the file (checked before it is added); no two may share a
// byte, or a store into one would change what was checked in the other.
class CFileRanges {
 public:
  void Add(INT offset, std::uint64_t bytes) {
    // Absent and empty areas take no bytes and can't collide with anything.
    if (offset != kNone && bytes != 0) ranges_.push_back({std::uint64_t(offset), std::uint64_t(offset) + bytes});
  }
  bool Disjoint() {
    std::sort(ranges_.begin(), ranges_.end());
    // After sorting by start, any overlap shows up between neighbours, so one pass is enough.
    // Ranges that merely touch are allowed, as the end is exclusive.
    for (std::size_t i = 1; i < ranges_.size(); ++i)
      if (ranges_[i].first < ranges_[i - 1].second) return false;
    return true;
  }

 private:
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;  // [begin, end)
};

}  // namespace

DWORD CBackupFile::CheckChain(const TArea& area, DWORD blockOffset, DWORD first) const {
  DWORD b = first;
  const DWORD limit = ChainLimit(area, blockOffset);
  for (DWORD n = 0; n < limit; ++n) {
    if (b >= limit) return qk_err::ecBackupBadItemIndex;
    const BYTE* p = area.Block(b);
    // The first word of a pool block must be the in-use mark, or the chain would run into free
    // blocks. Name blocks have no mark; there the first word is the link itself.
    if (blockOffset != 0 && Get32(p) != kPoolInUse) return qk_err::ecBackupBadItemIndex;
    const DWORD next = Get32(p + blockOffset);
    if (next == DWORD(kNone)) return 0;
    b = next;
  }
  return qk_err::ecBackupBadItemIndex;  // longer than the array: a cycle
}

DWORD CBackupFile::Open(BYTE* bytes, std::size_t size, bool writable) {
  // After an error the object may be partly filled and must not be read. The next Open or InitNew
  // clears it.
  Clear();
  if (size == 0 || size < kHeaderSize || Get32(bytes + hoMagic) != kBackupMagic) return qk_err::ecBackupFileCorrupted;
  if (Get32(bytes + hoVersion) != kBackupVersion) return qk_err::ecBackupUnsupportedFileVersion;
  FileSize = size;
  Writable = writable;
  // One area: its descriptor (offset -1: empty) and its data.
  auto area = [&](DWORD descriptorField, INT dataOffset, DWORD blockSize, bool whole, TArea& a) -> DWORD {
    const INT at = GetI32(bytes + descriptorField);
    a = {};
    if (at == kNone) return 0;
    if (!Inside(at, kDescriptorSize, size)) return qk_err::ecBackupFileCorrupted;
    ReadDescriptor(bytes + at, a);
    a.DescriptorOffset = at;
    a.DataOffset = dataOffset;
    if (a.BlockSize != blockSize || a.FreeCount > a.Capacity) return qk_err::ecBackupFileCorrupted;
    // Free blocks of records and names aren't in the file: 64 name blocks with 60 free need 4 * 60
    // = 240 bytes. The pool has to be there in full.
    const std::uint64_t inFile = std::uint64_t(whole ? a.Capacity : a.Count()) * blockSize;
    // With no blocks in the file Data stays null and the data offset isn't examined.
    if (inFile == 0) return 0;
    if (!Inside(dataOffset, inFile, size)) return qk_err::ecBackupFileCorrupted;
    a.Data = bytes + dataOffset;
    return 0;
  };
  if (const DWORD r = area(hoRecordDescriptor, GetI32(bytes + hoRecordData), kRecordSize, false, Records)) return r;
  if (const DWORD r = area(hoNameDescriptor, GetI32(bytes + hoNameData), kNameBlockSize, false, Names)) return r;
  if (const DWORD r = area(hoPoolDescriptor, GetI32(bytes + hoPoolData), kPoolBlockSize, true, Pool)) return r;
  // Kept apart because Pool.Capacity can grow; PoolPatches needs the size of the room in the file.
  OpenedPoolCapacity = Pool.Capacity;
  const INT table = GetI32(bytes + hoValueTable);
  if (table != kNone) {
    if (!Inside(table, kValueTableSize, size)) return qk_err::ecBackupFileCorrupted;
    for (DWORD t = 0; t < kValueTypes; ++t) {
      TArea& a = Values[t];
      ReadDescriptor(bytes + table + t * kDescriptorSize, a);
      const INT data = GetI32(bytes + hoValueData + 4 * t);
      if (!IsStoredType(t)) {
        if (a.Capacity != 0 || a.FreeCount != 0) return qk_err::ecBackupFileCorrupted;
        a = {};
        continue;
      }
      if (a.BlockSize != SlotSize(t) || a.FreeCount > a.Capacity) return qk_err::ecBackupFileCorrupted;
      const std::uint64_t inFile = std::uint64_t(a.Count()) * a.BlockSize;
      if (inFile != 0 && !Inside(data, inFile, size)) return qk_err::ecBackupFileCorrupted;
      a.DataOffset = data;
      a.Data = inFile ? bytes + data : nullptr;
    }
  }
  // The records' areas: everything the values are read through.
  Work.assign(RecordCount(), {});
  SectionOrderOffset = GetI32(bytes + hoSectionOrder);
  if (RecordCount() > 0) {
    if (!Inside(SectionOrderOffset, std::uint64_t(RecordCount()) * 4, size)) return qk_err::ecBackupFileCorrupted;
    SectionOrder = bytes + SectionOrderOffset;
  }
  for (DWORD r = 0; r < RecordCount(); ++r) {
    const BYTE* rec = Records.Block(r);
    // Held in 64 bits so that multiplying a count from the file by 8 can't overflow before Inside
    // tests it.
    const std::uint64_t n = Get32(rec + roItemCount);
    auto place = [&](DWORD field, std::uint64_t bytesPer, BYTE*& out) -> bool {
      const INT at = GetI32(rec + field);
      // An absent area leaves the pointer null, which later means no names or no stored order.
      // Only missing items are refused, and just for a record with a count above zero.
      if (at == kNone) return true;
      if (!Inside(at, n * bytesPer, size)) return false;
      out = bytes + at;
      return true;
    };
    TRecordWork& w = Work[r];
    if (!place(roItems, kItemSize, w.Items) || !place(roItemNames, 4, w.Names) || !place(roNameOrder, 4, w.NameOrder))
      return qk_err::ecBackupFileCorrupted;
    if (n > 0 && w.Items == nullptr) return qk_err::ecBackupFileCorrupted;
  }
  if (!AreasDisjoint(bytes)) return qk_err::ecBackupFileCorrupted;
  // This comes last since it reads through the pointers set above, which are known by now to lie
  // inside the file.
  if (const DWORD r = CheckRecords()) return r;
  return 0;
}

bool CBackupFile::AreasDisjoint(const BYTE* bytes) const {
  CFileRanges ranges;
  ranges.Add(0, kHeaderSize);
  // The pool's descriptor is rewritten with its filler when a changed file
  // is closed.
  ranges.Add(Records.DescriptorOffset, kDescriptorSize);
  ranges.Add(Names.DescriptorOffset, kDescriptorSize);
  // This gives 20 + 8 - 4 = 24 bytes.
  ranges.Add(Pool.DescriptorOffset, kDescriptorSize + kAlign - kDescriptorSize % kAlign);
  if (Records.Data) ranges.Add(Records.DataOffset, std::uint64_t(Records.Count()) * kRecordSize);
  if (Names.Data) ranges.Add(Names.DataOffset, std::uint64_t(Names.Count()) * kNameBlockSize);
  if (Pool.Data) ranges.Add(Pool.DataOffset, std::uint64_t(Pool.Capacity) * kPoolBlockSize);
  const INT table = GetI32(bytes + hoValueTable);
  if (table != kNone) ranges.Add(table, kValueTableSize);
  for (const TArea& a : Values)
    if (a.Data) ranges.Add(a.DataOffset, std::uint64_t(a.Count()) * a.BlockSize);
  if (SectionOrder) ranges.Add(SectionOrderOffset, std::uint64_t(RecordCount()) * 4);
  for (DWORD r = 0; r < RecordCount(); ++r) {
    const TRecordWork& w = Work[r];
    const std::uint64_t n = ItemCount(r);
    if (w.Items) ranges.Add(INT(w.Items - bytes), n * kItemSize);
    if (w.Names) ranges.Add(INT(w.Names - bytes), n * 4);
    if (w.NameOrder) ranges.Add(INT(w.NameOrder - bytes), n * 4);
  }
  return ranges.Disjoint();
}

DWORD CBackupFile::CheckRecords() {
  const DWORD records = RecordCount();
  for (DWORD i = 0; i < records; ++i)
    if (Get32(SectionOrder + 4 * i) >= records) return qk_err::ecBackupBadItemIndex;
  DWORD booleans = 0;
  for (DWORD r = 0; r < records; ++r) {
    const INT parent = Parent(r);
    if (parent != kNone && (parent < 0 || DWORD(parent) >= records)) return qk_err::ecBackupBadItemIndex;
    const TRecordWork& w = Work[r];
    const DWORD n = ItemCount(r);
    for (DWORD i = 0; i < n; ++i) {
      const DWORD type = ItemType(r, i), slot = ItemSlot(r, i);
      if (type != qk_def::vtEmpty) {
        if (!IsStoredType(type)) return qk_err::ecBackupBadItemIndex;
        const DWORD block = type == qk_def::vtBoolean ? slot / 4 : slot;
        // For the other types the slot is the block; for booleans slot 11 needs block 2, so at
        // least 3 blocks must be in use.
        if (block >= Values[type].Count()) return qk_err::ecBackupBadItemIndex;
        if (type == qk_def::vtBoolean) booleans = std::max(booleans, slot + 1);
      }
      if (w.Names) {
        const INT first = GetI32(w.Names + 4 * i);
        if (first != kNone && (first < 0 || DWORD(first) >= Names.Count() || CheckChain(Names, 0, DWORD(first))))
          return qk_err::ecBackupBadItemIndex;
      }
      if (w.NameOrder && Get32(w.NameOrder + 4 * i) >= n) return qk_err::ecBackupBadItemIndex;
    }
  }
  // Name chains must stay among the blocks in use.
  for (DWORD b = 0; b < Names.Count(); ++b) {
    const INT next = GetI32(Names.Block(b));
    if (next != kNone && (next < 0 || DWORD(next) >= Names.Count())) return qk_err::ecBackupBadItemIndex;
  }
  // Every string value is a chain of blocks in use, and no block serves two
  // values (a store frees the old chain of its value); the free chain holds
  // only free blocks, each once.
  const TArea& strings = Values[qk_def::vtString];
  std::vector<bool> held(Pool.Capacity, false);
  for (DWORD s = 0; s < strings.Count(); ++s) {
    const DWORD first = Get32(strings.Block(s));
    if (CheckChain(Pool, 4, first) != 0) return qk_err::ecBackupBadItemIndex;
    // This walk needs no limit of its own: CheckChain has just followed the same links to their
    // end.
    for (DWORD b = first; b != DWORD(kNone); b = Get32(Pool.Block(b) + 4)) {
      if (held[b]) return qk_err::ecBackupBadItemIndex;
      held[b] = true;
    }
  }
  std::vector<bool> seen(Pool.Capacity, false);
  DWORD b = Pool.NextIndex;
  // Exactly FreeCount links are followed, and the link of the last block isn't judged, because its
  // end mark 0 could as well be an index. A block seen twice means a cycle.
  for (DWORD k = 0; k < Pool.FreeCount; ++k) {
    if (b >= Pool.Capacity || seen[b] || Get32(Pool.Block(b)) == kPoolInUse) return qk_err::ecBackupBadItemIndex;
    seen[b] = true;
    b = Get32(Pool.Block(b));
  }
  // Counts all four places of each block in use as handed out: 3 blocks give 12. The count is thus
  // a multiple of 4, and a further boolean would start a new block instead of sharing one whose
  // free bits are unknown.
  BooleanCount = std::max(booleans, Values[qk_def::vtBoolean].Count() * 4);
  return 0;
}

}  // namespace qk_bckp
