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

#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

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

// The time limit of --stop-after: once armed, it calls its action when
// the whole seconds have passed by the steady clock since it was last
// armed, never before (its timer is precise, where a coarse one may fire a
// twentieth early, and a wake before the deadline waits out the rest).
// Owned by the host's run; the action runs on the GUI thread.
class CRunLimit {
 public:
  explicit CRunLimit(std::function<void()> action);
  // Arms it anew for that many seconds from now.
  void Arm(std::uint32_t seconds);
  void Stop() { timer_.stop(); }

 private:
  QTimer timer_;
  std::chrono::steady_clock::time_point deadline_{};
  std::function<void()> action_;
};

}  // namespace qk5run
