// The drawing object base and its factory. Every element of a drawing
// (line, polyline, polygon, box, rounded box, shaded frame, ellipse, ring,
// arc, pie, text, group) and the editor's selection set derives from
// CDrawObject: its kind and run-time handle, its place in the object tree
// (parent group, owning instrument), its look, its coordinate model (values
// in drawing units relative to the enclosing group, screen values under
// the zoom), its cached bounds with the stale mark, repaint through the
// groups, the operations through which the instrument, the stream and the
// editor handle any object, the common inspector rows and cloning.
// CreateDrawObject is the one way an object is made from a kind code.
//
// Ownership: an object is made by CreateDrawObject from the storage
// service and belongs to the list that holds it (the instrument's object
// list or its group's member list); DisposeDrawObject ends it (Done, then
// the storage is released, no destructor runs). The object owns its
// attribute record and its name; its parameters hold references of the
// owner's expression table. The owner and the parent are not owned.
// Threads: the GUI thread of the draw instrument; nothing locks.
// Errors: readers answer false with the message in the caller's buffer
// (see coord_params.h); an object without owner invalidates nothing and
// evaluates nothing; the factory gives null for a kind without class.
#pragma once

#include <cstdint>
#include <functional>

#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/coord_params.h"
#include "vi_cnvso/statement_parts.h"
#include "views/vscreen.h"

namespace vstream {
class CStream;
}

