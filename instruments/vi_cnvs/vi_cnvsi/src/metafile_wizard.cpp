// The metafile import wizard: its window, caption strip, side picture and
// preview frame, the seven pages with their texts and layout, the page
// flow, the browse dialog with the stored directory, the progress messages
// of the loading and the entry point ImportMetafile.
#include "vi_cnvsi/metafile_wizard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dv_pict/imageview.h"
#include "qk/cp1250.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "vi_cnvsi/editor.h"
#include "vi_cnvsi/metafile_reader.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace vi_cnvsi {

namespace {

// Texts with accented Czech letters carry the _cz suffix; the plain ASCII ones do without it. A
// new text with accents needs the suffix too, or its bytes will not match its neighbours.
const char* const kWizardTitle = "Průvodce importem metafile"_cz;
const char* const kProductName = "Quorvik Lab";
const char* const kPreviewCaption = "Náhled"_cz;
const char* const kBackText = "<< Zpět"_cz;
const char* const kNextText = "Další >>"_cz;
const char* const kFinishText = "Dokončit"_cz;
const char* const kDetailsText = "Podrobnosti";
const char* const kWidthText = "Šířka"_cz;
const char* const kHeightText = "Výška"_cz;
const char* const kKeepText = "Zachovat proporce";
const char* const kGroupNameText = "Název skupiny"_cz;
const char* const kUnknownText = "<?>";

const char* const kWelcome =
    "Vítejte v prostředí průvodce pro import metafile souborů do přístroje draw. Tento průvodce Vám usnadní "
    "převod existujících vektorových obrázků uložených ve formátu metafile souborů do objektů přístroje draw. "
    "Nyní stačí vybrat požadovaný soubor a tlačítkem Další zahájit převod. Kdykoliv budete potřebovat, můžete "
    "se tlačítkem Zpět vrátit k předchozímu kroku."_cz;
const char* const kLoadingPageText =
    "Vlastní načítání a převod metafile souboru může chvíli trvat. Stav akcí můžete sledovat na páskovém "
    "ukazateli. Poté, co ukazatel dosáhne na konec, můžete přejít tlačítkem Další na následující obrazovku. "
    "Pokud jste se zmýlili při výběru souboru, tlačítkem Zpět přejděte na předchozí obrazovku a vyberte "
    "požadovaný soubor."_cz;
const char* const kWorking = "Probíhá zpracování..."_cz;
const char* const kLoaded = "Načítání ukončeno úspěšně"_cz;
const char* const kSizeText = "Nyní máte možnost modifikovat rozměry načteného obrázku."_cz;
const char* const kNameText =
    "Import a úpravy byly dokončeny. Zbývá ještě pojmenovat skupinu, do které budou objekty vloženy. Pokud si "
    "nepřejete skupinu pojmenovat, necháte editační řádek prázdný. Tlačítkem Dokončit vložíte kresbu do "
    "přístroje a ukončíte průvodce."_cz;
const char* const kOptimising = "Probíhá optimalizace kresby dle zvolených parametrů..."_cz;
const char* const kFailedText = "Načítání bylo ukončeno chybou. Tlačítkem Dokončit uzavřete průvodce."_cz;

const char* const kResultSuccess = "Import metafile souboru byl úspěšný."_cz;
// ResultMessage glues these fragments around two numbers, so the leading and trailing spaces are
// part of the layout. With 120 objects read and 5 ignored the sentence reads "Bylo načteno 120
// objektů, z toho bylo zpracováno 115 objektů."
const char* const kResultRead = "Bylo načteno "_cz;
const char* const kResultObjects = " objektů"_cz;
const char* const kResultDone = ", z toho bylo zpracováno "_cz;
const char* const kResultIgnored =
    "Některé objekty nebo nastavení nebyly zpracovány, protože nemají požadovaný ekvivalent."_cz;
const char* const kResultErrors = "Bylo zaznamenáno, že metafile soubor obsahuje chyby."_cz;
const char* const kResultDetails =
    "Pokud Vás zajímají podrobnosti zpracování, tlačítkem Podrobnosti získáte jejich přehled."_cz;
const char* const kResultNext = "Tlačítkem Další přejdete na následující obrazovku."_cz;

const char* const kWarningTitle = "Upozornění"_cz;
const char* const kNoFile = "Nejprve je potřeba vybrat soubor."_cz;
const char* const kNoAccess = "Vybraný soubor není přístupný."_cz;
const char* const kLoadFailed = "Zpracování metafile souboru nebylo úspěšné."_cz;

const char* const kMetafileMaskText = "Metafile soubory (*.wmf;*.emf;*.apm)";
const char* const kMetafileMask = "*.wmf;*.emf;*.apm";
const char* const kAllMaskText = "Všechny soubory (*.*)"_cz;
const char* const kAllMask = "*.*";

// A fixed-size modal dialog with a title and a close box.
constexpr std::uint32_t kWizardStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
// Button row, measured from the right edge of the interior of width W: Back starts at W - 295,
// Next follows at W - 210 without a gap, and Cancel starts at W - 100 after the extra 25 pixels.
// The row ends at W - 15, so a change to one of these widths calls for a new kButtonsFromRight.
constexpr INT kButtonWidth = 85;
constexpr INT kButtonHeight = 23;
constexpr INT kButtonsFromRight = 295;
constexpr INT kCancelGap = 25;
constexpr INT kColumnX = 140;
// Equals kColumnX + kRightMargin (140 + 10), so a column of width W - 150 starting at 140 ends 10
// pixels before the right edge. Change the three together.
constexpr INT kColumnLessW = 150;
constexpr INT kTopY = 15;
constexpr INT kGap = 6;
constexpr INT kRightMargin = 10;
constexpr INT kBarHeight = 16;
constexpr INT kSizeBoxWidth = 80;
constexpr INT kMessagesBottom = 55;
constexpr INT kPictureX = 3;
constexpr INT kShadowOffset = 3;
constexpr INT kEditHeight = 21;
constexpr INT kBrowseWidth = 24;
constexpr std::uint32_t kPictureMessageHigh = 255;
// The framework's button-shadow and button-highlight colours.
constexpr int kEngraveDark = 16;
constexpr int kEngraveLight = 20;
constexpr vgr::TColor kCaptionGrey = 0x808080;

// A null view falls back to the shared context of the given kind. The result is null when no
// context exists, and callers hand it to the text measuring functions as it is.
vgr::HFONT FontOf(view::CView* v, std::uint32_t kind = view::gckDefault) {
  vgr::TGContext* gc = v ? v->GetPGContext(kind) : vcore::GCArray(kind);
  return gc ? gc->Font : nullptr;
}

INT TextHeight(view::CView* v) { return vgr::GetTextD(FontOf(v)); }

// Measures the text wrapped at the given width in the view's font. ShowPage sizes the paragraph
// with it, and LayOut places the other controls below that height, so the width passed here has to
// be the width the paragraph is really given.
INT ParagraphHeight(view::CView* v, INT width, const std::string& text) {
  return vgr::GetParagraphD(FontOf(v), width, qk::DWORD(text.size()), text.c_str());
}

std::string RegistryKeyPath() { return vcore::GetRegistryIniPath(0) + kRegistryKey; }

}  // namespace

