// The preferences dialog: the builder of its pages, the nine pages with
// their controls, the reactions of the text editor's and the layout
// editor's colour and font samples, the text page's sample source in the
// page's colours and fonts, the write-back on OK, and ShowPreferences.
#include "qke_dlg/preferences.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_di/settings_page.h"
#include "qk_main/core.h"
#include "qk_main/ide_text_view.h"
#include "qk_sdi/settings.h"
#include "qk_tool/colored_ids.h"
#include "qk_tool/fonts.h"
#include "qke_com/icons.h"
#include "qke_com/texts.h"
#include "qke_dlg/dialog_codes.h"
#include "qke_main/main_ide.h"
#include "views/vcolor.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/view.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace qke_dlg {

namespace {

using qke_main::CmainIDE;
namespace qc = qke_com;

// Design units (1/96 inch).
constexpr std::int32_t kPrefCheckX = 10, kPrefStartY = 10, kPrefGap = 4, kPrefLineAbove = 7, kPrefLineBelow = 8;
// The shaded line starts at kPrefCheckX, 10 units in, and is kPrefLineMargin narrower than the
// page. With 18 taken off the width it ends 8 units before the right edge.
constexpr std::int32_t kPrefLineH = 2, kPrefLineMargin = 18;
// kPrefTabX serves as both the left and the top offset of the tab in ShowPreferences. The height
// comes to 428 units, before Build adds room for further rows of tabs.
constexpr std::int32_t kPrefTabX = 5, kPrefTabW = 398, kPrefTabH = 406 + 22;
constexpr std::int32_t kPrefHostedX = 5, kPrefHostedY = 5;
constexpr std::int32_t kPrefCountH = 21;
// Where the count boxes after the labels of the visual page's work area
// and of the frame page's rows stand.
constexpr std::int32_t kPrefScreenBoxX = 150, kPrefFrameBoxX = 326;
// The same style goes to the throwaway window that ShowPreferences measures and to the dialog
// itself. If the two differed, the measured frame offsets would no longer fit the dialog.
constexpr std::uint32_t kPrefStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsDialog;
constexpr std::uint32_t kPrefTabFlags = vtab::tfTop | vtab::tfLeft | vtab::tfMultiRow;
constexpr std::int32_t kColorPopUpOffset = 10;
constexpr std::uint32_t kBeepOK = 0;  // MB_OK

// The index is the page number less one, and the order has to match the icons array in Build. The
// null entry is no gap: Build puts the message text sInspectors in its place.
constexpr const char* kPageTitles[kPreferencePages] = {
    "Systém"_cz, "Windows CE", "Soubory", "Textový editor"_cz, nullptr, "Vizuální editor"_cz,
    "Vybírací rámeček"_cz, "Inspektor", "Stromy"};

// The text page: the sample text and the colour list.
constexpr const char* kSampleText =
    "instrument\r\n\r\n  window meter sample;\r\n    owner = some_panel;\r\n    timer = 10, 5;\r\n"
    "    procedure Test();\r\n    var\r\n      b = boolean, false;\r\n      s = string, 'hello';\r\n    begin\r\n"
    "      (* sample comment *)\r\n      pause 1;\r\n    end_procedure;\r\n  end_meter\r\n\r\nend_instrument;";
// One row of the colour list. Field is an index into the Colors array of the text settings, or
// kNoColorField for a row that is only a group heading.
struct TColorEntry {
  const char* Text;
  std::int32_t Field;
};
// The position in this table is also the row number in the list box, so ColorField can turn a
// selection straight into a field. Row 2, for example, is the paper colour and row 6 a heading.
// The four leading spaces of a colour row leave the room in which its swatch is drawn; a row
// without them would have the swatch over its text. When adding a row, change kColorEntries with
// it, because a size larger than the list would leave rows with a null text.
const TColorEntry kColorList[kColorEntries] = {
    {"Základní barvy"_cz, kNoColorField},
    {"    písmo"_cz, qke_main::tcText},
    {"    papír"_cz, qke_main::tcPaper},
    {"    číslo"_cz, qke_main::tcNumber},
    {"    řětězec"_cz, qke_main::tcString},
    {"    komentář"_cz, qke_main::tcComment},
    {"Klíčová slova"_cz, kNoColorField},
    {"    systémová"_cz, qke_main::tcSystemKeyword},
    {"    procedur", qke_main::tcProcedureKeyword},
    {"    přístrojů"_cz, qke_main::tcInstrumentKeyword},
    {"    funkcí"_cz, qke_main::tcFunctionKeyword},
    {"Ostatní barvy"_cz, kNoColorField},
    {"    podtržení chyby"_cz, qke_main::tcError},
    {"    značka v textu"_cz, qke_main::tcMark},
    {"    přeložený text"_cz, qke_main::tcLock},
};
constexpr const char* kChangeColor = "Změnit barvu"_cz;

// Keeps just the colour bytes of a stored value, so that whatever stands in the higher bits
// reaches neither the samples nor the item data, where it could mix with kColorEntryMark.
vgr::TColor Shown(qke_main::DWORD color) { return color & qke_main::kColorLowBytes; }

// The colour list's pane: the swatch of an entry with a colour sits in the
// entry's indentation, framed in the text colour.
constexpr char kSwatchIndent[] = "    ";
// Must agree with the place where the list pane starts its text, since the swatch is centred in
// the indentation counted from here.
constexpr std::int32_t kSwatchTextInset = 3;  // where the list pane starts an item's text
constexpr std::int32_t kSwatchMargin = 3;

// A list pane that draws colour swatches over the normally painted rows. It knows nothing of the
// colour settings: each item's Data carries the colour itself together with kColorEntryMark, as
// FillColorList packs them.
class CColorListPane : public vcont::CListPane {
 public:
  // The pane paints with its box's contexts.
  vgr::TGContext* GetPGContext(std::uint32_t kind) override {
    // A pane that has no owner yet falls back on its own contexts, so asking for one before
    // registration does not go through a null pointer.
    return Owner != nullptr ? Owner->GetPGContext(kind) : vcont::CListPane::GetPGContext(kind);
  }
  void PaintView() override {
    // The rows are painted first; a swatch drawn earlier would be covered by them.
    vcont::CListPane::PaintView();
    // At least 1, because the loop below moves y by this height for each row.
    const std::int32_t h = std::max(1, ItemHeight());
    // A copy, not a reference: the ink and paper colours are changed for the swatches and must not
    // stay behind in the context the box shares with its pane.
    vgr::TGContext look = *GetPGContext(vcont::gckList);
    const vgr::HFONT font = look.Font != nullptr ? look.Font : vgr::DefaultFont();
    const std::int32_t indent = vgr::GetTextW2(font, std::uint32_t(sizeof kSwatchIndent - 1), kSwatchIndent);
    // The swatch is a square limited by both the indentation and the row height. With an
    // indentation of 16 and rows of 19 pixels, both limits give 13; x is then 3 + (16 - 13) / 2 =
    // 4 and the top lies 3 below the row's top. A side of 2 or less would be nothing but frame, so
    // no swatches are drawn then.
    const std::int32_t side = std::min(indent - kSwatchMargin, h - 2 * kSwatchMargin);
    if (side <= 2) return;
    look.InkColor = look.TextColor;
    for (std::int32_t i = Top(), y = 0; i < Count() && y < Rect.h; ++i, y += h) {
      const vcont::TListItem* item = Item(i);
      // The mark, not the colour, tells whether a row has a swatch. Black has the value 0, the
      // same as the Data of a heading, and would otherwise be skipped.
      if (item == nullptr || (item->Data & kColorEntryMark) == 0) continue;
      look.PaperColor = vgr::TColor(item->Data & qke_main::kColorLowBytes);
      vgr::SetGContext(&look);
      const std::int32_t x = kSwatchTextInset + (indent - side) / 2, top = y + (h - side) / 2;
      vgr::Rectangle(x, top, side, side);
      vgr::Frame(x, top, side, side, 1);
    }
    // SetGContext was given the local copy, so the list's own context is put back before that copy
    // goes out of scope.
    UseContext(vcont::gckList);
  }
};

class CColorListBox : public vcont::CListBox {
 public:
  // Puts the swatch pane in place before the base class creates the list, so that the base call
  // finds Pane already set. The null test keeps a second call from registering another pane.
  void CreateListBox() override {
    if (Pane == nullptr) {
      Pane = new CColorListPane;
      Pane->Init(vcore::TRect{});
      RegisterFirst(Pane);
    }
    vcont::CListBox::CreateListBox();
  }
};

// The counterpart of WordTest for the words of the layout and tree settings. The option words of
// the environment go through Has and the local put of ProcessOKActions instead, which take bit
// masks; keep each group of constants with its own pair of helpers.
void Put(std::uint32_t& word, std::uint32_t member, bool on) {
  if (on) WordIncl(word, member);
  else WordExcl(word, member);
}

// True as soon as one of the given bits is set, not only when all of them are.
bool Has(qke_main::DWORD word, qke_main::DWORD bits) { return (word & bits) != 0; }

// The sample colours the environment's identifiers: its own copy of their
// records (length, colour index, name, zero byte), so that the
// environment's buffer may move while the dialog is open.
constexpr qke_main::DWORD kColoredIdOverhead = 3;
// Walks the records one after another until the used length is reached or a length byte of zero
// turns up. A name of 5 letters takes 8 bytes: length, colour index, the letters and the closing
// zero, so the next record starts 8 further on. The casts to an unsigned byte matter where char is
// signed, since a length above 127 would otherwise become a huge count.
void CopyColoredIds(const qk_tool::CColoredStringBuffer& from, qk_tool::CColoredStringBuffer& to) {
  const char* data = from.Data();
  if (data == nullptr) return;
  for (qke_main::DWORD at = 0; at < from.Used() && data[at] != 0;) {
    const qke_main::DWORD n = std::uint8_t(data[at]);
    to.AddId(n, data + at + 2, std::uint8_t(data[at + 1]));
    at += n + kColoredIdOverhead;
  }
}

}  // namespace

