// The compiler's links and image maps: the attributes of A, BASE and MAP,
// URL values, the link marks around a link's text, the anchor and map
// levels, and the AREA records of a map.
#include <algorithm>
#include <cstdint>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
// States of ParseAnchorAttributes (slot 6), ReadURLValue (slot 3) and
// ParseArea (slot 15).
enum : std::uint32_t { aaStart = 1, aaName = 8, aaNext = 16, aaHref = 22, aaNameValue = 23 };
// The state is kept in a slot and not in a local, so a method that returns rsBudget halfway goes
// on from the same state when it is called again.
enum : std::uint32_t { uvStart = 1, uvOpenQuote = 15, uvSkipToValue = 17, uvValue = 21 };
enum : std::uint32_t {
  arStart = 1,
  arName = 8,
  arNext = 16,
  arHref = 22,
  arAlt = 25,
  arCoords = 135,
  arCoordGap = 136,
  arCoordNumber = 137,
};
// Put before a NAME value so that it reads like the fragment a link refers to.
constexpr char kFragment = '#';
// The COORDS numbers: x, y, right, bottom.
enum : std::uint32_t { ciX = 0, ciY = 1, ciRight = 2, ciBottom = 3 };

// Characters no URL value holds.
bool InURLStopSet(std::uint8_t c) {
  switch (c) {
    case 0:
    case kBlank:
    case kQuote:
    case '*':
    case '+':
    case ',':
    case '<':
    case '>':
    case '[':
    case ']':
      return true;
    default:
      // The remaining control characters stop a URL too; bytes above the blank that are not listed
      // pass.
      return c < kBlank;
  }
}

// A text into a fixed field, cut at its capacity.
template <std::size_t N>
void CopyCut(std::array<char, N>& field, const char* text) {
  rtbase::StrAssign(N - 1, field.data(), kValueCapacity, text);
}

// The extent from a start to an end coordinate, both included, kept in
// the 32-bit range.
std::int32_t Extent(std::int32_t from, std::int32_t to) {
  // From 10 to 19 gives 10. The sum is done in 64 bits because the distance between two 32-bit
  // values may not fit in 32. An end before the start gives zero or less.
  const std::int64_t e = std::int64_t{to} - from + 1;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(e, INT32_MIN, INT32_MAX));
}
}  // namespace

// --- Records the compiler builds ---------------------------------------------------------------------

CAnchorTreeElem* CHTMLCompiler::NewAnchor() { return utilkit::StorageNew<CAnchorTreeElem>(); }

// TagAnchor belongs to the compiler until a level takes it over as CurAnchor. Clearing the pointer
// makes a repeated call harmless.
void CHTMLCompiler::FreeAnchor() {
  if (!TagAnchor) return;
  void* p = TagAnchor;
  rtbase::StorageFree(p);
  TagAnchor = nullptr;
}

// CurAnchor is freed only while it is still unfiled: once it is in Viewer->Anchors, fileLink
// clears the pointer.
void CHTMLCompiler::FreeLink() {
  if (!CurAnchor) return;
  void* p = CurAnchor;
  rtbase::StorageFree(p);
  CurAnchor = nullptr;
}

// CurArea belongs to the compiler until ParseArea appends it to a map.
void CHTMLCompiler::FreeArea() {
  if (!CurArea) return;
  void* p = CurArea;
  rtbase::StorageFree(p);
  CurArea = nullptr;
}

std::uint32_t CHTMLCompiler::AfterGivenUpTag(const TScanFrame& f) const {
  // If the character last read was the closing bracket, the tag is already over and text follows;
  // otherwise the rest must be skipped first.
  return f.Cur == '>' ? psText : psSkipTag;
}

// Reads over one character that starts no word. Without this the attribute loops would meet the
// same character again and never get on. Before a closing bracket or at the end of the source
// nothing is read.
std::uint32_t CHTMLCompiler::SkipEmptyName(TScanFrame& f) {
  std::uint8_t c = 0;
  if (!PeekChar(c) || c == '>') return rsEnded;
  return ReadOver(f, kTokenOverdraft);
}

