// Rings: the area between two concentric ellipses ("ring" with the look
// suffixes). The ellipse's centre and radii are the outer ellipse; the
// ring adds the inner radii and a handle at each end of each radius in
// place of the ellipse's corners.
//
// Ownership, threads and errors: as draw_object.h; the six parameters
// hold references of the owner's expression table until Done. Radii may
// be negative: the ring paints, bounds and hits with their absolute
// screen values.
#pragma once

#include "vi_cnvso/ellipse.h"

namespace vi_cnvso {

// Handle ids of the radius ends: outer left, right, top, bottom, then the
// inner ones.
inline constexpr INT kHandleOuterLeft = 0x20007;
inline constexpr INT kHandleOuterRight = 0x20008;
inline constexpr INT kHandleOuterTop = 0x20009;
inline constexpr INT kHandleOuterBottom = 0x2000A;
inline constexpr INT kHandleInnerLeft = 0x2000B;
inline constexpr INT kHandleInnerRight = 0x2000C;
inline constexpr INT kHandleInnerTop = 0x2000D;
inline constexpr INT kHandleInnerBottom = 0x2000E;

// Geometry rows of the inner radii.
inline constexpr DWORD kRowInnerRadiusX = 208;
inline constexpr DWORD kRowInnerRadiusY = 209;

class CDrawRing : public CDrawEllipse {
 public:
  TCoordParam Inner[2];  // inner radius x, y
  INT DragStartInner[2] = {};

  CDrawRing();

  void Done() override;
  void CalcBounds() override;
  void ResetScreenCoords() override;
  void CalcScreenCoords() override;
  void Scale(float factorX, float factorY) override;
  void Transform(DWORD kind, INT centreX, INT centreY) override;
  bool ReadSource(DWORD high, char* err) override;
  void WriteSource(DWORD high, char* line, CObjectCommon* running) override;
  void DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) override;
  void MoveHandle(const TDrawPoint& p) override;
  bool HitTest(INT x, INT y) override;
  bool HitHandle(INT x, INT y) override;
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
  void HandlePoint(TDrawPoint& p, bool screen) override;

 private:
  // The absolute screen radii: outer x, outer y, inner x, inner y.
  void ScreenRadii(INT (&r)[4]) const;
};

}  // namespace vi_cnvso