// --- The builder -------------------------------------------------------------------------------

vcont::CCheckBox* TPreferencesBuilder::CheckBox(view::CNodeView& page, const char* text, bool checked) {
  // The box is initialised with an empty rectangle and then moved to its place with the width and
  // height it has by then, so Init has to come before NewRect. Y ends one gap below the box, ready
  // for the next control of the column.
  auto* box = Tab->Make<vcont::CCheckBox>();
  box->Init(vcore::TRect{}, text, checked);
  box->NewRect(vcore::TRect{DesignUnits(kPrefCheckX), Y, box->Rect.w, box->Rect.h});
  page.Register(box);
  Y += box->Rect.h + DesignUnits(kPrefGap);
  return box;
}

void TPreferencesBuilder::Heading(view::CNodeView& page, const char* text) {
  auto* heading = Tab->Make<vcont::CStaticText>();
  const std::int32_t h = vgr::GetTextD(vgr::CaptionFont());
  heading->Init(vcore::TRect{DesignUnits(kPrefCheckX), Y, Rect.w - 2 * DesignUnits(kPrefCheckX), h}, text);
  // The heading gets a context of its own before its font is changed. Without this step the
  // caption font would be set in a context that other views may be using too.
  heading->MakeOwnContext(view::gckDefault);
  heading->GetPGContext(view::gckDefault)->Font = vgr::CaptionFont();
  page.Register(heading);
  Y += h + DesignUnits(kPrefGap);
}

void TPreferencesBuilder::Line(view::CNodeView& page) {
  auto* line = Tab->Make<vcont::CShadedLine>();
  // The control above has already moved Y on by kPrefGap, so that gap is taken off again: 7 - 4
  // adds 3 units and leaves 7 between the control and the line. After the line's 2 units and 8
  // more below it, Y stands 13 units further down than before.
  Y += DesignUnits(kPrefLineAbove) - DesignUnits(kPrefGap);
  line->Init(vcore::TRect{DesignUnits(kPrefCheckX), Y, Rect.w - DesignUnits(kPrefLineMargin), DesignUnits(kPrefLineH)});
  page.Register(line);
  Y += DesignUnits(kPrefLineH) + DesignUnits(kPrefLineBelow);
}

// --- The tab -------------------------------------------------------------------------------------

CPreferencesTab::CPreferencesTab(CmainIDE& ide) : IDE(ide) {
  // The dialog edits its own copy of the text settings, and nothing reaches the environment until
  // ProcessOKActions, so Cancel needs no undoing. The two font handles are at first the
  // environment's own. They are deliberately not entered in fonts_, otherwise the destructor would
  // release fonts that are still in use.
  Text.Column = ide.Settings.Text.Column;
  Text.Line = ide.Settings.Text.Line;
  Text.Ratio = ide.Settings.Text.Ratio;
  std::copy(std::begin(ide.Settings.Text.Colors), std::end(ide.Settings.Text.Colors), std::begin(Text.Colors));
  Text.TextFont = ide.Settings.Text.TextFont;
  Text.WarningFont = ide.Settings.Text.WarningFont;
  Text.TextFontHandle = ide.Settings.Text.TextFontHandle;
  Text.WarningFontHandle = ide.Settings.Text.WarningFontHandle;
}

CPreferencesTab::~CPreferencesTab() {
  // Each view is taken out of its owner before it is destroyed, so that no page keeps a pointer to
  // a deleted child. The views in own_ are freed with that container; the two hosted pages and the
  // sample text are plain pointers and are deleted by hand below.
  for (auto& v : own_)
    if (v->Owner != nullptr) v->Owner->Forget(v.get());
  if (DataInspectorsPage != nullptr && DataInspectorsPage->Owner != nullptr)
    DataInspectorsPage->Owner->Forget(DataInspectorsPage);
  delete DataInspectorsPage;
  if (InspectorPage != nullptr && InspectorPage->Owner != nullptr) InspectorPage->Owner->Forget(InspectorPage);
  delete InspectorPage;
  if (Sample != nullptr) {
    if (Sample->Owner != nullptr) Sample->Owner->Forget(Sample);
    // The sample view is closed before it is deleted. It was also given the address of SampleData,
    // a member of this tab, so it has to go while the tab's members still exist.
    Sample->Done();
    delete Sample;
  }
  // What is still listed here belongs to the dialog alone: fonts that were replaced by a later
  // choice, or all chosen fonts after Cancel. ProcessOKActions has removed the ones the
  // environment took over.
  for (vgr::HFONT f : fonts_) vgr::ReleaseFont(f);
}

