// The gap buffer: storage and its growth by units, raw insertion and
// deletion, the line scanners, cursor positioning and the line access that
// other modules use.
#include <cstring>

#include "dv_note/textengine.h"
#include "scan.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace dv_note {

namespace {

// Highest line count the scanners accept.
constexpr DWORD kMaxScanLines = 2147483647;

}  // namespace

bool IsWordChar(char ch) {
  const unsigned char c = static_cast<unsigned char>(ch);
  return c == '$' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         c >= 128;
}

CTextEngine::CTextEngine(ITextHost* host) : host_(host) {}

CTextEngine::~CTextEngine() {
  ClearUndoBuffer();
  ClearMarks();
  ClearColoredIdList();
  if (Buffer) CTextEngine::FreeBuffer();
}

// --- Storage --------------------------------------------------------------------

void CTextEngine::AllocBuffer() {
  if (Buffer) FreeBuffer();
  rtbase::StorageAllocate(Buffer, BufferUnit);
  BufferSize = BufferUnit;
}

void CTextEngine::FreeBuffer() {
  if (Buffer) rtbase::StorageFree(Buffer);
  Buffer = nullptr;
}

void CTextEngine::ShiftAfterGap(char* newBuffer, DWORD oldSize, DWORD newSize) {
  const DWORD after = oldSize - 1 - GapEnd;
  std::memmove(newBuffer + newSize - after, Buffer + oldSize - after, after);
  const DWORD oldGapEnd = GapEnd;
  if (newSize >= oldSize) {
    const DWORD delta = newSize - oldSize;
    GapEnd += delta;
    if (FindPos >= oldGapEnd) FindPos += delta;
    if (TopOffset > oldGapEnd) TopOffset += delta;
  } else {
    const DWORD delta = oldSize - newSize;
    GapEnd -= delta;
    if (FindPos >= oldGapEnd) FindPos -= delta;
    if (TopOffset > oldGapEnd) TopOffset -= delta;
  }
  BufferSize = newSize;
}

bool CTextEngine::EnlargeBuffer(DWORD oldUnits, DWORD newUnits) {
  const DWORD newSize = newUnits * BufferUnit;
  char* block = nullptr;
  rtbase::StorageAllocate(block, newSize);
  std::memcpy(block, Buffer, GapStart);
  const DWORD oldSize = oldUnits * BufferUnit;
  ShiftAfterGap(block, oldSize, newSize);
  rtbase::StorageFree(Buffer);
  Buffer = block;
  return true;
}

void CTextEngine::ShrinkBuffer(DWORD oldUnits, DWORD newUnits) {
  const DWORD newSize = newUnits * BufferUnit;
  char* block = nullptr;
  rtbase::StorageAllocate(block, newSize);
  std::memcpy(block, Buffer, GapStart);
  ShiftAfterGap(block, oldUnits * BufferUnit, newSize);
  rtbase::StorageFree(Buffer);
  Buffer = block;
}

void CTextEngine::NotifyBufferUpdate(DWORD, DWORD, bool) {}

bool CTextEngine::EnsureRoom(DWORD count) {
  if (!Buffer) return false;
  // The units held now (more than the text needs while an edit that made
  // room first is under way).
  const DWORD held = BufferSize / BufferUnit;
  const std::uint64_t needed = (std::uint64_t(TextLength) + count + BufferUnit) / BufferUnit;
  // The buffer's size must stay a 32-bit number.
  if (needed * BufferUnit > kMaxLineCount) return false;
  return needed <= held || EnlargeBuffer(held, DWORD(needed));
}

bool CTextEngine::InsertTextInternal(const char* chars, DWORD count) {
  if (!EnsureRoom(count)) return false;
  // A top line that starts at the cursor starts with the inserted text:
  // its start is taken before the gap, where the insertion goes.
  if (TopOffset == GapEnd + 1) TopOffset = GapStart;
  if (chars) {
    std::memcpy(Buffer + GapStart, chars, count);
    GapStart += count;
  }
  LineCacheLine = LineCacheOffset = 0;
  if (Flags & tfNotifyUpdates) NotifyBufferUpdate(GapStart, count, true);
  TextLength += count;
  return true;
}

