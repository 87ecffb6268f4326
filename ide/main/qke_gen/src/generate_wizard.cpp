// The application generation wizard: its thirteen pages and their texts,
// the page flow, the compile, list and generation steps, the summary, the
// Windows CE hand-off and its two requests, the progress display, the
// directories window, and the entry points of commands 3044 and 3046.
#include "qke_gen/generate_wizard.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dv_pict/imageview.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/textbuffer.h"
#include "qk_di/directories_editor.h"
#include "qk_main/core.h"
#include "qk_main/ide_text_view.h"
#include "qk_tool/ide_settings.h"
#include "qke_com/com_ide.h"
#include "qke_com/file_services.h"
#include "qke_com/instrument_services.h"
#include "qke_com/small_views.h"
#include "qke_com/text_views.h"
#include "qke_com/wizards.h"
#include "qke_dlg/options.h"
#include "qke_main/main_ide.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "utilkit/textscan.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/view.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace qke_gen {

namespace {

using qke_dlg::DesignRect;

// --- Texts ---------------------------------------------------------------------------------------
constexpr const char* kBreak = "\r\n\r\n";
// AddPages and Init pick between application and library wording through the Library flag; where
// texts come as an array instead, index 0 is the application and index 1 the library.
const char* const kTitleApplication = "Průvodce generováním aplikace"_cz;
const char* const kTitleLibrary = "Průvodce generováním knihovny"_cz;

// The pieces of a heading are kept apart here and joined by Joined with an empty line between
// them, so the page shows three paragraphs in one heading control.
const char* const kPlatformHeading[] = {
    "Aplikace systému Quorvik Lab může pracovat v malých nebo zabudovaných zařízeních s operačním systémem "
    "Windows CE."_cz,
    "Runtime verze systému Quorvik Lab pro Windows CE je odlišná. Aby mohl Průvodce aplikaci vygenerovat, "
    "potřebuje znát druh runtime verze, pro kterou je aplikace určena."_cz,
    "Vyberte prosím runtime verzi, pro kterou je aplikace určena:"_cz};
// The desktop runtime this system generates for runs on Linux, so the
// radio names it.
const char* const kDesktopRadio = "Quorvik Lab Runtime pro Linux"_cz;
const char* const kWindowsCERadio = "Quorvik Lab Runtime pro Windows CE"_cz;

// The first index is the kind (0 application, 1 library), the second the order of the two
// paragraphs; AddPages joins both entries of one row into the heading.
const char* const kDestinationHeading[2][2] = {
    {"Průvodce generováním aplikace vám pomůže přemístit Vaši aplikaci a její datové soubory (ikony, obrázky, "
     "...) do vybraného adresáře. "_cz,
     "Celá aplikace se tím shromáždí na jednom místě, odkud je možné ji například přímo spustit, nebo přenést do "
     "verze Quorvik Lab Runtime."_cz},
    {"Průvodce generováním knihovny vám pomůže vytvořit z aplikace knihovnu a přemístit její datové soubory "
     "(ikony, obrázky, ...) do vybraného adresáře. "_cz,
     "Celá knihovna se tím shromáždí na jednom místě, odkud je možné ji bez omezení vkládat do jiných "
     "aplikací."_cz}};
// [library][no path]
const char* const kDestinationPrompt[2][2] = {
    {"Vyberte adresář, do kterého si přejete aplikaci a její soubory kopírovat:"_cz,
     "Vyberte jméno aplikačního souboru a adresář, do kterého si přejete aplikaci a její soubory kopírovat:"_cz},
    {"Vyberte adresář, do kterého si přejete knihovnu a její soubory kopírovat:"_cz,
     "Vyberte jméno knihovního souboru a adresář, do kterého si přejete knihovnu a její soubory kopírovat:"_cz}};
const char* const kDestinationBottom[2] = {
    "Po stisku tlačítka <Další> Průvodce aplikaci přeloží a shromáždí dostupné informace o použitých ovladačích "
    "a datových souborech."_cz,
    "Po stisku tlačítka <Další> Průvodce knihovnu přeloží a shromáždí dostupné informace o použitých ovladačích "
    "a datových souborech."_cz};

// Indexed like kDestinationHeading: kind first, then paragraph. The first paragraph belongs to the
// compile bar and the second to the list bar, the order in which CompileStep does the work.
const char* const kCompileHeading[2][2] = {
    {"Pro shromáždění údajů o datových souborech Průvodce potřebuje aplikaci nově přeložit do binární podoby. "
     "Překlad proto postupuje nejdříve (pokud je třeba) generováním a posléze výstavbou struktur."_cz,
     "Nakonec Průvodce celou aplikaci analyzuje a vytvoří seznam souborů, které jsou v aplikaci použity."_cz},
    {"Pro shromáždění údajů o datových souborech Průvodce potřebuje knihovnu nově přeložit do binární podoby. "
     "Překlad proto postupuje nejdříve (pokud je třeba) generováním a posléze výstavbou struktur."_cz,
     "Nakonec Průvodce celou knihovnu analyzuje a vytvoří seznam souborů, které jsou v knihovně použity."_cz}};
const char* const kCompileLabel[2] = {"Překlad zdrojového kódu aplikace"_cz, "Překlad zdrojového kódu knihovny"_cz};
const char* const kListLabel = "Tvorba seznamu použitých datových souborů"_cz;

const char* const kErrorsHeading[2] = {
    "Při překladu aplikace byly nalezeny chyby a generování proto nemůže dále pokračovat. Stiskem tlačítka "
    "<Zrušit> se Průvodce ukončí."_cz,
    "Při překladu knihovny byly nalezeny chyby a generování proto nemůže dále pokračovat. Stiskem tlačítka "
    "<Zrušit> se Průvodce ukončí."_cz};
const char* const kErrorsLabel = "Seznam nalezených chyb:"_cz;

const char* const kDirectoriesHeading[] = {
    "Aplikace systému Quorvik Lab hledá své datové soubory ve svém adresáři a navíc v adresářích, které jsou "
    "zapsány v aplikační sekci \"directories\"."_cz,
    "Průvodce shromažďuje všechny nalezené datové soubory do jednoho zadaného adresáře a sekci \"directories\" "
    "proto automaticky vytváří."_cz,
    "Pokud si přejete doplnit do automaticky vytvořené sekce \"directories\" adresáře (například adresáře pro "
    "soubory, které aplikace při běhu teprve založí), stiskněte tlačítko <Upravit sekci \"directories\">."_cz};
const char* const kDirectoriesButton = "Upravit sekci \"directories\""_cz;
const char* const kDirectoriesOtherwise = "V opačném případě postupujte dále v Průvodci."_cz;

const char* const kCopyOptionsHeading[] = {
    "Aplikace může být do cílového adresáře nakopírována samostatně (nakopíruje se pouze vlastní soubor s "
    "aplikací) nebo se všemi datovými soubory."_cz,
    "Navíc je možné aplikaci uložit buď ve formátu QK (textový formát běžný ve vývojové verzi) nebo ve formátu "
    "QKX (binární formát určený pro rychlý rozběh aplikace v Quorvik Lab Runtime)."_cz};
const char* const kCopyApplicationBox = "Kopírovat vlastní aplikaci"_cz;
const char* const kTextRadio = "Uložit aplikaci ve formátu QK (text)"_cz;
const char* const kCompiledRadio = "Uložit aplikaci ve formátu QKX (runtime)"_cz;
const char* const kCopyDataBox = "Kopírovat datové soubory"_cz;

const char* const kExtensionsHeading[] = {
    "Aplikace dováží lokální moduly, jejichž jména jsou zapsána včetně přípony. Je proto možné, že Quorvik Lab "
    "nebo Quorvik Lab Runtime nebude schopen moduly správně nalézt. "_cz,
    "Pokud si nejste jisti, že chcete přípony u jmen modulů ponechat, může Průvodce přípony u lokálních modulů "
    "odstranit. Tehdy se bude hledat aplikace buď ve formátu QK nebo QKX podle verze, která aplikaci spouští. "_cz,
    "Přejete si odstranit přípony u dovážených modulů?"_cz};
const char* const kStripRadio = "Ano (doporučeno)"_cz;
const char* const kKeepRadio = "Ne"_cz;

const char* const kSummaryHeading =
    "Průvodce shromáždil všechny potřebné údaje. Po stisku tlačítka <Další> budou data zkopírována na určené "
    "místo."_cz;
// Page 8 is built with kSummaryHeading, and SetPageIndex swaps this text in when Windows CE is
// chosen, because the platform is picked after the pages have been made.
const char* const kSummaryHeadingCE =
    "Průvodce shromáždil všechny potřebné údaje. Po stisku tlačítka <Další> bude spuštěn Průvodce pro export "
    "aplikace do Windows CE"_cz;
const char* const kTargetRow = "Cílový adresář:"_cz;
const char* const kCopiedRow = "Kopíruje se:"_cz;
const char* const kFormatRow = "Formát aplikace:"_cz;
const char* const kFilesRow = "Kopírované soubory"_cz;
const char* const kWindowsCETarget = "Windows CE";
const char* const kApplicationFileWord = "aplikační soubor"_cz;
const char* const kDataFilesWord = "datové soubory"_cz;
// Joins the copied kinds in the summary as well as the names of the sections a library may not
// contain.
const char* const kListSeparator = ", ";
const char* const kCompiledFormat = "QKX (binární vhodný pro Quorvik Lab Runtime)"_cz;
const char* const kTextFormat = "QK (základní textový)"_cz;

const char* const kNotAllowedHeading =
    "Generovaná knihovna obsahuje sekce, které nemohou být vloženy do jiných aplikací. Tyto sekce je nutné z "
    "knihovny odstranit."_cz;
const char* const kNotAllowedLabel = "Seznam nepovolených sekcí:"_cz;
const char* const kNotAllowedBottom[] = {
    "Průvodce může nepovolené sekce automaticky odstranit."_cz,
    "Pokud si přejete, aby Průvodce provedl potřebné úpravy automaticky a pokračoval dále,  stiskněte tlačítko "
    "<Další>."_cz,
    "V opačném případě Průvodce ukončíte stiskem tlačítka <Zrušit>."_cz};

const char* const kCopyHeading = "Nyní Průvodce postupně kopíruje jednotlivé soubory do cílového adresáře."_cz;
const char* const kCopyLabel = "Kopírování souborů"_cz;
const char* const kCopyErrorHeading =
    "Během generování nastala chyba. Některé soubory proto nemohly být do cílového adresáře nakopírovány."_cz;
const char* const kFailedFileLabel = "Nepodařilo se nakopírovat soubor:"_cz;
const char* const kFailureLabel = "Vznikla chyba:"_cz;
const char* const kDoneHeading[2] = {"Aplikace byla úspěšně vygenerována."_cz, "Knihovna byla úspěšně vygenerována."_cz};
const char* const kDoneText[2] = {
    "V cílovém adresáři jsou nyní všechny požadované soubory. Aplikaci je možné z cílového adresáře přímo "
    "spustit, je také možné ji celou (celý cílový adresář) přenést na jiný počítač a spustit například v Quorvik "
    "Lab Runtime."_cz,
    "V cílovém adresáři jsou nyní všechny požadované soubory. Knihovnu je možné z cílového adresáře vkládat do "
    "jiné aplikace pomocí \"Průvodce vložením knihovny\"."_cz};

// These three replace the bar labels once CompileStep knows its result; they are set after the
// work because progress reports overwrite the label of the current bar.
const char* const kCompiledLabel = "Přeloženo"_cz;
const char* const kFinishedLabel = "Dokončeno"_cz;
const char* const kCompileErrorLabel = "Chyba překladu"_cz;

const char* const kSaveDialogTitle = "Jméno generované aplikace"_cz;
const char* const kDirDialogTitle = "Cesta pro umístění aplikace"_cz;
const char* const kDirectoriesWindowTitle = "Úprava sekce \"directories\""_cz;

// The not-allowed sections of a library: option members and keywords
// (the members are the sections' block kinds).
struct TSectionWord {
  // Used in two ways by CompileStep: as the index into the compiler's Blocks and as the argument
  // of GenMask for the NotAllowed bits. A value that does not fit both uses cannot be entered
  // here.
  DWORD Member;
  const char* Word;
};
// The order of the rows is the order of the words on page 9: a library with settings and
// application sections gives "settings, application".
constexpr TSectionWord kNotAllowedSections[] = {
    {qk_comp::bkSettings, "settings"}, {qk_comp::bkImport, "import"}, {qk_comp::bkApplication, "application"}};

// File extensions of the written application.
constexpr char kLibraryExt[] = "qki";
constexpr char kSourceExt[] = "qk";

// --- Layout (design units) -------------------------------------------------------------------------
constexpr std::int32_t kPictureX = 10, kPictureY = 10, kPictureW = 120, kPictureH = 240;
// The frame lies 2 units outside the picture on each side: it starts at 8 instead of 10, and its
// width of 124 is 120 plus twice 2. Change the picture's numbers and these together.
constexpr std::int32_t kFrameX = 8, kFrameY = 8, kFrameW = 124, kFrameH = 244;
constexpr std::int32_t kLeft = 10, kIndent = 20, kGap = 5, kRadioGap = 5;
constexpr std::int32_t kBarH = 18, kBarLowerBy = 34;
constexpr std::int32_t kBrowseW = 24, kEditH = 22;
constexpr std::int32_t kDirectoriesButtonW = 180, kButtonH = 26;
constexpr std::int32_t kLabelColumnExtra = 10;
constexpr std::int32_t kNotAllowedBottomLines = 6;
// The directories window.
constexpr std::int32_t kDirWindowW = 550, kDirWindowH = 300;
// The editor starts 2 units in and is 4 units narrower than the client area, which leaves 2 units
// on each side. Being 40 units lower than the client area, it ends 38 units above the bottom, 8
// units above the buttons.
constexpr std::int32_t kDirEditorX = 2, kDirEditorY = 2, kDirEditorLessW = 4, kDirEditorLessH = 40;
// The FromRight and FromBottom values are distances of a button's left and top edge from the
// client edge. OK runs from 180 to 100 units off the right edge and Cancel from 90 to 10, so 10
// units stay free between them and beside Cancel.
constexpr std::int32_t kDirButtonW = 80, kDirOKFromRight = 180, kDirCancelFromRight = 90, kDirButtonsFromBottom = 30;
constexpr std::uint32_t kDirWindowStyle = 2819;
constexpr std::uint32_t kDirEventClass = 8192;
constexpr std::uint32_t kDirModalMode = 2;
constexpr std::uint32_t kWizardModalMode = view::rmCenterOwner;

// Converts one length from design units to view coordinates by way of the x member of DesignRect.
// Callers pass heights and vertical gaps through it too, so these scale like the horizontal
// lengths.
std::int32_t U(std::int32_t units) { return DesignRect(units, 0, 0, 0).x; }

// The pieces of a text joined by CR LF CR LF.
std::string JoinedRange(const char* const* first, const char* const* last) {
  // The separator is added when something has already been written, so no text starts or ends with
  // a break: "a" and "b" give "a", CR LF CR LF, "b", and an empty first piece leaves no gap before
  // the second.
  std::string out;
  for (; first != last; ++first) {
    if (!out.empty()) out += kBreak;
    out += *first;
  }
  return out;
}
std::string Joined(std::initializer_list<const char*> pieces) { return JoinedRange(pieces.begin(), pieces.end()); }
// Takes the number of pieces from the array type, so a paragraph can be added to a heading array
// without touching the call that joins it.
template <std::size_t N>
std::string Joined(const char* const (&pieces)[N]) {
  return JoinedRange(pieces, pieces + N);
}

std::int32_t LineHeight() { return vgr::GetTextD(vgr::GetGCFont()); }

// The height of a text wrapped to a width, as the paragraphs paint it.
std::int32_t TextHeight(const std::string& text, std::int32_t width) {
  // The result holds for the font now set in the graphics context and for exactly this width. A
  // control given another width than the one measured may cut its text or leave a gap.
  return vgr::GetParagraphD(vgr::GetGCFont(), width, std::uint32_t(text.size()), text.c_str());
}

// The one slot for the wizard now running, kept inside a function so that it exists before first
// use. It does not own the wizard: RunWizard fills and empties it, and the destructor empties it
// as well.
CGenerateWizard*& Running() {
  static CGenerateWizard* wizard = nullptr;
  return wizard;
}

// The high argument is the last usable index and not the size, as with the other "high" values
// here: a buffer of 64 characters is passed with 63.
void Put(char* to, DWORD high, const std::string& text) {
  rtbase::StrAssign(high, to, DWORD(text.size()), text.c_str());
}

}  // namespace

