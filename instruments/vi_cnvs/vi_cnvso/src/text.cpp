// Text objects: the statement with its constant and live expressions and
// its font, the zoomed font and the hidden state, bounds from the text's
// measures, hits, the one handle, painting (plain or through the glyph
// mask) and the rows.
#include "vi_cnvso/text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/tree.h"
#include "qk_tool/fonts.h"
#include "qk_tool/literals.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/complex_fill.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vfontenum.h"
#include "views/vstream.h"
#include "views/vtape.h"

namespace vi_cnvso {

namespace {

// Stands in for an empty text while the owner is not running, so that the object still has a
// visible area to point at.
const char* const kPlaceholder = "Text";
const char* const kExpectedConstantText = "Očekáván konstantní výraz."_cz;
const char* const kBadFont = "Špatný font"_cz;
const char* const kFontWord = "font";
const char* const kExpectedTextBrace = "Očekáváno }"_cz;
// Row i describes Position[i]; DescribeProperties and SetProperty pass the two arrays side by side
// with the count 2, so their order must stay the same.
const TParamRow kTextRows[2] = {
    {kRowX, "Pozice x", "X-ová pozice počátku textu"_cz},
    {kRowY, "Pozice y", "Y-ová pozice počátku textu"_cz},
};
// Characters of a written text parameter and font text.
constexpr DWORD kSourceTextHigh = 4191;
constexpr INT kTextIndent = 2;

// The average character width of the font, as the display measures it.
INT AverageWidth(vgr::HFONT font) {
  vgr::TFontParams params;
  vgr::GetFontParams(font, params);
  return params.AveCharWidth;
}

// Cuts towards zero for both signs: -13 at zoom 0.5 is -6.5 and becomes -6. A small enough product
// becomes 0, which SetZoom and Scale each handle.
INT Truncated(double v) { return INT(std::trunc(v)); }

// Compares by length and bytes, so a zero byte inside a string does not end the comparison. A null
// value counts as the empty string.
bool LiteralIs(const vdstr::TDStringA* value, const std::string& literal) {
  const char* chars = "";
  DWORD length = 0;
  if (value) utilkit::DStrGet(value, chars, length);
  return length == literal.size() && (length == 0 || std::memcmp(chars, literal.data(), length) == 0);
}

}  // namespace

CDrawText::CDrawText() {
  Kind = kObjectText;
  Style = kStyleText;
  Flags |= kObjectDragCreate;
  Font = vgr::DefaultFont();
  // Has to be set before SetFont, which hands the unchanged zoom to SetZoom; without the flag
  // SetZoom could return early and make no font.
  FontStale = true;
  SetFont(vgr::DefaultFont());
  Hidden = false;
}

// System fonts are shared and must not be released; any other handle belongs to this object. Font
// is left on the default font, so it never keeps a released handle.
void CDrawText::DropFont() {
  if (!vgr::IsSystemFont(Font)) vgr::ReleaseFont(Font);
  Font = vgr::DefaultFont();
}

// The expressions are released through Owner, so that happens before the base's Done. Text is
// cleared after it is freed, so a second call does not free it again.
void CDrawText::Done() {
  ReleaseParams(Position, 2);
  if (Owner && Owner->Expressions) {
    Owner->Expressions->Release(ConstantExpression);
    Owner->Expressions->Release(LiveExpression);
  }
  if (Text) rtbase::StorageFree(Text);
  Text = nullptr;
  DropFont();
  CDrawObject::Done();
}

// A missing Text gives "" and length 0, so callers can hand the pair to memcpy or SetText without
// a test of their own.
const char* CDrawText::GetText(DWORD& length) const {
  const char* chars = "";
  length = 0;
  if (Text) utilkit::DStrGet(Text, chars, length);
  return chars && length ? chars : "";
}

void CDrawText::SetText(DWORD count, const char* text) { utilkit::DStrAssignChars(Text, text, count); }

// Chooses what is painted: the object's own text, nothing if that is empty while the owner runs,
// otherwise the placeholder.
const char* CDrawText::ShownText(DWORD& length) const {
  const char* text = GetText(length);
  if (length > 0) return text;
  if (OwnerRunning()) return "";
  length = DWORD(std::strlen(kPlaceholder));
  return kPlaceholder;
}

// Measures in the current, possibly zoomed, Font. An empty text reports the placeholder's width
// even while the owner runs; CalcBounds uses the flag to turn that into 0.
INT CDrawText::ShownWidth(bool& placeholder) const {
  DWORD length = 0;
  const char* text = GetText(length);
  placeholder = length == 0;
  if (!placeholder) return vgr::GetTextW2(Font, length, text);
  return vgr::GetTextW(Font, DWORD(std::strlen(kPlaceholder)), kPlaceholder);
}

// Sets the unzoomed values only. The Screen values, which painting and hit tests use, follow at
// the next CalcScreenCoords.
void CDrawText::SetOrigin(const TDrawPoint& p) {
  Position[0].Value = p.x;
  Position[1].Value = p.y;
  InvalidateBounds();
}

// Works from the Screen values and the current Font, so both must be up to date first. A text
// measured as 40 by 12 gets bounds of 41 by 13; an empty one gets width 0 while the owner runs, or
// the placeholder's plain width otherwise, and keeps its height in both cases.
void CDrawText::CalcBounds() {
  bool placeholder = false;
  INT width = ShownWidth(placeholder);
  if (!placeholder)
    width += 1;
  else if (OwnerRunning())
    width = 0;
  Bounds = {Position[0].Screen, Position[1].Screen, width, vgr::GetTextD(Font) + 1};
  Flags &= ~kObjectBoundsStale;
}

// Takes over the handle: unless it is a system font, SetZoom or DropFont releases it later.
// FontHeight and FontWidth keep the unzoomed measures, because SetZoom may replace the font itself
// by a zoomed one.
void CDrawText::SetFont(vgr::HFONT font) {
  if (!vgr::IsSystemFont(Font)) {
    vgr::ReleaseFont(Font);
    Font = vgr::DefaultFont();
    FontStale = true;
  }
  vgr::TFontInfoEx info;
  if (vgr::GetFontInfoEx(font, info)) {
    FontHeight = info.Height;
    FontWidth = info.Width;
    // A width of 0 would stay 0 at every zoom, so the measured average width takes its place as
    // the base for zooming.
    ZoomWidth = FontWidth != 0 ? FontWidth : AverageWidth(font);
  }
  // Must precede SetZoom, which reads the face and the other attributes from Font and releases it
  // when it makes the zoomed one.
  Font = font;
  SetZoom(ZoomX, ZoomY);
}

// Builds the zoomed font from the stored unzoomed measures, not from the size of the current font,
// so rounding does not pile up: a height of -13 becomes -6 at zoom 0.5 and is exactly -13 again at
// 1. The base's SetZoom is called on every path, and only after the old zoom has been compared.
void CDrawText::SetZoom(float zoomX, float zoomY) {
  if (zoomX == ZoomX && zoomY == ZoomY && !FontStale) return CDrawObject::SetZoom(zoomX, zoomY);
  vgr::TFontInfoEx info;
  if (vgr::GetFontInfoEx(Font, info)) {
    FontStale = false;
    // At 1:1 the width is FontWidth itself, so a width of 0 is kept instead of the measured
    // average.
    if (zoomX == 1.0f && zoomY == 1.0f) {
      info.Height = FontHeight;
      info.Width = FontWidth;
    } else {
      info.Height = Truncated(double(FontHeight) * zoomY);
      info.Width = Truncated(double(ZoomWidth) * zoomX);
    }
    // A height of 13 at zoom 0.05 is 0.65 and is cut to 0. No font is made then; the old one stays
    // as the source of the face for the next zoom, and Hidden keeps the painting methods from
    // using it.
    if (info.Height == 0) {
      Hidden = true;
    } else {
      vgr::HFONT zoomed = vgr::GetFontEx2(info, vgr::GetResolution());
      if (!vgr::IsSystemFont(Font)) vgr::ReleaseFont(Font);
      Font = zoomed;
      Hidden = false;
    }
  } else {
    FontStale = false;
  }
  CDrawObject::SetZoom(zoomX, zoomY);
}

// Brings the Screen values, the font and the bounds to 1:1, then puts the former zoom factors
// back. Until the next zoom change, ZoomX and ZoomY therefore need not match the size of Font.
void CDrawText::ResetScreenCoords() {
  const float zoomX = ZoomX, zoomY = ZoomY;
  for (TCoordParam& p : Position) p.Screen = p.Value;
  SetZoom(1.0f, 1.0f);
  // Repeated after SetZoom so that CalcBounds surely starts from the unzoomed position.
  for (TCoordParam& p : Position) p.Screen = p.Value;
  CalcBounds();
  ZoomX = zoomX;
  ZoomY = zoomY;
}

// The bounds are taken from the Screen values, so they come last.
void CDrawText::CalcScreenCoords() {
  Position[0].Screen = ZoomValue(Position[0].Value, ZoomX);
  Position[1].Screen = ZoomValue(Position[1].Value, ZoomY);
  CalcBounds();
}

// Changes the stored position and font size for good, unlike SetZoom, which only derives screen
// values from them.
void CDrawText::Scale(float factorX, float factorY) {
  Position[0].Value = ZoomValue(Position[0].Value, factorX);
  Position[1].Value = ZoomValue(Position[1].Value, factorY);
  FontHeight = Truncated(double(FontHeight) * factorY);
  // A height of 0 would make SetZoom hide the text at every zoom. So -3 scaled by 0.2 is cut from
  // -0.6 to 0 and then becomes -1, the smallest size.
  if (FontHeight == 0) FontHeight = -1;
  vgr::TFontInfoEx info;
  if (vgr::GetFontInfoEx(Font, info)) {
    info.Height = FontHeight;
    // With width 0 the temporary font gets the width that goes with the new height. Its average
    // width becomes the base for zooming, and the font is released at once.
    info.Width = 0;
    vgr::HFONT measure = vgr::GetFontEx2(info, vgr::GetResolution());
    ZoomWidth = AverageWidth(measure);
    vgr::ReleaseFont(measure);
  }
  FontWidth = 0;
  // The zoom itself has not changed, so only this flag makes SetZoom build a new font.
  FontStale = true;
  SetZoom(ZoomX, ZoomY);
  CDrawObject::Scale(factorX, factorY);
}

// Reads the name block, x, y, the constant text, an optional live expression and "font = ...", in
// the order WriteSource writes them. Broken syntax ends the reading with false, while a text that
// is not constant or a missing brace is only recorded as a compile error and reading goes on.
bool CDrawText::ReadSource(DWORD high, char* err) {
  if (!Owner || !Owner->Expressions || !ReadNameBlock(high, err)) return false;
  // From here on the former font is gone, even if a later part cannot be read.
  DropFont();
  for (TCoordParam& p : Position)
    if (!ReadCoordParam(high, err, p) || !ReadParamComma(high, err)) return false;
  // The text: a constant string expression.
  Owner->Expressions->Release(ConstantExpression);
  Owner->Expressions->Release(LiveExpression);
  // Together with the two releases above this lets a repeated read start empty, so no old text
  // remains if the new expression is rejected.
  SetText(0, "");
  // A plain literal is one string token whose value the whole expression is.
  vtape::TToken first;
  std::string literal;
  // With true as the last argument the token is only looked at, and ReadExpression reads it again
  // as part of the expression.
  const bool quoted = Owner->ReadToken(high, err, first, true) && first.Kind == vtape::tkString;
  // Copied before ReadExpression moves on through the source, as it is compared with the tree's
  // value afterwards.
  if (quoted) literal.assign(first.Text, first.Length);
  // The tree belongs to this method until AddExpression accepts it; every other branch has to free
  // it.
  qk_expr::TExprTreeRecord* tree = nullptr;
  if (!Owner->ReadExpression(high, err, tree, qk_def::vtString)) return false;
  if (tree) {
    // Without a compiler nothing counts as constant, so the expression is reported and freed.
    const bool constant = Owner->PCompiler && Owner->PCompiler->IsConstantExpression(tree);
    if (!constant) {
      Owner->AddCompileError(-1, DWORD(std::strlen(kExpectedConstantText)), kExpectedConstantText);
      Owner->FreeExpression(tree);
    } else if (quoted && tree->Kind == qk_expr::etConst && tree->Value.Type == qk_def::vtString &&
               LiteralIs(tree->Value.String, literal)) {
      // A lone literal such as 'ab' is kept as plain text with no expression entry. 'ab' + 'c'
      // also starts with a string token, but its tree is not the constant ab, so it goes to the
      // next branch and WriteSource can write it back as an expression.
      SetText(DWORD(literal.size()), literal.data());
      Owner->FreeExpression(tree);
    } else if (Owner->Expressions->AddExpression(tree, ConstantExpression)) {
      qk_def::TValue v{};
      // The constant expression is evaluated just once, here; the method Evaluate later refreshes
      // only the live one.
      Owner->Expressions->Evaluate(ConstantExpression, qk_def::vtString, v);
      if (v.Type == qk_def::vtString) {
        const char* chars = "";
        DWORD length = 0;
        if (v.String) utilkit::DStrGet(v.String, chars, length);
        SetText(length, length ? chars : "");
      } else {
        Owner->AddCompileError(-1, DWORD(std::strlen(kExpectedConstantText)), kExpectedConstantText);
      }
      // Comes after SetText, because chars may point into the string that v holds.
      qk_def::DoneValue(&v);
    } else {
      Owner->FreeExpression(tree);
    }
  }
  // The live expression: ": expression" or "{ expression }".
  vtape::TToken t;
  // The first read only looks at the token, so without a live expression the comma stays in place
  // for ReadParamComma below.
  if (Owner->ReadToken(high, err, t, true) && (t.Kind == vtape::tkColon || t.Kind == vtape::tkLBrace)) {
    const bool braced = t.Kind == vtape::tkLBrace;
    Owner->ReadToken(high, err, t, false);
    if (!Owner->Expressions->ReadExpression(high, err, LiveExpression, qk_def::vtString)) return false;
    // Only the braced form has an end mark of its own; after a colon the expression simply runs up
    // to the comma.
    if (braced) {
      if (Owner->ReadToken(high, err, t, true) && t.Kind == vtape::tkRBrace)
        Owner->ReadToken(high, err, t, false);
      else
        Owner->AddCompileError(-1, DWORD(std::strlen(kExpectedTextBrace)), kExpectedTextBrace);
    }
  }
  if (!ReadParamComma(high, err)) return false;
  char word[kObjectNameHigh + 1] = "";
  if (!Owner->ReadIdentifier(high, err, kObjectNameHigh, word)) return false;
  if (std::strcmp(word, kFontWord) != 0) return FailWith(high, err, qk_err_::_Unknown_keyword);
  vgr::TFontInfoEx info;
  void* font = nullptr;
  if (!Owner->ReadEquFont(high, err, info, font)) return false;
  SetFont(font ? static_cast<vgr::HFONT>(font) : vgr::DefaultFont());
  // Has to follow SetFont, as the bounds are measured in the new font.
  CalcScreenCoords();
  return true;
}

// Writes the parts in the order ReadSource expects. A live expression is written in braces even if
// it was read after a colon.
void CDrawText::WriteSource(DWORD high, char* line, CObjectCommon* running) {
  CDrawObject::WriteSource(high, line, running);
  if (!Owner) return;
  // The fill keyword wins if its flag is set; any other look is written as outline.
  WriteObjectKeyword(high, line, "text", (Look & kLookFill) ? kLookFill : kLookOutline);
  WriteNameBlock(high, line);
  for (const TCoordParam& p : Position) {
    WriteCoordParam(high, line, p);
    AppendText(high, line, ", ");
  }
  Owner->WriteIndentedLine(high, line);
  Owner->AdjustIndent(kTextIndent);
  char buf[kSourceTextHigh + 1] = "";
  if (ConstantExpression && Owner->Expressions) {
    Owner->Expressions->GetExpressionText(ConstantExpression, kSourceTextHigh, buf);
  } else {
    DWORD length = 0;
    const char* text = GetText(length);
    // A longer text is cut to 4191 characters, which leaves the last byte of buf for the closing
    // zero.
    const DWORD n = length < kSourceTextHigh ? length : kSourceTextHigh;
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    // Inner apostrophes are doubled before the outer ones are added, otherwise the outer ones
    // would be doubled too: it's becomes 'it''s'.
    qk_tool::DoubleApostrophes(kSourceTextHigh, buf);
    rtbase::StrPrepend(kSourceTextHigh, buf, 1, "'");
    AppendText(kSourceTextHigh, buf, "' ");
  }
  if (LiveExpression && Owner->Expressions) {
    char live[kSourceTextHigh + 1] = "";
    Owner->Expressions->GetExpressionText(LiveExpression, kSourceTextHigh, live);
    AppendText(kSourceTextHigh, buf, " {");
    AppendText(kSourceTextHigh, buf, live);
    AppendText(kSourceTextHigh, buf, "}");
  }
  AppendText(kSourceTextHigh, buf, ", ");
  Owner->WriteIndentedLine(kSourceTextHigh, buf);
  char font[kSourceTextHigh + 1] = "";
  bool made = false;
  // A font with a shortcut is written from its handle. Any other is written from its attributes,
  // so that the unzoomed size can be put in first.
  if (qk_tool::IsShortcuttedFont(Font)) {
    made = qk_tool::CreateFontStringHandle(Font, false, kSourceTextHigh, font);
  } else {
    vgr::TFontInfoEx info;
    if (vgr::GetFontInfoEx(Font, info)) {
      // Font may be the zoomed one; without these two lines the current zoom would end up in the
      // source as the font's size.
      info.Height = FontHeight;
      info.Width = FontWidth;
      made = qk_tool::CreateFontStringInfo(info, vgr::GetResolution(), false, true, kSourceTextHigh, font);
    } else {
      made = qk_tool::CreateFontStringHandle(vgr::DefaultFont(), false, kSourceTextHigh, font);
    }
  }
  if (!made || !font[0]) rtbase::StrAssign(kSourceTextHigh, font, DWORD(std::strlen(kBadFont)), kBadFont);
  rtbase::StrAssign(high, line, 0, "");
  AppendText(high, line, kFontWord);
  AppendText(high, line, " = ");
  AppendText(high, line, font);
  AppendText(high, line, "; ");
  Owner->WriteIndentedLine(high, line);
  // Takes back the indent added above, so that the next object starts at the old level.
  Owner->AdjustIndent(-kTextIndent);
}

// Only the first point counts; the size of a text comes from its font, not from the dragged
// rectangle.
void CDrawText::DragCreate(const TDrawPoint& point, const TDrawPoint&) {
  Position[0].Value = point.x;
  Position[1].Value = point.y;
  InvalidateBounds();
}

void CDrawText::MoveBy(INT dx, INT dy) {
  Position[0].Value += dx;
  Position[1].Value += dy;
  InvalidateBounds();
}

// Works in screen units and in 64 bits, so that adding the width and the tolerance near the INT
// limits cannot overflow. With Screen x 100 and a width of 40, x hits from 100 - kHitTolerance to
// 141 + kHitTolerance, both ends included.
bool CDrawText::HitTest(INT x, INT y) {
  bool placeholder = false;
  const std::int64_t w = ShownWidth(placeholder), h = vgr::GetTextD(Font);
  const std::int64_t sx = Position[0].Screen, sy = Position[1].Screen;
  return sx - kHitTolerance <= x && x <= sx + w + 1 + kHitTolerance && sy - kHitTolerance <= y &&
         y <= sy + h + 1 + kHitTolerance;
}

// GrabbedHandle changes only on a hit; a miss leaves the former value.
bool CDrawText::HitHandle(INT x, INT y) {
  if (!NearTol(x, Position[0].Screen) || !NearTol(y, Position[1].Screen)) return false;
  GrabbedHandle = kHandleStart;
  return true;
}

// The one handle moves both coordinates, so it answers with both position rows.
bool CDrawText::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  if (GrabbedHandle != kHandleStart) return CDrawObject::GetHandleProperties(idX, idY, high, caption);
  idX = INT(kRowX);
  idY = INT(kRowY);
  const char* text = "Pozice textu";
  rtbase::StrAssign(high, caption, DWORD(std::strlen(text)), text);
  return true;
}

