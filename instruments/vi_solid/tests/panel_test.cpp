// The basic 3D instruments inside 3D panels (tests/data/solid_panel.qk,
// compiled by the real compiler and run by the test host with vi_solid
// and the 3D library's test panel): each instrument becomes a
// sub-instrument whose groups the panel's scene holds, its events still
// run, a click on one of its groups runs the click events of the panel
// and of the instrument, the pointer's scale and zones get the boxes of
// what they draw, and the panels' pictures, drawn by the render
// thread on llvmpipe, equal their goldens: the four instruments in one
// scene, a pointer over a mirror board in both blend modes and over a
// board that receives its planar shadow.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "glview/shadowvolume.h"
#include "solid_app.h"
#include "vi_solidptr/pointer.h"

namespace {

class SolidPanel : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override { Start("solid_panel.qk", true); }

  // The panel's picture once it and the render thread are settled.
  QImage PanelPicture(const char* name) {
    qk_3d::C3DInstrument* panel = Find(name);
    EXPECT_NE(panel, nullptr) << name;
    if (panel == nullptr || !Settle({panel})) return QImage();
    return Picture(panel);
  }
};

// Inside a panel the instruments have no view of their own: their scene
// roots are groups of the panel's scene, and the panel is their visual
// root. The steps' values fired the events as they do in a view.
TEST_F(SolidPanel, InstrumentsDrawInThePanelsSceneAndKeepTheirEvents) {
  qk_3d::C3DInstrument* stage = Find("stage");
  ASSERT_NE(stage, nullptr);
  for (const char* name : {"ptr", "led", "knb", "but"}) {
    qk_3d::C3DInstrument* i = Find(name);
    ASSERT_NE(i, nullptr) << name;
    EXPECT_TRUE(i->HasClassOption(qk_3d::io3DSubInstrument)) << name;
    EXPECT_EQ(i->PGLView, nullptr) << name;
    ASSERT_NE(i->PGroupNode, nullptr) << name;
    EXPECT_EQ(i->PGroupNode->Parent, stage->PGroupNode) << name;
    EXPECT_EQ(qk_3d::GetP3DVisualRoot(i), stage) << name;
    EXPECT_EQ(i->OwnerKind, qk_3d::okPerspectivePanel) << name;
  }
  EXPECT_FALSE(stage->HasClassOption(qk_3d::io3DSubInstrument));
  EXPECT_NE(stage->PGLView, nullptr);
  // As in a view of its own: the limit events of the pointer follow the
  // value shown before, the output at the range end is the value itself.
  EXPECT_EQ(host_.DebugLines,
            (std::vector<std::string>{"ptr 10", "ptr OnOutput 10", "ptr OnBelowLowLimit 10", "ptr 50",
                                      "ptr OnOutput 50", "ptr OnBelowLowLimit 50", "ptr 150",
                                      "ptr OnOutput 150", "ptr OnAboveRange 150", "led OnOutput true",
                                      "knb OnOutput 75", "but OnOutput true", "end"}));
  qkgl_test::ExpectGolden3D("panel_stage", PanelPicture("stage"));
}

