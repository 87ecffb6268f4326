// The message log window: its four lists and their log files, the
// ignore-same rule, the settings of the INI section and the registry,
// flashing on errors while minimised.
#include "qk_log/log_window.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/status.h"
#include "qk_log/output_hook.h"
#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_main/ide_text_view.h"
#include "qk_main/project.h"
#include "qk_main/project_manager.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vscroll.h"
#include "views/vstock.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/file.h"
#include "w32/module.h"
#include "w32/registry.h"

namespace qk_log {

using namespace qk::literals;

CLogWindow* PLogWindow = nullptr;

namespace {

const char* const kTitle = "Okno zpráv"_cz;
const char* const kTitleSeparator = " - ";
const char* const kClearText = "Vymazat";
// The tabs in their order; the list each shows.
struct TTabDef {
  const char* title;
  TLogList list;
};
const TTabDef kTabs[kLogListCount] = {
    {"Chybové zprávy"_cz, llError},
    {"Ladicí zprávy"_cz, llDebug},
    {"Informativní zprávy"_cz, llInformative},
    {"Systémové zprávy"_cz, llSystem},
};
// Initial log files (in the user's log folder) and those of SetOptions.
const char* const kInitialFiles[kLogListCount] = {"QK_MSG.LOG", "QK_ERR.LOG", "QK_DBG.LOG", "QK_SYS.LOG"};
const char* const kOptionFiles[kLogListCount] = {"qk_msg.log", "qk_err.log", "qk_dbg.log", "qk_sys.log"};
// The user's log folder, below the user's settings folder.
const char* const kLogFolder = "log";
const char* const kRotatedExtension = "LO$";
const char kLineEnd[] = "\r\n";
// A log file that cannot be written: the line in the file once it can be
// again (code page 1250, the count follows), and the lines of standard
// error (UTF-8) as it starts losing lines (the path and the reason
// follow) and as it takes them again (the path and the count follow).
const char* const kLostLinesLine = "Počet řádků protokolu, které nešlo zapsat do souboru: "_cz;
constexpr char kFileLosesLines[] = "Soubor protokolu nelze zapsat, jeho řádky se ztrácejí: ";
constexpr char kFileWritableAgain[] = "Soubor protokolu lze opět zapsat: ";
constexpr char kReasonSeparator[] = ": ";
constexpr char kLostCountSeparator[] = ", řádků, které nešlo zapsat: ";
// The longest reason told (characters).
constexpr DWORD kReasonHigh = 255;

// A log file's name in a line of standard error (UTF-8), as the user can
// use it.
std::string FileForStandardError(const char* path) {
  return w32::Cp1250ToUtf8(rtbase::PathForMessage(kLogPathHigh, path));
}

// The INI section and its keys.
const char* const kIniSection = "log window";
const char* const kIniRect = "rect";
const char* const kIniDisable = "disable";
const char* const kIniIgnoreSame = "ignore same message";
const char* const kIniIgnoreInterval = "ignore time interval";
const char* const kIniFileSize = "log file size";
// The registry key and its values.
const char* const kRegKey = "Log Window";
const char* const kRegRectangle = "rectangle";
const char* const kRegMaximized = "maximized";
const char* const kRegMinimized = "minimized";
const char* const kRegActiveTab = "active tab";
constexpr DWORD kRectangleBytes = 16;
// The longest tail of a log file read into its list.
constexpr DWORD kMaxLoadBytes = 4u << 20;

std::int64_t SystemLocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const std::int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return ms + std::int64_t(local.tm_gmtoff) * 1000;
}

TLogClock logClock = nullptr;

// The framework's date and time texts of a local time.
std::string TimeStamp(std::int64_t localMs) {
  const std::int64_t day = localMs >= 0 ? localMs / kMsPerDay : (localMs - kMsPerDay + 1) / kMsPerDay;
  const std::int64_t msOfDay = localMs - day * kMsPerDay;
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
  char date[64] = {};
  char time[64] = {};
  vdate::DMYtoDateString(static_cast<unsigned>(ymd.day()), static_cast<unsigned>(ymd.month()),
                         static_cast<int>(ymd.year()), sizeof date - 1, date);
  const std::int32_t seconds = static_cast<std::int32_t>(msOfDay / 1000);
  vdate::HMStoTimeString(seconds / 3600, seconds / 60 % 60, seconds % 60, sizeof time - 1, time);
  return std::string("[") + date + "  " + time + "] ";
}

// The path with the rotated generation's extension in place of its own.
std::string RotatedPath(const char* path) {
  std::string p = path;
  const std::size_t slash = p.find_last_of("\\/");
  const std::size_t dot = p.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
  return p + "." + kRotatedExtension;
}

// A log file of the user's own log folder: where logs go that no
// application's settings place, each user's apart from every other's.
std::string JoinLogFolder(const char* name) { return DefaultLogFolder() + "/" + name; }

// Accepts "x,y,w,h" (or blanks between); false unless four numbers.
bool ParseRect(const std::string& text, vcore::TRect& rect) {
  std::int32_t v[4] = {};
  const char* p = text.c_str();
  for (int i = 0; i < 4; ++i) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p) return false;
    v[i] = static_cast<std::int32_t>(n);
    p = end;
  }
  rect = vcore::TRect{v[0], v[1], v[2], v[3]};
  return true;
}

