// The retained-value backup file: the growable block arrays of one backup
// (records, fifteen value arrays, name strings, string pool), how a new
// file is written and how an existing one is opened, checked and changed.
//
// A file is a memory image of 32-bit block arrays; here it is written and
// read field by field, little-endian. A backup being created keeps every
// array in memory of its own. An opened backup reads the file's bytes in
// place (any byte range the caller keeps alive): numbers are
// changed in place, and the string pool is copied into memory of its own
// before its first change. Addresses and the records' working pointers are
// kept here, never in the file's bytes (the file holds zeros there).
//
// Opening checks the whole file before any value is used: every descriptor
// and data area lies inside the file and apart from every other, every
// block size is the format's, and
// every record, item, name and pool index and every string chain stays
// inside its array. Ownership: the object owns its arrays, not the opened
// bytes. Threads: one thread at a time. Errors: the system's status codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "qk_net/value.h"

namespace qk_bckp {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// --- File constants ----------------------------------------------------------------
inline constexpr DWORD kBackupMagic = 0xD1B27C82;
inline constexpr DWORD kBackupVersion = 0x00010001;
inline constexpr DWORD kHeaderSize = 232;
inline constexpr DWORD kHeaderReserved = 132;   // zero bytes after magic and version
inline constexpr DWORD kDescriptorSize = 20;
inline constexpr DWORD kValueTypes = 15;        // type codes 0 to 14
inline constexpr DWORD kValueTableSize = kValueTypes * kDescriptorSize;
inline constexpr DWORD kRecordSize = 160;
inline constexpr DWORD kRecordNameChars = 64;
inline constexpr DWORD kItemSize = 8;
inline constexpr DWORD kNameBlockSize = 60;
inline constexpr DWORD kNameBlockChars = 28;
inline constexpr DWORD kPoolBlockSize = 64;
inline constexpr BYTE kFiller = 'f';
inline constexpr DWORD kAlign = 8;
inline constexpr INT kNone = -1;                 // absent offset, block, parent or name
inline constexpr DWORD kPoolInUse = 0xFFFFFFFF;  // pool link of a block in use
inline constexpr DWORD kPoolChainEnd = 0;        // pool link of the last free block

// Status codes the backup uses that have no name in the core's table.
inline constexpr DWORD ecBackupNoValue = 0x2120049D;      // an item without a value
inline constexpr DWORD ecNotImplemented = 0x80004001;     // E_NOTIMPL

// Header field offsets.
inline constexpr DWORD hoMagic = 0;
inline constexpr DWORD hoVersion = 4;
inline constexpr DWORD hoReserved = 8;
inline constexpr DWORD hoSectionOrder = 140;
inline constexpr DWORD hoRecordDescriptor = 144;
inline constexpr DWORD hoRecordData = 148;
inline constexpr DWORD hoValueTable = 152;
inline constexpr DWORD hoValueData = 156;        // 15 offsets
inline constexpr DWORD hoNameDescriptor = 216;
inline constexpr DWORD hoNameData = 220;
inline constexpr DWORD hoPoolDescriptor = 224;
inline constexpr DWORD hoPoolData = 228;

// Record field offsets.
inline constexpr DWORD roItemCount = 0;
inline constexpr DWORD roName = 4;
inline constexpr DWORD roWorking = 132;          // 3 words, zero in the file
inline constexpr DWORD roNameOrder = 144;
inline constexpr DWORD roItems = 148;
inline constexpr DWORD roItemNames = 152;
inline constexpr DWORD roParent = 156;

// Initial capacities and growth steps of a new backup.
inline constexpr DWORD kInitialRecords = 16;
inline constexpr DWORD kInitialBooleanSlots = 16;
inline constexpr DWORD kInitialValueSlots = 64;
inline constexpr DWORD kInitialNameBlocks = 64;
inline constexpr DWORD kInitialPoolBlocks = 16;
inline constexpr DWORD kRecordGrowth = 16;
inline constexpr DWORD kValueGrowth = 64;
inline constexpr DWORD kNameGrowth = 64;
inline constexpr DWORD kPoolGrowth = 16;

// Slot size of a value type's array (0: the type has none).
DWORD SlotSize(DWORD type);
// Types that have a value array: 2 to 10 and 14.
bool IsStoredType(DWORD type);

// One block array: its descriptor's numbers and its blocks, either owned
// here or in the opened bytes.
struct TArea {
  BYTE* Data = nullptr;
  DWORD Capacity = 0;
  DWORD BlockSize = 0;
  DWORD FreeCount = 0;
  DWORD NextIndex = 0;           // the pool: head of the free chain
  INT DescriptorOffset = kNone;  // where an opened file holds it
  INT DataOffset = kNone;
  std::vector<BYTE> Owned;

