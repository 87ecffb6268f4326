// The draw instrument's "Kresba" tab in the environment at a real desktop:
// qk5 on a private X display (with and without a window manager) opens
// drawing.qk; a click selects the draw instrument d and Alt+Enter opens
// its inspector, which the desktop makes larger; a click on the tab shows
// the editor. Real X input picks the box tool and drags a box out, picks
// the ellipse tool and drags a circle, selects everything (Ctrl+A) and
// groups it (Ctrl+G); the inspector's apply tool applies, Ctrl+S in the
// main window saves: the saved section holds the group of d's ellipse, the
// box and the circle. F5 runs the application, whose panel's window shows
// the box's and the circle's borders where they were drawn. A box drawn
// into draw_kept_text.qk and applied by F12 is the saved source's only
// change; closing the environment with an object selected in the editor
// ends cleanly.
#include <gtest/gtest.h>

#include <QImage>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "pictures.h"
#include "qk5_desktop.h"
#include "screen.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::WaitScreen;

using qk5_desktop::kAreaX;
using qk5_desktop::kAreaY;
// d's place in the work area (the panel at 0, 0).
constexpr int kDrawX = 10, kDrawY = 10;
// The inspector at the size the desktop gives it, and in it (client
// points): the "Kresba" tab, the palette's selection, box and ellipse
// tools, the editor's origin.
constexpr int kInspectorW = 640, kInspectorH = 560;
constexpr int kTabX = 138, kTabY = 462;
constexpr int kSelectToolX = 24, kSelectToolY = 88;
constexpr int kBoxToolX = 54, kBoxToolY = 178, kEllipseToolX = 54, kEllipseToolY = 238;
constexpr int kEditorX = 70, kEditorY = 72;
// The top left handle of d's ellipse while it is selected (editor points).
constexpr int kHandleX = 160, kHandleY = 90;
// The main window's title while the application runs; the size of the
// panel "scene".
constexpr char kRunningMark[] = "běží";
constexpr int kPanelW = 320, kPanelH = 240;
// The inspector's apply tool (the first green check of its tool bar).
constexpr int kApplyX = 18, kApplyY = 55;

class DrawingTabDesktop : public desktop::CDesktopTest {
 protected:
  // The application copied into the test's folder (drawing.qk of the
  // environment's tests unless another is named) and the run directory.
  void Prepare(const fs::path& source = fs::path(QK_IDE_TEST_DATA_DIR) / "drawing.qk") {
    app = Folder / "app" / source.filename();
    fs::create_directories(app.parent_path());
    fs::copy_file(source, app);
    program = qk5_desktop::PrivateRunDir(desktop::HostProgram(QK_DESKTOP_QK5), Folder / "bin");
  }
  // qk5 started on the copy of drawing.qk (files in Folder/tag), d
  // selected by a click beside its ellipse, its inspector opened by
  // Alt+Enter and made larger, the "Kresba" tab clicked and the editor
  // shown with d's drawing on it (shown answers whether a picture of the
  // screen shows it, given the editor's origin; by default drawing.qk's
  // ellipse_border 200, 120, 40, 30): the main window in main and at, the
  // inspector in inspector and g, the editor's origin on the screen in
  // ex, ey.
  using TShown = std::function<bool(const QImage&, int, int)>;
  static bool EllipseShown(const QImage& p, int x, int y) {
    return p.pixel(x + 200, y + 120) == qRgb(255, 255, 0) && p.pixel(x + 160, y + 120) == qRgb(0, 0, 0);
  }
  void OpenDrawingTab(const std::string& tag = "", const TShown& shown = EllipseShown) {
    qk5 = &Start(program.string(), {"--stop-after", "170", app.string()}, {}, tag);
    ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, *qk5, Folder, main, at));
    ASSERT_TRUE(X.Click(at.X + kAreaX + kDrawX + 50, at.Y + kAreaY + kDrawY + 50));
    ASSERT_TRUE(X.Key("alt+Return"));
    inspector = X.WaitWindow("draw d", qk5->Pid());
    ASSERT_NE(0u, inspector) << qk5->Err();
    ASSERT_TRUE(X.Resize(inspector, kInspectorW, kInspectorH));
    ASSERT_TRUE(desktop::WaitUntil([&] {
      const auto r = X.Geometry(inspector);
      if (r) g = *r;
      return r && r->Width == kInspectorW && r->Height == kInspectorH;
    }));
    X.Activate(inspector);
    ASSERT_TRUE(X.Click(g.X + kTabX, g.Y + kTabY));
    ex = g.X + kEditorX;
    ey = g.Y + kEditorY;
    ASSERT_TRUE(WaitScreen(X, Folder / "tab.png", [&](const QImage& p) { return shown(p, ex, ey); })) << qk5->Err();
  }
  fs::path app, program;
  desktop::CProgram* qk5 = nullptr;
  desktop::TWindow main = 0, inspector = 0;
  desktop::TRect at, g;
  int ex = 0, ey = 0;
};

