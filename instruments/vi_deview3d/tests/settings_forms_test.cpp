// The 3D form of the settings file's group and Y-axis blocks: a model's
// blocks written equal their golden section byte for byte and read back
// equal; item lines of five fields, the automatic colour written as
// "#FFFFFFFF" and read back as -1, the six fields of a data viewer's
// file read with its axis name left out, an index outside its array
// logged and skipped; and the title block of the 3D form.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "qk/cp1250.h"
#include "section_compiler.h"
#include "vchart/groups.h"
#include "vchtool/chtool.h"
#include "vchtool/settings.h"
#include "vi_deview3d/library.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/settings.h"
#include "viewer_host.h"
#include "w32/codepage.h"

namespace vi_deview3d_test {
namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using qk::INT;

// The section is looked up by this pair. Files written by hand in the tests carry just the name in
// brackets, "[Viewer3D]", and SetSection finds them with the same pair.
constexpr DWORD kSectionHigh = 255;
constexpr char kSection[] = "Viewer3D";

// An instrument that keeps the messages of its log.
class CLogInstrument : public qk_vinst::CInstrument {
 public:
  // Kept as UTF-8 while the messages arrive in code page 1250, so a test can compare an entry with
  // a plain literal of this source.
  std::vector<std::string> Log;
  void AddLogMessage(DWORD, bool, DWORD, const char* text) override { Log.push_back(w32::Cp1250ToUtf8(text)); }
};

// Binary mode keeps the CR LF pairs, which the golden comparison is meant to cover. A file that
// cannot be opened gives an empty string, so a lost golden shows up as a difference and not as an
// exception.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The elements the entries name: Tanks.Tank1 and the array levels[1..10].
const char kData[] =
    "data\nvar Tanks;\n  Tank1 : real;\nend_var;\nvar\n  levels : array[1..10] of real;\nend_var;\nend_data;\n";

// Each test starts with the 3D form installed, the declarations of kData compiled and an empty
// directory of its own. The tests differ in whether they write the section through the model or as
// literal text.
class SettingsForms : public CPluginSuite {
 protected:
  void SetUp() override {
    // The form is state outside the fixture that the shared group, axis and title code works
    // under, so it is installed before any model is written or read, and TearDown removes it again
    // for the tests that follow in the same process.
    vi_deview3d::InstallViewerForm();
    ASSERT_TRUE(engine_.Compile(kData, true)) << engine_.FirstMessage();
    // The process id keeps test runs in parallel processes apart. The removal after it clears what
    // an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() / ("qk_dv3d_settings_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    vi_deview3d::RemoveViewerForm();
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not fail a test that has passed.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A new file holding the section.
  void Open(vchtool::CSettingsFile& f, const fs::path& path) {
    { std::ofstream(path, std::ios::binary) << ""; }
    ASSERT_TRUE(f.Load(path.string().c_str()));
    ASSERT_TRUE(f.CreateSection(kSectionHigh, kSection));
    ASSERT_TRUE(f.ClearSection(kSectionHigh, kSection));
  }

  // Index 0 goes with an element that is no array, and colour -1 stands for the automatic colour.
  static vchart::CGroupItem* Entry(const char* name, INT index, std::int32_t colour, INT width, const char* mask,
                                   const char* description) {
    auto* e = new vchart::CGroupItem;
    vchtool::SetText(e->Name, name);
    vchtool::SetText(e->AxisName, "Osa");  // never written in the 3D form
    e->ArrayIndex = index;
    e->Color = colour;
    e->LineWidth = width;
    vchtool::SetText(e->Mask, mask);
    vchtool::SetText(e->Description, description);
    return e;
  }

  // A model with two groups (one without a name) and two Y axes.
  static void Model(CDataViewerChart& m) {
    m.ResetLists();
    auto* g = new vi_dlg::CViewerGroup;
    vchtool::SetText(g->Name, "nadrze");
    // EnsureItems comes first because a new group may have no item list yet; the next append can
    // then use Items directly. The two entries differ on purpose: automatic colour, no mask and no
    // index here, then an array index, a fixed colour and a mask.
    g->EnsureItems().Append(Entry("Tanks.Tank1", 0, -1, 2, "", "Nádrž 1"_cz));
    g->Items->Append(Entry("levels", 3, 0xFF00, 3, "0.0", "Hladina"));
    m.Groups->Append(g);
    auto* unnamed = new vi_dlg::CViewerGroup;
    unnamed->EnsureItems().Append(Entry("Tanks.Tank1", 0, 0x123456, 1, "", ""));
    m.Groups->Append(unnamed);
    auto* a = new vi_deviewdl::CViewerAxis;
    a->SetDefaults();
    vchtool::SetText(a->Name, "Hladina");
    vchtool::SetText(a->Label, "Hladina v nádrži"_cz);
    vchtool::SetText(a->Units, "m");
    a->RangeTo = 10;
    // 8.5 has an exact binary form, so the value read back can be compared with plain equality.
    a->HighLimit = 8.5;
    m.Axes->Append(a);
    // This axis gets no name, so the reader can tell its block only by its place. The logarithmic
    // scale goes with a range that starts above zero, 1 to 1000.
    auto* b = new vi_deviewdl::CViewerAxis;
    b->SetDefaults();
    b->ScaleType = vchart::kScaleLog;
    b->RangeFrom = 1;
    b->RangeTo = 1000;
    b->Visible = 0;
    b->Decimals = 3;
    m.Axes->Append(b);
  }

  // Entry names are resolved against these declarations, which also give the bounds that an array
  // index is checked against.
  vi_basic_test::CSectionCompiler engine_;
  fs::path dir_;
};

TEST_F(SettingsForms, GroupsAndAxesEqualTheirGoldenAndReadBack) {
  CDataViewerChart m;
  Model(m);
  const fs::path path = dir_ / "app.qks";
  {
    vchtool::CSettingsFile f;
    Open(f, path);
    m.ViewerGroups()->WriteSettings(&engine_, f, 2);
    static_cast<vi_deviewdl::CViewerAxisList*>(m.Axes)->WriteSettings(f, 2);
    ASSERT_TRUE(f.Save());
  }
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "settings" / "groups_axes.qks";
  // With the variable set, the golden is replaced by the new output before the comparison, which
  // then holds by itself. Such a run checks only the reading back, so the changed golden has to be
  // read by eye.
  if (std::getenv("QK_UPDATE_GOLDEN") != nullptr) fs::copy_file(path, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(Bytes(path), Bytes(golden));

  // Read back into a model without groups and axes, the blocks in file
  // order (the nameless axis blocks by their place).
  CDataViewerChart r;
  r.ResetLists();
  CLogInstrument log;
  vchtool::CSettingsFile f;
  ASSERT_TRUE(f.Load(path.string().c_str()));
  ASSERT_TRUE(f.SetSection(kSectionHigh, kSection));
  // One char more than the longest key or value, for the terminating zero; the calls pass the size
  // without it.
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
  DWORD axes = 0;
  // The loop and the block readers share the file's position: a reader is called when its block's
  // first line is the current key and takes the following lines from there.
  for (bool ok = f.GetFirstKey(sizeof key - 1, key, sizeof value - 1, value); ok;
       ok = f.GetNextKey(sizeof key - 1, key, sizeof value - 1, value)) {
    const std::string k(key);
    if (k == "data_group") r.ViewerGroups()->ReadGroupSettings(&log, &engine_, f, value);
    else if (k == "axis_element") static_cast<vi_deviewdl::CViewerAxisList*>(r.Axes)->ReadAxisSettingsAt(f, axes++);
  }
  EXPECT_TRUE(log.Log.empty());
  // The walk below tests only the model's own list for its end, so equal counts have to be
  // asserted first; a shorter list read back would be followed past its last element. The same
  // holds for the items and the axes.
  ASSERT_EQ(r.Groups->count, 2u);
  for (vlist::CListElem *a = m.Groups->first, *b = r.Groups->first; a != nullptr; a = a->next, b = b->next) {
    const vchart::CDataGroup& x = *vchart::GroupOf(a);
    const vchart::CDataGroup& y = *vchart::GroupOf(b);
    EXPECT_STREQ(x.Name, y.Name);
    ASSERT_EQ(x.Items->count, y.Items->count);
    for (vlist::CListElem *i = x.Items->first, *j = y.Items->first; i != nullptr; i = i->next, j = j->next) {
      const vchart::CGroupItem& p = *vchart::ItemOf(i);
      const vchart::CGroupItem& q = *vchart::ItemOf(j);
      EXPECT_STREQ(p.Name, q.Name);
      EXPECT_EQ(p.ArrayIndex, q.ArrayIndex);
      // The first entry covers the automatic colour: -1 is written as its 32-bit pattern FFFFFFFF
      // and has to come back as a signed -1, not as a large positive number.
      EXPECT_EQ(p.Color, q.Color) << p.Name;
      EXPECT_EQ(p.LineWidth, q.LineWidth);
      EXPECT_STREQ(p.Mask, q.Mask);
      EXPECT_STREQ(p.Description, q.Description);
      EXPECT_STREQ(q.AxisName, "") << "no axis name is read";
    }
  }
  ASSERT_EQ(r.Axes->count, 2u);
  for (vlist::CListElem *a = m.Axes->first, *b = r.Axes->first; a != nullptr; a = a->next, b = b->next) {
    const vchart::CAxis& x = *static_cast<vchart::CAxis*>(a);
    const vchart::CAxis& y = *static_cast<vchart::CAxis*>(b);
    EXPECT_EQ(x.Visible, y.Visible);
    EXPECT_STREQ(x.Label, y.Label);
    EXPECT_STREQ(x.Units, y.Units);
    EXPECT_EQ(x.ScaleType, y.ScaleType);
    EXPECT_EQ(x.Decimals, y.Decimals);
    EXPECT_EQ(x.RangeFrom, y.RangeFrom);
    EXPECT_EQ(x.RangeTo, y.RangeTo);
    EXPECT_EQ(x.HighLimit, y.HighLimit);
  }
}

TEST_F(SettingsForms, ItemLinesOfBothFormsAndOutOfBoundsEntries) {
  const fs::path path = dir_ / "lines.qks";
  {
    // The block closes the stream, so the text is on the disk before Load reads it.
    std::ofstream out(path, std::ios::binary);
    out << "[" << kSection << "]\r\n"
        << "  data_group = g\r\n"
        // A data viewer's line: name, axis, width, colour, mask, description.
        << "    item = Tanks.Tank1, Teplota, 4, #FF, 0.00, Nadrz\r\n"
        // The 3D viewer's: name, width, colour, mask, description.
        << "    item = levels[2], 5, #FFFFFFFF, 0.0, Druha\r\n"
        << "    item = levels[11], 1, #0, , Mimo\r\n"
        << "    item = levels[7], x, #1\r\n"
        << "  end_data_group\r\n";
  }
  vchtool::CSettingsFile f;
  ASSERT_TRUE(f.Load(path.string().c_str()));
  ASSERT_TRUE(f.SetSection(kSectionHigh, kSection));
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
  // Puts the file on the group's first line and fetches its value, "g", which ReadGroupSettings
  // takes as an argument; the item lines are then read from the file.
  ASSERT_TRUE(f.GetFirstKey(sizeof key - 1, key, sizeof value - 1, value));
  ASSERT_STREQ(key, "data_group");
  CDataViewerChart r;
  r.ResetLists();
  CLogInstrument log;
  r.ViewerGroups()->ReadGroupSettings(&log, &engine_, f, value);
  ASSERT_EQ(r.Groups->count, 1u);
  const vchart::CGroupItemList& items = *vchart::GroupOf(r.Groups->first)->Items;
  ASSERT_EQ(items.count, 3u) << "the entry outside its array is dropped";
  const vchart::CGroupItem& tank = *vchart::ItemOf(items.first);
  // Width 4 and colour FF show that "Teplota" was passed over as the axis name. Had it been taken
  // for the width, the fields after it would have moved by one.
  EXPECT_EQ(tank.LineWidth, 4);
  EXPECT_EQ(tank.Color, 0xFF);
  EXPECT_STREQ(tank.Mask, "0.00");
  EXPECT_STREQ(tank.Description, "Nadrz");
  EXPECT_STREQ(tank.AxisName, "");
  const vchart::CGroupItem& second = *vchart::ItemOf(items.first->next);
  EXPECT_EQ(second.ArrayIndex, 2);
  EXPECT_EQ(second.LineWidth, 5);
  EXPECT_EQ(second.Color, -1) << "the automatic colour";
  EXPECT_STREQ(second.Description, "Druha");
  // The line is "levels[7], x, #1". The x is taken in the width's place and falls back to 2, and
  // #1 still arrives as the colour, so a second field that is no number does not by itself make an
  // axis name. The missing mask and description do not drop the entry.
  const vchart::CGroupItem& cut = *vchart::ItemOf(items.last);
  EXPECT_EQ(cut.ArrayIndex, 7);
  EXPECT_EQ(cut.LineWidth, 2) << "a width that is no number";
  EXPECT_EQ(cut.Color, 1);
  // Only levels[11] is reported, its array ending at 10. The bad width and the short line pass
  // without a message.
  ASSERT_EQ(log.Log.size(), 1u);
  EXPECT_EQ(log.Log[0], "levels: Index do pole mimo definovamý rozsah");
}

TEST_F(SettingsForms, TheTitleBlockTakesTheLinesTheChartShows) {
  const fs::path path = dir_ / "title.qks";
  {
    std::ofstream out(path, std::ios::binary);
    out << "[" << kSection << "]\r\n"
        << "  title\r\n    text = Hlavni\r\n    text_2 = Druhy\r\n    text_color = #FF\r\n"
        << "    refresh_title = yes\r\n    position = left\r\n    frame = true\r\n    group_text_color = #FF00\r\n"
        << "  end_title\r\n  history = 5\r\n";
  }
  vchtool::CSettingsFile f;
  ASSERT_TRUE(f.Load(path.string().c_str()));
  ASSERT_TRUE(f.SetSection(kSectionHigh, kSection));
  char key[vchtool::kSettingsKeyChars + 1] = {}, value[vchtool::kSettingsValueChars + 1] = {};
  // The title's first line has to be the current key before ReadTitleSettings is called, as it
  // reads on from there.
  ASSERT_TRUE(f.GetFirstKey(sizeof key - 1, key, sizeof value - 1, value));
  CDataViewerChart r;
  vchtool::SetText(r.Title.Text2, "Puvodni");
  // Copied after Text2 is set and before the block is read, so the fields the 3D form must leave
  // alone are compared with their earlier values, whatever the defaults are.
  const vchart::TChartTitle before = r.Title;
  vi_deviewdl::ReadTitleSettings(f, r);
  EXPECT_STREQ(r.Title.Text, "Hlavni");
  EXPECT_EQ(r.Title.TextColor, 0xFFu);
  EXPECT_EQ(r.Title.GroupTextColor, 0xFF00u);
  EXPECT_EQ(r.Title.RefreshTitle, 0) << "true only for \"true\"";
  EXPECT_STREQ(r.Title.Text2, "Puvodni") << "the second line is not the 3D chart's";
  EXPECT_EQ(r.Title.Position, before.Position);
  EXPECT_EQ(r.Title.Frame, before.Frame);
  // Had the reader stopped early or read one line too many, this would give a key of the block or
  // none at all, not "history".
  ASSERT_TRUE(f.GetNextKey(sizeof key - 1, key, sizeof value - 1, value));
  EXPECT_STREQ(key, "history") << "the block ends at end_title";
}

TEST_F(SettingsForms, SeriesFromTheGroupAndBackKeepNoAxisNames) {
  CDataViewerChart m;
  Model(m);
  // The model keeps a pointer to the fixture's engine, which outlives this local model.
  m.Engine = &engine_;
  // Groups are numbered from 1 here: group 1 is the first in the list, the one looked at after
  // StoreGroup.
  m.ActiveGroup = 1;
  m.ActivateGroup(false);
  ASSERT_EQ(m.Series->count, 2u);
  for (vlist::CListElem* e = m.Series->first; e != nullptr; e = e->next)
    EXPECT_STREQ(vchart::SeriesOf(e)->AxisName, "") << vchart::SeriesOf(e)->Name;
  // Writes the series back into the active group's entries. Entry gave them the axis name "Osa",
  // so the empty name found below shows that they really were made from the series.
  m.StoreGroup();
  const vchart::CGroupItemList& items = *vchart::GroupOf(m.Groups->first)->Items;
  ASSERT_EQ(items.count, 2u);
  EXPECT_STREQ(vchart::ItemOf(items.first)->Name, "Tanks.Tank1");
  EXPECT_STREQ(vchart::ItemOf(items.first)->AxisName, "");
  EXPECT_EQ(vchart::ItemOf(items.last)->ArrayIndex, 3);
  EXPECT_EQ(vchart::ItemOf(items.last)->LineWidth, 3);
  EXPECT_STREQ(vchart::ItemOf(items.last)->Mask, "0.0");
  // A second activation has to replace the series: appending to the old ones would give four.
  m.ActivateGroup(false);
  ASSERT_EQ(m.Series->count, 2u) << "the same series again";
  EXPECT_STREQ(vchart::SeriesOf(m.Series->first)->Name, "Tanks.Tank1");
  EXPECT_EQ(vchart::SeriesOf(m.Series->last)->ArrayIndex, 3);
}

}  // namespace
}  // namespace vi_deview3d_test
