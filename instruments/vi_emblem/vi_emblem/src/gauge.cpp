// What the level gauges share (vi_emblem/gauge.h).
#include "vi_emblem/gauge.h"

#include <cmath>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_main/log.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"

namespace vi_emblem {

using namespace qk::literals;
using vi_frame::TextHigh;

namespace {

// Keeps a level gauge's value in step with its expression, its events, its output element and the
// screen. A new value enters through SetValue, which raises the events, clips to the range,
// repaints only the rows that changed and then writes the output. Reading a section fills the
// fields, and EndSection must run last to bring limits and value into the range and to look up the
// event procedures. Derived gauges supply the shape through the painting hooks, while this code
// picks the level colour and offers a shading strip for them to draw with.
const char* const kGaugeNames[kGaugeColors] = {"border_ink", "border_paper", "border_top_shadow", "border_bottom_shadow",
                                          "value",      "low_limit",    "high_limit",        "top_shadow",
                                          "bottom_shadow"};
const char* const kGaugeHints[kGaugeColors] = {
    "Inkoust pozadí"_cz,      "Papír pozadí"_cz, "Barva horního stínu okolí"_cz, "Barva dolního stínu okolí"_cz,
    "Hodnota"_cz,             "Dolní limit"_cz,  "Horní limit"_cz,               "Barva horního stínu"_cz,
    "Barva dolního stínu"_cz};
// Entries follow the order of kGaugeNames, with colours as 0x00BBGGRR: "value" is 0x00FF0000,
// blue, "low_limit" 0x00FFFF00, cyan, and "high_limit" 0x000000FF, red.
const DWORD kGaugeDefaults[kGaugeColors] = {0x00000000, 0x00BFBFBF, 0x00FFFFFF, 0x00000000, 0x00FF0000,
                                       0x00FFFF00, 0x000000FF, 0x00FFFFFF, 0x00000000};
const DWORD kGaugeBlinkDefaults[kGaugeColors] = {0x0000007F, 0x00BFBFBF, 0x00FFFFFF, 0x00000000, 0x000000FF,
                                            0x0000007F, 0x0000FFFF, 0x00FFFFFF, 0x00000000};
// The count 1 in kGaugeClass and the single entry described in DescribeProcedures both go with
// this table; a further procedure has to be added in all three places.
const TColorProcedure kGaugeProcedures[] = {{"SetNewValueColor#nnn", gcValue}};

// The position of a signature is its index in events and the number CallEvent takes, so the order
// must agree with the ev constants.
const char* const kEventSignatures[kGaugeEvents] = {"OnOutput#R",         "OnOutputChanged#R",
                                                    "OnBelowLowLimit#R",  "OnAboveHighLimit#R",
                                                    "OnBelowRange#R",     "OnAboveRange#R"};
constexpr char kOutputNames[] = "Output";


// The numbers of the section: keyword, hint, default.
struct TNumberEntry {
  const char* Keyword;
  const char* Hint;
  double Default;
};
// ReadOwnEntry and DescribeProperties pair these rows by index with local arrays of the fields, so
// reordering the rows alone would store a number in the wrong field.
const TNumberEntry kNumbers[4] = {{"range_from", "Začátek rozsahu stupnice"_cz, kDefaultFrom},
                                  {"range_to", "Konec rozsahu stupnice"_cz, kDefaultTo},
                                  {"low_limit", "Dolní limit"_cz, kDefaultLow},
                                  {"high_limit", "Horní limit"_cz, kDefaultHigh}};

// The rectangle a section without "position" leaves.
constexpr view::TRect kReadStart{10, 10, 50, 150};
constexpr INT kMaxSide = 2147483647;

// The upper bound is tested first, which matters when from lies above to: Clip(50, 100, 0) gives
// 0. A NaN fails both comparisons and comes back unchanged, so SetValue replaces it beforehand.
double Clip(double v, double from, double to) { return v > to ? to : (v < from ? from : v); }

}  // namespace

// A word's position is the number stored in content, so the words must keep the order of the cn
// constants, and the joined list must repeat them in that order.
const TSymbolModeTable kContentModes{
    "content", "Obsažnost vzhledu přístoje"_cz, "shaded;shaded_convex;flat", 3, {"shaded", "shaded_convex", "flat"}};
const TSymbolClass kGaugeClass{kGaugeColors, kGaugeNames, kGaugeHints, kGaugeDefaults, kGaugeBlinkDefaults, kGaugeProcedures, 1};

CLevelGauge::CLevelGauge(INT width, INT height) : CSymbol(kGaugeClass) {
  InstrumentOptions |= qk_vinst::ioNoTabSelect | qk_vinst::ioWritesOutputs;
  SystemMethods = kGaugeMethods;
  Rect.w = width;
  Rect.h = height;
  activeColors = colors;
  // During construction no override of a derived class is reached, so a derived gauge has to set
  // the defaults of its own fields itself.
  CLevelGauge::ResetDefaults();
}

void CLevelGauge::ResetDefaults() {
  CSymbol::ResetDefaults();
  // The pointers are cleared after freeing so that a second reset frees nothing twice. A null
  // expression also tells the reading code that no output entry has been read yet.
  for (qk_expr::TExprTreeRecord** e : {&expression, &outputIndex})
    if (*e != nullptr) FreeExpression(*e), *e = nullptr;
  outputElement = qk_expr::kEmptyReference;
  content = cnShaded;
  // Both values start equal, so a first value of 0.0 that survives clipping causes no repaint.
  value = paintedValue = 0.0;
  paintedColor = kDefaultPaintedColor;
  range_from = kDefaultFrom;
  range_to = kDefaultTo;
  low_limit = kDefaultLow;
  high_limit = kDefaultHigh;
  rangeFromConst = rangeToConst = lowLimitConst = highLimitConst = qk_vinst::kLiteralConst;
  // Until EndSection has looked up the procedures, CallEvent finds no event and returns without
  // calling anything.
  for (INT& e : events) e = kNoEvent;
}

// --- Values and events ---------------------------------------------------------------------------

void CLevelGauge::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (expression != nullptr) {
    qk_def::TValue v{};
    EvaluateExpression(expression, qk_def::vtLongReal, v);
    const bool evaluated = v.Type == qk_def::vtLongReal;
    // The value is passed on with output and procedures enabled. A result that is not vtLongReal
    // leaves the gauge as it was and also skips the blink condition for this activation; without
    // an expression, the blink condition is still evaluated.
    if (evaluated) SetValue(v, true, true, true);
    qk_def::DoneValue(&v);
    if (!evaluated) return;
  }
  ApplyBlink();
}

