// The system icons of the core (namespace qk_bmp): button pictures with
// their greyed forms, the built-in instrument classes in two sizes,
// instrument categories, data types by scope, procedure lists and trees,
// the window that follows a project run, and the data inspectors' icons of
// every kind of data element and section. Each is a record holding the
// framework's icon, null while the icons are not loaded; every module
// reads the same record. The pictures are icon resources (type 4192) of
// the core library itself, at the numbers the records' table gives
// (src/icons.cpp); a greyed form is made from the same resource.
//
// InitIcons loads them once (a second call does nothing, whatever its
// flag; the clock frames only when the first call asks for them),
// DoneIcons frees them all (nothing while they are not loaded); qk_main's
// start-up and shut-down call them and no other module does.
// icSystemInstr is never loaded and stays null.
//
// Threads: the GUI thread. Errors: a resource that cannot be loaded leaves
// its record null, and its users draw nothing.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace qk_bmp {

// Buttons, with the greyed forms of the first five; check boxes; sorting.
extern vgr::TIcon sicOK, grsicOK, sicClose, grsicClose, sicAcceptAndClose, grsicAcceptAndClose, sicUndo, grsicUndo,
    sicCancel, grsicCancel, sicXCross, piCheckBoxFree, piCheckBoxChecked, piSortProcedures;
// The built-in instrument classes, 20 and 40 pixels.
extern vgr::TIcon sicSystemInstr, sicPanel, grsicPanel, sicSequencer, sicIterator, sicSelector, sicSystem, sicCore,
    sicFileSystem, sicPrinter, sicDate, icPanel, icSequencer, icIterator, icSelector, icSystem, icCore, icFileSystem,
    icPrinter, icDate;
// Instrument categories.
extern vgr::TIcon sicCatFlat2D, sicCatSpatial3D, sicCatExecutive, sicCatDisplay, sicCatAnalog, sicCatBinary,
    sicCatString, sicCatControl, sicCatPanel, sicCatProgram, sicCatInternet, sicCatSymbol, sicCatStatic,
    sicCatDynamic, sicCatMultimedial, sicCatData, sicCatOther;
// Data types by scope: global, system, local.
extern vgr::TIcon sicGloBoolean, sicGloShortCard, sicGloCardinal, sicGloLongCard, sicGloShortInt, sicGloInteger,
    sicGloLongInt, sicGloShortReal, sicGloReal, sicGloString, sicGloBuffer, sicSysBoolean, sicSysShortCard,
    sicSysCardinal, sicSysLongCard, sicSysShortInt, sicSysInteger, sicSysLongInt, sicSysShortReal, sicSysReal,
    sicSysString, sicSysBuffer, sicLocBoolean, sicLocShortCard, sicLocCardinal, sicLocLongCard, sicLocShortInt,
    sicLocInteger, sicLocLongInt, sicLocShortReal, sicLocReal, sicLocString, sicLocBuffer;
// Values, plugs, clock, drivers, channels, instruments, modules, procedure lists and trees.
extern vgr::TIcon sicUndefined, sicInfinite, sicPlug, piClock, giClock, piDrivers, giDrivers, piChannels, giChannels,
    piInstruments, giInstruments, piLocalModule, piRemoteModule, piAttachModule, piListBoxProcEvent,
    piListBoxProcUser, piListBoxProcNative, piListBoxProcEventDisable, piListBoxProcUserDisable,
    piListBoxProcNativeDisable, piTreeProcEvent, piTreeProcUser, piTreeProcNative, piTreeProcDisable,
    piTreeProcEventList, piTreeProcUserList, piTreeProcUserNew;
// The window that follows a project run, and the tool info.
extern vgr::TIcon piRunProjectCheck, piRunProjectQMark, icToolInfo;
// Data elements: constants.
extern vgr::TIcon piDEConstBW, piDEConstSys, piDEConstSysBool, piDEConstSysNum, piDEConstSysStr, piDEConstGlo,
    piDEConstGloBool, piDEConstGloNum, piDEConstGloStr, piDEConstLoc, piDEConstLocBool, piDEConstLocNum,
    piDEConstLocStr;
// Variables.
extern vgr::TIcon piDEVarBW, piDEVarSys, piDEVarSysBool, piDEVarSysNum, piDEVarSysStr, piDEVarSysBuf, piDEVarGlo,
    piDEVarGloBool, piDEVarGloNum, piDEVarGloStr, piDEVarGloBuf, piDEVarLoc, piDEVarLocBool, piDEVarLocNum,
    piDEVarLocStr, piDEVarLocBuf, piDEVarBWArray, piDEVarGloArray, piDEVarGloBoolArray, piDEVarGloNumArray,
    piDEVarGloStrArray, piDEVarLocParArray, piDEVarLocParBoolArray, piDEVarLocParNumArray, piDEVarLocParStrArray;
