// What both host programs (the runtime host qk5run and the development
// environment qk5) do the same way around the core: the settings root of
// their edition, the application file as the core reads paths, the core's
// log entries taken before any log window existed, the administration
// connection of the instance, the compiler the core makes for a module and
// the time limit of --stop-after.
//
// Threads: the GUI thread. Errors: ApplicationPath answers false with the
// reason; the administration connection is kept even when no service
// answers (the core reopens it at the next compile).
#pragma once

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "qk_comp/compiler.h"
#include "qk_ipc/handler.h"
#include "qk_ipc/records.h"

namespace qk5run {

// The framework's settings root: the product's key of the runtime edition
// (runtime) or of the development environment; the framework appends the
// version key itself.
std::string EditionRegistryRoot(bool runtime);

// The application file as the core reads paths (CP1250, full path); false
// with the reason when it cannot be named in CP1250 or is not a file.
bool ApplicationPath(const std::string& utf8, std::string& path, std::string& reason);

// Writes the entries the core logged before any log window existed to the
// console, each with its list's letter.
void PrintSinkEntries();

// The log window the core made at its built-in size (270 x 220, where
// the four tabs take two rows over a few lines, in the corner of the work
// area) gets the hosts' size, wide enough for a line of the log on one
// row of tabs and tall enough for a screenful of lines, its bottom right
// corner kept; a size the user's settings gave it stays, its place (from
// a larger screen, maybe) brought inside the screen there is now.
void GiveLogWindowRoom();

// The administration connection of this instance: opened to the local
// service, whose first record registers the instance; without a service
// the object stays and the run goes on. The host's use of the sockets
// starts here and ends with CloseAdministration.
qk_ipc::CClientConnection* OpenAdministration(const qk_ipc::TUniqueId& id);
void CloseAdministration(qk_ipc::CClientConnection*& client);

// The compiler of a module made for the core: it disposes its compiled
// data when it ends (the base class cannot, its clearing being virtual).
qk_comp::CCompiler* MakeRunCompiler();

// The time limit of --stop-after: once armed, it asks for the stop when
// the whole seconds have passed by the steady clock since it was last
// armed, never before. A thread of its own waits for the deadline and
// raises the stop as a stop signal does (view::RaiseStopRequest), so that
// a statement that holds the GUI thread is cancelled and the program's
// signal action follows; where no object holds the signals, the action
// is called on the GUI thread instead. Owned by the host's run, made,
// armed and ended on the GUI thread.
class CRunLimit {
 public:
  explicit CRunLimit(std::function<void()> action);
  ~CRunLimit();
  CRunLimit(const CRunLimit&) = delete;
  CRunLimit& operator=(const CRunLimit&) = delete;
  // Arms it anew for that many seconds from now.
  void Arm(std::uint32_t seconds);
  void Stop();

 private:
  void Watch();
  // The GUI thread's object the fallback action is posted to.
  QObject gui_;
  std::function<void()> action_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::chrono::steady_clock::time_point deadline_{};
  bool armed_ = false;
  bool ending_ = false;
  std::thread watcher_;
};

}  // namespace qk5run
