// The label (vi_lbl/label.h): reset, reading of its section, fitting of
// its size, its procedures, painting of the frame and of the lines in the
// four directions, colours, blinking and its description.
#include "vi_lbl/label.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_tool/fonts.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_basic/frame.h"
#include "vi_basic/shared.h"
#include "vi_basic_/icons.h"
#include "vi_basic_/strings.h"
#include "vi_indic/indicator.h"
#include "vi_indic/paint.h"
#include "views/vtape.h"
#include "views/vview.h"

namespace vi_lbl {

using namespace qk::literals;
using vi_indic::kWordHigh;
using vi_indic::Refuse;
using vi_indic::TextHigh;

const DWORD LabelColors[kLabelColors] = {0xBFBFBF, 0x000000, 0x7F7F7F, 0xFFFFFF};
const DWORD LabelBlinkColors[kLabelColors] = {0xFFFFFF, 0x00007F, 0x00007F, 0x0000FF};
// The position of a name is the index of its entry in a colour block, so this list has to keep the
// order of lcPaper to lcBottomShadow. Reading, the named colour access and the inspector all rely
// on it.
const char* const LabelColorNames[kLabelColors] = {"paper", "ink", "top_shadow", "bottom_shadow"};
const char* const JustifyWords[kJustifyWords] = {"left", "right", "center"};
const char* const DirectionWords[kDirectionWords] = {"normal", "vertical_up", "vertical_down", "upside_down"};
// Same order as JustifyWords: the inspector gets this string together with the number in Justify,
// so the two lists have to change together.
const char* const kJustifyChoices = "left;right;center";
const char* const kDirectionChoices = "normal;vertical_up;vertical_down;upside_down";

// The window colours replace three of the four copied entries, so of the table just the ink takes
// effect. Both blocks of a label are filled this way, hence a label with default colours shows its
// blinking by the ink alone.
void FillLabelColors(DWORD* block, const DWORD* table) {
  std::copy(table, table + kLabelColors, block);
  block[lcPaper] = vi_basic::GetWinFaceColor();
  block[lcTopShadow] = vi_basic::GetWinDarkFrameColor();
  block[lcBottomShadow] = vi_basic::GetWinLightFrameColor();
}

// Has to agree with FillLabelColors entry by entry. If the two drift apart, a label fresh from
// Reset is described as having changed colours. The default case indexes the table, so entry must
// be below kLabelColors.
DWORD DefaultLabelColor(DWORD entry, const DWORD* table) {
  switch (entry) {
    case lcPaper:
      return vi_basic::GetWinFaceColor();
    case lcTopShadow:
      return vi_basic::GetWinDarkFrameColor();
    case lcBottomShadow:
      return vi_basic::GetWinLightFrameColor();
    default:
      return table[entry];
  }
}

void PaintTextFrame(INT frame, DWORD paper, DWORD topShadow, DWORD bottomShadow, bool opaque, INT width,
                    INT height) {
  vgr::SetGCPaperColor(paper);
  // Without a frame an opaque instrument still has to cover its old content, and the rectangle
  // does that with the paper colour set above. A transparent one paints nothing here and leaves
  // its background as it is.
  if (frame == 0) {
    if (opaque) vgr::Rectangle(0, 0, width, height);
    return;
  }
  // The sign of the width selects nothing but the order of the shadows. A frame of 3 and one of -3
  // are both drawn 3 wide, the second with the two colours exchanged, which makes it look sunken.
  vgr::SetGCTShadow(frame > 0 ? topShadow : bottomShadow);
  vgr::SetGCBShadow(frame > 0 ? bottomShadow : topShadow);
  vgr::UpdateShadowAltColors(vgr::GetPGraphicsContext());
  vgr::BorderFrame(0, 0, width, height, std::abs(frame),
                   opaque ? vi_indic::kOpaqueFrameStyle : vi_indic::kTransparentFrameStyle);
}

namespace {

// The turned copies of the lines' fonts: one for each font description
// and escapement, made when first asked for and kept for the process (a
// label asks for one for every line of every paint).
vgr::HFONT TurnedFont(vgr::HFONT font, std::int32_t escapement) {
  // The copy starts from the full description of the line's font, so height, weight, style and
  // face stay the same and just the angle differs. Escapement turns the line and Orientation the
  // characters; both get the same angle so that the letters turn with their line.
  vgr::TFontInfoEx info;
  vgr::GetFontInfoEx(font, info);
  info.Escapement = escapement;
  info.Orientation = escapement;
  // The key is built from the description and not from the handle, so lines whose fonts are
  // described alike share one turned copy, even across labels. It also keeps an entry usable after
  // the label has released the font it was derived from. The face name is read with a bound
  // because it may fill its array without a terminator.
  const std::string key = std::to_string(info.Height) + ' ' + std::to_string(info.Width) + ' ' +
                          std::to_string(escapement) + ' ' + std::to_string(info.Weight) + ' ' +
                          std::to_string(info.Italic) + std::to_string(info.Underline) +
                          std::to_string(info.StrikeOut) + ' ' + std::to_string(info.CharSet) + ' ' +
                          std::to_string(info.OutPrecision) + std::to_string(info.ClipPrecision) +
                          std::to_string(info.Quality) + std::to_string(info.PitchAndFamily) + ' ' +
                          std::string(info.FaceName, ::strnlen(info.FaceName, vgr::kFaceNameSize));
  // The map is allocated once and not deleted, so the turned fonts stay outside the font store of
  // a label: Reset and ClearText do not touch them.
  static auto* const turned = new std::map<std::string, vgr::HFONT>;
  // try_emplace inserts an empty entry when the key is new, and just then is a font created. Later
  // paints of the same line end here with a lookup.
  auto [entry, added] = turned->try_emplace(key, nullptr);
  if (added) entry->second = vgr::GetFontEx(info);
  return entry->second;
}

}  // namespace

void PaintTextLines(vlist::CList& lines, DWORD justify, DWORD direction, INT frameWidth, INT acrossStart,
                    INT alongOffset, INT width, INT height) {
  // The positions are worked out in text coordinates, along the writing and across the lines, and
  // turned into view coordinates when a line is written. For vertical text the writing therefore
  // has the height of the view at its disposal.
  const INT length = IsVertical(direction) ? height : width;
  // The last branch also covers tdNormal, where the value is not used.
  const std::int32_t escapement = direction == tdVerticalUp     ? kEscapementUp
                                  : direction == tdVerticalDown ? kEscapementDown
                                                                : kEscapementUpsideDown;
  INT across = acrossStart;
  for (vlist::CListElem* e = lines.first; e != nullptr; e = e->next) {
    auto* line = static_cast<vi_basic::CTextListElem*>(e);
    // TextSize counts one more than the characters to write: a size of 6 gives a count of 5. The
    // test for 0 is needed because the unsigned subtraction would otherwise wrap to a huge count.
    const DWORD count = line->TextSize != 0 ? line->TextSize - 1 : 0;
    vgr::SetGCFont(line->Font);
    // Measured with the unturned font, so the width is the length along the text in each of the
    // four directions.
    const INT w = vgr::GetTextW2(line->Font, count, line->Text);
    INT along = justify == jsRight    ? length - frameWidth - w - kLineGap
                : justify == jsCenter ? length / 2 - w / 2
                                      : frameWidth + kLineGap;
    along += alongOffset;
    // Normal text needs no mapping: along is x and across is y.
    if (direction == tdNormal) {
      vgr::OutTextXY2(along, across, count, line->Text);
    } else {
      vgr::SetGCFont(TurnedFont(line->Font, escapement));
      // Upward text starts at the bottom and its lines follow from left to right; downward text
      // starts at the top and its lines follow from right to left; upside down mirrors both axes.
      // In a view 40 wide and 100 high, along 4 and across 2 become (2, 96) upwards and (38, 4)
      // downwards. In one 100 wide and 40 high, upside down gives (96, 38).
      if (direction == tdVerticalUp)
        vgr::OutTextXY2(across, height - along, count, line->Text);
      else if (direction == tdVerticalDown)
        vgr::OutTextXY2(width - across, along, count, line->Text);
      else
        vgr::OutTextXY2(width - along, height - across, count, line->Text);
      // Puts the upright font back, so that the graphics context does not keep a turned one after
      // the last line.
      vgr::SetGCFont(line->Font);
    }
    // The step comes from the font of the line just written, so lines of different heights follow
    // one another without a common pitch.
    across += vgr::GetTextD(line->Font);
  }
}

void DescribeLabelColorGroups(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* e,
                              const DWORD* colors, const DWORD* blinkColors, bool ownChanged,
                              bool ownBlinkChanged) {
  // The flags start from what the caller reports about colours it keeps outside the block, and one
  // differing entry is enough to set them. The comparison goes through DefaultLabelColor because
  // three entries of the raw tables are not the defaults in use.
  bool changed = ownChanged, blinkChanged = ownBlinkChanged;
  for (DWORD i = 0; i < kLabelColors; ++i) {
    changed = changed || colors[i] != DefaultLabelColor(i, LabelColors);
    blinkChanged = blinkChanged || blinkColors[i] != DefaultLabelColor(i, LabelBlinkColors);
  }
  instrument.Rule(qk_desc::stBlock, vi_indic::kColorsPart, TextHigh(vi_basic_::kwCOLORS), vi_basic_::kwCOLORS,
                  TextHigh(vi_indic::kHintColors), vi_indic::kHintColors,
                  vi_indic::kColorsGroupAttributes | (changed ? qk_vinst::rfDefined : 0), qk_desc::eaNone, 0, "",
                  nullptr, e);
  instrument.Rule(qk_desc::stBlock, vi_indic::kBlinkColorsPart, TextHigh(vi_basic_::kwBLINK_COLORS),
                  vi_basic_::kwBLINK_COLORS, TextHigh(vi_indic::kHintBlinkColors), vi_indic::kHintBlinkColors,
                  vi_indic::kBlinkColorsGroupAttributes | (blinkChanged ? qk_vinst::rfDefined : 0), qk_desc::eaNone,
                  0, "", nullptr, e);
}

void DescribeLabelColorBlock(qk_vinst::CInstrument& instrument, qk_desc::CPropertiesEnumerator* e,
                             const DWORD* block, const DWORD* table) {
  // Indexed together with LabelColorNames and the block, so the hints have to follow the order of
  // the colour entries too.
  const char* const hints[kLabelColors] = {vi_basic_::kwPAPERc, vi_basic_::kwINKc, vi_basic_::kwTOP_SHADOWc,
                                           vi_basic_::kwBOTTOM_SHADOWc};
  for (DWORD i = 0; i < kLabelColors; ++i)
    instrument.DescribeKeywordEquColor(e, TextHigh(LabelColorNames[i]), LabelColorNames[i], TextHigh(hints[i]),
                                       hints[i], block[i], DefaultLabelColor(i, table));
}

namespace {

// The procedures' signatures, by id, and those the development
// environment is told of with their parameter names.
constexpr const char* kSignatures[kLabelProcedures] = {
    "ClearText#", "AddText#ssns", "AddText#s", "SetDimension#", "SetTextColor#nnn", "GetPosition#&n&n",
    "GetPosition#&n&n&n&n",
};
struct TAnnounced {
  DWORD Id;
  const char* Names;
};
// SetDimension and both forms of GetPosition are not in this list but can still be found through
// GetIdOfName, which searches kSignatures. The parameter names stand in the order of the signature
// letters: "ssns" has four names, "nnn" three.
constexpr TAnnounced kAnnounced[] = {
    {prClearText, ""},
    {prAddTextFont, "Text FontName FontSize FontType"},
    {prAddText, "Text"},
    {prSetTextColor, "Red Green Blue"},
};
// The arguments of AddText#ssns.
enum : DWORD { argText = 0, argFontName, argFontSize, argFontType };

}  // namespace

CLabel::CLabel() {
  // The label's options are added to those of the base, while ioWritesOutputs is taken away in the
  // same step.
  InstrumentOptions = (InstrumentOptions | kLabelInstrumentOptions) & ~qk_vinst::ioWritesOutputs;
  SystemEvents = kLabelSystemEvents;
  SystemMethods = kLabelSystemMethods;
  INT w = 0, h = 0;
  vgr::GetIconSize(vi_basic_::PiconLabel40, w, h);
  // A new label starts with the size of the default icon, the content Reset gives it below.
  // Reading a section replaces this size.
  Rect.w = w;
  Rect.h = h;
  // On a new object there is no expression and no line to free, so the call just puts in the
  // defaults, among them the window colours that the field initialisers do not have.
  Reset();
}

// After Done this is a second Reset, so each release in Reset has to accept that its part is
// already gone.
CLabel::~CLabel() { Reset(); }

// Brings the label back to its defaults and frees what it owns. It serves construction, reading,
// Done and destruction, so a new field that owns something or has a default needs its line here.
void CLabel::Reset() {
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  // The lines go before the fonts, because each line holds the handle of a font that fonts_ may be
  // keeping.
  vi_indic::FreeTextLines(Lines);
  fonts_.Release();
  FillLabelColors(Colors, LabelColors);
  FillLabelColors(BlinkColors, LabelBlinkColors);
  // A reset may come while the blink colours are showing; without this the label would go on
  // painting from the blink block.
  CurrentColors = Colors;
  BlinkRate = qk_vinst::kBlinkNormal;
  IconFile[0] = '\0';
  IconConst = -1;
  Icon = vi_basic_::PiconLabel40;
  Frame = 0;
  FrameConst = -1;
  Transparent = 0;
  Justify = jsLeft;
  Direction = tdNormal;
}

void CLabel::Done() {
  // The label's own parts are given up while the base is still working, then the base ends itself.
  Reset();
  CInstrument::Done();
}

// --- Reading ---------------------------------------------------------------------------------------

bool CLabel::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Makes a second reading start from the defaults, so entries missing from the new text do not
  // keep their earlier values and old lines do not pile up.
  Reset();
  // The font in force while the section is read. It is passed by reference to ReadEntry, so a font
  // entry can change it for the text lines that follow; the order of these entries in the source
  // therefore matters.
  vgr::HFONT font = vgr::DefaultFont();
  view::TRect origin{0, 0, 0, 0};
  const bool read = ReadSectionEntries(
      high, err,
      [&] {
        INT x = 0, y = 0;
        if (!ReadEquPosition(high, err, x, y)) return false;
        // Just the corner is taken from the source. Width and height stay 0 here and are settled
        // when all entries have been read.
        origin = {x, y, 0, 0};
        AdjustRectToOrigin(origin);
        return true;
      },
      [&](const char* word) { return ReadEntry(high, err, word, font); });
  if (!read) return false;
  // The size belongs to the content, so the window options that would let it be zoomed or
  // maximised are removed.
  WinOptions &= ~(qk_vinst::woZoom | qk_vinst::woMaximize);
  // Fitting waits until here because lines, frame and direction may follow one another in any
  // order. It is called without keeping the edge, as the start size is no real extent: a
  // right-justified label fitted to 60 would otherwise move by 10 - 60 = -50 and miss the position
  // given in the source.
  NewRect({origin.x, origin.y, kLabelStartSize, kLabelStartSize});
  FitSize(false);
  return true;
}

