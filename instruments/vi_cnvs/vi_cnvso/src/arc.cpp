// Arcs and pies: the statement with eight parameters, the ends projected
// onto the ellipse, the quadrant order of the angular test, hits, the seven
// handles, the status texts with angles, transforms, painting and rows.
#include "vi_cnvso/arc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qk/cp1250.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/complex_fill.h"
#include "views/vgr.h"

namespace vi_cnvso {

namespace {

// The row order is fixed: DescribeProperties and SetProperty apply the first four rows to Params
// and the four from Rows() + 4 to Ends. A row moved across that border would edit the wrong
// parameter. Captions without accented letters need no _cz suffix.
const TParamRow kArcRows[8] = {
    {kRowX, "Střed x"_cz, "X-ová souřadnice středu oblouku"_cz},
    {kRowY, "Střed y"_cz, "Y-ová souřadnice středu oblouku"_cz},
    {kRowRadius, "Poloměr x"_cz, "Poloměr oblouku v ose x"_cz},
    {kRowRadiusY, "Poloměr y"_cz, "Poloměr oblouku v ose y"_cz},
    {kRowStartX, "Počátek x"_cz, "X-ová souřadnice počátku oblouku"_cz},
    {kRowStartY, "Počátek y"_cz, "Y-ová souřadnice počátku oblouku"_cz},
    {kRowArcEndX, "Konec x", "X-ová souřadnice konce oblouku"_cz},
    {kRowArcEndY, "Konec y", "Y-ová souřadnice konce oblouku"_cz},
};
// Same ids, captions and order as kArcRows, because the shared methods index whichever table
// Rows() returns in the same way. The hints are what differs.
const TParamRow kPieRows[8] = {
    {kRowX, "Střed x"_cz, "X-ová souřadnice středu výseče"_cz},
    {kRowY, "Střed y"_cz, "Y-ová souřadnice středu výseče"_cz},
    {kRowRadius, "Poloměr x"_cz, "Poloměr výseče v ose x"_cz},
    {kRowRadiusY, "Poloměr y"_cz, "Poloměr výseče v ose y"_cz},
    {kRowStartX, "Počátek x"_cz, "X-ová souřadnice počátku výseče"_cz},
    {kRowStartY, "Počátek y"_cz, "Y-ová souřadnice počátku výseče"_cz},
    {kRowArcEndX, "Konec x", "X-ová souřadnice konce výseče"_cz},
    {kRowArcEndY, "Konec y", "Y-ová souřadnice konce výseče"_cz},
};

// The angle of a point about the centre in degrees, y upward, 0 to 360.
constexpr float kFullTurn = 6.2831855f;
constexpr float kHalfTurn = 3.1415927f;
// The y difference is negated because drawing y grows downward. atan2 gives negative angles below
// the centre, so a full turn is added: about (0, 0) the point (10, -10) gives 45, and (0, 10)
// gives -90 and so 270. The differences are taken in 64 bits, so distant coordinates do not
// overflow.
float Degrees(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy) {
  float a = std::atan2(-float(y - cy), float(x - cx));
  if (a < 0) a += kFullTurn;
  return a / kHalfTurn * 180.0f;
}

// Takes 64-bit arguments so that the difference of two INT values cannot overflow.
bool NearUnit(std::int64_t a, std::int64_t b) { return a - b <= 1 && b - a <= 1; }

// Cut to one decimal toward zero, in the general form with 6 digits.
void AngleText(float value, DWORD high, char* text) {
  // The flag is not looked at; GetStatusText passes buffers that already hold an empty string. The
  // cut turns 45.67 into 456 tenths and so 45.6, and -45.67 into -45.6.
  bool ok = false;
  rtbase::LngRealToStr(6, false, std::trunc(double(value) * 10.0) / 10.0, high, text, ok);
}

// Quadrants: 1 right below, 2 left below, 3 right above, 4 left above the
// centre (y downward); the first that holds.
int Quadrant(const TDrawPoint& p, const TDrawPoint& c) {
  // The order of the tests settles points on the axes: straight right, straight below and the
  // centre itself give 1, straight left gives 2, straight above gives 3. Quadrant 4 therefore
  // holds no axis points.
  if (p.x >= c.x && p.y >= c.y) return 1;
  if (p.x <= c.x && p.y >= c.y) return 2;
  if (p.x >= c.x && p.y <= c.y) return 3;
  return 4;
}

// Whether q follows p counter-clockwise inside their common quadrant.
bool Follows(const TDrawPoint& q, const TDrawPoint& p, const TDrawPoint& c) {
  // Compares x and y instead of angles, which works because along an ellipse both run one way
  // within a quadrant. Right below the centre, counter-clockwise means x growing and y shrinking:
  // with c at (0, 0), (8, 6) follows (6, 8). The comparisons include equality, so a point follows
  // itself; OnArc builds its treatment of the two ends on that.
  const int k = Quadrant(p, c);
  if (Quadrant(q, c) != k) return false;
  switch (k) {
    case 1: return q.x >= p.x && q.y <= p.y;
    case 2: return q.x >= p.x && q.y >= p.y;
    case 3: return q.x <= p.x && q.y <= p.y;
    default: return q.x <= p.x && q.y >= p.y;
  }
}

// The counter-clockwise order of the quadrants: 1, 3, 4, 2.
int OrderIndex(int quadrant) {
  // Indexed by the quadrant number 1 to 4; entry 0 is a filler.
  static constexpr int kIndex[5] = {0, 0, 3, 1, 2};
  return kIndex[quadrant];
}

}  // namespace

// Tells whether p lies on the arc that runs counter-clockwise on the screen from s to e about c.
// The points are expected on the ellipse, since Follows orders them by their coordinates alone.
// The start belongs to the arc and the end does not.
bool OnArc(const TDrawPoint& p, const TDrawPoint& s, const TDrawPoint& e, const TDrawPoint& c) {
  const int qs = Quadrant(s, c), qe = Quadrant(e, c), qp = Quadrant(p, c);
  if (qs == qe) {
    // With both ends in one quadrant the arc is either the short piece between them or nearly the
    // whole ellipse, depending on whether e follows s. The long arc covers the other three
    // quadrants completely and, in this one, what comes from s onward or before e. Coinciding ends
    // count as the short piece, which then contains no point.
    const bool short_arc = Follows(e, s, c);
    if (qp != qs) return !short_arc;
    if (short_arc) return Follows(p, s, c) && !Follows(p, e, c);
    return Follows(p, s, c) || !Follows(p, e, c);
  }
  if (qp == qs) return Follows(p, s, c);
  if (qp == qe) return !Follows(p, e, c);
  // Strictly between, going round from the start's quadrant.
  const int from = OrderIndex(qs);
  // Steps counted from the start's quadrant; adding 4 keeps the remainder from going negative.
  // From quadrant 2 (index 3) to quadrant 3 (index 1) there are 2 steps; quadrant 1 is at step 1
  // and lies between, quadrant 4 is at step 3 and does not.
  const int to = (OrderIndex(qe) - from + 4) % 4;
  const int at = (OrderIndex(qp) - from + 4) % 4;
  return at > 0 && at < to;
}

CDrawArc::CDrawArc() {
  Kind = kObjectArc;
  Style = kStyleInk;
}

void CDrawArc::Done() {
  // The ends' expression references are given back here; the inherited Done knows nothing of the
  // Ends array.
  ReleaseParams(Ends, 4);
  CDrawEllipse::Done();
}

void CDrawArc::SetOrigin(const TDrawPoint& p) {
  // The origin is the centre less the radii, so the move brings that corner to p. With centre x
  // 50, radius 20 and p.x 100 the shift is 70: the centre goes to 120 and the corner to 100.
  MoveBy(Clamp32(std::int64_t(p.x) + Params[kEllipseRadiusX].Value - Params[kEllipseX].Value),
         Clamp32(std::int64_t(p.y) + Params[kEllipseRadiusY].Value - Params[kEllipseY].Value));
}

void CDrawArc::GetPaintBounds(vcore::TRect& r) {
  // CalcBounds returns at once unless the stale flag is set, so setting it forces a fresh
  // calculation, including the projection of the ends.
  Flags |= kObjectBoundsStale;
  CalcBounds();
  GetBounds(r);
  if (Look & kLookOutline) OutlinePaintBounds(Attributes, r);
}

// Pulls the end whose x is Ends[i] (i is 0 or 2) onto the ellipse along the ray from the centre,
// and answers whether it moved. It changes the drawing values alone; the caller must bring the
// screen values up to date.
bool CDrawArc::ProjectEnd(int i) {
  // An end with live expressions for both coordinates keeps the values they gave. With one
  // expression or none the end is still projected.
  if (Ends[i].Expression && Ends[i + 1].Expression) return false;
  TDrawPoint p{Ends[i].Value, Ends[i + 1].Value};
  EllipseRayPoint(p, Params[kEllipseX].Value, Params[kEllipseY].Value, Params[kEllipseRadiusX].Value,
                  Params[kEllipseRadiusY].Value);
  // A point that already lies on the ellipse to within the unit the
  // projection truncates stays: projecting again would move it by that
  // unit, and a drawing saved again and again would creep.
  if (NearUnit(p.x, Ends[i].Value) && NearUnit(p.y, Ends[i + 1].Value)) return false;
  Ends[i].Value = p.x;
  Ends[i + 1].Value = p.y;
  return true;
}

void CDrawArc::CalcBounds() {
  if (!(Flags & kObjectBoundsStale)) return;
  bool moved = ProjectEnd(0);
  // The call stands before the || so that the second end is projected even when the first one has
  // moved.
  moved = ProjectEnd(2) || moved;
  if (moved)
    for (int i = 0; i < 4; ++i) Ends[i].Screen = ZoomValue(Ends[i].Value, i % 2 ? ZoomY : ZoomX);
  // Called last, with the stale flag still set, because the inherited method works out the bounds
  // themselves.
  CDrawEllipse::CalcBounds();
}

void CDrawArc::ResetScreenCoords() {
  for (TCoordParam& p : Ends) p.Screen = p.Value;
  Flags |= kObjectBoundsStale;
  CDrawEllipse::ResetScreenCoords();
}

void CDrawArc::CalcScreenCoords() {
  // Even indexes are x and odd ones y, in Ends as in the first four Params; the other loops over
  // the ends rely on the same layout.
  for (int i = 0; i < 4; ++i) Ends[i].Screen = ZoomValue(Ends[i].Value, i % 2 ? ZoomY : ZoomX);
  Flags |= kObjectBoundsStale;
  CDrawEllipse::CalcScreenCoords();
}

void CDrawArc::Scale(float factorX, float factorY) {
  // Scales the drawing values themselves, not the screen values. The ends take the same factors as
  // the ellipse and so stay on it apart from rounding.
  for (int i = 0; i < 4; ++i) Ends[i].Value = ZoomValue(Ends[i].Value, i % 2 ? factorY : factorX);
  CDrawEllipse::Scale(factorX, factorY);
}

void CDrawArc::Transform(DWORD kind, INT centreX, INT centreY) {
  // A mirror reverses the direction: the ends change places.
  if (kind == 0 || kind == 1) {
    // The arc runs counter-clockwise from start to end, so mirrored ends left in place would
    // select the rest of the ellipse. A quarter from right to top, mirrored left to right, would
    // become three quarters from left to top; swapped, it is the quarter from top to left. Whole
    // parameters are exchanged, so the expressions go along with their values.
    std::swap(Ends[0], Ends[2]);
    std::swap(Ends[1], Ends[3]);
  }
  const TAffineMatrix m = TransformMatrix(kind, centreX, centreY);
  TransformPoint(m, Ends[0].Value, Ends[1].Value);
  TransformPoint(m, Ends[2].Value, Ends[3].Value);
  CDrawEllipse::Transform(kind, centreX, centreY);
}

bool CDrawArc::ReadSource(DWORD high, char* err) {
  if (!Owner || !ReadNameBlock(high, err)) return false;
  // The order in the source is centre x, y, radius x, y, start x, y, end x, y. WriteSource must
  // keep the same order, or a written statement would read back as another shape.
  for (int i = 0; i < 8; ++i) {
    if (i > 0 && !ReadParamComma(high, err)) return false;
    if (!ReadCoordParam(high, err, i < 4 ? Params[i] : Ends[i - 4])) return false;
  }
  if (!Owner->ReadSemicolon(high, err)) return false;
  // Reading fills the drawing values, so the screen values are worked out once the statement is
  // complete. A failure earlier on returns before this step.
  CalcScreenCoords();
  return true;
}

void CDrawArc::WriteSource(DWORD high, char* line, CObjectCommon* running) {
  CDrawObject::WriteSource(high, line, running);
  if (!Owner) return;
  // Both classes share this method, so the keyword is chosen by Kind. An arc is written with the
  // outline look whatever Look holds; a pie passes its own.
  if (Kind == kObjectPie)
    WriteObjectKeyword(high, line, "pie", Look);
  else
    WriteObjectKeyword(high, line, "arc", kLookOutline);
  WriteNameBlock(high, line);
  for (int i = 0; i < 8; ++i) {
    if (i > 0) AppendText(high, line, ", ");
    WriteCoordParam(high, line, i < 4 ? Params[i] : Ends[i - 4]);
  }
  AppendText(high, line, ";");
  Owner->WriteIndentedLine(high, line);
}

void CDrawArc::DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) {
  CDrawEllipse::DragCreate(point, anchor);
  const std::int64_t cx = Params[kEllipseX].Value, cy = Params[kEllipseY].Value;
  const std::int64_t rx = Params[kEllipseRadiusX].Value, ry = Params[kEllipseRadiusY].Value;
  // The ends start on the rays to the upper right and lower right. With centre (100, 100) and
  // radii 40 and 20 the rays go through (120, 90) and (120, 110) and meet the ellipse near (128,
  // 86) and (128, 114). Counter-clockwise from the first to the second, the new arc goes round the
  // left side and is open on the right.
  const TDrawPoint ends[2] = {{Clamp32(cx + rx / 2), Clamp32(cy - ry / 2)}, {Clamp32(cx + rx / 2), Clamp32(cy + ry / 2)}};
  for (int i = 0; i < 2; ++i) {
    TDrawPoint p = ends[i];
    EllipseRayPoint(p, INT(cx), INT(cy), INT(rx), INT(ry));
    Ends[2 * i].Value = p.x;
    Ends[2 * i + 1].Value = p.y;
  }
  InvalidateBounds();
}

