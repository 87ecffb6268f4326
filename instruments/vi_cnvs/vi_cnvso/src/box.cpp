// Boxes, rounded boxes and shaded frames: the statements, bounds under the
// zoom, hits and handles for the editor, transforms, status texts,
// painting and the geometry rows.
#include "vi_cnvso/box.h"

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

// Implements a rectangle held as four coordinate parameters, each with a stored Value and a zoomed
// Screen, plus two variants that add one more parameter, which the shared code reaches through
// Extra(). Editing, dragging and reading change the Values; CalcScreenCoords derives the Screen
// numbers and the bounds, and painting and hit tests work on those. A successful handle hit sets
// GrabbedHandle, and for a corner also the opposite corner as anchor, so it has to precede
// MoveHandle, HandlePoint and the status texts. The variants deal with their own handles first and
// pass the rest to the box.
const TParamRow kBoxRows[4] = {
    {kRowX, "Pozice x", "X-ová pozice levého horního rohu"_cz},
    {kRowY, "Pozice y", "Y-ová pozice levého horního rohu"_cz},
    {kRowWidth, "Šířka"_cz, "Velikost v ose x"},
    {kRowHeight, "Výška"_cz, "Velikost v ose y"},
};
const TParamRow kRadiusRow = {kRowRadius, "Poloměr"_cz, "Poloměr zakulacení rohů"_cz};
// Shares its row id with the radius row; each variant looks up the id in its own table, so the two
// do not meet.
const TParamRow kShadowRow = {kRowRadius, "Stín"_cz, "Šiřka stínu rámečku"_cz};

const char* const kRadiusCaption = "Poloměr zaoblení rohu obdélníku"_cz;
const char* const kShadowCaption = "Výška stínu stínovaného obdélníku"_cz;

void Assign(DWORD high, char* text, const char* value) {
  rtbase::StrAssign(high, text, DWORD(std::strlen(value)), value);
}

// The outline alone (no paper) in the ink's colour, style and width.
void OutlineBox(const vcore::TRect& r) { vgr::RoundedBox(r.x, r.y, r.w, r.h, 0); }

// The distance of two points, in double precision, truncated toward zero.
std::int64_t Distance(std::int64_t dx, std::int64_t dy) {
  return std::int64_t(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
}

// The size rule of dragging: the smaller coordinates and |difference| + 1.
void DragRect(TCoordParam* rect, const TDrawPoint& a, const TDrawPoint& b) {
  rect[kBoxX].Value = std::min(a.x, b.x);
  rect[kBoxY].Value = std::min(a.y, b.y);
  // Both end pixels count: x of 10 and 4 gives a width of 7, and a click without movement gives 1,
  // not 0. The 64-bit difference cannot overflow before it is clamped.
  rect[kBoxWidth].Value = Clamp32(std::llabs(std::int64_t(a.x) - b.x) + 1);
  rect[kBoxHeight].Value = Clamp32(std::llabs(std::int64_t(a.y) - b.y) + 1);
}

}  // namespace

// --- Box -----------------------------------------------------------------------------------------

CDrawBox::CDrawBox() {
  Kind = kObjectBox;
  Style = kStyleShape;
  Flags |= kObjectDragCreate;
}

// The box's own parameters are released before the base class finishes.
void CDrawBox::Done() {
  ReleaseParams(Rect, 4);
  if (TCoordParam* e = Extra()) ReleaseCoordParam(*e);
  CDrawObject::Done();
}

void CDrawBox::SetOrigin(const TDrawPoint& p) {
  Rect[kBoxX].Value = p.x;
  Rect[kBoxY].Value = p.y;
  InvalidateBounds();
}

void CDrawBox::GetPaintBounds(vcore::TRect& r) {
  GetBounds(r);
  if (Look & kLookOutline) OutlinePaintBounds(Attributes, r);
}

// Turns negative sizes round, so callers get a top-left corner and sizes that are not negative: x
// 50 with width -20 becomes x 30 with width 20.
vcore::TRect CDrawBox::ScreenRect() const {
  const std::int64_t sx = Rect[kBoxX].Screen, sy = Rect[kBoxY].Screen;
  const std::int64_t sw = Rect[kBoxWidth].Screen, sh = Rect[kBoxHeight].Screen;
  return {Clamp32(std::min(sx, sx + sw)), Clamp32(std::min(sy, sy + sh)), Clamp32(std::llabs(sw)),
          Clamp32(std::llabs(sh))};
}

void CDrawBox::CalcBounds() {
  Bounds = ScreenRect();
  Flags &= ~kObjectBoundsStale;
}

// Sets the Screen numbers as if there were no zoom, without touching ZoomX and ZoomY.
void CDrawBox::ResetScreenCoords() {
  for (TCoordParam& p : Rect) p.Screen = p.Value;
  if (TCoordParam* e = Extra()) e->Screen = e->Value;
  CalcBounds();
}

