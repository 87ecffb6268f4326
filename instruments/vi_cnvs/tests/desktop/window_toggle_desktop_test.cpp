// An instrument put into a window of its own and back by "Přepnout okno"
// (Alt+W) of the environment's visual editor, at a real desktop: qk5 on
// a private X display (with and without a window manager) opens
// drawing.qk, a click selects the draw instrument d (300 x 200 at 10, 10
// of its panel), Alt+W shows it in a window (which the editor draws in
// its work area), Alt+W in the main window puts it back; Ctrl+S saves,
// and d's position is as it was (the window's frame and title bar are not
// taken off its size).
#include <gtest/gtest.h>

#include <QImage>

#include <signal.h>

#include <string>

#include "desktop_fixture.h"
#include "qk5_desktop.h"
#include "screen.h"

namespace window_toggle_desktop {

namespace fs = std::filesystem;
using desktop_test::WaitScreen;

using qk5_desktop::kAreaX;
using qk5_desktop::kAreaY;
// d's place in the work area (the panel at 0, 0).
constexpr int kDrawX = 10, kDrawY = 10;
constexpr char kPosition[] = "    position = 10, 10, 300, 200;";

class WindowToggleDesktop : public desktop::CDesktopTest {};

TEST_P(WindowToggleDesktop, IntoAWindowAndBackKeepsTheInstrumentsSize) {
  const fs::path app = Folder / "app" / "drawing.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_IDE_TEST_DATA_DIR) / "drawing.qk", app);
  ASSERT_NE(std::string::npos, desktop::ReadFileText(app).find(kPosition));
  const fs::path program = qk5_desktop::PrivateRunDir(desktop::HostProgram(QK_DESKTOP_QK5), Folder / "bin");
  desktop::CProgram& qk5 = Start(program.string(), {"--stop-after", "170", app.string()});
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_TRUE(X.Click(at.X + kAreaX + kDrawX + 50, at.Y + kAreaY + kDrawY + 50));
  // The work area around d: the window the editor shows it in is drawn
  // there, a view of the main window.
  const QRect area(at.X + kAreaX, at.Y + kAreaY, kDrawX + 340, kDrawY + 240);
  const QImage selected = desktop_test::Settled(X, Folder).copy(area);
  ASSERT_TRUE(X.Key("alt+w"));
  ASSERT_TRUE(WaitScreen(X, Folder / "in_window.png", [&](const QImage& p) { return p.copy(area) != selected; }))
      << "Alt+W showed no window\n" << qk5.Err();
  const QImage windowed = desktop_test::Settled(X, Folder).copy(area);
  ASSERT_TRUE(X.Activate(main));
  ASSERT_TRUE(X.Key("alt+w"));
  ASSERT_TRUE(WaitScreen(X, Folder / "back.png", [&](const QImage& p) { return p.copy(area) != windowed; }))
      << "the second Alt+W kept the window\n" << qk5.Err();
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }))
      << X.WindowName(main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') == std::string::npos; }))
      << "Ctrl+S saved nothing: " << X.WindowName(main);
  const std::string saved = desktop::ReadFileText(app);
  const std::size_t position = saved.find("    position = 10, 10, ");
  ASSERT_NE(std::string::npos, position) << saved;
  const std::size_t end = saved.find('\n', position);
  std::string line = saved.substr(position, end - position);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  EXPECT_EQ(kPosition, line) << saved;
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(WindowToggleDesktop);

}  // namespace window_toggle_desktop
