// The desktop test harness: a private X display (Xvfb on a display number
// of its own, optionally with the openbox window manager), the host
// programs qk5 and qk5run started on it as child processes, and the real X
// input that drives them. Every pointer move, click, drag, key and typed
// text goes through the X server's XTest extension (xdotool without
// --window, which would send synthetic events instead), so the programs
// meet exactly the input path a person's mouse and keyboard take; windows
// are found, resized, iconified and restored from outside, as a desktop
// does; pictures of the screen are taken with ImageMagick's import.
// scripts/bootstrap installs Xvfb (with xkbcomp), openbox, xdotool,
// x11-utils (xprop, xwininfo, xmessage) and imagemagick.
//
//   desktop::CDisplay x;
//   ASSERT_TRUE(x.Start(1280, 1024, true, dir)) << x.Error;
//   desktop::CProgram qk5(x, dir, QK5_PROGRAM, {"--stop-after", "60", file});
//   const desktop::TWindow main = x.WaitWindow("Quorvik Lab", qk5.Pid());
//   ASSERT_NE(0u, main) << qk5.Err();
//   x.Click(x0 + 100, y0 + 200); x.Type("abc"); x.Key("ctrl+s");
//   ASSERT_TRUE(desktop::WaitUntil([&] { return ...; }));
//   qk5.Signal(SIGTERM);
//   EXPECT_TRUE(x.WaitNoWindow(".+", qk5.Pid(), desktop::kReactMs));
//   EXPECT_EQ(0, qk5.Wait());
//
// Waiting. Nothing sleeps for a fixed time: WaitUntil polls a condition
// every 20 ms up to a bound (kWaitMs unless the caller names a shorter
// one), and every X tool runs under a bound of its own. Every bound, the
// callers' too, is multiplied by the suite's time scale
// (testkit/time_scale.h: QK_TEST_TIME_SCALE, raised on few cores and
// under load). Under load a wait takes longer but gives the same answer;
// a named wait of the harness (a window, a program's output, its end, the
// display's start) that times out says on standard error what it waited
// for and what it saw. Two kinds of wait have no condition to poll: a
// negative check (Never: nothing may happen within a time, scaled as
// the waits are) and the gap a click keeps from the press before it so as
// not to make a double click (CDisplay::AfterDoubleClickTime, a minimum
// that is not scaled).
//
// Ownership. CDisplay owns its Xvfb and window manager; CProgram owns its
// child; each runs in a process group of its own: destroying either kills
// (SIGKILL) and reaps everything it started. The groups are also watched
// by the test's reaper (testkit/reaper.h), which kills them when the test
// program dies without its destructors (an abort, ctest's time-out).
// Destroy the programs before their display (declare the display first).
//
// Threads: the test's; nothing here is shared between threads.
// Errors: Start answers false with the reason in Error; an X tool that
// fails makes its call answer false (or 0 / nullopt); a program that
// cannot be started ends at once with exit code 127.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qk5run_test {
class CHostChild;
}