void CDrawArc::MoveHandle(const TDrawPoint& p) {
  // Projects both ends, given relative to (cx, cy), and then shifts them by the distance from
  // there to the present centre. Called with the present centre the shift is 0; called with (0, 0)
  // it puts ends held relative to the centre back in place.
  const auto project = [this](INT cx, INT cy) {
    for (int i = 0; i < 4; i += 2) {
      TDrawPoint e{Ends[i].Value, Ends[i + 1].Value};
      EllipseRayPoint(e, cx, cy, Params[kEllipseRadiusX].Value, Params[kEllipseRadiusY].Value);
      Ends[i].Value = Clamp32(std::int64_t(e.x) + Params[kEllipseX].Value - cx);
      Ends[i + 1].Value = Clamp32(std::int64_t(e.y) + Params[kEllipseY].Value - cy);
    }
  };
  if (GrabbedHandle == kHandleArcStart || GrabbedHandle == kHandleArcEnd) {
    // The dragged end may be anywhere under the mouse; the projection then keeps its direction
    // from the centre and gives up its distance.
    const int i = GrabbedHandle == kHandleArcStart ? 0 : 2;
    Ends[i].Value = p.x;
    Ends[i + 1].Value = p.y;
    project(Params[kEllipseX].Value, Params[kEllipseY].Value);
  } else if (GrabbedHandle == kHandleCentre) {
    MoveBy(Clamp32(std::int64_t(p.x) - Params[kEllipseX].Value), Clamp32(std::int64_t(p.y) - Params[kEllipseY].Value));
    project(Params[kEllipseX].Value, Params[kEllipseY].Value);
  } else if (CornerGrabbed()) {
    // The ends relative to the centre, projected onto the new ellipse
    // about the origin, then moved to the new centre.
    for (int i = 0; i < 4; ++i) Ends[i].Value = Clamp32(std::int64_t(Ends[i].Value) - Params[i % 2].Value);
    const std::int64_t rx = std::llabs(std::int64_t(p.x) - AnchorX) / 2;
    const std::int64_t ry = std::llabs(std::int64_t(p.y) - AnchorY) / 2;
    Params[kEllipseRadiusX].Value = Clamp32(rx);
    Params[kEllipseRadiusY].Value = Clamp32(ry);
    Params[kEllipseX].Value = Clamp32(std::min(p.x, AnchorX) + rx);
    Params[kEllipseY].Value = Clamp32(std::min(p.y, AnchorY) + ry);
    project(0, 0);
  }
  InvalidateBounds();
}

