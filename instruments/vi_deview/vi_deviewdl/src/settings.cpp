// Readers of the chart description's grid, time_axis, values and title
// blocks in the settings file, and the data viewer's whole section: its
// keys and blocks written in their fixed order and read back.
#include "vi_deviewdl/settings.h"

#include <cstring>
#include <string>
#include <string_view>

#include "vchtool/chtool.h"
#include "vchtool/font.h"
#include "vchtool/settings.h"
#include "vi_cdeview/form.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/readers.h"

namespace vi_deviewdl {

namespace {

constexpr DWORD kSettingsWordHigh = 255;
// Fallback handed to TextToDuration when time_interval is read.
constexpr double kDefaultInterval = 60.0;
constexpr char kSettingsTitlePositions[] = "left;right;center";

// Every key line of the block up to its end line: f(key, value).
template <class F>
void ForEachKey(vchtool::CSettingsFile& file, std::string_view end, F f) {
  // The buffers are local to each call, so f may read a nested block from the same file without
  // overwriting the key and value of the outer one. The sizes passed below leave out the
  // terminating zero.
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
  // The end line is consumed but not passed to f, so the caller goes on with the line after the
  // block. If the file runs out first, the loop just ends and what was read stays.
  while (file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    if (std::string_view(key) == end) return;
    f(std::string_view(key), value);
  }
}

// Only the exact lower-case word counts; "True", "1" and an empty value are all false.
bool IsTrue(const char* value) { return std::string_view(value) == "true"; }

void Colour(char* value, vgr::TColor& field) {
  // The field is assigned in every case, so a text that leaves c untouched gives 0 and not the
  // previous colour.
  DWORD c = 0;
  vchtool::TextToColor(value, c);
  field = c;
}

void Font(CDataViewerChart& chart, const char* value, vgr::HFONT& field) {
  // Font handles reach their fields through chart.Fonts and not by plain assignment. A new font
  // key should use this helper too.
  chart.Fonts.Take(field, vchtool::TextToFont(value));
}

DWORD LineStyle(const char* value) {
  // Style 0 is the result when the text sets nothing.
  DWORD style = 0;
  vi_dlg::TextToLineStyle(kSettingsWordHigh, value, style);
  return style;
}

}  // namespace

void ReadGridSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  vchart::TChartGrid& grid = chart.Grid;
  // Keys absent from the block leave their fields alone. "line_style" is a second name for the
  // major style; if both occur, the later line wins. WriteViewerSettings writes only
  // "major_line_style".
  ForEachKey(file, "end_grid", [&](std::string_view k, char* v) {
    if (k == "minor_grid") grid.MinorGrid = IsTrue(v) ? 1 : 0;
    else if (k == "grid_color") Colour(v, grid.GridColor);
    else if (k == "line_style" || k == "major_line_style") grid.MajorLineStyle = LineStyle(v);
    else if (k == "minor_line_style") grid.MinorLineStyle = LineStyle(v);
  });
}

void ReadTimeAxisSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  vchart::CTimeAxis& ta = chart.TimeAxis;
  ForEachKey(file, "end_time_axis", [&](std::string_view k, char* v) {
    if (k == "content") {
      // Cleared first, so the line replaces the set and does not add to it; an empty value leaves
      // no content at all.
      ta.Content = 0;
      std::string_view list(v);
      for (;;) {
        // Takes one comma-separated item per turn. For "time, date" the first comma is at 4,
        // giving "time"; five characters are dropped, and the rest, " date", is the last item.
        const std::size_t c = list.find(',');
        std::string item(list.substr(0, c));
        const std::size_t a = item.find_first_not_of(" \t");
        // Trims blanks and tabs at both ends: in " date " the first kept index is 1 and the last
        // 4, so 4 characters remain. An item of blanks only becomes empty and, like an unknown
        // word, sets no bit.
        item = a == std::string::npos ? "" : item.substr(a, item.find_last_not_of(" \t") - a + 1);
        if (item == "time") ta.Content |= vchart::kTimeContentTime;
        else if (item == "date") ta.Content |= vchart::kTimeContentDate;
        else if (item == "time_stamp") ta.Content |= vchart::kTimeContentStamp;
        if (c == std::string_view::npos) break;
        list.remove_prefix(c + 1);
      }
    } else if (k == "time_interval") {
      vchtool::TextToDuration(v, kDefaultInterval, ta.Interval);
    } else if (k == "grid_count") {
      vchtool::TextToInt(v, ta.GridCount);
    } else if (k == "label") {
      vchtool::SetText(ta.Label, static_cast<const char*>(v));
    } else if (k == "units") {
      vchtool::SetText(ta.Units, static_cast<const char*>(v));
    } else if (k == "date_mask") {
      vchtool::SetText(ta.DateMask, static_cast<const char*>(v));
    } else if (k == "time_mask") {
      vchtool::SetText(ta.TimeMask, static_cast<const char*>(v));
    }
  });
}

void ReadValuesSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  vchart::TValuesWindow& values = chart.ValuesWindow;
  ForEachKey(file, "end_values", [&](std::string_view k, char* v) {
    if (k == "dec_places") {
      // TextToCard works on a DWORD while Decimals is an INT. The copy starts from the present
      // value, so a text that sets nothing keeps it.
      DWORD d = DWORD(values.Decimals);
      vchtool::TextToCard(v, d);
      values.Decimals = INT(d);
    } else if (k == "date_mask") {
      vchtool::SetText(values.DateMask, static_cast<const char*>(v));
    } else if (k == "time_mask") {
      vchtool::SetText(values.TimeMask, static_cast<const char*>(v));
    } else if (k == "font") {
      Font(chart, v, values.Font);
    } else if (k == "paper_color") {
      Colour(v, values.PaperColor);
    } else if (k == "text_color") {
      Colour(v, values.TextColor);
    }
  });
}

void ReadTitleSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  vchart::TChartTitle& title = chart.Title;
  // The 3D chart's title takes its first line, the group line and the
  // refresh flag only; the other keys are skipped.
  const bool full = vi_cdeview::ViewerForm().Form != vi_cdeview::TViewerFormKind::k3D;
  ForEachKey(file, "end_title", [&](std::string_view k, char* v) {
    // With a 3D form the keys of the second line, the paper, the frame and the position are
    // dropped here. Their lines have already been taken from the file, so reading stays in step.
    const bool kept = full || k == "text" || k == "font" || k == "group_font" || k == "text_color" ||
                      k == "group_text_color" || k == "refresh_title";
    if (!kept) return;
    if (k == "text") vchtool::SetText(title.Text, static_cast<const char*>(v));
    else if (k == "text_2") vchtool::SetText(title.Text2, static_cast<const char*>(v));
    else if (k == "font") Font(chart, v, title.Font);
    else if (k == "font_2") Font(chart, v, title.Font2);
    else if (k == "group_font") Font(chart, v, title.GroupFont);
    else if (k == "text_color") Colour(v, title.TextColor);
    else if (k == "text_color_2") Colour(v, title.TextColor2);
    else if (k == "group_text_color") Colour(v, title.GroupTextColor);
    else if (k == "paper_color") Colour(v, title.PaperColor);
    else if (k == "frame_color") Colour(v, title.FrameColor);
    else if (k == "transparent") title.Transparent = IsTrue(v) ? 1 : 0;
    else if (k == "refresh_title") title.RefreshTitle = IsTrue(v) ? 1 : 0;
    else if (k == "frame") title.Frame = IsTrue(v) ? 1 : 0;
    else if (k == "position") vchtool::TextToEnum(title.Position, v, kSettingsTitlePositions);
  });
}

// --- The data viewer's section ------------------------------------------------------------------

