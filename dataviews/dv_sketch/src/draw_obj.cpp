// The drawing object base (box geometry, box handles and their drags, the
// common file record), the factory, the helpers the object classes share,
// and the line, rectangle/square and ellipse/circle classes.
#include "dv_sketch/draw_obj.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "dv_sketch/draw_pro.h"
#include "rtbase/math.h"
#include "views/vgr.h"
#include "fields.h"

namespace draw_obj {

namespace {

using namespace sketch_io;

// The kind numbers of the draw instrument's drawing; 0xFF: not written.
constexpr std::uint32_t kNotWritten = 0xFFFFFFFF;
constexpr std::uint8_t kStyleItem = 0xE0;
constexpr std::uint8_t kChunkEnd = 0xFF;
enum : std::uint8_t { ciInk = 0, ciPaper = 1, ciRasterBack = 2, ciRasterFore = 3 };
constexpr char kAttributesChunkId[4] = {'.', 'O', 'C', 'M'};
// Bytes of the older drawing file's common record.
constexpr std::uint32_t kOlderCommonSize = 48;
// The fractions of a line before it has any geometry.
constexpr float kNoFraction = -std::numeric_limits<float>::max();
constexpr std::uint32_t kLineRecordSize = kCommonRecordSize + 17;
constexpr std::uint32_t kRectRecordSize = kCommonRecordSize + 16;

std::uint32_t DrawInstrumentKind(std::uint8_t kind) {
  switch (kind) {
    case kLine: return 3;
    case kRectangle: case kSquare: return 5;
    case kShadowFrame: return 6;
    case kRoundRect: return 7;
    case kEllipse: case kCircle: return 9;
    case kArc: return 10;
    case kSector: return 11;
    case kNgon: case kPolygon: return 4;
    case kPolyline: return 2;
    case kText: return 0;
    default: return kNotWritten;
  }
}

// trunc(v + 0.5) as a signed 32-bit value; fractions from files can hold
// anything, so values outside the range stop at its ends and NaN gives 0.
std::int32_t Round(double v) {
  const double t = std::trunc(v + 0.5);
  if (!(t == t)) return 0;
  if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(t);
}

std::int32_t Coord(std::uint32_t biased) { return draw_pro::RelCoord(biased, 0); }

// A geometry item of the draw instrument's drawing: the value, four zeros.
bool WriteItem(vstream::CStream& s, std::uint32_t v) {
  std::uint8_t b[8] = {};
  PutU32(b, v);
  return WriteBytes(s, b, 8);
}

bool ReadFloats(vstream::CStream& s, float* f, std::uint32_t n) {
  std::uint8_t b[16];
  if (!ReadExact(s, b, 4 * n)) return false;
  for (std::uint32_t i = 0; i < n; ++i) f[i] = std::bit_cast<float>(GetU32(b + 4 * i));
  return true;
}

bool WriteFloats(vstream::CStream& s, const float* f, std::uint32_t n) {
  std::uint8_t b[16];
  for (std::uint32_t i = 0; i < n; ++i) PutU32(b + 4 * i, std::bit_cast<std::uint32_t>(f[i]));
  return WriteBytes(s, b, 4 * n);
}

void Unpack(const std::uint8_t* b, sk_cnst::TAttributes& a) {
  a.InkColor = GetU32(b + 0);
  a.LineKind = GetU32(b + 4);
  a.LineWidth = GetU32(b + 8);
  a.PaperMode = GetU32(b + 12);
  a.PaperColor = GetU32(b + 16);
  a.RasterColor = GetU32(b + 20);
  std::memcpy(a.Raster, b + 24, 8);
  a.FrameworkBytes[0] = b[32];
  a.FrameworkBytes[1] = b[33];
  a.UpperShadow = GetU32(b + 34);
  a.LowerShadow = GetU32(b + 38);
  a.Font = vgr::DefaultFont();
  a.TextAlign = GetU32(b + 46);
  a.TextColor = GetU32(b + 50);
  a.WriteMode = GetU32(b + 54);
  a.Last = b[58];
}

void Pack(const sk_cnst::TAttributes& a, std::uint8_t* b) {
  PutU32(b + 0, a.InkColor);
  PutU32(b + 4, a.LineKind);
  PutU32(b + 8, a.LineWidth);
  PutU32(b + 12, a.PaperMode);
  PutU32(b + 16, a.PaperColor);
  PutU32(b + 20, a.RasterColor);
  std::memcpy(b + 24, a.Raster, 8);
  b[32] = a.FrameworkBytes[0];
  b[33] = a.FrameworkBytes[1];
  PutU32(b + 34, a.UpperShadow);
  PutU32(b + 38, a.LowerShadow);
  PutU32(b + 42, 0);  // the font handle has no meaning in a file
  PutU32(b + 46, a.TextAlign);
  PutU32(b + 50, a.TextColor);
  PutU32(b + 54, a.WriteMode);
  b[58] = a.Last;
}

// The older drawing file's common record (48 bytes).
void UnpackOlder(const std::uint8_t* b, sk_cnst::TAttributes& a, std::uint8_t& fillOn, std::uint8_t& outlineOn) {
  a.InkColor = GetU32(b + 0);
  a.LineKind = GetU16(b + 4);
  a.LineWidth = 1;
  a.PaperMode = GetU16(b + 6) == 0 ? vgr::pmSolid : vgr::pmPattern;
  a.PaperColor = GetU32(b + 8);
  a.RasterColor = GetU32(b + 12);
  std::memcpy(a.Raster, b + 16, 8);
  a.FrameworkBytes[0] = b[24];
  a.FrameworkBytes[1] = b[25];
  a.UpperShadow = GetU32(b + 26);
  a.LowerShadow = GetU32(b + 30);
  vgr::HFONT font = vgr::GetPackFont(GetU16(b + 34));
  a.Font = font != nullptr ? font : vgr::DefaultFont();
  a.TextAlign = GetU16(b + 36);
  a.TextColor = GetU32(b + 38);
  a.WriteMode = GetU16(b + 42);
  a.Last = b[44];
  fillOn = b[46];
  outlineOn = b[47];
}

std::uint32_t Half(std::uint32_t v) { return v >> 1; }

// One axis of a side drag: the box's start and size on that axis, the
// pointer's coordinate on it, and the handle of the near side (left or
// top; the far side's is one more). Gives the handle after the drag.
std::uint8_t DragSide(std::uint32_t& pos, std::uint32_t& size, std::uint32_t p, bool centred, std::uint8_t handle,
                      std::uint8_t nearHandle) {
  const bool wasNear = handle == nearHandle;
  const std::uint32_t f = centred ? pos + Half(size) : (wasNear ? pos + size : pos);
  size = CoordDistance(f, p) + 1;
  if (centred) {
    pos = f - size + 1;
    size = 2 * size - 1;
    return handle;
  }
  if (p > f) {
    pos = wasNear ? f - 1 : f;
    return static_cast<std::uint8_t>(nearHandle + 1);
  }
  pos = p;
  if (wasNear) size -= 1;
  return nearHandle;
}

}  // namespace

// --- Helpers ------------------------------------------------------------------

std::uint32_t CoordDistance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

bool Near(std::uint32_t a, std::uint32_t b) { return CoordDistance(a, b) <= kNearTolerance; }

std::int32_t FractionToPixels(std::uint32_t size, std::int32_t offset, float fraction, std::uint8_t horizontal) {
  const std::int32_t v = Round(static_cast<double>(size) * fraction);
  if (v < 0) offset += 1;
  const auto points = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(offset));
  return horizontal ? vgr::PtToPxH(points) : vgr::PtToPxV(points);
}

