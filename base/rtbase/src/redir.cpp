// File-name redirection tables and the library's default table.
#include "rtbase/redir.h"

#include <new>
#include <string>
#include <string_view>

#include "path_util.h"
#include "rtbase/codepage.h"
#include "rtbase/items.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "rtbase/textfile.h"
#include "rtbase/wildcard.h"

namespace FIOR {

namespace {

using rtbase::pathutil::IsSep;
using rtbase::pathutil::kMaxPathChars;
using rtbase::pathutil::Put;
using rtbase::pathutil::PutPath;
using rtbase::pathutil::View;

std::string Backslashed(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c == '/') c = '\\';
  return out;
}

// A name that starts at a root or carries a drive.
bool IsAbsolute(std::string_view s) {
  return (!s.empty() && IsSep(s[0])) || (s.size() >= 2 && s[1] == ':');
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The current directory of a drive (0: the current drive), with "\"
// separators; empty when it cannot be read.
std::string CurrentDirOf(DWORD drive) {
  char buf[kMaxPathChars + 1];
  rtbase::GetDir(drive, kMaxPathChars, buf);
  return Backslashed(View(kMaxPathChars, buf));
}

// Absolute, normalised form of a name.
std::string FullPathOf(std::string_view nameIn, bool useCurrentDir, std::string_view base) {
  std::string name = Backslashed(nameIn);
  std::string result;
  std::string_view rest = name;
  std::size_t floor = 3;  // ".." never cuts into the root
  if (name.size() >= 2 && name[0] == '\\' && name[1] == '\\') {
    result = "\\\\";
    rest.remove_prefix(2);
  } else {
    char drive = 0;
    if (name.size() >= 2 && name[1] == ':') {
      drive = Upper(name[0]);
      rest.remove_prefix(2);
    }
    if (!rest.empty() && rest[0] == '\\') {
      // On the current drive: the platform's current directory is a native
      // name, which has none, so the name stays rooted without a drive.
      if (drive) result.append({drive, ':'});
      result += '\\';
      rest.remove_prefix(1);
    } else {
      const DWORD d = (drive >= 'A' && drive <= 'Z') ? static_cast<DWORD>(drive - 'A' + 1) : 0;
      result = useCurrentDir ? CurrentDirOf(d) : Backslashed(base);
      if (useCurrentDir && result.empty()) result += '\\';
      if (!result.empty() && result.back() != '\\') result += '\\';
    }
    if (result.empty()) floor = 0;
    else if (result == "\\" || (result.size() >= 2 && result[0] == '\\' && result[1] != '\\'))
      floor = 1;
  }
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t j = rest.find('\\', i);
    bool hasSep = j != std::string_view::npos;
    std::string_view comp = rest.substr(i, hasSep ? j - i : std::string_view::npos);
    i = hasSep ? j + 1 : rest.size();
    if (comp.empty() || comp == ".") continue;
    if (comp == "..") {
      std::size_t end = result.size();
      if (end > 0 && result[end - 1] == '\\') --end;
      std::size_t prev = result.rfind('\\', end == 0 ? 0 : end - 1);
      std::size_t cut = (prev == std::string::npos || end == 0) ? 0 : prev + 1;
      if (end > 0 && cut >= floor && cut < result.size()) result.resize(cut);
      continue;
    }
    result += comp;
    if (hasSep) result += '\\';
  }
  return result;
}

std::string JoinedPathOf(std::string_view dir, std::string_view name, bool useCurrentDir,
                         std::string_view base) {
  std::string n = Backslashed(name);
  if (IsAbsolute(n)) return FullPathOf(n, useCurrentDir, base);
  std::string d = FullPathOf(dir, useCurrentDir, base);
  if (!d.empty() && d.back() != '\\') d += '\\';
  d += n;
  return FullPathOf(d, useCurrentDir, base);
}

bool Exists(const std::string& p) {
  return rtbase::FileExists(static_cast<DWORD>(p.size()), p.c_str()) != 0;
}

// Rules match the name itself; "/" and "\" count as the same separator.
bool Matches(const std::string& name, const char* pattern) {
  std::string n = Backslashed(name);
  std::string p = Backslashed(View(kMaxPathChars, pattern));
  return rtbase::StrMatch(static_cast<DWORD>(n.size()), n.c_str(), static_cast<DWORD>(p.size()), p.c_str());
}

template <class T>
T* NewZeroed() {
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(T));
  return new (p) T{};
}

