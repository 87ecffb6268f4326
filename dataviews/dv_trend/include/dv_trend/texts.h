// The trend viewer library's module of icons and texts (dv_trend_): the
// icons 1000 to 1015 as pictures and grey variants, loaded when the library
// loads and freed when it unloads, the cross-hair pointer shape, and the
// fixed Czech texts (code page 1250) under their exported names.
//
// Threads: GUI thread. The icons belong to this module.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace dv_trend_ {

// Icon resources.
enum : std::uint32_t {
  riTrendViewer = 1000, riUndo, riGraphSettings, riDataSettings, riSerieSettings, riStatsSettings,
  riXRangeSettings, riShowCursor, riFontSelect, riFileSelect, riDSNSelect, riLineFull, riLineDot,
  riLineDashed, riLineDashDot, riLineDashDotDot
};

extern vgr::TIcon PiconTrendViewer, NiconTrendViewer;
extern vgr::TIcon PiconUndo, GiconUndo, PiconGraphSettings, GiconGraphSettings, PiconDataSettings,
    GiconDataSettings, PiconSerieSettings, GiconSerieSettings, PiconStatsSettings, GiconStatsSettings,
    PiconXRangeSettings, GiconXRangeSettings, PiconShowCursor, GiconShowCursor, PiconFontSelect,
    GiconFontSelect, PiconFileSelect, GiconFileSelect, PiconDSNSelect, GiconDSNSelect, PiconLineFull,
    GiconLineFull, PiconLineDot, GiconLineDot, PiconLineDashed, GiconLineDashed, PiconLineDashDot,
    GiconLineDashDot, PiconLineDashDotDot, GiconLineDashDotDot;

// Loads (frees) every icon; InitIcons runs when the library loads, DoneIcons
// when it unloads. Both may be called again.
void InitIcons();
void DoneIcons();
// Whether the icons are loaded now.
bool IconsLoaded();

// A pointer shape: rows of bits, bit 15 - x of row y for column x; the mask
// set is transparent, the image set inverts the screen.
struct TMouseShape {
  std::int32_t width = 0, height = 0;
  std::int32_t hotX = 0, hotY = 0;
  std::uint16_t mask[16] = {};
  std::uint16_t image[16] = {};
  bool Pixel(std::int32_t x, std::int32_t y) const { return (image[y] >> (15 - x)) & 1; }
};
// The cross-hair of the graph view (set by Init_).
extern TMouseShape msCross;

// Runs once: the graphics module, msCross, NiconTrendViewer none.
void Init_();

