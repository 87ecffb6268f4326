// Under a private X display, with and without a window manager: this
// program, started with --viewer, opens the settings file of the window
// tests over its archive through the DataView registry in the viewer's own
// window (menu bar, tool box, status bar), writes that window's picture to
// its folder and says so. The test compares the picture with its golden,
// then presses Ctrl+O with real X input and waits for the file dialog;
// opens the settings dialog from the menu bar, types a new title and
// presses OK, which the program reports from the viewer; and opens the
// time interval and the print size boxes from the menus, finds their
// fields on the screen's picture, types an interval and a width into them
// and presses OK, which the program reports as the graph's new window and
// print width.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "desktop_fixture.h"
#include "dv_trend/trendview.h"
#include "trend_window.h"
#include "dv_trend/dialogs.h"
#include "dv_trend/settingsdlg.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vmenu.h"
#include "views/vtab.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_trend_desktop_test {

namespace fs = std::filesystem;
using qk::DWORD;

constexpr char kViewerArg[] = "--viewer";
constexpr char kTitle[] = "Trend on the desktop";
constexpr char kPainted[] = "painted";
constexpr char kMenuAt[] = "settings menu at";
constexpr char kBoxAt[] = "settings box at";
constexpr char kTitleIs[] = "title is";
// The menu bar's title of the settings menu (File, Edit, Settings, Help).
constexpr std::int32_t kSettingsMenu = 2;
constexpr char kItemAt[] = "item";
constexpr char kIntervalBox[] = "interval box";
constexpr char kDimensionsBox[] = "dimensions box";
constexpr char kGraphFrom[] = "graph from";
constexpr char kPrintWidth[] = "print width";

// The middle of a view in its top window's picture.
bool Middle(view::CView* v, std::int32_t& x, std::int32_t& y) {
  if (v == nullptr || !v->PosInTop(x, y)) return false;
  x += v->Rect.w / 2;
  y += v->Rect.h / 2;
  return true;
}

// A view's rectangle in its top window's picture ("x y w h").
std::string PlaceText(view::CView* v) {
  std::int32_t x = 0, y = 0;
  if (v == nullptr || !v->PosInTop(x, y)) return "-1 -1 0 0";
  return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(v->Rect.w) + " " +
         std::to_string(v->Rect.h);
}

// Where a person opens a command from the menu bar: the middle of its
// menu's title in the window, and how many Down keys reach its item in
// the opened menu (the items a line does not separate).
std::string MenuItemText(view::CMenuBar* bar, std::uint32_t command) {
  std::int32_t bx = 0, by = 0;
  if (bar == nullptr || !bar->PosInTop(bx, by)) return "-1 -1 0";
  const std::vector<view::TMenuItemRec>& titles = bar->Items();
  for (std::size_t t = 0; t < titles.size(); ++t) {
    if (titles[t].Sub == nullptr) continue;
    std::int32_t downs = 0;
    for (const view::TMenuItemRec& item : titles[t].Sub->Items()) {
      if (item.Command == 0) continue;
      ++downs;
      if (item.Command != command) continue;
      std::int32_t first = -1, last = -1;
      for (std::int32_t at = 0; at < bar->Rect.w; ++at)
        if (bar->ItemAt(at) == std::int32_t(t)) last = at, first = first < 0 ? at : first;
      return std::to_string(bx + (first + last) / 2) + " " + std::to_string(by + bar->Rect.h / 2) + " " +
             std::to_string(downs);
    }
  }
  return "-1 -1 0";
}

