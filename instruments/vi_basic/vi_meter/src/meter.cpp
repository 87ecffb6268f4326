// The meter (vi_meter/meter.h): its tables, construction and reset, the
// reading of its section, the value road with its events, the procedures,
// colours and blinking, the mode menu, the limit editing of the boxes and
// the palette variants. Layout and painting are in meter_paint.cpp.
#include "vi_meter/meter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_main/log.h"
#include "qk_serv/run_messages.h"
#include "qk_vinst/error_record.h"
#include "qk_tool/sourcetext.h"
#include "qk_vinst/methods.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_basic/shared.h"
#include "vi_basic_/strings.h"
#include "vi_indic/lines.h"
#include "views/vcore.h"
#include "views/vmenu.h"
#include "views/view.h"

namespace vi_meter {

// --- Tables ----------------------------------------------------------------------------------

const char ModeStringArray[kModeCount][kModeNameHigh + 1] = {
    "pointer",      "digital",    "dot_digital", "vertical_bar",    "horizontal_bar",
    "text_display", "flow_graph", "sweep_graph", "line_flow_graph", "double_graph",
};
// Entry i is the number of the mode named by entry i of ModeStringArray; the two tables are
// changed together.
const DWORD ModeCardArray[kModeCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// The place of a word in the list is the mode's number. The header declares the length, here 120
// characters and the terminator, so a changed word needs a changed bound there.
QK_RECORD(ModeString,
          "pointer;digital;dot_digital;vertical_bar;horizontal_bar;text_display;flow_graph;sweep_graph;"
          "line_flow_graph;double_graph");
// The list without double_graph: a meter's section is read against this one, so that mode cannot
// be named there. Its nine words stand in the order of the mode numbers, because ReadEquModeName
// stores the index of the word as the mode.
QK_RECORD(ModeString_meter,
          "pointer;digital;dot_digital;vertical_bar;horizontal_bar;text_display;flow_graph;sweep_graph;"
          "line_flow_graph");
const char ContentStringArray[kContentCount][kContentNameHigh + 1] = {"min", "med", "max"};
const DWORD ContentCardArray[kContentCount] = {ctMin, ctMed, ctMax};
QK_RECORD(ContentString, "min;med;max");

// The words are 0x00BBGGRR: the value 0x00FF00 is green, the low limit 0xFFFF00 is cyan and the
// high limit 0x0000FF is red. InitData puts the window colours over the second to fourth entries
// of its copies.
const TMeterColors defNormalColors = {0x000000, 0xBFBFBF, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x7F7F7F,
                                      0x00FF00, 0xFFFF00, 0x0000FF, 0x007F7F, 0x007F7F};
const TMeterColors defBlinkColors = {0x000000, 0xBFBFBF, 0x0000FF, 0x0000FF, 0x000000, 0xFFFFFF,
                                     0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000};

// The index of a name is the index ColorEntry takes, so this order and the one in ColorEntry must
// stay the same.
const char* const MeterColorNames[kMeterColorCount] = {
    "border_ink", "border_paper", "top_shadow", "bottom_shadow", "ink",    "paper",
    "value",      "low_limit",    "high_limit", "v_grid",        "h_grid",
};

// The index is the method id that Invoke switches on, so the order is that of the pr constants.
// After the name come the parameter letters and, behind a second "#", the result: R for a real, C
// for a cardinal, "&" for a parameter the procedure writes back, as in GetRange.
const TMeterProcedure MeterProcedures[kProcedureCount] = {
    {"SetLowLimit#R", "LowLimit"},
    {"SetHighLimit#R", "HighLimit"},
    {"SetRange#RR", "RangeFrom RangeTo"},
    {"SetDecPlaces#C", "DecPlaces"},
    {"GetLowLimit##R", "LowLimit"},
    {"GetHighLimit##R", "HighLimit"},
    {"GetRange#&R&R", "RangeFrom RangeTo"},
    {"GetDecPlaces##C", "DecPlaces"},
    {"SetMode#C", "ModeIndex"},
    {"SetNewValueColor#CCC", "Red Green Blue"},
    {"SetGrid#CC", "HorizontalLines VerticalLines"},
};

// Indexed by the ev constants; BuildSelf looks up each signature among the application's
// procedures and keeps the id under the same index.
const char* const MeterEventSignatures[kEventCount] = {
    vi_basic_::procOnRealOutput,    vi_basic_::procOnRealOutputChanged, vi_basic_::procOnBelowLowLimit,
    vi_basic_::procOnAboveHighLimit, vi_basic_::procOnBelowRange,        vi_basic_::procOnAboveRange,
};
const char* const MeterEventParameters[kEventCount] = {
    vi_basic_::procdOnRealOutput,    vi_basic_::procdOnRealOutputChanged, vi_basic_::procdOnBelowLowLimit,
    vi_basic_::procdOnAboveHighLimit, vi_basic_::procdOnBelowRange,        vi_basic_::procdOnAboveRange,
};

// An index past the end is held to the last entry: 11 or 50 both give HGrid. A caller that may
// have an unknown name must test for it before coming here.
vgr::TColor& ColorEntry(TMeterColors& colors, DWORD i) {
  vgr::TColor* entries[kMeterColorCount] = {
      &colors.BorderInk, &colors.BorderPaper, &colors.TopShadow, &colors.BottomShadow,
      &colors.Ink,       &colors.Paper,       &colors.Value,     &colors.LowLimit,
      &colors.HighLimit, &colors.VGrid,       &colors.HGrid,
  };
  return *entries[std::min(i, kMeterColorCount - 1)];
}

vgr::TColor ColorEntry(const TMeterColors& colors, DWORD i) {
  // The cast serves only to share the table above; the entry is read and returned as a copy, so a
  // constant block is not written.
  return ColorEntry(const_cast<TMeterColors&>(colors), i);
}

namespace {

// Highest index of a word of the section.
constexpr DWORD kWordHigh = 63;
// Where a meter's section puts it before its `position`, and the default
// size when the class gives no minimum.
constexpr INT kStartX = 10;
constexpr INT kStartY = 10;
// Used by BuildSelf only if GetMinMaxSize answers false, which an override in a derived class may
// do; the meter's own answers true.
constexpr INT kFallbackWidth = 110;
constexpr INT kFallbackHeight = 90;
// The window menu's texts: section, keys and defaults of the runtime
// message file.
constexpr char kRunMsgSection[] = "vi_basic";
constexpr char kModeKey[] = "_Mode";
constexpr char kPointerHotKey[] = "_PointerP";
// Key finds the text in the runtime message file and Default stands in for it. Underline is the
// index of the underlined character; for the pointer mode InitWinMenu takes the one from the file
// instead.
struct TModeItem {
  const char* Key;
  const char* Default;
  INT Underline;
};
// The order is that of the mode numbers, since the index is added to cmFirstMode to make the
// item's command.
const TModeItem kModeItems[kMeterModeCount] = {
    {"_Pointer", vi_basic_::_Pointer, 0},
    {"_Digital", vi_basic_::_Digital, 0},
    {"_Dot_Digital", vi_basic_::_Dot_Digital, 0},
    {"_Vertical_Bar", vi_basic_::_Vertical_Bar, 1},
    {"_Horizontal_Bar", vi_basic_::_Horizontal_Bar, 0},
    {"_Text_Display", vi_basic_::_Text_Display, 0},
    {"_Flow_Graph", vi_basic_::_Flow_Graph, 0},
    {"_Sweep_Graph", vi_basic_::_Sweep_Graph, 0},
    {"_Line_Flow_Graph", vi_basic_::_Line_Flow_Graph, 0},
};
// The template of the limit boxes: seven characters of any kind.
constexpr char kLimitBoxTemplate[] = "!!!!!!!";
// The kind of MessageBeep a refused limit sounds.
constexpr std::uint32_t kRefusalBeep = 0;
// The sizes of GetMinMaxSize.
constexpr INT kMaxSize = 0x7FFFFFFF;
struct TSize {
  INT W, H;
};
// Indexed by Content: a pointer meter with "med" needs at least 80 by 60, while a bar or a graph
// with "med" gets by with 40 by 20.
constexpr TSize kPointerMin[kContentCount] = {{40, 40}, {80, 60}, {160, 90}};
constexpr TSize kOtherMin[kContentCount] = {{2, 2}, {40, 20}, {80, 40}};
constexpr TSize kTextDisplayMin = {2, 2};

DWORD Len(const char* text) { return DWORD(std::strlen(text)); }

void Report(qk_vinst::CInstrument* meter, const char* text) {
  meter->AddCompileError(-1, Len(text), text);
}

// The mask is a bounded string: a full one has no terminator.
bool HasMaskDigit(const char* mask) {
  // The length is bounded by the field, so the search does not run past a mask that fills it.
  const char* end = mask + rtbase::StrLength(kMaskHigh, mask);
  return std::find_if(mask, end, [](char c) { return c == '#' || c == '@'; }) != end;
}

}  // namespace

// --- Construction and reset -----------------------------------------------------------------------

CMeter::CMeter() {
  InstrumentOptions |= qk_vinst::ioSequencer | qk_vinst::ioWritesOutputs;
  SystemEvents = 0xFFFF1;
  SystemMethods = 0x3B8D;
  Rect.w = kDefaultWidth;
  Rect.h = kDefaultHeight;
  // The painter's colours are taken through this pointer, so it must point to one of the two
  // blocks before RenewPainterColors is called.
  CurrentColors = &NormalColors;
  InitData();
}

// The menu bar is released here and not in InitData, because InitData also runs at every reading
// of the section and in Done, while the bar made by InitWinMenu may still be in use by the window.
CMeter::~CMeter() {
  InitData();
  if (menuBar_) {
    menuBar_->Done();
    delete menuBar_;
    menuBar_ = nullptr;
  }
}

// Brings the meter back to the defaults of an empty section. It runs in the constructor, before
// each reading, in Done and again in the destructor, so whatever it releases must be left in a
// state that it can meet a second time.
void CMeter::InitData() {
  for (qk_expr::TExprTreeRecord** e : {&Expression, &IndexExpression, &BlinkExpression})
    if (*e) FreeExpression(*e);
  OutputElement = qk_expr::kEmptyReference;
  delete[] HistoryBuffer;
  HistoryBuffer = nullptr;
  FreeBoxes();
  Mode = mdPointer;
  Content = ctMin;
  RangeFrom = 0.0;
  RangeTo = 100.0;
  LowLimit = 25.0;
  HighLimit = 75.0;
  RangeFromConst = RangeToConst = LowLimitConst = HighLimitConst = qk_vinst::kLiteralConst;
  HGridConst = VGridConst = qk_vinst::kLiteralConst;
  History = kMinHistory;
  HistoryConst = qk_vinst::kLiteralConst;
  DecPlaces = 2;
  DecPlacesConst = qk_vinst::kLiteralConst;
  RealStep = 1.0;
  RealStepConst = qk_vinst::kLiteralConst;
  Frame = 1;
  FrameConst = qk_vinst::kLiteralConst;
  // The small font is the shared default and is not released; another one is, before its handle is
  // lost.
  if (Font && Font != vgr::SmallFont()) vgr::ReleaseFont(Font);
  Font = vgr::SmallFont();
  FontInfo = vgr::TFontInfoEx{};
  // FontInfo describes the font in use and has to be renewed whenever Font is replaced.
  vgr::GetFontInfoEx(Font, FontInfo);
  std::memset(Mask, 0, sizeof Mask);
  MaskConst = qk_vinst::kLiteralConst;
  maskWithoutPoint_ = false;
  TextShift = 0;
  TextShiftConst = qk_vinst::kLiteralConst;
  Transparent = 0;
  NormalColors = defNormalColors;
  BlinkColors = defBlinkColors;
  // The three window colours are asked for at every reset, so a section read later picks up the
  // colours the system has by then. Entries named in the section's colour blocks overwrite them
  // afterwards.
  for (TMeterColors* c : {&NormalColors, &BlinkColors}) {
    c->BorderPaper = vi_basic::GetWinFaceColor();
    c->TopShadow = vi_basic::GetWinDarkFrameColor();
    c->BottomShadow = vi_basic::GetWinLightFrameColor();
  }
  CurrentColors = &NormalColors;
  BlinkRate = qk_vinst::kBlinkNormal;
  Value = PreviousValue = 0.0;
  std::memset(ValueText, 0, sizeof ValueText);
  std::memset(RangeFromText, 0, sizeof RangeFromText);
  std::memset(RangeToText, 0, sizeof RangeToText);
  PreviousColor = defNormalColors.Value;
  DisableMenu = 0;
  std::memset(PreviousDots, 0, sizeof PreviousDots);
  std::memset(CurrentDots, 0, sizeof CurrentDots);
  Painter.DeallocateStructure();
  Painter.HGridLines = Painter.VGridLines = 0;
  // The painter is handed the range and limits set above, so this comes after them; the same holds
  // for the colours below and CurrentColors.
  RenewPainterRange();
  RenewPainterColors();
  Painter.UniformColor = 1;
  for (INT& id : EventIds) id = kNoEvent;
}

void CMeter::FreeBoxes() {
  // Each box is ended with Done before it is deleted, and the pointer is cleared, because
  // ReceiveEvent and SetBoxText use null to tell that the meter has no boxes.
  for (CLimitBox** box : {&LowBox, &HighBox}) {
    if (!*box) continue;
    (*box)->Done();
    delete *box;
    *box = nullptr;
  }
}

void CMeter::Done() {
  // The boxes and expressions go first, while the base of the instrument is still whole.
  InitData();
  CInstrument::Done();
}

qk_vinst::CInstrument* MakeMeter() { return new CMeter; }

// The minimum depends on the mode and the content, and BuildSelf also uses it as the size of a
// meter whose section gives none. A vertical bar with "max" answers 80 by 40, a text display 2 by
// 2 whatever its content.
bool CMeter::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  maximum = {kMaxSize, kMaxSize};
  const DWORD c = std::min(Content, ctMax);
  const TSize s = Mode == mdPointer ? kPointerMin[c] : Mode == mdTextDisplay ? kTextDisplayMin : kOtherMin[c];
  minimum = {s.W, s.H};
  return true;
}

// The timing serves the value and the blink condition; a meter with neither changes only through
// procedures, the menu, its boxes or InstrumentSetValue.
bool CMeter::NeedsTiming() { return Expression != nullptr || BlinkExpression != nullptr; }

// --- Colours and the painter ----------------------------------------------------------------------

void CMeter::RenewPainterColors() {
  // SetColors takes the horizontal grid before the vertical one, the other way round than the
  // block holds them.
  const TMeterColors& c = *CurrentColors;
  Painter.SetColors(c.Value, c.Paper, c.LowLimit, c.HighLimit, c.HGrid, c.VGrid);
}

void CMeter::RenewPainterRange() { Painter.SetRange(RangeFrom, RangeTo, LowLimit, HighLimit); }

void CMeter::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  const INT i = vi_indic::ColorIndex(MeterColorNames, kMeterColorCount, nameHigh, colorName);
  // A name that is no colour is ignored without a message.
  if (i < 0) return;
  ColorEntry(blink ? BlinkColors : NormalColors, DWORD(i)) = color;
  Painter.UniformColor = Painter.Count < 2;
  // The painter is given its colours separately, so a changed block has to be handed over before
  // the repainting.
  RenewPainterColors();
  InvalidateView();
}