void CDrawBox::CalcScreenCoords() {
  // The extra parameter is a single length for both directions and follows the horizontal zoom.
  if (TCoordParam* e = Extra()) e->Screen = ZoomValue(e->Value, ZoomX);
  const INT sx = ZoomValue(Rect[kBoxX].Value, ZoomX);
  const INT sy = ZoomValue(Rect[kBoxY].Value, ZoomY);
  Rect[kBoxX].Screen = sx;
  Rect[kBoxY].Screen = sy;
  // The size is the distance between the zoomed edges, not the zoomed size. Rounded on its own,
  // the width could put the right edge a pixel away from a neighbour that starts at x + width.
  Rect[kBoxWidth].Screen = Clamp32(std::int64_t(ZoomSum(Rect[kBoxX].Value, Rect[kBoxWidth].Value, ZoomX)) - sx);
  Rect[kBoxHeight].Screen = Clamp32(std::int64_t(ZoomSum(Rect[kBoxY].Value, Rect[kBoxHeight].Value, ZoomY)) - sy);
  CalcBounds();
}

void CDrawBox::Scale(float factorX, float factorY) {
  if (TCoordParam* e = Extra()) e->Value = ZoomValue(e->Value, factorX);
  // The new position waits in locals, because the sizes below still need the unscaled x and y;
  // storing it earlier would scale them twice.
  const INT x = ZoomValue(Rect[kBoxX].Value, factorX);
  const INT y = ZoomValue(Rect[kBoxY].Value, factorY);
  Rect[kBoxWidth].Value = Clamp32(std::int64_t(ZoomSum(Rect[kBoxX].Value, Rect[kBoxWidth].Value, factorX)) - x);
  Rect[kBoxHeight].Value = Clamp32(std::int64_t(ZoomSum(Rect[kBoxY].Value, Rect[kBoxHeight].Value, factorY)) - y);
  Rect[kBoxX].Value = x;
  Rect[kBoxY].Value = y;
  CDrawObject::Scale(factorX, factorY);
}

void CDrawBox::Transform(DWORD kind, INT centreX, INT centreY) {
  // The corner that becomes the top-left one.
  const std::int64_t x = Rect[kBoxX].Value, y = Rect[kBoxY].Value;
  const std::int64_t w = Rect[kBoxWidth].Value, h = Rect[kBoxHeight].Value;
  INT cx = Rect[kBoxX].Value;
  INT cy = Rect[kBoxY].Value;
  // Picks the corner by the last pixel inside the box: y 10 with height 5 gives 14. Kinds other
  // than 0, 1 and 2 keep the top-left corner.
  if (kind == 0) cy = Clamp32(y + h - 1);
  if (kind == 1) cx = Clamp32(x + w - 1);
  if (kind == 2) cx = Clamp32(x + w);
  TransformPoint(TransformMatrix(kind, centreX, centreY), cx, cy);
  Rect[kBoxX].Value = cx;
  Rect[kBoxY].Value = cy;
  // Whole parameters change places, not just their Values, so whatever else a parameter carries
  // moves with its number.
  if (kind == 2) std::swap(Rect[kBoxWidth], Rect[kBoxHeight]);
  CDrawObject::Transform(kind, centreX, centreY);
  InvalidateBounds();
  CalcScreenCoords();
}

// Takes the parts in the order in which WriteSource puts them after the keyword: name block, four
// coordinates, the extra one if present, semicolon. The first failure ends the reading, and
// coordinates read before it keep their new contents.
bool CDrawBox::ReadSource(DWORD high, char* err) {
  if (!Owner || !ReadNameBlock(high, err)) return false;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !ReadParamComma(high, err)) return false;
    if (!ReadCoordParam(high, err, Rect[i])) return false;
  }
  if (TCoordParam* e = Extra()) {
    if (!ReadParamComma(high, err) || !ReadCoordParam(high, err, *e)) return false;
  }
  if (!Owner->ReadSemicolon(high, err)) return false;
  // Only a complete statement gets its Screen numbers and bounds worked out.
  CalcScreenCoords();
  return true;
}

// Builds the whole statement in line and hands it to the owner at the end. The base part runs even
// without an owner; the rest needs one. Any change of order here has to be made in ReadSource too.
void CDrawBox::WriteSource(DWORD high, char* line, CObjectCommon* running) {
  CDrawObject::WriteSource(high, line, running);
  if (!Owner) return;
  WriteObjectKeyword(high, line, Keyword(), Look);
  WriteNameBlock(high, line);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) AppendText(high, line, ", ");
    WriteCoordParam(high, line, Rect[i]);
  }
  if (TCoordParam* e = Extra()) {
    AppendText(high, line, ", ");
    WriteCoordParam(high, line, *e);
  }
  AppendText(high, line, ";");
  Owner->WriteIndentedLine(high, line);
}