// Gives null except while RunWizard is inside its modal run. Init also uses the address of this
// function to find the module from which the picture is loaded.
CGenerateWizard* RunningWizard() { return Running(); }

// --- Pages -------------------------------------------------------------------------------------------

CGeneratePage::~CGeneratePage() {
  // The page deletes the controls handed to it through Own. The wizard's own pointers to radios,
  // boxes and lists are borrowed from here and must not be used or deleted once the pages are
  // gone.
  for (view::CView* v : owned_) delete v;
}

void CGeneratePage::Done() {
  // The controls are shut down before the page view that contains them. Their memory is released
  // later, in the destructor, so Done has to come before the delete.
  for (view::CView* v : owned_) v->Done();
  qke_view::CAbstractIDEWizardNodeView::Done();
}

// --- The progress display ----------------------------------------------------------------------------

void CGenerateProgress::MakeBar(DWORD n, CGeneratePage* page, const vcore::TRect& rect, bool centred) {
  // Bars are numbered from 1, so bar n sits in bars_[n - 1]; number 0 and numbers above kBars are
  // ignored instead of writing outside the array. The page owns both controls, and the bar keeps
  // borrowed pointers.
  if (n == 0 || n > kBars || page == nullptr) return;
  TBar& bar = bars_[n - 1];
  bar.Centred = centred;
  bar.Meter = page->Own(new vcont::CBarMeter);
  bar.Meter->Init(rect, 0);
  bar.Text = page->Own(new vcont::CStaticText);
  // This rectangle is provisional, with no width at all. PlaceLabel, called next, measures the
  // label and gives the text its real place.
  bar.Text->Init(vcore::TRect{rect.x, rect.y - LineHeight(), 0, LineHeight()}, bar.Label);
  PlaceLabel(bar);
}