DWORD CMeter::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  const INT i = vi_indic::ColorIndex(MeterColorNames, kMeterColorCount, nameHigh, colorName);
  // The answer for an unknown name cannot be mistaken for a colour, whose highest byte is 0.
  return i < 0 ? kUnknownColor : ColorEntry(blink ? BlinkColors : NormalColors, DWORD(i));
}

void CMeter::Blink(bool on) {
  // Both blocks stay as they are and only the pointer moves; whatever reads its colours through
  // CurrentColors follows the blinking by itself.
  CurrentColors = on ? &BlinkColors : &NormalColors;
  Painter.UniformColor = Painter.Count < 2;
  RenewPainterColors();
  CInstrument::Blink(on);
  InvalidateView();
}

// --- Reading -------------------------------------------------------------------------------------

bool CMeter::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Clears what an earlier reading left, expressions and boxes included, so that entries absent
  // from this section get their defaults.
  InitData();
  // A width and height of 0 mean that no size was given; BuildSelf then takes the minimum for the
  // mode.
  view::TRect position{kStartX, kStartY, 0, 0};
  const bool read = ReadSectionEntries(
      high, err,
      [&] { return ReadEquRectangle(high, err, position.x, position.y, position.w, position.h); },
      [&](const char* word) {
        // The meter's own keywords are tried first. A word that is none of them is taken for the
        // name of a data element that receives the value, so an element named like a keyword
        // cannot be reached this way.
        bool known = false;
        if (!ReadOwnEntry(high, err, word, known)) return false;
        return known || ReadOutputEntry(high, err, word);
      });
  if (!read) return false;
  // Done after the whole section, so a mask without a point wins over a dec_places entry wherever
  // that one stands.
  if (maskWithoutPoint_) DecPlaces = 0;
  if (Content == ctMin) InstrumentOptions |= qk_vinst::ioNoTabSelect;
  // Building waits for the last entry, because the limits depend on the range, the size on mode
  // and content, and the entries may come in any order.
  BuildSelf(position);
  return true;
}

