// Readers of the chart description's grid, time_axis, values and title
// blocks in the settings file.
#include "vi_deviewdl/settings.h"

#include <string>
#include <string_view>

#include "vchtool/chtool.h"
#include "vchtool/font.h"
#include "vchtool/settings.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/readers.h"

namespace vi_deviewdl {

namespace {

constexpr DWORD kSettingsWordHigh = 255;
constexpr double kDefaultInterval = 60.0;
constexpr char kSettingsTitlePositions[] = "left;right;center";

// Every key line of the block up to its end line: f(key, value).
template <class F>
void ForEachKey(vchtool::CSettingsFile& file, std::string_view end, F f) {
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
  while (file.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    if (std::string_view(key) == end) return;
    f(std::string_view(key), value);
  }
}

bool IsTrue(const char* value) { return std::string_view(value) == "true"; }

void Colour(char* value, vgr::TColor& field) {
  DWORD c = 0;
  vchtool::TextToColor(value, c);
  field = c;
}

void Font(CDataViewerChart& chart, const char* value, vgr::HFONT& field) {
  chart.Fonts.Take(field, vchtool::TextToFont(value));
}

DWORD LineStyle(const char* value) {
  DWORD style = 0;
  vi_dlg::TextToLineStyle(kSettingsWordHigh, value, style);
  return style;
}

}  // namespace

void ReadGridSettings(vchtool::CSettingsFile& file, CDataViewerChart& chart) {
  vchart::TChartGrid& grid = chart.Grid;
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
      ta.Content = 0;
      std::string_view list(v);
      for (;;) {
        const std::size_t c = list.find(',');
        std::string item(list.substr(0, c));
        const std::size_t a = item.find_first_not_of(" \t");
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
  ForEachKey(file, "end_title", [&](std::string_view k, char* v) {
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

}  // namespace vi_deviewdl
