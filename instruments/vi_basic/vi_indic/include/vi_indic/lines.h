// What the text instruments of the library (indicator, label, multi_label
// and the classes built on them) share: lists of text lines with their
// fonts, the entries that read them, named colour blocks, choice words,
// the call of an event procedure whose failure stops the application, the
// answer of GetInstrumentInfo with a file name, and the inspector's groups
// of text lines.
//
// Ownership: a line list owns its elements and their text blocks (runtime
// base storage, text length + 1 bytes); FreeTextLines gives both back.
// The lines only refer to their fonts: the instrument holds the fonts it
// made or read in a CLineFonts, which gives them back after the lines.
// Threads: the GUI thread. Errors: readers answer false with the message
// in the caller's buffer, as the instrument base's readers do.
#pragma once

#include <vector>

#include "qk/types.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_net/value.h"
#include "utilkit/list.h"
#include "views/vgr.h"

namespace qk_vinst {
class CInstrument;
}
namespace qk_expr {
struct TExprTreeRecord;
}

namespace vi_indic {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The longest literal of a `text` entry, the longest identifier read.
inline constexpr DWORD kLineTextHigh = 255;
inline constexpr DWORD kWordHigh = 63;
// Icon file names (259 characters and the terminator).
inline constexpr DWORD kIconFileHigh = 259;
// The colour word of a colour entry that is not there.
inline constexpr DWORD kNoColor = 0xFFFFFFFF;
// The paper pattern the text instruments paint with.
inline constexpr std::uint32_t kPaperPattern = vgr::spSolid;
// The view option of an instrument without background, and the one set
// while a label fits its size to a change of its lines.
inline constexpr std::uint32_t kTransparentViewOption = 1u << 10;
inline constexpr std::uint32_t kFittingViewOption = 1u << 12;
// BorderFrame styles of an opaque and of a transparent instrument.
inline constexpr std::uint32_t kOpaqueFrameStyle = 5;
inline constexpr std::uint32_t kTransparentFrameStyle = 1;
// The kind of GetInstrumentInfo that names the files an instrument uses.
inline constexpr DWORD kInfoFiles = 0;
// The size of the error buffer an event procedure is called with.
inline constexpr DWORD kEventErrorHigh = 255;
// The inspector's rule token of one item of a group (a line, an item).
inline constexpr qk_desc::TSyntaxToken kItemToken = qk_desc::TSyntaxToken(1);
// Attributes of the items of a group: the first, each further one, the
// one item of an empty group.
inline constexpr std::uint64_t kFirstItemAttributes = 6;
inline constexpr std::uint64_t kFurtherItemAttributes = 10;
inline constexpr std::uint64_t kEmptyItemAttributes = 4;
// Attributes of the groups of normal and blink colours (without the
// defined bit), and of the element form's entry.
inline constexpr std::uint64_t kColorsGroupAttributes = 0x80000000;
inline constexpr std::uint64_t kBlinkColorsGroupAttributes = 1ull << 32;
inline constexpr std::uint64_t kElementEntryAttributes = 0x00170010;
// The hints of the groups of normal and blink colours.
extern const char* const kHintColors;
extern const char* const kHintBlinkColors;
// The inspector's group numbers the text instruments share.
inline constexpr DWORD kMainPart = 16;
inline constexpr DWORD kColorsPart = 17;
inline constexpr DWORD kBlinkColorsPart = 18;

// The fonts the lines of an instrument use: each one a reference of the
// framework's that is given back by Release (and the destructor).
class CLineFonts {
 public:
  CLineFonts() = default;
  ~CLineFonts() { Release(); }
  CLineFonts(const CLineFonts&) = delete;
  CLineFonts& operator=(const CLineFonts&) = delete;
  // Takes over one reference (null and stock fonts are kept alike).
  void Keep(vgr::HFONT font);
  void Release();

