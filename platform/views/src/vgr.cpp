// The graphics context, devices, stock patterns, drawing primitives, the
// screen and the mouse cursor.
#include <QApplication>
#include <QBrush>
#include <QCursor>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>
#include <QScreen>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "gr_internal.h"
#include "views/view.h"

namespace vgr {

namespace {

constexpr std::int32_t kScreenWidth = 1280;
constexpr std::int32_t kScreenHeight = 1024;
constexpr std::int32_t kScreenDpi = 96;
constexpr std::int32_t kTaskBarHeight = 30;
constexpr std::uint32_t kTrueColour = 16777216;
constexpr double kPi = 3.14159265358979323846;
constexpr std::int32_t kWindowFrameSunkenWidth = 2;

// One open device: an image, an origin, a clip, and its painter once used.
struct Device {
  TImage* image = nullptr;
  QPoint origin;
  QRect clip;  // image coordinates
  std::unique_ptr<QPainter> painter;
  std::uint32_t paintedMode = 0xFFFFFFFF;
  QPainter* external = nullptr;  // a print job's painter (not owned)
  double scale = 1.0;
  std::vector<QRect> savedClips;  // PushClipRect's, innermost last
};

struct GrState {
  std::vector<std::unique_ptr<Device>> devices;
  TGContext defaultGc;
  TGContext* current = nullptr;
  // The mouse cursor's state is set from any thread (a worker shows the
  // wait cursor while the GUI thread asks which is shown): its fields are
  // read and written under mouseLock; the cursor itself changes on the GUI
  // thread only.
  std::mutex mouseLock;
  std::uint32_t stockMouse = smArrow;
  std::uint32_t resourceMouse = 0;  // the id of a module's cursor shown, 0 for a stock one
  std::uint32_t ownMouse = 0;       // the handle of an own cursor shown, 0 for none
  int hideCount = 0;
  std::uint64_t mouseChanges = 0;
  struct OwnCursor {
    TMouseMasks masks;
    QImage image;
  };
  std::vector<OwnCursor> ownCursors;  // handle kOwnMouseFirst + index
};
// The handles of own cursors start above every stock number.
constexpr std::uint32_t kOwnMouseFirst = 0x10000;

GrState& G() {
  static GrState* s = new GrState;  // lives as long as the process
  return *s;
}

Device* Top() { return G().devices.empty() ? nullptr : G().devices.back().get(); }

void EndPainter(Device* d) {
  if (d && d->painter) {
    d->painter->end();
    d->painter.reset();
    d->paintedMode = 0xFFFFFFFF;
  }
}

const std::array<TPattern, spStockPatternCount>& StockPatterns() {
  static const std::array<TPattern, spStockPatternCount> p = {{
      {{0, 0, 0, 0, 0, 0, 0, 0}},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{0xFF, 0, 0, 0, 0xFF, 0, 0, 0}},
      {{0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}},
      {{0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
      {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
      {{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
      {{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
      {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
      {{0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0}},
      {{0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0}},
  }};
  return p;
}

bool Empty(std::int32_t w, std::int32_t h) { return w < 1 || h < 1; }

// Coordinates from documents can lie anywhere in 32 bits. A rectangle is
// cut to this many pixels around the origin before any sum is formed: no
// device comes near it, so what shows is unchanged, and the sums of the
// drawing code (edges, frame widths, the device origin) cannot overflow.
constexpr std::int64_t kCoordLimit = std::int64_t(1) << 28;

std::int32_t Limited(std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, -kCoordLimit, kCoordLimit)); }

// The part of the rectangle within the coordinate limit; false when empty.
bool LimitRect(std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h) {
  if (Empty(w, h)) return false;
  const std::int32_t x2 = Limited(std::int64_t(x) + w), y2 = Limited(std::int64_t(y) + h);
  x = Limited(x);
  y = Limited(y);
  w = x2 - x;
  h = y2 - y;
  return !Empty(w, h);
}

std::uint8_t Mix(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a + b + 1) / 2); }

// The brush that fills with the paper of the current context.
QBrush PaperBrush(const TGContext& gc) {
  if (gc.PaperMode == pmSolid) return QBrush(ToQColor(gc.PaperColor));
  QImage tile(8, 8, QImage::Format_ARGB32);
  const bool transparentBack = gc.WriteMode == wmCopy;
  const QRgb fore = ToQColor(gc.PaperFColor).rgb();
  const QRgb back = transparentBack ? qRgba(0, 0, 0, 0) : ToQColor(gc.PaperColor).rgb();
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) tile.setPixel(x, y, (gc.Pattern.Rows[y] >> (7 - x)) & 1 ? fore : back);
  }
  return QBrush(tile);
}

// The pen of the context's ink. The last one made on each thread is kept:
// a painter given the same pen again sees it unchanged at once, where a
// pen made afresh for each line cost an allocation and a comparison.
const QPen& InkPen(const TGContext& gc) {
  struct TKept {
    TColor color = 0;
    std::int32_t width = 0;
    std::uint32_t style = 0;
    bool made = false;
    QPen pen;
  };
  thread_local TKept kept;
  const std::int32_t width = std::clamp(gc.InkWidth, 1, 255);
  if (kept.made && kept.color == gc.InkColor && kept.width == width && kept.style == gc.InkStyle) return kept.pen;
  QPen pen(ToQColor(gc.InkColor));
  pen.setWidth(width);
  switch (gc.InkStyle) {
    case isDash: pen.setStyle(Qt::DashLine); break;
    case isDot: pen.setStyle(Qt::DotLine); break;
    case isDashDot: pen.setStyle(Qt::DashDotLine); break;
    case isDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
  }
  pen.setCapStyle(Qt::SquareCap);
  pen.setJoinStyle(Qt::MiterJoin);
  kept = TKept{gc.InkColor, width, gc.InkStyle, true, pen};
  return kept.pen;
}

void FillRect(QPainter* p, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const QBrush& b) {
  if (!LimitRect(x, y, w, h)) return;
  p->fillRect(QRect(x, y, w, h), b);
}

// Fills a rectangle with the paper. Patterns are written pixel by pixel,
// aligned to the device's origin, as the write mode says (only the set bits
// in mode 0, exclusive-or in mode 3); the painter is ended for that, so the
// caller goes on with the painter given back.
QPainter* FillPaper(QPainter* p, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  if (!LimitRect(x, y, w, h)) return p;
  const TGContext& gc = *GetPGraphicsContext();
  Device* d = Top();
  const bool direct = d && d->image && (d->image->format() == QImage::Format_RGB32 ||
                                        d->image->format() == QImage::Format_ARGB32);
  if (gc.PaperMode == pmSolid || !direct) {
    FillRect(p, x, y, w, h, PaperBrush(gc));
    return p;
  }
  const QRect r = QRect(x + d->origin.x(), y + d->origin.y(), w, h).intersected(d->clip);
  if (r.isEmpty()) return p;
  EndPainter(d);
  const QRgb fore = ToQColor(gc.PaperFColor).rgb() & 0xFFFFFF;
  const QRgb back = ToQColor(gc.PaperColor).rgb() & 0xFFFFFF;
  const bool xorMode = gc.WriteMode == wmXor;
  const bool onlySet = gc.WriteMode == wmCopy;
  for (int iy = r.top(); iy <= r.bottom(); ++iy) {
    auto* line = reinterpret_cast<QRgb*>(d->image->scanLine(iy));
    const std::uint8_t row = gc.Pattern.Rows[(iy - d->origin.y()) & 7];
    for (int ix = r.left(); ix <= r.right(); ++ix) {
      const bool set = (row >> (7 - ((ix - d->origin.x()) & 7))) & 1;
      if (!set && onlySet) continue;
      const QRgb c = set ? fore : back;
      line[ix] = xorMode ? (line[ix] ^ c) : (c | 0xFF000000u);
    }
  }
  return CurrentPainter();
}

void FillColour(QPainter* p, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, TColor c) {
  FillRect(p, x, y, w, h, QBrush(ToQColor(c)));
}

// A ring of the given width inside the rectangle, top/left in one colour and
// bottom/right in another.
void Ring(QPainter* p, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width,
          TColor topLeft, TColor bottomRight) {
  for (std::int32_t i = 0; i < width && w - 2 * i > 0 && h - 2 * i > 0; ++i) {
    const std::int32_t rx = x + i, ry = y + i, rw = w - 2 * i, rh = h - 2 * i;
    FillColour(p, rx, ry, rw, 1, topLeft);
    FillColour(p, rx, ry + 1, 1, rh - 1, topLeft);
    if (rh > 1) FillColour(p, rx + 1, ry + rh - 1, rw - 1, 1, bottomRight);
    if (rw > 1) FillColour(p, rx + rw - 1, ry + 1, 1, rh - 2, bottomRight);
  }
}

// Qt angle (sixteenths of a degree, counter-clockwise from 3 o'clock) of the
// ray from the centre through a point.
int RayAngle16(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t px, std::int32_t py) {
  const double dx = (static_cast<double>(px) - cx) / std::max(1, rx);
  const double dy = (static_cast<double>(cy) - py) / std::max(1, ry);
  double a = std::atan2(dy, dx) * 180.0 / kPi;
  if (a < 0) a += 360.0;
  return static_cast<int>(std::lround(a * 16.0));
}

void ArcAngles(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t sx, std::int32_t sy,
               std::int32_t ex, std::int32_t ey, int& start, int& span) {
  start = RayAngle16(cx, cy, rx, ry, sx, sy);
  const int end = RayAngle16(cx, cy, rx, ry, ex, ey);
  span = end - start;
  while (span <= 0) span += 360 * 16;
}

// The centre and the half axes are limited each, so a limited ellipse keeps
// its centre.
QRect EllipseRect(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry) {
  cx = Limited(cx);
  cy = Limited(cy);
  rx = Limited(rx);
  ry = Limited(ry);
  return QRect(cx - rx, cy - ry, 2 * rx, 2 * ry);
}

}  // namespace

QPainter* CurrentPainter() {
  Device* d = Top();
  if (d && d->external) {
    ApplyWriteMode(d->external);
    return d->external;
  }
  if (!d || !d->image || d->image->isNull() || d->clip.isEmpty()) return nullptr;
  if (!d->painter) {
    d->painter = std::make_unique<QPainter>(d->image);
    d->painter->setRenderHint(QPainter::Antialiasing, false);
    d->painter->setRenderHint(QPainter::TextAntialiasing, false);
    d->painter->setClipRect(d->clip);
    d->painter->translate(d->origin);
    d->painter->setBrushOrigin(0, 0);
  }
  ApplyWriteMode(d->painter.get());
  return d->painter.get();
}

void ApplyWriteMode(QPainter* p) {
  Device* d = Top();
  const std::uint32_t mode = GetPGraphicsContext()->WriteMode == wmXor ? wmXor : wmPaint;
  if (d && d->paintedMode == mode) return;
  p->setCompositionMode(mode == wmXor ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_SourceOver);
  if (d) d->paintedMode = mode;
}

QRect CurrentClipLocal() {
  Device* d = Top();
  if (!d) return QRect(0, 0, kScreenWidth, kScreenHeight);
  return d->clip.translated(-d->origin);
}

namespace {
std::atomic<std::uint32_t> g_displayColors{0};
}  // namespace

std::uint32_t GetColors() {
  const std::uint32_t colors = g_displayColors.load(std::memory_order_relaxed);
  return colors ? colors : kTrueColour;
}

void SetDisplayColors(std::uint32_t colors) { g_displayColors.store(colors, std::memory_order_relaxed); }

const TPattern& GetStockPattern(std::uint32_t number) {
  static const TPattern coarseHatch = {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0xFF}};
  if (number == spHatch) return coarseHatch;
  const auto& p = StockPatterns();
  return number < p.size() ? p[number] : p[spSolid];
}

void UpdateShadowAltColors(TGContext* gc) {
  if (!gc) return;
  const TColor paper = gc->PaperColor;
  gc->TShadowAlt = MakeRGB(Mix(GetRed(gc->TShadow), GetRed(paper)), Mix(GetGreen(gc->TShadow), GetGreen(paper)),
                           Mix(GetBlue(gc->TShadow), GetBlue(paper)));
  gc->BShadowAlt = MakeRGB(Mix(GetRed(gc->BShadow), GetRed(paper)), Mix(GetGreen(gc->BShadow), GetGreen(paper)),
                           Mix(GetBlue(gc->BShadow), GetBlue(paper)));
}

void SetGContext(TGContext* gc) { G().current = gc; }
TGContext* GetPGraphicsContext() { return G().current ? G().current : &G().defaultGc; }

TContextHold EnterPaintContext(TGContext* gc) {
  TContextHold hold;
  hold.Previous = GetPGraphicsContext();
  TGContext* target = gc ? gc : &G().defaultGc;
  if (!(target->Flags & gcOwned)) {
    hold.Shared = target;
    hold.Settings = *target;
  }
  SetGContext(target);
  return hold;
}

void LeavePaintContext(const TContextHold& hold) {
  if (hold.Shared) *hold.Shared = hold.Settings;
  SetGContext(hold.Previous);
}

void SetGCInkColor(TColor c) { GetPGraphicsContext()->InkColor = c; }
void SetGCInkStyle(std::uint32_t style) { GetPGraphicsContext()->InkStyle = style <= isDashDotDot ? style : isSolid; }
void SetGCInkWidth(std::int32_t width) { GetPGraphicsContext()->InkWidth = std::clamp(width, 1, 255); }
void SetGCSolidPaper(bool solid) { GetPGraphicsContext()->PaperMode = solid ? pmSolid : pmPattern; }
void SetGCPaperColor(TColor c) { GetPGraphicsContext()->PaperColor = c; }
void SetGCPaperFColor(TColor c) { GetPGraphicsContext()->PaperFColor = c; }
void SetGCPaperPattern(const TPattern& pattern) { GetPGraphicsContext()->Pattern = pattern; }
void SetGCTShadow(TColor c) { GetPGraphicsContext()->TShadow = c; }
void SetGCBShadow(TColor c) { GetPGraphicsContext()->BShadow = c; }
void SetGCFont(HFONT font) { GetPGraphicsContext()->Font = font; }
void SetGCTextJustify(std::uint32_t justify) { GetPGraphicsContext()->TextJustify = justify; }
void SetGCTextColor(TColor c) { GetPGraphicsContext()->TextColor = c; }
void SetGCWriteMode(std::uint32_t mode) { GetPGraphicsContext()->WriteMode = mode; }
TColor GetGCInkColor() { return GetPGraphicsContext()->InkColor; }
std::uint32_t GetGCInkStyle() { return GetPGraphicsContext()->InkStyle; }
std::int32_t GetGCInkWidth() { return GetPGraphicsContext()->InkWidth; }
TColor GetGCPaperColor() { return GetPGraphicsContext()->PaperColor; }
TColor GetGCPaperFColor() { return GetPGraphicsContext()->PaperFColor; }
HFONT GetGCFont() { return GetPGraphicsContext()->Font; }
std::uint32_t GetGCTextJustify() { return GetPGraphicsContext()->TextJustify; }
TColor GetGCTextColor() { return GetPGraphicsContext()->TextColor; }
std::uint32_t GetGCWriteMode() { return GetPGraphicsContext()->WriteMode; }

void InitDeviceGC(TImage* image) {
  const QRect whole = image ? image->rect() : QRect();
  InitDeviceGCRect(image, 0, 0, whole.x(), whole.y(), whole.width(), whole.height());
}

void InitDeviceGCRect(TImage* image, std::int32_t originX, std::int32_t originY, std::int32_t clipX,
                      std::int32_t clipY, std::int32_t clipW, std::int32_t clipH) {
  EndPainter(Top());  // one painter at a time may work on an image
  auto d = std::make_unique<Device>();
  d->image = image;
  d->origin = QPoint(originX, originY);
  d->clip = image ? QRect(clipX, clipY, std::max(0, clipW), std::max(0, clipH)).intersected(image->rect()) : QRect();
  G().devices.push_back(std::move(d));
}

void InitPainterDevice(QPainter* painter, QPoint origin, double scale, QRect clip) {
  EndPainter(Top());
  auto d = std::make_unique<Device>();
  d->external = painter;
  d->origin = origin;
  d->clip = clip;
  d->scale = scale;
  G().devices.push_back(std::move(d));
  SetPainterDeviceTransform(origin, scale);
}

void SetPainterDeviceTransform(QPoint origin, double scale) {
  Device* d = Top();
  if (!d || !d->external) return;
  d->origin = origin;
  d->scale = scale;
  d->external->resetTransform();
  d->external->translate(origin);
  d->external->scale(scale, scale);
  d->paintedMode = 0xFFFFFFFF;
}

void DoneDeviceGC() {
  if (G().devices.empty()) return;
  EndPainter(Top());
  G().devices.pop_back();
}

void OffsetDeviceOrigin(std::int32_t dx, std::int32_t dy) {
  Device* d = Top();
  if (!d) return;
  const QPoint origin(Limited(std::int64_t(d->origin.x()) + dx), Limited(std::int64_t(d->origin.y()) + dy));
  if (d->external) {
    SetPainterDeviceTransform(origin, d->scale);
    return;
  }
  EndPainter(d);  // the next painter takes the new origin
  d->origin = origin;
}

TImage* GetDC() {
  Device* d = Top();
  return d ? d->image : nullptr;
}

bool DeviceOpen() {
  const Device* d = Top();
  return d != nullptr && (d->external != nullptr || d->image != nullptr);
}

void ReleaseResources() { EndPainter(Top()); }

void PushClipRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  Device* d = Top();
  if (!d) return;
  d->savedClips.push_back(d->clip);
  if (!LimitRect(x, y, w, h)) w = h = 0;
  d->clip = d->clip.intersected(QRect(x + d->origin.x(), y + d->origin.y(), w, h));
  if (d->external) {
    d->external->save();
    d->external->setClipRect(QRect(x, y, w, h), Qt::IntersectClip);
  } else {
    EndPainter(d);  // the next painter takes the narrower clip
  }
}

