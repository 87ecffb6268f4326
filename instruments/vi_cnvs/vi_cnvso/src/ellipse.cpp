// Ellipses: the statement, bounds under the zoom, the boundary point on a
// ray, hits and handles for the editor, transforms, status texts,
// painting and the geometry rows.
#include "vi_cnvso/ellipse.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qk/cp1250.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/complex_fill.h"
#include "views/vgr.h"

namespace vi_cnvso {

namespace {

// In the order of Params: x, y, radius x, radius y. Even positions are horizontal and odd ones
// vertical, which the zoom and scale loops rely on.
const TParamRow kEllipseRows[4] = {
    {kRowX, "Střed x"_cz, "X-ová souřadnice středu"_cz},
    {kRowY, "Střed y"_cz, "Y-ová souřadnice středu"_cz},
    {kRowRadius, "Poloměr x"_cz, "Poloměr elipsy v ose x"_cz},
    {kRowRadiusY, "Poloměr y"_cz, "Poloměr elipsy v ose y"_cz},
};

// The double is limited before the cast, as converting a value out of range is undefined.
INT Truncate(double v) { return Clamp32(std::int64_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)))); }

}  // namespace

// Replaces the point by the place where the ray from the centre through it meets the ellipse.
// Putting y = f * x into the equation of the ellipse gives x. With the centre (0,0), a = 20, b =
// 10 and the point (5,5), f is 1 and x is the root of 40000 / 500, about 8.94, so the result is
// (8,8).
void EllipseRayPoint(TDrawPoint& point, INT centreX, INT centreY, INT a, INT b) {
  const double dx = double(point.x) - centreX;
  const double dy = double(point.y) - centreY;
  // An ellipse without width or height has no usable ray formula; the centre stands for its
  // boundary.
  if (a == 0 || b == 0) {
    point = {centreX, centreY};
  } else if (dx != 0 && dy != 0) {
    const double f = dy / dx;
    const double aa = double(a) * a, bb = double(b) * b;
    const double x = std::sqrt(aa * bb / (bb + aa * f * f));
    // The root is positive, so the side is taken from dx. Multiplied by f, the same sign gives y
    // the side of dy.
    const double s = dx < 0 ? -1.0 : 1.0;
    point = {Clamp32(std::int64_t(centreX) + Truncate(s * x)), Clamp32(std::int64_t(centreY) + Truncate(s * f * x))};
  } else if (dx != 0) {
    // The radius is widened before it is negated, because the lowest INT has no positive
    // counterpart.
    point = {Clamp32(std::int64_t(centreX) + (dx > 0 ? a : -std::int64_t(a))), centreY};
  } else {
    // Also taken when the point is the centre itself: dy is then 0 and the result lies at centreY
    // - b.
    point = {centreX, Clamp32(std::int64_t(centreY) + (dy > 0 ? b : -std::int64_t(b)))};
  }
}

CDrawEllipse::CDrawEllipse() {
  // CDrawObject::Clone makes the copy from this number, so it has to name this class.
  Kind = kObjectEllipse;
  Style = kStyleShape;
}

void CDrawEllipse::Done() {
  // The base does not know Params, so the expressions they hold are released here, while the owner
  // can still be reached.
  ReleaseParams(Params, 4);
  CDrawObject::Done();
}

// The top left corner of the surrounding box in drawing units, not in zoomed ones. The centre
// (50,40) with radii 20 and 10 gives (30,30). SetOrigin is the inverse and moves the centre,
// leaving the radii alone.
void CDrawEllipse::GetOrigin(TDrawPoint& p) {
  p = {Clamp32(std::int64_t(Params[kEllipseX].Value) - Params[kEllipseRadiusX].Value),
       Clamp32(std::int64_t(Params[kEllipseY].Value) - Params[kEllipseRadiusY].Value)};
}

void CDrawEllipse::SetOrigin(const TDrawPoint& p) {
  Params[kEllipseX].Value = Clamp32(std::int64_t(p.x) + Params[kEllipseRadiusX].Value);
  Params[kEllipseY].Value = Clamp32(std::int64_t(p.y) + Params[kEllipseRadiusY].Value);
  // Only marks the bounds; the caller has to run CalcScreenCoords before the new place is painted
  // or hit.
  InvalidateBounds();
}