// --- The registry value ---------------------------------------------------------------------------

std::string ReadImportPath() {
  const std::string path = RegistryKeyPath();
  vscan::CRegScannerA reg;
  char text[kImportFileHigh + 1] = "";
  // Lengths go to the scanner as the index of the last character, not as a count. For a literal,
  // sizeof also counts the terminating zero, hence minus 2: a five-letter name has sizeof 6 and is
  // passed as 4.
  if (reg.Init(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER) &&
      reg.SetSection(sizeof kRegistrySection - 2, kRegistrySection) &&
      !reg.GetKeyStr(sizeof kImportPathValue - 2, kImportPathValue, kImportFileHigh, text))
    text[0] = '\0';
  // Runs on the failure paths too, because Init and SetSection are joined in one condition and
  // either can end it early.
  reg.Done();
  return text;
}

// Creates the key and the section if needed, so the first import on a machine can store its
// directory. A failure is silent: the next browse then just starts without a remembered directory.
void WriteImportPath(const std::string& directory) {
  const std::string path = RegistryKeyPath();
  vscan::CRegScannerA reg;
  if (reg.Create(0, "", DWORD(path.size() - 1), path.c_str(), w32::HKEY_CURRENT_USER) &&
      reg.CreateSection(sizeof kRegistrySection - 2, kRegistrySection))
    reg.SetKeyStr(sizeof kImportPathValue - 2, kImportPathValue, DWORD(directory.size()), directory.c_str());
  reg.Done();
}

// --- Caption, preview and shadow -------------------------------------------------------------------

void CWizardCaption::Init(const vcore::TRect& rect) {
  // The height in the passed rectangle is ignored and replaced by the height of one text line.
  // CMetafileWizard::Init passes 0 and afterwards reads Caption->Rect.h to find the room left for
  // the buttons.
  view::CView::Init(vcore::TRect{rect.x, rect.y, rect.w, TextHeight(this)});
  GCKind = view::gckStatus;
  Options &= ~view::ofSelectable;
}

void CWizardCaption::PaintView() {
  const INT textW = vgr::GetTextW(vgr::GetGCFont(), DWORD(std::strlen(kProductName)), kProductName);
  const INT textH = vgr::GetTextD(vgr::GetGCFont());
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  vgr::SetGCTextColor(kCaptionGrey);
  vgr::OutTextXY(5, 0, DWORD(std::strlen(kProductName)), kProductName);
  // The rule runs at half the text height, rounded up: for a text 13 pixels high y is 7. A dark
  // line with a light one directly below it gives the engraved look, and the short stroke at the
  // right end closes it.
  const INT y = (textH + 1) >> 1;
  vgr::SetGCInkWidth(1);
  vgr::SetGCInkColor(vcore::WindowsColor[kEngraveDark]);
  vgr::Line(textW + 10, y, Rect.w - 5, y);
  vgr::SetGCInkColor(vcore::WindowsColor[kEngraveLight]);
  vgr::Line(textW + 10, y + 1, Rect.w - 5, y + 1);
  vgr::Line(Rect.w - 4, y, Rect.w - 4, y + 1);
}

// The drawing view is borrowed: the frame registers and shows it but does not own it, and Done
// hands it back. The view may be null, in which case an empty frame is painted.
void CPreviewFrame::Init(const vcore::TRect& rect, vi_cnvso::CDrawingView* view, INT width, INT height) {
  view::CNodeView::Init(rect);
  GCKind = view::gckStatus;
  Options &= ~view::ofSelectable;
  CaptionHeight = TextHeight(this);
  PictureWidth = width;
  PictureHeight = height;
  Shown = view;
  if (Shown) {
    Register(Shown);
    Shown->SetDisable(false);
    Shown->Show();
  }
  // The base Init ran before Shown and the picture size were set, so the drawing has to be fitted
  // once more now that they are known.
  NewRect(Rect);
}

