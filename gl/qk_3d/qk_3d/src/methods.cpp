// The methods and events of every 3D instrument: the signatures the
// development environment lists, their ids for the compiler, and what each
// method does to the instrument's groups, lights and animation timer.
//
// A method acts on the whole instrument (its scene root), on the first
// group of a name, or on the group of a handle; a name or handle that
// designates no group makes the method do nothing. Writes into groups and
// lights are made under the instrument's lock (the shared path of the
// transformations under SelectCS too); the repaint is asked for after the
// lock is released.
#include <cmath>
#include <cstring>
#include <string>

#include "glview/glspecial.h"
#include "glview_/texts.h"
#include "qk_3d/instrument.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_main/log.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "views/view.h"

namespace qk_3d {

namespace {

using qk_def::TValue;

// Says how the first argument is used: not at all for choosing the group, as a group name, or as a
// handle. MethodGroup resolves it and RunMethod skips it for the last two.
enum TVariant : DWORD { vWhole, vName, vHandle };

// Signature is the method's name, a '#', the parameter types and, after a second '#', the result
// type. "GetRenderTime##R" thus has no parameters and a real result; an '&' marks an argument the
// method writes back.
struct TMethod {
  const char* Signature;
  const char* Names;
  DWORD Op;
  TVariant Variant;
};

// What to do, apart from whom to do it to: the three variants of a method share one value. These
// numbers are internal; a method's id follows from its place in kMethods, so an entry inserted
// there shifts the ids after it.
enum TOp : DWORD {
  opGetSpace,
  opGetHandleFromName,
  opHidden,
  opVisible,
  opDisableEvaluator,
  opEnableEvaluator,
  opDisableQCL,
  opEnableQCL,
  opTranslate,
  opRotate,
  opRotationCenter,
  opScale,
  opRegisterGroup,
  opRenderPoints,
  opRenderWireFrame,
  opRenderFlatSurface,
  opRenderSmoothSurface,
  opSetRenderBits,
  opSetRenderBitsHierarchy,
  opRenderWiredBox,
  opRenderSolidBox,
  opDisableTextureLayer,
  opDisableTextureLayerHierarchy,
  opEnableTextureLayer,
  opEnableTextureLayerHierarchy,
  opDisablePlanarShadows,
  opDisablePlanarShadowsHierarchy,
  opEnablePlanarShadows,
  opEnablePlanarShadowsHierarchy,
  opGetBoundingBoxPosition,
  opGetBoundingBoxCenter,
  opClearMatrix,
  opSetMatrix,
  opAddAxAyAz,
  opSetLightPosition,
  opSetLightAbsPosition,
  opSetLightAmbient,
  opSetLightDiffuse,
  opSetLightSpecular,
  opSetLightShadow,
  opSetLightDiffuseNumber,
  opSetLightDiffuseSpace,
  opGetRenderTime,
  opSetAnimationTimer,
  opClearAnimationTimer,
  opAnimationTimerIsActive,
  opGetLocationTranslate,
  opGetLocationRotate,
  opGetLocationScale,
};

// The methods with ids, in id order: 4096 .. 4176, then 4189 .. 4216.
const TMethod kMethods[] = {
    {"GetSpace#&R&R&R", "X Y Z", opGetSpace, vWhole},
    {"GetHandleFromName#s&R#l", "GroupName Handle", opGetHandleFromName, vWhole},
    {"Hidden#", "", opHidden, vWhole},
    {"Hidden#s", "GroupName", opHidden, vName},
    {"Hidden#C", "Handle", opHidden, vHandle},
    {"Visible#", "", opVisible, vWhole},
    {"Visible#s", "GroupName", opVisible, vName},
    {"Visible#C", "Handle", opVisible, vHandle},
    {"DisableEvaluatorTransformations#", "", opDisableEvaluator, vWhole},
    {"DisableEvaluatorTransformations#s", "GroupName", opDisableEvaluator, vName},
    {"DisableEvaluatorTransformations#C", "Handle", opDisableEvaluator, vHandle},
    {"EnableEvaluatorTransformations#", "", opEnableEvaluator, vWhole},
    {"EnableEvaluatorTransformations#s", "GroupName", opEnableEvaluator, vName},
    {"EnableEvaluatorTransformations#C", "Handle", opEnableEvaluator, vHandle},
    {"DisableQCLTransformations#", "", opDisableQCL, vWhole},
    {"DisableQCLTransformations#s", "GroupName", opDisableQCL, vName},
    {"DisableQCLTransformations#C", "Handle", opDisableQCL, vHandle},
    {"EnableQCLTransformations#", "", opEnableQCL, vWhole},
    {"EnableQCLTransformations#s", "GroupName", opEnableQCL, vName},
    {"EnableQCLTransformations#C", "Handle", opEnableQCL, vHandle},
    {"Translate#RRR", "X Y Z", opTranslate, vWhole},
    {"Translate#sRRR", "GroupName X Y Z", opTranslate, vName},
    {"Translate#CRRR", "Handle X Y Z", opTranslate, vHandle},
    {"Rotate#RRRR", "Angle X Y Z", opRotate, vWhole},
    {"Rotate#sRRRR", "GroupName Angle X Y Z", opRotate, vName},
    {"Rotate#CRRRR", "Handle Angle X Y Z", opRotate, vHandle},
    {"RotationCenter#RRR", "X Y Z", opRotationCenter, vWhole},
    {"RotationCenter#sRRR", "GroupName X Y Z", opRotationCenter, vName},
    {"RotationCenter#CRRR", "Handle X Y Z", opRotationCenter, vHandle},
    {"Scale#RRR", "X Y Z", opScale, vWhole},
    {"Scale#sRRR", "GroupName X Y Z", opScale, vName},
    {"Scale#CRRR", "Handle X Y Z", opScale, vHandle},
    {"RegisterGroup#ss", "Name Owner ", opRegisterGroup, vWhole},
    {"RenderPoints#l", "Enable", opRenderPoints, vWhole},
    {"RenderPoints#sl", "GroupName Enable", opRenderPoints, vName},
    {"RenderPoints#Cl", "Handle Enable", opRenderPoints, vHandle},
    {"RenderWireFrame#l", "Enable", opRenderWireFrame, vWhole},
    {"RenderWireFrame#sl", "GroupName Enable", opRenderWireFrame, vName},
    {"RenderWireFrame#Cl", "Handle Enable", opRenderWireFrame, vHandle},
    {"RenderFlatSurface#l", "Enable", opRenderFlatSurface, vWhole},
    {"RenderFlatSurface#sl", "GroupName Enable", opRenderFlatSurface, vName},
    {"RenderFlatSurface#Cl", "Handle Enable", opRenderFlatSurface, vHandle},
    {"RenderSmoothSurface#l", "Enable", opRenderSmoothSurface, vWhole},
    {"RenderSmoothSurface#sl", "GroupName Enable", opRenderSmoothSurface, vName},
    {"RenderSmoothSurface#Cl", "Handle Enable", opRenderSmoothSurface, vHandle},
    {"SetRenderBits#llll", "Smooth Facet Wire Point", opSetRenderBits, vWhole},
    {"SetRenderBits#sllll", "GroupName Smooth Facet Wire Point", opSetRenderBits, vName},
    {"SetRenderBits#Cllll", "Handle Smooth Facet Wire Point", opSetRenderBits, vHandle},
    {"SetRenderBitsHierarchy#llll", "Smooth Facet Wire Point", opSetRenderBitsHierarchy, vWhole},
    {"SetRenderBitsHierarchy#sllll", "GroupName Smooth Facet Wire Point", opSetRenderBitsHierarchy, vName},
    {"SetRenderBitsHierarchy#Cllll", "Handle Smooth Facet Wire Point", opSetRenderBitsHierarchy, vHandle},
    {"RenderWiredBox#l", "Enable", opRenderWiredBox, vWhole},
    {"RenderWiredBox#sl", "GroupName Enable", opRenderWiredBox, vName},
    {"RenderWiredBox#Cl", "Handle Enable", opRenderWiredBox, vHandle},
    {"RenderSolidBox#l", "Enable", opRenderSolidBox, vWhole},
    {"RenderSolidBox#sl", "GroupName Enable", opRenderSolidBox, vName},
    {"RenderSolidBox#Cl", "Handle Enable", opRenderSolidBox, vHandle},
    {"DisableTextureLayer#C", "LayerNumber", opDisableTextureLayer, vWhole},
    {"DisableTextureLayer#sC", "GroupName LayerNumber", opDisableTextureLayer, vName},
    {"DisableTextureLayer#CC", "Handle LayerNumber", opDisableTextureLayer, vHandle},
    {"DisableTextureLayerHierarchy#C", "LayerNumber", opDisableTextureLayerHierarchy, vWhole},
    {"DisableTextureLayerHierarchy#sC", "GroupName LayerNumber", opDisableTextureLayerHierarchy, vName},
    {"DisableTextureLayerHierarchy#CC", "Handle LayerNumber", opDisableTextureLayerHierarchy, vHandle},
    {"EnableTextureLayer#C", "LayerNumber", opEnableTextureLayer, vWhole},
    {"EnableTextureLayer#sC", "GroupName LayerNumber", opEnableTextureLayer, vName},
    {"EnableTextureLayer#CC", "Handle LayerNumber", opEnableTextureLayer, vHandle},
    {"EnableTextureLayerHierarchy#C", "LayerNumber", opEnableTextureLayerHierarchy, vWhole},
    {"EnableTextureLayerHierarchy#sC", "GroupName LayerNumber", opEnableTextureLayerHierarchy, vName},
    {"EnableTextureLayerHierarchy#CC", "Handle LayerNumber", opEnableTextureLayerHierarchy, vHandle},
    {"DisablePlanarShadows#", "", opDisablePlanarShadows, vWhole},
    {"DisablePlanarShadows#s", "GroupName", opDisablePlanarShadows, vName},
    {"DisablePlanarShadows#C", "Handle", opDisablePlanarShadows, vHandle},
    {"DisablePlanarShadowsHierarchy#", "", opDisablePlanarShadowsHierarchy, vWhole},
    {"DisablePlanarShadowsHierarchy#s", "GroupName", opDisablePlanarShadowsHierarchy, vName},
    {"DisablePlanarShadowsHierarchy#C", "Handle", opDisablePlanarShadowsHierarchy, vHandle},
    {"EnablePlanarShadows#", "", opEnablePlanarShadows, vWhole},
    {"EnablePlanarShadows#s", "GroupName", opEnablePlanarShadows, vName},
    {"EnablePlanarShadows#C", "Handle", opEnablePlanarShadows, vHandle},
    {"EnablePlanarShadowsHierarchy#", "", opEnablePlanarShadowsHierarchy, vWhole},
    {"EnablePlanarShadowsHierarchy#s", "GroupName", opEnablePlanarShadowsHierarchy, vName},
    {"EnablePlanarShadowsHierarchy#C", "Handle", opEnablePlanarShadowsHierarchy, vHandle},
    {"GetBoundingBoxPosition#&R&R&R&R&R&R", "Right Left Up Down Front Back", opGetBoundingBoxPosition, vWhole},
    {"GetBoundingBoxPosition#s&R&R&R&R&R&R", "GroupName Right Left Up Down Front Back", opGetBoundingBoxPosition, vName},
    {"GetBoundingBoxPosition#C&R&R&R&R&R&R", "Handle Right Left Up Down Front Back", opGetBoundingBoxPosition, vHandle},
    {"GetBoundingBoxCenter#&R&R&R", "X Y Z", opGetBoundingBoxCenter, vWhole},
    {"GetBoundingBoxCenter#s&R&R&R", "GroupName X Y Z", opGetBoundingBoxCenter, vName},
    {"GetBoundingBoxCenter#C&R&R&R", "Handle X Y Z", opGetBoundingBoxCenter, vHandle},
    {"ClearMatrix#", "", opClearMatrix, vWhole},
    {"ClearMatrix#s", "GroupName", opClearMatrix, vName},
    {"ClearMatrix#C", "Handle", opClearMatrix, vHandle},
    {"SetMatrix#[R", "Matrix", opSetMatrix, vWhole},
    {"SetMatrix#s[R", "GroupName Matrix", opSetMatrix, vName},
    {"SetMatrix#C[R", "Handle Matrix", opSetMatrix, vHandle},
    {"AddAxAyAzToAngleXYZ#&R&R&R&RRRR", "Angle X Y Z Ax Ay Az", opAddAxAyAz, vWhole},
    {"SetLightPosition#CRRRR", "LightOrder X Y Z W", opSetLightPosition, vWhole},
    {"SetLightAbsPosition#CRRRR", "LightOrder X Y Z W", opSetLightAbsPosition, vWhole},
    {"SetLightAmbientColor#CRRRR", "LightOrder R G B A", opSetLightAmbient, vWhole},
    {"SetLightDiffuseColor#CRRRR", "LightOrder R G B A", opSetLightDiffuse, vWhole},
    {"SetLightSpecularColor#CRRRR", "LightOrder R G B A", opSetLightSpecular, vWhole},
    {"SetLightShadowColor#CRRR", "LightOrder R G B", opSetLightShadow, vWhole},
    {"SetLightDiffuseNumber#CC", "LightOrder Number", opSetLightDiffuseNumber, vWhole},
    {"SetLightDiffuseSpace#CR", "LightOrder Space", opSetLightDiffuseSpace, vWhole},
    {"GetRenderTime##R", "", opGetRenderTime, vWhole},
    {"SetAnimationTimer#R", "Period", opSetAnimationTimer, vWhole},
    {"ClearAnimationTimer#", "", opClearAnimationTimer, vWhole},
    {"AnimationTimerIsActive##l", "", opAnimationTimerIsActive, vWhole},
    {"GetLocationTranslate#&R&R&R", "X Y Z", opGetLocationTranslate, vWhole},
    {"GetLocationRotate#&R&R&R&R", "Angle AxisX AxisY AxisZ", opGetLocationRotate, vWhole},
    {"GetLocationScale#&R&R&R", "X Y Z", opGetLocationScale, vWhole},
};

// The volumetric-shadow methods: listed to the development environment
// between the planar-shadow methods and the bounding-box read-backs, but
// given no id, so that a call of one never compiles.
struct TListedOnly {
  const char* Signature;
  const char* Names;
};
const TListedOnly kVolumetricShadowMethods[] = {
    {"DisableVolumetricShadows#", ""},
    {"DisableVolumetricShadows#s", "GroupName"},
    {"DisableVolumetricShadows#C", "Handle"},
    {"DisableVolumetricShadowsHierarchy#", ""},
    {"DisableVolumetricShadowsHierarchy#s", "GroupName"},
    {"DisableVolumetricShadowsHierarchy#C", "Handle"},
    {"EnableVolumetricShadows#", ""},
    {"EnableVolumetricShadows#s", "GroupName"},
    {"EnableVolumetricShadows#C", "Handle"},
    {"EnableVolumetricShadowsHierarchy#", ""},
    {"EnableVolumetricShadowsHierarchy#s", "GroupName"},
    {"EnableVolumetricShadowsHierarchy#C", "Handle"},
};

constexpr DWORD kFirstMethodId = 4096;
// The methods before the gap of unassigned ids, and the id after it.
constexpr DWORD kMethodsBeforeGap = 81;
// Ids 4177 to 4188 are not assigned, so the table is continued at 4189.
constexpr DWORD kFirstIdAfterGap = 4189;
constexpr DWORD kMethodCount = DWORD(std::size(kMethods));
// With 109 entries in the table this is 4189 + (109 - 81) - 1 = 4216.
constexpr DWORD kLastMethodId = kFirstIdAfterGap + (kMethodCount - kMethodsBeforeGap) - 1;
constexpr DWORD kMethodNameHigh = 255;
constexpr DWORD kTextureLayers = 8;
constexpr DWORD kMatrixElements = 16;
constexpr DWORD kMatrixLogFlag = 1;
constexpr double kMsPerSecond = 1000.0;

DWORD IdOfIndex(DWORD index) {
  // Index 80 gives 4176, the last id before the gap, and index 81 gives 4189.
  return index < kMethodsBeforeGap ? kFirstMethodId + index : kFirstIdAfterGap + (index - kMethodsBeforeGap);
}

// The table index of an id; false for ids that name no method.
bool IndexOfId(DWORD id, DWORD& index) {
  // The inverse of IdOfIndex: 4176 gives 80, 4189 gives 81, and an id in the gap, such as 4180,
  // falls through to false.
  if (id >= kFirstMethodId && id < kFirstMethodId + kMethodsBeforeGap) {
    index = id - kFirstMethodId;
    return true;
  }
  if (id >= kFirstIdAfterGap && id <= kLastMethodId) {
    index = kMethodsBeforeGap + (id - kFirstIdAfterGap);
    return true;
  }
  return false;
}

DWORD TextHigh(const char* text) { return DWORD(std::strlen(text)); }

// Values are computed as double and narrowed to the float the groups and lights store.
float Real(const TValue& v, void* caller) { return float(qk_expr::ValueToLongRealEx(v, caller)); }
bool Flag(const TValue& v, void* caller) { return qk_expr::ValueToBooleanEx(v, caller) != 0; }

}  // namespace

// --- The protocol -------------------------------------------------------------------------------

void C3DInstrument::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  // The base class lists its procedures first; this class adds the mouse event, the methods and
  // then the timer event.
  qk_vinst::CNodeInstrument::DescribeProcedures(flags, e);
  if (e == nullptr) return;
  const bool events = (flags & qk_vinst::dpEvents) != 0;
  // Has an effect only together with dpEvents: it adds the events that have no procedure yet, and
  // the first argument of Signature tells the two kinds apart.
  const bool allEvents = (flags & qk_vinst::dpUnimplementedEvents) != 0;
  if (events && (allEvents || On3DMouseClickProc != kNoMethod))
    e->Signature(On3DMouseClickProc != kNoMethod, qk_desc::pekEvent, TextHigh(qk_3d_::procOnMouseClick),
                 qk_3d_::procOnMouseClick, TextHigh(qk_3d_::procdOnMouseClick), qk_3d_::procdOnMouseClick);
  if (flags & qk_vinst::dpMethods)
    for (DWORD i = 0; i < kMethodCount; ++i) {
      // Index 81 is the first method after the id gap, which is the place where the entries
      // without an id are listed.
      if (i == kMethodsBeforeGap)
        for (const TListedOnly& m : kVolumetricShadowMethods)
          e->Signature(true, qk_desc::pekMethod, TextHigh(m.Signature), m.Signature, TextHigh(m.Names), m.Names);
      const TMethod& m = kMethods[i];
      e->Signature(true, qk_desc::pekMethod, TextHigh(m.Signature), m.Signature, TextHigh(m.Names), m.Names);
    }
  if (events && (allEvents || OnAnimationTimerProc != kNoMethod))
    e->Signature(OnAnimationTimerProc != kNoMethod, qk_desc::pekEvent, TextHigh(qk_3d_::procOnAnimationTimer),
                 qk_3d_::procOnAnimationTimer, 0, "");
}