void PopClipRect() {
  Device* d = Top();
  if (!d || d->savedClips.empty()) return;
  d->clip = d->savedClips.back();
  d->savedClips.pop_back();
  if (d->external) d->external->restore();
  else EndPainter(d);
}

std::int32_t GetMinX() { return CurrentClipLocal().left(); }
std::int32_t GetMinY() { return CurrentClipLocal().top(); }
std::int32_t GetMaxX() { return CurrentClipLocal().right(); }
std::int32_t GetMaxY() { return CurrentClipLocal().bottom(); }

void Rectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  QPainter* p = CurrentPainter();
  if (!p) return;
  FillPaper(p, x, y, w, h);
}

void BoxFill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, bool outline) {
  QPainter* p = CurrentPainter();
  if (!p || !LimitRect(x, y, w, h)) return;
  const TGContext& gc = *GetPGraphicsContext();
  if (!outline) {
    FillPaper(p, x, y, w, h);
    return;
  }
  const std::int32_t line = std::clamp(gc.InkWidth, 1, 255);
  p = FillPaper(p, x + line, y + line, w - 2 * line, h - 2 * line);
  Ring(p, x, y, w, h, line, gc.InkColor, gc.InkColor);
}

void Box(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  const TGContext& gc = *GetPGraphicsContext();
  if (gc.WriteMode != wmXor) {
    BoxFill(x, y, w, h, true);
    return;
  }
  QPainter* p = CurrentPainter();
  if (!p || !LimitRect(x, y, w, h)) return;
  if (gc.InkStyle == isSolid) {
    Ring(p, x, y, w, h, std::clamp(gc.InkWidth, 1, 255), gc.InkColor, gc.InkColor);
    return;
  }
  p->setPen(InkPen(gc));
  p->setBrush(Qt::NoBrush);
  p->drawRect(x, y, w - 1, h - 1);
}

