// The frames of the environment's windows with the real mouse, with and
// without a window manager: the main window, an instrument inspector and
// the instrument palette are moved by their title bars and sized by a
// border and a corner (the window's place and size read back from X, and
// a picture of the screen showing that their contents followed), maximised
// and restored by the title bar's maximise box and by a double click on the
// title bar, and with a window manager minimised by the minimise box.
// qk5run's log window on the plant is moved by its title bar over the
// plant's panel and sized by a corner and a border (a press brings it in
// front of the panel), and the rectangle it keeps in the user's registry
// store at the end is the one X shows.
//
// The main window and the palette have the thin frame, the inspector and
// the log window the sizing frame (frames.h says where the title bar and
// its boxes are).
#include <signal.h>

#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frames.h"
#include "registry_files.h"
#include "screen.h"

namespace window_frame_desktop {

using desktop_test::BoxX;
using desktop_test::kSizingFrame;
using desktop_test::kThinFrame;
using desktop_test::RectText;
using desktop_test::SameRect;
using desktop_test::TitleY;

constexpr int kMaximizeBox = 1, kMinimizeBox = 2;
// The inspector's default size, and its init_value row (seen only once
// the inspector is taller than that).
constexpr int kInspectorWidth = 420, kInspectorHeight = 251;
constexpr int kInitRowY = 268, kInitValueX = 200;
// No window is smaller than its frame, title bar and the bars it lays
// along its edges (the menu bar, the tool bar and the status bar each at
// least 18 points high), nor narrower than its title bar's three boxes
// and room for the title.
constexpr int kLeastHeight = 2 * kThinFrame + desktop_test::kTitleHeight + 3 * 18;
constexpr int kLeastWidth = 2 * kThinFrame + 3 * desktop_test::kTitleHeight + 32;

// The log window's saved rectangle as the user's registry store file holds
// it: the binary value "rectangle" (four little-endian 32-bit numbers x, y,
// width, height) of the key named "Log Window".
std::optional<desktop::TRect> SavedLogRect(const desktop::fs::path& hive) {
  const std::map<std::string, std::string> values = desktop_test::KeyValues(hive, "Log Window");
  const auto saved = values.find("rectangle");
  const std::string hexPrefix = "hex:";
  if (saved == values.end() || saved->second.rfind(hexPrefix, 0) != 0) return std::nullopt;
  std::vector<std::uint32_t> bytes;
  std::istringstream hex(saved->second.substr(hexPrefix.size()));
  for (std::string b; std::getline(hex, b, ',');) bytes.push_back(static_cast<std::uint32_t>(std::stoul(b, nullptr, 16)));
  if (bytes.size() != 16) return std::nullopt;
  std::int32_t v[4];
  for (int i = 0; i < 4; ++i)
    v[i] = static_cast<std::int32_t>(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 | bytes[4 * i + 3] << 24);
  return desktop::TRect{v[0], v[1], v[2], v[3]};
}

bool Grey(QRgb p) { return qRed(p) > 150 && qRed(p) < 240 && std::abs(qRed(p) - qBlue(p)) < 30; }

class WindowFrame : public desktop_test::CPlantTest {
 protected:
  ::testing::AssertionResult DragTo(desktop::TWindow w, int x, int y, int dx, int dy, const desktop::TRect& wanted) {
    return desktop_test::DragTo(X, w, x, y, dx, dy, wanted);
  }
  void MoveAndSize(desktop::TWindow w, int frame, int dx, int dy, desktop::TRect& now) {
    desktop_test::MoveAndSize(X, w, frame, dx, dy, now);
  }
  // The maximise box fills the work area, a second click gives the place back;
  // the same by double clicks on the title bar.
  void MaximizeAndRestore(desktop::TWindow w, int frame) {
    const auto g = X.Geometry(w);
    ASSERT_TRUE(g);
    const desktop::TRect screen = X.WorkArea();
    ASSERT_TRUE(X.Click(BoxX(*g, frame, kMaximizeBox), TitleY(*g, frame)));
    ASSERT_TRUE(desktop::WaitUntil([&] { return SameRect(X.Geometry(w), screen); }, 20000)) << RectText(X.Geometry(w));
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Click(BoxX(screen, frame, kMaximizeBox), TitleY(screen, frame)));
    ASSERT_TRUE(desktop::WaitUntil([&] { return SameRect(X.Geometry(w), *g); }, 20000)) << RectText(X.Geometry(w));
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.DoubleClick(g->X + 80, TitleY(*g, frame)));
    ASSERT_TRUE(desktop::WaitUntil([&] { return SameRect(X.Geometry(w), screen); }, 20000)) << RectText(X.Geometry(w));
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.DoubleClick(80, TitleY(screen, frame)));
    ASSERT_TRUE(desktop::WaitUntil([&] { return SameRect(X.Geometry(w), *g); }, 20000)) << RectText(X.Geometry(w));
  }
  // The main window, which fills the work area at the start, made smaller
  // by its bottom-right corner.
  void ShrinkMain(desktop::TRect& smaller) {
    smaller = At;
    smaller.Width -= 500;
    smaller.Height -= 400;
    ASSERT_TRUE(DragTo(Main, At.X + At.Width - 2, At.Y + At.Height - 2, -500, -400, smaller));
  }
  // With a window manager the minimise box iconifies the window alone (a
  // window that belongs to the main window leaves the main window where
  // it is), and the desktop's restore brings it back where it was.
  void MinimizeAndRestore(desktop::TWindow w, int frame) {
    if (!WithWindowManager()) return;
    const auto g = X.Geometry(w);
    ASSERT_TRUE(g);
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.Click(BoxX(*g, frame, kMinimizeBox), TitleY(*g, frame)));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsIconic(w); }, 20000)) << "the minimise box did not iconify it";
    if (w != Main) {
      EXPECT_FALSE(X.IsIconic(Main)) << "the main window was iconified with it";
    }
    ASSERT_TRUE(X.Restore(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsViewable(w) && SameRect(X.Geometry(w), *g); }, 20000))
        << RectText(X.Geometry(w));
  }
};

