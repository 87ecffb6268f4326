// The icons of data elements in the data inspectors and trees: one family
// for each element class (variables, statics, constants, input, output and
// bidirectional channels, expressions, scheduled, archived and alarmed
// expressions), with variants for system, global and local elements,
// common containers, value types and arrays. The icons are records of the
// system icons (qk_bmp/icons.h), null until those are loaded. IconOfType picks a
// family's variant the way every element class does.
//
// Threads: set once at start-up, read on the GUI thread.
#pragma once

#include "qk/types.h"
#include "qk_expr/element.h"
#include "qk_bmp/icons.h"
#include "views/vgr.h"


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

// The icon of an element of a class without places: a common container
// the class's section icon, any other element the family's icon by kind or,
// with byType, by its value type.
vgr::TIcon ClassIcon(qk_expr::CDataElement* element, vgr::TIcon section, const TIconFamily& family, bool byType);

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
extern const TIconFamily kAlarm;
extern const TIconFamily kArchAlarm;
extern const TPlacedIcons kVariableIcons;
extern const TPlacedIcons kStaticIcons;
extern const TPlacedIcons kConstantIcons;

}  // namespace qk_data
