// The development environment's run (qk5/environment.h).
#include "qk5/environment.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "qk5run/console_log.h"
#include "qk5run/host_parts.h"
#include "qk5run/instrument_map.h"
#include "qk5run/run_services.h"
#include "views/vstop.h"
#include "qk_ide/qk_ide.h"
#include "qk_ipc/module.h"
#include "qk_log/output_hook.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qke_com/commands.h"
#include "qke_com/qkx.h"
#include "qke_main/main_ide.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/vmsg.h"
#include "views/vkeys.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/codepage.h"

namespace qk5 {

namespace {

using qk::DWORD;

// The message and detail buffers of the core's start-up (highest index).
constexpr DWORD kInitTextHigh = 1023;
// How often the loop looks whether the window has ended.
constexpr int kClosedPollMs = 20;
// How long a window may take to close after a stop request before it is
// ended all the same.
constexpr int kCloseGraceMs = 10000;
// How often a stop during the load looks for a box to close.
constexpr int kCloseBoxPollMs = 50;

void PrintError(const std::string& text) { std::fprintf(stderr, "qk5: %s\n", text.c_str()); }

// The title of the boxes the program shows before its window.
constexpr char kProductTitle[] = "Quorvik Lab";

bool Ended(const qke_main::CmainIDE* window) { return (window->RunState & qke_com::rsDestroying) != 0; }

// The picture of the window written as PNG; false with the reason.
bool SaveSnapshot(qke_main::CmainIDE& window, const std::string& path, std::string& reason) {
  if (window.Rect.w <= 0 || window.Rect.h <= 0) {
    reason = "the window has no size for the snapshot";
    return false;
  }
  vgr::TImage image(window.Rect.w, window.Rect.h, QImage::Format_RGB32);
  image.fill(Qt::white);
  window.Render(&image, 0, 0);
  if (!image.save(QString::fromStdString(path), "PNG")) {
    reason = "the snapshot cannot be written to " + path;
    return false;
  }
  return true;
}

// Stop requests of the signals and the time limit: the first asks the
// window to close (the core's terminate flag set, so that a running
// application is stopped and the window closes after it); a second one,
// or the grace time, ends the window.
class CCloseControl {
 public:
  CCloseControl(qke_main::CmainIDE* window, view::CBackground* background, const std::string& snapshot)
      : window_(window), background_(background), snapshot_(snapshot) {
    grace_.setSingleShot(true);
    QObject::connect(&grace_, &QTimer::timeout, [this] { EndNow(); });
    QObject::connect(&closeBoxes_, &QTimer::timeout, [this] {
      CloseBox();
      // Once the load is over and no box is left, the request goes on.
      if (loading_ || ModalBoxOpen()) return;
      closeBoxes_.stop();
      if (pending_) {
        pending_ = false;
        Request();
      }
    });
  }
  // While the window loads its application (message boxes of a missing
  // or a failing file may show), or while a modal box or dialog shows, a
  // request closes each box that shows as its close box does (it answers
  // its cancel); the window is asked to close once the load is over and
  // no box is left.
  void BeginLoad() { loading_ = true; }
  void EndLoad() {
    loading_ = false;
    closeBoxes_.stop();
    if (pending_) {
      pending_ = false;
      Request();
    }
  }
  void Request() {
    if (Ended(window_)) return;
    // A modal box or dialog beside the window (of the load, or any other
    // one) answers its cancel first; the window is asked to close after.
    if (loading_ || ModalBoxOpen()) {
      pending_ = true;
      vcore::RequestTerminateQK();  // a box of Qt's closes itself on it
      CloseBox();
      closeBoxes_.start(kCloseBoxPollMs);
      return;
    }
    // Inside any other nested loop (a held button's tracking, a menu) the
    // loops end as their cancel, and the request goes on at the top level,
    // where nothing the window's close ends is in use any more.
    if (!view::DispatchingOnTopLevel()) {
      vcore::RequestTerminateQK();
      atTopLevel_.Request();
      return;
    }
    if (requested_) {
      EndNow();
      return;
    }
    requested_ = true;
    TakeSnapshot();
    // Asked for first: a box that keeping the edits would show (the
    // inspector's compile errors) ends at once.
    vcore::RequestTerminateQK();
    if (!KeepUnsaved()) {
      // Nothing would keep them later either: the program ends now, and
      // its exit says what was lost.
      editsLost_ = true;
      EndNow();
      return;
    }
    view::CEventHandler::Send(window_, qke_main::kSettingsEventKind, qke_main::kCloseRequestCode);
    if (!Ended(window_)) grace_.start(kCloseGraceMs);
  }
  // Whether a stop ended the window with edits no file could take.
  bool EditsLost() const { return editsLost_; }
  // The display is gone: what is not saved is kept, a box beside the
  // window answers its cancel, a run stops and the window ends, all at
  // once, as nothing of the window system is left to wait for.
  void EndWithoutDisplay() {
    if (Ended(window_)) return;
    requested_ = true;
    vcore::RequestTerminateQK();
    if (!KeepUnsaved()) editsLost_ = true;
    CloseBox();
    EndNow();
  }
  // The picture, once, while the window still shows.
  void TakeSnapshot() {
    if (snapshot_.empty() || snapshotTaken_) return;
    snapshotTaken_ = true;
    std::string reason;
    if (!SaveSnapshot(*window_, snapshot_, reason)) PrintError(reason);
  }

