// The chart window at a real desktop, with and without a window manager,
// driven by real X input: a press beside the cursor line drags it, a
// press farther away jumps to the nearest sample, Home at buffers that
// start later asks for history with command 2012, and a window made
// narrower asks once for the data of its new geometry (2018). The
// program's log shows each.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "ready_places.h"

namespace {

using desktop::CDesktopTest;
using viewer_desktop::CountOf;

// The last "cursor P sample S" line.
bool LastCursor(const std::string& out, int& p, int& sample) {
  const std::size_t at = out.rfind("cursor ");
  if (at == std::string::npos) return false;
  std::istringstream line(out.substr(at + 7));
  std::string word;
  return static_cast<bool>(line >> p >> word >> sample);
}

class ChartWindowDesktop : public CDesktopTest {};

TEST_P(ChartWindowDesktop, DragJumpHomeAndShrink) {
  desktop::CProgram& p = Start(QK_CHART_WINDOW_PROGRAM, {"120"});
  const desktop::TWindow w = X.WaitWindow("Chart window", p.Pid());
  ASSERT_NE(0u, w) << p.Err();
  ASSERT_TRUE(p.WaitOutput("ready")) << p.Err();
  const auto geometry = X.Geometry(w);
  ASSERT_TRUE(geometry.has_value());
  int lx = 0, ly = 0;
  {
    std::istringstream ready(p.Out().substr(p.Out().find("ready line ") + 11));
    ASSERT_TRUE(ready >> lx >> ly) << p.Out();
  }
  const int x = geometry->X + lx, y = geometry->Y + ly;
  // The pointer comes in away from the line: the first line gives the
  // cursor where it starts.
  ASSERT_TRUE(X.MoveMouse(x - 60, y - 60));
  ASSERT_TRUE(p.WaitOutput("cursor ")) << p.Out();
  int start = 0, sample = 0;
  ASSERT_TRUE(LastCursor(p.Out(), start, sample));

  // A press 2 pixels beside the line (no jump), a drag, the release: the
  // line stands where the pointer was let go.
  ASSERT_TRUE(X.MoveMouse(x + 2, y));
  ASSERT_TRUE(X.ButtonDown());
  ASSERT_TRUE(X.MoveMouse(x + 20, y));
  ASSERT_TRUE(X.MoveMouse(x + 42, y));
  ASSERT_TRUE(X.ButtonUp());
  ASSERT_TRUE(X.MoveMouse(x + 42, y - 80));
  int dragged = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] { return LastCursor(p.Out(), dragged, sample) && dragged != start; }))
      << p.Out();
  EXPECT_NEAR(dragged, start + 42, 1) << p.Out();

  // A press 10 pixels beside the line: the cursor jumps to a sample.
  const int at = x + (dragged - start) - 10;
  ASSERT_TRUE(X.Click(at, y));
  ASSERT_TRUE(X.MoveMouse(at, y - 80));
  int jumped = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] { return LastCursor(p.Out(), jumped, sample) && jumped != dragged; }))
      << p.Out();
  EXPECT_EQ(sample, 1) << p.Out();
  EXPECT_LE(std::abs(jumped - (dragged - 10)), 8) << p.Out();

  // Home: the buffers start later than the history, so a request.
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
  ASSERT_TRUE(X.Key("Home"));
  EXPECT_TRUE(p.WaitOutput("request 2012")) << p.Out();

  // Narrower: one request for the new geometry.
  ASSERT_TRUE(X.Resize(w, geometry->Width - 80, geometry->Height));
  EXPECT_TRUE(p.WaitOutput("request 2018")) << p.Out();
  EXPECT_TRUE(desktop::Never([&] { return CountOf(p.Out(), "request 2018") > 1; }, 300)) << p.Out();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(ChartWindowDesktop);

}  // namespace
