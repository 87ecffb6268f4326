// The viewer described to the development environment: for each level of
// the property tree the rows of its keywords, in the section's order,
// with their hints and whether each differs from its default. The source
// generator writes the section back from the same rows. Repeated blocks
// (data groups, masks, Y axes, a group's items) give one row per item and
// move their list's current item as they go; the item levels describe
// that current item.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_desc/enumerators.h"
#include "qk_sdi/edit_panes.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "vchart/axis.h"
#include "vchart/defaults.h"
#include "vchart/groups.h"
#include "vi_cdeview/form.h"
#include "vi_cdeview/section.h"
#include "qk_tool/literals.h"
#include "vi_cdeview/chooser.h"
#include "vi_deview/celledits.h"
#include "vi_deview/viewer.h"
#include "vi_deview_/icons.h"
#include "vi_deviewdl/series.h"
#include "vi_dlg/describe.h"
#include "vi_dlg/names.h"
#include "vi_dlg/print.h"

namespace vi_deview {

namespace {

// Row attributes of repeated blocks: the first of a list's rows (repeated,
// defined), a further one (defined, further item), and the row of an
// empty list (repeated only).
constexpr std::uint64_t kFirstItemRow = 6;
constexpr std::uint64_t kFurtherItemRow = 10;
constexpr std::uint64_t kEmptyListRow = 4;
// The colors block's row always carries this bit; the blink_colors row
// has 1 in its high word.
constexpr std::uint64_t kColorsRowBit = 0x80000000u;
constexpr std::uint64_t kBlinkColorsRowBits = std::uint64_t(1) << 32;

constexpr char kBlinkRates[] = "slow;normal;quick";
constexpr char kViewerModeWords[] = "chart;table";
constexpr char kTimeZones[] = "locale;utc";
constexpr char kUserRights[] = "none;mask;all";
constexpr char kOrientationWords[] = "horizontal;vertical";
constexpr char kChartTypes[] = "line;marker;line_marker;stairs";
constexpr char kClusteredWords[] = "ext_avg;ext_mid;avg;mid";
constexpr char kArrangeWords[] = "horizontal;vertical";
constexpr char kTitlePositionWords[] = "left;right;center";
constexpr char kLegendPositionWords[] = "left;right;up;down";
constexpr char kLineStyles[] = "full;dash;dot;dash_dot;dash_dot_dot";
constexpr char kScaleTypes[] = "linear;log";
constexpr char kTimeContentWords[] = "time;date;time_stamp";
// Position words by orientation (horizontal, vertical): the time axis's
// side, and the side an axis begins on (also the Y axes' side).
constexpr const char* kTimeSides[] = {"down;up", "left;right"};
constexpr const char* kBeginSides[] = {"left;right", "up;down"};

// The limits of the ranged cardinals, and the browse button's picture.
constexpr DWORD kAxesRatioLimits[2] = {10, 80};
constexpr DWORD kGridCountLimits[2] = {0, 2147483646};
constexpr DWORD kBrowseIcon = 1055;

const char* const kBlinkHint = "Podmínka pro blikání"_cz;
const char* const kBlinkRateHint = "Frekvence blikání"_cz;

DWORD RowHigh(const char* text) { return DWORD(std::strlen(text)) - 1; }

bool ChartDescriptionIsDefault(const CDataViewerChart& c) {
  return c.Options.IsDefault() && c.AxisStyle.IsDefault() && c.AxesRatio == vchart::kDefaultAxesRatio &&
         c.Grid.IsDefault() && c.TimeAxis.IsDefault() && c.Legend.IsDefault() && c.ValuesWindow.IsDefault() &&
         (c.Axes == nullptr || c.Axes->IsEmpty());
}

}  // namespace

void CViewer::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  using qk_vinst::kLiteralConst;
  const vgr::HFONT font = vchart::Defaults.Font;
  const vgr::TColor text = vchart::Defaults.TextColor;
  const vgr::TColor paper = vchart::Defaults.PaperColor;
  const DWORD orientation = chart.Options.Orientation == vchart::kVertical ? 1 : 0;