// Drawn once, the pointer's scale and zone groups have the boxes of what
// they draw: the scale across the width from its first tick's inner point
// to the top, each zone the extent of its disc round the pointer's centre,
// the low zone left of the centre zone left of the high one, each meeting
// the next; all a sliver
// in depth.
TEST_F(SolidPanel, ThePointersScaleAndZonesGetTheBoxesOfWhatTheyDraw) {
  ASSERT_FALSE(PanelPicture("stage").isNull());
  qk_3d::C3DInstrument* ptr = Find("ptr");
  ASSERT_TRUE(ptr != nullptr && ptr->PGroupNode != nullptr);
  const auto group = [&](const char* name) {
    return ptr->PGroupNode->FindGroup(qk::DWORD(std::strlen(name) - 1), name);
  };
  const glview::TVertex space = ptr->Space;
  const float r = std::sqrt(4.0f / 3.0f * space.x * space.x), v = space.y - r - space.y / 4;
  const float depth = 0.005f * space.z, eps = 1e-3f * space.x;
  ASSERT_NE(group("scale"), nullptr);
  const glview::TAABBoxCoord scale = group("scale")->BoundingBox.AABB;
  EXPECT_NEAR(scale.MaxX, space.x, eps);
  EXPECT_NEAR(scale.MinX, -space.x, eps);
  EXPECT_NEAR(scale.MaxY, space.y, eps);
  EXPECT_NEAR(scale.MinY, v + r * std::sin(3 * M_PI / 4), eps);
  EXPECT_NEAR(scale.MaxZ, depth, eps);
  EXPECT_NEAR(scale.MinZ, -depth, eps);
  std::vector<glview::TAABBoxCoord> zones;
  for (glview::CGroup* g : {group("low_limit"), group("center_limit"), group("high_limit")}) {
    ASSERT_NE(g, nullptr);
    const glview::TAABBoxCoord b = g->BoundingBox.AABB;
    const float reach = 0.95f * r, edge = 0.95f * r * float(std::cos(M_PI / 4));
    EXPECT_GE(b.MinX, -edge - eps);
    EXPECT_LE(b.MaxX, edge + eps);
    EXPECT_LT(b.MinX, b.MaxX);
    EXPECT_GE(b.MinY, v + 0.8f * r * float(std::sin(M_PI / 4)) - eps);
    EXPECT_LE(b.MaxY, v + reach + eps);
    EXPECT_LT(b.MinY, b.MaxY);
    EXPECT_NEAR(b.MaxZ, depth, eps);
    EXPECT_NEAR(b.MinZ, -depth, eps);
    zones.push_back(b);
  }
  const auto middle = [](const glview::TAABBoxCoord& b) { return (b.MinX + b.MaxX) / 2; };
  EXPECT_LT(middle(zones[0]), middle(zones[1]));
  EXPECT_LT(middle(zones[1]), middle(zones[2]));
  // Neighbouring zones meet: each ends where the next begins.
  EXPECT_GT(zones[0].MaxX, zones[1].MinX);
  EXPECT_GT(zones[1].MaxX, zones[2].MinX);
}

// Look_1's arm casts the shadow of what it draws: after the hub's disc
// comes the blade, a wedge narrowing to its tip, turned 270 degrees about x
// with the blade ((x, y, z) becomes (x, z, -y)).
TEST_F(SolidPanel, ThePointersArmCastsTheShadowOfItsBlade) {
  ASSERT_FALSE(PanelPicture("stage").isNull());
  // The plug-in's type information is not linked: "ptr" is a gl_pointer.
  auto* ptr = static_cast<vi_solidptr::CGLPointer*>(Find("ptr"));
  ASSERT_TRUE(ptr != nullptr && ptr->ArmGroup != nullptr);
  ASSERT_EQ(ptr->Section.Look, vi_3dcommon::kLook1);
  glview::CShadowVolume light;
  light.LightPos = glview::T4GLfloat{{0, 200, 100, 1}};
  glview::CRenderInfo info;
  glview::CShadowVolume* built = nullptr;
  w32::EnterCriticalSection(&ptr->CS);
  ptr->GLBuildSilhouetteData(&info, &light, &built, ptr->ArmGroup);
  w32::LeaveCriticalSection(&ptr->CS);
  ASSERT_EQ(built, &ptr->ArmVolume);
  const float w = ptr->Space.x, a = (w / 10 - w / 50) / 2, b = (w / 10 - w / 25) / 2;
  const float tail = -w / 6, tip = 1.2f * w, eps = 1e-4f * w;
  const std::vector<glview::TVertex> blade = {{0, tip, b},     {0, tip, -b},     {-a, tail, b},
                                              {a, tail, b},    {a, tail, -b},    {-a, tail, -b}};
  ASSERT_GE(built->NumVertices, std::int32_t(blade.size()));
  const glview::TVertex* source = built->SourceVertices + built->NumVertices - std::int32_t(blade.size());
  for (std::size_t i = 0; i < blade.size(); ++i) {
    EXPECT_NEAR(source[i].x, blade[i].x, eps) << i;
    EXPECT_NEAR(source[i].y, blade[i].y, eps) << i;
    EXPECT_NEAR(source[i].z, blade[i].z, eps) << i;
  }
  // Nothing of the source reaches further along the arm than the tip.
  for (std::int32_t i = 0; i < built->NumVertices; ++i) EXPECT_LE(built->SourceVertices[i].y, tip + eps) << i;
}