std::string RegistryPath() { return vcore::GetRegistryIniPath(0) + "\\" + kRegKey; }

void PutI32(std::uint8_t* p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}
std::int32_t GetI32(const std::uint8_t* p) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= std::uint32_t(p[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

bool ReadDword(w32::HKEY key, const char* name, DWORD& value) {
  DWORD type = 0;
  std::uint8_t data[4] = {};
  DWORD size = sizeof data;
  if (w32::RegQueryValueExA(key, name, nullptr, &type, data, &size) != w32::ERROR_SUCCESS) return false;
  if (type != w32::REG_DWORD || size != sizeof data) return false;
  value = static_cast<DWORD>(GetI32(data));
  return true;
}

void WriteDword(w32::HKEY key, const char* name, DWORD value) {
  std::uint8_t data[4];
  PutI32(data, static_cast<std::int32_t>(value));
  w32::RegSetValueExA(key, name, 0, w32::REG_DWORD, data, sizeof data);
}

char HookLetter(TLogList list) {
  switch (list) {
    case llError: return kHookError;
    case llDebug: return kHookDebug;
    case llSystem: return kHookSystem;
    default: return kHookInformative;
  }
}

// The container of a list: the error, informative and system lists drop
// the framework's events of kind 16 with bit 1 of their modifier byte. A
// list scrolls by its two bars (the view follows a dragged thumb: track
// mode) and by the mouse wheel; the bars follow the view's logical
// position, page and dimension (lines down, units of the text across).
class CLogContainer : public vdata::CDataContainer {
 public:
  bool DropsModified = true;

  ~CLogContainer() override {
    for (view::CScrollBar* bar : {&hBar_, &vBar_})
      if (bar->Owner == this) Forget(bar);
  }
  void Init(const vcore::TRect& rect, vdata::CDataView* dataView) {
    vdata::CDataContainer::Init(rect, dataView);
    SetTrackMode(true);
    for (view::CScrollBar* bar : {&hBar_, &vBar_}) {
      bar->Init(vcore::TRect{}, bar == &hBar_);
      bar->SetReceiver(this);
      Register(bar);
    }
    Layout();
  }
  void NewRect(const vcore::TRect& rect) override {
    vdata::CDataContainer::NewRect(rect);
    Layout();
  }
  void DataViewChanged() override { UpdateBars(); }
  void PaintView() override {
    // The corner between the bars.
    const std::int32_t s = vcore::ScrollBarSize;
    vgr::TGContext* saved = vgr::GetPGraphicsContext();
    vgr::TGContext face = *GetPGContext(vcont::gckRaised);
    vgr::SetGContext(&face);
    vgr::Rectangle(std::max(0, Rect.w - s), std::max(0, Rect.h - s), s, s);
    vgr::SetGContext(saved);
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event == nullptr) return;
    if (DropsModified && event->Kind == kDroppedEventKind && (event->Info & kDroppedModifierBit) != 0) return;
    if (event->Kind == vcore::evCommand && event->Code == view::ncScrolled &&
        (event->Data == &hBar_ || event->Data == &vBar_)) {
      StopEvent(event);
      if (static_cast<view::CScrollBar*>(event->Data)->Dragging() && !TrackMode) return;
      if (DataView() != nullptr) DataView()->NewLogPos(vdata::TLogCoord{hBar_.Position(), vBar_.Position()});
      return;
    }
    if (event->Kind == vcore::evMouseWheel) {
      StopEvent(event);
      const std::int32_t notches = static_cast<std::int32_t>(event->Info) / kWheelNotch;
      vBar_.DecPosition(notches * kWheelLines);
      return;
    }
    vdata::CDataContainer::ReceiveEvent(event);
  }

 private:
  static constexpr std::int32_t kWheelNotch = 120;
  static constexpr std::int32_t kWheelLines = 3;  // lines a notch of the wheel scrolls
  void Layout() {
    const std::int32_t s = vcore::ScrollBarSize;
    const vcore::TRect area{0, 0, std::max(0, Rect.w - s), std::max(0, Rect.h - s)};
    if (DataView() != nullptr) DataView()->NewRect(area);
    vBar_.NewRect(vcore::TRect{area.w, 0, s, area.h});
    hBar_.NewRect(vcore::TRect{0, area.h, area.w, s});
    UpdateBars();
  }
  void UpdateBars() {
    const vdata::CDataView* v = DataView();
    if (v == nullptr) return;
    hBar_.SetParams(v->LogPos.x, 0, std::max(0, v->LogDim.x - 1), std::max(1, v->LogSize.x), 1);
    vBar_.SetParams(v->LogPos.y, 0, std::max(0, v->LogDim.y - 1), std::max(1, v->LogSize.y), 1);
  }
  view::CScrollBar hBar_, vBar_;
};

// A list's view: read-only, its pop-up menu "Vymazat" and copy; clearing
// asks the window.
class CLogTextView : public qk_main::CIDETextView {
 public:
  CLogWindow* Window = nullptr;
  TLogList List = llInformative;
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 && event->Code == cmClearList &&
        Window != nullptr) {
      StopEvent(event);
      switch (List) {
        case llError: Window->ClearErrorList(); break;
        case llDebug: Window->ClearDebugList(); break;
        case llSystem: Window->ClearSystemList(); break;
        default: Window->ClearMessageList(); break;
      }
      return;
    }
    qk_main::CIDETextView::ReceiveEvent(event);
  }
};

