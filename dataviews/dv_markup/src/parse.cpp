// The compiler's main parse routine and tag table: one nesting level of
// the document as a resumable state machine, the dispatcher that decides
// what a tag means at a level, the title reader, and the block containers
// (quotations, addresses, preformatted and literal blocks). The other tag
// families' level routines are in their own files.
#include <algorithm>
#include <cstring>

#include "dv_markup/compiler.h"
#include "dv_markup/viewer.h"
#include "utilkit/storage_new.h"

namespace dv_mkupc {

using namespace dv_markupb;

namespace {
constexpr std::int32_t kPrePoints = 10;
constexpr std::int32_t kListingPoints = 9;
// The kind of a preformatted block, kept in bits 0 to 2 of its first
// paragraph's Clear (layout reads only the side bits).
constexpr std::uint32_t kClearListing = 1u << 0;
constexpr std::uint32_t kClearXmp = 1u << 1;
constexpr std::uint32_t kClearPlainText = 1u << 2;
// A rule's defaults: 2 pixels, the whole width.
constexpr std::int32_t kDefaultRuleSize = 2;
constexpr std::int32_t kFullWidth = 100;

// What a tag does besides choosing its action.
enum TEffect : std::uint8_t {
  teNone,
  teDeclaration,  // a comment or declaration: not plain, slot 16 starts
  teNoBreak,
  teFont,         // slot 1 starts
  teImage,        // slot 4 starts
  teRule,         // slot 8 starts
  teAnchor,       // slot 6 starts
  teListTag,      // the list tag's name is kept
  teTitle,        // the title is emptied
  teMapStart,     // text is suppressed, slot 6 starts
  teMapEnd,       // text is shown again
  teArea,         // slot 15 starts
  teReopen,       // the tag is read again by the parent level
};
// Names are compared byte for byte with the upper-case entries here, so the name must arrive in
// upper case. DispatchTag applies the Effect at once; the Action becomes NextState and runs after
// psTagEnd.
struct TTagRow {
  const char* Name;
  std::uint32_t Action;
  TEffect Effect = teNone;
};

// Recognised at every level that is not literal, in this order.
constexpr TTagRow kMainTable[] = {
    {"!", psComment, teDeclaration},
    {"P", psParagraph},
    {"/P", psEndParagraph},
    {"BR", psLineBreak},
    {"HR", psRule, teRule},
    {"NOBR", psText, teNoBreak},
    {"/NOBR", psText},
    {"WBR", psWordBreak},
    {"B", psTextStyle},
    {"/B", psTextStyle},
    {"BOLD", psTextStyle},
    {"/BOLD", psTextStyle},
    {"I", psTextStyle},
    {"/I", psTextStyle},
    {"TT", psTextStyle},
    {"/TT", psTextStyle},
    {"EM", psTextStyle},
    {"/EM", psTextStyle},
    {"STRONG", psTextStyle},
    {"/STRONG", psTextStyle},
    {"VAR", psTextStyle},
    {"/VAR", psTextStyle},
    {"CITE", psTextStyle},
    {"/CITE", psTextStyle},
    {"DFN", psTextStyle},
    {"/DFN", psTextStyle},
    {"CODE", psTextStyle},
    {"/CODE", psTextStyle},
    {"SAMP", psTextStyle},
    {"/SAMP", psTextStyle},
    {"KBD", psTextStyle},
    {"/KBD", psTextStyle},
    {"CENTER", psAlign},
    {"LEFT", psAlign},
    {"RIGHT", psAlign},
    {"/CENTER", psAlign},
    {"/LEFT", psAlign},
    {"/RIGHT", psAlign},
    {"FONT", psFont, teFont},
    {"/FONT", psEndFont},
    {"IMG", psImage, teImage},
    {"BLOCKQUOTE", psBlockQuote},
    {"ADDRESS", psAddress},
    {"PRE", psPre},
    {"XMP", psXmp},
    {"LISTING", psListing},
    {"PLAINTEXT", psPlainText},
    {"/DD", psEndItem},
    {"/DT", psEndItem},
    {"DT", psDefinitionTerm},
    {"DD", psDefinition},
    {"UL", psList, teListTag},
    {"OL", psList, teListTag},
    {"DL", psList, teListTag},
    {"TITLE", psTitle, teTitle},
    {"/TITLE", psEndTitle},
    {"BASE", psBase, teAnchor},
    {"SCRIPT", psScript},
    {"STYLE", psStyleSheet},
    {"TABLE", psTable},
    {"FORM", psForm},
};

// The whole name must match, so the "!" row of the main table does not catch "!DOCTYPE".
constexpr TTagRow kDocumentRows[] = {
    {"HTML", psHTML}, {"/HTML", psEndHTML}, {"!DOCTYPE", psDoctype}, {"HEAD", psHead}, {"BODY", psBody}};
// Inside a list these tags find no row, so the tag is dropped and its text runs on in the item.
constexpr TTagRow kOutsideListRows[] = {{"H1", psHeading}, {"H2", psHeading}, {"H3", psHeading},
                                        {"H4", psHeading}, {"H5", psHeading}, {"H6", psHeading}};
constexpr TTagRow kListRows[] = {
    {"LI", psListItem}, {"/LI", psEndItem}, {"/UL", psEndList}, {"/OL", psEndList}, {"/DL", psEndList}};
constexpr TTagRow kOutsideAnchorRows[] = {{"A", psAnchor, teAnchor}};
// An anchor cannot contain another one: a second A ends the open level, and the parent level then
// opens the new anchor.
constexpr TTagRow kAnchorRows[] = {{"/A", psEndAnchor}, {"A", 0, teReopen}};
constexpr TTagRow kOutsideMapRows[] = {{"MAP", psMap, teMapStart}};
constexpr TTagRow kMapRows[] = {{"/MAP", psEndMap, teMapEnd}, {"AREA", psArea, teArea}};
// BODY gets as far as this row only outside the document level, because kDocumentRows comes
// earlier in the group order.
constexpr TTagRow kOutsideHeadRows[] = {
    {"/BODY", psEndBody}, {"/HEAD", psSkipTag}, {"/HTML", psSkipTag}, {"BODY", psSkipTag}};
constexpr TTagRow kHeadRows[] = {
    {"/HEAD", psEndHead}, {"META", psDeclaration, teDeclaration}, {"BODY", psBody}, {"/HTML", psSkipTag}};
constexpr TTagRow kQuoteRows[] = {{"/BLOCKQUOTE", psEndBlockQuote}};
constexpr TTagRow kAddressRows[] = {{"/ADDRESS", psEndAddress}};
constexpr TTagRow kPreRows[] = {{"/PRE", psEndPre}};

// A context group: its rows apply when the bit is set (or clear).
struct TTagGroup {
  std::uint32_t Bit;
  bool WhenSet;
  const TTagRow* Rows;
  std::size_t Count;
};
// Takes the array by reference so that the row count comes from its type and cannot drift from the
// table.
template <std::size_t N>
constexpr TTagGroup Group(std::uint32_t bit, bool whenSet, const TTagRow (&rows)[N]) {
  return {bit, whenSet, rows, N};
}
// In their order; the level's own end tag comes between the head/body
// groups and the quotation group.
constexpr TTagGroup kGroupsBeforeOwnEnd[] = {
    Group(cxDocument, true, kDocumentRows), Group(cxList, false, kOutsideListRows),
    Group(cxList, true, kListRows),         Group(cxAnchor, false, kOutsideAnchorRows),
    Group(cxAnchor, true, kAnchorRows),     Group(cxMap, false, kOutsideMapRows),
    Group(cxMap, true, kMapRows),           Group(cxHead, false, kOutsideHeadRows),
    Group(cxHead, true, kHeadRows)};
constexpr TTagGroup kGroupsAfterOwnEnd[] = {Group(cxQuote, true, kQuoteRows), Group(cxAddress, true, kAddressRows),
                                            Group(cxPreformatted, true, kPreRows)};

// The end tags of the literal levels.
struct TLiteralEnd {
  std::uint32_t Bit;
  const char* Name;
  std::uint32_t Action;
};
constexpr TLiteralEnd kLiteralEnds[] = {
    {cxXmp, "/XMP", psEndXmp}, {cxListing, "/LISTING", psEndListing}, {cxPlainText, "/PLAINTEXT", psEndPlainText}};

// Actions that open a nested level.
bool OpensLevel(std::uint32_t action) {
  switch (action) {
    case psHead:
    case psBody:
    case psList:
    case psAnchor:
    case psMap:
    case psHeading:
    case psBlockQuote:
    case psAddress:
    case psPre:
    case psXmp:
    case psListing:
    case psPlainText:
      return true;
    default:
      return false;
  }
}

const TTagRow* Find(const TTagRow* rows, std::size_t count, const char* name) {
  for (std::size_t i = 0; i < count; ++i)
    if (std::strcmp(rows[i].Name, name) == 0) return &rows[i];
  return nullptr;
}
// Groups whose condition does not fit the context are passed over; among the rest the first match
// wins, so the order of the groups decides when a name appears in several.
const TTagRow* FindInGroups(const TTagGroup* groups, std::size_t count, std::uint32_t contextSet, const char* name) {
  for (std::size_t i = 0; i < count; ++i) {
    const TTagGroup& g = groups[i];
    if (((contextSet & g.Bit) != 0) != g.WhenSet) continue;
    if (const TTagRow* row = Find(g.Rows, g.Count, name)) return row;
  }
  return nullptr;
}
}  // namespace

// --- The tag table -------------------------------------------------------------------------------

bool CHTMLCompiler::DispatchTag(TLevel& level, TScanFrame& f) {
  // Looks the tag up by name and context and leaves the action in NextState. A result of false
  // means that the tag was put back and this level has to end.
  const char* name = f.Name.c_str();
  const std::uint32_t cx = level.ContextSet;
  if (cx & cxLiteral) {
    // A literal level knows only the end tag of its own kind: in XMP, "/LISTING" stays text.
    for (const TLiteralEnd& e : kLiteralEnds)
      if ((cx & e.Bit) && std::strcmp(name, e.Name) == 0) {
        NextState = e.Action;
        SetSlotState(level.Slot, psTagEnd);
        return true;
      }
    // Any other tag is text, its name as the lexer saw it.
    PutChar('<');
    // Only '<' and the name are written here. The rest of the tag, with its '>', is then read as
    // ordinary characters in psText.
    PutString(f.Raw.c_str());
    SetSlotState(level.Slot, psText);
    return true;
  }
  const TTagRow* row = Find(kMainTable, std::size(kMainTable), name);
  if (!row) row = FindInGroups(kGroupsBeforeOwnEnd, std::size(kGroupsBeforeOwnEnd), cx, name);
  static constexpr TTagRow kOwnEnd{"", psEndHeading};
  if (!row && (cx & cxOwnEnd) && std::strcmp(name, level.EndTag) == 0) row = &kOwnEnd;
  if (!row) row = FindInGroups(kGroupsAfterOwnEnd, std::size(kGroupsAfterOwnEnd), cx, name);
  // A tag that would nest deeper than the bound is not recognised.
  if (row && OpensLevel(row->Action) && level.Slot + 1 - slFirstLevel >= kMaxLevelDepth) row = nullptr;
  // An unknown tag gets psText: psTagEnd starts reading over it, and the level goes on with text.
  std::uint32_t action = row ? row->Action : psText;
  switch (row ? row->Effect : teNone) {
    case teDeclaration:
      PlainDeclaration = 0;
      // Attribute readers keep their progress in a slot of their own. It is reset here, once per
      // tag, so that a reader begins afresh for a new tag but can still resume in the middle of
      // one.
      SetSlotState(slDeclaration, kSlotStart);
      break;
    case teNoBreak:
      NoBreak = 1;
      break;
    case teFont:
      SetSlotState(slFont, kSlotStart);
      break;
    case teImage:
      SetSlotState(slImage, kSlotStart);
      break;
    case teRule:
      SetSlotState(slRule, kSlotStart);
      break;
    case teAnchor:
      SetSlotState(slAnchorAttributes, kSlotStart);
      break;
    case teListTag:
      ListTagName.Clear();
      for (const char* p = name; *p; ++p) ListTagName.Append(*p);
      break;
    case teTitle:
      Viewer->Title.fill(0);
      break;
    case teMapStart:
      SuppressText = 1;
      SetSlotState(slAnchorAttributes, kSlotStart);
      break;
    case teMapEnd:
      SuppressText = 0;
      break;
    case teArea:
      SetSlotState(slArea, kSlotStart);
      break;
    case teReopen:
      ReopenTag(f);
      return false;
    case teNone:
      break;
  }
  NextState = action;
  SetSlotState(level.Slot, psTagEnd);
  return true;
}

void CHTMLCompiler::ReopenTag(TScanFrame&) {
  // TagStart is the position just after '<', so one less makes '<' the next character again: 41
  // goes back to 40. ReadPos, NextChar and Cursor describe the same place and must change
  // together.
  ReadPos = TagStart - 1;
  NextChar = '<';
  Cursor = SourceText + ReadPos;
}

// Appends to Title until a '<' comes up, which is left unread for psText. The end of the text is
// found again with strlen each time, so a title cut by the step budget simply grows on the next
// call. Entities are not decoded here.
std::uint32_t CHTMLCompiler::ReadTitleText(TScanFrame& f) {
  auto& title = Viewer->Title;
  for (;;) {
    std::uint8_t c = 0;
    if (!PeekChar(c)) return rsEnded;
    if (c == '<') return rsDone;
    const std::uint32_t r = ReadChar(f);
    if (r != rsDone) return r;
    const std::size_t length = std::strlen(title.data());
    // Characters beyond the capacity are read but dropped, so the source position still reaches
    // the end of the title.
    if (length < kTitleCapacity) title[length] = static_cast<char>(f.Cur);
  }
}

std::uint32_t CHTMLCompiler::EnterTableSkip(TLevel& level) {
  SetSlotState(level.Slot, psTableSkip);
  return rsDone;
}

// --- The parse routine ---------------------------------------------------------------------------

void CHTMLCompiler::BreakParagraph(const TLevel& level, std::uint32_t align, bool spaceAbove, bool keepGap) {
  // The old paragraph is closed before CurParagraph is replaced, and both calls use the same
  // TextLength, so the new paragraph begins where the old one ends.
  CloseParagraph(keepGap, level.ContextSet, CurParagraph, Viewer->TextLength);
  CurParagraph = NewParagraph(level.ContextSet, Viewer->TextLength, CurFont, CurColor, align, spaceAbove,
                              (level.ContextSet & cxQuote) != 0, (level.ContextSet & cxPreformatted) != 0);
}

void CHTMLCompiler::BreakParagraph(const TLevel& level, std::uint32_t align, bool spaceAbove) {
  BreakParagraph(level, align, spaceAbove, GapWanted);
}

// Unlike a plain BreakParagraph this lets the caller decide about the gap, and it gives the new
// paragraph the current list depth.
void CHTMLCompiler::ReopenParagraph(const TLevel& level, bool keepGap, bool spaceAbove) {
  BreakParagraph(level, DefaultAlign, spaceAbove, keepGap);
  CurParagraph->Level = ListDepth;
}

// Runs one nesting level and can be left and entered again at any step. All progress is in the
// slot's state and scratch; local variables are lost when a budget return unwinds the nested
// calls. The caller then repeats the call with the same arguments. rsDone means that the level has
// ended, rsEnded that the source has, and rsBudget that this step is used up.
std::uint32_t CHTMLCompiler::ParseBlock(TScanFrame& f, std::uint32_t contextSet, const char* endTag,
                                        std::uint32_t slot) {
  TLevel level{contextSet, endTag, slot, 0};
  TLevelScratch* scratch = GetSlotScratch(slot);
  const std::uint32_t cx = contextSet;
  const auto go = [&](std::uint32_t state) { SetSlotState(slot, state); };
  // TagClosed tells whether the '>' has been read already. Skipping again after that would swallow
  // text up to the next '>'.
  const auto afterTag = [&] { go(TagClosed ? psText : psSkipTag); };
  // Carried must be taken from the old paragraph before the break, because CurParagraph is a new
  // one by the time this runs.
  const auto setLevelAndIndent = [&] {
    CurParagraph->Level = ListDepth;
    CurParagraph->Indent = scratch->Carried;
  };
  for (;;) {
    const std::uint32_t state = GetSlotState(slot);
    switch (state) {
      case psStart:
        // Scratch belongs to the slot, not to the level, so values and list items of an earlier
        // level at the same depth are cleared first.
        scratch->Set = lsNoItemYet;
        scratch->Flag = 0;
        scratch->WidestMarker = 0;
        scratch->ItemCount = 0;
        scratch->ListItems.DisposeList();
        // A gap request survives only while the paragraph has no visible
        // text: decided once when the level starts, never again when a
        // later step resumes it, so where a step ends changes nothing.
        GapWanted = GapWanted && ParaEmpty;
        go(psText);
        break;

      case psText: {
        const std::uint32_t r = ReadChar(f);
        // The state is left as it is, so the next call continues with this same read.
        if (r != rsDone) return r;
        if (f.Cur == '&') {
          go(psEntity);
        } else if (f.Cur == '<') {
          // Kept for ReopenTag, which may have to go back to this '<'.
          TagStart = ReadPos;
          go(psTag);
        } else if (!SuppressText) {
          PutChar(f.Cur);
        }
        break;
      }

      case psEntity: {
        std::uint8_t c = 0;
        const std::uint32_t r = ReadEntity(f, c);
        if (r != rsDone) return r;
        if (!SuppressText) {
          if (c == kNoBreakSpaceByte)
            PutNoBreakSpace();
          else
            PutChar(c);
        }
        go(psText);
        break;
      }

      case psTag:
        if (ReadWord(f) == rsEnded) {
          // An unfinished tag at the end of the source is text.
          PutChar('<');
          PutString(f.Raw.c_str());
          go(psText);
        } else if (f.Name.Length == 0) {
          ReadOver(f, kTokenOverdraft);
          go(psText);
        } else if (!DispatchTag(level, f)) {
          // The tag has been put back, so the level is done and its parent reads the tag again.
          return rsDone;
        }
        break;

      case psTagEnd:
        // The action states use TagClosed to choose their path: a plain HR is drawn at once, while
        // one with a SIZE goes on to psRuleAttributes.
        TagClosed = SkipToTagEnd(f, true) == rsDone;
        go(NextState);
        break;

      case psSkipTag:
        if (SkipToTagEnd(f, false) == rsEnded) return rsEnded;
        go(psText);
        break;

      case psEndBlock:
      case psEndAnchor:
      case psEndHead:
      case psEndBody:
      case psEndBlockQuote:
      case psEndPre:
      case psEndListing:
      case psEndXmp:
      case psEndPlainText:
      case psEndAddress:
      case psEndMap:
      case psEndHTML:
        if (cx & cxList) {
          // A last marker without offset or paragraph closes the item list before FinishListMarks
          // works through it.
          auto* marker = utilkit::StorageNew<CListItemElem>();
          marker->Offset = kNoOffset;
          marker->Paragraph = nullptr;
          scratch->ListItems.Append(marker);
          FinishListMarks(*scratch);
          // In a definition list Flag stands for one step of ListDepth. Both are taken back
          // together, so the depth is lowered only once.
          if (scratch->ListKind == lkDefinition && scratch->Flag) {
            scratch->Flag = 0;
            --ListDepth;
          }
        }
        if (TagClosed) return rsDone;
        // The extra budget is there to finish the tag within this step. The state has not moved
        // on, so a resume would run the list ending above a second time.
        StepBudget += kTokenOverdraft;
        return SkipToTagEnd(f, false);

      case psComment:
      case psDeclaration: {
        // DispatchTag clears the flag for both kinds of tag. META arrives as psDeclaration and
        // sets it; a comment arrives as psComment and leaves it clear. The OR keeps the value when
        // the skip is resumed.
        PlainDeclaration = PlainDeclaration || state == psDeclaration;
        const std::uint32_t r = SkipDeclaration(f);
        if (r != rsDone) return r;
        go(psSkipTag);
        break;
      }

      case psParagraph:
      case psLineBreak: {
        scratch->Carried = CurParagraph->Indent;
        // A line break carries the alignment on, while a new paragraph returns to the default and
        // asks for space above. Both keep the indent.
        const std::uint32_t align = state == psLineBreak ? CurParagraph->Align : DefaultAlign;
        BreakParagraph(level, align, state == psParagraph);
        setLevelAndIndent();
        if (state == psLineBreak) PutLineBreakMark();
        if (TagClosed) {
          go(psText);
        } else {
          SetSlotState(slBlockAttributes, kSlotStart);
          go(psBlockAttributes);
        }
        break;
      }

      case psBlockAttributes:
      case psHeadingAttributes: {
        // Headings and paragraphs share this reader. The state in the slot remembers which of them
        // is waiting, so a resumed read still continues in the right place.
        const std::uint32_t r = ParseBlockAttributes(f, true);
        if (r != rsDone) return r;
        if (state == psHeadingAttributes) {
          SetSlotState(slot + 1, kSlotStart);
          go(psHeadingBody);
        } else {
          go(psText);
        }
        break;
      }

      case psEndParagraph:
        CurParagraph->End = Viewer->TextLength;
        afterTag();
        break;

      case psEndList:
        // The break comes before psEndBlock, so text after the list starts in a paragraph of its
        // own.
        BreakParagraph(level, DefaultAlign, (cx & cxList) == 0);
        go(psEndBlock);
        break;

      case psTextStyle: {
        const TBuffer<kNameCapacity> name = f.Name;
        SetTextStyle(name.c_str());
        afterTag();
        break;
      }

      case psAlign: {
        const TBuffer<kNameCapacity> name = f.Name;
        scratch->Carried = CurParagraph->Indent;
        // SetAlignment writes into the current paragraph, but the tag concerns only the text after
        // it. The new value is therefore read out, the old one put back, and the new one given to
        // the next paragraph.
        const std::uint32_t saved = CurParagraph->Align;
        SetAlignment(name.c_str());
        const std::uint32_t align = CurParagraph->Align;
        CurParagraph->Align = saved;
        BreakParagraph(level, align, (cx & cxList) == 0);
        setLevelAndIndent();
        afterTag();
        break;
      }

      case psFont:
        if (TagClosed) {
          // A FONT tag without attributes changes nothing but still pushes an entry, so that its
          // end tag does not pop the font of an outer one.
          PushFont(CurFont, CurColor);
          go(psText);
        } else {
          const std::uint32_t r = ParseFont(f);
          if (r != rsDone) return r;
          go(psSkipTag);
        }
        break;

      case psImage:
        if (TagClosed) {
          go(psText);
        } else {
          const std::uint32_t r = ParseImage(f);
          if (r == rsBudget) return r;
          // Here rsEnded means that the image was given up, which need not be the end of the
          // source. The level therefore goes on instead of returning.
          go(r == rsEnded ? AfterGivenUpTag(f) : psSkipTag);
        }
        break;

      case psBase:
        if (TagClosed) {
          go(psText);
        } else {
          const std::uint32_t r = ParseAnchorAttributes(f, true, false);
          if (r == rsBudget) return r;
          std::uint8_t next = 0;
          // Only if no character is left has the source really ended; otherwise the attributes
          // were merely given up.
          if (r == rsEnded && !PeekChar(next)) return rsEnded;
          go(r == rsEnded ? AfterGivenUpTag(f) : psSkipTag);
        }
        break;

      case psEndFont:
        PopFont(true);
        afterTag();
        break;

      case psHeading: {
        const TBuffer<kNameCapacity> name = f.Name;
        BreakParagraph(level, DefaultAlign, true);
        // The digit of the name is the heading's level: "H3" gives 3.
        SetHeadingFont(static_cast<std::uint32_t>(name.Chars[1] - '0'));
        // The end tag, "/H3" for H3, is kept in scratch because the nested level needs it again
        // each time it is resumed.
        scratch->EndTag.Clear();
        scratch->EndTag.Append('/');
        for (const char* p = name.c_str(); *p; ++p) scratch->EndTag.Append(*p);
        if (TagClosed) {
          SetSlotState(slot + 1, kSlotStart);
          go(psHeadingBody);
        } else {
          SetSlotState(slBlockAttributes, kSlotStart);
          go(psHeadingAttributes);
        }
        break;
      }

      case psHeadingBody: {
        // cxOwnEnd makes DispatchTag compare tags with this end tag, so an H3 is ended by "/H3"
        // and not by the end tag of another heading size.
        const std::uint32_t r = ParseBlock(f, cx | cxOwnEnd, scratch->EndTag.c_str(), slot + 1);
        if (r != rsDone) return r;
        go(psText);
        break;
      }

      case psEndHeading:
        // The font is popped first, so that the paragraph opened next starts with the font from
        // before the heading.
        PopFont(false);
        BreakParagraph(level, DefaultAlign, true);
        return rsDone;

      case psRule:
        // A rule stands in a paragraph of its own, with a break before and after it. The defaults
        // are set before the attributes are read, so a missing attribute keeps its default.
        BreakParagraph(level, CurParagraph->Align, true);
        RuleAlign = alCenter;
        RuleShade = 1;
        RuleSize = kDefaultRuleSize;
        RuleWidthFixed = 0;
        RuleWidth = kFullWidth;
        if (!TagClosed) {
          go(psRuleAttributes);
          break;
        }
        PutRule();
        BreakParagraph(level, CurParagraph->Align, true);
        go(psText);
        break;

      case psRuleAttributes: {
        const std::uint32_t r = ParseRule(f);
        if (r == rsBudget) return r;
        std::uint8_t next = 0;
        if (r == rsEnded && !PeekChar(next)) return rsEnded;
        // A missing or bad value drops the rule, not the rest of the page.
        BreakParagraph(level, CurParagraph->Align, true);
        // If the reader stopped on '>', the tag is already over, and skipping would run into the
        // text after it.
        go(r == rsEnded && f.Cur == '>' ? psText : psSkipTag);
        break;
      }

      case psWordBreak:
        PutRawBlank();
        afterTag();
        break;

      case psScript:
      case psStyleSheet:
      case psForm:
      case psTableSkip:
        SetSlotState(slSkipUntil, kSlotStart);
        // Each skip state must come directly after its opening state in the enumeration: the
        // opening state resets the search once, and the next one can then be resumed.
        go(state + 1);
        break;

      case psScriptSkip:
      case psStyleSheetSkip:
      case psFormSkip:
      case psTableSkipBody: {
        // The prefix leaves out the '>', and psSkipTag reads the rest of the end tag. What lies
        // between the tags, a form's content included, does not reach the text.
        const char* prefix = state == psScriptSkip       ? "</SCRIPT"
                             : state == psStyleSheetSkip ? "</STYLE"
                             : state == psFormSkip       ? "</FORM"
                                                         : "</TABLE";
        const std::uint32_t r = SkipUntil(f, prefix);
        if (r != rsDone) return r;
        go(psSkipTag);
        break;
      }

      case psTable:
        EnterTableSkip(level);
        break;

      case psTitle: {
        const std::uint32_t r = ReadTitleText(f);
        if (r != rsDone) return r;
        // NOT FINISHED: the viewer shows the title through CreateTitle,
        // which is not part of this build yet; the title is kept in Title.
        go(psText);
        break;
      }

      case psEndTitle:
        afterTag();
        break;

      case psQuoteBody:
      case psBlockQuote:
      case psPre:
      case psPreBody:
      case psListing:
      case psXmp:
      case psPlainText:
      case psAddressBody:
      case psAddress: {
        // This routine and the three called below do one step and set the next state themselves.
        // Their rsDone means that the loop goes on, not that this level has ended.
        const std::uint32_t r = ParseBlockContainer(level, f);
        if (r != rsDone) return r;
        break;
      }

      case psHTML:
      case psDoctype:
      case psHead:
      case psHeadLevel:
      case psBody:
      case psBodyLevel:
      case psBodyAttributes:
      case psBodyTagEnd:
      case psBodyStart: {
        const std::uint32_t r = ParseDocumentStructure(level, f);
        if (r != rsDone) return r;
        break;
      }

      case psList:
      case psListAttributes:
      case psListTagEnd:
      case psListStart:
      case psListBody:
      case psListItem:
      case psItemAttributes:
      case psItemTagEnd:
      case psItemStart:
      case psDefinition:
      case psDefinitionTerm:
      case psEndItem: {
        const std::uint32_t r = ParseList(level, f);
        if (r != rsDone) return r;
        break;
      }

      case psAnchor:
      case psAnchorTagEnd:
      case psAnchorBody:
      case psMap:
      case psMapTagEnd:
      case psMapBody:
      case psArea: {
        const std::uint32_t r = ParseAnchorOrMap(level, f);
        if (r != rsDone) return r;
        break;
      }

      default:
        // A state without a case of its own has no effect beyond leaving its tag.
        afterTag();
        break;
    }
  }
}

// --- Block containers ------------------------------------------------------------------------------

std::uint32_t CHTMLCompiler::ParseBlockContainer(TLevel& level, TScanFrame& f) {
  const std::uint32_t slot = level.Slot;
  const std::uint32_t cx = level.ContextSet;
  TLevelScratch* scratch = GetSlotScratch(slot);
  const bool inPre = (cx & cxPreformatted) != 0;
  // Opens at TextLength with the font, colour and list depth in force at that moment, so styles
  // and depth have to be changed before the call if the new paragraph is to have them.
  const auto open = [&](bool space, bool mark6, bool mark7) {
    CurParagraph = NewParagraph(cx, Viewer->TextLength, CurFont, CurColor, DefaultAlign, space, mark6, mark7);
    CurParagraph->Level = ListDepth;
  };
  const auto close = [&] { CloseParagraph(GapWanted, cx, CurParagraph, Viewer->TextLength); };
  const std::uint32_t state = GetSlotState(slot);
  // The body states are entered again after each budget return, and by then TagClosed may describe
  // some inner tag. Only the opening states may act on it.
  const bool opening = state != psQuoteBody && state != psAddressBody && state != psPreBody;
  // The container's attributes are not used; they end with its tag and
  // never reach the text.
  if (opening && !TagClosed) {
    if (SkipToTagEnd(f, false) == rsEnded) return rsEnded;
    TagClosed = true;
  }
  switch (state) {
    case psBlockQuote:
    case psAddress: {
      const bool quotation = state == psBlockQuote;
      // Raised before open so that the quotation's first paragraph already has the deeper level;
      // psQuoteBody lowers it again.
      if (quotation) ++ListDepth;
      scratch->Carried = CurParagraph->Indent;
      close();
      open(true, quotation, inPre);
      if (!quotation) SetTextStyle("I");
      // The child slot is reset here and not in the body state, which runs again on each resume
      // and would restart the nested level.
      SetSlotState(slot + 1, kSlotStart);
      SetSlotState(slot, quotation ? psQuoteBody : psAddressBody);
      return rsDone;
    }
    case psQuoteBody:
    case psAddressBody: {
      const bool quotation = state == psQuoteBody;
      const std::uint32_t r = ParseBlock(f, cx | (quotation ? cxQuote : cxAddress), "", slot + 1);
      // Only a budget return leaves early. For rsDone and rsEnded alike the depth or style is
      // undone, so it stays balanced even if the end tag is missing.
      if (r == rsBudget) return r;
      if (quotation)
        --ListDepth;
      else
        SetTextStyle("/I");
      close();
      open(true, (cx & cxQuote) != 0, inPre);
      // Brings back the indent from before the block for the text that follows it.
      CurParagraph->Indent = scratch->Carried;
      if (r == rsEnded) return rsEnded;
      SetSlotState(slot, psText);
      return rsDone;
    }
    case psPreBody: {
      // The block's kind comes from its start, not from whichever
      // paragraph is current when a later step resumes it.
      const std::uint32_t r = ParseBlock(f, cx | scratch->BlockContext, "", slot + 1);
      if (r == rsBudget) return r;
      // Undoes the fixed style before the new paragraph is opened, so that paragraph gets the
      // outer font.
      SetTextStyle("/SysTT");
      close();
      open(true, inPre, inPre);
      CurParagraph->Indent = scratch->Carried;
      if (r == rsEnded) return rsEnded;
      SetSlotState(slot, psText);
      return rsDone;
    }
    default: {
      // PRE, LISTING, XMP and PLAINTEXT.
      scratch->Carried = CurParagraph->Indent;
      close();
      // Inside a list the block gets no space above, which keeps it close to its item.
      open((cx & cxList) == 0, true, true);
      SetTextStyle("SysTT");
      // Set after SetTextStyle so that the style cannot replace the height. With 96 dots and 72
      // points to the inch, 10 points give -13 and the 9 points of a listing give -12.
      FontRecord.Height = -vgr::MulDiv(kPrePoints, ScreenDpiY, kPointsPerInch);
      // PRE adds only this bit, so tags keep working inside it. The other kinds add their own bit,
      // which makes DispatchTag treat the level as literal.
      scratch->BlockContext = cxPreformatted;
      if (state == psListing) {
        CurParagraph->Clear |= kClearListing;
        FontRecord.Height = -vgr::MulDiv(kListingPoints, ScreenDpiY, kPointsPerInch);
        scratch->BlockContext |= cxListing;
      } else if (state == psXmp) {
        CurParagraph->Clear |= kClearXmp;
        scratch->BlockContext |= cxXmp;
      } else if (state == psPlainText) {
        CurParagraph->Clear |= kClearPlainText;
        scratch->BlockContext |= cxPlainText;
      }
      // The paragraph was opened before this font existed, so the font is both written into the
      // text as a change and set in the paragraph.
      CurFont = Viewer->GetDocumentFont(FontRecord, nullptr);
      PutFontChange(CurFont);
      CurParagraph->Font = CurFont;
      SetSlotState(slot + 1, kSlotStart);
      SetSlotState(slot, psPreBody);
      return rsDone;
    }
  }
}

}  // namespace dv_mkupc
