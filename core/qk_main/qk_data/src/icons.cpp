// The icon pointers of data elements and the choice of a family's variant
// (see qk_data/icons.h).
#include "qk_data/icons.h"

#include "qk_expr/section.h"
#include "qk_net/value.h"

namespace qk_bmp {

vgr::TIcon piDEVarSysSection = nullptr;
vgr::TIcon piDEVarGloSection = nullptr;
vgr::TIcon piDEVarLocSection = nullptr;
vgr::TIcon piDEVarSys = nullptr;
vgr::TIcon piDEVarSysBool = nullptr;
vgr::TIcon piDEVarSysBuf = nullptr;
vgr::TIcon piDEVarSysStr = nullptr;
vgr::TIcon piDEVarSysNum = nullptr;
vgr::TIcon piDEVarGlo = nullptr;
vgr::TIcon piDEVarGloBool = nullptr;
vgr::TIcon piDEVarGloBuf = nullptr;
vgr::TIcon piDEVarGloStr = nullptr;
vgr::TIcon piDEVarGloNum = nullptr;
vgr::TIcon piDEVarGloArray = nullptr;
vgr::TIcon piDEVarGloBoolArray = nullptr;
vgr::TIcon piDEVarGloStrArray = nullptr;
vgr::TIcon piDEVarGloNumArray = nullptr;
vgr::TIcon piDEVarLoc = nullptr;
vgr::TIcon piDEVarLocBool = nullptr;
vgr::TIcon piDEVarLocBuf = nullptr;
vgr::TIcon piDEVarLocStr = nullptr;
vgr::TIcon piDEVarLocNum = nullptr;
vgr::TIcon piDEVarLocArray = nullptr;
vgr::TIcon piDEVarLocBoolArray = nullptr;
vgr::TIcon piDEVarLocStrArray = nullptr;
vgr::TIcon piDEVarLocNumArray = nullptr;
vgr::TIcon piDEStaticSysSection = nullptr;
vgr::TIcon piDEStaticGloSection = nullptr;
vgr::TIcon piDEStaticLocSection = nullptr;
vgr::TIcon piDEStaticSys = nullptr;
vgr::TIcon piDEStaticSysBool = nullptr;
vgr::TIcon piDEStaticSysBuf = nullptr;
vgr::TIcon piDEStaticSysStr = nullptr;
vgr::TIcon piDEStaticSysNum = nullptr;
vgr::TIcon piDEStaticGlo = nullptr;
vgr::TIcon piDEStaticGloBool = nullptr;
vgr::TIcon piDEStaticGloBuf = nullptr;
vgr::TIcon piDEStaticGloStr = nullptr;
vgr::TIcon piDEStaticGloNum = nullptr;
vgr::TIcon piDEStaticGloArray = nullptr;
vgr::TIcon piDEStaticGloBoolArray = nullptr;
vgr::TIcon piDEStaticGloStrArray = nullptr;
vgr::TIcon piDEStaticGloNumArray = nullptr;
vgr::TIcon piDEStaticLoc = nullptr;
vgr::TIcon piDEStaticLocBool = nullptr;
vgr::TIcon piDEStaticLocBuf = nullptr;
vgr::TIcon piDEStaticLocStr = nullptr;
vgr::TIcon piDEStaticLocNum = nullptr;
vgr::TIcon piDEStaticLocArray = nullptr;
vgr::TIcon piDEStaticLocBoolArray = nullptr;
vgr::TIcon piDEStaticLocStrArray = nullptr;
vgr::TIcon piDEStaticLocNumArray = nullptr;
vgr::TIcon piDEConstGloSection = nullptr;
vgr::TIcon piDEConstLocSection = nullptr;
vgr::TIcon piDEConstSys = nullptr;
vgr::TIcon piDEConstSysBool = nullptr;
vgr::TIcon piDEConstSysStr = nullptr;
vgr::TIcon piDEConstSysNum = nullptr;
vgr::TIcon piDEConstGlo = nullptr;
vgr::TIcon piDEConstGloBool = nullptr;
vgr::TIcon piDEConstGloStr = nullptr;
vgr::TIcon piDEConstGloNum = nullptr;
vgr::TIcon piDEConstLoc = nullptr;
vgr::TIcon piDEConstLocBool = nullptr;
vgr::TIcon piDEConstLocStr = nullptr;
vgr::TIcon piDEConstLocNum = nullptr;
vgr::TIcon piDEChanSection = nullptr;
vgr::TIcon piDEInpchan = nullptr;
vgr::TIcon piDEInpchanBool = nullptr;
vgr::TIcon piDEInpchanBuf = nullptr;
vgr::TIcon piDEInpchanStr = nullptr;
vgr::TIcon piDEInpchanNum = nullptr;
vgr::TIcon piDEInpchanArray = nullptr;
vgr::TIcon piDEInpchanBoolArray = nullptr;
vgr::TIcon piDEInpchanStrArray = nullptr;
vgr::TIcon piDEInpchanNumArray = nullptr;
vgr::TIcon piDEOutchan = nullptr;
vgr::TIcon piDEOutchanBool = nullptr;
vgr::TIcon piDEOutchanBuf = nullptr;
vgr::TIcon piDEOutchanStr = nullptr;
vgr::TIcon piDEOutchanNum = nullptr;
vgr::TIcon piDEOutchanArray = nullptr;
vgr::TIcon piDEOutchanBoolArray = nullptr;
vgr::TIcon piDEOutchanStrArray = nullptr;
vgr::TIcon piDEOutchanNumArray = nullptr;
vgr::TIcon piDEBidichan = nullptr;
vgr::TIcon piDEBidichanBool = nullptr;
vgr::TIcon piDEBidichanBuf = nullptr;
vgr::TIcon piDEBidichanStr = nullptr;
vgr::TIcon piDEBidichanNum = nullptr;
vgr::TIcon piDEBidichanArray = nullptr;
vgr::TIcon piDEBidichanBoolArray = nullptr;
vgr::TIcon piDEBidichanStrArray = nullptr;
vgr::TIcon piDEBidichanNumArray = nullptr;
vgr::TIcon piDEExpressionSection = nullptr;
vgr::TIcon piDEExpression = nullptr;
vgr::TIcon piDEExpressionBool = nullptr;
vgr::TIcon piDEExpressionBuf = nullptr;
vgr::TIcon piDEExpressionStr = nullptr;
vgr::TIcon piDEExpressionNum = nullptr;
vgr::TIcon piDEScheduledSection = nullptr;
vgr::TIcon piDEScheduled = nullptr;
vgr::TIcon piDEScheduledBool = nullptr;
vgr::TIcon piDEScheduledBuf = nullptr;
vgr::TIcon piDEScheduledStr = nullptr;
vgr::TIcon piDEScheduledNum = nullptr;
vgr::TIcon piDEArchSection = nullptr;
vgr::TIcon piDEArch = nullptr;
vgr::TIcon piDEArchBool = nullptr;
vgr::TIcon piDEArchBuf = nullptr;
vgr::TIcon piDEArchStr = nullptr;
vgr::TIcon piDEArchNum = nullptr;

}  // namespace qk_bmp