void CGenerateProgress::PlaceLabel(TBar& bar) {
  // A bar that has not been made has no controls yet, and then there is nothing to place. This
  // lets SetLabel be called before MakeBar: the text waits in Label and is placed when the bar is
  // made.
  if (bar.Text == nullptr || bar.Meter == nullptr) return;
  const std::int32_t w = vgr::GetTextW(vgr::GetGCFont(), DWORD(std::strlen(bar.Label)), bar.Label);
  const std::int32_t h = LineHeight();
  const vcore::TRect& m = bar.Meter->Rect;
  // A centred label goes under the meter, the other kind above its left edge, both 2 pixels away.
  // With a meter at x 10, y 100, 300 wide and a label 100 wide and 16 high, the centred label
  // starts at x 110 and the other one at y 82.
  const vcore::TRect r = bar.Centred ? vcore::TRect{m.x + (m.w - w) / 2, m.y + m.h + 2, w, h}
                                     : vcore::TRect{m.x, m.y - h - 2, w, h};
  bar.Text->NewRect(r);
  bar.Text->SetText(bar.Label);
  bar.Text->InvalidateView();
}

// Turns the current number into a bar, or null when the number is outside 1 to kBars. The callers
// below must test for null and also for a missing Meter.
CGenerateProgress::TBar* CGenerateProgress::CurrentBar() {
  return current_ >= 1 && current_ <= kBars ? &bars_[current_ - 1] : nullptr;
}

// The text is copied into the bar, so the caller's string need not outlive the call. The label is
// measured anew each time because its width, and for a centred bar its x, depends on the text.
void CGenerateProgress::SetLabel(DWORD n, const char* text) {
  if (n == 0 || n > kBars) return;
  TBar& bar = bars_[n - 1];
  rtbase::StrAssign(kLabelHigh, bar.Label, DWORD(std::strlen(text)), text);
  PlaceLabel(bar);
}

// Opens a phase on whichever bar SetCurrent chose last; the reporting code knows nothing of bar
// numbers. The title becomes the label, while the two further texts have no place in this display
// and are ignored.
void CGenerateProgress::BarInit(DWORD titleHigh, const char* title, DWORD, const char*, DWORD, const char*,
                                DWORD maximum) {
  TBar* bar = CurrentBar();
  // Bar 3 is never made: its progress goes nowhere.
  if (bar == nullptr || bar->Meter == nullptr) return;
  rtbase::StrAssign(kLabelHigh, bar->Label, titleHigh, title != nullptr ? title : "");
  // The maximum is set before the value goes back to zero, so the position left from the previous
  // phase does not carry over into the new range.
  bar->Meter->SetMax(maximum);
  bar->Meter->SetValue(0);
  PlaceLabel(*bar);
}

// The value counts on the scale given to BarInit as maximum. Reports for a bar without a meter are
// dropped without notice.
void CGenerateProgress::BarUpdate(DWORD value) {
  TBar* bar = CurrentBar();
  if (bar == nullptr || bar->Meter == nullptr) return;
  bar->Meter->SetValue(value);
  bar->Meter->InvalidateView();
  if (bar->Text != nullptr) bar->Text->InvalidateView();
}

// Ends a phase by starting an empty one: the label becomes blank and the maximum zero. A label
// that should remain readable must therefore be set after the reporting is over, as CompileStep
// does.
void CGenerateProgress::BarDone() { BarInit(0, "", 0, "", 0, "", 0); }

// --- The wizard --------------------------------------------------------------------------------------

CGenerateWizard::CGenerateWizard() = default;

CGenerateWizard::~CGenerateWizard() {
  // The comparison keeps the slot intact if it already refers to another wizard.
  if (Running() == this) Running() = nullptr;
}

// Gives null when there is no IDE or when it is not a CmainIDE. CompileStep and GenerateStep count
// that as a failure of the step and do not go on with it.
qke_main::CmainIDE* CGenerateWizard::Main() const { return dynamic_cast<qke_main::CmainIDE*>(IDE); }

// Prepares everything the pages read while they are built, and so the order matters: path, then
// record and stored settings, then pages. The IDE and the record are borrowed and must outlive the
// wizard. Done has to follow, since the IDE is left pointing at a member of this object.
void CGenerateWizard::Init(qke_com::CcomIDE* ide, DWORD pathHigh, const char* path, TGenerateRecord* record,
                           bool library) {
  IDE = ide;
  Record = record;
  Library = library;
  rtbase::StrAssign(kGenPathHigh, AppPath, pathHigh, path != nullptr ? path : "");
  // Recorded once, at the start: it selects the prompt on page 2 and decides whether the browse
  // button asks for a file name or for a directory. Picking a name later fills AppPath but leaves
  // this flag set.
  NoPath = AppPath[0] == '\0';
  // The compiler's progress reports reach the wizard's bars.
  if (IDE != nullptr) {
    // The former manager is kept because Done puts it back; without that the IDE would go on
    // reporting into a deleted wizard.
    SavedProgress = IDE->BarGraphManager;
    IDE->BarGraphManager = &Progress;
    if (IDE->InstrumentServices != nullptr)
      Collector.SetClassTable(IDE->InstrumentServices->ClassTable, IDE->InstrumentServices->ClassCount);
  }
  // The owner document of the compiled save of the export: never shown.
  Auxiliary = new qke_com::CcomIDE;
  Auxiliary->Options &= ~qke_com::opBakFiles;
  Auxiliary->State &= ~(qke_com::stDashwellSource | qke_com::stDashwellOther);

  if (Record != nullptr) {
    // Stored settings overwrite what the caller left in the record. If the store cannot be opened,
    // the caller's values stay and become the initial state of the controls.
    qk_tool::CIDERegistryScanner store;
    if (store.Init()) {
      ReadGenerateSettings(store, *Record);
      store.Done();
    }
    // The kind comes from the argument and not from the store, whose mode may have been written by
    // the other of the two wizards. The bit is forced after reading for that reason.
    if (Library) Record->Mode |= GenMask(gmLibrary);
    else Record->Mode &= ~GenMask(gmLibrary);
  }

  const char* title = Library ? kTitleLibrary : kTitleApplication;
  qke_view::CIDEWizard::Init(vcore::TRect{0, 0, kWizardW, kWizardH}, DWORD(std::strlen(title)), title);
  if (picture != nullptr) {
    picture->NewRect(DesignRect(kPictureX, kPictureY, kPictureW, kPictureH));
    char error[kGenMessageHigh + 1] = {};
    // The resource is looked up in the module that holds this code, found through the address of
    // one of its functions, which need not be the module of the program itself.
    w32::HMODULE module = w32::ModuleOfAddress(reinterpret_cast<const void*>(&RunningWizard));
    picture->OpenResource(module, DWORD(std::strlen(kPictureType)), kPictureType, 0, 0, "", kPictureResource,
                          kGenMessageHigh, error);
    auto* frame = new qke_view::CFrameView;
    frame->NewRect(DesignRect(kFrameX, kFrameY, kFrameW, kFrameH));
    // The frame is registered ahead of the picture because their rectangles overlap: the frame
    // covers the whole picture area. The frame_ member keeps ownership, and Done releases it.
    client.RegisterBefore(frame, picture);
    frame_.reset(frame);
  }
  // The pages take their initial state from the record, so this has to come after the settings are
  // read, and before the first SetPage, which needs pages to show.
  AddPages();
  SetPage(qke_view::spmNext);
}

// Pages are numbered by the order of these calls: page n is page_[n - 1]. AddPages must therefore
// create them in the order of the pg constants, or the page flow would lead to the wrong pages.
CGeneratePage* CGenerateWizard::NewPage(const char* heading) {
  auto* page = new CGeneratePage;
  page->Init(GetWizardClientRect(), DWORD(std::strlen(heading)), heading, nullptr);
  // The heading as tall as its text.
  const std::int32_t w = page->heading->Rect.w;
  // The heading keeps its position and width and gets the height its text needs at that width.
  page->heading->NewRect(vcore::TRect{page->heading->Rect.x, page->heading->Rect.y, w, TextHeight(heading, w)});
  // Next is the y position for the following control. The helpers in AddPages read it and move it
  // on, so a page is filled from top to bottom.
  page->Next = page->heading->Rect.y + page->heading->Rect.h + U(kGap * 2);
  page_.push_back(page);
  AddPage(page);
  return page;
}

