// The sheets library's texts and icons: the names of the sixteen colours
// its dialogs offer, the texts of its menus, dialogs and question box, and
// its icons in their plain (P) and grey (G) forms.
//
// The texts are code page 1250, exported as data. The icons are made when
// the library is loaded and released when it is unloaded; until then, and
// for an icon the library could not make, a pointer is null. The dialogs
// and menus show the P forms.
//
// Threads: read-only after loading; any thread may read them.
#pragma once

#include "views/vgr.h"

namespace sheetlib_ {

extern const char* const _Black;  // "černá"
extern const char* const _Blue;  // "tmavomodrá"
extern const char* const _Green;  // "zelená"
extern const char* const _Cyan;  // "šedozelená"
extern const char* const _Red;  // "tmavočervená"
extern const char* const _Magenta;  // "fialová"
extern const char* const _Yellow;  // "tmavožlutá"
extern const char* const _LGray;  // "světlešedá"
extern const char* const _DGray;  // "šedá"
extern const char* const _LBlue;  // "modrá"
extern const char* const _LGreen;  // "světlezelená"
extern const char* const _LCyan;  // "modrozelená"
extern const char* const _LRed;  // "červená"
extern const char* const _LMagenta;  // "světlefialová"
extern const char* const _LYellow;  // "žlutá"
extern const char* const _White;  // "bílá"
extern const char* const _CellSettings;  // "Nastavení efektu buněk"
extern const char* const _ShowLines;  // "Zobrazovat čáry mřížky"
extern const char* const _Vertical;  // "Svislé"
extern const char* const _Horizontal;  // "Vodorovné"
extern const char* const _Effect;  // "Efekt"
extern const char* const _FrameFlat;  // "Plochý"
extern const char* const _FrameRaised;  // "Vystouplý"
extern const char* const _FrameSunken;  // "Vmáčknutý"
extern const char* const _LineColor;  // "Barva čar"
extern const char* const _BackgroundColor;  // "Barva pozadí"
extern const char* const _TShadowColor;  // "Barva horního stínu"
extern const char* const _BShadowColor;  // "Barva spodního stínu"
extern const char* const _Sample;  // "Ukázka"
extern const char* const _ColumnsList;  // "Seznam sloupců"
extern const char* const _ShowColumn;  // "Zobrazit"
extern const char* const _ColumnWidth;  // "Šířka sloupce"
extern const char* const _Default;  // "Standardní"
extern const char* const _Optimal;  // "Přizpůsobit"
extern const char* const _Minimal;  // "Minimální"
extern const char* const _Maximal;  // "Maximální"
extern const char* const _User;  // "Vlastní"
extern const char* const _Justify;  // "Zarovnání"
extern const char* const _Left;  // "Vlevo"
extern const char* const _Center;  // "Na střed"
extern const char* const _Right;  // "Vpravo"
extern const char* const _FontDot;  // "Písmo..."
extern const char* const _DefaultFont;  // "Normální"
extern const char* const _Font;  // "Písmo"
extern const char* const _SetSelFontForAllColumns;  // "Nastavit zvolené písmo pro všechny sloupce?"
extern const char* const _HideColumn;  // "Skrýt sloupec"
extern const char* const _ColumnsDot;  // "Sloupce..."
extern const char* const _CellsDot;  // "Buňky..."
extern const char* const _LeftJustify;  // "Zarovnat vlevo"
extern const char* const _CenterJustify;  // "Zarovnat na střed"
extern const char* const _RightJustify;  // "Zarovnat vpravo"
extern const char* const _WordWrap;  // "Lámat řádky"
extern const char* const _OptimalDepth;  // "Přizpůsobit výšku"
extern const char* const _DefaultDepth;  // "Standardní výška"
extern const char* const _ExpandOnlyOneSubTable;  // "Zobrazovat pouze jednu podtabulku"
extern const char* const _LeftAlignColumns;  // "Vyrovnat sloupce vlevo"
extern const char* const _RightAlignColumns;  // "Vyrovnat sloupce vpravo"
extern const char* const _MaximalWidth;  // "Maximální šířka"
extern const char* const _MinimalWidth;  // "Minimální šířka"
extern const char* const _OptimalWidth;  // "Přizpůsobit šířku"
extern const char* const _DefaultWidth;  // "Standardní šířka"

// The icon resources of the library.
enum : unsigned {
  riColumnDefaultWidth = 2000,
  riColumnOptimalWidth = 2001,
  riColumnAlignLeft = 2002,
  riColumnAlignRight = 2003,
  riRedCheck = 2010,
  riBlack = 2020,
  riBlue = 2021,
  riGreen = 2022,
  riCyan = 2023,
  riRed = 2024,
  riMagenta = 2025,
  riYellow = 2026,
  riLGray = 2027,
  riDGray = 2028,
  riLBlue = 2029,
  riLGreen = 2030,
  riLCyan = 2031,
  riLRed = 2032,
  riLMagenta = 2033,
  riLYellow = 2034,
  riWhite = 2035,
};

extern vgr::TIcon PiconColumnDefaultWidth, GiconColumnDefaultWidth;
extern vgr::TIcon PiconColumnOptimalWidth, GiconColumnOptimalWidth;
extern vgr::TIcon PiconColumnAlignLeft, GiconColumnAlignLeft;
extern vgr::TIcon PiconColumnAlignRight, GiconColumnAlignRight;
extern vgr::TIcon PiconRedCheck, GiconRedCheck;
extern vgr::TIcon PiconBlack, GiconBlack;
extern vgr::TIcon PiconBlue, GiconBlue;
extern vgr::TIcon PiconGreen, GiconGreen;
extern vgr::TIcon PiconCyan, GiconCyan;
extern vgr::TIcon PiconRed, GiconRed;
extern vgr::TIcon PiconMagenta, GiconMagenta;
extern vgr::TIcon PiconYellow, GiconYellow;
extern vgr::TIcon PiconLGray, GiconLGray;
extern vgr::TIcon PiconDGray, GiconDGray;
extern vgr::TIcon PiconLBlue, GiconLBlue;
extern vgr::TIcon PiconLGreen, GiconLGreen;
extern vgr::TIcon PiconLCyan, GiconLCyan;
extern vgr::TIcon PiconLRed, GiconLRed;
extern vgr::TIcon PiconLMagenta, GiconLMagenta;
extern vgr::TIcon PiconLYellow, GiconLYellow;
extern vgr::TIcon PiconWhite, GiconWhite;

// The library's run-once initialiser: readies the framework's graphics and
// makes the icons that could not be made when the library was loaded.
void Init_();

}  // namespace sheetlib_
