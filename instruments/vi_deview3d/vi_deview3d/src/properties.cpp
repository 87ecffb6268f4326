// Properties of the 3D data viewer: the inspector's rows for each level of
// its property tree, in the order the source generator writes them back,
// with their hints and whether each differs from its default (the
// procedures and events are procedures.cpp's). The 3D base answers the
// instrument's level first and the levels above kLevel3DBase. Repeated
// levels (data groups, masks, a group's items) give one row per item and
// move their list's current item along; the item levels describe that
// current item. The shared rows (title, print setup, masks) come from the
// viewer modules in the 3D form this library installs.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_desc/enumerators.h"
#include "qk_msg_/texts.h"
#include "qk_sdi/edit_panes.h"
#include "qk_tool/literals.h"
#include "qk_vinst/description.h"
#include "vchart/axis.h"
#include "vchart/defaults.h"
#include "vchart/groups.h"
#include "vi_cdeview/chooser.h"
#include "vi_cdeview/form.h"
#include "vi_cdeview/section.h"
#include "vi_deview3d/library.h"
#include "vi_deview3d/viewer.h"
#include "vi_deview_/icons.h"
#include "vi_deviewdl/series.h"
#include "vi_dlg/celledit.h"
#include "vi_dlg/describe.h"
#include "vi_dlg/names.h"
#include "vi_dlg/print.h"

namespace vi_deview3d {

namespace {

// Row flags of repeated levels: the first of a list's rows (repeated,
// defined), a further one, and the row of an empty list.
constexpr std::uint64_t kFirstRow3D = 6;
// Compared bit by bit, 6 and 10 share the value 2, while 6 and 4 share the value 4. The row of an
// empty list therefore lacks the bit that both kinds of item row carry.
constexpr std::uint64_t kFurtherRow3D = 10;
constexpr std::uint64_t kEmptyListRow3D = 4;
// The colors row always carries this bit; the blink_colors row is index 1.
constexpr std::uint64_t kColorsRowBit3D = 0x80000000u;
constexpr DWORD kBlinkColorsIndex = 1;

// In these word lists the position is the stored value: a TimeZone of 0 is "locale" and 1 is
// "utc". Reordering the words would change the meaning of values already held by viewers.
constexpr char kTimeZoneWords3D[] = "locale;utc";
constexpr char kUserRightsWords3D[] = "none;mask;all";
constexpr char kScaleTypeWords3D[] = "linear;log;";
constexpr vgr::TColor kWhiteBackground = 0xFFFFFF;
// Default of a group item's color only; the background and text colors compare with their own
// defaults.
constexpr vgr::TColor kAutomaticColor = vgr::TColor(-1);
constexpr DWORD kDefaultGridCount = 10;
constexpr DWORD kDefaultLineWidth = 2;
constexpr DWORD kBrowseIcon3D = 1055;
// Default of both the time axis and the values window, so a change here alters when either
// time_mask row counts as defined.
constexpr char kDefaultTimeMask[] = "HH:mm:ss,fff";

// Length in the form the base's describe operations take: the index of the last character, so
// "title" gives 4. An empty text gives 0, the same as a text of one character.
DWORD HighOf3D(const char* text) {
  const std::size_t n = std::strlen(text);
  return n != 0 ? DWORD(n - 1) : 0;
}

// The active group chosen from the names of the viewer's data groups (the
// inspector hands the editor its clone of the viewer).
class CGroupChoiceCellEdit3D : public vi_dlg::CListCellEdit {
 public:
  // Leaves the list as it is when the context is null, is some other instrument or has no group
  // list. The context has to be a pointer to the CInstrument base, since the cast from void* can't
  // adjust it; the dynamic_cast then finds the viewer.
  void FillList(void* context) override {
    auto* in = static_cast<qk_vinst::CInstrument*>(context);
    auto* viewer = in != nullptr ? dynamic_cast<CViewer*>(in) : nullptr;
    if (viewer == nullptr || viewer->chart.Groups == nullptr) return;
    std::vector<std::string> names;
    // Walks the links directly instead of calling Locate, so filling the choice doesn't move the
    // current group that the group and item levels depend on.
    for (vlist::CListElem* g = viewer->chart.Groups->first; g != nullptr; g = g->next)
      names.emplace_back(vchart::GroupOf(g)->Name);
    if (!names.empty()) ShowNames(names);
  }

