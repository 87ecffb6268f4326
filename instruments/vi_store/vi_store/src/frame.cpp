// The frame of vi_store: the class names and texts, the class table, the
// library record and the module initialiser (vi_store/frame.h).
#include "vi_store/frame.h"

#include "dbgcon/dbgcon.h"
#include "qk_arcom/arcom.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_odbc/engine.h"
#include "qk_odbc_/icons.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_alarm/alarm.h"
#include "vi_bak/backup.h"
#include "vi_jrnl/journal.h"
#include "vi_rcp/recipe.h"
#include "vi_store/archiver.h"
#include "vi_store_/icons.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vstock.h"

namespace vi_store {

QK_RECORD(kwALARM, "alarm");
QK_RECORD(kwARCHIVER, "archiver");
QK_RECORD(kwJOURNAL, "journal");
QK_RECORD(kwRECIPE, "recipe");
QK_RECORD(kwBACKUP, "backup");

// The library name goes into kLibrary below, and the ht texts are the hints of the rows in
// kClasses.
QK_RECORD(_LibName, "Archivery");
QK_RECORD(htALARM, "Zpracování nadefinovaných událostí, alarmů a poruch");
QK_RECORD(htARCHIVER, "Archivace hodnot do databází");
QK_RECORD(htJOURNAL, "Sledování hodnot a archivace jejich změn");
QK_RECORD(htRECIPE, "Správa receptur");
QK_RECORD(htBACKUP, "Zálohování a obnova dat aplikace");

namespace {

using vi_store_::DescriptionIcon;

// FirstRun gets this counter by name from Init_, so it has to keep its value between calls.
int gInitRuns = 0;

// Each row ties a class keyword to its 20 and 40 icons, its flags, its hint and the function that
// makes the instrument. The array has kClassCount rows: a surplus row does not compile, but a
// missing one would leave a zeroed entry at the end, so change the constant together with the
// table.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwALARM, DescriptionIcon(vi_store_::idAlarm20), DescriptionIcon(vi_store_::idAlarm40), kFlagsAlarm,
                   htALARM, vi_alarm::MakeAlarm),
    VI_FRAME_CLASS(kwARCHIVER, DescriptionIcon(vi_store_::idArchiver20), DescriptionIcon(vi_store_::idArchiver40),
                   kFlagsArchiver, htARCHIVER, MakeArchiver),
    VI_FRAME_CLASS(kwJOURNAL, DescriptionIcon(vi_store_::idJournal20), DescriptionIcon(vi_store_::idJournal40),
                   kFlagsJournal, htJOURNAL, vi_jrnl::MakeJournal),
    VI_FRAME_CLASS(kwRECIPE, DescriptionIcon(vi_store_::idRecipe20), DescriptionIcon(vi_store_::idRecipe40),
                   kFlagsRecipe, htRECIPE, vi_rcp::MakeRecipe),
    VI_FRAME_CLASS(kwBACKUP, DescriptionIcon(vi_store_::idBackup20), DescriptionIcon(vi_store_::idBackup40),
                   kFlagsBackup, htBACKUP, vi_bak::MakeBackup),
};

// The record points at kClasses instead of copying it, and passes the same kClassCount as the
// table's length. Both have static storage, so the pointer stays good while the library is loaded.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           DescriptionIcon(vi_store_::idLibrary20),
                                           DescriptionIcon(vi_store_::idLibrary40),
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Emptied,
                                           vi_frame::TUnknownName::Untouched,
                                           0};

}  // namespace

void Init_() {
  // Repeated calls end here, so the modules below are initialised from this function once, however
  // many users of the library ask for it.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  // The calls run strictly in the order written, with qk_vinst ahead of the four instrument
  // modules. Keep that order when adding a module, since a later initialiser may rely on an
  // earlier one.
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  qk_desc::Init_();
  dbgcon::Init_();
  vi_store_::Init_();
  vi_alarm::Init_();
  vi_bak::Init_();
  vi_rcp::Init_();
  vi_jrnl::Init_();
  qk_arcom::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
  qk_odbc::Init_();
  qk_odbc_::Init_();
  vstock::Init_();
}

}  // namespace vi_store

// The definition stands outside vi_store because it belongs to vi_frame. It can still reach
// kLibrary in the unnamed namespace, as both are in the same translation unit.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_store::kLibrary; }
