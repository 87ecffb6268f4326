// Component libraries of the draw instrument: a library file (".ldr") in
// memory as CLibrary with its items, each item (CLibraryItem) one named
// drawing with the local data, the expression and colour table chunks and
// the procedures (CItemProcedure) of the instrument it was taken from.
// This header holds the classes, the byte layout of the file (tags,
// versions, sizes), reading and writing the file, the conversion of older
// libraries, storing a drawing as an item, item identifiers, and the
// operations that move an item's content into a draw instrument and back
// (item_transfer.cpp).
//
// The file: the header ".LDR", version, header length and title; items
// one after another to the end of the file, each ".LDI", item length,
// header length, the 16-byte identifier (versions 0x40000 and later), name
// and note, then the drawing record and the optional ".LOC", ".EXP"/".CLR"
// and ".SCL" (of ".PRO") records. Little-endian, field by field.
//
// Ownership: a library owns its items; an item owns its view, its byte
// blocks and its procedures. Threads: the GUI thread. Errors: readers and
// writers answer false without a message (the callers word it); every
// length read is checked against the bytes that remain before anything is
// allocated; a library whose last read dropped an item or failed part way
// is partial and is not saved.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"

namespace vstream {
class CStream;
}
namespace vi_cnvso {
class CDrawingView;
}
namespace vi_cnvs {
class CDraw;
}
namespace view {
class CView;
}
namespace qk_proc {
class CProcedureListElem;
}

namespace drawlib {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// --- The file (the table chunks' tags are the draw instrument's) -----------------------------
inline constexpr char kLibraryTag[] = ".LDR";
inline constexpr char kItemTag[] = ".LDI";
inline constexpr char kLocalDataTag[] = ".LOC";
inline constexpr char kProceduresTag[] = ".SCL";
inline constexpr char kProcedureTag[] = ".PRO";
inline constexpr DWORD kTagSize = 4;
// Versions: the one written, the highest accepted (by its high word), the
// first with item identifiers, and the range whose procedure names are
// ANSI only.
inline constexpr DWORD kLibraryVersion = 0x50000;
inline constexpr DWORD kVersionHighMask = 0xFFFF0000;
inline constexpr DWORD kNewestReadable = 0x50000;
inline constexpr DWORD kIdentifierVersion = 0x40000;
inline constexpr DWORD kAnsiNamesFirst = 0x10000;
inline constexpr DWORD kAnsiNamesLast = 0x2FFFF;
// Sizes of the header and item records.
inline constexpr DWORD kLibraryHeaderSize = 12;
inline constexpr DWORD kItemHeaderSize = 28;
inline constexpr DWORD kOldItemHeaderSize = 12;
inline constexpr DWORD kUuidSize = 16;
inline constexpr DWORD kItemTextsMax = 4096;      // the variable part of an item header
inline constexpr DWORD kWideTitleMax = 4096;      // bytes of a UTF-16 title read
inline constexpr DWORD kAnsiTitleMax = 80;        // bytes of an ANSI title read
inline constexpr DWORD kAnsiTextKeep = 512;       // bytes of an ANSI name or note kept
inline constexpr DWORD kWideTextKeep = 1024;      // characters of a UTF-16 name or note converted
inline constexpr DWORD kProceduresHeaderSize = 12;
inline constexpr DWORD kOptionalMin = 6;          // bytes an optional record needs
inline constexpr DWORD kProceduresMin = 12;       // ... and the procedures' record
inline constexpr std::uint16_t kWideMark = 0xFEFF;
// The storage byte of ".LOC" and ".PRO".
inline constexpr BYTE kStored = 0;
inline constexpr BYTE kCompressed = 1;
// Fixed strings.
inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kTitleHigh = 80;
inline constexpr DWORD kNameHigh = 512;
inline constexpr DWORD kNoteHigh = 512;
inline constexpr DWORD kProcedureNameHigh = 80;
inline constexpr DWORD kUuidTextHigh = 63;
inline constexpr DWORD kUuidTextLength = 36;

// The texts the library's callers show (CP1250): a file that cannot be
// read, an identifier no item has, and the caption of its questions.
extern const char* const kBadLibraryText;
extern const char* const kItemNotFoundText;
extern const char* const kWarningCaption;

// Copies length bytes of src (or up to its first zero byte) into dst, a
// buffer of high + 1 bytes: at most high characters and always the
// terminator.
void PutText(DWORD high, char* dst, const char* src, std::size_t length);
inline void PutText(DWORD high, char* dst, const char* src) { PutText(high, dst, src, ~std::size_t(0)); }

using TUuid = std::uint8_t[kUuidSize];
using TBytes = std::vector<std::uint8_t>;

class CLibrary;

// One stored procedure: its decorated name and its source text.
class CItemProcedure final : public vlist::CListElem {
 public:
  char Name[kProcedureNameHigh + 1] = "";
  TBytes Text;
  virtual void Done() { Text.clear(); }
};

class CLibraryItem final : public vlist::CListElem {
 public:
  vi_cnvso::CDrawingView* View = nullptr;  // owned, made on demand
  TUuid Identifier = {};
  char Name[kNameHigh + 1] = "";
  char Note[kNoteHigh + 1] = "";
  BYTE DrawingLoaded = 0;
  TBytes LocalData;
  vlist::CList Procedures;  // of CItemProcedure, owned, in file order
  TBytes Tables;            // ".EXP" and ".CLR" chunks as read, headers included
  TBytes Drawing;           // the drawing record as stored
  DWORD Version = kLibraryVersion;

