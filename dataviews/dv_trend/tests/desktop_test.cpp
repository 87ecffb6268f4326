// Under a private X display, with and without a window manager: this
// program, started with --viewer, opens the settings file of the window
// tests over its archive through the DataView registry in the viewer's own
// window (menu bar, tool box, status bar), writes that window's picture to
// its folder and says so. The test compares the picture with its golden,
// then presses Ctrl+O with real X input and waits for the file dialog.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "desktop_fixture.h"
#include "dv_trend/trendview.h"
#include "trend_window.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_trend_desktop_test {

namespace fs = std::filesystem;
using qk::DWORD;

constexpr char kViewerArg[] = "--viewer";
constexpr char kTitle[] = "Trend on the desktop";
constexpr char kPainted[] = "painted";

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
    std::fflush(stdout);
  });
  const int code = view::Run();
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
  bool opened = false;
  for (int i = 0; i < 100 && !opened; ++i) {
    opened = X.FindWindows(".*", p.Pid()).size() > before;
    if (!opened) usleep(50000);
  }
  EXPECT_TRUE(opened) << "the file dialog";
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
