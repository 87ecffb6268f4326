// The drawing object base (box geometry, box handles and their drags, the
// common file record), the factory, the helpers the object classes share,
// and the figure classes: line, rectangle/square, ellipse/circle, arc and
// sector, shadowed frame and rounded rectangle, point lists, the Bezier
// curve, text, icon and the group.
#include "dv_sketch/draw_obj.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "dv_sketch/draw_pro.h"
#include "rtbase/math.h"
#include "views/vgr.h"
#include "fields.h"

namespace draw_obj {

namespace {

using namespace sketch_io;

// The kind numbers of the draw instrument's drawing; 0xFF: not written.
constexpr std::uint32_t kNotWritten = 0xFFFFFFFF;
// The tag that opens the look data after the chunk id in Write; the raster, line kind and line
// width follow it at fixed sizes.
constexpr std::uint8_t kStyleItem = 0xE0;
// Closes the run of tagged colours in Write, whose number depends on the outline, the fill and the
// paper mode.
constexpr std::uint8_t kChunkEnd = 0xFF;
// Tags of the colours in the draw instrument's drawing: each is one byte, followed by the 32-bit
// colour it names.
enum : std::uint8_t { ciInk = 0, ciPaper = 1, ciRasterBack = 2, ciRasterFore = 3 };
// Four plain bytes without a closing zero, so it has to be written with its length and can't be
// used as a C string.
constexpr char kAttributesChunkId[4] = {'.', 'O', 'C', 'M'};
// Bytes of the older drawing file's common record.
constexpr std::uint32_t kOlderCommonSize = 48;
// The fractions of a line before it has any geometry.
constexpr float kNoFraction = -std::numeric_limits<float>::max();
// The common record, four fractions of 4 bytes and the direction byte. Sizes here have to follow
// what the classes' native Write puts out.
constexpr std::uint32_t kLineRecordSize = kCommonRecordSize + 17;
constexpr std::uint32_t kRectRecordSize = kCommonRecordSize + 16;
// Eight fractions: centre, radii, start point and end point.
constexpr std::uint32_t kArcRecordSize = kCommonRecordSize + 32;
// The rectangle's four fractions and a fifth for the inner distance or corner radius.
constexpr std::uint32_t kFrameRecordSize = kCommonRecordSize + 20;
// A group's record: kind, four fractions, the member count less one.
constexpr std::uint32_t kGroupRecordSize = 21;
// An icon's record before its bytes: kind, two fractions, the byte count.
constexpr std::uint32_t kIconRecordSize = 13;
// Codes of the older drawing file for the kinds a group member can have.
constexpr std::uint16_t kOlderGroupCode = 0x401, kOlderIconCode = 0x201, kOlderTextCode = 0x101;
// The largest coordinate value. A group with this corner has no member yet, and BoxFromPoints
// starts its search for the minimum from it.
constexpr std::uint32_t kNoCorner = 0xFFFFFFFF;

// Kinds that differ only by a constraint share a number, such as square with rectangle and n-gon
// with polygon; a kind with no counterpart gives kNotWritten, on which the base's Write puts
// nothing out.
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

// v rounded half up (the nearest whole unit on both sides of 0, so that a
// fraction of a whole coordinate gives that coordinate back) as a signed
// 32-bit value; fractions from files can hold anything, so values outside
// the range stop at its ends and NaN gives 0.
std::int32_t Round(double v) {
  // For example 2.5 gives 3 and -2.5 gives -2, where rounding away from zero would give -3.
  const double t = std::floor(v + 0.5);
  // NaN is the one value that differs from itself. It has to go before the cast, whose result for
  // NaN is undefined.
  if (!(t == t)) return 0;
  // The ends are tested on the double, since casting a value outside the 32-bit range is
  // undefined.
  if (t <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (t >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(t);
}

// The signed distance of a biased coordinate from the drawing's origin, the form that fractions
// and files are made from. AbsCoord with offset 0 is the way back.
std::int32_t Coord(std::uint32_t biased) { return draw_pro::RelCoord(biased, 0); }

// a - b for view offsets, which wrap modulo 2^32 as the biased coordinates
// they are taken from do.
std::int32_t OffsetLess(std::int32_t a, std::int32_t b) {
  // Signed overflow is undefined, so the difference is taken on unsigned values and turned back.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// A geometry item of the draw instrument's drawing: the value, four zeros.
bool WriteItem(vstream::CStream& s, std::uint32_t v) {
  // Clearing the whole buffer supplies the four zero bytes behind the value.
  std::uint8_t b[8] = {};
  PutU32(b, v);
  return WriteBytes(s, b, 8);
}

// Takes at most four floats, as the buffer holds 16 bytes; longer lists are read in several calls.
// The values pass through GetU32 as bit patterns, and f stays unchanged when the stream is short.
bool ReadFloats(vstream::CStream& s, float* f, std::uint32_t n) {
  std::uint8_t b[16];
  if (!ReadExact(s, b, 4 * n)) return false;
  for (std::uint32_t i = 0; i < n; ++i) f[i] = std::bit_cast<float>(GetU32(b + 4 * i));
  return true;
}

// The counterpart of ReadFloats, with the same limit of four floats a call.
bool WriteFloats(vstream::CStream& s, const float* f, std::uint32_t n) {
  std::uint8_t b[16];
  for (std::uint32_t i = 0; i < n; ++i) PutU32(b + 4 * i, std::bit_cast<std::uint32_t>(f[i]));
  return WriteBytes(s, b, 4 * n);
}

// Takes the 59 bytes of the attributes apart at fixed offsets. Several 32-bit fields start at odd
// places (34, 38, 46), so they are read bytewise and not by laying a struct over the buffer. Pack
// has to keep the same offsets.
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
  // Bytes 42 to 45 are the font's slot and are skipped; a text reads its font from its own part of
  // the record afterwards.
  a.Font = vgr::DefaultFont();
  a.TextAlign = GetU32(b + 46);
  a.TextColor = GetU32(b + 50);
  a.WriteMode = GetU32(b + 54);
  a.Last = b[58];
}

// The mirror image of Unpack: a field added or moved here has to change there too, or existing
// files are read wrongly.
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
  // The fields are narrower here than in the native record: line kind, paper mode, alignment and
  // write mode take 16 bits.
  a.InkColor = GetU32(b + 0);
  a.LineKind = GetU16(b + 4);
  // This record carries no line width, so lines from it are one unit wide.
  a.LineWidth = 1;
  // Zero means solid paper and every other value a pattern.
  a.PaperMode = GetU16(b + 6) == 0 ? vgr::pmSolid : vgr::pmPattern;
  a.PaperColor = GetU32(b + 8);
  a.RasterColor = GetU32(b + 12);
  std::memcpy(a.Raster, b + 16, 8);
  a.FrameworkBytes[0] = b[24];
  a.FrameworkBytes[1] = b[25];
  a.UpperShadow = GetU32(b + 26);
  a.LowerShadow = GetU32(b + 30);
  // The packed number is turned into a font reference that now belongs to a.Font; the base's Read
  // gives it back for kinds other than text.
  vgr::HFONT font = vgr::GetPackFont(GetU16(b + 34));
  a.Font = font != nullptr ? font : vgr::DefaultFont();
  a.TextAlign = GetU16(b + 36);
  a.TextColor = GetU32(b + 38);
  a.WriteMode = GetU16(b + 42);
  a.Last = b[44];
  fillOn = b[46];
  outlineOn = b[47];
}

// Rounds down: a width of 21 has a half of 10.
std::uint32_t Half(std::uint32_t v) { return v >> 1; }

// The caller has to make sure that the size is not 0.
float Fraction(double v, std::uint32_t of) { return static_cast<float>(v / of); }
// A size from its fraction: 400 and 0.25 give 100. A negative fraction wraps to a large unsigned
// value.
std::uint32_t Scaled(std::uint32_t of, float f) { return static_cast<std::uint32_t>(Round(static_cast<double>(of) * f)); }
// A biased coordinate from its fraction, where a negative fraction gives a place left of or above
// the origin.
std::uint32_t Biased(std::uint32_t of, float f) { return draw_pro::AbsCoord(Round(static_cast<double>(of) * f), 0); }
// The box of an object with RelX, RelY, RelW and RelH as fractions of the
// container (a size of 0 leaves its axis).
template <class T>
void BoxToFractions(T& o, std::uint32_t w, std::uint32_t h) {
  // A template because the fraction fields are members of the object classes and not of the base;
  // the icon and the group use it.
  if (w != 0) {
    o.RelX = Fraction(Coord(o.X), w);
    o.RelW = Fraction(o.Width, w);
  }
  if (h != 0) {
    o.RelY = Fraction(Coord(o.Y), h);
    o.RelH = Fraction(o.Height, h);
  }
}
// old / new, or 0 for a new size of 0 (the clone keeps no fraction then).
double CloneScale(std::uint32_t oldSize, std::uint32_t newSize) {
  // Multiplying a fraction by this keeps the object's absolute size: 0.5 of 400 becomes 0.25 of
  // 800, both 200.
  return newSize != 0 ? static_cast<double>(oldSize) / newSize : 0.0;
}

// One axis of a side drag: the box's start and size on that axis, the
// pointer's coordinate on it, and the handle of the near side (left or
// top; the far side's is one more). Gives the handle after the drag.
std::uint8_t DragSide(std::uint32_t& pos, std::uint32_t& size, std::uint32_t p, bool centred, std::uint8_t handle,
                      std::uint8_t nearHandle) {
  // The side opposite to the dragged one stays where it is, or the middle when centred. With pos
  // 100 and size 20, dragging the near side to 90 gives f = 120, then pos 90 and size 30, so the
  // far end stays at 120.
  const bool wasNear = handle == nearHandle;
  // The near side's opposite is pos + size, one past the last unit; this is what the corrections
  // by 1 below make up for.
  const std::uint32_t f = centred ? pos + Half(size) : (wasNear ? pos + size : pos);
  // Counts both end units, so the size is at least 1 even with the pointer on the fixed side.
  size = CoordDistance(f, p) + 1;
  // The box grows evenly about f: with f = 100 and p = 110 it becomes pos 90 and size 21, whose
  // middle is 100 again. The handle keeps its side even when the pointer crosses the middle.
  if (centred) {
    pos = f - size + 1;
    size = 2 * size - 1;
    return handle;
  }
  // The pointer is beyond the fixed side, so the dragged side is now the far one. A changed handle
  // tells the caller that the box was turned over.
  if (p > f) {
    pos = wasNear ? f - 1 : f;
    return static_cast<std::uint8_t>(nearHandle + 1);
  }
  pos = p;
  // Measured from pos + size the count includes one unit too many, which is taken off here.
  if (wasNear) size -= 1;
  return nearHandle;
}

}  // namespace

// --- Helpers ------------------------------------------------------------------

std::uint32_t CoordDistance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// Whether two coordinates on one axis lie within the grab distance, the limit included; callers
// test both axes.
bool Near(std::uint32_t a, std::uint32_t b) { return CoordDistance(a, b) <= kNearTolerance; }

// The rounding to whole units comes before the offset is taken off, as in ApplyRelative, so
// painting and the stored coordinates agree on the unit. The last parameter selects the horizontal
// or vertical conversion to pixels.
std::int32_t FractionToPixels(std::uint32_t size, std::int32_t offset, float fraction, std::uint8_t horizontal) {
  const std::int32_t v = Round(static_cast<double>(size) * fraction);
  const auto points = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(offset));
  return horizontal ? vgr::PtToPxH(points) : vgr::PtToPxV(points);
}

// How far from a line a click still counts: 3 for widths up to 2, 4 for a width of 5 and 7 for a
// width of 10.
std::uint32_t LineTolerance(std::uint32_t lineWidth) { return lineWidth < 2 ? 3 : lineWidth / 2 + 2; }

// The ends may come in either order. A range 10 to 20 with line width 1 accepts 7 to 23.
bool NearRange(std::uint32_t a, std::uint32_t b, std::uint32_t p, std::uint32_t lineWidth) {
  const std::uint32_t t = LineTolerance(lineWidth);
  const std::uint32_t lo = a < b ? a : b;
  const std::uint32_t hi = a < b ? b : a;
  return p >= lo - t && p <= hi + t;
}

// Measures the distance to the endless line through both ends with a*x + b*y + c = 0, then limits
// the hit to the ends' ranges. For (0,0)-(10,0) and the point (5,2), n is -20 and the line's
// length 10, so the distance is 2.
bool NearSegment(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2, std::uint32_t px,
                 std::uint32_t py, std::uint32_t lineWidth) {
  const std::uint32_t t = LineTolerance(lineWidth);
  // A segment of no length would make a and b 0 and the division below meaningless, so it is
  // tested as a point.
  if (x1 == x2 && y1 == y2) return CoordDistance(x1, px) <= t && CoordDistance(y1, py) <= t;
  // Wrapping signed 32-bit arithmetic, done on unsigned values.
  const std::uint32_t a = y2 - y1;
  const std::uint32_t b = x1 - x2;
  const std::uint32_t c = 0u - (a * x1 + b * y1);
  // The bias cancels modulo 2^32, which leaves a * (px - x1) + b * (py - y1). The sign tells the
  // side of the line and is dropped by fabs.
  const auto n = static_cast<std::int32_t>(a * px + b * py + c);
  // Read back as signed, so that a difference that wrapped below 0 counts with its true, small
  // size.
  const double as = static_cast<std::int32_t>(a), bs = static_cast<std::int32_t>(b);
  const double d = std::fabs(static_cast<float>(n) / std::sqrt(as * as + bs * bs));
  if (d > t) return false;
  // Without this a click on the line's continuation beyond its ends would count as a hit.
  return NearRange(x1, x2, px, lineWidth) && NearRange(y1, y2, py, lineWidth);
}

namespace {
// A pixel position held where a mark around it stays within the int range.
constexpr std::int64_t kMarkRoom = 8;
// Clamps in 64 bits before narrowing, so the marks' corners and sizes can be added in 32 bits even
// for positions far off the screen.
std::int32_t MarkPlace(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::int64_t{INT32_MIN} + kMarkRoom,
                                                             std::int64_t{INT32_MAX} - kMarkRoom));
}
}  // namespace

// Five pixels from two before the place, so the mark is centred on it.
void PaintMemberMark(std::int64_t x, std::int64_t y) { vgr::Box(MarkPlace(x) - 2, MarkPlace(y) - 2, 5, 5); }

// x + w and y + h are the places of the right and bottom marks, which is why callers pass sizes
// less one. The 64-bit parameters keep these sums from overflowing.
void PaintBoxHandles(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::uint8_t withSides) {
  const auto mark = [](std::int64_t px, std::int64_t py) {
    vgr::Rectangle(MarkPlace(px) - 3, MarkPlace(py) - 3, 7, 7);
  };
  mark(x, y);
  mark(x, y + h);
  mark(x + w, y);
  mark(x + w, y + h);
  // Objects that can't be stretched along one axis ask for the corners alone.
  if (!withSides) return;
  mark(x, y + h / 2);
  mark(x + w, y + h / 2);
  mark(x + w / 2, y);
  mark(x + w / 2, y + h);
}

// The differences are taken modulo 2^32 and read as signed, so the order of the points doesn't
// matter. The result is rounded: 3 and 4 give 5, while 1 and 1 give 1.
std::uint32_t PointDistance(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  const double dx = static_cast<std::int32_t>(x2 - x1);
  const double dy = static_cast<std::int32_t>(y2 - y1);
  return static_cast<std::uint32_t>(std::trunc(std::sqrt(dx * dx + dy * dy) + 0.5));
}

// Reads into a buffer first, so a short stream leaves a as it was.
bool ReadAttributes(vstream::CStream& s, sk_cnst::TAttributes& a) {
  std::uint8_t b[sk_cnst::kAttributesSize];
  if (!ReadExact(s, b, sizeof b)) return false;
  Unpack(b, a);
  return true;
}

void UnpackAttributes(const std::uint8_t* bytes, sk_cnst::TAttributes& a) { Unpack(bytes, a); }

// The font doesn't go along: Pack stores 0 in its place, and a text writes its font separately.
bool WriteAttributes(vstream::CStream& s, const sk_cnst::TAttributes& a) {
  std::uint8_t b[sk_cnst::kAttributesSize];
  Pack(a, b);
  return WriteBytes(s, b, sizeof b);
}

// --- Factory ------------------------------------------------------------------

CDrawingObject* CreateObject(std::uint8_t kind) {
  // Gives a new object that the caller owns and ends with Dispose. An unknown kind gives null,
  // which the group's reader takes as a damaged record.
  CDrawingObject* o = nullptr;
  switch (kind) {
    case kLine: o = new CLineObject; break;
    case kRectangle: case kSquare: o = new CRectObject; break;
    case kEllipse: case kCircle: o = new CEllipseObject; break;
    case kArc: case kSector: o = new CArcObject; break;
    case kShadowFrame: o = new CShadowFrameObject; break;
    case kRoundRect: o = new CRoundRectObject; break;
    case kPolyline: case kPolygon: case kNgon: o = new CPointListObject; break;
    case kBezier: o = new CBezierObject; break;
    case kText: o = new CTextObject; break;
    case kIcon: o = new CIconObject; break;
    case kGroup: o = new CGroupObject; break;
    default: return nullptr;
  }
  // The constructors set one kind each, but several classes serve more than one: a square is made
  // by CRectObject, which sets kRectangle.
  o->Kind = kind;
  return o;
}