vcont::CIntegerCountBox* CPreferencesTab::Count(view::CNodeView& page, std::int32_t x, std::int32_t y,
                                               std::int32_t w, std::int32_t value, std::int32_t min,
                                               std::int32_t max, std::int32_t step) {
  // x and y are pixels, while w is in design units and is converted here. The value is forced into
  // the range first, so a stored value outside it is shown, and on OK written back, as the nearest
  // limit: a grid step of 0 becomes 1. The minimum must not exceed the maximum, as std::clamp
  // requires.
  auto* box = Make<vcont::CIntegerCountBox>();
  box->Init(vcore::TRect{x, y, DesignUnits(w), DesignUnits(kPrefCountH)}, std::clamp(value, min, max), min, max, step);
  page.Register(box);
  return box;
}

void CPreferencesTab::Build(const vcore::TRect& rect) {
  Init(rect, kPrefTabFlags);
  const vgr::TIcon icons[kPreferencePages] = {qke_bmp::piSystemOptions, qke_bmp::piWinCE,  qke_bmp::piRED,
                                              qke_bmp::piText,          qke_bmp::piData,   qke_bmp::piVisual,
                                              qke_bmp::piZoomer,        qke_bmp::piInspector, qke_bmp::piTrees};
  // The pages have to be added before Layout, since the number of rows depends on the titles and
  // icons of all of them.
  for (std::int32_t i = 0; i < kPreferencePages; ++i) {
    const char* title = kPageTitles[i] != nullptr ? kPageTitles[i] : static_cast<const char*>(qke_msg_::sInspectors);
    Pages[i].Init(vcore::TRect{0, 0, rect.w, rect.h});
    AddTab(title, icons[i], icons[i], &Pages[i]);
  }
  Layout();
  // Tabs that run on in further rows take room from the pages: the tab
  // grows by those rows, so that every page keeps its height.
  if (RowCount() > 1) NewRect(vcore::TRect{Rect.x, Rect.y, Rect.w, Rect.h + (RowCount() - 1) * TabHeight()});
  // The page area is read only now, after the tab may have grown. The builder takes the widths of
  // its headings and lines from it.
  const vcore::TRect area = PageRect();
  TPreferencesBuilder b{this, vcore::TRect{0, 0, area.w, area.h}, DesignUnits(kPrefStartY)};
  // Runs one page's build method with Y set back to the top. All pages share this builder, so
  // without the reset each would start where the one before it ended.
  auto page = [&](void (CPreferencesTab::*build)(TPreferencesBuilder&)) {
    b.Y = DesignUnits(kPrefStartY);
    (this->*build)(b);
  };
  page(&CPreferencesTab::BuildSystem);
  page(&CPreferencesTab::BuildWinCE);
  page(&CPreferencesTab::BuildFiles);
  page(&CPreferencesTab::BuildText);
  page(&CPreferencesTab::BuildHosted);
  page(&CPreferencesTab::BuildVisual);
  page(&CPreferencesTab::BuildFrame);
  page(&CPreferencesTab::BuildTrees);
  SelectTab(0);
}

void CPreferencesTab::BuildSystem(TPreferencesBuilder& b) {
  // The page constants count from one and the Pages array from zero, hence the subtraction in each
  // build method.
  view::CNodeView& p = Pages[ppSystem - 1];
  // The boxes of this page come from two separate words, the general options and the editor
  // options. ProcessOKActions has to write each box back to the word it was read from.
  const auto o = IDE.Options, e = IDE.EditorOptions;
  StopOnQuit = b.CheckBox(p, qke_msg_::sStopOnQuit, Has(o, qc::opStopOnQuit));
  DebugMessages = b.CheckBox(p, "Generovat ladicí zprávy"_cz, Has(o, qc::opDebugMessages));
  TabsUp = b.CheckBox(p, "Umístit řádek se záložkami nad pracovní plochu"_cz, Has(o, qc::opTabsUp));
  TreeOnRight = b.CheckBox(p, "Umístit stromy přístrojů napravo od vizuálního editoru"_cz, Has(o, qc::opTreeOnRight));
  b.Line(p);
  MenuAboveVisual = b.CheckBox(p, "Ve vizuálním editoru otevírat pravým tlačítkem myši menu objektu"_cz,
                               Has(e, qc::eoMenuAboveVisual));
  PreferInPlace = b.CheckBox(p, "Přednostně editovat přístroj na místě"_cz, Has(e, qc::eoPreferInPlace));
  MenuAboveTrees = b.CheckBox(p, "Ve stromech s přístroji otevírat pravým tlačítkem myši menu objektu"_cz,
                              Has(e, qc::eoMenuAboveTrees));
  b.Line(p);
  DropIntoPanel = b.CheckBox(p, "Zaregistrovat nový přístroj do panelu pod kurzorem myši"_cz, Has(e, qc::eoDropIntoPanel));
  SelectNew = b.CheckBox(p, "Vybrat nově vložený přístroj"_cz, Has(e, qc::eoSelectNew));
  OpenWithNew = b.CheckBox(p, "Otevřít inspektor nad novým vloženým přístrojem"_cz, Has(e, qc::eoOpenWithNew));
  InspectorLeftClick = b.CheckBox(p, "Vkládat označované přístroje do otevřeného inspektoru"_cz,
                                  Has(e, qc::eoInspectorLeftClick));
  b.Line(p);
  SwitchAfterStop = b.CheckBox(p, "Po zastavení přejít do grafického editoru, byla-li z něj aplikace spuštěna"_cz,
                               Has(o, qc::opSwitchAfterStop));
  ShowBubble = b.CheckBox(p, "Zobrazit nápovědu k přístroji ve stavovém řádku"_cz, Has(e, qc::eoShowBubble));
  ShowRemark = b.CheckBox(p, "Zobrazit poznámku k přístroji ve stavovém řádku"_cz, Has(e, qc::eoShowRemark));
  b.Line(p);
  // The core's flag is not kept between runs: the box starts unchecked.
  NormalizeFont = b.CheckBox(p, "Generovat normalizované fonty - Depepizace"_cz, false);
}

void CPreferencesTab::BuildWinCE(TPreferencesBuilder& b) {
  DevelopWinCE = b.CheckBox(Pages[ppWinCE - 1], qke_msg_::sWinCEMode, Has(IDE.Options, qc::opDevelopWinCE));
}