std::uint32_t LineTolerance(std::uint32_t lineWidth) { return lineWidth < 2 ? 3 : lineWidth / 2 + 2; }

bool NearRange(std::uint32_t a, std::uint32_t b, std::uint32_t p, std::uint32_t lineWidth) {
  const std::uint32_t t = LineTolerance(lineWidth);
  const std::uint32_t lo = a < b ? a : b;
  const std::uint32_t hi = a < b ? b : a;
  return p >= lo - t && p <= hi + t;
}

bool NearSegment(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2, std::uint32_t px,
                 std::uint32_t py, std::uint32_t lineWidth) {
  const std::uint32_t t = LineTolerance(lineWidth);
  if (x1 == x2 && y1 == y2) return CoordDistance(x1, px) <= t && CoordDistance(y1, py) <= t;
  // Wrapping signed 32-bit arithmetic, done on unsigned values.
  const std::uint32_t a = y2 - y1;
  const std::uint32_t b = x1 - x2;
  const std::uint32_t c = 0u - (a * x1 + b * y1);
  const auto n = static_cast<std::int32_t>(a * px + b * py + c);
  const double as = static_cast<std::int32_t>(a), bs = static_cast<std::int32_t>(b);
  const double d = std::fabs(static_cast<float>(n) / std::sqrt(as * as + bs * bs));
  if (d > t) return false;
  return NearRange(x1, x2, px, lineWidth) && NearRange(y1, y2, py, lineWidth);
}

