// The host the development environment is tested in: it starts the
// framework headless and the core as the environment's program does
// (qk_main::Init_, PreInit, Init, the run services of the runtime host),
// builds the main window with qk_ide::InitApp and the test's command line,
// hands it to the core (qk_main::IDEInitialized) and runs its Load, which
// ends with the first editor selection. Stop closes the window, ends it
// (Done) and the core (qk_main::Done).
//
// The process's registry stores (QK_HOME, QK_MACHINE_HOME), runtime folder
// and administration ports are private temporary folders, set once before
// the core first reads them; each host then has a settings store of its
// own (QK_HOME), since every window writes its settings when it ends. Each host has a run directory of its own
// (vcore::SetRunPath) holding symbolic links to the built plug-ins the
// tests need (vi_basic.so with the class map naming it, the signal
// generator simdrv.so) and the programs a test adds (AddProgram). A
// plug-in may stay loaded when its host ends and is then known by the
// file it was first loaded from (its resources are looked up through
// that file), so run directories are removed only when the process ends.
//
// The clock is fixed (Clock) at the start of the host; the core's log lines
// are collected (DebugLines, MessageLines: UTF-8, without the time stamp).
// Message boxes and file dialogs answer from scripts the test writes
// (ScriptMessageBoxes, ScriptDialogs). The start dialog that New opens
// (the window posts New when it starts without a file) is answered
// "cancel", an empty application, unless the test asks for another answer
// or for the dialog itself (StartAnswer, AnswerStart). Fixtures are files of tests/data
// (code page 1250), copied per test into the host's work folder
// (CopyFixture, CopyExample).
//
// Stop sends the window its close request (a window that refuses it is
// ended all the same), so a test may close the window itself before.
//
// Threads: the GUI thread (the test's). Errors: Start answers false with
// the reason in Error.
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <QImage>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ipclink/wthread.h"
#include "qk5run/run_services.h"
#include "qk_comp/compiler.h"
#include "qk_ide/qk_ide.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/module.h"
#include "qk_ipc/records.h"
#include "qk_ipc/browser.h"
#include "testkit/port_claim.h"
#include "qk_log/output_hook.h"
#include "qk_main/core.h"
#include "qk_main/project_manager.h"
#include "qk_tool/file_paths.h"
#include "qk_vinst/instrument.h"
#include "qke_com/commands.h"
#include "qke_dlg/start_dialog.h"
#include "qke_main/main_ide.h"
#include "rtbase/storage.h"
#include "utilkit/clipboard.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/view.h"
#include "views/vwin.h"
#include "views/vview.h"
#include "w32/codepage.h"
#include "w32/sync.h"
#include "w32/winsock.h"