 protected:
  vi_dlg::CListCellEdit* NewClone() const override { return new CGroupChoiceCellEdit3D; }
};

// Gives null both for a missing list and for one without a current item, so callers need a single
// test before falling back to defaults.
vlist::CListElem* CurrentOf(vlist::CList* list) {
  vlist::CListElem* item = nullptr;
  return list != nullptr && list->GetCurrent(item) ? item : nullptr;
}

// The rows of one level: thin forms of the base's describe operations.
class CRows3D {
 public:
  CRows3D(CViewer& viewer, qk_desc::CPropertiesEnumerator* e) : v_(viewer), e_(e) {}

  // The index is the position of the value's word in the list, and the caller decides whether the
  // value differs from its default.
  void Words(const char* kw, const char* hint, bool defined, DWORD index, const char* list) {
    v_.DescribeKeywordEquIdentifier(e_, HighOf3D(kw), kw, HighOf3D(hint), hint, defined, index, HighOf3D(list), list);
  }
  // The same names are passed twice, as both of the name lists the base operation takes.
  void Set(const char* kw, const char* hint, bool defined, DWORD bits, const char* names) {
    v_.DescribeKeywordEquBitset(e_, HighOf3D(kw), kw, HighOf3D(hint), hint, defined, bits, HighOf3D(names), names,
                                HighOf3D(names), names);
  }
  void Flag(const char* kw, const char* hint, bool defined, bool value) {
    v_.DescribeKeywordEquBoolean(e_, HighOf3D(kw), kw, HighOf3D(hint), hint, defined, value,
                                 qk_vinst::kLiteralConst);
  }
  void Cardinal(const char* kw, const char* hint, bool defined, DWORD value) {
    v_.DescribeKeywordEquCardinal(e_, HighOf3D(kw), kw, HighOf3D(hint), hint, defined, value,
                                  qk_vinst::kLiteralConst);
  }
  // The value and its named constant travel together: a constant of 0 or more is passed on as its
  // number, a negative one marks the value as a literal.
  void Integer(const char* kw, const char* hint, bool defined, INT value, INT constant) {
    v_.DescribeKeywordEquInteger(e_, HighOf3D(kw), kw, HighOf3D(hint), hint, defined, value, Constant(constant));
  }
  // Has no defined parameter: a real is reported as defined whatever its value, even when it
  // equals the default.
  void Real(const char* kw, const char* hint, double value, INT constant) {
    v_.DescribeKeywordEquReal(e_, HighOf3D(kw), kw, HighOf3D(hint), hint, true, value, Constant(constant));
  }
  // Here high is not the text's length: callers pass sizeof minus 1, the last index of the field's
  // buffer, which bounds what can be entered.
  void String(const char* kw, const char* hint, bool defined, DWORD high, const char* value) {
    v_.DescribeKeywordEquString(e_, HighOf3D(kw), kw, HighOf3D(hint), hint, defined, high, value,
                                qk_vinst::kLiteralConst);
  }
  // Whether the font is defined comes from comparing it with the shared default font, so callers
  // can't decide it themselves.
  void Font(const char* kw, const char* hint, vgr::HFONT value, bool onlyScalable) {
    v_.DescribeKeywordEquFont(e_, HighOf3D(kw), kw, HighOf3D(hint), hint, value != vchart::Defaults.Font, value,
                              onlyScalable, true);
  }
  // The default goes to the base operation along with the value, in place of a ready-made defined
  // flag.
  void Colour(const char* kw, const char* hint, vgr::TColor value, vgr::TColor byDefault) {
    v_.DescribeKeywordEquColor(e_, HighOf3D(kw), kw, HighOf3D(hint), hint, value, byDefault);
  }
  // The two overloads differ only in the last argument. Pass a real bool or a 64-bit value: a
  // plain int converts equally well to both, and the call would be ambiguous.
  void Block(DWORD level, const char* kw, const char* hint, std::uint64_t flags) {
    v_.Rule(qk_desc::stBlock, level, HighOf3D(kw), kw, HighOf3D(hint), hint, flags, qk_desc::eaNone, 0, "", nullptr,
            e_);
  }
  void Block(DWORD level, const char* kw, const char* hint, bool defined) {
    Block(level, kw, hint, defined ? qk_vinst::rfDefined : 0);
  }
  // A row for each item of the list, the list's current item moved
  // along; one row of the empty list without items.
  void Repeated(vlist::CList* list, DWORD level, const char* kw, const char* hint) {
    // A missing list and an empty one are treated alike, so the level still gets one row, from
    // which its first item can be described.
    if (list == nullptr || list->IsEmpty()) {
      Block(level, kw, hint, kEmptyListRow3D);
      return;
    }
    std::uint64_t flags = kFirstRow3D;
    // Three items give the flags 6, 10 and 10, and the last item is left as the current one. The
    // next link is read after Block returns, so the item must still be in the list by then.
    for (vlist::CListElem* item = list->first; item != nullptr; item = item->next) {
      // Has to come before the row: the item levels read their data through the list's current
      // item, so the row and its level would otherwise speak of different items.
      list->Locate(item);
      Block(level, kw, hint, flags);
      flags = kFurtherRow3D;
    }
  }
  // A value edited by its cell editor: the text as the source writes it
  // (a string literal unless it is one already).
  void Edited(const char* kw, const char* hint, const char* value, qk_sdi::CCellEditPane* editor, bool defined) {
    // The extra character holds the terminating zero. In the first branch a longer text is cut to
    // kSourceTextHigh characters.
    char text[qk_sdi::kSourceTextHigh + 1] = {};
    // A leading apostrophe is taken as the sign of a finished literal, which is copied unchanged;
    // quoting it again would make the apostrophes part of the value.
    if (value[0] == '\'') std::snprintf(text, sizeof text, "%s", value);
    else qk_tool::StringToStringLiteral(qk_sdi::kSourceTextHigh, text, DWORD(std::strlen(value)), value);
    // Mixed length conventions: the keyword and hint go in as last indexes, but the text as its
    // full character count, so an empty text stays distinct from one of a single character.
    vi_dlg::DescribeExprProperty(&v_, e_, HighOf3D(kw), kw, DWORD(std::strlen(text)), text, HighOf3D(hint), hint,
                                 editor, defined);
  }

