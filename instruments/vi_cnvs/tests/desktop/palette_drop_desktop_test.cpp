// A component dragged off the draw class's page of the environment's
// instrument palette onto a panel, at a real desktop: qk5 on a private X
// display (with and without a window manager) opens drawing.qk; its
// palette, shown by a click on its tool, starts on the draw library's node
// (the settings written before the start), whose page is the library
// browser on a folder with the draw tests' library. A real X drag takes
// the component "Valve" (a drawing on green paper) from its thumbnail to
// the panel; the saved source holds the new draw instrument in the panel
// with the component's local data and size, and the screen shows it
// selected where it was dropped, the editor's frame around its 101 x 50.
#include <gtest/gtest.h>

#include <QImage>

#include <signal.h>

#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "pictures.h"
#include "screen.h"
#include "qk5_desktop.h"
#include "qk_tool/ide_settings.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::WaitScreen;

using qk5_desktop::kAreaX;
using qk5_desktop::kAreaY;
// The palette's tool on the environment's tool bar.
constexpr int kPaletteToolX = 408, kPaletteToolY = 53;
// The palette window's place on the screen (the settings' rectangle);
// in it, the page's second thumbnail ("Valve"): the light top-left corner
// of its frame and its middle.
constexpr int kPaletteX = 760, kPaletteY = 380, kPaletteW = 500, kPaletteH = 420;
constexpr int kValveFrameX = 345, kValveFrameY = 176, kValveX = 380, kValveY = 211;
// Where the component goes: a point of the panel over d (work area).
constexpr int kDropX = 150, kDropY = 100;
// The component's size, and the colour of the editor's selection frame.
constexpr int kValveW = 101, kValveH = 50;
constexpr QRgb kFrameColour = qRgb(127, 0, 0);

class PaletteDropDesktop : public desktop::CDesktopTest {
 protected:
  void Prepare() {
    const fs::path libs = Folder / "libs";
    fs::create_directories(libs);
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "library" / "three_items.ldr", libs / "parts.ldr");
    app = Folder / "app" / "drawing.qk";
    fs::create_directories(app.parent_path());
    fs::copy_file(fs::path(QK_IDE_TEST_DATA_DIR) / "drawing.qk", app);
    home = Folder / "home";
    qk5_desktop::WithHome(home, [&] {
      vscan::CRegScannerA draw;
      const std::string key = vcore::GetRegistryIniPath() + "\\Draw";
      ASSERT_TRUE(draw.Create(0, "", qk::DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER));
      ASSERT_TRUE(draw.CreateSection(7, "Palette"));
      const std::string paths = libs.string();
      draw.SetKeyStr(5, "Paths", qk::DWORD(paths.size()), paths.c_str());
      draw.Done();
      // The palette on the library tree's first library, at its place;
      // drops into the panel under the pointer.
      qk_tool::CIDERegistryScanner ide;
      ASSERT_TRUE(ide.Init());
      ASSERT_TRUE(ide.ISetSection(19, "instruments palette"));
      ide.ISetKeyInt(11, "active tree", 2);
      ide.ISetKeyCard64(12, "opened items", 0x0102);
      vcom::CRect rect;
      rect.Init(kPaletteX, kPaletteY, kPaletteW, kPaletteH);
      ide.ISetKeyRect(4, "rect", rect);
      ASSERT_TRUE(ide.ISetSection(13, "visual editor"));
      ide.ISetKeyBool(15, "drop into panel", true);
      ide.Done();
    });
    program = qk5_desktop::PrivateRunDir(desktop::HostProgram(QK_DESKTOP_QK5), Folder / "bin");
  }
  bool SavedHolds(const std::string& text) {
    X.Activate(main);
    X.Key("ctrl+s");
    return desktop::WaitUntil([&] { return desktop::ReadFileText(app).find(text) != std::string::npos; }, 20000);
  }

  fs::path app, home, program;
  desktop::TWindow main = 0;
};

TEST_P(PaletteDropDesktop, AComponentDraggedFromThePaletteOntoThePanelIsSavedAndShown) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  desktop::CProgram& qk5 = Start(program.string(), {"--stop-after", "170", app.string()}, {{"QK_HOME", home.string()}});
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_TRUE(X.Click(at.X + kPaletteToolX, at.Y + kPaletteToolY));
  const desktop::TWindow palette = X.WaitWindow("Paleta přístrojů", qk5.Pid());
  ASSERT_NE(0u, palette) << qk5.Err();
  const auto pg = X.Geometry(palette);
  ASSERT_TRUE(pg);
  // The page's thumbnails laid out: the frame of the second one.
  const int fx = pg->X + kValveX, fy = pg->Y + kValveY;
  ASSERT_TRUE(WaitScreen(X, Folder / "palette.png", [&](const QImage& p) {
    return p.pixel(pg->X + kValveFrameX, pg->Y + kValveFrameY) == qRgb(255, 255, 255);
  })) << qk5.Err();
  const int tx = at.X + kAreaX + kDropX, ty = at.Y + kAreaY + kDropY;
  ASSERT_TRUE(X.Drag(fx, fy, tx, ty));
  // The new instrument in the panel, filled in with the component.
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }))
      << X.WindowName(main) << qk5.Err();
  const std::string position =
      "position = " + std::to_string(kDropX) + ", " + std::to_string(kDropY) + ", " + std::to_string(kValveW) + ", " +
      std::to_string(kValveH) + ";";
  ASSERT_TRUE(SavedHolds(position)) << desktop::ReadFileText(app) << qk5.Err();
  const std::string saved = desktop::ReadFileText(app);
  const std::size_t made = saved.find(position);
  const std::size_t statement = saved.rfind("draw ", made);
  ASSERT_NE(std::string::npos, statement) << saved;
  const std::string text = saved.substr(statement, saved.find("end_draw;", made) - statement);
  EXPECT_NE(std::string::npos, text.find("owner = scene;")) << text;
  EXPECT_NE(std::string::npos, text.find("level : real;")) << text;
  EXPECT_NE(std::string::npos, text.find("draw_size = 101, 50;")) << text;
  // Selected where it was dropped, over d: the frame's left, right and
  // bottom lines around its rectangle (away from the handles).
  EXPECT_TRUE(WaitScreen(X, Folder / "dropped.png", [&](const QImage& p) {
    const int y = ty + kValveH / 4;
    return p.pixel(tx, y) == kFrameColour && p.pixel(tx + kValveW - 1, y) == kFrameColour &&
           p.pixel(tx + kValveW / 5, ty + kValveH) == kFrameColour;
  }));
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(PaletteDropDesktop);

}  // namespace
