// The service dispatcher on POSIX signals: the service main on its own
// thread, controls delivered on the dispatcher's thread.
#include "w32/service.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "w32/errors.h"

namespace w32 {

namespace {

// The one service of the process.
struct ServiceState {
  std::mutex m;
  bool running = false;        // a dispatcher runs
  LPHANDLER_FUNCTION handler = nullptr;
  SERVICE_STATUS status{};
};

ServiceState& State() {
  static ServiceState s;
  return s;
}

// The handle given out: the address of the state, compared only.
SERVICE_STATUS_HANDLE Handle() { return &State(); }

constexpr long kPollNs = 50'000'000;  // signals are looked for every 50 ms

DWORD ControlOfSignal(int sig) {
  switch (sig) {
    case SIGUSR1: return SERVICE_CONTROL_PAUSE;
    case SIGUSR2: return SERVICE_CONTROL_CONTINUE;
    default: return SERVICE_CONTROL_STOP;
  }
}

}  // namespace

BOOL StartServiceCtrlDispatcherW(const SERVICE_TABLE_ENTRYW* table) {
  if (table == nullptr || table[0].lpServiceProc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return qk::FALSE_;
  }
  ServiceState& s = State();
  {
    std::lock_guard<std::mutex> g(s.m);
    if (s.running) {
      SetLastError(ERROR_BUSY);
      return qk::FALSE_;
    }
    s.running = true;
    s.handler = nullptr;
    s.status = SERVICE_STATUS{};
    s.status.dwCurrentState = SERVICE_STOPPED;
  }
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGTERM, SIGINT, SIGUSR1, SIGUSR2}) sigaddset(&set, sig);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &set, &previous);

  std::atomic<bool> mainEnded{false};
  WCHAR* argv[] = {table[0].lpServiceName, nullptr};
  std::thread main([&] {
    table[0].lpServiceProc(1, argv);
    mainEnded = true;
  });
  const timespec poll{0, kPollNs};
  for (;;) {
    bool stopped;
    {
      std::lock_guard<std::mutex> g(s.m);
      stopped = s.status.dwCurrentState == SERVICE_STOPPED;
    }
    if (mainEnded && stopped) break;
    const int sig = sigtimedwait(&set, nullptr, &poll);
    if (sig <= 0) continue;
    LPHANDLER_FUNCTION handler;
    {
      std::lock_guard<std::mutex> g(s.m);
      handler = s.handler;
    }
    if (handler != nullptr) handler(ControlOfSignal(sig));
  }
  main.join();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  std::lock_guard<std::mutex> g(s.m);
  s.running = false;
  s.handler = nullptr;
  return qk::TRUE_;
}

SERVICE_STATUS_HANDLE RegisterServiceCtrlHandlerW(const WCHAR*, LPHANDLER_FUNCTION handler) {
  if (handler == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  ServiceState& s = State();
  std::lock_guard<std::mutex> g(s.m);
  if (!s.running) {
    SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
    return nullptr;
  }
  s.handler = handler;
  return Handle();
}

BOOL SetServiceStatus(SERVICE_STATUS_HANDLE handle, const SERVICE_STATUS* status) {
  if (handle != Handle() || status == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return qk::FALSE_;
  }
  ServiceState& s = State();
  std::lock_guard<std::mutex> g(s.m);
  s.status = *status;
  return qk::TRUE_;
}

}  // namespace w32
