// The httpd instrument's text: the instance name, the head and the
// directory rule with the relative path it needs.
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qkw_http/converter.h"
#include "qkw_http/httpd_text.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qkw_http {

namespace {

// Builds the text parts of a generated httpd instrument and registers the directory of its files.
// MakeInstanceName picks a name the compiler does not know yet, and WriteHttpdHead writes the
// opening lines under a name passed in by its caller. AddRedirectionRule puts a rule at the head
// of the redirection list, with RelativePath expressing the target directory relative to the
// list's base directory.
constexpr const char* kInstancePrefix = "httpd_wizard";
constexpr const char* kAccessLine = "access = [ 0..4294967294 ];";
// The script swaps the outer bytes of the colour number, so its low byte is printed first. For c =
// 1 the sum is 65536, printed in base 16 as 10000 and padded to 010000.
constexpr const char* kColorProcedure[] = {
    "procedure CreateColor( c : longcard ): string;",
    "var s : string;",
    "begin ",
    "  s = str( bitshl(bitand( c, 255 ),16) + bitand( c, 65280 ) + bitshr(bitand( c, 16711680 ), 16 ), 16 );",
    "  while length( s ) < 6 do    s = '0'+s;  end; (* while *)  return s;",
    "end_procedure;",
};
constexpr const char* kParent = "..";
constexpr const char* kCurrent = ".";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

// Tries httpd_wizard1, httpd_wizard2 and so on until the compiler finds no receiver of that name.
// The lookup takes the index of the last character, 12 for httpd_wizard1.
void MakeInstanceName(qk_comp::CCompiler& compiler, DWORD high, char* name) {
  for (DWORD k = 1;; ++k) {
    const std::string candidate = kInstancePrefix + std::to_string(k);
    qk::INT handle = 0;
    if (!compiler.Administrator.GetReceiverHandle(DWORD(candidate.size()) - 1, candidate.c_str(), true, handle)) {
      rtbase::StrAssign(high, name, DWORD(candidate.size()), candidate.c_str());
      return;
    }
  }
}

void WriteHttpdHead(dv_note::CTextView* view, const char* instanceName, bool loginEnabled) {
  AppendLine(view, std::string("httpd ") + instanceName + ";");
  if (loginEnabled) AppendLine(view, kAccessLine);
  for (const char* line : kColorProcedure)
    AppendLine(view, line);
}

// Returns 0 when the paths share no usable start, as with C: and D:. Equal paths return 1 with out
// left empty, so a caller must test both.
BOOLEAN RelativePath(const char* base, const char* target, DWORD high, char* out) {
  out[0] = '\0';
  const std::string b = base != nullptr ? base : "";
  const std::string t = target != nullptr ? target : "";
  std::size_t p = 0;
  while (p < b.size() && p < t.size() && b[p] == t[p])
    ++p;
  if (p == b.size() && p == t.size()) return 1;
  const auto at = [](const std::string& s, std::size_t i) { return i < s.size() ? s[i] : '\0'; };
  // The paths may part in the middle of a name. C:\app\www and C:\app\img differ at 7, and the
  // walk goes back to the separator at 6, which gives ..\img.
  if (!IsSeparator(at(b, p)) && !IsSeparator(at(t, p)))
    while (p > 0 && !IsSeparator(at(b, p)))
      --p;
  if (p == 0 || (p == 1 && IsSeparator(at(b, 0)))) return 0;
  // The separator of the target names the relative path's.
  const char separator = IsSeparator(at(t, p)) ? at(t, p) : IsSeparator(at(b, p)) ? at(b, p) : '\\';
  std::string r;
  // Each separator left in the base costs one step up. The bound leaves out a separator that ends
  // the base, since no directory follows it.
  for (std::size_t i = p; i + 1 < b.size(); ++i)
    if (IsSeparator(b[i])) r += std::string(kParent) + separator;
  if (r.empty()) r = std::string(kCurrent) + separator;
  if (p + 1 < t.size()) r += t.substr(p + 1);
  rtbase::StrAssign(high, out, DWORD(r.size()), r.c_str());
  return 1;
}

void AddRedirectionRule(FIOR::CRed2A& red, const char* targetDir, DWORD high, const char* name) {
  const DWORD length = rtbase::StrLength(high, name);
  char target[FIOR::kRedPathHigh + 1] = {};
  rtbase::StrAssign(FIOR::kRedPathHigh, target, FIOR::kRedPathHigh, targetDir != nullptr ? targetDir : "");
  // Without a target directory, the directory part of the name itself is used.
  if (target[0] == '\0') {
    char joined[FIOR::kRedPathHigh + 1] = {};
    char file[FIOR::kRedPathHigh + 1] = {};
    rtbase::RedJoinPath(FIOR::kRedPathHigh, joined, 0, "", length, name);
    rtbase::PathSplitName(FIOR::kRedPathHigh, joined, FIOR::kRedPathHigh, target, FIOR::kRedPathHigh, file);
  }
  char relative[FIOR::kRedPathHigh + 1] = {};
  if (!RelativePath(red.baseDir, target, FIOR::kRedPathHigh, relative))
    rtbase::StrAssign(FIOR::kRedPathHigh, relative, FIOR::kRedPathHigh, target);
  // An empty relative path means the target is the base directory, which needs no rule.
  if (relative[0] == '\0') return;
  char found[FIOR::kRedPathHigh + 1] = {};
  char wanted[FIOR::kRedPathHigh + 1] = {};
  red.JoinPath(FIOR::kRedPathHigh, wanted, FIOR::kRedPathHigh, target, length, name);
  // No rule is added when the present ones already lead to the wanted file.
  if (red.GetFullPath(length, name, FIOR::kRedPathHigh, found) && std::strcmp(found, wanted) == 0) return;
  void* rule = nullptr;
  rtbase::StorageAllocate(rule, sizeof(FIOR::TRedRule));
  auto* r = static_cast<FIOR::TRedRule*>(rule);
  std::memset(r, 0, sizeof *r);
  rtbase::StrAssign(FIOR::kRedPathHigh, r->pattern, length, name);
  void* dir = nullptr;
  rtbase::StorageAllocate(dir, sizeof(FIOR::TRedDir));
  auto* d = static_cast<FIOR::TRedDir*>(dir);
  std::memset(d, 0, sizeof *d);
  rtbase::StrAssign(FIOR::kRedPathHigh, d->dir, FIOR::kRedPathHigh, relative);
  r->dirs = d;
  // The old head must be linked before it is replaced, or the earlier rules would be lost.
  r->next = red.rules;
  red.rules = r;
}

}  // namespace qkw_http