// The two points may come in either order, since DragRect takes the smaller coordinates and
// absolute differences.
void CDrawBox::DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) {
  DragRect(Rect, point, anchor);
  InvalidateBounds();
}

void CDrawBox::MoveHandle(const TDrawPoint& p) {
  if (!CornerGrabbed()) return;
  // The anchor was fixed when the corner was hit, so the box is rebuilt from two points each time
  // and errors do not add up. Dragging past the anchor still gives a positive size.
  DragRect(Rect, p, {AnchorX, AnchorY});
  InvalidateBounds();
}

void CDrawBox::MoveBy(INT dx, INT dy) {
  Rect[kBoxX].Value += dx;
  Rect[kBoxY].Value += dy;
  InvalidateBounds();
}

bool CDrawBox::HitTest(INT x, INT y) {
  const std::int64_t sx = Rect[kBoxX].Screen, sy = Rect[kBoxY].Screen;
  // The last pixel inside is start + size - 1, so x 10 with width 5 ends at 14.
  const std::int64_t right = sx + Rect[kBoxWidth].Screen - 1, bottom = sy + Rect[kBoxHeight].Screen - 1;
  if (Look & kLookFill) return InRangeTol(sx, right, x) && InRangeTol(sy, bottom, y);
  // Without a fill only the four edges count, each over its own length; a point well inside is a
  // miss.
  return ((NearTol(x, sx) || NearTol(x, right)) && InRangeTol(sy, bottom, y)) ||
         ((NearTol(y, sy) || NearTol(y, bottom)) && InRangeTol(sx, right, x));
}

// Compares the point with Screen positions but stores the anchor in Value units, which is what
// MoveHandle works in. A miss leaves GrabbedHandle and the anchor as they were.
bool CDrawBox::HitCorner(INT x, INT y) {
  const std::int64_t sx = Rect[kBoxX].Screen, sy = Rect[kBoxY].Screen;
  const std::int64_t sw = Rect[kBoxWidth].Screen, sh = Rect[kBoxHeight].Screen;
  const std::int64_t vx = Rect[kBoxX].Value, vy = Rect[kBoxY].Value;
  const std::int64_t far_x = vx + Rect[kBoxWidth].Value - 1, far_y = vy + Rect[kBoxHeight].Value - 1;
  const struct {
    std::int64_t x, y;
    INT handle;
    std::int64_t anchorX, anchorY;
  } corners[4] = {{sx, sy, kHandleStart, far_x, far_y},
                  {sx, sy + sh - 1, kHandleBottomLeft, far_x, vy},
                  {sx + sw - 1, sy, kHandleTopRight, vx, far_y},
                  {sx + sw - 1, sy + sh - 1, kHandleEnd, vx, vy}};
  // The first match wins, so on a box smaller than the tolerance the top-left corner is taken
  // before the others.
  for (const auto& c : corners) {
    if (!NearTol(x, c.x) || !NearTol(y, c.y)) continue;
    GrabbedHandle = c.handle;
    AnchorX = Clamp32(c.anchorX);
    AnchorY = Clamp32(c.anchorY);
    return true;
  }
  return false;
}

bool CDrawBox::HitHandle(INT x, INT y) { return HitCorner(x, y); }

// Gives the position of the grabbed corner in zoomed or stored units. With no corner grabbed the
// point becomes zero.
void CDrawBox::HandlePoint(TDrawPoint& p, bool screen) {
  const auto v = [screen](const TCoordParam& c) { return std::int64_t(screen ? c.Screen : c.Value); };
  const std::int64_t x = v(Rect[kBoxX]), y = v(Rect[kBoxY]);
  const std::int64_t right = x + v(Rect[kBoxWidth]) - 1, bottom = y + v(Rect[kBoxHeight]) - 1;
  switch (GrabbedHandle) {
    case kHandleStart: p = {Clamp32(x), Clamp32(y)}; break;
    case kHandleBottomLeft: p = {Clamp32(x), Clamp32(bottom)}; break;
    case kHandleTopRight: p = {Clamp32(right), Clamp32(y)}; break;
    case kHandleEnd: p = {Clamp32(right), Clamp32(bottom)}; break;
    default: p = {}; break;
  }
}

