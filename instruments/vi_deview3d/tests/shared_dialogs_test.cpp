// The viewer family's time-axis, groups and print page dialogs in the 3D
// viewer's form (its form record installed), each driven from inside its
// modal loop: the four rows of the time axis at the lower pane, OK leaving
// the label parts, side and beginning as they were, the minute for a length
// that is none, the time zone both ways; the narrower groups dialog without
// the axis and description rows, an entry's description kept through it;
// the print page without the chart-size group, zooming kept. Each picture
// equals its golden. The grid preview's solid lines; the viewer's commands
// that open these dialogs on its dialog chart, OK taking the result over and
// Cancel leaving the chart as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "../../vi_deview/tests/chart_views.h"
#include "qk/cp1250.h"
#include "section_compiler.h"
#include "vchart/groups.h"
#include "vchart/timeaxis.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/chooser.h"
#include "vi_cdeview/timeaxis.h"
#include "vi_cdeview/values.h"
#include "vi_deview3d/commands.h"
#include "vi_deview3d/library.h"
#include "vi_deview3d/reading.h"
#include "vi_deview3d/viewer.h"
#include "vi_deviewdl/colors.h"
#include "vi_dlg/fonts.h"
#include "vi_dlg/printpage.h"
#include "vi_dlg/requests.h"
#include "viewer_host.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace vi_deview3d_test {
namespace {

using qk::DWORD;
using qk::INT;
using vi_cdeview::CSeriesDialog;
using vi_cdeview::CTimeAxisDialog;

// The views of class T among a node's direct children.
template <class T>
std::vector<T*> ChildrenOf(view::CNodeView& node) {
  std::vector<T*> found;
  for (view::CView* v : node.Children())
    if (auto* t = dynamic_cast<T*>(v)) found.push_back(t);
  return found;
}

class SharedDialogs3D : public CPluginSuite {
 protected:
  void SetUp() override { vi_deview3d::InstallViewerForm(); }
  void TearDown() override { vi_deview3d::RemoveViewerForm(); }
  view::CBackground bg;
};

// --- The time axis --------------------------------------------------------------------------

class TimeAxis3D : public SharedDialogs3D {
 protected:
  void SetUp() override {
    SharedDialogs3D::SetUp();
    vchtool::SetText(chart.TimeAxis.Label, "Čas"_cz);
    chart.TimeAxis.Interval = 5400.0;
    chart.TimeAxis.GridCount = 6;
  }
  bool Run(std::vector<std::function<void(CTimeAxisDialog&)>> steps) {
    bool ok = false;
    const std::size_t count = steps.size();
    const std::size_t ran = vtest::RunWithSteps<CTimeAxisDialog>(
        [&] { ok = vi_cdeview::ExecTimeAxisDialog(&bg, &chart, 40, 30, 600, 400); }, std::move(steps), &bg);
    EXPECT_EQ(ran, count) << "the dialog ended before its script";
    return ok;
  }
  vchart::CChart chart;
};

TEST_F(TimeAxis3D, FourRowsAndOKLeavesLabelPartsSideAndBeginning) {
  // Whatever the chart was read with, the 3D dialog has no control for it.
  struct TKept {
    DWORD content, position, begin;
  };
  const TKept cases[] = {{vchart::kTimeContentTime | vchart::kTimeContentStamp | 0x40u, 1, 1}, {0, 0, 0}};
  bool pictured = false;
  for (const TKept& k : cases) {
    chart.TimeAxis.Content = k.content;
    chart.TimeAxis.Position = k.position;
    chart.TimeAxis.Begin = k.begin;
    chart.TimeZone = 0;
    chart.TimeAxis.Interval = 5400.0;
    const bool ok = Run({[&](CTimeAxisDialog& d) {
                           vi_cdeview::CTimeAxisPane& p = d.Pane;
                           EXPECT_TRUE(p.Form3D);
                           EXPECT_EQ(p.Rect.h, vi_cdeview::kTimeAxisPaneHeight3D) << "four rows fill the pane";
                           EXPECT_TRUE(ChildrenOf<vcont::CButtonGroup>(p).empty()) << "no label parts group";
                           EXPECT_EQ(ChildrenOf<vcont::CComboBox>(p),
                                     (std::vector<vcont::CComboBox*>{&p.Duration, &p.Zone}))
                               << "the length and the time zone, no side or beginning";
                           std::vector<std::string> captions;
                           for (vcont::CSelectableText* t : ChildrenOf<vcont::CSelectableText>(p))
                             captions.push_back(t->Text());
                           EXPECT_EQ(captions, (std::vector<std::string>{"Popis osy:", "Délka osy: "_cz,
                                                                         "Počet kroků: "_cz, "Časová zóna: "_cz}));
                           EXPECT_EQ(p.Label.Rect.y, 5) << "the first row at the pane's top";
                           ASSERT_EQ(p.Zone.Count(), 2);
                           EXPECT_EQ(p.Zone.GetString(1), "locale");
                           EXPECT_EQ(p.Zone.GetString(2), "utc");
                           EXPECT_EQ(p.Zone.GetSelIndex(), 1);
                           EXPECT_EQ(p.Duration.GetTextString(), "1h, 30m");
                           if (!pictured)
                             ExpectGolden("dv3d_time_axis_dialog", vtest::WindowImage(&d),
                                          chart_test::kTextTolerance, chart_test::kTextShare);
                           pictured = true;
                         },
                         [](CTimeAxisDialog& d) {
                           d.Pane.Label.SetText("Doba");
                           d.Pane.Duration.SetText("2h");
                           d.Pane.GridCount.SetValue(12);
                           d.Pane.Zone.SetSelIndex(2);
                           ASSERT_TRUE(vtest::ClickOn(d, d.OK));
                         }});
    EXPECT_TRUE(ok);
    EXPECT_STREQ(chart.TimeAxis.Label, "Doba");
    EXPECT_DOUBLE_EQ(chart.TimeAxis.Interval, 7200.0);
    EXPECT_EQ(chart.TimeAxis.GridCount, 12);
    EXPECT_EQ(chart.TimeZone, 1u) << "utc stores 1";
    EXPECT_EQ(chart.TimeAxis.Content, k.content) << "the label parts as they were";
    EXPECT_EQ(chart.TimeAxis.Position, k.position);
    EXPECT_EQ(chart.TimeAxis.Begin, k.begin);
  }
}

// A length that gives no positive duration stores a minute; a UTC chart
// shows "utc" and goes back to "locale"; Cancel stores nothing.
TEST_F(TimeAxis3D, NoLengthIsAMinuteAndTheZoneGoesBothWays) {
  struct TLength {
    const char* typed;
    double seconds;
  };
  for (const TLength& k : {TLength{"", 60.0}, TLength{"0s", 60.0}, TLength{"abc", 60.0}, TLength{"1d, 1s", 86401.0}}) {
    chart.TimeZone = 1;
    EXPECT_TRUE(Run({[&](CTimeAxisDialog& d) {
      EXPECT_EQ(d.Pane.Zone.GetSelIndex(), 2) << "utc shown for zone 1";
      d.Pane.Duration.SetText(k.typed);
      d.Pane.Zone.SetSelIndex(1);
      ASSERT_TRUE(vtest::ClickOn(d, d.OK));
    }}));
    EXPECT_DOUBLE_EQ(chart.TimeAxis.Interval, k.seconds) << "'" << k.typed << "'";
    EXPECT_EQ(chart.TimeZone, 0u) << "locale stores 0";
  }
  EXPECT_FALSE(Run({[](CTimeAxisDialog& d) {
    d.Pane.Label.SetText("jiný");
    d.Pane.Duration.SetText("5m");
    d.Pane.Zone.SetSelIndex(2);
    vtest::KeyPress(&d, vcore::VK_ESCAPE, 0x1B);
  }}));
  EXPECT_STREQ(chart.TimeAxis.Label, "Čas"_cz);
  EXPECT_DOUBLE_EQ(chart.TimeAxis.Interval, 86401.0);
  EXPECT_EQ(chart.TimeZone, 0u);
}

// --- The groups dialog ----------------------------------------------------------------------

// The viewer of data/section/full.qk: group "nadrze" (the mask Tank*) and
// the active group "ostatni" (flow with its description, levels[3]).
class Groups3D : public SharedDialogs3D {
 protected:
  void SetUp() override {
    SharedDialogs3D::SetUp();
    ASSERT_TRUE(c.Compile(Fixture("full.qk"))) << c.FirstMessage();
    viewer = dynamic_cast<vi_deview3d::CViewer*>(c.Instrument("dv"));
    ASSERT_NE(viewer, nullptr);
    viewer->chart.UserRights = 2;
    viewer->chart.ActivateGroup(false);
    copy = viewer->chart.Clone();
  }
  void TearDown() override {
    if (copy != nullptr) {
      copy->Done();
      delete copy;
    }
    SharedDialogs3D::TearDown();
  }
  static std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/section/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Run(std::vector<std::function<void(CSeriesDialog&)>> steps) {
    bool ok = false;
    const std::size_t count = steps.size();
    const std::size_t ran = vtest::RunWithSteps<CSeriesDialog>(
        [&] { ok = vi_cdeview::ExecSeriesDialog(&bg, false, 60, 40, true, copy, &c); }, std::move(steps), &bg);
    EXPECT_EQ(ran, count) << "the dialog ended before its script";
    return ok;
  }
  static CSeriesTreeItem* Find(COutlineItemList* list, const std::string& text) {
    for (vlist::CListElem* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next) {
      auto* item = SeriesItemOf(e);
      if (item->Text == text) return item;
      if (CSeriesTreeItem* found = Find(item->Children, text)) return found;
    }
    return nullptr;
  }
  // A line width typed into the settings pane of the chosen entry.
  static void TypeWidth(CSeriesSettingsPane& s, INT width) {
    s.WidthBox->SetValue(width);
    vcore::TEvent ev;
    ev.Kind = vcore::evCommand;
    ev.Code = vcont::ncTextChanged;
    ev.Data = s.WidthBox;
    s.ReceiveEvent(&ev);
  }
  vchart::CGroupItem* Entry(const char* name, INT index) {
    return copy->Groups->GroupAt(copy->ActiveGroup)->Items->Find(name, index);
  }

