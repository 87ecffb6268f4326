// Drawing objects: the base class every figure of a drawing derives from
// (box geometry in biased coordinates, fractions of the container for
// painting, the eight box handles, the common file record), the factory
// that makes an object of a kind, the helpers the classes share, and the
// line, rectangle/square and ellipse/circle classes.
//
// Geometry is kept twice: absolute (X, Y, Width, Height and the class's
// points, biased, in 1/100 inch) for editing, and as fractions of the
// container's size (the drawing's dimension, or a group's box) for painting.
// UpdateRelative makes the fractions from the absolute geometry,
// ApplyRelative the reverse.
//
// Ownership: an object belongs to the list that holds it (the document's or
// a group's) and is freed only by its Dispose. Clone gives a new object the
// caller owns. Threads: the GUI thread only. Errors: Read and Write answer
// FALSE at the first short read or failed write; the caller disposes a
// partly read object. CreateObject answers null for a kind it does not make.
#pragma once

#include <cstdint>

#include "dv_sketch/sk_cnst.h"
#include "utilkit/list.h"
#include "views/vstream.h"

namespace draw_obj {

// Kind codes; the high four bits are the family.
enum : std::uint8_t {
  kLine = 0x11,
  kRectangle = 0x21,
  kShadowFrame = 0x22,
  kRoundRect = 0x23,
  kEllipse = 0x24,
  kArc = 0x25,
  kSector = 0x26,
  kSquare = 0x31,
  kCircle = 0x32,
  kNgon = 0x33,
  kPolyline = 0x42,
  kPolygon = 0x43,
  kBezier = 0x44,
  kText = 0x51,
  kIcon = 0x61,
  kGroup = 0x71,
};
inline constexpr std::uint8_t KindFamily(std::uint8_t kind) { return kind & 0xF0; }

// State bits.
enum : std::uint8_t {
  stWholeOutline = 1u << 0,
  stCentred = 1u << 2,
  stPainting = 1u << 3,
  stGroupMember = 1u << 4,
  stBeingRead = 1u << 5,
};

// Handle codes: 4 marks a corner (bit 0 bottom, bit 1 right), 8 a side
// (bit 1 horizontal side, bit 0 the far side).
enum : std::uint8_t {
  hTopLeft = 4, hBottomLeft = 5, hTopRight = 6, hBottomRight = 7,
  hLeft = 8, hRight = 9, hTop = 10, hBottom = 11,
};

// Record formats: 0 older drawing file, 1 and 4 native file (KW0, KW1),
// 2 the draw instrument's drawing.
enum : std::uint8_t { rfOlder = 0, rfNativeOld = 1, rfDrawInstrument = 2, rfNative = 4 };

// Bytes of the native common record (kind, attributes, two flags).
inline constexpr std::uint32_t kCommonRecordSize = 62;
// The handle tolerance of Near.
inline constexpr std::uint32_t kNearTolerance = 3;

class CDrawingObject : public vlist::CBListElem {
 public:
  std::uint8_t Kind = 0;
  std::uint8_t FillOn = 0;
  std::uint8_t OutlineOn = 0;
  sk_cnst::TAttributes Attributes;
  std::uint8_t Handle = 0;
  std::uint32_t X;
  std::uint32_t Y;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint8_t State = 0;
  float Aspect = 0.0f;

  CDrawingObject();
  virtual ~CDrawingObject();

  virtual void SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2);
  virtual void UpdateRelative(std::uint32_t w, std::uint32_t h);
  virtual void ApplyRelative(std::uint32_t w, std::uint32_t h);
  virtual void DrawOutline(std::int32_t offX, std::int32_t offY);
  virtual void Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h);
  virtual void PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h);
  virtual bool Read(vstream::CStream& s, std::uint8_t format);
  virtual bool Write(vstream::CStream& s, std::uint8_t format);
  virtual std::uint32_t RecordSize();
  virtual void DragHandle(std::uint32_t x, std::uint32_t y);
  virtual void Move(std::uint32_t dx, std::uint32_t dy);
  virtual void Flip(std::uint8_t vertical, std::uint8_t horizontal);
  virtual bool HitTest(std::uint32_t x, std::uint32_t y);
  virtual bool HitHandle(std::uint32_t x, std::uint32_t y);
  // The property dialogs come with the editor; until then no dialog runs
  // and the result is 0.
  virtual std::uint32_t Properties(void* owner, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                                   std::uint32_t w, std::uint32_t h);
  virtual CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH);
  virtual void Dispose();
  virtual void MoveRelative(float dfx, float dfy);

 protected:
  bool IsSquareKind() const;
  // The outline is drawn: no fill, or fill with outline.
  bool OutlineDrawn() const { return FillOn == 0 || OutlineOn == 1; }
};

