// The indicator (vi_indic/indicator.h): reset, reading of its section,
// activation, realisation of a value, painting of its two looks, colours,
// blinking and its description for the development environment.
#include "vi_indic/indicator.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_main/core.h"
#include "qk_tool/instrument_views.h"
#include "qk_tool/module.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_basic/frame.h"
#include "vi_basic/shared.h"
#include "vi_basic_/icons.h"
#include "vi_basic_/strings.h"
#include "vi_indic/paint.h"
#include "views/vcont.h"
#include "views/view.h"

namespace vi_indic {

using namespace qk::literals;

// Entries 0 to 3 are the TRUE look, 4 to 7 the FALSE look, with equal values in both halves.
// FillColors and DefaultColor put window colours in place of the papers and shadows here, so of
// this table only the two inks reach the instrument.
const DWORD IndicatorColors[kIndicatorColors] = {0xBFBFBF, 0x000000, 0x7F7F7F, 0xFFFFFF,
                                                 0xBFBFBF, 0x000000, 0x7F7F7F, 0xFFFFFF};
// For the blink block FillColors replaces just the shadows, so the papers and inks of this table
// are the ones shown while the indicator blinks.
const DWORD IndicatorBlinkColors[kIndicatorColors] = {0xFFFFFF, 0x00007F, 0x00007F, 0x0000FF,
                                                      0xFFFFFF, 0x00007F, 0x00007F, 0x0000FF};
// A name's index here is the index of its entry in Colors and BlinkColors, and of its hint in
// kColorHints. A new or moved entry has to change in the enum, both tables, the hints and this
// list together.
const char* const IndicatorColorNames[kIndicatorColors] = {
    "true_paper", "true_ink", "true_tshadow", "true_bshadow",
    "false_paper", "false_ink", "false_tshadow", "false_bshadow",
};

namespace {

// The same signature serves the lookup in ReadSelf and the listing in DescribeProcedures. The
// lookup matches strictly, so changing it here cuts off the procedures applications have defined.
constexpr char kOnOutput[] = "OnOutput#l";
constexpr char kOnOutputChanged[] = "OnOutputChanged#l";
constexpr char kOutputNames[] = "Output";

// Inspector groups of the two text lists and of their lines.
constexpr DWORD kTrueTextsPart = 24;
// These numbers share one switch in DescribeProperties with kMainPart, kColorsPart and
// kBlinkColorsPart (16 to 18), so each must differ from those and from the others here.
constexpr DWORD kFalseTextsPart = 25;
constexpr DWORD kTrueLinePart = 26;
constexpr DWORD kFalseLinePart = 27;

// The hints of the colour entries, in the order of the entries.
const char* const kColorHints[kIndicatorColors] = {
    "Barva papíru pro stav TRUE"_cz,         "Barva inkoustu pro stav TRUE"_cz,
    "Barva horního stínu pro stav TRUE"_cz,  "Barva dolního stínu pro stav TRUE"_cz,
    "Barva papíru pro stav FALSE"_cz,        "Barva inkoustu pro stav FALSE"_cz,
    "Barva horního stínu pro stav FALSE"_cz, "Barva dolního stínu pro stav FALSE"_cz,
};

// The colour block of the library's table with the window colours: the
// papers take the face colour, the top shadows the light and the bottom
// shadows the dark frame colour.
void FillColors(DWORD* block, const DWORD* table) {
  // The whole table goes in first; the window colours then overwrite single entries, so the copy
  // cannot come later.
  std::copy(table, table + kIndicatorColors, block);
  // look takes the values 0 and 4, so entries 2 and 3, then 6 and 7 are replaced.
  for (DWORD look = 0; look < kIndicatorColors; look += kLookColors) {
    block[look + icTShadow] = vi_basic::GetWinLightFrameColor();
    block[look + icBShadow] = vi_basic::GetWinDarkFrameColor();
  }
  // The table is recognised by its address, not its contents: a copy of IndicatorColors passed
  // here would keep its own papers.
  if (table == IndicatorColors) {
    block[icTruePaper] = vi_basic::GetWinFaceColor();
    block[icFalsePaper] = vi_basic::GetWinFaceColor();
  }
}

// The inspector's default of a colour entry: the window colours, the
// table's ink. The blink block's papers show the face colour too.
DWORD DefaultColor(DWORD entry, const DWORD* table) {
  // The remainder drops the look: entry 6 gives 2, the top shadow, and entry 5 gives 1, the ink,
  // which is read from table[5].
  switch (entry % kLookColors) {
    case icPaper:
      return vi_basic::GetWinFaceColor();
    case icTShadow:
      return vi_basic::GetWinLightFrameColor();
    case icBShadow:
      return vi_basic::GetWinDarkFrameColor();
    default:
      return table[entry];
  }
}

}  // namespace

CIndicator::CIndicator() {
  // Added to the options the base has set, while the events and methods below replace the base's
  // values.
  InstrumentOptions |= kIndicatorInstrumentOptions;
  SystemEvents = kIndicatorSystemEvents;
  SystemMethods = kIndicatorSystemMethods;
  INT w = 0, h = 0;
  // The size of the FALSE bulb, because a new indicator starts in state FALSE without lines. Rect
  // must be set before Reset, which copies it into both look sizes.
  vgr::GetIconSize(vi_basic_::PiconBulbOff, w, h);
  Rect.w = w;
  Rect.h = h;
  Reset();
}

CIndicator::~CIndicator() { Reset(); }

// Brings the indicator's own fields back to their state before reading, for the constructor,
// ReadSelf, Done and the destructor alike. A new field that owns something or is set by an entry
// belongs here too, or its value carries over into the next reading.
void CIndicator::Reset() {
  for (qk_expr::TExprTreeRecord** e : {&ValueExpr, &IndexExpr, &BlinkExpr})
    if (*e != nullptr) FreeExpression(*e);
  FreeTextLines(TrueTexts);
  FreeTextLines(FalseTexts);
  // After both lists, whose lines refer to these fonts.
  fonts_.Release();
  TrueIconFile[0] = '\0';
  FalseIconFile[0] = '\0';
  TrueIconConst = -1;
  FalseIconConst = -1;
  Output = qk_expr::kEmptyReference;
  State = 0;
  PreviousState = 0;
  // The bulbs give each look something to show and to measure when its section names neither an
  // icon nor lines.
  TrueIcon = vi_basic_::PiconBulbOn;
  FalseIcon = vi_basic_::PiconBulbOff;
  SameSize = 0;
  // The window colours are asked for again at each reset, and colours set earlier by entries or by
  // InstrumentSetColor are lost.
  FillColors(Colors, IndicatorColors);
  FillColors(BlinkColors, IndicatorBlinkColors);
  // A reset may come while the blink block is current; painting has to start again from the normal
  // one.
  CurrentColors = Colors;
  BlinkRate = qk_vinst::kBlinkNormal;
  Transparent = 0;
  // Provisional sizes from the present rectangle, which Reset leaves alone; ReadSelf measures the
  // real ones.
  TrueSize = {Rect.w, Rect.h};
  FalseSize = {Rect.w, Rect.h};
  OnOutputId = -1;
  OnOutputChangedId = -1;
}

void CIndicator::Done() {
  // The indicator's own expressions, lines and fonts go before the base ends its part.
  Reset();
  CInstrument::Done();
}

// --- Reading ---------------------------------------------------------------------------------------

bool CIndicator::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  Reset();
  // One current font for the whole section: ReadEntry gets it by reference, so a font entry,
  // inside a text list or outside, holds for the lines that follow in both looks. After "font =
  // A;" a true_text and a false_text entry both use A.
  vgr::HFONT font = vgr::DefaultFont();
  view::TRect origin{0, 0, 0, 0};
  const bool read = ReadSectionEntries(
      high, err,
      [&] {
        // The position is just remembered here, because the size is not known until the last entry
        // has been read. Without a position entry the origin stays (0, 0).
        INT x = 0, y = 0;
        if (!ReadEquPosition(high, err, x, y)) return false;
        origin = {x, y, 0, 0};
        AdjustRectToOrigin(origin);
        return true;
      },
      [&](const char* word) { return ReadEntry(high, err, word, font); });
  if (!read) return false;
  // Measured after all entries, since lines and icons may come in any order and lines take
  // precedence over an icon.
  TrueSize = LookSize(TrueTexts, TrueIcon);
  FalseSize = LookSize(FalseTexts, FalseIcon);
  // Reset has set State to 0, so the rectangle begins with the size of the FALSE look.
  NewRect({origin.x, origin.y, FalseSize.x, FalseSize.y});
  // Width and height must both agree: looks of 32 x 32 and 32 x 36 count as different, and each
  // change of state then resizes the view.
  SameSize = TrueSize.x == FalseSize.x && TrueSize.y == FalseSize.y;
  // A zoomed or maximized window would give the rectangle a size that belongs to neither look.
  WinOptions &= ~(qk_vinst::woZoom | qk_vinst::woMaximize);
  // Looked up once per reading; an id of -1 makes RealizeOutput skip that event.
  OnOutputId = EventId(*this, kOnOutput);
  OnOutputChangedId = EventId(*this, kOnOutputChanged);
  return true;
}

