// The main window's life: construction, the set-up with its pages, the
// first editor selection, the title and the recent files, closing with its
// pending actions, the re-initialisation of the core's managers, the
// release and re-preparation of the instrument components, and Done.
#include "qke_pal/palette_settings.h"
#include "qke_pal/palette_window.h"
#include "qke_main/main_ide.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "qk/cp1250.h"
#include "dv_note/textview.h"
#include "qk_comp/compiler.h"
#include "qk_main/automaton.h"
#include "qk_main/core.h"
#include "qk_main/project.h"
#include "qk_main/project_manager.h"
#include "qk_main/services.h"
#include "qk_serv/busy.h"
#include "qk_serv/instrument_manager.h"
#include "qke_com/file_services.h"
#include "qke_com/icons.h"
#include "qke_com/inspector_host.h"
#include "qke_com/instrument_services.h"
#include "qk_di/inspector.h"
#include "qke_com/toolbox_query.h"
#include "qke_main/settings.h"
#include "qke_com/small_views.h"
#include "qke_com/texts.h"
#include "qke_dlg/align_dialog.h"
#include "qke_lay/layout_editor.h"
#include "qke_scro/work_area.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vtool.h"
#include "w32/path.h"
#include "w32/sync.h"

using namespace qk::literals;

namespace qke_main {

namespace {
// The word every error line of the message list holds, and its colour.
constexpr char kErrorWord[] = "chyba";
// The window state the settings keep in State (settings.cpp: bits 15, 14).
constexpr std::uint32_t kStateMaximized = 1u << 15;
constexpr std::uint32_t kStateMinimized = 1u << 14;
constexpr DWORD kErrorWordColor = 255;
}  // namespace

using namespace qke_com;

namespace {

int initCalls = 0;

constexpr const char* kTitle = "Quorvik Lab Design Studio"_cz;
constexpr const char* kProductRunning = "Quorvik Lab běží"_cz;
constexpr const char* kProduct = "Quorvik Lab"_cz;
constexpr const char* kInitFailed = "Chyba inicializace systému"_cz;
constexpr char kColoredIdsFile[] = "ide_keyw.ini";
// The tab parameters the set-up gives every page after the first.
constexpr std::uint32_t kTabParameterB = 0;
constexpr std::uint32_t kTabParameterC = 1;
// The framework's view mode of the pages.
constexpr std::uint32_t kPageViewMode = 12;

// The untitled name without the leading backslash of its stored text.
const char* Untitled() {
  const char* t = qke_msg_::sUntitled;
  return *t == '\\' ? t + 1 : t;
}

// The text and visual pages lie inside the page area by twice the field
// frame on every side.
vcore::TRect InnerPageRect(const vcore::TRect& client) {
  vcore::TRect inner = client;
  inner.x += 2 * vcore::HeightOfFieldFrame;
  inner.y += 2 * vcore::HeightOfFieldFrame;
  inner.w = std::max(0, inner.w - 4 * vcore::HeightOfFieldFrame);
  inner.h = std::max(0, inner.h - 4 * vcore::HeightOfFieldFrame);
  return inner;
}

// Ends and frees a view the window made, and forgets it.
template <typename T>
void EndView(T*& v) {
  if (v == nullptr) return;
  v->Done();
  delete v;
  v = nullptr;
}

}  // namespace

void Init_() {
  if (initCalls++ > 0) return;
  qke_com::Init_();
}
int InitCount() { return initCalls; }

CmainIDE::CmainIDE() {
  Tabs.Init(vcore::TRect{}, vtab::tfLeft);
}

CmainIDE::~CmainIDE() = default;

// --- Set-up ------------------------------------------------------------------------------

void CmainIDE::SetUp(const vcore::TRect& workArea, const char* commandLine) {
  // (1) Defaults.
  qk_main::PIDE = this;
  CommandLineFile[0] = '\0';
  PendingActions = 0;
  const std::string keywords = vcore::RunPath() + kColoredIdsFile;
  InitColoredIds(DWORD(keywords.size()), keywords.c_str());
  Options |= kOptionsSetUp;
  EditorOptions |= kEditorOptionsSetUp;
  State &= ~kStateSetUpClears;
  RecentFiles.assign(kRecentFilesAllocated, TRecentFile{});
  RecentFilesAdded = false;
  SetDefaultSettings(*this);

  // (2) The command line (the class table is built with the instrument
  // services).
  SetIDEBarMode(kBarModeSetUp);
  const TCommandLine line = ParseCommandLine(commandLine);
  if (line.NoSettings) Options |= opNoSettings;
  if (line.TextEditor) Options |= opTextEditor;
  if (line.FileGiven) {
    Options |= opFileGiven;
    std::strncpy(CommandLineFile, line.File.c_str(), kPathHigh);
    CommandLineFile[kPathHigh] = '\0';
  } else {
    Options &= ~opFileGiven;
  }
  RunState |= rsSetUp;

  // (3) The file services, the source and message views.
  FileServices = new CFileServices(this);
  SourceView = new CSourceTextView;
  SourceView->Init(this, true);
  MessageView = new CMessageTextView;
  MessageView->Init(this, false);
  MessageView->SetEditable(false);
  // The word of the error lines stands out in the message list.
  MessageView->AddColoredId(sizeof kErrorWord - 1, kErrorWord, kErrorWordColor);
  // The holder of generated text.
  ScratchView = dv_note::InitDataView();
  // The instrument services with the class table, and the editors'
  // tool-box query.
  InstrumentServices = new CInstrumentServices;
  InstrumentServices->SetEnvironment(this);
  InstrumentServices->BuildClassTable();
  ToolBoxQuery = new CIDEToolBoxQuery(this);

  // (4) The main menu (kind 5), the main tool box and the window's copy.
  BuildMainMenu();
  RegisterEditor(edMain, 0, MainMenu, ToolBoxQuery, nullptr);
  BuildMainToolBox();
  qke_di::TEditorControlRecord* main = nullptr;
  if (LookupEditor(edMain, 0, main)) main->toolBox = MainToolBox;
  CreateMenuBar(MainMenu, WindowMenu);

  // (5) The visual editor's status line, and the window with it as its
  // status view.
  EditorStatus = qke_com::TEditorStatus{};
  EditorStatus.Options = &EditorOptions;
  StatusLine = new qke_com::CEditorStatusView;
  StatusLine->Init(workArea, &EditorStatus);
  Init(workArea, kWindowStyle, kTitle, WindowMenu, MainToolBox, nullptr, StatusLine);

  // (6) The editor kinds. The source view's status bar (line, column,
  // mode and file) is the text editor's status view and the table's;
  // the data inspectors' stand-in keeps the same height, so the pages
  // above do not move when the page changes.
  view::CView* sourceStatus = SourceView->InitFriendStatusBar();
  auto* dummy = new qke_view::CDummyStatusView;
  dummy->Init(sourceStatus != nullptr ? sourceStatus->Rect : vcore::TRect{});
  DummyStatus = dummy;
  RegisterEditor(edWindowA, 0, nullptr, ToolBoxQuery, nullptr);
  RegisterEditor(edWindowB, 0, nullptr, ToolBoxQuery, nullptr);
  // The source view's Edit, Search and Options menus (the table's).
  RegisterEditor(edText, 0, SourceView->InitFriendMenu(), ToolBoxQuery, sourceStatus);
  RegisterEditor(edData, 0, nullptr, ToolBoxQuery, DummyStatus);
  ArrangeMenu = BuildArrangeMenu();
  RegisterEditor(edVisual, 0, ArrangeMenu, ToolBoxQuery, StatusLine);

  // (7) The three tabs.
  Tabs.NewRect(InteriorRect());
  if (Options & opTabsUp) Tabs.Init(InteriorRect(), vtab::tfTop | vtab::tfLeft);
  Register(&Tabs);
  Tabs.AddTab(qke_msg_::sTextEditor, qke_bmp::piText, qke_bmp::giText);
  Tabs.AddTab(qke_msg_::sInspectors, qke_bmp::piInspectors, qke_bmp::giInspectors);
  Tabs.AddTab(qke_msg_::sGraphicsEditor, qke_bmp::piGraphics, qke_bmp::giGraphics);
  for (std::int32_t i = 0; i < Tabs.TabCount(); ++i) {
    std::uint32_t p[3] = {};
    Tabs.GetTabParameters(i, p);
    p[1] = kTabParameterB;
    p[2] = kTabParameterC;
    Tabs.SetTabParameters(i, p);
  }
  Tabs.Receiver = this;
  InitWorkAreaTab();

  // (8) The pages.
  CreatePages(Tabs.PageRect());

  // (9) Finish.
  Disable(edVisual, 0, cmFindAgain);
  NewRect(workArea);
  Disable(edVisual, 0, cmStop);
  Disable(edMain, 0, cmInternetWizard);
  Disable(edMain, 0, cmRightsWizard);
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::DefaultIconHandle),
             static_cast<vgr::TIcon>(qk_main::DefaultIconHandleBig));
  UpdateTitle("", false);
  RunState &= ~rsSetUp;
  // The main tool box leaves the window (its entry keeps it); page 1's
  // editor takes the status view and a tool box of its own.
  Tabs.SelectTab(pgText - 1);
  ExchangeEditorViews(0, pgText);
  if (SourceView != nullptr) SourceView->Select();
  // The height reserved for tool boxes: the largest of the editors' views
  // and tool boxes.
  ToolBoxHeight = 0;
  for (std::int32_t i = 0; editors != nullptr && i <= lastIndex; ++i) {
    if (editors[i].view != nullptr) ToolBoxHeight = std::max(ToolBoxHeight, editors[i].view->Rect.h);
    if (editors[i].toolBox != nullptr) ToolBoxHeight = std::max(ToolBoxHeight, editors[i].toolBox->Rect.h);
  }
}