void CTextEngine::DeleteTextInternal(DWORD count, bool forward) {
  if (!Buffer) return;
  if (forward) {
    if (count > AfterGap()) count = AfterGap();
    GapEnd += count;
  } else {
    if (count > GapStart) count = GapStart;
    GapStart -= count;
  }
  if (count == 0) return;
  const DWORD held = BufferSize / BufferUnit;
  const DWORD fewer = (TextLength - count + BufferUnit) / BufferUnit;
  if (fewer < held) ShrinkBuffer(held, fewer);
  LineCacheLine = LineCacheOffset = 0;
  if (Flags & tfNotifyUpdates) NotifyBufferUpdate(GapStart, count, false);
  TextLength -= count;
}

void CTextEngine::MoveGapTo(DWORD pos) {
  LineCacheLine = LineCacheOffset = 0;
  const DWORD gap = GapEnd + 1 - GapStart;
  if (pos < GapStart) {
    const DWORD n = GapStart - pos;
    std::memmove(Buffer + GapEnd + 1 - n, Buffer + pos, n);
    if (TopOffset >= pos && TopOffset <= GapStart) TopOffset += gap;
    GapStart -= n;
    GapEnd -= n;
  } else if (pos > GapStart) {
    const DWORD n = pos - GapStart;
    if (TopOffset > GapEnd && TopOffset <= GapEnd + n) TopOffset -= gap;
    std::memmove(Buffer + GapStart, Buffer + GapEnd + 1, n);
    GapStart += n;
    GapEnd += n;
  }
}

// --- Scanners ---------------------------------------------------------------------
// The two offset counters work on buffer offsets and never leave the side of
// the gap that p lies on: the text before the gap is [0, GapStart), the text
// after it [GapEnd + 1, BufferSize).

// Characters from the first character of the line `lines` lines above p's
// line up to p (p excluded); p's distance from the start of its side when
// that comes first.
DWORD CTextEngine::CountUpOffset(DWORD p, DWORD lines) const {
  if (lines >= kMaxScanLines) return 0;
  const DWORD low = p > GapEnd ? GapEnd + 1 : 0;
  DWORD q = p;
  DWORD found = 0;
  while (q > low) {
    const char* hit = ScanBack(Buffer + low, Buffer + q, kLF);
    if (!hit) break;
    q = DWORD(hit - Buffer);
    if (++found > lines) return p - q - 1;
  }
  return p - low;
}

// Distance from p to the first character after the `lines`-th LF that
// follows; the distance to the last byte of p's side when fewer LFs follow
// or that LF is the very last byte (0 for lines = 0).
DWORD CTextEngine::CountDownOffset(DWORD p, DWORD lines) const {
  if (lines == 0 || lines >= kMaxScanLines) return 0;
  const DWORD high = p < GapStart ? GapStart : BufferSize;
  if (p >= high) return 0;
  DWORD q = p;
  for (DWORD found = 0; q < high;) {
    const void* hit = std::memchr(Buffer + q, kLF, high - q);
    if (!hit) break;
    q = DWORD(static_cast<const char*>(hit) - Buffer);
    if (++found == lines) return q + 1 < high ? q + 1 - p : high - 1 - p;
    ++q;
  }
  return high - 1 - p;
}

// LFs in the length bytes plus one; 0 for length 0.
DWORD CTextEngine::CountLines(const char* p, DWORD length) {
  if (length == 0) return 0;
  DWORD lines = 1;
  const char* end = p + length;
  while (const void* hit = std::memchr(p, kLF, DWORD(end - p))) {
    ++lines;
    p = static_cast<const char*>(hit) + 1;
  }
  return lines;
}

