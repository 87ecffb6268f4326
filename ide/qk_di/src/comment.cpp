// The application's comment block in the compiler: read, replaced and
// marked as the comment editor leaves it.
#include "qk_di/comment.h"

#include <cstring>

#include "qk_comp/compiler.h"
#include "rtbase/storage.h"

namespace qk_disys {

// Keeps the compiler's comment as a counted block that needs no terminating zero, and after a
// store marks in the comment block's Flag1 whether its length is non-zero.
std::string CommentText(qk_comp::CCompiler* compiler) {
  if (compiler == nullptr || compiler->PComment == nullptr) return {};
  return std::string(compiler->PComment, compiler->CommentLength);
}

void StoreComment(qk_comp::CCompiler* compiler, DWORD length, const char* text) {
  if (compiler == nullptr) return;
  // The old block is freed before the copy is made, so text must not point into it.
  if (compiler->PComment != nullptr) rtbase::StorageFree(compiler->PComment);
  compiler->PComment = nullptr;
  // A null text counts as length 0, which leaves PComment null and the mark clear.
  compiler->CommentLength = text != nullptr ? length : 0;
  if (compiler->CommentLength != 0) {
    void* block = nullptr;
    rtbase::StorageAllocate(block, compiler->CommentLength);
    std::memcpy(block, text, compiler->CommentLength);
    compiler->PComment = static_cast<char*>(block);
  }
  SetCommentMark(compiler);
}

void SetCommentMark(qk_comp::CCompiler* compiler) {
  if (compiler != nullptr) compiler->Blocks[qk_comp::bkComment].Flag1 = compiler->CommentLength != 0 ? 1 : 0;
}

bool CommentMark(qk_comp::CCompiler* compiler) {
  return compiler != nullptr && compiler->Blocks[qk_comp::bkComment].Flag1 != 0;
}

}  // namespace qk_disys