// Builds the pages in one go, whichever path the user will take, and keeps pointers to the
// controls needed later. Texts depending on choices not yet made, such as the summary values,
// start empty and are filled in by the page flow and the steps.
void CGenerateWizard::AddPages() {
  const int lib = Library ? 1 : 0;
  const std::int32_t line = LineHeight();
  // The width from x to the right margin: on a page 400 wide, with one pixel to the unit, a
  // control at x 20 gets 400 - 20 - 10 = 370.
  auto width = [](CGeneratePage* p, std::int32_t x) { return p->Rect.w - x - U(kLeft); };
  // Measures the text before the control is made and moves Next below it. The control keeps this
  // height when its text is changed later, so one that will receive a longer text needs to be
  // enlarged separately.
  auto paragraph = [&](CGeneratePage* p, const std::string& text, std::int32_t x) {
    auto* t = p->Own(new vcont::CParagraphText);
    const std::int32_t w = width(p, x);
    const std::int32_t h = TextHeight(text, w);
    t->Init(vcore::TRect{x, p->Next, w, h}, text.c_str());
    p->Next += h + U(kGap);
    return t;
  };
  auto radio = [&](CGeneratePage* p, const char* text, bool on, std::int32_t x) {
    // The button is initialized with an empty rectangle and its own size is read back afterwards;
    // just the position is set here. Receiver brings its change messages to ReceiveEvent.
    auto* r = p->Own(new vcont::CRadioButton);
    r->Init(vcore::TRect{}, text, on);
    r->NewRect(vcore::TRect{x, p->Next, r->Rect.w, r->Rect.h});
    r->Receiver = this;
    p->Next += r->Rect.h + U(kRadioGap);
    return r;
  };
  auto check = [&](CGeneratePage* p, const char* text, bool on, std::int32_t x) {
    auto* c = p->Own(new vcont::CCheckBox);
    c->Init(vcore::TRect{}, text, on);
    c->NewRect(vcore::TRect{x, p->Next, c->Rect.w, c->Rect.h});
    c->Receiver = this;
    p->Next += c->Rect.h + U(kRadioGap);
    return c;
  };
  // Takes the rest of the page down to a small gap, but at least one line even when the heading
  // leaves less. Next is not moved on, so the list has to be the last control placed on its page.
  auto listBox = [&](CGeneratePage* p) {
    auto* l = p->Own(new vcont::CListBox);
    l->Init(vcore::TRect{U(kLeft), p->Next, width(p, U(kLeft)), std::max(line, p->Rect.h - p->Next - U(kGap))});
    return l;
  };
  // Without a record the mode is 0, which gives the desktop platform, empty copy boxes, the text
  // format and kept extensions.
  const DWORD mode = Record != nullptr ? Record->Mode : 0;
  const bool ce = (mode & GenMask(gmWindowsCE)) != 0;

  // 1 platform
  CGeneratePage* p = NewPage(Joined(kPlatformHeading).c_str());
  DesktopRadio = radio(p, kDesktopRadio, !ce, U(kIndent));
  WindowsCERadio = radio(p, kWindowsCERadio, ce, U(kIndent));
  {
    // The long first text would run past the page at the indent: both
    // radios then move left as far as it needs, together.
    const std::int32_t widest = std::max(DesktopRadio->Rect.w, WindowsCERadio->Rect.w);
    // The indent shrinks to what the page has left: on a page 300 wide with a normal indent of 20,
    // a radio 290 wide moves both to x 10, and one 310 wide moves them to 0.
    const std::int32_t x = std::max(0, std::min(U(kIndent), p->Rect.w - widest));
    for (vcont::CRadioButton* r : {DesktopRadio, WindowsCERadio})
      r->NewRect(vcore::TRect{x, r->Rect.y, r->Rect.w, r->Rect.h});
  }

  // 2 destination
  p = NewPage(Joined({kDestinationHeading[lib][0], kDestinationHeading[lib][1]}).c_str());
  // The second index is 1 when the wizard was opened without a path; the prompt then asks for a
  // file name as well as a directory.
  DestinationPrompt = paragraph(p, kDestinationPrompt[lib][NoPath ? 1 : 0], U(kLeft));
  {
    const std::int32_t bw = U(kBrowseW), eh = U(kEditH);
    DestinationEdit = p->Own(new vcont::CEditBox);
    // The edit box gives up the width of the browse button and one gap, so that both together fill
    // the line. Its text limit is the one SetDestination uses for the record.
    DestinationEdit->Init(vcore::TRect{U(kLeft), p->Next, width(p, U(kLeft)) - bw - U(kGap), eh}, kGenPathHigh,
                          Record != nullptr ? Record->Destination : "");
    DestinationEdit->Receiver = this;
    auto* browse = p->Own(new vtool::CToolButton);
    browse->Init(vcore::TRect{DestinationEdit->Rect.x + DestinationEdit->Rect.w + U(kGap), p->Next, bw, eh},
                 vstock::siconFileBrowse, vstock::siconGFileBrowse, cmBrowseDestination, "");
    p->Next += eh + U(kGap * 2);
    auto* bottom = p->Own(new vcont::CParagraphText);
    const std::int32_t h = TextHeight(kDestinationBottom[lib], width(p, U(kLeft)));
    // Placed from the lower edge of the page and not at Next, so it stays at the bottom however
    // tall the heading becomes.
    bottom->Init(vcore::TRect{U(kLeft), p->Rect.h - h - U(kGap), width(p, U(kLeft)), h}, kDestinationBottom[lib]);
  }

  // 3 compile
  p = NewPage(Joined({kCompileHeading[lib][0], kCompileHeading[lib][1]}).c_str());
  {
    // The number of a bar does not follow its place on the page: bar 2 is the upper one and shows
    // the compilation, bar 1 below it shows the making of the file list. The label is set first,
    // and MakeBar then places it.
    Progress.SetLabel(2, kCompileLabel[lib]);
    const std::int32_t y2 = p->Next + line + U(kGap);
    Progress.MakeBar(2, p, vcore::TRect{U(kLeft), y2, width(p, U(kLeft)), U(kBarH)}, false);
    // The lower bar leaves room for the upper meter, a line for its own label, which stands above
    // the meter, and a fixed distance.
    const std::int32_t y1 = y2 + U(kBarH) + line + U(kBarLowerBy);
    Progress.SetLabel(1, kListLabel);
    Progress.MakeBar(1, p, vcore::TRect{U(kLeft), y1, width(p, U(kLeft)), U(kBarH)}, false);
    Progress.SetLabel(2, kCompileLabel[lib]);
    Progress.SetLabel(1, kListLabel);
  }

  // 4 compile errors
  p = NewPage(kErrorsHeading[lib]);
  paragraph(p, kErrorsLabel, U(kLeft));
  ErrorList = listBox(p);

  // 5 directories
  p = NewPage(Joined(kDirectoriesHeading).c_str());
  {
    // The closing line at the page's bottom and the button midway between
    // it and the heading: the long heading leaves no room for the gaps
    // of the other pages.
    const std::int32_t w = width(p, U(kLeft)), h = TextHeight(kDirectoriesOtherwise, w);
    const std::int32_t bottom = p->Rect.h - h, bh = U(kButtonH), bw = U(kDirectoriesButtonW);
    const std::int32_t top = p->heading->Rect.y + p->heading->Rect.h;
    auto* b = p->Own(new vcont::CButton);
    // With a top of 100, a bottom of 200 and a button 26 high, the button goes to 100 + 74 / 2 =
    // 137. When the room is smaller than the button the sum falls above the heading's end, and the
    // maximum holds it at the top.
    b->Init(vcore::TRect{(p->Rect.w - bw) / 2, std::max(top, top + (bottom - top - bh) / 2), bw, bh}, kDirectoriesButton,
            cmEditDirectories);
    b->Receiver = this;
    auto* t = p->Own(new vcont::CParagraphText);
    t->Init(vcore::TRect{U(kLeft), bottom, w, h}, kDirectoriesOtherwise);
  }

  // 6 copy options
  p = NewPage(Joined(kCopyOptionsHeading).c_str());
  CopyApplicationBox = check(p, kCopyApplicationBox, (mode & GenMask(gmCopyApplication)) != 0, U(kLeft));
  // The two conditions complement each other, so exactly one radio is on whatever bits were
  // stored: the text format wins when both bits or neither are set, and the compiled one needs its
  // own bit alone.
  TextRadio = radio(p, kTextRadio, (mode & GenMask(gmSaveText)) != 0 || !(mode & GenMask(gmSaveCompiled)),
                    U(kLeft + kIndent));
  CompiledRadio = radio(p, kCompiledRadio, (mode & GenMask(gmSaveCompiled)) != 0 && !(mode & GenMask(gmSaveText)),
                        U(kLeft + kIndent));
  CopyDataBox = check(p, kCopyDataBox, (mode & GenMask(gmCopyDataFiles)) != 0, U(kLeft));
  // The radios are created enabled, so their state has to be matched to the copy box once here;
  // later changes of the box arrive through ReceiveEvent.
  UpdateFormatRadios();

  // 7 module extensions
  p = NewPage(Joined(kExtensionsHeading).c_str());
  // The pair is driven by one bit, gmStripExtensions, from opposite sides, and ModeFromControls
  // reads back the first radio alone.
  StripRadio = radio(p, kStripRadio, (mode & GenMask(gmStripExtensions)) != 0, U(kIndent));
  KeepRadio = radio(p, kKeepRadio, !(mode & GenMask(gmStripExtensions)), U(kIndent));

  // 8 and 10 summaries (9 between them)
  auto summary = [&](int which) {
    // Builds page 8 for which = 0 and page 10 for which = 1. The two calls stand on either side of
    // page 9 because the order of creation gives the page numbers.
    CGeneratePage* s = NewPage(kSummaryHeading);
    const bool application = which == 0;
    // The library page has the target row alone. The application page adds the copied kinds and
    // the format, so values[1] and values[2] are used just there.
    std::vector<const char*> labels = {kTargetRow};
    if (application) {
      labels.push_back(kCopiedRow);
      labels.push_back(kFormatRow);
    }
    std::int32_t column = 0;
    // The column is as wide as the widest label plus a fixed distance, so the values line up under
    // each other in any font.
    for (const char* l : labels)
      column = std::max(column, vgr::GetTextW(vgr::GetGCFont(), DWORD(std::strlen(l)), l));
    column += U(kLabelColumnExtra);
    vcont::CStaticText* values[3] = {};
    for (std::size_t i = 0; i < labels.size(); ++i) {
      auto* l = s->Own(new vcont::CStaticText);
      l->Init(vcore::TRect{U(kLeft), s->Next, column, line}, labels[i]);
      values[i] = s->Own(new vcont::CStaticText);
      values[i]->Init(vcore::TRect{U(kLeft) + column, s->Next, width(s, U(kLeft) + column), line}, "");
      s->Next += line + U(kGap);
    }
    // One pointer per summary page: GetNextPageIndex and BuildSummaryValues write the same target
    // into both, whichever of them will be shown.
    TargetValue[which] = values[0];
    if (application) {
      CopiedValue = values[1];
      FormatValue = values[2];
    }
    s->Next += U(kGap);
    auto* files = s->Own(new vcont::CStaticText);
    files->Init(vcore::TRect{U(kLeft), s->Next, width(s, U(kLeft)), line}, kFilesRow);
    s->Next += line + U(kGap);
    CopiedList[which] = listBox(s);
  };
  summary(0);
  p = NewPage(kNotAllowedHeading);
  paragraph(p, kNotAllowedLabel, U(kLeft));
  // The sections are not known until the compilation; SetPageIndex puts NotAllowedList in here
  // when page 9 opens.
  NotAllowedText = paragraph(p, "", U(kIndent));
  {
    // Six lines above the bottom, or as many more as the text needs at
    // this width, so that its last piece is never cut.
    const std::string bottom = Joined(kNotAllowedBottom);
    const std::int32_t w = width(p, U(kLeft));
    const std::int32_t h = std::max(kNotAllowedBottomLines * line, TextHeight(bottom, w));
    auto* t = p->Own(new vcont::CParagraphText);
    t->Init(vcore::TRect{U(kLeft), p->Rect.h - h, w, h}, bottom.c_str());
  }
  summary(1);

  // 11 copy
  p = NewPage(kCopyHeading);
  {
    paragraph(p, kCopyLabel, U(kLeft));
    const std::int32_t y = p->Next + U(kGap);
    // The one centred bar: its label stands under the meter and follows the reports made during
    // copying.
    Progress.MakeBar(4, p, vcore::TRect{U(kLeft), y, width(p, U(kLeft)), U(kBarH)}, true);
  }

  // 12 copy error
  p = NewPage(kCopyErrorHeading);
  paragraph(p, kFailedFileLabel, U(kLeft));
  // The height is measured on two blanks, as the file name is not known until GenerateStep fails.
  FailedFileText = paragraph(p, std::string(2, ' '), U(kIndent));
  paragraph(p, kFailureLabel, U(kLeft));
  FailureText = paragraph(p, std::string(2, ' '), U(kIndent));
  // An error message may be longer than one line, so this text gets the height of four. It is the
  // last control on the page, and nothing below it is covered.
  FailureText->NewRect(vcore::TRect{FailureText->Rect.x, FailureText->Rect.y, FailureText->Rect.w, 4 * line});

  // 13 done
  p = NewPage(kDoneHeading[lib]);
  paragraph(p, kDoneText[lib], U(kLeft));
}