// Fits the picture into the frame with its proportions kept and never enlarges it. For a picture
// of 800 x 600 and 400 x 150 available pixels, the width gives f = 0.5, but 300 is more than 150,
// so the height decides: f = 0.25 and the picture is shown as 200 x 150.
void CPreviewFrame::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  if (!Shown || PictureWidth <= 0 || PictureHeight <= 0) return;
  const INT availW = Rect.w - 16, availH = Rect.h - CaptionHeight - 12;
  float f = float(availW) / float(PictureWidth);
  if (INT(float(PictureHeight) * f) > availH) f = float(availH) / float(PictureHeight);
  // Small pictures stay at their own size: 100 x 50 in the same 400 x 150 area would give f = 3
  // and is cut back to 1.
  f = std::min(f, 1.0f);
  const INT w = INT(float(PictureWidth) * f), h = INT(float(PictureHeight) * f);
  // The zoom is taken against the drawing's own Width and Height, which may differ from the
  // picture size. A drawing 1600 units wide shown 200 pixels wide gets a horizontal zoom of 0.125.
  // The lower bound of 1 keeps an empty drawing from dividing by zero.
  const float drawingW = float(std::max<INT>(Shown->Width, 1)), drawingH = float(std::max<INT>(Shown->Height, 1));
  Shown->SetZoom(float(PictureWidth) * f / drawingW, float(PictureHeight) * f / drawingH);
  Shown->NewRect(vcore::TRect{(Rect.w - w) >> 1, ((Rect.h - CaptionHeight - h) >> 1) + CaptionHeight - 2,
                              std::max<INT>(w, 1), std::max<INT>(h, 1)});
}

void CPreviewFrame::PaintView() {
  vgr::TGContext* gc = GetPGContext(GCKind);
  vgr::SetGCSolidPaper(true);
  if (gc) vgr::SetGCPaperColor(gc->PaperColor);
  vgr::BoxFill(0, 0, Rect.w, Rect.h, false);
  // The frame starts at half the caption height so that its top edge runs through the middle of
  // the caption. The order of painting matters: the fill at x = 8 wipes that edge behind the text,
  // and the text comes last.
  const INT top = CaptionHeight / 2;
  vgr::ShadedFrame(0, top, Rect.w, Rect.h - top, 1);
  vgr::ShadedFrame(1, top + 1, Rect.w - 2, Rect.h - top - 2, 1);
  const INT textW = vgr::GetTextW(vgr::GetGCFont(), DWORD(std::strlen(kPreviewCaption)), kPreviewCaption);
  vgr::BoxFill(8, 0, textW + 4, CaptionHeight + 1, false);
  vgr::SetGCTextJustify(vgr::tjLeft | vgr::tjTop);
  vgr::OutTextXYWD(10, 0, Rect.w - 20, CaptionHeight, DWORD(std::strlen(kPreviewCaption)), kPreviewCaption);
}

void CPreviewFrame::Done() {
  if (Shown) {
    Forget(Shown);
    Shown->Hide();
    Shown->SetDisable(true);
    Shown = nullptr;
  }
  view::CNodeView::Done();
}

void CWizardShadow::PaintView() {
  vgr::TGContext* gc = GetPGContext(view::gckHeader);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(gc ? gc->PaperColor : 0x808080);
  vgr::BoxFill(0, 0, Rect.w, Rect.h, false);
}

// --- The window ------------------------------------------------------------------------------------

CMetafileWizard::~CMetafileWizard() = default;

template <class T>
T* CMetafileWizard::Add(T* control) {
  // Registers the control in the window before it is initialised; the caller must call Init on the
  // returned pointer next. Page controls created this way are destroyed by TearDownPage, so each
  // new member also belongs in its list.
  Register(control);
  return control;
}

// Builds the parts that stay for the life of the window: caption strip, three buttons, side
// picture and shadow. ShowPage(1) has to come last, since it sets up the buttons and lays out the
// finished window.
void CMetafileWizard::Init() {
  vwin::CWindow::Init(vcore::TRect{0, 0, kWizardWidth, kWizardHeight}, kWizardStyle, kWizardTitle);
  const vcore::TRect in = InteriorRect();
  const INT W = in.w, H = in.h;
  Caption = new CWizardCaption;
  Caption->Init(vcore::TRect{0, H - kWizardButtonStrip, W, 0});
  Register(Caption);
  // The caption sits at the top of the button strip, so the buttons are centred in what is left
  // below it. This needs Caption->Rect.h, which is known only after Caption->Init.
  const INT b = kWizardButtonStrip - Caption->Rect.h;
  const INT y = ((b - kButtonHeight) >> 1) + H - b;
  const INT x = W - kButtonsFromRight;
  const INT xs[3] = {x, x + kButtonWidth, x + 2 * kButtonWidth + kCancelGap};
  vcont::CButton** buttons[3] = {&BackButton, &NextButton, &CancelButton};
  for (int i = 0; i < 3; ++i) {
    auto* button = new vcont::CButton;
    // A placeholder text, no command and a disabled state: the real values come from SetButton in
    // ShowPage. The same three buttons serve every page and are therefore not touched by
    // TearDownPage.
    button->Init(vcore::TRect{xs[i], y, kButtonWidth, kButtonHeight}, kUnknownText, DWORD(-1));
    button->Receiver = this;
    button->SetDisable(true);
    Register(button);
    *buttons[i] = button;
  }

  // The side picture at its own size, with its shadow behind it.
  dv_pict::Init_();
  Picture = new dv_pict::CImageView;
  Picture->options |= dv_pict::opNoBusyCursor | dv_pict::opNoProgress | dv_pict::opNoContainer;
  Picture->DVFlags |= vdata::dfOriginalSize;
  Picture->Init();
  char msg[kPictureMessageHigh + 1] = "";
  // The address of ImportMetafile identifies the module that contains this code, so the picture is
  // looked up in its resources even when the running program is a different module.
  const w32::HMODULE module = w32::ModuleOfAddress(reinterpret_cast<const void*>(&ImportMetafile));
  if (Picture->OpenResource(module, 0, "", kWizardPictureType, 0, "", kWizardPictureId, kPictureMessageHigh, msg)) {
    std::int32_t pw = 0, ph = 0;
    Picture->GetOriginalSize(pw, ph);
    const vcore::TRect r{kPictureX, (H - ph - kWizardButtonStrip) >> 1, pw, ph};
    Picture->NewRect(r);
    Picture->Options &= ~view::ofSelectable;
    Shadow = new CWizardShadow;
    Shadow->Init(vcore::TRect{r.x + kShadowOffset, r.y + kShadowOffset, pw, ph});
    Shadow->Options &= ~view::ofSelectable;
    // Later children lie further back: the shadow behind the picture.
    Register(Picture);
    Register(Shadow);
  } else {
    // A missing picture is not an error. The null pointer makes Done skip it, and the pages look
    // the same otherwise, because their column starts at a fixed x.
    Picture->Done();
    delete Picture;
    Picture = nullptr;
  }
  // Gives the loader the window that receives its progress messages; ReceiveMsg handles them. It
  // must be set before page 2 starts LoadDrawing.
  Import.ProgressWindow = GetWndHandle();
  ShowPage(1);
}

