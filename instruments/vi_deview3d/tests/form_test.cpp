// The 3D form record of the viewer modules, as the library installs it:
// the content and tool-content words, the default tool content, the white
// background of every new chart (whatever the module default was), the
// chart types of the procedures, the keyword hook that hands 3D
// instrument keywords and font_type to their readers, and the library's
// module start in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_desc/enumerators.h"
#include "qk_net/value.h"
#include "qk_vinst/description.h"
#include "vchart/defaults.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/arguments.h"
#include "vi_cdeview/section.h"
#include "vi_deview3d/library.h"
#include "vi_deview3d/viewer.h"
#include "vi_deviewdl/chart.h"
#include "vi_deviewdl/seriestree.h"
#include "viewer_host.h"
#include "views/vmenu.h"

namespace vi_deview3d_test {
namespace {

using qk::DWORD;

class FormRecord : public CPluginSuite {
 protected:
  void SetUp() override { vi_deview3d::InstallViewerForm(); }
  void TearDown() override { vi_deview3d::RemoveViewerForm(); }
};

TEST_F(FormRecord, TheRecordsWordsAndDefaults) {
  const vi_cdeview::TViewerForm& form = vi_cdeview::ViewerForm();
  EXPECT_EQ(form.Form, vi_cdeview::TViewerFormKind::k3D);
  EXPECT_STREQ(form.Content, "title;x_axis;y_axis;values;grid;limits;back_side;left_side;bottom_side");
  EXPECT_STREQ(form.ToolContent,
               "change_group;browse;print;settings;edit_look;edit_time_axis;edit_y_axes;edit_groups;edit_grid;"
               "edit_title;edit_values");
  EXPECT_EQ(form.DefaultToolContent, 0x7F7u) << "every command but settings";
  // A colour scheme that changed the module default in between does not
  // reach a new chart.
  vchart::Defaults.WindowColor = 0x202020;
  CDataViewerChart first;
  vchart::Defaults.WindowColor = 0x404040;
  CDataViewerChart second;
  EXPECT_EQ(first.Options.BackgroundColor, 0xFFFFFFu);
  EXPECT_EQ(second.Options.BackgroundColor, 0xFFFFFFu);
  EXPECT_EQ(vchart::Defaults.WindowColor, 0xFFFFFFu) << "the module's default is white too";
  EXPECT_EQ(second.ToolContent, 0x7F7u);
  first.ResetLists();
  EXPECT_EQ(first.ToolContent, 0x7F7u) << "restored with the description defaults";
  EXPECT_EQ(first.Options.BackgroundColor, 0xFFFFFFu);
  first.Done();
  second.Done();
}

TEST_F(FormRecord, ChartTypesOfTheProcedures) {
  auto text = [](const char* s) {
    qk_def::TValue v{};
    qk_def::InitValue(&v);
    qk_def::SetValueString(&v, s[0] != 0 ? qk::DWORD(std::strlen(s)) - 1 : 0, s);
    const DWORD type = vi_cdeview::TextToChartType(v);
    qk_def::DoneValue(&v);
    return type;
  };
  auto number = [](std::uint32_t n) {
    qk_def::TValue v{};
    qk_def::InitValue(&v);
    qk_def::SetValueCard32(&v, n);
    return vi_cdeview::TextToChartType(v);
  };
  EXPECT_EQ(text(" CONE "), 4u);
  EXPECT_EQ(text("line_3d"), 1u);
  EXPECT_EQ(text("Cylinder"), 3u);
  EXPECT_EQ(text("stairs"), 0u) << "the data viewer's word is not a 3D chart type";
  EXPECT_EQ(text(""), 0u);
  EXPECT_EQ(number(4), 4u);
  EXPECT_EQ(number(5), 0u);
  qk_def::TValue yes{};
  qk_def::InitValue(&yes);
  qk_def::SetValueBoolean(&yes, 1);
  EXPECT_EQ(vi_cdeview::TextToChartType(yes), 0xFFFFFFFFu);
}

TEST_F(FormRecord, TheKeywordHookTakesThe3DWordsOfA3DInstrument) {
  const vi_cdeview::TViewerForm& form = vi_cdeview::ViewerForm();
  ASSERT_NE(form.IsExtraKeyword, nullptr);
  ASSERT_NE(form.ReadExtraKeyword, nullptr);
  vi_deview3d::CViewer viewer;
  qk_vinst::CInstrument plain;
  for (const char* w : {"location", "group", "material", "light", "space", "font_type"})
    EXPECT_TRUE(form.IsExtraKeyword(&viewer, qk::DWORD(std::strlen(w)) - 1, w)) << w;
  EXPECT_FALSE(form.IsExtraKeyword(&plain, 7, "location")) << "not an instrument of the 3D support";
  EXPECT_TRUE(form.IsExtraKeyword(&plain, 8, "font_type"));
  for (const char* w : {"legend", "tool_bar", "scroll_bar_step"})
    EXPECT_FALSE(form.IsExtraKeyword(&viewer, qk::DWORD(std::strlen(w)) - 1, w)) << w;
  viewer.Done();
}

TEST_F(FormRecord, TheSeriesMenuHasNoAxisItem) {
  CSeriesTreeItem leaf;
  leaf.SetText("T1");
  leaf.State = kSeriesCheckBox | kSeriesMenu;
  view::CPopUpMenu* menu = leaf.GetPopupMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Items().size(), 2u);
  EXPECT_EQ(menu->Items()[0].Text, "Barva");
  EXPECT_EQ(menu->Items()[0].Shortcut, "Alt+C");
  EXPECT_EQ(menu->Items()[1].Text, "Tloušťka čáry"_cz);
  EXPECT_EQ(menu->Items()[1].Shortcut, "Alt+W");
  delete menu;
  CSeriesTreeItem array;
  array.State = kSeriesArray | kSeriesMenu;
  EXPECT_EQ(array.GetPopupMenu(), nullptr) << "an array element without index items";
}

using viewer_test_kit::CTitleRecorder;

TEST_F(FormRecord, TheTitleOffersItsSixKeys) {
  qk_vinst::CInstrument in;
  CDataViewerChart m;
  vchtool::SetText(m.Title.Text, "Nadrze");
  vchtool::SetText(m.Title.Text2, "Druhy");
  m.Title.RefreshTitle = 0;
  m.Title.Frame = 1;
  CTitleRecorder r;
  vi_cdeview::DescribeTitleProperties(m.Title, &in, &r);
  EXPECT_EQ(r.Words, (std::vector<std::string>{"refresh_title", "text", "font", "text_color", "group_font",
                                               "group_text_color"}));
  EXPECT_EQ(r.Set, (std::vector<bool>{true, true, false, false, false, false}))
      << "the second line and the frame are kept, not offered";
  m.Done();
}

TEST(LibraryStart, TheModulesStartOnceInTheirOrder) {
  vi_deview3d::Init_();
  vi_deview3d::Init_();
  DWORD count = 0;
  const char* const* started = vi_deview3d::StartedModules(count);
  // The order the library starts its modules in; the system has no start
  // of its own for some of them, which are then not in the list.
  const std::vector<std::string> order = {
      "view",    "vcore",   "vgr",      "ipclink", "qk_desc",    "qk_err", "qk_pal",     "qk_vinst",   "vwin",
      "vcont",   "vtool",   "vtab",     "vdlg",    "vstock",     "vcolor", "qk_attr",    "qk_db",      "qk_comp",
      "qk_data", "qk_proc", "qk_msg_",  "qk_tool", "qk_main",    "qk_keyw", "qk_3d",     "glview",     "qk_3dm",
      "vchtool", "vchart",  "vi_cdeview", "vi_dlg", "vi_deview_", "vi_deviewdl"};
  std::size_t at = 0;
  std::vector<std::string> names(started, started + count);
  for (const std::string& n : names) {
    while (at < order.size() && order[at] != n) ++at;
    ASSERT_LT(at, order.size()) << n << " out of order";
    ++at;
  }
  // The viewer modules end the chain, the 3D support before them, the
  // chart model's module last.
  const std::vector<std::string> tail(names.end() - 6, names.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"vchtool", "vchart", "vi_cdeview", "vi_dlg", "vi_deview_", "vi_deviewdl"}));
  EXPECT_NE(std::find(names.begin(), names.end(), "qk_3d"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "glview"), names.end());
  EXPECT_EQ(count, DWORD(names.size()));
}

}  // namespace
}  // namespace vi_deview3d_test
