// qksvc: the administration service of a computer, and its own control
// utility on the console. Without arguments, or with -q alone, it runs the
// service in the foreground (as its systemd unit starts it); with options
// it creates, deletes, starts or stops the unit. For tests the running
// service can write readings of its heap to its log (QK_SERVICE_TEST_HEAP_MS).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "qk_version/version.h"
#include "ipclink/ipserver.h"
#include "ipclink/linkkey.h"
#include "ipclink/wthread.h"
#include "qk/cp1250.h"
#include "qk_ipc/module.h"
#include "qk_ipc/server.h"
#include "rtbase/storage.h"
#include "svcutil/console.h"
#include "svcutil/svcutil.h"
#include "utilkit/sysmsg.h"
#include "w32/codepage.h"
#include "w32/errors.h"
#include "w32/registry.h"
#include "w32/service.h"
#include "w32/thread.h"

namespace {

using qk::DWORD;

constexpr DWORD kControlTimeout = 15000;
constexpr DWORD kWaitHint = 10000;
constexpr DWORD kDispatcherPoll = 10;
constexpr DWORD kDispatcherWait = 10000;
constexpr DWORD kMaxOptionText = 31;
constexpr DWORD kMaxLogText = 255;
constexpr DWORD kTypesSupported = 7;
constexpr DWORD kEventCategory = 0;
constexpr DWORD kEventId = 1;

const char16_t* const kServiceName = svcutil_def::defaultIPCSvcNameW;

// --- Console ------------------------------------------------------------------------

bool g_quiet = false;

void Out(const std::string& utf8) { svcutil::ConsoleOut(utf8); }

std::string ErrorText(DWORD code) { return svcutil::SystemErrorText(code); }

void Usage() {
  if (g_quiet) return;
  Out("\nQuorvik Lab IPC service control utility\n"
      "Usage: qksvc [-cdrs] [-h] [-q]\n"
      "  -c  creates service\n"
      "  -d  deletes service\n"
      "  -h  shows this help\n"
      "  -q  forces qksvc to run quietly\n"
      "  -r  starts service\n"
      "  -s  stops service\n");
}

void Result(const char* label, DWORD code) {
  if (!g_quiet) Out(std::string(label) + ErrorText(code) + "\n");
}

std::string OwnExecutable() { return svcutil::OwnExecutablePath(); }

// --- The service -----------------------------------------------------------------------

void Log(const char* message, DWORD code, bool withCode);

// For tests: with the setting, the running service writes the bytes its
// heap holds to its log every that many milliseconds ("heap in use: N
// bytes"), so that a test can tell what the service keeps from what it
// gives back. Not a number from kMinHeapReportMs to kMaxHeapReportMs:
// nothing is written.
constexpr const char* kHeapReportSetting = "QK_SERVICE_TEST_HEAP_MS";
constexpr unsigned long kMinHeapReportMs = 10, kMaxHeapReportMs = 60000;

// The period the setting gives, 0 for none.
unsigned long HeapReportPeriod() {
  const char* text = std::getenv(kHeapReportSetting);
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  const unsigned long ms = std::strtoul(text, &end, 10);
  return *end == 0 && ms >= kMinHeapReportMs && ms <= kMaxHeapReportMs ? ms : 0;
}

// The thread that writes the readings; the destructor ends it. The log
// must outlive it.
class CHeapReport {
 public:
  explicit CHeapReport(unsigned long periodMs) : thread_([this, periodMs] { Loop(periodMs); }) {}
  ~CHeapReport() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  CHeapReport(const CHeapReport&) = delete;
  CHeapReport& operator=(const CHeapReport&) = delete;

