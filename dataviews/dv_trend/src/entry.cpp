// The trend library's DataView entry points (exported under C names for
// the DataView registry), its icons, its cross-hair pointer and its texts.
#include <cstring>

#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "qk/cp1250.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace dv_trend_ {

// The texts ending in a space are prefixes: CODBC::Init passes this one to SetError, which puts
// the data source name straight behind it, so the space must stay.
const char* const _CantConnectTo = "ODBC: Nelze se napojit na "_cz;
const char* const _CantOpenFile = "Nelze otevřít soubor"_cz;
const char* const _InvalidDSNFile = "ODBC: Neplatný soubor zdroje dat (DSN)"_cz;
const char* const _InvalidFile = "Chybný soubor"_cz;
const char* const _UnknownItemType = "Neznámý typ položky"_cz;
const char* const _Legend = "Legenda"_cz;
// As the heading of the values column, this text also sets that column's least width in
// CTrendViewer::NewRect.
const char* const _Values = "Hodnoty"_cz;
// GetDataViewInfo hands this text out as the name of the view, cut to the caller's buffer.
const char* const _Trend = "Trend"_cz;
const char* const _Warning = "Upozornění"_cz;
const char* const _Error = "Chyba"_cz;
const char* const _CantConnectToDSN = "ODBC: Nelze se napojit na DSN "_cz;
const char* const _DataViewFiles = "DataView soubory"_cz;
// This text and the next one are what GetDiagnostic leaves in errorText when reading the ODBC
// records itself fails.
const char* const _SQLInvalidHandle = "SQL Invalid Handle"_cz;
const char* const _SQLInternalError = "SQL Internal Error (001)"_cz;
// The bracket is left open on purpose: GetLastError adds the five-character state, then the
// closing bracket and a space, as in "(SQL state : 08001) " followed by the message.
const char* const _SQLState = "(SQL state : "_cz;
const char* const _QueryRefused = "ODBC: Dotaz dokumentu smí být jen jeden příkaz SELECT"_cz;
const char* const _GraphSize = "Rozměry grafu..."_cz;
const char* const _Undo = "Zpět"_cz;
const char* const _Settings = "Nastavení"_cz;
const char* const _Properties = "Vlastnosti..."_cz;
const char* const _TimeInterval = "Časový interval..."_cz;
const char* const _Cursor = "Kursor"_cz;
const char* const _Modified = "Modifikováno"_cz;
const char* const _GraphDimensionsBox = "Nastavení rozměrů grafu pro tisk"_cz;
const char* const _GraphDimesion = "Rozměry grafu"_cz;
const char* const _Width = "Šířka"_cz;
const char* const _Depth = "Výška"_cz;
const char* const _Units = "Jednotky"_cz;
const char* const _Inches = "Palce"_cz;
const char* const _Centimeters = "Centimetry"_cz;
const char* const _BWPrint = "Černobílý tisk"_cz;
const char* const _Landscape = "Naležato"_cz;
const char* const _FromToBox = "Zobrazit časový interval"_cz;
const char* const _From = "Od"_cz;
const char* const _To = "Do"_cz;
const char* const _Date_yyyymmdd = "Datum (dd.mm.rrrr)"_cz;
const char* const _Time_hhmmss = "Čas (hh:mm:ss)"_cz;
const char* const _SelectTable = "Výběr tabulky"_cz;
const char* const _TableList = "Seznam tabulek"_cz;
const char* const _DecodeTableName = "Dekódovat název tabulky"_cz;
const char* const _FileSelect = "Výběr souboru"_cz;
const char* const _GraphSettingsTitle = "Nastavení trendu"_cz;
const char* const _GraphTab = "Graf"_cz;
const char* const _DataTab = "Data"_cz;
const char* const _SeriesTab = "Série"_cz;
const char* const _StatisticsTab = "Statistika"_cz;
const char* const _TitleText = "Text nadpisu"_cz;
const char* const _LegendTitle = "Nadpis legendy"_cz;
const char* const _TitleFont = "Font nadpisu"_cz;
const char* const _AxisFont = "Font popisu"_cz;
const char* const _Grid = "Mřížka"_cz;
const char* const _NumberOfHorizontalLines = "Počet horizontálních čar"_cz;
const char* const _NumberOfVerticalLines = "Počet vertikálních čar"_cz;
const char* const _GridStyle = "Druh čáry"_cz;
const char* const _ShowGridLines = "Zobrazovat mřížku"_cz;
const char* const _ShowDate = "Zobrazovat datum"_cz;
const char* const _ShowTime = "Zobrazovat čas"_cz;
const char* const _Content = "Vzhled"_cz;
const char* const _Title = "Nadpis"_cz;
const char* const _LeftVerticalAxis = "Levá osa"_cz;
const char* const _RightVerticalAxis = "Pravá osa"_cz;
const char* const _HorizontalAxis = "x osa"_cz;
const char* const _Statistics = "Statistika"_cz;
const char* const _Time = "Čas"_cz;
const char* const _Colors = "Barvy"_cz;
const char* const _TextColor = "Popis"_cz;
const char* const _TitleColor = "Nadpis"_cz;
const char* const _GridColor = "Mřížka"_cz;
const char* const _GraphColor = "Graf"_cz;
const char* const _BorderColor = "Okraje"_cz;
const char* const _SheetColor = "Tabulka"_cz;
const char* const _LineColor = "Čáry"_cz;
const char* const _ValueColor = "Hodnoty"_cz;
const char* const _MaskOrName = "Maska nebo jméno databázového souboru"_cz;
const char* const _Browse = "Vyhledat..."_cz;
const char* const _NoOfSamples = "Počet zobrazených vzorků"_cz;
const char* const _SQL_Command = "SQL výběrový dotaz"_cz;
const char* const _ODBC = "ODBC"_cz;
const char* const _DSN = "Zdroj dat (DSN)"_cz;
const char* const _EnableODBC = "Používat ODBC"_cz;
const char* const _UserName = "Uživatel"_cz;
const char* const _Password = "Heslo"_cz;
const char* const _Date = "Datum"_cz;
const char* const _DT_ItemName = "Název položky"_cz;
const char* const _DT_DisplayFormat = "Zobrazovaný formát"_cz;
const char* const _DT_ItemFormat = "Formát v položce"_cz;
const char* const _SelectDatabaseFile = "Výběr databázového souboru"_cz;
const char* const _ItemName = "Položka"_cz;
const char* const _TextLabel = "Popis osy"_cz;
const char* const _Precision = "Přesnost"_cz;
const char* const _RangeFrom = "Rozsah od"_cz;
const char* const _RangeTo = "Rozsah do"_cz;
const char* const _LineStyle = "Druh čáry"_cz;
const char* const _Status = "Status"_cz;
const char* const _Selected = "Vybraná"_cz;
const char* const _Invisible = "Skrytá"_cz;
const char* const _SeriesList = "Seznam sérií"_cz;
const char* const _Update = "Opravit"_cz;
const char* const _Add = "Přidat"_cz;
const char* const _Insert = "Vložit"_cz;
const char* const _Delete = "Smazat"_cz;
const char* const _ItemNameNotDefined = "Není definováno jméno položky"_cz;
const char* const _ItemNameCantBeginNumber = "Jméno položky nesmí začínat číslicí"_cz;
const char* const _InadmissibleCharInItemName = "Nepřípustný znak v názvu položky"_cz;
const char* const _InvalidRange = "Neplatný rozsah hodnot"_cz;
const char* const _UpdateChanges = "Akceptovat provedené změny v sérii ?"_cz;
const char* const _Length = "Délka"_cz;
const char* const _Show = "Zobrazit"_cz;
const char* const _Yes = "Ano"_cz;
const char* const _AboutVersion = "Verze DataView "_cz;
const char* const strDATE = "DATE";
const char* const strTIME = "TIME";

