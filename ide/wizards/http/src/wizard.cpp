// The HTTP wizard's window (wizard.h): the frame, the page graph and its
// checks, the port check over the application's httpd instruments, the
// page commands, Finish's order and the support files' copy.
#include "qkw_http/wizard.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "dv_note/textview.h"
#include "dv_pict/imageview.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/ide_settings.h"
#include "qk_vinst/instrument.h"
#include "qk_wiz/folder.h"
#include "qk_wiz/requests.h"
#include "qk_wiz/texts.h"
#include "qkw_http/httpd_text.h"
#include "qkw_http/parameter_reader.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vstock.h"
#include "w32/codepage.h"
#include "w32/path.h"
#include "w32/registry.h"

using namespace qk::literals;

namespace qkw_http {

// Runs the HTTP wizard as a modal window and turns the choices made on its pages into an HTML
// application in a target folder. RunHttpWizard sets the shared compiler and wizard pointers,
// InitPages builds the frame and first page, and SetNewPage then moves between pages by hiding the
// old controls, changing the page and calling BuildPage. Controls are made on first use and kept
// until Done, so going back finds them as they were left. The panels picked in the tree feed the
// parameter and control pages through chosenPanels. Finish calls Generate, which copies the
// support files before it deletes marked httpd instruments and runs the pass.
const char* const kWizardName = "Průvodce HTTPD"_cz;

// State shared for one run of the wizard. RunHttpWizard sets CurrentCompiler before the window
// exists and clears it after the window is deleted; the page code tests it for null before use.
qk_comp::CCompiler* CurrentCompiler = nullptr;
CHttpWizard* RunningWizard = nullptr;
// Empty means no folder has been offered yet, and InitPages then asks DefaultTargetDirectory.
// RunHttpWizard empties it before each window, so a folder from an earlier run comes back through
// the saved settings and not through this buffer.
char TargetDirectory[kPathHigh + 1] = {};

// CopySupportFiles walks the whole array, so the number of names must match kSupportFiles: with
// fewer names the tail would be null pointers, which Length cannot take.
const char* const SupportFiles[kSupportFiles] = {
    "sw_off.gif", "lib.2.3.1.js", "frame.2.3.1.js", "toollib.2.3.1.js", "styles.2.3.1.css", "chbox.htm",
    "rchbox.htm", "close.gif",    "qk.gif",         "dclose.gif",       "d_c_m.gif",        "d_c_t.gif",
    "d_n_d.gif",  "d_n_m.gif",    "d_n_t.gif",      "d_o_m.gif",        "d_o_t.gif",        "eye-off.gif",
    "eye-on.gif", "sw_ch.gif",    "sw_off.gif",     "sw_on.gif",        "win.gif"};

namespace {

constexpr char kHttpdClass[] = "httpd";
// Used just to ask whether an httpd instrument can be created at all; the generated instrument
// gets its name from MakeInstanceName.
constexpr char kHttpdProbeName[] = "httpd_1";
constexpr char kIndexFile[] = "index.htm";
// LeaveTarget looks for these names in the chosen folder and asks before overwriting when at least
// one of them exists.
const char* const kPageFiles[] = {"index.htm", "main.htm", "tool.htm"};
constexpr char kPortKeyword[] = "ip_port";

// The window.
constexpr std::int32_t kWidth = 512, kHeight = 384;
// The page area starts right of the picture and ends at the window's edge: 145 + 367 = 512, the
// value of kWidth. A change of one of them needs the others to follow.
constexpr std::int32_t kPageLeftX = 145, kPageW = 367, kPageH = 344;
constexpr vcore::TRect kBack{202, 357, 80, 24}, kNext{302, 357, 80, 24}, kClose{422, 357, 80, 24};
// The line stands this far above the Back button; before scaling that is 357 - 7 = 350, and the
// picture is centred in the height above it.
constexpr std::int32_t kSeparatorAbove = 7;
// The page's text under its title, and the note at the page's foot.
constexpr std::int32_t kTextW = 357, kNoteY = 298;
constexpr std::int32_t kPictureH = 330, kPictureW = 120;
// The grey of a marked line (the system's grey text).
constexpr std::uint32_t kGreyTextIndex = 17;

// Texts of the window.
const char* const kWindowTitle = "Průvodce vytvořením www rozhraní aplikace"_cz;
const char* const kFirstCaption = "HTML aplikace"_cz;

// One page's title and opening paragraph. TextsOf finds the entry by Page, so the order in the
// table does not matter. An empty Caption makes BuildPage hide the title view, as on the error
// page.
struct TPageTexts {
  DWORD Page;
  const char* Caption;
  const char* Text;
};
const TPageTexts kPages[] = {
    {pgTarget, "HTML aplikace"_cz,
     "Průvodce vytvořením www rozhraní aplikace vám umožní vygenerovat HTML aplikaci z vybraných částí vašeho programu. Takto vytvořená aplikace bude přístupná prostřednictvím vloženého http serveru na libovolném počítači vaší lokální sítě nebo celého internetu."_cz},
    {pgPort, "IP port www serveru"_cz,
     "V aplikaci je jeden nebo více HTTPD přístrojů (webových serverů). Průvodce nemůže do aplikace vložit HTTPD přístroj pracující na IP portu, který je obsazen jiným přístrojem. Zvolte číslo portu, které není obsazeno nebo některé přístroje smažte (implicitně používají webové servery IP port 80)."_cz},
    {pgAppearance, "Vzhled aplikace"_cz,
     "V této části průvodce můžete nastavit vzhled výsledné aplikace. V levé části výsledné aplikace může být zobrazen ovládací panel, který umožňuje snadné přepínání zobrazených panelů."_cz},
    {pgTree, "Výběr zobrazovaných přístrojů"_cz,
     "Vyberte přístroje, které si přejete vložit do HTML aplikace (kliknutím na políčko před jménem přístroje, kliknutím na symbol \"+\" rozbalíte strom panelů)."_cz},
    {pgParameters, "Parametry přístrojů"_cz,
     "U každého vybraného přístroje můžete nastavit, jak často bude jeho vzhled načítán z Vašeho programu v Quorvik Labu, jestli bude vzhled obnovován po události a počáteční stav přístroje."_cz},
    {pgControls, "Výběr ovládaných přístrojů"_cz,
     "Nyní lze zvolit přístroje, které budete moci ve výsledné HTML aplikaci ovládat (jejich stav bude přenášen do aplikace v Quorvik Labu)."_cz},
    {pgFinish, "Dokončit"_cz,
     "Všechny parametry aplikace byly vybrány. Po stisku tlačítka dokončit vygeneruje průvodce HTML aplkaci, uloží ji na disk ve formě HTML dokumentů a do aplikace vloží přístroj httpd."_cz},
    {pgErrors, "",
     "Při generování HTML aplikace došlo k chybě. Tlačítem Zrušit ukončíte průvodce."_cz},
};

const char* const kNamePrompt = "Jméno výsledné aplikace (zobrazí se v titulku www prohlížeče)"_cz;
const char* const kDirPrompt = "Zvolte adresář, v němž budou vytvořeny HTML dokumenty"_cz;
const char* const kBrowse = "Vyhledat ..."_cz;
const char* const kDhtmlNote =
    "Upozornění: Vytvořená aplikace využívá technologie DHTML (dynamické HTML). Zkontrolujte prosím, zda ji podporuje váš prohlížeč."_cz;
const char* const kCancelNote = "Pokud se chcete vrátit k původnímu stavu aplikace stiskněte tlačítko zrušit."_cz;
const char* const kHttpdListPrompt = "Výpis HTTPD přístrojů v aplikaci (obsazené porty):"_cz;
const char* const kDeleteHttpd = "Smazat přístroj"_cz;
const char* const kPortPrompt = "IP port nového přístroje:"_cz;
const char* const kMarkAll = "Vložit všechny"_cz;
const char* const kPanelPrompt = "Panel"_cz;
const char* const kAllInApplication = "Všechny v aplikaci"_cz;
const char* const kAllInPanel = "Všechny v panelu"_cz;
const char* const kChooseFolder = "Výběr adresáře"_cz;

const char* const kHttpdTitle = "HTTPD"_cz;
const char* const kHttpdMissing = "Přístroj HTTPD není korektně nainstalován."_cz;
const char* const kOverwriteTitle = "Přepsat"_cz;
const char* const kOverwrite =
    "V zadaném adresáři se nacházejí soubory, které budou přepsány. Chcete přesto pokračovat?"_cz;
const char* const kSamePortTitle = "Shodné číslo IP portu"_cz;
const char* const kSamePort = "Zvolte jiné číslo IP portu nebo smažte některé HTTPD přístroje!"_cz;
const char* const kBadPort = "Neplatné číslo IP portu."_cz;
const char* const kNamesTitle = "Jména přístrojů"_cz;
const char* const kNamesRedefined =
    "Některé přístroje mají shodné jméno, \r\ntyto přístroje není možné vložit do HTML aplikace."_cz;
const char* const kCannotCopy = "Nelze zkopírovat soubory do cílového adresáře."_cz;
const char* const kFileNotFound = "Nenalezen soubor "_cz;
const char* const kNotInstalled = "Quorvik Lab není korektně nainstalován."_cz;
// The Windows code for a missing file. CopySupportFiles sets it itself when the source is absent,
// so that case and the same code from the copy call lead to one message.
constexpr DWORD kFileNotFoundCode = 2;

// The page's bold title.
class CCaptionText : public vcont::CStaticText {
 public:
  // The font must be set before the base class paints, since the base call draws the text.
  // ShowCaption takes the view's height from the same font, so both have to change together.
  void PaintView() override {
    vgr::SetGCFont(vgr::CaptionFont());
    CStaticText::PaintView();
  }
};

DWORD Length(const char* s) { return DWORD(std::strlen(s)); }

// The height of a control that takes its own: the font's line and a
// margin; the width of a text that takes its own.
constexpr std::int32_t kEditHeight = 21, kButtonHeight = 24;
std::int32_t ControlHeight(vgr::HFONT font) { return vgr::GetTextD(font) + 2; }
std::int32_t OwnWidth(const char* text) { return vgr::GetTextW2(vgr::DefaultFont(), Length(text), text) + 12; }

// Returns null for a page without an entry, such as pgNone. BuildPage tests for that; InitPages
// does not, because pgTarget is in the table.
const TPageTexts* TextsOf(DWORD page) {
  for (const TPageTexts& t : kPages)
    if (t.Page == page) return &t;
  return nullptr;
}

// Returns the code of the button that closed the box; LeaveTarget compares it with vdlg::cmNo.
std::uint32_t WarningBox(view::CEventHandler* owner, const char* title, const char* text, std::uint32_t buttons) {
  return vdlg::DoParagraphMessageBox(owner, title, text, vstock::iconEMark, buttons);
}

// The port an httpd instrument serves: "ip_port" as it describes it, 80
// when it names none.
DWORD HttpdPort(qk_vinst::CInstrument* instrument) {
  // The instrument describes its properties to the reader, which keeps them in slots. The number
  // is taken before reader.Done, since value comes from the reader.
  CParameterReader reader;
  reader.SetInstrument(instrument);
  instrument->DescribeProperties(kOwnParameters, &reader);
  const char* value = reader.Slot(psIpPortOrTrueIcon);
  DWORD port = kDefaultPort;
  // Leading digits are enough: "8080" gives 8080. An empty value, or one where strtoul consumes
  // nothing, such as "abc", leaves kDefaultPort.
  if (value[0] != '\0') {
    char* end = nullptr;
    const unsigned long v = std::strtoul(value, &end, 10);
    if (end != value) port = DWORD(v);
  }
  reader.Done();
  return port;
}

}  // namespace

// Refuses the ports from kRefusedPortLow to kRefusedPortHigh, both ends included, and each port
// from kFirstHighPortRefused upward. LeavePort asks this only after it has looked for a clash with
// the listed instruments.
bool PortAllowed(DWORD port) {
  return !(port >= kRefusedPortLow && port <= kRefusedPortHigh) && port < kFirstHighPortRefused;
}

// Offers the folder saved by LeaveTarget when it was saved for the same source file. Otherwise it
// resolves index.htm through the compiler's redirection and takes the folder part of the result.
// With no folder part, dir becomes empty.
void DefaultTargetDirectory(qk_comp::CCompiler& compiler, DWORD high, char* dir) {
  const std::string source = compiler.GetFilePath2().Text;
  qk_tool::CIDERegistryScanner settings;
  if (settings.Init()) {
    char app[kPathHigh + 1] = {}, saved[kPathHigh + 1] = {};
    // All three reads must succeed, because a folder without its matching application name could
    // belong to another application. The values are already in local buffers when settings.Done
    // runs, so they can be compared afterwards.
    const bool read = settings.SetSection(Length(kSettingsSection), kSettingsSection) &&
                      settings.IGetKeyStr(Length(kAppNameKey), kAppNameKey, kPathHigh, app) &&
                      settings.IGetKeyStr(Length(kDirKey), kDirKey, kPathHigh, saved);
    settings.Done();
    if (read && source == app) {
      rtbase::StrAssign(high, dir, Length(saved), saved);
      return;
    }
  }
  char path[kPathHigh + 1] = {}, name[kPathHigh + 1] = {}, folder[kPathHigh + 1] = {};
  compiler.Redirection.Resolve(Length(kIndexFile), kIndexFile, kPathHigh, path);
  rtbase::PathSplitName(Length(path), path, kPathHigh, folder, kPathHigh, name);
  // Offered as the system's own path (the rules write '\' between names).
  const std::string native = folder[0] != '\0' ? w32::Utf8ToCp1250(w32::MapPathA(folder)) : std::string();
  rtbase::StrAssign(high, dir, Length(native.c_str()), native.c_str());
}

// --- The window ----------------------------------------------------------------------------------

CHttpWizard::CHttpWizard() = default;

// Runs after Done as well, which has already freed the same list, so FreeChosenPanels has to
// accept a list it has been given before.
CHttpWizard::~CHttpWizard() { FreeChosenPanels(chosenPanels); }

// Page controls enter the window through here. pageViews_ is the list that DoneOldObjects hides on
// a page change and that Done deletes, so a control registered directly would stay visible on
// every page, as the Back, Next and Close buttons do. The view is registered before the caller
// runs its Init.
template <typename T>
T* CHttpWizard::Add(T* view) {
  // Texts lie behind the page's controls: the page text's rectangle
  // reaches into the controls below it.
  if constexpr (std::is_base_of_v<vcont::CStaticText, T>)
    Register(view);
  else
    RegisterFirst(view);
  pageViews_.push_back(view);
  return view;
}

void CHttpWizard::InitPages(const vcore::TRect& rect) {
  // Just the position of rect is used; the size comes from kWidth and kHeight, scaled to the
  // display. That is why RunHttpWizard can pass a width and height of 0.
  vcore::TRect r{rect.x, rect.y, kWidth, kHeight};
  r = ScaledToDisplay(r);
  width = r.w;
  height = r.h;
  pageLeft = kPageLeftX;
  pageWidth = kPageW;
  pageHeight = kPageH;
  rtbase::StrAssign(qk_wiz::kWizardTitleHigh, title, Length(kWindowTitle), kWindowTitle);
  CWindow::Init(vcore::TRect{rect.x, rect.y, r.w, r.h}, qk_wiz::kWizardWindowStyle, title);
  backButton = new vcont::CButton;
  backButton->Init(ScaledToDisplay(kBack), qk_wiz_::_Back, qk_wiz::kCmPrevPage);
  Register(backButton);
  nextButton = new vcont::CButton;
  nextButton->Init(ScaledToDisplay(kNext), qk_wiz_::_Next, qk_wiz::kCmNextPage, true);
  Register(nextButton);
  cancelButton = new vcont::CButton;
  cancelButton->Init(ScaledToDisplay(kClose), qk_wiz_::_Close, qk_wiz::kCmCancelWizard);
  Register(cancelButton);
  ShowCaption(kFirstCaption);
  const std::int32_t separatorY = backButton->Rect.y - kSeparatorAbove;
  separator = new vcont::CShadedLine;
  separator->Init(vcore::TRect{0, separatorY, r.w, 2});
  Register(separator);
  // Centres the picture between the window's top and the separator. Unscaled, the separator lies
  // at 350, so t = (350 - 330) / 2 = 10, and the frame starts one point further out on each side.
  // TextTop later uses the same value through pictureTop_.
  const std::int32_t t = (separatorY - kPictureH) / 2;
  pictureFrame = new qk_wiz::CPictureFrame;
  pictureFrame->Init(vcore::TRect{9, t - 1, kPictureW + 2, kPictureH + 2});
  Register(pictureFrame);
  picture = dv_pict::InitDataView();
  // The picture view may be missing, in which case the window works without it; BuildTarget makes
  // the same test before loading the image. The quiet command has to reach the view before its
  // Init.
  if (picture != nullptr) {
    vcore::TEvent quiet;
    quiet.Kind = vcore::evCommand;
    quiet.Code = qk_wiz::kPictureQuietCommand;
    quiet.Target = picture;
    picture->ReceiveEvent(&quiet);
    picture->Init(vcore::TRect{10, t, kPictureW, kPictureH});
    Register(picture);
  }
  pictureTop_ = t;
  const char* firstText = TextsOf(pgTarget)->Text;
  ShowText(pageText, kPageLeftX, TextTop(), kTextW, qk_wiz::ParagraphHeight(kTextW, firstText), firstText);
  ShowStatic(prompt2, kPageLeftX, 182, kPageW, kNamePrompt);
  nameBox = Add(new vcont::CEditBox);
  nameBox->Init(vcore::TRect{kPageLeftX, 200, 267, kEditHeight}, kAppNameHigh,
                CurrentCompiler != nullptr ? CurrentCompiler->GetModuleId2().Text : "");
  ShowStatic(prompt1, kPageLeftX, 105, kPageW, kDirPrompt);
  // The folder must be settled before directoryBox is made, because the box takes TargetDirectory
  // as its first text.
  if (CurrentCompiler != nullptr && TargetDirectory[0] == '\0')
    DefaultTargetDirectory(*CurrentCompiler, kPathHigh, TargetDirectory);
  directoryBox = Add(new vcont::CEditBox);
  directoryBox->Init(vcore::TRect{kPageLeftX, 123, 267, kEditHeight}, kPathHigh, TargetDirectory);
  ShowPageButton(422, 122, 80, kBrowse, kCmBrowse);
  ShowText(secondText, kPageLeftX, kNoteY, kPageW, qk_wiz::ParagraphHeight(kPageW, kDhtmlNote), kDhtmlNote);
  // A forward step from pgNone leads to pgTarget, so the first page goes through the same hide and
  // build path as later ones. The edit boxes must exist by now, since BuildTarget shows them
  // without a null test.
  SetNewPage(1);
}

void CHttpWizard::Done() {
  // The text view is not one of the window's registered views, so it is finished and deleted here
  // on its own.
  if (httpdText != nullptr) {
    httpdText->Done();
    delete httpdText;
    httpdText = nullptr;
  }
  delete httpdInstruments;
  httpdInstruments = nullptr;
  // currentPanel points at an element of chosenPanels, so it is cleared together with the list.
  FreeChosenPanels(chosenPanels);
  currentPanel = nullptr;
  // The views are moved to a local list and stay alive while CWizard::Done takes the window apart,
  // because they are still registered with it. They are deleted only afterwards.
  std::vector<view::CView*> views;
  views.swap(pageViews_);
  CWizard::Done();
  for (view::CView* v : views)
    delete v;
  // The tables end with their scrollers, which do not own them.
  delete appearance;
  // The tables are not in pageViews_; just their scrollers are. They go after the scrollers that
  // show them, and the remaining members are then set to null because the views they pointed at
  // are gone.
  delete parameters;
  appearance = nullptr;
  parameters = nullptr;
  appearanceScroller = parametersScroller = nullptr;
  tree = nullptr;
  panelCombo = nullptr;
  controlList = nullptr;
  messageList = nullptr;
  portBox = nullptr;
  pageCaption = nullptr;
  pageText = secondText = nullptr;
  prompt1 = prompt2 = nullptr;
  directoryBox = nameBox = nullptr;
  pageButton = applicationButton = nullptr;
}

void CHttpWizard::ShowCaption(const char* caption) {
  // The title view is made once and then gets new text. Show is needed on each call, since
  // DoneOldObjects hides it with the other page views.
  if (pageCaption == nullptr) {
    pageCaption = Add(new CCaptionText);
    pageCaption->Init(vcore::TRect{kPageLeftX, 10, kPageW, ControlHeight(vgr::CaptionFont())}, caption);
  } else {
    pageCaption->SetText(caption);
  }
  pageCaption->Show();
}

std::int32_t CHttpWizard::TextTop() const {
  // Under the title, and 16 points under the picture's top at the least.
  const std::int32_t underTitle = pageCaption != nullptr ? pageCaption->Rect.y + pageCaption->Rect.h : 0;
  // With the picture at 10 the text starts at 26 or lower: a title from 10 with height 14 ends at
  // 24 and gives 26, while one with height 20 ends at 30 and gives 30.
  return std::max(pictureTop_ + 16, underTitle);
}

void CHttpWizard::ShowText(vcont::CParagraphText*& view, std::int32_t x, std::int32_t y, std::int32_t w,
                           std::int32_t h, const char* text) {
  // view is a reference to the member pointer, so the first call creates the control and stores it
  // there. Later calls move the same control and change its text, which lets several pages share
  // pageText and secondText.
  if (view == nullptr) {
    view = Add(new vcont::CParagraphText);
    view->Init(vcore::TRect{x, y, w, h}, text);
  } else {
    view->NewRect(vcore::TRect{x, y, w, h});
    view->SetText(text);
  }
  view->Show();
}

void CHttpWizard::ShowStatic(vcont::CStaticText*& view, std::int32_t x, std::int32_t y, std::int32_t w,
                             const char* text) {
  // A width of 0 asks for a view as wide as its text, measured anew on each call. The port page
  // uses this so that the prompt does not reach over the controls beside it.
  const std::int32_t width = w > 0 ? w : OwnWidth(text);
  if (view == nullptr) {
    view = Add(new vcont::CStaticText);
    view->Init(vcore::TRect{x, y, width, ControlHeight(vgr::DefaultFont())}, text);
  } else {
    view->SetText(text);
    view->NewRect(vcore::TRect{x, y, width, view->Rect.h});
  }
  view->Show();
}

void CHttpWizard::ShowPageButton(std::int32_t x, std::int32_t y, std::int32_t w, const char* text, DWORD command) {
  // One button serves several pages, so its command changes along with its text and place. Without
  // the new Command, a click would still send the command of the page that used it before.
  if (pageButton == nullptr) {
    pageButton = Add(new vcont::CButton);
    pageButton->Init(vcore::TRect{x, y, w, kButtonHeight}, text, command);
  } else {
    pageButton->NewRect(vcore::TRect{x, y, w, pageButton->Rect.h});
    pageButton->SetText(text);
    pageButton->Command = command;
  }
  pageButton->Show();
}

void CHttpWizard::DoneOldObjects() {
  // Hides all page controls and disables both direction buttons. Each Build method must therefore
  // show what it needs and enable the directions it allows; BuildTarget leaves Back disabled, and
  // BuildErrors leaves both.
  for (view::CView* v : pageViews_)
    v->Hide();
  // The cell editors are closed through the tables, since pageViews_ holds the scrollers and not
  // the tables themselves.
  if (appearance != nullptr) appearance->HideCellEditor(0);
  if (parameters != nullptr) parameters->HideCellEditor(0);
  if (backButton != nullptr) backButton->SetDisable(true);
  if (nextButton != nullptr) nextButton->SetDisable(true);
}

// Agrees without a test of its own: the work of Finish is started by SetNewPage, which calls
// Generate on the last page.
BOOLEAN CHttpWizard::PrepareFinish(DWORD, char*) { return 1; }

// --- The page graph ----------------------------------------------------------------------------------

bool CHttpWizard::LeaveTarget() {
  // The next page is set first and taken back on a refusal. False means that the folder was not
  // confirmed and the page stays as it is; true means that SetNewPage rebuilds whatever page now
  // names, which is pgTarget again when the user declines to overwrite.
  page = pgAppearance;
  // The text in the box counts, not the last browsed folder, so a typed path reaches
  // TargetDirectory before it is confirmed.
  const std::string typed = directoryBox != nullptr ? directoryBox->Text() : std::string(TargetDirectory);
  rtbase::StrAssign(kPathHigh, TargetDirectory, DWORD(typed.size()), typed.c_str());
  if (!qk_wiz::ConfirmTargetFolder(this, TargetDirectory)) {
    page = pgTarget;
    return false;
  }
  if (TargetDirectory[0] != '\0' && CurrentCompiler != nullptr) {
    bool exists = false;
    for (const char* f : kPageFiles) {
      char path[kPathHigh + 1] = {};
      CurrentCompiler->Redirection.JoinPath(kPathHigh, path, Length(TargetDirectory), TargetDirectory, Length(f), f);
      if (rtbase::FileExists(Length(path), path)) exists = true;
    }
    if (exists && WarningBox(this, kOverwriteTitle, kOverwrite, vdlg::mbYesNo) == vdlg::cmNo) page = pgTarget;
  }
  if (CurrentCompiler != nullptr) {
    qk_tool::CIDERegistryScanner settings;
    if (settings.Init()) {
      const std::string source = CurrentCompiler->GetFilePath2().Text;
      // Application and folder are written as a pair, because DefaultTargetDirectory offers the
      // folder only when the saved application matches the current one.
      if (settings.ISetSection(Length(kSettingsSection), kSettingsSection)) {
        settings.ISetKeyStr(Length(kAppNameKey), kAppNameKey, DWORD(source.size()), source.c_str());
        settings.ISetKeyStr(Length(kDirKey), kDirKey, Length(TargetDirectory), TargetDirectory);
      }
      settings.Done();
    }
  }
  // The port page is inserted only when an httpd instrument already serves ipPort; otherwise the
  // wizard goes straight to the appearance page.
  if (page == pgAppearance && FindHttpdInstruments()) page = pgPort;
  return true;
}

bool CHttpWizard::LeavePort() {
  const DWORD v = DWORD(portBox != nullptr ? portBox->GetValue() : std::int32_t(ipPort));
  if (httpdInstruments != nullptr)
    for (vlist::CListElem* e = httpdInstruments->first; e != nullptr; e = e->next) {
      auto* h = static_cast<CHttpdInstrumentElem*>(e);
      // An instrument marked for deletion no longer holds its port. If the only instrument on port
      // 80 is marked, 80 is accepted; unmarked, the same number brings the warning and the page
      // stays.
      if (!h->Marked && h->Port == v) {
        WarningBox(this, kSamePortTitle, kSamePort, vdlg::mbOK);
        return false;
      }
    }
  if (!PortAllowed(v)) {
    WarningBox(this, kPortPrompt, kBadPort, vdlg::mbOK);
    return false;
  }
  // ipPort changes only after both checks have passed. This method hides the old page and builds
  // the next one itself, which is why SetNewPage returns right after calling it.
  DoneOldObjects();
  ipPort = v;
  page = pgAppearance;
  BuildPage();
  return true;
}

// Moves one step through the page graph. Forward steps may skip pages that have nothing to offer,
// and previousPage remembers where the step began so that Back from pgFinish returns to the page
// really seen.
void CHttpWizard::SetNewPage(BOOLEAN forward) {
  if (appearance != nullptr) appearance->HideCellEditor(0);
  if (forward) {
    if (page == pgFinish) {
      // On success the page is left alone and kCmFinished is sent; RunHttpWizard compares the
      // modal result with that code. On failure the error page shows the messages gathered during
      // the run.
      if (Generate()) {
        MakeEvent(vcore::evCommand, qk_wiz::kCmFinished);
        return;
      }
      page = pgErrors;
      DoneOldObjects();
      BuildPage();
      return;
    }
    if (page == pgPort) {
      LeavePort();
      return;
    }
    // Recorded before the switch changes page. If no panel is chosen, the tree leads straight to
    // pgFinish with previousPage still pgTree, so Back returns to the tree.
    if (page != pgErrors) previousPage = page;
    switch (page) {
      case pgNone: page = pgTarget; break;
      case pgTarget:
        if (!LeaveTarget()) return;
        break;
      case pgAppearance: page = pgTree; break;
      case pgTree:
        // Collect must run before the count is read, as it carries the tree's marks into
        // chosenPanels. Without a chosen panel there is nothing to set up, and both the parameter
        // and the control page are skipped.
        if (tree != nullptr) tree->Collect(chosenPanels);
        page = chosenPanels.count > 0 ? pgParameters : pgFinish;
        break;
      case pgParameters:
        page = pgControls;
        // FillPanelCombo returns nonzero when no chosen panel has anything to control, and the
        // control page is then skipped. Otherwise the list is filled here, because BuildControls
        // merely shows the combo and the list.
        if (FillPanelCombo()) page = pgFinish;
        else ShowPanelControls();
        break;
      case pgControls: page = pgFinish; break;
      default: break;
    }
  } else {
    switch (page) {
      case pgPort: page = pgTarget; break;
      case pgAppearance: page = FindHttpdInstruments() ? pgPort : pgTarget; break;
      case pgTree: page = pgAppearance; break;
      case pgParameters: page = pgTree; break;
      case pgControls: page = pgParameters; break;
      case pgFinish:
        page = previousPage;
        // Marks that the next page was reached from pgFinish; BuildParameters reads this to put
        // the Next text back on the button.
        previousPage = pgFinish;
        break;
      case pgErrors: page = previousPage; break;
      default: break;
    }
  }
  DoneOldObjects();
  BuildPage();
}

// --- The pages ---------------------------------------------------------------------------------------

void CHttpWizard::BuildPage() {
  pageNumber = page;
  const TPageTexts* t = TextsOf(page);
  if (t != nullptr) {
    ShowCaption(t->Caption);
    ShowText(pageText, kPageLeftX, TextTop(), kTextW, qk_wiz::ParagraphHeight(kTextW, t->Text), t->Text);
    if (t->Caption[0] == '\0') pageCaption->Hide();
  }
  switch (page) {
    case pgTarget: BuildTarget(); break;
    case pgPort: BuildPort(); break;
    case pgAppearance: BuildAppearance(); break;
    case pgTree: BuildTree(); break;
    case pgParameters: BuildParameters(); break;
    case pgControls: BuildControls(); break;
    case pgFinish: BuildFinish(); break;
    case pgErrors: BuildErrors(); break;
    default: break;
  }
  InvalidateView();
}

// The directory and name boxes are shown without being refilled, so text typed earlier survives a
// return to this page. Next alone is enabled, as there is no earlier page.
void CHttpWizard::BuildTarget() {
  if (picture != nullptr) {
    char message[qk_wiz::kWizardMessageHigh + 1] = {};
    picture->OpenResource(HThisDLLInstance, sizeof kPictureType - 2, kPictureType, 0, 0, "", kPicture,
                          qk_wiz::kWizardMessageHigh, message);
    picture->InvalidateView();
  }
  ShowStatic(prompt1, kPageLeftX, 105, kPageW, kDirPrompt);
  directoryBox->Show();
  ShowPageButton(422, 122, 80, kBrowse, kCmBrowse);
  ShowStatic(prompt2, kPageLeftX, 182, kPageW, kNamePrompt);
  nameBox->Show();
  ShowText(secondText, kPageLeftX, kNoteY, kPageW, qk_wiz::ParagraphHeight(kPageW, kDhtmlNote), kDhtmlNote);
  nextButton->SetDisable(false);
}

void CHttpWizard::FillHttpdLines() {
  // The list is rebuilt in the order of httpdInstruments, so the selected row number can be handed
  // to MarkForDeletion as a position.
  messageList->DeleteAll();
  if (httpdInstruments == nullptr) return;
  for (vlist::CListElem* e = httpdInstruments->first; e != nullptr; e = e->next) {
    auto* h = static_cast<CHttpdInstrumentElem*>(e);
    const std::string line = std::string(h->Instrument->Name.Text) + " (Port: " + std::to_string(h->Port) + ")";
    messageList->AddString(line.c_str(), h->Marked ? IconRecord(irMarkedForDeletion) : httpdInstruments->Icon);
    // Marked lines stay visible but are disabled. Pane counts items from 0, so after the third
    // line is added Count is 3 and the item to disable is 2.
    if (h->Marked) messageList->Pane->EnableItem(messageList->Count() - 1, false);
  }
}

void CHttpWizard::BuildPort() {
  // The prompt over the list as wide as its text; the page button stands
  // beside the list, under the prompt's line.
  ShowStatic(prompt2, kPageLeftX, 105, 0, kHttpdListPrompt);
  // The same list box later holds the error messages, with another size. The rectangle is
  // therefore set on each visit and the lines are filled again.
  if (messageList == nullptr) {
    messageList = Add(new vcont::CListBox);
    messageList->Init(vcore::TRect{kPageLeftX, 123, 240, 145});
  }
  messageList->NewRect(vcore::TRect{kPageLeftX, 123, 240, 145});
  FillHttpdLines();
  messageList->Show();
  ShowPageButton(392, 123, 100, kDeleteHttpd, kCmDeleteHttpd);
  if (portBox == nullptr) {
    portBox = Add(new vcont::CIntegerCountBox);
    portBox->Init(vcore::TRect{392, 284, 100, kEditHeight}, std::int32_t(kDefaultPort), 1, kHighestPort, 1);
  }
  portBox->Show();
  ShowStatic(prompt1, kPageLeftX, 286, 0, kPortPrompt);
  backButton->SetDisable(false);
  nextButton->SetDisable(false);
}

void CHttpWizard::BuildAppearance() {
  // The table is made on the first visit and kept, so its settings survive going back and forth.
  // The scroller belongs to pageViews_, while the table is deleted separately in Done.
  if (appearance == nullptr) {
    appearance = new CAppearanceTable;
    appearance->InitTable();
    appearanceScroller = Add(new sheetlib::CSheetScroller);
    appearanceScroller->Init(vcore::TRect{kPageLeftX, 88, 357, 244}, appearance);
  }
  appearanceScroller->Show();
  backButton->SetDisable(false);
  nextButton->SetDisable(false);
}

void CHttpWizard::NamesRedefinedBox() { WarningBox(this, kNamesTitle, kNamesRedefined, vdlg::mbOK); }

void CHttpWizard::BuildTree() {
  bool redefined = false;
  // The tree is filled once, after its options are set, so marks made by the user are still there
  // on a return to the page. The warning about equal names can thus appear here only on the first
  // visit.
  if (tree == nullptr) {
    tree = Add(new CPanelTree);
    tree->Init(ScaledToDisplay(vcore::TRect{kPageLeftX, 80, 357, 230}));
    vcont::TTreeParameters p;
    tree->FillParameters(p);
    p.Words[vcont::tpOptions] |= vcont::tpoLines | vcont::tpoButtons;
    tree->SetParameters(p);
    redefined = CurrentCompiler != nullptr && tree->Fill(*CurrentCompiler);
    tree->TreeUpdated();
  }
  tree->Show();
  ShowPageButton(402, 320, 100, kMarkAll, kCmMarkAll);
  nextButton->SetText(qk_wiz_::_Next);
  backButton->SetDisable(false);
  nextButton->SetDisable(false);
  // Shown last, when the page and its buttons are already set up, because the message box waits
  // for the user.
  if (redefined) NamesRedefinedBox();
}

void CHttpWizard::BuildParameters() {
  if (parameters == nullptr) {
    parameters = new CPanelParameterTable;
    parameters->InitTable(&chosenPanels);
    parametersScroller = Add(new sheetlib::CSheetScroller);
    parametersScroller->Init(vcore::TRect{kPageLeftX, 88, 350, 256}, parameters);
  }
  // The table keeps a pointer to chosenPanels, whose contents may have changed in the tree since
  // the last visit. The sheet is prepared first and the scroller updated after it, on each visit.
  parameters->PrepareSheet();
  parametersScroller->Update();
  parametersScroller->Show();
  // BuildFinish changed this button's text to Finish. Coming back from there straight to this
  // page, which happens when the control page was skipped, needs the Next text again.
  if (previousPage == pgFinish) nextButton->SetText(qk_wiz_::_Next);
  backButton->SetDisable(false);
  nextButton->SetDisable(false);
}

void CHttpWizard::BuildControls() {
  // The combo and the list already have their contents from SetNewPage; this method only makes
  // them visible and adds the two buttons.
  ShowStatic(prompt1, 150, 83, kPageW, kPanelPrompt);
  if (panelCombo != nullptr) panelCombo->Show();
  if (controlList != nullptr) controlList->Show();
  if (applicationButton == nullptr) {
    applicationButton = Add(new vcont::CButton);
    applicationButton->Init(vcore::TRect{172, 320, 150, kButtonHeight}, kAllInApplication, kCmAllInApplication);
  }
  applicationButton->Show();
  ShowPageButton(372, 320, 130, kAllInPanel, kCmAllInPanel);
  nextButton->SetText(qk_wiz_::_Next);
  backButton->SetDisable(false);
  nextButton->SetDisable(false);
}

void CHttpWizard::BuildFinish() {
  ShowText(secondText, kPageLeftX, kNoteY, kPageW, qk_wiz::ParagraphHeight(kPageW, kCancelNote), kCancelNote);
  nextButton->SetText(qk_wiz_::_Finish);
  backButton->SetDisable(false);
  nextButton->SetDisable(false);
}

void CHttpWizard::BuildErrors() {
  // Neither direction button is enabled here, so the wizard can only be closed. The lines were
  // added earlier by AddMessage, while the Finish page was still shown.
  if (messageList == nullptr) {
    messageList = Add(new vcont::CListBox);
    messageList->Init(vcore::TRect{kPageLeftX, 118, 357, 200});
  }
  messageList->NewRect(vcore::TRect{kPageLeftX, 118, 357, 200});
  messageList->Show();
}

// --- httpd instruments -------------------------------------------------------------------------------

BOOLEAN CHttpWizard::FindHttpdInstruments() {
  // The application is scanned once per window. The list keeps its elements only if a port
  // clashed, so a non-empty list repeats the first answer, and Back from the appearance page
  // returns to the port page even after another port has been picked.
  if (httpdInstruments != nullptr) return httpdInstruments->first != nullptr ? 1 : 0;
  httpdInstruments = new CHttpdInstrumentList;
  if (CurrentCompiler == nullptr) return 0;
  BOOLEAN conflict = 0;
  qk_vinst::CInstrument* i = nullptr;
  for (bool more = CurrentCompiler->Administrator.GetFirst(i); more; more = CurrentCompiler->Administrator.GetNext(i)) {
    if (i == nullptr) continue;
    vgr::TIcon icon = nullptr;
    if (InstrumentClassName(i, &icon) != kHttpdClass) continue;
    httpdInstruments->Icon = icon;
    auto* e = new CHttpdInstrumentElem;
    e->Instrument = i;
    e->Port = HttpdPort(i);
    httpdInstruments->Append(e);
    // Each httpd instrument is listed, not only the clashing one. With instruments on 80 and 8080
    // and ipPort 80, both lines appear, so the user sees every port that is taken.
    if (e->Port == ipPort) conflict = 1;
  }
  // Without a clash the list is emptied but not deleted: the empty list records that the scan has
  // been done, and DeleteMarked finds nothing in it.
  if (!conflict) DeleteElements<CHttpdInstrumentElem>(*httpdInstruments);
  return conflict;
}

void CHttpWizard::AddMessage(const char* text, vgr::TIcon icon, vgr::TColor) {
  // Messages can arrive before the error page is built, so the box is created hidden and does not
  // cover the page on show. The colour argument is not used.
  if (messageList == nullptr) {
    messageList = Add(new vcont::CListBox);
    messageList->Init(vcore::TRect{kPageLeftX, 118, 357, 200});
    messageList->Hide();
  }
  messageList->AddString(text, icon);
}

void CHttpWizard::ClearMessages() {
  // The box may still hold the httpd lines of the port page, which would otherwise mix with the
  // messages of the run; Generate calls this first.
  if (messageList != nullptr) messageList->DeleteAll();
}

// --- Page 5 ------------------------------------------------------------------------------------------

BOOLEAN CHttpWizard::FillPanelCombo() {
  if (panelCombo == nullptr) {
    panelCombo = Add(new vcont::CComboBox);
    panelCombo->Init(vcore::TRect{180, 80, 322, kEditHeight}, 0, 0);
    panelCombo->Hide();
  } else {
    panelCombo->DeleteList();
  }
  // Panels without converters are left out of the combo, so its positions count only the panels
  // that have some. ShowPanelControls has to skip the same panels to find the right one.
  BOOLEAN none = 1, redefined = 0;
  for (vlist::CListElem* e = chosenPanels.first; e != nullptr; e = e->next) {
    CPageDocument* d = static_cast<CPageDocumentElem*>(e)->Document;
    // Converters are built once per document, so choices already stored in them are kept when the
    // combo is filled again.
    if (d->Converters == nullptr && d->BuildConverters()) redefined = 1;
    if (d->ConverterCount() != 0) {
      panelCombo->AddString(d->Title);
      none = 0;
    }
  }
  panelCombo->ListUpdated();
  // Position 0 means that nothing is selected; the first panel is then selected so that
  // ShowPanelControls has one to load.
  if (!none && panelCombo->GetSelIndex() == 0) panelCombo->SetSelIndex(1);
  if (redefined) NamesRedefinedBox();
  return none;
}

void CHttpWizard::ShowPanelControls() {
  if (panelCombo == nullptr) return;
  // The ticks live in the list box while a panel is shown and must be written back to its
  // converters before the list is emptied for the next panel. Rows and converters are both
  // numbered from 1 here.
  if (controlList != nullptr && currentPanel != nullptr) {
    CPageDocument* d = currentPanel->Document;
    for (DWORD i = 1; i <= d->ConverterCount(); ++i)
      d->Converter(i)->Chosen = controlList->GetSelectionStatus(std::int32_t(i)) ? 1 : 0;
    controlList->DeleteAll();
  } else if (controlList == nullptr) {
    controlList = Add(new CCheckListBox);
    controlList->Init(vcore::TRect{147, 100, pageWidth - 12, 220});
    controlList->Hide();
  }
  const std::int32_t s = panelCombo->GetSelIndex();
  std::int32_t k = 0;
  for (vlist::CListElem* e = chosenPanels.first; e != nullptr; e = e->next) {
    auto* p = static_cast<CPageDocumentElem*>(e);
    // Counts as the combo does. With panels A, B and C, where B has no converters, the combo holds
    // A and C; selection 2 passes A as 1, skips B and stops at C.
    if (p->Document->ConverterCount() == 0) continue;
    if (++k != s) continue;
    currentPanel = p;
    p->Document->FillControlList(controlList);
    return;
  }
}

CPageDocument* CHttpWizard::FindPageDocument(const char* name) {
  if (name == nullptr) return nullptr;
  for (vlist::CListElem* e = chosenPanels.first; e != nullptr; e = e->next) {
    CPageDocument* d = static_cast<CPageDocumentElem*>(e)->Document;
    // At most kInstrumentNameHigh characters are compared. Documents without a panel are passed
    // over, and null is returned when no name matches.
    if (d->Panel != nullptr && std::strncmp(d->Panel->Name.Text, name, kInstrumentNameHigh) == 0) return d;
  }
  return nullptr;
}

// --- Commands ----------------------------------------------------------------------------------------

void CHttpWizard::ReceiveEvent(vcore::TEvent* event) {
  // The wizard's own commands are stopped here and do not reach CWizard. A combo change and all
  // other events go on to the base class.
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0) {
    const DWORD code = event->Code;
    if (code == kCmBrowse) {
      // The dialog works on a copy, so leaving it without OK keeps TargetDirectory unchanged. On
      // OK the box gets the folder too, because LeaveTarget reads the path from the box.
      char dir[kPathHigh + 1] = {};
      rtbase::StrAssign(kPathHigh, dir, Length(TargetDirectory), TargetDirectory);
      if (vdlg::GetDirName(this, kChooseFolder, kDirPrompt, kPathHigh, dir) == vdlg::cmOK) {
        rtbase::StrAssign(kPathHigh, TargetDirectory, Length(dir), dir);
        directoryBox->SetText(TargetDirectory);
        directoryBox->InvalidateView();
      }
      StopEvent(event);
      return;
    }
    if (code == kCmDeleteHttpd) {
      const std::int32_t line = messageList != nullptr ? messageList->GetSelIndex() : 0;
      // This only marks the instrument; the application is not changed until Generate calls
      // DeleteMarked, so cancelling the wizard leaves it in place. A line of 0 means no selection
      // and is ignored.
      if (httpdInstruments != nullptr) httpdInstruments->MarkForDeletion(DWORD(line));
      if (line != 0) FillHttpdLines();
      StopEvent(event);
      return;
    }
    if (code == kCmMarkAll) {
      if (tree != nullptr) tree->MarkAll();
      StopEvent(event);
      return;
    }
    if (code == kCmAllInPanel || code == kCmAllInApplication) {
      // The panel on show has to be ticked in the list box as well, because ShowPanelControls
      // later copies the ticks over the converters' Chosen flags. Setting the flags alone would be
      // undone by that copy.
      if (controlList != nullptr) {
        for (std::int32_t i = 0; i <= controlList->GetLastIndex(); ++i)
          controlList->SetSelectionStatus(i, true);
        controlList->ListUpdated();
      }
      // The panels not on show have no rows, so their converters are set directly. Those with a
      // redefined name are passed over.
      if (code == kCmAllInApplication)
        for (vlist::CListElem* e = chosenPanels.first; e != nullptr; e = e->next) {
          CPageDocument* d = static_cast<CPageDocumentElem*>(e)->Document;
          for (DWORD i = 1; i <= d->ConverterCount(); ++i)
            if (!d->Converter(i)->NameRedefined) d->Converter(i)->Chosen = 1;
        }
      StopEvent(event);
      return;
    }
    // The data pointer tells this combo from other controls that send the same codes.
    // ShowPanelControls saves the ticks of the panel being left and loads the selected one.
    if ((code == kComboChanged[0] || code == kComboChanged[1]) && panelCombo != nullptr &&
        event->Data == panelCombo) {
      ShowPanelControls();
      if (controlList != nullptr && page == pgControls) controlList->Show();
    }
  }
  CWizard::ReceiveEvent(event);
}

