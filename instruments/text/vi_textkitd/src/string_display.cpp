// The string display (vi_textkitd/string_display.h): reset, the section,
// handing on and painting, colours, blinking, its procedures and its
// description.
#include "vi_textkitd/string_display.h"

#include <cstdlib>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_textkitd/module.h"

namespace vi_textkitd {

using namespace qk::literals;
using vi_textkit::TextHigh;

namespace {

// The position in the table is the method id: Invoke uses the same number to pick from
// kProcedureColors. Id 1 is prSetPaperColor, "SetPaperColor#bbb" and tcPaper. A new procedure
// therefore needs an enumerator and an entry in both tables, all at the same position.
struct TProcedure {
  const char* Signature;
};
constexpr TProcedure kProcedures[kDisplayProcedures] = {
    {"SetTextColor#bbb"}, {"SetPaperColor#bbb"}, {"SetTopShadowColor#bbb"}, {"SetBottomShadowColor#bbb"}};
constexpr char kColorNames[] = "Red Green Blue";
// Positions of the arguments in Invoke; they follow the order of the names in kColorNames.
enum : DWORD { argRed = 0, argGreen, argBlue };
// The colour each procedure sets.
constexpr DWORD kProcedureColors[kDisplayProcedures] = {vi_textkit::tcInk, vi_textkit::tcPaper,
                                                        vi_textkit::tcTopShadow, vi_textkit::tcBottomShadow};

constexpr char kwInitValue[] = "init_value";
constexpr char kwJustify[] = "justify";
constexpr char kwFrame[] = "frame";
constexpr char kwTextShift[] = "text_shift";
constexpr char kwColors[] = "colors";
constexpr char kwEndColors[] = "end_colors";
constexpr char kwBlinkColors[] = "blink_colors";
constexpr char kwEndBlinkColors[] = "end_blink_colors";
constexpr char kwBlink[] = "blink";
constexpr char kwExpression[] = "expression";
// The index of a word is the value stored in Justify, so the order must match jsLeft, jsRight,
// jsCenter and also kJustifyChoices, which the description uses.
const char* const kJustifyWords[] = {"left", "right", "center"};

const char* const kHintExpression = "Výraz, který je přístrojem vyhodnocován"_cz;
const char* const kHintBlink = "Podmínka pro blikání"_cz;
const char* const kHintBlinkRate = "Frekvence blikání"_cz;
const char* const kHintFrame = "Výška rámečku"_cz;
const char* const kHintFont = "Specifikace fontu"_cz;
const char* const kHintJustify = "Umístění textu"_cz;
const char* const kHintTextShift = "Vertikální posun textu"_cz;
constexpr std::uint64_t kExpressionAttributes = 0x172000;

// The fresh normal context: shared context 16 with the default font; the
// blink one the same with paper and ink exchanged.
vgr::TGContext FreshContext() {
  vgr::TGContext gc;
  // The shared context is copied, so this display's colour changes stay its own. Without a shared
  // context the default-constructed one is used.
  if (const vgr::TGContext* shared = qk_tool::GetPQKGContext(kDisplayContext); shared != nullptr) gc = *shared;
  gc.Font = vgr::DefaultFont();
  gc.Flags = 0;
  return gc;
}

// The values are read from normal and not from gc, whose PaperColor is already overwritten when
// the ink is set. Black text on white becomes white text on black; InkColor follows TextColor, and
// the font and shadows are carried over.
vgr::TGContext Exchanged(const vgr::TGContext& normal) {
  vgr::TGContext gc = normal;
  gc.PaperColor = normal.TextColor;
  gc.TextColor = normal.PaperColor;
  gc.InkColor = normal.PaperColor;
  return gc;
}

}  // namespace

CStringDisplay::CStringDisplay() {
  SystemEvents = kDisplaySystemEvents;
  SystemMethods = kDisplaySystemMethods;
  // The view paints through this pointer, which refers to a member of the object. Blink later
  // switches it between the two contexts.
  PGContext = &NormalContext;
  Rect.w = kDefaultWidth;
  Rect.h = kDefaultHeight;
  Reset();
}

// Releases a font that is still owned at the end. Reset sets the pointer to null after its own
// release, so the same font is not released twice.
CStringDisplay::~CStringDisplay() {
  if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
}

// Brings every setting of the section back to its default, for the constructor, for Done and for
// ReadSelf before it reads a new section. PGContext is left alone, so the context in force stays
// in force with fresh colours.
void CStringDisplay::Reset() {
  if (Expression != nullptr) FreeExpression(Expression);
  if (OutputIndex != nullptr) FreeExpression(OutputIndex);
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  Output = qk_expr::kEmptyReference;
  BlinkRate = kDefaultBlinkRate;
  // Both contexts go back to the default font before the owned font is released below; in the
  // opposite order they would for a moment name a released font.
  NormalContext = FreshContext();
  BlinkContext = Exchanged(NormalContext);
  if (ownedFont_ != nullptr) {
    vgr::ReleaseFont(ownedFont_);
    ownedFont_ = nullptr;
  }
  Text[0] = '\0';
  TextConst = qk_vinst::kLiteralConst;
  Justify = jsRight;
  Frame = kDefaultFrame;
  FrameConst = qk_vinst::kLiteralConst;
  TextShift = 0;
  TextShiftConst = qk_vinst::kLiteralConst;
  Events.Clear();
}

void CStringDisplay::Done() {
  Reset();
  CInstrument::Done();
}

// The array is indexed by the tc constants, which lets reading, describing and querying colours
// share one layout. Ink is taken from TextColor; SetContextColor keeps InkColor equal to it.
void CStringDisplay::ContextColors(const vgr::TGContext& gc, DWORD (&colors)[vi_textkit::kDisplayColors]) {
  colors[vi_textkit::tcTopShadow] = gc.TShadow;
  colors[vi_textkit::tcBottomShadow] = gc.BShadow;
  colors[vi_textkit::tcInk] = gc.TextColor;
  colors[vi_textkit::tcPaper] = gc.PaperColor;
}

// The counterpart of ContextColors for a single colour. Every index without a case of its own
// lands on the paper colour, so callers must pass one below kDisplayColors.
void CStringDisplay::SetContextColor(vgr::TGContext& gc, DWORD index, DWORD color) {
  switch (index) {
    case vi_textkit::tcTopShadow:
      gc.TShadow = color;
      break;
    case vi_textkit::tcBottomShadow:
      gc.BShadow = color;
      break;
    case vi_textkit::tcInk:
      gc.TextColor = color;
      // Ink lives in two fields, and both have to change together, or text and lines drawn with
      // the context would differ in colour.
      gc.InkColor = color;
      break;
    default:
      gc.PaperColor = color;
      break;
  }
  // The alternative shadow colours are derived from the context, so they are brought up to date
  // after each change.
  vgr::UpdateShadowAltColors(&gc);
}

// --- Reading the section ----------------------------------------------------------------

bool CStringDisplay::ReadSelf(DWORD high, char* err) {
  // The base reads its part first; if it refuses, the display's previous settings are still in
  // place because Reset has not run yet.
  if (!CInstrument::ReadSelf(high, err)) return false;
  Reset();
  // A section without a position entry keeps this default rectangle.
  readRect_ = {kDefaultX, kDefaultY, kDefaultWidth, kDefaultHeight};
  bool rectRead = false;
  for (;;) {
    char word[vi_textkit::kWordHigh + 1] = "";
    const vi_textkit::TNextWord next = vi_textkit::ReadNextWord(*this, high, err, word);
    if (next == vi_textkit::TNextWord::Failed) return false;
    if (next == vi_textkit::TNextWord::End) break;
    if (!ReadEntry(high, err, word, rectRead)) return false;
  }
  // The adjustment to the origin is made on a copy, so readRect_ keeps the numbers as the section
  // gave them.
  view::TRect rect = readRect_;
  AdjustRectToOrigin(rect);
  NewRect(rect);
  // Resolving waits until the whole section has been read, so the place of an event entry within
  // it does not matter.
  Events.Resolve(*this);
  return true;
}

// The order of the tests decides what a word means: position, then system keywords, then the
// display's own keywords. Whatever remains is taken as the name of a data element, so an element
// named like a keyword cannot be reached in this form.
bool CStringDisplay::ReadEntry(DWORD high, char* err, const char* word, bool& rectRead) {
  if (std::strcmp(word, qk_keyw::kwPOSITION) == 0) {
    rectRead = true;
    return ReadEquRectangle(high, err, readRect_.x, readRect_.y, readRect_.w, readRect_.h);
  }
  DWORD id = 0;
  if (IsSystemKeyword(vi_textkit::kWordHigh, word, id)) return ReadSystemKeyword(high, err, id);
  if (std::strcmp(word, kwInitValue) == 0)
    return ReadEqu(high, err) && ReadString(high, err, true, vi_textkit::kTextHigh - 1, Text, TextConst) &&
           ReadSemicolon(high, err);
  if (std::strcmp(word, kwJustify) == 0) {
    if (!ReadEqu(high, err)) return false;
    char choice[vi_textkit::kWordHigh + 1] = "";
    if (vi_textkit::ReadNextWord(*this, high, err, choice) != vi_textkit::TNextWord::Word) return false;
    // The search yields the index that is stored: "center" passes 0 and 1 and stops at 2, which is
    // jsCenter. An unknown word stops at 3, the size of the table, and is refused before Justify
    // changes.
    DWORD i = 0;
    while (i < std::size(kJustifyWords) && std::strcmp(choice, kJustifyWords[i]) != 0) ++i;
    if (i == std::size(kJustifyWords)) return vi_textkit::RefuseUnknownKeyword(high, err);
    Justify = i;
    return ReadSemicolon(high, err);
  }
  // The sign carries meaning: PaintView draws a raised frame for a positive number, a sunken one
  // for a negative number and a plain rectangle for 0.
  if (std::strcmp(word, kwFrame) == 0)
    return ReadEqu(high, err) && ReadInteger(high, err, true, Frame, FrameConst) && ReadSemicolon(high, err);
  if (std::strcmp(word, kwTextShift) == 0)
    return ReadEqu(high, err) && ReadInteger(high, err, true, TextShift, TextShiftConst) && ReadSemicolon(high, err);
  if (std::strcmp(word, qk_keyw::kwBLINK_RATE) == 0) return ReadEquBlinkRate(high, err, BlinkRate);
  if (std::strcmp(word, kwColors) == 0 || std::strcmp(word, kwBlinkColors) == 0) {
    // The word is known to be one of two here, so its first letter is enough to tell blink_colors
    // from colors.
    const bool blink = word[0] == 'b';
    vgr::TGContext& gc = blink ? BlinkContext : NormalContext;
    DWORD colors[vi_textkit::kDisplayColors];
    // The array starts with the context's present colours, so whatever ReadColorBlock leaves alone
    // is written back unchanged. The context itself is written only after the whole block was read
    // without failure.
    ContextColors(gc, colors);
    if (!vi_textkit::ReadColorBlock(*this, high, err, vi_textkit::kDisplayColors, colors,
                                    blink ? kwEndBlinkColors : kwEndColors))
      return false;
    for (DWORD i = 0; i < vi_textkit::kDisplayColors; ++i) SetContextColor(gc, i, colors[i]);
    // Both contexts' shadows follow.
    vgr::UpdateShadowAltColors(&NormalContext);
    vgr::UpdateShadowAltColors(&BlinkContext);
    return true;
  }
  if (std::strcmp(word, qk_keyw::kwFONT) == 0) {
    vgr::TFontInfoEx info;
    void* read = nullptr;
    const bool ok = ReadEquFont(high, err, info, read);
    // A font that was created is taken over even when the entry then fails, because from here on
    // only ownedFont_ can release it. A second font entry replaces the first, which is released.
    // Both contexts use the one handle, so it has a single owner and must not be released per
    // context.
    if (read != nullptr) {
      if (ownedFont_ != nullptr) vgr::ReleaseFont(ownedFont_);
      ownedFont_ = static_cast<vgr::HFONT>(read);
      NormalContext.Font = BlinkContext.Font = ownedFont_;
    }
    return ok;
  }
  if (std::strcmp(word, kwExpression) == 0) {
    // Expression is also filled by the form that starts with an element name, so this refuses both
    // a second expression entry and one that follows an element entry.
    if (Expression != nullptr) return vi_textkit::RefuseRedefined(high, err);
    return ReadEquExpression(high, err, Expression, qk_def::vtString);
  }
  if (std::strcmp(word, kwBlink) == 0) {
    if (BlinkExpr != nullptr) return vi_textkit::RefuseRedefined(high, err);
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  const DWORD wordHigh = rtbase::StrLength(vi_textkit::kWordHigh, word);
  // With an expression already present, a further element name is a redefinition, and any other
  // word is an unknown identifier.
  if (Expression != nullptr) {
    if (CheckDataElementName2(wordHigh, word)) return vi_textkit::RefuseRedefined(high, err);
    return vi_textkit::RefuseUnknownIdentifier(high, err);
  }
  // The element's type is looked at before its expression is read.
  DWORD type = 0;
  // This reference serves only the check; Output is filled by the call below. A failed check does
  // not end the entry here: the mismatch is reported only for an element that was found with
  // another type, and otherwise ReadDataElementEquExpression gives the answer.
  qk_expr::TDELongHandle checked = qk_expr::kEmptyReference;
  if (CheckDataElementName(high, err, wordHigh, word, qk_vinst::kAccessWrite, checked, type) &&
      type != qk_def::vtString)
    return vi_textkit::Refuse(high, err, qk_err::High(qk_err_::_Type_mismatch), qk_err_::_Type_mismatch);
  return ReadDataElementEquExpression(high, err, wordHigh, word, Output, Expression, OutputIndex, type);
}

// --- Handing on, activation, painting ---------------------------------------------------------

void CStringDisplay::SetTextValue(qk_def::TValue& value, bool setOutput, bool ignored, bool callProcedures) {
  (void)ignored;
  // Other types stop before HandOn, so neither the procedures nor the output element see them.
  if (value.Type != qk_def::vtString) return;
  // Text must still hold the old value during this call, which is why TakeText follows later. The
  // receivers are switched off and passed as null, since this display hands its value to none.
  vi_textkit::HandOn(*this, Events, value, Text, setOutput, false, callProcedures, Output, OutputIndex, nullptr);
  // If "12" arrives twice, the second one is still handed on above, but the view is not repainted.
  // The comparison comes after HandOn, so it uses the value as the procedures left it.
  if (!vi_textkit::DiffersFrom(value, Text)) return;
  vi_textkit::TakeText(value, Text);
  InvalidateView();
}

void CStringDisplay::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                        bool callProcedures) {
  // SetTextValue takes a reference it may change, while the caller's value is constant; hence the
  // copy, which is released here afterwards.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  SetTextValue(copy, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&copy);
}

void CStringDisplay::InstrumentGetValue(qk_def::TValue* out) {
  qk_def::SetValueString(out, vi_textkit::kTextHigh, Text);
}

// True exactly when Action has an expression of its own to evaluate. Without either one, the text
// changes only through InstrumentSetValue.
bool CStringDisplay::NeedsTiming() { return Expression != nullptr || BlinkExpr != nullptr; }

void CStringDisplay::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Expression != nullptr) {
    qk_def::TValue v{};
    EvaluateExpression(Expression, qk_def::vtString, v);
    // The type is noted before DoneValue releases the value, because it is needed afterwards. The
    // release happens for every result, string or not.
    const bool isString = v.Type == qk_def::vtString;
    if (isString) SetTextValue(v, true, true, true);
    qk_def::DoneValue(&v);
    // A result that is no string leaves the previous text standing and ends this activation before
    // the blink condition is looked at.
    if (!isString) return;
  }
  vi_textkit::ApplyBlink(*this, BlinkExpr, BlinkRate);
}

