// Under a private X display, with and without a window manager: this
// program, started with --viewer, opens the settings file of the window
// tests over its archive through the DataView registry in the viewer's own
// window (menu bar, tool box, status bar), writes that window's picture to
// its folder and says so. The test compares the picture with its golden,
// then presses Ctrl+O with real X input and waits for the file dialog; and
// opens the settings dialog from the menu bar, types a new title and
// presses OK, which the program reports from the viewer.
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

#include "../../../platform/views/tests/golden_files.h"
#include "desktop_fixture.h"
#include "dv_trend/trendview.h"
#include "trend_window.h"
#include "dv_trend/settingsdlg.h"
#include "views/vdata.h"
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

// The middle of a view in its top window's picture.
bool Middle(view::CView* v, std::int32_t& x, std::int32_t& y) {
  if (v == nullptr || !v->PosInTop(x, y)) return false;
  x += v->Rect.w / 2;
  y += v->Rect.h / 2;
  return true;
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
    std::fflush(stdout);
  });
  // The settings dialog's OK and title field when it opens, and the
  // viewer's title whenever it changes.
  bool toldBox = false;
  std::string title = v->title;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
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

QK_DESKTOP_CASES(TrendDesktop);

}  // namespace dv_trend_desktop_test

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], dv_trend_desktop_test::kViewerArg) == 0)
    return dv_trend_desktop_test::ShowViewer(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