// Both names hold the same icon: InitIcons copies the first into the second, so DoneIcons releases
// it once and merely clears the copy.
vgr::TIcon PiconTrendViewer = nullptr, NiconTrendViewer = nullptr;
// Each P and G pair is filled from one resource id through kPairs, the P variable as the picture
// and the G variable as its grey form.
vgr::TIcon PiconUndo = nullptr, GiconUndo = nullptr, PiconGraphSettings = nullptr, GiconGraphSettings = nullptr,
           PiconDataSettings = nullptr, GiconDataSettings = nullptr, PiconSerieSettings = nullptr,
           GiconSerieSettings = nullptr, PiconStatsSettings = nullptr, GiconStatsSettings = nullptr,
           PiconXRangeSettings = nullptr, GiconXRangeSettings = nullptr, PiconShowCursor = nullptr,
           GiconShowCursor = nullptr, PiconFontSelect = nullptr, GiconFontSelect = nullptr,
           PiconFileSelect = nullptr, GiconFileSelect = nullptr, PiconDSNSelect = nullptr,
           GiconDSNSelect = nullptr, PiconLineFull = nullptr, GiconLineFull = nullptr, PiconLineDot = nullptr,
           GiconLineDot = nullptr, PiconLineDashed = nullptr, GiconLineDashed = nullptr,
           PiconLineDashDot = nullptr, GiconLineDashDot = nullptr, PiconLineDashDotDot = nullptr,
           GiconLineDashDotDot = nullptr;

