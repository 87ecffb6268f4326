// The compiler's token reading: expected tokens with their messages, the
// protected closing word of an instrument section, recovery after errors,
// type words, constant cardinals, the source stack, and the hand-over of
// compile messages to the project manager.
#include <gtest/gtest.h>

#include <string>

#include "../../qk_main/tests/recording_project.h"
#include "qk/cp1250.h"
#include "test_compiler.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_comp::TokenSet;

// Protects the closing word of an instrument section of that class.
void Protect(qk_test::CTestCompiler& c, const std::string& end) {
  // The word and its length are stored apart and must be set together. The flag is cleared because
  // it tells of a closing word already met.
  rtbase::StrAssign(qk_comp::kProtectedEndHigh, c.ProtectedEnd, DWORD(end.size()), end.c_str());
  c.ProtectedEndLength = DWORD(end.size());
  c.ProtectedEndReached = false;
}

// Built from the length, so the text needs no terminating zero.
std::string TokenString(const vtape::TToken& t) { return std::string(t.Text, t.Length); }

TEST(Compiler, ReadSomeTokenConsumesOnlyTheExpectedKind) {
  qk_test::CTestCompiler c("name = 'text' ; 12 , [ ] .. .");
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
      {vtape::tkRange, false, "Očekávána .."_cz},
      {vtape::tkPoint, true, "."},
      {vtape::tkIdentifier, false, "Očekáván identifikátor"_cz},
  };
  for (const auto& s : steps) {
    // Cleared before each step so that a message left by an earlier one cannot satisfy this one.
    err[0] = 0;
    const bool ok = c.ReadSomeToken(63, err, s.kind);
    EXPECT_EQ(ok, s.ok) << s.text;
    EXPECT_EQ(std::string(ok ? c.TokenText() : err), s.text);
  }
  // A kind without an expectation text gives no message.
  qk_test::CTestCompiler d("x");
  // Old content shows that the call empties the message even when it has nothing to say.
  std::strcpy(err, "old");
  EXPECT_FALSE(d.CheckSomeToken(63, err, vtape::tkHash));
  EXPECT_STREQ(err, "");
  EXPECT_EQ(TokenString(d.Token), "x");  // peeked only
}

TEST(Compiler, OffsetsAreTheReadersAlsoAfterAHeldCharacterAndASeek) {
  qk_test::CRecordingProject pm;
  const std::string text = "x := 1..5;\n(* c *) y";
  qk_test::CTestCompiler c(text);
  c.HandOver = true;
  char msg[64] = "";
  vtape::TToken t;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(c.ReadToken(63, msg, t, false));
  EXPECT_EQ(TokenString(t), "1");
  // To tell "1" from "1.5" the reader has to look at the point, but the position reported is still
  // the one behind the digit.
  EXPECT_EQ(c.PSourceText->GetReadOutPos(), 6u);  // before the "." held back
  // Position -1 stands for the place behind the last token read, so this error must land at 6,
  // without the character held back.
  c.AddCompileError(-1, 0, "", 1, "e");
  ASSERT_TRUE(c.ReadToken(63, msg, t, false));
  EXPECT_EQ(t.Kind, vtape::tkRange);
  EXPECT_EQ(c.PSourceText->GetTokenPosition().Offset, 6u);
  EXPECT_EQ(c.PSourceText->GetReadOutPos(), 8u);
  // After a seek offsets go on from the new place.
  c.SeekTo(11);
  EXPECT_EQ(c.PSourceText->GetReadOutPos(), 11u);
  ASSERT_TRUE(c.ReadToken(63, msg, t, false));
  EXPECT_EQ(TokenString(t), "y");
  EXPECT_EQ(c.PSourceText->GetTokenPosition().Offset, DWORD(text.size() - 1));
  c.AddCompileError(-1, 0, "", 1, "f");
  ASSERT_EQ(pm.Errors.size(), 2u);
  EXPECT_EQ(pm.Errors[0].Position, 6);
  EXPECT_EQ(pm.Errors[1].Position, INT(text.size()));
}