// The column of the character at p: the bytes between the last LF before p
// and p, looking at most length bytes back; length when no LF is met.
DWORD CTextEngine::LineBegin(const char* p, DWORD length) {
  if (length == 0) return 0;
  const char* hit = ScanBack(p - length, p, kLF);
  return hit ? DWORD(p - hit - 1) : length;
}

// Bytes from p up to and including the first LF within length; length when
// there is none.
DWORD CTextEngine::LineEnd(const char* p, DWORD length) {
  const void* hit = std::memchr(p, kLF, length);
  return hit ? DWORD(static_cast<const char*>(hit) - p + 1) : length;
}

// Length of the line starting at p: its characters without the LF and a CR
// just before it.
DWORD CTextEngine::CalcLineLen(const char* p, DWORD length) {
  DWORD n = LineEnd(p, length);
  if (n > 0 && p[n - 1] == kLF) {
    --n;
    if (n > 0 && p[n - 1] == kCR) --n;
  }
  return n;
}

DWORD CTextEngine::RestOfLine() const {
  const DWORD after = AfterGap();
  const char* p = Buffer + GapEnd + 1;
  const void* hit = std::memchr(p, kLF, after);
  if (!hit) return after;
  DWORD n = DWORD(static_cast<const char*>(hit) - p);
  if (n > 0 && p[n - 1] == kCR) --n;
  return n;
}

DWORD CTextEngine::LineStartBefore(DWORD p) const {
  const char* hit = ScanBack(Buffer, Buffer + p, kLF);
  return hit ? DWORD(hit - Buffer + 1) : 0;
}

// --- Cursor positioning ------------------------------------------------------------

DWORD CTextEngine::LineCount() { return DWORD(host_->LogDim().y); }

void CTextEngine::SetLineCount(DWORD lines) {
  TLogCoord dim = host_->LogDim();
  dim.y = INT(lines);
  host_->NewLogDim(dim);
}

void CTextEngine::WidenLogWidth(INT pixels) {
  TLogCoord dim = host_->LogDim();
  const INT units = (pixels + kLogUnit) / kLogUnit;
  if (units > dim.x) {
    dim.x = units;
    host_->NewLogDim(dim);
  }
}

INT CTextEngine::CurrentLineWidth() {
  const DWORD rest = RestOfLine();
  const DWORD start = GapStart - Column;
  if (rest == 0) return host_->PosTextWidth(Buffer + start, Column);
  // The cursor line is split by the gap: measure it as one text.
  char* line = nullptr;
  rtbase::StorageAllocate(line, Column + rest);
  std::memcpy(line, Buffer + start, Column);
  std::memcpy(line + Column, Buffer + GapEnd + 1, rest);
  const INT w = host_->PosTextWidth(line, Column + rest);
  rtbase::StorageFree(line);
  return w;
}

void CTextEngine::ShowPosition() { host_->ShowCursorPosition(Line + 1, LogColumn + 1); }

void CTextEngine::SetLineIndex(DWORD line, DWORD column) {
  LineCacheLine = LineCacheOffset = 0;
  if (!Buffer || TextLength == 0) {
    Line = Column = LogColumn = LineLength = 0;
    CursorX = WantedX = 0;
    return;
  }
  if (CursorShown) PaintCursor();
  const DWORD lines = LineCount();
  if (lines > 0 && line > lines - 1) line = lines - 1;
  DWORD start;  // text position of the target line's first character
  if (line < Line) {
    Buffer[GapStart] = kSpace;
    start = GapStart - CountUpOffset(GapStart, Line - line);
    LineLength = CalcLineLen(Buffer + start, GapStart - start);
  } else if (line > Line) {
    if (AfterGap() == 0) {
      start = GapStart;
      LineLength = 0;
    } else {
      DWORD p = GapEnd + 1 + CountDownOffset(GapEnd + 1, line - Line);
      if (p == BufferSize - 1 && Buffer[p] == kLF) ++p;
      LineLength = CalcLineLen(Buffer + p, BufferSize - p);
      start = p - (GapEnd + 1 - GapStart);
    }
  } else {
    start = GapStart - Column;
  }
  Line = line;
  LogColumn = column;
  Column = column < LineLength ? column : LineLength;
  MoveGapTo(start + Column);
  CalcCursorX();
  WantedX = CursorX;
  ShowPosition();
}