void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  QPainter* p = CurrentPainter();
  if (!p) return;
  p->setPen(InkPen(*GetPGraphicsContext()));
  p->setBrush(Qt::NoBrush);
  p->drawLine(x1, y1, x2, y2);
}

void Plot(std::int32_t x, std::int32_t y) {
  QPainter* p = CurrentPainter();
  if (!p) return;
  FillColour(p, x, y, 1, 1, GetPGraphicsContext()->InkColor);
}

void Polyline(const std::int32_t* xy, std::uint32_t count) {
  if (xy == nullptr || count == 0) return;
  QPainter* p = CurrentPainter();
  if (!p) return;
  p->setPen(InkPen(*GetPGraphicsContext()));
  p->setBrush(Qt::NoBrush);
  if (count == 1) {
    p->drawPoint(xy[0], xy[1]);
    return;
  }
  QPolygon points(static_cast<int>(count));
  for (std::uint32_t i = 0; i < count; ++i) points.setPoint(static_cast<int>(i), xy[2 * i], xy[2 * i + 1]);
  p->drawPolyline(points);
}

void SetPixel(std::int32_t x, std::int32_t y, TColor color) {
  QPainter* p = CurrentPainter();
  if (!p) return;
  FillColour(p, x, y, 1, 1, color & 0xFFFFFFu);
}