// Handles one entry whose first word has been read: the branch chosen reads the rest, and its
// result goes back to ReadSelf. Words are compared exactly, and one that is no keyword is tried as
// the name of a data element.
bool CIndicator::ReadEntry(DWORD high, char* err, const char* word, vgr::HFONT& font) {
  const std::string_view w(word);
  if (w == vi_basic_::kwTRANSPARENT) {
    // Two marks for two users: PaintView and ShowLook ask Transparent, the view itself has the
    // option bit.
    Transparent = 1;
    Options |= kTransparentViewOption;
    return ReadSemicolon(high, err);
  }
  if (w == vi_basic_::kwBLINK_RATE) return ReadEquBlinkRate(high, err, BlinkRate);
  if (w == vi_basic_::kwCOLORS)
    return ReadColorBlock(*this, high, err, IndicatorColorNames, kIndicatorColors, Colors, vi_basic_::kwEND_COLORS);
  if (w == vi_basic_::kwBLINK_COLORS)
    return ReadColorBlock(*this, high, err, IndicatorColorNames, kIndicatorColors, BlinkColors,
                          vi_basic_::kwEND_BLINK_COLORS);
  if (w == vi_basic_::kwTRUE_ICON || w == vi_basic_::kwFALSE_ICON) {
    const bool isTrue = w == vi_basic_::kwTRUE_ICON;
    vgr::TIconObj* icon = nullptr;
    DWORD constant = qk_vinst::kLiteralConst;
    if (!ReadEquIcon(high, err, kIconFileHigh, isTrue ? TrueIconFile : FalseIconFile, icon, constant)) return false;
    (isTrue ? TrueIconConst : FalseIconConst) = INT(constant);
    // Without an icon (one that cannot be loaded is a compile error; none
    // is loaded while only the syntax is checked) the bulb stays.
    if (icon != nullptr) (isTrue ? TrueIcon : FalseIcon) = icon;
    return true;
  }
  if (w == vi_basic_::kwTRUE_TEXT_LIST)
    return ReadTextListBlock(*this, high, err, vi_basic_::kwEND_TRUE_TEXT_LIST, TrueTexts, font, fonts_);
  if (w == vi_basic_::kwFALSE_TEXT_LIST)
    return ReadTextListBlock(*this, high, err, vi_basic_::kwEND_FALSE_TEXT_LIST, FalseTexts, font, fonts_);
  if (w == vi_basic_::kwFONT) return ReadFontEntry(*this, high, err, font, fonts_);
  if (w == vi_basic_::kwTRUE_TEXT) return ReadTextEntry(*this, high, err, TrueTexts, font);
  if (w == vi_basic_::kwFALSE_TEXT) return ReadTextEntry(*this, high, err, FalseTexts, font);
  if (w == vi_basic_::kwEXPRESSION || w == vi_basic_::kwBLINK) {
    // A reference to the field, so the tree read lands directly in ValueExpr or BlinkExpr, where
    // Reset frees it.
    qk_expr::TExprTreeRecord*& tree = w == vi_basic_::kwEXPRESSION ? ValueExpr : BlinkExpr;
    // A second entry would overwrite the pointer to the first tree. For ValueExpr this also
    // refuses an expression entry that follows the element form.
    if (tree != nullptr)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, tree, qk_def::vtBoolean);
  }
  // Last, so that a keyword wins over a data element of the same name.
  return ReadElementForm(high, err, word);
}

