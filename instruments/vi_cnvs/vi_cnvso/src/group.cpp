// Groups: members relative to the origin, bounds from the members, the
// origin handle, evaluation and clones; selection sets of references.
#include "vi_cnvso/group.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qk/cp1250.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/complex_fill.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vgr.h"
#include "views/vstream.h"

namespace vi_cnvso {

namespace {
// The statement's word, its end, and the blanks its members are indented by.
constexpr char kGroupKeyword[] = "group";
constexpr char kGroupEnd[] = "end;";
constexpr INT kMemberIndent = 2;
}  // namespace

namespace {

const char* const kGroupHandleCaption = "Pozice skupiny objektů"_cz;
// The group frame: red on white in the stock pattern 9, its letter, and
// the arms of the origin's cross.
constexpr vgr::TColor kFrameColor = 255;
constexpr vgr::TColor kFrameBack = 0xFFFFFF;
constexpr std::uint32_t kFramePattern = 9;
const char* const kFrameLetter = "G";
constexpr INT kCrossArm = 2;

// The origin rows of the inspector.
struct TOriginRow {
  DWORD Id;
  const char* Caption;
  const char* Hint;
};
// Row i describes Origin[i], x first, because DescribeProperties walks both with one index.
const TOriginRow kOriginRows[] = {
    {kRowX, "Počátek x"_cz, "X-ová souřadnice počátku souřadnicové soustavy"_cz},
    {kRowY, "Počátek y"_cz, "Y-ová souřadnice počátku souřadnicové soustavy"_cz},
};

// Calls f on every member, in order; f may not unlink members.
template <typename F>
void EachMember(vlist::CBList& members, F f) {
  for (vlist::CBListElem* e = members.first; e; e = e->next) f(static_cast<CDrawObject*>(e));
}

// Grows r (a point when empty) to hold s.
void Unite(vcore::TRect& r, const vcore::TRect& s) {
  // The edges are worked out in 64 bits, as x + w may pass the 32-bit range. An empty r still
  // counts as a point: {0, 0, 0, 0} with {10, 5, 20, 10} gives {0, 0, 30, 15}.
  const std::int64_t left = std::min<std::int64_t>(r.x, s.x);
  const std::int64_t top = std::min<std::int64_t>(r.y, s.y);
  const std::int64_t right = std::max<std::int64_t>(std::int64_t(r.x) + r.w, std::int64_t(s.x) + s.w);
  const std::int64_t bottom = std::max<std::int64_t>(std::int64_t(r.y) + r.h, std::int64_t(s.y) + s.h);
  r = {std::int32_t(left), std::int32_t(top), std::int32_t(right - left), std::int32_t(bottom - top)};
}

}  // namespace

CDrawGroup::CDrawGroup() {
  Kind = kObjectGroup;
  Style = 0;
  Flags |= kObjectNeverSelectable;
}

// The group owns its members and disposes of them here, each one unlinked and detached from its
// parent first. The base part is finished last.
void CDrawGroup::Done() {
  ReleaseCoordParam(Origin[0]);
  ReleaseCoordParam(Origin[1]);
  while (Members.first) {
    auto* member = static_cast<CDrawObject*>(Members.first);
    // Remove works on the list's current element, so the member has to be located first.
    Members.Locate(member);
    Members.Remove();
    member->Parent = nullptr;
    DisposeDrawObject(member);
  }
  CDrawObject::Done();
}

void CDrawGroup::ShowGroupFrame(bool on) {
  CDrawObject::ShowGroupFrame(on);
  EachMember(Members, [&](CDrawObject* m) { m->ShowGroupFrame(on); });
}

// Moves the whole group, since members are held relative to the origin. Only the values change
// here; the screen position follows with the next CalcScreenCoords.
void CDrawGroup::SetOrigin(const TDrawPoint& p) {
  Origin[0].Value = p.x;
  Origin[1].Value = p.y;
  InvalidateBounds();
}

// Bounds are worked out on demand: changes mark them stale and the first reader pays for the
// calculation.
void CDrawGroup::GetBounds(vcore::TRect& r) {
  if (Flags & kObjectBoundsStale) CalcBounds();
  r = Bounds;
}

// Does nothing unless the stale flag is set, so code that wants a new calculation has to set the
// flag first, as SetScreenOrigin does.
void CDrawGroup::CalcBounds() {
  if (!(Flags & kObjectBoundsStale)) return;
  // The union starts from a point at the origin, so the origin always lies within the bounds. One
  // member at {10, 10, 20, 20} in a group with screen origin 100, 50 gives {100, 50, 30, 30}.
  vcore::TRect r;
  EachMember(Members, [&](CDrawObject* m) {
    vcore::TRect s;
    m->GetPaintBounds(s);
    Unite(r, s);
  });
  // The members' rectangles are relative to the group; adding the screen origin brings the union
  // into the coordinates the group itself is placed in.
  r.x += Origin[0].Screen;
  r.y += Origin[1].Screen;
  Bounds = r;
  Flags &= ~kObjectBoundsStale;
}

void CDrawGroup::Paint(DWORD mode) {
  if (!(mode & kPaintShown) || (mode & kPaintSkip)) return;
  const INT ox = Origin[0].Screen, oy = Origin[1].Screen;
  const bool running = OwnerRunning();
  // Members draw in their own relative coordinates, so the device origin moves to the group's for
  // the loop. The opposite offset afterwards must match it, or all later drawing would be
  // displaced. Nested groups add up their offsets this way.
  vgr::OffsetDeviceOrigin(ox, oy);
  EachMember(Members, [&](CDrawObject* m) {
    if (!(m->Flags & kObjectShown)) return;
    m->SelectColorSet(running);
    m->Paint(mode);
  });
  vgr::OffsetDeviceOrigin(-ox, -oy);
  if (!(Flags & kObjectGroupFrame)) return;
  // The frame comes after the offset is undone, because the bounds already include the origin.
  vcore::TRect b;
  GetBounds(b);
  // The frame and the cross change the write mode, which is put back at the end.
  const std::uint32_t previous = vgr::GetGCWriteMode();
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(false);
  vgr::SetGCPaperColor(kFrameBack);
  vgr::SetGCPaperFColor(kFrameColor);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(kFramePattern));
  // Four strips one pixel thick. The upright ones begin a row lower and are h - 2 high, so the
  // corners aren't painted twice: with h = 10 they cover rows 1 to 8.
  vgr::Rectangle(b.x, b.y, b.w, 1);
  vgr::Rectangle(b.x, b.y + b.h - 1, b.w, 1);
  vgr::Rectangle(b.x, b.y + 1, 1, b.h - 2);
  vgr::Rectangle(b.x + b.w - 1, b.y + 1, 1, b.h - 2);
  vgr::SetGCFont(vgr::CaptionFont());
  vgr::SetGCTextColor(kFrameColor);
  // The letter is set against the right edge by subtracting its own width and one pixel for the
  // frame.
  vgr::OutTextXY2(b.x + b.w - vgr::GetTextW2(vgr::CaptionFont(), 1, kFrameLetter) - 1, b.y, 1, kFrameLetter);
  // The cross marks the origin in XOR mode, so it shows on whatever the members have painted
  // there.
  vgr::SetGCWriteMode(vgr::wmXor);
  vgr::SetGCInkColor(kFrameBack);
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkWidth(0);
  vgr::Line(ox - kCrossArm, oy, ox + kCrossArm, oy);
  vgr::Line(ox, oy - kCrossArm, ox, oy + kCrossArm);
  vgr::SetGCWriteMode(previous);
}

