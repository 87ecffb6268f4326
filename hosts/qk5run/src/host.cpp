// The runtime host's run (qk5run/host.h).
#include "qk5run/host.h"

#include <QImage>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ipclink/sockstart.h"
#include "ipclink/wthread.h"
#include "qk5run/console_log.h"
#include "qk5run/host_parts.h"
#include "qk5run/instrument_map.h"
#include "qk5run/run_services.h"
#include "qk5run/runtime_ide.h"
#include "views/vstop.h"
#include "qk_comp/compiler.h"
#include "qk_ipc/browser.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/module.h"
#include "qk_ipc/records.h"
#include "qk_log/log_window.h"
#include "qk_log/output_hook.h"
#include "qk_main/automaton.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qk_main/run_window.h"
#include "qk_main/services.h"
#include "qk_vinst/instrument.h"
#include "qke_com/qkx.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vshown.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/sync.h"

namespace qk5run {

namespace {

using qk::DWORD;

// The message and detail buffers of the core's start-up (highest index).
constexpr DWORD kInitTextHigh = 1023;
// How long the stop of a run whose display went away is served before the
// program ends all the same.
constexpr int kStopWithoutDisplayMs = 10000;

void PrintError(const std::string& text) { std::fprintf(stderr, "qk5run: %s\n", text.c_str()); }

// The picture of the application's top window (the frontmost shown
// instrument on the background) as it shows, the 3D views' last frames
// with it, written as PNG; false with the reason when there is none or
// the file cannot be written.
bool SaveSnapshot(view::CBackground& background, const std::string& path, std::string& reason) {
  for (view::CView* v : background.Children()) {
    auto* top = dynamic_cast<qk_vinst::CInstrument*>(v);
    if (top == nullptr || !top->IsShown() || top->Rect.w <= 0 || top->Rect.h <= 0) continue;
    vgr::TImage image(top->Rect.w, top->Rect.h, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!view::CopyShown(top, &image, 0, 0)) top->Render(&image, 0, 0);
    if (!image.save(QString::fromStdString(path), "PNG")) {
      reason = "the snapshot cannot be written to " + path;
      return false;
    }
    return true;
  }
  reason = "the application shows no window for the snapshot";
  return false;
}

// What runs on the GUI thread while the project runs: stop requests from
// the signals and the time limit, and the end of the run, which the
// environment reports (a full stop).
class CRunControl {
 public:
  explicit CRunControl(qk_main::CMainProjectManager* manager) : manager_(manager) {}

  // Asks the framework to terminate and stops the project (once). A start
  // still under way (its window shows, waiting, e.g. for a server) is
  // given up as the window's Stop gives it up.
  void RequestStop() {
    if (stopRequested_) return;
    stopRequested_ = true;
    vcore::RequestTerminateQK();
    if (manager_->RunWindow != nullptr)
      view::CEventHandler::Send(manager_->RunWindow, vcore::evBroadcast, vcore::cmCancel);
    if (!stopped_ && manager_->IsRunning()) manager_->StopProject(qk_main::smNormal, false, false);
  }
  // A full stop ended the run.
  void Stopped(bool afterError) {
    stopped_ = true;
    runtimeError_ = runtimeError_ || afterError;
    if (looping_) view::Quit(0);
  }
  // Runs the framework's loop until the run has stopped.
  void RunUntilStopped() {
    if (stopped_) return;
    if (stopRequested_) {
      // Asked before the run had started: it stops now.
      stopRequested_ = false;
      RequestStop();
      if (stopped_) return;
    }
    looping_ = true;
    view::Run();
    looping_ = false;
  }
  bool RuntimeError() const { return runtimeError_; }
  bool HasStopped() const { return stopped_; }