// element = expression ; the element receives the value shown.
bool CIndicator::ReadElementForm(DWORD high, char* err, const char* word) {
  // The entry is refused in either case; the name check only chooses the message. A data element's
  // name means a second value expression, another word is simply unknown.
  if (ValueExpr != nullptr) {
    if (CheckDataElementName2(kWordHigh, word))
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
  }
  DWORD type = 0;
  // Fills the output reference, the value tree and the index tree together. They are already in
  // the fields when the type test below refuses, so the next Reset frees them.
  if (!ReadDataElementEquExpression(high, err, kWordHigh, word, Output, ValueExpr, IndexExpr, type)) return false;
  if (type != qk_def::vtBoolean)
    return Refuse(high, err, qk_err::High(qk_err_::_Type_mismatch), qk_err_::_Type_mismatch);
  return true;
}

qk_vinst::TPoint CIndicator::LookSize(vlist::CList& lines, vgr::TIcon icon) {
  INT w = 0, h = 0;
  if (lines.IsEmpty()) {
    vgr::GetIconSize(icon, w, h);
    return {w, h};
  }
  MeasureTextLines(lines, w, h);
  return {w + kLookLinesWidthMargin, h + kLookLinesHeightMargin};
}

// --- Running ---------------------------------------------------------------------------------------

