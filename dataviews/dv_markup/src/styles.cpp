// The compiler's text styles, alignment tags and font stacks (every change
// of the font number writes ESC 1, every change of colour ESC 9), and the
// ALIGN and CLEAR attributes of block tags.
#include <cstring>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
// Keeps the current font, colour and alignment in step with the tags while a document is compiled.
// Style tags edit FontRecord, and ApplyFont turns the record into a font number and writes a
// change only when that number differs from CurFont. Fixed and heading fonts first push the old
// font and colour, and a pop brings them back. The two attribute parsers keep their state in
// slots, so a call that stopped with rsBudget goes on at the same state when it is made again.
constexpr char kFixedFace[] = "Courier New";

enum : std::uint32_t { soBold = 1u << 0, soItalic = 1u << 1, soFixed = 1u << 2 };
// One row per style. Bit is the place of the style both in StyleSet and in StyleDepth, so it must
// differ from row to row; B and BOLD share a row and therefore one depth. Effect may combine
// several so flags, as DFN does.
struct TStyle {
  const char* Start;
  const char* Start2;  // a second spelling, or null
  std::uint32_t Bit;
  std::uint32_t Effect;
};
constexpr TStyle kStyles[] = {
    {"B", "BOLD", 0, soBold},       {"I", nullptr, 1, soItalic},     {"TT", nullptr, 2, soFixed},
    {"STRONG", nullptr, 3, soBold}, {"EM", nullptr, 4, soItalic},    {"CITE", nullptr, 5, soItalic},
    {"CODE", nullptr, 6, soFixed},  {"KBD", nullptr, 7, soFixed},    {"SAMP", nullptr, 8, soFixed},
    {"VAR", nullptr, 9, soItalic},  {"DFN", nullptr, 10, soBold | soItalic},
    {"SysTT", nullptr, 15, soFixed},
};
// Heading sizes in points, H1 first.
constexpr std::int32_t kHeadingPoints[] = {24, 18, 14, 12, 10, 9};

// Only b may be null, as for a style without a second spelling; it then matches nothing. The
// comparison is case-sensitive.
bool Same(const char* a, const char* b) { return b && std::strcmp(a, b) == 0; }

struct TAlignTag {
  const char* Name;
  std::uint32_t Align;
};
constexpr TAlignTag kAlignStarts[] = {{"CENTER", alCenter}, {"LEFT", alLeft}, {"RIGHT", alRight}};
constexpr const char* kAlignEnds[] = {"/CENTER", "/LEFT", "/RIGHT"};

// States of ParseBlockAttributes (slot 5) and ParseClear (slot 14).
enum : std::uint32_t { baStart = 1, baName = 8, baNext = 16, baAlign = 17, baClear = 126 };
enum : std::uint32_t { pcStart = 1, pcNext = 16, pcValue = 17 };

}  // namespace

void CHTMLCompiler::ApplyFont() {
  // FontRecord is the wanted font and CurFont the number last written. Callers change the record
  // first and then come here.
  const std::uint32_t font = Viewer->GetDocumentFont(FontRecord, nullptr);
  if (font == CurFont) return;
  CurFont = font;
  PutFontChange(CurFont);
}

void CHTMLCompiler::BoldOn() {
  FontRecord.Weight = vgr::fwBold;
  ApplyFont();
}
void CHTMLCompiler::BoldOff() {
  FontRecord.Weight = vgr::fwNormal;
  ApplyFont();
}
void CHTMLCompiler::ItalicOn() {
  FontRecord.Italic = 1;
  ApplyFont();
}
void CHTMLCompiler::ItalicOff() {
  FontRecord.Italic = 0;
  ApplyFont();
}
void CHTMLCompiler::FixedOn() {
  // Pushed before the face name changes, so that FixedOff can return to the font and colour in
  // force before the tag.
  PushFixedFont(CurFont, CurColor);
  // The record is cleared first and the copy stops one short of kFaceNameSize, so the name ends in
  // a zero and no rest of a longer old name stays behind it.
  std::memset(FontRecord.FaceName, 0, sizeof FontRecord.FaceName);
  std::strncpy(FontRecord.FaceName, kFixedFace, vgr::kFaceNameSize - 1);
  ApplyFont();
}
void CHTMLCompiler::FixedOff() { PopFixedFont(); }

