// For tests only: the test plug-in of the 3D support library, one class
// "testcube" on the frame of the small instrument libraries.
#include "testcube.h"
#include "testpanel.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cube_faces.h"
#include "glview/effects.h"
#include "glview/shadowsources.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/icons.h"
#include "qk_3dm/light.h"
#include "qk_err/record.h"
#include "rtbase/str.h"
#include "vi_frame/frame.h"
#include "w32/resource.h"

namespace qk3d_test {

namespace {

constexpr char kBackground[] = "background";
constexpr char kBoxes[] = "boxes";
// Half the edge of a box group.
constexpr float kBoxHalf = 8.0f;
// Caps the groups made for "boxes", whatever count the section gives: "boxes = 12" ends with box8
// and reports no error.
constexpr qk::INT kMostBoxes = 8;
constexpr char kEffect[] = "effect";
// ReadListWord's result is compared with the two index constants below, so the order of the words
// matters. planar_shadow, at index 1, has no constant and is what remains when neither of the
// others matches.
constexpr char kEffectWords[] = "mirror;planar_shadow;stencil_shadow";
constexpr qk::INT kEffectMirror = 0;
constexpr qk::INT kEffectStencilShadow = 2;
// The perspective camera of the stencil shadow: this far from the centre,
// above and in front.
constexpr float kEyeDistance = 170.0f;
constexpr float kDegrees = 0.017453292f;
// The floor: a square at this height, seen from above by the camera.
constexpr float kFloorY = -30.0f;
constexpr float kFloorHalf = 45.0f;
// Negative, so the camera looks down. ReadSelf negates it again to place the eye above the centre.
constexpr float kCameraTilt = -35.0f;
constexpr float kFloorAlpha = 0.5f;
constexpr qk::BYTE kStencilBits = 8;
constexpr float kColourScale = 255.0f;
constexpr float kBallX = 36.0f;
constexpr float kBallY = -30.0f;
constexpr float kBallRadius = 12.0f;

qk_vinst::CInstrument* MakeCube() { return new CTestCube; }
qk_vinst::CInstrument* MakePanel() { return new CTestPanel; }

// The cube's turn and size on the current matrix.
void TurnCube() {
  // OpenGL applies the last call first: a corner is scaled, then turned 40 degrees about y, then
  // 30 about x. The matrix is changed in place, so callers wrap this in glPushMatrix and
  // glPopMatrix. GLRender and GLBuildSilhouetteData share it so that the shadow volume matches the
  // drawn cube.
  glRotatef(30, 1, 0, 0);
  glRotatef(40, 0, 1, 0);
  glScalef(kCubeHalf, kCubeHalf, kCubeHalf);
}

// The library and its class show the library's "more" mark as their
// small and large icons, announced as resource icons of this module.
const std::vector<std::uint8_t> gIconRecord = qk_3d_::PropertyIconRecord(false);
// Points into gIconRecord's storage, so it has to be defined after that vector, and the vector
// must keep its contents while the module is loaded.
const unsigned char* const gIconRecords[] = {gIconRecord.data()};
const std::size_t gIconSizes[] = {gIconRecord.size()};
const vi_frame::TSingleIcons kIcons = {gIconRecords, gIconSizes, 1};
// The class table and the library record hold the address of this slot through gIcon, not the icon
// itself, so they see whatever the slot holds later. It is null at first.
vgr::TIcon gImages[1] = {nullptr};
vgr::TIcon& gIcon = gImages[0];

constexpr char kClassName[] = "testcube";
constexpr char kClassText[] = "3D test cube";
constexpr char kLibraryText[] = "3D test";
constexpr char kPanelClassName[] = "testpanel";
constexpr char kPanelClassText[] = "3D test panel";

const vi_frame::TClassEntry kClasses[] = {
    VI_FRAME_CLASS(kClassName, &gIcon, &gIcon, 0, kClassText, MakeCube),
    VI_FRAME_CLASS(kPanelClassName, &gIcon, &gIcon, 0, kPanelClassText, MakePanel),
};

// The literal 2 is the number of entries in kClasses and must be changed together with that table.
const vi_frame::TLibraryRecord kLibrary = {kLibraryText,
                                           qk_err::High(kLibraryText),
                                           &gIcon,
                                           &gIcon,
                                           kClasses,
                                           2,
                                           vi_frame::TUnknownIndex::Emptied,
                                           vi_frame::TUnknownName::Cleared,
                                           0};

int gInitRuns = 0;

// gInitRuns is kept across calls, so the two libraries are initialised only on the call that
// FirstRun accepts.
void Start() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_3d::Init_();
  qk_3dm::Init_();
}

void Attach() { vi_frame::AnnounceImages(kIcons, gImages); }
void Detach() { vi_frame::ForgetImages(kIcons); }

// A static object, so the three functions are handed to the frame while the module's statics are
// constructed.
const vi_frame::TLibraryEntry gEntry(Start, Attach, Detach);

constexpr char kMaterialsRefused[] = "materials_refused";
constexpr char kCubeMaterial[] = "cube";
constexpr char kBallMaterial[] = "ball";

void NameMaterial(glview::CMaterial& m, const char* name, glview::T4GLfloat diffuse) {
  m.SetName(qk::DWORD(std::strlen(name)), name);
  m.Diffuse = diffuse;
}

}  // namespace

