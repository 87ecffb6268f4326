// Reading expressions: grouping, type rules and their messages, the
// factor arguments, rebuilt text, folding in a run-time engine, depth
// limits, and copies that live apart from their originals.
#include <gtest/gtest.h>

#include <string>

#include "expr_engine.h"
#include "qk_err/messages.h"
#include "qk_expr/messages.h"

namespace {

using qk::DWORD;
using qk_expr_test::CExprEngine;

// Reads expression texts with a CExprEngine and checks what comes back: the tree, by its rebuilt
// text, or the message left when Read gives null. A tree belongs to the test until it goes back
// through FreeExpression of the engine that made it. The later tests turn to where reading stops,
// how deeply a text may nest, whether a copied tree survives its original, and what a folding
// engine leaves in the tree. Message records become std::string here so that EXPECT_EQ compares
// characters, not pointers.
std::string Cz(const char* record) { return record; }

TEST(ExprParser, CorpusOfTextsAndMessages) {
  // Rebuilt text keeps just the parentheses that the grouping needs: "(1 - 2) - 3" comes back as
  // "1 - 2 - 3", because minus groups to the left, while "1 - (2 - 3)" keeps its pair.
  const struct {
    const char* text;
    // Handed to the engine's constructor. With true, constant parts are folded while reading, so
    // "1 + 2 * 3" rebuilds as "7"; with false it rebuilds as written.
    bool runTime;
    std::string expected;  // the rebuilt text, or the message when ok is false
    bool ok;
  } cases[] = {
      {"1 + 2 * 3", false, "1 + 2 * 3", true},
      {"(1 + 2) * 3", false, "( 1 + 2 ) * 3", true},
      {"1 - (2 - 3)", false, "1 - ( 2 - 3 )", true},
      {"(1 - 2) - 3", false, "1 - 2 - 3", true},
      {"-1 * 2", false, "-1 * 2", true},
      {"-(1 + 2)", false, "-( 1 + 2 )", true},
      {"not (true and false)", false, "not( true and false )", true},
      {"not 1", false, "~ 1", true},
      {"3 & 5 | 1", false, "3 & 5 | 1", true},
      {"'it''s' + 'x'", false, "'it''s' + 'x'", true},
      {"insert('ab', ('c' + 'd'), 1)", false, "insert( 'ab', 'c' + 'd', 1 )", true},
      {"rand() < last_error()", false, "rand() < last_error()", true},
      {"1 + 2 * 3", true, "7", true},
      {"insert('ab', 'c' + 'd', 1)", false, Cz(qk_err_::_Expected_comma), false},
      {"true + 1", false, Cz(qk_err_::_Expected_real_string_type), false},
      {"'a' + 1", false, Cz(qk_err_::_Expected_string_type), false},
      {"1 + 'a'", false, Cz(qk_err_::_Expected_real_type), false},
      {"not 'a'", false, Cz(qk_err_::_Expected_boolean_real_type), false},
      {"true or 'a'", false, Cz(qk_err_::_Expected_boolean_type), false},
      {"sin(1", false, Cz(qk_err_::_Expected_RParenthesis), false},
      {"sin 1", false, Cz(qk_err_::_Expected_LParenthesis), false},
      {"* 2", false, Cz(qk_expr_::_Syntax_error_in_expression), false},
      {"and 2", false, Cz(qk_expr_::_Syntax_error_in_expression), false},
      {"Sin + 1", false, "unknown Sin", false},
      {"sin + 1", false, Cz(qk_err_::_Expected_LParenthesis), false},
      {"1.5e", false, Cz(qk_err_::_Wrong_number), false},
  };
  for (const auto& c : cases) {
    CExprEngine e(c.runTime);
    std::string msg;
    qk_expr::TExprTreeRecord* t = e.Read(c.text, msg);
    EXPECT_EQ(t != nullptr, c.ok) << c.text << ": " << msg;
    EXPECT_EQ(t != nullptr ? e.Rebuilt(t) : msg, c.expected) << c.text;
    // Reached for refused texts too, with t null.
    e.FreeExpression(t);
  }
}

TEST(ExprParser, OneComparisonOnly) {
  CExprEngine e;
  std::string msg;
  // A second comparison is no error: the tree ends at "1 < 2" and the rest of the text stays
  // unread.
  qk_expr::TExprTreeRecord* t = e.Read("1 < 2 < 3", msg);
  ASSERT_NE(t, nullptr) << msg;
  EXPECT_EQ(e.Rebuilt(t), "1 < 2");
  vtape::TToken next;
  char buf[64];
  // Reads on from where the expression stopped, to prove that the second "<" was left for the
  // caller.
  ASSERT_TRUE(e.ReadToken(sizeof buf - 1, buf, next, false));
  EXPECT_EQ(next.Kind, DWORD(vtape::tkLess));
  e.FreeExpression(t);
}

TEST(ExprParser, DeepTextsAreRefusedWithoutCrash) {
  // Two ways to get a deep text: brackets inside brackets, and a flat sum in which each "+1" takes
  // the whole sum before it as its left operand.
  const std::string nested = std::string(100000, '(') + "1" + std::string(100000, ')');
  std::string sum = "1";
  for (int i = 0; i < 100000; ++i) sum += "+1";
  for (const std::string& text : {nested, sum}) {
    CExprEngine e;
    std::string msg;
    EXPECT_EQ(e.Read(text, msg), nullptr);
    EXPECT_EQ(msg, Cz(qk_expr_::_Syntax_error_in_expression));
  }
  // Within the limit both forms read.
  CExprEngine e;
  std::string msg;
  // 200 levels are accepted and 100000 refused, so the limit lies somewhere between.
  qk_expr::TExprTreeRecord* t = e.Read(std::string(200, '(') + "1" + std::string(200, ')'), msg);
  EXPECT_NE(t, nullptr) << msg;
  e.FreeExpression(t);
}

TEST(ExprParser, CopiesLiveApartFromOriginals) {
  // Both orders of freeing are tried, since a node shared by the two trees would harm whichever of
  // them is left.
  for (bool originalFirst : {true, false}) {
    CExprEngine e;
    std::string msg;
    qk_expr::TExprTreeRecord* t = e.Read("concat('abc', str(1 + 2, 10)) + 'x'", msg);
    ASSERT_NE(t, nullptr) << msg;
    qk_expr::TExprTreeRecord* copy = e.CopyExpression(t);
    const std::string text = e.Rebuilt(t);
    if (originalFirst) {
      e.FreeExpression(t);
      EXPECT_EQ(e.Rebuilt(copy), text);
      e.FreeExpression(copy);
    } else {
      e.FreeExpression(copy);
      EXPECT_EQ(e.Rebuilt(t), text);
      e.FreeExpression(t);
    }
  }
}

TEST(ExprParser, ConstantInfoAndType) {
  CExprEngine e;
  std::string msg;
  qk_expr::TExprTreeRecord* t = e.Read("sqrt(4) + 1", msg);
  ASSERT_NE(t, nullptr);
  DWORD info = 0;
  e.GetExpressionInfo(t, info, nullptr);
  EXPECT_EQ(info, 0x10000u);
  EXPECT_TRUE(e.IsConstantExpression(t));
  // The result is a long real although both literals are whole numbers.
  EXPECT_EQ(e.GetExpressionType(t), DWORD(qk_def::vtLongReal));
  e.FreeExpression(t);
  // A wanted type the tree cannot give.
  EXPECT_EQ(e.Read("1 + 1", msg, qk_def::vtString), nullptr);
  EXPECT_EQ(msg, Cz(qk_err_::_Expected_string_type));
}

TEST(ExprParser, FoldingReportsAFailedEvaluation) {
  CExprEngine e(true);
  e.SetText("2 * (1 / 0)");
  char msg[256] = {};
  // The division fails while folding, yet the read succeeds: the message goes to CompileErrors,
  // and the tree is still a constant node that has to be freed.
  qk_expr::TExprTreeRecord* t = e.ReadExpression(sizeof msg - 1, msg, qk_def::vtUnknown);
  ASSERT_NE(t, nullptr) << msg;
  ASSERT_EQ(e.CompileErrors.size(), 1u);
  EXPECT_EQ(e.CompileErrors[0], Cz(qk_err_::_ecFloatDivisionByZero));
  EXPECT_EQ(t->Kind, DWORD(qk_expr::etConst));
  e.FreeExpression(t);
}

}  // namespace