namespace desktop {

namespace fs = std::filesystem;

// Long enough for a start under the sanitizers (times the time scale).
inline constexpr int kWaitMs = 60000;
// How soon a program reacts to a stop (a signal, its time limit, the
// click that ends it): every window of it is gone by then (times the time
// scale). The windows of the sanitizer build go some 300 ms after a stop
// on a quiet machine, and took over 2 s in a run of three test jobs a
// core whose load average stayed below the cores' count (so the time
// scale stayed 1); a program that does not react keeps them for good.
// Its exit after that runs the sanitizers' checks, which take their time
// on a loaded machine, so the end itself is waited for with the bound of
// a start.
inline constexpr int kReactMs = 5000;

// Polls done() every 20 ms until it answers true (true) or ms times the
// time scale have passed (false).
bool WaitUntil(const std::function<bool()>& done, int ms = kWaitMs);

// A deliberate negative check: polls happened() every 20 ms for ms times
// the time scale and answers true when it never answered true (false at
// once when it does). A load that slows the program slows what must not
// happen too, so the time is scaled as the waits are.
bool Never(const std::function<bool()>& happened, int ms);

// The double-click interval of the programs under test (Qt's, 400 ms)
// with a margin: a press this long after the one before is a click of its
// own.
inline constexpr int kDoubleClickGapMs = 700;

// The whole content of a file ("" when it cannot be read).
std::string ReadFileText(const fs::path& file);

// The run directory the host programs are started from: the test build's
// (the folder of QK_DESKTOP_QK5), or the folder that QK_DESKTOP_BIN names,
// so that the desktop set runs the programs of another build of the same
// tree (scripts/test --release-desktop names the release build's
// build/bin). A test that makes a private run directory of links builds
// it from this one.
fs::path RunDirectory();
// The program to start for program: one of the test build's run directory
// is taken by the same name from RunDirectory(); any other path (a test's
// own program, a copy in a test's folder) stays as it is. CProgram starts
// every program through it.
std::string HostProgram(const std::string& program);

// The seconds a program given "--stop-after seconds" runs: seconds times
// the time scale, rounded up.
int StopAfterSeconds(int seconds);

// A port of the loopback for a server that the test starts later beside
// its programs (the administration service a program is given by
// QK_ADMIN_PORT, say), where nothing listens until then: free for TCP and
// UDP a moment ago, drawn at random below the range the system hands out
// for outgoing connections, so that no connection takes it meanwhile, and
// claimed for the test program's run (testkit/port_claim.h), so that no
// other test program chooses it. 0 when none was free.
int ClaimedLoopbackPort();
// Whether a server listens on the loopback port: a connection to it is
// taken (and closed at once).
bool LoopbackListening(int port);

// A text as an extended regular expression that matches exactly it (for
// window names that hold a file's name).
inline std::string RegexLiteral(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::string_view(".[]{}()\\*+?^$|").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// An X window id.
using TWindow = unsigned long;

struct TRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

class CDisplay {
 public:
  // Whether the tools are installed; the first one missing in *missing.
  static bool Available(bool windowManager, std::string* missing = nullptr);

  CDisplay() = default;
  ~CDisplay();
  CDisplay(const CDisplay&) = delete;
  CDisplay& operator=(const CDisplay&) = delete;

  // Starts the display (width x height, 24 bits). windowManager: openbox
  // on it, started and waited for until it has mapped a window of its
  // own probe (xmessage), so that the first window of a program started
  // at once is mapped too; without it
  // windows have no frames, no focus policy and no iconified state, as on
  // a bare X server. folder: where the window manager keeps its settings
  // and log (a temporary folder of the test; required with it).
  bool Start(int width = 1280, int height = 1024, bool windowManager = false, const fs::path& folder = {});
  // The work area the display announces to its programs (_NET_WORKAREA
  // on the root, set by the window manager or, without one, by Start): the
  // screen less a task bar's strip of kTaskBarHeight at the bottom, as a
  // desktop keeps it.
  static constexpr int kTaskBarHeight = 30;
  TRect WorkArea() const;
  // ":N", the value of DISPLAY for programs on this display.
  const std::string& Name() const { return name_; }
  bool HasWindowManager() const { return wmPid_ > 0; }

  // The pointer (screen coordinates; button 1 is the left one). Each call
  // moves and presses in one run of xdotool, so that the press follows
  // the motion at once (a menu popped up by Qt takes a click that comes
  // a moment after a separate motion as a click outside). Drag presses at
  // the start, moves in steps (so that the program sees the motion) and
  // releases at the end.
  bool MoveMouse(int x, int y) const;
  bool Click(int x, int y, int button = 1) const;
  bool DoubleClick(int x, int y) const;
  bool Drag(int fromX, int fromY, int toX, int toY, int button = 1) const;
  bool ButtonDown(int button = 1) const;
  bool ButtonUp(int button = 1) const;
  // Where the pointer is now; nothing when xdotool cannot say.
  std::optional<std::pair<int, int>> MouseLocation() const;
  // Waits until kDoubleClickGapMs have passed since the last press of a
  // button through this display, or since shown when that is later (a
  // pop-up list seen then, which takes no click within the interval of
  // its showing: it would be the release of the click that opened it);
  // at once when they have. The programs tell a double click by the X
  // server's time stamps of the presses, and each call above ends once
  // the server has taken its events, so the gap holds however slowly the
  // programs run: it is a minimum, not scaled.
  void AfterDoubleClickTime(std::chrono::steady_clock::time_point shown = {}) const;

  // The keyboard, to the window with the input focus. Type enters UTF-8
  // text; Key presses one or more key combinations as xdotool names them
  // ("Delete", "BackSpace", "ctrl+s", "shift+F5", "alt+F4", "Return").
  // The Czech letters have keys of their own in the display's keyboard
  // map (Start puts them on its unused keys): xdotool gives a letter that
  // the map lacks a key only for the moment of its press, and a program
  // that reads the map after that moment (a loaded one) loses the letter.
  // delayMs is the pause between two keys (0: as fast as xdotool types).
  bool Type(const std::string& text, int delayMs = 30) const;
  bool Key(const std::string& keys) const;

  // The mapped (viewable) windows whose name matches the extended regular
  // expression name; of the process pid only, when pid is not 0.
  std::vector<TWindow> FindWindows(const std::string& name, pid_t pid = 0) const;
  // The first such window, waited for up to ms; 0 when none came.
  TWindow WaitWindow(const std::string& name, pid_t pid = 0, int ms = kWaitMs) const;
  // Waits until no such window is mapped.
  bool WaitNoWindow(const std::string& name, pid_t pid = 0, int ms = kWaitMs) const;
  // The first mapped window of the process (any name) that is not among
  // before (a dialog or a menu that opens), waited for up to ms; 0 when
  // none came.
  TWindow WaitNewWindow(const std::vector<TWindow>& before, pid_t pid, int ms = kWaitMs) const;
  // For a failure's message: the mapped windows of the process (of any
  // when pid is 0) with their places and sizes, then its windows that are
  // not mapped with their state (the named waits say the same when they
  // time out).
  std::string WindowsSeen(pid_t pid = 0) const;
  // Waits until the window is viewable and two reads in a row give it the
  // same place and size (a new window that the window manager or the
  // program still places); false when it did not settle within ms.
  bool WaitSteady(TWindow w, int ms = kWaitMs) const;
  std::string WindowName(TWindow w) const;
  // The window's place on the screen and its size (of its client area).
  std::optional<TRect> Geometry(TWindow w) const;
  // The window that has the keyboard focus (0 when none can be read).
  TWindow FocusedWindow() const;
  // Whether the window is iconified (its WM_STATE says so) / mapped.
  bool IsIconic(TWindow w) const;
  bool IsViewable(TWindow w) const;

  // What a desktop does to a window from outside: give it the focus
  // (through the window manager when there is one), move it, resize it,
  // iconify it and restore it.
  bool Activate(TWindow w) const;
  bool MoveWindow(TWindow w, int x, int y) const;
  bool Resize(TWindow w, int width, int height) const;
  bool Minimize(TWindow w) const;
  bool Restore(TWindow w) const;

  // The X server and its window manager end at once (killed), as a
  // display that goes away does; nothing of the display answers after.
  void KillServer();

  // The picture of the whole screen, or of one window, as PNG.
  bool Screenshot(const fs::path& file) const;
  bool ScreenshotWindow(TWindow w, const fs::path& file) const;

  // Runs an X tool on this display with an argument vector, at most ms
  // (times the time scale);
  // its standard output in *out. The exit code; -1 on a time-out (the tool
  // is killed) or a signal.
  int Run(const std::vector<std::string>& args, std::string* out = nullptr, int ms = 20000) const;

  std::string Error;

 private:
  bool Fail(const std::string& why);
  bool StartWindowManager(const fs::path& folder);
  bool WaitWindowManagerRunning();
  // Puts the Czech letters on unused keys of the display's keyboard map.
  bool AddCzechKeys(const fs::path& folder);
  // Notes the time of a button press (Click, DoubleClick, Drag, ButtonDown).
  void Pressed() const;
  std::string name_;
  mutable std::chrono::steady_clock::time_point lastPress_{};
  pid_t xPid_ = -1, wmPid_ = -1;
  int width_ = 0, height_ = 0;
};

class CProgram {
 public:
  // Starts program with args on the display: DISPLAY set, Qt on its xcb
  // platform, QK_HEADLESS and the scripted answers removed, and, so that
  // runs side by side never meet, its own registry stores, runtime folder
  // and administration ports under folder, where its standard output and
  // error go too (stdout.txt, stderr.txt). environment is applied last
  // (an empty value removes the setting). The seconds of a --stop-after
  // in args are a limit like the waits' and become StopAfterSeconds of
  // them, so that a slow machine does not end the program before the
  // test is done with it.
  CProgram(const CDisplay& display, const fs::path& folder, const std::string& program,
           const std::vector<std::string>& args,
           const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~CProgram();
  CProgram(const CProgram&) = delete;
  CProgram& operator=(const CProgram&) = delete;

  // The process id (also its process group's), kept after the end.
  pid_t Pid() const { return pid_; }
  bool Running() const;
  void Signal(int sig) const;
  // The exit code; -1 when the program did not end within ms (it is
  // killed) or ended by a signal. Later calls answer the same.
  int Wait(int ms = kWaitMs);
  // Milliseconds from the call of Wait to the end (-1 when it was killed).
  long WaitedMs() const { return waitedMs_; }
  std::string Out() const;
  std::string Err() const;
  // Waits until the standard output (or error) holds text.
  bool WaitOutput(const std::string& text, int ms = kWaitMs) const;
  bool WaitError(const std::string& text, int ms = kWaitMs) const;

 private:
  std::unique_ptr<qk5run_test::CHostChild> child_;
  pid_t pid_ = -1;
  bool ended_ = false;
  int exit_ = -1;
  long waitedMs_ = -1;
};

}  // namespace desktop