// Shows the unzoomed position, and the distance from the drag start only while the handle is held:
// from 10,20 to 15,18 it reads "x=15 y=18 ( dx=5 dy=-2 )".
void CDrawText::GetStatusText(DWORD high, char* text) {
  if (GrabbedHandle != kHandleStart && GrabbedHandle != kNoHandle) return CDrawObject::GetStatusText(high, text);
  char buf[120];
  // Two 32-bit numbers take at most 27 characters here, so n stays well inside the buffer and the
  // next write can continue at buf + n.
  const int n = std::snprintf(buf, sizeof buf, "x=%d y=%d", int(Position[0].Value), int(Position[1].Value));
  if (GrabbedHandle == kHandleStart)
    std::snprintf(buf + n, sizeof buf - n, " ( dx=%lld dy=%lld )", (long long)Position[0].Value - DragStartX,
                  (long long)Position[1].Value - DragStartY);
  rtbase::StrAssign(high, text, DWORD(std::strlen(buf)), buf);
}

// Draws the box in screen units, one unit larger than the measured text, like the bounds of a
// non-empty text.
void CDrawText::DrawDragOutline() {
  if (Hidden) return;
  bool placeholder = false;
  const INT w = ShownWidth(placeholder), h = vgr::GetTextD(Font);
  DrawXorOutline([&] {
    vgr::SetGCFont(Font);
    vgr::Box(Position[0].Screen, Position[1].Screen, w + 1, h + 1);
  });
}