void CDrawArc::MoveBy(INT dx, INT dy) {
  // Ends and centre shift by the same amount, so the ends need no new projection here.
  for (int i = 0; i < 4; ++i) Ends[i].Value += i % 2 ? dy : dx;
  CDrawEllipse::MoveBy(dx, dy);
}

// The point where the ray from the centre through (x, y) meets the ellipse, in screen units. The
// hit tests compare the mouse with it and then pass it on to OnScreenArc, which needs a point on
// the ellipse.
TDrawPoint CDrawArc::ScreenRayPoint(INT x, INT y) const {
  TDrawPoint b{x, y};
  EllipseRayPoint(b, Params[kEllipseX].Screen, Params[kEllipseY].Screen, Params[kEllipseRadiusX].Screen,
                  Params[kEllipseRadiusY].Screen);
  return b;
}

bool CDrawArc::OnScreenArc(const TDrawPoint& p) const {
  return OnArc(p, {Ends[0].Screen, Ends[1].Screen}, {Ends[2].Screen, Ends[3].Screen},
               {Params[kEllipseX].Screen, Params[kEllipseY].Screen});
}

bool CDrawArc::HitTest(INT x, INT y) {
  const TDrawPoint b = ScreenRayPoint(x, y);
  // The mouse must be close to the outline, and the outline point, not the mouse position, must
  // lie within the arc's angles.
  return NearTol(x, b.x) && NearTol(y, b.y) && OnScreenArc(b);
}