// --- Finish ------------------------------------------------------------------------------------------

BOOLEAN CHttpWizard::CopySupportFiles() {
  char folder[kPathHigh + 1] = {};
  vscan::CRegScannerA installation;
  const std::string key = vcore::GetRegistryIniPath(kInstallationKind);
  // The chain stops at the first failure, and an installed path that is present but empty counts
  // as not found; the fallback then overwrites whatever folder holds.
  bool found = installation.vfInit(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_LOCAL_MACHINE) &&
               installation.SetSection(Length(kSettingsSection), kSettingsSection) &&
               installation.GetKeyStr(Length(kPathKey), kPathKey, kPathHigh, folder) && folder[0] != '\0';
  installation.Done();
  if (!found) {
    // The build is the installation: the support files lie in the run
    // directory's folder.
    const std::string run = vcore::RunPath() + kSupportFolder;
    rtbase::StrAssign(kPathHigh, folder, DWORD(run.size()), run.c_str());
  }
  // Stops at the first file that fails and returns 0; files copied before it stay in the target
  // folder. Existing targets are overwritten, as the last argument of CopyFileA is 0.
  for (const char* file : SupportFiles) {
    char source[kPathHigh + 1] = {}, target[kPathHigh + 1] = {};
    rtbase::RedJoinPath(kPathHigh, source, Length(folder), folder, Length(file), file);
    rtbase::RedJoinPath(kPathHigh, target, Length(TargetDirectory), TargetDirectory, Length(file), file);
    // 0 means copied. A failed copy whose system code reads 0 is turned into 1, so that it cannot
    // pass for a success.
    DWORD error = 0;
    if (!rtbase::FileExists(Length(source), source)) error = kFileNotFoundCode;
    else if (!w32::CopyFileA(source, target, 0)) error = w32::GetLastError() != 0 ? w32::GetLastError() : 1;
    if (error == 0) continue;
    if (error == kFileNotFoundCode) {
      AddMessage((std::string(kFileNotFound) + file).c_str(), IconRecord(irError), vgr::TColor(-1));
      AddMessage(kNotInstalled, IconRecord(irInstallationError), vgr::TColor(-1));
    } else {
      AddMessage(kCannotCopy, IconRecord(irError), vgr::TColor(-1));
    }
    return 0;
  }
  return 1;
}

