// Polylines and polygons: the statement with its vertex count and limits,
// the vertex array, bounds through the matrix and the zoom, hits (the
// polygon's closing edge and its crossing rule), handles, the editor's
// segment drawings, painting and the vertex rows.
#include "vi_cnvso/polyline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/complex_fill.h"
#include "vi_cnvso/stream_text.h"
#include "views/vgr.h"
#include "views/vstream.h"
#include "views/vtape.h"

namespace vi_cnvso {

namespace {

const char* const kTooManyPoints = "Příliš mnoho bodů (> 256)"_cz;
const char* const kTooFewPoints = "Méně jak 2 body nejsou povoleny"_cz;
const char* const kVerticesCaption = "Vrcholy";
const char* const kVerticesHint = "Vrcholy objektu";
// Blanks by which the vertex lines are indented.
constexpr INT kVertexIndent = 2;
// The empty name block that keeps a count's name from being read as the
// object's name.
constexpr char kEmptyBlock[] = "{} ";

// The memory is cleared because FreePoints walks the whole capacity, including records that were
// never filled, and those must hold no expression.
template <class T>
T* AllocateZeroed(DWORD count) {
  void* p = nullptr;
  rtbase::StorageAllocate(p, count * sizeof(T));
  std::memset(p, 0, count * sizeof(T));
  return static_cast<T*>(p);
}

// Takes the pointer by reference and clears it, so freeing twice does nothing and tests such as
// !ScreenXs stay valid.
template <class T>
void Free(T*& p) {
  if (p) rtbase::StorageFree(p);
  p = nullptr;
}

}  // namespace

// --- Polyline --------------------------------------------------------------------------------------

CDrawPolyline::CDrawPolyline() {
  Kind = kObjectPolyline;
  Style = kStyleInk;
  Flags |= kObjectVertexCreate;
}

void CDrawPolyline::Done() {
  FreePoints();
  CDrawObject::Done();
}

// Sets the count and grows the array when needed. Too large a count fails without a change; zero
// succeeds but also changes nothing, since emptying is the work of FreePoints.
bool CDrawPolyline::SetPointCount(DWORD n) {
  if (n > kMaxVertices) return false;
  if (n == 0) return true;
  // Within the capacity only the count moves. Records past a smaller count stay in the array,
  // which is why FreePoints goes up to the capacity.
  if (n <= Capacity) {
    Count = n;
    return true;
  }
  // Rounds up to a whole number of steps, so points added one by one do not reallocate each time:
  // kVertexStep + 1 points get room for 2 * kVertexStep.
  const DWORD capacity = (n + kVertexStep - 1) / kVertexStep * kVertexStep;
  TDrawVertex* vertices = AllocateZeroed<TDrawVertex>(capacity);
  // The records are moved as bytes together with their expression pointers, so the copied ones
  // must not be released in the old array.
  if (Vertices) std::memcpy(static_cast<void*>(vertices), Vertices, Count * sizeof(TDrawVertex));
  Free(Vertices);
  Vertices = vertices;
  Capacity = capacity;
  Count = n;
  return true;
}

void CDrawPolyline::FreePoints() {
  // Records beyond the count may still hold expressions of a larger count.
  if (Vertices)
    for (DWORD i = 0; i < Capacity; ++i) ReleaseParams(Vertices[i].XY, 2);
  Free(Vertices);
  // The capacity has to fall to zero along with the array; otherwise the next SetPointCount would
  // take its short way and leave Vertices null.
  Count = Capacity = 0;
}

// The smallest x and the smallest y may come from different vertices, so the origin need not lie
// on the figure. An empty object gives (0,0).
void CDrawPolyline::GetOrigin(TDrawPoint& p) {
  p = {};
  for (DWORD i = 0; i < Count; ++i) {
    p.x = i == 0 ? Vertices[i].XY[0].Value : std::min(p.x, Vertices[i].XY[0].Value);
    p.y = i == 0 ? Vertices[i].XY[1].Value : std::min(p.y, Vertices[i].XY[1].Value);
  }
}

void CDrawPolyline::SetOrigin(const TDrawPoint& p) {
  if (Count == 0) return;
  TDrawPoint o;
  GetOrigin(o);
  // The distance is formed in 64 bits and clamped, as the difference of two 32-bit values may not
  // fit in 32.
  MoveBy(Clamp32(std::int64_t(p.x) - o.x), Clamp32(std::int64_t(p.y) - o.y));
}

void CDrawPolyline::GetPaintBounds(vcore::TRect& r) {
  GetBounds(r);
  OutlinePaintBounds(Attributes, r);
}

// The box spans the smallest to the largest screen coordinate with both end pixels counted: x
// values 10, 40 and 25 give a left edge of 10 and a width of 31. With no vertices the old bounds
// and the stale flag stay as they are.
void CDrawPolyline::CalcBounds() {
  if (Count == 0) return;
  std::int64_t x0 = Vertices[0].XY[0].Screen, x1 = x0, y0 = Vertices[0].XY[1].Screen, y1 = y0;
  for (DWORD i = 1; i < Count; ++i) {
    x0 = std::min<std::int64_t>(x0, Vertices[i].XY[0].Screen);
    x1 = std::max<std::int64_t>(x1, Vertices[i].XY[0].Screen);
    y0 = std::min<std::int64_t>(y0, Vertices[i].XY[1].Screen);
    y1 = std::max<std::int64_t>(y1, Vertices[i].XY[1].Screen);
  }
  Bounds = {INT(x0), INT(y0), Clamp32(x1 - x0 + 1), Clamp32(y1 - y0 + 1)};
  Flags &= ~kObjectBoundsStale;
}

// Screen takes the plain values here; neither the matrix nor the zoom is applied.
void CDrawPolyline::ResetScreenCoords() {
  for (DWORD i = 0; i < Count; ++i)
    for (TCoordParam& c : Vertices[i].XY) c.Screen = c.Value;
  CalcBounds();
}

void CDrawPolyline::CalcScreenCoords() {
  for (DWORD i = 0; i < Count; ++i) {
    INT x = Vertices[i].XY[0].Value, y = Vertices[i].XY[1].Value;
    // The matrix works on unzoomed coordinates, so it comes before the zoom. It is applied to
    // copies, and Value keeps what the user entered.
    if (MatrixUsed) MatrixApplyPoint(x, y, &Matrix);
    Vertices[i].XY[0].Screen = ZoomValue(x, ZoomX);
    Vertices[i].XY[1].Screen = ZoomValue(y, ZoomY);
  }
  CalcBounds();
}

void CDrawPolyline::Scale(float factorX, float factorY) {
  for (DWORD i = 0; i < Count; ++i) {
    Vertices[i].XY[0].Value = ZoomValue(Vertices[i].XY[0].Value, factorX);
    Vertices[i].XY[1].Value = ZoomValue(Vertices[i].XY[1].Value, factorY);
  }
  CDrawObject::Scale(factorX, factorY);
}

void CDrawPolyline::Transform(DWORD kind, INT centreX, INT centreY) {
  // One matrix serves all vertices, so the figure is transformed as a whole about the same centre.
  const TAffineMatrix m = TransformMatrix(kind, centreX, centreY);
  for (DWORD i = 0; i < Count; ++i) TransformPoint(m, Vertices[i].XY[0].Value, Vertices[i].XY[1].Value);
  CDrawObject::Transform(kind, centreX, centreY);
  InvalidateBounds();
  CalcScreenCoords();
}

bool CDrawPolyline::ReadSource(DWORD high, char* err) {
  if (!Owner || !ReadNameBlock(high, err)) return false;
  DWORD count = 0;
  DWORD constant = kNoConstant;
  if (!Owner->ReadCardinal(high, err, true, count, constant)) return false;
  // Both limits are checked before FreePoints, so a refused count leaves the present vertices
  // alone.
  if (count > kMaxVertices) return FailWith(high, err, kTooManyPoints);
  if (count < kMinStatementVertices) return FailWith(high, err, kTooFewPoints);
  // Remembers the constant that gave the count, so that WriteSource can write its name back and
  // not the bare number.
  CountConstant = constant;
  if (!ReadParamComma(high, err)) return false;
  // Old expressions are released first, and the array is then allocated anew with cleared records.
  FreePoints();
  SetPointCount(count);
  for (DWORD i = 0; i < count; ++i) {
    if (!ReadCoordParam(high, err, Vertices[i].XY[0]) || !ReadParamComma(high, err) ||
        !ReadCoordParam(high, err, Vertices[i].XY[1]))
      return false;
    // A comma follows a vertex while more are to come and a semicolon follows the last: two
    // vertices read as x, y, x, y;
    if (i + 1 < count ? !ReadParamComma(high, err) : !Owner->ReadSemicolon(high, err)) return false;
  }
  CalcScreenCoords();
  return true;
}

void CDrawPolyline::WriteSource(DWORD high, char* line, CObjectCommon* running) {
  CDrawObject::WriteSource(high, line, running);
  if (!Owner) return;
  // Only a polygon passes its own look to the keyword; a polyline is written as an outline
  // whatever Look holds.
  WriteObjectKeyword(high, line, Keyword(), Kind == kObjectPolygon ? Look : kLookOutline);
  WriteNameBlock(high, line);
  char count[kObjectNameHigh + 1] = "";
  if (CountConstant != kNoConstant) Owner->GetConstName(CountConstant, kObjectNameHigh, count);
  // Without a constant, or when its name comes back empty, the count is written as a number.
  if (!count[0])
    std::snprintf(count, sizeof count, "%u", unsigned(Count));
  else if (!GetName()[0] && !(Flags & kObjectSelectable) && MouseShape == kNoMouseShape)
    AppendText(high, line, kEmptyBlock);  // a count's name first would be read as the object's name
  AppendText(high, line, count);
  AppendText(high, line, ",");
  // The head goes out as a line of its own, and the vertices follow one to a line. The deeper
  // indent is taken back after the loop, so the two AdjustIndent calls must stay paired.
  Owner->WriteIndentedLine(high, line);
  Owner->AdjustIndent(kVertexIndent);
  for (DWORD i = 0; i < Count; ++i) {
    line[0] = '\0';
    WriteCoordParam(high, line, Vertices[i].XY[0]);
    AppendText(high, line, ", ");
    WriteCoordParam(high, line, Vertices[i].XY[1]);
    AppendText(high, line, i + 1 < Count ? "," : ";");
    Owner->WriteIndentedLine(high, line);
  }
  Owner->AdjustIndent(-kVertexIndent);
}

void CDrawPolyline::AppendPoint(INT x, INT y) {
  if (Count >= kMaxVertices || !SetPointCount(Count + 1)) return;
  TDrawVertex& v = Vertices[Count - 1];
  v = TDrawVertex{};
  v.XY[0].Value = x;
  v.XY[1].Value = y;
  // Handles are numbered from 1, so the new count is the number of the new vertex, which is
  // thereby grabbed and ready for MoveHandle.
  GrabbedHandle = INT(Count);
  InvalidateBounds();
}

// While the figure is being created only the last vertex follows the pointer; the anchor is not
// used, as the earlier vertices are already placed.
void CDrawPolyline::DragCreate(const TDrawPoint& point, const TDrawPoint&) {
  if (Count == 0) return;
  Vertices[Count - 1].XY[0].Value = point.x;
  Vertices[Count - 1].XY[1].Value = point.y;
  InvalidateBounds();
}

// Turns the handle number, counted from 1, into a vertex, or null when there is none. The unsigned
// cast makes a negative handle a huge number, which fails the test against Count; handle 3 gives
// Vertices[2].
TDrawVertex* CDrawPolyline::GrabbedVertex() const {
  const DWORD n = DWORD(GrabbedHandle);
  return n >= 1 && n <= Count ? &Vertices[n - 1] : nullptr;
}

void CDrawPolyline::MoveHandle(const TDrawPoint& p) {
  TDrawVertex* v = GrabbedVertex();
  if (!v) return;
  v->XY[0].Value = p.x;
  v->XY[1].Value = p.y;
  InvalidateBounds();
}

void CDrawPolyline::MoveBy(INT dx, INT dy) {
  for (DWORD i = 0; i < Count; ++i) {
    Vertices[i].XY[0].Value += dx;
    Vertices[i].XY[1].Value += dy;
  }
  InvalidateBounds();
}

// Tests the segments between neighbours only, so three vertices give two segments and a single
// vertex is never hit. The polygon adds its closing edge itself.
bool CDrawPolyline::HitTest(INT x, INT y) {
  for (DWORD i = 1; i < Count; ++i)
    if (PointToSegmentHit(Vertices[i - 1].XY[0].Screen, Vertices[i - 1].XY[1].Screen, Vertices[i].XY[0].Screen,
                          Vertices[i].XY[1].Screen, x, y))
      return true;
  return false;
}

// The first vertex in order wins when several lie within the tolerance. A miss leaves the grabbed
// handle unchanged.
bool CDrawPolyline::HitHandle(INT x, INT y) {
  for (DWORD i = 0; i < Count; ++i) {
    if (!NearTol(x, Vertices[i].XY[0].Screen) || !NearTol(y, Vertices[i].XY[1].Screen)) continue;
    GrabbedHandle = INT(i + 1);
    return true;
  }
  return false;
}

void CDrawPolyline::GetHandlePoint(TDrawPoint& p) {
  const TDrawVertex* v = GrabbedVertex();
  p = v ? TDrawPoint{v->XY[0].Value, v->XY[1].Value} : TDrawPoint{};
}

void CDrawPolyline::GetHandleScreenPoint(TDrawPoint& p) {
  const TDrawVertex* v = GrabbedVertex();
  p = v ? TDrawPoint{v->XY[0].Screen, v->XY[1].Screen} : TDrawPoint{};
}

bool CDrawPolyline::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  if (!GrabbedVertex()) return CDrawObject::GetHandleProperties(idX, idY, high, caption);
  // One row holds both coordinates of a vertex, so the two ids are the same, unlike the line with
  // its separate x and y rows.
  idX = idY = INT(VertexRow(DWORD(GrabbedHandle)));
  const char* text = "Lomená čára"_cz;
  rtbase::StrAssign(high, caption, DWORD(std::strlen(text)), text);
  return true;
}

