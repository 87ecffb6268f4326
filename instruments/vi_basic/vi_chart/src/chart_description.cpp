// The chart's self-description (vi_chart/chart.h): the entries of its
// section for the inspector and the source writer (the chart's page, one
// item group a line, the two colour blocks) and its procedures and events.
#include <cstring>

#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "vi_basic/shared.h"
#include "vi_basic_/strings.h"
#include "vi_chart/chart.h"
#include "vi_indic/lines.h"

namespace vi_chart {

namespace {

using vi_indic::TextHigh;

// Description parts: the chart's entries, the meter's two colour blocks
// and one line.
constexpr DWORD kPartChart = qk_vinst::kFirstClassPart;
// The two colour parts are passed on unchanged to CMeter::DescribeProperties, so these numbers
// have to match the ones the meter uses for its blocks.
constexpr DWORD kPartColors = kPartChart + 1;
constexpr DWORD kPartBlinkColors = kPartChart + 2;
constexpr DWORD kPartLine = kPartChart + 3;
// The state of the normal block's rule when a colour differs from its
// default (written and shown open), and of the blink block's.
constexpr std::uint64_t kChangedColorsState = 0x80000000u | qk_vinst::rfDefined;
constexpr std::uint64_t kChangedBlinkColorsState = qk_vinst::rfDefined;
// The attribute word of a line's output element (a real one).
constexpr std::uint64_t kOutputAttributes = 0x00171FE0;
// The modes the chart offers, from the flow graph on.
constexpr char kModeChoices[] = "flow_graph;sweep_graph;line_flow_graph";
// The current choice is passed as an index into this list, so the order must be that of
// kContentNames in chart.cpp; the mode list above is tied to kModeNames in the same way.
constexpr char kContentChoices[] = "min;med;max";
// The defaults of the section's numbers.
constexpr double kDefaultRangeTo = 100.0;
// A number that equals its default and comes from no constant is described as not given. These
// values must therefore agree with what a reset leaves in the fields, or a default would show as
// set and a changed value as missing.
constexpr double kDefaultLowLimit = 25.0;
constexpr double kDefaultHighLimit = 75.0;
constexpr DWORD kDefaultDecPlaces = 2;
constexpr double kDefaultRealStep = 1.0;

// Whether a block holds its defaults as a reset gives them.
bool AtDefaults(const vi_meter::TMeterColors& block, const vi_meter::TMeterColors& exported) {
  // The border and shadow colours follow the window colours at the time of the call, so they
  // replace the ones in the exported table before comparing. Without this a chart with untouched
  // colours could count as changed.
  vi_meter::TMeterColors d = exported;
  d.BorderPaper = vi_basic::GetWinFaceColor();
  d.TopShadow = vi_basic::GetWinDarkFrameColor();
  d.BottomShadow = vi_basic::GetWinLightFrameColor();
  for (DWORD i = 0; i < vi_meter::kMeterColorCount; ++i)
    if (vi_meter::ColorEntry(block, i) != vi_meter::ColorEntry(d, i)) return false;
  return true;
}

// A constant counts as given even when its value is the default: a low limit of 25 written as a
// number is left as default, but 25 through a named constant must be shown, or the reference would
// be lost.
bool Given(DWORD constRef) { return constRef != qk_vinst::kLiteralConst; }

}  // namespace

// Describes one part per call. The chart part announces the item and colour blocks by their part
// numbers, and a call with such a number then describes the inside of the block.
void CLineChart::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (!e) return;
  using namespace vi_basic_;
  switch (part) {
    case kPartChart: {
      DescribeKeywordEquExpression(e, TextHigh(kwBLINK), kwBLINK, TextHigh(kwBLINKc), kwBLINKc, BlinkExpression);
      DescribeBlinkRate(e, TextHigh(kwBLINK_RATEc), kwBLINK_RATEc, BlinkRate);
      // The mode is passed as its distance from mdFlowGraph, which matches the position in the
      // choice list: 0 for "flow_graph", 1 for "sweep_graph".
      DescribeKeywordEquIdentifier(e, TextHigh(kwMODE), kwMODE, TextHigh(kwMODEc), kwMODEc,
                                   Mode != vi_meter::mdFlowGraph, Mode - vi_meter::mdFlowGraph,
                                   TextHigh(kModeChoices), kModeChoices);
      DescribeKeywordEquIdentifier(e, TextHigh(kwCONTENT), kwCONTENT, TextHigh(kwCONTENTc), kwCONTENTc,
                                   Content != vi_meter::ctMin, Content, TextHigh(kContentChoices), kContentChoices);
      DescribeKeywordEquReal(e, TextHigh(kwRANGE_FROM), kwRANGE_FROM, TextHigh(kwRANGE_FROMc), kwRANGE_FROMc,
                             RangeFrom != 0.0 || Given(RangeFromConst), RangeFrom, RangeFromConst);
      DescribeKeywordEquReal(e, TextHigh(kwRANGE_TO), kwRANGE_TO, TextHigh(kwRANGE_TOc), kwRANGE_TOc,
                             RangeTo != kDefaultRangeTo || Given(RangeToConst), RangeTo, RangeToConst);
      DescribeKeywordEquReal(e, TextHigh(kwLOW_LIMIT), kwLOW_LIMIT, TextHigh(kwLOW_LIMITc), kwLOW_LIMITc,
                             LowLimit != kDefaultLowLimit || Given(LowLimitConst), LowLimit, LowLimitConst);
      DescribeKeywordEquReal(e, TextHigh(kwHIGH_LIMIT), kwHIGH_LIMIT, TextHigh(kwHIGH_LIMITc), kwHIGH_LIMITc,
                             HighLimit != kDefaultHighLimit || Given(HighLimitConst), HighLimit, HighLimitConst);
      DescribeKeywordEquCardinal(e, TextHigh(kwDEC_PLACES), kwDEC_PLACES, TextHigh(kwDEC_PLACESc), kwDEC_PLACESc,
                                 DecPlaces != kDefaultDecPlaces || Given(DecPlacesConst), DecPlaces, DecPlacesConst);
      // The default here is the smallest history allowed, not a constant of this file.
      DescribeKeywordEquCardinal(e, TextHigh(kwHISTORY), kwHISTORY, TextHigh(kwHISTORYc), kwHISTORYc,
                                 History != vi_meter::kMinHistory || Given(HistoryConst), History, HistoryConst);
      DescribeKeywordEquReal(e, TextHigh(kwREAL_STEP), kwREAL_STEP, TextHigh(kwREAL_STEPc), kwREAL_STEPc,
                             RealStep != kDefaultRealStep || Given(RealStepConst), RealStep, RealStepConst);
      // The grid counts live in the painter, not in the chart, and 0 lines is the default for both
      // directions.
      DescribeKeywordEquCardinal(e, TextHigh(kwH_GRID), kwH_GRID, TextHigh(kwH_GRIDc), kwH_GRIDc,
                                 Painter.HGridLines != 0 || Given(HGridConst), DWORD(Painter.HGridLines), HGridConst);
      DescribeKeywordEquCardinal(e, TextHigh(kwV_GRID), kwV_GRID, TextHigh(kwV_GRIDc), kwV_GRIDc,
                                 Painter.VGridLines != 0 || Given(VGridConst), DWORD(Painter.VGridLines), VGridConst);
      DescribeKeywordEquExpression(e, TextHigh(kwCLEAR), kwCLEAR, TextHigh(kwCLEARc), kwCLEARc, Clear);
      DescribeKeywordEquExpression(e, TextHigh(kwACTIVITY), kwACTIVITY, TextHigh(kwACTIVITYc), kwACTIVITYc, Activity);
      // A chart with no lines still gets one item rule, so that the block appears in the
      // description. The null pointer makes the line part show the defaults of a new line.
      if (Lines.IsEmpty()) {
        describedLine_ = nullptr;
        Rule(qk_desc::stBlock, kPartLine, TextHigh(kwITEM), kwITEM, TextHigh(kwITEMc), kwITEMc,
             vi_indic::kEmptyItemAttributes, qk_desc::eaNone, 0, "", nullptr, e);
      }
      for (vlist::CListElem* l = Lines.first; l != nullptr; l = l->next) {
        // All lines share one part number, so this pointer is the only thing that tells the line
        // part which line is meant. It has to be set before the rule is issued.
        describedLine_ = static_cast<TChartLine*>(l);
        Rule(qk_desc::stBlock, kPartLine, TextHigh(kwITEM), kwITEM, TextHigh(kwITEMc), kwITEMc,
             l == Lines.first ? vi_indic::kFirstItemAttributes : vi_indic::kFurtherItemAttributes, qk_desc::eaNone,
             0, "", nullptr, e);
      }
      // Cleared after the loop, so that a later request for the line part does not use a line that
      // may have been freed since.
      describedLine_ = nullptr;
      Rule(qk_desc::stBlock, kPartColors, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS,
           TextHigh(qk_msg_::_Color_settings), qk_msg_::_Color_settings,
           AtDefaults(NormalColors, vi_meter::defNormalColors) ? 0 : kChangedColorsState, qk_desc::eaNone, 0, "",
           nullptr, e);
      Rule(qk_desc::stBlock, kPartBlinkColors, TextHigh(qk_keyw::kwBLINK_COLORS), qk_keyw::kwBLINK_COLORS,
           TextHigh(qk_msg_::_Blink_color_settings), qk_msg_::_Blink_color_settings,
           AtDefaults(BlinkColors, vi_meter::defBlinkColors) ? 0 : kChangedBlinkColorsState, qk_desc::eaNone, 0,
           "", nullptr, e);
      break;
    }
    case kPartColors:
    case kPartBlinkColors:
      // The colour blocks are the meter's.
      CMeter::DescribeProperties(part, e);
      break;
    case kPartLine: {
      // Stands in when no line is selected; it is a local, so the reference below is good only
      // during this call.
      TChartLine none;
      const TChartLine& line = describedLine_ ? *describedLine_ : none;
      // Output and index expression are passed with the expression because an item is written
      // either as `expression = ...` or as a data element that receives the value.
      DescribeKeywordDataElementEquExpression(e, TextHigh(kwEXPRESSION), kwEXPRESSION, TextHigh(kwEXPRESSIONc),
                                              kwEXPRESSIONc, line.Output, line.IndexExpression, kOutputAttributes,
                                              line.Expression);
      DescribeKeywordEquColor(e, TextHigh(kwCOLOR), kwCOLOR, TextHigh(kwCOLORc), kwCOLORc, line.Color,
                              kDefaultLineColor);
      DescribeFlag(e, TextHigh(kwSTATIC), kwSTATIC, TextHigh(kwSTATICc), kwSTATICc, line.IsStatic != 0);
      break;
    }
    default:
      break;
  }
}

void CLineChart::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (!e) return;
  CInstrument::DescribeProcedures(flags, e);
  // The events share one parameter text because CallEvent passes the same two arguments, line
  // number and value, to each of them. They are described whether or not dpMethods is set; that
  // flag governs only the chart's own procedures below.
  for (DWORD i = 0; i < kEventCount; ++i)
    vi_indic::DescribeEvent(e, flags, IndexEventIds[i], ChartEventSignatures[i], vi_basic_::procdOnIndexRealOutput);
  if (!(flags & qk_vinst::dpMethods)) return;
  for (const TChartProcedure& p : ChartProcedures)
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Parameters), p.Parameters);
}

}  // namespace vi_chart