// A null text keeps the present text and a command of DWORD(-1) keeps the present command. Pages
// use this to change just the enabled or visible state, so what a button says can depend on the
// page shown before.
void CMetafileWizard::SetButton(vcont::CButton* button, const char* text, DWORD command, bool shown,
                                bool enabled) {
  if (text) button->SetText(text);
  if (command != DWORD(-1)) button->Command = command;
  button->SetVisible(shown);
  button->SetDisable(!enabled);
  button->InvalidateView();
}

// Saves what the user entered, gives back the borrowed views and destroys the controls of the
// current page. Page must still hold the old number here, which is why ShowPage assigns it at its
// very end.
void CMetafileWizard::TearDownPage() {
  if (Page == 4) {
    if (WidthBox) Import.ChosenWidth = WidthBox->GetValue();
    if (HeightBox) Import.ChosenHeight = HeightBox->GetValue();
    if (KeepBox) KeepProportions = KeepBox->Checked();
  }
  // The name is cut to kGroupNameHigh characters. It is stored on every way out of page 5, so Back
  // keeps it and page 6 finds it ready in Import.
  if (Page == 5 && NameBox) {
    std::snprintf(Import.GroupName, sizeof Import.GroupName, "%.*s", int(kGroupNameHigh), NameBox->Text().c_str());
  }
  // The message list belongs to Import and is shown on both result pages. It is taken out of the
  // window and disabled here but not deleted, so that the next Details click can show it again.
  if ((Page == 3 || Page == 7) && MessagesShown && Import.Messages) {
    Forget(Import.Messages);
    Import.Messages->SetDisable(true);
    MessagesShown = false;
  }
  // Cancels a long step that was queued but has not started. Its event may still arrive later, and
  // IdleStep then returns without doing anything.
  Deferred = false;
  view::CView* controls[] = {Paragraph, FileBox, BrowseButton, StatusText, Progress, WidthBox, HeightBox,
                             WidthLabel, HeightLabel, Preview, KeepBox, NameLabel, NameBox, DetailsButton};
  for (view::CView* c : controls) {
    if (!c) continue;
    c->Done();
    delete c;
  }
  // LayOut, ReceiveMsg and the event handling test these pointers to learn which controls exist,
  // so a stale one would lead them into deleted memory. It also makes a second call harmless.
  Paragraph = nullptr;
  FileBox = nullptr;
  BrowseButton = nullptr;
  StatusText = nullptr;
  Progress = nullptr;
  WidthBox = HeightBox = nullptr;
  WidthLabel = HeightLabel = nullptr;
  Preview = nullptr;
  KeepBox = nullptr;
  NameLabel = nullptr;
  NameBox = nullptr;
  DetailsButton = nullptr;
}

// Builds the summary for page 3 from the counters of the import. The sentences about ignored
// objects and errors appear when their counters are not zero, and the whole is cut to
// kWizardTextHigh characters.
std::string CMetafileWizard::ResultMessage() const {
  std::string m = std::string(kResultSuccess) + " " + kResultRead + std::to_string(Import.Read) + kResultObjects +
                  kResultDone + std::to_string(Import.Read - Import.Ignored) + kResultObjects + ".";
  if (Import.Ignored) m += std::string(" ") + kResultIgnored;
  if (Import.Errors) m += std::string(" ") + kResultErrors;
  m += std::string(" ") + kResultDetails + " " + kResultNext;
  if (m.size() > kWizardTextHigh) m.resize(kWizardTextHigh);
  return m;
}