// --- Attributes and URL values -----------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ParseAnchorAttributes(TScanFrame& f, bool baseMode, bool mapMode) {
  // Each attribute goes from aaNext through aaName to its value state and back. The loop ends with
  // rsDone in front of the closing bracket, which stays unread for the caller. For a link the
  // result is left in TagAnchor; base and map tags make none.
  for (;;) {
    switch (GetSlotState(slAnchorAttributes)) {
      case aaStart:
        FreeAnchor();
        SetSlotState(slAnchorAttributes, aaNext);
        break;
      case aaName: {
        // Not an error yet: aaNext looks at the next character and decides whether the tag or the
        // source has ended.
        if (ReadWord(f) == rsEnded) {
          SetSlotState(slAnchorAttributes, aaNext);
        } else if (f.Name == "HREF") {
          SetSlotState(slURLValue, kSlotStart);
          SetSlotState(slAnchorAttributes, aaHref);
        } else if (f.Name == "NAME" && !baseMode) {
          SetSlotState(slAttrValue, kSlotStart);
          SetSlotState(slAnchorAttributes, aaNameValue);
        } else if (f.Name.Length == 0) {
          if (SkipEmptyName(f) == rsEnded) SetSlotState(slAnchorAttributes, aaNext);
        } else {
          SetSlotState(slAnchorAttributes, aaNext);
        }
        break;
      }
      case aaHref: {
        const std::uint32_t r = ReadURLValue(f);
        // On rsBudget the state stays aaHref, so the next call goes on inside the value. A value
        // that cannot be read costs only this attribute, and the loop goes on.
        if (r == rsBudget) return r;
        if (r == rsDone) {
          if (baseMode) {
            // The label is made first, while URLBuffer still has its original case; the next line
            // changes the buffer itself, and DocumentURL takes the upper-case form.
            Viewer->AppendLabelElem(kValueCapacity, URLBuffer.c_str(), true);
            UpperCaseInPlace(URLBuffer.Chars.data());
            auto& url = Viewer->DocumentURL;
            rtbase::StrAssign(url.size() - 1, url.data(), kValueCapacity, URLBuffer.c_str());
          } else if (mapMode) {
            // A map makes no link.
            Viewer->AppendLabelElem(kValueCapacity, URLBuffer.c_str(), false);
          } else {
            // A second HREF replaces the first.
            FreeAnchor();
            TagAnchor = NewAnchor();
            TagAnchor->Target = Viewer->AppendLabelElem(kValueCapacity, URLBuffer.c_str(), false);
          }
        }
        SetSlotState(slAnchorAttributes, aaNext);
        break;
      }
      case aaNameValue: {
        const std::uint32_t r = ReadAttrValue(f, false);
        // Unlike HREF, every result but rsDone leaves the loop here, so an unreadable NAME gives
        // up the whole tag.
        if (r != rsDone) return r;
        TBuffer<kValueCapacity> name;
        // NAME="top" becomes "#top", for labels and maps alike.
        name.Append(kFragment);
        for (const char* p = ValueBuffer.c_str(); *p; ++p) name.Append(*p);
        if (mapMode)
          CurMap = Viewer->AppendMapElem(kValueCapacity, name.c_str());
        else
          Viewer->AppendLabelElem(kValueCapacity, name.c_str(), true);
        SetSlotState(slAnchorAttributes, aaNext);
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        if (c == '>') return rsDone;
        SetSlotState(slAnchorAttributes, aaName);
        break;
      }
    }
  }
}

// Reads the value into URLBuffer, with or without quotes. Callers must set the slot to kSlotStart
// first, or the buffer of the previous value would not be cleared. Only rsDone means that the
// buffer holds a whole value.
std::uint32_t CHTMLCompiler::ReadURLValue(TScanFrame& f) {
  for (;;) {
    switch (GetSlotState(slURLValue)) {
      case uvStart:
        URLBuffer.Clear();
        SetSlotState(slURLValue, uvSkipToValue);
        break;
      case uvSkipToValue: {
        const std::uint32_t r = SkipToValue(f);
        if (r != rsDone) return r;
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        // The opening quote has a state of its own, so an interruption while it is read does not
        // take it for the closing quote of an empty value.
        SetSlotState(slURLValue, c == kQuote ? uvOpenQuote : uvValue);
        break;
      }
      case uvOpenQuote: {
        const std::uint32_t r = ReadChar(f);
        if (r != rsDone) return r;
        if (f.Cur != kQuote) return rsEnded;
        SetSlotState(slURLValue, uvValue);
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        if (c == kQuote) {
          // An empty quoted value.
          StepBudget += 1;
          return ReadChar(f);
        }
        // Any stop inside the word discards the value as a whole; a partly read address is never
        // used.
        if (ReadURLWord(f, URLBuffer) != rsDone) return rsEnded;
        if (PeekChar(c) && c == kQuote) {
          StepBudget += kTokenOverdraft;
          return ReadChar(f);
        }
        return rsDone;
      }
    }
  }
}

std::uint32_t CHTMLCompiler::ReadURLWord(TScanFrame& f, TBuffer<kValueCapacity>& buffer) {
  // Line end, quote and closing bracket end the word and stay unread: from a.htm> it takes a.htm
  // and leaves the bracket to the attribute loop. A character of the stop set is read and then
  // fails the word.
  for (;;) {
    std::uint8_t c = 0;
    if (!PeekChar(c)) return rsEnded;
    if (c == kLineEnd || c == kQuote || c == '>') return rsDone;
    if (ReadOver(f, kTokenOverdraft) == rsEnded) return rsEnded;
    if (InURLStopSet(f.Cur)) return rsEnded;
    buffer.Append(static_cast<char>(f.Cur));
  }
}