void CStringDisplay::Blink(bool on) {
  // The context is switched before the base and the repaint, so the next painting already uses the
  // new colours.
  PGContext = on ? &BlinkContext : &NormalContext;
  CInstrument::Blink(on);
  InvalidateView();
}

// Draws the frame over the full rectangle and then the text. With width 200, frame 2 and a text 50
// wide, left starts at 2 + 2 = 4, centre at 100 - 25 = 75 and right at 200 - 2 - 50 - 2 = 146. A
// right-justified text 300 wide starts at -104, so its end stays inside the box and its beginning
// does not.
void CStringDisplay::PaintView() {
  const INT w = Rect.w, h = Rect.h;
  if (Frame > 0)
    vgr::BorderFrame(0, 0, w, h, Frame, kRaisedFrameStyle);
  else if (Frame < 0)
    vgr::BorderFrame(0, 0, w, h, -Frame, kSunkenFrameStyle);
  else
    vgr::Rectangle(0, 0, w, h);
  const vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // The text is measured with the context's font, or with the default one if the context names
  // none; the positions below depend on that measure.
  const vgr::HFONT font = gc->Font != nullptr ? gc->Font : vgr::DefaultFont();
  const INT d = vgr::GetTextD(font);
  const INT textW = vgr::GetTextW(font, vi_textkit::kTextHigh, Text);
  // A sunken frame is stored as a negative number, yet takes just as much room: -2 and 2 both keep
  // two units free.
  const INT f = std::abs(Frame);
  // Height 18 and a text height of 12 give 9 - 6 = 3; text_shift is added to that, so a negative
  // shift reduces y.
  const INT y = h / 2 - d / 2 + TextShift;
  const INT x = Justify == jsLeft ? f + kTextGap : Justify == jsCenter ? w / 2 - textW / 2 : w - f - textW - kTextGap;
  vgr::OutTextXY(x, y, vi_textkit::kTextHigh, Text);
}

