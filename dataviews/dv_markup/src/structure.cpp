// The compiler's document frame: HTML, !DOCTYPE, HEAD and BODY with their
// levels, the BODY attributes that give the document its colours and
// background picture, and the reader of colour values that FONT COLOR
// shares.
#include <cstring>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
// States of ParseBodyAttributes (slot 11) and ReadColorValue (slot 12).
enum : std::uint32_t { bdStart = 1, bdName = 8, bdNext = 16, bdValue = 102 };
enum : std::uint32_t {
  cvStart = 1,
  cvOpenQuote = 15,
  cvConvert = 16,
  cvSkipToValue = 17,
  cvForm = 102,
  cvHexadecimal = 103,
  cvName = 104,
};
constexpr std::uint8_t kHash = '#';
constexpr std::uint32_t kHexadecimal = 16;

// The BODY attributes by kind (1 to 6); entry k - 1 is the DocColors index
// and the DocColorSet bit of kind k.
enum : std::uint32_t { bkBackground = 1, bkBackgroundColor = 2, bkText = 3, bkLink = 4, bkVisited = 5, bkActive = 6 };
constexpr const char* kBodyAttributes[] = {"BACKGROUND", "BGCOLOR", "TEXT", "LINK", "VLINK", "ALINK"};

// The colour names with their digits in the order blue, green, red.
struct TColorName {
  const char* Name;
  const char* Digits;
};
constexpr TColorName kColorNames[] = {
    {"RED", "0000FF"},     {"AQUA", "FFFF00"},   {"BLUE", "FF0000"},   {"GRAY", "808080"},
    {"LIME", "00FF00"},    {"NAVY", "800000"},   {"TEAL", "808000"},   {"FUCHSIA", "FF00FF"},
    {"BLACK", "000000"},   {"GREEN", "008000"},  {"OLIVE", "008080"},  {"WHITE", "FFFFFF"},
    {"MAROON", "000080"},  {"PURPLE", "800080"}, {"SILVER", "C0C0C0"}, {"YELLOW", "00FFFF"},
};
// "#" and six digits; where the '#' stands once they are placed.
constexpr std::uint32_t kHexFormLength = 7;
constexpr std::uint32_t kHashPosition = 4;
// Name texts this long and longer end at a blank or a double quote.
constexpr std::uint32_t kLongNameLength = 8;
constexpr std::uint32_t kShortestName = 3;

bool EndsValue(std::uint8_t c) { return c == kBlank || c == kLineEnd || c == kQuote || c == '>'; }

// Inserts c into the buffer at position at.
void InsertAt(TBuffer<kValueCapacity>& b, std::uint32_t at, char c) {
  if (b.Length >= kValueCapacity) return;
  std::memmove(&b.Chars[at + 1], &b.Chars[at], b.Length - at + 1);
  b.Chars[at] = c;
  ++b.Length;
}
}  // namespace

// --- HTML, HEAD and BODY ---------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ParseDocumentStructure(TLevel& level, TScanFrame& f) {
  const std::uint32_t slot = level.Slot;
  const auto go = [&](std::uint32_t state) {
    SetSlotState(slot, state);
    return rsDone;
  };
  // The body is set apart from what comes before and after it.
  const auto breakAroundBody = [&] { ReopenParagraph(level, GapWanted, true); };
  switch (GetSlotState(slot)) {
    case psHTML:
      return go(TagClosed ? psText : psSkipTag);
    case psDoctype:
      SkipDoctype();
      return go(TagClosed ? psText : psSkipTag);
    case psHead:
      if (!TagClosed && SkipToTagEnd(f, false) == rsEnded) return rsEnded;
      SetSlotState(slot + 1, kSlotStart);
      return go(psHeadLevel);
    case psHeadLevel: {
      const std::uint32_t r = ParseBlock(f, cxHead, "", slot + 1);
      if (r != rsDone) return r;
      return go(psText);
    }
    case psBody:
      if (TagClosed) return go(psBodyStart);
      SetSlotState(slBodyAttributes, kSlotStart);
      return go(psBodyAttributes);
    case psBodyAttributes: {
      const std::uint32_t r = ParseBodyAttributes(f);
      if (r == rsBudget) return r;
      // A failed value may have read the tag's '>' already.
      return go(r == rsEnded && AfterGivenUpTag(f) == psText ? psBodyStart : psBodyTagEnd);
    }
    case psBodyTagEnd:
      if (SkipToTagEnd(f, false) == rsEnded) return rsEnded;
      return go(psBodyStart);
    case psBodyStart:
      Viewer->PrepareWallPaper();
      Viewer->InvalidateView();
      Viewer->Paint();
      breakAroundBody();
      SetSlotState(slot + 1, kSlotStart);
      return go(psBodyLevel);
    default: {  // psBodyLevel
      const std::uint32_t r = ParseBlock(f, cxBody, "", slot + 1);
      if (r != rsDone) return r;
      breakAroundBody();
      return go(psText);
    }
  }
}

