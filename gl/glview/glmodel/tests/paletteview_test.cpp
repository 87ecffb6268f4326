// The model preview: a model of any size brought to the unit box with its
// normals computed only when the file has none, a reload replacing the
// model and a failed one leaving the view empty, and the picture painted
// into the view's window, off-screen and through the printing contexts of
// both methods into the current device, which a window paint leaves alone.
#include "glmodel/paletteview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>
#include <memory>
#include <string>

#include "model_fixture.h"
#include "qkgl/gltest.h"
#include "views/vgr.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using glmodel::CPaletteModelView;
using glmodel_tests::kErrHigh;

// A square pyramid leaning towards the eye, far from the origin and 400
// units wide: four sides of four slopes face the viewer, in a colour of
// their own library.
constexpr char kPyramid[] =
    "mtllib pyramid.mtl\n"
    "v 100 0 -20\nv 500 0 -20\nv 500 400 -20\nv 100 400 -20\nv 220 260 180\n"
    "g sides\nusemtl side\nf 1 2 5\nf 2 3 5\nf 3 4 5\nf 4 1 5\ng base\nusemtl base\nf 1 4 3 2\n";
constexpr char kPyramidMaterials[] =
    "newmtl side\nKa 0.2 0.1 0.05\nKd 0.9 0.5 0.2\nnewmtl base\nKd 0.2 0.3 0.9\n";
// A triangle whose one normal the file gives.
constexpr char kTriangleWithNormal[] =
    "v 0 0 0\nv 2 0 0\nv 0 1 0\nvn 0.6 0 0.8\nf 1//1 2//1 3//1\n";

class PreviewModels : public glmodel_tests::ModelFiles {
 protected:
  glview::TVertex Min() {
    glview::TVertex min{globject::kUnsetExtent, globject::kUnsetExtent, globject::kUnsetExtent}, max = min;
    view_.model.mesh->GetMinMaxVerticesStructure(&min, &max);
    return min;
  }
  glview::TVertex Max() {
    glview::TVertex min{globject::kUnsetExtent, globject::kUnsetExtent, globject::kUnsetExtent}, max = min;
    view_.model.mesh->GetMinMaxVerticesStructure(&min, &max);
    return max;
  }
  bool Load(const std::string& path) {
    err_[0] = 0;
    return view_.LoadFile(kErrHigh, err_, static_cast<qk::DWORD>(path.size()), path.c_str()) != 0;
  }

  CPaletteModelView view_;
  char err_[kErrHigh + 1] = {};
};

TEST_F(PreviewModels, AnyModelFillsTheUnitBoxAndGetsNormalsOnlyWhenItHasNone) {
  Write("pyramid.mtl", kPyramidMaterials);
  ASSERT_TRUE(Load(Write("pyramid.obj", kPyramid))) << err_;
  ASSERT_NE(view_.model.mesh, nullptr);
  EXPECT_EQ(view_.model.geometryTransferMethod, globject::gtmImmediate);
  // The largest extent (x, 400) spans -1 to 1; the others keep the ratio.
  EXPECT_NEAR(Min().x, -1.0f, 1e-5f);
  EXPECT_NEAR(Max().x, 1.0f, 1e-5f);
  EXPECT_NEAR(Max().y - Min().y, 2.0f, 1e-5f);
  EXPECT_NEAR(Max().z - Min().z, 1.0f, 1e-5f);
  EXPECT_GT(view_.model.mesh->numNormals, 0u);
  EXPECT_GT(view_.model.mesh->numFacetNorms, 0u);

  // A second file replaces the first; its own normal is kept as it was.
  ASSERT_TRUE(Load(Write("normal.obj", kTriangleWithNormal))) << err_;
  ASSERT_NE(view_.model.mesh, nullptr);
  EXPECT_EQ(view_.model.mesh->numVertices, 3u);
  ASSERT_EQ(view_.model.mesh->numNormals, 1u);
  const glview::TVertex n = view_.model.mesh->normals[0];
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  EXPECT_NEAR(Max().x - Min().x, 2.0f, 1e-5f);

  // A failed load leaves the view empty, with the reader's reason.
  EXPECT_FALSE(Load((dir_ / "missing.obj").string()));
  EXPECT_EQ(view_.model.mesh, nullptr);
  EXPECT_NE(err_[0], 0);
  EXPECT_FALSE(Load(Write("broken.obj", "v 0 0 0\nf 1 2 9\n")));
  EXPECT_EQ(view_.model.mesh, nullptr);
}

