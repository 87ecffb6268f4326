/*
 * Serves the program with its run path, the registry paths of its settings, the local date and
 * time with their text forms, and a beep. Reads of the run path go through an atomic pointer
 * without a lock, while the registry root and the store of paths are shared under one mutex. Time
 * is read from an installed clock if there is one and from the machine otherwise; the setters read
 * the present moment, replace either its date or its time of day and write the whole back.
 * Variants that fill a caller's buffer build a string first and copy it out through CopyOut.
 */
#include "views/vcore.h"

#include <QApplication>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>

#include "views/view.h"

namespace vcore {

namespace {

std::mutex g_mu;
// Run paths that were set, each kept for the life of the process: a path
// handed out by reference stays valid when another thread sets a new one.
std::deque<std::string>& RunPaths() {  // guarded by g_mu; never destroyed
  static auto* paths = new std::deque<std::string>;
  return *paths;
}
std::atomic<const std::string*> g_runPath{nullptr};  // the current one, or null for the default
// Guarded by g_mu. SetRegistryIniRoot strips trailing backslashes, because GetRegistryIniPath puts
// its own one behind the root.
std::string g_registryRoot = "SOFTWARE\\Brindlecote Instruments\\Quorvik Lab DEV";
const char* const kVersionKey = "5.0";

std::string ExecutableFolder() {
  char buf[4096];
  // readlink writes no terminator, so the length it returns marks the end of the text. A failure
  // or an empty result falls back to the current folder.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return "./";
  std::string p(buf, static_cast<std::size_t>(n));
  const auto slash = p.rfind('/');
  return slash == std::string::npos ? std::string("./") : p.substr(0, slash + 1);
}

std::string WithSlash(std::string p) {
  // Either kind of slash counts as an ending, so a path with a backslash at its end gets no second
  // separator. An empty path becomes "/".
  if (p.empty() || (p.back() != '/' && p.back() != '\\')) p += '/';
  return p;
}

// The buffer needs high + 1 bytes: up to high characters and the terminator, which is written even
// when the text is cut. With high 3, "Shared" arrives as "Sha". A null buffer is left alone.
void CopyOut(const std::string& s, std::uint32_t high, char* buffer) {
  if (!buffer) return;
  const std::size_t n = s.size() < high ? s.size() : high;
  std::memcpy(buffer, s.data(), n);
  buffer[n] = 0;
}

// Keys of the settings kinds below the system's settings key.
const char* KindSubkey(std::uint32_t kind) {
  switch (kind) {
    case 0: return "";
    case 1: return "Installation";
    case 4: return "IDE";
    case 5: return "Drivers";
    case 100: return "Shared";
    case 101: return "Shared\\Installed Drivers";
    default: return nullptr;
  }
}

std::atomic<IClock*> g_clock{nullptr};

std::tm LocalNow(std::int32_t* millisecond) {
  if (IClock* clock = g_clock.load(std::memory_order_acquire)) {
    w32::SYSTEMTIME st;
    clock->Now(st);
    std::tm tm{};
    // A tm counts years from 1900 and months from 0, while SYSTEMTIME holds the plain year and
    // months from 1: June 2024 becomes 124 and 5. GetDate undoes both shifts.
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_wday = st.wDayOfWeek;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    if (millisecond) *millisecond = st.wMilliseconds;
    return tm;
  }
  // The moment is taken once, so that the seconds and the milliseconds belong to the same reading.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  if (millisecond) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    *millisecond = static_cast<std::int32_t>(ms < 0 ? ms + 1000 : ms);
  }
  return tm;
}

}  // namespace

// The acquire load pairs with the release store in SetRunPath, so a reader that sees a new pointer
// also sees the finished string behind it. The reference stays good after a later change, but goes
// on naming the old path.
const std::string& RunPath() {
  static const std::string fallback = ExecutableFolder();
  const std::string* p = g_runPath.load(std::memory_order_acquire);
  return p ? *p : fallback;
}

void SetRunPath(const std::string& path) {
  if (path.empty()) {
    g_runPath.store(nullptr, std::memory_order_release);
    return;
  }
  const std::string want = WithSlash(path);
  std::lock_guard<std::mutex> lock(g_mu);
  std::deque<std::string>& paths = RunPaths();
  // A path set before is found again and reused, so switching between the same few paths does not
  // make the store grow.
  auto it = std::find(paths.begin(), paths.end(), want);
  // Adding at the end of a deque moves no element, which keeps pointers and references to earlier
  // paths valid. A vector would break them when it grows.
  if (it == paths.end()) it = paths.insert(paths.end(), want);
  g_runPath.store(&*it, std::memory_order_release);
}