bool CIndicator::NeedsTiming() { return ValueExpr != nullptr || BlinkExpr != nullptr; }

// One round of timing: evaluate, show, then decide on blinking. An indicator with only a blink
// condition goes straight to that last step and keeps its state.
void CIndicator::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (ValueExpr != nullptr) {
    qk_def::TValue v{};
    EvaluateExpression(ValueExpr, qk_def::vtBoolean, v);
    const bool boolean = v.Type == qk_def::vtBoolean;
    // A cyclic value runs the event procedures and is written to the output each time, even when
    // it has not changed.
    if (boolean) RealizeOutput(v, true, true, true);
    qk_def::DoneValue(&v);
    // A value that is not boolean leaves the blinking as it was too.
    if (!boolean) return;
  }
  ApplyBlinkCondition(*this, BlinkExpr, BlinkRate);
}

void CIndicator::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                    bool callProcedures) {
  // The copy belongs to this method and is given back after RealizeOutput has returned.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  RealizeOutput(copy, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&copy);
}

void CIndicator::InstrumentGetValue(qk_def::TValue* out) {
  // Answers the state last shown, which differs from the value last passed in when an event
  // procedure replaced it.
  if (out != nullptr) qk_def::SetValueBoolean(out, State);
}

void CIndicator::RealizeOutput(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                               bool callProcedures) {
  (void)callReceivers;
  // The order below matters: OnOutput may replace the value, OnOutputChanged sees the replaced
  // one, and the output and the look get the final one. With State 0 and the value TRUE, an
  // OnOutput that sets its argument to FALSE leaves shown at 0: OnOutputChanged is not called,
  // FALSE is written and nothing is repainted.
  if (value.Type != qk_def::vtBoolean) return;
  // Reduced to 0 or 1 so that the comparisons with State hold.
  BYTE shown = value.Boolean ? 1 : 0;
  if (callProcedures) {
    qk_def::TValue argument{};
    qk_def::SetValueBoolean(&argument, shown);
    if (OnOutputId != -1) {
      CallEvent(*this, OnOutputId, &argument);
      // An argument left with another type is ignored and the value stays as it was.
      if (argument.Type == qk_def::vtBoolean) shown = argument.Boolean ? 1 : 0;
    }
    // State still holds the old value at this point; it is set only after the events and the
    // output.
    if (OnOutputChangedId != -1 && shown != State) {
      // Set again, as OnOutput may have left the argument with another type.
      qk_def::SetValueBoolean(&argument, shown);
      CallEvent(*this, OnOutputChangedId, &argument);
      if (argument.Type == qk_def::vtBoolean) shown = argument.Boolean ? 1 : 0;
    }
    qk_def::DoneValue(&argument);
  }
  if (setOutput) {
    qk_def::TValue out{};
    qk_def::SetValueBoolean(&out, shown);
    SetDataElement(Output, IndexExpr, out);
  }
  // Without an owner the events and the output have been served, but State stays. The same value
  // therefore counts as changed again on the next call.
  if (PVOwner == nullptr) return;
  // Set before ShowLook, which picks the size by State, as PaintView picks the look.
  State = shown;
  if (State != PreviousState) ShowLook();
  PreviousState = State;
}

