// The compiler's lists: UL, OL and DL levels, their items with bullet and
// number marks, definition terms and descriptions, the list attributes,
// and the end of a list, where every number mark gets the width of the
// widest one so that the item texts align.
#include <algorithm>
#include <cstring>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "rtbase/convert.h"
#include "utilkit/storage_new.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
// States of ParseListAttributes and ParseItemAttributes (slot 9).
enum : std::uint32_t { laStart = 1, laName = 8, laNext = 16, laType = 105, laStartValue = 106 };
constexpr std::uint8_t kBullet = 0x95;
constexpr char kBulletText[] = "\x95 ";
// Room after a bullet.
constexpr std::int32_t kBulletMargin = 2;
// The letters of CardToCharStr.
constexpr DWORD kLetterBase = 26;

struct TTypeWord {
  const char* Word;  // compared exactly
  std::uint32_t Style;
};
constexpr TTypeWord kTypeWords[] = {{"O", nsDecimal},      {"0", nsDecimal},      {"I", nsUpperRoman},
                                    {"i", nsLowerRoman},   {"A", nsUpperLetters}, {"a", nsLowerLetters}};

std::int32_t Saturated(std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); }

void LowerCaseInPlace(char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = static_cast<char>(*s - 'A' + 'a');
}

std::uint32_t KindOf(const char* tag) {
  if (std::strcmp(tag, "UL") == 0) return lkUnordered;
  if (std::strcmp(tag, "OL") == 0) return lkOrdered;
  return lkDefinition;
}
bool RaisesDepth(std::uint32_t kind) { return kind == lkUnordered || kind == lkOrdered; }
}  // namespace

// --- List levels and items ----------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ParseList(TLevel& level, TScanFrame& f) {
  const std::uint32_t slot = level.Slot;
  const std::uint32_t cx = level.ContextSet;
  TLevelScratch* scratch = GetSlotScratch(slot);
  const auto go = [&](std::uint32_t state) {
    SetSlotState(slot, state);
    return rsDone;
  };
  // The nested list level's record; its slot is made first.
  const auto nested = [&] {
    SetSlotState(slot + 1, kSlotStart);
    return GetSlotScratch(slot + 1);
  };
  // A bad attribute value ends the attributes: the list or item goes on
  // with what was read (the page is not given up).
  const auto afterAttributes = [&](std::uint32_t r, std::uint32_t tagEnd, std::uint32_t next) {
    std::uint8_t c = 0;
    if (r == rsEnded && !PeekChar(c)) return rsEnded;
    return go(r == rsEnded && AfterGivenUpTag(f) == psText ? next : tagEnd);
  };
  // Items and definitions: space above only for the first outside a list.
  const auto openItem = [&] {
    ReopenParagraph(level, GapWanted, !(cx & cxList) && (scratch->Set & lsNoItemYet));
    scratch->Set &= ~lsNoItemYet;
    GapWanted = 0;
  };
  const auto endDefinitionIndent = [&] {
    if (!scratch->Flag) return;
    scratch->Flag = 0;
    --ListDepth;
  };

  switch (const std::uint32_t state = GetSlotState(slot)) {
    case psList:
      if (!TagClosed) {
        SetSlotState(slListAttributes, kSlotStart);
        return go(psListAttributes);
      } else {
        TLevelScratch* next = nested();
        next->Start = 1;
        next->NumberStyle = nsDecimal;
        return go(psListStart);
      }
    case psListAttributes: {
      const std::uint32_t r = ParseListAttributes(f, *nested());
      if (r == rsBudget) return r;
      return afterAttributes(r, psListTagEnd, psListStart);
    }
    case psListTagEnd:
      if (SkipToTagEnd(f, false) == rsEnded) return rsEnded;
      return go(psListStart);
    case psListStart: {
      TLevelScratch* next = nested();
      next->ListKind = KindOf(ListTagName.c_str());
      if (RaisesDepth(next->ListKind)) ++ListDepth;
      scratch->Carried = CurParagraph->Indent;
      GapWanted = GapWanted || !(cx & cxList);
      ReopenParagraph(level, false, GapWanted);
      SetSlotState(slot + 1, kSlotStart);
      return go(psListBody);
    }
    case psListBody: {
      const std::uint32_t r = ParseBlock(f, cx | cxList, "", slot + 1);
      if (r == rsBudget) return r;
      if (RaisesDepth(nested()->ListKind)) --ListDepth;
      ReopenParagraph(level, GapWanted, !(cx & cxList));
      CurParagraph->Indent = scratch->Carried;
      if (r == rsEnded) return r;
      return go(psText);
    }
    case psListItem:
      if (TagClosed) return go(psItemStart);
      SetSlotState(slListAttributes, kSlotStart);
      return go(psItemAttributes);
    case psItemAttributes: {
      const std::uint32_t r = ParseItemAttributes(f, *scratch);
      if (r == rsBudget) return r;
      return afterAttributes(r, psItemTagEnd, psItemStart);
    }
    case psItemTagEnd:
      if (SkipToTagEnd(f, false) == rsEnded) return rsEnded;
      return go(psItemStart);
    case psItemStart: {
      openItem();
      if (scratch->ListKind == lkUnordered) {
        const std::int32_t w =
            vgr::GetTextW(Viewer->FontOf(CurFont), sizeof kBulletText - 1, kBulletText) + kBulletMargin;
        PutBullet(w);
        CurParagraph->Indent = w;
        CurParagraph->Flags |= pfHanging;
      } else if (scratch->ListKind == lkOrdered) {
        PutItemNumber(*scratch);
        CurParagraph->Indent = 0;  // the widest mark's width, at the list's end
        CurParagraph->Flags |= pfHanging;
      }
      scratch->ItemCount = Saturated(std::int64_t{scratch->ItemCount} + 1);
      return go(psText);
    }
    case psDefinition:
    case psDefinitionTerm:
      openItem();
      if (state == psDefinitionTerm) {
        endDefinitionIndent();
      } else if (!scratch->Flag) {
        scratch->Flag = 1;
        ++ListDepth;
      }
      CurParagraph->Level = ListDepth;
      return go(TagClosed ? psText : psSkipTag);
    default:  // psEndItem
      endDefinitionIndent();
      CurParagraph->End = Viewer->TextLength;
      return go(TagClosed ? psText : psSkipTag);
  }
}