// It stays empty until the first call of dv_trend_::Init_ draws it.
TMouseShape msCross;

namespace {
// Besides guarding InitIcons and DoneIcons, this variable lends its address to Self, so it must
// remain a static object of this module.
bool loaded = false;
// This counter belongs to dv_trend_ alone; the entry points in dv_trend keep their own, so either
// Init_ can be called first.
std::uint32_t initCount = 0;

// It holds the addresses of the icon variables, not their values, so that one table serves both
// loading and releasing.
struct TIconPair {
  std::uint32_t id;
  vgr::TIcon* picture;
  vgr::TIcon* grey;
};
// Loading and releasing both walk this table. An icon variable without a row here would stay null,
// and a variable listed twice would be loaded and released twice.
const TIconPair kPairs[] = {
    {riUndo, &PiconUndo, &GiconUndo},
    {riGraphSettings, &PiconGraphSettings, &GiconGraphSettings},
    {riDataSettings, &PiconDataSettings, &GiconDataSettings},
    {riSerieSettings, &PiconSerieSettings, &GiconSerieSettings},
    {riStatsSettings, &PiconStatsSettings, &GiconStatsSettings},
    {riXRangeSettings, &PiconXRangeSettings, &GiconXRangeSettings},
    {riShowCursor, &PiconShowCursor, &GiconShowCursor},
    {riFontSelect, &PiconFontSelect, &GiconFontSelect},
    {riFileSelect, &PiconFileSelect, &GiconFileSelect},
    {riDSNSelect, &PiconDSNSelect, &GiconDSNSelect},
    {riLineFull, &PiconLineFull, &GiconLineFull},
    {riLineDot, &PiconLineDot, &GiconLineDot},
    {riLineDashed, &PiconLineDashed, &GiconLineDashed},
    {riLineDashDot, &PiconLineDashDot, &GiconLineDashDot},
    {riLineDashDotDot, &PiconLineDashDotDot, &GiconLineDashDotDot},
};

// Looks the library up by its file name first. If no module of that name is loaded, for instance
// because the code is linked into another module, it takes the module that contains the variable
// loaded, since the icon resources are sought there.
w32::HMODULE Self() {
  w32::HMODULE m = w32::GetModuleHandleA("dv_trend.dll");
  return m != nullptr ? m : w32::ModuleOfAddress(reinterpret_cast<const void*>(&loaded));
}
}  // namespace

// Loads the whole set once; further calls return at once until DoneIcons has run. GetDataViewInfo
// calls it on demand, so the icons need no separate set-up before the view is listed.
void InitIcons() {
  if (loaded) return;
  // The flag is set before the loading and whatever its outcome, so an icon that could not be
  // loaded is not tried again before DoneIcons.
  loaded = true;
  const w32::HMODULE self = Self();
  PiconTrendViewer = vgr::InitResIconNum(self, riTrendViewer);
  NiconTrendViewer = PiconTrendViewer;
  for (const TIconPair& p : kPairs) vgr::InitResIconsNum(self, p.id, p.picture, p.grey);
}

// Releases what InitIcons loaded and does nothing when no set is loaded. Icons handed out by
// GetDataViewInfo are these same handles, so they must no longer be in use.
void DoneIcons() {
  if (!loaded) return;
  vgr::DoneIcon(PiconTrendViewer);
  // This was a copy of the handle just released; left as it was, it would dangle.
  NiconTrendViewer = nullptr;
  for (const TIconPair& p : kPairs) {
    vgr::DoneIcon(*p.picture);
    vgr::DoneIcon(*p.grey);
  }
  // Clearing the flag lets a later InitIcons load the set afresh.
  loaded = false;
}