void CDrawGroup::DrawDragOutline() {
  vcore::TRect b;
  GetBounds(b);
  // The box uses the group's bounds and is drawn before the offset; the members' outlines need the
  // offset.
  DrawXorOutline([&] { vgr::Box(b.x, b.y, b.w, b.h); });
  const INT ox = Origin[0].Screen, oy = Origin[1].Screen;
  vgr::OffsetDeviceOrigin(ox, oy);
  EachMember(Members, [](CDrawObject* m) { m->DrawDragOutline(); });
  vgr::OffsetDeviceOrigin(-ox, -oy);
}

// A group has a single handle, at its origin. It is a circle while CDrawSelection::DrawHandles has
// the circle flag set, otherwise a square.
void CDrawGroup::DrawHandles() {
  SetInvertMode(true);
  if (Flags & kObjectHandleCircle)
    vgr::Circle(Origin[0].Screen, Origin[1].Screen, 2);
  else
    DrawHandleSquare(Origin[0].Screen, Origin[1].Screen);
  SetInvertMode(false);
}

// The early return assumes that the members already have the group's zoom. InsertMember and
// ReadStream keep that true by setting it on every member they take in.
void CDrawGroup::SetZoom(float zoomX, float zoomY) {
  if (zoomX == ZoomX && zoomY == ZoomY) return;
  EachMember(Members, [&](CDrawObject* m) { m->SetZoom(zoomX, zoomY); });
  CDrawObject::SetZoom(zoomX, zoomY);
}