void SetPixels(const std::int32_t* xy, std::uint32_t count, TColor color) {
  Device* d = Top();
  if (d == nullptr || xy == nullptr || count == 0) return;
  const bool direct = !d->external && d->image && !d->image->isNull() &&
                      (d->image->format() == QImage::Format_RGB32 || d->image->format() == QImage::Format_ARGB32) &&
                      GetPGraphicsContext()->WriteMode != wmXor;
  if (!direct) {
    for (std::uint32_t i = 0; i < count; ++i) SetPixel(xy[2 * i], xy[2 * i + 1], color);
    return;
  }
  EndPainter(d);
  const QRgb c = ToQColor(color & 0xFFFFFFu).rgb() | 0xFF000000u;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::int64_t x = std::int64_t(xy[2 * i]) + d->origin.x(), y = std::int64_t(xy[2 * i + 1]) + d->origin.y();
    if (x < d->clip.left() || x > d->clip.right() || y < d->clip.top() || y > d->clip.bottom()) continue;
    reinterpret_cast<QRgb*>(d->image->scanLine(int(y)))[x] = c;
  }
}

void Frame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width) {
  QPainter* p = CurrentPainter();
  if (!p || !LimitRect(x, y, w, h)) return;
  const TColor ink = GetPGraphicsContext()->InkColor;
  Ring(p, x, y, w, h, std::max(0, width), ink, ink);
}

