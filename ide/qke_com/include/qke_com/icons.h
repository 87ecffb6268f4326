// The development environment's icons (namespace qke_bmp): the normal
// icons (pi plus a name) made from the icon resources of this library, the
// greyed icons of disabled commands (gi plus a name) made from the same
// resources, and the three start-up pictures of new, opened and example
// applications. Every pointer is null until InitIcons and again after
// DoneIcons; a resource that cannot be loaded leaves its icon null, and
// the users of a null icon draw nothing.
//
// The library also holds the driver-state icons (kDriverDisabledIcon to
// kDriverUnavailableIcon) for the driver list, which loads them itself
// from this library's module (w32::ModuleOfAddress of any of these
// pointers) with the framework's resource icon loader.
//
// Ownership: the module owns every icon it made; callers borrow them and
// never free them. Threads: the GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "views/vgr.h"

namespace qke_bmp {

// The normal icons.
extern vgr::TIcon piRun, piStop, piModuleImports, piModuleAccepts, piMaximize, piMinimize, piEye, piDisabledEye,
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

// The greyed icons; the last five stay null.
extern vgr::TIcon giRun, giStop, giModuleImports, giModuleAccepts, giMaximize, giMinimize, giVisible, giModules,
    giText, giData, giInspectors, giLayout, giGraphics, giDocument, giWinCE, giRunProject, giAddProject,
    giRemoveProject, giImport1, giStamp, giCompile, giInstruments, giAppWizard;
extern vgr::TIcon giOpenProject, giNewProject, giMarkProject, giRenameModule, giImport2;

// The start-up pictures (resources kNewAppIcon, kNewAppIcon + 1 and + 2).
extern vgr::TIcon piNewApp, piOpenApp, piExampleApp;

// Resource numbers that have no pointer of their own here.
constexpr std::uint32_t kNewAppIcon = 2010;
constexpr std::uint32_t kDriverDisabledIcon = 2020;
constexpr std::uint32_t kDriverUnknownIcon = 2021;
constexpr std::uint32_t kDriverActiveIcon = 2022;
constexpr std::uint32_t kDriverUnavailableIcon = 2023;

// Sets every icon pointer to null; called once before the icons are first
// loaded. It frees nothing.
void InitModule();
// Releases the icons loaded before (DoneIcons), then loads every icon from
// this library's resources.
void InitIcons();
// Releases every loaded icon and leaves its pointer null; with nothing
// loaded it does nothing.
void DoneIcons();
// Run-once initialiser: readies the framework's graphics.
void Init_();

// Every icon made from one resource number: its normal pointer and its
// greyed pointer (null for icons without a greyed form), in resource
// order (for tests and tools). The start-up pictures are not listed.
struct TIconRecord {
  std::uint32_t Id;
  vgr::TIcon* Normal;
  vgr::TIcon* Grey;
};
const TIconRecord* IconRecords(std::size_t& count);

}  // namespace qke_bmp