// Handles one entry whose keyword has already been read; the branch reads the rest of it. A false
// answer ends the reading of the whole section.
bool CLabel::ReadEntry(DWORD high, char* err, const char* word, vgr::HFONT& font) {
  const std::string_view w(word);
  if (w == vi_basic_::kwBLINK_RATE) return ReadEquBlinkRate(high, err, BlinkRate);
  if (w == vi_basic_::kwCOLORS)
    return vi_indic::ReadColorBlock(*this, high, err, LabelColorNames, kLabelColors, Colors, vi_basic_::kwEND_COLORS);
  if (w == vi_basic_::kwBLINK_COLORS)
    return vi_indic::ReadColorBlock(*this, high, err, LabelColorNames, kLabelColors, BlinkColors,
                                    vi_basic_::kwEND_BLINK_COLORS);
  if (w == vi_basic_::kwICON) {
    vgr::TIconObj* icon = nullptr;
    DWORD constant = qk_vinst::kLiteralConst;
    if (!ReadEquIcon(high, err, vi_indic::kIconFileHigh, IconFile, icon, constant)) return false;
    IconConst = INT(constant);
    // Without an icon object the default from Reset stays, so Icon keeps something to measure and
    // paint when there are no lines.
    if (icon != nullptr) Icon = icon;
    return true;
  }
  if (w == vi_basic_::kwTRANSPARENT) {
    // Kept in two places: the field decides whether PaintView fills the background, the view
    // option tells the framework.
    Transparent = 1;
    Options |= vi_indic::kTransparentViewOption;
    return ReadSemicolon(high, err);
  }
  if (w == vi_basic_::kwJUSTIFY) return vi_indic::ReadChoiceEntry(*this, high, err, JustifyWords, kJustifyWords, Justify);
  if (w == vi_basic_::kwTEXT_DIRECTION)
    return vi_indic::ReadChoiceEntry(*this, high, err, DirectionWords, kDirectionWords, Direction);
  if (w == vi_basic_::kwTEXT_LIST)
    return vi_indic::ReadTextListBlock(*this, high, err, vi_basic_::kwEND_TEXT_LIST, Lines, font, fonts_);
  if (w == vi_basic_::kwFONT) return vi_indic::ReadFontEntry(*this, high, err, font, fonts_);
  if (w == vi_basic_::kwTEXT) return vi_indic::ReadTextEntry(*this, high, err, Lines, font);
  if (w == vi_basic_::kwFRAME) {
    DWORD constant = qk_vinst::kLiteralConst;
    if (!ReadEqu(high, err) || !ReadInteger(high, err, true, Frame, constant) || !ReadSemicolon(high, err))
      return false;
    FrameConst = INT(constant);
    return true;
  }
  if (w == vi_basic_::kwBLINK) {
    // A second expression would overwrite the pointer to the first tree, which the label owns and
    // has to free.
    if (BlinkExpr != nullptr)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
}

// --- Size --------------------------------------------------------------------------------------------

void CLabel::FitSize(bool keepEdge) {
  // Up to the last step w is the extent along the text and h the one across the lines, whatever
  // the direction.
  INT x = Rect.x, y = Rect.y;
  INT w = 0, h = 0;
  if (Lines.IsEmpty()) {
    vgr::GetIconSize(Icon, w, h);
  } else {
    vi_indic::MeasureTextLines(Lines, w, h);
    w += kLabelLinesMargin;
  }
  // The sign of Frame is for the shadows; the room it takes on each side is its absolute value.
  const INT a = std::abs(Frame);
  w += 2 * a;
  h += 2 * a;
  // With left justification the corner stays where it is, so there is nothing to move.
  if (keepEdge && Justify != jsLeft) {
    const bool vertical = IsVertical(Direction);
    // Old extent minus new one. When normal text shrinks from 100 to 60 the shift is 40: right
    // justification moves x by 40 and the right edge stays, centring moves it by 20. Growing gives
    // a negative shift and moves x the other way. Rect must still hold the old size here, so this
    // comes before NewRect.
    const INT shift = (vertical ? Rect.h : Rect.w) - w;
    // The division rounds towards zero in both directions, so growing by 5 moves a centred label
    // by -2 and shrinking by 5 moves it back by 2.
    const INT move = Justify == jsRight ? shift : shift / 2;
    (vertical ? y : x) += move;
  }
  // Vertical text exchanges the two extents. A text 80 long and 20 across with a frame of 2 gives
  // w = 80 + 4 + 4 = 88 and h = 20 + 4 = 24, and the view becomes 24 wide and 88 high.
  if (IsVertical(Direction))
    NewRect({x, y, h, w});
  else
    NewRect({x, y, w, h});
}

void CLabel::FitAfterChange() {
  // The whole option word is saved and put back, so an option changed during the fitting does not
  // outlast it.
  const std::uint32_t saved = Options;
  Options |= vi_indic::kFittingViewOption;
  FitSize(true);
  Options = saved;
}

// --- Procedures ------------------------------------------------------------------------------------

DWORD CLabel::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  // The base has the first word, and the label's own table is searched just when the base knows no
  // such method and a signature was given.
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return FindOwnProcedure(
      kLabelProcedures, [](DWORD i) { return kSignatures[i]; }, nameHigh, signature, false, sigHigh, declared);
}

