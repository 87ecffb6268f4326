// Shared between the graphics sources: the current device's painter, the
// conversion of colours, and the internals of fonts and icons.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRect>

#include <array>
#include <atomic>
#include <cstdint>

#include "views/vgr.h"

namespace vgr {

inline QColor ToQColor(TColor c) { return QColor(GetRed(c), GetGreen(c), GetBlue(c)); }

// The painter of the current device, opened on first use: translated to the
// device's origin, clipped to its clip rectangle, without antialiasing, its
// composition set from the current write mode. Null when no device is open
// or the clip is empty.
QPainter* CurrentPainter();
// Makes a painter the current device (not owned: a print job's), drawing
// from origin and scaled by scale; DoneDeviceGC takes it away again.
void InitPainterDevice(QPainter* painter, QPoint origin, double scale, QRect clip);
// Changes the current painter device's origin and scale.
void SetPainterDeviceTransform(QPoint origin, double scale);
// Sets the painter's composition for the current write mode.
void ApplyWriteMode(QPainter* p);
// The device's clip in device coordinates (empty when none).
QRect CurrentClipLocal();

// A font: a Qt font and the whole-pixel advance of each CP1250 character.
struct TFontObj {
  QFont font;
  TFontInfoEx info;
  TFontInfo shortInfo;
  bool hasShortInfo = false;
  bool stock = false;
  std::atomic<int> refs{1};
  std::array<std::int32_t, 256> advance{};
  QRawFont raw;                         // the font's glyphs, drawn as runs
  std::array<quint32, 256> glyph{};     // the glyph of each CP1250 character
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
  std::int32_t height = 0;  // ascent + descent
  double angle = 0;         // degrees, counter-clockwise
};

// Icons: a made icon holds an ARGB image; a resource icon is the container
// data the module's table holds, known to the layer by its address.
struct TIconObj {
  QImage image;
};

// True when the face table of the fonts names the face (vfont.cpp).
bool FaceIsMapped(const char* face);
// The family the face table maps a face to; null when it maps none.
const char* MappedFamily(const char* face);

}  // namespace vgr