namespace ide_test {

namespace fs = std::filesystem;

// Long enough for a compile and start under the sanitizers on a loaded
// machine.
inline constexpr int kHostWaitMs = 60000;
inline constexpr char kInstrumentLibrary[] = "vi_basic.so";
inline constexpr char kSignalDriver[] = "simdrv.so";
inline constexpr char kClassMap[] = "instr.ini";
// The in-place editing tests' instrument library and the class map that
// names it beside vi_basic.
inline constexpr char kInPlaceLibrary[] = "ide_test_plugins/qkt_inplace.so";
inline constexpr char kInPlaceClassMap[] = "instr_inplace.ini";
// The date and time the host's clock stands at.
inline constexpr int kClockYear = 2026, kClockMonth = 3, kClockDay = 14, kClockHour = 9, kClockMinute = 30;

inline std::string FixturePath(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/" + name; }

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// A temporary folder of the process, removed by its owner.
inline fs::path NewTempFolder(const std::string& what) {
  static int counter = 0;
  const fs::path dir = fs::temp_directory_path() /
                       ("qk_ide_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Folders removed when the process ends (the run directories, whose
// plug-ins a later host of the process may still hold loaded).
inline void RemoveAtExit(const fs::path& dir) {
  struct TFolders {
    std::vector<fs::path> Dirs;
    ~TFolders() {
      std::error_code ec;
      for (const fs::path& d : Dirs) fs::remove_all(d, ec);
    }
  };
  static TFolders folders;
  folders.Dirs.push_back(dir);
}

// The process's private stores, runtime folder and ports, set once.
inline void PrivateEnvironment() {
  static bool done = false;
  if (done) return;
  done = true;
  const fs::path dir = NewTempFolder("env");
  const fs::path runtime = dir / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  ::setenv("QK_HOME", (dir / "home").c_str(), 1);
  ::setenv("QK_MACHINE_HOME", (dir / "machine").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // Ports of the test range claimed for the program's run: never a
  // service's of the machine, nor another test program's.
  const unsigned adminPort = testkit::ServerPort();
  ::setenv("QK_ADMIN_PORT", std::to_string(adminPort).c_str(), 1);
  ::setenv("QK_SYNC_PORT", std::to_string(testkit::ServerPort(adminPort)).c_str(), 1);
}

// Pumps the framework, idle like its loop between rounds, until the
// condition holds or the time is up.
// Clicks the middle of a control inside a window (through the control's
// owners).
inline void ClickInWindow(vwin::CWindow& window, view::CView& v) {
  std::int32_t x = v.Rect.w / 2, y = v.Rect.h / 2;
  v.ConvertToAbs(x, y);
  std::int32_t dx = 0, dy = 0;
  window.ConvertToAbs(dx, dy);
  std::int32_t cx = 0, cy = 0;
  window.GetClientOffset(cx, cy);
  vtest::Click(&window, x - dx + cx, y - dy + cy);
}

inline bool PumpUntil(const std::function<bool()>& until, int ms = kHostWaitMs) {
  return vtest::PumpUntil(
      [&] {
        w32::SetEvent(view::IdleEvent);
        return until();
      },
      ms);
}

// Runs the framework's own loop (idle-time events included) until the
// condition holds or the time is up; TRUE when it holds.
inline bool RunLoopUntil(const std::function<bool()>& until, int ms = kHostWaitMs) {
  bool ok = false;
  QTimer poll;
  const std::int64_t end = vtest::NowMs() + ms;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (until()) {
      ok = true;
      poll.stop();
      view::Quit(0);
    } else if (vtest::NowMs() > end) {
      poll.stop();
      view::Quit(1);
    }
  });
  poll.start(1);
  view::Run();
  return ok;
}

// The instrument of the name anywhere below the root (depth first, the
// last of the name found); null when none.
inline qk_vinst::CInstrument* FindBelow(qk_vinst::CInstrument* root, const std::string& name) {
  qk_vinst::CInstrument* found = nullptr;
  std::function<void(qk_vinst::CInstrument*)> walk = [&](qk_vinst::CInstrument* node) {
    qk::DWORD cursor = 0;
    qk_vinst::CInstrument* child = nullptr;
    while (node->IEnumerate(cursor, child)) {
      if (name == child->Name.Text) found = child;
      walk(child);
    }
  };
  if (root != nullptr) walk(root);
  return found;
}

// The lines of the window's message pane (UTF-8), without the empty lines
// at its end.
inline std::vector<std::string> MessagePaneLines(qke_main::CmainIDE* ide) {
  std::vector<std::string> out;
  char text[1024] = {};
  for (qk::DWORD i = 0; i < ide->MessageView->LineCount(); ++i) {
    text[0] = '\0';
    ide->MessageView->GetLine(sizeof text - 1, text, i);
    out.push_back(w32::Cp1250ToUtf8(text));
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// The text on the clipboard (up to its first terminator); empty when none.
inline std::string ClipboardText() {
  void* block = nullptr;
  qk::DWORD n = 0;
  if (!utilkit::GetClipboardTextAlloc(block, n) || block == nullptr) return {};
  std::string s(static_cast<const char*>(block), n);
  rtbase::StorageFree(block);
  if (const auto z = s.find('\0'); z != std::string::npos) s.resize(z);
  return s;
}

// Whether one of the log lines holds the text.
inline bool Logged(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class CIDEHost {
 public:
  std::string Error;
  std::vector<std::string> DebugLines;    // the core's debug log
  std::vector<std::string> MessageLines;  // its error, informative and system lists
  fs::path RunDir;
  fs::path WorkDir;  // fixtures copied for the test
  // The settings store (QK_HOME) is the host's own, empty at its start,
  // unless the test keeps the one it set (KeepHome).
  bool KeepHome = false;
  fs::path HomeDir;
  vtest::CFixedClock Clock;
  qke_main::CmainIDE* IDE = nullptr;
  char Message[qk_vinst::kErrorTextHigh + 1] = {};
  char Detail[qk_vinst::kErrorTextHigh + 1] = {};
  // Files copied into the run directory before the window is made (the
  // plug-ins its constructor finds).
  std::vector<fs::path> RunDirFiles;
  // The class map (a fixture) copied as instr.ini, and the test plug-ins
  // (relative to the build's run directory) linked into the run directory.
  std::string ClassMapFixture = "instr_vi_basic.ini";
  std::vector<fs::path> TestPlugins;
  // The start dialog's answer while the host runs (see qke_dlg::AskStart:
  // "new", "sample", "cancel", "open PATH"); empty: the dialog is shown.
  std::string StartAnswer = qke_dlg::kStartAnswerCancel;

  CIDEHost() { Clock.At(kClockYear, kClockMonth, kClockDay, kClockHour, kClockMinute); }
  ~CIDEHost() { Stop(); }
  CIDEHost(const CIDEHost&) = delete;
  CIDEHost& operator=(const CIDEHost&) = delete;

  // The core and the window started with the command line (CP1250).
  bool Start(const std::string& commandLine = "/I") {
    PrivateEnvironment();
    if (!view::Init_()) return Fail("the window system cannot be started");
    RunDir = NewTempFolder("run");
    WorkDir = NewTempFolder("work");
    const char* home = std::getenv("QK_HOME");
    savedHome_ = home != nullptr ? home : "";
    const char* start = std::getenv(qke_dlg::kStartAnswerSetting);
    hadStartAnswer_ = start != nullptr;
    savedStartAnswer_ = start != nullptr ? start : "";
    AnswerStart(StartAnswer);
    if (!KeepHome) {
      HomeDir = NewTempFolder("home");
      ::setenv("QK_HOME", HomeDir.c_str(), 1);
    }
    fs::create_symlink(fs::path(QK_RUN_DIR) / kInstrumentLibrary, RunDir / kInstrumentLibrary);
    fs::create_symlink(fs::path(QK_RUN_DIR) / kSignalDriver, RunDir / kSignalDriver);
    fs::copy_file(FixturePath(ClassMapFixture), RunDir / kClassMap);
    for (const fs::path& plugin : TestPlugins)
      fs::create_symlink(fs::path(QK_RUN_DIR) / plugin, RunDir / plugin.filename());
    for (const fs::path& file : RunDirFiles) fs::copy_file(file, RunDir / file.filename());
    savedRunPath_ = vcore::RunPath();
    vcore::SetRunPath(RunDir.string() + "/");
    qk_main::Init_();
    qk_main::PreInit(&background_);
    client_ = utilkit::StorageNew<qk_ipc::CClientConnection>();
    if (client_->Init(false, qk_ipc::undefUniqueId, qk_ipc::scInstance, nullptr, true, false) == 0)
      client_->NotifyState(nullptr, qk_ipc::kFirstState);
    services_.Install();
    Current() = this;
    previousHook_ = qk_log::SetOutputHook(Collect);
    coreStarted_ = true;
    char message[1024] = {}, detail[1024] = {};
    if (!qk_main::Init(sizeof detail - 1, detail, sizeof message - 1, message, client_, &background_) ||
        qk_main::PProjectManager == nullptr)
      return Fail(std::string("the core cannot be started: ") + w32::Cp1250ToUtf8(message) + " " +
                  w32::Cp1250ToUtf8(detail));
    std::strcpy(Message, "x");
    std::strcpy(Detail, "x");
    vwin::CWindow* window = qk_ide::InitApp(qk::DWORD(commandLine.size()), commandLine.c_str(),
                                            sizeof Message - 1, Message, sizeof Detail - 1, Detail);
    IDE = dynamic_cast<qke_main::CmainIDE*>(window);
    // The projects directory, which the first file dialog creates, is the
    // host's own.
    const std::string projects = (WorkDir / "projects").string();
    qk_tool::SetSysPath(qk_tool::kSysPathProjects, qk::DWORD(projects.size()), projects.c_str());
    if (IDE == nullptr) return Fail("InitApp gave no window");
    qk_main::IDEInitialized(IDE);
    background_.Register(IDE);
    IDE->Load();
    Settle();
    return true;
  }

  // A copy of a fixture of tests/data (or, with a folder, of that file) in
  // the work folder under the name given (default: its own); its path.
  fs::path CopyFixture(const std::string& name, const std::string& as = std::string()) {
    const fs::path from = name.find('/') == std::string::npos ? fs::path(FixturePath(name)) : fs::path(name);
    const fs::path to = WorkDir / (as.empty() ? from.filename().string() : as);
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to;
  }
  fs::path CopyExample(const std::string& relative, const std::string& as = std::string()) {
    return CopyFixture(std::string(QK_EXAMPLES_DIR) + "/" + relative, as);
  }

  // A program of the run directory: a shell script writing a marker file
  // beside it when it runs; its marker's path.
  fs::path AddProgram(const std::string& name) {
    const fs::path marker = RunDir / (name + ".ran");
    WriteFile(RunDir / name, "#!/bin/sh\necho ran > '" + marker.string() + "'\n");
    fs::permissions(RunDir / name, fs::perms::owner_all);
    return marker;
  }

  // Scripts of the answers of message boxes and file dialogs (dialogs: one
  // a line, in a file).
  // Message boxes read their answers ("yes", "no", "cancel", "ok") from
  // one setting, separated by commas.
  void ScriptMessageBoxes(const std::vector<std::string>& answers) {
    std::string list;
    for (const std::string& a : answers) list += (list.empty() ? "" : ",") + a;
    ::setenv("QK_MSGBOX_ANSWERS", (list + ",end" + std::to_string(++scripts_)).c_str(), 1);
  }
  void ScriptDialogs(const std::vector<std::string>& answers) { Script("QK_DIALOG_ANSWERS", "dialogs", answers); }
  // The start dialog's answer from now on (empty: the dialog is shown).
  void AnswerStart(const std::string& answer) {
    StartAnswer = answer;
    if (answer.empty()) ::unsetenv(qke_dlg::kStartAnswerSetting);
    else ::setenv(qke_dlg::kStartAnswerSetting, answer.c_str(), 1);
  }

  // Opens the file through Ctrl+O and the open dialog's script; its path.
  fs::path OpenThroughDialog(const fs::path& file) {
    ScriptDialogs({file.string()});
    vtest::KeyPress(IDE, 'O', 'O' - 'A' + 1, vcore::kcCtrl);
    vtest::KeyRelease(IDE, 'O', 'O' - 'A' + 1, vcore::kcCtrl);
    Settle();
    return file;
  }

  // Runs the loop until the window's deferred work and the framework's
  // queued events are done.
  bool Settle() {
    return RunLoopUntil([this] { return IDE == nullptr || (IDE->PendingActions == 0 && !vcore::EventPresent()); },
                        kHostWaitMs);
  }

  // A command of the active page as the window's menu delivers it, and
  // the work it leaves.
  void PageCommand(qk::DWORD command) {
    vcore::TEvent e;
    e.Kind = qke_com::ekPageCommand;
    e.Code = command;
    e.Target = IDE;
    IDE->ReceiveEvent(&e);
    Settle();
  }

  // Standard error written between Begin and End (headless message boxes
  // and dialogs write their questions there).
  void BeginCapture() {
    std::fflush(stderr);
    captured_ = WorkDir / ("stderr_" + std::to_string(++scripts_) + ".txt");
    savedStderr_ = ::dup(2);
    const int fd = ::open(captured_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  std::string EndCapture() {
    std::fflush(stderr);
    ::dup2(savedStderr_, 2);
    ::close(savedStderr_);
    return ReadFile(captured_);
  }

  // The picture of the whole window.
  QImage Picture() { return vtest::WindowImage(IDE); }

  // Closes and ends the window, then the core; the folders are removed.
  void Stop() {
    if (!coreStarted_) return;
    coreStarted_ = false;
    if (IDE != nullptr) {
      if (qk_main::PProjectManager != nullptr && qk_main::PProjectManager->IsRunning()) {
        qk_main::PProjectManager->StopProject(qk_main::smNormal, false, false);
        PumpUntil([] { return !qk_main::PProjectManager->IsRunning(); });
      }
      // The window's close request; a window that refuses to close (an
      // application still runs) is ended all the same.
      if (!(IDE->RunState & qke_com::rsDestroying)) {
        IDE->RunState &= ~qke_com::rsRunning;
        view::CEventHandler::Send(IDE, qke_main::kSettingsEventKind, qke_main::kCloseRequestCode);
      }
      if (!(IDE->RunState & qke_com::rsDestroying)) IDE->Done();
      delete IDE;
      IDE = nullptr;
    }
    qk_main::Done();
    qk_main::IDEInitialized(nullptr);
    qk_log::SetOutputHook(previousHook_);
    Current() = nullptr;
    services_.Uninstall();
    if (client_ != nullptr) {
      client_->Done();
      vwthread::ReleaseStorage(client_);
      client_ = nullptr;
    }
    vcore::SetRunPath(savedRunPath_);
    for (const char* name : {"QK_MSGBOX_ANSWERS", "QK_DIALOG_ANSWERS"}) ::unsetenv(name);
    if (hadStartAnswer_) ::setenv(qke_dlg::kStartAnswerSetting, savedStartAnswer_.c_str(), 1);
    else ::unsetenv(qke_dlg::kStartAnswerSetting);
    std::error_code ec;
    RemoveAtExit(RunDir);
    fs::remove_all(WorkDir, ec);
    if (!KeepHome) {
      ::setenv("QK_HOME", savedHome_.c_str(), 1);
      fs::remove_all(HomeDir, ec);
    }
  }

 private:
  static CIDEHost*& Current() {
    static CIDEHost* host = nullptr;
    return host;
  }
  static void Collect(char list, const char* text) {
    CIDEHost* host = Current();
    if (host == nullptr) return;
    std::string line = w32::Cp1250ToUtf8(text);
    // "[date  time] text": the text alone.
    if (!line.empty() && line[0] == '[') {
      const std::size_t cut = line.find("] ");
      if (cut != std::string::npos) line = line.substr(cut + 2);
    }
    (list == qk_log::kHookDebug ? host->DebugLines : host->MessageLines).push_back(line);
  }
  void Script(const char* variable, const char* name, const std::vector<std::string>& answers) {
    const fs::path file = WorkDir / (std::string(name) + "_" + std::to_string(++scripts_) + ".txt");
    std::string text;
    for (const std::string& a : answers) text += a + "\n";
    WriteFile(file, text);
    ::setenv(variable, file.c_str(), 1);
  }
  bool Fail(const std::string& reason) {
    Error = reason;
    return false;
  }

  view::CBackground background_;
  qk5run::CRunModuleServices services_;
  qk_ipc::CClientConnection* client_ = nullptr;
  qk_log::TOutputHook previousHook_ = nullptr;
  std::string savedRunPath_;
  std::string savedHome_;
  bool hadStartAnswer_ = false;
  std::string savedStartAnswer_;
  bool coreStarted_ = false;
  int scripts_ = 0;
  int savedStderr_ = -1;
  fs::path captured_;
};

// One host for a whole program that starts it once and never stops it
// (the fuzz targets, which share it); the process ends on a start that
// fails. Its plug-ins are loaded first and stay loaded for the whole
// process: the coverage counters of a fuzzing run must not lose a library
// the instrument manager unloads after its scan or between two inputs.
inline CIDEHost& SharedHost() {
  static CIDEHost* host = [] {
    for (const char* library : {kInstrumentLibrary, kSignalDriver})
      ::dlopen((fs::path(QK_RUN_DIR) / library).c_str(), RTLD_NOW | RTLD_NODELETE);
    auto* h = new CIDEHost;
    if (!h->Start("/I")) std::abort();
    return h;
  }();
  return *host;
}

}  // namespace ide_test