void CTextEngine::SetLinePtIndex(DWORD line, INT x, bool nearest) {
  const INT wanted = WantedX;
  SetLineIndex(line, 0);
  const char* p = Buffer ? Buffer + GapEnd + 1 : nullptr;
  DWORD count = 0;
  INT width = 0;
  while (count < LineLength) {
    const INT w = host_->PosTextWidth(p, count + 1);
    if (w > x) break;
    width = w;
    ++count;
  }
  if (count == LineLength) {
    const INT space = host_->CharWidth(kSpace);
    if (x > width && space > 0) count += nearest ? DWORD((x - width) / space) : DWORD((x - width + space - 1) / space);
  } else if (x > width) {
    // x lies inside character count: the nearer edge, or its right edge.
    const INT right = host_->PosTextWidth(p, count + 1);
    if (!nearest || 2 * (right - x) < right - width) ++count;
  }
  SetLineIndex(line, count);
  if (x == wanted) WantedX = x;
}

void CTextEngine::MoveLineIndex(DWORD count, bool forward) {
  if (!Buffer) return;
  LineCacheLine = LineCacheOffset = 0;
  DWORD target;
  if (forward) {
    const DWORD after = AfterGap();
    const DWORD limit = after ? after - 1 : 0;
    if (count > limit) count = limit;
    if (count == 0) return;
    target = GapStart + count;
  } else {
    if (count > GapStart) count = GapStart;
    if (count == 0) return;
    target = GapStart - count;
  }
  // Never between the CR and the LF of a line end.
  if (target > 0 && target < TextLength && Buffer[OffsetOf(target - 1)] == kCR && Buffer[OffsetOf(target)] == kLF)
    --target;
  if (CursorShown) PaintCursor();
  if (target > GapStart) {
    Line += CountLines(Buffer + GapEnd + 1, target - GapStart) - 1;
  } else {
    Line -= CountLines(Buffer + target, GapStart - target) - 1;
  }
  MoveGapTo(target);
  Column = GapStart - LineStartBefore(GapStart);
  LineLength = Column + RestOfLine();
  LogColumn = Column;
  CalcCursorX();
  WantedX = CursorX;
  ShowPosition();
}

void CTextEngine::CalcCursorX() {
  if (!Buffer || TextLength == 0) {
    CursorX = 0;
    return;
  }
  CursorX = host_->PosTextWidth(Buffer + GapStart - Column, Column) +
            INT(LogColumn - Column) * host_->CharWidth(kSpace);
  const INT units = (CurrentLineWidth() + kLogUnit) / kLogUnit + 1;
  TLogCoord dim = host_->LogDim();
  if (units > dim.x) {
    dim.x = units;
    host_->NewLogDim(dim);
  }
}

void CTextEngine::FitCursor() {
  const TLogCoord old = host_->LogPos();
  const TLogCoord page = host_->LogPage();
  TLogCoord pos = old;
  if (INT(Line) < pos.y) {
    pos.y = INT(Line);
  } else if (page.y > 0 && INT(Line) > pos.y + page.y - 1) {
    pos.y = INT(Line) - page.y + 1;
  }
  const INT left = pos.x * kLogUnit;
  const INT right = (pos.x + page.x) * kLogUnit - 9;
  if (CursorX < left) {
    pos.x -= (left - CursorX + kLogUnit - 1) / kLogUnit;
  } else if (page.x > 0 && CursorX > right) {
    pos.x += (CursorX - right + kLogUnit - 1) / kLogUnit;
  }
  if (pos.x == old.x && pos.y == old.y) return;
  NewLogPos(pos);
  const TLogCoord now = host_->LogPos();
  INT dx = 0, dy = 0;
  if (CalcPtDiff(old, now, dx, dy))
    host_->ShiftView(dx, dy);
  else
    host_->InvalidateView();
}

