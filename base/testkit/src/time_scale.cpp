// The time scale of the tests' waits (time_scale.h): the factor from the
// setting or from the machine, and the polling waits that apply it.
#include "testkit/time_scale.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace testkit {

namespace {

// Below this many cores the limits grow in proportion.
constexpr double kReferenceCores = 4.0;
// The load per core counted at most.
constexpr double kMaxLoadFactor = 4.0;
// ThreadSanitizer runs the code several times slower than AddressSanitizer.
constexpr double kThreadSanitizerFactor = 3.0;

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

// The last minute's load average; 0 when it cannot be read.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  return (in >> load) ? load : 0.0;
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

TScale Automatic() {
  TMachineLoad m;
  m.UsableCores = UsableCores();
  m.OnlineCores = OnlineCores();
  m.Load = LoadAverage();
  m.ThreadSanitizer = ThreadSanitizerBuild();
  const double factor = AutomaticTimeScale(m);
  return {factor, Figure(factor) + " (automatic: " + std::to_string(m.UsableCores) + " of " +
                      std::to_string(m.OnlineCores) + " cores usable, load " + Figure(m.Load) +
                      (m.ThreadSanitizer ? ", ThreadSanitizer" : "") + ")"};
}

TScale Compute() {
  const char* set = std::getenv("QK_TEST_TIME_SCALE");
  if (set == nullptr || *set == '\0') return Automatic();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(set, &end);
  if (errno == 0 && end != set && *end == '\0' && std::isfinite(v) && v > 0)
    return {v, Figure(v) + " (QK_TEST_TIME_SCALE)"};
  TScale a = Automatic();
  std::fprintf(stderr, "QK_TEST_TIME_SCALE=%s is not a positive number: the time scale is %s\n", set,
               a.Text.c_str());
  return a;
}

const TScale& Scale() {
  static std::once_flag once;
  static TScale scale;
  std::call_once(once, [] { scale = Compute(); });
  return scale;
}

}  // namespace

double AutomaticTimeScale(const TMachineLoad& machine) {
  const int usable = std::max(1, machine.UsableCores);
  const int online = std::max(usable, machine.OnlineCores);
  // Fewer cores than the limits were written for.
  double factor = std::max(1.0, kReferenceCores / usable);
  // More runnable tasks than the machine has cores.
  const double load = std::isfinite(machine.Load) ? machine.Load : 0.0;
  factor *= std::clamp(load / online, 1.0, kMaxLoadFactor);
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

bool WaitUntil(const std::function<bool()>& done, int ms, int pollMs) {
  return PollUntil(done, ScaledMs(ms), pollMs);
}

bool WaitFor(const std::string& what, const std::function<bool()>& done, int ms,
             const std::function<std::string()>& seen, int pollMs) {
  const int limit = ScaledMs(ms);
  if (PollUntil(done, limit, pollMs)) return true;
  std::ostringstream s;
  s << "waited " << limit << " ms (" << ms << " ms, time scale " << TimeScaleText() << ") for " << what;
  if (seen) s << "; saw: " << seen();
  s << "\n";
  std::fputs(s.str().c_str(), stderr);
  return false;
}

}  // namespace testkit
