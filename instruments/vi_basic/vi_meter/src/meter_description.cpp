// The meter's self-description (vi_meter/meter.h): the entries of its
// section for the inspector and the source writer (the instrument's page
// and the two colour blocks) and its procedures and events.
#include <cstring>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_proc/parameters.h"
#include "qk_vinst/description.h"
#include "vi_basic/shared.h"
#include "vi_basic_/strings.h"
#include "vi_meter/meter.h"

namespace vi_meter {

using namespace qk::literals;

namespace {

// Description parts: the meter's entries and its two colour blocks.
constexpr DWORD kPartMeter = qk_vinst::kFirstClassPart;
// The same number is handed to Rule as the block's part and comes back as the part argument of
// DescribeProperties, so each colour part needs its own case there and must not collide with
// another class part.
constexpr DWORD kPartColors = kPartMeter + 1;
constexpr DWORD kPartBlinkColors = kPartMeter + 2;
// The state of the normal block's rule when a colour differs from its
// default (the block is written and shown open), and of the blink block's.
constexpr std::uint64_t kChangedColorsState = 0x80000000u | qk_vinst::rfDefined;
constexpr std::uint64_t kChangedBlinkColorsState = qk_vinst::rfDefined;
// The attribute word of the expression's output element.
constexpr std::uint64_t kOutputAttributes = 0x00171FE0;

const char* const kHintHistory = "Délka paměti historického trendu"_cz;
const char* const kHintFrame = "Výška rámečku"_cz;
const char* const kHintHGrid = "Počet vodorovných čar mřížky"_cz;
const char* const kHintVGrid = "Počet svislých čar mřížky"_cz;

// The highest index of a text as the description kit reads it.
DWORD High(const char* text) {
  // The text must not be null, since strlen reads it at once. "abc" gives 2. An empty text gives
  // 0, the same as a one-character text; without the test, 0 - 1 would wrap round to the largest
  // DWORD.
  const std::size_t n = std::strlen(text);
  return n ? DWORD(n - 1) : 0;
}

// The colour entries of a block as the pages list them, with their hints.
struct TColorEntry {
  DWORD Index;  // in TMeterColors
  const char* Hint;
};
// The order here is the display order, not the index order: the horizontal grid (10) comes before
// the vertical one (9). Index must be valid for both MeterColorNames and ColorEntry. If
// kMeterColorCount grows without a new row here, the missing row is zero-filled and its null Hint
// reaches strlen in High.
const TColorEntry kColorEntries[kMeterColorCount] = {
    {0, vi_basic_::kwBORDER_INKc}, {1, vi_basic_::kwBORDER_PAPERc}, {2, vi_basic_::kwTOP_SHADOWc},
    {3, vi_basic_::kwBOTTOM_SHADOWc}, {4, vi_basic_::kwINKc},        {5, vi_basic_::kwPAPERc},
    {6, vi_basic_::kwVALUEc},       {7, vi_basic_::kwLOW_LIMITc},   {8, vi_basic_::kwHIGH_LIMITc},
    {10, vi_basic_::kwH_GRIDc},     {9, vi_basic_::kwV_GRIDc},
};

// A block's defaults as a reset gives them.
TMeterColors Defaults(const TMeterColors& exported) {
  // Only three fields are replaced by the current window colours; the rest stay as exported. They
  // are fetched again on every call, so the result must not be treated as a constant.
  TMeterColors c = exported;
  c.BorderPaper = vi_basic::GetWinFaceColor();
  c.TopShadow = vi_basic::GetWinDarkFrameColor();
  c.BottomShadow = vi_basic::GetWinLightFrameColor();
  return c;
}

// Compares entry by entry through ColorEntry and stops at the first difference, so a single
// changed colour makes the whole block count as changed.
bool SameColors(const TMeterColors& a, const TMeterColors& b) {
  for (DWORD i = 0; i < kMeterColorCount; ++i)
    if (ColorEntry(a, i) != ColorEntry(b, i)) return false;
  return true;
}

// Only the part before the first '#' is compared, so "Name#1" matches a signature "Name#2", while
// "Name2" does not. Without a '#', find gives npos and substr keeps the whole text. The comparison
// is exact, including upper and lower case.
bool IsEventName(std::string_view decoration) {
  const std::string_view name = decoration.substr(0, decoration.find('#'));
  for (const char* signature : MeterEventSignatures) {
    const std::string_view s(signature);
    if (s.substr(0, s.find('#')) == name) return true;
  }
  return false;
}

// Passes every procedure on except the meter's event procedures written
// in its section, which the base would list as its own ones.
class CWithoutEventProcedures : public qk_desc::CProcedureEnumerator {
 public:
  // Keeps only a reference, so the target has to outlive this filter.
  explicit CWithoutEventProcedures(qk_desc::CProcedureEnumerator& target) : target_(target) {}
  void EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature, DWORD namesHigh,
                            const char* names, const vdstr::TDStringA* description, void* procedure) override {
    // Both conditions are needed: a procedure of another kind, or a private one with a different
    // name, still passes. The null test must come before strlen; a null signature is passed on
    // unchanged.
    if (qk_desc::PEKSetToPEK(kinds) == qk_desc::pekPrivate && signature &&
        IsEventName(std::string_view(signature, std::strlen(signature))))
      return;
    target_.EnumeratedSignature2(implemented, kinds, sigHigh, signature, namesHigh, names, description, procedure);
  }