  vi_basic_test::CSectionCompiler c;
  vi_deview3d::CViewer* viewer = nullptr;
  CDataViewerChart* copy = nullptr;
};

TEST_F(Groups3D, NarrowerWithoutAxisAndDescriptionAndTheDescriptionKept) {
  const bool ok = Run({[](CSeriesDialog& d) {
                         std::int32_t cw = 0, ch = 0;
                         d.GetClientSize(cw, ch);
                         EXPECT_EQ(cw, 400);
                         EXPECT_EQ(ch, 300);
                         EXPECT_EQ(d.WinTitle(), "Skupiny");
                         CSeriesSettingsPane& s = d.Pane.SeriesPane;
                         EXPECT_EQ(s.Rect.w, 130);
                         EXPECT_LE(s.Rect.x + s.Rect.w, d.OK.Rect.x) << "the pane stops short of the buttons";
                         EXPECT_EQ(s.Rect.x, d.Pane.Chooser.Rect.x + d.Pane.Chooser.Rect.w) << "beside the chooser";
                         std::vector<std::string> labels;
                         for (vcont::CStaticText* l : s.Labels) labels.push_back(l->Text());
                         EXPECT_EQ(labels, (std::vector<std::string>{"Tloušťka čáry:"_cz, "Barva:", "Index pole:",
                                                                     "Maska:"}));
                         EXPECT_EQ(s.AxisBox, nullptr);
                         EXPECT_EQ(s.DescriptionBox, nullptr);
                         CSeriesTreeItem* flow = Find(d.Pane.Chooser.RootList, "flow");
                         ASSERT_NE(flow, nullptr);
                         EXPECT_TRUE(flow->Checked());
                         EXPECT_STREQ(flow->Description, "Průtok"_cz) << "loaded from its series";
                         d.Pane.Chooser.TreeView()->SelectItem(flow);
                         EXPECT_EQ(s.WidthBox->GetValue(), 3);
                         EXPECT_FALSE(s.MaskBox->IsDisabled());
                         ExpectGolden("dv3d_groups_dialog", vtest::WindowImage(&d), chart_test::kTextTolerance,
                                      chart_test::kTextShare);
                       },
                       [](CSeriesDialog& d) {
                         // The width edited; the description has no control.
                         TypeWidth(d.Pane.SeriesPane, 5);
                         ASSERT_TRUE(vtest::ClickOn(d, d.OK));
                       }});
  EXPECT_TRUE(ok);
  ASSERT_EQ(copy->ActiveGroup, 2u);
  const vchart::CGroupItem* flow = Entry("flow", 0);
  ASSERT_NE(flow, nullptr);
  EXPECT_EQ(flow->LineWidth, 5);
  EXPECT_STREQ(flow->Description, "Průtok"_cz) << "neither shown nor cleared";
  EXPECT_STREQ(flow->AxisName, "");
  EXPECT_EQ(flow->Color, 0x00FF00);
  const vchart::CGroupItem* levels = Entry("levels", 3);
  ASSERT_NE(levels, nullptr);
  EXPECT_STREQ(levels->Mask, "0.0");
}

// --- The print page -------------------------------------------------------------------------

TEST_F(SharedDialogs3D, PrintPageWithoutTheSizeGroupKeepsZooming) {
  vi_dlg::CPrintSetup setup;
  vi_dlg::CFontKeeper fonts;
  std::strcpy(setup.Header.Parts[0].Lines[0].Text, "Strana #");
  setup.Header.Visible = 1;
  setup.Zooming = 1;
  setup.FirstPageNumber = 3;
  bool ok = false;
  const std::size_t ran = vtest::RunWithSteps<vwin::CWindow>(
      [&] { ok = vi_dlg::ExecPrintPageDialog(&bg, false, view::TRect{100, 100, 600, 400}, setup, fonts); },
      {[](vwin::CWindow& w) {
        std::int32_t cw = 0, ch = 0;
        w.GetClientSize(cw, ch);
        EXPECT_EQ(cw, 510);
        EXPECT_EQ(ch, 310) << "a chart viewer's dialog in the 3D form";
        std::vector<vi_dlg::CPrintPagePane*> panes = ChildrenOf<vi_dlg::CPrintPagePane>(w);
        ASSERT_EQ(panes.size(), 1u);
        vi_dlg::CPrintPagePane& p = *panes[0];
        EXPECT_EQ(p.SizeGroup, nullptr);
        EXPECT_TRUE(ChildrenOf<vcont::CButtonGroup>(p).empty());
        EXPECT_EQ(p.FirstPage->GetValue(), 3);
        ExpectGolden("dv3d_print_page_dialog", vtest::WindowImage(&w), chart_test::kTextTolerance,
                     chart_test::kTextShare);
        p.FirstPage->SetValue(7);
        p.Lines[6]->SetText("Konec");
        vtest::KeyPress(&w, vcore::VK_RETURN, '\r');
      }},
      &bg);
  EXPECT_EQ(ran, 1u);
  EXPECT_TRUE(ok);
  EXPECT_EQ(setup.FirstPageNumber, 7u);
  EXPECT_STREQ(setup.Footer.Parts[0].Lines[0].Text, "Konec");
  EXPECT_EQ(setup.Zooming, 1u) << "the setup keeps its zooming";
}

// A print setup that fits the chart to the page compiles in the 3D viewer
// and keeps its zooming.
TEST_F(Groups3D, APrintSetupWithZoomingCompilesAndKeepsIt) {
  std::string text = Fixture("full.qk");
  const std::string before = "    active_group = 'ostatni';";
  const std::size_t at = text.find(before);
  ASSERT_NE(at, std::string::npos);
  text.insert(at, "    print_setup; zooming = maximize; first_page_number = 4; end_print_setup;\n");
  vi_basic_test::CSectionCompiler other;
  ASSERT_TRUE(other.Compile(text)) << other.FirstMessage();
  auto* v = dynamic_cast<vi_deview3d::CViewer*>(other.Instrument("dv"));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->chart.PrintSetup.Zooming, 1u);
  EXPECT_EQ(v->chart.PrintSetup.FirstPageNumber, 4u);
}