namespace vi_cnvso {

using qk::DWORD;
using qk::INT;

class CDrawGroup;

// Kind codes: the only codes for which objects exist.
inline constexpr INT kObjectText = 0;
inline constexpr INT kObjectPolyline = 2;
inline constexpr INT kObjectLine = 3;
inline constexpr INT kObjectPolygon = 4;
inline constexpr INT kObjectBox = 5;
inline constexpr INT kObjectFrame = 6;
inline constexpr INT kObjectRoundBox = 7;
inline constexpr INT kObjectRing = 8;
inline constexpr INT kObjectEllipse = 9;
inline constexpr INT kObjectArc = 10;
inline constexpr INT kObjectPie = 11;
inline constexpr INT kObjectGroup = 12;
inline constexpr INT kObjectSelection = 17;
inline constexpr INT kNoKind = -1;

// Looks: bit 0 the outline is drawn, bit 1 the shape is filled. The
// statement keyword without suffix gives 1, "_fill" 2 and "_border" 3.
inline constexpr INT kLookOutline = 1;
inline constexpr INT kLookFill = 2;
inline constexpr INT kLookBorder = 3;
inline constexpr char kFillSuffix[] = "_fill";
inline constexpr char kBorderSuffix[] = "_border";

// Object flag bits (selectable and never selectable: coord_params.h).
inline constexpr DWORD kObjectShown = 1u << 0;
inline constexpr DWORD kObjectEdited = 1u << 1;    // the editor works on it
inline constexpr DWORD kObjectDragged = 1u << 2;   // changed with the mouse: not painted
inline constexpr DWORD kObjectBoundsStale = 1u << 3;
inline constexpr DWORD kObjectSelected = 1u << 5;
inline constexpr DWORD kObjectVertexCreate = 1u << 8;
inline constexpr DWORD kObjectDragCreate = 1u << 10;
inline constexpr DWORD kObjectCreating = 1u << 15;
inline constexpr DWORD kObjectDeclared = 1u << 16;  // from the drawing section of a running application
inline constexpr DWORD kObjectGroupFrame = 1u << 24;
inline constexpr DWORD kObjectHandleCircle = 1u << 25;
inline constexpr DWORD kObjectBindExpressions = 1u << 26;

// Styles (sets of attribute kinds) of the classes.
inline constexpr DWORD kStyleInk = 1;
inline constexpr DWORD kStyleShape = 399;  // kinds 0 to 3, 7 and 8
inline constexpr DWORD kStyleFrame = 494;  // kinds 1 to 3 and 5 to 8
// Kinds an outline-only object does not use: the paper kinds and bit 9.
inline constexpr DWORD kPaperStyleBits = 0x38E;

// Handle ids of the editor's protocol; vertex n of a polyline is n.
inline constexpr INT kNoHandle = -1;
inline constexpr INT kHandleRadius = 0x20002;
inline constexpr INT kHandleShadowTop = 0x20003;
inline constexpr INT kHandleShadowBottom = 0x20004;
inline constexpr INT kHandleShadowLeft = 0x20005;
inline constexpr INT kHandleShadowRight = 0x20006;
inline constexpr INT kHandleStart = 0x20012;  // start of a line, top-left corner, origin of a group
inline constexpr INT kHandleBottomLeft = 0x20013;
inline constexpr INT kHandleTopRight = 0x20014;
inline constexpr INT kHandleEnd = 0x20015;  // end of a line, bottom-right corner
inline constexpr INT kHandleCentre = 0x20016;

// Handle value: none yet, and released.
inline constexpr DWORD kNoObjectHandle = 0;
inline constexpr DWORD kReleasedHandle = 0xFFFFFFFFu;

// Hit tolerance in screen units.
inline constexpr INT kHitTolerance = 3;

// Inspector rows: the common rows, the geometry header and parameters.
inline constexpr DWORD kRowName = 1;
inline constexpr DWORD kRowLook = 2;
inline constexpr DWORD kRowSelectable = 3;
inline constexpr DWORD kRowMouseShape = 4;
inline constexpr DWORD kRowGeometry = 10;
inline constexpr DWORD kRowVertices = 11;
inline constexpr DWORD kRowX = 200;
inline constexpr DWORD kRowY = 201;
inline constexpr DWORD kRowEndX = 202;
inline constexpr DWORD kRowEndY = 203;
inline constexpr DWORD kRowWidth = 204;
inline constexpr DWORD kRowHeight = 205;
inline constexpr DWORD kRowRadius = 206;
inline constexpr DWORD kRowRadiusY = 207;
constexpr DWORD VertexRow(DWORD vertex) { return vertex * 65536 + kRowVertices; }
// Inspector levels: the top rows and the rows under the geometry header.
inline constexpr DWORD kLevelTop = 0;
inline constexpr DWORD kLevelGeometry = 10;

// Value kinds of the rows.
inline constexpr DWORD kValueText = 1;
inline constexpr DWORD kValueLook = 2;
inline constexpr DWORD kValueParam = 3;
inline constexpr DWORD kValueVertex = 4;
inline constexpr DWORD kValueVertexList = 5;
inline constexpr DWORD kValueBoolean = 7;
inline constexpr DWORD kValueMouseShape = 9;
inline constexpr DWORD kValueHeader = 10;

// Attribute groups the inspector offers for every class but the text.
inline constexpr DWORD kDefaultAttributeSet = 7;

// Column captions of the geometry header row.
inline constexpr DWORD kColumnHigh = 31;
// The number rows give after their value: the header and a parameter.
inline constexpr DWORD kHeaderRowTag = 5;
inline constexpr DWORD kParamRowTag = 4;

// One vertex of a polyline or polygon: its x and y parameters.
struct TDrawVertex {
  TCoordParam XY[2];
};

// The value record of an inspector row; Kind tells which fields hold it.
// A look row's record, a parameter row's expression reference and a vertex
// list's array (from the storage service) pass into the object's ownership
// on SetProperty; in DescribeProperties they
// stay the object's own (the parameter is a plain copy).
struct TPropertyValue {
  DWORD Kind = 0;
  char Text[kObjectNameHigh + 1] = "";  // kValueText
  CObjectCommon* Attributes = nullptr;  // kValueLook, with the three below
  DWORD Style = 0;
  INT Look = 0;
  DWORD AttributeSet = 0;
  bool Flag = false;                    // kValueBoolean
  DWORD Code = 0;                       // kValueMouseShape
  TCoordParam Param;                    // kValueParam
  TDrawVertex Vertex;                   // kValueVertex
  TDrawVertex* Vertices = nullptr;      // kValueVertexList, with the count
  DWORD VertexCount = 0;
  vdstr::TDStringA* String = nullptr;   // a text's parameter, with the two below
  vi_cnvse::TExprEntry* ConstantExpression = nullptr;
  vi_cnvse::TExprEntry* LiveExpression = nullptr;
  vgr::TFontInfoEx FontInfo;            // a font row
  char Columns[3][kColumnHigh + 1] = {};  // kValueHeader
};

// A geometry row of a class: its id, caption and hint.
struct TParamRow {
  DWORD Id;
  const char* Caption;
  const char* Hint;
};

// A point in drawing or screen units.
struct TDrawPoint {
  INT x = 0;
  INT y = 0;
};

class CDrawObject : public vlist::CBListElem {
 public:
  INT Kind = kNoKind;
  CDrawGroup* Parent = nullptr;
  vi_cnvs::CDrawHost* Owner = nullptr;
  char* Name = nullptr;  // kObjectNameHigh + 1 characters when present
  DWORD Handle = kNoObjectHandle;
  vcore::TRect Bounds;
  CObjectCommon* Attributes = nullptr;
  // An object read from the drawing section at design time: the colours
  // the section's statements had set when its statement came, of the
  // kinds the object itself does not use ("ink red;" before a text). Its
  // writer repeats them before it, so that the objects after it read as
  // they did; owned, freed with the object.
  CObjectCommon* ReadState = nullptr;
  DWORD Style = 0;
  DWORD Flags = kObjectBoundsStale;
  INT Look = kLookOutline;
  float ZoomX = 1.0f;
  float ZoomY = 1.0f;
  DWORD MouseShape = kNoMouseShape;
  INT Tag = 2;
  INT GrabbedHandle = kNoHandle;
  INT AnchorX = 0;
  INT AnchorY = 0;

