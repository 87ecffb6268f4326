// The visual editor, the instrument inspector and the New command of the
// environment on the plant, driven with real X input on both kinds of
// display: an instrument dragged by its move box and by a handle (it lands
// on the grid of its panel, where its position is given), those steps
// undone one by one with "Odvolat" of the Úpravy menu and Ctrl+Z and made
// again with Ctrl+Y, a rubber band around two instruments, Alt+Enter's
// inspector with an attribute typed and applied with F12, and New with an
// unsaved change answered with Cancel. The results are read from the
// saved source and the window names.
//
// Where things are: the environment starts on the visual editor with a
// fresh settings store, its window at the screen's top-left corner; the
// work area's origin lies kAreaX, kAreaY into the window (the tree pane
// on the left, the menu, tool and tab bars above). The plant's settings
// panel (at 0, 24 of the work area) shows over the operation panel: its
// label setpoint_title at (10, 10) (the test puts it there) and its
// control setpoint at (10, 40, 120, 120) of the panel, both on the
// editor's grid (step 5);
// the selection frame grows an instrument by 3 on every side, its move
// box and handles are squares of 7. The menu bar's Úpravy and its first
// item, Odvolat, at kEditMenuX, kEditMenuY and kUndoItemY of the window.
#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "plant_copy.h"

namespace {

constexpr int kAreaX = 329, kAreaY = 72;
// The setpoint control in the work area.
constexpr int kSetpointX = 10, kSetpointY = 64, kSetpointSide = 120;
constexpr int kEditMenuX = 70, kEditMenuY = 30;
// The first item of a pop-up menu, from the menu's top-left corner.
constexpr int kFirstItemX = 40, kFirstItemY = 12;
constexpr int kFrameGrowth = 3, kHandle = 7;
// The value cell of the inspector's "output" row, in the inspector's
// window at its default size.
constexpr int kOutputCellX = 200, kOutputCellY = 142;
constexpr int kInspectorWidth = 420, kInspectorHeight = 251;

class VisualEditor : public desktop::CDesktopTest {
 protected:
  // Starts the environment on a copy of the plant and finds its window.
  bool Open() {
    plant = qk5_test::CopyPlant(Folder / "app");
    // The label on the grid of its panel too, so that a step of both
    // moves them by exactly the grid's step (a selection off the grid
    // lands on it).
    std::string text = desktop::ReadFileText(plant);
    const std::string label = "position = 10, 8;";
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return false;
    text.replace(at, label.size(), "position = 10, 10;");
    std::ofstream(plant, std::ios::binary | std::ios::trunc) << text;
    qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "170", plant.string()});
    main = X.WaitWindow("Quorvik Lab", qk5->Pid());
    if (main == 0) return false;
    const auto g = X.Geometry(main);
    if (!g) return false;
    areaX = g->X + kAreaX;
    areaY = g->Y + kAreaY;
    // The visual editor has built the plant's instruments once the window
    // shows them; a click on the setpoint selects it.
    return X.Activate(main);
  }
  // A point of the work area on the screen.
  int SX(int x) const { return areaX + x; }
  int SY(int y) const { return areaY + y; }
  // The saved source, after Ctrl+S in the main window, once it holds text.
  bool SavedHolds(const std::string& text) {
    X.Activate(main);
    X.Key("ctrl+s");
    return desktop::WaitUntil([&] { return desktop::ReadFileText(plant).find(text) != std::string::npos; }, 20000);
  }
  // Makes the drag until the saved source holds text: a loaded machine may
  // take the press before the frame is painted where the drag starts, and
  // a lost Ctrl+S is pressed again before the drag is.
  bool DragUntilSaved(int fromX, int fromY, int toX, int toY, const std::string& text) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!X.Drag(fromX, fromY, toX, toY)) return false;
      if (SavedHolds(text) || SavedHolds(text)) return true;
    }
    return false;
  }
  // Selects the setpoint, drags its frame by its move box 40 pixels to
  // the right, then its bottom-right handle 20 pixels right and down; each
  // is saved before the next (it lands on its panel's grid, at 40 as it
  // stood, not one point beside it).
  void MoveAndSizeTheSetpoint() {
    ASSERT_TRUE(X.Click(SX(kSetpointX + 60), SY(kSetpointY + 80)));
    const int frame = kSetpointSide + 2 * kFrameGrowth;
    const int fx = kSetpointX - kFrameGrowth, fy = kSetpointY - kFrameGrowth;
    const int box = (frame - kHandle) / 2 + kHandle / 2;
    ASSERT_TRUE(DragUntilSaved(SX(fx + box), SY(fy + box), SX(fx + box + 40), SY(fy + box),
                               "position = 50, 40, 120, 120;"))
        << desktop::ReadFileText(plant);
    const int corner = frame - kHandle + kHandle / 2;
    ASSERT_TRUE(DragUntilSaved(SX(fx + 40 + corner), SY(fy + corner), SX(fx + 40 + corner + 20),
                               SY(fy + corner + 20), "position = 50, 40, 140, 140;"))
        << desktop::ReadFileText(plant);
  }
  // A step taken back or made again by action: the saved source (the
  // title without its mark) becomes changed, and saved then holds text.
  bool StepBy(const std::function<bool()>& action, const std::string& text) {
    if (X.WindowName(main).find('*') != std::string::npos || !action()) return false;
    if (!desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }, 20000)) return false;
    return SavedHolds(text);
  }
  // Úpravy of the menu bar, then its first item once the menu is up.
  bool UndoByTheMenu() {
    const std::vector<desktop::TWindow> before = X.FindWindows(".*", qk5->Pid());
    X.Activate(main);
    const auto g = X.Geometry(main);
    if (!g || !X.Click(g->X + kEditMenuX, g->Y + kEditMenuY)) return false;
    const desktop::TWindow menu = X.WaitNewWindow(before, qk5->Pid(), 20000);
    if (menu == 0 || !X.WaitSteady(menu)) return false;
    const auto m = X.Geometry(menu);
    X.Screenshot(Folder / "edit_menu.png");
    X.AfterDoubleClickTime(std::chrono::steady_clock::now());
    return m && X.Click(m->X + kFirstItemX, m->Y + kFirstItemY);
  }
  void End() {
    qk5->Signal(SIGTERM);
    EXPECT_EQ(0, qk5->Wait()) << qk5->Err();
  }

  std::filesystem::path plant;
  desktop::CProgram* qk5 = nullptr;
  desktop::TWindow main = 0;
  int areaX = 0, areaY = 0;
};

