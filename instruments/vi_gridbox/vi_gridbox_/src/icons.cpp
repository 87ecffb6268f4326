// The table library's icons, its texts, its library record and the
// start-up chain of the plug-in.
#include "vi_gridbox_/icons.h"

#include "qk/cp1250.h"
#include "qk_err/record.h"
#include "vi_frame/frame.h"
#include "vi_gridbox/table_instrument.h"
#include "views/vgr.h"
#include "w32/resource.h"

namespace vi_gridbox_ {

using namespace qk::literals;

// Builds the constant table through which the plug-in describes itself, and fills the icon slots
// that the table refers to. The class entry and the library record hold addresses of elements of
// Icons, not handles, so they can be set up before LoadIcons has run, and a reader following them
// sees whatever the slots hold at that moment. LoadIcons and ReleaseIcons change only the slots.
// ThisLibrary gives out the finished record, whose class entry leads to MakeTable.
QK_RECORD(kLibText, "Tabulka");
QK_RECORD(kDescription, "Tabulkový procesor umožňující výměnu a zadávání dat, tisk a generování protokolů");
QK_RECORD(kClassRecord, "table");

const char* const _LibName = kLibText;
const char* const _ClassDescription = kDescription;
const char* const _NoDataView = "DataView Sheetwright nebylo nalezeno"_cz;
const char* const _CannotOpen = "Nelze otevřít DataView soubor "_cz;
const char* const _ReadError = "Chyba v přístroji - chyba při vyhodnocení výrazu"_cz;
const char* const _NoDataElement = "Nedefinován datový element"_cz;
const char* const _NoFirstIndex = "Chybí první index"_cz;
const char* const _NoLastIndex = "Chybí poslední index"_cz;
const char* const _LookExpected = "Očekáváno container | menu | tool_bar | status_bar"_cz;
const char* const _SeparatorExpected = "Očekáváno ; | ,"_cz;
const char* const _VisibleObsolete = "parametr \"visible\" je zastaralý, použijte místo něj \"visibility\""_cz;
const char* const _SaveFailed = "Tabulku se nepodařilo uložit do souboru "_cz;
const char* const _WrongArgumentType = "Špatný typ parametru procedury."_cz;
const char* const _LoadDVError = "Chyba při inicializaci DataView!"_cz;

namespace {

// Same order as Icons: slot 0 gets 600 (40 pixels), slot 1 gets 601 (20 pixels). The records below
// pick their icons by these positions, so a reordering here must be carried over there.
constexpr qk::DWORD kIconIds[kIconCount] = {kIconLarge, kIconSmall, kIconEdit};

int gInitRuns = 0;

// Each call makes a new instrument and hands the bare pointer to the caller; nothing here keeps
// it.
qk_vinst::CInstrument* MakeTable() { return new vi_gridbox::CTableInstrument; }

// The 20-pixel icon is given out first, the 40-pixel one second.
const vi_frame::TClassEntry kClasses[1] = {
    VI_FRAME_CLASS(kClassRecord, &Icons[1], &Icons[0], vi_gridbox::kClassFlags, kDescription, MakeTable),
};

// The literal 1 goes with the single element of kClasses; adding a class means changing both.
const vi_frame::TLibraryRecord kLibrary = {kLibText,
                                           qk_err::High(kLibText),
                                           &Icons[1],
                                           &Icons[0],
                                           kClasses,
                                           1,
                                           vi_frame::TUnknownIndex::Untouched,
                                           vi_frame::TUnknownName::Untouched,
                                           0,
                                           nullptr,
                                           nullptr};

}  // namespace

vgr::TIcon Icons[kIconCount] = {};

void LoadIcons() {
  // Empties the slots first, so that a repeated load does not write over icons still held.
  vi_frame::ClearIcons(Icons, kIconCount);
  // The address of Icons lies inside this plug-in, so the lookup yields the plug-in's own module,
  // where the resources are embedded, and not the host program's.
  vi_frame::ResourceIcons(w32::ModuleOfAddress(Icons), kIconIds, Icons, kIconCount);
}

void ReleaseIcons() { vi_frame::ClearIcons(Icons, kIconCount); }

void Init_() {
  // gInitRuns carries the state between calls; from the second call on, the function returns here.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
}

}  // namespace vi_gridbox_

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_gridbox_::kLibrary; }