// Trimmed item `index` of text separated by sep (runs of separators count
// as one, leading ones are skipped).
std::string Item(std::string_view text, char sep, DWORD index) {
  std::string s(text);
  char sepStr[2] = {sep, 0};
  std::string out(s.size() + 1, '\0');
  rtbase::StrItem(static_cast<DWORD>(out.size() - 1), out.data(), static_cast<DWORD>(s.size()),
                  s.c_str(), 1, sepStr, index);
  out.resize(View(static_cast<DWORD>(out.size() - 1), out.data()).size());
  std::size_t a = 0, b = out.size();
  while (a < b && (out[a] == ' ' || out[a] == '\t')) ++a;
  while (b > a && (out[b - 1] == ' ' || out[b - 1] == '\t')) --b;
  return out.substr(a, b - a);
}

}  // namespace

CRed2A::CRed2A() { InitTable(); }

CRed2A::~CRed2A() { FreeRules(); }

void CRed2A::InitTable() {
  baseDir[0] = 0;
  defaultDir[0] = 0;
  rules = nullptr;
}

void CRed2A::FreeRules() {
  TRedRule* r = rules;
  rules = nullptr;
  while (r) {
    TRedRule* nextRule = r->next;
    TRedDir* d = r->dirs;
    while (d) {
      TRedDir* nextDir = d->next;
      void* p = d;
      rtbase::StorageFree(p);
      d = nextDir;
    }
    void* p = r;
    rtbase::StorageFree(p);
    r = nextRule;
  }
}

void CRed2A::Clear() {
  FreeRules();
  defaultDir[0] = 0;
}

void CRed2A::Load(DWORD n, const char* name) {
  std::string full = FullPathOf(View(n, name), true, View(kMaxPathChars, baseDir));
  FreeRules();
  rtbase::HFILE h = rtbase::FileOpenRead(static_cast<DWORD>(full.size()), full.c_str(),
                                         w32::FILE_SHARE_READ);
  if (h == rtbase::INVALID_FILE) return;
  bool wide = rtbase::FileIsUnicode(h) != 0;
  std::size_t slash = full.rfind('\\');
  Put(kMaxPathChars, baseDir, slash == std::string::npos ? std::string_view() : std::string_view(full).substr(0, slash));

  constexpr DWORD kLineHigh = 1024;  // lines of up to 1025 characters
  TRedRule* last = nullptr;
  while (!rtbase::FileAtEnd(h)) {
    DWORD before = rtbase::FileGetPos(h);
    char line[kLineHigh + 1];
    if (wide) {
      char16_t wline[kLineHigh + 1];
      rtbase::RdStrW(h, kLineHigh, wline);
      rtbase::StrWideToAnsi(kLineHigh, wline, kLineHigh, line);
    } else {
      rtbase::RdStr(h, kLineHigh, line);
    }
    if (rtbase::FileGetPos(h) == before) break;  // a read error: nothing more to read
    std::string text(View(kLineHigh, line));
    if (text.empty()) continue;
    TRedRule* rule = NewZeroed<TRedRule>();
    Put(kMaxPathChars, rule->pattern, Item(text, '=', 0));
    if (last) last->next = rule;
    else rules = rule;
    last = rule;
    std::size_t eq = text.find('=');
    std::string rest = eq == std::string::npos ? text : text.substr(eq + 1);
    TRedDir* lastDir = nullptr;
    for (DWORD i = 0;; ++i) {
      std::string dir = Item(rest, ';', i);
      if (dir.empty()) break;
      TRedDir* entry = NewZeroed<TRedDir>();
      Put(kMaxPathChars, entry->dir, dir);
      if (lastDir) lastDir->next = entry;
      else rule->dirs = entry;
      lastDir = entry;
    }
  }
  rtbase::FileClose(h);
}

BOOL CRed2A::MakeFullPath(DWORD n, const char* name, DWORD np, char* path, BOOL useCurrentDir) {
  return PutPath(np, path, FullPathOf(View(n, name), useCurrentDir != 0, View(kMaxPathChars, baseDir)));
}

BOOL CRed2A::FullPath(DWORD n, const char* name, DWORD np, char* path) {
  return MakeFullPath(n, name, np, path, 1);
}

BOOL CRed2A::MakeJoinedPath(DWORD np, char* path, DWORD nd, const char* dir, DWORD nn, const char* name,
                            BOOL useCurrentDir) {
  return PutPath(np, path,
                 JoinedPathOf(View(nd, dir), View(nn, name), useCurrentDir != 0, View(kMaxPathChars, baseDir)));
}