// Makes an empty object of the kind, or null for a kind not made (yet).
CDrawingObject* CreateObject(std::uint8_t kind);

std::uint32_t CoordDistance(std::uint32_t a, std::uint32_t b);
bool Near(std::uint32_t a, std::uint32_t b);
std::int32_t FractionToPixels(std::uint32_t size, std::int32_t offset, float fraction, std::uint8_t horizontal);
// 3 below width 2, else width / 2 + 2.
std::uint32_t LineTolerance(std::uint32_t lineWidth);
bool NearSegment(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2, std::uint32_t px,
                 std::uint32_t py, std::uint32_t lineWidth);
bool NearRange(std::uint32_t a, std::uint32_t b, std::uint32_t p, std::uint32_t lineWidth);
void PaintBoxHandles(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint8_t withSides);
std::uint32_t PointDistance(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2);

// The 59-byte attribute record of the files; the font is written as 0 and
// read as the framework's default font.
bool ReadAttributes(vstream::CStream& s, sk_cnst::TAttributes& a);
bool WriteAttributes(vstream::CStream& s, const sk_cnst::TAttributes& a);

// A straight segment across its box: Direction 1 joins top-left and
// bottom-right, 0 bottom-left and top-right.
class CLineObject : public CDrawingObject {
 public:
  float RelX1, RelY1, RelX2, RelY2;
  std::uint8_t Direction = 0;

  CLineObject();
  void SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) override;
  void UpdateRelative(std::uint32_t w, std::uint32_t h) override;
  void ApplyRelative(std::uint32_t w, std::uint32_t h) override;
  void DrawOutline(std::int32_t offX, std::int32_t offY) override;
  void Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  void PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  bool Read(vstream::CStream& s, std::uint8_t format) override;
  bool Write(vstream::CStream& s, std::uint8_t format) override;
  std::uint32_t RecordSize() override;
  void DragHandle(std::uint32_t x, std::uint32_t y) override;
  void Flip(std::uint8_t vertical, std::uint8_t horizontal) override;
  bool HitTest(std::uint32_t x, std::uint32_t y) override;
  bool HitHandle(std::uint32_t x, std::uint32_t y) override;
  CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) override;
  void MoveRelative(float dfx, float dfy) override;

  // The end points from the box and Direction.
  std::uint32_t Y1() const { return Direction ? Y : Y + Height; }
  std::uint32_t Y2() const { return Direction ? Y + Height : Y; }
};

// Rectangle and square: the four fractions are the box.
class CRectObject : public CDrawingObject {
 public:
  float Rel[4] = {0, 0, 0, 0};  // RelX, RelY, RelW, RelH (ellipse: RelCX, RelCY, RelRX, RelRY)

  CRectObject();
  void UpdateRelative(std::uint32_t w, std::uint32_t h) override;
  void ApplyRelative(std::uint32_t w, std::uint32_t h) override;
  void DrawOutline(std::int32_t offX, std::int32_t offY) override;
  void Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  void PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  bool Read(vstream::CStream& s, std::uint8_t format) override;
  bool Write(vstream::CStream& s, std::uint8_t format) override;
  std::uint32_t RecordSize() override;
  void Flip(std::uint8_t vertical, std::uint8_t horizontal) override;
  bool HitTest(std::uint32_t x, std::uint32_t y) override;
  CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) override;
  void MoveRelative(float dfx, float dfy) override;

 protected:
  void KeepAspect();
  bool WriteFields(vstream::CStream& s);
};

// Ellipse and circle: the fractions are the centre and the radii.
class CEllipseObject : public CRectObject {
 public:
  CEllipseObject();
  void UpdateRelative(std::uint32_t w, std::uint32_t h) override;
  void ApplyRelative(std::uint32_t w, std::uint32_t h) override;
  void DrawOutline(std::int32_t offX, std::int32_t offY) override;
  void Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  void PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  bool Write(vstream::CStream& s, std::uint8_t format) override;
  void Flip(std::uint8_t vertical, std::uint8_t horizontal) override;
  bool HitTest(std::uint32_t x, std::uint32_t y) override;
};

}  // namespace draw_obj
