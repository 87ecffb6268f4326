// Boxes, rounded boxes and shaded frames: axis-parallel rectangles given
// by their top-left corner and their size ("box", "roundbox", "frame" with
// the look suffixes). The rounded box adds a corner radius, the shaded
// frame the width of its shadow band; both keep every box operation they
// do not replace. The screen width and height are the differences of the
// zoomed edges, so a far edge truncates on its own.
//
// Ownership, threads and errors: as draw_object.h; the parameters hold
// references of the owner's expression table until Done. Sizes may turn
// negative through expressions: bounds, hits and painting use the
// normalised rectangle.
#pragma once

#include "vi_cnvso/draw_object.h"

namespace vi_cnvso {

// Indexes of the box's parameters.
inline constexpr int kBoxX = 0;
inline constexpr int kBoxY = 1;
inline constexpr int kBoxWidth = 2;
inline constexpr int kBoxHeight = 3;

class CDrawBox : public CDrawObject {
 public:
  TCoordParam Rect[4];  // x, y, width, height
  INT DragStart[4] = {};

  CDrawBox();

  void Done() override;
  void GetOrigin(TDrawPoint& p) override { p = {Rect[kBoxX].Value, Rect[kBoxY].Value}; }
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

  // The normalised screen rectangle (the bounds before the outline).
  vcore::TRect ScreenRect() const;

 protected:
  // The fifth parameter of the derived classes (radius, shadow), or null.
  virtual TCoordParam* Extra() { return nullptr; }
  virtual const char* Keyword() const { return "box"; }
  // The fifth parameter's value when SaveDragStart ran.
  INT DragStartExtra = 0;

  // The point of the grabbed handle in values or screen values; (0, 0)
  // for a handle the class does not have.
  virtual void HandlePoint(TDrawPoint& p, bool screen);
  // The corner handles, in the order they are tried; true with the
  // handle and its anchor set.
  bool HitCorner(INT x, INT y);
  bool CornerGrabbed() const { return GrabbedHandle >= kHandleStart && GrabbedHandle <= kHandleEnd; }
  // The status text of the rectangle, with the drag differences while a
  // corner is grabbed.
  void BoxStatusText(DWORD high, char* text);
  // The text "r=" value " ( dr=" difference " )" of the fifth parameter.
  void ExtraStatusText(DWORD high, char* text);
  // The squares of the corner handles.
  void DrawCornerHandles();
  // Limits the fifth parameter to half the smaller side, not below 0.
  void LimitExtra(std::int64_t value);
};

class CDrawRoundBox : public CDrawBox {
 public:
  TCoordParam Radius;

  CDrawRoundBox();

  void DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) override;
  void MoveHandle(const TDrawPoint& p) override;
  bool HitTest(INT x, INT y) override;
  bool HitHandle(INT x, INT y) override;
  bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) override;
  void GetStatusText(DWORD high, char* text) override;
  void DrawHandles() override;
  void Paint(DWORD mode) override;
  void PaintMask() override;
  void DescribeProperties(DWORD level, CPropertyRowSink* sink) override;
  bool SetProperty(DWORD rowId, TPropertyValue* value) override;

  // The radius painted: the screen radius, at most half the smaller side.
  INT PaintRadius() const;

 protected:
  TCoordParam* Extra() override { return &Radius; }
  const char* Keyword() const override { return "roundbox"; }
  void HandlePoint(TDrawPoint& p, bool screen) override;
};

class CDrawFrame : public CDrawBox {
 public:
  TCoordParam Shadow;

  CDrawFrame();

  void DragCreate(const TDrawPoint& point, const TDrawPoint& anchor) override;
  void MoveHandle(const TDrawPoint& p) override;
  bool HitTest(INT x, INT y) override;
  bool HitHandle(INT x, INT y) override;
  bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) override;
  void GetStatusText(DWORD high, char* text) override;
  void DrawHandles() override;
  void Paint(DWORD mode) override;
  void DescribeProperties(DWORD level, CPropertyRowSink* sink) override;
  bool SetProperty(DWORD rowId, TPropertyValue* value) override;

  // The band inside the outline: 1 for outline widths 0 to 2, else
  // (width - 1) / 2; 0 without an outline.
  INT OutlineBand();

 protected:
  TCoordParam* Extra() override { return &Shadow; }
  const char* Keyword() const override { return "frame"; }
  void HandlePoint(TDrawPoint& p, bool screen) override;

 private:
  bool ShadowGrabbed() const { return GrabbedHandle >= kHandleShadowTop && GrabbedHandle <= kHandleShadowRight; }
};

}  // namespace vi_cnvso
