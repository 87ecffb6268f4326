// Rings: the statement with six parameters, bounds from the larger radii,
// hits between the two ellipses, the radius-end handles, status texts,
// transforms, painting and the geometry rows.
#include "vi_cnvso/ring.h"

#include <algorithm>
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

// Implements a ring as an ellipse with a second pair of radii. The centre and outer radii stay in
// the inherited Params, the inner radii live in Inner, and many overrides treat Inner and leave
// the rest to CDrawEllipse. A parameter has a Value, which dragging and scaling change, and a
// Screen copy, which CalcScreenCoords derives by the zoom and which bounds, hits and painting
// read. HitHandle stores the handle it finds in GrabbedHandle, and the other handle methods act on
// that. Parameters are numbered 0 to 5, so 4 and 5 mean Inner[0] and Inner[1].
const TParamRow kRingRows[6] = {
    {kRowX, "Střed x"_cz, "X-ová souřadnice středu"_cz},
    {kRowY, "Střed y"_cz, "Y-ová souřadnice středu"_cz},
    {kRowRadius, "Poloměr x (1)"_cz, "Poloměr vnější elipsy v ose x"_cz},
    {kRowRadiusY, "Poloměr y (1)"_cz, "Poloměr vnější elipsy v ose y"_cz},
    {kRowInnerRadiusX, "Poloměr x (2)"_cz, "Poloměr vnitřní elipsy v ose x"_cz},
    {kRowInnerRadiusY, "Poloměr y (2)"_cz, "Poloměr vnitřní elipsy v ose y"_cz},
};

// What each radius handle edits: the parameter (2, 3 outer, 4, 5 inner),
// the caption and the row; the handles in id order.
struct TRadiusHandle {
  INT Handle;
  // Also indexes kRingRows. Its parity gives the axis, even for x and odd for y, and from 4 up the
  // index into Inner is Param - 4, so a renumbering must keep all three uses in step.
  int Param;
  const char* Caption;
  // GetStatusText takes the first two characters on their own to label the change, so they must
  // name the radius without its number.
  const char* Name;  // of the status text
};
const TRadiusHandle kRadiusHandles[8] = {
    {kHandleOuterLeft, 2, "Poloměr x první elipsy"_cz, "rx(1)"},
    {kHandleOuterRight, 2, "Poloměr x první elipsy"_cz, "rx(1)"},
    {kHandleOuterTop, 3, "Poloměr y první elipsy"_cz, "ry(1)"},
    {kHandleOuterBottom, 3, "Poloměr y první elipsy"_cz, "ry(1)"},
    {kHandleInnerLeft, 4, "Poloměr x druhé elipsy"_cz, "rx(2)"},
    {kHandleInnerRight, 4, "Poloměr x druhé elipsy"_cz, "rx(2)"},
    {kHandleInnerTop, 5, "Poloměr y druhé elipsy"_cz, "ry(2)"},
    {kHandleInnerBottom, 5, "Poloměr y druhé elipsy"_cz, "ry(2)"},
};

// Returns nullptr for the centre and for no handle; callers use that to tell radius handles from
// the others.
const TRadiusHandle* FindRadiusHandle(INT handle) {
  for (const TRadiusHandle& h : kRadiusHandles)
    if (h.Handle == handle) return &h;
  return nullptr;
}

// Widens before taking the absolute value, because the lowest 32-bit number has no positive
// counterpart: -2147483648 becomes 2147483648 in 64 bits, and Clamp32 brings it back into range.
INT Abs32(INT v) { return Clamp32(std::llabs(std::int64_t(v))); }

}  // namespace

CDrawRing::CDrawRing() { Kind = kObjectRing; }

// Inner is unknown to the base class, so its two parameters are released here before the base
// releases its own.
void CDrawRing::Done() {
  ReleaseParams(Inner, 2);
  CDrawEllipse::Done();
}

// Fills r as outer x, outer y, inner x, inner y, the order in which the vgr ring calls below
// receive them. Signs are dropped, so a negative radius draws like its positive twin.
void CDrawRing::ScreenRadii(INT (&r)[4]) const {
  r[0] = Abs32(Params[kEllipseRadiusX].Screen);
  r[1] = Abs32(Params[kEllipseRadiusY].Screen);
  r[2] = Abs32(Inner[0].Screen);
  r[3] = Abs32(Inner[1].Screen);
}

