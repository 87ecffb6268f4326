// The texts of the table dialogs (dlg_texts.h).
#include "dv_grid/dlg_texts.h"

#include "qk/cp1250.h"

using namespace qk::literals;

namespace dv_grid_ {

// C++ gives a const pointer at namespace scope internal linkage unless an extern declaration came
// first. A new text therefore needs such a declaration in a header included above, or other files
// such as dlg_styles.cpp cannot link to it.
const char* const _Units = "Jednotky";
const char* const _Backup = "Vytvářet záložní soubor"_cz;
// This label and the next end in a blank after the colon, which is part of the text.
const char* const _NewLayers = "Počet vrstev v novém souboru: "_cz;
const char* const _FileList = "Počet souborů v seznamu: "_cz;
const char* const _EnterMove = "Automatický přesun kurzoru po stisku klávesy <Enter>"_cz;
// Both undo texts call the function Obnovit, so a new name for it has to go into the two together.
const char* const _UndoOn = "Povolit funkci Obnovit";
// The unit is part of the label, so the number beside it is read as megabytes.
const char* const _UndoSize = "Velikost bufferu pro funkci Obnovit [MB]";
const char* const _StatusBar = "Stavový řádek"_cz;
const char* const _ToolBar = "Nástroje"_cz;
const char* const _ColumnTitle = "Názvy sloupců"_cz;
const char* const _RowTitle = "Čísla řádků"_cz;
const char* const _LayerBar = "Záložky"_cz;
// Czech for points, not the English word.
const char* const _Pixels = "Body";
const char* const _Centimetres = "Centimetry";
const char* const _Inches = "Palce";

const char* const _CalculateTitle = "Výpočet"_cz;
const char* const _AutomaticRecalculate = "Automatický přepočet"_cz;
const char* const _ManualRecalculate = "Manuální přepočet"_cz;
const char* const _Iteration = "Iterovat";
const char* const _MaxIteration = "Maximum iterací"_cz;
const char* const _MaxChange = "Maximální odchylka"_cz;

const char* const _FontTitle = "Font";
const char* const _FontType = "Typ písma"_cz;
const char* const _ULine = "Podtržený text"_cz;

const char* const _JustifyTitle = "Zarovnání"_cz;
const char* const _LeftJustify = "Doleva";
const char* const _RightJustify = "Doprava";
const char* const _HCenterJustify = "Na střed"_cz;
const char* const _TopJustify = "Nahoru";
const char* const _BottomJustify = "Dolů"_cz;
// Same wording as _HCenterJustify, but kept apart so that the vertical group can be reworded
// alone.
const char* const _VCenterJustify = "Na střed"_cz;
// Labels the fourth box of the horizontal group, the one tied to jbLines.
const char* const _Paragraph = "Více řádků"_cz;
const char* const _HorizontalJustify = "Horizontální zarovnání"_cz;
const char* const _VerticalJustify = "Vertikální zarovnání"_cz;
const char* const _Orientation = "Orientace";

const char* const _StyleTitle = "Nastavení stylu"_cz;
const char* const _Style = "Styl";
const char* const _Key = "Klávesy"_cz;
const char* const _StyleContext = "Obsah stylu";
// From here to _FormatNumberS the texts label the content check boxes of the style pane. They
// stand in the order of the mask bits, but the order that counts is that of the places table in
// CStylePane::Init.
const char* const _FontS = "Font";
const char* const _JustifyS = "Zarovnání"_cz;
const char* const _BorderS = "Rámeček"_cz;
const char* const _PatternS = "Vzor";
const char* const _PaperColorS = "Barva papíru"_cz;
const char* const _TextColorS = "Barva textu";
const char* const _FormatNumberS = "Tvar čísla"_cz;
// The three dots here and in _Paper and _FNumber are the usual sign that a button opens a further
// box, which these buttons of the style pane do.
const char* const _Styles_ = "Styly...";
const char* const _Paper = "Papír..."_cz;
const char* const _FNumber = "Číslo..."_cz;
const char* const _StyleName = "Jméno stylu"_cz;
const char* const _StyleList = "Seznam stylů"_cz;
const char* const _Name = "Jméno"_cz;
// Shown when a style is added or renamed to a name the list already finds, its own present name
// included.
const char* const _StyleNameAlreadyExists = "Jméno stylu již existuje!"_cz;

const char* const _AttribTitle = "Atributy";
const char* const _LockCell = "Zamknout";
const char* const _HideCell = "Skrýt"_cz;
const char* const _FramePropertiesTitle = "Vlastnosti rámce"_cz;
const char* const _MoveAndSize = "Přesun se změnou velikosti"_cz;
const char* const _MoveOnly = "Přesun beze změny velikosti"_cz;
const char* const _NoMove = "Přesun buňky bez objektu"_cz;
const char* const _LockTitleTitle = "Zamknout titulky";
const char* const _LockColumns = "Sloupce";
const char* const _LockRows = "Řádky"_cz;

const char* const _LogicalValueTitle = "Logické hodnoty"_cz;
// In each of these four pairs the true form stands before the false one, matching the order of
// _TrueValue and _FalseValue.
const char* const _TrueFalse = "TRUE/FALSE";
const char* const _YesNo = "ANO/NE";
const char* const _YN = "A/N";
const char* const _OneZero = "1/0";
const char* const _UserLValue = "Uživatelská"_cz;
const char* const _UserSetup = "Uživatelská hodnota"_cz;
const char* const _TrueValue = "Pravda";
const char* const _FalseValue = "Nepravda";

const char* const _GridTitle = "Rastr";
const char* const _GridGB = "Rastr";
const char* const _Horizontal = "Horizontální"_cz;
const char* const _Vertical = "Vertikální"_cz;
const char* const _MajorLine = "Hlavní čáry"_cz;
const char* const _MinorLine = "Vedlejší čáry"_cz;

const char* const _Colors = "Barvy a vzor";
const char* const _TextColorTitle = "Barva textu";
const char* const _PaperColorTitle = "Barva papíru"_cz;
const char* const _PatternTitle = "Vzor";
const char* const _Color = "Barva";
const char* const _ColorAndPattern = "Barva a vzor";
const char* const _Foregroundcolor = "Barva popředí"_cz;
const char* const _BackgroundColor = "Barva pozadí"_cz;
// Titles the colour frame of the style pane, while _TextColorS labels a check box in the same pane
// with equal wording. _TextColorTitle repeats it once more, so a change of term touches all three.
const char* const _TextColor = "Barva textu";
const char* const _Pattern = "Vzor";

const char* const _BorderTitle = "Rámeček"_cz;
const char* const _BorderB = "Rámeček"_cz;
const char* const _Top = "Horní"_cz;
const char* const _Bottom = "Dolní"_cz;
const char* const _LeftB = "Levý"_cz;
const char* const _RightB = "Pravý"_cz;
const char* const _VInternalB = "Vertikální"_cz;
const char* const _HInternalB = "Horizontální"_cz;
const char* const _None = "Žádné"_cz;

const char* const _TitleFormatNumber = "Formát čísla"_cz;
const char* const _NumberGroup = "Skupina";
const char* const _NumberList = "Formát"_cz;
// A number format has three parts here, for positive, negative and zero values.
const char* const _PlusNumber = "Kladné číslo"_cz;
const char* const _MinusFormat = "Záporné číslo"_cz;
const char* const _ZeroFormat = "Nula";
const char* const _Rewrite = "Přepsat"_cz;
// The style list editor takes its append and remove labels from vmsg_, so changing this text or
// _Delete does not alter that box.
const char* const _Append = "Přidat"_cz;
const char* const _Delete = "Smazat";

const char* const _PropertiesTitle = "Vlastnosti";
const char* const _CellFormatTitle = "Nastavení buněk"_cz;
const char* const _PageCommon = "Obecné"_cz;
const char* const _PageShow = "Zobrazení"_cz;
// Repeats the wording of _CalculateTitle. In the same way _PageFont, _PageJustify and _PageAttrib
// repeat _FontTitle, _JustifyTitle and _AttribTitle, so each pair should be reworded together.
const char* const _PageCalc = "Výpočet"_cz;
const char* const _PageUnits = "Nastavení jednotek"_cz;
const char* const _PageNumber = "Číslo"_cz;
const char* const _PageFont = "Font";
const char* const _PageJustify = "Zarovnání"_cz;
const char* const _PageAttrib = "Atributy";

const char* const _SampleText = "Text";

}  // namespace dv_grid_
