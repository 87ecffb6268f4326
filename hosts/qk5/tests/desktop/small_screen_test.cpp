// A session on a large screen, then one on a small one: qk5 on a 1600 x
// 1000 display keeps its main window (dragged down to 0, 492) and its log
// window (in the large work area's bottom right corner) in its settings;
// started again with those settings on a 1024 x 600 display, its main
// window and its log window lie inside the small screen's work area, and
// so do the start box of Ctrl+N and the new-application wizard that its
// OK opens, both centred on the main window.
#include <signal.h>

#include <cstdlib>
#include <string>

#include "new_application.h"
#include "screen.h"

namespace small_screen_desktop {

constexpr int kLargeWidth = 1600, kLargeHeight = 1000;
constexpr int kSmallWidth = 1024, kSmallHeight = 600;
constexpr int kDraggedX = 0, kDraggedY = 492;
using desktop_test::kBoxH;
using desktop_test::kBoxOkX;
using desktop_test::kBoxOkY;
using desktop_test::kBoxW;
using desktop_test::kWizardH;
using desktop_test::kWizardW;
constexpr char kLogWindowName[] = "^Okno zpráv$";

class SmallScreen : public desktop::CDesktopTest {
 protected:
  SmallScreen() {
    Width = kSmallWidth;
    Height = kSmallHeight;
  }
  // Whether r lies inside the display's work area.
  ::testing::AssertionResult Inside(const desktop::CDisplay& x, const std::optional<desktop::TRect>& r,
                                    const std::string& what) {
    const desktop::TRect area = x.WorkArea();
    if (r && r->X >= area.X && r->Y >= area.Y && r->X + r->Width <= area.X + area.Width &&
        r->Y + r->Height <= area.Y + area.Height)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " lies at " << desktop_test::RectText(r) << ", off the work area "
                                         << desktop_test::RectText(area);
  }
  // Whether r is centred on the window at.
  static ::testing::AssertionResult CentredOn(const std::optional<desktop::TRect>& r, const desktop::TRect& at) {
    if (r && std::abs(2 * r->X + r->Width - 2 * at.X - at.Width) <= 2 &&
        std::abs(2 * r->Y + r->Height - 2 * at.Y - at.Height) <= 2)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << desktop_test::RectText(r) << " is not centred on "
                                         << desktop_test::RectText(at);
  }
  // The program's viewable window of that size, waited for.
  desktop::TWindow Sized(desktop::CProgram& program, int w, int h) {
    return desktop_test::WaitSizedWindow(X, program, w, h);
  }
};

TEST_P(SmallScreen, TheWindowsOfALargerSessionAndTheWizardOpenInsideTheScreen) {
  const desktop::fs::path user = Folder / "user";
  desktop::fs::create_directories(user / "Projekty Quorvik Lab");
  const std::vector<std::pair<std::string, std::string>> environment = {{"HOME", user.string()}};
  {
    desktop::CDisplay large;
    ASSERT_TRUE(large.Start(kLargeWidth, kLargeHeight, WithWindowManager(), Folder / "large")) << large.Error;
    const desktop::fs::path plant = qk5_test::CopyPlant(Folder / "app");
    desktop::CProgram qk5(large, Folder / "qk5", QK_DESKTOP_QK5, {"--stop-after", "300", plant.string()}, environment);
    desktop::TWindow main = 0;
    desktop::TRect at;
    ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(large, qk5, Folder, main, at));
    ASSERT_GT(at.Width, kSmallWidth);
    ASSERT_TRUE(large.MoveWindow(main, kDraggedX, kDraggedY));
    ASSERT_TRUE(desktop::WaitUntil([&] {
      const auto g = large.Geometry(main);
      return g && g->Y >= kDraggedY - desktop_test::kSizingFrame - 30;
    })) << desktop_test::RectText(large.Geometry(main));
    const desktop::TWindow log = large.WaitWindow(kLogWindowName, qk5.Pid());
    ASSERT_NE(0u, log);
    const auto logAt = large.Geometry(log);
    ASSERT_TRUE(logAt && logAt->X + logAt->Width > kSmallWidth) << desktop_test::RectText(logAt);
    qk5.Signal(SIGTERM);
    ASSERT_EQ(0, qk5.Wait()) << qk5.Err();
  }

  // The same settings (the same folder): the plant opens again.
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300"}, environment, "qk5");
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_TRUE(X.WaitSteady(main));
  const auto mainAt = X.Geometry(main);
  X.Screenshot(Folder / "small.png");
  EXPECT_TRUE(Inside(X, mainAt, "the main window"));
  const desktop::TWindow log = X.WaitWindow(kLogWindowName, qk5.Pid());
  ASSERT_NE(0u, log);
  EXPECT_TRUE(Inside(X, X.Geometry(log), "the log window"));
  // Ctrl+N: the start box.
  X.Activate(main);
  ASSERT_TRUE(X.Key("ctrl+n"));
  const desktop::TWindow box = Sized(qk5, kBoxW, kBoxH);
  ASSERT_NE(0u, box) << "no start box\n" << X.WindowsSeen(qk5.Pid()) << qk5.Err();
  const auto boxAt = X.Geometry(box);
  EXPECT_TRUE(Inside(X, boxAt, "the start box"));
  ASSERT_TRUE(mainAt && boxAt);
  EXPECT_TRUE(CentredOn(boxAt, *mainAt)) << "the start box";

  // OK in the start box: the new-application wizard.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "box.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, boxAt->Y + kBoxOkY, boxAt->X + kBoxOkX - 20, boxAt->X + kBoxOkX + 20);
  }));
  ASSERT_TRUE(X.Click(boxAt->X + kBoxOkX, boxAt->Y + kBoxOkY));
  const desktop::TWindow wizard = Sized(qk5, kWizardW, kWizardH);
  ASSERT_NE(0u, wizard) << "no wizard\n" << X.WindowsSeen(qk5.Pid());
  ASSERT_TRUE(X.WaitSteady(wizard));
  const auto wizardAt = X.Geometry(wizard);
  X.Screenshot(Folder / "wizard.png");
  EXPECT_TRUE(Inside(X, wizardAt, "the wizard"));
  EXPECT_TRUE(CentredOn(wizardAt, *X.Geometry(main))) << "the wizard";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(SmallScreen);

}  // namespace small_screen_desktop