// Static variables (and further local variables).
extern vgr::TIcon piDEStaticBW, piDEStaticSys, piDEStaticSysBool, piDEStaticSysNum, piDEStaticSysStr,
    piDEStaticSysBuf, piDEStaticGlo, piDEStaticGloBool, piDEStaticGloNum, piDEStaticGloStr, piDEStaticGloBuf,
    piDEStaticLoc, piDEStaticLocBool, piDEStaticLocNum, piDEStaticLocStr, piDEStaticLocBuf, piDEStaticBWArray,
    piDEStaticGloArray, piDEStaticGloBoolArray, piDEStaticGloNumArray, piDEStaticGloStrArray, piDEStaticLocArray,
    piDEStaticLocBoolArray, piDEStaticLocNumArray, piDEStaticLocStrArray, piDEVarLocParBool, piDEVarLocParNum,
    piDEVarLocParStr, piDEVarLocArray, piDEVarLocBoolArray, piDEVarLocNumArray, piDEVarLocStrArray;
// Channels.
extern vgr::TIcon piDEChan, piDEInpchan, piDEInpchanBool, piDEInpchanNum, piDEInpchanStr, piDEInpchanBuf,
    piDEOutchan, piDEOutchanBool, piDEOutchanNum, piDEOutchanStr, piDEOutchanBuf, piDEBidichan, piDEBidichanBool,
    piDEBidichanNum, piDEBidichanStr, piDEBidichanBuf, piDEChanArray, piDEInpchanArray, piDEInpchanBoolArray,
    piDEInpchanNumArray, piDEInpchanStrArray, piDEOutchanArray, piDEOutchanBoolArray, piDEOutchanNumArray,
    piDEOutchanStrArray, piDEBidichanArray, piDEBidichanBoolArray, piDEBidichanNumArray, piDEBidichanStrArray,
    piDEChanBuffer;
// Expressions, scheduled, archived, alarmed, archived-and-alarmed and external elements.
extern vgr::TIcon piDEExpression, piDEExpressionBool, piDEExpressionNum, piDEExpressionStr, piDEExpressionBuf,
    piDEScheduled, piDEScheduledBool, piDEScheduledNum, piDEScheduledStr, piDEScheduledBuf, piDEArch, piDEArchBool,
    piDEArchNum, piDEArchStr, piDEArchBuf, piDEAlarm, piDEAlarmBool, piDEAlarmNum, piDEAlarmStr, piDEAlarmBuf,
    piDEArchAlarm, piDEArchAlarmBool, piDEArchAlarmNum, piDEArchAlarmStr, piDEArchAlarmBuf, piDEExternal,
    piDEExternalBool, piDEExternalNum, piDEExternalStr, piDEExternalArray, piDEExternalBoolArray,
    piDEExternalNumArray, piDEExternalStrArray;
// New elements, lists, sections and new sections of each kind.
extern vgr::TIcon piDEConstGloNew, piDEConstGloList, piDEConstGloSection, piDEConstGloSectionNew, piDEConstLocNew,
    piDEConstLocList, piDEConstLocSection, piDEConstLocSectionNew, piDEConstSysList, piDEConstSysSection,
    piDEVarGloNew, piDEVarGloList, piDEVarGloSection, piDEVarGloSectionNew, piDEVarLocNew, piDEVarLocList,
    piDEVarLocSection, piDEVarLocSectionNew, piDEVarSysList, piDEVarSysSection, piDEStaticGloNew, piDEStaticGloList,
    piDEStaticGloSection, piDEStaticGloSectionNew, piDEStaticLocNew, piDEStaticLocList, piDEStaticLocSection,
    piDEStaticLocSectionNew, piDEStaticSysList, piDEStaticSysSection, piDEChanNew, piDEChanList, piDEChanSection,
    piDEChanSectionNew, piDEExpressionNew, piDEExpressionList, piDEExpressionSection, piDEExpressionSectionNew,
    piDEScheduledNew, piDEScheduledList, piDEScheduledSection, piDEScheduledSectionNew, piDEArchNew, piDEArchList,
    piDEArchSection, piDEArchSectionNew, piDEAlarmNew, piDEAlarmList, piDEAlarmSection, piDEAlarmSectionNew,
    piDEArchAlarmNew, piDEArchAlarmList, piDEArchAlarmSection, piDEArchAlarmSectionNew;
// Exported for the development environment; never loaded.
extern vgr::TIcon icSystemInstr;

// The six frames of the clock of a project run (resources 1300 to 1305,
// 18 x 18 pixels).
inline constexpr std::uint32_t kRunProjectClockFrames = 6;
struct TRunProjectClockIcons {
  vgr::TIcon Frames[kRunProjectClockFrames] = {};
};
extern TRunProjectClockIcons piRunProjectClock;

// One record of the table: its resource, and whether it is the greyed form.
struct TIconRecord {
  std::uint32_t Resource;
  vgr::TIcon* Icon;
  bool Grey;
};
// The records InitIcons loads in its first step, in their order (the clock
// frames and the three icons of the run window follow them).
const TIconRecord* IconRecords(std::uint32_t& count);

// Resources of the clock frames and of the run window's icons.
inline constexpr std::uint32_t kRunProjectClockFirst = 1300;
inline constexpr std::uint32_t kRunProjectCheck = 1306;
inline constexpr std::uint32_t kRunProjectQMark = 1307;
inline constexpr std::uint32_t kToolInfo = 1320;

// Loads every icon once; clockFrames: the six clock frames too (without
// them they stay null).
void InitIcons(bool clockFrames);
// Releases every icon (each record empty afterwards).
void DoneIcons();
// TRUE while the icons are loaded.
bool IconsLoaded();
// The run-once initialiser: the framework's graphics, and the icons marked
// not loaded.
void Init_();

}  // namespace qk_bmp