void FrameFill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width) {
  QPainter* p = CurrentPainter();
  if (!p || !LimitRect(x, y, w, h)) return;
  width = std::max(0, width);
  FillPaper(p, x + width, y + width, w - 2 * width, h - 2 * width);
  Frame(x, y, w, h, width);
}

void ShadedFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width) {
  QPainter* p = CurrentPainter();
  if (!p || !LimitRect(x, y, w, h)) return;
  const TGContext& gc = *GetPGraphicsContext();
  Ring(p, x, y, w, h, std::max(0, width), gc.TShadow, gc.BShadow);
}

void ShadedFrameFill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width) {
  QPainter* p = CurrentPainter();
  if (!p || !LimitRect(x, y, w, h)) return;
  width = std::max(0, width);
  FillPaper(p, x + width, y + width, w - 2 * width, h - 2 * width);
  ShadedFrame(x, y, w, h, width);
}

void BorderFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t width,
                 std::uint32_t style) {
  QPainter* p = CurrentPainter();
  if (!p || !LimitRect(x, y, w, h)) return;
  const TGContext& gc = *GetPGraphicsContext();
  const bool raised = width > 0 && (style & bfSunken) == 0;
  const std::int32_t n = std::min(std::abs(width), 255);
  if (style & bfFill) p = FillPaper(p, x + n, y + n, w - 2 * n, h - 2 * n);
  if (n == 0) return;
  const TColor light = raised ? gc.TShadow : gc.BShadow;
  const TColor dark = raised ? gc.BShadow : gc.TShadow;
  const TColor lightAlt = raised ? gc.TShadowAlt : gc.BShadowAlt;
  const TColor darkAlt = raised ? gc.BShadowAlt : gc.TShadowAlt;
  Ring(p, x, y, w, h, 1, light, dark);
  if (n > 1) Ring(p, x + 1, y + 1, w - 2, h - 2, n - 1, lightAlt, darkAlt);
}

void WindowFrameSunken(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  BorderFrame(x, y, w, h, kWindowFrameSunkenWidth, bfSunken);
}

void GradientRectangle(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, TColor from, TColor to,
                       bool vertical) {
  QPainter* p = CurrentPainter();
  if (!p || Empty(w, h)) return;
  const std::int32_t steps = vertical ? h : w;
  // Only the steps inside the clip are painted; the colours are those of
  // the whole rectangle.
  const QRect clip = CurrentClipLocal();
  const Device* d = Top();
  const double scale = d && d->external && d->scale > 0 ? d->scale : 1.0;  // a printer's painter scales
  const std::int64_t start = vertical ? y : x;
  const auto low = static_cast<std::int64_t>(std::floor((vertical ? clip.top() : clip.left()) / scale));
  const auto high = static_cast<std::int64_t>(std::ceil((vertical ? clip.bottom() : clip.right()) / scale));
  const std::int64_t first = std::max<std::int64_t>(0, low - 1 - start);
  const std::int64_t last = std::min<std::int64_t>(steps, high + 2 - start);
  for (std::int32_t i = static_cast<std::int32_t>(first); i < last; ++i) {
    const auto lerp = [&](std::uint8_t a, std::uint8_t b) {
      const std::int32_t d = steps > 1 ? steps - 1 : 1;
      return static_cast<std::uint8_t>(a + ((static_cast<std::int64_t>(b) - a) * i + (b >= a ? d / 2 : -d / 2)) / d);
    };
    const TColor c = MakeRGB(lerp(GetRed(from), GetRed(to)), lerp(GetGreen(from), GetGreen(to)),
                             lerp(GetBlue(from), GetBlue(to)));
    if (vertical) FillColour(p, x, static_cast<std::int32_t>(start + i), w, 1, c);
    else FillColour(p, static_cast<std::int32_t>(start + i), y, 1, h, c);
  }
}

