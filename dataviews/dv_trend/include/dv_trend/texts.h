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
extern const char* const strDATE;            // "DATE"
extern const char* const strTIME;            // "TIME"

}  // namespace dv_trend_
