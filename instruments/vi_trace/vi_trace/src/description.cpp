// The trend's self-description (vi_trace/trend.h): the entries of its
// section for the inspector and for the writer of the section (the
// trend's own page, the current item, the colours and the archive
// descriptor's sub-sections), in the order the section is written.
#include <string>
#include <string_view>

#include "qk_comp/compiler.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_keyw/keywords.h"
#include "qk_vinst/description.h"
#include "vi_frame/reading.h"
#include "vi_trace/trend.h"

namespace vi_trace {

namespace {

using vi_frame::TextHigh;

// Description parts: the trend's page, one item, the colours.
constexpr DWORD kTrendPart = qk_vinst::kFirstClassPart;
// The part numbers follow one another from the first class part. DescribeProperties switches on
// them together with the section ids of qk_odbc, so a new part must not take a value used there.
constexpr DWORD kItemPart = kTrendPart + 1;
constexpr DWORD kColorsPart = kTrendPart + 2;
// The rule states of the item and colour blocks.
constexpr std::uint64_t kFirstItemState = 6, kFurtherItemState = 10, kNoItemState = 4;
// The base state goes out with the colour block in any case, and kColorsChanged is added when at
// least one colour differs from its default.
constexpr std::uint64_t kColorsState = 0x80000000ull, kColorsChanged = qk_vinst::rfDefined;
constexpr std::uint64_t kOutputAttributes = 0x170010;
// A frame of this height counts as not defined, unless it was given by a constant.
constexpr INT kDefaultFrame = 1;
// The upper end of an item's range that counts as not defined. The lower end is compared with 0 in
// the same way.
constexpr double kDefaultRangeTo = 100.0;

// Hint texts in Czech, passed along with the entries they explain. qk_err::High gives their length
// at the calls, so a text can be changed here alone.
QK_RECORD(htCONDITION, "Podmínka pro čínnost přístroje");
QK_RECORD(htOUTPUT, "Datový element, který bude nastaven na true po provedeném zápisu do souboru");
QK_RECORD(htFRAME, "Výška rámečku");
QK_RECORD(htFONT, "Specifikace písma");
QK_RECORD(htCONTENT, "Vzhled přístroje");
QK_RECORD(htTITLE, "Nadpis grafu");
QK_RECORD(htTITLE_FONT, "Písmo použité v nadpisu grafu");
QK_RECORD(htGRAPH_LENGTH, "Délka grafu");
QK_RECORD(htGRAPH_LENGTH_VALUE, "Zadejte délku grafu");
QK_RECORD(htUNITS_OF_LENGTH, "Jednotky");
QK_RECORD(htH_GRID, "Počet vodorovných čar mřížky");
QK_RECORD(htV_GRID, "Počet svislých čar mřížky");
QK_RECORD(htSHOW_GRID, "Počáteční nastavení zobrazování mřížky");
QK_RECORD(htADJUST_GRID, "Přizpůsobit mřížku, tak aby odpovídala pozici vzorku");
QK_RECORD(htITEM, "Definice položek trendu");
QK_RECORD(htCOLORS, "Nastavení barev");
QK_RECORD(htNAME, "Jméno databázové položky");
QK_RECORD(htLENGTH, "Délka databázové položky");
QK_RECORD(htDEC_PLACES, "Počet desetinných míst databázové položky");
QK_RECORD(htEXPRESSION, "Zobrazovaná a archivovaná hodnota");
QK_RECORD(htRANGE_FROM, "Začátek rozsahu stupnice");
QK_RECORD(htRANGE_TO, "Konec rozsahu stupnice");
QK_RECORD(htUNITS, "Jednotky měřené veličiny");
QK_RECORD(htLABEL, "Popis měřené hodnoty");
QK_RECORD(htCOLOR, "Barva čáry grafu veličiny");
QK_RECORD(htSTATUS, "Počáteční stav série");

// The colours in the order of the description, with their hints.
struct TColorEntry {
  // The key serves twice: it is the keyword of the entry, and the name by which NamedColor and
  // DefaultNamedColor look up the colour.
  const char* Key;
  // Held as a plain pointer, so its length is found with TextHigh and not with qk_err::High, which
  // the other hints use.
  const char* Hint;
};
// The hints of the colours stand before the table below because it takes their addresses.
QK_RECORD(htText, "Barva textu");
QK_RECORD(htBackground, "Barva pozadí");
QK_RECORD(htTopShadow, "Barva horního stínu");
QK_RECORD(htBottomShadow, "Barva spodního stínu");
QK_RECORD(htSelect, "Barva výběrového rámečku");
QK_RECORD(htGraphBackground, "Barva pozadí grafu");
QK_RECORD(htHGrid, "Barva vodorovných čar mřížky");
QK_RECORD(htVGrid, "Barva svislých čar mřížky");
QK_RECORD(htValueText, "Barva textu hodnoty");
QK_RECORD(htValueBackground, "Barva pozadí hodnoty");
QK_RECORD(htValueTopShadow, "Barva horního stínu hodnoty");
QK_RECORD(htValueBottomShadow, "Barva spodního stínu hodnoty");
QK_RECORD(htButtonBackground, "Barva pozadí tlačítka");
QK_RECORD(htButtonTopShadow, "Barva horního stínu tlačítka");
QK_RECORD(htButtonBottomShadow, "Barva dolního stínu tlačítka");
QK_RECORD(htPressedBackground, "Barva pozadí stisknutého tlačítka");
QK_RECORD(htPressedTopShadow, "Barva horního stínu stisknutého tlačítka");
QK_RECORD(htPressedBottomShadow, "Barva dolního stínu stisknutého tlačítka");
// Both the colour page and the test for changed colours walk this table, so a colour added here
// takes part in both. The order of the rows is the order of the entries.
const TColorEntry kDescribedColors[] = {
    {"text", htText},
    {"background", htBackground},
    {"top_shadow", htTopShadow},
    {"bottom_shadow", htBottomShadow},
    {"select", htSelect},
    {"graph_background", htGraphBackground},
    {"h_grid", htHGrid},
    {"v_grid", htVGrid},
    {"value_text", htValueText},
    {"value_background", htValueBackground},
    {"value_top_shadow", htValueTopShadow},
    {"value_bottom_shadow", htValueBottomShadow},
    {"button_up_background", htButtonBackground},
    {"button_up_top_shadow", htButtonTopShadow},
    {"button_up_bottom_shadow", htButtonBottomShadow},
    {"button_down_background", htPressedBackground},
    {"button_down_top_shadow", htPressedTopShadow},
    {"button_down_bottom_shadow", htPressedBottomShadow},
};

// One label for each of the eight names in the content list of DescribeTrend. A name added there
// needs a label here.
constexpr char kContentLabels[] = "checkb;checkb;checkb;checkb;checkb;checkb;checkb;checkb";
// One label for each of the two names of the item status, invisible and select.
constexpr char kStatusLabels[] = "checkb;checkb";
// The status bits the section writes (the disabled bit is the run's).
constexpr DWORD kWrittenStatus = (1u << isInvisible) | (1u << isSelect);

// A property given by a constant counts as defined even when its value equals the default. A
// length taken from a constant that is 0 is thus still described, together with the reference to
// that constant.
bool Given(DWORD constRef) { return constRef != kNoConst; }

}  // namespace

// The part picks the page to describe. An unknown part or a null enumerator describes nothing.
void CTrend::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  switch (part) {
    case kTrendPart: DescribeTrend(e); break;
    case kItemPart: {
      // The item page describes the list's current item, which DescribeTrend sets before it issues
      // the rule of each item block.
      vlist::CListElem* current = nullptr;
      // Stands in when there is no current item, so that the page can be described with the values
      // of a new item. It must live as long as the reference below, which may refer to it.
      const CTrendItem none;
      // Both branches name existing objects, so the reference is bound to the item itself and no
      // copy is made.
      const CTrendItem& i = Items.GetCurrent(current) ? *static_cast<CTrendItem*>(current) : none;
      DescribeKeywordEquString(e, TextHigh("name"), "name", qk_err::High(htNAME), htNAME,
                               i.Name[0] != 0 || Given(i.NameConst), TextHigh(i.Name), i.Name, i.NameConst);
      DescribeKeywordEquCardinal(e, TextHigh("length"), "length", qk_err::High(htLENGTH), htLENGTH,
                                 i.Length != 0 || Given(i.LengthConst), i.Length, i.LengthConst);
      DescribeKeywordEquCardinal(e, TextHigh("dec_places"), "dec_places", qk_err::High(htDEC_PLACES), htDEC_PLACES,
                                 i.DecPlaces != 0 || Given(i.DecPlacesConst), i.DecPlaces, i.DecPlacesConst);
      DescribeKeywordEquExpression(e, TextHigh("expression"), "expression", qk_err::High(htEXPRESSION), htEXPRESSION,
                                   i.Expression);
      // The ends of the range are judged separately: 0 to 100 leaves both undefined, while 0 to
      // 250 defines only range_to.
      DescribeKeywordEquReal(e, TextHigh("range_from"), "range_from", qk_err::High(htRANGE_FROM), htRANGE_FROM,
                             i.RangeFrom != 0 || Given(i.RangeFromConst), i.RangeFrom, i.RangeFromConst);
      DescribeKeywordEquReal(e, TextHigh("range_to"), "range_to", qk_err::High(htRANGE_TO), htRANGE_TO,
                             i.RangeTo != kDefaultRangeTo || Given(i.RangeToConst), i.RangeTo, i.RangeToConst);
      DescribeKeywordEquString(e, TextHigh("units"), "units", qk_err::High(htUNITS), htUNITS,
                               i.Units[0] != 0 || Given(i.UnitsConst), TextHigh(i.Units), i.Units, i.UnitsConst);
      DescribeKeywordEquString(e, TextHigh("label"), "label", qk_err::High(htLABEL), htLABEL,
                               i.Label[0] != 0 || Given(i.LabelConst), TextHigh(i.Label), i.Label, i.LabelConst);
      // No defined flag is passed here. The colour goes together with the default kItemColor
      // instead.
      DescribeKeywordEquColor(e, TextHigh("color"), "color", qk_err::High(htCOLOR), htCOLOR, i.Color, kItemColor);
      // The disabled bit is masked out before the test, so an item that has only this bit set
      // gives 0 and its status counts as not defined.
      const DWORD status = i.Status & kWrittenStatus;
      DescribeKeywordEquBitset(e, TextHigh("status"), "status", qk_err::High(htSTATUS), htSTATUS, status != 0, status,
                               TextHigh("invisible;select"), "invisible;select", TextHigh(kStatusLabels),
                               kStatusLabels);
      break;
    }
    case kColorsPart:
      for (const TColorEntry& c : kDescribedColors) {
        // A key for which no colour is found is described as 0, next to its default.
        const vgr::TColor* color = NamedColor(c.Key, nullptr);
        DescribeKeywordEquColor(e, TextHigh(c.Key), c.Key, TextHigh(c.Hint), c.Hint, color != nullptr ? *color : 0,
                                DefaultNamedColor(c.Key));
      }
      break;
    // The four sections of the archive belong to the descriptor. The trend passes itself along
    // with the enumerator.
    case qk_odbc::kFileSectionId: Descriptor.DescribeFileSection(this, e); break;
    case qk_odbc::kDateSectionId: Descriptor.DescribeDateSection(this, e); break;
    case qk_odbc::kTimeSectionId: Descriptor.DescribeTimeSection(this, e); break;
    case qk_odbc::kODBCSectionId: Descriptor.DescribeODBCSection(this, e); break;
    default: break;
  }
}

