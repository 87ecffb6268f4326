// The skeleton every symbol class of vi_emblem is built on: a blink
// condition with two colour sets (colors, blink_colors, activeColors the
// set painting reads), appearance words chosen from fixed lists, the one
// token loop that reads a symbol's source section, the description of the
// colour blocks, colour access by name and the colour-setting procedures
// ("Set...Color#nnn", "Red Green Blue"), and the primitives the shapes
// draw with.
//
// A class describes itself with a TSymbolClass (its colour names, hints,
// defaults and procedures) and adds its own keywords through the hooks of
// ReadSelf: ReadOwnEntry (appearance words, numbers and value
// expressions, checked before "blink_rate"), ReadElementEntry (anything
// left once "blink" has been checked) and EndSection.
//
// Ownership: the symbol owns its compiled expressions (freed by
// ResetDefaults). Threads: the GUI thread. Errors: ReadSelf answers false
// with the core's message in the caller's buffer and stops at the first
// error.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "vi_frame/reading.h"
#include "views/vgr.h"

namespace vi_emblem {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// An appearance-word list: at most fourteen words of at most 31
// characters, valued by their position; List is the same words joined by
// ";".
inline constexpr DWORD kModeWordHigh = 31;
inline constexpr DWORD kMaxModeWords = 14;
struct TSymbolModeTable {
  const char* Keyword;
  const char* Hint;  // CP1250
  const char* List;
  DWORD Count;
  const char* Words[kMaxModeWords];
};

// A colour procedure: its signature and the colour of `colors` it sets.
struct TColorProcedure {
  const char* Signature;
  DWORD Color;
};

inline constexpr DWORD kMaxColors = 9;
inline constexpr DWORD kNoColor = 0xFFFFFFFF;
inline constexpr char kColorParameters[] = "Red Green Blue";

struct TSymbolClass {
  DWORD ColorCount;
  const char* const* ColorNames;
  const char* const* ColorHints;  // CP1250
  const DWORD* Defaults;
  const DWORD* BlinkDefaults;
  const TColorProcedure* Procedures;
  DWORD ProcedureCount;
};

// Settings of the constructors.
inline constexpr std::uint32_t kSymbolViewOption = 1u << 10;
inline constexpr DWORD kShapeMethods = 0x2B85;
inline constexpr DWORD kGaugeMethods = 0x2B8D;
inline constexpr DWORD kSymbolEvents = 0xFFFF1;
// The class's own description rules: the entries, the two colour blocks.
inline constexpr DWORD kOwnPart = 16;
inline constexpr DWORD kColorsPart = 17;
inline constexpr DWORD kBlinkColorsPart = 18;
inline constexpr std::uint64_t kColorsAttributes = 0x80000000ull;
inline constexpr std::uint64_t kBlinkColorsAttributes = 0x100000000ull;
inline constexpr std::uint64_t kChangedAttribute = 2;
// The stock pattern the symbols paint with (solid).
inline constexpr std::uint32_t kSolidPattern = 1;
inline constexpr DWORD kEventErrorHigh = 255;

extern const char (&htBLINK)[21];
// The output entry of the symbols that evaluate a value ("expression").
extern const char kwEXPRESSION[];
extern const char* const htEXPRESSION;
// Method ids from this one on are the base's.
inline constexpr DWORD kBaseMethods = 0x80000000;

class CSymbol : public qk_vinst::CInstrument {
 public:
  explicit CSymbol(const TSymbolClass& symbolClass);

  qk_expr::TExprTreeRecord* blink = nullptr;
  DWORD* activeColors = colors;
  DWORD colors[kMaxColors] = {};
  DWORD blink_colors[kMaxColors] = {};
  DWORD blink_rate = qk_vinst::kBlinkNormal;

  // Frees the expressions and sets every property to its class default.
  virtual void ResetDefaults();

  void Done() override;
  bool NeedsTiming() override { return blink != nullptr; }
  void Action(DWORD reasons) override;
  void Blink(bool on) override;
  void InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blinkSet, DWORD color) override;
  DWORD InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blinkSet) override;
  void DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* enumerator) override;
  DWORD GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) override;
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
              char* err) override;
  bool ReadSelf(DWORD high, char* err) override;

  // The colour set's entry of a name, or -1.
  INT ColorIndex(DWORD nameHigh, const char* name) const;

 protected:
  enum class TEntry { NotMine, Read, Failed };
  virtual TEntry ReadOwnEntry(DWORD high, char* err, const char* word);
  virtual TEntry ReadElementEntry(DWORD high, char* err, const char* word);
  // The rectangle a section without "position" leaves.
  virtual view::TRect ReadStartRect() const { return {0, 0, 0, 0}; }
  // After the last entry: applies the rectangle.
  virtual void EndSection(const view::TRect& rect) { NewRect(rect); }
  // Evaluates the blink condition: registers or forgets the blinking.
  void ApplyBlink();

  // mode = word ; of a list.
  bool ReadModeWord(DWORD high, char* err, const TSymbolModeTable& table, DWORD& value);
  void DescribeModeWord(qk_desc::CPropertiesEnumerator* e, const TSymbolModeTable& table, DWORD value);
  // The colour procedures of the class, in id order.
  void DescribeColorProcedures(qk_desc::CProcedureEnumerator* e);
  // "blink" and the blink rate of rule 16.
  void DescribeBlink(qk_desc::CPropertiesEnumerator* e);
  // The two colour rules (part 16) and their colours (parts 17 and 18).
  void DescribeColors(DWORD part, qk_desc::CPropertiesEnumerator* e);

  const TSymbolClass& class_;
};

// Drawing primitives of the shapes, in the current context's paper (fill)
// and ink (outline), not antialiased.
void EllipseFill(INT cx, INT cy, INT rx, INT ry, bool outline);
void Ellipse(INT cx, INT cy, INT rx, INT ry);
void RoundedBoxFill(INT x, INT y, INT w, INT h, INT radius, bool outline);
void RoundedBox(INT x, INT y, INT w, INT h, INT radius);
void Polygon(DWORD count, const INT* xs, const INT* ys);
// A horizontal run of pixels in a colour.
void Row(INT x1, INT x2, INT y, DWORD color);
// Narrows the rows y1 to y2 - 1 to those the current device can show, so
// that a symbol of any size paints only what is seen.
void VisibleRows(INT& y1, INT& y2);

}  // namespace vi_emblem
