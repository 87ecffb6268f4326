// The instrument inspector's true/false and expression values with the
// real mouse and keyboard, on an application of a 3D pointer and a table:
// the pointer's disable_planar_shadows turned true with one click and Up,
// its disable_volumetric_shadows in the list Alt+Down drops; the
// table's save_file typed into its expression line after one click; the
// pointer's true/false entry chosen in the dropped list by clicks alone;
// the expression of the table's item_expr record overtyped; each applied
// with F12, and the saved source holds it; also when Ctrl+S follows the
// inspector's Alt+F4 at once.
//
// Where things are: the work area as the visual editor's test has it; the
// inspector made 640 x 800 at (600, 100), its rows 18 points apart, the
// values at kValueX and the blocks' plus boxes at kPlusX (points of the
// inspector's window).
#include <signal.h>

#include <chrono>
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
// The middles of the dropped list's rows below the field's row, and the
// field's arrow.
constexpr int kListFirstRow = 20, kListSecondRow = 38;
constexpr int kArrowX = 385;
// The table's item_expr block, and once it is open the row of its record
// in the block's table and the record's expression there.
constexpr int kItemExprRowY = 178, kRecordRowY = 227, kExpressionX = 460;
// A point of the screen below the main window, where no window lies.
constexpr int kNoWindowX = 10, kNoWindowY = 1015;
// The apply button of the cell's editor, right of the field.
constexpr int kEditorButtonX = 508;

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
  // Whether the value's field on the row is open: it shows its arrow.
  bool FieldOpen(const QImage& p, int rowY) const {
    return !p.isNull() && desktop_test::TextOnRow(p, Y(rowY), X0(kArrowX - 3), X0(kArrowX + 3));
  }
  // Opens the value's field on the row with one click (none on a field
  // that is open, where a click would drop its list) and waits for it.
  bool OpenField(int rowY, const char* shot) {
    if (FieldOpen(desktop_test::Shot(X, Folder / shot), rowY)) return true;
    X.AfterDoubleClickTime();
    if (!X.Click(X0(kValueX), Y(rowY))) return false;
    return desktop_test::WaitScreen(X, Folder / shot, [&](const QImage& p) { return FieldOpen(p, rowY); });
  }
  // Whether the field's list has dropped under the row: its second choice
  // (false, the value) highlighted in the list's row below the field's
  // first.
  bool Dropped(const QImage& p, int rowY) const {
    if (p.isNull()) return false;
    int marked = 0;
    for (int x = X0(kValueX - 20); x < X0(kValueX + 40); ++x) {
      const QRgb c = p.pixel(x, Y(rowY + kListSecondRow));
      if (qBlue(c) > 80 && qRed(c) < 60 && qGreen(c) < 60) ++marked;
    }
    return marked >= 20;
  }
  bool ListDropped(int rowY, const char* shot, int ms = 20000) {
    return desktop_test::WaitScreen(X, Folder / shot, [&](const QImage& p) { return Dropped(p, rowY); }, ms);
  }
  // The rightmost column of the text in the value's field on the row (-1
  // when there is none): "true" ends left of where "false" does.
  int TextEnd(const QImage& p, int rowY) const {
    if (p.isNull()) return -1;
    for (int x = X0(kValueX + 45); x > X0(kValueX - 25); --x)
      for (int y = Y(rowY) - 5; y <= Y(rowY) + 5; ++y)
        if (qGray(p.pixel(x, y)) < 100) return x;
    return -1;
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
    EXPECT_EQ(0, qk5->Wait()) << qk5->Err();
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
  // keys wait for the box, as a person's do.
  ASSERT_TRUE(OpenField(kPlanarRowY, "planar_field.png")) << "the value's field shows no arrow (planar_field.png)";
  ASSERT_TRUE(X.Key("Up Return"));
  X.Screenshot(Folder / "planar.png");
  // Alt+Down drops the list with both choices under the field (its
  // second row, false, shows too), Up and Return choose true.
  X.AfterDoubleClickTime();
  ASSERT_TRUE(OpenField(kVolumetricRowY, "volumetric_field.png"))
      << "the value's field shows no arrow (volumetric_field.png)";
  ASSERT_TRUE(X.Key("alt+Down"));
  EXPECT_TRUE(ListDropped(kVolumetricRowY, "dropped.png")) << "the dropped list shows one choice (dropped.png)";
  ASSERT_TRUE(X.Key("Up Return"));
  X.Screenshot(Folder / "volumetric.png");
  EXPECT_TRUE(AppliedAndSaved("disable_planar_shadows;"));
  EXPECT_NE(std::string::npos, desktop::ReadFileText(app).find("disable_volumetric_shadows;"))
      << desktop::ReadFileText(app);
  End();
}

