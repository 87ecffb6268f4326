// Polylines and polygons: up to 16384 vertices joined in order
// ("polyline"), or closed by the edge from the last vertex back to the
// first and fillable ("polygon" with the look suffixes). A polyline's
// vertices may be shown through a matrix that the native procedures set;
// the values stay untransformed. The polygon keeps the screen values in
// two arrays for the framework's polygon primitives.
//
// Ownership: the object owns its vertex array (and the polygon its screen
// arrays), from the storage service; the parameters hold references of the
// owner's expression table until FreePoints. Threads, errors: as
// draw_object.h. A count above kMaxVertices is refused wherever it comes
// from, so that no allocation is sized beyond it.
#pragma once

#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/statement_parts.h"

namespace vi_cnvso {

// Vertices an object holds at most, and a statement at least.
inline constexpr DWORD kMaxVertices = 16384;
inline constexpr DWORD kMinStatementVertices = 2;
// Vertex records are allocated in steps of this many.
inline constexpr DWORD kVertexStep = 4;
// The vertex count word of a stream record.
inline constexpr DWORD kVertexCountSize = 4;

class CDrawPolyline : public CDrawObject {
 public:
  TDrawVertex* Vertices = nullptr;
  DWORD Count = 0;
  DWORD CountConstant = kNoConstant;  // the named constant of the statement's count
  DWORD Capacity = 0;
  TAffineMatrix Matrix;
  bool MatrixUsed = false;
  INT DragStartX = 0;
  INT DragStartY = 0;

  CDrawPolyline();

  void Done() override;
  void GetOrigin(TDrawPoint& p) override;
  void SetOrigin(const TDrawPoint& p) override;
  void GetPaintBounds(vcore::TRect& r) override;
  void CalcBounds() override;
  void ResetScreenCoords() override;
  void CalcScreenCoords() override;
  void Scale(float factorX, float factorY) override;
  void Transform(DWORD kind, INT centreX, INT centreY) override;
  bool ReadSource(DWORD high, char* err) override;
  void WriteSource(DWORD high, char* line, CObjectCommon* running) override;
  void AppendPoint(INT x, INT y) override;
  void DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) override;
  void MoveHandle(const TDrawPoint& p) override;
  void MoveBy(INT dx, INT dy) override;
  bool HitTest(INT x, INT y) override;
  bool HitHandle(INT x, INT y) override;
  void GetHandlePoint(TDrawPoint& p) override;
  void GetHandleScreenPoint(TDrawPoint& p) override;
  bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) override;
  void GetStatusText(DWORD high, char* text) override;
  void DrawDragOutline() override;
  void DrawGrabbedVertex() override { DrawVertexSegments(GrabbedHandle - 1); }
  void DrawVertexSegments(INT index) override;
  void DrawCreationSegment(INT x, INT y) override;
  void DrawHandles() override;
  bool Evaluate(bool force) override;
  void Paint(DWORD mode) override;
  void SaveDragStart() override;
  CDrawObject* Clone() override;
  bool ReadStream(vstream::CStream& stream, DWORD version) override;
  bool WriteStream(vstream::CStream& stream) override;
  bool CheckExpressions(DWORD context) override;
  void DescribeProperties(DWORD level, CPropertyRowSink* sink) override;
  bool SetProperty(DWORD rowId, TPropertyValue* value) override;

  // n = 0 changes nothing; up to the capacity only the count; beyond it a
  // zeroed array of the next multiple of 4 takes the old vertices. False
  // (nothing changed) for n above kMaxVertices.
  virtual bool SetPointCount(DWORD n);
  // Releases every vertex's parameters and frees the array.
  virtual void FreePoints();

 protected:
  // The grabbed vertex (1 .. count), or null.
  TDrawVertex* GrabbedVertex() const;
  // Inverted segment between two vertices' screen points.
  void InvertSegment(DWORD from, DWORD to);
  virtual const char* Keyword() const { return "polyline"; }
};

class CDrawPolygon : public CDrawPolyline {
 public:
  INT* ScreenXs = nullptr;
  INT* ScreenYs = nullptr;

  CDrawPolygon();

  void ResetScreenCoords() override;
  void CalcScreenCoords() override;
  bool ReadSource(DWORD high, char* err) override;
  void AppendPoint(INT x, INT y) override;
  bool HitTest(INT x, INT y) override;
  bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) override;
  void DrawDragOutline() override;
  void DrawVertexSegments(INT index) override;
  void DrawCreationSegment(INT x, INT y) override;
  bool Evaluate(bool force) override;
  void Paint(DWORD mode) override;
  void PaintMask() override;
  CDrawObject* Clone() override;
  bool ReadStream(vstream::CStream& stream, DWORD version) override;
  bool SetPointCount(DWORD n) override;
  void FreePoints() override;

  // The screen arrays := the vertices' screen values.
  void Sync();

 protected:
  const char* Keyword() const override { return "polygon"; }
};

}  // namespace vi_cnvso