// The look of the new state: in place for looks of one size, else the
// view (or its window) taken off, resized and shown again.
void CIndicator::ShowLook() {
  if (SameSize) {
    // The last argument leaves out the focus mark on this repaint.
    RepaintInPlace(*this, Transparent != 0, false);
    return;
  }
  const qk_vinst::TPoint& size = State ? TrueSize : FalseSize;
  // With moved false the two zeros are not used and the view keeps its origin.
  vi_indic::Resize(*this, false, 0, 0, size.x, size.y);
}

void CIndicator::Blink(bool on) {
  // Switched before the view is invalidated, since PaintView reads its colours through this
  // pointer. Both blocks have the same layout, so the offset of a look fits either.
  CurrentColors = on ? BlinkColors : Colors;
  CInstrument::Blink(on);
  InvalidateView();
}

void CIndicator::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  SetNamedColor(IndicatorColorNames, kIndicatorColors, Colors, BlinkColors, nameHigh, colorName, blink, color);
  // Repaints even when the name was unknown and nothing was stored.
  InvalidateView();
}

DWORD CIndicator::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return GetNamedColor(IndicatorColorNames, kIndicatorColors, Colors, BlinkColors, nameHigh, colorName, blink);
}

bool CIndicator::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  // Taken for each direction by itself: looks of 20 x 40 and 30 x 10 give a minimum of 20 x 10 and
  // a maximum of 30 x 40, neither of them the size of a look.
  minimum = {std::min(TrueSize.x, FalseSize.x), std::min(TrueSize.y, FalseSize.y)};
  maximum = {std::max(TrueSize.x, FalseSize.x), std::max(TrueSize.y, FalseSize.y)};
  return true;
}

bool CIndicator::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  if (kind != kInfoFiles) return false;
  // A look without an icon entry has an empty file name; the bulb it shows is not reported as a
  // file.
  if (index == kInfoTrueIcon) return CopyFileNameInfo(TrueIconFile, capacity, out);
  if (index == kInfoFalseIcon) return CopyFileNameInfo(FalseIconFile, capacity, out);
  return false;
}

// --- Painting --------------------------------------------------------------------------------------

