// The undo history: a ring of 100 records filled by Do, walked backwards by
// Undo and forwards by Redo. The records of one user action form a group
// that ends with the record whose groupEnd is set; characters typed one
// after another join in groups of a word each (each character keeps its
// own record), so that Undo takes back the word last typed rather than
// its last letter, as a person editing a source expects.
//
// UndoHead is the newest record; UndoTail is a boundary slot that undo never
// reaches, so at most 99 records are undoable. The records after UndoHead up
// to the first empty slot or UndoTail are the redo records.
#include "dv_note/textengine.h"
#include "rtbase/storage.h"

namespace dv_note {

namespace {

bool HasBlock(DWORD kind) { return kind >= ukInsertedBlock && kind <= ukRemovedAfter; }

void Empty(TUndoRecord& r) {
  if (r.data) rtbase::StorageFree(r.data);
  r = TUndoRecord{};
}

DWORD Next(DWORD slot) { return (slot + 1) % kUndoRingSize; }
DWORD Prev(DWORD slot) { return slot == 0 ? kUndoRingSize - 1 : slot - 1; }

}  // namespace

bool CTextEngine::CanUndo() const { return UndoHead != UndoTail; }

bool CTextEngine::JoinsTypedWord(char first, char last, DWORD length, DWORD line, DWORD column) const {
  if (UndoHead == UndoTail) return false;
  const TUndoRecord& newest = UndoRing[UndoHead];
  const DWORD newestLength = newest.kind == ukTypedChar ? 1 : newest.length;
  if (!newest.typed || !newest.groupEnd || newest.line != line || newest.column + newestLength != column) return false;
  const char before = newest.kind == ukTypedChar ? newest.ch : newest.data[newest.length - 1];
  // A word starts after a blank or a sign.
  if ((IsWordChar(first) && !IsWordChar(before)) || (IsWordChar(last) && !IsWordChar(first))) return false;
  // The step's typed characters, up to its bound.
  DWORD typed = length;
  for (DWORD slot = UndoHead; slot != UndoTail; slot = Prev(slot)) {
    const TUndoRecord& r = UndoRing[slot];
    if (!r.typed || (slot != UndoHead && r.groupEnd)) break;
    typed += r.kind == ukTypedChar ? 1 : r.length;
    if (typed > kTypedWordMax) return false;
  }
  return true;
}

bool CTextEngine::CanRedo() const {
  const DWORD next = Next(UndoHead);
  return next != UndoTail && UndoRing[next].kind != ukEmpty;
}

void CTextEngine::DoTypedBlock(DWORD length, char* data, DWORD line, DWORD column) {
  const bool joins = !UndoLocked && data != nullptr && length > 0 &&
                     JoinsTypedWord(data[0], data[length - 1], length, line, column);
  const DWORD before = UndoHead;
  if (joins) UndoRing[UndoHead].groupEnd = false;
  Do(ukInsertedBlock, length, data, 0, line, column, true);
  if (UndoHead != before) UndoRing[UndoHead].typed = true;
}

void CTextEngine::Do(DWORD kind, DWORD length, char* data, char ch, DWORD line, DWORD column, bool groupEnd) {
  if (Line < FirstColoredLine || line < FirstColoredLine) {
    FirstColoredLine = 0;
    host_->InvalidateView();
  }
  const bool block = HasBlock(kind);
  if (UndoLocked) {
    if (block && data) rtbase::StorageFree(data);
    return;
  }
  if (block && !data) {
    // Nothing to keep; only close the group of the newest record.
    if (groupEnd && UndoHead != UndoTail) UndoRing[UndoHead].groupEnd = true;
    return;
  }
  SetUndoCommands(true, false);
  if (kind == ukTypedChar && groupEnd && JoinsTypedWord(ch, ch, 1, line, column)) UndoRing[UndoHead].groupEnd = false;
  UndoHead = Next(UndoHead);
  if (UndoHead == UndoTail) {
    // The ring is full: the oldest history goes up to the end of a group.
    // The boundary slot stays empty and becomes the last slot emptied.
    for (;;) {
      const bool end = UndoRing[UndoTail].groupEnd;
      Empty(UndoRing[UndoTail]);
      if (end || Next(UndoTail) == UndoHead) break;
      UndoTail = Next(UndoTail);
    }
  } else {
    // A new edit discards the redo records.
    for (DWORD slot = UndoHead;; slot = Next(slot)) {
      Empty(UndoRing[slot]);
      if (slot == UndoTail) break;
    }
  }
  TUndoRecord& r = UndoRing[UndoHead];
  r.kind = kind;
  if (block) {
    r.data = data;
    r.length = length;
  } else {
    r.ch = ch;
  }
  r.line = line;
  r.column = column;
  r.cursorLine = Line;
  r.cursorColumn = Column;
  r.groupEnd = groupEnd;
  r.typed = kind == ukTypedChar;
}

void CTextEngine::SetUndoCommands(bool undo, bool redo) {
  host_->EnableCommand(TCommandPlace::FriendMenu, cmUndo, undo);
  host_->EnableCommand(TCommandPlace::ToolBox, cmUndo, undo);
  host_->EnableCommand(TCommandPlace::FriendMenu, cmRedo, redo);
  host_->EnableCommand(TCommandPlace::ToolBox, cmRedo, redo);
}

// After undo or redo: recording again, the command states, the document
// unsaved, and the plain leading lines coloured when the last record
// reached into them.
void CTextEngine::FinishUndoRedo(DWORD lastLine, DWORD lastCursorLine) {
  Flags &= ~tfKeepBlanks;
  UndoLocked = false;
  SetUndoCommands(CanUndo(), CanRedo());
  Changed();
  if (lastLine < FirstColoredLine || lastCursorLine < FirstColoredLine) {
    FirstColoredLine = 0;
    host_->InvalidateView();
  }
}

void CTextEngine::Undo() {
  if (UndoHead == UndoTail) return;
  EndSelection();
  UndoLocked = true;
  Flags |= tfKeepBlanks;
  DWORD lastLine = 0, lastCursorLine = 0;
  while (UndoHead != UndoTail) {
    const TUndoRecord& r = UndoRing[UndoHead];
    SetLineIndex(r.cursorLine, r.cursorColumn);
    FitCursor();
    switch (r.kind) {
      case ukTypedChar:
        DeleteText(1, false);
        break;
      case ukBackspacedChar:
        InsertText(&r.ch, 1);
        break;
      case ukOverwrittenChar:
        InsertText(&r.ch, 1);
        SetLineIndex(r.cursorLine, r.cursorColumn);
        break;
      case ukInsertedBlock:
        DeleteText(r.length, false);
        break;
      case ukRemovedBefore:
        InsertText(r.data, r.length);
        break;
      case ukRemovedAfter:
        InsertText(r.data, r.length);
        SetLineIndex(r.cursorLine, r.cursorColumn);
        break;
      default:
        break;
    }
    lastLine = r.line;
    lastCursorLine = r.cursorLine;
    UndoHead = Prev(UndoHead);
    if (UndoRing[UndoHead].groupEnd) break;
  }
  FinishUndoRedo(lastLine, lastCursorLine);
}

void CTextEngine::Redo() {
  if (!CanRedo()) return;
  EndSelection();
  UndoLocked = true;
  Flags |= tfKeepBlanks;
  DWORD lastLine = 0, lastCursorLine = 0;
  while (CanRedo()) {
    UndoHead = Next(UndoHead);
    const TUndoRecord& r = UndoRing[UndoHead];
    SetLineIndex(r.line, r.column);
    FitCursor();
    switch (r.kind) {
      case ukTypedChar:
        InsertText(&r.ch, 1);
        break;
      case ukBackspacedChar:
      case ukOverwrittenChar:
        DeleteText(1, false);
        break;
      case ukInsertedBlock:
        InsertText(r.data, r.length);
        break;
      case ukRemovedBefore:
        DeleteText(r.length, false);
        break;
      case ukRemovedAfter:
        DeleteText(r.length, true);
        break;
      default:
        break;
    }
    lastLine = r.line;
    lastCursorLine = r.cursorLine;
    if (r.groupEnd) break;
  }
  FinishUndoRedo(lastLine, lastCursorLine);
}

void CTextEngine::ClearUndoBuffer() {
  for (TUndoRecord& r : UndoRing) Empty(r);
  UndoHead = UndoTail = 0;
  SetUndoCommands(false, false);
}

}  // namespace dv_note