bool CDrawArc::HitHandle(INT x, INT y) {
  const std::int64_t cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
  const std::int64_t rx = Params[kEllipseRadiusX].Screen, ry = Params[kEllipseRadiusY].Screen;
  const std::int64_t vx = Params[kEllipseX].Value, vy = Params[kEllipseY].Value;
  const std::int64_t vrx = Params[kEllipseRadiusX].Value, vry = Params[kEllipseRadiusY].Value;
  // Positions are in screen units, to compare with the mouse, but anchors are in drawing units,
  // because MoveHandle computes drawing values from them. The first match wins, so an end that
  // coincides with the centre or a corner is grabbed before it.
  const struct {
    std::int64_t x, y;
    INT handle;
    std::int64_t anchorX, anchorY;
  } handles[7] = {{Ends[0].Screen, Ends[1].Screen, kHandleArcStart, 0, 0},
                  {Ends[2].Screen, Ends[3].Screen, kHandleArcEnd, 0, 0},
                  {cx, cy, kHandleCentre, 0, 0},
                  {cx + rx, cy + ry, kHandleEnd, vx - vrx, vy - vry},
                  {cx + rx, cy - ry, kHandleTopRight, vx - vrx, vy + vry},
                  {cx - rx, cy + ry, kHandleBottomLeft, vx + vrx, vy - vry},
                  {cx - rx, cy - ry, kHandleStart, vx + vrx, vy + vry}};
  for (const auto& h : handles) {
    if (!NearTol(x, h.x) || !NearTol(y, h.y)) continue;
    GrabbedHandle = h.handle;
    if (h.handle >= kHandleStart && h.handle <= kHandleEnd) {
      // Keeps the opposite corner fixed for the drag. With centre x 100 and radius 40 a right
      // corner gets the anchor 60; dragging it to 160 makes the radius 50 and the centre 110.
      AnchorX = Clamp32(h.anchorX);
      AnchorY = Clamp32(h.anchorY);
    }
    return true;
  }
  return false;
}