DWORD C3DInstrument::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = qk_vinst::CNodeInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  // The base class has precedence; the table here is searched only for a signature it does not
  // know.
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  const DWORD index = FindOwnProcedure(
      kMethodCount, [](DWORD i) { return kMethods[i].Signature; }, nameHigh, signature, false, sigHigh, declared);
  // A failed search must be passed on as it is, since IdOfIndex would turn kNoMethod into some
  // number.
  return index == qk_vinst::kNoMethod ? index : IdOfIndex(index);
}

bool C3DInstrument::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh, char* errText) {
  // Ids from this base upwards are left to the base class.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return qk_vinst::CNodeInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  // Cleared at the start, so a failure that sets no text of its own leaves an empty one, not the
  // text of an earlier call.
  if (errText != nullptr) errText[0] = '\0';
  DWORD index = 0;
  if (!IndexOfId(methodId, index)) return false;
  PushStackFrame(false);
  // RunMethod has several returns; calling it between push and pop keeps the stack balanced for
  // each of them.
  const bool ok = RunMethod(index, arguments, &result, errHigh, errText);
  PopStackFrame();
  return ok;
}

// --- The methods ---------------------------------------------------------------------------------

glview::CGroup* C3DInstrument::MethodGroup(DWORD variant, const TValue* arguments) {
  // May be null when the instrument has no tree, so the operations on the whole instrument test
  // the group again.
  if (variant == vWhole) return PGroupNode;
  if (PGroupNode == nullptr || arguments == nullptr) return nullptr;
  // The handle is resolved against the present tree at each call, so no group pointer is kept
  // between calls.
  if (variant == vHandle) return GroupMapper.GetGroupAddress(qk_expr::ValueToCard32(arguments[0]), PGroupNode);
  char name[kMethodNameHigh + 1] = "";
  qk_expr::ValueToStringEx(arguments[0], kMethodNameHigh, name, this);
  return PGroupNode->FindGroup(kMethodNameHigh, name);
}

