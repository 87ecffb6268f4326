// The graph library's texts and icons.
#include "dv_chart/dv_chart_.h"

#include "qk/cp1250.h"
#include "views/vgr.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace dv_chart_ {

// Holds the chart module's display texts as constant strings and its two icon arrays. InitIcons
// fills the arrays from the module's resources and DoneIcons releases them, with one flag keeping
// the pair in step. Init_ counts its calls apart from that flag and passes the first on to the
// graphics library.
const char* const _DataViewName = "Vadurerer arazi";
const char* const _ChartTitle = "Název grafu"_cz;
const char* const _AxisXTitle = "Osa nezávisle proměnné"_cz;
const char* const _AxisYTitle = "Osa závisle proměnné"_cz;
const char* const _LegendTitle = "Legenda";
const char* const _DefaultGraphName = "Graph name";
// The order matches the chart type numbers that gr_dlg tests: entries 7, 9, 11, 14 and 16 are the
// horizontal bar types there, so a name cannot move without its number.
const char* const _ChartTypeNames[17] = {
    "Bodový graf"_cz,
    "Plošný graf"_cz,
    "Spojnicový graf"_cz,
    "Spojnicový graf s vyznačením bodů"_cz,
    "XY graf",
    "Spojnicový XY graf"_cz,
    "Sloupcový graf"_cz,
    "Pruhový graf"_cz,
    "Kumulovaný sloupcový graf"_cz,
    "Kumulovaný pruhový graf"_cz,
    "Sloupcový graf překryvný"_cz,
    "Pruhový graf překryvný"_cz,
    "Výsečový graf"_cz,
    "Sloupcový graf s třírozměrnými prvky"_cz,
    "Pruhový graf s třírozměrnými prvky"_cz,
    "Kumulovaný sloupcový graf s třírozměrnými prvky"_cz,
    "Kumulovaný pruhový graf s třírozměrnými prvky"_cz,
};
const char* const idGraphClipboard = "Graph DataView for Windows 32";
const char* const _SaveAsImage = "Uložit do obrázku..."_cz;
const char* const _Options = "Nastavení"_cz;
const char* const _Help = "Nápověda"_cz;
const char* const _Contents = "Obsah";
const char* const _Register = "Rejstřík"_cz;
const char* const _About = "O produktu";
const char* const _About_Title = "O aplikaci";
const char* const _Version = "verze 4.00";
const char* const _Build = "build ";
const char* const kBuildVersion = QK_DV_CHART_BUILD;
const char* const _AxisXSheet = "Osa nezávisle proměnné"_cz;
const char* const _AxisYSheet = "Osa závisle proměnné"_cz;
const char* const _Font = "Font...";
const char* const _Color = "Barva";
const char* const _Pattern = "Vzor";
const char* const _Show = "Zobrazovat";
const char* const _GridTitle = "Rastr";
const char* const _GraphSheet = "Graf";
const char* const _LegendSheet = "Legenda";

// Picons[i] and Gicons[i] come from one resource, numbered riDataView + i.
vgr::TIcon Picons[kIconCount] = {};
vgr::TIcon Gicons[kIconCount] = {};

namespace {

bool loaded = false;
std::int32_t initCount = 0;

// If no module is loaded under that name, the address of a variable of this file finds the module
// holding the code.
w32::HMODULE Self() {
  w32::HMODULE m = w32::GetModuleHandleA("dv_chart.dll");
  return m != nullptr ? m : w32::ModuleOfAddress(reinterpret_cast<const void*>(&loaded));
}

}  // namespace

void InitIcons() {
  if (loaded) return;
  loaded = true;
  const w32::HMODULE self = Self();
  for (std::uint32_t i = 0; i < kIconCount; ++i) vgr::InitResIconsNum(self, riDataView + i, &Picons[i], &Gicons[i]);
}

// Calls are not counted: one DoneIcons undoes several InitIcons, and a later InitIcons loads
// again.
void DoneIcons() {
  if (!loaded) return;
  for (std::uint32_t i = 0; i < kIconCount; ++i) vgr::DoneIcons(Picons[i], Gicons[i]);
  loaded = false;
}

bool IconsLoaded() { return loaded; }

void Init_() {
  if (initCount++ != 0) return;
  vgr::Init_();
}

}  // namespace dv_chart_