// Disabling leaves the checked radio as it is, so the chosen format is still there when the copy
// box is ticked again and still enters the mode while the box is off.
void CGenerateWizard::UpdateFormatRadios() {
  const bool on = CopyApplicationBox != nullptr && CopyApplicationBox->Checked();
  for (vcont::CRadioButton* r : {TextRadio, CompiledRadio})
    if (r != nullptr) {
      r->SetDisable(!on);
      r->InvalidateView();
    }
}

// Reads the radio itself and not Record->Mode, which is brought up to date later, by GenerateStep
// and WizardClosed. Page flow decisions therefore follow what the user sees.
bool CGenerateWizard::WindowsCE() const { return WindowsCERadio != nullptr && WindowsCERadio->Checked(); }
bool CGenerateWizard::CopiesApplication() const {
  return CopyApplicationBox != nullptr && CopyApplicationBox->Checked();
}
bool CGenerateWizard::CopiesDataFiles() const { return CopyDataBox != nullptr && CopyDataBox->Checked(); }
// Windows CE implies the compiled format whatever the radios say, because that path passes by the
// copy options page where the format is chosen.
bool CGenerateWizard::SavesCompiled() const {
  return WindowsCE() || (CompiledRadio != nullptr && CompiledRadio->Checked());
}

// Collects the state of the controls into mode bits. The gmLibrary bit has no control and is
// missing from the result, so both callers add it back from the record; storing the bare result
// would lose it.
DWORD CGenerateWizard::ModeFromControls() const {
  DWORD mode = 0;
  if (WindowsCE()) mode |= GenMask(gmWindowsCE);
  if (TextRadio != nullptr && TextRadio->Checked()) mode |= GenMask(gmSaveText);
  if (CompiledRadio != nullptr && CompiledRadio->Checked()) mode |= GenMask(gmSaveCompiled);
  if (CopiesApplication()) mode |= GenMask(gmCopyApplication);
  if (CopiesDataFiles()) mode |= GenMask(gmCopyDataFiles);
  if (StripRadio != nullptr && StripRadio->Checked()) mode |= GenMask(gmStripExtensions);
  return mode;
}

// Changes the record and not the edit box. A caller that got the path from somewhere else must
// refresh the box itself, as the browse command does.
void CGenerateWizard::SetDestination(const char* path) {
  if (Record == nullptr) return;
  rtbase::StrAssign(kGenPathHigh, Record->Destination, DWORD(std::strlen(path)), path);
}

// --- The page flow -----------------------------------------------------------------------------------

bool CGenerateWizard::GetNextPageIndex(DWORD index, DWORD& next) {
  // The base class supplies the usual successor and may refuse the move; the cases below change it
  // where the flow branches. Some cases also act, filling the target rows or starting the export,
  // so this must not be called just to look ahead.
  if (!qke_view::CIDEWizard::GetNextPageIndex(index, next)) return false;
  switch (index) {
    case pgPlatform:
      // The target row of both summaries is filled on leaving page 1, when the platform is
      // settled. BuildSummaryValues writes it again later, since the directory may be changed on
      // page 2.
      for (vcont::CStaticText* v : TargetValue)
        if (v != nullptr) v->SetText(WindowsCE() ? kWindowsCETarget : (Record ? Record->Destination : ""));
      // For Windows CE the destination page is passed over; the export wizard asks for the target
      // through its own request.
      if (WindowsCE()) next = pgCompile;
      break;
    case pgCompile:
      // After a failed compilation the base class's successor stands, and that is the error page,
      // number 4 after number 3.
      if (!CompileFailed) {
        // A library goes to the removal page when forbidden sections were found, and straight to
        // its summary otherwise. For an application, Windows CE skips the directories and copy
        // options pages.
        if (Library) next = NotAllowed != 0 ? pgNotAllowed : pgLibrarySummary;
        else if (WindowsCE()) next = ImportsWithExtensions ? pgExtensions : pgApplicationSummary;
        else next = pgDirectories;
      }
      break;
    case pgCopyOptions:
      next = ImportsWithExtensions ? pgExtensions : pgApplicationSummary;
      break;
    case pgExtensions:
      next = pgApplicationSummary;
      break;
    case pgApplicationSummary:
      if (WindowsCE()) {
        // The hand-off happens during the page change: the export is started, the done page is
        // given as successor, and a close request is raised with it.
        StartWindowsCEExport();
        next = pgDone;
        MakeEvent(vcore::evCommand, kCloseRequestCode, 0, 0, nullptr);
      } else {
        next = pgCopy;
      }
      break;
    case pgNotAllowed:
      next = pgLibrarySummary;
      break;
    case pgLibrarySummary:
      next = pgCopy;
      break;
    case pgCopy:
      // By now GenerateStep has finished; it sets CopyFailed and then asks for the next page
      // itself, which brings the flow here.
      next = CopyFailed ? pgCopyError : pgDone;
      break;
    default:
      break;
  }
  return true;
}

// Runs the branches of GetNextPageIndex backwards. A new branch there needs its counterpart here,
// or Back would open a page the user had not passed.
bool CGenerateWizard::GetPrevPageIndex(DWORD index, DWORD& previous) {
  if (!qke_view::CIDEWizard::GetPrevPageIndex(index, previous)) return false;
  switch (index) {
    case pgCompile:
      if (WindowsCE()) previous = pgPlatform;
      break;
    case pgDirectories:
    // Both pages have the compile error page, and for page 9 others too, between them and page 3
    // in number, so the way back is given explicitly.
    case pgNotAllowed:
      previous = pgCompile;
      break;
    case pgApplicationSummary:
      // The test for extensions comes first because that page, when used, lies directly before the
      // summary on both platforms. Without it, Windows CE came from the compile page and the
      // desktop from the copy options.
      previous = ImportsWithExtensions ? pgExtensions : WindowsCE() ? pgCompile : pgCopyOptions;
      break;
    case pgLibrarySummary:
      previous = NotAllowed != 0 ? pgNotAllowed : pgCompile;
      break;
    case pgDone:
      previous = Library ? pgLibrarySummary : pgApplicationSummary;
      break;
    default:
      break;
  }
  return true;
}