// Writes one kind of transformation, either straight into the group or into its Pending copy.
// first only matters for telling the rotation's angle from its axis; pendingBit chooses the
// target.
void C3DInstrument::WriteTransformation(glview::CGroup* g, DWORD first, const float* values, DWORD count,
                                        DWORD pendingBit) {
  // The mark on the group decides the path. Unmarked, or in mode s3SyncLock: live values under CS.
  // Marked with s3SyncLockOnCollision alone: live values under SelectCS and CS. Marked with
  // neither mode: the values are put aside in Pending.
  const bool marked = ((g->StateBits >> gsRenderMark) & 1u) != 0;
  const bool deferred = marked && !Has3DState(s3SyncLock) && !Has3DState(s3SyncLockOnCollision);
  const bool shared = marked && !Has3DState(s3SyncLock) && Has3DState(s3SyncLockOnCollision);
  // SelectCS has to be taken before CS, the same order as in the scene and view methods.
  if (shared) EnterSelectCS();
  w32::EnterCriticalSection(&CS);
  glview::TGroupTransformations& p = g->Pending;
  // Both arrays are in the order of the pending bits: translation, rotation, rotation centre,
  // scale. A change of one order needs the same change in the other.
  float* live[] = {&g->QCLTranslation.x, &g->QCLRotationAngle, &g->QCLRotationCenter.x, &g->QCLScale.x};
  float* pending[] = {&p.QCLTranslation.x, &p.QCLRotationAngle, &p.QCLRotationCenter.x, &p.QCLScale.x};
  // Turns the bit number into an array index, which needs the four bits to be consecutive:
  // pendQCLScale gives 3 and so QCLScale.
  const DWORD kind = pendingBit - glview::pendQCLTranslation;
  // Fields are filled by stepping from x to y and z in memory. For Rotate with 90, 0, 0, 1 the
  // value 90 goes to the angle, and i = 1 to 3 put 0, 0, 1 into the axis at offsets 0 to 2.
  for (DWORD i = 0; i < count; ++i) {
    // The angle and its axis are one kind: the axis follows the angle.
    float* target = first == ciRotateAngle && i > 0 ? (deferred ? &p.QCLRotationAxis.x : &g->QCLRotationAxis.x) + (i - 1)
                                                     : (deferred ? pending[kind] : live[kind]) + i;
    *target = values[i];
  }
  // The mask names which pending kinds hold new values. SetEmpty is called only when the live
  // values themselves were changed.
  if (deferred) g->PendingMask |= 1u << pendingBit;
  else g->SetEmpty();
  w32::LeaveCriticalSection(&CS);
  if (shared) LeaveSelectCS();
}