// --- The base -----------------------------------------------------------------

CDrawingObject::CDrawingObject() : Attributes(sk_cnst::NewObjectAttributes), X(draw_pro::kBias), Y(draw_pro::kBias) {}

CDrawingObject::~CDrawingObject() = default;

// Kinds whose width and height have to stay equal; sizing, dragging and applying fractions ask
// this.
bool CDrawingObject::IsSquareKind() const { return Kind == kSquare || Kind == kCircle; }

// Spans the box between the moving point (x1, y1) and the anchor (x2, y2). Both end units count,
// so 100 and 109 give a width of 10. When centred, the anchor is the middle and not a corner.
void CDrawingObject::SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  const bool centred = (State & stCentred) != 0;
  if (!IsSquareKind()) {
    Width = CoordDistance(x1, x2) + 1;
    Height = CoordDistance(y1, y2) + 1;
    if (centred) {
      // With the anchor at 100 and the point at 110 the width is first 11, which gives X = 90 and
      // a final width of 21 about 100.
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
  // A square takes the longer of the two distances as its side.
  const std::uint32_t side = dx > dy ? dx : dy;
  if (centred) {
    X = x2 - side + 1;
    Y = y2 - side + 1;
    Width = 2 * side - 1;
  } else {
    // The anchor stays a corner of the square, which extends from it toward the moving point.
    X = x1 < x2 ? x2 - (side - 1) : x2;
    Y = y1 < y2 ? y2 - (side - 1) : y2;
    Width = side;
  }
  Height = Width;
}

// The base has no fraction fields, so both directions of the conversion are empty here.
// UpdateRelative takes the fractions from the coordinates, ApplyRelative the coordinates from the
// fractions; w and h are the container's size.
void CDrawingObject::UpdateRelative(std::uint32_t, std::uint32_t) {}
void CDrawingObject::ApplyRelative(std::uint32_t, std::uint32_t) {}
// The classes draw the outline from the current coordinates, but paint from the fractions. After a
// change by dragging or moving, UpdateRelative has to run before Paint, or the old figure is
// painted.
void CDrawingObject::DrawOutline(std::int32_t, std::int32_t) {}
void CDrawingObject::Paint(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) {}
void CDrawingObject::PaintHandles(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) {}

// Reads the record behind the kind, which the caller has taken from the stream already to choose
// the class. Derived readers call this first and then read their own fields.
bool CDrawingObject::Read(vstream::CStream& s, std::uint8_t format) {
  // Both native formats share this common record; they differ in how text and fonts are stored.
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
    // Only a text keeps the record's font (its own reader takes it over);
    // any other kind would hold the reference for good.
    if (Kind != kText) {
      vgr::ReleaseFont(Attributes.Font);
      Attributes.Font = vgr::DefaultFont();
    }
    return true;
  }
  return false;
}

// The native record starts with the kind byte, which Read doesn't consume. Derived writers call
// this first and then append their fields, so a false result here also rejects formats that they
// don't handle.
bool CDrawingObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (format == rfNative)
    return WriteU8(s, Kind) && WriteAttributes(s, Attributes) && WriteU8(s, FillOn) && WriteU8(s, OutlineOn);
  if (format != rfDrawInstrument) return false;
  const std::uint32_t kind = DrawInstrumentKind(Kind);
  if (kind == kNotWritten) return true;
  const sk_cnst::TAttributes& a = Attributes;
  // The draw instrument's look bytes: filled, and filled with its outline.
  // A figure that is not filled is drawn as its outline whatever its
  // outline flag says, so that flag goes out only with the fill.
  const std::uint8_t bordered = FillOn == 1 && OutlineOn == 1 ? 1 : 0;
  if (!WriteU32(s, kind) || !WriteU8(s, FillOn) || !WriteU8(s, bordered) || !WriteU32(s, 0) ||
      !WriteBytes(s, kAttributesChunkId, 4) || !WriteU8(s, kStyleItem))
    return false;
  // Paper that isn't a pattern is written with the solid raster, so the eight bytes are there in
  // either case.
  const std::uint8_t* raster = a.PaperMode == vgr::pmPattern ? a.Raster : vgr::GetStockPattern(vgr::spSolid).Rows;
  if (!WriteBytes(s, raster, 8) || !WriteU32(s, a.LineKind) || !WriteU32(s, a.LineWidth)) return false;
  if (OutlineDrawn() && !(WriteU8(s, ciInk) && WriteU32(s, a.InkColor))) return false;
  // A solid fill has one colour; a pattern has two, written as background and foreground.
  if (FillOn == 1 && a.PaperMode == vgr::pmSolid && !(WriteU8(s, ciPaper) && WriteU32(s, a.PaperColor))) return false;
  if (FillOn == 1 && a.PaperMode == vgr::pmPattern &&
      !(WriteU8(s, ciRasterBack) && WriteU32(s, a.PaperColor) && WriteU8(s, ciRasterFore) &&
        WriteU32(s, a.RasterColor)))
    return false;
  return WriteU8(s, kChunkEnd);
}

// The number of bytes that the native Write puts out. Derived classes add their fields and have to
// be changed together with their Write.
std::uint32_t CDrawingObject::RecordSize() { return kCommonRecordSize; }

// Corner handles are numbered so that bit 1 means the right side and bit 0 the bottom. A corner
// drag keeps the aspect, a side drag changes it, and a pointer that crosses the fixed point turns
// the object over through Flip.
void CDrawingObject::DragHandle(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t w0 = Width, h0 = Height;
  const std::uint8_t handle0 = Handle;
  const bool centred = (State & stCentred) != 0;
  const bool square = IsSquareKind();
  if (handle0 >= hTopLeft && handle0 <= hBottomRight) {
    // The fixed point is the corner opposite to the handle, or the middle when centred.
    const std::uint32_t fx = centred ? X + Half(Width) : ((handle0 & 2) ? X : X + Width);
    const std::uint32_t fy = centred ? Y + Half(Height) : ((handle0 & 1) ? Y : Y + Height);
    std::uint32_t dx = CoordDistance(fx, x), dy = CoordDistance(fy, y);
    // With no extent on one axis the box shrinks to size 0 at the fixed point. Handle and Aspect
    // stay, so the next move opens the box from the same point in the same proportions.
    if (dx == 0 || dy == 0) {
      Width = Height = 0;
      X = fx;
      Y = fy;
      return;
    }
    if (square) {
      // The shorter distance decides, so the square stays within the pointer's reach.
      dx = dy = static_cast<std::int32_t>(dx) < static_cast<std::int32_t>(dy) ? dx : dy;
    } else {
      // Fits the largest box of the kept aspect between fixed point and pointer. With Aspect 2,
      // distances 100 and 30 give t = 60 and so 60 by 30; distances 40 and 30 give 60 > 40 and so
      // 40 by 20.
      const auto t = static_cast<std::uint32_t>(Round(static_cast<double>(dy) * Aspect));
      if (t <= dx || Aspect == 0.0f) dx = t;
      else dy = static_cast<std::uint32_t>(Round(static_cast<double>(dx) / Aspect));
    }
    if (centred) {
      // Grows evenly about the middle; the extra unit in the size is the middle itself.
      X = fx - dx;
      Y = fy - dy;
      Width = 2 * dx + 1;
      Height = 2 * dy + 1;
    } else {
      std::uint8_t h = handle0;
      if (x > fx) {
        // A left handle's fixed edge is X + Width, one past the last unit, so after crossing it
        // the box starts one unit before that edge.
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
      // The changed bits tell what was mirrored. Top left dragged below the fixed point becomes
      // bottom left: the difference is 1, so only the vertical flip is passed on.
      if (h != handle0) Flip((h ^ handle0) & 1, ((h ^ handle0) >> 1) & 1);
    }
  } else if (handle0 >= hLeft && handle0 <= hBottom) {
    // A side moves along one axis; the other coordinate of the pointer is ignored.
    const bool across = handle0 == hLeft || handle0 == hRight;
    const std::uint8_t h = across ? DragSide(X, Width, x, centred, handle0, hLeft)
                                  : DragSide(Y, Height, y, centred, handle0, hTop);
    Handle = h;
    if (h != handle0) Flip(across ? 0 : 1, across ? 1 : 0);
    // A side drag sets new proportions, which later corner drags keep. A height of 0 leaves the
    // old value instead of dividing by it.
    if (Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
  } else {
    // Handles of a class's own, such as an arc's ends, are dealt with in the overriding method and
    // leave the box alone here.
    return;
  }
  // After a drag a square's other dimension has to follow the one that changed.
  if (!square) return;
  const bool side = handle0 >= hLeft && handle0 <= hBottom;
  if (side && Width != w0) {
    // When centred, half of the size difference moves the other axis, so the middle stays in
    // place.
    if (centred) Y -= static_cast<std::uint32_t>(static_cast<std::int32_t>(Width - Height) / 2);
    Height = Width;
  } else if (Height != h0) {
    if (centred) X -= static_cast<std::uint32_t>(static_cast<std::int32_t>(Height - Width) / 2);
    Width = Height;
  }
  // The side branch above has stored the proportions of the box before it was squared.
  Aspect = 1.0f;
}

// Adds modulo 2^32, so a negative move is passed as its wrapped unsigned value. The fractions
// don't change here.
void CDrawingObject::Move(std::uint32_t dx, std::uint32_t dy) {
  X += dx;
  Y += dy;
}

void CDrawingObject::Flip(std::uint8_t, std::uint8_t) {}

bool CDrawingObject::HitTest(std::uint32_t, std::uint32_t) { return false; }

// Corners are tested before the middles of the sides, so in a small box a corner wins where both
// are in reach. Handle changes only on a hit.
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

std::uint32_t CDrawingObject::Properties(view::CNodeView*, std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t,
                                         std::uint32_t) {
  return 0;
}

// Makes an object of the same kind with the same look and state but without its geometry, which
// derived classes add. They cast the result to their own class, which holds because CreateObject
// picks the class from the same Kind.
CDrawingObject* CDrawingObject::Clone(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
  CDrawingObject* c = CreateObject(Kind);
  if (c == nullptr) return nullptr;
  c->FillOn = FillOn;
  c->OutlineOn = OutlineOn;
  // This copies the font handle too, without a reference of its own; the text class replaces it in
  // its clone.
  c->Attributes = Attributes;
  c->Aspect = Aspect;
  c->State = State;
  return c;
}

// Owners end an object through this and not through delete, so that a group can end its members as
// well. The object has to come from new.
void CDrawingObject::Dispose() { delete this; }

void CDrawingObject::MoveRelative(float, float) {}

// --- Line ---------------------------------------------------------------------

CLineObject::CLineObject() : RelX1(kNoFraction), RelY1(kNoFraction), RelX2(kNoFraction), RelY2(kNoFraction) {
  Kind = kLine;
}

// The base counts both end units, while a line keeps the plain distance between its ends: 100 to
// 110 gives a width of 10.
void CLineObject::SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  CDrawingObject::SetFromPoints(x1, y1, x2, y2);
  Width -= 1;
  Height -= 1;
  // 1 means falling from upper left to lower right, 0 rising from lower left. The box alone
  // doesn't tell which diagonal the line takes.
  Direction = ((x2 > x1 && y2 > y1) || (x2 <= x1 && y2 <= y1)) ? 1 : 0;
}

// The first point is the left end. Y1 and Y2 choose its height and that of the right end by
// Direction, so the fractions describe the slope by themselves.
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

// The points may have come out of a flip in reverse order, so the smaller coordinate becomes the
// corner. Direction isn't derived here: reading, cloning and flipping set it themselves.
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
  // The two diagonals of the same box.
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
  // Within a group a small mark at the first point takes the place of the handles.
  if (State & stGroupMember) {
    PaintMemberMark(x1, y1);
    return;
  }
  const std::int32_t x2 = FractionToPixels(w, offX, RelX2, 1), y2 = FractionToPixels(h, offY, RelY2, 0);
  vgr::Rectangle(x1 - 3, y1 - 3, 7, 7);
  vgr::Rectangle(x2 - 3, y2 - 3, 7, 7);
}

// Sets the fractions and the direction; X, Y, Width and Height are right only after ApplyRelative
// with the container's size.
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
  // The base has refused other formats, so this is the draw instrument's drawing, which takes the
  // end points as signed units from the origin.
  return WriteItem(s, Coord(X)) && WriteItem(s, Coord(Y1())) && WriteItem(s, Coord(X + Width)) && WriteItem(s, Coord(Y2()));
}

std::uint32_t CLineObject::RecordSize() { return kLineRecordSize; }

// The end opposite to the handle stays fixed and the pointer becomes the other one. Handles that
// aren't corners change nothing.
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
  // The handle is named anew after the pointer's side, taking it as the upper end first. With the
  // fixed end at (100,100) and the pointer at (150,130) this gives top right and 0, and the test
  // below turns it into bottom right and 1.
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

// Mirroring along one axis changes the diagonal, along both axes it gives the same one back, hence
// the XOR for each. A member mirrors about the group's middle at 0.5, a line on its own within its
// box by exchanging its ends' coordinates.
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

// The ends are named by Direction so that DragHandle finds the opposite end as the fixed one.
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

// Scales the fractions so that the absolute size stays the same in a container of another size;
// the product is formed in double before it is rounded to float.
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
  // Gives the clone its coordinates, which the base's Clone doesn't copy.
  c->ApplyRelative(newW, newH);
  return c;
}

// Shifts the fractions alone; the coordinates follow with the next ApplyRelative.
void CLineObject::MoveRelative(float dfx, float dfy) {
  RelX1 += dfx, RelX2 += dfx;
  RelY1 += dfy, RelY2 += dfy;
}

// --- Rectangle and square -------------------------------------------------------

CRectObject::CRectObject() { Kind = kRectangle; }

// A height of 0 keeps the last aspect, so a collapsed box doesn't lose its proportions.
void CRectObject::KeepAspect() {
  if (IsSquareKind()) Aspect = 1.0f;
  else if (Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
}

// Rel holds left, top, width and height in this order, the first and third as fractions of the
// container's width, the others of its height.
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
  // A square takes its height from the rounded width, since the two fractions refer to different
  // container sizes and could round to unequal sides.
  Height = IsSquareKind() ? Width : static_cast<std::uint32_t>(Round(static_cast<double>(h) * Rel[3]));
  // The aspect isn't in the file, so it is taken from the geometry when an object is read. At
  // other times it is left alone, so repeated rounding doesn't shift it.
  if (State & stBeingRead) KeepAspect();
}

void CRectObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  vgr::Box(draw_pro::RelCoord(X, offX), draw_pro::RelCoord(Y, offY), static_cast<std::int32_t>(Width),
           static_cast<std::int32_t>(Height));
}

void CRectObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  sk_cnst::ApplyAttributes(&Attributes);
  const std::int32_t x = FractionToPixels(w, offX, Rel[0], 1), y = FractionToPixels(h, offY, Rel[1], 0);
  // A size has no offset taken off, unlike a position.
  const std::int32_t pw = vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]));
  const std::int32_t ph = vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]));
  // A figure without fill is drawn as its outline whatever OutlineOn says.
  if (FillOn) vgr::BoxFill(x, y, pw, ph, OutlineOn != 0);
  else vgr::Box(x, y, pw, ph);
}

void CRectObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::int32_t x = FractionToPixels(w, offX, Rel[0], 1), y = FractionToPixels(h, offY, Rel[1], 0);
  if (State & stGroupMember) {
    PaintMemberMark(x, y);
    return;
  }
  // One unit less, so the right and bottom handles sit on the box's last unit and not past it.
  PaintBoxHandles(x, y, vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]) - 1),
                  vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]) - 1), 1);
}

bool CRectObject::Read(vstream::CStream& s, std::uint8_t format) {
  return CDrawingObject::Read(s, format) && ReadFloats(s, Rel, 4);
}

bool CRectObject::WriteFields(vstream::CStream& s) { return WriteFloats(s, Rel, 4); }

// The native record takes the fractions, the draw instrument's drawing the corner and size in
// units.
bool CRectObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (!CDrawingObject::Write(s, format)) return false;
  if (format == rfNative) return WriteFields(s);
  return WriteItem(s, Coord(X)) && WriteItem(s, Coord(Y)) && WriteItem(s, Width) && WriteItem(s, Height);
}

std::uint32_t CRectObject::RecordSize() { return kRectRecordSize; }

