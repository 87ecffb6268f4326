// Drawing objects: the base class every figure of a drawing derives from
// (box geometry in biased coordinates, fractions of the container for
// painting, the eight box handles, the common file record), the factory
// that makes an object of a kind, the helpers the classes share, and the
// figure classes: line, rectangle/square, ellipse/circle, arc and sector,
// shadowed frame, point lists (polyline, polygon, regular n-gon), the
// Bezier curve, text,
// icon and the group.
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
#include <vector>

#include "dv_sketch/sk_cnst.h"
#include "utilkit/list.h"
#include "views/vstream.h"

namespace view {
class CNodeView;
}  // namespace view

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

// The handles an object adds to the box handles (arc ends, thickness).
enum : std::uint8_t { hOwnFirst = 16, hOwnSecond = 17, hOwnThird = 18, hOwnFourth = 19 };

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
  // Runs the object's property dialog over owner in the document's unit
  // and axis directions; on OK the object takes the dialog's values and
  // new fractions of the paper (w, h). Gives the command that ended the
  // dialog (vcore::cmOK or vcore::cmCancel); 0 for a kind without one.
  virtual std::uint32_t Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight,
                                   std::uint8_t yAxisDown, std::uint32_t w, std::uint32_t h);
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
// Pixel positions are taken wide: a box or a handle may lie at the end of
// the coordinates' range, and each mark is painted at its place held
// within the range.
void PaintBoxHandles(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::uint8_t withSides);
// The small mark of a group member at (x, y).
void PaintMemberMark(std::int64_t x, std::int64_t y);
std::uint32_t PointDistance(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2);

// The 59-byte attribute record of the files; the font is written as 0 and
// read as the framework's default font.
bool ReadAttributes(vstream::CStream& s, sk_cnst::TAttributes& a);
// The object kind of a 16-bit record code of the older drawing file (its
// objects and group members), or 0 for a code that file cannot hold.
std::uint8_t OlderKind(std::uint16_t code);
// The attribute record of its kAttributesSize bytes (the font is the
// default font: files hold none).
void UnpackAttributes(const std::uint8_t* bytes, sk_cnst::TAttributes& a);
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
  std::uint32_t Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                           std::uint32_t w, std::uint32_t h) override;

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
  // The shape dialog; a rectangle or an ellipse may become a square or a
  // circle.
  std::uint32_t Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                           std::uint32_t w, std::uint32_t h) override;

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

// Arc (kind 0x25) and sector (0x26) of the ellipse inscribed in the box,
// from the ray through the start point to the ray through the end point,
// counter-clockwise on the screen as vgr::Arc draws. The end fractions are
// fractions of the object's own box.
class CArcObject : public CDrawingObject {
 public:
  float RelCX = 0, RelCY = 0, RelRX = 0, RelRY = 0;
  float RelStartX = 0, RelStartY = 0, RelEndX = 0, RelEndY = 0;
  std::uint32_t StartX = 0, StartY = 0, EndX = 0, EndY = 0;

  CArcObject();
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
  void Move(std::uint32_t dx, std::uint32_t dy) override;
  void Flip(std::uint8_t vertical, std::uint8_t horizontal) override;
  bool HitTest(std::uint32_t x, std::uint32_t y) override;
  bool HitHandle(std::uint32_t x, std::uint32_t y) override;
  std::uint32_t Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                          std::uint32_t w, std::uint32_t h) override;
  CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) override;
  void MoveRelative(float dfx, float dfy) override;

 private:
  void EndsFromFractions();
};

// The quadrant of a point about the centre: 1 lower right, 2 lower left,
// 3 upper right, 4 upper left (y grows downwards; ties go to the lower
// number).
std::uint8_t Quadrant(std::uint32_t cx, std::uint32_t cy, std::uint32_t x, std::uint32_t y);
// True when a and b share a quadrant about the centre and b lies at a or
// beyond it in the direction vgr::Arc draws.
bool QuadrantOrder(std::uint32_t cx, std::uint32_t cy, std::uint32_t ax, std::uint32_t ay, std::uint32_t bx,
                   std::uint32_t by);

// Shadowed frame (kind 0x22): a ring of Extra thickness in the shadow
// colours of the attributes, on the rectangle's box and fractions. Its four
// thickness handles are 16 to 19 (left, right, top, bottom).
class CShadowFrameObject : public CRectObject {
 public:
  float RelExtra = 0;       // the thickness as a fraction of the width
  std::uint32_t Extra = 0;  // the thickness

  CShadowFrameObject();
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
  bool HitTest(std::uint32_t x, std::uint32_t y) override;
  bool HitHandle(std::uint32_t x, std::uint32_t y) override;
  CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) override;
  // The shape dialog with the thickness (the radius of a rounded
  // rectangle).
  std::uint32_t Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                           std::uint32_t w, std::uint32_t h) override;

 protected:
  // The device box of Paint and the extra length in device pixels.
  void DeviceBox(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h, std::int32_t& x,
                 std::int32_t& y, std::int32_t& pw, std::int32_t& ph, std::int32_t& e) const;
};