// --- Attributes ----------------------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ParseListAttributes(TScanFrame& f, TLevelScratch& scratch) {
  return ReadListAttributes(f, scratch, false);
}

std::uint32_t CHTMLCompiler::ParseItemAttributes(TScanFrame& f, TLevelScratch& scratch) {
  return ReadListAttributes(f, scratch, true);
}

// The attributes of UL, OL and DL (TYPE, START and COMPACT) or of LI
// (VALUE), in slot 9.
std::uint32_t CHTMLCompiler::ReadListAttributes(TScanFrame& f, TLevelScratch& scratch, bool item) {
  for (;;) {
    switch (GetSlotState(slListAttributes)) {
      case laStart:
        if (!item) {
          scratch.Start = 1;
          scratch.NumberStyle = nsDecimal;
        }
        SetSlotState(slListAttributes, laNext);
        break;
      case laName:
        if (ReadWord(f) == rsEnded) return rsEnded;
        if (!item && f.Name == "TYPE") {
          SetSlotState(slAttrValue, kSlotStart);
          SetSlotState(slListAttributes, laType);
        } else if (f.Name == (item ? "VALUE" : "START")) {
          SetSlotState(slNumberValue, kSlotStart);
          SetSlotState(slListAttributes, laStartValue);
        } else if (f.Name.Length == 0) {
          if (SkipEmptyName(f) == rsEnded) SetSlotState(slListAttributes, laNext);
        } else {
          // COMPACT among them.
          SetSlotState(slListAttributes, laNext);
        }
        break;
      case laType: {
        const std::uint32_t r = ReadAttrValue(f, false);
        if (r != rsDone) return r;
        for (const TTypeWord& w : kTypeWords)
          if (ValueBuffer == w.Word) scratch.NumberStyle = w.Style;
        SetSlotState(slListAttributes, laNext);
        break;
      }
      case laStartValue: {
        std::int32_t value = 0;
        bool isSigned = false;
        const std::uint32_t r = ReadNumberValue(f, value, isSigned);
        if (r != rsDone) return r;
        // An item's value is its own; the following items count on from it.
        scratch.Start = item ? Saturated(std::int64_t{value} - scratch.ItemCount) : value;
        SetSlotState(slListAttributes, laNext);
        break;
      }
      default: {
        std::uint8_t c = 0;
        if (!PeekChar(c)) return rsEnded;
        if (c == '>') return rsDone;
        SetSlotState(slListAttributes, laName);
        break;
      }
    }
  }
}

