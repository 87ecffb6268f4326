// The control's self-description (vi_cont/control.h): the entries of its
// section for the inspector and the source writer (the instrument's page
// and the two colour blocks) and its procedures and events.
#include <cstring>

#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "vi_basic_/strings.h"
#include "vi_cont/control.h"

namespace vi_cont {

namespace {

// The control's page and its two colour blocks take consecutive part numbers from the first one
// free for a derived class. The block rules in DescribeProperties refer to these numbers.
constexpr DWORD kPartControl = qk_vinst::kFirstClassPart;
constexpr DWORD kPartColors = kPartControl + 1;
constexpr DWORD kPartBlinkColors = kPartControl + 2;
// The state of the normal block's rule when a colour differs from its
// default (the block is written and shown open), and of the blink block's.
constexpr std::uint64_t kChangedColorsState = 0x80000000u | qk_vinst::rfDefined;
constexpr std::uint64_t kChangedBlinkColorsState = qk_vinst::rfDefined;
// The attribute word of the output element (a long real the control writes).
constexpr std::uint64_t kOutputAttributes = 0x00171FE0;

// Gives the highest index of a text, the form in which the description calls take lengths: "mark"
// gives 3. An empty text gives 0, the same as a text of one character.
DWORD High(const char* text) {
  const std::size_t n = std::strlen(text);
  return n ? DWORD(n - 1) : 0;
}

// Texts shown for the colours, in the order of ColorNames; the loop in DescribeProperties pairs
// the two tables by index.
const char* const kColorHints[kColorCount] = {
    vi_basic_::kwBORDER_INKc, vi_basic_::kwBORDER_PAPERc,        vi_basic_::kwTOP_SHADOWc,
    vi_basic_::kwBOTTOM_SHADOWc, vi_basic_::kwINKc,              vi_basic_::kwPAPERc,
    vi_basic_::kwMARKc,       vi_basic_::kwSELECTc,              vi_basic_::kwSELECTED_TEXT_INKc,
    vi_basic_::kwSELECTED_TEXT_PAPERc, vi_basic_::kwTEXT_INKc, vi_basic_::kwTEXT_PAPERc,
};

// Compares colour by colour through ColorEntry, so a colour added to that table is covered here as
// well.
bool SameColors(const TControlColors& a, const TControlColors& b) {
  for (DWORD i = 0; i < kColorCount; ++i)
    if (ColorEntry(a, i) != ColorEntry(b, i)) return false;
  return true;
}

}  // namespace

// Describes one part per call. The control's page lists its entries and ends with two block rules
// that carry the part numbers of the colour blocks; a call with such a number then lists the
// colours. Other part numbers and a null enumerator produce nothing.
void CAnalogControl::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (!e) return;
  using namespace vi_basic_;
  switch (part) {
    case kPartControl: {
      DescribeKeywordEquDataElement(e, High(kwOUTPUT), kwOUTPUT, High(kwOUTPUTc), kwOUTPUTc, Output, IndexExpression,
                                    kOutputAttributes);
      DescribeKeywordEquExpression(e, High(kwBLINK), kwBLINK, High(kwBLINKc), kwBLINKc, BlinkExpression);
      DescribeBlinkRate(e, High(kwBLINK_RATEc), kwBLINK_RATEc, BlinkRate);
      // The condition tells whether the entry differs from its default, here the knob that
      // InitData sets. The number in Mode is named through the same word list that the reader
      // searches.
      DescribeKeywordEquIdentifier(e, High(kwMODE), kwMODE, High(kwMODEc), kwMODEc, Mode != mdKnob, Mode,
                                   High(ModeString), ModeString);
      DescribeKeywordEquIdentifier(e, High(kwCONTENT), kwCONTENT, High(kwCONTENTc), kwCONTENTc, Content != ctMin,
                                   Content, High(ContentString), ContentString);
      // A limit counts as changed when its number differs or when it was given through a constant.
      // A constant that happens to be 0 is thus still described, and its reference is not lost.
      // The same rule holds for the numeric entries below.
      DescribeKeywordEquReal(e, High(kwRANGE_FROM), kwRANGE_FROM, High(kwRANGE_FROMc), kwRANGE_FROMc,
                             RangeFrom != 0.0 || RangeFromConst != qk_vinst::kLiteralConst, RangeFrom, RangeFromConst);
      DescribeKeywordEquReal(e, High(kwRANGE_TO), kwRANGE_TO, High(kwRANGE_TOc), kwRANGE_TOc,
                             RangeTo != 100.0 || RangeToConst != qk_vinst::kLiteralConst, RangeTo, RangeToConst);
      // There is no separate start value: init_value is described from Value, which changes as the
      // control is used.
      DescribeKeywordEquReal(e, High(kwINIT_VALUE), kwINIT_VALUE, High(kwINIT_VALUEc), kwINIT_VALUEc,
                             Value != 0.0 || ValueConst != qk_vinst::kLiteralConst, Value, ValueConst);
      DescribeKeywordEquReal(e, High(kwREAL_STEP), kwREAL_STEP, High(kwREAL_STEPc), kwREAL_STEPc,
                             RealStep != 1.0 || RealStepConst != qk_vinst::kLiteralConst, RealStep, RealStepConst);
      DescribeKeywordEquCardinal(e, High(kwDEC_PLACES), kwDEC_PLACES, High(kwDEC_PLACESc), kwDEC_PLACESc,
                                 DecPlaces != 2 || DecPlacesConst != qk_vinst::kLiteralConst, DecPlaces,
                                 DecPlacesConst);
      DescribeKeywordEquIcon(e, High(kwCHANGE_ICON), kwCHANGE_ICON, High(kwCHANGE_ICONc), kwCHANGE_ICONc,
                             kIconFileHigh, ChangeIconFile, ChangeIconConst);
      // Comparing handles is enough, because Font holds the default handle itself until a font
      // entry is read.
      DescribeKeywordEquFont(e, High(kwFONT), kwFONT, High(kwFONTc), kwFONTc, Font != vgr::DefaultFont(), Font, false,
                             false);
      DescribeKeywordEquReceivers(e, High(kwRECEIVERS), kwRECEIVERS, High(kwRECEIVERSc), kwRECEIVERSc, &Receivers);
      DescribeFlag(e, High(kwTRANSPARENT), kwTRANSPARENT, High(kwTRANSPARENTc), kwTRANSPARENTc, Transparent != 0);
      DescribeFlag(e, High(kwAUTO_UPDATE), kwAUTO_UPDATE, High(kwAUTO_UPDATEc), kwAUTO_UPDATEc, AutoUpdate != 0);
      // The state is 0 while all colours match the defaults computed at this moment, so a block
      // counts as changed when even one colour differs.
      Rule(qk_desc::stBlock, kPartColors, High(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, High(qk_msg_::_Color_settings),
           qk_msg_::_Color_settings, SameColors(NormalColors, DefaultColors(false)) ? 0 : kChangedColorsState,
           qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stBlock, kPartBlinkColors, High(qk_keyw::kwBLINK_COLORS), qk_keyw::kwBLINK_COLORS,
           High(qk_msg_::_Blink_color_settings), qk_msg_::_Blink_color_settings,
           SameColors(BlinkColors, DefaultColors(true)) ? 0 : kChangedBlinkColorsState, qk_desc::eaNone, 0, "",
           nullptr, e);
      break;
    }
    case kPartColors:
    case kPartBlinkColors: {
      // One branch serves both blocks. The flag selects the colours and their defaults together,
      // since the blink defaults have ink and paper swapped and would make an untouched blink
      // block look changed against the normal ones.
      const bool blink = part == kPartBlinkColors;
      const TControlColors& colors = blink ? BlinkColors : NormalColors;
      const TControlColors defaults = DefaultColors(blink);
      // Each colour is passed along with its default, so the two can be compared entry by entry.
      for (DWORD i = 0; i < kColorCount; ++i)
        DescribeKeywordEquColor(e, High(ColorNames[i]), ColorNames[i], High(kColorHints[i]), kColorHints[i],
                                ColorEntry(colors, i), ColorEntry(defaults, i));
      break;
    }
    default:
      break;
  }
}

// Lists what the base class has first, then the control's events and methods, each group under its
// own bit of flags. One call can ask for both groups.
void CAnalogControl::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (!e) return;
  CInstrument::DescribeProcedures(flags, e);
  if (flags & qk_vinst::dpEvents)
    for (DWORD i = 0; i < kEventCount; ++i) {
      // An event counts as defined once a handler's id is bound to it. One without a handler is
      // listed just when dpUnimplementedEvents is also set, and is then passed on as not defined.
      const bool defined = EventIds[i] != kNoEvent;
      if (!defined && !(flags & qk_vinst::dpUnimplementedEvents)) continue;
      e->Signature(defined, qk_desc::pekEvent, High(ControlEventSignatures[i]), ControlEventSignatures[i],
                   High(ControlEventParameters[i]), ControlEventParameters[i]);
    }
  if (flags & qk_vinst::dpMethods)
    for (const TControlProcedure& p : ControlProcedures)
      e->Signature(true, qk_desc::pekMethod, High(p.Signature), p.Signature, High(p.Parameters), p.Parameters);
}

}  // namespace vi_cont
