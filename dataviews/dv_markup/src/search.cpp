// Searching the compiled text, its plain text for the clipboard, and find
// next as the view shows it.
#include <algorithm>
#include <array>
#include <cstring>

#include "dv_markup/viewer.h"
#include "dv_note/textview.h"
#include "rtbase/storage.h"
#include "views/vdlg.h"

namespace dv_markup {

using namespace dv_markupb;

namespace {

// FindOptions bits.
enum : std::uint32_t { foCaseSensitive = 1u << 0, foWholeWords = 1u << 1, foWholeText = 1u << 4 };

// The characters of a word for a whole-word search: none from 0x80 up.
constexpr std::array<bool, 256> MakeWordSet() {
  std::array<bool, 256> set{};
  for (char c : {'!', '$', '%', '@', '_'}) set[static_cast<unsigned char>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) set[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) set[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) set[c] = true;
  return set;
}
constexpr std::array<bool, 256> kWordChars = MakeWordSet();

// Upper case of the ASCII letters only.
std::uint8_t Fold(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c; }

// The offset behind the run of escape sequences at offset (offset itself
// when there is none); limit when a sequence reaches it or is broken.
std::uint32_t SkipEscapes(const std::uint8_t* text, std::uint32_t offset, std::uint32_t limit) {
  while (offset < limit && text[offset] == kESC) {
    if (offset + 1 >= limit || text[offset + 1] >= kEscCodeCount) return limit;
    offset += escLen[text[offset + 1]];
  }
  return std::min(offset, limit);
}

constexpr std::uint8_t kCR = 0x0D;

}  // namespace

bool CHTMLViewer::FindNext(std::uint32_t from, std::uint32_t& start, std::uint32_t& length) {
  const std::size_t patternLength = strnlen(FindText.data(), FindText.size() - 1);
  if (!Text || TextLength == 0 || patternLength == 0) return false;
  const auto* pattern = reinterpret_cast<const std::uint8_t*>(FindText.data());
  const bool caseSensitive = FindOptions & foCaseSensitive;
  const bool wholeWords = FindOptions & foWholeWords;
  const auto same = [&](std::uint8_t a, std::uint8_t b) { return caseSensitive ? a == b : Fold(a) == Fold(b); };
  const std::uint32_t to = std::min(FindTo, TextLength);
  std::size_t matched = 0;
  std::uint32_t matchStart = 0;
  std::uint8_t previous = kBlank;
  for (std::uint32_t offset = from; offset < to; ++offset) {
    offset = SkipEscapes(Text, offset, to);
    // A sequence that reaches the end of the range ends the search.
    if (offset >= to) return false;
    const std::uint8_t c = Text[offset];
    // Compares c with the pattern character that is due; a first
    // character of a whole-word search needs a word boundary before it.
    const auto matches = [&](std::size_t index) {
      if (!same(c, pattern[index])) return false;
      return index != 0 || !wholeWords || !kWordChars[previous];
    };
    bool hit = matches(matched);
    if (!hit && matched > 0) {
      matched = 0;
      hit = matches(0);
    }
    if (hit) {
      if (matched == 0) matchStart = offset;
      if (++matched == patternLength) {
        // The match covers its characters and the sequences between them.
        start = matchStart;
        length = offset + 1 - matchStart;
        if (wholeWords) {
          const std::uint32_t after = SkipEscapes(Text, offset + 1, TextLength);
          if (after < TextLength && kWordChars[Text[after]]) return false;
        }
        return true;
      }
    }
    previous = c;
  }
  return false;
}

std::uint32_t CHTMLViewer::CopyText(std::uint32_t start, std::uint32_t count, std::uint8_t*& buffer) {
  buffer = nullptr;
  if (count == 0 || !Text || start >= TextLength) return 0;
  const std::uint32_t end = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{start} + count, TextLength));
  // Each byte gives at most a line end's CR LF and a paragraph end's.
  void* block = nullptr;
  rtbase::StorageAllocate(block, std::size_t{end - start} * 4);
  buffer = static_cast<std::uint8_t*>(block);
  std::uint32_t written = 0;
  std::uint32_t runStart = start;
  const auto run = [&](std::uint32_t upTo) {
    upTo = std::min(upTo, end);
    if (upTo > runStart) {
      std::memcpy(buffer + written, Text + runStart, upTo - runStart);
      written += upTo - runStart;
    }
  };
  const auto lineEnd = [&] {
    buffer[written++] = kCR;
    buffer[written++] = kLineEnd;
  };
  CParagraphTreeElem* P = nullptr;
  GetTextOffset2Paragraph(start, P);
  std::uint32_t offset = start;
  while (offset < end) {
    const std::uint8_t b = Text[offset];
    if (b == kLineEnd) {
      run(offset);
      lineEnd();
      runStart = ++offset;
    } else if (b == kESC) {
      run(offset);
      offset = SkipEscapes(Text, offset, TextLength);
      runStart = offset;
    } else {
      ++offset;
    }
    if (P && offset >= P->End) {
      run(offset);
      lineEnd();
      runStart = offset;
      vtree::CAVLTreeElem* next = nullptr;
      P = Paragraphs.GetNext(P, next) && next ? static_cast<CParagraphTreeElem*>(next) : nullptr;
    }
  }
  run(offset);
  return written;
}

void CHTMLViewer::FindAgain() {
  if (FindFrom == kNoSearch) return;
  std::uint32_t p = 0, n = 0;
  if (!FindNext(FindFrom, p, n)) {
    if (HasSelection) PaintXOR();
    DisableXOR();
    FindFrom = kNoSearch;
    CommandEnabling &= ~ceFindNext;
    FitBars();
    const std::string title = WinTitle.empty() ? Caption : WinTitle;
    vdlg::DoMessageBox(this, title.c_str(), dv_note_::_TextNotFound, nullptr, nullptr, vdlg::mbOK,
                       vdlg::miInformation);
    return;
  }
  if (HasSelection) {
    PaintXOR();
    DisableXOR();
  }
  SelStart = p;
  SelEnd = p + n - 1;
  FindFrom = p + 1;
  CommandEnabling |= ceFindNext;
  vdata::TLogCoord pos;
  if (GetTextOffset2LogPos(p, 0, pos)) {
    // The match comes to lie half a window below the top.
    const std::int32_t half = LogSize.y / 2;
    if (pos.y > half && pos.y - half < LogDim.y - LogSize.y + 1) pos.y = std::max(0, pos.y - half);
    SetNewLogPos(pos);
  }
  EnableXOR();
  PaintXOR();
}

}  // namespace dv_markup
