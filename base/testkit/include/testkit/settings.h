// Settings (environment variables) that a test changes for a while. The
// environment is the process's one shared table: setenv may move it while
// another thread reads it (getenv in a link thread, a time zone read in a
// timer, a name lookup), and that reader then reads freed memory. So a
// test changes a setting only while its own thread is alone in the
// process: TScopedSetting looks at the process's threads
// (/proc/self/task) and changes nothing while another runs; the test kit's
// own quiet threads (the time-limit watcher, which reads no setting once
// started) do not count. A thread that is ending is waited for, a short
// while at the time scale.
//
//   testkit::TScopedSetting home("QK_HOME", dir.string());   // set
//   testkit::TScopedSetting none("QK_LINK_KEY", std::nullopt); // removed
//   ...                                        // both restored at scope end
//   testkit::TScopedSettings settings;         // several, set one by one
//
// A test program whose system keeps threads from one case to the next
// (the platform layer's helpers live as long as the process) runs such a
// test in a process of its own (own_process.h), where the setting is made
// before the system starts its first thread.
//
// Threads: the caller's thread must be the only one (that is what it
// checks). Errors: a setting refused because other threads run throws
// std::logic_error naming them, before anything is changed; a restore
// refused for that reason at scope end is reported on standard error and
// the program aborts, unless this process runs one test alone and ends
// with it (the setting then simply stays).
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// Settings by name; nullopt: the setting is absent.
using TSettingList = std::vector<std::pair<std::string, std::optional<std::string>>>;

// A thread of this process: its id and its name (/proc's comm).
struct TThreadSeen {
  pid_t Tid = 0;
  std::string Name;
};

// The process's threads other than the caller and the test kit's quiet
// threads.
std::vector<TThreadSeen> OtherThreads();

// Waits until OtherThreads() is empty, at most ms at the time scale;
// answers what still runs then (empty: the caller is alone).
std::vector<TThreadSeen> WaitAlone(int ms);

// "2 other threads run: 4711 (w32 clock), 4712 (w32 sockets)".
std::string ThreadsText(const std::vector<TThreadSeen>& threads);

// The calling thread is one of the test kit's own, which never reads the
// environment: it does not count as another thread.
void NoteQuietThread();

// How long a setting waits for other threads to end, on an unloaded machine.
inline constexpr int kAloneWaitMs = 2000;

class TScopedSetting {
 public:
  // Sets name to value (nullopt: removes it). Throws std::logic_error,
  // changing nothing, while other threads run.
  TScopedSetting(std::string name, const std::optional<std::string>& value);
  ~TScopedSetting();
  TScopedSetting(const TScopedSetting&) = delete;
  TScopedSetting& operator=(const TScopedSetting&) = delete;

  // Changes the setting again within the scope, under the same check.
  void Set(const std::optional<std::string>& value);

 private:
  std::string name_;
  std::optional<std::string> saved_;  // the value before the scope
};

// The time zone (TZ) of a scope, read again (tzset) as it is set and once
// it is restored; under TScopedSetting's check.
class TScopedZone {
 public:
  explicit TScopedZone(const std::string& tz);

 private:
  struct TReread {
    ~TReread();
  } reread_;  // destroyed last: the zone is read again once it is restored
  TScopedSetting zone_;
};

// Several settings of one scope (a fixture's), each restored at its end:
//   settings.Set("QK_HOME", home); settings.Set("QK_MACHINE_HOME", home);
class TScopedSettings {
 public:
  // Sets name to value (nullopt: removes it), under TScopedSetting's check.
  void Set(const std::string& name, const std::optional<std::string>& value);

 private:
  std::map<std::string, std::unique_ptr<TScopedSetting>> settings_;
};

}  // namespace testkit