void CmainIDE::NewRect(const vcore::TRect& rect) {
  vwin::CWindow::NewRect(rect);
  if (WinState() == vwin::wstMinimized || Tabs.Owner != this) return;
  PlacePages();
  PaintView();
}

void CmainIDE::SetVisible(bool on) {
  vwin::CWindow::SetVisible(on);
  if (!on) return;
  if (State & kStateMaximized) {
    State &= ~kStateMaximized;
    Maximize();
  } else if (State & kStateMinimized) {
    State &= ~kStateMinimized;
    Minimize();
  }
}

void CmainIDE::CreatePages(const vcore::TRect& client) {
  // Page 2: the data inspector over the whole client area; it stays
  // empty until the first build gives it the data. The visual editor's
  // Stop is disabled once it exists (a run starts from the source; its
  // Compile shows the source first and compiles there).
  DataInspector = qk_di::MakeDataInspector(client, this, this, &Tabs);
  DataInspector->Options |= kPageViewMode;
  Tabs.RegisterToTabIndex(pgData - 1, DataInspector);
  Disable(edVisual, 0, cmStop);
  const vcore::TRect inner = InnerPageRect(client);
  // Page 1: the source over the message pane, which shows from the start.
  auto* textPage = new qke_scro::CTextWorkArea;
  textPage->Init(inner, SourceView, MessageView, this);
  textPage->Options |= kPageViewMode;
  TextPage = textPage;
  textPage->ShowSecond();
  Tabs.RegisterToTabIndex(pgText - 1, TextPage);
  // Page 3: the trees beside the layout editor (the page's view, ended
  // with the pages; it stores the layout editor in VisualEditor).
  auto* visualPage = new qke_scro::CVisualWorkArea;
  visualPage->Build(inner, this, &TreeSettings);
  FramePage_ = visualPage;
  Tabs.RegisterToTabIndex(pgVisual - 1, FramePage_);
  // The status line's count boxes talk to the layout editor.
  if (StatusLine != nullptr) StatusLine->Editor = VisualEditor;
}

