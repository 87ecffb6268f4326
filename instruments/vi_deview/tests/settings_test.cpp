// The viewers' settings files: a section written in the writers' order
// against its golden (8-bit and UTF-16), read back; the line rules of
// reading and saving; the value forms; a failed save keeping the old file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "chart_views.h"
#include "qk/cp1250.h"
#include "vchtool/chtool.h"
#include "vchtool/font.h"
#include "vchtool/settings.h"
#include "vchart/defaults.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/settings.h"
#include "w32/codepage.h"

namespace fs = std::filesystem;

namespace {

using namespace vchtool;

const fs::path kData = fs::path(QK_TEST_DATA_DIR) / "settings";

// The golden file's bytes (written anew from the output with
// QK_UPDATE_GOLDEN=1).
std::string Golden(const std::string& name, const fs::path& output) {
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  if (u != nullptr && std::string(u) == "1") fs::copy_file(output, kData / name, fs::copy_options::overwrite_existing);
  std::ifstream in(kData / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Wide(const std::string& cp1250, bool mark) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (char16_t c : w32::Cp1250ToUtf16(cp1250)) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

using Keys = std::vector<std::pair<std::string, std::string>>;

Keys SectionKeys(CSettingsFile& f, const char* section) {
  Keys keys;
  if (!f.SetSection(kTextHigh, section)) return keys;
  char name[81], value[257];
  for (bool ok = f.GetFirstKey(80, name, 256, value); ok; ok = f.GetNextKey(80, name, 256, value))
    keys.emplace_back(name, value);
  return keys;
}

class SettingsFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("qk_settings_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ::chmod(dir_.c_str(), 0755);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// The writers' calling order: load (or create the empty file and load
// it), select and clear the section, write in file order, save.
void WriteViewerSection(CSettingsFile& f, const std::string& path) {
  if (!f.Load(path.c_str())) {
    f.Done();
    Put(path, "");
    ASSERT_TRUE(f.Load(path.c_str()));
  }
  ASSERT_TRUE(f.CreateSection(kTextHigh, "DataViewer1"));
  ASSERT_TRUE(f.ClearSection(kTextHigh, "DataViewer1"));
  f.WriteEnum("viewer_mode", 1, "chart;table", 2);
  f.WriteSet("content", 0x5, "title;legend;tool_bar;scroll_bar;x_axis;y_axis;values;grid;limits", 2);
  f.WriteSet("tool_content", 0, "change_group;change_mode", 2);  // empty: no line
  f.WriteBool("blink", true, 2);
  f.WriteBlock("chart_description", 2);
  f.WriteItem("title", "Teplota kotle č. 2"_cz, 4);
  f.WriteCard("axes_ratio", 30, 4);
  f.WriteColor("line_color", 0xFF00, 4);
  f.WriteColor("paper_color", 0, 4);
  f.WriteReal("minimum", -12.5, 4);
  f.WriteReal("pi", 3.14159265358979312, 4);
  f.WriteDuration("history", 5400, 4);
  f.WriteDuration("short", 0.5, 4);
  vgr::TFontInfoEx info;
  info.Height = -vgr::MulDiv(10, vgr::GetResolution(), 72);
  info.Weight = vgr::fwBold;
  std::snprintf(info.FaceName, sizeof info.FaceName, "Arial");
  vgr::HFONT font = vgr::GetFontEx(info);
  f.WriteFont("title_font", font, 4);
  f.WriteFont("none_font", nullptr, 4);  // unknown: no line
  vgr::ReleaseFont(font);
  f.WriteBlock("deep", 16);
  f.WriteItem("deeper", "x", 18);
  f.WriteBlock("end_chart_description", 2);
  ASSERT_TRUE(f.Save());
  f.Done();
}

TEST_F(SettingsFile, SectionEqualsItsGoldenAndReadsBack) {
  const std::string path = (dir_ / "app.qks").string();
  Put(path, "[Trend]\r\n  keep = 1\r\n");
  CSettingsFile f;
  WriteViewerSection(f, path);
  EXPECT_EQ(Bytes(path), Golden("viewer.qks", path));

  // A missing file is created by the first save.
  const std::string fresh = (dir_ / "fresh.qks").string();
  CSettingsFile g;
  WriteViewerSection(g, fresh);
  EXPECT_EQ(Bytes(fresh), Bytes(kData / "viewer.qks").substr(std::string("[Trend]\r\n  keep = 1\r\n\r\n").size()));

  CSettingsFile r;
  ASSERT_TRUE(r.Load(path.c_str()));
  const Keys want = {{"viewer_mode", "table"},
                     {"content", "title,tool_bar"},
                     {"blink", "true"},
                     {"chart_description", "chart_description"},
                     {"title", "Teplota kotle č. 2"_cz},
                     {"axes_ratio", "30"},
                     {"line_color", "#FF00"},
                     {"paper_color", "#0"},
                     {"minimum", "-12.5"},
                     {"pi", "3.1415926535898"},
                     {"history", "1h, 30m"},
                     {"short", ""},
                     {"title_font", "'Arial', 10, bold"},
                     {"deep", "deep"},
                     {"deeper", "x"},
                     {"end_chart_description", "end_chart_description"}};
  EXPECT_EQ(SectionKeys(r, "DataViewer1"), want);
  EXPECT_EQ(SectionKeys(r, "Trend"), (Keys{{"keep", "1"}}));

  // The values read back through the readers.
  DWORD index = 0;
  TextToEnum(index, "table", "chart; table");
  EXPECT_EQ(index, 1u);
  bool blink = false;
  TextToBool("true", blink);
  EXPECT_TRUE(blink);
  char color[] = "#FF00";
  DWORD c = 0;
  TextToColor(color, c);
  EXPECT_EQ(c, 0xFF00u);
  double pi = 0, history = 0;
  TextToReal("3.1415926535898", pi);
  EXPECT_DOUBLE_EQ(pi, 3.1415926535898);
  TextToDuration("1h, 30m", 60, history);
  EXPECT_EQ(history, 5400);
  vgr::HFONT back = TextToFont("'Arial', 10, bold");
  vgr::TFontInfoEx bi;
  ASSERT_TRUE(vgr::GetFontInfoEx(back, bi));
  EXPECT_EQ(bi.Weight, vgr::fwBold);
  vgr::ReleaseFont(back);
}

TEST_F(SettingsFile, WideTwinEqualsItsGoldenAndReadsBack) {
  const fs::path path = dir_ / "app.qks";
  Put(path, "[Trend]\r\n  keep = 1\r\n");
  CSettingsFileW f;
  const std::u16string name = path.u16string();
  ASSERT_TRUE(f.Load(name.c_str()));
  EXPECT_FALSE(f.saveUnicode);
  ASSERT_TRUE(f.CreateSection(kTextHigh, u"DataViewer1"));
  f.WriteItem(u"title", u"Teplota kotle č. 2", 2);
  f.WriteBlock(u"axis", 2);
  f.WriteItem(u"name", u"Osa ř", 20);
  f.WriteBlock(u"end_axis", 2);
  EXPECT_TRUE(f.saveUnicode);
  ASSERT_TRUE(f.Save());
  f.Done();
  EXPECT_EQ(Bytes(path), Golden("viewer_w.qks", path));

  CSettingsFileW r;
  ASSERT_TRUE(r.Load(name.c_str()));
  EXPECT_TRUE(r.unicodeFile);
  ASSERT_TRUE(r.SetSection(kTextHigh, u"DataViewer1"));
  char16_t k[81], v[257];
  ASSERT_TRUE(r.GetFirstKey(80, k, 256, v));
  EXPECT_EQ(std::u16string(v), u"Teplota kotle č. 2");
  ASSERT_TRUE(r.GetNextKey(80, k, 256, v));
  EXPECT_EQ(std::u16string(k), u"axis");
  EXPECT_EQ(std::u16string(v), u"");
  ASSERT_TRUE(r.GetNextKey(80, k, 256, v));
  EXPECT_EQ(std::u16string(v), u"Osa ř");

  // The 8-bit scanner reads the same file, turned into code page 1250.
  CSettingsFile n;
  ASSERT_TRUE(n.Load(path.string().c_str()));
  EXPECT_EQ(SectionKeys(n, "DataViewer1")[0].second, "Teplota kotle č. 2"_cz);
}

// The line rules of reading and saving, as a file is edited by hand and
// saved again.
TEST_F(SettingsFile, LinesReadAndSavedAgain) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;  // after one WriteItem("z", "3", 2) into section A
  } cases[] = {
      {"block lines get their key as value", "[A]\r\n  data_group\r\n  end_data_group\r\n",
       "[A]\r\n  data_group = data_group\r\n  end_data_group = end_data_group\r\n  z = 3\r\n"},
      {"two sections, writes before the next one", "[A]\nx=1\n[B]\ny = 2\n",
       "[A]\r\nx = 1\r\n  z = 3\r\n\r\n[B]\r\ny = 2\r\n"},
      {"empty lines, blanks, ^Z and a section without ]", "\r\n\r\n[A]\r\n   \r\n\tk\t=\tv \r\n[C\r\nq = 1\x1Aw = 2",
       "[A]\r\nk = v\r\nq = 1\r\nw = 2\r\n  z = 3\r\n"},
      {"indentation 16 written, 18 not", "[A]\r\n" + std::string(16, ' ') + "a = 1\r\n" + std::string(18, ' ') +
                                             "b = 2\r\n",
       "[A]\r\n" + std::string(16, ' ') + "a = 1\r\nb = 2\r\n  z = 3\r\n"},
      {"only the first = splits", "[A]\r\nf = a=b\r\n=v\r\n", "[A]\r\nf = a=b\r\n = v\r\n  z = 3\r\n"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir_ / "edit.qks").string();
    Put(path, c.in);
    CSettingsFile f;
    ASSERT_TRUE(f.Load(path.c_str())) << c.what;
    ASSERT_TRUE(f.SetSection(kTextHigh, "A")) << c.what;
    f.WriteItem("z", "3", 2);
    ASSERT_TRUE(f.Save()) << c.what;
    EXPECT_EQ(Bytes(path), c.out) << c.what;
  }
}

// A line longer than the old 256-character cut: key and value whole up to
// their capacities, and the rest of a line never a line of its own.
TEST_F(SettingsFile, LongLinesReadWhole) {
  const std::string key(60, 'k'), value(220, 'v');
  const std::string longKey(100, 'K'), longValue(300, 'V');
  const std::string path = (dir_ / "long.qks").string();
  Put(path, "[A]\r\n" + std::string(20, ' ') + key + " = " + value + "\r\n" + longKey + " = " + longValue + "\r\n");
  CSettingsFile f;
  ASSERT_TRUE(f.Load(path.c_str()));
  EXPECT_EQ(f.lines.count, 3u);
  const Keys keys = SectionKeys(f, "A");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], std::make_pair(key, value));
  EXPECT_EQ(keys[1], std::make_pair(std::string(79, 'K'), std::string(255, 'V')));
  // Written lines are cut the same way.
  f.WriteItem(longKey.c_str(), longValue.c_str(), 2);
  EXPECT_EQ(SectionKeys(f, "A")[2], std::make_pair(std::string(79, 'K'), std::string(255, 'V')));
}

