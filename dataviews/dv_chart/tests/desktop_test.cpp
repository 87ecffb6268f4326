// Under a private X display, with and without a window manager: this
// program, started with --graph, shows a graph of a small table in a
// window of its own (menus, tool box, chart-type tool box) and writes to
// its output where its tools and its legend lie and, whenever the chart
// type, the selection or the legend's place changes, what changed (for a
// new chart type also the plot area's picture, into its folder). The test
// clicks through the 17 chart types with real X input and compares each
// picture with the type's golden, then selects the legend with a double
// click and drags it; and right-clicks the value axis, opens its range
// from the axis sheet, fixes the upper bound by typing and applies it;
// and opens the settings window "Graf" from the menu bar's "Volby", goes
// to its title page in its tab list and types the chart's title,
// cancelled first, then confirmed.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTimer>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_start.h"
#include "desktop_fixture.h"
#include "dv_chart/dv_chart.h"
#include "dv_chart/gr_dialogs.h"
#include "dv_chart/sheets.h"
#include "views/vdata.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace {

constexpr char kGraphArg[] = "--graph";
constexpr char kTitle[] = "Graph on the desktop";
constexpr char kPlaced[] = "placed";
// The state line of the selected legend, before its place.
constexpr char kMovedLegend[] = "state part 2 handles 1 legend ";
constexpr char kLegendArg[] = "legend";
// The menu bar's "Volby": the settings window "Graf".
constexpr std::int32_t kOptionsItem = 2;
// The picture of a view cut from its window's picture.
QImage ViewPicture(vwin::CWindow* w, view::CView* v) {
  const QImage all = vtest::WindowImage(w);
  std::int32_t x = 0, y = 0;
  v->PosInTop(x, y);
  return all.copy(x, y, v->Rect.w, v->Rect.h).convertToFormat(QImage::Format_RGB32);
}

// The centre of a view in its top window's coordinates.
std::string CentreOf(view::CView* v) {
  std::int32_t x = 0, y = 0;
  v->PosInTop(x, y);
  return std::to_string(x + v->Rect.w / 2) + " " + std::to_string(y + v->Rect.h / 2);
}

// The program's other part: the graph in its window until it is ended.
int ShowGraph(const std::string& folder, bool legend) {
  if (!view::Init_()) return 2;
  dv_chart::Init_();
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  auto* g = dynamic_cast<dv_chart::CGraphView*>(registry.InitDataView(".GRA"));
  if (g == nullptr) return 3;
  view::CBackground bg;
  vwin::CWindow* w = vdata::GetDataWindow(g, {40, 40, 640, 520});
  if (w == nullptr) return 4;
  bg.Register(w);
  w->SetWinTitle(kTitle);
  w->Show();
  g->NewRect({g->Rect.x, g->Rect.y, 400, 300});
  dv_chart_test::TypesTable table;
  g->graphPar.axisY.showLabels = 1;
  g->graphPar.axisY.font = table.t.fontList->PackedFont("Liberation Sans", 9, 0);
  g->SetGraph(&table.t, table.kLayer, 0, 0, table.kCategories - 1, 3);
  if (legend) {
    g->graphPar.legend.shown = 1;
    g->graphPar.legend.rect = {300, 60, 90, 90};
    g->ShowLegend();
  }
  g->SetSaved(true);
  g->Select();
  std::int32_t gx = 0, gy = 0;
  g->PosInTop(gx, gy);
  std::printf("%s %d %d\n", kPlaced, gx, gy);
  std::printf("axisY %s\n", CentreOf(g->axisYDescript).c_str());
  // The middle of the menu bar's "Volby", in the window.
  if (view::CMenuBar* bar = g->menuBar) {
    std::int32_t mx = 0, my = 0, first = -1, last = -1;
    bar->PosInTop(mx, my);
    for (std::int32_t at = 0; at < bar->Rect.w; ++at)
      if (bar->ItemAt(at) == kOptionsItem) last = at, first = first < 0 ? at : first;
    if (first >= 0) std::printf("options %d %d\n", mx + (first + last) / 2, my + bar->Rect.h / 2);
  }
  for (std::uint32_t t = 0; t < gr_dlg::kChartTypes; ++t) {
    vtool::CToolButton* b = g->typeToolBox->FindTool(dv_chart::cmChartType0 + t);
    std::int32_t x = 0, y = 0;
    b->PosInTop(x, y);
    std::printf("tool %u %d %d\n", t, x + b->Rect.w / 2, y + b->Rect.h / 2);
  }
  std::fflush(stdout);
  std::uint32_t lastType = g->graphPar.chartType;
  std::string lastState;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (g->graphPar.chartType != lastType) {
      lastType = g->graphPar.chartType;
      const std::string file = folder + "/type" + std::to_string(lastType) + ".png";
      vtest::SavePng(ViewPicture(w, g->sheet), file);
      std::printf("type %u\n", lastType);
    }
    std::ostringstream s;
    s << "state part " << g->selectedPart << " handles " << int(g->handlesShown);
    if (g->legendView != nullptr) s << " legend " << g->legendView->Rect.x << "," << g->legendView->Rect.y;
    s << " saved " << int(g->Saved);
    // The settings dialogs open: where their controls lie.
    if (auto* sheet = vtest::OpenWindow<vtab::CTabDialogBox>()) {
      gr_dlg::CAxisPage* page = nullptr;
      for (view::CView* c : sheet->Tab->Children())
        if (auto* p = dynamic_cast<gr_dlg::CAxisPage*>(c)) page = p;
      if (page != nullptr && page->range != nullptr)
        s << "\nsheet " << CentreOf(page->range) << " " << CentreOf(&sheet->OK);
    }
    if (auto* range = vtest::OpenWindow<gr_dlg::CAxisRangeDialog>())
      s << "\nrange " << CentreOf(range->automatic[1]) << " " << CentreOf(range->value[1]) << " "
        << CentreOf(range->ok);
    // The settings window: its tab list, the title's edit box, OK and
    // Cancel, and the page shown.
    if (auto* box = vtest::OpenWindow<dv_chart::CGraphSettingsBox>()) {
      vcont::CTabListBox* tabs = box->container != nullptr ? box->container->List : nullptr;
      if (tabs != nullptr && box->title != nullptr && box->title->text != nullptr && box->OK != nullptr &&
          box->Cancel != nullptr) {
        s << "\nbox " << CentreOf(tabs) << " " << CentreOf(box->title->text) << " " << CentreOf(box->OK) << " "
          << CentreOf(box->Cancel) << " page " << box->container->GetSelIndex();
      }
    }
    s << "\ntitle '" << g->graphPar.title.text << "' shown " << int(g->graphPar.title.shown);
    s << "\naxis max " << g->graphPar.axisY.maximum << " auto " << (g->graphPar.axisY.flags & 0xF);
    if (s.str() != lastState) {
      lastState = s.str();
      std::printf("%s\n", lastState.c_str());
    }
    std::fflush(stdout);
  });
  timer.start(50);
  const int code = view::Run();
  timer.stop();
  w->Done();
  delete w;
  registry.Done();
  return code;
}

