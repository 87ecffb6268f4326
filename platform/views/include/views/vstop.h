// SIGINT, SIGTERM and SIGHUP (a closed terminal, a logout) as stop
// requests of the GUI loop: the handler only
// writes the signal's number as one byte into a pipe (a self-pipe), whose
// reading end the GUI thread watches; the GUI thread reads the bytes and
// acts there, where the project manager may be reached. A program that a
// signal closes never drops an edit silently: it keeps what is unsaved in
// the recovery file RecoveryPath names, or, where the document's folder
// refuses it, in the user's own recovery folder, and says so on standard
// error (WriteRecoveryFile).
//
// Ownership: one CStopSignals at a time owns the handlers of the signals;
// it restores the handlers it replaced and closes the pipe when it ends.
// Threads: Install and the destructor on the GUI thread; the handler in
// whatever thread a signal lands. Errors: Install answers false (nothing
// installed) when the pipe or a handler cannot be made, or another object
// holds the signals already. RecoveryPath only composes a name;
// WriteRecoveryFile answers false with every place's reason.
#pragma once

#include <signal.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;
class QTimer;

namespace view {

// The signals that ask a program with a window or a database to stop.
inline constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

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
  // The same, with onStop called only at the top level of the GUI loop: a
  // signal that comes while nested loops run (a modal box or dialog, a
  // menu, a held button's tracking) ends them as their cancel
  // (EndNestedLoops), and onStop follows once the loop is back at the top
  // level, so that what it closes is no longer in use by the callers of
  // those loops. Signals that come meanwhile make no second call.
  bool InstallAndWatchAtTopLevel(std::function<void()> onStop);

 private:
  void Uninstall();
  // Install, and the reading end watched: onStop called at once, or at
  // the top level (InstallAndWatchAtTopLevel).
  bool Watch(std::function<void()> onStop, bool atTopLevel);
  std::unique_ptr<QSocketNotifier> notifier_;
  // Looks for the top level while a stop waits for it.
  std::unique_ptr<QTimer> topLevelPoll_;
  std::function<void()> onStop_;
  int readFd_ = -1;
  int writeFd_ = -1;
  bool installed_ = false;
  std::array<struct sigaction, kStopSignals.size()> old_{};
};

// A display that goes away (the X server ends, the connection to it
// breaks) is a stop as SIGTERM is. The window system then ends the
// program at once (exit code 1) right after it says so; WatchDisplayLoss
// has onLost run before that, once, on the GUI thread, from inside the
// window system's event handling: onLost stops what runs (with
// ServeWithoutDisplay serving the stop meanwhile), keeps the unsaved work
// and ends the program itself with its own exit code (std::exit). GUI
// thread, after the application object exists; a later call replaces
// onLost, an empty one ends the watch (the window system's own end
// follows a loss then).
void WatchDisplayLoss(std::function<void()> onLost);

// Serves the GUI thread's messages and timers, the framework's events and
// Qt's posted events, but nothing of the window system, which is gone,
// until done() answers true (true) or ms have passed (false). GUI thread,
// for onLost of WatchDisplayLoss.
bool ServeWithoutDisplay(const std::function<bool()>& done, int ms);

// The recovery file of a document that a stop would lose: beside the
// document, its name with ".recovery" before its extension
// ("/a/plant.qk" gives "/a/plant.recovery.qk"); for a document without a
// file, untitled (a name with its extension) in the current folder.
std::string RecoveryPath(const std::string& document, const std::string& untitled);

// The user's own folder for recovery files that a document's folder
// refuses (a read-only folder, a full disk): "recovery" in the user's
// settings folder ($QK_HOME, by default ~/.config/quorvik).
std::string RecoveryFolder();

// Writes one file: true when path holds it whole; false with the reason
// (UTF-8) otherwise, leaving no part of it behind.
using TRecoveryWriter = std::function<bool(const std::string& path, std::string& reason)>;

// Keeps a recovery file: write is called for beside (RecoveryPath's
// name); where that fails, for the same name in RecoveryFolder() (made
// for the user alone when missing), numbered ("plant.recovery-2.qk" on)
// when an earlier recovery file holds it. The path written in written;
// false when neither place took it, with each place and its reason in
// error.
bool WriteRecoveryFile(const std::string& beside, const TRecoveryWriter& write, std::string& written,
                       std::string& error);

}  // namespace view
