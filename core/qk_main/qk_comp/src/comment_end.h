// Where a comment block ends in a source text. A comment is free text, not
// tokens (a lone apostrophe in it would start a string that never ends), so
// both the block scan and the comment's reader search the characters for
// the closing word standing alone: a separator or delimiter (or the text's
// edge) on both sides. Text form only; the token form keeps its tokens.
#pragma once

#include <string>
#include <string_view>

#include "qk/types.h"
#include "qk_expr/source_buffer.h"
#include "views/vtape.h"

namespace qk_comp {

inline constexpr char kEndCommentWord[] = "end_comment";

// The offset of the closing word at or behind from; FALSE when the text
// holds none. The characters are taken as the tape reader takes them (any
// buffer, blocks loaded as needed); the buffer's position is left behind
// what was read, for the caller to seek.
inline bool FindCommentEnd(qk_expr::CSourceTextBuffer& source, qk::DWORD from, qk::DWORD& wordOffset) {
  const std::string_view word(kEndCommentWord, sizeof kEndCommentWord - 1);
  source.Seek(from);
  std::string run;           // the characters since the last delimiter
  bool runTooLong = false;   // longer than the word
  qk::DWORD runStart = from;
  for (qk::DWORD at = from;; ++at) {
    char ch = 0;
    const bool more = source.ReadChar(ch);
    if (!more || vtape::IsDelimiter(ch)) {
      if (!runTooLong && run == word) {
        wordOffset = runStart;
        return true;
      }
      if (!more) return false;
      run.clear();
      runTooLong = false;
      runStart = at + 1;
    } else if (run.size() < word.size()) {
      run += ch;
    } else {
      runTooLong = true;
    }
  }
}

}  // namespace qk_comp