void CIndicator::PaintView() {
  // Must live until the end of the method, the early return for icons included: its destructor
  // makes the shared context current again.
  CPaintContext context;
  vlist::CList& lines = State ? TrueTexts : FalseTexts;
  // The start of the look's four entries, so look[icInk] is entry 1 for TRUE and entry 5 for
  // FALSE.
  const DWORD* look = CurrentColors + (State ? 0 : kLookColors);
  // A transparent indicator still paints its background while transparency is disabled.
  const bool opaque = !Transparent || TransparencyDisabled();
  if (lines.IsEmpty()) {
    vgr::SetGCPaperColor(look[icPaper]);
    // Before the icon, which it would otherwise cover.
    if (opaque) vgr::Rectangle(0, 0, Rect.w, Rect.h);
    vgr::PutIcon(0, 0, State ? TrueIcon : FalseIcon);
    return;
  }
  vgr::SetGCPaperColor(look[icPaper]);
  vgr::SetGCTextColor(look[icInk]);
  vgr::SetGCTShadow(look[icTShadow]);
  vgr::SetGCBShadow(look[icBShadow]);
  vgr::UpdateShadowAltColors(vgr::GetPGraphicsContext());
  if (opaque) vgr::BorderFrame(0, 0, Rect.w, Rect.h, kLookFrameWidth, kOpaqueFrameStyle);
  // Each line starts below the one before by that line's own font height. Heights of 16 and 20 put
  // the lines at 2 and 18 and end at 38, which leaves 2 of the 40 that LookSize reserved.
  INT y = kLookLineY;
  for (vlist::CListElem* e = lines.first; e != nullptr; e = e->next) {
    // The cast relies on both lists holding only CTextListElem.
    auto* line = static_cast<vi_basic::CTextListElem*>(e);
    vgr::SetGCFont(line->Font);
    // The call takes the highest index of the text, not its length: 5 characters give 4. An empty
    // line passes 0, as there is no index below it.
    vgr::OutTextXY2(kLookLineX, y, line->TextSize != 0 ? line->TextSize - 1 : 0, line->Text);
    y += vgr::GetTextD(line->Font);
  }
}

// --- Description -----------------------------------------------------------------------------------