TEST(Compiler, ProtectedClosingWord) {
  // Only the exact word is protected: "end_meters" is longer and "End_meter" differs in case, so
  // both read as plain identifiers.
  qk_test::CTestCompiler c("x end_meters End_meter end_meter y");
  Protect(c, "end_meter");
  char msg[80] = "";
  vtape::TToken t;
  // A peek then a read give the same token once.
  ASSERT_TRUE(c.ReadToken(79, msg, t, true));
  EXPECT_EQ(TokenString(t), "x");
  ASSERT_TRUE(c.ReadToken(79, msg, t, false));
  EXPECT_EQ(TokenString(t), "x");
  ASSERT_TRUE(c.ReadToken(79, msg, t, false));
  EXPECT_EQ(TokenString(t), "end_meters");
  ASSERT_TRUE(c.ReadToken(79, msg, t, false));
  EXPECT_EQ(TokenString(t), "End_meter");
  // The closing word stops a peek and every read after it.
  EXPECT_FALSE(c.ReadToken(79, msg, t, true));
  EXPECT_STREQ(msg, "Pokus o čtení za koncem kódu přístroje"_cz);
  EXPECT_TRUE(c.ProtectedEndReached);
  // The message is emptied so that the next check proves the read itself wrote it again.
  msg[0] = 0;
  EXPECT_FALSE(c.ReadToken(79, msg, t, false));
  EXPECT_STREQ(msg, "Pokus o čtení za koncem kódu přístroje"_cz);
  // The unprotected reader takes it.
  ASSERT_TRUE(c.ReadUnprotectedToken(79, msg, t, false));
  EXPECT_EQ(TokenString(t), "end_meter");
}

TEST(Compiler, ProtectionFlagIsKeptPerTextOnTheStack) {
  qk_test::CTestCompiler c("end_meter");
  Protect(c, "end_meter");
  char msg[80] = "";
  vtape::TToken t;
  // A peek is enough to set the flag, which the nested text must then neither inherit nor wipe
  // out.
  EXPECT_FALSE(c.ReadToken(79, msg, t, true));
  ASSERT_TRUE(c.ProtectedEndReached);
  const std::string inner = "a";
  qk_comp::CLinkBuffer b;
  b.Init(inner.data(), 1);
  // Pushing a text saves the flag of the outer one and starts with a cleared flag; StopCompileText
  // brings the saved value back.
  c.StartCompileText(&b, false, nullptr);
  EXPECT_FALSE(c.ProtectedEndReached);
  ASSERT_TRUE(c.ReadToken(79, msg, t, false));
  EXPECT_EQ(TokenString(t), "a");
  c.StopCompileText();
  EXPECT_TRUE(c.ProtectedEndReached);
  EXPECT_FALSE(c.ReadToken(79, msg, t, false));
}