void CPreferencesTab::BuildFiles(TPreferencesBuilder& b) {
  view::CNodeView& p = Pages[ppFiles - 1];
  BakFiles = b.CheckBox(p, "Zakládat BAK soubor"_cz, Has(IDE.Options, qc::opBakFiles));
  FullPath = b.CheckBox(p, "Generovat plnou cestu", Has(IDE.Options, qc::opFullPath));
  // CheckBox moves Y past the row it makes. The old value is kept so that the count box and its
  // unit can stand beside the check box on the same row.
  const std::int32_t y = b.Y;
  AutoSave = b.CheckBox(p, "Ukládat aktivní soubor automaticky každých"_cz, IDE.Settings.Files.AutoSave);
  const std::int32_t x = AutoSave->Rect.x + AutoSave->Rect.w + DesignUnits(kPrefGap);
  // The period is stored in milliseconds and shown in whole minutes; the division drops the rest.
  // Two and a half minutes show as 2, and OK then stores exactly two. Clamping in 64 bits comes
  // before the narrowing, so a very large stored period ends at the maximum instead of wrapping
  // round.
  const std::int64_t minutes = std::int64_t(IDE.Settings.Files.SavePeriod) / kMsPerMinute;
  SaveMinutes = Count(p, x, y, 65, std::int32_t(std::clamp<std::int64_t>(minutes, kMinSaveMinutes, kMaxSaveMinutes)),
                      kMinSaveMinutes, kMaxSaveMinutes, 1);
  // The minutes can be changed only while automatic saving is checked. This sets the starting
  // state; ReceiveEvent keeps it up to date through the Receiver set next.
  SaveMinutes->SetDisable(!AutoSave->Checked());
  AutoSave->Receiver = this;
  auto* unit = Make<vcont::CStaticText>();
  unit->Init(vcore::TRect{x + SaveMinutes->Rect.w + DesignUnits(kPrefGap), y, DesignUnits(40), SaveMinutes->Rect.h},
             "[min]");
  p.Register(unit);
  // The count box may be taller than the check box, so the next row starts below whichever of the
  // two reaches further down.
  b.Y = std::max(b.Y, y + SaveMinutes->Rect.h + DesignUnits(kPrefGap));
  b.Line(p);
  // This button only informs: it is checked, disabled and not read on OK. It is made without the
  // builder, so its placing and the step of Y repeat what CheckBox does.
  UseRedirection = Make<vcont::CRadioButton>();
  UseRedirection->Init(vcore::TRect{}, "Používat aplikační soubor s přesměrováním"_cz, true);
  UseRedirection->NewRect(vcore::TRect{DesignUnits(kPrefCheckX), b.Y, UseRedirection->Rect.w, UseRedirection->Rect.h});
  UseRedirection->SetDisable(true);
  p.Register(UseRedirection);
  b.Y += UseRedirection->Rect.h + DesignUnits(kPrefGap);
  GenerateRedirection = b.CheckBox(p, "Generovat do zdrojového textu sekci \"directories\""_cz,
                                   Has(IDE.Options, qc::opGenerateRedirection));
}

void CPreferencesTab::BuildText(TPreferencesBuilder& b) {
  (void)b;
  // This page has a fixed arrangement in design units and does not use the builder's running Y.
  // The columns start at 2, 131 and 262, with the colours on the left and the sample source above
  // the two font samples.
  view::CNodeView& p = Pages[ppText - 1];
  ColorList = Make<CColorListBox>();
  ColorList->Init(DesignRect(2, 2, 125, 270));
  ColorList->CreateListBox();
  ColorList->Pane->SetItemHeight(DesignUnits(19));
  ColorList->Receiver = this;
  p.Register(ColorList);
  // Has to run before ShowSelectedColor further down, because it selects the first row when
  // nothing is selected yet. That row is a heading, so the colour sample starts without a text and
  // in the heading colour.
  FillColorList();
  ColorSample = Make<qke_view::CColorAndFontView>();
  ColorSample->Init(DesignRect(2, 276, 125, 47), 0, "", nullptr);
  ColorSample->receiver = this;
  p.Register(ColorSample);
  StandardColorsButton = Make<vcont::CButton>();
  StandardColorsButton->Init(DesignRect(2, 328, 125, 23), "Standardní barvy"_cz, kCmStandardColors);
  p.Register(StandardColorsButton);
  TextFontSample = Make<qke_view::CColorAndFontView>();
  TextFontSample->Init(DesignRect(131, 276, 127, 47), 31, "Text", Text.TextFontHandle);
  TextFontSample->receiver = this;
  MessageFontSample = Make<qke_view::CColorAndFontView>();
  MessageFontSample->Init(DesignRect(262, 276, 127, 47), 31, "Zpráva"_cz, Text.WarningFontHandle);
  MessageFontSample->receiver = this;
  p.Register(TextFontSample);
  p.Register(MessageFontSample);
  auto* textFont = Make<vcont::CButton>();
  textFont->Init(DesignRect(131, 328, 127, 23), "Standardní font"_cz, kCmStandardTextFont);
  auto* messageFont = Make<vcont::CButton>();
  messageFont->Init(DesignRect(262, 328, 127, 23), "Standardní font"_cz, kCmStandardMessageFont);
  p.Register(textFont);
  p.Register(messageFont);
  // Reads both font samples in one loop, so it can be called only after both have been made.
  UpdateFontSamples();
  ShowSelectedColor();
  // The sample source, not editable, with the cursor at its start.
  if (qk_main::PIDE != nullptr) {
    // The view is made only when the core's environment object exists. Otherwise Sample stays
    // null, the page is built without the sample source, and ShowSample returns at once.
    Sample = qk_main::CreateIDETextView(true, false);
    if (Sample != nullptr) {
      Sample->NewRect(DesignRect(131, 2, 258, 270));
      // The text goes in and the cursor is set while the view is still editable; it is locked
      // afterwards.
      Sample->InsertText(kSampleText, qke_main::DWORD(std::strlen(kSampleText)));
      Sample->SetPosition(0, 0);
      Sample->SetEditable(false);
      p.Register(Sample);
      // The identifiers are copied once, before ShowSample first hands SampleData to the view.
      // Later colour or font changes rebuild the text data but do not repeat this copy.
      CopyColoredIds(IDE.TextData.ColoredIds, SampleData.ColoredIds);
      ShowSample();
    }
  }
}

void CPreferencesTab::BuildHosted(TPreferencesBuilder& b) {
  (void)b;
  // The data inspectors' page works on the environment's data inspector;
  // the inspector's own page is the instrument inspector's.
  DataInspectorsPage = new qk_di::CDataInspectorSettings;
  DataInspectorsPage->Init(DesignRect(kPrefHostedX, kPrefHostedY, 0, 0), IDE.DataInspector);
  Pages[ppInspectors - 1].Register(DataInspectorsPage);
  InspectorPage = new qk_sdi::CInspectorSettingsNodeView;
  InspectorPage->Init(DesignRect(kPrefHostedX, kPrefHostedY, 0, 0));
  Pages[ppInspector - 1].Register(InspectorPage);
}