 private:
  qk_main::CMainProjectManager* manager_;
  bool stopRequested_ = false;
  bool stopped_ = false;
  bool runtimeError_ = false;
  bool looping_ = false;
};

}  // namespace

int RunHost(const TCommandLine& commandLine) {
  std::string path, reason;
  if (!ApplicationPath(commandLine.File, path, reason)) {
    PrintError(reason);
    return kExitFailed;
  }
  if (!view::Init_()) {
    PrintError("the window system cannot be started");
    return kExitFailed;
  }
  vcore::SetRegistryIniRoot(EditionRegistryRoot(true));
  qk_ipc::RuntimeFlag = 1;
  qk_main::Init_();
  qke_QKX::Init_();
  view::CBackground background;
  qk_main::PreInit(&background);
  qk_ipc::CClientConnection* client = OpenAdministration(commandLine.InstanceId);

  // The core makes the compilers of the modules it runs with this maker,
  // unless the compiler's module entered its own.
  const qk_main::TCompilerMaker previousMaker =
      qk_main::SetCompilerMaker(qk_main::GetCompilerMaker() != nullptr ? qk_main::GetCompilerMaker() : MakeRunCompiler);
  CRunModuleServices services;
  services.Install();
  // Every line the log window takes also goes to standard output.
  const qk_log::TOutputHook previousHook = qk_log::SetOutputHook(ConsoleOutputHook);

  CConsoleLog console;
  char message[kInitTextHigh + 1] = {};
  char detail[kInitTextHigh + 1] = {};
  // A map older than the plug-ins beside it (an upgraded tree) is scanned anew.
  std::string mapError;
  const std::string ownMap = RefreshInstrumentMap(mapError);
  if (!mapError.empty()) PrintError(mapError);
  const bool started = qk_main::Init(kInitTextHigh, detail, kInitTextHigh, message, client, &background);
  PrintSinkEntries();
  if (!started || qk_main::PProjectManager == nullptr) {
    std::string text = w32::Cp1250ToUtf8(message);
    if (detail[0] != 0) text += (text.empty() ? "" : ": ") + w32::Cp1250ToUtf8(detail);
    PrintError(text.empty() ? "the core cannot be started" : text);
    qk_main::Done();
    qk_log::SetOutputHook(previousHook);
    services.Uninstall();
    qk_main::SetCompilerMaker(previousMaker);
    CloseAdministration(client);
    return kExitFailed;
  }
  if (!UseInstrumentMap(ownMap, mapError)) PrintError(mapError);
  GiveLogWindowRoom();
  // Without a log window (its settings disable it) the run's log goes only here.
  const bool ownLog = qk_main::PLog == nullptr;
  if (ownLog) qk_main::PLog = &console;

  qk_main::CMainProjectManager* manager = qk_main::PProjectManager;
  CRunControl control(manager);
  bool snapshotTaken = false;
  const auto takeSnapshot = [&] {
    if (commandLine.Snapshot.empty() || snapshotTaken) return;
    snapshotTaken = true;
    std::string reason;
    if (!SaveSnapshot(background, commandLine.Snapshot, reason)) PrintError(reason);
  };

  auto* environment = new CRuntimeIDE;
  // The snapshot is taken as a full stop begins, whoever asked for it,
  // while the application's windows still show the last step.
  environment->OnStopStart = takeSnapshot;
  environment->OnStopped = [&](bool afterError) {
    takeSnapshot();
    control.Stopped(afterError);
  };
  qk_main::IDEInitialized(environment);

  view::CStopSignals stopSignals;
  if (!stopSignals.InstallAndWatch([&control] { control.RequestStop(); }))
    PrintError("SIGINT, SIGTERM and SIGHUP cannot be caught; the run stops only by itself");
  // The time limit counts the run: armed at the start so that a compile
  // or start that never ends is stopped too, and armed anew once the
  // project runs, so a slow compile does not eat the running time.
  CRunLimit limit([&control] { control.RequestStop(); });
  if (commandLine.StopAfterGiven) {
    limit.Arm(commandLine.StopAfterSeconds);
    environment->OnRunning = [&limit, &commandLine] { limit.Arm(commandLine.StopAfterSeconds); };
  }

  // The end of the run, however it stopped; the exit code.
  const auto endRun = [&](int exitCode) {
    limit.Stop();
    if (ownLog && qk_main::PLog == &console) qk_main::PLog = nullptr;
    qk_main::Done();
    // The environment ends after the core: the modules' compilers read the
    // sources it loaded until they end.
    qk_main::IDEInitialized(nullptr);
    environment->Done();
    delete environment;
    qk_log::SetOutputHook(previousHook);
    services.Uninstall();
    qk_main::SetCompilerMaker(previousMaker);
    PrintSinkEntries();
    CloseAdministration(client);
    return exitCode;
  };
  // A display that goes away stops the run as SIGTERM does: the stop is
  // served without the window system, and the program ends there.
  view::EndProgramOnDisplayLoss([&] {
    PrintError("the display is gone: the run stops");
    control.RequestStop();
    if (!view::ServeWithoutDisplay([&] { return control.HasStopped(); }, kStopWithoutDisplayMs))
      PrintError("the run did not stop in time without its display");
    return endRun(control.RuntimeError() ? kExitRuntimeError : kExitStopped);
  });

  // With the run flag the project runs as soon as it is compiled.
  const DWORD compiled =
      manager->CompileProject(qk_main::cfRunAfterCompile, DWORD(path.size()), path.c_str());
  int exitCode = kExitStopped;
  if (compiled != 0) {
    exitCode = kExitFailed;
  } else {
    control.RunUntilStopped();
    if (control.RuntimeError()) exitCode = kExitRuntimeError;
  }
  view::EndProgramOnDisplayLoss(nullptr);
  return endRun(exitCode);
}

}  // namespace qk5run
