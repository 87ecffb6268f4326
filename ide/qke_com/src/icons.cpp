// The development environment's icons (qke_com/icons.h): the pointers,
// the table of resource numbers behind them, and their loading and
// release. Every greyed icon is made from the resource of its own normal
// icon.
#include "qke_com/icons.h"

#include <atomic>
#include <iterator>

#include "views/vresicons.h"
#include "w32/resource.h"

namespace qke_bmp {

// Null until InitIcons (namespace-scope pointers start zeroed).
vgr::TIcon piRun, piStop, piModuleImports, piModuleAccepts, piMaximize, piMinimize, piEye, piDisabledEye,
    piSelCase, piVisible, piInvisible, piTimed, piUntimed, piActiveInstrument, piClass, piIDERead, piIDEWrite,
    piIDEReceives, piIDEIsCalled, piIDESends, piIDECalls, piDEVar, piDEVarArray, piDEVarBuffer, piDEChannel,
    piDEChannelArray, piDEChannelBuffer, piDEExternal, piModules, piText, piData, piInspectors, piLayout,
    piGraphics, piDocument, piRED, piZoomer, piSystemOptions, piWinCE, piRunProject, piOpenProject, piNewProject,
    piMarkProject, piAddProject, piRemoveProject, piRenameModule, piImport1, piImport2, piStamp, piRegister,
    piCompile, piExit16, piInstruments, piAppWizard, piTextOn, piTextOff, piToggleTo20, piToggleTo40, piTreeLock,
    piTreeOwnLock, piTreeNoLock, piMenuLock, piMenuNoLock, piInspector, piVisual, piTrees, piHelpAbout,
    piHelpContents, piHelpDrivers, piHelpIDE, piHelpIndex, piHelpInstruments, piHelpSearch, piAlignHL, piAlignHC,
    piAlignHR, piAlignHA1, piAlignHA2, piAlignHA3, piAlignVT, piAlignVC, piAlignVB, piAlignVA1, piAlignVA2,
    piAlignVA3, piAlignHN, piAlignHW, piAlignHS, piAlignVL, piAlignVD, piAlignVS, piOK, piCancel, piDriverOn,
    piDriverOff, piConst, piVar, piDriver, piApp, piRC, piPC, piMK, piMM, piH, piW, piD, piO;
vgr::TIcon giRun, giStop, giModuleImports, giModuleAccepts, giMaximize, giMinimize, giVisible, giModules,
    giText, giData, giInspectors, giLayout, giGraphics, giDocument, giWinCE, giRunProject, giAddProject,
    giRemoveProject, giImport1, giStamp, giCompile, giInstruments, giAppWizard;
vgr::TIcon giOpenProject, giNewProject, giMarkProject, giRenameModule, giImport2;
vgr::TIcon piNewApp, piOpenApp, piExampleApp;

namespace {

const TIconRecord kIcons[] = {
    {1000, &piRun, &giRun},
    {1001, &piStop, &giStop},
    {1010, &piModuleImports, &giModuleImports},
    {1011, &piModuleAccepts, &giModuleAccepts},
    {1012, &piMaximize, &giMaximize},
    {1013, &piMinimize, &giMinimize},
    {1014, &piEye, nullptr},
    {1015, &piDisabledEye, nullptr},
    {1016, &piSelCase, nullptr},
    {1017, &piVisible, &giVisible},
    {1018, &piInvisible, nullptr},
    {1019, &piTimed, nullptr},
    {1020, &piUntimed, nullptr},
    {1021, &piActiveInstrument, nullptr},
    {1022, &piClass, nullptr},
    {1023, &piIDERead, nullptr},
    {1024, &piIDEWrite, nullptr},
    {1025, &piIDEReceives, nullptr},
    {1026, &piIDEIsCalled, nullptr},
    {1027, &piIDESends, nullptr},
    {1028, &piIDECalls, nullptr},
    {1029, &piDEVar, nullptr},
    {1030, &piDEVarArray, nullptr},
    {1031, &piDEVarBuffer, nullptr},
    {1032, &piDEChannel, nullptr},
    {1033, &piDEChannelArray, nullptr},
    {1034, &piDEChannelBuffer, nullptr},
    {1035, &piDEExternal, nullptr},
    {1036, &piModules, &giModules},
    {1037, &piText, &giText},
    {1038, &piData, &giData},
    {1039, &piInspectors, &giInspectors},
    {1040, &piLayout, &giLayout},
    {1041, &piGraphics, &giGraphics},
    {1042, &piDocument, &giDocument},
    {1043, &piRED, nullptr},
    {1044, &piZoomer, nullptr},
    {1045, &piSystemOptions, nullptr},
    {1046, &piWinCE, &giWinCE},
    {1047, &piRunProject, &giRunProject},
    {1048, &piOpenProject, nullptr},
    {1049, &piNewProject, nullptr},
    {1050, &piMarkProject, nullptr},
    {1051, &piAddProject, &giAddProject},
    {1052, &piRemoveProject, &giRemoveProject},
    {1053, &piRenameModule, nullptr},
    {1054, &piImport1, &giImport1},
    {1055, &piImport2, nullptr},
    {1056, &piStamp, &giStamp},
    {1057, &piRegister, nullptr},
    {1058, &piCompile, &giCompile},
    {1061, &piExit16, nullptr},
    {1062, &piInstruments, &giInstruments},
    {1063, &piAppWizard, &giAppWizard},
    {1064, &piTextOn, nullptr},
    {1065, &piTextOff, nullptr},
    {1066, &piToggleTo20, nullptr},
    {1067, &piToggleTo40, nullptr},
    {1068, &piTreeLock, nullptr},
    {1069, &piTreeOwnLock, nullptr},
    {1070, &piTreeNoLock, nullptr},
    {1071, &piMenuLock, nullptr},
    {1072, &piMenuNoLock, nullptr},
    {1073, &piInspector, nullptr},
    {1074, &piVisual, nullptr},
    {1075, &piTrees, nullptr},
    {1076, &piHelpAbout, nullptr},
    {1077, &piHelpContents, nullptr},
    {1078, &piHelpDrivers, nullptr},
    {1079, &piHelpIDE, nullptr},
    {1080, &piHelpIndex, nullptr},
    {1081, &piHelpInstruments, nullptr},
    {1082, &piHelpSearch, nullptr},
    {1100, &piAlignHL, nullptr},
    {1101, &piAlignHC, nullptr},
    {1102, &piAlignHR, nullptr},
    {1103, &piAlignHA1, nullptr},
    {1104, &piAlignHA2, nullptr},
    {1105, &piAlignHA3, nullptr},
    {1106, &piAlignVT, nullptr},
    {1107, &piAlignVC, nullptr},
    {1108, &piAlignVB, nullptr},
    {1109, &piAlignVA1, nullptr},
    {1110, &piAlignVA2, nullptr},
    {1111, &piAlignVA3, nullptr},
    {1112, &piAlignHN, nullptr},
    {1113, &piAlignHW, nullptr},
    {1114, &piAlignHS, nullptr},
    {1115, &piAlignVL, nullptr},
    {1116, &piAlignVD, nullptr},
    {1117, &piAlignVS, nullptr},
    {1150, &piOK, nullptr},
    {1151, &piCancel, nullptr},
    {1152, &piDriverOn, nullptr},
    {1153, &piDriverOff, nullptr},
    {1154, &piConst, nullptr},
    {1155, &piVar, nullptr},
    {1156, &piDriver, nullptr},
    {1157, &piApp, nullptr},
    {2000, &piRC, nullptr},
    {2001, &piPC, nullptr},
    {2002, &piMK, nullptr},
    {2003, &piMM, nullptr},
    {2004, &piH, nullptr},
    {2005, &piW, nullptr},
    {2006, &piD, nullptr},
    {2007, &piO, nullptr},
};

vgr::TIcon* const kStartIcons[] = {&piNewApp, &piOpenApp, &piExampleApp};

}  // namespace

const TIconRecord* IconRecords(std::size_t& count) {
  count = std::size(kIcons);
  return kIcons;
}

void InitModule() {
  for (const TIconRecord& r : kIcons) {
    *r.Normal = nullptr;
    if (r.Grey) *r.Grey = nullptr;
  }
  for (vgr::TIcon* i : kStartIcons) *i = nullptr;
}

void InitIcons() {
  DoneIcons();
  void* module = w32::ModuleOfAddress(&kIcons);
  for (const TIconRecord& r : kIcons) {
    *r.Normal = vgr::InitResIconNum(module, r.Id);
    if (r.Grey) *r.Grey = vgr::InitGrayResIconNum(module, r.Id);
  }
  vgr::InitMultiResIconNum(module, kNewAppIcon, kStartIcons);
}

void DoneIcons() {
  for (const TIconRecord& r : kIcons) {
    vgr::DoneIcon(*r.Normal);
    if (r.Grey) vgr::DoneIcon(*r.Grey);
  }
  for (vgr::TIcon* i : kStartIcons) vgr::DoneIcon(*i);
}

void Init_() {
  static std::atomic<bool> done{false};
  if (done.exchange(true)) return;
  vgr::Init_();
}

}  // namespace qke_bmp