TEST_P(WindowFrame, TheMainWindowMovesSizesMaximisesAndMinimisesByItsFrame) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  // From its bottom-right corner first: the window fills the screen.
  const desktop::TRect full = At;
  desktop::TRect smaller = full;
  smaller.Width -= 400;
  smaller.Height -= 300;
  ASSERT_TRUE(DragTo(Main, full.X + full.Width - 2, full.Y + full.Height - 2, -400, -300, smaller));
  desktop::TRect now;
  ASSERT_NO_FATAL_FAILURE(MoveAndSize(Main, kThinFrame, -60, -50, now));
  // The status bar along the new bottom edge, the bare screen around.
  const bool laidOut = desktop_test::WaitScreen(X, Folder / "main_sized.png", [&](const QImage& p) {
    return Grey(p.pixel(now.X + 100, now.Y + now.Height - 10)) &&
           Grey(p.pixel(now.X + now.Width - 30, now.Y + now.Height - 10)) &&
           p.pixel(now.X + now.Width + 20, now.Y + 300) == qRgb(0, 0, 0) &&
           p.pixel(now.X + 100, now.Y + now.Height + 20) == qRgb(0, 0, 0) && p.pixel(now.X - 10, now.Y + 300) == qRgb(0, 0, 0);
  }, 20000);
  EXPECT_TRUE(laidOut) << "see " << (Folder / "main_sized.png");
  ASSERT_NO_FATAL_FAILURE(MaximizeAndRestore(Main, kThinFrame));
  ASSERT_NO_FATAL_FAILURE(MinimizeAndRestore(Main, kThinFrame));
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

TEST_P(WindowFrame, AnInspectorGrowsFromItsDefaultSizeAndShowsMoreRows) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  const desktop::TWindow inspector = InspectSetpoint();
  ASSERT_NE(0u, inspector) << qk5.Err();
  const auto g = X.Geometry(inspector);
  ASSERT_TRUE(g);
  ASSERT_EQ(kInspectorWidth, g->Width);
  ASSERT_EQ(kInspectorHeight, g->Height);
  desktop::TRect now;
  ASSERT_NO_FATAL_FAILURE(MoveAndSize(inspector, kSizingFrame, 200, 300, now));
  EXPECT_EQ(kInspectorWidth + 230, now.Width);
  // The attribute sheet follows: the init_value row, below the default
  // height, now shows its value.
  const bool more = desktop_test::WaitScreen(X, Folder / "inspector_sized.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, now.Y + kInitRowY, now.X + kInitValueX - 40, now.X + kInitValueX + 20);
  }, 20000);
  EXPECT_TRUE(more) << "see " << (Folder / "inspector_sized.png");
  ASSERT_NO_FATAL_FAILURE(MaximizeAndRestore(inspector, kSizingFrame));
  ASSERT_NO_FATAL_FAILURE(MinimizeAndRestore(inspector, kSizingFrame));
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