void CDrawArc::HandlePoint(TDrawPoint& p, bool screen) {
  if (GrabbedHandle != kHandleArcStart && GrabbedHandle != kHandleArcEnd) return CDrawEllipse::HandlePoint(p, screen);
  const int i = GrabbedHandle == kHandleArcStart ? 0 : 2;
  p = screen ? TDrawPoint{Ends[i].Screen, Ends[i + 1].Screen} : TDrawPoint{Ends[i].Value, Ends[i + 1].Value};
}

void CDrawArc::GetHandleStep(TDrawPoint& steps) {
  // MoveHandle halves the distance between corner and anchor, so a step of 1 would change a radius
  // at every second step only: widths 40 and 41 both give 20, while 42 gives 21.
  steps = CornerGrabbed() ? TDrawPoint{2, 2} : TDrawPoint{1, 1};
}

bool CDrawArc::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  const struct {
    bool grabbed;
    DWORD x, y;
    const char* caption;
  } rows[4] = {{GrabbedHandle == kHandleArcStart, kRowStartX, kRowStartY, "Začátek oblouku nebo výseče"_cz},
               {GrabbedHandle == kHandleArcEnd, kRowArcEndX, kRowArcEndY, "Konec oblouku nebo výseče"_cz},
               {CornerGrabbed(), kRowRadius, kRowRadiusY, "Poloosy oblouku"},
               {GrabbedHandle == kHandleCentre, kRowX, kRowY, "Střed oblouku nebo výseče"_cz}};
  for (const auto& r : rows) {
    if (!r.grabbed) continue;
    idX = INT(r.x);
    idY = INT(r.y);
    rtbase::StrAssign(high, caption, DWORD(std::strlen(r.caption)), r.caption);
    return true;
  }
  return CDrawObject::GetHandleProperties(idX, idY, high, caption);
}