TEST(Compiler, RecoverSkipsToTheSetOrTheEnd) {
  qk_test::CRecordingProject pm;
  {
    qk_test::CTestCompiler c("a b ; c");
    c.HandOver = true;
    char msg[80] = "bad item";
    // The message is filed before the skip begins, hence position 0. The semicolon that ends the
    // skip is consumed, so the next read gives "c".
    ASSERT_TRUE(c.Recover(TokenSet(vtape::tkSemicolon), 5, "title", 79, msg));
    vtape::TToken t;
    ASSERT_TRUE(c.ReadToken(79, msg, t, false));
    EXPECT_EQ(TokenString(t), "c");
    ASSERT_EQ(pm.Errors.size(), 1u);
    EXPECT_EQ(pm.Errors[0].Label, "title");
    EXPECT_EQ(pm.Errors[0].Text, "bad item");
    EXPECT_EQ(pm.Errors[0].Position, 0);  // nothing was consumed yet
  }
  {
    qk_test::CTestCompiler c("a b");
    char msg[80] = "x";
    // The end of the text is not in the set, so running into it is a failure and replaces the
    // message. The next block shows that with tkEnd in the set the same end counts as success.
    EXPECT_FALSE(c.Recover(TokenSet(vtape::tkSemicolon), 0, "", 79, msg));
    EXPECT_STREQ(msg, "Neočekávaný konec zdrojového textu"_cz);
  }
  {
    qk_test::CTestCompiler c("a b");
    char msg[80] = "x";
    EXPECT_TRUE(c.Recover(TokenSet(vtape::tkEnd), 0, "", 79, msg));
    EXPECT_EQ(c.Token.Kind, vtape::tkEnd);
    vtape::TToken t;
    EXPECT_FALSE(c.ReadUnprotectedToken(79, msg, t, false));
  }
  {
    qk_test::CTestCompiler c("a 1 end_x b ; end_y");
    char msg[80] = "x";
    // Whichever comes first ends the skip, here "end_x" before the semicolon. A token of the set
    // is consumed, but a stop word stays for the caller to read.
    ASSERT_TRUE(c.RecoverId2(TokenSet(vtape::tkSemicolon), 5, "end_y", 5, "end_x", 0, "", 79, msg));
    vtape::TToken t;
    ASSERT_TRUE(c.ReadToken(79, msg, t, false));
    EXPECT_EQ(TokenString(t), "end_x");  // left unread
    // With only "end_y" as stop word, "b" and the semicolon are passed over, since neither is
    // asked for.
    ASSERT_TRUE(c.RecoverId(TokenSet(vtape::tkComma), 5, "end_y", 0, "", 79, msg));
    ASSERT_TRUE(c.ReadToken(79, msg, t, false));
    EXPECT_EQ(TokenString(t), "end_y");
  }
}

TEST(Compiler, RecoverDataSectionIdSkipsABracedItemWhole) {
  qk_test::CRecordingProject pm;
  constexpr DWORD kSectionWords = 1u << 30, kReport = 1u << 31;
  {
    qk_test::CTestCompiler c("x = { 1; 2; { 3; } }; next");
    c.HandOver = true;
    char msg[80] = "wrong";
    // Semicolons inside braces do not end the item. Nesting is followed down to the "3;" and back,
    // and only the semicolon after the outer brace stops the skip and is consumed.
    ASSERT_TRUE(c.RecoverDataSectionId(79, msg, 1, "t", 0, "", 0));
    vtape::TToken t;
    ASSERT_TRUE(c.ReadToken(79, msg, t, false));
    EXPECT_EQ(TokenString(t), "next");
    ASSERT_EQ(pm.Errors.size(), 1u);
    EXPECT_EQ(pm.Errors[0].Text, "wrong");
  }
  // Both blocks share one recording project, so the counts below must start from zero.
  pm.Errors.clear();
  {
    // A closing word of another section ends the skip, unread, and is
    // reported with what was expected.
    qk_test::CTestCompiler c("x = 1 end_var y");
    c.HandOver = true;
    const DWORD modeBefore = c.Flags;
    char msg[80] = "wrong";
    // The word "end_var" is not the expected "end_const". Two errors result: the one passed in,
    // and one naming the expected word, which also replaces the text in msg.
    ASSERT_TRUE(c.RecoverDataSectionId(79, msg, 1, "t", 9, "end_const", kSectionWords | kReport));
    EXPECT_STREQ(msg, "Očekáváno end_const"_cz);
    // The stop is remembered as a mode bit; the other bits must stay as they were.
    EXPECT_EQ(c.Flags, modeBefore | qk_comp::kModeEndOfData);
    ASSERT_EQ(pm.Errors.size(), 2u);
    EXPECT_EQ(pm.Errors[1].Text, "Očekáváno end_const"_cz);
    vtape::TToken t;
    ASSERT_TRUE(c.ReadToken(79, msg, t, false));
    EXPECT_EQ(TokenString(t), "end_var");
  }
  {
    qk_test::CTestCompiler c("x = 1 + 2");
    char msg[80] = "wrong";
    EXPECT_FALSE(c.RecoverDataSectionId(79, msg, 1, "t", 0, "", 0));
    EXPECT_STREQ(msg, "Neočekávaný konec zdrojového textu"_cz);
  }
}

