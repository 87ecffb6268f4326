// Library loading over dlopen with the run-directory rule.
#include "w32/module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "w32/codepage.h"
#include "w32/path.h"
#include "fail.h"
#include "module_internal.h"

namespace w32 {

namespace {

struct Module {
  void* dl = nullptr;
  std::string path;
  int refs = 0;
  bool registered = false;  // known through detail::RegisterLoadedObject
};

std::mutex g_mutex;
std::map<std::uintptr_t, Module> g_modules;  // by HMODULE value
std::uintptr_t g_nextModule = 0x10000000;
const std::uintptr_t kProgramModule = 0x00400000;

std::string ExecutablePath() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (std::size_t(n) < buf.size()) return std::string(buf.data(), std::size_t(n));
    buf.resize(buf.size() * 2);
  }
}

bool EndsWithIgnoringCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char a = s[s.size() - suffix.size() + i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = char(a + 32);
    if (a != b) return false;
  }
  return true;
}

HMODULE Load(const std::string& utf8Name, DWORD flags) {
  if (utf8Name.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::string path = LibraryPathFor(utf8Name);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  int mode = (flags & (DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE)) ? RTLD_LAZY : RTLD_NOW;
  void* dl = ::dlopen(path.c_str(), mode | RTLD_LOCAL);
  if (!dl) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& [value, m] : g_modules) {
    if (m.dl == dl) {
      ++m.refs;
      return reinterpret_cast<HMODULE>(value);
    }
  }
  std::uintptr_t value = g_nextModule;
  g_nextModule += 0x10000;
  g_modules[value] = Module{dl, path, 1};
  SetLastError(ERROR_SUCCESS);
  return reinterpret_cast<HMODULE>(value);
}

HMODULE FindLoaded(const std::string& utf8Name) {
  if (utf8Name.empty()) return reinterpret_cast<HMODULE>(kProgramModule);
  std::string want = LibraryPathFor(utf8Name);
  std::string wantBase = want.substr(want.find_last_of('/') + 1);
  bool bare = utf8Name.find_first_of("/\\:") == std::string::npos;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& [value, m] : g_modules) {
    std::string base = m.path.substr(m.path.find_last_of('/') + 1);
    if (bare ? SameNameIgnoringCase(base, wantBase) : m.path == want) return reinterpret_cast<HMODULE>(value);
  }
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

// The file of a module; empty with the error set when it is not loaded.
std::string ModulePath(HMODULE module) {
  auto value = reinterpret_cast<std::uintptr_t>(module);
  if (!module || value == kProgramModule) return ExecutablePath();
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_modules.find(value);
  if (it == g_modules.end()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return {};
  }
  return it->second.path;
}

template <class C>
DWORD PutTruncated(const std::basic_string<C>& s, C* buffer, DWORD size) {
  if (!buffer || size == 0) return Fail(ERROR_INSUFFICIENT_BUFFER);
  if (s.size() + 1 > size) {
    std::memcpy(buffer, s.data(), (size - 1) * sizeof(C));
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, s.c_str(), (s.size() + 1) * sizeof(C));
  SetLastError(ERROR_SUCCESS);
  return DWORD(s.size());
}

}  // namespace

std::string RunDirectory() {
  std::string exe = ExecutablePath();
  std::size_t slash = exe.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string LibraryPathFor(std::string_view name) {
  std::string n(name);
  std::size_t sep = n.find_last_of("/\\");
  std::string_view last = sep == std::string::npos ? std::string_view(n) : std::string_view(n).substr(sep + 1);
  if (EndsWithIgnoringCase(last, ".dll")) {
    n.resize(n.size() - 4);
    n += ".so";
  } else if (!last.empty() && last.back() == '.') {
    n.pop_back();  // a trailing dot: the name has no extension
  } else if (last.find('.') == std::string_view::npos) {
    n += ".so";
  }
  bool hasFolder = sep != std::string::npos || (n.size() >= 2 && n[1] == ':');
  if (!hasFolder) return MapPathUtf8(RunDirectory() + "/" + n);
  return MapPathUtf8(n);
}

HMODULE LoadLibraryW(const WCHAR* name) { return LoadLibraryExW(name, nullptr, 0); }
HMODULE LoadLibraryA(const char* name) { return LoadLibraryExA(name, nullptr, 0); }

HMODULE LoadLibraryExW(const WCHAR* name, HANDLE, DWORD flags) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Load(Utf16ToUtf8(name), flags);
}

HMODULE LoadLibraryExA(const char* name, HANDLE, DWORD flags) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Load(Cp1250ToUtf8(name), flags);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (!name || reinterpret_cast<std::uintptr_t>(name) < 0x10000) {  // ordinals are not kept
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* dl = nullptr;
  auto value = reinterpret_cast<std::uintptr_t>(module);
  if (!module || value == kProgramModule) {
    dl = RTLD_DEFAULT;
  } else {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_modules.find(value);
    if (it == g_modules.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    dl = it->second.dl;
  }
  ::dlerror();
  void* sym = ::dlsym(dl, name);
  // A library's own exports only, as a module's export table holds them:
  // dlsym also finds the names of the libraries it depends on.
  if (sym && dl != RTLD_DEFAULT) {
    Dl_info info{};
    link_map* owner = nullptr;
    link_map* self = nullptr;
    if (::dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
        ::dlinfo(dl, RTLD_DI_LINKMAP, &self) != 0 || owner != self)
      sym = nullptr;
  }
  if (!sym) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(sym);
}

namespace detail {

HMODULE RegisterLoadedObject(const std::string& utf8Path) {
  void* dl = ::dlopen(utf8Path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_LOCAL);
  if (!dl) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::uintptr_t value = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto& [v, m] : g_modules)
      if (m.dl == dl) value = v;
    if (value == 0) {
      value = g_nextModule;
      g_nextModule += 0x10000;
      g_modules[value] = Module{dl, utf8Path, 0, true};
    }
  }
  // The object stays as loaded as it was: the handle is valid while it is.
  ::dlclose(dl);
  return reinterpret_cast<HMODULE>(value);
}

}  // namespace detail

BOOL FreeLibrary(HMODULE module) {
  void* dl = nullptr;
  std::string path;
  bool last = false;
  bool registered = false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_modules.find(reinterpret_cast<std::uintptr_t>(module));
    // A handle of an object registered without a reference is not freed.
    if (it == g_modules.end() || it->second.refs <= 0) return Fail(ERROR_INVALID_HANDLE);
    dl = it->second.dl;
    path = it->second.path;
    last = --it->second.refs == 0;
    registered = it->second.registered;
    if (last && !registered) g_modules.erase(it);
  }
  ::dlclose(dl);
  if (!last || !registered) return 1;
  // A registered object that stays loaded (a library the program links)
  // keeps its handle; one that went with this call does not.
  void* still = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_LOCAL);
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = g_modules.find(reinterpret_cast<std::uintptr_t>(module));
  if (!still && it != g_modules.end() && it->second.refs == 0) g_modules.erase(it);
  if (still) ::dlclose(still);
  return 1;
}

HMODULE GetModuleHandleW(const WCHAR* name) { return FindLoaded(name ? Utf16ToUtf8(name) : std::string()); }
HMODULE GetModuleHandleA(const char* name) { return FindLoaded(name ? Cp1250ToUtf8(name) : std::string()); }

DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size) {
  std::string p = ModulePath(module);
  if (p.empty()) return 0;
  return PutTruncated(Utf8ToUtf16(p), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
  std::string p = ModulePath(module);
  if (p.empty()) return 0;
  return PutTruncated(Utf8ToCp1250(p), buffer, size);
}

}  // namespace w32