// Tells which geometry rows belong to the grabbed corner. An idY of -1 means that only one row
// applies, as for the height alone at the bottom left; that is why the column is signed.
bool CDrawBox::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  const struct {
    INT handle;
    DWORD x;
    INT y;
    const char* caption;
  } rows[4] = {{kHandleStart, kRowX, INT(kRowY), "Levý horní roh obdélníku"_cz},
               {kHandleBottomLeft, kRowHeight, -1, "Výška obdélníku"_cz},
               {kHandleTopRight, kRowWidth, -1, "Šířka obdélníku"_cz},
               {kHandleEnd, kRowWidth, INT(kRowHeight), "Šířka a výška obdélníku"_cz}};
  for (const auto& r : rows) {
    if (r.handle != GrabbedHandle) continue;
    idX = INT(r.x);
    idY = r.y;
    Assign(high, caption, r.caption);
    return true;
  }
  return CDrawObject::GetHandleProperties(idX, idY, high, caption);
}

void CDrawBox::BoxStatusText(DWORD high, char* text) {
  text[0] = '\0';
  // The text stays empty while a handle other than a corner is held; with no handle at all the
  // plain position and size are shown.
  if (GrabbedHandle != kNoHandle && !CornerGrabbed()) return;
  char buf[200];
  int n = std::snprintf(buf, sizeof buf, "x=%d y=%d w=%d d=%d", int(Rect[kBoxX].Value), int(Rect[kBoxY].Value),
                        int(Rect[kBoxWidth].Value), int(Rect[kBoxHeight].Value));
  // The differences are taken against DragStart, so SaveDragStart has to run before the drag
  // changes anything. The first part has at most 55 characters, which keeps buf + n inside the
  // buffer.
  if (CornerGrabbed()) {
    std::snprintf(buf + n, sizeof buf - n, " ( dx=%lld dy=%lld dw=%lld dd=%lld )",
                  (long long)Rect[kBoxX].Value - DragStart[0], (long long)Rect[kBoxY].Value - DragStart[1],
                  (long long)Rect[kBoxWidth].Value - DragStart[2], (long long)Rect[kBoxHeight].Value - DragStart[3]);
  }
  Assign(high, text, buf);
}

// Only for classes whose Extra() is not null, because the pointer is used unchecked.
void CDrawBox::ExtraStatusText(DWORD high, char* text) {
  const TCoordParam* e = Extra();
  char buf[80];
  std::snprintf(buf, sizeof buf, "r=%d ( dr=%lld )", int(e->Value), (long long)e->Value - DragStartExtra);
  Assign(high, text, buf);
}

void CDrawBox::GetStatusText(DWORD high, char* text) { BoxStatusText(high, text); }

void CDrawBox::DrawDragOutline() {
  DrawXorOutline([&] { OutlineBox(ScreenRect()); });
}

// The far squares sit on the last pixel inside the box, the same points that HitCorner tests.
void CDrawBox::DrawCornerHandles() {
  const INT sx = Rect[kBoxX].Screen, sy = Rect[kBoxY].Screen;
  const INT right = Clamp32(std::int64_t(sx) + Rect[kBoxWidth].Screen - 1);
  const INT bottom = Clamp32(std::int64_t(sy) + Rect[kBoxHeight].Screen - 1);
  DrawHandleSquare(sx, sy);
  DrawHandleSquare(sx, bottom);
  DrawHandleSquare(right, sy);
  DrawHandleSquare(right, bottom);
}

void CDrawBox::DrawHandles() {
  SetInvertMode(true);
  // In this state one small circle at the top-left corner replaces the squares.
  if (Flags & kObjectHandleCircle)
    vgr::Circle(Rect[kBoxX].Screen, Rect[kBoxY].Screen, 2);
  else
    DrawCornerHandles();
  SetInvertMode(false);
}

bool CDrawBox::Evaluate(bool force) {
  if (!Owner || !Owner->Expressions) return false;
  // The call stands before "|| changed" in the lines below so that each parameter gets evaluated;
  // the other way round, the first change would skip the rest.
  bool changed = CDrawObject::Evaluate(force);
  // Each call takes a neighbouring pair, x with y and then width with height, so it relies on the
  // order of Rect.
  changed = EvaluatePointParams(&Rect[kBoxX], Owner->Expressions, force) || changed;
  changed = EvaluatePointParams(&Rect[kBoxWidth], Owner->Expressions, force) || changed;
  if (TCoordParam* e = Extra()) changed = EvaluateCoordParam(*e, Owner->Expressions, force) || changed;
  if (changed) {
    InvalidateBounds();
    CalcScreenCoords();
  }
  return changed;
}

void CDrawBox::Paint(DWORD mode) {
  // The normalised rectangle lets boxes with negative sizes paint like others.
  const vcore::TRect r = ScreenRect();
  PaintShape(
      mode, 0, [&] { OutlineBox(r); }, [&](bool outlined) { vgr::BoxFill(r.x, r.y, r.w, r.h, outlined); });
}

// The bare shape without an outline.
void CDrawBox::PaintMask() {
  const vcore::TRect r = ScreenRect();
  vgr::BoxFill(r.x, r.y, r.w, r.h, false);
}