// A rectangle looks the same after mirroring, so on its own nothing changes. In a group its place
// moves to the other side: left 0.1 and width 0.3 become left 0.6.
void CRectObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  if (!(State & stGroupMember)) return;
  if (vertical) Rel[1] = 1 - Rel[1] - Rel[3];
  if (horizontal) Rel[0] = 1 - Rel[0] - Rel[2];
}

// Tests the four edges by the line's width, then the inside when the figure is filled. An unfilled
// rectangle can be hit at its edges alone.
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
  // The call is virtual, so it runs the clone's own version, which may need fields that a derived
  // Clone hasn't set yet.
  c->ApplyRelative(newW, newH);
  return c;
}

void CRectObject::MoveRelative(float dfx, float dfy) {
  Rel[0] += dfx;
  Rel[1] += dfy;
}

// --- Ellipse and circle ---------------------------------------------------------

CEllipseObject::CEllipseObject() { Kind = kEllipse; }

// Here Rel holds the centre and the two radii instead of corner and size. X = 90 and Width = 21 in
// a container of 200 give 0.5 and 0.05.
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

// The corner is the centre less the radius, subtracted before the rounding so that it is rounded
// once. The box gets twice the radius as its size.
void CEllipseObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  X = draw_pro::AbsCoord(Round((static_cast<double>(Rel[0]) - Rel[2]) * w), 0);
  Y = draw_pro::AbsCoord(Round((static_cast<double>(Rel[1]) - Rel[3]) * h), 0);
  Width = static_cast<std::uint32_t>(Round(2.0 * Rel[2] * w));
  Height = IsSquareKind() ? Width : static_cast<std::uint32_t>(Round(2.0 * Rel[3] * h));
  if (State & stBeingRead) KeepAspect();
}

// The centre is built from the corner and the halved size, the same halves that UpdateRelative
// uses.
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
  const std::int64_t rx = vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]));
  // 64-bit values, so that the centre less a large radius doesn't overflow. The mark of a member
  // sits at the ellipse's leftmost point.
  const std::int64_t x = cx - rx, y = cy;
  if (State & stGroupMember) {
    PaintMemberMark(x, y);
    return;
  }
  const std::int64_t ry = vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]));
  PaintBoxHandles(x, y - ry, 2 * rx, 2 * ry, 1);
}

// The native record has the rectangle's form, four fractions, so its writer serves here; the draw
// instrument's drawing wants centre and radii in units.
bool CEllipseObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (format == rfNative) return CRectObject::Write(s, format);
  if (format != rfDrawInstrument || !CDrawingObject::Write(s, format)) return false;
  return WriteItem(s, Coord(X + Half(Width))) && WriteItem(s, Coord(Y + Half(Height))) && WriteItem(s, Half(Width)) &&
         WriteItem(s, Half(Height));
}

// The centre alone is mirrored, so no size has to be taken off as for a rectangle.
void CEllipseObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  if (!(State & stGroupMember)) return;
  if (vertical) Rel[1] = 1 - Rel[1];
  if (horizontal) Rel[0] = 1 - Rel[0];
}

bool CEllipseObject::HitTest(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t lw = Attributes.LineWidth;
  const std::uint32_t t = LineTolerance(lw);
  // The box is the cheap test that drops most points before the curve is looked at.
  if (!NearRange(X, X + Width, x, lw) || !NearRange(Y, Y + Height, y, lw)) return false;
  // For a circle the distance from the middle decides: near the radius is the outline, up to the
  // radius plus the tolerance the inside.
  if (IsSquareKind()) {
    const std::uint32_t r = Half(Width);
    const std::uint32_t d = PointDistance(X + r, Y + r, x, y);
    if (OutlineDrawn() && CoordDistance(d, r) <= t) return true;
    return FillOn == 1 && d <= r + t;
  }
  const std::uint32_t rx = Half(Width), ry = Half(Height);
  const std::uint32_t cx = X + rx, cy = Y + ry;
  std::uint32_t qx = x, qy = y;
  // Takes the pointer to its place on the curve; how far it had to move tells whether the outline
  // was hit.
  draw_pro::SnapToEllipse(qx, qy, cx, cy, rx, ry);
  if (OutlineDrawn() && CoordDistance(x, qx) <= t && CoordDistance(y, qy) <= t) return true;
  // The pointer lies inside when it is between the centre and its place on the curve on both axes.
  return FillOn == 1 && NearRange(cx, qx, x, 1) && NearRange(cy, qy, y, 1);
}

// --- Arc and sector -------------------------------------------------------------

std::uint8_t Quadrant(std::uint32_t cx, std::uint32_t cy, std::uint32_t x, std::uint32_t y) {
  // 1 is lower right, 2 lower left, 3 upper right and 4 upper left, as y grows downward. Points on
  // an axis fall to the first test that fits: straight below the centre is 1, straight left 2,
  // straight above 3.
  if (x >= cx && y >= cy) return 1;
  if (x <= cx && y >= cy) return 2;
  if (x >= cx && y <= cy) return 3;
  return 4;
}

// Counter-clockwise on the screen, as vgr::Arc sweeps: lower right from
// the bottom to the right, upper right up to the top, upper left to the
// left, lower left down to the bottom.
bool QuadrantOrder(std::uint32_t cx, std::uint32_t cy, std::uint32_t ax, std::uint32_t ay, std::uint32_t bx,
                   std::uint32_t by) {
  // Tells whether b comes at or after a in the sweep within one quadrant; points of different
  // quadrants give false. In quadrant 1 the sweep runs from the bottom to the right, so x grows
  // and y falls.
  const std::uint8_t q = Quadrant(cx, cy, ax, ay);
  if (q != Quadrant(cx, cy, bx, by)) return false;
  switch (q) {
    case 1: return bx >= ax && by <= ay;
    case 2: return bx >= ax && by >= ay;
    case 3: return bx <= ax && by <= ay;
    default: return bx <= ax && by >= ay;
  }
}

namespace {
// The quadrant that follows q in the sweep: 1, 3, 4, 2, 1.
std::uint8_t NextQuadrant(std::uint8_t q) {
  // Entry 0 is filler that lets the quadrant number index the table directly.
  static constexpr std::uint8_t kNext[5] = {0, 3, 1, 4, 2};
  return kNext[q];
}
}  // namespace

CArcObject::CArcObject() { Kind = kArc; }

// A new arc starts at three quarters of the width and a quarter of the height and ends at three
// quarters of both: in a box of 100 by 100 from (75,25) to (75,75). The sweep goes over the top
// and round the left, which leaves the gap at the right.
void CArcObject::SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  CDrawingObject::SetFromPoints(x1, y1, x2, y2);
  StartX = X + ((3 * Width) >> 2);
  StartY = Y + (Height >> 2);
  EndX = StartX;
  EndY = Y + ((3 * Height) >> 2);
}

// The ends are stored as fractions of the object's own box, not of the container, so they follow
// when the box is stretched. The box has to be up to date before this runs.
void CArcObject::EndsFromFractions() {
  StartX = X + Scaled(Width, RelStartX);
  StartY = Y + Scaled(Height, RelStartY);
  EndX = X + Scaled(Width, RelEndX);
  EndY = Y + Scaled(Height, RelEndY);
}

void CArcObject::UpdateRelative(std::uint32_t w, std::uint32_t h) {
  if (Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
  const std::uint32_t cx = X + Half(Width), cy = Y + Half(Height);
  // The ends may have been dragged off the curve, so they are put back on it before their
  // fractions are taken. The differences from X and Y below are unsigned and would wrap for an end
  // left of or above the box.
  draw_pro::SnapToEllipse(StartX, StartY, cx, cy, Half(Width), Half(Height));
  draw_pro::SnapToEllipse(EndX, EndY, cx, cy, Half(Width), Half(Height));
  if (w != 0) {
    RelCX = Fraction(Coord(cx), w);
    RelRX = Fraction(Half(Width), w);
  }
  if (h != 0) {
    RelCY = Fraction(Coord(cy), h);
    RelRY = Fraction(Half(Height), h);
  }
  // A box without width keeps the old fractions, so the ends come back when it opens again.
  if (Width != 0) {
    RelStartX = Fraction(StartX - X, Width);
    RelEndX = Fraction(EndX - X, Width);
  }
  if (Height != 0) {
    RelStartY = Fraction(StartY - Y, Height);
    RelEndY = Fraction(EndY - Y, Height);
  }
}

void CArcObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  X = draw_pro::AbsCoord(Round((static_cast<double>(RelCX) - RelRX) * w), 0);
  Y = draw_pro::AbsCoord(Round((static_cast<double>(RelCY) - RelRY) * h), 0);
  Width = static_cast<std::uint32_t>(Round(2.0 * RelRX * w));
  Height = static_cast<std::uint32_t>(Round(2.0 * RelRY * h));
  // Has to follow the four lines above, as the ends are placed in the new box.
  EndsFromFractions();
  if ((State & stBeingRead) && Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
}

void CArcObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  const auto rx = static_cast<std::int32_t>(Half(Width)), ry = static_cast<std::int32_t>(Half(Height));
  const std::int32_t cx = draw_pro::RelCoord(X, offX) + rx, cy = draw_pro::RelCoord(Y, offY) + ry;
  const std::int32_t sx = draw_pro::RelCoord(StartX, offX), sy = draw_pro::RelCoord(StartY, offY);
  const std::int32_t ex = draw_pro::RelCoord(EndX, offX), ey = draw_pro::RelCoord(EndY, offY);
  if (Kind == kSector) vgr::Pie(cx, cy, rx, ry, sx, sy, ex, ey);
  else vgr::Arc(cx, cy, rx, ry, sx, sy, ex, ey);
}

void CArcObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  sk_cnst::ApplyAttributes(&Attributes);
  const std::int32_t cx = FractionToPixels(w, offX, RelCX, 1), cy = FractionToPixels(h, offY, RelCY, 0);
  const std::int32_t rx = vgr::PtToPxH(Round(static_cast<double>(w) * RelRX));
  const std::int32_t ry = vgr::PtToPxV(Round(static_cast<double>(h) * RelRY));
  // The ends come from the current box while centre and radii come from the fractions, so both
  // have to be current when an arc is painted.
  const std::int32_t sx = draw_pro::CoordToPixels(X + Scaled(Width, RelStartX), offX, 1);
  const std::int32_t sy = draw_pro::CoordToPixels(Y + Scaled(Height, RelStartY), offY, 0);
  const std::int32_t ex = draw_pro::CoordToPixels(X + Scaled(Width, RelEndX), offX, 1);
  const std::int32_t ey = draw_pro::CoordToPixels(Y + Scaled(Height, RelEndY), offY, 0);
  // An open arc has no area: its FillOn has no effect here, and the fill matters for sectors
  // alone.
  if (Kind != kSector) vgr::Arc(cx, cy, rx, ry, sx, sy, ex, ey);
  else if (FillOn) vgr::PieFill(cx, cy, rx, ry, sx, sy, ex, ey, OutlineOn != 0);
  else vgr::Pie(cx, cy, rx, ry, sx, sy, ex, ey);
}

void CArcObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::int32_t cx = FractionToPixels(w, offX, RelCX, 1), cy = FractionToPixels(h, offY, RelCY, 0);
  const std::int32_t rx = vgr::PtToPxH(Round(static_cast<double>(w) * RelRX));
  if (State & stGroupMember) {
    PaintMemberMark(std::int64_t{cx} - rx, cy);
    return;
  }
  const std::int32_t ry = vgr::PtToPxV(Round(static_cast<double>(h) * RelRY));
  PaintBoxHandles(std::int64_t{cx} - rx, std::int64_t{cy} - ry, 2 * std::int64_t{rx}, 2 * std::int64_t{ry}, 1);
  // Round marks set the two ends apart from the square handles of the box.
  vgr::CircleFill(draw_pro::CoordToPixels(X + Scaled(Width, RelStartX), offX, 1),
                  draw_pro::CoordToPixels(Y + Scaled(Height, RelStartY), offY, 0), 3, false);
  vgr::CircleFill(draw_pro::CoordToPixels(X + Scaled(Width, RelEndX), offX, 1),
                  draw_pro::CoordToPixels(Y + Scaled(Height, RelEndY), offY, 0), 3, false);
}

bool CArcObject::Read(vstream::CStream& s, std::uint8_t format) {
  float f[8];
  // Two calls, because ReadFloats takes four values at most. The fields are set after both have
  // succeeded.
  if (!CDrawingObject::Read(s, format) || !ReadFloats(s, f, 4) || !ReadFloats(s, f + 4, 4)) return false;
  RelCX = f[0], RelCY = f[1], RelRX = f[2], RelRY = f[3];
  RelStartX = f[4], RelStartY = f[5], RelEndX = f[6], RelEndY = f[7];
  return true;
}

bool CArcObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (!CDrawingObject::Write(s, format)) return false;
  if (format == rfNative) {
    const float f[8] = {RelCX, RelCY, RelRX, RelRY, RelStartX, RelStartY, RelEndX, RelEndY};
    return WriteFloats(s, f, 4) && WriteFloats(s, f + 4, 4);
  }
  // Centre, radii, start and end in units from the origin, in this order.
  return WriteItem(s, Coord(X + Half(Width))) && WriteItem(s, Coord(Y + Half(Height))) && WriteItem(s, Half(Width)) &&
         WriteItem(s, Half(Height)) && WriteItem(s, Coord(StartX)) && WriteItem(s, Coord(StartY)) &&
         WriteItem(s, Coord(EndX)) && WriteItem(s, Coord(EndY));
}

std::uint32_t CArcObject::RecordSize() { return kArcRecordSize; }

// The two own handles move an end freely, also off the curve; UpdateRelative brings it back.
void CArcObject::DragHandle(std::uint32_t x, std::uint32_t y) {
  if (Handle == hOwnFirst) {
    StartX = x, StartY = y;
  } else if (Handle == hOwnSecond) {
    EndX = x, EndY = y;
  } else {
    CDrawingObject::DragHandle(x, y);
    // The base's drag may have called Flip, which changes the ends' fractions, so the end points
    // are rebuilt afterwards.
    EndsFromFractions();
  }
}

// The ends are coordinates of their own and have to move along with the box.
void CArcObject::Move(std::uint32_t dx, std::uint32_t dy) {
  CDrawingObject::Move(dx, dy);
  StartX += dx, EndX += dx;
  StartY += dy, EndY += dy;
}

void CArcObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  // A member's centre moves to the other side of the group; the ends below are mirrored within the
  // arc's own box in either case.
  if (State & stGroupMember) {
    if (vertical) RelCY = 1 - RelCY;
    if (horizontal) RelCX = 1 - RelCX;
  }
  // The painting sweep runs in one direction, so a mirrored arc has to exchange its start and end.
  // The upper right quarter from (1, 0.5) to (0.5, 0) becomes the lower right one from (0.5, 1) to
  // (1, 0.5).
  if (vertical) {
    const float sy = RelStartY;
    RelStartY = 1 - RelEndY;
    RelEndY = 1 - sy;
    std::swap(RelStartX, RelEndX);
  }
  if (horizontal) {
    const float sx = RelStartX;
    RelStartX = 1 - RelEndX;
    RelEndX = 1 - sx;
    std::swap(RelStartY, RelEndY);
  }
}

// First finds out whether the pointer is on the full ellipse, or inside it for a filled sector,
// and then whether that place belongs to the swept part.
bool CArcObject::HitTest(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t lw = Attributes.LineWidth, t = LineTolerance(lw);
  if (!NearRange(X, X + Width, x, lw) || !NearRange(Y, Y + Height, y, lw)) return false;
  const std::uint32_t cx = X + Half(Width), cy = Y + Half(Height);
  // The two straight sides of a sector count at once, without the test of the sweep.
  if (Kind == kSector && (NearSegment(cx, cy, StartX, StartY, x, y, lw) || NearSegment(cx, cy, EndX, EndY, x, y, lw)))
    return true;
  std::uint32_t qx = x, qy = y;
  draw_pro::SnapToEllipse(qx, qy, cx, cy, Half(Width), Half(Height));
  const bool onCurve = OutlineDrawn() && CoordDistance(x, qx) <= t && CoordDistance(y, qy) <= t;
  if (!onCurve &&
      !(FillOn == 1 && Kind == kSector && NearRange(cx, qx, x, 1) && NearRange(cy, qy, y, 1)))
    return false;
  // The sweep: only the part painted from the start ray to the end ray.
  const std::uint8_t qs = Quadrant(cx, cy, StartX, StartY), qe = Quadrant(cx, cy, EndX, EndY);
  const std::uint8_t qp = Quadrant(cx, cy, x, y);
  const bool fromStart = QuadrantOrder(cx, cy, StartX, StartY, qx, qy);
  const bool fromEnd = QuadrantOrder(cx, cy, EndX, EndY, qx, qy);
  // With start and end in different quadrants, a pointer in the start's quadrant has to come after
  // the start and one in the end's quadrant before the end.
  if (qs != qe) {
    if (qp == qs) return fromStart;
    if (qp == qe) return !fromEnd;
    // Walks along the sweep from the start's quadrant. Meeting the pointer's quadrant before the
    // end's means that it is swept in full. The walk ends because the cycle passes through all
    // four quadrants.
    for (std::uint8_t q = NextQuadrant(qs);; q = NextQuadrant(q)) {
      if (q == qp) return true;
      if (q == qe) return false;
    }
  }
  // Both ends share a quadrant, so the sweep is either the short piece between them or nearly the
  // whole turn.
  const bool shortSweep = QuadrantOrder(cx, cy, StartX, StartY, EndX, EndY);
  if (qp != qs) return !shortSweep;
  // The short sweep needs the pointer after the start and before the end; the long one leaves out
  // just the gap between them, so either condition is enough.
  return shortSweep ? fromStart && !fromEnd : fromStart || !fromEnd;
}