 private:
  // What is not saved goes to the recovery file, named on standard
  // error, before the close (which then asks nothing); false when no
  // place took it.
  bool KeepUnsaved() {
    std::string kept, error;
    if (!window_->KeepUnsavedForStop(kept, error)) {
      PrintError("the unsaved edits cannot be kept anywhere and are lost: " + error);
      return false;
    }
    if (!error.empty()) PrintError(error);
    if (!kept.empty()) PrintError("the unsaved edits are kept in " + kept);
    return true;
  }
  // The modal windows beside the environment's (the boxes of its load)
  // end as their close box ends them: cancelled.
  void CloseBox() {
    const std::vector<view::CView*> tops(background_->Children().begin(), background_->Children().end());
    for (view::CView* top : tops)
      if (top != window_) view::EndModalRun(top, vcore::cmCancel);
  }
  // A modal window beside the environment's, or a message box of Qt's
  // (which closes itself on the stop request).
  bool ModalBoxOpen() const {
    if (view::QtBoxShown()) return true;
    for (const view::CView* top : background_->Children())
      if (top != window_ && (top->State & view::sfModal)) return true;
    return false;
  }

  void EndNow() {
    if (Ended(window_)) return;
    if (qk_main::PProjectManager != nullptr && qk_main::PProjectManager->IsRunning())
      qk_main::PProjectManager->StopProject(qk_main::smNormal, false, false);
    window_->RunState &= ~qke_com::rsRunning;
    window_->Done();
  }

  qke_main::CmainIDE* window_;
  view::CBackground* background_;
  std::string snapshot_;
  QTimer grace_;
  QTimer closeBoxes_;
  view::CTopLevelCall atTopLevel_{[this] { Request(); }};
  bool requested_ = false;
  bool loading_ = false;
  bool pending_ = false;
  bool snapshotTaken_ = false;
  bool editsLost_ = false;
};

// The desktop's background while the environment runs: a key that none of
// the running application's windows took reaches the environment, which
// stops the run on its stop keys. A window in a modal run keeps its keys.
class CEnvironmentBackground : public view::CBackground {
 public:
  qke_main::CmainIDE* Window = nullptr;
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event == nullptr || event->Kind == 0) return;
    const auto* from = dynamic_cast<view::CView*>(event->Target);
    if (Window != nullptr && !Ended(Window) && (event->Kind & vcore::evKeyboard) && from != nullptr &&
        from != Window && (from->State & view::sfModal) == 0)
      Window->StopKeyFromApplication(event);
    view::CBackground::ReceiveEvent(event);
  }
};