// Keeps the Values that the status texts subtract during a drag.
void CDrawBox::SaveDragStart() {
  for (int i = 0; i < 4; ++i) DragStart[i] = Rect[i].Value;
  if (TCoordParam* e = Extra()) DragStartExtra = e->Value;
}

CDrawObject* CDrawBox::Clone() {
  // The base clone has to be of the same class as this object: the cast is unchecked, and the
  // clone's Extra() is used wherever this object has one.
  auto* clone = static_cast<CDrawBox*>(CDrawObject::Clone());
  if (!clone) return nullptr;
  CopyParamsTo(clone->Rect, Rect, 4);
  if (TCoordParam* e = Extra()) CopyCoordParam(*clone->Extra(), *e);
  clone->AnchorX = AnchorX;
  clone->AnchorY = AnchorY;
  clone->GrabbedHandle = GrabbedHandle;
  // Runs after the copies so that the clone's Screen numbers and bounds come from its new Values.
  clone->CalcScreenCoords();
  return clone;
}

// Stops at the first part that fails, so later parameters may remain unchecked.
bool CDrawBox::CheckExpressions(DWORD context) {
  TCoordParam* e = Extra();
  return CDrawObject::CheckExpressions(context) && CheckParamExpressions(Rect, 4, context) &&
         (!e || CheckParamExpressions(e, 1, context));
}

void CDrawBox::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  if (!sink) return;
  // The top level gets the base rows and the geometry header, the geometry level the four
  // coordinates; other levels add nothing here.
  if (level == kLevelTop) {
    CDrawObject::DescribeProperties(level, sink);
    DescribeGeometryHeader(sink);
  } else if (level == kLevelGeometry) {
    // Rows and parameters are passed as parallel arrays, so kBoxRows must keep the order x, y,
    // width, height used in Rect.
    DescribeParamRows(sink, kBoxRows, Rect, 4);
  }
}

bool CDrawBox::SetProperty(DWORD rowId, TPropertyValue* value) {
  // The base class has the first chance at a row id; the geometry is tried only if it declines.
  return CDrawObject::SetProperty(rowId, value) || SetParamRow(kBoxRows, Rect, 4, rowId, value);
}

// Holds the radius or shadow between 0 and half of the shorter side. For 40 x 21 the limit is 10,
// so 30 becomes 10 and -5 becomes 0. Needs a class with an extra parameter.
void CDrawBox::LimitExtra(std::int64_t value) {
  const std::int64_t limit = std::min<std::int64_t>(Rect[kBoxWidth].Value / 2, Rect[kBoxHeight].Value / 2);
  Extra()->Value = Clamp32(std::min(std::max<std::int64_t>(0, value), limit));
}

// --- Rounded box -----------------------------------------------------------------------------------

CDrawRoundBox::CDrawRoundBox() { Kind = kObjectRoundBox; }

void CDrawRoundBox::DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) {
  CDrawBox::DragCreate(point, anchor);
  // The base call must come first, since the radius is a quarter of the shorter new side: 40 x 20
  // gives 5.
  Radius.Value = std::min(Rect[kBoxWidth].Value / 4, Rect[kBoxHeight].Value / 4);
}

void CDrawRoundBox::MoveHandle(const TDrawPoint& p) {
  if (GrabbedHandle != kHandleRadius) return CDrawBox::MoveHandle(p);
  // Only the horizontal position counts, as the handle slides along the bottom edge: x 10 and
  // width 40 with the pointer at 42 give a radius of 8.
  LimitExtra(std::int64_t(Rect[kBoxX].Value) + Rect[kBoxWidth].Value - p.x);
  InvalidateBounds();
}

bool CDrawRoundBox::HitTest(INT x, INT y) {
  const std::int64_t sx = Rect[kBoxX].Screen, sy = Rect[kBoxY].Screen;
  const std::int64_t right = sx + Rect[kBoxWidth].Screen, bottom = sy + Rect[kBoxHeight].Screen;
  const std::int64_t r = Radius.Screen;
  // The centres of the corner arcs, one radius in from both neighbouring edges.
  const std::int64_t centres[4][2] = {{sx + r, sy + r}, {right - r, sy + r}, {sx + r, bottom - r}, {right - r, bottom - r}};
  if (Look & kLookFill) {
    // A filled shape is tested as two crossing bands plus four discs, which leaves out the tips of
    // the corners.
    if (InRangeTol(sx + r, right - r, x) && InRangeTol(sy, bottom, y)) return true;
    if (InRangeTol(sx, right, x) && InRangeTol(sy + r, bottom - r, y)) return true;
    for (const auto& c : centres)
      if (Distance(x - c[0], y - c[1]) <= r + kHitTolerance) return true;
    return false;
  }
  // Without a fill the straight parts of the edges are tested first, then the distance from the
  // arc centres, which has to be close to the radius.
  if (InRangeTol(sx + r, right - r, x) && (NearTol(y, sy) || NearTol(y, bottom))) return true;
  if (InRangeTol(sy + r, bottom - r, y) && (NearTol(x, sx) || NearTol(x, right))) return true;
  for (const auto& c : centres)
    if (NearTol(Distance(x - c[0], y - c[1]), r)) return true;
  return false;
}