// Asked again whenever SetPageButtons runs, so the state can depend on fields that change while a
// page is open. A page without a case has both buttons enabled.
void CGenerateWizard::GetButtonsDisabled(DWORD index, bool& previousDisabled, bool& nextDisabled) {
  previousDisabled = false;
  nextDisabled = false;
  switch (index) {
    case pgPlatform:
    case pgDone:
      previousDisabled = true;
      break;
    case pgDestination:
      // An empty destination blocks Next; the text change message causes the check to be repeated
      // while the user types.
      nextDisabled = DestinationEdit == nullptr || DestinationEdit->Text().empty();
      break;
    case pgCompile:
      previousDisabled = nextDisabled = CompileFailed;
      break;
    case pgCopyOptions:
      // With neither box ticked there would be nothing to generate.
      nextDisabled = !CopiesApplication() && !CopiesDataFiles();
      break;
    case pgCompileErrors:
    case pgCopy:
    case pgCopyError:
      // The error pages can be left by Cancel alone. The copy page is locked as well, because
      // GenerateStep moves on by itself when it ends.
      previousDisabled = nextDisabled = true;
      break;
    default:
      break;
  }
}

// Shows the page first and then starts its work. The work goes out as a command to ReceiveEvent
// and is not done here, because the compile and generate steps may call SetPage themselves, which
// would nest one page change in another.
void CGenerateWizard::SetPageIndex(DWORD index) {
  qke_view::CIDEWizard::SetPageIndex(index);
  switch (index) {
    case pgCompile:
      // Going back to page 3 does not compile again. A change of platform on page 1 clears the
      // flag, since the result depends on the target.
      if (!CompileStarted) {
        CompileStarted = true;
        PostStep(cmCompileStep);
      }
      break;
    case pgApplicationSummary:
      if (page_.size() >= pgApplicationSummary) {
        // The heading is set on each visit, because the user can go back and choose another
        // platform.
        vcont::CParagraphText* h = page_[pgApplicationSummary - 1]->heading;
        h->SetText(WindowsCE() ? kSummaryHeadingCE : kSummaryHeading);
        h->InvalidateView();
      }
      BuildSummaryValues();
      // The list depends on the copy boxes, so it is built anew each time the summary opens.
      PostStep(cmListStep);
      break;
    case pgNotAllowed:
      if (NotAllowedText != nullptr) {
        NotAllowedText->SetText(NotAllowedList);
        NotAllowedText->InvalidateView();
      }
      break;
    case pgLibrarySummary:
      PostStep(cmListStep);
      break;
    case pgCopy:
      // The copying runs once. A later arrival on this page passes directly to the page that
      // matches the result.
      if (!CopyStarted) {
        CopyStarted = true;
        PostStep(cmGenerateStep);
      } else {
        SetPage(qke_view::spmNext);
      }
      break;
    case pgDone:
      // The files are in place by now, so there is nothing left to cancel.
      cancelButton.SetDisable(true);
      cancelButton.InvalidateView();
      break;
    default:
      break;
  }
}

// Builds the values from the current controls. With both boxes ticked the copied row reads
// "aplikační soubor, datové soubory"; with just the data files, the separator is left out and the
// format row stays empty.
void CGenerateWizard::BuildSummaryValues() {
  std::string copied;
  if (CopiesApplication()) {
    copied = kApplicationFileWord;
    if (CopiesDataFiles()) copied += kListSeparator;
  }
  if (CopiesDataFiles()) copied += kDataFilesWord;
  std::string format;
  if (CopiesApplication()) format = SavesCompiled() ? kCompiledFormat : kTextFormat;
  char value[64] = {};
  if (CopiedValue != nullptr) {
    Put(value, 63, copied);
    CopiedValue->SetText(value);
  }
  if (FormatValue != nullptr) {
    Put(value, 63, format);
    FormatValue->SetText(value);
  }
  for (vcont::CStaticText* v : TargetValue)
    if (v != nullptr) v->SetText(WindowsCE() ? kWindowsCETarget : (Record ? Record->Destination : ""));
}

// Does nothing on purpose: Init has already loaded one picture for the whole wizard, and changing
// pages must not replace it.
void CGenerateWizard::LoadImageToDataView(DWORD, vdata::CDataView*) {}

// Stores the choices whatever the argument says. The edit box is read once more, so the stored
// directory is the text last seen on page 2.
void CGenerateWizard::WizardClosed(bool) {
  if (Record == nullptr) return;
  if (DestinationEdit != nullptr) SetDestination(DestinationEdit->Text().c_str());
  // The library bit is carried over from the old mode because the controls do not supply it.
  Record->Mode = ModeFromControls() | (Record->Mode & GenMask(gmLibrary));
  qk_tool::CIDERegistryScanner store;
  if (store.Init()) {
    WriteGenerateSettings(store, *Record);
    store.Done();
  }
}

// --- Events ------------------------------------------------------------------------------------------

void CGenerateWizard::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const bool command = (event->Kind & vcore::evAnyCommand) != 0;
  const DWORD code = event->Code;
  // Code and data are copied before the base class sees the event, since handling there may stop
  // or change it and the switch further down still needs both.
  const void* source = event->Data;
  // The requests and the steps are the wizard's alone.
  if (command) {
    switch (code) {
      case cmExportDocument:
        StopEvent(event);
        // The answer travels back in the same event, so it is written after StopEvent. The
        // document stays the property of the wizard, which deletes it in Done.
        event->Code = cmExportAnswered;
        event->Data = ExportDocument;
        return;
      case cmExportSave:
        ExportSave(event);
        return;
      case cmCompileStep:
        StopEvent(event);
        CompileStep();
        // Each step command is counted off here after its step has run, balancing the increment in
        // PostStep.
        StepTaken();
        return;
      case cmListStep:
        StopEvent(event);
        ListStep();
        StepTaken();
        return;
      case cmGenerateStep:
        StopEvent(event);
        GenerateStep();
        StepTaken();
        return;
      default:
        break;
    }
  }
  // From here on come ordinary messages: the base class handles them first, and the wizard then
  // adds its own reaction to commands.
  qke_view::CIDEWizard::ReceiveEvent(event);
  if (!command) return;
  const DWORD page = currentPage > 0 ? DWORD(currentPage) : 0;
  switch (code) {
    case vcont::ncRadioChanged:
      if (page == pgPlatform) {
        // The platform changed: page 3 compiles again.
        CompileStarted = false;
        CompileFailed = false;
        // The old result texts must not remain beside a compilation that has yet to run, and bar 2
        // is the first one it will use.
        Progress.SetLabel(1, "");
        Progress.SetLabel(2, "");
        Progress.SetCurrent(2);
      }
      break;
    case vcont::ncCheckChanged:
      if (page == pgCopyOptions) {
        SetPageButtons(0);
        UpdateFormatRadios();
      }
      break;
    case vcont::ncTextChanged:
      // Both the page and the sender are checked, so a text message from another control cannot
      // overwrite the destination.
      if (page == pgDestination && source == DestinationEdit && DestinationEdit != nullptr) {
        SetDestination(DestinationEdit->Text().c_str());
        SetPageButtons(0);
      }
      break;
    case cmEditDirectories: {
      qk_comp::CCompiler* compiler = Record != nullptr ? Record->Compiler : nullptr;
      if (compiler == nullptr) break;
      qk_comp::CQKRed copy;
      // The directories window works directly on the compiler's data. The copy taken beforehand is
      // put back for any answer other than OK, which undoes edits made before cancelling.
      copy.CopyFrom(&compiler->Redirection);
      if (EditDirectories() != vcore::cmOK) compiler->Redirection.CopyFrom(&copy);
      break;
    }
    case cmBrowseDestination: {
      char path[kGenPathHigh + 1] = {};
      bool chosen = false;
      // Without an application path the user picks a file: the full path becomes AppPath, and its
      // directory part becomes the destination. With a path, just the directory is chosen and
      // AppPath stays as it was.
      if (NoPath) {
        vdlg::CMaskListElem* masks =
            IDE != nullptr && IDE->FileServices != nullptr ? IDE->FileServices->BuildSaveFilters(0) : nullptr;
        if (vdlg::GetOutFileName(this, kSaveDialogTitle, kGenPathHigh, path, masks) == vcore::cmOK) {
          rtbase::StrAssign(kGenPathHigh, AppPath, kGenPathHigh, path);
          char dir[kGenPathHigh + 1] = {}, name[kGenPathHigh + 1] = {};
          rtbase::PathSplitName(kGenPathHigh, path, kGenPathHigh, dir, kGenPathHigh, name);
          SetDestination(dir);
          chosen = true;
        }
        // The filter list is built for this one dialog and is released whether or not a name was
        // chosen.
        qke_com::CFileServices::FreeFilters(masks);
      } else {
        if (DestinationEdit != nullptr) Put(path, kGenPathHigh, DestinationEdit->Text());
        if (vdlg::GetDirName(this, kDirDialogTitle, kDestinationPrompt[0][0], kGenPathHigh, path) == vcore::cmOK) {
          SetDestination(path);
          chosen = true;
        }
      }
      if (chosen && DestinationEdit != nullptr && Record != nullptr) {
        // The record was changed without the edit box, so the box is brought into line and the
        // buttons are checked again; Next may have been disabled for an empty path.
        DestinationEdit->SetText(Record->Destination);
        DestinationEdit->InvalidateView();
        SetPageButtons(0);
      }
      break;
    }
    case cmSwitchToText:
      if (IDE != nullptr && IDE->GraphicalMode()) IDE->SwitchEditor(qke_com::pgText, false);
      StopEvent(event);
      break;
    default:
      break;
  }
}