void CDrawArc::GetStatusText(DWORD high, char* text) {
  // Cleared first, so a handle that no branch below knows leaves an empty text.
  text[0] = '\0';
  // The change since the start of the drag; DragStart has the same index order as Params. The
  // difference is taken in 64 bits and cannot overflow.
  const auto d = [this](int i) { return (long long)Params[i].Value - DragStart[i]; };
  char buf[200];
  if (GrabbedHandle == kHandleArcStart || GrabbedHandle == kHandleArcEnd) {
    const int i = GrabbedHandle == kHandleArcStart ? 0 : 2;
    const std::int64_t cx = Params[kEllipseX].Value, cy = Params[kEllipseY].Value;
    const float alpha = Degrees(Ends[i].Value, Ends[i + 1].Value, cx, cy);
    float delta = alpha - Degrees(DragStartEnds[i], DragStartEnds[i + 1], cx, cy);
    if (delta > 180.0f) delta -= 360.0f;
    char a[40] = "", b[40] = "";
    AngleText(alpha, sizeof a - 1, a);
    AngleText(delta, sizeof b - 1, b);
    const char* degree = "°"_cz;
    std::snprintf(buf, sizeof buf, "alpha=%s%s (delta=%s%s )", a, degree, b, degree);
  } else if (GrabbedHandle == kHandleCentre) {
    std::snprintf(buf, sizeof buf, "x=%d y=%d ( dx=%lld dy=%lld )", int(Params[0].Value), int(Params[1].Value), d(0),
                  d(1));
  } else if (CornerGrabbed()) {
    std::snprintf(buf, sizeof buf, "x=%d y=%d rx=%d ry=%d ( dx=%lld dy=%lld drx=%lld dry=%lld )", int(Params[0].Value),
                  int(Params[1].Value), int(Params[2].Value), int(Params[3].Value), d(0), d(1), d(2), d(3));
  } else if (GrabbedHandle == kNoHandle) {
    std::snprintf(buf, sizeof buf, "x=%d y=%d rx=%d ry=%d", int(Params[0].Value), int(Params[1].Value),
                  int(Params[2].Value), int(Params[3].Value));
  } else {
    return;
  }
  rtbase::StrAssign(high, text, DWORD(std::strlen(buf)), buf);
}