void CDrawRing::CalcBounds() {
  INT r[4];
  ScreenRadii(r);
  // The second ellipse may be the larger one on either axis, so each axis takes its own maximum.
  // The 64-bit type keeps 2 * c + 1 from overflowing before it is clamped.
  const std::int64_t c = std::max(r[0], r[2]), f = std::max(r[1], r[3]);
  // The size counts the centre pixel: centre 50 with radii 10 and 6 gives left edge 40 and width
  // 21, which covers 40 to 60.
  Bounds = {Clamp32(Params[kEllipseX].Screen - c), Clamp32(Params[kEllipseY].Screen - f), Clamp32(2 * c + 1),
            Clamp32(2 * f + 1)};
  // Marks the bounds as current; InvalidateBounds is what the editing methods call after a change.
  Flags &= ~kObjectBoundsStale;
}

void CDrawRing::ResetScreenCoords() {
  for (TCoordParam& p : Inner) p.Screen = p.Value;
  CDrawEllipse::ResetScreenCoords();
}

// Each inner radius takes the zoom of its own axis. Must run after Value changes by reading,
// cloning or evaluation, or the ring would be drawn and hit at its old size.
void CDrawRing::CalcScreenCoords() {
  Inner[0].Screen = ZoomValue(Inner[0].Value, ZoomX);
  Inner[1].Screen = ZoomValue(Inner[1].Value, ZoomY);
  CDrawEllipse::CalcScreenCoords();
}

// Rewrites the Values themselves, unlike CalcScreenCoords, which leaves them alone and changes the
// Screen copies.
void CDrawRing::Scale(float factorX, float factorY) {
  Inner[0].Value = ZoomValue(Inner[0].Value, factorX);
  Inner[1].Value = ZoomValue(Inner[1].Value, factorY);
  CDrawEllipse::Scale(factorX, factorY);
}

void CDrawRing::Transform(DWORD kind, INT centreX, INT centreY) {
  // Kind 2 exchanges the axes, so the inner radii trade places as whole parameters, not just as
  // numbers. Other kinds leave them unchanged, since a ring's radii do not depend on where its
  // centre goes.
  if (kind == 2) std::swap(Inner[0], Inner[1]);
  CDrawEllipse::Transform(kind, centreX, centreY);
}

// Reads the name block, six parameters separated by commas and a semicolon, the same sequence
// WriteSource produces. A failure returns at once, with the parameters read so far already
// replaced and the screen copies not yet recalculated.
bool CDrawRing::ReadSource(DWORD high, char* err) {
  if (!Owner || !ReadNameBlock(high, err)) return false;
  for (int i = 0; i < 6; ++i) {
    if (i > 0 && !ReadParamComma(high, err)) return false;
    if (!ReadCoordParam(high, err, i < 4 ? Params[i] : Inner[i - 4])) return false;
  }
  if (!Owner->ReadSemicolon(high, err)) return false;
  CalcScreenCoords();
  return true;
}

void CDrawRing::WriteSource(DWORD high, char* line, CObjectCommon* running) {
  // Runs even without an owner; the ring statement itself needs the owner to write its line.
  CDrawObject::WriteSource(high, line, running);
  if (!Owner) return;
  WriteObjectKeyword(high, line, "ring", Look);
  WriteNameBlock(high, line);
  for (int i = 0; i < 6; ++i) {
    if (i > 0) AppendText(high, line, ", ");
    WriteCoordParam(high, line, i < 4 ? Params[i] : Inner[i - 4]);
  }
  AppendText(high, line, ";");
  Owner->WriteIndentedLine(high, line);
}

void CDrawRing::DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) {
  CDrawEllipse::DragCreate(point, anchor);
  // A new ring gets inner radii of a quarter of the drag distance on each axis, rounded down:
  // dragging from x 100 to x 142 gives 42 / 4 = 10.
  Inner[0].Value = Clamp32(std::llabs(std::int64_t(point.x) - anchor.x) / 4);
  Inner[1].Value = Clamp32(std::llabs(std::int64_t(point.y) - anchor.y) / 4);
}