void CDrawPolyline::GetStatusText(DWORD high, char* text) {
  text[0] = '\0';
  const TDrawVertex* v = GrabbedVertex();
  if (!v) return;
  char buf[160];
  const int n = GrabbedHandle;
  // The value is widened before the subtraction, so the distance dragged cannot overflow.
  std::snprintf(buf, sizeof buf, "x(%d)=%d y(%d)=%d ( dx=%lld dy=%lld )", n, int(v->XY[0].Value), n,
                int(v->XY[1].Value), (long long)v->XY[0].Value - DragStartX, (long long)v->XY[1].Value - DragStartY);
  rtbase::StrAssign(high, text, DWORD(std::strlen(buf)), buf);
}

void CDrawPolyline::DrawDragOutline() {
  if (Count < 2) return;
  // The library call takes x and y as separate arrays, so the screen values are gathered into
  // temporary ones first.
  std::vector<INT> xs(Count), ys(Count);
  for (DWORD i = 0; i < Count; ++i) {
    xs[i] = Vertices[i].XY[0].Screen;
    ys[i] = Vertices[i].XY[1].Screen;
  }
  DrawXorOutline([&] { vgr::PolyLine(Count, xs.data(), ys.data()); });
}

// The indices are not checked here; callers make sure that both are below Count.
void CDrawPolyline::InvertSegment(DWORD from, DWORD to) {
  DrawXorOutline([&] {
    vgr::Line(Vertices[from].XY[0].Screen, Vertices[from].XY[1].Screen, Vertices[to].XY[0].Screen,
              Vertices[to].XY[1].Screen);
  });
}