bool CArcObject::HitHandle(std::uint32_t x, std::uint32_t y) {
  // The ends are tested before the box, so an end that lies at a box handle can still be taken
  // hold of.
  if (Near(x, StartX) && Near(y, StartY)) {
    Handle = hOwnFirst;
    return true;
  }
  if (Near(x, EndX) && Near(y, EndY)) {
    Handle = hOwnSecond;
    return true;
  }
  return CDrawingObject::HitHandle(x, y);
}

CDrawingObject* CArcObject::Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) {
  auto* c = static_cast<CArcObject*>(CDrawingObject::Clone(oldW, oldH, newW, newH));
  if (newW != 0) {
    c->RelCX = static_cast<float>(RelCX * CloneScale(oldW, newW));
    c->RelRX = static_cast<float>(RelRX * CloneScale(oldW, newW));
  }
  if (newH != 0) {
    c->RelCY = static_cast<float>(RelCY * CloneScale(oldH, newH));
    c->RelRY = static_cast<float>(RelRY * CloneScale(oldH, newH));
  }
  // Copied unchanged, as these refer to the arc's own box and not to the container.
  c->RelStartX = RelStartX, c->RelStartY = RelStartY, c->RelEndX = RelEndX, c->RelEndY = RelEndY;
  c->ApplyRelative(newW, newH);
  return c;
}

void CArcObject::MoveRelative(float dfx, float dfy) {
  RelCX += dfx;
  RelCY += dfy;
}

// --- Shadowed frame and rounded rectangle ------------------------------------------

CShadowFrameObject::CShadowFrameObject() { Kind = kShadowFrame; }

void CShadowFrameObject::SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  CDrawingObject::SetFromPoints(x1, y1, x2, y2);
  // The inner frame's distance starts as a fifth of the shorter side: 100 by 60 gives 12.
  Extra = std::min(Width, Height) / 5;
}

void CShadowFrameObject::UpdateRelative(std::uint32_t w, std::uint32_t h) {
  CRectObject::UpdateRelative(w, h);
  // A drag can leave the distance larger than the box allows; half the shorter side is where the
  // inner frame closes.
  Extra = std::min(Extra, std::min(Width, Height) / 2);
  // Stored as a fraction of the container's width alone, also for the distance from the top and
  // bottom.
  if (w != 0) RelExtra = Fraction(Extra, w);
}

void CShadowFrameObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  CRectObject::ApplyRelative(w, h);
  // Comes from the same width fraction that UpdateRelative stored; the container's height has no
  // part in it.
  Extra = Scaled(w, RelExtra);
}

void CShadowFrameObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  const std::int32_t x = draw_pro::RelCoord(X, offX), y = draw_pro::RelCoord(Y, offY);
  const auto w = static_cast<std::int32_t>(Width), h = static_cast<std::int32_t>(Height);
  const auto e = static_cast<std::int32_t>(Extra);
  vgr::Box(x, y, w, h);
  // The inner box is drawn if it has a distance and fits. Doubling in 64 bits keeps a very large
  // distance from wrapping into a small one.
  if (Extra != 0 && 2 * static_cast<std::uint64_t>(Extra) <= std::min(Width, Height))
    vgr::Box(x + e, y + e, w - 2 * e, h - 2 * e);
}

// The box and the inner distance in pixels, shared by painting and handles here and in the rounded
// rectangle. The distance goes through the horizontal conversion for both axes.
void CShadowFrameObject::DeviceBox(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h,
                                   std::int32_t& x, std::int32_t& y, std::int32_t& pw, std::int32_t& ph,
                                   std::int32_t& e) const {
  x = FractionToPixels(w, offX, Rel[0], 1);
  y = FractionToPixels(h, offY, Rel[1], 0);
  pw = vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]));
  ph = vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]));
  e = vgr::PtToPxH(Round(static_cast<double>(w) * RelExtra));
}

void CShadowFrameObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  sk_cnst::ApplyAttributes(&Attributes);
  std::int32_t x, y, pw, ph, e;
  DeviceBox(offX, offY, w, h, x, y, pw, ph, e);
  if (FillOn) vgr::ShadedFrameFill(x, y, pw, ph, e);
  else vgr::ShadedFrame(x, y, pw, ph, e);
}

void CShadowFrameObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  CRectObject::PaintHandles(offX, offY, w, h);
  if (State & stGroupMember) return;
  std::int32_t x, y, pw, ph, e;
  DeviceBox(offX, offY, w, h, x, y, pw, ph, e);
  // The handles need the size less one, as in the rectangle's, so these two results of DeviceBox
  // are replaced.
  pw = vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]) - 1);
  ph = vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]) - 1);
  // Four round marks, one in the middle of each side of the inner frame, which DragHandle knows as
  // left, right, top and bottom.
  vgr::CircleFill(x + e, y + ph / 2, 3, false);
  vgr::CircleFill(x + pw - e, y + ph / 2, 3, false);
  vgr::CircleFill(x + pw / 2, y + e, 3, false);
  vgr::CircleFill(x + pw / 2, y + ph - e, 3, false);
}

bool CShadowFrameObject::Read(vstream::CStream& s, std::uint8_t format) {
  return CRectObject::Read(s, format) && ReadFloats(s, &RelExtra, 1);
}

bool CShadowFrameObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (!CRectObject::Write(s, format)) return false;
  // The rectangle's part is out already, so this value ends the record in both formats.
  return format == rfNative ? WriteFloats(s, &RelExtra, 1) : WriteItem(s, Extra);
}

std::uint32_t CShadowFrameObject::RecordSize() { return kFrameRecordSize; }

void CShadowFrameObject::DragHandle(std::uint32_t x, std::uint32_t y) {
  // A pointer outside the side gives a difference that is negative when read as signed; it counts
  // as distance 0.
  const auto positive = [](std::uint32_t d) { return static_cast<std::int32_t>(d) < 0 ? 0u : d; };
  switch (Handle) {
    // The distance is measured from the box side that belongs to the handle. It has no upper limit
    // here; UpdateRelative sets one.
    case hOwnFirst: Extra = positive(x - X); break;
    case hOwnSecond: Extra = positive(X + Width - x); break;
    case hOwnThird: Extra = positive(y - Y); break;
    case hOwnFourth: Extra = positive(Y + Height - y); break;
    default: CDrawingObject::DragHandle(x, y);
  }
}

// The whole box counts, whether filled or not.
bool CShadowFrameObject::HitTest(std::uint32_t x, std::uint32_t y) {
  return NearRange(X, X + Width, x, 1) && NearRange(Y, Y + Height, y, 1);
}

bool CShadowFrameObject::HitHandle(std::uint32_t x, std::uint32_t y) {
  std::uint8_t h = 0;
  // The inner frame's marks are tested before the box's side handles, which they cover when the
  // distance is small, so the distance can still be pulled open from 0.
  if (Near(x, X + Half(Width))) h = Near(y, Y + Extra) ? hOwnThird : Near(y, Y + Height - Extra) ? hOwnFourth : 0;
  if (h == 0 && Near(y, Y + Half(Height)))
    h = Near(x, X + Extra) ? hOwnFirst : Near(x, X + Width - Extra) ? hOwnSecond : 0;
  if (h == 0) return CDrawingObject::HitHandle(x, y);
  Handle = h;
  return true;
}

CDrawingObject* CShadowFrameObject::Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW,
                                          std::uint32_t newH) {
  // The rectangle's Clone has already applied the fractions, but before RelExtra was set; the
  // second call below gives the distance its right value.
  auto* c = static_cast<CShadowFrameObject*>(CRectObject::Clone(oldW, oldH, newW, newH));
  if (newW != 0) c->RelExtra = static_cast<float>(RelExtra * CloneScale(oldW, newW));
  c->ApplyRelative(newW, newH);
  return c;
}

// Extra and RelExtra serve as the corner radius here, so reading, writing, the record size, the
// fractions and cloning work unchanged through the shadowed frame's methods.
CRoundRectObject::CRoundRectObject() { Kind = kRoundRect; }

void CRoundRectObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  const std::int32_t x = draw_pro::RelCoord(X, offX), y = draw_pro::RelCoord(Y, offY);
  const auto w = static_cast<std::int32_t>(Width), h = static_cast<std::int32_t>(Height);
  // The radius is limited for drawing, as a drag may have left it larger than half the shorter
  // side until UpdateRelative cuts it.
  if (Extra != 0) vgr::RoundedBox(x, y, w, h, static_cast<std::int32_t>(std::min(Extra, std::min(Width, Height) / 2)));
  else vgr::Box(x, y, w, h);
}

void CRoundRectObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  sk_cnst::ApplyAttributes(&Attributes);
  std::int32_t x, y, pw, ph, r;
  DeviceBox(offX, offY, w, h, x, y, pw, ph, r);
  // A radius that comes to less than a pixel is painted as a plain rectangle.
  if (r < 1) {
    if (FillOn) vgr::BoxFill(x, y, pw, ph, OutlineOn != 0);
    else vgr::Box(x, y, pw, ph);
  } else if (FillOn) {
    vgr::RoundedBoxFill(x, y, pw, ph, r, OutlineOn != 0);
  } else {
    vgr::RoundedBox(x, y, pw, ph, r);
  }
}

void CRoundRectObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  CRectObject::PaintHandles(offX, offY, w, h);
  if (State & stGroupMember) return;
  std::int32_t x, y, pw, ph, r;
  DeviceBox(offX, offY, w, h, x, y, pw, ph, r);
  pw = vgr::PtToPxH(Round(static_cast<double>(w) * Rel[2]) - 1);
  ph = vgr::PtToPxV(Round(static_cast<double>(h) * Rel[3]) - 1);
  // The one own handle sits on the bottom edge where the lower right corner starts to bend.
  vgr::CircleFill(x + pw - r, y + ph, 3, false);
}

void CRoundRectObject::DragHandle(std::uint32_t x, std::uint32_t y) {
  if (Handle != hOwnFirst) {
    CDrawingObject::DragHandle(x, y);
    return;
  }
  // The radius is the pointer's distance from the right side; a pointer beyond that side gives 0.
  const auto d = static_cast<std::int32_t>(X + Width - x);
  Extra = d < 0 ? 0u : static_cast<std::uint32_t>(d);
}

bool CRoundRectObject::HitTest(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t lw = Attributes.LineWidth, t = LineTolerance(lw), r = Extra;
  if (!NearRange(X, X + Width, x, lw) || !NearRange(Y, Y + Height, y, lw)) return false;
  // The centres of the four corner circles lie the radius inside the box; between them run the
  // straight parts of the edges.
  const std::uint32_t l = X + r, rt = X + Width - r, tp = Y + r, bt = Y + Height - r;
  const std::uint32_t kx[4] = {l, rt, l, rt}, ky[4] = {tp, tp, bt, bt};
  if (OutlineDrawn()) {
    if (NearSegment(l, Y, rt, Y, x, y, lw) || NearSegment(l, Y + Height, rt, Y + Height, x, y, lw) ||
        NearSegment(X, tp, X, bt, x, y, lw) || NearSegment(X + Width, tp, X + Width, bt, x, y, lw))
      return true;
    for (int i = 0; i < 4; ++i)
      if (CoordDistance(PointDistance(kx[i], ky[i], x, y), r) <= t) return true;
  }
  if (FillOn != 1) return false;
  // The box was tested above, so lying in the middle column or the middle row is enough. What
  // remains are the four corner squares, where the distance to the corner's centre decides.
  if (NearRange(l, rt, x, 1) || NearRange(tp, bt, y, 1)) return true;
  for (int i = 0; i < 4; ++i)
    if (PointDistance(kx[i], ky[i], x, y) <= r + 3) return true;
  return false;
}

bool CRoundRectObject::HitHandle(std::uint32_t x, std::uint32_t y) {
  if (Near(x, X + Width - Extra) && Near(y, Y + Height)) {
    Handle = hOwnFirst;
    return true;
  }
  return CDrawingObject::HitHandle(x, y);
}

// --- Point lists: polyline, irregular polygon, regular n-gon ------------------------

CPointListObject::CPointListObject() { Kind = kPolygon; }

// A closed figure has an edge from its last point to its first and can be filled.
bool CPointListObject::Closed() const { return Kind != kPolyline && Kind != kBezier; }

bool CPointListObject::AppendPoint(std::uint32_t x, std::uint32_t y) {
  if (PointCount >= kMaxPoints) return false;
  // Drops entries beyond PointCount, so the new point goes exactly behind the last valid one.
  Points.resize(PointCount);
  Points.push_back({x, y});
  ++PointCount;
  // Handle counts points from 1, with 0 for none, so this makes the new point the current one.
  Handle = PointCount;
  return true;
}

// The width is the plain distance between the outermost points, without the extra unit of
// SetFromPoints. An empty list leaves the corner at kNoCorner.
void CPointListObject::BoxFromPoints() {
  X = Y = kNoCorner;
  Width = Height = 0;
  // Two passes, as the sizes in the second need the final minimum from the first.
  for (const TPoint& p : Points) X = std::min(X, p.x), Y = std::min(Y, p.y);
  for (const TPoint& p : Points) Width = std::max(Width, p.x - X), Height = std::max(Height, p.y - Y);
}

// Places the other corners from the first one and the centre, which is X + Radius and Y + Radius.
// With the centre at (0,0), the first corner at (0,-10) and four corners, sign is -1 and the next
// ones are (-10,0) and (0,10).
void CPointListObject::BuildRegularPolygon() {
  if (Points.empty() || PointCount == 0) return;
  Points.resize(PointCount);
  const double r = Radius;
  const double vx = Coord(Points[0].x), vy = Coord(Points[0].y);
  const double cx = Coord(X + Radius), cy = Coord(Y + Radius);
  // The angle is measured from the vertical axis. A first corner level with the centre would
  // divide by 0 and gets a quarter turn to its side instead.
  double theta0;
  if (vy != cy) theta0 = std::atan((vx - cx) / (vy - cy));
  else theta0 = vx > cx ? std::numbers::pi / 2 : -std::numbers::pi / 2;
  // atan covers half a turn, so it can't tell a corner from the one opposite; the sign puts the
  // corners on the side where the first one is.
  const std::int32_t sign = vy >= cy ? 1 : -1;
  // Starts at 1: the first corner stays exactly where it was put.
  for (std::uint32_t k = 1; k < PointCount; ++k) {
    const double theta = theta0 + 2 * std::numbers::pi * k / PointCount;
    const std::int32_t ox = Round(r * std::sin(theta)), oy = Round(r * std::cos(theta));
    // Places wrap modulo 2^32, as the biased coordinates do, also where a
    // vertex lies past an end of the range.
    const auto place = [sign](double c, std::int32_t offset) {
      const std::int64_t v = static_cast<std::int64_t>(c) + std::int64_t{sign} * offset;
      return draw_pro::AbsCoord(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)), 0);
    };
    Points[k] = {place(cx, ox), place(cy, oy)};
  }
}

void CPointListObject::SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  // For an n-gon (x2, y2) is the centre and (x1, y1) the first corner, so the drag sets size and
  // rotation together.
  if (Kind == kNgon) {
    const double dx = static_cast<double>(x1) - x2, dy = static_cast<double>(y1) - y2;
    Radius = static_cast<std::uint32_t>(std::trunc(std::sqrt(dx * dx + dy * dy) + 0.5));
    Width = Height = 2 * Radius;
    X = x2 - Radius;
    Y = y2 - Radius;
    Points.resize(PointCount);
    if (Points.empty()) return;
    Points[0] = {x1, y1};
    BuildRegularPolygon();
    return;
  }
  // Other lists move their last point with the pointer while the points are being set; the second
  // point of the call isn't used.
  if (PointCount == 0 || Points.size() < PointCount) return;
  Points[PointCount - 1] = {x1, y1};
  if (Kind == kPolygon && PointCount < 3) return;
  BoxFromPoints();
}