// Sets the origin's screen position, zoomed or one to one, and rebuilds the bounds around it. The
// members' screen coordinates aren't touched; they must be current already. The flag is set by
// hand because CalcBounds would otherwise return at once.
void CDrawGroup::SetScreenOrigin(bool zoomed) {
  Origin[0].Screen = zoomed ? ZoomValue(Origin[0].Value, ZoomX) : Origin[0].Value;
  Origin[1].Screen = zoomed ? ZoomValue(Origin[1].Value, ZoomY) : Origin[1].Value;
  Flags |= kObjectBoundsStale;
  CalcBounds();
}

void CDrawGroup::ResetScreenCoords() { SetScreenOrigin(false); }
void CDrawGroup::CalcScreenCoords() { SetScreenOrigin(true); }

void CDrawGroup::Scale(float factorX, float factorY) {
  EachMember(Members, [&](CDrawObject* m) { m->Scale(factorX, factorY); });
  CDrawObject::Scale(factorX, factorY);
}

void CDrawGroup::Transform(DWORD kind, INT centreX, INT centreY) {
  // Members need the centre relative to the group: centre 50 with origin 20 reaches them as 30.
  // This comes before the base call, while Origin still holds the position the members relate to.
  EachMember(Members, [&](CDrawObject* m) { m->Transform(kind, centreX - Origin[0].Value, centreY - Origin[1].Value); });
  CDrawObject::Transform(kind, centreX, centreY);
  CalcScreenCoords();
}

void CDrawGroup::SetOwner(vi_cnvs::CDrawHost* owner) {
  CDrawObject::SetOwner(owner);
  EachMember(Members, [&](CDrawObject* m) { m->SetOwner(owner); });
}

// Moves the origin under members that stay in place. If it goes from 10 to 15, a member at 7 is
// moved to 2 and remains at 17 in absolute terms. Other handles are ignored.
void CDrawGroup::MoveHandle(const TDrawPoint& p) {
  if (GrabbedHandle != kHandleStart) return;
  const INT dx = p.x - Origin[0].Value;
  const INT dy = p.y - Origin[1].Value;
  Origin[0].Value = p.x;
  Origin[1].Value = p.y;
  EachMember(Members, [&](CDrawObject* m) {
    m->MoveBy(-dx, -dy);
    m->CalcScreenCoords();
  });
  InvalidateBounds();
}

// Unlike MoveHandle this carries the members along: they are relative, so shifting the origin is
// enough.
void CDrawGroup::MoveBy(INT dx, INT dy) {
  Origin[0].Value += dx;
  Origin[1].Value += dy;
  InvalidateBounds();
}

// A point anywhere in the painted bounds counts, even between members, with kHitTolerance added
// around them. Right and bottom edges are exclusive and summed in 64 bits.
bool CDrawGroup::HitTest(INT x, INT y) {
  vcore::TRect r;
  GetPaintBounds(r);
  InflateRect(r, kHitTolerance);
  return x >= r.x && y >= r.y && std::int64_t(x) < std::int64_t(r.x) + r.w && std::int64_t(y) < std::int64_t(r.y) + r.h;
}

// Compares screen positions, inclusive of the tolerance. A hit records the handle that MoveHandle,
// GetHandlePoint and GetStatusText go by; a miss leaves the earlier one in place.
bool CDrawGroup::HitHandle(INT x, INT y) {
  if (std::llabs(std::int64_t(x) - Origin[0].Screen) > kHitTolerance ||
      std::llabs(std::int64_t(y) - Origin[1].Screen) > kHitTolerance)
    return false;
  GrabbedHandle = kHandleStart;
  return true;
}

// Gives the unzoomed position, and GetHandleScreenPoint the zoomed one. Both give a zero point
// when the origin isn't the grabbed handle.
void CDrawGroup::GetHandlePoint(TDrawPoint& p) {
  p = GrabbedHandle == kHandleStart ? TDrawPoint{Origin[0].Value, Origin[1].Value} : TDrawPoint{};
}