TEST_P(DrawingTabDesktop, ABoxAndACircleDrawnAndGroupedAreSavedAndRun) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ASSERT_NO_FATAL_FAILURE(OpenDrawingTab());
  desktop::CProgram& qk5 = *this->qk5;
  // A box and a circle drawn with their tools, both grouped.
  ASSERT_TRUE(X.Click(g.X + kBoxToolX, g.Y + kBoxToolY));
  ASSERT_TRUE(X.Drag(ex + 30, ey + 30, ex + 110, ey + 80));
  ASSERT_TRUE(X.Click(g.X + kEllipseToolX, g.Y + kEllipseToolY));
  ASSERT_TRUE(X.Drag(ex + 130, ey + 20, ex + 170, ey + 60));
  ASSERT_TRUE(X.Key("ctrl+a"));
  ASSERT_TRUE(X.Key("ctrl+g"));
  ASSERT_TRUE(X.Click(g.X + kApplyX, g.Y + kApplyY));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }))
      << X.WindowName(main) << qk5.Err();
  X.Activate(main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return desktop::ReadFileText(app).find("group") != std::string::npos; }, 20000))
      << desktop::ReadFileText(app) << qk5.Err();
  // The group at the box's corner: d's ellipse, the box, the circle (the
  // file's lines end in CR LF).
  std::string saved;
  for (char c : desktop::ReadFileText(app))
    if (c != '\r') saved += c;
  const std::size_t group = saved.find("      group 30, 20;\n");
  ASSERT_NE(std::string::npos, group) << saved;
  const std::size_t end = saved.find("end_draw;", group);
  ASSERT_NE(std::string::npos, end) << saved;
  EXPECT_EQ(saved.substr(group, end - group),
            "      group 30, 20;\n"
            "        ellipse_border 170, 100, 40, 30;\n"
            "        box 0, 10, 81, 51;\n"
            "        ellipse 120, 20, 20, 20;\n"
            "      end;\n"
            "    end;\n"
            "  ")
      << saved;
  EXPECT_LT(saved.find("draw d;"), group) << saved;

  // The run: the panel's window shows d's drawing as it was saved.
  ASSERT_TRUE(X.Key("F5"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find(kRunningMark) != std::string::npos; }))
      << X.WindowName(main) << qk5.Err();
  // The panel's window: the program's window of the panel's size.
  std::optional<desktop::TRect> pg;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows(".*", qk5.Pid()))
      if (const auto r = X.Geometry(w); r && r->Width == kPanelW && r->Height == kPanelH) {
        pg = r;
        return true;
      }
    return false;
  })) << qk5.Err();
  const int dx = pg->X + kDrawX, dy = pg->Y + kDrawY;
  EXPECT_TRUE(WaitScreen(X, Folder / "run.png", [&](const QImage& p) {
    const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
    // The box's top and left edges and inside, the circle's top and
    // middle, d's ellipse.
    return p.pixel(dx + 70, dy + 30) == black && p.pixel(dx + 30, dy + 55) == black &&
           p.pixel(dx + 70, dy + 55) == white && p.pixel(dx + 150, dy + 20) == black &&
           p.pixel(dx + 150, dy + 40) == white && p.pixel(dx + 200, dy + 120) == qRgb(255, 255, 0);
  })) << qk5.Err();
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// The environment closed while an object of the editor is selected: by
// SIGTERM, and by Alt+F4 on its window after a box was applied, answered
// Ne (the file stays as it was) and Ano (the box is saved). Each ends with
// exit code 0 and no sanitizer report: the inspector's close ends the
// page's tool bar before the pane puts the objects back, and the pane no
// longer touches the bar then.
TEST_P(DrawingTabDesktop, ClosingWithAnObjectSelectedEndsCleanly) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const std::string original = desktop::ReadFileText(app);
  enum TClose { kSignal, kAltF4No, kAltF4Yes };
  for (const TClose close : {kSignal, kAltF4No, kAltF4Yes}) {
    SCOPED_TRACE(close == kSignal ? "SIGTERM" : close == kAltF4No ? "Alt+F4, Ne" : "Alt+F4, Ano");
    ASSERT_NO_FATAL_FAILURE(OpenDrawingTab("close" + std::to_string(int(close))));
    if (close != kSignal) {
      // A box drawn and applied: the source is changed.
      ASSERT_TRUE(X.Click(g.X + kBoxToolX, g.Y + kBoxToolY));
      ASSERT_TRUE(X.Drag(ex + 30, ey + 30, ex + 110, ey + 80));
      ASSERT_TRUE(X.Click(g.X + kApplyX, g.Y + kApplyY));
      ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }))
          << X.WindowName(main) << qk5->Err();
      ASSERT_TRUE(X.Click(g.X + kSelectToolX, g.Y + kSelectToolY));
    }
    // d's ellipse selected: a handle at its top left corner.
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Click(ex + 200, ey + 120));
    ASSERT_TRUE(WaitScreen(X, Folder / "selected.png", [&](const QImage& p) {
      return p.pixel(ex + kHandleX, ey + kHandleY) == qRgb(0, 0, 0);
    })) << qk5->Err();
    if (close == kSignal) {
      qk5->Signal(SIGTERM);
    } else {
      X.Activate(main);
      ASSERT_TRUE(X.Key("alt+F4"));
      const desktop::TWindow box =
          desktop_test::WaitPaintedBox(X, *qk5, "^Quorvik Lab", main, Folder / "question.png");
      ASSERT_NE(0u, box) << "no save question (question.png)\n" << qk5->Err();
      ASSERT_TRUE(desktop_test::ClickBoxButton(X, box, close == kAltF4Yes ? desktop_test::kYesFromRight
                                                                           : desktop_test::kNoFromRight));
    }
    EXPECT_TRUE(X.WaitNoWindow(".+", qk5->Pid(), desktop::kReactMs));
    EXPECT_EQ(0, qk5->Wait()) << qk5->Err();
    EXPECT_EQ(std::string::npos, qk5->Err().find("Sanitizer")) << qk5->Err();
    const std::string saved = desktop::ReadFileText(app);
    if (close == kAltF4Yes) EXPECT_NE(std::string::npos, saved.find("box ")) << saved;
    else EXPECT_EQ(original, saved);
    if (HasFailure()) return;
  }
}

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

