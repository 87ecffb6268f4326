// Arcs and pies: a part of an ellipse's outline ("arc") and the sector it
// cuts out of the ellipse ("pie" with the look suffixes). Both keep the
// ellipse's centre and radii and two ends that lie on the ellipse: a
// change of geometry projects them back along the ray from the centre.
// The arc runs from its start counter-clockwise on screen to its end.
//
// Ownership, threads and errors: as draw_object.h; the eight parameters
// hold references of the owner's expression table until Done. An end bound
// to expressions in both coordinates stays where its expressions put it.
#pragma once

#include "vi_cnvso/ellipse.h"

namespace vi_cnvso {

// Handle ids of the ends.
inline constexpr INT kHandleArcStart = 0x20010;
inline constexpr INT kHandleArcEnd = 0x20011;

// Geometry rows of the ends.
inline constexpr DWORD kRowStartX = 210;
inline constexpr DWORD kRowStartY = 211;
inline constexpr DWORD kRowArcEndX = 212;
inline constexpr DWORD kRowArcEndY = 213;

// Whether the point p of the ellipse about c lies on the arc from s
// counter-clockwise (on screen, y downward) to e.
bool OnArc(const TDrawPoint& p, const TDrawPoint& s, const TDrawPoint& e, const TDrawPoint& c);

class CDrawArc : public CDrawEllipse {
 public:
  TCoordParam Ends[4];  // start x, start y, end x, end y
  INT DragStartEnds[4] = {};

  CDrawArc();

  void Done() override;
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
  void GetHandleStep(TDrawPoint& steps) override;
  bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) override;
  void GetStatusText(DWORD high, char* text) override;
  void DrawDragOutline() override;
  void DrawHandles() override;
  bool Evaluate(bool force) override;
  void Paint(DWORD mode) override;
  void PaintMask() override {}
  void SaveDragStart() override;
  CDrawObject* Clone() override;
  bool ReadStream(vstream::CStream& stream, DWORD version) override;
  bool WriteStream(vstream::CStream& stream) override;
  bool CheckExpressions(DWORD context) override;
  void DescribeProperties(DWORD level, CPropertyRowSink* sink) override;
  bool SetProperty(DWORD rowId, TPropertyValue* value) override;

 protected:
  void HandlePoint(TDrawPoint& p, bool screen) override;
  // The ray point of the screen ellipse toward (x, y).
  TDrawPoint ScreenRayPoint(INT x, INT y) const;
  // Whether a screen point of the ellipse lies on the arc.
  bool OnScreenArc(const TDrawPoint& p) const;
  // The vgr arguments: centre, absolute radii, start and end (screen).
  void ScreenArc(INT (&a)[8]) const;
  // Projects an end (0 start, 2 end) onto the ellipse of the values,
  // unless both its coordinates are bound; true when it moved.
  bool ProjectEnd(int i);
  // The geometry rows' hints: the arc's or the pie's.
  virtual const TParamRow* Rows() const;
};

class CDrawPie : public CDrawArc {
 public:
  CDrawPie();

  bool HitTest(INT x, INT y) override;
  void DrawDragOutline() override;
  void Paint(DWORD mode) override;
  void PaintMask() override;

 protected:
  const TParamRow* Rows() const override;
};

}  // namespace vi_cnvso