void PaintBoxHandles(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t withSides) {
  const auto mark = [](std::int32_t px, std::int32_t py) { vgr::Rectangle(px - 3, py - 3, 7, 7); };
  mark(x, y);
  mark(x, y + h);
  mark(x + w, y);
  mark(x + w, y + h);
  if (!withSides) return;
  mark(x, y + h / 2);
  mark(x + w, y + h / 2);
  mark(x + w / 2, y);
  mark(x + w / 2, y + h);
}

std::uint32_t PointDistance(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  const double dx = static_cast<std::int32_t>(x2 - x1);
  const double dy = static_cast<std::int32_t>(y2 - y1);
  return static_cast<std::uint32_t>(std::trunc(std::sqrt(dx * dx + dy * dy) + 0.5));
}

bool ReadAttributes(vstream::CStream& s, sk_cnst::TAttributes& a) {
  std::uint8_t b[sk_cnst::kAttributesSize];
  if (!ReadExact(s, b, sizeof b)) return false;
  Unpack(b, a);
  return true;
}

bool WriteAttributes(vstream::CStream& s, const sk_cnst::TAttributes& a) {
  std::uint8_t b[sk_cnst::kAttributesSize];
  Pack(a, b);
  return WriteBytes(s, b, sizeof b);
}

// --- Factory ------------------------------------------------------------------

CDrawingObject* CreateObject(std::uint8_t kind) {
  CDrawingObject* o = nullptr;
  switch (kind) {
    case kLine: o = new CLineObject; break;
    case kRectangle: case kSquare: o = new CRectObject; break;
    case kEllipse: case kCircle: o = new CEllipseObject; break;
    default: return nullptr;  // the other kinds come with their classes
  }
  o->Kind = kind;
  return o;
}

// --- The base -----------------------------------------------------------------

CDrawingObject::CDrawingObject() : Attributes(sk_cnst::NewObjectAttributes), X(draw_pro::kBias), Y(draw_pro::kBias) {}

CDrawingObject::~CDrawingObject() = default;

bool CDrawingObject::IsSquareKind() const { return Kind == kSquare || Kind == kCircle; }

void CDrawingObject::SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  const bool centred = (State & stCentred) != 0;
  if (!IsSquareKind()) {
    Width = CoordDistance(x1, x2) + 1;
    Height = CoordDistance(y1, y2) + 1;
    if (centred) {
      X = x2 - Width + 1;
      Y = y2 - Height + 1;
      Width = 2 * Width - 1;
      Height = 2 * Height - 1;
    } else {
      X = x1 < x2 ? x1 : x2;
      Y = y1 < y2 ? y1 : y2;
    }
    return;
  }
  const std::uint32_t dx = CoordDistance(x1, x2) + 1, dy = CoordDistance(y1, y2) + 1;
  const std::uint32_t side = dx > dy ? dx : dy;
  if (centred) {
    X = x2 - side + 1;
    Y = y2 - side + 1;
    Width = 2 * side - 1;
  } else {
    X = x1 < x2 ? x2 - (side - 1) : x2;
    Y = y1 < y2 ? y2 - (side - 1) : y2;
    Width = side;
  }
  Height = Width;
}

void CDrawingObject::UpdateRelative(std::uint32_t, std::uint32_t) {}
void CDrawingObject::ApplyRelative(std::uint32_t, std::uint32_t) {}
void CDrawingObject::DrawOutline(std::int32_t, std::int32_t) {}
void CDrawingObject::Paint(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) {}
void CDrawingObject::PaintHandles(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) {}

bool CDrawingObject::Read(vstream::CStream& s, std::uint8_t format) {
  if (format == rfNativeOld || format == rfNative) {
    std::uint8_t flags[2];
    if (!ReadAttributes(s, Attributes)) return false;
    if (!ReadExact(s, flags, 2)) return false;
    FillOn = flags[0];
    OutlineOn = flags[1];
    return true;
  }
  if (format == rfOlder) {
    std::uint8_t b[kOlderCommonSize];
    if (!ReadExact(s, b, sizeof b)) return false;
    UnpackOlder(b, Attributes, FillOn, OutlineOn);
    return true;
  }
  return false;
}