TEST_F(SettingsFile, EncodingsAndEmptyFiles) {
  const std::string text = "[A]\r\n  title = Čerpadlo\r\n"_cz;
  for (bool mark : {true, false}) {
    const std::string path = (dir_ / "w.qks").string();
    Put(path, Wide(text, mark));
    CSettingsFile f;
    ASSERT_TRUE(f.Load(path.c_str())) << mark;
    EXPECT_EQ(SectionKeys(f, "A"), (Keys{{"title", "Čerpadlo"_cz}})) << mark;
    CSettingsFileW w;
    ASSERT_TRUE(w.Load(fs::path(path).u16string().c_str())) << mark;
    EXPECT_TRUE(w.unicodeFile) << mark;
  }
  // An 8-bit file read by the twin and changed through the base's setter
  // stays 8-bit.
  const std::string path = (dir_ / "a.qks").string();
  Put(path, text);
  CSettingsFileW w;
  ASSERT_TRUE(w.Load(fs::path(path).u16string().c_str()));
  EXPECT_FALSE(w.saveUnicode);

  const std::string empty = (dir_ / "empty.qks").string();
  Put(empty, "");
  CSettingsFile e;
  EXPECT_TRUE(e.Load(empty.c_str()));
  EXPECT_EQ(e.lines.count, 0u);
  // Without a section writes do nothing.
  e.WriteItem("a", "1", 2);
  EXPECT_FALSE(e.modified);
  EXPECT_EQ(e.lines.count, 0u);
  Put(empty, "\r\n  \r\n[broken\r\n");
  EXPECT_FALSE(e.Load(empty.c_str()));
  EXPECT_FALSE(e.Load((dir_ / "missing.qks").string().c_str()));
  // Not modified: Save answers true and writes nothing.
  EXPECT_TRUE(e.Save());
  EXPECT_FALSE(fs::exists(dir_ / "missing.qks"));
}