// The centre is moved by the base class, a radius handle sets one radius, and an unknown handle
// changes nothing.
void CDrawRing::MoveHandle(const TDrawPoint& p) {
  if (GrabbedHandle == kHandleCentre) return CDrawEllipse::MoveHandle(p);
  const TRadiusHandle* h = FindRadiusHandle(GrabbedHandle);
  if (!h) return;
  TCoordParam& r = h->Param < 4 ? Params[h->Param] : Inner[h->Param - 4];
  const bool alongX = h->Param % 2 == 0;
  // The radius is the distance from the centre along the handle's axis; the other coordinate is
  // ignored. With the centre at x 100, dragging to 70 or to 130 both give 30, so an end dragged
  // across the centre still yields a positive radius.
  r.Value = Clamp32(std::llabs(std::int64_t(alongX ? p.x : p.y) - (alongX ? Params[kEllipseX] : Params[kEllipseY]).Value));
  InvalidateBounds();
}

bool CDrawRing::HitTest(INT x, INT y) {
  const INT cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
  // Both points start at the tested position, and EllipseRayPoint then replaces each using the
  // radii of one ellipse.
  TDrawPoint o{x, y}, i{x, y};
  EllipseRayPoint(o, cx, cy, Params[kEllipseRadiusX].Screen, Params[kEllipseRadiusY].Screen);
  EllipseRayPoint(i, cx, cy, Inner[0].Screen, Inner[1].Screen);
  // A filled ring is hit in the band between the two points, checked on both axes, so the hole
  // does not count. Without a fill only positions near one of the two ellipses count.
  if (Look & kLookFill) return Between(o.x, i.x, x) && Between(o.y, i.y, y);
  return (NearTol(x, o.x) && NearTol(y, o.y)) || (NearTol(x, i.x) && NearTol(y, i.y));
}

bool CDrawRing::HitHandle(INT x, INT y) {
  const std::int64_t d = std::int64_t(x) - Params[kEllipseX].Screen, e = std::int64_t(y) - Params[kEllipseY].Screen;
  const std::int64_t orx = Params[kEllipseRadiusX].Screen, ory = Params[kEllipseRadiusY].Screen;
  const std::int64_t irx = Inner[0].Screen, iry = Inner[1].Screen;
  const bool column = NearTol(d, 0), row = NearTol(e, 0);
  // The order decides between handles that coincide: the centre comes first, then the outer ends,
  // then the inner ones. With equal radii an outer handle is therefore grabbed. If none is hit,
  // GrabbedHandle keeps its previous value.
  const struct {
    bool hit;
    INT handle;
  } tests[] = {{column && row, kHandleCentre},
               {column && NearTol(e, ory), kHandleOuterBottom},
               {column && NearTol(e, -ory), kHandleOuterTop},
               {row && NearTol(d, orx), kHandleOuterRight},
               {row && NearTol(d, -orx), kHandleOuterLeft},
               {column && NearTol(e, -iry), kHandleInnerTop},
               {column && NearTol(e, iry), kHandleInnerBottom},
               {row && NearTol(d, -irx), kHandleInnerLeft},
               {row && NearTol(d, irx), kHandleInnerRight}};
  for (const auto& t : tests) {
    if (!t.hit) continue;
    GrabbedHandle = t.handle;
    return true;
  }
  return false;
}

void CDrawRing::HandlePoint(TDrawPoint& p, bool screen) {
  const TRadiusHandle* h = FindRadiusHandle(GrabbedHandle);
  if (!h) return CDrawEllipse::HandlePoint(p, screen);
  // Selects screen or drawing units for centre and radius together, so the two are never mixed in
  // one sum.
  const auto v = [screen](const TCoordParam& c) { return std::int64_t(screen ? c.Screen : c.Value); };
  const std::int64_t cx = v(Params[kEllipseX]), cy = v(Params[kEllipseY]);
  const std::int64_t r = v(h->Param < 4 ? Params[h->Param] : Inner[h->Param - 4]);
  // Left and top ends lie before the centre, right and bottom after it.
  const std::int64_t s = (GrabbedHandle - kHandleOuterLeft) % 2 == 0 ? -1 : 1;
  // The handle shifts along one axis and keeps the centre's other coordinate. For centre (100, 50)
  // and outer x radius 30, the left handle is at (70, 50) and the right one at (130, 50).
  p = h->Param % 2 == 0 ? TDrawPoint{Clamp32(cx + s * r), Clamp32(cy)} : TDrawPoint{Clamp32(cx), Clamp32(cy + s * r)};
}