void CGenerateWizard::PostStep(DWORD step) {
  // Counted before the event is made, so StepTaken finds the step in the count however soon the
  // command is handled.
  ++PendingSteps;
  MakeEvent(vcore::evCommand, step, 0, 0, nullptr);
}

void CGenerateWizard::StepTaken() {
  // The test keeps the count from dropping below zero if a step command arrives that PostStep did
  // not send.
  if (PendingSteps > 0) --PendingSteps;
}

// --- The steps ---------------------------------------------------------------------------------------

void CGenerateWizard::CompileStep() {
  // Compiles for the chosen platform, then either collects the files or fills the error list.
  // Success leaves the page open with Next enabled; failure moves on at once. A missing IDE or
  // compiler counts as failure and leaves the list empty.
  qke_main::CmainIDE* main = Main();
  qk_comp::CCompiler* compiler = Record != nullptr ? Record->Compiler : nullptr;
  Progress.SetCurrent(2);
  bool ok = main != nullptr && compiler != nullptr &&
            main->CompileForGeneration(1, WindowsCE(), Library ? kLibraryCompileValue : 0, compiler,
                                       main->SourceView);
  CompileFailed = !ok;
  if (ok && Library) {
    // A section is present when its block has a start of zero or more. The bits steer the page
    // flow and the words go to page 9; a library with an import section alone gets one bit and the
    // text "import".
    NotAllowed = 0;
    std::string list;
    for (const TSectionWord& s : kNotAllowedSections)
      if (compiler->Blocks[s.Member].Start >= 0) {
        NotAllowed |= GenMask(s.Member);
        if (!list.empty()) list += kListSeparator;
        list += s.Word;
      }
    Put(NotAllowedList, kGenMessageHigh, list);
  }
  if (ok) {
    // The bar is switched before collecting, so the reports go to the list bar. The finished label
    // is set after Collect, as reports would overwrite it.
    Progress.SetCurrent(1);
    Collector.Collect(kGenPathHigh, AppPath, Record, &Progress);
    Progress.SetLabel(1, kFinishedLabel);
    Progress.SetCurrent(2);
    Progress.SetLabel(2, kCompiledLabel);
  } else {
    Progress.SetLabel(2, kCompileErrorLabel);
    if (ErrorList != nullptr) {
      ErrorList->DeleteAll();
      if (main != nullptr) {
        for (const std::string& e : main->CollectedErrors) {
          char text[kGenMessageHigh + 1] = {};
          Put(text, kGenMessageHigh, e);
          ErrorList->AddString(text);
        }
        // The messages have been moved into the list box; clearing them keeps the next compilation
        // from showing them again.
        main->CollectedErrors.clear();
      }
    }
  }
  // CompileFailed has just changed and decides whether Back and Next are enabled on this page.
  SetPageButtons(0);
  // The error page follows without a click. After a success the user reads the labels and presses
  // Next.
  if (!ok) SetPage(qke_view::spmNext);
}

void CGenerateWizard::ListStep() {
  // Bar 3 has no controls, so nothing reported while the list is built disturbs the bars of other
  // pages.
  Progress.SetCurrent(3);
  const int which = Library ? 1 : 0;
  vcont::CListBox* list = CopiedList[which];
  if (list == nullptr) return;
  list->DeleteAll();
  for (const CGenerateFileElem* f : Collector.Files()) {
    // Files the collector did not find are left out, since the list shows what will be copied.
    if (!f->Exists) continue;
    const bool application = f->Kind == fkApplicationFile;
    // A library lists everything found. For an application the two boxes act as filters: with just
    // the data box ticked, the application file is missing and the data files remain.
    const bool listed = Library || (application ? CopiesApplication() : CopiesDataFiles());
    if (listed) list->AddString(f->Path);
  }
  list->InvalidateView();
}

// Works in three stages: the new source is put together in memory, the collected files are copied,
// and the source is written last. A failed stage stops the later ones, so the first error is the
// one shown.
void CGenerateWizard::GenerateStep() {
  qke_main::CmainIDE* main = Main();
  qk_comp::CCompiler* compiler = Record != nullptr ? Record->Compiler : nullptr;
  CopyFailed = false;
  FailedFile[0] = Failure[0] = '\0';
  if (main == nullptr || compiler == nullptr) {
    CopyFailed = true;
  } else {
    // The compiler is lent to the auxiliary document, and the building state is set, for the
    // length of this branch. Both are undone at its end, so an early return added in between would
    // have to undo them too.
    Auxiliary->Compiler = compiler;
    main->State |= qke_com::stBuilding;
    // The copy follows the options as the pages show them.
    Record->Mode = ModeFromControls() | (Record->Mode & GenMask(gmLibrary));
    // The copy box concerns applications; a library always gets its source written.
    const bool writes = Library || CopiesApplication();
    if (writes) {
      delete NewSource;
      auto* view = new qke_com::CSourceTextView;
      view->Init(Auxiliary, false);
      NewSource = view;
      // The new view starts from the text in the editor, and the generated blocks are then worked
      // into this copy while the source view serves as input.
      if (main->SourceView != nullptr) view->CopyData(main->SourceView);
      // The destination joined with the application's file name.
      char dir[kGenPathHigh + 1] = {}, name[kGenPathHigh + 1] = {};
      rtbase::PathSplitName(kGenPathHigh, AppPath, kGenPathHigh, dir, kGenPathHigh, name);
      const char* ext = Library ? kLibraryExt : SavesCompiled() ? kCompiledExt : kSourceExt;
      // The name comes from AppPath and the directory from the record: with "C:\work\demo.qk", the
      // destination "D:\out" and a library, the target is "demo.qki" in "D:\out".
      rtbase::PathSetExt(kGenPathHigh, name, DWORD(std::strlen(ext)), ext);
      char target[kGenPathHigh + 1] = {};
      rtbase::RedJoinPath(kGenPathHigh, target, kGenPathHigh, Record->Destination, kGenPathHigh, name);
      // The directories block (and, for an application importing modules,
      // the import block) generated anew into the scratch view.
      qk_expr::CSourceTextBuffer* buffer = nullptr;
      main->GetSystemSourceBuffer(qk_main::sbText, buffer);
      auto* text = dynamic_cast<qk_comp::CTextBuffer*>(buffer);
      auto* scratch = dynamic_cast<dv_note::CTextView*>(main->ScratchView);
      char message[qk_vinst::kErrorTextHigh + 1] = {};
      bool ok = text != nullptr && scratch != nullptr;
      if (ok) {
        scratch->Clear();
        text->Init(scratch);
        compiler->Blocks[qk_comp::bkDirectories].Flag2 = 1;
        // Stops at the first failure, with the reason in message. The import block is generated
        // for an application that has one; a library has imports on its list of forbidden sections
        // instead.
        ok = compiler->PrepareGenerate(qk_vinst::kErrorTextHigh, message, buffer, true) &&
             compiler->GenerateBlock(qk_vinst::kErrorTextHigh, message, qk_comp::bkDirectories);
        if (ok && !Library && compiler->Blocks[qk_comp::bkImport].Start >= 0)
          ok = compiler->GenerateBlock(qk_vinst::kErrorTextHigh, message, qk_comp::bkImport);
        // Called after a failed generation too, so the buffer is closed before the scratch text is
        // used or given up.
        buffer->WrittingFinished();
      }
      if (ok)
        ok = main->CopySourceAndRewriteBlocks(Library ? kLibraryBlockMask : kApplicationBlockMask, compiler, view,
                                              main->SourceView);
      // Named after the copy: a new text starts without a name.
      view->SetFileNames(target);
      if (!ok) {
        CopyFailed = true;
        rtbase::StrAssign(kGenPathHigh, FailedFile, kGenPathHigh, target);
        rtbase::StrAssign(kGenMessageHigh, Failure, qk_vinst::kErrorTextHigh, message);
      }
    }
    // Skipped after an earlier failure, which also keeps CopyFiles from overwriting the message
    // already stored.
    if (!CopyFailed) {
      Progress.SetCurrent(4);
      CopyFailed = !Collector.CopyFiles(0, Failure, FailedFile, &Progress);
    }
    if (!CopyFailed && writes && IDE->FileServices != nullptr) {
      char message[qke_com::CFileServices::kErrorTextHigh + 1] = {};
      bool built = false;
      // The view's file name was set from the target above, so that step must come before the
      // save.
      if (!IDE->FileServices->SaveFile(message, kSaveFlags, nullptr, nullptr, NewSource, NewSource->FileName,
                                       built)) {
        CopyFailed = true;
        rtbase::StrAssign(kGenPathHigh, FailedFile, kGenPathHigh, AppPath);
        rtbase::StrAssign(kGenMessageHigh, Failure, qke_com::CFileServices::kErrorTextHigh, message);
      }
    }
    Progress.SetLabel(4, "");
    Auxiliary->Compiler = nullptr;
    main->State &= ~qke_com::stBuilding;
  }
  if (CopyFailed) {
    if (FailedFileText != nullptr) FailedFileText->SetText(FailedFile);
    if (FailureText != nullptr) FailureText->SetText(Failure);
  }
  // Moves on after success and failure alike; GetNextPageIndex looks at CopyFailed and picks the
  // error or the done page.
  SetPage(qke_view::spmNext);
}

