// The texts of the table's structural dialogs (module dv_grid_, CP1250):
// sizes, insert and delete, clear and paste, go-to and mark-block, find and
// replace, series, print, sort and the move of an embedded DataView.
//
// Made when the library loads and never changed: read them from any thread.
#pragma once

namespace dv_grid_ {

// Column width, row height, hide and show.
extern const char* const _ColWidth;   // "Šířka sloupce"
extern const char* const _HideCols;   // "Skrýt sloupce"
extern const char* const _ShowCols;   // "Zobrazit sloupce"
extern const char* const _RowDepth;   // "Výška řádku"
extern const char* const _HideRows;   // "Skrýt řádky"
extern const char* const _ShowRows;   // "Zobrazit řádky"
extern const char* const _From;       // "Od: "
extern const char* const _To;         // "Do: "
extern const char* const _Width;      // "Šířka"
extern const char* const _Depth;      // "Výška"

// Insert, delete, clear and paste special.
extern const char* const _InsertColumnTitle;  // "Vložení sloupce"
extern const char* const _InsertLineTitle;    // "Vložení řádku"
extern const char* const _DeleteColumnTitle;  // "Smazání sloupce"
extern const char* const _DeleteLineTitle;    // "Smazání řádku"
// The first radio button of the boxes, the same words as the titles.
extern const char* const _InsertColumnR;      // "Vložení sloupce"
extern const char* const _InsertLineR;        // "Vložení řádku"
extern const char* const _DeleteColumnR;      // "Smazání sloupce"
extern const char* const _DeleteLineR;        // "Smazání řádku"
extern const char* const _ShiftRow;           // "Posun řádku"
extern const char* const _ShiftCol;           // "Posun sloupce"
extern const char* const _Column;             // "Sloupec"
extern const char* const _Line;               // "Řádek"
extern const char* const _Count;              // "Počet"
extern const char* const _ClearBox;           // " Smazat"
extern const char* const _CopyBox;            // "Vložit"
extern const char* const _ClearAll;           // "Všechno"
extern const char* const _ClearValue;         // "Pouze hodnotu"
extern const char* const _ItemSize;           // "Velikost buněk"
extern const char* const _CopyValue;          // "Hodnoty"
extern const char* const _CopyFormat;         // "Atributy"

// Go to and mark block.
extern const char* const _GoToTitle;       // "Jdi na"
extern const char* const _GoToItem;        // "Cílová buňka"
extern const char* const _MarkBlockTitle;  // "Označit blok"
extern const char* const _AppendBlock;     // "Přidat blok"

// Find and replace.
extern const char* const _ReplaceTitle;   // "Nahrazení"
extern const char* const _FindTitle;      // "Nalezení"
extern const char* const _FindText;       // "Nalézt řetězec"
extern const char* const _Replace;        // "Nahradit"
extern const char* const _FindOptions;    // "Volby"
extern const char* const _CaseSens;       // "Ignorovat velikost"
extern const char* const _FindData;       // "Data"
extern const char* const _FindFormula;    // "Vzorce"
extern const char* const _PromptOnRep;    // "S dotazem"
extern const char* const _ReplaceAll;     // "Nahradit vše"
extern const char* const _FindScope;      // "Rozsah"
extern const char* const _FromCrsr;       // "Od aktivní pozice"
extern const char* const _SelText;        // "Vybraná oblast"
extern const char* const _Global;         // "Celá tabulka"
extern const char* const _FindDirection;  // "Směr"
extern const char* const _Forward;        // "Dopředu"
extern const char* const _Backward;       // "Dozadu"

// Series.
extern const char* const _SeriesBoxTitle;  // "Posloupnosti"
extern const char* const _RowSB;           // "Řádek"
extern const char* const _ColSB;           // "Sloupec"
extern const char* const _Direction;       // "Směr"
extern const char* const _PDirection;      // "Kladný"
extern const char* const _MDirection;      // "Záporný"
extern const char* const _Typ;             // "Posloupnost"
extern const char* const _Aritmetic;       // "Aritmetická"
extern const char* const _Geometric;       // "Geometrická"
extern const char* const _DateSerie;       // "Datumová"
extern const char* const _TimeSerie;       // "Časová"
extern const char* const _AutoFill;        // "Kopie"
extern const char* const _DateStep;        // "Datumový krok"
extern const char* const _Day;             // "Den"
extern const char* const _Month;           // "Měsíc"
extern const char* const _Year;            // "Rok"
extern const char* const _Week;            // "Týden"
extern const char* const _TimeStep;        // "Časový krok"
extern const char* const _Hour;            // "Hodina"
extern const char* const _Minute;          // "Minuta"
extern const char* const _Second;          // "Vteřina"
extern const char* const _Step;            // "Krok"
extern const char* const _EndValue;        // "Konečná hodnota"

// Print.
extern const char* const _PrintPageSetup;  // "Nastavení tiskové stránky"
extern const char* const _Header;          // "Hlavička"
extern const char* const _Footer;          // "Patička"
extern const char* const _PrintTitle;      // "Tisk"
extern const char* const _FontButton;      // "Font..."
extern const char* const _FirstPageNum;    // "Číslo první strany"
extern const char* const _PrintGrid;       // "Tisknout mřížku"
extern const char* const _AllDocument;     // "Celý dokument"
extern const char* const _ActPage;         // "Aktuální vrstva"
extern const char* const _FromPageToPage;  // "Od vrstvy po vrstvu"
extern const char* const _FirstPage;       // "První vrstva:"
extern const char* const _LastPage;        // "Poslední vrstva:"
extern const char* const _PrintOptions;    // "Hlavička a patička..."
extern const char* const _Print;           // "Tisk"

// Sort.
extern const char* const _SortTitle;   // "Řadit"
extern const char* const _Sorting;     // "Seřadit"
extern const char* const _Rows;        // "Řádky"
extern const char* const _Cols;        // "Sloupce"
extern const char* const _FirstKey;    // "1. klíč"
extern const char* const _SecondKey;   // "2. klíč"
extern const char* const _ThirdKey;    // "3. klíč"
extern const char* const _Ascending;   // "Vzestupně"
extern const char* const _Descending;  // "Sestupně"
extern const char* const _KeyError;    // "Nesprávně zadaný klíč!"

// Move and copy of an embedded DataView.
extern const char* const _MoveLayerTitle;  // "Přesun DataView"
extern const char* const _CopyLayerTitle;  // "Kopie DataView"
extern const char* const _Layer;           // "Vrstva"

}  // namespace dv_grid_
