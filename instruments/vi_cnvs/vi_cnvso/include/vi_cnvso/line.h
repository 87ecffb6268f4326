// The line object: a start and an end point joined by one segment painted
// with the record's pen; statement "line" with the four coordinates.
//
// Ownership, threads and errors: as draw_object.h; the four parameters
// hold references of the owner's expression table until Done.
#pragma once

#include "vi_cnvso/draw_object.h"

namespace vi_cnvso {

class CDrawLine : public CDrawObject {
 public:
  TCoordParam Points[4];  // x1, y1, x2, y2
  INT DragStart[4] = {};

  CDrawLine();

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
  void GetHandlePoint(TDrawPoint& p) override;
  void GetHandleScreenPoint(TDrawPoint& p) override;
  bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) override;
  void GetStatusText(DWORD high, char* text) override;
  void DrawDragOutline() override;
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

 private:
  // The first point index of the grabbed handle, or -1.
  int GrabbedPoint() const;
};

}  // namespace vi_cnvso