TEST_P(WindowFrame, ThePaletteMovesAndSizesByItsFrame) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  const desktop::TWindow palette = OpenPalette();
  ASSERT_NE(0u, palette) << qk5.Err();
  const QImage before = desktop_test::SettledWindow(X, palette, Folder / "palette.png");
  ASSERT_FALSE(before.isNull());
  desktop::TRect now;
  ASSERT_NO_FATAL_FAILURE(MoveAndSize(palette, kThinFrame, 120, 100, now));
  // It is painted to the new size: its title bar's colour runs up to the
  // boxes at the new right edge (neither the bare screen nor the white of
  // a picture nothing painted), and its frame is drawn at the new bottom
  // right corner as it was at the old one.
  const QRgb corner = before.pixel(before.width() - 2, before.height() - 2);
  const bool followed = desktop_test::WaitScreen(X, Folder / "palette_sized.png", [&](const QImage& p) {
    const QRgb title = p.pixel(now.X + now.Width - kThinFrame - 3 * desktop_test::kBoxPitch - 8, now.Y + kThinFrame + 2);
    return title != qRgb(0, 0, 0) && title != qRgb(255, 255, 255) &&
           p.pixel(now.X + now.Width - 2, now.Y + now.Height - 2) == corner;
  }, 20000);
  EXPECT_TRUE(followed) << "see " << (Folder / "palette_sized.png");
  ASSERT_NO_FATAL_FAILURE(MaximizeAndRestore(palette, kThinFrame));
  ASSERT_NO_FATAL_FAILURE(MinimizeAndRestore(palette, kThinFrame));
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// The log window is moved by its title bar onto the panel's lower strip
// (below the signal generator's window, where that shows), then
// dragged again by the part of its title bar over the panel: the press
// reaches it only if the first press brought it in front of the panel.
TEST_P(WindowFrame, TheRuntimesLogWindowMovesOverThePanelAndSizesByItsFrame) {
  const desktop::fs::path plant = qk5_test::CopyPlant(Folder / "app");
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", plant.string()}, {}, "qk5run");
  ASSERT_TRUE(run.WaitOutput("plant: teplota =")) << run.Err();
  const desktop::TWindow log = X.WaitWindow("Okno zpráv", run.Pid());
  ASSERT_NE(0u, log) << run.Err();
  ASSERT_TRUE(X.WaitSteady(log));
  // The generator's window is placed once it shows steady or is iconified
  // (a desktop may keep it so; then it covers nothing).
  std::optional<desktop::TRect> panel, generator;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    desktop::TRect at{};
    if (desktop_test::FindPlantPanel(X, run.Pid(), &at) == 0) return false;
    panel = at;
    const desktop::TWindow gen = desktop_test::FindGenerator(X, run.Pid());
    if (gen == 0) return false;
    const std::optional<desktop::TRect> was = generator;
    generator = X.IsViewable(gen) ? X.Geometry(gen) : std::nullopt;
    return generator ? was && SameRect(was, *generator) : X.IsIconic(gen);
  })) << "the plant's panel and the generator's window";
  const int stripY = generator ? generator->Y + generator->Height + 2
                               : panel->Y + panel->Height - kSizingFrame - desktop_test::kTitleHeight - 20;
  ASSERT_GT(panel->Y + panel->Height, stripY + kSizingFrame + desktop_test::kTitleHeight) << "no strip below the generator";
  const auto g = X.Geometry(log);
  ASSERT_TRUE(g);
  desktop::TRect r = *g;
  r.X = panel->X + panel->Width - 120;
  r.Y = stripY;
  ASSERT_TRUE(DragTo(log, g->X + 80, TitleY(*g, kSizingFrame), r.X - g->X, r.Y - g->Y, r)) << "by the title bar";
  desktop::TRect again = r;
  again.X += 40;
  ASSERT_TRUE(DragTo(log, r.X + 30, TitleY(r, kSizingFrame), 40, 0, again)) << "by the title bar over the panel";
  desktop::TRect sized = again;
  sized.Width += 120;
  sized.Height += 90;
  ASSERT_TRUE(DragTo(log, again.X + again.Width - 2, again.Y + again.Height - 2, 120, 90, sized)) << "by the corner";
  desktop::TRect now = sized;
  now.X -= 30;
  now.Width += 30;
  ASSERT_TRUE(DragTo(log, sized.X + 1, sized.Y + sized.Height - 40, -30, 0, now)) << "by the left border";
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  const auto saved = SavedLogRect(desktop_test::UserHive(Folder / "qk5run" / "home"));
  EXPECT_TRUE(SameRect(saved, now)) << "saved " << RectText(saved) << ", X had " << RectText(now);
}