// The pyramid's points and triangles for a plain OBJ and a 3DS file.
constexpr float kPyramidPoints[5][3] = {
    {100, 0, -20}, {500, 0, -20}, {500, 400, -20}, {100, 400, -20}, {220, 260, 180}};
constexpr std::uint16_t kPyramidFaces[6][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {0, 3, 2}, {0, 2, 1}};

std::string PlainPyramidObj() {
  std::string text;
  for (const auto& p : kPyramidPoints)
    text += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
  for (const auto& f : kPyramidFaces)
    text += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " + std::to_string(f[2] + 1) + "\n";
  return text;
}

// The same pyramid a hundred times smaller and elsewhere.
std::string SmallPyramid3DS() {
  std::vector<glview::TVertex> points;
  for (const auto& p : kPyramidPoints) points.push_back({p[0] / 100 + 5, p[1] / 100 - 3, p[2] / 100 + 2});
  std::vector<std::array<std::uint16_t, 3>> faces;
  for (const auto& f : kPyramidFaces) faces.push_back({f[0], f[1], f[2]});
  return glmodel_tests::File3DS(
      {glmodel_tests::Object3DS("pyramid", {glmodel_tests::Vertices3DS(points), glmodel_tests::Faces3DS(faces)})});
}

// A thumbnail of 64 x 64 painted by a preview that has no window, into a
// graphics context of the caller.
class PreviewThumbnail : public glmodel_tests::ModelFiles {
 protected:
  void SetUp() override {
    ModelFiles::SetUp();
    preview_.Init(vcore::TRect{0, 0, 64, 64});
  }
  void TearDown() override {
    preview_.Done();
    ModelFiles::TearDown();
  }
  bool Load(const std::string& path) {
    char err[kErrHigh + 1] = {};
    return preview_.LoadFile(kErrHigh, err, static_cast<qk::DWORD>(path.size()), path.c_str()) != 0;
  }
  QImage Thumbnail(bool printing) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(0xFF00FF00u);
    preview_.SetPrinting(printing);
    vgr::InitDeviceGC(&image);
    preview_.PaintView();
    vgr::DoneDeviceGC();
    preview_.SetPrinting(false);
    return image;
  }

  CPaletteModelView preview_;
};