namespace {

// "=" value ";" around one of the kit's value readers; a faulty value
// recovers to the next ";".
template <class F>
bool EquEntry(qk_vinst::CInstrument* i, DWORD high, char* err, F read) {
  // The steps stop at the first failure, and the answer is then that of the recovery: true lets
  // the caller go on with the next entry, false ends the reading.
  return (i->ReadEqu(high, err) && read() && i->ReadSemicolon(high, err)) || i->RecoverToSemicolon(high, err);
}

}  // namespace

// Two answers are given: false ends the reading of the section, while true with known = false says
// that the word is not one of the meter's and has not been dealt with. Values are stored here as
// read; BuildSelf brings them into their bounds.
bool CMeter::ReadOwnEntry(DWORD high, char* err, const char* w, bool& known) {
  known = true;
  const auto is = [w](const char* keyword) { return std::strcmp(w, keyword) == 0; };
  const auto real = [&](double& v, DWORD& ref) { return EquEntry(this, high, err, [&] { return ReadReal(high, err, true, v, ref); }); };
  const auto cardinal = [&](DWORD& v, DWORD& ref) {
    return EquEntry(this, high, err, [&] { return ReadCardinal(high, err, true, v, ref); });
  };
  const auto integer = [&](INT& v, DWORD& ref) {
    return EquEntry(this, high, err, [&] { return ReadInteger(high, err, true, v, ref); });
  };
  if (is(vi_basic_::kwRANGE_FROM)) return real(RangeFrom, RangeFromConst);
  if (is(vi_basic_::kwRANGE_TO)) return real(RangeTo, RangeToConst);
  if (is(vi_basic_::kwLOW_LIMIT)) return real(LowLimit, LowLimitConst);
  if (is(vi_basic_::kwHIGH_LIMIT)) return real(HighLimit, HighLimitConst);
  if (is(vi_basic_::kwHISTORY)) return cardinal(History, HistoryConst);
  if (is(vi_basic_::kwDEC_PLACES)) return cardinal(DecPlaces, DecPlacesConst);
  if (is(vi_basic_::kwREAL_STEP)) return real(RealStep, RealStepConst);
  if (is(vi_basic_::kwFRAME)) return integer(Frame, FrameConst);
  if (is(vi_basic_::kwMODE)) return ReadEquModeName(high, err, qk_err::High(ModeString_meter), ModeString_meter, kMeterModeCount, Mode);
  if (is(vi_basic_::kwCONTENT)) return ReadEquModeName(high, err, qk_err::High(ContentString), ContentString, kContentCount, Content);
  if (is(vi_basic_::kwH_GRID) || is(vi_basic_::kwV_GRID)) {
    // Read into an unsigned word first, since the painter keeps its line counts as signed ones:
    // 3000000000 would turn negative and is stored as 2147483647 instead.
    DWORD lines = 0;
    DWORD& ref = is(vi_basic_::kwH_GRID) ? HGridConst : VGridConst;
    if (!cardinal(lines, ref)) return false;
    (is(vi_basic_::kwH_GRID) ? Painter.HGridLines : Painter.VGridLines) = INT(std::min<DWORD>(lines, 0x7FFFFFFF));
    return true;
  }
  if (is(vi_basic_::kwTEXT_SHIFT)) return integer(TextShift, TextShiftConst);
  // A word without a value: its presence sets the flag, and only the semicolon is left to read.
  if (is(vi_basic_::kwDISABLE_MENU)) {
    DisableMenu = 1;
    return ReadSemicolon(high, err) || RecoverToSemicolon(high, err);
  }
  if (is(vi_basic_::kwTRANSPARENT)) {
    Transparent = 1;
    return ReadSemicolon(high, err) || RecoverToSemicolon(high, err);
  }
  if (is(qk_keyw::kwBLINK_RATE)) return ReadEquBlinkRate(high, err, BlinkRate);
  if (is(qk_keyw::kwCOLORS)) return ReadColorBlock(high, err, NormalColors, qk_keyw::kwEND_COLORS);
  if (is(qk_keyw::kwBLINK_COLORS)) return ReadColorBlock(high, err, BlinkColors, qk_keyw::kwEND_BLINK_COLORS);
  if (is(vi_basic_::kwFONT)) {
    void* font = nullptr;
    const bool ok = ReadEquFont(high, err, FontInfo, font);
    // A font made before the entry turned out faulty is the meter's all
    // the same: it is released with the meter.
    if (font) {
      // The font of an earlier entry is released before the new one takes its place, so repeated
      // font entries leave just one to the meter.
      if (Font && Font != vgr::SmallFont()) vgr::ReleaseFont(Font);
      Font = static_cast<vgr::HFONT>(font);
    }
    return ok;
  }
  if (is(vi_basic_::kwMASK)) return ReadMask(high, err);
  if (is(vi_basic_::kwEXPRESSION) || is(vi_basic_::kwBLINK)) {
    // The reference lets one piece of code fill either tree: a real result for the value, a
    // boolean one for the blinking.
    qk_expr::TExprTreeRecord*& tree = is(vi_basic_::kwBLINK) ? BlinkExpression : Expression;
    const DWORD type = is(vi_basic_::kwBLINK) ? qk_def::vtBoolean : qk_def::vtLongReal;
    // Each tree may be given once. The value's tree is also filled by an "element = expression"
    // entry, so an expression entry after such a one is refused here as well; the first tree stays
    // in use.
    if (tree) {
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
      return RecoverToSemicolon(high, err);
    }
    return ReadEquExpression(high, err, tree, type);
  }
  known = false;
  return true;
}

