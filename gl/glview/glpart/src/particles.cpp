// The particle records and their manager: arrays and materials, colours,
// and the squares drawn facing the camera.
#include "glpart/particles.h"

#include <GL/gl.h>

#include <atomic>
#include <cstring>
#include <new>

#include "dbgcon/dbgcon.h"
#include "glview/glsettings.h"
#include "glviewext/glviewext.h"
#include "rtbase/storage.h"

namespace glpart {

glview::T4GLfloat colorParticle{{0.5f, 0.5f, 0.5f, 1.0f}};

namespace {

// Reads the global at the time of the call, so a changed colorParticle reaches only particles and
// managers made afterwards.
glview::TRGBA DefaultColor() {
  return glview::TRGBA{colorParticle[0], colorParticle[1], colorParticle[2], colorParticle[3]};
}

void Refused(const char* what) {
  dbgcon::WriteStr("Particles: ");
  dbgcon::WriteStr(what);
  dbgcon::WriteLn();
}

// Storage for n records of T, constructed in place.
template <class T>
T* NewArray(std::uint32_t n) {
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(T) * (n == 0 ? 1 : n));
  T* a = static_cast<T*>(p);
  for (std::uint32_t i = 0; i < n; ++i) new (&a[i]) T();
  return a;
}

// n must be the count the array was made with, as each record is destroyed by hand. The pointer
// ends null, so a second call does nothing.
template <class T>
void FreeArray(T*& a, std::uint32_t n) {
  if (a == nullptr) return;
  for (std::uint32_t i = 0; i < n; ++i) a[i].~T();
  void* p = a;
  rtbase::StorageFree(p);
  a = nullptr;
}

void Corner(const glview::TVertex& p, float size, float x, float y, float z, glview::TVertex* out) {
  *out = glview::TVertex{p.x + size * x, p.y + size * y, p.z + size * z};
}

std::atomic<qk::DWORD> g_initCalls{0};

}  // namespace

CParticle::CParticle() : color(DefaultColor()) {}

// Rotation, mirroring, lifeStep, effectValue and fadingIn are left as they are, so a recycled
// record keeps them.
void CParticle::Init(std::uint32_t textureName, glview::TRGBA c, float s, glview::TVertex p) {
  texture = textureName;
  color = c;
  life = 1.0f;
  size = s;
  position = p;
  startPosition = p;
  velocity = glview::TVertex{0, 0, 0};
  lastPosition = p;
}

CParticleManager::CParticleManager() : sourceColor(DefaultColor()) {}

CParticleManager::~CParticleManager() { DisposeData(); }

// Returns the address of the member pointer, so that CreateParticles can fill it; null stands for
// an unknown number.
CParticle** CParticleManager::Array(std::uint32_t number) {
  return number == kParticleArray1 ? &particles1 : number == kParticleArray2 ? &particles2 : nullptr;
}

void CParticleManager::CreateParticles(std::uint32_t n, float s, glview::TRGBA color, glview::TVertex source,
                                       glview::TVertex effect, std::uint32_t array) {
  CParticle** slot = Array(array);
  if (slot == nullptr || *slot != nullptr || materials == nullptr || materialCount == 0) {
    Refused("CreateParticles without materials, twice or for no array");
    return;
  }
  // One count serves both arrays in the loops and when they are freed, so with 100 particles in
  // one the other must have 100 too.
  if (particles1 != nullptr || particles2 != nullptr) {
    if (n != count) {
      Refused("CreateParticles of another count than the other array's");
      return;
    }
  }
  count = n;
  sourceColor = color;
  size = s;
  sourcePosition = source;
  effectVector = effect;
  CParticle model;
  model.Init(materials[0].TextureName, color, s, source);
  CParticle* a = NewArray<CParticle>(n);
  for (std::uint32_t i = 0; i < n; ++i) a[i] = model;
  *slot = a;
  // With the default interval of 10 the counter starts at 11, already past it.
  stepCounter = stepInterval + 1;
}

void CParticleManager::CreateMaterials(std::uint32_t n) {
  if (materials != nullptr) {
    Refused("CreateMaterials twice");
    return;
  }
  materials = NewArray<glview::CMaterial>(n);
  materialCount = n;
}

void CParticleManager::CopyParticles(std::uint32_t from, std::uint32_t to) {
  CParticle** a = Array(from);
  CParticle** b = Array(to);
  if (a == nullptr || b == nullptr || *a == nullptr || *b == nullptr) {
    Refused("CopyParticles between arrays that do not exist");
    return;
  }
  if (*a == *b) return;
  for (std::uint32_t i = 0; i < count; ++i) (*b)[i] = (*a)[i];
}

