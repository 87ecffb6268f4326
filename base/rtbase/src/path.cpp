// Path names: split, join, extensions and wildcards, and a name as a
// message shows it.
#include "rtbase/path.h"

#include <string>
#include <string_view>

#include "path_util.h"
#include "rtbase/wildcard.h"
#include "w32/codepage.h"
#include "w32/path.h"

namespace rtbase {

namespace {

using namespace pathutil;

template <class C>
bool Sep(C c) {
  return c == C('\\') || c == C('/');
}

// Splitting at the last separator, shared by the narrow and wide forms.
template <class C>
void SplitName(std::basic_string_view<C> t, std::basic_string_view<C>& dir,
               std::basic_string_view<C>& name) {
  using SV = std::basic_string_view<C>;
  const std::size_t npos = SV::npos;
  auto findSep = [&](std::size_t from) -> std::size_t {
    for (std::size_t i = from; i < t.size(); ++i)
      if (Sep(t[i])) return i;
    return npos;
  };
  std::size_t r = 2;
  if (t.size() >= 2 && Sep(t[0]) && Sep(t[1])) {
    // Network name: the root is the separator after the share name.
    std::size_t afterServer = findSep(2);
    std::size_t afterShare = afterServer == npos ? npos : findSep(afterServer + 1);
    if (afterServer == npos || afterShare == npos) {
      dir = t;
      name = SV();
      return;
    }
    r = afterShare;
  }
  std::size_t d = npos;
  for (std::size_t i = t.size(); i > 0; --i)
    if (Sep(t[i - 1])) {
      d = i - 1;
      break;
    }
  if (d == npos) {
    if (t.size() >= 2 && t[1] == C(':')) {
      dir = t.substr(0, 2);
      name = t.substr(2);
    } else {
      dir = SV();
      name = t;
    }
    return;
  }
  if (d < r) {
    dir = t;
    name = SV();
    return;
  }
  name = t.substr(d + 1);
  dir = t.substr(0, d == r ? d + 1 : d);
}

}  // namespace

void PathSplitName(DWORD n, const char* path, DWORD nd, char* dir, DWORD nn, char* name) {
  std::string t(View(n, path));  // own copy: dir or name may share path's array
  std::string_view d, f;
  SplitName<char>(t, d, f);
  Put(nd, dir, d);
  Put(nn, name, f);
}

void PathSplitNameW(DWORD n, const char16_t* path, DWORD nd, char16_t* dir, DWORD nn, char16_t* name) {
  std::u16string t(ViewW(n, path));
  std::u16string_view d, f;
  SplitName<char16_t>(t, d, f);
  PutW(nd, dir, d);
  PutW(nn, name, f);
}

void PathMakeWildcard(DWORD n, char* path) {
  std::string t(View(n, path));
  std::size_t start = FileNameStart(t);
  std::size_t dot = ExtDot(t);
  std::string out = t.substr(0, start) + "*";
  if (dot != std::string::npos) out += t.substr(dot);
  Put(n, path, out);
}

void PathAddExt(DWORD n, char* path, DWORD ne, const char* ext) {
  std::string t(View(n, path));
  if (ExtDot(t) != std::string::npos) return;
  t += '.';
  t += View(ne, ext);
  Put(n, path, t);
}

void PathGetExt(DWORD n, const char* path, DWORD ne, char* ext) {
  std::string t(View(n, path));
  std::size_t dot = ExtDot(t);
  Put(ne, ext, dot == std::string::npos ? std::string_view() : std::string_view(t).substr(dot + 1));
}

void PathRemoveExt(DWORD n, char* path) {
  std::string t(View(n, path));
  std::size_t dot = ExtDot(t);
  if (dot == std::string::npos) return;
  Put(n, path, std::string_view(t).substr(0, dot));
}

void PathSetExt(DWORD n, char* path, DWORD ne, const char* ext) {
  std::string t(View(n, path));
  std::size_t L = t.size();
  if (L == 0) return;
  if (L == 1 && (t[0] == '.' || IsSep(t[0]))) return;
  if (t[L - 1] == ':') return;
  if (L >= 2) {
    char a = t[L - 2], b = t[L - 1];
    bool aSep = IsSep(a), bSep = IsSep(b);
    if ((aSep && (b == '.' || bSep)) || (a == ':' && (b == '.' || bSep)) || (a == '.' && (b == '.' || bSep)))
      return;
  }
  std::size_t dot = ExtDot(t);
  if (dot != std::string::npos) {
    t.resize(dot + 1);
  } else {
    if (IsSep(t.back())) t.pop_back();
    t += '.';
  }
  t += View(ne, ext);
  Put(n, path, t);
}


void PathMake(DWORD n, char* path, DWORD ndrv, const char* drive, DWORD ndir, const char* dir,
              DWORD nname, const char* name, DWORD next, const char* ext) {
  std::string out(View(ndrv, drive));
  std::string_view d = View(ndir, dir);
  out += d;
  if (!d.empty() && !IsSep(d.back())) out += '\\';
  out += View(nname, name);
  std::string_view e = View(next, ext);
  if (!e.empty() && e[0] != '.') out += '.';
  out += e;
  Put(n, path, out);
}

void PathSplit(DWORD n, const char* path, DWORD ndrv, char* drive, DWORD ndir, char* dir,
               DWORD nname, char* name, DWORD next, char* ext) {
  std::string t(View(n, path));
  std::string_view rest = t;
  std::string_view drv;
  std::size_t colon = rest.find(':');
  if (colon == 1 || colon == 2) {
    drv = rest.substr(0, colon + 1);
    rest.remove_prefix(colon + 1);
  }
  std::size_t start = FileNameStart(rest);
  std::string_view d = rest.substr(0, start);
  std::string_view file = rest.substr(start);
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = file.size(); i > 0; --i) {
    if (file[i - 1] != '.') continue;
    if (i < file.size() && (file[i] == '.' || IsSep(file[i]))) continue;
    dot = i - 1;
    break;
  }
  std::string_view nm = dot == std::string_view::npos ? file : file.substr(0, dot);
  std::string_view ex = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
  Put(ndrv, drive, drv);
  Put(ndir, dir, d);
  Put(nname, name, nm);
  Put(next, ext, ex);
}

BOOL PathHasExt(DWORD n, const char* path, DWORD ne, const char* ext) {
  // "*." + ext matched against the whole path; the path is cut at 260
  // characters and both are compared in upper case.
  std::string_view p = View(n, path);
  if (p.size() > kMaxPathChars + 1) p = p.substr(0, kMaxPathChars + 1);
  std::string pat = "*.";
  pat += View(ne, ext);
  std::string name(p);  // terminated copies: highest index = length
  return StrMatch(DWORD(name.size()), name.c_str(), DWORD(pat.size()), pat.c_str()) ? 1 : 0;
}

std::string PathForMessage(DWORD n, const char* path) {
  const std::string_view p = View(n, path);
  return p.empty() ? std::string() : w32::Utf8ToCp1250(w32::MapPathA(p));
}

}  // namespace rtbase