// Hides this wizard without closing it, because the export wizard needs it as a partner: it is
// passed as the last argument, and ReceiveEvent answers the document and save requests. The export
// document must be complete before the other wizard starts.
void CGenerateWizard::StartWindowsCEExport() {
  Hide();
  if (ExportDocument == nullptr) ExportDocument = new vscan::CTextScanner;
  Collector.WriteExportDocument(*ExportDocument, 1);
  if (IDE != nullptr && IDE->Wizards != nullptr) IDE->Wizards->RunWizardByFlags(kExportWizardFlags, IDE, this);
}

void CGenerateWizard::ExportSave(vcore::TEvent* event) {
  StopEvent(event);
  // Read after StopEvent, so this relies on StopEvent leaving Data in place.
  auto* request = static_cast<TExportSaveRequest*>(event->Data);
  bool ok = false;
  char message[qke_com::CFileServices::kErrorTextHigh + 1] = {};
  // If anything needed is missing, no save is tried, and the request is refused with an empty
  // message.
  if (request != nullptr && IDE != nullptr && IDE->FileServices != nullptr && IDE->SourceView != nullptr) {
    char path[kGenPathHigh + 1] = {};
    rtbase::StrAssign(kGenPathHigh, path, kGenPathHigh, request->Target);
    // Whatever extension the requested target has is replaced, because the export path writes the
    // compiled form.
    rtbase::PathSetExt(kGenPathHigh, path, DWORD(std::strlen(kCompiledExt)), kCompiledExt);
    qk_comp::CCompiler* compiler = Record != nullptr ? Record->Compiler : nullptr;
    bool built = false;
    // The auxiliary document holds the compiler just for this save, so that no borrowed pointer
    // stays behind in it.
    Auxiliary->Compiler = compiler;
    ok = IDE->FileServices->SaveFile(message, kSaveFlags, Auxiliary, compiler, IDE->SourceView, path, built);
    Auxiliary->Compiler = nullptr;
  }
  // The sender reads the outcome from the event's code. The text is copied when the save failed
  // and the request brought a buffer, which must have room for kExportMessageHigh characters and
  // the end mark.
  event->Code = ok ? cmExportAnswered : cmExportRefused;
  if (!ok && request != nullptr && request->Message != nullptr)
    rtbase::StrAssign(kExportMessageHigh, request->Message, qke_com::CFileServices::kErrorTextHigh, message);
}

// Runs the window and returns its answer; the window changes the compiler's data directly, so
// restoring after a cancel is left to the caller. Without a compiler or an owner the answer is
// cancel.
DWORD CGenerateWizard::EditDirectories() {
  qk_comp::CCompiler* compiler = Record != nullptr ? Record->Compiler : nullptr;
  if (compiler == nullptr) return vcore::cmCancel;
  auto* window = new CDirectoriesWindow;
  window->Init(IDE, compiler);
  // Falls back on the background view when the wizard has no owner, as the modal run needs some
  // view to carry it.
  view::CNodeView* owner = Owner != nullptr ? Owner : static_cast<view::CNodeView*>(qk_main::PBackground);
  const DWORD answer = owner != nullptr ? owner->RunModal(window, kDirModalMode) : vcore::cmCancel;
  window->Done();
  delete window;
  return answer;
}

// Takes down what Init and the steps set up, ending with the base class. Pointers are set to null
// after deletion, so a repeated call does not delete twice.
void CGenerateWizard::Done() {
  if (IDE != nullptr) IDE->BarGraphManager = SavedProgress;
  Collector.Clear();
  if (NewSource != nullptr) {
    NewSource->Done();
    delete NewSource;
    NewSource = nullptr;
  }
  delete ExportDocument;
  ExportDocument = nullptr;
  if (Auxiliary != nullptr) {
    // Detached before the document shuts down, because the compiler belongs to the caller's record
    // and not to this document.
    Auxiliary->Compiler = nullptr;
    Auxiliary->Done();
    delete Auxiliary;
    Auxiliary = nullptr;
  }
  if (frame_ != nullptr) {
    frame_->Done();
    frame_.reset();
  }
  // Empties the wizard's own index of pages before the base class shuts down, so that no outdated
  // pointers are left in it.
  page_.clear();
  qke_view::CIDEWizard::Done();
}

// --- The directories window --------------------------------------------------------------------------

CDirectoriesWindow::~CDirectoriesWindow() { delete Editor; }

void CDirectoriesWindow::Init(qke_com::CcomIDE* ide, qk_comp::CCompiler* compiler) {
  const vcore::TRect r = DesignRect(0, 0, kDirWindowW, kDirWindowH);
  vwin::CWindow::Init(r, kDirWindowStyle, kDirectoriesWindowTitle);
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::RedIconHandle), static_cast<vgr::TIcon>(qk_main::RedIconHandleBig));
  std::int32_t cw = 0, ch = 0;
  // The client size is known once the window has been created, and the editor and buttons are laid
  // out from it, so the base Init has to come first.
  GetClientSize(cw, ch);
  Editor = new qk_dired::CDirectoriesEditor;
  Editor->Init(vcore::TRect{U(kDirEditorX), U(kDirEditorY), cw - U(kDirEditorLessW), ch - U(kDirEditorLessH)}, ide,
               nullptr, nullptr, false);
  Register(Editor);
  // Connects the editor to the compiler's data itself and not to a copy, which is why the wizard
  // saves the redirection beforehand.
  Editor->InitData(compiler);
  const std::int32_t bw = U(kDirButtonW), bh = U(kButtonH), by = ch - U(kDirButtonsFromBottom);
  OK.Init(vcore::TRect{cw - U(kDirOKFromRight), by, bw, bh}, vmsg_::_OK, vcore::cmOK, true);
  Cancel.Init(vcore::TRect{cw - U(kDirCancelFromRight), by, bw, bh}, vmsg_::_Cancel, vcore::cmCancel);
  Register(&OK);
  Register(&Cancel);
}

std::uint32_t CDirectoriesWindow::Exec() {
  // A run that ends with another result is simply started again, so callers can rely on getting OK
  // or Cancel.
  for (;;) {
    const std::uint32_t result = vwin::CWindow::Exec();
    if (result == vcore::cmOK || result == vcore::cmCancel) return result;
  }
}

void CDirectoriesWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  // OK and Cancel end the run; OK first closes a cell editor still open,
  // so that its text reaches the rules. Every other broadcast (the tool
  // box's insert and delete among them) reaches the editor through the
  // window's own handling, which passes broadcasts to its children.
  if (event->Kind == kDirEventClass && (event->Code == vcore::cmOK || event->Code == vcore::cmCancel)) {
    // Kept before StopEvent, which may change the event, because it is needed for the test and as
    // the result of the run.
    const std::uint32_t code = event->Code;
    StopEvent(event);
    if (code == vcore::cmOK && Editor != nullptr) Editor->sheet.HideCellEditor(false);
    EndModal(code);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

void CDirectoriesWindow::Done() {
  if (Editor != nullptr) {
    Editor->Done();
    delete Editor;
    // Set to null so that the destructor's delete finds nothing left; the destructor covers a
    // window whose Done was not called.
    Editor = nullptr;
  }
  vwin::CWindow::Done();
}

// --- Entry points ------------------------------------------------------------------------------------

namespace {

DWORD RunWizard(view::CNodeView* owner, qke_com::CcomIDE* ide, DWORD pathHigh, const char* path,
                TGenerateRecord* record, bool library) {
  // Without an owner there is nothing to run in, and the answer is cancel before a wizard is
  // created or the IDE touched.
  if (owner == nullptr) return vcore::cmCancel;
  auto* wizard = new CGenerateWizard;
  wizard->Init(ide, pathHigh, path, record, library);
  // Published after Init and withdrawn before Done, so RunningWizard does not hand out a wizard
  // that is half built or being taken down.
  Running() = wizard;
  const DWORD answer = owner->RunModal(wizard, kWizardModalMode);
  Running() = nullptr;
  // Done must precede the delete: it gives the IDE its progress manager back and releases the
  // auxiliary document, neither of which the destructor does.
  wizard->Done();
  delete wizard;
  return answer;
}

}  // namespace

// The rectangle belongs to the signature but is not used; the wizard has a fixed size. The path
// may be null or empty, which makes the wizard ask for a file name.
DWORD DoGenerateApplication(view::CNodeView* owner, qke_com::CcomIDE* ide, const vcore::TRect&, DWORD pathHigh,
                            const char* path, TGenerateRecord* record) {
  return RunWizard(owner, ide, pathHigh, path, record, false);
}

// Differs from the application entry in the last argument alone, which selects the texts, the page
// flow and the extension of the written file.
DWORD DoGenerateLibrary(view::CNodeView* owner, qke_com::CcomIDE* ide, const vcore::TRect&, DWORD pathHigh,
                        const char* path, TGenerateRecord* record) {
  return RunWizard(owner, ide, pathHigh, path, record, true);
}

}  // namespace qke_gen
