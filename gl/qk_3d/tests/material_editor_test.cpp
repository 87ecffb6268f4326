// The material editor window: its preview model from the library's
// resources and the preview's picture, the controls disabled by the lock
// set and by the image format, sliders and number boxes kept together,
// the preview's turn, OK handing the edited copy back and Cancel or the
// close box leaving it, the placement on the screen, and the material
// edit pane opening it from its button.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "glview/material.h"
#include "qk/cp1250.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3dm/light.h"
#include "qk_3dm/material_editor.h"
#include "qk_3dm/material_pane.h"
#include "qkgl/gltest.h"
#include "rtbase/redir.h"
#include "rtbase/storage.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using qk_3dm::CMaterialEditorWindow;

// A material of the editor's edge cases: rgb, nothing locked.
void EditedMaterial(glview::CMaterial& m) {
  m.SetName(4, "steel");
  m.Ambient = glview::T4GLfloat{{0.2f, 0.3f, 0.4f, 1}};
  m.Diffuse = glview::T4GLfloat{{0.75f, 0.2f, 0.1f, 1}};
  m.Shininess = 64;
  m.ImageFormat = 0;
  m.TextureFilter = 0;
  m.BlendingMode = 0;
  m.TransparencyGamma = 1;
  m.SetTextureMaskPath(7, "mask.bmp");
}

// The notification a control sends its window.
void Notify(vwin::CWindow& window, view::CView& control, std::uint32_t code) {
  vcont::SendNotification(&window, &control, code);
}

class MaterialEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    // What a plug-in runs before it makes its first window.
    qk_3d::Init_();
    qk_3dm::Init_();
    if (view::PBackground == nullptr) background_ = std::make_unique<view::CBackground>();
    EditedMaterial(material_);
  }
  void TearDown() override {
    material_.DisposeData(0);
    background_.reset();
  }
  // A window for the material, built at (20, 20).
  std::unique_ptr<CMaterialEditorWindow> Open(glview::CMaterial& m) {
    auto w = std::make_unique<CMaterialEditorWindow>();
    loaded_ = w->Init(vcore::TRect{20, 20, qk_3dm::kEditorWidth, qk_3dm::kEditorHeight}, &m, nullptr, nullptr);
    return w;
  }

  std::unique_ptr<view::CBackground> background_;
  glview::CMaterial material_;
  bool loaded_ = false;
};

TEST_F(MaterialEditor, ThePreviewReadsTheTestModelFromTheLibrarysResources) {
  auto w = Open(material_);
  ASSERT_TRUE(loaded_);
  qk_3dm::CMaterialPreviewView& p = w->Preview;
  ASSERT_NE(p.Model.mesh, nullptr);
  EXPECT_EQ(p.Model.mesh->numVertices, 1176u);
  EXPECT_GT(p.Model.mesh->numTexCoords, 0u);
  // Normals are computed: the file has none.
  EXPECT_GT(p.Model.mesh->numNormals, 0u);
  std::set<std::string> groups;
  for (globject::CModelGroup* g = p.Model.mesh->groups; g != nullptr; g = g->nextInMesh) groups.insert(g->Name.data());
  for (const char* name : {"l1", "l5", "l10", "Torus", "l_3", "l_D"}) EXPECT_TRUE(groups.count(name)) << name;
  const glview::TVertex size = p.Model.GetDimensions();
  EXPECT_NEAR(std::max({size.x, size.y, size.z}), 2.0f, 1e-4f);
  // The model's material "mat" paints with the edited values, not the
  // library's (Ns 20).
  ASSERT_NE(p.ModelMaterial, nullptr);
  EXPECT_FLOAT_EQ(p.ModelMaterial->Shininess, 64.0f);
  EXPECT_FLOAT_EQ(p.ModelMaterial->Diffuse[0], 0.75f);
  EXPECT_EQ(w->WinTitle(), "Editor materiálu - steel"_cz);
  EXPECT_EQ(w->NameLabel.Text(), "steel");
  w->Done();
}

