// The skeleton of the symbol classes (vi_emblem/symbol.h).
#include "vi_emblem/symbol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"

namespace vi_emblem {

using namespace qk::literals;
using vi_frame::TextHigh;

// Gives the symbol classes their common reading, describing, colour procedures and blinking, and
// the drawing primitives they paint with. ReadSelf resets the symbol, offers each word of the
// section to the derived class and to its own keywords, and finishes with EndSection. Colours live
// in two parallel sets, steady and blinking, and activeColors points at the one to paint; the
// class table supplies their names, defaults and procedures. The primitives are free functions
// that work on the current graphics context, and the filled ones take the interior from the paper
// colour and the outline from the ink.
QK_RECORD(htBLINK, "Podmínka pro blikání");
const char kwEXPRESSION[] = "expression";
const char* const htEXPRESSION = "Výraz, který je přístrojem vyhodnocován"_cz;

namespace {

constexpr char kwBLINK[] = "blink";
constexpr char kwBLINK_RATE[] = "blink_rate";
constexpr char kwEND_COLORS[] = "end_colors";
constexpr char kwEND_BLINK_COLORS[] = "end_blink_colors";

}  // namespace

CSymbol::CSymbol(const TSymbolClass& symbolClass) : class_(symbolClass) {
  Options |= kSymbolViewOption;
  SystemEvents = kSymbolEvents;
}

void CSymbol::ResetDefaults() {
  // The old expression has to be freed before the pointer is cleared, or it would be lost when a
  // symbol is read again.
  if (blink != nullptr) FreeExpression(blink);
  blink = nullptr;
  for (DWORD i = 0; i < class_.ColorCount; ++i) {
    colors[i] = class_.Defaults[i];
    blink_colors[i] = class_.BlinkDefaults[i];
  }
  blink_rate = qk_vinst::kBlinkNormal;
}

void CSymbol::Done() {
  // Frees the expression while the instrument is still intact, ahead of the base class's own Done.
  ResetDefaults();
  CInstrument::Done();
}

// Without a condition the blinking is left alone. A result that is not boolean also changes
// nothing, so the last registered state stays.
void CSymbol::ApplyBlink() {
  if (blink == nullptr) return;
  qk_def::TValue v{};
  EvaluateExpression(blink, qk_def::vtBoolean, v);
  if (v.Type == qk_def::vtBoolean) {
    if (v.Boolean)
      RegisterBlinking(blink_rate);
    else
      ForgetBlinking();
  }
  qk_def::DoneValue(&v);
}

void CSymbol::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  ApplyBlink();
}

void CSymbol::Blink(bool on) {
  // Only the pointer moves; no colours are copied. It is switched before the view is invalidated,
  // so the next painting uses the new set.
  activeColors = on ? blink_colors : colors;
  CInstrument::Blink(on);
  InvalidateView();
}

INT CSymbol::ColorIndex(DWORD nameHigh, const char* name) const {
  for (DWORD i = 0; i < class_.ColorCount; ++i)
    if (rtbase::StrCompare(nameHigh, name, TextHigh(class_.ColorNames[i]), class_.ColorNames[i]) == 0) return INT(i);
  return -1;
}

void CSymbol::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blinkSet, DWORD color) {
  const INT i = ColorIndex(nameHigh, colorName);
  // An unknown name changes no colour, though the view is invalidated all the same.
  if (i >= 0) (blinkSet ? blink_colors : colors)[i] = color;
  InvalidateView();
}

DWORD CSymbol::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blinkSet) {
  const INT i = ColorIndex(nameHigh, colorName);
  return i < 0 ? kNoColor : (blinkSet ? blink_colors : colors)[i];
}

void CSymbol::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  if (e != nullptr && (flags & qk_vinst::dpMethods)) DescribeColorProcedures(e);
}

void CSymbol::DescribeColorProcedures(qk_desc::CProcedureEnumerator* e) {
  for (DWORD i = 0; i < class_.ProcedureCount; ++i)
    e->Signature(true, qk_desc::pekMethod, TextHigh(class_.Procedures[i].Signature), class_.Procedures[i].Signature,
                 TextHigh(kColorParameters), kColorParameters);
}

DWORD CSymbol::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base class is asked first, so its methods win over a class procedure of the same
  // signature. The ids of the class procedures are plain table positions.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod) return id;
  return vi_frame::FindProcedure(class_.Procedures, class_.ProcedureCount, nameHigh, signature, sigHigh, declared);
}