// A click on the pointer's part of the scene picks one of its groups: the
// panel's "On3DMouseClick" gets the pointer's name, the pointer's its
// group's. A click on the panel's background runs neither.
TEST_F(SolidPanel, AClickOnAnInstrumentsGroupRunsThePanelsAndTheInstrumentsClickEvents) {
  qk_3d::C3DInstrument* stage = Find("stage");
  ASSERT_NE(stage, nullptr);
  const QImage picture = PanelPicture("stage");
  ASSERT_FALSE(picture.isNull());
  std::int32_t sx = 0, sy = 0;
  ASSERT_TRUE(stage->PGLView->PosInTop(sx, sy));
  const std::size_t mark = host_.DebugLines.size();
  // The pointer stands in the upper left quarter: its drawn pixel nearest
  // the quarter's middle.
  const std::int32_t w = picture.width(), h = picture.height();
  std::int32_t px = -1, py = -1;
  std::int64_t best = -1;
  for (std::int32_t y = 0; y < h / 2; ++y)
    for (std::int32_t x = 0; x < w / 2; ++x) {
      const QRgb p = picture.pixel(x, y);
      if (qRed(p) + qGreen(p) + qBlue(p) < 120) continue;
      const std::int64_t d = std::int64_t(x - w / 4) * (x - w / 4) + std::int64_t(y - h / 4) * (y - h / 4);
      if (best < 0 || d < best) best = d, px = x, py = y;
    }
  ASSERT_GE(px, 0) << "nothing drawn in the upper left quarter";
  vtest::MousePress(main_, sx + px, sy + py);
  vtest::MouseRelease(main_, sx + px, sy + py);
  ASSERT_TRUE(host_.WaitForDebugLines(mark + 2)) << ::testing::PrintToString(host_.DebugLines);
  const std::vector<std::string> lines = LinesSince(mark);
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "stage clicked ptr");
  EXPECT_EQ(lines[1].rfind("ptr clicked ", 0), 0u) << lines[1];
  // The same click again picks the same again (the first pick's pass
  // leaves nothing that hides the scene from the next one).
  vtest::MousePress(main_, sx + px, sy + py);
  vtest::MouseRelease(main_, sx + px, sy + py);
  ASSERT_TRUE(host_.WaitForDebugLines(mark + 4)) << ::testing::PrintToString(host_.DebugLines);
  EXPECT_EQ(LinesSince(mark + 2), lines);
  // The middle of the lower edge is background.
  vtest::MousePress(main_, sx + w / 2, sy + h - 3);
  vtest::MouseRelease(main_, sx + w / 2, sy + h - 3);
  view::ProcessPending();
  EXPECT_EQ(LinesSince(mark).size(), 4u) << ::testing::PrintToString(LinesSince(mark));
}

// Forgotten by the panel, an instrument's groups leave its scene (the lit
// LED's red goes from the picture) and it is a 3D instrument of its own
// again; registered again, it draws in the scene as before.
TEST_F(SolidPanel, AnInstrumentThePanelForgetsLeavesItsSceneAndRegisteredJoinsAgain) {
  qk_3d::C3DInstrument* stage = Find("stage");
  qk_3d::C3DInstrument* led = Find("led");
  ASSERT_TRUE(stage != nullptr && led != nullptr);
  const auto redInUpperRight = [](const QImage& picture) {
    int count = 0;
    for (int y = 0; y < picture.height() / 2; ++y)
      for (int x = picture.width() / 2; x < picture.width(); ++x) {
        const QRgb p = picture.pixel(x, y);
        if (qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80) ++count;
      }
    return count;
  };
  EXPECT_GT(redInUpperRight(PanelPicture("stage")), 100);
  stage->IForget(led);
  EXPECT_FALSE(led->HasClassOption(qk_3d::io3DSubInstrument));
  EXPECT_EQ(led->PGroupNode->Parent, nullptr);
  EXPECT_EQ(qk_3d::GetP3DVisualRoot(led), led);
  stage->InvalidateView();
  EXPECT_EQ(redInUpperRight(PanelPicture("stage")), 0);
  stage->IRegister(led);
  EXPECT_TRUE(led->HasClassOption(qk_3d::io3DSubInstrument));
  EXPECT_EQ(led->PGroupNode->Parent, stage->PGroupNode);
  EXPECT_EQ(led->PGLView, nullptr);
  qkgl_test::ExpectGolden3D("panel_stage", PanelPicture("stage"));
}

// The effect passes of a panel: the pointer mirrored in a board blended
// additively and subtractively, and its planar shadow on a board.
TEST_F(SolidPanel, MirrorBoardsReflectAndAShadowBoardReceivesThePointer) {
  for (const char* name : {"madd", "msub", "shad"})
    qkgl_test::ExpectGolden3D(std::string("panel_") + name, PanelPicture(name));
}

}  // namespace