bool CDrawingObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (format == rfNative)
    return WriteU8(s, Kind) && WriteAttributes(s, Attributes) && WriteU8(s, FillOn) && WriteU8(s, OutlineOn);
  if (format != rfDrawInstrument) return false;
  const std::uint32_t kind = DrawInstrumentKind(Kind);
  if (kind == kNotWritten) return true;
  const sk_cnst::TAttributes& a = Attributes;
  if (!WriteU32(s, kind) || !WriteU8(s, FillOn) || !WriteU8(s, OutlineOn) || !WriteU32(s, 0) ||
      !WriteBytes(s, kAttributesChunkId, 4) || !WriteU8(s, kStyleItem))
    return false;
  const std::uint8_t* raster = a.PaperMode == vgr::pmPattern ? a.Raster : vgr::GetStockPattern(vgr::spSolid).Rows;
  if (!WriteBytes(s, raster, 8) || !WriteU32(s, a.LineKind) || !WriteU32(s, a.LineWidth)) return false;
  if (OutlineDrawn() && !(WriteU8(s, ciInk) && WriteU32(s, a.InkColor))) return false;
  if (FillOn == 1 && a.PaperMode == vgr::pmSolid && !(WriteU8(s, ciPaper) && WriteU32(s, a.PaperColor))) return false;
  if (FillOn == 1 && a.PaperMode == vgr::pmPattern &&
      !(WriteU8(s, ciRasterBack) && WriteU32(s, a.PaperColor) && WriteU8(s, ciRasterFore) &&
        WriteU32(s, a.RasterColor)))
    return false;
  return WriteU8(s, kChunkEnd);
}

std::uint32_t CDrawingObject::RecordSize() { return kCommonRecordSize; }

