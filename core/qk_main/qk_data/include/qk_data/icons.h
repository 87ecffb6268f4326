// The icons of data elements in the data inspectors and trees: one family
// for each element class (variables, statics, constants, input, output and
// bidirectional channels, expressions, scheduled and archived
// expressions), with variants for system, global and local elements,
// common containers, value types and arrays. The icon library sets the
// pointers when it loads; until then they are null. IconOfType picks a
// family's variant the way every element class does.
//
// Threads: set once at start-up, read on the GUI thread.
#pragma once

#include "qk/types.h"
#include "qk_expr/element.h"
#include "views/vgr.h"

namespace qk_bmp {

extern vgr::TIcon piDEVarSysSection;
extern vgr::TIcon piDEVarGloSection;
extern vgr::TIcon piDEVarLocSection;
extern vgr::TIcon piDEVarSys;
extern vgr::TIcon piDEVarSysBool;
extern vgr::TIcon piDEVarSysBuf;
extern vgr::TIcon piDEVarSysStr;
extern vgr::TIcon piDEVarSysNum;
extern vgr::TIcon piDEVarGlo;
extern vgr::TIcon piDEVarGloBool;
extern vgr::TIcon piDEVarGloBuf;
extern vgr::TIcon piDEVarGloStr;
extern vgr::TIcon piDEVarGloNum;
extern vgr::TIcon piDEVarGloArray;
extern vgr::TIcon piDEVarGloBoolArray;
extern vgr::TIcon piDEVarGloStrArray;
extern vgr::TIcon piDEVarGloNumArray;
extern vgr::TIcon piDEVarLoc;
extern vgr::TIcon piDEVarLocBool;
extern vgr::TIcon piDEVarLocBuf;
extern vgr::TIcon piDEVarLocStr;
extern vgr::TIcon piDEVarLocNum;
extern vgr::TIcon piDEVarLocArray;
extern vgr::TIcon piDEVarLocBoolArray;
extern vgr::TIcon piDEVarLocStrArray;
extern vgr::TIcon piDEVarLocNumArray;
extern vgr::TIcon piDEStaticSysSection;
extern vgr::TIcon piDEStaticGloSection;
extern vgr::TIcon piDEStaticLocSection;
extern vgr::TIcon piDEStaticSys;
extern vgr::TIcon piDEStaticSysBool;
extern vgr::TIcon piDEStaticSysBuf;
extern vgr::TIcon piDEStaticSysStr;
extern vgr::TIcon piDEStaticSysNum;
extern vgr::TIcon piDEStaticGlo;
extern vgr::TIcon piDEStaticGloBool;
extern vgr::TIcon piDEStaticGloBuf;
extern vgr::TIcon piDEStaticGloStr;
extern vgr::TIcon piDEStaticGloNum;
extern vgr::TIcon piDEStaticGloArray;
extern vgr::TIcon piDEStaticGloBoolArray;
extern vgr::TIcon piDEStaticGloStrArray;
extern vgr::TIcon piDEStaticGloNumArray;
extern vgr::TIcon piDEStaticLoc;
extern vgr::TIcon piDEStaticLocBool;
extern vgr::TIcon piDEStaticLocBuf;
extern vgr::TIcon piDEStaticLocStr;
extern vgr::TIcon piDEStaticLocNum;
extern vgr::TIcon piDEStaticLocArray;
extern vgr::TIcon piDEStaticLocBoolArray;
extern vgr::TIcon piDEStaticLocStrArray;
extern vgr::TIcon piDEStaticLocNumArray;
extern vgr::TIcon piDEConstGloSection;
extern vgr::TIcon piDEConstLocSection;
extern vgr::TIcon piDEConstSys;
extern vgr::TIcon piDEConstSysBool;
extern vgr::TIcon piDEConstSysStr;
extern vgr::TIcon piDEConstSysNum;
extern vgr::TIcon piDEConstGlo;
extern vgr::TIcon piDEConstGloBool;
extern vgr::TIcon piDEConstGloStr;
extern vgr::TIcon piDEConstGloNum;
extern vgr::TIcon piDEConstLoc;
extern vgr::TIcon piDEConstLocBool;
extern vgr::TIcon piDEConstLocStr;
extern vgr::TIcon piDEConstLocNum;
extern vgr::TIcon piDEChanSection;
extern vgr::TIcon piDEInpchan;
extern vgr::TIcon piDEInpchanBool;
extern vgr::TIcon piDEInpchanBuf;
extern vgr::TIcon piDEInpchanStr;
extern vgr::TIcon piDEInpchanNum;
extern vgr::TIcon piDEInpchanArray;
extern vgr::TIcon piDEInpchanBoolArray;
extern vgr::TIcon piDEInpchanStrArray;
extern vgr::TIcon piDEInpchanNumArray;
extern vgr::TIcon piDEOutchan;
extern vgr::TIcon piDEOutchanBool;
extern vgr::TIcon piDEOutchanBuf;
extern vgr::TIcon piDEOutchanStr;
extern vgr::TIcon piDEOutchanNum;
extern vgr::TIcon piDEOutchanArray;
extern vgr::TIcon piDEOutchanBoolArray;
extern vgr::TIcon piDEOutchanStrArray;
extern vgr::TIcon piDEOutchanNumArray;
extern vgr::TIcon piDEBidichan;
extern vgr::TIcon piDEBidichanBool;
extern vgr::TIcon piDEBidichanBuf;
extern vgr::TIcon piDEBidichanStr;
extern vgr::TIcon piDEBidichanNum;
extern vgr::TIcon piDEBidichanArray;
extern vgr::TIcon piDEBidichanBoolArray;
extern vgr::TIcon piDEBidichanStrArray;
extern vgr::TIcon piDEBidichanNumArray;
extern vgr::TIcon piDEExpressionSection;
extern vgr::TIcon piDEExpression;
extern vgr::TIcon piDEExpressionBool;
extern vgr::TIcon piDEExpressionBuf;
extern vgr::TIcon piDEExpressionStr;
extern vgr::TIcon piDEExpressionNum;
extern vgr::TIcon piDEScheduledSection;
extern vgr::TIcon piDEScheduled;
extern vgr::TIcon piDEScheduledBool;
extern vgr::TIcon piDEScheduledBuf;
extern vgr::TIcon piDEScheduledStr;
extern vgr::TIcon piDEScheduledNum;
extern vgr::TIcon piDEArchSection;
extern vgr::TIcon piDEArch;
extern vgr::TIcon piDEArchBool;
extern vgr::TIcon piDEArchBuf;
extern vgr::TIcon piDEArchStr;
extern vgr::TIcon piDEArchNum;

}  // namespace qk_bmp

