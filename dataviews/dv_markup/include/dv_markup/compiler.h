// The HTML compiler of the HTML DataView: the compiler object, its state
// slots, the source reader and tag lexer, character references, the
// paragraph assembly that writes the compiled text, the tag table, the
// main parse routine and the routines of the tag families (document
// structure and BODY colours, links and BASE, images, rules, lists, image
// maps, block containers, text styles and FONT).
//
// The compiler turns the viewer's source text into the compiled text and
// paragraphs of records.h in steps: each Step reads at most StepSize source
// characters (plus the overdraft that lets a token finish) and returns, so
// the viewer compiles one step per idle event. Everything that outlives a
// step lives in the compiler object or in its state slots; every parse
// routine is a resumable state machine whose position is its slot's state.
//
// Resumable operations answer rsEnded (the source ended, or for some
// readers the construct was not there), rsBudget (the step's budget is
// spent: call again in the next step with the same arguments) or rsDone.
//
// Only the escape writers put escape sequences into the compiled text: a
// 0x1B byte from the source, from a character reference or from a literal
// block is put as a blank like every control byte.
//
// Ownership: the viewer owns the compiler (CHTMLViewer::Compiler) and
// disposes of it with Dispose; the compiler writes into the viewer's text
// and paragraph tree, which the viewer owns. A record the compiler is still
// building (TagAnchor until its tag's '>', CurAnchor until its link ends,
// CurImage and CurArea until their tag's '>') belongs to the compiler, which frees it when the tag or the
// source ends before the record is filed; once filed it belongs to its tree
// or list. CurMap points into the viewer's Maps tree. The source block belongs to
// the viewer's source text component and is read in place. Threads: the
// GUI thread only. Errors: none are reported; malformed HTML compiles as
// far as the rules go, and memory exhaustion ends the process inside the
// storage service.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "dv_markup/records.h"
#include "utilkit/list.h"
#include "views/vgr.h"

namespace dv_markup {
class CHTMLViewer;
}