// The calls follow the order of the entries in the section, so moving one of them changes the
// order of the output.
void CTrend::DescribeTrend(qk_desc::CPropertiesEnumerator* e) {
  DescribeKeywordEquExpression(e, TextHigh("condition"), "condition", qk_err::High(htCONDITION), htCONDITION,
                               Condition);
  DescribeKeywordEquDataElement(e, TextHigh("output"), "output", qk_err::High(htOUTPUT), htOUTPUT, Output,
                                OutputIndex, kOutputAttributes);
  // The descriptor's own entries have their place between output and frame. Its sections are
  // separate parts, handled in DescribeProperties.
  Descriptor.DescribeSelf(this, e);
  DescribeKeywordEquInteger(e, TextHigh("frame"), "frame", qk_err::High(htFRAME), htFRAME,
                            Frame != kDefaultFrame || Given(FrameConst), Frame, FrameConst);
  // The font counts as defined when the trend has a font of its own, whatever that font looks
  // like. The title font below is judged in the same way.
  DescribeKeywordEquFont(e, TextHigh("font"), "font", qk_err::High(htFONT), htFONT, ownFont_ != nullptr,
                         MainContext.Font, true, true);
  // The names are matched with kContentLabels by their place in the list, so both need the same
  // number of entries.
  const char* content = "x_ruler;left_y_ruler;right_y_ruler;v_control_panel;h_control_panel;tools;title;time_stamp";
  DescribeKeywordEquBitset(e, TextHigh("content"), "content", qk_err::High(htCONTENT), htCONTENT,
                           Content != kDefaultContent, Content, TextHigh(content), content, TextHigh(kContentLabels),
                           kContentLabels);
  DescribeKeywordEquString(e, TextHigh("title"), "title", qk_err::High(htTITLE), htTITLE,
                           Title[0] != 0 || Given(TitleConst), TextHigh(Title), Title, TitleConst);
  DescribeKeywordEquFont(e, TextHigh("title_font"), "title_font", qk_err::High(htTITLE_FONT), htTITLE_FONT,
                         ownTitleFont_ != nullptr, TitleFont, false, true);
  // graph_length = length, units: one entry of five rules.
  const bool lengthDefined = GraphLength != kDefaultLength || GraphLengthUnits != guSamples || Given(GraphLengthConst);
  // The entry is put together from single rules, so the choice to leave out an undefined one is
  // made here. It goes out when a value differs from the default or comes from a constant, or when
  // the enumerator's Undefined() holds.
  if (lengthDefined || e->Undefined()) {
    // The texts of the length and the units are local strings whose characters are passed to the
    // rules, so they have to stay unchanged until the last rule is out.
    std::string length = std::to_string(GraphLength);
    // A length given by a constant is described by the constant's name: 600 taken from a constant
    // shows the name and not "600". Without a compiler or a matching element the number remains.
    if (Given(GraphLengthConst) && PCompiler != nullptr)
      if (qk_expr::CDataElement* constant = PCompiler->ConstantElement(GraphLengthConst)) {
        char name[qk_expr::kSearchNameHigh * 4 + 1] = "";
        constant->GetDisplayName(sizeof name - 1, name);
        length = name;
      }
    const std::string units = UnitsName(GraphLengthUnits);
    const char* units_list = "samples;seconds;minutes;hours;days";
    // The defined flag is set on the keyword only, and the end of the statement on the units, the
    // last of the five. The whole reads as graph_length = 600, seconds.
    Rule(qk_desc::stKeyword, 0, TextHigh("graph_length"), "graph_length", qk_err::High(htGRAPH_LENGTH), htGRAPH_LENGTH,
         lengthDefined ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, 0, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone, 0, "",
         nullptr, e);
    Rule(qk_desc::stNumber, 0, TextHigh(length.c_str()), length.c_str(), qk_err::High(htGRAPH_LENGTH_VALUE),
         htGRAPH_LENGTH_VALUE, 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stSeparator, 0, TextHigh(","), ",", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stChoice, 0, TextHigh(units.c_str()), units.c_str(), qk_err::High(htUNITS_OF_LENGTH),
         htUNITS_OF_LENGTH, qk_vinst::rfEndOfStatement, qk_desc::eaIdentifier, TextHigh(units_list), units_list,
         nullptr, e);
  }
  DescribeKeywordEquInteger(e, TextHigh("h_grid"), "h_grid", qk_err::High(htH_GRID), htH_GRID,
                            HGrid != kDefaultGrid || Given(HGridConst), HGrid, HGridConst);
  DescribeKeywordEquInteger(e, TextHigh("v_grid"), "v_grid", qk_err::High(htV_GRID), htV_GRID,
                            VGrid != kDefaultGrid || Given(VGridConst), VGrid, VGridConst);
  // The grid is shown by default, so the entry counts as defined when it is switched off. For
  // adjust_grid below it is the other way round.
  DescribeKeywordEquBoolean(e, TextHigh("show_grid"), "show_grid", qk_err::High(htSHOW_GRID), htSHOW_GRID,
                            Graph.ShowGrid == 0 || Given(ShowGridConst), Graph.ShowGrid != 0, ShowGridConst);
  DescribeKeywordEquBoolean(e, TextHigh("adjust_grid"), "adjust_grid", qk_err::High(htADJUST_GRID), htADJUST_GRID,
                            Graph.AdjustGrid != 0 || Given(AdjustGridConst), Graph.AdjustGrid != 0, AdjustGridConst);
  // Without items one block is still issued, under a state of its own. Its page then describes the
  // blank item.
  if (Items.IsEmpty()) {
    Rule(qk_desc::stBlock, kItemPart, TextHigh("item"), "item", qk_err::High(htITEM), htITEM, kNoItemState,
         qk_desc::eaNone, 0, "", nullptr, e);
  } else {
    std::uint64_t state = kFirstItemState;
    vlist::CListElem* item;
    for (bool more = Items.GetFirst(item); more; more = Items.GetNext(item)) {
      // Must come before the rule: the item page reads the list's current item, so whoever opens
      // the block while the rule is handled gets this item. The walk thereby changes the current
      // item of the list.
      Items.Locate(item);
      Rule(qk_desc::stBlock, kItemPart, TextHigh("item"), "item", qk_err::High(htITEM), htITEM, state,
           qk_desc::eaNone, 0, "", nullptr, e);
      // Only the first block goes out with the first state. The second and later ones use this
      // one.
      state = kFurtherItemState;
    }
  }
  // One differing colour is enough to mark the whole block. A key for which no colour is found
  // does not count as a change.
  bool changed = false;
  for (const TColorEntry& c : kDescribedColors) {
    const vgr::TColor* color = NamedColor(c.Key, nullptr);
    changed = changed || (color != nullptr && *color != DefaultNamedColor(c.Key));
  }
  Rule(qk_desc::stBlock, kColorsPart, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, qk_err::High(htCOLORS),
       htCOLORS, changed ? kColorsState | kColorsChanged : kColorsState, qk_desc::eaNone, 0, "", nullptr, e);
}

}  // namespace vi_trace