TEST_F(MaterialEditor, TheImageFormatAndTheLockSetDisableTheirControls) {
  auto w = Open(material_);
  // rgb: no mask and no gamma.
  EXPECT_TRUE(w->MaskBox.IsDisabled());
  EXPECT_TRUE(w->MaskCaption.IsDisabled());
  EXPECT_TRUE(w->GammaBox.IsDisabled());
  EXPECT_TRUE(w->GammaCaption.IsDisabled());
  EXPECT_FALSE(w->TextureBox.IsDisabled());
  w->FormatBox.SetSelIndex(2);
  Notify(*w, w->FormatBox, vcont::ncSelectionConfirmed);
  EXPECT_EQ(w->Material.ImageFormat, 1u);
  EXPECT_FALSE(w->MaskBox.IsDisabled());
  EXPECT_FALSE(w->GammaCaption.IsDisabled());
  w->FormatBox.SetSelIndex(1);
  Notify(*w, w->FormatBox, vcont::ncSelectionConfirmed);
  EXPECT_TRUE(w->MaskBox.IsDisabled());
  w->Done();

  // Ambient locked, alpha not: the ambient group is off but its alpha.
  glview::CMaterial locked;
  EditedMaterial(locked);
  locked.MaterialWord = 1u << qk_3dm::lkAmbient;
  auto l = Open(locked);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(l->Colors[0].Sliders[i].IsDisabled()) << i;
    EXPECT_TRUE(l->Colors[0].Boxes[i].IsDisabled()) << i;
  }
  EXPECT_TRUE(l->Colors[0].Caption.IsDisabled());
  EXPECT_FALSE(l->Colors[0].Sliders[3].IsDisabled());
  EXPECT_FALSE(l->Colors[0].Boxes[3].IsDisabled());
  EXPECT_FALSE(l->Colors[1].Sliders[0].IsDisabled());
  l->Done();
  // Alpha locked decides last, for every group.
  locked.MaterialWord = 1u << qk_3dm::lkAlpha;
  auto a = Open(locked);
  for (int g = 0; g < CMaterialEditorWindow::kColorGroups; ++g) {
    EXPECT_TRUE(a->Colors[g].Sliders[3].IsDisabled()) << g;
    EXPECT_FALSE(a->Colors[g].Sliders[0].IsDisabled()) << g;
  }
  a->Done();
  locked.DisposeData(0);
}

TEST_F(MaterialEditor, SlidersAndBoxesShowOneValueAndChangeBothMaterials) {
  auto w = Open(material_);
  ASSERT_TRUE(loaded_);
  // Shininess 64 shows 500 and 0.5.
  EXPECT_EQ(w->ShininessSlider.Value(), 500);
  EXPECT_DOUBLE_EQ(w->ShininessBox.GetValue(), 0.5);
  EXPECT_EQ(w->Colors[1].Sliders[0].Value(), 750);
  // A slider moved to 537: its box and both materials take 0.537.
  vcont::CValueBar& green = w->Colors[0].Sliders[1];
  green.SetValue(537);
  Notify(*w, green, vcont::ncHBarMoved);
  EXPECT_DOUBLE_EQ(w->Colors[0].Boxes[1].GetValue(), 0.537);
  EXPECT_FLOAT_EQ(w->Material.Ambient[1], 0.537f);
  EXPECT_FLOAT_EQ(w->Preview.ModelMaterial->Ambient[1], 0.537f);
  // 0.5371 typed into the box moves the slider to 537.
  vcont::CRealCountBox& box = w->Colors[2].Boxes[0];
  box.SetText("0.5371");
  Notify(*w, box, vcont::ncTextChanged);
  EXPECT_EQ(w->Colors[2].Sliders[0].Value(), 537);
  EXPECT_FLOAT_EQ(w->Material.Specular[0], 0.5371f);
  // The shininess slider: on the OpenGL scale in both materials.
  w->ShininessSlider.SetValue(250);
  Notify(*w, w->ShininessSlider, vcont::ncHBarTracked);
  EXPECT_DOUBLE_EQ(w->ShininessBox.GetValue(), 0.25);
  EXPECT_FLOAT_EQ(w->Material.Shininess, 32.0f);
  EXPECT_FLOAT_EQ(w->Preview.ModelMaterial->Shininess, 32.0f);
  w->Done();

  EXPECT_EQ(qk_3dm::ValueToSliderPosition(0.5379), 537);
  EXPECT_DOUBLE_EQ(qk_3dm::SliderPositionToValue(1000), 1.0);
}

