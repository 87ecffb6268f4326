// A window moved by its drawn title bar and sized by its frame with the
// real mouse, its place and size read back from X: what the desktop tests
// of every program share.
//
// Where things are (points of a window): the title bar runs below the
// frame, kTitleHeight high (kThinTitleHeight for a dialog box or a tool
// window, as the find box, the wizards and the signal generator's window
// have it); its boxes stand at its right end, right to left the close box,
// the maximise box and the minimise box, kBoxPitch apart (kThinBoxPitch on
// the thin title bar). A window that cannot be sized has the thin frame, a
// sizeable one the sizing frame.
//
// Threads: the test's. Errors: gtest failures (call MoveAndSize with
// ASSERT_NO_FATAL_FAILURE).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop.h"

namespace desktop_test {

inline constexpr int kThinFrame = 3, kSizingFrame = 4, kTitleHeight = 18, kBoxPitch = 16;
inline constexpr int kThinTitleHeight = 14, kThinBoxPitch = 12;
// Where MoveAndSize moves a window by its title bar.
inline constexpr int kFramePlaceX = 100, kFramePlaceY = 80;

// The middle of the index-th box from the right (0 the close box), and the
// middle row of the title bar.
inline int BoxX(const desktop::TRect& g, int frame, int index) {
  return g.X + g.Width - frame - kTitleHeight / 2 - index * kBoxPitch;
}
inline int TitleY(const desktop::TRect& g, int frame) { return g.Y + frame + kTitleHeight / 2; }
inline int ThinBoxX(const desktop::TRect& g, int frame, int index) {
  return g.X + g.Width - frame - kThinTitleHeight / 2 - index * kThinBoxPitch;
}
inline int ThinTitleY(const desktop::TRect& g, int frame) { return g.Y + frame + kThinTitleHeight / 2; }

inline bool SameRect(const std::optional<desktop::TRect>& g, const desktop::TRect& r) {
  return g && g->X == r.X && g->Y == r.Y && g->Width == r.Width && g->Height == r.Height;
}

inline std::string RectText(const std::optional<desktop::TRect>& g) {
  if (!g) return "no geometry";
  return std::to_string(g->X) + "," + std::to_string(g->Y) + " " + std::to_string(g->Width) + "x" +
         std::to_string(g->Height);
}

// Drags from a point by dx, dy and waits until X gives the window the
// rectangle wanted.
inline ::testing::AssertionResult DragTo(const desktop::CDisplay& x, desktop::TWindow w, int fromX, int fromY, int dx,
                                         int dy, const desktop::TRect& wanted) {
  if (!x.Drag(fromX, fromY, fromX + dx, fromY + dy)) return ::testing::AssertionFailure() << "xdotool drag";
  if (desktop::WaitUntil([&] { return SameRect(x.Geometry(w), wanted); }, 20000))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "wanted " << RectText(wanted) << ", X has " << RectText(x.Geometry(w));
}

// Moved by the title bar to kFramePlace, then sized by the bottom-right
// corner by dx, dy and by the left border 30 points wider; now is the
// rectangle it has at the end.
inline void MoveAndSize(const desktop::CDisplay& x, desktop::TWindow w, int frame, int dx, int dy,
                        desktop::TRect& now) {
  const auto g = x.Geometry(w);
  ASSERT_TRUE(g);
  ASSERT_FALSE(g->X == kFramePlaceX && g->Y == kFramePlaceY) << "the window is where the drag takes it";
  desktop::TRect r = *g;
  r.X = kFramePlaceX;
  r.Y = kFramePlaceY;
  ASSERT_TRUE(DragTo(x, w, g->X + 80, TitleY(*g, frame), kFramePlaceX - g->X, kFramePlaceY - g->Y, r))
      << "by the title bar";
  desktop::TRect sized = r;
  sized.Width += dx;
  sized.Height += dy;
  ASSERT_TRUE(DragTo(x, w, r.X + r.Width - 2, r.Y + r.Height - 2, dx, dy, sized)) << "by the corner";
  desktop::TRect left = sized;
  left.X -= 30;
  left.Width += 30;
  ASSERT_TRUE(DragTo(x, w, sized.X + 1, sized.Y + sized.Height / 2, -30, 0, left)) << "by the left border";
  now = left;
}

}  // namespace desktop_test
