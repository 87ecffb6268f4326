// The time scale of the tests' waits (time_scale.h): the factor from the
// setting or from the machine, and the polling waits that apply it.
#include "testkit/time_scale.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace testkit {

namespace {

// Below this many cores the limits grow in proportion.
constexpr double kReferenceCores = 4.0;
// ThreadSanitizer runs the code several times slower than AddressSanitizer.
constexpr double kThreadSanitizerFactor = 3.0;
// How old a measure of the machine may be before it is taken again.
constexpr auto kRemeasureAfter = std::chrono::milliseconds(500);
// How old the count of the tasks on the mask's cores may be.
constexpr auto kRecountMaskAfter = std::chrono::seconds(2);
// The field of a task's /proc stat that names the core it last ran on.
constexpr int kStatProcessorField = 39;

struct TScale {
  double Factor = 1.0;
  std::string Text;
};

// The cores this process may run on (its affinity mask).
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The cores the machine has online, whatever this process's mask.
int OnlineCores() {
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(std::min(n, 1L << 20)) : UsableCores();
}

// The last minute's load average and the tasks runnable now, not counting
// the reader ("0.52 0.58 0.59 3/412 8446" of /proc/loadavg); 0 for what
// cannot be read.
void ReadLoad(TMachineLoad& m) {
  std::ifstream in("/proc/loadavg");
  double load = 0, five = 0, fifteen = 0;
  long running = 0;
  char slash = 0;
  if (!(in >> load)) return;
  m.Load = load;
  if (in >> five >> fifteen >> running >> slash && slash == '/')
    m.Runnable = static_cast<int>(std::clamp(running - 1, 0L, 1L << 20));
}

// The tasks runnable now on the cores of this thread's affinity mask, each
// task counted on the core its stat names (field 39), the counting thread
// left out; -1 when the mask or /proc cannot be read.
int CountMaskRunnable() {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  if (::sched_getaffinity(0, sizeof mask, &mask) != 0) return -1;
  const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return -1;
  int count = 0;
  char stat[1024];
  while (const dirent* p = ::readdir(proc)) {
    if (p->d_name[0] < '0' || p->d_name[0] > '9') continue;
    const std::string folder = std::string("/proc/") + p->d_name + "/task/";
    DIR* tasks = ::opendir(folder.c_str());
    if (tasks == nullptr) continue;  // the process ended meanwhile
    while (const dirent* t = ::readdir(tasks)) {
      if (t->d_name[0] < '0' || t->d_name[0] > '9' || std::atoi(t->d_name) == self) continue;
      const int fd = ::open((folder + t->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      const ssize_t n = ::read(fd, stat, sizeof stat - 1);
      ::close(fd);
      if (n <= 0) continue;
      stat[n] = '\0';
      // "pid (name) S ppid ...": the fields after the name, the state first.
      const char* after = std::strrchr(stat, ')');
      if (after == nullptr || after[1] != ' ' || after[2] != 'R') continue;
      const char* field = after + 2;
      for (int i = 3; i < kStatProcessorField && field != nullptr; ++i) {
        field = std::strchr(field, ' ');
        if (field != nullptr) ++field;
      }
      if (field == nullptr) continue;
      const int core = std::atoi(field);
      if (core >= 0 && core < CPU_SETSIZE && CPU_ISSET(core, &mask)) ++count;
    }
    ::closedir(tasks);
  }
  ::closedir(proc);
  return count;
}

bool ThreadSanitizerBuild() {
#if defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

std::string Figure(double v) {
  std::ostringstream s;
  s.precision(3);
  s << v;
  return s.str();
}

// This machine's figures now. The tasks on the mask's cores, where the
// mask leaves a core out, are counted only when maskRunnable holds no
// count (below 0), which then keeps the count.
TMachineLoad Measure(int& maskRunnable) {
  TMachineLoad m;
  m.UsableCores = UsableCores();
  m.OnlineCores = OnlineCores();
  ReadLoad(m);
  if (m.UsableCores < m.OnlineCores) {
    if (maskRunnable < 0) maskRunnable = CountMaskRunnable();
    m.MaskRunnable = maskRunnable;
  }
  m.ThreadSanitizer = ThreadSanitizerBuild();
  return m;
}

TScale Automatic(int& maskRunnable) {
  const TMachineLoad m = Measure(maskRunnable);
  const double factor = AutomaticTimeScale(m);
  const std::string onMask = m.MaskRunnable >= 0 ? ", " + std::to_string(m.MaskRunnable) + " on them" : "";
  return {factor, Figure(factor) + " (automatic: " + std::to_string(m.UsableCores) + " of " +
                      std::to_string(m.OnlineCores) + " cores usable, load " + Figure(m.Load) + ", " +
                      std::to_string(m.Runnable) + " runnable" + onMask +
                      (m.ThreadSanitizer ? ", ThreadSanitizer" : "") + ")"};
}

// The hand setting as the environment has it: the factor it gives, or
// nothing when there is none or it is refused.
std::optional<TScale> ReadHandSetting() {
  const char* set = std::getenv("QK_TEST_TIME_SCALE");
  if (set == nullptr || *set == '\0') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(set, &end);
  if (errno == 0 && end != set && *end == '\0' && std::isfinite(v) && v > 0)
    return TScale{v, Figure(v) + " (QK_TEST_TIME_SCALE)"};
  std::fprintf(stderr, "QK_TEST_TIME_SCALE=%s is not a positive number: the time scale is the automatic one, %s\n",
               set, [] {
                 int count = -1;
                 return Automatic(count).Text;
               }().c_str());
  return std::nullopt;
}

// The hand setting, read once per process (a child forked by a test reads
// its own).
// The locks of the figures. They, and the figures, are never destroyed:
// a thread that outlives the program's static objects (the program's
// time-limit watcher) may still ask. A fork takes both, so that a child
// forked while another thread measured finds them free.
std::mutex& HandLock() {
  static std::mutex& lock = *new std::mutex;
  return lock;
}
std::mutex& ScaleLock() {
  static std::mutex& lock = *new std::mutex;
  return lock;
}
void LockForFork() {
  HandLock().lock();
  ScaleLock().lock();
}
void UnlockAfterFork() {
  ScaleLock().unlock();
  HandLock().unlock();
}
[[maybe_unused]] const int forkHandlers = ::pthread_atfork(LockForFork, UnlockAfterFork, UnlockAfterFork);

std::optional<TScale> HandSetting() {
  std::mutex& lock = HandLock();
  static pid_t readBy = 0;
  static std::optional<TScale>& hand = *new std::optional<TScale>;
  const std::lock_guard<std::mutex> hold(lock);
  if (readBy != ::getpid()) {
    hand = ReadHandSetting();
    readBy = ::getpid();
  }
  return hand;
}

// The factor of now: the hand setting, or the automatic factor measured
// again when its measure has grown old.
TScale Scale() {
  if (const auto hand = HandSetting()) return *hand;
  std::mutex& lock = ScaleLock();
  static TScale& measured = *new TScale;
  static std::chrono::steady_clock::time_point at;
  static pid_t measuredBy = 0;  // a forked child measures its own machine share
  const std::lock_guard<std::mutex> hold(lock);
  const auto now = std::chrono::steady_clock::now();
  // The count of the mask's tasks reads every task of the machine: it is
  // taken again less often than the load.
  static int maskRunnable = -1;
  static std::chrono::steady_clock::time_point maskAt;
  if (measuredBy != ::getpid() || now - at >= kRemeasureAfter) {
    if (measuredBy != ::getpid() || now - maskAt >= kRecountMaskAfter) {
      maskRunnable = -1;
      maskAt = now;
    }
    measured = Automatic(maskRunnable);
    at = now;
    measuredBy = ::getpid();
  }
  return measured;
}

}  // namespace

TMachineLoad MachineLoadNow() {
  int count = -1;
  return Measure(count);
}

double AutomaticTimeScale(const TMachineLoad& machine) {
  const int usable = std::max(1, machine.UsableCores);
  const int online = std::max(usable, machine.OnlineCores);
  // Fewer cores than the limits were written for.
  double factor = std::max(1.0, kReferenceCores / usable);
  // More runnable tasks than the machine has cores.
  const double load = std::max(std::isfinite(machine.Load) ? machine.Load : 0.0,
                               static_cast<double>(machine.Runnable));
  double perCore = load / online;
  if (machine.MaskRunnable >= 0) perCore = std::max(perCore, static_cast<double>(machine.MaskRunnable) / usable);
  factor *= std::max(1.0, perCore);
  if (machine.ThreadSanitizer) factor *= kThreadSanitizerFactor;
  return std::min(factor, kMaxTimeScale);
}

double TimeScale() { return Scale().Factor; }

std::string TimeScaleText() { return Scale().Text; }

int ScaledMs(int ms) {
  const double v = std::ceil(static_cast<double>(ms) * TimeScale());
  return static_cast<int>(std::clamp(v, 1.0, 2147483647.0));
}

std::chrono::milliseconds Scaled(std::chrono::milliseconds limit) {
  const double v = std::ceil(static_cast<double>(limit.count()) * TimeScale());
  return std::chrono::milliseconds(static_cast<long long>(std::max(1.0, v)));
}

bool PollUntil(const std::function<bool()>& done, int limitMs, int pollMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
  return true;
}

bool PollScaled(const std::function<bool()>& done, int ms, const std::function<double()>& scale, int pollMs) {
  using Clock = std::chrono::steady_clock;
  // The part of the limit used up, in milliseconds of an unloaded machine.
  double used = 0;
  auto last = Clock::now();
  while (!done()) {
    const auto now = Clock::now();
    const double factor = scale();
    used += std::chrono::duration<double, std::milli>(now - last).count() /
            (std::isfinite(factor) && factor > 0 ? factor : 1.0);
    last = now;
    if (used >= ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
  return true;
}

bool WaitUntil(const std::function<bool()>& done, int ms, int pollMs) {
  return PollScaled(done, std::max(ms, 1), TimeScale, pollMs);
}

bool WaitFor(const std::string& what, const std::function<bool()>& done, int ms,
             const std::function<std::string()>& seen, int pollMs) {
  const auto start = std::chrono::steady_clock::now();
  if (WaitUntil(done, ms, pollMs)) return true;
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::ostringstream s;
  s << "waited " << waited << " ms (" << ms << " ms at the time scale it met, now " << TimeScaleText() << ") for "
    << what;
  if (seen) s << "; saw: " << seen();
  s << "\n";
  std::fputs(s.str().c_str(), stderr);
  return false;
}

}  // namespace testkit