  DWORD Count() const { return Capacity - FreeCount; }
  BYTE* Block(DWORD i) const { return Data + std::size_t(i) * BlockSize; }
  // Owned storage for count blocks of size bytes, all free.
  void Create(DWORD size, DWORD count);
  // Makes the opened blocks owned (a copy), so they can grow.
  void MakeOwned();
  // Adds blocks at the end (owned storage only).
  void Grow(DWORD blocks);
};

// The working copy of one record's areas.
struct TRecordWork {
  BYTE* Items = nullptr;       // count × 8
  BYTE* Names = nullptr;       // count × 4 or null
  BYTE* NameOrder = nullptr;   // count × 4 or null
  std::vector<BYTE> OwnedItems, OwnedNames;
};

class CBackupFile {
 public:
  TArea Records, Values[kValueTypes], Names, Pool;
  std::vector<TRecordWork> Work;  // one per record
  const BYTE* SectionOrder = nullptr;  // opened file: record count × 4
  bool Created = false;                // being created (all owned)
  bool Writable = false;               // opened bytes may be changed
  bool Modified = false;               // the pool was changed
  INT SectionOrderOffset = kNone;
  std::size_t FileSize = 0;
  DWORD OpenedPoolCapacity = 0;        // the pool's capacity in the file

  // Arrays with the initial capacities of a new backup.
  void InitNew();
  void Clear();

  // Checks and adopts the bytes of a file; 0 or 0xE1201493, 0xE1201494,
  // 0x61201492. The bytes must stay alive while the object reads them.
  DWORD Open(BYTE* bytes, std::size_t size, bool writable);

  // The complete file of a backup being created.
  std::vector<BYTE> Write() const;
  // Where the changed pool and its descriptor go when a modified file is
  // closed: (offset, bytes) pieces, the header last.
  struct TPatch {
    std::size_t Offset;
    std::vector<BYTE> Bytes;
  };
  std::vector<TPatch> PoolPatches() const;

  // --- Records ---------------------------------------------------------------
  DWORD RecordCount() const { return Records.Count(); }
  DWORD ItemCount(DWORD record) const;
  INT Parent(DWORD record) const;
  std::u16string RecordName(DWORD record) const;
  bool HasItemNames(DWORD record) const { return Work[record].Names != nullptr; }
  // A new record with count items (type 0, name -1); 0 or 0xE120148F.
  DWORD AddRecord(const std::u16string& name, INT parent, DWORD count, bool itemNames, DWORD& record);
  // The record by parent and name (-1 absent).
  INT FindRecord(INT parent, const std::u16string& name) const;
  // The item of a section record by name (-1 absent).
  INT FindItem(DWORD record, const std::u16string& name) const;

  // --- Items -----------------------------------------------------------------
  DWORD ItemType(DWORD record, DWORD item) const;
  DWORD ItemSlot(DWORD record, DWORD item) const;
  // The item's name; false for an item without one or a broken chain.
  bool ItemName(DWORD record, DWORD item, std::u16string& name) const;
  // Gives the item its type, a value slot and (when not empty) a name;
  // 0, 0xE1201491 (no slot) or 0xE1201490 (no name block).
  DWORD SetItem(DWORD record, DWORD item, DWORD type, const std::u16string* name);
  // Makes room for count more slots of a type before an array's items.
  void ReserveSlots(DWORD type, DWORD count);

  // --- Values ----------------------------------------------------------------
  // Writes value (converted to the item's type); 0 or 0x61201492.
  DWORD Store(DWORD record, DWORD item, const qk_def::TValue& value);
  // 0, 0x2120049D for an item without a value, 0x61201492.
  DWORD Fetch(DWORD record, DWORD item, qk_def::TValue& value) const;

  // --- Strings ---------------------------------------------------------------
  // Reads a chain of name blocks (stride, at offset 0 of each block).
  static bool ReadChain(const TArea& area, DWORD blockOffset, DWORD first, std::u16string& text);
  // Frees a pool chain (copying the pool first in an opened file).
  void FreePoolChain(DWORD first);
  DWORD StorePoolString(const std::u16string& text, DWORD& first);

 private:
  DWORD AllocateName(const std::u16string& text, DWORD& first);
  DWORD TakeSlot(DWORD type, DWORD& index);
  DWORD CheckRecords();
  // No two structures of the opened bytes share a byte.
  bool AreasDisjoint(const BYTE* bytes) const;
  DWORD CheckChain(const TArea& area, DWORD blockOffset, DWORD first) const;
  std::vector<DWORD> BuildSectionOrder() const;
  std::vector<DWORD> BuildNameOrder(DWORD record) const;
  DWORD BooleanCount = 0;  // boolean values handed out
};

// Conversions of the system's ANSI text to UTF-16 and back.
std::u16string ToUtf16(const char* text, std::size_t length);
std::string ToAnsi(const std::u16string& text);

}  // namespace qk_bckp
