// Editing at the cursor: typing (insert, overwrite, virtual space, tabs),
// Enter with automatic indentation, Backspace and Delete by character and by
// word, line deletions, word moves, the block operations InsertText and
// DeleteText, the selection and the clipboard.
//
// Every user-level command records what it changed with Do after the
// cursor fields have reached their new values, so that a record's cursor
// fields are where undo reverts the change.
#include <cstring>

#include "dv_note/textengine.h"
#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "utilkit/clipboard.h"

namespace dv_note {

namespace {

// Edits text held in a gap buffer: the characters lie before GapStart and after GapEnd, and the
// cursor stands at the gap, so typing and deleting work on its two edges. Column counts stored
// characters before the cursor, while LogColumn may run past LineLength into virtual space. A
// command changes the buffer, brings Line, Column and LineLength back in step, records the change
// with Do, and then refreshes caret and rows. When a command makes several records, Do gets false
// until the last one, whose true ends the group; an empty record ends it when nothing else is left
// to record.
constexpr char kLineEnd[2] = {kCR, kLF};

bool IsBlank(char ch) { return ch == kSpace || ch == kTab; }

}  // namespace

// --- Small helpers --------------------------------------------------------------------

char* CTextEngine::CopyBlock(const char* chars, DWORD count) {
  // The caller owns the block. It either hands it to Do, after which nothing here frees it, or
  // frees it itself when the edit fails.
  char* block = nullptr;
  rtbase::StorageAllocate(block, count);
  if (count) std::memcpy(block, chars, count);
  return block;
}

char* CTextEngine::TakeText(DWORD count, bool forward) {
  // The copy must come first, because the deletion moves the gap edge from which the address is
  // worked out. The block is in text order for both directions. The count is not checked here, so
  // it must not exceed the characters on that side of the gap.
  char* block = CopyBlock(forward ? Buffer + GapEnd + 1 : Buffer + GapStart - count, count);
  DeleteTextInternal(count, forward);
  return block;
}

vcom::CRect CTextEngine::RowRect(DWORD line) {
  vcom::CRect r;
  r.Init(0, (INT(line) - host_->LogPos().y) * LineHeight, host_->ViewWidth(), LineHeight);
  return r;
}

void CTextEngine::RepaintRow(DWORD line) { InvalidateRectComment(RowRect(line)); }

void CTextEngine::RepaintToBottom(DWORD line) {
  vcom::CRect r = RowRect(line);
  r.height = host_->ViewHeight() - r.y;
  // A line below the window gives a height of zero or less, and nothing is invalidated.
  if (r.height > 0) InvalidateRectComment(r);
}

void CTextEngine::Changed() {
  host_->SetSaved(false);
  ShowPosition();
}

void CTextEngine::SetCommand(DWORD id, bool enable, bool ownMenu) {
  host_->EnableCommand(TCommandPlace::FriendMenu, id, enable);
  if (ownMenu) host_->EnableCommand(TCommandPlace::OwnMenu, id, enable);
  host_->EnableCommand(TCommandPlace::ToolBox, id, enable);
}

void CTextEngine::EndSelection() {
  // DisplaySelect clears SelectShown, and it repaints the rows between SelLine and Line as they
  // stand now. This must therefore run before an edit moves the cursor, or the old highlight would
  // be repainted over the wrong rows.
  const bool shown = SelectShown;
  SetSelectActive(false);
  if (shown) DisplaySelect();
}

// After two lines were joined: the caret, scrolling, and the rows from the
// cursor to the bottom, or from the window's top to the cursor when the
// window scrolled.
void CTextEngine::FinishJoin(TLogCoord before) {
  CalcCursorX();
  WantedX = CursorX;
  FitCursor();
  Changed();
  const TLogCoord after = host_->LogPos();
  if (after.y != before.y) {
    vcom::CRect r = RowRect(DWORD(after.y));
    r.height = (INT(Line) - after.y + 1) * LineHeight;
    InvalidateRectComment(r);
  } else {
    RepaintToBottom(Line);
  }
}

void CTextEngine::ScrollCursorLineToTop() {
  // Needs a Column that already fits the new text, since the start of the cursor line is derived
  // from it. That start is never past GapStart, so the comment balance can be counted over one
  // contiguous stretch of Buffer.
  TopOffset = GapStart - Column;
  if (CommentColor != kNoColor) CommentDepthAtTop = CommentBalance(Buffer, TopOffset);
  host_->SetLogPos(TLogCoord{0, INT(Line)});
  host_->InvalidateView();
}

// Spaces directly before the cursor on its line.
static DWORD SpacesBefore(const char* buffer, DWORD gapStart, DWORD column) {
  // The column bounds the search, so it cannot cross into the line above. Tabs are not counted and
  // end the run.
  DWORD k = 0;
  while (k < column && buffer[gapStart - 1 - k] == kSpace) ++k;
  return k;
}

// --- Typing ------------------------------------------------------------------------------

void CTextEngine::TabAdvance(bool insertSpaces) {
  CalcCursorX();
  INT advance = 0;
  bool fromAbove = false;
  if (Line > 0) {
    // The line above lies before the gap, contiguous.
    const DWORD cursorLineStart = GapStart - Column;
    // One is taken off to step back onto the line end of the line above; searching from the cursor
    // line's own start would find that same start again.
    const DWORD aboveStart = LineStartBefore(cursorLineStart - 1);
    const DWORD aboveLength = CalcLineLen(Buffer + aboveStart, cursorLineStart - aboveStart);
    const char* above = Buffer + aboveStart;
    if (host_->PosTextWidth(above, aboveLength) > CursorX) {
      DWORD i = 0;
      while (i < aboveLength && host_->PosTextWidth(above, i) < CursorX) ++i;
      while (i < aboveLength && !IsBlank(above[i])) ++i;
      while (i < aboveLength && IsBlank(above[i])) ++i;
      advance = host_->PosTextWidth(above, i) - CursorX;
      fromAbove = advance > 0;
    }
  }
  // A caret already on a multiple of kLogUnit moves on by a whole unit, so the advance is never
  // zero.
  if (!fromAbove) advance = kLogUnit - CursorX % kLogUnit;
  if (insertSpaces) {
    const INT space = host_->CharWidth(kSpace);
    // Rounded up, so that the caret reaches the target or passes it: an advance of 20 with spaces
    // 8 wide gives 3 spaces.
    const DWORD n = space > 0 ? DWORD((advance + space - 1) / space) : 1;
    char* block = nullptr;
    rtbase::StorageAllocate(block, n);
    std::memset(block, kSpace, n);
    if (!InsertTextInternal(block, n)) {
      rtbase::StorageFree(block);
      return;
    }
    const DWORD oldColumn = Column;
    LineLength += n;
    Column += n;
    LogColumn += n;
    Do(ukInsertedBlock, n, block, 0, Line, oldColumn, true);
  } else {
    SetLinePtIndex(Line, CursorX + advance, false);
  }
}

// Stores one typed character, with the case chosen by where the caret is. Inside the line it is
// inserted or takes the place of the next character; at or past the line end a space only moves
// LogColumn, with no record and no change to the saved state, and another character first turns
// the virtual space into stored spaces. A tab is stored as such when tfRealTabs is set, and
// otherwise goes through TabAdvance, except as the first character of an empty text, which is
// stored as it comes.
void CTextEngine::InsertChar(char ch) {
  if (!Buffer || ch == kLF) return;  // a line end comes only from NewLine
  const bool realTabs = (Flags & tfRealTabs) != 0;
  const bool plain = ch != kTab || realTabs;  // stored as it is
  if (TextLength == 0) {
    if (!InsertTextInternal(&ch, 1)) return;
    Line = 0;
    LineLength = Column = LogColumn = 1;
    SetLineCount(1);
    Do(ukTypedChar, 0, nullptr, ch, 0, 0, true);
  } else if (LogColumn < LineLength) {
    if (Flags & tfInsertMode) {
      if (plain) {
        if (!InsertTextInternal(&ch, 1)) return;
        ++LineLength;
        ++Column;
        ++LogColumn;
        Do(ukTypedChar, 0, nullptr, ch, Line, Column - 1, true);
      } else {
        TabAdvance(true);
      }
    } else if (plain) {
      // Overwriting slides the gap by one without changing its size, so it needs no room and
      // cannot fail. With GapStart 5 and GapEnd 9 the old character is read at 10, the new one is
      // written at 5, and the edges become 6 and 10. The old character must be read and recorded
      // before the write, since with an empty gap both places are the same.
      const char old = Buffer[GapEnd + 1];
      Do(ukOverwrittenChar, 0, nullptr, old, Line, Column + 1, false);
      // The new character takes the old one's place.
      Buffer[GapStart] = ch;
      ++GapStart;
      ++GapEnd;
      LineCacheLine = LineCacheOffset = 0;
      if (Flags & tfNotifyUpdates) {
        // This path writes to Buffer directly, so it reports the change itself, as a deletion
        // starting at the place and an insertion ending just after it. For place 5 the deletion
        // drops what was kept for 5 and moves later places down, and the insertion moves them up
        // again. In the reverse order the entry for the old character would survive at 5.
        NotifyBufferUpdate(GapStart - 1, 1, false);
        NotifyBufferUpdate(GapStart, 1, true);
      }
      ++Column;
      ++LogColumn;
      Do(ukTypedChar, 0, nullptr, ch, Line, Column - 1, true);
    } else {
      TabAdvance(false);
    }
  } else if (ch == kSpace) {
    // Trailing blanks live only as virtual space.
    ++LogColumn;
    CalcCursorX();
    WantedX = CursorX;
    ShowPosition();
    return;
  } else if (plain) {
    // The virtual space before the caret becomes real together with the character. With LineLength
    // 4 and LogColumn 7, n is 4: three spaces and the character, and all three column fields end
    // at 8.
    const DWORD n = LogColumn - Column + 1;
    char* block = nullptr;
    rtbase::StorageAllocate(block, n);
    std::memset(block, kSpace, n - 1);
    block[n - 1] = ch;
    if (!InsertTextInternal(block, n)) {
      rtbase::StorageFree(block);
      return;
    }
    const DWORD oldColumn = Column;
    LineLength += n;
    Column = LogColumn = LineLength;
    if (n == 1) {
      // No virtual space before it: one character typed.
      rtbase::StorageFree(block);
      Do(ukTypedChar, 0, nullptr, ch, Line, oldColumn, true);
    } else {
      DoTypedBlock(n, block, Line, oldColumn);
    }
  } else {
    TabAdvance(false);
  }
  CalcCursorX();
  WantedX = CursorX;
  Changed();
  RepaintRow(Line);
}

// Splits the cursor line. The room is secured before anything is removed, then spaces left of the
// cursor go, then the line end and the indentation are inserted as one block, and the window is
// repainted from the shortened upper line down.
void CTextEngine::NewLine() {
  if (!Buffer) return;
  if (TextLength == 0) {
    if (!InsertTextInternal(kLineEnd, 2)) return;
    Line = 1;
    LineLength = Column = LogColumn = 0;
    SetLineCount(2);
    Do(ukInsertedBlock, 2, CopyBlock(kLineEnd, 2), 0, 0, 0, true);
    CalcCursorX();
    WantedX = CursorX;
    Changed();
    RepaintToBottom(0);
    return;
  }
  const DWORD lines = LineCount();
  if (lines == kMaxLineCount) {
    host_->MessageBoxInfo("Příliš mnoho řádků"_cz);
    return;
  }
  // a. Indentation of the new line.
  const char indentChar = (Flags & tfRealTabs) ? kTab : kSpace;
  // The indentation is the run of indentation characters that starts the line, counted no further
  // than the cursor. In "    foo(bar)" with the cursor after the parenthesis, at column 8, four
  // real spaces go in before "bar)". At the line end, column 12, the new line stays empty and just
  // the caret is placed at 4, so that no trailing blanks are stored.
  DWORD indent = 0, virtualIndent = 0;
  if (Flags & tfAutoIndent) {
    const char* lineStart = Buffer + GapStart - Column;
    DWORD n = 0;
    while (n < Column && lineStart[n] == indentChar) ++n;
    if (n == Column) {
      // Only indentation before the cursor: none.
    } else if (Column == LineLength) {
      virtualIndent = n;
    } else {
      indent = n;
    }
  }
  // The room first, so that a failure changes nothing.
  const DWORD blockLength = 2 + indent;
  if (!EnsureRoom(blockLength)) return;
  // b. Spaces before the cursor would end the first half: they go.
  if (LogColumn < LineLength) {
    // For "ab  cd" with the cursor at 4, k is 2: the upper line keeps "ab" and the lower one gets
    // "cd". The removal is recorded with false because the line end follows in the same command.
    const DWORD k = SpacesBefore(Buffer, GapStart, Column);
    if (k > 0) {
      const DWORD oldColumn = Column;
      char* block = TakeText(k, false);
      Column -= k;
      LineLength -= k;
      Do(ukRemovedBefore, k, block, 0, Line, oldColumn, false);
    }
  }
  // c. The line end and the indentation.
  char* block = nullptr;
  rtbase::StorageAllocate(block, blockLength);
  block[0] = kCR;
  block[1] = kLF;
  std::memset(block + 2, indentChar, indent);
  // Taken after the spaces have gone and before Column is set to the new indentation, as it is the
  // length of the text that moves down.
  const DWORD rest = LineLength - Column;
  if (!InsertTextInternal(block, blockLength)) {
    rtbase::StorageFree(block);
    // The removal of the spaces may already stand as an open group, which this empty record ends.
    Do(ukRemovedBefore, 0, nullptr, 0, 0, 0, true);
    return;
  }
  // With text before the cursor the current line keeps its number and the new line comes below it.
  // At column 0 the whole line moves down, so the shift starts at the line itself. This uses the
  // old Line and must come before the increment.
  UpdateMarksInsert(Column > 0 ? Line + 1 : Line, 1);
  const DWORD oldLine = Line, oldColumn = Column;
  ++Line;
  Column = indent;
  SetLineCount(lines + 1);
  Do(ukInsertedBlock, blockLength, block, 0, oldLine, oldColumn, true);
  // d. The new cursor line.
  LineLength = Column + rest;
  LogColumn = Column + virtualIndent;
  CalcCursorX();
  WantedX = CursorX;
  Changed();
  RepaintToBottom(Line - 1);
}

// --- Deleting -----------------------------------------------------------------------

void CTextEngine::BackspaceChar() {
  if (!Buffer) return;
  if (LogColumn > LineLength) {
    --LogColumn;
    CalcCursorX();
    WantedX = CursorX;
    ShowPosition();
    return;
  }
  if (LogColumn > 0) {
    const DWORD oldColumn = Column;
    DWORD count = 1;
    // Deleting the last character of a line would leave the spaces before it at the end, so they
    // go too, while the caret still moves back by one. In "ab  c" with the cursor at 5, count is 3
    // and Column becomes 2, but LogColumn becomes 4.
    if (Column == LineLength) count += SpacesBefore(Buffer, GapStart - 1, Column - 1);
    char* block = TakeText(count, false);
    Column -= count;
    LineLength -= count;
    --LogColumn;
    if (count == 1) {
      const char ch = block[0];
      rtbase::StorageFree(block);
      Do(ukBackspacedChar, 0, nullptr, ch, Line, oldColumn, true);
    } else {
      Do(ukRemovedBefore, count, block, 0, Line, oldColumn, true);
    }
    CalcCursorX();
    WantedX = CursorX;
    Changed();
    RepaintRow(Line);
    return;
  }
  if (Line == 0) return;
  // Join with the line above: its line end goes.
  const DWORD endSize = (GapStart >= 2 && Buffer[GapStart - 2] == kCR) ? 2 : 1;
  const DWORD aboveStart = LineStartBefore(GapStart - 1);
  const DWORD aboveLength = GapStart - endSize - aboveStart;
  const TLogCoord before = host_->LogPos();
  char* block = TakeText(endSize, false);
  Column = aboveLength;
  LineLength += Column;
  --Line;
  // Line has already been lowered, so the record names Line + 1 and column 0, where the cursor
  // stood before the join.
  Do(ukRemovedBefore, endSize, block, 0, Line + 1, 0, true);
  UpdateMarksDelete(Line, 1);
  SetLineCount(LineCount() - 1);
  LogColumn = Column;
  FinishJoin(before);
}

// Deletes a character or a word after the cursor or, at or past the line end, joins the next line
// at the caret. A word is a run of word characters, of spaces, or of other characters, together
// with the spaces that follow it. It stops at the line end.
void CTextEngine::DeleteChar(bool word) {
  if (!Buffer || AfterGap() == 0) return;
  if (LogColumn < LineLength) {
    const char* p = Buffer + GapEnd + 1;
    const DWORD avail = LineLength - Column;
    DWORD count = 1;
    if (word) {
      count = 0;
      if (IsWordChar(p[0])) {
        while (count < avail && IsWordChar(p[count])) ++count;
      } else if (p[0] == kSpace) {
        while (count < avail && p[count] == kSpace) ++count;
      } else {
        while (count < avail && !IsWordChar(p[count]) && p[count] != kSpace && p[count] != kCR) ++count;
        if (count == 0) count = 1;
      }
      while (count < avail && p[count] == kSpace) ++count;
    }
    DWORD before = 0;
    // When the deletion reaches the line end, the spaces left of the cursor would become trailing
    // ones and go with it. LogColumn is not changed: deleting "c" in "ab  c" from column 4 leaves
    // LineLength 2 with the caret still at 4, now in virtual space.
    if (count == avail && Column > 0) before = SpacesBefore(Buffer, GapStart, Column);
    // The removed characters in text order: the spaces before, then the rest.
    char* block = nullptr;
    // Both parts go into one block and one record at the lowered Column, as if the whole stretch
    // had been deleted forward from there. They must be copied before either deletion.
    rtbase::StorageAllocate(block, before + count);
    std::memcpy(block, Buffer + GapStart - before, before);
    std::memcpy(block + before, p, count);
    DeleteTextInternal(count, true);
    DeleteTextInternal(before, false);
    Column -= before;
    LineLength -= before + count;
    Do(ukRemovedAfter, before + count, block, 0, Line, Column, true);
    CalcCursorX();
    WantedX = CursorX;
    Changed();
    RepaintRow(Line);
    return;
  }
  // At or past the end of the line: join the next line at the caret.
  const char* p = Buffer + GapEnd + 1;
  const void* lf = std::memchr(p, kLF, AfterGap());
  if (!lf) return;  // the last line
  // The cursor is at the end of the stored line, so this is the size of the line end alone, 2 for
  // CR LF and 1 for LF. It is kept as a number because EnsureRoom comes next, and p and lf are not
  // used after that call.
  const DWORD endSize = DWORD(static_cast<const char*>(lf) - p) + 1;
  // A caret past the line end keeps its column: the distance is filled with real spaces so that
  // the next line joins there. With Column 3, LogColumn 5 and the next line "xy", two spaces go in
  // and the joined line is 7 long.
  const DWORD spaces = LogColumn - Column;
  if (!EnsureRoom(spaces)) return;
  const TLogCoord before = host_->LogPos();
  char* block = TakeText(endSize, true);
  Do(ukRemovedAfter, endSize, block, 0, Line, Column, spaces == 0);
  if (spaces > 0) {
    const DWORD oldColumn = Column;
    char* fill = nullptr;
    rtbase::StorageAllocate(fill, spaces);
    std::memset(fill, kSpace, spaces);
    if (InsertTextInternal(fill, spaces)) {
      Column = LogColumn;
      Do(ukInsertedBlock, spaces, fill, 0, Line, oldColumn, true);
    } else {
      rtbase::StorageFree(fill);
      // The line end is already gone and its record still open. The empty record ends the group,
      // and the caret falls back to the end of the stored text.
      Do(ukRemovedAfter, 0, nullptr, 0, 0, 0, true);
      LogColumn = Column;
    }
  }
  UpdateMarksDelete(Line + 1, 1);
  SetLineCount(LineCount() - 1);
  LineLength = Column + RestOfLine();
  FinishJoin(before);
}

void CTextEngine::DeleteLine() {
  if (!Buffer || TextLength == 0) return;
  // Puts the gap at the start of the line, so that the whole line lies after it in one piece.
  SetLineIndex(Line, 0);
  const char* p = Buffer + GapEnd + 1;
  const void* lf = std::memchr(p, kLF, AfterGap());
  if (lf) {
    const DWORD count = DWORD(static_cast<const char*>(lf) - p) + 1;
    char* block = TakeText(count, true);
    LineLength = RestOfLine();
    Do(ukRemovedAfter, count, block, 0, Line, 0, true);
    UpdateMarksDelete(Line, 1);
    SetLineCount(LineCount() - 1);
    RepaintToBottom(Line);
  } else if (LineLength > 0) {
    // The last line has no line end to take. Its text goes, but the empty line stays and the line
    // count is unchanged.
    char* block = TakeText(LineLength, true);
    const DWORD count = LineLength;
    LineLength = 0;
    Do(ukRemovedAfter, count, block, 0, Line, 0, true);
    RepaintRow(Line);
  }
  LogColumn = 0;
  CursorX = WantedX = 0;
  Changed();
}

void CTextEngine::DeleteToBegin() {
  if (!Buffer || Column == 0) return;
  const DWORD oldColumn = Column;
  char* block = TakeText(Column, false);
  LineLength -= oldColumn;
  Column = LogColumn = 0;
  CursorX = WantedX = 0;
  Do(ukRemovedBefore, oldColumn, block, 0, Line, oldColumn, true);
  Changed();
  RepaintRow(Line);
}

void CTextEngine::DeleteToEnd() {
  if (!Buffer || Column >= LineLength) return;
  const DWORD count = LineLength - Column;
  // Once the rest of the line is gone, these spaces would end it, so they are removed by a second
  // record in the same command. LogColumn stays as it was, and the caret may then stand in virtual
  // space: "ab  cd" cut at column 4 leaves a line of length 2 with the caret at 4.
  const DWORD k = SpacesBefore(Buffer, GapStart, Column);
  char* block = TakeText(count, true);
  Do(ukRemovedAfter, count, block, 0, Line, Column, k == 0);
  if (k > 0) {
    const DWORD oldColumn = Column;
    char* spaces = TakeText(k, false);
    Column -= k;
    Do(ukRemovedBefore, k, spaces, 0, Line, oldColumn, true);
  }
  LineLength = Column;
  CalcCursorX();
  WantedX = CursorX;
  Changed();
  RepaintRow(Line);
}

// Removes the spaces before a cursor that stands at the line end, and returns their number. It
// makes no record and leaves LogColumn alone; a caller that wants the removal undone later must
// record it, as ClipDelete does.
DWORD CTextEngine::RemoveEndBlanks() {
  if (!Buffer || Column == 0 || Column != LineLength) return 0;
  const DWORD k = SpacesBefore(Buffer, GapStart, Column);
  if (k == 0) return 0;
  DeleteTextInternal(k, false);
  Column -= k;
  LineLength -= k;
  return k;
}

// --- Word moves -------------------------------------------------------------------------
// Both move the cursor to a text position by MoveLineIndex's bookkeeping; a
// move to the very end of the text is done by hand, since MoveLineIndex
// stops one character before it.

void CTextEngine::PrevWord() {
  if (!Buffer || GapStart == 0) return;
  // Spaces are skipped first, then one run of word characters, one line end, or one run of other
  // characters. In "foo.bar  " the cursor goes from 9 to 4, the next call goes to 3, and a third
  // goes to 0.
  DWORD t = GapStart;
  while (t > 0 && Buffer[t - 1] == kSpace) --t;
  if (t > 0) {
    const char c = Buffer[t - 1];
    const DWORD from = t;
    if (IsWordChar(c)) {
      while (t > 0 && IsWordChar(Buffer[t - 1])) --t;
    } else if (c == kLF) {
      --t;
      if (t > 0 && Buffer[t - 1] == kCR) --t;
    } else {
      while (t > 0 && !IsWordChar(Buffer[t - 1]) && Buffer[t - 1] != kSpace && Buffer[t - 1] != kCR &&
             Buffer[t - 1] != kLF)
        --t;
    }
    if (t == from) --t;  // a lone CR: step over it
  }
  MoveLineIndex(GapStart - t, false);
}

void CTextEngine::NextWord() {
  if (!Buffer || AfterGap() == 0) return;
  const char* p = Buffer + GapEnd + 1;
  const DWORD after = AfterGap();
  DWORD i = 0;
  if (Column >= LineLength) {
    // At the line end: to the next line's start.
    const void* lf = std::memchr(p, kLF, after);
    // Steps over the line end, and the skipping of spaces further down then carries the cursor to
    // the first text of the next line. Without another LF the target is the end of the text.
    i = lf ? DWORD(static_cast<const char*>(lf) - p) + 1 : after;
  } else if (IsWordChar(p[0])) {
    while (i < after && IsWordChar(p[i])) ++i;
  } else if (p[0] == kSpace) {
    while (i < after && p[i] == kSpace) ++i;
  } else {
    while (i < after && !IsWordChar(p[i]) && p[i] != kSpace && p[i] != kCR && p[i] != kLF) ++i;
    if (i == 0) i = 1;
  }
  while (i < after && p[i] == kSpace) ++i;
  if (i < after) {
    MoveLineIndex(i, true);
    return;
  }
  // The end of the text: the end of the last line.
  if (CursorShown) PaintCursor();
  // Must be counted before MoveGapTo, since p points at the characters that the call moves to the
  // other side of the gap.
  Line += CountLines(p, after) - 1;
  MoveGapTo(TextLength);
  Column = GapStart - LineStartBefore(GapStart);
  LineLength = LogColumn = Column;
  CalcCursorX();
  WantedX = CursorX;
  ShowPosition();
}

// --- Blocks -------------------------------------------------------------------------------

bool CTextEngine::InsertText(const char* chars, DWORD count) {
  if (!Buffer || !chars || count == 0) return false;
  EndSelection();
  const DWORD lines = CountLines(chars, count);
  // The window's top line starts after the cursor (an offset equal to
  // GapStart is the cursor's own line start, which the insertion keeps).
  const bool topAfter = TopOffset > GapEnd;
  const DWORD oldLine = Line;
  if (!InsertTextInternal(chars, count)) return false;
  if (lines > 1) UpdateMarksInsert(Line, lines - 1);
  Line += lines - 1;
  // Found from the buffer, as the block may hold line ends and its last line then sets the column.
  // LineLength is rebuilt afterwards because it depends on Column.
  Column = GapStart - LineStartBefore(GapStart);
  LineLength = Column + RestOfLine();
  LogColumn = Column;
  CalcCursorX();
  WantedX = CursorX;
  WidenLogWidth(CurrentLineWidth());
  if (lines > 1) SetLineCount(LineCount() + lines - 1);
  if (topAfter) {
    ScrollCursorLineToTop();
  } else {
    FitCursor();
    if (lines == 1)
      RepaintRow(oldLine);
    else
      RepaintToBottom(oldLine);
  }
  return true;
}

bool CTextEngine::InsertTextUndoable(const char* chars, DWORD count) {
  const DWORD oldLine = Line, oldColumn = Column;
  if (!InsertText(chars, count)) return false;
  // The characters are read again after the insertion, so chars must not point into this Buffer,
  // whose contents the insertion moves.
  Do(ukInsertedBlock, count, CopyBlock(chars, count), 0, oldLine, oldColumn, true);
  return true;
}

// Deletes up to count characters on one side of the cursor, cutting a larger count to what is
// there. As with InsertText, the caller makes the record. Trailing blanks left at the cursor are
// removed as well unless tfKeepBlanks is set, and that removal is not reported back.
void CTextEngine::DeleteText(DWORD count, bool forward) {
  if (!Buffer) return;
  const DWORD avail = forward ? AfterGap() : GapStart;
  if (count > avail) count = avail;
  if (count == 0) return;
  const char* first = forward ? Buffer + GapEnd + 1 : Buffer + GapStart - count;
  const DWORD lines = CountLines(first, count);
  // The top line starts at or after the first deleted character (an offset
  // equal to GapStart stands for the character after the gap).
  const bool topAffected = forward ? TopOffset >= GapStart : TopOffset >= GapStart - count;
  if (lines > 1) {
    if (forward)
      UpdateMarksDelete(Line, lines - 1);
    else
      UpdateMarksDelete(Line - (lines - 1), lines - 1);
  }
  DeleteTextInternal(count, forward);
  if (!forward) {
    Line -= lines - 1;
    Column = GapStart - LineStartBefore(GapStart);
  }
  LineLength = Column + RestOfLine();
  if (!(Flags & tfKeepBlanks)) RemoveEndBlanks();
  LogColumn = Column;
  CalcCursorX();
  WantedX = CursorX;
  if (lines > 1) SetLineCount(LineCount() - (lines - 1));
  if (topAffected) {
    ScrollCursorLineToTop();
  } else {
    const TLogCoord before = host_->LogPos();
    FitCursor();
    const TLogCoord after = host_->LogPos();
    if (after.x != before.x || after.y != before.y)
      host_->InvalidateView();
    else if (lines == 1)
      RepaintRow(Line);
    else
      RepaintToBottom(Line);
  }
}

void CTextEngine::DeleteLines(DWORD lines, bool forward) {
  if (!Buffer || lines == 0) return;
  if (forward) {
    const DWORD after = AfterGap();
    if (after == 0) return;
    const char* p = Buffer + GapEnd + 1;
    DWORD count = 0;
    // Each pass moves count just past the next LF. With "ab", LF, "cd", LF, "ef" after the cursor
    // and two lines asked for, count becomes 3 and then 6. A last line without LF is taken to the
    // end of the text, which also ends the loop.
    for (DWORD found = 0; found < lines && count < after; ++found) {
      const void* lf = std::memchr(p + count, kLF, after - count);
      count = lf ? DWORD(static_cast<const char*>(lf) - p) + 1 : after;
    }
    DeleteText(count, true);
  } else {
    if (GapStart == 0) return;
    DeleteText(CountUpOffset(GapStart, lines), false);
  }
}

// --- Selection ------------------------------------------------------------------------------

void CTextEngine::SetSelectActive(bool on) {
  if (on != SelectActive) {
    SetCommand(cmCut, on, true);
    SetCommand(cmCopy, on, true);
    SetCommand(cmDeleteSelection, on, true);
  }
  // Set on each call, not just when the selection starts or ends, because a live selection can
  // grow from one line to several or shrink back.
  const bool lines = on && SelLine != Line;
  SetCommand(cmIndent, lines, false);
  SetCommand(cmUnindent, lines, false);
  SelectActive = on;
}

// Repaints the lines whose highlight may have changed, by comparing the current range with the one
// last shown. A selection that appears or goes away repaints its whole range.
void CTextEngine::DisplaySelect() {
  const DWORD first = SelLine < Line ? SelLine : Line;
  const DWORD last = SelLine < Line ? Line : SelLine;
  DWORD from, to;
  if (SelectActive && SelectShown) {
    from = Line;
    to = Line;
    if (first != ShownSelFirst) {
      from = first < ShownSelFirst ? first : ShownSelFirst;
      to = first < ShownSelFirst ? ShownSelFirst : first;
    }
    if (last != ShownSelLast) {
      const DWORD a = last < ShownSelLast ? last : ShownSelLast;
      const DWORD b = last < ShownSelLast ? ShownSelLast : last;
      if (first == ShownSelFirst) {
        from = a;
        to = b;
      } else {
        if (a < from) from = a;
        if (b > to) to = b;
      }
    }
    ShownSelFirst = first;
    ShownSelLast = last;
  } else if (SelectActive) {
    ShownSelFirst = first;
    ShownSelLast = last;
    SelectShown = true;
    from = first;
    to = last;
  } else {
    SelectShown = false;
    from = first;
    to = last;
  }
  // Cut to the visible lines and painted at once.
  const TLogCoord pos = host_->LogPos();
  const TLogCoord page = host_->LogPage();
  const INT top = pos.y;
  const INT bottom = pos.y + (page.y > 0 ? page.y : 1) - 1;
  INT a = INT(from) > top ? INT(from) : top;
  INT b = INT(to) < bottom ? INT(to) : bottom;
  if (a > b) return;
  vcom::CRect r;
  r.Init(0, (a - top) * LineHeight, host_->ViewWidth(), (b - a + 1) * LineHeight);
  host_->PaintRectNow(r, PaintCommentOpen, PaintCommentClosers);
}

void CTextEngine::SetInsertMode(bool insert) {
  if (insert && (Flags & tfInsertMode)) return;
  if (insert)
    Flags |= tfInsertMode;
  else
    Flags &= ~tfInsertMode;
  if (host_->IsEditable()) host_->ShowMode(insert ? smInsert : smOverwrite);
}

// The selected characters as buffer offset and count: on one line between
// the two columns; over several lines from the anchor's line start (plus
// the anchor's column when withAnchorColumn) to the cursor, or from the
// cursor to there. The selection always touches the gap.
bool CTextEngine::SelectionBounds(DWORD& first, DWORD& count) {
  // Both results are zeroed first, so they are defined when false is returned. True can still come
  // with a count of 0, when anchor and cursor are at the same place, and callers have to allow for
  // that.
  first = count = 0;
  if (!Buffer || !SelectActive) return false;
  if (SelLine == Line) {
    // An anchor in virtual space has no stored character, so it is cut to the line length. With
    // SelColumn 10, LineLength 6 and Column 2, the selection is the 4 characters after the gap.
    const DWORD a = SelColumn < LineLength ? SelColumn : LineLength;
    if (a <= Column) {
      first = GapStart - (Column - a);
      count = Column - a;
    } else {
      first = GapEnd + 1;
      count = a - Column;
    }
    return true;
  }
  if (SelLine < Line) {
    first = GapStart - CountUpOffset(GapStart, Line - SelLine);
    count = GapStart - first;
  } else {
    first = GapEnd + 1;
    const char* p = Buffer + first;
    const DWORD after = AfterGap();
    DWORD n = 0;
    for (DWORD found = 0; found < SelLine - Line && n < after; ++found) {
      const void* lf = std::memchr(p + n, kLF, after - n);
      n = lf ? DWORD(static_cast<const char*>(lf) - p) + 1 : after;
    }
    count = n;
  }
  return true;
}

// --- Clipboard ---------------------------------------------------------------------------------

namespace {

// Adds the anchor's column (cut to its line's length) to a selection over
// several lines, the way the clipboard commands and the search take it.
void AddAnchorColumn(const char* buffer, DWORD selLine, DWORD line, DWORD selColumn, DWORD gapStart,
                     DWORD bufferSize, DWORD& first, DWORD& count) {
  // With the anchor above, first is at the start of its line and moves right by the column; with
  // it below, the range ends at the start of its line and grows by the column. On a single line
  // nothing is added, because SelectionBounds has already used both columns.
  if (selLine < line) {
    const DWORD len = CTextEngine::CalcLineLen(buffer + first, gapStart - first);
    const DWORD a = selColumn < len ? selColumn : len;
    first += a;
    count = gapStart - first;
  } else if (selLine > line) {
    const DWORD start = first + count;
    const DWORD len = CTextEngine::CalcLineLen(buffer + start, bufferSize - start);
    count += selColumn < len ? selColumn : len;
  }
}

}  // namespace

// A selection that ends one character before the end of the text is taken
// as it is selected, by the copy and the delete alike: taking the last
// character with it would copy or delete one the user did not select.
void CTextEngine::ClipCopy() {
  DWORD first = 0, count = 0;
  if (!SelectionBounds(first, count)) return;
  AddAnchorColumn(Buffer, SelLine, Line, SelColumn, GapStart, BufferSize, first, count);
  // One pointer and a count are enough, since the selection lies wholly on one side of the gap.
  utilkit::SetClipboardText(Buffer + first, count);
  SetCommand(cmPaste, true, true);
}

void CTextEngine::ClipCut() {
  if (!SelectActive) return;
  // The copy leaves the selection active, and ClipDelete needs that to find the same range again.
  ClipCopy();
  ClipDelete();
}

void CTextEngine::ClipDelete() {
  DWORD first = 0, count = 0;
  if (!SelectionBounds(first, count)) return;
  AddAnchorColumn(Buffer, SelLine, Line, SelColumn, GapStart, BufferSize, first, count);
  SetSelectActive(false);
  SelectShown = false;
  if (count == 0) return;
  const bool forward = first > GapEnd;
  char* block = CopyBlock(Buffer + first, count);
  const DWORD oldLine = Line, oldColumn = Column;
  const bool pasting = (Flags & tfKeepBlanks) != 0;
  // Keeps DeleteText from removing trailing blanks unrecorded. They are removed and recorded
  // below, unless the flag was already set by ClipPaste, where the blanks must stay because the
  // pasted text follows them.
  Flags |= tfKeepBlanks;
  DeleteText(count, forward);
  if (!pasting) Flags &= ~tfKeepBlanks;
  const DWORD kind = forward ? ukRemovedAfter : ukRemovedBefore;
  if (pasting) {
    Do(kind, count, block, 0, oldLine, oldColumn, true);
  } else {
    Do(kind, count, block, 0, oldLine, oldColumn, false);
    const DWORD k = RemoveEndBlanks();
    if (k > 0) {
      char* spaces = nullptr;
      // RemoveEndBlanks removes nothing but spaces, so the block can be rebuilt from the number
      // alone. Column has already been lowered, and Column + k is where the cursor stood before.
      rtbase::StorageAllocate(spaces, k);
      std::memset(spaces, kSpace, k);
      Do(ukRemovedBefore, k, spaces, 0, Line, Column + k, true);
    } else {
      Do(kind, 0, nullptr, 0, 0, 0, true);
    }
    LogColumn = Column;
    CalcCursorX();
    WantedX = CursorX;
  }
  Changed();
}

void CTextEngine::ClipPaste() {
  if (!Buffer) return;
  void* clip = nullptr;
  DWORD length = 0;
  // The clipboard is read before the selection is deleted, so that a paste with nothing to insert
  // leaves the selected text alone.
  if (!utilkit::GetClipboardTextAlloc(clip, length) || !clip) return;
  if (SelectActive) {
    // The flag's former state is put back afterwards, so a caller that had set it finds it still
    // set.
    const DWORD keep = Flags & tfKeepBlanks;
    Flags |= tfKeepBlanks;
    ClipDelete();
    Flags = (Flags & ~tfKeepBlanks) | keep;
  }
  // Worked out after the selection is gone, because its deletion moves the caret. A caret in
  // virtual space needs real spaces before the pasted text: LineLength 4 and LogColumn 7 give a
  // pad of 3, stored and recorded as one block with the text.
  const DWORD pad = LogColumn > LineLength ? LogColumn - LineLength : 0;
  char* block = nullptr;
  rtbase::StorageAllocate(block, pad + length);
  std::memset(block, kSpace, pad);
  std::memcpy(block + pad, clip, length);
  rtbase::StorageFree(clip);
  const DWORD oldLine = Line, oldColumn = Column;
  if (!InsertText(block, pad + length)) {
    rtbase::StorageFree(block);
    return;
  }
  Do(ukInsertedBlock, pad + length, block, 0, oldLine, oldColumn, true);
  Changed();
}

}  // namespace dv_note
