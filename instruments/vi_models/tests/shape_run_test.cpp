// The basic solids in an application compiled by the real compiler and
// run by the basic instruments' test host: the ten kinds against their
// goldens (the palette's thumbnails), the half sphere's ground disc in its
// own material only when the section gives one, the quadric sphere and
// the library's textured sphere, the display lists shared only between
// shapes of equal space, the open kinds' shadow sources, and the palette;
// and the keys of the flange's and the bend's lists with a texture on
// one of their materials (tests/data/fittings_textured.qk).
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "qk_3d/managers.h"
#include "solid_app.h"
#include "vi_bend/bend.h"
#include "vi_flang/flange.h"
#include "vi_shape/shape.h"

namespace {

using vi_shape::CGLShape;

// An 8 x 8 checker of blue and white as a 24-bit BMP file.
void WriteChecker(const std::string& path) {
  constexpr int n = 8;
  std::vector<std::uint8_t> b;
  const auto u16 = [&](std::uint32_t v) { b.push_back(std::uint8_t(v)); b.push_back(std::uint8_t(v >> 8)); };
  const auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
  b.push_back('B');
  b.push_back('M');
  u32(54 + n * n * 3);
  u32(0);
  u32(54);
  u32(40);
  u32(n);
  u32(n);
  u16(1);
  u16(24);
  u32(0);
  u32(n * n * 3);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const bool dark = ((x / 2) + (y / 2)) % 2 == 0;
      b.push_back(dark ? 200 : 255);
      b.push_back(dark ? 60 : 255);
      b.push_back(dark ? 20 : 255);
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class ShapesApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_models.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_models_shapes");
    WriteChecker((dir_ / "checker.bmp").string());
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("shapes_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  CGLShape* Shape(const std::string& name) { return static_cast<CGLShape*>(Find(name)); }
};

// The ten kinds, each the palette's thumbnail of its index; a drop from
// thumbnail n gives kind n.
TEST_F(ShapesApp, PaletteThumbnails) {
  ExpectThumbnails(220, 229);
  for (qk::DWORD k = 0; k < vi_shape::kKindCount; ++k)
    EXPECT_EQ(Shape("thumb" + std::to_string(220 + k))->Kind, k);
  vi_solid_test::CPalettePage page("gl_shape", 10, 100, 100);
  ASSERT_TRUE(page.Made());
  qk_vinst::CInstrument* dropped = page.Drop(7);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(static_cast<CGLShape*>(dropped)->Kind, vi_shape::skOpenCone);
  qk_vinst::DestroyInstrument(dropped);
}

// The half sphere's ground disc takes "ground" only when the section gives
// it; the sphere of repeats 1 is the quadric, of repeat 2 the library's.
TEST_F(ShapesApp, TheGroundDiscAndTheTwoSpheres) {
  CGLShape* ground = Shape("ground");
  CGLShape* bare = Shape("bare");
  EXPECT_TRUE(ground->GroundDefined);
  EXPECT_EQ(&ground->GroundDiscMaterial(), &ground->GroundMaterial);
  EXPECT_FALSE(bare->GroundDefined);
  EXPECT_EQ(&bare->GroundDiscMaterial(), &bare->SurfaceMaterial);
  EXPECT_TRUE(vi_shape::QuadricSphere(Shape("quadric")->XTexRepeat, Shape("quadric")->YTexRepeat));
  EXPECT_FALSE(vi_shape::QuadricSphere(Shape("tiled")->XTexRepeat, Shape("tiled")->YTexRepeat));
  EXPECT_TRUE(Shape("tiled")->SurfaceMaterial.IsImage());
  ExpectPictures("shape_", {"ground", "bare", "quadric", "tiled"});
}

// Shapes of equal space share their lists; a box of 160 x 160 x 10 and
// one of 200 x 120 x 10 (the same sum) each draw their own.
TEST_F(ShapesApp, ListsAreSharedOnlyBetweenEqualSpaces) {
  CGLShape* a = Shape("boxa");
  CGLShape* b = Shape("boxb");
  CGLShape* flat = Shape("flat");
  CGLShape* slim = Shape("slim");
  ASSERT_TRUE(Settle({a, b, flat, slim}));
  ASSERT_NE(a->BodyList, 0u);
  EXPECT_NE(flat->BodyList, 0u);
  EXPECT_NE(slim->BodyList, 0u);
  // Each view is a context of its own: the lists of one context are
  // compared by drawing the two boxes' keys in one.
  qkgl_test::OffscreenContext context(32, 32);
  ASSERT_TRUE(context.Current());
  bool created = false;
  const qk::DWORD fa = qk_3d::PDisplayListManager->CreateDisplayList(flat, vi_shape::skBox, &created);
  EXPECT_TRUE(created);
  const qk::DWORD sa = qk_3d::PDisplayListManager->CreateDisplayList(slim, vi_shape::skBox, &created);
  EXPECT_TRUE(created);
  EXPECT_NE(fa, sa);
  const qk::DWORD aa = qk_3d::PDisplayListManager->CreateDisplayList(a, vi_shape::skBox, &created);
  EXPECT_TRUE(created);
  const qk::DWORD bb = qk_3d::PDisplayListManager->CreateDisplayList(b, vi_shape::skBox, &created);
  EXPECT_FALSE(created);
  EXPECT_EQ(aa, bb);
  qk::DWORD lists[] = {fa, sa, aa, bb};
  CGLShape* owners[] = {flat, slim, a, b};
  for (int k = 0; k < 4; ++k) qk_3d::PDisplayListManager->DeleteDisplayList(owners[k], &lists[k], false);
}

// The open kinds cast their shadows as open surfaces; the closed ones as
// solids: the kind of each source, and the open cylinder has no caps (its
// source is the side's only).
TEST_F(ShapesApp, TheOpenKindsShadowsAreOpenSurfaces) {
  qkgl_test::OffscreenContext context(32, 32);
  ASSERT_TRUE(context.Current());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glview::CRenderInfo info;
  glview::CShadowVolume light;
  light.LightPos = glview::T4GLfloat{{20, 80, 100, 1}};
  for (qk::DWORD k = 0; k < vi_shape::kKindCount; ++k) {
    CGLShape* s = Shape("thumb" + std::to_string(220 + k));
    glview::CShadowVolume* v = nullptr;
    s->GLBuildSilhouetteData(&info, &light, &v, s->PGroupNode);
    ASSERT_NE(v, nullptr) << k;
    EXPECT_GT(v->NumVertices, 0) << k;
    EXPECT_EQ(v->OccluderKind, vi_shape::IsOpenKind(k) ? glview::kOccluderTriangles
                                                       : glview::kOccluderClosed)
        << k;
  }
  const glview::CShadowVolume& closed = Shape("thumb224")->ShadowVolume;
  const glview::CShadowVolume& open = Shape("thumb225")->ShadowVolume;
  EXPECT_LT(open.NumVertices, closed.NumVertices);
  EXPECT_LT(open.NumTriangles, closed.NumTriangles);
}

// The display-list manager of the run, noting the keys each instrument
// asks for (on the render thread).
class CKeyNotingManager : public qk_3d::CDisplayListManager {
public:
  qk::DWORD CreateDisplayList(qk_3d::C3DInstrument* instrument, qk::DWORD id, bool* created) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      keys_[instrument].insert(id);
    }
    return qk_3d::CDisplayListManager::CreateDisplayList(instrument, id, created);
  }
  std::set<qk::DWORD> KeysOf(qk_3d::C3DInstrument* instrument) {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_[instrument];
  }

private:
  std::mutex mutex_;
  std::map<qk_3d::C3DInstrument*, std::set<qk::DWORD>> keys_;
};