// mode = name ; and content = name ; an unknown word is reported and the
// entry goes on.
bool CMeter::ReadEquModeName(DWORD high, char* err, DWORD namesHigh, const char* names, DWORD count, DWORD& value) {
  return EquEntry(this, high, err, [&] {
    bool ok = false;
    const INT index = ReadListWord(high, err, namesHigh, names, ok);
    // Only an index inside the list is stored; after an unknown word the mode or content keeps the
    // value it had.
    if (index >= 0 && DWORD(index) < count) value = DWORD(index);
    return ok;
  });
}

// colors ; entries ... end_colors ;
bool CMeter::ReadColorBlock(DWORD high, char* err, TMeterColors& colors, const char* endWord) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    // Anything but a word ends the reading of the section here, with no recovery to the next
    // semicolon.
    if (t.Kind != vtape::tkIdentifier) {
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Expected_identifier), qk_err_::_Expected_identifier);
      return false;
    }
    // Taken before the word is read, so that the message for an unknown colour points to the word
    // and not behind it.
    const INT at = INT(GetCurrentTapeReaderOffset());
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    // The end word is passed in because the normal and the blink block share this loop and close
    // with different words.
    if (std::strcmp(word, endWord) == 0) return ReadSemicolon(high, err) || RecoverToSemicolon(high, err);
    DWORD i = 0;
    while (i < kMeterColorCount && std::strcmp(word, MeterColorNames[i]) != 0) ++i;
    if (i == kMeterColorCount) {
      AddCompileError(at, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
      rtbase::StrAssign(high, err, qk_err::High(qk_err_::_Unknown_keyword), qk_err_::_Unknown_keyword);
      // An unknown colour name costs only its own entry; the loop goes on with the next one.
      if (!SkipEntry(high, err)) return false;
      continue;
    }
    // Read into a copy that starts from the present colour and is put back after success, so a
    // faulty entry leaves the block unchanged.
    DWORD color = ColorEntry(colors, i);
    if (!ReadEquColor(high, err, color)) return false;
    ColorEntry(colors, i) = color;
  }
}

// mask = string ; it must hold "#" or "@".
bool CMeter::ReadMask(DWORD high, char* err) {
  // A longer mask is cut to what the field holds with its terminator (a
  // string read fills its whole buffer and leaves no terminator when it
  // is longer).
  char text[kMaskHigh + 1] = "";
  DWORD ref = qk_vinst::kLiteralConst;
  const INT at = INT(GetCurrentTapeReaderOffset());
  // The highest index passed is 62, so at most 63 characters are filled and the last byte of the
  // buffer stays 0. The searches in the mask rely on that terminator.
  if (!EquEntry(this, high, err, [&] { return ReadString(high, err, true, kMaskHigh - 1, text, ref); })) return false;
  // A mask without a place for a digit is reported, but the reading goes on and Mask stays as it
  // was.
  if (!HasMaskDigit(text)) {
    AddCompileError(at, qk_err::High(qk_err_::_Incorrect_mask_format), qk_err_::_Incorrect_mask_format);
    return true;
  }
  std::memcpy(Mask, text, sizeof Mask);
  MaskConst = ref;
  // Remembered for ReadSelf, which then sets the decimal places to 0: "###" gives true, "##.##"
  // gives false.
  maskWithoutPoint_ = std::strchr(Mask, '.') == nullptr;
  return true;
}