TEST(Compiler, DataSectionIdentifiers) {
  qk_test::CTestCompiler c("end_const");
  char msg[80] = "";
  // The first bit goes with the procedure words, the second takes the expected word out of the
  // text, the third lets opening words of sections end the data.
  constexpr DWORD kInProcedure = 1u << 1, kConsume = 1u << 29, kSectionWords = 1u << 30;
  const struct {
    const char* id;
    const char* expected;
    DWORD flags;
    bool ends;
  } cases[] = {
      {"begin", "", kInProcedure, true},       {"label", "", kInProcedure, true},
      {"end_procedure", "", kInProcedure, true}, {"x", "", kInProcedure, false},
      {"var", "", kSectionWords, true},        {"var", "", 0, false},
      {"alarm_and_archive", "", kSectionWords, true}, {"end_data", "", 0, true},
      {"end_schedule", "", 0, true},           {"end_dat", "", 0, false},
      {"end_const", "end_const", 0, true},     {"x", "", kSectionWords, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.id);
    EXPECT_EQ(c.CheckAndReadOutDataSectionIdentifier(79, msg, 63, k.id, 0, "", 63, k.expected, k.flags), k.ends);
  }
  EXPECT_TRUE(c.Errors.empty());
  // The expected word is consumed when asked.
  EXPECT_TRUE(c.CheckAndReadOutDataSectionIdentifier(79, msg, 63, "end_const", 0, "", 63, "end_const", kConsume));
  vtape::TToken t;
  ASSERT_TRUE(c.ReadToken(79, msg, t, false));
  EXPECT_EQ(t.Kind, vtape::tkEnd);
}

TEST(Compiler, TypeWords) {
  qk_test::CTestCompiler c("longint Longint 12");
  char msg[64] = "";
  vtape::TToken t;
  DWORD type = 0;
  ASSERT_TRUE(c.ReadToken(63, msg, t, false));
  ASSERT_TRUE(c.TokenToType(63, msg, t, type));
  EXPECT_EQ(type, 8u);
  ASSERT_TRUE(c.ReadToken(63, msg, t, false));
  // Type words are case-sensitive. An unknown word is filed as an error, whereas the number
  // further down only fills the message and leaves the count at one.
  EXPECT_FALSE(c.TokenToType(63, msg, t, type));
  ASSERT_EQ(c.Errors.size(), 1u);
  EXPECT_EQ(c.Errors[0].Text, "Neznámý typ"_cz);
  EXPECT_EQ(c.Errors[0].Name, "");
  ASSERT_TRUE(c.ReadToken(63, msg, t, false));
  EXPECT_FALSE(c.TokenToType(63, msg, t, type));
  EXPECT_STREQ(msg, "Očekáván identifikátor"_cz);
  EXPECT_EQ(c.Errors.size(), 1u);
}

TEST(Compiler, ConstantCardinals) {
  const struct {
    const char* source;
    bool ok;
    DWORD value;
  } cases[] = {
      {"7", true, 7}, {"-1", true, 0xFFFFFFFF}, {"3.99", true, 3}, {"2 * (3 + 4)", true, 14},
      {"4294967296 + 5", true, 5},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    qk_test::CTestCompiler c(k.source);
    char msg[80] = "";
    qk_expr::TExprTreeRecord* tree = nullptr;
    DWORD n = 0;
    ASSERT_EQ(c.ReadConstantExpressionToCardinal(79, msg, tree, n), k.ok) << msg;
    EXPECT_EQ(n, k.value);
    EXPECT_NE(tree, nullptr);  // kept for writing the source back
    // The tree belongs to the caller, who has to free it with the compiler that made it.
    c.FreeExpression(tree);
  }
  qk_test::CTestCompiler run("5");
  run.Flags |= qk_comp::kModeRunBuild;
  char msg[80] = "";
  // The pointer only has to differ from null and is not followed; it shows that a run build sets
  // it to null rather than leaving it alone.
  auto* tree = reinterpret_cast<qk_expr::TExprTreeRecord*>(&run);
  DWORD n = 0;
  ASSERT_TRUE(run.ReadConstantExpressionToCardinal(79, msg, tree, n));
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(tree, nullptr);
}

