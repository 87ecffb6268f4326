// Process creation with posix_spawn, process handles, environment and the
// command line.
#include "w32/process.h"
#include "inherit_internal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "file_internal.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/path.h"
#include "w32/thread.h"
#include "fail.h"

extern char** environ;

namespace w32 {

namespace {

// A child process: signalled when it ends.
class ProcessObject : public SignalObject {
 public:
  pid_t pid = 0;
  std::mutex mutex;    // guards the fields below
  bool ended = false;  // reaped: the pid may belong to another process now
  bool terminated = false;
  DWORD terminateCode = 0;
  DWORD exitCode = STILL_ACTIVE;
};

// Waits for the child's end in a thread of its own, then records the exit
// code and signals the object. The child stays a zombie until the record
// is made, so TerminateProcess never signals a reused pid.
void Watch(std::shared_ptr<ProcessObject> proc) {
  std::thread([proc] {
    NameHelperThread("process");
    siginfo_t si{};
    while (::waitid(P_PID, id_t(proc->pid), &si, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    int status = 0;
    {
      std::lock_guard<std::mutex> lock(proc->mutex);
      while (::waitpid(proc->pid, &status, 0) < 0 && errno == EINTR) {
      }
      proc->ended = true;
      if (proc->terminated) proc->exitCode = proc->terminateCode;
      else if (WIFEXITED(status)) proc->exitCode = DWORD(WEXITSTATUS(status));
      else if (WIFSIGNALED(status)) proc->exitCode = DWORD(128 + WTERMSIG(status));
      else proc->exitCode = 0;
    }
    proc->SetSignaled(true);
  }).detach();
}

bool EndsWithExe(std::string_view s) {
  if (s.size() < 4) return false;
  std::string t(s.substr(s.size() - 4));
  for (auto& c : t) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return t == ".exe";
}

bool IsFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The native program file for a program name, or empty. A bare name is
// looked up in the run directory and then on PATH; unlike the platform this
// stands in for, the current directory is not searched (a program planted
// there would run in place of the one meant).
std::string FindProgram(const std::string& name) {
  auto tryName = [](const std::string& p) -> std::string {
    std::string m = MapPathUtf8(p);
    if (IsFile(m)) return m;
    if (EndsWithExe(p)) {
      m = MapPathUtf8(p.substr(0, p.size() - 4));
      if (IsFile(m)) return m;
    }
    return {};
  };
  if (name.find_first_of("/\\") != std::string::npos || (name.size() >= 2 && name[1] == ':')) return tryName(name);
  if (auto p = tryName(RunDirectory() + "/" + name); !p.empty()) return p;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) {
      std::string p = dir + "/" + name;
      if (IsFile(p)) return p;
      if (EndsWithExe(name) && IsFile(p.substr(0, p.size() - 4))) return p.substr(0, p.size() - 4);
    }
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return {};
}

std::vector<std::string> EnvironmentBlock(const void* block, bool unicode) {
  std::vector<std::string> env;
  if (unicode) {
    auto* p = static_cast<const WCHAR*>(block);
    while (*p) {
      std::u16string_view e(p);
      env.push_back(Utf16ToUtf8(e));
      p += e.size() + 1;
    }
  } else {
    auto* p = static_cast<const char*>(block);
    while (*p) {
      std::string_view e(p);
      env.push_back(Cp1250ToUtf8(e));
      p += e.size() + 1;
    }
  }
  return env;
}

}  // namespace

BOOL CreateProcessArgv(const std::vector<std::string>& argv, const char* currentDirectory,
                       const std::vector<std::string>* environment, const STARTUPINFOW* startup,
                       PROCESS_INFORMATION* info) {
  return detail::SpawnArgv(argv, currentDirectory, environment, startup, {}, info);
}

BOOL detail::SpawnArgv(const std::vector<std::string>& argv, const char* currentDirectory,
                       const std::vector<std::string>* environment, const STARTUPINFOW* startup,
                       const std::vector<int>& passed, PROCESS_INFORMATION* info) {
  if (argv.empty() || argv[0].empty() || !info) return Fail(ERROR_INVALID_PARAMETER);
  std::string program = FindProgram(argv[0]);
  if (program.empty()) return Fail(ERROR_FILE_NOT_FOUND);
  if (::access(program.c_str(), X_OK) != 0) return Fail(ERROR_ACCESS_DENIED);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir;
  if (currentDirectory && *currentDirectory) {
    dir = MapPathUtf8(currentDirectory);
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      posix_spawn_file_actions_destroy(&actions);
      return Fail(ERROR_DIRECTORY);
    }
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  }
  std::vector<std::shared_ptr<FileObject>> stdFiles;  // kept open until the child has them
  if (startup && (startup->dwFlags & STARTF_USESTDHANDLES)) {
    HANDLE hs[3] = {startup->hStdInput, startup->hStdOutput, startup->hStdError};
    for (int i = 0; i < 3; ++i) {
      if (!hs[i] || hs[i] == INVALID_HANDLE_VALUE) continue;
      auto f = ReferenceFile(hs[i]);
      if (!f) {
        posix_spawn_file_actions_destroy(&actions);
        return Fail(ERROR_INVALID_HANDLE);
      }
      posix_spawn_file_actions_adddup2(&actions, f->fd, i);
      stdFiles.push_back(std::move(f));
    }
  }
  // Passed descriptors become 3, 4, ... in the child; the dup2 clears
  // their close-on-exec flag there, and only there.
  for (std::size_t i = 0; i < passed.size(); ++i)
    posix_spawn_file_actions_adddup2(&actions, passed[i], kFirstPassedDescriptor + int(i));
  // With a list, nothing else reaches the child, not even descriptors this
  // process inherited open from its own parent.
  if (!passed.empty()) posix_spawn_file_actions_addclosefrom_np(&actions, kFirstPassedDescriptor + int(passed.size()));
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  if (environment) {
    for (const auto& e : *environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    errno = rc;
    return Fail(rc == ENOENT ? ERROR_FILE_NOT_FOUND : rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : LastErrnoAsWin32());
  }
  auto proc = std::make_shared<ProcessObject>();
  proc->pid = pid;
  Watch(proc);
  HANDLE hp = AllocHandle(proc);
  HANDLE ht = hp ? AllocHandle(proc) : nullptr;
  if (!hp || !ht) {
    if (hp) CloseHandle(hp);
    return Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  info->hProcess = hp;
  info->hThread = ht;
  info->dwProcessId = DWORD(pid);
  info->dwThreadId = DWORD(pid);
  SetLastError(ERROR_SUCCESS);
  return 1;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view s) {
  std::vector<std::u16string> words;
  std::size_t i = 0;
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  while (i < s.size() && blank(s[i])) ++i;
  if (i >= s.size()) return words;
  // The program name: quotes group, backslashes are plain.
  {
    std::u16string w;
    bool quoted = false;
    for (; i < s.size() && (quoted || !blank(s[i])); ++i) {
      if (s[i] == u'"') quoted = !quoted;
      else w += s[i];
    }
    words.push_back(std::move(w));
  }
  for (;;) {
    while (i < s.size() && blank(s[i])) ++i;
    if (i >= s.size()) break;
    std::u16string w;
    bool quoted = false;
    while (i < s.size() && (quoted || !blank(s[i]))) {
      if (s[i] == u'\\') {
        std::size_t n = 0;
        while (i < s.size() && s[i] == u'\\') {
          ++n;
          ++i;
        }
        if (i < s.size() && s[i] == u'"') {
          w.append(n / 2, u'\\');
          if (n % 2) {
            w += u'"';
            ++i;
          }
        } else {
          w.append(n, u'\\');
        }
      } else if (s[i] == u'"') {
        if (quoted && i + 1 < s.size() && s[i + 1] == u'"') {
          w += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        w += s[i++];
      }
    }
    words.push_back(std::move(w));
  }
  return words;
}

std::u16string JoinCommandLine(const std::vector<std::u16string>& words) {
  std::u16string out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const auto& w = words[k];
    if (k) out += u' ';
    if (!w.empty() && w.find_first_of(u" \t\n\r\"") == std::u16string::npos) {
      out += w;
      continue;
    }
    out += u'"';
    std::size_t backslashes = 0;
    for (char16_t c : w) {
      if (c == u'\\') {
        ++backslashes;
      } else {
        if (c == u'"') out.append(backslashes + 1, u'\\');
        backslashes = 0;
      }
      out += c;
    }
    out.append(backslashes, u'\\');
    out += u'"';
  }
  return out;
}

namespace {

BOOL CreateFromWords(std::vector<std::u16string> words, const std::u16string* app, const std::string* dir,
                     const std::vector<std::string>* env, const STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
  std::vector<std::string> argv;
  for (const auto& w : words) argv.push_back(Utf16ToUtf8(w));
  if (app) {
    if (argv.empty()) argv.push_back(Utf16ToUtf8(*app));
    // The program is the application name; argv[0] stays as the command line gives it.
    std::string program = Utf16ToUtf8(*app);
    if (program.find_first_of("/\\") == std::string::npos && !(program.size() >= 2 && program[1] == ':'))
      program = "./" + program;  // the application name is relative to the current directory
    std::string found = FindProgram(program);
    if (found.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    std::vector<std::string> full = argv;
    full[0] = found;
    return CreateProcessArgv(full, dir ? dir->c_str() : nullptr, env, startup, info);
  }
  return CreateProcessArgv(argv, dir ? dir->c_str() : nullptr, env, startup, info);
}

}  // namespace

BOOL CreateProcessW(const WCHAR* app, WCHAR* cmd, void*, void*, BOOL, DWORD flags, void* environment,
                    const WCHAR* curDir, STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
  if ((!app && !cmd) || !info) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<std::u16string> words = cmd ? SplitCommandLine(cmd) : std::vector<std::u16string>{};
  std::u16string a = app ? std::u16string(app) : std::u16string();
  std::string dir = curDir ? Utf16ToUtf8(curDir) : std::string();
  std::vector<std::string> env;
  if (environment) env = EnvironmentBlock(environment, flags & CREATE_UNICODE_ENVIRONMENT);
  if (!app && words.empty()) return Fail(ERROR_INVALID_PARAMETER);
  return CreateFromWords(std::move(words), app ? &a : nullptr, curDir ? &dir : nullptr, environment ? &env : nullptr,
                         startup, info);
}

BOOL CreateProcessA(const char* app, char* cmd, void*, void*, BOOL, DWORD flags, void* environment,
                    const char* curDir, STARTUPINFOA* startup, PROCESS_INFORMATION* info) {
  if ((!app && !cmd) || !info) return Fail(ERROR_INVALID_PARAMETER);
  std::vector<std::u16string> words = cmd ? SplitCommandLine(Cp1250ToUtf16(cmd)) : std::vector<std::u16string>{};
  std::u16string a = app ? Cp1250ToUtf16(app) : std::u16string();
  std::string dir = curDir ? Cp1250ToUtf8(curDir) : std::string();
  std::vector<std::string> env;
  if (environment) env = EnvironmentBlock(environment, flags & CREATE_UNICODE_ENVIRONMENT);
  if (!app && words.empty()) return Fail(ERROR_INVALID_PARAMETER);
  STARTUPINFOW w{};
  if (startup) {
    w.dwFlags = startup->dwFlags;
    w.wShowWindow = startup->wShowWindow;
    w.hStdInput = startup->hStdInput;
    w.hStdOutput = startup->hStdOutput;
    w.hStdError = startup->hStdError;
  }
  return CreateFromWords(std::move(words), app ? &a : nullptr, curDir ? &dir : nullptr, environment ? &env : nullptr,
                         startup ? &w : nullptr, info);
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* code) {
  if (!code) return Fail(ERROR_INVALID_PARAMETER);
  if (process == GetCurrentProcess()) {
    *code = STILL_ACTIVE;
    return 1;
  }
  auto p = ReferenceHandleAs<ProcessObject>(process);
  if (!p) return 0;
  std::lock_guard<std::mutex> lock(p->mutex);
  *code = p->exitCode;
  return 1;
}

BOOL TerminateProcess(HANDLE process, UINT code) {
  if (process == GetCurrentProcess()) std::_Exit(int(code));
  auto p = ReferenceHandleAs<ProcessObject>(process);
  if (!p) return 0;
  std::lock_guard<std::mutex> lock(p->mutex);
  if (p->ended) return Fail(ERROR_ACCESS_DENIED);
  if (!p->terminated) {
    p->terminated = true;
    p->terminateCode = code;
  }
  ::kill(p->pid, SIGKILL);
  return 1;
}

BOOL RequestProcessEnd(HANDLE process) {
  auto p = ReferenceHandleAs<ProcessObject>(process);
  if (!p) return 0;
  std::lock_guard<std::mutex> lock(p->mutex);
  if (p->ended) return Fail(ERROR_ACCESS_DENIED);
  ::kill(p->pid, SIGTERM);
  return 1;
}

DWORD GetProcessId(HANDLE process) {
  if (process == GetCurrentProcess()) return DWORD(::getpid());
  auto p = ReferenceHandleAs<ProcessObject>(process);
  return p ? DWORD(p->pid) : 0;
}


DWORD WaitForInputIdle(HANDLE process, DWORD) {
  return ReferenceHandleAs<ProcessObject>(process) ? 0 : 0xFFFFFFFF;
}

// ---- Environment -----------------------------------------------------------------

namespace {

std::mutex g_envMutex;  // setenv/getenv pairs of this layer

template <class C>
DWORD PutValue(const std::basic_string<C>& v, C* buffer, DWORD size) {
  if (!buffer || size < v.size() + 1) return DWORD(v.size() + 1);
  std::memcpy(buffer, v.c_str(), (v.size() + 1) * sizeof(C));
  return DWORD(v.size());
}

bool ValidName(const std::string& n) { return !n.empty() && n.find('=') == std::string::npos; }

BOOL SetEnv(const std::string& name, const std::string* value) {
  if (!ValidName(name)) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(g_envMutex);
  int r = value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
  if (r != 0) return Fail(ERROR_NOT_ENOUGH_MEMORY);
  return 1;
}

bool GetEnv(const std::string& name, std::string& out) {
  if (!ValidName(name)) return false;
  std::lock_guard<std::mutex> lock(g_envMutex);
  const char* v = std::getenv(name.c_str());
  if (!v) return false;
  out = v;
  return true;
}

}  // namespace

DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* buffer, DWORD size) {
  std::string v;
  if (!name || !GetEnv(Utf16ToUtf8(name), v)) return Fail(ERROR_ENVVAR_NOT_FOUND);
  SetLastError(ERROR_SUCCESS);
  return PutValue(Utf8ToUtf16(v), buffer, size);
}

DWORD GetEnvironmentVariableA(const char* name, char* buffer, DWORD size) {
  std::string v;
  if (!name || !GetEnv(Cp1250ToUtf8(name), v)) return Fail(ERROR_ENVVAR_NOT_FOUND);
  SetLastError(ERROR_SUCCESS);
  return PutValue(Utf8ToCp1250(v), buffer, size);
}

BOOL SetEnvironmentVariableW(const WCHAR* name, const WCHAR* value) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  std::string v = value ? Utf16ToUtf8(value) : std::string();
  return SetEnv(Utf16ToUtf8(name), value ? &v : nullptr);
}

BOOL SetEnvironmentVariableA(const char* name, const char* value) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  std::string v = value ? Cp1250ToUtf8(value) : std::string();
  return SetEnv(Cp1250ToUtf8(name), value ? &v : nullptr);
}

DWORD ExpandEnvironmentStringsA(const char* source, char* buffer, DWORD size) {
  if (!source) return Fail(ERROR_INVALID_PARAMETER);
  constexpr char kMark = '%';
  const std::string in(source);
  std::string out;
  std::size_t at = 0;
  while (at < in.size()) {
    const std::size_t open = in.find(kMark, at);
    const std::size_t close = open == std::string::npos ? std::string::npos : in.find(kMark, open + 1);
    if (close == std::string::npos) {
      out.append(in, at, std::string::npos);
      break;
    }
    out.append(in, at, open - at);
    const std::string name = in.substr(open + 1, close - open - 1);
    std::string value;
    if (!name.empty() && GetEnv(Cp1250ToUtf8(name), value))
      out += Utf8ToCp1250(value);
    else
      out.append(in, open, close - open + 1);
    at = close + 1;
  }
  SetLastError(ERROR_SUCCESS);
  const DWORD needed = DWORD(out.size() + 1);
  if (!buffer || size < needed) return needed;
  std::memcpy(buffer, out.c_str(), needed);
  return needed;
}

// ---- Command line -------------------------------------------------------------------

namespace {

struct CommandLine {
  std::u16string wide;
  std::string narrow;
  CommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::u16string> words;
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      words.push_back(Utf8ToUtf16(std::string_view(all).substr(start, end - start)));
      start = end + 1;
    }
    wide = JoinCommandLine(words);
    narrow = Utf16ToCp1250(wide);
  }
};

const CommandLine& TheCommandLine() {
  static const CommandLine c;
  return c;
}

}  // namespace

const WCHAR* GetCommandLineW() { return TheCommandLine().wide.c_str(); }
const char* GetCommandLineA() { return TheCommandLine().narrow.c_str(); }

UINT WinExec(const char* commandLine, UINT) {
  if (!commandLine || !*commandLine) return 0;
  std::string line = commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, 0, 0, nullptr, nullptr, &startup, &info)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return error;
    if (error == ERROR_BAD_EXE_FORMAT) return ERROR_BAD_FORMAT;
    return 0;
  }
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  return WINEXEC_STARTED;
}

}  // namespace w32