// Counts nested tags of one style, so that only the outermost end tag switches it off. For B, B,
// /B, /B the depth goes 1, 2, 1, 0, and BoldOff runs at the last step. An unknown name changes
// nothing.
bool CHTMLCompiler::SetTextStyle(const char* name) {
  const bool end = name[0] == '/';
  const char* bare = end ? name + 1 : name;
  for (const TStyle& s : kStyles) {
    if (!Same(bare, s.Start) && !Same(bare, s.Start2)) continue;
    const std::uint32_t bit = 1u << s.Bit;
    std::int32_t& depth = StyleDepth[s.Bit];
    if (!end) {
      StyleSet |= bit;
      if (s.Effect & soBold) BoldOn();
      if (s.Effect & soItalic) ItalicOn();
      if (s.Effect & soFixed) FixedOn();
      ++depth;
      return true;
    }
    // An end tag whose style is not open is passed over and leaves font and depth alone.
    if (!(StyleSet & bit)) return true;
    if (--depth < 0) {
      depth = 0;
      return true;
    }
    if (depth > 0) return true;
    StyleSet &= ~bit;
    if (s.Effect & soBold) BoldOff();
    if (s.Effect & soItalic) ItalicOff();
    if (s.Effect & soFixed) FixedOff();
    return true;
  }
  return true;
}

// --- Font stacks -----------------------------------------------------------------------------------

namespace {
// A new top entry of a stack.
void Push(vlist::CList& stack, std::uint32_t font, std::uint32_t color) {
  auto* e = utilkit::StorageNew<CFontStackElem>();
  e->Font = font;
  e->Color = color;
  // The new entry has to become stack.first, because PopStack takes that one as the top.
  stack.current = stack.first;
  stack.Insert(e);
}
}  // namespace

void CHTMLCompiler::PushFont(std::uint32_t font, std::uint32_t color) { Push(FontStack, font, color); }

void CHTMLCompiler::PushFixedFont(std::uint32_t font, std::uint32_t color) { Push(FixedFontStack, font, color); }

// Returns to the font and colour of the top entry and writes a change only for what differs. An
// empty stack is left alone, so an end tag without its start has no effect. With keepStyle the old
// face and size come back, but weight and italic stay as they are now.
void CHTMLCompiler::PopStack(vlist::CList& stack, bool keepStyle) {
  if (stack.IsEmpty()) return;
  auto* top = static_cast<CFontStackElem*>(stack.first);
  if (top->Font != CurFont) {
    const std::int32_t weight = FontRecord.Weight;
    const std::uint8_t italic = FontRecord.Italic;
    CurFont = top->Font;
    Viewer->GetDocumentFontInfoEx(CurFont, FontRecord);
    if (keepStyle) {
      FontRecord.Weight = weight;
      FontRecord.Italic = italic;
      // The mix of old face and present style can be another font than the pushed one, so its
      // number is looked up again.
      CurFont = Viewer->GetDocumentFont(FontRecord, nullptr);
    }
    PutFontChange(CurFont);
  }
  if (top->Color != CurColor) {
    CurColor = top->Color;
    PutColorChange(CurColor);
  }
  // The entry is unlinked before its storage is freed; its font and colour have been used by now.
  stack.current = top;
  stack.Remove();
  void* p = top;
  rtbase::StorageFree(p);
}

void CHTMLCompiler::PopFont(bool keepStyle) { PopStack(FontStack, keepStyle); }

void CHTMLCompiler::PopFixedFont() { PopStack(FixedFontStack, false); }

// Saves the present font for PopFont, then makes the heading bold and upright. A level outside 1
// to 6 keeps the present height.
void CHTMLCompiler::SetHeadingFont(std::uint32_t level) {
  PushFont(CurFont, CurColor);
  FontRecord.Weight = vgr::fwBold;
  FontRecord.Italic = 0;
  // Points become pixels at the screen's resolution and are stored negative: H1 with 24 points at
  // 96 dpi gives -32.
  if (level >= 1 && level <= std::size(kHeadingPoints))
    FontRecord.Height = -vgr::MulDiv(kHeadingPoints[level - 1], ScreenDpiY, kPointsPerInch);
  ApplyFont();
}