void CPointListObject::UpdateRelative(std::uint32_t w, std::uint32_t h) {
  if (Points.empty()) return;
  if (Kind == kNgon) {
    // The corners are computed afresh before their fractions are taken, so these match the present
    // radius and point count.
    BuildRegularPolygon();
    if (w != 0) {
      // The radius is a fraction of the width alone, which keeps the figure's single radius
      // single.
      RelRadius = Fraction(Radius, w);
      RelCentreX = Fraction(Coord(X + Radius), w);
    }
    if (h != 0) RelCentreY = Fraction(Coord(Y + Radius), h);
  }
  if (PointCount == 0) return;
  RelPoints.resize(PointCount);
  for (std::uint32_t i = 0; i < PointCount; ++i) {
    if (w != 0) RelPoints[i].x = Fraction(Coord(Points[i].x), w);
    if (h != 0) RelPoints[i].y = Fraction(Coord(Points[i].y), h);
  }
}

void CPointListObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  // Without a fraction for each point there is nothing to place, and the coordinates stay as they
  // are.
  if (PointCount == 0 || RelPoints.size() < PointCount) return;
  Points.resize(PointCount);
  if (Kind == kNgon) {
    // The n-gon's box is that of its circle about the centre; the other lists take theirs from the
    // points once these are placed.
    Radius = Scaled(w, RelRadius);
    X = Biased(w, RelCentreX) - Radius;
    Y = Biased(h, RelCentreY) - Radius;
    Width = Height = 2 * Radius;
  }
  for (std::uint32_t i = 0; i < PointCount; ++i) Points[i] = {Biased(w, RelPoints[i].x), Biased(h, RelPoints[i].y)};
  if (Kind != kNgon) BoxFromPoints();
}

// Draws the complete figure for members and n-gons, but otherwise just the edges that meet at the
// current point, which are the ones that change in a drag.
void CPointListObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  const std::uint32_t n = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(Points.size()));
  if (n == 0) return;
  const auto line = [&](std::uint32_t a, std::uint32_t b) {
    vgr::Line(draw_pro::RelCoord(Points[a].x, offX), draw_pro::RelCoord(Points[a].y, offY),
              draw_pro::RelCoord(Points[b].x, offX), draw_pro::RelCoord(Points[b].y, offY));
  };
  if ((State & stWholeOutline) || Kind == kNgon) {
    for (std::uint32_t i = 1; i < n; ++i) line(i - 1, i);
    if (Closed() && n > 2) line(n - 1, 0);
    return;
  }
  // With four points in a closed list, handle 3 draws the edges 2-3 and 3-4, and handle 1 draws
  // 4-1 and 1-2. The closing edge needs at least three points, as with two it would cover the
  // first edge.
  const std::uint32_t k = Handle;
  if (k == 0 || k > n) return;
  if (k == 1 && Kind == kPolygon && n > 2) line(n - 1, 0);
  if (k > 1) line(k - 2, k - 1);
  if (k == n && Closed() && n > 2) line(k - 1, 0);
  if (k < n) line(k - 1, k);
}

void CPointListObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  sk_cnst::ApplyAttributes(&Attributes);
  // Painting uses the fractions, so it stops at the shorter of the count and the list.
  const std::uint32_t n = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(RelPoints.size()));
  if (n == 0) return;
  // Room for the closing point of an outline.
  std::vector<std::int32_t> dx(n + 1), dy(n + 1);
  for (std::uint32_t i = 0; i < n; ++i) {
    dx[i] = FractionToPixels(w, offX, RelPoints[i].x, 1);
    dy[i] = FractionToPixels(h, offY, RelPoints[i].y, 0);
  }
  if (Closed() && FillOn) {
    vgr::PolygonFill(n, 0, dx.data(), 0, dy.data(), OutlineOn != 0);
    return;
  }
  std::uint32_t count = n;
  // A closed outline repeats its first point at the end, as the line call doesn't close by itself.
  if (Closed()) dx[n] = dx[0], dy[n] = dy[0], ++count;
  vgr::PolyLine(count, dx.data(), dy.data());
}

void CPointListObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::uint32_t n = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(RelPoints.size()));
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::int32_t x = FractionToPixels(w, offX, RelPoints[i].x, 1), y = FractionToPixels(h, offY, RelPoints[i].y, 0);
    if (State & stGroupMember) {
      PaintMemberMark(x, y);
      // One mark at the first point stands for the whole member.
      return;
    }
    vgr::Rectangle(x - 3, y - 3, 7, 7);
  }
}

bool CPointListObject::Read(vstream::CStream& s, std::uint8_t format) {
  if (!CDrawingObject::Read(s, format)) return false;
  std::uint8_t b[2] = {};
  // The older record has two bytes for the count, of which the first is taken.
  if (!ReadExact(s, b, format == rfOlder ? 2 : 1)) return false;
  PointCount = b[0];
  RelPoints.assign(PointCount, TRelPoint{0, 0});
  // The coordinates are zeros of the right number until ApplyRelative fills them in.
  Points.assign(PointCount, TPoint{0, 0});
  for (TRelPoint& p : RelPoints) {
    float f[2];
    if (!ReadFloats(s, f, 2)) return false;
    p = {f[0], f[1]};
  }
  // An n-gon's record goes on with centre and radius.
  if (Kind != kNgon) return true;
  float f[3];
  if (!ReadFloats(s, f, 3)) return false;
  RelCentreX = f[0], RelCentreY = f[1], RelRadius = f[2];
  return true;
}

bool CPointListObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (!CDrawingObject::Write(s, format)) return false;
  const std::uint32_t n = PointCount;
  if (format == rfNative) {
    // The count must match the points that follow, so a list that is too short is refused before
    // the count goes out.
    if (RelPoints.size() < n || !WriteU8(s, PointCount)) return false;
    for (std::uint32_t i = 0; i < n; ++i)
      if (!WriteFloats(s, &RelPoints[i].x, 1) || !WriteFloats(s, &RelPoints[i].y, 1)) return false;
    if (Kind != kNgon) return true;
    const float f[3] = {RelCentreX, RelCentreY, RelRadius};
    return WriteFloats(s, f, 3);
  }
  // The draw instrument's drawing has a 32-bit count and positions in units; the n-gon's centre
  // and radius aren't part of it.
  if (Points.size() < n || !WriteU32(s, n)) return false;
  for (std::uint32_t i = 0; i < n; ++i)
    if (!WriteItem(s, Coord(Points[i].x)) || !WriteItem(s, Coord(Points[i].y))) return false;
  return true;
}

std::uint32_t CPointListObject::RecordSize() {
  // One byte for the count, 8 for each point, and 12 for an n-gon's centre and radius.
  return kCommonRecordSize + 1 + 8 * PointCount + (Kind == kNgon ? 12 : 0);
}

void CPointListObject::DragHandle(std::uint32_t x, std::uint32_t y) {
  if (Kind == kNgon) {
    if (Points.empty()) return;
    // Whichever corner was taken, the centre stays and the first corner goes to the pointer; the
    // radius and the others follow from it.
    const std::uint32_t cx = X + Radius, cy = Y + Radius;
    Points[0] = {x, y};
    Radius = PointDistance(cx, cy, x, y);
    Width = Height = 2 * Radius;
    X = cx - Radius;
    Y = cy - Radius;
    BuildRegularPolygon();
    return;
  }
  if (Handle == 0 || Handle > Points.size()) return;
  Points[Handle - 1] = {x, y};
  // One point can change both the corner and the size of the box, so all points are gone through
  // again.
  BoxFromPoints();
}

void CPointListObject::Move(std::uint32_t dx, std::uint32_t dy) {
  CDrawingObject::Move(dx, dy);
  for (TPoint& p : Points) p.x += dx, p.y += dy;
}

void CPointListObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  if (RelPoints.empty()) return;
  const bool member = (State & stGroupMember) != 0;
  // A value p becomes sum - p. On its own the figure mirrors about its middle: 0.2, 0.5 and 0.6
  // have the sum 0.8 and become 0.6, 0.3 and 0.2. In a group the sum is 1, which mirrors about the
  // group's middle.
  const auto mirror = [&](float TRelPoint::*axis) {
    float lo = RelPoints[0].*axis, hi = lo;
    for (const TRelPoint& p : RelPoints) lo = std::min(lo, p.*axis), hi = std::max(hi, p.*axis);
    const float sum = member ? 1.0f : lo + hi;
    for (TRelPoint& p : RelPoints) p.*axis = sum - p.*axis;
  };
  if (vertical) mirror(&TRelPoint::y);
  if (horizontal) mirror(&TRelPoint::x);
}

// Collects the places where the edges cross the height y, sorts them and looks for the pointer
// between the first and second, third and fourth, and so on. The square (0,0) to (10,10) at y = 5
// gives 0 and 10. The list mustn't be empty; HitTest sees to that.
bool CPointListObject::PointInPolygon(std::uint32_t x, std::uint32_t y) const {
  const std::uint32_t n = PointCount;
  std::vector<std::uint32_t> cuts;
  cuts.reserve(n);
  const auto edge = [&](const TPoint& a, const TPoint& b) {
    if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) return;
    // A level edge has no single crossing and would divide by 0 below; it adds its right end.
    if (a.y == b.y) {
      cuts.push_back(std::max(a.x, b.x));
      return;
    }
    // Signed differences, as an edge can run up or to the left.
    const double dy = static_cast<std::int32_t>(y - a.y), dxe = static_cast<std::int32_t>(b.x - a.x);
    const double dye = static_cast<std::int32_t>(b.y - a.y);
    cuts.push_back(a.x + static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(dy * dxe / dye + 0.5))));
  };
  edge(Points[n - 1], Points[0]);
  for (std::uint32_t i = 0; i + 1 < n; ++i) edge(Points[i], Points[i + 1]);
  std::sort(cuts.begin(), cuts.end());
  for (std::size_t i = 0; i + 1 < cuts.size(); i += 2)
    if (NearRange(cuts[i], cuts[i + 1], x, 1)) return true;
  return false;
}

bool CPointListObject::HitTest(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t lw = Attributes.LineWidth, n = PointCount;
  // The lines below index Points up to n - 1, so a list that isn't filled yet can't be hit.
  if (n == 0 || Points.size() < n) return false;
  if (!NearRange(X, X + Width, x, lw) || !NearRange(Y, Y + Height, y, lw)) return false;
  for (std::uint32_t i = 1; i < n; ++i)
    if (NearSegment(Points[i - 1].x, Points[i - 1].y, Points[i].x, Points[i].y, x, y, lw)) return true;
  if (!Closed()) return false;
  if (NearSegment(Points[0].x, Points[0].y, Points[n - 1].x, Points[n - 1].y, x, y, lw)) return true;
  return FillOn == 1 && PointInPolygon(x, y);
}

bool CPointListObject::HitHandle(std::uint32_t x, std::uint32_t y) {
  for (std::uint32_t i = 0; i < Points.size() && i < PointCount; ++i)
    if (Near(x, Points[i].x) && Near(y, Points[i].y)) {
      // One more than the index, as 0 stands for no handle.
      Handle = static_cast<std::uint8_t>(i + 1);
      return true;
    }
  return false;
}

CDrawingObject* CPointListObject::Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW,
                                        std::uint32_t newH) {
  auto* c = static_cast<CPointListObject*>(CDrawingObject::Clone(oldW, oldH, newW, newH));
  const double sx = CloneScale(oldW, newW), sy = CloneScale(oldH, newH);
  c->PointCount = PointCount;
  c->RelPoints.resize(RelPoints.size());
  for (std::size_t i = 0; i < RelPoints.size(); ++i)
    c->RelPoints[i] = {static_cast<float>(sx * RelPoints[i].x), static_cast<float>(sy * RelPoints[i].y)};
  // Keeps the clone's list at the same length; ApplyRelative below replaces the coordinates.
  c->Points = Points;
  c->RelCentreX = static_cast<float>(sx * RelCentreX);
  c->RelCentreY = static_cast<float>(sy * RelCentreY);
  // Uses the horizontal factor, as the radius is a fraction of the width.
  c->RelRadius = static_cast<float>(sx * RelRadius);
  c->Radius = Radius;
  c->ApplyRelative(newW, newH);
  return c;
}

void CPointListObject::MoveRelative(float dfx, float dfy) {
  for (TRelPoint& p : RelPoints) p.x += dfx, p.y += dfy;
  // The centre has fractions of its own, which have to move with the corners or the next
  // ApplyRelative would put the box elsewhere.
  if (Kind == kNgon) RelCentreX += dfx, RelCentreY += dfy;
}

void CPointListObject::DeletePoint(std::uint32_t i) {
  const std::uint32_t n = PointCount;
  // An open list keeps at least two points and a closed one at least three; a request below that
  // changes nothing.
  if (i >= n || RelPoints.size() < n || n <= 2 || (Closed() && n <= 3)) return;
  RelPoints.resize(n);
  RelPoints.erase(RelPoints.begin() + i);
  PointCount = static_cast<std::uint8_t>(n - 1);
  // Just the length is adjusted here: the fractions are what was edited, and ApplyRelative has to
  // bring the coordinates into line.
  Points.resize(PointCount);
  if (Handle > PointCount) Handle = PointCount;
}

// An open list needs two points to have a segment that can be split; a closed one can split its
// closing edge too.
bool CPointListObject::CanInsertPoint() const {
  const std::uint32_t n = PointCount, k = Handle;
  return n < kMaxPoints && k >= 1 && k <= n && RelPoints.size() >= n && (Closed() || n >= 2);
}

bool CPointListObject::InsertPoint() {
  if (!CanInsertPoint()) return false;
  const std::uint32_t n = PointCount;
  std::uint32_t k = Handle;
  // The last point of an open list has no edge after it, so the last segment is split instead.
  if (!Closed() && k == n) Handle = static_cast<std::uint8_t>(k = n - 1);
  RelPoints.resize(n);
  // For the last point of a closed list the neighbour is the first one, and the new point goes to
  // the end.
  const TRelPoint a = RelPoints[k - 1], b = RelPoints[k == n ? 0 : k];
  // The new point is the middle of the edge and follows the current point, on which Handle stays.
  RelPoints.insert(RelPoints.begin() + k, TRelPoint{(a.x + b.x) / 2, (a.y + b.y) / 2});
  PointCount = static_cast<std::uint8_t>(n + 1);
  Points.resize(PointCount);
  return true;
}

// --- Bezier curve ---------------------------------------------------------------

namespace {
using TPoint = CPointListObject::TPoint;

// Takes signed distances from the origin and gives the biased point.
TPoint Unbiased(std::int64_t x, std::int64_t y) {
  return {draw_pro::AbsCoord(static_cast<std::int32_t>(x), 0), draw_pro::AbsCoord(static_cast<std::int32_t>(y), 0)};
}

// The control points before and after the inner anchor b, from its
// neighbours a and c: on the tangent at b parallel to the chord a-c.
void AutoControlPoints(TPoint a, TPoint b, TPoint c, TPoint& before, TPoint& after) {
  const std::int64_t ax = Coord(a.x), ay = Coord(a.y), bx = Coord(b.x), by = Coord(b.y);
  const std::int64_t cx = Coord(c.x), cy = Coord(c.y);
  // A vertical chord has no slope. The control points then lie straight above and below the
  // anchor, at the heights of its neighbours.
  if (ax == cx) {
    before = Unbiased(bx, ay);
    after = Unbiased(bx, cy);
    return;
  }
  // s is the slope of the chord, and y = s * x + t the tangent through b.
  const double s = static_cast<double>(cy - ay) / static_cast<double>(cx - ax);
  const double t = by - bx * s;
  const std::int64_t mx = (ax + cx) / 2, my = (ay + cy) / 2;
  // q is the slope from the chord's middle to b. With b straight above or below the middle it
  // doesn't exist, and setting it to s leads into the plain case below.
  const double q = bx == mx ? s : static_cast<double>(by - my) / static_cast<double>(bx - mx);
  if (bx == mx || q == s) {
    // The control points stay at the anchor's height, under or over its neighbours.
    before = Unbiased(ax, by);
    after = Unbiased(cx, by);
    return;
  }
  // Goes from a neighbour with slope q to the tangent and stops halfway between there and the
  // anchor. With a = (0,0), b = (6,10) and c = (20,0), s is 0 and q is -2.5; a meets the tangent
  // at (-4,10) and gives (1,10), c meets it at (16,10) and gives (11,10).
  const auto toward = [&](std::int64_t px, std::int64_t py) {
    const double d = py - px * q;
    const std::int64_t xx = Round((d - t) / (s - q));
    const std::int64_t xy = Round(xx * q + d);
    return Unbiased((xx + bx) / 2, (xy + by) / 2);
  };
  before = toward(ax, ay);
  after = toward(cx, cy);
}

// A point of the segment at step k of 32, in the wrapping 16-bit arithmetic
// of drawings whose coordinates from the origin lie within 0 .. 65535.
std::uint32_t BezierSample(std::uint32_t p0, std::uint32_t p1, std::uint32_t p2, std::uint32_t p3, std::uint32_t k) {
  // The four weights add up to 32^3 = 32768; doubled that is 65536, so the upper half of v is the
  // weighted mean. At k = 0 it is p0 itself.
  const std::uint32_t a = 32 - k;
  const std::uint32_t v = (p0 * a * a * a + 3 * p1 * a * a * k + 3 * p2 * a * k * k + p3 * k * k * k) * 2;
  return (v >> 16) & 0xFFFF;
}
}  // namespace

