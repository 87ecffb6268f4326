// The words of the procedure language: each word's token value, and the
// declaration words that the compiler's readers and source generation use.
//
// Threads: any (constant data). Errors: none.
#pragma once

#include "qk/types.h"

namespace qk_proc {

using qk::DWORD;

// Token values of the procedure words (33 is never produced).
enum TProcToken : DWORD {
  ptLabel = 0, ptConst, ptVar, ptStatic, ptBegin, ptEnd, ptIf, ptThen, ptElsif, ptElse, ptLoop, ptExit,
  ptContinue, ptWhile, ptDo, ptRepeat, ptUntil, ptFor, ptTo, ptBy, ptSwitch, ptOf, ptCase, ptGoto, ptPause,
  ptYield, ptCommit, ptWait, ptSend, ptSound, ptStop, ptReturn, ptMove,
  ptEndProcedure = 34,
  ptOther = 35,        // any other word
  ptShortWord = 45,    // a word given with highest index 0
};

// The token value of a word (exact, case-sensitive); the word ends at its
// first zero or after high + 1 characters.
TProcToken IdToProcToken(DWORD high, const char* word);

inline constexpr char kwBegin[] = "begin";
inline constexpr char kwVar[] = "var";
inline constexpr char kwStatic[] = "static";
inline constexpr char kwConst[] = "const";
inline constexpr char kwLabel[] = "label";

}  // namespace qk_proc