// Replaces the current page by the given one: teardown, button states, new controls, then layout.
// Many controls get y = 0 here because LayOut sets their final position. Page 0, and any unknown
// number, leaves the window without page controls and is used before closing.
void CMetafileWizard::ShowPage(INT page) {
  TearDownPage();
  const vcore::TRect in = InteriorRect();
  const INT columnW = in.w - kColumnLessW;
  const auto paragraph = [&](const std::string& text) {
    Paragraph = Add(new vcont::CParagraphText);
    Paragraph->Init(vcore::TRect{kColumnX, kTopY, columnW, ParagraphHeight(this, columnW, text)}, text.c_str());
    Paragraph->Options &= ~view::ofSelectable;
  };
  const auto status = [&](const char* text) {
    Text = text;
    StatusText = Add(new vcont::CStaticText);
    StatusText->Init(vcore::TRect{kColumnX, 0, columnW, TextHeight(this)}, text);
    Progress = Add(new vcont::CBarMeter);
    Progress->Init(vcore::TRect{kColumnX, 0, columnW, kBarHeight}, 1);
  };
  const auto details = [&] {
    DetailsButton = Add(new vcont::CButton);
    DetailsButton->Init(vcore::TRect{0, 0, kButtonWidth, kButtonHeight}, kDetailsText, kWizardDetails);
    DetailsButton->Receiver = this;
  };
  // The long step of the page follows in an event of the idle kind queued
  // for the window, which the modal loop delivers after the page is shown.
  const auto deferred = [&] {
    Deferred = true;
    MakeEvent(vcore::evException, 0);
  };
  switch (page) {
    case 1: {
      SetButton(BackButton, kBackText, kWizardBack, true, false);
      SetButton(NextButton, kNextText, kWizardNext, true, true);
      SetButton(CancelButton, vmsg_::_Cancel, vcore::cmCancel, true, true);
      paragraph(kWelcome);
      FileBox = Add(new vcont::CEditBox);
      // Starts with the last accepted file name, so returning from a later page shows the earlier
      // choice, and Next can recognise that it has not changed.
      FileBox->Init(vcore::TRect{kColumnX, 0, columnW - kBrowseWidth, kEditHeight}, kImportFileHigh, Import.FileName);
      FileBox->SetOptions(vcont::eoEnterToOwners);
      BrowseButton = Add(new vtool::CToolButton);
      BrowseButton->Init(vcore::TRect{0, 0, kBrowseWidth, kEditHeight}, vstock::siconFileBrowse,
                         vstock::siconGFileBrowse, kWizardBrowse, "");
      BrowseButton->Receiver = this;
      BrowseButton->Options &= ~view::ofSelectable;
      FileBox->Select();
      DefaultCommand = kWizardNext;
      break;
    }
    case 2:
      // Back and Next stay disabled while the file is being loaded; IdleStep enables them after
      // success. Cancel is left as page 1 set it.
      SetButton(BackButton, nullptr, DWORD(-1), true, false);
      SetButton(NextButton, nullptr, DWORD(-1), true, false);
      paragraph(kLoadingPageText);
      status(kWorking);
      deferred();
      break;
    case 3:
      SetButton(BackButton, nullptr, DWORD(-1), true, true);
      // Text and command are set again on purpose: the user may come back to an earlier page from
      // page 5, where the same button carries the finishing text and command.
      SetButton(NextButton, kNextText, kWizardNext, true, true);
      SetButton(CancelButton, nullptr, DWORD(-1), true, true);
      Text = ResultMessage();
      paragraph(Text);
      details();
      DefaultCommand = kWizardNext;
      break;
    case 4: {
      SetButton(BackButton, nullptr, DWORD(-1), true, true);
      SetButton(NextButton, kNextText, kWizardNext, true, true);
      SetButton(CancelButton, nullptr, DWORD(-1), true, true);
      paragraph(kSizeText);
      Preview = Add(new CPreviewFrame);
      // The height of 1 is provisional. LayOut stretches the frame down to the width box, which is
      // created further below.
      Preview->Init(vcore::TRect{kColumnX, 0, columnW, 1}, Import.Drawing, Import.Frame.width,
                    Import.Frame.height);
      const INT boxH = kEditHeight;
      const INT labelW = std::max(vgr::GetTextW(FontOf(this), DWORD(std::strlen(kWidthText)), kWidthText),
                                  vgr::GetTextW(FontOf(this), DWORD(std::strlen(kHeightText)), kHeightText));
      const INT boxX = kColumnX + kRightMargin + labelW;
      // Places the boxes from the bottom up. For an interior height of 400 the width box is at 400
      // - 42 - 61 = 297, the height box at 297 + 21 + 6 = 324, and 55 pixels remain below it.
      const INT widthY = in.h - 2 * boxH - 61;
      WidthLabel = Add(new vcont::CStaticText);
      WidthLabel->Init(vcore::TRect{kColumnX, widthY + 2, labelW, TextHeight(this)}, kWidthText);
      WidthBox = Add(new vcont::CIntegerCountBox);
      WidthBox->Init(vcore::TRect{boxX, widthY, kSizeBoxWidth, boxH}, 0, 1, 2147483647);
      WidthBox->SetValue(Import.ChosenWidth);
      // The receiver is set after the stored value, because HeightBox does not exist yet at this
      // point and ProportionChanged writes to the other box.
      WidthBox->Receiver = this;
      HeightLabel = Add(new vcont::CStaticText);
      HeightLabel->Init(vcore::TRect{kColumnX, widthY + boxH + kGap + 2, labelW, TextHeight(this)}, kHeightText);
      HeightBox = Add(new vcont::CIntegerCountBox);
      HeightBox->Init(vcore::TRect{boxX, widthY + boxH + kGap, kSizeBoxWidth, boxH}, 0, 1, 2147483647);
      HeightBox->SetValue(Import.ChosenHeight);
      HeightBox->Receiver = this;
      KeepBox = Add(new vcont::CCheckBox);
      KeepBox->Init(vcore::TRect{boxX + kSizeBoxWidth + 20, widthY, 0, 0}, kKeepText, KeepProportions);
      KeepBox->Receiver = this;
      WidthBox->Select();
      DefaultCommand = kWizardNext;
      break;
    }
    case 5:
      SetButton(BackButton, nullptr, DWORD(-1), true, true);
      SetButton(NextButton, kFinishText, kWizardFinish, true, true);
      SetButton(CancelButton, nullptr, DWORD(-1), true, true);
      paragraph(kNameText);
      NameLabel = Add(new vcont::CStaticText);
      NameLabel->Init(vcore::TRect{kColumnX, 0, columnW, TextHeight(this)}, kGroupNameText);
      NameBox = Add(new vcont::CEditBox);
      NameBox->Init(vcore::TRect{kColumnX, 0, columnW, kEditHeight}, kGroupNameHigh, Import.GroupName);
      NameBox->SetOptions(vcont::eoEnterToOwners);
      NameBox->Select();
      DefaultCommand = kWizardFinish;
      break;
    case 6:
      for (vcont::CButton* b : {BackButton, NextButton, CancelButton}) SetButton(b, nullptr, DWORD(-1), false, false);
      status(kOptimising);
      // With no default command IsEnter is false, so the Enter key cannot trigger a navigation
      // step while the drawing is being finished.
      DefaultCommand = 0;
      deferred();
      break;
    case 7:
      SetButton(BackButton, nullptr, DWORD(-1), true, false);
      // On the failure page the button carries cmCancel, so a click closes the dialog without
      // passing through Finish.
      SetButton(NextButton, kFinishText, vcore::cmCancel, true, true);
      SetButton(CancelButton, nullptr, DWORD(-1), true, false);
      paragraph(kFailedText);
      details();
      DefaultCommand = kWizardFinish;
      break;
    default:
      page = 0;
      break;
  }
  // Set after the teardown, which needed the old number, and before LayOut, which chooses the
  // arrangement by the new one.
  Page = page;
  LayOut();
  InvalidateView();
}