  CLibraryItem() = default;
  ~CLibraryItem();

  void GetName(DWORD high, char* text) const;
  void SetName(DWORD high, const char* text);
  void GetNote(DWORD high, char* text) const;
  void SetNote(DWORD high, const char* text);

  // Releases the view and frees the byte blocks and procedures;
  // identifier, name, note and version stay.
  virtual void Clear();
  // The content after the item header, read with the library's version.
  virtual bool Read(vstream::CStream& stream, DWORD version);
  virtual bool Write(vstream::CStream& stream);
  virtual bool ReadLocalData(vstream::CStream& stream, DWORD version);
  virtual bool WriteLocalData(vstream::CStream& stream);
  virtual bool ReadTables(vstream::CStream& stream, DWORD version);
  virtual bool WriteTables(vstream::CStream& stream);
  virtual bool ReadProcedures(vstream::CStream& stream, DWORD version);
  virtual bool WriteProcedures(vstream::CStream& stream);
  // Moving the content into a draw instrument and back (item_transfer.cpp).
  virtual bool LoadLocalDataInto(vi_cnvs::CDraw* instrument);
  virtual bool LoadTablesInto(vi_cnvs::CDraw* instrument);
  virtual void LoadDrawingInto(vi_cnvs::CDraw* instrument);
  virtual void TakeFromInstrument(vi_cnvs::CDraw* instrument);
  // Local data and tables, tested first on a temporary instrument.
  virtual void MergeDataInto(vi_cnvs::CDraw* instrument, view::CView* parent, bool interactive);
  // The instrument's procedure entries of the selection into the item.
  virtual void TakeProcedures(vi_cnvs::CDraw* instrument, const std::vector<qk_proc::CProcedureListElem*>* selected);
  virtual void MergeProceduresInto(vi_cnvs::CDraw* instrument, view::CView* parent, bool interactive);
  virtual bool PrepareView();
  virtual void GetView(vi_cnvso::CDrawingView*& view) { view = View; }
  virtual void ReleaseView();
  // The drawing bytes in the current object format.
  virtual bool ConvertDrawing();

  // Adds a stored procedure (name cut to its fixed string).
  void AddProcedure(const char* name, const void* text, DWORD length);
  void ClearProcedures();

 private:
  // One procedure text compiled into the instrument (or, in test mode, on
  // a temporary instrument that is made and ended here).
  bool CompileProcedure(vi_cnvs::CDraw* instrument, const TBytes& text, bool test);
};

class CLibrary {
 public:
  vlist::CList* Items = nullptr;  // of CLibraryItem, owned; null: not loaded
  char Path[kPathHigh + 1] = "";
  char Title[kTitleHigh + 1] = "";
  DWORD Version = 0;  // as read; 0 until read
  // The last read dropped an item or failed part way: saving would lose
  // what could not be read.
  bool Partial = false;

  CLibrary() = default;
  virtual ~CLibrary();
  CLibrary(const CLibrary&) = delete;
  CLibrary& operator=(const CLibrary&) = delete;

  virtual void Done();

  void GetPath(DWORD high, char* text) const;
  void SetPath(DWORD high, const char* text);
  void GetTitle(DWORD high, char* text) const;
  void SetTitle(DWORD high, const char* text);

  // The whole file at Path (header and items), and the header only.
  bool Load();
  bool LoadHeader();
  bool Read(vstream::CStream& stream);
  bool Write(vstream::CStream& stream);
  // Only the header of the stream (title and version).
  bool ReadHeader(vstream::CStream& stream);

  bool NeedsConversion() const { return Version != 0 && Version != kLibraryVersion; }
  bool HasIdentifiers() const { return Version >= kIdentifierVersion; }
  bool Convert();
  // Converts after asking, writes the file, announces it; the system's
  // text or the library's message in message when it fails.
  bool Save(DWORD high, char* message);
  // The drawing (taken over and ended) stored as item index (0 on; -1 or
  // past the end: a new item), with the selected procedures and, when
  // withData, the instrument's local data and tables.
  void StoreItem(vi_cnvso::CDrawingView* drawing, vi_cnvs::CDraw* instrument, INT index,
                 const std::vector<qk_proc::CProcedureListElem*>* selected, bool withData, DWORD nameHigh,
                 const char* name, DWORD noteHigh, const char* note);
  // Disposes every item; the list becomes null.
  void Clear();

  // The item whose identifier is this one (null: none).
  CLibraryItem* FindItem(const TUuid& identifier) const;
  // A fresh identifier equal to no item's.
  void NewUniqueUuid(TUuid& identifier) const;

  static void NewUuid(TUuid& identifier);
  static bool UuidFromText(const char* text, TUuid& identifier);
  static bool UuidToText(const TUuid& identifier, DWORD high, char* text);
  // The clock form of an identifier (ends with 0x55 0xAA), used when the
  // random source fails.
  static void ClockUuid(TUuid& identifier);

 private:
  bool ReadItems(vstream::CStream& stream, DWORD headerLength);
};

// Whether an identifier is still the zero one of an older item (its first
// three fields zero).
bool IsZeroUuid(const TUuid& identifier);

}  // namespace drawlib