// --- The grid preview -----------------------------------------------------------------------

// The preview of the grid draws its major and minor lines solid in the 3D
// form, though the chart's styles are dashed and dotted; the 2D form keeps
// the styles (the check sees gaps there).
TEST_F(SharedDialogs3D, GridPreviewLinesAreSolidWhateverTheirStyles) {
  CDataViewerChart chart;
  chart.ResetLists();
  chart.Options.PaperColor = 0xFFFFFF;
  chart.Options.FurtherWord |= vi_deviewdl::kMajorGridFlag;
  chart.Grid.GridColor = 0x0000FF;
  chart.Grid.MinorGridColor = 0x00FF00;
  chart.Grid.MinorGrid = 1;
  chart.Grid.MajorLineStyle = 1;
  chart.Grid.MinorLineStyle = 2;
  // A 160 x 100 preview: its frame from (10, 10), cells of 35 x 20; the
  // paper pixels on the row that many pixels below the frame's top.
  const auto gaps = [&](int below) {
    vwin::CWindow top;
    top.Init(view::TRect{0, 0, 160, 100}, 0, "");
    bg.Register(&top);
    vi_deviewdl::CSampleView sample;
    sample.Kind = vi_deviewdl::pkGrid;
    sample.Init(&top, view::TRect{0, 0, 160, 100}, &chart);
    const QImage img = vtest::WindowImage(&top);
    top.Forget(&sample);
    bg.Forget(&top);
    top.Done();
    if (img.isNull()) return -1;
    int frame = 0;
    while (frame < img.height() && img.pixel(40, frame) != qRgb(255, 0, 0)) ++frame;
    if (frame + below >= img.height()) return -1;
    int paper = 0;
    for (int x = 14; x < 148; ++x) paper += img.pixel(x, frame + below) == qRgb(255, 255, 255) ? 1 : 0;
    return paper;
  };
  EXPECT_EQ(gaps(20), 0) << "major row";
  EXPECT_EQ(gaps(10), 0) << "minor row";
  vi_deview3d::RemoveViewerForm();
  EXPECT_GT(gaps(20), 0) << "the 2D form's dashes";
  EXPECT_GT(gaps(10), 0) << "the 2D form's dots";
}