// Draws only the segments that meet the given vertex: two for an inner one, one for the first or
// the last. The index counts from 0, unlike the handle numbers.
void CDrawPolyline::DrawVertexSegments(INT index) {
  if (Count < 2 || index < 0 || DWORD(index) >= Count) return;
  const DWORD i = DWORD(index);
  if (i > 0) InvertSegment(i - 1, i);
  if (i + 1 < Count) InvertSegment(i, i + 1);
}

// The pointer position comes unzoomed and is zoomed here, while the last vertex already has its
// screen values.
void CDrawPolyline::DrawCreationSegment(INT x, INT y) {
  if (Count == 0) return;
  const TCoordParam* last = Vertices[Count - 1].XY;
  DrawXorOutline([&] { vgr::Line(last[0].Screen, last[1].Screen, ZoomValue(x, ZoomX), ZoomValue(y, ZoomY)); });
}

void CDrawPolyline::DrawHandles() {
  if (Count == 0) return;
  SetInvertMode(true);
  if (Flags & kObjectHandleCircle) {
    vgr::Circle(Vertices[0].XY[0].Screen, Vertices[0].XY[1].Screen, 2);
  } else {
    for (DWORD i = 0; i < Count; ++i) DrawHandleSquare(Vertices[i].XY[0].Screen, Vertices[i].XY[1].Screen);
  }
  SetInvertMode(false);
}

