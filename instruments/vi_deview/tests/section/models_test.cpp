// The viewer models over a compiled application: the settings-file forms
// of the axes, the groups and the print setup against their golden file
// and read back, mask entries expanded into series at start, the series
// kept or purged with the history merger, clones that share nothing, and
// the form record the reader, the model and the module start take from.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_data/merger.h"
#include "vchtool/settings.h"
#include "vi_cdeview/form.h"
#include "vi_deviewdl/settings.h"
#include "viewer_forms.h"
#include "viewer_host.h"

namespace {

namespace fs = std::filesystem;
using vi_basic_test::CSectionCompiler;
using vi_deview_test::CTestViewer;

// Binary mode keeps the CR LF pairs, so comparing two results compares the files byte for byte. A
// file that cannot be opened gives an empty string, not an error.
std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The golden file's bytes (written anew from the output with QK_UPDATE_GOLDEN=1).
std::string Golden(const std::string& name, const fs::path& output) {
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "section" / name;
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  // Only the exact value "1" updates the golden file. The copy comes before the read, so in an
  // update run the output is compared with itself and the test passes. A copy that fails throws.
  if (u != nullptr && std::string(u) == "1") fs::copy_file(output, golden, fs::copy_options::overwrite_existing);
  return Bytes(golden);
}

// Each test gets an empty scratch directory and the helpers that write and read the settings forms
// of a chart. A failed assertion in a helper ends only that helper; the test body goes on after
// the call.
class ViewerModels : public vi_deview_test::CViewerSuite {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("qk_viewer_models_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void WriteForms(const CDataViewerChart& m, const fs::path& path) {
    ASSERT_TRUE(vi_deview_test::WriteForms(m, path.string()));
  }
  static void ReadForms(CDataViewerChart& m, qk_vinst::CInstrument* in, const fs::path& path) {
    ASSERT_TRUE(vi_deview_test::ReadForms(m, in, path.string()));
  }
  // The names come in list order, so a comparison with them checks the order of the series as well
  // as the set.
  static std::vector<std::string> SeriesNames(const CDataViewerChart& m) {
    std::vector<std::string> names;
    for (vlist::CListElem* e = m.Series->first; e != nullptr; e = e->next) names.push_back(vchart::SeriesOf(e)->Name);
    return names;
  }

  fs::path dir_;
};

// Round trip: the compiled chart is written, read into a chart that never saw the source, and
// written again. A value lost or changed by the reader shows up as a difference between the two
// files.
TEST_F(ViewerModels, FormsEqualTheirGoldenAndReadBackTheSame) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("full.qk"))) << c.FirstMessage();
  CTestViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  const fs::path first = dir_ / "first.qks";
  WriteForms(v->Chart, first);
  EXPECT_EQ(Bytes(first), Golden("full.qks", first));

  CDataViewerChart fresh;
  // This chart is built by hand and not by the compiler, so its lists, engine and instrument must
  // be set before the reader uses them.
  fresh.ResetLists();
  fresh.Engine = &c;
  fresh.Instrument = v;
  ReadForms(fresh, v, first);
  // The chart began without groups, so both were made by the reader. GroupAt counts from 1: with
  // two groups, GroupAt(2) is the last.
  ASSERT_EQ(fresh.Groups->count, 2u);
  EXPECT_EQ(vchart::ItemOf(fresh.Groups->GroupAt(2)->Items->first)->ArrayIndex, 3);
  EXPECT_EQ(fresh.PrintSetup.IntervalType, 1u);
  const fs::path second = dir_ / "second.qks";
  WriteForms(fresh, second);
  EXPECT_EQ(Bytes(second), Bytes(first));
  fresh.Done();
}