void CDrawText::DrawHandles() {
  SetInvertMode(true);
  if (Flags & kObjectHandleCircle)
    vgr::Circle(Position[0].Screen, Position[1].Screen, 2);
  else
    DrawHandleSquare(Position[0].Screen, Position[1].Screen);
  SetInvertMode(false);
}

// Refreshes the position and the live text, and recalculates the screen values only if something
// changed. The result is true only for a real change, not for each forced evaluation.
bool CDrawText::Evaluate(bool force) {
  if (!Owner) return false;
  bool changed = CDrawObject::Evaluate(force);
  if (!Owner->Expressions) return false;
  // The call stands before "|| changed", so the position is evaluated even if the base has already
  // reported a change.
  changed = EvaluatePointParams(Position, Owner->Expressions, force) || changed;
  if (LiveExpression) {
    // Forcing discards the stored result of the expression, except for an entry marked Keep.
    if (force && !LiveExpression->Keep) LiveExpression->Valid = 0;
    qk_def::TValue v{};
    Owner->Expressions->Evaluate(LiveExpression, qk_def::vtString, v);
    if (v.Type == qk_def::vtString) {
      const char* chars = "";
      DWORD length = 0, current = 0;
      if (v.String) utilkit::DStrGet(v.String, chars, length);
      const char* text = GetText(current);
      // Only a different length or different bytes replace the text, so an expression that yields
      // the same string reports no change. The comparison is skipped at length 0.
      if (length != current || (length && std::memcmp(chars, text, length) != 0)) {
        SetText(length, length ? chars : "");
        changed = true;
      }
    }
    qk_def::DoneValue(&v);
  }
  if (changed) {
    InvalidateBounds();
    CalcScreenCoords();
  }
  return changed;
}