// The caret to the end of the view's last line, where a line is added.
void CaretToEnd(qk_main::CIDETextView* v) {
  const DWORD lines = v->TextLength > 0 ? v->LineCount() : 0;
  v->SetLineIndex(lines > 0 ? lines - 1 : 0, 0);
  v->SetLineIndex(lines > 0 ? lines - 1 : 0, v->LineLength);
}

// The caret to the last line, at its start: the view follows it down but
// not across (it stays at across), so that the lines stay shown from where they were scrolled
// to (from their start unless the user scrolled), not from the end of a
// long last line, also when the list takes the keyboard.
void CaretToLastLine(qk_main::CIDETextView* v, std::int32_t across) {
  const DWORD lines = v->TextLength > 0 ? v->LineCount() : 0;
  v->SetLineIndex(lines > 0 ? lines - 1 : 0, 0);
  const vdata::TLogCoord now = v->vdata::CDataView::LogPos;
  if (now.x != across) v->NewLogPos(vdata::TLogCoord{across, now.y});
}

}  // namespace

std::string DefaultLogFolder() { return w32::UserSettingsFolder() + "/" + kLogFolder; }

TLogClock SetLogClock(TLogClock clock) {
  const TLogClock previous = logClock;
  logClock = clock;
  return previous;
}

std::int64_t LogNow() { return logClock != nullptr ? logClock() : SystemLocalNow(); }

DWORD TabOfList(TLogList list) {
  for (DWORD i = 0; i < kLogListCount; ++i)
    if (kTabs[i].list == list) return i + 1;
  return 0;
}

CLogWindow::CLogWindow() {
  for (DWORD i = 0; i < kLogListCount; ++i)
    rtbase::StrAssign(kLogPathHigh - 1, Lists[i].Path, kLogPathHigh,
                      JoinLogFolder(kInitialFiles[i]).c_str());
}

CLogWindow::~CLogWindow() {
  if (PLogWindow == this) PLogWindow = nullptr;
}

// --- Start and end ---------------------------------------------------------------------------------

void CLogWindow::ReadIni() {
  std::string value;
  vcore::TRect rect;
  if (vcore::IniBase.Get(kIniSection, kIniRect, value) && ParseRect(value, rect)) Rect = rect;
  Disabled = vcore::IniBase.ReadBool(kIniSection, kIniDisable, Disabled);
  IgnoreSame = vcore::IniBase.ReadBool(kIniSection, kIniIgnoreSame, IgnoreSame);
  IgnoreInterval = kDefaultIgnoreIntervalMs;
  if (vcore::IniBase.Get(kIniSection, kIniIgnoreInterval, value)) {
    char* end = nullptr;
    const double seconds = std::strtod(value.c_str(), &end);
    if (end != value.c_str() && seconds >= 0 && seconds < 4.0e6) IgnoreInterval = DWORD(seconds * 1000 + 0.5);
  }
  if (IgnoreInterval == 0) IgnoreSame = false;
  DWORD kb = kDefaultFileSizeKB;
  if (vcore::IniBase.Get(kIniSection, kIniFileSize, value)) {
    char* end = nullptr;
    const unsigned long n = std::strtoul(value.c_str(), &end, 10);
    if (end != value.c_str() && n <= 0xFFFFFFFFul / kBytesPerKB) kb = DWORD(n);
  }
  FileSize = kb * kBytesPerKB;
}