void CDrawingObject::DragHandle(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t w0 = Width, h0 = Height;
  const std::uint8_t handle0 = Handle;
  const bool centred = (State & stCentred) != 0;
  const bool square = IsSquareKind();
  if (handle0 >= hTopLeft && handle0 <= hBottomRight) {
    const std::uint32_t fx = centred ? X + Half(Width) : ((handle0 & 2) ? X : X + Width);
    const std::uint32_t fy = centred ? Y + Half(Height) : ((handle0 & 1) ? Y : Y + Height);
    std::uint32_t dx = CoordDistance(fx, x), dy = CoordDistance(fy, y);
    if (dx == 0 || dy == 0) {
      Width = Height = 0;
      X = fx;
      Y = fy;
      return;
    }
    if (square) {
      dx = dy = static_cast<std::int32_t>(dx) < static_cast<std::int32_t>(dy) ? dx : dy;
    } else {
      const auto t = static_cast<std::uint32_t>(Round(static_cast<double>(dy) * Aspect));
      if (t <= dx || Aspect == 0.0f) dx = t;
      else dy = static_cast<std::uint32_t>(Round(static_cast<double>(dx) / Aspect));
    }
    if (centred) {
      X = fx - dx;
      Y = fy - dy;
      Width = 2 * dx + 1;
      Height = 2 * dy + 1;
    } else {
      std::uint8_t h = handle0;
      if (x > fx) {
        X = (handle0 & 2) ? fx : fx - 1;
        Width = dx + 1;
        h |= 2;
      } else {
        X = fx - dx;
        Width = (handle0 & 2) ? dx + 1 : dx;
        h &= ~2;
      }
      if (y > fy) {
        Y = (handle0 & 1) ? fy : fy - 1;
        Height = dy + 1;
        h |= 1;
      } else {
        Y = fy - dy;
        Height = (handle0 & 1) ? dy + 1 : dy;
        h &= ~1;
      }
      Handle = h;
      if (h != handle0) Flip((h ^ handle0) & 1, ((h ^ handle0) >> 1) & 1);
    }
  } else if (handle0 >= hLeft && handle0 <= hBottom) {
    const bool across = handle0 == hLeft || handle0 == hRight;
    const std::uint8_t h = across ? DragSide(X, Width, x, centred, handle0, hLeft)
                                  : DragSide(Y, Height, y, centred, handle0, hTop);
    Handle = h;
    if (h != handle0) Flip(across ? 0 : 1, across ? 1 : 0);
    if (Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
  } else {
    return;
  }
  if (!square) return;
  const bool side = handle0 >= hLeft && handle0 <= hBottom;
  if (side && Width != w0) {
    if (centred) Y -= static_cast<std::uint32_t>(static_cast<std::int32_t>(Width - Height) / 2);
    Height = Width;
  } else if (Height != h0) {
    if (centred) X -= static_cast<std::uint32_t>(static_cast<std::int32_t>(Height - Width) / 2);
    Width = Height;
  }
  Aspect = 1.0f;
}

void CDrawingObject::Move(std::uint32_t dx, std::uint32_t dy) {
  X += dx;
  Y += dy;
}

void CDrawingObject::Flip(std::uint8_t, std::uint8_t) {}

bool CDrawingObject::HitTest(std::uint32_t, std::uint32_t) { return false; }

bool CDrawingObject::HitHandle(std::uint32_t x, std::uint32_t y) {
  std::uint8_t h = 0;
  if (Near(x, X)) {
    h = Near(y, Y) ? hTopLeft : Near(y, Y + Height) ? hBottomLeft : Near(y, Y + Half(Height)) ? hLeft : 0;
  } else if (Near(x, X + Width)) {
    h = Near(y, Y) ? hTopRight : Near(y, Y + Height) ? hBottomRight : Near(y, Y + Half(Height)) ? hRight : 0;
  } else if (Near(x, X + Half(Width))) {
    h = Near(y, Y) ? hTop : Near(y, Y + Height) ? hBottom : 0;
  }
  if (h == 0) return false;
  Handle = h;
  return true;
}

std::uint32_t CDrawingObject::Properties(void*, std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t,
                                         std::uint32_t) {
  return 0;
}

CDrawingObject* CDrawingObject::Clone(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
  CDrawingObject* c = CreateObject(Kind);
  if (c == nullptr) return nullptr;
  c->FillOn = FillOn;
  c->OutlineOn = OutlineOn;
  c->Attributes = Attributes;
  c->Aspect = Aspect;
  c->State = State;
  return c;
}

void CDrawingObject::Dispose() { delete this; }

void CDrawingObject::MoveRelative(float, float) {}

// --- Line ---------------------------------------------------------------------

CLineObject::CLineObject() : RelX1(kNoFraction), RelY1(kNoFraction), RelX2(kNoFraction), RelY2(kNoFraction) {
  Kind = kLine;
}

void CLineObject::SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  CDrawingObject::SetFromPoints(x1, y1, x2, y2);
  Width -= 1;
  Height -= 1;
  Direction = ((x2 > x1 && y2 > y1) || (x2 <= x1 && y2 <= y1)) ? 1 : 0;
}

void CLineObject::UpdateRelative(std::uint32_t w, std::uint32_t h) {
  if (w != 0) {
    RelX1 = static_cast<float>(static_cast<double>(Coord(X)) / w);
    RelX2 = static_cast<float>(static_cast<double>(Coord(X + Width)) / w);
  }
  if (h != 0) {
    RelY1 = static_cast<float>(static_cast<double>(Coord(Y1())) / h);
    RelY2 = static_cast<float>(static_cast<double>(Coord(Y2())) / h);
  }
}

void CLineObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  const std::uint32_t xa = draw_pro::AbsCoord(Round(static_cast<double>(w) * RelX1), 0);
  const std::uint32_t xb = draw_pro::AbsCoord(Round(static_cast<double>(w) * RelX2), 0);
  const std::uint32_t ya = draw_pro::AbsCoord(Round(static_cast<double>(h) * RelY1), 0);
  const std::uint32_t yb = draw_pro::AbsCoord(Round(static_cast<double>(h) * RelY2), 0);
  X = xa < xb ? xa : xb;
  Width = CoordDistance(xa, xb);
  Y = ya < yb ? ya : yb;
  Height = CoordDistance(ya, yb);
}

void CLineObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  const std::int32_t a = draw_pro::RelCoord(X, offX), b = draw_pro::RelCoord(Y, offY);
  const auto w = static_cast<std::int32_t>(Width), h = static_cast<std::int32_t>(Height);
  if (Direction) vgr::Line(a, b, a + w, b + h);
  else vgr::Line(a, b + h, a + w, b);
}

void CLineObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  sk_cnst::ApplyAttributes(&Attributes);
  vgr::Line(FractionToPixels(w, offX, RelX1, 1), FractionToPixels(h, offY, RelY1, 0), FractionToPixels(w, offX, RelX2, 1),
            FractionToPixels(h, offY, RelY2, 0));
}

void CLineObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::int32_t x1 = FractionToPixels(w, offX, RelX1, 1), y1 = FractionToPixels(h, offY, RelY1, 0);
  if (State & stGroupMember) {
    vgr::Box(x1 - 2, y1 - 2, 5, 5);
    return;
  }
  const std::int32_t x2 = FractionToPixels(w, offX, RelX2, 1), y2 = FractionToPixels(h, offY, RelY2, 0);
  vgr::Rectangle(x1 - 3, y1 - 3, 7, 7);
  vgr::Rectangle(x2 - 3, y2 - 3, 7, 7);
}

bool CLineObject::Read(vstream::CStream& s, std::uint8_t format) {
  if (!CDrawingObject::Read(s, format)) return false;
  float f[4];
  if (!ReadFloats(s, f, 4)) return false;
  RelX1 = f[0], RelY1 = f[1], RelX2 = f[2], RelY2 = f[3];
  return ReadExact(s, &Direction, 1);
}

bool CLineObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (!CDrawingObject::Write(s, format)) return false;
  if (format == rfNative) {
    const float f[4] = {RelX1, RelY1, RelX2, RelY2};
    return WriteFloats(s, f, 4) && WriteU8(s, Direction);
  }
  return WriteItem(s, Coord(X)) && WriteItem(s, Coord(Y1())) && WriteItem(s, Coord(X + Width)) && WriteItem(s, Coord(Y2()));
}

std::uint32_t CLineObject::RecordSize() { return kLineRecordSize; }

void CLineObject::DragHandle(std::uint32_t x, std::uint32_t y) {
  std::uint32_t fx, fy;
  switch (Handle) {
    case hTopLeft: fx = X + Width, fy = Y + Height; break;
    case hBottomLeft: fx = X + Width, fy = Y; break;
    case hTopRight: fx = X, fy = Y + Height; break;
    case hBottomRight: fx = X, fy = Y; break;
    default: return;
  }
  X = fx < x ? fx : x;
  Y = fy < y ? fy : y;
  Width = CoordDistance(fx, x);
  Height = CoordDistance(fy, y);
  if (x > fx) {
    Handle = hTopRight;
    Direction = 0;
  } else {
    Handle = hTopLeft;
    Direction = 1;
  }
  if (y > fy) {
    Handle |= 1;
    Direction ^= 1;
  }
}

void CLineObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  const bool member = (State & stGroupMember) != 0;
  if (vertical) {
    Direction ^= 1;
    if (member) RelY1 = 1 - RelY1, RelY2 = 1 - RelY2;
    else std::swap(RelY1, RelY2);
  }
  if (horizontal) {
    Direction ^= 1;
    if (member) RelX1 = 1 - RelX1, RelX2 = 1 - RelX2;
    else std::swap(RelX1, RelX2);
  }
}

bool CLineObject::HitTest(std::uint32_t x, std::uint32_t y) {
  return NearSegment(X, Y1(), X + Width, Y2(), x, y, Attributes.LineWidth);
}

bool CLineObject::HitHandle(std::uint32_t x, std::uint32_t y) {
  if (Near(x, X) && Near(y, Y1())) {
    Handle = Direction ? hTopLeft : hBottomLeft;
    return true;
  }
  if (Near(x, X + Width) && Near(y, Y2())) {
    Handle = Direction ? hBottomRight : hTopRight;
    return true;
  }
  return false;
}

CDrawingObject* CLineObject::Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) {
  auto* c = static_cast<CLineObject*>(CDrawingObject::Clone(oldW, oldH, newW, newH));
  if (newW != 0) {
    c->RelX1 = static_cast<float>(static_cast<double>(RelX1) * oldW / newW);
    c->RelX2 = static_cast<float>(static_cast<double>(RelX2) * oldW / newW);
  }
  if (newH != 0) {
    c->RelY1 = static_cast<float>(static_cast<double>(RelY1) * oldH / newH);
    c->RelY2 = static_cast<float>(static_cast<double>(RelY2) * oldH / newH);
  }
  c->Direction = Direction;
  c->ApplyRelative(newW, newH);
  return c;
}

void CLineObject::MoveRelative(float dfx, float dfy) {
  RelX1 += dfx, RelX2 += dfx;
  RelY1 += dfy, RelY2 += dfy;
}

