// Expressions mapped onto groups: the list element, the handle table,
// binding the list to the scene groups when the section has been read,
// evaluating it on every activation, clearing elements and disposing the
// groups.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "qk_3d/instrument.h"
#include "qk_vinst/error_record.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_main/log.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_3d {

namespace {

// The longest name a lookup compares.
constexpr DWORD kGroupNameHigh = 255;
// The log flag of a scale below zero.
constexpr DWORD kLogFlag = 1;

// Pre-order: the group, then each child's subtree in the order of the
// sibling ring from the parent's entry: the child registered last, then
// the others from the one registered first.
template <class F>
void WalkPreOrder(glview::CGroup* group, F& visit) {
  visit(group);
  glview::CGroup* last = group->LastChild;
  if (last == nullptr) return;
  WalkPreOrder(last, visit);
  for (glview::CGroup* c = last->Next; c != last; c = c->Next) WalkPreOrder(c, visit);
}

float* LiveComponent(glview::CGroup* g, DWORD i) {
  if (i < 3) return &g->Translation.x + i;
  if (i == ciRotateAngle) return &g->RotationAngle;
  if (i < ciRotateCenterX) return &g->RotationAxis.x + (i - ciRotateAxisX);
  if (i < ciScaleX) return &g->RotationCenter.x + (i - ciRotateCenterX);
  return &g->Scale.x + (i - ciScaleX);
}

float* PendingComponent(glview::CGroup* g, DWORD i) {
  glview::TGroupTransformations& p = g->Pending;
  if (i < 3) return &p.Translation.x + i;
  if (i == ciRotateAngle) return &p.RotationAngle;
  if (i < ciRotateCenterX) return &p.RotationAxis.x + (i - ciRotateAxisX);
  if (i < ciScaleX) return &p.RotationCenter.x + (i - ciRotateCenterX);
  return &p.Scale.x + (i - ciScaleX);
}

void SetQCL(glview::CGroup* g, const std::array<double, kComponents>& v) {
  g->QCLTranslation = glview::TVertex{float(v[0]), float(v[1]), float(v[2])};
  g->QCLRotationAngle = float(v[3]);
  g->QCLRotationAxis = glview::TVertex{float(v[4]), float(v[5]), float(v[6])};
  g->QCLRotationCenter = glview::TVertex{float(v[7]), float(v[8]), float(v[9])};
  g->QCLScale = glview::TVertex{float(v[10]), float(v[11]), float(v[12])};
}

enum class TWritePath { Direct, Shared, Deferred };

}  // namespace

CExprListElem::CExprListElem() { InitConsts.fill(-1); }

// --- The handle table -----------------------------------------------------------------------------

void CGroupMapper::CreateStructure(glview::CGroup* group) {
  DisposeStructure();
  if (group == nullptr) return;
  DWORD count = 0;
  auto counter = [&count](glview::CGroup*) { ++count; };
  WalkPreOrder(group, counter);
  PEntries = new TEntry[count];
  DWORD k = 0;
  auto filler = [this, &k](glview::CGroup* g) { PEntries[k++] = TEntry{g->Name.data(), g}; };
  WalkPreOrder(group, filler);
  LastHandle = count - 1;
}

void CGroupMapper::DisposeStructure() {
  delete[] PEntries;
  PEntries = nullptr;
  LastHandle = 0;
}

DWORD CGroupMapper::GetHandleOfName(DWORD nameHigh, const char* name, glview::CGroup* group) {
  if (IsEmpty()) CreateStructure(group);
  if (IsEmpty() || name == nullptr) return kNoHandle;
  const DWORD high = nameHigh < kGroupNameHigh ? nameHigh : kGroupNameHigh;
  for (DWORD h = 0; h <= LastHandle; ++h)
    if (std::strncmp(PEntries[h].PName, name, high + 1) == 0) return h;
  return kNoHandle;
}

glview::CGroup* CGroupMapper::GetGroupAddress(DWORD handle, glview::CGroup* group) {
  if (IsEmpty()) CreateStructure(group);
  if (IsEmpty() || handle > LastHandle) return nullptr;
  return PEntries[handle].PGroup;
}

// --- Binding, evaluating, clearing -------------------------------------------------------------------

bool C3DInstrument::FinalizeReadSelf(DWORD errHigh, char* errBuf) {
  if (PGroupNode != nullptr) {
    PGroupNode->SetSelectionModeHierarchy(kRuntimePass, PGroupNode->SelectionMode4);
    PGroupNode->SetSelectionModeHierarchy(kInstrumentPass, PGroupNode->SelectionMode6);
    PGroupNode->SetSelectionModeHierarchy(kGroupPass, PGroupNode->SelectionMode5);
    PGroupNode->SetBoundingBoxModeHierarchy(PGroupNode->BoundingBox.Mode);
  }
  if (!ConnectExprListToGroups(errHigh, errBuf)) return false;
  if (Has3DState(s3AllowsMaterials) && !MatList.IsEmpty()) return CopyMatListToMaterials(errHigh, errBuf);
  return true;
}

