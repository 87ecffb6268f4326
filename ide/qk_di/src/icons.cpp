// The data inspectors' icons (qk_di/icons.h): the pointers, their table
// of resource numbers, and loading them when the library is loaded.
#include "qk_di/icons.h"

#include <atomic>
#include <iterator>

#include "views/vresicons.h"
#include "w32/resource.h"

namespace qk_di_ {

// Static variables, so they are null until InitIcons fills them. Code that copies a handle earlier
// keeps the null, which is why tables elsewhere hold the address of the variable instead.
vgr::TIcon
    PiconModule20, PiconModule40, PiconLogin20, PiconLogin40, PiconLoginWizard, PiconNetwork20,
    PiconSystem40, PiconDirs40, PiconAddDir, PiconWinApp, PiconInstruments, PiconChannel40,
    PiconExpression40, PiconScheduled40, PiconArchived40, PiconAlarmed40, PiconArchivedAlarmed40,
    PiconDefaultSettings20, PiconDriver40, PiconEventProcedure40, PiconUserProcedure40, PiconEventProcList40,
    PiconUserProcList40, PiconExpertAttr, PiconNetworkAttr, PiconDataElements, PiconNewSection,
    PiconInsertSection, PiconDeleteSection, PiconRenameSection, PiconDeleteAttr, PiconCompileProc,
    PiconDriverConfigurator, PiconDriverHelp;
// The grey counterparts, loaded from the same resource numbers as the normal icons.
vgr::TIcon
    GiconModule20, GiconModule40, GiconLogin20, GiconLogin40, GiconLoginWizard, GiconNetwork20,
    GiconSystem40, GiconDirs40, GiconAddDir, GiconWinApp, GiconInstruments, GiconChannel40,
    GiconExpression40, GiconScheduled40, GiconArchived40, GiconAlarmed40, GiconArchivedAlarmed40,
    GiconDefaultSettings20, GiconDriver40, GiconEventProcedure40, GiconUserProcedure40, GiconEventProcList40,
    GiconUserProcList40, GiconExpertAttr, GiconNetworkAttr, GiconDataElements, GiconNewSection,
    GiconInsertSection, GiconDeleteSection, GiconRenameSection, GiconDeleteAttr, GiconCompileProc,
    GiconDriverConfigurator, GiconDriverHelp;

namespace {

// One row ties a resource number to its name and to the two variables that receive its handles. A
// new icon needs both variables and a row here; without the row InitIcons and DoneIcons pass it
// by. The numbers run from 2000 to 2033 without a gap.
const TIconRecord kIcons[] = {
    {2000, "Module20", &PiconModule20, &GiconModule20},
    {2001, "Module40", &PiconModule40, &GiconModule40},
    {2002, "Login20", &PiconLogin20, &GiconLogin20},
    {2003, "Login40", &PiconLogin40, &GiconLogin40},
    {2004, "LoginWizard", &PiconLoginWizard, &GiconLoginWizard},
    {2005, "Network20", &PiconNetwork20, &GiconNetwork20},
    {2006, "System40", &PiconSystem40, &GiconSystem40},
    {2007, "Dirs40", &PiconDirs40, &GiconDirs40},
    {2008, "AddDir", &PiconAddDir, &GiconAddDir},
    {2009, "WinApp", &PiconWinApp, &GiconWinApp},
    {2010, "Instruments", &PiconInstruments, &GiconInstruments},
    {2011, "Channel40", &PiconChannel40, &GiconChannel40},
    {2012, "Expression40", &PiconExpression40, &GiconExpression40},
    {2013, "Scheduled40", &PiconScheduled40, &GiconScheduled40},
    {2014, "Archived40", &PiconArchived40, &GiconArchived40},
    {2015, "Alarmed40", &PiconAlarmed40, &GiconAlarmed40},
    {2016, "ArchivedAlarmed40", &PiconArchivedAlarmed40, &GiconArchivedAlarmed40},
    {2017, "DefaultSettings20", &PiconDefaultSettings20, &GiconDefaultSettings20},
    {2018, "Driver40", &PiconDriver40, &GiconDriver40},
    {2019, "EventProcedure40", &PiconEventProcedure40, &GiconEventProcedure40},
    {2020, "UserProcedure40", &PiconUserProcedure40, &GiconUserProcedure40},
    {2021, "EventProcList40", &PiconEventProcList40, &GiconEventProcList40},
    {2022, "UserProcList40", &PiconUserProcList40, &GiconUserProcList40},
    {2023, "ExpertAttr", &PiconExpertAttr, &GiconExpertAttr},
    {2024, "NetworkAttr", &PiconNetworkAttr, &GiconNetworkAttr},
    {2025, "DataElements", &PiconDataElements, &GiconDataElements},
    {2026, "NewSection", &PiconNewSection, &GiconNewSection},
    {2027, "InsertSection", &PiconInsertSection, &GiconInsertSection},
    {2028, "DeleteSection", &PiconDeleteSection, &GiconDeleteSection},
    {2029, "RenameSection", &PiconRenameSection, &GiconRenameSection},
    {2030, "DeleteAttr", &PiconDeleteAttr, &GiconDeleteAttr},
    {2031, "CompileProc", &PiconCompileProc, &GiconCompileProc},
    {2032, "DriverConfigurator", &PiconDriverConfigurator, &GiconDriverConfigurator},
    {2033, "DriverHelp", &PiconDriverHelp, &GiconDriverHelp},
};

}  // namespace

// Hands out the static table itself with its length, 34 rows, in count. The caller must not free
// it.
const TIconRecord* IconRecords(std::size_t& count) {
  count = std::size(kIcons);
  return kIcons;
}

// Releases what an earlier call loaded before overwriting the handles, so repeated calls do not
// pile up icons. Handles copied out before a repeated call refer to the released icons.
void InitIcons() {
  DoneIcons();
  // The address of the table identifies the module this code is linked into, so the resources are
  // looked up there and not in whichever program loaded the library.
  void* module = w32::ModuleOfAddress(&kIcons);
  for (const TIconRecord& r : kIcons) {
    *r.Normal = vgr::InitResIconNum(module, r.Id);
    *r.Grey = vgr::InitGrayResIconNum(module, r.Id);
  }
}

// Walks the same table as InitIcons, so exactly the icons listed there are released, the normal
// and the grey one of each row.
void DoneIcons() {
  for (const TIconRecord& r : kIcons) {
    vgr::DoneIcon(*r.Normal);
    vgr::DoneIcon(*r.Grey);
  }
}

void Init_() {
  static std::atomic<bool> done{false};
  // The exchange sets the flag and reads its old value in one step, so of several callers, even on
  // different threads, one alone goes on to vgr::Init_. The others return at once without waiting
  // for it.
  if (done.exchange(true)) return;
  vgr::Init_();
}

}  // namespace qk_di_
