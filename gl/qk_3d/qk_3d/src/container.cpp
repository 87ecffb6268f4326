// The 3D container's group pick and its click events, and the
// orthographic and perspective panels.
#include "qk_3d/container.h"

#include <cstring>

#include "qk_3d/render.h"
#include "qk_comp/compiler.h"
#include "qk_main/log.h"
#include "qk_net/value.h"
#include "qk_tool/instrument_views.h"
#include "rtbase/str.h"

namespace qk_3d {

namespace {

// Longest error text a click handler can hand back; the buffer in RunClickEvent has one byte more,
// 256, for the terminating zero.
constexpr DWORD kClickErrorHigh = 255;

}  // namespace

// --- The container ------------------------------------------------------------------------------

C3DContainer::C3DContainer() { InstrumentOptions |= qk_vinst::ioPanel | qk_vinst::ioNoPaintMark; }

void C3DContainer::RegisterSubordinateView(qk_vinst::CInstrument* subordinate, qk_vinst::CInstrument* before) {
  view::CView* v = qk_tool::GetViewFromInstr(subordinate);
  if (v == nullptr) v = subordinate;
  // A view the container already owns keeps its place, so registering it again changes nothing,
  // even with another before.
  if (v->Owner == this) return;
  // A sub-instrument draws in the container's scene: its view stays
  // behind the GL view, which shows it and takes its clicks.
  auto* three = dynamic_cast<C3DInstrument*>(subordinate);
  if (three != nullptr && three->JoinContainerScene(this)) {
    Register(v);
    // Its clicks come to the container's window: the container picks for it.
    if (three->Has3DState(s3SolvesMouseClicks)) Set3DState(s3SolvesMouseClicks);
    return;
  }
  // The neighbour is resolved like the subordinate: its view, or the instrument itself when it has
  // none. If the container does not own that view, the new one goes first.
  view::CView* b = before != nullptr ? qk_tool::GetViewFromInstr(before) : nullptr;
  if (b == nullptr) b = before;
  if (b != nullptr && b->Owner == this) RegisterBefore(v, b);
  else RegisterFirst(v);
}

void C3DContainer::IRegister(qk_vinst::CInstrument* subordinate) {
  C3DInstrument::IRegister(subordinate);
  RegisterSubordinateView(subordinate, nullptr);
}

void C3DContainer::IRegisterFirst(qk_vinst::CInstrument* subordinate) {
  C3DInstrument::IRegisterFirst(subordinate);
  RegisterSubordinateView(subordinate, nullptr);
}

void C3DContainer::IRegisterBefore(qk_vinst::CInstrument* subordinate, qk_vinst::CInstrument* before) {
  C3DInstrument::IRegisterBefore(subordinate, before);
  RegisterSubordinateView(subordinate, before);
}

// Undoes registration in reverse: the scene and the view are given up first, and the base class
// forgets the instrument last, where the register methods call the base first.
void C3DContainer::IForget(qk_vinst::CInstrument* subordinate) {
  view::CView* v = qk_tool::GetViewFromInstr(subordinate);
  if (v == nullptr) v = subordinate;
  if (auto* three = dynamic_cast<C3DInstrument*>(subordinate)) three->LeaveContainerScene();
  if (v->Owner == this) Forget(v);
  C3DInstrument::IForget(subordinate);
}

// The caller has checked that On3DMouseClickProc is not kNoMethod. A failed call is reported under
// the instrument's own name, and the handler's result is dropped.
void C3DContainer::RunClickEvent(C3DInstrument* instrument, DWORD high, const char* text) {
  qk_def::TValue argument{}, result{};
  qk_def::SetValueString(&argument, high, text);
  char error[kClickErrorHigh + 1] = "";
  if (!instrument->Invoke(DWORD(instrument->On3DMouseClickProc), &argument, result, kClickErrorHigh, error))
    qk_main::RuntimeError(instrument->PCompiler, sizeof instrument->Name.Text - 1, instrument->Name.Text,
                          rtbase::StrLength(kClickErrorHigh, error), error);
  qk_def::DoneValue(&argument);
  qk_def::DoneValue(&result);
}

// A click is a left press and release at exactly the same point: down at (10, 20) and up at (10,
// 21) picks nothing. The press only stores its position. Every event still goes on to the base
// class, after the click handlers have run.
void C3DContainer::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && Has3DState(s3SolveMouseClicksGiven)) {
    if ((event->Kind & vcore::evMouseDown) != 0 && event->Button() == vcore::mbLeft) {
      PickDownX = event->X();
      PickDownY = event->Y;
    } else if ((event->Kind & vcore::evMouseUp) != 0 && event->Button() == vcore::mbLeft &&
               event->X() == PickDownX && event->Y == PickDownY) {
      glview::CGroup* group = GLProcessGroupSelection(event, kGroupSelectionMode);
      auto* clicked = group != nullptr ? static_cast<qk_vinst::CInstrument*>(group->Owner) : nullptr;
      auto* instrument = dynamic_cast<C3DInstrument*>(clicked);
      if (instrument != nullptr) {
        // The container learns which instrument was clicked, the
        // instrument which of its groups.
        if (On3DMouseClickProc != kNoMethod)
          RunClickEvent(this, kClickedInstrumentNameHigh, instrument->Name.Text);
        // When the picked group belongs to the container itself, both calls reach the container's
        // handler, first with the instrument name, then with the group name.
        if (instrument->On3DMouseClickProc != kNoMethod)
          RunClickEvent(instrument, kClickedGroupNameHigh, group->Name.data());
      }
    }
  }
  C3DInstrument::ReceiveEvent(event);
}