// The program's other part: the viewer in its window until it is ended.
int ShowViewer(const std::string& folder) {
  if (!view::Init_()) return 2;
  dv_trend::Init_();
  const fs::path dir(folder);
  dv_trend_window_test::WriteArchive(dir / "ARCH01.DBF");
  std::string text = dv_trend_window_test::ReadAll(std::string(QK_DV_TREND_TEST_DATA) + "/paint/trend.tvi");
  text.replace(text.find("@DIR@"), 5, dir.string());
  std::ofstream(dir / "trend.tvi", std::ios::binary) << text;
  // Opened from its folder: the status bar shows the same name in every run.
  if (::chdir(dir.c_str()) != 0) return 5;
  const std::string name = "trend.tvi";
  vdata::CDataViewBase registry;
  registry.Scan(QK_RUN_DIR);
  auto* v = dynamic_cast<dv_trend::CTrendViewer*>(registry.InitDataViewFile(DWORD(name.size()), name.c_str()));
  if (v == nullptr) return 3;
  view::CBackground bg;
  vwin::CWindow* w = vdata::GetDataWindow(v, {40, 40, 600, 520});
  if (w == nullptr) return 4;
  bg.Register(w);
  w->SetWinTitle(kTitle);
  w->Show();
  v->NewRect({v->Rect.x, v->Rect.y, dv_trend_window_test::kViewerW, dv_trend_window_test::kViewerH});
  v->SetMaxSheetRect();
  v->Select();
  QTimer::singleShot(300, [&] {
    vtest::SavePng(vtest::WindowImage(w).convertToFormat(QImage::Format_RGB32), folder + "/window.png");
    std::printf("%s\n", kPainted);
    // The middle of the settings menu's title in the window.
    std::int32_t mx = -1, my = -1;
    if (view::CMenuBar* bar = v->friendMenu; bar != nullptr && bar->PosInTop(mx, my)) {
      std::int32_t first = -1, last = -1;
      for (std::int32_t at = 0; at < bar->Rect.w; ++at)
        if (bar->ItemAt(at) == kSettingsMenu) last = at, first = first < 0 ? at : first;
      mx = first < 0 ? -1 : mx + (first + last) / 2;
      my += bar->Rect.h / 2;
    }
    std::printf("%s %d %d\n", kMenuAt, mx, my);
    for (std::uint32_t command : {dv_trend::cmTimeInterval, dv_trend::cmGraphDimensions})
      std::printf("%s %u %s\n", kItemAt, command, MenuItemText(v->friendMenu, command).c_str());
    std::fflush(stdout);
  });
  // The settings dialog's OK and title field when it opens, and the
  // viewer's title whenever it changes.
  bool toldBox = false, toldInterval = false, toldDimensions = false;
  std::string title = v->title;
  // The graph's first moment and length, and the print width.
  const auto graphText = [v] {
    char text[64] = "none";
    if (v->stamps != nullptr && v->samplesRead > 0) {
      std::int32_t h = 0, m = 0, sec = 0;
      vdate::TimeToHMS(v->stamps[0].time, h, m, sec);
      std::snprintf(text, sizeof text, "%02d:%02d:%02d samples %u", h, m, sec, unsigned(v->graphLength));
    }
    return std::string(text);
  };
  std::string graph = graphText();
  double printWidth = v->graphWidth;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* interval = vtest::OpenWindow<dv_trend::CTimeIntervalDialog>(&bg);
    if (interval == nullptr) toldInterval = false;
    if (!toldInterval && interval != nullptr && interval->ok != nullptr) {
      toldInterval = true;
      std::printf("%s %s %s %s %s %s\n", kIntervalBox, PlaceText(interval->fromDate).c_str(),
                  PlaceText(interval->fromTime).c_str(), PlaceText(interval->toDate).c_str(),
                  PlaceText(interval->toTime).c_str(), PlaceText(interval->ok).c_str());
      std::fflush(stdout);
    }
    auto* dimensions = vtest::OpenWindow<dv_trend::CGraphDimensionsDialog>(&bg);
    if (dimensions == nullptr) toldDimensions = false;
    if (!toldDimensions && dimensions != nullptr && dimensions->ok != nullptr) {
      toldDimensions = true;
      std::printf("%s %s %s %s\n", kDimensionsBox, PlaceText(dimensions->width).c_str(),
                  PlaceText(dimensions->depth).c_str(), PlaceText(dimensions->ok).c_str());
      std::fflush(stdout);
    }
    if (graph != graphText()) {
      graph = graphText();
      std::printf("%s %s\n", kGraphFrom, graph.c_str());
      std::fflush(stdout);
    }
    if (printWidth != v->graphWidth) {
      printWidth = v->graphWidth;
      std::printf("%s %.2f\n", kPrintWidth, printWidth);
      std::fflush(stdout);
    }
    auto* box = vtest::OpenWindow<vtab::CTabDialogBox>(&bg);
    if (box == nullptr) toldBox = false;
    auto* tab = box != nullptr ? dynamic_cast<dv_trend::CTrendSettingsTab*>(box->Tab) : nullptr;
    std::int32_t ox = 0, oy = 0, fx = 0, fy = 0;
    if (!toldBox && tab != nullptr && Middle(&box->OK, ox, oy) && Middle(tab->titleText, fx, fy)) {
      toldBox = true;
      std::printf("%s %d %d %d %d\n", kBoxAt, ox, oy, fx, fy);
      std::fflush(stdout);
    }
    if (title != v->title) {
      title = v->title;
      std::printf("%s '%s' %s\n", kTitleIs, title.c_str(), v->Saved ? "saved" : "modified");
      std::fflush(stdout);
    }
  });
  watch.start(50);
  const int code = view::Run();
  watch.stop();
  w->Done();
  delete w;
  registry.Done();
  return code;
}

