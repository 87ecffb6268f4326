// The table's text module dv_grid_: the weekday and month names of the
// number formats, the words of logical values and the formula engine's
// messages (CP1250).
//
// The tables are made when the library loads and never change: read them
// from any thread.
#pragma once

#include <cstdint>

namespace dv_grid_ {

// A text of at most 11 characters and its terminator.
using TStr11_ = char[12];
// Twelve name slots (weekdays use the first seven).
struct TPeriod {
  TStr11_ Names[12];
};
inline constexpr std::uint32_t kDayCount = 7;
inline constexpr std::uint32_t kMonthCount = 12;

// "Pondělí" ... "Neděle" (Monday first), slots 7 to 11 empty.
inline constexpr std::uint32_t kSeasonCount = 4;

extern const TPeriod _Days;
extern const TPeriod _Days2;
extern const TPeriod _Seasons;
extern const TPeriod _FillSeason;
extern const TPeriod _FillDay;
// "Po" ... "Ne".
extern const TPeriod _FillDay2;
// "Leden" ... "Prosinec".
extern const TPeriod _FillMonth;
// "LEDEN" ... "PROSINEC", capitals without diacritics.
extern const TPeriod _Months;

// The words of the built-in logical formats 0 to 3 (TRUE / FALSE, ANO / NE,
// A / N, 1 / 0), 80 characters and a terminator an entry.
inline constexpr std::uint32_t kLogicalFormats = 4;
extern const char CTLogical[kLogicalFormats][81];
extern const char CFLogical[kLogicalFormats][81];

// The formula engine's messages and error values.
extern const char* const _Type_mismatch;  // "Konflikt typů"
extern const char* const _Expected_real_type;  // "Kolize typů, očekáván real"
extern const char* const _Expected_boolean_type;  // "Kolize typů, očekáván boolean"
extern const char* const _Expected_string_type;  // "Kolize typů, očekáván string"
extern const char* const _Syntax_error_in_expression;  // "Syntaktická chyba ve výrazu"
extern const char* const _Wrong_number;  // "Špatné číslo"
extern const char* const _Expected_LParenthesis;  // "Očekávána ("
extern const char* const _Expected_RParenthesis;  // "Očekávána )"
extern const char* const _Expected_comma;  // "Očekávána ,"
extern const char* const _Expected_LSquareBracket;  // "Očekávána ["
extern const char* const _Expected_RSquareBracket;  // "Očekávána ]"
extern const char* const _Missing_lpar;  // "Chybí ("
extern const char* const _Missing_rpar;  // "Chybí )"
extern const char* const _Missing_comma;  // "Chybí ,"
extern const char* const _Missing_operator;  // "Chybí operátor"
extern const char* const _Wrong_argument;  // "Špatný argument"
extern const char* const _Unknown_identifier;  // "Neznámý identifikátor"
extern const char* const _Identifier_redefined;  // "Identifikátor je redefinován"
extern const char* const _Invalid_type;  // "Chybný typ"
extern const char* const _Invalid_indexes;  // "Neplatné indexy"
extern const char* const _Array_too_long;  // "Příliš dlouhé pole"
extern const char* const _Atomium_out_of_space;  // "V atomiu již není místo"
extern const char* const _Warning;  // "Upozornění"
// The layer bar's and the layer box's name check (dlg_layerbar.cpp).
extern const char* const _LayerName;     // "Jméno vrstvy"
extern const char* const _BadLayerName;  // "V názvu vrstvy použity nepovolené znaky!"
extern const char* const _LayerExists;   // "Jméno vrstvy již existuje!"
extern const char* const _Undo_too_much_data;  // "Příliš mnoho dat!"
extern const char* const _Undo_cannot_write;  // "Nelze zapsat do Undo bufferu."
extern const char* const _Undo_emptied;  // "Buffer bude vyprázdněn."
extern const char* const _ErrorNA;  // "#NA"
extern const char* const _ErrorValue;  // "#VALUE"
extern const char* const _ErrorRef;  // "#REF"
extern const char* const _ErrorDiv;  // "#DIV"
extern const char* const _ErrorNum;  // "#NUM"
extern const char* const _ErrorAddr;  // "#ADDR"
extern const char* const _ErrorExpr;  // "#ERROR"
// The error texts of cells holding an error value of their own, codes 0 to 15.
inline constexpr std::uint32_t kErrorTexts = 16;
extern const char CError[kErrorTexts][12];

// "Sheetwright": the window title and the registry's name of the DataView.
extern const char* const _WinTitle;
// "Tabulka Sheetwright": the native file format.
extern const char* const _FileTBW;
// " (jen pro čtení)": the title's read-only note.
extern const char* const _FileReadOnlyT;
// The table file and its passwords: "Nesouhlasí kontrolní součet - soubor
// byl poškozen.", the prompts "Heslo pro otevření" and "Heslo pro úpravy",
// the warning "Zadané heslo není správné." / "Ověřte zda jste správně
// použili malá a velká písmena.", the boxes' "Heslo:", "Potvrdit heslo:",
// "Jen pro čtení" and "Heslo pro otevření není shodné s potvrzením.".
extern const char* const _FileDamaged;
extern const char* const _OpenPsswT;
extern const char* const _EditPsswT;
extern const char* const _WrongPssw1;
extern const char* const _WrongPssw2;
extern const char* const _PsswLabel;
extern const char* const _PsswConfirm;
extern const char* const _ReadOnlyButton;
extern const char* const _OpenNotConfirmed;
// Opening and saving files: "Soubor nenalezen.", "Nepodporovaný formát.",
// "Soubor nelze otevřít.", "Nenalezen soubor grid_io.dll.", "Nelze uložit
// soubor v požadovaném formátu.".
extern const char* const _FileNotFound;
extern const char* const _UnsupportedFormat;
extern const char* const _FileOpenError;
extern const char* const _DLLNotFound;
extern const char* const _NotExport;
// The lock boxes: their titles, labels, warning lines and messages.
extern const char* const _LockFileT;
extern const char* const _LockLayerT;
extern const char* const _UnlockLayerT;
extern const char* const _OpenPsswL;
extern const char* const _OpenConfirmL;
extern const char* const _EncryptL;
extern const char* const _EditPsswL;
extern const char* const _EditConfirmL;
extern const char* const _LockWarning[4];
extern const char* const _EditNotConfirmed;
extern const char* const _NoOpenPssw;
// The three messages of CellExist.
extern const char* const _BadLayer;
extern const char* const _BadRow;
extern const char* const _BadCol;
// The question (under _Warning) before all layers are cleared: "Tato
// funkce vede k neobnovitelné ztrátě dat!", "Přejete si pokračovat?".
extern const char* const _DeleteLayer1;
extern const char* const _Continue;
// The pick menu's pop-up "Nastavení" and its items "Barvy a vzor...",
// "Rastr..." and "Hlavička a patička...".
extern const char* const _Setup;
extern const char* const _TableColors;
extern const char* const _GridDialog;
extern const char* const _HeaderFooter;

// The refusals of RO: "Buňka chráněna proti zápisu!", "V bloku jsou buňky
// chráněné proti zápisu!", "Soubor je otevřen jen pro čtení.", "Vrstva
// chráněna proti zápisu!".
extern const char* const _CellIsReadOnly;
extern const char* const _ReadOnly2;
extern const char* const _ReadOnly3;
extern const char* const _ReadOnly4;
// The question (under _Warning) before a save over a file whose opening
// left data out, the left-out line between: "Soubor byl otevřen
// neúplně, uložením o vynechaná data přijde!", "Přesto uložit?".
extern const char* const _CutFileLoses;
// Why a file is read-only, below _ReadOnly3: "Tabulka je zamčena a byla
// otevřena bez hesla.", "Tabulky jsou v nastavení určeny jen pro čtení.".
extern const char* const _ReadOnlyLocked;
extern const char* const _ReadOnlySetting;
extern const char* const _SaveAnyway;
// The edit line: the warning of a locked cell ("Zamknout", under
// _Warning) and the mark between the rows and columns of an area ("Řx").
extern const char* const _ReadOnly;
extern const char* const _Rx;
// The about box: "O aplikaci", "Tabulkový kalkulátor pro Quorvik Lab",
// "verze 4.00" and the prefix of the library's file version ("build ").
extern const char* const _About_Title;
extern const char* const _About_Product;
extern const char* const _About_Version;
extern const char* const _Build;
// Entering formulas: "Ukončit editaci záznamu?", and for an array over
// another one "Matice zasahuje do jiné!" / "Zapsat výraz?"; a fill over
// part of an array: "Nelze změnit část pole!".
extern const char* const _EndEditing;
// A refused formula's reason when it holds a text in double quotes, and
// the word before the place of a refusal ("znak 10").
extern const char* const _QuotedText;
extern const char* const _AtCharacter;
extern const char* const _MatrixOverlap;
extern const char* const _WriteExpression;
extern const char* const _DoNotChangeArea;
// The status bar's statistic prefixes: "Součet = ", "Průměr = ", "Maximum
// = ", "Minimum = ", "Počet čísel = ".
extern const char* const _SumPrefix;
extern const char* const _AvgPrefix;
extern const char* const _MaxPrefix;
extern const char* const _MinPrefix;
extern const char* const _CountPrefix;

// The names the table and the graph register their clipboard formats
// under.
extern const char* const idTableClipboard;  // "Sheetwright for Windows 32"
extern const char* const idGraphClipboard;  // "Graph DataView for Windows 32"

// The boxes of frames that do not load.
extern const char* const _dvOpenError;  // "Sheetwright - chyba při otevření souboru"
extern const char* const _dv;           // "DataView "
extern const char* const _Frame_not_found;  // "nebylo nalezeno"
extern const char* const _dvReadError;  // "Nelze načíst obsah DataView"

// The menu bar and the tool box of a table in its own window.
extern const char* const _SaveWithLock;  // "Uložit se zámkem..."
extern const char* const _SelectPrintArea;  // "Označit tiskovou oblast"
extern const char* const _DeletePrintArea;  // "Zrušit tiskovou oblast"
extern const char* const _Undo;  // "Obnovit"
extern const char* const _Redo;  // "Zpět"
extern const char* const _MarkBlock;  // "Označit blok..."
extern const char* const _InsertLine;  // "Vložení řádku..."
extern const char* const _InsertColumn;  // "Vložení sloupce..."
extern const char* const _DeleteLine;  // "Smazání řádku..."
extern const char* const _DeleteColumn;  // "Smazání sloupce..."
extern const char* const _GoTo;  // "Jdi na ..."
extern const char* const _Find;  // "Nalézt..."
extern const char* const _FindReplace;  // "Nalézt a nahradit..."
extern const char* const _EditItem;  // "Editace položky"
extern const char* const _Format;  // "Formát"
extern const char* const _StyleMenu;  // "Nastavení stylu..."
extern const char* const _CellFormatMenu;  // "Nastavení buněk..."
extern const char* const _Col;  // "Sloupec"
extern const char* const _WidthCol;  // "Šířka sloupce..."
extern const char* const _Hide;  // "Skrýt..."
extern const char* const _Show;  // "Zobrazit..."
extern const char* const _Row;  // "Řádek"
extern const char* const _DepthRow;  // "Výška řádku..."
extern const char* const _Data;  // "Data"
extern const char* const _Constants;  // "Konstanty..."
extern const char* const _Macro;  // "Makra..."
extern const char* const _Sort;  // "Řadit..."
// A command that takes one marked area only, under _Warning.
extern const char* const _MultipleSelectErr1;  // "Tento příkaz nelze použít pro více výběrů."
extern const char* const _MultipleSelectErr2;  // "Vyberte jedinou oblast a příkaz opakujte."
// Find and replace: the question under _WinTitle (with its blanks), and
// the report of a search without a hit.
extern const char* const _ReplaceText;   // "        Nahradit text ?        "
extern const char* const _TextNotFound;  // "Hledaný řetězec nebyl nalezen"
extern const char* const _SeriesBox;  // "Posloupnosti..."
extern const char* const _LayerMenu;  // "Nastavení vrstev..."
extern const char* const _ClearAllLayers;  // "Smazat všechny vrstvy"
extern const char* const _Recalculate;  // "Přepočet"
extern const char* const _Lock;  // "Zamknout titulky..."
extern const char* const _LockLayerM;  // "Zamknout vrstvu..."
extern const char* const _UnLockLayerM;  // "Odemknout vrstvu..."
extern const char* const _PageBreaks;  // "Automatické konce stránek"
extern const char* const _SetPageBreak;  // "Vložit konec stránky"
extern const char* const _RemovePageBreak;  // "Zrušit konec stránky"
extern const char* const _RemoveAllPageBreaks;  // "Zrušit všechny konce stran"
extern const char* const _Properties;  // "Vlastnosti..."
extern const char* const _Insert;  // "Vložit"
extern const char* const _Date;  // "Datum"
extern const char* const _Time;  // "Čas"
extern const char* const _Picture;  // "Obrázek"
extern const char* const _Graph;  // "Graf"
extern const char* const _DataView;  // "DataView"
extern const char* const _GraphFrames;  // "Rámce"
extern const char* const _FrameBottom;  // "Na dno"
extern const char* const _FrameTop;  // "Na povrch"
extern const char* const _FrameDown;  // "O rámec dolů"
extern const char* const _FrameUp;  // "O rámec nahoru"
extern const char* const _FrameDelete;  // "Smazat rámec"
extern const char* const _FrameMove;  // "Přesun DataView..."
extern const char* const _FrameCopy;  // "Kopie DataView..."
extern const char* const _BorderItem;  // "Rámeček..."
extern const char* const _FrameProperties;  // "Vlastnosti rámce..."
// The question before a selected frame is deleted.
extern const char* const _ReallyDeleteDataView;  // "Skutečně smazat DataView?"
extern const char* const _ReallyDeleteGraph;  // "Skutečně zrušit graf?"
extern const char* const _Help;  // "Nápověda"
extern const char* const _Contents;  // "Obsah"
extern const char* const _Register;  // "Rejstřík"
extern const char* const _AboutFile;  // "O souboru"
extern const char* const _About;  // "O produktu"
extern const char* const _Sum;  // "Součet"
extern const char* const _Average;  // "Průměr"
extern const char* const _MakeTable;  // "Vytvořit tabulku"
extern const char* const _FrameBorder;  // "Orámovat vybranou část"
extern const char* const _Bold;  // "Tučný text"
extern const char* const _Italic;  // "Skloněný text"
extern const char* const _Underline;  // "Podtržený text"
extern const char* const _Strike;  // "Přeškrtnutý text"
extern const char* const _UpperFont;  // "Zvětšení fontu"
extern const char* const _LowerFont;  // "Zmenšení fontu"
extern const char* const _Left;  // "Doleva"
extern const char* const _Right;  // "Doprava"
extern const char* const _Center;  // "Na střed"
extern const char* const _MultiLine;  // "Více řádků"

// A DataView the registry could not make (under _Warning, after its type
// id): "Chyba při inicializaci DataView!".
extern const char* const _DataViewInitError;

// Run-once module initialiser: the first call starts vgr.
void Init_();

}  // namespace dv_grid_
