// The application's free comment as the comment editor stores it
// (namespace qk_disys): the compiler holds the `comment` block's text in a
// storage-service block with its length (not terminated) and marks whether
// the application has a comment section.
//
// Ownership: the compiler owns its comment block; StoreComment replaces it
// with a copy of the text. Threads: the GUI thread. Errors: none.
#pragma once

#include <string>

#include "qk/types.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_disys {

using qk::DWORD;

// The comment's text (empty without a compiler or comment).
std::string CommentText(qk_comp::CCompiler* compiler);
// Frees the compiler's block and keeps a copy of the text (none when it is
// empty), then sets the mark.
void StoreComment(qk_comp::CCompiler* compiler, DWORD length, const char* text);
// The comment mark follows the length: true exactly when it is not 0.
void SetCommentMark(qk_comp::CCompiler* compiler);
bool CommentMark(qk_comp::CCompiler* compiler);

}  // namespace qk_disys
