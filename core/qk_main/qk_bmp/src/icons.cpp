// The system icons: the records, their table and their loading
// (qk_bmp/icons.h).
#include "qk_bmp/icons.h"

#include "w32/resource.h"

namespace qk_bmp {

// Null until InitIcons loads them.
// Buttons, with the greyed forms of the first five; check boxes; sorting.
vgr::TIcon sicOK, grsicOK, sicClose, grsicClose, sicAcceptAndClose, grsicAcceptAndClose, sicUndo, grsicUndo,
    sicCancel, grsicCancel, sicXCross, piCheckBoxFree, piCheckBoxChecked, piSortProcedures;
// The built-in instrument classes, 20 and 40 pixels.
vgr::TIcon sicSystemInstr, sicPanel, grsicPanel, sicSequencer, sicIterator, sicSelector, sicSystem, sicCore,
    sicFileSystem, sicPrinter, sicDate, icPanel, icSequencer, icIterator, icSelector, icSystem, icCore, icFileSystem,
    icPrinter, icDate;
// Instrument categories.
vgr::TIcon sicCatFlat2D, sicCatSpatial3D, sicCatExecutive, sicCatDisplay, sicCatAnalog, sicCatBinary,
    sicCatString, sicCatControl, sicCatPanel, sicCatProgram, sicCatInternet, sicCatSymbol, sicCatStatic,
    sicCatDynamic, sicCatMultimedial, sicCatData, sicCatOther;
// Data types by scope: global, system, local.
vgr::TIcon sicGloBoolean, sicGloShortCard, sicGloCardinal, sicGloLongCard, sicGloShortInt, sicGloInteger,
    sicGloLongInt, sicGloShortReal, sicGloReal, sicGloString, sicGloBuffer, sicSysBoolean, sicSysShortCard,
    sicSysCardinal, sicSysLongCard, sicSysShortInt, sicSysInteger, sicSysLongInt, sicSysShortReal, sicSysReal,
    sicSysString, sicSysBuffer, sicLocBoolean, sicLocShortCard, sicLocCardinal, sicLocLongCard, sicLocShortInt,
    sicLocInteger, sicLocLongInt, sicLocShortReal, sicLocReal, sicLocString, sicLocBuffer;
// Values, plugs, clock, drivers, channels, instruments, modules, procedure lists and trees.
vgr::TIcon sicUndefined, sicInfinite, sicPlug, piClock, giClock, piDrivers, giDrivers, piChannels, giChannels,
    piInstruments, giInstruments, piLocalModule, piRemoteModule, piAttachModule, piListBoxProcEvent,
    piListBoxProcUser, piListBoxProcNative, piListBoxProcEventDisable, piListBoxProcUserDisable,
    piListBoxProcNativeDisable, piTreeProcEvent, piTreeProcUser, piTreeProcNative, piTreeProcDisable,
    piTreeProcEventList, piTreeProcUserList, piTreeProcUserNew;
// The window that follows a project run, and the tool info.
vgr::TIcon piRunProjectCheck, piRunProjectQMark, icToolInfo;
// Data elements: constants.
vgr::TIcon piDEConstBW, piDEConstSys, piDEConstSysBool, piDEConstSysNum, piDEConstSysStr, piDEConstGlo,
    piDEConstGloBool, piDEConstGloNum, piDEConstGloStr, piDEConstLoc, piDEConstLocBool, piDEConstLocNum,
    piDEConstLocStr;
// Variables.
vgr::TIcon piDEVarBW, piDEVarSys, piDEVarSysBool, piDEVarSysNum, piDEVarSysStr, piDEVarSysBuf, piDEVarGlo,
    piDEVarGloBool, piDEVarGloNum, piDEVarGloStr, piDEVarGloBuf, piDEVarLoc, piDEVarLocBool, piDEVarLocNum,
    piDEVarLocStr, piDEVarLocBuf, piDEVarBWArray, piDEVarGloArray, piDEVarGloBoolArray, piDEVarGloNumArray,
    piDEVarGloStrArray, piDEVarLocParArray, piDEVarLocParBoolArray, piDEVarLocParNumArray, piDEVarLocParStrArray;
// Static variables (and further local variables).
vgr::TIcon piDEStaticBW, piDEStaticSys, piDEStaticSysBool, piDEStaticSysNum, piDEStaticSysStr,
    piDEStaticSysBuf, piDEStaticGlo, piDEStaticGloBool, piDEStaticGloNum, piDEStaticGloStr, piDEStaticGloBuf,
    piDEStaticLoc, piDEStaticLocBool, piDEStaticLocNum, piDEStaticLocStr, piDEStaticLocBuf, piDEStaticBWArray,
    piDEStaticGloArray, piDEStaticGloBoolArray, piDEStaticGloNumArray, piDEStaticGloStrArray, piDEStaticLocArray,
    piDEStaticLocBoolArray, piDEStaticLocNumArray, piDEStaticLocStrArray, piDEVarLocParBool, piDEVarLocParNum,
    piDEVarLocParStr, piDEVarLocArray, piDEVarLocBoolArray, piDEVarLocNumArray, piDEVarLocStrArray;
// Channels.
vgr::TIcon piDEChan, piDEInpchan, piDEInpchanBool, piDEInpchanNum, piDEInpchanStr, piDEInpchanBuf,
    piDEOutchan, piDEOutchanBool, piDEOutchanNum, piDEOutchanStr, piDEOutchanBuf, piDEBidichan, piDEBidichanBool,
    piDEBidichanNum, piDEBidichanStr, piDEBidichanBuf, piDEChanArray, piDEInpchanArray, piDEInpchanBoolArray,
    piDEInpchanNumArray, piDEInpchanStrArray, piDEOutchanArray, piDEOutchanBoolArray, piDEOutchanNumArray,
    piDEOutchanStrArray, piDEBidichanArray, piDEBidichanBoolArray, piDEBidichanNumArray, piDEBidichanStrArray,
    piDEChanBuffer;
// Expressions, scheduled, archived, alarmed, archived-and-alarmed and external elements.
vgr::TIcon piDEExpression, piDEExpressionBool, piDEExpressionNum, piDEExpressionStr, piDEExpressionBuf,
    piDEScheduled, piDEScheduledBool, piDEScheduledNum, piDEScheduledStr, piDEScheduledBuf, piDEArch, piDEArchBool,
    piDEArchNum, piDEArchStr, piDEArchBuf, piDEAlarm, piDEAlarmBool, piDEAlarmNum, piDEAlarmStr, piDEAlarmBuf,
    piDEArchAlarm, piDEArchAlarmBool, piDEArchAlarmNum, piDEArchAlarmStr, piDEArchAlarmBuf, piDEExternal,
    piDEExternalBool, piDEExternalNum, piDEExternalStr, piDEExternalArray, piDEExternalBoolArray,
    piDEExternalNumArray, piDEExternalStrArray;
// New elements, lists, sections and new sections of each kind.
vgr::TIcon piDEConstGloNew, piDEConstGloList, piDEConstGloSection, piDEConstGloSectionNew, piDEConstLocNew,
    piDEConstLocList, piDEConstLocSection, piDEConstLocSectionNew, piDEConstSysList, piDEConstSysSection,
    piDEVarGloNew, piDEVarGloList, piDEVarGloSection, piDEVarGloSectionNew, piDEVarLocNew, piDEVarLocList,
    piDEVarLocSection, piDEVarLocSectionNew, piDEVarSysList, piDEVarSysSection, piDEStaticGloNew, piDEStaticGloList,
    piDEStaticGloSection, piDEStaticGloSectionNew, piDEStaticLocNew, piDEStaticLocList, piDEStaticLocSection,
    piDEStaticLocSectionNew, piDEStaticSysList, piDEStaticSysSection, piDEChanNew, piDEChanList, piDEChanSection,
    piDEChanSectionNew, piDEExpressionNew, piDEExpressionList, piDEExpressionSection, piDEExpressionSectionNew,
    piDEScheduledNew, piDEScheduledList, piDEScheduledSection, piDEScheduledSectionNew, piDEArchNew, piDEArchList,
    piDEArchSection, piDEArchSectionNew, piDEAlarmNew, piDEAlarmList, piDEAlarmSection, piDEAlarmSectionNew,
    piDEArchAlarmNew, piDEArchAlarmList, piDEArchAlarmSection, piDEArchAlarmSectionNew;
// No row of kRecords or kRunIcons points at this variable, so InitIcons and DoneIcons pass it by
// and it stays null, loaded or not. Whoever draws it has to expect null. To give it a picture, add
// a row with its resource number to the table; freeing then follows by itself.
vgr::TIcon icSystemInstr;
// Stands outside both tables because its loading is optional: InitIcons fills the frames only when
// asked to and otherwise sets them to null. Code that animates the clock has to test a frame for
// null even while IconsLoaded answers true.
TRunProjectClockIcons piRunProjectClock;

namespace {

// The table of the first loading step, in resource order, with the greyed
// forms of the first four buttons after the fourth.
const TIconRecord kRecords[] = {
    {1001, &sicOK, false},
    {1002, &sicClose, false},
    {1003, &sicAcceptAndClose, false},
    {1004, &sicUndo, false},
    {1001, &grsicOK, true},
    {1002, &grsicClose, true},
    {1003, &grsicAcceptAndClose, true},
    {1004, &grsicUndo, true},
    {1005, &sicCancel, false},
    {1005, &grsicCancel, true},
    {1006, &sicXCross, false},
    {1007, &piCheckBoxFree, false},
    {1008, &piCheckBoxChecked, false},
    {1009, &piSortProcedures, false},
    {1020, &sicSystemInstr, false},
    {1021, &sicPanel, false},
    {1021, &grsicPanel, true},
    {1022, &sicSequencer, false},
    {1023, &sicIterator, false},
    {1024, &sicSelector, false},
    {1025, &sicSystem, false},
    {1026, &sicCore, false},
    {1027, &sicFileSystem, false},
    {1028, &sicPrinter, false},
    {1029, &sicDate, false},
    {1030, &icPanel, false},
    {1031, &icSequencer, false},
    {1032, &icIterator, false},
    {1033, &icSelector, false},
    {1034, &icSystem, false},
    {1035, &icCore, false},
    {1036, &icFileSystem, false},
    {1037, &icPrinter, false},
    {1038, &icDate, false},
    {1050, &sicCatFlat2D, false},
    {1051, &sicCatSpatial3D, false},
    {1052, &sicCatExecutive, false},
    {1053, &sicCatDisplay, false},
    {1054, &sicCatAnalog, false},
    {1055, &sicCatBinary, false},
    {1056, &sicCatString, false},
    {1057, &sicCatControl, false},
    {1058, &sicCatPanel, false},
    {1059, &sicCatProgram, false},
    {1060, &sicCatInternet, false},
    {1061, &sicCatSymbol, false},
    {1062, &sicCatStatic, false},
    {1063, &sicCatDynamic, false},
    {1064, &sicCatMultimedial, false},
    {1065, &sicCatData, false},
    {1066, &sicCatOther, false},
    {1101, &sicGloBoolean, false},
    {1102, &sicGloShortCard, false},
    {1103, &sicGloCardinal, false},
    {1104, &sicGloLongCard, false},
    {1105, &sicGloShortInt, false},
    {1106, &sicGloInteger, false},
    {1107, &sicGloLongInt, false},
    {1108, &sicGloShortReal, false},
    {1109, &sicGloReal, false},
    {1110, &sicGloString, false},
    {1111, &sicGloBuffer, false},
    {1112, &sicSysBoolean, false},
    {1113, &sicSysShortCard, false},
    {1114, &sicSysCardinal, false},
    {1115, &sicSysLongCard, false},
    {1116, &sicSysShortInt, false},
    {1117, &sicSysInteger, false},
    {1118, &sicSysLongInt, false},
    {1119, &sicSysShortReal, false},
    {1120, &sicSysReal, false},
    {1121, &sicSysString, false},
    {1122, &sicSysBuffer, false},
    {1123, &sicLocBoolean, false},
    {1124, &sicLocShortCard, false},
    {1125, &sicLocCardinal, false},
    {1126, &sicLocLongCard, false},
    {1127, &sicLocShortInt, false},
    {1128, &sicLocInteger, false},
    {1129, &sicLocLongInt, false},
    {1130, &sicLocShortReal, false},
    {1131, &sicLocReal, false},
    {1132, &sicLocString, false},
    {1133, &sicLocBuffer, false},
    {1201, &sicUndefined, false},
    {1202, &sicInfinite, false},
    {1203, &sicPlug, false},
    {1204, &piClock, false},
    {1204, &giClock, true},
    {1205, &piDrivers, false},
    {1205, &giDrivers, true},
    {1206, &piChannels, false},
    {1206, &giChannels, true},
    {1207, &piInstruments, false},
    {1207, &giInstruments, true},
    {1208, &piLocalModule, false},
    {1209, &piRemoteModule, false},
    {1210, &piAttachModule, false},
    {1211, &piListBoxProcEvent, false},
    {1212, &piListBoxProcUser, false},
    {1213, &piListBoxProcNative, false},
    {1214, &piListBoxProcEventDisable, false},
    {1215, &piListBoxProcUserDisable, false},
    {1216, &piListBoxProcNativeDisable, false},
    {1217, &piTreeProcEvent, false},
    {1218, &piTreeProcUser, false},
    {1219, &piTreeProcNative, false},
    {1220, &piTreeProcDisable, false},
    {1221, &piTreeProcEventList, false},
    {1222, &piTreeProcUserList, false},
    {1223, &piTreeProcUserNew, false},
    {3000, &piDEConstBW, false},
    {3001, &piDEConstSys, false},
    {3002, &piDEConstSysBool, false},
    {3003, &piDEConstSysNum, false},
    {3004, &piDEConstSysStr, false},
    {3005, &piDEConstGlo, false},
    {3006, &piDEConstGloBool, false},
    {3007, &piDEConstGloNum, false},
    {3008, &piDEConstGloStr, false},
    {3009, &piDEConstLoc, false},
    {3010, &piDEConstLocBool, false},
    {3011, &piDEConstLocNum, false},
    {3012, &piDEConstLocStr, false},
    {3100, &piDEVarBW, false},
    {3101, &piDEVarSys, false},
    {3102, &piDEVarSysBool, false},
    {3103, &piDEVarSysNum, false},
    {3104, &piDEVarSysStr, false},
    {3105, &piDEVarSysBuf, false},
    {3106, &piDEVarGlo, false},
    {3107, &piDEVarGloBool, false},
    {3108, &piDEVarGloNum, false},
    {3109, &piDEVarGloStr, false},
    {3110, &piDEVarGloBuf, false},
    {3111, &piDEVarLoc, false},
    {3112, &piDEVarLocBool, false},
    {3113, &piDEVarLocNum, false},
    {3114, &piDEVarLocStr, false},
    {3115, &piDEVarLocBuf, false},
    {3116, &piDEVarBWArray, false},
    {3117, &piDEVarGloArray, false},
    {3118, &piDEVarGloBoolArray, false},
    {3119, &piDEVarGloNumArray, false},
    {3120, &piDEVarGloStrArray, false},
    {3121, &piDEVarLocParArray, false},
    {3122, &piDEVarLocParBoolArray, false},
    {3123, &piDEVarLocParNumArray, false},
    {3124, &piDEVarLocParStrArray, false},
    {3200, &piDEStaticBW, false},
    {3201, &piDEStaticSys, false},
    {3202, &piDEStaticSysBool, false},
    {3203, &piDEStaticSysNum, false},
    {3204, &piDEStaticSysStr, false},
    {3205, &piDEStaticSysBuf, false},
    {3206, &piDEStaticGlo, false},
    {3207, &piDEStaticGloBool, false},
    {3208, &piDEStaticGloNum, false},
    {3209, &piDEStaticGloStr, false},
    {3210, &piDEStaticGloBuf, false},
    {3211, &piDEStaticLoc, false},
    {3212, &piDEStaticLocBool, false},
    {3213, &piDEStaticLocNum, false},
    {3214, &piDEStaticLocStr, false},
    {3215, &piDEStaticLocBuf, false},
    {3216, &piDEStaticBWArray, false},
    {3217, &piDEStaticGloArray, false},
    {3218, &piDEStaticGloBoolArray, false},
    {3219, &piDEStaticGloNumArray, false},
    {3220, &piDEStaticGloStrArray, false},
    {3221, &piDEStaticLocArray, false},
    {3222, &piDEStaticLocBoolArray, false},
    {3223, &piDEStaticLocNumArray, false},
    {3224, &piDEStaticLocStrArray, false},
    {3225, &piDEVarLocParBool, false},
    {3226, &piDEVarLocParNum, false},
    {3227, &piDEVarLocParStr, false},
    {3228, &piDEVarLocArray, false},
    {3229, &piDEVarLocBoolArray, false},
    {3230, &piDEVarLocNumArray, false},
    {3231, &piDEVarLocStrArray, false},
    {3300, &piDEChan, false},
    {3301, &piDEInpchan, false},
    {3302, &piDEInpchanBool, false},
    {3303, &piDEInpchanNum, false},
    {3304, &piDEInpchanStr, false},
    {3305, &piDEInpchanBuf, false},
    {3306, &piDEOutchan, false},
    {3307, &piDEOutchanBool, false},
    {3308, &piDEOutchanNum, false},
    {3309, &piDEOutchanStr, false},
    {3310, &piDEOutchanBuf, false},
    {3311, &piDEBidichan, false},
    {3312, &piDEBidichanBool, false},
    {3313, &piDEBidichanNum, false},
    {3314, &piDEBidichanStr, false},
    {3315, &piDEBidichanBuf, false},
    {3316, &piDEChanArray, false},
    {3317, &piDEInpchanArray, false},
    {3318, &piDEInpchanBoolArray, false},
    {3319, &piDEInpchanNumArray, false},
    {3320, &piDEInpchanStrArray, false},
    {3321, &piDEOutchanArray, false},
    {3322, &piDEOutchanBoolArray, false},
    {3323, &piDEOutchanNumArray, false},
    {3324, &piDEOutchanStrArray, false},
    {3325, &piDEBidichanArray, false},
    {3326, &piDEBidichanBoolArray, false},
    {3327, &piDEBidichanNumArray, false},
    {3328, &piDEBidichanStrArray, false},
    {3329, &piDEChanBuffer, false},
    {3401, &piDEExpression, false},
    {3402, &piDEExpressionBool, false},
    {3403, &piDEExpressionNum, false},
    {3404, &piDEExpressionStr, false},
    {3405, &piDEExpressionBuf, false},
    {3501, &piDEScheduled, false},
    {3502, &piDEScheduledBool, false},
    {3503, &piDEScheduledNum, false},
    {3504, &piDEScheduledStr, false},
    {3505, &piDEScheduledBuf, false},
    {3601, &piDEArch, false},
    {3602, &piDEArchBool, false},
    {3603, &piDEArchNum, false},
    {3604, &piDEArchStr, false},
    {3605, &piDEArchBuf, false},
    {3701, &piDEAlarm, false},
    {3702, &piDEAlarmBool, false},
    {3703, &piDEAlarmNum, false},
    {3704, &piDEAlarmStr, false},
    {3705, &piDEAlarmBuf, false},
    {3801, &piDEArchAlarm, false},
    {3802, &piDEArchAlarmBool, false},
    {3803, &piDEArchAlarmNum, false},
    {3804, &piDEArchAlarmStr, false},
    {3805, &piDEArchAlarmBuf, false},
    {3901, &piDEExternal, false},
    {3902, &piDEExternalBool, false},
    {3903, &piDEExternalNum, false},
    {3904, &piDEExternalStr, false},
    {3905, &piDEExternalArray, false},
    {3906, &piDEExternalBoolArray, false},
    {3907, &piDEExternalNumArray, false},
    {3908, &piDEExternalStrArray, false},
    {4000, &piDEConstGloNew, false},
    {4001, &piDEConstGloList, false},
    {4002, &piDEConstGloSection, false},
    {4003, &piDEConstGloSectionNew, false},
    {4004, &piDEConstLocNew, false},
    {4005, &piDEConstLocList, false},
    {4006, &piDEConstLocSection, false},
    {4007, &piDEConstLocSectionNew, false},
    {4008, &piDEConstSysList, false},
    {4009, &piDEConstSysSection, false},
    {4010, &piDEVarGloNew, false},
    {4011, &piDEVarGloList, false},
    {4012, &piDEVarGloSection, false},
    {4013, &piDEVarGloSectionNew, false},
    {4014, &piDEVarLocNew, false},
    {4015, &piDEVarLocList, false},
    {4016, &piDEVarLocSection, false},
    {4017, &piDEVarLocSectionNew, false},
    {4018, &piDEVarSysList, false},
    {4019, &piDEVarSysSection, false},
    {4020, &piDEStaticGloNew, false},
    {4021, &piDEStaticGloList, false},
    {4022, &piDEStaticGloSection, false},
    {4023, &piDEStaticGloSectionNew, false},
    {4024, &piDEStaticLocNew, false},
    {4025, &piDEStaticLocList, false},
    {4026, &piDEStaticLocSection, false},
    {4027, &piDEStaticLocSectionNew, false},
    {4028, &piDEStaticSysList, false},
    {4029, &piDEStaticSysSection, false},
    {4030, &piDEChanNew, false},
    {4031, &piDEChanList, false},
    {4032, &piDEChanSection, false},
    {4033, &piDEChanSectionNew, false},
    {4040, &piDEExpressionNew, false},
    {4041, &piDEExpressionList, false},
    {4042, &piDEExpressionSection, false},
    {4043, &piDEExpressionSectionNew, false},
    {4050, &piDEScheduledNew, false},
    {4051, &piDEScheduledList, false},
    {4052, &piDEScheduledSection, false},
    {4053, &piDEScheduledSectionNew, false},
    {4060, &piDEArchNew, false},
    {4061, &piDEArchList, false},
    {4062, &piDEArchSection, false},
    {4063, &piDEArchSectionNew, false},
    {4070, &piDEAlarmNew, false},
    {4071, &piDEAlarmList, false},
    {4072, &piDEAlarmSection, false},
    {4073, &piDEAlarmSectionNew, false},
    {4080, &piDEArchAlarmNew, false},
    {4081, &piDEArchAlarmList, false},
    {4082, &piDEArchAlarmSection, false},
    {4083, &piDEArchAlarmSectionNew, false},
};

// The loaded flag and the initialiser's counter.
bool gLoaded = false;
// Counts the calls of Init_, and only the step from 0 to 1 does any work. DoneIcons leaves it
// alone, so freeing and reloading the icons does not run the initialiser again.
int gInitCalls = 0;

// The core library itself (whatever file it was loaded from).
void* CoreModule() { return w32::ModuleOfAddress(&gLoaded); }

// The three icons of the run window, loaded after the clock frames.
struct TRunIcon {
  // Loaded in its normal form only: unlike TIconRecord there is no Grey mark here, so an icon that
  // needs a greyed twin belongs in kRecords.
  std::uint32_t Resource;
  // The address of the icon variable, not the icon: the table can be constant and complete before
  // anything is loaded, while loading and freeing write through this pointer.
  vgr::TIcon* Icon;
};
// Kept apart from kRecords, so the table and count that IconRecords hands out do not include these
// three. Code that wants every system icon has to add them itself. InitIcons and DoneIcons both
// walk this array, so a new row here is loaded and freed without further changes.
const TRunIcon kRunIcons[] = {
    {kRunProjectCheck, &piRunProjectCheck}, {kRunProjectQMark, &piRunProjectQMark}, {kToolInfo, &icToolInfo}};

}  // namespace

// Gives the table itself, not a copy: it has static storage, so the pointer stays good for as long
// as the library is loaded and must not be freed. It can be asked for at any time, but before
// InitIcons and after DoneIcons the Icon pointers lead to null icons. A resource number may occur
// twice, once for each form: 1001 stands for sicOK and again, with Grey set, for grsicOK.
const TIconRecord* IconRecords(std::uint32_t& count) {
  // The count follows the table when rows are added; at present it is 298, made of 288 normal rows
  // and 10 greyed ones. The division works only while kRecords is a true array in view here; on a
  // pointer it would give a wrong number. The old value of count is ignored.
  count = static_cast<std::uint32_t>(sizeof kRecords / sizeof kRecords[0]);
  // The rows are read-only for the caller, but the icon variables they point at are not: writing
  // through Icon would change the shared icon for everybody.
  return kRecords;
}

// Fills the variables in three passes: the table, the clock frames, the run window's icons. Only
// the first call since the start or since the last DoneIcons counts, and that includes its
// argument: InitIcons(false) followed by InitIcons(true) leaves the frames null. To get the clock
// afterwards, call DoneIcons and then InitIcons(true). The loaded flag is a plain bool with no
// lock, so loading and freeing must not overlap on different threads.
void InitIcons(bool clockFrames) {
  // A second pass would overwrite every stored pointer without handing the old icons to DoneIcon,
  // and code that still holds one of them would no longer match the variable. With this return,
  // repeated calls leave each pointer as it was.
  if (gLoaded) return;
  // Found through the address of gLoaded, which lies in the image this code is linked into. The
  // resource numbers are therefore looked up in that image, which need not be the program that
  // started the process.
  void* module = CoreModule();
  // Each row is loaded from the resource on its own, so a greyed icon does not depend on its
  // normal twin and the order of rows does not matter to the result. For example 1021 is read
  // twice: once through InitResIconNum into sicPanel and once through InitGrayResIconNum into
  // grsicPanel.
  for (const TIconRecord& r : kRecords)
    *r.Icon = r.Grey ? vgr::InitGrayResIconNum(module, r.Resource) : vgr::InitResIconNum(module, r.Resource);
  // Frame i comes from resource kRunProjectClockFirst + i, so the frames need consecutive numbers
  // in playing order, and kRunProjectClockFrames must not exceed the length of Frames. Without the
  // clock the loop still runs and writes null, so the array never keeps a value from before.
  for (std::uint32_t i = 0; i < kRunProjectClockFrames; ++i)
    piRunProjectClock.Frames[i] = clockFrames ? vgr::InitResIconNum(module, kRunProjectClockFirst + i) : nullptr;
  // Not tied to clockFrames: the check mark, the question mark and the tool info are loaded even
  // when the clock is left out.
  for (const TRunIcon& r : kRunIcons) *r.Icon = vgr::InitResIconNum(module, r.Resource);
  // Set last, once all three passes are through. It records that the passes ran, not that each
  // loader delivered an icon, since the results are stored without being looked at.
  gLoaded = true;
}

// The counterpart of InitIcons, walking the same three groups. Greyed icons are freed through
// their own rows, and as no variable has two rows, each icon is freed once. A TIcon copied out of
// a variable earlier must not be used after this call; read the variable again after the next
// loading.
void DoneIcons() {
  // Makes a second call, or one before any loading, do nothing.
  if (!gLoaded) return;
  // The record is constant but the variable behind Icon is not: DoneIcon is given the variable
  // itself, which is null afterwards.
  for (const TIconRecord& r : kRecords) vgr::DoneIcon(*r.Icon);
  // The reference matters: with a copy as loop variable the array would keep its old pointers
  // after the icons are gone. When the icons were loaded without the clock, the frames passed here
  // are null, so DoneIcon has to accept null.
  for (vgr::TIcon& frame : piRunProjectClock.Frames) vgr::DoneIcon(frame);
  // These need a pass of their own because kRecords does not list them.
  for (const TRunIcon& r : kRunIcons) vgr::DoneIcon(*r.Icon);
  // Opens the way for another InitIcons, which may then choose differently about the clock.
  gLoaded = false;
}

// Tells nothing about the clock: the answer is true after InitIcons(false) as well, when the
// frames are null.
bool IconsLoaded() { return gLoaded; }

// Prepares the state only and loads no icon; InitIcons is a separate step and does not call this
// one, so the caller has to keep the order: Init_ first, then InitIcons.
void Init_() {
  // The counter is raised before the test is decided: the first call sees 0, leaves 1 and goes on;
  // the second sees 1, leaves 2 and returns. A call that came back here during vgr::Init_ would
  // return at once too.
  if (gInitCalls++ != 0) return;
  // The icons are loaded and freed through vgr, so its initialiser is run from here, once, ahead
  // of this module's own state.
  vgr::Init_();
  // Only the flag is reset, not the variables. If icons were already loaded at this point,
  // DoneIcons would skip them and the next InitIcons would load over them, which is why the first
  // Init_ has to precede any loading.
  gLoaded = false;
}

}  // namespace qk_bmp
