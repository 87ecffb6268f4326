// Settings a test changes while its thread is alone (settings.h): the
// process's threads from /proc/self/task, the test kit's quiet threads,
// and the scoped setting that checks them.
#include "testkit/settings.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "testkit/own_process.h"
#include "testkit/time_scale.h"

namespace testkit {

namespace {

// The quiet threads, under their lock. Made on first use, as the watcher
// notes itself during static initialisation, and never destroyed.
struct TQuiet {
  std::mutex Lock;
  std::vector<pid_t> Tids;
};
TQuiet& Quiet() {
  static TQuiet& quiet = *new TQuiet;
  return quiet;
}

pid_t OwnTid() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

bool IsQuiet(pid_t tid) {
  TQuiet& q = Quiet();
  const std::lock_guard<std::mutex> hold(q.Lock);
  return std::find(q.Tids.begin(), q.Tids.end(), tid) != q.Tids.end();
}

std::string ThreadName(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

std::optional<std::string> Current(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}

void Apply(const std::string& name, const std::optional<std::string>& value) {
  const int rc = value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  if (rc != 0) throw std::invalid_argument("the setting " + name + " cannot be changed (not a name of a setting)");
}

// Throws, naming what runs, unless the caller is alone.
void RequireAlone(const std::string& name) {
  const auto others = WaitAlone(kAloneWaitMs);
  if (!others.empty())
    throw std::logic_error("the setting " + name + " is not changed: " + ThreadsText(others) +
                           " (a setting changes only while the test's thread is alone; "
                           "run the test in a process of its own)");
}

}  // namespace

std::vector<TThreadSeen> OtherThreads() {
  std::vector<TThreadSeen> seen;
  DIR* dir = ::opendir("/proc/self/task");
  if (dir == nullptr) return seen;
  const pid_t self = OwnTid();
  while (const dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long tid = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || tid <= 0) continue;  // "." and ".."
    if (tid == self || IsQuiet(static_cast<pid_t>(tid))) continue;
    std::string name = ThreadName(static_cast<pid_t>(tid));
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's background thread, started when the runtime first
    // needs it, bears the program's name (the system's threads are named).
    if (name == ThreadName(static_cast<pid_t>(::getpid()))) continue;
#endif
    seen.push_back({static_cast<pid_t>(tid), std::move(name)});
  }
  ::closedir(dir);
  return seen;
}

std::vector<TThreadSeen> WaitAlone(int ms) {
  std::vector<TThreadSeen> others;
  WaitUntil(
      [&] {
        others = OtherThreads();
        return others.empty();
      },
      ms);
  return others;
}

std::string ThreadsText(const std::vector<TThreadSeen>& threads) {
  std::string s = std::to_string(threads.size()) + (threads.size() == 1 ? " other thread runs:" : " other threads run:");
  for (std::size_t i = 0; i < threads.size(); ++i)
    s += (i == 0 ? " " : ", ") + std::to_string(threads[i].Tid) + " (" + threads[i].Name + ")";
  return s;
}

void NoteQuietThread() {
  TQuiet& q = Quiet();
  const std::lock_guard<std::mutex> hold(q.Lock);
  q.Tids.push_back(OwnTid());
}

TScopedSetting::TScopedSetting(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  RequireAlone(name_);
  saved_ = Current(name_);
  Apply(name_, value);
}

void TScopedSetting::Set(const std::optional<std::string>& value) {
  RequireAlone(name_);
  Apply(name_, value);
}

TScopedSetting::~TScopedSetting() {
  // A process that runs one test alone ends with it: nothing reads the
  // setting after the test, so where the system's threads still run it
  // stays rather than being changed beside them.
  const bool ownProcess = std::getenv(kOwnProcessSetting) != nullptr;
  const auto others = ownProcess ? OtherThreads() : WaitAlone(kAloneWaitMs);
  if (others.empty()) {
    Apply(name_, saved_);
    return;
  }
  if (ownProcess) return;
  std::fprintf(stderr,
               "the setting %s cannot be restored at the end of its scope: %s; the test left them running, "
               "and the next tests would meet its setting\n",
               name_.c_str(), ThreadsText(others).c_str());
  std::fflush(stderr);
  std::abort();
}

TScopedZone::TScopedZone(const std::string& tz) : zone_("TZ", tz) { ::tzset(); }

TScopedZone::TReread::~TReread() { ::tzset(); }

void TScopedSettings::Set(const std::string& name, const std::optional<std::string>& value) {
  auto& setting = settings_[name];
  if (setting)
    setting->Set(value);
  else
    setting = std::make_unique<TScopedSetting>(name, value);
}

}  // namespace testkit