  CDrawObject() = default;

  // --- Operations, in slot order ----------------------------------------------------------------
  virtual void Init();
  virtual void Done();
  virtual void ShowGroupFrame(bool on);
  virtual void GetOrigin(TDrawPoint& p);
  virtual void SetOrigin(const TDrawPoint&) {}
  virtual void GetBounds(vcore::TRect& r) { r = Bounds; }
  virtual void GetPaintBounds(vcore::TRect& r) { GetBounds(r); }
  virtual void InvalidateBounds();
  virtual void CalcBounds() { Flags &= ~kObjectBoundsStale; }
  virtual void ToAbsolute(TDrawPoint& p);
  virtual void ToRelative(TDrawPoint& p);
  virtual void ToAbsoluteScreen(TDrawPoint& p);
  virtual void ToRelativeScreen(TDrawPoint& p);
  virtual void SetZoom(float zoomX, float zoomY);
  virtual void ResetScreenCoords() { CalcBounds(); }
  virtual void CalcScreenCoords() { CalcBounds(); }
  virtual void Scale(float factorX, float factorY);
  virtual void Transform(DWORD kind, INT centreX, INT centreY);
  virtual void SetOwner(vi_cnvs::CDrawHost* owner) { Owner = owner; }
  virtual void InvalidateArea(const vcore::TRect& r);
  virtual void Redraw();
  virtual bool ReadSource(DWORD, char*) { return false; }
  virtual void WriteSource(DWORD high, char* line, CObjectCommon* running);
  virtual void GetTag(INT& tag) { tag = Tag; }
  virtual void SetTag(INT tag) { Tag = tag; }
  virtual void AppendPoint(INT, INT) {}
  virtual void DragCreate(const TDrawPoint&, const TDrawPoint&) {}
  virtual void MoveHandle(const TDrawPoint&) {}
  virtual void MoveBy(INT, INT) {}
  virtual bool HitTest(INT, INT) { return false; }
  virtual bool HitHandle(INT, INT) { return false; }
  virtual void GetHandlePoint(TDrawPoint& p) { p = {}; }
  virtual void GetHandleScreenPoint(TDrawPoint& p) { p = {}; }
  virtual void GetHandleStep(TDrawPoint& steps) { steps = {1, 1}; }
  virtual bool GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption);
  virtual void GetStatusText(DWORD high, char* text);
  virtual void ReleaseHandle() { GrabbedHandle = kNoHandle; }
  virtual void DrawDragOutline() {}
  virtual void DrawGrabbedVertex() {}
  virtual void DrawVertexSegments(INT) {}
  virtual void DrawCreationSegment(INT, INT) {}
  virtual void DrawHandles() {}
  virtual bool Evaluate(bool force);
  virtual void Paint(DWORD) {}
  virtual void PaintMask() {}
  virtual void PaintComplexFill(DWORD mode);
  virtual void SaveDragStart() {}
  virtual CDrawObject* Clone();
  virtual bool ReadStream(vstream::CStream& stream, DWORD version);
  virtual bool WriteStream(vstream::CStream& stream);
  virtual void SetBindExpressions(bool on);
  virtual bool CheckExpressions(DWORD context);
  virtual void GetAttributeSet(DWORD& set) { set = kDefaultAttributeSet; }
  virtual void DescribeProperties(DWORD level, CPropertyRowSink* sink);
  virtual bool SetProperty(DWORD rowId, TPropertyValue* value);
  virtual void EnsureAttributes();
  virtual DWORD GetStyleMask();
  virtual void SelectColorSet(bool running);