// --- Colours ------------------------------------------------------------------------------------

void CStringDisplay::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  const INT i = vi_textkit::ColorIndex(vi_textkit::kDisplayColors, nameHigh, colorName);
  // An unknown name gives a negative index and changes no colour. The blink argument selects the
  // context, whichever of the two is being shown at the moment.
  if (i >= 0) SetContextColor(blink ? BlinkContext : NormalContext, DWORD(i), color);
  InvalidateView();
}

DWORD CStringDisplay::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  const INT i = vi_textkit::ColorIndex(vi_textkit::kDisplayColors, nameHigh, colorName);
  // This test must come before the array access, as a negative index would read outside colors.
  if (i < 0) return vi_textkit::kNoColor;
  DWORD colors[vi_textkit::kDisplayColors];
  ContextColors(blink ? BlinkContext : NormalContext, colors);
  return colors[i];
}

// --- Procedures --------------------------------------------------------------------------------

DWORD CStringDisplay::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                  char* declared) {
  // The base is asked first, and the table is searched only if it knows no such method. A null
  // signature ends with the base's answer.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(kProcedures, kDisplayProcedures, nameHigh, signature, sigHigh, declared);
}

bool CStringDisplay::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                            char* errText) {
  // Ids from kProcedureMethodBase upwards go to the base. The check below then keeps the remaining
  // ids inside kProcedureColors, which is indexed with methodId.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kDisplayProcedures || arguments == nullptr) return false;
  PushStackFrame(false);
  // Each component keeps only its low 8 bits, so an argument of 300 counts as 300 - 256 = 44.
  const DWORD color = vgr::MakeRGB(std::uint8_t(qk_expr::ValueToCard32(arguments[argRed])),
                                   std::uint8_t(qk_expr::ValueToCard32(arguments[argGreen])),
                                   std::uint8_t(qk_expr::ValueToCard32(arguments[argBlue])));
  // The colour goes to the context in force at the moment of the call: during the blink phase that
  // is the blink context, and the normal colours stay as they were.
  vgr::TGContext& gc = ActiveContext();
  PopStackFrame();
  SetContextColor(gc, kProcedureColors[methodId], color);
  InvalidateView();
  return true;
}