// The materials get their names here because FindMaterial and the material panes identify them by
// name. The permission for materials can be withdrawn later by the "materials_refused" entry.
CTestCube::CTestCube() {
  Set3DState(qk_3d::s3SolvesMouseClicks);
  Set3DState(qk_3d::s3AllowsMaterials);
  NameMaterial(CubeMaterial, kCubeMaterial, glview::T4GLfloat{{0.9f, 0.4f, 0.1f, 1}});
  NameMaterial(BallMaterial, kBallMaterial, glview::T4GLfloat{{0.2f, 0.8f, 0.3f, 1}});
}

// The length is bounded by high, so the name need not end in a zero within it. The match is exact,
// including case. The result points to a member of the cube, so the caller must not delete it; an
// unknown name gives null.
glview::CMaterial* CTestCube::FindMaterial(qk::DWORD high, char* name) {
  const std::string wanted(name, rtbase::StrLength(high, name));
  if (wanted == kCubeMaterial) return &CubeMaterial;
  if (wanted == kBallMaterial) return &BallMaterial;
  return nullptr;
}

// Makes a new list at each call and keeps no pointer to it. The order of adding is the order in
// which the panes come: the cube first, then the ball.
qk_3dm::CMaterialInfo* CTestCube::GetMaterialInfo() {
  auto* info = new qk_3dm::CMaterialInfo;
  info->AddMaterial(&CubeMaterial);
  info->AddMaterial(&BallMaterial);
  return info;
}

void CTestCube::InitInstrument() {
  qk_3d::C3DInstrument::InitInstrument();
  if (PGroupNode == nullptr) return;
  Cube = CreateGroup();
  Cube->Init(4, "cube", qk_3d::kRootRenderPasses, &CS, this);
  PGroupNode->Register(Cube);
}