TEST_F(SettingsFile, ValueForms) {
  struct Color {
    const char* text;
    DWORD color;
  } colors[] = {{"#FF", 255}, {"255", 255}, {"#FG", 0xFFFFFFFF}, {"#", 0xFFFFFFFF},
                {"", 0xFFFFFFFF}, {"#1FFFFFFFF", 0xFFFFFFFF}, {"#0", 0}, {"-1", 0xFFFFFFFF}};
  for (const Color& c : colors) {
    char text[16];
    std::snprintf(text, sizeof text, "%s", c.text);
    DWORD v = 7;
    TextToColor(text, v);
    EXPECT_EQ(v, c.color) << c.text;
    if (c.text[0] == '#') {
      EXPECT_STREQ(text, c.text + 1) << "the caller's text loses its #";
    }
  }
  bool flag = true;
  TextToBool("True", flag);
  EXPECT_FALSE(flag);
  DWORD card = 5;
  TextToCard("12x", card);
  EXPECT_EQ(card, 5u);
  TextToCard("4294967295", card);
  EXPECT_EQ(card, 4294967295u);
  INT i = 5;
  TextToInt("-7", i);
  EXPECT_EQ(i, -7);
  TextToInt("3000000000", i);
  EXPECT_EQ(i, -7);
  double real = 1;
  TextToReal("x", real);
  EXPECT_EQ(real, 1);
  double d = 0;
  TextToDuration("0s", 30, d);
  EXPECT_EQ(d, 30);
  TextToDuration("2m", 30, d);
  EXPECT_EQ(d, 120);
  DWORD e = 9;
  TextToEnum(e, "CHART", "chart;table");
  EXPECT_EQ(e, 9u);
  TextToEnum(e, "table", ";;chart;;table;");
  EXPECT_EQ(e, 1u);

  char text[64];
  const char* names = "title;legend;tool_bar;scroll_bar;x_axis;y_axis;values;grid;limits";
  EXPECT_TRUE(CSettingsFile::SetToText(0x5, names, sizeof text - 1, text));
  EXPECT_STREQ(text, "title,tool_bar");
  EXPECT_FALSE(CSettingsFile::SetToText(0x200, names, sizeof text - 1, text));
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(CSettingsFile::EnumToText(5, "chart;table", sizeof text - 1, text));
  EXPECT_STREQ(text, "chart");
  EXPECT_FALSE(CSettingsFile::EnumToText(0, "", sizeof text - 1, text));
  // Only the first 32 names count for a set.
  std::string many;
  for (int k = 0; k < 40; ++k) many += "n" + std::to_string(k) + ";";
  EXPECT_TRUE(CSettingsFile::SetToText(0x80000001u, many.c_str(), sizeof text - 1, text));
  EXPECT_STREQ(text, "n0,n31");
}