bool CDrawRoundBox::HitHandle(INT x, INT y) {
  // Corners come first and win where handles overlap. With radius 0 the radius handle lies just
  // one pixel from the bottom-right corner in each direction.
  if (HitCorner(x, y)) return true;
  const std::int64_t hx = std::int64_t(Rect[kBoxX].Screen) + Rect[kBoxWidth].Screen - Radius.Screen;
  const std::int64_t hy = std::int64_t(Rect[kBoxY].Screen) + Rect[kBoxHeight].Screen;
  if (!NearTol(x, hx) || !NearTol(y, hy)) return false;
  GrabbedHandle = kHandleRadius;
  return true;
}

void CDrawRoundBox::HandlePoint(TDrawPoint& p, bool screen) {
  if (GrabbedHandle != kHandleRadius) return CDrawBox::HandlePoint(p, screen);
  const auto v = [screen](const TCoordParam& c) { return std::int64_t(screen ? c.Screen : c.Value); };
  // The reverse of MoveHandle in stored units: x 10, width 40 and radius 8 give 42, which leads
  // back to 8.
  p = {Clamp32(v(Rect[kBoxX]) + v(Rect[kBoxWidth]) - v(Radius)), Clamp32(v(Rect[kBoxY]) + v(Rect[kBoxHeight]) - 1)};
}

bool CDrawRoundBox::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  if (GrabbedHandle != kHandleRadius) return CDrawBox::GetHandleProperties(idX, idY, high, caption);
  idX = INT(kRowRadius);
  // One row only; the radius has no second coordinate.
  idY = -1;
  Assign(high, caption, kRadiusCaption);
  return true;
}

void CDrawRoundBox::GetStatusText(DWORD high, char* text) {
  if (GrabbedHandle == kHandleRadius)
    ExtraStatusText(high, text);
  else
    BoxStatusText(high, text);
}

void CDrawRoundBox::DrawHandles() {
  SetInvertMode(true);
  if (Flags & kObjectHandleCircle) {
    vgr::Circle(Rect[kBoxX].Screen, Rect[kBoxY].Screen, 2);
  } else {
    DrawCornerHandles();
    DrawHandleSquare(Clamp32(std::int64_t(Rect[kBoxX].Screen) + Rect[kBoxWidth].Screen - Radius.Screen - 1),
                     Clamp32(std::int64_t(Rect[kBoxY].Screen) + Rect[kBoxHeight].Screen - 1));
  }
  SetInvertMode(false);
}

// LimitExtra works only while the handle is dragged, so a radius that came from the source text or
// a property may be too large or negative. Painting limits it again: 30 x 10 with radius 20 is
// drawn with 5, and a negative radius with 0.
INT CDrawRoundBox::PaintRadius() const {
  const vcore::TRect r = ScreenRect();
  return std::max(0, std::min({r.w / 2, r.h / 2, Radius.Screen}));
}

void CDrawRoundBox::Paint(DWORD mode) {
  const INT radius = PaintRadius();
  // Without rounding the plain box does the whole job, including the mode checks made below for
  // the rounded case.
  if (radius == 0) return CDrawBox::Paint(mode);
  if (!(mode & kPaintShown) || (mode & kPaintSkip)) return;
  const vcore::TRect r = ScreenRect();
  const bool outline = (Look & kLookOutline) != 0;
  if (!(Look & kLookFill)) {
    vgr::RoundedBox(r.x, r.y, r.w, r.h, radius);
  } else if (Attributes && Attributes->HasComplexFill()) {
    // A complex fill goes through the mask so that it follows the rounded corners; the outline is
    // drawn afterwards and stays on top.
    PaintComplexFill(mode | kFillThroughMask);
    if (outline) vgr::RoundedBox(r.x, r.y, r.w, r.h, radius);
  } else {
    vgr::RoundedBoxFill(r.x, r.y, r.w, r.h, radius, outline);
  }
}

void CDrawRoundBox::PaintMask() {
  const vcore::TRect r = ScreenRect();
  // Takes the same limited radius as Paint, which keeps the mask and the outline in the same
  // shape.
  const INT radius = PaintRadius();
  if (radius == 0)
    vgr::BoxFill(r.x, r.y, r.w, r.h, false);
  else
    vgr::RoundedBoxFill(r.x, r.y, r.w, r.h, radius, false);
}