void CMetafileWizard::NewRect(const vcore::TRect& rect) {
  vwin::CWindow::NewRect(rect);
  LayOut();
}

// Positions the controls of the current page from the interior size. It can run while controls are
// missing, for instance from NewRect before the first page is built, so each case checks its
// pointers first.
void CMetafileWizard::LayOut() {
  const vcore::TRect in = InteriorRect();
  const INT W = in.w, H = in.h;
  INT y = Paragraph ? Paragraph->Rect.y + Paragraph->Rect.h + kGap : kTopY;
  const auto place = [](view::CView* v, INT x, INT y, INT w, INT h) { v->NewRect(vcore::TRect{x, y, w, h}); };
  switch (Page) {
    case 1:
      if (FileBox && BrowseButton) {
        // The row is centred in the area above the button strip, but a long paragraph pushes it
        // further down, so the two never overlap.
        y = std::max(y, (H - FileBox->Rect.h - kWizardButtonStrip) >> 1);
        // The button goes to the right margin and the edit line takes the rest. For W = 500 the
        // button is at 500 - 24 - 10 = 466 and the edit line is 466 - 140 = 326 wide.
        const INT bx = W - BrowseButton->Rect.w - kRightMargin;
        place(BrowseButton, bx, y, BrowseButton->Rect.w, FileBox->Rect.h);
        place(FileBox, kColumnX, y, bx - kColumnX, FileBox->Rect.h);
      }
      break;
    case 2:
    case 6:
      if (StatusText && Progress) {
        if (Page == 6) y = kTopY;
        y = std::max(y, ((H - kWizardButtonStrip) >> 1) - StatusText->Rect.h);
        place(StatusText, kColumnX, y, StatusText->Rect.w, StatusText->Rect.h);
        place(Progress, kColumnX, y + StatusText->Rect.h + kGap, Progress->Rect.w, Progress->Rect.h);
      }
      break;
    case 3:
    case 7:
      if (DetailsButton) {
        place(DetailsButton, W - DetailsButton->Rect.w - kRightMargin, y, DetailsButton->Rect.w,
              DetailsButton->Rect.h);
        if (MessagesShown && Import.Messages) {
          const INT top = y + DetailsButton->Rect.h + kGap;
          // The list fills the space from the Details button down to 55 pixels above the bottom
          // edge. The minimum of 1 keeps the height positive in a low window.
          place(Import.Messages, kColumnX, top, W - kRightMargin - kColumnX, std::max<INT>(H - kMessagesBottom - top, 1));
        }
      }
      break;
    case 4:
      if (Preview && WidthBox) {
        place(Preview, kColumnX, y, W - kRightMargin - kColumnX, std::max<INT>(WidthBox->Rect.y - kGap - y, 1));
      }
      break;
    case 5:
      if (NameLabel && NameBox) {
        y = std::max(y, (H - NameBox->Rect.h - kWizardButtonStrip) >> 1);
        place(NameLabel, kColumnX, y, NameLabel->Rect.w, NameLabel->Rect.h);
        place(NameBox, kColumnX, y + NameLabel->Rect.h + kGap, W - kColumnLessW, NameBox->Rect.h);
      }
      break;
    default:
      break;
  }
}

// --- Navigation ------------------------------------------------------------------------------------

void CMetafileWizard::Next() {
  switch (Page) {
    case 1: {
      const std::string name = FileBox ? FileBox->Text() : std::string();
      if (name.empty()) {
        vdlg::DoParagraphMessageBox(this, kWarningTitle, kNoFile, vstock::iconStop);
        FileBox->Select();
        return;
      }
      if (!rtbase::FileExists(DWORD(name.size() - 1), name.c_str())) {
        vdlg::DoParagraphMessageBox(this, kWarningTitle, kNoAccess, vstock::iconStop);
        FileBox->Select();
        return;
      }
      // If a drawing is already loaded and the name is the same, loading is skipped and the result
      // page appears directly, which keeps the size and the group name chosen earlier. A new name,
      // or no drawing yet, leads through page 2.
      if (!Import.Drawing || rtbase::StrCompare(DWORD(name.size() - 1), name.c_str(), kImportFileHigh,
                                                Import.FileName) != 0) {
        // The name is stored before ShowPage, because the teardown destroys the edit box it came
        // from.
        std::snprintf(Import.FileName, sizeof Import.FileName, "%s", name.c_str());
        ShowPage(2);
      } else {
        ShowPage(3);
      }
      break;
    }
    case 2:
      ShowPage(3);
      break;
    case 3:
      ShowPage(4);
      break;
    case 4:
      ShowPage(5);
      break;
    default:
      break;
  }
}