void CDrawArc::ScreenArc(INT (&a)[8]) const {
  // Fills the array in the argument order of the vgr arc and pie calls: centre, radii, start, end.
  // Radii may be negative in the drawing, so their absolute values are passed on. They are taken
  // in 64 bits and clamped, because the absolute value of the smallest INT does not fit an INT.
  a[0] = Params[kEllipseX].Screen;
  a[1] = Params[kEllipseY].Screen;
  a[2] = Clamp32(std::llabs(std::int64_t(Params[kEllipseRadiusX].Screen)));
  a[3] = Clamp32(std::llabs(std::int64_t(Params[kEllipseRadiusY].Screen)));
  for (int i = 0; i < 4; ++i) a[4 + i] = Ends[i].Screen;
}

void CDrawArc::DrawDragOutline() {
  INT a[8];
  ScreenArc(a);
  DrawXorOutline([&] { vgr::Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); });
}

void CDrawArc::DrawHandles() {
  SetInvertMode(true);
  // With this flag a small circle at the start point stands for the whole set of handles. Both
  // branches lead to the call that ends the invert mode.
  if (Flags & kObjectHandleCircle) {
    vgr::Circle(Ends[0].Screen, Ends[1].Screen, 2);
  } else {
    const std::int64_t cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
    const std::int64_t rx = Params[kEllipseRadiusX].Screen, ry = Params[kEllipseRadiusY].Screen;
    DrawHandleSquare(INT(cx), INT(cy));
    DrawHandleSquare(Clamp32(cx - rx), Clamp32(cy - ry));
    DrawHandleSquare(Clamp32(cx - rx), Clamp32(cy + ry));
    DrawHandleSquare(Clamp32(cx + rx), Clamp32(cy - ry));
    DrawHandleSquare(Clamp32(cx + rx), Clamp32(cy + ry));
    DrawHandleSquare(Ends[0].Screen, Ends[1].Screen);
    DrawHandleSquare(Ends[2].Screen, Ends[3].Screen);
  }
  SetInvertMode(false);
}

bool CDrawArc::Evaluate(bool force) {
  if (!Owner) return false;
  // Goes past CDrawEllipse to CDrawObject, because the ellipse's four parameters are evaluated
  // here together with the ends.
  bool changed = CDrawObject::Evaluate(force);
  if (!Owner->Expressions) return false;
  bool params = EvaluatePointParams(&Params[kEllipseX], Owner->Expressions, force);
  // Each pair is evaluated before the || looks at the earlier result, so a change in one pair does
  // not keep the next from being evaluated.
  params = EvaluatePointParams(&Params[kEllipseRadiusX], Owner->Expressions, force) || params;
  params = EvaluatePointParams(&Ends[0], Owner->Expressions, force) || params;
  params = EvaluatePointParams(&Ends[2], Owner->Expressions, force) || params;
  if (params) {
    changed = true;
    // Done after all pairs have their new values, since a change of the centre or a radius also
    // takes the ends off the ellipse. CalcScreenCoords below then picks up the projected values.
    ProjectEnd(0);
    ProjectEnd(2);
  }
  if (changed) {
    InvalidateBounds();
    CalcScreenCoords();
  }
  return changed;
}

