// A driver library with a device search, for the inspector's tests, built
// in three forms: the narrow search only (SEARCH_NARROW), the wide one only
// (SEARCH_WIDE), and both. QK_PDT_SEARCH picks what the search does:
//   found    (or unset) reports progress and adds modules from the search
//            thread: a bus (not tickable) with two exclusive modules, a
//            tickable sensor, a module under an unknown parent key and one
//            with a name longer than 255 characters;
//   none     finds nothing;
//   wait     waits for the cancel event (at most 60 s) and finds nothing,
//            logging what it saw;
//   lose     as found, but PutModulesToPar deletes the file instead;
//   bad      as found, and PutModulesToPar appends a port the PDT refuses.
// Every module name starts with the form that was called ("N:" or "W:").
// PutModulesToPar appends one remote-server section for each ticked module
// key (and for key 99, which was never added) to the file the search was
// given; DoneTreeData forgets it. QK_PDT_SEARCH_LOG, when set, names a
// file that gets one line for each call.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qk_pdt/search_abi.h"
#include "w32/sync.h"

namespace {

using qk_pdt::BYTE;
using qk_pdt::DWORD;

std::string g_path;

void Log(const char* what) {
  if (const char* log = std::getenv("QK_PDT_SEARCH_LOG")) {
    if (std::FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\n", what);
      std::fclose(f);
    }
  }
}

std::string Mode() {
  const char* m = std::getenv("QK_PDT_SEARCH");
  return m ? m : "found";
}

// The modules: parent, key, name (after the form's prefix), flags.
struct TModule {
  DWORD parent, key;
  const char* name;
  DWORD flags;
};
constexpr TModule kModules[] = {
    {0, 1, "sběrnice", 0},
    {1, 2, "modul A", qk_pdt::amExclusive},
    {1, 3, "modul B", qk_pdt::amExclusive},
    {0, 4, "čidlo", qk_pdt::amTickable},
    {77, 5, "bez rodiče", qk_pdt::amTickable},
};

// How long "wait" waits for the cancel event, by the clock: a loaded
// machine may take long to bring the test's Cancel.
constexpr auto kCancelLimit = std::chrono::seconds(60);
constexpr DWORD kCancelPollMs = 10;

// What the wait saw, as the log line: the event set, the limit passed, or
// a wait that failed (the event not a valid handle).
const char* Wait(w32::HANDLE cancel) {
  const auto end = std::chrono::steady_clock::now() + kCancelLimit;
  while (std::chrono::steady_clock::now() < end) {
    const DWORD r = w32::WaitForSingleObject(cancel, kCancelPollMs);
    if (r == w32::WAIT_OBJECT_0) return "cancelled";
    if (r != w32::WAIT_TIMEOUT) return "wait failed";
  }
  return "not cancelled";
}

template <class C, class Add, class Progress>
BYTE Search(const std::basic_string<C>& prefix, const std::basic_string<C>& longName,
            std::basic_string<C> (*text)(const char*), Add add, Progress progress, w32::HANDLE cancel) {
  const std::string mode = Mode();
  const std::basic_string<C> a = text("Hledání"), b = text("sběrnice 1"), c = text("");
  progress(DWORD(a.size()), a.c_str(), DWORD(b.size()), b.c_str(), DWORD(c.size()), c.c_str());
  if (mode == "none") return 0;
  if (mode == "wait") {
    Log(Wait(cancel));
    return 0;
  }
  for (const TModule& m : kModules) {
    const std::basic_string<C> name = prefix + text(m.name);
    const std::basic_string<C> description = text("popis");
    add(m.parent, m.key, DWORD(name.size() - 1), name.c_str(), DWORD(description.size() - 1), description.c_str(),
        m.flags);
  }
  add(0, 6, DWORD(longName.size() - 1), longName.c_str(), 0, nullptr, 0);
  return 1;
}

}  // namespace

#if defined(SEARCH_NARROW)
// CP1250 of the few Czech letters the names use, from UTF-8.
static std::string Narrow(const char* utf8) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; p++) {
    if (*p == 0xC4 && p[1] == 0x8D) out += '\xE8', p++;       // č
    else if (*p == 0xC3 && p[1] == 0xA1) out += '\xE1', p++;  // á
    else if (*p == 0xC4 && p[1] == 0x9B) out += '\xEC', p++;  // ě
    else if (*p == 0xC3 && p[1] == 0xAD) out += '\xED', p++;  // í
    else out += char(*p);
  }
  return out;
}

extern "C" __attribute__((visibility("default"))) BYTE LoadModulesTree(qk_pdt::TSearchPath path,
                                                                        qk_pdt::TAddModule add,
                                                                        qk_pdt::TProgress progress,
                                                                        w32::HANDLE cancel) {
  Log("narrow");
  g_path.assign(path.text, strnlen(path.text, sizeof path.text));
  return Search<char>("N:", std::string(300, 'x'), Narrow, add, progress, cancel);
}
#endif

#if defined(SEARCH_WIDE)
static std::u16string Wide(const char* utf8) {
  std::u16string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; p++) {
    if ((*p & 0xE0) == 0xC0 && p[1]) {
      out += char16_t(((*p & 0x1F) << 6) | (p[1] & 0x3F));
      p++;
    } else {
      out += char16_t(*p);
    }
  }
  return out;
}

extern "C" __attribute__((visibility("default"))) BYTE LoadModulesTreeW(qk_pdt::TSearchPathW path,
                                                                         qk_pdt::TAddModuleW add,
                                                                         qk_pdt::TProgressW progress,
                                                                         w32::HANDLE cancel) {
  Log("wide");
  g_path.clear();
  for (std::size_t i = 0; i < 260 && path.text[i]; i++) g_path += char(path.text[i]);
  return Search<char16_t>(u"W:", std::u16string(300, u'x'), Wide, add, progress, cancel);
}
#endif

extern "C" __attribute__((visibility("default"))) void PutModulesToPar(qk_pdt::TIsModuleSelected selected) {
  Log("put");
  if (Mode() == "lose") {
    std::remove(g_path.c_str());
    return;
  }
  std::FILE* f = std::fopen(g_path.c_str(), "ab");
  if (f == nullptr) return;
  for (DWORD key : {1u, 2u, 3u, 4u, 5u, 99u})
    if (selected(key))
      std::fprintf(f, "\r\n[remote_server_%u]\r\nserver=10.0.0.%u:4700%u\r\nserver_id=m%u\r\n", key, key, key, key);
  if (Mode() == "bad") std::fprintf(f, "\r\n[local_server]\r\nport=y\r\n");
  std::fclose(f);
}

extern "C" __attribute__((visibility("default"))) void DoneTreeData() {
  Log("done");
  g_path.clear();
}
