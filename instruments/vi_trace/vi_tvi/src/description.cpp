// The trend viewer instrument's self-description (vi_tvi/viewer_instrument.h):
// its page and the groups odbc, print, statistics, item and colors for the
// inspector and for the writer of the section, in the written order.
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_trend/sources.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "qk_comp/compiler.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/description.h"
#include "vi_frame/reading.h"
#include "vi_tvi/texts.h"
#include "vi_tvi/viewer_instrument.h"

namespace vi_tvi {

namespace {

using vi_frame::TextHigh;

// Description parts.
constexpr DWORD kViewerPart = qk_vinst::kFirstClassPart;
// The part numbers run on from kFirstClassPart. The viewer part announces each group with a
// stBlock rule carrying one of these numbers, and DescribeProperties switches on the same number
// to describe what is inside that group.
constexpr DWORD kOdbcPart = kViewerPart + 1;
constexpr DWORD kPrintPart = kViewerPart + 2;
constexpr DWORD kStatisticsPart = kViewerPart + 3;
constexpr DWORD kItemPart = kViewerPart + 4;
constexpr DWORD kColorsPart = kViewerPart + 5;
// The rule states of the groups.
constexpr std::uint64_t kGroupDefined = qk_vinst::rfDefined;
// Which state a rule for "item" gets depends on its place: 6 for the first series, 10 for each
// later one, 4 for the single rule sent when the series list is empty.
constexpr std::uint64_t kFirstItemState = 6, kFurtherItemState = 10, kNoItemState = 4;
// Set on the colors group in both cases; kGroupDefined is added to it only when some colour
// differs from its default.
constexpr std::uint64_t kColorsState = 0x80000000ull;
// The defaults the description compares with.
constexpr DWORD kDefaultGrid = 9, kDefaultLength = 10;
constexpr std::uint32_t kDefaultContent = dv_trend::kDefaultContent;
// Order is left, right, top, bottom, the same as Margins, the labels in the print part and the
// constant references from crLeftMargin on. The values are compared exactly, so a margin counts as
// default only if it is the very same number.
constexpr double kDefaultMargins[4] = {1.5, 1.5, 2.0, 2.0};
constexpr double kDefaultGraphWidth = 15.0, kDefaultGraphDepth = 10.0;
constexpr DWORD kDefaultStatWidth = 5, kDefaultStatDecimals = 1;

// The records below are the hint texts, in Czech, shown next to the keywords. They go out with the
// rules as descriptions and take no part in the written syntax.
QK_RECORD(htTitle, "Nadpis trendu");
QK_RECORD(htLegendTitle, "Nadpis legendy");
QK_RECORD(htTitleFont, "Písmo v nadpisu");
QK_RECORD(htFont, "Písmo popisu os a legendy");
QK_RECORD(htHGrid, "Počet vodorovných čar mřížky");
QK_RECORD(htVGrid, "Počet svislých čar mřížky");
QK_RECORD(htShowGrid, "Počáteční nastavení zobrazování mřížky");
QK_RECORD(htGridStyle, "Druh čáry mřížky");
QK_RECORD(htContent, "Vzhled přístroje");
QK_RECORD(htFileMask, "Soubor nebo maska pro databázové soubory");
QK_RECORD(htGraphLength, "Délka grafu");
QK_RECORD(htDateItem, "Jméno datumové položky");
QK_RECORD(htTimeItem, "Jméno časové položky");
QK_RECORD(htOdbc, "Nastavení pro ODBC");
QK_RECORD(htPrint, "Parametry tisku");
QK_RECORD(htStatistics, "Statistika");
QK_RECORD(htItem, "Definice položek trendu");
QK_RECORD(htColors, "Nastavení barev");
QK_RECORD(htEnable, "Používat ODBC");
QK_RECORD(htDsn, "Jméno zdroje dat");
QK_RECORD(htUserName, "Přihlašovací jméno uživatele");
QK_RECORD(htPassword, "Heslo");
QK_RECORD(htMargins, "Okraje");
QK_RECORD(htLeft, "Levý");
QK_RECORD(htRight, "Pravý");
QK_RECORD(htTop, "Horní");
QK_RECORD(htBottom, "Spodní");
QK_RECORD(htGraph, "Rozměry grafu");
QK_RECORD(htWidth, "Šířka");
QK_RECORD(htHeight, "Výška");
QK_RECORD(htUnits, "Jednotky");
QK_RECORD(htBwPrint, "Černobílý tisk");
QK_RECORD(htLandscape, "Tisk na šířku");
QK_RECORD(htShown, "Zobrazit");
QK_RECORD(htStatTitle, "Nadpis");
QK_RECORD(htStatWidth, "Počet znaků (vč. des.míst)");
QK_RECORD(htStatDecimals, "Počet desetinných míst");
QK_RECORD(htName, "Jméno databázové položky");
QK_RECORD(htDecPlaces, "Počet desetinných míst databázové položky");
QK_RECORD(htLabel, "Popis měřené hodnoty");
QK_RECORD(htSerieUnits, "Jednotky měřené veličiny");
QK_RECORD(htRangeFrom, "Začátek rozsahu stupnice");
QK_RECORD(htRangeTo, "Konec rozsahu stupnice");
QK_RECORD(htColor, "Barva čáry grafu veličiny");
QK_RECORD(htLineStyle, "Druh čáry");
QK_RECORD(htScreenLine, "Druh čáry na obrazovce");
QK_RECORD(htPaperLine, "Druh čáry na tiskárně");
QK_RECORD(htStatus, "Počáteční stav série");
QK_RECORD(htcText, "Barva textu");
QK_RECORD(htcTitle, "Nadpis");
QK_RECORD(htcBorder, "Okraj");
QK_RECORD(htcGrid, "Mřížka");
QK_RECORD(htcBackground, "Barva pozadí");
QK_RECORD(htcSelected, "Rámeček vybraného objektu");
QK_RECORD(htcSheet, "Pozadí tabulky");
QK_RECORD(htcLine, "Čáry v tabulce");
QK_RECORD(htcValue, "Hodnoty v tabulce");

// One entry for each of the eight switches of the content set, divided by semicolons; the list for
// a series' status below has two in the same way.
constexpr char kContentLabels[] = "checkb;checkb;checkb;checkb;checkb;checkb;checkb;checkb";
constexpr char kStatusLabels[] = "checkb;checkb";
constexpr char kDsnFilter[] = "*.dsn";

// Ties the key of a colour to its hint. The key serves as the written keyword, as the name given
// to NamedColor and as the name given to DefaultColor, so all three have to know it.
struct TViewerColor {
  const char* Key;
  const char* Hint;
};
// The order here is the order in which the colors part lists its rows. The same table decides
// whether the group counts as changed, so a colour added here is covered in both places.
const TViewerColor kColors[] = {
    {kcText, htcText},     {kcTitle, htcTitle}, {kcBorder, htcBorder}, {kcGrid, htcGrid},   {kcBackground, htcBackground},
    {kcSelected, htcSelected}, {kcSheet, htcSheet}, {kcLine, htcLine}, {kcValue, htcValue},
};

// The position of a line style code in the list (a code not in it: full).
DWORD StyleIndex(DWORD code) {
  for (DWORD i = 0; i < std::size(kLineStyles); ++i)
    if (kLineStyles[i].Code == code) return i;
  // Index 0 doubles as the default style: callers treat a nonzero index as "defined", so a code
  // that is not in the list is described as the first style and as not set.
  return 0;
}

// The index comes from StyleIndex, which gives either a match or 0, so the access stays inside
// kLineStyles for any code.
std::string StyleWord(DWORD code) { return kLineStyles[StyleIndex(code)].Word; }

// Up to 15 significant digits with no trailing zeros: 1.5 gives "1.5" and 2.0 gives "2". The
// longest result, with sign, point and exponent, is well under the 40 characters of the buffer.
std::string RealText(double value) {
  char text[40] = "";
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

// The colour a name gives when the instrument is new.
DWORD CTrendViewerInstrument::DefaultColor(std::string_view name) const {
  // Either shared context may be absent. Without the viewer's one, the colours come from a freshly
  // made TGContext; without the selection one, the frame colour is 0.
  const vgr::TGContext* shared = qk_tool::GetPQKGContext(kViewerShared);
  const vgr::TGContext gc = shared != nullptr ? *shared : vgr::TGContext{};
  if (name == kcText || name == kcTitle || name == kcValue) return gc.TextColor;
  if (name == kcBorder || name == kcSheet) return gc.PaperColor;
  if (name == kcLine) return gc.InkColor;
  if (name == kcGrid) return kGridColor;
  if (name == kcSelected) {
    const vgr::TGContext* select = qk_tool::GetPQKGContext(kSelectShared);
    return select != nullptr ? select->BShadow : 0;
  }
  // Reached by kcBackground, which has no test of its own above, and by a name that is not known.
  return 0;
}

// Gives the text to show for a value: the name of the constant it was set from, or the literal
// when there is no such constant, no compiler to ask, or the compiler does not find the reference.
// A value set through a constant is thus described by name and not by its number.
std::string CTrendViewerInstrument::ValueText(DWORD constRef, const std::string& literal) {
  if (constRef == qk_vinst::kLiteralConst || PCompiler == nullptr) return literal;
  qk_expr::CDataElement* constant = PCompiler->ConstantElement(constRef);
  if (constant == nullptr) return literal;
  char name[qk_expr::kSearchNameHigh * 4 + 1] = "";
  constant->GetDisplayName(sizeof name - 1, name);
  return name;
}

// Sends one statement of the form "keyword = value, value" rule by rule: the keyword, the equal
// sign, then the values with a comma rule between neighbours. Four margins make nine rules: 1 + 1
// + 4 values + 3 commas. The list must hold at least one value, because the end of the statement
// is marked on the last of them.
void CTrendViewerInstrument::DescribeValues(qk_desc::CPropertiesEnumerator* e, const char* kw, const char* hint,
                                            bool defined, const std::vector<TDescribedValue>& values) {
  // A statement left at its defaults is sent only to an enumerator that asks for undefined ones
  // too.
  if (!defined && !e->Undefined()) return;
  Rule(qk_desc::stKeyword, 0, TextHigh(kw), kw, TextHigh(hint), hint, defined ? qk_vinst::rfDefined : 0,
       qk_desc::eaNone, 0, "", nullptr, e);
  Rule(qk_desc::stEqual, 0, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone, 0, "",
       nullptr, e);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const TDescribedValue& v = values[i];
    if (i > 0) Rule(qk_desc::stSeparator, 0, TextHigh(","), ",", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    // Just the last value carries rfEndOfStatement; on an earlier one the statement would be
    // closed before its remaining values.
    const bool last = i + 1 == values.size();
    Rule(v.Token, 0, TextHigh(v.Text.c_str()), v.Text.c_str(), TextHigh(v.Hint), v.Hint,
         last ? qk_vinst::rfEndOfStatement : 0, v.Editor, TextHigh(v.List), v.List, nullptr, e);
  }
}

// Describes one part per call. The viewer part sends its own properties and then a block rule for
// each group; the other parts describe the inside of a group. Without an enumerator or a viewer
// nothing is sent.
void CTrendViewerInstrument::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr || Viewer == nullptr) return;
  const dv_trend::CTrendViewer& v = *Viewer;
  // A property bound to a constant counts as defined even if its value equals the default. With
  // h_grid set from a constant whose value is 9, the comparison with kDefaultGrid alone would call
  // it unset and the binding would not show.
  const auto given = [](DWORD ref) { return ref != qk_vinst::kLiteralConst; };
  switch (part) {
    case kViewerPart: {
      DescribeKeywordEquString(e, TextHigh("title"), "title", qk_err::High(htTitle), htTitle,
                               v.title[0] != 0 || given(ConstRefs[crTitle]), TextHigh(v.title), v.title,
                               ConstRefs[crTitle]);
      // The default legend title is the library's own text and not an empty string, so an emptied
      // legend title counts as defined.
      DescribeKeywordEquString(e, TextHigh("legend_title"), "legend_title", qk_err::High(htLegendTitle), htLegendTitle,
                               std::strcmp(v.legendTitle, dv_trend_::_Legend) != 0 || given(ConstRefs[crLegendTitle]),
                               TextHigh(v.legendTitle), v.legendTitle, ConstRefs[crLegendTitle]);
      // Fonts are compared by handle: the property is at its default only while the field holds
      // the very handle that CaptionFont, or DefaultFont for the next one, returns.
      DescribeKeywordEquFont(e, TextHigh("title_font"), "title_font", qk_err::High(htTitleFont), htTitleFont,
                             v.titleFont != vgr::CaptionFont(), v.titleFont, false, true);
      DescribeKeywordEquFont(e, TextHigh("font"), "font", qk_err::High(htFont), htFont,
                             v.PGContext->Font != vgr::DefaultFont(), v.PGContext->Font, true, true);
      DescribeKeywordEquInteger(e, TextHigh("h_grid"), "h_grid", qk_err::High(htHGrid), htHGrid,
                                v.hGrid != kDefaultGrid || given(ConstRefs[crHGrid]), INT(v.hGrid), ConstRefs[crHGrid]);
      DescribeKeywordEquInteger(e, TextHigh("v_grid"), "v_grid", qk_err::High(htVGrid), htVGrid,
                                v.vGrid != kDefaultGrid || given(ConstRefs[crVGrid]), INT(v.vGrid), ConstRefs[crVGrid]);
      // The grid is shown by default, so the property is defined when the flag is off.
      DescribeKeywordEquBoolean(e, TextHigh("show_grid"), "show_grid", qk_err::High(htShowGrid), htShowGrid,
                                !v.showGrid || given(ConstRefs[crShowGrid]), v.showGrid, ConstRefs[crShowGrid]);
      DescribeKeywordEquIdentifier(e, TextHigh("grid_style"), "grid_style", qk_err::High(htGridStyle), htGridStyle,
                                   StyleIndex(v.gridLine) != 0, StyleIndex(v.gridLine), TextHigh(isLineStyles),
                                   isLineStyles);
      DescribeKeywordEquBitset(e, TextHigh("content"), "content", qk_err::High(htContent), htContent,
                               v.content != kDefaultContent, v.content, TextHigh(isContent), isContent,
                               TextHigh(kContentLabels), kContentLabels);
      DescribeKeywordEquString(e, TextHigh("file_mask"), "file_mask", qk_err::High(htFileMask), htFileMask,
                               ArchiveMask[0] != 0 || given(ConstRefs[crFileMask]), TextHigh(ArchiveMask), ArchiveMask,
                               ConstRefs[crFileMask]);
      DescribeKeywordEquInteger(e, TextHigh("graph_length"), "graph_length", qk_err::High(htGraphLength),
                                htGraphLength, v.graphLength != kDefaultLength || given(ConstRefs[crGraphLength]),
                                INT(v.graphLength), ConstRefs[crGraphLength]);
      DescribeKeywordEquString(e, TextHigh("date_item_name"), "date_item_name", qk_err::High(htDateItem), htDateItem,
                               std::strcmp(v.dateItem, "DATE") != 0 || given(ConstRefs[crDateItem]),
                               TextHigh(v.dateItem), v.dateItem, ConstRefs[crDateItem]);
      DescribeKeywordEquString(e, TextHigh("time_item_name"), "time_item_name", qk_err::High(htTimeItem), htTimeItem,
                               std::strcmp(v.timeItem, "TIME") != 0 || given(ConstRefs[crTimeItem]),
                               TextHigh(v.timeItem), v.timeItem, ConstRefs[crTimeItem]);
      // Any one of the four settings is enough to mark the group. An entered data source therefore
      // keeps the group defined while ODBC itself is switched off.
      const bool odbc = v.odbc.enabled || v.odbc.dataSource[0] != 0 || v.odbc.userName[0] != 0 ||
                        v.odbc.password[0] != 0;
      // The block rule goes out whether or not the group is defined; the state alone tells the two
      // cases apart, 0 standing for a group left at its defaults.
      Rule(qk_desc::stBlock, kOdbcPart, TextHigh("odbc"), "odbc", qk_err::High(htOdbc), htOdbc,
           odbc ? kGroupDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stBlock, kPrintPart, TextHigh("print"), "print", qk_err::High(htPrint), htPrint,
           PrintDefined() ? kGroupDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
      bool statistics = false;
      for (DWORD i = 0; i < kStatisticCount; ++i) statistics = statistics || StatisticDefined(i);
      Rule(qk_desc::stBlock, kStatisticsPart, TextHigh("statistics"), "statistics", qk_err::High(htStatistics),
           htStatistics, statistics ? kGroupDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
      // With no series there is still one "item" rule. The null pointer makes the item part
      // describe a newly constructed descriptor, so the properties of an item can be seen before
      // one exists.
      if (Viewer->series.IsEmpty()) {
        describedSerie_ = nullptr;
        Rule(qk_desc::stBlock, kItemPart, TextHigh("item"), "item", qk_err::High(htItem), htItem, kNoItemState,
             qk_desc::eaNone, 0, "", nullptr, e);
      }
      // The state changes in the loop's step and so after the first pass: three series are sent
      // with 6, 10 and 10.
      std::uint64_t state = kFirstItemState;
      for (vlist::CListElem* s = Viewer->series.first; s != nullptr; s = s->next, state = kFurtherItemState) {
        // The item part has no parameter that says which series is meant, so it is passed through
        // this member. It has to be set before the rule is sent and is valid for that rule only.
        describedSerie_ = static_cast<dv_trend::CSerieDescriptor*>(s);
        Rule(qk_desc::stBlock, kItemPart, TextHigh("item"), "item", qk_err::High(htItem), htItem, state,
             qk_desc::eaNone, 0, "", nullptr, e);
      }
      // Clears the pointer so that none to a list element stays behind after the enumeration; an
      // item part described from here on shows the default values.
      describedSerie_ = nullptr;
      bool changed = false;
      for (const TViewerColor& c : kColors) {
        // A key for which NamedColor has no storage counts as unchanged here and is listed as
        // colour 0 in the colors part.
        const vgr::TColor* color = NamedColor(c.Key);
        changed = changed || (color != nullptr && *color != DefaultColor(c.Key));
      }
      Rule(qk_desc::stBlock, kColorsPart, TextHigh(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, qk_err::High(htColors),
           htColors, changed ? kColorsState | kGroupDefined : kColorsState, qk_desc::eaNone, 0, "", nullptr, e);
      break;
    }
    case kOdbcPart:
      DescribeFlag(e, TextHigh("enable"), "enable", qk_err::High(htEnable), htEnable, v.odbc.enabled);
      DescribeKeywordEquFile(e, TextHigh("dsn"), "dsn", qk_err::High(htDsn), htDsn, TextHigh(v.odbc.dataSource),
                             v.odbc.dataSource, TextHigh(kDsnFilter), kDsnFilter, ConstRefs[crDsn]);
      DescribeKeywordEquString(e, TextHigh("user_name"), "user_name", qk_err::High(htUserName), htUserName,
                               v.odbc.userName[0] != 0 || given(ConstRefs[crUserName]), TextHigh(v.odbc.userName),
                               v.odbc.userName, ConstRefs[crUserName]);
      DescribeKeywordEquStringIAttr(e, TextHigh("password"), "password", qk_err::High(htPassword), htPassword,
                                    v.odbc.password[0] != 0 || given(ConstRefs[crPassword]),
                                    TextHigh(v.odbc.password), v.odbc.password, ConstRefs[crPassword],
                                    qk_vinst::rfMaskedText);
      break;
    case kPrintPart: {
      const char* labels[4] = {htLeft, htRight, htTop, htBottom};
      std::vector<TDescribedValue> margins;
      bool marginsDefined = false;
      for (int i = 0; i < 4; ++i) {
        // The four margins form one statement, so a single changed one makes all of them defined.
        // With the top margin set to 3 the written values are 1.5, 1.5, 3, 2.
        marginsDefined = marginsDefined || Margins[i] != kDefaultMargins[i];
        // Adding i to crLeftMargin relies on the four margin references being consecutive and in
        // the order left, right, top, bottom.
        margins.push_back({qk_desc::stNumber, ValueText(ConstRefs[crLeftMargin + i], RealText(Margins[i])), labels[i]});
      }
      DescribeValues(e, "margins", htMargins, marginsDefined, margins);
      DescribeValues(e, "graph", htGraph, v.graphWidth != kDefaultGraphWidth || v.graphDepth != kDefaultGraphDepth,
                     {{qk_desc::stNumber, ValueText(ConstRefs[crGraphWidth], RealText(v.graphWidth)), htWidth},
                      {qk_desc::stNumber, ValueText(ConstRefs[crGraphDepth], RealText(v.graphDepth)), htHeight}});
      // The index points into isPrintUnits: 0 for inches and 1 for any other unit, centimetres
      // being the default.
      DescribeKeywordEquIdentifier(e, TextHigh("units"), "units", qk_err::High(htUnits), htUnits,
                                   v.units != puCentimetres, v.units == puInches ? 0 : 1, TextHigh(isPrintUnits),
                                   isPrintUnits);
      // The flag is passed twice, as the "defined" test and as the value: off is the default, so
      // being on is the same as being defined. The next property works the same way.
      DescribeKeywordEquBoolean(e, TextHigh("bw_print"), "bw_print", qk_err::High(htBwPrint), htBwPrint, v.bwPrint,
                                v.bwPrint, ConstRefs[crBwPrint]);
      DescribeKeywordEquBoolean(e, TextHigh("landscape"), "landscape", qk_err::High(htLandscape), htLandscape,
                                v.landscape, v.landscape, ConstRefs[crLandscape]);
      break;
    }
    case kStatisticsPart:
      // Each statistic is a statement of its own under its key, with four values in a fixed order:
      // shown, title, width, decimals. Each value can come from its own constant, looked up in the
      // row of StatisticConsts for this statistic.
      for (DWORD i = 0; i < kStatisticCount; ++i) {
        const dv_trend::TStatColumn& s = v.stats[i];
        const DWORD* refs = StatisticConsts[i];
        DescribeValues(e, dv_trend::StatsNameArr[i].key, dv_trend::StatsNameArr[i].longName, StatisticDefined(i),
                       {{qk_desc::stBoolean, ValueText(refs[scShown], StatisticShown[i] ? "true" : "false"), htShown},
                        {qk_desc::stString, ValueText(refs[scTitle], std::string("'") + s.label + "'"), htStatTitle},
                        {qk_desc::stNumber, ValueText(refs[scWidth], std::to_string(s.width)), htStatWidth},
                        {qk_desc::stNumber, ValueText(refs[scDecimals], std::to_string(s.precision)), htStatDecimals}});
      }
      break;
    case kItemPart: {
      // Supplies the default values when describedSerie_ is null. It has to live as long as the
      // reference s, which may be bound to it.
      const dv_trend::CSerieDescriptor none;
      const dv_trend::CSerieDescriptor& s = describedSerie_ != nullptr ? *describedSerie_ : none;
      // The properties of a series keep no constant references, so each of them is described by
      // its literal value.
      const DWORD noConst = qk_vinst::kLiteralConst;
      DescribeKeywordEquString(e, TextHigh("name"), "name", qk_err::High(htName), htName, s.itemName[0] != 0,
                               TextHigh(s.itemName), s.itemName, noConst);
      DescribeKeywordEquCardinal(e, TextHigh("dec_places"), "dec_places", qk_err::High(htDecPlaces), htDecPlaces,
                                 s.precision != 0, DWORD(s.precision), noConst);
      DescribeKeywordEquString(e, TextHigh("label"), "label", qk_err::High(htLabel), htLabel, s.label[0] != 0,
                               TextHigh(s.label), s.label, noConst);
      DescribeKeywordEquString(e, TextHigh("units"), "units", qk_err::High(htSerieUnits), htSerieUnits,
                               s.units[0] != 0, TextHigh(s.units), s.units, noConst);
      DescribeKeywordEquReal(e, TextHigh("range_from"), "range_from", qk_err::High(htRangeFrom), htRangeFrom,
                             s.rangeFrom != 0, s.rangeFrom, noConst);
      // The default scale runs from 0 to 100, which is why the end is compared with 100 while the
      // start is compared with 0.
      DescribeKeywordEquReal(e, TextHigh("range_to"), "range_to", qk_err::High(htRangeTo), htRangeTo,
                             s.rangeTo != 100, s.rangeTo, noConst);
      DescribeKeywordEquColor(e, TextHigh("color"), "color", qk_err::High(htColor), htColor, s.color, 0x00FF00);
      // Screen and paper style share one statement, so changing either writes both words, in this
      // order.
      DescribeValues(e, "line_style", htLineStyle, StyleIndex(s.screenLine) != 0 || StyleIndex(s.printLine) != 0,
                     {{qk_desc::stChoice, StyleWord(s.screenLine), htScreenLine, qk_desc::eaIdentifier, isLineStyles},
                      {qk_desc::stChoice, StyleWord(s.printLine), htPaperLine, qk_desc::eaIdentifier, isLineStyles}});
      DescribeKeywordEquBitset(e, TextHigh("status"), "status", qk_err::High(htStatus), htStatus, s.status != 0,
                               s.status, TextHigh(isItemStatus), isItemStatus, TextHigh(kStatusLabels), kStatusLabels);
      break;
    }
    case kColorsPart:
      for (const TViewerColor& c : kColors) {
        const vgr::TColor* color = NamedColor(c.Key);
        DescribeKeywordEquColor(e, TextHigh(c.Key), c.Key, TextHigh(c.Hint), c.Hint, color != nullptr ? *color : 0,
                                DefaultColor(c.Key));
      }
      break;
    default: break;
  }
}

// Tells whether the print group holds anything but defaults. It repeats the tests of the print
// part, so a property added there needs its test here too, or the group would be marked unset
// while the property is set. Viewer must exist; DescribeProperties checks that before it calls.
bool CTrendViewerInstrument::PrintDefined() const {
  const dv_trend::CTrendViewer& v = *Viewer;
  bool margins = false;
  for (int i = 0; i < 4; ++i) margins = margins || Margins[i] != kDefaultMargins[i];
  return margins || v.graphWidth != kDefaultGraphWidth || v.graphDepth != kDefaultGraphDepth || v.units != puCentimetres ||
         v.bwPrint || v.landscape;
}

// The counterpart for one row of the statistics group: hidden, with its standard short label, 5
// characters and 1 decimal is the default state. The index must be below kStatisticCount, and
// Viewer must exist.
bool CTrendViewerInstrument::StatisticDefined(DWORD index) const {
  const dv_trend::TStatColumn& s = Viewer->stats[index];
  return StatisticShown[index] != 0 || std::strcmp(s.label, dv_trend::StatsNameArr[index].shortLabel) != 0 ||
         s.width != kDefaultStatWidth || s.precision != kDefaultStatDecimals;
}

}  // namespace vi_tvi
