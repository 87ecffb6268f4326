// The 3D data viewer's section of the settings file: a save equal to its
// golden byte for byte beside another instrument's section that stays as
// it was, a second save replacing only that section, the section read
// back into a fresh model and saved again to the same text, a title with
// a line break kept on one line, the content list's parsing and the keys
// written but not read back; and a viewer without a compiler saving and
// loading nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "qk/cp1250.h"
#include "vchtool/chtool.h"
#include "vchtool/settings.h"
#include "vi_deview3d/settings.h"
#include "vi_deview3d/viewer.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/series.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

namespace fs = std::filesystem;
using qk::DWORD;

constexpr DWORD kSettingsSectionHigh = 255;
constexpr char kViewerSection[] = "dv";
constexpr char kOtherSection[] = "[other]\r\n  content = title\r\n";

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SettingsFile : public CPluginSuite {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qk_dv3d_qks_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = dir_ / "app.qks";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A model with a title holding a line break, a 3D chart type, a time
  // axis label and one Y axis.
  static void Model(CDataViewerChart& m) {
    m.ResetLists();
    m.Content = vi_deview3d::kContentTitle | vi_deview3d::kContentGrid | vi_deview3d::kContentBackSide;
    m.TimeZone = 1;
    m.Options.ChartType = vi_deview3d::kChartCylinder;
    m.Options.BackgroundColor = 0x102030;
    m.Grid.MinorGrid = 1;
    m.Grid.GridColor = 0x808080;
    m.TimeAxis.Interval = 3600;
    m.TimeAxis.GridCount = 6;
    vchtool::SetText(m.TimeAxis.Label, "Čas"_cz);
    vchtool::SetText(m.TimeAxis.Units, "h");
    vchtool::SetText(m.Title.Text, "Kotelna\r\nTlaky");
    vchtool::SetText(m.ActiveGroupName, "tlaky");
    auto* a = new vi_deviewdl::CViewerAxis;
    a->SetDefaults();
    vchtool::SetText(a->Name, "p");
    vchtool::SetText(a->Label, "Tlak");
    vchtool::SetText(a->Units, "kPa");
    a->RangeTo = 600;
    m.Axes->Append(a);
  }
  // The model saved into the file's viewer section.
  void Save(const CDataViewerChart& m) {
    vchtool::CSettingsFile f;
    ASSERT_TRUE(f.Load(path_.string().c_str()));
    if (!f.SetSection(kSettingsSectionHigh, kViewerSection)) f.CreateSection(kSettingsSectionHigh, kViewerSection);
    f.ClearSection(kSettingsSectionHigh, kViewerSection);
    f.SetSection(kSettingsSectionHigh, kViewerSection);
    vi_deview3d::WriteSettings3D(f, m);
    ASSERT_TRUE(f.Save());
  }
  void Load(CDataViewerChart& m) {
    vchtool::CSettingsFile f;
    ASSERT_TRUE(f.Load(path_.string().c_str()));
    ASSERT_TRUE(f.SetSection(kSettingsSectionHigh, kViewerSection));
    vi_deview3d::ReadSettings3D(f, m, nullptr);
  }
  fs::path dir_, path_;
};

TEST_F(SettingsFile, ASaveEqualsItsGoldenAndReadsBackToTheSameText) {
  { std::ofstream(path_, std::ios::binary) << kOtherSection; }
  CDataViewerChart m;
  Model(m);
  Save(m);
  const std::string saved = FileBytes(path_);
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "settings" / "viewer3d.qks";
  if (std::getenv("QK_UPDATE_GOLDEN") != nullptr) fs::copy_file(path_, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(saved, FileBytes(golden));
  EXPECT_EQ(saved.rfind(kOtherSection, 0), 0u) << "the other instrument's section as it was";
  EXPECT_NE(saved.find("    text = Kotelna  Tlaky\r\n"), std::string::npos) << "the title on one line";

  // Read into a fresh model and saved again: the same file.
  CDataViewerChart r;
  r.ResetLists();
  Load(r);
  EXPECT_EQ(r.Content, m.Content);
  EXPECT_EQ(r.Options.ChartType, vi_deview3d::kChartCylinder);
  EXPECT_STREQ(r.Title.Text, "Kotelna  Tlaky");
  EXPECT_STREQ(r.TimeAxis.Units, "h");
  ASSERT_NE(r.Axes->first, nullptr);
  EXPECT_EQ(r.Axes->first->next, nullptr);
  // The colours are written but not read: the fresh model's stay.
  r.Options.BackgroundColor = m.Options.BackgroundColor;
  Save(r);
  EXPECT_EQ(FileBytes(path_), saved);

  // Saving again replaces the section and nothing else.
  m.Options.ChartType = vi_deview3d::kChartCone;
  Save(m);
  const std::string again = FileBytes(path_);
  EXPECT_EQ(Occurrences(again, "[dv]"), 1u);
  EXPECT_EQ(again.rfind(kOtherSection, 0), 0u);
  EXPECT_NE(again.find("chart_type = cone"), std::string::npos);
  r.Done();
  m.Done();
}

TEST_F(SettingsFile, ContentListsAndKeysReadButNotWritten) {
  struct TCase {
    const char* line;
    DWORD content;
  } cases[] = {
      {"title, grid", vi_deview3d::kContentTitle | vi_deview3d::kContentGrid},
      {"title,,grid", vi_deview3d::kContentTitle},        // an empty item ends the list
      {"bogus, bottom_side", vi_deview3d::kContentBottomSide},  // unknown names are passed over
      {"", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.line);
    {
      std::ofstream out(path_, std::ios::binary);
      out << "[dv]\r\n  content = " << c.line << "\r\n  chart_description\r\n    chart_type = pyramid\r\n"
          << "    axes_arrange = horizontal\r\n    sloping_chart = false\r\n    paper_color = #FF\r\n"
          << "  end_chart_description\r\n  colors\r\n    background_color = #123\r\n  end_colors\r\n";
    }
    CDataViewerChart r;
    r.ResetLists();
    r.Options.ChartType = vi_deview3d::kChartBlock;
    r.slopingChart = 1;
    Load(r);
    EXPECT_EQ(r.Content, c.content);
    EXPECT_EQ(r.Options.ChartType, vi_deview3d::kChartLine) << "an unknown chart type is a line";
    EXPECT_EQ(r.AxisStyle.Arrange, 1u);
    EXPECT_EQ(r.Options.BackgroundColor, 0xFFu) << "the description's paper colour, not the colors block";
    EXPECT_EQ(r.slopingChart, 1) << "sloping_chart is not read";
    r.Done();
  }
}

TEST_F(SettingsFile, AViewerWithoutACompilerSavesAndLoadsNothing) {
  vi_deview3d::CViewer v;
  CDataViewerChart copy;
  copy.ResetLists();
  copy.Content = 0x5A;
  EXPECT_FALSE(v.SaveSettings());
  EXPECT_FALSE(v.LoadSettings(copy));
  EXPECT_EQ(copy.Content, 0x5Au);
  copy.Done();
  v.Done();
}

}  // namespace
}  // namespace vi_deview3d_test
