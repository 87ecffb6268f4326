// Painting the text view (lines in pieces around the selection, the mark
// band, the caret), its scrolling and printing (the pages that hold
// characters), and the status bar.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dv_note/textview.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace dv_note {

namespace {

// Indexes into vcore::WindowsColor, read again for every piece drawn rather than stored as fixed
// colours.
constexpr std::uint32_t kHighlightColor = 13;      // system colour of a selection's paper
constexpr std::uint32_t kHighlightTextColor = 14;  // and of its text
constexpr std::uint32_t kMarkPattern = 9;
constexpr vgr::TColor kWhite = 0xFFFFFF;
constexpr std::uint32_t kStatusBarContext = 15;

}  // namespace

void CTextView::CalcLogSize(std::int32_t width, std::int32_t height, vdata::TLogCoord& size) {
  // A printed page's columns leave room at the right for the widest
  // character, which may start in its last column.
  const std::int32_t used = DocPrinting ? width - kTextLeftMargin - PrintCharW : width;
  // At least one column, however narrow the view, so a page step across can never be zero.
  size.x = std::max(1, used / kLogUnit);
  // Whole rows only: height 100 with LineHeight 16 gives 6. The row cut off at the bottom is added
  // by PaintTextInFont when it draws to the screen.
  size.y = LineHeight > 0 ? height / LineHeight : 0;
}

bool CTextView::CalcPtDiff(const vdata::TLogCoord& from, const vdata::TLogCoord& to, std::int32_t& dx,
                           std::int32_t& dy) {
  return CTextEngine::CalcPtDiff({from.x, from.y}, {to.x, to.y}, dx, dy);
}

void CTextView::NewLogPos(vdata::TLogCoord pos) {
  // The position is read before and after the engine's call instead of being compared with the
  // requested one, so the view is repainted only when it really moved.
  const TLogCoord before = LogPos();
  CTextEngine::NewLogPos({pos.x, pos.y});
  const TLogCoord after = LogPos();
  if (before.x == after.x && before.y == after.y) return;
  InvalidateView();
}

void CTextView::SetPrinting(bool on) {
  if (on && !IsPrinting()) {
    // The visible flag is taken down around SetLineIndex. If it was not set before, visible is 0
    // and the |= below adds nothing.
    const std::uint32_t visible = State & view::sfVisible;
    State &= ~view::sfVisible;
    SetLineIndex(Line, 0);
    State |= visible;
  }
  vdata::CDataView::SetPrinting(on);
}

void CTextView::SetDocumentPrinting(bool printing) {
  // Only the stock fixed font is exchanged for printing; a font chosen for the view is kept and
  // printed with.
  if (printing && PGContext && PGContext->Font == vgr::FixedFont()) {
    vgr::TFontInfoEx info{};
    info.Height = -13;
    info.Weight = 400;
    info.CharSet = 1;
    info.Quality = 2;
    std::snprintf(info.FaceName, sizeof info.FaceName, "%s", "Courier New");
    // If no font can be made, the fixed one stays and OwnPrintFont is left false, so nothing is
    // released afterwards.
    if (vgr::HFONT font = vgr::GetFontEx(info)) {
      PGContext->Font = font;
      // LineHeight has to follow the font, since the rows on a page are computed from it.
      LineHeight = vgr::GetTextD(font);
      OwnPrintFont = true;
    }
  } else if (!printing && OwnPrintFont && PGContext) {
    // Only the font created above is released, which OwnPrintFont records; after that the context
    // gets the stock font back.
    vgr::ReleaseFont(PGContext->Font);
    PGContext->Font = vgr::FixedFont();
    LineHeight = vgr::GetTextD(PGContext->Font);
    OwnPrintFont = false;
  }
  // Tested so that a repeated call does not save the already widened LogDim.x as the screen width.
  if (printing && !DocPrinting) {
    // Taken after the exchange above, so the widths are measured in the font that will print.
    const auto font = static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont()));
    PrintCharW = 0;
    // Finds the widest character for the margin that CalcLogSize keeps free. The counter is an int
    // because a byte could not go past 0xFF and the loop would not end.
    for (int c = ' '; c <= 0xFF; ++c) PrintCharW = std::max(PrintCharW, vgr::GetCharW(font, std::uint8_t(c)));
    // The pages go across as far as the longest line reaches.
    ScreenLogWidth = vdata::CDataView::LogDim.x;
    // Rounds up to whole columns and adds one more: if the unit were 8 pixels, a line of 1000
    // would give (1000 + 7) / 8 = 125, then 126. The sum is made in 64 bits so that it cannot
    // overflow.
    const INT printed = INT((std::int64_t(LongestLineWidth()) + kLogUnit - 1) / kLogUnit + 1);
    // The document is not made narrower than on the screen, and the printed width counts only up
    // to kMaxLogX.
    vdata::CDataView::LogDim.x = std::max(ScreenLogWidth, std::min(printed, kMaxLogX));
  } else if (!printing && DocPrinting) {
    vdata::CDataView::LogDim.x = ScreenLogWidth;
    PrintCharW = 0;
    // The table was built for the print font and page size, so it is dropped when printing ends.
    PrintedPages.clear();
  }
  // The base class comes last, when font, LineHeight, PrintCharW and LogDim.x are ready for the
  // new state.
  vdata::CDataView::SetDocumentPrinting(printing);
}