void CLevelGauge::CallEvent(DWORD event, double v) {
  if (events[event] == kNoEvent) return;
  qk_def::TValue argument{}, result{};
  qk_def::SetValueLongReal(&argument, v);
  char text[kEventErrorHigh + 1] = "";
  // The text buffer has one byte more than the length passed, for the terminating zero. A failed
  // call is reported under the instrument's name, and both values are released on either path.
  if (!Invoke(DWORD(events[event]), &argument, result, kEventErrorHigh, text))
    qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kEventErrorHigh, text), text);
  qk_def::DoneValue(&argument);
  qk_def::DoneValue(&result);
}

void CLevelGauge::SetValue(const qk_def::TValue& given, bool setOutput, bool, bool callProcedures) {
  if (given.Type != qk_def::vtLongReal) return;
  double v = given.LongReal;
  // A floating-point fault shows the range's start and raises no event of
  // the range.
  const bool finite = std::isfinite(v);
  if (!finite) v = range_from;
  if (callProcedures) {
    // The events run before value is assigned, so a procedure that asks for the gauge's value
    // still gets the previous one. They receive the number before clipping: with a range of 0 to
    // 100, an input of 120 reaches OnOutput and OnAboveRange as 120, while value and the output
    // element get 100.
    CallEvent(evOnOutput, v);
    if (v != value) CallEvent(evOnOutputChanged, v);
    if (value <= low_limit)
      CallEvent(evOnBelowLowLimit, v);
    else if (value >= high_limit)
      CallEvent(evOnAboveHighLimit, v);
    if (v > range_to) {
      CallEvent(evOnAboveRange, v);
      v = range_to;
    } else if (v < range_from) {
      CallEvent(evOnBelowRange, v);
      v = range_from;
    }
  }
  // Clipping is repeated here because the branch above is skipped when callProcedures is false.
  value = Clip(v, range_from, range_to);
  // Paints at once instead of waiting for PaintView. paintedValue must still hold the old value at
  // this point, since PaintLevel takes the changed band from the difference; it is updated only at
  // the end.
  if (Owner != nullptr && value != paintedValue) {
    Owner->OffXorRect(Rect);
    if (InitGC()) {
      PaintLevel(false);
      DoneGC();
    }
  }
  if (setOutput) {
    qk_def::TValue out{};
    qk_def::SetValueLongReal(&out, value);
    SetDataElement(outputElement, outputIndex, out);
    qk_def::DoneValue(&out);
  }
  paintedValue = value;
}

