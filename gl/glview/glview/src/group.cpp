// The scene group node: defaults, the ring of children, the switches and
// empty bits of the transformations, the location, the order in which the
// transformations are applied to the modelview matrix, the pass filters of
// rendering and selection, context resources, shadow-volume walks and the
// process's table of pick names.
#include "glview/group.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "glshader/builtin.h"
#include "glview/camera.h"
#include "glview/glstate.h"
#include "glview/material.h"
#include "glview/renderinfo.h"
#include "glview/shadercache.h"
#include "glview/shadowvolume.h"
#include "glview_/texts.h"
#include "rtbase/str.h"
#include "views/view.h"

namespace glview {

// The constructor copies this into FogColor, so a change here reaches the groups made afterwards
// and not those that exist.
TRGB fogcolor = {0.5f, 0.5f, 0.5f};

namespace {

// The highest index of a name, not its length: a name may use indexes 0 to 255, and one that uses
// them all has no closing zero.
constexpr qk::DWORD kNameHigh = 255;
constexpr float kDefaultFogDensity = 0.35f;
constexpr float kDefaultFogStart = 1.0f;
constexpr float kDefaultFogEnd = 1000.0f;
constexpr TVertex kZero{0, 0, 0};
constexpr TVertex kOnes{1, 1, 1};
constexpr TVertex kZAxis{0, 0, 1};

// The comparison is exact. A value that is merely close to zero counts as present and is applied.
bool IsZero(const TVertex& v) { return v.x == 0 && v.y == 0 && v.z == 0; }
bool IsOnes(const TVertex& v) { return v.x == 1 && v.y == 1 && v.z == 1; }
TVertex Plus(TVertex a, TVertex b) { return TVertex{a.x + b.x, a.y + b.y, a.z + b.z}; }

void Translate(TVertex v) { glTranslatef(v.x, v.y, v.z); }
void Rotate(float angle, TVertex axis) { glRotatef(angle, axis.x, axis.y, axis.z); }
void ScaleBy(TVertex v) { glScalef(v.x, v.y, v.z); }

// A broken rule of the callers is reported as assertions are.
void AssertionFailed(const char* expression) {
  const char* text = "Assertion failed in module glview: ";
  dbgcon::WrStr(static_cast<qk::DWORD>(std::strlen(text)), text);
  dbgcon::WrStr(static_cast<qk::DWORD>(std::strlen(expression)), expression);
  dbgcon::WrLn();
}

// Copies at most high + 1 characters of a name, stopping at its end.
void CopyName(qk::DWORD high, const char* name, glviewext::TStr255_* out) {
  out->fill(0);
  if (name == nullptr) return;
  const qk::DWORD last = high < kNameHigh ? high : kNameHigh;
  for (qk::DWORD i = 0; i <= last && name[i] != 0; ++i) (*out)[i] = name[i];
}

// The other name is cut and padded with zeros just as a stored name is, so whole arrays can be
// compared. A null name equals that of an unnamed group.
bool NameEquals(const glviewext::TStr255_& mine, qk::DWORD high, const char* name) {
  glviewext::TStr255_ other;
  CopyName(high, name, &other);
  return mine == other;
}

bool Bit(std::uint32_t word, std::uint32_t bit) { return ((word >> bit) & 1u) != 0; }

// The pick names of the process: numbers from kFirstGroupPickName up,
// each handed out once.
struct TPickNameTable {
  // Guards both live and next; groups may be made, looked up and disposed of on different threads.
  std::mutex lock;
  std::unordered_map<std::uint32_t, CGroup*> live;
  std::uint32_t next = kFirstGroupPickName;
};
TPickNameTable& PickNames() {
  // Never deleted, so a group that ends during the shutdown of the process can still give its
  // number back.
  static TPickNameTable* table = new TPickNameTable;  // lives as long as the process
  return *table;
}

// The texture units a node may switch.
constexpr int kGroupTextureUnits = 8;
// The unit of the environment texture layer.
constexpr int kEnvironmentTextureUnit = 1;
// The passes a node's RenderPasses must hold, in the order they are checked.
constexpr std::uint32_t kPassBits[] = {roSolid, roLines, roTransparent, roAlphaTested};

}  // namespace

// The number is drawn once and then kept. A result of 0 means that the group has no number, and
// GroupOfPickName will not find it.
std::uint32_t CGroup::TPickName::Get(CGroup* node) {
  if (name_ != 0) return name_;
  TPickNameTable& t = PickNames();
  std::lock_guard<std::mutex> hold(t.lock);
  // After 4294967295 has been handed out, next wraps to 0 and stays there, so no number is given
  // to two groups.
  if (t.next == 0) return 0;  // every number was handed out once
  name_ = t.next++;
  t.live.emplace(name_, node);
  return name_;
}

// Removes the entry without making the number free for others, so a late hit on a disposed group
// finds null and not a stranger. A second call does nothing.
void CGroup::TPickName::GiveBack() {
  if (name_ == 0) return;
  TPickNameTable& t = PickNames();
  std::lock_guard<std::mutex> hold(t.lock);
  t.live.erase(name_);
  name_ = 0;
}

// The lock covers the lookup alone. The caller must make sure that the group is not disposed of
// while it uses the pointer.
CGroup* GroupOfPickName(std::uint32_t name) {
  TPickNameTable& t = PickNames();
  std::lock_guard<std::mutex> hold(t.lock);
  auto it = t.live.find(name);
  return it == t.live.end() ? nullptr : it->second;
}

std::uint32_t CGroup::PickName() { return pickName_.Get(this); }

CGroup::~CGroup() = default;

CGroup::CGroup()
    : Name{},
      PendingMask(0),
      Pending{},
      LocationPosition(kZero),
      LocationAngle(0),
      LocationAxis(kZAxis),
      LocationCenter(kZero),
      LocationScale(kOnes),
      LocationOffset(kZero),
      BaseTranslation(kZero),
      BaseScale(kOnes),
      ModelviewMatrix{},
      BoundingBoxRendered(0),
      BoundingBox(),
      BoundingBoxTransformer(nullptr),
      DEOBits(kDEODefault),
      OptionsBits((1u << goHeapAllocated) | (1u << goSmoothFilled)),
      RenderPasses(1),
      StateBits(1),
      TexturingEnables(0xFF),
      TexturesPresent(0),
      Lock(nullptr),
      FogMode(0),
      FogColor(fogcolor),
      FogDensity(kDefaultFogDensity),
      FogStart(kDefaultFogStart),
      FogEnd(kDefaultFogEnd),
      EffectInfo(nullptr),
      SelectionMode4(0),
      SelectionMode6(0),
      SelectionMode5(0),
      Parent(nullptr),
      Next(nullptr),
      LastChild(nullptr),
      Owner(nullptr),
      TextureManager(nullptr),
      ShaderManager(nullptr),
      Material(nullptr),
      Shader(nullptr),
      ShaderId(-1),
      ShadowShader(nullptr),
      ShadowShaderId(-1),
      BumpShader(nullptr),
      RCBuilt(0),
      RCHandle(nullptr),
      RCQualifier(0) {
  BoundingBox.Mode = kBBoxModeOriented;
  // Sets the live transformations and Matrix, which the list above leaves out, and then Pending
  // from them.
  InitData(1);
  pickName_.Get(this);
}

// With full 0 the location and BaseTranslation survive; Done uses this for nodes that are not on
// the heap. Links, options, material and shaders are not touched in either case.
void CGroup::InitData(qk::BOOLEAN full) {
  Name.fill(0);
  Translation = kZero;
  RotationAngle = 0;
  RotationAxis = kZAxis;
  RotationCenter = kZero;
  Scale = kOnes;
  QCLTranslation = kZero;
  QCLRotationAngle = 0;
  QCLRotationAxis = kZAxis;
  QCLRotationCenter = kZero;
  QCLScale = kOnes;
  MatrixIdentity(&Matrix);
  PendingMask = 0;
  // Pending starts equal to the live values, so a pending bit set without a new value changes
  // nothing.
  CopyToPending();
  if (full) {
    DefaultLocation();
    BaseTranslation = kZero;
  }
  BaseScale = kOnes;
  MatrixIdentity(&ModelviewMatrix);
  BoundingBoxRendered = 0;
  DEOBits = kDEODefault;
  BoundingBox.TestCornersReady = 0;
}

// The values are matched by position, so their order must follow the fields of
// TGroupTransformations.
void CGroup::CopyToPending() {
  Pending = TGroupTransformations{Translation,      RotationAngle,   RotationAxis,     RotationCenter,
                                  Scale,            QCLTranslation,  QCLRotationAngle, QCLRotationAxis,
                                  QCLRotationCenter, QCLScale,       Matrix};
}

// The lock is borrowed and not owned. It has to be given before rendering, since
// ModelviewTransformations refuses a group without one.
void CGroup::Init(qk::DWORD nameHigh, const char* name, std::uint32_t renderPasses, w32::CRITICAL_SECTION* lock,
                  void* owner) {
  CopyName(nameHigh, name, &Name);
  RenderPasses = renderPasses;
  Lock = lock;
  Owner = owner;
}

// The children form a ring in which LastChild->Next is the first. With A and B linked, adding C
// sets C->Next to A, B->Next to C and LastChild to C, so the order of adding is kept.
void CGroup::Register(CGroup* child) {
  if (child == this) {
    AssertionFailed("child != this");
    return;
  }
  // A child that has a parent is left where it is, without a report. To move it, call Forget on
  // the old parent first, as ReconnectGroup does.
  if (child == nullptr || child->Parent != nullptr) return;
  if (LastChild != nullptr) {
    child->Next = LastChild->Next;
    LastChild->Next = child;
  } else {
    child->Next = child;
  }
  LastChild = child;
  child->Parent = this;
}

void CGroup::Forget(CGroup* child) {
  if (LastChild == nullptr || child == nullptr) return;
  // The search looks for the node before the child. Starting at LastChild, it finds the first
  // child at once, and coming round to LastChild again means that the child is not here.
  CGroup* before = LastChild;
  while (before->Next != child) {
    before = before->Next;
    if (before == LastChild) return;  // not in the ring
  }
  if (before == child) {  // the only child
    LastChild = nullptr;
    child->Next = nullptr;
    child->Parent = nullptr;
    return;
  }
  // LastChild steps back to the node before, so the rest of the ring keeps its order.
  if (child == LastChild) LastChild = before;
  before->Next = child->Next;
  child->Next = nullptr;
  child->Parent = nullptr;
}

// Looks at this node first and then depth-first through the children; the first match wins when
// names repeat. The lambda returns false on a hit, which ends the walk.
CGroup* CGroup::FindGroup(qk::DWORD nameHigh, const char* name) {
  if (NameEquals(Name, nameHigh, name)) return this;
  CGroup* hit = nullptr;
  ForEachChild([&](CGroup* c) { return (hit = c->FindGroup(nameHigh, name)) == nullptr; });
  return hit;
}

void CGroup::SetDeo(std::uint32_t bit, bool on) {
  if (on)
    DEOBits |= 1u << bit;
  else
    DEOBits &= ~(1u << bit);
}

void CGroup::SetDisabled(std::uint32_t mask) {
  SetDisabledExpr(mask);
  SetDisabledQCL(mask);
}

// Replaces the whole set under the mask: a bit missing from the argument is cleared, and bits
// outside kDEOExprMask keep their value. SetDisabledQCL does the same for its own set.
void CGroup::SetDisabledExpr(std::uint32_t mask) { DEOBits = (DEOBits & ~kDEOExprMask) | (mask & kDEOExprMask); }

void CGroup::SetDisabledQCL(std::uint32_t mask) { DEOBits = (DEOBits & ~kDEOQCLMask) | (mask & kDEOQCLMask); }

// These bits let ModelviewTransformations leave out steps that would change nothing. They describe
// the values at this moment, so code that writes a transformation directly must call this again,
// as UpdatePaintData does.
void CGroup::SetEmpty() {
  SetDeo(deoTranslationEmpty, IsZero(Translation));
  SetDeo(deoRotationEmpty, RotationAngle == 0);
  SetDeo(deoRotationCenterEmpty, IsZero(RotationCenter));
  SetDeo(deoScaleEmpty, IsOnes(Scale));
  SetDeo(deoQCLTranslationEmpty, IsZero(QCLTranslation));
  SetDeo(deoQCLRotationEmpty, QCLRotationAngle == 0);
  SetDeo(deoQCLRotationCenterEmpty, IsZero(QCLRotationCenter));
  SetDeo(deoQCLScaleEmpty, IsOnes(QCLScale));
}

qk::BOOLEAN CGroup::UpdatePaintDataHierarchy() {
  qk::BOOLEAN changed = 0;
  UpdatePaintData(&changed);
  return changed;
}

// Moves waiting changes into the values used for drawing. It only ever sets *changed to 1, so the
// caller clears it first, as UpdatePaintDataHierarchy does. A null Lock is accepted here.
void CGroup::UpdatePaintData(qk::BOOLEAN* changed) {
  if (Lock != nullptr) w32::EnterCriticalSection(Lock);
  // Bits 0 .. 12: one float each, in the order of the fields.
  float* const single[13] = {&Translation.x,    &Translation.y,    &Translation.z,    &RotationAngle,
                             &RotationAxis.x,   &RotationAxis.y,   &RotationAxis.z,   &RotationCenter.x,
                             &RotationCenter.y, &RotationCenter.z, &Scale.x,          &Scale.y,
                             &Scale.z};
  const float pending[13] = {Pending.Translation.x,    Pending.Translation.y,    Pending.Translation.z,
                             Pending.RotationAngle,    Pending.RotationAxis.x,   Pending.RotationAxis.y,
                             Pending.RotationAxis.z,   Pending.RotationCenter.x, Pending.RotationCenter.y,
                             Pending.RotationCenter.z, Pending.Scale.x,          Pending.Scale.y,
                             Pending.Scale.z};
  // Only marked values are taken over. With bits 1 and 7 set, Translation.y and RotationCenter.x
  // are copied and the other values stay.
  for (std::uint32_t bit = 0; bit < kPendingBits; ++bit) {
    if (((PendingMask >> bit) & 1u) == 0) continue;
    if (bit < pendQCLTranslation) {
      *single[bit] = pending[bit];
    } else if (bit == pendQCLTranslation) {
      QCLTranslation = Pending.QCLTranslation;
    } else if (bit == pendQCLRotation) {
      QCLRotationAngle = Pending.QCLRotationAngle;
      QCLRotationAxis = Pending.QCLRotationAxis;
    } else if (bit == pendQCLRotationCenter) {
      QCLRotationCenter = Pending.QCLRotationCenter;
    } else if (bit == pendQCLScale) {
      QCLScale = Pending.QCLScale;
    } else {
      Matrix = Pending.Matrix;
    }
    // Cleared under the same lock as the copy, so a change that a writer holding this lock marks
    // afterwards waits for the next call.
    PendingMask &= ~(1u << bit);
    *changed = 1;
  }
  SetEmpty();
  if (Lock != nullptr) w32::LeaveCriticalSection(Lock);
  // The lock is left before the children are visited, since each of them takes its own.
  ForEachChild([changed](CGroup* c) {
    c->UpdatePaintData(changed);
    return true;
  });
}

// Multiplies the four scales per axis: 2, 3, 1 and 0.5 give 3. The Off bits and any scale inside
// Matrix do not enter.
void CGroup::GetAggregateScale(TVertex* out) {
  out->x = Scale.x * QCLScale.x * LocationScale.x * BaseScale.x;
  out->y = Scale.y * QCLScale.y * LocationScale.y * BaseScale.y;
  out->z = Scale.z * QCLScale.z * LocationScale.z * BaseScale.z;
}

// GL multiplies each step on the right, so the last call acts first on a vertex: Matrix, then the
// scales, then the rotations about their centres, and the translations at the end. Changing the
// order of the calls changes the picture.
void CGroup::ModelviewTransformations(CRenderInfo* info) {
  if (Lock == nullptr) {
    AssertionFailed("Lock != nil");
    return;
  }
  w32::EnterCriticalSection(Lock);
  const bool location = !Deo(deoNoLocation);
  // The offset is measured in units of the scaled location: offset (1, 0, 0) with scale (2, 2, 2)
  // moves by (2, 0, 0).
  const TVertex s{LocationOffset.x * LocationScale.x, LocationOffset.y * LocationScale.y,
                  LocationOffset.z * LocationScale.z};
  const bool qclCenter = !Deo(deoQCLRotationCenterOff) && !Deo(deoQCLRotationCenterEmpty);
  const bool center = !Deo(deoRotationCenterOff) && !Deo(deoRotationCenterEmpty);
  if (location) Translate(Plus(LocationPosition, s));
  Translate(BaseTranslation);
  if (!Deo(deoQCLTranslationOff) && !Deo(deoQCLTranslationEmpty)) Translate(QCLTranslation);
  if (!Deo(deoTranslationOff) && !Deo(deoTranslationEmpty)) Translate(Translation);
  if (location && LocationAngle != 0) {
    // Moves the centre to the origin, turns, and moves it back, so that the centre itself stays in
    // place. The offset is part of the centre because the position was shifted by it too.
    const TVertex c = Plus(LocationCenter, s);
    Translate(c);
    Rotate(LocationAngle, LocationAxis);
    Translate(TVertex{-c.x, -c.y, -c.z});
  }
  // Both rotations share one centre, the sum of the two: (1, 0, 0) and (0, 2, 0) make them turn
  // about (1, 2, 0). Translations commute, so the two may be undone in either order below.
  if (qclCenter) Translate(QCLRotationCenter);
  if (center) Translate(RotationCenter);
  if (!Deo(deoQCLRotationOff) && !Deo(deoQCLRotationEmpty)) Rotate(QCLRotationAngle, QCLRotationAxis);
  if (!Deo(deoRotationOff) && !Deo(deoRotationEmpty)) Rotate(RotationAngle, RotationAxis);
  if (qclCenter) Translate(TVertex{-QCLRotationCenter.x, -QCLRotationCenter.y, -QCLRotationCenter.z});
  if (center) Translate(TVertex{-RotationCenter.x, -RotationCenter.y, -RotationCenter.z});
  if (location) ScaleBy(LocationScale);
  if (!Deo(deoQCLScaleOff) && !Deo(deoQCLScaleEmpty)) ScaleBy(QCLScale);
  if (!Deo(deoScaleOff) && !Deo(deoScaleEmpty)) ScaleBy(Scale);
  if (!Deo(deoMatrixOff)) glMultMatrixf(Matrix.e);
  w32::LeaveCriticalSection(Lock);

  // Holds the matrices of the parents and the camera as well as this node's. A pass with
  // roReuseMatrices loads it back in InitGL instead of computing it again.
  glGetFloatv(GL_MODELVIEW_MATRIX, ModelviewMatrix.e);
  // Cleared before the early return, so that a node left unchecked in this pass does not keep the
  // culled mark of an earlier one.
  OptionsBits &= ~(1u << goCulled);
  if (info == nullptr || info->UncheckedGroup == this || (info->Options & roFrustumCulling) == 0 ||
      info->Camera == nullptr)
    return;
  // A copy, because the box transformer changes it and ModelviewMatrix must stay as drawn.
  TMatrix m = ModelviewMatrix;
  if (BoundingBoxTransformer != nullptr) BoundingBoxTransformer->GLApplyTransformationsOnMatrix(&m);
  if (!BoundingBox.IsVistamereFrustum(&m, info->Camera)) OptionsBits |= 1u << goCulled;
}

void CGroup::SetLocation(TVertex position, float angle, TVertex axis, TVertex center, TVertex scale,
                         TVertex offset) {
  LocationPosition = position;
  LocationAngle = angle;
  LocationAxis = axis;
  LocationCenter = center;
  LocationScale = scale;
  LocationOffset = offset;
  // Only a group node switches its location on. Other nodes store the values and leave their bit
  // alone, so SetLocationTree does not make every child apply the same location on top of its
  // parent's.
  if ((OptionsBits >> goGroupNode) & 1u) SetDeo(deoNoLocation, false);
}

void CGroup::GetLocation(TVertex* position, float* angle, TVertex* axis, TVertex* center, TVertex* scale,
                         TVertex* offset) {
  *position = LocationPosition;
  *angle = LocationAngle;
  *axis = LocationAxis;
  *center = LocationCenter;
  *scale = LocationScale;
  *offset = LocationOffset;
}

void CGroup::SetLocationTree(TVertex position, float angle, TVertex axis, TVertex center, TVertex scale,
                             TVertex offset) {
  SetLocation(position, angle, axis, center, scale, offset);
  ForEachChild([&](CGroup* c) {
    c->SetLocationTree(position, angle, axis, center, scale, offset);
    return true;
  });
}

void CGroup::SetLocationHierarchy(TVertex position, float angle, TVertex axis, TVertex center, TVertex scale,
                                  TVertex offset) {
  SetLocationTree(position, angle, axis, center, scale, offset);
}

// Sets the switch on any kind of node, while SetLocation clears it on group nodes only.
void CGroup::ClearLocation() {
  DefaultLocation();
  SetDeo(deoNoLocation, true);
}

void CGroup::DefaultLocation() {
  LocationPosition = kZero;
  LocationAngle = 0;
  LocationAxis = kZAxis;
  LocationCenter = kZero;
  LocationScale = kOnes;
  LocationOffset = kZero;
}

void CGroup::ClearLocationTree() {
  ClearLocation();
  ForEachChild([](CGroup* c) {
    c->ClearLocationTree();
    return true;
  });
}

void CGroup::ClearLocationHierarchy() { ClearLocationTree(); }

// --- Disposal and links ----------------------------------------------------------------

void CGroup::Done() {
  // A child normally unlinks itself in its own Done, which moves LastChild until none is left.
  while (LastChild != nullptr) {
    CGroup* child = LastChild;
    // Read before Done, because the child may have deleted itself by the time its options are
    // needed.
    const bool staysLinked = Bit(child->OptionsBits, goDisposeChildrenOnly);
    child->Done();
    // A child that keeps itself linked (option 3) is unlinked here, so
    // that the loop ends.
    if (staysLinked && LastChild == child) Forget(child);
  }
  // Such a node loses its children but keeps its pick number, its parent and its contents.
  if (Bit(OptionsBits, goDisposeChildrenOnly)) return;
  // Given back before the node goes, so GroupOfPickName cannot return a deleted group.
  pickName_.GiveBack();
  if (Parent != nullptr) Parent->Forget(this);
  if (Bit(OptionsBits, goHeapAllocated)) {
    // The object ends here, so nothing may touch a member afterwards, and the caller's pointer is
    // no longer valid.
    delete this;
    return;
  }
  InitData(0);
}

CGroup* CGroup::FindGroupNode() {
  CGroup* g = this;
  while (g->Parent != nullptr) g = g->Parent;
  return g;
}

// Counts this node itself, then goes up. Where no node on the way is marked as a group node, the
// root serves.
CGroup* CGroup::FindFirstGroupNode() {
  for (CGroup* g = this; g != nullptr; g = g->Parent)
    if (Bit(g->OptionsBits, goGroupNode)) return g;
  return FindGroupNode();
}

// The managers are looked up at the root, so the answer changes when a subtree is linked elsewhere
// or taken out.
CTextureManager* CGroup::GetPTextureManager() { return FindGroupNode()->TextureManager; }
CShaderManager* CGroup::GetPShaderManager() { return FindGroupNode()->ShaderManager; }
void CGroup::SetPMaterial(CMaterial* material) { Material = material; }
CMaterial* CGroup::GetPMaterial() { return Material; }

glviewext::TStr255_ CGroup::GetMaterialName() {
  glviewext::TStr255_ name{};
  if (Material != nullptr) {
    Material->GetName(kNameHigh, name.data());
  } else {
    static const char kDefault[] = "default";
    std::memcpy(name.data(), kDefault, sizeof kDefault);
  }
  return name;
}

void CGroup::ForgetAllNodes() {
  std::vector<CGroup*> groupNodes, others;
  std::vector<CGroup*> stack{this};
  // The nodes are gathered before any link is changed, because relinking during the walk would
  // alter the rings being walked.
  while (!stack.empty()) {  // depth-first, node before children, ring order
    CGroup* g = stack.back();
    stack.pop_back();
    (Bit(g->OptionsBits, goGroupNode) ? groupNodes : others).push_back(g);
    std::vector<CGroup*> children;
    g->ForEachChild([&](CGroup* c) {
      children.push_back(c);
      return true;
    });
    // Pushed in reverse: for children A and B the stack gets B and then A, so A is taken first.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  for (CGroup* node : others) {
    for (CGroup* head : groupNodes) {
      if (head->Owner == node->Owner) {
        head->Register(node);
        break;
      }
    }
  }
  for (CGroup* head : groupNodes)
    if (head->Parent != nullptr) head->Parent->Forget(head);
}

qk::BOOLEAN CGroup::ReconnectGroup(qk::DWORD msgHigh, char* msg, CGroup* root, qk::DWORD nameHigh,
                                   const char* name) {
  // The target is looked up before anything is unlinked, so a name that is not found leaves this
  // group under its old parent.
  CGroup* g = root != nullptr ? root->FindGroup(nameHigh, name) : nullptr;
  if (g == nullptr) {
    if (msg != nullptr) {
      const auto& text = glview_::_Unable_to_find_group;
      rtbase::StrAssign(msgHigh, msg, text.size() - 1, text.data());
      // The lengths are highest indexes: 0 stands for the single space.
      rtbase::StrAppend(msgHigh, msg, 0, " ");
      rtbase::StrAppend(msgHigh, msg, nameHigh, name);
    }
    return 0;
  }
  // Must come before Register, which ignores a group that still has a parent.
  if (Parent != nullptr) Parent->Forget(this);
  g->Register(this);
  return 1;
}

// --- Bit sets -----------------------------------------------------------------------------

void CGroup::BitsTree(qk::BOOLEAN set, std::uint32_t kind, std::uint32_t bit) {
  utilkit::TSharedBits* word = kind == bkDEO              ? &DEOBits
                               : kind == bkOptions        ? &OptionsBits
                               : kind == bkState          ? &StateBits
                               : kind == bkTexturingEnables ? &TexturingEnables
                                                          : nullptr;
  // Kinds without a word of their own here, and bits from 32 up, change nothing, though the walk
  // still visits the children. A shift by 32 or more would be undefined.
  if (word != nullptr && bit < 32) word->Set(bit, set != 0);
  ForEachChild([&](CGroup* c) {
    c->BitsTree(set, kind, bit);
    return true;
  });
}

void CGroup::SetDEOBit(std::uint32_t bit) { if (bit < 32) DEOBits |= 1u << bit; }
void CGroup::SetDEOBitHierarchy(std::uint32_t bit) { BitsTree(1, bkDEO, bit); }
void CGroup::ClearDEOBit(std::uint32_t bit) { if (bit < 32) DEOBits &= ~(1u << bit); }
void CGroup::ClearDEOBitHierarchy(std::uint32_t bit) { BitsTree(0, bkDEO, bit); }
void CGroup::SetOptionsBit(std::uint32_t bit) { if (bit < 32) OptionsBits |= 1u << bit; }
void CGroup::SetOptionsBitHierarchy(std::uint32_t bit) { BitsTree(1, bkOptions, bit); }
void CGroup::ClearOptionsBit(std::uint32_t bit) { if (bit < 32) OptionsBits &= ~(1u << bit); }
void CGroup::ClearOptionsBitHierarchy(std::uint32_t bit) { BitsTree(0, bkOptions, bit); }
void CGroup::SetTexturingEnablesBit(std::uint32_t bit) { if (bit < 32) TexturingEnables |= 1u << bit; }
void CGroup::SetTexturingEnablesBitHierarchy(std::uint32_t bit) { BitsTree(1, bkTexturingEnables, bit); }
void CGroup::ClearTexturingEnablesBit(std::uint32_t bit) { if (bit < 32) TexturingEnables &= ~(1u << bit); }
void CGroup::ClearTexturingEnablesBitHierarchy(std::uint32_t bit) { BitsTree(0, bkTexturingEnables, bit); }

// Passes 4, 5 and 6 each have their own mode; any other number changes no node.
void CGroup::SetSelectionModeHierarchy(std::uint32_t pass, std::uint32_t mode) {
  if (pass == 4) SelectionMode4 = mode;
  else if (pass == 5) SelectionMode5 = mode;
  else if (pass == 6) SelectionMode6 = mode;
  ForEachChild([&](CGroup* c) {
    c->SetSelectionModeHierarchy(pass, mode);
    return true;
  });
}

void CGroup::SetBoundingBoxModeHierarchy(std::uint32_t mode) {
  BoundingBox.Mode = mode;
  ForEachChild([&](CGroup* c) {
    c->SetBoundingBoxModeHierarchy(mode);
    return true;
  });
}

void CGroup::GLSolveEffect(CEffectInfo*) {}

void CGroup::TestBitsTree(std::uint32_t* found, CEffectInfo* effectInfo, std::uint32_t kind, std::uint32_t mask) {
  // Indexed by kind, so the order must match the bk constants; a new word has to be added at the
  // same place in both.
  const std::uint32_t words[] = {DEOBits, OptionsBits, RenderPasses, StateBits, TexturingEnables, TexturesPresent};
  if (kind <= bkTexturesPresent) {
    const std::uint32_t hit = words[kind] & mask;
    if (hit != 0) {
      // Nodes with a hit remember the effect data, which InitGL later hands to GLSolveEffect.
      // Nodes without a hit keep what they had.
      EffectInfo = effectInfo;
      *found |= hit;
    }
  }
  ForEachChild([&](CGroup* c) {
    c->TestBitsTree(found, effectInfo, kind, mask);
    return true;
  });
}

qk::BOOLEAN CGroup::IsEffectsInHierarchy(std::uint32_t* found, std::uint32_t mask, CEffectInfo* effectInfo) {
  *found = 0;
  // The bits of all nodes are joined by OR, so *found tells which options occur somewhere in the
  // tree, not that one node has them all.
  TestBitsTree(found, effectInfo, bkOptions, mask);
  return *found != 0;
}

void CGroup::SetFog(std::uint32_t mode, TRGB color, float density, float start, float end) {
  FogMode = mode;
  FogColor = color;
  FogDensity = density;
  FogStart = start;
  FogEnd = end;
}

// --- Texturing ----------------------------------------------------------------------------

// A unit is on when the group enables it and it or its group node has a
// texture there.
static bool TextureUnitOn(CGroup* group, int unit) {
  // The root's textures count for each node below it. A node with no texture of its own and unit 0
  // enabled has the unit on when the root has a texture there.
  return Bit(group->TexturingEnables, unit) &&
         Bit(group->TexturesPresent | group->FindGroupNode()->TexturesPresent, unit);
}

void CGroup::GLSetTexturingEnables() {
  auto on = [this](int unit) { return TextureUnitOn(this, unit); };
  auto apply = [](bool enable) {
    if (enable) glEnable(GL_TEXTURE_2D);
    else glDisable(GL_TEXTURE_2D);
  };
  if (glviewext::glviewext_GL_ARB_multitexture && glviewext::glActiveTextureARB != nullptr) {
    // Goes downwards and selects unit 0 last, so later texture calls act on unit 0. Without
    // multitexturing only the one unit is switched.
    for (int unit = kGroupTextureUnits - 1; unit >= 1; --unit) {
      glviewext::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
      apply(on(unit));
    }
    glviewext::glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  apply(on(0));
}

void CGroup::GLDisableTexturing() {
  if (glviewext::glviewext_GL_ARB_multitexture && glviewext::glActiveTextureARB != nullptr) {
    for (int unit = kGroupTextureUnits - 1; unit >= 0; --unit) {
      glviewext::glActiveTextureARB(GL_TEXTURE0_ARB + unit);
      glDisable(GL_TEXTURE_2D);
    }
    return;
  }
  glDisable(GL_TEXTURE_2D);
}

// --- Rendering ----------------------------------------------------------------------------

qk::BOOLEAN CGroup::InitGL(CRenderInfo* info) {
  const std::uint32_t ro = info->Options;
  const std::uint32_t o = OptionsBits;
  // Replaces the current matrix and does not multiply, as the stored one contains the parents
  // already. An earlier pass with the same camera must have filled it in.
  if (ro & roReuseMatrices) glLoadMatrixf(ModelviewMatrix.e);
  else ModelviewTransformations(info);
  if (Lock == nullptr) return 0;  // reported by the transformation
  // This pass only lets marked nodes solve their effect; nothing is drawn, so it ends here in any
  // case.
  if (ro & roEffectSolving) {
    if ((Bit(o, goMirror) && (ro & roMirrorSurfaces)) || (Bit(o, goShadowReceiver) && (ro & roShadowReceiversOnly)))
      GLSolveEffect(EffectInfo);
    return 0;
  }
  // Read from OptionsBits again: o was copied before ModelviewTransformations renewed the culled
  // bit.
  const bool culled = Bit(OptionsBits, goCulled);
  if (culled && (ro & (roMirrorSurfaces | roShadowReceiversOnly))) info->EffectVisible = 0;
  // A culled node goes on only when the pass has roCulledDrawn and SkipCulled is not set.
  if (culled && !((ro & roCulledDrawn) && !info->SkipCulled)) return 0;
  // glLoadName replaces the name on top of the stack. In the instrument pass nodes that are not
  // group nodes load none, so a hit on them carries the name loaded last.
  if ((Bit(o, goGroupNode) && (ro & roSelectInstrument)) || (ro & roSelectGroup)) glLoadName(PickName());
  BoundingBoxRendered = (Bit(o, goBoxSolid) && (ro & roTransparent)) || (Bit(o, goBoxLines) && (ro & roLines));
  // The override lifts the hidden, mirror and shadow-receiver filters. It does not lift
  // goNeverDrawn, the culling or the check of the passes.
  const bool override = Bit(o, goOverride);
  if (Bit(o, goNeverDrawn)) return 0;
  if (Bit(o, goHidden) && !override) return 0;
  if ((ro & roCulledDrawn) && Bit(o, goCastsNoShadow)) return 0;
  if ((ro & roNoOption15Groups) && Bit(o, goNoOption15Passes)) return 0;
  if ((ro & roNoShadowReceivers) && Bit(o, goShadowReceiver)) return 0;
  if (FogMode != 0) {
    glEnable(GL_FOG);
    // Mode 1 is linear and uses start and end; 2 and the rest are exponential and use the density.
    // All the values are sent, and GL reads those its mode needs.
    const GLint mode = FogMode == 1 ? GL_LINEAR : FogMode == 2 ? GL_EXP : GL_EXP2;
    glFogi(GL_FOG_MODE, mode);
    const GLfloat color[4] = {FogColor.r, FogColor.g, FogColor.b, 1};
    glFogfv(GL_FOG_COLOR, color);
    glFogf(GL_FOG_DENSITY, FogDensity);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, FogStart);
    glFogf(GL_FOG_END, FogEnd);
    info->FogMode = static_cast<std::int32_t>(FogMode);
  }
  GLSetTexturingEnables();
  info->EnvMapMode = TextureUnitOn(this, kEnvironmentTextureUnit) ? 1 : 0;
  if (Bit(o, goMirror)) {
    // While the mirrored scene is drawn, the mirror being solved leaves itself out but other
    // mirrors are drawn. With no MirrorGroup set, all mirrors are left out.
    if ((ro & roMirroredScene) && !override && (info->MirrorGroup == nullptr || info->MirrorGroup == this)) return 0;
  } else if ((ro & roMirrorSurfaces) && !override) {
    return 0;
  }
  if (!Bit(o, goShadowReceiver) && (ro & roShadowReceiversOnly) && !override) return 0;
  if (!IsSelectionPass(ro)) {
    // Each pass named in the options must be in RenderPasses: with roSolid and roLines asked for,
    // a node that has only roSolid is dropped. Selection is exempt because it turns on all four.
    for (std::uint32_t pass : kPassBits)
      if ((ro & pass) && !(RenderPasses & pass)) return 0;
  }
  // The first bit found decides. The constructor sets goSmoothFilled, so it has to be cleared
  // before one of the other modes can show.
  if (Bit(o, goSmoothFilled)) {
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  } else if (Bit(o, goFlatFilled)) {
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  } else if (Bit(o, goFlatLines)) {
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  } else if (Bit(o, goFlatPoints)) {
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
  }
  return 1;
}

// Runs after each node, drawn or not, and restores the standard state for the next one. Passes for
// mirrors and those without shadow receivers leave the state alone and draw no boxes.
void CGroup::DoneGL(CRenderInfo* info) {
  const std::uint32_t ro = info->Options;
  if (ro & (roMirroredScene | roMirrorSurfaces | roNoShadowReceivers)) return;
  GLSetStandardRenderingParameters(ro);
  const bool boxes[2][2] = {{Bit(OptionsBits, goBoxSolid) && (ro & roTransparent) != 0, true},
                            {Bit(OptionsBits, goBoxLines) && (ro & roLines) != 0, false}};
  for (const auto& box : boxes) {
    if (!box[0]) continue;
    // Fog and textures are off while the box is drawn. The root's FogMode tells whether fog has to
    // come back afterwards.
    const bool fog = FindGroupNode()->FogMode != 0;
    if (fog) glDisable(GL_FOG);
    GLDisableTexturing();
    glPushMatrix();
    if (BoundingBoxTransformer != nullptr) BoundingBoxTransformer->GLApplyTransformations();
    BoundingBox.GLRenderGroupBoundingBox(box[1] ? 1 : 0, Bit(OptionsBits, goGroupNode) ? 1 : 0);
    glPopMatrix();
    if (fog) glEnable(GL_FOG);
  }
}

// Called after the children, so fog switched on in InitGL covers the whole subtree.
void CGroup::FinishGL(CRenderInfo* info) {
  if (FogMode != 0) {
    glDisable(GL_FOG);
    info->FogMode = 0;
  }
}

void CGroup::GLRender(CRenderInfo*) {}

void CGroup::GLRenderTree(CRenderInfo* info) {
  glPushMatrix();
  // A skipped node adds neither drawing nor transformation, but its children are still visited,
  // under the matrix of the node above.
  if (!Bit(StateBits, gsSkipped)) {
    if (InitGL(info)) GLRender(info);
    DoneGL(info);
  }
  ForEachChild([info](CGroup* c) {
    c->GLRenderTree(info);
    return true;
  });
  FinishGL(info);
  glPopMatrix();
}

void CGroup::GLRenderHierarchy(CRenderInfo* info) { GLRenderTree(info); }

void CGroup::GLSelectionRender(CRenderInfo* info) {
  const std::uint32_t ro = info->Options;
  struct TPass {
    std::uint32_t option, mode, boxBit;
  };
  const TPass passes[] = {{roSelectRunTime, SelectionMode4, goBoxPickPass4},
                          {roSelectInstrument, SelectionMode6, goBoxPickPass6},
                          {roSelectGroup, SelectionMode5, goBoxPickPass5}};
  // The first option found in this order decides which mode counts. Without any of the three the
  // node is drawn normally.
  for (const TPass& p : passes) {
    if (!(ro & p.option)) continue;
    std::uint32_t mode = p.mode;
    // Forcing affects nodes in normal mode only. A mode that is neither normal nor bounding box
    // draws nothing and so cannot be picked.
    if ((ro & roForceBoundingBox) && mode == smNormal) mode = smBoundingBox;
    if (mode == smNormal) {
      GLRender(info);
    } else if (mode == smBoundingBox) {
      // The box stands in only where the node has the box bit of this pass; otherwise the real
      // shape is drawn.
      if (Bit(OptionsBits, p.boxBit)) BoundingBox.GLRenderBoundingBox(1);
      else GLRender(info);
    }
    return;
  }
  GLRender(info);
}

void CGroup::GLSelectionRenderTree(CRenderInfo* info) {
  glPushMatrix();
  if (InitGL(info)) GLSelectionRender(info);
  DoneGL(info);
  ForEachChild([info](CGroup* c) {
    c->GLSelectionRenderTree(info);
    return true;
  });
  FinishGL(info);
  glPopMatrix();
}

void CGroup::GLSelectionRenderHierarchy(CRenderInfo* info) {
  const std::uint32_t ro = info->Options;
  // When the top node selects by bounding box in the current pass, the whole tree is told to. The
  // bits added here stay in info->Options after the call.
  if (((ro & roSelectRunTime) && SelectionMode4 == smBoundingBox) ||
      ((ro & roSelectInstrument) && SelectionMode6 == smBoundingBox) ||
      ((ro & roSelectGroup) && SelectionMode5 == smBoundingBox))
    info->Options |= roForceBoundingBox;
  info->Options |= roGeometryOnly | roSolid | roLines | roAlphaTested | roTransparent;
  GLSelectionRenderTree(info);
}

// --- Context resources ----------------------------------------------------------------

qk::BOOLEAN CGroup::RCResourcesConvenient(CRenderInfo* info) {
  // All three must hold: built, for this very context, and with the same qualifier.
  return RCBuilt && RCHandle == info->RCHandle && RCQualifier == static_cast<std::uint32_t>(info->RCQualifier);
}

qk::BOOLEAN CGroup::RCHandleRCConvenient(CRenderInfo* info) { return RCHandle == info->RCHandle; }

void CGroup::GLBuildRCResources(CRenderInfo* info) {
  RCBuilt = 1;
  RCHandle = info->RCHandle;
  RCQualifier = static_cast<std::uint32_t>(info->RCQualifier);
  if (Material == nullptr || !Material->IsBumpmapTexture()) return;
  // The bump-map shader of the root's manager, made, registered and loaded
  // by the first node that needs it.
  CShaderManager* manager = GetPShaderManager();
  // The shader is shared through the manager, so further nodes under the same root get the one
  // already made. Without a manager the node makes its own.
  auto* shader = manager != nullptr ? static_cast<glshader::CBumpmapShader*>(manager->GetPShader(kBumpShaderId))
                                    : nullptr;
  if (shader == nullptr) {
    shader = new glshader::CBumpmapShader;
    if (manager != nullptr) manager->AddPShader(shader, kBumpShaderId);
    shader->LoadShader();
  }
  BumpShader = shader;
  // Set before the shader is built in the next step.
  if (Bit(StateBits, gsFixedTangentAttributes)) shader->bindAttributes = 1;
  shader->GLBuildRCShader();
}

void CGroup::GLBuildRCResourcesTree(CRenderInfo* info) {
  // Nodes already built are passed over, so repeated calls pick up new nodes only. A change of
  // context does not clear RCBuilt; the resources have to be freed first.
  if (!RCBuilt && !Bit(StateBits, gsSkipped)) GLBuildRCResources(info);
  ForEachChild([info](CGroup* c) {
    c->GLBuildRCResourcesTree(info);
    return true;
  });
}

void CGroup::GLBuildRCResourcesHierarchy(CRenderInfo* info) { GLBuildRCResourcesTree(info); }

void CGroup::GLFreeRCResources(CRenderInfo*) {
  RCBuilt = 0;
  RCHandle = nullptr;
  RCQualifier = 0;
  if (BumpShader != nullptr) {
    CShaderManager* manager = GetPShaderManager();
    // The node deletes the shader only when there is no manager or ForgetPShader returns true. The
    // manager is found through the root, so free the resources while the node is still linked as
    // it was when they were built.
    if (manager == nullptr || manager->ForgetPShader(kBumpShaderId)) {
      auto* shader = static_cast<glshader::CBumpmapShader*>(BumpShader);
      shader->GLFreeRCShader();
      shader->DisposeData();
      delete shader;
    }
    BumpShader = nullptr;
  }
  // Assigned shaders are dropped and not deleted here; they belong to whoever assigned them.
  Shader = nullptr;
  ShaderId = -1;
  ShadowShader = nullptr;
  ShadowShaderId = -1;
}

void CGroup::GLFreeRCResourcesTree(CRenderInfo* info) {
  // A null OwnerFilter matches all owners. A node that does not match is kept, but its children
  // are still checked.
  if (RCBuilt && (info->OwnerFilter == nullptr || info->OwnerFilter == Owner)) GLFreeRCResources(info);
  ForEachChild([info](CGroup* c) {
    c->GLFreeRCResourcesTree(info);
    return true;
  });
}

void CGroup::GLFreeRCResourcesHierarchy(CRenderInfo* info) { GLFreeRCResourcesTree(info); }

// --- Shadow volumes -------------------------------------------------------------------

void CGroup::GLBuildSilhouetteData(CRenderInfo*, CShadowVolume*, CShadowVolume**) {}

void CGroup::GLRenderSilhouetteShadowVolumeTree(CRenderInfo* info, CShadowVolume* volume) {
  glPushMatrix();
  if (InitGL(info)) {
    if (!Bit(OptionsBits, goCastsNoShadow)) {
      CShadowVolume* own = nullptr;
      GLBuildSilhouetteData(info, volume, &own);
      // A node may supply a volume of its own through GLBuildSilhouetteData; otherwise the shared
      // one, filled for this node, is drawn.
      CShadowVolume* v = own != nullptr ? own : volume;
      if (!v->IsEmpty()) {
        if (ShadowShader != nullptr) {
          v->GLRenderShadowVolume(info);
        } else {
          // The volume's vertices are in eye space already.
          glPushMatrix();
          glLoadIdentity();
          v->GLRenderShadowVolume(info);
          glPopMatrix();
        }
      }
      // The shared volume is emptied so that the next node does not add to this one's silhouette.
      // A node's own volume is left to the node.
      if (v == volume) volume->DisposeData();
    }
  }
  DoneGL(info);
  ForEachChild([&](CGroup* c) {
    c->GLRenderSilhouetteShadowVolumeTree(info, volume);
    return true;
  });
  FinishGL(info);
  glPopMatrix();
}

void CGroup::GLRenderSilhouetteShadowVolumeHierarchy(CRenderInfo* info, T4GLfloat lightPosition) {
  CShadowVolume volume;
  volume.SetLightPos(lightPosition);
  GLRenderSilhouetteShadowVolumeTree(info, &volume);
  // Releases what the last node may have left in the local volume.
  volume.DisposeData();
}

// --- Shaders and picks -------------------------------------------------------------------

void CGroup::AssignShader(void* shader, std::int32_t id) {
  Shader = shader;
  ShaderId = id;
}

void CGroup::AssignShadowShader(void* shader, std::int32_t id) {
  ShadowShader = shader;
  ShadowShaderId = id;
}

void CGroup::SetShaderData() {
  if (Owner == nullptr || Shader == nullptr) return;
  // Owner is a void pointer cast straight back, so what was given to Init must have been a
  // view::CEventHandler pointer; a pointer to a derived class could point elsewhere.
  SendShaderData(static_cast<view::CEventHandler*>(Owner), Shader, static_cast<std::uint32_t>(ShaderId));
}

void CGroup::GLProcessMousePick(vcore::TEvent*, std::uint32_t, float, float) {}

// Every node in the tree gets the pick, whatever the name, so an implementation has to compare
// pickName itself.
void CGroup::GLProcessMousePickTree(vcore::TEvent* event, std::uint32_t pickName, float a, float b) {
  GLProcessMousePick(event, pickName, a, b);
  ForEachChild([&](CGroup* c) {
    c->GLProcessMousePickTree(event, pickName, a, b);
    return true;
  });
}

void CGroup::GLProcessMousePickHierarchy(vcore::TEvent* event, std::uint32_t pickName, float a, float b) {
  GLProcessMousePickTree(event, pickName, a, b);
}

}  // namespace glview