// A start tag sets the default and the current paragraph. An end tag sets only the default, so the
// current paragraph keeps its alignment. False means that the name is no alignment tag.
bool CHTMLCompiler::SetAlignment(const char* name) {
  for (const TAlignTag& a : kAlignStarts)
    if (std::strcmp(name, a.Name) == 0) {
      DefaultAlign = a.Align;
      CurParagraph->Align = a.Align;
      return true;
    }
  for (const char* e : kAlignEnds)
    if (std::strcmp(name, e) == 0) {
      // Alignments are not stacked: each of the three end tags leads back to left, whatever was
      // set before.
      DefaultAlign = alLeft;
      return true;
    }
  return false;
}

// --- Block attributes --------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ParseBlockAttributes(TScanFrame& f, bool consumeClose) {
  // Each round peeks at the next character in the default branch: '>' ends the tag, and anything
  // else starts a name. The slot of a value parser is reset before its state is entered, since
  // that parser resumes from its slot.
  for (;;) {
    switch (GetSlotState(slBlockAttributes)) {
      case baName: {
        if (ReadWord(f) == rsEnded) {
          SetSlotState(slBlockAttributes, baNext);
          break;
        }
        if (f.Name == "ALIGN") {
          SetSlotState(slAttrValue, kSlotStart);
          SetSlotState(slBlockAttributes, baAlign);
        } else if (f.Name == "CLEAR") {
          SetSlotState(slClear, kSlotStart);
          SetSlotState(slBlockAttributes, baClear);
        } else if (f.Name.Length == 0) {
          if (SkipEmptyName(f) == rsEnded) SetSlotState(slBlockAttributes, baNext);
        } else {
          SetSlotState(slBlockAttributes, baNext);
        }
        break;
      }
      case baAlign: {
        const std::uint32_t r = ReadAttrValue(f, true);
        // The state stays baAlign, so the next call goes on with the same value. A value that ends
        // in failure is dropped, and the loop turns to the next attribute.
        if (r == rsBudget) return r;
        if (r == rsDone) {
          UpperCaseInPlace(ValueBuffer.Chars.data());
          // Only the paragraph: the default alignment stays.
          const std::uint32_t saved = DefaultAlign;
          if (ValueBuffer == "CENTER" || ValueBuffer == "LEFT" || ValueBuffer == "RIGHT")
            SetAlignment(ValueBuffer.c_str());
          DefaultAlign = saved;
        }
        SetSlotState(slBlockAttributes, baNext);
        break;
      }
      case baClear: {
        const std::uint32_t r = ParseClear(f);
        if (r == rsBudget) return r;
        SetSlotState(slBlockAttributes, baNext);
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        if (c == '>') {
          // The caller chooses whether '>' stays unread for its own code or is taken here.
          if (!consumeClose) return rsDone;
          return ReadOver(f, kTokenOverdraft) == rsEnded ? rsEnded : rsDone;
        }
        SetSlotState(slBlockAttributes, baName);
        break;
      }
    }
  }
}

std::uint32_t CHTMLCompiler::ParseClear(TScanFrame& f) {
  for (;;) {
    switch (GetSlotState(slClear)) {
      case pcStart:
        // A bare CLEAR clears both sides with no extra space; a value then takes away from this.
        // LEFT drops clRight, RIGHT drops clLeft, and ALL keeps both.
        CurParagraph->Flags |= pfBreak;
        CurParagraph->Clear |= clLeft | clRight;
        CurParagraph->SpacePoints = 0;
        SetSlotState(slClear, pcNext);
        break;
      case pcValue: {
        const std::uint32_t r = ReadAttrValue(f, true);
        if (r != rsDone) return r;
        UpperCaseInPlace(ValueBuffer.Chars.data());
        if (ValueBuffer == "LEFT") {
          CurParagraph->Clear &= ~clRight;
        } else if (ValueBuffer == "RIGHT") {
          CurParagraph->Clear &= ~clLeft;
        } else if (!(ValueBuffer == "ALL")) {
          // Any other value is tried as a length: no side is cleared, and SpacePoints takes the
          // number. If it cannot be parsed, SpacePoints stays as it was.
          CurParagraph->Clear &= ~(clLeft | clRight);
          std::int32_t value = 0;
          bool percent = false;
          if (ParseLength(CurFont, ValueBuffer.Chars.data(), value, percent)) CurParagraph->SpacePoints = value;
        }
        SetSlotState(slClear, pcNext);
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        // '>' stays unread, so ParseBlockAttributes meets it and ends the tag there.
        if (c == '>') return rsDone;
        SetSlotState(slAttrValue, kSlotStart);
        SetSlotState(slClear, pcValue);
        break;
      }
    }
  }
}

}  // namespace dv_mkupc