// The settings readers: their differences from the source and what they
// do with values that do not convert.
TEST_F(ViewerModels, SettingsBlocksReadIntoTheModel) {
  // The fixture is compiled first, so the blocks below meet axes and groups that exist already,
  // and each value the reader refuses leaves something to compare with.
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("full.qk"))) << c.FirstMessage();
  CTestViewer* v = Viewer(c);
  const fs::path path = dir_ / "blocks.qks";
  // The stream is a temporary: it is closed, and its data written out, at the end of this
  // statement, before ReadForms opens the file.
  std::ofstream(path, std::ios::binary) << "[dv]\r\n"
                                           "  axis_element = Teplota\r\n    visible = no\r\n    dec_places = x\r\n  end_axis_element\r\n"
                                           "  axis_element = Tlak\r\n    visible = false\r\n  end_axis_element\r\n"
                                           "  axis_element = Nova\r\n    range_to = 5\r\n  end_axis_element\r\n"
                                           "  grid\r\n    grid_color = #FF\r\n  end_grid\r\n"
                                           "  time_axis\r\n    content = date, hour\r\n    time_interval = 0\r\n  end_time_axis\r\n"
                                           "  title\r\n    position = top\r\n    frame = true\r\n  end_title\r\n"
                                           "  data_group = kotle\r\n    item = levels[12], , 3, #FF, , Temp\r\n"
                                           "    item = Boiler1.T2, Tlak, x, #FF, , T2\r\n  end_data_group\r\n"
                                           "  data_group = nova\r\n    item = flow, , 1, #10, , \r\n  end_data_group\r\n";
  CDataViewerChart& m = v->Chart;
  // Taken before the read, as the expectation is that reading the grid block leaves this colour as
  // it was.
  const vgr::TColor minor = m.Grid.MinorGridColor;
  ReadForms(m, v, path);
  auto* t = vi_deviewdl::ViewerAxisOf(m.Axes->first);
  EXPECT_EQ(t->Visible, 1) << "only false hides an axis";
  EXPECT_EQ(t->Decimals, 1) << "a number that does not convert leaves the field";
  EXPECT_EQ(vi_deviewdl::ViewerAxisOf(t->next)->Visible, 0);
  // Teplota and Tlak find their axes and change them in place; only Nova adds one, so 2 + 1 = 3,
  // and it stands last.
  ASSERT_EQ(m.Axes->count, 3u) << "an axis of a new name is made";
  EXPECT_EQ(vi_deviewdl::ViewerAxisOf(m.Axes->last)->RangeTo, 5.0);
  EXPECT_EQ(m.Grid.GridColor, 0xFFu);
  EXPECT_EQ(m.Grid.MinorGridColor, minor) << "the settings form sets the major grid only";
  // The block says "date, hour", yet the result equals the date flag alone: the word hour adds
  // nothing to it.
  EXPECT_EQ(m.TimeAxis.Content, vchart::kTimeContentDate);
  EXPECT_EQ(m.TimeAxis.Interval, 60.0) << "no positive duration: 60 seconds";
  EXPECT_EQ(m.Title.Position, 0u) << "an unknown position leaves it";
  EXPECT_EQ(m.Title.Frame, 1);
  // The file's entries replace the group's; an index out of range is
  // logged and skipped, a line width that does not parse is 2.
  vchart::CDataGroup* g = m.Groups->GroupAt(1);
  // Of the two items in the block, levels[12] is dropped and Boiler1.T2 stays. Its fields are
  // split by commas and an empty one still counts: the third, x, is the line width, the fourth the
  // colour and the sixth the description.
  ASSERT_EQ(g->Items->count, 1u);
  const vchart::CGroupItem* item = vchart::ItemOf(g->Items->first);
  EXPECT_STREQ(item->Name, "Boiler1.T2");
  EXPECT_EQ(item->LineWidth, 2);
  EXPECT_EQ(item->Color, 0xFF);
  EXPECT_STREQ(item->Description, "T2");
  ASSERT_EQ(m.Groups->count, 3u) << "a group the source does not declare is appended";
  EXPECT_STREQ(m.Groups->GroupAt(3)->Name, "nova");
}

