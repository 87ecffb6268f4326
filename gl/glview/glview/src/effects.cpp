// The effect collection of a frame: mirrors and planar-shadow receivers
// with the paths of their groups, and a group drawn along its path.
#include "glview/effects.h"

#include <GL/gl.h>

#include <cstring>

#include "dbgcon/dbgcon.h"
#include "glview/group.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace glview {

namespace {

// Records the groups that act as mirrors or shadow receivers and hands them out again for drawing.
// Registration stores a group and its ancestors in an entry's Path, group first and root last, and
// appends the entry to one of two lists. A reader fetches entries with the first/next calls and
// draws a group with RenderGroupOnPath. The place of a walk is kept in the list, not in the entry
// passed in, so two walks over one list must not be interleaved.
bool Next(vlist::CList& list, CEffectListElem*& entry, bool first) {
  vlist::CListElem* e = nullptr;
  const bool ok = first ? list.GetFirst(e) : list.GetNext(e);
  entry = ok ? static_cast<CEffectListElem*>(e) : nullptr;
  return ok;
}

}  // namespace

void CEffectListElem::RenderGroupOnPath(CRenderInfo* info) {
  glPushMatrix();
  // Runs from the root down to the group itself: with PathLength 2 the order is 2, 1, 0. The index
  // is unsigned, so it is tested before it is decremented.
  for (std::uint32_t i = PathLength + 1; i-- > 0;) {
    Path[i]->InitGL(info);
    Path[i]->DoneGL(info);
  }
  Path[0]->GLRender(info);
  for (std::uint32_t i = 0; i <= PathLength; ++i) Path[i]->FinishGL(info);
  glPopMatrix();
}

CEffectInfo::~CEffectInfo() { DisposeData(); }

qk::BOOLEAN CEffectInfo::MakeGroupPath(CGroup* group, CEffectListElem* entry) {
  std::uint32_t depth = 0;
  // The ancestors are counted before Path is written. A chain that is too long, or one that loops
  // back on itself, therefore ends at the limit and is refused with the entry's path untouched.
  for (CGroup* g = group->Parent; g != nullptr && depth < kEffectPathDepthLimit; g = g->Parent) ++depth;
  if (depth >= kEffectPathDepthLimit) return 0;
  entry->Path[0] = group;
  std::uint32_t i = 0;
  for (CGroup* g = group->Parent; g != nullptr; g = g->Parent) entry->Path[++i] = g;
  entry->PathLength = i;
  return 1;
}

void CEffectInfo::RegisterInto(vlist::CList& list, TVertex point, T4GLfloat plane, CGroup* group) {
  if (group == nullptr) return;
  auto* entry = utilkit::StorageNew<CEffectListElem>();
  entry->Point = point;
  entry->Plane = plane;
  // The entry is not in a list yet, so a refused one has to be released here; DisposeData would
  // never reach it.
  if (!MakeGroupPath(group, entry)) {
    dbgcon::WriteStr("Effect group too deep below its root, not registered");
    dbgcon::WriteLn();
    void* p = entry;
    rtbase::StorageFree(p);
    return;
  }
  entry->Group = group;
  list.Append(entry);
}

void CEffectInfo::RegisterMirror(TVertex point, T4GLfloat plane, CGroup* group) {
  RegisterInto(Mirrors, point, plane, group);
}

void CEffectInfo::RegisterPlanarShadow(TVertex point, T4GLfloat plane, CGroup* group) {
  RegisterInto(PlanarShadows, point, plane, group);
}

qk::BOOLEAN CEffectInfo::IsMirrors() { return !Mirrors.IsEmpty(); }
qk::BOOLEAN CEffectInfo::IsPlanarShadows() { return !PlanarShadows.IsEmpty(); }
qk::BOOLEAN CEffectInfo::GetFirstMirror(CEffectListElem*& entry) { return Next(Mirrors, entry, true); }
qk::BOOLEAN CEffectInfo::GetNextMirror(CEffectListElem*& entry) { return Next(Mirrors, entry, false); }
qk::BOOLEAN CEffectInfo::GetFirstPlanarShadow(CEffectListElem*& entry) { return Next(PlanarShadows, entry, true); }
qk::BOOLEAN CEffectInfo::GetNextPlanarShadow(CEffectListElem*& entry) { return Next(PlanarShadows, entry, false); }

void CEffectInfo::DisposeData() {
  Mirrors.DisposeList();
  PlanarShadows.DisposeList();
}

}  // namespace glview
