// The words of the procedure language.
#include "qk_proc/keywords.h"

#include <cstring>

#include "rtbase/str.h"

namespace qk_proc {

namespace {

// Turns a word of the procedure language into its token by a linear search of a fixed table. The
// table pairs a text with a token, and anything not found becomes ptOther.
struct TWord {
  const char* Text;
  TProcToken Token;
};

const TWord kWords[] = {
    {kwLabel, ptLabel},   {kwConst, ptConst},   {kwVar, ptVar},       {kwStatic, ptStatic},
    {kwBegin, ptBegin},   {"end", ptEnd},       {"if", ptIf},         {"then", ptThen},
    {"elsif", ptElsif},   {"else", ptElse},     {"loop", ptLoop},     {"exit", ptExit},
    {"continue", ptContinue}, {"while", ptWhile}, {"do", ptDo},       {"repeat", ptRepeat},
    {"until", ptUntil},   {"for", ptFor},       {"to", ptTo},         {"by", ptBy},
    {"switch", ptSwitch}, {"of", ptOf},         {"case", ptCase},     {"goto", ptGoto},
    {"pause", ptPause},   {"yield", ptYield},   {"commit", ptCommit}, {"wait", ptWait},
    {"send", ptSend},     {"sound", ptSound},   {"stop", ptStop},     {"return", ptReturn},
    {"move", ptMove},     {"end_procedure", ptEndProcedure},
};

}  // namespace

TProcToken IdToProcToken(DWORD high, const char* word) {
  // The length arguments named high are last indexes, so 0 means a single character and skips the
  // search.
  if (high == 0) return ptShortWord;
  const DWORD len = rtbase::StrLength(high, word);
  // Lengths are compared first, so "end" cannot match the opening of "end_procedure". The match is
  // case-sensitive.
  for (const TWord& w : kWords)
    if (std::strlen(w.Text) == len && std::memcmp(w.Text, word, len) == 0) return w.Token;
  return ptOther;
}

}  // namespace qk_proc
