// Lines: the statement, bounds under the zoom, hits and handles for the
// editor, transforms, painting and the geometry rows.
#include "vi_cnvso/line.h"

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

constexpr char kLineKeyword[] = "line ";
const char* const kStartCaption = "Začátek čáry"_cz;
const char* const kEndCaption = "Konec čáry"_cz;

// The rows stand in the order of Points (x and y of the start, then x and y of the end), and the
// methods below use one index for both arrays. SetProperty also takes the index from the row id,
// so the four ids must stay consecutive in this order.
const TParamRow kLineRows[4] = {
    {kRowX, "Počátek x"_cz, "Počáteční x-ová souřadnice čáry"_cz},
    {kRowY, "Počátek y"_cz, "Počáteční y-ová souřadnice čáry"_cz},
    {kRowEndX, "Konec x"_cz, "Koncová x-ová souřadnice čáry"_cz},
    {kRowEndY, "Konec y"_cz, "Koncová y-ová souřadnice čáry"_cz},
};

}  // namespace

CDrawLine::CDrawLine() {
  Kind = kObjectLine;
  Style = kStyleInk;
  Flags |= kObjectDragCreate;
}

void CDrawLine::Done() {
  for (TCoordParam& p : Points) ReleaseCoordParam(p);
  CDrawObject::Done();
}

// The origin is the upper left corner of the box around both ends, in unzoomed values. It need not
// be an end of the line: (30,5)-(10,20) has its origin at (10,5).
void CDrawLine::GetOrigin(TDrawPoint& p) {
  p = {std::min(Points[0].Value, Points[2].Value), std::min(Points[1].Value, Points[3].Value)};
}

// Both ends move by the same difference, so length and direction stay. With the origin at (10,5),
// a request for (0,0) moves the line by -10 and -5.
void CDrawLine::SetOrigin(const TDrawPoint& p) {
  TDrawPoint o;
  GetOrigin(o);
  MoveBy(p.x - o.x, p.y - o.y);
}

void CDrawLine::GetPaintBounds(vcore::TRect& r) {
  GetBounds(r);
  OutlinePaintBounds(Attributes, r);
}

// Both end pixels count, hence the + 1: screen x from 10 to 30 is 21 wide, and a vertical line is
// 1 wide, not 0. The differences are taken in 64 bits because two 32-bit coordinates can lie
// further apart than 32 bits hold; the size is then cut to INT32_MAX.
void CDrawLine::CalcBounds() {
  const std::int64_t w = std::llabs(std::int64_t(Points[2].Screen) - Points[0].Screen) + 1;
  const std::int64_t h = std::llabs(std::int64_t(Points[3].Screen) - Points[1].Screen) + 1;
  Bounds = {std::min(Points[0].Screen, Points[2].Screen), std::min(Points[1].Screen, Points[3].Screen),
            std::int32_t(std::min<std::int64_t>(w, INT32_MAX)), std::int32_t(std::min<std::int64_t>(h, INT32_MAX))};
  Flags &= ~kObjectBoundsStale;
}

void CDrawLine::ResetScreenCoords() {
  for (TCoordParam& p : Points) p.Screen = p.Value;
  CalcBounds();
}

void CDrawLine::CalcScreenCoords() {
  // Even indices are x and odd ones y, which picks the zoom factor here and the offset or factor
  // in the other loops over Points.
  for (int i = 0; i < 4; ++i) Points[i].Screen = ZoomValue(Points[i].Value, i % 2 ? ZoomY : ZoomX);
  CalcBounds();
}

void CDrawLine::Scale(float factorX, float factorY) {
  // Scaling rewrites the values themselves, unlike CalcScreenCoords, which derives Screen and
  // leaves Value alone.
  for (int i = 0; i < 4; ++i) Points[i].Value = ZoomValue(Points[i].Value, i % 2 ? factorY : factorX);
  CDrawObject::Scale(factorX, factorY);
}

void CDrawLine::Transform(DWORD kind, INT centreX, INT centreY) {
  const TAffineMatrix m = TransformMatrix(kind, centreX, centreY);
  TransformPoint(m, Points[0].Value, Points[1].Value);
  TransformPoint(m, Points[2].Value, Points[3].Value);
  CDrawObject::Transform(kind, centreX, centreY);
  // The screen values follow from the transformed ones, so they are computed last, after the base
  // has done its part.
  InvalidateBounds();
  CalcScreenCoords();
}

