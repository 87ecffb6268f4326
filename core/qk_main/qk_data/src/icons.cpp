// The icon pointers of data elements and the choice of a family's variant
// (see qk_data/icons.h).
#include "qk_data/icons.h"

#include "qk_expr/section.h"
#include "qk_net/value.h"

// The records are qk_bmp's (qk_bmp/icons.h).

namespace qk_data {

// Helpers of this file only (a named namespace: the library is built in
// unity batches).
namespace icons_ {

// A section's kind word bit of a global section.
constexpr qk::DWORD kGlobalSectionKind = 1u << 30;
// RTFlags bit of a section's common container.
constexpr qk::DWORD kCommonContainer = 1u << 0;

vgr::TIcon Pick(vgr::TIcon* variant, vgr::TIcon* plain) {
  vgr::TIcon* p = variant != nullptr ? variant : plain;
  return p != nullptr ? *p : nullptr;
}

}  // namespace icons_

using namespace icons_;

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

vgr::TIcon ClassIcon(qk_expr::CDataElement* element, vgr::TIcon section, const TIconFamily& family, bool byType) {
  if (element->RTFlags & kCommonContainer) return section;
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

// The variants of a family by its prefix, as pointers to the icon pointers.
#define QK_REF(p) &qk_bmp::p
#define QK_SCALARS(p) QK_REF(p), QK_REF(p##Bool), QK_REF(p##Buf), QK_REF(p##Str), QK_REF(p##Num)
#define QK_ARRAYS(p) QK_REF(p##Array), QK_REF(p##BoolArray), QK_REF(p##StrArray), QK_REF(p##NumArray)
#define QK_NO_ARRAYS nullptr, nullptr, nullptr, nullptr

const TIconFamily kVarSys = {QK_SCALARS(piDEVarSys), QK_NO_ARRAYS};
const TIconFamily kVarGlo = {QK_SCALARS(piDEVarGlo), QK_ARRAYS(piDEVarGlo)};
const TIconFamily kVarLoc = {QK_SCALARS(piDEVarLoc), QK_ARRAYS(piDEVarLoc)};
const TIconFamily kStaticSys = {QK_SCALARS(piDEStaticSys), QK_NO_ARRAYS};
const TIconFamily kStaticGlo = {QK_SCALARS(piDEStaticGlo), QK_ARRAYS(piDEStaticGlo)};
const TIconFamily kStaticLoc = {QK_SCALARS(piDEStaticLoc), QK_ARRAYS(piDEStaticLoc)};
const TIconFamily kConstSys = {QK_REF(piDEConstSys), QK_REF(piDEConstSysBool), nullptr, QK_REF(piDEConstSysStr),
                               QK_REF(piDEConstSysNum), QK_NO_ARRAYS};
const TIconFamily kConstGlo = {QK_REF(piDEConstGlo), QK_REF(piDEConstGloBool), nullptr, QK_REF(piDEConstGloStr),
                               QK_REF(piDEConstGloNum), QK_NO_ARRAYS};
const TIconFamily kConstLoc = {QK_REF(piDEConstLoc), QK_REF(piDEConstLocBool), nullptr, QK_REF(piDEConstLocStr),
                               QK_REF(piDEConstLocNum), QK_NO_ARRAYS};
const TIconFamily kInpchan = {QK_SCALARS(piDEInpchan), QK_ARRAYS(piDEInpchan)};
const TIconFamily kOutchan = {QK_SCALARS(piDEOutchan), QK_ARRAYS(piDEOutchan)};
const TIconFamily kBidichan = {QK_SCALARS(piDEBidichan), QK_ARRAYS(piDEBidichan)};
const TIconFamily kExpression = {QK_SCALARS(piDEExpression), QK_NO_ARRAYS};
const TIconFamily kScheduled = {QK_SCALARS(piDEScheduled), QK_NO_ARRAYS};
const TIconFamily kArch = {QK_SCALARS(piDEArch), QK_NO_ARRAYS};
const TIconFamily kAlarm = {QK_SCALARS(piDEAlarm), QK_NO_ARRAYS};
const TIconFamily kArchAlarm = {QK_SCALARS(piDEArchAlarm), QK_NO_ARRAYS};

#undef QK_NO_ARRAYS
#undef QK_ARRAYS
#undef QK_SCALARS
#undef QK_REF

const TPlacedIcons kVariableIcons = {&kVarSys, &kVarGlo, &kVarLoc, &qk_bmp::piDEVarSysSection,
                                     &qk_bmp::piDEVarGloSection, &qk_bmp::piDEVarLocSection};
const TPlacedIcons kStaticIcons = {&kStaticSys, &kStaticGlo, &kStaticLoc, &qk_bmp::piDEStaticSysSection,
                                   &qk_bmp::piDEStaticGloSection, &qk_bmp::piDEStaticLocSection};
const TPlacedIcons kConstantIcons = {&kConstSys, &kConstGlo, &kConstLoc, nullptr, &qk_bmp::piDEConstGloSection,
                                     &qk_bmp::piDEConstLocSection};

}  // namespace qk_data
