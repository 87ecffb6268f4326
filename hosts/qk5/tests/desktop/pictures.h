// Pictures of the screen read back, waited for and looked at: what the
// desktop tests of every program share.
//
// Threads: the test's. Errors: a picture that cannot be taken is a null
// image (Shot) or a condition never met (WaitScreen).
#pragma once

#include <QImage>

#include <algorithm>
#include <functional>

#include "desktop.h"

namespace desktop_test {

// The screen's picture, read back (null when it could not be taken).
inline QImage Shot(const desktop::CDisplay& x, const desktop::fs::path& file) {
  if (!x.Screenshot(file)) return QImage();
  return QImage(QString::fromStdString(file.string()));
}

// Waits until the screen's picture satisfies ok.
inline bool WaitScreen(const desktop::CDisplay& x, const desktop::fs::path& file,
                       const std::function<bool(const QImage&)>& ok, int ms = desktop::kWaitMs) {
  return desktop::WaitUntil([&] {
    const QImage p = Shot(x, file);
    return !p.isNull() && ok(p);
  }, ms);
}

// A window's picture once two taken in a row are the same (RGB32; null
// when none was taken in time).
inline QImage SettledWindow(const desktop::CDisplay& x, desktop::TWindow w, const desktop::fs::path& file) {
  QImage shown;
  const bool settled = desktop::WaitUntil([&] {
    if (!x.ScreenshotWindow(w, file)) return false;
    const QImage again(QString::fromStdString(file.string()));
    const bool same = !again.isNull() && again == shown;
    shown = again;
    return same;
  });
  return settled ? shown.convertToFormat(QImage::Format_RGB32) : QImage();
}

// Whether the row y of the picture holds dark (text) points between x0 and x1.
inline bool TextOnRow(const QImage& p, int y, int x0, int x1) {
  for (int x = x0; x < x1; ++x)
    if (qGray(p.pixel(x, y)) < 100) return true;
  return false;
}

// Whether a picture shows the red of the error icon (a message box's icon
// for a refusal; the information icon is blue, the warning's yellow).
inline bool ShowsErrorRed(const QImage& p) {
  constexpr int kLeastRed = 30;
  int red = 0;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const QRgb c = p.pixel(x, y);
      red += qRed(c) > 170 && qGreen(c) < 90 && qBlue(c) < 90;
    }
  return red >= kLeastRed;
}

// The points of the rectangle (x, y, w, h) that differ between two
// pictures (every point when their sizes differ); of a rectangle that
// reaches beyond the pictures, the part within them.
inline int DifferingPoints(const QImage& a, const QImage& b, int x, int y, int w, int h) {
  if (a.size() != b.size()) return w * h;
  int n = 0;
  for (int yy = std::max(y, 0); yy < std::min(y + h, a.height()); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, a.width()); ++xx)
      if (a.pixel(xx, yy) != b.pixel(xx, yy)) ++n;
  return n;
}

// Whether the picture holds part point for point somewhere (both RGB32).
inline bool Holds(const QImage& p, const QImage& part) {
  if (part.isNull() || part.width() > p.width() || part.height() > p.height()) return false;
  const auto matchesAt = [&](int x, int y) {
    for (int yy = 0; yy < part.height(); ++yy)
      for (int xx = 0; xx < part.width(); ++xx)
        if (p.pixel(x + xx, y + yy) != part.pixel(xx, yy)) return false;
    return true;
  };
  for (int y = 0; y + part.height() <= p.height(); ++y)
    for (int x = 0; x + part.width() <= p.width(); ++x)
      if (matchesAt(x, y)) return true;
  return false;
}

}  // namespace desktop_test
