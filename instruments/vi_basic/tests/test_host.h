// The host the basic instruments are tested in: it runs a compiled
// application as the runtime host does, inside the test's process, from
// the host's own pieces (the run's module services and the hidden runtime
// environment) and the core (qk_main::Init, CompileProject with the
// run-after-compile flag), pumped by the test instead of the framework's
// loop.
//
// Its run directory is a temporary folder of its own holding a symbolic
// link to the built vi_basic.so and a class map naming it, so the real
// instrument manager loads the library the test links, and runs side by
// side share no map. The registry stores, the runtime folder and the
// administration ports of the process are private to it as well (set
// once, before the core first reads them).
//
// Fixtures are application files of tests/data (code page 1250); what the
// application writes through core.DebugOutput is collected from the log's
// output hook (Debug, in order, without the time stamp).
//
// Threads: the GUI thread (the test's). Errors: Start and Run answer false
// with the reason in Error.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "qk5run/run_services.h"
#include "qk5run/runtime_ide.h"
#include "qk_comp/compiler.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/module.h"
#include "qk_ipc/records.h"
#include "qk_log/output_hook.h"
#include "qk_main/automaton.h"
#include "qk_main/core.h"
#include "qk_main/project_manager.h"
#include "qk_vinst/instrument.h"
#include "utilkit/storage_new.h"
#include "ipclink/wthread.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/codepage.h"
#include "w32/sync.h"
#include "w32/winsock.h"
#include "qk_ipc/browser.h"
#include "testkit/port_claim.h"

