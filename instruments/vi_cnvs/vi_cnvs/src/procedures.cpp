// The draw instrument's native procedures: the table of 119 entries (code,
// signature, parameter names; the index is the method id), their lookup
// and dispatch, the application's objects made, deleted and moved at run
// time, and the mappings between the procedures' constants and the
// objects' values.
#include <strings.h>

#include <cstring>
#include <string>

#include "qk_expr/convert.h"
#include "qk_vinst/methods.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvs/procedures.h"
#include "vi_cnvso/arc.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/bitmap_fill.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/colors.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/ellipse.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/line.h"
#include "vi_cnvso/polyline.h"
#include "vi_cnvso/ring.h"
#include "vi_cnvso/statement_parts.h"
#include "vi_cnvso/text.h"
#include "views/vgdi.h"
#include "views/vgr.h"

namespace vi_cnvs {

// In a signature the letters after the first '#' are the parameters, '&' marks one written back,
// and a second '#' precedes the result type. RunProcedure reads b as 8 bits, c as 16, C as 32, i
// as a signed 16-bit number, R as a real, l as a boolean and s as text. Overloads such as
// SetInk#sb and SetInk#sbbb are separate rows with separate codes. A row put in the middle shifts
// the ids of all rows below it.
const TDrawProcedure DrawProcedures[kDrawProcedureCount] = {
    {0, "Action#", ""},
    {8, "Blink#l", "SetBlinking"},
    {9, "ToggleBlink#", ""},
    {10, "SetInk#sb", "ObjectName InkColor"},
    {11, "SetInk#sbbb", "ObjectName Red Green Blue"},
    {12, "SetSolidPaper#sb", "ObjectName PaperColor"},
    {13, "SetSolidPaper#sbbb", "ObjectName Red Green Blue"},
    {14, "SetPatternPaper#sbbbbbbbbbb", "ObjectName ForeColor BackColor Pat1 Pat2 Pat3 Pat4 Pat5 Pat6 Pat7 Pat8"},
    {15, "SetPatternPaper#sbbs", "ObjectName ForeColor BackColor Pattern"},
    {16, "ClearSet#s", "ObjectName"},
    {17, "PaintObject#s", "ObjectName"},
    {18, "CalculateObject#s", "ObjectName"},
    {19, "MarkObject#s", "ObjectName"},
    {20, "PaintMarked#", ""},
    {100, "EncodeRGB#bbb&C", "Red Green Blue RGB"},
    {101, "DecodeRGB#C&b&b&b", "RGB Red Green Blue"},
    {200, "ObjectCreate#cC&C", "ObjectType OwnerGroupHandle ObjectHandle"},
    {201, "ObjectCreate#cscC&C", "ObjectType SymbolicName FillMode OwnerGroupHandle ObjectHandle"},
    {202, "ObjectDelete#C", "ObjectHandle"},
    {203, "ObjectGetType#C&c", "ObjectHandle ObjectType"},
    {204, "ObjectShow#C", "ObjectHandle"},
    {205, "ObjectHide#C", "ObjectHandle"},
    {206, "ObjectGetOuterRect#C&i&i&i&i&l", "ObjectHandle x y w d Result"},
    {207, "ObjectSetName#Cs&l", "ObjectHandle SymbolicName Result"},
    {208, "ObjectHandleToName#C&s&l", "ObjectHandle SymbolicName Result"},
    {209, "ObjectNameToHandle#s&C", "SymbolicName ObjectHandle"},
    {210, "ObjectGetOwner#C&C", "ObjectHandle OwnerHandle"},
    {211, "ObjectSetOwner#CC", "ObjectHandle OwnerHandle"},
    {212, "ObjectSetOwner#CCC", "ObjectHandle ObjectBeforeHandle OwnerHandle"},
    {213, "ObjectInvalidateRect#C", "ObjectHandle"},
    {250, "ObjectRectToInstrumentRect#C&i&i&i&i", "ObjectHandle x y w d"},
    {251, "InstrumentRectToObjectRect#C&i&i&i&i", "ObjectHandle x y w d"},
    {270, "InstrumentInvalidateRect#iiii", "x y w d"},
    {300, "ObjectGetFillMode#C&c", "ObjectHandle FillMode"},
    {301, "ObjectSetFillMode#Cc", "ObjectHandle FillMode"},
    {302, "ObjectGetOutlineWidth#C&i", "ObjectHandle width"},
    {303, "ObjectSetOutlineWidth#Ci", "ObjectHandle width"},
    {304, "ObjectGetOutlineStyle#C&c", "ObjectHandle Style"},
    {305, "ObjectSetOutlineStyle#Cc", "ObjectHandle Style"},
    {306, "ObjectGetInkColor#C&C", "ObjectHandle RGB"},
    {307, "ObjectSetInkColor#CC", "ObjectHandle RGB"},
    {308, "ObjectGetPaperType#C&c", "ObjectHandle PaperType"},
    {309, "ObjectSetPaperType#Cc", "ObjectHandle PaperType"},
    {310, "ObjectGetSolidPaper#C&C", "ObjectHandle RGB"},
    {311, "ObjectSetSolidPaper#CC", "ObjectHandle RGB"},
    {312, "ObjectGetPatternPaper#C&C&C&b&b&b&b&b&b&b&b", "ObjectHandle FgndRGB BgndRGB p0 p1 p2 p3 p4 p5 p6 p7"},
    {313, "ObjectSetPatternPaper#CCCbbbbbbbb", "ObjectHandle FgndRGB BgndRGB p0 p1 p2 p3 p4 p5 p6 p7"},
    {314, "ObjectGetGradientColorCount#C&C", "ObjectHandle Count"},
    {315, "ObjectSetGradientColorCount#CC", "ObjectHandle Count"},
    {316, "ObjectAddGradientColor#CC", "ObjectHandle RGB"},
    {317, "ObjectGetGradientColor#CC&C", "ObjectHandle Index RBG"},
    {318, "ObjectSetGradientColor#CCC", "ObjectHandle Index RBG"},
    {319, "ObjectGetTextColor#C&C", "ObjectHandle RGB"},
    {320, "ObjectSetTextColor#CC", "ObjectHandle RGB"},
    {321, "ObjectGetTBShadow#C&C&C", "ObjectHandle TopShadowRGB BottomShadowRGB"},
    {322, "ObjectSetTBShadow#CCC", "ObjectHandle TopShadowRGB BottomShadowRGB"},
    {323, "ObjectSetFont#Cssiic", "ObjectHandle Family Script DPI FontSize FontStyle"},
    {350, "ObjectContextDefault#C", "ObjectHandle"},
    {404, "ObjectGetSelectable#C&l", "ObjectHandle Selectable"},
    {405, "ObjectSetSelectable#Cl", "ObjectHandle Selectable"},
    {406, "ObjectGetSelected#C&l", "ObjectHandle Selected"},
    {407, "ObjectSetSelected#Cl", "ObjectHandle Selected"},
    {408, "ObjectGetMouseCursor#C&c", "ObjectHandle MouseCursor"},
    {409, "ObjectSetMouseCursor#Cc", "ObjectHandle MouseCursor"},
    {65537, "TextGetParameters#C&i&i&s", "ObjectHandle x y Text"},
    {65538, "TextSetParameters#Ciis", "ObjectHandle x y Text"},
    {65539, "TextGetText#C&s", "ObjectHandle Text"},
    {65540, "TextSetText#Cs", "ObjectHandle Text"},
    {65541, "TextGetPos#C&i&i", "ObjectHandle x y"},
    {65542, "TextSetPos#Cii", "ObjectHandle x y"},
    {65793, "LineGetParameters#C&i&i&i&i", "ObjectHandle x1 y1 x2 y2"},
    {65794, "LineSetParameters#Ciiii", "ObjectHandle x1 y1 x2 y2"},
    {66049, "PolyGetPointCount#C&C", "ObjectHandle Count"},
    {66050, "PolySetPointCount#CC", "ObjectHandle Count"},
    {66051, "PolyAddPoint#Cii", "ObjectHandle x y"},
    {66052, "PolyGetPoint#CC&i&i", "ObjectHandle Index x y"},
    {66053, "PolySetPoint#CCii", "ObjectHandle Index x y"},
    {66054, "PolyMatrixClear#C", "ObjectHandle"},
    {66055, "PolyMatrixTranslate#CRR", "ObjectHandle Tx Ty"},
    {66056, "PolyMatrixRotate#CR", "ObjectHandle Angle"},
    {66057, "PolyMatrixScale#CRR", "ObjectHandle Sx Sy"},
    {66058, "PolyMatrixShear#CRR", "ObjectHandle SHx SHy"},
    {66059, "PolyMatrixRealize#Cl", "ObjectHandle RepaintFlag"},
    {66305, "BoxGetParameters#C&i&i&i&i", "ObjectHandle x y w d"},
    {66306, "BoxSetParameters#Ciiii", "ObjectHandle x y w d"},
    {66307, "RoundboxGetParameters#C&i&i&i&i&i", "ObjectHandle x y w d Radius"},
    {66308, "RoundboxSetParameters#Ciiiii", "ObjectHandle x y w d Radius"},
    {66309, "RoundboxGetRadius#C&i", "ObjectHandle Radius"},
    {66310, "RoundboxSetRadius#Ci", "ObjectHandle Radius"},
    {66311, "FrameGetParameters#C&i&i&i&i&i", "ObjectHandle x y w d Height"},
    {66312, "FrameSetParameters#Ciiiii", "ObjectHandle x y w d Height"},
    {66313, "FrameGetFrameHeight#C&i", "ObjectHandle Height"},
    {66314, "FrameSetFrameHeight#Ci", "ObjectHandle Height"},
    {66561, "EllipseGetParameters#C&i&i&i&i", "ObjectHandle CenterX CenterY RadiusX RadiusY"},
    {66562, "EllipseSetParameters#Ciiii", "ObjectHandle CenterX CenterY RadiusX RadiusY"},
    {66563, "EllipseGetCenter#C&i&i", "ObjectHandle CenterX CenterY"},
    {66564, "EllipseSetCenter#Cii", "ObjectHandle CenterX CenterY"},
    {66565, "EllipseGetRadius#C&i&i", "ObjectHandle RadiusX RadiusY"},
    {66566, "EllipseSetRadius#Cii", "ObjectHandle RadiusX RadiusY"},
    {66567, "RingGetParameters#C&i&i&i&i&i&i", "ObjectHandle CenterX CenterY OutRadiusX OutRadiusY InRadiusX InRadiusY"},
    {66568, "RingSetParameters#Ciiiiii", "ObjectHandle CenterX CenterY OutRadiusX OutRadiusY InRadiusX InRadiusY"},
    {66569, "RingGetRadius#C&i&i&i&i", "ObjectHandle OutRadiusX OutRadiusY InRadiusX InRadiusY"},
    {66570, "RingSetRadius#Ciiii", "ObjectHandle OutRadiusX OutRadiusY InRadiusX InRadiusY"},
    {66817, "ArcPieGetParameters#C&i&i&i&i&i&i&i&i", "ObjectHandle CenterX CenterY RadiusX RadiusY VectX1 VectY1 VectX2 VectY2"},
    {66818, "ArcPieSetParameters#Ciiiiiiii", "ObjectHandle CenterX CenterY RadiusX RadiusY VectX1 VectY1 VectX2 VectY2"},
    {68097, "GroupGetParameters#C&i&i", "ObjectHandle x y"},
    {68098, "GroupSetParameters#Cii", "ObjectHandle x y"},
    {626688, "ObjectGetBitmapBgColor#C&C", "ObjectHandle Color"},
    {626689, "ObjectSetBitmapBgColor#CC", "ObjectHandle Color"},
    {626690, "ObjectSetBitmapData#Cs#l", "ObjectHandle Memory"},
    {626691, "ObjectSetBitmapFile#Cs#l", "ObjectHandle PathName"},
    {626692, "ObjectSetBitmapResource#CssCsC#l", "ObjectHandle PathName sResType nResType sResId nResId"},
    {626693, "ObjectSetBitmapJustifyMode#CC", "ObjectHandle Justify"},
    {626694, "ObjectSetBitmapStretchMode#C", "ObjectHandle"},
    {626695, "ObjectSetBitmapStretchMode#CRRRRC", "ObjectHandle HTile VTile HOffs VOffs Mode"},
    {626696, "ObjectSetBitmapTileMode#C", "ObjectHandle"},
    {626697, "ObjectSetBitmapTidySource#Cl", "ObjectHandle Tidy"},
    {626698, "ObjectSetBitmapTidyBitmap#Cl", "ObjectHandle Tidy"},
    {638976, "InstrumentSetAlpha#R", "Alpha"},
};

namespace {

using qk_def::TValue;
using vi_cnvso::CDrawGroup;
using vi_cnvso::CDrawObject;
using vi_cnvso::CObjectCommon;
using vi_cnvso::TCoordParam;

// --- Mappings -----------------------------------------------------------------------------------------

// Object types 51 .. 62 and their kinds.
constexpr INT kTypeKinds[kLastObjectType - kFirstObjectType + 1] = {
    vi_cnvso::kObjectLine,    vi_cnvso::kObjectPolyline, vi_cnvso::kObjectPolygon, vi_cnvso::kObjectBox,
    vi_cnvso::kObjectRoundBox, vi_cnvso::kObjectFrame,   vi_cnvso::kObjectEllipse, vi_cnvso::kObjectRing,
    vi_cnvso::kObjectArc,     vi_cnvso::kObjectPie,      vi_cnvso::kObjectText,    vi_cnvso::kObjectGroup,
};
// Line styles 600 .. 604 and their pen styles.
constexpr DWORD kLineStylePens[] = {vgr::isSolid, vgr::isDot, vgr::isDash, vgr::isDashDot, vgr::isDashDotDot};
// Mouse shapes 0 .. 6 and the objects' cursor codes.
constexpr DWORD kShapeCursors[] = {0, 3, 4, 5, 7, 8, 9};
// The palette of SetInk#sb and SetSolidPaper#sb (red in bits 0-7): black,
// dark blue, dark green, dark cyan, dark red, dark magenta, dark yellow,
// light grey, grey, blue, green, cyan, red, magenta, yellow, white.
constexpr DWORD kPalette[] = {0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F, 0x007F7F, 0xBFBFBF,
                              0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The size is deduced from the array, so loops and range checks follow when a mapping table grows.
template <class T, std::size_t N>
constexpr DWORD CountOf(const T (&)[N]) {
  return DWORD(N);
}

// Reverses kTypeKinds by position: kObjectText is entry 10, so its type is 51 + 10 = 61. A kind
// missing from the table gives 0, which is no valid type.
DWORD TypeOfKind(INT kind) {
  for (DWORD i = 0; i < CountOf(kTypeKinds); ++i)
    if (kTypeKinds[i] == kind) return kFirstObjectType + i;
  return 0;
}

// Reverses LookOfFillMode; a look that is neither border nor fill is reported as outline.
DWORD FillModeOfLook(INT look) {
  return look == vi_cnvso::kLookBorder ? kFillModeOutlineFill : look == vi_cnvso::kLookFill ? kFillModeFill
                                                                                            : kFillModeOutline;
}

// The look of a fill mode; false for another value.
bool LookOfFillMode(DWORD mode, INT& look) {
  switch (mode) {
    case kFillModeOutline:
      look = vi_cnvso::kLookOutline;
      return true;
    case kFillModeFill:
      look = vi_cnvso::kLookFill;
      return true;
    case kFillModeOutlineFill:
      look = vi_cnvso::kLookBorder;
      return true;
    default:
      return false;
  }
}

// Red goes to the low byte: 0x12, 0x34, 0x56 become 0x563412. Each part is masked, so a larger
// value cannot spill into its neighbour.
DWORD MakeColor(DWORD r, DWORD g, DWORD b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

// Null matches no kind, so callers can pass a failed handle lookup straight in.
bool IsKind(const CDrawObject* o, std::initializer_list<INT> kinds) {
  if (!o) return false;
  for (INT k : kinds)
    if (o->Kind == k) return true;
  return false;
}

// A text of an argument, at most high + 1 characters.
std::string Text(const TValue& v, DWORD high) {
  // The string keeps its own terminator behind these high + 1 characters, so the strlen below ends
  // even if the conversion fills them all.
  std::string text(high + 1, '\0');
  qk_expr::ValueToString(v, high, text.data());
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The by-reference outputs.
void OutInt(TValue& v, std::int32_t x, void* self) { qk_expr::AssignValueInt32Ex(&v, x, self); }
void OutCard(TValue& v, std::uint32_t x, void* self) { qk_expr::AssignValueCard32Ex(&v, x, self); }
// Keeps the low eight bits of x.
void OutByte(TValue& v, std::uint32_t x, void* self) { qk_expr::AssignValueCard8Ex(&v, std::uint8_t(x), self); }
void OutBool(TValue& v, bool x, void* self) { qk_expr::AssignValueBooleanEx(&v, x, self); }
// With length 0 no string is made and a null one is assigned. The temporary string belongs to this
// function and is freed after the assignment.
void OutText(TValue& v, const char* text, DWORD length, void* self) {
  vdstr::TDStringA* str = nullptr;
  if (length > 0) utilkit::DStrAssignChars(str, text, length);
  qk_expr::AssignValueDStringEx(&v, str, self);
  if (str) rtbase::StorageFree(str);
}

// Geometry parameters: read into outputs (0 without the object), and set
// from arguments followed by new bounds and screen values.
void OutParams(TValue* a, DWORD first, const TCoordParam* params, DWORD count, void* self) {
  // Argument first + i receives params[i]. Null params still write every output, so the
  // application never reads back what its variable held before.
  for (DWORD i = 0; i < count; ++i) OutInt(a[first + i], params ? params[i].Value : 0, self);
}
// The params must belong to o, and neither may be null. Values are taken as 16-bit integers.
// Callers that change further fields of the object do so before this call, so that the one
// recalculation here covers them as well.
void SetParams(CDrawObject* o, TCoordParam* params, const TValue* a, DWORD first, DWORD count) {
  for (DWORD i = 0; i < count; ++i) params[i].Value = qk_expr::ValueToInt16(a[first + i]);
  o->InvalidateBounds();
  o->CalcScreenCoords();
}

// The corner radius of a rounded box, the height of a shaded frame.
TCoordParam* ExtraParam(vi_cnvso::CDrawBox* b) {
  // Null for a plain box or no box at all. OutParams turns that null into a 0, whereas the setters
  // must first make sure of the kind.
  if (!b) return nullptr;
  if (b->Kind == vi_cnvso::kObjectRoundBox) return &static_cast<vi_cnvso::CDrawRoundBox*>(b)->Radius;
  if (b->Kind == vi_cnvso::kObjectFrame) return &static_cast<vi_cnvso::CDrawFrame*>(b)->Shadow;
  return nullptr;
}

}  // namespace

// --- Lookup and dispatch -----------------------------------------------------------------------------

DWORD CDraw::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  // The base class is asked first, so an inherited method wins over a row of the table with the
  // same signature.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || !signature) return id;
  const DWORD own = FindOwnProcedure(
      kDrawProcedureCount, [](DWORD i) { return DrawProcedures[i].Signature; }, nameHigh, signature, false, sigHigh,
      declared);
  // On a failed lookup the caller gets an empty declaration instead of whatever the buffer held.
  if (own == qk_vinst::kNoMethod && declared) declared[0] = '\0';
  return own;
}

bool CDraw::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  // Ids from kProcedureMethodBase up belong to the base class; the rows of DrawProcedures are
  // counted from 0 below it.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  // The table's procedures put no text here, so when one fails the caller sees false with an empty
  // text.
  if (errText) errText[0] = '\0';
  if (methodId >= kDrawProcedureCount) return false;
  const char* signature = DrawProcedures[methodId].Signature;
  // Null arguments are accepted when the parameter list is empty, that is when the first '#' is
  // followed by the end or by a second '#'. "ToggleBlink#" passes and "Blink#l" is refused. This
  // relies on a '#' in every signature of the table.
  if (!arguments && std::strchr(signature, '#')[1] != '\0' && std::strchr(signature, '#')[1] != '#') return false;
  // The frame is popped after the call whether or not the procedure succeeded, so RunProcedure may
  // return from anywhere within.
  PushStackFrame(false);
  const bool ran = RunProcedure(DrawProcedures[methodId].Code, arguments, &result);
  PopStackFrame();
  return ran;
}

// --- Objects of the application ---------------------------------------------------------------------

DWORD CDraw::CreateObject(DWORD type, DWORD nameHigh, const char* name, DWORD fillMode, DWORD ownerHandle) {
  // Checked first because the type indexes kTypeKinds below: 51 picks entry 0 and 62 entry 11.
  if (type < kFirstObjectType || type > kLastObjectType) return 0;
  CDrawGroup* owner = nullptr;
  // An owner handle that finds no group does not stop the creation; the object then goes to the
  // top level.
  if (ownerHandle) {
    CDrawObject* o = GetObjectByHandle(ownerHandle);
    if (o && o->Kind == vi_cnvso::kObjectGroup) owner = static_cast<CDrawGroup*>(o);
  }
  CDrawObject* o = vi_cnvso::CreateDrawObject(kTypeKinds[type - kFirstObjectType], this, owner);
  if (!o) return 0;
  if (name && rtbase::StrLength(nameHigh, name) > 0) o->SetName(nameHigh, name);
  INT look = vi_cnvso::kLookOutline;
  // An unknown fill mode leaves look untouched, so the object falls back to the outline set above.
  LookOfFillMode(fillMode, look);
  o->Look = look;
  o->EnsureAttributes();
  if (o->Attributes) o->Attributes->EnsureAttributes(o->GetStyleMask(), true);
  // A member starts at its group's origin and is placed by AddMember. A top-level object takes the
  // instrument's zoom and goes to the end of Objects, which puts it on top.
  if (owner) {
    vi_cnvso::TDrawPoint p;
    owner->GetOrigin(p);
    o->SetOrigin(p);
    owner->AddMember(o);
  } else {
    o->SetZoom(ZoomX, ZoomY);
    o->CalcScreenCoords();
    Objects.Append(o);
  }
  // Shown last, once the object has its attributes, its place and its list.
  o->Flags |= vi_cnvso::kObjectShown;
  // A released handle is reported as 0, the value that also stands for a failed creation.
  return o->Handle == vi_cnvso::kReleasedHandle ? 0 : o->Handle;
}

// Objects flagged kObjectDeclared are kept, as are unknown handles. The object is unlinked from
// its group or from Objects before it is disposed of, so that neither list is left pointing at
// freed memory.
void CDraw::DeleteObject(DWORD handle) {
  CDrawObject* o = GetObjectByHandle(handle);
  if (!o || (o->Flags & vi_cnvso::kObjectDeclared)) return;
  if (o->Parent)
    o->Parent->RemoveMember(o);
  else if (Objects.Locate(o))
    Objects.Remove();
  vi_cnvso::DisposeDrawObject(o);
}

// Moves an object to a group, or to the top level for owner handle 0. Each refusal comes before
// the object is unlinked, so a refused move leaves it where it was.
void CDraw::MoveObjectTo(CDrawObject* o, DWORD ownerHandle, bool placed, DWORD afterHandle) {
  CDrawGroup* target = nullptr;
  if (ownerHandle) {
    CDrawObject* g = GetObjectByHandle(ownerHandle);
    if (!g || g->Kind != vi_cnvso::kObjectGroup) return;
    target = static_cast<CDrawGroup*>(g);
    // A group never goes into itself or into one of its members.
    if (target == o || (o->Kind == vi_cnvso::kObjectGroup && static_cast<CDrawGroup*>(o)->Contains(target))) return;
  }
  // Used when placed is set. An unknown handle gives null, which below means the front of the
  // list.
  CDrawObject* after = placed ? GetObjectByHandle(afterHandle) : nullptr;
  // The object is about to leave its list and cannot serve as its own predecessor.
  if (after == o) after = nullptr;
  // Unlinked before the new position is worked out, so that after->next cannot be the object
  // itself when it moves within one list.
  if (o->Parent)
    o->Parent->RemoveMember(o);
  else if (Objects.Locate(o))
    Objects.Remove();
  vlist::CBList& list = target ? target->Members : Objects;
  // The element the object goes before: after's successor, the first
  // element when placed without a member to follow, none for the end.
  CDrawObject* before = nullptr;
  // Moving C behind A in A, B, C leaves A, B after the unlinking, makes B the successor and gives
  // A, C, B. If after is the last element, before stays null and the object goes to the end. If
  // after is not in the target list, the object goes to the front.
  if (placed) {
    const bool member = after && list.Locate(after);
    before = static_cast<CDrawObject*>(member ? after->next : list.first);
  }
  if (target) {
    target->InsertMember(o, before);
    return;
  }
  // A top-level object takes the instrument's zoom again, since it may come out of a group.
  o->SetZoom(ZoomX, ZoomY);
  o->CalcScreenCoords();
  // Locate also makes before the list's current element, which is where Insert puts the object.
  if (before && Objects.Locate(before))
    Objects.Insert(o);
  else
    Objects.Append(o);
}

void CDraw::PaintMarked() {
  // Null marks the whole instrument rather than one rectangle.
  MarkRepaint(nullptr);
  const view::TRect all{0, 0, Rect.w, Rect.h};
  // A transparent instrument shows what lies behind it, so its owner has to redraw that area,
  // given in the owner's coordinates. Otherwise the instrument invalidates its own area, which
  // starts at 0, 0.
  if (Transparent && Owner)
    Owner->InvalidateRect({Rect.x, Rect.y, Rect.w, Rect.h});
  else
    InvalidateRect(all);
  // An opaque instrument with a window and an owner goes on to paint at once; the others wait for
  // the repaint requested above.
  if (IsWindowLess() || Transparent || !Owner) return;
  Owner->OffXorRect({Rect.x, Rect.y, Rect.w, Rect.h});
  Paint();
}

// --- The procedures ----------------------------------------------------------------------------------

bool CDraw::RunProcedure(DWORD code, TValue* a, TValue* result) {
  // Arguments are indexed from 0 in signature order, with by-reference outputs among them. A
  // handle that finds nothing is no failure: the procedure still returns true, usually with
  // outputs of 0, false or empty text. False means an unusable pattern call or an unknown code.
  // The bitmap and alpha procedures run in the second switch, because they share the handling of a
  // result.
  void* self = this;
  auto object = [&](DWORD i) { return GetObjectByHandle(qk_expr::ValueToCard32(a[i])); };
  // Null both for a missing object and for an object without attributes, so one test at the caller
  // covers the two.
  auto attributes = [&](DWORD i) -> CObjectCommon* {
    CDrawObject* o = object(i);
    return o ? o->Attributes : nullptr;
  };
  // The colour starts at 0, which is what the application gets when there is no object or no
  // attributes.
  auto color = [&](DWORD kind) {
    DWORD c = 0;
    if (CObjectCommon* r = attributes(0)) r->GetColor(kind, c);
    return c;
  };
  // The object comes from argument 0, the colour from argument i. Nothing happens when attributes
  // are missing.
  auto setColor = [&](DWORD kind, DWORD i) {
    if (CObjectCommon* r = attributes(0)) r->SetColorNow(kind, qk_expr::ValueToCard32(a[i]));
  };
  // Several objects may share a name, so f can run more than once or not at all. The objects it
  // gets may have no attributes.
  auto named = [&](const std::function<void(CDrawObject*)>& f) {
    const std::string name = Text(a[0], kProcedureNameHigh);
    EachNamedObject(DWORD(name.size()), name.c_str(), f);
  };
  auto dotted = [&] { return Text(a[0], kProcedureNameHigh).find('.') != std::string::npos; };
  auto bitmap = [&]() -> vi_cnvso::CBitmapFill* {
    CObjectCommon* r = attributes(0);
    return r ? r->BitmapFill : nullptr;
  };
  // The old content is released before the result is overwritten. A caller without a result is
  // allowed.
  auto outcome = [&](bool ok) {
    if (!result) return;
    qk_def::DoneValue(result);
    qk_def::SetValueBoolean(result, ok);
  };
  auto poly = [&]() -> vi_cnvso::CDrawPolyline* {
    CDrawObject* o = object(0);
    return IsKind(o, {vi_cnvso::kObjectPolyline, vi_cnvso::kObjectPolygon}) ? static_cast<vi_cnvso::CDrawPolyline*>(o)
                                                                            : nullptr;
  };
  // An object of another kind is treated like a missing one. This check is what makes the
  // static_casts on the returned pointer valid.
  auto of = [&](std::initializer_list<INT> kinds) -> CDrawObject* {
    CDrawObject* o = object(0);
    return IsKind(o, kinds) ? o : nullptr;
  };
  auto box = [&](std::initializer_list<INT> kinds) { return static_cast<vi_cnvso::CDrawBox*>(of(kinds)); };
  auto ellipse = [&](std::initializer_list<INT> kinds) { return static_cast<vi_cnvso::CDrawEllipse*>(of(kinds)); };
  // The general box procedures also take rounded boxes and frames, and the ellipse ones also take
  // rings, as these share the same leading parameters.
  const auto boxes = {vi_cnvso::kObjectBox, vi_cnvso::kObjectRoundBox, vi_cnvso::kObjectFrame};
  const auto ellipses = {vi_cnvso::kObjectEllipse, vi_cnvso::kObjectRing};
  const auto arcs = {vi_cnvso::kObjectArc, vi_cnvso::kObjectPie};

  switch (code) {
    case pcAction:
      Action(0);
      return true;
    case pcBlink:
      if (qk_expr::ValueToBoolean(a[0]))
        RegisterBlinking(BlinkRate);
      else
        ForgetBlinking();
      return true;
    case pcToggleBlink:
      // Passes the opposite of the current state to Blink, which also raises the blink event.
      Blink(!(StateFlags & qk_vinst::sfBlinkOn));
      return true;
    case pcSetInkIndex:
    case pcSetInkRGB:
    case pcSetSolidPaperIndex:
    case pcSetSolidPaperRGB: {
      const bool byIndex = code == pcSetInkIndex || code == pcSetSolidPaperIndex;
      DWORD c = 0;
      if (byIndex) {
        const DWORD index = qk_expr::ValueToCard8(a[1]);
        // An index past the palette changes nothing yet counts as success. Index 9 gives 0xFF0000,
        // which is blue because red sits in the low byte.
        if (index >= CountOf(kPalette)) return true;
        c = kPalette[index];
      } else {
        c = MakeColor(qk_expr::ValueToCard8(a[1]), qk_expr::ValueToCard8(a[2]), qk_expr::ValueToCard8(a[3]));
      }
      const bool ink = code == pcSetInkIndex || code == pcSetInkRGB;
      named([&](CDrawObject* o) {
        if (!o->Attributes) return;
        if (ink) return o->Attributes->SetColorOverride(vi_cnvso::kKindInk, c);
        // Objects whose style has no pattern background are skipped for paper colours. The others
        // are also switched to solid paper, whatever paper type they had.
        if (!(o->Style & vi_cnvso::KindBit(vi_cnvso::kKindPatternBack))) return;
        o->Attributes->SetPaperType(vi_cnvso::kPaperSolid);
        o->Attributes->SetColorOverride(vi_cnvso::kKindSolidPaper, c);
      });
      return true;
    }
    case pcSetPatternPaperBytes:
    case pcSetPatternPaperName: {
      // An empty name fails here, unlike in the other procedures that take a name, where it simply
      // matches nothing.
      if (Text(a[0], kProcedureNameHigh).empty()) return false;
      vgr::TPattern pattern;
      if (code == pcSetPatternPaperBytes) {
        // The eight rows follow the name and the two colours, so they are arguments 3 to 10. The
        // other overload has a pattern name in argument 3, and an unknown name fails before any
        // object is changed.
        for (DWORD i = 0; i < 8; ++i) pattern.Rows[i] = qk_expr::ValueToCard8(a[3 + i]);
      } else if (!vi_cnvso::ReadPatternName(Text(a[3], kPatternNameHigh).c_str(), pattern)) {
        return false;
      }
      const DWORD fore = qk_expr::ValueToCard8(a[1]), back = qk_expr::ValueToCard8(a[2]);
      const DWORD paperBits = vi_cnvso::KindBit(vi_cnvso::kKindPatternBack) | vi_cnvso::KindBit(vi_cnvso::kKindPatternFore);
      // A dotted name addresses the object explicitly, so the style test below is waived for it;
      // objects found by a plain name must have a pattern colour in their style.
      const bool any = dotted();
      named([&](CDrawObject* o) {
        if (!o->Attributes || (!(o->Style & paperBits) && !any)) return;
        o->Attributes->SetPaperType(vi_cnvso::kPaperPattern);
        o->Attributes->SetPattern(pattern);
        o->Attributes->SetColorOverride(vi_cnvso::kKindPatternBack, back);
        o->Attributes->SetColorOverride(vi_cnvso::kKindPatternFore, fore);
      });
      return true;
    }
    case pcClearSet:
      named([&](CDrawObject* o) {
        if (!o->Attributes) return;
        // The values set at run time are dropped first, so that the evaluation starts from the
        // declared ones.
        o->Attributes->ResetRuntimeState();
        o->Attributes->Evaluate(this);
      });
      return true;
    case pcPaintObject:
    case pcPaintMarked:
      // The object name is not read: both procedures repaint the whole instrument.
      PaintMarked();
      return true;
    case pcCalculateObject:
      named([](CDrawObject* o) { o->Evaluate(true); });
      return true;
    case pcMarkObject:
      return true;
    case pcEncodeRGB:
      OutCard(a[3], MakeColor(qk_expr::ValueToCard8(a[0]), qk_expr::ValueToCard8(a[1]), qk_expr::ValueToCard8(a[2])),
              self);
      return true;
    case pcDecodeRGB: {
      DWORD c = qk_expr::ValueToCard32(a[0]);
      // Values beyond 24 bits are read as white, so 0x01000000 gives 255, 255, 255. In range,
      // 0x563412 gives 0x12, 0x34 and 0x56, the reverse of MakeColor.
      if (c > 0xFFFFFF) c = 0xFFFFFF;
      OutByte(a[1], c & 0xFF, self);
      OutByte(a[2], (c >> 8) & 0xFF, self);
      OutByte(a[3], (c >> 16) & 0xFF, self);
      return true;
    }
    case pcObjectCreate:
      // The short form creates an unnamed object with an outline. Its owner is argument 1, while
      // the long form below has it in argument 3.
      OutCard(a[2], CreateObject(qk_expr::ValueToCard16(a[0]), 0, "", kFillModeOutline, qk_expr::ValueToCard32(a[1])),
              self);
      return true;
    case pcObjectCreateNamed: {
      const std::string name = Text(a[1], vi_cnvso::kObjectNameHigh);
      OutCard(a[4],
              CreateObject(qk_expr::ValueToCard16(a[0]), vi_cnvso::kObjectNameHigh, name.c_str(),
                           qk_expr::ValueToCard16(a[2]), qk_expr::ValueToCard32(a[3])),
              self);
      return true;
    }
    case pcObjectDelete:
      DeleteObject(qk_expr::ValueToCard32(a[0]));
      return true;
    case pcObjectGetType: {
      CDrawObject* o = object(0);
      // 0 for an unknown handle and for a kind that has no type number.
      OutCard(a[1], o ? TypeOfKind(o->Kind) : 0, self);
      return true;
    }
    case pcObjectShow:
      // Just the flag changes, and no repaint is requested here; the application can ask for one
      // with ObjectInvalidateRect.
      if (CDrawObject* o = object(0)) o->Flags |= vi_cnvso::kObjectShown;
      return true;
    case pcObjectHide:
      if (CDrawObject* o = object(0)) {
        o->Flags &= ~vi_cnvso::kObjectShown;
        // A hidden object must not stay selected. Hiding a group also hides its members, so a
        // selected object anywhere in it is deselected too, which raises the selection event.
        const bool inside = SelectedObject && (SelectedObject == o || (o->Kind == vi_cnvso::kObjectGroup &&
                                                                      static_cast<CDrawGroup*>(o)->Contains(SelectedObject)));
        if (inside) SelectObject(SelectedObject, false);
      }
      return true;
    case pcObjectGetOuterRect: {
      CDrawObject* o = object(0);
      // Without an object the four rectangle outputs keep their old values, so the application has
      // to look at Result first.
      if (o) {
        vcore::TRect r;
        o->GetPaintBounds(r);
        OutInt(a[1], r.x, self);
        OutInt(a[2], r.y, self);
        OutInt(a[3], r.w, self);
        OutInt(a[4], r.h, self);
      }
      OutBool(a[5], o != nullptr, self);
      return true;
    }
    case pcObjectSetName: {
      CDrawObject* o = object(0);
      if (o) {
        const std::string name = Text(a[1], vi_cnvso::kObjectNameHigh);
        o->SetName(vi_cnvso::kObjectNameHigh, name.c_str());
      }
      OutBool(a[2], o != nullptr, self);
      return true;
    }
    case pcObjectHandleToName: {
      CDrawObject* o = object(0);
      const char* name = o ? o->GetName() : "";
      OutText(a[1], name, DWORD(std::strlen(name)), self);
      OutBool(a[2], o != nullptr, self);
      return true;
    }
    case pcObjectNameToHandle: {
      const std::string name = Text(a[0], vi_cnvso::kObjectNameHigh);
      CDrawObject* o = nullptr;
      DWORD handle = 0;
      // The name may be a dotted path, cut to the length of an object name. With duplicates the
      // first match in list order counts. No match and a released handle both give 0.
      if (FindFirstByName(DWORD(name.size()), name.c_str(), o) && o->Handle != vi_cnvso::kReleasedHandle)
        handle = o->Handle;
      OutCard(a[1], handle, self);
      return true;
    }
    case pcObjectGetOwner: {
      CDrawObject* o = object(0);
      // 0 stands for a top-level object as well as for an unknown one, and for an owner whose
      // handle is released.
      const DWORD owner = o && o->Parent && o->Parent->Handle != vi_cnvso::kReleasedHandle ? o->Parent->Handle : 0;
      OutCard(a[1], owner, self);
      return true;
    }
    case pcObjectSetOwner:
      // Not placed, so the object goes to the end of its new list and lies on top there.
      if (CDrawObject* o = object(0)) MoveObjectTo(o, qk_expr::ValueToCard32(a[1]), false, 0);
      return true;
    case pcObjectSetOwnerAfter:
      // The procedure takes the preceding object before the owner, so arguments 1 and 2 change
      // places in this call.
      if (CDrawObject* o = object(0)) MoveObjectTo(o, qk_expr::ValueToCard32(a[2]), true, qk_expr::ValueToCard32(a[1]));
      return true;
    case pcObjectInvalidateRect:
      if (CDrawObject* o = object(0)) {
        o->Redraw();
        vcore::TRect r;
        o->GetPaintBounds(r);
        MarkRepaint(&r);
      }
      return true;
    case pcObjectRectToInstrumentRect:
    case pcInstrumentRectToObjectRect:
      if (CDrawObject* o = object(0)) {
        // Arguments 1 to 4 are both input and output. Just the corner is converted; width and
        // depth are written back as they came, since moving between the two origins does not
        // change a size.
        vi_cnvso::TDrawPoint p{qk_expr::ValueToInt32Ex(a[1], self), qk_expr::ValueToInt32Ex(a[2], self)};
        if (code == pcObjectRectToInstrumentRect)
          o->ToAbsolute(p);
        else
          o->ToRelative(p);
        OutInt(a[1], p.x, self);
        OutInt(a[2], p.y, self);
        OutInt(a[3], qk_expr::ValueToInt32Ex(a[3], self), self);
        OutInt(a[4], qk_expr::ValueToInt32Ex(a[4], self), self);
      }
      return true;
    case pcInstrumentInvalidateRect: {
      // Clipped to the instrument: with a width of 100, x 80 and w 50 leave x 80 and w 20. A
      // rectangle entirely outside causes no repaint.
      const view::TRect r = vcore::Intersect({qk_expr::ValueToInt16(a[0]), qk_expr::ValueToInt16(a[1]),
                                              qk_expr::ValueToInt16(a[2]), qk_expr::ValueToInt16(a[3])},
                                             {0, 0, Rect.w, Rect.h});
      if (!vcore::IsEmpty(r)) {
        InvalidateRect(r);
        MarkRepaint(&r);
      }
      return true;
    }
    case pcObjectGetFillMode: {
      CDrawObject* o = object(0);
      OutCard(a[1], o ? FillModeOfLook(o->Look) : 0, self);
      return true;
    }
    case pcObjectSetFillMode: {
      CDrawObject* o = object(0);
      INT look = 0;
      // An unknown handle or fill mode leaves the object as it was.
      if (!o || !LookOfFillMode(qk_expr::ValueToCard16(a[1]), look)) return true;
      o->Look = look;
      // The new look may need attributes the object has not had so far, so they are ensured right
      // after the change.
      if (o->Attributes) o->Attributes->EnsureAttributes(o->GetStyleMask(), false);
      o->InvalidateBounds();
      return true;
    }
    case pcObjectGetOutlineWidth: {
      DWORD width = 0;
      if (CObjectCommon* r = attributes(0)) r->GetZoomedPenWidth(width);
      OutInt(a[1], INT(width), self);
      return true;
    }
    case pcObjectSetOutlineWidth:
      if (CObjectCommon* r = attributes(0)) {
        const INT width = qk_expr::ValueToInt16(a[1]);
        // A negative width becomes 0 instead of wrapping to a huge unsigned number.
        r->SetPenWidth(width < 0 ? 0 : DWORD(width));
        // The object exists here, because its attributes were just found through the same handle.
        // Its bounds depend on the outline and have to be worked out again.
        object(0)->InvalidateBounds();
      }
      return true;
    case pcObjectGetOutlineStyle: {
      DWORD style = 0, constant = 0;
      if (CObjectCommon* r = attributes(0)) {
        r->GetPenStyle(style);
        // The position in the table is the offset of the constant: isDash at index 2 gives 602. A
        // pen style outside the table is reported as 0.
        for (DWORD i = 0; i < CountOf(kLineStylePens); ++i)
          if (kLineStylePens[i] == style) constant = kLineStyleFull + i;
      }
      OutCard(a[1], constant, self);
      return true;
    }
    case pcObjectSetOutlineStyle: {
      const DWORD style = qk_expr::ValueToCard16(a[1]);
      CObjectCommon* r = attributes(0);
      // Both limits are checked before the subtraction, so the index stays within the table; other
      // styles are ignored.
      if (r && style >= kLineStyleFull && style < kLineStyleFull + CountOf(kLineStylePens))
        r->SetPenStyle(kLineStylePens[style - kLineStyleFull]);
      return true;
    }
    case pcObjectGetInkColor:
      OutCard(a[1], color(vi_cnvso::kKindInk), self);
      return true;
    case pcObjectSetInkColor:
      setColor(vi_cnvso::kKindInk, 1);
      return true;
    case pcObjectGetPaperType: {
      CObjectCommon* r = attributes(0);
      // The stored paper types count from 0 in the order of the constants, so adding
      // kPaperTypePattern is enough, and the setter subtracts it again. The two orders must stay
      // the same. 0 means there are no attributes.
      OutCard(a[1], r ? kPaperTypePattern + r->GetPaperType() : 0, self);
      return true;
    }
    case pcObjectSetPaperType: {
      const DWORD type = qk_expr::ValueToCard16(a[1]);
      CObjectCommon* r = attributes(0);
      if (r && type >= kPaperTypePattern && type <= kPaperTypeBitmap) r->SetPaperType(type - kPaperTypePattern);
      return true;
    }
    case pcObjectGetSolidPaper:
      OutCard(a[1], color(vi_cnvso::kKindSolidPaper), self);
      return true;
    case pcObjectSetSolidPaper:
      setColor(vi_cnvso::kKindSolidPaper, 1);
      return true;
    case pcObjectGetPatternPaper: {
      vgr::TPattern pattern;
      // Cleared because the pattern is written out even when there is no object to fill it.
      std::memset(pattern.Rows, 0, sizeof pattern.Rows);
      CObjectCommon* r = attributes(0);
      if (r) r->GetPattern(pattern);
      OutCard(a[1], color(vi_cnvso::kKindPatternFore), self);
      OutCard(a[2], color(vi_cnvso::kKindPatternBack), self);
      for (DWORD i = 0; i < 8; ++i) OutByte(a[3 + i], pattern.Rows[i], self);
      return true;
    }
    case pcObjectSetPatternPaper:
      if (CObjectCommon* r = attributes(0)) {
        // Sets the colours and rows but leaves the paper type alone, unlike SetPatternPaper by
        // name. The application switches to the pattern with ObjectSetPaperType.
        setColor(vi_cnvso::kKindPatternFore, 1);
        setColor(vi_cnvso::kKindPatternBack, 2);
        vgr::TPattern pattern;
        for (DWORD i = 0; i < 8; ++i) pattern.Rows[i] = qk_expr::ValueToCard8(a[3 + i]);
        r->SetPattern(pattern);
      }
      return true;
    case pcObjectGetGradientColorCount: {
      DWORD count = 0;
      if (CObjectCommon* r = attributes(0)) r->GetGradientColorCount(vi_cnvso::kKindGradient, count);
      OutCard(a[1], count, self);
      return true;
    }
    case pcObjectSetGradientColorCount: {
      const DWORD count = qk_expr::ValueToCard32(a[1]);
      CObjectCommon* r = attributes(0);
      // A count above kMaxGradientColors is ignored as a whole, not cut down to the limit.
      if (r && count <= kMaxGradientColors) r->SetGradientColorCount(vi_cnvso::kKindGradient, count, this);
      return true;
    }
    case pcObjectAddGradientColor:
      if (CObjectCommon* r = attributes(0)) {
        DWORD count = 0;
        // Nothing is added when the count cannot be read or the gradient is already full.
        if (!r->GetGradientColorCount(vi_cnvso::kKindGradient, count) || count >= kMaxGradientColors) return true;
        r->AddGradientColor(vi_cnvso::kKindGradient);
        // SetColorNow takes no index, so this counts on the colour just added being the current
        // one; the two calls must stay together.
        r->SetColorNow(vi_cnvso::kKindGradient, qk_expr::ValueToCard32(a[1]));
      }
      return true;
    case pcObjectGetGradientColor:
    case pcObjectSetGradientColor: {
      CObjectCommon* r = attributes(0);
      const DWORD index = qk_expr::ValueToCard32(a[1]);
      // Gradient colours are reached by stepping, with index 0 as the first. Index 2 takes the
      // first colour and two steps. If the list ends earlier, at turns false, the getter returns 0
      // and the setter does nothing.
      bool at = r && r->GetFirstGradientColor(vi_cnvso::kKindGradient);
      for (DWORD i = 0; at && i < index; ++i) at = r->GetNextGradientColor(vi_cnvso::kKindGradient);
      if (code == pcObjectSetGradientColor) {
        if (at) r->SetColorNow(vi_cnvso::kKindGradient, qk_expr::ValueToCard32(a[2]));
        return true;
      }
      DWORD c = 0;
      if (at) r->GetColor(vi_cnvso::kKindGradient, c);
      OutCard(a[2], c, self);
      return true;
    }
    case pcObjectGetTextColor:
      OutCard(a[1], color(vi_cnvso::kKindText), self);
      return true;
    case pcObjectSetTextColor:
      setColor(vi_cnvso::kKindText, 1);
      return true;
    case pcObjectGetTBShadow:
      OutCard(a[1], color(vi_cnvso::kKindTopShadow), self);
      OutCard(a[2], color(vi_cnvso::kKindBottomShadow), self);
      return true;
    case pcObjectSetTBShadow:
      setColor(vi_cnvso::kKindTopShadow, 1);
      setColor(vi_cnvso::kKindBottomShadow, 2);
      return true;
    case pcObjectSetFont:
      if (auto* t = static_cast<vi_cnvso::CDrawText*>(of({vi_cnvso::kObjectText})))
        SetTextFont(t, Text(a[1], vgr::kFaceNameSize - 1), Text(a[2], kScriptNameHigh), qk_expr::ValueToInt16(a[3]),
                    qk_expr::ValueToInt16(a[4]), qk_expr::ValueToCard16(a[5]));
      return true;
    case pcObjectContextDefault:
      if (CObjectCommon* r = attributes(0)) {
        // Does for one handle what ClearSet does for a name, in the same order.
        r->ResetRuntimeState();
        r->Evaluate(this);
      }
      return true;
    case pcObjectGetSelectable:
    case pcObjectGetSelected: {
      CDrawObject* o = object(0);
      const DWORD bit = code == pcObjectGetSelectable ? vi_cnvso::kObjectSelectable : vi_cnvso::kObjectSelected;
      OutBool(a[1], o && (o->Flags & bit), self);
      return true;
    }
    case pcObjectSetSelectable: {
      CDrawObject* o = object(0);
      if (qk_expr::ValueToBoolean(a[1])) {
        // Turned on even for an unknown handle, and not turned off when an object stops being
        // selectable. From then on the instrument does its own hit tests for moves and clicks.
        HasSelectable = 1;
        if (o) o->Flags |= vi_cnvso::kObjectSelectable;
      } else if (o) {
        // Deselected while still selectable, because SelectObject ignores an object without that
        // flag and the selected mark would remain.
        if (o->Flags & vi_cnvso::kObjectSelected) SelectObject(o, false);
        o->Flags &= ~vi_cnvso::kObjectSelectable;
      }
      return true;
    }
    case pcObjectSetSelected:
      // SelectObject itself ignores null and objects that are not selectable.
      SelectObject(object(0), qk_expr::ValueToBoolean(a[1]));
      return true;
    case pcObjectGetMouseCursor: {
      CDrawObject* o = object(0);
      DWORD shape = 0;
      // Reverses kShapeCursors: code 5 is at index 3, so shape 3 is returned. A code outside the
      // table reads as shape 0.
      for (DWORD i = 0; o && i < CountOf(kShapeCursors); ++i)
        if (kShapeCursors[i] == o->MouseShape) shape = i;
      OutCard(a[1], shape, self);
      return true;
    }
    case pcObjectSetMouseCursor: {
      CDrawObject* o = object(0);
      const DWORD shape = qk_expr::ValueToCard16(a[1]);
      // Stores the cursor code and not the number given: shape 2 stores 4, which StockCursorOf
      // turns into the hand. Larger numbers are ignored.
      if (o && shape < CountOf(kShapeCursors)) o->MouseShape = kShapeCursors[shape];
      return true;
    }
    case pcTextGetParameters:
    case pcTextGetText:
    case pcTextGetPos: {
      auto* t = static_cast<vi_cnvso::CDrawText*>(of({vi_cnvso::kObjectText}));
      DWORD length = 0;
      const char* text = t ? t->GetText(length) : "";
      if (code != pcTextGetText) OutParams(a, 1, t ? t->Position : nullptr, 2, self);
      // The text is argument 1 when asked for alone, and argument 3 when the position comes before
      // it.
      if (code != pcTextGetPos) OutText(a[code == pcTextGetText ? 1 : 3], text, length, self);
      return true;
    }
    case pcTextSetParameters:
    case pcTextSetText:
    case pcTextSetPos:
      if (auto* t = static_cast<vi_cnvso::CDrawText*>(of({vi_cnvso::kObjectText}))) {
        if (code != pcTextSetPos) {
          vdstr::TDStringA* str = nullptr;
          // The value is converted into a temporary string whose characters are passed to SetText
          // before it is freed. A null string sets an empty text.
          qk_expr::ValueToDString(a[code == pcTextSetText ? 1 : 3], str);
          char* chars = nullptr;
          DWORD length = 0;
          if (str) utilkit::DStrCStr(str, chars, length);
          t->SetText(length, chars ? chars : "");
          if (str) rtbase::StorageFree(str);
        }
        // A call with a text alone carries no position, so the recalculation that SetParams does
        // for the other two is done here.
        if (code == pcTextSetText) {
          t->InvalidateBounds();
          t->CalcScreenCoords();
        } else {
          SetParams(t, t->Position, a, 1, 2);
        }
      }
      return true;
    case pcLineGetParameters: {
      auto* l = static_cast<vi_cnvso::CDrawLine*>(of({vi_cnvso::kObjectLine}));
      OutParams(a, 1, l ? l->Points : nullptr, 4, self);
      return true;
    }
    case pcLineSetParameters:
      if (auto* l = static_cast<vi_cnvso::CDrawLine*>(of({vi_cnvso::kObjectLine}))) SetParams(l, l->Points, a, 1, 4);
      return true;
    case pcPolyGetPointCount: {
      vi_cnvso::CDrawPolyline* p = poly();
      OutCard(a[1], p ? p->Count : 0, self);
      return true;
    }
    case pcPolySetPointCount:
      if (vi_cnvso::CDrawPolyline* p = poly()) {
        const DWORD count = qk_expr::ValueToCard32(a[1]);
        // The least number of points depends on the kind; a smaller count is ignored and the
        // points stay as they are.
        const DWORD least = p->Kind == vi_cnvso::kObjectPolygon ? kPolygonLeastPoints : kPolylineLeastPoints;
        if (count >= least && p->SetPointCount(count)) {
          p->InvalidateBounds();
          p->CalcScreenCoords();
        }
      }
      return true;
    case pcPolyAddPoint:
      if (vi_cnvso::CDrawPolyline* p = poly()) {
        // The array grows by one first, so Count - 1 is the new point. If it cannot grow, nothing
        // is written and the call still counts as done.
        if (!p->SetPointCount(p->Count + 1)) return true;
        p->Vertices[p->Count - 1].XY[0].Value = qk_expr::ValueToInt16(a[1]);
        p->Vertices[p->Count - 1].XY[1].Value = qk_expr::ValueToInt16(a[2]);
        p->InvalidateBounds();
        p->CalcScreenCoords();
      }
      return true;
    case pcPolyGetPoint: {
      vi_cnvso::CDrawPolyline* p = poly();
      const DWORD index = qk_expr::ValueToCard32(a[1]);
      // An index at or past Count gives 0, 0, the same as a missing object.
      OutParams(a, 2, p && index < p->Count ? p->Vertices[index].XY : nullptr, 2, self);
      return true;
    }
    case pcPolySetPoint: {
      vi_cnvso::CDrawPolyline* p = poly();
      const DWORD index = qk_expr::ValueToCard32(a[1]);
      if (p && index < p->Count) SetParams(p, p->Vertices[index].XY, a, 2, 2);
      return true;
    }
    case pcPolyMatrixClear:
      if (vi_cnvso::CDrawPolyline* p = poly()) {
        vi_cnvso::MatrixIdentity(&p->Matrix);
        // Switches the matrix off again. The bounds and screen values are not worked out here, so
        // the drawing keeps its transformed shape until something recalculates them.
        p->MatrixUsed = false;
      }
      return true;
    case pcPolyMatrixTranslate:
    case pcPolyMatrixScale:
    case pcPolyMatrixShear:
      if (vi_cnvso::CDrawPolyline* p = poly()) {
        // These steps change the stored matrix one after another without touching the drawing;
        // PolyMatrixRealize makes their combined effect visible. Their order matters, since a
        // shift after a scaling differs from a scaling after a shift.
        const float x = float(qk_expr::ValueToLongReal(a[1])), y = float(qk_expr::ValueToLongReal(a[2]));
        if (code == pcPolyMatrixTranslate) vi_cnvso::MatrixTranslate(&p->Matrix, x, y);
        if (code == pcPolyMatrixScale) vi_cnvso::MatrixScale(&p->Matrix, x, y);
        if (code == pcPolyMatrixShear) vi_cnvso::MatrixShear(&p->Matrix, x, y);
      }
      return true;
    case pcPolyMatrixRotate:
      if (vi_cnvso::CDrawPolyline* p = poly()) vi_cnvso::MatrixRotate(&p->Matrix, float(qk_expr::ValueToLongReal(a[1])));
      return true;
    case pcPolyMatrixRealize:
      if (vi_cnvso::CDrawPolyline* p = poly()) {
        const bool repaint = qk_expr::ValueToBoolean(a[1]);
        // Redrawn before the change to cover the old place and again after it for the new one.
        // Without the first call the old shape could be left on the screen.
        if (repaint) p->Redraw();
        p->MatrixUsed = true;
        p->InvalidateBounds();
        p->CalcScreenCoords();
        if (repaint) p->Redraw();
      }
      return true;
    case pcBoxGetParameters:
    case pcRoundboxGetParameters:
    case pcFrameGetParameters: {
      vi_cnvso::CDrawBox* b = code == pcBoxGetParameters     ? box(boxes)
                              : code == pcRoundboxGetParameters ? box({vi_cnvso::kObjectRoundBox})
                                                                : box({vi_cnvso::kObjectFrame});
      OutParams(a, 1, b ? b->Rect : nullptr, 4, self);
      // The radius or frame height follows the four rectangle values, as argument 5.
      if (code != pcBoxGetParameters) OutParams(a, 5, ExtraParam(b), 1, self);
      return true;
    }
    case pcBoxSetParameters:
    case pcRoundboxSetParameters:
    case pcFrameSetParameters: {
      vi_cnvso::CDrawBox* b = code == pcBoxSetParameters     ? box(boxes)
                              : code == pcRoundboxSetParameters ? box({vi_cnvso::kObjectRoundBox})
                                                                : box({vi_cnvso::kObjectFrame});
      if (!b) return true;
      // Set before SetParams so that its recalculation already sees the new value. ExtraParam is
      // not null here, because b was looked up as a rounded box or a frame.
      if (code != pcBoxSetParameters) ExtraParam(b)->Value = qk_expr::ValueToInt16(a[5]);
      SetParams(b, b->Rect, a, 1, 4);
      return true;
    }
    case pcRoundboxGetRadius:
    case pcFrameGetFrameHeight: {
      vi_cnvso::CDrawBox* b = box({code == pcRoundboxGetRadius ? vi_cnvso::kObjectRoundBox : vi_cnvso::kObjectFrame});
      // Reads 0 when the handle belongs to another kind, as ExtraParam passes the null on.
      OutParams(a, 1, ExtraParam(b), 1, self);
      return true;
    }
    case pcRoundboxSetRadius:
    case pcFrameSetFrameHeight:
      if (vi_cnvso::CDrawBox* b =
              box({code == pcRoundboxSetRadius ? vi_cnvso::kObjectRoundBox : vi_cnvso::kObjectFrame}))
        SetParams(b, ExtraParam(b), a, 1, 1);
      return true;
    case pcEllipseGetParameters:
    case pcEllipseGetCenter:
    case pcEllipseGetRadius: {
      vi_cnvso::CDrawEllipse* e = ellipse(ellipses);
      // Params holds the centre in entries 0 and 1 and the radii in 2 and 3, so the radius
      // procedure starts at 2 and takes two values.
      const DWORD first = code == pcEllipseGetRadius ? 2 : 0, count = code == pcEllipseGetParameters ? 4 : 2;
      OutParams(a, 1, e ? e->Params + first : nullptr, count, self);
      return true;
    }
    case pcEllipseSetParameters:
    case pcEllipseSetCenter:
    case pcEllipseSetRadius:
      if (vi_cnvso::CDrawEllipse* e = ellipse(ellipses)) {
        const DWORD first = code == pcEllipseSetRadius ? 2 : 0, count = code == pcEllipseSetParameters ? 4 : 2;
        SetParams(e, e->Params + first, a, 1, count);
      }
      return true;
    case pcRingGetParameters:
    case pcRingGetRadius: {
      auto* r = static_cast<vi_cnvso::CDrawRing*>(of({vi_cnvso::kObjectRing}));
      // With all parameters, arguments 1 to 4 are the centre and outer radii and 5 to 6 the inner
      // radii. For the radii alone first is 2, so 1 to 2 are the outer and 5 - 2 = 3 to 4 the
      // inner ones.
      const DWORD first = code == pcRingGetParameters ? 0 : 2;
      OutParams(a, 1, r ? r->Params + first : nullptr, 4 - first, self);
      OutParams(a, 5 - first, r ? r->Inner : nullptr, 2, self);
      return true;
    }
    case pcRingSetParameters:
    case pcRingSetRadius:
      if (auto* r = static_cast<vi_cnvso::CDrawRing*>(of({vi_cnvso::kObjectRing}))) {
        const DWORD first = code == pcRingSetParameters ? 0 : 2;
        // The inner radii go in first, because SetParams below finishes with the recalculation for
        // the whole ring.
        for (DWORD i = 0; i < 2; ++i) r->Inner[i].Value = qk_expr::ValueToInt16(a[5 - first + i]);
        SetParams(r, r->Params + first, a, 1, 4 - first);
      }
      return true;
    case pcArcPieGetParameters: {
      auto* e = static_cast<vi_cnvso::CDrawArc*>(of(arcs));
      // The centre and radii fill arguments 1 to 4, the two end vectors 5 to 8.
      OutParams(a, 1, e ? e->Params : nullptr, 4, self);
      OutParams(a, 5, e ? e->Ends : nullptr, 4, self);
      return true;
    }
    case pcArcPieSetParameters:
      if (auto* e = static_cast<vi_cnvso::CDrawArc*>(of(arcs))) {
        // The end vectors are stored before SetParams recalculates, as otherwise the bounds would
        // be those of the old ends.
        for (DWORD i = 0; i < 4; ++i) e->Ends[i].Value = qk_expr::ValueToInt16(a[5 + i]);
        SetParams(e, e->Params, a, 1, 4);
      }
      return true;
    case pcGroupGetParameters: {
      auto* g = static_cast<CDrawGroup*>(of({vi_cnvso::kObjectGroup}));
      OutParams(a, 1, g ? g->Origin : nullptr, 2, self);
      return true;
    }
    case pcGroupSetParameters:
      if (auto* g = static_cast<CDrawGroup*>(of({vi_cnvso::kObjectGroup}))) SetParams(g, g->Origin, a, 1, 2);
      return true;
    case pcObjectGetBitmapBgColor:
      OutCard(a[1], color(vi_cnvso::kKindBitmap), self);
      return true;
    case pcObjectSetBitmapBgColor:
      setColor(vi_cnvso::kKindBitmap, 1);
      return true;
    default:
      break;
  }
  // The bitmap fills: their outcome into the result.
  vi_cnvso::CBitmapFill* fill = code == pcInstrumentSetAlpha ? nullptr : bitmap();
  // Procedures below that report no outcome of their own keep this value, so they succeed whenever
  // the object has a bitmap fill.
  bool ok = fill != nullptr;
  switch (code) {
    case pcObjectSetBitmapData:
      if (fill) {
        vdstr::TDStringA* str = nullptr;
        qk_expr::ValueToDString(a[1], str);
        char* chars = nullptr;
        DWORD length = 0;
        if (str) utilkit::DStrCStr(str, chars, length);
        // An empty argument arrives as null characters with length 0.
        ok = fill->SetData(chars, length);
        if (str) rtbase::StorageFree(str);
      }
      break;
    case pcObjectSetBitmapFile:
      if (fill) {
        const std::string path = Text(a[1], kPathHigh);
        ok = fill->SetFile(DWORD(path.size()), path.c_str());
      }
      break;
    case pcObjectSetBitmapResource:
      if (fill) {
        const std::string path = Text(a[1], kPathHigh), type = Text(a[2], kProcedureNameHigh),
                          id = Text(a[4], kProcedureNameHigh);
        ok = fill->SetResource(DWORD(path.size()), path.c_str(), DWORD(type.size()), type.c_str(),
                               qk_expr::ValueToCard32(a[3]), DWORD(id.size()), id.c_str(), qk_expr::ValueToCard32(a[5]));
      }
      break;
    case pcObjectSetBitmapJustifyMode:
      if (fill) fill->SetJustifyMode(qk_expr::ValueToCard32(a[1]));
      break;
    case pcObjectSetBitmapStretchMode:
      // The short form stands for both factors at 1, no offset and mode 0.
      if (fill) fill->SetStretchMode(1.0f, 1.0f, 0.0f, 0.0f, 0);
      break;
    case pcObjectSetBitmapStretchModeWith:
      if (fill)
        fill->SetStretchMode(float(qk_expr::ValueToLongReal(a[1])), float(qk_expr::ValueToLongReal(a[2])),
                             float(qk_expr::ValueToLongReal(a[3])), float(qk_expr::ValueToLongReal(a[4])),
                             qk_expr::ValueToCard32(a[5]));
      break;
    case pcObjectSetBitmapTileMode:
      if (fill) fill->SetTileMode();
      break;
    case pcObjectSetBitmapTidySource:
      if (fill) fill->SetTidySource(qk_expr::ValueToBoolean(a[1]));
      break;
    case pcObjectSetBitmapTidyBitmap:
      if (fill) fill->SetTidyBitmap(qk_expr::ValueToBoolean(a[1]));
      break;
    case pcInstrumentSetAlpha: {
      const double alpha = qk_expr::ValueToLongReal(a[0]);
      // The one procedure here without an object: fill is null, so ok comes from SetAlpha alone
      // and no bounds are touched below.
      ok = SetAlpha(AlphaOfFraction(alpha));
      break;
    }
    default:
      return false;
  }
  // A refused bitmap leaves the bounds as they are.
  if (ok && fill) {
    if (CDrawObject* o = object(0)) o->InvalidateBounds();
  }
  outcome(ok);
  return true;
}

// Maps 0 to 1 onto 0 to kOpaqueAlpha, dropping the fraction. Values outside are clamped. NaN fails
// both range comparisons and is caught by comparing it with itself, as converting it to an integer
// is undefined.
DWORD AlphaOfFraction(double fraction) {
  if (fraction > 1.0) return kOpaqueAlpha;
  if (fraction < 0.0 || fraction != fraction) return 0;
  return DWORD(fraction * double(kOpaqueAlpha));
}

void SetTextFont(vi_cnvso::CDrawText* text, const std::string& family, const std::string& script, INT dpi, INT size,
                 DWORD style) {
  // A resolution out of range is treated like 0 and means that of the screen.
  if (dpi < 1 || dpi > kMaxFontDpi) dpi = 0;
  if (dpi == 0) {
    w32::HDC display = w32::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    // Falls back to the known screen resolution when no display context can be had. The context is
    // ours and is deleted after the query.
    dpi = display ? w32::GetDeviceCaps(display, w32::LOGPIXELSY) : vcore::ScreenResolution;
    if (display) w32::DeleteDC(display);
  }
  vgr::TFontInfoEx info;
  // Converts points to pixels: 12 points at 96 dpi with 72 points to the inch is 16, stored as
  // -16. A negative height follows the Windows convention for the height of the characters without
  // internal leading.
  info.Height = -vgr::MulDiv(size, dpi, kPointsPerInch);
  info.Width = info.Escapement = info.Orientation = 0;
  // Bold italic sets both this and the italic flag below; an unknown style sets neither and gives
  // the normal font.
  const bool bold = style == kFontStyleBold || style == kFontStyleBoldItalic;
  info.Weight = bold ? vgr::fwBold : vgr::fwNormal;
  info.Italic = style == kFontStyleItalic || style == kFontStyleBoldItalic;
  info.Underline = info.StrikeOut = 0;
  info.CharSet = vgr::csDefault;
  if (!script.empty()) {
    const std::uint8_t charSet = vgr::GetCharSetFromName(script.c_str());
    // The character set is turned back into a name and taken if that matches the script, ignoring
    // case. A script that is not recognised therefore keeps the default set instead of a wrong
    // one.
    const char* known = vgr::GetCharSetName(charSet);
    if (known && strcasecmp(known, script.c_str()) == 0) info.CharSet = charSet;
  }
  info.OutPrecision = kFontOutPrecision;
  info.ClipPrecision = 0;
  info.Quality = kFontQuality;
  info.PitchAndFamily = 0;
  // The family name is cut to what the fixed field can hold with its terminator.
  rtbase::StrAssign(vgr::kFaceNameSize - 1, info.FaceName, DWORD(family.size()), family.c_str());
  text->SetFont(vgr::GetFontEx2(info, dpi));
  // The size of a text depends on its font, so the bounds and screen values are renewed after the
  // change.
  text->InvalidateBounds();
  text->CalcScreenCoords();
}

}  // namespace vi_cnvs