// element = expression ; the output element, its index and the value.
bool CMeter::ReadOutputEntry(DWORD high, char* err, const char* word) {
  // The meter shows one value, so a second one is refused. The message depends on the word: an
  // existing data element means that the expression is given twice, any other word is simply
  // unknown.
  if (Expression) {
    const char* text = CheckDataElementName2(Len(word), word) ? qk_err_::_Expression_redefined
                                                             : qk_err_::_Unknown_identifier;
    rtbase::StrAssign(high, err, Len(text), text);
    return RecoverToSemicolon(high, err);
  }
  DWORD type = qk_vinst::kAnyType;
  // Both trees are kept in local pointers until the semicolon is read. A fault midway then frees
  // them here and leaves the meter without half an output entry.
  qk_expr::TExprTreeRecord* index = nullptr;
  qk_expr::TExprTreeRecord* expression = nullptr;
  qk_expr::TDELongHandle reference = qk_expr::kEmptyReference;
  if (!(ReadDataElement(high, err, Len(word), word, qk_vinst::kAccessWrite, reference, index, type) &&
        ReadEqu(high, err) && ReadExpression(high, err, expression, type) && ReadSemicolon(high, err))) {
    if (index) FreeExpression(index);
    if (expression) FreeExpression(expression);
    return RecoverToSemicolon(high, err);
  }
  // From here on the trees belong to the meter, which frees them in InitData.
  OutputElement = reference;
  IndexExpression = index;
  Expression = expression;
  // While the section is still being read the element's type may not be known yet, and such an
  // element is let through. A type known to clash with a real is reported, but the entry is kept
  // and the reading goes on.
  const bool anyWhileReading = type == qk_vinst::kAnyType && !(StateFlags & qk_vinst::sfReady);
  if (!qk_def::TypesCompatible(type, qk_def::vtLongReal) && !anyWhileReading)
    Report(this, qk_err_::_Type_mismatch);
  return true;
}

// --- Building ------------------------------------------------------------------------------------

namespace {

// A value brought into the range between its two ends, in whichever
// order the ends were given; a value that is not a number stays.
double IntoRange(double v, double from, double to) {
  // Ordering the ends first makes a reversed range work too: 120 in a range from 100 to 0 gives
  // 100. Both comparisons are false for a value that is not a number, so it is returned as it
  // came.
  const double lo = std::min(from, to), hi = std::max(from, to);
  return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

// Makes everything that follows from the entries: clipped limits, layout, history, painter, boxes
// and event ids. It replaces what an earlier build left, so it can run again, as it does for a
// palette variant after the fields were changed.
void CMeter::BuildSelf(const view::TRect& rect) {
  LowLimit = IntoRange(LowLimit, RangeFrom, RangeTo);
  HighLimit = IntoRange(HighLimit, RangeFrom, RangeTo);
  Value = IntoRange(Value, RangeFrom, RangeTo);
  // A text display takes its places from the mask, by counting the digit marks right behind the
  // point: "##.##" gives 2, "###" gives 0. The other cases hold the entry's number to at most 4.
  if (Mode == mdTextDisplay && Mask[0] != 0) {
    const char* point = std::strchr(Mask, '.');
    DWORD places = 0;
    if (point && point[1] != 0)
      for (const char* p = point + 1; *p == '#' || *p == '@'; ++p) ++places;
    DecPlaces = places;
  } else {
    DecPlaces = std::min(DecPlaces, kMaxDecPlaces);
  }
  std::memset(PreviousDots, 0, sizeof PreviousDots);
  view::TRect r = rect;
  // One missing side is enough to replace both: 200 by 0 for a pointer meter with "min" becomes 40
  // by 40.
  if (r.w == 0 || r.h == 0) {
    qk_vinst::TPoint minimum{kFallbackWidth, kFallbackHeight}, maximum;
    if (!GetMinMaxSize(minimum, maximum)) minimum = {kFallbackWidth, kFallbackHeight};
    r.w = minimum.x;
    r.h = minimum.y;
  }
  // Must come before the boxes are placed, since they are set from the lower and right edges of
  // Rect.
  NewRect(r);
  // A history of 1 becomes 2 and one of 10000 becomes 8190, so the buffer below has neither too
  // few nor too many entries.
  History = std::clamp(History, kMinHistory, kMaxHistory);
  delete[] HistoryBuffer;
  // One element more than History, because the newest value stands at index History. The older
  // places start at the range's beginning until real values move into them.
  HistoryBuffer = new vi_basic::XT1_[History + 1];
  for (DWORD i = 0; i < History; ++i) HistoryBuffer[i] = RangeFrom;
  HistoryBuffer[History] = Value;
  // The painter is emptied, given its mode, range, buffer and colours, and only then builds its
  // structure from them.
  Painter.DeallocateStructure();
  Painter.SetOwner(this);
  Painter.SetMode(INT(Mode));
  RenewPainterRange();
  Painter.RegisterBuffer(HistoryBuffer, History, CurrentColors->Value);
  Painter.UniformColor = 1;
  RenewPainterColors();
  Painter.CreateStructure();
  FreeBoxes();
  // The text display has no boxes even at the richest content.
  if (Content == ctMax && Mode != mdTextDisplay) {
    // For a meter of 180 by 120 the boxes stand at y = 120 - 20 = 100, leaving two points below
    // them, and the right one at x = 180 - 77 = 103.
    const INT boxY = Rect.h - (kLimitBoxDepth + 2);
    const view::TRect places[2] = {{2, boxY, kLimitBoxWidth, kLimitBoxDepth},
                                   {Rect.w - (kLimitBoxWidth + 2), boxY, kLimitBoxWidth, kLimitBoxDepth}};
    CLimitBox** boxes[2] = {&LowBox, &HighBox};
    const INT ids[2] = {kLowBoxId, kHighBoxId};
    for (int i = 0; i < 2; ++i) {
      auto* box = new CLimitBox;
      box->Init(places[i], sizeof kLimitBoxTemplate - 1, "");
      box->SetMask(kLimitBoxTemplate);
      box->Id = ids[i];
      // The box reports to the meter, whose ReceiveEvent knows it by its address.
      box->Receiver = this;
      *boxes[i] = box;
      Register(box);
    }
    SetBoxText(LowBox, LowLimit);
    SetBoxText(HighBox, HighLimit);
  }
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  for (DWORD e = 0; e < kEventCount; ++e) {
    const DWORD id = GetIdOfName(Len(MeterEventSignatures[e]), MeterEventSignatures[e], true, sizeof declared - 1, declared);
    // Procedure ids begin at 0x80000000 and so turn negative in the signed word: 0x80000002 is
    // kept as -2147483646, and CallEvent casts it back. An event without a procedure gets -1,
    // which CallEvent tests for.
    EventIds[e] = id == qk_vinst::kNoMethod ? kNoEvent : INT(id);
  }
}

// Writes the limit with the current number of decimal places; meters without boxes come here too
// and nothing happens.
void CMeter::SetBoxText(CLimitBox* box, double limit) {
  if (!box) return;
  char text[kValueTextHigh + 1] = "";
  bool ok = true;
  rtbase::FixLngRealToStr(INT(DecPlaces), limit, sizeof text - 1, text, ok);
  box->SetText(text);
  box->InvalidateView();
}

// --- The value road -------------------------------------------------------------------------------

void CMeter::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (Expression) {
    qk_def::TValue v{};
    EvaluateExpression(Expression, qk_def::vtLongReal, v);
    const bool real = v.Type == qk_def::vtLongReal;
    // The number is copied out before the value is released.
    const double x = real ? v.LongReal : 0.0;
    qk_def::DoneValue(&v);
    // A result that is no real leaves the shown value as it is and skips the blink condition of
    // this activation as well.
    if (!real) return;
    SetValue(x, true, true, true);
  }
  if (BlinkExpression) {
    qk_def::TValue v{};
    EvaluateExpression(BlinkExpression, qk_def::vtBoolean, v);
    const bool boolean = v.Type == qk_def::vtBoolean;
    const bool on = boolean && v.Boolean != 0;
    qk_def::DoneValue(&v);
    if (!boolean) return;
    // Registered and forgotten only when the condition turns. The condition is evaluated at each
    // activation, so without the test of sfBlinking a lasting true would register the meter again
    // and again.
    if (on && !(StateFlags & qk_vinst::sfBlinking))
      RegisterBlinking(BlinkRate);
    else if (!on && (StateFlags & qk_vinst::sfBlinking))
      ForgetBlinking();
  }
}

void CMeter::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers, bool callEvents) {
  // Values of other types are ignored, not converted.
  if (value.Type != qk_def::vtLongReal) return;
  const double copy = value.LongReal;
  SetValue(copy, setOutput, callReceivers, callEvents);
}