  const auto words = [&](const char* kw, const char* hint, bool defined, DWORD index, const char* list) {
    DescribeKeywordEquIdentifier(e, RowHigh(kw), kw, RowHigh(hint), hint, defined, index, RowHigh(list), list);
  };
  const auto set = [&](const char* kw, const char* hint, DWORD bits, const char* names) {
    DescribeKeywordEquBitset(e, RowHigh(kw), kw, RowHigh(hint), hint, bits != 0, bits, RowHigh(names), names, RowHigh(names),
                             names);
  };
  const auto flag = [&](const char* kw, const char* hint, bool value, bool byDefault) {
    DescribeKeywordEquBoolean(e, RowHigh(kw), kw, RowHigh(hint), hint, value != byDefault, value, kLiteralConst);
  };
  const auto integer = [&](const char* kw, const char* hint, INT value, INT byDefault, INT constant = -1) {
    vi_dlg::DescribeIntProperty(this, e, RowHigh(kw), kw, RowHigh(hint), hint, value != byDefault || constant >= 0,
                                value, byDefault, constant >= 0 ? DWORD(constant) : vi_dlg::kNoConstId);
  };
  const auto real = [&](const char* kw, const char* hint, double value, double byDefault, INT constant) {
    vi_dlg::DescribeRealProperty(this, e, RowHigh(kw), kw, RowHigh(hint), hint, value != byDefault || constant >= 0,
                                 value, byDefault, constant >= 0 ? DWORD(constant) : vi_dlg::kNoConstId);
  };
  const auto string = [&](const char* kw, const char* hint, const char* value, DWORD high, const char* byDefault) {
    DescribeKeywordEquString(e, RowHigh(kw), kw, hint[0] != 0 ? RowHigh(hint) : 0, hint, std::strcmp(value, byDefault) != 0,
                             high, value, kLiteralConst);
  };
  const auto typeface = [&](const char* kw, const char* hint, vgr::HFONT value, bool scalable = false) {
    DescribeKeywordEquFont(e, RowHigh(kw), kw, RowHigh(hint), hint, value != font, value, scalable, true);
  };
  const auto colour = [&](const char* kw, const char* hint, vgr::TColor value, vgr::TColor byDefault) {
    DescribeKeywordEquColor(e, RowHigh(kw), kw, hint[0] != 0 ? RowHigh(hint) : 0, hint, value, byDefault);
  };
  const auto block = [&](DWORD level, const char* kw, const char* hint, bool defined, std::uint64_t more = 0) {
    Rule(qk_desc::stBlock, level, RowHigh(kw), kw, RowHigh(hint), hint, (defined ? qk_vinst::rfDefined : 0) | more,
         qk_desc::eaNone, 0, "", nullptr, e);
  };
  // A repeated block: a row for each item, the list's current item moved
  // along; one row of the empty list without items.
  const auto repeated = [&](vlist::CList* list, DWORD level, const char* kw, const char* hint) {
    if (list == nullptr || list->IsEmpty()) {
      Rule(qk_desc::stBlock, level, RowHigh(kw), kw, RowHigh(hint), hint, kEmptyListRow, qk_desc::eaNone, 0, "", nullptr,
           e);
      return;
    }
    std::uint64_t flags = kFirstItemRow;
    vlist::CListElem* item = nullptr;
    for (bool more = list->GetFirst(item); more; more = list->GetNext(item)) {
      list->Locate(item);
      Rule(qk_desc::stBlock, level, RowHigh(kw), kw, RowHigh(hint), hint, flags, qk_desc::eaNone, 0, "", nullptr, e);
      flags = kFurtherItemRow;
    }
  };
  // A value edited by its cell editor; the generator writes the text
  // (quoted as a string literal unless it is one).
  const auto cellValue = [&](const char* kw, const char* hint, const char* value, qk_sdi::CCellEditPane* editor,
                             bool defined) {
    char text[qk_sdi::kSourceTextHigh + 1] = {};
    if (value[0] == '\'') std::snprintf(text, sizeof text, "%s", value);
    else qk_tool::StringToStringLiteral(qk_sdi::kSourceTextHigh, text, DWORD(std::strlen(value)), value);
    vi_dlg::DescribeExprProperty(this, e, RowHigh(kw), kw, DWORD(std::strlen(text)), text,
                                 hint[0] != 0 ? RowHigh(hint) : 0, hint, editor, defined);
  };
  const auto range = [&](const char* kw, const char* hint, bool defined, DWORD value, const DWORD (&limits)[2]) {
    vi_dlg::TRangeProperty p;
    p.KeyHigh = RowHigh(kw);
    p.Key = kw;
    p.HintHigh = RowHigh(hint);
    p.Hint = hint;
    p.Defined = defined;
    p.Value = value;
    p.Minimum = limits[0];
    p.Maximum = limits[1];
    vi_dlg::DescribeRangeProperty(this, e, p);
  };
  const auto current = [](vlist::CList* list) -> vlist::CListElem* {
    vlist::CListElem* item = nullptr;
    return list != nullptr && list->GetCurrent(item) ? item : nullptr;
  };

