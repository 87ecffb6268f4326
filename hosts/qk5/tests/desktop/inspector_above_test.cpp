// The instrument inspector, which stays on top, belongs to the
// environment's main window on the desktop (its transient owner) and stays
// above it, on the screen and in the window manager's stacking list: after
// a click anywhere in the main window, after the delete box's Storno, after a double click on
// another instrument of the visual editor or Alt+Enter on it (which the
// inspector then shows, and which give it the keys, so that Alt+F4 then
// closes it and not the main window), and after
// the help viewer that F1 opened from the inspector is closed; that viewer
// belongs to the inspector and lies above it while it shows, also after a
// click in the inspector.
//
// Where things are: the plant's setpoint in the work area as the visual
// editor's test has it (CPlantTest); the inspector is moved over the
// middle of the main window.
#include <signal.h>

#include <string>
#include <utility>

#include "screen.h"
#include "stacking.h"

namespace inspector_above_desktop {

// The plant's label setpoint_title above the setpoint (work area), and
// the name of its inspector.
constexpr int kTitleX = 30, kTitleY = 38;
constexpr char kTitleInspectorName[] = "label setpoint_title";
constexpr char kDeleteBoxName[] = "^Potvrzen";
constexpr char kHelpPageName[] = "control";

class InspectorAbove : public desktop_test::CPlantTest {
 protected:
  void OpenTheInspector() {
    ASSERT_NO_FATAL_FAILURE(OpenPlant());
    Inspector = InspectSetpointOverTheMiddle();
    ASSERT_NE(0u, Inspector) << Qk5->Err();
    ASSERT_TRUE(InspectorAboveMain("opened"));
    EXPECT_EQ(Main, desktop_test::TransientFor(X, Inspector)) << "the inspector does not belong to the main window";
  }
  ::testing::AssertionResult InspectorAboveMain(const std::string& after) {
    if (desktop::WaitUntil([&] { return desktop_test::StackedAbove(X, Inspector, Main); }, 10000))
      return ::testing::AssertionSuccess();
    X.Screenshot(Folder / "under.png");
    return ::testing::AssertionFailure() << "the inspector lies under the main window " << after << " (under.png)";
  }
  void End() {
    Qk5->Signal(SIGTERM);
    EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
  }
  desktop::TWindow Inspector = 0;
};

TEST_P(InspectorAbove, AfterAClickInTheMainWindow) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspector());
  // The instruments' tree, the empty work area, the menu bar, the row of
  // page tabs' empty end (points of the main window).
  const std::pair<int, int> places[] = {{100, 300}, {1000, 700}, {900, 30}, {900, desktop_test::kTabRowY}};
  for (const auto& [x, y] : places) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Click(At.X + x, At.Y + y));
    EXPECT_TRUE(InspectorAboveMain("after a click in it") &&
                desktop::Never([&] { return !desktop_test::StackedAbove(X, Inspector, Main); }, 1000))
        << "the inspector went under the main window";
  }
  End();
}

TEST_P(InspectorAbove, AfterTheDeleteBoxsStorno) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspector());
  X.Activate(Main);
  ASSERT_TRUE(SelectSetpoint());
  ASSERT_TRUE(X.Key("Delete"));
  const desktop::TWindow box = desktop_test::WaitPaintedBox(X, *Qk5, kDeleteBoxName, 0, Folder / "box.png");
  ASSERT_NE(0u, box) << "no delete box\n" << Qk5->Err();
  ASSERT_TRUE(desktop_test::ClickBoxButton(X, box, desktop_test::kCancelFromRight));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "Storno did not answer the box";
  EXPECT_TRUE(InspectorAboveMain("after Storno"));
  EXPECT_EQ(std::string::npos, X.WindowName(Main).find('*')) << "Storno deleted";
  End();
}

TEST_P(InspectorAbove, AfterADoubleClickOrAltEnterOnAnInstrumentWhichGivesItTheKeys) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspector());
  const int titleX = At.X + desktop_test::kAreaX + kTitleX, titleY = At.Y + desktop_test::kAreaY + kTitleY;
  for (const bool byKey : {false, true}) {
    const std::string way = byKey ? "Alt+Enter" : "the double click";
    SCOPED_TRACE(way);
    if (byKey) {
      Inspector = InspectSetpointOverTheMiddle();
      ASSERT_NE(0u, Inspector) << Qk5->Err();
    }
    X.Activate(Main);
    if (byKey) {
      X.AfterDoubleClickTime();
      ASSERT_TRUE(X.Click(titleX, titleY));
      ASSERT_TRUE(X.Key("alt+Return"));
    } else {
      ASSERT_TRUE(X.DoubleClick(titleX, titleY));
    }
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(Inspector).find(kTitleInspectorName) != std::string::npos; },
                                   10000))
        << X.WindowName(Inspector) << " (shown.png) " << X.Screenshot(Folder / "shown.png");
    EXPECT_TRUE(InspectorAboveMain("after " + way));
    // The keys are the inspector's: Alt+F4 closes it, the main window stays.
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == Inspector; }, 10000))
        << "the inspector has not the keys";
    ASSERT_TRUE(X.Key("alt+F4"));
    EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(Inspector); })) << "Alt+F4 did not close the inspector";
    EXPECT_TRUE(X.IsViewable(Main));
    ASSERT_TRUE(Qk5->Running());
  }
  End();
}

TEST_P(InspectorAbove, AfterTheHelpViewerOpenedFromItCloses) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspector());
  X.Activate(Inspector);
  const std::vector<desktop::TWindow> shown = X.FindWindows(".*", Qk5->Pid());
  ASSERT_TRUE(X.Key("F1"));
  const desktop::TWindow viewer = X.WaitNewWindow(shown, Qk5->Pid(), 30000);
  ASSERT_NE(0u, viewer) << "F1 opened no help\n" << Qk5->Err();
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(viewer).find(kHelpPageName) != std::string::npos; }, 30000))
      << X.WindowName(viewer);
  EXPECT_EQ(Inspector, desktop_test::TransientFor(X, viewer)) << "the viewer does not belong to the inspector";
  const auto viewerAbove = [&](const std::string& after) {
    if (desktop::WaitUntil([&] { return desktop_test::StackedAbove(X, viewer, Inspector); }, 10000) &&
        desktop::Never([&] { return !desktop_test::StackedAbove(X, viewer, Inspector); }, 1000))
      return ::testing::AssertionSuccess();
    X.Screenshot(Folder / "viewer_under.png");
    return ::testing::AssertionFailure() << "the viewer lies under the inspector " << after << " (viewer_under.png)";
  };
  EXPECT_TRUE(viewerAbove("as it opens"));
  // A click in the inspector where the viewer does not cover it.
  const auto inspector = X.Geometry(Inspector), opened = X.Geometry(viewer);
  ASSERT_TRUE(inspector && opened);
  const int clickX = inspector->X + inspector->Width - 20, clickY = inspector->Y + inspector->Height - 10;
  if (clickX < opened->X || clickX >= opened->X + opened->Width || clickY < opened->Y ||
      clickY >= opened->Y + opened->Height) {
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Click(clickX, clickY));
    EXPECT_TRUE(viewerAbove("after a click in the inspector"));
  }
  X.Activate(viewer);
  ASSERT_TRUE(X.Key("alt+F4"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(viewer); })) << "the viewer stayed";
  EXPECT_TRUE(InspectorAboveMain("after the help viewer closed"));
  End();
}

QK_DESKTOP_CASES(InspectorAbove);

}  // namespace inspector_above_desktop
