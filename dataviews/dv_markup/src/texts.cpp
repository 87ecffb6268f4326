// The HTML DataView's texts and icons (module dv_markup_).
#include "dv_markup/texts.h"

#include "qk/cp1250.h"
#include "w32/resource.h"

namespace dv_markup_ {

// Holds the texts of the user interface as constants and its icons as variables that are null
// until loaded. InitIcons loads the icons from the resources of this module for the first user,
// and DoneIcons releases them with the last one. Between these two calls the users share the same
// handles, so each InitIcons needs its own DoneIcons.
const char* const sPageSp = "Strana "_cz;
// The blanks belong to the texts, so numbers can be joined on directly, as in "Strana 3 z 12".
const char* const sSpOfSp = " z "_cz;
const char* const sAbout = "O produktu"_cz;
const char* const sAbout_Copyright2 = "Všechna práva vyhrazena."_cz;
// The version number also stands in sVersionNumber; the two have to change together.
const char* const sAbout_Version = "verze 3.10"_cz;
const char* const sAbout_Product = "Prohlížeč HTML pro Quorvik Lab"_cz;
const char* const sAbout_Title = "O produktu"_cz;
const char* const sSource = "Editovat zdrojový dokument"_cz;
const char* const sScrolling = "Hladké rolování"_cz;
const char* const sFind = "Vyhledávání"_cz;
const char* const sFont = "Font"_cz;
const char* const sHistory = "Historie"_cz;
const char* const sGoTo = "Jdi na ..."_cz;
const char* const sFormatting3D = "Probíhá formátování..."_cz;
const char* const sCompiling3D = "Probíhá překlad..."_cz;
const char* const sDocument = "Dokument"_cz;
const char* const sStopCompiling = "Zastavit překlad"_cz;
const char* const sReload = "Znovu nahrát dokument"_cz;
const char* const sHistory3D = "Historie..."_cz;
const char* const sGoBack = "Zpět"_cz;
const char* const sFontDown = "Zmenšit font"_cz;
const char* const sFontNormal = "Původní font"_cz;
const char* const sFontUp = "Zvětšit font"_cz;
const char* const sSettings3D = "Nastavení..."_cz;
const char* const sOpeningFile = "Otevírá se soubor "_cz;
const char* const sDone_Dt = "Hotovo."_cz;
const char* const sCompiling = "Probíhá překlad dokumentu "_cz;
const char* const sHTMLViewer = "HTML Viewer"_cz;
const char* const sAccessedLink = "Zpřístupněný odkaz"_cz;
const char* const sPressedLink = "Stisknutý odkaz"_cz;
const char* const sNonaccessedLink = "Nezpřístupněný odkaz"_cz;
const char* const sText = "Text"_cz;
const char* const sBackground = "Pozadí dokumentu"_cz;
const char* const sImageFrame = "Rámeček obrázku"_cz;
const char* const sColors = "Barvy"_cz;
const char* const sShowLinksUnderlined = "Zobrazit odkazy podtrženě"_cz;
const char* const sAlwaysUseMyDefinedColor = "Vždy použít následující barvy"_cz;
const char* const sSettings = "Nastavení"_cz;
const char* const sVersionNumber = "3.10"_cz;
// The week starts with Sunday at index 0.
const char* const sDays[7] = {"Ne"_cz, "Po"_cz, "Út"_cz, "St"_cz, "Čt"_cz, "Pá"_cz, "So"_cz};
// January is at index 0, so a month number counted from 1 needs 1 taken off. The names are in the
// form used after a day number and end in a blank for the year.
const char* const sMonths[12] = {"ledna "_cz,    "února "_cz,  "března "_cz, "dubna "_cz,
                                 "května "_cz,   "června "_cz, "července "_cz, "srpna "_cz,
                                 "září "_cz,     "října "_cz,  "listopadu "_cz, "prosince "_cz};

vgr::TIcon piHTML = nullptr;
vgr::TIcon piBack = nullptr, giBack = nullptr;
vgr::TIcon piStop = nullptr, giStop = nullptr;
vgr::TIcon piViewSource = nullptr, giViewSource = nullptr;
vgr::TIcon piFontUp = nullptr, giFontUp = nullptr;
vgr::TIcon piFontNormal = nullptr, giFontNormal = nullptr;
vgr::TIcon piFontDown = nullptr, giFontDown = nullptr;
vgr::TIcon piReload = nullptr, giReload = nullptr;
vgr::TIcon piHistory = nullptr, giHistory = nullptr;
// Frames in playing order; CHTMLActivityView::PaintView uses the frame number as the index and
// draws nothing for a null entry.
vgr::TIcon IEArray[kActivityFrames] = {};

namespace {

std::uint32_t useCount = 0;
std::uint32_t initCount = 0;

// The tool icons with their grey forms, by resource.
struct TIconPair {
  std::uint32_t id;
  vgr::TIcon* normal;
  vgr::TIcon* gray;
};
// Holds the addresses of the icon variables, so that loading, releasing and forgetting run over
// one table. A tool icon missing here would stay null.
const TIconPair kToolIcons[] = {
    {riBack, &piBack, &giBack},         {riStop, &piStop, &giStop},
    {riViewSource, &piViewSource, &giViewSource}, {riFontUp, &piFontUp, &giFontUp},
    {riFontNormal, &piFontNormal, &giFontNormal}, {riFontDown, &piFontDown, &giFontDown},
    {riReload, &piReload, &giReload},   {riHistory, &piHistory, &giHistory},
};

// Only clears the variables and releases nothing, so loaded icons must be released first.
void ForgetIcons() {
  piHTML = nullptr;
  for (const TIconPair& p : kToolIcons) *p.normal = *p.gray = nullptr;
  for (vgr::TIcon& frame : IEArray) frame = nullptr;
}

}  // namespace

// Only the first user loads. Two InitIcons and two DoneIcons take the count through 1, 2, 1 and 0,
// and the icons go at the last step.
void InitIcons() {
  if (useCount > 0) {
    ++useCount;
    return;
  }
  // With the count at 0 this releases nothing and just sets the variables to null.
  DoneIcons();
  ++useCount;
  // The address of a variable in this module finds the module whose resources hold the icons,
  // which need not be the program's own file.
  void* self = w32::ModuleOfAddress(reinterpret_cast<const void*>(&useCount));
  piHTML = vgr::InitResIconNum(self, riHTML);
  for (const TIconPair& p : kToolIcons) vgr::InitResIconsNum(self, p.id, p.normal, p.gray);
  // The frames need consecutive resource numbers, in playing order.
  for (std::uint32_t i = 0; i < kActivityFrames; ++i) IEArray[i] = vgr::InitResIconNum(self, riActivityFirst + i);
}

void DoneIcons() {
  if (useCount > 1) {
    --useCount;
    return;
  }
  if (useCount == 1) {
    useCount = 0;
    for (vgr::TIcon& frame : IEArray) vgr::DoneIcon(frame);
    vgr::DoneIcon(piHTML);
    for (const TIconPair& p : kToolIcons) vgr::DoneIcons(*p.normal, *p.gray);
  }
  ForgetIcons();
}

std::uint32_t IconUseCount() { return useCount; }

// Counts apart from useCount and loads no icons; InitIcons has to be called for those.
void Init_() {
  if (initCount++ > 0) return;
  vgr::Init_();
}

}  // namespace dv_markup_