// The children form a ring in which LastChild->Next is the first child. With A, B, C and LastChild
// at C, the loop visits A, B, C and ends after C. A visit that returns false stops the walk.
template <typename Visit>
void C3DContainer::ForPickingMembers(DWORD name, Visit visit) {
  if (PGroupNode == nullptr || PGroupNode->LastChild == nullptr) return;
  glview::CGroup* child = PGroupNode->LastChild;
  do {
    child = child->Next;
    auto* owner = static_cast<C3DInstrument*>(child->Owner);
    // Only an instrument's root group counts, so its nested groups are not asked. Leaving out the
    // container's own group also keeps GLIsValidName from calling itself without end.
    if (owner != nullptr && owner != this && owner->PGroupNode == child && owner->Has3DState(s3SolvesMouseClicks) &&
        owner->GLIsValidName(name) && !visit(child))
      return;
  } while (child != PGroupNode->LastChild);
}

// One member that accepts the name is enough, so the walk stops there.
bool C3DContainer::GLIsValidName(DWORD name) {
  bool valid = false;
  ForPickingMembers(name, [&](glview::CGroup*) {
    valid = true;
    return false;
  });
  return valid;
}

// Unlike the validity check, this goes on after a match: each member that accepts the name gets
// the pick.
void C3DContainer::GLProcessMousePick(vcore::TEvent* event, DWORD name, float depthA, float depthB) {
  ForPickingMembers(name, [&](glview::CGroup* root) {
    root->GLProcessMousePick(event, name, depthA, depthB);
    return true;
  });
}

// The base runs first, so the container's two words replace whatever it put in the frame data.
void C3DContainer::UpdateRenderInfo(glview::CRenderInfo* info) {
  C3DInstrument::UpdateRenderInfo(info);
  auto* frame = static_cast<TFrameData*>(info->RendererData1);
  if (frame == nullptr) return;
  frame->RenderWord1 = RenderWord1;
  frame->RenderWord2 = RenderWord2;
}

// SelectCS covers both the selection pass and the name lookup, so the render thread cannot draw
// with the context in between. Zero stands for no name. The view is invalidated even when nothing
// was hit.
glview::CGroup* C3DContainer::GLProcessGroupSelection(vcore::TEvent* event, std::uint32_t mode) {
  if (PGLView == nullptr || event == nullptr) return nullptr;
  EnterSelectCS();
  TSelectBuffer buffer{};
  const INT hits = GLSelectionPass(event, mode, buffer);
  float nearest = 0, farthest = 0;
  const DWORD name = hits > 0 ? NearestPickName(hits, buffer, nearest, farthest) : 0;
  // The name is looked up among the live groups: one that names none
  // picks nothing.
  glview::CGroup* group = name != 0 ? glview::GroupOfPickName(name) : nullptr;
  LeaveSelectCS();
  InvalidateView();
  return group;
}

// --- The panels ---------------------------------------------------------------------------------

C3DOrthographicPanel::C3DOrthographicPanel() {
  InstrumentOptions |= io3DOrthoPanel;
  SetPropagateISetRect(true);
}

void C3DOrthographicPanel::InstrumentRectChangedNotify(C3DInstrument*) {}

C3DPerspectivePanel::C3DPerspectivePanel() {
  InstrumentOptions |= io3DPerspectivePanel;
  CullingMode = cmViewFrustum;
  // The pointer refers to the panel's own member, so it is valid only as long as the panel lives.
  PanelCamera = &Camera;
}

void C3DPerspectivePanel::NewRect(const view::TRect& rect) {
  // The frustum is marked stale before the base handles the new rectangle, so nothing the base
  // triggers can cull with the old one.
  Camera.InvalidateFrustum();
  C3DContainer::NewRect(rect);
}

// Building and freeing are both empty and belong together: a resource built here would need its
// release in the other.
void C3DPerspectivePanel::GLBuildRCResources(glview::CRenderInfo*, glview::CGroup*) {}
void C3DPerspectivePanel::GLFreeRCResources(glview::CRenderInfo*) {}

}  // namespace qk_3d