TEST_F(MaterialEditor, ThePreviewTurnsTwoDegreesATick) {
  qk_3dm::CMaterialPreviewView p;
  vcore::TEvent tick;
  std::vector<float> angles;
  for (int i = 0; i < 182; ++i) {
    tick.Kind = vcore::evTimer;
    p.ReceiveEvent(&tick);
    if (i < 2 || i >= 178) angles.push_back(p.Angle);
  }
  EXPECT_EQ(angles, (std::vector<float>{2, 4, 358, 360, 2, 4}));
}

TEST_F(MaterialEditor, OkHandsTheEditedCopyBackAndCancelOrClosingLeavesTheMaterial) {
  glview::CMaterial target;
  EditedMaterial(target);
  const vcore::TRect pane{100, 50, 200, 20};
  // The close box is Cancel: nothing reaches the target.
  std::size_t steps = vtest::RunWithSteps<CMaterialEditorWindow>(
      [&] {
        EXPECT_FALSE(qk_3dm::RunMaterialEditor(view::PBackground, &material_, pane, nullptr, nullptr, &target));
      },
      {[](CMaterialEditorWindow& w) {
        w.Colors[0].Sliders[0].SetValue(900);
        Notify(w, w.Colors[0].Sliders[0], vcont::ncHBarMoved);
        w.MakeEvent(vcore::evCommand, vcore::cmClose);
      }});
  EXPECT_EQ(steps, 1u);
  EXPECT_FLOAT_EQ(target.Ambient[0], 0.2f);
  // Cancel likewise.
  steps = vtest::RunWithSteps<CMaterialEditorWindow>(
      [&] {
        EXPECT_FALSE(qk_3dm::RunMaterialEditor(view::PBackground, &material_, pane, nullptr, nullptr, &target));
      },
      {[](CMaterialEditorWindow& w) {
        w.Colors[0].Sliders[0].SetValue(900);
        Notify(w, w.Colors[0].Sliders[0], vcont::ncHBarMoved);
        EXPECT_TRUE(vtest::ClickOn(w, w.CancelButton));
      }});
  EXPECT_EQ(steps, 1u);
  EXPECT_FLOAT_EQ(target.Ambient[0], 0.2f);
  char mask[32] = "";
  target.GetTextureMaskPath(sizeof mask - 1, mask);
  EXPECT_STREQ(mask, "mask.bmp");
  // OK: the edited values, and, with the format rgb, no mask file.
  vcore::TRect placed{};
  steps = vtest::RunWithSteps<CMaterialEditorWindow>(
      [&] { EXPECT_TRUE(qk_3dm::RunMaterialEditor(view::PBackground, &material_, pane, nullptr, nullptr, &target)); },
      {[&](CMaterialEditorWindow& w) {
        placed = w.Rect;
        w.Colors[0].Sliders[0].SetValue(900);
        Notify(w, w.Colors[0].Sliders[0], vcont::ncHBarMoved);
        EXPECT_TRUE(vtest::ClickOn(w, w.OkButton));
      }});
  EXPECT_EQ(steps, 1u);
  EXPECT_FLOAT_EQ(target.Ambient[0], 0.9f);
  target.GetTextureMaskPath(sizeof mask - 1, mask);
  EXPECT_STREQ(mask, "");
  // Below the pane.
  EXPECT_EQ(placed.x, 100);
  EXPECT_EQ(placed.y, 70);
  // Near the right edge of the screen: to the left of the pane.
  const vcore::TRect right{vgr::GetWidth() - 100, 50, 100, 20};
  vtest::RunWithSteps<CMaterialEditorWindow>(
      [&] { qk_3dm::RunMaterialEditor(view::PBackground, &material_, right, nullptr, nullptr, &target); },
      {[&](CMaterialEditorWindow& w) {
        placed = w.Rect;
        w.MakeEvent(vcore::evCommand, vcore::cmClose);
      }});
  EXPECT_EQ(placed.x, std::max(0, right.x - qk_3dm::kEditorWidth));
  target.DisposeData(0);
}