// --- Link marks --------------------------------------------------------------------------------------------

void CHTMLCompiler::PutLinkStart() {
  PutEscape(escLinkStart);
  // The mark carries the link's number behind its escape code. ReserveText only provides the room,
  // so TextLength is advanced by hand.
  WriteU32(ReserveText(kU32), LinkCount);
  Viewer->TextLength += kU32;
  ++LinkCount;
  // Taken after the mark is complete, so From is the first position of the link's own text.
  CurAnchor->From = Viewer->TextLength;
}

void CHTMLCompiler::PutLinkEnd() {
  // Taken before the end mark is written, so the range from From to To holds neither mark. The
  // anchor is inserted only when both ends are known.
  CurAnchor->To = Viewer->TextLength;
  Viewer->Anchors.Insert(CurAnchor);
  PutEscape(escLinkEnd);
}

// --- Anchor and map levels ---------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ParseAnchorOrMap(TLevel& level, TScanFrame& f) {
  // Each call does one step and stores the next state in the level's slot: attributes, rest of the
  // tag, body, then back to text. The body is parsed one slot higher, which lets levels nest.
  const std::uint32_t slot = level.Slot;
  TLevelScratch* scratch = GetSlotScratch(slot);
  const auto go = [&](std::uint32_t state) {
    SetSlotState(slot, state);
    return rsDone;
  };
  // A tag whose attributes cannot be read is given up, not the page.
  const auto givenUp = [&](bool map) {
    FreeAnchor();
    if (map) SuppressText = 0;
    std::uint8_t c = 0;
    if (!PeekChar(c)) return rsEnded;
    return go(AfterGivenUpTag(f));
  };
  // Files the link this level started. A link that the source ends has no
  // end mark, but its anchor is filed with the text's end as its end, so
  // that its start mark finds it.
  const auto fileLink = [&](bool endMark) {
    // OwnsLink limits this to the level that opened the link; a level inside somebody else's link
    // must not close it.
    if (!scratch->OwnsLink) return;
    scratch->OwnsLink = 0;
    if (!CurAnchor) return;
    if (endMark) {
      PutLinkEnd();
    } else {
      CurAnchor->To = Viewer->TextLength;
      Viewer->Anchors.Insert(CurAnchor);
    }
    // The anchor now belongs to Viewer->Anchors, so the pointer is dropped before FreeLink could
    // free it.
    CurAnchor = nullptr;
  };
  switch (const std::uint32_t state = GetSlotState(slot)) {
    case psAnchor:
    case psMap: {
      const bool map = state == psMap;
      if (TagClosed) {
        // No level without attributes; a map's text shows again.
        if (map) SuppressText = 0;
        return go(psText);
      }
      const std::uint32_t r = ParseAnchorAttributes(f, false, map);
      // When the budget runs out, the state is unchanged and the attributes are resumed by the
      // next call.
      if (r == rsBudget) return r;
      if (r == rsEnded) return givenUp(map);
      scratch->OwnsLink = 0;
      if (TagAnchor) {
        // Links never nest: inside a link that an outer level holds open
        // (a body or head level opened within it) an A makes no link.
        if (CurAnchor) {
          FreeAnchor();
        } else {
          CurAnchor = TagAnchor;
          TagAnchor = nullptr;
          scratch->OwnsLink = 1;
          PutLinkStart();
        }
      }
      return go(map ? psMapTagEnd : psAnchorTagEnd);
    }
    case psAnchorTagEnd:
    case psMapTagEnd:
      if (SkipToTagEnd(f, false) == rsEnded) {
        fileLink(false);
        return rsEnded;
      }
      // The inner slot may still hold the state of an earlier body, so it is reset before
      // ParseBlock uses it.
      SetSlotState(slot + 1, kSlotStart);
      return go(state == psAnchorTagEnd ? psAnchorBody : psMapBody);
    case psAnchorBody: {
      const std::uint32_t r = ParseBlock(f, level.ContextSet | cxAnchor, "", slot + 1);
      // The body is not finished, so the link must stay open until a later call brings it to an
      // end.
      if (r == rsBudget) return r;
      fileLink(r == rsDone);
      if (r == rsEnded) return r;
      return go(psText);
    }
    case psMapBody: {
      // No link is filed here because map attributes never leave a TagAnchor.
      const std::uint32_t r = ParseBlock(f, level.ContextSet | cxMap, "", slot + 1);
      if (r != rsDone) return r;
      return go(psText);
    }
    default: {  // psArea
      if (TagClosed) return go(psText);  // nothing to read: no area
      const std::uint32_t r = ParseArea(f);
      if (r != rsDone) return r;
      return go(psText);
    }
  }
}