// --- The viewer's commands -------------------------------------------------------------------

// The compiled viewer's commands that open the dialogs on its dialog
// chart; OK takes the result over, Cancel leaves the chart as it was, and
// the dialog chart is gone after either.
class ViewerCommands3D : public Groups3D {
 protected:
  template <class Box>
  bool Command(DWORD command, std::vector<std::function<void(Box&)>> steps) {
    // The dialogs are windows of the desktop: they run from the current
    // background (the application's).
    const std::size_t count = steps.size();
    const std::size_t ran = vtest::RunWithSteps<Box>(
        [&] {
          vcore::TEvent e{};
          e.Kind = vi_deview3d::kCommandEvent;
          e.Code = command;
          viewer->ReceiveEvent(&e);
        },
        std::move(steps), view::PBackground);
    EXPECT_EQ(ran, count) << "the dialog ended before its script";
    EXPECT_EQ(viewer->dialogChart, nullptr) << "the dialog chart released";
    return ran == count;
  }
  static void Confirm(vwin::CWindow& d, vcont::CButton& button) { ASSERT_TRUE(vtest::ClickOn(d, button)); }
  static void Escape(vwin::CWindow& d) { vtest::KeyPress(&d, vcore::VK_ESCAPE, 0x1B); }
  vchart::CSeries* Series(INT width) {
    for (vlist::CListElem* e = viewer->chart.Series != nullptr ? viewer->chart.Series->first : nullptr; e != nullptr;
         e = e->next)
      if (static_cast<vchart::CSeries*>(e)->LineWidth == width) return static_cast<vchart::CSeries*>(e);
    return nullptr;
  }
};