void CPreferencesTab::BuildVisual(TPreferencesBuilder& b) {
  view::CNodeView& p = Pages[ppVisual - 1];
  const qke_lay::TLayoutSettings& l = IDE.LayoutSettings;
  b.Heading(p, "Při označení přístroje ve vizuálním editoru"_cz);
  MarkVisibility = b.CheckBox(p, "Označit přístroj ve stromu viditelnosti"_cz, WordTest(qke_lay::vpMarkVisibility, l.PaneSelection));
  MarkTiming = b.CheckBox(p, "Označit přístroj ve stromu časování"_cz, WordTest(qke_lay::vpMarkTiming, l.PaneSelection));
  ExpandPane = b.CheckBox(p, "Rozvinout podstrom s přístrojem"_cz, WordTest(qke_lay::vpExpand, l.PaneSelection));
  b.Line(p);
  // Takes x in pixels, unlike the colour helper further down, which converts its x itself.
  auto label = [&](std::int32_t x, std::int32_t y, const char* text) {
    auto* t = Make<vcont::CStaticText>();
    t->Init(vcore::TRect{x, y, DesignUnits(kPrefScreenBoxX - kPrefCheckX - kPrefGap), DesignUnits(kPrefCountH)}, text);
    p.Register(t);
  };
  // The work area's width and height one below the other, their boxes
  // after the labels.
  label(DesignUnits(kPrefCheckX), b.Y, "Šířka pracovní plochy"_cz);
  ScreenWidth = Count(p, DesignUnits(kPrefScreenBoxX), b.Y, 65, l.ScreenWidth, 2, 16384, 1);
  b.Y += DesignUnits(kPrefCountH) + DesignUnits(kPrefGap);
  label(DesignUnits(kPrefCheckX), b.Y, "Výška pracovní plochy"_cz);
  ScreenDepth = Count(p, DesignUnits(kPrefScreenBoxX), b.Y, 65, l.ScreenDepth, 2, 16384, 1);
  b.Y += DesignUnits(kPrefCountH) + DesignUnits(kPrefGap) * 2;
  // Makes one of the three colour samples. The view's backColor is the only place where the chosen
  // colour is kept until OK; there is no working copy of the layout settings. The samples stand at
  // 3, 133 and 263 and are 126 wide, which leaves 4 units between them.
  auto colour = [&](std::int32_t x, const char* text, vgr::TColor c) {
    auto* v = Make<qke_view::CColorAndFontView>();
    v->Init(vcore::TRect{DesignUnits(x), b.Y, DesignUnits(126), DesignUnits(30)}, 31, text, vgr::DefaultFont());
    v->backColor = c;
    v->receiver = this;
    p.Register(v);
    return v;
  };
  BackgroundColor = colour(3, "Barva pozadí"_cz, l.Background);
  GridColor = colour(133, "Barva rastru", l.GridColor);
  GuideColor = colour(263, "Barva vodicí čáry"_cz, l.GuideColor);
  b.Y += DesignUnits(30) + DesignUnits(kPrefGap);
  auto* standard = Make<vcont::CButton>();
  standard->Init(vcore::TRect{DesignUnits(133), b.Y, DesignUnits(126), DesignUnits(23)}, "Standardní barvy"_cz,
                 kCmStandardLayoutColors);
  p.Register(standard);
  b.Y += DesignUnits(23) + DesignUnits(kPrefGap);
  b.Line(p);
  ShowGuides = b.CheckBox(p, "Zobrazovat vodicí čáry"_cz, WordTest(qke_lay::lfShowGuides, l.Flags));
  ShowGrid = b.CheckBox(p, "Zobrazovat rastr", WordTest(qke_lay::lfShowGrid, l.Flags));
  GridUp = b.CheckBox(p, "Zobrazovat rastr a vodicí čáry nad aplikačními objekty"_cz, WordTest(qke_lay::lfGridUp, l.Flags));
  b.Line(p);
  const std::int32_t left = DesignUnits(kPrefCheckX), right = DesignUnits(200);
  auto heading = [&](std::int32_t x, const char* text) {
    auto* t = Make<vcont::CStaticText>();
    t->Init(vcore::TRect{x, b.Y, DesignUnits(180), vgr::GetTextD(vgr::DefaultFont())}, text);
    p.Register(t);
  };
  heading(left, "Rozestup bodů rastru"_cz);
  heading(right, "Počáteční posunutí rastru"_cz);
  b.Y += vgr::GetTextD(vgr::DefaultFont()) + DesignUnits(kPrefGap);
  // Places a label with its count box but leaves Y alone, so that the step and the offset of one
  // direction can share a row. The caller moves Y on after each pair.
  auto row = [&](std::int32_t x, const char* text, std::int32_t value, std::int32_t min, std::int32_t max) {
    auto* t = Make<vcont::CStaticText>();
    t->Init(vcore::TRect{x, b.Y, DesignUnits(70), DesignUnits(kPrefCountH)}, text);
    p.Register(t);
    return Count(p, x + DesignUnits(75), b.Y, 60, value, min, max, 1);
  };
  GridStepX = row(left, "vodorovně"_cz, l.GridStepX, 1, 100);
  GridOffsetX = row(right, "vodorovně"_cz, l.GridOffsetX, 0, 100);
  b.Y += DesignUnits(kPrefCountH) + DesignUnits(kPrefGap);
  GridStepY = row(left, "svisle", l.GridStepY, 1, 100);
  GridOffsetY = row(right, "svisle", l.GridOffsetY, 0, 100);
  b.Y += DesignUnits(kPrefCountH) + DesignUnits(kPrefGap);
}

void CPreferencesTab::BuildFrame(TPreferencesBuilder& b) {
  view::CNodeView& p = Pages[ppFrame - 1];
  const qke_lay::TLayoutSettings& l = IDE.LayoutSettings;
  UseMoveBox = b.CheckBox(p, "Pohybovat vybíracím rámečkem pomocí středového bodu"_cz, WordTest(qke_lay::lfUseMoveBox, l.Flags));
  // The box says the opposite of the stored flag lfCornerOutside, so it is negated here and once
  // more in ProcessOKActions. Changing just one of the two would turn the setting over with every
  // OK.
  CornerInside = b.CheckBox(p, "Úchopové body jsou celé uvnitř vybíracího rámečku"_cz,
                            !WordTest(qke_lay::lfCornerOutside, l.Flags));
  SnapToGuides = b.CheckBox(p, "Přichytávat vybírací rámeček k vodicím čarám"_cz, WordTest(qke_lay::lfSnapToGuides, l.Flags));
  SnapToGrid = b.CheckBox(p, "Přichytávat vybírací rámeček  k rastru"_cz, WordTest(qke_lay::lfSnapToGrid, l.Flags));
  SnapInterior = b.CheckBox(p, "Během přichytávání k rastru ignorovat okna přístrojů"_cz,
                            WordTest(qke_lay::lfSnapInterior, l.Flags));
  b.Line(p);
  auto row = [&](const char* text, std::int32_t value, std::int32_t min, std::int32_t max, std::int32_t step) {
    auto* t = Make<vcont::CStaticText>();
    t->Init(vcore::TRect{DesignUnits(kPrefCheckX), b.Y, DesignUnits(kPrefFrameBoxX - kPrefCheckX - kPrefGap),
                         DesignUnits(kPrefCountH)},
            text);
    p.Register(t);
    auto* box = Count(p, DesignUnits(kPrefFrameBoxX), b.Y, 60, value, min, max, step);
    b.Y += DesignUnits(kPrefCountH) + DesignUnits(kPrefGap);
    return box;
  };
  // From a minimum of 3 with a step of 2 the box walks through the odd widths 3, 5, 7 up to 65,
  // and the line width below goes the same way from 1 to 33. A stored even value inside the range
  // is shown as it is.
  CornerWidth = row("Šířka úchopových bodů vybíracího rámečku"_cz, l.CornerWidth, 3, 65, 2);
  LineWidth = row("Šířka čar vybíracího rámečku"_cz, l.LineWidth, 1, 33, 2);
  GuideSensitivity = row("Citlivost příchytu vybíracího rámečku k vodicím čarám"_cz, l.GuideSensitivity, 5, 100, 5);
  b.Line(p);
  b.Heading(p, "Posun objektů při duplikaci"_cz);
  // The ranges follow the work area's size as the dialog opened.
  DuplicateX = row("vodorovně"_cz, l.DuplicateX, -l.ScreenWidth, l.ScreenWidth, 1);
  DuplicateY = row("svisle", l.DuplicateY, -l.ScreenDepth, l.ScreenDepth, 1);
}

