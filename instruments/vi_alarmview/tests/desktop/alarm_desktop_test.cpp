// The alarm table at a real desktop: a private X display, with and
// without a window manager, real X input. The fixture's alarm rises and
// finishes; a double click on its row through the X server confirms it,
// and the core's confirmation comes back as a row; below the access level
// the same double click changes nothing. The program's output shows each.
#include <gtest/gtest.h>

#include <string>

#include "desktop_fixture.h"
#include "ready_places.h"

namespace {

using desktop::CDesktopTest;
using viewer_desktop::PlaceOf;

class AlarmDesktop : public CDesktopTest {
 protected:
  // Starts the program, waits for the rows of the rise and the finish and
  // double-clicks the first row; the place in screen coordinates.
  desktop::CProgram& StartAndDoubleClick(const std::vector<std::string>& args) {
    desktop::CProgram& p = Start(QK_ALARM_WINDOW, args);
    const desktop::TWindow w = X.WaitWindow("Alarmy", p.Pid(), 60000);
    EXPECT_NE(0u, w) << p.Err();
    EXPECT_TRUE(p.WaitOutput("ready", 60000)) << p.Out() << p.Err();
    const auto geometry = X.Geometry(w);
    int x = 0, y = 0;
    if (geometry.has_value() && PlaceOf(p.Out(), "row1", x, y)) {
      EXPECT_TRUE(X.Activate(w));
      EXPECT_TRUE(X.DoubleClick(geometry->X + x, geometry->Y + y));
    } else {
      ADD_FAILURE() << "no place of the first row in " << p.Out();
    }
    return p;
  }
};

TEST_P(AlarmDesktop, ADoubleClickConfirmsTheAlarm) {
  desktop::CProgram& p = StartAndDoubleClick({"90"});
  EXPECT_TRUE(p.WaitOutput("confirmed", 30000)) << p.Out() << p.Err();
  EXPECT_TRUE(p.WaitOutput("rows 3", 10000)) << p.Out();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

TEST_P(AlarmDesktop, BelowTheAccessLevelADoubleClickChangesNothing) {
  desktop::CProgram& p = StartAndDoubleClick({"90", "denied"});
  EXPECT_FALSE(p.WaitOutput("confirmed", 3000)) << p.Out();
  EXPECT_EQ(std::string::npos, p.Out().find("rows 3")) << p.Out();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(AlarmDesktop);

}  // namespace