void CTextView::FindPrintedPages() {
  // Builds a table of the pages that hold something to print: the first index is the page down
  // (band), the second the page across. PagePrinted looks pages up in it.
  PrintedPages.clear();
  const std::int64_t stepX = std::max(1, LogSize.x), stepY = std::max(1, LogSize.y);
  // Rounded up: 100 columns at 30 to a page make (100 + 29) / 30 = 4 pages across.
  const std::size_t across = std::size_t((std::max(1, vdata::CDataView::LogDim.x) + stepX - 1) / stepX);
  const std::int64_t pageW = kLogUnit * stepX;
  const auto font = static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont()));
  std::string text;
  DWORD line = 0;
  for (DWORD pos = 0; Buffer != nullptr && pos < TextLength; ++line) {
    // LineText returns the start of the next line, which moves the loop through the whole text.
    pos = LineText(pos, text);
    DWORD shown = DWORD(text.size());
    // LineText stops at LF only, so the CR of a CR LF pair is still at the end of the text and is
    // left out here.
    if (shown && text.back() == kCR) --shown;
    const std::size_t band = std::size_t(line / stepY);
    if (PrintedPages.size() <= band) PrintedPages.resize(band + 1, std::vector<bool>(across, false));
    const auto start = [&](DWORD i) -> std::int64_t { return i ? vgr::GetTextW2(font, i, text.data()) : 0; };
    // A page across (as PrintPiece cuts the line) holds the characters
    // that start on it: the first one there that is no blank.
    for (std::size_t page = 1; page < across; ++page) {
      // The page's pixel range, from included and to excluded. Page 0 is not looked at, because
      // PagePrinted accepts the first column of pages without the table.
      const std::int64_t from = std::int64_t(page) * pageW, to = from + pageW;
      DWORD i = 0, past = shown;
      // Binary search for the first character starting at or after from. It relies on start(i)
      // growing with i, and saves measuring the line at every character.
      while (i < past) {
        const DWORD mid = i + (past - i) / 2;
        if (start(mid) < from) i = mid + 1;
        else past = mid;
      }
      while (i < shown && (text[i] == ' ' || text[i] == '\t')) ++i;
      // If the first non-blank character starts at to or later, this page would show only blanks
      // of this line and is not marked for it.
      if (i < shown && start(i) < to) PrintedPages[band][page] = true;
    }
  }
}

bool CTextView::PagePrinted(const vdata::TLogCoord& pos) const {
  // The leftmost pages are printed even when blank, so empty pages in the middle of the text are
  // not lost.
  if (pos.x <= 0) return true;
  const std::int64_t stepX = std::max(1, LogSize.x), stepY = std::max(1, LogSize.y);
  const std::size_t band = std::size_t(pos.y / stepY), page = std::size_t(pos.x / stepX);
  // The bounds are tested before the lookup; a page outside the table counts as not printed.
  return band < PrintedPages.size() && page < PrintedPages[band].size() && PrintedPages[band][page];
}