void CDrawRoundBox::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  CDrawBox::DescribeProperties(level, sink);
  // The base call returns quietly on a null sink, so the check is needed again here. The radius
  // row follows the four box rows.
  if (sink && level == kLevelGeometry) DescribeParamRows(sink, &kRadiusRow, &Radius, 1);
}

bool CDrawRoundBox::SetProperty(DWORD rowId, TPropertyValue* value) {
  return CDrawBox::SetProperty(rowId, value) || SetParamRow(&kRadiusRow, &Radius, 1, rowId, value);
}

// --- Shaded frame ----------------------------------------------------------------------------------

CDrawFrame::CDrawFrame() {
  Kind = kObjectFrame;
  Style = kStyleFrame;
}

void CDrawFrame::DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) {
  CDrawBox::DragCreate(point, anchor);
  // Starts at a quarter of the shorter side, which needs the size set by the base call.
  Shadow.Value = std::min(Rect[kBoxWidth].Value / 4, Rect[kBoxHeight].Value / 4);
}

void CDrawFrame::MoveHandle(const TDrawPoint& p) {
  if (!ShadowGrabbed()) return CDrawBox::MoveHandle(p);
  const std::int64_t x = Rect[kBoxX].Value, y = Rect[kBoxY].Value;
  const std::int64_t w = Rect[kBoxWidth].Value, h = Rect[kBoxHeight].Value;
  // The shadow is the distance from the grabbed side inwards: y 10 and height 30 with the bottom
  // handle at 35 give 5. One number serves all four sides, so they change together.
  std::int64_t a = 0;
  switch (GrabbedHandle) {
    case kHandleShadowTop: a = p.y - y; break;
    case kHandleShadowBottom: a = y + h - p.y; break;
    case kHandleShadowLeft: a = p.x - x; break;
    // ShadowGrabbed has turned other handles away, which leaves the right side.
    default: a = x + w - p.x; break;
  }
  LimitExtra(a);
  InvalidateBounds();
}

// The whole area counts with or without a fill, unlike the plain box, and no tolerance is added.
bool CDrawFrame::HitTest(INT x, INT y) {
  const std::int64_t sx = Rect[kBoxX].Screen, sy = Rect[kBoxY].Screen;
  return sx <= x && x <= sx + Rect[kBoxWidth].Screen && sy <= y && y <= sy + Rect[kBoxHeight].Screen;
}

bool CDrawFrame::HitHandle(INT x, INT y) {
  if (HitCorner(x, y)) return true;
  const std::int64_t sx = Rect[kBoxX].Screen, sy = Rect[kBoxY].Screen;
  const std::int64_t sw = Rect[kBoxWidth].Screen, sh = Rect[kBoxHeight].Screen, ss = Shadow.Screen;
  // The shadow handles lie on the inner edge of the band, at the middle of each side. For a frame
  // at 0, 0 of 100 x 60 with shadow 8, the left one is at 8, 30 and the right one at 92, 30.
  const struct {
    std::int64_t x, y;
    INT handle;
  } bands[4] = {{sx + ss, sy + sh / 2, kHandleShadowLeft},
                {sx + sw - ss, sy + sh / 2, kHandleShadowRight},
                {sx + sw / 2, sy + ss, kHandleShadowTop},
                {sx + sw / 2, sy + sh - ss, kHandleShadowBottom}};
  // No anchor is stored for these; MoveHandle measures from the sides of the frame.
  for (const auto& b : bands) {
    if (!NearTol(x, b.x) || !NearTol(y, b.y)) continue;
    GrabbedHandle = b.handle;
    return true;
  }
  return false;
}

void CDrawFrame::HandlePoint(TDrawPoint& p, bool screen) {
  if (!ShadowGrabbed()) return CDrawBox::HandlePoint(p, screen);
  const auto v = [screen](const TCoordParam& c) { return std::int64_t(screen ? c.Screen : c.Value); };
  const std::int64_t x = v(Rect[kBoxX]), y = v(Rect[kBoxY]), w = v(Rect[kBoxWidth]), h = v(Rect[kBoxHeight]);
  const std::int64_t s = v(Shadow);
  switch (GrabbedHandle) {
    case kHandleShadowTop: p = {Clamp32(x + w / 2), Clamp32(y + s)}; break;
    case kHandleShadowBottom: p = {Clamp32(x + w / 2), Clamp32(y + h - s)}; break;
    case kHandleShadowLeft: p = {Clamp32(x + s), Clamp32(y + h / 2)}; break;
    default: p = {Clamp32(x + w - s), Clamp32(y + h / 2)}; break;
  }
}

bool CDrawFrame::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  if (!ShadowGrabbed()) return CDrawBox::GetHandleProperties(idX, idY, high, caption);
  idX = INT(kRowRadius);
  idY = -1;
  Assign(high, caption, kShadowCaption);
  return true;
}