void CDrawEllipse::GetPaintBounds(vcore::TRect& r) {
  GetBounds(r);
  // The pen reaches beyond the ellipse only when an outline is drawn.
  if (Look & kLookOutline) OutlinePaintBounds(Attributes, r);
}

// Works from the screen values, so these must be set first. Radii may be negative and count by
// their size. The extra 1 takes in both edge pixels: centre 50 and radius 20 give x = 30 and width
// 41, which covers 30 to 70.
void CDrawEllipse::CalcBounds() {
  const std::int64_t a = std::llabs(std::int64_t(Params[kEllipseRadiusX].Screen));
  const std::int64_t b = std::llabs(std::int64_t(Params[kEllipseRadiusY].Screen));
  Bounds = {Clamp32(Params[kEllipseX].Screen - a), Clamp32(Params[kEllipseY].Screen - b), Clamp32(2 * a + 1),
            Clamp32(2 * b + 1)};
  Flags &= ~kObjectBoundsStale;
}

void CDrawEllipse::ResetScreenCoords() {
  // The same result as at zoom 1, with the zoom factors themselves left as they are.
  for (TCoordParam& p : Params) p.Screen = p.Value;
  CalcBounds();
}

void CDrawEllipse::CalcScreenCoords() {
  // Odd positions are y values and take ZoomY. Centre and radius are cut to whole pixels
  // separately.
  for (int i = 0; i < 4; ++i) Params[i].Screen = ZoomValue(Params[i].Value, i % 2 ? ZoomY : ZoomX);
  CalcBounds();
}

void CDrawEllipse::Scale(float factorX, float factorY) {
  // The stored values change before the base is called, as the base works out the screen
  // coordinates from them.
  for (int i = 0; i < 4; ++i) Params[i].Value = ZoomValue(Params[i].Value, i % 2 ? factorY : factorX);
  CDrawObject::Scale(factorX, factorY);
}

void CDrawEllipse::Transform(DWORD kind, INT centreX, INT centreY) {
  // Only the centre passes through the matrix. A flip leaves the radii as they are; a quarter turn
  // swaps them as whole parameters, so an expression moves along with its value.
  TransformPoint(TransformMatrix(kind, centreX, centreY), Params[kEllipseX].Value, Params[kEllipseY].Value);
  if (kind == 2) std::swap(Params[kEllipseRadiusX], Params[kEllipseRadiusY]);
  CDrawObject::Transform(kind, centreX, centreY);
  InvalidateBounds();
  CalcScreenCoords();
}

// Reads the name block, four parameters with commas between them and the semicolon. When a part
// fails, the parameters read before it keep their new values.
bool CDrawEllipse::ReadSource(DWORD high, char* err) {
  if (!Owner || !ReadNameBlock(high, err)) return false;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !ReadParamComma(high, err)) return false;
    if (!ReadCoordParam(high, err, Params[i])) return false;
  }
  if (!Owner->ReadSemicolon(high, err)) return false;
  CalcScreenCoords();
  return true;
}

void CDrawEllipse::WriteSource(DWORD high, char* line, CObjectCommon* running) {
  // The attribute statements come first, as the object is drawn with them. The line is then
  // started again for the ellipse itself.
  CDrawObject::WriteSource(high, line, running);
  if (!Owner) return;
  WriteObjectKeyword(high, line, "ellipse", Look);
  WriteNameBlock(high, line);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) AppendText(high, line, ", ");
    WriteCoordParam(high, line, Params[i]);
  }
  AppendText(high, line, ";");
  Owner->WriteIndentedLine(high, line);
}

// Fits the ellipse into the box between two opposite corners, whichever way the mouse went.
// Halving cuts odd sizes: from (10,10) to (31,20) the radii are 10 and 5 and the centre is
// (20,15), so the right edge ends at 30.
void CDrawEllipse::DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) {
  const std::int64_t rx = std::llabs(std::int64_t(point.x) - anchor.x) / 2;
  const std::int64_t ry = std::llabs(std::int64_t(point.y) - anchor.y) / 2;
  Params[kEllipseRadiusX].Value = Clamp32(rx);
  Params[kEllipseRadiusY].Value = Clamp32(ry);
  Params[kEllipseX].Value = Clamp32(std::min(point.x, anchor.x) + rx);
  Params[kEllipseY].Value = Clamp32(std::min(point.y, anchor.y) + ry);
  InvalidateBounds();
}