TEST_F(MaterialEditor, ThePreviewShowsTheMaterialOnTheTurnedModel) {
  auto w = Open(material_);
  ASSERT_TRUE(loaded_);
  view::PBackground->Register(w.get());
  w->Show();
  ASSERT_TRUE(w->Preview.CreatePeerWindow());
  // A fixed turn, and the preview's timer stopped so that it stays.
  view::ForgetTimer(&w->Preview);
  w->Preview.Angle = 30;
  w->Preview.Render();
  ASSERT_GT(w->Preview.Frames, 0);
  view::ProcessPending();
  const QImage all = vtest::WindowImage(w.get());
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(w->Preview.PosInTop(x, y));
  qkgl_test::ExpectGolden3D("material_editor_preview",
                            all.copy(x, y, w->Preview.Rect.w, w->Preview.Rect.h).convertToFormat(QImage::Format_RGB32));
  // The whole window with its controls.
  qkgl_test::ExpectGolden3D("material_editor_window", all.convertToFormat(QImage::Format_RGB32));
  w->Done();
}

// The pane's button opens the editor; OK there takes the edit over.
TEST_F(MaterialEditor, ThePanesButtonOpensTheEditorAndOkModifiesThePane) {
  qk_3dm::CMaterialEditPane pane;
  pane.Init(&material_, nullptr, nullptr, false);
  vcore::TEvent press;
  press.Kind = vcore::evCommand;
  press.Code = qk_3dm::kMaterialButtonCommand;
  vtest::RunWithSteps<CMaterialEditorWindow>([&] { pane.ReceiveEvent(&press); },
                                             {[](CMaterialEditorWindow& w) {
                                               w.MakeEvent(vcore::evCommand, vcore::cmClose);
                                             }});
  EXPECT_FALSE(pane.IsModified());
  press.Kind = vcore::evCommand;
  press.Code = qk_3dm::kMaterialButtonCommand;
  vtest::RunWithSteps<CMaterialEditorWindow>([&] { pane.ReceiveEvent(&press); },
                                             {[](CMaterialEditorWindow& w) {
                                               w.BlendingBox.SetSelIndex(2);
                                               Notify(w, w.BlendingBox, vcont::ncSelectionConfirmed);
                                               EXPECT_TRUE(vtest::ClickOn(w, w.OkButton));
                                             }});
  EXPECT_TRUE(pane.IsModified());
  EXPECT_EQ(pane.Material.BlendingMode, 1u);
  pane.Done();
}

// The image directories of an edited material go into the redirection.
TEST_F(MaterialEditor, AnImageDirectoryIsAddedToTheRuleOfItsKind) {
  FIOR::CRed2A red;
  red.InitTable();
  std::strcpy(red.defaultDir, "/app");
  qk_3dm::CMaterialEditPane pane;
  pane.Init(&material_, &red, nullptr, false);
  const char dir[] = "/app/Textures";
  pane.AddToRed(sizeof dir - 2, dir, 7, "Wood.BMP");
  ASSERT_NE(red.rules, nullptr);
  EXPECT_STREQ(red.rules->pattern, "*.bmp");
  ASSERT_NE(red.rules->dirs, nullptr);
  EXPECT_STREQ(red.rules->dirs->dir, ".\\textures");
  // The same kind again: appended to that rule; another kind: a new rule.
  const char other[] = "/data/pictures";
  pane.AddToRed(sizeof other - 2, other, 7, "bark.bmp");
  ASSERT_NE(red.rules->dirs->next, nullptr);
  EXPECT_STREQ(red.rules->dirs->next->dir, "/data/pictures");
  pane.AddToRed(sizeof other - 2, other, 7, "bark.png");
  ASSERT_NE(red.rules->next, nullptr);
  EXPECT_STREQ(red.rules->next->pattern, "*.png");
  // Nothing for an empty directory or name.
  pane.AddToRed(0, "", 7, "bark.tga");
  pane.AddToRed(sizeof other - 2, other, 0, "");
  EXPECT_EQ(red.rules->next->next, nullptr);
  pane.Done();
  red.FreeRules();
}

}  // namespace