// --- Rectangle and square -------------------------------------------------------

CRectObject::CRectObject() { Kind = kRectangle; }

void CRectObject::KeepAspect() {
  if (IsSquareKind()) Aspect = 1.0f;
  else if (Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
}

void CRectObject::UpdateRelative(std::uint32_t w, std::uint32_t h) {
  KeepAspect();
  if (w != 0) {
    Rel[0] = static_cast<float>(static_cast<double>(Coord(X)) / w);
    Rel[2] = static_cast<float>(static_cast<double>(Width) / w);
  }
  if (h != 0) {
    Rel[1] = static_cast<float>(static_cast<double>(Coord(Y)) / h);
    Rel[3] = static_cast<float>(static_cast<double>(Height) / h);
  }
}

void CRectObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  X = draw_pro::AbsCoord(Round(static_cast<double>(w) * Rel[0]), 0);
  Y = draw_pro::AbsCoord(Round(static_cast<double>(h) * Rel[1]), 0);
  Width = static_cast<std::uint32_t>(Round(static_cast<double>(w) * Rel[2]));
  Height = IsSquareKind() ? Width : static_cast<std::uint32_t>(Round(static_cast<double>(h) * Rel[3]));
  if (State & stBeingRead) KeepAspect();
}

void CRectObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  vgr::Box(draw_pro::RelCoord(X, offX), draw_pro::RelCoord(Y, offY), static_cast<std::int32_t>(Width),
           static_cast<std::int32_t>(Height));
}

void CRectObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  sk_cnst::ApplyAttributes(&Attributes);
  const std::int32_t x = FractionToPixels(w, offX, Rel[0], 1), y = FractionToPixels(h, offY, Rel[1], 0);
  const std::int32_t pw = vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]));
  const std::int32_t ph = vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]));
  if (FillOn) vgr::BoxFill(x, y, pw, ph, OutlineOn != 0);
  else vgr::Box(x, y, pw, ph);
}

void CRectObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::int32_t x = FractionToPixels(w, offX, Rel[0], 1), y = FractionToPixels(h, offY, Rel[1], 0);
  if (State & stGroupMember) {
    vgr::Box(x - 2, y - 2, 5, 5);
    return;
  }
  PaintBoxHandles(x, y, vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]) - 1),
                  vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]) - 1), 1);
}

bool CRectObject::Read(vstream::CStream& s, std::uint8_t format) {
  return CDrawingObject::Read(s, format) && ReadFloats(s, Rel, 4);
}

bool CRectObject::WriteFields(vstream::CStream& s) { return WriteFloats(s, Rel, 4); }

bool CRectObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (!CDrawingObject::Write(s, format)) return false;
  if (format == rfNative) return WriteFields(s);
  return WriteItem(s, Coord(X)) && WriteItem(s, Coord(Y)) && WriteItem(s, Width) && WriteItem(s, Height);
}

std::uint32_t CRectObject::RecordSize() { return kRectRecordSize; }

void CRectObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  if (!(State & stGroupMember)) return;
  if (vertical) Rel[1] = 1 - Rel[1] - Rel[3];
  if (horizontal) Rel[0] = 1 - Rel[0] - Rel[2];
}

bool CRectObject::HitTest(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t lw = Attributes.LineWidth;
  const std::uint32_t r = X + Width, b = Y + Height;
  if (OutlineDrawn() && (NearSegment(X, Y, r, Y, x, y, lw) || NearSegment(X, Y, X, b, x, y, lw) ||
                         NearSegment(r, b, r, Y, x, y, lw) || NearSegment(r, b, X, b, x, y, lw)))
    return true;
  return FillOn == 1 && NearRange(X, r, x, 1) && NearRange(Y, b, y, 1);
}

CDrawingObject* CRectObject::Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) {
  auto* c = static_cast<CRectObject*>(CDrawingObject::Clone(oldW, oldH, newW, newH));
  if (newW != 0) {
    c->Rel[0] = static_cast<float>(static_cast<double>(Rel[0]) * oldW / newW);
    c->Rel[2] = static_cast<float>(static_cast<double>(Rel[2]) * oldW / newW);
  }
  if (newH != 0) {
    c->Rel[1] = static_cast<float>(static_cast<double>(Rel[1]) * oldH / newH);
    c->Rel[3] = static_cast<float>(static_cast<double>(Rel[3]) * oldH / newH);
  }
  c->ApplyRelative(newW, newH);
  return c;
}

