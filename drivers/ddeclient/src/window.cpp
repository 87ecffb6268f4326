// The DDE client driver's window: the connection's state and three bars
// (requests in flight, share of successful and of failed operations) that
// a 200 ms timer refreshes while monitoring is on, the "Monitor" button
// that loads the channel monitor library, the kernel's window commands,
// the guard that keeps users below the access level off the controls, the
// monitor's callback, and the start of the DDE server program.
#include <algorithm>
#include <cstring>
#include <string>

#include "ddeclient/driver.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "utilkit/cmdline.h"
#include "utilkit/shellopen.h"
#include "views/vcont.h"
#include "views/view.h"
#include "w32/module.h"
#include "w32/process.h"
#include "w32/resource.h"

namespace ddeclient {

namespace {

// The window: its place and style (frame, minimise box, sizeable, dialog
// frame, tool window), and the column of controls inside it.
constexpr std::int32_t kWindowX = 60, kWindowY = 60;
constexpr DWORD kWindowStyle = 2834;
constexpr std::int32_t kMargin = 8;
constexpr std::int32_t kLabelW = 48;
constexpr std::int32_t kControlW = 180;
constexpr std::int32_t kRowH = 20;
constexpr std::int32_t kRowStep = 24;
constexpr std::int32_t kRows = 5;  // toggle, state, queue, OK, errors
constexpr std::int32_t kFrameInset = 4;
constexpr std::int32_t kButtonW = 80, kButtonH = 24;
constexpr std::int32_t kClientW = kMargin + kLabelW + kFrameInset + kControlW + kMargin;
constexpr std::int32_t kFrameH = kRows * kRowStep + kMargin;
constexpr std::int32_t kButtonY = kFrameInset + kFrameH + 6;
constexpr std::int32_t kClientH = kButtonY + kButtonH + kMargin;

// The library's icon resource of the window.
constexpr std::uint32_t kWindowIconId = 1;

// Event kinds the window tells apart.
// The guard keeps the mouse and the keys off the controls.
constexpr std::uint32_t kInputKinds = vcore::evMouse | vcore::evKeyboard;
constexpr std::uint32_t kTextJustify = vgr::tjCenter | vgr::tjBaseline;  // 36
// Percentages: the share in hundredths before it is divided by 100.
constexpr DWORD kHundredths = 10000;
constexpr DWORD kPercentHigh = 31;
// The program placeholder of service_path and the document-type mark.
constexpr char kAppDirMark[] = "%appdir%";
constexpr char kDocumentMark[] = "^.";
constexpr DWORD kExtensionHigh = 31;
constexpr DWORD kCommandLineHigh = 1023;
// What FormatArgs fills: 255 characters and a terminator.
constexpr DWORD kFormattedSize = 256;

const char* ToggleText() { return "Povolit sledování"_cz; }

// The window's icon, made from the library's resource on first use and
// freed when the library unloads.
struct TWindowIcon {
  vgr::TIcon Icon = nullptr;
  TWindowIcon() {
    void* self = w32::ModuleOfAddress(reinterpret_cast<const void*>(&ToggleText));
    Icon = vgr::InitResIconNum(self, kWindowIconId);
  }
  ~TWindowIcon() { vgr::DoneIcon(Icon); }
};

vgr::TIcon WindowIcon() {
  static TWindowIcon icon;
  return icon.Icon;
}

bool EqualNoCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (rtbase::CharLower(a[i]) != rtbase::CharLower(b[i]))
      return false;
  return true;
}

}  // namespace

// --- The bar ----------------------------------------------------------------------------------------

CRequestBar::CRequestBar() {
  Look = *vcore::GCArray(view::gckDefault);
  Look.Flags &= static_cast<std::uint8_t>(~vgr::gcOwned);
  Look.Font = vgr::CaptionFont();
  Look.TextColor = 0xFFFFFF;
  Look.TextJustify = kTextJustify;
}

CRequestBar::~CRequestBar() = default;

void CRequestBar::Init(const vcore::TRect& rect, bool horizontal) {
  CViewControl::Init(rect);
  Horizontal = horizontal;
  Options &= ~view::ofSelectable;
}