class TexturedFittings : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    previous_ = qk_3d::PDisplayListManager;
    qk_3d::PDisplayListManager = &manager_;
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_models.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_models_textured");
    WriteChecker((dir_ / "checker.bmp").string());
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("fittings_textured.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    vi_solid_test::CSolidApp::TearDown();
    manager_.DeleteAllDisplayLists();
    qk_3d::PDisplayListManager = previous_;
  }
  CKeyNotingManager manager_;
  qk_3d::CDisplayListManager* previous_ = nullptr;
};

// A texture on "screws" only switches the screws list to its textured key
// and leaves the disc or the pipe plain; one on "off" or "on" does the
// opposite. An instrument that leaves the render thread gives its
// textures back with its context's resources.
TEST_F(TexturedFittings, ATextureSwitchesOnlyTheListOfItsMaterial) {
  using vi_bend::PipeKey;
  using vi_bend::ScrewsKey;
  const struct {
    const char* Name;
    std::set<qk::DWORD> Keys;
    const char* Textured; // the material with the texture
  } cases[] = {
      {"fscrews", {vi_flang::kKeyDisc, vi_flang::kKeyScrewsTextured}, "screws"},
      {"foff", {vi_flang::kKeyDiscTextured, vi_flang::kKeyScrews}, "off"},
      {"bscrews",
       {PipeKey(vi_bend::lkElbow, vi_bend::thMedium, false),
        ScrewsKey(vi_bend::lkElbow, vi_bend::thMedium, true)},
       "screws"},
      {"bon",
       {PipeKey(vi_bend::lkElbow, vi_bend::thMedium, true),
        ScrewsKey(vi_bend::lkElbow, vi_bend::thMedium, false)},
       "on"},
  };
  std::vector<qk_3d::C3DInstrument*> shown;
  for (const auto& k : cases) {
    shown.push_back(Find(k.Name));
    ASSERT_NE(shown.back(), nullptr) << k.Name;
  }
  ASSERT_TRUE(Settle(shown));
  for (std::size_t k = 0; k < shown.size(); ++k) {
    SCOPED_TRACE(cases[k].Name);
    EXPECT_EQ(manager_.KeysOf(shown[k]), cases[k].Keys);
    std::string material = cases[k].Textured;
    glview::CMaterial* m =
        shown[k]->FindMaterial(qk::DWORD(material.size()), material.data());
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsTexture());
    shown[k]->PrepareForDone();
    EXPECT_FALSE(m->IsTexture());
  }
}

} // namespace