bool CLabel::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                    char* errText) {
  // Two ranges of ids meet here: those from kProcedureMethodBase up belong to the base, those
  // below kLabelProcedures index this class's table. An id between them is answered with false.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kLabelProcedures) return false;
  const bool needsArguments = methodId != prClearText && methodId != prSetDimension;
  // RunProcedure indexes the arguments without a test of its own. The refusals stand before
  // PushStackFrame, so each frame pushed is also popped.
  if (needsArguments && arguments == nullptr) return false;
  PushStackFrame(false);
  RunProcedure(methodId, arguments);
  PopStackFrame();
  return true;
}

void CLabel::RunProcedure(DWORD id, qk_def::TValue* arguments) {
  switch (id) {
    case prClearText:
      // No line is left to use a font.
      vi_indic::FreeTextLines(Lines);
      fonts_.Release();
      // With no lines left the label shows its icon again, so the size is now fitted to the icon.
      FitAfterChange();
      break;
    case prAddTextFont:
    case prAddText: {
      char text[vi_indic::kLineTextHigh + 1] = "";
      qk_expr::ValueToString(arguments[argText], vi_indic::kLineTextHigh, text);
      // Each call starts from the default font. A font entry of the section does not carry over to
      // lines added by a procedure.
      vgr::HFONT font = vgr::DefaultFont();
      if (id == prAddTextFont) {
        char face[vi_indic::kLineTextHigh + 1] = "", style[vi_indic::kLineTextHigh + 1] = "";
        qk_expr::ValueToString(arguments[argFontName], vi_indic::kLineTextHigh, face);
        qk_expr::ValueToString(arguments[argFontType], vi_indic::kLineTextHigh, style);
        const DWORD points = qk_expr::ValueToCard32(arguments[argFontSize]);
        vgr::HFONT made = nullptr;
        const bool ok = qk_tool::CreateFontA(rtbase::StrLength(vi_indic::kLineTextHigh, face), face, points,
                                             vgr::GetResolution(), rtbase::StrLength(vi_indic::kLineTextHigh, style),
                                             style, false, made);
        // A font that cannot be made does not stop the call; the line is added in the default font
        // instead.
        if (ok && made != nullptr)
          font = made;
        else
          vgr::ReleaseFont(made);
        // The store keeps the font as long as lines may use it; it is released with the lines in
        // ClearText or Reset.
        fonts_.Keep(font);
      }
      // The line has to be in the list before the fitting, which measures the whole list anew.
      vi_indic::AppendTextLine(Lines, font, -1, rtbase::StrLength(vi_indic::kLineTextHigh, text), text);
      FitAfterChange();
      break;
    }
    case prSetDimension: {
      // The state is noted first so that a label hidden beforehand stays hidden. A visible one is
      // hidden and disabled during the fitting, then enabled and shown again in the reverse order.
      const bool visible = IsVisible();
      if (visible) {
        Hide();
        SetDisable(true);
      }
      FitSize(true);
      if (visible) {
        SetDisable(false);
        Show();
      }
      break;
    }
    case prSetTextColor:
      // Each part is cut to its low eight bits: 255 stays, 256 becomes 0 and 300 becomes 44. The
      // normal block alone changes, so a label showing its blink colours takes on the new ink when
      // it returns to the normal ones.
      Colors[lcInk] = vgr::MakeRGB(std::uint8_t(qk_expr::ValueToCard32(arguments[0])),
                                   std::uint8_t(qk_expr::ValueToCard32(arguments[1])),
                                   std::uint8_t(qk_expr::ValueToCard32(arguments[2])));
      if (IsVisible()) InvalidateView();
      break;
    case prGetPosition:
    case prGetRectangle:
      // Both forms hand their results back through the arguments, not through the result of
      // Invoke. The longer one adds the size to the same two coordinates.
      qk_expr::AssignValueLongRealEx(&arguments[0], Rect.x, this);
      qk_expr::AssignValueLongRealEx(&arguments[1], Rect.y, this);
      if (id == prGetRectangle) {
        qk_expr::AssignValueLongRealEx(&arguments[2], Rect.w, this);
        qk_expr::AssignValueLongRealEx(&arguments[3], Rect.h, this);
      }
      break;
    default:
      break;
  }
}