namespace {

// The section's own keys stand at 2, keys inside a block at 4 and those of a nested block at 6.
constexpr DWORD kIndent = 2;
constexpr DWORD kStep = 2;
// The place of a name in the list decides its bit in chart.Content, for both writing and
// ContentFromText. Reordering or inserting names would change the meaning of stored sets; the
// other name lists here depend on their order in the same way.
constexpr char kContentNames[] = "title;legend;tool_bar;scroll_bar;x_axis;y_axis;values;grid;limits";
constexpr char kViewerModes[] = "chart;table";
constexpr char kTimeZones[] = "locale;utc";
constexpr char kOrientations[] = "horizontal;vertical";
constexpr char kChartTypes[] = "line;marker;line_marker;stairs";
constexpr char kClusteredModes[] = "ext_avg;ext_mid;avg;mid";
constexpr char kArrangements[] = "horizontal;vertical";
// Used for writing only. Reading goes through vi_dlg::TextToLineStyle, so these words and their
// order must agree with that function.
constexpr char kLineStyles[] = "full;dash;dot;dash_dot;dash_dot_dot";
constexpr char kTimeContentNames[] = "time;date;time_stamp";
// The first word is position 0 and the second 1, in this list and the next. ReadYAxesSettings has
// the same pairs written out, so change them together.
constexpr char kHorizontalAxisPositions[] = "left;right";
constexpr char kVerticalAxisPositions[] = "up;down";

void ReadLegendSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  vchart::TChartLegend& legend = chart.Legend;
  // Serves both places where a legend block is accepted: inside the chart description, where it is
  // written, and directly in the section.
  ForEachKey(file, "end_legend", [&](std::string_view k, char* v) {
    if (k == "font") Font(chart, v, legend.Font);
    else if (k == "text_color") Colour(v, legend.TextColor);
    else if (k == "paper_color") Colour(v, legend.PaperColor);
  });
}

void ReadAxisBlock(vchtool::CSettingsFile& file, CDataViewerChart& chart, const char* name) {
  // The cast gives null for a missing list and for one of another type; nothing is read from the
  // file then.
  if (auto* axes = dynamic_cast<CViewerAxisList*>(chart.Axes)) axes->ReadAxisSettings(file, name);
}

void ReadYAxesSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  ForEachKey(file, "end_y_axes", [&](std::string_view k, char* v) {
    const std::string word(v);
    if (k == "position") {
      // Both word pairs are accepted whatever the orientation, so this block does not depend on
      // the orientation key having been read. Another word leaves the position unchanged.
      if (word == "left" || word == "up") chart.AxisStyle.Position = 0;
      else if (word == "right" || word == "down") chart.AxisStyle.Position = 1;
    } else if (k == "axis_element") {
      ReadAxisBlock(file, chart, v);
    }
  });
}

void ReadChartDescriptionSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  // Plain keys set fields, while block names start a nested reader on the same file. Each nested
  // reader takes the lines up to and including its own end line, after which this loop goes on.
  // That is why "font" here means the axis value font, while the same key inside "values" or
  // "legend" sets that block's font.
  ForEachKey(file, "end_chart_description", [&](std::string_view k, char* v) {
    if (k == "orientation") vchtool::TextToEnum(chart.Options.Orientation, v, kOrientations);
    else if (k == "chart_type") vchtool::TextToEnum(chart.Options.ChartType, v, kChartTypes);
    else if (k == "clustered_values") vchtool::TextToEnum(chart.Options.ClusteredValues, v, kClusteredModes);
    else if (k == "axes_arrange") vchtool::TextToEnum(chart.AxisStyle.Arrange, v, kArrangements);
    else if (k == "axes_ratio") vchtool::TextToCard(v, chart.AxesRatio);
    // The file's paper colour of the description is the instrument's background.
    else if (k == "paper_color") Colour(v, chart.Options.BackgroundColor);
    else if (k == "label_font") Font(chart, v, chart.AxisStyle.LabelFont);
    else if (k == "label_color") Colour(v, chart.AxisStyle.LabelColor);
    else if (k == "font") Font(chart, v, chart.AxisStyle.ValueFont);
    else if (k == "text_color") Colour(v, chart.AxisStyle.TextColor);
    else if (k == "grid") ReadGridSettings(file, chart);
    else if (k == "time_axis") ReadTimeAxisSettings(file, chart);
    else if (k == "values") ReadValuesSettings(file, chart);
    else if (k == "y_axes") ReadYAxesSettings(file, chart);
    else if (k == "legend") ReadLegendSettings(file, chart);
    else if (k == "axis_element") ReadAxisBlock(file, chart, v);
  });
}

void ReadTableDescriptionSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  TTableDescription& table = chart.Table;
  ForEachKey(file, "end_table_description", [&](std::string_view k, char* v) {
    // Decimals is a DWORD here, so the text is converted straight into the field, unlike in
    // ReadValuesSettings.
    if (k == "dec_places") vchtool::TextToCard(v, table.Decimals);
    else if (k == "date_mask") vchtool::SetText(table.DateMask, static_cast<const char*>(v));
    else if (k == "time_mask") vchtool::SetText(table.TimeMask, static_cast<const char*>(v));
    else if (k == "font") Font(chart, v, table.Font);
    else if (k == "paper_color") Colour(v, table.PaperColor);
    else if (k == "text_color") Colour(v, table.TextColor);
  });
}

void ReadColorsSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  ForEachKey(file, "end_colors", [&](std::string_view k, char* v) {
    // The same field is set by "paper_color" of the chart description. The written order puts this
    // block later, so its value is the one that stays if the two differ.
    if (k == "background_color") Colour(v, chart.Options.BackgroundColor);
    else if (k == "low_limit_color") Colour(v, chart.Grid.LowLimitColor);
    else if (k == "high_limit_color") Colour(v, chart.Grid.HighLimitColor);
  });
}

void ReadBlinkColorsSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  ForEachKey(file, "end_blink_colors", [&](std::string_view k, char* v) {
    if (k == "background_blink_color") Colour(v, chart.Options.BlinkColor);
  });
}

// The names of a set's members (";"-separated list) among the comma list.
DWORD ContentFromText(std::string_view text, const char* names) {
  DWORD set = 0;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    std::string item(text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
    const std::size_t a = item.find_first_not_of(" \t");
    item = a == std::string::npos ? "" : item.substr(a, item.find_last_not_of(" \t") - a + 1);
    // Starts outside the valid indexes as the mark for "not found": if TextToEnum leaves it alone,
    // the test below skips the item. Empty items are skipped whatever the index.
    DWORD index = vchtool::kSettingsSetNames;
    vchtool::TextToEnum(index, item.c_str(), names);
    if (index < vchtool::kSettingsSetNames && !item.empty()) set |= 1u << index;
    if (comma == std::string_view::npos) return set;
    at = comma + 1;
  }
}

}  // namespace