// Rounded rectangle (kind 0x23): the frame's fields with Extra the corner
// radius; one radius handle (16) on the bottom edge.
class CRoundRectObject : public CShadowFrameObject {
 public:
  CRoundRectObject();
  void DrawOutline(std::int32_t offX, std::int32_t offY) override;
  void Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  void PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  void DragHandle(std::uint32_t x, std::uint32_t y) override;
  bool HitTest(std::uint32_t x, std::uint32_t y) override;
  bool HitHandle(std::uint32_t x, std::uint32_t y) override;
};

// The most points of a point list (the count is one byte in the files).
inline constexpr std::uint32_t kMaxPoints = 255;
inline constexpr std::uint32_t kMinNgonVertices = 3;
inline constexpr std::uint32_t kMaxNgonVertices = 20;

// Polyline (0x42), irregular polygon (0x43) and regular n-gon (0x33): a list
// of points, biased, with their fractions of the container. Handle is the
// current point counted from 1. The box bounds the points (an n-gon's box
// is its circumscribed square).
class CPointListObject : public CDrawingObject {
 public:
  struct TPoint {
    std::uint32_t x, y;
  };
  struct TRelPoint {
    float x, y;
  };
  std::uint8_t PointCount = 0;
  std::vector<TRelPoint> RelPoints;  // empty until the first UpdateRelative
  std::vector<TPoint> Points;        // PointCount entries once there are any
  float RelCentreX = 0, RelCentreY = 0, RelRadius = 0;
  std::uint32_t Radius = 0;

  CPointListObject();
  // Adds (x, y) as the new last point and makes it current; a list of
  // kMaxPoints points answers false and stays as it is.
  virtual bool AppendPoint(std::uint32_t x, std::uint32_t y);
  // Removes point i (from 0) unless the kind's minimum would be passed.
  virtual void DeletePoint(std::uint32_t i);
  // Inserts a point in the middle of the edge after the current one;
  // false (nothing changed) for a full list or no current point.
  virtual bool InsertPoint();
  bool CanInsertPoint() const;
  // The regular n-gon's vertices from its first vertex, centre and radius.
  void BuildRegularPolygon();
  bool Closed() const;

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
  void Move(std::uint32_t dx, std::uint32_t dy) override;
  void Flip(std::uint8_t vertical, std::uint8_t horizontal) override;
  bool HitTest(std::uint32_t x, std::uint32_t y) override;
  bool HitHandle(std::uint32_t x, std::uint32_t y) override;
  std::uint32_t Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                          std::uint32_t w, std::uint32_t h) override;
  CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) override;
  void MoveRelative(float dfx, float dfy) override;

 protected:
  void BoxFromPoints();
  bool PointInPolygon(std::uint32_t x, std::uint32_t y) const;
};

// The longest text of a text object (its buffer holds one more byte).
inline constexpr std::uint32_t kTextHigh = 255;

// Text (kind 0x51): one line at an anchor point, placed by the alignment
// bits of its attributes (vgr::tjLeft ... vgr::tjBottom), in their font,
// which the object holds a reference of. The box is the text's size at the
// anchor. The only object edited in place: a caret moves through it.
class CTextObject : public CDrawingObject {
 public:
  float RelX = 0, RelY = 0;      // the anchor as fractions of the container
  char Text[kTextHigh + 1] = {};
  std::uint32_t Caret = 0;       // 0 .. length
  std::int32_t ShownCaret = -1;  // where the caret was drawn; -1 none
  std::uint8_t InsertMode = 1;

  CTextObject();
  ~CTextObject() override;

  // The box corner of a text of size w x h at the anchor, and back.
  static void TextBoxFromAnchor(std::uint32_t ax, std::uint32_t ay, std::uint32_t w, std::uint32_t h,
                                std::uint32_t align, std::uint32_t& x, std::uint32_t& y);
  static void TextAnchorFromBox(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                                std::uint32_t align, std::uint32_t& ax, std::uint32_t& ay);
  std::uint32_t Length() const;
  // Types at the caret; nothing at index 255 or, inserting, into a full text.
  void TypeChar(char c);
  void CaretLeft();
  void CaretRight();
  void CaretHome();
  void CaretEnd();
  void DeleteChar();
  void DeleteCharBefore();
  void ToggleInsertMode();
  // Draws the caret in exclusive-or (erasing the old one when eraseOld).
  void ShowCaret(std::int32_t offX, std::int32_t offY, bool eraseOld);
  // Makes the font the object's (a reference of its own).
  void SetFont(vgr::HFONT font);

  void SetFromPoints(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) override;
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
  bool HitHandle(std::uint32_t x, std::uint32_t y) override;
  std::uint32_t Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                          std::uint32_t w, std::uint32_t h) override;
  CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) override;
  void MoveRelative(float dfx, float dfy) override;

 private:
  void SizeFromText();
  void CaretLine(std::int32_t offX, std::int32_t offY, std::uint32_t index);
};