bool CDrawPolyline::Evaluate(bool force) {
  if (!Owner || Count == 0 || !Owner->Expressions) return false;
  bool changed = CDrawObject::Evaluate(force);
  // Evaluation stands before ||, so later vertices are still evaluated after an earlier one has
  // changed.
  for (DWORD i = 0; i < Count; ++i) changed = EvaluatePointParams(Vertices[i].XY, Owner->Expressions, force) || changed;
  if (changed) {
    InvalidateBounds();
    CalcScreenCoords();
  }
  return changed;
}

void CDrawPolyline::Paint(DWORD mode) {
  if (!(mode & kPaintShown) || (mode & kPaintSkip) || Count < 2) return;
  const std::uint32_t previous = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(vgr::wmCopy);
  for (DWORD i = 1; i < Count; ++i)
    vgr::Line(Vertices[i - 1].XY[0].Screen, Vertices[i - 1].XY[1].Screen, Vertices[i].XY[0].Screen,
              Vertices[i].XY[1].Screen);
  vgr::SetGCWriteMode(previous);
}

// Keeps the start of the grabbed vertex only, for the dx and dy of the status text; the handle
// must therefore be set before this call.
void CDrawPolyline::SaveDragStart() {
  const TDrawVertex* v = GrabbedVertex();
  DragStartX = v ? v->XY[0].Value : 0;
  DragStartY = v ? v->XY[1].Value : 0;
}