void CLevelGauge::InstrumentSetValue(const qk_def::TValue& v, bool setOutput, bool callReceivers,
                                     bool callProcedures) {
  qk_def::TValue copy;
  qk_def::InitValue(&copy);
  qk_def::CopyValue(&copy, v);
  SetValue(copy, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&copy);
}

void CLevelGauge::InstrumentGetValue(qk_def::TValue* out) { qk_def::SetValueLongReal(out, value); }

bool CLevelGauge::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kMinGaugeSide, kMinGaugeSide};
  maximum = {kMaxSide, kMaxSide};
  return true;
}

// --- Reading -------------------------------------------------------------------------------------

CSymbol::TEntry CLevelGauge::ReadOwnEntry(DWORD high, char* err, const char* word) {
  // The derived class is asked first, so its own words take precedence over the common ones below.
  if (const TEntry own = ReadClassWord(high, err, word); own != TEntry::NotMine) return own;
  if (std::strcmp(word, kContentModes.Keyword) == 0)
    return ReadModeWord(high, err, kContentModes, content) ? TEntry::Read : TEntry::Failed;
  double* numbers[4] = {&range_from, &range_to, &low_limit, &high_limit};
  DWORD* constants[4] = {&rangeFromConst, &rangeToConst, &lowLimitConst, &highLimitConst};
  for (DWORD i = 0; i < 4; ++i)
    if (std::strcmp(word, kNumbers[i].Keyword) == 0)
      return ReadEqu(high, err) && ReadReal(high, err, true, *numbers[i], *constants[i]) && ReadSemicolon(high, err)
                 ? TEntry::Read
                 : TEntry::Failed;
  if (std::strcmp(word, kwEXPRESSION) == 0) {
    // A second output entry is refused, because reading it would overwrite the pointer to the
    // first compiled expression, which the gauge owns.
    if (expression != nullptr) return vi_frame::RefuseRedefined(high, err), TEntry::Failed;
    return ReadEquExpression(high, err, expression, qk_def::vtLongReal) ? TEntry::Read : TEntry::Failed;
  }
  return TEntry::NotMine;
}

CSymbol::TEntry CLevelGauge::ReadElementEntry(DWORD high, char* err, const char* word) {
  const DWORD wordHigh = TextHigh(word);
  // With an output already read, a word that names a data element is a second output and is
  // refused as redefined. Any other word is left to the caller as not belonging to the gauge.
  if (expression != nullptr) {
    if (CheckDataElementName2(wordHigh, word)) return vi_frame::RefuseRedefined(high, err), TEntry::Failed;
    return TEntry::NotMine;
  }
  DWORD type = qk_vinst::kAnyType;
  if (!ReadDataElementEquExpression(high, err, wordHigh, word, outputElement, expression, outputIndex, type))
    return TEntry::Failed;
  // While the instrument is not yet ready, an element of still unknown type is let through;
  // afterwards the type must be compatible with vtLongReal.
  const bool anyWhileReading = type == qk_vinst::kAnyType && !(StateFlags & qk_vinst::sfReady);
  if (!qk_def::TypesCompatible(type, qk_def::vtLongReal) && !anyWhileReading)
    return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Type_mismatch), qk_err_::_Type_mismatch),
           TEntry::Failed;
  return TEntry::Read;
}

view::TRect CLevelGauge::ReadStartRect() const { return kReadStart; }

void CLevelGauge::EndSection(const view::TRect& read) {
  // The limits may come before the range in the section, so they are fitted only now that all
  // entries are read. With a range of 0 to 100, a low limit of -5 becomes 0 and a high limit of
  // 150 becomes 100.
  if (low_limit < range_from)
    low_limit = range_from;
  else if (low_limit > range_to)
    low_limit = range_to;
  high_limit = Clip(high_limit, range_from, range_to);
  value = Clip(value, range_from, range_to);
  view::TRect rect = read;
  AdjustRectToOrigin(rect);
  NewRect(rect);
  for (DWORD i = 0; i < kGaugeEvents; ++i) {
    char declared[kEventErrorHigh + 1] = "";
    // The lookup is strict, so a procedure counts as an event only with the exact signature. A
    // missing one is stored as kNoEvent, the mark CallEvent and DescribeProcedures test.
    const DWORD id = GetIdOfName(DWORD(std::strlen(kEventSignatures[i])), kEventSignatures[i], true, kEventErrorHigh,
                                 declared);
    events[i] = id == qk_vinst::kNoMethod ? kNoEvent : INT(id);
  }
}

