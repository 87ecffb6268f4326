// One time scale for every wait of the test suite. A test waits for a
// condition, never for a fixed time, and each wait has a time limit that
// only a fault reaches; the limits are written for an unloaded machine of
// a few cores under AddressSanitizer and multiplied here by one factor:
//
//   QK_TEST_TIME_SCALE  when set by hand (a number above 0: 2, 0.5, 3.5);
//   otherwise the automatic factor, the product of
//     - the cores factor, 4 / usable cores when the program may run on
//       fewer than four cores: how much less of a machine it gets than
//       the limits were written for (its affinity mask: taskset counts);
//     - the load factor, the load per core when it is above 1: how many
//       runnable tasks share each core. The machine's load is the larger
//       of the last minute's load average and the tasks runnable at the
//       moment (the average lags a load that has just risen by most of a
//       minute); both count the tasks of the whole machine, so they are
//       set against the whole machine's cores. Where the affinity mask
//       leaves this program fewer cores than the machine has, the tasks
//       runnable now on those cores (each task's core as /proc has it)
//       are set against them too, and the larger of the two counts: a
//       crowd on the program's own cores slows it while the rest of the
//       machine idles;
//     - 3 in a ThreadSanitizer build,
//   at most kMaxTimeScale.
//
// The hand setting is read once per process. The automatic factor follows
// the machine: it is measured again when it is asked for and its last
// measure is older than half a second (one read of /proc/loadavg, so it
// stays cheap), and a wait uses up its limit at the pace of the factor it
// meets, polled as it goes: a limit of 5 s that meets a factor of 1 for
// 2 s and then one of 3 ends after 2 + 3 x 3 = 11 s. A load that rises
// in the middle of a wait makes it longer, as one that was there at its
// start does.
//
//   ASSERT_TRUE(testkit::WaitFor("the log's last line", [&] { return ...; }, 5000,
//                                [&] { return log.Text(); }));
//
// Threads: any; the factor is measured under a lock. Errors: a setting
// that is not a positive number is reported once on standard error and
// the automatic factor is used.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace testkit {

inline constexpr double kMaxTimeScale = 16.0;

// The factor of every time limit now (1 or more unless set lower by hand).
double TimeScale();
// How the factor came about, for messages ("2 (automatic: 2 of 15 cores
// usable, load 5.1)").
std::string TimeScaleText();

// What the automatic factor is worked out from.
struct TMachineLoad {
  int UsableCores = 1;   // the cores of the affinity mask
  int OnlineCores = 1;   // the cores the machine has online
  double Load = 0;       // the last minute's load average of the machine
  int Runnable = 0;      // the machine's tasks runnable now, not counting this one
  // The tasks runnable now on the usable cores, not counting the thread
  // that counts; -1 when they were not counted (the mask holds every
  // online core).
  int MaskRunnable = -1;
  bool ThreadSanitizer = false;
};
// This machine's figures now, measured (the mask's runnable tasks counted
// only when the mask leaves out some online core).
TMachineLoad MachineLoadNow();
// The automatic factor for those figures (what TimeScale() answers when no
// hand setting is made, with this machine's figures).
double AutomaticTimeScale(const TMachineLoad& machine);
// A time limit multiplied by the factor of now (never less than 1 ms):
// for a limit handed on whole (a child's time-out, a socket's); a wait of
// the test itself is better one of the waits below, which grow with the
// load they meet.
int ScaledMs(int ms);
std::chrono::milliseconds Scaled(std::chrono::milliseconds limit);
// The time limit of a child program that the test ends itself, a
// backstop: seconds of an unloaded machine at the slowest pace the suite
// allows. The test's waits follow the load each meets, and on a loaded
// machine they add up to more than the seconds of an unloaded one; a
// limit scaled once at the child's start would end it in the middle of
// the case.
inline long long BackstopSeconds(int seconds) { return static_cast<long long>(seconds * kMaxTimeScale); }

// Polls done() every pollMs until it answers true (true) or limitMs, not
// scaled, have passed (false). done() is called at least once.
bool PollUntil(const std::function<bool()>& done, int limitMs, int pollMs = 10);

// Polls done() every pollMs until it answers true (true) or the limit ms
// is used up (false). Each stretch of time between two polls uses up its
// length divided by scale(), read at the stretch's end; done() is called
// at least once.
bool PollScaled(const std::function<bool()>& done, int ms, const std::function<double()>& scale, int pollMs = 10);

// The same at the pace of TimeScale(): ms are the limit on an unloaded
// machine.
bool WaitUntil(const std::function<bool()>& done, int ms, int pollMs = 10);

// WaitUntil that says on time-out, on standard error, what it waited for,
// for how long, and what seen() answers then (the state it saw).
bool WaitFor(const std::string& what, const std::function<bool()>& done, int ms,
             const std::function<std::string()>& seen = {}, int pollMs = 10);

}  // namespace testkit
