// Ellipses: an axis-parallel ellipse given by its centre and its two radii
// ("ellipse" with the look suffixes), and the boundary point on the ray
// from an ellipse's centre that the ellipse family's hit tests share.
//
// Ownership, threads and errors: as draw_object.h; the parameters hold
// references of the owner's expression table until Done. Negative radii
// are painted and bounded with their absolute values.
#pragma once

#include "vi_cnvso/draw_object.h"

namespace vi_cnvso {

// Indexes of the ellipse's parameters.
inline constexpr int kEllipseX = 0;
inline constexpr int kEllipseY = 1;
inline constexpr int kEllipseRadiusX = 2;
inline constexpr int kEllipseRadiusY = 3;

// The point where the ray from the centre through the point meets the
// ellipse of radii a and b (screen units): the centre for a radius 0, the
// top point for the centre itself; computed in double precision and
// truncated toward zero.
void EllipseRayPoint(TDrawPoint& point, INT centreX, INT centreY, INT a, INT b);

class CDrawEllipse : public CDrawObject {
 public:
  TCoordParam Params[4];  // centre x, centre y, radius x, radius y
  INT DragStart[4] = {};

  CDrawEllipse();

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
  void DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) override;
  void MoveHandle(const TDrawPoint& p) override;
  void MoveBy(INT dx, INT dy) override;
  bool HitTest(INT x, INT y) override;
  bool HitHandle(INT x, INT y) override;
  void GetHandlePoint(TDrawPoint& p) override { HandlePoint(p, false); }
  void GetHandleScreenPoint(TDrawPoint& p) override { HandlePoint(p, true); }
  void GetHandleStep(TDrawPoint& steps) override;
  bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) override;
  void GetStatusText(DWORD high, char* text) override;
  void DrawDragOutline() override;
  void DrawHandles() override;
  bool Evaluate(bool force) override;
  void Paint(DWORD mode) override;
  void PaintMask() override;
  void SaveDragStart() override;
  CDrawObject* Clone() override;
  bool ReadStream(vstream::CStream& stream, DWORD version) override;
  bool WriteStream(vstream::CStream& stream) override;
  bool CheckExpressions(DWORD context) override;
  void DescribeProperties(DWORD level, CPropertyRowSink* sink) override;
  bool SetProperty(DWORD rowId, TPropertyValue* value) override;

 protected:
  virtual void HandlePoint(TDrawPoint& p, bool screen);
  bool CornerGrabbed() const { return GrabbedHandle >= kHandleStart && GrabbedHandle <= kHandleEnd; }
};

}  // namespace vi_cnvso