void CIndicator::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // The main part announces groups by number, and each group is then described by a call with that
  // number as part.
  switch (part) {
    case kMainPart: {
      // One entry covers both ways of giving the value: the output and its index go along with the
      // expression.
      DescribeKeywordDataElementEquExpression(e, TextHigh(vi_basic_::kwEXPRESSION), vi_basic_::kwEXPRESSION,
                                              TextHigh(vi_basic_::kwEXPRESSIONc), vi_basic_::kwEXPRESSIONc, Output,
                                              IndexExpr, kElementEntryAttributes, ValueExpr);
      DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwBLINK), vi_basic_::kwBLINK, TextHigh(vi_basic_::kwBLINKc),
                                   vi_basic_::kwBLINKc, BlinkExpr);
      DescribeBlinkRate(e, TextHigh(vi_basic_::kwBLINK_RATEc), vi_basic_::kwBLINK_RATEc, BlinkRate);
      DescribeKeywordEquIcon(e, TextHigh(vi_basic_::kwTRUE_ICON), vi_basic_::kwTRUE_ICON,
                             TextHigh(vi_basic_::kwTRUE_ICONc), vi_basic_::kwTRUE_ICONc, kIconFileHigh, TrueIconFile,
                             DWORD(TrueIconConst));
      DescribeKeywordEquIcon(e, TextHigh(vi_basic_::kwFALSE_ICON), vi_basic_::kwFALSE_ICON,
                             TextHigh(vi_basic_::kwFALSE_ICONc), vi_basic_::kwFALSE_ICONc, kIconFileHigh,
                             FalseIconFile, DWORD(FalseIconConst));
      DescribeFlag(e, TextHigh(vi_basic_::kwTRANSPARENT), vi_basic_::kwTRANSPARENT,
                   TextHigh(vi_basic_::kwTRANSPARENTc), vi_basic_::kwTRANSPARENTc, Transparent != 0);
      Rule(qk_desc::stBlock, kTrueTextsPart, TextHigh(vi_basic_::kwTRUE_TEXT_LIST), vi_basic_::kwTRUE_TEXT_LIST,
           TextHigh(vi_basic_::kwTRUE_TEXT_LISTc), vi_basic_::kwTRUE_TEXT_LISTc,
           TrueTexts.IsEmpty() ? 0 : qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stBlock, kFalseTextsPart, TextHigh(vi_basic_::kwFALSE_TEXT_LIST), vi_basic_::kwFALSE_TEXT_LIST,
           TextHigh(vi_basic_::kwFALSE_TEXT_LISTc), vi_basic_::kwFALSE_TEXT_LISTc,
           FalseTexts.IsEmpty() ? 0 : qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
      bool changed = false, blinkChanged = false;
      // One entry that differs from its default is enough to mark its block as defined.
      for (DWORD i = 0; i < kIndicatorColors; ++i) {
        changed = changed || Colors[i] != DefaultColor(i, IndicatorColors);
        blinkChanged = blinkChanged || BlinkColors[i] != DefaultColor(i, IndicatorBlinkColors);
      }
      Rule(qk_desc::stBlock, kColorsPart, TextHigh(vi_basic_::kwCOLORS), vi_basic_::kwCOLORS,
           TextHigh(kHintColors), kHintColors,
           kColorsGroupAttributes | (changed ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stBlock, kBlinkColorsPart, TextHigh(vi_basic_::kwBLINK_COLORS), vi_basic_::kwBLINK_COLORS,
           TextHigh(kHintBlinkColors), kHintBlinkColors,
           kBlinkColorsGroupAttributes | (blinkChanged ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "", nullptr,
           e);
      break;
    }
    case kColorsPart:
    case kBlinkColorsPart: {
      const bool blink = part == kBlinkColorsPart;
      const DWORD* block = blink ? BlinkColors : Colors;
      // Has to belong to the same block as the line above, or entries are compared with the wrong
      // defaults.
      const DWORD* table = blink ? IndicatorBlinkColors : IndicatorColors;
      for (DWORD i = 0; i < kIndicatorColors; ++i)
        DescribeKeywordEquColor(e, TextHigh(IndicatorColorNames[i]), IndicatorColorNames[i], TextHigh(kColorHints[i]),
                                kColorHints[i], block[i], DefaultColor(i, table));
      break;
    }
    case kTrueTextsPart:
    case kFalseTextsPart:
      // describedLine_ is set while the items are being described, and the line parts below read
      // it. They therefore have a meaning only within this call.
      describedLines_ = part == kTrueTextsPart ? &TrueTexts : &FalseTexts;
      DescribeLineItems(*this, e, *describedLines_, part == kTrueTextsPart ? kTrueLinePart : kFalseLinePart,
                        describedLine_);
      break;
    case kTrueLinePart:
    case kFalseLinePart:
      DescribeLine(*this, e, describedLine_);
      break;
    default:
      break;
  }
}

void CIndicator::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  // The base's procedures come first, then the two events; an id of -1 tells DescribeEvent that
  // the application does not define that one.
  CInstrument::DescribeProcedures(flags, e);
  DescribeEvent(e, flags, OnOutputId, kOnOutput, kOutputNames);
  DescribeEvent(e, flags, OnOutputChangedId, kOnOutputChanged, kOutputNames);
}

qk_vinst::CInstrument* MakeIndicator() {
  // Before the constructor, which already asks for the bulb icons and the window colours.
  Init_();
  return new CIndicator;
}

void Init_() {
  static int runs = 0;
  // The count goes up before vi_basic::Init_ is called, so a call that comes back here during it
  // returns at once.
  if (runs++ != 0) return;
  vi_basic::Init_();
}

}  // namespace vi_indic
