// The sheets library's texts and its icons: the texts as code page 1250
// data, the icons made from the library's own icon resources when the
// library is loaded and released when it is unloaded.
#include "sheetlib/texts.h"

#include "qk/cp1250.h"
#include "views/vgr.h"
#include "w32/resource.h"

namespace sheetlib_ {

// Holds the library's Czech texts and keeps its icons alive from load to unload. A table ties each
// resource number to a pair of icon variables, and both making and releasing go through that
// table. Icons are made once when the library's static objects are constructed and again from
// Init_, where the second pass fills only the pairs still null. The texts are constant pointers
// and need no initialisation call.
const char* const _Black = "černá"_cz;
// The Czech words do not follow the identifiers' light and dark: _Blue reads "dark blue" and
// _LBlue plain "blue", and red and yellow go the same way, while _Green is plain and _LGreen is
// "light green".
const char* const _Blue = "tmavomodrá"_cz;
const char* const _Green = "zelená"_cz;
const char* const _Cyan = "šedozelená"_cz;
const char* const _Red = "tmavočervená"_cz;
const char* const _Magenta = "fialová"_cz;
const char* const _Yellow = "tmavožlutá"_cz;
const char* const _LGray = "světlešedá"_cz;
const char* const _DGray = "šedá"_cz;
const char* const _LBlue = "modrá"_cz;
const char* const _LGreen = "světlezelená"_cz;
const char* const _LCyan = "modrozelená"_cz;
const char* const _LRed = "červená"_cz;
const char* const _LMagenta = "světlefialová"_cz;
const char* const _LYellow = "žlutá"_cz;
const char* const _White = "bílá"_cz;
const char* const _CellSettings = "Nastavení efektu buněk"_cz;
const char* const _ShowLines = "Zobrazovat čáry mřížky"_cz;
const char* const _Vertical = "Svislé"_cz;
const char* const _Horizontal = "Vodorovné"_cz;
const char* const _Effect = "Efekt"_cz;
const char* const _FrameFlat = "Plochý"_cz;
const char* const _FrameRaised = "Vystouplý"_cz;
const char* const _FrameSunken = "Vmáčknutý"_cz;
const char* const _LineColor = "Barva čar"_cz;
const char* const _BackgroundColor = "Barva pozadí"_cz;
const char* const _TShadowColor = "Barva horního stínu"_cz;
const char* const _BShadowColor = "Barva spodního stínu"_cz;
const char* const _Sample = "Ukázka"_cz;
const char* const _ColumnsList = "Seznam sloupců"_cz;
const char* const _ShowColumn = "Zobrazit"_cz;
const char* const _ColumnWidth = "Šířka sloupce"_cz;
// The bare words for the width modes. Four of them return further down together with the noun for
// width, so a change of wording belongs in both places; _User has no such longer form.
const char* const _Default = "Standardní"_cz;
const char* const _Optimal = "Přizpůsobit"_cz;
const char* const _Minimal = "Minimální"_cz;
const char* const _Maximal = "Maximální"_cz;
const char* const _User = "Vlastní"_cz;
const char* const _Justify = "Zarovnání"_cz;
const char* const _Left = "Vlevo"_cz;
const char* const _Center = "Na střed"_cz;
const char* const _Right = "Vpravo"_cz;
// The texts whose names end in Dot carry three dots; the plain word for font is a separate text
// below.
const char* const _FontDot = "Písmo..."_cz;
const char* const _DefaultFont = "Normální"_cz;
const char* const _Font = "Písmo"_cz;
const char* const _SetSelFontForAllColumns = "Nastavit zvolené písmo pro všechny sloupce?"_cz;
const char* const _HideColumn = "Skrýt sloupec"_cz;
const char* const _ColumnsDot = "Sloupce..."_cz;
const char* const _CellsDot = "Buňky..."_cz;
const char* const _LeftJustify = "Zarovnat vlevo"_cz;
const char* const _CenterJustify = "Zarovnat na střed"_cz;
const char* const _RightJustify = "Zarovnat vpravo"_cz;
const char* const _WordWrap = "Lámat řádky"_cz;
// The Czech text speaks of height where the identifier says depth.
const char* const _OptimalDepth = "Přizpůsobit výšku"_cz;
const char* const _DefaultDepth = "Standardní výška"_cz;
const char* const _ExpandOnlyOneSubTable = "Zobrazovat pouze jednu podtabulku"_cz;
// Uses another verb than _LeftJustify: this pair speaks of lining up the columns, the Justify
// texts of aligning without naming an object. Keep the two wordings apart.
const char* const _LeftAlignColumns = "Vyrovnat sloupce vlevo"_cz;
const char* const _RightAlignColumns = "Vyrovnat sloupce vpravo"_cz;
const char* const _MaximalWidth = "Maximální šířka"_cz;
const char* const _MinimalWidth = "Minimální šířka"_cz;
const char* const _OptimalWidth = "Přizpůsobit šířku"_cz;
const char* const _DefaultWidth = "Standardní šířka"_cz;

// Null marks a pair as not made yet, which is what MakeIcons tests, so new variables must start as
// null too.
vgr::TIcon PiconColumnDefaultWidth = nullptr, GiconColumnDefaultWidth = nullptr;
vgr::TIcon PiconColumnOptimalWidth = nullptr, GiconColumnOptimalWidth = nullptr;
vgr::TIcon PiconColumnAlignLeft = nullptr, GiconColumnAlignLeft = nullptr;
vgr::TIcon PiconColumnAlignRight = nullptr, GiconColumnAlignRight = nullptr;
vgr::TIcon PiconRedCheck = nullptr, GiconRedCheck = nullptr;
vgr::TIcon PiconBlack = nullptr, GiconBlack = nullptr;
vgr::TIcon PiconBlue = nullptr, GiconBlue = nullptr;
vgr::TIcon PiconGreen = nullptr, GiconGreen = nullptr;
vgr::TIcon PiconCyan = nullptr, GiconCyan = nullptr;
vgr::TIcon PiconRed = nullptr, GiconRed = nullptr;
vgr::TIcon PiconMagenta = nullptr, GiconMagenta = nullptr;
vgr::TIcon PiconYellow = nullptr, GiconYellow = nullptr;
vgr::TIcon PiconLGray = nullptr, GiconLGray = nullptr;
vgr::TIcon PiconDGray = nullptr, GiconDGray = nullptr;
vgr::TIcon PiconLBlue = nullptr, GiconLBlue = nullptr;
vgr::TIcon PiconLGreen = nullptr, GiconLGreen = nullptr;
vgr::TIcon PiconLCyan = nullptr, GiconLCyan = nullptr;
vgr::TIcon PiconLRed = nullptr, GiconLRed = nullptr;
vgr::TIcon PiconLMagenta = nullptr, GiconLMagenta = nullptr;
vgr::TIcon PiconLYellow = nullptr, GiconLYellow = nullptr;
vgr::TIcon PiconWhite = nullptr, GiconWhite = nullptr;

namespace {

// Holds the addresses of the variables, not the icons, so the table can be constant while the
// icons are filled in later.
struct IconSlot {
  unsigned id;
  vgr::TIcon* normal;
  vgr::TIcon* gray;
};
// A new icon needs its two variables above and a row here; without the row it is neither made nor
// released.
const IconSlot kIcons[] = {
    {riColumnDefaultWidth, &PiconColumnDefaultWidth, &GiconColumnDefaultWidth},
    {riColumnOptimalWidth, &PiconColumnOptimalWidth, &GiconColumnOptimalWidth},
    {riColumnAlignLeft, &PiconColumnAlignLeft, &GiconColumnAlignLeft},
    {riColumnAlignRight, &PiconColumnAlignRight, &GiconColumnAlignRight},
    {riRedCheck, &PiconRedCheck, &GiconRedCheck},
    {riBlack, &PiconBlack, &GiconBlack},
    {riBlue, &PiconBlue, &GiconBlue},
    {riGreen, &PiconGreen, &GiconGreen},
    {riCyan, &PiconCyan, &GiconCyan},
    {riRed, &PiconRed, &GiconRed},
    {riMagenta, &PiconMagenta, &GiconMagenta},
    {riYellow, &PiconYellow, &GiconYellow},
    {riLGray, &PiconLGray, &GiconLGray},
    {riDGray, &PiconDGray, &GiconDGray},
    {riLBlue, &PiconLBlue, &GiconLBlue},
    {riLGreen, &PiconLGreen, &GiconLGreen},
    {riLCyan, &PiconLCyan, &GiconLCyan},
    {riLRed, &PiconLRed, &GiconLRed},
    {riLMagenta, &PiconLMagenta, &GiconLMagenta},
    {riLYellow, &PiconLYellow, &GiconLYellow},
    {riWhite, &PiconWhite, &GiconWhite},
};

void MakeIcons() {
  // Finds the module by the address of an object inside it, so the resources come from this
  // library and not from the program that loaded it.
  w32::HMODULE self = w32::ModuleOfAddress(reinterpret_cast<const void*>(&kIcons));
  // Only the normal icon is tested, and it decides for the pair. That makes a repeated call
  // harmless to icons already made.
  for (const IconSlot& s : kIcons)
    if (!*s.normal) vgr::InitResIconsNum(self, s.id, s.normal, s.gray);
}

// Makes the icons when the library is loaded and releases them when it is
// unloaded. The library's icon table is registered by another static
// object of the library, which may come later: the initialiser makes what
// is still missing.
struct IconLife {
  IconLife() { MakeIcons(); }
  // Walks the same table as MakeIcons. Icon handles copied elsewhere must not be used after this.
  ~IconLife() {
    for (const IconSlot& s : kIcons) vgr::DoneIcons(*s.normal, *s.gray);
  }
};
// Exists for its constructor and destructor. It stands below the variables and the table because
// both are used as soon as it is constructed.
const IconLife g_iconLife;

int g_initCount = 0;

}  // namespace

void Init_() {
  // The first call sees 0 and goes on; the second sees 1 and returns, so the work below is done
  // once however many users call.
  if (g_initCount++ > 0) return;
  // The framework is initialised before MakeIcons asks it for icons again.
  vgr::Init_();
  MakeIcons();
}

}  // namespace sheetlib_