// Paints nothing if the mode lacks the shown flag or has the skip flag, if the zoomed font has no
// height, or if there is no text. The former write mode is put back at the end.
void CDrawText::Paint(DWORD mode) {
  if (!(mode & kPaintShown) || (mode & kPaintSkip) || Hidden) return;
  DWORD length = 0;
  const char* text = ShownText(length);
  if (length == 0) return;
  const std::uint32_t previous = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::SetGCFont(Font);
  // A complex fill cannot be drawn as plain text output, so it is painted through a mask of the
  // glyphs.
  if ((Look & kLookFill) && Attributes && Attributes->HasComplexFill())
    PaintComplexFill(mode | kFillThroughMask);
  else
    vgr::OutTextXY2(Position[0].Screen, Position[1].Screen, length, text);
  vgr::SetGCWriteMode(previous);
}

// Uses the same text, font and position as the plain branch of Paint, so the mask covers the same
// glyphs. The write mode is left to the caller.
void CDrawText::PaintMask() {
  if (Hidden) return;
  DWORD length = 0;
  const char* text = ShownText(length);
  vgr::SetGCFont(Font);
  vgr::OutTextXY2(Position[0].Screen, Position[1].Screen, length, text);
}

// Keeps unzoomed values, as GetStatusText subtracts them from the unzoomed position.
void CDrawText::SaveDragStart() {
  DragStartX = Position[0].Value;
  DragStartY = Position[1].Value;
}