namespace qk_data {

// The variants of one family; a variant the family does not have is null
// and falls back to the plain icon (a family without arrays maps arrays
// like scalars).
struct TIconFamily {
  vgr::TIcon* Plain;
  vgr::TIcon* Bool;
  vgr::TIcon* Buf;
  vgr::TIcon* Str;
  vgr::TIcon* Num;
  vgr::TIcon* Array;
  vgr::TIcon* BoolArray;
  vgr::TIcon* StrArray;
  vgr::TIcon* NumArray;
};

// The family's icon of the element kind: plain, or its array icon.
vgr::TIcon IconOfKind(const TIconFamily& family, bool array);
// The family's icon of a value type: Bool (2), Buf (12, scalars), Str (14),
// Num (numeric types), else plain; arrays the Array variants.
vgr::TIcon IconOfType(const TIconFamily& family, qk::DWORD type, bool array);

// The families of a class whose elements are system, global or local,
// with the icons of their common containers (null: the class has none of
// that place).
struct TPlacedIcons {
  const TIconFamily* Sys;
  const TIconFamily* Glo;
  const TIconFamily* Loc;
  vgr::TIcon* SysSection;
  vgr::TIcon* GloSection;
  vgr::TIcon* LocSection;
};
// The icon of an element of such a class: a common container its place's
// section icon; any other element the family of its place (system:
// Kind bit 25; global: without a section or in a section whose kind word
// has bit 30), by kind or, with byType, by its value type.
vgr::TIcon PlacedIcon(const TPlacedIcons& icons, qk_expr::CDataElement* element, bool byType);

// Families and section icons of the element classes.
extern const TIconFamily kVarSys;
extern const TIconFamily kVarGlo;
extern const TIconFamily kVarLoc;
extern const TIconFamily kStaticSys;
extern const TIconFamily kStaticGlo;
extern const TIconFamily kStaticLoc;
extern const TIconFamily kConstSys;
extern const TIconFamily kConstGlo;
extern const TIconFamily kConstLoc;
extern const TIconFamily kInpchan;
extern const TIconFamily kOutchan;
extern const TIconFamily kBidichan;
extern const TIconFamily kExpression;
extern const TIconFamily kScheduled;
extern const TIconFamily kArch;
extern const TPlacedIcons kVariableIcons;
extern const TPlacedIcons kStaticIcons;
extern const TPlacedIcons kConstantIcons;

}  // namespace qk_data