namespace dv_mkupc {

// --- Results, slots and states ---------------------------------------------------------------
enum : std::uint32_t { rsEnded = 0, rsBudget = 1, rsDone = 2 };

// Fixed slot numbers of the resumable routines; the parse levels use
// slFirstLevel and up, one slot a nesting level.
enum : std::uint32_t {
  slStep = 0,
  slFont = 1,
  slAttrValue = 2,
  slURLValue = 3,
  slImage = 4,
  slBlockAttributes = 5,
  slAnchorAttributes = 6,
  slNumberValue = 7,
  slRule = 8,
  slListAttributes = 9,
  slSkipUntil = 10,
  slBodyAttributes = 11,
  slColorValue = 12,
  slClear = 14,
  slArea = 15,
  slDeclaration = 16,
  slFirstLevel = 18,
};
// The slot array grows by this many zero-filled slots at a time.
inline constexpr std::uint32_t kSlotGrowth = 16;
// The deepest nesting of parse levels; a tag that would open a level below
// it is handled as an unrecognised tag.
inline constexpr std::uint32_t kMaxLevelDepth = 256;
// A routine starts afresh when its caller sets its slot to this state.
inline constexpr std::uint32_t kSlotStart = 1;

// States of slot 0 (Step).
enum : std::uint32_t { ssStart = 1, ssParse = 4, ssFinish = 5 };

// Context bits of a parse level.
enum : std::uint32_t {
  cxDocument = 1u << 0,
  cxBody = 1u << 1,
  cxHead = 1u << 2,
  cxOwnEnd = 1u << 3,
  cxList = 1u << 4,
  cxAnchor = 1u << 5,
  cxQuote = 1u << 6,
  cxPreformatted = 1u << 7,
  cxXmp = 1u << 8,
  cxListing = 1u << 9,
  cxPlainText = 1u << 10,
  cxAddress = 1u << 11,
  cxMap = 1u << 14,
};
inline constexpr std::uint32_t cxLiteral = cxXmp | cxListing | cxPlainText;

// Parse states: the values of a level's slot and the actions of the tag
// table.
enum : std::uint32_t {
  psStart = 1,
  psHTML = 6,
  psDoctype = 7,
  psTag = 8,
  psBody = 9,
  psHead = 10,
  psBodyLevel = 11,
  psHeadLevel = 12,
  psSkipTag = 13,
  psEndBlock = 14,
  psText = 15,
  psEntity = 27,
  psDeclaration = 28,
  psParagraph = 29,
  psEndParagraph = 30,
  psList = 31,
  psEndList = 32,
  psListItem = 33,
  psEndItem = 34,
  psLineBreak = 35,
  psTextStyle = 36,
  psAlign = 37,
  psFont = 38,
  psEndFont = 39,
  psImage = 40,
  psAnchor = 41,
  psEndAnchor = 42,
  psHeading = 43,
  psTitle = 44,
  psEndTitle = 45,
  psEndHead = 46,
  psEndBody = 47,
  psEndHeading = 48,
  psBlockAttributes = 50,
  psAnchorTagEnd = 52,
  psAnchorBody = 53,
  psListBody = 54,
  psEndHTML = 55,
  psBase = 57,
  psRule = 63,
  psRuleAttributes = 64,
  psDefinition = 65,
  psDefinitionTerm = 66,
  psListAttributes = 67,
  psListTagEnd = 68,
  psListStart = 69,
  psQuoteBody = 70,
  psBlockQuote = 71,
  psEndBlockQuote = 72,
  psPre = 73,
  psEndPre = 74,
  psPreBody = 75,
  psListing = 76,
  psXmp = 77,
  psPlainText = 78,
  psEndListing = 79,
  psEndXmp = 80,
  psEndPlainText = 81,
  psAddressBody = 82,
  psAddress = 83,
  psEndAddress = 84,
  psScript = 85,
  psScriptSkip = 86,
  psStyleSheet = 98,
  psStyleSheetSkip = 99,
  psBodyAttributes = 100,
  psBodyTagEnd = 101,
  psItemAttributes = 107,
  psItemStart = 108,
  psItemTagEnd = 109,
  psTable = 110,
  psBodyStart = 118,
  psHeadingAttributes = 121,
  psHeadingBody = 122,
  psTagEnd = 125,
  psWordBreak = 127,
  psForm = 128,
  psFormSkip = 129,
  psMap = 130,
  psMapBody = 131,
  psMapTagEnd = 132,
  psEndMap = 133,
  psArea = 134,
  psComment = 140,
  psTableSkip = 300,
  psTableSkipBody = 301,
};

// Capacities.
inline constexpr std::uint32_t kNameCapacity = 512;   // tag and attribute names, the raw buffer
inline constexpr std::uint32_t kValueCapacity = 512;  // attribute values, URLs
inline constexpr std::uint32_t kListTagCapacity = 32;
inline constexpr std::uint32_t kEndPatternCapacity = 32;
inline constexpr std::uint32_t kEndTagCapacity = 5;   // a level's own end tag
inline constexpr std::uint32_t kTitleCapacity = 256;
inline constexpr std::uint32_t kFaceNameCount = 5;
inline constexpr std::uint32_t kStyleCount = 16;
// The step size of a compile, and the text buffer's first block and
// smallest growth.
inline constexpr std::uint32_t kStepSize = 256;
inline constexpr std::uint32_t kTextBlock = 65536;
// Points per inch (font heights are points at the screen's resolution).
inline constexpr std::int32_t kPointsPerInch = 72;
// The no-break space of code page 1250, written as ESC 7.
inline constexpr std::uint8_t kNoBreakSpaceByte = 0xA0;
inline constexpr std::uint32_t kDecimalBase = 10;
// Overdrafts of the one-token readers.
inline constexpr std::int32_t kTokenOverdraft = 10;
inline constexpr std::int32_t kNumberOverdraft = 5;
inline constexpr std::int32_t kSemicolonOverdraft = 1;
inline constexpr std::uint8_t kQuote = '"';
// The size of a 32-bit operand in the compiled text.
inline constexpr std::uint32_t kU32 = 4;

// An ASCII letter to upper case; other bytes stay.
inline std::uint8_t UpperChar(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

// A bounded character string with its terminator.
template <std::uint32_t N>
struct TBuffer {
  std::array<char, N + 1> Chars{};
  std::uint32_t Length = 0;
  void Clear() {
    Length = 0;
    Chars[0] = 0;
  }
  // Appends while there is room; the rest is dropped.
  void Append(char c) {
    if (Length < N) {
      Chars[Length++] = c;
      Chars[Length] = 0;
    }
  }
  const char* c_str() const { return Chars.data(); }
  bool operator==(const char* s) const { return std::strcmp(Chars.data(), s) == 0; }
};

// The scan record of one step, shared by the parse levels of that step.
struct TScanFrame {
  std::uint32_t Scratch = 0;
  std::uint8_t Cur = 0;   // the character ReadChar delivered
  std::uint8_t Next = 0;  // the one after it (0 at the end)
  TBuffer<kNameCapacity> Name;
  TBuffer<kNameCapacity> Raw;  // what ReadWord looked at, upper-cased
};

// A marker record of a list level: the text offset of a number mark's
// width operand and the item's paragraph (offset kNoOffset and no
// paragraph mark the end of a list).
class CListItemElem : public vlist::CListElem {
 public:
  std::uint32_t Offset = dv_markupb::kNoOffset;
  dv_markupb::CParagraphTreeElem* Paragraph = nullptr;
};

// List kinds and numbering styles of a list level.
enum : std::uint32_t { lkNone = 0, lkUnordered = 1, lkOrdered = 2, lkDefinition = 3 };
enum : std::uint32_t {
  nsDecimal = 1,
  nsUpperRoman = 2,
  nsLowerRoman = 3,
  nsUpperLetters = 4,
  nsLowerLetters = 5,
};
// Bits of a level's set.
enum : std::uint32_t { lsNoItemYet = 1u << 0 };

// The scratch record of a slot: per-level data of a parse level. Made
// zero-filled on first request and kept until the compile ends.
struct TLevelScratch {
  std::uint32_t Set = 0;
  std::uint8_t Flag = 0;  // a list level: a DD indentation step is in force
  std::uint32_t ListKind = lkNone;
  std::uint32_t NumberStyle = 0;
  std::int32_t Start = 0;            // the number of the list's first item
  vlist::CList ListItems;            // CListItemElem, in the order written
  std::uint32_t WidestMarker = 0;    // pixels
  std::int32_t ItemCount = 0;
  std::int32_t Carried = 0;
  TBuffer<kEndTagCapacity> EndTag;
  // The context bits a preformatted block gives its content level, kept
  // from the block's start to its end.
  std::uint32_t BlockContext = 0;
  // An anchor level: its tag started the open link (CurAnchor).
  std::uint8_t OwnsLink = 0;
};

// A parse level as the dispatcher and the level routines see it.
struct TLevel {
  std::uint32_t ContextSet = 0;
  const char* EndTag = "";
  std::uint32_t Slot = slFirstLevel;
  std::uint8_t DispatchScratch = 0;
};

// One (font, colour) entry of the font stacks.
class CFontStackElem : public vlist::CListElem {
 public:
  std::uint32_t Font = 0xFFFFFFFF;
  std::uint32_t Color = 0;
};

class CHTMLCompiler {
 public:
  CHTMLCompiler() = default;
  CHTMLCompiler(const CHTMLCompiler&) = delete;
  CHTMLCompiler& operator=(const CHTMLCompiler&) = delete;

  // --- The compile ---------------------------------------------------------------------------
  // Starts a compile of length characters at text into viewer. A positive
  // charsToRead sets the step size; 0 keeps kStepSize.
  void Init(dv_markup::CHTMLViewer* viewer, const char* text, std::uint32_t length, std::uint32_t charsToRead);
  void SetDefaultFont();
  // One step: rsBudget while more steps are needed, rsDone when the compile
  // has finished (the last paragraph is closed and Done has run).
  std::uint32_t Step();
  // Releases what the compile holds: slots, scratch records, font stacks.
  void Done();
  // Done, then the object itself (made with utilkit::StorageNew).
  void Dispose();

  // --- State slots -------------------------------------------------------------------------------
  std::uint32_t SetSlotState(std::uint32_t slot, std::uint32_t state);
  // The slot must exist: every caller sets a slot before reading it.
  std::uint32_t GetSlotState(std::uint32_t slot) const;
  TLevelScratch* GetSlotScratch(std::uint32_t slot);
  std::uint32_t SlotCapacity() const { return slotCapacity_; }

  // --- Source reader and tag lexer ---------------------------------------------------------
  std::uint32_t ReadChar(TScanFrame& f);
  bool PeekChar(std::uint8_t& c) const;
  std::uint32_t SkipToTagEnd(TScanFrame& f, bool check);
  // Reads a name into the frame's name buffer (upper case, cut at
  // capacity characters); the raw buffer keeps what was looked at.
  std::uint32_t ReadWord(TScanFrame& f, std::uint32_t capacity = kNameCapacity);
  std::uint32_t SkipToValue(TScanFrame& f);
  std::uint32_t ReadAttrValue(TScanFrame& f, bool stopAtBlank);
  std::uint32_t ReadNumber(TScanFrame& f, bool strict, std::int32_t& value, bool& isSigned, bool& plus);
  std::uint32_t SkipDeclaration(TScanFrame& f);
  std::uint32_t SkipUntil(TScanFrame& f, const char* prefix);
  // Character references: the CP1250 byte of the named or numbered
  // character ('?' where code page 1250 has none, a blank for a control
  // character, 0 for a name that matched nothing).
  std::uint32_t ReadEntity(TScanFrame& f, std::uint8_t& c);
  void SkipSemicolon(TScanFrame& f);

  // --- Paragraph assembly ------------------------------------------------------------------
  std::uint8_t* ReserveText(std::uint32_t count);
  void PutChar(std::uint8_t c);
  void PutString(const char* s);
  void PutRawBlank();
  // ESC and a code, after the pending blank; the caller appends the
  // operands (ReserveText) and raises TextLength.
  void PutEscape(std::uint8_t code);
  void PutNoBreakSpace();
  void PutLineBreakMark();
  void PutFontChange(std::uint32_t font);
  void PutColorChange(std::uint32_t color);
  void PutRule();
  dv_markupb::CParagraphTreeElem* NewParagraph(std::uint32_t contextSet, std::uint32_t start, std::uint32_t font,
                                               std::uint32_t color, std::uint32_t align, bool spaceAbove,
                                               bool mark6, bool mark7);
  void CloseParagraph(bool keepGap, std::uint32_t contextSet, dv_markupb::CParagraphTreeElem* p, std::uint32_t end);

  // --- Text styles and font stacks ---------------------------------------------------------
  void ApplyFont();
  bool SetTextStyle(const char* name);
  void BoldOn();
  void BoldOff();
  void ItalicOn();
  void ItalicOff();
  void FixedOn();
  void FixedOff();
  void PushFont(std::uint32_t font, std::uint32_t color);
  void PopFont(bool keepStyle);
  void PushFixedFont(std::uint32_t font, std::uint32_t color);
  void PopFixedFont();
  void SetHeadingFont(std::uint32_t level);
  bool SetAlignment(const char* name);
  // ALIGN and CLEAR of P, BR and H1 to H6 (slot 5); with consumeClose the
  // tag's '>' is read too.
  std::uint32_t ParseBlockAttributes(TScanFrame& f, bool consumeClose);
  std::uint32_t ParseClear(TScanFrame& f);
  // A length with an optional unit as a whole number (hundredths of an
  // inch for physical units); text is upper-cased and cut in place. False
  // when no number can be read.
  bool ParseLength(std::uint32_t font, char* text, std::int32_t& value, bool& percent);
  // The HR attributes (slot 8); at the tag's '>' the rule is written.
  std::uint32_t ParseRule(TScanFrame& f);
  // '=', blanks, an optional double quote, a signed number and an optional
  // closing quote (slot 7); rsEnded when there is no number.
  std::uint32_t ReadNumberValue(TScanFrame& f, std::int32_t& value, bool& isSigned);

  // --- Document structure and colours ------------------------------------------------------
  std::uint32_t ParseDocumentStructure(TLevel& level, TScanFrame& f);
  std::uint32_t SkipDoctype() { return rsDone; }
  // The BODY attributes (slot 11), up to the tag's '>', left unread.
  std::uint32_t ParseBodyAttributes(TScanFrame& f);
  // A colour value (slot 12) as 0x00BBGGRR, or kNoColor when the text is
  // no colour; the text read stays in ValueBuffer.
  std::uint32_t ReadColorValue(TScanFrame& f, std::uint32_t& color);

  // --- Links, BASE and image maps ----------------------------------------------------------
  // The attributes of A (both flags clear), BASE and MAP (slot 6).
  std::uint32_t ParseAnchorAttributes(TScanFrame& f, bool baseMode, bool mapMode);
  dv_markupb::CAnchorTreeElem* NewAnchor();
  // A URL value into URLBuffer (slot 3).
  std::uint32_t ReadURLValue(TScanFrame& f);
  // Characters of a URL up to a line feed, a double quote or '>' (rsDone);
  // rsEnded on a character a URL cannot hold (it is consumed) and at the
  // end of the source. Reads past the step's budget.
  std::uint32_t ReadURLWord(TScanFrame& f, TBuffer<kValueCapacity>& buffer);
  std::uint32_t ParseAnchorOrMap(TLevel& level, TScanFrame& f);
  std::uint32_t ParseArea(TScanFrame& f);
  void PutLinkStart();
  void PutLinkEnd();

  // --- Images --------------------------------------------------------------------------------
  std::uint32_t ParseImage(TScanFrame& f);
  void PutImageMark(std::uint32_t key);

  // --- Lists ---------------------------------------------------------------------------------
  std::uint32_t ParseList(TLevel& level, TScanFrame& f);
  std::uint32_t ParseListAttributes(TScanFrame& f, TLevelScratch& scratch);
  std::uint32_t ParseItemAttributes(TScanFrame& f, TLevelScratch& scratch);
  void PutBullet(std::int32_t width);
  void PutItemNumber(TLevelScratch& scratch);
  // Gives every number mark of the list level the widest mark's width and
  // the list's paragraphs that have none that width as their indent.
  void FinishListMarks(TLevelScratch& scratch);

  // --- FONT ------------------------------------------------------------------------------------
  std::uint32_t ParseFont(TScanFrame& f);

  // --- Parsing ---------------------------------------------------------------------------------
  std::uint32_t ParseBlock(TScanFrame& f, std::uint32_t contextSet, const char* endTag, std::uint32_t slot);
  bool DispatchTag(TLevel& level, TScanFrame& f);
  void ReopenTag(TScanFrame& f);
  std::uint32_t ReadTitleText(TScanFrame& f);
  std::uint32_t EnterTableSkip(TLevel& level);
  std::uint32_t ParseBlockContainer(TLevel& level, TScanFrame& f);

  // --- Fields ----------------------------------------------------------------------------------
  dv_markup::CHTMLViewer* Viewer = nullptr;
  std::uint32_t ReadPos = 0;
  std::uint8_t CurChar = 0;
  std::uint8_t NextChar = 0;
  const std::uint8_t* SourceText = nullptr;
  std::uint32_t SourceLength = 0;
  const std::uint8_t* Cursor = nullptr;
  TBuffer<kValueCapacity> ValueBuffer;
  TBuffer<kValueCapacity> URLBuffer;
  TBuffer<kListTagCapacity> ListTagName;
  std::uint32_t RuleAlign = 0;
  std::uint8_t RuleShade = 0;
  std::int32_t RuleSize = 0;
  std::uint8_t RuleWidthFixed = 0;
  std::int32_t RuleWidth = 0;
  TBuffer<kEndPatternCapacity> EndPattern;
  std::uint32_t MatchIndex = 0;
  std::uint32_t PatternLength = 0;
  std::uint32_t StepSize = kStepSize;
  std::int32_t StepBudget = 0;
  std::uint32_t CurFont = 0;
  std::uint32_t CurColor = 0;
  vgr::TFontInfoEx FontRecord;
  std::array<std::array<char, vgr::kFaceNameSize>, kFaceNameCount> FaceNames{};
  std::uint32_t FaceCount = 0;
  std::uint32_t StyleSet = 0;
  std::uint32_t DefaultAlign = dv_markupb::alLeft;
  std::int32_t ListDepth = 0;
  std::uint32_t NextState = 0;
  std::uint32_t LinkCount = 0;
  std::uint32_t BodyAttrKind = 0;
  std::uint32_t ImageCount = 0;
  std::uint32_t BaseFont = 0;
  vgr::TFontInfoEx BaseFontRecord;
  std::uint32_t ParaFont = 0;
  vlist::CList FontStack;       // CFontStackElem, the top first
  vlist::CList FixedFontStack;  // CFontStackElem, the top first
  std::array<std::int32_t, kStyleCount> StyleDepth{};
  std::uint8_t SuppressText = 0;
  std::uint8_t PlainDeclaration = 0;
  std::uint8_t TagClosed = 0;
  std::uint8_t CoordQuoteOpen = 0;
  std::uint8_t NoBreak = 0;
  std::uint8_t DroppedEmpty = 0;
  std::uint8_t GapWanted = 0;
  std::uint8_t ParaEmpty = 0;
  std::uint8_t PendingBlank = 0;
  std::int32_t ScreenDpiY = 0;
  std::uint32_t CoordIndex = 0;
  dv_markupb::CAnchorTreeElem* CurAnchor = nullptr;
  // The anchor an A tag's HREF made, until the tag's attributes end.
  dv_markupb::CAnchorTreeElem* TagAnchor = nullptr;
  dv_markupb::CMapLabelTreeElem* CurMap = nullptr;
  dv_markupb::CParagraphTreeElem* CurParagraph = nullptr;
  dv_markupb::CAreaListElem* CurArea = nullptr;
  dv_markupb::CDataViewTreeElem* CurImage = nullptr;
  std::uint32_t TagStart = 0;

 private:
  struct TSlot {
    std::uint32_t State = 0;
    TLevelScratch* Scratch = nullptr;
  };
  std::uint32_t ReadOver(TScanFrame& f, std::int32_t overdraft);
  void PutNormalised(std::uint8_t c);
  void AppendByte(std::uint8_t c);
  // Closes CurParagraph (with the gap mark when keepGap, by default
  // GapWanted) and opens the next one with the level's marks.
  void BreakParagraph(const TLevel& level, std::uint32_t align, bool spaceAbove);
  void BreakParagraph(const TLevel& level, std::uint32_t align, bool spaceAbove, bool keepGap);
  void PopStack(vlist::CList& stack, bool keepStyle);
  std::uint32_t ReadListAttributes(TScanFrame& f, TLevelScratch& scratch, bool item);
  // The state after a tag whose attributes were given up: the text when
  // the failed read took the tag's '>', else the rest of the tag skipped.
  std::uint32_t AfterGivenUpTag(const TScanFrame& f) const;
  // An attribute list's empty name: the character that ended it is
  // consumed (past the budget), unless it is the tag's '>'. rsEnded at
  // the end of the source or at the '>'.
  std::uint32_t SkipEmptyName(TScanFrame& f);
  // Frees TagAnchor; FreeLink frees CurAnchor.
  void FreeAnchor();
  void FreeLink();
  void FreeImage();
  void FreeArea();
  // Closes CurParagraph at the text's end (with the gap mark when keepGap)
  // and opens the next one for a level routine: the level's set and its
  // quotation and preformatted marks, DefaultAlign, the list depth as Level.
  void ReopenParagraph(const TLevel& level, bool keepGap, bool spaceAbove);
  std::uint32_t slotCapacity_ = 0;
  TSlot* slots_ = nullptr;
};

// ASCII letters to upper case; other bytes stay.
void UpperCaseInPlace(char* s);

// A size value of an attribute: a last '%' is taken off (percent), then
// blanks and tabs, and the rest is read as a signed decimal number. False
// (value untouched) when it does not convert.
bool ParsePercentNumber(TBuffer<kValueCapacity>& text, std::int32_t& value, bool& percent);

// The CP1250 byte of a Unicode code point: '?' where the code page has no
// such character, a blank for a control character.
std::uint8_t CodePointToCp1250(std::uint32_t codePoint);

// Run-once start of the compiler module: the framework's graphics and the
// library's other modules.
void Init_();

}  // namespace dv_mkupc
