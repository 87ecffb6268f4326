// The 3D container and the 3D panels: C3DContainer is a 3D instrument that
// is also a panel (it owns other instruments); with "solve_mouse_clicks" a
// left click on it picks the group under the mouse in its own scene and
// runs "On3DMouseClick#s" of the container (with the clicked instrument's
// name) and of the 3D instrument that owns the picked group (with the
// group's name). The instruments in its scene have no window of their
// own: the container's pick pass finds the names they draw, and a name
// that one of them answers for (GLIsValidName) goes to that instrument's
// GLProcessMousePick, as its own window's pick would. The orthographic
// panel hands rectangle changes on to its
// instruments; the perspective panel owns the camera the render thread
// applies to its frames and culls its groups against the camera's view
// frustum by its culling mode.
//
// Like every instrument they are not copied.
//
// Ownership: the panels own their camera and shader; the container owns
// nothing of its subordinates' (the core does). Threads: the GUI thread;
// the render thread reads the perspective panel's camera and culling mode
// under the locks of its frame. Errors: a failing event procedure is
// reported through qk_main::RuntimeError with the name of the instrument
// whose procedure failed; the other procedure still runs.
#pragma once

#include <cstdint>

#include "glshader/shader.h"
#include "glview/camera.h"
#include "qk_3d/instrument.h"

namespace qk_3d {

// A press position not yet given.
inline constexpr INT kNoPickPosition = 2147483647;
// The render mode of the container's group pick, and of the instrument
// pick (runtime_selection_mode).
inline constexpr std::uint32_t kGroupSelectionMode = 32;
inline constexpr std::uint32_t kInstrumentSelectionMode = 16;
// The longest names handed to the events.
inline constexpr DWORD kClickedInstrumentNameHigh = 63;
inline constexpr DWORD kClickedGroupNameHigh = 255;

class C3DContainer : public C3DInstrument {
 public:
  C3DContainer();

  // The group pick of a left click, then the 3D instrument's events.
  void ReceiveEvent(vcore::TEvent* event) override;
  // The 3D instrument's render information. The two render words stay
  // with the container for its derived classes: the render information's
  // own two pointers carry the renderer's frame data here.
  void UpdateRenderInfo(glview::CRenderInfo* info) override;

  // A subordinate's view (its window's, when it is shown in one) becomes
  // a child of the container, in front of the container's GL view, so
  // that it shows inside the container and ends with it. A 3D instrument
  // that joins container scenes (JoinsContainerScene) becomes a
  // sub-instrument instead: its groups join the container's scene and its
  // view stays behind the GL view; forgotten, it leaves the scene.
  void IRegister(qk_vinst::CInstrument* subordinate) override;
  void IRegisterFirst(qk_vinst::CInstrument* subordinate) override;
  void IRegisterBefore(qk_vinst::CInstrument* subordinate, qk_vinst::CInstrument* before) override;
  void IForget(qk_vinst::CInstrument* subordinate) override;

  // The names of the instruments in the scene: valid when one of them
  // that solves mouse clicks answers for the name; the pick goes through
  // the root group of each such instrument (C3DInstrumentGroup's hook) to
  // the instrument. Called with SelectCS held, as the pick pass runs, so
  // the scene's members do not change meanwhile.
  bool GLIsValidName(DWORD name) override;
  void GLProcessMousePick(vcore::TEvent* event, DWORD name, float depthA, float depthB) override;

  // The group of the container's scene under the event's position (a
  // selection pass in the given render mode), or null.
  virtual glview::CGroup* GLProcessGroupSelection(vcore::TEvent* event, std::uint32_t mode);

  INT PickDownX = kNoPickPosition;
  INT PickDownY = kNoPickPosition;
  std::uint32_t RenderWord1 = 0;
  std::uint32_t RenderWord2 = 0;

 private:
  void RegisterSubordinateView(qk_vinst::CInstrument* subordinate, qk_vinst::CInstrument* before);
  // The root groups of the 3D instruments in the scene that solve mouse
  // clicks and answer for the name, in the scene's order.
  template <typename Visit>
  void ForPickingMembers(DWORD name, Visit visit);
  // Runs an instrument's "On3DMouseClick#s" with a text; failures go to
  // the runtime error report with that instrument's name.
  static void RunClickEvent(C3DInstrument* instrument, DWORD high, const char* text);
};

class C3DOrthographicPanel : public C3DContainer {
 public:
  C3DOrthographicPanel();
  // Told by a 3D sub-instrument of the panel from its NewRect; empty here.
  virtual void InstrumentRectChangedNotify(C3DInstrument* instrument);
};

class C3DPerspectivePanel : public C3DContainer {
 public:
  C3DPerspectivePanel();
  // The camera's frustum is stale after a new rectangle.
  void NewRect(const view::TRect& rect) override;
  // The panel draws nothing of its own.
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;

  // The camera the render thread applies (the base's PanelCamera points
  // to it); the culling mode of the frames is the base's CullingMode
  // (qk_3d::CullingCardArray: 0 "view_frustum", the default, 1 "none").
  glview::CCamera Camera;
  glshader::CShader Shader;
};

}  // namespace qk_3d