// Reads the name block, four coordinates with commas between them and the closing semicolon.
// Screen values are computed only once the whole statement has been accepted.
bool CDrawLine::ReadSource(DWORD high, char* err) {
  if (!Owner || !ReadNameBlock(high, err)) return false;
  for (int i = 0; i < 4; ++i) {
    if (i > 0 && !ReadParamComma(high, err)) return false;
    if (!ReadCoordParam(high, err, Points[i])) return false;
  }
  if (!Owner->ReadSemicolon(high, err)) return false;
  CalcScreenCoords();
  return true;
}

void CDrawLine::WriteSource(DWORD high, char* line, CObjectCommon* running) {
  CDrawObject::WriteSource(high, line, running);
  if (!Owner) return;
  // The line is started here with the keyword and the later calls append to it, so the base has to
  // run before this point.
  rtbase::StrAssign(high, line, DWORD(std::strlen(kLineKeyword)), kLineKeyword);
  WriteNameBlock(high, line);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) AppendText(high, line, ", ");
    WriteCoordParam(high, line, Points[i]);
  }
  AppendText(high, line, ";");
  Owner->WriteIndentedLine(high, line);
}

// The anchor becomes the start and the moving point the end, so a line dragged to the left keeps
// its direction; the ends are not sorted.
void CDrawLine::DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) {
  Points[0].Value = anchor.x;
  Points[1].Value = anchor.y;
  Points[2].Value = point.x;
  Points[3].Value = point.y;
  InvalidateBounds();
}

// Gives the index of the grabbed end's x in Points, with its y at the next index, or -1 when
// neither end is grabbed. Callers must test for -1 before indexing.
int CDrawLine::GrabbedPoint() const {
  if (GrabbedHandle == kHandleStart) return 0;
  if (GrabbedHandle == kHandleEnd) return 2;
  return -1;
}

void CDrawLine::MoveHandle(const TDrawPoint& p) {
  const int i = GrabbedPoint();
  if (i < 0) return;
  Points[i].Value = p.x;
  Points[i + 1].Value = p.y;
  InvalidateBounds();
}

void CDrawLine::MoveBy(INT dx, INT dy) {
  for (int i = 0; i < 4; ++i) Points[i].Value += i % 2 ? dy : dx;
  InvalidateBounds();
}

bool CDrawLine::HitTest(INT x, INT y) {
  return PointToSegmentHit(Points[0].Screen, Points[1].Screen, Points[2].Screen, Points[3].Screen, x, y);
}

// Both axes must be within the tolerance. The start is tested first, so it wins when the two ends
// lie together; a miss leaves GrabbedHandle as it was.
bool CDrawLine::HitHandle(INT x, INT y) {
  for (int i = 0; i < 4; i += 2) {
    if (NearTol(x, Points[i].Screen) && NearTol(y, Points[i + 1].Screen)) {
      GrabbedHandle = i == 0 ? kHandleStart : kHandleEnd;
      return true;
    }
  }
  return false;
}

void CDrawLine::GetHandlePoint(TDrawPoint& p) {
  const int i = GrabbedPoint();
  p = i < 0 ? TDrawPoint{} : TDrawPoint{Points[i].Value, Points[i + 1].Value};
}

void CDrawLine::GetHandleScreenPoint(TDrawPoint& p) {
  const int i = GrabbedPoint();
  p = i < 0 ? TDrawPoint{} : TDrawPoint{Points[i].Screen, Points[i + 1].Screen};
}

bool CDrawLine::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  const int i = GrabbedPoint();
  if (i < 0) return CDrawObject::GetHandleProperties(idX, idY, high, caption);
  idX = INT(kLineRows[i].Id);
  idY = INT(kLineRows[i + 1].Id);
  const char* text = i == 0 ? kStartCaption : kEndCaption;
  rtbase::StrAssign(high, caption, DWORD(std::strlen(text)), text);
  return true;
}

// With no handle grabbed the text shows both ends; with an end grabbed, that end and its distance
// from the values kept by SaveDragStart. For the end point i is 2, so n is 1 + 1 = 2, and x moved
// from 40 to 50 gives "dx=10". Another handle value leaves the text empty.
void CDrawLine::GetStatusText(DWORD high, char* text) {
  text[0] = '\0';
  char buf[160];
  const int i = GrabbedPoint();
  if (GrabbedHandle == kNoHandle) {
    std::snprintf(buf, sizeof buf, "x(1)=%d y(1)=%d x(2)=%d y(2)=%d", int(Points[0].Value), int(Points[1].Value),
                  int(Points[2].Value), int(Points[3].Value));
  } else if (i >= 0) {
    const int n = i / 2 + 1;
    std::snprintf(buf, sizeof buf, "x(%d)=%d y(%d)=%d ( dx=%d dy=%d )", n, int(Points[i].Value), n,
                  int(Points[i + 1].Value), int(Points[i].Value - DragStart[i]),
                  int(Points[i + 1].Value - DragStart[i + 1]));
  } else {
    return;
  }
  rtbase::StrAssign(high, text, DWORD(std::strlen(buf)), buf);
}

