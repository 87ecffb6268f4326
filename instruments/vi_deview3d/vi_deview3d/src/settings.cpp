// The settings of the 3D data viewer saved to and loaded from the viewers'
// settings file (".qks" beside the application): the file's path through
// the application's file-name redirection, the instrument's section
// written in its fixed order (saving again replaces only that section),
// and the section read into a copy of the chart model that the caller
// then applies or releases.
//
// Texts go into the file on one line each: a line break inside a title or
// a label would end the value there and let the rest read back as keys,
// so each CR and LF is written as a blank.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/redirection.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "vchart/groups.h"
#include "vchtool/chtool.h"
#include "vchtool/font.h"
#include "vchtool/settings.h"
#include "vi_deview3d/settings.h"
#include "vi_deview3d/viewer.h"
#include "vi_deviewdl/series.h"
#include "vi_deviewdl/settings.h"
#include "vi_dlg/groups.h"
#include "vi_dlg/readers.h"
#include "views/vgr.h"

namespace vi_deview3d {

namespace {

// Constants and arguments called High hold the highest index, not the length, so a buffer for
// kPathHigh has kPathHigh + 1 = 260 characters and a text's length goes out as length - 1.
constexpr DWORD kPathHigh = 259;
constexpr DWORD kSectionHigh = 63;
constexpr DWORD kKeyHigh = 255;
constexpr DWORD kLogError = 1;
constexpr DWORD kMouseWait = 10;
constexpr DWORD kMouseNormal = 4;
constexpr DWORD kLevel1 = 2;
constexpr DWORD kLevel2 = 4;
constexpr DWORD kLevel3 = 6;
constexpr char kSettingsExtension[] = "qks";
// A name's position is the number of its bit in Content, counted from 0: "title" is bit 0, "grid"
// bit 4, "bottom_side" bit 8. WriteSettings3D and ReadContent share this list, so a new name
// belongs at the end; one put between would shift the bits behind it.
constexpr char kContent3DNames[] = "title;x_axis;y_axis;values;grid;limits;back_side;left_side;bottom_side";
// The position is the ChartType value itself, so the order here has to follow the chart type
// constants.
constexpr char kChart3DTypes[] = "line;line_3d;block;cylinder;cone";
constexpr char kZoneNames[] = "locale;utc";
// The grid's line style: the 3D chart draws its grid in full lines.
constexpr char kGridLineStyle[] = "full";

const char* NoSettingsRecord() { return "Načítání nastavení - nenalezen záznam o přístroji."_cz; }

// The text with each CR and LF as a blank.
std::string OneLine(const char* text) {
  // A std::string may not be built from a null pointer, so a missing text becomes an empty one.
  std::string s = text != nullptr ? text : "";
  // The replacement is one for one: "A", CR, LF, "B" becomes "A", two blanks, "B", and the length
  // stays.
  std::replace(s.begin(), s.end(), '\r', ' ');
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

void WriteText(vchtool::CSettingsFile& file, const char* key, const char* text, DWORD level) {
  file.WriteItem(key, OneLine(text).c_str(), level);
}

// The redirection answers in the system's Windows form ("\\dir\\name");
// the settings file opens native paths.
std::string SettingsFilePath(CViewer& viewer, bool saving) {
  // An empty result means that there is no path; SaveSettings and LoadSettings both test for it
  // before they open anything.
  qk_comp::CCompiler* compiler = viewer.PCompiler;
  if (compiler == nullptr) return "";
  char path[kPathHigh + 1] = {};
  compiler->GetFilePath(kPathHigh, path);
  if (path[0] == 0) return "";
  // sizeof counts the closing zero, so for "qks" it is 4 and 4 - 2 = 2 is the index of the last
  // letter.
  rtbase::PathSetExt(kPathHigh, path, sizeof kSettingsExtension - 2, kSettingsExtension);
  char dir[kPathHigh + 1] = {}, name[kPathHigh + 1] = {};
  rtbase::PathSplitName(kPathHigh, path, kPathHigh, dir, kPathHigh, name);
  char redirected[kPathHigh + 1] = {};
  // The path beside the application is the fallback when there is no redirection, when it finds
  // nothing or when it answers with an empty text.
  std::string out = path;
  if (viewer.PRed != nullptr) {
    const DWORD nameHigh = DWORD(std::strlen(name)) - 1;
    // Saving and loading ask the redirection in different ways, but both hand it the bare file
    // name without the directory.
    const bool found = saving ? viewer.PRed->Resolve(nameHigh, name, kPathHigh, redirected) != 0
                              : viewer.PRed->GetFullPath(nameHigh, name, kPathHigh, redirected) != 0;
    if (found && redirected[0] != 0) out = redirected;
  }
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace

// Writes into the section the file is set to and chooses none itself. Each block needs its "end_"
// line, because a reader such as ReadChartDescription goes on until it meets that key. The level
// grows by one step inside a block and returns with its end line.
void WriteSettings3D(vchtool::CSettingsFile& file, const CDataViewerChart& c) {
  file.WriteSet("content", c.Content, kContent3DNames, kLevel1);
  // Any value other than 0 is written as "utc"; ReadSettings3D mirrors this by taking everything
  // but "locale" as 1.
  file.WriteEnum("time_zone", c.TimeZone != 0 ? 1 : 0, kZoneNames, kLevel1);
  file.WriteBlock("chart_description", kLevel1);
  file.WriteEnum("chart_type", c.Options.ChartType, kChart3DTypes, kLevel2);
  file.WriteBool("sloping_chart", c.slopingChart != 0, kLevel2);
  file.WriteFont("font", c.AxisStyle.ValueFont, kLevel2);
  file.WriteColor("text_color", c.AxisStyle.TextColor, kLevel2);
  file.WriteBlock("grid", kLevel2);
  file.WriteBool("minor_grid", c.Grid.MinorGrid != 0, kLevel3);
  file.WriteColor("grid_color", c.Grid.GridColor, kLevel3);
  file.WriteItem("line_style", kGridLineStyle, kLevel3);
  file.WriteBlock("end_grid", kLevel2);
  const vchart::CTimeAxis& ta = c.TimeAxis;
  file.WriteBlock("time_axis", kLevel2);
  file.WriteDuration("time_interval", ta.Interval, kLevel3);
  file.WriteCard("grid_count", DWORD(ta.GridCount), kLevel3);
  WriteText(file, "label", ta.Label, kLevel3);
  WriteText(file, "units", ta.Units, kLevel3);
  file.WriteBlock("end_time_axis", kLevel2);
  // The cast gives null both for a missing list and for a list of another type; no axis lines are
  // written then.
  if (const auto* axes = dynamic_cast<const vi_deviewdl::CViewerAxisList*>(c.Axes)) axes->WriteSettings(file, kLevel2);
  const vchart::TValuesWindow& values = c.ValuesWindow;
  file.WriteBlock("values", kLevel2);
  file.WriteCard("dec_places", DWORD(values.Decimals), kLevel3);
  file.WriteFont("font", values.Font, kLevel3);
  file.WriteColor("text_color", values.TextColor, kLevel3);
  file.WriteColor("paper_color", values.PaperColor, kLevel3);
  file.WriteBlock("end_values", kLevel2);
  file.WriteBlock("end_chart_description", kLevel1);
  if (const vi_dlg::CViewerGroupList* groups = c.ViewerGroups()) groups->WriteSettings(c.Engine, file, kLevel1);
  // The active group is kept by name, not by number. LoadSettings looks the number up again once
  // the groups have been read.
  WriteText(file, "active_group", c.ActiveGroupName, kLevel1);
  const vchart::TChartTitle& title = c.Title;
  file.WriteBlock("title", kLevel1);
  WriteText(file, "text", title.Text, kLevel2);
  file.WriteFont("font", title.Font, kLevel2);
  file.WriteColor("text_color", title.TextColor, kLevel2);
  file.WriteFont("group_font", title.GroupFont, kLevel2);
  file.WriteColor("group_text_color", title.GroupTextColor, kLevel2);
  file.WriteBool("transparent", title.Transparent != 0, kLevel2);
  file.WriteBool("refresh_title", title.RefreshTitle != 0, kLevel2);
  file.WriteColor("paper_color", title.PaperColor, kLevel2);
  file.WriteBool("frame", title.Frame != 0, kLevel2);
  file.WriteColor("frame_color", title.FrameColor, kLevel2);
  file.WriteBlock("end_title", kLevel1);
  file.WriteBlock("colors", kLevel1);
  file.WriteColor("background_color", c.Options.BackgroundColor, kLevel2);
  file.WriteColor("low_limit_color", c.Grid.LowLimitColor, kLevel2);
  file.WriteColor("high_limit_color", c.Grid.HighLimitColor, kLevel2);
  file.WriteBlock("end_colors", kLevel1);
  file.WriteBlock("blink_colors", kLevel1);
  file.WriteColor("background_blink_color", c.Options.BlinkColor, kLevel2);
  file.WriteBlock("end_blink_colors", kLevel1);
}

namespace {

bool IsKey(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

// The colour starts at 0, so the result is defined even if the conversion stores nothing.
DWORD ColourOf(char* text) {
  DWORD c = 0;
  vchtool::TextToColor(text, c);
  return c;
}

// Reads on from the line after "chart_description" up to its end key or the end of the keys. The
// nested readers get the same file object and so move the same reading position. Unknown keys are
// passed over, and a key that does not occur leaves the copy's value as it was.
void ReadChartDescription(vchtool::CSettingsFile& file, CDataViewerChart& copy) {
  char end[kKeyHigh + 1] = {};
  // The end key is built from the block's name and must equal the "end_chart_description" that
  // WriteSettings3D puts there.
  vi_dlg::MakeEndKeyword(sizeof "chart_description" - 2, "chart_description", kKeyHigh, end);
  char key[vchtool::kSettingsKeyChars + 1] = {};
  char v[vchtool::kSettingsValueChars + 1] = {};
  while (file.GetNextKey(sizeof key - 1, key, sizeof v - 1, v) && !IsKey(key, end)) {
    if (IsKey(key, "chart_type")) {
      // The type is set beforehand so that a name outside the list gives a line chart instead of
      // keeping the copy's former type.
      DWORD type = kChartLine;
      vchtool::TextToEnum(type, v, kChart3DTypes);
      copy.Options.ChartType = type;
    } else if (IsKey(key, "axes_arrange")) {
      // Only the exact word "horizontal" gives 1; every other value gives 0.
      copy.AxisStyle.Arrange = IsKey(v, "horizontal") ? 1 : 0;
    } else if (IsKey(key, "paper_color")) {
      copy.Options.BackgroundColor = ColourOf(v);
    } else if (IsKey(key, "label_font")) {
      copy.Fonts.Take(copy.AxisStyle.LabelFont, vchtool::TextToFont(v));
    } else if (IsKey(key, "label_color")) {
      copy.AxisStyle.LabelColor = ColourOf(v);
    } else if (IsKey(key, "font")) {
      copy.Fonts.Take(copy.AxisStyle.ValueFont, vchtool::TextToFont(v));
    } else if (IsKey(key, "text_color")) {
      copy.AxisStyle.TextColor = ColourOf(v);
    } else if (IsKey(key, "grid")) {
      vi_deviewdl::ReadGridSettings(file, copy);
    } else if (IsKey(key, "time_axis")) {
      vi_deviewdl::ReadTimeAxisSettings(file, copy);
    } else if (IsKey(key, "values")) {
      vi_deviewdl::ReadValuesSettings(file, copy);
    } else if (IsKey(key, "axis_element")) {
      // The value of the "axis_element" line goes along, as the axis list reads the rest of the
      // element from the file itself.
      if (auto* axes = dynamic_cast<vi_deviewdl::CViewerAxisList*>(copy.Axes)) axes->ReadAxisSettings(file, v);
    }
  }
}

// The members named in a list separated by ","; the list ends at the
// first empty item, unknown names are passed over.
void ReadContent(const char* value, CDataViewerChart& copy) {
  // The set is rebuilt from nothing, so a name that is not listed is switched off and an empty
  // value leaves 0.
  copy.Content = 0;
  std::string rest = value;
  while (true) {
    const std::size_t comma = rest.find(',');
    // Without a comma the position is npos and substr takes the whole rest, which makes the last
    // item need no special case.
    std::string item = rest.substr(0, comma);
    // For an item of blanks alone the search gives npos and the erase empties it; in the next line
    // npos + 1 wraps to 0, which is harmless on an empty string.
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (item.empty()) return;
    constexpr DWORD kUnknown = 0xFFFFFFFF;
    DWORD member = kUnknown;
    vchtool::TextToEnum(member, item.c_str(), kContent3DNames);
    // "title, grid" sets bits 0 and 4, so Content becomes 0x11. The preset kUnknown tells an
    // unknown name from member 0.
    if (member != kUnknown) copy.Content |= 1u << member;
    if (comma == std::string::npos) return;
    rest.erase(0, comma + 1);
  }
}

}  // namespace

// The file must already be set to the instrument's section, as LoadSettings does. Keys may come in
// any order at this level, since each is recognised by its name.
void ReadSettings3D(vchtool::CSettingsFile& file, CDataViewerChart& copy, qk_vinst::CInstrument* instrument) {
  // The axes are emptied first so that those of the file replace the copy's axes instead of
  // joining them.
  if (copy.Axes != nullptr) copy.Axes->DisposeList();
  char key[vchtool::kSettingsKeyChars + 1] = {};
  char v[vchtool::kSettingsValueChars + 1] = {};
  for (bool more = file.GetFirstKey(sizeof key - 1, key, sizeof v - 1, v); more;
       more = file.GetNextKey(sizeof key - 1, key, sizeof v - 1, v)) {
    if (IsKey(key, "content")) {
      ReadContent(v, copy);
    } else if (IsKey(key, "time_zone")) {
      copy.TimeZone = IsKey(v, "locale") ? 0 : 1;
    } else if (IsKey(key, "chart_description")) {
      ReadChartDescription(file, copy);
    } else if (IsKey(key, "title")) {
      vi_deviewdl::ReadTitleSettings(file, copy);
    } else if (IsKey(key, "data_group")) {
      auto* groups = copy.ViewerGroups();
      // A group is read for a given instrument, so without one, or without a group list, the
      // reader is not called.
      if (groups != nullptr && instrument != nullptr) groups->ReadGroupSettings(instrument, copy.Engine, file, v);
    } else if (IsKey(key, "active_group")) {
      // The name keeps its terminator whatever the file holds.
      rtbase::StrCopyCut(copy.ActiveGroupName, v);
    }
  }
}

bool CViewer::SaveSettings() {
  if (PCompiler == nullptr) return false;
  // The early return comes before the wait cursor is set; from here on there is a single way out,
  // which puts the normal cursor back.
  vgr::SetStockMouse(kMouseWait);
  const std::string path = SettingsFilePath(*this, true);
  vchtool::CSettingsFile file;
  bool loaded = !path.empty() && file.Load(path.c_str());
  if (!loaded && !path.empty()) {
    // A file that cannot be loaded is created and closed at once, so that the second Load can open
    // it. If that fails as well, nothing is written.
    const rtbase::HFILE h = rtbase::FileCreate(DWORD(path.size()) - 1, path.c_str(), 0);
    if (h != rtbase::INVALID_FILE) rtbase::FileClose(h);
    loaded = file.Load(path.c_str());
  }
  if (loaded) {
    char section[kSectionHigh + 1] = {};
    // The name is cut to 63 characters here and in LoadSettings alike, so a long instrument name
    // still leads both to the same section.
    rtbase::StrCopyCut(section, Name.Text, sizeof Name.Text);
    if (!file.SetSection(kSectionHigh, section)) file.CreateSection(kSectionHigh, section);
    // Clearing removes the keys of the previous save, which would otherwise stand beside the new
    // ones. The section is then selected once more, because WriteSettings3D writes to wherever the
    // file is set.
    file.ClearSection(kSectionHigh, section);
    file.SetSection(kSectionHigh, section);
    WriteSettings3D(file, chart);
    file.Save();
  }
  vgr::SetStockMouse(kMouseNormal);
  return true;
}

// Works only on the caller's copy and leaves the viewer's own chart alone; the result tells the
// caller whether a section was read into it.
bool CViewer::LoadSettings(CDataViewerChart& copy) {
  if (PCompiler == nullptr) return false;
  vgr::SetStockMouse(kMouseWait);
  const std::string path = SettingsFilePath(*this, false);
  vchtool::CSettingsFile file;
  char section[kSectionHigh + 1] = {};
  rtbase::StrCopyCut(section, Name.Text, sizeof Name.Text);
  // The order of the conditions matters: a section can be looked for only in a file that has been
  // loaded, and a file only at a path that is not empty.
  const bool found = !path.empty() && file.Load(path.c_str()) && file.SetSection(kSectionHigh, section);
  if (found) {
    ReadSettings3D(file, copy, this);
  } else {
    const std::string message = std::string(section) + ": " + NoSettingsRecord();
    AddLogMessage(kLogError, true, DWORD(message.size()) - 1, message.c_str());
  }
  // This has to follow the reading, since the name and the groups may stand in either order in the
  // file. A name that is not found, or a number of 0, keeps the copy's former ActiveGroup.
  if (copy.Groups != nullptr) {
    DWORD number = 0;
    if (copy.Groups->FindNumber(copy.ActiveGroupName, number) && number != 0) copy.ActiveGroup = number;
  }
  vgr::SetStockMouse(kMouseNormal);
  return found;
}

}  // namespace vi_deview3d