// Icon (kind 0x61): a picture placed at its top-left corner at its own
// size, kept with its file image so that the drawing file carries it. The
// picture is made from the bytes when they are set or read; bytes that
// make no picture give an icon without one, which paints nothing. Its
// record has no attributes.
class CIconObject : public CDrawingObject {
 public:
  vgr::TIcon Icon = nullptr;
  std::vector<std::uint8_t> IconData;  // empty: no picture
  float RelX = 0, RelY = 0, RelW = 0, RelH = 0;

  CIconObject();
  ~CIconObject() override;
  // Takes the file image and makes the picture from it (none when the bytes
  // are not an icon, and the bytes are then dropped).
  void SetIconData(std::vector<std::uint8_t> data);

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
  std::uint32_t Properties(view::CNodeView* owner, std::uint8_t unit, std::uint8_t xAxisRight, std::uint8_t yAxisDown,
                          std::uint32_t w, std::uint32_t h) override;
  CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) override;
  void MoveRelative(float dfx, float dfy) override;

 private:
  void SizeFromIcon();
};

// Anchor flags of a Bezier curve: bit 0 broken, bit 1 symmetric.
enum : std::uint8_t { afBroken = 1u << 0, afSymmetric = 1u << 1, afDefault = afSymmetric };
// The most anchors of a Bezier curve: 3k - 2 points fit the one-byte count.
inline constexpr std::uint32_t kMaxAnchors = (kMaxPoints + 2) / 3;

// Bezier curve (kind 0x44): while drawn, the clicked points; once made into
// fractions, anchors with control points, point 3j anchor j, 3j + 1 the
// control point after it and 3j + 2 the one before anchor j + 1. Its
// points are all fractions, so a group scales them in proportion.
class CBezierObject : public CPointListObject {
 public:
  std::uint8_t Collecting = 1;
  std::vector<std::uint8_t> AnchorFlags;

  CBezierObject();
  // The clicked points become anchors, with control points made for each.
  void BuildBezier();
  void ToggleSymmetric();
  void ToggleBroken();
  bool IsSymmetric() const;
  bool IsContinuous() const;

  bool AppendPoint(std::uint32_t x, std::uint32_t y) override;
  void DeletePoint(std::uint32_t i) override;
  bool InsertPoint() override;
  void UpdateRelative(std::uint32_t w, std::uint32_t h) override;
  void DrawOutline(std::int32_t offX, std::int32_t offY) override;
  void Paint(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  void PaintHandles(std::int32_t offX, std::int32_t offY, std::uint32_t w, std::uint32_t h) override;
  bool Read(vstream::CStream& s, std::uint8_t format) override;
  bool Write(vstream::CStream& s, std::uint8_t format) override;
  std::uint32_t RecordSize() override;
  void DragHandle(std::uint32_t x, std::uint32_t y) override;
  bool HitTest(std::uint32_t x, std::uint32_t y) override;
  bool HitHandle(std::uint32_t x, std::uint32_t y) override;
  CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) override;

 private:
  // The anchor of the current point, or -1 when no toggle applies.
  std::int32_t CurrentAnchor() const;
};

// The element of a group's member list; the object belongs to the group.
class CGroupMember final : public vlist::CBListElem {
 public:
  CDrawingObject* Object = nullptr;
};

// Groups read from a file nest at most this deep; deeper ones are damaged.
inline constexpr std::uint32_t kMaxGroupDepth = 64;

// Group (kind 0x71): members in painting order, their geometry relative to
// the group box. A stored group (Stored 1) owns its members; the temporary
// group of a multiple selection (Stored 0) refers to objects that stay in
// the document's list, and is ungrouped before it is disposed.
class CGroupObject : public CDrawingObject {
 public:
  vlist::CBList Members;
  std::uint8_t NoMembers = 1;
  float RelX = 0, RelY = 0, RelW = 0, RelH = 0;
  std::uint8_t Stored = 0;

  CGroupObject();
  ~CGroupObject() override;
  // w and h: the size the group's own fractions refer to.
  void AddMember(CDrawingObject* object, std::uint32_t w, std::uint32_t h);
  // Hands every member back in drawing coordinates and empties the list.
  void Ungroup(std::uint32_t w, std::uint32_t h);
  CDrawingObject* FirstMember();
  CDrawingObject* NextMember();
  CDrawingObject* LastMember();
  CDrawingObject* PrevMember();
  // True when the object is a member; the list's cursor is then on it
  // (the member a temporary group paints).
  bool HasMember(const CDrawingObject* object);
  std::uint32_t MemberCount() const { return Members.count; }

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
  CDrawingObject* Clone(std::uint32_t oldW, std::uint32_t oldH, std::uint32_t newW, std::uint32_t newH) override;
  void Dispose() override;
  void MoveRelative(float dfx, float dfy) override;

 private:
  bool ReadAt(vstream::CStream& s, std::uint8_t format, std::uint32_t depth);
  void AppendMember(CDrawingObject* object);
  void ToDrawing(std::int32_t sign);
};

}  // namespace draw_obj