void CmainIDE::PlacePages() {
  // The tab control fills what the bars leave; its pages follow.
  Tabs.NewRect(InteriorRect());
  const vcore::TRect client = Tabs.PageRect();
  if (DataInspector != nullptr) DataInspector->NewRect(client);
  const vcore::TRect inner = InnerPageRect(client);
  if (TextPage != nullptr) TextPage->NewRect(inner);
  if (FramePage_ != nullptr) FramePage_->NewRect(inner);
}

// --- Pages -------------------------------------------------------------------------------

qke_scro::CVisualWorkArea* CmainIDE::VisualPage() const { return dynamic_cast<qke_scro::CVisualWorkArea*>(FramePage_); }

qke_scro::CTextWorkArea* CmainIDE::TextWorkArea() const { return dynamic_cast<qke_scro::CTextWorkArea*>(TextPage); }

void CmainIDE::ShowMessagePane(bool shown) {
  qke_scro::CTextWorkArea* page = TextWorkArea();
  if (page == nullptr) return;
  if (shown) page->ShowSecond();
  else page->HideSecond();
}

DWORD CmainIDE::ActivePage() const {
  const std::int32_t i = Tabs.GetSelected();
  return i < 0 ? 0 : DWORD(i + 1);
}



void CmainIDE::SelectPageView() {
  // The view of the active page takes the keys (a hidden page's view
  // never does).
  view::CView* v = nullptr;
  switch (ActivePage()) {
    case pgText:
      v = SourceView;
      break;
    case pgData:
      v = DataInspector;
      break;
    case pgVisual:
      v = VisualEditor != nullptr ? VisualEditor : FramePage_;
      break;
    default:
      break;
  }
  if (v != nullptr) v->Select();
  else Tabs.Select();
}