bool CTextView::FirstPrintLogPos(vdata::TLogCoord& pos) {
  // The table has to exist before NextPrintLogPos and PrevPrintLogPos consult it, so it is rebuilt
  // at the start of each run with the current LogSize.
  FindPrintedPages();
  return vdata::CDataView::FirstPrintLogPos(pos);
}

bool CTextView::NextPrintLogPos(vdata::TLogCoord& pos) {
  // Steps a copy through the base class's page order until a page with characters turns up. pos is
  // changed only on success, so on false the caller keeps its position.
  for (vdata::TLogCoord next = pos; vdata::CDataView::NextPrintLogPos(next);)
    if (PagePrinted(next)) {
      pos = next;
      return true;
    }
  return false;
}

bool CTextView::PrevPrintLogPos(vdata::TLogCoord& pos) {
  // The same walk backwards, so that both directions stop at the same pages.
  for (vdata::TLogCoord prev = pos; vdata::CDataView::PrevPrintLogPos(prev);)
    if (PagePrinted(prev)) {
      pos = prev;
      return true;
    }
  return false;
}

std::int32_t CTextView::LongestLineWidth() {
  // Measures every line of the text in the current font on each call, so the cost grows with the
  // text. An empty text gives 0.
  if (!Buffer || TextLength == 0) return 0;
  const auto font = static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont()));
  std::int32_t widest = 0;
  std::string text;
  for (DWORD pos = 0; pos < TextLength;) {
    pos = LineText(pos, text);
    DWORD shown = DWORD(text.size());
    if (shown && text.back() == kCR) --shown;
    if (shown) widest = std::max(widest, vgr::GetTextW2(font, shown, text.data()));
  }
  return widest;
}

// One piece of a line: its background to the piece's end (the line's last
// piece to the view's right edge) and its characters, in runs of one
// colour (a selected piece in the highlight text colour).
void CTextView::PaintPiece(std::int32_t& x, std::int32_t y, const char* chars, const DWORD* colors, DWORD count,
                           bool selected, bool last) {
  const vgr::TColor paper = PGContext ? PGContext->PaperColor : kWhite;
  // The colour in force on entry is the line's plain colour, set by PaintTextInFont. It serves
  // characters marked kNoColor and is put back at the end.
  const vgr::TColor text = vgr::GetGCTextColor();
  const vgr::HFONT font = static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont()));
  const std::int32_t width = count ? vgr::GetTextW2(font, count, chars) : 0;
  // The last piece clears the rest of the row: with Rect.w 600 and x at 420 it fills 180 pixels.
  // Text already past the right edge gives 0 and no rectangle.
  const std::int32_t fill = last ? std::max(0, Rect.w - x) : width;
  vgr::SetGCPaperColor(selected ? vcore::WindowsColor[kHighlightColor] : paper);
  vgr::SetGCSolidPaper(true);
  if (fill > 0) vgr::Rectangle(x, y, fill, LineHeight);
  DWORD i = 0;
  while (i < count) {
    DWORD j = i + 1;
    const DWORD color = selected || !colors ? kNoColor : colors[i];
    // A selected or uncoloured piece goes out in one run. Otherwise equal neighbouring colours are
    // joined: five characters coloured A A A B B take two calls.
    if (!selected && colors)
      while (j < count && colors[j] == color) ++j;
    else
      j = count;
    vgr::SetGCTextColor(selected ? vcore::WindowsColor[kHighlightTextColor] : color == kNoColor ? text : color);
    // Widths of the runs come from the start of the piece, so that tabs
    // and kerning place every run where the whole piece would put it.
    const std::int32_t runX = x + (i ? vgr::GetTextW2(font, i, chars) : 0);
    vgr::OutTextXY2(runX, y, j - i, chars + i);
    i = j;
  }
  // Moves on by the width of the text, not of the fill, so the caller's next piece starts right
  // behind these characters.
  x += width;
  vgr::SetGCPaperColor(paper);
  vgr::SetGCTextColor(text);
}

