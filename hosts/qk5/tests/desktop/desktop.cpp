// The desktop test harness (desktop.h): the private X display, its window
// manager, the X tools that drive it, and the host programs run on it.
#include "desktop.h"

#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "child_program.h"
#include "qk5run/command_line.h"
#include "testkit/port_claim.h"
#include "testkit/reaper.h"
#include "testkit/time_scale.h"

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;

long ElapsedMs(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// Replaces the child's standard stream fd by file (or /dev/null).
void Redirect(int fd, const char* file) {
  const int to = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (to >= 0) {
    ::dup2(to, fd);
    ::close(to);
  }
}

[[noreturn]] void Exec(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execvp(argv[0], argv.data());
  ::_exit(127);
}

// How often the harness polls a condition.
constexpr int kPollMs = 20;

// The title of the window that shows the window manager runs.
constexpr char kProbeTitle[] = "qk_desktop_probe";
// The system's window manager settings, which a display's own copy keeps
// but for the strip its task bar keeps free.
constexpr char kSystemOpenboxSettings[] = "/etc/xdg/openbox/rc.xml";

// Kills the process group of pid, reaps pid and takes the group off the
// reaper's list.
void KillGroup(pid_t pid) { testkit::EndGroup(pid); }

// The last part of a long text, for a message.
std::string Tail(const std::string& text, std::size_t n = 2000) {
  return text.size() > n ? "..." + text.substr(text.size() - n) : text;
}

std::string Number(long v) { return std::to_string(v); }

std::string WindowText(TWindow w) { return std::to_string(w); }

}  // namespace

bool WaitUntil(const std::function<bool()>& done, int ms) { return testkit::WaitUntil(done, ms, kPollMs); }

bool Never(const std::function<bool()>& happened, int ms) {
  bool seen = false;
  (void)testkit::WaitUntil([&] { return seen = happened(); }, ms, kPollMs);
  return !seen;
}

std::string ReadFileText(const fs::path& file) { return qk5run_test::ReadFileText(file); }

fs::path RunDirectory() {
  const char* other = std::getenv("QK_DESKTOP_BIN");
  if (other != nullptr && *other != '\0') return fs::path(other);
  return fs::path(QK_DESKTOP_QK5).parent_path();
}

std::string HostProgram(const std::string& program) {
  const fs::path path(program);
  std::error_code ec;
  if (!fs::equivalent(path.parent_path(), fs::path(QK_DESKTOP_QK5).parent_path(), ec)) return program;
  return (RunDirectory() / path.filename()).string();
}