// --- Running and painting --------------------------------------------------------------------------

bool CLabel::NeedsTiming() { return BlinkExpr != nullptr; }

void CLabel::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  vi_indic::ApplyBlinkCondition(*this, BlinkExpr, BlinkRate);
}

void CLabel::Blink(bool on) {
  // A pointer is switched and nothing is copied, so a colour set in either block is used the next
  // time that block is painted.
  CurrentColors = on ? BlinkColors : Colors;
  CInstrument::Blink(on);
  InvalidateView();
}

void CLabel::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  vi_indic::SetNamedColor(LabelColorNames, kLabelColors, Colors, BlinkColors, nameHigh, colorName, blink, color);
  InvalidateView();
}

DWORD CLabel::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  // Answers from the stored blocks, so the result does not depend on the phase of the blinking.
  return vi_indic::GetNamedColor(LabelColorNames, kLabelColors, Colors, BlinkColors, nameHigh, colorName, blink);
}

bool CLabel::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  // The label names a single file, that of its icon, so an index other than 0 ends the listing.
  if (kind != vi_indic::kInfoFiles || index != 0) return false;
  return vi_indic::CopyFileNameInfo(IconFile, capacity, out);
}

void CLabel::PaintView() {
  vi_indic::CPaintContext context;
  const INT a = std::abs(Frame);
  // PaintTextLines writes in the current text colour and sets none itself, so the ink has to be
  // chosen before it.
  vgr::SetGCTextColor(CurrentColors[lcInk]);
  // Comes before the content because an opaque frame fills the whole rectangle and would cover it.
  PaintTextFrame(Frame, CurrentColors[lcPaper], CurrentColors[lcTopShadow], CurrentColors[lcBottomShadow],
                 !Transparent || TransparencyDisabled(), Rect.w, Rect.h);
  if (Lines.IsEmpty())
    vgr::PutIcon(a, a, Icon);
  else
    PaintTextLines(Lines, Justify, Direction, a, a, 0, Rect.w, Rect.h);
}