// Completes the base's copy with the position, references to the expressions, a font and the text.
// The screen values are calculated last, since the bounds need the font and the text.
CDrawObject* CDrawText::Clone() {
  auto* clone = static_cast<CDrawText*>(CDrawObject::Clone());
  if (!clone) return nullptr;
  CopyParamsTo(clone->Position, Position, 2);
  if (Owner && Owner->Expressions) {
    clone->ConstantExpression = Owner->Expressions->CloneReference(ConstantExpression);
    clone->LiveExpression = Owner->Expressions->CloneReference(LiveExpression);
  }
  // Lets go of the font the clone already holds before it gets the one it will keep.
  clone->DropFont();
  vgr::TFontInfoEx info;
  // A system font can be shared. Any other is made anew, so that each object releases a handle of
  // its own.
  if (vgr::IsSystemFont(Font))
    clone->Font = Font;
  else if (vgr::GetFontInfoEx(Font, info))
    clone->Font = vgr::GetFontEx2(info, vgr::GetResolution());
  // The measures are copied directly instead of calling SetFont, which would take the size of the
  // zoomed font for the unzoomed one.
  clone->FontHeight = FontHeight;
  clone->FontWidth = FontWidth;
  clone->ZoomWidth = ZoomWidth;
  clone->Hidden = Hidden;
  DWORD length = 0;
  const char* text = GetText(length);
  clone->SetText(length, text);
  clone->CalcScreenCoords();
  return clone;
}

