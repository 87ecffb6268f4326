// The plant's instruments' tree on the visual page, found where the
// environment drew it: its panels' eyes, looked for in the screen's
// picture by the eye's two pictures (open and closed, the environment's
// own icon files in the source tree), so that the rows and the icons
// before the eyes may lie where they will. From the top the tree's eyes
// are the main panel's, then those of its seven panels in the order of
// the source (kPlantPanels); the tab switch between them has none.
//
// Threads: the test's. Errors: gtest failures (call with
// ASSERT_NO_FATAL_FAILURE), or false.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen.h"

namespace desktop_test {

// The x of the main panel's branch box (its level's indent) in the window.
inline constexpr int kMainBranchX = 34;
// The eye's picture is drawn 5 points above its row's middle.
inline constexpr int kEyeAboveRowMiddle = 5;

// The eye's two pictures, as the environment draws them.
inline const std::vector<QImage>& EyePictures() {
  static const std::vector<QImage> eyes = [] {
    std::vector<QImage> read;
    for (const char* name : {"1014.png", "1015.png"})
      read.push_back(QImage(QString::fromStdString(std::string(QK_EXAMPLES_DIR) + "/../ide/qke_com/data/icons/" + name))
                         .convertToFormat(QImage::Format_ARGB32));
    return read;
  }();
  return eyes;
}

// Whether the eye's picture stands at (x, y) of the screen: its opaque
// points are there (a little tolerance for the server's colours).
inline bool EyeAt(const QImage& screen, const QImage& eye, int x, int y) {
  for (int ey = 0; ey < eye.height(); ++ey)
    for (int ex = 0; ex < eye.width(); ++ex) {
      const QRgb e = eye.pixel(ex, ey);
      if (qAlpha(e) < 255) continue;
      const QRgb s = screen.pixel(x + ex, y + ey);
      if (std::abs(qRed(s) - qRed(e)) > 8 || std::abs(qGreen(s) - qGreen(e)) > 8 || std::abs(qBlue(s) - qBlue(e)) > 8)
        return false;
    }
  return true;
}

// The top-left corners of the eyes the tree shows (left of the work area,
// above the page tabs), from the top.
inline std::vector<QPoint> TreeEyes(const QImage& screen, const desktop::TRect& at) {
  std::vector<QPoint> found;
  const std::vector<QImage>& eyes = EyePictures();
  if (screen.isNull() || eyes.empty() || eyes[0].isNull()) return found;
  const int w = eyes[0].width(), h = eyes[0].height();
  const int right = std::min(screen.width(), at.X + kAreaX) - w, bottom = std::min(screen.height(), at.Y + kTabRowY) - h;
  for (int y = std::max(0, at.Y + kAreaY); y < bottom; ++y)
    for (int x = std::max(0, at.X); x < right; ++x)
      for (const QImage& eye : eyes)
        if (!eye.isNull() && EyeAt(screen, eye, x, y)) {
          found.emplace_back(x, y);
          x += w;
          break;
        }
  return found;
}

// The middle of the eye (a point that turns it).
inline QPoint EyeMiddle(const QPoint& eye) { return eye + QPoint(EyePictures()[0].width() / 2, EyePictures()[0].height() / 2); }

// Opens the main panel's branch of the tree by its box on the main
// panel's row (the row of the tree's only eye while it is closed; again
// while a loaded machine loses the click) until the panels' eyes show.
inline void OpenMainBranch(const desktop::CDisplay& x, const desktop::TRect& at, const desktop::fs::path& folder) {
  ASSERT_FALSE(EyePictures().empty() || EyePictures()[0].isNull()) << "the eye's pictures cannot be read";
  const desktop::fs::path file = folder / "tree.png";
  std::vector<QPoint> eyes;
  ASSERT_TRUE(WaitScreen(x, file, [&](const QImage& p) { return !(eyes = TreeEyes(p, at)).empty(); }))
      << "the tree shows no eye (tree.png)";
  const int mainRow = eyes.front().y() + kEyeAboveRowMiddle;
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    ASSERT_TRUE(x.Click(at.X + kMainBranchX, mainRow));
    opened = WaitScreen(x, file, [&](const QImage& p) { return TreeEyes(p, at).size() == 1 + kPlantPanelCount; }, 8000);
  }
  ASSERT_TRUE(opened) << "the main panel's branch did not open (tree.png)";
}

// Clicks the eye of panel i until its picture changes (a loaded machine
// may lose a click).
inline bool ToggleEye(const desktop::CDisplay& x, const desktop::TRect& at, const desktop::fs::path& folder, int i) {
  const desktop::fs::path file = folder / "eye.png";
  for (int attempt = 0; attempt < 3; ++attempt) {
    const QImage shown = Shot(x, file);
    const std::vector<QPoint> eyes = TreeEyes(shown, at);
    if (eyes.size() != 1 + kPlantPanelCount) {
      ADD_FAILURE() << "the tree shows " << eyes.size() << " eyes, not the main panel's and its panels' (eye.png)";
      return false;
    }
    const QPoint eye = eyes[std::size_t(1 + i)], middle = EyeMiddle(eye);
    const QRect place(eye, EyePictures()[0].size());
    const QImage before = shown.copy(place);
    if (!x.Click(middle.x(), middle.y())) return false;
    if (WaitScreen(x, file, [&](const QImage& p) { return p.copy(place) != before; }, 8000)) return true;
  }
  return false;
}

}  // namespace desktop_test