// --- Describing ----------------------------------------------------------------------------------

void CLevelGauge::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (part == kOwnPart) {
    DescribeKeywordDataElementEquExpression(e, TextHigh(kwEXPRESSION), kwEXPRESSION, TextHigh(htEXPRESSION),
                                            htEXPRESSION, outputElement, outputIndex, kExpressionAttributes,
                                            expression);
    DescribeBlink(e);
    DescribeClassWord(e);
    const double numbers[4] = {range_from, range_to, low_limit, high_limit};
    const DWORD constants[4] = {rangeFromConst, rangeToConst, lowLimitConst, highLimitConst};
    for (DWORD i = 0; i < 4; ++i)
      DescribeKeywordEquReal(e, TextHigh(kNumbers[i].Keyword), kNumbers[i].Keyword, TextHigh(kNumbers[i].Hint),
                             kNumbers[i].Hint, numbers[i] != kNumbers[i].Default, numbers[i], constants[i]);
  }
  DescribeColors(part, e);
}

void CLevelGauge::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  if (e == nullptr) return;
  if (flags & qk_vinst::dpEvents)
    for (DWORD i = 0; i < kGaugeEvents; ++i) {
      const bool defined = events[i] != kNoEvent;
      // An event without a procedure is listed only on request through dpUnimplementedEvents, and
      // then marked as not defined.
      if (defined || (flags & qk_vinst::dpUnimplementedEvents))
        e->Signature(defined, qk_desc::pekEvent, TextHigh(kEventSignatures[i]), kEventSignatures[i],
                     TextHigh(kOutputNames), kOutputNames);
    }
  if (flags & qk_vinst::dpMethods)
    e->Signature(true, qk_desc::pekMethod, TextHigh(kGaugeProcedures[0].Signature), kGaugeProcedures[0].Signature,
                 TextHigh(kColorParameters), kColorParameters);
}

// --- Painting ------------------------------------------------------------------------------------

INT CLevelGauge::ScaleY(double v, INT top, INT length) const {
  // Rows count downwards, so the result is subtracted from the bottom. With top 10, length 100 and
  // a range of 0 to 200, the value 50 gives 100 / 200 * 50 = 25 rows and y = 85.
  const double span = range_to - range_from;
  // An empty range shows an empty level.
  if (!(span != 0.0) || !std::isfinite(v)) return top + length;
  const double rows = double(length) / span * (v - range_from);
  // Tested before the conversion to INT, which is undefined for a number that does not fit.
  // Results beyond one length end at the top or the bottom.
  if (!std::isfinite(rows) || rows > double(length) || rows < -double(length)) return rows > 0 ? top : top + length;
  return top + length - INT(std::trunc(rows));
}

DWORD CLevelGauge::PickLevelColor() const {
  // Both comparisons are strict: a value exactly on a limit still has the normal colour. The
  // colours come from the active set, so a switch of blink set can change the result while the
  // value stays the same.
  if (value < low_limit) return activeColors[gcLowLimit];
  if (value > high_limit) return activeColors[gcHighLimit];
  return activeColors[gcValue];
}

void CLevelGauge::UpdateLevelColor() {
  levelColor = PickLevelColor();
  colorChanged = levelColor != paintedColor ? 1 : 0;
  if (colorChanged) paintedColor = levelColor;
}

void CLevelGauge::StorePaintedColor() { paintedColor = PickLevelColor(); }

void CLevelGauge::PaintLevel(bool full) {
  UpdateLevelColor();
  // A band would leave the rest of the level in the old colour, so a colour change forces the
  // whole level to be painted.
  if (colorChanged) full = true;
  // Set before any painting hook runs, because the shading of the empty part reads this field,
  // just as the shading of the level reads levelColor.
  emptyColor = activeColors[gcBorderPaper];
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(kSolidPattern));
  if (full) {
    PaintWhole();
  } else {
    // A smaller y is a higher level. Going from y 85 to y 60 fills the band between 60 and 85, and
    // the way back empties it; if both values fall on the same row, nothing is painted.
    const INT yNew = LevelY(value), yOld = LevelY(paintedValue);
    if (yNew < yOld)
      FillBand(yNew, yOld);
    else if (yNew > yOld)
      EmptyBand(yOld, yNew);
  }
  StorePaintedColor();
}