 private:
  qk_desc::CProcedureEnumerator& target_;
};

}  // namespace

// The kPartMeter call announces the two colour blocks by their part numbers, and a call with one
// of those numbers lists that block's colours. Any other part, or a null enumerator, reports
// nothing.
void CMeter::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (!e) return;
  switch (part) {
    case kPartMeter: {
      using namespace vi_basic_;
      DescribeKeywordDataElementEquExpression(e, High(kwEXPRESSION), kwEXPRESSION, High(kwEXPRESSIONc),
                                              kwEXPRESSIONc, OutputElement, IndexExpression, kOutputAttributes,
                                              Expression);
      DescribeKeywordEquExpression(e, High(kwBLINK), kwBLINK, High(kwBLINKc), kwBLINKc, BlinkExpression);
      DescribeBlinkRate(e, High(kwBLINK_RATEc), kwBLINK_RATEc, BlinkRate);
      // The boolean argument tells whether the entry differs from its default, here mdPointer. The
      // defaults compared in this part must agree with the values a new meter really starts with.
      DescribeKeywordEquIdentifier(e, High(kwMODE), kwMODE, High(kwMODEc), kwMODEc, Mode != mdPointer, Mode,
                                   High(ModeString_meter), ModeString_meter);
      DescribeKeywordEquIdentifier(e, High(kwCONTENT), kwCONTENT, High(kwCONTENTc), kwCONTENTc, Content != ctMin,
                                   Content, High(ContentString), ContentString);
      // A number counts as changed if either its value or its source differs. RangeFrom 0.0 as a
      // literal gives false, but 0.0 with a RangeFromConst other than kLiteralConst gives true, so
      // the link to the constant is not taken for a default.
      DescribeKeywordEquReal(e, High(kwRANGE_FROM), kwRANGE_FROM, High(kwRANGE_FROMc), kwRANGE_FROMc,
                             RangeFrom != 0.0 || RangeFromConst != qk_vinst::kLiteralConst, RangeFrom, RangeFromConst);
      DescribeKeywordEquReal(e, High(kwRANGE_TO), kwRANGE_TO, High(kwRANGE_TOc), kwRANGE_TOc,
                             RangeTo != 100.0 || RangeToConst != qk_vinst::kLiteralConst, RangeTo, RangeToConst);
      DescribeKeywordEquReal(e, High(kwLOW_LIMIT), kwLOW_LIMIT, High(kwLOW_LIMITc), kwLOW_LIMITc,
                             LowLimit != 25.0 || LowLimitConst != qk_vinst::kLiteralConst, LowLimit, LowLimitConst);
      DescribeKeywordEquReal(e, High(kwHIGH_LIMIT), kwHIGH_LIMIT, High(kwHIGH_LIMITc), kwHIGH_LIMITc,
                             HighLimit != 75.0 || HighLimitConst != qk_vinst::kLiteralConst, HighLimit,
                             HighLimitConst);
      DescribeKeywordEquCardinal(e, High(kwDEC_PLACES), kwDEC_PLACES, High(kwDEC_PLACESc), kwDEC_PLACESc,
                                 DecPlaces != 2 || DecPlacesConst != qk_vinst::kLiteralConst, DecPlaces,
                                 DecPlacesConst);
      DescribeKeywordEquCardinal(e, High(kwHISTORY), kwHISTORY, High(kHintHistory), kHintHistory,
                                 History != kMinHistory || HistoryConst != qk_vinst::kLiteralConst, History,
                                 HistoryConst);
      DescribeKeywordEquReal(e, High(kwREAL_STEP), kwREAL_STEP, High(kwREAL_STEPc), kwREAL_STEPc,
                             RealStep != 1.0 || RealStepConst != qk_vinst::kLiteralConst, RealStep, RealStepConst);
      DescribeKeywordEquInteger(e, High(kwFRAME), kwFRAME, High(kHintFrame), kHintFrame,
                                Frame != 1 || FrameConst != qk_vinst::kLiteralConst, Frame, FrameConst);
      // The line counts are held by Painter, while the constant index is kept in the meter itself;
      // both must be checked together.
      DescribeKeywordEquCardinal(e, High(kwH_GRID), kwH_GRID, High(kHintHGrid), kHintHGrid,
                                 Painter.HGridLines != 0 || HGridConst != qk_vinst::kLiteralConst,
                                 DWORD(Painter.HGridLines), HGridConst);
      DescribeKeywordEquCardinal(e, High(kwV_GRID), kwV_GRID, High(kHintVGrid), kHintVGrid,
                                 Painter.VGridLines != 0 || VGridConst != qk_vinst::kLiteralConst,
                                 DWORD(Painter.VGridLines), VGridConst);
      DescribeKeywordEquFont(e, High(kwFONT), kwFONT, High(kwFONTc), kwFONTc, Font != vgr::SmallFont(), Font, false,
                             false);
      // An empty mask is the default, hence the test of the first character. The length argument
      // is the fixed kMaskHigh, not the High of the current text.
      DescribeKeywordEquString(e, High(kwMASK), kwMASK, High(kwMASKc), kwMASKc,
                               Mask[0] != 0 || MaskConst != qk_vinst::kLiteralConst, kMaskHigh, Mask, MaskConst);
      DescribeKeywordEquInteger(e, High(kwTEXT_SHIFT), kwTEXT_SHIFT, High(kwTEXT_SHIFTc), kwTEXT_SHIFTc,
                                TextShift != 0 || TextShiftConst != qk_vinst::kLiteralConst, TextShift,
                                TextShiftConst);
      DescribeFlag(e, High(kwDISABLE_MENU), kwDISABLE_MENU, High(kwDISABLE_MENUc), kwDISABLE_MENUc, DisableMenu != 0);
      DescribeFlag(e, High(kwTRANSPARENT), kwTRANSPARENT, High(kwTRANSPARENTc), kwTRANSPARENTc, Transparent != 0);
      // The comparison uses Defaults and not the exported constants directly; otherwise an
      // untouched meter would look changed wherever the window colours differ from the exported
      // ones.
      const bool normalDefault = SameColors(NormalColors, Defaults(defNormalColors));
      const bool blinkDefault = SameColors(BlinkColors, Defaults(defBlinkColors));
      // The block is announced even when all its colours are default; only its state then drops to
      // 0.
      Rule(qk_desc::stBlock, kPartColors, High(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS,
           High(qk_msg_::_Color_settings), qk_msg_::_Color_settings, normalDefault ? 0 : kChangedColorsState,
           qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stBlock, kPartBlinkColors, High(qk_keyw::kwBLINK_COLORS), qk_keyw::kwBLINK_COLORS,
           High(qk_msg_::_Blink_color_settings), qk_msg_::_Blink_color_settings,
           blinkDefault ? 0 : kChangedBlinkColorsState, qk_desc::eaNone, 0, "", nullptr, e);
      break;
    }
    case kPartColors:
    case kPartBlinkColors: {
      // Both blocks share the code below; this flag has to select the colours and the defaults
      // from the same block.
      const bool blink = part == kPartBlinkColors;
      const TMeterColors& colors = blink ? BlinkColors : NormalColors;
      const TMeterColors defaults = Defaults(blink ? defBlinkColors : defNormalColors);
      for (const TColorEntry& c : kColorEntries) {
        const char* word = MeterColorNames[c.Index];
        // No changed flag is worked out here: the current colour and its default are both passed
        // on.
        DescribeKeywordEquColor(e, High(word), word, High(c.Hint), c.Hint, ColorEntry(colors, c.Index),
                                ColorEntry(defaults, c.Index));
      }
      break;
    }
    default:
      break;
  }
}