class TrendDesktop : public desktop::CDesktopTest {};

TEST_P(TrendDesktop, TheWindowEqualsItsGoldenAndCtrlOOpensTheFileDialog) {
  const fs::path home = Folder / "home";
  fs::create_directories(home);
  desktop::CProgram& p = Start("/proc/self/exe", {kViewerArg, Folder.string()}, {{"QK_HOME", home.string()}});
  const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
  ASSERT_NE(window, 0u) << p.Err();
  ASSERT_TRUE(p.WaitOutput(kPainted)) << p.Err();
  const QImage img = vtest::LoadPng((Folder / "window.png").string());
  ASSERT_FALSE(img.isNull());
  ExpectGolden("desktop_window", img, 48, 0.01);

  X.Activate(window);
  const std::size_t before = X.FindWindows(".*", p.Pid()).size();
  ASSERT_TRUE(X.Key("ctrl+o"));
  const bool opened = desktop::WaitUntil([&] { return X.FindWindows(".*", p.Pid()).size() > before; }, 5000);
  EXPECT_TRUE(opened) << "the file dialog";
  p.Signal(SIGTERM);
}

TEST_P(TrendDesktop, TheSettingsDialogFromTheMenuTakesATypedTitleOnOK) {
  const fs::path home = Folder / "home";
  fs::create_directories(home);
  desktop::CProgram& p = Start("/proc/self/exe", {kViewerArg, Folder.string()}, {{"QK_HOME", home.string()}});
  const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
  ASSERT_NE(window, 0u) << p.Err();
  ASSERT_TRUE(p.WaitOutput(kMenuAt)) << p.Err();
  int mx = -1, my = -1;
  std::istringstream(p.Out().substr(p.Out().find(kMenuAt) + std::strlen(kMenuAt))) >> mx >> my;
  ASSERT_GE(mx, 0) << "no settings menu";
  X.Activate(window);
  const std::optional<desktop::TRect> g = X.Geometry(window);
  ASSERT_TRUE(g.has_value());
  // "Nastavení", then its first item "Vlastnosti..." once the menu shows.
  const std::vector<desktop::TWindow> shown = X.FindWindows("", p.Pid());
  ASSERT_TRUE(X.Click(g->X + mx, g->Y + my));
  ASSERT_NE(0u, X.WaitNewWindow(shown, p.Pid())) << "the settings menu";
  ASSERT_TRUE(X.Key("Down Return"));
  const desktop::TWindow box = X.WaitWindow("Nastaven", p.Pid());
  ASSERT_NE(box, 0u) << p.Out() << p.Err();
  ASSERT_TRUE(p.WaitOutput(kBoxAt)) << p.Out();
  int ox = 0, oy = 0, fx = 0, fy = 0;
  std::istringstream(p.Out().substr(p.Out().find(kBoxAt) + std::strlen(kBoxAt))) >> ox >> oy >> fx >> fy;
  X.Activate(box);
  const std::optional<desktop::TRect> b = X.Geometry(box);
  ASSERT_TRUE(b.has_value());
  // The title field: its text "Kotelna" replaced by typing.
  ASSERT_TRUE(X.Click(b->X + fx, b->Y + fy));
  ASSERT_TRUE(X.Key("End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace"));
  ASSERT_TRUE(X.Type("Strojovna"));
  ASSERT_TRUE(X.Click(b->X + ox, b->Y + oy));
  EXPECT_TRUE(p.WaitOutput(std::string(kTitleIs) + " 'Strojovna' modified")) << p.Out() << p.Err();
  EXPECT_TRUE(X.WaitNoWindow("Nastaven", p.Pid()));
  p.Signal(SIGTERM);
}