void CTextEngine::PaintCursor() {
  CursorShown = !CursorShown;
  PaintCursor2();
}

void CTextEngine::PaintCursor2() {
  if (!host_->IsSelected()) return;
  const TLogCoord pos = host_->LogPos();
  host_->DrawCaret(CursorX - pos.x * kLogUnit + kTextLeftMargin, (INT(Line) - pos.y) * LineHeight, LineHeight);
}

// --- Line access --------------------------------------------------------------------

bool CTextEngine::GetLine(DWORD capacityHigh, char* buf, DWORD line) {
  if (!Buffer || line >= LineCount()) return false;
  const DWORD capacity = capacityHigh + 1;
  DWORD n = 0;
  if (line == Line) {
    n = Column < capacity ? Column : capacity;
    std::memcpy(buf, Buffer + GapStart - Column, n);
    DWORD rest = LineLength - Column;
    if (rest > capacity - n) rest = capacity - n;
    std::memcpy(buf + n, Buffer + GapEnd + 1, rest);
    n += rest;
    LineCacheLine = LineCacheOffset = 0;
  } else {
    DWORD start;
    const bool above = line < Line;
    const bool cacheUsable = LineCacheLine != 0 && LineCacheLine != Line && ((LineCacheLine < Line) == above);
    if (above) {
      if (cacheUsable && line <= LineCacheLine) {
        start = LineCacheOffset - CountUpOffset(LineCacheOffset, LineCacheLine - line);
      } else if (cacheUsable) {
        start = LineCacheOffset + CountDownOffset(LineCacheOffset, line - LineCacheLine);
      } else {
        Buffer[GapStart] = kSpace;
        start = GapStart - CountUpOffset(GapStart, Line - line);
      }
    } else {
      if (cacheUsable && line >= LineCacheLine) {
        start = LineCacheOffset + CountDownOffset(LineCacheOffset, line - LineCacheLine);
      } else if (cacheUsable) {
        start = LineCacheOffset - CountUpOffset(LineCacheOffset, LineCacheLine - line);
      } else {
        start = GapEnd + 1 + CountDownOffset(GapEnd + 1, line - Line);
      }
      if (start == BufferSize - 1 && Buffer[start] == kLF) ++start;
    }
    LineCacheLine = line;
    LineCacheOffset = start;
    const DWORD end = above ? GapStart : BufferSize;
    const DWORD len = CalcLineLen(Buffer + start, end - start);
    n = len < capacity ? len : capacity;
    std::memcpy(buf, Buffer + start, n);
  }
  if (n < capacity) buf[n] = 0;
  return true;
}

namespace {

// Characters of a bounded text before its first CR, LF or terminator.
DWORD LineTextLength(DWORD capacityHigh, const char* text) {
  DWORD n = 0;
  while (n <= capacityHigh && text[n] != 0 && text[n] != kCR && text[n] != kLF) ++n;
  return n;
}

}  // namespace

bool CTextEngine::SetLine(DWORD capacityHigh, const char* text, DWORD line) {
  if (!Buffer || line >= LineCount()) return false;
  const DWORD n = LineTextLength(capacityHigh, text);
  const DWORD oldLine = Line, oldColumn = LogColumn;
  SetLineIndex(line, 0);
  const DWORD old = LineLength;
  if (n > old) {
    // Room first, so that a failure leaves the line as it was.
    if (!InsertTextInternal(nullptr, n - old)) {
      SetLineIndex(oldLine, oldColumn);
      return false;
    }
    GapEnd -= n - old;
  } else if (n < old) {
    DeleteTextInternal(old - n, true);
  }
  std::memcpy(Buffer + GapEnd + 1, text, n);
  LineLength = n;
  Column = LogColumn = 0;
  LineCacheLine = LineCacheOffset = 0;
  CalcCursorX();
  WantedX = CursorX;
  Changed();
  host_->InvalidateView();
  return true;
}