void CTextView::PrintPiece(std::int32_t x, std::int32_t y, const char* chars, const DWORD* colors, DWORD count) {
  const vgr::TColor text = vgr::GetGCTextColor();
  const vgr::HFONT font = static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont()));
  // The page's columns, as offsets from the line's start.
  const std::int32_t from = kLogUnit * vdata::CDataView::LogPos.x;
  // The range is half open: a character starting exactly at to belongs to the next page, so each
  // one is printed on a single page. Its right part may reach past to, into the room CalcLogSize
  // leaves. FindPrintedPages cuts lines by the same rule.
  const std::int32_t to = from + kLogUnit * std::max(1, LogSize.x);
  const auto start = [&](DWORD i) { return i ? vgr::GetTextW2(font, i, chars) : 0; };
  // The first character that starts inside the page (offsets grow along
  // the line).
  DWORD i = 0, past = count;
  // Ends with i at the first character at or after from, or at count when the line does not reach
  // this page; then nothing is printed.
  while (i < past) {
    const DWORD mid = i + (past - i) / 2;
    if (start(mid) < from) i = mid + 1;
    else past = mid;
  }
  while (i < count && start(i) < to) {
    DWORD j = i + 1;
    const DWORD color = colors ? colors[i] : kNoColor;
    while (j < count && start(j) < to && (!colors || colors[j] == color)) ++j;
    vgr::SetGCTextColor(color == kNoColor ? text : color);
    // x is where the whole line starts, which lies left of the paper on the later pages across.
    // Adding start(i) brings the run back onto the page.
    vgr::OutTextXY2(x + start(i), y, j - i, chars + i);
    i = j;
  }
  vgr::SetGCTextColor(text);
}

DWORD CTextView::LineText(DWORD pos, std::string& text) {
  text.clear();
  // The text lies in a buffer with a gap from GapStart to GapEnd inclusive; shift is the gap's
  // size. With a gap at 10 to 19, shift is 10 and text position 10 is found at Buffer[20].
  const DWORD shift = GapEnd + 1 - GapStart;
  DWORD p = pos;
  while (p < TextLength) {
    const char c = p < GapStart ? Buffer[p] : Buffer[p + shift];
    // The LF is not copied; a CR before it is, and callers take it off where it matters.
    if (c == kLF) break;
    text.push_back(c);
    ++p;
  }
  // The start of the next line, or TextLength + 1 after a last line without LF. For "ab" and LF, a
  // call at 0 returns 3 and a call at 3 yields the empty last line and returns 4.
  return p + 1;
}

void CTextView::TopCounters(INT& openers, INT& closers) const {
  openers = closers = 0;
  if (CommentColor == kNoColor) return;
  // The depth is signed: 2 gives two openers and no closer, -1 gives no opener and one closer.
  // Only the difference matters to ColorLine.
  if (CommentDepthAtTop >= 0)
    openers = CommentDepthAtTop;
  else
    closers = -CommentDepthAtTop;
}

