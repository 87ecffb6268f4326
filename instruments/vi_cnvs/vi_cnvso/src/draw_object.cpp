// The drawing object base: the tree, the zoom and bounds, repaint through
// the groups, transforms, the common inspector rows, cloning, the statement
// parts with the object's own owner and fields, and the factory.
#include "vi_cnvso/draw_object.h"

#include <cmath>
#include <cstring>

#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/arc.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/complex_fill.h"
#include "vi_cnvso/ellipse.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/line.h"
#include "vi_cnvso/polyline.h"
#include "vi_cnvso/ring.h"
#include "vi_cnvso/text.h"
#include "views/vgr.h"

namespace vi_cnvso {

namespace {

// The quarter turn of Transform, and the rounding of its results.
constexpr float kQuarterTurn = -1.5707964f;
constexpr float kTransformRounding = 0.4999998f;

// The common rows: caption and hint.
struct TCommonRow {
  DWORD Id;
  DWORD Kind;
  const char* Caption;
  const char* Hint;
};
// The entries must stay in the order of the row ids, since SetProperty looks up the expected kind
// at index rowId - 1. DescribeCommonRows shows the first entries up to its count, so name and look
// have to come before the two rows that concern the mouse.
const TCommonRow kCommonRows[] = {
    {kRowName, kValueText, "Jméno objektu"_cz, "Jméno objektu pro ovládání prostřednictvím nativních procedur"_cz},
    {kRowLook, kValueLook, "Vzhled"_cz, "Vzhled objektu"_cz},
    {kRowSelectable, kValueBoolean, "Lze vybrat"_cz, "Objekt lze v kresbě vybrat resp. označit kurzorem myši"_cz},
    {kRowMouseShape, kValueMouseShape, "Kurzor"_cz, "Tvar kurzoru myši"_cz},
};

// The kind is written into the value just before the row is handed over, which lets
// DescribeCommonRows fill one value and use it for several rows.
void AddRow(CPropertyRowSink* sink, const TCommonRow& row, TPropertyValue& value) {
  value.Kind = row.Kind;
  sink->AddRow(row.Id, row.Kind, &value, 0, DWORD(std::strlen(row.Caption)), row.Caption, DWORD(std::strlen(row.Hint)),
               row.Hint);
}

// The attributes are released through the owner while the record still exists, and only then does
// the block go back to storage. The pointer is taken by reference and ends as null, so a second
// call does nothing.
void FreeRecord(CObjectCommon*& record, vi_cnvs::CDrawHost* owner) {
  if (!record) return;
  record->FreeAttributes(owner);
  rtbase::StorageFree(record);
  record = nullptr;
}

}  // namespace

// --- Geometry ------------------------------------------------------------------------------------

void InflateRect(vcore::TRect& r, INT n) {
  if (n <= 0) return;
  // Half of n goes to each side, rounded up: n of 1 or 2 moves the sides out by 1, n of 3 or 4 by
  // 2. The size grows by twice that, so the centre stays in place.
  const INT d = (n + 1) / 2;
  r.x -= d;
  r.y -= d;
  r.w += 2 * d;
  r.h += 2 * d;
}

// The ends may come in either order and both count as inside. The sums are made in 64 bits, so the
// tolerance cannot overflow at a coordinate near the INT limits.
bool InRangeTol(std::int64_t a, std::int64_t b, std::int64_t v) {
  const std::int64_t lo = (a < b ? a : b) - kHitTolerance;
  const std::int64_t hi = (a < b ? b : a) + kHitTolerance;
  return lo <= v && v <= hi;
}

// Saturates at the INT limits where a plain cast would wrap round to the other side of the
// drawing.
INT Clamp32(std::int64_t v) { return INT(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

bool PointToSegmentHit(INT x1, INT y1, INT x2, INT y2, INT px, INT py) {
  // A segment without length has no direction; the formula below would divide by zero, so the two
  // points are compared instead.
  if (x1 == x2 && y1 == y2)
    return std::llabs(std::int64_t(px) - x1) <= kHitTolerance && std::llabs(std::int64_t(py) - y1) <= kHitTolerance;
  // The box first: most points are far from most segments.
  if (!InRangeTol(x1, x2, px) || !InRangeTol(y1, y2, py)) return false;
  // The distance to the endless line a*x + b*y + c = 0. The box test above also keeps points
  // beyond the ends of the segment from counting. For (0,0)-(10,0) and the point (5,2), a is 0, b
  // is -10 and c is 0, so d is -20 / 10 = -2.
  const float a = float(y2) - float(y1);
  const float b = float(x1) - float(x2);
  const float c = -(a * float(x1) + b * float(y1));
  const float d = (a * float(px) + b * float(py) + c) / std::sqrt(a * a + b * b);
  return std::fabs(d) <= float(kHitTolerance);
}

// Moves the centre to the origin, flips or turns there and moves back, so the centre itself stays
// put. Kind 0 negates y, kind 1 negates x, kind 2 makes the quarter turn; for another kind the two
// moves cancel out. With the centre (10,10), kind 1 takes (12,10) to (8,10).
TAffineMatrix TransformMatrix(DWORD kind, INT centreX, INT centreY) {
  TAffineMatrix m;
  MatrixTranslate(&m, -float(centreX), -float(centreY));
  if (kind == 0) MatrixScale(&m, 1, -1);
  if (kind == 1) MatrixScale(&m, -1, 1);
  if (kind == 2) MatrixRotate(&m, kQuarterTurn);
  MatrixTranslate(&m, float(centreX), float(centreY));
  return m;
}

// Both coordinates are read before either is written back, since each result may depend on both. A
// float holds whole numbers exactly only up to 16777216, so larger coordinates lose their last
// digits here.
void TransformPoint(const TAffineMatrix& m, INT& x, INT& y) {
  float fx = float(x);
  float fy = float(y);
  MatrixApplyRealPoint(fx, fy, &m);
  // Rounded down after the bias, so that a result left of or above the
  // origin is not pulled a pixel towards it (-80 stays -80).
  x = INT(std::floor(fx + kTransformRounding));
  y = INT(std::floor(fy + kTransformRounding));
}

void OutlinePaintBounds(CObjectCommon* attributes, vcore::TRect& r) {
  DWORD width = 0;
  if (attributes) attributes->GetZoomedPenWidth(width);
  // The bounds already hold a line one pixel wide, so only the rest of the pen is added: width 1
  // changes nothing, width 3 moves each side out by 1. Without attributes the width stays 0 and
  // the rectangle is left alone.
  if (width != 0) InflateRect(r, INT(width) - 1);
}

// Starts the line anew, dropping what it held, so anything else for the statement must be appended
// after this call. Look is compared as a whole here, not bit by bit as in PaintShape; a look that
// is neither border nor fill gets no suffix. FindObjectKeyword reads the same words back.
void WriteObjectKeyword(DWORD high, char* line, const char* keyword, INT look) {
  rtbase::StrAssign(high, line, DWORD(std::strlen(keyword)), keyword);
  if (look == kLookBorder)
    AppendText(high, line, kBorderSuffix);
  else if (look == kLookFill)
    AppendText(high, line, kFillSuffix);
  AppendText(high, line, " ");
}

// In xor mode with white ink, drawing the same outline a second time brings the old pixels back.
// The write mode is restored at the end, but the ink colour stays white.
void DrawXorOutline(const std::function<void()>& draw) {
  const std::uint32_t mode = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(vgr::wmXor);
  vgr::SetGCInkColor(0xFFFFFF);
  draw();
  vgr::SetGCWriteMode(mode);
}

// Two pixels to each side of the point, so x = 10 covers 8 to 12.
void DrawHandleSquare(INT x, INT y) { vgr::BoxFill(x - 2, y - 2, 5, 5, false); }

// Takes over the expression reference held by the value. The value's parameter is cleared first,
// so that the reference has one holder. If the same expression comes back, the target forgets it
// before the release, which would otherwise give up the reference that incoming still carries.
void StoreParamRow(CDrawObject* object, TCoordParam& target, TPropertyValue* value) {
  const TCoordParam incoming = value->Param;
  value->Param = {};
  if (incoming.Expression == target.Expression) target.Expression = nullptr;  // the row kept the same reference
  object->ReleaseCoordParam(target);
  target = incoming;
  // Marks the groups above as stale as well, which the recalculation that follows does not do for
  // them.
  object->InvalidateBounds();
  object->CalcScreenCoords();
}

// --- The object ------------------------------------------------------------------------------------

namespace {
// Converting a double outside the INT range is undefined, so the limits are tested first. The
// fraction is cut towards zero: 3.5 gives 3 and -3.5 gives -3.
INT Truncated(double v) { return v <= double(INT32_MIN) ? INT32_MIN : v >= double(INT32_MAX) ? INT32_MAX : INT(v); }
}  // namespace

INT CDrawObject::ZoomValue(INT value, float zoom) { return Truncated(double(value) * double(zoom)); }

// Adds before zooming, so the fraction is cut only once. With start 3, size 3 and zoom 0.5 the
// result is 3, while two separate ZoomValue calls would give 1 + 1 = 2. The sum is made in double
// and cannot overflow.
INT CDrawObject::ZoomSum(INT start, INT size, float zoom) {
  return Truncated((double(start) + double(size)) * double(zoom));
}

bool CDrawObject::OwnerRunning() const { return Owner && Owner->IsRunning(); }

void CDrawObject::Init() { EnsureAttributes(); }

// Gives back the handle and leaves the group while the object is still whole, then frees what it
// holds. A derived class releases its own parameters first and calls this last, as
// CDrawEllipse::Done does.
void CDrawObject::Done() {
  if (Owner) Owner->ReleaseObjectHandle(this);
  if (Parent) Parent->RemoveMember(this);
  FreeRecord(Attributes, Owner);
  FreeRecord(ReadState, Owner);
  FreeObjectName(Name);
}

void CDrawObject::ShowGroupFrame(bool on) {
  if (on)
    Flags |= kObjectGroupFrame;
  else
    Flags &= ~kObjectGroupFrame;
}

// Reads the corner of Bounds as it stands, without bringing stale bounds up to date. CDrawEllipse
// overrides this with unzoomed values.
void CDrawObject::GetOrigin(TDrawPoint& p) { p = {Bounds.x, Bounds.y}; }

void CDrawObject::InvalidateBounds() {
  Flags |= kObjectBoundsStale;
  // The walk up ends at the first group already marked. That relies on a rule: when a group is
  // stale, the groups above it are stale too.
  if (Parent && !(Parent->Flags & kObjectBoundsStale)) Parent->InvalidateBounds();
}

// Adds the origins of the enclosing groups from the inside out. A point (5,5) in a group at
// (10,20), itself in a group at (100,100), becomes (115,125).
void CDrawObject::ToAbsolute(TDrawPoint& p) {
  for (CDrawGroup* g = Parent; g; g = g->Parent) {
    p.x += g->Origin[0].Value;
    p.y += g->Origin[1].Value;
  }
}

// The inverse of ToAbsolute: the same origins are subtracted.
void CDrawObject::ToRelative(TDrawPoint& p) {
  for (CDrawGroup* g = Parent; g; g = g->Parent) {
    p.x -= g->Origin[0].Value;
    p.y -= g->Origin[1].Value;
  }
}

// Works with the zoomed origins, so the point must already be in screen coordinates. Mixing it
// with ToRelative goes wrong as soon as the zoom is not 1.
void CDrawObject::ToAbsoluteScreen(TDrawPoint& p) {
  for (CDrawGroup* g = Parent; g; g = g->Parent) {
    p.x += g->Origin[0].Screen;
    p.y += g->Origin[1].Screen;
  }
}

void CDrawObject::ToRelativeScreen(TDrawPoint& p) {
  for (CDrawGroup* g = Parent; g; g = g->Parent) {
    p.x -= g->Origin[0].Screen;
    p.y -= g->Origin[1].Screen;
  }
}

void CDrawObject::SetZoom(float zoomX, float zoomY) {
  // An unchanged zoom does nothing, not even recalculate. A caller that has changed the values
  // must call CalcScreenCoords itself, as the drawing view does.
  if (zoomX == ZoomX && zoomY == ZoomY) return;
  ZoomX = zoomX;
  ZoomY = zoomY;
  if (Attributes) Attributes->SetZoom(zoomX, zoomY);
  InvalidateBounds();
  CalcScreenCoords();
}

// Changes the stored pen width and leaves the zoom alone. A derived class scales its own values
// before calling this, because the screen coordinates are worked out from them here.
void CDrawObject::Scale(float factorX, float factorY) {
  if (Attributes) Attributes->ScalePenWidth(factorX, factorY);
  InvalidateBounds();
  CalcScreenCoords();
}

// Only the fill is handled here; a derived class transforms its own coordinates and recalculates
// them.
void CDrawObject::Transform(DWORD kind, INT centreX, INT centreY) {
  if (Attributes) Attributes->TransformFill(kind, centreX, centreY);
}

// The rectangle is relative to the object's group. Each level adds the screen origin of its group
// and passes the result up, and the outermost object reports it to the owner. With neither group
// nor owner the request is dropped.
void CDrawObject::InvalidateArea(const vcore::TRect& r) {
  if (Parent) {
    vcore::TRect moved = r;
    moved.x += Parent->Origin[0].Screen;
    moved.y += Parent->Origin[1].Screen;
    Parent->InvalidateArea(moved);
  } else if (Owner) {
    Owner->InvalidateObjectArea(r);
  }
}

// Covers the place the object has at the moment of the call; a place it has already left is not
// included.
void CDrawObject::Redraw() {
  vcore::TRect r;
  GetPaintBounds(r);
  InvalidateArea(r);
}

// The record running holds the attributes as the statements written so far leave them. Both steps
// below write against it, so their order is the order of the statements in the text.
void CDrawObject::WriteSource(DWORD high, char* line, CObjectCommon* running) {
  if (!Attributes || !Owner || !running) return;
  if (ReadState) {
    // The colours of the other kinds as the section had them here; the
    // pen and the paper's type stay the running state's (the object's
    // own statements follow).
    const DWORD others = kAllKinds & ~GetStyleMask() & ~KindBit(kKindBitmap);
    // Starts as a copy of the running state and is then overlaid with the colours from ReadState.
    CObjectCommon read;
    running->CopyMaskedTo(Owner, &read, kAllKinds, true);
    ReadState->CopyMaskedTo(Owner, &read, others, true);
    read.PaperType = running->PaperType;
    read.Pattern = running->Pattern;
    read.PenStyle = running->PenStyle;
    read.SetPenWidth(running->PenWidth);
    read.WriteSource(Owner, running, others, high, line);
    // Brings the running state up to what has just been written, so that later statements are
    // compared with the right colours.
    read.CopyMaskedTo(Owner, running, others, true);
    // The record lives on the stack, but what was copied into it is held through the owner and has
    // to be released by hand.
    read.FreeAttributes(Owner);
  }
  Attributes->WriteSource(Owner, running, GetStyleMask(), high, line);
}

// The answer for an object without a matching handle: both row ids are -1 and the caption is
// empty. The caption may be null.
bool CDrawObject::GetHandleProperties(INT& idX, INT& idY, DWORD, char* caption) {
  idX = idY = -1;
  if (caption) caption[0] = '\0';
  return false;
}

void CDrawObject::GetStatusText(DWORD, char* text) {
  if (text) text[0] = '\0';
}

// With force, the stored results are dropped first, so the expressions are worked out again.
// CDrawEllipse::Evaluate takes the result as a sign that something changed and recalculates.
bool CDrawObject::Evaluate(bool force) {
  if (!Attributes || !Owner) return false;
  if (force) Attributes->InvalidateExpressions();
  return Attributes->Evaluate(Owner);
}

void CDrawObject::PaintComplexFill(DWORD mode) {
  if (!Attributes) return;
  vcore::TRect paint;
  vcore::TRect bounds;
  GetPaintBounds(paint);
  GetBounds(bounds);
  // The member of the same name hides the free function, hence the namespace. The fill gets the
  // shape as a callback to PaintMask, which CDrawEllipse answers with a filled ellipse.
  vi_cnvso::PaintComplexFill(Attributes, paint, bounds, mode, [this] { PaintMask(); });
}

// The common frame for painting a shape; the caller supplies how its outline and its plain fill
// are drawn. Nothing is drawn unless kPaintShown is set and kPaintSkip is clear. The write mode
// found on entry is put back at the end.
void CDrawObject::PaintShape(DWORD mode, DWORD fillMode, const std::function<void()>& outline,
                             const std::function<void(bool outlined)>& fill) {
  if (!(mode & kPaintShown) || (mode & kPaintSkip)) return;
  const std::uint32_t previous = vgr::GetGCWriteMode();
  const bool outlined = (Look & kLookOutline) != 0;
  if (Look & kLookFill) {
    vgr::SetGCWriteMode(vgr::wmPaint);
    if (Attributes && Attributes->HasComplexFill()) {
      // The outline follows the complex fill, which would otherwise cover its inner half. The
      // plain fill is told about the outline and draws both itself.
      PaintComplexFill(mode | fillMode);
      if (outlined) outline();
    } else {
      fill(outlined);
    }
  } else {
    vgr::SetGCWriteMode(vgr::wmCopy);
    outline();
  }
  vgr::SetGCWriteMode(previous);
}

// Copies the attributes into a record of the clone's own, so the two can be changed and freed
// apart. The selection mark is left out, and the flags replace those the factory has set, so a
// hidden object gives a hidden clone.
void CDrawObject::CopyBaseTo(CDrawObject* clone) {
  clone->EnsureAttributes();
  if (Attributes) Attributes->CopyTo(Owner, clone->Attributes);
  clone->Kind = Kind;
  clone->Look = Look;
  clone->Flags = Flags & ~kObjectSelected;
  clone->MouseShape = MouseShape;
  if (Name) clone->SetName(kObjectNameHigh, Name);
}

// The factory picks the class from Kind, which is what lets a derived Clone cast the result to its
// own type. No group is passed, so placing the clone is up to the caller. The derived method adds
// its own fields and recalculates.
CDrawObject* CDrawObject::Clone() {
  CDrawObject* clone = CreateDrawObject(Kind, Owner, nullptr);
  if (clone) CopyBaseTo(clone);
  return clone;
}

void CDrawObject::SetBindExpressions(bool on) {
  if (on)
    Flags |= kObjectBindExpressions;
  else
    Flags &= ~kObjectBindExpressions;
}

bool CDrawObject::CheckExpressions(DWORD context) {
  return !Attributes || Attributes->CheckExpressions(Owner, context);
}

bool CDrawObject::CheckParamExpressions(const TCoordParam* params, DWORD count, DWORD context) {
  // Without an owner or its expression table there is nothing to check against, and the parameters
  // pass. Otherwise the first expression that fails ends the check.
  if (!Owner || !Owner->Expressions) return true;
  for (DWORD i = 0; i < count; ++i)
    if (params[i].Expression && !Owner->Expressions->CheckExpression(params[i].Expression, context)) return false;
  return true;
}

void CDrawObject::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  // An object that can never be selected shows name and look only; the rows for selecting and for
  // the cursor are left out.
  if (level == kLevelTop && sink) DescribeCommonRows(sink, (Flags & kObjectNeverSelectable) ? 2 : 4);
}

void CDrawObject::DescribeCommonRows(CPropertyRowSink* sink, DWORD count) {
  TPropertyValue value;
  rtbase::StrAssign(kObjectNameHigh, value.Text, kObjectNameHigh, GetName());
  // The row gets the object's own record, not a copy. SetProperty compares this pointer to tell
  // whether the record was replaced.
  value.Attributes = Attributes;
  value.Style = Style;
  value.Look = Look;
  GetAttributeSet(value.AttributeSet);
  value.Flag = (Flags & kObjectSelectable) != 0;
  value.Code = MouseShape;
  for (DWORD i = 0; i < count && i < 4; ++i) AddRow(sink, kCommonRows[i], value);
}

void CDrawObject::DescribeGeometryHeader(CPropertyRowSink* sink) {
  static const char* const kColumns[3] = {"Parametr", "Hodnota", "Výraz"_cz};
  const char* caption = "Pozice a rozměry"_cz;
  TPropertyValue value;
  value.Kind = kValueHeader;
  for (int i = 0; i < 3; ++i) rtbase::StrAssign(kColumnHigh, value.Columns[i], kColumnHigh, kColumns[i]);
  const DWORD n = DWORD(std::strlen(caption));
  // The caption serves as the hint too, so its text and length are passed twice.
  sink->AddRow(kRowGeometry, kValueParam, &value, kHeaderRowTag, n, caption, n, caption);
}

void CDrawObject::DescribeParamRow(CPropertyRowSink* sink, DWORD rowId, const TCoordParam& param, const char* caption,
                                   const char* hint) {
  TPropertyValue value;
  value.Kind = kValueParam;
  // The row carries the parameter with its own expression, not a copy made by CopyCoordParam. That
  // is why StoreParamRow must expect the same expression to come back.
  value.Param = param;
  sink->AddRow(rowId, kValueParam, &value, kParamRowTag, DWORD(std::strlen(caption)), caption, DWORD(std::strlen(hint)),
               hint);
}

void CDrawObject::DescribeParamRows(CPropertyRowSink* sink, const TParamRow* rows, const TCoordParam* params,
                                    int count) {
  // Rows and parameters are matched by position, so both arrays must have the same order and at
  // least count entries.
  for (int i = 0; i < count; ++i) DescribeParamRow(sink, rows[i].Id, params[i], rows[i].Caption, rows[i].Hint);
}

// True means that the row was found here and its value stored. An unknown row and a value of
// another kind both give false.
bool CDrawObject::SetParamRow(const TParamRow* rows, TCoordParam* params, int count, DWORD rowId,
                              TPropertyValue* value) {
  for (int i = 0; i < count; ++i) {
    if (rows[i].Id != rowId) continue;
    if (!value || value->Kind != kValueParam) return false;
    StoreParamRow(this, params[i], value);
    return true;
  }
  return false;
}

void CDrawObject::ReleaseParams(TCoordParam* params, int count) {
  for (int i = 0; i < count; ++i) ReleaseCoordParam(params[i]);
}

void CDrawObject::CopyParamsTo(TCoordParam* target, const TCoordParam* params, int count) {
  for (int i = 0; i < count; ++i) CopyCoordParam(target[i], params[i]);
}

// True means that the row is one of the common ones, even if its value did not fit and nothing
// changed. A derived class can therefore go on to its own rows on false alone.
bool CDrawObject::SetProperty(DWORD rowId, TPropertyValue* value) {
  if (rowId < kRowName || rowId > kRowMouseShape) return false;
  if (!value || value->Kind != kCommonRows[rowId - 1].Kind) return true;
  switch (rowId) {
    case kRowName:
      SetName(kObjectNameHigh, value->Text);
      break;
    case kRowLook:
      if (!value->Attributes) break;
      // A different record is taken over by the object, and the old one is freed first. When the
      // pointer is the object's own, the record was edited in place and must not be freed.
      if (value->Attributes != Attributes) {
        FreeRecord(Attributes, Owner);
        Attributes = value->Attributes;
      }
      Look = value->Look;
      // A record that comes from elsewhere may carry another zoom, which would give the wrong pen
      // width.
      Attributes->SetZoom(ZoomX, ZoomY);
      break;
    case kRowSelectable:
      if (value->Flag)
        Flags |= kObjectSelectable;
      else
        Flags &= ~kObjectSelectable;
      break;
    default:
      MouseShape = value->Code;
      break;
  }
  return true;
}

void CDrawObject::EnsureAttributes() {
  if (!Attributes) Attributes = utilkit::StorageNew<CObjectCommon>();
}

// Without a fill the paper kinds are dropped, so WriteSource treats them as kinds the object does
// not use.
DWORD CDrawObject::GetStyleMask() { return (DWORD(Look) & kLookFill) ? Style : Style & ~kPaperStyleBits; }

void CDrawObject::SelectColorSet(bool running) {
  if (!Attributes) return;
  if (running)
    Attributes->ApplyRuntimeColors();
  else
    Attributes->ApplyDesignColors();
}

// An empty or null text removes the name. The buffer is allocated once at full length, with one
// character for the end, so a later name of any permitted length fits without a new allocation.
void CDrawObject::SetName(DWORD high, const char* text) {
  const DWORD n = text ? rtbase::StrLength(high, text) : 0;
  if (n == 0) return FreeObjectName(Name);
  if (!Name) {
    void* p = nullptr;
    rtbase::StorageAllocate(p, kObjectNameHigh + 1);
    Name = static_cast<char*>(p);
  }
  rtbase::StrAssign(kObjectNameHigh, Name, n, text);
}

// --- Statement parts ---------------------------------------------------------------------------------

bool CDrawObject::ReadCoordParam(DWORD high, char* err, TCoordParam& param) {
  // The wrappers here add the owner; the namespace is needed because the members hide the free
  // functions.
  return vi_cnvso::ReadCoordParam(Owner, high, err, param);
}
bool CDrawObject::ReadParamComma(DWORD high, char* err) { return vi_cnvso::ReadParamComma(Owner, high, err); }
void CDrawObject::WriteCoordParam(DWORD high, char* line, const TCoordParam& param) {
  vi_cnvso::WriteCoordParam(Owner, high, line, param);
}
void CDrawObject::ReleaseCoordParam(TCoordParam& param) { vi_cnvso::ReleaseCoordParam(Owner, param); }
void CDrawObject::CopyCoordParam(TCoordParam& target, const TCoordParam& source) {
  vi_cnvso::CopyCoordParam(Owner, target, source);
}
bool CDrawObject::EvaluateCoordParam(TCoordParam& param, vi_cnvse::CDrawExpressions* table, bool invalidate) {
  return vi_cnvso::EvaluateCoordParam(param, table, invalidate);
}
bool CDrawObject::EvaluatePointParams(TCoordParam* first, vi_cnvse::CDrawExpressions* table, bool invalidate) {
  return vi_cnvso::EvaluatePointParams(first, table, invalidate);
}
bool CDrawObject::ReadNameBlock(DWORD high, char* err) {
  return vi_cnvso::ReadNameBlock(Owner, high, err, Name, Flags, MouseShape);
}
void CDrawObject::WriteNameBlock(DWORD high, char* line) { vi_cnvso::WriteNameBlock(high, line, Name, Flags, MouseShape); }

// --- Factory ---------------------------------------------------------------------------------------

namespace {

// The base words of the statements and the suffixes each takes.
struct TObjectWord {
  const char* Word;
  INT Kind;
  bool Fill;    // takes "_fill"
  bool Border;  // takes "_border"
};
// No word is the beginning of another, so the order of the entries is free. A selection has no
// word and cannot be named in a statement, though the factory can make one.
const TObjectWord kObjectWords[] = {
    {"text", kObjectText, true, false},      {"polyline", kObjectPolyline, false, false},
    {"line", kObjectLine, false, false},     {"polygon", kObjectPolygon, true, true},
    {"box", kObjectBox, true, true},         {"frame", kObjectFrame, true, true},
    {"roundbox", kObjectRoundBox, true, true}, {"ring", kObjectRing, true, true},
    {"ellipse", kObjectEllipse, true, true}, {"arc", kObjectArc, false, false},
    {"pie", kObjectPie, true, true},         {"group", kObjectGroup, false, false},
};

}  // namespace

// Splits the word into a base and a suffix: "box_fill" matches "box" and leaves "_fill".
// "line_fill" fails because a line takes no suffix, and so does "boxes". The outputs are written
// only on success.
bool FindObjectKeyword(const char* word, INT& kind, INT& look) {
  for (const TObjectWord& w : kObjectWords) {
    const std::size_t n = std::strlen(w.Word);
    if (std::strncmp(word, w.Word, n) != 0) continue;
    const char* suffix = word + n;
    INT l = 0;
    if (*suffix == '\0')
      l = kLookOutline;
    else if (w.Fill && std::strcmp(suffix, kFillSuffix) == 0)
      l = kLookFill;
    else if (w.Border && std::strcmp(suffix, kBorderSuffix) == 0)
      l = kLookBorder;
    else
      continue;
    kind = w.Kind;
    look = l;
    return true;
  }
  return false;
}

CDrawObject* CreateDrawObject(INT kind, vi_cnvs::CDrawHost* instrument, CDrawGroup* group) {
  CDrawObject* object = nullptr;
  switch (kind) {
    case kObjectText:
      object = utilkit::StorageNew<CDrawText>();
      break;
    case kObjectGroup:
      object = utilkit::StorageNew<CDrawGroup>();
      break;
    case kObjectPolyline:
      object = utilkit::StorageNew<CDrawPolyline>();
      break;
    case kObjectLine:
      object = utilkit::StorageNew<CDrawLine>();
      break;
    case kObjectPolygon:
      object = utilkit::StorageNew<CDrawPolygon>();
      break;
    case kObjectBox:
      object = utilkit::StorageNew<CDrawBox>();
      break;
    case kObjectFrame:
      object = utilkit::StorageNew<CDrawFrame>();
      break;
    case kObjectRoundBox:
      object = utilkit::StorageNew<CDrawRoundBox>();
      break;
    case kObjectEllipse:
      object = utilkit::StorageNew<CDrawEllipse>();
      break;
    case kObjectRing:
      object = utilkit::StorageNew<CDrawRing>();
      break;
    case kObjectArc:
      object = utilkit::StorageNew<CDrawArc>();
      break;
    case kObjectPie:
      object = utilkit::StorageNew<CDrawPie>();
      break;
    case kObjectSelection:
      object = utilkit::StorageNew<CDrawSelection>();
      break;
    default:
      // Also reached by an unknown kind number from a stream; ReadDrawing takes the null as a
      // failed read.
      return nullptr;
  }
  object->Init();
  object->Flags |= kObjectShown;
  object->SetOwner(instrument);
  // Without a running owner the object gets no handle, and the group argument is not used.
  if (!instrument || !instrument->IsRunning()) return object;
  object->Handle = instrument->AllocateHandle();
  instrument->SetHandleObject(object->Handle, object);
  object->Parent = group;
  return object;
}

// Done needs the object intact, so the block is freed after it. The pointer is dead afterwards; a
// caller that keeps the object in a list takes it out first, as CDrawingView::Clear does.
void DisposeDrawObject(CDrawObject* object) {
  if (!object) return;
  object->Done();
  rtbase::StorageFree(object);
}

}  // namespace vi_cnvso
