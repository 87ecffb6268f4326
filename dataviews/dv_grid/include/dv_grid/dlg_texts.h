// The texts of the table dialogs (module dv_grid_, CP1250): titles, labels
// and messages of the option panes, boxes and property sheets.
//
// Made when the library loads and never changed: read them from any thread.
#pragma once

namespace dv_grid_ {

// Common, representation and units options.
extern const char* const _Units;         // "Jednotky"
extern const char* const _Backup;        // "Vytvářet záložní soubor"
extern const char* const _NewLayers;     // "Počet vrstev v novém souboru: "
extern const char* const _FileList;      // "Počet souborů v seznamu: "
extern const char* const _EnterMove;     // "Automatický přesun kurzoru po stisku klávesy <Enter>"
extern const char* const _UndoOn;        // "Povolit funkci Obnovit"
extern const char* const _UndoSize;      // "Velikost bufferu pro funkci Obnovit [MB]"
extern const char* const _StatusBar;     // "Stavový řádek"
extern const char* const _ToolBar;       // "Nástroje"
extern const char* const _ColumnTitle;   // "Názvy sloupců"
extern const char* const _RowTitle;      // "Čísla řádků"
extern const char* const _LayerBar;      // "Záložky"
extern const char* const _Pixels;        // "Body"
extern const char* const _Centimetres;   // "Centimetry"
extern const char* const _Inches;        // "Palce"
// Calculation.
extern const char* const _CalculateTitle;       // "Výpočet"
extern const char* const _AutomaticRecalculate; // "Automatický přepočet"
extern const char* const _ManualRecalculate;    // "Manuální přepočet"
extern const char* const _Iteration;            // "Iterovat"
extern const char* const _MaxIteration;         // "Maximum iterací"
extern const char* const _MaxChange;            // "Maximální odchylka"
// Logical values.
extern const char* const _LogicalValueTitle;  // "Logické hodnoty"
extern const char* const _TrueFalse;     // "TRUE/FALSE"
extern const char* const _YesNo;         // "ANO/NE"
extern const char* const _YN;            // "A/N"
extern const char* const _OneZero;       // "1/0"
extern const char* const _UserLValue;    // "Uživatelská"
extern const char* const _UserSetup;     // "Uživatelská hodnota"
extern const char* const _TrueValue;     // "Pravda"
extern const char* const _FalseValue;    // "Nepravda"
// Grid lines.
extern const char* const _GridTitle;     // "Rastr"
extern const char* const _GridGB;        // "Rastr"
extern const char* const _Horizontal;    // "Horizontální"
extern const char* const _Vertical;      // "Vertikální"
extern const char* const _MajorLine;     // "Hlavní čáry"
extern const char* const _MinorLine;     // "Vedlejší čáry"
// Colours.
extern const char* const _Colors;        // "Barvy a vzor"
extern const char* const _TextColorTitle;   // "Barva textu"
extern const char* const _PaperColorTitle;  // "Barva papíru"
extern const char* const _PatternTitle;  // "Vzor"
extern const char* const _Color;         // "Barva"
extern const char* const _ColorAndPattern;  // "Barva a vzor"
extern const char* const _Foregroundcolor;  // "Barva popředí"
extern const char* const _BackgroundColor;  // "Barva pozadí"
extern const char* const _TextColor;     // "Barva textu"
extern const char* const _Pattern;       // "Vzor"
// Borders.
extern const char* const _BorderTitle;   // "Rámeček"
extern const char* const _BorderB;       // "Rámeček"
extern const char* const _Top;           // "Horní"
extern const char* const _Bottom;        // "Dolní"
extern const char* const _LeftB;         // "Levý"
extern const char* const _RightB;        // "Pravý"
extern const char* const _VInternalB;    // "Vertikální"
extern const char* const _HInternalB;    // "Horizontální"
extern const char* const _None;          // "Žádné"
// Number formats.
extern const char* const _TitleFormatNumber;  // "Formát čísla"
extern const char* const _NumberGroup;   // "Skupina"
extern const char* const _NumberList;    // "Formát"
extern const char* const _PlusNumber;    // "Kladné číslo"
extern const char* const _MinusFormat;   // "Záporné číslo"
extern const char* const _ZeroFormat;    // "Nula"
extern const char* const _Rewrite;       // "Přepsat"
extern const char* const _Append;        // "Přidat"
extern const char* const _Delete;        // "Smazat"
// The property sheets and their pages.
extern const char* const _PropertiesTitle;  // "Vlastnosti"
extern const char* const _CellFormatTitle;  // "Nastavení buněk"
extern const char* const _PageCommon;    // "Obecné"
extern const char* const _PageShow;      // "Zobrazení"
extern const char* const _PageCalc;      // "Výpočet"
extern const char* const _PageUnits;     // "Nastavení jednotek"
extern const char* const _PageNumber;    // "Číslo"
extern const char* const _PageFont;      // "Font"
extern const char* const _PageJustify;   // "Zarovnání"
extern const char* const _PageAttrib;    // "Atributy"
// The sample's word.
extern const char* const _SampleText;    // "Text"

}  // namespace dv_grid_