void CDrawEllipse::MoveHandle(const TDrawPoint& p) {
  if (GrabbedHandle == kHandleCentre) {
    Params[kEllipseX].Value = p.x;
    Params[kEllipseY].Value = p.y;
    InvalidateBounds();
  } else if (CornerGrabbed()) {
    // The opposite corner was stored by HitHandle when the handle was taken; without that call the
    // anchor has no meaning.
    DragCreate(p, {AnchorX, AnchorY});
  }
}

void CDrawEllipse::MoveBy(INT dx, INT dy) {
  Params[kEllipseX].Value += dx;
  Params[kEllipseY].Value += dy;
  InvalidateBounds();
}

bool CDrawEllipse::HitTest(INT x, INT y) {
  const INT cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
  TDrawPoint b{x, y};
  EllipseRayPoint(b, cx, cy, Params[kEllipseRadiusX].Screen, Params[kEllipseRadiusY].Screen);
  // A filled ellipse is hit when the point lies between the centre and the boundary on its own
  // ray. An ellipse that is only an outline needs the point close to the boundary.
  if (Look & kLookFill) return Between(cx, b.x, x) && Between(cy, b.y, y);
  return NearTol(x, b.x) && NearTol(y, b.y);
}

// Handles are compared in screen pixels, but the anchor is kept in drawing units, because
// DragCreate writes the stored values. With the centre (50,40) and radii 20 and 10, the end corner
// (70,50) is anchored at (30,30). A miss leaves GrabbedHandle as it was.
bool CDrawEllipse::HitHandle(INT x, INT y) {
  const std::int64_t cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
  const std::int64_t rx = Params[kEllipseRadiusX].Screen, ry = Params[kEllipseRadiusY].Screen;
  const std::int64_t vx = Params[kEllipseX].Value, vy = Params[kEllipseY].Value;
  const std::int64_t vrx = Params[kEllipseRadiusX].Value, vry = Params[kEllipseRadiusY].Value;
  const struct {
    std::int64_t x, y;
    INT handle;
    std::int64_t anchorX, anchorY;
  } handles[5] = {{cx, cy, kHandleCentre, 0, 0},
                  {cx + rx, cy + ry, kHandleEnd, vx - vrx, vy - vry},
                  {cx + rx, cy - ry, kHandleTopRight, vx - vrx, vy + vry},
                  {cx - rx, cy + ry, kHandleBottomLeft, vx + vrx, vy - vry},
                  {cx - rx, cy - ry, kHandleStart, vx + vrx, vy + vry}};
  // The centre is tried first and so wins when the ellipse is so small that its handles overlap.
  for (const auto& h : handles) {
    if (!NearTol(x, h.x) || !NearTol(y, h.y)) continue;
    GrabbedHandle = h.handle;
    if (h.handle != kHandleCentre) {
      AnchorX = Clamp32(h.anchorX);
      AnchorY = Clamp32(h.anchorY);
    }
    return true;
  }
  return false;
}

// Gives the grabbed handle in screen or in drawing units, as asked. Without a known handle the
// point is zero.
void CDrawEllipse::HandlePoint(TDrawPoint& p, bool screen) {
  const auto v = [this, screen](int i) { return std::int64_t(screen ? Params[i].Screen : Params[i].Value); };
  const std::int64_t cx = v(kEllipseX), cy = v(kEllipseY), rx = v(kEllipseRadiusX), ry = v(kEllipseRadiusY);
  switch (GrabbedHandle) {
    case kHandleStart: p = {Clamp32(cx - rx), Clamp32(cy - ry)}; break;
    case kHandleBottomLeft: p = {Clamp32(cx - rx), Clamp32(cy + ry)}; break;
    case kHandleTopRight: p = {Clamp32(cx + rx), Clamp32(cy - ry)}; break;
    case kHandleEnd: p = {Clamp32(cx + rx), Clamp32(cy + ry)}; break;
    case kHandleCentre: p = {Clamp32(cx), Clamp32(cy)}; break;
    default: p = {}; break;
  }
}