CDrawObject* CDrawPolyline::Clone() {
  auto* clone = static_cast<CDrawPolyline*>(CDrawObject::Clone());
  if (!clone) return nullptr;
  // The clone gets an array of its own before the parameters are copied into it, so the two
  // objects can be edited and freed separately.
  clone->SetPointCount(Count);
  clone->CountConstant = CountConstant;
  for (DWORD i = 0; i < Count; ++i) CopyParamsTo(clone->Vertices[i].XY, Vertices[i].XY, 2);
  clone->CalcScreenCoords();
  return clone;
}

bool CDrawPolyline::CheckExpressions(DWORD context) {
  if (!CDrawObject::CheckExpressions(context)) return false;
  for (DWORD i = 0; i < Count; ++i)
    if (!CheckParamExpressions(Vertices[i].XY, 2, context)) return false;
  return true;
}

void CDrawPolyline::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  if (!sink || level != kLevelTop) return;
  CDrawObject::DescribeProperties(level, sink);
  TPropertyValue value;
  value.Kind = kValueVertexList;
  // The sink receives a pointer to the object's own array, not a copy. SetProperty recognises that
  // same pointer when the list comes back.
  value.Vertices = Vertices;
  value.VertexCount = Count;
  sink->AddRow(kRowVertices, kValueVertexList, &value, kParamRowTag, DWORD(std::strlen(kVerticesCaption)),
               kVerticesCaption, DWORD(std::strlen(kVerticesHint)), kVerticesHint);
}