void CmainIDE::FirstEditorSelection(DWORD page, DWORD subPage) {
  Select();
  if (Options & opStatusLine) SetIDEBarMode(kBarModeStatus);
  if (Options & opTextEditor) page = pgText;
  if (page < pgText || page > pgVisual) page = pgText;
  // The sub-page is the data the page's editor shows first.
  WorkAreaTab.StoreData(qke_scro::CWorkAreaTab::EditorOfPage(page), subPage);
  if (!Tabs.ActivateTab(std::int32_t(page - 1), true)) Tabs.ActivateTab(pgText - 1, true);
  SelectPageView();
  MakeEvent(ekPageCommand, kPageSelectedCode);
  // The file the command line named ("/F="); a missing or wrong one is
  // reported by the file services and leaves a new document.
  if ((Options & opFileGiven) && CommandLineFile[0] != '\0' && FileServices != nullptr)
    FileServices->OpenFile(ofReportFailure | ofNoCloseQuestion, this, Compiler, nullptr, CommandLineFile);
  UpdateTitle(SourceView != nullptr ? SourceView->FileName : "", true);
  UpdateRecentFilesMenu();
  Notify(ncSettingsChanged, 0);
  if (SourceView == nullptr || SourceView->FileName[0] == '\0') PostCommand(cmFileNew, 0);
  State |= stStarted;
}

// Load, Unload and QueryIDESettings: settings.cpp.

void CmainIDE::StateChanged(std::uint32_t flags) { qke_com::CcomIDE::StateChanged(flags); }

qk::BOOL CmainIDE::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) {
  if (msg == kMsgNoFrameworkAnswer) {
    result = 0;
    return 1;
  }
  return qke_com::CcomIDE::ReceiveMsg(msg, wParam, lParam, result);
}

void CmainIDE::SetSelect(bool on) {
  if (RunState & rsDestroying) return;
  const bool was = IsSelected();
  qke_com::CcomIDE::SetSelect(on);
  // The window that took the selection is the background's current one.
  if (was && !on && view::PBackground != nullptr) OtherWindowActivated(view::PBackground->Current);
}

// --- Title and recent files -----------------------------------------------------------------

void CmainIDE::UpdateTitle(const char* path, bool addToRecent) {
  const char* file = path != nullptr && *path != '\0' ? path : Untitled();
  if (path != nullptr && *path != '\0' && addToRecent && (RunState & rsStarting) == 0) AddRecentFile(path);
  const char* product = Running() ? kProductRunning : kProduct;
  const bool saved = AllSaved();
  char composed[kWindowTitleHigh + 1] = {};
  vwin::CreateTitleString2(vwin::tfNameFirst | (saved ? 0u : std::uint32_t(vwin::tfModified)), 0, product, file, kWindowTitleHigh,
                           composed);
  std::string title = composed;
  if (ProjectPath[0] != '\0') title = (std::string(ProjectPath) + " - " + title).substr(0, kWindowTitleHigh);
  if (title == WindowTitle) return;
  std::memcpy(WindowTitle, title.c_str(), title.size() + 1);
  SetWinTitle(WindowTitle);
}

void CmainIDE::OpenRecent(DWORD index) {
  // An index past the list does nothing (the list holds eight entries
  // unless it grew).
  if (index >= RecentFiles.size() || RecentFiles[index].Path[0] == '\0' || FileServices == nullptr) return;
  const TRecentFile entry = RecentFiles[index];
  if (!FileServices->CanClose()) return;
  std::error_code ec;
  if (!std::filesystem::exists(w32::MapPathA(entry.Path), ec)) {
    // A file that is gone leaves the list.
    RemoveRecentFile(index);
    UpdateRecentFilesMenu();
    vcore::MessageBeep(vcore::kSimpleBeep);
    return;
  }
  if (FileServices->OpenFile(ofReportFailure | ofNoCloseQuestion, this, Compiler, nullptr, entry.Path) == 0 &&
      SourceView != nullptr) {
    // The cursor where the entry left it.
    SourceView->SetPosition(DWORD(entry.Line), DWORD(entry.Column));
  }
}