// The numbers that follow the last line of the program's output that
// begins with what.
std::vector<int> Numbers(const std::string& out, const std::string& what) {
  std::vector<int> numbers;
  const std::size_t at = out.rfind(what + " ");
  if (at == std::string::npos) return numbers;
  std::istringstream line(out.substr(at + what.size(), out.find('\n', at) - at - what.size()));
  for (int n = 0; line >> n;) numbers.push_back(n);
  return numbers;
}

// Whether a field's text shows in the picture of its window: the dark
// strokes of its characters inside its border, in the rectangle (x, y, w,
// h); a frame painted over the field leaves its plain paper there.
bool FieldShows(const QImage& window, int x, int y, int w, int h, std::string& seen) {
  constexpr int kBorder = 2, kLeastInk = 10;
  int ink = 0;
  for (int yy = y + kBorder; yy < y + h - kBorder && yy < window.height(); ++yy)
    for (int xx = x + kBorder; xx < x + w - kBorder && xx < window.width(); ++xx)
      if (qGray(window.pixel(xx, yy)) < 100) ++ink;
  seen = std::to_string(ink) + " points of ink";
  return ink > kLeastInk;
}

class TrendBoxes : public desktop::CDesktopTest {
 protected:
  // The viewer started and its window active; the places of its menu
  // items read.
  void StartViewer() {
    const fs::path home = Folder / "home";
    fs::create_directories(home);
    Program = &Start("/proc/self/exe", {kViewerArg, Folder.string()}, {{"QK_HOME", home.string()}});
    Window = X.WaitWindow(kTitle, Program->Pid());
    ASSERT_NE(Window, 0u) << Program->Err();
    ASSERT_TRUE(Program->WaitOutput(std::string(kItemAt) + " " + std::to_string(dv_trend::cmGraphDimensions)))
        << Program->Err();
    X.Activate(Window);
  }
  // Opens the box of a command from its menu by the mouse and the keys;
  // the box's window, with its fields' rectangles as the program tells
  // them (five numbers a field after the box's name).
  desktop::TWindow OpenBox(std::uint32_t command, const std::string& name, const char* told, std::vector<int>& places) {
    const std::vector<int> item = Numbers(Program->Out(), std::string(kItemAt) + " " + std::to_string(command));
    const std::optional<desktop::TRect> g = X.Geometry(Window);
    if (item.size() != 3 || item[0] < 0 || !g) return 0;
    const std::vector<desktop::TWindow> shown = X.FindWindows("", Program->Pid());
    if (!X.Click(g->X + item[0], g->Y + item[1]) || X.WaitNewWindow(shown, Program->Pid()) == 0) return 0;
    std::string downs;
    for (int i = 0; i < item[2]; ++i) downs += "Down ";
    if (!X.Key(downs + "Return")) return 0;
    const desktop::TWindow box = X.WaitWindow(name, Program->Pid());
    if (box == 0 || !Program->WaitOutput(told) || !X.WaitSteady(box)) return 0;
    places = Numbers(Program->Out(), told);
    X.Activate(box);
    return box;
  }
  // Each field's text (x y w h, in order) shows in the real screen's
  // picture of the box.
  void ExpectFieldsShow(desktop::TWindow box, const std::vector<int>& places, std::size_t fields) {
    const fs::path shot = Folder / ("box_" + std::to_string(box) + ".png");
    ASSERT_TRUE(X.ScreenshotWindow(box, shot));
    const QImage picture = vtest::LoadPng(shot.string());
    ASSERT_FALSE(picture.isNull());
    ASSERT_GE(places.size(), 4 * fields);
    for (std::size_t f = 0; f < fields; ++f) {
      std::string seen;
      EXPECT_TRUE(FieldShows(picture, places[4 * f], places[4 * f + 1], places[4 * f + 2], places[4 * f + 3], seen))
          << "field " << f << ": " << seen;
    }
  }
  // Types a text over a field's whole text.
  void TypeInto(desktop::TWindow box, const std::vector<int>& places, std::size_t field, const std::string& text) {
    const std::optional<desktop::TRect> b = X.Geometry(box);
    ASSERT_TRUE(b.has_value());
    const int* r = &places[4 * field];
    ASSERT_TRUE(X.Click(b->X + r[0] + r[2] - 5, b->Y + r[1] + r[3] / 2));
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Key("ctrl+a"));
    ASSERT_TRUE(X.Type(text));
  }
  void ClickMiddle(desktop::TWindow box, const std::vector<int>& places, std::size_t field) {
    const std::optional<desktop::TRect> b = X.Geometry(box);
    ASSERT_TRUE(b.has_value());
    const int* r = &places[4 * field];
    ASSERT_TRUE(X.Click(b->X + r[0] + r[2] / 2, b->Y + r[1] + r[3] / 2));
  }
  desktop::CProgram* Program = nullptr;
  desktop::TWindow Window = 0;
};