bool CDrawPolyline::SetProperty(DWORD rowId, TPropertyValue* value) {
  if (CDrawObject::SetProperty(rowId, value)) return true;
  // The low 16 bits name the row and the high 16 the vertex, counted from 1, with 0 for the whole
  // list. So 0x30000 + kRowVertices means Vertices[2].
  if ((rowId & 0xFFFF) != kRowVertices || !value) return false;
  const DWORD n = rowId >> 16;
  if (n == 0 && value->Kind == kValueVertexList) {
    // The list replaces the vertices; its array passes to this object.
    if (value->VertexCount > kMaxVertices) return false;
    if (value->Vertices == Vertices) {  // the object's own list given back: only the count
      SetPointCount(value->VertexCount);
      // The caller's pointer is cleared because the array remains in use here and must not be
      // freed through the value.
      value->Vertices = nullptr;
      value->VertexCount = 0;
      InvalidateBounds();
      CalcScreenCoords();
      return true;
    }
    // The present expressions are released before the copy below writes over the pointers to them.
    for (DWORD i = 0; i < Count; ++i) ReleaseParams(Vertices[i].XY, 2);
    SetPointCount(value->VertexCount);
    if (value->Vertices) {
      // Copying the bytes hands the expressions over to this object, so only the emptied array is
      // freed, not what its records refer to.
      std::memcpy(static_cast<void*>(Vertices), value->Vertices, value->VertexCount * sizeof(TDrawVertex));
      Free(value->Vertices);
    }
    value->VertexCount = 0;
  } else if (n >= 1 && n <= kMaxVertices && value->Kind == kValueVertex) {
    // A vertex number past the end extends the figure: with 4 vertices, setting number 6 makes the
    // count 6.
    if (n > Count) SetPointCount(n);
    ReleaseParams(Vertices[n - 1].XY, 2);
    Vertices[n - 1] = value->Vertex;
    // The expressions now belong to the stored vertex; clearing the value keeps the caller from
    // holding them as well.
    value->Vertex = {};
  } else {
    return false;
  }
  InvalidateBounds();
  CalcScreenCoords();
  return true;
}

// --- Polygon ---------------------------------------------------------------------------------------

CDrawPolygon::CDrawPolygon() {
  Kind = kObjectPolygon;
  Style = kStyleShape;
}

bool CDrawPolygon::SetPointCount(DWORD n) {
  // The base changes Count, so the earlier one is kept to tell whether the screen arrays still
  // fit. They are sized to the exact count, not to the capacity, and hold zeros until the next
  // Sync.
  const DWORD before = Count;
  if (!CDrawPolyline::SetPointCount(n)) return false;
  if (Count != before || !ScreenXs) {
    Free(ScreenXs);
    Free(ScreenYs);
    if (Count) {
      ScreenXs = AllocateZeroed<INT>(Count);
      ScreenYs = AllocateZeroed<INT>(Count);
    }
  }
  return true;
}

void CDrawPolygon::FreePoints() {
  CDrawPolyline::FreePoints();
  Free(ScreenXs);
  Free(ScreenYs);
}