  // --- The statement parts with this object's owner and fields ------------------------------------
  bool ReadCoordParam(DWORD high, char* err, TCoordParam& param);
  bool ReadParamComma(DWORD high, char* err);
  void WriteCoordParam(DWORD high, char* line, const TCoordParam& param);
  void ReleaseCoordParam(TCoordParam& param);
  void CopyCoordParam(TCoordParam& target, const TCoordParam& source);
  bool EvaluateCoordParam(TCoordParam& param, vi_cnvse::CDrawExpressions* table, bool invalidate);
  bool EvaluatePointParams(TCoordParam* first, vi_cnvse::CDrawExpressions* table, bool invalidate);
  bool ReadNameBlock(DWORD high, char* err);
  void WriteNameBlock(DWORD high, char* line);

  // The object name, or "" without one; SetName with "" frees it.
  const char* GetName() const { return Name ? Name : ""; }
  void SetName(DWORD high, const char* text);
  // A screen position of the axis: value x zoom, truncated toward zero
  // (held to the 32-bit range).
  static INT ZoomValue(INT value, float zoom);
  // The far edge of a size: (start + size) x zoom, truncated likewise.
  static INT ZoomSum(INT start, INT size, float zoom);
  // Whether the expressions of count parameters pass the table's check.
  bool CheckParamExpressions(const TCoordParam* params, DWORD count, DWORD context);
  // The first count common rows (name, look, selectable, cursor).
  void DescribeCommonRows(CPropertyRowSink* sink, DWORD count);
  // The geometry header row, and one parameter row (level 10).
  void DescribeGeometryHeader(CPropertyRowSink* sink);
  void DescribeParamRow(CPropertyRowSink* sink, DWORD rowId, const TCoordParam& param, const char* caption,
                        const char* hint);
  // One parameter row for each of count parameters, with rows[i] for params[i].
  void DescribeParamRows(CPropertyRowSink* sink, const TParamRow* rows, const TCoordParam* params, int count);
  // The parameter of the row id among count rows stores the row's value
  // (kind 3 only); false for an id that is none of them.
  bool SetParamRow(const TParamRow* rows, TCoordParam* params, int count, DWORD rowId, TPropertyValue* value);
  // Releases, copies into a clone, and checks count parameters.
  void ReleaseParams(TCoordParam* params, int count);
  void CopyParamsTo(TCoordParam* target, const TCoordParam* params, int count);
  // The painting the filled shapes share: nothing unless shown and not left
  // out; filled, in write mode 4, a gradient or bitmap fill (PaintComplexFill
  // with fillMode added) and then the outline when the look has one, or
  // the plain fill told whether to outline; not filled, the outline in
  // write mode 0. The write mode is restored.
  void PaintShape(DWORD mode, DWORD fillMode, const std::function<void()>& outline,
                  const std::function<void(bool outlined)>& fill);
  // --- The stream (object_stream.cpp) ---
  // Whether the parameters' expressions are bound (bit 26 and an owner with
  // its expression table): references are then read and written.
  bool ExpressionsBound() const;
  // One coordinate record: the value and the expression reference.
  bool WriteCoordRecord(vstream::CStream& stream, const TCoordParam& param);
  bool ReadCoordRecord(vstream::CStream& stream, DWORD version, TCoordParam& param);
  bool WriteCoordRecords(vstream::CStream& stream, const TCoordParam* params, int count);
  bool ReadCoordRecords(vstream::CStream& stream, DWORD version, TCoordParam* params, int count);
  // The fewest bytes a coordinate record takes in the version.
  static DWORD MinCoordRecordSize(DWORD version);
  // Copies what every class shares into a clone made by Clone.
  void CopyBaseTo(CDrawObject* clone);
  // Whether the owning instrument's application runs.
  bool OwnerRunning() const;
};