void CLogWindow::Init(const vcore::TRect& rect, DWORD history) {
  PLogWindow = this;
  History = history;
  Rect = rect;
  ReadIni();
  vwin::CWindow::Init(Rect, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsMinBox | vwin::wsSizeable,
                      kTitle);
  SetMinMaxSize(kMinWidth, kMinHeight, 0, 0);
  const vcore::TRect area = InteriorRect();
  // Tabs that do not fit run on in a further row: every title is shown
  // whole in the narrow default window.
  Tabs.Init(vcore::TRect{area.x, area.y, area.w, area.h}, vtab::tfLeft | vtab::tfTop | vtab::tfMultiRow);
  Tabs.Resize = view::rsFill;
  Register(&Tabs);
  const vcore::TRect page = Tabs.PageRect();
  for (const TTabDef& tab : kTabs) {
    TLogListState& l = Lists[tab.list];
    auto* text = new CLogTextView;
    text->Window = this;
    text->List = tab.list;
    text->Init(nullptr, false);
    text->SetEditable(false);
    if (text->Menu != nullptr) {
      text->Menu->DeallocateItems();
      text->Menu->AddItem(kClearText, nullptr, 0, vstock::siconDelete, vstock::siconGDelete, cmClearList);
      text->Menu->AddItem(vmsg_::_EditCopy, "Ctrl+C", 0, vstock::siconCopy, vstock::siconGCopy, cmCopyList);
      text->Menu->Disable(cmCopyList);
      text->Menu->InitItems();
    }
    auto* container = new CLogContainer;
    container->DropsModified = tab.list != llDebug;
    container->Init(vcore::TRect{0, 0, page.w, page.h}, text);
    container->Resize = view::rsFill;
    l.View = text;
    l.Container = container;
    Tabs.AddTab(tab.title, nullptr, nullptr, container);
  }
  Tabs.SelectTab(0);
  SetIcon(false);
  for (TLogList list : {llInformative, llError, llDebug, llSystem}) LoadList(list);
}

void CLogWindow::Load() {
  w32::HKEY key = nullptr;
  if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, RegistryPath().c_str(), 0, w32::KEY_READ, &key) !=
      w32::ERROR_SUCCESS)
    return;
  DWORD type = 0;
  std::uint8_t data[kRectangleBytes] = {};
  DWORD size = sizeof data;
  if (w32::RegQueryValueExA(key, kRegRectangle, nullptr, &type, data, &size) == w32::ERROR_SUCCESS &&
      type == w32::REG_BINARY && size == kRectangleBytes) {
    NewRect(vcore::TRect{GetI32(data), GetI32(data + 4), GetI32(data + 8), GetI32(data + 12)});
  }
  DWORD value = 0;
  if (ReadDword(key, kRegMaximized, value) && value != 0) Maximize();
  if (ReadDword(key, kRegMinimized, value) && value != 0) Minimize();
  if (ReadDword(key, kRegActiveTab, value) && value >= 1 && value <= kLogListCount)
    Tabs.SelectTab(static_cast<std::int32_t>(value) - 1);
  w32::RegCloseKey(key);
}

vcore::TRect CLogWindow::SavedRect() { return WinState() != vwin::wstNormal ? NormalRect() : Rect; }

void CLogWindow::Done() {
  StopFlashing();
  w32::HKEY key = nullptr;
  if (w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, RegistryPath().c_str(), 0, nullptr, 0, w32::KEY_ALL_ACCESS,
                           nullptr, &key, nullptr) == w32::ERROR_SUCCESS) {
    const vcore::TRect r = SavedRect();
    std::uint8_t data[kRectangleBytes];
    PutI32(data, r.x);
    PutI32(data + 4, r.y);
    PutI32(data + 8, r.w);
    PutI32(data + 12, r.h);
    w32::RegSetValueExA(key, kRegRectangle, 0, w32::REG_BINARY, data, sizeof data);
    WriteDword(key, kRegMinimized, WinState() == vwin::wstMinimized ? 1 : 0);
    WriteDword(key, kRegMaximized, WinState() == vwin::wstMaximized ? 1 : 0);
    WriteDword(key, kRegActiveTab, static_cast<DWORD>(Tabs.GetSelected() + 1));
    w32::RegCloseKey(key);
  }
  for (TLogListState& l : Lists) {
    l.LastText.clear();
    l.HasLast = false;
  }
  if (PLogWindow == this) PLogWindow = nullptr;
  if (qk_main::PLog == this) qk_main::PLog = nullptr;
  vwin::CWindow::Done();
  // The containers were ended with the window's children, and took their
  // views out: each view is ended here (its find and replace histories
  // with it).
  for (TLogListState& l : Lists) {
    delete l.Container;
    l.Container = nullptr;
    vdata::CDataView* view = l.View;
    l.View = nullptr;
    vdata::DoneDataView(view);
  }
}

