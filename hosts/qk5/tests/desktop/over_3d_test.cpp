// What lies over a 3D instrument in the visual editor shows over its frame
// and takes the clicks there, as the editor paints: a switch placed on the
// plant's 3D panel (in front of the gl_pointer in the source) is dragged
// over the gl_pointer, and the settings panel, which lies in front of the
// 3D panel, is shown over it. A click on the part that lies over the
// gl_pointer selects what lies on top (one Right key moves the selected
// instrument by the grid step, and the saved source holds the move, the
// gl_pointer's own move too);
// the screen shows the switch over the frame and the settings panel whole
// over the 3D panel (the main panel's pictures compared with their
// goldens).
//
// Where things are: plant_tree.h (the tree's eyes), screen.h (the work area,
// whose origin is the main panel's); the 3D panel lies at (0, 24) of the
// main panel, the gl_pointer at (10, 10, 200, 200) of the 3D panel, the
// settings panel's knob at (10, 40, 120, 120) of the settings panel, at
// the same place as the 3D panel. The selection frame's move box lies at
// the middle of the selected instrument.
#include <signal.h>

#include <fstream>
#include <string>

#include "../../../../platform/views/tests/golden_files.h"
#include "plant_tree.h"
#include "testkit/example_files.h"

namespace over_3d_desktop {

namespace fs = std::filesystem;
namespace dt = desktop_test;

constexpr int kView3d = 6;    // the 3D panel's row among the plant's panels
constexpr int kSettings = 0;  // the settings panel's row
constexpr int kPanelY = 24;   // the 3D and the settings panel in the main panel
// The switch: placed below the 3D panel's tank, dragged to kSwitchToX,
// kSwitchToY, where it lies over the gl_pointer (both places on the
// editor's grid of 5 in the 3D panel, where its position is given); its
// size.
constexpr int kSwitchX = 230, kSwitchY = 250, kSwitchToX = 40, kSwitchToY = 90;
constexpr int kSwitchW = 140, kSwitchH = 30;
constexpr int kGridStep = 5;
// A point of the gl_pointer's black dial (main panel's points) that the
// switch leaves free, and a point of the settings panel's knob over the
// gl_pointer (settings panel's points).
constexpr int kDialX = 100, kDialY = 150;
constexpr int kKnobX = 70, kKnobY = 100;
// The gl_pointer's position line one grid step right of where it is, and
// back (it stays on its row: its top lies on the grid of its panel).
constexpr char kPointerMoved[] = "position = 15, 10, 200, 200;";
constexpr char kPointerBack[] = "position = 10, 10, 200, 200;";

constexpr char kSwitch[] =
    "  switch cover_switch;\n"
    "    owner = view3d;\n"
    "    position = 230, 250, 140, 30;\n"
    "    mode = text_button;\n"
    "    true_text = 'Nad ukazatelem';\n"
    "    false_text = 'Pod ukazatelem';\n"
    "    output = pump_on;\n"
    "  end_switch;\n";

class Over3D : public dt::CPlantTest {
 protected:
  // The plant copied with the switch in its 3D panel, in front of the
  // gl_pointer, opened on the visual page with only the 3D panel shown,
  // once the gl_pointer shows its frame.
  void OpenWithSwitch() {
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app");
    fs::remove(Folder / "app" / "plant.sqlite");
    Plant = Folder / "app" / "plant.qk";
    std::string text = desktop::ReadFileText(Plant);
    const std::string panel = "  panel view3d;";
    const std::size_t at = text.find("end_panel;\n", text.find(panel));
    ASSERT_NE(std::string::npos, at) << "the plant has no 3D panel";
    text.insert(at + std::string("end_panel;\n").size(), kSwitch);
    std::ofstream(Plant, std::ios::binary | std::ios::trunc) << text;
    Qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "300", Plant.string()});
    ASSERT_NO_FATAL_FAILURE(dt::WaitMainWindow(X, *Qk5, Folder, Main, At));
    ASSERT_NO_FATAL_FAILURE(dt::ToVisualPage(X, At, Folder)) << Qk5->Err();
    ASSERT_NO_FATAL_FAILURE(dt::OpenMainBranch(X, At, Folder));
    for (int i = 0; i < kView3d; ++i) ASSERT_TRUE(dt::ToggleEye(X, At, Folder, i)) << dt::kPlantPanels[i] << "'s eye";
    ASSERT_TRUE(dt::WaitScreen(X, Folder / "frames.png", [&](const QImage& p) {
      return qGray(p.pixel(SX(kDialX), SY(kDialY))) < 40;
    })) << "the gl_pointer shows no frame";
  }
  // A point of the main panel on the screen.
  int SX(int x) const { return At.X + dt::kAreaX + x; }
  int SY(int y) const { return At.Y + dt::kAreaY + y; }
  // The saved source, after Ctrl+S in the main window, once it holds text
  // (a lost Ctrl+S is pressed again).
  bool SavedHolds(const std::string& text) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      X.Activate(Main);
      X.Key("ctrl+s");
      if (desktop::WaitUntil([&] { return desktop::ReadFileText(Plant).find(text) != std::string::npos; }, 10000))
        return true;
    }
    return false;
  }
  // The switch's position line with it at x of the 3D panel, on its row.
  static std::string SwitchAt(int x) {
    return "position = " + std::to_string(x) + ", " + std::to_string(kSwitchToY) + ", " + std::to_string(kSwitchW) +
           ", " + std::to_string(kSwitchH) + ";";
  }
  // Clicks at (x, y) of the main panel, presses Right and saves: the
  // instrument selected by the click moved by the grid step.
  bool ClickMovesRight(int x, int y, const std::string& moved) {
    return X.Click(SX(x), SY(y)) && X.Key("Right") && SavedHolds(moved);
  }
};

