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
#include "glviewext/glviewext.h"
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

// Where the controls sit, in the window's interior (measured from the
// preview, which sits at 5, 36).
TEST_F(MaterialEditor, TheControlsSitWhereTheLayoutPutsThem) {
  auto w = Open(material_);
  ASSERT_TRUE(loaded_);
  const vcore::TRect preview = w->Preview.Rect;
  EXPECT_EQ(preview.w, 210);
  EXPECT_EQ(preview.h, 210);
  const std::int32_t h = w->InteriorRect().h;
  struct TPlace {
    const char* what;
    view::CView& control;
    // A width of 0: sized to the text; a height of 0: the framework's own
    // (a file box is as high as its edit field and button).
    std::int32_t x, y, width, height;
  } places[] = {
      {"ok", w->OkButton, 30, h - 32, 70, 27},
      {"cancel", w->CancelButton, 120, h - 32, 70, 27},
      {"ambient caption", w->Colors[0].Caption, 240, 7, 0, 0},
      {"diffuse caption", w->Colors[1].Caption, 240, 112, 0, 0},
      {"specular caption", w->Colors[2].Caption, 450, 7, 0, 0},
      {"emissive caption", w->Colors[3].Caption, 450, 112, 0, 0},
      {"specular R", w->Colors[2].Letters[0], 440, 27, 0, 0},
      {"emissive A", w->Colors[3].Letters[3], 440, 192, 0, 0},
      {"diffuse blue slider", w->Colors[1].Sliders[2], 240, 172, 120, 18},
      {"emissive alpha box", w->Colors[3].Boxes[3], 575, 192, 60, 18},
      {"shininess slider", w->ShininessSlider, 240, 238, 120, 18},
      {"shininess box", w->ShininessBox, 365, 238, 60, 18},
      {"filter", w->FilterBox, 315, 258, 110, 18},
      {"format", w->FormatBox, 315, 278, 110, 18},
      {"blending", w->BlendingBox, 315, 298, 110, 18},
      {"texture file", w->TextureBox, 450, 234, 185, 0},
      {"mask file", w->MaskBox, 450, 271, 185, 0},
      {"normal map file", w->NormalmapBox, 450, 308, 185, 0},
      {"height map caption", w->HeightmapCaption, 450, 329, 0, 0},
      {"height map file", w->HeightmapBox, 450, 345, 185, 0},
      {"gamma", w->GammaBox, 365, 328, 60, 18},
      {"name caption", w->NameCaption, 240, h - 23, 0, 0},
  };
  for (const TPlace& p : places) {
    SCOPED_TRACE(p.what);
    const vcore::TRect r = p.control.Rect;
    EXPECT_EQ(r.x - preview.x + 5, p.x);
    EXPECT_EQ(r.y - preview.y + 36, p.y);
    if (p.width != 0) {
      EXPECT_EQ(r.w, p.width);
    } else {
      EXPECT_GT(r.w, 0);
    }
    if (p.height != 0) {
      EXPECT_EQ(r.h, p.height);
    }
  }
  EXPECT_EQ(w->NameLabel.Rect.x, w->NameCaption.Rect.x + w->NameCaption.Rect.w + 5);
  w->Done();
}

// Without shaders the maps cannot be drawn: their boxes are off whatever
// the lock set says.
TEST_F(MaterialEditor, WithoutShadersTheMapBoxesAreOff) {
  const auto shaders = glviewext::glviewext_GLSL;
  glviewext::glviewext_GLSL = qk::FALSE_;
  material_.MaterialWord = 0;
  auto w = Open(material_);
  for (view::CView* v : {static_cast<view::CView*>(&w->NormalmapBox), static_cast<view::CView*>(&w->NormalmapCaption),
                         static_cast<view::CView*>(&w->HeightmapBox), static_cast<view::CView*>(&w->HeightmapCaption)})
    EXPECT_TRUE(v->IsDisabled());
  EXPECT_FALSE(w->TextureBox.IsDisabled());
  w->Done();
  glviewext::glviewext_GLSL = qk::TRUE_;
  auto on = Open(material_);
  EXPECT_FALSE(on->NormalmapBox.IsDisabled());
  EXPECT_FALSE(on->HeightmapCaption.IsDisabled());
  on->Done();
  glviewext::glviewext_GLSL = shaders;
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