void CLevelGauge::PaintView() {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(kSolidPattern));
  vgr::SetGCInkColor(activeColors[gcBorderInk]);
  vgr::SetGCPaperColor(activeColors[gcBorderPaper]);
  // Without transparency the whole rectangle is first covered with the paper colour. It has to
  // precede the outline and the level, which it would otherwise erase.
  if (TransparencyDisabled()) vgr::Rectangle(0, 0, Rect.w, Rect.h);
  PaintOutline();
  UpdateLevelColor();
  PaintLevel(true);
  StorePaintedColor();
}

// --- The shading strip ---------------------------------------------------------------------------

namespace {

// The three gradients of a strip of width w at x, rows h.
void ThreeGradients(const CLevelGauge& g, bool fill, INT x, INT y, INT w, INT h) {
  const DWORD* c = g.activeColors;
  // The last part takes the remainder of the division, so the strip is covered completely: a width
  // of 20 gives parts of 6, 6 and 8.
  const INT third = w / 3, last = w - 2 * third;
  DWORD from[3], to[3];
  if (fill) {
    const DWORD l = g.levelColor;
    // In each of the three variants a part starts with the colour the previous one ended with, so
    // no edge shows where they meet.
    from[0] = l, to[0] = c[gcTopShadow], from[1] = c[gcTopShadow], to[1] = l, from[2] = l, to[2] = c[gcBottomShadow];
  } else if (g.content == cnShadedConvex) {
    const DWORD e = g.emptyColor;
    from[0] = c[gcBorderBottomShadow], to[0] = e, from[1] = e, to[1] = c[gcBorderTopShadow];
    from[2] = c[gcBorderTopShadow], to[2] = e;
  } else {
    const DWORD e = g.emptyColor;
    from[0] = e, to[0] = c[gcBorderTopShadow], from[1] = c[gcBorderTopShadow], to[1] = e;
    from[2] = e, to[2] = c[gcBorderBottomShadow];
  }
  const INT xs[3] = {x, x + third, x + 2 * third};
  const INT ws[3] = {third, third, last};
  for (int i = 0; i < 3; ++i) vgr::GradientRectangle(xs[i], y, ws[i], h, from[i], to[i], false);
}

}  // namespace

CShadingStrip::CShadingStrip(const CLevelGauge& gauge, bool fill) : width_(gauge.Rect.w) {
  // Each early return leaves the strip without a destination, and Stretch then draws nothing. The
  // destructor tests every handle on its own, so a partly built strip is released too.
  if (width_ <= 0) return;
  dc_ = w32::CreateCompatibleDC(nullptr);
  bitmap_ = w32::CreateCompatibleBitmap(nullptr, width_, 1);
  if (dc_ == nullptr || bitmap_ == nullptr) return;
  old_ = w32::SelectObject(dc_, reinterpret_cast<w32::HGDIOBJ>(bitmap_));
  vgr::TImage* image = w32::GetSelectedBitmapImage(dc_);
  if (image == nullptr) return;
  vgr::InitDeviceGC(image);
  // The gradients are drawn once into a bitmap one row high; Stretch later spreads that row over
  // any height instead of computing the gradients again.
  ThreeGradients(gauge, fill, 0, 0, width_, 1);
  vgr::DoneDeviceGC();
  dest_ = w32::CreateCurrentDeviceDC();
  if (dest_ != nullptr) w32::SetStretchBltMode(dest_, w32::HALFTONE);
}

CShadingStrip::~CShadingStrip() {
  if (dest_ != nullptr) w32::DeleteDC(dest_);
  if (dc_ != nullptr) {
    // GDI does not delete a bitmap that is still selected, so the old one is selected back and the
    // device context deleted before the bitmap is.
    if (old_ != nullptr) w32::SelectObject(dc_, old_);
    w32::DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) w32::DeleteObject(reinterpret_cast<w32::HGDIOBJ>(bitmap_));
}

void CShadingStrip::Stretch(INT x, INT y, INT w, INT h) const {
  if (dest_ == nullptr || w <= 0 || h <= 0) return;
  w32::StretchBlt(dest_, x, y, w, h, dc_, 0, 0, width_, 1, w32::SRCCOPY);
}

// Draws the same gradients directly into the current context, without the bitmap.
void CShadingStrip::Gradients(const CLevelGauge& gauge, bool fill, INT x, INT y, INT w, INT h) {
  ThreeGradients(gauge, fill, x, y, w, h);
}

}  // namespace vi_emblem