void PolygonFill(std::uint32_t count, std::int32_t dx, const std::int32_t* xs, std::int32_t dy,
                 const std::int32_t* ys, bool outline) {
  QPainter* p = CurrentPainter();
  if (!p || count < 2 || !xs || !ys) return;
  QPolygon poly(static_cast<int>(std::min<std::uint32_t>(count, 1u << 20)));
  for (int i = 0; i < poly.size(); ++i) poly.setPoint(i, Limited(std::int64_t(xs[i]) + dx), Limited(std::int64_t(ys[i]) + dy));
  const TGContext& gc = *GetPGraphicsContext();
  p->setPen(outline ? InkPen(gc) : QPen(Qt::NoPen));
  p->setBrush(PaperBrush(gc));
  p->drawPolygon(poly);
}

void Polygon(std::uint32_t count, std::int32_t dx, const std::int32_t* xs, std::int32_t dy, const std::int32_t* ys) {
  QPainter* p = CurrentPainter();
  if (!p || count < 2 || !xs || !ys) return;
  QPolygon poly(static_cast<int>(std::min<std::uint32_t>(count, 1u << 20)));
  for (int i = 0; i < poly.size(); ++i) poly.setPoint(i, Limited(std::int64_t(xs[i]) + dx), Limited(std::int64_t(ys[i]) + dy));
  p->setPen(InkPen(*GetPGraphicsContext()));
  p->setBrush(Qt::NoBrush);
  p->drawPolygon(poly);
}

void Ellipse(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry) {
  QPainter* p = CurrentPainter();
  if (!p || rx < 0 || ry < 0) return;
  p->setPen(InkPen(*GetPGraphicsContext()));
  p->setBrush(Qt::NoBrush);
  p->drawEllipse(EllipseRect(cx, cy, rx, ry));
}

void EllipseFill(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, bool outline) {
  QPainter* p = CurrentPainter();
  if (!p || rx < 0 || ry < 0) return;
  const TGContext& gc = *GetPGraphicsContext();
  p->setPen(outline ? InkPen(gc) : QPen(Qt::NoPen));
  p->setBrush(PaperBrush(gc));
  p->drawEllipse(EllipseRect(cx, cy, rx, ry));
}

void Ring(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t irx, std::int32_t iry) {
  if (irx < 0 || iry < 0) return;
  Ellipse(cx, cy, rx, ry);
  Ellipse(cx, cy, irx, iry);
}

void RingFill(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t irx, std::int32_t iry,
              bool outline) {
  QPainter* p = CurrentPainter();
  if (!p || rx < 0 || ry < 0 || irx < 0 || iry < 0) return;
  QPainterPath area;
  area.setFillRule(Qt::OddEvenFill);
  area.addEllipse(EllipseRect(cx, cy, rx, ry));
  area.addEllipse(EllipseRect(cx, cy, irx, iry));
  const TGContext& gc = *GetPGraphicsContext();
  p->setPen(outline ? InkPen(gc) : QPen(Qt::NoPen));
  p->setBrush(PaperBrush(gc));
  p->drawPath(area);
}

namespace {
void DrawRoundedBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t r, bool fill,
                    bool outline) {
  QPainter* p = CurrentPainter();
  if (!p || Empty(w, h)) return;
  const TGContext& gc = *GetPGraphicsContext();
  r = std::clamp(r, 0, std::min(w, h) / 2);
  p->setPen(outline ? InkPen(gc) : QPen(Qt::NoPen));
  p->setBrush(fill ? PaperBrush(gc) : QBrush(Qt::NoBrush));
  p->drawRoundedRect(QRect(x, y, w - 1, h - 1), r, r);
}
}  // namespace

void RoundedBox(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t r) {
  DrawRoundedBox(x, y, w, h, r, false, true);
}

void RoundedBoxFill(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::int32_t r, bool outline) {
  DrawRoundedBox(x, y, w, h, r, true, outline);
}

void Circle(std::int32_t cx, std::int32_t cy, std::int32_t r) { Ellipse(cx, cy, r, r); }

void CircleFill(std::int32_t cx, std::int32_t cy, std::int32_t r, bool outline) { EllipseFill(cx, cy, r, r, outline); }