// --- Description -----------------------------------------------------------------------------------

void CLabel::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  switch (part) {
    // The main part gives the simple entries and just the headings of the groups. Their contents
    // are asked for by further calls with the part number given in each heading.
    case vi_indic::kMainPart: {
      DescribeKeywordEquExpression(e, TextHigh(vi_basic_::kwBLINK), vi_basic_::kwBLINK, TextHigh(vi_basic_::kwBLINKc),
                                   vi_basic_::kwBLINKc, BlinkExpr);
      DescribeBlinkRate(e, TextHigh(vi_basic_::kwBLINK_RATEc), vi_basic_::kwBLINK_RATEc, BlinkRate);
      DescribeKeywordEquIcon(e, TextHigh(vi_basic_::kwICON), vi_basic_::kwICON, TextHigh(vi_basic_::kwICONc),
                             vi_basic_::kwICONc, vi_indic::kIconFileHigh, IconFile, DWORD(IconConst));
      DescribeKeywordEquInteger(e, TextHigh(vi_basic_::kwFRAME), vi_basic_::kwFRAME, TextHigh(vi_basic_::kwFRAMEc),
                                vi_basic_::kwFRAMEc, Frame != 0, Frame, DWORD(FrameConst));
      DescribeFlag(e, TextHigh(vi_basic_::kwTRANSPARENT), vi_basic_::kwTRANSPARENT,
                   TextHigh(vi_basic_::kwTRANSPARENTc), vi_basic_::kwTRANSPARENTc, Transparent != 0);
      DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwJUSTIFY), vi_basic_::kwJUSTIFY,
                                   TextHigh(vi_basic_::kwJUSTIFYc), vi_basic_::kwJUSTIFYc, Justify != jsLeft, Justify,
                                   TextHigh(kJustifyChoices), kJustifyChoices);
      DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwTEXT_DIRECTION), vi_basic_::kwTEXT_DIRECTION,
                                   TextHigh(vi_basic_::kwTEXT_DIRECTIONc), vi_basic_::kwTEXT_DIRECTIONc,
                                   Direction != tdNormal, Direction, TextHigh(kDirectionChoices), kDirectionChoices);
      Rule(qk_desc::stBlock, kTextListPart, TextHigh(vi_basic_::kwTEXT_LIST), vi_basic_::kwTEXT_LIST,
           TextHigh(vi_basic_::kwTEXT_LISTc), vi_basic_::kwTEXT_LISTc, Lines.IsEmpty() ? 0 : qk_vinst::rfDefined,
           qk_desc::eaNone, 0, "", nullptr, e);
      DescribeLabelColorGroups(*this, e, Colors, BlinkColors);
      break;
    }
    case vi_indic::kColorsPart:
    case vi_indic::kBlinkColorsPart:
      // Block and default table are chosen by the same test, since they have to belong together
      // for the comparison with the defaults.
      DescribeLabelColorBlock(*this, e, part == vi_indic::kBlinkColorsPart ? BlinkColors : Colors,
                              part == vi_indic::kBlinkColorsPart ? LabelBlinkColors : LabelColors);
      break;
    case kTextListPart:
      // Hands over describedLine_, which a later call for kLinePart then describes. The list
      // therefore has to be described before one of its lines.
      vi_indic::DescribeLineItems(*this, e, Lines, kLinePart, describedLine_);
      break;
    case kLinePart:
      vi_indic::DescribeLine(*this, e, describedLine_);
      break;
    default:
      break;
  }
}

void CLabel::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  // The base has already described its procedures by now, whatever the flags; the label's own are
  // added just when methods are asked for.
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (const TAnnounced& p : kAnnounced)
    e->Signature(true, qk_desc::pekMethod, TextHigh(kSignatures[p.Id]), kSignatures[p.Id], TextHigh(p.Names),
                 p.Names);
}

qk_vinst::CInstrument* MakeLabel() {
  Init_();
  return new CLabel;
}

void Init_() {
  static int runs = 0;
  // The counter is raised before the other initialisation runs, so a call that comes back here
  // meanwhile returns at once.
  if (runs++ != 0) return;
  vi_indic::Init_();
}

}  // namespace vi_lbl
