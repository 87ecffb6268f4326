// Line marks, the list of coloured words and the repaint rule for coloured
// comments.
#include "dv_note/textengine.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace dv_note {

namespace {

// One slot for each value an unsigned byte can have, so an index cast to unsigned char cannot fall
// outside the table.
constexpr DWORD kFirstByteCount = 256;

// Unchecked downcasts: they hold only as long as MarkList contains nothing but CMarkListElem and
// ColoredIdList nothing but CColoredIdListElem.
CMarkListElem* Mark(vlist::CBListElem* e) { return static_cast<CMarkListElem*>(e); }
CColoredIdListElem* Word(vlist::CListElem* e) { return static_cast<CColoredIdListElem*>(e); }

// Byte order over the shorter length; at equal prefixes the shorter first.
int CompareWords(const CColoredIdListElem* e, const char* word, DWORD length) {
  const DWORD n = e->length < length ? e->length : length;
  for (DWORD i = 0; i < n; ++i) {
    // Compared as unsigned: with a signed char the byte 0xE1 would sort before 'a', and the early
    // stop in CTextView::ColorLine, which also compares unsigned, would miss words.
    const unsigned char a = static_cast<unsigned char>(e->word[i]);
    const unsigned char b = static_cast<unsigned char>(word[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return e->length < length ? -1 : (e->length > length ? 1 : 0);
}

}  // namespace

// --- Marks ------------------------------------------------------------------------------

void CTextEngine::ToggleMark(DWORD color) {
  // Will hold the first mark below the current line. It stays null when the new mark belongs at
  // the end, which keeps the list in ascending line order.
  vlist::CBListElem* later = nullptr;
  bool removed = false;
  for (vlist::CBListElem* e = MarkList.first; e; e = e->next) {
    if (Mark(e)->line == Line) {
      // Remove takes no argument, so the element is made the current one first.
      MarkList.Locate(e);
      MarkList.Remove();
      rtbase::StorageFree(e);
      removed = true;
      // Leaving here is required: e is freed, and the loop step would read e->next.
      break;
    }
    if (Mark(e)->line > Line) {
      later = e;
      break;
    }
  }
  if (!removed) {
    CMarkListElem* m = utilkit::StorageNew<CMarkListElem>();
    m->line = Line;
    m->color = color;
    if (later) {
      MarkList.Locate(later);
      MarkList.Insert(m);
    } else {
      MarkList.Append(m);
    }
  }
  // Marks are drawn on the last pixel row of their line.
  vcom::CRect r = RowRect(Line);
  // A row at y = 32 with LineHeight 16 gives a strip at y = 47, one pixel high, the same place
  // where PaintTextInFont draws the mark.
  r.y += LineHeight - 1;
  r.height = 1;
  host_->InvalidateRect(r);
}

void CTextEngine::PrevMark() {
  if (!MarkList.first) return;
  // Starting from the last mark makes the search wrap around: with marks on 3, 10 and 20 and the
  // cursor on 3, no mark lies above, so it goes to 20.
  vlist::CBListElem* target = MarkList.last;
  for (vlist::CBListElem* e = MarkList.last; e; e = e->prev)
    if (Mark(e)->line < Line) {
      target = e;
      break;
    }
  SetLineIndex(Mark(target)->line, 0);
  FitCursor();
}

void CTextEngine::NextMark() {
  if (!MarkList.first) return;
  // Wraps the other way: from the last mark, or below it, the first one is taken.
  vlist::CBListElem* target = MarkList.first;
  for (vlist::CBListElem* e = MarkList.first; e; e = e->next)
    if (Mark(e)->line > Line) {
      target = e;
      break;
    }
  SetLineIndex(Mark(target)->line, 0);
  FitCursor();
}

void CTextEngine::UpdateMarksInsert(DWORD line, DWORD count) {
  if (count == 0) return;
  // A mark on the insertion line itself moves too. Inserting 2 lines at 5 turns marks 4, 5, 9 into
  // 4, 7, 11; the order is kept.
  for (vlist::CBListElem* e = MarkList.first; e; e = e->next)
    if (Mark(e)->line >= line) Mark(e)->line += count;
}

void CTextEngine::UpdateMarksDelete(DWORD line, DWORD count) {
  if (count == 0) return;
  for (vlist::CBListElem* e = MarkList.first; e;) {
    // Taken before the element may be freed below.
    vlist::CBListElem* next = e->next;
    const DWORD l = Mark(e)->line;
    // The first test keeps the unsigned subtraction from wrapping, and no sum line + count is
    // formed that could overflow. Deleting 3 lines at 5 keeps mark 4, drops 6 and turns 8 into 5.
    if (l >= line && l - line < count) {
      MarkList.Locate(e);
      MarkList.Remove();
      rtbase::StorageFree(e);
    } else if (l >= line) {
      Mark(e)->line = l - count;
    }
    e = next;
  }
}

void CTextEngine::ClearMarks() { MarkList.DisposeList(); }

// --- Coloured words -----------------------------------------------------------------------

void CTextEngine::AddColoredId(DWORD capacityHigh, const char* word, DWORD color) {
  if (!word) return;
  const DWORD length = rtbase::StrLength(capacityHigh, word);
  if (length == 0) return;
  // The table is made with the first word. While it is null, the painter draws without any token
  // colours.
  if (!ColoredIdTable) {
    rtbase::StorageAllocate(ColoredIdTable, kFirstByteCount * sizeof(CColoredIdListElem*));
    for (DWORD i = 0; i < kFirstByteCount; ++i) ColoredIdTable[i] = nullptr;
  }
  CColoredIdListElem* elem = utilkit::StorageNew<CColoredIdListElem>();
  elem->word = word;
  elem->length = length;
  elem->color = color;
  // A reference to the slot, so that the assignment at the end changes the table itself.
  CColoredIdListElem*& entry = ColoredIdTable[static_cast<unsigned char>(word[0])];
  // The first element that sorts after the word or equals it; the walk
  // starts at the table entry for the word's first byte when there is one.
  vlist::CListElem* from = entry ? static_cast<vlist::CListElem*>(entry) : ColoredIdList.first;
  vlist::CListElem* at = from;
  while (at && CompareWords(Word(at), word, length) < 0) at = at->next;
  if (at) {
    // Inserting before an equal word puts the newer one first, and ColorLine takes the first
    // match, so the newer colour wins.
    ColoredIdList.Locate(at);
    ColoredIdList.Insert(elem);
  } else {
    ColoredIdList.Append(elem);
  }
  // The slot must point at the first word of its byte. With "for" in the slot, adding "fit" moves
  // the slot to "fit"; adding "from" leaves it alone.
  if (!entry || at == entry) entry = elem;
}

void CTextEngine::ClearColoredIdList() {
  // The table's slots point into the list, so both go together; the null set below makes the next
  // AddColoredId build a new table.
  ColoredIdList.DisposeList();
  if (ColoredIdTable) rtbase::StorageFree(ColoredIdTable);
  ColoredIdTable = nullptr;
}

// --- Repainting with coloured comments ---------------------------------------------------------

void CTextEngine::InvalidateRectComment(const vcom::CRect& rect) {
  if (CommentColor == kNoColor) {
    host_->InvalidateRect(rect);
    return;
  }
  // Copied beforehand, because the call below gets the two members as its output arguments.
  const INT open = PaintCommentOpen, closers = PaintCommentClosers;
  host_->PaintRectNow(rect, PaintCommentOpen, PaintCommentClosers);
  if (PaintCommentOpen != open || PaintCommentClosers != closers) {
    // The comment nesting of the rows below changed.
    vcom::CRect below = rect;
    // From the top of the rectangle to the bottom of the view: ViewHeight 400 and rect.y 48 give
    // 352.
    below.height = host_->ViewHeight() - rect.y;
    if (below.height > 0) host_->PaintRectNow(below, PaintCommentOpen, PaintCommentClosers);
  }
}

}  // namespace dv_note
