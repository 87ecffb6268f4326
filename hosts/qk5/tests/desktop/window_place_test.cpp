// Windows a person can always get back, with and without a window manager:
// the instrument inspector, dragged almost off the screen and closed,
// opens again within the screen's work area at its size.
#include <signal.h>

#include <string>

#include "screen.h"

namespace window_place_desktop {

class InspectorPlace : public desktop_test::CPlantTest {};

TEST_P(InspectorPlace, ReopensWithinTheScreenAfterItsPlaceLeftIt) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::TWindow inspector = InspectSetpoint();
  ASSERT_NE(0u, inspector) << Qk5->Err();
  const auto size = X.Geometry(inspector);
  ASSERT_TRUE(size);
  // Dragged down and right until only its top-left corner shows.
  const desktop::TRect area = X.WorkArea();
  const int offX = area.X + area.Width - 40, offY = area.Y + area.Height - 20;
  ASSERT_TRUE(X.MoveWindow(inspector, offX, offY));
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto g = X.Geometry(inspector);
    return g && g->X > area.Width - 100 && g->Y > area.Height - 100;
  })) << desktop_test::RectText(X.Geometry(inspector));
  X.Activate(inspector);
  ASSERT_TRUE(X.Key("alt+F4"));
  ASSERT_TRUE(X.WaitNoWindow("control setpoint", Qk5->Pid()));

  inspector = InspectSetpoint();
  ASSERT_NE(0u, inspector) << Qk5->Err();
  X.Screenshot(Folder / "reopened.png");
  const auto g = X.Geometry(inspector);
  ASSERT_TRUE(g);
  EXPECT_EQ(size->Width, g->Width);
  EXPECT_EQ(size->Height, g->Height);
  EXPECT_TRUE(g->X >= area.X && g->Y >= area.Y && g->X + g->Width <= area.X + area.Width &&
              g->Y + g->Height <= area.Y + area.Height)
      << "the inspector lies off the work area: " << desktop_test::RectText(g) << " (reopened.png)";
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(InspectorPlace);

}  // namespace window_place_desktop