// Each "end_" word must match the one its reader passes to ForEachKey, otherwise that reader would
// run on past its block. A new key needs a line here and a branch in the matching reader.
void WriteViewerSettings(vchtool::CSettingsFile& file, const CDataViewerChart& chart) {
  const DWORD in = kIndent + kStep, in2 = in + kStep;
  file.WriteSet("content", chart.Content, kContentNames, kIndent);
  file.WriteEnum("viewer_mode", chart.ViewMode, kViewerModes, kIndent);
  file.WriteEnum("time_zone", chart.TimeZone, kTimeZones, kIndent);

  file.WriteBlock("chart_description", kIndent);
  file.WriteEnum("orientation", chart.Options.Orientation, kOrientations, in);
  file.WriteEnum("chart_type", chart.Options.ChartType, kChartTypes, in);
  file.WriteEnum("clustered_values", chart.Options.ClusteredValues, kClusteredModes, in);
  file.WriteEnum("axes_arrange", chart.AxisStyle.Arrange, kArrangements, in);
  file.WriteCard("axes_ratio", chart.AxesRatio, in);
  // Written from the background colour, which the "colors" block stores once more near the end.
  file.WriteColor("paper_color", chart.Options.BackgroundColor, in);
  file.WriteFont("label_font", chart.AxisStyle.LabelFont, in);
  file.WriteColor("label_color", chart.AxisStyle.LabelColor, in);
  file.WriteFont("font", chart.AxisStyle.ValueFont, in);
  file.WriteColor("text_color", chart.AxisStyle.TextColor, in);
  file.WriteBlock("grid", in);
  file.WriteBool("minor_grid", chart.Grid.MinorGrid != 0, in2);
  file.WriteColor("grid_color", chart.Grid.GridColor, in2);
  file.WriteEnum("major_line_style", chart.Grid.MajorLineStyle, kLineStyles, in2);
  file.WriteEnum("minor_line_style", chart.Grid.MinorLineStyle, kLineStyles, in2);
  file.WriteBlock("end_grid", in);
  const vchart::CTimeAxis& ta = chart.TimeAxis;
  file.WriteBlock("time_axis", in);
  file.WriteSet("content", ta.Content, kTimeContentNames, in2);
  file.WriteDuration("time_interval", ta.Interval, in2);
  file.WriteCard("grid_count", DWORD(ta.GridCount), in2);
  file.WriteItem("label", ta.Label, in2);
  file.WriteItem("date_mask", ta.DateMask, in2);
  file.WriteItem("time_mask", ta.TimeMask, in2);
  file.WriteBlock("end_time_axis", in);
  file.WriteBlock("y_axes", in);
  // The stored number is the same for both orientations; only the words differ. Position 1 is
  // written as "down" for a vertical chart and as "right" otherwise.
  file.WriteEnum("position", chart.AxisStyle.Position,
                 chart.Options.Orientation == vchart::kVertical ? kVerticalAxisPositions : kHorizontalAxisPositions, in2);
  // Without a CViewerAxisList the y_axes block holds just its position.
  if (const auto* axes = dynamic_cast<const CViewerAxisList*>(chart.Axes)) axes->WriteSettings(file, in2);
  file.WriteBlock("end_y_axes", in);
  file.WriteBlock("legend", in);
  file.WriteFont("font", chart.Legend.Font, in2);
  file.WriteColor("text_color", chart.Legend.TextColor, in2);
  file.WriteColor("paper_color", chart.Legend.PaperColor, in2);
  file.WriteBlock("end_legend", in);
  const vchart::TValuesWindow& values = chart.ValuesWindow;
  file.WriteBlock("values", in);
  // Decimals is signed in the chart but stored as an unsigned number; the reader makes the
  // opposite conversion.
  file.WriteCard("dec_places", DWORD(values.Decimals), in2);
  file.WriteItem("date_mask", values.DateMask, in2);
  file.WriteItem("time_mask", values.TimeMask, in2);
  file.WriteFont("font", values.Font, in2);
  file.WriteColor("text_color", values.TextColor, in2);
  file.WriteColor("paper_color", values.PaperColor, in2);
  file.WriteBlock("end_values", in);
  file.WriteBlock("end_chart_description", kIndent);

  const TTableDescription& table = chart.Table;
  file.WriteBlock("table_description", kIndent);
  file.WriteCard("dec_places", table.Decimals, in);
  file.WriteItem("date_mask", table.DateMask, in);
  file.WriteItem("time_mask", table.TimeMask, in);
  file.WriteFont("font", table.Font, in);
  file.WriteColor("paper_color", table.PaperColor, in);
  file.WriteColor("text_color", table.TextColor, in);
  file.WriteBlock("end_table_description", kIndent);

  // The groups write their own blocks, and a chart without a group list leaves them out. The
  // active group is stored by name after them.
  if (const vi_dlg::CViewerGroupList* groups = chart.ViewerGroups()) groups->WriteSettings(chart.Engine, file, kIndent);
  file.WriteItem("active_group", chart.ActiveGroupName, kIndent);

  const vchart::TChartTitle& title = chart.Title;
  // The whole title is written for each viewer form; with a 3D form, ReadTitleSettings picks out
  // the keys it wants.
  file.WriteBlock("title", kIndent);
  file.WriteEnum("position", title.Position, kSettingsTitlePositions, in);
  file.WriteBool("transparent", title.Transparent != 0, in);
  file.WriteBool("refresh_title", title.RefreshTitle != 0, in);
  file.WriteItem("text", title.Text, in);
  file.WriteFont("font", title.Font, in);
  file.WriteColor("text_color", title.TextColor, in);
  file.WriteItem("text_2", title.Text2, in);
  file.WriteFont("font_2", title.Font2, in);
  file.WriteColor("text_color_2", title.TextColor2, in);
  file.WriteFont("group_font", title.GroupFont, in);
  file.WriteColor("group_text_color", title.GroupTextColor, in);
  file.WriteColor("paper_color", title.PaperColor, in);
  file.WriteBool("frame", title.Frame != 0, in);
  file.WriteColor("frame_color", title.FrameColor, in);
  file.WriteBlock("end_title", kIndent);

  // The chart writes its own print setup block; on reading, "print_setup" is handed back to
  // chart.ReadPrintSetup.
  chart.WritePrintSetup(file, kIndent);

  file.WriteBlock("colors", kIndent);
  file.WriteColor("background_color", chart.Options.BackgroundColor, in);
  file.WriteColor("low_limit_color", chart.Grid.LowLimitColor, in);
  file.WriteColor("high_limit_color", chart.Grid.HighLimitColor, in);
  file.WriteBlock("end_colors", kIndent);
  file.WriteBlock("blink_colors", kIndent);
  file.WriteColor("background_blink_color", chart.Options.BlinkColor, in);
  file.WriteBlock("end_blink_colors", kIndent);
}

void ReadViewerSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart, qk_vinst::CInstrument* in) {
  // Emptied before the file is read, so the old axes are gone even when the section describes
  // none. Other fields keep their present values if their key is missing.
  if (chart.Axes != nullptr) chart.Axes->Clear();
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
  // Starts at the section's first key and runs until the file has no more. The block readers
  // called in the loop advance the same file position, so the next key fetched here is the one
  // after their block. Unknown keys are passed over.
  for (bool more = file.GetFirstKey(sizeof key - 1, key, sizeof value - 1, value); more;
       more = file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    const std::string_view k(key);
    // Replaces the whole set, so a part of the chart not named in the line is switched off.
    if (k == "content") chart.Content = ContentFromText(value, kContentNames);
    else if (k == "viewer_mode") vchtool::TextToEnum(chart.ViewMode, value, kViewerModes);
    else if (k == "time_zone") vchtool::TextToEnum(chart.TimeZone, value, kTimeZones);
    else if (k == "chart_description") ReadChartDescriptionSettings(file, chart);
    else if (k == "table_description") ReadTableDescriptionSettings(file, chart);
    else if (k == "title") ReadTitleSettings(file, chart);
    else if (k == "legend") ReadLegendSettings(file, chart);
    else if (k == "print_setup") chart.ReadPrintSetup(file);
    else if (k == "colors") ReadColorsSettings(file, chart);
    else if (k == "blink_colors") ReadBlinkColorsSettings(file, chart);
    else if (k == "data_group" && chart.ViewerGroups() != nullptr)
      chart.ViewerGroups()->ReadGroupSettings(in, chart.Engine, file, value);
    else if (k == "active_group") vchtool::SetText(chart.ActiveGroupName, static_cast<const char*>(value));
  }
}

}  // namespace vi_deviewdl