namespace qk_data {

namespace {

vgr::TIcon Pick(vgr::TIcon* variant, vgr::TIcon* plain) {
  vgr::TIcon* p = variant != nullptr ? variant : plain;
  return p != nullptr ? *p : nullptr;
}

}  // namespace

// A section's kind word bit of a global section.
constexpr qk::DWORD kGlobalSectionKind = 1u << 30;
// RTFlags bit of a section's common container.
constexpr qk::DWORD kCommonContainer = 1u << 0;

vgr::TIcon PlacedIcon(const TPlacedIcons& icons, qk_expr::CDataElement* element, bool byType) {
  qk_expr::CDataElementSection* section = element->DataSection();
  const bool system = (element->Kind & qk_expr::dkSystem) != 0;
  const bool global = section == nullptr || (section->SectionKind & kGlobalSectionKind) != 0;
  if (element->RTFlags & kCommonContainer) {
    vgr::TIcon* icon = system && icons.SysSection ? icons.SysSection : global ? icons.GloSection : icons.LocSection;
    return icon ? *icon : nullptr;
  }
  const TIconFamily& family = system ? *icons.Sys : global ? *icons.Glo : *icons.Loc;
  return byType ? IconOfType(family, element->Type, element->IsArray()) : IconOfKind(family, element->IsArray());
}

vgr::TIcon IconOfKind(const TIconFamily& family, bool array) {
  return Pick(array ? family.Array : nullptr, family.Plain);
}

vgr::TIcon IconOfType(const TIconFamily& family, qk::DWORD type, bool array) {
  if (array && family.Array != nullptr) {
    if (type == qk_def::vtBoolean) return Pick(family.BoolArray, family.Array);
    if (type == qk_def::vtString) return Pick(family.StrArray, family.Array);
    if (qk_def::IsNumericType(type)) return Pick(family.NumArray, family.Array);
    return Pick(family.Array, family.Plain);
  }
  if (type == qk_def::vtBoolean) return Pick(family.Bool, family.Plain);
  if (type == qk_def::vtBuffer) return Pick(family.Buf, family.Plain);
  if (type == qk_def::vtString) return Pick(family.Str, family.Plain);
  if (qk_def::IsNumericType(type)) return Pick(family.Num, family.Plain);
  return Pick(family.Plain, family.Plain);
}

const TIconFamily kVarSys = {&qk_bmp::piDEVarSys, &qk_bmp::piDEVarSysBool, &qk_bmp::piDEVarSysBuf, &qk_bmp::piDEVarSysStr, &qk_bmp::piDEVarSysNum, nullptr, nullptr, nullptr, nullptr};
const TIconFamily kVarGlo = {&qk_bmp::piDEVarGlo, &qk_bmp::piDEVarGloBool, &qk_bmp::piDEVarGloBuf, &qk_bmp::piDEVarGloStr, &qk_bmp::piDEVarGloNum, &qk_bmp::piDEVarGloArray, &qk_bmp::piDEVarGloBoolArray, &qk_bmp::piDEVarGloStrArray, &qk_bmp::piDEVarGloNumArray};
const TIconFamily kVarLoc = {&qk_bmp::piDEVarLoc, &qk_bmp::piDEVarLocBool, &qk_bmp::piDEVarLocBuf, &qk_bmp::piDEVarLocStr, &qk_bmp::piDEVarLocNum, &qk_bmp::piDEVarLocArray, &qk_bmp::piDEVarLocBoolArray, &qk_bmp::piDEVarLocStrArray, &qk_bmp::piDEVarLocNumArray};
const TIconFamily kStaticSys = {&qk_bmp::piDEStaticSys, &qk_bmp::piDEStaticSysBool, &qk_bmp::piDEStaticSysBuf, &qk_bmp::piDEStaticSysStr, &qk_bmp::piDEStaticSysNum, nullptr, nullptr, nullptr, nullptr};
const TIconFamily kStaticGlo = {&qk_bmp::piDEStaticGlo, &qk_bmp::piDEStaticGloBool, &qk_bmp::piDEStaticGloBuf, &qk_bmp::piDEStaticGloStr, &qk_bmp::piDEStaticGloNum, &qk_bmp::piDEStaticGloArray, &qk_bmp::piDEStaticGloBoolArray, &qk_bmp::piDEStaticGloStrArray, &qk_bmp::piDEStaticGloNumArray};
const TIconFamily kStaticLoc = {&qk_bmp::piDEStaticLoc, &qk_bmp::piDEStaticLocBool, &qk_bmp::piDEStaticLocBuf, &qk_bmp::piDEStaticLocStr, &qk_bmp::piDEStaticLocNum, &qk_bmp::piDEStaticLocArray, &qk_bmp::piDEStaticLocBoolArray, &qk_bmp::piDEStaticLocStrArray, &qk_bmp::piDEStaticLocNumArray};
const TIconFamily kConstSys = {&qk_bmp::piDEConstSys, &qk_bmp::piDEConstSysBool, nullptr, &qk_bmp::piDEConstSysStr, &qk_bmp::piDEConstSysNum, nullptr, nullptr, nullptr, nullptr};
const TIconFamily kConstGlo = {&qk_bmp::piDEConstGlo, &qk_bmp::piDEConstGloBool, nullptr, &qk_bmp::piDEConstGloStr, &qk_bmp::piDEConstGloNum, nullptr, nullptr, nullptr, nullptr};
const TIconFamily kConstLoc = {&qk_bmp::piDEConstLoc, &qk_bmp::piDEConstLocBool, nullptr, &qk_bmp::piDEConstLocStr, &qk_bmp::piDEConstLocNum, nullptr, nullptr, nullptr, nullptr};
const TIconFamily kInpchan = {&qk_bmp::piDEInpchan, &qk_bmp::piDEInpchanBool, &qk_bmp::piDEInpchanBuf, &qk_bmp::piDEInpchanStr, &qk_bmp::piDEInpchanNum, &qk_bmp::piDEInpchanArray, &qk_bmp::piDEInpchanBoolArray, &qk_bmp::piDEInpchanStrArray, &qk_bmp::piDEInpchanNumArray};
const TIconFamily kOutchan = {&qk_bmp::piDEOutchan, &qk_bmp::piDEOutchanBool, &qk_bmp::piDEOutchanBuf, &qk_bmp::piDEOutchanStr, &qk_bmp::piDEOutchanNum, &qk_bmp::piDEOutchanArray, &qk_bmp::piDEOutchanBoolArray, &qk_bmp::piDEOutchanStrArray, &qk_bmp::piDEOutchanNumArray};
const TIconFamily kBidichan = {&qk_bmp::piDEBidichan, &qk_bmp::piDEBidichanBool, &qk_bmp::piDEBidichanBuf, &qk_bmp::piDEBidichanStr, &qk_bmp::piDEBidichanNum, &qk_bmp::piDEBidichanArray, &qk_bmp::piDEBidichanBoolArray, &qk_bmp::piDEBidichanStrArray, &qk_bmp::piDEBidichanNumArray};
const TIconFamily kExpression = {&qk_bmp::piDEExpression, &qk_bmp::piDEExpressionBool, &qk_bmp::piDEExpressionBuf, &qk_bmp::piDEExpressionStr, &qk_bmp::piDEExpressionNum, nullptr, nullptr, nullptr, nullptr};
const TIconFamily kScheduled = {&qk_bmp::piDEScheduled, &qk_bmp::piDEScheduledBool, &qk_bmp::piDEScheduledBuf, &qk_bmp::piDEScheduledStr, &qk_bmp::piDEScheduledNum, nullptr, nullptr, nullptr, nullptr};
const TIconFamily kArch = {&qk_bmp::piDEArch, &qk_bmp::piDEArchBool, &qk_bmp::piDEArchBuf, &qk_bmp::piDEArchStr, &qk_bmp::piDEArchNum, nullptr, nullptr, nullptr, nullptr};
const TPlacedIcons kVariableIcons = {&kVarSys, &kVarGlo, &kVarLoc, &qk_bmp::piDEVarSysSection,
                                     &qk_bmp::piDEVarGloSection, &qk_bmp::piDEVarLocSection};
const TPlacedIcons kStaticIcons = {&kStaticSys, &kStaticGlo, &kStaticLoc, &qk_bmp::piDEStaticSysSection,
                                   &qk_bmp::piDEStaticGloSection, &qk_bmp::piDEStaticLocSection};
const TPlacedIcons kConstantIcons = {&kConstSys, &kConstGlo, &kConstLoc, nullptr, &qk_bmp::piDEConstGloSection,
                                     &qk_bmp::piDEConstLocSection};

}  // namespace qk_data
