// The path redirection of a module: its `directories` block read and
// written, lookups that skip the name as it stands, and change transactions.
#include "qk_comp/redirection.h"

#include <new>
#include <string>
#include <string_view>

#include "qk_comp/compiler.h"
#include "bounded.h"
#include "qk_comp/messages.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_tool/literals.h"
#include "rtbase/case.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_comp {

namespace {

using bounded::Put;
using bounded::View;

using qk::DWORD;
constexpr DWORD kLineHigh = 2047;

// Patterns of the files drivers read, written also when only those are.
constexpr std::string_view kDriverPatterns[] = {"*.DMF", "*.PAR", "*.ICO"};
constexpr std::string_view kCurrentDir = ".";
constexpr char kIndent[] = "  ";
constexpr char kAssign[] = " = ";
constexpr char kListSeparator[] = ", ";
constexpr char kEnd[] = ";";

template <class T>
T* NewZeroed() {
  void* p = nullptr;
  rtbase::StorageAllocate(p, sizeof(T));
  return new (p) T{};
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = rtbase::CharUpper(c);
  return out;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

// A directory written with a drive ("C:\...") or as a network name.
bool IsFullPath(std::string_view d) {
  return (d.size() >= 3 && d[1] == ':' && IsSep(d[2])) || (d.size() >= 2 && IsSep(d[0]) && IsSep(d[1]));
}

}  // namespace

CQKRed::~CQKRed() { delete PSaved; }

qk::BOOL CQKRed::Locate(DWORD n, const char* name, DWORD np, char* path) { return FindPath2(n, name, np, path); }

qk::BOOL CQKRed::FindPath2(DWORD n, const char* name, DWORD np, char* path) { return Search(0, n, name, np, path); }

void CQKRed::InitForCompile(CCompiler& compiler) {
  char path[kPathHigh + 1] = {}, file[kPathHigh + 1] = {};
  compiler.GetFilePath(kPathHigh, path);
  rtbase::PathSplitName(kPathHigh, path, kPathHigh, baseDir, kPathHigh, file);
  rtbase::StrAssign(kPathHigh, defaultDir, kPathHigh, baseDir);
}

FIOR::TRedRule* CQKRed::AppendRule(DWORD high, const char* pattern) {
  FIOR::TRedRule* rule = NewZeroed<FIOR::TRedRule>();
  rtbase::StrAssign(kPathHigh, rule->pattern, high, pattern);
  FIOR::TRedRule** at = &rules;
  while (*at) at = &(*at)->next;
  *at = rule;
  return rule;
}

void CQKRed::AppendDirectory(FIOR::TRedRule* rule, DWORD high, const char* dir) {
  FIOR::TRedDir* d = NewZeroed<FIOR::TRedDir>();
  rtbase::StrAssign(kPathHigh, d->dir, high, dir);
  FIOR::TRedDir** at = &rule->dirs;
  while (*at) at = &(*at)->next;
  *at = d;
}

bool CQKRed::ReadSelf(DWORD high, char* errorText, CCompiler& compiler, DWORD, const char*, DWORD endHigh,
                      const char* endWord) {
  Clear();
  InitForCompile(compiler);
  const std::string_view end = View(endHigh, endWord);
  const DWORD titleHigh = qk_err::High(qk_comp_::_Directories_block);
  const char* title = qk_comp_::_Directories_block;
  auto expectedRule = [&] {
    Put(high, errorText, qk_comp_::_Expected_string_with_extension_or_);
    rtbase::StrAppend(high, errorText, DWORD(end.size()), end.data());
  };
  auto failed = [&] {
    Clear();
    return false;
  };
  vtape::TToken t;
  if (!compiler.ReadToken(high, errorText, t, false)) return failed();
  for (;;) {
    if (!compiler.ReadToken(high, errorText, t, false)) return failed();
    if (t.Kind == vtape::tkIdentifier) {
      if (std::string_view(t.Text, t.Length) == end) return true;
      expectedRule();
      compiler.AddCompileError(-1, titleHigh, title, high, errorText);
      continue;
    }
    if (t.Kind != vtape::tkString) {
      expectedRule();
      return failed();
    }
    const std::string pattern(t.Text, t.Length);
    if (!compiler.ReadSomeToken(high, errorText, vtape::tkEqual)) return failed();
    FIOR::TRedRule* rule = nullptr;
    for (;;) {
      if (!compiler.ReadToken(high, errorText, t, false)) return failed();
      if (t.Kind != vtape::tkString) {
        Put(high, errorText, qk_comp_::_Expected_string_with_directory);
        return failed();
      }
      const std::string dir(t.Text, t.Length);
      if (IsFullPath(dir))
        compiler.AddCompileWarning(-1, titleHigh, title, qk_err::High(qk_comp_::_Full_path_may_not_be_found),
                                   qk_comp_::_Full_path_may_not_be_found);
      if (!rule) rule = AppendRule(DWORD(pattern.size()), pattern.c_str());
      AppendDirectory(rule, DWORD(dir.size()), dir.c_str());
      if (!compiler.ReadToken(high, errorText, t, false)) return failed();
      if (t.Kind == vtape::tkComma) continue;
      if (t.Kind == vtape::tkSemicolon) break;
      Put(high, errorText, qk_err_::_Expected_comma_or_semicolon);
      return failed();
    }
  }
}

bool CQKRed::WriteSelf(DWORD, char*, CCompiler& compiler, DWORD headHigh, const char* head, DWORD endHigh,
                       const char* endWord, bool driverFilesOnly) {
  const std::string moduleDir = Upper(View(kPathHigh, defaultDir));
  const bool relative = (compiler.Flags & kModeRelativePaths) != 0;
  compiler.AddLine(headHigh, head);
  for (const FIOR::TRedRule* r = rules; r; r = r->next) {
    const std::string pattern = Upper(View(kPathHigh, r->pattern));
    if (driverFilesOnly) {
      bool wanted = false;
      for (std::string_view p : kDriverPatterns) wanted = wanted || pattern == p;
      if (!wanted) continue;
    }
    char line[kLineHigh + 1] = {};
    char literal[kPathHigh * 2 + 3] = {};
    rtbase::StrAssign(kLineHigh, line, sizeof kIndent - 1, kIndent);
    qk_tool::StringToStringLiteral(sizeof literal - 1, literal, kPathHigh, r->pattern);
    rtbase::StrAppend(kLineHigh, line, sizeof literal - 1, literal);
    rtbase::StrAppend(kLineHigh, line, sizeof kAssign - 1, kAssign);
    bool wrote = false;
    for (const FIOR::TRedDir* d = r->dirs; d; d = d->next) {
      std::string dir(View(kPathHigh, d->dir));
      if (dir == kCurrentDir) continue;
      const std::string up = Upper(dir);
      const bool isModuleDir = !moduleDir.empty() && up == moduleDir;
      const bool inModuleDir = !moduleDir.empty() && up.size() > moduleDir.size() &&
                               up.compare(0, moduleDir.size(), moduleDir) == 0 && IsSep(up[moduleDir.size()]);
      if (relative) {
        if (isModuleDir) dir.clear();
        else if (inModuleDir) dir.erase(0, moduleDir.size() + 1);
      } else if (isModuleDir) {
        continue;
      }
      if (wrote) rtbase::StrAppend(kLineHigh, line, sizeof kListSeparator - 1, kListSeparator);
      qk_tool::StringToStringLiteral(sizeof literal - 1, literal, DWORD(dir.size()), dir.c_str());
      rtbase::StrAppend(kLineHigh, line, sizeof literal - 1, literal);
      wrote = true;
    }
    if (!wrote) continue;
    rtbase::StrAppend(kLineHigh, line, sizeof kEnd - 1, kEnd);
    compiler.AddLine(kLineHigh, line);
  }
  char last[kPathHigh + 2] = {};
  rtbase::StrAssign(kPathHigh, last, endHigh, endWord);
  rtbase::StrAppend(kPathHigh + 1, last, sizeof kEnd - 1, kEnd);
  compiler.AddLine(kPathHigh + 1, last);
  compiler.AddEOL();
  return true;
}

void CQKRed::CopyFrom(const CQKRed* other) {
  if (!other || other == this) return;
  FreeRules();
  rtbase::StrAssign(kPathHigh, baseDir, kPathHigh, other->baseDir);
  rtbase::StrAssign(kPathHigh, defaultDir, kPathHigh, other->defaultDir);
  for (const FIOR::TRedRule* r = other->rules; r; r = r->next) {
    FIOR::TRedRule* copy = AppendRule(kPathHigh, r->pattern);
    for (const FIOR::TRedDir* d = r->dirs; d; d = d->next) AppendDirectory(copy, kPathHigh, d->dir);
  }
  RemoveFreeItems();
}

void CQKRed::RemoveFreeItems() {
  for (FIOR::TRedRule** r = &rules; *r;) {
    for (FIOR::TRedDir** d = &(*r)->dirs; *d;) {
      if ((*d)->dir[0] == 0) {
        FIOR::TRedDir* gone = *d;
        *d = gone->next;
        rtbase::StorageFree(gone);
      } else {
        d = &(*d)->next;
      }
    }
    if ((*r)->pattern[0] == 0 && !(*r)->dirs) {
      FIOR::TRedRule* gone = *r;
      *r = gone->next;
      rtbase::StorageFree(gone);
    } else {
      r = &(*r)->next;
    }
  }
}

void CQKRed::BeginChanges() {
  if (PSaved) RollbackChanges();
  PSaved = new CQKRed;
  PSaved->CopyFrom(this);
}

void CQKRed::CommitChanges() {
  delete PSaved;
  PSaved = nullptr;
}

void CQKRed::RollbackChanges() {
  if (!PSaved) return;
  Clear();
  CopyFrom(PSaved);
  delete PSaved;
  PSaved = nullptr;
}

}  // namespace qk_comp