BOOL CRed2A::JoinPath(DWORD np, char* path, DWORD nd, const char* dir, DWORD nn, const char* name) {
  return MakeJoinedPath(np, path, nd, dir, nn, name, 1);
}

BOOL CRed2A::Search(BOOL tryGiven, DWORD n, const char* name, DWORD np, char* path) {
  std::string nm(View(n, name));
  std::string_view base = View(kMaxPathChars, baseDir);
  if (tryGiven && Exists(nm)) return PutPath(np, path, FullPathOf(nm, true, base)) ? 1 : 0;
  if (IsAbsolute(nm)) {
    if (!Exists(nm)) return 0;
    return PutPath(np, path, nm) ? 1 : 0;
  }
  for (TRedRule* r = rules; r; r = r->next) {
    if (!r->dirs || !Matches(nm, r->pattern)) continue;
    for (TRedDir* d = r->dirs; d; d = d->next) {
      std::string p = JoinedPathOf(View(kMaxPathChars, d->dir), nm, false, base);
      if (Exists(p)) return PutPath(np, path, p) ? 1 : 0;
    }
  }
  std::string def(View(kMaxPathChars, defaultDir));
  if (def.empty()) return 0;
  if (!IsSep(def.back())) def += '\\';
  std::string p = FullPathOf(def + nm, false, base);
  if (!Exists(p)) return 0;
  return PutPath(np, path, p) ? 1 : 0;
}

BOOL CRed2A::Find(DWORD n, const char* name, DWORD np, char* path) { return Search(1, n, name, np, path); }

BOOL CRed2A::Locate(DWORD n, const char* name, DWORD np, char* path) {
  return Search(1, n, name, np, path);
}

BOOL CRed2A::GetFullPath(DWORD n, const char* name, DWORD np, char* path) {
  return Locate(n, name, np, path);
}

BOOL CRed2A::Resolve(DWORD n, const char* name, DWORD np, char* path) {
  std::string nm(View(n, name));
  std::string_view base = View(kMaxPathChars, baseDir);
  if (IsAbsolute(nm)) return PutPath(np, path, FullPathOf(nm, false, base)) ? 1 : 0;
  for (TRedRule* r = rules; r; r = r->next) {
    if (!r->dirs || !Matches(nm, r->pattern)) continue;
    return PutPath(np, path, JoinedPathOf(View(kMaxPathChars, r->dirs->dir), nm, false, base)) ? 1 : 0;
  }
  std::string p = nm;
  std::string def(View(kMaxPathChars, defaultDir));
  if (!def.empty()) {
    if (!IsSep(def.back())) def += '\\';
    p = def + nm;
  }
  return PutPath(np, path, FullPathOf(p, false, base)) ? 1 : 0;
}

namespace {

// The found path, or the name as given.
template <class F>
std::string FoundOrGiven(DWORD n, const char* name, F&& find) {
  char found[kMaxPathChars + 1];
  if (find(found)) return std::string(View(kMaxPathChars, found));
  return std::string(View(n, name));
}

rtbase::HFILE OpenPath(const std::string& p, DWORD share) {
  return rtbase::FileOpen(static_cast<DWORD>(p.size()), p.c_str(), share);
}
rtbase::HFILE OpenReadPath(const std::string& p, DWORD share) {
  return rtbase::FileOpenRead(static_cast<DWORD>(p.size()), p.c_str(), share);
}
BOOL DeletePath(const std::string& p) { return rtbase::FileDelete(static_cast<DWORD>(p.size()), p.c_str()); }

}  // namespace