void CMeter::InstrumentGetValue(qk_def::TValue* out) {
  if (out) qk_def::SetValueLongReal(out, Value);
}

// The value goes both ways: an application procedure may change its argument, and the caller goes
// on with the changed number. After a failure the value stays, and the error is reported under the
// meter's name.
void CMeter::CallEvent(DWORD event, double& value) {
  const INT id = EventIds[event];
  if (id == kNoEvent) return;
  qk_def::TValue argument{}, result{};
  qk_def::SetValueLongReal(&argument, value);
  char text[qk_vinst::kErrorTextHigh + 1] = "";
  if (Invoke(DWORD(id), &argument, result, sizeof text - 1, text))
    value = qk_expr::ValueToLongReal(argument);
  else
    qk_main::RuntimeError(PCompiler, rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text,
                          rtbase::StrLength(sizeof text - 1, text), text);
  qk_def::DoneValue(&result);
  qk_def::DoneValue(&argument);
}

// The one way for a new value: events, clipping, history, picture, output element, in that order.
// With a range of 0 to 100 and a high limit of 75, a value of 120 calls OnOutput, the changed
// event, the high limit's event and the above-range event with 120, and then 100 is shown and
// written.
void CMeter::SetValue(double value, bool writeElement, bool callReceivers, bool callEvents) {
  (void)callReceivers;
  if (callEvents) {
    CallEvent(evOnOutput, value);
    // Value still holds the number shown before, and the comparison uses what OnOutput may have
    // made of the new one.
    if (value != Value) CallEvent(evOnOutputChanged, value);
    if (value <= LowLimit) {
      // The limit and range events get a copy, so a change made by their procedures does not reach
      // the shown value, unlike that of the two output events.
      double v = value;
      CallEvent(evOnBelowLowLimit, v);
    }
    if (value >= HighLimit) {
      double v = value;
      CallEvent(evOnAboveHighLimit, v);
    }
    if (value > RangeTo) {
      double v = value;
      CallEvent(evOnAboveRange, v);
      value = RangeTo;
    } else if (value < RangeFrom) {
      double v = value;
      CallEvent(evOnBelowRange, v);
      value = RangeFrom;
    }
  }
  // Needed for calls without events as well, which skip the clipping above.
  value = IntoRange(value, RangeFrom, RangeTo);
  Value = value;
  if (HistoryBuffer) {
    // Everything moves one place to the front and the oldest value drops out: with History 2, the
    // values 1, 2, 3 become 2, 3 and the new one. The last step reads index History, which the
    // extra element provides.
    for (DWORD i = 0; i < History; ++i) HistoryBuffer[i] = HistoryBuffer[i + 1];
    HistoryBuffer[History] = Value;
  }
  if (Owner) UpdateInPlace();
  // The element receives the clipped value, not the raw result of the expression.
  if (writeElement && OutputElement != qk_expr::kEmptyReference) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, Value);
    SetDataElement(OutputElement, IndexExpression, v);
    qk_def::DoneValue(&v);
  }
  // Set last, so that the painting in place above still finds the value of the picture on the
  // screen.
  PreviousValue = Value;
}

// --- Procedures -------------------------------------------------------------------------------------

DWORD CMeter::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  // The base is asked first, and its answer wins over a procedure of the meter with the same
  // signature.
  if (id != qk_vinst::kNoMethod || !signature) return id;
  return FindOwnProcedure(
      kProcedureCount, [](DWORD i) { return MeterProcedures[i].Signature; }, nameHigh, signature, strict, sigHigh, declared);
}

void CMeter::SetLimit(double& limit, double newValue, vgr::TColor color, CLimitBox* box) {
  // The old limit is kept because UpdateLimit needs it to remove the old mark. The new one is
  // clipped to the range, but the two limits are not compared with each other.
  const double old = limit;
  limit = IntoRange(newValue, RangeFrom, RangeTo);
  RenewPainterRange();
  UpdateLimit(old, limit, color, false);
  SetBoxText(box, limit);
  InvalidateView();
}

