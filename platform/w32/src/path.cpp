// File-name mapping: separators, drive letters and case-insensitive lookup.
#include "w32/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "w32/codepage.h"

namespace w32 {

namespace {

bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

std::u16string Fold(std::string_view utf8) {
  std::u16string s = Utf8ToUtf16(utf8);
  for (auto& c : s) c = ToUpperW(c);
  return s;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

// Fold(a) == Fold(b) for two ASCII names, without converting them.
bool SameAsciiIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

// The entry of `dir` whose name equals `name` without regard to case, or
// an empty string. A folder of many entries is scanned on every lookup
// that misses its spelling: the ASCII names (nearly all) are compared as
// they are, the others folded (a non-ASCII letter may fold to an ASCII one).
std::string FindIgnoringCase(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  const bool asciiWant = IsAscii(name);
  std::u16string want = Fold(name);
  std::string found;
  while (dirent* e = ::readdir(d)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    const bool same = asciiWant && IsAscii(n) ? SameAsciiIgnoringCase(n, name) : Fold(n) == want;
    if (same) {
      found.assign(n);
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) { return Fold(a) == Fold(b); }

std::string MapPathUtf8(std::string_view in) {
  std::string root;  // the part of the result that is never looked up by case
  std::string_view rest = in;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    char letter = rest[0] >= 'a' ? char(rest[0] - 32) : rest[0];
    std::string var = std::string("QK_DRIVE_") + letter;
    const char* folder = std::getenv(var.c_str());
    root = folder && *folder ? folder : "/";
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    rest.remove_prefix(2);
  }
  bool absolute = !rest.empty() && (rest[0] == '/' || rest[0] == '\\');
  if (!root.empty()) absolute = true;  // a drive always names its root folder
  else if (absolute) root = "/";

  // Split into components.
  std::vector<std::string> parts;
  std::string cur;
  for (char c : rest) {
    if (c == '/' || c == '\\') {
      if (!cur.empty()) parts.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(std::move(cur));
  bool trailingSep = !rest.empty() && (rest.back() == '/' || rest.back() == '\\') && !parts.empty();

  auto join = [](const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
  };

  std::string out = root;
  std::string spelled = root;
  for (const auto& p : parts) spelled = join(spelled, p);
  if (Exists(spelled) || parts.empty()) {
    out = spelled;
  } else {
    bool lost = false;  // a component was not found: keep the rest as spelled
    for (const auto& p : parts) {
      std::string next = join(out, p);
      if (!lost && p != "." && p != ".." && !Exists(next)) {
        std::string match = FindIgnoringCase(out, p);
        if (!match.empty()) next = join(out, match);
        else lost = true;
      }
      out = std::move(next);
    }
  }
  if (trailingSep) out += '/';
  if (out.empty() && !in.empty()) out = ".";
  return out;
}

std::string MapPathA(std::string_view cp1250Path) { return MapPathUtf8(Cp1250ToUtf8(cp1250Path)); }
std::string MapPathW(std::u16string_view path) { return MapPathUtf8(Utf16ToUtf8(path)); }

}  // namespace w32