// --- Closing -----------------------------------------------------------------------------

void CmainIDE::CloseRequest(vcore::TEvent* event) {
  if (Running()) {
    StopEvent(event);
    if (vcore::TerminateSignalized() || (Options & opStopOnQuit)) SetPending(paStopThenClose);
    else SetPending(paWarnRunning);
    return;
  }
  // The inspector must let itself be left (it closes) and the documents
  // be closed (the not-saved question); else the window stays.
  if ((InspectorHost != nullptr && !InspectorHost->CloseInspector(false)) ||
      (FileServices != nullptr && !FileServices->CanClose())) {
    StopEvent(event);
    return;
  }
  SetSaved(3, true);
  SetSaved(1, true);
  StopEvent(event);
  Close();
}

void CmainIDE::DeferredProcessing() {
  const bool nested = !view::DispatchingOnTopLevel();
  if ((RunState & rsStarting) && !nested) return;
  for (DWORD action = paStopThenClose; action <= paQueuedCommands; ++action) {
    if ((PendingActions & PendingBit(action)) == 0) continue;
    if (action == paDestroyViews && nested) continue;
    PendingActions &= ~PendingBit(action);
    switch (action) {
      case paStopThenClose:
        if (qk_main::PProjectManager != nullptr)
          qk_main::PProjectManager->StopProject(qk_main::smNormal, false, false);
        MakeEvent(kSettingsEventKind, kCloseRequestCode);
        break;
      case paClose:
        MakeEvent(kSettingsEventKind, kCloseRequestCode);
        break;
      case paWarnRunning:
        vdlg::DoMessageBox(this, qke_msg_::sWarning, qke_msg_::sAppIsRunning, qke_msg_::sYouMustStopItFirst,
                           nullptr, vdlg::mbOK, vdlg::miExclamation);
        break;
      case paDestroyViews: {
        std::vector<view::CView*> views;
        views.swap(DeferredViews);
        for (view::CView*& v : views) EndView(v);
        break;
      }
      case paQueuedCommands: {
        std::vector<std::pair<DWORD, DWORD>> queued;
        queued.swap(QueuedCommands);
        for (const auto& [command, parameter] : queued) DeliverCommand(ekPageCommand, command, parameter);
        break;
      }
      default:
        break;
    }
    return;  // the lowest pending action only, per delivery
  }
  // Views waiting for the end of a nested loop keep the registration.
  if (PendingActions == 0) view::ForgetException(this);
}

// --- Managers and components ---------------------------------------------------------------

void CmainIDE::ReinitializeManagers(bool rescanInstruments, bool rescanDrivers) {
  if (rescanInstruments) ReleaseComponents();
  else LeaveStructures();
  if (MainMenu != nullptr && WindowMenu != nullptr) {
    RebuildMenuBar(WindowMenu, MainMenu, true);
    ApplyCommandStates(WindowMenu);
  }
  Tabs.ActivateTab(Tabs.GetSelected(), true);
  PendingError.Name[0] = '\0';
  bool ok = qk_main::InitializeInstrumentManager(qk_vinst::kErrorTextHigh, PendingError.Message,
                                                 qk_vinst::kErrorTextHigh, PendingError.Name,
                                                 &qk_main::PInstrumentManager, rescanInstruments);
  if (ok)
    ok = qk_main::InitializeDriverManager(qk_vinst::kErrorTextHigh, PendingError.Message, qk_vinst::kErrorTextHigh,
                                          PendingError.Name, &qk_main::PDriverManager, rescanDrivers);
  if (!ok) {
    vdlg::DoMessageBox(this, WindowTitle, kInitFailed, PendingError.Message, PendingError.Name, vdlg::mbOK,
                       vdlg::miStop);
    vcore::ForceTerminateQK(false);
    return;
  }
  // The busy box the managers' scans may have left open.
  qk_serv::DoneBusyInfo();
  if (rescanInstruments) ComponentsPrepared();
}