std::uint32_t CHTMLCompiler::ParseBodyAttributes(TScanFrame& f) {
  for (;;) {
    switch (GetSlotState(slBodyAttributes)) {
      case bdName: {
        if (ReadWord(f) == rsEnded) {
          SetSlotState(slBodyAttributes, bdNext);
          break;
        }
        SetSlotState(slColorValue, kSlotStart);
        if (f.Name.Length == 0) {
          if (SkipEmptyName(f) == rsEnded) SetSlotState(slBodyAttributes, bdNext);
          break;
        }
        SetSlotState(slBodyAttributes, bdNext);
        for (std::uint32_t i = 0; i < std::size(kBodyAttributes); ++i)
          if (f.Name == kBodyAttributes[i]) {
            BodyAttrKind = i + 1;
            SetSlotState(slBodyAttributes, bdValue);
          }
        break;
      }
      case bdValue: {
        std::uint32_t color = kNoColor;
        const std::uint32_t r = ReadColorValue(f, color);
        if (r != rsDone) return r;
        const bool isColor = color != kNoColor;
        if (!isColor) color = 0;
        const std::uint32_t index = BodyAttrKind - 1;
        dv_markup::THTMLSettings& s = Viewer->Settings;
        s.DocColorSet |= 1u << index;
        s.DocColors[index] = color;
        if (BodyAttrKind == bkBackground && !isColor) {
          s.Wallpaper.fill(0);
          rtbase::StrCopyCut(s.Wallpaper.data(), s.Wallpaper.size(), ValueBuffer.c_str());
        }
        if (BodyAttrKind == bkText) CurColor = color;
        SetSlotState(slBodyAttributes, bdNext);
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        if (c == '>') return rsDone;
        SetSlotState(slBodyAttributes, bdName);
        break;
      }
    }
  }
}

// --- Colour values -----------------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ReadColorValue(TScanFrame& f, std::uint32_t& color) {
  color = 0;
  // A value cut short (a short text that is no name, or "#" with fewer
  // than six characters) ends where other values end and is no colour: a
  // double quote is read, '>' stays for the tag.
  const auto cutShort = [&](std::uint8_t next) {
    color = kNoColor;
    if (next == kQuote && ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
    return rsDone;
  };
  for (;;) {
    switch (GetSlotState(slColorValue)) {
      case cvStart:
        ValueBuffer.Clear();
        SetSlotState(slColorValue, cvSkipToValue);
        break;
      case cvSkipToValue: {
        const std::uint32_t r = SkipToValue(f);
        if (r != rsDone) return r;
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        SetSlotState(slColorValue, c == kQuote ? cvOpenQuote : cvForm);
        break;
      }
      case cvOpenQuote: {
        const std::uint32_t r = ReadChar(f);
        if (r != rsDone) return r;
        if (f.Cur != kQuote) return rsEnded;
        SetSlotState(slColorValue, cvForm);
        break;
      }
      case cvForm: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        SetSlotState(slColorValue, c == kHash ? cvHexadecimal : cvName);
        break;
      }
      case cvHexadecimal: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        if (ValueBuffer.Length > 0 && EndsValue(c)) return cutShort(c);
        const std::uint32_t r = ReadChar(f);
        if (r != rsDone) return r;
        // #RRGGBB becomes BBGGRR: each pair goes in front of the one before.
        const char u = static_cast<char>(UpperChar(f.Cur));
        const std::uint32_t length = ValueBuffer.Length;
        if (length <= 2)
          ValueBuffer.Append(u);
        else
          InsertAt(ValueBuffer, (length == 3 || length == 5) ? 0 : 1, u);
        if (ValueBuffer.Length == kHexFormLength) {
          // The '#' stands between the blue-green and the red pair by now
          // (by position: the characters may be anything, NUL too).
          char* hash = &ValueBuffer.Chars[kHashPosition];
          std::memmove(hash, hash + 1, ValueBuffer.Length - kHashPosition);
          --ValueBuffer.Length;
          SetSlotState(slColorValue, cvConvert);
        }
        break;
      }
      case cvName: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        if (ValueBuffer.Length < kLongNameLength && EndsValue(c)) return cutShort(c);
        const std::uint32_t r = ReadChar(f);
        if (r != rsDone) return r;
        ValueBuffer.Append(static_cast<char>(UpperChar(f.Cur)));
        const std::uint32_t length = ValueBuffer.Length;
        if (length >= kShortestName && length < kLongNameLength) {
          // A name is taken as soon as it is spelled.
          for (const TColorName& n : kColorNames)
            if (ValueBuffer == n.Name) {
              ValueBuffer.Clear();
              for (const char* d = n.Digits; *d; ++d) ValueBuffer.Append(*d);
              SetSlotState(slColorValue, cvConvert);
              break;
            }
        } else if (length >= kLongNameLength) {
          if (!PeekChar(c)) return rsEnded;
          if (c == kBlank || c == kQuote) SetSlotState(slColorValue, cvConvert);
          if (c == '>') return rsEnded;
        }
        break;
      }
      default: {  // cvConvert
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        bool ok = false;
        color = rtbase::StrToCard(ValueBuffer.Length, ValueBuffer.c_str(), kHexadecimal, ok);
        if (!ok) color = kNoColor;
        if (c == kQuote) {
          StepBudget += kTokenOverdraft;
          if (ReadChar(f) == rsEnded) return rsEnded;
        }
        return rsDone;
      }
    }
  }
}

}  // namespace dv_mkupc