  switch (part) {
    case kLevelInstrument: {
      DescribeKeywordEquExpression(e, RowHigh("blink"), "blink", RowHigh(kBlinkHint), kBlinkHint, chart.BlinkCondition);
      DescribeBlinkRate(e, RowHigh(kBlinkRateHint), kBlinkRateHint, chart.BlinkRate);
      words("viewer_mode", "Mód přístroje"_cz, true, chart.ViewMode, kViewerModeWords);
      set("content", "Vzhled přístroje"_cz, chart.Content, vi_cdeview::ViewerForm().Content);
      set("tool_content", "Obsah menu a nástrojové lišty"_cz, chart.ToolContent, vi_cdeview::ViewerForm().ToolContent);
      words("time_zone", "UTC/Locale", chart.TimeZone != 0, chart.TimeZone, kTimeZones);
      words("user_rights", "Oprávnění operátora pro změnu zobrazovaných datových elementů."_cz,
            chart.UserRights != kRightsNone, chart.UserRights, kUserRights);
      DescribeKeywordEquCardinal(e, RowHigh("history"), "history",
                                 RowHigh("Počet pamatovaných hodnot u datových elementů bez vlastní historie."_cz),
                                 "Počet pamatovaných hodnot u datových elementů bez vlastní historie."_cz,
                                 chart.HistoryLength != kDefaultHistory, chart.HistoryLength,
                                 kLiteralConst);
      block(kLevelChart, "chart_description", "Popis grafu", !ChartDescriptionIsDefault(chart));
      block(kLevelTable, "table_description", "Popis přístroje"_cz, !chart.Table.IsDefault());
      repeated(chart.Groups, kLevelGroup, "data_group", "Popis skupiny datových elementů"_cz);
      {
        const char* const hint = "Název aktivní skupiny datových elementů"_cz;
        auto* chooser = new CGroupListCellEdit;
        chooser->Init(this, RowHigh("active_group"), "active_group", sizeof chart.ActiveGroupName - 1,
                      chart.ActiveGroupName);
        cellValue("active_group", hint, chart.ActiveGroupName, chooser, chart.ActiveGroupName[0] != 0);
      }
      block(kLevelTitle, "title", "Titulek grafu", !chart.Title.IsDefault());
      block(kLevelPrintSetup, "print_setup", "Nastavení parametrů tisku"_cz, !chart.PrintSetup.IsDefault());
      repeated(&chart.Masks, kLevelMask, "mask_element", "Masky datových položek."_cz);
      block(kLevelColors, "colors", qk_msg_::_Color_settings,
            chart.Options.BackgroundColor != vchart::Defaults.WindowColor ||
                chart.Grid.LowLimitColor != vchart::Defaults.LowLimitColor ||
                chart.Grid.HighLimitColor != vchart::Defaults.HighLimitColor,
            kColorsRowBit);
      block(kLevelBlinkColors, "blink_colors", qk_msg_::_Blink_color_settings,
            chart.Options.BlinkColor != vchart::Defaults.HighlightColor, kBlinkColorsRowBits);
      return;
    }
    case kLevelChart: {
      const vchart::TChartOptions o;
      const vchart::TAxisStyle s;
      words("orientation", "Orientace grafu", chart.Options.Orientation != o.Orientation, chart.Options.Orientation,
            kOrientationWords);
      words("chart_type", "Typ grafu", chart.Options.ChartType != o.ChartType, chart.Options.ChartType, kChartTypes);
      words("clustered_values", "Způsob kreslení hodnot nakupených do jednoho bodu"_cz,
            chart.Options.ClusteredValues != o.ClusteredValues, chart.Options.ClusteredValues, kClusteredWords);
      words("axes_arrange", "Uspořádání y-ových os."_cz, chart.AxisStyle.Arrange != s.Arrange, chart.AxisStyle.Arrange,
            kArrangeWords);
      range("axes_ratio", "Maximální část kreslící plochy vyhrazená pro y-ové osy [%]"_cz,
            chart.AxesRatio != vchart::kDefaultAxesRatio, chart.AxesRatio, kAxesRatioLimits);
      colour("paper_color", "Barva pozadí"_cz, chart.AxisStyle.PaperColor, s.PaperColor);
      typeface("label_font", "Font názvu osy"_cz, chart.AxisStyle.LabelFont, true);
      colour("label_color", "Barva názvu osy"_cz, chart.AxisStyle.LabelColor, s.LabelColor);
      typeface("font", "Font popisu osy", chart.AxisStyle.ValueFont);
      colour("text_color", "Barva popisu osy", chart.AxisStyle.TextColor, s.TextColor);
      block(kLevelGrid, "grid", "Mřížka"_cz, !chart.Grid.IsDefault());
      block(kLevelTimeAxis, "time_axis", "Časová osa."_cz, !chart.TimeAxis.IsDefault());
      block(kLevelYAxes, "y_axes", "Osy závisle proměnné"_cz,
            chart.AxisStyle.Position != 0 || (chart.Axes != nullptr && !chart.Axes->IsEmpty()));
      block(kLevelLegend, "legend", "Legenda grafu", !chart.Legend.IsDefault());
      block(kLevelValues, "values", "Pomocné okno časového kurzoru."_cz, !chart.ValuesWindow.IsDefault());
      return;
    }
    case kLevelTable: {
      const TTableDescription d;
      integer("dec_places", "Počet desetinných míst"_cz, INT(chart.Table.Decimals), INT(d.Decimals));
      string("date_mask", "Maska pro zobrazení data"_cz, chart.Table.DateMask, sizeof chart.Table.DateMask - 1,
             d.DateMask);
      string("time_mask", "Maska pro zobrazení času"_cz, chart.Table.TimeMask, sizeof chart.Table.TimeMask - 1,
             d.TimeMask);
      typeface("font", "Font", chart.Table.Font);
      colour("paper_color", "Barva pozadí"_cz, chart.Table.PaperColor, paper);
      colour("text_color", "Barva textu", chart.Table.TextColor, text);
      return;
    }
    case kLevelTitle:
      vi_cdeview::DescribeTitleProperties(chart.Title, this, e);
      return;
    case kLevelLegend: {
      words("position", "Pozice legendy: ", chart.Legend.Position != 1, chart.Legend.Position, kLegendPositionWords);
      typeface("font", "Font", chart.Legend.Font);
      colour("text_color", "Barva textu", chart.Legend.TextColor, text);
      colour("paper_color", "Barva pozadí"_cz, chart.Legend.PaperColor, paper);
      return;
    }
    case kLevelPrintSetup:
      vi_dlg::DescribePrintSetupProperties(this, e, chart.PrintSetup);
      return;
    case kLevelHeader:
    case kLevelFooter: {
      const bool header = part == kLevelHeader;
      vi_dlg::DescribePrintPartProperties(
          this, e, header ? chart.PrintSetup.Header : chart.PrintSetup.Footer, part,
          header ? "Tisknout hlavičku tiskové strany"_cz : "Tisknout patičku tiskové strany"_cz);
      return;
    }
    case kLevelHeader + 1:
    case kLevelHeader + 2:
    case kLevelHeader + 3:
    case kLevelFooter + 1:
    case kLevelFooter + 2:
    case kLevelFooter + 3: {
      const bool header = part <= kLevelHeader + 3;
      const vi_dlg::CHeaderFooter& hf = header ? chart.PrintSetup.Header : chart.PrintSetup.Footer;
      vi_dlg::DescribeTwoLineProperties(this, e, hf.Parts[part - (header ? kLevelHeader : kLevelFooter) - 1]);
      return;
    }
    case kLevelGroup: {
      const auto* group = static_cast<const vchart::CDataGroup*>(current(chart.Groups));
      string("group_name", "Název skupiny datových elementů"_cz, group != nullptr ? group->Name : "", 63, "");
      string("title", "Titulek skupiny", group != nullptr ? group->Title : "", 127, "");
      repeated(group != nullptr ? group->Items : nullptr, kLevelItem, "item", "Seznam datových elementů"_cz);
      return;
    }
    case kLevelItem: {
      const auto* group = static_cast<const vchart::CDataGroup*>(current(chart.Groups));
      const vchart::CGroupItem* item =
          group != nullptr ? static_cast<const vchart::CGroupItem*>(current(group->Items)) : nullptr;
      const vchart::CGroupItem blank;
      const vchart::CGroupItem& i = item != nullptr ? *item : blank;
      std::string element = i.Name;
      INT low = 0, up = 0;
      if (element[0] != 0 && vi_dlg::GetArrayBounds(chart.Engine, i.Name, low, up)) {
        element += '[';
        element += std::to_string(i.ArrayIndex);
        element += ']';
      }
      auto* chooser = new vi_cdeview::CElementCellEdit;
      chooser->BrowseIcon = vi_deview_::ToolIcon(kBrowseIcon);
      chooser->BrowseGreyIcon = vi_deview_::GreyToolIcon(kBrowseIcon);
      chooser->Init(&chart, RowHigh("data_element"), "data_element", DWORD(element.size()), element.c_str());
      cellValue("data_element", "", element.c_str(), chooser, !element.empty());
      auto* axis = new CAxisNameCellEdit;
      axis->Init(this, RowHigh("axis_name"), "axis_name", sizeof i.AxisName - 1, i.AxisName);
      cellValue("axis_name", "", i.AxisName, axis, i.AxisName[0] != 0);
      integer("line_width", "Tloušťka čáry"_cz, i.LineWidth, 2, i.LineWidthConstant);
      colour("color", "", vgr::TColor(i.Color), vgr::TColor(-1));
      string("mask", "Maska pro zobrazení číselné hodnoty"_cz, i.Mask, sizeof i.Mask - 1, "");
      string("description", "Text legendy", i.Description, sizeof i.Description - 1, "");
      return;
    }
    case kLevelMask:
      vi_dlg::DescribeMaskProperties(this, e, chart.Masks);
      return;
    case kLevelGrid: {
      const vchart::TChartGrid g;
      flag("grid_on_top", "Čáry mřížky na povrchu (nad průběhy)"_cz, chart.Grid.GridOnTop != 0, g.GridOnTop != 0);
      flag("minor_grid", "Vedlejší mřížka"_cz, chart.Grid.MinorGrid != 0, g.MinorGrid != 0);
      colour("grid_color", "Barva mřížky"_cz, chart.Grid.GridColor, g.GridColor);
      words("major_line_style", "Styl čáry"_cz, chart.Grid.MajorLineStyle != g.MajorLineStyle,
            chart.Grid.MajorLineStyle, kLineStyles);
      words("minor_line_style", "Styl čáry"_cz, chart.Grid.MinorLineStyle != g.MinorLineStyle,
            chart.Grid.MinorLineStyle, kLineStyles);
      return;
    }
    case kLevelTimeAxis: {
      const vchart::CTimeAxis& t = chart.TimeAxis;
      const vchart::CTimeAxis d;
      DescribeKeywordEquBitset(e, RowHigh("content"), "content", RowHigh("Složení pospisky časové osy"_cz),
                               "Složení pospisky časové osy"_cz, t.Content != d.Content, t.Content,
                               RowHigh(kTimeContentWords), kTimeContentWords, RowHigh(kTimeContentWords), kTimeContentWords);
      words("position", "Pozice časové osy"_cz, t.Position != 0, t.Position, kTimeSides[orientation]);
      words("begin_axis", "Počátek časové osy"_cz, t.Begin != 0, t.Begin, kBeginSides[orientation]);
      {
        char interval[vi_dlg::kDurationHigh + 1] = {};
        vi_dlg::IntervalSourceText(t.Interval, vi_dlg::kDurationHigh, interval);
        cellValue("time_interval", "Délka časové osy"_cz, interval,
                  vi_dlg::NewIntervalCellEdit("time_interval", "Délka časové osy"_cz, t.Interval),
                  t.Interval != d.Interval);
      }
      range("grid_count", "Počet úseků na časové ose"_cz, t.GridCount != d.GridCount, DWORD(t.GridCount),
            kGridCountLimits);
      string("label", "Titulek časové osy"_cz, t.Label, sizeof t.Label - 1, "");
      string("date_mask", "Maska pro zobrazení data"_cz, t.DateMask, sizeof t.DateMask - 1, "");
      string("time_mask", "Maska pro zobrazení času"_cz, t.TimeMask, sizeof t.TimeMask - 1, d.TimeMask);
      return;
    }
    case kLevelYAxes: {
      words("position", "Pozice y-ových os"_cz, chart.AxisStyle.Position != 0, chart.AxisStyle.Position,
            kBeginSides[orientation]);
      repeated(chart.Axes, kLevelAxis, "axis_element", "Popis osy");
      return;
    }
    case kLevelAxis: {
      const vi_deviewdl::CViewerAxis blank;
      const auto* found = static_cast<const vchart::CAxis*>(current(chart.Axes));
      const vchart::CAxis& a = found != nullptr ? *found : blank;
      string("name", "Jméno datového elementu"_cz, a.Name, sizeof a.Name - 1, "");
      flag("visible", "Zobrazit osu", a.Visible != 0, true);
      string("label", "Jméno osy"_cz, a.Label, sizeof a.Label - 1, "");
      string("units", "Jednotky", a.Units, sizeof a.Units - 1, "");
      words("scale_type", "Měřítko"_cz, a.ScaleType != vchart::kScaleLinear, DWORD(a.ScaleType), kScaleTypes);
      integer("dec_places", "Počet desetinných míst"_cz, a.Decimals, 2, a.DecimalsConstant);
      real("range_from", "Spodní hodnota stupnice"_cz, a.RangeFrom, 0.0, a.RangeConstants[0]);
      real("range_to", "Horní hodnota stupnice"_cz, a.RangeTo, 100.0, a.RangeConstants[1]);
      real("low_limit", "Dolní limit"_cz, a.LowLimit, 25.0, a.RangeConstants[2]);
      real("high_limit", "Horní limit"_cz, a.HighLimit, 75.0, a.RangeConstants[3]);
      real("major_incr", "Hlavní jednotka"_cz, a.MajorIncrement, 10.0, a.IncrementConstants[0]);
      real("minor_incr", "Vedlejší jednotka"_cz, a.MinorIncrement, 1.0, a.IncrementConstants[1]);
      return;
    }
    case kLevelValues: {
      const vchart::TValuesWindow v;
      DescribeKeywordEquCardinal(e, RowHigh("dec_places"), "dec_places", RowHigh("Počet desetinných míst"_cz),
                                 "Počet desetinných míst"_cz, chart.ValuesWindow.Decimals != v.Decimals,
                                 DWORD(chart.ValuesWindow.Decimals), kLiteralConst);
      string("date_mask", "Maska pro zobrazení data"_cz, chart.ValuesWindow.DateMask,
             sizeof chart.ValuesWindow.DateMask - 1, v.DateMask);
      string("time_mask", "Maska pro zobrazení času"_cz, chart.ValuesWindow.TimeMask,
             sizeof chart.ValuesWindow.TimeMask - 1, v.TimeMask);
      typeface("font", "Font", chart.ValuesWindow.Font);
      colour("text_color", "Barva textu.", chart.ValuesWindow.TextColor, v.TextColor);
      colour("paper_color", "Barva pozadí"_cz, chart.ValuesWindow.PaperColor, v.PaperColor);
      return;
    }
    case kLevelColors:
      colour("background_color", "Barva pozadí"_cz, chart.Options.BackgroundColor, vchart::Defaults.WindowColor);
      colour("low_limit_color", "Barva dolního limitu"_cz, chart.Grid.LowLimitColor, vchart::Defaults.LowLimitColor);
      colour("high_limit_color", "Barva horního limitu"_cz, chart.Grid.HighLimitColor,
             vchart::Defaults.HighLimitColor);
      return;
    case kLevelBlinkColors:
      colour("background_blink_color", "Alternativní barva pozadí"_cz, chart.Options.BlinkColor,
             vchart::Defaults.HighlightColor);
      return;
    default:
      return;
  }
}

}  // namespace vi_deview