// --- Marks ---------------------------------------------------------------------------------------------

void CHTMLCompiler::PutBullet(std::int32_t width) {
  PutEscape(escListMark);
  std::uint8_t* p = ReserveText(4 + kU32);
  p[0] = kBullet;
  p[1] = kBlank;
  p[2] = kESC;
  p[3] = escListColumn;
  WriteU32(p + 4, static_cast<std::uint32_t>(width));
  Viewer->TextLength += 4 + kU32;
}

void CHTMLCompiler::PutItemNumber(TLevelScratch& scratch) {
  const std::int32_t n = Saturated(std::int64_t{scratch.Start} + scratch.ItemCount);
  TStr79_ text{};
  char suffix = '.';
  switch (scratch.NumberStyle) {
    case nsUpperRoman:
    case nsLowerRoman:
      text = DecToRoman(static_cast<DWORD>(n));
      if (scratch.NumberStyle == nsLowerRoman) LowerCaseInPlace(text.data());
      break;
    case nsUpperLetters:
    case nsLowerLetters: {
      bool ok = false;
      CardToCharStr(static_cast<DWORD>(n), text.size() - 2, text.data(), kLetterBase, ok);
      if (!ok) text[0] = 0;
      if (scratch.NumberStyle == nsLowerLetters) LowerCaseInPlace(text.data());
      suffix = ')';
      break;
    }
    default: {
      bool ok = false;
      rtbase::IntToStr(n, text.size() - 2, text.data(), kDecimalBase, ok);
      if (!ok) text[0] = 0;
      break;
    }
  }
  PutEscape(escListMark);
  PutString(text.data());
  const char after[] = {suffix, ' ', 0};
  const vgr::HFONT font = Viewer->FontOf(CurFont);
  const std::int32_t w = vgr::GetTextW(font, text.size() - 1, text.data()) + vgr::GetTextW(font, 1, after);
  scratch.WidestMarker = std::max(scratch.WidestMarker, static_cast<std::uint32_t>(std::max(w, 0)));
  std::uint8_t* p = ReserveText(4 + kU32);
  p[0] = static_cast<std::uint8_t>(suffix);
  p[1] = kBlank;
  p[2] = kESC;
  p[3] = escListColumn;
  WriteU32(p + 4, static_cast<std::uint32_t>(w));
  auto* marker = utilkit::StorageNew<CListItemElem>();
  marker->Offset = Viewer->TextLength + 4;
  marker->Paragraph = CurParagraph;
  scratch.ListItems.Append(marker);
  Viewer->TextLength += 4 + kU32;
}

// --- The end of a list ---------------------------------------------------------------------------------

void CHTMLCompiler::FinishListMarks(TLevelScratch& scratch) {
  dv_markup::CHTMLViewer& v = *Viewer;
  const std::uint32_t widest = scratch.WidestMarker;
  const std::int32_t indent = static_cast<std::int32_t>(std::min<std::uint32_t>(widest, INT32_MAX));
  const auto give = [&](CParagraphTreeElem* p) {
    if (p->Indent == 0) p->Indent = indent;
  };
  CParagraphTreeElem* first = nullptr;
  for (vlist::CListElem* e = scratch.ListItems.first; e; e = e->next) {
    const auto* m = static_cast<CListItemElem*>(e);
    if (!m->Paragraph) continue;
    if (m->Offset != kNoOffset && std::uint64_t{m->Offset} + 2 <= v.TextLength)
      WriteU16(v.Text + m->Offset, static_cast<std::uint16_t>(widest & 0xFFFF));
    give(m->Paragraph);
    if (!first) first = m->Paragraph;
    if (!e->next) break;
    // The paragraphs of the item up to the next item (the last item's up
    // to the end) take the indent too.
    const CParagraphTreeElem* until = static_cast<CListItemElem*>(e->next)->Paragraph;
    vtree::CAVLTreeElem* q = nullptr;
    for (bool ok = v.Paragraphs.GetNext(m->Paragraph, q); ok && q && q != until; ok = v.Paragraphs.GetNext(q, q))
      give(static_cast<CParagraphTreeElem*>(q));
  }
  scratch.ListItems.DisposeList();
  // The list is laid out again once, from its first numbered item: the
  // same layout as one pass a mark, at a fraction of the work.
  if (first && v.FormatWhileCompiling) v.FormatParagraphsFrom(first);
}

}  // namespace dv_mkupc
