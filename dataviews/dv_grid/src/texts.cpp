// The name tables, logical words and view texts of the text module dv_grid_.
#include "dv_grid/texts.h"

#include <cstring>
#include <initializer_list>

#include "qk/cp1250.h"
#include "views/vgr.h"

namespace dv_grid_ {

namespace {

// Holds the fixed wording of the table engine and its view: period names, logical words, error
// codes, messages and menu texts, together with the start of the graphics module. MakePeriod
// builds the period tables while the program's static objects are being initialised, and the rest
// are plain constants that other sources read by name, as CreateTitle and Sort do. Tables are read
// by position, so the order of their entries is part of their meaning. Init_ keeps a count so that
// repeated calls start the graphics module once.
TPeriod MakePeriod(std::initializer_list<const char*> names) {
  TPeriod p{};
  std::uint32_t i = 0;
  // At most one byte less than an entry is copied into zeroed storage, so a name that is too long
  // is cut but still terminated. Nothing checks the number of names: a list must not be longer
  // than the Names array.
  for (const char* n : names) std::strncpy(p.Names[i++], n, sizeof p.Names[0] - 1);
  return p;
}

// Counts the calls of Init_, not the modules started; only the change from 0 to 1 has an effect.
std::uint32_t initCount = 0;

}  // namespace

// The week starts with Monday at index 0, unlike tm_wday of the C library, where 0 is Sunday. The
// entries after the seventh stay empty strings. This table and its neighbours are filled by a
// function at program start, so a static object in another source must not rely on them in its own
// constructor.
const TPeriod _FillDay = MakePeriod({"Pondělí"_cz, "Úterý"_cz, "Středa"_cz, "Čtvrtek"_cz, "Pátek"_cz,
                                     "Sobota"_cz, "Neděle"_cz});
// The same days at the same indexes as _FillDay, but in capitals without accents: index 2 is
// "STREDA" here and "Středa" there. A change of order in one table has to be made in the other.
const TPeriod _Days = MakePeriod({"PONDELI", "UTERY", "STREDA", "CTVRTEK", "PATEK", "SOBOTA", "NEDELE"});
const TPeriod _Days2 = MakePeriod({"PO", "UT", "ST", "CT", "PA", "SO", "NE"});
// Spring comes first, so winter is index 3; _FillSeason follows the same order with the accented
// spelling.
const TPeriod _Seasons = MakePeriod({"JARO", "LETO", "PODZIM", "ZIMA"});
const TPeriod _FillSeason = MakePeriod({"Jaro"_cz, "Léto"_cz, "Podzim"_cz, "Zima"_cz});
const TPeriod _FillDay2 = MakePeriod({"Po"_cz, "Út"_cz, "St"_cz, "Čt"_cz, "Pá"_cz, "So"_cz, "Ne"_cz});
// January is index 0, as in tm_mon of the C library. Červen and Červenec, at 5 and 6, share their
// first six letters, so a comparison by a short prefix cannot tell June from July.
const TPeriod _FillMonth =
    MakePeriod({"Leden"_cz, "Únor"_cz, "Březen"_cz, "Duben"_cz, "Květen"_cz, "Červen"_cz, "Červenec"_cz,
                "Srpen"_cz, "Září"_cz, "Říjen"_cz, "Listopad"_cz, "Prosinec"_cz});
// Has to stay parallel to _FillMonth: index 8 is "ZARI" here and "Září" there.
const TPeriod _Months = MakePeriod({"LEDEN", "UNOR", "BREZEN", "DUBEN", "KVETEN", "CERVEN", "CERVENEC", "SRPEN",
                                    "ZARI", "RIJEN", "LISTOPAD", "PROSINEC"});

// Each word pairs with the one at the same index of CFLogical: 0 gives TRUE and FALSE, 1 ANO and
// NE, 2 A and N, 3 the digits 1 and 0. A new pair needs an entry in both tables and a larger
// kLogicalFormats. An entry holds 80 bytes and its terminator.
const char CTLogical[kLogicalFormats][81] = {"TRUE", "ANO", "A", "1"};
const char CFLogical[kLogicalFormats][81] = {"FALSE", "NE", "N", "0"};

// Every text with accented letters carries the _cz suffix. Those without the suffix are pure
// ASCII, which has the same bytes in UTF-8 and in code page 1250, so adding an accent to one of
// them means adding the suffix as well.
const char* const _Type_mismatch = "Konflikt typů"_cz;
const char* const _Expected_real_type = "Kolize typů, očekáván real"_cz;
const char* const _Expected_boolean_type = "Kolize typů, očekáván boolean"_cz;
const char* const _Expected_string_type = "Kolize typů, očekáván string"_cz;
const char* const _Syntax_error_in_expression = "Syntaktická chyba ve výrazu"_cz;
const char* const _Wrong_number = "Špatné číslo"_cz;
// "Expected" and "missing" are separate messages: this one reads "Očekávána (" while _Missing_lpar
// reads "Chybí (". The feminine form agrees with the Czech words for bracket and comma.
const char* const _Expected_LParenthesis = "Očekávána ("_cz;
const char* const _Expected_RParenthesis = "Očekávána )"_cz;
const char* const _Expected_comma = "Očekávána ,"_cz;
const char* const _Expected_LSquareBracket = "Očekávána ["_cz;
const char* const _Expected_RSquareBracket = "Očekávána ]"_cz;
const char* const _Missing_lpar = "Chybí ("_cz;
const char* const _Missing_rpar = "Chybí )"_cz;
const char* const _Missing_comma = "Chybí ,"_cz;
const char* const _Missing_operator = "Chybí operátor"_cz;
const char* const _Wrong_argument = "Špatný argument"_cz;
const char* const _Unknown_identifier = "Neznámý identifikátor"_cz;
const char* const _Identifier_redefined = "Identifikátor je redefinován"_cz;
const char* const _Invalid_type = "Chybný typ"_cz;
const char* const _Invalid_indexes = "Neplatné indexy"_cz;
const char* const _Array_too_long = "Příliš dlouhé pole"_cz;
const char* const _Atomium_out_of_space = "V atomiu již není místo"_cz;
const char* const _Warning = "Upozornění"_cz;
// This and the next two are complete sentences of their own, each with its closing mark: too much
// data, the undo buffer cannot be written, the buffer will be emptied.
const char* const _Undo_too_much_data = "Příliš mnoho dat!"_cz;
const char* const _Undo_cannot_write = "Nelze zapsat do Undo bufferu."_cz;
const char* const _Undo_emptied = "Buffer bude vyprázdněn."_cz;
// The error words from here to _ErrorExpr repeat entries of CError: this one is index 3,
// _ErrorAddr is 8 and _ErrorExpr is 15. A changed spelling has to be made in both places.
const char* const _ErrorNA = "#NA";
const char* const _ErrorValue = "#VALUE";
const char* const _ErrorRef = "#REF";
const char* const _ErrorDiv = "#DIV";
const char* const _ErrorNum = "#NUM";
const char* const _ErrorAddr = "#ADDR";
const char* const _ErrorExpr = "#ERROR";
// The position is the error number: 0 is "#OK", 4 is "#VALUE", 9 is "#AREA". Indexes 10 to 14 are
// empty and keep "#ERROR" at 15, so a new word belongs in one of those gaps and must not be
// inserted before an existing one. An entry holds 11 characters and its terminator.
const char CError[kErrorTexts][12] = {"#OK", "#NAME", "#PARAMS", "#NA", "#VALUE", "#REF", "#DIV", "#NUM", "#ADDR", "#AREA", "", "", "", "", "", "#ERROR"};

// The table view's texts.
const char* const _WinTitle = "Sheetwright";
const char* const _FileTBW = "Tabulka Sheetwright";
// The leading blank matters: CreateTitle appends this straight after the file name or the layer's
// bracket.
const char* const _FileReadOnlyT = " (jen pro čtení)"_cz;
const char* const _FileDamaged = "Nesouhlasí kontrolní součet - soubor byl poškozen."_cz;
// The same words as _OpenPsswL without the colon; the two are kept apart, so a change of wording
// concerns both.
const char* const _OpenPsswT = "Heslo pro otevření"_cz;
const char* const _EditPsswT = "Heslo pro úpravy"_cz;
const char* const _WrongPssw1 = "Zadané heslo není správné."_cz;
const char* const _WrongPssw2 = "Ověřte zda jste správně použili malá a velká písmena."_cz;
const char* const _PsswLabel = "Heslo:";
const char* const _PsswConfirm = "Potvrdit heslo:";
const char* const _ReadOnlyButton = "Jen pro čtení"_cz;
const char* const _OpenNotConfirmed = "Heslo pro otevření není shodné s potvrzením."_cz;
const char* const _FileNotFound = "Soubor nenalezen.";
const char* const _UnsupportedFormat = "Nepodporovaný formát."_cz;
const char* const _FileOpenError = "Soubor nelze otevřít."_cz;
// The library's file name is written out in the text, so renaming the library means changing this
// too.
const char* const _DLLNotFound = "Nenalezen soubor grid_io.dll.";
const char* const _NotExport = "Nelze uložit soubor v požadovaném formátu."_cz;
const char* const _LockFileT = "Zamknout soubor";
const char* const _LockLayerT = "Zamknout vrstvu";
const char* const _UnlockLayerT = "Odemknout vrstvu";
const char* const _CellIsReadOnly = "Buňka chráněna proti zápisu!"_cz;
const char* const _ReadOnly2 = "V bloku jsou buňky chráněné proti zápisu!"_cz;
const char* const _ReadOnly3 = "Soubor je otevřen jen pro čtení."_cz;
const char* const _ReadOnly4 = "Vrstva chráněna proti zápisu!"_cz;
// States the loss only; the question that goes with such a warning is a text of its own,
// _SaveAnyway.
const char* const _CutFileLoses = "Soubor byl otevřen neúplně, uložením o vynechaná data přijde!"_cz;
const char* const _SaveAnyway = "Přesto uložit?"_cz;
const char* const _ReadOnlyLocked = "Tabulka je zamčena a byla otevřena bez hesla."_cz;
const char* const _ReadOnlySetting = "Tabulky jsou v nastavení určeny jen pro čtení."_cz;
// Despite the name this is the verb "lock", not a message like _ReadOnly2 to _ReadOnly4, which say
// what is protected: cells in a block, the file, the layer.
const char* const _ReadOnly = "Zamknout";
const char* const _Rx = "Řx"_cz;
const char* const _About_Title = "O aplikaci";
const char* const _About_Product = "Tabulkový kalkulátor pro Quorvik Lab"_cz;
const char* const _About_Version = "verze 4.00";
const char* const _Build = "build ";
const char* const _EndEditing = "Ukončit editaci záznamu?"_cz;
const char* const _QuotedText = "Text se ve vzorci píše mezi apostrofy"_cz;
const char* const _AtCharacter = "znak"_cz;
const char* const _MatrixOverlap = "Matice zasahuje do jiné!"_cz;
const char* const _WriteExpression = "Zapsat výraz?"_cz;
const char* const _DoNotChangeArea = "Nelze změnit část pole!"_cz;
const char* const _DataViewInitError = "Chyba při inicializaci DataView!"_cz;
// The five prefixes from here to _CountPrefix end in "= " with the blank included, so a number can
// follow directly.
const char* const _SumPrefix = "Součet = "_cz;
const char* const _AvgPrefix = "Průměr = "_cz;
const char* const _MaxPrefix = "Maximum = ";
const char* const _MinPrefix = "Minimum = ";
const char* const _CountPrefix = "Počet čísel = "_cz;
const char* const _OpenPsswL = "Heslo pro otevření:"_cz;
const char* const _OpenConfirmL = "Potvrďte heslo pro otevření:"_cz;
const char* const _EncryptL = "Šifrovat soubor:"_cz;
const char* const _EditPsswL = "Heslo pro úpravy:"_cz;
const char* const _EditConfirmL = "Potvrďte heslo pro úpravy:"_cz;
// The lines read as one notice and depend on their order: the second speaks of "its loss" and the
// third names the password that is meant.
const char* const _LockWarning[4] = {"Upozornění:"_cz, "V případě jeho ztráty nebo zapomenutí"_cz,
                                     "nelze heslo dodatečně zjistit!"_cz, "Hesla rozlišují malá a velká písmena!"_cz};
const char* const _EditNotConfirmed = "Heslo pro editaci není shodné s potvrzením."_cz;
const char* const _NoOpenPssw = "Není zadáno heslo pro otevření."_cz;
const char* const _BadLayer = "Odkaz na neexistující vrstvu."_cz;
const char* const _BadRow = "Odkaz na neexistující řádek."_cz;
const char* const _BadCol = "Odkaz na neexistující sloupec."_cz;
const char* const _DeleteLayer1 = "Tato funkce vede k neobnovitelné ztrátě dat!"_cz;
const char* const _Continue = "Přejete si pokračovat?"_cz;
const char* const _Setup = "Nastavení"_cz;
const char* const _TableColors = "Barvy a vzor...";
const char* const _GridDialog = "Rastr...";
const char* const _HeaderFooter = "Hlavička a patička..."_cz;

const char* const idTableClipboard = "Sheetwright for Windows 32";
const char* const idGraphClipboard = "Graph DataView for Windows 32";

// The boxes of frames that do not load.
const char* const _dvOpenError = "Sheetwright - chyba při otevření souboru"_cz;
// Ends in a blank so that a name can follow; _Frame_not_found is the matching end of a sentence,
// in lower case and in the neuter.
const char* const _dv = "DataView ";
const char* const _Frame_not_found = "nebylo nalezeno";
const char* const _dvReadError = "Nelze načíst obsah DataView"_cz;

// The menu bar and the tool box of a table in its own window.
const char* const _SaveWithLock = "Uložit se zámkem..."_cz;
const char* const _SelectPrintArea = "Označit tiskovou oblast"_cz;
const char* const _DeletePrintArea = "Zrušit tiskovou oblast"_cz;
const char* const _Undo = "Obnovit";
const char* const _Redo = "Zpět"_cz;
const char* const _MarkBlock = "Označit blok..."_cz;
const char* const _InsertLine = "Vložení řádku..."_cz;
const char* const _InsertColumn = "Vložení sloupce..."_cz;
const char* const _DeleteLine = "Smazání řádku..."_cz;
const char* const _DeleteColumn = "Smazání sloupce..."_cz;
const char* const _GoTo = "Jdi na ...";
const char* const _Find = "Nalézt..."_cz;
const char* const _FindReplace = "Nalézt a nahradit..."_cz;
const char* const _EditItem = "Editace položky"_cz;
const char* const _Format = "Formát"_cz;
const char* const _StyleMenu = "Nastavení stylu..."_cz;
const char* const _CellFormatMenu = "Nastavení buněk..."_cz;
const char* const _Col = "Sloupec";
const char* const _WidthCol = "Šířka sloupce..."_cz;
// Neither this text nor _Show names a column or a row, so both fit either axis; the width and
// height commands have separate texts.
const char* const _Hide = "Skrýt..."_cz;
const char* const _Show = "Zobrazit...";
const char* const _Row = "Řádek"_cz;
const char* const _DepthRow = "Výška řádku..."_cz;
const char* const _Data = "Data";
const char* const _Constants = "Konstanty...";
const char* const _Macro = "Makra...";
const char* const _Sort = "Řadit..."_cz;
// CTableView::Sort shows this line and the next one together in a warning box when more than one
// area is marked, so the second continues the first.
const char* const _MultipleSelectErr1 = "Tento příkaz nelze použít pro více výběrů."_cz;
const char* const _MultipleSelectErr2 = "Vyberte jedinou oblast a příkaz opakujte."_cz;
// The blanks on both sides are part of the text and widen it by eight characters each way;
// trimming them changes its width.
const char* const _ReplaceText = "        Nahradit text ?        "_cz;
const char* const _TextNotFound = "Hledaný řetězec nebyl nalezen"_cz;
const char* const _SeriesBox = "Posloupnosti...";
const char* const _LayerMenu = "Nastavení vrstev..."_cz;
const char* const _ClearAllLayers = "Smazat všechny vrstvy"_cz;
const char* const _Recalculate = "Přepočet"_cz;
// This locks the title columns and rows, not the layer or the file: _LockLayerM and _LockFileT are
// the texts for those.
const char* const _Lock = "Zamknout titulky...";
const char* const _LockLayerM = "Zamknout vrstvu...";
const char* const _UnLockLayerM = "Odemknout vrstvu...";
const char* const _PageBreaks = "Automatické konce stránek"_cz;
const char* const _SetPageBreak = "Vložit konec stránky"_cz;
const char* const _RemovePageBreak = "Zrušit konec stránky"_cz;
const char* const _RemoveAllPageBreaks = "Zrušit všechny konce stran"_cz;
const char* const _Properties = "Vlastnosti...";
const char* const _Insert = "Vložit"_cz;
const char* const _Date = "Datum";
const char* const _Time = "Čas"_cz;
const char* const _Picture = "Obrázek"_cz;
const char* const _Graph = "Graf";
const char* const _DataView = "DataView";
const char* const _GraphFrames = "Rámce"_cz;
const char* const _FrameBottom = "Na dno";
const char* const _FrameTop = "Na povrch";
const char* const _FrameDown = "O rámec dolů"_cz;
const char* const _FrameUp = "O rámec nahoru"_cz;
const char* const _FrameDelete = "Smazat rámec"_cz;
const char* const _FrameMove = "Přesun DataView..."_cz;
const char* const _FrameCopy = "Kopie DataView...";
const char* const _BorderItem = "Rámeček..."_cz;
const char* const _FrameProperties = "Vlastnosti rámce..."_cz;
const char* const _ReallyDeleteDataView = "Skutečně smazat DataView?"_cz;
const char* const _ReallyDeleteGraph = "Skutečně zrušit graf?"_cz;
const char* const _Help = "Nápověda"_cz;
const char* const _Contents = "Obsah";
const char* const _Register = "Rejstřík"_cz;
const char* const _AboutFile = "O souboru";
const char* const _About = "O produktu";
const char* const _Sum = "Součet"_cz;
const char* const _Average = "Průměr"_cz;
const char* const _MakeTable = "Vytvořit tabulku"_cz;
const char* const _FrameBorder = "Orámovat vybranou část"_cz;
// Bold, italic, underlined and struck through follow the order of TextAttr bits 0 to 3, as SetFont
// sets them.
const char* const _Bold = "Tučný text"_cz;
const char* const _Italic = "Skloněný text"_cz;
const char* const _Underline = "Podtržený text"_cz;
const char* const _Strike = "Přeškrtnutý text"_cz;
const char* const _UpperFont = "Zvětšení fontu"_cz;
const char* const _LowerFont = "Zmenšení fontu"_cz;
// Left, right, centred and several lines follow TextAttr bits 4 to 7, as SetButtonsJustify numbers
// them.
const char* const _Left = "Doleva";
const char* const _Right = "Doprava";
const char* const _Center = "Na střed"_cz;
const char* const _MultiLine = "Více řádků"_cz;

// The first call starts the framework's graphics module.
void Init_() {
  // The count is raised on every call, but only the call that finds it at 0 goes on. It is raised
  // before the graphics module starts, so a nested call from there would return at once.
  if (initCount++ != 0) return;
  vgr::Init_();
}

}  // namespace dv_grid_