// Checks the expressions that are evaluated again later. The constant one is not among them, and a
// missing live expression passes.
bool CDrawText::CheckExpressions(DWORD context) {
  if (!CDrawObject::CheckExpressions(context) || !CheckParamExpressions(Position, 2, context)) return false;
  return !LiveExpression || !Owner || !Owner->Expressions ||
         Owner->Expressions->CheckExpression(LiveExpression, context);
}

void CDrawText::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  if (!sink) return;
  if (level == kLevelGeometry) return DescribeParamRows(sink, kTextRows, Position, 2);
  if (level != kLevelTop) return;
  CDrawObject::DescribeProperties(level, sink);
  TPropertyValue value;
  value.Kind = kValueTextParam;
  // The row gets the object's own string and entries, not copies. SetProperty relies on this and
  // treats an equal pointer as unchanged.
  value.String = Text;
  value.ConstantExpression = ConstantExpression;
  value.LiveExpression = LiveExpression;
  sink->AddRow(kRowText, kValueTextParam, &value, 0, 4, "Text", 4, "Text");
  TPropertyValue font;
  font.Kind = kValueFont;
  vgr::GetFontInfoEx(Font, font.FontInfo);
  // The info comes from the zoomed font, so its size is replaced by the unzoomed one before it is
  // shown.
  font.FontInfo.Height = FontHeight;
  font.FontInfo.Width = FontWidth;
  const char* hint = "Nastavení písma textu"_cz;
  sink->AddRow(kRowFont, kValueFont, &font, 0, 4, "Font", DWORD(std::strlen(hint)), hint);
  DescribeGeometryHeader(sink);
}