void CRequestBar::SetMax(DWORD maximum) {
  Max = maximum == 0 ? 1 : maximum;
  Position = std::min(Position, Max);
}

void CRequestBar::SetPosition(DWORD position) { Position = std::min(position, Max); }

std::string CRequestBar::PercentText() const {
  char text[kPercentHigh + 1] = {};
  if (Horizontal) {
    const std::uint64_t hundredths = std::uint64_t(Position) * kHundredths / Max;
    bool ok = false;
    rtbase::LngRealToStr(kPercentDigits, false, double(hundredths) / 100.0, kPercentHigh, text, ok);
  } else {
    bool ok = false;
    rtbase::CardToStr(DWORD(std::uint64_t(Position) * 100 / Max), kPercentHigh, text, 10, ok);
  }
  return std::string(text) + "%";
}

void CRequestBar::PaintView() {
  vgr::SetGContext(&Look);
  const std::int32_t w = Rect.w, h = Rect.h;
  vgr::ShadedFrame(0, 0, w, h, 1);
  const std::int32_t iw = std::max(0, w - 2), ih = std::max(0, h - 2);
  const vgr::TColor paper = Look.PaperColor;
  const std::string text = PercentText();
  if (Horizontal) {
    const std::int32_t filled = std::int32_t(std::min<std::uint64_t>(std::uint64_t(iw) * Position / Max, iw));
    vgr::SetGCPaperColor(Color);
    vgr::Rectangle(1, 1, filled, ih);
    vgr::SetGCPaperColor(paper);
    vgr::Rectangle(1 + filled, 1, iw - filled, ih);
    vgr::SetGCTextColor(0);
    vgr::OutTextXYWD(2, 2, iw, ih, DWORD(text.size()), text.c_str());
    vgr::SetGCTextColor(0xFFFFFF);
    vgr::OutTextXYWD(1, 1, iw, ih, DWORD(text.size()), text.c_str());
  } else {
    const std::int32_t filled = std::int32_t(std::min<std::uint64_t>(std::uint64_t(ih) * Position / Max, ih));
    vgr::SetGCPaperColor(paper);
    vgr::Rectangle(1, 1, iw, ih - filled);
    vgr::SetGCPaperColor(Color);
    vgr::Rectangle(1, 1 + ih - filled, iw, filled);
    const std::int32_t line = vgr::GetTextD(Look.Font);
    vgr::SetGCTextColor(0);
    vgr::OutTextXYWD(2, 1 + ih - line + 1, iw, line, DWORD(text.size()), text.c_str());
    vgr::SetGCTextColor(0xFFFFFF);
    vgr::OutTextXYWD(1, 1 + ih - line, iw, line, DWORD(text.size()), text.c_str());
  }
  vgr::SetGCPaperColor(paper);
  vgr::SetGCTextColor(0xFFFFFF);
}

// --- Building the window ----------------------------------------------------------------------------