void CDrawGroup::GetHandleScreenPoint(TDrawPoint& p) {
  p = GrabbedHandle == kHandleStart ? TDrawPoint{Origin[0].Screen, Origin[1].Screen} : TDrawPoint{};
}

// Links the origin handle to the two rows that DescribeProperties lists and SetProperty accepts.
bool CDrawGroup::GetHandleProperties(INT& idX, INT& idY, DWORD high, char* caption) {
  if (GrabbedHandle != kHandleStart) return CDrawObject::GetHandleProperties(idX, idY, high, caption);
  idX = INT(kRowX);
  idY = INT(kRowY);
  rtbase::StrAssign(high, caption, DWORD(std::strlen(kGroupHandleCaption)), kGroupHandleCaption);
  return true;
}

// With the origin grabbed, the distance from the point kept by SaveDragStart is added: a start of
// 10 and an origin of 25 show dx=15. For any other handle the text stays empty.
void CDrawGroup::GetStatusText(DWORD high, char* text) {
  text[0] = '\0';
  char buf[96];
  if (GrabbedHandle == kNoHandle)
    std::snprintf(buf, sizeof buf, "x=%d y=%d", int(Origin[0].Value), int(Origin[1].Value));
  else if (GrabbedHandle == kHandleStart)
    std::snprintf(buf, sizeof buf, "x=%d y=%d ( dx=%d dy=%d )", int(Origin[0].Value), int(Origin[1].Value),
                  int(Origin[0].Value - DragStartX), int(Origin[1].Value - DragStartY));
  else
    return;
  rtbase::StrAssign(high, text, DWORD(std::strlen(buf)), buf);
}

// Needs an owner with expressions. Each call stands left of its ||, so the origin and all members
// are evaluated even when something has already changed.
bool CDrawGroup::Evaluate(bool force) {
  if (!Owner || !Owner->Expressions) return false;
  bool changed = CDrawObject::Evaluate(force);
  changed = EvaluatePointParams(Origin, Owner->Expressions, force) || changed;
  EachMember(Members, [&](CDrawObject* m) { changed = m->Evaluate(force) || changed; });
  // A new value may move the origin or a member, so the screen origin and the bounds are rebuilt
  // before the caller repaints.
  if (changed) {
    InvalidateBounds();
    CalcScreenCoords();
  }
  return changed;
}

void CDrawGroup::SaveDragStart() {
  DragStartX = Origin[0].Value;
  DragStartY = Origin[1].Value;
}

CDrawObject* CDrawGroup::Clone() {
  auto* clone = static_cast<CDrawGroup*>(CDrawObject::Clone());
  if (!clone) return nullptr;
  // Members go in before the origin is copied. Adding a member subtracts the clone's origin from
  // its position, so a clone that already had its origin would shift members that are relative to
  // begin with.
  EachMember(Members, [&](CDrawObject* m) { clone->AddMember(m->Clone()); });
  CopyCoordParam(clone->Origin[0], Origin[0]);
  CopyCoordParam(clone->Origin[1], Origin[1]);
  clone->AnchorX = AnchorX;
  clone->AnchorY = AnchorY;
  clone->GrabbedHandle = GrabbedHandle;
  // The copied origin and the added members both affect the bounds, so they are worked out once
  // everything is in place.
  clone->CalcScreenCoords();
  return clone;
}

void CDrawGroup::SetBindExpressions(bool on) {
  CDrawObject::SetBindExpressions(on);
  EachMember(Members, [&](CDrawObject* m) { m->SetBindExpressions(on); });
}

// Stops at the first failure: the group's own expressions first, then the members', then the two
// origin parameters.
bool CDrawGroup::CheckExpressions(DWORD context) {
  if (!CDrawObject::CheckExpressions(context)) return false;
  for (vlist::CBListElem* e = Members.first; e; e = e->next)
    if (!static_cast<CDrawObject*>(e)->CheckExpressions(context)) return false;
  return CheckParamExpressions(Origin, 2, context);
}