void CPreferencesTab::BuildTrees(TPreferencesBuilder& b) {
  view::CNodeView& p = Pages[ppTrees - 1];
  // The two trees have separate selection words that use the same constants, so a box has to be
  // paired with the right word both here and on OK.
  const qke_tree::TTreeSettings& t = IDE.TreeSettings;
  b.Heading(p, "Při označení přístroje ve stromu viditelnosti"_cz);
  VisualMarkLayout = b.CheckBox(p, "Označit přístroj ve vizuálním editoru"_cz, WordTest(qke_tree::tsMarkLayout, t.VisualTreeSelection));
  VisualMarkTiming = b.CheckBox(p, "Označit přístroj ve stromu časování"_cz, WordTest(qke_tree::tsMarkTiming, t.VisualTreeSelection));
  VisualExpand = b.CheckBox(p, "Rozvinout podstrom s přístrojem"_cz, WordTest(qke_tree::tsExpand, t.VisualTreeSelection));
  b.Line(p);
  b.Heading(p, "Při označení přístroje ve stromu časování"_cz);
  TimingMarkLayout = b.CheckBox(p, "Označit přístroj ve vizuálním editoru"_cz, WordTest(qke_tree::tsMarkLayout, t.TimingTreeSelection));
  TimingMarkVisibility = b.CheckBox(p, "Označit přístroj ve stromu viditelnosti"_cz,
                                    WordTest(qke_tree::tsMarkVisibility, t.TimingTreeSelection));
  TimingExpand = b.CheckBox(p, "Rozvinout podstrom s přístrojem"_cz, WordTest(qke_tree::tsExpand, t.TimingTreeSelection));
  b.Line(p);
  ExpandInserted = b.CheckBox(p, "Rozvinout podstrom při vložení přístroje"_cz, WordTest(qke_tree::toExpandInserted, t.Opening));
  ExpandBuilt = b.CheckBox(p, "Rozvinout stromy po překladu do grafického editoru"_cz, WordTest(qke_tree::toExpandBuilt, t.Opening));
}

// --- The text page ----------------------------------------------------------------------------

std::int32_t CPreferencesTab::ColorField(std::int32_t entry) {
  // The lower bound also covers the negative row that the list gives when nothing is selected:
  // callers then get kNoColorField, as for a heading.
  return entry >= 0 && entry < kColorEntries ? kColorList[entry].Field : kNoColorField;
}

void CPreferencesTab::FillColorList() {
  // The rows are deleted and added anew, which loses the selection, so it is remembered and set
  // again at the end. A negative value means that there was none, and the first row is taken.
  const std::int32_t selected = ColorList->GetSel();
  ColorList->DeleteAll();
  for (std::int32_t i = 0; i < kColorEntries; ++i) {
    // The paper entry's swatch stays grey, whatever the paper colour.
    const std::int32_t field = kColorList[i].Field;
    // Packs what CColorListPane reads while painting: 0 for a heading, otherwise the mark together
    // with the colour. The mark keeps a black entry distinct from a heading.
    const std::uintptr_t swatch = field == kNoColorField        ? 0
                                  : field == qke_main::tcPaper ? kColorEntryMark | kPaperEntryColor
                                                               : kColorEntryMark | Shown(Text.Colors[field]);
    ColorList->AddString(kColorList[i].Text, nullptr, swatch);
  }
  ColorList->SetSel(selected < 0 ? 0 : selected);
  ColorList->InvalidateView();
}

void CPreferencesTab::ShowSelectedColor() {
  const std::int32_t entry = ColorList->GetSel();
  const std::int32_t field = ColorField(entry);
  // The whole text is cleared first, because the heading branch writes none and would otherwise
  // leave the invitation to change the colour standing.
  std::memset(ColorSample->sample, 0, sizeof ColorSample->sample);
  if (field == kNoColorField) {
    ColorSample->backColor = kHeadingSampleColor;
  } else {
    ColorSample->backColor = Shown(Text.Colors[field]);
    std::strncpy(ColorSample->sample, kChangeColor, qke_view::kSampleHigh);
  }
  ColorSample->InvalidateView();
}

void CPreferencesTab::UpdateFontSamples() {
  // Both samples are shown with the text colour on the paper colour, the background included, so
  // this has to run whenever either of these colours or one of the fonts changes.
  for (qke_view::CColorAndFontView* v : {TextFontSample, MessageFontSample}) {
    v->textColor = Shown(Text.Colors[qke_main::tcText]);
    v->paperColor = Shown(Text.Colors[qke_main::tcPaper]);
    v->backColor = v->paperColor;
    v->InvalidateView();
  }
  TextFontSample->font = Text.TextFontHandle;
  MessageFontSample->font = Text.WarningFontHandle;
}

void CPreferencesTab::ShowSample() {
  if (Sample == nullptr) return;
  // SampleData is built anew from the working copy in Text, so the sample source shows changes
  // before OK. The environment's own text data is left alone until then.
  qke_main::BuildTextData(Text, SampleData);
  Sample->SetTextData(&SampleData);
  static_cast<view::CView*>(Sample)->InvalidateView();
}

void CPreferencesTab::ChangeSelectedColor() {
  const std::int32_t field = ColorField(ColorList->GetSel());
  // A heading has no colour to change, so the user hears a beep and no pop-up opens.
  if (field == kNoColorField) {
    vcore::MessageBeep(kBeepOK);
    return;
  }
  std::int32_t x = ColorSample->Rect.w / 2 * 0 + DesignUnits(kColorPopUpOffset), y = DesignUnits(kColorPopUpOffset);
  ColorSample->ConvertToAbs(x, y);
  vgr::TColor color = Shown(Text.Colors[field]);
  // The pop-up changes a local copy. If it is left without OK, the settings, the list and the
  // samples all stay as they were.
  if (vcolor::DoColorBoxPopUp(x, y, color) != kCmOK) return;
  Text.Colors[field] = color & qke_main::kColorLowBytes;
  FillColorList();
  ShowSelectedColor();
  // The font samples use only these two colours; a change to the number or comment colour cannot
  // alter them.
  if (field == qke_main::tcText || field == qke_main::tcPaper) UpdateFontSamples();
  ShowSample();
  InvalidateView();
}

void CPreferencesTab::StandardColors() {
  // Resets the colours in the working copy only. The fonts keep their choice, and the
  // environment's colours change only on OK.
  qke_main::StandardTextColors(Text.Colors);
  ShowSample();
  FillColorList();
  UpdateFontSamples();
  ShowSelectedColor();
}

void CPreferencesTab::TakeFont(vgr::HFONT& slot, vgr::HFONT font) {
  // The font that was in the slot is not released here. If the dialog made it, it is already in
  // fonts_ and is released with the tab; if it came from the environment, it must live on in case
  // of Cancel.
  slot = font;
  fonts_.push_back(font);
}

void CPreferencesTab::ChooseFont(bool message) {
  vgr::HFONT& slot = message ? Text.WarningFontHandle : Text.TextFontHandle;
  vgr::HFONT chosen = nullptr;
  vgr::TColor colour = 0;
  // A null font is treated like Cancel, so the slot never receives an empty handle from this path.
  // The colour that the font dialog gives back is not used, since the text colour is chosen in the
  // list.
  if (vdlg::GetFont(this, 0, slot, Shown(Text.Colors[qke_main::tcText]), false, false, false, nullptr, chosen,
                    colour) != kCmOK ||
      chosen == nullptr)
    return;
  TakeFont(slot, chosen);
  ShowSample();
  UpdateFontSamples();
}

