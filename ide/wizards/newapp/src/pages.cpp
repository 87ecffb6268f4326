// The new-application wizard's pages: each built from the options, taken
// back into them on every change notification (and once when it is
// built), with its enabling rules; page 5's panel lists; the summary.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "dv_pict/imageview.h"
#include "qk/cp1250.h"
#include "qk_cont/controls.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/texts.h"
#include "qk_wiz/wizard.h"
#include "qkw_newa/icons.h"
#include "qkw_newa/wizard.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/vgr.h"

using namespace qk::literals;

namespace qkw_newa {

namespace {

using vcore::TRect;

// --- Texts ---------------------------------------------------------------------------------------
constexpr const char* kIntroMode2 =
    "Nejdříve je nutno zvolit způsob práce aplikačního programu. "
    "Poté je možno buď tlačítkem <Další> vytvořit "
    "pomocí průvodce základní strukturu aplikace nebo ihned přejít "
    "zpět do vývojového prostředí tlačítkem "
    "<Dokončit>."_cz;
constexpr const char* kIntro =
    "Nejdříve je nutno zvolit způsob práce aplikačního programu. Poté "
    "je možno tlačítkem <Další> pokračovat "
    "pomocí průvodce ve tvorbě základních struktur aplikace. "
    "Nechcete-li služeb průvodce využít, stiskněte "
    "tlačítko <Zrušit>."_cz;
constexpr const char* kRealTimeOption = "Aplikace pracující v reálném čase"_cz;
constexpr const char* kRealTimeText =
    "U aplikace pracující v reálném čase má veškerou funkčnost "
    "pod kontrolou autor aplikace. V tomto módu je "
    "možno vytvářet programy pro přímé řízení strojů a regulaci. "
    "Autor aplikace má k dispozici veškeré "
    "prostředky pro tvorbu přesně časovaných algoritmů a funkcí. "
    "Funkčnost aplikace je značně závislá na "
    "kvalitě návrhu."_cz;
constexpr const char* kDataDrivenOption = "Aplikace volně běžící v závislosti na změnách dat"_cz;
constexpr const char* kDataDrivenText =
    "Volně běžící systém je vhodný pro většinu vizualizačních "
    "a operátorských aplikací. Časování systému je "
    "automatické a plně řízeno daty, proto je návrh aplikace v "
    "tomto módu podstatně méně náročný. Funkčnost "
    "aplikace je méně závislá na kvalitě návrhu."_cz;
constexpr const char* kNameFirst = "Aplikace musí být před prvním spuštěním pojmenována a uložena na disk."_cz;
constexpr const char* kFileLabel = "Jméno souboru aplikace"_cz;
constexpr const char* kDirLabel = "Adresář aplikace"_cz;
constexpr const char* kBrowse = "Procházet..."_cz;

// Pages 2 and 3 speak of the desktop and of a window without naming the
// Windows desktop they once named: the system runs on an X desktop here.
constexpr const char* kPage2Text =
    "Virtuální přístroje je většinou vhodné umístit na plochu "
    "základního panelu a jen v menší míře přímo na "
    "pracovní plochu. Zde je možno stanovit velikost a "
    "základní vlastnosti hlavního panelu aplikace "
    "vzhledem k pracovní ploše."_cz;
constexpr const char* kStyleGroup = "Styl základního panelu aplikace"_cz;
constexpr const char* kGivenSize = "Zadaná velikost"_cz;
constexpr const char* kWholeScreen = "Přes celou obrazovku"_cz;
// In the order of the values in BuildPage2 and of the members in UpdateActualPage, which pair with
// these labels by index.
constexpr const char* kSizeLabels[4] = {"Vodorovná pozice"_cz, "Svislá pozice"_cz, "Šířka"_cz, "Výška"_cz};
constexpr const char* kCentre = "Umístit aplikaci uprostřed obrazovky"_cz;
// As the wizard has always written them.
constexpr const char* kTaskbar[3] = {"Pod Taskbar", "Nad Taskbar", "Mimo Taksbar"};
constexpr const char* kAdapt = "Přizpůsobit libovolnému rozlišení"_cz;

constexpr const char* kPage3Text =
    "Nejčastějším uspořádáním aplikace je řada překrývajících se "
    "panelů s možností volby panelu, který právě "
    "překrývá všechny ostatní panely a je tedy jediný viditelný. "
    "Řada jednodušších aplikací může vystačit i s "
    "jediným obrazovým panelem."_cz;
constexpr const char* kConfigGroup = "Konfigurace panelů v aplikaci"_cz;
// Line i stands for the PanelConfig value i + 1, both when the page is built and when it is read
// back.
constexpr const char* kConfigs[3] = {"Překrývající se panely s volbou viditelnosti uživatelem"_cz,
                                     "Překrývající se panely bez volby viditelnosti uživatelem"_cz,
                                     "Aplikace s jediným panelem"_cz};
constexpr const char* kCountLabel = "Počet obrazových panelů mimo hlavního panelu pozadí"_cz;
constexpr const char* kInWindow = "Hlavní panel aplikace v okně"_cz;
constexpr const char* kNoResize = "Okno hlavního panelu bez možnosti změn rozměru uživatelem"_cz;

constexpr const char* kPage4Text =
    "Možností jak vyřešit přepínání viditelnosti panelů je velmi "
    "mnoho. Zde je možnost vybrat některý z "
    "nejčastěji používaných způsobů."_cz;
constexpr const char* kMethodGroup = "Způsob přepínání viditelnosti panelů v aplikaci"_cz;
// Line i is the switching method i + 1. The first six offer hot keys and the last five do not, the
// same split that HasHotKeys and the disabling on page 5 test by range, so the order here must
// follow the method numbers.
constexpr const char* kMethods[kSwitchMethods] = {
    "Záložky i horké klávesy"_cz,
    "Menu i horké klávesy"_cz,
    "Přepínací tlačítka i horké klávesy"_cz,
    "Tlačítka i horké klávesy"_cz,
    "Aktivní oblasti hlavního panelu i horké klávesy"_cz,
    "Pouze horké klávesy"_cz,
    "Pouze záložky"_cz,
    "Pouze menu"_cz,
    "Pouze přepínací tlačítka"_cz,
    "Pouze tlačítka"_cz,
    "Pouze aktivní oblasti hlavního panelu"_cz,
};

constexpr const char* kPage5Text =
    "Můžete změnit automaticky vytvořená jména panelů a pokud jste "
    "dříve nezvolili ovládání bez horkých kláves, "
    "pak i horké klávesy pro vyvolání daného panelu. Položka, "
    "kterou vyberete v seznamu, se přenese do "
    "editačního řádku nad tímto seznamem, kde ji můžete změnit"_cz;
// As the wizard has always written it.
constexpr const char* kNameFrame = "Jmého panelu"_cz;
// Word i on page 5 belongs to list i + 1, because list 0 holds the names.
constexpr const char* kWordFrames[3] = {"Událost"_cz, "Příznak"_cz, "Klávesa"_cz};

constexpr const char* kPage6Text =
    "Ovládací prvky pro přepínání panelů mohou být kdekoliv, "
    "důležitá je však přehlednost a pohodlí pro "
    "ovládání. Proto bývají ovládací prvky většinou umístěny u "
    "okraje hlavního panelu nebo pracovní plochy. Při "
    "ovládání myši nebo jiného ukazovacího zařízení pravou rukou "
    "bývají ovládací prvky nejčastěji umístěny "
    "podél pravého okraje hlavního panelu."_cz;
constexpr const char* kPlacementGroup = "Umístění ovládacích prvků pro přepínání panelů"_cz;
// In the order of the ControlsPlacement values from 1, which is also the order of the offered
// flags and the icons on page 6.
constexpr const char* kPlacements[4] = {"Vpravo", "Vlevo", "Nahoře"_cz, "Dole"};
constexpr const char* kControlsWidth = "Šířka ovládacího panelu"_cz;
constexpr const char* kControlsDepth = "Výška ovládacího panelu"_cz;

constexpr const char* kPage7Text =
    "Průvodce může vygenerovat rovněž časovací selector, který může "
    "být při dalším vývoji aplikace využit pro "
    "aktivování přístrojů ve viditelných panelech a odpojování "
    "časování přístrojů v momentálně neviditelných "
    "panelech."_cz;
constexpr const char* kSelector = "Generovat strukturu časovacího selectoru"_cz;
constexpr const char* kStep = "Časový krok selectoru"_cz;
constexpr const char* kPage7Text2 =
    "Řadu zobrazovacích a indikačních přístrojů není nutno časovat "
    "když nejsou právě viditelné. Jejich "
    "zařazením do příslušné větve časovacího selectoru je možno "
    "ušetřit značnou část zbytečně spotřebovávaného "
    "výkonu počítače. Časovací selektory je možno dále v aplikaci "
    "doplňovat podle požadavků na časový krok a "
    "podle funkce časovacího algoritmu"_cz;

constexpr const char* kPage8Short =
    "Zde můžeme nastavit několik nejdůležitějších parametrů, které "
    "mohou ovlivnit správný start, běh a časování "
    "aplikačního programu."_cz;
constexpr const char* kPage8Text =
    "Zde můžeme nastavit několik nejdůležitějších parametrů, které "
    "mohou ovlivnit správný start, běh a časování "
    "aplikačního programu. Všechna systémová nastavení je možno "
    "později modifikovat v záložce <Inspektory> "
    "vývojového prostředí"_cz;
constexpr const char* kTimingGroup = "Časování aplikace a reálný čas"_cz;
constexpr const char* kDelays[3] = {"Nejdelší přípustné zpoždění čtení dat přes ovladače (sec)"_cz,
                                    "Nejdelší přípustné zpoždění zápisu dat přes ovladače (sec)"_cz,
                                    "Nejdelší přípustný časový skluz aplikace (sec)"_cz};
constexpr const char* kHardRealTime = "Striktní dodržování reálného času i na úkor překreslování grafiky"_cz;
constexpr const char* kPaintTime = "Přípustná doba nepřekreslení grafiky při striktním reálném čase (sec)"_cz;
constexpr const char* kShowTiming = "Zobrazovat okno s informacemi o časování systému"_cz;
constexpr const char* kStartGroup = "Start aplikace";
constexpr const char* kSkipInit = "Nezapisovat do výstupních kanálů inicializační hodnoty"_cz;
constexpr const char* kNoAsync = "Nešířit asynchronní události při inicializaci přístrojů"_cz;

constexpr const char* kSummaryTop =
    "Aplikační program byl podle zadaných parametrů vygenerován a uložen do souboru:"_cz;
constexpr const char* kSummaryDirectories =
    "V programu byla vytvořena sekce directories s definicemi přesměrování základních datových "
    "souborů "
    "souvisejících s aplikací do stejného adresáře. Obsahem této sekce se systém Quorvik Lab řídí "
    "při "
    "vyhledávání těchto datových souborů během spouštění a běhu aplikace."_cz;
constexpr const char* kSummaryTabs =
    "Jednotlivé panely v aplikačním programu je podle nastavených parametrů možno přepínat pouze "
    "prostřednictvím záložek bez horkých kláves. Virtuální přístroj tab_switch samostatně "
    "zajišťuje přepínání "
    "panelů tak, že jim přímo volá patřičné QCL metody. Do aplikace proto nejsou začleněny "
    "proměnné ani "
    "programy pro řízení skrývání a zviditělňování jednotlivých panelů. S výjimkou objektů label "
    "pro viditelné "
    "rozlišení jednotlivých panelů nejsou v aplikaci žádné datové elementy a objekty, které by "
    "nebyly nezbytné "
    "pro funkčnost aplikace."_cz;
constexpr const char* kSummaryChoice =
    "Do aplikačního programu byly podle nastavených parametrů kromě viditelných komponent panelů a "
    "přepínacích "
    "prvků vygenerovány také režijní proměnné a programy pro skrývání a zviditelňování "
    "jednotlivých panelů. S "
    "výjimkou objektů label pro viditelné rozlišení jednotlivých panelů nejsou v aplikaci žádné "
    "datové elementy "
    "a objekty, které by nebyly nezbytné pro funkčnost aplikace."_cz;
constexpr const char* kSummaryNoChoice =
    "I když aplikační program podle zadaných voleb v současné "
    "podobě neumožňuje uživateli přepínat mezi "
    "viditelnými panely, do aplikace jsou zařazeny proměnné i "
    "programy pro skrývání a zviditelňování panelů. "
    "Tato data a programy mohou být později využity při "
    "řešení viditelnosti panelů jako odezvu na události "
    "nebo jako aktivitu algoritmu aplikačního programu."_cz;
constexpr const char* kSummarySingle =
    "Podle nastavených parametrů byl vytvořen velmi jednoduchý aplikační program s jediným "
    "panelem. Do "
    "aplikace nejsou zařazeny žádné proměnné ani režijní programy."_cz;
constexpr const char* kSummaryBottom =
    "Program bude zaveden do vývojového prostředí systému "
    "Quorvik Lab, kde můžete bezprostředně začít na "
    "aplikaci dále pracovat."_cz;

constexpr std::int32_t kBottomRoom = 40;
// The room a page leaves right of its controls (inside a group too).
constexpr std::int32_t kPageRightMargin = 10;
// The command an image view takes before it loads anything (no busy
// cursor) and the event class it comes with.
constexpr std::uint32_t kQuietPicture = qk_wiz::kPictureQuietCommand;
// Real count boxes show one decimal.
constexpr std::uint32_t kRealDecimals = 1;
// Page 6's veils over the placements a method does not offer.
constexpr std::int32_t kVeilW = 80, kVeilH = 60;
// The framework gives static texts and fields no natural height: a text
// line and a field are this high where the page leaves the height open.
constexpr std::int32_t kTextHeight = 16;
constexpr std::int32_t kFieldHeight = 20;
// Page 1: the room between its lines, the indent of a mode's text, the gap
// after a field's label and the Browse button's width.
constexpr std::int32_t kPage1Gap = 2, kModeIndent = 20, kLabelGap = 6, kBrowseW = 90;
// The summary: the room between its texts and the column of texts beside
// the picture.
constexpr std::int32_t kSummaryGap = 2, kSummaryColumnX = 220;
// Page 5: the names list lines and the lists of the words.
enum { lsNames, lsEvents, lsFlags, lsKeys };

// BuildPage passes an event of this kind after building a page, which makes UpdateActualPage apply
// the enabling rules without any control having changed.
bool IsEmpty(const vcore::TEvent& e) { return e.Kind == 0; }
// The null test keeps a control that was not built from matching an event that carries no data.
bool From(const vcore::TEvent& e, const void* control) { return control != nullptr && e.Data == control; }

template <std::size_t N>
bool FromAny(const vcore::TEvent& e, view::CView* const (&controls)[N]) {
  for (view::CView* c : controls)
    if (From(e, c)) return true;
  return false;
}

// Takes a null view without complaint and repaints after the change, so callers need not
// invalidate the control themselves.
void Enable(view::CView* v, bool on) {
  if (v == nullptr) return;
  v->SetDisable(!on);
  v->InvalidateView();
}

// The buffer must hold high + 1 bytes, since the terminator goes to to[high]. Longer text is cut.
void CopyText(char* to, std::size_t high, const std::string& from) {
  std::strncpy(to, from.c_str(), high);
  to[high] = '\0';
}

}  // namespace

// --- Registration ------------------------------------------------------------------------------

namespace {

// A check box or radio button whose text reaches past right wraps to two
// lines of its font, as wide as the room up to right.
void FitToRight(vcont::CCheckBox* b, std::int32_t right) {
  // With the limit at 500, a box at x 20 that is 520 wide becomes 480 wide and twice as high. The
  // height is doubled once, so two lines are the most a text gets. A box that fits keeps its
  // natural size.
  if (b->Rect.x + b->Rect.w <= right) return;
  b->Rect.w = right - b->Rect.x;
  b->Rect.h *= 2;
}

}  // namespace

// Registers a view with the window and returns it, so that the caller can store it in page_. A
// check box must have had its Init before this, because the fit reads its natural size; edit
// boxes, lists and plain buttons may be initialised afterwards.
template <typename T>
T* CNewApplicationWizard::Add(T* v, view::CView* before) {
  if constexpr (std::is_base_of_v<vcont::CCheckBox, T>) FitToRight(v, pageLeft + pageWidth - kPageRightMargin);
  // An explicit neighbour takes precedence over the holding back of paragraphs. Page 8 uses this
  // to put its texts directly before their group.
  if (before != nullptr) RegisterBefore(v, before);
  // Paragraphs lie behind the page's controls (their rectangles reach
  // over the controls below them): registered when the page is complete.
  else if constexpr (std::is_base_of_v<vcont::CParagraphText, T>)
    behind_.push_back(v);
  else
    Register(v);
  return v;
}

// Places here are relative to the group, not to the window. With a font 16 high, a radio button
// given y 5 in a titled group ends up at 21.
template <typename T>
T* CNewApplicationWizard::AddTo(vcont::CButtonGroup* group, T* v) {
  // In a titled group the places count from under the title's line.
  if (group->Framed()) v->Rect.y += vgr::GetTextD(vgr::DefaultFont());
  // The limit is the group's own width less the margin, as the view's x also counts from the
  // group's left edge.
  if constexpr (std::is_base_of_v<vcont::CCheckBox, T>) FitToRight(v, group->Rect.w - kPageRightMargin);
  group->Register(v);
  // These views belong to the group rather than to the window's own list, so the page keeps a
  // separate record of them.
  page_.inGroups.push_back(v);
  return v;
}

namespace {

vcont::CParagraphText* Paragraph(const TRect& r, const char* text) {
  auto* p = new vcont::CParagraphText;
  p->Init(r, text);
  return p;
}
// A height of 0 means the page leaves it open, and the text then gets one line of 16.
vcont::CStaticText* Static(TRect r, const char* text) {
  auto* s = new vcont::CStaticText;
  if (r.h == 0) r.h = kTextHeight;
  s->Init(r, text);
  return s;
}
// Width and height 0 let Init work out the natural size from the text, which Add and AddTo then
// compare with the room on the page. T allows another button class with the same Init.
template <typename T = vcont::CRadioButton>
T* Radio(std::int32_t x, std::int32_t y, const char* text, bool checked) {
  auto* b = new T;
  b->Init(TRect{x, y, 0, 0}, text, checked);
  return b;
}
vcont::CCheckBox* Check(std::int32_t x, std::int32_t y, const char* text, bool checked) {
  auto* b = new vcont::CCheckBox;
  b->Init(TRect{x, y, 0, 0}, text, checked);
  return b;
}
// A check box of w whose text wraps on two lines of its font.
vcont::CCheckBox* Check2(std::int32_t x, std::int32_t y, std::int32_t w, const char* text, bool checked) {
  auto* b = Check(x, y, text, checked);
  // Init has sized the box for one line, so the height is doubled here. On page 8 the box ends at
  // PL + PW - 20, short of Add's limit of PL + PW - 10, so FitToRight does not double it a second
  // time.
  b->Rect.w = w;
  b->Rect.h *= 2;
  return b;
}
// The value is clamped before it is shown. A PanelCount of 1 on page 3, where the range is 2 to
// 48, appears as 2, and the first UpdateActualPage writes that 2 back to the options.
vcont::CIntegerCountBox* Count(std::int32_t x, std::int32_t y, std::int32_t w, INT value, INT min, INT max) {
  auto* c = new vcont::CIntegerCountBox;
  c->Init(TRect{x, y, w, kFieldHeight}, std::clamp(value, min, max), min, max, 1);
  return c;
}
// The step comes before the limits here but after them in the box's Init, so take care when adding
// a call. The value is clamped as in Count.
vcont::CRealCountBox* RealCount(std::int32_t x, std::int32_t y, std::int32_t w, double value, double step, double min,
                                double max) {
  auto* c = new vcont::CRealCountBox;
  c->Init(TRect{x, y, w, kFieldHeight}, std::clamp(value, min, max), min, max, step, kRealDecimals);
  return c;
}
// A null title chooses the Init without one, as for the taskbar choices on page 2.
vcont::CButtonGroup* Group(const TRect& r, const char* title) {
  auto* g = new vcont::CButtonGroup;
  if (title != nullptr)
    g->Init(r, title);
  else
    g->Init(r);
  return g;
}

}  // namespace

// Loads a picture from this module's resources into the wizard's picture view and repaints it.
// Without a picture view nothing happens.
void CNewApplicationWizard::ShowPicture(std::uint32_t id) {
  if (picture == nullptr) return;
  // One byte longer than the limit passed to OpenResource, and zeroed so that it starts as an
  // empty text.
  char message[qk_wiz::kWizardMessageHigh + 1] = {};
  picture->OpenResource(HThisDLLInstance, sizeof kPictureType - 2, kPictureType, 0, 0, "", id,
                        qk_wiz::kWizardMessageHigh, message);
  picture->InvalidateView();
}

// --- Building ------------------------------------------------------------------------------------

void CNewApplicationWizard::BuildPage() {
  // Builds the controls of the current page. Any number outside 1 to 8 returns before the buttons,
  // the picture or the options are touched.
  switch (pageNumber) {
    case 1:
      BuildPage1();
      break;
    case 2:
      BuildPage2();
      break;
    case 3:
      BuildPage3();
      break;
    case 4:
      BuildPage4();
      break;
    case 5:
      BuildPage5();
      break;
    case 6:
      BuildPage6();
      break;
    case 7:
      BuildPage7();
      break;
    case 8:
      BuildPage8();
      break;
    default:
      return;
  }
  // The held-back paragraphs go in now, after the page's controls, so the controls stay in front.
  // Page 1 has a background picture registered last, and there they must go before it or the
  // picture would cover them.
  for (view::CView* v : behind_) {
    if (page_.background != nullptr)
      RegisterBefore(v, page_.background);
    else
      Register(v);
  }
  behind_.clear();
  // Page 2 takes the first picture of the series and page 8 the one six further on. Page 1 has
  // already chosen its own by mode.
  if (pageNumber >= 2) ShowPicture(kFirstPagePicture + pageNumber - 2);
  if (backButton != nullptr) backButton->SetDisable(pageNumber == 1);
  // The empty event sets the enabled state of the new controls and takes clamped values back into
  // the options, so it must follow the building.
  UpdateActualPage(vcore::TEvent{});
  // The page's area is repainted down to 40 above the window's bottom edge.
  InvalidateRect(TRect{pageLeft, 0, pageWidth, height - kBottomRoom});
  InvalidateView();
}

// Stacks the page from the top with a running y, then adapts the bottom buttons for a new
// application, and puts the background picture in last.
void CNewApplicationWizard::BuildPage1() {
  const std::int32_t PL = pageLeft, PW = pageWidth, W = width, H = height;
  const bool newApplication = (mode & qk_wiz::wmNewApplication) != 0;
  // The texts one below the other, each as high as its lines: the page
  // has room for little more than they need.
  std::int32_t y = 10;
  // The right edge stays at PL + PW - 10 whatever x is, so a text indented by 20 is 20 narrower
  // and may need more lines. The height is therefore measured for that width before y moves on.
  auto paragraph = [&](std::int32_t x, const char* text) {
    const std::int32_t w = PL + PW - 10 - x, h = qk_wiz::ParagraphHeight(w, text);
    Add(Paragraph(TRect{x, y, w, h}, text));
    y += h + kPage1Gap;
  };
  paragraph(PL, newApplication ? kIntroMode2 : kIntro);
  // The two modes in their bold styles, given before the buttons take
  // their natural size from the font they paint with; each one's text
  // under it, indented.
  auto modeRadio = [&](const char* text, bool checked) {
    // The styles must be set before Init: with size 0 the button measures its text, and a bold
    // caption font needs more room than the plain one.
    auto* b = new qk_cont::CQKRadioButton;
    b->Contexts[qk_cont::CQKRadioButton::slUp] = &ModeStyles()[0];
    b->Contexts[qk_cont::CQKRadioButton::slPressed] = &ModeStyles()[1];
    b->Init(TRect{PL, y, 0, 0}, text, checked);
    y += b->Rect.h;
    return Add(b);
  };
  // This test and the one for the other button are opposites, so exactly one of the two starts
  // checked.
  page_.realTime = modeRadio(kRealTimeOption, RealTime != 0);
  paragraph(PL + kModeIndent, kRealTimeText);
  page_.dataDriven = modeRadio(kDataDrivenOption, RealTime == 0);
  paragraph(PL + kModeIndent, kDataDrivenText);
  paragraph(PL, kNameFirst);
  // The file's and the folder's labels before their fields, the folder's
  // Browse button beside its field.
  const std::int32_t labelW = std::max(qk_wiz::TextWidth(kFileLabel), qk_wiz::TextWidth(kDirLabel)) + kLabelGap;
  // Both fields start after the wider of the two labels, which keeps them in one column whatever
  // the texts' lengths.
  const std::int32_t fieldX = PL + labelW, fieldW = PW - 10 - labelW;
  // Half of the difference between field and text, (20 - 16) / 2 = 2, lowers the label to the
  // middle of its field.
  const std::int32_t labelDown = (kFieldHeight - kTextHeight) / 2;
  Add(Static(TRect{PL, y + labelDown, labelW, 0}, kFileLabel));
  page_.fileName = Add(new vcont::CEditBox);
  page_.fileName->Init(TRect{fieldX, y, fieldW, kFieldHeight}, kNameHigh, FileName);
  y += kFieldHeight + kPage1Gap;
  Add(Static(TRect{PL, y + labelDown, labelW, 0}, kDirLabel));
  page_.directory = Add(new vcont::CEditBox);
  // Shorter than the file name field by 90 + 6 = 96, the Browse button's width and the gap before
  // it.
  page_.directory->Init(TRect{fieldX, y, fieldW - kBrowseW - kLabelGap, kFieldHeight}, kPathHigh - 1, Directory);
  auto* browse = Add(new vcont::CButton);
  browse->Init(TRect{W - 10 - kBrowseW, y, kBrowseW, kFieldHeight}, kBrowse, kCmBrowse);
  // Finishing from page 1 is offered for a new application only. The existing buttons are given
  // new texts and commands in their old places; BuildPage2 turns them back on the way forward.
  if (newApplication) {
    // Finish at once (the skeleton) instead of Cancel, and Cancel beside.
    cancelButton->Init(cancelButton->Rect, qk_wiz_::_Finish, qk_wiz::kCmFinishWizard, true);
    nextButton->Init(nextButton->Rect, qk_wiz_::_Next, qk_wiz::kCmNextPage, false);
    // The Cancel button now carries the finish command, so this extra button takes over the cancel
    // command at the left edge.
    page_.extraClose = Add(new vcont::CButton);
    page_.extraClose->Init(TRect{10, H - kButtonsFromBottom, kButtonW, kButtonH}, qk_wiz_::_Close,
                           qk_wiz::kCmCancelWizard);
  }
  // The first picture has to be shown here, because UpdateActualPage changes it only when the mode
  // differs from the option.
  ShowPicture(RealTime ? kRealTimePicture : kDataDrivenPicture);
  // The whole window's picture lies behind everything.
  page_.background = dv_pict::InitDataView();
  // The page also works without the background: BuildPage then registers the paragraphs at the
  // end.
  if (page_.background != nullptr) {
    // The command goes straight to the view, ahead of Init and OpenResource, since it has to take
    // effect before the picture loads.
    vcore::TEvent quiet;
    quiet.Kind = vcore::evCommand;
    quiet.Code = kQuietPicture;
    quiet.Target = page_.background;
    page_.background->ReceiveEvent(&quiet);
    page_.background->Init(TRect{0, 0, W, H});
    page_.background->Options &= ~view::ofSelectable;  // the focus keys pass it by
    char message[qk_wiz::kWizardMessageHigh + 1] = {};
    page_.background->OpenResource(HThisDLLInstance, sizeof kPictureType - 2, kPictureType, 0, 0, "",
                                   kBackgroundPicture, qk_wiz::kWizardMessageHigh, message);
    // Registered after the controls so that it lies behind them; the paragraphs are slipped in
    // before it by BuildPage.
    Add(page_.background);
  }
}

void CNewApplicationWizard::BuildPage2() {
  const std::int32_t PL = pageLeft, PW = pageWidth;
  // Undoes page 1's exchange of the buttons: the finish command gives way to cancel again and Next
  // gets its page 1 setting reversed. This is done when moving forward; coming back from page 3
  // finds the buttons already restored.
  if ((mode & qk_wiz::wmNewApplication) && forward_) {
    cancelButton->Init(cancelButton->Rect, qk_wiz_::_Close, qk_wiz::kCmCancelWizard, false);
    nextButton->Init(nextButton->Rect, qk_wiz_::_Next, qk_wiz::kCmNextPage, true);
    cancelButton->InvalidateView();
    nextButton->InvalidateView();
  }
  Add(Paragraph(TRect{PL, 10, PW - 10, 75}, kPage2Text));
  auto* style = Add(Group(TRect{PL, 90, PW - 10, 45}, kStyleGroup));
  // Any style other than psGivenSize checks the second button, so one of the two is marked even
  // for an unexpected value.
  page_.style[0] = AddTo(style, Radio(10, 5, kGivenSize, MainPanelStyle == psGivenSize));
  page_.style[1] = AddTo(style, Radio(160, 5, kWholeScreen, MainPanelStyle != psGivenSize));
  const INT values[4] = {MainPanelX, MainPanelY, MainPanelWidth, MainPanelDepth};
  // The two positions may be 0, while width and height start at 2. All four go up to 9999.
  const INT mins[4] = {0, 0, 2, 2};
  // Rows are 40 apart with the box 15 below its label. The last box starts at 285 and ends at 305,
  // which leaves 10 before the centring box at 315.
  for (int i = 0; i < 4; ++i) {
    page_.sizeText[i] = Add(Static(TRect{PL + 10, 150 + 40 * i, 130, 0}, kSizeLabels[i]));
    page_.size[i] = Add(Count(PL + 10, 165 + 40 * i, 70, values[i], mins[i], 9999));
  }
  page_.centre = Add(Check(PL + 10, 315, kCentre, CenterOnScreen != 0));
  // The group ends at 155 + 107 = 262, and the adaptation box follows at 264. A TaskbarMode
  // outside 1 to 3 leaves its three buttons unchecked.
  auto* taskbar = Add(Group(TRect{PL + 150, 155, PW - 160, 107}, nullptr));
  for (int i = 0; i < 3; ++i)
    page_.taskbar[i] = AddTo(taskbar, Radio(10, 10 + 25 * i, kTaskbar[i], TaskbarMode == i + 1));
  // The adaptation under the taskbar's group, clear of the centring below
  // the count boxes when it takes two lines.
  page_.adapt = Add(Check(PL + 160, taskbar->Rect.y + taskbar->Rect.h + kPage1Gap, kAdapt, AdaptToResolution != 0));
}

void CNewApplicationWizard::BuildPage3() {
  const std::int32_t PL = pageLeft, PW = pageWidth;
  // An unknown configuration is replaced before the buttons are made; otherwise none of the three
  // would start checked.
  if (PanelConfig < pcWithChoice || PanelConfig > pcSinglePanel) PanelConfig = pcWithChoice;
  Add(Paragraph(TRect{PL, 10, PW - 10, 70}, kPage3Text));
  auto* group = Add(Group(TRect{PL, 95, PW - 10, 120}, kConfigGroup));
  for (int i = 0; i < 3; ++i)
    page_.config[i] = AddTo(group, Radio(5, 15 + 30 * i, kConfigs[i], PanelConfig == i + 1));
  page_.countText = Add(Static(TRect{PL + 10, 240, PW - 20, 0}, kCountLabel));
  // The range also limits the panels that page 5 creates, as FitPanels there takes its count from
  // this option.
  page_.count = Add(Count(PL + 10, 255, 70, PanelCount, 2, 48));
  page_.inWindow = Add(Check(PL + 10, 290, kInWindow, MainPanelInWindow != 0));
  page_.noResize = Add(Check(PL + 10, 310, kNoResize, NoResize != 0));
}

void CNewApplicationWizard::BuildPage4() {
  const std::int32_t PL = pageLeft, PW = pageWidth;
  // A method out of range shows as the first one. The option itself is not changed here but by the
  // UpdateActualPage that follows.
  const INT selected = SwitchMethod >= 1 && SwitchMethod <= kSwitchMethods ? SwitchMethod : smTabsAndKeys;
  Add(Paragraph(TRect{PL, 10, PW - 10, 45}, kPage4Text));
  auto* group = Add(Group(TRect{PL, 65, PW - 10, 255}, kMethodGroup));
  for (INT i = 0; i < kSwitchMethods; ++i)
    page_.method[i] = AddTo(group, Radio(10, 10 + 20 * i, kMethods[i], selected == i + 1));
  // A main panel that fills the screen and adapts to the resolution rules out the two methods
  // based on its areas. Method numbers start at 1, hence the - 1 for the array index.
  if (MainPanelStyle == psWholeScreen && AdaptToResolution) {
    page_.method[smAreasAndKeys - 1]->SetDisable(true);
    page_.method[smAreas - 1]->SetDisable(true);
  }
}

void CNewApplicationWizard::BuildPage5() {
  const std::int32_t PL = pageLeft, PW = pageWidth;
  // Must come before the lists are filled, so that they get exactly one line for each of
  // PanelCount panels. Panels already named keep their words; if the count rose from 3 to 5, two
  // default ones are added.
  FitPanels(Panels, PanelCount);
  Add(Paragraph(TRect{PL, 10, PW - 10, 75}, kPage5Text));
  // The edit and word boxes lie over their frames: registered first.
  page_.name = Add(new vcont::CEditBox);
  page_.name->Init(TRect{PL + 5, 103, PW - 20, kFieldHeight}, kNameHigh, "");
  page_.name->SetOptions(vcont::eoNotifyOnEnter);
  const TRect listRects[4] = {
      {PL + 5, 123, PW - 20, 85}, {PL + 5, 253, 100, 85}, {PL + 125, 253, 100, 85}, {PL + 245, 253, PW - 260, 85}};
  for (int i = 0; i < 4; ++i) {
    page_.lists[i] = Add(new vcont::CListBox);
    page_.lists[i]->Init(listRects[i]);
  }
  const TRect wordRects[3] = {
      {PL + 5, 233, 100, kFieldHeight}, {PL + 125, 233, 100, kFieldHeight}, {PL + 245, 233, PW - 260, kFieldHeight}};
  for (int i = 0; i < 3; ++i) {
    page_.words[i] = Add(new vcont::CComboBox);
    page_.words[i]->Init(wordRects[i], vcont::CComboBox::kListOnly | 1);
  }
  // The word boxes get their choices in the order of the arrays. The flags begin with an empty
  // word, which is how a key without a flag is chosen.
  for (const char* w : EventWords)
    page_.words[0]->AddString(w);
  for (const char* w : FlagWords)
    page_.words[1]->AddString(w);
  for (const char* w : KeyNames)
    page_.words[2]->AddString(w);
  Add(Group(TRect{PL, 88, PW - 10, 125}, kNameFrame));
  const TRect frameRects[3] = {{PL, 218, 110, 125}, {PL + 120, 218, 110, 125}, {PL + 240, 218, PW - 250, 125}};
  for (int i = 0; i < 3; ++i)
    page_.wordFrames[i] = Add(Group(frameRects[i], kWordFrames[i]));
  // One line goes into each of the four lists per panel, so line n describes panel n in all of
  // them. TakePage5 depends on this when it puts the panels together again.
  for (vlist::CBListElem* e = Panels.first; e != nullptr; e = e->next) {
    const auto* p = static_cast<const CPanelListElem*>(e);
    page_.lists[lsNames]->AddString(p->Name);
    page_.lists[lsEvents]->AddString(p->Event);
    page_.lists[lsFlags]->AddString(p->Flags);
    page_.lists[lsKeys]->AddString(p->Key);
  }
  // The four lists start on the same line, as they are kept later, and the fields above them show
  // that first line. With no panels Item(0) is null and the fields stay empty.
  for (vcont::CListBox* l : page_.lists)
    l->SetSel(0);
  if (const vcont::TListItem* first = page_.lists[lsNames]->Item(0)) page_.name->SetText(first->Text.c_str());
  for (int i = 0; i < 3; ++i)
    if (const vcont::TListItem* item = page_.lists[i + 1]->Item(0)) page_.words[i]->SetTextString(item->Text.c_str());
  // Without a choice of panels, or with a method that has no hot keys, the event, flag and key
  // columns are disabled. The names remain editable, as list 0 and its field are left out of the
  // loop.
  if (PanelConfig == pcWithoutChoice || (SwitchMethod >= smTabs && SwitchMethod <= smAreas)) {
    for (int i = 0; i < 3; ++i) {
      page_.wordFrames[i]->SetDisable(true);
      page_.words[i]->SetDisable(true);
      page_.lists[i + 1]->SetDisable(true);
    }
  }
}

void CNewApplicationWizard::BuildPage6() {
  const std::int32_t PL = pageLeft, PW = pageWidth;
  const bool toggle = SwitchMethod == smToggleAndKeys || SwitchMethod == smToggle;
  const bool tabs = SwitchMethod == smTabsAndKeys || SwitchMethod == smTabs;
  // Right is offered for every method. Tabs lose the left side, while toggle buttons lose top and
  // bottom.
  const bool offered[4] = {true, !tabs, !toggle, !toggle};
  // The range is tested before offered is indexed, so a bad value cannot read outside the array.
  // With toggle buttons and the bottom placement, offered[3] is false and the selection falls back
  // to the right.
  const INT selected = ControlsPlacement >= cpRight && ControlsPlacement <= cpBottom && offered[ControlsPlacement - 1]
                           ? ControlsPlacement
                           : cpRight;
  Add(Paragraph(TRect{PL, 10, PW - 10, 90}, kPage6Text));
  auto* group = Add(Group(TRect{PL, 100, PW - 10, 242}, kPlacementGroup));
  const vcore::TRect iconPlaces[4] = {{15, 20, 60, 60}, {190, 20, 60, 60}, {15, 100, 60, 60}, {190, 100, 60, 60}};
  const std::int32_t radioPlaces[4][2] = {{105, 45}, {280, 45}, {105, 130}, {280, 130}};
  // The veils come first in the group, over their icons.
  for (int i = 0; i < 4; ++i)
    if (!offered[i]) {
      // The veil starts at its icon's corner but is 80 wide against the icon's 60. It is
      // registered ahead of the icons, which puts it in front of them.
      auto* veil = AddTo(group, new qk_wiz::CDisabledView);
      veil->Init(TRect{iconPlaces[i].x, iconPlaces[i].y, kVeilW, kVeilH});
    }
  for (int i = 0; i < 4; ++i) {
    auto* icon = AddTo(group, new vcont::CIconView);
    icon->Init(iconPlaces[i], qkw_new_::PlacementIcon(i));
    // The fallback selection is what gets checked, so a placement that is not offered does not
    // start out chosen.
    page_.placement[i] = AddTo(group, Radio(radioPlaces[i][0], radioPlaces[i][1], kPlacements[i], selected == i + 1));
    if (!offered[i]) page_.placement[i]->SetDisable(true);
  }
  AddTo(group, Static(TRect{15, 180, 160, 0}, kControlsWidth));
  // Width and depth are both held between 30 and 999, whichever placement is selected.
  page_.controlsWidth = AddTo(group, Count(15, 200, 70, ControlsWidth, 30, 999));
  AddTo(group, Static(TRect{190, 180, 160, 0}, kControlsDepth));
  page_.controlsDepth = AddTo(group, Count(190, 200, 70, ControlsDepth, 30, 999));
}

void CNewApplicationWizard::BuildPage7() {
  const std::int32_t PL = pageLeft, PW = pageWidth;
  Add(Paragraph(TRect{PL, 10, PW - 10, 70}, kPage7Text));
  page_.selector = Add(Check(PL + 10, 130, kSelector, GenerateTimingSelector != 0));
  page_.stepText = Add(Static(TRect{PL + 10, 160, PW - 20, 0}, kStep));
  // The smallest step is 0.1, which is also the increment and the finest value that one decimal
  // can show.
  page_.step = Add(RealCount(PL + 10, 180, 70, SelectorStep, 0.1, 0.1, 10000));
  Add(Paragraph(TRect{PL, 225, PW - 10, 105}, kPage7Text2));
}

void CNewApplicationWizard::BuildPage8() {
  const std::int32_t PL = pageLeft, PW = pageWidth;
  // The last page turns Next into the finish button in the same place, and FinishShown records
  // that it is on display.
  nextButton->Init(nextButton->Rect, qk_wiz_::_Finish, qk_wiz::kCmFinishWizard, true);
  nextButton->InvalidateView();
  FinishShown = 1;
  // The text has a fixed height of 60 here, so large fonts get the version without the closing
  // sentence.
  Add(Paragraph(TRect{PL, 10, PW - 10, 60}, largeFonts ? kPage8Short : kPage8Text));
  auto* timing = Add(Group(TRect{PL, 70, PW - 10, 206}, kTimingGroup));
  // The group's controls are the window's, each just before the group.
  const double delays[3] = {InputTimeout, OutputTimeout, TimeErrorLimit};
  const std::int32_t textY[3] = {92, 125, 156}, boxY[3] = {95, 128, 160};
  // The rectangles are window coordinates, since these controls are registered with the window and
  // not through AddTo. Passing the group as the neighbour puts them before it, so they lie over
  // its frame, and it also keeps the texts from being held back as ordinary paragraphs are.
  for (int i = 0; i < 3; ++i) {
    page_.delayText[i] = Add(Paragraph(TRect{PL + 100, textY[i], PW - 130, 30}, kDelays[i]), timing);
    page_.delay[i] = Add(RealCount(PL + 10, boxY[i], 70, delays[i], 1, 0, 10000), timing);
  }
  // The hard real-time box is wider than the page on one line: two.
  page_.hardRealTime = Add(Check2(PL + 10, 189, PW - 30, kHardRealTime, HardRealTime != 0), timing);
  // Enabled or disabled by UpdateActualPage together with its count box, depending on the hard
  // real-time box above.
  page_.paintText = Add(Paragraph(TRect{PL + 100, 222, PW - 130, 30}, kPaintTime), timing);
  page_.paint = Add(RealCount(PL + 10, 226, 70, PaintTimeLimit, 1, 0, 10000), timing);
  page_.showTiming = Add(Check(PL + 10, 254, kShowTiming, ShowTimingInfo != 0), timing);
  auto* start = Add(Group(TRect{PL, 280, PW - 10, 62}, kStartGroup));
  page_.skipInit = Add(Check(PL + 10, 299, kSkipInit, SkipInitOutputs != 0), start);
  page_.noAsync = Add(Check(PL + 10, 318, kNoAsync, NoAsyncEventsAtInit != 0), start);
  // Done once when the page is built: the mode is chosen on page 1 and cannot change while this
  // page is shown. UpdateActualPage sees to the paint time itself.
  if (!RealTime) {
    for (int i = 0; i < 3; ++i) {
      Enable(page_.delayText[i], false);
      Enable(page_.delay[i], false);
    }
    Enable(page_.hardRealTime, false);
  }
}

// Shown after the numbered pages and built apart from BuildPage, so it also registers its
// held-back paragraphs itself.
void CNewApplicationWizard::BuildSummary() {
  const std::int32_t W = width;
  // Each text as high as its lines: the file's line over everything, the
  // column beside the picture, the closing text under both.
  std::int32_t y = 10;
  // Like page 1's helper, but with the width given by the caller, because the column beside the
  // picture is narrower than the window.
  auto paragraph = [&](std::int32_t x, std::int32_t w, const char* text) {
    const std::int32_t h = qk_wiz::ParagraphHeight(w, text);
    Add(Paragraph(TRect{x, y, w, h}, text));
    y += h + kSummaryGap;
  };
  paragraph(10, W - 10, kSummaryTop);
  // Takes back the gap the paragraph added, so that the file's path follows directly under the
  // sentence that announces it.
  y -= kSummaryGap;
  // The file as the environment shows paths, with '/'.
  std::string shown = TargetPath;
  // Changes the local copy; TargetPath keeps its own separators.
  std::replace(shown.begin(), shown.end(), '\\', '/');
  Add(Static(TRect{10, y, W - 20, 0}, shown.c_str()));
  y += kTextHeight + kSummaryGap;
  // The configuration is tested before the method, as the method matters only when the user can
  // switch panels. Tabs together with hot keys get the general text, because only smTabs alone
  // matches the tabs one.
  const char* configuration = PanelConfig == pcSinglePanel     ? kSummarySingle
                              : PanelConfig == pcWithoutChoice ? kSummaryNoChoice
                              : SwitchMethod == smTabs         ? kSummaryTabs
                                                               : kSummaryChoice;
  const std::int32_t columnW = W - kSummaryColumnX - 10;
  paragraph(kSummaryColumnX, columnW, kSummaryDirectories);
  // The configuration's text a blank line lower where the column has room.
  const std::int32_t pictureBottom = pictureFrame != nullptr ? pictureFrame->Rect.y + pictureFrame->Rect.h : y;
  // With y at 150, a line of 16 and a text of 120, the sum 286 fits above a picture ending at 300,
  // so the text moves down to 166. Without a picture frame pictureBottom equals y and the line is
  // not added.
  if (y + vgr::GetTextD(vgr::DefaultFont()) + qk_wiz::ParagraphHeight(columnW, configuration) <= pictureBottom)
    y += vgr::GetTextD(vgr::DefaultFont());
  paragraph(kSummaryColumnX, columnW, configuration);
  // The closing text uses the full width, so it must start below whichever reaches lower, the
  // column or the picture.
  y = std::max(y, pictureBottom + kSummaryGap);
  paragraph(10, W - 10, kSummaryBottom);
  // There is no background on the summary to stay in front of, so the texts are simply registered
  // last.
  for (view::CView* v : behind_)
    Register(v);
  behind_.clear();
}

// --- Taking over -------------------------------------------------------------------------------

void CNewApplicationWizard::UpdateActualPage(vcore::TEvent event) {
  // Reads the whole current page back into the options on each call, whichever control sent the
  // event. The event only decides whether dependent controls are enabled or disabled again.
  TPageControls& p = page_;
  switch (pageNumber) {
    case 1:
      // A null first control means that this page's controls do not exist, so there is nothing to
      // read. The other pages begin with the same test.
      if (p.realTime == nullptr) return;
      // The picture is loaded again only when the mode has really changed, not on each letter
      // typed into the fields below.
      if (RealTime != BOOLEAN(p.realTime->Checked())) {
        RealTime = p.realTime->Checked() ? 1 : 0;
        ShowPicture(RealTime ? kRealTimePicture : kDataDrivenPicture);
      }
      CopyText(FileName, kNameHigh - 1, p.fileName->Text());
      // An empty name stays empty instead of becoming a bare extension. Only the option gets the
      // extension; the text in the field is left as typed.
      if (FileName[0] != '\0') rtbase::PathAddExt(kNameHigh - 1, FileName, 2, "qk");
      CopyText(Directory, kPathHigh - 1, p.directory->Text());
      return;
    case 2: {
      if (p.style[0] == nullptr) return;
      MainPanelStyle = p.style[0]->Checked() ? psGivenSize : psWholeScreen;
      // Pointers in the order of the count boxes, so that box i writes straight into its own
      // option.
      INT* members[4] = {&MainPanelX, &MainPanelY, &MainPanelWidth, &MainPanelDepth};
      for (int i = 0; i < 4; ++i)
        *members[i] = p.size[i]->GetValue();
      CenterOnScreen = p.centre->Checked() ? 1 : 0;
      // If none of the three is checked, TaskbarMode keeps its earlier value.
      for (int i = 0; i < 3; ++i)
        if (p.taskbar[i]->Checked()) {
          TaskbarMode = i + 1;
          break;
        }
      AdaptToResolution = p.adapt->Checked() ? 1 : 0;
      view::CView* const styles[2] = {p.style[0], p.style[1]};
      // Only the choice of style alters what is enabled. Skipping this for other events avoids
      // repainting these controls while a number is being typed.
      if (IsEmpty(event) || FromAny(event, styles)) {
        // The two sets are opposites: position, size and centring apply to a given size, the
        // taskbar choices and the adaptation to the whole screen.
        const bool given = MainPanelStyle == psGivenSize;
        for (int i = 0; i < 4; ++i) {
          Enable(p.sizeText[i], given);
          Enable(p.size[i], given);
        }
        Enable(p.centre, given);
        for (vcont::CRadioButton* b : p.taskbar)
          Enable(b, !given);
        Enable(p.adapt, !given);
      }
      return;
    }
    case 3: {
      if (p.config[0] == nullptr) return;
      // Set first, so that the option is valid even if no button is checked; the loop then puts in
      // the checked one.
      PanelConfig = pcWithChoice;
      for (int i = 0; i < 3; ++i)
        if (p.config[i]->Checked()) {
          PanelConfig = i + 1;
          break;
        }
      PanelCount = p.count->GetValue();
      MainPanelInWindow = p.inWindow->Checked() ? 1 : 0;
      NoResize = p.noResize->Checked() ? 1 : 0;
      // Outside the test below because it depends on the window box, whose events that test does
      // not let through.
      Enable(p.noResize, MainPanelInWindow != 0);
      view::CView* const configs[3] = {p.config[0], p.config[1], p.config[2]};
      if (IsEmpty(event) || FromAny(event, configs)) {
        // The number of panels has no meaning for an application with a single panel. The value
        // stays in the box and in the option while it is disabled.
        Enable(p.countText, PanelConfig != pcSinglePanel);
        Enable(p.count, PanelConfig != pcSinglePanel);
      }
      return;
    }
    case 4:
      if (p.method[0] == nullptr) return;
      // The first method stands when no button is checked. Otherwise button i gives method i + 1,
      // the reverse of the comparison in BuildPage4.
      SwitchMethod = smTabsAndKeys;
      for (INT i = 0; i < kSwitchMethods; ++i)
        if (p.method[i]->Checked()) {
          SwitchMethod = i + 1;
          break;
        }
      return;
    case 5:
      TakePage5(event);
      return;
    case 6:
      if (p.placement[0] == nullptr) return;
      // Same pattern as for the methods, with the right side as the fallback, which page 6 offers
      // in all cases.
      ControlsPlacement = cpRight;
      for (int i = 0; i < 4; ++i)
        if (p.placement[i]->Checked()) {
          ControlsPlacement = i + 1;
          break;
        }
      ControlsWidth = p.controlsWidth->GetValue();
      ControlsDepth = p.controlsDepth->GetValue();
      return;
    case 7:
      if (p.selector == nullptr) return;
      GenerateTimingSelector = p.selector->Checked() ? 1 : 0;
      SelectorStep = p.step->GetValue();
      // Turning the selector off disables the step but does not clear it, so its value returns
      // when the selector is turned on again.
      Enable(p.stepText, GenerateTimingSelector != 0);
      Enable(p.step, GenerateTimingSelector != 0);
      return;
    case 8:
      if (p.delay[0] == nullptr) return;
      InputTimeout = p.delay[0]->GetValue();
      OutputTimeout = p.delay[1]->GetValue();
      TimeErrorLimit = p.delay[2]->GetValue();
      HardRealTime = p.hardRealTime->Checked() ? 1 : 0;
      PaintTimeLimit = p.paint->GetValue();
      ShowTimingInfo = p.showTiming->Checked() ? 1 : 0;
      SkipInitOutputs = p.skipInit->Checked() ? 1 : 0;
      NoAsyncEventsAtInit = p.noAsync->Checked() ? 1 : 0;
      if (IsEmpty(event) || From(event, p.hardRealTime)) {
        // The paint limit counts only for a real-time application that also keeps strict time.
        // With RealTime 0 it stays disabled even if the hard real-time option is still set.
        const bool on = RealTime && HardRealTime;
        Enable(p.paintText, on);
        Enable(p.paint, on);
      }
      return;
    default:
      return;
  }
}

// Works in two stages. The event first brings the four lists, the name field and the word boxes
// into line with one another; then the panels are made anew from the lists, so the lists are the
// source and not the old panels.
void CNewApplicationWizard::TakePage5(const vcore::TEvent& event) {
  TPageControls& p = page_;
  if (p.name == nullptr) return;
  if (event.Code == vcont::ncTextChanged) {
    // The name or a word being edited replaces the current line of its list.
    vcont::CListBox* list = nullptr;
    std::string text;
    // At most one of these matches, as an event names one control. Events from other controls
    // leave list null and change no line.
    if (From(event, p.name)) {
      list = p.lists[lsNames];
      text = p.name->Text();
    }
    for (int i = 0; i < 3; ++i)
      if (From(event, p.words[i])) {
        list = p.lists[i + 1];
        text = p.words[i]->GetText();
      }
    // A line can be replaced only when the list has its pane and a line is selected, so both are
    // tested first.
    if (list != nullptr && list->Pane != nullptr && list->GetSel() >= 0) {
      list->Pane->SetItemText(list->GetSel(), text.c_str());
      list->InvalidateView();
    }
  } else if (event.Code == vcont::ncSelectionMoved || event.Code == vcont::ncSelectionConfirmed) {
    // A word picked in box i goes into the selected line of list i + 1, the same pairing as for
    // typed text above.
    for (int i = 0; i < 3; ++i)
      if (From(event, p.words[i]) && p.lists[i + 1]->Pane != nullptr && p.lists[i + 1]->GetSel() >= 0) {
        p.lists[i + 1]->Pane->SetItemText(p.lists[i + 1]->GetSel(), p.words[i]->GetText().c_str());
        p.lists[i + 1]->InvalidateView();
      }
    // A line chosen in one list is chosen in all four.
    for (vcont::CListBox* chosen : p.lists) {
      // An event from a word box matches none of the lists, so this loop then changes nothing.
      if (!From(event, chosen)) continue;
      const std::int32_t line = chosen->GetSel();
      for (vcont::CListBox* l : p.lists) {
        l->SetSel(line);
        l->InvalidateView();
      }
      // The name field and the word boxes follow the new line, so that the next edit starts from
      // that panel's own values. A line that does not exist leaves the fields as they are.
      if (const vcont::TListItem* item = p.lists[lsNames]->Item(line)) p.name->SetText(item->Text.c_str());
      p.name->InvalidateView();
      for (int i = 0; i < 3; ++i)
        if (const vcont::TListItem* item = p.lists[i + 1]->Item(line)) p.words[i]->SetTextString(item->Text.c_str());
    }
  }
  // The panels afresh from the four lists.
  FreePanels(Panels);
  // Runs on each call that finds the page built, including the first empty event. Pointers to
  // panel elements must therefore not be kept across a notification.
  for (INT i = 0; i < PanelCount; ++i) {
    auto* panel = new CPanelListElem;
    const vcont::TListItem* lines[4] = {};
    // The same line is taken from each list, which is why the lists must stay equally long and in
    // the same order. A line that is missing gives null and its word is not copied.
    for (int k = 0; k < 4; ++k)
      lines[k] = p.lists[k]->Item(i);
    if (lines[0] != nullptr) CopyText(panel->Name, kNameHigh, lines[0]->Text);
    if (lines[1] != nullptr) CopyText(panel->Event, kWordHigh, lines[1]->Text);
    if (lines[2] != nullptr) CopyText(panel->Flags, kWordHigh, lines[2]->Text);
    if (lines[3] != nullptr) CopyText(panel->Key, kWordHigh, lines[3]->Text);
    // Panels holds the new element from here on, and FreePanels deletes it on the next call or
    // when the options are destroyed.
    Panels.Append(panel);
  }
}

}  // namespace qkw_newa
