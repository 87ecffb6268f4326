// The compiler's token operations over the test compiler: expected tokens
// with their messages, type keywords, tape errors, one-literal constant
// expressions and the recorded compile errors.
#include <gtest/gtest.h>

#include "qk/cp1250.h"

#include <string>

#include "test_compiler.h"

namespace {

using qk::DWORD;

TEST(Compiler, ReadSomeTokenConsumesOnlyTheExpectedKind) {
  qk_test::CTestCompiler c("name = 'text' ; 12 , [ ] ..");
  char err[64] = "";
  const struct {
    DWORD kind;
    bool ok;
    const char* text;  // token text or the message
  } steps[] = {
      {vtape::tkEqual, false, "Očekáváno ="_cz},
      {vtape::tkIdentifier, true, "name"},
      {vtape::tkSemicolon, false, "Očekáván ;"_cz},
      {vtape::tkEqual, true, "="},
      {vtape::tkIdentifier, false, "Očekáván identifikátor"_cz},
      {vtape::tkString, true, "text"},
      {vtape::tkComma, false, "Očekávána ,"_cz},
      {vtape::tkSemicolon, true, ";"},
      {vtape::tkNumber, true, "12"},
      {vtape::tkComma, true, ","},
      {vtape::tkLBracket, true, "["},
      {vtape::tkRBracket, true, "]"},
      {vtape::tkRange, true, ".."},
      {vtape::tkIdentifier, false, "Očekáván identifikátor"_cz},
  };
  for (const auto& s : steps) {
    err[0] = 0;
    const bool ok = c.ReadSomeToken(63, err, s.kind);
    EXPECT_EQ(ok, s.ok) << s.text;
    EXPECT_EQ(std::string(ok ? c.TokenText() : err), s.text);
  }
}

TEST(Compiler, TypeKeywordsAndTapeErrors) {
  qk_test::CTestCompiler c("longint Longint 'str");
  char msg[64] = "";
  vtape::TToken t;
  DWORD type = 0;
  ASSERT_TRUE(c.ReadToken(63, msg, t, false));
  ASSERT_TRUE(c.TokenToType(63, msg, t, type));
  EXPECT_EQ(type, 8u);
  ASSERT_TRUE(c.ReadToken(63, msg, t, false));
  EXPECT_FALSE(c.TokenToType(63, msg, t, type));
  EXPECT_STREQ(msg, "Neznámý typ"_cz);
  EXPECT_FALSE(c.ReadToken(63, msg, t, false));
  EXPECT_STREQ(msg, "neukončený řetězec (nekončí na stejném řádku)"_cz);
}

TEST(Compiler, OneLiteralConstantsAndRecordedErrors) {
  qk_test::CTestCompiler c("12.5 'abc' true 7 name 'x' false");
  char msg[64] = "";
  qk_expr::TExprTreeRecord* tree = reinterpret_cast<qk_expr::TExprTreeRecord*>(&c);
  double x = 0;
  ASSERT_TRUE(c.ReadConstantExpressionToLongReal(63, msg, tree, x));
  EXPECT_EQ(x, 12.5);
  EXPECT_EQ(tree, nullptr);
  vdstr::TDStringA* s = nullptr;
  ASSERT_TRUE(c.ReadConstantExpressionToDString(63, msg, tree, s));
  EXPECT_EQ(utilkit::DStrCompareArray(s, 2, "abc"), 0);
  utilkit::DStrAssign(s, nullptr);
  qk::BOOLEAN b = 0;
  ASSERT_TRUE(c.ReadBoolean(63, msg, false, b));
  EXPECT_EQ(b, 1);
  DWORD n = 0;
  ASSERT_TRUE(c.ReadConstantExpressionToCardinal(63, msg, tree, n));
  EXPECT_EQ(n, 7u);
  EXPECT_FALSE(c.ReadConstantExpressionToCardinal(63, msg, tree, n));
  EXPECT_STREQ(msg, "Očekávána konstanta"_cz);
  EXPECT_FALSE(c.ReadConstantExpressionToCardinal(63, msg, tree, n));
  EXPECT_STREQ(msg, "Očekáváno číslo"_cz);

  const DWORD at = c.Offset();
  c.AddCompileError(-1, 1, "e", 4, "text");
  c.AddCompileWarning(17, 0, "", 1, "w");
  c.AddCompileErrorCode(3, 0xE1201000u);
  ASSERT_EQ(c.Errors.size(), 2u);
  EXPECT_EQ(c.CompileErrorCount, 2u);
  EXPECT_EQ(c.Errors[0].Name, "e");
  EXPECT_EQ(c.Errors[0].Text, "text");
  EXPECT_LE(DWORD(c.Errors[0].Position), at);  // the token read last
  EXPECT_EQ(c.Errors[1].Position, 3);
  EXPECT_EQ(c.Errors[1].Code, 0xE1201000u);
  EXPECT_FALSE(c.Errors[1].Text.empty());
  ASSERT_EQ(c.Warnings.size(), 1u);
  EXPECT_EQ(c.Warnings[0].Position, 17);

  char path[64] = "/nonexistent/dir/module";
  bool found = true;
  c.ExpandExtensionAndFindPath(63, path, found);
  EXPECT_STREQ(path, "/nonexistent/dir/module.qk");
  EXPECT_FALSE(found);
}

TEST(Compiler, OperationsOnlyTheCompilerProperSuppliesAnswerTheirDefaults) {
  qk_test::CTestCompiler c;
  char err[80] = "";
  DWORD flags = 0, id = 0, type = 13, method = 0;
  EXPECT_EQ(c.IdentifyDataElement(79, err, 1, "x", flags), nullptr);
  EXPECT_STREQ(err, "Internal Error - abstract IdentifyDataElement called");
  EXPECT_FALSE(c.HaveBackup());
  EXPECT_EQ(c.RemapInstrument(1, 1, "i", false, nullptr, 1, "p", id), 0xE12017E8u);
  qk_expr::TStr63_ name{};
  EXPECT_FALSE(c.GetInstrumentName(1, name));
  EXPECT_FALSE(c.IsInstrumentExternal(1));
  EXPECT_EQ(c.RegisterCalledMethod(1, 3, "f#b"), 0x80004001u);
  char sig[64] = "";
  EXPECT_FALSE(c.RemapMethod(1, nullptr, 1, "p", nullptr, 0, type, false, method, 63, sig, 79, err));
  EXPECT_STREQ(err, "Internal error: qk_expr.RemapMethod");
  qk_def::TValue result{};
  EXPECT_FALSE(c.Call(1, nullptr, 1, nullptr, 0, result, 79, err));
  EXPECT_STREQ(err, "Internal Error: qk_expr.Call");
  err[0] = 0;
  EXPECT_FALSE(c.EvalAndCall(1, 1, nullptr, nullptr, nullptr, 0, result, nullptr, nullptr, 79, err));
  EXPECT_STREQ(err, "Internal Error: qk_expr.Call");
  EXPECT_EQ(c.Flags, qk_expr::kEngineInitialFlags);
}

TEST(Compiler, ResolvesNamesInItsOwnTree) {
  qk_test::CTestCompiler c;
  qk_expr::CIdSection* s = c.GlobalTree.AddSection(0, 0, 0, 3, "sec");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->PExpressionEngine, &c);
  EXPECT_EQ(c.Resolve("sec"), s);
  EXPECT_EQ(c.Resolve("other"), nullptr);
}

}  // namespace
