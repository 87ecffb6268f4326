// The compiler's writing side: room in the compiled text, characters with
// the blank rules of HTML, the escape sequences, and opening and closing
// paragraphs.
#include <algorithm>
#include <limits>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
constexpr std::uint8_t kTab = 0x09;
constexpr std::uint8_t kFirstVisible = 0x20;
constexpr std::uint64_t kMaxCapacity = std::numeric_limits<std::uint32_t>::max();
// Operand sizes of the sequences written here.
constexpr std::uint32_t kU16 = 2;
}  // namespace

std::uint8_t* CHTMLCompiler::ReserveText(std::uint32_t count) {
  dv_markup::CHTMLViewer& v = *Viewer;
  const std::uint64_t needed = std::uint64_t{v.TextLength} + count;
  if (!v.Text || v.TextCapacity < needed) {
    // At least one block more, and at least double: a large page stays
    // linear.
    std::uint64_t capacity = v.Text ? v.TextCapacity : 0;
    while (capacity < needed) capacity = std::max(capacity + kTextBlock, capacity * 2);
    capacity = std::min(capacity, kMaxCapacity);
    void* block = v.Text;
    if (block)
      rtbase::StorageReallocate(block, capacity);
    else
      rtbase::StorageAllocate(block, capacity);
    v.Text = static_cast<std::uint8_t*>(block);
    v.TextCapacity = static_cast<std::uint32_t>(capacity);
  }
  return v.Text + v.TextLength;
}

void CHTMLCompiler::AppendByte(std::uint8_t c) {
  *ReserveText(1) = c;
  ++Viewer->TextLength;
}

void CHTMLCompiler::PutChar(std::uint8_t c) {
  // Only the escape writers put ESC: from the source it is a control byte.
  if (c == kTab)
    c = kBlank;
  else if (c == kLineEnd)
    c = (CurParagraph->Flags & pfPreformatted) ? kLineEnd : kBlank;
  else if (c < kFirstVisible)
    c = kBlank;
  PutNormalised(c);
}

// c is a normalised character, or ESC from an escape writer.
void CHTMLCompiler::PutNormalised(std::uint8_t c) {
  if (CurParagraph->Flags & pfPreformatted) {
    // A sequence is no visible text: the line end after a block's opening
    // font change is still the paragraph's first and is dropped.
    if (c == kESC) {
      AppendByte(c);
      return;
    }
    if (ParaEmpty) {
      ParaEmpty = 0;
      GapWanted = 0;
      if (c == kLineEnd) return;  // a paragraph's first line end
    }
    AppendByte(c);
    return;
  }
  if (PendingBlank) {
    if (c == kBlank) return;
    PendingBlank = 0;
    if (!ParaEmpty) {
      if (NoBreak) {
        AppendByte(kESC);
        AppendByte(escNoBreakSpace);
      } else {
        AppendByte(kBlank);
      }
    }
  }
  if (c == kESC) {
    AppendByte(c);
  } else if (c == kBlank) {
    PendingBlank = 1;
  } else {
    AppendByte(c);
    ParaEmpty = 0;
    GapWanted = 0;
  }
}

void CHTMLCompiler::PutString(const char* s) {
  for (; *s; ++s) PutChar(static_cast<std::uint8_t>(*s));
}

void CHTMLCompiler::PutRawBlank() { AppendByte(kBlank); }

void CHTMLCompiler::PutEscape(std::uint8_t code) {
  PutNormalised(kESC);
  AppendByte(code);
}

void CHTMLCompiler::PutNoBreakSpace() { PutEscape(escNoBreakSpace); }

void CHTMLCompiler::PutLineBreakMark() { PutEscape(escLineBreak); }

void CHTMLCompiler::PutFontChange(std::uint32_t font) {
  PutEscape(escFont);
  WriteU32(ReserveText(kU32), font);
  Viewer->TextLength += kU32;
}

void CHTMLCompiler::PutColorChange(std::uint32_t color) {
  PutEscape(escColor);
  WriteU32(ReserveText(kU32), color);
  Viewer->TextLength += kU32;
}

void CHTMLCompiler::PutRule() {
  PutEscape(escRule);
  std::uint8_t* p = ReserveText(2 * kU16 + 1);
  WriteU16(p, static_cast<std::uint16_t>(RuleSize));
  WriteU16(p + kU16, static_cast<std::uint16_t>(RuleWidth));
  std::uint8_t flags = 0;
  if (RuleWidthFixed) flags |= rfPixels;
  if (RuleShade) flags |= rfShaded;
  if (RuleAlign & alLeft)
    flags |= rfLeft;
  else if (RuleAlign & alCenter)
    flags |= rfCenter;
  else if (RuleAlign & alRight)
    flags |= rfRight;
  p[2 * kU16] = flags;
  Viewer->TextLength += 2 * kU16 + 1;
}

// --- Paragraphs ------------------------------------------------------------------------------------

CParagraphTreeElem* CHTMLCompiler::NewParagraph(std::uint32_t, std::uint32_t start, std::uint32_t font,
                                                std::uint32_t color, std::uint32_t align, bool spaceAbove, bool mark6,
                                                bool mark7) {
  NoBreak = 0;
  auto* p = utilkit::StorageNew<CParagraphTreeElem>();
  p->KeyLow = start;
  p->KeyHigh = 0;
  p->Start = start;
  p->End = start;
  p->Color = color;
  p->Align = align;
  ParaFont = font;
  p->Font = BaseFont;
  const auto set = [p](std::uint32_t bit, bool on) { p->Flags = on ? (p->Flags | bit) : (p->Flags & ~bit); };
  set(pfSpaceAbove, spaceAbove || DroppedEmpty);
  set(pfNarrowed, mark6);
  set(pfPreformatted, mark7);
  Viewer->Paragraphs.Insert(p);
  ++Viewer->ParagraphCount;
  ParaEmpty = 1;
  ImageCount = 0;
  return p;
}

void CHTMLCompiler::CloseParagraph(bool keepGap, std::uint32_t, CParagraphTreeElem* p, std::uint32_t end) {
  p->End = end;
  if (p->Start == p->End) {
    if (keepGap && Viewer->TextLength > 0) DroppedEmpty = 1;
    Viewer->Paragraphs.Delete(p);
    --Viewer->ParagraphCount;
  } else {
    DroppedEmpty = 0;
    if (!ParaEmpty) p->Font = ParaFont;
    if (Viewer->FormatWhileCompiling) Viewer->FormatParagraph(p, true, true);
  }
  PendingBlank = 0;
}

}  // namespace dv_mkupc