bool C3DInstrument::ConnectExprListToGroups(DWORD errHigh, char* errBuf) {
  glview::CGroup* root = PGroupNode;
  if (root == nullptr) return true;
  rtbase::StrAssign(kRootNameHigh, root->Name.data(), rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text);
  for (vlist::CListElem* e = ExprList.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CExprListElem*>(e);
    glview::CGroup* group = root->FindGroup(kGroupNameHigh, item->Name);
    if (group == nullptr) {
      const std::string text = std::string(qk_3d_::_No_group_with_name) + item->Name;
      rtbase::StrAssign(errHigh, errBuf, DWORD(text.size()), text.c_str());
      return false;
    }
    item->PGroup = group;
    if (item->RuntimeSelectionMode != kAutomaticSelectionMode) group->SelectionMode4 = DWORD(item->RuntimeSelectionMode);
    if (item->InstrumentSelectionMode != kAutomaticSelectionMode)
      group->SelectionMode6 = DWORD(item->InstrumentSelectionMode);
    if (item->GroupSelectionMode != kAutomaticSelectionMode) group->SelectionMode5 = DWORD(item->GroupSelectionMode);
    if (item->BoundingBoxMode != kAutomaticBoundingBoxMode) group->BoundingBox.Mode = DWORD(item->BoundingBoxMode);
    w32::EnterCriticalSection(&CS);
    SetQCL(group, item->InitValues);
    group->SetDisabled(item->DisabledTransformations);
    w32::LeaveCriticalSection(&CS);
  }
  return true;
}

void C3DInstrument::EvaluateExprList() {
  for (vlist::CListElem* e = ExprList.first; e != nullptr; e = e->next) {
    auto* item = static_cast<CExprListElem*>(e);
    glview::CGroup* g = item->PGroup;
    if (g == nullptr) continue;
    TWritePath path = TWritePath::Direct;
    if (!Has3DState(s3SyncLock) && ((g->StateBits >> gsRenderMark) & 1u))
      path = Has3DState(s3SyncLockOnCollision) ? TWritePath::Shared : TWritePath::Deferred;
    if (item->Visibility != nullptr) {
      qk_def::TValue v{};
      EvaluateExpression(item->Visibility, qk_def::vtBoolean, v);
      bool visible = true;
      if (v.Type == qk_def::vtBoolean) visible = v.Boolean != 0;
      else
        qk_main::RuntimeError(PCompiler, qk_err::High(qk_err_::_Evaluate), qk_err_::_Evaluate,
                              rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text);
      // On every path under the instrument's lock alone: the option bits
      // are shared words whose bits the render thread sets and clears one
      // by one while it draws, so that the hidden bit needs no wait for the
      // picture and loses none of its bits.
      w32::EnterCriticalSection(&CS);
      g->OptionsBits.Set(glview::goHidden, !visible);
      w32::LeaveCriticalSection(&CS);
    }
    // The values first, then one write under one lock: the render thread
    // sees the item's components all from this step or all from the last.
    std::array<float, kComponents> values{};
    DWORD given = 0;
    for (DWORD i = 0; i < kComponents; ++i) {
      qk_3de::CValueObject* value = item->Values[i];
      if (value == nullptr) continue;
      double v = value->Evaluate(this);
      if (i >= ciScaleX && !(v >= 0)) {
        v = 0;
        const std::string text = std::string(Name.Text) + " - " + qk_3d_::_Scaling_factor_cannot_be_negative;
        qk_main::AddLogError(kLogFlag, DWORD(text.size()), text.c_str());
      }
      values[i] = float(v);
      given |= 1u << i;
    }
    if (path == TWritePath::Shared) EnterSelectCS();
    w32::EnterCriticalSection(&CS);
    for (DWORD i = 0; i < kComponents; ++i) {
      if (!((given >> i) & 1u)) continue;
      if (path == TWritePath::Deferred) {
        *PendingComponent(g, i) = values[i];
        g->PendingMask |= 1u << i;
      } else {
        *LiveComponent(g, i) = values[i];
      }
    }
    g->SetEmpty();
    w32::LeaveCriticalSection(&CS);
    if (path == TWritePath::Shared) LeaveSelectCS();
  }
}

void C3DInstrument::CreateGroups() {}

void C3DInstrument::DisposeGroups() {
  // The bindings and the handle table would point at freed groups.
  for (vlist::CListElem* e = ExprList.first; e != nullptr; e = e->next) static_cast<CExprListElem*>(e)->PGroup = nullptr;
  GroupMapper.DisposeStructure();
  glview::CGroup* root = PGroupNode;
  if (root == nullptr) return;
  root->OptionsBits &= ~(1u << glview::goHeapAllocated);
  root->Done();
  root->OptionsBits |= 1u << glview::goHeapAllocated;
}

void C3DInstrument::ClearExprListElem(CExprListElem* element, bool freeElement) {
  if (element == nullptr) return;
  if (element->Visibility != nullptr) FreeExpression(element->Visibility);
  for (qk_3de::CValueObject*& value : element->Values) {
    if (value == nullptr) continue;
    value->Release(this);
    delete value;
    value = nullptr;
  }
  // Elements come from the storage service, as the list frees them.
  if (freeElement) {
    void* storage = element;
    rtbase::StorageFree(storage);
  }
}

}  // namespace qk_3d
