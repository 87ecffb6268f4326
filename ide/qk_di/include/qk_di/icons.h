// The data inspectors' icons (namespace qk_di_): a normal (Picon...) and a
// greyed (Gicon...) icon for each of the library's icon resources 2000 to
// 2033 (type 4192). A name ending in 20 or 40 is that many pixels square,
// the others 16. The library loads them when it is loaded and frees them
// when it is unloaded; InitIcons and DoneIcons may also be called (a
// second InitIcons loads them again). A resource that cannot be loaded
// leaves its icons null, and the users of a null icon draw nothing.
//
// Ownership: the module owns every icon; callers borrow them. Threads: the
// GUI thread (and the library's load and unload).
#pragma once

#include <cstddef>
#include <cstdint>

#include "views/vgr.h"

namespace qk_di_ {

extern vgr::TIcon
    PiconModule20, PiconModule40, PiconLogin20, PiconLogin40, PiconLoginWizard, PiconNetwork20,
    PiconSystem40, PiconDirs40, PiconAddDir, PiconWinApp, PiconInstruments, PiconChannel40,
    PiconExpression40, PiconScheduled40, PiconArchived40, PiconAlarmed40, PiconArchivedAlarmed40,
    PiconDefaultSettings20, PiconDriver40, PiconEventProcedure40, PiconUserProcedure40, PiconEventProcList40,
    PiconUserProcList40, PiconExpertAttr, PiconNetworkAttr, PiconDataElements, PiconNewSection,
    PiconInsertSection, PiconDeleteSection, PiconRenameSection, PiconDeleteAttr, PiconCompileProc,
    PiconDriverConfigurator, PiconDriverHelp;
extern vgr::TIcon
    GiconModule20, GiconModule40, GiconLogin20, GiconLogin40, GiconLoginWizard, GiconNetwork20,
    GiconSystem40, GiconDirs40, GiconAddDir, GiconWinApp, GiconInstruments, GiconChannel40,
    GiconExpression40, GiconScheduled40, GiconArchived40, GiconAlarmed40, GiconArchivedAlarmed40,
    GiconDefaultSettings20, GiconDriver40, GiconEventProcedure40, GiconUserProcedure40, GiconEventProcList40,
    GiconUserProcList40, GiconExpertAttr, GiconNetworkAttr, GiconDataElements, GiconNewSection,
    GiconInsertSection, GiconDeleteSection, GiconRenameSection, GiconDeleteAttr, GiconCompileProc,
    GiconDriverConfigurator, GiconDriverHelp;

// The first resource number; the icons follow in the order above.
inline constexpr std::uint32_t kFirstIcon = 2000;

// Releases loaded icons, then loads every icon from this library.
void InitIcons();
// Releases every loaded icon and leaves its pointers null.
void DoneIcons();
// Run-once initialiser: readies the framework's graphics.
void Init_();

// Every icon pair by resource number (for tests and tools).
struct TIconRecord {
  std::uint32_t Id;
  const char* Name;
  vgr::TIcon* Normal;
  vgr::TIcon* Grey;
};
const TIconRecord* IconRecords(std::size_t& count);

}  // namespace qk_di_