CBezierObject::CBezierObject() { Kind = kBezier; }

// BuildBezier turns n anchors into 3n - 2 points, so while anchors are being collected their
// number has a lower limit than that of a plain list.
bool CBezierObject::AppendPoint(std::uint32_t x, std::uint32_t y) {
  // Every clicked point becomes an anchor with two control points.
  if (Collecting && PointCount >= kMaxAnchors) return false;
  return CPointListObject::AppendPoint(x, y);
}

// Changes the clicked points into a curve: anchors at 0, 3, 6 and so on, with two control points
// between neighbours. Four clicks give ten points.
void CBezierObject::BuildBezier() {
  const std::uint32_t n = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(Points.size()));
  AnchorFlags.assign(n, afDefault);
  // Marks the list as converted; a second run would take the control points for anchors.
  Collecting = 0;
  if (n <= 1) return;
  const std::uint32_t m = 3 * n - 2;
  std::vector<TPoint> pts(m);
  for (std::uint32_t i = 0; i < n; ++i) pts[3 * i] = Points[i];
  // Inner anchors have a neighbour on both sides, from which their control points follow.
  for (std::uint32_t i = 1; i + 1 < n; ++i)
    AutoControlPoints(pts[3 * i - 3], pts[3 * i], pts[3 * i + 3], pts[3 * i - 1], pts[3 * i + 1]);
  // The ends have one neighbour, so their control points start on the anchors themselves.
  pts[1] = pts[0];
  pts[m - 2] = pts[m - 1];
  Points = std::move(pts);
  PointCount = static_cast<std::uint8_t>(m);
  BoxFromPoints();
}

std::int32_t CBezierObject::CurrentAnchor() const {
  // Handles count from 1, so 3, 4 and 5 are the point before anchor 1, the anchor itself and the
  // point after it; division by 3 gives its number.
  const std::uint32_t a = Handle / 3u;
  if (a + 1 >= PointCount || a >= AnchorFlags.size()) return -1;
  return static_cast<std::int32_t>(a);
}

void CBezierObject::ToggleSymmetric() {
  if (const std::int32_t a = CurrentAnchor(); a >= 0) AnchorFlags[a] ^= afSymmetric;
}
void CBezierObject::ToggleBroken() {
  // A broken anchor lets its two control points point in different directions.
  if (const std::int32_t a = CurrentAnchor(); a >= 0) AnchorFlags[a] ^= afBroken;
}
bool CBezierObject::IsSymmetric() const {
  const std::int32_t a = CurrentAnchor();
  return a >= 0 && (AnchorFlags[a] & afSymmetric) != 0;
}
bool CBezierObject::IsContinuous() const {
  const std::int32_t a = CurrentAnchor();
  return a >= 0 && (AnchorFlags[a] & afBroken) == 0;
}

void CBezierObject::UpdateRelative(std::uint32_t w, std::uint32_t h) {
  // The first update after the clicks finishes the curve, before fractions are taken for the
  // points.
  if (Collecting) BuildBezier();
  CPointListObject::UpdateRelative(w, h);
}

void CBezierObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  const std::uint32_t m = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(Points.size()));
  // Until the curve is built the clicked points are shown as a polyline.
  if (Collecting) {
    CPointListObject::DrawOutline(offX, offY);
    return;
  }
  // A complete curve has three points for each segment and one more; other counts can't be split
  // into segments.
  if (m % 3 != 1) return;
  const auto px = [&](std::uint32_t i) { return draw_pro::RelCoord(Points[i].x, offX); };
  const auto py = [&](std::uint32_t i) { return draw_pro::RelCoord(Points[i].y, offY); };
  // Neighbouring segments share an anchor, hence steps of 3. The lines show which anchor a control
  // point belongs to.
  for (std::uint32_t i = 0; i + 3 < m; i += 3) {
    vgr::Bezier(px(i), py(i), px(i + 1), py(i + 1), px(i + 2), py(i + 2), px(i + 3), py(i + 3));
    vgr::Line(px(i), py(i), px(i + 1), py(i + 1));
    vgr::Line(px(i + 3), py(i + 3), px(i + 2), py(i + 2));
  }
}

// Hands the points on as they are, anchors and control points together; a curve has no fill.
void CBezierObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  sk_cnst::ApplyAttributes(&Attributes);
  const std::uint32_t m = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(RelPoints.size()));
  if (m == 0) return;
  std::vector<std::int32_t> dx(m), dy(m);
  for (std::uint32_t i = 0; i < m; ++i) {
    dx[i] = FractionToPixels(w, offX, RelPoints[i].x, 1);
    dy[i] = FractionToPixels(h, offY, RelPoints[i].y, 0);
  }
  vgr::PolyBezier(m, 0, dx.data(), 0, dy.data());
}

void CBezierObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::uint32_t m = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(RelPoints.size()));
  if (m == 0) return;
  const auto px = [&](std::uint32_t i) { return FractionToPixels(w, offX, RelPoints[i].x, 1); };
  const auto py = [&](std::uint32_t i) { return FractionToPixels(h, offY, RelPoints[i].y, 0); };
  if (State & stGroupMember) {
    PaintMemberMark(px(0), py(0));
    return;
  }
  // Anchors get square marks; their control points get round ones, tied to the anchor by a line.
  for (std::uint32_t j = 0; j < m; j += 3) {
    vgr::Rectangle(px(j) - 3, py(j) - 3, 7, 7);
    vgr::SetGCInkStyle(vgr::isDot);
    for (std::uint32_t c : {j - 1, j + 1}) {
      // At the first anchor j - 1 wraps round and has no point, and the last one has none after
      // it.
      if ((c == j - 1 && j == 0) || c >= m) continue;
      vgr::CircleFill(px(c), py(c), 3, false);
      vgr::Line(px(j), py(j), px(c), py(c));
    }
  }
}

bool CBezierObject::Read(vstream::CStream& s, std::uint8_t format) {
  // A stored curve already has its control points, so it mustn't be built again.
  Collecting = 0;
  if (!CPointListObject::Read(s, format)) return false;
  // One flag byte for each anchor: ten points have 10 / 3 + 1 = 4.
  AnchorFlags.assign(PointCount / 3u + 1, afDefault);
  return ReadExact(s, AnchorFlags.data(), static_cast<std::uint32_t>(AnchorFlags.size()));
}

bool CBezierObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (format != rfNative || !CPointListObject::Write(s, format)) return false;
  // The reader works out the number of flags from the point count, so exactly that many have to go
  // out.
  AnchorFlags.resize(PointCount / 3u + 1, afDefault);
  return WriteBytes(s, AnchorFlags.data(), static_cast<std::uint32_t>(AnchorFlags.size()));
}

std::uint32_t CBezierObject::RecordSize() { return CPointListObject::RecordSize() + PointCount / 3u + 1; }

void CBezierObject::DragHandle(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t m = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(Points.size()));
  const std::uint32_t k = Handle;
  if (k == 0 || k > m) return;
  const std::uint32_t p = k - 1;
  // Moving an anchor takes its control points along by the same distance, which keeps the curve's
  // shape around it. The first and the last anchor have one of them.
  if (p % 3 == 0) {
    const std::uint32_t dx = x - Points[p].x, dy = y - Points[p].y;
    if (k > 1) Points[p - 1].x += dx, Points[p - 1].y += dy;
    if (k < m) Points[p + 1].x += dx, Points[p + 1].y += dy;
    Points[p] = {x, y};
  } else {
    Points[p] = {x, y};
    // The anchor number of a control point: points 2 and 4 are handles 3 and 5, both giving 1.
    const std::uint32_t a = k / 3;
    const std::uint8_t f = a < AnchorFlags.size() ? AnchorFlags[a] : std::uint8_t(afDefault);
    // The control points next to the curve's two ends have no partner across the anchor, so they
    // move alone.
    if (k >= 3 && k < m - 1 && f != afBroken) {
      // The partner lies on the other side of the anchor: for point 2 it is 4, and the anchor 3 is
      // halfway between the two indices.
      const std::uint32_t o = p % 3 == 2 ? p + 2 : p - 2, c = (p + o) / 2;
      const TPoint centre = Points[c];
      // Symmetric puts the partner at the dragged point's distance from the anchor, keeping its
      // direction.
      if (f & afSymmetric) {
        const std::uint32_t r1 = PointDistance(centre.x, centre.y, x, y);
        draw_pro::SnapToEllipse(Points[o].x, Points[o].y, centre.x, centre.y, r1, r1);
      }
      // An unbroken anchor keeps both points on one straight line: the partner is set opposite the
      // dragged point and then brought back to the distance it had. This comes second, so that it
      // keeps the distance set by the symmetric step.
      if (!(f & afBroken)) {
        const std::uint32_t r2 = PointDistance(centre.x, centre.y, Points[o].x, Points[o].y);
        Points[o] = {2 * centre.x - x, 2 * centre.y - y};
        draw_pro::SnapToEllipse(Points[o].x, Points[o].y, centre.x, centre.y, r2, r2);
      }
    }
  }
  BoxFromPoints();
}

bool CBezierObject::HitTest(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t m = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(Points.size()));
  const std::uint32_t lw = Attributes.LineWidth;
  if (m == 0 || m % 3 != 1 || !NearRange(X, X + Width, x, lw) || !NearRange(Y, Y + Height, y, lw)) return false;
  // BezierSample works on distances from the origin, so the pointer and the points are all
  // converted before they are compared.
  const auto rx = static_cast<std::uint32_t>(Coord(x)), ry = static_cast<std::uint32_t>(Coord(y));
  for (std::uint32_t i = 0; i + 3 < m; i += 3) {
    std::uint32_t u[4], v[4];
    for (std::uint32_t j = 0; j < 4; ++j)
      u[j] = static_cast<std::uint32_t>(Coord(Points[i + j].x)), v[j] = static_cast<std::uint32_t>(Coord(Points[i + j].y));
    std::uint32_t lx = u[0], ly = v[0];
    // Follows the curve as 32 short lines. The first sample is the start itself, which NearSegment
    // tests as a point.
    for (std::uint32_t k = 0; k <= 32; ++k) {
      const std::uint32_t bx = BezierSample(u[0], u[1], u[2], u[3], k), by = BezierSample(v[0], v[1], v[2], v[3], k);
      if (NearSegment(lx, ly, bx, by, rx, ry, lw)) return true;
      lx = bx, ly = by;
    }
  }
  return false;
}

bool CBezierObject::HitHandle(std::uint32_t x, std::uint32_t y) {
  const std::uint32_t m = std::min<std::uint32_t>(PointCount, static_cast<std::uint32_t>(Points.size()));
  const auto near = [&](std::uint32_t i) {
    if (i >= m || !Near(x, Points[i].x) || !Near(y, Points[i].y)) return false;
    Handle = static_cast<std::uint8_t>(i + 1);
    return true;
  };
  // Control points are tested before their anchor: at a curve's ends they lie on it at first, and
  // could otherwise not be pulled out.
  for (std::uint32_t j = 0; j < m; j += 3)
    if ((j > 0 && near(j - 1)) || (j + 1 < m && near(j + 1)) || near(j)) return true;
  return false;
}

CDrawingObject* CBezierObject::Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) {
  auto* c = static_cast<CBezierObject*>(CPointListObject::Clone(oldW, oldH, newW, newH));
  c->AnchorFlags = AnchorFlags;
  // The points that were copied are taken as a finished curve, so the clone's first UpdateRelative
  // doesn't build them again.
  c->Collecting = 0;
  c->ApplyRelative(newW, newH);
  return c;
}

// Deletes an anchor together with its control points, whichever of the three is given, so the
// count stays at three for each segment and one more.
void CBezierObject::DeletePoint(std::uint32_t i) {
  const std::uint32_t m = PointCount;
  // Two anchors are the least a curve has: their deletion is refused.
  if (i >= m || RelPoints.size() < m || m <= 4) return;
  RelPoints.resize(m);
  // The anchor that the point belongs to: 5, 6 and 7 give 6.
  const std::uint32_t a = (i + 1) / 3 * 3;
  // An inner anchor goes with the points on both sides of it. At the start the first three points
  // go, at the end the last three, so that the curve again begins and ends with an anchor.
  const std::uint32_t from = a == 0 ? 0 : a == m - 1 ? m - 3 : a - 1;
  RelPoints.erase(RelPoints.begin() + from, RelPoints.begin() + from + 3);
  if (a / 3 < AnchorFlags.size()) AnchorFlags.erase(AnchorFlags.begin() + a / 3);
  PointCount = static_cast<std::uint8_t>(m - 3);
  Points.resize(PointCount);
  if (Handle > PointCount) Handle = PointCount;
}

bool CBezierObject::InsertPoint() {
  const std::uint32_t m = PointCount;
  std::uint32_t k = Handle;
  if (k == 0 || k > m || m < 4 || m + 3 > kMaxPoints || RelPoints.size() < m) return false;
  // The last anchor has no segment after it, so the one before it is split.
  if (k == m) Handle = static_cast<std::uint8_t>(k = m - 3);
  const std::uint32_t p = k / 3 * 3;
  RelPoints.resize(m);
  const TRelPoint a = RelPoints[p], b = RelPoints[p + 3];
  const TRelPoint n = {(a.x + b.x) / 2, (a.y + b.y) / 2};
  // The new control points lie a quarter of the way from the new anchor to its neighbours, in a
  // straight line with them.
  const TRelPoint before = {n.x - (n.x - a.x) / 4, n.y - (n.y - a.y) / 4};
  const TRelPoint after = {n.x - (n.x - b.x) / 4, n.y - (n.y - b.y) / 4};
  // Goes between the two control points of the segment: these stay with their old anchors, and the
  // three new points stand in the middle.
  RelPoints.insert(RelPoints.begin() + p + 2, {before, n, after});
  AnchorFlags.resize(m / 3 + 1, afDefault);
  // The new anchor takes over the flags of the one before it.
  AnchorFlags.insert(AnchorFlags.begin() + p / 3 + 1, AnchorFlags[p / 3]);
  PointCount = static_cast<std::uint8_t>(m + 3);
  Points.resize(PointCount);
  return true;
}

// --- Text -----------------------------------------------------------------------

namespace {
// Packed fonts of the older drawing file are shown within these sizes.
constexpr std::uint32_t kOlderFontMin = 9, kOlderFontMax = 32;

// A reference of its own to the font (a stock font is its own reference).
vgr::HFONT Acquire(vgr::HFONT font) {
  vgr::TFontInfoEx info;
  if (font == nullptr || !vgr::GetFontInfoEx(font, info)) return vgr::DefaultFont();
  return vgr::GetFontEx(info);
}

template <class T>
void BoxFromAnchor(T ax, T ay, T w, T h, std::uint32_t align, T& x, T& y) {
  // Serves biased coordinates as well as pixels, hence the template. A right-aligned text at 100
  // with a width of 30 starts at 70, a centred one at 85; without one of the tested flags the
  // anchor is the upper left corner.
  x = ax;
  if (align & vgr::tjRight) x -= w;
  else if (align & vgr::tjCenter) x -= w / 2;
  y = ay;
  // The baseline alignment is treated as the middle of the height.
  if (align & vgr::tjBottom) y -= h;
  else if (align & vgr::tjBaseline) y -= h / 2;
}
}  // namespace

CTextObject::CTextObject() { Kind = kText; }

// A text owns its font reference, which the base leaves alone.
CTextObject::~CTextObject() { vgr::ReleaseFont(Attributes.Font); }

void CTextObject::SetFont(vgr::HFONT font) {
  // The new reference is taken before the old one is given back, so the text's present font can be
  // passed in.
  vgr::HFONT own = Acquire(font);
  vgr::ReleaseFont(Attributes.Font);
  Attributes.Font = own;
}

void CTextObject::TextBoxFromAnchor(std::uint32_t ax, std::uint32_t ay, std::uint32_t w, std::uint32_t h,
                                    std::uint32_t align, std::uint32_t& x, std::uint32_t& y) {
  BoxFromAnchor(ax, ay, w, h, align, x, y);
}

// The way back from TextBoxFromAnchor; both halve sizes in the same manner, so going there and
// back gives the same point.
void CTextObject::TextAnchorFromBox(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                                    std::uint32_t align, std::uint32_t& ax, std::uint32_t& ay) {
  ax = x;
  if (align & vgr::tjRight) ax += w;
  else if (align & vgr::tjCenter) ax += w / 2;
  ay = y;
  if (align & vgr::tjBottom) ay += h;
  else if (align & vgr::tjBaseline) ay += h / 2;
}

// Stops at kTextHigh, so a text that fills its space is measured without reading on.
std::uint32_t CTextObject::Length() const { return static_cast<std::uint32_t>(strnlen(Text, kTextHigh)); }

