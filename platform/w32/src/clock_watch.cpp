// The watch of the wall clock: when anybody sets the clock, every top-level
// window of the process is posted WM_TIMECHANGE, as the system tells windows
// of a changed time. A timer on the real-time clock, armed far ahead with
// cancel-on-set, is cancelled by the kernel whenever the clock is set; the
// watch thread then broadcasts and arms the timer again.
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <thread>

#include "thread_state.h"
#include "w32/message.h"
#include "w32/thread.h"
#include "w32/window.h"

namespace w32 {
namespace detail {
namespace {

// How far ahead the timer is armed; when it runs out it is simply armed again.
constexpr std::time_t kArmAheadSeconds = 24 * 60 * 60;

bool ArmClockTimer(int fd) {
  itimerspec its{};
  if (clock_gettime(CLOCK_REALTIME, &its.it_value) != 0) return false;
  its.it_value.tv_sec += kArmAheadSeconds;
  return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &its, nullptr) == 0;
}

// Runs for the life of the process (the thread is detached and holds no
// lock while it waits).
void WatchClock(int fd) {
  NameHelperThread("clock");
  while (ArmClockTimer(fd)) {
    std::uint64_t expirations = 0;
    const ssize_t got = read(fd, &expirations, sizeof expirations);
    if (got < 0 && errno == ECANCELED) {
      PostMessageW(HWND_BROADCAST, WM_TIMECHANGE, 0, 0);
    } else if (got < 0 && errno != EINTR) {
      break;
    }
  }
  close(fd);
}

}  // namespace

void StartClockWatch() {
  static std::once_flag once;
  std::call_once(once, [] {
    const int fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
    if (fd < 0) return;  // no watch: windows learn of clock changes only from broadcasts
    std::thread(WatchClock, fd).detach();
  });
}

}  // namespace detail
}  // namespace w32