class GraphDesktop : public desktop::CDesktopTest {
 protected:
  // The graph, with a legend or without (the plot area's pictures are
  // those of the plot alone).
  desktop::CProgram& Open(bool legend) {
    std::vector<std::string> args = {kGraphArg, Folder.string()};
    if (legend) args.push_back(kLegendArg);
    desktop::CProgram& p = Start("/proc/self/exe", args);
    EXPECT_TRUE(p.WaitOutput("tool 16 ")) << p.Err();
    std::istringstream out(p.Out().substr(p.Out().find(kPlaced) + std::strlen(kPlaced)));
    out >> GX >> GY;
    for (std::uint32_t t = 0; t < gr_dlg::kChartTypes; ++t) {
      const std::string key = "tool " + std::to_string(t) + " ";
      std::istringstream tool(p.Out().substr(p.Out().find(key) + key.size()));
      tool >> ToolX[t] >> ToolY[t];
    }
    const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
    EXPECT_NE(window, 0u) << p.Err();
    X.Activate(window);
    const std::optional<desktop::TRect> r = X.Geometry(window);
    EXPECT_TRUE(r.has_value());
    if (r) {
      WX = r->X;
      WY = r->Y;
    }
    return p;
  }
  // A dialog window of the program (any window but the graph's). The
  // framework's windows titled only when made carry the toolkit's name on
  // the X display, so a dialog is told by its size: the range dialog is
  // the small one.
  desktop::TWindow Dialog(desktop::CProgram& p, bool small) {
    desktop::TWindow found = 0;
    desktop::WaitUntil([&] {
      for (desktop::TWindow w : X.FindWindows(".*", p.Pid())) {
        if (X.WindowName(w) == kTitle) continue;
        const std::optional<desktop::TRect> r = X.Geometry(w);
        if (r && r->Width > 100 && (r->Width < kSmallDialog) == small) found = w;
      }
      return found != 0;
    }, kDialogMs);
    return found;
  }
  bool WaitUntilClosed(desktop::TWindow w) {
    return desktop::WaitUntil([&] { return !X.IsViewable(w); }, kDialogMs);
  }
  // The program's windows, for a failure's message.
  std::string Windows(desktop::CProgram& p) {
    std::string all;
    for (desktop::TWindow w : X.FindWindows(".*", p.Pid())) {
      const std::optional<desktop::TRect> r = X.Geometry(w);
      all += X.WindowName(w) + " " + (r ? std::to_string(r->Width) : std::string("?")) + "; ";
    }
    return all;
  }
  static constexpr int kSmallDialog = 420;
  // How long a dialog may take to open or close (times the time scale).
  static constexpr int kDialogMs = 5000;
  int WX = 0, WY = 0, GX = 0, GY = 0;
  int ToolX[gr_dlg::kChartTypes] = {}, ToolY[gr_dlg::kChartTypes] = {};
};