void CMetafileWizard::Back() {
  switch (Page) {
    // Page 3 goes back to the file choice and not to page 2, since showing page 2 would start the
    // loading again.
    case 2:
    case 3:
      ShowPage(1);
      break;
    case 4:
      ShowPage(3);
      break;
    case 5:
      ShowPage(4);
      break;
    default:
      break;
  }
}

// Lets the user pick a file and remembers its directory. Cancelling the dialog leaves both the
// edit line and the stored directory as they were.
void CMetafileWizard::Browse() {
  if (Page != 1 || !FileBox) return;
  vdlg::CMaskListElem all, metafiles;
  std::snprintf(metafiles.Mask, sizeof metafiles.Mask, "%s", kMetafileMask);
  std::snprintf(metafiles.Comment, sizeof metafiles.Comment, "%s", kMetafileMaskText);
  std::snprintf(all.Mask, sizeof all.Mask, "%s", kAllMask);
  std::snprintf(all.Comment, sizeof all.Comment, "%s", kAllMaskText);
  // The mask list is linked from local elements, metafiles first and then all files. Both must
  // stay alive until GetInFileName returns.
  metafiles.Next = &all;
  char name[kImportFileHigh + 1] = "";
  const std::string start = FileBox->Text().empty() ? ReadImportPath() : FileBox->Text();
  std::snprintf(name, sizeof name, "%s", start.c_str());
  if (vdlg::GetInFileName(this, vmsg_::_FileOpen, kImportFileHigh, name, &metafiles) != vcore::cmOK) return;
  FileBox->SetText(name);
  FileBox->InvalidateView();
  char dir[kImportFileHigh + 1] = "", file[kImportFileHigh + 1] = "";
  rtbase::PathSplitName(kImportFileHigh, name, kImportFileHigh, dir, kImportFileHigh, file);
  WriteImportPath(dir);
}

void CMetafileWizard::ShowDetails() {
  if (!DetailsButton || !Import.Messages || MessagesShown) return;
  DetailsButton->SetDisable(true);
  DetailsButton->InvalidateView();
  Import.Messages->SetDisable(false);
  // The size is a temporary one to register the list with. LayOut gives the real one, but only if
  // MessagesShown is already true, so the flag must be set before that call.
  Import.Messages->NewRect(vcore::TRect{0, 0, 100, 100});
  Register(Import.Messages);
  MessagesShown = true;
  LayOut();
  Import.Messages->Show();
  Import.Messages->InvalidateView();
}

// With a drawing present the work continues on page 6, where IdleStep completes the import and
// closes the dialog. Without one there is nothing to insert and the dialog ends as cancelled.
void CMetafileWizard::Finish() {
  if (Import.Drawing) {
    ShowPage(6);
    return;
  }
  ShowPage(0);
  EndModal(vcore::cmCancel);
}

// Recomputes the other size box from the original frame, not from the previous values, so rounding
// does not add up over repeated edits. With a frame of 800 x 600, a width of 400 gives a height of
// 300, and 401 gives 300.75, cut to 300.
void CMetafileWizard::ProportionChanged(vcont::CIntegerCountBox* changed) {
  if (!KeepBox || !KeepBox->Checked() || Import.Frame.width <= 0 || Import.Frame.height <= 0) return;
  // Calculating in double avoids the integer overflow that a large entry times the frame size
  // could cause, since the boxes accept values up to 2147483647.
  const double value = changed->GetValue();
  if (changed == WidthBox) {
    HeightBox->SetValue(INT(value / Import.Frame.width * Import.Frame.height));
    HeightBox->InvalidateView();
  } else {
    WidthBox->SetValue(INT(value / Import.Frame.height * Import.Frame.width));
    WidthBox->InvalidateView();
  }
}

// --- Events and messages ---------------------------------------------------------------------------

void CMetafileWizard::IdleStep() {
  if (!Deferred) return;
  Deferred = false;
  // Draws the page at once. Without it the user could see the old or a half-painted page during
  // the long call below.
  Paint();
  if (Page == 2) {
    if (Import.LoadDrawing()) {
      SetButton(BackButton, nullptr, DWORD(-1), true, true);
      SetButton(NextButton, nullptr, DWORD(-1), true, true);
      Text = kLoaded;
      if (StatusText) {
        StatusText->SetText(kLoaded);
        StatusText->InvalidateView();
      }
      DefaultCommand = kWizardNext;
      NextButton->Select();
    } else {
      vdlg::DoParagraphMessageBox(this, kErrorBoxTitle, kLoadFailed, vstock::iconEMark);
      ShowPage(7);
    }
  } else if (Page == 6) {
    // The preview scaled the drawing to fit its frame, so the zoom goes back to 1 before the
    // objects are finished.
    Import.SetDrawingZoom(1.0f, 1.0f);
    Import.Finish([this](INT range, INT position) {
      if (!Progress) return;
      Progress->SetMax(std::uint32_t(std::max<INT>(range, 1)));
      const std::int32_t before = Progress->FilledWidth();
      Progress->SetValue(std::uint32_t(std::max<INT>(position, 0)));
      // Repaints just when the filled part has changed by at least a pixel. Many small steps would
      // otherwise cost more in drawing than in work.
      if (Progress->FilledWidth() != before) Progress->Paint();
    });
    ShowPage(0);
    // cmOK is the result ImportMetafile waits for before it takes the objects over, so this must
    // follow Import.Finish.
    EndModal(vcore::cmOK);
  }
}

