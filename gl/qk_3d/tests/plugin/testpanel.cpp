// For tests only: the test plug-in's 3D container class, its boxes and
// the instruments that own them.
#include "testpanel.h"

#include <GL/gl.h>

#include <cstring>
#include <string>

#include "cube_faces.h"
#include "glview/renderinfo.h"
#include "rtbase/str.h"

namespace qk3d_test {

namespace {

constexpr char kShow[] = "show";
constexpr float kPanelEyeDistance = 170.0f;
// Highest index of a box name, not its length: the buffer in ReadSelf has 64 bytes, 63 characters
// and the closing zero.
constexpr qk::DWORD kBoxNameHigh = 63;
constexpr qk::BYTE kPanelStencilBits = 8;

}  // namespace

CPanelBox::CPanelBox() {
  const glview::TVertex none{0, 0, 0};
  BoundingBox.SetAABB(kPanelBoxHalf, -kPanelBoxHalf, kPanelBoxHalf, -kPanelBoxHalf, kPanelBoxHalf, -kPanelBoxHalf,
                      none);
}

void CPanelBox::GLRender(glview::CRenderInfo* info) {
  // Drawn in the solid pass and in selection passes, where a click has to find the box. Only the
  // former raises Drawn, so picking never changes the count.
  if (!(info->Options & glview::roSolid) && !glview::IsSelectionPass(info->Options)) return;
  if (!glview::IsSelectionPass(info->Options)) Drawn.fetch_add(1);
  glPushMatrix();
  glScalef(kPanelBoxHalf, kPanelBoxHalf, kPanelBoxHalf);
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(0.9f, 0.8f, 0.2f);
  glBegin(GL_QUADS);
  // Each face is a row of five vectors: the normal first, then four corners.
  for (const auto& face : kCubeFaces) {
    glNormal3fv(face[0]);
    for (int k = 1; k < 5; ++k) glVertex3fv(face[k]);
  }
  glEnd();
  glPopMatrix();
}

CTestPanel::CTestPanel() {
  Projection = glview::kProjectionPerspective;
  // Mirrors and planar shadows of the scene mark the stencil buffer.
  StencilBits = kPanelStencilBits;
  Camera.Init(glview::TVertex{0, 0, kPanelEyeDistance}, glview::TVertex{0, 0, 0});
}

bool CTestPanel::ReadSelf(qk::DWORD high, char* err) {
  if (!qk_3d::C3DPerspectivePanel::ReadSelf(high, err)) return false;
  const bool read = ReadSectionEntries(high, err, nullptr, [&](const char* word) {
    qk::DWORD id = 0;
    // The 3D entries are tried before the class's own word; a word that is neither is stepped over
    // by SkipEntry.
    if (Is3DSystemKeyword(qk::DWORD(std::strlen(word)), word, id)) return Read3DSystemKeyword(high, err, id);
    if (std::strcmp(word, kShow) == 0) {
      char name[kBoxNameHigh + 1] = "";
      qk::DWORD ref = 0;
      if (!ReadEqu(high, err) || !ReadString(high, err, false, kBoxNameHigh, name, ref)) return false;
      auto* box = new CPanelBox;
      box->Init(qk::DWORD(std::strlen(name)) - 1, name, qk_3d::kRootRenderPasses, &CS, this);
      // The scene and Boxes hold the same pointer: the scene to draw it, Boxes to find it by name.
      PGroupNode->Register(box);
      Boxes.push_back(box);
      return ReadSemicolon(high, err);
    }
    return SkipEntry(high, err);
  });
  // A failed read skips FinalizeReadSelf.
  return read && FinalizeReadSelf(high, err);
}

void CTestPanel::IRegister(qk_vinst::CInstrument* subordinate) {
  qk_3d::C3DPerspectivePanel::IRegister(subordinate);
  auto* instrument = dynamic_cast<qk_3d::C3DInstrument*>(subordinate);
  if (instrument == nullptr) return;
  // Box returns the first match, so of two boxes with one name the second stays the panel's.
  if (CPanelBox* box = Box(instrument->Name.Text)) box->Owner = instrument;
}

void CTestPanel::IForget(qk_vinst::CInstrument* subordinate) {
  for (CPanelBox* box : Boxes)
    if (box->Owner == static_cast<void*>(dynamic_cast<qk_3d::C3DInstrument*>(subordinate))) box->Owner = this;
  qk_3d::C3DPerspectivePanel::IForget(subordinate);
}

void CTestPanel::Done() {
  PrepareForDone();
  Boxes.clear();  // the scene root ends them
  qk_3d::C3DPerspectivePanel::Done();
}

}  // namespace qk3d_test