bool CMeter::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                    char* errText) {
  // Ids from this base on are the application's own procedures, such as the events, and run in the
  // base class; the small ids are the meter's table.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kProcedureCount) return false;
  const auto arg = [arguments](DWORD i) { return qk_expr::ValueToLongReal(arguments[i]); };
  // Three of the getters answer through the result alone. GetRange counts among those with
  // arguments, because it writes both ends into them.
  const bool takesArguments = methodId != prGetLowLimit && methodId != prGetHighLimit && methodId != prGetDecPlaces;
  if (takesArguments && !arguments) return false;
  // Paired with PopStackFrame at the end, so each case must leave with break and not with return.
  PushStackFrame(false);
  switch (methodId) {
    case prSetLowLimit:
      SetLimit(LowLimit, arg(0), CurrentColors->LowLimit, LowBox);
      break;
    case prSetHighLimit:
      SetLimit(HighLimit, arg(0), CurrentColors->HighLimit, HighBox);
      break;
    case prSetRange:
      ApplyRange(arg(0), arg(1));
      break;
    case prSetDecPlaces:
      // A mask without a point has no room for decimals, so the argument is disregarded.
      if (Mode == mdTextDisplay && Mask[0] != 0 && !std::strchr(Mask, '.')) {
        DecPlaces = 0;
        break;
      }
      DecPlaces = std::min<DWORD>(qk_expr::ValueToCard32(arguments[0]), kMaxDecPlaces);
      // The range texts are formatted with DecPlaces and have to be made again before the
      // repainting.
      GetRangeStrings();
      InvalidateView();
      break;
    case prGetLowLimit:
      qk_def::SetValueLongReal(&result, LowLimit);
      break;
    case prGetHighLimit:
      qk_def::SetValueLongReal(&result, HighLimit);
      break;
    case prGetRange:
      qk_expr::AssignValueLongRealEx(&arguments[0], RangeFrom, this);
      qk_expr::AssignValueLongRealEx(&arguments[1], RangeTo, this);
      break;
    case prGetDecPlaces:
      qk_def::SetValueCard32(&result, DecPlaces);
      break;
    case prSetMode: {
      const DWORD m = qk_expr::ValueToCard32(arguments[0]);
      // Goes the way of a menu command, so ReceiveEvent handles both alike. Mode 2 sends 12003; an
      // index of 9 or more selects the text display, 12006.
      view::CEventHandler::Send(this, vcore::evBroadcast, cmFirstMode + (m < kMeterModeCount ? m : mdTextDisplay));
      break;
    }
    case prSetNewValueColor:
      // Each part is cut to its lowest byte, so 256 counts as 0. The colour goes into the block in
      // use: a meter blinking at that moment changes its blink block.
      CurrentColors->Value = vgr::MakeRGB(std::uint8_t(qk_expr::ValueToCard32(arguments[0])),
                                          std::uint8_t(qk_expr::ValueToCard32(arguments[1])),
                                          std::uint8_t(qk_expr::ValueToCard32(arguments[2])));
      RenewPainterColors();
      InvalidateView();
      break;
    case prSetGrid:
      Painter.HGridLines = qk_expr::ValueToInt32(arguments[0]);
      Painter.VGridLines = qk_expr::ValueToInt32(arguments[1]);
      InvalidateView();
      break;
    default:
      break;
  }
  PopStackFrame();
  return true;
}

void CMeter::ApplyRange(double from, double to) {
  // Equal ends would leave no range to draw on, so the call is passed over and the old range
  // stays.
  if (from == to) return;
  const double oldLow = LowLimit, oldHigh = HighLimit;
  RangeTo = to;
  RangeFrom = from;
  // With limits of 25 and 75, a new range of 30 to 60 moves them to 30 and 60. A wider range set
  // later does not bring the old limits back.
  LowLimit = IntoRange(LowLimit, RangeFrom, RangeTo);
  HighLimit = IntoRange(HighLimit, RangeFrom, RangeTo);
  if (HistoryBuffer)
    for (DWORD i = 0; i <= History; ++i) HistoryBuffer[i] = IntoRange(HistoryBuffer[i], RangeFrom, RangeTo);
  RenewPainterRange();
  UpdateLimit(oldLow, LowLimit, CurrentColors->LowLimit, false);
  UpdateLimit(oldHigh, HighLimit, CurrentColors->HighLimit, false);
  SetBoxText(LowBox, LowLimit);
  SetBoxText(HighBox, HighLimit);
  GetRangeStrings();
  const double inside = IntoRange(Value, RangeFrom, RangeTo);
  // Only a value left outside the new range takes the whole road, with its events, a new history
  // entry and the output element; one still inside is not reported again.
  if (inside != Value) SetValue(inside, true, true, true);
  if (Owner) InvalidateView();
}

// --- Events: the mode menu and the limit boxes -----------------------------------------------------

void* CMeter::InitWinMenu() {
  if (DisableMenu) return nullptr;
  qk_serv::CRuntimeMessageScanner& scanner = qk_main::RunMsgScanner;
  scanner.Scanner.SetSection(Len(kRunMsgSection), kRunMsgSection);
  auto* popUp = new view::CPopUpMenu;
  const INT pointerHot = INT(scanner.GetKeyHotPos(Len(kPointerHotKey), kPointerHotKey, 0));
  for (DWORD m = 0; m < kMeterModeCount; ++m) {
    const TModeItem& item = kModeItems[m];
    const std::string text = scanner.GetKeyPMsg(Len(item.Key), item.Key, Len(item.Default), item.Default);
    popUp->AddItem(text.c_str(), nullptr, m == mdPointer ? pointerHot : item.Underline, nullptr, nullptr,
                   cmFirstMode + m);
  }
  const std::string title = scanner.GetKeyPMsg(Len(kModeKey), kModeKey, Len(vi_basic_::_Mode), vi_basic_::_Mode);
  // A repeated call replaces the earlier bar. The meter keeps the ownership of the returned one
  // and deletes it in its destructor.
  if (menuBar_) {
    menuBar_->Done();
    delete menuBar_;
  }
  menuBar_ = new view::CMenuBar;
  menuBar_->AddMenu(title.c_str(), 0, nullptr, nullptr, popUp);
  menuBar_->InitItems();
  return menuBar_;
}

void CMeter::ChangeMode(DWORD mode) {
  Mode = mode;
  // The rectangle stays the same; the call lays the meter out anew for the mode just stored, so
  // Mode has to be set first.
  NewRect(Rect);
  // The painter draws the graphs only, so it is not told of the other modes.
  if (mode == mdFlowGraph || mode == mdSweepGraph || mode == mdLineFlowGraph) Painter.SetMode(INT(mode));
  InvalidateView();
}

void CMeter::ReceiveEvent(vcore::TEvent* event) {
  CInstrument::ReceiveEvent(event);
  // The base has seen the event first and may have used it up, which leaves Kind at 0.
  if (!event || event->Kind == 0 || !(event->Kind & vcore::evAnyCommand)) return;
  // A box's notification carries the box in Data. The test for null comes first, because a meter
  // without boxes has null in both pointers and would match an event without a sender.
  if (event->Kind == vcore::evCommand && event->Data && (event->Data == LowBox || event->Data == HighBox)) {
    LimitBoxNotified(static_cast<CLimitBox*>(event->Data), event->Code);
    StopEvent(event);
    return;
  }
  // The commands 12001 to 12009 stand for the modes 0 to 8, whether sent by the menu or by
  // SetMode.
  if (event->Code >= cmFirstMode && event->Code < cmFirstMode + kMeterModeCount) {
    ChangeMode(event->Code - cmFirstMode);
    StopEvent(event);
  }
}