void CTextView::ColorLine(const std::string& text, DWORD count, bool colored, INT& openers, INT& closers,
                          std::vector<DWORD>& colors) {
  // Filled to count even when nothing is to be coloured, so callers can index it for each
  // character shown.
  colors.assign(count, kNoColor);
  const bool comments = CommentColor != kNoColor;
  // Reads past the end give a zero byte, so the look-ahead for two-character brackets needs no
  // bounds test of its own.
  auto at = [&](DWORD i) { return i < count ? text[i] : '\0'; };
  DWORD i = 0;
  while (i < count) {
    const char c = text[i];
    const bool prevWord = i > 0 && IsWordChar(text[i - 1]);
    // Counters carried over from the lines above decide whether the line begins inside a comment.
    // Comments nest: "(* a (* b *) c *)" takes the openers to 2 and the closers to 1 and then 2,
    // and only the last bracket ends the comment.
    if (comments && closers < openers) {
      // Inside a comment: only the brackets count.
      if (c == '(' && at(i + 1) == '*') {
        ++openers;
        if (colored) colors[i] = colors[i + 1] = CommentColor;
        // Both characters are passed at once, so in "(*)" the star is not used again to close the
        // comment.
        i += 2;
      } else if (c == '*' && at(i + 1) == ')') {
        ++closers;
        if (colored) colors[i] = colors[i + 1] = CommentColor;
        i += 2;
      } else {
        if (colored) colors[i] = CommentColor;
        ++i;
      }
      continue;
    }
    // A string ends at the next quote or at the end of the line. Brackets inside it are skipped
    // uncounted, with or without colouring, so both modes reach the same counters. Quotes inside a
    // comment do not get here.
    if (c == '\'') {
      DWORD j = i + 1;
      while (j < count && text[j] != '\'') ++j;
      if (j < count) ++j;
      if (colored && StringColor != kNoColor)
        for (DWORD k = i; k < j; ++k) colors[k] = StringColor;
      i = j;
      continue;
    }
    if (comments && c == '(' && at(i + 1) == '*') {
      ++openers;
      if (colored) colors[i] = colors[i + 1] = CommentColor;
      i += 2;
      continue;
    }
    if (comments && c == '*' && at(i + 1) == ')') {
      ++closers;  // an unmatched closer
      i += 2;
      continue;
    }
    // When only the counters are wanted, strings and brackets are all that matter, so the rest
    // goes by character by character.
    if (!colored) {
      ++i;
      continue;
    }
    if (c >= '0' && c <= '9' && !prevWord) {
      DWORD j = i;
      while (j < count && text[j] >= '0' && text[j] <= '9') ++j;
      // The point belongs to the number only if a digit follows: "1.5" is taken whole, while in
      // "1..5" the number stops after the 1.
      if (at(j) == '.' && at(j + 1) >= '0' && at(j + 1) <= '9') {
        ++j;
        while (j < count && text[j] >= '0' && text[j] <= '9') ++j;
      }
      if ((at(j) == 'e' || at(j) == 'E')) {
        // k looks ahead and j follows only if digits are found. "1.5e-3" is taken in full; in
        // "2e+" j stays at the e.
        DWORD k = j + 1;
        if (at(k) == '+' || at(k) == '-') ++k;
        if (at(k) >= '0' && at(k) <= '9') {
          while (k < count && text[k] >= '0' && text[k] <= '9') ++k;
          j = k;
        }
      }
      if (j < count && IsWordChar(text[j])) {
        // Part of a word: plain, word and all.
        while (j < count && IsWordChar(text[j])) ++j;
      } else if (NumberColor != kNoColor) {
        for (DWORD k = i; k < j; ++k) colors[k] = NumberColor;
      }
      i = j;
      continue;
    }
    const CColoredIdListElem* entry = ColoredIdTable ? ColoredIdTable[static_cast<unsigned char>(c)] : nullptr;
    if (entry && !prevWord) {
      const CColoredIdListElem* match = nullptr;
      for (const vlist::CListElem* e = entry; e; e = e->next) {
        const auto* w = static_cast<const CColoredIdListElem*>(e);
        // The table gives only the first word with this byte and the list runs on into the next
        // group, so the walk ends at the first word that begins differently.
        if (w->word[0] != c) break;
        DWORD k = 0;
        while (k < w->length && i + k < count && text[i + k] == w->word[k]) ++k;
        if (k == w->length) {
          // The match must end where the word in the text ends. "for" matches the start of
          // "format", but 'm' follows, so the walk goes on to longer words that sort later, such
          // as "format" itself.
          if (i + k >= count || !IsWordChar(text[i + k])) {
            match = w;
            break;
          }
          continue;
        }
        // The list is sorted: a smaller byte of the text ends the search.
        if (i + k >= count || static_cast<unsigned char>(text[i + k]) < static_cast<unsigned char>(w->word[k]))
          break;
      }
      if (match) {
        for (DWORD k = 0; k < match->length; ++k) colors[i + k] = match->color;
        i += match->length;
        continue;
      }
    }
    // Skip the rest of a word: nothing inside it starts a token.
    if (IsWordChar(c)) {
      while (i < count && IsWordChar(text[i])) ++i;
      continue;
    }
    ++i;
  }
}

