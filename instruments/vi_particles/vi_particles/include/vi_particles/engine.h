// The particle engine of the particle effects: the scene library's
// particle manager with the set-up and the animation step of each effect
// (two smokes, two fires, the sparkle, the blast and the single quad of
// the billboard) and the loading of the effects' textures from the
// library's "BMPBINARY" resources.
//
// Buffer 1 is the simulation buffer the steps advance, buffer 2 the
// display buffer the instruments draw; CopyParticles(1, 2) hands a step
// over. A step given another buffer number does nothing, and a step on an
// engine without buffers does nothing either.
//
// Counts: a set-up takes a particle count or a step count of 0 as 1, and
// brings an emission cursor left by an earlier, larger effect back into
// the new buffer, so that no step ever touches a particle outside it.
//
// Random numbers come from the runtime's one shared generator
// (rtbase::Random and glview::Random): a test that seeds it gets the same
// effect every run.
//
// Ownership: the engine owns its buffers and materials (the base's). The
// texture manager is the instrument's scene's. Threads: no lock of its
// own; the instruments hold their lock around each set-up, step, copy and
// disposal. Set-ups build textures and need the rendering context
// current. Errors: a texture that does not load leaves its material
// empty (its particles draw with texture name 0); nothing is reported.
#pragma once

#include <cstdint>

#include "glpart/particles.h"
#include "glview/glmath.h"
#include "qk/types.h"

namespace glview {
class CTextureManager;
}

namespace vi_particles {

using qk::BOOLEAN;

// The "BMPBINARY" resources of the particle textures.
inline constexpr std::uint32_t kSmokeTexture1 = 101;
inline constexpr std::uint32_t kSmokeTexture2 = 102;
inline constexpr std::uint32_t kFirstTexture = 101;
inline constexpr std::uint32_t kLastTexture = 116;
// The looks of the sparkle and the blast set-ups (their texture choice).
inline constexpr std::uint32_t kEffectLook1 = 1;
inline constexpr std::uint32_t kEffectLook2 = 2;

class CParticles : public glpart::CParticleManager {
public:
  CParticles() = default;

  virtual void SetTextureManager(glview::CTextureManager* manager);

  // Smoke rising from A in puffs: particle 0 is the source sprite, the
  // puffs 1 .. N-1 are used as a ring walked downwards.
  virtual void InitSmoke1(std::uint32_t count, std::uint32_t steps, float size, glview::TRGBA color,
                          glview::TVertex origin, glview::TVertex extent, double gamma);
  virtual void UpdateSmokeParticles1(std::uint32_t buffer, BOOLEAN fadeOut, BOOLEAN showSource);
  // The plume (variant 2): one particle emitted at A.y every step.
  virtual void InitSmoke2(std::uint32_t count, std::uint32_t steps, float size, glview::TRGBA color,
                          glview::TVertex origin, glview::TVertex extent, double gamma);
  virtual void UpdateSmokeParticles2(std::uint32_t buffer, BOOLEAN fadeOut);
  // Flames: a core of particles 0 .. N/2 and outer flames above it.
  virtual void InitFire1(std::uint32_t count, std::uint32_t steps, float size, glview::TRGBA color,
                         glview::TVertex origin, glview::TVertex extent, BOOLEAN showSource,
                         double gamma);
  virtual void UpdateFireParticles1(std::uint32_t buffer, BOOLEAN fadeOut, BOOLEAN restart,
                                    BOOLEAN showSource);
  virtual void InitFire2(std::uint32_t count, std::uint32_t steps, float size, glview::TRGBA color,
                         glview::TVertex origin, glview::TVertex extent, double gamma);
  virtual void UpdateFireParticles2(std::uint32_t buffer, BOOLEAN fadeOut);
  // Sparks thrown from A, falling under gravity.
  virtual void InitSparkle(std::uint32_t count, std::uint32_t steps, float size, glview::TRGBA color,
                           glview::TVertex origin, glview::TVertex extent, std::uint32_t look,
                           double gamma);
  virtual void UpdateSparkleParticles(std::uint32_t buffer, BOOLEAN fadeOut);
  // A blast from A: running FALSE restarts it, TRUE advances it.
  virtual void InitBlast(std::uint32_t count, std::uint32_t steps, float size, glview::TRGBA color,
                         glview::TVertex origin, glview::TVertex extent, std::uint32_t look,
                         double gamma);
  virtual void UpdateBlastParticles(std::uint32_t buffer, BOOLEAN running);
  // One particle of life 1 at A in each buffer, with an empty material.
  virtual void InitBillboard(float size, glview::TRGBA color, glview::TVertex origin,
                             glview::TVertex extent);

  // The buffer of a number (1 or 2), null for any other or when absent.
  glpart::CParticle* Buffer(std::uint32_t buffer);

  glview::CTextureManager* TextureManager = nullptr;

private:
  // Materials 0 .. n-1 from the resources (0: none), then both buffers.
  void LoadTextures(const std::uint32_t* ids, std::uint32_t n, double gamma, bool repeat);
  void MakeBuffers(std::uint32_t count, std::uint32_t steps, float size, glview::TRGBA color,
                   glview::TVertex origin, glview::TVertex extent);
  std::uint32_t TextureOf(std::uint32_t material) const;
  // The set-ups around the plume's step, which differ only in their
  // texture: the plume (smoke 2, fire 2) with staggered lives, and the
  // thrown effects (sparkle, blast) with every particle dark.
  void InitVariant2(bool plume, std::uint32_t texture, std::uint32_t count, std::uint32_t steps,
                    float size, glview::TRGBA color, glview::TVertex origin, glview::TVertex extent,
                    double gamma);
  void Variant2Step(std::uint32_t buffer, BOOLEAN fadeOut);
  void RespawnFire(glpart::CParticle& p, int kind, float life);
  void RespawnSpark(glpart::CParticle& p, BOOLEAN fadeOut, float alphaDecay, float t);
};

// A count of 0 taken as 1.
inline std::uint32_t AtLeastOne(std::uint32_t n) {
  return n == 0 ? 1 : n;
}

} // namespace vi_particles