// A box drawn into a drawing that sets its ink, pen and paper by
// statements of their own, names its objects, gives its texts fonts and
// values and changes a colour by a condition, applied by F12 and saved:
// the saved source is the original with the lines of the box's
// statements added at the drawing's end, every other line as it was, and
// the box's ink among them (the drawing's ink is red there, set for the
// text before it).
TEST_P(DrawingTabDesktop, ADrawnBoxIsTheOnlyChangeOfTheSavedSource) {
  ASSERT_NO_FATAL_FAILURE(Prepare(fs::path(QK_DRAW_TEST_DATA_DIR) / "draw_kept_text.qk"));
  const std::vector<std::string> original = Lines(desktop::ReadFileText(app));
  // The tank's level, painted in the paper of solid_paper 0, 128, 255.
  ASSERT_NO_FATAL_FAILURE(OpenDrawingTab("", [](const QImage& p, int x, int y) {
    return p.pixel(x + 40, y + 170) == qRgb(0, 128, 255);
  }));
  ASSERT_TRUE(X.Click(g.X + kBoxToolX, g.Y + kBoxToolY));
  ASSERT_TRUE(X.Drag(ex + 150, ey + 30, ex + 250, ey + 80));
  ASSERT_TRUE(X.Key("F12"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }))
      << "F12 applied nothing: " << X.WindowName(main) << qk5->Err();
  X.Activate(main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return desktop::ReadFileText(app).find("box 1") != std::string::npos; }, 20000))
      << desktop::ReadFileText(app) << qk5->Err();
  const std::string text = desktop::ReadFileText(app);
  const std::vector<std::string> saved = Lines(text);
  // The lines the two share at the start and at the end.
  std::size_t head = 0, tail = 0;
  while (head < original.size() && head < saved.size() && original[head] == saved[head]) ++head;
  while (tail < original.size() - head && tail < saved.size() - head &&
         original[original.size() - 1 - tail] == saved[saved.size() - 1 - tail])
    ++tail;
  EXPECT_EQ(original.size(), head + tail) << "a line of the original changed or went:\n" << text;
  ASSERT_GT(saved.size(), head + tail) << text;
  // What came in between: the drawing's last statements, ending in the box.
  const std::vector<std::string> added(saved.begin() + long(head), saved.end() - long(tail));
  EXPECT_EQ("    end;", original[head]) << text;
  EXPECT_EQ(0u, added.back().rfind("      box 150, 30, ", 0)) << text;
  for (const std::string& line : added)
    EXPECT_EQ(0u, line.rfind("      ", 0)) << "not a statement of the drawing: " << line << "\n" << text;
  // The source's ink is red there (for the text before): the box says
  // that it is drawn in black.
  EXPECT_NE(added.end(), std::find(added.begin(), added.end(), "      ink black;")) << text;
  qk5->Signal(SIGTERM);
  EXPECT_EQ(0, qk5->Wait()) << qk5->Err();
}

QK_DESKTOP_CASES(DrawingTabDesktop);

}  // namespace