// Texts.
extern const char* const _CantConnectTo;     // "ODBC: Nelze se napojit na "
extern const char* const _CantOpenFile;      // "Nelze otevřít soubor"
extern const char* const _InvalidDSNFile;    // "ODBC: Neplatný soubor zdroje dat (DSN)"
extern const char* const _InvalidFile;       // "Chybný soubor"
extern const char* const _UnknownItemType;   // "Neznámý typ položky"
extern const char* const _Legend;            // "Legenda"
extern const char* const _Values;            // "Hodnoty"
extern const char* const _Trend;             // "Trend"
extern const char* const _Warning;           // "Upozornění"
extern const char* const _Error;             // "Chyba"
extern const char* const _CantConnectToDSN;  // "ODBC: Nelze se napojit na DSN "
extern const char* const _DataViewFiles;     // "DataView soubory"
extern const char* const _SQLInvalidHandle;  // "SQL Invalid Handle"
extern const char* const _SQLInternalError;  // "SQL Internal Error (001)"
extern const char* const _SQLState;          // "(SQL state : "
extern const char* const _QueryRefused;      // our text for a query that is not one SELECT
extern const char* const _GraphSize;         // "Rozměry grafu..."
extern const char* const _Undo;              // "Zpět"
extern const char* const _Settings;          // "Nastavení"
extern const char* const _Properties;        // "Vlastnosti..."
extern const char* const _TimeInterval;      // "Časový interval..."
extern const char* const _Cursor;            // "Kursor"
extern const char* const _Modified;          // "Modifikováno"
extern const char* const _GraphDimensionsBox;  // "Nastavení rozměrů grafu pro tisk"
extern const char* const _GraphDimesion;       // "Rozměry grafu"
extern const char* const _Width;               // "Šířka"
extern const char* const _Depth;               // "Výška"
extern const char* const _Units;               // "Jednotky"
extern const char* const _Inches;              // "Palce"
extern const char* const _Centimeters;         // "Centimetry"
extern const char* const _BWPrint;             // "Černobílý tisk"
extern const char* const _Landscape;           // "Naležato"
extern const char* const _FromToBox;           // "Zobrazit časový interval"
extern const char* const _From;                // "Od"
extern const char* const _To;                  // "Do"
extern const char* const _Date_yyyymmdd;       // "Datum (dd.mm.rrrr)"
extern const char* const _Time_hhmmss;         // "Čas (hh:mm:ss)"
extern const char* const _SelectTable;         // "Výběr tabulky"
extern const char* const _TableList;           // "Seznam tabulek"
extern const char* const _DecodeTableName;     // "Dekódovat název tabulky"
extern const char* const _FileSelect;          // "Výběr souboru"
extern const char* const _GraphSettingsTitle;  // "Nastavení trendu"
extern const char* const _GraphTab;            // "Graf"
extern const char* const _DataTab;             // "Data"
extern const char* const _SeriesTab;           // "Série"
extern const char* const _StatisticsTab;       // "Statistika"
extern const char* const _TitleText;           // "Text nadpisu"
extern const char* const _LegendTitle;         // "Nadpis legendy"
extern const char* const _TitleFont;           // "Font nadpisu"
extern const char* const _AxisFont;            // "Font popisu"
extern const char* const _Grid;                // "Mřížka"
extern const char* const _NumberOfHorizontalLines; // "Počet horizontálních čar"
extern const char* const _NumberOfVerticalLines; // "Počet vertikálních čar"
extern const char* const _GridStyle;           // "Druh čáry"
extern const char* const _ShowGridLines;       // "Zobrazovat mřížku"
extern const char* const _ShowDate;            // "Zobrazovat datum"
extern const char* const _ShowTime;            // "Zobrazovat čas"
extern const char* const _Content;             // "Vzhled"
extern const char* const _Title;               // "Nadpis"
extern const char* const _LeftVerticalAxis;    // "Levá osa"
extern const char* const _RightVerticalAxis;   // "Pravá osa"
extern const char* const _HorizontalAxis;      // "x osa"
extern const char* const _Statistics;          // "Statistika"
extern const char* const _Time;                // "Čas"
extern const char* const _Colors;              // "Barvy"
extern const char* const _TextColor;           // "Popis"
extern const char* const _TitleColor;          // "Nadpis"
extern const char* const _GridColor;           // "Mřížka"
extern const char* const _GraphColor;          // "Graf"
extern const char* const _BorderColor;         // "Okraje"
extern const char* const _SheetColor;          // "Tabulka"
extern const char* const _LineColor;           // "Čáry"
extern const char* const _ValueColor;          // "Hodnoty"
extern const char* const _MaskOrName;          // "Maska nebo jméno databázového souboru"
extern const char* const _Browse;              // "Vyhledat..."
extern const char* const _NoOfSamples;         // "Počet zobrazených vzorků"
extern const char* const _SQL_Command;         // "SQL výběrový dotaz"
extern const char* const _ODBC;                // "ODBC"
extern const char* const _DSN;                 // "Zdroj dat (DSN)"
extern const char* const _EnableODBC;          // "Používat ODBC"
extern const char* const _UserName;            // "Uživatel"
extern const char* const _Password;            // "Heslo"
extern const char* const _Date;                // "Datum"
extern const char* const _DT_ItemName;         // "Název položky"
extern const char* const _DT_DisplayFormat;    // "Zobrazovaný formát"
extern const char* const _DT_ItemFormat;       // "Formát v položce"
extern const char* const _SelectDatabaseFile;  // "Výběr databázového souboru"
extern const char* const _ItemName;            // "Položka"
extern const char* const _TextLabel;           // "Popis osy"
extern const char* const _Precision;           // "Přesnost"
extern const char* const _RangeFrom;           // "Rozsah od"
extern const char* const _RangeTo;             // "Rozsah do"
extern const char* const _LineStyle;           // "Druh čáry"
extern const char* const _Status;              // "Status"
extern const char* const _Selected;            // "Vybraná"
extern const char* const _Invisible;           // "Skrytá"
extern const char* const _SeriesList;          // "Seznam sérií"
extern const char* const _Update;              // "Opravit"
extern const char* const _Add;                 // "Přidat"
extern const char* const _Insert;              // "Vložit"
extern const char* const _Delete;              // "Smazat"
extern const char* const _ItemNameNotDefined;  // "Není definováno jméno položky"
extern const char* const _ItemNameCantBeginNumber; // "Jméno položky nesmí začínat číslicí"
extern const char* const _InadmissibleCharInItemName; // "Nepřípustný znak v názvu položky"
extern const char* const _InvalidRange;        // "Neplatný rozsah hodnot"
extern const char* const _UpdateChanges;       // "Akceptovat provedené změny v sérii ?"
extern const char* const _Length;              // "Délka"
extern const char* const _Show;                // "Zobrazit"
extern const char* const _Yes;                 // "Ano"
extern const char* const _AboutVersion;        // "Verze DataView "
extern const char* const strDATE;            // "DATE"
extern const char* const strTIME;            // "TIME"

}  // namespace dv_trend_