bool CSymbol::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh, char* err) {
  if (err != nullptr) rtbase::StrAssign(errHigh, err, 0, "");
  // Ids from kBaseMethods up belong to CInstrument, so the class procedures must stay below that
  // bound.
  if (methodId >= kBaseMethods) return CInstrument::Invoke(methodId, arguments, result, errHigh, err);
  PushStackFrame(false);
  const bool known = methodId < class_.ProcedureCount;
  if (known) {
    // The three arguments are read without a count, so the caller has to pass all three.
    const DWORD red = qk_expr::ValueToCard32(arguments[0]);
    const DWORD green = qk_expr::ValueToCard32(arguments[1]);
    const DWORD blue = qk_expr::ValueToCard32(arguments[2]);
    // The components pass as the framework's colour maker takes them.
    colors[class_.Procedures[methodId].Color] =
        vgr::MakeRGB(std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue));
    InvalidateView();
  }
  // Reached for known and unknown ids alike, which keeps the frames balanced.
  PopStackFrame();
  return known;
}

// --- Reading -----------------------------------------------------------------------------------

CSymbol::TEntry CSymbol::ReadOwnEntry(DWORD, char*, const char*) { return TEntry::NotMine; }

CSymbol::TEntry CSymbol::ReadElementEntry(DWORD, char*, const char*) { return TEntry::NotMine; }

bool CSymbol::ReadModeWord(DWORD high, char* err, const TSymbolModeTable& table, DWORD& value) {
  if (!ReadEqu(high, err)) return false;
  char word[vi_frame::kWordHigh + 1] = "";
  if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
  for (DWORD i = 0; i < table.Count; ++i)
    if (std::strncmp(word, table.Words[i], kModeWordHigh) == 0) {
      // The position in the table is the mode. An unknown word leaves the value as it was.
      value = i;
      return ReadSemicolon(high, err);
    }
  return vi_frame::RefuseUnknownKeyword(high, err);
}

namespace {

// colors ... end_colors; into a set.
bool ReadColorBlock(CSymbol& s, DWORD high, char* err, DWORD* set, const char* endWord) {
  // Entries may come in any order, and a colour that is not named keeps the default that ReadSelf
  // has just set.
  if (!s.ReadBlockStart(high, err)) return false;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(s, high, err, word)) return false;
    // The end word is tested before the colour names, so no colour can bear that name.
    if (std::strcmp(word, endWord) == 0) return s.ReadSemicolon(high, err);
    const INT i = s.ColorIndex(TextHigh(word), word);
    if (i < 0) return vi_frame::RefuseUnknownKeyword(high, err);
    if (!s.ReadEquColor(high, err, set[i])) return false;
  }
}

}  // namespace

bool CSymbol::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Makes left-out entries take their defaults, and clears the blink expression so that the
  // redefinition test below sees only this section.
  ResetDefaults();
  // The position is collected here and handed over by EndSection, so it can stand anywhere in the
  // section and has no effect if reading fails.
  view::TRect rect = ReadStartRect();
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    const vi_frame::TNextWord next = vi_frame::ReadNextWord(*this, high, err, word);
    if (next == vi_frame::TNextWord::Failed) return false;
    if (next == vi_frame::TNextWord::End) break;
    DWORD id = 0;
    bool ok = true;
    if (std::strcmp(word, qk_keyw::kwPOSITION) == 0) {
      ok = ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h);
    } else if (IsSystemKeyword(vi_frame::kWordHigh, word, id)) {
      ok = ReadSystemKeyword(high, err, id);
    } else if (const TEntry own = ReadOwnEntry(high, err, word); own != TEntry::NotMine) {
      ok = own == TEntry::Read;
    } else if (std::strcmp(word, kwBLINK_RATE) == 0) {
      ok = ReadEquBlinkRate(high, err, blink_rate);
    } else if (std::strcmp(word, qk_keyw::kwCOLORS) == 0) {
      ok = ReadColorBlock(*this, high, err, colors, kwEND_COLORS);
    } else if (std::strcmp(word, qk_keyw::kwBLINK_COLORS) == 0) {
      ok = ReadColorBlock(*this, high, err, blink_colors, kwEND_BLINK_COLORS);
    } else if (std::strcmp(word, kwBLINK) == 0) {
      if (blink != nullptr) return vi_frame::RefuseRedefined(high, err);
      ok = ReadEquExpression(high, err, blink, qk_def::vtBoolean);
    } else if (const TEntry element = ReadElementEntry(high, err, word); element != TEntry::NotMine) {
      ok = element == TEntry::Read;
    } else {
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
    if (!ok) return false;
  }
  // Reached only when the whole section was read without error.
  EndSection(rect);
  return true;
}