namespace {

enum class ArcKind { kArc, kPie, kPieFill };

void DrawArcShape(ArcKind kind, std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t sx,
                  std::int32_t sy, std::int32_t ex, std::int32_t ey, bool outline = true) {
  QPainter* p = CurrentPainter();
  if (!p || rx < 0 || ry < 0) return;
  int start = 0, span = 0;
  ArcAngles(cx, cy, rx, ry, sx, sy, ex, ey, start, span);
  const TGContext& gc = *GetPGraphicsContext();
  p->setPen(outline ? InkPen(gc) : QPen(Qt::NoPen));
  if (kind == ArcKind::kPieFill) p->setBrush(PaperBrush(gc));
  else p->setBrush(Qt::NoBrush);
  if (kind == ArcKind::kArc) p->drawArc(EllipseRect(cx, cy, rx, ry), start, span);
  else p->drawPie(EllipseRect(cx, cy, rx, ry), start, span);
}

}  // namespace

void Arc(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t sx, std::int32_t sy,
         std::int32_t ex, std::int32_t ey) {
  DrawArcShape(ArcKind::kArc, cx, cy, rx, ry, sx, sy, ex, ey);
}

void Pie(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t sx, std::int32_t sy,
         std::int32_t ex, std::int32_t ey) {
  DrawArcShape(ArcKind::kPie, cx, cy, rx, ry, sx, sy, ex, ey);
}

void PieFill(std::int32_t cx, std::int32_t cy, std::int32_t rx, std::int32_t ry, std::int32_t sx, std::int32_t sy,
             std::int32_t ex, std::int32_t ey, bool outline) {
  DrawArcShape(ArcKind::kPieFill, cx, cy, rx, ry, sx, sy, ex, ey, outline);
}

std::int32_t GetWidth() { return kScreenWidth; }
std::int32_t GetDepth() { return kScreenHeight; }
std::int32_t GetResolution() { return kScreenDpi; }

void GetWorkArea(std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h) {
  x = 0;
  y = 0;
  w = kScreenWidth;
  h = kScreenHeight - kTaskBarHeight;
  // On a display, the desktop's own: its screen less what its panels keep.
  if (view::IsHeadless() || !view::IsGuiThread()) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  if (area.width() <= 0 || area.height() <= 0) return;
  x = area.x();
  y = area.y();
  w = area.width();
  h = area.height();
}

namespace {

// The shape of a stock cursor; the arrow for numbers that name none.
bool StockShape(std::uint32_t number, Qt::CursorShape& shape) {
  static const Qt::CursorShape kShapes[smStockMouseCount] = {
      Qt::ArrowCursor, Qt::CrossCursor, Qt::SizeAllCursor, Qt::UpArrowCursor, Qt::PointingHandCursor,
      Qt::SizeHorCursor, Qt::IBeamCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
      Qt::WaitCursor, Qt::WhatsThisCursor, Qt::ForbiddenCursor};
  if (number < smStockMouseCount) shape = kShapes[number];
  else if (number == smSizeGrip || number == smHandleTopLeft) shape = Qt::SizeFDiagCursor;
  else if (number == smHandleTopRight || number == smHandleBottomLeft) shape = Qt::SizeBDiagCursor;
  else if (number == smHandleTop || number == smHandleBottom) shape = Qt::SizeVerCursor;
  else if (number == smHandleRight || number == smHandleLeft) shape = Qt::SizeHorCursor;
  else if (number == smHandleMove) shape = Qt::SizeAllCursor;
  else if (number == smColumnWidth) shape = Qt::SplitHCursor;
  else if (number == smRowHeight) shape = Qt::SplitVCursor;
  else return false;
  return true;
}

}  // namespace

namespace {

using TMouseHold = std::lock_guard<std::mutex>;

// GetStockMouse's answer; under mouseLock.
std::uint32_t ShownStockMouse(const GrState& g) {
  if (g.ownMouse != 0) return smOwnMouse;
  return g.resourceMouse != 0 ? smResourceMouse : g.stockMouse;
}

}  // namespace

void SetStockMouse(std::uint32_t number) {
  Qt::CursorShape shape = Qt::ArrowCursor;
  const bool stock = StockShape(number, shape);
  bool hidden = false;
  {
    TMouseHold hold(G().mouseLock);
    G().stockMouse = stock ? number : smArrow;
    G().resourceMouse = 0;
    G().ownMouse = 0;
    ++G().mouseChanges;
    hidden = G().hideCount > 0;
  }
  if (!view::IsGuiThread() || view::IsHeadless()) return;
  QApplication::restoreOverrideCursor();
  QApplication::setOverrideCursor(QCursor(hidden ? Qt::BlankCursor : shape));
}

std::uint32_t GetStockMouse() {
  TMouseHold hold(G().mouseLock);
  return ShownStockMouse(G());
}

namespace {
bool SameMasks(const TMouseMasks& a, const TMouseMasks& b) {
  return std::memcmp(a.And, b.And, sizeof a.And) == 0 && std::memcmp(a.Xor, b.Xor, sizeof a.Xor) == 0 &&
         a.HotX == b.HotX && a.HotY == b.HotY;
}
QImage MouseImage(const TMouseMasks& m) {
  constexpr int kSide = 16;
  QImage img(kSide, kSide, QImage::Format_ARGB32);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> x);
      const bool a = (m.And[y] & bit) != 0, o = (m.Xor[y] & bit) != 0;
      img.setPixel(x, y, a && !o ? qRgba(0, 0, 0, 0) : (!a && o ? qRgba(255, 255, 255, 255) : qRgba(0, 0, 0, 255)));
    }
  return img;
}
}  // namespace

