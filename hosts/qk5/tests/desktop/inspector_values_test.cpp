// The instrument inspector's true/false and expression values with the
// real mouse and keyboard, on an application of a 3D pointer and a table:
// the pointer's disable_planar_shadows turned true with one click and Up,
// its disable_volumetric_shadows in the list Alt+Down drops; the
// table's save_file typed into its expression line after one click; each
// applied with F12, and the saved source holds it.
//
// Where things are: the work area as the visual editor's test has it; the
// inspector made 640 x 800 at (600, 100), its rows 18 points apart, the
// values at kValueX and the blocks' plus boxes at kPlusX (points of the
// inspector's window).
#include <signal.h>

#include <fstream>
#include <string>

#include "screen.h"

namespace inspector_values_desktop {

namespace fs = std::filesystem;

constexpr char kApplication[] =
    "var\n"
    "  x : real {init_value = 1};\n"
    "end_var;\n"
    "instrument\n"
    "  panel main;\n"
    "    owner = background;\n"
    "    position = 0, 0, 480, 150;\n"
    "    colors; color = white; end_colors;\n"
    "  end_panel;\n"
    "  gl_pointer gauge;\n"
    "    owner = main;\n"
    "    position = 10, 10, 120, 120;\n"
    "  end_gl_pointer;\n"
    "  table sheet;\n"
    "    owner = main;\n"
    "    position = 150, 10, 300, 120;\n"
    "    item_expr; row = 1; column = 1; expression = x + 1; end_item_expr;\n"
    "  end_table;\n"
    "end_instrument;\n";

constexpr int kAreaX = 329, kAreaY = 72;
constexpr int kGaugeX = 70, kGaugeY = 70, kTableX = 300, kTableY = 100;
constexpr int kInspectorX = 600, kInspectorY = 100, kInspectorWidth = 640, kInspectorHeight = 800;
constexpr int kValueX = 300, kPlusX = 41;
// The pointer's rows, the table's description block and its save_file row
// once the block is open, and the row pitch.
constexpr int kPlanarRowY = 214, kVolumetricRowY = 232;
constexpr int kDescriptionRowY = 160, kSaveFileRowY = 281;
// The middle of the dropped list's second row below the field's row.
constexpr int kListSecondRow = 38;
// A list box's drop arrow, right of kValueX, and its dark points at least.
constexpr int kArrowFrom = 80, kArrowTo = 95, kArrowPoints = 10;
// An expression's editor: its button right of kValueX, its text left of it.
constexpr int kEditorButtonFrom = 8, kEditorButtonTo = 26, kEditorTextFrom = 85, kEditorTextTo = 49;

class InspectorValues : public desktop::CDesktopTest {
 protected:
  void Open() {
    app = Folder / "app" / "values.qk";
    fs::create_directories(app.parent_path());
    std::ofstream(app, std::ios::binary) << kApplication;
    qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "300", app.string()});
    ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, *qk5, Folder, main, at));
    // The pointer's dark face shows once the editor has built the panel.
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "editor.png", [&](const QImage& p) {
      const QRgb c = p.pixel(at.X + kAreaX + 15, at.Y + kAreaY + 15);
      return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
    })) << qk5->Err();
  }
  // The inspector of the instrument at x, y of the work area, placed and
  // sized, with text on the row y.
  desktop::TWindow Inspect(int x, int y, const std::string& title, int rowY) {
    X.Activate(main);
    if (!X.Click(at.X + kAreaX + x, at.Y + kAreaY + y) || !X.Key("alt+Return")) return 0;
    const desktop::TWindow w = X.WaitWindow(title, qk5->Pid());
    if (w == 0) return 0;
    const bool placed = desktop::WaitUntil([&] {
      const auto g = X.Geometry(w);
      if (!g) return false;
      if (g->Width != kInspectorWidth || g->Height != kInspectorHeight) X.Resize(w, kInspectorWidth, kInspectorHeight);
      else if (g->X != kInspectorX || g->Y != kInspectorY) X.MoveWindow(w, kInspectorX, kInspectorY);
      else return true;
      return false;
    }, 20000);
    if (!placed) return 0;
    if (!X.Activate(w)) return 0;
    return desktop_test::WaitScreen(X, Folder / "inspector.png", [&](const QImage& p) {
      return desktop_test::TextOnRow(p, Y(rowY), X0(kPlusX + 10), X0(kPlusX + 90));
    }) ? w : 0;
  }
  // Whether the value of the row y shows as a list box: its drop arrow, a
  // small dark triangle, at the right end of the value column.
  bool ListBoxOnRow(const QImage& p, int rowY) const {
    int dark = 0;
    for (int y = Y(rowY) - 1; y <= Y(rowY) + 4; ++y)
      for (int x = X0(kValueX + kArrowFrom); x <= X0(kValueX + kArrowTo); ++x)
        if (qGray(p.pixel(x, y)) < 100) ++dark;
    return dark >= kArrowPoints;
  }
  // Whether the row y of the inspector's window at `at` shows the
  // expression line's editor: its green button right of the value. (With
  // a window manager the inspector's window may move when the editor
  // opens, so its place is read again.)
  static bool EditorOnRow(const QImage& p, const desktop::TRect& at, int rowY) {
    for (int x = at.X + kValueX + kEditorButtonFrom; x <= at.X + kValueX + kEditorButtonTo; ++x) {
      const QRgb c = p.pixel(x, at.Y + rowY);
      if (qGreen(c) > qRed(c) + 60 && qGreen(c) > qBlue(c) + 60) return true;
    }
    return false;
  }
  // Whether the editor's line on that row holds text (dark points left of
  // kValueX, inside its frame).
  static bool TextInEditor(const QImage& p, const desktop::TRect& at, int rowY) {
    for (int y = at.Y + rowY - 5; y <= at.Y + rowY + 5; ++y)
      if (desktop_test::TextOnRow(p, y, at.X + kValueX - kEditorTextFrom, at.X + kValueX - kEditorTextTo)) return true;
    return false;
  }
  int X0(int x) const { return kInspectorX + x; }
  int Y(int y) const { return kInspectorY + y; }
  // F12 applies, the main window's Ctrl+S saves: the source holds text.
  ::testing::AssertionResult AppliedAndSaved(const std::string& text) {
    if (!X.Key("Return F12")) return ::testing::AssertionFailure() << "xdotool";
    if (!desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }, 20000))
      return ::testing::AssertionFailure() << "F12 changed nothing: " << X.WindowName(main);
    X.Activate(main);
    if (!X.Key("ctrl+s")) return ::testing::AssertionFailure() << "xdotool";
    if (desktop::WaitUntil([&] { return desktop::ReadFileText(app).find(text) != std::string::npos; }, 20000))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the saved source lacks \"" << text << "\":\n" << desktop::ReadFileText(app);
  }
  void End() {
    qk5->Signal(SIGTERM);
    EXPECT_EQ(0, qk5->Wait(10000)) << qk5->Err();
  }

  fs::path app;
  desktop::CProgram* qk5 = nullptr;
  desktop::TWindow main = 0;
  desktop::TRect at;
};