std::uint32_t CHTMLCompiler::ParseArea(TScanFrame& f) {
  // Collects one area in CurArea until the closing bracket. A budget stop keeps both the state and
  // the partly filled area for the next call.
  for (;;) {
    switch (GetSlotState(slArea)) {
      case arStart:
        // Drops an area that an earlier, unfinished tag may have left behind.
        FreeArea();
        CurArea = utilkit::StorageNew<CAreaListElem>();
        SetSlotState(slArea, arNext);
        break;
      case arName: {
        if (ReadWord(f) == rsEnded) {
          SetSlotState(slArea, arNext);
        } else if (f.Name == "HREF") {
          SetSlotState(slURLValue, kSlotStart);
          SetSlotState(slArea, arHref);
        } else if (f.Name == "ALT") {
          SetSlotState(slAttrValue, kSlotStart);
          SetSlotState(slArea, arAlt);
        } else if (f.Name == "COORDS") {
          SetSlotState(slArea, arCoords);
        } else if (f.Name.Length == 0) {
          if (SkipEmptyName(f) == rsEnded) SetSlotState(slArea, arNext);
        } else {
          // SHAPE among them: every area is a rectangle.
          SetSlotState(slArea, arNext);
        }
        break;
      }
      case arHref: {
        const std::uint32_t r = ReadURLValue(f);
        if (r == rsBudget) return r;
        if (r == rsDone) {
          // The area keeps its own copy, cut to the field's size, while the label gets the text
          // from URLBuffer.
          CopyCut(CurArea->Href, URLBuffer.c_str());
          Viewer->AppendLabelElem(kValueCapacity, URLBuffer.c_str(), false);
        }
        SetSlotState(slArea, arNext);
        break;
      }
      case arAlt: {
        const std::uint32_t r = ReadAttrValue(f, false);
        if (r == rsBudget) return r;
        if (r == rsDone) CopyCut(CurArea->AreaAlt, ValueBuffer.c_str());
        SetSlotState(slArea, arNext);
        break;
      }
      case arCoords:
        CoordIndex = 0;
        // Set while the opening quote may still come. The first quote clears it and the second
        // ends the list; a list without quotes ends at the first character that cannot belong to
        // it.
        CoordQuoteOpen = 1;
        SetSlotState(slArea, arCoordGap);
        break;
      case arCoordGap: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) {
          FreeArea();
          return rsEnded;
        }
        // The equals sign is skipped here with the separators, since COORDS goes straight to its
        // numbers without SkipToValue.
        if (c == kBlank || c == ',' || c == '=') {
          StepBudget += 1;
          if (ReadChar(f) == rsEnded) break;
        } else if (c == kQuote) {
          StepBudget += 1;
          if (ReadChar(f) == rsEnded) break;
          if (CoordQuoteOpen)
            CoordQuoteOpen = 0;
          else
            SetSlotState(slArea, arNext);
        } else if (c == '+' || c == '-' || (c >= '0' && c <= '9')) {
          // The sign or digit was only looked at, so ReadNumber still finds the whole number.
          SetSlotState(slArea, arCoordNumber);
        } else {
          SetSlotState(slArea, arNext);
        }
        break;
      }
      case arCoordNumber: {
        std::int32_t n = 0;
        bool isSigned = false, plus = false;
        if (ReadNumber(f, false, n, isSigned, plus) == rsEnded) {
          FreeArea();
          return rsEnded;
        }
        vcom::CRect& r = CurArea->AreaRect;
        // Right and bottom are turned into extents, which needs x and y to be stored already. The
        // numbers 10,20,109,69 give x 10, y 20, width 100 and height 50.
        switch (CoordIndex) {
          case ciX: r.x = n; break;
          case ciY: r.y = n; break;
          case ciRight: r.width = Extent(r.x, n); break;
          case ciBottom: r.height = Extent(r.y, n); break;
          default: break;
        }
        // The index stops behind the bottom coordinate, so further numbers are read but change
        // nothing.
        if (CoordIndex <= ciBottom) ++CoordIndex;
        SetSlotState(slArea, arCoordGap);
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) {
          FreeArea();
          return rsEnded;
        }
        if (c == '>') {
          // An area of a map without a name is dropped.
          if (CurMap)
            CurMap->Areas.Append(CurArea);
          else
            FreeArea();
          // The map owns the area from here on; a pointer kept in CurArea would make the next
          // FreeArea free it.
          CurArea = nullptr;
          return rsDone;
        }
        SetSlotState(slArea, arName);
        break;
      }
    }
  }
}

}  // namespace dv_mkupc