// Runs one table entry: finds the group, prepares helpers that do the locking and the repaint,
// then branches on the operation. False means a failed call; a group that is not found counts as a
// call with nothing to do.
bool C3DInstrument::RunMethod(DWORD index, TValue* args, TValue* result, DWORD errHigh, char* errText) {
  const TMethod& m = kMethods[index];
  // A method with parameters called without them runs nothing.
  const char* parameters = std::strchr(m.Signature, '#') + 1;
  // "Hidden#" leaves an empty rest and "GetRenderTime##R" one that begins with '#'; both may come
  // without arguments. "GetSpace#&R&R&R" may not, so below this line a method with parameters can
  // use its arguments without a test.
  if (args == nullptr && *parameters != '#' && *parameters != '\0') return false;
  glview::CGroup* g = MethodGroup(m.Variant, args);
  if (m.Variant != vWhole && g == nullptr) return true;
  // The method's own arguments.
  TValue* a = args == nullptr ? nullptr : args + (m.Variant == vWhole ? 0 : 1);
  // Every change made through this helper is done under CS, and the repaint is asked for once the
  // lock is free.
  auto locked = [&](auto change) {
    w32::EnterCriticalSection(&CS);
    change();
    w32::LeaveCriticalSection(&CS);
    InvalidateView();
  };
  // Sets or clears one option bit, for the group alone or with everything below it.
  auto option = [&](DWORD bit, bool on, bool tree) {
    if (g == nullptr) return;
    locked([&] {
      if (tree) g->BitsTree(on ? qk::TRUE_ : qk::FALSE_, glview::bkOptions, bit);
      else g->OptionsBits.Set(bit, on);
    });
  };
  auto layer = [&](bool on, bool tree) {
    if (g == nullptr) return;
    // The layer number is converted before the lock is taken.
    const DWORD n = qk_expr::ValueToCard32(a[0]);
    locked([&] {
      // Layers are numbered 0 to 7; a higher number changes nothing, though the repaint is still
      // asked for.
      if (n >= kTextureLayers) return;
      if (tree) g->BitsTree(on ? qk::TRUE_ : qk::FALSE_, glview::bkTexturingEnables, n);
      else g->TexturingEnables.Set(n, on);
    });
  };
  auto transform = [&](DWORD first, DWORD count, DWORD pendingBit) {
    if (g == nullptr) return;
    // Four places are enough for the longest set, the angle and three axis values of a rotation.
    float values[4] = {};
    for (DWORD i = 0; i < count; ++i) values[i] = Real(a[i], this);
    // Takes its own locks, since it may need SelectCS as well; this is why the helper for locked
    // changes is not used here.
    WriteTransformation(g, first, values, count, pendingBit);
    InvalidateView();
  };
  auto renderBits = [&](bool tree) {
    if (g == nullptr) return;
    // In the order of the method's parameters: smooth, facet, wire, point.
    const DWORD bits[] = {glview::goSmoothFilled, glview::goFlatFilled, glview::goFlatLines, glview::goFlatPoints};
    bool on[4];
    for (int i = 0; i < 4; ++i) on[i] = Flag(a[i], this);
    // All four bits change within one lock, so nobody holding it sees a mixture of old and new,
    // and a single repaint follows.
    locked([&] {
      for (int i = 0; i < 4; ++i) {
        if (tree) g->BitsTree(on[i] ? qk::TRUE_ : qk::FALSE_, glview::bkOptions, bits[i]);
        else g->OptionsBits.Set(bits[i], on[i]);
      }
    });
  };
  // Writes to an argument passed by reference; the index counts from the method's own first
  // argument, after a group name or handle.
  auto out = [&](int i, double x) { qk_expr::AssignValueLongRealEx(&a[i], x, this); };
  auto light = [&](auto change) {
    const DWORD order = qk_expr::ValueToCard32(a[0]);
    // A light number out of range is ignored, without a change and without a repaint.
    if (order >= glview::kLightCount) return;
    locked([&] { change(Light.Lights[order]); });
  };
  auto quad = [&](glview::T4GLfloat& q) {
    // Starts at a[1], because a[0] is the number of the light.
    for (int i = 0; i < 4; ++i) q[i] = Real(a[1 + i], this);
  };
  switch (m.Op) {
    case opGetSpace:
      // Space is half the extent on each axis, hence the doubling: 50 is reported as 100.
      out(0, 2.0 * Space.x), out(1, 2.0 * Space.y), out(2, 2.0 * Space.z);
      break;
    case opGetHandleFromName: {
      char name[kMethodNameHigh + 1] = "";
      qk_expr::ValueToStringEx(a[0], kMethodNameHigh, name, this);
      const DWORD h = GroupMapper.GetHandleOfName(kMethodNameHigh, name, PGroupNode);
      const bool found = h != CGroupMapper::kNoHandle;
      // An unknown name writes 0 as the handle; the boolean result is what tells success from
      // failure.
      out(1, found ? h : 0);
      if (result != nullptr) qk_def::SetValueBoolean(result, found ? qk::TRUE_ : qk::FALSE_);
      break;
    }
    // Visibility is kept as its opposite: Hidden sets the bit and Visible clears it, for the named
    // group alone, not for its subtree.
    case opHidden: option(glview::goHidden, true, false); break;
    case opVisible: option(glview::goHidden, false, false); break;
    // The full mask switches off all expression-driven parts at once and 0 in the enabling case
    // switches them all on; the QCL pair works alike on its own mask.
    case opDisableEvaluator: if (g) locked([&] { g->SetDisabledExpr(glview::kDEOExprMask); }); break;
    case opEnableEvaluator: if (g) locked([&] { g->SetDisabledExpr(0); }); break;
    case opDisableQCL: if (g) locked([&] { g->SetDisabledQCL(glview::kDEOQCLMask); }); break;
    case opEnableQCL: if (g) locked([&] { g->SetDisabledQCL(0); }); break;
    case opTranslate: transform(ciTranslateX, 3, glview::pendQCLTranslation); break;
    // The one transformation with four values: the angle comes first, then its axis.
    case opRotate: transform(ciRotateAngle, 4, glview::pendQCLRotation); break;
    case opRotationCenter: transform(ciRotateCenterX, 3, glview::pendQCLRotationCenter); break;
    case opScale: transform(ciScaleX, 3, glview::pendQCLScale); break;
    case opRegisterGroup: {
      char name[kMethodNameHigh + 1] = "", owner[kMethodNameHigh + 1] = "";
      qk_expr::ValueToStringEx(a[0], kMethodNameHigh, name, this);
      qk_expr::ValueToStringEx(a[1], kMethodNameHigh, owner, this);
      // The group to move is looked for from the scene root, so groups of instruments that joined
      // this scene can be found too.
      glview::CGroup* moved = PGroupNode == nullptr ? nullptr : PGroupNode->FindGroup(kMethodNameHigh, name);
      // Unlike the variants by name, which do nothing for an unknown group, this method fails with
      // an error text.
      if (moved == nullptr) {
        const std::string text = std::string(glview_::_Unable_to_find_group.data()) + " " + name;
        rtbase::StrAssign(errHigh, errText, DWORD(text.size()), text.c_str());
        return false;
      }
      // Moving a group changes the links of the tree, not just values in it, so the render lock is
      // taken instead of CS.
      w32::EnterCriticalSection(&RenderCS);
      const bool ok = moved->ReconnectGroup(errHigh, errText, PGroupNode, kMethodNameHigh, owner) != 0;
      w32::LeaveCriticalSection(&RenderCS);
      // On failure the error text is the one ReconnectGroup has written.
      return ok;
    }
    // Each of these methods switches its own bit and leaves the other modes on, so points, lines
    // and surfaces can be combined. SetRenderBits sets all four together.
    case opRenderPoints: option(glview::goFlatPoints, Flag(a[0], this), false); break;
    case opRenderWireFrame: option(glview::goFlatLines, Flag(a[0], this), false); break;
    case opRenderFlatSurface: option(glview::goFlatFilled, Flag(a[0], this), false); break;
    case opRenderSmoothSurface: option(glview::goSmoothFilled, Flag(a[0], this), false); break;
    case opSetRenderBits: renderBits(false); break;
    case opSetRenderBitsHierarchy: renderBits(true); break;
    case opRenderWiredBox: option(glview::goBoxLines, Flag(a[0], this), false); break;
    case opRenderSolidBox: option(glview::goBoxSolid, Flag(a[0], this), false); break;
    case opDisableTextureLayer: layer(false, false); break;
    case opDisableTextureLayerHierarchy: layer(false, true); break;
    case opEnableTextureLayer: layer(true, false); break;
    case opEnableTextureLayerHierarchy: layer(true, true); break;
    // The option says that the passes are left out, so disabling the shadows sets the bit and
    // enabling them clears it.
    case opDisablePlanarShadows: option(glview::goNoOption15Passes, true, false); break;
    case opDisablePlanarShadowsHierarchy: option(glview::goNoOption15Passes, true, true); break;
    case opEnablePlanarShadows: option(glview::goNoOption15Passes, false, false); break;
    case opEnablePlanarShadowsHierarchy: option(glview::goNoOption15Passes, false, true); break;
    case opGetBoundingBoxPosition:
      if (g != nullptr) {
        const glview::TAABBoxCoord& b = g->BoundingBox.AABB;
        // In the order of the parameters, Right Left Up Down Front Back: a box from -50 to 50 on
        // each axis gives 50, -50, 50, -50, 50, -50. Without a group the arguments keep their
        // values.
        const float limits[] = {b.MaxX, b.MinX, b.MaxY, b.MinY, b.MaxZ, b.MinZ};
        for (int i = 0; i < 6; ++i) out(i, limits[i]);
      }
      break;
    case opGetBoundingBoxCenter:
      if (g != nullptr) {
        const glview::TVertex c = g->BoundingBox.GetBoundingBoxCenter();
        out(0, c.x), out(1, c.y), out(2, c.z);
      }
      break;
    // The sixteen numbers stay stored; only the bit that turns the matrix off is set, and
    // SetMatrix clears it again.
    case opClearMatrix: if (g) locked([&] { g->DEOBits |= 1u << glview::deoMatrixOff; }); break;
    case opSetMatrix:
      // SetGroupMatrix takes no lock itself and relies on the one held here.
      if (g != nullptr) locked([&] { SetGroupMatrix(g, a[0]); });
      break;
    case opAddAxAyAz: {
      // The first four arguments are both input and output. The work is done on local copies, and
      // they are written back when the sum is complete.
      float angle = Real(a[0], this);
      glview::TVertex axis{Real(a[1], this), Real(a[2], this), Real(a[3], this)};
      glview::AddAxAyAzToAXYZ(&angle, &axis, Real(a[4], this), Real(a[5], this), Real(a[6], this));
      out(0, angle), out(1, axis.x), out(2, axis.y), out(3, axis.z);
      break;
    }
    case opSetLightPosition: light([&](glview::TLightEntry& l) { quad(l.Position); }); break;
    case opSetLightAbsPosition:
      light([&](glview::TLightEntry& l) {
        quad(l.Position);
        // Turns scene coordinates into fractions of the half extent: with Space.x at 50, an X of
        // 25 is stored as 0.5. W is left as given.
        l.Position[0] /= Space.x, l.Position[1] /= Space.y, l.Position[2] /= Space.z;
      });
      break;
    case opSetLightAmbient: light([&](glview::TLightEntry& l) { quad(l.Ambient); }); break;
    case opSetLightDiffuse: light([&](glview::TLightEntry& l) { quad(l.Diffuse); }); break;
    case opSetLightSpecular: light([&](glview::TLightEntry& l) { quad(l.Specular); }); break;
    case opSetLightShadow:
      light([&](glview::TLightEntry& l) {
        // A shadow colour has three components, so the four-value helper does not fit here.
        for (int i = 0; i < 3; ++i) l.ShadowColor[i] = Real(a[1 + i], this);
      });
      break;
    case opSetLightDiffuseNumber:
      light([&](glview::TLightEntry& l) { l.DiffuseNumber = qk_expr::ValueToCard32(a[1]); });
      break;
    case opSetLightDiffuseSpace: light([&](glview::TLightEntry& l) { l.DiffuseSpace = Real(a[1], this); }); break;
    case opGetRenderTime:
      // FrameTime is read with an atomic load, so the frame in progress need not be locked out.
      if (result != nullptr) qk_def::SetValueLongReal(result, FrameTime.load());
      break;
    case opSetAnimationTimer:
      // The period is in seconds and its sign is ignored; adding 0.5 before the cut rounds to
      // whole milliseconds, so 0.25 gives 250 and 0.0126 gives 13.
      view::RegisterTimerId(this, std::uint32_t(std::fabs(qk_expr::ValueToLongRealEx(a[0], this)) * kMsPerSecond + 0.5),
                            kAnimationTimerId);
      // Done looks at this flag to decide whether a timer has to be taken back.
      AnimationTimerRunning = 1;
      break;
    case opClearAnimationTimer:
      view::ForgetTimerId(this, kAnimationTimerId);
      AnimationTimerRunning = 0;
      break;
    case opAnimationTimerIsActive:
      if (result != nullptr) qk_def::SetValueBoolean(result, AnimationTimerRunning ? qk::TRUE_ : qk::FALSE_);
      break;
    case opGetLocationTranslate:
      // Reads the location of the scene root, as the method exists only for the whole instrument.
      // These are the values placed by a panel's location, apart from the QCL transformations.
      if (g != nullptr) out(0, g->LocationPosition.x), out(1, g->LocationPosition.y), out(2, g->LocationPosition.z);
      break;
    case opGetLocationRotate:
      if (g != nullptr)
        out(0, g->LocationAngle), out(1, g->LocationAxis.x), out(2, g->LocationAxis.y), out(3, g->LocationAxis.z);
      break;
    case opGetLocationScale:
      if (g != nullptr) out(0, g->LocationScale.x), out(1, g->LocationScale.y), out(2, g->LocationScale.z);
      break;
    default:
      break;
  }
  return true;
}