bool CTextEngine::InsertLine(DWORD capacityHigh, const char* text, DWORD line) {
  if (!Buffer) return false;
  const DWORD lines = LineCount();
  if (lines == kMaxLineCount) return false;
  const DWORD oldLine = Line, oldColumn = LogColumn;
  SetLineIndex(line, 0);
  FitCursor();
  const DWORD n = LineTextLength(capacityHigh, text);
  const bool append = line >= lines && LineLength > 0;
  if (append) SetLineIndex(Line, LineLength);
  // All the room at once, so that a failure changes nothing.
  const DWORD lineEnd = append && n > 0 ? 2 : 0;
  if (!InsertTextInternal(nullptr, lineEnd + n + 2)) {
    SetLineIndex(oldLine, oldColumn);
    return false;
  }
  if (lineEnd) {
    // The last line gets its line end and the cursor moves to the new,
    // empty last line.
    Buffer[GapStart] = kCR;
    Buffer[GapStart + 1] = kLF;
    GapStart += 2;
    SetLineCount(lines + 1);
    ++Line;
    Column = LogColumn = LineLength = 0;
  }
  char* room = Buffer + GapEnd + 1 - (n + 2);
  std::memcpy(room, text, n);
  room[n] = kCR;
  room[n + 1] = kLF;
  GapEnd -= n + 2;
  if (Column == 0) LineLength = n;
  WidenLogWidth(host_->PosTextWidth(text, n));
  UpdateMarksInsert(Column == 0 ? Line : Line + 1, 1);
  SetLineCount(LineCount() + 1);
  CalcCursorX();
  WantedX = CursorX;
  host_->InvalidateView();
  Changed();
  return true;
}

void CTextEngine::GetTextBlock(const char*& chars, DWORD& length) {
  chars = nullptr;
  length = 0;
  if (!Buffer) return;
  if (CursorShown) PaintCursor();
  EndSelection();
  SetLineIndex(0, 0);
  FitCursor();
  if (TextLength == 0) return;
  chars = Buffer + GapEnd + 1;
  length = TextLength;
}

void CTextEngine::GetSelectedBlock(const char*& chars, DWORD& length) {
  chars = nullptr;
  length = 0;
  DWORD first = 0, count = 0;
  if (!SelectionBounds(first, count) || count == 0) return;
  chars = Buffer + first;
  length = count;
}

void CTextEngine::SetFont(const void* font) {
  if (host_->CurrentFont() == font) return;
  host_->InstallFont(font);
  LineHeight = host_->TextHeight();
  CalcCursorX();
  WantedX = CursorX;
  host_->InvalidateView();
}

// --- The empty document ------------------------------------------------------------

void CTextEngine::Clear() {
  AllocBuffer();
  TextLength = GapStart = 0;
  GapEnd = Buffer ? BufferSize - 1 : 0;
  Line = LineLength = Column = LogColumn = 0;
  CursorX = WantedX = 0;
  TopOffset = 0;
  CommentDepthAtTop = 0;
  LineCacheLine = LineCacheOffset = 0;
  SetSelectActive(false);
  SelectShown = false;
  host_->SetLogPos(TLogCoord{0, 0});
  host_->NewLogDim(TLogCoord{kInitialLogWidth, 1});
  ClearMarks();
  ClearUndoBuffer();
  FirstColoredLine = 0;
  Flags &= ~(tfEncodingState | tfReadAsUnicode);
  host_->SetSaved(true);
}

}  // namespace dv_note
