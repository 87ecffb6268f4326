// The mirrors and planar-shadow receivers of one frame: the groups that
// register themselves while the effects are solved, each with its point,
// its plane and the path from it up to the root, so that it can be drawn
// alone with all its ancestors' transformations.
//
// Ownership: the collection owns its entries (storage of the storage
// service, released by DisposeData); the groups are only referred to.
// Threads: the render thread of the frame. Errors: a group more than 62
// levels below its root is not registered (one debug line says so).
#pragma once

#include <cstdint>

#include "glview/glmath.h"
#include "qk/types.h"
#include "utilkit/list.h"

namespace glview {

class CGroup;
class CRenderInfo;

// The path holds the group and at most 63 ancestors' places in all.
inline constexpr std::uint32_t kEffectPathSlots = 64;
inline constexpr std::uint32_t kEffectPathDepthLimit = 63;

class CEffectListElem : public vlist::CListElem {
 public:
  CEffectListElem() = default;
  // The group drawn alone: the transformations of the root down to it,
  // its drawing, then the ancestors' finishing, inside a pushed matrix.
  virtual void RenderGroupOnPath(CRenderInfo* info);

  TVertex Point{0, 0, 0};
  T4GLfloat Plane{{0, 1, 0, 0}};
  std::uint32_t PathLength = 0;
  CGroup* Path[kEffectPathSlots] = {};
  CGroup* Group = nullptr;
};

class CEffectInfo {
 public:
  CEffectInfo() = default;
  virtual ~CEffectInfo();
  CEffectInfo(const CEffectInfo&) = delete;
  CEffectInfo& operator=(const CEffectInfo&) = delete;

  virtual void RegisterMirror(TVertex point, T4GLfloat plane, CGroup* group);
  virtual void RegisterPlanarShadow(TVertex point, T4GLfloat plane, CGroup* group);
  // The group at 0, its ancestors from 1; FALSE (nothing stored beyond the
  // limit) for a group more than 62 levels below its root.
  virtual qk::BOOLEAN MakeGroupPath(CGroup* group, CEffectListElem* entry);
  virtual qk::BOOLEAN IsMirrors();
  virtual qk::BOOLEAN IsPlanarShadows();
  // Entries in registration order.
  virtual qk::BOOLEAN GetFirstMirror(CEffectListElem*& entry);
  virtual qk::BOOLEAN GetNextMirror(CEffectListElem*& entry);
  virtual qk::BOOLEAN GetFirstPlanarShadow(CEffectListElem*& entry);
  virtual qk::BOOLEAN GetNextPlanarShadow(CEffectListElem*& entry);
  virtual void DisposeData();

  vlist::CList Mirrors;
  vlist::CList PlanarShadows;

 private:
  void RegisterInto(vlist::CList& list, TVertex point, T4GLfloat plane, CGroup* group);
};

}  // namespace glview