void CDrawRing::GetHandleStep(TDrawPoint& steps) {
  steps = GrabbedHandle == kHandleCentre ? TDrawPoint{1, 1} : TDrawPoint{2, 2};
}

bool CDrawRing::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  const char* text = nullptr;
  if (const TRadiusHandle* h = FindRadiusHandle(GrabbedHandle)) {
    idX = INT(kRingRows[h->Param].Id);
    // A radius handle edits a single row, so the second id is -1; the centre handle fills both
    // ids.
    idY = -1;
    text = h->Caption;
  } else if (GrabbedHandle == kHandleCentre) {
    idX = INT(kRowX);
    idY = INT(kRowY);
    text = "Střed prstence"_cz;
  } else {
    return CDrawObject::GetHandleProperties(idX, idY, high, caption);
  }
  rtbase::StrAssign(high, caption, DWORD(std::strlen(text)), text);
  return true;
}

void CDrawRing::GetStatusText(DWORD high, char* text) {
  char buf[200];
  const TRadiusHandle* h = FindRadiusHandle(GrabbedHandle);
  if (GrabbedHandle == kNoHandle) {
    // Shows drawing values, not zoomed ones. Six numbers of at most 11 characters plus the labels
    // stay well within the buffer.
    std::snprintf(buf, sizeof buf, "x=%d y=%d rx(1)=%d ry(1)=%d rx(2)=%d ry(2)=%d", int(Params[0].Value),
                  int(Params[1].Value), int(Params[2].Value), int(Params[3].Value), int(Inner[0].Value),
                  int(Inner[1].Value));
  } else if (GrabbedHandle == kHandleCentre) {
    std::snprintf(buf, sizeof buf, "x=%d y=%d  ( dx=%lld dy=%lld )", int(Params[0].Value), int(Params[1].Value),
                  (long long)Params[0].Value - DragStart[0], (long long)Params[1].Value - DragStart[1]);
  } else if (h) {
    const INT value = h->Param < 4 ? Params[h->Param].Value : Inner[h->Param - 4].Value;
    // The saved radius comes from SaveDragStart, which must have run when the drag began for the
    // difference to mean anything.
    const INT saved = h->Param < 4 ? DragStart[h->Param] : DragStartInner[h->Param - 4];
    // For rx(1) dragged from 20 to 25 this gives "rx(1)=25 ( drx=5 )".
    std::snprintf(buf, sizeof buf, "%s=%d ( d%c%c=%lld )", h->Name, int(value), h->Name[0], h->Name[1],
                  (long long)value - saved);
  } else {
    return CDrawEllipse::GetStatusText(high, text);
  }
  rtbase::StrAssign(high, text, DWORD(std::strlen(buf)), buf);
}

void CDrawRing::DrawDragOutline() {
  INT r[4];
  ScreenRadii(r);
  DrawXorOutline([&] { vgr::Ring(Params[kEllipseX].Screen, Params[kEllipseY].Screen, r[0], r[1], r[2], r[3]); });
}

void CDrawRing::DrawHandles() {
  const INT cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
  SetInvertMode(true);
  if (Flags & kObjectHandleCircle) {
    // In this mode a single small circle replaces the squares, placed at the left end of the wider
    // ellipse.
    vgr::Circle(Clamp32(std::int64_t(cx) - std::max(Params[kEllipseRadiusX].Screen, Inner[0].Screen)), cy, 2);
  } else {
    DrawHandleSquare(cx, cy);
    // HandlePoint works on GrabbedHandle, so the loop borrows that field for each handle in turn.
    // It must be restored, or drawing would change which handle the user is dragging.
    const INT saved = GrabbedHandle;
    for (INT handle : {kHandleOuterTop, kHandleOuterBottom, kHandleOuterLeft, kHandleOuterRight, kHandleInnerTop,
                       kHandleInnerBottom, kHandleInnerLeft, kHandleInnerRight}) {
      GrabbedHandle = handle;
      TDrawPoint p;
      HandlePoint(p, true);
      DrawHandleSquare(p.x, p.y);
    }
    GrabbedHandle = saved;
  }
  SetInvertMode(false);
}