 private:
  std::vector<vgr::HFONT> fonts_;
};

// Appends a line with a copy of length characters of text.
void AppendTextLine(vlist::CList& lines, vgr::HFONT font, INT constant, DWORD length, const char* text);
// Frees the lines' texts and the list's elements.
void FreeTextLines(vlist::CList& lines);
// The widest line (in its font) and the sum of the lines' heights.
void MeasureTextLines(vlist::CList& lines, INT& width, INT& height);

// "= font ;": the font of the lines that follow, kept in fonts.
bool ReadFontEntry(qk_vinst::CInstrument& instrument, DWORD high, char* err, vgr::HFONT& font,
                   CLineFonts& fonts);
// "= text ;" (a literal of at most 255 characters or a string constant):
// appends a line in the font given.
bool ReadTextEntry(qk_vinst::CInstrument& instrument, DWORD high, char* err, vlist::CList& lines,
                   vgr::HFONT font);
// The inside of a text list after its word: ";", then `font` and `text`
// entries up to the closing word and its ";"; other identifiers are passed
// over. A token that is no identifier fails with "Očekáván identifikátor".
bool ReadTextListBlock(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* endWord,
                       vlist::CList& lines, vgr::HFONT& font, CLineFonts& fonts);

// A block of named colours after its word: ";", then `name = colour ;`
// entries up to the closing word and its ";". A word that is not one of
// the count names fails with "Neznámé klíčové slovo".
bool ReadColorBlock(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* const* names,
                    DWORD count, DWORD* colors, const char* endWord);
// "= word ;" where the word must be one of the count words: its index.
// Not an identifier: "Očekáván identifikátor"; another word: "Neznámé
// klíčové slovo".
bool ReadChoiceEntry(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* const* words,
                     DWORD count, DWORD& choice);
// The next token must be an identifier: read into word (false with
// "Očekáván identifikátor" otherwise).
bool ReadWord(qk_vinst::CInstrument& instrument, DWORD high, char* err, char (&word)[kWordHigh + 1]);
// Copies a message record into the caller's buffer; false.
bool Refuse(DWORD high, char* err, DWORD textHigh, const char* text);

// The index of a colour name among count names (exact comparison), -1.
INT ColorIndex(const char* const* names, DWORD count, DWORD nameHigh, const char* name);

// A colour entry by name in the normal or the blink block: stored (an
// unknown name stores nothing), or its colour (kNoColor for an unknown
// name).
void SetNamedColor(const char* const* names, DWORD count, DWORD* colors, DWORD* blinkColors, DWORD nameHigh,
                   const char* name, bool blink, DWORD color);
DWORD GetNamedColor(const char* const* names, DWORD count, const DWORD* colors, const DWORD* blinkColors,
                    DWORD nameHigh, const char* name, bool blink);

// Looks up an event procedure by its signature (strict matching): its id,
// or -1 when the application has none.
INT EventId(qk_vinst::CInstrument& instrument, const char* signature);
// Calls an event procedure (id -1: nothing) with its arguments; a failure
// is a run-time error of the application with the instrument's name.
void CallEvent(qk_vinst::CInstrument& instrument, INT id, qk_def::TValue* arguments);

// Evaluates a blinking condition: TRUE registers blinking at the rate,
// FALSE forgets it, another result changes nothing.
void ApplyBlinkCondition(qk_vinst::CInstrument& instrument, qk_expr::TExprTreeRecord* condition, DWORD rate);

// Lists an event procedure to the development environment: with
// dpEvents, when the application defines it (implemented) or when all
// are asked for (dpUnimplementedEvents).
void DescribeEvent(qk_desc::CProcedureEnumerator* enumerator, DWORD flags, INT id, const char* signature,
                   const char* names);
// The highest index of a text for the description kit (0 for an empty one).
DWORD TextHigh(const char* text);
// Describes the lines of a text list as items of the group part (one item
// with kEmptyItemAttributes when there are none); current is set to each
// line while its item is described.
void DescribeLineItems(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* enumerator,
                       vlist::CList& lines, DWORD itemPart, vlist::CListElem*& current);
// The entries of one line: its font and its text (the default font and
// an empty text, undefined, without a line).
void DescribeLine(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* enumerator,
                  vlist::CListElem* line);

// GetInstrumentInfo's answer with a file name: the name (at most 259
// characters, and never more than the buffer of capacity bytes that
// begins at out holds with its terminator); false for a capacity of 0.
bool CopyFileNameInfo(const char* name, DWORD capacity, BYTE& out);

}  // namespace vi_indic