void CDDEDriver::BuildWindow() {
  DeleteControls();
  const vcore::TRect start{kWindowX, kWindowY, kClientW, kClientH};
  vwin::CWindow::Init(start, kWindowStyle, DriverName);
  std::int32_t cw = 0, ch = 0;
  GetClientSize(cw, ch);
  NewRect(vcore::TRect{kWindowX, kWindowY, start.w + (kClientW - cw), start.h + (kClientH - ch)});
  if (Client == nullptr) Client = new CDriverDDEClient;

  const auto add = [&](view::CView* v) {
    Register(v);
    controls_.push_back(v);
  };
  const std::int32_t x0 = kMargin, x1 = kMargin + kLabelW + kFrameInset;
  const auto rowY = [](std::int32_t row) { return kMargin + row * kRowStep; };
  MonitorToggle = new vcont::CCheckBox;
  MonitorToggle->Init(vcore::TRect{x0, rowY(0), kLabelW + kFrameInset + kControlW, kRowH}, ToggleText());
  MonitorToggle->Receiver = this;
  add(MonitorToggle);
  const char* labels[] = {"Stav", "Fronta", "OK", "Chyby"};
  for (std::int32_t i = 0; i < 4; ++i) {
    auto* label = new vcont::CStaticText;
    label->Init(vcore::TRect{x0, rowY(i + 1), kLabelW, kRowH}, labels[i]);
    add(label);
  }
  StatusView = new vcont::CStaticText;
  StatusView->Init(vcore::TRect{x1, rowY(1), kControlW, kRowH}, StatusText);
  add(StatusView);
  const auto bar = [&](std::int32_t row, DWORD color, DWORD maximum) {
    auto* b = new CRequestBar;
    b->Init(vcore::TRect{x1, rowY(row), kControlW, kRowH}, true);
    b->SetColor(color);
    b->SetMax(maximum);
    b->Disable();
    add(b);
    return b;
  };
  QueueBar = bar(2, kQueueColor, kQueueMaxAtStart);
  OkBar = bar(3, kOkColor, kShareMax);
  ErrorBar = bar(4, kErrorColor, kShareMax);
  auto* monitor = new vcont::CButton;
  monitor->Init(vcore::TRect{kClientW - kMargin - kButtonW, kButtonY, kButtonW, kButtonH}, "Monitor", cnMonitor);
  monitor->Receiver = this;
  add(monitor);
  // The frame behind the column.
  auto* frame = new vcont::CButtonGroup;
  frame->Init(vcore::TRect{kFrameInset, kFrameInset, kClientW - 2 * kFrameInset, kFrameH}, "");
  add(frame);
  SetWinIcon(WindowIcon(), WindowIcon());
  if (qk_main::PBackground != nullptr) qk_main::PBackground->Register(this);
}

void CDDEDriver::DeleteControls() {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    (*it)->Done();
    delete *it;
  }
  controls_.clear();
  StatusView = nullptr;
  MonitorToggle = nullptr;
  QueueBar = OkBar = ErrorBar = nullptr;
}

void CDDEDriver::ApplyMonitorSetting() {
  if (MonitorToggle != nullptr) {
    MonitorToggle->SetChecked(Settings.Monitor);
    MonitorToggle->SetDisable(!Settings.Monitor);
    MonitorToggle->InvalidateView();
  }
  SetMonitoring(Settings.Monitor);
}

void CDDEDriver::SetMonitoring(bool on) {
  if (on) Flags |= dflMonitoring;
  else Flags &= ~dflMonitoring;
  for (CRequestBar* b : {QueueBar, OkBar, ErrorBar}) {
    if (b == nullptr) continue;
    if (on) b->Enable();
    else b->Disable();
  }
  if (on) {
    view::RegisterTimer(this, kRefreshMs);
    Refresh();
  } else {
    view::ForgetTimer(this);
  }
}

void CDDEDriver::Refresh() {
  const DWORD state = State;
  if (state != ShownState) {
    ShownState = state;
    const char* name = StateName(state);
    rtbase::StrAssign(kNameHigh, StatusText, DWORD(std::strlen(name)), name);
    if (StatusView != nullptr) StatusView->SetText(StatusText);
  }
  if (Client != nullptr && QueueBar != nullptr) {
    const DWORD free = Client->GetRequestsFree();
    QueueBar->SetPosition(Settings.RequestLimit > free ? Settings.RequestLimit - free : 0);
    QueueBar->InvalidateView();
  }
  const std::uint64_t registered = Registered;
  if (registered != 0 && OkBar != nullptr && ErrorBar != nullptr) {
    OkBar->SetPosition(DWORD(double(DoneCount.load()) * kShareMax / double(registered)));
    ErrorBar->SetPosition(DWORD(double(Errors.load()) * kShareMax / double(registered)));
    OkBar->InvalidateView();
    ErrorBar->InvalidateView();
  }
}

// --- Events -------------------------------------------------------------------------------------------