void CParticleManager::GLRenderParticles(glview::CRenderInfo info, std::uint32_t array, glview::CGroup* group) {
  CParticle** slot = Array(array);
  if (slot == nullptr || *slot == nullptr || group == nullptr) {
    Refused("GLRenderParticles of an array that does not exist");
    return;
  }
  CParticle* a = *slot;
  glview::TVertex scale{1, 1, 1};
  group->GetAggregateScale(&scale);
  if (glviewext::glviewext_GL_ARB_multitexture && glviewext::glActiveTextureARB != nullptr)
    glviewext::glActiveTextureARB(GL_TEXTURE0_ARB);
  if ((group->OptionsBits >> glview::goFlatLines) & 1u) glDisable(GL_TEXTURE_2D);
  else glEnable(GL_TEXTURE_2D);
  // Additive blending gives the same sum in any order, so the particles need no sorting. Enabling
  // GL_BLEND is left to the caller, and the blend and culling states set here stay set after the
  // return.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  const bool mirrored = (info.Options & glview::roMirroredScene) != 0;
  glCullFace(mirrored ? GL_FRONT : GL_BACK);
  glEnable(GL_CULL_FACE);
  glview::TMatrix m, t;
  glGetFloatv(GL_MODELVIEW_MATRIX, m.e);
  glview::MatrixTranspose_v(&m, &t);
  // The first two rows of the modelview matrix are the camera's right and up axes in the group's
  // coordinates, multiplied by the group's scale. Dividing takes the scale out of the axes, and
  // the matrix applies it once when drawing: size 0.5 at scale 2 gives a half edge of 1 in camera
  // units. No scale component may be zero.
  const glview::TVertex R{t[0] / scale.x, t[1] / scale.y, t[2] / scale.z};
  const glview::TVertex U{t[4] / scale.x, t[5] / scale.y, t[6] / scale.z};
  static const GLfloat kNoShine = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const CParticle& p = a[i];
    // The negated form also skips a NaN. Life does not dim the colour; fading has to be written
    // into the record's colour.
    if (!(p.life > 0)) continue;
    glBindTexture(GL_TEXTURE_2D, p.texture);
    glview::TVertex A, B, C, D;
    Corner(p.position, p.size, -R.x - U.x, -R.y - U.y, -R.z - U.z, &A);
    Corner(p.position, p.size, R.x - U.x, R.y - U.y, R.z - U.z, &B);
    Corner(p.position, p.size, R.x + U.x, R.y + U.y, R.z + U.z, &C);
    Corner(p.position, p.size, -R.x + U.x, -R.y + U.y, -R.z + U.z, &D);
    const GLfloat color[4] = {p.color.r, p.color.g, p.color.b, p.color.a};
    // The current colour counts with lighting off, the material with lighting on.
    glColor4fv(color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &kNoShine);
    glPushMatrix();
    if (p.rotate) {
      glview::TVertex n{0, 0, 1};
      glview::VertexNormal(A, B, C, &n);
      // OpenGL applies the last call first: the square moves to the origin, turns about its normal
      // and moves back, so it spins in place. The push and pop keep the turn from the next
      // particle.
      glTranslatef(p.position.x, p.position.y, p.position.z);
      glRotatef(p.angle, n.x, n.y, n.z);
      glTranslatef(-p.position.x, -p.position.y, -p.position.z);
    }
    // Corners and texture coordinates: A B C D, or D C B A in the mirrored
    // scene; the texture mirrored left to right when asked.
    const glview::TVertex* corners[4] = {&A, &B, &C, &D};
    // R and U follow the matrix, so A B C D runs counter-clockwise on the screen even in a
    // mirrored scene. With front faces culled the order has to be reversed to stay visible.
    // Texture coordinates go by the place in the list, so D then gets (0, 0) instead of (0, 1).
    if (mirrored) {
      corners[0] = &D;
      corners[1] = &C;
      corners[2] = &B;
      corners[3] = &A;
    }
    static const float kS[2][4] = {{0, 1, 1, 0}, {1, 0, 0, 1}};
    static const float kT[4] = {0, 0, 1, 1};
    const int row = p.mirror ? 1 : 0;
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
      glTexCoord2f(kS[row][k], kT[k]);
      glVertex3f(corners[k]->x, corners[k]->y, corners[k]->z);
    }
    glEnd();
    glPopMatrix();
  }
}

void CParticleManager::SetParticlesSourceColor(float r, float g, float b) {
  sourceColor.r = r;
  sourceColor.g = g;
  sourceColor.b = b;
}

void CParticleManager::SetParticlesColor(float r, float g, float b, std::uint32_t array) {
  CParticle** slot = Array(array);
  if (slot != nullptr && *slot != nullptr) {
    for (std::uint32_t i = 0; i < count; ++i) {
      (*slot)[i].color.r = r;
      (*slot)[i].color.g = g;
      (*slot)[i].color.b = b;
    }
  }
  SetParticlesSourceColor(r, g, b);
}

qk::BOOLEAN CParticleManager::Empty() { return particles1 == nullptr; }

void CParticleManager::DisposeData() {
  // The arrays go before count is cleared, because count tells how many records to destroy.
  FreeArray(particles1, count);
  FreeArray(particles2, count);
  count = 0;
  if (materials != nullptr) {
    for (std::uint32_t i = 0; i < materialCount; ++i) materials[i].DisposeData(0);
    FreeArray(materials, materialCount);
  }
  materialCount = 0;
}

void Init_() {
  // Only the call that finds 0 goes on; each later one returns at once.
  if (g_initCalls.fetch_add(1) != 0) return;
  glview::Init_();
  glviewext::Init_();
  dbgcon::Init_();
}

}  // namespace glpart
