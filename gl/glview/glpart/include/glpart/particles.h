// Particles: camera-facing textured squares that the particle effects of
// the 3D instruments create through the manager, move, fade and recycle
// by writing the records directly, and draw inside their group's
// rendering. The record layout is shared with those effects field by
// field.
//
// Ownership: the manager owns both particle arrays and its materials
// (storage of the storage service). Threads: the thread that owns the
// rendering context; no lock. Errors: calls that break their
// preconditions (an array number other than 1 or 2 where one is needed,
// creating an array or the materials twice, particles before materials,
// copying or drawing an array that does not exist) change nothing and
// write one debug line.
#pragma once

#include <cstdint>

#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "glview/group.h"
#include "glview/material.h"
#include "glview/renderinfo.h"
#include "qk/types.h"

namespace glpart {

// The default particle colour (0.5, 0.5, 0.5, 1).
extern glview::T4GLfloat colorParticle;

class CParticle final {
 public:
  // The defaults of a new particle: the default colour, life 1, size 0.5,
  // at the origin, not rotated or mirrored, at rest.
  CParticle();
  virtual void Init(std::uint32_t texture, glview::TRGBA color, float size, glview::TVertex position);

  std::uint32_t texture = 0;
  glview::TRGBA color;
  float life = 1.0f;
  float size = 0.5f;  // half the edge, in the group's own units
  glview::TVertex position{0, 0, 0};
  float angle = 0;  // degrees about the square's normal, when rotate is set
  qk::BOOLEAN rotate = 0;
  qk::BOOLEAN mirror = 0;  // the texture mirrored left to right
  glview::TVertex startPosition{0, 0, 0};
  glview::TVertex velocity{0, 0, 0};
  glview::TVertex lastPosition{0, 0, 0};
  float lifeStep = 0;
  float effectValue = 0;
  qk::BOOLEAN fadingIn = 0;
};

// Array numbers.
inline constexpr std::uint32_t kParticleArray1 = 1;
inline constexpr std::uint32_t kParticleArray2 = 2;
// Steps between emissions of a new manager.
inline constexpr std::uint32_t kDefaultStepInterval = 10;

class CParticleManager {
 public:
  CParticleManager();
  virtual ~CParticleManager();
  CParticleManager(const CParticleManager&) = delete;
  CParticleManager& operator=(const CParticleManager&) = delete;

  // Array 1 or 2 of count particles like a template of the first
  // material's texture, the colour, size and source position; the
  // materials must exist and the array must not.
  virtual void CreateParticles(std::uint32_t count, float size, glview::TRGBA color, glview::TVertex sourcePosition,
                               glview::TVertex effectVector, std::uint32_t array);
  virtual void CreateMaterials(std::uint32_t count);
  virtual void CopyParticles(std::uint32_t from, std::uint32_t to);
  // The living particles of the array as squares facing the camera, sized
  // in the group's own units.
  virtual void GLRenderParticles(glview::CRenderInfo info, std::uint32_t array, glview::CGroup* group);
  virtual void SetParticlesSourceColor(float r, float g, float b);
  // Every particle of the array (alpha kept), then the source colour.
  virtual void SetParticlesColor(float r, float g, float b, std::uint32_t array);
  virtual qk::BOOLEAN Empty();
  virtual void DisposeData();

  std::uint32_t count = 0;
  std::uint32_t cursor = 0;
  CParticle* particles1 = nullptr;
  CParticle* particles2 = nullptr;
  std::uint32_t materialCount = 0;
  glview::CMaterial* materials = nullptr;
  glview::TRGBA sourceColor;
  float size = 0.5f;
  glview::TVertex sourcePosition{0, 0, 0};
  glview::TVertex effectVector{0, 0, 0};
  std::uint32_t stepCounter = 0;
  std::uint32_t stepInterval = kDefaultStepInterval;

 private:
  CParticle** Array(std::uint32_t number);
};

// The module's run-once initialiser: glview, glviewext and dbgcon.
void Init_();

}  // namespace glpart