// The archive's 30 records from 8:00; the window shows ten of them at the
// start. The interval 8:05 to 8:09 typed into the box is a window of five.
TEST_P(TrendBoxes, TheTimeIntervalBoxShowsItsFieldsAndATypedIntervalChangesTheGraph) {
  ASSERT_NO_FATAL_FAILURE(StartViewer());
  std::vector<int> places;
  const desktop::TWindow box = OpenBox(dv_trend::cmTimeInterval, "^Zobrazit", kIntervalBox, places);
  ASSERT_NE(0u, box) << Program->Out() << Program->Err();
  ASSERT_NO_FATAL_FAILURE(ExpectFieldsShow(box, places, 4));
  ASSERT_NO_FATAL_FAILURE(TypeInto(box, places, 1, "08:05:00"));
  ASSERT_NO_FATAL_FAILURE(TypeInto(box, places, 3, "08:09:00"));
  ASSERT_NO_FATAL_FAILURE(ClickMiddle(box, places, 4));
  EXPECT_TRUE(Program->WaitOutput(std::string(kGraphFrom) + " 08:05:00 samples 5")) << Program->Out();
  EXPECT_TRUE(X.WaitNoWindow("^Zobrazit", Program->Pid()));
  Program->Signal(SIGTERM);
}

TEST_P(TrendBoxes, ThePrintSizeBoxShowsItsFieldsAndATypedWidthIsThePrintedGraphsWidth) {
  ASSERT_NO_FATAL_FAILURE(StartViewer());
  std::vector<int> places;
  const desktop::TWindow box = OpenBox(dv_trend::cmGraphDimensions, "grafu pro tisk$", kDimensionsBox, places);
  ASSERT_NE(0u, box) << Program->Out() << Program->Err();
  ASSERT_NO_FATAL_FAILURE(ExpectFieldsShow(box, places, 2));
  ASSERT_NO_FATAL_FAILURE(TypeInto(box, places, 0, "20.5"));
  ASSERT_NO_FATAL_FAILURE(ClickMiddle(box, places, 2));
  EXPECT_TRUE(Program->WaitOutput(std::string(kPrintWidth) + " 20.50")) << Program->Out();
  EXPECT_TRUE(X.WaitNoWindow("grafu pro tisk$", Program->Pid()));
  Program->Signal(SIGTERM);
}

QK_DESKTOP_CASES(TrendDesktop);
QK_DESKTOP_CASES(TrendBoxes);

}  // namespace dv_trend_desktop_test

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], dv_trend_desktop_test::kViewerArg) == 0)
    return dv_trend_desktop_test::ShowViewer(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
