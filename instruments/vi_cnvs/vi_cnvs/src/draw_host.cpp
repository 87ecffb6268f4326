// The draw instrument's colour table lookups, its indented line writer and
// the objects' handle table.
#include "vi_cnvs/draw_host.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_cnvso/draw_object.h"

namespace vi_cnvs {

namespace {
// Serves the drawing objects with named colours, indented output lines and numeric handles. A
// colour copied from the table remembers its entry, which lets its name be found again while that
// entry is still listed. A handle is a slot's index plus one, and a slot set back to null is given
// out again. Allocating a handle and storing its object are two steps that belong together.
const char* const kNoSuchColor = "Neexistující barva"_cz;
}

CDrawColorEntry* CDrawHost::AddColorEntry(DWORD nameHigh, const char* name) {
  if (!ColorTable) ColorTable = utilkit::StorageNew<vlist::CList>();
  auto* e = utilkit::StorageNew<CDrawColorEntry>();
  rtbase::StrAssign(kColorNameHigh, e->Name, nameHigh, name);
  e->Record.TableEntry = e;  // copies of the record name the entry
  ColorTable->Append(e);
  return e;
}

void CDrawHost::ClearColorTable() {
  if (!ColorTable) return;
  // The records free their changes while the entries still exist; DisposeList comes after.
  for (vlist::CListElem* e = ColorTable->first; e; e = e->next) static_cast<CDrawColorEntry*>(e)->Record.FreeChanges(this);
  ColorTable->DisposeList();
  rtbase::StorageFree(ColorTable);
  ColorTable = nullptr;
}

// Only addresses are compared and the entry is never read, so a pointer kept from a cleared table
// can be asked about. GetTableColorName depends on this before it reads the name.
bool CDrawHost::IsColorEntry(const CDrawColorEntry* entry) const {
  if (!ColorTable || !entry) return false;
  for (vlist::CListElem* e = ColorTable->first; e; e = e->next)
    if (e == entry) return true;
  return false;
}

bool CDrawHost::CopyTableColorByName(DWORD nameHigh, const char* name, vi_cnvso::CColorRecord* target, DWORD errHigh,
                                     char* err) {
  if (ColorTable && target) {
    const DWORD n = rtbase::StrLength(nameHigh < kColorNameHigh ? nameHigh : kColorNameHigh, name);
    // The search stops at the first match, so of two entries with the same name the one nearer the
    // front is copied.
    for (vlist::CListElem* e = ColorTable->first; e; e = e->next) {
      auto* entry = static_cast<CDrawColorEntry*>(e);
      if (rtbase::StrEqual(kColorNameHigh, entry->Name, n, name)) {
        entry->Record.CopyTo(this, target);
        return true;
      }
    }
  }
  rtbase::StrAssign(errHigh, err, DWORD(std::strlen(kNoSuchColor)), kNoSuchColor);
  rtbase::StrAppend(errHigh, err, 2, " (");
  rtbase::StrAppend(errHigh, err, nameHigh, name);
  rtbase::StrAppend(errHigh, err, 1, ")");
  return false;
}

bool CDrawHost::GetTableColorName(const vi_cnvso::CColorRecord* record, DWORD high, char* name) {
  name[0] = '\0';
  if (!record || !IsColorEntry(record->TableEntry)) return false;
  rtbase::StrAssign(high, name, kColorNameHigh, record->TableEntry->Name);
  return true;
}

void CDrawHost::WriteIndentedLine(DWORD high, const char* text) {
  if (Indentation <= 0) return WriteLine(high, text);
  char line[kWrittenLineHigh + 1];
  // The cap bounds the blanks written to the fixed buffer however deep the nesting is. An
  // Indentation of 3 puts three blanks before the text.
  const INT blanks = Indentation < kIndentMax ? Indentation : kIndentMax;
  std::memset(line, ' ', std::size_t(blanks));
  line[blanks] = '\0';
  rtbase::StrAppend(kWrittenLineHigh, line, high, text);
  WriteLine(kWrittenLineHigh, line);
}

void CDrawHost::AdjustIndent(INT delta) {
  Indentation += delta;
  // Surplus decreases stop at 0, so the next increase indents again at once.
  if (Indentation < 0) Indentation = 0;
}

// --- Handles --------------------------------------------------------------------------------------

DWORD CDrawHost::AllocateHandle() {
  // The slot found is not reserved: until SetHandleObject fills it, another call gives the same
  // handle. With handles 1 and 3 in use the answer is 2. A full table grows by kHandleSlots, and
  // an empty one thus gives 1.
  for (std::size_t i = 0; i < HandleTable.size(); ++i)
    if (!HandleTable[i]) return DWORD(i + 1);
  const std::size_t first = HandleTable.size();
  HandleTable.resize(first + kHandleSlots, nullptr);
  return DWORD(first + 1);
}

void CDrawHost::SetHandleObject(DWORD handle, vi_cnvso::CDrawObject* object) {
  // A handle of 0 or past the table is ignored, and GetObjectByHandle answers null for it.
  if (handle >= 1 && handle <= HandleTable.size()) HandleTable[handle - 1] = object;
}

void CDrawHost::FreeHandle(DWORD handle) { SetHandleObject(handle, nullptr); }

vi_cnvso::CDrawObject* CDrawHost::GetObjectByHandle(DWORD handle) const {
  return handle >= 1 && handle <= HandleTable.size() ? HandleTable[handle - 1] : nullptr;
}

void CDrawHost::ReleaseObjectHandle(vi_cnvso::CDrawObject* object) {
  if (!object || object->Handle == vi_cnvso::kNoObjectHandle || object->Handle == vi_cnvso::kReleasedHandle) return;
  FreeHandle(object->Handle);
  // The mark makes a second release do nothing, so it cannot free a slot that meanwhile belongs to
  // another object.
  object->Handle = vi_cnvso::kReleasedHandle;
  if (SelectedObject == object) SelectedObject = nullptr;
  object->Flags &= ~vi_cnvso::kObjectSelected;
}

bool CDrawHost::ReadDrawingSection(DWORD high, char* err, vi_cnvso::CDrawGroup*) {
  return vi_cnvso::FailWith(high, err, qk_err_::_Unknown_keyword);
}

void CDrawHost::WriteDrawingObjects(vlist::CBList&) {}

void CDrawHost::InvalidateObjectArea(const vcore::TRect& rect) {
  InvalidateRect(rect);
  RepaintNeeded = true;
}

}  // namespace vi_cnvs