TEST_P(VisualEditor, DragsMoveAndResizeAndARubberBandSelectsTwo) {
  ASSERT_TRUE(Open()) << qk5->Err();
  ASSERT_NO_FATAL_FAILURE(MoveAndSizeTheSetpoint());
  EXPECT_EQ(std::string::npos, X.WindowName(main).find('*'));

  // A band from the empty work area right of the panel around the label
  // and the control: both are selected, so one arrow key moves both by
  // the grid step.
  ASSERT_TRUE(X.Drag(SX(571), SY(228), SX(5), SY(26)));
  ASSERT_TRUE(X.Key("Right"));
  const std::string saved = [&] {
    EXPECT_TRUE(SavedHolds("position = 55, 40, 140, 140;"));
    return desktop::ReadFileText(plant);
  }();
  EXPECT_NE(std::string::npos, saved.find("position = 15, 10;")) << saved;
  const auto shot = Folder / "after.png";
  EXPECT_TRUE(X.Screenshot(shot));
  End();
}

// The drags of the first case taken back one at a time, the resize by
// "Odvolat" in the Úpravy menu, the move by Ctrl+Z; with nothing left a
// Ctrl+Z changes nothing, and Ctrl+Y makes the move again.
TEST_P(VisualEditor, UndoTakesBackTheResizeAndTheMoveStepByStep) {
  ASSERT_TRUE(Open()) << qk5->Err();
  ASSERT_NO_FATAL_FAILURE(MoveAndSizeTheSetpoint());
  EXPECT_TRUE(StepBy([&] { return UndoByTheMenu(); }, "position = 50, 40, 120, 120;"))
      << "Odvolat did not take the resize back (edit_menu.png)\n" << desktop::ReadFileText(plant);
  auto keys = [&](const char* k) {
    return [this, k] {
      X.Activate(main);
      return X.Key(k);
    };
  };
  EXPECT_TRUE(StepBy(keys("ctrl+z"), "position = 10, 40, 120, 120;")) << desktop::ReadFileText(plant);
  ASSERT_TRUE(keys("ctrl+z")());
  EXPECT_TRUE(desktop::Never([&] { return X.WindowName(main).find('*') != std::string::npos; }, 1000))
      << "a Ctrl+Z with nothing to undo changed the application";
  EXPECT_TRUE(StepBy(keys("ctrl+y"), "position = 50, 40, 120, 120;")) << desktop::ReadFileText(plant);
  End();
}