void C3DInstrument::SetGroupMatrix(glview::CGroup* g, const TValue& matrix) {
  qk_expr::CDataElement* array = nullptr;
  // An empty range to begin with, so a value that is not an array fails the test below as well.
  INT low = 0, high = -1;
  if (qk_expr::GetValueArray(matrix, array, true) && array != nullptr) array->GetArrayRange(low, high);
  // The array must be indexed exactly 0 to 15. One from 1 to 16 has the right length but is
  // refused.
  if (array == nullptr || low != 0 || high != INT(kMatrixElements) - 1) {
    // Reported in the log and not as a failed call: the method still returns true, and the group
    // keeps its matrix and its switch.
    qk_main::AddLogError(kMatrixLogFlag, TextHigh(qk_3d_::_Matrix_array_must_be_from_0_to_15),
                         qk_3d_::_Matrix_array_must_be_from_0_to_15);
    return;
  }
  for (DWORD i = 0; i < kMatrixElements; ++i) {
    TValue v{};
    // An element that cannot be read leaves the former number in its place.
    if (array->GetValueIndex(v, INT(i), 0, this)) g->Matrix[int(i)] = float(qk_expr::ValueToLongReal(v));
  }
  // Turns the matrix on, also after an earlier ClearMatrix.
  g->DEOBits &= ~(1u << glview::deoMatrixOff);
}

}  // namespace qk_3d