std::uint32_t SetMouse(const TMouseMasks& masks) {
  std::uint32_t index = 0;
  {
    TMouseHold hold(G().mouseLock);
    while (index < G().ownCursors.size() && !SameMasks(G().ownCursors[index].masks, masks)) ++index;
    if (index == G().ownCursors.size()) G().ownCursors.push_back({masks, MouseImage(masks)});
  }
  const std::uint32_t handle = kOwnMouseFirst + index;
  SetStockMouse(smArrow);
  GrState::OwnCursor c;
  bool hidden = false;
  {
    TMouseHold hold(G().mouseLock);
    G().ownMouse = handle;
    c = G().ownCursors[index];
    hidden = G().hideCount > 0;
  }
  if (!view::IsGuiThread() || view::IsHeadless()) return handle;
  QApplication::restoreOverrideCursor();
  if (hidden)
    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  else
    QApplication::setOverrideCursor(QCursor(QPixmap::fromImage(c.image), c.masks.HotX, c.masks.HotY));
  return handle;
}

std::uint32_t GetMouseHandle() {
  TMouseHold hold(G().mouseLock);
  return G().ownMouse != 0 ? G().ownMouse : ShownStockMouse(G());
}

QImage OwnMouseImage(std::uint32_t handle, std::int32_t* hotX, std::int32_t* hotY) {
  TMouseHold hold(G().mouseLock);
  if (handle < kOwnMouseFirst || handle - kOwnMouseFirst >= G().ownCursors.size()) return QImage();
  const GrState::OwnCursor& c = G().ownCursors[handle - kOwnMouseFirst];
  if (hotX != nullptr) *hotX = c.masks.HotX;
  if (hotY != nullptr) *hotY = c.masks.HotY;
  return c.image;
}

std::uint64_t MouseChanges() {
  TMouseHold hold(G().mouseLock);
  return G().mouseChanges;
}

bool SetResourceMouse(void* module, std::uint32_t id) {
  TIcon icon = InitResIconNum(module, id);
  const TImage* image = icon ? IconImage(icon) : nullptr;
  if (!image || image->isNull()) {
    DoneIcon(icon);
    return false;
  }
  const QImage picture = *image;
  DoneIcon(icon);
  SetStockMouse(smArrow);
  bool hidden = false;
  {
    TMouseHold hold(G().mouseLock);
    G().resourceMouse = id;
    hidden = G().hideCount > 0;
  }
  if (!view::IsGuiThread() || view::IsHeadless()) return true;
  QApplication::restoreOverrideCursor();
  if (hidden)
    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  else
    QApplication::setOverrideCursor(QCursor(QPixmap::fromImage(picture), picture.width() / 2, picture.height() / 2));
  return true;
}

std::uint32_t GetResourceMouse() {
  TMouseHold hold(G().mouseLock);
  return G().resourceMouse;
}

void HideMouse() {
  std::uint32_t stock = smArrow;
  {
    TMouseHold hold(G().mouseLock);
    ++G().hideCount;
    stock = G().stockMouse;
  }
  SetStockMouse(stock);
}

void ShowMouse() {
  std::uint32_t stock = smArrow;
  {
    TMouseHold hold(G().mouseLock);
    if (G().hideCount > 0) --G().hideCount;
    stock = G().stockMouse;
  }
  SetStockMouse(stock);
}

bool MouseShown() {
  TMouseHold hold(G().mouseLock);
  return G().hideCount == 0;
}

bool Init_() { return view::Init_(); }

void PolyLine(std::uint32_t count, const std::int32_t* xs, const std::int32_t* ys) {
  QPainter* p = CurrentPainter();
  if (!p || count < 2 || !xs || !ys) return;
  p->setPen(InkPen(*GetPGraphicsContext()));
  p->setBrush(Qt::NoBrush);
  // Separate lines, as Line draws them (a polyline would join them).
  std::vector<QLine> lines(std::min<std::uint32_t>(count, 1u << 24) - 1);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = QLine(xs[i], ys[i], xs[i + 1], ys[i + 1]);
  p->drawLines(lines.data(), static_cast<int>(lines.size()));
}

void PolyBezier(std::uint32_t count, std::int32_t dx, const std::int32_t* xs, std::int32_t dy, const std::int32_t* ys) {
  QPainter* p = CurrentPainter();
  if (!p || count < 4 || count % 3 != 1 || !xs || !ys) return;
  p->setPen(InkPen(*GetPGraphicsContext()));
  p->setBrush(Qt::NoBrush);
  QPainterPath path(QPointF(xs[0] + dx, ys[0] + dy));
  for (std::uint32_t i = 1; i + 2 < count; i += 3)
    path.cubicTo(xs[i] + dx, ys[i] + dy, xs[i + 1] + dx, ys[i + 1] + dy, xs[i + 2] + dx, ys[i + 2] + dy);
  p->drawPath(path);
}

void Bezier(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
            std::int32_t x3, std::int32_t y3) {
  const std::int32_t xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
  PolyBezier(4, 0, xs, 0, ys);
}

}  // namespace vgr
