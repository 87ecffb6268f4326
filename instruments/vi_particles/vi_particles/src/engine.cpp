// The particle engine (vi_particles/engine.h): texture loading, the
// buffers, and the set-up and step of each effect. N is the particle
// count, S the steps per emission, A the origin and B the extent of the
// effect; Rnd(±x) is a float between -x and x, Pick(n) an integer 0 .. n-1.
#include "vi_particles/engine.h"

#include <GL/gl.h>

#include <cmath>

#include "glview/material.h"
#include "rtbase/random.h"
#include "vi_particles/library.h"

namespace vi_particles {

namespace {

// Resource type of the textures. LoadTextures passes its length as the highest index: nine
// characters and the terminator make a size of 10, less 2 gives 8.
constexpr char kTextureType[] = "BMPBINARY";
constexpr qk::DWORD kErrorHigh = 255;
// GL_CLAMP of the fixed pipeline (not in every header set).
constexpr GLenum kClampWrap = 0x2900;

float Rnd(float low, float high) {
  return glview::Random(low, high);
}
float Rnd(float x) {
  return glview::Random(-x, x);
}
std::uint32_t Pick(std::uint32_t n) {
  return rtbase::Random(n);
}

// Stops at 0, so an alpha of 0.1 lowered by 0.25 ends at 0 rather than below it.
void LowerAlpha(glpart::CParticle& p, float by) {
  p.color.a -= by;
  if (p.color.a < 0) p.color.a = 0;
}

// A quotient whose divisor may be 0: 0 then.
float Over(float a, float b) {
  return b != 0 ? a / b : 0.0f;
}

// A random direction of the extent's box, normalised.
glview::TVertex RandomDirection(const glview::TVertex& B) {
  // The three axes are drawn separately, so directions lean towards the longer sides of the box:
  // an extent of 4, 1, 1 throws mostly along x.
  glview::TVertex v{Rnd(B.x), Rnd(B.y), Rnd(B.z)};
  glview::VertexNormalize(&v);
  return v;
}

// The textures of the fire's first look, in material order.
constexpr std::uint32_t kFire1Textures[] = {105, 107, 108, 110, 111, 103, 104, 109, 113};
// These split the nine entries of kFire1Textures by position: 0 to 4 for the core flames, 5 to 7
// for the outer ones, 8 for the source. Reordering the table or adding to it means changing these
// numbers as well.
constexpr std::uint32_t kFireCoreMaterials = 5;
constexpr std::uint32_t kFireOuterFirst = 5;
constexpr std::uint32_t kFireOuterMaterials = 3;
constexpr std::uint32_t kFireSourceMaterial = 8;
constexpr std::uint32_t kSmoke1Textures[] = {kSmokeTexture1, kSmokeTexture2};
constexpr std::uint32_t kSmoke2Texture = kSmokeTexture2;
constexpr std::uint32_t kFire2Texture = 106;
constexpr std::uint32_t kSparkleTextures[] = {114, 115};
constexpr std::uint32_t kBlastTextures[] = {106, 116};

// The texture of a look of the sparkle or the blast; none for another look.
std::uint32_t TextureOfLook(const std::uint32_t (&ids)[2], std::uint32_t look) {
  // An id of 0 is skipped by LoadTextures, so an unknown look gives an engine with one material
  // and no image.
  return look == kEffectLook1 ? ids[0] : look == kEffectLook2 ? ids[1] : 0;
}

} // namespace

void CParticles::SetTextureManager(glview::CTextureManager* manager) {
  TextureManager = manager;
}

// An unknown buffer number gives null, on which the update methods return without touching the
// cursor or the counter.
glpart::CParticle* CParticles::Buffer(std::uint32_t buffer) {
  if (buffer == glpart::kParticleArray1) return particles1;
  if (buffer == glpart::kParticleArray2) return particles2;
  return nullptr;
}

// Returns 0, OpenGL's name for no texture of one's own, when the index is out of range or no
// materials exist.
std::uint32_t CParticles::TextureOf(std::uint32_t material) const {
  return material < materialCount && materials != nullptr ? materials[material].TextureName : 0;
}

void CParticles::LoadTextures(const std::uint32_t* ids, std::uint32_t n, double gamma, bool repeat) {
  // A set-up starts from an empty engine; the emission cursor stays.
  if (!Empty() || materials != nullptr) DisposeData();
  // At least one material is made, even for an empty list.
  CreateMaterials(n == 0 ? 1 : n);
  const GLenum wrap = repeat ? GLenum(GL_REPEAT) : kClampWrap;
  // Material i belongs to ids[i] even when an earlier id was skipped or failed to load. The picks
  // by index elsewhere depend on this.
  for (std::uint32_t i = 0; i < n; ++i) {
    if (ids[i] == 0) continue;
    glview::CMaterial& m = materials[i];
    char error[kErrorHigh + 1] = "";
    // A failed load is not reported: the error text is dropped, the material stays without an
    // image and the remaining textures are still tried.
    if (!m.LoadImageFromResource(kErrorHigh, error, 1, gamma, HThisDLLInstance,
                                 sizeof kTextureType - 2, kTextureType, ids[i]))
      continue;
    m.SetTextureManager(TextureManager);
    if (m.IsImage()) m.InitializeGLTexture(wrap, wrap, GL_LINEAR, GL_LINEAR);
  }
}

// Both buffers get the same count, which lets CopyParticles carry one over to the other. Callers
// pass count and steps through AtLeastOne first, because the update methods divide by both.
void CParticles::MakeBuffers(std::uint32_t count, std::uint32_t steps, float size,
                             glview::TRGBA color, glview::TVertex origin, glview::TVertex extent) {
  CreateParticles(count, size, color, origin, extent, glpart::kParticleArray1);
  CreateParticles(count, size, color, origin, extent, glpart::kParticleArray2);
  stepInterval = steps;
  // The cursor of an earlier, larger effect lies outside this one.
  if (cursor >= count) cursor = 0;
}

// --- Smoke, first look ------------------------------------------------------------------------

void CParticles::InitSmoke1(std::uint32_t count, std::uint32_t steps, float size,
                            glview::TRGBA color, glview::TVertex origin, glview::TVertex extent,
                            double gamma) {
  count = AtLeastOne(count);
  LoadTextures(kSmoke1Textures, 2, gamma, true);
  MakeBuffers(count, AtLeastOne(steps), size, color, origin, extent);
  // Particle 0 is the source sprite; with no puff beside it the cursor
  // stays on it and no puff is ever emitted.
  cursor = count > 1 ? 1 : 0;
  // Puffs start with no life and the source with no alpha, so nothing shows at first: puffs come
  // with each emission and the source fades in.
  for (std::uint32_t i = 0; i < count; ++i) {
    particles1[i].rotate = 1;
    particles1[i].life = 0;
  }
  particles1[0].color.a = 0;
  CopyParticles(glpart::kParticleArray1, glpart::kParticleArray2);
}

// Particle 0 is the source sprite and 1 to N-1 form a ring of puffs. One call is a fraction of an
// emission: the counter must exceed the interval, so with S = 10 a puff is emitted on every 11th
// call. Between emissions the puffs drift, grow and lose alpha according to their age.
void CParticles::UpdateSmokeParticles1(std::uint32_t buffer, BOOLEAN fadeOut, BOOLEAN showSource) {
  glpart::CParticle* P = Buffer(buffer);
  if (P == nullptr) return;
  const std::uint32_t N = count;
  const float S = float(stepInterval);
  const glview::TVertex A = sourcePosition, B = effectVector;
  // Sets the sideways jitter and the growth. With an extent of 100, a size of 20 and N = 10, d is
  // 80 / 10 / 2.1, about 3.8; with S = 10 a puff grows by about 0.38 a call.
  const float d = ((B.x - size) / float(N)) / 2.1f;
  const float rise = (B.y / float(N)) / 1.4f;
  const float grow = d / S;
  const float NS = float(N) * S;
  const bool puffs = N > 1;
  glpart::CParticle& source = P[0];

  stepCounter += 1;
  const bool emitted = stepCounter > stepInterval;
  if (emitted) {
    stepCounter = 0;
    if (puffs) {
      // The cursor runs downwards and skips the source: with N = 4 it goes 1, 3, 2, 1. The newest
      // puff is therefore at the cursor and older ones follow at rising indexes, which the
      // visiting order below relies on.
      cursor = cursor <= 1 ? N - 1 : cursor - 1;
      glview::TVertex p = A;
      p.x += Rnd(0.22f * d);
      const std::uint32_t m = Pick(2);
      glpart::CParticle& puff = P[cursor];
      puff.Init(TextureOf(m), sourceColor, size, p);
      puff.angle = Rnd(0, 360);
      puff.mirror = BOOLEAN(Pick(2));
      // The source sprite moves to where the puff has just left, so that the two stay together.
      if (showSource) {
        source.texture = TextureOf(0);
        source.position = p;
        source.angle = 0;
      }
    }
  }
  // The source takes S + 1 calls, one emission period, to reach 0.8 or to leave it. With S = 7 the
  // step is 0.1 and takes 8 calls.
  const float sourceStep = 0.8f / (S + 1);
  // During a fade the newest puff is given no life, call after call, while older puffs live out
  // their time. The smoke thus dies from the source upwards instead of vanishing at once.
  if (fadeOut) {
    if (puffs) P[cursor].life = 0;
    if (showSource) LowerAlpha(source, sourceStep);
  }
  if (showSource) {
    source.life = 1.0f;
    if (!fadeOut && source.color.a < 0.8f) {
      source.color.a += sourceStep;
      if (source.color.a >= 0.8f) source.color.a = 0.8f;
    }
  } else {
    source.life = 0;
  }
  if (puffs) {
    // Newest to oldest: the cursor's puff, the ones after it, then those
    // from 1 up to it.
    std::uint32_t j = 0;
    // Must be called from newest to oldest, since j is the puff's age rank and decides its alpha.
    const auto visit = [&](glpart::CParticle& p) {
      // Age as a share of N * S, bent by a logarithm so that alpha falls quickly at first and
      // slowly later. With N = 10, S = 10, j = 4 and the counter at 0, the share is 0.5 and L is
      // log10(5.5), about 0.74. At a share of 1, L is 1.
      const float L = std::log10(1 + 9 * ((float(j) + 1) * S + float(stepCounter)) / NS);
      // Alpha is worked out afresh from the age instead of being lowered step by step, so a new
      // source alpha takes effect at the next call.
      p.color.a = sourceColor.a - L;
      if (p.color.a < 0) p.color.a = 0;
      // Life and velocity change once per emission, not per call; every puff, the new one
      // included, gets a slightly different rise.
      if (emitted) {
        p.life -= 1.0f / float(N);
        if (p.life < 0) p.life = 0;
        p.velocity = glview::TVertex{Rnd(0.2f * rise), rise + Rnd(0.15f * rise), 0};
      }
      // The newest puff is held back and faded in. With S = 10 and the counter at 4, a further 0.6
      // is taken off its alpha; at 10 nothing is.
      if (j == 0) {
        p.velocity.y /= 1.5f;
        p.color.a -= (S - float(stepCounter)) / S;
      }
      p.size += grow;
      p.angle += Rnd(-0.4f, 0.4f);
      p.lastPosition = p.position;
      // Velocity is a distance per emission, so a single call moves the puff by one S-th of it.
      p.position.x += p.velocity.x / S;
      p.position.y += p.velocity.y / S;
      p.position.z += p.velocity.z / S;
      ++j;
    };
    // With N = 5 and the cursor at 3 the order is 3, 4, 1, 2.
    visit(P[cursor]);
    for (std::uint32_t i = cursor + 1; i < N; ++i) visit(P[i]);
    for (std::uint32_t i = 1; i < cursor; ++i) visit(P[i]);
  }
  source.position.x += Rnd(0.08f * d);
}

// --- The plume of the second looks ------------------------------------------------------------

void CParticles::Variant2Step(std::uint32_t buffer, BOOLEAN fadeOut) {
  // One particle is relaunched at the base on every call, without regard to stepInterval, and then
  // the cursor moves up. Velocities are thus distances per call, unlike those of the first smoke
  // look.
  glpart::CParticle* P = Buffer(buffer);
  if (P == nullptr) return;
  const std::uint32_t N = count;
  const glview::TVertex A = sourcePosition, B = effectVector;
  // A particle starts at alpha 0.25 and needs N calls to reach 0, just as long as the cursor takes
  // to come round. With N = 50 the loss is 0.005 a call.
  const float alphaDecay = 0.25f / float(N);
  const float grow = B.x * 0.5f / float(N);
  glpart::CParticle& e = P[cursor];
  // Adds up to a climb of about 0.7 of the extent's height in N calls.
  e.velocity.y = (B.y / float(N)) * 0.7f;
  e.velocity.x = Rnd(0.005f * B.x);
  e.position.x = Rnd(0.005f * B.x);
  e.position.y = A.y;
  e.size = size;
  e.angle = Rnd(0, 360);
  // In a fade the particle due for relaunch gets no life and keeps its lowered alpha, so after one
  // round of the cursor none is left alive.
  if (fadeOut) {
    e.life = 0;
    LowerAlpha(e, alphaDecay);
  } else {
    e.life = 1.0f;
    e.color.a = 0.25f;
  }
  const auto move = [&](glpart::CParticle& p) {
    p.position.x += p.velocity.x;
    p.position.y += p.velocity.y + Rnd(0.005f * B.y);
    p.position.z += p.velocity.z;
    p.size += grow;
    LowerAlpha(p, alphaDecay);
  };
  for (std::uint32_t i = cursor + 1; i < N; ++i) move(P[i]);
  for (std::uint32_t i = 1; i < cursor; ++i) move(P[i]);
  cursor += 1;
  if (cursor >= N) cursor = 0;
}

// Shared set-up of the second smoke and fire looks, the sparkle and the blast. With plume set,
// particles turn and start with spread lives; without it they start with none and do not turn.
void CParticles::InitVariant2(bool plume, std::uint32_t texture, std::uint32_t count,
                              std::uint32_t steps, float size, glview::TRGBA color,
                              glview::TVertex origin, glview::TVertex extent, double gamma) {
  count = AtLeastOne(count);
  LoadTextures(&texture, 1, gamma, false);
  MakeBuffers(count, AtLeastOne(steps), size, color, origin, extent);
  // This trial step moves the cursor and gives one particle alpha and life. The loop below then
  // overwrites the alpha and life of all particles, and the cursor is put back to 0 at the end.
  Variant2Step(glpart::kParticleArray1, 0);
  for (std::uint32_t i = 0; i < count; ++i) {
    glpart::CParticle& p = particles1[i];
    p.color.a = 0;
    p.texture = TextureOf(0);
    // With a count of 4 the lives are 0.25, 0.5, 0.75 and 1.
    if (plume) {
      // Staggered lives, so the plume starts already rising.
      p.life = float(i + 1) / float(count);
      p.angle = Rnd(0, 360);
      p.rotate = 1;
    } else {
      p.life = 0;
      p.rotate = 0;
    }
  }
  CopyParticles(glpart::kParticleArray1, glpart::kParticleArray2);
  cursor = 0;
}

void CParticles::InitSmoke2(std::uint32_t count, std::uint32_t steps, float size,
                            glview::TRGBA color, glview::TVertex origin, glview::TVertex extent,
                            double gamma) {
  InitVariant2(true, kSmoke2Texture, count, steps, size, color, origin, extent, gamma);
}

void CParticles::UpdateSmokeParticles2(std::uint32_t buffer, BOOLEAN fadeOut) {
  Variant2Step(buffer, fadeOut);
}

void CParticles::InitFire2(std::uint32_t count, std::uint32_t steps, float size,
                           glview::TRGBA color, glview::TVertex origin, glview::TVertex extent,
                           double gamma) {
  // Differs from the second smoke look in its texture alone; both are set up and stepped by the
  // same code.
  InitVariant2(true, kFire2Texture, count, steps, size, color, origin, extent, gamma);
}

void CParticles::UpdateFireParticles2(std::uint32_t buffer, BOOLEAN fadeOut) {
  Variant2Step(buffer, fadeOut);
}

// --- Fire, first look -------------------------------------------------------------------------

void CParticles::RespawnFire(glpart::CParticle& p, int kind, float life) {
  const float S = float(stepInterval);
  const glview::TVertex A = sourcePosition, B = effectVector;
  // Kind 1 is a core flame: near the centre line, about full size, rising 0.2 of the extent's
  // height in its S calls. The other kind starts from a wider base at about half size and rises
  // 0.4 of it.
  if (kind == 1) {
    p.Init(TextureOf(Pick(kFireCoreMaterials)), sourceColor, size, p.position);
    // One life lasts S calls, as the update takes off this step each time.
    p.lifeStep = 1.0f / S;
    p.position = glview::TVertex{A.x + Rnd(0.05f * B.x), A.y, A.z};
    p.size += Rnd(0.1f * size);
    p.velocity = glview::TVertex{Rnd(0.008f * B.x), (B.y / S) * 0.2f, 0};
  } else {
    p.Init(TextureOf(kFireOuterFirst + Pick(kFireOuterMaterials)), sourceColor, size, p.position);
    p.lifeStep = 1.0f / S;
    p.fadingIn = 1;
    p.position = glview::TVertex{A.x + Rnd(0.3f * B.x), 0, A.z};
    p.size = (size + Rnd(0.1f * size)) * 0.5f;
    p.velocity = glview::TVertex{Rnd(0.004f * B.x), (B.y / S) * 0.4f, 0};
  }
  // Set by the caller, so that a set-up can spread the lives while a normal respawn starts at 1.
  // Alpha starts at 0 and the flicker raises it, so a new flame does not pop into view.
  p.life = life;
  p.color.a = 0;
  p.mirror = BOOLEAN(Pick(2));
  p.rotate = 1;
}

void CParticles::InitFire1(std::uint32_t count, std::uint32_t steps, float size,
                           glview::TRGBA color, glview::TVertex origin, glview::TVertex extent,
                           BOOLEAN showSource, double gamma) {
  count = AtLeastOne(count);
  LoadTextures(kFire1Textures, sizeof kFire1Textures / sizeof kFire1Textures[0], gamma, false);
  MakeBuffers(count, AtLeastOne(steps), size, color, origin, extent);
  // The restart call places all flames and picks their textures; the loop below then replaces
  // their lives and fading direction.
  UpdateFireParticles1(glpart::kParticleArray1, 0, 1, showSource);
  const std::uint32_t half = count / 2;
  // Lives are spread so that flames do not all respawn on the same call. With a count of 10, half
  // is 5: without a source, particles 0 to 5 get 0, 1/6 up to 5/6; with one, particle 0 gets 1 and
  // the next five 0, 0.2 up to 0.8. Particles 6 to 9 get 0, 0.25, 0.5 and 0.75.
  const float k = showSource ? Over(1, float(half)) : Over(1, float(half + 1));
  // The divisor is 0 for a count of 1 or 2, where no outer flames exist; Over then gives 0.
  const float k2 = Over(1, float(count - half - 1));
  for (std::uint32_t i = 0; i < count; ++i) {
    glpart::CParticle& p = particles1[i];
    p.color.a = 0;
    if (i <= half) {
      if (showSource)
        p.life = i == 0 ? 1.0f : float(i - 1) * k;
      else
        p.life = float(i) * k;
    } else {
      p.life = float(i - half - 1) * k2;
    }
    p.fadingIn = Pick(2) == 0 ? 1 : 0;
    p.rotate = 0;
  }
  CopyParticles(glpart::kParticleArray1, glpart::kParticleArray2);
}

void CParticles::UpdateFireParticles1(std::uint32_t buffer, BOOLEAN fadeOut, BOOLEAN restart,
                                      BOOLEAN showSource) {
  glpart::CParticle* P = Buffer(buffer);
  if (P == nullptr) return;
  const std::uint32_t N = count;
  const std::uint32_t half = N / 2;
  const float S = float(stepInterval);
  if (restart) {
    for (std::uint32_t i = 0; i <= half && i < N; ++i)
      RespawnFire(P[i], 1, Over(1, float(half)) * float(i));
    for (std::uint32_t i = half + 1; i < N; ++i)
      RespawnFire(P[i], 2, Over(1, float(N - half)) * float(i));
    return;
  }
  // One flame: respawned when its life is out, else moved; fading out or
  // in between 0 and the ceiling while its life runs down.
  const auto flame = [&](glpart::CParticle& p, int kind, bool flicker, float alphaStep,
                         float ceiling) {
    // Comparing a float with exactly 0 works because the end of this function cuts a life below 0
    // to exactly 0.
    if (p.life == 0) {
      RespawnFire(p, kind, 1.0f);
    } else {
      p.position.x += p.velocity.x + Rnd(p.velocity.x);
      p.position.y += p.velocity.y;
      p.position.z += p.velocity.z;
    }
    // Turns rising flames round, and the test on fadeOut further down keeps them from rising again
    // once their alpha has reached 0.
    if (fadeOut) p.fadingIn = 0;
    if (flicker) {
      if (p.fadingIn == 0) {
        p.color.a -= alphaStep;
        if (p.color.a < 0) {
          p.color.a = 0;
          if (!fadeOut) p.fadingIn = 1;
        }
      } else {
        p.color.a += alphaStep;
        if (p.color.a > ceiling) {
          p.color.a = ceiling;
          p.fadingIn = 0;
        }
      }
    }
    p.life -= p.lifeStep;
    if (p.life < 0) p.life = 0;
  };
  // The first half, up to and including index N / 2, are core flames. With S = 20 they change by
  // 0.04 a call, so the way from 0 to 0.4 takes 10 calls, half a life. A visible source is left
  // out of the flicker, since its alpha is handled below.
  for (std::uint32_t i = 0; i <= half && i < N; ++i)
    flame(P[i], 1, !(showSource && i == 0), 0.8f / S, 0.4f);
  if (showSource) {
    // Has to follow the loop, which has just moved particle 0 like a flame; position, size and
    // texture are put right here on every call.
    glpart::CParticle& s = P[0];
    s.position = glview::TVertex{sourcePosition.x, sourcePosition.y, 0};
    s.size = size;
    // Reviving it here keeps the loop from finding a life of 0 on the next call and respawning the
    // source as a flame with alpha 0.
    if (s.life == 0) s.life = 1.0f;
    s.texture = TextureOf(kFireSourceMaterial);
    if (!fadeOut) {
      s.color.a += 1.6f / S;
      if (s.color.a > 0.8f) s.color.a = 0.8f;
    } else {
      LowerAlpha(s, 1.6f / S);
    }
  }
  // Outer flames change by 1 / S towards a ceiling of 0.5, which is again half a life each way.
  for (std::uint32_t i = half + 1; i < N; ++i) flame(P[i], 2, true, 1.0f / S, 0.5f);
}

// --- Sparkle and blast ------------------------------------------------------------------------

void CParticles::InitSparkle(std::uint32_t count, std::uint32_t steps, float size,
                             glview::TRGBA color, glview::TVertex origin, glview::TVertex extent,
                             std::uint32_t look, double gamma) {
  InitVariant2(false, TextureOfLook(kSparkleTextures, look), count, steps, size, color, origin,
               extent, gamma);
}

// Puts one spark back at the origin with a random direction and speed. With an extent of 100, S =
// 2 and N = 50, t is 0.04 and the speed 1.6 to 3.2 a call; over the 25 calls its alpha lasts, that
// makes 40 to 80.
void CParticles::RespawnSpark(glpart::CParticle& p, BOOLEAN fadeOut, float alphaDecay, float t) {
  const glview::TVertex B = effectVector;
  glview::TVertex v = RandomDirection(B);
  const float speed = Rnd(0.4f * B.x, 0.8f * B.x) * t;
  p.velocity = glview::TVertex{v.x * speed, v.y * speed, v.z * speed};
  p.position = sourcePosition;
  p.size = size;
  if (fadeOut) {
    p.life = 0;
    LowerAlpha(p, alphaDecay);
  } else {
    p.life = 1.0f;
    p.color.a = 0.8f;
  }
}

void CParticles::UpdateSparkleParticles(std::uint32_t buffer, BOOLEAN fadeOut) {
  glpart::CParticle* P = Buffer(buffer);
  if (P == nullptr) return;
  const std::uint32_t N = count;
  const float S = float(stepInterval);
  const glview::TVertex B = effectVector;
  // Alpha falls from 0.8 to 0 in N / S calls, the time the cursor needs to come round at S sparks
  // a call.
  const float alphaDecay = 0.8f * S / float(N);
  const float grow = B.x * 0.005f / float(N);
  const float t = S / float(N);
  // Here stepInterval is the number of sparks per call, not the calls between emissions as in the
  // first smoke look.
  for (std::uint32_t k = 0; k < stepInterval; ++k) {
    RespawnSpark(P[cursor], fadeOut, alphaDecay, t);
    cursor += 1;
    if (cursor >= N) cursor = 0;
  }
  const auto move = [&](glpart::CParticle& p) {
    // A steady pull downwards that bends the paths.
    p.velocity.y -= B.y * 0.008f * t;
    p.position.x += p.velocity.x;
    p.position.y += p.velocity.y;
    p.position.z += p.velocity.z;
    p.size += grow;
    LowerAlpha(p, alphaDecay);
  };
  // The spark at the cursor sits out this move, being the next to be relaunched. With N = 10 and
  // the cursor at 3, the loops cover 4 to 9 and 0 to 2.
  for (std::uint32_t i = cursor + 1; i < N; ++i) move(P[i]);
  for (std::uint32_t i = 0; i < cursor; ++i) move(P[i]);
}

void CParticles::InitBlast(std::uint32_t count, std::uint32_t steps, float size,
                           glview::TRGBA color, glview::TVertex origin, glview::TVertex extent,
                           std::uint32_t look, double gamma) {
  InitVariant2(false, TextureOfLook(kBlastTextures, look), count, steps, size, color, origin,
               extent, gamma);
}

// All particles act together, so the cursor plays no part. A call with running false gathers them
// at the origin with new directions; calls with running true then let them fly, grow and fade.
void CParticles::UpdateBlastParticles(std::uint32_t buffer, BOOLEAN running) {
  glpart::CParticle* P = Buffer(buffer);
  if (P == nullptr) return;
  const float S = float(stepInterval);
  const glview::TVertex B = effectVector;
  // The blast is gone after S running calls. With S = 40 alpha falls by 0.02 a call, and each
  // particle gets 0.18 of the extent's width away from the origin in that time.
  const float alphaDecay = 0.8f / S;
  const float grow = B.x * 0.5f / S;
  for (std::uint32_t i = 0; i < count; ++i) {
    glpart::CParticle& p = P[i];
    if (!running) {
      const glview::TVertex v = RandomDirection(B);
      const float speed = (B.x / S) * 0.18f;
      p.velocity = glview::TVertex{v.x * speed, v.y * speed, v.z * speed};
      p.position = sourcePosition;
      p.size = size;
      p.life = 1.0f;
      p.color.a = 0.8f;
    } else {
      p.position.x += p.velocity.x;
      p.position.y += p.velocity.y;
      p.position.z += p.velocity.z;
      p.size += grow;
      LowerAlpha(p, alphaDecay);
    }
  }
}

// --- Billboard --------------------------------------------------------------------------------

void CParticles::InitBillboard(float size, glview::TRGBA color, glview::TVertex origin,
                               glview::TVertex extent) {
  // One particle and one material, with no texture loaded into it here. Old data is released
  // first, as in LoadTextures, which this set-up does not go through.
  if (!Empty() || materials != nullptr) DisposeData();
  CreateMaterials(1);
  CreateParticles(1, size, color, origin, extent, glpart::kParticleArray1);
  CreateParticles(1, size, color, origin, extent, glpart::kParticleArray2);
  if (cursor >= 1) cursor = 0;
}

} // namespace vi_particles