// Receives the progress of the loading as window messages. Each of the three is answered with
// result 0 even when the current page has no status controls; the others go to the base class.
qk::BOOL CMetafileWizard::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  switch (msg) {
    case kProgressTextMessage: {
      const char* text = reinterpret_cast<const char*>(lParam);
      // lParam carries a pointer to the text. It is copied at once, with at most kWizardTextHigh +
      // 1 characters read, and a null pointer counts as an empty text.
      Text = text ? std::string(text, strnlen(text, kWizardTextHigh + 1)) : std::string();
      if (StatusText) {
        StatusText->SetText(Text.c_str());
        // Painted directly rather than invalidated, because IdleStep is still inside the loading
        // and the new text should be visible right away.
        StatusText->Paint();
      }
      result = 0;
      return 1;
    }
    case kProgressRangeMessage:
      if (Progress) {
        // A maximum of at least 1 keeps the bar's range from being empty. Positions are likewise
        // raised to 0, since the cast to unsigned would turn a negative one into a huge value.
        Progress->SetMax(std::uint32_t(std::max<qk::LPARAM>(lParam, 1)));
        Progress->Paint();
      }
      result = 0;
      return 1;
    case kProgressPositionMessage:
      if (Progress) {
        const std::int32_t before = Progress->FilledWidth();
        Progress->SetValue(std::uint32_t(std::max<qk::LPARAM>(lParam, 0)));
        if (Progress->FilledWidth() != before) Progress->Paint();
      }
      result = 0;
      return 1;
    default:
      return vwin::CWindow::ReceiveMsg(msg, wParam, lParam, result);
  }
}

// True for Enter without Ctrl or Alt while the page has a default command. Shift is not tested, so
// Shift+Enter counts as well.
bool CMetafileWizard::IsEnter(const vcore::TEvent* event) const {
  return event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_RETURN &&
         (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0 && DefaultCommand != 0;
}

// Sends the page's default command through ReceiveEvent, so Enter follows the same path as a click
// on the matching button.
void CMetafileWizard::SendDefault() {
  vcore::TEvent command;
  command.Kind = vcore::evBroadcast;
  command.Code = DefaultCommand;
  ReceiveEvent(&command);
}

// Catches Enter ahead of the base class's input handling and stops it, so the key is not processed
// a second time as ordinary input.
void CMetafileWizard::PreviewInput(vcore::TEvent* event) {
  if (event && IsEnter(event)) {
    StopEvent(event);
    SendDefault();
    return;
  }
  vwin::CWindow::PreviewInput(event);
}

void CMetafileWizard::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evException) {
    StopEvent(event);
    IdleStep();
    return;
  }
  if (IsEnter(event)) {
    StopEvent(event);
    SendDefault();
    return;
  }
  if (event->Kind & vcore::evAnyCommand) {
    // A change notice from one of the two size boxes; Data identifies the sender. The final test
    // of Data is needed because both boxes are null outside page 4, and a notice without a sender
    // would otherwise match them.
    if (event->Kind == vcore::evCommand && event->Code >= vcont::ncTextChanged && event->Code <= vcont::ncStepDown &&
        (event->Data == static_cast<view::CView*>(WidthBox) || event->Data == static_cast<view::CView*>(HeightBox)) &&
        event->Data) {
      ProportionChanged(static_cast<vcont::CIntegerCountBox*>(static_cast<view::CView*>(event->Data)));
      StopEvent(event);
      return;
    }
    switch (event->Code) {
      case kWizardBack:
        // In these cases the event is stopped before the handler runs: the handler may open
        // another dialog or destroy the control that sent the command, so the event is not touched
        // afterwards.
        StopEvent(event);
        Back();
        return;
      case kWizardNext:
        StopEvent(event);
        Next();
        return;
      case kWizardDetails:
        StopEvent(event);
        ShowDetails();
        return;
      case kWizardFinish:
        StopEvent(event);
        Finish();
        return;
      case kWizardBrowse:
        StopEvent(event);
        Browse();
        return;
      case vcore::cmClose:
        StopEvent(event);
        EndModal(vcore::cmCancel);
        return;
      default:
        break;
    }
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Runs the modal loop again until it ends with cmOK or cmCancel, so that callers have just these
// two outcomes to deal with.
std::uint32_t CMetafileWizard::Exec() {
  std::uint32_t result = 0;
  do {
    result = vwin::CWindow::Exec();
  } while (result != vcore::cmOK && result != vcore::cmCancel);
  return result;
}

void CMetafileWizard::Done() {
  // The page goes first, since its teardown detaches the drawing and the message list from the
  // window. Import.Dispose may then release them without leaving the window registered views that
  // no longer exist.
  ShowPage(0);
  Import.Dispose();
  vwin::CWindow::Done();
  delete Caption;
  Caption = nullptr;
  for (vcont::CButton** b : {&BackButton, &NextButton, &CancelButton}) {
    delete *b;
    *b = nullptr;
  }
  if (Picture) {
    Picture->Done();
    delete Picture;
    Picture = nullptr;
  }
  delete Shadow;
  Shadow = nullptr;
}

// Runs the wizard as a modal dialog and, after cmOK, moves the imported objects to the target
// list. The return value is true after a cancel as well, so it does not tell whether anything was
// added.
bool ImportMetafile(view::CNodeView* owner, DWORD mode, vlist::CBList* target) {
  auto* wizard = new CMetafileWizard;
  wizard->Init();
  // The objects must be taken before wizard->Done, which disposes of everything still held in
  // Import. Without an owner no dialog is run and the wizard is just closed again.
  if (owner && owner->RunModal(wizard, mode) == vcore::cmOK) wizard->Import.TakeObjects(target);
  wizard->Done();
  delete wizard;
  return true;
}

}  // namespace vi_cnvsi