 private:
  void Loop(unsigned long periodMs) {
    std::unique_lock<std::mutex> hold(lock_);
    while (!wake_.wait_for(hold, std::chrono::milliseconds(periodMs), [this] { return stop_; })) {
      const std::string line = "heap in use: " + std::to_string(rtbase::StorageBytesInUse()) + " bytes";
      Log(line.c_str(), 0, false);
    }
  }
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

struct ServiceObject {
  w32::HANDLE eventSource = nullptr;
  w32::SERVICE_STATUS status{};
  w32::SERVICE_STATUS_HANDLE statusHandle = nullptr;
  vnet::CIPServer* ipServer = nullptr;
  qk_srv::CServer* server = nullptr;
  std::unique_ptr<CHeapReport> heapReport;  // ended before the event source
};

ServiceObject* g_service = nullptr;

// The event-log key, then the source. The source is registered whether or
// not the key could be stored: events always reach the journal.
void RegisterEventSource(ServiceObject* s) {
  const std::string key = std::string("SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\") +
                          svcutil_def::defaultIPCSvcDisplayName;
  w32::HKEY h = nullptr;
  DWORD disposition = 0;
  if (w32::RegCreateKeyExA(w32::HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr,
                           w32::REG_OPTION_NON_VOLATILE,
                           w32::KEY_READ | w32::KEY_CREATE_SUB_KEY | w32::KEY_SET_VALUE, nullptr,
                           &h, &disposition) == w32::ERROR_SUCCESS) {
    const std::string exe = w32::Utf8ToCp1250(OwnExecutable());
    w32::RegSetValueExA(h, "EventMessageFile", 0, w32::REG_EXPAND_SZ,
                        reinterpret_cast<const qk::BYTE*>(exe.c_str()),
                        static_cast<DWORD>(exe.size() + 1));
    const std::uint8_t types[4] = {kTypesSupported, 0, 0, 0};
    w32::RegSetValueExA(h, "TypesSupported", 0, w32::REG_DWORD, types, sizeof types);
    w32::RegCloseKey(h);
  }
  const std::u16string display = w32::Cp1250ToUtf16(svcutil_def::defaultIPCSvcDisplayName);
  s->eventSource = w32::RegisterEventSourceW(nullptr, display.c_str());
}

// message: CP1250. With a code the event is an error and carries its text.
void Log(const char* message, DWORD code, bool withCode) {
  if (g_service == nullptr || g_service->eventSource == nullptr) return;
  std::u16string text = w32::Cp1250ToUtf16(message);
  if (withCode) text += u": " + w32::Utf8ToUtf16(ErrorText(code));
  if (text.size() > kMaxLogText) text.resize(kMaxLogText);
  const char16_t* strings[] = {text.c_str()};
  w32::ReportEventW(g_service->eventSource,
                    withCode ? w32::EVENTLOG_ERROR_TYPE : w32::EVENTLOG_INFORMATION_TYPE,
                    kEventCategory, kEventId, nullptr, 1, 0, strings, nullptr);
}

bool Report(DWORD state, DWORD exitCode = 0) {
  w32::SERVICE_STATUS& st = g_service->status;
  if (st.dwCurrentState == state) {
    ++st.dwCheckPoint;
  } else {
    st.dwCurrentState = state;
    st.dwCheckPoint = 0;
  }
  st.dwWaitHint = kWaitHint;
  st.dwWin32ExitCode = exitCode;
  if (w32::SetServiceStatus(g_service->statusHandle, &st)) return true;
  Log("Volání SetServiceStatus failed skončilo chybou"_cz, w32::GetLastError(), true);
  return false;
}

void FreeService() {
  if (g_service == nullptr) return;
  g_service->heapReport.reset();
  if (g_service->eventSource != nullptr) w32::DeregisterEventSource(g_service->eventSource);
  delete g_service;
  g_service = nullptr;
}

void EndService(DWORD exitCode) {
  qk_srv::DoneServer(g_service->server);
  Report(w32::SERVICE_STOPPED, exitCode);
}

void Handler(DWORD control) {
  if (g_service == nullptr) return;
  switch (control) {
    case w32::SERVICE_CONTROL_STOP:
    case w32::SERVICE_CONTROL_SHUTDOWN:
      Report(w32::SERVICE_STOP_PENDING);
      qk_srv::DoneServer(g_service->server);
      Report(w32::SERVICE_STOPPED);
      Log("Služba Quorvik Lab IPC byla úspěšně zastavena."_cz, 0, false);
      FreeService();
      return;
    case w32::SERVICE_CONTROL_PAUSE:
      if (!Report(w32::SERVICE_PAUSE_PENDING)) break;
      // New administration connections are refused; open ones go on.
      g_service->ipServer->ForgetPort(qk_ipc::AdminPort(), vnet::lsStream);
      if (!Report(w32::SERVICE_PAUSED)) break;
      Log("Služba Quorvik Lab IPC byla úspěšně pozastavena."_cz, 0, false);
      return;
    case w32::SERVICE_CONTROL_CONTINUE:
      if (!Report(w32::SERVICE_CONTINUE_PENDING)) break;
      if (g_service->ipServer->RegisterPort(qk_ipc::AdminPort(), vnet::lsStream,
                                            g_service->server, 0, nullptr) != 0)
        break;
      if (!Report(w32::SERVICE_RUNNING)) break;
      Log("Služba Quorvik Lab IPC byla úspěšně rozběhnuta."_cz, 0, false);
      return;
    default:
      Report(g_service->status.dwCurrentState);
      return;
  }
  EndService(0);
  FreeService();
}

void ServiceMain(DWORD, char16_t**) {
  if (g_service == nullptr) {
    g_service = new ServiceObject;
    g_service->status.dwServiceType = w32::SERVICE_WIN32;
    g_service->status.dwCurrentState = w32::SERVICE_STOPPED;
    g_service->status.dwControlsAccepted =
        w32::SERVICE_ACCEPT_STOP | w32::SERVICE_ACCEPT_PAUSE_CONTINUE;
    g_service->status.dwWaitHint = kWaitHint;
  }
  RegisterEventSource(g_service);
  g_service->statusHandle = w32::RegisterServiceCtrlHandlerW(kServiceName, Handler);
  if (g_service->statusHandle == nullptr) {
    const DWORD code = w32::GetLastError();
    Log("Volání RegisterServiceCtrlHandler skončilo chybou"_cz, code, true);
    FreeService();
    return;
  }
  if (!Report(w32::SERVICE_START_PENDING)) return;
  qk_ipc::Init_();
  qk_srv::Init_();
  const DWORD r = qk_srv::CreateServer(false, g_service->ipServer, g_service->server);
  if (r != 0) {
    Log("Volání RegisterServiceCtrlHandler skončilo chybou"_cz, r, true);
    EndService(r);
    return;
  }
  if (Report(w32::SERVICE_RUNNING))
    Log("Služba Quorvik Lab IPC byla úspěšně spuštěna."_cz, 0, false);
  if (const unsigned long ms = HeapReportPeriod(); ms != 0) g_service->heapReport = std::make_unique<CHeapReport>(ms);
}

int RunService() {
  std::u16string name = kServiceName;
  const w32::SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
  if (!w32::StartServiceCtrlDispatcherW(table)) return static_cast<int>(w32::GetLastError());
  if (g_service != nullptr) {
    // The service ended in its start: its status carries the code.
    const DWORD code = g_service->status.dwWin32ExitCode;
    FreeService();
    if (code != 0) return static_cast<int>(code);
  }
  for (DWORD waited = 0; vwthread::DefaultDispatcherExists() && waited < kDispatcherWait;
       waited += kDispatcherPoll)
    w32::Sleep(kDispatcherPoll);
  return 0;
}

// --- Command line -------------------------------------------------------------------------------

constexpr unsigned kStop = 1, kDelete = 2, kCreate = 4, kRun = 8;
// The exit code of a command line that names no action it can take.
constexpr int kCommandLineError = 2;

// After a delete: what of the unit is left, when the delete failed.
void TellWhatTheDeleteLeft(DWORD result) {
  if (g_quiet || result == 0 || result == w32::ERROR_SERVICE_DOES_NOT_EXIST) return;
  const std::string unit = svcutil::UnitPath();
  std::error_code ec;
  if (std::filesystem::exists(unit, ec))
    Out("The unit file " + unit + " is left in place.\n");
  else
    Out("The unit file " + unit + " was removed; its links made by systemctl enable may remain.\n");
}

// The service, where the link's settings hold (a site key too weak to
// keep guessers out, or one with a blank, keeps it from starting).
int RunServiceOfSoundSettings() {
  if (!vnet::SiteKeySettingsHold("qksvc")) return kCommandLineError;
  return RunService();
}

int Control(int argc, char** argv) {
  unsigned flags = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.empty() || (arg[0] != '/' && arg[0] != '-')) {
      Out(std::string("error: bad character: ") + (arg.empty() ? "" : arg.substr(0, 1)) + "\n");
      Usage();
      return kCommandLineError;
    }
    const char option = arg.size() > 1 ? arg[1] : '\0';
    const char* conflict = nullptr;
    switch (option) {
      case 'c':
        if (flags & kDelete) conflict = "error: -c option cannot be used together with -d option";
        flags |= kCreate;
        break;
      case 'd':
        if (flags & (kCreate | kRun))
          conflict = "error: -d option cannot be used together with -[cr] options";
        flags |= kDelete;
        break;
      case 'r':
        if (flags & kDelete) conflict = "error: -r option cannot be used together with -d option";
        flags |= kRun;
        break;
      case 's':
        flags |= kStop;
        break;
      case 'q':
        g_quiet = true;
        break;
      case 'h':
      case '?':
        Usage();
        return 0;
      default:
        Out("error: unknown option: " + arg.substr(0, kMaxOptionText) + "\n");
        Usage();
        return kCommandLineError;
    }
    if (conflict != nullptr) {
      Out(std::string(conflict) + "\n");
      Usage();
      return kCommandLineError;
    }
  }
  // Quiet and nothing to do: the service itself runs, printing nothing.
  if (flags == 0) return RunServiceOfSoundSettings();
  // The steps run in this order; the first that fails ends the run with
  // its code, and the steps after it are not tried.
  DWORD result = 0;
  if (flags & kStop) {
    result = svcutil::StopDefaultService(kControlTimeout);
    Result("STOP   result: ", result);
    // A service that does not run has nothing to stop: the steps go on.
    if (result != 0 && result != w32::ERROR_SERVICE_NOT_ACTIVE) return static_cast<int>(result);
  }
  if (flags & kDelete) {
    result = svcutil::StopAndDeleteDefaultService(kControlTimeout);
    Result("DELETE result: ", result);
    TellWhatTheDeleteLeft(result);
    if (result != 0) return static_cast<int>(result);
  }
  if (flags & kCreate) {
    const std::u16string description = w32::Cp1250ToUtf16(qk_ipc_::qkServiceDescription);
    const std::u16string path = w32::Utf8ToUtf16(OwnExecutable());
    result = svcutil::CreateDefaultService(static_cast<DWORD>(path.size()), path.c_str(),
                                           static_cast<DWORD>(description.size()), description.c_str());
    Result("CREATE result: ", result);
    if (result != 0) return static_cast<int>(result);
  }
  if (flags & kRun) {
    result = svcutil::StartDefaultService(kControlTimeout);
    Result("RUN    result: ", result);
  }
  return static_cast<int>(result);
}

}  // namespace

int main(int argc, char** argv) {
  if (qk_version::PrintIfAsked(argc, argv, "qksvc")) return 0;
  if (argc <= 1) return RunServiceOfSoundSettings();
  return Control(argc, argv);
}