TEST_P(InspectorValues, APointersTrueFalseEntriesChangeByKeysAndByTheDroppedList) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const desktop::TWindow inspector = Inspect(kGaugeX, kGaugeY, "gl_pointer gauge", kPlanarRowY);
  ASSERT_NE(0u, inspector) << qk5->Err();
  // One click opens the value's list box (false), Up chooses true. The
  // keys wait for the box (the click made again when a loaded machine lost
  // it): sent before it, they would move in the inspector's rows.
  ASSERT_TRUE(desktop::WaitUntil([&] {
    X.Click(X0(kValueX), Y(kPlanarRowY));
    return desktop_test::WaitScreen(X, Folder / "planar_box.png",
                                    [&](const QImage& p) { return ListBoxOnRow(p, kPlanarRowY); }, 10000);
  })) << "no list box on the row (planar_box.png)";
  ASSERT_TRUE(X.Key("Up Return"));
  X.Screenshot(Folder / "planar.png");
  // Alt+Down drops the list with both choices under the field (its
  // second row, false, shows too), Up and Return choose true.
  ASSERT_TRUE(X.Click(X0(kValueX), Y(kVolumetricRowY)));
  ASSERT_TRUE(X.Key("alt+Down"));
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "dropped.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, Y(kVolumetricRowY + kListSecondRow), X0(kValueX - 20), X0(kValueX + 20));
  }, 20000)) << "the dropped list shows one choice (dropped.png)";
  ASSERT_TRUE(X.Key("Up Return"));
  X.Screenshot(Folder / "volumetric.png");
  EXPECT_TRUE(AppliedAndSaved("disable_planar_shadows;"));
  EXPECT_NE(std::string::npos, desktop::ReadFileText(app).find("disable_volumetric_shadows;"))
      << desktop::ReadFileText(app);
  End();
}

TEST_P(InspectorValues, ATablesExpressionTakesTheTypedText) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const desktop::TWindow inspector = Inspect(kTableX, kTableY, "table sheet", kDescriptionRowY);
  ASSERT_NE(0u, inspector) << qk5->Err();
  // The description block opens with a click on its plus box (made again
  // when a loaded machine lost it).
  ASSERT_TRUE(desktop::WaitUntil([&] {
    X.Click(X0(kPlusX), Y(kDescriptionRowY));
    return desktop_test::WaitScreen(X, Folder / "description.png", [&](const QImage& p) {
      return desktop_test::TextOnRow(p, Y(kSaveFileRowY), X0(kPlusX + 40), X0(kPlusX + 120));
    }, 10000);
  }));
  // One click opens the value's editor; the text waits for it (the click
  // made again when a loaded machine lost it), and F12 for the text.
  const auto shows = [&](const char* file, bool (*seen)(const QImage&, const desktop::TRect&, int)) {
    return desktop_test::WaitScreen(X, Folder / file, [&](const QImage& p) {
      const auto at = X.Geometry(inspector);
      return at && seen(p, *at, kSaveFileRowY);
    }, 10000);
  };
  ASSERT_TRUE(desktop::WaitUntil([&] {
    X.Click(X0(kValueX), Y(kSaveFileRowY));
    return shows("editor_line.png", EditorOnRow);
  })) << "no editor on the row (editor_line.png)";
  ASSERT_TRUE(X.Type("x > 3"));
  EXPECT_TRUE(shows("typed.png", TextInEditor)) << "the typed text does not show (typed.png)";
  EXPECT_TRUE(AppliedAndSaved("save_file = x > 3;"));
  End();
}

QK_DESKTOP_CASES(InspectorValues);

}  // namespace inspector_values_desktop