// The base class reads first, then each entry word goes to the lambda, where a false result means
// failure. 3D system keywords are tried before the cube's own words, and unknown words are skipped
// instead of refused. FinalizeReadSelf runs only after all entries were read.
bool CTestCube::ReadSelf(qk::DWORD high, char* err) {
  if (!qk_3d::C3DInstrument::ReadSelf(high, err)) return false;
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    qk::DWORD id = 0;
    if (Is3DSystemKeyword(qk::DWORD(std::strlen(word)), word, id)) return Read3DSystemKeyword(high, err, id);
    if (std::strcmp(word, kBackground) == 0) {
      qk::INT r = 0, g = 0, b = 0;
      qk::DWORD ref = 0;
      if (!ReadEqu(high, err) || !ReadInteger(high, err, false, r, ref) || !ReadComma(high, err) ||
          !ReadInteger(high, err, false, g, ref) || !ReadComma(high, err) || !ReadInteger(high, err, false, b, ref))
        return false;
      // Assigned only once all three numbers are read, so a faulty entry leaves the old colour. 0
      // to 255 becomes 0 to 1, for example 128 gives about 0.502.
      BackgroundColor = glview::TRGB{float(r) / kColourScale, float(g) / kColourScale, float(b) / kColourScale};
      return ReadSemicolon(high, err);
    }
    if (std::strcmp(word, kBoxes) == 0) {
      qk::INT count = 0;
      qk::DWORD ref = 0;
      if (!ReadEqu(high, err) || !ReadInteger(high, err, false, count, ref)) return false;
      // Starts at the boxes already there, so a repeated entry only adds what is lacking: "boxes =
      // 3" followed by "boxes = 5" creates box4 and box5. A smaller count removes nothing.
      for (qk::INT i = qk::INT(Boxes.size()); i < count && i < kMostBoxes; ++i) {
        const std::string name = "box" + std::to_string(i + 1);
        glview::CGroup* box = CreateGroup();
        box->Init(qk::DWORD(name.size() - 1), name.c_str(), qk_3d::kRootRenderPasses, &CS, this);
        PGroupNode->Register(box);
        Boxes.push_back(box);
      }
      return ReadSemicolon(high, err);
    }
    if (std::strcmp(word, kMaterialsRefused) == 0) {
      // Only the state is cleared. Both materials stay, and GLRender still takes its colours from
      // them.
      Clear3DState(qk_3d::s3AllowsMaterials);
      return ReadSemicolon(high, err);
    }
    if (std::strcmp(word, kEffect) == 0) {
      bool ok = false;
      if (!ReadEqu(high, err)) return false;
      const qk::INT effect = ReadListWord(high, err, qk_err::High(kEffectWords), kEffectWords, ok);
      // The first effect wins: once a floor exists, a further entry is read up to its semicolon
      // and changes nothing. An unknown word fails.
      if (!ok || Floor != nullptr) return ok && ReadSemicolon(high, err);
      InstrumentOptions |= qk_3d::io3DPerspectivePanel;
      Camera.Init(glview::TVertex{0, 0, 0}, glview::TVertex{kCameraTilt, 0, 0});
      PanelCamera = &Camera;
      CullingMode = qk_3d::cmNone;
      StencilBits = kStencilBits;
      FloorMirrors = effect == kEffectMirror;
      Floor = CreateGroup();
      Floor->Init(5, "floor", qk_3d::kRootRenderPasses, &CS, this);
      if (effect == kEffectStencilShadow) {
        // Shadow volumes reach to infinity: a perspective with the far
        // plane there.
        Projection = glview::kProjectionPerspective;
        // Replaces the camera set above. With 170 and a tilt of -35 degrees the eye is at about y
        // = 97.5, z = 139.3, which keeps the centre in the middle of its view.
        Camera.Init(glview::TVertex{0, kEyeDistance * std::sin(-kCameraTilt * kDegrees),
                                    kEyeDistance * std::cos(-kCameraTilt * kDegrees)},
                    glview::TVertex{kCameraTilt, 0, 0});
        Floor->SetOptionsBit(glview::goCastsNoShadow);
        PGroupNode->SetOptionsBit(qk_3d::goVolumetricShadows);
        std::int32_t vertices = 0, triangles = 0, edges = 0;
        // The counts come first because the arrays must be allocated before the box is written
        // into them. The box runs from -1 to 1 like kCubeFaces, since TurnCube applies the size
        // later.
        glview::BoxShadowVolumeInfo(&vertices, &triangles, &edges);
        CubeVolume.AllocateVertices(vertices, 1);
        CubeVolume.AllocateTriangles(triangles);
        glview::BoxToShadowVolumeSource(1, -1, 1, -1, 1, -1, &CubeVolume, 0, 0, 0);
        CubeVolume.CopySourceVerticesToVertices();
        CubeVolume.CreateEdgesArray();
      } else {
        Floor->SetOptionsBit(FloorMirrors ? glview::goMirror : glview::goShadowReceiver);
      }
      PGroupNode->Register(Floor);
      return ReadSemicolon(high, err);
    }
    return SkipEntry(high, err);
  });
  return read && FinalizeReadSelf(high, err);
}

void CTestCube::GLSolveEffect(glview::CGroup* group, glview::CEffectInfo* effectInfo) {
  if (group != Floor) return;
  const glview::TVertex point{0, kFloorY, 0};
  // The plane as a, b, c, d of ax + by + cz + d = 0: at y = -30 the last value is 30.
  const glview::T4GLfloat plane{{0, 1, 0, -kFloorY}};
  if (FloorMirrors) effectInfo->RegisterMirror(point, plane, group);
  else effectInfo->RegisterPlanarShadow(point, plane, group);
}

void CTestCube::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                      glview::CShadowVolume** volumes, glview::CGroup* group) {
  // The volume is filled only for stencil_shadow. With the other effects it is empty and *volumes
  // is left as the caller set it.
  if (group != Cube || CubeVolume.IsEmpty()) return;
  // The corners where GLRender puts them, in eye space.
  glPushMatrix();
  TurnCube();
  // Reads the current matrix, so it must stay between TurnCube and glPopMatrix. Starting from the
  // source corners each time keeps the turn from adding up over frames.
  CubeVolume.UpdateVerticesFromSourceByActualMatrix();
  glPopMatrix();
  CubeVolume.SetLightPos(volume->LightPos);
  *volumes = &CubeVolume;
}