TEST_P(Over3D, WhatLiesOverTheFrameShowsAndIsSelectedByAClick) {
  ASSERT_NO_FATAL_FAILURE(OpenWithSwitch());

  // The switch selected by a click on its left end and dragged by its
  // move box over the gl_pointer.
  const int fromX = kSwitchX + kSwitchW / 2, fromY = kPanelY + kSwitchY + kSwitchH / 2;
  bool dragged = false;
  for (int attempt = 0; attempt < 3 && !dragged; ++attempt) {
    ASSERT_TRUE(X.Click(SX(kSwitchX + 10), SY(fromY)));
    ASSERT_TRUE(X.Drag(SX(fromX), SY(fromY), SX(fromX + kSwitchToX - kSwitchX), SY(fromY + kSwitchToY - kSwitchY)));
    dragged = SavedHolds(SwitchAt(kSwitchToX));
  }
  ASSERT_TRUE(dragged) << desktop::ReadFileText(Plant);

  // The gl_pointer selected by a click on its free part: Right moves it
  // and Left back, and the saved source holds each place.
  EXPECT_TRUE(ClickMovesRight(kDialX, kDialY, kPointerMoved)) << desktop::ReadFileText(Plant);
  ASSERT_TRUE(X.Key("Left"));
  EXPECT_TRUE(SavedHolds(kPointerBack)) << desktop::ReadFileText(Plant);
  // Then a click on the switch where it lies over the gl_pointer selects
  // the switch: Right moves it.
  EXPECT_TRUE(ClickMovesRight(kSwitchToX + 20, kPanelY + kSwitchToY + kSwitchH / 2, SwitchAt(kSwitchToX + kGridStep)))
      << desktop::ReadFileText(Plant);

  // The switch, selected, shows whole over the gl_pointer's frame.
  const QImage shown = dt::PanelArea(dt::Settled(X, Folder), At);
  ASSERT_FALSE(shown.isNull());
  shown.save(QString::fromStdString((Folder / "switch_over_frame.png").string()));
  ExpectGolden("switch_over_3d", shown.convertToFormat(QImage::Format_RGB32), 8, 0.01);

  // Nothing selected (a click on the bare work area right of the main
  // panel), the settings panel shown again in front of the 3D panel: it
  // shows whole, none of the frames through it.
  ASSERT_TRUE(X.Click(SX(dt::kPanelWidth + 40), SY(200)));
  ASSERT_TRUE(dt::ToggleEye(X, At, Folder, kSettings)) << "the settings panel's eye";
  const QImage over = dt::PanelArea(dt::Settled(X, Folder), At);
  ASSERT_FALSE(over.isNull());
  over.save(QString::fromStdString((Folder / "settings_over_3d.png").string()));
  ExpectGolden("settings_over_3d", over.convertToFormat(QImage::Format_RGB32), 8, 0.01);
  // A click on the knob, where it lies over the gl_pointer, selects it
  // (it stays on its row, on the grid of its panel).
  EXPECT_TRUE(ClickMovesRight(kKnobX, kPanelY + kKnobY, "position = 15, 40, 120, 120;"))
      << desktop::ReadFileText(Plant);
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait(10000)) << Qk5->Err();
}

QK_DESKTOP_CASES(Over3D);

}  // namespace over_3d_desktop
