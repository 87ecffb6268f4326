// The texts of the table's structural dialogs (dlg_struct_texts.h).
#include "dv_grid/dlg_struct_texts.h"

#include "qk/cp1250.h"

using namespace qk::literals;

namespace dv_grid_ {

// Texts with accented letters carry the _cz suffix from qk/cp1250.h. Plain ASCII texts such as
// _ShowCols do without it, since ASCII bytes are the same in code page 1250 and UTF-8. A text that
// gains an accented letter needs the suffix as well.
const char* const _ColWidth = "Šířka sloupce"_cz;
const char* const _HideCols = "Skrýt sloupce"_cz;
const char* const _ShowCols = "Zobrazit sloupce";
const char* const _RowDepth = "Výška řádku"_cz;
const char* const _HideRows = "Skrýt řádky"_cz;
const char* const _ShowRows = "Zobrazit řádky"_cz;
// The blank after the colon belongs to both labels.
const char* const _From = "Od: ";
const char* const _To = "Do: ";
const char* const _Width = "Šířka"_cz;
const char* const _Depth = "Výška"_cz;

const char* const _InsertColumnTitle = "Vložení sloupce"_cz;
const char* const _InsertLineTitle = "Vložení řádku"_cz;
const char* const _DeleteColumnTitle = "Smazání sloupce"_cz;
const char* const _DeleteLineTitle = "Smazání řádku"_cz;
// These four repeat the titles above word for word but are separate constants, so a new wording
// has to be made in both places.
const char* const _InsertColumnR = "Vložení sloupce"_cz;
const char* const _InsertLineR = "Vložení řádku"_cz;
const char* const _DeleteColumnR = "Smazání sloupce"_cz;
const char* const _DeleteLineR = "Smazání řádku"_cz;
const char* const _ShiftRow = "Posun řádku"_cz;
const char* const _ShiftCol = "Posun sloupce";
const char* const _Column = "Sloupec";
const char* const _Line = "Řádek"_cz;
const char* const _Count = "Počet"_cz;
const char* const _ClearBox = " Smazat";
const char* const _CopyBox = "Vložit"_cz;
const char* const _ClearAll = "Všechno"_cz;
const char* const _ClearValue = "Pouze hodnotu";
const char* const _ItemSize = "Velikost buněk"_cz;
const char* const _CopyValue = "Hodnoty";
const char* const _CopyFormat = "Atributy";

const char* const _GoToTitle = "Jdi na";
const char* const _GoToItem = "Cílová buňka"_cz;
const char* const _MarkBlockTitle = "Označit blok"_cz;
const char* const _AppendBlock = "Přidat blok"_cz;

const char* const _ReplaceTitle = "Nahrazení"_cz;
const char* const _FindTitle = "Nalezení"_cz;
const char* const _FindText = "Nalézt řetězec"_cz;
const char* const _Replace = "Nahradit";
const char* const _FindOptions = "Volby";
// The label reads "ignore case", so a ticked box tells the user that capitals and small letters
// count as equal. Code that reads the box has to go by this sense, not by the name.
const char* const _CaseSens = "Ignorovat velikost";
const char* const _FindData = "Data";
const char* const _FindFormula = "Vzorce";
const char* const _PromptOnRep = "S dotazem";
const char* const _ReplaceAll = "Nahradit vše"_cz;
const char* const _FindScope = "Rozsah";
const char* const _FromCrsr = "Od aktivní pozice"_cz;
const char* const _SelText = "Vybraná oblast"_cz;
const char* const _Global = "Celá tabulka"_cz;
const char* const _FindDirection = "Směr"_cz;
const char* const _Forward = "Dopředu"_cz;
const char* const _Backward = "Dozadu";

const char* const _SeriesBoxTitle = "Posloupnosti";
const char* const _RowSB = "Řádek"_cz;
const char* const _ColSB = "Sloupec";
const char* const _Direction = "Směr"_cz;
// Both directions are masculine to agree with the word in _Direction, while the kinds of series
// below are feminine to agree with the word in _Typ. Changing either noun means changing the
// adjectives too.
const char* const _PDirection = "Kladný"_cz;
const char* const _MDirection = "Záporný"_cz;
const char* const _Typ = "Posloupnost";
const char* const _Aritmetic = "Aritmetická"_cz;
const char* const _Geometric = "Geometrická"_cz;
const char* const _DateSerie = "Datumová"_cz;
const char* const _TimeSerie = "Časová"_cz;
// Reads as "copy" and stands among the kinds of series.
const char* const _AutoFill = "Kopie";
const char* const _DateStep = "Datumový krok"_cz;
const char* const _Day = "Den";
const char* const _Month = "Měsíc"_cz;
const char* const _Year = "Rok";
const char* const _Week = "Týden"_cz;
const char* const _TimeStep = "Časový krok"_cz;
const char* const _Hour = "Hodina";
const char* const _Minute = "Minuta";
const char* const _Second = "Vteřina"_cz;
const char* const _Step = "Krok";
const char* const _EndValue = "Konečná hodnota"_cz;

const char* const _PrintPageSetup = "Nastavení tiskové stránky"_cz;
const char* const _Header = "Hlavička"_cz;
const char* const _Footer = "Patička"_cz;
const char* const _PrintTitle = "Tisk";
const char* const _FontButton = "Font...";
// This one does speak of a printed page (strana).
const char* const _FirstPageNum = "Číslo první strany"_cz;
const char* const _PrintGrid = "Tisknout mřížku"_cz;
const char* const _AllDocument = "Celý dokument"_cz;
// From here to _LastPage the texts speak of layers (vrstva), although the names say page.
const char* const _ActPage = "Aktuální vrstva"_cz;
const char* const _FromPageToPage = "Od vrstvy po vrstvu";
const char* const _FirstPage = "První vrstva:"_cz;
const char* const _LastPage = "Poslední vrstva:"_cz;
const char* const _PrintOptions = "Hlavička a patička..."_cz;
const char* const _Print = "Tisk";

const char* const _SortTitle = "Řadit"_cz;
const char* const _Sorting = "Seřadit"_cz;
// CSortBox adds _Rows before _Cols and _Ascending before _Descending, and reads the first button
// of each pair as rows and as ascending. Exchanging the texts of a pair here would make the box do
// the reverse of what it says.
const char* const _Rows = "Řádky"_cz;
const char* const _Cols = "Sloupce";
// The three key texts title the order groups, each of which also frames the edit field of its key.
const char* const _FirstKey = "1. klíč"_cz;
const char* const _SecondKey = "2. klíč"_cz;
const char* const _ThirdKey = "3. klíč"_cz;
const char* const _Ascending = "Vzestupně"_cz;
const char* const _Descending = "Sestupně"_cz;
// Shown by CSortBox::Accept with the rejected text on the line below, so it need not name the key
// itself.
const char* const _KeyError = "Nesprávně zadaný klíč!"_cz;

// DataView stays untranslated in both titles.
const char* const _MoveLayerTitle = "Přesun DataView"_cz;
const char* const _CopyLayerTitle = "Kopie DataView";
const char* const _Layer = "Vrstva";

}  // namespace dv_grid_