void CDrawFrame::GetStatusText(DWORD high, char* text) {
  if (ShadowGrabbed())
    ExtraStatusText(high, text);
  else
    BoxStatusText(high, text);
}

void CDrawFrame::DrawHandles() {
  SetInvertMode(true);
  if (Flags & kObjectHandleCircle) {
    vgr::Circle(Rect[kBoxX].Screen, Rect[kBoxY].Screen, 2);
  } else {
    DrawCornerHandles();
    const std::int64_t sx = Rect[kBoxX].Screen, sy = Rect[kBoxY].Screen;
    const std::int64_t sw = Rect[kBoxWidth].Screen, sh = Rect[kBoxHeight].Screen, ss = Shadow.Screen;
    // The squares on the right and bottom are moved one pixel inwards, as the corner squares are.
    DrawHandleSquare(Clamp32(sx + ss), Clamp32(sy + sh / 2));
    DrawHandleSquare(Clamp32(sx + sw - ss - 1), Clamp32(sy + sh / 2));
    DrawHandleSquare(Clamp32(sx + sw / 2), Clamp32(sy + ss));
    DrawHandleSquare(Clamp32(sx + sw / 2), Clamp32(sy + sh - ss - 1));
  }
  SetInvertMode(false);
}

// How far the shading is moved in to make room for the outline: 0 without an outline, otherwise
// about half the pen width and at least 1. Widths 0 to 4 give 1, and 5 and 6 give 2.
INT CDrawFrame::OutlineBand() {
  if (!(Look & kLookOutline)) return 0;
  DWORD width = 0;
  if (Attributes) Attributes->GetZoomedPenWidth(width);
  if (width == 0) return 1;
  const INT band = INT((width - 1) >> 1);
  return band == 0 ? 1 : band;
}

void CDrawFrame::Paint(DWORD mode) {
  if (!(mode & kPaintShown) || (mode & kPaintSkip)) return;
  vcore::TRect r = ScreenRect();
  // The sign of the shadow is ignored and its size is held to half of the shorter side, so
  // opposite bands cannot overlap: -6 is drawn as 6, and 20 in a height of 30 as 15.
  const INT s = std::max(0, Clamp32(std::min<std::int64_t>({std::llabs(std::int64_t(Shadow.Screen)), r.w / 2, r.h / 2})));
  // The write mode is forced to plain painting for the frame and put back at the end, so later
  // drawing finds it unchanged. An early return added in between would have to restore it too.
  const std::uint32_t previous = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(vgr::wmPaint);
  const INT p = OutlineBand();
  // With p of 2, a width of 100 leaves 96 for the shading.
  r = {r.x + p, r.y + p, r.w - 2 * p, r.h - 2 * p};
  if (!(Look & kLookFill)) {
    vgr::ShadedFrame(r.x, r.y, r.w, r.h, s);
  } else if (Attributes && Attributes->HasComplexFill()) {
    PaintComplexFill(mode);
    // The frame is drawn after the fill, which would otherwise cover the shading.
    vgr::ShadedFrame(r.x, r.y, r.w, r.h, s);
  } else {
    vgr::ShadedFrameFill(r.x, r.y, r.w, r.h, s);
  }
  // Undoes the inset, so the outline follows the original rectangle, and comes last to lie over
  // the shading.
  if (Look & kLookOutline) OutlineBox({r.x - p, r.y - p, r.w + 2 * p, r.h + 2 * p});
  vgr::SetGCWriteMode(previous);
}

void CDrawFrame::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  CDrawBox::DescribeProperties(level, sink);
  // Like the radius row, this needs its own null check after the base call.
  if (sink && level == kLevelGeometry) DescribeParamRows(sink, &kShadowRow, &Shadow, 1);
}

bool CDrawFrame::SetProperty(DWORD rowId, TPropertyValue* value) {
  return CDrawBox::SetProperty(rowId, value) || SetParamRow(&kShadowRow, &Shadow, 1, rowId, value);
}

// Reads the base part, the four coordinates and the extra record in the order of WriteStream; the
// two must change together. A failure returns false and leaves in place whatever was read before
// it.
bool CDrawBox::ReadStream(vstream::CStream& stream, DWORD version) {
  if (!CDrawObject::ReadStream(stream, version) || !ReadCoordRecords(stream, version, Rect, 4)) return false;
  if (TCoordParam* e = Extra(); e && !ReadCoordRecord(stream, version, *e)) return false;
  InvalidateBounds();
  return true;
}

bool CDrawBox::WriteStream(vstream::CStream& stream) {
  TCoordParam* e = Extra();
  // The extra record is written only by classes that have one, so the object read back must be of
  // the same class.
  return CDrawObject::WriteStream(stream) && WriteCoordRecords(stream, Rect, 4) && (!e || WriteCoordRecord(stream, *e));
}

}  // namespace vi_cnvso
