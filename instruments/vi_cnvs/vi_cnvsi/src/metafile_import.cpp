// The loading step and the finishing pass of the metafile import, and the
// operations on the loaded drawing (bounds, moves, zoom, hand-over).
//
// The group's members keep the drawing's coordinates (the group stands at
// the origin), so moving the group to the origin moves its members, and
// scaling it about its origin keeps it there. A group without width or
// height keeps the scale 1.0.
#include "vi_cnvsi/metafile_import.h"

#include <vector>

#include "views/vcont.h"
#include "views/vgr.h"
#include "vi_cnvsi/metafile_reader.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/polyline.h"

namespace vi_cnvsi {

namespace {

// The rectangle of the hidden message list.
constexpr qk::INT kMessageListSide = 100;

vcom::CRect ToRect(const vcore::TRect& r) {
  vcom::CRect c;
  c.Init(r.x, r.y, r.w, r.h);
  return c;
}

// The next link is read after f returns, so f must not remove or free the object it is given.
template <class F>
void EachDrawingObject(vlist::CBList& list, F f) {
  for (vlist::CBListElem* e = list.first; e; e = e->next) f(static_cast<vi_cnvso::CDrawObject*>(e));
}

// Drops the vertices that repeat the one kept before them; a single vertex
// kept out of several is kept twice.
void DropRepeatedVertices(vi_cnvso::CDrawPolyline* poly) {
  if (poly->Count == 0) return;
  // Only neighbours are compared: A A B B A becomes A B A, and a closed outline keeps its end
  // point. A A A becomes A A. The values are collected in a separate list because FreePoints
  // releases the vertices they come from.
  std::vector<vi_cnvso::TDrawPoint> kept;
  kept.push_back({poly->Vertices[0].XY[0].Value, poly->Vertices[0].XY[1].Value});
  for (qk::DWORD i = 1; i < poly->Count; ++i) {
    const vi_cnvso::TDrawPoint p{poly->Vertices[i].XY[0].Value, poly->Vertices[i].XY[1].Value};
    if (p.x != kept.back().x || p.y != kept.back().y) kept.push_back(p);
  }
  if (kept.size() == 1 && poly->Count > 1) kept.push_back(kept.front());
  // Nothing was dropped, so the existing vertices stay untouched.
  if (kept.size() >= poly->Count) return;
  poly->FreePoints();
  poly->Count = 0;
  if (!poly->SetPointCount(qk::DWORD(kept.size()))) return;
  for (qk::DWORD i = 0; i < kept.size(); ++i) {
    // The new vertices get their coordinates alone; every other field starts from its default.
    poly->Vertices[i] = vi_cnvso::TDrawVertex{};
    poly->Vertices[i].XY[0].Value = kept[i].x;
    poly->Vertices[i].XY[1].Value = kept[i].y;
  }
  // Screen coordinates and bounds were computed from the old vertices and are made anew. The
  // grabbed handle is cleared because the vertex numbering has changed.
  poly->ResetScreenCoords();
  poly->InvalidateBounds();
  poly->CalcScreenCoords();
  poly->GrabbedHandle = 0;
}

}  // namespace

// Can be called repeatedly, since each pointer is cleared after its object is released.
// LoadDrawing begins with it, so a second load does not keep the first one's drawing or messages.
void CMetafileImport::Dispose() {
  if (Drawing) {
    Drawing->Done();
    delete Drawing;
    Drawing = nullptr;
  }
  delete Reader;
  Reader = nullptr;
  if (Messages) {
    Messages->Done();
    delete Messages;
    Messages = nullptr;
  }
}

bool CMetafileImport::LoadDrawing() {
  Dispose();
  Drawing = new vi_cnvso::CDrawingView;
  Drawing->Transparent = 1;
  Reader = new CMetafileReader;
  Messages = new vcont::CListBox;
  Messages->Init(vcore::TRect{0, 0, kMessageListSide, kMessageListSide});
  Messages->SetDisable(true);
  vgr::SetStockMouse(kBusyPointer);

  const bool ok = Reader->Load(&Drawing->Objects, Messages, kImportFileHigh, FileName, ProgressWindow);
  if (ok) {
    // Counts and frame must be fetched now, because the reader is deleted before the function
    // returns.
    Reader->GetCounts(Read, Ignored, Errors);
    Reader->GetFrame(Frame);
    ChosenWidth = Frame.width;
    ChosenHeight = Frame.height;
    // The bounds below are measured at zoom 1.
    SetDrawingZoom(1.0f, 1.0f);
    vcom::CRect bounds;
    GetDrawingBounds(bounds);
    if (bounds.x < 0 || bounds.y < 0) {
      // One negative side is enough to move both axes: bounds starting at (-30, 10) are moved by
      // (30, -10) to the origin. Negating in 64 bits and clamping covers the lowest 32-bit value,
      // which has no positive counterpart.
      MoveDrawing(vi_cnvso::Clamp32(-std::int64_t(bounds.x)), vi_cnvso::Clamp32(-std::int64_t(bounds.y)));
      bounds.x = bounds.y = 0;
    }
    // The file named no usable size, so the objects' bounds supply both the frame and the proposed
    // size.
    if (ChosenWidth < 1 || ChosenHeight < 1) {
      ChosenWidth = bounds.width;
      ChosenHeight = bounds.height;
      Frame.Init(0, 0, bounds.width, bounds.height);
    }
    Drawing->Width = bounds.width;
    Drawing->Height = bounds.height;
  } else {
    // A failed load leaves no drawing, and the other methods test for that. The message list is
    // kept, so its lines can still be read.
    Drawing->Done();
    delete Drawing;
    Drawing = nullptr;
  }
  Reader->Clear();
  delete Reader;
  Reader = nullptr;
  vgr::SetStockMouse(kNormalPointer);
  return ok;
}

void CMetafileImport::GetDrawingBounds(vcom::CRect& bounds) {
  bounds.SetEmpty();
  if (!Drawing) return;
  bool first = true;
  EachDrawingObject(Drawing->Objects, [&](vi_cnvso::CDrawObject* o) {
    vcore::TRect r;
    o->GetPaintBounds(r);
    // The first object sets the rectangle instead of being joined to the empty one, so the result
    // does not depend on what a union with an empty rectangle gives.
    if (first)
      bounds = ToRect(r);
    else
      bounds.Union(ToRect(r));
    first = false;
  });
}

void CMetafileImport::MoveDrawing(qk::INT dx, qk::INT dy) {
  if (!Drawing) return;
  EachDrawingObject(Drawing->Objects, [&](vi_cnvso::CDrawObject* o) {
    o->MoveBy(dx, dy);
    o->CalcScreenCoords();
  });
}

void CMetafileImport::SetDrawingZoom(float zoomX, float zoomY) {
  if (Drawing) Drawing->SetZoom(zoomX, zoomY);
}

// Hands the whole chain over by its list fields without visiting the objects. Whatever target held
// is overwritten, so it must be empty. The Reset afterwards leaves the drawing's list without the
// objects, so that they belong to one list only.
void CMetafileImport::TakeObjects(vlist::CBList* target) {
  if (!Drawing || !target) return;
  target->first = Drawing->Objects.first;
  target->last = Drawing->Objects.last;
  target->current = Drawing->Objects.current;
  target->count = Drawing->Objects.count;
  Drawing->Objects.Reset();
}

// Finish leaves the group as the list's single object. Before that the last object may be of
// another kind, and the answer is then null.
vi_cnvso::CDrawGroup* CMetafileImport::Group() const {
  if (!Drawing || !Drawing->Objects.last) return nullptr;
  auto* o = static_cast<vi_cnvso::CDrawObject*>(Drawing->Objects.last);
  return o->Kind == vi_cnvso::kObjectGroup ? static_cast<vi_cnvso::CDrawGroup*>(o) : nullptr;
}

// Puts all loaded objects into one group, moves it to the origin, scales it to the chosen size and
// thins out its polylines. Progress runs to 3 × n in three equal parts: with 4 objects, grouping
// ends at 4, scaling at 8 and the vertex pass at 12.
void CMetafileImport::Finish(const std::function<void(qk::INT range, qk::INT position)>& progress) {
  if (!Drawing) return;
  auto* group = static_cast<vi_cnvso::CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup));
  if (!group) return;
  const qk::INT n = qk::INT(Drawing->Objects.count);
  qk::INT position = 0;
  if (progress) progress(3 * n, position);
  vlist::CBListElem* e = nullptr;
  while (Drawing->Objects.GetFirst(e)) {
    Drawing->Objects.Remove();
    // The links still belong to the drawing's list and are cleared before the object joins the
    // group's. Taking from the front each time keeps the drawing order.
    e->next = e->prev = nullptr;
    group->AddMember(static_cast<vi_cnvso::CDrawObject*>(e));
    if (progress) progress(3 * n, ++position);
  }
  Drawing->Objects.Append(group);
  if (GroupName[0]) group->SetName(kGroupNameHigh, GroupName);

  group->InvalidateBounds();
  group->CalcScreenCoords();
  vcore::TRect r;
  group->GetPaintBounds(r);
  // The members move, not the group, as their coordinates are the drawing's own. The size in r
  // remains valid for the scaling below, because a move does not change it.
  if (r.x != 0 || r.y != 0) {
    vi_cnvso::CDrawObject* m = nullptr;
    for (bool ok = group->GetFirstMember(m); ok; ok = group->GetNextMember(m)) {
      m->MoveBy(vi_cnvso::Clamp32(-std::int64_t(r.x)), vi_cnvso::Clamp32(-std::int64_t(r.y)));
      m->CalcScreenCoords();
    }
    group->InvalidateBounds();
    group->CalcScreenCoords();
  }
  // The chosen size divided by the present one: a group 150 wide with 300 chosen is scaled by 2.
  if (r.w != 0 && r.h != 0) group->Scale(float(ChosenWidth) / float(r.w), float(ChosenHeight) / float(r.h));
  position += n;
  if (progress) progress(3 * n, position);

  vi_cnvso::CDrawObject* m = nullptr;
  for (bool ok = group->GetFirstMember(m); ok; ok = group->GetNextMember(m)) {
    if (m->Kind == vi_cnvso::kObjectPolyline || m->Kind == vi_cnvso::kObjectPolygon)
      DropRepeatedVertices(static_cast<vi_cnvso::CDrawPolyline*>(m));
    if (progress) progress(3 * n, ++position);
  }
  // The vertex pass may have rebuilt members, so the group's bounds are computed once more.
  group->InvalidateBounds();
  group->CalcScreenCoords();
}

}  // namespace vi_cnvsi