void CmainIDE::ReleaseComponents() {
  // The palette window is saved and destroyed before the class table it
  // shows.
  qke_pal::CollectPaletteSettings(this, Settings.Palette);
  qke_pal::DisposePaletteWindow(this);
  State |= stPaletteRectPending;
  LeaveStructures();
  if (InstrumentServices != nullptr) InstrumentServices->FreeClassTable();
}

void CmainIDE::LeaveStructures() {
  if (GraphicalMode()) {
    SwitchEditor(pgText, true);
    return;
  }
  // Text mode: the compiled instruments (of classes a rescan may unload)
  // and the selection go.
  if (InstrumentServices != nullptr) InstrumentServices->UpdateEditCommands(nullptr, 0);
  if (Compiler != nullptr) Compiler->Clear();
}

void CmainIDE::ComponentsPrepared() {
  // The main tool box's refill comes with its area.
  if (InstrumentServices != nullptr) InstrumentServices->BuildClassTable();
  qke_pal::RecreatePaletteWindow(this, Settings.Palette);
}

void CmainIDE::ApplyRunCommandSet(bool running) {
  if (running) ApplyRunningSet();
  else ApplyStoppedSet();
}

void CmainIDE::Reserved1() {}
void CmainIDE::CloseDriverConfigurator() { CloseDriverConfiguratorAnswer(); }

// --- Done --------------------------------------------------------------------------------

void CmainIDE::Done() {
  StopAutoSaveTimer();
  Unload();
  Options &= ~opSaveSettings;
  RunState |= rsDestroying;
  Notify(6, 0);
  // The palette window, which shows the services' classes and pages.
  qke_pal::DisposePaletteWindow(this);
  // The instrument services first: cut instruments they own end while
  // their compiler still exists.
  if (InstrumentServices != nullptr) {
    InstrumentServices->Done();
    delete InstrumentServices;
    InstrumentServices = nullptr;
  }
  delete ToolBoxQuery;
  ToolBoxQuery = nullptr;
  if (Compiler != nullptr) {
    Compiler->Clear();
    delete Compiler;
    Compiler = nullptr;
  }
  if (qk_main::GetCompilerMaker() == MakeModuleCompiler) qk_main::SetCompilerMaker(PreviousCompilerMaker);
  // The align window (the palette window went before the services).
  if (qke_dlg::CAlignDialog* align = qke_dlg::OpenAlignDialog())
    view::CEventHandler::Send(align, vcore::evCommand, qke_dlg::kCmClose);
  RecentFiles.clear();
  RecentFilesAdded = false;
  State |= stPaletteRectPending;
  ExitInMain = TMenuPlace{};
  ExitInWindow = TMenuPlace{};
  PendingActions &= ~PendingBit(paDestroyViews);
  for (view::CView*& v : DeferredViews) EndView(v);
  DeferredViews.clear();
  view::ForgetException(this);
  // The pages and their views; the source view lets its status bar go
  // first (the editor table ends it below).
  if (SourceView != nullptr) SourceView->DoneFriendWinViews();
  EndView(SourceView);
  EndView(MessageView);
  if (FileServices != nullptr) {
    FileServices->Done();
    delete FileServices;
    FileServices = nullptr;
  }
  EndView(TextPage);
  EndView(DataInspector);
  VisualEditor = nullptr;
  EndView(FramePage_);
  Tabs.Done();
  if (ScratchView != nullptr) {
    auto* scratch = static_cast<vdata::CDataView*>(ScratchView);
    vdata::DoneDataView(scratch);
    ScratchView = nullptr;
  }
  DoneTextData();
  // The text fonts last: the views painted in them up to here (an
  // instrument's end may dispatch a repaint of the source view).
  TextData.FirstFont = TextData.SecondFont = nullptr;
  ReleaseSettingsFonts(*this);
  TheIDE = nullptr;
  qk_main::PIDE = nullptr;
  // The window's menu bar is the window's; the main menu, its tool box and
  // the Arrange menu belong to the editor table.
  view::CMenuBar* windowMenu = WindowMenu;
  WindowMenu = nullptr;
  MainMenu = nullptr;
  MainToolBox = nullptr;
  ArrangeMenu = nullptr;
  // The status line is the entry of kind 3's view (as the source view's
  // status bar is kind 1's and DummyStatus kind 2's).
  StatusLine = nullptr;
  DummyStatus = nullptr;
  EditorStatus = qke_com::TEditorStatus{};
  qke_com::CcomIDE::Done();
  EndView(windowMenu);
}

}  // namespace qke_main