 private:
  // 0 is a valid constant number, so only negative values mean that no constant was used.
  static DWORD Constant(INT constant) { return constant >= 0 ? DWORD(constant) : qk_vinst::kLiteralConst; }

  CViewer& v_;
  qk_desc::CPropertiesEnumerator* e_;
};

// The order of the calls is the order of the rows and so of the written source; moving a call
// moves its property there.
void DescribeInstrument3D(CViewer& v, CRows3D& rows, qk_desc::CPropertiesEnumerator* e) {
  CDataViewerChart& c = v.chart;
  const char* const blinkHint = "Podmínka pro blikání"_cz;
  v.DescribeKeywordEquExpression(e, HighOf3D("blink"), "blink", HighOf3D(blinkHint), blinkHint, c.BlinkCondition);
  const char* const rateHint = "Frekvence blikání"_cz;
  v.DescribeBlinkRate(e, HighOf3D(rateHint), rateHint, c.BlinkRate);
  // An empty content is what a section without one reads; written, it
  // would be "content = ;", which no reader takes.
  rows.Set("content", "Vzhled přístroje"_cz, c.Content != 0, c.Content, vi_cdeview::ViewerForm().Content);
  rows.Set("tool_content", "Obsah menu", c.ToolContent != 0, c.ToolContent, vi_cdeview::ViewerForm().ToolContent);
  rows.Words("time_zone", "UTC/Locale", c.TimeZone != 0, c.TimeZone, kTimeZoneWords3D);
  rows.Words("user_rights", "Oprávnění operátora pro změnu zobrazovaných datových elementů."_cz,
             c.UserRights != kRightsNone, c.UserRights, kUserRightsWords3D);
  rows.Cardinal("history", "Počet pamatovaných hodnot u datových elementů bez vlastní historie."_cz,
                c.HistoryLength != kDefaultHistory, c.HistoryLength);
  // The chart and the title are marked defined unconditionally, so their rows don't depend on
  // their contents, unlike print_setup below.
  rows.Block(kLevelChart, "chart_description", "Popis grafu", true);
  rows.Block(kLevelTitle, "title", "Titulek grafu", true);
  // The print setup's row, so that the inspector reaches its level and the
  // generator writes the block back.
  rows.Block(kLevelPrintSetup, "print_setup", "Nastavení parametrů tisku"_cz, !c.PrintSetup.IsDefault());
  rows.Repeated(c.Groups, kLevelGroup, "data_group", "Popis skupiny datových elementů"_cz);
  // The editor starts from the present name and is handed on through Edited; nothing here deletes
  // it.
  auto* chooser = new CGroupChoiceCellEdit3D;
  chooser->Init(&v, HighOf3D("active_group"), "active_group", sizeof c.ActiveGroupName - 1, c.ActiveGroupName);
  rows.Edited("active_group", "Název aktivní skupiny datových elementů"_cz, c.ActiveGroupName, chooser,
              c.ActiveGroupName[0] != 0);
  rows.Repeated(&c.Masks, kLevelMask, "mask_element", "Masky datových položek."_cz);
  // Both operands make a 64-bit value, which selects the flags overload of Block. The color bit is
  // set even for a white background; only the defined bit depends on the color.
  rows.Block(kLevelColors, "colors", qk_msg_::_Color_settings,
             kColorsRowBit3D | (c.Options.BackgroundColor != kWhiteBackground ? qk_vinst::rfDefined : 0));
  // The index sits in the upper 32 bits of the flags: 1 shifted by 32 gives 0x100000000. The cast
  // to 64 bits must precede the shift, because shifting a 32-bit DWORD by 32 is undefined.
  v.Rule(qk_desc::stBlock, kLevelBlinkColors, HighOf3D("blink_colors"), "blink_colors",
         HighOf3D(qk_msg_::_Blink_color_settings), qk_msg_::_Blink_color_settings,
         (std::uint64_t(kBlinkColorsIndex) << 32) |
             (c.Options.BlinkColor != vchart::Defaults.HighlightColor ? qk_vinst::rfDefined : 0),
         qk_desc::eaNone, 0, "", nullptr, e);
}

void DescribeChart3D(CViewer& v, CRows3D& rows) {
  CDataViewerChart& c = v.chart;
  rows.Words("chart_type", "Typ grafu", c.Options.ChartType != kChartLine, c.Options.ChartType, kChartTypeWords3D);
  // The default is a rotated chart, so the row counts as defined when the flag is 0 and its value
  // is then false.
  rows.Flag("sloping_chart", "Otočený graf."_cz, c.slopingChart == 0, c.slopingChart != 0);
  rows.Font("font", "Font", c.AxisStyle.ValueFont, true);
  rows.Colour("text_color", "Barva popisu osy", c.AxisStyle.TextColor, vchart::Defaults.TextColor);
  rows.Block(kLevelGrid, "grid", "Mřížka"_cz, !c.Grid.IsDefault());
  rows.Block(kLevelTimeAxis, "time_axis", "", !c.TimeAxis.IsDefault());
  // Axes is a list, yet it gets one plain row here and its current item isn't moved; the axis
  // level describes whichever axis is current.
  rows.Block(kLevelAxis, "axis_element", "Popis osy", true);
  rows.Block(kLevelValues, "values", "", !c.ValuesWindow.IsDefault());
}

void DescribeTimeAxis3D(CViewer& v, CRows3D& rows) {
  const vchart::CTimeAxis& t = v.chart.TimeAxis;
  // A default-constructed axis supplies the default interval, so that value needs no second copy
  // here.
  const vchart::CTimeAxis fresh;
  char interval[vi_dlg::kDurationHigh + 1] = {};
  vi_dlg::IntervalSourceText(t.Interval, vi_dlg::kDurationHigh, interval);
  rows.Edited("time_interval", "Délka časové osy"_cz, interval, vi_dlg::NewIntervalCellEdit("time_interval", "", t.Interval),
              t.Interval != fresh.Interval);
  rows.Cardinal("grid_count", "Počet úseků na časové ose"_cz, t.GridCount != kDefaultGridCount, DWORD(t.GridCount));
  rows.String("label", "Titulek časové osy"_cz, t.Label[0] != 0, sizeof t.Label - 1, t.Label);
  rows.String("date_mask", "Maska pro zobrazení data"_cz, t.DateMask[0] != 0, sizeof t.DateMask - 1, t.DateMask);
  // The default is not empty, so a mask cleared to an empty text counts as defined, whereas an
  // empty date_mask does not.
  rows.String("time_mask", "Maska pro zobrazení času"_cz, std::strcmp(t.TimeMask, kDefaultTimeMask) != 0,
              sizeof t.TimeMask - 1, t.TimeMask);
}

void DescribeAxis3D(CViewer& v, CRows3D& rows) {
  const vi_deviewdl::CViewerAxis fresh;
  const auto* found = static_cast<const vchart::CAxis*>(CurrentOf(v.chart.Axes));
  // Binds to the found axis or to fresh without copying either, so fresh must be declared first
  // and outlive the reference. Without a current axis the rows show the defaults of a new viewer
  // axis.
  const vchart::CAxis& a = found != nullptr ? *found : fresh;
  const bool given = found != nullptr;
  rows.String("label", "Jméno osy"_cz, given, sizeof a.Label - 1, a.Label);
  rows.String("units", "Jednotky", given, sizeof a.Units - 1, a.Units);
  rows.Words("scale_type", "Měřítko"_cz, true, DWORD(a.ScaleType), kScaleTypeWords3D);
  // With an axis, 0 places count as the default and 2 as defined; without one the row is marked
  // defined regardless of the value.
  rows.Integer("dec_places", "Počet desetinných míst"_cz, !given || a.Decimals != 0, a.Decimals, a.DecimalsConstant);
  // The constants are matched by position: RangeConstants holds from, to, low limit and high limit
  // in that order, and IncrementConstants holds major, then minor. Swapping an index would attach
  // a constant's name to the wrong value.
  rows.Real("range_from", "Spodní hodnota stupnice"_cz, a.RangeFrom, a.RangeConstants[0]);
  rows.Real("range_to", "Horní hodnota stupnice"_cz, a.RangeTo, a.RangeConstants[1]);
  rows.Real("low_limit", "Dolní limit"_cz, a.LowLimit, a.RangeConstants[2]);
  rows.Real("high_limit", "Horní limit"_cz, a.HighLimit, a.RangeConstants[3]);
  rows.Real("major_incr", "Hlavní jednotka"_cz, a.MajorIncrement, a.IncrementConstants[0]);
  rows.Real("minor_incr", "Vedlejší jednotka"_cz, a.MinorIncrement, a.IncrementConstants[1]);
}

void DescribeValues3D(CViewer& v, CRows3D& rows) {
  const vchart::TValuesWindow& w = v.chart.ValuesWindow;
  const vchart::TValuesWindow fresh;
  rows.Cardinal("dec_places", "Počet desetinných míst"_cz, w.Decimals != fresh.Decimals, DWORD(w.Decimals));
  rows.String("date_mask", "Maska pro zobrazení data"_cz, w.DateMask[0] != 0, sizeof w.DateMask - 1, w.DateMask);
  rows.String("time_mask", "Maska pro zobrazení času"_cz, std::strcmp(w.TimeMask, kDefaultTimeMask) != 0,
              sizeof w.TimeMask - 1, w.TimeMask);
  // Compared with the shared default font inside Font, not with fresh as the colors below are.
  // Unlike the axis font, it isn't limited to scalable ones.
  rows.Font("font", "Font", w.Font, false);
  rows.Colour("text_color", "Barva textu.", w.TextColor, fresh.TextColor);
  rows.Colour("paper_color", "Barva pozadí"_cz, w.PaperColor, fresh.PaperColor);
}

void DescribeGroup(CViewer& v, CRows3D& rows) {
  const auto* group = static_cast<const vchart::CDataGroup*>(CurrentOf(v.chart.Groups));
  // The sizeof is worked out at compile time and never reads through group, so it is valid even
  // when group is null; the text itself needs the test.
  rows.String("group_name", "Název skupiny datových elementů"_cz, group != nullptr, sizeof group->Name - 1,
              group != nullptr ? group->Name : "");
  const bool titled = group != nullptr && group->Title[0] != 0;
  rows.String("title", "Titulek skupiny", titled, sizeof group->Title - 1, group != nullptr ? group->Title : "");
  // With no current group this passes a null list, which yields the single empty row. Otherwise it
  // moves the group's own list along, as the pointer to const doesn't extend to the list behind
  // Items.
  rows.Repeated(group != nullptr ? group->Items : nullptr, kLevelItem, "item", "Seznam datových elementů"_cz);
}

void DescribeGroupItem(CViewer& v, CRows3D& rows, qk_desc::CPropertiesEnumerator* e) {
  // Depends on two current items, first the group and then the item within it. If either is
  // missing, a fresh item supplies the values.
  const auto* group = static_cast<const vchart::CDataGroup*>(CurrentOf(v.chart.Groups));
  const vchart::CGroupItem* found =
      group != nullptr ? static_cast<const vchart::CGroupItem*>(CurrentOf(group->Items)) : nullptr;
  const vchart::CGroupItem fresh;
  const vchart::CGroupItem& i = found != nullptr ? *found : fresh;
  // The element in apostrophes, an array's entry with its index: the text
  // the editor shows and the source holds, so that the index is kept.
  std::string element;
  // An array element temp with index 3 becomes 'temp[3]', a plain one 'temp'. An item without a
  // name leaves the text empty, without apostrophes, and its row undefined.
  if (i.Name[0] != 0) {
    element = i.Name;
    INT low = 0, high = 0;
    // Only the result matters, telling whether the name is an array; the bounds it fills in are
    // not used.
    if (vi_dlg::GetArrayBounds(v.chart.Engine, i.Name, low, high))
      element += "[" + std::to_string(i.ArrayIndex) + "]";
    element = "'" + element + "'";
  }
  auto* chooser = new vi_cdeview::CElementCellEdit;
  chooser->BrowseIcon = vi_deview_::ToolIcon(kBrowseIcon3D);
  chooser->BrowseGreyIcon = vi_deview_::GreyToolIcon(kBrowseIcon3D);
  // Unlike the group chooser, this editor is given the chart rather than the viewer, and the
  // text's full length rather than a last index.
  chooser->Init(&v.chart, HighOf3D("data_element"), "data_element", DWORD(element.size()), element.c_str());
  // Called directly rather than through Edited, which would turn the empty text of an unnamed item
  // into a string literal.
  vi_dlg::DescribeExprProperty(&v, e, HighOf3D("data_element"), "data_element", DWORD(element.size()),
                               element.c_str(), 0, "", chooser, !element.empty());
  const char* const widthHint = "Tloušťka čáry"_cz;
  // This helper has its own mark for a value without a constant, kNoConstId, so the class's
  // Constant, which gives kLiteralConst, doesn't fit here.
  vi_dlg::DescribeCardProperty(&v, e, HighOf3D("line_width"), "line_width", HighOf3D(widthHint), widthHint,
                               DWORD(i.LineWidth) != kDefaultLineWidth, DWORD(i.LineWidth), kDefaultLineWidth,
                               i.LineWidthConstant >= 0 ? DWORD(i.LineWidthConstant) : vi_dlg::kNoConstId);
  rows.Colour("color", "", vgr::TColor(i.Color), kAutomaticColor);
  rows.String("mask", "Maska pro zobrazení číselné hodnoty"_cz, i.Mask[0] != 0, sizeof i.Mask - 1, i.Mask);
  rows.String("description", "Text legendy", i.Description[0] != 0, sizeof i.Description - 1, i.Description);
}

}  // namespace

void CViewer::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) {
  // Runs before the null test below, so the base is called even without an enumerator. For the
  // instrument's level its rows therefore precede the viewer's own.
  if (part == kLevelInstrument || part > kLevel3DBase) qk_3d::C3DInstrument::DescribeProperties(part, enumerator);
  if (enumerator == nullptr) return;
  qk_desc::CPropertiesEnumerator* e = enumerator;
  CRows3D rows(*this, e);
  switch (part) {
    case kLevelInstrument:
      DescribeInstrument3D(*this, rows, e);
      return;
    case kLevelChart:
      DescribeChart3D(*this, rows);
      return;
    case kLevelTitle:
      vi_cdeview::DescribeTitleProperties(chart.Title, this, e);
      return;
    case kLevelPrintSetup:
      vi_dlg::DescribePrintSetupProperties(this, e, chart.PrintSetup);
      return;
    case kLevelHeader:
      vi_dlg::DescribePrintPartProperties(this, e, chart.PrintSetup.Header, part,
                                          "Tisknout hlavičku tiskové strany"_cz);
      return;
    case kLevelFooter:
      vi_dlg::DescribePrintPartProperties(this, e, chart.PrintSetup.Footer, part,
                                          "Tisknout patičku tiskové strany"_cz);
      return;
    case kLevelHeader + 1:
    case kLevelHeader + 2:
    case kLevelHeader + 3:
      // The three levels after the header's map to its parts from 0: kLevelHeader + 2 gives
      // Parts[1]. The level numbers must stay consecutive for this to hold.
      vi_dlg::DescribeTwoLineProperties(this, e, chart.PrintSetup.Header.Parts[part - kLevelHeader - 1]);
      return;
    case kLevelFooter + 1:
    case kLevelFooter + 2:
    case kLevelFooter + 3:
      // The same mapping as for the header, counted from kLevelFooter, so kLevelFooter + 3 gives
      // Parts[2].
      vi_dlg::DescribeTwoLineProperties(this, e, chart.PrintSetup.Footer.Parts[part - kLevelFooter - 1]);
      return;
    case kLevelGroup:
      DescribeGroup(*this, rows);
      return;
    case kLevelItem:
      // Qualified: the 3D base's DescribeGroupItem (its own groups) would hide it.
      vi_deview3d::DescribeGroupItem(*this, rows, e);
      return;
    case kLevelMask:
      vi_dlg::DescribeMaskProperties(this, e, chart.Masks);
      return;
    case kLevelGrid:
      // The minor grid is off by default, so one test serves as both the defined flag and the
      // value. The grid level then goes on to give the color row, which the grid color level gives
      // alone.
      rows.Flag("minor_grid", "Vedlejší mřížka"_cz, chart.Grid.MinorGrid != 0, chart.Grid.MinorGrid != 0);
      [[fallthrough]];
    case kLevelGridColor:
      rows.Colour("grid_color", "Barva mřížky"_cz, chart.Grid.GridColor, vchart::TChartGrid{}.GridColor);
      return;
    case kLevelTimeAxis:
      DescribeTimeAxis3D(*this, rows);
      return;
    case kLevelAxis:
      DescribeAxis3D(*this, rows);
      return;
    case kLevelValues:
      DescribeValues3D(*this, rows);
      return;
    case kLevelColors:
      // Uses the same default as the colors row of the instrument's level; the two must agree, or
      // the block and the property inside it would differ on whether the color is defined.
      rows.Colour("background_color", "Barva pozadí"_cz, chart.Options.BackgroundColor, kWhiteBackground);
      return;
    case kLevelBlinkColors:
      // Shares its default with the blink_colors row in the same way, so both have to change
      // together.
      rows.Colour("background_blink_color", "Alternativní barva pozadí"_cz, chart.Options.BlinkColor,
                  vchart::Defaults.HighlightColor);
      return;
    default:
      return;
  }
}

}  // namespace vi_deview3d