void CLimitBox::EnterPressed() {
  // The flag is up only while the base reports Enter, which lets LimitBoxNotified tell this report
  // from those of single keystrokes.
  confirming_ = true;
  vcont::CCountBox::EnterPressed();
  confirming_ = false;
}

// A confirmed text is taken as it stands or refused, a step moves the limit by RealStep. In both
// cases the painter gets the new limits before the mark is moved.
void CMeter::LimitBoxNotified(CLimitBox* box, DWORD code) {
  if (code != vcont::ncTextChanged && code != vcont::ncStepUp && code != vcont::ncStepDown) return;
  // A text being typed is taken when it is confirmed.
  if (code == vcont::ncTextChanged && !box->Confirming()) return;
  const bool low = box == LowBox;
  double& limit = low ? LowLimit : HighLimit;
  const vgr::TColor color = low ? CurrentColors->LowLimit : CurrentColors->HighLimit;
  const double old = limit;
  const std::string& text = box->Text();
  bool ok = true;
  const double typed = rtbase::StrToReal(DWORD(text.size()), text.c_str(), ok);
  // An empty text (or a sign alone) reads as 0 but is no number typed.
  if (text.find_first_of("0123456789") == std::string::npos) ok = false;
  const double lo = std::min(RangeFrom, RangeTo), hi = std::max(RangeFrom, RangeTo);
  const auto inside = [&](double v) { return v >= lo && v <= hi; };
  if (code == vcont::ncTextChanged) {
    if (ok && inside(typed)) {
      limit = typed;
      RenewPainterRange();
      UpdateLimit(old, limit, color, false);
    } else {
      // The refused text is replaced by the limit still in force, so the box does not go on
      // showing a number that does not apply.
      SetBoxText(box, limit);
      vcore::MessageBeep(kRefusalBeep);
    }
    return;
  }
  // A step starts from the number in the box even if it was not confirmed: with a limit of 25, a
  // typed 30 and a step of 1, "up" gives 31. A text that is no number steps from the limit itself.
  const double base = ok ? typed : limit;
  const double stepped = code == vcont::ncStepUp ? base + RealStep : base - RealStep;
  // A step out of the range is dropped, not cut: at 99.5 of 100 a step of 1 leaves 99.5, and the
  // text is written back to that.
  if (inside(stepped)) limit = stepped;
  SetBoxText(box, limit);
  RenewPainterRange();
  UpdateLimit(old, limit, color, false);
}

// --- Palette variants ------------------------------------------------------------------------------

namespace {

// Marks an entry of the table that keeps the default colour; a real colour has 0 in its highest
// byte, so the two cannot meet.
constexpr vgr::TColor kNoColor = 0xFFFFFFFF;
struct TVariant {
  DWORD Mode;
  DWORD Content;
  INT W, H;
  vgr::TColor Paper, Low, High;
  DWORD History;  // 0: unchanged
  bool CaptionFont;
};
// Index i is the element of the palette page, so the order here must follow that of the pictures
// and captions.
constexpr TVariant kVariants[kPaletteVariants] = {
    {mdPointer, ctMin, 140, 115, kNoColor, 0x7F0000, kNoColor, 0, false},
    {mdPointer, ctMed, 140, 133, kNoColor, 0x7F0000, kNoColor, 0, false},
    {mdPointer, ctMax, 160, 170, kNoColor, 0x7F0000, kNoColor, 0, false},
    {mdTextDisplay, ctMin, 120, 40, 0x000000, 0x7F0000, 0x00007F, 0, true},
    {mdDigital, ctMin, 215, 40, 0x000000, kNoColor, kNoColor, 0, false},
    {mdDigital, ctMax, 215, 75, 0x000000, kNoColor, kNoColor, 0, false},
    {mdDotDigital, ctMin, 170, 40, 0x000000, kNoColor, kNoColor, 0, false},
    {mdDotDigital, ctMax, 195, 75, 0x000000, kNoColor, kNoColor, 0, false},
    {mdVerticalBar, ctMin, 12, 150, 0x000000, 0xFF0000, kNoColor, 0, false},
    {mdVerticalBar, ctMed, 90, 150, 0x000000, 0xFF0000, kNoColor, 0, false},
    {mdVerticalBar, ctMax, 160, 150, 0x000000, 0xFF0000, kNoColor, 0, false},
    {mdHorizontalBar, ctMin, 150, 12, 0x000000, 0xFF0000, kNoColor, 0, false},
    {mdHorizontalBar, ctMed, 150, 60, 0x000000, 0xFF0000, kNoColor, 0, false},
    {mdHorizontalBar, ctMax, 170, 90, 0x000000, 0xFF0000, kNoColor, 0, false},
    {mdFlowGraph, ctMin, 150, 100, 0x000000, 0xFF0000, kNoColor, 100, false},
    {mdFlowGraph, ctMed, 150, 130, 0x000000, 0xFF0000, kNoColor, 100, false},
    {mdFlowGraph, ctMax, 150, 150, 0x000000, 0xFF0000, kNoColor, 100, false},
    {mdSweepGraph, ctMin, 150, 100, 0x000000, 0xFF0000, kNoColor, 100, false},
    {mdSweepGraph, ctMed, 150, 130, 0x000000, 0xFF0000, kNoColor, 100, false},
    {mdSweepGraph, ctMax, 150, 150, 0x000000, 0xFF0000, kNoColor, 100, false},
};

}  // namespace

bool ConfigurePaletteVariant(DWORD i, CMeter* meter) {
  if (i >= kPaletteVariants || !meter) return false;
  const TVariant& v = kVariants[i];
  meter->Mode = v.Mode;
  meter->Content = v.Content;
  // Only the normal block is changed; a variant blinks in the default colours.
  TMeterColors& c = meter->NormalColors;
  if (v.Paper != kNoColor) c.Paper = v.Paper;
  if (v.Low != kNoColor) c.LowLimit = v.Low;
  if (v.High != kNoColor) c.HighLimit = v.High;
  if (v.History != 0) meter->History = v.History;
  if (v.CaptionFont) {
    if (meter->Font && meter->Font != vgr::SmallFont()) vgr::ReleaseFont(meter->Font);
    meter->Font = vgr::CaptionFont();
    vgr::GetFontInfoEx(meter->Font, meter->FontInfo);
  }
  // The corner where the meter was dropped is kept and the size comes from the table. Mode,
  // content, colours and history must be set before this, since the build derives the layout and
  // the painter from them.
  meter->BuildSelf(view::TRect{meter->Rect.x, meter->Rect.y, v.W, v.H});
  return true;
}

}  // namespace vi_meter