namespace {

// Whether a new socket of the type takes the port of host by take
// (::bind or ::connect); the socket is closed again.
bool Takes(int type, in_addr_t host, int port, int (*take)(int, const sockaddr*, socklen_t)) {
  const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(host);
  const bool taken = take(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  ::close(s);
  return taken;
}

}  // namespace

int ClaimedLoopbackPort() { return static_cast<int>(testkit::ClaimFreePort()); }

bool LoopbackListening(int port) { return Takes(SOCK_STREAM, INADDR_LOOPBACK, port, ::connect); }

// ---- CDisplay --------------------------------------------------------------

bool CDisplay::Available(bool windowManager, std::string* missing) {
  std::vector<std::string> tools = {"Xvfb", "xkbcomp", "xdotool", "xprop", "xwininfo", "import"};
  if (windowManager) tools.insert(tools.end(), {"openbox", "xmessage"});
  for (const auto& t : tools)
    if (!qk5run_test::HaveProgram(t)) {
      if (missing) *missing = t;
      return false;
    }
  return true;
}

CDisplay::~CDisplay() {
  if (wmPid_ > 0) KillGroup(wmPid_);
  if (xPid_ > 0) {
    ::kill(xPid_, SIGTERM);
    int status = 0;
    if (!WaitUntil([&] { return ::waitpid(xPid_, &status, WNOHANG) == xPid_; }, 5000)) KillGroup(xPid_);
    else testkit::ForgetGroup(xPid_);
  }
}

void CDisplay::KillServer() {
  for (pid_t* pid : {&wmPid_, &xPid_}) {
    if (*pid > 0) KillGroup(*pid);
    *pid = -1;
  }
}

bool CDisplay::Fail(const std::string& why) {
  Error = why;
  return false;
}

bool CDisplay::Start(int width, int height, bool windowManager, const fs::path& folder) {
  std::string missing;
  if (!Available(windowManager, &missing)) return Fail(missing + " is not installed");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Fail("no pipe");
  const std::string screen = Number(width) + "x" + Number(height) + "x24";
  xPid_ = testkit::ForkInGroup();
  if (xPid_ == 0) {
    Redirect(1, "/dev/null");
    Redirect(2, "/dev/null");
    // The write end survives the exec; Xvfb writes the display number
    // it chose (a free one) and a line feed once it serves.
    const int fd = ::dup(fds[1]);
    // -r: no auto-repeat. A key that xdotool presses stays down until its
    // release comes, and a loaded machine may hold xdotool off between the
    // two for longer than the server's repeat delay: the server would then
    // send the key twice ("floww" for a typed "flow").
    Exec({"Xvfb", "-displayfd", Number(fd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset", "-r"});
  }
  ::close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  const auto start = Clock::now();
  const int limit = testkit::ScaledMs(kWaitMs);
  char c = 0;
  while (ElapsedMs(start) < limit && ::poll(&p, 1, 1000) >= 0) {
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  if (number.empty())
    return Fail("Xvfb did not start within " + Number(ElapsedMs(start)) + " ms (time scale " +
                testkit::TimeScaleText() + ")");
  name_ = ":" + number;
  width_ = width;
  height_ = height;
  if (!AddCzechKeys(folder)) return false;
  if (windowManager) return StartWindowManager(folder);
  // Without a window manager the work area is announced on the root as a
  // desktop's task bar would have it announced.
  const TRect area = WorkArea();
  if (Run({"xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
           Number(area.X) + ", " + Number(area.Y) + ", " + Number(area.Width) + ", " + Number(area.Height)}) != 0)
    return Fail("the work area cannot be set on the root");
  return true;
}

TRect CDisplay::WorkArea() const { return TRect{0, 0, width_, height_ - kTaskBarHeight}; }

namespace {

// The Czech letters the keyboard map gets, small and capital on one key.
constexpr const char* kCzechKeys[][2] = {
    {"aacute", "Aacute"}, {"ccaron", "Ccaron"}, {"dcaron", "Dcaron"}, {"eacute", "Eacute"},
    {"ecaron", "Ecaron"}, {"iacute", "Iacute"}, {"ncaron", "Ncaron"}, {"oacute", "Oacute"},
    {"rcaron", "Rcaron"}, {"scaron", "Scaron"}, {"tcaron", "Tcaron"}, {"uacute", "Uacute"},
    {"uring", "Uring"},   {"yacute", "Yacute"}, {"zcaron", "Zcaron"}};

// The keyboard map (xkbcomp's text of it) with the Czech letters on keys
// that its keycodes name and its symbols leave without any; "" when it
// has too few such keys.
std::string WithCzechKeys(const std::string& map) {
  const std::size_t codes = map.find("xkb_keycodes"), symbols = map.find("xkb_symbols");
  if (codes == std::string::npos || symbols == std::string::npos) return "";
  const std::size_t symbolsEnd = map.find("\n};", symbols);
  if (symbolsEnd == std::string::npos) return "";
  std::set<std::string> used;
  std::istringstream s(map.substr(symbols, symbolsEnd - symbols));
  for (std::string word; s >> word;) {
    if (word != "key" || !(s >> word) || word.size() < 3 || word.front() != '<') continue;
    used.insert(word.substr(1, word.find('>') - 1));
  }
  std::vector<std::string> free;
  std::istringstream k(map.substr(codes, map.find("\n};", codes) - codes));
  for (std::string line; std::getline(k, line);) {
    const std::size_t open = line.find('<'), close = line.find(">"), equals = line.find('=');
    if (open == std::string::npos || close == std::string::npos || equals == std::string::npos || close > equals ||
        line.find("alias") != std::string::npos)
      continue;
    const std::string name = line.substr(open + 1, close - open - 1);
    if (!used.count(name)) free.push_back(name);
  }
  if (free.size() < std::size(kCzechKeys)) return "";
  std::string added;
  for (std::size_t i = 0; i < std::size(kCzechKeys); ++i)
    added += "    key <" + free[i] + "> { [ " + kCzechKeys[i][0] + ", " + kCzechKeys[i][1] + " ] };\n";
  return map.substr(0, symbolsEnd + 1) + added + map.substr(symbolsEnd + 1);
}

}  // namespace

bool CDisplay::AddCzechKeys(const fs::path& folder) {
  std::string map;
  if (Run({"xkbcomp", "-xkb", name_, "-"}, &map) != 0) return Fail("xkbcomp could not read the keyboard map");
  const std::string czech = WithCzechKeys(map);
  if (czech.empty()) return Fail("the keyboard map has no room for the Czech letters");
  const fs::path dir = folder.empty() ? fs::temp_directory_path() : folder;
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path file = dir / ("keyboard" + name_.substr(1) + "." + Number(::getpid()) + ".xkb");
  if (!(std::ofstream(file, std::ios::binary) << czech)) return Fail("cannot write " + file.string());
  const bool loaded = Run({"xkbcomp", file.string(), name_}) == 0;
  fs::remove(file, ec);
  return loaded ? true : Fail("xkbcomp could not load the keyboard map with the Czech letters");
}

bool CDisplay::StartWindowManager(const fs::path& folder) {
  if (folder.empty()) return Fail("the window manager needs a folder");
  const fs::path home = folder / "openbox-home";
  fs::create_directories(home / "config" / "openbox");
  // The system's settings with a bottom margin for the task bar, which
  // the work area the manager announces leaves out.
  std::string settings = ReadFileText(kSystemOpenboxSettings);
  const std::string bottom = "<bottom>0</bottom>";
  const std::size_t margins = settings.find("<margins>");
  const std::size_t at = margins == std::string::npos ? margins : settings.find(bottom, margins);
  if (at == std::string::npos) return Fail(std::string("no margins in ") + kSystemOpenboxSettings);
  settings.replace(at, bottom.size(), "<bottom>" + Number(kTaskBarHeight) + "</bottom>");
  std::ofstream(home / "config" / "openbox" / "rc.xml") << settings;
  wmPid_ = testkit::ForkInGroup();
  if (wmPid_ == 0) {
    ::setenv("DISPLAY", name_.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    Redirect(1, "/dev/null");
    Redirect(2, (home / "openbox.err").c_str());
    Exec({"openbox", "--sm-disable"});
  }
  // The window manager manages the screen once it has set its check
  // window on the root.
  std::string root;
  const bool up = testkit::WaitFor("openbox to manage the screen", [&] {
    return Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, &root) == 0 &&
           root.find("window id") != std::string::npos;
  }, kWaitMs, [&] { return "the root's _NET_SUPPORTING_WM_CHECK: " + root; }, kPollMs);
  if (!up) return Fail("openbox did not start: " + ReadFileText(home / "openbox.err"));
  return WaitWindowManagerRunning();
}

// Openbox, while it starts, reads X events into a queue of its own, and
// once it runs it looks at that queue only when a new event wakes it: a
// window mapped while it was starting stays unmapped until something else
// happens on the display (in a test: never). So the display is handed out
// only once the manager has mapped a probe window, with a change of a root
// property now and then to wake it; then the probe ends.
bool CDisplay::WaitWindowManagerRunning() {
  const pid_t probe = testkit::ForkInGroup();
  if (probe == 0) {
    ::setenv("DISPLAY", name_.c_str(), 1);
    Redirect(1, "/dev/null");
    Redirect(2, "/dev/null");
    Exec({"xmessage", "-title", kProbeTitle, "probe"});
  }
  long wakes = 0;
  const bool mapped = testkit::WaitFor("openbox to map a probe window", [&] {
    if (!FindWindows(std::string("^") + kProbeTitle + "$").empty()) return true;
    Run({"xprop", "-root", "-f", "_QK_WAKE", "32c", "-set", "_QK_WAKE", Number(++wakes)});
    return false;
  }, kWaitMs, [&] { return "no probe window mapped after " + Number(wakes) + " wakes"; }, kPollMs);
  KillGroup(probe);
  return mapped ? true : Fail("openbox does not map windows");
}

int CDisplay::Run(const std::vector<std::string>& args, std::string* out, int ms) const {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = testkit::ForkInGroup();
  if (pid == 0) {
    ::setenv("DISPLAY", name_.c_str(), 1);
    ::dup2(fds[1], 1);
    Redirect(2, "/dev/null");
    Exec(args);
  }
  ::close(fds[1]);
  std::string text;
  const auto start = Clock::now();
  ms = testkit::ScaledMs(ms);
  char buffer[4096];
  for (;;) {
    const long left = ms - ElapsedMs(start);
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  const bool ended = testkit::PollUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                        static_cast<int>(std::max<long>(0, ms - ElapsedMs(start))), kPollMs);
  if (!ended) {
    std::fprintf(stderr, "desktop: %s did not end within %d ms (time scale %s)\n", args.front().c_str(), ms,
                 testkit::TimeScaleText().c_str());
    KillGroup(pid);
    return -1;
  }
  testkit::ForgetGroup(pid);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// The xdotool words that bring the pointer to x, y and wait until it is
// there. xdotool's --sync waits for a motion, and where the pointer stands
// at the place already it gives up only after a time-out of its own (some
// 15 seconds): then a move to the neighbouring point first makes the
// waited move a real one. Anywhere else the pointer goes straight there,
// so a view sees no motion but the one the test makes.
void AddMoveTo(const CDisplay& display, std::vector<std::string>& args, int x, int y) {
  if (display.MouseLocation() == std::make_pair(x, y))
    args.insert(args.end(), {"mousemove", Number(x > 0 ? x - 1 : x + 1), Number(y)});
  args.insert(args.end(), {"mousemove", "--sync", Number(x), Number(y)});
}

}  // namespace

std::optional<std::pair<int, int>> CDisplay::MouseLocation() const {
  std::string where;
  int x = 0, y = 0;
  if (Run({"xdotool", "getmouselocation"}, &where) != 0 || std::sscanf(where.c_str(), "x:%d y:%d", &x, &y) != 2)
    return std::nullopt;
  return std::make_pair(x, y);
}

void CDisplay::Pressed() const { lastPress_ = Clock::now(); }

void CDisplay::AfterDoubleClickTime(Clock::time_point shown) const {
  const auto until = std::max(lastPress_, shown) + std::chrono::milliseconds(kDoubleClickGapMs);
  const auto now = Clock::now();
  if (now < until) std::this_thread::sleep_for(until - now);
}

bool CDisplay::MoveMouse(int x, int y) const {
  std::vector<std::string> args = {"xdotool"};
  AddMoveTo(*this, args, x, y);
  return Run(args) == 0;
}

bool CDisplay::Click(int x, int y, int button) const {
  std::vector<std::string> args = {"xdotool"};
  AddMoveTo(*this, args, x, y);
  args.insert(args.end(), {"click", Number(button)});
  const bool done = Run(args) == 0;
  Pressed();
  return done;
}

bool CDisplay::DoubleClick(int x, int y) const {
  std::vector<std::string> args = {"xdotool"};
  AddMoveTo(*this, args, x, y);
  args.insert(args.end(), {"click", "--repeat", "2", "--delay", "60", "1"});
  const bool done = Run(args) == 0;
  Pressed();
  return done;
}

bool CDisplay::ButtonDown(int button) const {
  const bool done = Run({"xdotool", "mousedown", Number(button)}) == 0;
  Pressed();
  return done;
}
bool CDisplay::ButtonUp(int button) const { return Run({"xdotool", "mouseup", Number(button)}) == 0; }

bool CDisplay::Drag(int fromX, int fromY, int toX, int toY, int button) const {
  constexpr int kSteps = 8;
  std::vector<std::string> args = {"xdotool"};
  AddMoveTo(*this, args, fromX, fromY);
  args.insert(args.end(), {"mousedown", Number(button)});
  // While the button is held every step is a real motion: a step that
  // would stay on the point of the one before is left out.
  int lastX = fromX, lastY = fromY;
  for (int i = 1; i <= kSteps; ++i) {
    const int x = fromX + (toX - fromX) * i / kSteps, y = fromY + (toY - fromY) * i / kSteps;
    if (x == lastX && y == lastY) continue;
    args.insert(args.end(), {"sleep", "0.03", "mousemove", "--sync", Number(x), Number(y)});
    lastX = x;
    lastY = y;
  }
  args.insert(args.end(), {"mouseup", Number(button)});
  const bool done = Run(args) == 0;
  Pressed();
  return done;
}

bool CDisplay::Type(const std::string& text, int delayMs) const {
  return Run({"xdotool", "type", "--delay", std::to_string(delayMs), "--", text}) == 0;
}

bool CDisplay::Key(const std::string& keys) const {
  std::vector<std::string> args = {"xdotool", "key", "--delay", "40"};
  std::istringstream s(keys);
  for (std::string k; s >> k;) args.push_back(k);
  return Run(args) == 0;
}

namespace {

// The window ids xdotool's search printed, one a line.
std::vector<TWindow> WindowList(const std::string& out) {
  std::vector<TWindow> found;
  std::istringstream s(out);
  for (std::string line; std::getline(s, line);)
    if (!line.empty()) found.push_back(std::stoul(line));
  return found;
}

}  // namespace

std::vector<TWindow> CDisplay::FindWindows(const std::string& name, pid_t pid) const {
  std::vector<std::string> args = {"xdotool", "search", "--onlyvisible"};
  // --all: the window of that process and that name (xdotool's default
  // is either).
  if (pid > 0) args.insert(args.end(), {"--all", "--pid", Number(pid)});
  args.insert(args.end(), {"--name", name});
  std::string out;
  if (Run(args, &out) != 0) return {};
  return WindowList(out);
}

namespace {

// The names of windows, at most kNamed of them, for a message.
std::string Names(const CDisplay& display, const std::vector<TWindow>& windows) {
  constexpr std::size_t kNamed = 20;
  std::string names;
  for (std::size_t i = 0; i < windows.size() && i < kNamed; ++i) {
    names += (names.empty() ? "\"" : ", \"") + display.WindowName(windows[i]) + "\"";
    if (const auto g = display.Geometry(windows[i]))
      names += " " + Number(g->Width) + "x" + Number(g->Height) + "+" + Number(g->X) + "+" + Number(g->Y);
  }
  if (windows.size() > kNamed) names += " and " + Number(static_cast<long>(windows.size() - kNamed)) + " more";
  return names;
}

// The lines of a tool's output that hold one of keys, each with its runs
// of blanks made one, joined on one line.
std::string Lines(const std::string& out, const std::vector<std::string>& keys) {
  std::string text;
  std::istringstream s(out);
  for (std::string line; std::getline(s, line);) {
    if (std::none_of(keys.begin(), keys.end(), [&](const std::string& k) { return line.find(k) != std::string::npos; }))
      continue;
    std::string word, words;
    for (std::istringstream l(line); l >> word;) words += (words.empty() ? "" : " ") + word;
    text += (text.empty() ? "" : ", ") + words;
  }
  return text;
}

// Why a window is not shown, as the X server and the window manager have
// it: its map state and override-redirect, the window it lies in (the
// manager's frame once it manages it), its WM_STATE, _NET_WM_STATE, the
// window it is transient for and its desktop against the screen's.
std::string UnmappedState(const CDisplay& display, TWindow w) {
  std::string info, tree, props, root;
  display.Run({"xwininfo", "-id", WindowText(w)}, &info);
  display.Run({"xwininfo", "-tree", "-id", WindowText(w)}, &tree);
  display.Run({"xprop", "-id", WindowText(w), "WM_STATE", "_NET_WM_STATE", "WM_TRANSIENT_FOR", "_NET_WM_DESKTOP"},
              &props);
  display.Run({"xprop", "-root", "_NET_CURRENT_DESKTOP"}, &root);
  return Lines(info, {"Map State", "Override Redirect"}) + ", " + Lines(tree, {"Parent window id"}) + ", " +
         Lines(props, {"WM_STATE", "window state", "_NET_WM_STATE", "WM_TRANSIENT_FOR", "_NET_WM_DESKTOP"}) + ", " +
         Lines(root, {"_NET_CURRENT_DESKTOP"});
}

// The names of the mapped windows of the process (of any when pid is 0),
// for a message; then the process's windows that are not mapped (a window
// the program showed that a window manager has not mapped), the first of
// them with their state.
std::string WindowsSeen(const CDisplay& display, pid_t pid) {
  const std::string mapped = Names(display, display.FindWindows(".*", pid));
  std::string text = (pid > 0 ? "the windows of process " + Number(pid) + ": " : "the windows: ") +
                     (mapped.empty() ? "none" : mapped);
  if (pid > 0) {
    constexpr std::size_t kDescribed = 4;
    std::string out;
    std::vector<TWindow> unmapped;
    if (display.Run({"xdotool", "search", "--all", "--pid", Number(pid), "--name", ".*"}, &out) == 0)
      for (const TWindow w : WindowList(out))
        if (!display.IsViewable(w)) unmapped.push_back(w);
    const std::string names = Names(display, unmapped);
    text += "; not mapped: " + (names.empty() ? std::string("none") : names);
    for (std::size_t i = 0; i < unmapped.size() && i < kDescribed; ++i)
      text += "\n  " + WindowText(unmapped[i]) + " \"" + display.WindowName(unmapped[i]) + "\": " +
              UnmappedState(display, unmapped[i]);
  }
  return text;
}

}  // namespace

std::string CDisplay::WindowsSeen(pid_t pid) const { return desktop::WindowsSeen(*this, pid); }

TWindow CDisplay::WaitWindow(const std::string& name, pid_t pid, int ms) const {
  TWindow w = 0;
  testkit::WaitFor("a window named \"" + name + "\"" + (pid > 0 ? " of process " + Number(pid) : ""), [&] {
    const auto found = FindWindows(name, pid);
    if (!found.empty()) w = found.front();
    return w != 0;
  }, ms, [&] { return WindowsSeen(pid); }, kPollMs);
  return w;
}

bool CDisplay::WaitNoWindow(const std::string& name, pid_t pid, int ms) const {
  return testkit::WaitFor("no window named \"" + name + "\"" + (pid > 0 ? " of process " + Number(pid) : ""),
                          [&] { return FindWindows(name, pid).empty(); }, ms,
                          [&] { return WindowsSeen(pid); }, kPollMs);
}

TWindow CDisplay::WaitNewWindow(const std::vector<TWindow>& before, pid_t pid, int ms) const {
  TWindow w = 0;
  testkit::WaitFor("a new window of process " + Number(pid), [&] {
    for (TWindow found : FindWindows("", pid))
      if (std::find(before.begin(), before.end(), found) == before.end()) w = found;
    return w != 0;
  }, ms, [&] { return WindowsSeen(pid) + " (" + Number(static_cast<long>(before.size())) + " before)"; },
  kPollMs);
  return w;
}

bool CDisplay::WaitSteady(TWindow w, int ms) const {
  std::optional<TRect> last;
  return testkit::WaitFor("window " + WindowText(w) + " to show at a steady place", [&] {
    const std::optional<TRect> now = IsViewable(w) ? Geometry(w) : std::nullopt;
    const bool same = now && last && now->X == last->X && now->Y == last->Y && now->Width == last->Width &&
                      now->Height == last->Height;
    last = now;
    return same;
  }, ms, [&] {
    return last ? "it at " + Number(last->X) + "," + Number(last->Y) + " " + Number(last->Width) + "x" +
                      Number(last->Height)
                : std::string("it not viewable");
  }, kPollMs);
}

std::string CDisplay::WindowName(TWindow w) const {
  std::string out;
  if (Run({"xdotool", "getwindowname", WindowText(w)}, &out) != 0) return "";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::optional<TRect> CDisplay::Geometry(TWindow w) const {
  // xwininfo's absolute place: xdotool's adds the frame's offset of a
  // window manager's decoration once more (20 points too low under
  // openbox), so that a click computed from it misses.
  std::string out;
  if (Run({"xwininfo", "-id", WindowText(w)}, &out) != 0) return std::nullopt;
  TRect r;
  int seen = 0;
  std::istringstream s(out);
  for (std::string line; std::getline(s, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(0, key.find_first_not_of(' '));
    const int value = std::atoi(line.c_str() + colon + 1);
    if (key == "Absolute upper-left X") r.X = value, ++seen;
    else if (key == "Absolute upper-left Y") r.Y = value, ++seen;
    else if (key == "Width") r.Width = value, ++seen;
    else if (key == "Height") r.Height = value, ++seen;
  }
  if (seen != 4) return std::nullopt;
  return r;
}

TWindow CDisplay::FocusedWindow() const {
  std::string out;
  if (Run({"xdotool", "getwindowfocus", "-f"}, &out) != 0) return 0;
  return std::strtoul(out.c_str(), nullptr, 10);
}

bool CDisplay::IsIconic(TWindow w) const {
  std::string out;
  return Run({"xprop", "-id", WindowText(w), "WM_STATE"}, &out) == 0 &&
         out.find("window state: Iconic") != std::string::npos;
}

bool CDisplay::IsViewable(TWindow w) const {
  std::string out;
  return Run({"xwininfo", "-id", WindowText(w)}, &out) == 0 && out.find("IsViewable") != std::string::npos;
}

bool CDisplay::Activate(TWindow w) const {
  if (HasWindowManager()) return Run({"xdotool", "windowactivate", "--sync", WindowText(w)}) == 0;
  return Run({"xdotool", "windowraise", WindowText(w), "windowfocus", "--sync", WindowText(w)}) == 0;
}

bool CDisplay::MoveWindow(TWindow w, int x, int y) const {
  return Run({"xdotool", "windowmove", "--sync", WindowText(w), Number(x), Number(y)}) == 0;
}

bool CDisplay::Resize(TWindow w, int width, int height) const {
  return Run({"xdotool", "windowsize", "--sync", WindowText(w), Number(width), Number(height)}) == 0;
}

bool CDisplay::Minimize(TWindow w) const {
  return Run({"xdotool", "windowminimize", "--sync", WindowText(w)}) == 0;
}

bool CDisplay::Restore(TWindow w) const {
  if (HasWindowManager()) return Run({"xdotool", "windowactivate", "--sync", WindowText(w)}) == 0;
  return Run({"xdotool", "windowmap", "--sync", WindowText(w)}) == 0;
}

bool CDisplay::Screenshot(const fs::path& file) const {
  return Run({"import", "-window", "root", file.string()}) == 0;
}

bool CDisplay::ScreenshotWindow(TWindow w, const fs::path& file) const {
  return Run({"import", "-window", WindowText(w), file.string()}) == 0;
}

// ---- CProgram --------------------------------------------------------------

namespace {

std::vector<std::pair<std::string, std::string>> OnDisplay(
    const CDisplay& display, const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::pair<std::string, std::string>> all = {
      {"QK_HEADLESS", ""}, {"QK_START_ANSWER", ""}, {"QK_MSGBOX_ANSWERS", ""},
      {"DISPLAY", display.Name()}, {"QT_QPA_PLATFORM", "xcb"}};
  all.insert(all.end(), environment.begin(), environment.end());
  return all;
}

}  // namespace

int StopAfterSeconds(int seconds) {
  const double scaled = std::ceil(seconds * testkit::TimeScale());
  return scaled < 1 ? 1 : static_cast<int>(scaled);
}

namespace {

// args with the seconds after --stop-after scaled (a value that is no
// whole number stays, for the program to refuse).
std::vector<std::string> ScaledStop(std::vector<std::string> args) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] != qk5run::kStopAfterOption) continue;
    const std::string& value = args[i + 1];
    if (!value.empty() && value.size() < 7 && value.find_first_not_of("0123456789") == std::string::npos)
      args[i + 1] = Number(StopAfterSeconds(std::stoi(value)));
  }
  return args;
}

}  // namespace

CProgram::CProgram(const CDisplay& display, const fs::path& folder, const std::string& program,
                   const std::vector<std::string>& args,
                   const std::vector<std::pair<std::string, std::string>>& environment)
    : child_(std::make_unique<qk5run_test::CHostChild>(folder, ScaledStop(args), HostProgram(program),
                                                       OnDisplay(display, environment))),
      pid_(child_->Pid()) {}

CProgram::~CProgram() = default;

bool CProgram::Running() const { return !ended_ && child_->Running(); }

void CProgram::Signal(int sig) const {
  if (!ended_) child_->Signal(sig);
}

int CProgram::Wait(int ms) {
  if (ended_) return exit_;
  const auto start = Clock::now();
  exit_ = child_->Wait(ms);
  ended_ = true;
  if (exit_ != -1 || ElapsedMs(start) < testkit::ScaledMs(ms)) waitedMs_ = ElapsedMs(start);
  return exit_;
}

std::string CProgram::Out() const { return child_->Out(); }
std::string CProgram::Err() const { return child_->Err(); }

bool CProgram::WaitOutput(const std::string& text, int ms) const {
  return testkit::WaitFor("\"" + text + "\" on the standard output of process " + Number(pid_),
                          [&] { return Out().find(text) != std::string::npos; }, ms,
                          [&] { return "the end of its output: " + Tail(Out()); }, kPollMs);
}

bool CProgram::WaitError(const std::string& text, int ms) const {
  return testkit::WaitFor("\"" + text + "\" on the standard error of process " + Number(pid_),
                          [&] { return Err().find(text) != std::string::npos; }, ms,
                          [&] { return "the end of its error: " + Tail(Err()); }, kPollMs);
}

}  // namespace desktop