bool CDrawRing::Evaluate(bool force) {
  if (!Owner || !Owner->Expressions) return false;
  bool changed = CDrawObject::Evaluate(force);
  // The call stands to the left of || so that it runs even when something has already changed;
  // reversed, later parameters would keep old values.
  changed = EvaluatePointParams(&Params[kEllipseX], Owner->Expressions, force) || changed;
  changed = EvaluatePointParams(&Params[kEllipseRadiusX], Owner->Expressions, force) || changed;
  changed = EvaluatePointParams(Inner, Owner->Expressions, force) || changed;
  if (changed) {
    InvalidateBounds();
    CalcScreenCoords();
  }
  return changed;
}

void CDrawRing::Paint(DWORD mode) {
  INT r[4];
  ScreenRadii(r);
  const INT cx = Params[kEllipseX].Screen, cy = Params[kEllipseY].Screen;
  // PaintShape receives the outline and the fill as two callbacks, both using the same absolute
  // radii.
  PaintShape(
      mode, kFillThroughMask, [&] { vgr::Ring(cx, cy, r[0], r[1], r[2], r[3]); },
      [&](bool outlined) { vgr::RingFill(cx, cy, r[0], r[1], r[2], r[3], outlined); });
}

void CDrawRing::PaintMask() {
  INT r[4];
  ScreenRadii(r);
  vgr::RingFill(Params[kEllipseX].Screen, Params[kEllipseY].Screen, r[0], r[1], r[2], r[3],
                (Look & kLookOutline) != 0);
}

void CDrawRing::SaveDragStart() {
  CDrawEllipse::SaveDragStart();
  // The base saves its own parameters; GetStatusText subtracts these two when an inner handle is
  // dragged.
  DragStartInner[0] = Inner[0].Value;
  DragStartInner[1] = Inner[1].Value;
}

CDrawObject* CDrawRing::Clone() {
  // The cast requires the base Clone to create an object of the ring's own class. The inner
  // parameters are then copied separately and the clone's screen copies recalculated.
  auto* clone = static_cast<CDrawRing*>(CDrawEllipse::Clone());
  if (!clone) return nullptr;
  CopyParamsTo(clone->Inner, Inner, 2);
  clone->CalcScreenCoords();
  return clone;
}

bool CDrawRing::CheckExpressions(DWORD context) {
  return CDrawEllipse::CheckExpressions(context) && CheckParamExpressions(Inner, 2, context);
}

void CDrawRing::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  if (!sink) return;
  if (level != kLevelGeometry) return CDrawEllipse::DescribeProperties(level, sink);
  DescribeParamRows(sink, kRingRows, Params, 4);
  // Rows 4 and 5 describe Inner[0] and Inner[1], hence the offset; SetProperty splits the table
  // the same way.
  DescribeParamRows(sink, kRingRows + 4, Inner, 2);
}

bool CDrawRing::SetProperty(DWORD rowId, TPropertyValue* value) {
  // The first handler that accepts the row ends the search.
  return CDrawObject::SetProperty(rowId, value) || SetParamRow(kRingRows, Params, 4, rowId, value) ||
         SetParamRow(kRingRows + 4, Inner, 2, rowId, value);
}

bool CDrawRing::ReadStream(vstream::CStream& stream, DWORD version) {
  // The inner pair follows the ellipse data, in the order WriteStream uses; swapping either side
  // would misread stored drawings.
  return CDrawEllipse::ReadStream(stream, version) && ReadCoordRecords(stream, version, Inner, 2);
}

bool CDrawRing::WriteStream(vstream::CStream& stream) {
  return CDrawEllipse::WriteStream(stream) && WriteCoordRecords(stream, Inner, 2);
}

}  // namespace vi_cnvso