// The box follows from font and text, so it has to be measured again after either has changed.
void CTextObject::SizeFromText() {
  Width = static_cast<std::uint32_t>(vgr::GetTextW(Attributes.Font, kTextHigh, Text));
  Height = static_cast<std::uint32_t>(vgr::GetTextD(Attributes.Font));
}

// Puts a character at the caret. In "abc" with the caret at 1, X gives "aXbc" in insert mode and
// "aXc" otherwise. At the end it appends in both modes.
void CTextObject::TypeChar(char c) {
  const std::uint32_t n = Length();
  if (Caret >= kTextHigh || Caret > n) return;
  if (Caret == n) {
    Text[Caret++] = c;
    // Needs the place behind the last character, so Text has to hold kTextHigh characters and the
    // zero.
    Text[Caret] = '\0';
    return;
  }
  if (InsertMode) {
    // A full text takes no more: its zero stays within the buffer.
    if (n >= kTextHigh) return;
    // Moves the tail by one together with its closing zero, hence the extra byte.
    std::memmove(Text + Caret + 1, Text + Caret, n - Caret + 1);
  }
  Text[Caret++] = c;
}

void CTextObject::CaretLeft() {
  if (Caret > 0) --Caret;
}
void CTextObject::CaretRight() {
  // The caret may stand behind the last character, but no further.
  if (Caret < Length()) ++Caret;
}
void CTextObject::CaretHome() { Caret = 0; }
void CTextObject::CaretEnd() { Caret = Length(); }

void CTextObject::DeleteChar() {
  const std::uint32_t n = Length();
  // n - Caret bytes from the next place include the closing zero, so the text is shortened
  // properly.
  if (Caret < n) std::memmove(Text + Caret, Text + Caret + 1, n - Caret);
}

void CTextObject::DeleteCharBefore() {
  if (Caret == 0) return;
  --Caret;
  DeleteChar();
}

void CTextObject::ToggleInsertMode() { InsertMode = !InsertMode; }

// index is the number of characters to the left of the caret; their measured width gives its
// place.
void CTextObject::CaretLine(std::int32_t offX, std::int32_t offY, std::uint32_t index) {
  const std::int32_t x = draw_pro::RelCoord(X, offX) + vgr::GetTextW2(Attributes.Font, index, Text);
  const std::int32_t y = draw_pro::RelCoord(Y, offY);
  vgr::Line(x, y, x, y + static_cast<std::int32_t>(Height));
}

void CTextObject::ShowCaret(std::int32_t offX, std::int32_t offY, bool eraseOld) {
  // Nothing has moved, and drawing the line once more with the XOR pen would take it off the
  // screen.
  if (static_cast<std::int32_t>(Caret) == ShownCaret) return;
  sk_cnst::ApplyAttributes(&sk_cnst::XorPenAttributes);
  // Drawing the old line a second time removes it. -1 means that no caret has been shown yet.
  if (eraseOld && ShownCaret != -1) CaretLine(offX, offY, static_cast<std::uint32_t>(ShownCaret));
  ShownCaret = static_cast<std::int32_t>(Caret);
  CaretLine(offX, offY, Caret);
}

// The second point is the anchor; the size comes from the text, so the first point has no effect.
void CTextObject::SetFromPoints(std::uint32_t, std::uint32_t, std::uint32_t x2, std::uint32_t y2) {
  SizeFromText();
  TextBoxFromAnchor(x2, y2, Width, Height, Attributes.TextAlign, X, Y);
}

void CTextObject::UpdateRelative(std::uint32_t w, std::uint32_t h) {
  std::uint32_t ax, ay;
  // The anchor is stored and not the corner, so a right-aligned or centred text stays in line when
  // its measured size changes.
  TextAnchorFromBox(X, Y, Width, Height, Attributes.TextAlign, ax, ay);
  if (w != 0) RelX = Fraction(Coord(ax), w);
  if (h != 0) RelY = Fraction(Coord(ay), h);
  if (Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
}

void CTextObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  // Measured first, as the corner depends on the width and height.
  SizeFromText();
  TextBoxFromAnchor(Biased(w, RelX), Biased(h, RelY), Width, Height, Attributes.TextAlign, X, Y);
  if ((State & stBeingRead) && Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
}

void CTextObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  vgr::Box(draw_pro::RelCoord(X, offX), draw_pro::RelCoord(Y, offY), static_cast<std::int32_t>(Width),
           static_cast<std::int32_t>(Height));
}

void CTextObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  // The units have to be set before the attributes are applied, and are put back at the end of the
  // method.
  if (State & stPainting) vgr::SetDisplayUnits();
  sk_cnst::ApplyAttributes(&Attributes);
  const std::int32_t ax = FractionToPixels(w, offX, RelX, 1), ay = FractionToPixels(h, offY, RelY, 0);
  std::int32_t pw = vgr::PtToPxH(static_cast<std::int32_t>(Width)), ph = vgr::PtToPxV(static_cast<std::int32_t>(Height));
  if (FillOn) {
    std::int32_t bx, by;
    BoxFromAnchor(ax, ay, pw, ph, Attributes.TextAlign, bx, by);
    const auto line = static_cast<std::int32_t>(Attributes.LineWidth);
    // The background is widened by the line's width and shifted by half of it: a width of 3 moves
    // the corner by 1 and adds 2 to the size.
    const std::int32_t d = (line - 1) / 2;
    vgr::BoxFill(bx - d, by - d, pw + line - 1, ph + line - 1, OutlineOn != 0);
  }
  // The text call takes points, so the pixel place is converted back. The anchor is passed, not
  // the corner.
  vgr::OutTextXY(vgr::PxToPtH(ax), vgr::PxToPtV(ay), kTextHigh, Text);
  if (State & stPainting) vgr::SetDeviceUnits();
}

void CTextObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::int32_t ax = FractionToPixels(w, offX, RelX, 1), ay = FractionToPixels(h, offY, RelY, 0);
  std::int32_t pw = vgr::PtToPxH(static_cast<std::int32_t>(Width)) - 1;
  // One pixel less, so the far marks lie on the last pixel of the box.
  std::int32_t ph = vgr::PtToPxV(static_cast<std::int32_t>(Height)) - 1;
  std::int32_t bx, by;
  BoxFromAnchor(ax, ay, pw, ph, Attributes.TextAlign, bx, by);
  const auto line = static_cast<std::int32_t>(Attributes.LineWidth);
  if (line > 1) {
    const std::int32_t d = (line - 1) / 2;
    bx -= d, by -= d, pw += line - 1, ph += line - 1;
  }
  // Corners alone are marked, as a text's size comes from its font and can't be dragged.
  if (State & stGroupMember) PaintMemberMark(bx, by);
  else PaintBoxHandles(bx, by, pw, ph, 0);
}

bool CTextObject::Read(vstream::CStream& s, std::uint8_t format) {
  if (!CDrawingObject::Read(s, format)) return false;
  float f[2];
  if (!ReadFloats(s, f, 2)) return false;
  RelX = f[0], RelY = f[1];
  std::uint32_t n = 0;
  if (format == rfOlder) {
    // The packed font of the common record, its size kept readable.
    vgr::TFontInfo info;
    vgr::HFONT font = nullptr;
    if (vgr::GetFontInfo(Attributes.Font, info)) {
      // The size is limited on a description of the font, from which another font is then asked
      // for.
      info.Size = std::clamp(info.Size, kOlderFontMin, kOlderFontMax);
      font = vgr::GetFont(info);
    }
    // Gives back the reference that the common record's reader took from the packed font.
    vgr::ReleaseFont(Attributes.Font);
    Attributes.Font = font != nullptr ? font : vgr::DefaultFont();
    std::uint8_t b[2];
    if (!ReadExact(s, b, 2)) return false;
    n = GetU16(b);
  } else {
    vgr::HFONT font = nullptr;
    if (!draw_pro::ReadFont(s, format == rfNative ? draw_pro::ffNative : draw_pro::ffOlderNative, &font)) return false;
    // The common record has left the default font here, so there is no reference to give back
    // first.
    Attributes.Font = font;
    if (!ReadU32(s, n)) return false;
  }
  // n is the stored length, passed together with the room that Text has.
  return draw_pro::ReadText(s, format == rfNative ? draw_pro::ffNative : draw_pro::ffOlderNative, kTextHigh, Text, n);
}

bool CTextObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (!CDrawingObject::Write(s, format)) return false;
  const std::uint32_t n = Length();
  if (format == rfNative) {
    const float f[2] = {RelX, RelY};
    // Fractions, font and then the counted text: the order in which Read expects them.
    return WriteFloats(s, f, 2) && draw_pro::WriteFont(s, draw_pro::ffNative, Attributes.Font) &&
           draw_pro::WriteCountedText(s, kTextHigh, Text, n);
  }
  // The draw instrument's drawing gets the box's upper left corner and a closing zero value.
  return WriteItem(s, Coord(X)) && WriteItem(s, Coord(Y)) &&
         draw_pro::WriteFont(s, draw_pro::ffDrawInstrument, Attributes.Font) &&
         draw_pro::WriteCountedText(s, kTextHigh, Text, n) && WriteU32(s, 0);
}

// Measured: the font record holds its face name, whose length varies.
std::uint32_t CTextObject::RecordSize() {
  // Writes the font into memory to learn its length; the 8 are the two fractions and the 4 the
  // text's count.
  vstream::CMemoryStream font;
  draw_pro::WriteFont(font, draw_pro::ffNative, Attributes.Font);
  return kCommonRecordSize + 8 + font.Size() + 4 + Length();
}

// The letters can't be mirrored, so the anchor moves to the other side and the alignment is
// exchanged. A top-aligned text at 0.2 becomes a bottom-aligned one at 0.8 and covers the mirrored
// place. Centred and baseline stay as they are.
void CTextObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  if (!(State & stGroupMember)) return;
  std::uint32_t& a = Attributes.TextAlign;
  if (vertical) {
    RelY = 1 - RelY;
    if (a & vgr::tjBottom) a = (a & ~vgr::tjBottom) | vgr::tjTop;
    else if (a & vgr::tjTop) a = (a & ~vgr::tjTop) | vgr::tjBottom;
  }
  if (horizontal) {
    RelX = 1 - RelX;
    if (a & vgr::tjLeft) a = (a & ~vgr::tjLeft) | vgr::tjRight;
    else if (a & vgr::tjRight) a = (a & ~vgr::tjRight) | vgr::tjLeft;
  }
}

// A hit also moves the caret to the character at the pointer, so this call changes the object.
bool CTextObject::HitTest(std::uint32_t x, std::uint32_t y) {
  if (!NearRange(X, X + Width, x, 1) || !NearRange(Y, Y + Height, y, 1)) return false;
  const auto at = static_cast<std::int32_t>(x - X);
  const std::uint32_t n = Length();
  Caret = n;
  // Takes the first caret place at or past the pointer. To the right of the text the caret stays
  // at the end.
  for (std::uint32_t i = 0; i <= n; ++i)
    if (vgr::GetTextW2(Attributes.Font, i, Text) >= at) {
      Caret = i;
      break;
    }
  return true;
}

bool CTextObject::HitHandle(std::uint32_t, std::uint32_t) { return false; }

CDrawingObject* CTextObject::Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) {
  auto* c = static_cast<CTextObject*>(CDrawingObject::Clone(oldW, oldH, newW, newH));
  // The base copied the plain handle. Without a reference of its own, clone and original would
  // both release the same one.
  c->Attributes.Font = Acquire(Attributes.Font);
  if (newW != 0) c->RelX = static_cast<float>(RelX * CloneScale(oldW, newW));
  if (newH != 0) c->RelY = static_cast<float>(RelY * CloneScale(oldH, newH));
  // Font and text have to be in place before ApplyRelative, which measures them.
  std::memcpy(c->Text, Text, sizeof Text);
  c->Caret = Caret;
  c->InsertMode = InsertMode;
  c->ApplyRelative(newW, newH);
  return c;
}

void CTextObject::MoveRelative(float dfx, float dfy) {
  RelX += dfx;
  RelY += dfy;
}

// --- Icon -----------------------------------------------------------------------

CIconObject::CIconObject() { Kind = kIcon; }

CIconObject::~CIconObject() { vgr::DoneIcon(Icon); }

// Replaces the icon and the file bytes it is made from. The bytes are kept because Write and Clone
// work from them.
void CIconObject::SetIconData(std::vector<std::uint8_t> data) {
  vgr::DoneIcon(Icon);
  IconData = std::move(data);
  if (!IconData.empty()) Icon = vgr::IconFromData(IconData.data(), IconData.size());
  // Bytes that give no icon aren't kept, so they aren't written to a file either.
  if (Icon == nullptr) IconData.clear();
  // The box has to match the new picture.
  SizeFromIcon();
}

// The size of the picture is the size of the box; no drag or fraction changes it.
void CIconObject::SizeFromIcon() {
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(Icon, w, h);
  Width = static_cast<std::uint32_t>(w);
  Height = static_cast<std::uint32_t>(h);
}

// The first point is the upper left corner, and the second isn't used.
void CIconObject::SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t, std::uint32_t) {
  X = x1;
  Y = y1;
  SizeFromIcon();
}

// The size is fetched first so that its fractions belong to the present picture.
void CIconObject::UpdateRelative(std::uint32_t w, std::uint32_t h) {
  SizeFromIcon();
  BoxToFractions(*this, w, h);
}

// The size's fractions are kept current here too, so that a member read or
// cloned mirrors about its group's middle.
void CIconObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  X = Biased(w, RelX);
  Y = Biased(h, RelY);
  SizeFromIcon();
  if (w != 0) RelW = Fraction(Width, w);
  if (h != 0) RelH = Fraction(Height, h);
}

void CIconObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  vgr::Box(draw_pro::RelCoord(X, offX), draw_pro::RelCoord(Y, offY), static_cast<std::int32_t>(Width),
           static_cast<std::int32_t>(Height));
}

void CIconObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  if (Icon == nullptr) return;
  vgr::PutIcon(FractionToPixels(w, offX, RelX, 1), FractionToPixels(h, offY, RelY, 0), Icon);
}

void CIconObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::int32_t x = FractionToPixels(w, offX, RelX, 1), y = FractionToPixels(h, offY, RelY, 0);
  if (State & stGroupMember) {
    PaintMemberMark(x, y);
    return;
  }
  // Marks without handles on the sides, as an icon can't be stretched.
  PaintBoxHandles(x, y, vgr::PtToPxH(static_cast<std::int32_t>(Width)) - 1,
                  vgr::PtToPxV(static_cast<std::int32_t>(Height)) - 1, 0);
}

bool CIconObject::Read(vstream::CStream& s, std::uint8_t format) {
  // Just the older drawing file puts the common record before an icon; the native formats go
  // straight on to the fractions.
  if (format == rfOlder && !CDrawingObject::Read(s, format)) return false;
  if (format != rfOlder && format != rfNativeOld && format != rfNative) return false;
  float f[2];
  if (!ReadFloats(s, f, 2)) return false;
  RelX = f[0], RelY = f[1];
  std::uint32_t n = 0;
  if (format == rfOlder) {
    std::uint8_t b[2];
    if (!ReadExact(s, b, 2)) return false;
    n = GetU16(b);
  } else if (!ReadU32(s, n)) {
    return false;
  }
  // The size is believed only as far as the stream and an icon file go.
  const std::uint32_t pos = s.GetPos(), size = s.Size();
  // pos is tested before the subtraction, which would otherwise wrap and let a wrong count
  // through. This comes before the buffer is made, so a damaged count can't ask for a huge one.
  if (n > vgr::kMaxIconFileBytes || pos > size || n > size - pos) return false;
  std::vector<std::uint8_t> data(n);
  if (n != 0 && !ReadExact(s, data.data(), n)) return false;
  SetIconData(std::move(data));
  // An icon has neither fill nor outline, whatever the older common record said.
  FillOn = OutlineOn = 0;
  return true;
}

bool CIconObject::Write(vstream::CStream& s, std::uint8_t format) {
  if (format != rfNative) return false;
  const float f[2] = {RelX, RelY};
  // The base's writer isn't used, so the kind byte goes out here.
  return WriteU8(s, Kind) && WriteFloats(s, f, 2) && WriteU32(s, static_cast<std::uint32_t>(IconData.size())) &&
         (IconData.empty() || WriteBytes(s, IconData.data(), static_cast<std::uint32_t>(IconData.size())));
}

std::uint32_t CIconObject::RecordSize() { return static_cast<std::uint32_t>(IconData.size()) + kIconRecordSize; }

void CIconObject::DragHandle(std::uint32_t, std::uint32_t) {}

void CIconObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  if (!(State & stGroupMember)) return;
  // The stored place is the upper edge, so the height has to be taken off as well; that is why
  // ApplyRelative keeps RelH current.
  if (vertical) RelY = 1 - RelY - RelH;
  if (horizontal) RelX = 1 - RelX - RelW;
}