// Copies the screen values out of the vertex records into the two arrays that the library's
// polygon calls take. Painting reads only these arrays, so Sync has to follow whatever changes
// Screen or reallocates them; hits and handles read the vertices directly.
void CDrawPolygon::Sync() {
  if (Count == 0 || !ScreenXs || !ScreenYs) return;
  for (DWORD i = 0; i < Count; ++i) {
    ScreenXs[i] = Vertices[i].XY[0].Screen;
    ScreenYs[i] = Vertices[i].XY[1].Screen;
  }
}

void CDrawPolygon::ResetScreenCoords() {
  CDrawPolyline::ResetScreenCoords();
  Sync();
}

void CDrawPolygon::CalcScreenCoords() {
  CDrawPolyline::CalcScreenCoords();
  Sync();
}

bool CDrawPolygon::ReadSource(DWORD high, char* err) {
  const bool ok = CDrawPolyline::ReadSource(high, err);
  // Runs after a failure too, since the arrays may by then have been replaced for a new count.
  Sync();
  return ok;
}

void CDrawPolygon::AppendPoint(INT x, INT y) {
  CDrawPolyline::AppendPoint(x, y);
  Sync();
}

// Without the fill only the edges count, the closing one included. With it, the row through y is
// cut by the edges and x must lie between the two crossings of a pair. The square (0,0)-(10,10) at
// y=5 gives crossings 0 and 10, so x=4 is a hit.
bool CDrawPolygon::HitTest(INT x, INT y) {
  if (Count == 0) return false;
  const auto vx = [this](DWORD i) { return std::int64_t(Vertices[i].XY[0].Screen); };
  const auto vy = [this](DWORD i) { return std::int64_t(Vertices[i].XY[1].Screen); };
  if (!(Look & kLookFill))
    return CDrawPolyline::HitTest(x, y) ||
           PointToSegmentHit(INT(vx(0)), INT(vy(0)), INT(vx(Count - 1)), INT(vy(Count - 1)), x, y);
  // Even-odd along the row: the closing edge first, then every edge. Small
  // polygons keep their crossings on the stack.
  constexpr DWORD kStackCrossings = 32;
  std::int64_t stack[kStackCrossings];
  std::vector<std::int64_t> heap;
  // An edge adds at most one crossing, so room for Count values is enough.
  if (Count > kStackCrossings) heap.resize(Count);
  std::int64_t* const crossings = Count > kStackCrossings ? heap.data() : stack;
  DWORD found = 0;
  for (DWORD k = 0; k < Count; ++k) {
    // Edge k runs from vertex k - 1 to k, and edge 0 from the last vertex to the first: three
    // vertices give 2-0, 0-1 and 1-2.
    const DWORD a = k == 0 ? Count - 1 : k - 1, b = k == 0 ? 0 : k;
    const std::int64_t xa = vx(a), ya = vy(a), xb = vx(b), yb = vy(b);
    if (y < std::min(ya, yb) || y > std::max(ya, yb)) continue;
    // A horizontal edge would divide by zero in the formula below, so its right end is taken
    // instead.
    if (ya == yb)
      crossings[found++] = std::max(xa, xb);
    else
      crossings[found++] = std::int64_t(double(xa) + double(y - ya) * double(xb - xa) / double(yb - ya));
  }
  // Crossings are found in the order of the edges and must be sorted along the row before they can
  // be paired. A last one without a partner is ignored.
  std::sort(crossings, crossings + found);
  for (DWORD i = 0; i + 1 < found; i += 2)
    if (InRangeTol(crossings[i], crossings[i + 1], x)) return true;
  return false;
}

bool CDrawPolygon::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  // The base fills in the ids and its own caption, which the polygon's then replaces.
  if (!CDrawPolyline::GetHandleProperties(idX, idY, high, caption)) return false;
  const char* text = "Mnohoúhelník"_cz;
  rtbase::StrAssign(high, caption, DWORD(std::strlen(text)), text);
  return true;
}