// Takes over the string and the expressions of a text value. What the value brings back unchanged
// is neither released nor freed, and the former ones are let go only if they differ.
bool CDrawText::SetProperty(DWORD rowId, TPropertyValue* value) {
  if (CDrawObject::SetProperty(rowId, value)) return true;
  if (!value) return false;
  if (rowId == kRowText && value->Kind == kValueTextParam) {
    if (Owner && Owner->Expressions) {
      if (value->ConstantExpression != ConstantExpression) Owner->Expressions->Release(ConstantExpression);
      if (value->LiveExpression != LiveExpression) Owner->Expressions->Release(LiveExpression);
    }
    ConstantExpression = value->ConstantExpression;
    LiveExpression = value->LiveExpression;
    if (value->String != Text) {
      if (Text) rtbase::StorageFree(Text);
      Text = value->String;
    }
    // The value must not keep what the object now owns, or it could be freed twice.
    value->String = nullptr;
    value->ConstantExpression = value->LiveExpression = nullptr;
  } else if (rowId == kRowFont && value->Kind == kValueFont) {
    vgr::HFONT font = vgr::GetFontEx2(value->FontInfo, vgr::GetResolution());
    SetFont(font ? font : vgr::DefaultFont());
  } else {
    return SetParamRow(kTextRows, Position, 2, rowId, value);
  }
  InvalidateBounds();
  CalcScreenCoords();
  return true;
}

// --- The stream ----------------------------------------------------------------------------------