// A save that cannot write leaves the old file as it was and keeps the
// lines, so a later save writes them.
TEST_F(SettingsFile, AFailedSaveKeepsTheOldFile) {
  const std::string path = (dir_ / "app.qks").string();
  const std::string old = "[A]\r\n  x = 1\r\n";
  Put(path, old);
  CSettingsFile f;
  ASSERT_TRUE(f.Load(path.c_str()));
  ASSERT_TRUE(f.SetSection(kTextHigh, "A"));
  f.WriteItem("y", "2", 2);
  const bool root = ::geteuid() == 0;
  if (root)
    fs::create_directory(path + ".$$$");  // the temporary name taken
  else
    ::chmod(dir_.c_str(), 0555);
  EXPECT_FALSE(f.Save());
  EXPECT_EQ(Bytes(path), old);
  EXPECT_TRUE(f.modified);
  ::chmod(dir_.c_str(), 0755);
  if (root) fs::remove(path + ".$$$");
  EXPECT_TRUE(f.Save());
  EXPECT_EQ(Bytes(path), "[A]\r\n  x = 1\r\n  y = 2\r\n");
  EXPECT_FALSE(fs::exists(path + ".$$$"));
}

// The data viewer's section read into a chart model: the content set
// from its names alone, the Y axes' position by either orientation's
// words, the description's paper colour into the background, the groups'
// active name kept when the section names none, unknown keys passed over.
TEST_F(SettingsFile, TheDataViewersSectionReadIntoAChart) {
  const std::string path = (dir_ / "app.qks").string();
  Put(path,
      "[dv]\r\n"
      "  content = title, grid\r\n"
      "  viewer_mode = table\r\n"
      "  unknown = 5\r\n"
      "  chart_description\r\n"
      "    chart_type = stairs\r\n"
      "    paper_color = #102030\r\n"
      "    y_axes\r\n"
      "      position = right\r\n"
      "    end_y_axes\r\n"
      "  end_chart_description\r\n"
      "  colors\r\n"
      "    low_limit_color = #FF\r\n"
      "  end_colors\r\n");
  // The data viewer's lists set the library's default time content: the
  // other tests keep theirs.
  const DWORD timeContent = vchart::Defaults.TimeContent;
  CDataViewerChart chart;
  chart.ResetLists();
  vchtool::SetText(chart.ActiveGroupName, "kotle");
  chart.Options.PaperColor = 0x445566;
  CSettingsFile f;
  ASSERT_TRUE(f.Load(path.c_str()));
  ASSERT_TRUE(f.SetSection(kTextHigh, "dv"));
  vi_deviewdl::ReadViewerSettings(f, chart, nullptr);
  EXPECT_EQ(chart.Content, vchart::kContentTitle | vchart::kContentGrid) << "bits 0 and 7, the others cleared";
  EXPECT_EQ(chart.ViewMode, 1u);
  EXPECT_EQ(chart.Options.ChartType, 3u);
  EXPECT_EQ(DWORD(chart.Options.BackgroundColor), 0x102030u);
  EXPECT_EQ(DWORD(chart.Options.PaperColor), 0x445566u) << "the plot's own paper colour is not in the file";
  EXPECT_EQ(chart.AxisStyle.Position, 1u);
  EXPECT_EQ(DWORD(chart.Grid.LowLimitColor), 0xFFu);
  EXPECT_STREQ(chart.ActiveGroupName, "kotle");
  chart.Done();
  vchart::Defaults.TimeContent = timeContent;
}

}  // namespace
