// Search and replace, and the indentation of a block of lines.
//
// A search runs over candidate start positions: FindPos is the buffer offset
// of the next one, FindRemaining the number left. Find places the gap on the
// far side of the scope, so the candidates lie on one side of it; the scan
// still checks every candidate against the side it lies on and never reads
// the gap or past the buffer.
#include <cstring>

#include "dv_note/textengine.h"
#include "scan.h"
#include "rtbase/case.h"
#include "rtbase/storage.h"

namespace dv_note {

// Sets up the scope, then hands over to ContinueFind. Scopes are tested in the order from cursor,
// selected text, whole text, and the first flag set wins. FindPos and FindRemaining stay set after
// a hit, so a caller can go on with ContinueFind alone.
bool CTextEngine::Find(char* pattern, DWORD length, DWORD options, DWORD& line, DWORD& column) {
  if (!Buffer || TextLength == 0 || length == 0 || !pattern) return false;
  const bool forward = (options & foForward) != 0;
  if (options & foFromCursor) {
    if (forward) {
      if (AfterGap() == 0) return false;
      FindPos = GapEnd + 1;
      FindRemaining = AfterGap();
    } else {
      if (GapStart == 0) return false;
      FindPos = GapStart - 1;
      FindRemaining = GapStart;
    }
  } else if (options & foSelectedText) {
    if (!SelectActive || (SelLine == Line && SelColumn == Column)) return false;
    const bool anchorBefore = SelLine < Line || (SelLine == Line && SelColumn < Column);
    if (forward == anchorBefore) {
      // The selection must lie after the gap (forward) or before it
      // (backward): cursor and anchor swap places.
      line = Line;
      column = Column;
      SetLineIndex(SelLine, SelColumn);
      SelLine = line;
      SelColumn = column;
    }
    // The bounds are adjusted by the anchor's column. An anchor column beyond the end of its line
    // counts as the line's length, so the scope can't run into the next line.
    DWORD first = 0, count = 0;
    SelectionBounds(first, count);
    if (SelLine > Line) {
      const DWORD start = first + count;
      const DWORD len = CalcLineLen(Buffer + start, BufferSize - start);
      count += SelColumn < len ? SelColumn : len;
    } else if (SelLine < Line) {
      const DWORD len = CalcLineLen(Buffer + first, GapStart - first);
      count -= SelColumn < len ? SelColumn : len;
    }
    FindRemaining = count;
    FindPos = forward ? GapEnd + 1 : GapStart - 1;
  } else if (options & foWholeText) {
    if (forward) {
      SetLineIndex(0, 0);
      FindPos = GapEnd + 1;
    } else {
      // Two calls are needed: the first makes the last line current, which sets LineLength, and
      // the second uses that length to put the gap behind the whole text.
      SetLineIndex(LineCount() - 1, 0);
      SetLineIndex(Line, LineLength);
      FindPos = GapStart - 1;
    }
    FindRemaining = TextLength;
  } else {
    return false;
  }
  // This test must come before the subtractions below, which are unsigned and would wrap. With 10
  // bytes and a pattern of 3 there are 8 start positions; backwards from GapStart 10, FindPos goes
  // from 9 to 7 and the first match tried covers 7 to 9.
  if (FindRemaining < length) {
    line = 0;
    FindRemaining = 0;
    return false;
  }
  // From here FindRemaining counts start positions. Backwards, the first
  // candidate is the match that ends exactly at the cursor.
  FindRemaining = FindRemaining - length + 1;
  if (!forward) FindPos = FindPos - length + 1;
  return ContinueFind(pattern, length, options, line, column);
}

// Going on is possible because text after the gap keeps its offset while the gap moves towards it,
// and text before the gap keeps its offset while the gap moves down to it. Putting the cursor on
// the match just found therefore leaves FindPos valid; moving the gap past FindPos does not.
bool CTextEngine::ContinueFind(char* pattern, DWORD length, DWORD options, DWORD& line, DWORD& column) {
  if (!Buffer || TextLength == 0 || length == 0 || !pattern) return false;
  const bool forward = (options & foForward) != 0;
  const bool exact = (options & foCaseSensitive) != 0;
  // The caller's pattern is changed in place, so that each comparison has to convert only the
  // buffer's byte.
  if (!exact)
    for (DWORD i = 0; i < length; ++i) pattern[i] = rtbase::CharUpper(pattern[i]);
  const char first1 = pattern[0];
  const char first2 = exact ? first1 : rtbase::CharLower(first1);
  // The side of the gap the candidates lie on.
  DWORD low = 0, high = 0;
  if (FindPos < GapStart) {
    low = 0;
    high = GapStart;
  } else if (FindPos > GapEnd && FindPos < BufferSize) {
    low = GapEnd + 1;
    high = BufferSize;
  } else {
    FindRemaining = 0;
  }
  auto matches = [&](DWORD p) {
    if (options & foWholeWords) {
      // A match at the edge of its side has no neighbour there, and the test is skipped so that no
      // byte of the gap or outside the buffer is read.
      if (p != low && IsWordChar(Buffer[p - 1])) return false;
      if (p + length != high && IsWordChar(Buffer[p + length])) return false;
    }
    if (exact) return std::memcmp(Buffer + p, pattern, length) == 0;
    for (DWORD i = 0; i < length; ++i)
      if (rtbase::CharUpper(Buffer[p + i]) != pattern[i]) return false;
    return true;
  };
  bool found = false;
  // The nearest occurrence of each form of the first character is kept
  // while the scan has not passed it, so every byte is searched once.
  const bool twoForms = first2 != first1;
  if (forward) {
    DWORD next1 = 0, next2 = 0;
    bool known1 = false, known2 = !twoForms;
    DWORD end = 0;
    // The last start position must leave room for the whole pattern. With high at 110 and a length
    // of 3, end is at most 108, and a match at 107 still covers 107 to 109.
    if (FindRemaining > 0 && high - FindPos >= length) {
      end = FindPos + FindRemaining;
      if (end > high - length + 1) end = high - length + 1;
    } else {
      FindRemaining = 0;
    }
    // A miss returns end, which stays ahead of FindPos, so a form that doesn't occur is not
    // searched for again.
    auto nextOf = [&](char ch) {
      const void* hit = std::memchr(Buffer + FindPos, ch, end - FindPos);
      return hit ? DWORD(static_cast<const char*>(hit) - Buffer) : end;
    };
    while (FindRemaining > 0 && FindPos < end) {
      if (!known1 || next1 < FindPos) {
        next1 = nextOf(first1);
        known1 = true;
      }
      if (!known2 || next2 < FindPos) {
        next2 = nextOf(first2);
        known2 = true;
      }
      const DWORD p = twoForms && next2 < next1 ? next2 : next1;
      if (p >= end) break;
      FindRemaining -= p - FindPos;
      FindPos = p;
      if (matches(p)) {
        found = true;
        break;
      }
      --FindRemaining;
      ++FindPos;
    }
    if (!found) FindRemaining = 0;
  } else {
    // Candidates whose end would pass the side are skipped.
    if (FindRemaining > 0 && FindPos + length > high) {
      // With high at 50, a length of 4 and FindPos at 48, two candidates are skipped and the scan
      // starts at 46.
      const DWORD skip = FindPos + length - high;
      if (skip >= FindRemaining || skip > FindPos - low) {
        FindRemaining = 0;
      } else {
        FindRemaining -= skip;
        FindPos -= skip;
      }
    }
    // Candidates lie in [stop, FindPos].
    DWORD stop = 0;
    if (FindRemaining > 0) {
      const DWORD span = FindPos - low + 1;
      // The lower limit is set by the candidates left or by the start of the side, whichever is
      // nearer. FindPos 30 with 10 left gives stop 21, so 21 to 30 are tried.
      stop = FindPos + 1 - (FindRemaining < span ? FindRemaining : span);
    }
    DWORD prev1 = 0, prev2 = 0;  // position + 1 of the nearest occurrence, 0 for none
    bool known1 = false, known2 = !twoForms;
    auto prevOf = [&](char ch) {
      const char* hit = ScanBack(Buffer + stop, Buffer + FindPos + 1, ch);
      return hit ? DWORD(hit - Buffer) + 1 : 0;
    };
    while (FindRemaining > 0) {
      if (!known1 || prev1 > FindPos + 1) {
        prev1 = prevOf(first1);
        known1 = true;
      }
      if (!known2 || prev2 > FindPos + 1) {
        prev2 = prevOf(first2);
        known2 = true;
      }
      const DWORD q = twoForms && prev2 > prev1 ? prev2 : prev1;
      if (q == 0) break;
      const DWORD p = q - 1;
      FindRemaining -= FindPos - p;
      FindPos = p;
      if (matches(p)) {
        found = true;
        break;
      }
      --FindRemaining;
      // Ending the count at stop also keeps FindPos from being lowered below offset 0, where it
      // would wrap.
      if (FindPos == stop) FindRemaining = 0;
      if (FindRemaining > 0) --FindPos;
    }
    if (!found) FindRemaining = 0;
  }
  if (!found) return false;
  // The match's line and column.
  const DWORD p = FindPos;
  if (p < GapStart) {
    line = CountLines(Buffer, p);
    line = line ? line - 1 : 0;
    column = LineBegin(Buffer + p, p);
  } else {
    // After the gap, counting starts at the cursor. A match 4 bytes on, with no line feed between,
    // has the cursor's line and Column + 4; past a line feed the column is measured from that
    // line's start.
    const DWORD d = p - (GapEnd + 1);
    const DWORD lfs = d ? CountLines(Buffer + GapEnd + 1, d) - 1 : 0;
    line = Line + lfs;
    column = lfs == 0 ? Column + d : LineBegin(Buffer + p, d);
  }
  // The continuation.
  if (forward) {
    // Forward, the next search starts behind the match, so matches don't overlap. Backwards it
    // moves by one position, so the next match may overlap this one.
    FindRemaining -= length < FindRemaining ? length : FindRemaining;
    if (FindRemaining > 0) FindPos += length;
  } else {
    --FindRemaining;
    if (FindRemaining > 0) --FindPos;
  }
  return true;
}

// Replaces count bytes after the cursor with text. Line stays as it is and only Column and
// LineLength are adjusted, so both texts must lie within one line.
void CTextEngine::Replace(DWORD count, const char* text, DWORD length) {
  if (!Buffer || AfterGap() < count || (length && !text)) return;
  // Room is secured before anything is removed, so a failure here leaves the text as it was. The
  // removed bytes join the gap, so replacing 3 bytes by 5 needs room for 2 more.
  if (length > count && !EnsureRoom(length - count)) return;
  const DWORD oldColumn = Column;
  char* removed = TakeText(count, true);
  Do(ukRemovedAfter, count, removed, 0, Line, Column, false);
  if (!InsertTextInternal(text, length)) {
    // The removal was recorded with its last argument false, to be followed by the insertion. An
    // empty record with true closes the pair when the insertion fails.
    Do(ukRemovedAfter, 0, nullptr, 0, 0, 0, true);
    LineLength -= count;
    return;
  }
  Column += length;
  LineLength = LineLength + length - count;
  LogColumn = Column;
  Do(ukInsertedBlock, length, length ? CopyBlock(text, length) : nullptr, 0, Line, oldColumn, true);
  host_->SetSaved(false);
}

// A positive n inserts n indent characters at the start of each selected line; a negative n takes
// up to -n blanks away. A selection within one line is left alone.
void CTextEngine::IndentBlock(INT n) {
  if (!Buffer || !SelectActive || SelLine == Line || n == 0) return;
  const bool anchorAbove = SelLine < Line;
  const DWORD cursorLine = Line, cursorColumn = Column;
  const DWORD lastTextLine = LineCount() - 1;
  DWORD first, last;
  bool anchorToEnd = false;
  if (anchorAbove) {
    SelColumn = 0;
    first = SelLine;
    last = Column == 0 ? Line - 1 : Line;
  } else {
    first = Line;
    if (SelColumn == 0) {
      last = SelLine - 1;
    } else {
      last = SelLine;
      if (SelLine < lastTextLine) {
        // The anchor moves to the start of the next line so that whole lines stay selected. The
        // last line has no next one, so its end is taken after the lengths have changed.
        ++SelLine;
        SelColumn = 0;
      } else {
        anchorToEnd = true;
      }
    }
  }
  bool changed = false;
  if (n > 0) {
    const char indentChar = (Flags & tfRealTabs) ? kTab : kSpace;
    for (DWORD l = first; l <= last; ++l) {
      SetLineIndex(l, 0);
      char* block = nullptr;
      rtbase::StorageAllocate(block, DWORD(n));
      std::memset(block, indentChar, DWORD(n));
      if (!InsertTextInternal(block, DWORD(n))) {
        rtbase::StorageFree(block);
        // The record that closes the group is written for the last line, which is not reached
        // after a failure; an empty one closes it here.
        Do(ukInsertedBlock, 0, nullptr, 0, 0, 0, true);
        break;
      }
      Column = LogColumn = DWORD(n);
      LineLength += DWORD(n);
      Do(ukInsertedBlock, DWORD(n), block, 0, l, 0, l == last);
      changed = true;
    }
  } else {
    const DWORD most = DWORD(-n);
    for (DWORD l = first; l <= last; ++l) {
      SetLineIndex(l, 0);
      // The pointer is taken anew for each line, as SetLineIndex has just moved the gap to the
      // line's start. A tab counts as one blank like a space, so -2 takes the tab and one space
      // from a tab followed by two spaces.
      const char* p = Buffer + GapEnd + 1;
      DWORD k = 0;
      while (k < most && k < LineLength && (p[k] == kSpace || p[k] == kTab)) ++k;
      if (k > 0) {
        char* block = TakeText(k, true);
        LineLength -= k;
        Do(ukRemovedAfter, k, block, 0, l, 0, l == last);
        changed = true;
      } else if (l == last && changed) {
        // The last line had nothing to remove, but earlier lines left an open group that still
        // needs its closing record.
        Do(ukRemovedAfter, 0, nullptr, 0, l, 0, true);
      }
    }
  }
  // The cursor back on its line.
  if (anchorAbove && cursorColumn > 0) {
    if (cursorLine < lastTextLine) {
      SetLineIndex(cursorLine + 1, 0);
    } else {
      SetLineIndex(cursorLine, 0);
      SetLineIndex(cursorLine, LineLength);
    }
  } else {
    SetLineIndex(cursorLine, 0);
  }
  if (anchorToEnd) {
    // LineLength holds for the cursor's line only, so the cursor visits the anchor's line to read
    // it and then returns.
    const DWORD l = Line, c = LogColumn;
    SetLineIndex(SelLine, 0);
    SelColumn = LineLength;
    SetLineIndex(l, c);
  }
  if (changed) Changed();
  FitCursor();
  const TLogCoord pos = host_->LogPos();
  vcom::CRect r;
  // With first 12, last 14 and the view's top line at 10, the area starts two line heights down
  // and is three high.
  r.Init(0, (INT(first) - pos.y) * LineHeight, host_->ViewWidth(), INT(last - first + 1) * LineHeight);
  InvalidateRectComment(r);
}

}  // namespace dv_note
