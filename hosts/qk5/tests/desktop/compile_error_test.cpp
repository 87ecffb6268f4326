// A compile error's message with the real mouse: a double click on it in
// the message pane puts the caret on the error's line, and does so again
// after a click into the source and one into the message pane (no mouse
// loop of the source is left running). What is typed there and saved
// shows where the caret was. F7 on the visual page, where the environment
// opens, shows the source page with the compile's result in the message
// pane.
#include <signal.h>

#include <sstream>

#include "screen.h"

namespace {

class CompileError : public desktop_test::CPlantTest {};

// The message pane's third line, a compile's result (below the version
// and the "compiling" line), points of the window.
constexpr int kResultLineY = 755;

TEST_P(CompileError, TheDoubleClickOnTheMessageGoesToTheLineEveryTime) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  auto line = [&](int n) { return At.Y + 79 + 15 * (n - 1); };
  constexpr int kErrorLine = 12;  // "settings"
  const int message = At.Y + kResultLineY;
  ASSERT_TRUE(X.Click(At.X + 300, line(kErrorLine)));
  ASSERT_TRUE(X.Key("Home"));
  ASSERT_TRUE(X.Type("@@ "));
  ASSERT_TRUE(X.Key("F7"));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "compiled.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, message, At.X + 30, At.X + 300);
  })) << "no error message";
  ASSERT_TRUE(X.Click(At.X + 300, line(30)));  // elsewhere in the source first
  ASSERT_TRUE(X.DoubleClick(At.X + 100, message));
  ASSERT_TRUE(X.Type("Q"));
  ASSERT_TRUE(X.Click(At.X + 300, line(30)));
  ASSERT_TRUE(X.Click(At.X + 600, At.Y + 850));  // the message pane's empty part
  ASSERT_TRUE(X.DoubleClick(At.X + 100, message));
  ASSERT_TRUE(X.Type("R"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  std::vector<std::string> lines;
  const bool saved = desktop::WaitUntil([&] {
    lines.clear();
    std::istringstream s(desktop::ReadFileText(Plant));
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines.size() > kErrorLine && lines[kErrorLine - 1].find('R') != std::string::npos;
  });
  ASSERT_TRUE(saved) << (lines.size() > kErrorLine ? lines[kErrorLine - 1] : "");
  EXPECT_NE(std::string::npos, lines[kErrorLine - 1].find('Q')) << lines[kErrorLine - 1];
  EXPECT_NE(std::string::npos, lines[kErrorLine - 1].find("settings")) << lines[kErrorLine - 1];
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i != kErrorLine - 1) {
      EXPECT_EQ(std::string::npos, lines[i].find('Q')) << i + 1 << ": " << lines[i];
    }
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

TEST_P(CompileError, F7OnTheVisualPageShowsTheSourceWithTheResult) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  X.Activate(Main);
  ASSERT_TRUE(X.MoveMouse(At.X + 1000, At.Y + 600));
  ASSERT_TRUE(X.Key("F7"));
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "compiled.png", [&](const QImage& p) {
    return p.pixel(At.X + 900, At.Y + 400) == qRgb(255, 255, 255) &&
           desktop_test::TextOnRow(p, At.Y + kResultLineY, At.X + 30, At.X + 300);
  })) << "F7 showed no source page with a result (compiled.png)";
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(CompileError);

}  // namespace