void CDDEDriver::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const std::uint32_t kind = event->Kind;
  if (kind & vcore::evAnyCommand) {
    switch (event->Code) {
      case cnMonitor:
        StopEvent(event);
        OpenMonitor();
        return;
      case cnConnect:
        StopEvent(event);
        Connect();
        return;
      case cnDisconnect:
        StopEvent(event);
        Disconnect();
        return;
      case cnMonitoring:
        StopEvent(event);
        if (MonitorToggle != nullptr) SetMonitoring(MonitorToggle->Checked());
        return;
      default:
        vwin::CWindow::ReceiveEvent(event);
        return;
    }
  }
  if (kind == vcore::evTimer) {
    if (Flags & dflMonitorRelease) {
      ReleaseMonitor(false);
      Flags &= ~dflMonitorRelease;
      if (!(Flags & dflMonitoring)) {
        view::ForgetTimer(this);
        return;
      }
    }
    Refresh();
    StopEvent(event);
    return;
  }
  if (kind & kInputKinds) {
    if (!Guard(event)) vwin::CWindow::ReceiveEvent(event);
    StopEvent(event);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
}

// Input enters the window here before it is routed to a control.
void CDDEDriver::LaunchEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if ((event->Kind & kInputKinds) && Guard(event)) {
    StopEvent(event);
    return;
  }
  vwin::CWindow::LaunchEvent(event);
}

bool CDDEDriver::Guard(vcore::TEvent* event) {
  if (LoginLevel <= AccessLevel) return false;
  if (event->Kind == vcore::evMouseMove) vgr::SetStockMouse(vgr::smRefused);
  else if (event->Kind == vcore::evMouseDown) view::CView::ReceiveEvent(event);
  return true;
}

void CDDEDriver::WindowCommand(DWORD command, DWORD p1, DWORD p2, DWORD p3, DWORD p4) {
  switch (command) {
    case dpHide:
      Hide();
      SetDisable(true);
      break;
    case dpShow:
      SetDisable(false);
      Show();
      break;
    case dpMinimize: Minimize(); break;
    case dpSelect: vwin::SetForegroundWindow(this); break;
    case dpRectangle:
      NewRect(vcore::TRect{std::int32_t(p1), std::int32_t(p2), std::int32_t(p3), std::int32_t(p4)});
      break;
    case dpLogin: LoginLevel = p1; break;
    default: break;  // 3 and unknown commands do nothing
  }
}

// --- The monitor ---------------------------------------------------------------------------------------

void CDDEDriver::OpenMonitor() {
  if (MonitorModule != nullptr) return;
  MonitorModule = w32::LoadLibraryA(kMonitorLibrary);
  if (MonitorModule == nullptr) return;
  InitWatch = w32::ProcAs<TInitDDEWatch>(w32::GetProcAddress(MonitorModule, kInitDDEWatchName));
  DoneWatch = w32::ProcAs<TDoneDDEWatch>(w32::GetProcAddress(MonitorModule, kDoneDDEWatchName));
  if (InitWatch == nullptr || DoneWatch == nullptr ||
      !InitWatch(this, &CDDEDriver::MonitorCallback, Settings.Monitor ? 1 : 0, &MonitorHandle))
    ReleaseMonitor(false);
}

void CDDEDriver::ReleaseMonitor(bool callDone) {
  if (MonitorModule == nullptr) return;
  if (callDone && DoneWatch != nullptr) DoneWatch(MonitorHandle);
  InitWatch = nullptr;
  DoneWatch = nullptr;
  MonitorHandle = nullptr;
  w32::FreeLibrary(MonitorModule);
  MonitorModule = nullptr;
}