// The stop keys while a person holds a nested loop open (a box, a dialog
// or a pop-up menu of the running application, the framework's or Qt's):
// the key goes to the environment's stop before the box or menu sees it,
// which then closes as its cancel. Outside nested loops the background
// above hands the keys on. GUI thread.
class CStopKeyFilter : public QObject {
 public:
  explicit CStopKeyFilter(qke_main::CmainIDE* window) : window_(window) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~CStopKeyFilter() override { QCoreApplication::instance()->removeEventFilter(this); }
  CStopKeyFilter(const CStopKeyFilter&) = delete;
  CStopKeyFilter& operator=(const CStopKeyFilter&) = delete;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || view::DispatchLoopDepth() == 0 ||
        Ended(window_) || !window_->Running())
      return QObject::eventFilter(target, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const std::u16string text = key->text().toStdU16String();
    const std::uint32_t code =
        vcore::KeyCodeFromQt(key->key(), static_cast<std::uint32_t>(key->modifiers().toInt()), text.c_str());
    if (!IsStopKey(code)) return QObject::eventFilter(target, event);
    // The shortcut's check comes first: the key is claimed, so that no
    // button's or menu's shortcut takes it, and stops on its press.
    if (type == QEvent::ShortcutOverride) {
      key->accept();
      return true;
    }
    if (key->isAutoRepeat()) return true;
    vcore::TEvent ev;
    ev.Kind = vcore::evKeyDown;
    ev.Code = code;
    window_->StopKeyFromApplication(&ev);
    return true;
  }

 private:
  static bool IsStopKey(std::uint32_t code) {
    if (code == 0) return false;
    qke_main::TKeyCommand command;
    bool taken = false;
    return qke_main::KeyInTables(code, qke_main::TKeyContext{true, true, false}, command, taken) && taken &&
           command.Command == qke_com::cmStop;
  }

  qke_main::CmainIDE* window_;
};

}  // namespace

void ShowNameOutsideCodePage(const std::string& utf8) {
  if (!view::Init_()) return;
  vdlg::DoMessageBox(nullptr, kProductTitle, vdata_::_OpenFailed, w32::Utf8ToCp1250(utf8).c_str(),
                     vdata_::_NameOutsideCodePage, vdlg::mbOK, vdlg::miStop);
}