namespace vi_basic_test {

namespace fs = std::filesystem;

// Long enough for a compile and start under the sanitizers on a loaded
// machine.
inline constexpr int kHostWaitMs = 60000;
inline constexpr char kLibraryFile[] = "vi_basic.so";
inline constexpr char kMapFile[] = "instr.ini";
// The class map naming vi_basic, as a scan of a run directory holding the
// library writes it.
inline const std::string kMapGolden = std::string(QK_TEST_DATA_DIR) + "/instr_vi_basic.ini";

inline std::string FixturePath(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/" + name; }

inline std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A temporary folder of the process, removed by its owner.
inline fs::path NewTempFolder(const std::string& what) {
  static int counter = 0;
  const fs::path dir =
      fs::temp_directory_path() / ("qk_vi_basic_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A run directory holding the built library (a symbolic link to it) and,
// unless withoutMap, the class map naming it.
inline fs::path MakeRunDirectory(bool withoutMap = false) {
  const fs::path dir = NewTempFolder("run");
  fs::create_symlink(fs::path(QK_RUN_DIR) / kLibraryFile, dir / kLibraryFile);
  if (!withoutMap) fs::copy_file(kMapGolden, dir / kMapFile);
  return dir;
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

// Pumps the framework (which delivers the kernel's window messages),
// idle like its loop between rounds, until the condition holds or the time
// is up.
inline bool PumpUntil(const std::function<bool()>& until, int ms = kHostWaitMs) {
  return vtest::PumpUntil(
      [&] {
        w32::SetEvent(view::IdleEvent);
        return until();
      },
      ms);
}

class CTestHost {
 public:
  std::string Error;
  // The debug lines of the run (UTF-8, without the time stamp), in order.
  std::vector<std::string> DebugLines;
  fs::path RunDir;
  // Set before Start: files linked into the run directory beside the
  // library (other instrument libraries the class map names).
  std::vector<fs::path> RunDirFiles;

  CTestHost() = default;
  ~CTestHost() { Stop(); }
  CTestHost(const CTestHost&) = delete;
  CTestHost& operator=(const CTestHost&) = delete;

  // The core started on a run directory of its own.
  bool Start() {
    PrivateEnvironment();
    if (!view::Init_()) return Fail("the window system cannot be started");
    RunDir = MakeRunDirectory();
    for (const fs::path& f : RunDirFiles)
      fs::create_symlink(f, RunDir / f.filename());
    savedRunPath_ = vcore::RunPath();
    vcore::SetRunPath(RunDir.string() + "/");
    qk_ipc::RuntimeFlag = 1;
    qk_main::Init_();
    qk_main::PreInit(&background_);
    client_ = utilkit::StorageNew<qk_ipc::CClientConnection>();
    if (client_->Init(false, qk_ipc::undefUniqueId, qk_ipc::scInstance, nullptr, true, false) == 0)
      client_->NotifyState(nullptr, qk_ipc::kFirstState);
    previousMaker_ = qk_main::SetCompilerMaker(MakeCompiler);
    services_.Install();
    Current() = this;
    previousHook_ = qk_log::SetOutputHook(Collect);
    started_ = true;
    char message[1024] = {}, detail[1024] = {};
    if (!qk_main::Init(sizeof detail - 1, detail, sizeof message - 1, message, client_, &background_) ||
        qk_main::PProjectManager == nullptr)
      return Fail(std::string("the core cannot be started: ") + w32::Cp1250ToUtf8(message) + " " +
                  w32::Cp1250ToUtf8(detail));
    environment_ = new qk5run::CRuntimeIDE;
    environment_->OnStopped = [this](bool afterError) {
      stopped_ = true;
      stoppedAfterError_ = afterError;
    };
    environment_->OnRunning = [this] { running_ = true; };
    qk_main::IDEInitialized(environment_);
    return true;
  }

  // Compiles the application file (of tests/data when the name has no
  // folder) and runs it; true once it runs.
  bool Run(const std::string& file) {
    const std::string path = w32::Utf8ToCp1250(file.find('/') == std::string::npos ? FixturePath(file) : file);
    const qk::DWORD compiled =
        qk_main::PProjectManager->CompileProject(qk_main::cfRunAfterCompile, qk::DWORD(path.size()), path.c_str());
    if (compiled != 0) return Fail("the application did not compile (" + std::to_string(compiled) + ")");
    if (!PumpUntil([this] { return running_ || stopped_; }) || !running_) return Fail("the application did not run");
    return true;
  }

  // Pumps until the run has written count debug lines.
  bool WaitForDebugLines(std::size_t count) {
    return PumpUntil([&] { return DebugLines.size() >= count || stopped_; }) && DebugLines.size() >= count;
  }

  // A top-level instrument of the running application by name.
  qk_vinst::CInstrument* TopInstrument(const std::string& name) {
    for (view::CView* v : background_.Children()) {
      auto* i = dynamic_cast<qk_vinst::CInstrument*>(v);
      if (i != nullptr && name == i->Name.Text) return i;
    }
    return nullptr;
  }

  bool StoppedAfterError() const { return stoppedAfterError_; }

  // Stops the run and the core; the run directory is removed.
  void Stop() {
    if (!started_) return;
    started_ = false;
    if (running_ && !stopped_ && qk_main::PProjectManager != nullptr && qk_main::PProjectManager->IsRunning()) {
      qk_main::PProjectManager->StopProject(qk_main::smNormal, false, false);
      PumpUntil([this] { return stopped_; });
    }
    qk_main::Done();
    qk_main::IDEInitialized(nullptr);
    if (environment_ != nullptr) {
      environment_->Done();
      delete environment_;
      environment_ = nullptr;
    }
    qk_log::SetOutputHook(previousHook_);
    Current() = nullptr;
    services_.Uninstall();
    qk_main::SetCompilerMaker(previousMaker_);
    if (client_ != nullptr) {
      client_->Done();
      vwthread::ReleaseStorage(client_);
      client_ = nullptr;
    }
    vcore::SetRunPath(savedRunPath_);
    std::error_code ec;
    fs::remove_all(RunDir, ec);
  }

 private:
  // The compiler of a module: it disposes its compiled data when it ends.
  class CHostCompiler : public qk_comp::CCompiler {
   public:
    ~CHostCompiler() override { Clear(); }
  };
  static qk_comp::CCompiler* MakeCompiler() { return new CHostCompiler; }

  static CTestHost*& Current() {
    static CTestHost* host = nullptr;
    return host;
  }
  static void Collect(char list, const char* text) {
    CTestHost* host = Current();
    if (host == nullptr || list != qk_log::kHookDebug) return;
    std::string line = w32::Cp1250ToUtf8(text);
    // "[date  time] text": the text alone.
    if (!line.empty() && line[0] == '[') {
      const std::size_t cut = line.find("] ");
      if (cut != std::string::npos) line = line.substr(cut + 2);
    }
    host->DebugLines.push_back(line);
  }
  bool Fail(const std::string& reason) {
    Error = reason;
    return false;
  }

  view::CBackground background_;
  qk5run::CRunModuleServices services_;
  qk5run::CRuntimeIDE* environment_ = nullptr;
  qk_ipc::CClientConnection* client_ = nullptr;
  qk_main::TCompilerMaker previousMaker_ = nullptr;
  qk_log::TOutputHook previousHook_ = nullptr;
  std::string savedRunPath_;
  bool started_ = false;
  bool running_ = false;
  bool stopped_ = false;
  bool stoppedAfterError_ = false;
};

}  // namespace vi_basic_test