TEST_F(ViewerCommands3D, TimeAxisTakesTheFourFieldsAndKeepsTheRest) {
  CDataViewerChart& c = viewer->chart;
  c.TimeAxis.Content = vchart::kTimeContentDate;
  c.TimeAxis.Position = 1;
  c.TimeAxis.Begin = 1;
  ASSERT_EQ(c.TimeZone, 1u);
  ASSERT_DOUBLE_EQ(c.TimeAxis.Interval, 3600.0);
  const std::string label = c.TimeAxis.Label;
  // Cancel: nothing changes.
  ASSERT_TRUE(Command<CTimeAxisDialog>(1173, {[](CTimeAxisDialog& d) {
                                          d.Pane.Label.SetText("jiný");
                                          d.Pane.Duration.SetText("5m");
                                          d.Pane.Zone.SetSelIndex(1);
                                          Escape(d);
                                        }}));
  EXPECT_EQ(c.TimeAxis.Label, label);
  EXPECT_DOUBLE_EQ(c.TimeAxis.Interval, 3600.0);
  EXPECT_EQ(c.TimeZone, 1u);
  // OK: the label, the length, the steps and the zone; the window one
  // length long, ending no earlier than the run's present.
  const double present = viewer->StepJD();
  ASSERT_TRUE(Command<CTimeAxisDialog>(1173, {[](CTimeAxisDialog& d) {
                                          EXPECT_EQ(d.Pane.Duration.GetTextString(), "1h");
                                          EXPECT_EQ(d.Pane.Zone.GetSelIndex(), 2);
                                          d.Pane.Label.SetText("Doba");
                                          d.Pane.Duration.SetText("2h");
                                          d.Pane.GridCount.SetValue(8);
                                          d.Pane.Zone.SetSelIndex(1);
                                          Confirm(d, d.OK);
                                        }}));
  EXPECT_STREQ(c.TimeAxis.Label, "Doba");
  EXPECT_DOUBLE_EQ(c.TimeAxis.Interval, 7200.0);
  EXPECT_EQ(c.TimeAxis.GridCount, 8);
  EXPECT_EQ(c.TimeZone, 0u);
  EXPECT_EQ(c.TimeAxis.IntervalMs, 7200000);
  EXPECT_EQ(vchtool::JDDiffMs(c.TimeAxis.Start.JulianDate, c.TimeAxis.End.JulianDate), 7200000);
  EXPECT_GE(c.TimeAxis.End.JulianDate, present);
  EXPECT_EQ(c.TimeAxis.Content, vchart::kTimeContentDate) << "the label parts as they were";
  EXPECT_EQ(c.TimeAxis.Position, 1u);
  EXPECT_EQ(c.TimeAxis.Begin, 1u);
  EXPECT_EQ(c.RunState, vi_deview3d::kCommandIdle);
  EXPECT_EQ(viewer->deferredCommand, vi_deview3d::kNoCommand);
}