void CStringDisplay::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  Events.Describe(e, flags);
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (const TProcedure& p : kProcedures)
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(kColorNames), kColorNames);
}

// --- Description ------------------------------------------------------------------------------

void CStringDisplay::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // The defaults are built the same way Reset builds its contexts, so colours that nobody changed
  // compare equal to them. Changing how Reset makes its contexts means changing this as well.
  const vgr::TGContext fresh = FreshContext();
  DWORD defaults[vi_textkit::kDisplayColors], blinkDefaults[vi_textkit::kDisplayColors];
  ContextColors(fresh, defaults);
  ContextColors(Exchanged(fresh), blinkDefaults);
  DWORD colors[vi_textkit::kDisplayColors], blinkColors[vi_textkit::kDisplayColors];
  ContextColors(NormalContext, colors);
  ContextColors(BlinkContext, blinkColors);
  switch (part) {
    case qk_vinst::kFirstClassPart: {
      DescribeKeywordDataElementEquExpression(e, TextHigh(kwExpression), kwExpression, TextHigh(kHintExpression),
                                              kHintExpression, Output, OutputIndex, kExpressionAttributes,
                                              Expression);
      DescribeKeywordEquExpression(e, TextHigh(kwBlink), kwBlink, TextHigh(kHintBlink), kHintBlink, BlinkExpr);
      DescribeBlinkRate(e, TextHigh(kHintBlinkRate), kHintBlinkRate, BlinkRate);
      DescribeKeywordEquInteger(e, TextHigh(kwFrame), kwFrame, TextHigh(kHintFrame), kHintFrame,
                                Frame != kDefaultFrame, Frame, FrameConst);
      // The normal context alone is enough for this comparison, since ReadEntry gives both
      // contexts the same font.
      DescribeKeywordEquFont(e, TextHigh(qk_keyw::kwFONT), qk_keyw::kwFONT, TextHigh(kHintFont), kHintFont,
                             NormalContext.Font != vgr::DefaultFont(), NormalContext.Font, false, false);
      DescribeKeywordEquIdentifier(e, TextHigh(kwJustify), kwJustify, TextHigh(kHintJustify), kHintJustify,
                                   Justify != jsRight, Justify, TextHigh(kJustifyChoices), kJustifyChoices);
      DescribeKeywordEquInteger(e, TextHigh(kwTextShift), kwTextShift, TextHigh(kHintTextShift), kHintTextShift,
                                TextShift != 0, TextShift, TextShiftConst);
      vi_textkit::DescribeColorBlocks(*this, e, vi_textkit::kDisplayColors, colors, defaults, blinkColors,
                                      blinkDefaults);
      break;
    }
    case vi_textkit::kColorsPart:
      vi_textkit::DescribeColorEntries(*this, e, vi_textkit::kDisplayColors, colors, defaults);
      break;
    case vi_textkit::kBlinkColorsPart:
      vi_textkit::DescribeColorEntries(*this, e, vi_textkit::kDisplayColors, blinkColors, blinkDefaults);
      break;
    default:
      break;
  }
}

qk_vinst::CInstrument* MakeStringDisplay() {
  // Init_ goes before the constructor, because constructing runs Reset, which already asks for the
  // shared context and the default font.
  Init_();
  return new CStringDisplay;
}

}  // namespace vi_textkitd
