// The texts of the dBase table engine (vi_arxb_/texts.h).
#include "vi_arxb_/texts.h"

#include "qk_err/record.h"
#include "vi_frame/frame.h"

namespace vi_arxb_ {

// Defines the message arrays that the header declares by reference with fixed bounds, plus a
// guarded initialiser with nothing to set up. A bound counts one byte per character and the
// terminator: "Chybný soubor" has 13 characters and is declared as [14]. A text whose length
// changes therefore needs its bound in the header changed too.
QK_RECORD(_Sorting, "Právě probíhá řazení databáze");
QK_RECORD(_BadFieldName, "Chybné jméno položky");
QK_RECORD(_BadFieldChar, "Nepřípustný znak v názvu položky");
QK_RECORD(_UnknownFieldType, "Neznámý typ položky");
QK_RECORD(_NoFields, "Žádná položka není nadefinována");
QK_RECORD(_UnknownField, "Neznámé jméno položky");
QK_RECORD(_NoRecord, "Žádný záznam neexistuje");
QK_RECORD(_NoPrevRecord, "Nelze nastavit předchozí záznam");
QK_RECORD(_NoNextRecord, "Nelze nastavit následující záznam");
QK_RECORD(_BadRecordNumber, "Neplatné číslo záznamu");
QK_RECORD(_NotFound, "Záznam nebyl nalezen");
QK_RECORD(_TooManyToAdd, "Nelze přidat záznam - příliš mnoho záznamů");
QK_RECORD(_NoMemoryToAdd, "Nelze přidat záznam - chyba při alokaci paměti");
QK_RECORD(_NoMemoryToDelete, "Nelze smazat záznam - chyba při alokaci paměti");
QK_RECORD(_CannotOpen, "Nelze otevřít soubor");
QK_RECORD(_BadFile, "Chybný soubor");
QK_RECORD(_TooManyInFile, "Příliš mnoho záznamů v souboru");
QK_RECORD(_NoMemory, "Chyba při alokaci paměti");
QK_RECORD(_CannotCreate, "Nelze založit soubor");
QK_RECORD(_NoSortKey, "Není definován klíč pro řazení");
QK_RECORD(_BadSortDirection, "Neplatný znak v definici směru řazení");

namespace {

int gInitRuns = 0;

}  // namespace

// The guard's answer is dropped because no other initialiser has to run after it.
void Init_() { (void)vi_frame::FirstRun(gInitRuns); }

}  // namespace vi_arxb_