bool IconsLoaded() { return loaded; }

// The body runs on the first call only; later calls just raise the counter. It draws the pointer
// but loads no icons, which is left to InitIcons.
void Init_() {
  if (initCount++ > 0) return;
  vgr::Init_();
  // The cross-hair: lines in column 6 and row 6 with a gap round the
  // centre, and the four pixels diagonal to it.
  msCross = TMouseShape{};
  msCross.width = msCross.height = 13;
  // The hot spot is the centre of the 13 by 13 shape, where the two lines would cross.
  msCross.hotX = msCross.hotY = 6;
  // Each row is a 16-bit word with column 0 in the top bit. Column 6 is therefore 1 << 9, or
  // 0x0200, which is the whole of row 0; columns 13 to 15 stay clear.
  auto set = [](std::int32_t x, std::int32_t y) { msCross.image[y] |= std::uint16_t(1u << (15 - x)); };
  for (std::int32_t i = 0; i < 13; ++i) {
    msCross.mask[i] = 0xFFFF;
    // Leaving out 5, 6 and 7 makes the gap, so the arms cover 0 to 4 and 8 to 12. Row 6 becomes
    // 0xF8F8, and row 5, which only gets diagonal pixels at columns 5 and 7, becomes 0x0500.
    if (i <= 4 || i >= 8) {
      set(6, i);
      set(i, 6);
    }
  }
  set(5, 5), set(7, 5), set(5, 7), set(7, 7);
  // No icon until the icons are loaded.
  if (!loaded) NiconTrendViewer = nullptr;
}

}  // namespace dv_trend_

namespace dv_trend {

namespace {
std::uint32_t initCount = 0;
}

// Creates a new viewer on the heap for each call and keeps no pointer to it, so ownership passes
// to the caller. The constructor alone is not enough: Init must run before the viewer is handed
// out.
vdata::CDataView* InitDataView() {
  auto* viewer = new CTrendViewer;
  viewer->Init(kInitialRect);
  return viewer;
}

// The id is the same for every viewer of this library, so no instance is needed to ask for it.
void ScanDataId(vdata::TStr3_& id) { id = kTrendId; }

// Steps through the ids this library can open, with id as both input and output. NilId starts the
// walk and yields kTrendId; kTrendId, or any other value, yields NilId, which ends it. So a caller
// that starts from NilId sees exactly one id.
void ScanOpenId(std::uint32_t high, char* id) {
  // high is the highest index of the buffer, not its size. A buffer too short for an id is left
  // unchanged.
  if (id == nullptr || high < vdata::kIdHigh) return;
  vdata::TStr3_ current;
  std::memcpy(current.data(), id, current.size());
  const vdata::TStr3_& next = current == vdata::NilId ? kTrendId : vdata::NilId;
  std::memcpy(id, next.data(), next.size());
}

// Answers NilId straight away, so a walk over these ids ends before it has found one.
void ScanPrependId(vdata::TStr3_& id) { id = vdata::NilId; }

std::uint32_t Version() { return vdata::kDataViewVersion; }

// Fills in the display name and the icon; a null name skips the text but still yields the icon.
// The buffer needs high + 1 bytes, because the terminating zero may land on index high: with high
// 3, "Trend" is stored as "Tre" and a zero in name[3].
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon) {
  if (name != nullptr) {
    std::size_t n = std::strlen(dv_trend_::_Trend);
    if (n > high) n = high;
    std::memcpy(name, dv_trend_::_Trend, n);
    name[n] = '\0';
  }
  // The caller may ask before anything else has loaded the icons; without this call the icon could
  // still be null.
  dv_trend_::InitIcons();
  // The caller receives the library's shared handle, which DoneIcons releases, and so must not
  // release it itself.
  icon = dv_trend_::PiconTrendViewer;
}

// Sets up the units this library builds on and then its own part, once however often it is called.
// The counter goes up before the other units are called, so a call that comes back here during the
// set-up returns at once instead of recursing.
void Init_() {
  if (initCount++ > 0) return;
  view::Init_();
  vmsg_::Init_();
  vstock::Init_();
  vdata::Init_();
  vdata_::Init_();
  vdlg::Init_();
  dv_trend_::Init_();
}

}  // namespace dv_trend

QK_DATAVIEW_EXPORTS(dv_trend)