bool CIconObject::HitTest(std::uint32_t x, std::uint32_t y) {
  return NearRange(X, X + Width, x, 1) && NearRange(Y, Y + Height, y, 1);
}

bool CIconObject::HitHandle(std::uint32_t, std::uint32_t) { return false; }

CDrawingObject* CIconObject::Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) {
  auto* c = static_cast<CIconObject*>(CDrawingObject::Clone(oldW, oldH, newW, newH));
  // The clone builds an icon of its own from the bytes, so each object can release its icon
  // separately.
  c->SetIconData(IconData);
  if (newW != 0) c->RelX = static_cast<float>(RelX * CloneScale(oldW, newW));
  if (newH != 0) c->RelY = static_cast<float>(RelY * CloneScale(oldH, newH));
  c->ApplyRelative(newW, newH);
  return c;
}

void CIconObject::MoveRelative(float dfx, float dfy) {
  RelX += dfx;
  RelY += dfy;
}

// --- Group ----------------------------------------------------------------------

CGroupObject::CGroupObject() {
  Kind = kGroup;
  // Marks the group as empty; AddMember takes the first member's corner instead.
  X = Y = kNoCorner;
}

CGroupObject::~CGroupObject() {
  // Elements only: the members were disposed or handed back before.
  while (Members.first != nullptr) {
    // The list removes the element at its cursor, so the cursor has to be set first.
    Members.current = Members.first;
    vlist::CBListElem* e = Members.first;
    Members.Remove();
    delete static_cast<CGroupMember*>(e);
  }
}

// Members hold coordinates relative to the group's corner. With 1 they are moved to the drawing's
// coordinates, with -1 back into the group's.
void CGroupObject::ToDrawing(std::int32_t sign) {
  // The move wraps modulo 2^32, as the biased coordinates do (a group at
  // the end of the range moves by its whole offset).
  const auto s = static_cast<std::uint32_t>(sign);
  // Multiplying by -1 as an unsigned value negates modulo 2^32, which Move adds up correctly.
  const std::uint32_t gx = s * static_cast<std::uint32_t>(Coord(X)), gy = s * static_cast<std::uint32_t>(Coord(Y));
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    static_cast<CGroupMember*>(e)->Object->Move(gx, gy);
}

void CGroupObject::AppendMember(CDrawingObject* object) {
  auto* e = new CGroupMember;
  e->Object = object;
  Members.Append(e);
}

// Takes the members out to the drawing's coordinates, widens the box to include the new one, and
// puts them back relative to the new corner. As the group's size may have changed, the fractions
// of all members are taken afresh. The new object comes in the drawing's coordinates and belongs
// to the group from then on.
void CGroupObject::AddMember(CDrawingObject* object, std::uint32_t w, std::uint32_t h) {
  if (object == nullptr) return;
  // Has to use the old corner, so it comes before X and Y change. An empty group has none.
  if (X != kNoCorner) ToDrawing(1);
  switch (object->Kind) {
    // A group can be stretched unevenly, which a square or circle would not follow; so they become
    // the free kinds.
    case kSquare: object->Kind = kRectangle; break;
    case kCircle: object->Kind = kEllipse; break;
    case kNgon:
      object->Kind = kPolygon;
      // Applied after the change of kind, so the box is now taken from the corners and not from
      // the circle.
      object->ApplyRelative(w, h);
      break;
    default: break;
  }
  AppendMember(object);
  object->State |= stGroupMember | stWholeOutline;
  if (X == kNoCorner) X = object->X, Y = object->Y;
  // The right and bottom ends are found before X and Y move. A group from 100 to 150 that gets an
  // object from 80 to 110 has right = 150, then X = 80 and a width of 70.
  const std::uint32_t right = std::max(X + Width, object->X + object->Width);
  const std::uint32_t bottom = std::max(Y + Height, object->Y + object->Height);
  X = std::min(X, object->X);
  Y = std::min(Y, object->Y);
  Width = right - X;
  Height = bottom - Y;
  NoMembers = 0;
  ToDrawing(-1);
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    static_cast<CGroupMember*>(e)->Object->UpdateRelative(Width, Height);
  if (Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
  UpdateRelative(w, h);
}

// Hands the members back to the drawing: their coordinates and fractions then refer to the
// container, and their group flags are cleared. The list elements are deleted but not the objects,
// so the caller needs pointers to them from before.
void CGroupObject::Ungroup(std::uint32_t w, std::uint32_t h) {
  ToDrawing(1);
  while (Members.first != nullptr) {
    auto* e = static_cast<CGroupMember*>(Members.first);
    e->Object->UpdateRelative(w, h);
    e->Object->State &= static_cast<std::uint8_t>(~(stGroupMember | stWholeOutline));
    Members.current = e;
    Members.Remove();
    delete e;
  }
}

namespace {
// The member of a step of the list's cursor, or null past either end.
template <class Step>
CDrawingObject* MemberObject(vlist::CBList& list, Step step) {
  // The step moves the list's shared cursor, so a walk through the members is disturbed by calls
  // that set it, such as HasMember.
  vlist::CBListElem* e = nullptr;
  if (!(list.*step)(e)) return nullptr;
  return static_cast<CGroupMember*>(e)->Object;
}
}  // namespace

CDrawingObject* CGroupObject::FirstMember() { return MemberObject(Members, &vlist::CBList::GetFirst); }
CDrawingObject* CGroupObject::NextMember() { return MemberObject(Members, &vlist::CBList::GetNext); }
CDrawingObject* CGroupObject::LastMember() { return MemberObject(Members, &vlist::CBList::GetLast); }
CDrawingObject* CGroupObject::PrevMember() { return MemberObject(Members, &vlist::CBList::GetPrev); }

bool CGroupObject::HasMember(const CDrawingObject* object) {
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    if (static_cast<CGroupMember*>(e)->Object == object) {
      // Leaves the cursor on the member that was found, so NextMember and PrevMember go on from
      // it.
      Members.current = e;
      return true;
    }
  return false;
}

void CGroupObject::UpdateRelative(std::uint32_t w, std::uint32_t h) { BoxToFractions(*this, w, h); }

// Sets the group's own box first, since the members' fractions refer to its size and not to the
// container's.
void CGroupObject::ApplyRelative(std::uint32_t w, std::uint32_t h) {
  X = Biased(w, RelX);
  Y = Biased(h, RelY);
  Width = Scaled(w, RelW);
  Height = Scaled(h, RelH);
  if (Height != 0) Aspect = static_cast<float>(Width) / static_cast<float>(Height);
  // Members take the reading state for the length of this call, so that they work out their
  // aspects too when the whole group was read.
  const std::uint8_t reading = State & stBeingRead;
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next) {
    CDrawingObject* o = static_cast<CGroupMember*>(e)->Object;
    o->State |= reading;
    o->ApplyRelative(Width, Height);
    o->State &= static_cast<std::uint8_t>(~stBeingRead);
  }
}

// Members are relative to the group's corner, so the corner is taken off the offset: with offset
// 20, corner 100 and a member at 5, 5 - (20 - 100) = 85, the same as 105 - 20.
void CGroupObject::DrawOutline(std::int32_t offX, std::int32_t offY) {
  const std::int32_t gx = Coord(X), gy = Coord(Y);
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    static_cast<CGroupMember*>(e)->Object->DrawOutline(OffsetLess(offX, gx), OffsetLess(offY, gy));
}

void CGroupObject::Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  // Uses the fractions where DrawOutline uses the coordinates, as other objects do when they
  // paint.
  const std::int32_t x0 = OffsetLess(offX, Round(static_cast<double>(w) * RelX));
  const std::int32_t y0 = OffsetLess(offY, Round(static_cast<double>(h) * RelY));
  const std::uint32_t gw = Scaled(w, RelW), gh = Scaled(h, RelH);
  const auto paint = [&](vlist::CBListElem* e) {
    CDrawingObject* o = static_cast<CGroupMember*>(e)->Object;
    // The painting state is lent to the member for this call, because a text changes its units by
    // it.
    o->State |= State & stPainting;
    o->Paint(x0, y0, gw, gh);
    o->State &= static_cast<std::uint8_t>(~stPainting);
  };
  // A group that isn't stored yet paints just the member at the list's cursor.
  if (!Stored) {
    if (Members.current != nullptr) paint(Members.current);
    return;
  }
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next) paint(e);
}

void CGroupObject::PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) {
  const std::int32_t x = FractionToPixels(w, offX, RelX, 1), y = FractionToPixels(h, offY, RelY, 0);
  if (State & stGroupMember) {
    PaintMemberMark(x, y);
  } else {
    PaintBoxHandles(x, y, vgr::PtToPxH(static_cast<std::int32_t>(Scaled(w, RelW)) - 1),
                    vgr::PtToPxV(static_cast<std::int32_t>(Scaled(h, RelH)) - 1), 1);
  }
  const std::int32_t gx = Coord(X), gy = Coord(Y);
  // Members carry the group flag and so show their small marks along with the group's handles.
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    static_cast<CGroupMember*>(e)->Object->PaintHandles(OffsetLess(offX, gx), OffsetLess(offY, gy), Width, Height);
}

bool CGroupObject::Read(vstream::CStream& s, std::uint8_t format) { return ReadAt(s, format, 1); }

// The older file gives some kinds codes of their own: 0x82 to 0x84 run on from kPolyline and 0x41
// to 0x43 from kSquare, so 0x83 is kPolyline + 1. Codes below 0x27 are the kind itself.
std::uint8_t OlderKind(std::uint16_t code) {
  switch (code) {
    case kOlderGroupCode: return kGroup;
    case kOlderIconCode: return kIcon;
    case kOlderTextCode: return kText;
    case 0x82: case 0x83: case 0x84: return static_cast<std::uint8_t>(code - 0x82 + kPolyline);
    case 0x41: case 0x42: case 0x43: return static_cast<std::uint8_t>(code - 0x41 + kSquare);
    default: return code < 0x27 ? static_cast<std::uint8_t>(code) : 0;
  }
}

bool CGroupObject::ReadAt(vstream::CStream& s, std::uint8_t format, std::uint32_t depth) {
  // Groups in groups are read by recursion, so the depth is limited or a damaged file could use up
  // the stack.
  if (depth > kMaxGroupDepth || (format != rfOlder && format != rfNativeOld && format != rfNative)) return false;
  float f[4];
  if (!ReadFloats(s, f, 4)) return false;
  RelX = f[0], RelY = f[1], RelW = f[2], RelH = f[3];
  std::uint32_t count = 0;
  if (format == rfOlder) {
    std::uint8_t b[2];
    if (!ReadExact(s, b, 2)) return false;
    count = GetU16(b);
  } else if (!ReadU32(s, count)) {
    return false;
  }
  // Each member takes at least its kind byte: a count beyond the stream is
  // a damaged record, found as the reads fail.
  for (std::uint64_t i = 0; i <= count; ++i) {
    std::uint8_t kind = 0;
    if (format == rfOlder) {
      std::uint8_t b[2];
      if (!ReadExact(s, b, 2)) return false;
      kind = OlderKind(GetU16(b));
    } else if (!ReadU8(s, kind)) {
      return false;
    }
    CDrawingObject* o = CreateObject(kind);
    if (o == nullptr) return false;
    o->State |= stBeingRead;
    // A nested group is read with the next depth, which the common Read has no parameter for.
    const bool good = kind == kGroup ? static_cast<CGroupObject*>(o)->ReadAt(s, format, depth + 1) : o->Read(s, format);
    if (!good) {
      // Ends the unfinished member with what it holds. Members read before it stay in this group
      // and go when its owner disposes of it.
      o->Dispose();
      return false;
    }
    o->State &= static_cast<std::uint8_t>(~stBeingRead);
    o->State |= stWholeOutline | stGroupMember;
    AppendMember(o);
  }
  NoMembers = 0;
  // The group paints all its members from now on. Their coordinates are still missing until
  // ApplyRelative is called on the outermost group.
  Stored = 1;
  return true;
}

bool CGroupObject::Write(vstream::CStream& s, std::uint8_t format) {
  // This format gets the members one after another without the group. Each is moved to the outer
  // coordinates for writing and back again afterwards, also when the write fails; a nested group
  // passes the sum on to its own members.
  if (format == rfDrawInstrument) {
    bool good = true;
    for (vlist::CBListElem* e = Members.first; e != nullptr && good; e = e->next) {
      CDrawingObject* o = static_cast<CGroupMember*>(e)->Object;
      const std::uint32_t gx = static_cast<std::uint32_t>(Coord(X)), gy = static_cast<std::uint32_t>(Coord(Y));
      o->Move(gx, gy);
      good = o->Write(s, format);
      o->Move(0u - gx, 0u - gy);
    }
    return good;
  }
  // The count is stored less one, so a group without members can't be expressed.
  if (format != rfNative || Members.first == nullptr) return false;
  const float f[4] = {RelX, RelY, RelW, RelH};
  if (!WriteU8(s, Kind) || !WriteFloats(s, f, 4)) return false;
  // A zero keeps the place of the count, which is filled in after the members are written; the
  // stream has to be able to seek.
  const std::uint32_t countPos = s.GetPos();
  if (!WriteU32(s, 0)) return false;
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    if (!static_cast<CGroupMember*>(e)->Object->Write(s, format)) return false;
  const std::uint32_t end = s.GetPos();
  s.Seek(countPos);
  const bool good = WriteU32(s, Members.count - 1);
  // Back behind the last member, so that what follows is appended there.
  s.Seek(end);
  return good && s.IOresult() == 0;
}

std::uint32_t CGroupObject::RecordSize() {
  // The members' records are contained in the group's, nested groups included.
  std::uint32_t size = kGroupRecordSize;
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    size += static_cast<CGroupMember*>(e)->Object->RecordSize();
  return size;
}

void CGroupObject::DragHandle(std::uint32_t x, std::uint32_t y) {
  // May turn the group over, which mirrors the members' fractions through Flip; they are then
  // applied to the new size.
  CDrawingObject::DragHandle(x, y);
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    static_cast<CGroupMember*>(e)->Object->ApplyRelative(Width, Height);
}

// The group's own place changes if it is itself a member. The members are mirrored in either case,
// and by their group flag they do so about this group's middle.
void CGroupObject::Flip(std::uint8_t vertical, std::uint8_t horizontal) {
  if (State & stGroupMember) {
    if (vertical) RelY = 1 - RelY - RelH;
    if (horizontal) RelX = 1 - RelX - RelW;
  }
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    static_cast<CGroupMember*>(e)->Object->Flip(vertical, horizontal);
}

bool CGroupObject::HitTest(std::uint32_t x, std::uint32_t y) {
  // The pointer is brought into the members' coordinates. A click between members doesn't hit the
  // group.
  const auto gx = static_cast<std::uint32_t>(Coord(X)), gy = static_cast<std::uint32_t>(Coord(Y));
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next)
    if (static_cast<CGroupMember*>(e)->Object->HitTest(x - gx, y - gy)) return true;
  return false;
}

CDrawingObject* CGroupObject::Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) {
  // Built directly and not through the base's Clone, as a group's look lies in its members.
  auto* c = new CGroupObject;
  c->State = State;
  if (newW != 0) {
    c->RelX = static_cast<float>(RelX * CloneScale(oldW, newW));
    c->RelW = static_cast<float>(RelW * CloneScale(oldW, newW));
  }
  if (newH != 0) {
    c->RelY = static_cast<float>(RelY * CloneScale(oldH, newH));
    c->RelH = static_cast<float>(RelH * CloneScale(oldH, newH));
  }
  c->X = Biased(newW, c->RelX);
  c->Y = Biased(newH, c->RelY);
  c->Width = Scaled(newW, c->RelW);
  c->Height = Scaled(newH, c->RelH);
  if (c->Height != 0) c->Aspect = static_cast<float>(c->Width) / static_cast<float>(c->Height);
  c->NoMembers = NoMembers;
  c->Stored = 1;
  for (vlist::CBListElem* e = Members.first; e != nullptr; e = e->next) {
    // Cloned from the old group's size to the new one's, so the members keep their absolute size.
    CDrawingObject* m = static_cast<CGroupMember*>(e)->Object->Clone(Width, Height, c->Width, c->Height);
    // A member that can't be cloned is left out, and the others are still copied.
    if (m == nullptr) continue;
    m->State |= stWholeOutline;
    c->AppendMember(m);
  }
  return c;
}

// The members belong to the group and end with it, nested groups through their own Dispose. Each
// is taken off the list before it goes, so the destructor finds an empty list.
void CGroupObject::Dispose() {
  while (Members.first != nullptr) {
    auto* e = static_cast<CGroupMember*>(Members.first);
    Members.current = e;
    Members.Remove();
    e->Object->Dispose();
    delete e;
  }
  delete this;
}

// The members are relative to the group and need no change.
void CGroupObject::MoveRelative(float dfx, float dfy) {
  RelX += dfx;
  RelY += dfy;
}

}  // namespace draw_obj