void CDrawGroup::DescribeProperties(DWORD level, CPropertyRowSink* sink) {
  if (!sink) return;
  if (level == kLevelTop) {
    DescribeCommonRows(sink, 1);
    DescribeGeometryHeader(sink);
  } else if (level == kLevelGeometry) {
    for (DWORD i = 0; i < 2; ++i) DescribeParamRow(sink, kOriginRows[i].Id, Origin[i], kOriginRows[i].Caption, kOriginRows[i].Hint);
  }
}

// The common rows go to the base class. The index rowId - kRowX relies on kRowY following kRowX
// directly. True means that the row belongs to the group, even if the value was null or of another
// kind and nothing was stored.
bool CDrawGroup::SetProperty(DWORD rowId, TPropertyValue* value) {
  if (CDrawObject::SetProperty(rowId, value)) return true;
  if (rowId != kRowX && rowId != kRowY) return false;
  if (value && value->Kind == kValueParam) StoreParamRow(this, Origin[rowId - kRowX], value);
  return true;
}

// --- Members ---------------------------------------------------------------------------------------

void CDrawGroup::InsertMember(CDrawObject* object, CDrawObject* before) {
  // Null, the group itself and an object that is already a member are ignored, so the list holds
  // no duplicates.
  if (!object || object == this || HasMember(object)) return;
  object->Parent = nullptr;
  TDrawPoint p;
  object->GetOrigin(p);
  // The caller passes an object positioned in the group's surroundings. With the origin at 100, an
  // object at 130 is stored at 30 and so doesn't move on screen.
  p.x -= Origin[0].Value;
  p.y -= Origin[1].Value;
  object->SetOrigin(p);
  // The object takes over the group's zoom before its screen coordinates are worked out, as the
  // bounds below are built from them.
  object->SetZoom(ZoomX, ZoomY);
  object->CalcScreenCoords();
  // HasMember does more than test: it makes `before` the current element, and that is where Insert
  // puts the object.
  if (before && HasMember(before))
    Members.Insert(object);  // before the current element, `before`
  else
    Members.Append(object);
  object->Parent = this;
  InvalidateBounds();
  Flags &= ~kObjectBoundsStale;
  vcore::TRect s;
  object->GetPaintBounds(s);
  s.x += Origin[0].Screen;
  s.y += Origin[1].Screen;
  // The first member starts the bounds from a point at the origin, the same rule as in CalcBounds.
  if (Members.count == 1) Bounds = {Origin[0].Screen, Origin[1].Screen, 0, 0};
  Unite(Bounds, s);
}

// Hands the object back to the caller, who then owns it; it is not disposed of here.
void CDrawGroup::RemoveMember(CDrawObject* object) {
  if (!HasMember(object)) return;
  TDrawPoint p;
  object->GetOrigin(p);
  // The absolute position is taken while the object still has its parent, and is stored once the
  // parent is cleared, so the object stays where it was.
  object->ToAbsolute(p);
  Members.Remove();  // the current element is the object
  object->Parent = nullptr;
  object->SetOrigin(p);
  object->CalcScreenCoords();
  InvalidateBounds();
  CalcScreenCoords();
}

// Also moves the list's current element to the object. InsertMember and RemoveMember depend on
// that, and a call in the middle of a GetFirstMember and GetNextMember walk would disturb it.
bool CDrawGroup::HasMember(CDrawObject* object) { return object && Members.Locate(object); }

// Unlike HasMember this also looks inside nested groups at any depth, and it leaves the current
// element alone.
bool CDrawGroup::Contains(const CDrawObject* object) const {
  if (!object) return false;
  for (vlist::CBListElem* e = Members.first; e; e = e->next) {
    const auto* m = static_cast<const CDrawObject*>(e);
    if (m == object) return true;
    if (m->Kind == kObjectGroup && static_cast<const CDrawGroup*>(m)->Contains(object)) return true;
  }
  return false;
}

// The walk's position is the list's current element, so one group can't serve two such walks at
// once. At the end the object is null and the result false.
bool CDrawGroup::GetFirstMember(CDrawObject*& object) {
  vlist::CBListElem* e = nullptr;
  const bool ok = Members.GetFirst(e);
  object = ok ? static_cast<CDrawObject*>(e) : nullptr;
  return ok;
}

bool CDrawGroup::GetNextMember(CDrawObject*& object) {
  vlist::CBListElem* e = nullptr;
  const bool ok = Members.GetNext(e);
  object = ok ? static_cast<CDrawObject*>(e) : nullptr;
  return ok;
}