// --- Describing ------------------------------------------------------------------------------

void CSymbol::DescribeModeWord(qk_desc::CPropertiesEnumerator* e, const TSymbolModeTable& table, DWORD value) {
  // Mode 0 is what the symbols reset to, so the flag is true only for a mode that differs from the
  // default.
  DescribeKeywordEquIdentifier(e, TextHigh(table.Keyword), table.Keyword, TextHigh(table.Hint), table.Hint, value != 0,
                               value, TextHigh(table.List), table.List);
}

void CSymbol::DescribeBlink(qk_desc::CPropertiesEnumerator* e) {
  DescribeKeywordEquExpression(e, TextHigh(kwBLINK), kwBLINK, TextHigh(htBLINK), htBLINK, blink);
  DescribeBlinkRate(e, 0, "", blink_rate);
}

// Works in two stages: the own part announces the two colour blocks, and a later call with the
// part of one block lists its colours. Other parts add nothing.
void CSymbol::DescribeColors(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  const DWORD n = class_.ColorCount;
  if (part == kOwnPart) {
    bool changed = false, blinkChanged = false;
    for (DWORD i = 0; i < n; ++i) {
      // One differing colour is enough to mark the whole block as changed.
      changed = changed || colors[i] != class_.Defaults[i];
      blinkChanged = blinkChanged || blink_colors[i] != class_.BlinkDefaults[i];
    }
    Rule(qk_desc::stBlock, kColorsPart, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS,
         TextHigh(qk_msg_::_Color_settings), qk_msg_::_Color_settings,
         kColorsAttributes | (changed ? kChangedAttribute : 0), qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stBlock, kBlinkColorsPart, TextHigh(qk_keyw::kwBLINK_COLORS), qk_keyw::kwBLINK_COLORS,
         TextHigh(qk_msg_::_Blink_color_settings), qk_msg_::_Blink_color_settings,
         kBlinkColorsAttributes | (blinkChanged ? kChangedAttribute : 0), qk_desc::eaNone, 0, "", nullptr, e);
    return;
  }
  if (part != kColorsPart && part != kBlinkColorsPart) return;
  const DWORD* set = part == kColorsPart ? colors : blink_colors;
  const DWORD* defaults = part == kColorsPart ? class_.Defaults : class_.BlinkDefaults;
  for (DWORD i = 0; i < n; ++i)
    DescribeKeywordEquColor(e, TextHigh(class_.ColorNames[i]), class_.ColorNames[i], TextHigh(class_.ColorHints[i]),
                            class_.ColorHints[i], set[i], defaults[i]);
}

// --- Primitives --------------------------------------------------------------------------------

void Row(INT x1, INT x2, INT y, DWORD color) {
  // The ink stays at this colour, which is why the filling functions save the ink and put it back.
  vgr::SetGCInkColor(color);
  vgr::Line(x1, y, x2, y);
}

// Cuts a range of rows to the visible part. The end is exclusive while GetMaxY is the last row
// itself, hence the 1. A range wholly outside comes back with its end at or before its start, and
// the loops then draw nothing.
void VisibleRows(INT& y1, INT& y2) {
  y1 = std::max(y1, vgr::GetMinY());
  y2 = std::min(y2, vgr::GetMaxY() + 1);
}

