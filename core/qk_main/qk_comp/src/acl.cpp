// Access control lists: reading from source and from plain text, merging,
// evaluation, writing back and release.
#include "qk_comp/acl.h"

#include <string>
#include <vector>

#include "qk_comp/compiler.h"
#include "bounded.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_comp {

namespace {

using bounded::Put;
using bounded::View;

using qk::DWORD;

// Each bound written back takes at most this many characters.
constexpr DWORD kBoundHigh = 255;
constexpr char kOpen[] = "[ ";
constexpr char kClose[] = " ]";
constexpr char kRange[] = "..";
constexpr char kSeparator[] = ", ";

// The entries as one block (null for none).
void HandOut(const std::vector<TACL>& entries, TACL*& acl, DWORD& count) {
  acl = nullptr;
  count = DWORD(entries.size());
  if (entries.empty()) return;
  rtbase::StorageAllocate(acl, sizeof(TACL) * entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) acl[i] = entries[i];
}

// A character reader over a plain text: blanks and tabs skipped before
// each symbol, the end of the text giving 0.
class CChars {
 public:
  CChars(DWORD high, const char* text) : text_(text), length_(rtbase::StrLength(high, text)) {}
  char Next() {
    SkipBlanks();
    return pos_ < length_ ? text_[pos_++] : 0;
  }
  char Peek() {
    SkipBlanks();
    return pos_ < length_ ? text_[pos_] : 0;
  }
  char PeekRaw() const { return pos_ < length_ ? text_[pos_] : 0; }
  void Skip() { ++pos_; }