void CTextView::PaintRectNow(const vcom::CRect& rect, INT& commentOpen, INT& commentClosers) {
  // Only marks the area for repainting. The counters are worked out below without drawing, so the
  // caller can compare them at once.
  vdata::CDataView::InvalidateRect(vcore::TRect{rect.x, rect.y, rect.width, rect.height});
  // The counters after the last row of the rectangle, as the painter
  // will leave them there.
  INT openers = 0, closers = 0;
  TopCounters(openers, closers);
  if (Buffer && LineHeight > 0 && CommentColor != kNoColor) {
    const DWORD top = DWORD(std::max(0, vdata::CDataView::LogPos.y));
    // The last row the rectangle touches: y 32 and height 16 with LineHeight 16 give 47 / 16 = 2.
    const DWORD lastRow = DWORD(std::max(0, (rect.y + rect.height - 1) / LineHeight));
    const DWORD lines = LineCount();
    // TopOffset is an offset into the buffer; beyond the gap the gap's size comes off. With a gap
    // at 10 to 19, offset 30 is text position 20.
    DWORD pos = TopOffset <= GapStart ? TopOffset : TopOffset - (GapEnd + 1 - GapStart);
    std::string text;
    std::vector<DWORD> colors;
    // The scan starts at the top line, not at the rectangle, because the counters are known only
    // there.
    for (DWORD line = top; line <= top + lastRow && line < lines && pos <= TextLength; ++line) {
      pos = LineText(pos, text);
      ColorLine(text, DWORD(text.size()), false, openers, closers, colors);
    }
  }
  commentOpen = openers;
  commentClosers = closers;
}

void CTextView::PaintView() {
  painting_ = true;
  PaintText();
  painting_ = false;
}

void CTextView::PaintText() {
  // The text is drawn in the font its positions and widths are measured
  // in (the caret, the selection and the coloured runs): the view's own.
  const vgr::HFONT savedFont = vgr::GetGCFont();
  vgr::SetGCFont(static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont())));
  PaintTextInFont();
  vgr::SetGCFont(savedFont);
}