void CPreferencesTab::PickColor(qke_view::CColorAndFontView* sample) {
  std::int32_t x = DesignUnits(kColorPopUpOffset), y = DesignUnits(kColorPopUpOffset);
  sample->ConvertToAbs(x, y);
  // Unlike the text colours, these are read from and written to the sample itself, from which
  // ProcessOKActions takes them.
  vgr::TColor color = sample->backColor;
  if (vcolor::DoColorBoxPopUp(x, y, color) != kCmOK) return;
  sample->backColor = color;
  sample->InvalidateView();
}

void CPreferencesTab::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    // For the commands handled here, Data holds the sending view. It is only compared with the
    // known controls, and what matches nothing falls through to the tab's own handling.
    auto* sender = static_cast<view::CView*>(event->Data);
    if (event->Code == vcont::ncCheckChanged && sender == AutoSave) {
      StopEvent(event);
      SaveMinutes->SetDisable(!AutoSave->Checked());
      SaveMinutes->InvalidateView();
      return;
    }
    if (sender == ColorList && event->Code == vcont::ncSelectionMoved) {
      StopEvent(event);
      ShowSelectedColor();
      return;
    }
    // Confirming a row in the list and clicking the colour sample lead to the same change, both
    // for the selected row.
    if (sender == ColorList && event->Code == vcont::ncSelectionConfirmed) {
      StopEvent(event);
      ChangeSelectedColor();
      return;
    }
    if (event->Code == qke_view::kCmColorAndFont) {
      StopEvent(event);
      if (sender == ColorSample) ChangeSelectedColor();
      else if (sender == TextFontSample) ChooseFont(false);
      else if (sender == MessageFontSample) ChooseFont(true);
      else if (sender == BackgroundColor || sender == GridColor || sender == GuideColor)
        PickColor(static_cast<qke_view::CColorAndFontView*>(sender));
      return;
    }
    switch (event->Code) {
      case kCmStandardColors:
        StopEvent(event);
        StandardColors();
        return;
      case kCmStandardTextFont:
      case kCmStandardMessageFont: {
        StopEvent(event);
        vgr::HFONT text = nullptr, message = nullptr;
        // Both standard fonts are made even though one button needs only one of them. Both are
        // entered in fonts_, so the one that is not used is released with the tab.
        qk_tool::CreateDefaultTextFonts(text, message);
        fonts_.push_back(text);
        fonts_.push_back(message);
        if (event->Code == kCmStandardTextFont) Text.TextFontHandle = text;
        else Text.WarningFontHandle = message;
        ShowSample();
        UpdateFontSamples();
        return;
      }
      case kCmStandardLayoutColors:
        StopEvent(event);
        // Only the samples change here; the layout settings follow on OK, like colours picked by
        // hand.
        BackgroundColor->backColor = qke_lay::InitialBackground(vcore::WindowsColor[1]);
        GridColor->backColor = 0xFFFFFF;
        GuideColor->backColor = 0xFF0000;
        InvalidateView();
        return;
      default:
        break;
    }
  }
  // Events handled above have been stopped and have returned. Everything else, such as switching
  // between pages, is left to the base class.
  vtab::CTab::ReceiveEvent(event);
}

// --- The write-back ------------------------------------------------------------------------------