BYTE CDDEDriver::MonitorCallback(void* owner, DWORD code, std::uintptr_t p1, std::uintptr_t p2) {
  auto* driver = static_cast<CDDEDriver*>(owner);
  if (driver == nullptr) return 0;
  switch (code) {
    case mcGetView: {
      auto* view = reinterpret_cast<view::CNodeView**>(p1);
      if (view == nullptr) return 0;
      *view = qk_main::PBackground;
      return 1;
    }
    case mcBindRecord: {
      auto* record = reinterpret_cast<TChannel**>(p1);
      const auto* number = reinterpret_cast<const DWORD*>(p2);
      if (record == nullptr) return 0;
      *record = nullptr;
      if (number == nullptr || driver->ChannelCount == 0) return 0;
      *record = driver->FindChannel(*number);
      return *record != nullptr ? 1 : 0;
    }
    case mcEnumerate: {
      // The handle is checked before anything else is looked at.
      if (reinterpret_cast<void*>(p1) != driver->MonitorHandle || driver->MonitorHandle == nullptr) return 0;
      auto enumerate = reinterpret_cast<TMonitorEnumerate>(p2);
      if (enumerate == nullptr || driver->ChannelCount == 0) return 0;
      for (DWORD i = 0; i < driver->ChannelCount; ++i)
        if (!enumerate(driver->MonitorHandle, driver->Channels[i].Number)) break;
      return 1;
    }
    case mcServe:
      if (driver->Client != nullptr && driver->State == dsReady) driver->Client->WakeUpClient();
      return 1;
    case mcMonitorClosed:
      driver->Flags |= dflMonitorRelease;
      view::RegisterTimer(driver, kRefreshMs);
      return 1;
    case mcLockValues:
      driver->Lock.lock();
      return 1;
    case mcUnlockValues:
      driver->Lock.unlock();
      return 1;
    default: return 0;
  }
}

// --- The server program ----------------------------------------------------------------------------------

namespace {

// Replaces every "%appdir%" (any case) of the command by the directory;
// the search goes on after each inserted directory, so a directory that
// itself holds the mark is inserted once and cannot loop.
std::string ExpandAppDir(std::string command, const std::string& dir) {
  const std::size_t n = sizeof kAppDirMark - 1;
  std::size_t at = 0;
  while (at + n <= command.size()) {
    if (EqualNoCase(command.c_str() + at, kAppDirMark, n)) {
      command.replace(at, n, dir);
      at += dir.size();
    } else {
      ++at;
    }
  }
  return command;
}

bool Started(const std::string& command) {
  return w32::WinExec(command.c_str(), w32::SW_SHOWMINNOACTIVE) > ddelink::kWinExecFailedMax;
}

}  // namespace

BOOL CDriverDDEClient::RunService() {
  if (Driver == nullptr) return 0;
  const char* path = Driver->Settings.ServicePath;
  if (path[0] == 0) return ddelink::CDDEClient::RunService();
  std::string command = path;
  // The application's directory, trimmed and without its trailing separator.
  char dir[kPathHigh + 1] = {};
  rtbase::StrAssign(kPathHigh, dir, DWORD(Driver->ApplicationDir.size()), Driver->ApplicationDir.c_str());
  rtbase::StrTrimLeft(kPathHigh, dir);
  rtbase::StrTrimRight(kPathHigh, dir);
  std::size_t length = std::strlen(dir);
  if (length != 0 && (dir[length - 1] == '\\' || dir[length - 1] == '/')) dir[--length] = 0;
  if (length != 0) command = ExpandAppDir(command, dir);

  char first[kCommandLineHigh + 1] = {};
  if (!utilkit::GetArgument(DWORD(command.size()), command.c_str(), kCommandLineHigh, first, 0) ||
      std::strncmp(first, kDocumentMark, sizeof kDocumentMark - 1) != 0)
    return Started(command) ? 1 : 0;

  // "^.ext document...": the desktop's open command of the extension.
  std::string extension = first + 1;
  extension = extension.substr(0, std::min<std::size_t>(extension.find(' '), kExtensionHigh));
  std::size_t pos = std::strlen(first);
  if (!command.empty() && command[0] == '"' && pos + 1 < command.size() && command[pos + 1] == '"') pos += 2;
  const std::string arguments = pos + 1 < command.size() ? command.substr(pos + 1) : std::string();
  char open[kCommandLineHigh + 1] = {};
  if (!utilkit::GetShellOpenCommand(DWORD(extension.size()), extension.c_str(), kCommandLineHigh, open))
    return ddelink::CDDEClient::RunService();
  char filled[kFormattedSize] = {};
  std::string line;
  if (utilkit::FormatArgs(filled, open, arguments.c_str(), static_cast<const char*>(nullptr)) == 0)
    line = std::string(open) + " " + arguments;
  else
    line = filled;
  return Started(line) ? 1 : 0;
}

}  // namespace ddeclient
