// Fill patterns, pen styles and colour records of the drawing objects. A
// colour record is one colour of an object (ink, paper, pattern colours,
// text, shadows, gradient stops) with its run-time behaviour: conditional
// colours ("change_color") evaluated against the application's data, an
// override set by procedures, and the link to a named colour of the
// instrument's colour table.
//
// Ownership: a record owns its change list and items; the items' conditions
// are references into the instrument's expression table and are given back
// with FreeChanges or ClearChanges, which the record's owner calls before
// it ends the record (a record has no destructor of its own). The table
// entry a record was copied from belongs to the instrument. Threads: the
// thread that compiles and runs the instrument. Errors: readers answer
// false with the reader's message in the caller's buffer and keep what
// they read so far; stream readers answer false on a short read or a count
// that cannot fit in the bytes that remain, before allocating anything for
// it.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/list.h"
#include "views/vgr.h"

namespace vi_cnvs {
class CDrawHost;
class CDrawColorEntry;
}  // namespace vi_cnvs
namespace vi_cnvse {
class TExprEntry;
}
namespace vstream {
class CStream;
}

namespace vi_cnvso {

using qk::DWORD;

// --- Patterns and pens ------------------------------------------------------------------

// The draw model's pattern table: 29 patterns of 8 bytes (top row first,
// bit 7 the leftmost pixel, as vgr::TPattern). Keywords name 23 of them.
inline constexpr DWORD kPatternCount = 29;
const vgr::TPattern& GetDrawPattern(DWORD index);  // an index past the table: full
// The keyword's pattern (exact comparison); false for any other name.
bool ReadPatternName(const char* name, vgr::TPattern& pattern);
// Appends the keyword of the first named pattern with these bytes, or the
// eight bytes in decimal separated by ", ".
void AppendPatternText(const vgr::TPattern& pattern, DWORD high, char* line);

bool SamePattern(const vgr::TPattern& a, const vgr::TPattern& b);
// Appends a terminated text to a line of high characters.
void AppendText(DWORD high, char* line, const char* text);

// Pen styles, given unchanged to vgr::SetGCInkStyle.
inline constexpr DWORD kPenStyleCount = 5;
inline constexpr const char* kPenStyleNames[kPenStyleCount] = {"full", "dash", "dot", "dashdot", "dashdotdot"};
bool FindPenStyleName(const char* name, DWORD& style);

// --- Colour records ---------------------------------------------------------------------

// No colour, in the override and evaluated fields.
inline constexpr DWORD kNoColor = 0xFFFFFFFF;
inline constexpr DWORD kDefaultColor = 0xFFFFFF;

class CColorChange : public vlist::CListElem {
 public:
  DWORD Color = kDefaultColor;
  vi_cnvse::TExprEntry* Condition = nullptr;  // a reference of the expression table
};

class CColorRecord {
 public:
  DWORD Design = kDefaultColor;
  DWORD Override = kNoColor;
  DWORD Evaluated = kNoColor;
  vlist::CList* Changes = nullptr;                // of CColorChange; owned, made on first use
  vi_cnvs::CDrawColorEntry* TableEntry = nullptr;  // the named colour copied, or null

  CColorRecord() = default;
  CColorRecord(const CColorRecord&) = delete;
  CColorRecord& operator=(const CColorRecord&) = delete;

  // Frees the changes and reads an optional "change_color" block.
  virtual bool ReadChangeColor(vi_cnvs::CDrawHost* instrument, DWORD high, char* err);
  // The change block as lines of the writer (nothing without changes);
  // line is the caller's buffer of high characters.
  virtual bool WriteChangeColor(vi_cnvs::CDrawHost* writer, DWORD high, char* line, bool noSemicolon);
  virtual bool ReadStream(vstream::CStream& stream, DWORD version, vi_cnvs::CDrawHost* instrument, bool bound);
  virtual bool WriteStream(vstream::CStream& stream, vi_cnvs::CDrawHost* instrument, bool bound);
  virtual void FreeChanges(vi_cnvs::CDrawHost* instrument);
  virtual void InvalidateExpressions();
  virtual DWORD Evaluate(vi_cnvs::CDrawHost* instrument);
  // As Evaluate; true when the evaluated colour changed.
  virtual bool Reevaluate(vi_cnvs::CDrawHost* instrument);
  virtual void ClearOverride() { Override = kNoColor; }
  virtual bool Equals(vi_cnvs::CDrawHost* instrument, const CColorRecord* other);
  virtual bool CheckExpressions(vi_cnvs::CDrawHost* instrument, DWORD allowed);

  void SetColorValue(DWORD color) { Design = color; }
  void SetOverride(DWORD color) { Override = color; }
  DWORD GetEffectiveColor() const;
  bool HasNoChanges() const { return !Changes || Changes->IsEmpty(); }
  // Makes the list; with a condition appends an item that takes it.
  void AddChange(vi_cnvse::TExprEntry* condition, DWORD color);
  bool GetFirstChange(vi_cnvse::TExprEntry*& condition, DWORD& color);
  bool GetNextChange(vi_cnvse::TExprEntry*& condition, DWORD& color);
  bool SetCurrentChange(vi_cnvse::TExprEntry* condition, DWORD color);
  // Unlinks the current item; its condition passes to the caller.
  void DeleteCurrentChange();
  bool InsertChange(vi_cnvse::TExprEntry* condition, DWORD color);
  void ClearChanges(vi_cnvs::CDrawHost* instrument);
  // The target's changes are freed, then colour, override and table entry
  // are copied; with an instrument every change is duplicated.
  void CopyTo(vi_cnvs::CDrawHost* instrument, CColorRecord* target) const;
  // A new record (ended by the caller with FreeChanges and DeleteRecord).
  CColorRecord* Clone(vi_cnvs::CDrawHost* instrument) const;

 private:
  DWORD Compute(vi_cnvs::CDrawHost* instrument);
};

// The design colour (the colour the source gives).
inline DWORD GetColorValue(const CColorRecord* record) { return record->Design; }
void DeleteRecord(CColorRecord* record);

// Puts a message into a reader's error buffer; false.
bool FailWith(DWORD high, char* err, const char* text);

// One colour as a statement gives it: a colour-table name, or a colour and an
// optional change block.
bool ReadColorSpec(vi_cnvs::CDrawHost* instrument, CColorRecord* record, DWORD high, char* err);
// The record's colour-table name (true) or colour word (false), appended
// to the line or replacing it.
bool AppendColorText(vi_cnvs::CDrawHost* instrument, const CColorRecord* record, bool append, DWORD high,
                     char* line);
// A colour statement's value: the colour text after what the line holds;
// then, for an unnamed colour with changes, the line and the change block
// (noSemicolon: its "end" without ";"), otherwise the terminator and the
// line. The line is empty afterwards. False when a part cannot be written.
bool WriteColorValue(vi_cnvs::CDrawHost* writer, CColorRecord* record, DWORD high, char* line, const char* terminator,
                     bool noSemicolon);

}  // namespace vi_cnvso