void CTextView::PaintTextInFont() {
  // Negative once the view is scrolled sideways; the text then starts left of the window.
  const std::int32_t left = kTextLeftMargin - kLogUnit * vdata::CDataView::LogPos.x;
  // With nothing to draw the view is cleared, and the caret is still shown.
  if (!Buffer || TextLength == 0 || LineHeight <= 0) {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    if (CursorShown && !IsPrinting()) PaintCursor2();
    return;
  }
  // The margin is in sight only when the view is not scrolled sideways.
  if (vdata::CDataView::LogPos.x == 0) vgr::Rectangle(0, 0, kTextLeftMargin, Rect.h);
  const DWORD top = DWORD(std::max(0, vdata::CDataView::LogPos.y));
  const DWORD lines = LineCount();
  const DWORD page = DWORD(std::max(0, LogSize.y));
  // One row more than fits whole, so that the row cut off at the bottom is drawn too, but never
  // past the last line.
  DWORD last = std::min(top + page, lines ? lines - 1 : 0);
  if (IsPrinting() && last >= top + page && last > top) --last;
  const std::int32_t clipTop = vgr::GetMinY();
  const std::int32_t clipBottom = vgr::GetMaxY();
  const vgr::TColor textColor = vgr::GetGCTextColor();
  const DWORD shift = GapEnd + 1 - GapStart;
  // The selection as text positions [selFirst, selEnd).
  DWORD selFirst = 0, selEnd = 0;
  // The selection runs between its fixed end, kept as line and column, and GapStart. The fixed end
  // becomes a text position by counting LFs and then columns.
  if (SelectActive) {
    DWORD anchor = 0, line = 0;
    while (line < SelLine && anchor < TextLength) {
      if ((anchor < GapStart ? Buffer[anchor] : Buffer[anchor + shift]) == kLF) ++line;
      ++anchor;
    }
    for (DWORD col = 0; col < SelColumn && anchor < TextLength; ++col) {
      const char c = anchor < GapStart ? Buffer[anchor] : Buffer[anchor + shift];
      // A column beyond the end of its line stops at the line's end.
      if (c == kCR || c == kLF) break;
      ++anchor;
    }
    // The fixed end can lie on either side: 40 with GapStart at 25 gives [25, 40).
    selFirst = std::min(anchor, GapStart);
    selEnd = std::max(anchor, GapStart);
  }
  // The first mark not above the top line.
  vlist::CBListElem* elem = nullptr;
  CMarkListElem* nextMark = nullptr;
  if (!IsPrinting())
    for (bool ok = MarkList.GetFirst(elem); ok; ok = MarkList.GetNext(elem)) {
      auto* m = static_cast<CMarkListElem*>(elem);
      // The first hit is the topmost mark because the list is in ascending line order.
      if (m->line >= top) {
        nextMark = m;
        break;
      }
    }
  INT openers = 0, closers = 0;
  TopCounters(openers, closers);
  DWORD pos = TopOffset <= GapStart ? TopOffset : TopOffset - shift;
  std::string text;
  std::vector<DWORD> colors;
  std::int32_t y = 0;
  for (DWORD line = top; line <= last && pos <= TextLength; ++line, y += LineHeight) {
    const DWORD lineStart = pos;
    pos = LineText(pos, text);
    DWORD shown = DWORD(text.size());
    if (shown && text.back() == kCR) --shown;
    const bool plain = line < FirstColoredLine;
    // Without a word table no token gets a colour, neither words nor numbers, strings or comments.
    const bool colored = !plain && ColoredIdTable;
    // Comes before the clipping test on purpose: rows that are not drawn still change the comment
    // counters for the rows below.
    ColorLine(text, shown, colored, openers, closers, colors);
    if (y < clipTop - LineHeight || y > clipBottom) continue;
    vgr::SetGCTextColor(plain ? PlainTextColor : textColor);
    const DWORD* lineColors = colored ? colors.data() : nullptr;
    std::int32_t x = left;
    if (IsPrinting()) {
      // Paper under the line, then the characters this page holds.
      vgr::Rectangle(std::max(0, left), y, Rect.w, LineHeight);
      PrintPiece(left, y, text.data(), lineColors, shown);
      continue;
    }
    // Cuts the selection to this line and makes it relative: for a line at 100 with 20 characters,
    // the selection [110, 300) gives a = 10 and b = 20.
    const DWORD a = std::clamp(selFirst, lineStart, lineStart + shown) - lineStart;
    const DWORD b = std::clamp(selEnd, lineStart, lineStart + shown) - lineStart;
    // True when the selection goes on past the line's last character; the highlight then reaches
    // the right edge. It also keeps an empty line inside a selection visible, where a and b are
    // both 0.
    const bool fullySelected = SelectActive && selFirst <= lineStart && selEnd > lineStart + shown;
    if (!SelectActive || (a == b && !fullySelected)) {
      PaintPiece(x, y, text.data(), lineColors, shown, false, true);
    } else {
      // Up to three pieces, before, inside and after the selection, share x, which each PaintPiece
      // call moves forward.
      if (a > 0) PaintPiece(x, y, text.data(), lineColors, a, false, false);
      PaintPiece(x, y, text.data() + a, nullptr, b - a, true, fullySelected);
      if (!fullySelected)
        PaintPiece(x, y, text.data() + b, lineColors ? lineColors + b : nullptr, shown - b, false, true);
    }
    if (nextMark && nextMark->line == line) {
      if (vgr::TGContext* gc = PGContext) {
        // The view's own context is altered in place for the mark, so a copy is kept; it is
        // written back and made current again after the strip is drawn.
        const vgr::TGContext saved = *gc;
        gc->PaperFColor = nextMark->color;
        gc->PaperColor = kWhite;
        gc->PaperMode = vgr::pmPattern;
        gc->Pattern = vgr::GetStockPattern(kMarkPattern);
        vgr::SetGContext(gc);
        vgr::Rectangle(0, y + LineHeight - 1, Rect.w, 1);
        *gc = saved;
        vgr::SetGContext(gc);
      }
      elem = nextMark;
      nextMark = MarkList.GetNext(elem) ? static_cast<CMarkListElem*>(elem) : nullptr;
    }
  }
  vgr::SetGCTextColor(textColor);
  // Clears what lies below the last row drawn, down to the end of the clip area.
  if (y <= clipBottom) vgr::Rectangle(std::max(0, left), y, Rect.w, clipBottom - y + 1);
  // Kept for InvalidateRectComment, which compares them with the counters after an edit to see
  // whether the rows below change colour.
  PaintCommentOpen = openers;
  PaintCommentClosers = closers;
  if (CursorShown && !IsPrinting()) PaintCursor2();
}

// --- Status bar ------------------------------------------------------------------------------------

CStatusBar::CStatusBar() { MakeOwnContext(kStatusBarContext); }