void CTestCube::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  if (!(info->Options & glview::roSolid)) return;
  // Passes of geometry only (shadow casters flattened) take the colour
  // the frame set.
  const bool coloured = !(info->Options & glview::roGeometryOnly);
  // Without an effect, and after Done, Floor is null; the second test keeps a null group from
  // being taken for the floor.
  if (group == Floor && Floor != nullptr) {
    // A mirror is drawn once, over its image, and not again with the
    // main scene.
    if (FloorMirrors && (info->Options & glview::roMirrorMainScene)) return;
    glEnable(GL_COLOR_MATERIAL);
    // Over its mirror image the floor is half transparent.
    const bool overImage = (info->Options & glview::roMirrorOverImages) != 0;
    if (overImage) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glColor4f(0.6f, 0.6f, 0.7f, overImage ? kFloorAlpha : 1.0f);
    glBegin(GL_QUADS);
    glNormal3f(0, 1, 0);
    glVertex3f(-kFloorHalf, kFloorY, kFloorHalf);
    glVertex3f(kFloorHalf, kFloorY, kFloorHalf);
    glVertex3f(kFloorHalf, kFloorY, -kFloorHalf);
    glVertex3f(-kFloorHalf, kFloorY, -kFloorHalf);
    glEnd();
    // Blending is switched off again so that groups drawn later are not blended too.
    if (overImage) glDisable(GL_BLEND);
    return;
  }
  for (glview::CGroup* box : Boxes) {
    if (group != box) continue;
    // A box, turned a little to show its sides, where its group puts it.
    glPushMatrix();
    glRotatef(20, 1, 0, 0);
    glRotatef(20, 0, 1, 0);
    glScalef(kBoxHalf, kBoxHalf, kBoxHalf);
    glEnable(GL_COLOR_MATERIAL);
    if (coloured) glColor3f(0.3f, 0.5f, 0.9f);
    glBegin(GL_QUADS);
    for (const auto& face : qk3d_test::kCubeFaces) {
      glNormal3fv(face[0]);
      for (int k = 1; k < 5; ++k) glVertex3fv(face[k]);
    }
    glEnd();
    glPopMatrix();
    return;
  }
  if (group != Cube) return;
  glPushMatrix();
  TurnCube();
  glEnable(GL_COLOR_MATERIAL);
  if (coloured) glColor4fv(CubeMaterial.Diffuse.v);
  glBegin(GL_QUADS);
  for (const auto& face : qk3d_test::kCubeFaces) {
    glNormal3fv(face[0]);
    for (int k = 1; k < 5; ++k) glVertex3fv(face[k]);
  }
  glEnd();
  // Restored before the ball is drawn, so its position and radius are in the group's own units,
  // neither turned nor scaled with the cube.
  glPopMatrix();
  // A ball beside it, as round as the instrument's slices make it.
  GLUquadric* ball = gluNewQuadric();
  // The cube is already drawn at this point; without a quadric only the ball is left out.
  if (ball == nullptr) return;
  glPushMatrix();
  glTranslatef(kBallX, kBallY, 0);
  if (coloured) glColor4fv(BallMaterial.Diffuse.v);
  gluSphere(ball, kBallRadius, Slices, DetailSlices);
  glPopMatrix();
  gluDeleteQuadric(ball);
}

void CTestCube::GLProcessMousePick(vcore::TEvent* event, qk::DWORD name, float a, float b) {
  // Events of every kind are recorded, not just presses.
  Picks.push_back({event->Kind, name, a, b});
  // A press on the cube waits for its release, wherever it comes.
  if (event->Kind == qk_3d::evMousePress) qk_3d::PMouseUpManager->RegisterWaitingForMouseUp(this, name, a, b);
}

void CTestCube::UpdateRenderInfo(glview::CRenderInfo* info) {
  // Counted before the base class does its work, so a new count shows that an update has begun,
  // not that it has finished.
  Frames.fetch_add(1);
  qk_3d::C3DInstrument::UpdateRenderInfo(info);
}

// The group pointers are dropped before the base class ends the scene, so none is left dangling.
// PanelCamera is cleared because it may point to the member Camera. The materials' data is
// released last, after the scene that draws with them has ended.
void CTestCube::Done() {
  PrepareForDone();
  Cube = nullptr;  // the scene root ends them
  Boxes.clear();
  Floor = nullptr;
  PanelCamera = nullptr;
  qk_3d::C3DInstrument::Done();
  CubeMaterial.DisposeData(0);
  BallMaterial.DisposeData(0);
}

}  // namespace qk3d_test

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return qk3d_test::kLibrary; }