namespace {

// The font record: 28 bytes of measures and flags, then the face name as a
// string and the extra word (32-byte form), or the face in 32 bytes and the
// extra word after it (64-byte form of the other versions).
constexpr std::uint32_t kFontFixedSize = 28;
constexpr std::uint32_t kFaceFieldSize = 32;

// The short form belongs to the current and later versions, and to one single version besides
// them.
bool ShortFontForm(DWORD version) { return version >= kVersionCurrent || version == kVersionShortFont; }

// Stores the lowest byte first, whatever the byte order of the machine. A height of -13 is written
// as F3 FF FF FF, and GetWord with the cast to INT gives -13 back.
void PutWord(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = std::uint8_t(v >> (8 * i));
}
std::uint32_t GetWord(const std::uint8_t* at) {
  return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// Offsets and flag order must match UnpackFont exactly; they are the layout of the stored record.
void PackFont(const vgr::TFontInfoEx& f, std::uint8_t (&b)[kFontFixedSize]) {
  PutWord(b, std::uint32_t(f.Height));
  PutWord(b + 4, std::uint32_t(f.Width));
  PutWord(b + 8, std::uint32_t(f.Escapement));
  PutWord(b + 12, std::uint32_t(f.Orientation));
  PutWord(b + 16, std::uint32_t(f.Weight));
  const std::uint8_t flags[8] = {f.Italic,        f.Underline,     f.StrikeOut, f.CharSet,
                                 f.OutPrecision,  f.ClipPrecision, f.Quality,   f.PitchAndFamily};
  std::memcpy(b + 20, flags, 8);
}

void UnpackFont(const std::uint8_t (&b)[kFontFixedSize], vgr::TFontInfoEx& f) {
  f.Height = INT(GetWord(b));
  f.Width = INT(GetWord(b + 4));
  f.Escapement = INT(GetWord(b + 8));
  f.Orientation = INT(GetWord(b + 12));
  f.Weight = INT(GetWord(b + 16));
  f.Italic = b[20];
  f.Underline = b[21];
  f.StrikeOut = b[22];
  f.CharSet = b[23];
  f.OutPrecision = b[24];
  f.ClipPrecision = b[25];
  f.Quality = b[26];
  f.PitchAndFamily = b[27];
}

}  // namespace

// Writes the short font form, and the order of the parts must match ReadStream. The constant
// expression itself is not written, only the current text.
bool CDrawText::WriteStream(vstream::CStream& stream) {
  if (!CDrawObject::WriteStream(stream) || !WriteCoordRecords(stream, Position, 2)) return false;
  vgr::TFontInfoEx info;
  // With no info available an empty record is written, so that the following parts keep their
  // place.
  if (!vgr::GetFontInfoEx(Font, info)) info = vgr::TFontInfoEx{};
  // The stored size is the unzoomed one, so the zoom at the time of writing does not matter.
  info.Height = FontHeight;
  info.Width = FontWidth;
  std::uint8_t fixed[kFontFixedSize];
  PackFont(info, fixed);
  stream.WrBin(kFontFixedSize, fixed, kFontFixedSize);
  // ReadStream reads this word as extra and passes it to GetFontEx2 as the resolution.
  stream.WrCard32(std::uint32_t(vgr::GetResolution()));
  if (stream.IOresult() != 0 || !WriteStreamString(stream, kFaceNameHigh, info.FaceName)) return false;
  char text[kTextHigh + 1];
  DWORD length = 0;
  const char* chars = GetText(length);
  const DWORD n = length < kTextHigh ? length : kTextHigh;
  std::memcpy(text, chars, n);
  text[n] = '\0';
  if (!WriteStreamString(stream, kTextHigh, text)) return false;
  if (!ExpressionsBound()) {
    // The two zero words hold the place of the reference, where an unbound ReadStream expects a
    // flags word and a string.
    stream.WrCard32(0);
    stream.WrCard32(0);
    return stream.IOresult() == 0;
  }
  return Owner->Expressions->WriteReference(stream, LiveExpression, 0, vi_cnvse::kModeBound);
}

// Reads the parts in the order of WriteStream, with the older font layouts besides. A short or
// failed read returns false and leaves the object partly filled. At the end the bounds are only
// marked stale; the screen values are not calculated here.
bool CDrawText::ReadStream(vstream::CStream& stream, DWORD version) {
  if (!CDrawObject::ReadStream(stream, version) || !ReadCoordRecords(stream, version, Position, 2)) return false;
  DropFont();
  std::uint8_t fixed[kFontFixedSize];
  if (stream.RdBin(kFontFixedSize, fixed, kFontFixedSize) != kFontFixedSize) return false;
  vgr::TFontInfoEx info;
  UnpackFont(fixed, info);
  DWORD extra = 0;
  if (ShortFontForm(version)) {
    if (!ReadStreamWord(stream, extra) || !ReadStreamString(stream, version, kFaceNameHigh, info.FaceName)) return false;
  } else {
    char face[kFaceFieldSize];
    if (stream.RdBin(kFaceFieldSize, face, kFaceFieldSize) != kFaceFieldSize || !ReadStreamWord(stream, extra))
      return false;
    // Copies no more than the smaller of the two sizes. The stored face may fill its field without
    // a closing zero, so one is set in the last place.
    std::memcpy(info.FaceName, face, sizeof info.FaceName < kFaceFieldSize ? sizeof info.FaceName : kFaceFieldSize);
    info.FaceName[sizeof info.FaceName - 1] = '\0';
  }
  vgr::HFONT font = vgr::GetFontEx2(info, INT(extra));
  SetFont(font ? font : vgr::DefaultFont());
  char text[kTextHigh + 1] = "";
  if (!ReadStreamString(stream, version, kTextHigh, text)) return false;
  SetText(DWORD(std::strlen(text)), text);
  vi_cnvse::TExprEntry* live = nullptr;
  DWORD flags = 0;
  const DWORD mode = ExpressionsBound() ? vi_cnvse::kModeBound : vi_cnvse::kModeUnbound;
  if (Owner && Owner->Expressions) Owner->Expressions->Release(LiveExpression);
  if (mode == vi_cnvse::kModeBound) {
    if (!Owner->Expressions->ReadReference(stream, version, live, flags, mode)) return false;
  } else {
    // Older versions have no flags word, so reading one there would shift everything after it. An
    // unbound object skips the string and ends with no live expression.
    if (version >= kVersionFlagsWord && !ReadStreamWord(stream, flags)) return false;
    if (!SkipStreamString(stream)) return false;
  }
  LiveExpression = live;
  InvalidateBounds();
  return true;
}

}  // namespace vi_cnvso