TEST_P(GraphDesktop, TheChartTypeToolsSwitchThroughTheSeventeenTypes) {
  desktop::CProgram& p = Open(false);
  // From the last type down to the first, so that every click changes it.
  for (int t = static_cast<int>(gr_dlg::kChartTypes) - 1; t >= 0; --t) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(X.Click(WX + ToolX[t], WY + ToolY[t]));
    ASSERT_TRUE(p.WaitOutput("type " + std::to_string(t) + "\n")) << p.Out();
    const QImage img = vtest::LoadPng((Folder / ("type" + std::to_string(t) + ".png")).string());
    ASSERT_FALSE(img.isNull());
    const bool text = t == gr_dlg::ctPie;
    ExpectGolden("dv_chart_type" + std::to_string(t), img, text ? 48 : 0, text ? 0.002 : 0.0);
  }
  p.Signal(SIGTERM);
}

TEST_P(GraphDesktop, ADoubleClickSelectsTheLegendAndADragMovesIt) {
  desktop::CProgram& p = Open(true);
  ASSERT_TRUE(p.WaitOutput("state part 0 handles 0 legend 300,60 saved 1")) << p.Out();
  ASSERT_TRUE(X.DoubleClick(WX + GX + 340, WY + GY + 100));
  ASSERT_TRUE(p.WaitOutput("state part 2 handles 1 legend 300,60")) << p.Out();
  ASSERT_TRUE(X.Drag(WX + GX + 340, WY + GY + 100, WX + GX + 300, WY + GY + 130));
  // The legend follows the drag by its 40 and 30 dots. Among many tests
  // at once it has ended a dot short (at 261, never seen alone): a dot
  // either way is the pointer's landing, not the drag's.
  int legendX = 0, legendY = 0;
  const bool moved = desktop::WaitUntil([&] {
    // The first state line of the legend not saved: the one after the drag.
    const std::string out = p.Out();
    for (std::size_t at = out.find(kMovedLegend); at != std::string::npos; at = out.find(kMovedLegend, at + 1)) {
      const char* place = out.c_str() + at + std::strlen(kMovedLegend);
      int saved = 1;
      if (std::sscanf(place, "%d,%d saved %d", &legendX, &legendY, &saved) == 3 && saved == 0) return true;
    }
    return false;
  });
  ASSERT_TRUE(moved) << p.Out();
  EXPECT_NEAR(legendX, 260, 1) << p.Out();
  EXPECT_NEAR(legendY, 90, 1) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(GraphDesktop, ARightClickOnTheValueAxisOpensItsRangeAndATypedBoundIsApplied) {
  desktop::CProgram& p = Open(true);
  const std::string out = p.Out();
  std::istringstream axis(out.substr(out.find("axisY ") + 6));
  int ax = 0, ay = 0;
  axis >> ax >> ay;
  ASSERT_TRUE(p.WaitOutput("axis max ")) << p.Out();
  unsigned automatic = 0;
  {
    const std::string o = p.Out();
    std::istringstream in(o.substr(o.find(" auto ", o.find("axis max ")) + 6));
    in >> automatic;
  }
  ASSERT_TRUE(X.Click(WX + ax, WY + ay, 3));
  ASSERT_TRUE(p.WaitOutput("\nsheet ")) << p.Out() << p.Err();
  const desktop::TWindow sheet = Dialog(p, false);
  ASSERT_NE(sheet, 0u) << Windows(p);
  const std::optional<desktop::TRect> sr = X.Geometry(sheet);
  ASSERT_TRUE(sr.has_value());
  int rx = 0, ry = 0, okx = 0, oky = 0;
  {
    const std::string o = p.Out();
    std::istringstream in(o.substr(o.rfind("\nsheet ") + 7));
    in >> rx >> ry >> okx >> oky;
  }
  X.Activate(sheet);
  ASSERT_TRUE(X.Click(sr->X + rx, sr->Y + ry));
  ASSERT_TRUE(p.WaitOutput("\nrange ")) << p.Out();
  const desktop::TWindow range = Dialog(p, true);
  ASSERT_NE(range, 0u);
  const std::optional<desktop::TRect> rr = X.Geometry(range);
  ASSERT_TRUE(rr.has_value());
  int cx = 0, cy = 0, bx = 0, by = 0, rox = 0, roy = 0;
  {
    const std::string o = p.Out();
    std::istringstream in(o.substr(o.rfind("\nrange ") + 7));
    in >> cx >> cy >> bx >> by >> rox >> roy;
  }
  X.Activate(range);
  // "Horní mez" fixed, the box cleared by keys and 200 typed.
  ASSERT_TRUE(X.Click(rr->X + cx - 30, rr->Y + cy));
  ASSERT_TRUE(X.Click(rr->X + bx, rr->Y + by));
  ASSERT_TRUE(X.Key("End"));
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(X.Key("BackSpace"));
  ASSERT_TRUE(X.Type("200"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.Click(rr->X + rox, rr->Y + roy));
  ASSERT_TRUE(WaitUntilClosed(range));
  X.Activate(sheet);
  ASSERT_TRUE(X.Click(sr->X + okx, sr->Y + oky));
  EXPECT_TRUE(p.WaitOutput("axis max 200 auto " + std::to_string(automatic & ~gr_dlg::afAutoMaximum) + "\n"))
      << p.Out();
  EXPECT_TRUE(p.WaitOutput("saved 0")) << p.Out();
  p.Signal(SIGTERM);
}

TEST_P(GraphDesktop, TheSettingsWindowOfVolbyTakesATypedTitleOnOkAlone) {
  desktop::CProgram& p = Open(false);
  ASSERT_TRUE(p.WaitOutput("options ")) << p.Out();
  int ox = 0, oy = 0;
  {
    std::istringstream in(p.Out().substr(p.Out().find("options ") + 8));
    in >> ox >> oy;
  }
  ASSERT_TRUE(p.WaitOutput("\ntitle '")) << p.Out();
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    const std::size_t from = p.Out().size();
    ASSERT_TRUE(X.Click(WX + ox, WY + oy));
    ASSERT_TRUE(desktop::WaitUntil([&] { return p.Out().find("\nbox ", from) != std::string::npos; }, kDialogMs))
        << p.Out() << p.Err();
    const desktop::TWindow box = Dialog(p, false);
    ASSERT_NE(box, 0u) << Windows(p);
    ASSERT_TRUE(X.WaitSteady(box, kDialogMs));
    const std::optional<desktop::TRect> r = X.Geometry(box);
    ASSERT_TRUE(r.has_value());
    int tx = 0, ty = 0, ex = 0, ey = 0, kx = 0, ky = 0, cx = 0, cy = 0;
    {
      const std::string o = p.Out();
      std::istringstream in(o.substr(o.find("\nbox ", from) + 5));
      in >> tx >> ty >> ex >> ey >> kx >> ky >> cx >> cy;
    }
    X.Activate(box);
    // A press in the tab list, then End: its last tab, "Titulek", shows
    // the title page.
    ASSERT_TRUE(X.Click(r->X + tx, r->Y + ty));
    ASSERT_TRUE(X.Key("End"));
    ASSERT_TRUE(desktop::WaitUntil([&] {
      const std::string o = p.Out();
      return o.find(" page " + std::to_string(dv_chart::CGraphSettingsBox::pgTitle), from) != std::string::npos;
    }, kDialogMs)) << p.Out();
    // The title's text replaced by a typed one.
    ASSERT_TRUE(X.Click(r->X + ex, r->Y + ey));
    std::string erase = "End";
    for (std::size_t i = 0; i <= gr_dlg::kTitleTextHigh; ++i) erase += " BackSpace";
    ASSERT_TRUE(X.Key(erase));
    ASSERT_TRUE(X.Type(ok ? "Tlak" : "Teplota"));
    if (ok) X.ScreenshotWindow(box, Folder / "settings.png");
    ASSERT_TRUE(ok ? X.Click(r->X + kx, r->Y + ky) : X.Click(r->X + cx, r->Y + cy));
    ASSERT_TRUE(WaitUntilClosed(box));
    X.Activate(X.WaitWindow(kTitle, p.Pid()));
  }
  EXPECT_TRUE(p.WaitOutput("\ntitle 'Tlak' ")) << p.Out();
  EXPECT_EQ(p.Out().find("Teplota"), std::string::npos) << p.Out();
  p.Signal(SIGTERM);
}

QK_DESKTOP_CASES(GraphDesktop);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], kGraphArg) == 0)
    return ShowGraph(argv[2], argc > 3 && std::strcmp(argv[3], kLegendArg) == 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