// --- Selection sets --------------------------------------------------------------------------------

void CDrawSelection::Done() {
  // A selection owns its references but not the objects they point to, so the objects outlive it.
  References.DisposeList();
  CDrawObject::Done();
}

// Turns the outcome of a cursor move into an object. Cursor is read only if the move succeeded;
// otherwise the object is null.
bool CDrawSelection::Step(bool ok, CDrawObject*& object) {
  object = ok ? static_cast<CDrawReference*>(Cursor)->Object : nullptr;
  return ok;
}

namespace {

template <typename F>
void EachReferenced(vlist::CBList& refs, F f) {
  for (vlist::CBListElem* e = refs.first; e; e = e->next) f(static_cast<CDrawReference*>(e)->Object);
}

}  // namespace

// Each object is painted with the selection's flags in place of its own, which are put back
// afterwards. Flag changes made by the object's Paint are therefore dropped.
void CDrawSelection::Paint(DWORD mode) {
  EachReferenced(References, [&](CDrawObject* m) {
    const DWORD flags = m->Flags;
    m->Flags = Flags;
    m->Paint(mode);
    m->Flags = flags;
  });
}

void CDrawSelection::DrawDragOutline() {
  EachReferenced(References, [&](CDrawObject* m) {
    const DWORD flags = m->Flags;
    m->Flags = Flags;
    m->DrawDragOutline();
    m->Flags = flags;
  });
}

// Draws the handles of every object as circles, then squares at the four corners of the common
// bounds, which tells the two sorts apart. Here the flag is added to the object's own flags, not
// put in their place.
void CDrawSelection::DrawHandles() {
  EachReferenced(References, [](CDrawObject* m) {
    const DWORD flags = m->Flags;
    m->Flags |= kObjectHandleCircle;
    m->DrawHandles();
    m->Flags = flags;
  });
  vcore::TRect b;
  GetBounds(b);
  // The last pixel inside the bounds: x = 10 with w = 5 gives 14. The sum is 64 bits wide and
  // clamped.
  const INT right = Clamp32(std::int64_t(b.x) + b.w - 1);
  const INT bottom = Clamp32(std::int64_t(b.y) + b.h - 1);
  SetInvertMode(true);
  DrawHandleSquare(b.x, b.y);
  DrawHandleSquare(right, b.y);
  DrawHandleSquare(b.x, bottom);
  DrawHandleSquare(right, bottom);
  SetInvertMode(false);
}

// Always recalculates, without the stale test a group makes. An empty selection gets an empty
// rectangle.
void CDrawSelection::CalcBounds() {
  Flags &= ~kObjectBoundsStale;
  if (!References.first) {
    Bounds = {};
    return;
  }
  bool first = true;
  EachReferenced(References, [&](CDrawObject* m) {
    m->CalcBounds();
    vcore::TRect s;
    m->GetPaintBounds(s);
    // The first object's rectangle is taken as it is. Uniting it with an empty rectangle would
    // pull the point 0, 0 into the bounds.
    if (first)
      Bounds = s;
    else
      Unite(Bounds, s);
    first = false;
  });
  // The margin keeps the corner handles a little away from the objects.
  InflateRect(Bounds, kHitTolerance);
}

void CDrawSelection::SetZoom(float zoomX, float zoomY) {
  if (zoomX == ZoomX && zoomY == ZoomY) return;
  EachReferenced(References, [&](CDrawObject* m) { m->SetZoom(zoomX, zoomY); });
  CDrawObject::SetZoom(zoomX, zoomY);
}

void CDrawSelection::ResetScreenCoords() {
  EachReferenced(References, [](CDrawObject* m) { m->ResetScreenCoords(); });
  CalcBounds();
}

// The objects go first, since the bounds are made from their new screen positions.
void CDrawSelection::CalcScreenCoords() {
  EachReferenced(References, [](CDrawObject* m) { m->CalcScreenCoords(); });
  CalcBounds();
}

void CDrawSelection::Scale(float factorX, float factorY) {
  EachReferenced(References, [&](CDrawObject* m) { m->Scale(factorX, factorY); });
  CDrawObject::Scale(factorX, factorY);
}