void CDrawEllipse::GetHandleStep(TDrawPoint& steps) {
  // DragCreate halves the distance to the anchor, so a corner has to move by 2 to change a radius
  // by 1.
  steps = GrabbedHandle == kHandleCentre ? TDrawPoint{1, 1} : TDrawPoint{2, 2};
}

bool CDrawEllipse::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  const char* text = nullptr;
  // A corner changes both radii and the centre handle the position, so each answers with its own
  // pair of rows.
  if (CornerGrabbed()) {
    idX = INT(kRowRadius);
    idY = INT(kRowRadiusY);
    text = "Poloosy elipsy";
  } else if (GrabbedHandle == kHandleCentre) {
    idX = INT(kRowX);
    idY = INT(kRowY);
    text = "Střed elipsy"_cz;
  } else {
    return CDrawObject::GetHandleProperties(idX, idY, high, caption);
  }
  rtbase::StrAssign(high, caption, DWORD(std::strlen(text)), text);
  return true;
}

void CDrawEllipse::GetStatusText(DWORD high, char* text) {
  text[0] = '\0';
  const bool centre = GrabbedHandle == kHandleCentre;
  // A handle that does not belong to an ellipse leaves the text empty.
  if (GrabbedHandle != kNoHandle && !centre && !CornerGrabbed()) return;
  // The start values come from SaveDragStart, which must have run before the drag. The difference
  // is made in 64 bits, so opposite extremes do not overflow.
  const auto d = [this](int i) { return (long long)Params[i].Value - DragStart[i]; };
  char buf[200];
  // Without a handle the text is like "x=50 y=40 rx=20 ry=10"; during a drag the changes follow in
  // brackets. The radii are left out for the centre, which cannot change them. A number takes at
  // most 11 characters, so the whole text stays far below the buffer's 200.
  int n = std::snprintf(buf, sizeof buf, "x=%d y=%d", int(Params[kEllipseX].Value), int(Params[kEllipseY].Value));
  if (!centre)
    n += std::snprintf(buf + n, sizeof buf - n, " rx=%d ry=%d", int(Params[kEllipseRadiusX].Value),
                       int(Params[kEllipseRadiusY].Value));
  if (GrabbedHandle != kNoHandle) {
    n += std::snprintf(buf + n, sizeof buf - n, " ( dx=%lld dy=%lld", d(kEllipseX), d(kEllipseY));
    if (!centre) n += std::snprintf(buf + n, sizeof buf - n, " drx=%lld dry=%lld", d(kEllipseRadiusX), d(kEllipseRadiusY));
    std::snprintf(buf + n, sizeof buf - n, " )");
  }
  rtbase::StrAssign(high, text, DWORD(std::strlen(buf)), buf);
}

// Drawn from the current screen values, so the outline must be drawn again before they change if
// it is to disappear.
void CDrawEllipse::DrawDragOutline() {
  const INT a = Clamp32(std::llabs(std::int64_t(Params[kEllipseRadiusX].Screen)));
  const INT b = Clamp32(std::llabs(std::int64_t(Params[kEllipseRadiusY].Screen)));
  DrawXorOutline([&] { vgr::Ellipse(Params[kEllipseX].Screen, Params[kEllipseY].Screen, a, b); });
}

void CDrawEllipse::DrawHandles() {
  const std::int64_t cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
  const std::int64_t rx = Params[kEllipseRadiusX].Screen, ry = Params[kEllipseRadiusY].Screen;
  SetInvertMode(true);
  // In this mode a single small circle at the left end of the horizontal axis replaces the five
  // squares. The squares stand where HitHandle looks for them.
  if (Flags & kObjectHandleCircle) {
    vgr::Circle(Clamp32(cx - rx), Clamp32(cy), 2);
  } else {
    DrawHandleSquare(Clamp32(cx), Clamp32(cy));
    for (const std::int64_t sx : {-1, 1})
      for (const std::int64_t sy : {-1, 1}) DrawHandleSquare(Clamp32(cx + sx * rx), Clamp32(cy + sy * ry));
  }
  SetInvertMode(false);
}