TEST_F(ViewerModels, MasksExpandAtStartAndKeepTheSeriesThatStay) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("full.qk"))) << c.FirstMessage();
  CTestViewer* v = Viewer(c);
  CDataViewerChart& m = v->Chart;
  // The group is chosen before the start, because the start makes series for the active group.
  m.SetActiveGroup(1);
  m.Start();
  EXPECT_EQ(SeriesNames(m), (std::vector<std::string>{"Boiler1.T1", "Boiler1.T2", "Boiler2.T1"}))
      << "one series per scalar match in engine order, the array Boiler2.Tx left out";
  const vchart::CGroupItemList* items = m.Groups->GroupAt(1)->Items;
  ASSERT_EQ(items->count, 3u) << "the group lists no mask after the start";
  EXPECT_STREQ(vchart::ItemOf(items->last)->Name, "Boiler2.T1");
  EXPECT_EQ(vchart::ItemOf(items->last)->Color, 0xFF0000) << "automatic colour of an element without one";
  auto* list = m.ViewerSeries();
  // The series are counted by kind of source; the test checks the sum only, so it does not depend
  // on how the three are split.
  EXPECT_EQ(list->Kind1Count + list->Kind2Count, 3u) << "every series bound and counted";
  // The merger registers each bound series once.
  qk_data::CHistoricalValueMerger merger;
  merger.Init(v, qk_data::hvkValues);
  m.RegisterSeries(&merger, false);
  // The repeated call is deliberate: the count below must stay 3 and not become 6.
  m.RegisterSeries(&merger, false);
  auto* live = static_cast<qk_data::CMergerDataGroup*>(merger.Data.first);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->PDEs.count, 3u);
  // A series of an unknown element stays unbound and is not registered.
  auto* unknown = new vi_deviewdl::CViewerSeries;
  // The name is set before BindEach, which looks the element up by it. No Boiler9 is found, so the
  // series stays in the list without a source.
  vchtool::SetText(unknown->Name, "Boiler9.T1");
  m.Series->Append(unknown);
  list->BindEach();
  EXPECT_EQ(unknown->Element, nullptr);
  EXPECT_EQ(unknown->SourceKind, vi_deviewdl::kSourceUnbound);
  m.RegisterSeries(&merger, false);
  EXPECT_EQ(live->PDEs.count, 3u);
  EXPECT_TRUE(c.Errors.empty()) << "without a message";
  // Keep: the series that stay keep their samples, the others are purged.
  m.SetBufferSize(10);
  // The sample marks this one series object. Had the activation below made a new Boiler1.T2
  // instead of keeping the old one, its buffer would be empty.
  ASSERT_TRUE(m.AppendValue("Boiler1.T2", m.TimeAxis.Start.JulianDate, 42.0));
  vchart::CGroupItemList* entries = m.Groups->GroupAt(1)->Items;
  ASSERT_TRUE(entries->RemoveItem("Boiler2.T1", 0));
  // The order matters: the entry leaves the group, the activation rebuilds the series from what is
  // left, and the purge then brings the merger into line, from 3 registered series to 2.
  // Boiler9.T1 goes from the list too, as no entry of the group names it.
  m.ActivateGroup(true);
  m.PurgeSeries(&merger);
  EXPECT_EQ(SeriesNames(m), (std::vector<std::string>{"Boiler1.T1", "Boiler1.T2"}));
  EXPECT_EQ(live->PDEs.count, 2u);
  const vchart::CSeries* kept = m.Series->FindSeries("Boiler1.T2", 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_FALSE(kept->Empty()) << "the buffer of a series that stays";
  merger.Done();
}

// Both ways of copying are tested: Clone returns a new chart on the heap, CopyAllTo fills one the
// caller has prepared with ResetLists. Different pointers show separate lists, equal files show
// equal content.
TEST_F(ViewerModels, ClonesShareNothing) {
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Fixture("full.qk"))) << c.FirstMessage();
  CTestViewer* v = Viewer(c);
  const fs::path original = dir_ / "original.qks";
  WriteForms(v->Chart, original);
  CDataViewerChart* clone = v->Chart.Clone();
  CDataViewerChart copy;
  copy.ResetLists();
  v->Chart.CopyAllTo(copy);
  EXPECT_NE(clone->Groups, v->Chart.Groups);
  EXPECT_NE(clone->Groups->first, v->Chart.Groups->first);
  EXPECT_NE(clone->Axes->first, v->Chart.Axes->first);
  EXPECT_EQ(clone->Masks.count, v->Chart.Masks.count);
  EXPECT_EQ(clone->PrintSetup.FirstPageNumber, 3u);
  const fs::path cloned = dir_ / "clone.qks", copied = dir_ / "copy.qks";
  WriteForms(*clone, cloned);
  WriteForms(copy, copied);
  EXPECT_EQ(Bytes(cloned), Bytes(original));
  EXPECT_EQ(Bytes(copied), Bytes(original));
  // Either ends first; the other stays whole.
  clone->Done();
  delete clone;
  const fs::path after = dir_ / "after.qks";
  WriteForms(v->Chart, after);
  EXPECT_EQ(Bytes(after), Bytes(original));
  copy.Done();
  WriteForms(v->Chart, after);
  EXPECT_EQ(Bytes(after), Bytes(original));
}

