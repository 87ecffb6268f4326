// SIGINT, SIGTERM and SIGHUP (a closed terminal, a logout) and a display
// that goes away as stop requests of the GUI loop, and a call that waits
// for the loop's top level. The signal's handler only
// writes the signal's number as one byte into a pipe (a self-pipe), whose
// reading end the GUI thread watches; the GUI thread reads the bytes and
// acts there, where the project manager may be reached. A program that a
// signal closes never drops an edit silently: it keeps what is unsaved in
// the recovery file RecoveryPath names, or, where the document's folder
// refuses it, in the user's own recovery folder, and says so on standard
// error (WriteRecoveryFile).
//
// Every loop that a person holds open (a modal run, a box or dialog, a
// menu, a held button's tracking) ends on a stop the same way: the stop
// ends them as their cancel (EndNestedLoops, which CTopLevelCall and the
// signals watched at the top level call) and acts once the loop is back at
// its top level; a display that goes away ends the program from where it
// is (EndProgramOnDisplayLoss).
//
// Ownership: one CStopSignals at a time owns the handlers of the signals;
// it restores the handlers it replaced and closes the pipe when it ends.
// A CTopLevelCall that ends drops the call it waits to make.
// Threads: Install, the destructor and everything else on the GUI thread;
// the handler in whatever thread a signal lands. Errors: Install answers
// false (nothing installed) when the pipe or a handler cannot be made, or
// another object holds the signals already. RecoveryPath only composes a
// name; WriteRecoveryFile answers false with every place's reason.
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

// Whether a stop signal came to the CStopSignals that holds the signals
// (it stays true). Any thread.
bool StopSignalArrived();

// A stop request made as a stop signal (SIGTERM) makes it, from any thread
// (a time limit's own): the watches below fire and the holder's onStop
// follows on the GUI thread. False, with nothing done, while no
// CStopSignals holds the signals.
bool RaiseStopRequest();

// Work that a stop signal gives up, such as a database statement that
// holds the GUI thread: while the object lives, a watcher thread of the
// framework calls the action once a stop signal came, and again every
// 100 ms while it stays (at once when the signal came before). Once the
// destructor returned the action runs no more, so a plug-in may pass its
// own code. Threads: made and ended on any one thread; the action runs on
// the watcher (or in the constructor) and must not make or end a watch.
class CStopSignalWatch {
 public:
  explicit CStopSignalWatch(std::function<void()> onStop);
  ~CStopSignalWatch();
  CStopSignalWatch(const CStopSignalWatch&) = delete;
  CStopSignalWatch& operator=(const CStopSignalWatch&) = delete;
  // Calls the action (the watcher's, under its lock).
  void Fire();

 private:
  std::function<void()> onStop_;
};

// A call made at the top level of the GUI loop: Request makes it at once
// there; inside nested loops it ends them as their cancel
// (EndNestedLoops) and makes the call once the loop is back at its top
// level, so that what the call closes is no longer in use by the callers
// of those loops. Requests that come while it waits make no second call.
class CTopLevelCall {
 public:
  explicit CTopLevelCall(std::function<void()> call);
  ~CTopLevelCall();
  CTopLevelCall(const CTopLevelCall&) = delete;
  CTopLevelCall& operator=(const CTopLevelCall&) = delete;

  void Request();
  // Whether a request waits for the top level.
  bool Waiting() const;

 private:
  std::function<void()> call_;
  // Looks for the top level while a request waits for it.
  std::unique_ptr<QTimer> poll_;
};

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
  // The same, with onStop called only at the top level of the GUI loop
  // (a CTopLevelCall): a signal that comes while nested loops run (a modal
  // box or dialog, a menu, a held button's tracking) ends them as their
  // cancel, and onStop follows once the loop is back at the top level.
  // Signals that come meanwhile make no second call.
  bool InstallAndWatchAtTopLevel(std::function<void()> onStop);

 private:
  void Uninstall();
  // Install, and the reading end watched: onStop called at once, or at
  // the top level (InstallAndWatchAtTopLevel).
  bool Watch(std::function<void()> onStop, bool atTopLevel);
  std::unique_ptr<QSocketNotifier> notifier_;
  // Calls onStop at the top level (InstallAndWatchAtTopLevel).
  std::unique_ptr<CTopLevelCall> atTopLevel_;
  std::function<void()> onStop_;
  int readFd_ = -1;
  int writeFd_ = -1;
  bool installed_ = false;
  std::array<struct sigaction, kStopSignals.size()> old_{};
};

// Catches the stop signals from a program's first line on, before its
// CStopSignals exists: one that comes meanwhile is kept, and the next
// Install reads it as if it had come then; the signals' default actions
// come back when that object ends. Main thread, before other threads are
// made; false when a handler cannot be set.
bool CatchStopSignalsEarly();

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

// The way a program with unsaved work ends on a display that goes away
// (WatchDisplayLoss with this onLost): keep runs once, from wherever the
// loop is (no nested loop can end first: nothing of the window system
// answers any more), keeps the unsaved work, says so on standard error and
// answers the exit code, with which the program then ends (std::exit); an
// empty keep ends the watch.
void EndProgramOnDisplayLoss(std::function<int()> keep);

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