rtbase::HFILE CRed2A::Open(DWORD n, const char* name, DWORD shareMode) {
  return OpenPath(FoundOrGiven(n, name, [&](char* f) { return Find(n, name, kMaxPathChars, f); }),
                  shareMode);
}
rtbase::HFILE CRed2A::OpenRead(DWORD n, const char* name, DWORD shareMode) {
  return OpenReadPath(FoundOrGiven(n, name, [&](char* f) { return Find(n, name, kMaxPathChars, f); }),
                      shareMode);
}
BOOL CRed2A::Delete(DWORD n, const char* name) {
  return DeletePath(FoundOrGiven(n, name, [&](char* f) { return Find(n, name, kMaxPathChars, f); }));
}
rtbase::HFILE CRed2A::OpenLocated(DWORD n, const char* name, DWORD shareMode) {
  return OpenPath(FoundOrGiven(n, name, [&](char* f) { return Locate(n, name, kMaxPathChars, f); }),
                  shareMode);
}
rtbase::HFILE CRed2A::OpenReadLocated(DWORD n, const char* name, DWORD shareMode) {
  return OpenReadPath(
      FoundOrGiven(n, name, [&](char* f) { return Locate(n, name, kMaxPathChars, f); }), shareMode);
}
BOOL CRed2A::DeleteLocated(DWORD n, const char* name) {
  return DeletePath(FoundOrGiven(n, name, [&](char* f) { return Locate(n, name, kMaxPathChars, f); }));
}
rtbase::HFILE CRed2A::Create(DWORD n, const char* name, DWORD shareMode) {
  char p[kMaxPathChars + 1];
  Resolve(n, name, kMaxPathChars, p);
  std::string s(View(kMaxPathChars, p));
  return rtbase::FileCreate(static_cast<DWORD>(s.size()), s.c_str(), shareMode);
}
rtbase::HFILE CRed2A::CreateNew(DWORD n, const char* name, DWORD shareMode) {
  char p[kMaxPathChars + 1];
  Resolve(n, name, kMaxPathChars, p);
  std::string s(View(kMaxPathChars, p));
  return rtbase::FileCreateNew(static_cast<DWORD>(s.size()), s.c_str(), shareMode);
}

void CRed2A::SplitName(DWORD n, const char* path, DWORD nd, char* dir, DWORD nn, char* name) {
  rtbase::PathSplitName(n, path, nd, dir, nn, name);
}
void CRed2A::MakeWildcard(DWORD n, char* path) { rtbase::PathMakeWildcard(n, path); }
void CRed2A::AddExt(DWORD n, char* path, DWORD ne, const char* ext) { rtbase::PathAddExt(n, path, ne, ext); }
void CRed2A::GetExt(DWORD n, const char* path, DWORD ne, char* ext) { rtbase::PathGetExt(n, path, ne, ext); }
void CRed2A::RemoveExt(DWORD n, char* path) { rtbase::PathRemoveExt(n, path); }
void CRed2A::SetExt(DWORD n, char* path, DWORD ne, const char* ext) { rtbase::PathSetExt(n, path, ne, ext); }
BOOL CRed2A::HasExt(DWORD n, const char* path, DWORD ne, const char* ext) {
  return rtbase::PathHasExt(n, path, ne, ext);
}

}  // namespace FIOR

namespace rtbase {

namespace {

// The default table: constructed in place when the library loads and never
// destroyed (it outlives every other static object of the process).
alignas(FIOR::CRed2A) unsigned char g_tableStorage[sizeof(FIOR::CRed2A)];
FIOR::CRed2A* g_table = nullptr;

FIOR::CRed2A& Table() {
  if (!g_table) redir_detail::InitDefaultTable();
  return *g_table;
}

}  // namespace

namespace redir_detail {
void InitDefaultTable() {
  if (!g_table) g_table = new (g_tableStorage) FIOR::CRed2A();
}
}  // namespace redir_detail

void RedLoad(DWORD n, const char* name) { Table().Load(n, name); }
void RedClear() { Table().Clear(); }
BOOL RedFullPath(DWORD n, const char* name, DWORD np, char* path) {
  return Table().MakeFullPath(n, name, np, path, 1);
}
BOOL RedJoinPath(DWORD np, char* path, DWORD nd, const char* dir, DWORD nn, const char* name) {
  return Table().MakeJoinedPath(np, path, nd, dir, nn, name, 1);
}
BOOL RedLocate(DWORD n, const char* name, DWORD np, char* path) { return Table().Locate(n, name, np, path); }
BOOL RedResolve(DWORD n, const char* name, DWORD np, char* path) { return Table().Resolve(n, name, np, path); }
HFILE RedOpen(DWORD n, const char* name, DWORD shareMode) { return Table().OpenLocated(n, name, shareMode); }
HFILE RedOpenRead(DWORD n, const char* name, DWORD shareMode) {
  return Table().OpenReadLocated(n, name, shareMode);
}
HFILE RedCreate(DWORD n, const char* name, DWORD shareMode) { return Table().Create(n, name, shareMode); }
BOOL RedDelete(DWORD n, const char* name) { return Table().DeleteLocated(n, name); }

}  // namespace rtbase