TEST_P(VisualEditor, AltEnterOpensTheInspectorAtItsSizeAndF12AppliesATypedAttribute) {
  ASSERT_TRUE(Open()) << qk5->Err();
  ASSERT_TRUE(X.Click(SX(kSetpointX + 60), SY(kSetpointY + 80)));
  ASSERT_TRUE(X.Key("alt+Return"));
  const desktop::TWindow inspector = X.WaitWindow("control setpoint", qk5->Pid());
  ASSERT_NE(0u, inspector) << qk5->Err();
  // Read once the program and the server have placed and sized it: a slow
  // program may still be showing it when its name is first seen.
  ASSERT_TRUE(X.WaitSteady(inspector)) << X.WindowsSeen(qk5->Pid());
  const auto g = X.Geometry(inspector);
  ASSERT_TRUE(g);
  EXPECT_EQ(kInspectorWidth, g->Width);
  EXPECT_EQ(kInspectorHeight, g->Height);
  // The output's value: a click selects the cell, a second opens its
  // editor; the old text is erased key by key, "flow" typed, F12 applies.
  X.Activate(inspector);
  ASSERT_TRUE(X.Click(g->X + kOutputCellX, g->Y + kOutputCellY));
  ASSERT_TRUE(X.Click(g->X + kOutputCellX, g->Y + kOutputCellY));
  X.Screenshot(Folder / "cell_editor.png");
  std::string erase = "End";
  for (std::size_t i = 0; i < std::string("flow_setpoint").size(); ++i) erase += " BackSpace";
  ASSERT_TRUE(X.Key(erase));
  ASSERT_TRUE(X.Type("flow"));
  X.Screenshot(Folder / "typed.png");
  ASSERT_TRUE(X.Key("Return F12"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }))
      << X.WindowName(main);
  EXPECT_TRUE(SavedHolds("output = flow;")) << desktop::ReadFileText(plant);
  EXPECT_EQ(std::string::npos, desktop::ReadFileText(plant).find("output = flow_setpoint;"));
  End();
}

TEST_P(VisualEditor, NewWithAnUnsavedChangeAsksAndCancelKeepsTheChange) {
  ASSERT_TRUE(Open()) << qk5->Err();
  const std::string before = desktop::ReadFileText(plant);
  ASSERT_TRUE(X.Click(SX(kSetpointX + 60), SY(kSetpointY + 80)));
  ASSERT_TRUE(X.Key("Right"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }));
  // New asks in a box of its own (titled as the window); Escape is its
  // Cancel.
  ASSERT_TRUE(X.Key("ctrl+n"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FindWindows("Quorvik Lab", qk5->Pid()).size() == 2; }))
      << qk5->Err();
  for (desktop::TWindow w : X.FindWindows("Quorvik Lab", qk5->Pid()))
    if (w != main) X.Activate(w);
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FindWindows("Quorvik Lab", qk5->Pid()).size() == 1; }));
  // The application and its change are there: the title keeps the mark,
  // the file is untouched until it is saved, and then holds the change.
  EXPECT_NE(std::string::npos, X.WindowName(main).find('*')) << X.WindowName(main);
  EXPECT_NE(std::string::npos, X.WindowName(main).find("plant.qk")) << X.WindowName(main);
  EXPECT_EQ(before, desktop::ReadFileText(plant));
  EXPECT_TRUE(SavedHolds("position = 15, 40, 120, 120;")) << desktop::ReadFileText(plant);
  End();
}

QK_DESKTOP_CASES(VisualEditor);

}  // namespace