// --- Events -----------------------------------------------------------------------------------------

void CLogWindow::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && event->Kind == kSaveRectEventKind && event->Code == kSaveRectEventCode) {
    const vcore::TRect r = SavedRect();
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", r.x, r.y, r.w, r.h);
    vcore::IniBase.WriteString(kIniSection, kIniRect, text);
    StopEvent(event);
    return;
  }
  if (event != nullptr && event->Kind == vcore::evTimer) {
    Flash(true);
    StopEvent(event);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

void CLogWindow::SetSelect(bool selected) {
  vwin::CWindow::SetSelect(selected);
  if (!selected) return;
  SetIcon(false);
  FlashPending = false;
  StopFlashing();
}

void CLogWindow::StateChanged(std::uint32_t flags) {
  vwin::CWindow::StateChanged(flags);
  if ((flags & vwin::scRestoredFromMin) != 0) {
    FlashPending = false;
    StopFlashing();
  }
}

void CLogWindow::StartFlashing() {
  if (flashRunning_) return;
  flashRunning_ = true;
  view::RegisterTimer(this, kFlashPeriodMs);
  Flash(true);
}

void CLogWindow::StopFlashing() {
  if (!flashRunning_) return;
  flashRunning_ = false;
  view::ForgetTimer(this);
  Flash(false);
}

void CLogWindow::SetIcon(bool red) {
  iconRed_ = red;
  if (red)
    SetWinIcon(static_cast<vgr::TIcon>(qk_main::LogWRedIconHandle),
               static_cast<vgr::TIcon>(qk_main::LogWRedIconHandleBig));
  else
    SetWinIcon(static_cast<vgr::TIcon>(qk_main::LogWBlackIconHandle),
               static_cast<vgr::TIcon>(qk_main::LogWBlackIconHandleBig));
}

// --- Settings of the application ----------------------------------------------------------------------

void CLogWindow::SetOptions(DWORD history, bool ignoreSame, DWORD ignoreInterval, DWORD fileSizeKB) {
  History = history;
  IgnoreSame = ignoreSame;
  IgnoreInterval = ignoreInterval;
  FileSize = fileSizeKB <= 0xFFFFFFFFu / kBytesPerKB ? fileSizeKB * kBytesPerKB : 0xFFFFFFFFu;
  qk_comp::CCompiler* top = nullptr;
  qk_main::CProjectManager* manager = qk_main::GetProjectManager();
  if (manager == nullptr || !manager->GetTopCompiler(top)) top = nullptr;
  for (DWORD i = 0; i < kLogListCount; ++i) {
    TLogListState& l = Lists[i];
    const char* name = kOptionFiles[i];
    char path[kLogPathHigh + 1] = {};
    if (top == nullptr ||
        !top->Redirection.Resolve(rtbase::StrLength(kLogPathHigh, name), name, kLogPathHigh - 1, path) ||
        path[0] == 0)
      rtbase::StrAssign(kLogPathHigh - 1, path, kLogPathHigh, JoinLogFolder(name).c_str());
    rtbase::StrAssign(kLogPathHigh - 1, l.Path, kLogPathHigh, path);
    l.Path[kLogPathHigh] = 0;
    CutToHistory(static_cast<TLogList>(i), History);
  }
}

// --- Lists --------------------------------------------------------------------------------------------

DWORD CLogWindow::LineCount(TLogList list) {
  qk_main::CIDETextView* v = Lists[list].View;
  if (v == nullptr || v->TextLength == 0) return 0;
  return v->LineCount();
}

std::string CLogWindow::Line(TLogList list, DWORD index) {
  qk_main::CIDETextView* v = Lists[list].View;
  if (v == nullptr || index >= LineCount(list)) return {};
  std::vector<char> buf(kMaxLineChars + 2, 0);
  if (!v->GetLine(kMaxLineChars, buf.data(), index)) return {};
  return std::string(buf.data());
}

void CLogWindow::CutToHistory(TLogList list, DWORD keep) {
  qk_main::CIDETextView* v = Lists[list].View;
  const DWORD lines = LineCount(list);
  if (v == nullptr || lines <= keep) return;
  v->SetSelectActive(false);
  v->SetLineIndex(0, 0);
  v->DeleteLines(lines - keep, true);
  if (keep == 0) v->Clear();
  CaretToLastLine(v, v->vdata::CDataView::LogPos.x);
  v->SetSaved(true);
}

void CLogWindow::LoadList(TLogList list) {
  TLogListState& l = Lists[list];
  if (l.View == nullptr) return;
  if (FileSize != 0) {
    rtbase::HFILE h = rtbase::FileOpenRead(kLogPathHigh, l.Path, 0);
    if (h != rtbase::INVALID_FILE) {
      const DWORD size = rtbase::FileSize(h);
      rtbase::FileClose(h);
      if (size != rtbase::kFileSizeFailed && size >= FileSize) Rotate(list);
    }
  }
  rtbase::HFILE h = rtbase::FileOpenRead(kLogPathHigh, l.Path, 0);
  if (h == rtbase::INVALID_FILE) return;
  const DWORD size = rtbase::FileSize(h);
  std::string text;
  if (size != rtbase::kFileSizeFailed && size > 0) {
    const DWORD take = size > kMaxLoadBytes ? kMaxLoadBytes : size;
    rtbase::FileSeek(h, size - take);
    text.resize(take);
    const DWORD got = rtbase::FileRead(h, take, text.data(), take);
    text.resize(got <= take ? got : 0);
  }
  rtbase::FileClose(h);
  // Lines end in CR LF in the file and in LF in the view.
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines += text[i];
  if (!lines.empty() && lines.back() == '\n') lines.pop_back();
  // The lines are shown from where the list was scrolled across (their
  // start when it opens), not from the end of the last one inserted.
  const std::int32_t across = l.View->vdata::CDataView::LogPos.x;
  l.View->Clear();
  if (!lines.empty()) l.View->InsertText(lines.data(), static_cast<DWORD>(lines.size()));
  CutToHistory(list, History);
  CaretToLastLine(l.View, across);
  l.View->SetSaved(true);
}

namespace {

// The log files hold what the application logs and the addresses and user
// names of refused clients: only their owner and the machine store's group
// read them. Opened at their end, made when missing (or anew, with truncate).
rtbase::HFILE OpenLogFile(const char* path, bool truncate) {
  // The user's log folder is made with the first file written into it.
  const std::string folder = DefaultLogFolder();
  if (std::strncmp(path, folder.c_str(), folder.size()) == 0 && path[folder.size()] == '/') {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  const rtbase::HFILE h = w32::CreatePrivateFileA(path, w32::GENERIC_READ | w32::GENERIC_WRITE, 0,
                                                  truncate ? w32::CREATE_ALWAYS : w32::OPEN_ALWAYS,
                                                  w32::FILE_ATTRIBUTE_NORMAL, w32::TFileReaders::kOwnerAndStoreGroup);
  if (h != rtbase::INVALID_FILE) {
    qk::LONG high = 0;
    w32::SetFilePointer(h, 0, &high, w32::FILE_END);
  }
  return h;
}

}  // namespace

void CLogWindow::Rotate(TLogList list) {
  const char* path = Lists[list].Path;
  const std::string old = RotatedPath(path);
  if (rtbase::FileExists(DWORD(old.size()), old.c_str())) rtbase::FileDelete(DWORD(old.size()), old.c_str());
  rtbase::FileRename(kLogPathHigh, path, DWORD(old.size()), old.c_str());
  rtbase::HFILE h = OpenLogFile(path, true);
  if (h != rtbase::INVALID_FILE) rtbase::FileClose(h);
}

DWORD CLogWindow::WriteToFile(TLogList list, const std::string& text) {
  // The platform's code of the failure, read before anything else runs.
  const auto failure = [] {
    const DWORD code = w32::GetLastError();
    return code != 0 ? code : static_cast<DWORD>(w32::ERROR_WRITE_FAULT);
  };
  const char* path = Lists[list].Path;
  rtbase::HFILE h = OpenLogFile(path, false);
  if (h == rtbase::INVALID_FILE) return failure();
  DWORD size = rtbase::FileSize(h);
  if (size != rtbase::kFileSizeFailed && std::uint64_t(size) + text.size() >= FileSize) {
    rtbase::FileClose(h);
    Rotate(list);
    h = OpenLogFile(path, false);
    if (h == rtbase::INVALID_FILE) return failure();
    size = rtbase::FileSize(h);
  }
  DWORD code = 0;
  if (!rtbase::FileWrite(h, DWORD(text.size()), text.data(), DWORD(text.size()))) {
    code = failure();
    // A write cut short (the disk filled up under it) leaves no piece of a
    // line behind.
    if (size != rtbase::kFileSizeFailed) {
      rtbase::FileSeek(h, size);
      rtbase::FileTruncate(h);
    }
  }
  rtbase::FileClose(h);
  return code;
}

void CLogWindow::AppendToFile(TLogList list, const std::string& line) {
  TLogListState& l = Lists[list];
  // The lines lost before this one are told in the file first.
  std::string text;
  if (l.LostLines != 0) text = TimeStamp(LogNow()) + kLostLinesLine + std::to_string(l.LostLines) + kLineEnd;
  text += line + kLineEnd;
  if (const DWORD code = WriteToFile(list, text)) {
    // Standard error hears it once, as the file starts losing lines.
    if (l.LostLines++ == 0) {
      char reason[kReasonHigh + 1] = {};
      qk_err::GetErrorMessage(code, kReasonHigh, reason);
      std::fprintf(stderr, "%s%s%s%s\n", kFileLosesLines, FileForStandardError(l.Path).c_str(), kReasonSeparator,
                   w32::Cp1250ToUtf8(reason).c_str());
    }
    return;
  }
  if (l.LostLines != 0) {
    std::fprintf(stderr, "%s%s%s%u\n", kFileWritableAgain, FileForStandardError(l.Path).c_str(), kLostCountSeparator,
                 static_cast<unsigned>(l.LostLines));
    l.LostLines = 0;
  }
}

void CLogWindow::AddLine(TLogList list, bool withTimeStamp, DWORD high, const char* text) {
  if (Disabled || History == 0) return;
  SetIcon(true);
  TLogListState& l = Lists[list];
  const std::string message = text != nullptr ? std::string(text, rtbase::StrLength(high, text)) : std::string();
  const std::int64_t now = LogNow();
  const std::int64_t day = now >= 0 ? now / kMsPerDay : (now - kMsPerDay + 1) / kMsPerDay;
  const std::int64_t timeOfDay = now - day * kMsPerDay;
  if (list != llDebug) {
    if (IgnoreSame && IgnoreInterval != 0 && l.HasLast && l.LastText == message) {
      // A repetition on a later day counts the whole days between.
      const std::int64_t elapsed = (day - l.LastDay) * kMsPerDay + timeOfDay - l.LastTimeOfDay;
      if (elapsed >= 0 && elapsed < std::int64_t(IgnoreInterval)) return;
    }
    l.LastText = message;
    l.HasLast = true;
    l.LastDay = day;
    l.LastTimeOfDay = timeOfDay;
  }
  std::string line = withTimeStamp ? TimeStamp(now) + message : message;
  if (line.size() > kMaxLineChars) line.resize(kMaxLineChars);
  // A line break inside the text would make two lines of the list.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';

  qk_main::CIDETextView* v = l.View;
  if (v != nullptr) {
    v->SetSelectActive(false);
    const DWORD before = LineCount(list);
    const bool caretAtEnd = before == 0 || v->Line + 1 >= before;
    const DWORD caretLine = v->Line;
    const DWORD caretColumn = v->Column;
    const std::int32_t across = v->vdata::CDataView::LogPos.x;
    CaretToEnd(v);
    const std::string insert = v->TextLength > 0 ? "\n" + line : line;
    v->InsertText(insert.data(), static_cast<DWORD>(insert.size()));
    // Past history + slack lines the oldest go, down to the history.
    DWORD removed = 0;
    if (before + 1 > History + kHistorySlack) {
      removed = before + 1 - History;
      v->SetLineIndex(0, 0);
      v->DeleteLines(removed, true);
    }
    if (!caretAtEnd) {
      const DWORD keep = caretLine >= removed ? caretLine - removed : 0;
      v->SetLineIndex(keep, caretColumn);
    } else {
      CaretToLastLine(v, across);
    }
    v->SetSaved(true);
  }
  CallOutputHook(HookLetter(list), line.c_str());

  if (list == llError && WinState() == vwin::wstMinimized && !flashRunning_) {
    if (FlashAllowed)
      StartFlashing();
    else
      FlashPending = true;
  }
  if (FileSize != 0) AppendToFile(list, line);
}

void CLogWindow::AddInformativeMessage(bool withTimeStamp, DWORD high, const char* text) {
  AddLine(llInformative, withTimeStamp, high, text);
}
void CLogWindow::AddErrorMessage(bool withTimeStamp, DWORD high, const char* text) {
  AddLine(llError, withTimeStamp, high, text);
}
void CLogWindow::AddDebugMessage(bool withTimeStamp, DWORD high, const char* text) {
  AddLine(llDebug, withTimeStamp, high, text);
}
void CLogWindow::AddSystemMessage(bool withTimeStamp, DWORD high, const char* text) {
  AddLine(llSystem, withTimeStamp, high, text);
}

void CLogWindow::ClearList(TLogList list) {
  TLogListState& l = Lists[list];
  l.LastText.clear();
  l.HasLast = false;
  l.LastDay = l.LastTimeOfDay = 0;
  if (l.View != nullptr) {
    l.View->Clear();
    static_cast<view::CView*>(l.View)->InvalidateView();
  }
  SetIcon(false);
  if (list == llError) {
    FlashPending = false;
    StopFlashing();
  }
}

void CLogWindow::ClearMessageList() { ClearList(llInformative); }
void CLogWindow::ClearErrorList() { ClearList(llError); }
void CLogWindow::ClearDebugList() { ClearList(llDebug); }
void CLogWindow::ClearSystemList() { ClearList(llSystem); }

void CLogWindow::DeleteFile(TLogList list) { rtbase::RedDelete(kLogPathHigh, Lists[list].Path); }

void CLogWindow::DeleteMessageFile() { DeleteFile(llInformative); }
void CLogWindow::DeleteErrorFile() { DeleteFile(llError); }
void CLogWindow::DeleteDebugFile() { DeleteFile(llDebug); }
void CLogWindow::DeleteSystemFile() { DeleteFile(llSystem); }

// --- The project manager's calls ------------------------------------------------------------------------

void CLogWindow::SetRunState(bool allowFlash, DWORD event) {
  FlashAllowed = allowFlash;
  if (allowFlash && FlashPending) StartFlashing();
  std::string title = kTitle;
  qk_main::CProjectElement* current = nullptr;
  if (event == kEventProjectStarted && qk_main::PProjectManager != nullptr)
    current = qk_main::PProjectManager->CurrentElement;
  if (current != nullptr) {
    char id[kLogPathHigh + 1] = {};
    current->GetId(kLogPathHigh - 1, id);
    title = std::string(id) + kTitleSeparator + title;
  }
  SetWinTitle(title.c_str());
  FlashPending = false;
}

void CLogWindow::AttachViewsToEnvironment() {
  qk_main::CIDE* ide = qk_main::PIDE;
  if (ide == nullptr) return;
  for (TLogListState& l : Lists) {
    if (l.View == nullptr) continue;
    l.View->Environment = ide;
    ide->RegisterTextView(l.View, false);
    l.View->SetTextData(&ide->TextData);
  }
}

void CLogWindow::AddEntry(DWORD kind, bool withTime, const char* text) {
  const DWORD high = qk_main::kLogTextHigh;
  switch (kind) {
    case qk_main::lkError: AddErrorMessage(withTime, high, text); break;
    case qk_main::lkSystem: AddSystemMessage(withTime, high, text); break;
    case qk_main::lkDebug: AddDebugMessage(withTime, high, text); break;
    default: AddInformativeMessage(withTime, high, text); break;
  }
}

void CLogWindow::ShowAfterRun() {
  Disabled = false;
  if (!IsVisible()) Show();
}

}  // namespace qk_log

namespace qk_main {

void ClearMessageList() {
  if (qk_log::PLogWindow != nullptr) qk_log::PLogWindow->ClearMessageList();
}
void ClearErrorList() {
  if (qk_log::PLogWindow != nullptr) qk_log::PLogWindow->ClearErrorList();
}
void ClearSystemList() {
  if (qk_log::PLogWindow != nullptr) qk_log::PLogWindow->ClearSystemList();
}
void ClearDebugList() {
  if (qk_log::PLogWindow != nullptr) qk_log::PLogWindow->ClearDebugList();
}
void DeleteMessageFile() {
  if (qk_log::PLogWindow != nullptr) qk_log::PLogWindow->DeleteMessageFile();
}
void DeleteErrorFile() {
  if (qk_log::PLogWindow != nullptr) qk_log::PLogWindow->DeleteErrorFile();
}
void DeleteSystemFile() {
  if (qk_log::PLogWindow != nullptr) qk_log::PLogWindow->DeleteSystemFile();
}
void DeleteDebugFile() {
  if (qk_log::PLogWindow != nullptr) qk_log::PLogWindow->DeleteDebugFile();
}

}  // namespace qk_main