// Paint mode bits of the objects: bit 0 paints, bit 2 leaves it out.
inline constexpr DWORD kPaintShown = 1u << 0;
inline constexpr DWORD kPaintSkip = 1u << 2;

// Widens the bounds by the record's zoomed outline width less one.
void OutlinePaintBounds(CObjectCommon* attributes, vcore::TRect& r);
// Puts the statement's keyword with the look's suffix and a blank at the
// start of the line.
void WriteObjectKeyword(DWORD high, char* line, const char* keyword, INT look);
// Draws an outline of the editor's drag: in white ink by exclusive-or,
// the write mode restored after.
void DrawXorOutline(const std::function<void()>& draw);
// The 5 x 5 square of a handle centred on the point.
void DrawHandleSquare(INT x, INT y);
// Stores an edited parameter row: the old parameter released, the new one
// (with its reference) taken from the row; then new screen values.
void StoreParamRow(CDrawObject* object, TCoordParam& target, TPropertyValue* value);

// The kind and look of an object statement's keyword ("box_fill": kind 5,
// look 2); false for a word that starts no object statement. The group's
// word is among them; its members are the drawing section's.
bool FindObjectKeyword(const char* word, INT& kind, INT& look);

// Makes an object of the kind (null for a kind without class): Init, shown,
// owned by the instrument; while the instrument's application runs it gets
// a handle and the group becomes its parent.
CDrawObject* CreateDrawObject(INT kind, vi_cnvs::CDrawHost* instrument = nullptr, CDrawGroup* group = nullptr);
// Done, then the storage is released (null: nothing).
void DisposeDrawObject(CDrawObject* object);

// Geometry shared by the classes (screen units).
// Grows the rectangle by ceil(n / 2) on each side; 0 leaves it.
void InflateRect(vcore::TRect& r, INT n);
// min(a, b) - 3 <= v <= max(a, b) + 3.
bool InRangeTol(std::int64_t a, std::int64_t b, std::int64_t v);
// |a - b| <= 3.
inline bool NearTol(std::int64_t a, std::int64_t b) { return (a > b ? a - b : b - a) <= kHitTolerance; }
// min(a, b) <= v <= max(a, b).
inline bool Between(std::int64_t a, std::int64_t b, std::int64_t v) {
  return (a < b ? a : b) <= v && v <= (a < b ? b : a);
}
// A 64-bit result held to the 32-bit range.
INT Clamp32(std::int64_t v);
// The point lies within 3 of the segment (its line, within its box).
bool PointToSegmentHit(INT x1, INT y1, INT x2, INT y2, INT px, INT py);
// The matrix of a transform (0 top to bottom, 1 left to right, 2 a quarter
// turn) about the centre, and a point mapped by it to integers.
TAffineMatrix TransformMatrix(DWORD kind, INT centreX, INT centreY);
void TransformPoint(const TAffineMatrix& m, INT& x, INT& y);

}  // namespace vi_cnvso