void CMeter::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (!e) return;
  // The filter lives on the stack and wraps only the base class's listing. The meter's own methods
  // and events below go straight to e, so the filter cannot drop them.
  CWithoutEventProcedures filtered(*e);
  CInstrument::DescribeProcedures(flags, &filtered);
  if (flags & qk_vinst::dpMethods)
    for (const TMeterProcedure& p : MeterProcedures)
      e->Signature(true, qk_desc::pekMethod, High(p.Signature), p.Signature, High(p.Parameters), p.Parameters);
  if (!(flags & qk_vinst::dpEvents)) return;
  for (DWORD i = 0; i < kEventCount; ++i) {
    // EventIds, MeterEventSignatures and MeterEventParameters are read with the same index, so
    // their order must stay in step.
    const bool defined = EventIds[i] != kNoEvent;
    // With dpEvents alone, an event whose id is kNoEvent is skipped; with dpUnimplementedEvents
    // added, it is reported with defined false.
    if (!defined && !(flags & qk_vinst::dpUnimplementedEvents)) continue;
    e->Signature(defined, qk_desc::pekEvent, High(MeterEventSignatures[i]), MeterEventSignatures[i],
                 High(MeterEventParameters[i]), MeterEventParameters[i]);
  }
}

}  // namespace vi_meter