void CStatusBar::Init(const vcore::TRect& rect) {
  view::CView::Init(rect);
  vcore::TRect r = rect;
  // The height passed in is replaced: it follows from the font, the frame on both sides and 4
  // spare pixels. NewRect then lays out the panes for it.
  r.h = vgr::GetTextD(PGContext ? PGContext->Font : vgr::DefaultFont()) + 2 * vcore::HeightOfFrame + 4;
  NewRect(r);
}

void CStatusBar::NewRect(const vcore::TRect& rect) {
  view::CView::NewRect(rect);
  const std::int32_t h = Rect.h - 3;
  // Three panes of fixed width with gaps of 2 pixels: 0 + 98 + 2 = 100, 100 + 68 + 2 = 170, 170 +
  // 93 + 2 = 265. The last takes the rest, and 0 when the bar is narrower than that. PaintView's
  // text positions depend on these numbers.
  Panes[0].Init(0, 3, 98, h);
  Panes[1].Init(100, 3, 68, h);
  Panes[2].Init(170, 3, 93, h);
  Panes[3].Init(265, 3, std::max(0, Rect.w - 265), h);
}

void CStatusBar::RepaintPane(int index) {
  const vcom::CRect& p = Panes[index];
  InvalidateRect(vcore::TRect{p.x, p.y, p.width, p.height});
}

void CStatusBar::PaintView() {
  const std::int32_t frame = vcore::HeightOfFrame;
  vgr::Rectangle(0, 0, Rect.w, 2);
  // Fills the 2-pixel gaps left of panes 1 to 3, at x = 98, 168 and 263.
  for (int i = 1; i < 4; ++i) vgr::Rectangle(Panes[i].x - 2, 2, 2, Rect.h - 1);
  const vgr::HFONT font = PGContext ? PGContext->Font : vgr::DefaultFont();
  // Centres the text below the top 3 pixels: a bar 22 high with text 13 high gives 3 + (19 - 13) /
  // 2 = 6.
  const std::int32_t ty = 3 + (Rect.h - 3 - vgr::GetTextD(font)) / 2;
  const std::int32_t minX = vgr::GetMinX(), maxX = vgr::GetMaxX();
  for (int i = 0; i < 4; ++i) {
    const vcom::CRect& p = Panes[i];
    // Panes outside the area being repainted are skipped, so RepaintPane costs little more than
    // one pane.
    if (maxX < p.x || minX >= p.x + p.width) continue;
    vgr::ShadedFrameFill(p.x, 2, p.width, Rect.h - 2, frame);
    char buf[32];
    switch (i) {
      case 0: {
        std::snprintf(buf, sizeof buf, "%u", Line);
        // The line number ends at x = 48 and the column number starts at 54, so the colon at 50
        // stays put as either gets longer.
        vgr::OutTextXY2(48 - vgr::GetTextW2(font, DWORD(std::strlen(buf)), buf), ty, DWORD(std::strlen(buf)), buf);
        vgr::OutTextXY2(50, ty, 1, ":");
        std::snprintf(buf, sizeof buf, "%u", Column);
        vgr::OutTextXY2(54, ty, DWORD(std::strlen(buf)), buf);
        break;
      }
      case 1:
        // When the text is not modified the pane keeps just the fill drawn above, which wipes out
        // the earlier word.
        if (Modified)
          vgr::OutTextXY2(frame + 102, ty, DWORD(std::strlen(dv_note_::_Modified)), dv_note_::_Modified);
        break;
      case 2: {
        const char* mode = Mode == smReadOnly    ? dv_note_::_ReadOnly
                           : Mode == smOverwrite ? dv_note_::_Overwrite
                                                 : dv_note_::_Insert;
        vgr::OutTextXY2(frame + 172, ty, DWORD(std::strlen(mode)), mode);
        break;
      }
      default:
        vgr::OutTextXY2(frame + 267, ty, DWORD(std::strlen(FileName)), FileName);
        break;
    }
  }
}

void CStatusBar::ReceiveEvent(vcore::TEvent* event) {
  view::CView::ReceiveEvent(event);
  // A left click on the bar selects the view it belongs to; without an owner the click has no
  // further effect here.
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) && OwnerView) OwnerView->Select();
}

}  // namespace dv_note
