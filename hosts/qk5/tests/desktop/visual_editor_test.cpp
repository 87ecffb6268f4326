// The visual editor, the instrument inspector and the New command of the
// environment on the plant, driven with real X input on both kinds of
// display: an instrument dragged by its move box and by a handle, a rubber
// band around two instruments, Alt+Enter's inspector with an attribute
// typed and applied with F12, and New with an unsaved change answered
// with Cancel. The results are read from the saved source and the window
// names.
//
// Where things are: the environment starts on the visual editor with a
// fresh settings store, its window at the screen's top-left corner; the
// work area's origin lies kAreaX, kAreaY into the window (the tree pane
// on the left, the menu, tool and tab bars above). The plant's settings
// panel shows over the operation panel: its label setpoint_title at (10,
// 35) and its control setpoint at (10, 65, 120, 120) of the work area (the
// test puts them there, on the grid);
// the selection frame grows an instrument by 3 on every side, its move
// box and handles are squares of 7.
#include <signal.h>

#include <fstream>
#include <string>
#include <utility>

#include "desktop_fixture.h"
#include "plant_copy.h"

namespace {

constexpr int kAreaX = 329, kAreaY = 72;
// The setpoint control in the work area.
constexpr int kSetpointX = 10, kSetpointY = 65, kSetpointSide = 120;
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
    // The label and the control on the editor's grid (step 5 in the work
    // area), so that a drag by whole steps moves them by exactly that.
    std::string text = desktop::ReadFileText(plant);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"position = 10, 8;", "position = 10, 11;"},
                                   {"position = 10, 40, 120, 120;", "position = 10, 41, 120, 120;"}}) {
      const std::size_t at = text.find(from);
      if (at == std::string::npos) return false;
      text.replace(at, from.size(), to);
    }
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
  // Select the setpoint, drag its frame by its move box 40 pixels to the
  // right, then its bottom-right handle 20 pixels right and down.
  ASSERT_TRUE(X.Click(SX(kSetpointX + 60), SY(kSetpointY + 80)));
  const int frame = kSetpointSide + 2 * kFrameGrowth;
  const int fx = kSetpointX - kFrameGrowth, fy = kSetpointY - kFrameGrowth;
  const int box = (frame - kHandle) / 2 + kHandle / 2;
  // The moved frame is saved before its handle is taken.
  ASSERT_TRUE(DragUntilSaved(SX(fx + box), SY(fy + box), SX(fx + box + 40), SY(fy + box),
                             "position = 50, 41, 120, 120;"))
      << desktop::ReadFileText(plant);
  const int corner = frame - kHandle + kHandle / 2;
  EXPECT_TRUE(DragUntilSaved(SX(fx + 40 + corner), SY(fy + corner), SX(fx + 40 + corner + 20), SY(fy + corner + 20),
                             "position = 50, 41, 140, 140;"))
      << desktop::ReadFileText(plant);
  EXPECT_EQ(std::string::npos, X.WindowName(main).find('*'));

  // A band from the empty work area right of the panel around the label
  // and the control: both are selected, so one arrow key moves both by
  // the grid step.
  ASSERT_TRUE(X.Drag(SX(571), SY(228), SX(5), SY(26)));
  ASSERT_TRUE(X.Key("Right"));
  const std::string saved = [&] {
    EXPECT_TRUE(SavedHolds("position = 55, 41, 140, 140;"));
    return desktop::ReadFileText(plant);
  }();
  EXPECT_NE(std::string::npos, saved.find("position = 15, 11;")) << saved;
  const auto shot = Folder / "after.png";
  EXPECT_TRUE(X.Screenshot(shot));
  End();
}

TEST_P(VisualEditor, AltEnterOpensTheInspectorAtItsSizeAndF12AppliesATypedAttribute) {
  ASSERT_TRUE(Open()) << qk5->Err();
  ASSERT_TRUE(X.Click(SX(kSetpointX + 60), SY(kSetpointY + 80)));
  ASSERT_TRUE(X.Key("alt+Return"));
  const desktop::TWindow inspector = X.WaitWindow("control setpoint", qk5->Pid());
  ASSERT_NE(0u, inspector) << qk5->Err();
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
  EXPECT_TRUE(SavedHolds("position = 15, 41, 120, 120;")) << desktop::ReadFileText(plant);
  End();
}

QK_DESKTOP_CASES(VisualEditor);

}  // namespace