// Ctrl+S typed right after the Alt+F4 that closes the inspector, the
// pointer over no window: the keyboard goes on to the active window (on a
// bare X server too, where no window manager hands it on), whose Ctrl+S
// saves the applied change.
TEST_P(InspectorValues, CtrlSRightAfterAltF4OnTheInspectorSaves) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const desktop::TWindow inspector = Inspect(kGaugeX, kGaugeY, "gl_pointer gauge", kPlanarRowY);
  ASSERT_NE(0u, inspector) << qk5->Err();
  ASSERT_TRUE(OpenField(kPlanarRowY, "planar_field.png")) << "the value's field shows no arrow (planar_field.png)";
  ASSERT_TRUE(X.Key("Up Return F12"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }))
      << "F12 changed nothing: " << X.WindowName(main);
  ASSERT_TRUE(X.MoveMouse(kNoWindowX, kNoWindowY));
  ASSERT_TRUE(X.Key("alt+F4"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  EXPECT_TRUE(X.WaitNoWindow("gl_pointer gauge", qk5->Pid()));
  EXPECT_TRUE(desktop::WaitUntil([&] {
    return desktop::ReadFileText(app).find("disable_planar_shadows;") != std::string::npos;
  })) << "the first Ctrl+S saved nothing:\n" << desktop::ReadFileText(app);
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
  // The desktop moved the inspector to its place: the press on the plus
  // box left the pointer where the mouse put it (it once moved it by the
  // window's first place, and the next click landed in the main window).
  EXPECT_EQ(std::make_pair(X0(kPlusX), Y(kDescriptionRowY)), X.MouseLocation());
  // One click on the value opens its expression line: the value's place
  // changes.
  const QImage closed = desktop_test::Shot(X, Folder / "closed.png");
  ASSERT_FALSE(closed.isNull());
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(X0(kValueX), Y(kSaveFileRowY)));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "line.png", [&](const QImage& p) {
    return desktop_test::DifferingPoints(closed, p, X0(kValueX - 20), Y(kSaveFileRowY) - 7, 200, 14) > 20;
  })) << "the value's expression line does not open (closed.png, line.png)";
  ASSERT_TRUE(X.Type("x > 3"));
  X.Screenshot(Folder / "typed.png");
  EXPECT_TRUE(AppliedAndSaved("save_file = x > 3;"));
  End();
}

// The dropped list of a true/false entry taken with the mouse alone: a
// click on the value, one on the field's arrow and one on "true" in the
// list.
TEST_P(InspectorValues, APointersTrueFalseEntryIsChosenInTheDroppedListByAClick) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const desktop::TWindow inspector = Inspect(kGaugeX, kGaugeY, "gl_pointer gauge", kPlanarRowY);
  ASSERT_NE(0u, inspector) << qk5->Err();
  // The click opens the value's field with its arrow, a click on the
  // arrow drops the list, a click on "true" takes it: the list goes and
  // the field shows the shorter word. Each is made again when a loaded
  // machine lost it (a program that takes a click's release long after
  // its press closes the list without a choice).
  int falseEnd = -1;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    if (!OpenField(kVolumetricRowY, "field.png")) return false;
    if (falseEnd < 0) falseEnd = TextEnd(desktop_test::Shot(X, Folder / "field.png"), kVolumetricRowY);
    X.AfterDoubleClickTime();
    if (!X.Click(X0(kArrowX), Y(kVolumetricRowY)) || !ListDropped(kVolumetricRowY, "dropped.png", 10000)) return false;
    X.AfterDoubleClickTime(std::chrono::steady_clock::now());
    if (!X.Click(X0(kValueX), Y(kVolumetricRowY + kListFirstRow))) return false;
    return desktop_test::WaitScreen(X, Folder / "chosen.png", [&](const QImage& p) {
      const int end = TextEnd(p, kVolumetricRowY);
      return !Dropped(p, kVolumetricRowY) && end >= 0 && end < falseEnd - 1;
    }, 10000);
  })) << "the click in the dropped list did not choose true (field.png, dropped.png, chosen.png); false ends at "
      << falseEnd;
  EXPECT_TRUE(AppliedAndSaved("disable_volumetric_shadows;"));
  End();
}

// The expression of the table's item_expr record, in the record's row
// of the block's table, takes the typed text.
TEST_P(InspectorValues, ATablesItemExpressionTakesTheTypedText) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const desktop::TWindow inspector = Inspect(kTableX, kTableY, "table sheet", kItemExprRowY);
  ASSERT_NE(0u, inspector) << qk5->Err();
  // The block opens with a click on its plus box (made again when a
  // loaded machine lost it); its table shows the record's expression.
  ASSERT_TRUE(desktop::WaitUntil([&] {
    X.Click(X0(kPlusX), Y(kItemExprRowY));
    return desktop_test::WaitScreen(X, Folder / "item_expr.png", [&](const QImage& p) {
      return desktop_test::TextOnRow(p, Y(kRecordRowY), X0(kExpressionX - 20), X0(kExpressionX + 20));
    }, 10000);
  })) << "the record's expression does not show (item_expr.png)";
  // The click opens the cell's editor, its green apply button beside it
  // (made again when a loaded machine lost the click).
  ASSERT_TRUE(desktop::WaitUntil([&] {
    X.Click(X0(kExpressionX), Y(kRecordRowY));
    return desktop_test::WaitScreen(X, Folder / "editor_open.png", [&](const QImage& p) {
      const QRgb c = p.pixel(X0(kEditorButtonX), Y(kRecordRowY));
      return qGreen(c) > 100 && qRed(c) < 60 && qBlue(c) < 60;
    }, 10000);
  })) << "the expression's editor does not open (editor_open.png)";
  ASSERT_TRUE(X.Key("ctrl+a"));
  ASSERT_TRUE(X.Type("x * 2"));
  X.Screenshot(Folder / "typed.png");
  EXPECT_TRUE(AppliedAndSaved("expression = x * 2;"));
  End();
}

QK_DESKTOP_CASES(InspectorValues);

}  // namespace inspector_values_desktop