 private:
  void SkipBlanks() {
    while (pos_ < length_ && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  const char* text_;
  DWORD length_;
  DWORD pos_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number that fits 32 bits.
bool Number(CChars& in, DWORD high, char* errorText, DWORD& value) {
  if (!IsDigit(in.Peek())) {
    in.Next();
    Put(high, errorText, qk_err_::_Expected_number);
    return false;
  }
  qk::ULONGLONG v = 0;
  while (IsDigit(in.PeekRaw())) {
    v = v * 10 + qk::ULONGLONG(in.PeekRaw() - '0');
    in.Skip();
    if (v > 0xFFFFFFFFull) {
      while (IsDigit(in.PeekRaw())) in.Skip();
      Put(high, errorText, qk_err_::_Expected_number);
      return false;
    }
  }
  value = DWORD(v);
  return true;
}

// "Očekáváno " and each expected character followed by a blank.
void ExpectedChars(DWORD high, char* errorText, const char* chars) {
  Put(high, errorText, qk_err_::_Expected_);
  for (const char* c = chars; *c; ++c) {
    const char pair[3] = {*c, ' ', 0};
    rtbase::StrAppend(high, errorText, 2, pair);
  }
}

// The text of one bound: its expression written back, or its number.
std::string BoundText(qk_expr::TExprTreeRecord* tree, DWORD value, CCompiler& compiler) {
  char text[kBoundHigh + 1] = {};
  if (tree) compiler.RebuildExpression(tree, kBoundHigh, text);
  else rtbase::StrAssign(kBoundHigh, text, kBoundHigh, std::to_string(value).c_str());
  return text;
}

}  // namespace

bool ReadACL(DWORD high, char* errorText, TACL*& acl, DWORD& count, CCompiler& compiler) {
  acl = nullptr;
  count = 0;
  vtape::TToken t;
  if (!compiler.ReadToken(high, errorText, t, false)) return false;
  if (t.Kind != vtape::tkLBracket) {
    Put(high, errorText, qk_err_::_Expected_LSquareBracket);
    return false;
  }
  std::vector<TACL> entries;
  bool ok = false;
  for (;;) {
    entries.emplace_back();
    TACL& e = entries.back();
    if (!compiler.ReadConstantExpressionToCardinal(high, errorText, e.FromExpression, e.From)) break;
    if (!compiler.ReadToken(high, errorText, t, false)) break;
    if (t.Kind == vtape::tkRange) {
      if (!compiler.ReadConstantExpressionToCardinal(high, errorText, e.ToExpression, e.To)) break;
      if (!compiler.ReadToken(high, errorText, t, false)) break;
    } else {
      e.To = e.From;
      e.ToExpression = e.FromExpression ? compiler.CopyExpression(e.FromExpression) : nullptr;
    }
    if (t.Kind == vtape::tkRBracket) {
      ok = true;
      break;
    }
    if (t.Kind != vtape::tkComma) {
      Put(high, errorText, qk_err_::_Expected_RSquareBracket);
      break;
    }
  }
  HandOut(entries, acl, count);
  if (compiler.Flags & kModeRunBuild) OptimizeACL(acl, count);
  return ok;
}

bool StringToACL(DWORD high, char* errorText, TACL*& acl, DWORD& count, DWORD textHigh, const char* text) {
  acl = nullptr;
  count = 0;
  CChars in(textHigh, text ? text : "");
  if (in.Next() != '[') {
    ExpectedChars(high, errorText, "[");
    return false;
  }
  std::vector<TACL> entries;
  bool ok = false;
  for (;;) {
    entries.emplace_back();
    TACL& e = entries.back();
    if (!Number(in, high, errorText, e.From)) break;
    e.To = e.From;
    char c = in.Next();
    if (c == '.') {
      if (in.PeekRaw() != '.') {
        in.Next();
        Put(high, errorText, qk_err_::_Expected_DoublePoint);
        break;
      }
      in.Skip();
      if (!Number(in, high, errorText, e.To)) break;
      c = in.Next();
      if (c != ',' && c != ']') {
        ExpectedChars(high, errorText, ",]");
        break;
      }
    } else if (c != ',' && c != ']') {
      ExpectedChars(high, errorText, ",.]");
      break;
    }
    if (c == ']') {
      ok = true;
      break;
    }
  }
  HandOut(entries, acl, count);
  return ok;
}

void OptimizeACL(TACL* acl, DWORD& count) {
  auto remove = [&](DWORD i) {
    for (DWORD k = i + 1; k < count; ++k) acl[k - 1] = acl[k];
    --count;
  };
  DWORD i = 0;
  while (i < count) {
    // Bounds in 64 bits: "directly before" and "directly after" reach past
    // the ends of the 32-bit range.
    const qk::LONGLONG a = acl[i].From, b = acl[i].To;
    if (b < a) {
      remove(i);
      continue;
    }
    bool merged = false;
    for (DWORD j = i + 1; j < count; ++j) {
      const qk::LONGLONG c = acl[j].From, d = acl[j].To;
      if ((b >= c - 1 && d >= b) || (a >= c && d + 1 >= a) || (a < c && d < b)) {
        acl[j].From = DWORD(a < c ? a : c);
        acl[j].To = DWORD(b > d ? b : d);
        remove(i);
        merged = true;
        break;
      }
    }
    if (!merged) ++i;
  }
}

bool EvaluateAccess(const TACL* acl, DWORD count, DWORD level) {
  if (!acl || level == 0) return true;
  for (DWORD i = 0; i < count; ++i)
    if (acl[i].From <= level && level <= acl[i].To) return true;
  return false;
}

void RebuildACL(const TACL* acl, DWORD count, DWORD high, char* buf, CCompiler& compiler) {
  if (buf) buf[0] = 0;
  if (!acl || count == 0) return;
  std::string out = kOpen;
  for (DWORD i = 0; i < count; ++i) {
    if (i) out += kSeparator;
    const std::string from = BoundText(acl[i].FromExpression, acl[i].From, compiler);
    const std::string to = BoundText(acl[i].ToExpression, acl[i].To, compiler);
    out += from;
    if (to != from) out += kRange + to;
  }
  out += kClose;
  rtbase::StrAssign(high, buf, DWORD(out.size()), out.c_str());
}

void FreeACL(TACL*& acl, DWORD& count, CCompiler* compiler) {
  if (acl && compiler && !(compiler->Flags & kModeRunBuild)) {
    for (DWORD i = 0; i < count; ++i) {
      compiler->FreeExpression(acl[i].FromExpression);
      compiler->FreeExpression(acl[i].ToExpression);
    }
  }
  if (acl) rtbase::StorageFree(acl);
  acl = nullptr;
  count = 0;
}

}  // namespace qk_comp
