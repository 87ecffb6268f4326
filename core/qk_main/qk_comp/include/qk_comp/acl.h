// Access control lists: lists of user-level ranges that grant access to
// parts of an application (an instrument's `access`, the settings'
// `stop_access`, a section's `client_access`). A list is read from the
// source ("[" range {"," range} "]", a range being a constant expression
// with an optional ".." and a second one) or from plain text (decimal
// numbers only), merged, evaluated against a user's level and written back.
//
// Ownership: a list is one block of entries with a count; its owner frees
// it with FreeACL, which also frees the entries' expressions unless the
// compiler builds the running application (its expressions go with the
// engine). No list is a null pointer with count 0. Threads: the compiler's
// (GUI) thread; EvaluateAccess only reads and may run on any thread that
// keeps the list alive. Errors: the readers answer false with the message
// in the caller's buffer and hand out what they read so far.
#pragma once

#include "qk/types.h"

namespace qk_expr {
struct TExprTreeRecord;
}

namespace qk_comp {

class CCompiler;

// One range of levels (held in memory only), with the expressions its
// bounds were read from (a single bound: the upper one is a copy).
struct TACL {
  qk::DWORD From = 0;
  qk::DWORD To = 0;
  qk_expr::TExprTreeRecord* FromExpression = nullptr;
  qk_expr::TExprTreeRecord* ToExpression = nullptr;
};

// The level of nobody logged in.
inline constexpr qk::DWORD kNoLoginLevel = 0xFFFFFFFF;

bool ReadACL(qk::DWORD high, char* errorText, TACL*& acl, qk::DWORD& count, CCompiler& compiler);
bool StringToACL(qk::DWORD high, char* errorText, TACL*& acl, qk::DWORD& count, qk::DWORD textHigh,
                 const char* text);
// Merges touching and overlapping ranges and drops empty ones, in place.
void OptimizeACL(TACL* acl, qk::DWORD& count);
// True without a list, for level 0 and for a level inside some range.
bool EvaluateAccess(const TACL* acl, qk::DWORD count, qk::DWORD level);
// "[ a..b, c ]"; the empty text for no list.
void RebuildACL(const TACL* acl, qk::DWORD count, qk::DWORD high, char* buf, CCompiler& compiler);
void FreeACL(TACL*& acl, qk::DWORD& count, CCompiler* compiler);

}  // namespace qk_comp