// The edited groups replace the viewer's and the active group's series are
// made anew from them; while a read runs the change waits in the queue
// without storing the old series.
TEST_F(ViewerCommands3D, GroupsReplaceTheViewersAndTheActiveGroupIsBuiltAgain) {
  ASSERT_NE(Series(3), nullptr) << "flow drawn three wide";
  const auto widen = [](CSeriesDialog& d, bool ok) {
    CSeriesTreeItem* flow = Find(d.Pane.Chooser.RootList, "flow");
    ASSERT_NE(flow, nullptr);
    d.Pane.Chooser.TreeView()->SelectItem(flow);
    TypeWidth(d.Pane.SeriesPane, 6);
    Confirm(d, ok ? d.OK : d.Cancel);
  };
  const auto entryWidth = [&] {
    const vchart::CGroupItem* flow = viewer->chart.Groups->GroupAt(2)->Items->Find("flow", 0);
    return flow != nullptr ? flow->LineWidth : -1;
  };
  ASSERT_TRUE(Command<CSeriesDialog>(1176, {[&](CSeriesDialog& d) { widen(d, false); }}));
  EXPECT_EQ(entryWidth(), 3);
  EXPECT_NE(Series(3), nullptr);
  ASSERT_TRUE(Command<CSeriesDialog>(1176, {[&](CSeriesDialog& d) { widen(d, true); }}));
  EXPECT_EQ(entryWidth(), 6);
  vchart::CSeries* flow = Series(6);
  ASSERT_NE(flow, nullptr) << "the active group's series made from the edited entries";
  EXPECT_STREQ(flow->Description, "Průtok"_cz);
  EXPECT_EQ(viewer->chart.ActiveGroup, 2u);

  // A read runs: the group waits in the queue, the old series not stored.
  viewer->requestQueue = new vi_dlg::CRequestQueue;
  viewer->chart.RunState = vi_deview3d::cmUpdate;
  ASSERT_TRUE(Command<CSeriesDialog>(1176, {[](CSeriesDialog& d) { Confirm(d, d.OK); }}));
  vi_dlg::CRequest* r = viewer->requestQueue->Take();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Command, vi_deview3d::kRequestGroup);
  EXPECT_EQ(r->Card[0], 2u);
  EXPECT_EQ(r->Card[1], 0u) << "the current series are not stored";
  delete r;
  viewer->chart.RunState = vi_deview3d::kCommandIdle;
}

TEST_F(ViewerCommands3D, ValueWindowTakesTheDecimalsOnOKOnly) {
  CDataViewerChart& c = viewer->chart;
  const INT before = c.ValuesWindow.Decimals;
  const INT changed = before == 5 ? 4 : 5;
  ASSERT_TRUE(Command<vi_cdeview::CValuesDialog>(1182, {[&](vi_cdeview::CValuesDialog& d) {
                                                   d.Pane.Decimals.SetValue(changed);
                                                   Escape(d);
                                                 }}));
  EXPECT_EQ(c.ValuesWindow.Decimals, before);
  ASSERT_TRUE(Command<vi_cdeview::CValuesDialog>(1182, {[&](vi_cdeview::CValuesDialog& d) {
                                                   d.Pane.Decimals.SetValue(changed);
                                                   Confirm(d, d.OK);
                                                 }}));
  EXPECT_EQ(c.ValuesWindow.Decimals, changed);
}

}  // namespace
}  // namespace vi_deview3d_test