namespace {

// Half the width of row dy (from the centre) of an ellipse.
INT EllipseHalfWidth(INT rx, INT ry, INT dy) {
  // A flat ellipse is one row of full width; the test also keeps the division below from dividing
  // by zero.
  if (ry <= 0) return rx;
  // With rx 8, ry 2 and dy 1 this is 0.75, whose root gives 6.9, cut to 6. Rounding may push it
  // below zero at the rim, so that case is caught before the root.
  const double t = 1.0 - double(dy) * double(dy) / (double(ry) * double(ry));
  return t <= 0.0 ? 0 : INT(double(rx) * std::sqrt(t));
}

// The inset of row y of a rounded box from its sides.
INT CornerInset(INT y, INT h, INT r) {
  // Counts how far the row reaches into the top or bottom corner. With h 20 and r 5, row 0 gives 5
  // and an inset of 5, row 4 gives 1 and an inset of 1, and rows 5 to 14 have none.
  const INT fromEdge = y < r ? r - y : (y > h - 1 - r ? y - (h - 1 - r) : 0);
  if (fromEdge <= 0) return 0;
  return r - INT(std::sqrt(double(r) * r - double(fromEdge) * fromEdge));
}

// Limits the radius to half the shorter side so that opposite corners cannot overlap: a box of 10
// by 6 with radius 5 gets 3. A negative radius becomes 0.
INT CornerRadius(INT w, INT h, INT radius) { return std::max(0, std::min({radius, w / 2, h / 2})); }

}  // namespace

void EllipseFill(INT cx, INT cy, INT rx, INT ry, bool outline) {
  // Read before the rows are drawn, because Row replaces the ink with the paper colour.
  const DWORD ink = vgr::GetGCInkColor();
  const DWORD paper = vgr::GetGCPaperColor();
  INT top = cy - ry, end = cy + ry + 1;
  VisibleRows(top, end);
  for (INT y = top; y < end; ++y) {
    const INT half = EllipseHalfWidth(rx, ry, y - cy);
    Row(cx - half, cx + half, y, paper);
  }
  vgr::SetGCInkColor(ink);
  if (outline) Ellipse(cx, cy, rx, ry);
}

// Start and end point are the same, which makes the arc a full ellipse.
void Ellipse(INT cx, INT cy, INT rx, INT ry) { vgr::Arc(cx, cy, rx, ry, cx + rx, cy, cx + rx, cy); }

void RoundedBoxFill(INT x, INT y, INT w, INT h, INT radius, bool outline) {
  const DWORD ink = vgr::GetGCInkColor();
  const DWORD paper = vgr::GetGCPaperColor();
  const INT r = CornerRadius(w, h, radius);
  INT top = y, end = y + h;
  VisibleRows(top, end);
  // Counts from the top of the box and not from the visible top, since CornerInset needs the
  // distance to the box's own edges.
  for (INT row = top - y; row < end - y; ++row) {
    const INT inset = CornerInset(row, h, r);
    Row(x + inset, x + w - 1 - inset, y + row, paper);
  }
  vgr::SetGCInkColor(ink);
  // The original radius is passed on; RoundedBox limits it in the same way, so fill and outline
  // agree.
  if (outline) RoundedBox(x, y, w, h, radius);
}

void RoundedBox(INT x, INT y, INT w, INT h, INT radius) {
  const INT r = CornerRadius(w, h, radius);
  // The last column and row inside the box: a width of 10 at x 0 ends at 9.
  const INT right = x + w - 1, bottom = y + h - 1;
  // Square corners need only the four sides, so the arcs are left out.
  if (r == 0) {
    for (auto [x1, y1, x2, y2] : {std::array<INT, 4>{x, y, right, y}, {right, y, right, bottom},
                                  {right, bottom, x, bottom}, {x, bottom, x, y}})
      vgr::Line(x1, y1, x2, y2);
    return;
  }
  // The sides stop a radius short of each corner, where the arcs take over.
  vgr::Line(x + r, y, right - r, y);
  vgr::Line(x + r, bottom, right - r, bottom);
  vgr::Line(x, y + r, x, bottom - r);
  vgr::Line(right, y + r, right, bottom - r);
  // The corners, a quarter each, counter-clockwise.
  vgr::Arc(right - r, y + r, r, r, right, y + r, right - r, y);
  vgr::Arc(x + r, y + r, r, r, x + r, y, x, y + r);
  vgr::Arc(x + r, bottom - r, r, r, x, bottom - r, x + r, bottom);
  vgr::Arc(right - r, bottom - r, r, r, right - r, bottom, right, bottom - r);
}

void Polygon(DWORD count, const INT* xs, const INT* ys) {
  for (DWORD i = 0; i < count; ++i) {
    // Wraps round to close the figure: with three points, point 2 is joined to point 0. A count of
    // 0 never enters the loop, so the remainder is never taken by zero.
    const DWORD j = (i + 1) % count;
    vgr::Line(xs[i], ys[i], xs[j], ys[j]);
  }
}

}  // namespace vi_emblem
