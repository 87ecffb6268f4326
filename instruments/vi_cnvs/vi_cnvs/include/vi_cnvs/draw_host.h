// What the object model asks of the draw instrument that owns its objects:
// the object expression table, the colour table with its named colours,
// the indented line writer of the source, the run-time handle table of the
// objects with the selected object, and the repaint of an object's area.
// The draw instrument class derives from CDrawHost.
//
// Ownership: the host does not own the expression table (the instrument
// that creates it does); the colour table's entries belong to the host and
// are ended with ClearColorTable (each entry's changes released through
// the expression table). The handle table holds
// pointers only: objects release their handles when they end. Threads: the thread that compiles and runs the
// instrument; no lock. Errors: lookups answer false, CopyTableColorByName
// with "Neexistující barva (name)" in the caller's buffer.
#pragma once

#include <vector>

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "utilkit/list.h"
#include "vi_cnvso/colors.h"

namespace vi_cnvse {
class CDrawExpressions;
}
namespace vi_cnvso {
class CDrawObject;
class CDrawGroup;
}

namespace vi_cnvs {

using qk::DWORD;
using qk::INT;
using qk::BYTE;

// Characters of a colour name and of its comment: a comment read from a
// drawing's colour chunk keeps up to 4095 of them (the chunk's reading
// bound), and the chunk is written with at most 511 (its writing bound).
inline constexpr DWORD kColorNameHigh = 79;
inline constexpr DWORD kColorCommentHigh = 4095;
// Blanks at most before a written line, and the longest line.
inline constexpr INT kIndentMax = 128;
inline constexpr DWORD kWrittenLineHigh = 8191;
// Flag bit of an entry that came with an embedded library drawing.
inline constexpr DWORD kLibraryEntry = 1u << 0;
// Slots the handle table starts with and grows by.
inline constexpr DWORD kHandleSlots = 64;

// One named colour of the table.
class CDrawColorEntry : public vlist::CListElem {
 public:
  DWORD Flags = 0;
  char Name[kColorNameHigh + 1] = "";
  char Comment[kColorCommentHigh + 1] = "";
  vi_cnvso::CColorRecord Record;
};

class CDrawHost : public qk_vinst::CInstrument {
 public:
  vi_cnvse::CDrawExpressions* Expressions = nullptr;  // not owned
  vlist::CList* ColorTable = nullptr;                  // of CDrawColorEntry; owned, made on demand
  INT Indentation = 0;
  vi_cnvso::CDrawObject* SelectedObject = nullptr;
  bool RepaintNeeded = true;
  std::vector<vi_cnvso::CDrawObject*> HandleTable;  // handle h is slot h - 1

  // Appends an entry and gives it (its record empty, colour 0xFFFFFF).
  CDrawColorEntry* AddColorEntry(DWORD nameHigh, const char* name);
  void ClearColorTable();

  // Copies the named entry's record onto the target (CopyTo with this
  // instrument, which links the target to the entry).
  bool CopyTableColorByName(DWORD nameHigh, const char* name, vi_cnvso::CColorRecord* target, DWORD errHigh,
                            char* err);
  // The name of the entry the record was copied from, while the table
  // still holds that entry; otherwise an empty name and false.
  bool GetTableColorName(const vi_cnvso::CColorRecord* record, DWORD high, char* name);
  bool IsColorEntry(const CDrawColorEntry* entry) const;

  // One line of the source, after min(indentation, 128) blanks.
  void WriteIndentedLine(DWORD high, const char* text);
  // Indentation += delta, never below 0.
  void AdjustIndent(INT delta);

  // Whether the application runs (objects made then get handles).
  bool IsRunning() const { return (StateFlags & qk_vinst::sfRunning) != 0; }
  // The first empty slot's handle; a full table grows by kHandleSlots.
  DWORD AllocateHandle();
  // These act only on a handle of the table (1 .. slots).
  void SetHandleObject(DWORD handle, vi_cnvso::CDrawObject* object);
  void FreeHandle(DWORD handle);
  vi_cnvso::CDrawObject* GetObjectByHandle(DWORD handle) const;
  // An object that ends: its slot is freed, its handle becomes released,
  // it is no longer the selected object and loses its selected bit.
  void ReleaseObjectHandle(vi_cnvso::CDrawObject* object);
  // An area of the drawing (screen units) must be painted again.
  virtual void InvalidateObjectArea(const vcore::TRect& rect);
  // The drawing statements of a group's body up to "end;" (a group's
  // statement reads its members through it), and the statements of a
  // member list. A host without drawing section reads none (false with
  // "Neznámé klíčové slovo") and writes none.
  virtual bool ReadDrawingSection(DWORD high, char* err, vi_cnvso::CDrawGroup* group);
  virtual void WriteDrawingObjects(vlist::CBList& list);
};

}  // namespace vi_cnvs