void CDrawArc::Paint(DWORD mode) {
  if (!(mode & kPaintShown) || (mode & kPaintSkip)) return;
  INT a[8];
  ScreenArc(a);
  // The write mode belongs to the shared drawing state, so it is read first and put back after the
  // arc. An arc has no fill and draws directly, without PaintShape.
  const std::uint32_t previous = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::Arc(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  vgr::SetGCWriteMode(previous);
}

void CDrawArc::SaveDragStart() {
  CDrawEllipse::SaveDragStart();
  // GetStatusText measures the change of angle of a dragged end from these values.
  for (int i = 0; i < 4; ++i) DragStartEnds[i] = Ends[i].Value;
}

CDrawObject* CDrawArc::Clone() {
  // The cast relies on the inherited Clone creating an object of this object's own class, because
  // Ends is written through the pointer. The screen values are worked out after the ends have been
  // copied, which also marks the clone's bounds stale.
  auto* clone = static_cast<CDrawArc*>(CDrawEllipse::Clone());
  if (!clone) return nullptr;
  CopyParamsTo(clone->Ends, Ends, 4);
  clone->CalcScreenCoords();
  return clone;
}

bool CDrawArc::CheckExpressions(DWORD context) {
  return CDrawEllipse::CheckExpressions(context) && CheckParamExpressions(Ends, 4, context);
}

const TParamRow* CDrawArc::Rows() const { return kArcRows; }

void CDrawArc::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  if (!sink) return;
  // The geometry level is answered here in full, so the inherited ellipse rows do not appear
  // beside the arc's. Rows() is virtual, which gives a pie its own hints.
  if (level != kLevelGeometry) return CDrawEllipse::DescribeProperties(level, sink);
  DescribeParamRows(sink, Rows(), Params, 4);
  DescribeParamRows(sink, Rows() + 4, Ends, 4);
}

bool CDrawArc::SetProperty(DWORD rowId, TPropertyValue* value) {
  // The first taker of the row ends the search: the common properties, then centre and radii, then
  // the ends. CDrawEllipse is passed over because its parameters are covered by the arc's own
  // rows.
  return CDrawObject::SetProperty(rowId, value) || SetParamRow(Rows(), Params, 4, rowId, value) ||
         SetParamRow(Rows() + 4, Ends, 4, rowId, value);
}

// --- Pie -------------------------------------------------------------------------------------------

CDrawPie::CDrawPie() {
  Kind = kObjectPie;
  Style = kStyleShape;
}

const TParamRow* CDrawPie::Rows() const { return kPieRows; }

bool CDrawPie::HitTest(INT x, INT y) {
  const INT cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
  // The two straight edges from the centre to the ends count as hits for a filled pie as well as
  // for an outlined one, before the angles are tested.
  if (PointToSegmentHit(cx, cy, Ends[0].Screen, Ends[1].Screen, x, y) ||
      PointToSegmentHit(cx, cy, Ends[2].Screen, Ends[3].Screen, x, y))
    return true;
  const TDrawPoint b = ScreenRayPoint(x, y);
  if (Look & kLookFill) {
    // For a filled pie the mouse has to lie between the centre and the outline point on its ray.
    // With centre (100, 100) and both radii 40, the mouse at (110, 100) has the outline point
    // (140, 100) and passes; at (160, 100) it lies beyond it.
    if (!InRangeTol(cx, b.x, x) || !InRangeTol(cy, b.y, y)) return false;
  } else if (!NearTol(x, b.x) || !NearTol(y, b.y)) {
    return false;
  }
  return OnScreenArc(b);
}

void CDrawPie::DrawDragOutline() {
  INT a[8];
  ScreenArc(a);
  DrawXorOutline([&] { vgr::Pie(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); });
}

void CDrawPie::Paint(DWORD mode) {
  INT a[8];
  ScreenArc(a);
  PaintShape(
      mode, kFillThroughMask, [&] { vgr::Pie(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); },
      [&](bool outlined) { vgr::PieFill(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], outlined); });
}

void CDrawPie::PaintMask() {
  INT a[8];
  ScreenArc(a);
  // The mask takes in the outline when the look has one, so that it covers the same shape as the
  // painted pie.
  vgr::PieFill(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], (Look & kLookOutline) != 0);
}

bool CDrawArc::ReadStream(vstream::CStream& stream, DWORD version) {
  // The ends follow the ellipse's own record, in the order WriteStream puts them. Changing one
  // method without the other would shift what is read after them.
  return CDrawEllipse::ReadStream(stream, version) && ReadCoordRecords(stream, version, Ends, 4);
}

bool CDrawArc::WriteStream(vstream::CStream& stream) {
  return CDrawEllipse::WriteStream(stream) && WriteCoordRecords(stream, Ends, 4);
}

}  // namespace vi_cnvso
