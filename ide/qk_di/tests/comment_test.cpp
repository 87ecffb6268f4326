// The application's comment as the comment editor stores it, through the
// inspectors' host: an edited comment in the written source's comment
// block, an emptied one leaving no block, length 0 and the mark false.
#include "di_host.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_di/comment.h"

using namespace qk::literals;

namespace comment_tests {

TEST(Comment, StoredTextIsWrittenAndAnEmptyOneLeavesNoBlock) {
  ASSERT_TRUE(view::Init_());
  di_tests::CTempHome home("qk_di_comment_");
  di_host::CHost host;
  ASSERT_TRUE(host.ok) << host.Messages();
  qk_comp::CCompiler* c = host.compiler;
  EXPECT_TRUE(qk_disys::CommentMark(c));
  EXPECT_NE(std::string::npos, qk_disys::CommentText(c).find("Zkušební"_cz));

  const std::string text = "Nový komentář, poznámky a verze"_cz;
  qk_disys::StoreComment(c, qk::DWORD(text.size()), text.c_str());
  EXPECT_EQ(text, qk_disys::CommentText(c));
  const std::string source = host.WrittenBack();
  EXPECT_EQ(0u, source.find("comment " + text + " end_comment;")) << di_tests::Utf8(source.substr(0, 80));

  qk_disys::StoreComment(c, 0, "");
  EXPECT_EQ(0u, c->CommentLength);
  EXPECT_EQ(nullptr, c->PComment);
  EXPECT_FALSE(qk_disys::CommentMark(c));
  EXPECT_EQ(std::string::npos, host.WrittenBack().find("end_comment"));
}

}  // namespace comment_tests
