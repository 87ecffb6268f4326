// Materials against bare OpenGL: a frame of 2,000 textured quads whose
// 2,000 materials share 50 textures (each material binds its texture and
// sets its colours and texture unit), against a loop that binds the same
// 50 textures and draws the same quads with nothing else.
#include <benchmark/benchmark.h>

#include <vector>

#include "glview/imagecache.h"
#include "glview/material.h"
#include "glviewext/glviewext.h"
#include "qkgl/gltest.h"
#include "ratio.h"
#include "rtbase/storage.h"

namespace {

using namespace glview;

constexpr int kTextures = 50;
constexpr int kMaterials = 2000;
constexpr std::int32_t kSide = 64;
constexpr int kFrameSide = 64;

// A 2 x 2 grid cell of the frame for quad i.
void Corners(int i, float* p) {
  // Quad 41 is column 1, row 1, so its corner is at (-0.95, -0.95). Rows repeat after 40, so quads
  // 1600 to 1999 lie over quads 0 to 399.
  const float x = static_cast<float>(i % 40) / 20.0f - 1.0f, y = static_cast<float>(i / 40 % 40) / 20.0f - 1.0f;
  const float d = 0.05f;
  // Corners run round the edge of the quad, as GL_QUADS expects, not row by row.
  const float q[12] = {x, y, 0, x, y + d, 0, x + d, y + d, 0, x + d, y, 0};
  for (int k = 0; k < 12; ++k) p[k] = q[k];
}

struct Scene {
  // Declared first, so the context exists before the other members and is destroyed after them.
  qkgl_test::OffscreenContext gl{kFrameSide, kFrameSide};
  // Sized once and never grown, because the materials keep pointers to the elements; declared
  // before materials, so the images also outlive them.
  std::vector<CImageTreeElem> images = std::vector<CImageTreeElem>(kTextures);
  CTextureManager textures;
  std::vector<CMaterial> materials = std::vector<CMaterial>(kMaterials);
  std::vector<GLuint> names;
  std::vector<float> quads = std::vector<float>(12 * kMaterials);

  Scene() {
    glviewext::Initialize3DSystem();
    for (int t = 0; t < kTextures; ++t) {
      CImageTreeElem& e = images[t];
      rtbase::StorageAllocate(e.TexturePixels, std::size_t{3} * kSide * kSide);
      // The cast wraps at 256: texture 49 at byte 20 gives 265, stored as 9. The offset of 5 per
      // texture makes the images differ.
      for (std::int32_t k = 0; k < 3 * kSide * kSide; ++k) e.TexturePixels[k] = static_cast<std::uint8_t>(t * 5 + k);
      // Both pointers name the one block, as the scaled and unscaled sizes are equal.
      e.UnscaledPixels = e.TexturePixels;
      e.TextureWidth = e.UnscaledWidth = kSide;
      e.TextureHeight = e.UnscaledHeight = kSide;
    }
    for (int i = 0; i < kMaterials; ++i) {
      CMaterial& m = materials[i];
      m.Image = &images[i % kTextures];
      m.SetTextureManager(&textures);
      m.SetMipmapping(0);
      m.InitGLTexture(0);
      // Kept so that the bare loop can bind the same textures without going through the materials.
      names.push_back(m.GetTextureId());
      Corners(i, &quads[12 * i]);
    }
  }
};

Scene& S() {
  static Scene s;
  return s;
}

void MaterialFrame() {
  Scene& s = S();
  glClear(GL_COLOR_BUFFER_BIT);
  for (int i = 0; i < kMaterials; ++i) {
    CMaterial& m = s.materials[i];
    m.SetGLMaterial(0, 0, 1);
    m.GLRenderTexturedQuad_v(&s.quads[12 * i], 1, 1);
  }
  // Waits until the drawing is done, so the time covers the rendering and not just the queuing of
  // commands.
  glFinish();
}

void BareFrame() {
  Scene& s = S();
  glClear(GL_COLOR_BUFFER_BIT);
  for (int i = 0; i < kMaterials; ++i) {
    glEnable(GL_TEXTURE_2D);
    // Neighbouring quads use different textures (i % 50), so every bind in the loop is a real
    // change of texture.
    glBindTexture(GL_TEXTURE_2D, s.names[i]);
    const float* p = &s.quads[12 * i];
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3fv(p);
    glTexCoord2f(1, 0);
    glVertex3fv(p + 3);
    glTexCoord2f(1, 1);
    glVertex3fv(p + 6);
    glTexCoord2f(0, 1);
    glVertex3fv(p + 9);
    glEnd();
  }
  glFinish();
}

QK_RATIO("material_frame_vs_bare_gl", MaterialFrame, BareFrame);

void BM_MaterialFrame(benchmark::State& state) {
  for (auto _ : state) MaterialFrame();
}
BENCHMARK(BM_MaterialFrame)->Unit(benchmark::kMillisecond);

}  // namespace