int RunEnvironment(const TEnvironmentCommandLine& commandLine, const TWindowLoaded& loaded) {
  if (!view::Init_()) {
    PrintError("the window system cannot be started");
    return kExitFailed;
  }
  // The signals are caught from the start: one that arrives before the
  // window exists closes it as soon as it does.
  CCloseControl* closer = nullptr;
  bool stopEarly = false;
  view::CStopSignals stopSignals;
  if (!stopSignals.InstallAndWatch([&] {
        if (closer != nullptr) closer->Request();
        else stopEarly = true;
      }))
    PrintError("SIGINT, SIGTERM and SIGHUP cannot be caught; only the window closes it");
  vcore::SetRegistryIniRoot(qk5run::EditionRegistryRoot(false));
  qk_main::Init_();
  qke_QKX::Init_();
  CEnvironmentBackground background;
  qk_main::PreInit(&background);
  qk_ipc::CClientConnection* client = qk5run::OpenAdministration(commandLine.InstanceId);

  const qk_main::TCompilerMaker previousMaker = qk_main::SetCompilerMaker(
      qk_main::GetCompilerMaker() != nullptr ? qk_main::GetCompilerMaker() : qk5run::MakeRunCompiler);
  qk5run::CRunModuleServices services;
  services.Install();
  const qk_log::TOutputHook previousHook = qk_log::SetOutputHook(qk5run::ConsoleOutputHook);
  const auto shutDown = [&] {
    qk_log::SetOutputHook(previousHook);
    services.Uninstall();
    qk_main::SetCompilerMaker(previousMaker);
    qk5run::PrintSinkEntries();
    qk5run::CloseAdministration(client);
  };

  qk5run::CConsoleLog console;
  char message[kInitTextHigh + 1] = {};
  char detail[kInitTextHigh + 1] = {};
  // A map older than the plug-ins beside it (an upgraded tree) is scanned anew.
  std::string mapError;
  const std::string ownMap = qk5run::RefreshInstrumentMap(mapError);
  if (!mapError.empty()) PrintError(mapError);
  const bool started = qk_main::Init(kInitTextHigh, detail, kInitTextHigh, message, client, &background);
  qk5run::PrintSinkEntries();
  if (!started || qk_main::PProjectManager == nullptr) {
    std::string text = w32::Cp1250ToUtf8(message);
    if (detail[0] != 0) text += (text.empty() ? "" : ": ") + w32::Cp1250ToUtf8(detail);
    PrintError(text.empty() ? "the core cannot be started" : text);
    qk_main::Done();
    shutDown();
    return kExitFailed;
  }
  if (!qk5run::UseInstrumentMap(ownMap, mapError)) PrintError(mapError);
  qk5run::GiveLogWindowRoom();
  const bool ownLog = qk_main::PLog == nullptr;
  if (ownLog) qk_main::PLog = &console;

  char windowMessage[kInitTextHigh + 1] = {};
  char windowDetail[kInitTextHigh + 1] = {};
  vwin::CWindow* made = qk_ide::InitApp(DWORD(commandLine.WindowLine.size()), commandLine.WindowLine.c_str(),
                                        kInitTextHigh, windowMessage, kInitTextHigh, windowDetail);
  auto* window = dynamic_cast<qke_main::CmainIDE*>(made);
  int exitCode = kExitClosed;
  if (window == nullptr) {
    PrintError("the environment's window cannot be made");
    if (made != nullptr) {
      made->Done();
      delete made;
    }
    exitCode = kExitFailed;
  } else {
    qk_main::IDEInitialized(window);
    background.Register(window);
    background.Window = window;

    // The signals and the time limit reach the window from the start of
    // its load on.
    CCloseControl close(window, &background, commandLine.Snapshot);
    closer = &close;
    const CStopKeyFilter stopKeys(window);
    qk5run::CRunLimit limit([&close] { close.Request(); });
    // The loop ends once the window has ended, however it closed.
    QTimer closed;
    QObject::connect(&closed, &QTimer::timeout, [&] {
      if (Ended(window)) view::Quit(0);
    });
    // Once the window has ended: the core and the services end; the exit
    // code.
    const auto endEnvironment = [&](int code) {
      closed.stop();
      limit.Stop();
      closer = nullptr;
      if (close.EditsLost()) code = kExitEditsLost;
      if (!Ended(window)) window->Done();
      background.Window = nullptr;
      delete window;
      if (ownLog && qk_main::PLog == &console) qk_main::PLog = nullptr;
      qk_main::Done();
      qk_main::IDEInitialized(nullptr);
      shutDown();
      return code;
    };
    // A display that goes away closes the environment as SIGTERM does,
    // its unsaved edits kept, and the program ends there.
    view::EndProgramOnDisplayLoss([&] {
      PrintError("the display is gone: the environment closes");
      close.EndWithoutDisplay();
      return endEnvironment(kExitClosed);
    });
    if (commandLine.StopAfterGiven) limit.Arm(commandLine.StopAfterSeconds);
    close.BeginLoad();
    if (stopEarly) close.Request();
    window->Load();
    close.EndLoad();
    if (loaded && !Ended(window)) loaded(*window);
    closed.start(kClosedPollMs);
    if (!Ended(window)) view::Run();
    view::EndProgramOnDisplayLoss(nullptr);
    return endEnvironment(exitCode);
  }

  if (ownLog && qk_main::PLog == &console) qk_main::PLog = nullptr;
  qk_main::Done();
  qk_main::IDEInitialized(nullptr);
  shutDown();
  return exitCode;
}

}  // namespace qk5
