// The pointer's materials in the environment's inspector at a real
// desktop: qk5 runs on a private X display (with and without a window
// manager) on an application with a gl_pointer whose section sets a
// material; a real double click on the pointer in the visual editor
// opens its inspector, whose page lists the pointer's entries in their
// order; a click opens the "material" block and
// one on its first item shows that material's pane of fourteen rows. The
// inspector's pictures equal their goldens. And the palette window shows
// the pointer's own page from its class node in the tree of libraries.
#include <signal.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "desktop_fixture.h"
#include "golden_files.h"
#include "pictures.h"

namespace {

namespace fs = std::filesystem;

// The visual editor's work area in the environment's window, and the
// pointer in it (the application's position); the inspector's size for
// the picture.
constexpr int kAreaX = 329, kAreaY = 72;
constexpr int kGaugeX = 10, kGaugeY = 10, kGaugeSide = 120;
constexpr int kInspectorWidth = 640, kInspectorHeight = 800;
// Where a window too low or too far right for its picture is moved.
constexpr int kPlaceLeft = 600, kPlaceTop = 100;
// In the inspector: the plus boxes of the rows and the "material" row.
constexpr int kPlusX = 41, kMaterialRowY = 160;
// The plus box of the block's first item ("pointer").
constexpr int kItemPlusX = 80, kFirstItemY = 210;
// The pane's last row ("heightmap") once it is open.
constexpr int kLastPaneRowY = 492;
// How long a click's block or pane may take to open before it is made again.
constexpr int kOpenMs = 15000;
// The height of an item's row in the material block.
constexpr int kItemRowHeight = 17;
// The palette window's tool button in the environment's window, the
// palette's size for its picture, and in it: the tree selector and its
// second choice (libraries), the plus box of "Knihovny přístrojů", the
// library's row (below "3D objekty") with its plus box, and the
// pointer's class node among the library's classes.
constexpr int kPaletteButtonX = 408, kPaletteButtonY = 53;
constexpr int kPaletteWidth = 600, kPaletteHeight = 500;
constexpr int kSelectorX = 188, kSelectorY = 58, kLibrariesChoiceX = 79, kLibrariesChoiceY = 96;
constexpr int kTreePlusX = 11, kLibrariesRowY = 96;
// The library's row of a run directory whose only other 3D library was
// the 3D objects (the class rows keep their distance below the row), the
// height of two rows, and how long a step waits for what it shows.
constexpr int kLibraryPlusX = 28, kSolidRowY = 131;
constexpr int kLibraryRowHeight2 = 35, kShownMs = 30000;
// The tree's root icon in the libraries' row.
constexpr int kRootIconX = 24;
constexpr int kClassX = 100, kPointerRowY = 233;
// The library's first icon (the button's, red) in the palette's right part.
constexpr int kFirstIconX = 234, kFirstIconY = 70;
// The page's area of the palette window.
constexpr int kPageX = 205, kPageY = 47, kPageWidth = 390, kPageHeight = 333;

class SolidInspectorDesktop : public desktop::CDesktopTest {
 protected:
  // Sizes a window and moves it where the whole of it shows; its place.
  desktop::TRect Place(desktop::TWindow w, int width, int height) {
    desktop::TRect at;
    EXPECT_TRUE(desktop::WaitUntil([&] {
      const auto r = X.Geometry(w);
      if (!r) return false;
      at = *r;
      if (r->Width != width || r->Height != height) X.Resize(w, width, height);
      else if (r->Y + r->Height > Height || r->X + r->Width > Width) X.MoveWindow(w, kPlaceLeft, kPlaceTop);
      else return true;
      return false;
    }, 20000)) << at.X << "," << at.Y << " " << at.Width << "x" << at.Height;
    return at;
  }
  // The window's picture once two taken in a row are the same.
  QImage SettledWindow(desktop::TWindow w) {
    const fs::path file = Folder / "window.png";
    QImage shown;
    EXPECT_TRUE(desktop::WaitUntil([&] {
      if (!X.ScreenshotWindow(w, file)) return false;
      const QImage again(QString::fromStdString(file.string()));
      const bool same = !again.isNull() && again == shown;
      shown = again;
      return same;
    }));
    return shown.convertToFormat(QImage::Format_RGB32);
  }
};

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
  const desktop::TRect at = Place(inspector, kInspectorWidth, kInspectorHeight);
  ASSERT_FALSE(HasFailure());
  X.Activate(inspector);
  // The pointer's page: the 3D entries, then the pointer's own in their
  // order.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "inspector.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, at.Y + kMaterialRowY, at.X + 50, at.X + 110);
  }));
  ExpectGolden("solid_inspector_page", SettledWindow(inspector), 8, 0.01);
  // The "material" block opens with a click on its plus box: its items
  // (one a material of the class, the pointer's arm first) push the rows
  // below it down, so the first item's row changes. A loaded machine may
  // take a click while the window is still being activated: the click is
  // made again when the row stays as it was.
  const QImage closed = SettledWindow(inspector);
  const int itemRow = kFirstItemY + 4;
  auto rowChanged = [&](const QImage& p) {
    for (int x = kItemPlusX + 10; x < kItemPlusX + 60; ++x)
      if (p.pixel(at.X + x, at.Y + itemRow) != closed.pixel(x, itemRow)) return true;
    return false;
  };
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    ASSERT_TRUE(X.Click(at.X + kPlusX, at.Y + kMaterialRowY));
    opened = desktop_test::WaitScreen(X, Folder / "materials.png", rowChanged, kOpenMs);
  }
  ASSERT_TRUE(opened) << "the material block did not open (materials.png)";
  // The first item's plus box opens the material's pane, which pushes the
  // next item's row down (made again as above); then its fourteen rows,
  // down to "heightmap"; the picture once two in a row are the same.
  const QImage items = SettledWindow(inspector);
  const int nextItemRow = kFirstItemY + kItemRowHeight + 4;
  auto nextRowChanged = [&](const QImage& p) {
    for (int x = kItemPlusX + 10; x < kItemPlusX + 60; ++x)
      if (p.pixel(at.X + x, at.Y + nextItemRow) != items.pixel(x, nextItemRow)) return true;
    return false;
  };
  bool paneOpened = false;
  for (int attempt = 0; attempt < 3 && !paneOpened; ++attempt) {
    ASSERT_TRUE(X.Click(at.X + kItemPlusX, at.Y + kFirstItemY));
    paneOpened = desktop_test::WaitScreen(X, Folder / "pane.png", nextRowChanged, kOpenMs);
  }
  ASSERT_TRUE(paneOpened) << "the material's pane did not open (pane.png)";
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "pane.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, at.Y + kLastPaneRowY, at.X + 90, at.X + 150);
  }));
  ExpectGolden("solid_inspector_material_pane", SettledWindow(inspector), 8, 0.01);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}


