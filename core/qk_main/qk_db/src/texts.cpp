// The history database's own texts.
#include "qk_db/texts.h"

#include "qk/cp1250.h"

namespace qk_db_ {

// Holds the Czech user messages as constant pointers to literals passed through the _cz suffix.
// Some are whole sentences, others are pieces to be joined with a number, a name or a statement,
// so their leading and trailing spaces and punctuation belong to the text. Constants at namespace
// scope are local to their file by default, so other files can reach them only through extern
// declarations in the header.
const char* const _Compacting_database = "Komprimace databáze"_cz;
const char* const _Operation_may_take_minutes = "Tato operace může trvat i několik minut"_cz;
const char* const _Unsuitable_database = "Nevyhovující databáze pro Quorvik Lab"_cz;
const char* const _Database_error = "Chyba databáze"_cz;
const char* const _Write_error = "Chyba při zápisu do databáze: "_cz;
// The limit goes between head and tail: 250 gives "maximálně 250 položek." The plural form fits
// numbers from five up.
const char* const _Too_many_elements_head =
    "Zvolená databáze umožňuje archivovat do jedné tabulky maximálně "_cz;
const char* const _Too_many_elements_tail = " položek. Definujte další archivní sekci."_cz;
const char* const _Data_element = "Datový element: "_cz;
const char* const _Column_name_too_long = "Příliš dlouhé jméno položky databáze."_cz;
const char* const _Duplicate_column_name = "Duplicitní jméno položky tabulky databáze: "_cz;
const char* const _Invalid_table_name = "Nepřípustné jméno tabulky databáze: "_cz;
const char* const _Invalid_column_name = "Nepřípustné jméno položky databáze: "_cz;
const char* const _Type_cannot_be_stored = "Typ datového elementu nelze uložit do databáze."_cz;
// Starts in lower case, as the continuation of a sentence, and ends ready for the table name. One
// of the next two pieces can follow with a file name, then the statement.
const char* const _Refused_by_table = "databáze odmítla příkaz do tabulky "_cz;
const char* const _Refused_kept_in = ", odmítnuté příkazy tabulky se ukládají do souboru "_cz;
const char* const _Refused_not_kept = ", příkaz nelze uložit do souboru "_cz;
const char* const _Refused_statement = "; příkaz: "_cz;
const char* const _Statements_dropped =
    "Soubor neprovedených příkazů databáze obsahoval nepřípustné řádky, které nebyly provedeny: "_cz;
const char* const _Alarm_structure_unsuitable =
    "Struktura existující tabulky nevyhovuje pro datovou sekci alarm"_cz;
const char* const _Cannot_convert_without_loss =
    "Chyba databáze: Nelze konvertovat databázovou tabulku bez ztráty dat!"_cz;
const char* const _Continue_starting = "Chcete pokračovat ve spouštění aplikace?"_cz;
const char* const _Data_section = "Datová sekce: "_cz;
const char* const _All_data_deleted = "Všechna data v tabulce budou smazána!"_cz;
const char* const _Cannot_drop_table = "Nelze odstranit tabulku "_cz;
const char* const _Converting_data = "Konverze databázových dat"_cz;
const char* const _Converting_table = "Konverze struktury a převod dat tabulky "_cz;
// Unlike the joined pieces, this one carries its table name as the placeholder %1, which must
// survive any rewording.
const char* const _Table_converted = "Tabulka %1 byla úspěšně převedena do nového formátu!"_cz;
const char* const _Conversion_failed = "Chyba při konverzi struktury a převodu dat tabulky "_cz;
const char* const _Data_kept_in_table = "Data tabulky zůstala v tabulce "_cz;

void Init_() {}

} // namespace qk_db_