void CDrawLine::DrawDragOutline() {
  DrawXorOutline([&] { vgr::Line(Points[0].Screen, Points[1].Screen, Points[2].Screen, Points[3].Screen); });
}

void CDrawLine::DrawHandles() {
  SetInvertMode(true);
  // In the circle form only the start is marked; the end gets no mark at all.
  if (Flags & kObjectHandleCircle) {
    vgr::Circle(Points[0].Screen, Points[1].Screen, 2);
  } else {
    DrawHandleSquare(Points[0].Screen, Points[1].Screen);
    DrawHandleSquare(Points[2].Screen, Points[3].Screen);
  }
  SetInvertMode(false);
}

bool CDrawLine::Evaluate(bool force) {
  if (!Owner || !Owner->Expressions) return false;
  bool changed = CDrawObject::Evaluate(force);
  // The call stands on the left of || on purpose: with changed first, the evaluation would be
  // skipped as soon as something had changed. Each call covers an x and the y after it.
  changed = EvaluatePointParams(&Points[0], Owner->Expressions, force) || changed;
  changed = EvaluatePointParams(&Points[2], Owner->Expressions, force) || changed;
  if (changed) {
    InvalidateBounds();
    CalcScreenCoords();
  }
  return changed;
}

void CDrawLine::Paint(DWORD mode) {
  if (!(mode & kPaintShown) || (mode & kPaintSkip)) return;
  // The write mode belongs to the graphics library and outlives this call, so the earlier mode is
  // put back after drawing.
  const std::uint32_t previous = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(vgr::wmCopy);
  vgr::Line(Points[0].Screen, Points[1].Screen, Points[2].Screen, Points[3].Screen);
  vgr::SetGCWriteMode(previous);
}

void CDrawLine::SaveDragStart() {
  for (int i = 0; i < 4; ++i) DragStart[i] = Points[i].Value;
}

CDrawObject* CDrawLine::Clone() {
  // The cast relies on the base Clone returning an object of this same class.
  auto* clone = static_cast<CDrawLine*>(CDrawObject::Clone());
  if (!clone) return nullptr;
  // Coordinates go through CopyCoordParam and not a plain assignment, because a parameter can also
  // refer to an expression.
  for (int i = 0; i < 4; ++i) CopyCoordParam(clone->Points[i], Points[i]);
  clone->CalcScreenCoords();
  return clone;
}

bool CDrawLine::CheckExpressions(DWORD context) {
  return CDrawObject::CheckExpressions(context) && CheckParamExpressions(Points, 4, context);
}

void CDrawLine::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  if (!sink) return;
  if (level == kLevelTop) {
    CDrawObject::DescribeProperties(level, sink);
    DescribeGeometryHeader(sink);
  } else if (level == kLevelGeometry) {
    for (int i = 0; i < 4; ++i) DescribeParamRow(sink, kLineRows[i].Id, Points[i], kLineRows[i].Caption, kLineRows[i].Hint);
  }
}

// The base gets the first try. A row of the line is answered with true even when the value is null
// or of another kind; then nothing is stored. The id minus kRowX is the index, so kRowEndX reaches
// Points[2].
bool CDrawLine::SetProperty(DWORD rowId, TPropertyValue* value) {
  if (CDrawObject::SetProperty(rowId, value)) return true;
  if (rowId < kRowX || rowId > kRowEndY) return false;
  if (value && value->Kind == kValueParam) StoreParamRow(this, Points[rowId - kRowX], value);
  return true;
}

// The tail is four coordinate records in the order of Points, right after the common header;
// WriteStream must keep the same order.
bool CDrawLine::ReadStream(vstream::CStream& stream, DWORD version) {
  if (!CDrawObject::ReadStream(stream, version) || !ReadCoordRecords(stream, version, Points, 4)) return false;
  InvalidateBounds();
  return true;
}

bool CDrawLine::WriteStream(vstream::CStream& stream) {
  return CDrawObject::WriteStream(stream) && WriteCoordRecords(stream, Points, 4);
}

}  // namespace vi_cnvso