// The palette window from its tool button; its tree of libraries (the
// selector's second choice) opened at the library's node; the pointer's
// class node there shows the class's own page, its two variants.
TEST_P(SolidInspectorDesktop, ThePalettesPointerNodeShowsItsPage) {
  const fs::path app = Folder / "app" / "solid_inspector.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "solid_inspector.qk", app);
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "200", app.string()});
  const desktop::TWindow main = X.WaitWindow("Quorvik Lab", qk5.Pid());
  ASSERT_NE(0u, main) << qk5.Err();
  const auto g = X.Geometry(main);
  ASSERT_TRUE(g);
  X.Activate(main);
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "editor.png", [&](const QImage& p) {
    const QRgb c = p.pixel(g->X + kAreaX + kGaugeX + 5, g->Y + kAreaY + kGaugeY + 5);
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
  })) << qk5.Err();
  ASSERT_TRUE(X.Click(g->X + kPaletteButtonX, g->Y + kPaletteButtonY));
  const desktop::TWindow palette = X.WaitWindow("Paleta přístrojů", qk5.Pid());
  ASSERT_NE(0u, palette) << qk5.Err();
  const desktop::TRect at = Place(palette, kPaletteWidth, kPaletteHeight);
  // Each step waits for the window to settle: the trees fill as the
  // libraries load.
  SettledWindow(palette);
  // The tree selector's second choice, the libraries: their tree's root
  // row shows its blue icon (the categories' is teal); a loaded machine
  // may miss the list's opening, so the choice is made again.
  auto librariesShown = [&](const QImage& p) {
    const QRgb c = p.pixel(at.X + kRootIconX, at.Y + kLibrariesRowY + 4);
    return qBlue(c) > 150 && qGreen(c) < 100;
  };
  bool libraries = false;
  for (int attempt = 0; attempt < 3 && !libraries; ++attempt) {
    ASSERT_TRUE(X.Click(at.X + kSelectorX, at.Y + kSelectorY));
    SettledWindow(palette);
    ASSERT_TRUE(X.Click(at.X + kLibrariesChoiceX, at.Y + kLibrariesChoiceY));
    libraries = desktop_test::WaitScreen(X, Folder / "libraries.png", librariesShown, kShownMs);
  }
  ASSERT_TRUE(libraries) << "the libraries' tree (libraries.png)";
  // The root's plus box lists the libraries: text on the first library's
  // row (clicked again when a loaded machine lost the click).
  const int firstLibraryRow = kLibrariesRowY + kLibraryRowHeight2 / 2;
  auto librariesListed = [&](const QImage& p) {
    for (int y = firstLibraryRow - 4; y <= firstLibraryRow + 4; ++y)
      if (desktop_test::TextOnRow(p, at.Y + y, at.X + kClassX - 20, at.X + kClassX + 60)) return true;
    return false;
  };
  bool listed = false;
  for (int attempt = 0; attempt < 3 && !listed; ++attempt) {
    ASSERT_TRUE(X.Click(at.X + kTreePlusX, at.Y + kLibrariesRowY));
    listed = desktop_test::WaitScreen(X, Folder / "listed.png", librariesListed, kOpenMs);
  }
  ASSERT_TRUE(listed) << "the libraries listed (listed.png)";
  SettledWindow(palette);
  // The libraries are listed by name: the library's row follows those of
  // the libraries of the run directory whose names come first ("3D
  // částicové efekty", "3D efekty", "3D model", "3D objekty", "3D
  // prohlížeč datových elementů"). Its selection shows the
  // library's icons (the first, the button's, red) in the palette's right
  // part.
  const fs::path runDir = desktop::RunDirectory();
  int before = 0;
  for (const char* library : {"vi_particles.so", "vi_solidkit.so", "vi_objmodel.so", "vi_models.so", "vi_deview3d.so"})
    before += fs::exists(runDir / library);
  const int solidRow = kLibrariesRowY + (before + 1) * kLibraryRowHeight2 / 2;
  // (Clicked again when a loaded machine lost the click: a second click on
  // the selected row changes nothing.)
  auto libraryIcons = [&](const QImage& p) {
    const QRgb c = p.pixel(at.X + kFirstIconX, at.Y + kFirstIconY);
    return qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
  };
  bool icons = false;
  for (int attempt = 0; attempt < 3 && !icons; ++attempt) {
    ASSERT_TRUE(X.Click(at.X + kClassX, at.Y + solidRow));
    icons = desktop_test::WaitScreen(X, Folder / "library.png", libraryIcons, kShownMs / 2);
  }
  ASSERT_TRUE(icons) << "the library's icons (library.png)";
  SettledWindow(palette);
  // Its plus box opens the selected row's classes, which push the next
  // library's row down (clicked again when a loaded machine lost it).
  const QImage folded = SettledWindow(palette);
  const int nextRow = solidRow + kLibraryRowHeight2 / 2;
  auto unfolded = [&](const QImage& p) {
    for (int x = kClassX - 40; x < kClassX + 40; ++x)
      if (p.pixel(at.X + x, at.Y + nextRow) != folded.pixel(x, nextRow)) return true;
    return false;
  };
  bool classes = false;
  for (int attempt = 0; attempt < 3 && !classes; ++attempt) {
    ASSERT_TRUE(X.Click(at.X + kLibraryPlusX, at.Y + solidRow));
    classes = desktop_test::WaitScreen(X, Folder / "classes.png", unfolded, kOpenMs);
  }
  ASSERT_TRUE(classes) << "the library's classes (classes.png)";
  SettledWindow(palette);
  // The class node's page takes the place of the library's icons (the
  // first, the button's red one, goes).
  // (Clicked again when a loaded machine lost the click.)
  auto pageShown = [&](const QImage& p) {
    const QRgb c = p.pixel(at.X + kFirstIconX, at.Y + kFirstIconY);
    return !(qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60);
  };
  bool page = false;
  for (int attempt = 0; attempt < 3 && !page; ++attempt) {
    ASSERT_TRUE(X.Click(at.X + kClassX, at.Y + solidRow + kPointerRowY - kSolidRowY));
    page = desktop_test::WaitScreen(X, Folder / "page.png", pageShown, 10000);
  }
  ASSERT_TRUE(page) << "the pointer's page (page.png)";
  // The page's part of the window (the trees and the procedure lists
  // follow whatever libraries the run directory holds).
  ExpectGolden("solid_palette_pointer_page",
               SettledWindow(palette).copy(kPageX, kPageY, kPageWidth, kPageHeight), 8, 0.01);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(SolidInspectorDesktop);

}  // namespace