// A library's form record: the model and the reader take every item from it.
namespace form_hook {
int initCalls = 0;
bool extraRead = false;
vgr::TColor Background() { return 0x123456; }
// An exact, case-sensitive match; the instrument and the number play no part in the answer.
bool IsExtra(qk_vinst::CInstrument*, qk::DWORD, const char* word) { return std::string(word) == "font_type"; }
bool ReadExtra(qk_vinst::CInstrument* in, CDataViewerChart&, const char*, qk::DWORD high, char* err) {
  // Set before anything is parsed, so the flag proves that the hook was called, not that the
  // reading succeeded; the empty error list in the test shows the latter.
  extraRead = true;
  // Reads the rest of "font_type = outline;" after the keyword. The first part that fails stops
  // the chain and gives false. The identifier is consumed but not stored in the model.
  return in->ReadEqu(high, err) && in->ReadIdentifier(high, err, 31, err) && in->ReadSemicolon(high, err);
}
void Modules() { ++initCalls; }

}  // namespace form_hook

TEST_F(ViewerModels, TheFormRecordGivesContentToolsColourKeywordsAndStart) {
  // The record is shared by the whole process, so it is kept here and put back at the end;
  // otherwise later tests would run with these hooks.
  const vi_cdeview::TViewerForm saved = vi_cdeview::ViewerForm();
  // Starting from the default record leaves the members not set below at their usual values.
  vi_cdeview::TViewerForm form = vi_cdeview::DefaultViewerForm();
  form.Form = vi_cdeview::TViewerFormKind::k3D;
  form.Content = "title;legend;depth";
  form.DefaultToolContent = vi_cdeview::kDefaultToolContent3D;
  form.DefaultBackgroundColor = form_hook::Background;
  form.IsExtraKeyword = form_hook::IsExtra;
  form.ReadExtraKeyword = form_hook::ReadExtra;
  form.InitModules = form_hook::Modules;
  vi_cdeview::SetViewerForm(form);
  {
    // The chart must be constructed after SetViewerForm, because it takes its tools and background
    // colour from the record at construction.
    CDataViewerChart m;
    EXPECT_EQ(m.ToolContent, vi_cdeview::kDefaultToolContent3D);
    EXPECT_EQ(m.Options.BackgroundColor, 0x123456u);
    CSectionCompiler c;
    const std::string app = "instrument\n  data_viewer dv;\n    content = depth, title;\n    font_type = outline;\n"
                            "  end_data_viewer;\nend_instrument;\n";
    ASSERT_TRUE(c.Compile(app)) << c.FirstMessage();
    EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
    // Each content word has the bit of its place in "title;legend;depth": title 1, legend 2, depth
    // 4. The source names depth and title, so 4 + 1 = 5, whatever their order.
    EXPECT_EQ(Viewer(c)->Chart.Content, 0x5u) << "the record's content words";
    EXPECT_TRUE(form_hook::extraRead);
    m.Done();
  }
  // The module start runs the record's chain.
  vi_cdeview::StartModules(vi_cdeview::ViewerForm());
  EXPECT_EQ(form_hook::initCalls, 1);
  vi_cdeview::SetViewerForm(saved);
  vi_cdeview::StartModules(vi_cdeview::ViewerForm());
  EXPECT_EQ(form_hook::initCalls, 1) << "the default record has no further starts";
}

}  // namespace