bool CDrawEllipse::Evaluate(bool force) {
  if (!Owner || !Owner->Expressions) return false;
  bool changed = CDrawObject::Evaluate(force);
  // The call stands before the "or", so it runs even if something has already changed; the other
  // way round the later parameters would be skipped. Each call takes the first parameter of a
  // pair, so x and y must stay neighbours in Params.
  changed = EvaluatePointParams(&Params[kEllipseX], Owner->Expressions, force) || changed;
  changed = EvaluatePointParams(&Params[kEllipseRadiusX], Owner->Expressions, force) || changed;
  if (changed) {
    InvalidateBounds();
    CalcScreenCoords();
  }
  return changed;
}

void CDrawEllipse::Paint(DWORD mode) {
  const INT cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
  const INT a = Clamp32(std::llabs(std::int64_t(Params[kEllipseRadiusX].Screen)));
  const INT b = Clamp32(std::llabs(std::int64_t(Params[kEllipseRadiusY].Screen)));
  PaintShape(
      mode, kFillThroughMask, [&] { vgr::Ellipse(cx, cy, a, b); },
      [&](bool outlined) { vgr::EllipseFill(cx, cy, a, b, outlined); });
}

// The shape that a complex fill shows through. It has to match the plain fill in Paint, with the
// same centre, radii and outline setting.
void CDrawEllipse::PaintMask() {
  vgr::EllipseFill(Params[kEllipseX].Screen, Params[kEllipseY].Screen,
                   Clamp32(std::llabs(std::int64_t(Params[kEllipseRadiusX].Screen))),
                   Clamp32(std::llabs(std::int64_t(Params[kEllipseRadiusY].Screen))), (Look & kLookOutline) != 0);
}

void CDrawEllipse::SaveDragStart() {
  for (int i = 0; i < 4; ++i) DragStart[i] = Params[i].Value;
}

CDrawObject* CDrawEllipse::Clone() {
  auto* clone = static_cast<CDrawEllipse*>(CDrawObject::Clone());
  if (!clone) return nullptr;
  // Goes through CopyCoordParam for each parameter, as the expressions need more than a plain
  // assignment. The start values of a drag are not taken over.
  CopyParamsTo(clone->Params, Params, 4);
  clone->AnchorX = AnchorX;
  clone->AnchorY = AnchorY;
  clone->GrabbedHandle = GrabbedHandle;
  clone->CalcScreenCoords();
  return clone;
}

bool CDrawEllipse::CheckExpressions(DWORD context) {
  return CDrawObject::CheckExpressions(context) && CheckParamExpressions(Params, 4, context);
}

void CDrawEllipse::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  if (!sink) return;
  // The top level gives the common rows and the geometry heading; the four parameters themselves
  // come on the next level.
  if (level == kLevelTop) {
    CDrawObject::DescribeProperties(level, sink);
    DescribeGeometryHeader(sink);
  } else if (level == kLevelGeometry) {
    DescribeParamRows(sink, kEllipseRows, Params, 4);
  }
}

bool CDrawEllipse::SetProperty(DWORD rowId, TPropertyValue* value) {
  // The base gives false for rows that are not common ones, and only then are the ellipse's own
  // rows searched.
  return CDrawObject::SetProperty(rowId, value) || SetParamRow(kEllipseRows, Params, 4, rowId, value);
}

bool CDrawEllipse::ReadStream(vstream::CStream& stream, DWORD version) {
  if (!CDrawObject::ReadStream(stream, version) || !ReadCoordRecords(stream, version, Params, 4)) return false;
  // The screen values are not worked out here; ReadDrawing sets the zoom and recalculates after
  // each object.
  InvalidateBounds();
  return true;
}

bool CDrawEllipse::WriteStream(vstream::CStream& stream) {
  // The base part comes before the four records, in the order in which ReadStream takes them.
  return CDrawObject::WriteStream(stream) && WriteCoordRecords(stream, Params, 4);
}

}  // namespace vi_cnvso
