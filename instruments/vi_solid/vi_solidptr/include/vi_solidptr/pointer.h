// gl_pointer, the 3D pointer gauge: an arm turns over a 90-degree scale
// whose arc a low and a high limit divide into three coloured zones, and
// a seven-segment readout under the pivot shows the same value. It
// evaluates a real expression at every activation, clamps the value into
// its range, may write it to an output data element and fires the output,
// limit and range events of the application. Its scene: six groups
// ("scale", "low_limit", "center_limit", "high_limit", "arm", "display")
// and five materials ("pointer", "scale", "low_limit", "center_limit",
// "high_limit"), drawn from display lists (pointer.cpp holds the
// instrument, pointer_scene.cpp the scene).
//
// Ownership: the instrument owns its expressions, materials, display
// lists (the arm's through the shared display-list manager) and shadow
// volumes; the groups belong to the scene root. Threads: the section,
// activation, procedures and colours on the GUI thread; the scene on the
// 3D render thread. The fields marked "under CS" are written and read
// under the instrument's lock; event procedures run without it. Errors:
// the section's messages end reading; a failed evaluation or event
// procedure is a run-time error with the instrument's name.
#pragma once

#include <atomic>
#include <cstdint>

#include "glview/bbox.h"
#include "glview/material.h"
#include "glview/shadowvolume.h"
#include "qk_3d/instrument.h"
#include "vi_3dcommon/value.h"
#include "vi_solidptr/ranged.h"

namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_solidptr {

using qk::DWORD;
using qk::INT;

// The six events and four methods are those of the value displays.
inline constexpr DWORD kEventCount = kRangedEventCount;
inline constexpr DWORD kMethodCount = kRangedMethodCount;
// The default view size and the extent of the model.
inline constexpr INT kDefaultSize = 120;
inline constexpr float kExtent = 50.0f;
// Display-list keys of the shared arm lists (the even key is textured).
inline constexpr DWORD kKeyArrowhead = 1;
inline constexpr DWORD kKeyNeedle = 3;
inline constexpr DWORD kKeySphereHub = 5;
inline constexpr DWORD kKeyBlade = 7;
inline constexpr DWORD kKeyDiscHub = 9;
// The pixel width the scale's ticks count from under 3D option bit 5.
inline constexpr INT kFixedTickWidth = 150;

// The scale's tick count for a view width (odd, or 0 under 12 pixels).
INT TickCount(INT width);
// The arm's angle (radians, counter-clockwise from +x) for a value: the
// range start at 3π/4, the end at π/4; an empty range stands at its start.
double ValueAngle(double value, double from, double to);

class CGLPointer : public CRangedDisplay {
public:
  CGLPointer();

  // --- The operations it overrides, in slot order --------------------------------------------
  void Done() override;
  void NewRect(const view::TRect& rect) override;
  void InitInstrument() override;
  void DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) override;
  bool ReadSelf(DWORD high, char* err) override;
  void GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLFreeRCResources(glview::CRenderInfo* info) override;
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override;
  void GLBuildSilhouetteData(glview::CRenderInfo* info, glview::CShadowVolume* volume,
                             glview::CShadowVolume** volumes, glview::CGroup* group) override;
  void CreateGroups() override;
  glview::CMaterial* FindMaterial(DWORD high, char* name) override;
  qk_3dm::CMaterialInfo* GetMaterialInfo() override;

  // Frees the expressions and restores every default, materials included.
  void ResetDefaults();

  // --- Fields -------------------------------------------------------------------------------

  // The scene (pointer_scene.cpp).
  glview::CGroup* ScaleGroup = nullptr;
  glview::CGroup* LowGroup = nullptr;
  glview::CGroup* CenterGroup = nullptr;
  glview::CGroup* HighGroup = nullptr;
  glview::CGroup* ArmGroup = nullptr;
  glview::CGroup* DisplayGroup = nullptr;
  glview::CMaterial PointerMaterial, ScaleMaterial, LowMaterial, CenterMaterial, HighMaterial;
  // Own lists: scale, low, centre, high zone (0: not built).
  DWORD ScaleList = 0, LowList = 0, CenterList = 0, HighList = 0;
  // Set on the GUI thread when the scale's width or the zones' limits
  // changed: the render thread deletes those lists and builds them anew.
  std::atomic<bool> ScaleStale{false};
  std::atomic<bool> ZonesStale{false};
  // Shared lists of the arm: hub and arm of look_1, or arrowhead, needle
  // and sphere of look_2.
  DWORD ArmLists[3] = {};
  glview::CShadowVolume LowVolume, CenterVolume, HighVolume, ArmVolume, DisplayVolume;
  bool LowVolumeBuilt = false, CenterVolumeBuilt = false, HighVolumeBuilt = false,
       ArmVolumeBuilt = false;
  glview::CBoundingBoxTransformer ArmTransformer;

private:
  // The values the scene draws, copied under the lock at a pass's start.
  struct TRenderCopy {
    double Value, From, To, Low, High;
    DWORD Places;
  };
  TRenderCopy RenderCopy();
  glview::CGroup* ValueGroup() override { return ArmGroup; }
  void LimitsChanged() override { DropZones(); }
  // Drops the zone lists so that they are built anew from the new limits.
  void DropZones();
  // The lists of the scene and the arm's shadow source (render thread).
  void BuildArmLists();
  void BuildArmVolume(bool look1);
  DWORD BuildScaleList();
  DWORD BuildZoneList(DWORD which);
  DWORD* ZoneListOf(glview::CGroup* group);
  glview::CMaterial* ZoneMaterialOf(glview::CGroup* group);
};

qk_vinst::CInstrument* MakeGLPointer();
// The palette page: two thumbnails of 100 x 100, look_1 and look_2.
qk_pal::CAbstractPaletteNode* MakeGLPointerPalette(INT x, INT y, INT width, INT height);
void Init_();

} // namespace vi_solidptr
