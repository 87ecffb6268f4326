// SIGINT and SIGTERM as stop requests of the GUI loop: the handler only
// writes the signal's number as one byte into a pipe (a self-pipe), whose
// reading end the GUI thread watches; the GUI thread reads the bytes and
// acts there, where the project manager may be reached. A program that a
// signal closes never drops an edit silently: it keeps what is unsaved in
// the recovery file RecoveryPath names and says so on standard error.
//
// Ownership: one CStopSignals at a time owns the handlers of both signals;
// it restores the handlers it replaced and closes the pipe when it ends.
// Threads: Install and the destructor on the GUI thread; the handler in
// whatever thread a signal lands. Errors: Install answers false (nothing
// installed) when the pipe or a handler cannot be made, or another object
// holds the signals already. RecoveryPath only composes a name.
#pragma once

#include <signal.h>

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace view {

class CStopSignals {
 public:
  CStopSignals();
  ~CStopSignals();
  CStopSignals(const CStopSignals&) = delete;
  CStopSignals& operator=(const CStopSignals&) = delete;

  bool Install();
  // The descriptor to watch for reading (-1 before Install).
  int ReadFd() const { return readFd_; }
  // Reads what arrived; the number of the last signal, 0 when none.
  int Take();
  // Install, and the framework's loop calls onStop for the signals that
  // arrive (it reads them); false as Install.
  bool InstallAndWatch(std::function<void()> onStop);

 private:
  void Uninstall();
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> onStop_;
  int readFd_ = -1;
  int writeFd_ = -1;
  bool installed_ = false;
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

// The recovery file of a document that a stop would lose: beside the
// document, its name with ".recovery" before its extension
// ("/a/plant.qk" gives "/a/plant.recovery.qk"); for a document without a
// file, untitled (a name with its extension) in the current folder.
std::string RecoveryPath(const std::string& document, const std::string& untitled);

}  // namespace view