TEST_F(PreviewThumbnail, ModelsOfAnySizeAndFormatGiveOneThumbnailAndAFailedLoadAnEmptyOne) {
  ASSERT_TRUE(Load(Write("plain.obj", PlainPyramidObj())));
  // Without the printing bit a preview without a window paints nothing.
  const QImage poisoned = Thumbnail(false);
  EXPECT_EQ(poisoned.pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(poisoned.pixel(32, 32), 0xFF00FF00u);
  // A model without a material library is lit in the default material:
  // its sides facing the light in other shades than the rest, none of
  // them the flat white of an unlit silhouette.
  const QImage plain = Thumbnail(true);
  qkgl_test::ExpectGolden3D("palette_thumbnail_obj", plain);
  std::vector<QRgb> shades;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const QRgb c = plain.pixel(x, y) & 0xFFFFFFu;
      if (c == 0) continue;  // the clear colour
      EXPECT_NE(c, 0xFFFFFFu) << x << "," << y;
      if (std::find(shades.begin(), shades.end(), c) == shades.end()) shades.push_back(c);
    }
  EXPECT_GE(shades.size(), 2u);
  // The 3DS reader turns the file's z-up space into the scene's y-up one.
  ASSERT_TRUE(Load(Write("small.3ds", SmallPyramid3DS())));
  EXPECT_GT(preview_.model.mesh->numNormals, 0u);
  const glview::TVertex size = preview_.model.GetDimensions();
  EXPECT_NEAR(std::max({size.x, size.y, size.z}), 2.0f, 1e-5f);
  qkgl_test::ExpectGolden3D("palette_thumbnail_3ds", Thumbnail(true));
  // A failed second load: the clear colour only.
  EXPECT_FALSE(Load(Write("cut.3ds", SmallPyramid3DS().substr(0, 40))));
  const QImage empty = Thumbnail(true);
  for (int y = 0; y < 64; y += 5)
    for (int x = 0; x < 64; x += 5) ASSERT_EQ(empty.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
}

// A window holding a preview of 96 x 80 at (8, 8) of its client area.
class PreviewWindow : public glmodel_tests::ModelFiles {
 protected:
  void SetUp() override {
    ModelFiles::SetUp();
    if (view::PBackground == nullptr) background_ = std::make_unique<view::CBackground>();
    win_.Init(vcore::TRect{30, 30, 130, 130}, vwin::wsTitle | vwin::wsFrame, "preview");
    preview_.Init(vcore::TRect{8, 8, 96, 80});
    win_.Register(&preview_);
    view::PBackground->Register(&win_);
    ASSERT_TRUE(preview_.CreatePeerWindow());
    Write("pyramid.mtl", kPyramidMaterials);
    const std::string path = Write("pyramid.obj", kPyramid);
    char err[kErrHigh + 1] = {};
    ASSERT_TRUE(preview_.LoadFile(kErrHigh, err, static_cast<qk::DWORD>(path.size()), path.c_str())) << err;
    view::ProcessPending();
  }
  void TearDown() override {
    if (!done_) preview_.Done();
    win_.Done();
    background_.reset();
    ModelFiles::TearDown();
  }
  // The view's part of its window.
  QImage WindowPicture() {
    view::ProcessPending();
    const QImage all = vtest::WindowImage(&win_);
    std::int32_t x = 0, y = 0;
    if (!preview_.PosInTop(x, y)) return QImage();
    return all.copy(x, y, preview_.Rect.w, preview_.Rect.h);
  }
  // The preview painted into a device image of its size filled with
  // magenta, with the printing bit as given.
  QImage PaintedIntoDevice(bool printing) {
    QImage image(preview_.Rect.w, preview_.Rect.h, QImage::Format_RGB32);
    image.fill(kMagenta);
    preview_.SetPrinting(printing);
    vgr::InitDeviceGC(&image);
    preview_.PaintView();
    vgr::DoneDeviceGC();
    preview_.SetPrinting(false);
    return image;
  }
  static bool AllMagenta(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if ((image.pixel(x, y) & 0xFFFFFFu) != (kMagenta & 0xFFFFFFu)) return false;
    return true;
  }

  static constexpr QRgb kMagenta = 0xFFFF00FFu;
  std::unique_ptr<view::CBackground> background_;
  vwin::CWindow win_;
  CPaletteModelView preview_;
  bool done_ = false;
};

TEST_F(PreviewWindow, AWindowPaintLeavesTheDeviceAloneAndEveryPrintingPathGivesOnePicture) {
  // Into its own window: the device is not touched.
  const QImage device = PaintedIntoDevice(false);
  EXPECT_TRUE(AllMagenta(device));
  qkgl_test::ExpectGolden3D("palette_preview_pyramid", WindowPicture());

  // Off-screen (the target the view starts with): the same picture in the
  // device, the window context kept for the next window paint.
  ASSERT_EQ(preview_.PrintMethod, glview::kPrintBitmapReplacesWindow);
  const QImage offScreen = PaintedIntoDevice(true);
  EXPECT_EQ(preview_.PrintMethod, glview::kPrintBitmapInProgress);
  EXPECT_NE(preview_.HRC, nullptr);
  EXPECT_EQ(preview_.BitmapHRC, nullptr);
  qkgl_test::ExpectGolden3D("palette_preview_pyramid", offScreen);
  // Painted again off-screen from target 2.
  qkgl_test::ExpectGolden3D("palette_preview_pyramid", PaintedIntoDevice(true));

  // Through the window's own context and through a dummy view.
  for (std::uint32_t method : {glview::kPrintOwnWindow, glview::kPrintDummyView}) {
    SCOPED_TRACE(method);
    preview_.PrintMethod = method;
    qkgl_test::ExpectGolden3D("palette_preview_pyramid", PaintedIntoDevice(true));
    EXPECT_EQ(preview_.PrintView, nullptr);
  }
  EXPECT_EQ(w32::wglGetCurrentContext(), nullptr);

  // Any other target paints nothing.
  preview_.PrintMethod = 7;
  EXPECT_TRUE(AllMagenta(PaintedIntoDevice(true)));
  preview_.PrintMethod = glview::kPrintOwnWindow;

  // After Done the model is gone.
  preview_.Done();
  done_ = true;
  EXPECT_EQ(preview_.model.mesh, nullptr);
}

TEST_F(PreviewWindow, AnEmptyPreviewPaintsTheClearColour) {
  preview_.model.DisposeModel();
  const QImage image = PaintedIntoDevice(true);
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7) ASSERT_EQ(image.pixel(x, y) & 0xFFFFFFu, 0u) << x << "," << y;
}

}  // namespace
