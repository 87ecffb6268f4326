// A program's pop-up menus at the desktop, for the tests of every program:
// the pop-up that a key or a click opened (a window of its own), and
// whether it shows an item selected.
//
// Threads: the test's. Errors: 0 or false when nothing came in time.
#pragma once

#include <QImage>

#include <vector>

#include "desktop.h"
#include "pictures.h"

namespace desktop_test {

// The program's windows now, to tell a pop-up that opens after.
inline std::vector<desktop::TWindow> WindowsOf(const desktop::CDisplay& x, pid_t pid) {
  return x.FindWindows(".*", pid);
}

// The pop-up menu opened since before: the program's first viewable
// window not among before, once it lies still (0 when none came).
inline desktop::TWindow WaitPopUp(const desktop::CDisplay& x, pid_t pid, const std::vector<desktop::TWindow>& before) {
  const desktop::TWindow w = x.WaitNewWindow(before, pid);
  return w != 0 && x.WaitSteady(w) ? w : 0;
}

// Whether the pop-up's first item shows selected: most points of a row
// within its first item's height have the blue of the selection.
inline bool FirstItemSelected(const desktop::CDisplay& x, desktop::TWindow popUp, const desktop::fs::path& file) {
  constexpr int kFirstItemRows = 24;
  return desktop::WaitUntil([&] {
    if (!x.ScreenshotWindow(popUp, file)) return false;
    const QImage p(QString::fromStdString(file.string()));
    for (int y = 0; y < kFirstItemRows && y < p.height(); ++y) {
      int blue = 0;
      for (int i = 0; i < p.width(); ++i) {
        const QRgb c = p.pixel(i, y);
        blue += qBlue(c) > qRed(c) + 60 ? 1 : 0;
      }
      if (blue > p.width() / 2) return true;
    }
    return false;
  });
}

}  // namespace desktop_test