bool CPreferencesTab::ProcessOKActions() {
  CmainIDE& ide = IDE;
  // 1. The editor and general options of page 1.
  const std::uint32_t editorBefore = ide.EditorOptions;
  auto put = [](qke_main::DWORD& word, qke_main::DWORD bit, bool on) {
    if (on) word |= bit;
    else word &= ~bit;
  };
  put(ide.EditorOptions, qc::eoOpenWithNew, OpenWithNew->Checked());
  put(ide.EditorOptions, qc::eoSelectNew, SelectNew->Checked());
  put(ide.EditorOptions, qc::eoInspectorLeftClick, InspectorLeftClick->Checked());
  put(ide.EditorOptions, qc::eoShowBubble, ShowBubble->Checked());
  put(ide.EditorOptions, qc::eoShowRemark, ShowRemark->Checked());
  put(ide.EditorOptions, qc::eoMenuAboveVisual, MenuAboveVisual->Checked());
  put(ide.EditorOptions, qc::eoMenuAboveTrees, MenuAboveTrees->Checked());
  put(ide.EditorOptions, qc::eoPreferInPlace, PreferInPlace->Checked());
  put(ide.EditorOptions, qc::eoDropIntoPanel, DropIntoPanel->Checked());
  put(ide.Options, qc::opStopOnQuit, StopOnQuit->Checked());
  put(ide.Options, qc::opDebugMessages, DebugMessages->Checked());
  put(ide.Options, qc::opTreeOnRight, TreeOnRight->Checked());
  put(ide.Options, qc::opSwitchAfterStop, SwitchAfterStop->Checked());
  // Goes to a variable of the core and not to the option words.
  qk_main::FNormalizeFont = NormalizeFont->Checked() ? 1 : 0;
  bool relayout = ((editorBefore ^ ide.EditorOptions) & (qc::eoShowBubble | qc::eoShowRemark)) != 0;
  // 2. The tab row.
  if (TabsUp->Checked() != Has(ide.Options, qc::opTabsUp)) {
    // The test above has shown that the box and the option differ, so flipping the bit gives it
    // the state of the box. The tab row is then set up again in its present rectangle with the
    // matching flags.
    ide.Options ^= qc::opTabsUp;
    ide.Tabs.Init(ide.Tabs.Rect, (ide.Options & qc::opTabsUp) ? (vtab::tfTop | vtab::tfLeft) : vtab::tfLeft);
    relayout = true;
  }
  // Also clears the state bit when neither the status line options nor the place of the tabs has
  // changed.
  put(ide.State, qc::stLayoutChanged, relayout);
  // 3. Windows CE.
  if (DevelopWinCE->Checked() != Has(ide.Options, qc::opDevelopWinCE)) {
    put(ide.Options, qc::opDevelopWinCE, DevelopWinCE->Checked());
    ide.UpdateComponentsDependentData();
  }
  // 4. Files.
  put(ide.Options, qc::opFullPath, FullPath->Checked());
  // The compiler keeps its own flag for full paths, so the choice is passed on to it when there is
  // one.
  if (ide.Compiler != nullptr) put(ide.Compiler->Flags, qk_comp::kModeFullPaths, FullPath->Checked());
  put(ide.Options, qc::opGenerateRedirection, GenerateRedirection->Checked());
  put(ide.Options, qc::opBakFiles, BakFiles->Checked());
  // 5. Automatic saving.
  ide.Settings.Files.AutoSave = AutoSave->Checked();
  // The reverse of the conversion in BuildFiles. The conversion to the unsigned type comes before
  // the multiplication, so the product is not worked out in a signed 32-bit type.
  ide.Settings.Files.SavePeriod = qke_main::DWORD(SaveMinutes->GetValue()) * kMsPerMinute;
  // 6. The text data: the page's record replaces the environment's; the
  // fonts it replaces are given back.
  qke_main::TTextSettings& t = ide.Settings.Text;
  std::copy(std::begin(Text.Colors), std::end(Text.Colors), std::begin(t.Colors));
  for (auto [mine, theirs] : {std::pair<vgr::HFONT*, vgr::HFONT*>{&Text.TextFontHandle, &t.TextFontHandle},
                              {&Text.WarningFontHandle, &t.WarningFontHandle}}) {
    // Equal handles mean that the font was not changed. Without this test the font would be
    // released and then kept in use.
    if (*mine == *theirs) continue;
    if (*theirs != nullptr) vgr::ReleaseFont(*theirs);
    *theirs = *mine;
    // The font now belongs to the environment. If it stayed in the list, the destructor would
    // release it as soon as the dialog closes.
    fonts_.erase(std::remove(fonts_.begin(), fonts_.end(), *mine), fonts_.end());
  }
  // Has to follow the exchange of the colours and fonts, as it builds the environment's text data
  // from them.
  qke_main::BuildTextData(t, ide.TextData);
  // 7. The hosted pages.
  if (DataInspectorsPage != nullptr) DataInspectorsPage->SaveSettings();
  if (InspectorPage != nullptr) InspectorPage->SaveSettings();
  // 8. The layout editor, its selection frame and the trees.
  qke_lay::TLayoutSettings& l = ide.LayoutSettings;
  Put(l.PaneSelection, qke_lay::vpMarkVisibility, MarkVisibility->Checked());
  Put(l.PaneSelection, qke_lay::vpMarkTiming, MarkTiming->Checked());
  Put(l.PaneSelection, qke_lay::vpExpand, ExpandPane->Checked());
  Put(l.Flags, qke_lay::lfShowGuides, ShowGuides->Checked());
  Put(l.Flags, qke_lay::lfShowGrid, ShowGrid->Checked());
  Put(l.Flags, qke_lay::lfGridUp, GridUp->Checked());
  l.ScreenWidth = ScreenWidth->GetValue();
  l.ScreenDepth = ScreenDepth->GetValue();
  l.Background = BackgroundColor->backColor;
  l.GridColor = GridColor->backColor;
  l.GuideColor = GuideColor->backColor;
  l.GridOffsetX = GridOffsetX->GetValue();
  l.GridOffsetY = GridOffsetY->GetValue();
  // The grid steps are stored before the snapping flag on purpose: steps of 1 and 1 uncheck
  // SnapToGrid, and the Put for lfSnapToGrid below then reads the box in that state. With 1 and 8
  // the box is left as the user set it.
  l.GridStepX = GridStepX->GetValue();
  l.GridStepY = GridStepY->GetValue();
  // Snapping to a grid of single pixels means nothing.
  if (l.GridStepX == 1 && l.GridStepY == 1) SnapToGrid->SetChecked(false);
  Put(l.Flags, qke_lay::lfUseMoveBox, UseMoveBox->Checked());
  Put(l.Flags, qke_lay::lfCornerOutside, !CornerInside->Checked());
  Put(l.Flags, qke_lay::lfSnapToGuides, SnapToGuides->Checked());
  Put(l.Flags, qke_lay::lfSnapToGrid, SnapToGrid->Checked());
  Put(l.Flags, qke_lay::lfSnapInterior, SnapInterior->Checked());
  l.CornerWidth = CornerWidth->GetValue();
  l.LineWidth = LineWidth->GetValue();
  l.GuideSensitivity = GuideSensitivity->GetValue();
  l.DuplicateX = DuplicateX->GetValue();
  l.DuplicateY = DuplicateY->GetValue();
  qke_tree::TTreeSettings& tr = ide.TreeSettings;
  Put(tr.VisualTreeSelection, qke_tree::tsMarkLayout, VisualMarkLayout->Checked());
  // tsHideCovering has no box of its own. In both trees it follows the box for marking the
  // instrument in the visual editor.
  Put(tr.VisualTreeSelection, qke_tree::tsHideCovering, VisualMarkLayout->Checked());
  Put(tr.VisualTreeSelection, qke_tree::tsMarkTiming, VisualMarkTiming->Checked());
  Put(tr.VisualTreeSelection, qke_tree::tsExpand, VisualExpand->Checked());
  Put(tr.TimingTreeSelection, qke_tree::tsMarkLayout, TimingMarkLayout->Checked());
  Put(tr.TimingTreeSelection, qke_tree::tsHideCovering, TimingMarkLayout->Checked());
  Put(tr.TimingTreeSelection, qke_tree::tsMarkVisibility, TimingMarkVisibility->Checked());
  Put(tr.TimingTreeSelection, qke_tree::tsExpand, TimingExpand->Checked());
  Put(tr.Opening, qke_tree::toExpandInserted, ExpandInserted->Checked());
  Put(tr.Opening, qke_tree::toExpandBuilt, ExpandBuilt->Checked());
  accepted_ = true;
  return true;
}

// --- The dialog ----------------------------------------------------------------------------------

bool ShowPreferences(view::CNodeView* owner, std::int32_t firstPage) {
  // When no environment exists, or it is of another class, the dialog is not shown and the caller
  // gets the same answer as after Cancel.
  auto* ide = dynamic_cast<CmainIDE*>(qke_com::TheIDE);
  if (ide == nullptr) return false;
  std::int32_t fx = 0, fy = 0;
  vwin::CWindow frame;  // the frame heights of a dialog
  frame.Init(vcore::TRect{0, 0, 100, 100}, kPrefStyle, "");
  frame.GetFrameOffsets(fx, fy);
  frame.Done();
  const vcore::TRect design = DesignRect(kPrefTabX, kPrefTabX, kPrefTabW, kPrefTabH);
  CPreferencesTab tab(*ide);
  // The frame offset fy is added twice to the width as well as to the height. If it is 3 and one
  // design unit is one pixel, the tab becomes 404 wide and 434 high.
  tab.Build(vcore::TRect{design.x, design.y, 2 * fy + design.w, 2 * fy + design.h});
  // The caller counts pages from one. A number outside the range, such as 0, leaves the first page
  // selected, as Build has set it.
  if (firstPage >= 1 && firstPage <= kPreferencePages) tab.SelectTab(firstPage - 1);
  vtab::CTabDialogBox box;
  box.Init(vcore::TRect{0, 0, 0, 0}, kPrefStyle, qke_main::DWORD(std::strlen(qke_msg_::sPreferences)),
           qke_msg_::sPreferences, nullptr, nullptr, nullptr, nullptr, &tab, vtab::tbOKCancel, nullptr,
           qk_bmp::sicOK, qk_bmp::grsicOK, qk_bmp::sicCancel, qk_bmp::grsicCancel);
  box.SetWinIcon(static_cast<vgr::TIcon>(qk_main::DefaultIconHandle),
                 static_cast<vgr::TIcon>(qk_main::DefaultIconHandleBig));
  const std::uint32_t code = RunDialog(owner != nullptr ? owner : ide, &box);
  // The tab is a local object, not one that the box may dispose of. It is taken out of its owner
  // before box.Done, so that the box no longer has it among its children when it closes.
  if (tab.Owner != nullptr) tab.Owner->Forget(&tab);
  box.Done();
  // The settings have already been written by the tab's ProcessOKActions at this point; the result
  // only tells the caller whether the dialog ended with OK.
  return code == kCmOK;
}

}  // namespace qke_dlg