TEST(Compiler, MessagesGoToTheProjectManagerAndAreCounted) {
  qk_test::CRecordingProject pm;
  qk_test::CTestElement module("C:\\app\\main.qk");
  qk_test::CTestCompiler c("alpha beta");
  c.HandOver = true;
  c.PModuleElement = &module;
  char msg[64] = "";
  vtape::TToken t;
  // Reading "alpha" moves the position to 5, which is what an error filed with -1 takes; an
  // explicit offset such as 3 is used as given.
  ASSERT_TRUE(c.ReadToken(63, msg, t, false));
  c.AddCompileError(-1, 1, "e", 4, "text");
  c.AddCompileErrorCode(3, 0xE1201000u);
  c.AddCompileWarning(17, 0, "", 1, "w");
  c.AddCompileWarningCode(-1, 0xE1201001u);
  ASSERT_EQ(pm.Errors.size(), 2u);
  EXPECT_EQ(pm.Errors[0].Element, &module);
  EXPECT_EQ(pm.Errors[0].Position, 5);  // after the token read last
  EXPECT_EQ(pm.Errors[0].Label, "e");
  EXPECT_EQ(pm.Errors[1].Code, 0xE1201000u);
  EXPECT_EQ(pm.Errors[1].Position, 3);
  ASSERT_EQ(pm.Warnings.size(), 2u);
  EXPECT_EQ(pm.Warnings[1].Code, 0xE1201001u);
  // Warnings never count.
  EXPECT_EQ(c.GetErrorCount(), 2u);
  EXPECT_EQ(c.GetCurrentTextErrorCount(), 2u);

  // A text pushed on top counts its own errors; the compiler counts all.
  const std::string inner = "x";
  qk_comp::CLinkBuffer b;
  b.Init(inner.data(), 1);
  // The new text starts its own count at 0 while the total goes on from 2 to 3. When it is popped,
  // the count of 2 for the outer text is back.
  c.StartCompileText(&b, false, nullptr);
  EXPECT_EQ(c.GetCurrentTextErrorCount(), 0u);
  c.AddCompileError(0, 0, "", 1, "i");
  EXPECT_EQ(c.GetCurrentTextErrorCount(), 1u);
  EXPECT_EQ(c.GetErrorCount(), 3u);
  c.StopCompileText();
  EXPECT_EQ(c.GetCurrentTextErrorCount(), 2u);

  // While source is generated nothing is reported.
  c.Flags |= qk_comp::kModeGenerating;
  c.AddCompileError(0, 0, "", 1, "g");
  c.AddCompileWarning(0, 0, "", 1, "g");
  EXPECT_EQ(pm.Errors.size(), 3u);
  EXPECT_EQ(pm.Warnings.size(), 2u);
  EXPECT_EQ(c.GetErrorCount(), 3u);
}

TEST(Compiler, StopRequestsAndProgressGoToTheProjectManager) {
  qk_test::CRecordingProject pm;
  qk_test::CTestElement module("C:\\app\\main.qk");
  qk_test::CTestCompiler c;
  c.PModuleElement = &module;
  EXPECT_FALSE(c.CompileShouldStop());
  EXPECT_TRUE(pm.Calls.empty());  // not asked outside a run compile or a text compile
  c.Flags |= qk_comp::kModeRunBuild;
  // The project manager now wants to stop, but it is asked only because the run mode was set just
  // above.
  pm.StopAsked = true;
  EXPECT_TRUE(c.CompileShouldStop());
  // Each text follows its length, counted in bytes of the Czech code page: a blank and five
  // letters make 6. The expected calls show the module path added to the title, and the total
  // given both in words and as a number.
  c.CreateBar(5, "Title", 4, "text", 6, " znaků"_cz, 1234);
  c.SetBarPosition(17);
  c.DestroyBar();
  const std::vector<std::string> calls = {"stop?", "init Title - C:\\app\\main.qk|text|1234 znaků|1234"_cz + std::string(),
                                          "at 17", "done"};
  EXPECT_EQ(pm.Calls, calls);
}