// Selected objects may sit in different groups, so each gets the centre in its own coordinates. c
// is made anew for every object because ToRelative changes it.
void CDrawSelection::Transform(DWORD kind, INT centreX, INT centreY) {
  EachReferenced(References, [&](CDrawObject* m) {
    TDrawPoint c{centreX, centreY};
    m->ToRelative(c);
    m->Transform(kind, c.x, c.y);
  });
  CDrawObject::Transform(kind, centreX, centreY);
  CalcScreenCoords();
}

// The selection has no position of its own; the shift goes to each object.
void CDrawSelection::MoveBy(INT dx, INT dy) {
  EachReferenced(References, [&](CDrawObject* m) { m->MoveBy(dx, dy); });
}

bool CDrawSelection::HitTest(INT x, INT y) {
  for (vlist::CBListElem* e = References.first; e; e = e->next)
    if (static_cast<CDrawReference*>(e)->Object->HitTest(x, y)) return true;
  return false;
}

// Clones the objects as well as the references. The clone only refers to the new objects, so the
// caller has to take them over, for example through CollectMembers; Done won't free them. An
// object that can't be cloned is left out.
CDrawObject* CDrawSelection::Clone() {
  auto* clone = static_cast<CDrawSelection*>(CDrawObject::Clone());
  if (!clone) return nullptr;
  EachReferenced(References, [&](CDrawObject* m) {
    CDrawObject* c = m->Clone();
    if (!c) return;
    clone->AddMember(c);
    c->SetZoom(ZoomX, ZoomY);
    c->CalcScreenCoords();
  });
  clone->CalcScreenCoords();
  return clone;
}

// The objects themselves are linked into the list, through the same links that a group's member
// list uses, so they must not be in another list at the time. Locate keeps an object from being
// linked twice.
void CDrawSelection::CollectMembers(vlist::CBList& list) {
  EachReferenced(References, [&](CDrawObject* m) {
    if (!list.Locate(m)) list.Append(m);
  });
}

// Selecting an object twice has no effect. The object isn't reparented or moved; only a reference
// to it is made.
void CDrawSelection::AddMember(CDrawObject* object) {
  if (!object || HasMember(object)) return;
  auto* ref = utilkit::StorageNew<CDrawReference>();
  ref->Object = object;
  References.Append(ref);
}

// HasMember walks the references without touching the list's current element, so the place of
// insertion is still the caller's.
void CDrawSelection::InsertMember(CDrawObject* object) {
  if (!object || HasMember(object)) return;
  auto* ref = utilkit::StorageNew<CDrawReference>();
  ref->Object = object;
  References.Insert(ref);  // before the current reference, or at the end
}

bool CDrawSelection::HasMember(const CDrawObject* object) const {
  for (vlist::CBListElem* e = References.first; e; e = e->next)
    if (static_cast<CDrawReference*>(e)->Object == object) return true;
  return false;
}

// Drops the reference and leaves the object alone. An object that isn't selected is ignored.
void CDrawSelection::RemoveMember(CDrawObject* object) {
  for (vlist::CBListElem* e = References.first; e; e = e->next) {
    if (static_cast<CDrawReference*>(e)->Object != object) continue;
    References.Locate(e);
    References.Remove();
    rtbase::StorageFree(e);
    // The walk has to end here, as e has been freed and its link can't be followed.
    return;
  }
}

// Sets or clears the bits on the objects themselves; the selection's own flags stay as they are.
void CDrawSelection::SetMemberFlag(bool on, DWORD bits) {
  for (vlist::CBListElem* e = References.first; e; e = e->next) {
    CDrawObject* o = static_cast<CDrawReference*>(e)->Object;
    o->Flags = on ? (o->Flags | bits) : (o->Flags & ~bits);
  }
}

// --- The stream ----------------------------------------------------------------------------------

namespace {

// Groups being read, innermost last; a nesting beyond kMaxGroupDepth fails.
thread_local DWORD gReadDepth = 0;
// Counting in the constructor and destructor keeps the depth right on every return path of
// ReadStream, failures included.
struct TDepth {
  TDepth() { ++gReadDepth; }
  ~TDepth() { --gReadDepth; }
};
// A kind code: the group's end mark may be the last 4 bytes of a record
// that nothing follows.
constexpr DWORD kMemberMinimum = 4;

}  // namespace

