// The inspector window: building it, its message list and navigation,
// its settings, and its commands (translating, applying, saving, closing,
// repairing the channel map).
#include "qk_pdt/config_window.h"

#include <algorithm>
#include <string>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_drv/driver.h"
#include "qk_pdt/chantable_view.h"
#include "qk_pdt/configurator.h"
#include "qk_pdt/device_search.h"
#include "qk_pdt/icons.h"
#include "qk_pdt/ide_callback.h"
#include "qk_pdt/sheet.h"
#include "qk_pdt/writer.h"
#include "rtbase/file.h"
#include "rtbase/str.h"
#include "sheetlib/sheetview.h"
#include "utilkit/regscan.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vsplit.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"

namespace qk_pdt {

namespace {

// The framework's settings path of the environment.
constexpr std::uint32_t kSettingsPathKind = 4;
// The window's style: a sizeable frame with title and system menu.
constexpr std::uint32_t kWindowStyle = vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsMinBox |
                                       vwin::wsSizeable;
constexpr std::int32_t kDefaultWidth = 700;
constexpr std::int32_t kDefaultHeight = 500;
constexpr std::int32_t kStatusTextHigh = 511;
// The key events the window looks at (pressed and repeated).
constexpr std::uint32_t kKeyEventKinds = vcore::evKeyDown | vcore::evKeyRepeat;
constexpr std::uint32_t kCommandKinds = 0x3000;
constexpr std::uint32_t kCloseBubbleKind = 0x80;
// The error and warning icons of the message list.
vgr::TIcon ErrorIcon() { return vstock::iconStop; }
vgr::TIcon WarningIcon() { return vstock::iconEMark; }

// high limits how far the text is scanned for its end, so callers can pass a buffer's highest
// index as well as the exact index of the last character.
std::string Cut(DWORD high, const char* text) { return std::string(text, rtbase::StrLength(high, text)); }

std::uint32_t Box(view::CEventHandler* owner, const char* title, const char* a, const char* b, const char* c,
                  std::uint32_t buttons, vgr::TIcon icon) {
  vstock::Init_();
  return vdlg::DoMessageBox2(owner, title, a, b, c, buttons, icon);
}

// The tools both tool boxes start with: "Použít", "Uzavřít", a space,
// "Uložit".
void AddWindowTools(vtool::CToolBox* box) {
  box->Init(vcore::TRect{0, 0, 100, 24});
  vstock::Init_();
  box->AddTool(qk_pdt_::icon1013, qk_pdt_::icon1013Gray, cmApply, "Použít"_cz);
  box->AddTool(qk_pdt_::icon1014, qk_pdt_::icon1014Gray, cmClose, "Uzavřít"_cz);
  box->AddSpace();
  box->AddTool(vstock::siconSave, vstock::siconGSave, cmSave, "Uložit"_cz);
}

}  // namespace

std::string SettingsPath(const char* section) { return vcore::GetRegistryIniPath(kSettingsPathKind) + section; }

// The stored place counts if all four numbers were read and the corner leaves at least part of the
// window on the screen; the stored size is not checked. On a 1920 by 1080 area x must be below
// 1720 and y below 980. Otherwise the default size is centred, here at 610, 290 with 700 by 500.
// With positive set, a corner at or below zero is refused too.
vcore::TRect PlaceWindow(int found, const std::int32_t (&stored)[4], std::int32_t w, std::int32_t h,
                         bool positive) {
  const bool fits = found == 4 && stored[0] < w - 200 && stored[1] < h - 100 &&
                    (!positive || (stored[0] > 0 && stored[1] > 0));
  if (fits) return vcore::TRect{stored[0], stored[1], stored[2], stored[3]};
  return vcore::TRect{(w - kDefaultWidth) / 2, (h - kDefaultHeight) / 2, kDefaultWidth, kDefaultHeight};
}

// --- Status line -------------------------------------------------------------------------------

std::int32_t CStatusLine::Height() const { return vgr::GetTextD(nullptr) + 4; }

void CStatusLine::PaintView() {
  vgr::TGContext* gc = GetPGContext(0);
  vgr::SetGContext(gc);
  vgr::ShadedFrame(0, 0, Rect.w, Rect.h, 1);
  // The text keeps 2 pixels from the frame on each side; the limits at 0 stop a very small window
  // from giving a negative width or height.
  vgr::OutTextXYWD(2, 2, std::max(0, Rect.w - 4), std::max(0, Rect.h - 4),
                   static_cast<std::uint32_t>(text.size()), text.c_str());
}

// --- Channel header ------------------------------------------------------------------------------

void CChannelHeader::PaintView() {
  vgr::SetGContext(GetPGContext(0));
  vgr::ShadedFrame(0, 0, Rect.w, Rect.h, 1);
  if (qk_pdt_::icon1010) vgr::PutIcon(5, 2, qk_pdt_::icon1010);
  const char* caption = "Definované kanály"_cz;
  vgr::OutTextXY(35, 2, TextHigh(caption), caption);
}

void CChannelHeader::NewRect(const vcore::TRect& rect) {
  view::CNodeView::NewRect(rect);
  // The scroller takes what the caption leaves free. It is still null while Init builds the
  // header, because it is created and registered afterwards.
  if (scroller)
    scroller->NewRect(vcore::TRect{0, kCaptionHeight, rect.w, std::max(0, rect.h - kCaptionHeight)});
}

// --- The translation's window -------------------------------------------------------------------

void CTranslateProgress::Init(std::int32_t x, std::int32_t y) {
  vwin::CWindow::Init(vcore::TRect{x, y, kWidth, kHeight}, vwin::wsTitle | vwin::wsFrame, "Překlad"_cz);
}

void CTranslateProgress::PaintView() {
  vwin::CWindow::PaintView();
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  const char* text = "Překládají se data..."_cz;
  // GetTextW2 takes a count of characters whereas TextHigh gives the last index, hence the + 1.
  const std::int32_t tw = vgr::GetTextW2(vgr::DefaultFont(), TextHigh(text) + 1, text);
  vgr::OutTextXY(w / 2 - tw / 2, h / 2 - vgr::GetTextD(nullptr) / 2, TextHigh(text), text);
}

// --- Building ----------------------------------------------------------------------------------

CConfigWindow::CConfigWindow() = default;

CConfigWindow::~CConfigWindow() = default;

// The menu decides for commands that have an item in it. The tool box is asked about the rest,
// such as cmInsert, which has a tool but no menu item.
bool CConfigWindow::IsCommandEnabled(std::uint32_t command) const {
  if (menuBar && menuBar->FindItem(command)) return menuBar->IsEnabled(command);
  return toolBox && toolBox->IsEnabled(command);
}

void CConfigWindow::EnableCommand(std::uint32_t command, bool on) {
  if (menuBar) on ? menuBar->Enable(command) : menuBar->Disable(command);
  if (toolBox) on ? toolBox->Enable(command) : toolBox->Disable(command);
}

// Tries to open the file, and on failure separates two cases. A file that exists but will not open
// is reported and given up. A missing one is created empty if the user agrees, then closed so that
// the view can open it by itself. False means the view has no file, whether by error or by the
// user's refusal.
bool CConfigWindow::OpenFile(dv_note::CTextView* view, const char* path, const char* title,
                             const char* question, const char* cannotOpen, const char* cannotCreate) {
  char error[kTextHigh + 1] = {};
  // The path goes on as the index of its last character: 9 for a path of 10 characters, and 0 for
  // an empty one instead of a wrapped -1.
  const DWORD high = rtbase::StrLength(kPathHigh, path) ? rtbase::StrLength(kPathHigh, path) - 1 : 0;
  if (view->Open(high, path, kTextHigh, error)) return true;
  const char* failed = "Chyba při otevírání souboru"_cz;
  if (rtbase::FileExists(high, path)) {
    Box(this, failed, cannotOpen, path, nullptr, vdlg::mbOK, vstock::iconStop);
    return false;
  }
  if (Box(this, title, question, path, nullptr, vdlg::mbYesNo, vstock::iconQMark) != vdlg::cmYes) return false;
  rtbase::HFILE file = rtbase::FileCreate(high, path, 0);
  if (file == rtbase::INVALID_FILE) {
    Box(this, failed, cannotCreate, path, nullptr, vdlg::mbOK, vstock::iconStop);
    return false;
  }
  rtbase::FileClose(file);
  return view->Open(high, path, kTextHigh, error);
}

// Builds the window from the outside in, then loads the two texts, the channel map and the
// definition. View-building steps test their pointer first, so a view that already exists is kept,
// while titles, files and document are handled again. A file that fails to open sets the result to
// false but does not stop the building, so the window is complete either way.
bool CConfigWindow::Init(const vcore::TRect& rect, DWORD nameHigh, const char* name, const char* pdt,
                         const char* par, const char* dmf, vpdt::CAbstractPdtIdeCallBack* cb,
                         CDriverConfigurator* conf) {
  bool ok = true;
  // 1. A driver that lists its channels itself keeps no channel map.
  if (driverLibrary) {
    qk_drv::CDriverComponentDLLHelper helper;
    char error[kTextHigh + 1] = {};
    driverEnumeratesChannels = helper.Init(kTextHigh, error, driverLibrary) && helper.AbleToEnumerateChannels(true);
  }
  // 2.
  rtbase::StrAssign(kTextHigh, driverName, nameHigh, name);
  callback = cb;
  configurator = conf;
  rtbase::StrAssign(kPathHigh, pdtPath, kPathHigh, pdt);
  rtbase::StrAssign(kPathHigh, parPath, kPathHigh, par);
  rtbase::StrAssign(kPathHigh, dmfPath, kPathHigh, dmf);
  // Makes this window's document the one reachable through ConfigDocument. Done resets the pointer
  // if it still refers to this document.
  ConfigDocument = &document;
  // 3. The menu.
  if (menuBar == nullptr) {
    menuBar = new view::CMenuBar;
    auto* configuration = new view::CPopUpMenu;
    configuration->AddItem("Použít"_cz, nullptr, 0, nullptr, nullptr, cmApply);
    configuration->AddItem("Uložit"_cz, nullptr, 0, nullptr, nullptr, cmSave);
    configuration->AddItem("Uzavřít"_cz, nullptr, 0, nullptr, nullptr, cmClose);
    auto* tools = new view::CPopUpMenu;
    tools->AddItem("Vyhledat zařízení"_cz, nullptr, 0, nullptr, nullptr, cmSearchDevices);
    tools->AddItem("Opravit DMF podle konfigurace"_cz, nullptr, 0, nullptr, nullptr, cmRepairChannelMap);
    auto* help = new view::CPopUpMenu;
    help->AddItem("Popis ovladače"_cz, nullptr, 0, nullptr, nullptr, cmDriverDescription);
    menuBar->AddMenu("Konfigurace"_cz, 0, nullptr, nullptr, configuration);
    menuBar->AddMenu("Nástroje"_cz, 3, nullptr, nullptr, tools);  // Alt+T: the N is "Nápověda"'s
    menuBar->AddMenu("Nápověda"_cz, 0, nullptr, nullptr, help);
    menuBar->InitItems();
    // Device search needs a loaded driver library that exports one of the two names. The test of
    // driverLibrary stands first so that GetProcAddress is not asked with a null module, which
    // would search the program's own file.
    const bool search = driverLibrary && (w32::GetProcAddress(driverLibrary, "LoadModulesTree") ||
                                          w32::GetProcAddress(driverLibrary, "LoadModulesTreeW"));
    if (!search) menuBar->Disable(cmSearchDevices);
  }
  // 4, 17. The status line and the tool box.
  if (statusLine == nullptr) {
    statusLine = new CStatusLine;
    statusLine->Init(vcore::TRect{0, 0, 100, statusLine->Height()});
  }
  if (toolBox == nullptr) {
    toolBox = new vtool::CToolBox;
    AddWindowTools(toolBox);
    toolBox->AddSpace();
    toolBox->AddTool(qk_pdt_::icon1015, qk_pdt_::icon1015Gray, cmInsert, "Vložit"_cz);
    toolBox->AddTool(qk_pdt_::icon1016, qk_pdt_::icon1016Gray, cmAdd, "Přidat"_cz);
    toolBox->AddTool(qk_pdt_::icon1017, qk_pdt_::icon1017Gray, cmRemove, "Odstranit"_cz);
    // The row tools start disabled, since no row is selected yet. UpdateEditCommands later
    // switches inserting and removing to suit the selection and keeps cmAdd disabled.
    toolBox->Disable(cmInsert);
    toolBox->Disable(cmAdd);
    toolBox->Disable(cmRemove);
  }
  // 5.
  std::string title = "Inspektor ovladače "_cz;
  title += driverName;
  vwin::CWindow::Init(rect, kWindowStyle, title.c_str(), menuBar, toolBox, nullptr, statusLine);
  const vcore::TRect client = InteriorRect();
  // 6, 7, 8.
  if (splitter == nullptr) {
    splitter = new vsplit::CSplitterPane;
    splitter->Init(vcore::TRect{client.x, client.y, client.w, client.h}, vsplit::smStacked);
    // The tabs get the whole height while the message list is hidden; ShowMessages moves the bar
    // once there are messages.
    splitter->Ratio = 1.0;
    Register(splitter);
  }
  if (messageList == nullptr) {
    messageList = new vcont::CListBox;
    messageList->Init(vcore::TRect{0, 0, kDefaultWidth, 95});
    messageList->Receiver = this;
  }
  if (tabs == nullptr) {
    tabs = new vtab::CTab;
    tabs->Init(vcore::TRect{0, 0, client.w, client.h}, vtab::tfLeft);
    tabs->AddTab("Parametry"_cz, qk_pdt_::icon1002, qk_pdt_::icon1002Gray);
    tabs->AddTab("Textový editor"_cz, qk_pdt_::icon1001, nullptr);
    // The tab control counts from 0 and the window's tab constants from 1. The answer decides
    // whether the change takes place, so translating and applying happen here, before the new tab
    // is shown.
    tabs->CanChange = [this](std::int32_t, std::int32_t wanted) {
      return CheckTabChange(static_cast<DWORD>(wanted) + 1);
    };
  }
  // The text tab comes first because the PAR file is loaded into its editor; the sheet has no
  // content until Translate has read that text.
  tabs->SelectTab(kTextTab - 1);
  // 9.
  splitter->SetViews(tabs, messageList);
  messageList->Hide();
  const vcore::TRect page = tabs->PageRect();
  // 10. Tab 1: the sheet above the channel table.
  if (pageSplitter == nullptr) {
    pageSplitter = new vsplit::CSplitterPane;
    pageSplitter->Init(page, vsplit::smStacked);
    pageSplitter->Ratio = 2.0 / 3.0;
    pageSplitter->FrameSize = 1;
    tabs->RegisterToTabIndex(kSheetTab - 1, pageSplitter);
    sheetlib::Init_();
    sheet = new CParSheetView;
    sheet->Init(vcore::TRect{0, 0, page.w, page.h / 2}, &document);
    sheetScroller = new sheetlib::CSheetScroller;
    sheetScroller->Init(vcore::TRect{0, 0, page.w, page.h / 2}, sheet);
    channelTable = new CChannelTableView;
    // The qualified call sets up the base sheet view with its rectangle. The table's own Init,
    // with different parameters, then ties it to the document and its channels.
    channelTable->sheetlib::CSheetView::Init(vcore::TRect{0, 0, page.w, page.h / 3});
    channelTable->Init(vcore::TRect{0, 0, page.w, page.h / 3}, &document, &document.channels);
    channelHeader = new CChannelHeader;
    channelHeader->Init(vcore::TRect{0, 0, page.w, page.h / 3});
    channelScroller = new sheetlib::CSheetScroller;
    channelScroller->Init(vcore::TRect{0, CChannelHeader::kCaptionHeight, page.w,
                                       std::max(0, page.h / 3 - CChannelHeader::kCaptionHeight)},
                          channelTable);
    channelHeader->Register(channelScroller);
    channelHeader->scroller = channelScroller;
    pageSplitter->SetViews(sheetScroller, channelHeader);
  }
  // 11. Tab 2: the PAR text.
  if (parView == nullptr) {
    parView = new dv_note::CTextView;
    parView->Init(page);
    parContainer = new vdata::CDataContainer;
    parContainer->Init(page, parView);
    tabs->RegisterToTabIndex(kTextTab - 1, parContainer);
  }
  // A failure is noted and the building goes on; at the end it keeps the environment from being
  // told of an updated configuration.
  if (!OpenFile(parView, parPath, "Parametrický soubor"_cz, "Vytvořit nový parametrický soubor?"_cz,
                "Nelze otevřít parametrický soubor ovladače."_cz, "Nelze otevřít parametrický soubor ovladače."_cz))
    ok = false;
  // 12.
  NewRect(Rect);
  // 13. The channel map's text.
  if (dmfView == nullptr) {
    dmfView = new dv_note::CTextView;
    dmfView->Init(vcore::TRect{0, 0, 100, 100});
  }
  if (!driverEnumeratesChannels &&
      !OpenFile(dmfView, dmfPath, "Mapovací soubor"_cz, "Vytvořit nový mapovací soubor?"_cz,
                "Nelze otevřít mapovací soubor ovladače."_cz, "Nelze vytvořit mapovací soubor ovladače."_cz))
    ok = false;
  // 14.
  document.channels.SetOwner(this);
  document.channels.Clear();
  if (!driverEnumeratesChannels) document.channels.ReadChannelMapView(dmfView);
  document.AttachWindow(this, sheet);
  // 15, 16.
  ReadPdt();
  // Without channels the sheet takes the whole page instead of its upper two thirds, and the
  // splitter must be laid out again for the new ratio to show.
  if (document.noChannels) pageSplitter->Ratio = 1.0, pageSplitter->Layout();
  // 18. Tab 2 is active: the text tool box.
  BuildTextToolBox();
  SetToolBox(textToolBox);
  // 19.
  if (ok && callback) callback->ConfigurationUpdated(kPathHigh, dmfPath, kPathHigh, parPath);
  return ok;
}

// Loads the definition into the document. On failure it disables the sheet tab, which cannot be
// built without a definition, and adds two errors: one with the path, one with the parser's text,
// line and position. These raise errorCount, so Translate and RepairChannelMap recognise the
// failure from the counter. Both carry kNoLine, because the place lies in the definition and not
// in the PAR text the editor shows.
bool CConfigWindow::ReadPdt() {
  char error[kTextHigh + 1] = {};
  DWORD line = 0, position = 0;
  if (document.LoadPdt(kPathHigh, pdtPath, kTextHigh, error, line, position)) return true;
  tabs->EnableTab(kSheetTab - 1, false);
  const char* reading = "Chyba při čtení definice PARu:"_cz;
  const std::string first = std::string(reading) + pdtPath;
  const std::string second = std::string(error) + " " + "řádek:"_cz + std::to_string(line) + " " + "pozice:"_cz +
                             std::to_string(position);
  AddError(TextHigh(first.c_str()), first.c_str(), 0, "", kNoLine);
  AddError(TextHigh(second.c_str()), second.c_str(), 0, "", kNoLine);
  ShowMessages();
  return false;
}

void CConfigWindow::RestoreSettings() {
  vscan::CRegScannerA settings;
  const std::string path = SettingsPath(kInspectorSettings);
  // Without a stored setting the window opens on the sheet tab. The number before a key name is
  // its length, 5 for InPar, and not its last index as elsewhere in this class.
  bool inPar = true;
  if (settings.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) {
    if (!settings.GetKeyBool(5, "InPar", inPar)) inPar = true;
    settings.Done();
  }
  if (inPar && tabs) tabs->ActivateTab(kSheetTab - 1, false);
  vscan::CRegScannerA colours;
  const std::string text = SettingsPath(kTextEditorSettings);
  if (parView && colours.Init(0, "", DWORD(text.size()), text.c_str(), w32::HKEY_CURRENT_USER)) {
    std::int32_t n = 0;
    if (colours.GetKeyInt(12, "number color", n)) parView->NumberColor = static_cast<DWORD>(n);
    if (colours.GetKeyInt(20, "system keyword color", n)) keywordColour = n;
    colours.Done();
  }
  // Runs even if no colours were stored, so the keywords are marked with whatever keywordColour
  // holds.
  ColourKeywords();
}

// Registers the document's keywords with the editor for colouring. The editor's list is emptied
// first, so calling this again after the definitions are reloaded replaces the old keywords
// instead of adding to them.
void CConfigWindow::ColourKeywords() {
  if (parView == nullptr) return;
  parView->ClearColoredIdList();
  for (vlist::CListElem* e = document.keywords.first; e; e = e->next)
    parView->AddColoredId(kTextHigh, static_cast<CTextEntry*>(e)->text, static_cast<DWORD>(keywordColour));
  static_cast<view::CView*>(parView)->InvalidateView();
}

void CConfigWindow::BuildTextToolBox() {
  if (textToolBox || parView == nullptr) return;
  textToolBox = new vtool::CToolBox;
  AddWindowTools(textToolBox);
  // The editor's own tools follow in their order and with their gaps,
  // without its new, open and save, which are the window's business here.
  parView->InitFriendToolBox();
  vtool::CToolBox* own = parView->FriendToolBox;
  if (own == nullptr) return;
  // The gaps between tools are read from their rectangles below, which are valid after the layout.
  own->Layout();
  std::int32_t previousRight = -1;
  bool first = true;
  for (view::CView* v : own->Children()) {
    auto* tool = dynamic_cast<vtool::CToolButton*>(v);
    if (tool == nullptr) continue;
    // After a tool that ends at 24, one starting at 25 follows directly, while one starting at 32
    // stands after a gap. The right edge is also updated for the tools skipped below, so the hole
    // they leave is not taken for a gap.
    const bool gap = previousRight >= 0 && tool->Rect.x > previousRight + 1;
    previousRight = tool->Rect.x + tool->Rect.w;
    const std::uint32_t c = tool->Command;
    if (c == vdata::cmFileNew || c == vdata::cmFileOpen || c == vdata::cmFileSave) continue;
    // The first tool taken over gets a space in any case, to part it from the window's own tools.
    if (gap || first) textToolBox->AddSpace();
    first = false;
    if (dynamic_cast<vtool::CToolCheckBox*>(tool))
      textToolBox->AddCheck(tool->Icon, tool->GreyIcon, c, tool->HelpText().c_str(), tool->Checked());
    else
      textToolBox->AddTool(tool->Icon, tool->GreyIcon, c, tool->HelpText().c_str());
  }
}

// Exchanges the shown tool box. The old one is taken out of the window but not destroyed, so a
// later tab change can show it again; Done ends the one that is hidden at that time. NewRect then
// fits the views into the interior left by the new box.
void CConfigWindow::SetToolBox(vtool::CToolBox* box) {
  if (box == nullptr || ToolBox == box) return;
  if (ToolBox && ToolBox->Owner == this) Forget(ToolBox);
  ToolBox = box;
  RegisterFirst(box);
  box->Show();
  box->Layout();
  NewRect(Rect);
  InvalidateView();
}

void CConfigWindow::SaveSettings() {
  const std::string path = SettingsPath(kInspectorSettings);
  // From the text tab the sheet's settings need no saving, since Apply stored them when the sheet
  // tab was left.
  if (ActiveTab() == kSheetTab && sheet) {
    const std::string sheetKey = path + "\\Sheet";
    sheet->RegistryWriteSettings(0, "", DWORD(sheetKey.size()), sheetKey.c_str(), w32::HKEY_CURRENT_USER);
  }
  vscan::CRegScannerA settings;
  if (settings.Create(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) {
    const bool maximised = WinState() == vwin::wstMaximized;
    settings.SetKeyBool(6, "WinMax", maximised);
    // A maximised window leaves the stored rectangle alone, so the last normal position and size
    // survive for the next opening.
    if (!maximised) {
      settings.SetKeyInt(4, "WinX", Rect.x);
      settings.SetKeyInt(4, "WinY", Rect.y);
      settings.SetKeyInt(4, "WinW", Rect.w);
      settings.SetKeyInt(4, "WinD", Rect.h);
    }
    settings.SetKeyBool(5, "InPar", ActiveTab() == kSheetTab);
    settings.Done();
  }
}

// Settings are saved first, while the tabs, the sheet and the window state can still be read. The
// map's editor is ended by hand because it was not registered in the window's views. The document
// ends before the base class takes down the views.
void CConfigWindow::Done() {
  SaveSettings();
  positions.clear();
  if (dmfView) {
    dmfView->Done();
    delete dmfView;
    dmfView = nullptr;
  }
  if (sheet) sheet->HideCellEditor(1);
  // The tool box not shown is the window's to end; the shown one ends
  // with the window's views.
  for (vtool::CToolBox** box : {&toolBox, &textToolBox}) {
    if (*box && ToolBox != *box) {
      (*box)->Done();
      delete *box;
      *box = nullptr;
    }
  }
  if (parView) parView->DoneFriendWinViews();
  document.Done();
  if (ConfigDocument == &document) ConfigDocument = nullptr;
  if (driverLibrary) {
    w32::FreeLibrary(driverLibrary);
    driverLibrary = nullptr;
  }
  vwin::CWindow::Done();
}

void CConfigWindow::NewRect(const vcore::TRect& rect) {
  vwin::CWindow::NewRect(rect);
  // The base class may ask for a new size before the inner views exist, so each level is tested.
  // The page size is read after the splitter has been resized, since it follows from the size of
  // the tabs.
  if (splitter == nullptr) return;
  splitter->NewRect(InteriorRect());
  if (tabs == nullptr) return;
  const vcore::TRect page = tabs->PageRect();
  if (pageSplitter) pageSplitter->NewRect(page);
  if (parContainer) parContainer->NewRect(page);
}

std::uint32_t CConfigWindow::Exec() {
  // A close that the window has not decided on runs the loop again.
  for (;;) {
    const std::uint32_t result = vwin::CWindow::Exec();
    // cmOK ends the loop at once. cmCancel ends it if closing was set by the window's own
    // commands, which happens after QueryClose agreed or after a successful "Použít".
    if (result == vdlg::cmOK || (result == vdlg::cmCancel && closing)) return result;
  }
}

void CConfigWindow::SetSelect(bool on) {
  if (sheet) sheet->CloseBubble();
  vwin::CWindow::SetSelect(on);
}

void CConfigWindow::SetVisible(bool on) {
  vwin::CWindow::SetVisible(on);
  if (on && maximiseOnShow) {
    // Cleared before the call, so that a SetVisible arising from Maximize would not maximise a
    // second time.
    maximiseOnShow = 0;
    Maximize();
  }
}

// Counts tabs from 1, so 0 means that there are no tabs yet and equals neither tab constant.
DWORD CConfigWindow::ActiveTab() const { return tabs ? static_cast<DWORD>(tabs->GetSelected()) + 1 : 0; }

// --- The message list ---------------------------------------------------------------------------

void CConfigWindow::AddLine(bool error, DWORD high, const char* text, DWORD detailHigh, const char* detail) {
  if (messageList == nullptr) return;
  std::string line = Cut(high, text) + Cut(detailHigh, detail);
  if (line.size() > kTextHigh) line.resize(kTextHigh);
  vstock::Init_();
  messageList->AddString(line.c_str(), error ? ErrorIcon() : WarningIcon());
  messageList->InvalidateView();
}

// Warnings are not counted in errorCount, so they appear in the list without making a translation
// fail.
void CConfigWindow::AddWarning(DWORD high, const char* text, DWORD detailHigh, const char* detail, DWORD line) {
  if (messageList == nullptr) return;
  AddLine(false, high, text, detailHigh, detail);
  AddMessagePosition(line, 0);
}

void CConfigWindow::AddError(DWORD high, const char* text, DWORD detailHigh, const char* detail, DWORD line) {
  if (messageList == nullptr) return;
  AddLine(true, high, text, detailHigh, detail);
  AddMessagePosition(line, 0);
  errorCount++;
}

void CConfigWindow::AddErrorAt(DWORD high, const char* text, DWORD detailHigh, const char* detail, DWORD line,
                               DWORD position) {
  if (messageList == nullptr) return;
  AddLine(true, high, text, detailHigh, detail);
  AddMessagePosition(line, position);
  errorCount++;
}

void CConfigWindow::AddMessagePosition(DWORD line, DWORD position) { positions.push_back({line, position}); }

// The list and the positions are emptied together, since they are paired by index. errorCount is
// left as it is; Translate and RepairChannelMap reset it themselves.
void CConfigWindow::ClearMessages() {
  if (messageList == nullptr) return;
  positions.clear();
  messageList->DeleteAll();
  currentIndex = 0;
}

void CConfigWindow::ShowMessages() {
  if (messageList == nullptr || splitter == nullptr) return;
  // The bar at four fifths of the height when it lies lower; at the
  // bottom while there is nothing to show.
  const std::int32_t fourFifths = splitter->Rect.h * 4 / 5;
  if (messageList->Count() > 0) {
    messageList->Show();
    if (splitter->GetSplit() < 0 || splitter->GetSplit() > fourFifths) splitter->SetSplit(fourFifths);
  } else {
    messageList->Hide();
    splitter->SetSplit(splitter->Rect.h);
  }
  splitter->Layout();
}

void CConfigWindow::MoveEditorTo(const TMessagePosition& p) {
  if (parView == nullptr || ActiveTab() != kTextTab || p.line == kNoLine || p.line == 0) return;
  parView->SetLineIndex(p.line - 1, p.position == 0 ? 0 : p.position - 1);
  parView->FitCursor();
}

void CConfigWindow::NextMessage() {
  if (positions.empty()) return;
  // currentIndex counts from 1, with 0 for no message yet. With three messages it runs 1, 2, 3 and
  // then 1 again.
  currentIndex = currentIndex >= positions.size() ? 1 : currentIndex + 1;
  if (messageList) {
    messageList->SetSel(static_cast<std::int32_t>(currentIndex) - 1);
    messageList->InvalidateView();
  }
  MoveEditorTo(positions[currentIndex - 1]);
}

void CConfigWindow::GotoChosenMessage() {
  if (messageList == nullptr) return;
  const std::int32_t chosen = messageList->GetSel() + 1;
  // With no row selected chosen is below 1. The upper limit protects the access to positions.
  if (chosen < 1 || static_cast<std::size_t>(chosen) > positions.size()) return;
  currentIndex = static_cast<DWORD>(chosen);
  MoveEditorTo(positions[currentIndex - 1]);
  // Choosing a row moves the focus into the editor, whereas stepping with F4 leaves it where it
  // is.
  if (parView && ActiveTab() == kTextTab) parView->Select();
}

// --- What the document and the sheet tell the window --------------------------------------------

void CConfigWindow::SelectChannelRow(DWORD row) {
  if (channelTable) channelTable->SelTableRow(kChannelTable, row);
}

void CConfigWindow::ChannelsChanged() {
  if (channelTable) channelTable->Refresh();
}

void CConfigWindow::UpdateEditCommands(bool insert, bool remove, bool) {
  if (toolBox == nullptr) return;
  insert ? toolBox->Enable(cmInsert) : toolBox->Disable(cmInsert);
  remove ? toolBox->Enable(cmRemove) : toolBox->Disable(cmRemove);
  toolBox->Disable(cmAdd);
}

void CConfigWindow::SetHintText(DWORD, DWORD high, const char* text) {
  if (statusLine == nullptr) return;
  statusLine->text = Cut(std::min<DWORD>(high, kStatusTextHigh), text);
  statusLine->InvalidateView();
}

void CConfigWindow::PostCommand(DWORD command, DWORD info) { MakeEvent(kCommandKind, command, 0, info); }

// --- Commands ------------------------------------------------------------------------------------

void CConfigWindow::CloseCellEditors() {
  if (sheet) sheet->HideCellEditor(0);
  if (channelTable) channelTable->HideCellEditor(0);
}

void CConfigWindow::ClearDocument() {
  // The sheet's tables go first, because the sheet displays the document that is emptied next.
  if (sheet) sheet->DeleteTable(kRootTable, 1, 1);
  document.Clear();
  document.channels.Clear();
}

bool CConfigWindow::CheckTabChange(DWORD tab) {
  // This test must stand first. When Translate switches back to the text tab after a failed
  // definition, the normal path would clear the messages just made and let Apply overwrite the PAR
  // text from an empty document.
  if (forceTabChange) return true;
  if (parView == nullptr) return false;
  CloseCellEditors();
  ClearMessages();
  if (tab == kSheetTab) return Translate();
  if (tab == kTextTab) return Apply();
  return false;
}

// Fills the document and the sheet from the PAR text; true allows the change to the sheet tab. The
// order matters: the old content is cleared, the channel map read, then the definition, and then
// the PAR text that is interpreted by it. Errors gathered on the way are judged at the end by
// errorCount.
bool CConfigWindow::Translate() {
  // 1. "Překlad" over the window while it lasts.
  CTranslateProgress* progress = nullptr;
  if (Owner) {
    progress = new CTranslateProgress;
    progress->Init(Rect.x + Rect.w / 2 - CTranslateProgress::kWidth / 2,
                   Rect.y + Rect.h / 2 - CTranslateProgress::kHeight / 2);
    Owner->RegisterFirst(progress);
    // Painted at once, because no events are handled while the translation runs.
    progress->InvalidateRectEx(vcore::TRect{0, 0, progress->Rect.w, progress->Rect.h}, view::ivNow | view::ivChildren);
  }
  statusFlags = 0;
  errorCount = 0;
  ClearDocument();
  if (!driverEnumeratesChannels) document.channels.ReadChannelMapView(dmfView);
  if (ReadPdt()) {
    document.ReadParFromText(parView);
    if (sheet) {
      sheet->Rebuild();
      sheet->settingsPending = 1;
    }
  } else {
    forceTabChange = 1;
    tabs->ActivateTab(kTextTab - 1, false);
    forceTabChange = 0;
  }
  ShowMessages();
  // 6.
  if (progress) {
    // The progress window goes before the error box opens, so it does not claim that work is still
    // going on.
    progress->Done();
    delete progress;
  }
  if (errorCount > 0) {
    Box(this, "Chyba", "", errorCount == 1 ? "Při překladu nalezena chyba!"_cz : "Při překladu nalezeny chyby!"_cz,
        nullptr, vdlg::mbOK, vstock::iconStop);
    // A partly read configuration is dropped; the PAR text in the editor stays for the user to
    // correct.
    ClearDocument();
    // The cursor goes to the first message, and as currentIndex is then 1, F4 continues with the
    // second.
    currentIndex = positions.empty() ? 0 : 1;
    if (currentIndex == 1)
      MoveEditorTo(positions[0]);
    else if (parView && ActiveTab() == kTextTab)
      parView->SetLineIndex(0, 0);
    if (parView) parView->FitCursor();
    EnableCommand(cmRepairChannelMap, true);
    return false;
  }
  SetToolBox(toolBox);
  if (channelTable) {
    channelTable->Refresh();
    channelTable->PrepareSheet();
    channelTable->SetMarkIncomplete(false);
  }
  // Repairing reads the PAR text, so the command is disabled while the sheet is the place of
  // editing. Apply enables it again.
  EnableCommand(cmRepairChannelMap, false);
  return true;
}

namespace {
bool AskIncomplete(view::CEventHandler* owner) {
  vstock::Init_();
  return vdlg::DoMessageBox(owner, "Neúplná definice kanálů"_cz,
                            "Některé kanály namají definovaný typ nebo směr."_cz,
                            "Pokud konfiguraci ovladače uložíte, nebude možné spustit aplikaci."_cz,
                            "Pokračovat v ukládání?"_cz, vdlg::mbYesNo, vdlg::miQuestion) == vdlg::cmYes;
}
}  // namespace

// The way back from the sheet: writes the document into the PAR editor and the channels into the
// map's editor. Nothing goes to disk here. Returning false keeps the sheet tab active.
bool CConfigWindow::Apply() {
  if (sheet) {
    const std::string sheetKey = SettingsPath(kInspectorSettings) + "\\Sheet";
    sheet->RegistryWriteSettings(0, "", DWORD(sheetKey.size()), sheetKey.c_str(), w32::HKEY_CURRENT_USER);
  }
  parView->Clear();
  CTextViewWriter writer;
  writer.SetView(parView);
  document.WriteSections(&writer);
  // Carries the state of the sheet over to the text, because on the text tab QueryClose takes
  // modified from the editor.
  parView->SetSaved(modified == 0);
  if (document.channels.HasIncompleteBlock()) {
    if (channelTable) {
      channelTable->SetMarkIncomplete(true);
      channelTable->SelectFirstIncomplete();
    }
    // If the user declines, the map's text has not been touched yet, and the incomplete channels
    // stay marked with the first one selected.
    if (!AskIncomplete(this)) return false;
  }
  dmfView->Clear();
  CTextViewWriter map;
  map.SetView(dmfView);
  document.channels.WriteChannelMap(&map);
  parView->SetLineIndex(0, 0);
  parView->FitCursor();
  EnableCommand(cmRepairChannelMap, true);
  SetToolBox(textToolBox);
  return true;
}

// Saves from wherever the current state is: on the sheet tab straight from the document's
// channels, on the text tab from the map's editor that Apply filled. A configuration without a
// channel map counts as saved, so Save goes on to the parameters.
bool CConfigWindow::SaveChannelMap() {
  if (document.noChannels || driverEnumeratesChannels) return true;
  char error[kTextHigh + 1] = {};
  bool saved = true;
  if (ActiveTab() == kSheetTab) {
    if (document.channels.HasIncompleteBlock() && !AskIncomplete(this)) return false;
    saved = document.channels.SaveChannelMap(kPathHigh, dmfPath, kTextHigh, error);
  } else if (ActiveTab() == kTextTab) {
    saved = dmfView->Save(kPathHigh, dmfPath, kTextHigh, error);
  }
  if (!saved)
    Box(this, "Nelze uložit"_cz, "Nelze uložit mapovací soubor."_cz, dmfPath, error, vdlg::mbOK, vstock::iconStop);
  return saved;
}

bool CConfigWindow::SaveParView() {
  char error[kTextHigh + 1] = {};
  if (parView->Save(kPathHigh, parPath, kTextHigh, error)) return true;
  Box(this, "Nelze uložit"_cz, "Nelze uložit parametrický soubor."_cz, parPath, error, vdlg::mbOK,
      vstock::iconStop);
  return false;
}

// Used from the sheet tab, where the editor's text may be older than the document, so the text is
// produced anew before it is saved.
bool CConfigWindow::SaveParameters() {
  ClearMessages();
  parView->Clear();
  CTextViewWriter writer;
  writer.SetView(parView);
  document.WriteSections(&writer);
  return SaveParView();
}

void CConfigWindow::Save(std::uint32_t command) {
  CloseCellEditors();
  modified = 0;
  bool ok = SaveChannelMap();
  if (ActiveTab() == kSheetTab) {
    // On the sheet tab a refused or failed channel map keeps the parameters from being written. On
    // the text tab SaveParView stands before the && so that it runs even if the map failed.
    if (ok) ok = SaveParameters();
  } else {
    ok = SaveParView() && ok;
  }
  // A file that was not written leaves the configuration unsaved, on
  // either tab: closing asks again, and "Použít" or "Uložit" tries again.
  if (!ok) {
    modified = 1;
    parView->SetSaved(false);
  }
  // The environment is told after the files are written, so that what it
  // reads again (the driver's channel map) is what was saved.
  if (callback) callback->ConfigurationUpdated(kPathHigh, dmfPath, kPathHigh, parPath);
  // Applying also closes the window, but not after a failed save. The close is posted instead of
  // called, so the current event is finished first.
  if (command == cmApply && ok) {
    closing = 1;
    PostCommand(cmCloseNow, 0);
  }
}

bool CConfigWindow::QueryClose() {
  // A cell still being edited goes into the configuration first; its
  // notice of the change is posted and comes after the question.
  const bool editing = (sheet && sheet->CellEditor) || (channelTable && channelTable->CellEditor);
  // Refused typed text keeps the window open. The editors are looked up beforehand, because
  // afterwards they may already be gone.
  if (!vdata::TakeTypedEdits(this)) return false;
  if (editing) modified = 1;
  if (ActiveTab() == kTextTab && parView) modified = parView->DataSaved() ? 0 : 1;
  if (!modified) return true;
  vstock::Init_();
  const std::uint32_t answer = vdlg::DoMessageBox(this, "Neuloženo"_cz, "Neuložená konfigurace ovladače"_cz,
                                                  "Uložit nyní?"_cz, nullptr, vdlg::mbYesNoCancel,
                                                  vdlg::miQuestion);
  if (answer == vdlg::cmCancel) return false;
  if (answer == vdlg::cmYes) {
    SaveChannelMap();
    if (ActiveTab() == kSheetTab)
      SaveParameters();
    else
      SaveParView();
  }
  return true;
}

void CConfigWindow::RepairChannelMap() {
  vstock::Init_();
  if (vdlg::DoMessageBox(this, "Opravit DMF podle konfigurace?"_cz,
                         "Definice kanálů v mapovacím souboru bude nastavena podle aktuální konfigurace ovladače."_cz,
                         "Všechny nadbytečné kanály budou smazány, pokud takové kanály používáte v aplikaci nebude možné ji spustit!"_cz,
                         "Chcete skutečně pokračovat?"_cz, vdlg::mbYesNo, vdlg::miQuestion) != vdlg::cmYes)
    return;
  ClearMessages();
  statusFlags = 0;
  errorCount = 0;
  ClearDocument();
  // The old channel map is deliberately not read, in contrast to Translate, so the list holds just
  // the channels that the PAR text defines and surplus ones vanish from the new map.
  if (ReadPdt()) document.ReadParFromText(parView);
  if (errorCount > 0) {
    ShowMessages();
    Box(this, "Chyba při čtení konfigurace"_cz, "Oprava mapovacího souboru nebyla dokončena."_cz,
        "V parametrech ovladače jsou chyby!"_cz, nullptr, vdlg::mbOK, vstock::iconStop);
    return;
  }
  // The new map replaces the text in the editor; the file itself is written by a later save. On
  // errors this point is not reached and the old text remains.
  dmfView->Clear();
  CTextViewWriter map;
  map.SetView(dmfView);
  document.channels.WriteChannelMap(&map);
}

// Handles F4 and the window's commands, then passes on what is left. Commands that end with
// StopEvent and return go no further, while those that end with break still reach the base class.
void CConfigWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  if ((event->Kind & kKeyEventKinds) != 0 && vcore::KeyVirtual(event->Code) == vcore::VK_F4 &&
      (event->Code & (vcore::kcShift | vcore::kcCtrl | vcore::kcAlt)) == 0) {
    NextMessage();
    StopEvent(event);
    return;
  }
  if ((event->Kind & kCommandKinds) != 0) {
    switch (event->Code) {
      case cmCloseNow:
        // A cmCloseNow that arrives without closing being set is swallowed, so the question about
        // unsaved changes cannot be bypassed.
        if (closing) {
          if (callback) callback->CloseConfigurator();
          return;
        }
        StopEvent(event);
        return;
      case cmClose: {
        const bool ok = QueryClose();
        StopEvent(event);
        if (ok) {
          closing = 1;
          PostCommand(cmCloseNow, 0);
        }
        return;
      }
      case cmDocumentModified:
        StopEvent(event);
        if (sheet) sheet->PrepareSheet();
        if (channelTable) channelTable->PrepareSheet();
        return;
      case cmTableRemoved:
        if (sheet) sheet->RemoveSubTable(event->Info);
        StopEvent(event);
        return;
      case cmCellEdited:
        // Both marks are needed: modified serves the sheet tab, and the editor's own flag is what
        // QueryClose reads on the text tab.
        modified = 1;
        if (parView) parView->SetSaved(false);
        break;
      case cmDefinitionsReloaded:
        ColourKeywords();
        break;
      case cmSave:
      case cmApply:
        Save(event->Code);
        StopEvent(event);
        return;
      case cmRemove:
        document.RemoveSelectedRow(sheet);
        StopEvent(event);
        return;
      case cmAdd:
        StopEvent(event);
        return;
      case cmDriverDescription:
        if (callback) callback->ShowDriverHelp(kTextHigh, driverName);
        break;
      case cmRepairChannelMap:
        RepairChannelMap();
        break;
      case cmSearchDevices:
        StopEvent(event);
        // The command is checked again here, since the event could arrive even though its menu
        // item is disabled.
        if (IsCommandEnabled(cmSearchDevices)) SearchDevices();
        return;
      case cmSearchFound:
      case cmSearchNotFound:
        // The search thread's end, for the progress window.
        if (CSearchProgress* progress = SearchProgress()) view::CEventHandler::Send(progress, vcore::evBroadcast, event->Code);
        StopEvent(event);
        return;
      case cmMessageChosen:
        GotoChosenMessage();
        break;
      default:
        // Commands unknown to the window go to the PAR editor while its tab is active; the
        // editor's tools in the text tool box work this way.
        if (parView && ActiveTab() == kTextTab) parView->ReceiveEvent(event);
        break;
    }
  }
  if (event->Kind == kCloseBubbleKind && sheet) sheet->CloseBubble();
  // The editor may have consumed the event above, which leaves its Kind at 0; it is then not
  // handled a second time.
  if (event->Kind != 0) vwin::CWindow::ReceiveEvent(event);
}

}  // namespace qk_pdt