TEST(Compiler, SourceStackAndOutput) {
  qk_test::CTestCompiler c;
  const DWORD depth = c.SourceDepth();
  qk_expr::CSourceTextBuffer* b = nullptr;
  // A buffer on the stack is marked in use until it is popped again.
  qk_expr::CSourceTextBuffer included;
  EXPECT_FALSE(included.InUse());
  c.PushSourceText(&included);
  EXPECT_TRUE(included.InUse());
  ASSERT_TRUE(c.PopSourceText(b));
  EXPECT_EQ(b, &included);
  EXPECT_FALSE(included.InUse());
  // This pop takes the buffer the compiler was created with and leaves the stack empty, so another
  // pop and the choice of a top text both fail.
  ASSERT_TRUE(c.PopSourceText(b));
  EXPECT_FALSE(b->InUse());
  EXPECT_FALSE(c.PopSourceText(b));
  EXPECT_FALSE(c.SetTopSourceTextAsActive());
  EXPECT_EQ(c.SourceDepth(), depth - 1);

  qk_comp::CRWBuffer out;
  out.Init(0);
  char err[64] = "";
  // A missing output buffer is refused with a message, as PrepareCompile does for a missing
  // source.
  EXPECT_FALSE(c.PrepareGenerate(63, err, nullptr, true));
  EXPECT_STREQ(err, "Nelze zapsat text");
  ASSERT_TRUE(c.PrepareGenerate(63, err, &out, true));
  c.AddString(63, "const");
  // The text has eight characters but the length is 7, so the second semicolon is not written. The
  // length counts here, not the end of the string.
  c.AddText(" x = 1;;", 7);
  c.AddEOL();
  c.AddLine(63, "end_const");
  // Writing is ended before the size is asked for, so that the size covers all that was stored.
  out.WrittingFinished();
  std::string text(out.GetDataSize(), '\0');
  ASSERT_TRUE(out.GetSourceText(0, out.GetDataSize(), text.data()));
  EXPECT_EQ(text, "const x = 1;\r\nend_const\r\n");
}

TEST(Compiler, OperationsLeftToTheEngineAnswerTheirDefaults) {
  qk_test::CTestCompiler c;
  char err[80] = "";
  // Receiver names and calls are the administrator's (administrator_test.cpp):
  // a call of a receiver the administrator does not know fails as a call.
  qk_def::TValue result{};
  EXPECT_FALSE(c.EvalAndCall(1, 1, nullptr, nullptr, nullptr, 0, result, nullptr, nullptr, 79, err));
  EXPECT_STREQ(err, qk_err_::_QCLCallError);
  EXPECT_EQ(c.Flags, qk_expr::kEngineInitialFlags | qk_comp::kModeCompilerDefault);
  EXPECT_FALSE(c.HaveBackup());
  int storage = 0;
  // Storage alone is not enough; an index has to be chosen too, and 0 is a valid one, so a
  // compiler without a choice must hold some other value.
  c.PBackupStorage = &storage;
  EXPECT_FALSE(c.HaveBackup());
  c.BackupIndex = 0;
  EXPECT_TRUE(c.HaveBackup());
}

TEST(Compiler, ResolvesNamesInItsOwnTree) {
  qk_test::CTestCompiler c;
  qk_expr::CIdSection* s = c.GlobalTree.AddSection(0, 0, 0, 3, "sec");
  ASSERT_NE(s, nullptr);
  // The section gets a link back to the compiler that owns the tree, though none was passed in, so
  // it must not be used after that compiler is gone.
  EXPECT_EQ(s->PExpressionEngine, &c);
  EXPECT_EQ(c.Resolve("sec"), s);
  // An unknown name gives null and not an error, so callers have to test the result.
  EXPECT_EQ(c.Resolve("other"), nullptr);
}

}  // namespace