BOOLEAN CHttpWizard::Generate() {
  ClearMessages();
  // Called for its first half: it stores the ticks of the panel still on show, which no combo
  // change has saved yet. It returns at once if the control page was never prepared.
  ShowPanelControls();
  BOOLEAN ok = CopySupportFiles();
  // The application changes only once the support files are in place.
  if (ok && httpdInstruments != nullptr) httpdInstruments->DeleteMarked();
  if (httpdText == nullptr) {
    httpdText = new dv_note::CTextView;
    httpdText->Init(vcore::TRect{});
  }
  // The head is written even when the copy failed, but the pass runs only with the support files
  // in place. The result decides whether SetNewPage finishes or shows the errors.
  if (CurrentCompiler != nullptr) {
    char name[kInstanceNameHigh + 1] = {};
    MakeInstanceName(*CurrentCompiler, kInstanceNameHigh, name);
    WriteHttpdHead(httpdText, name, AccessChecksEnabled() != 0);
  }
  if (ok) ok = GeneratePass();
  return ok;
}

// --- The run -----------------------------------------------------------------------------------------

BOOLEAN RunHttpWizard(view::CNodeView* parent) {
  // Returns 1 only when the window closed with kCmFinished; a cancelled wizard gives 0, as do a
  // missing compiler and a missing parent.
  qk_comp::CCompiler* compiler = nullptr;
  if (!qk_wiz::GetCurrentCompiler(&compiler) || compiler == nullptr) return 0;
  CurrentCompiler = compiler;
  char error[256] = {};
  // Checks before a window is opened that an httpd instrument can be created, since the wizard's
  // result depends on one.
  if (!qk_wiz::CheckCreateInstrument(255, error, Length(kHttpdClass), kHttpdClass, Length(kHttpdProbeName),
                                     kHttpdProbeName, 0, "", 0, "")) {
    WarningBox(parent, kHttpdTitle, kHttpdMissing, vdlg::mbOK);
    CurrentCompiler = nullptr;
    return 0;
  }
  if (parent == nullptr) return 0;
  // Must come before InitPages, which looks up a default folder only when this buffer is empty.
  TargetDirectory[0] = '\0';
  auto* wizard = new CHttpWizard;
  RunningWizard = wizard;
  wizard->InitPages(vcore::TRect{parent->Rect.x, parent->Rect.y, 0, 0});
  const std::uint32_t result = parent->RunModal(wizard, 2);
  // Done frees the controls and tables and must come before the delete, because the destructor
  // only releases the chosen panels. The shared pointers are cleared last, once nothing of the
  // window is left to use them.
  wizard->Done();
  delete wizard;
  RunningWizard = nullptr;
  CurrentCompiler = nullptr;
  return result == qk_wiz::kCmFinished ? 1 : 0;
}

}  // namespace qkw_http