// Keeps the first folder and as many whole trailing parts as fit. "/home/user/docs/file.txt" with
// length 20 has the head "/home/"; the tail from "/docs" would need 23 characters, the one from
// "/file.txt" needs 18, so the result is "/home/.../file.txt".
std::string ShortenPath(const std::string& path, std::size_t length) {
  static constexpr char kDots[] = "...";
  constexpr std::size_t kDotsLength = sizeof kDots - 1;
  if (path.size() <= length) return path;
  // There is no room for dots and text together, so the last characters stand alone.
  if (length <= kDotsLength) return path.substr(path.size() - length);
  auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
  // The head: everything up to the separator that ends the first folder.
  std::size_t head = 0;
  std::size_t i = 0;
  while (i < path.size() && isSeparator(path[i])) ++i;
  while (i < path.size() && !isSeparator(path[i])) ++i;
  if (i < path.size()) head = i + 1;
  // The tail: from a separator on, as much as fits behind head and "...".
  for (std::size_t from = head; from < path.size(); ++from) {
    if (!isSeparator(path[from])) continue;
    const std::size_t tail = path.size() - from - 1;
    if (head + kDotsLength + tail + 1 <= length && from + 1 > head)
      return path.substr(0, head) + kDots + path.substr(from);
  }
  // No whole part fits behind the head: the head is given up, and the dots with the end of the
  // path make exactly length characters.
  return kDots + path.substr(path.size() - (length - kDotsLength));
}

const std::string& ExecPath() { return RunPath(); }

std::string GetRegistryIniRoot() {
  std::lock_guard<std::mutex> lock(g_mu);
  return g_registryRoot;
}

void SetRegistryIniRoot(const std::string& root) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_registryRoot = root;
  while (!g_registryRoot.empty() && g_registryRoot.back() == '\\') g_registryRoot.pop_back();
}

std::string GetRegistryIniPath(std::uint32_t kind) {
  std::string p = GetRegistryIniRoot() + "\\" + kVersionKey;
  const char* sub = KindSubkey(kind);
  // A kind without a name still gets a key of its own: 7 gives "5.0\Kind7" below the root, where 4
  // gives "5.0\IDE".
  if (!sub) return p + "\\Kind" + std::to_string(kind);
  // Kind 0 has an empty subkey and ends at the version key, without a trailing backslash.
  if (*sub) p += std::string("\\") + sub;
  return p;
}

void GetRegistryIniPath(std::uint32_t kind, std::uint32_t high, char* buffer) {
  CopyOut(GetRegistryIniPath(kind), high, buffer);
}

void GetRegistryIniRoot(std::uint32_t high, char* buffer) { CopyOut(GetRegistryIniRoot(), high, buffer); }

void GetDate(std::int32_t& year, std::int32_t& month, std::int32_t& day, std::int32_t& dayOfWeek) {
  const std::tm tm = LocalNow(nullptr);
  year = tm.tm_year + 1900;
  month = tm.tm_mon + 1;
  day = tm.tm_mday;
  dayOfWeek = tm.tm_wday;
}

void GetTime(std::int32_t& hour, std::int32_t& minute, std::int32_t& second, std::int32_t& millisecond) {
  const std::tm tm = LocalNow(&millisecond);
  hour = tm.tm_hour;
  minute = tm.tm_min;
  second = tm.tm_sec;
}

std::uint32_t GetTimeMS() {
  std::int32_t ms = 0;
  const std::tm tm = LocalNow(&ms);
  // A leap second, 60, counts as 59, which keeps the result below the 86400000 of a full day.
  // 10:02:03.004 gives 36123 seconds and so 36123004.
  return static_cast<std::uint32_t>(((tm.tm_hour * 60 + tm.tm_min) * 60 + (tm.tm_sec > 59 ? 59 : tm.tm_sec)) * 1000 + ms);
}

// Hands back the clock that was installed before, so the caller can put it in place again; null
// returns to the machine's clock. Nothing here deletes a clock, and one must outlive the calls
// that may still be using it.
IClock* SetClock(IClock* clock) { return g_clock.exchange(clock, std::memory_order_acq_rel); }

