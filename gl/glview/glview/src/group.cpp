// The scene group node: defaults, the ring of children, the switches and
// empty bits of the transformations, the location, and the order in which
// the transformations are applied to the modelview matrix.
#include "glview/group.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstring>

#include "dbgcon/dbgcon.h"
#include "glview/camera.h"
#include "glview/renderinfo.h"

namespace glview {

TRGB fogcolor = {0.5f, 0.5f, 0.5f};

namespace {

constexpr qk::DWORD kNameHigh = 255;
constexpr float kDefaultFogDensity = 0.35f;
constexpr float kDefaultFogStart = 1.0f;
constexpr float kDefaultFogEnd = 1000.0f;
constexpr TVertex kZero{0, 0, 0};
constexpr TVertex kOnes{1, 1, 1};
constexpr TVertex kZAxis{0, 0, 1};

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

bool NameEquals(const glviewext::TStr255_& mine, qk::DWORD high, const char* name) {
  glviewext::TStr255_ other;
  CopyName(high, name, &other);
  return mine == other;
}

}  // namespace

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
  InitData(1);
}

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

void CGroup::CopyToPending() {
  Pending = TGroupTransformations{Translation,      RotationAngle,   RotationAxis,     RotationCenter,
                                  Scale,            QCLTranslation,  QCLRotationAngle, QCLRotationAxis,
                                  QCLRotationCenter, QCLScale,       Matrix};
}

void CGroup::Init(qk::DWORD nameHigh, const char* name, std::uint32_t renderPasses, w32::CRITICAL_SECTION* lock,
                  void* owner) {
  CopyName(nameHigh, name, &Name);
  RenderPasses = renderPasses;
  Lock = lock;
  Owner = owner;
}

void CGroup::Register(CGroup* child) {
  if (child == this) {
    AssertionFailed("child != this");
    return;
  }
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
  if (child == LastChild) LastChild = before;
  before->Next = child->Next;
  child->Next = nullptr;
  child->Parent = nullptr;
}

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

void CGroup::SetDisabledExpr(std::uint32_t mask) { DEOBits = (DEOBits & ~kDEOExprMask) | (mask & kDEOExprMask); }

void CGroup::SetDisabledQCL(std::uint32_t mask) { DEOBits = (DEOBits & ~kDEOQCLMask) | (mask & kDEOQCLMask); }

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
    PendingMask &= ~(1u << bit);
    *changed = 1;
  }
  SetEmpty();
  if (Lock != nullptr) w32::LeaveCriticalSection(Lock);
  ForEachChild([changed](CGroup* c) {
    c->UpdatePaintData(changed);
    return true;
  });
}

void CGroup::GetAggregateScale(TVertex* out) {
  out->x = Scale.x * QCLScale.x * LocationScale.x * BaseScale.x;
  out->y = Scale.y * QCLScale.y * LocationScale.y * BaseScale.y;
  out->z = Scale.z * QCLScale.z * LocationScale.z * BaseScale.z;
}

void CGroup::ModelviewTransformations(CRenderInfo* info) {
  if (Lock == nullptr) {
    AssertionFailed("Lock != nil");
    return;
  }
  w32::EnterCriticalSection(Lock);
  const bool location = !Deo(deoNoLocation);
  const TVertex s{LocationOffset.x * LocationScale.x, LocationOffset.y * LocationScale.y,
                  LocationOffset.z * LocationScale.z};
  const bool qclCenter = !Deo(deoQCLRotationCenterOff) && !Deo(deoQCLRotationCenterEmpty);
  const bool center = !Deo(deoRotationCenterOff) && !Deo(deoRotationCenterEmpty);
  if (location) Translate(Plus(LocationPosition, s));
  Translate(BaseTranslation);
  if (!Deo(deoQCLTranslationOff) && !Deo(deoQCLTranslationEmpty)) Translate(QCLTranslation);
  if (!Deo(deoTranslationOff) && !Deo(deoTranslationEmpty)) Translate(Translation);
  if (location && LocationAngle != 0) {
    const TVertex c = Plus(LocationCenter, s);
    Translate(c);
    Rotate(LocationAngle, LocationAxis);
    Translate(TVertex{-c.x, -c.y, -c.z});
  }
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

  glGetFloatv(GL_MODELVIEW_MATRIX, ModelviewMatrix.e);
  OptionsBits &= ~(1u << goCulled);
  if (info == nullptr || info->UncheckedGroup == this || (info->Options & roFrustumCulling) == 0 ||
      info->Camera == nullptr)
    return;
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

}  // namespace glview