void CDrawPolygon::DrawDragOutline() {
  if (Count < 2) return;
  CDrawPolyline::DrawDragOutline();
  // With two vertices the closing edge would be the same line again, and inverting it twice would
  // wipe it out. While the polygon is being created the outline stays open.
  if (Count >= 3 && !(Flags & kObjectCreating)) InvertSegment(Count - 1, 0);
}

void CDrawPolygon::DrawVertexSegments(INT index) {
  CDrawPolyline::DrawVertexSegments(index);
  // The closing edge meets both the first and the last vertex, so moving either one has to redraw
  // it.
  if (Count >= 3 && (index == 0 || index == INT(Count) - 1)) InvertSegment(Count - 1, 0);
}

void CDrawPolygon::DrawCreationSegment(INT x, INT y) {
  CDrawPolyline::DrawCreationSegment(x, y);
  // The base draws from the last vertex to the pointer, and this adds the line from the pointer
  // back to the first. With one vertex both would be the same line and cancel out.
  if (Count < 2) return;
  DrawXorOutline([&] {
    vgr::Line(ZoomValue(x, ZoomX), ZoomValue(y, ZoomY), Vertices[0].XY[0].Screen, Vertices[0].XY[1].Screen);
  });
}

bool CDrawPolygon::Evaluate(bool force) {
  const bool changed = CDrawPolyline::Evaluate(force);
  if (changed) Sync();
  return changed;
}

void CDrawPolygon::Paint(DWORD mode) {
  if (Count == 0 || !ScreenXs || !ScreenYs) return;
  PaintShape(
      mode, kFillThroughMask, [&] { vgr::Polygon(Count, 0, ScreenXs, 0, ScreenYs); },
      [&](bool outlined) { vgr::PolygonFill(Count, 0, ScreenXs, 0, ScreenYs, outlined); });
}

void CDrawPolygon::PaintMask() {
  if (Count == 0 || !ScreenXs || !ScreenYs) return;
  vgr::PolygonFill(Count, 0, ScreenXs, 0, ScreenYs, (Look & kLookOutline) != 0);
}

CDrawObject* CDrawPolygon::Clone() {
  auto* clone = static_cast<CDrawPolygon*>(CDrawPolyline::Clone());
  // The base copies only the vertex records; the clone's own screen arrays are filled here.
  if (clone) clone->Sync();
  return clone;
}

bool CDrawPolyline::ReadStream(vstream::CStream& stream, DWORD version) {
  if (!CDrawObject::ReadStream(stream, version)) return false;
  // The old vertices go before the count is read, so a read that fails after this does not bring
  // them back.
  FreePoints();
  DWORD count = 0;
  // With the flags word a vertex takes at least 2 * 12 = 24 bytes, so a count of 100 needs 2400
  // bytes still in the stream.
  if (!ReadStreamWord(stream, count)) return false;
  // Every vertex takes two coordinate records: a count the bytes cannot
  // hold fails before anything is allocated.
  if (count > kMaxVertices || std::uint64_t(count) * 2 * MinCoordRecordSize(version) > StreamRemaining(stream))
    return false;
  if (count == 0) return true;
  SetPointCount(count);
  for (DWORD i = 0; i < count; ++i)
    if (!ReadCoordRecords(stream, version, Vertices[i].XY, 2)) return false;
  InvalidateBounds();
  return true;
}

bool CDrawPolyline::WriteStream(vstream::CStream& stream) {
  if (!CDrawObject::WriteStream(stream)) return false;
  // The count goes out as a plain number; the constant it may have come from is not part of this
  // tail.
  stream.WrCard32(Count);
  if (stream.IOresult() != 0) return false;
  for (DWORD i = 0; i < Count; ++i)
    if (!WriteCoordRecords(stream, Vertices[i].XY, 2)) return false;
  return true;
}

bool CDrawPolygon::ReadStream(vstream::CStream& stream, DWORD version) {
  const bool ok = CDrawPolyline::ReadStream(stream, version);
  // Done even when the read failed, because the arrays may be newly allocated and still hold
  // zeros.
  Sync();
  return ok;
}

}  // namespace vi_cnvso