namespace {

// The local date and time now, from the installed clock or the machine's.
w32::SYSTEMTIME LocalSystemTime() {
  w32::SYSTEMTIME st;
  if (IClock* clock = g_clock.load(std::memory_order_acquire))
    clock->Now(st);
  else
    w32::GetLocalTime(&st);
  return st;
}

bool SetLocalSystemTime(const w32::SYSTEMTIME& st) {
  if (IClock* clock = g_clock.load(std::memory_order_acquire)) return clock->Set(st);
  return w32::SetLocalTime(&st) != 0;
}

constexpr std::uint32_t kMinYear = 1601;   // the range the platform's clock takes
constexpr std::uint32_t kMaxYear = 30827;

bool IsLeapYear(std::uint32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::uint32_t DaysInMonth(std::uint32_t y, std::uint32_t m) {
  static constexpr std::uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, as it indexes the table. A century year is a leap year when 400
  // divides it: 2000 has a February 29, 1900 has not.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

bool SetDate(std::uint32_t year, std::uint32_t month, std::uint32_t day) {
  // The month is tested before DaysInMonth is called with it, and the year before it is narrowed
  // to a WORD. A wrong date is refused with the clock untouched.
  if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  w32::SYSTEMTIME st = LocalSystemTime();
  st.wYear = static_cast<qk::WORD>(year);
  st.wMonth = static_cast<qk::WORD>(month);
  st.wDay = static_cast<qk::WORD>(day);
  return SetLocalSystemTime(st);
}

bool SetTime(std::uint32_t hour, std::uint32_t minute, std::uint32_t second, std::uint32_t hsec) {
  // The limit on hsec comes first, so the product cannot overflow: 25 hundredths are passed on as
  // 250 milliseconds.
  return hsec <= 99 && SetTimeMS(hour, minute, second, hsec * 10);
}

bool SetTimeMS(std::uint32_t hour, std::uint32_t minute, std::uint32_t second, std::uint32_t millisecond) {
  if (hour > 23 || minute > 59 || second > 59 || millisecond > 999) return false;
  w32::SYSTEMTIME st = LocalSystemTime();
  st.wHour = static_cast<qk::WORD>(hour);
  st.wMinute = static_cast<qk::WORD>(minute);
  st.wSecond = static_cast<qk::WORD>(second);
  st.wMilliseconds = static_cast<qk::WORD>(millisecond);
  return SetLocalSystemTime(st);
}

void MessageBeep(std::uint32_t kind) {
  // Without a screen or an application object there is nothing to beep with, so the call leaves a
  // line on stderr. The audible beep is the same for each kind.
  if (view::IsHeadless() || QApplication::instance() == nullptr) {
    std::fprintf(stderr, "QK beep: %u\n", kind);
    return;
  }
  QApplication::beep();
}

namespace {

std::string Two(std::int32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string Fill(const char* format, const char* fallback, const std::pair<const char*, std::string>* tokens,
                 std::size_t count) {
  const std::string f = (format && *format) ? format : fallback;
  std::string out;
  for (std::size_t i = 0; i < f.size();) {
    bool matched = false;
    // The first token that fits at this place wins, so a longer one must stand before its own
    // beginning: "YYYY" before "YY". Inserted text is not searched again, and letters outside a
    // token are copied as they are.
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t n = std::strlen(tokens[k].first);
      if (f.compare(i, n, tokens[k].first) == 0) {
        out += tokens[k].second;
        i += n;
        matched = true;
        break;
      }
    }
    if (!matched) out += f[i++];
  }
  return out;
}

}  // namespace

std::string FormatDate(const char* format, std::int32_t day, std::int32_t month, std::int32_t year) {
  char y4[16];
  std::snprintf(y4, sizeof y4, "%04d", year);
  const std::pair<const char*, std::string> tokens[] = {
      {"YYYY", y4}, {"YY", Two(((year % 100) + 100) % 100)}, {"DD", Two(day)}, {"MM", Two(month)}};
  return Fill(format, "DD.MM.YYYY", tokens, 4);
}

std::string FormatTime(const char* format, std::int32_t hour, std::int32_t minute, std::int32_t second) {
  const std::pair<const char*, std::string> tokens[] = {{"hh", Two(hour)}, {"mm", Two(minute)}, {"ss", Two(second)}};
  return Fill(format, "hh:mm:ss", tokens, 3);
}

void GetDateStr(std::uint32_t, const char* format, std::uint32_t high, char* buffer) {
  std::int32_t y, m, d, wd;
  GetDate(y, m, d, wd);
  CopyOut(FormatDate(format, d, m, y), high, buffer);
}

void GetTimeStr(std::uint32_t, const char* format, std::uint32_t high, char* buffer) {
  std::int32_t h, m, s, ms;
  GetTime(h, m, s, ms);
  // GetTime passes a leap second on as 60; the text shows it as 59.
  CopyOut(FormatTime(format, h, m, s > 59 ? 59 : s), high, buffer);
}

}  // namespace vcore