void CRectObject::MoveRelative(float dfx, float dfy) {
  Rel[0] += dfx;
  Rel[1] += dfy;
}

// --- Ellipse and circle ---------------------------------------------------------

CEllipseObject::CEllipseObject() { Kind = kEllipse; }

void CEllipseObject::UpdateRelative(std::uint32_t w, std::uint32_t h) {
  KeepAspect();
  if (w != 0) {
    Rel[0] = static_cast<float>(static_cast<double>(Coord(X + Half(Width))) / w);
    Rel[2] = static_cast<float>(static_cast<double>(Half(Width)) / w);
  }
  if (h != 0) {
    Rel[1] = static_cast<float>(static_cast<double>(Coord(Y + Half(Height))) / h);
    Rel[3] = static_cast<float>(static_cast<double>(Half(Height)) / h);
  }
}

void CEllipseObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  X = draw_pro::AbsCoord(Round((static_cast<double>(Rel[0]) - Rel[2]) * w), 0);
  Y = draw_pro::AbsCoord(Round((static_cast<double>(Rel[1]) - Rel[3]) * h), 0);
  Width = static_cast<std::uint32_t>(Round(2.0 * Rel[2] * w));
  Height = IsSquareKind() ? Width : static_cast<std::uint32_t>(Round(2.0 * Rel[3] * h));
  if (State & stBeingRead) KeepAspect();
}

void CEllipseObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  const auto rx = static_cast<std::int32_t>(Half(Width)), ry = static_cast<std::int32_t>(Half(Height));
  vgr::Ellipse(draw_pro::RelCoord(X, offX) + rx, draw_pro::RelCoord(Y, offY) + ry, rx, ry);
}

void CEllipseObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  sk_cnst::ApplyAttributes(&Attributes);
  const std::int32_t cx = FractionToPixels(w, offX, Rel[0], 1), cy = FractionToPixels(h, offY, Rel[1], 0);
  const std::int32_t rx = vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]));
  const std::int32_t ry = vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]));
  if (FillOn) vgr::EllipseFill(cx, cy, rx, ry, OutlineOn != 0);
  else vgr::Ellipse(cx, cy, rx, ry);
}

void CEllipseObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::int32_t cx = FractionToPixels(w, offX, Rel[0], 1), cy = FractionToPixels(h, offY, Rel[1], 0);
  const std::int32_t rx = vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]));
  const std::int32_t x = cx - rx, y = cy;
  if (State & stGroupMember) {
    vgr::Box(x - 2, y - 2, 5, 5);
    return;
  }
  const std::int32_t ry = vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]));
  PaintBoxHandles(x, y - ry, 2 * rx, 2 * ry, 1);
}

bool CEllipseObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (format == rfNative) return CRectObject::Write(s, format);
  if (format != rfDrawInstrument || !CDrawingObject::Write(s, format)) return false;
  return WriteItem(s, Coord(X + Half(Width))) && WriteItem(s, Coord(Y + Half(Height))) && WriteItem(s, Half(Width)) &&
         WriteItem(s, Half(Height));
}

void CEllipseObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  if (!(State & stGroupMember)) return;
  if (vertical) Rel[1] = 1 - Rel[1];
  if (horizontal) Rel[0] = 1 - Rel[0];
}

bool CEllipseObject::HitTest(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t lw = Attributes.LineWidth;
  const std::uint32_t t = LineTolerance(lw);
  if (!NearRange(X, X + Width, x, lw) || !NearRange(Y, Y + Height, y, lw)) return false;
  if (IsSquareKind()) {
    const std::uint32_t r = Half(Width);
    const std::uint32_t d = PointDistance(X + r, Y + r, x, y);
    if (OutlineDrawn() && CoordDistance(d, r) <= t) return true;
    return FillOn == 1 && d <= r + t;
  }
  const std::uint32_t rx = Half(Width), ry = Half(Height);
  const std::uint32_t cx = X + rx, cy = Y + ry;
  std::uint32_t qx = x, qy = y;
  draw_pro::SnapToEllipse(qx, qy, cx, cy, rx, ry);
  if (OutlineDrawn() && CoordDistance(x, qx) <= t && CoordDistance(y, qy) <= t) return true;
  return FillOn == 1 && NearRange(cx, qx, x, 1) && NearRange(cy, qy, y, 1);
}

}  // namespace draw_obj
