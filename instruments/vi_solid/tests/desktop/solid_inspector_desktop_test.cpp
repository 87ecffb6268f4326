// The pointer's materials in the environment's inspector at a real
// desktop: qk5 runs on a private X display (with and without a window
// manager) on an application with a gl_pointer whose section sets a
// material; a real double click on the pointer in the visual editor
// opens its inspector, a click opens the "material" block and
// one on its first item shows that material's pane of fourteen rows. The
// inspector's picture then equals its golden.
#include <signal.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "desktop_fixture.h"
#include "golden_files.h"
#include "pictures.h"

namespace {

namespace fs = std::filesystem;

class SolidInspectorDesktop : public desktop::CDesktopTest {};

// The visual editor's work area in the environment's window, and the
// pointer in it (the application's position); the inspector's size for
// the picture.
constexpr int kAreaX = 329, kAreaY = 72;
constexpr int kGaugeX = 10, kGaugeY = 10, kGaugeSide = 120;
constexpr int kInspectorLeft = 600, kInspectorTop = 100, kInspectorWidth = 640, kInspectorHeight = 800;
// In the inspector: the plus boxes of the rows and the "material" row.
constexpr int kPlusX = 41, kMaterialRowY = 160;
// The plus box of the block's first item ("pointer").
constexpr int kItemPlusX = 80, kFirstItemY = 210;
// The pane's last row ("heightmap") once it is open.
constexpr int kLastPaneRowY = 492;

TEST_P(SolidInspectorDesktop, TheInspectorShowsThePointersMaterialPane) {
  const fs::path app = Folder / "app" / "solid_inspector.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "solid_inspector.qk", app);
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "200", app.string()});
  const desktop::TWindow main = X.WaitWindow("Quorvik Lab", qk5.Pid());
  ASSERT_NE(0u, main) << qk5.Err();
  const auto g = X.Geometry(main);
  ASSERT_TRUE(g);
  X.Activate(main);
  // The environment opens on the visual editor: the pointer shows in the
  // work area once its instruments are built.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "editor.png", [&](const QImage& p) {
    const QRgb c = p.pixel(g->X + kAreaX + kGaugeX + 5, g->Y + kAreaY + kGaugeY + 5);
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
  })) << qk5.Err();
  ASSERT_TRUE(X.DoubleClick(g->X + kAreaX + kGaugeX + kGaugeSide / 2, g->Y + kAreaY + kGaugeY + kGaugeSide / 2));
  const desktop::TWindow inspector = X.WaitWindow("gl_pointer gauge", qk5.Pid());
  ASSERT_NE(0u, inspector) << qk5.Err();
  // The inspector at a size that shows the pane below the rows, on the
  // screen as a whole.
  desktop::TRect at;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto r = X.Geometry(inspector);
    if (r) at = *r;
    if (!r) return false;
    if (r->Width != kInspectorWidth || r->Height != kInspectorHeight) X.Resize(inspector, kInspectorWidth, kInspectorHeight);
    else if (r->Y + r->Height > Height) X.MoveWindow(inspector, kInspectorLeft, kInspectorTop);
    else return true;
    return false;
  }, 20000)) << at.X << "," << at.Y << " " << at.Width << "x" << at.Height;
  X.Activate(inspector);
  // The "material" block opens with a click on its plus box.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "inspector.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, at.Y + kMaterialRowY, at.X + 50, at.X + 110);
  }));
  ASSERT_TRUE(X.Click(at.X + kPlusX, at.Y + kMaterialRowY));
  // Its items, one a material of the class, the pointer's arm first; its
  // plus box opens the material's pane.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "materials.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, at.Y + kFirstItemY, at.X + kItemPlusX + 10, at.X + kItemPlusX + 60);
  }));
  ASSERT_TRUE(X.Click(at.X + kItemPlusX, at.Y + kFirstItemY));
  // The pane's fourteen rows, down to "heightmap"; the picture once two
  // in a row are the same.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "pane.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, at.Y + kLastPaneRowY, at.X + 90, at.X + 150);
  }));
  const fs::path file = Folder / "inspector_window.png";
  QImage shown;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    if (!X.ScreenshotWindow(inspector, file)) return false;
    const QImage again(QString::fromStdString(file.string()));
    const bool same = !again.isNull() && again == shown;
    shown = again;
    return same;
  }));
  ExpectGolden("solid_inspector_material_pane", shown.convertToFormat(QImage::Format_RGB32), 8, 0.01);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait(10000)) << qk5.Err();
}

QK_DESKTOP_CASES(SolidInspectorDesktop);

}  // namespace