// Maximised from a smaller size by its maximise box, the main window takes
// the work area and lays its contents out as a resize does: the status
// bar runs along the new bottom edge up to the right end, the tool bar
// up to the right edge.
TEST_P(WindowFrame, TheMaximisedMainWindowLaysOutItsBarsAcrossTheWorkArea) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  desktop::TRect smaller;
  ASSERT_NO_FATAL_FAILURE(ShrinkMain(smaller));
  // The picture of the smaller window settles before the maximise.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "smaller.png", [&](const QImage& p) {
    return Grey(p.pixel(smaller.X + smaller.Width - 30, smaller.Y + smaller.Height - 10));
  }, 20000));
  const desktop::TRect area = X.WorkArea();
  ASSERT_TRUE(X.Click(BoxX(smaller, kThinFrame, kMaximizeBox), TitleY(smaller, kThinFrame)));
  ASSERT_TRUE(desktop::WaitUntil([&] { return SameRect(X.Geometry(Main), area); }, 20000)) << RectText(X.Geometry(Main));
  const desktop::fs::path shot = Folder / "maximised.png";
  const bool laidOut = desktop_test::WaitScreen(X, shot, [&](const QImage& p) {
    const int right = area.X + area.Width, bottom = area.Y + area.Height;
    return Grey(p.pixel(right - 30, bottom - 10)) && Grey(p.pixel(smaller.X + smaller.Width + 50, bottom - 10)) &&
           Grey(p.pixel(right - 20, area.Y + desktop_test::kStopToolY));
  }, 20000);
  EXPECT_TRUE(laidOut) << "see " << shot;
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// After the minimise box (without a window manager the window stays on
// the screen, with one it is iconified and restored from outside) the
// title bar's boxes work again: the maximise box fills the work area and
// gives the place back.
TEST_P(WindowFrame, TheTitleBarsBoxesWorkAfterTheMinimiseBox) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  desktop::TRect smaller;
  ASSERT_NO_FATAL_FAILURE(ShrinkMain(smaller));
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(BoxX(smaller, kThinFrame, kMinimizeBox), TitleY(smaller, kThinFrame)));
  if (WithWindowManager()) {
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsIconic(Main); }, 20000)) << "the minimise box did not iconify it";
    ASSERT_TRUE(X.Restore(Main));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsViewable(Main) && !X.IsIconic(Main); }, 20000));
  } else {
    // Nothing iconifies it: it stays where it was.
    constexpr int kQuietMs = 500;
    ASSERT_TRUE(desktop::Never([&] { return !X.IsViewable(Main); }, kQuietMs));
  }
  ASSERT_NO_FATAL_FAILURE(MaximizeAndRestore(Main, kThinFrame));
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// Dragged by a corner far past its contents, the main window and an
// inspector stop at their least size: the title bar and the bars stay
// whole (the status bar below the tool bar), and the inspector opened
// again comes at the size it kept, no smaller.
TEST_P(WindowFrame, NoWindowSizesBelowItsTitleBarAndBars) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  const auto least = [&](desktop::TWindow w, const char* name, desktop::TRect& now) {
    const auto g = X.Geometry(w);
    ASSERT_TRUE(g);
    ASSERT_TRUE(X.Drag(g->X + g->Width - 2, g->Y + g->Height - 2, g->X + 20, g->Y + 10));
    std::optional<desktop::TRect> was;
    ASSERT_TRUE(desktop::WaitUntil([&] {
      const auto at = X.Geometry(w);
      const bool steady = at && was && SameRect(at, *was) && at->Width < g->Width;
      was = at;
      return steady;
    }, 20000)) << name << " was not sized: " << RectText(X.Geometry(w));
    now = *was;
    EXPECT_GE(now.Height, kLeastHeight) << name << " " << RectText(now);
    EXPECT_GE(now.Width, kLeastWidth) << name << " " << RectText(now);
  };
  desktop::TRect main;
  ASSERT_NO_FATAL_FAILURE(least(Main, "the main window", main));
  // The status bar's grey along the bottom, under the tool bar.
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "main_least.png", [&](const QImage& p) {
    return Grey(p.pixel(main.X + 10, main.Y + main.Height - 8)) &&
           Grey(p.pixel(main.X + 10, main.Y + desktop_test::kStopToolY));
  }, 20000)) << "see " << (Folder / "main_least.png");
  ASSERT_TRUE(X.Resize(Main, At.Width, At.Height));
  ASSERT_TRUE(desktop::WaitUntil([&] { return SameRect(X.Geometry(Main), desktop::TRect{main.X, main.Y, At.Width, At.Height}); }));
  const desktop::TWindow inspector = InspectSetpoint();
  ASSERT_NE(0u, inspector) << qk5.Err();
  desktop::TRect kept;
  ASSERT_NO_FATAL_FAILURE(least(inspector, "the inspector", kept));
  ASSERT_TRUE(X.Activate(inspector));
  ASSERT_TRUE(X.Key("alt+F4"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(inspector); }));
  const desktop::TWindow again = InspectSetpoint();
  ASSERT_NE(0u, again) << qk5.Err();
  const auto g = X.Geometry(again);
  ASSERT_TRUE(g);
  EXPECT_GE(g->Width, kept.Width) << RectText(g);
  EXPECT_GE(g->Height, kept.Height) << RectText(g);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(WindowFrame);

}  // namespace window_frame_desktop