bool CDrawGroup::ReadSource(DWORD high, char* err) {
  // The source form is the name block, "x, y;" for the origin, then the members as a drawing
  // section read into this group.
  if (!Owner || !ReadNameBlock(high, err)) return false;
  if (!ReadCoordParam(high, err, Origin[0]) || !ReadParamComma(high, err) || !ReadCoordParam(high, err, Origin[1]) ||
      !Owner->ReadSemicolon(high, err))
    return false;
  // The members come relative to the origin, as the list holds them.
  CalcScreenCoords();
  if (!Owner->ReadDrawingSection(high, err, this)) return false;
  // The members arrived after the first calculation, so the bounds are built again around them.
  InvalidateBounds();
  CalcScreenCoords();
  return true;
}

// Writes the form ReadSource takes in: a head line with name and origin, the indented members,
// then "end;".
void CDrawGroup::WriteSource(DWORD high, char* line, CObjectCommon*) {
  if (!Owner) return;
  WriteObjectKeyword(high, line, kGroupKeyword, kLookOutline);
  WriteNameBlock(high, line);
  WriteCoordParam(high, line, Origin[0]);
  AppendText(high, line, ", ");
  WriteCoordParam(high, line, Origin[1]);
  AppendText(high, line, ";");
  Owner->WriteIndentedLine(high, line);
  Owner->AdjustIndent(kMemberIndent);
  Owner->WriteDrawingObjects(Members);
  // Takes back exactly the indent added above, so that "end;" lines up with the head.
  Owner->AdjustIndent(-kMemberIndent);
  Owner->WriteIndentedLine(high, kGroupEnd);
}

// The record is the common part, two origin coordinates, the members' records and an end mark. No
// count is stored; the reader goes on until the mark.
bool CDrawGroup::WriteStream(vstream::CStream& stream) {
  if (!CDrawObject::WriteStream(stream) || !WriteCoordRecords(stream, Origin, 2)) return false;
  for (vlist::CBListElem* e = Members.first; e; e = e->next)
    if (!static_cast<CDrawObject*>(e)->WriteStream(stream)) return false;
  // The mark stands where the next member's kind code would be, so no object kind may have this
  // value.
  stream.WrCard32(kGroupEndMark);
  return stream.IOresult() == 0;
}

bool CDrawGroup::ReadStream(vstream::CStream& stream, DWORD version) {
  // Counts this level before anything is read. A member group comes back here through its own
  // ReadStream, so the limit bounds the recursion.
  const TDepth depth;
  if (gReadDepth > kMaxGroupDepth) return false;
  if (!CDrawObject::ReadStream(stream, version) || !ReadCoordRecords(stream, version, Origin, 2)) return false;
  // Running out of bytes before the end mark leads to the false at the bottom. Members read by
  // then stay in the list and are released by Done.
  while (StreamRemaining(stream) >= kMemberMinimum) {
    DWORD kind = 0;
    if (!ReadStreamWord(stream, kind)) continue;
    if (kind == kGroupEndMark) {
      // Group and members all start at zoom 1, which keeps the early return in SetZoom valid.
      ZoomX = ZoomY = 1.0f;
      EachMember(Members, [](CDrawObject* m) {
        m->SetZoom(1.0f, 1.0f);
        m->CalcScreenCoords();
      });
      InvalidateBounds();
      return true;
    }
    CDrawObject* member = CreateDrawObject(INT(kind), Owner, this);
    // A kind code that yields no object ends the read, as the length of its record isn't known.
    if (!member) return false;
    // Has to precede the member's ReadStream, so that its expressions are read under the same
    // binding as the group's.
    member->SetBindExpressions((Flags & kObjectBindExpressions) != 0);
    if (!member->ReadStream(stream, version)) {
      // The member isn't in the list yet, so Done wouldn't reach it and it is disposed of here.
      member->Parent = nullptr;
      DisposeDrawObject(member);
      return false;
    }
    // The record holds the member relative to the group; AddMember takes
    // an absolute position.
    TDrawPoint p;
    member->GetOrigin(p);
    // With the origin at 100 and a stored 30 the member is put at 130, and adding it takes the 100
    // off again. The sum is clamped so that extreme stored values can't overflow.
    p.x = Clamp32(std::int64_t(p.x) + Origin[0].Value);
    p.y = Clamp32(std::int64_t(p.y) + Origin[1].Value);
    member->SetOrigin(p);
    member->Parent = nullptr;
    AddMember(member);
  }
  return false;
}

}  // namespace vi_cnvso
