// The block scan over a table of sources, each read as text and as its
// token form: results, the blocks found and where they lie, and the
// messages with their offsets.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../../qk_main/tests/recording_project.h"
#include "qk/cp1250.h"
#include "qk_vinst/error_record.h"
#include "test_compiler.h"
#include "token_form.h"

namespace {

using qk::DWORD;
using qk::INT;
using namespace qk_comp;

// Where the n-th (from 0) occurrence of needle starts.
INT At(std::string_view text, std::string_view needle, int n = 0) {
  // Each further search resumes one character after the last hit, and a missing occurrence gives
  // -1, which is also how TBlock marks an offset that is not there. A word is found inside longer
  // words too: "const" matches within "end_const", so the occurrence number has to count those
  // hits.
  std::size_t p = text.find(needle);
  while (n-- > 0 && p != std::string_view::npos) p = text.find(needle, p + 1);
  return p == std::string_view::npos ? -1 : INT(p);
}
// The needle has to occur in the text, because the -1 of At would otherwise be added to its length
// and look like a real offset.
INT After(std::string_view text, std::string_view needle, int n = 0) {
  return At(text, needle, n) + INT(needle.size());
}

// Both offsets point at the first character of a word: Start at the opening word, End at the
// closing word and not behind it.
struct TBlock {
  DWORD Kind;
  INT Start, End;  // text offsets, -1 none
};
struct TMessage {
  // Counted in the source text; the token form test translates it through the Starts or Ends of
  // the form.
  INT Offset;
  std::string Text;
};
struct TCase {
  const char* Name;
  std::string Source;
  DWORD Mask;
  DWORD Result;
  // One bit per block kind, 1 << kind. A block that was opened but not closed has its bit set as
  // well.
  DWORD Found;
  std::vector<TBlock> Blocks;  // every other block stays unrecorded
  std::vector<TMessage> Messages;
  INT TokenResult;             // in token form; -1: the case has no token form
};

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  auto add = [&](TCase c) { cases.push_back(std::move(c)); };
  {
    const std::string s = "  ;\r\n; (* one (* inner *) still *) ;\t";
    add({"blanks, semicolons and comments", s, kScanForCompile, srEnded, 0, {}, {}, srEnded});
  }
  {
    const std::string s = "const a = 1; end_const\nconst b = 2; end_const";
    // The first block keeps its offsets, 0 and 13, when the second head is met. The message points
    // at the start of that second head, offset 23, whereas a broken block is reported just after
    // its opening word.
    add({"two const blocks", s, kScanForCompile, srRedefined, 1u << bkConst,
         {{bkConst, At(s, "const"), At(s, "end_const")}},
         {{At(s, "const b"), "Sekce const redefinována"_cz}}, srRedefined});
  }
  {
    const std::string s = "data\n  x = 1;\n";
    // With no closing word the block keeps its start and an end of -1, and the message lies at 4,
    // right behind the four letters of "data".
    add({"data without end_data", s, kScanForCompile, srBroken, 1u << bkData, {{bkData, 0, -1}},
         {{4, "Sekce data je porušena, chybí end_data"_cz}}, srBroken});
  }
  {
    const std::string s = "x = 1;";
    // The message lies behind the offending token, here at 1 after "x". The token form expects
    // srEnded for the same source, with no message.
    add({"an assignment at the top", s, kScanForCompile, srUnexpected, 0, {}, {{1, "Očekáván začátek aplikační sekce"_cz}},
         srEnded});
  }
  {
    const std::string s = "comment end_comment (* a (* b *) c ";
    // The inner comment closes but the outer one does not. The message is placed after the outer
    // opening mark, at 22, and the scan still answers srEnded, so a message alone does not mean a
    // failed result.
    add({"outer comment not closed", s, kScanForCompile, srEnded, 1u << bkComment,
         {{bkComment, 0, At(s, "end_comment")}}, {{After(s, "(*"), "Komentář není ukončen"_cz}}, -1});
  }
  {
    const std::string s = "const s = 'it''s end_const'; t = 'end_const'; end_const";
    // The word occurs at 17, 34 and 46. The first two are inside strings, the first of them behind
    // a doubled quote that must not end its string, so only the third closes the block.
    add({"end_const inside strings", s, kScanForCompile, srEnded, 1u << bkConst,
         {{bkConst, 0, At(s, "end_const", 2)}}, {}, srEnded});
  }
  {
    const std::string s = "const c = 1; end_const\ntimer t period = 1; end_timer\ninstrument x end_instrument";
    // The scan stops as soon as it has recorded the start of the timer at 23. Its end stays -1 and
    // the instrument behind it is not found.
    add({"stop at the timer", s, kScanForCompile, srStopped, (1u << bkConst) | (1u << bkTimer),
         {{bkConst, 0, At(s, "end_const")}, {bkTimer, At(s, "timer"), -1}}, {}, srStopped});
  }
  {
    const std::string s = "framework f end_framework\nconst c = 1; end_const";
    add({"framework is a timer block that does not stop", s, kScanForCompile, srEnded,
         (1u << bkTimer) | (1u << bkConst),
         {{bkTimer, 0, At(s, "end_framework")}, {bkConst, At(s, "const"), At(s, "end_const")}}, {}, -1});
  }
  {
    // Either closing word ends either head of the timer block.
    const std::string s = "framework f end_timer\nconst c = 1; end_const\n";
    add({"framework closed by end_timer", s, kScanForCompile, srEnded, (1u << bkTimer) | (1u << bkConst),
         {{bkTimer, 0, At(s, "end_timer")}, {bkConst, At(s, "const"), At(s, "end_const")}}, {}, -1});
  }
  {
    const std::string s = "const c = 1; end_timer; end_framework";
    // The message at 5 follows the word "const": the block runs to the end of the text, past both
    // foreign closing words.
    add({"the timer's closing words do not close another block", s, kScanForCompile, srBroken, 1u << bkConst,
         {{bkConst, 0, -1}}, {{5, "Sekce const je porušena, chybí end_const"_cz}}, srBroken});
  }
  {
    const std::string s = "framework f end_framework";
    add({"framework in the code scan", s, kScanForCode, srStopped, 1u << bkTimer, {{bkTimer, 0, -1}}, {},
         srStopped});
  }
  {
    // "end_application" has 15 characters; one more and it is no closing word.
    const std::string s = "application run x; end_applications; end_application";
    // Occurrence 0, at 19, is the front part of the longer word; the real closing word is
    // occurrence 1, at 37.
    add({"closing words of 15 and 16 characters", s, kScanForCompile, srEnded, 1u << bkApplication,
         {{bkApplication, 0, At(s, "end_application", 1)}}, {}, srEnded});
  }
  {
    const std::string s = "end_applications";
    add({"a 16-character word at the top", s, kScanForCompile, srUnexpected, 0, {},
         {{16, "Očekáván začátek aplikační sekce"_cz}}, srEnded});
  }
  {
    const std::string s = "const s = 'abc\nend_const";
    // The string swallows the closing word's effect, so two faults are filed: the open string at
    // 11, then the broken block at 5. The order matters, as the last message is also compared with
    // the caller's error record.
    add({"unterminated string in a block", s, kScanForCompile, srBroken, 1u << bkConst, {{bkConst, 0, -1}},
         {{After(s, "'"), "Textový řetězec není ukončen"_cz}, {5, "Sekce const je porušena, chybí end_const"_cz}},
         -1});
  }
  {
    const std::string s = "login user end_login application x end_application";
    add({"code scan stops at the first block", s, kScanForCode, srStopped, 1u << bkLogin, {{bkLogin, 0, -1}}, {},
         srStopped});
  }
  {
    const std::string s = "( ;";
    add({"a parenthesis at the top", s, kScanForCompile, srUnexpected, 0, {},
         {{1, "Očekáván začátek aplikační sekce"_cz}}, srEnded});
  }
  {
    const std::string s = "const x = (end_const";
    // The open parenthesis does not hide the word: the block ends at 11, directly after the "(".
    add({"a closing word right after (", s, kScanForCompile, srEnded, 1u << bkConst,
         {{bkConst, 0, At(s, "end_const")}}, {}, srEnded});
  }
  return cases;
}

// Scans a source held by buffer; the compiler files its messages with the
// recording project manager.
struct TScan {
  DWORD Result = 0;
  DWORD Found = 0;
  qk_vinst::TErrorRecord Record;
  // It is not handed to the compiler anywhere; it only has to be alive while the scan runs to
  // receive the messages.
  qk_test::CRecordingProject Project;
};

void Scan(qk_test::CTestCompiler& c, qk_expr::CSourceTextBuffer& b, DWORD mask, TScan& out) {
  // Without this the compiler collects messages in its own Errors list, and the recording project
  // would stay empty.
  c.HandOver = true;
  c.StartCompileText(&b, false, nullptr);
  out.Result = c.ScanBlocks(out.Record, &b, mask, out.Found);
  // Only the text is popped. The block offsets and the error count are read from the compiler
  // after this call, so they must outlast it.
  c.StopCompileText();
}

TEST(BlockScan, SourcesReadAsText) {
  for (const TCase& k : Cases()) {
    SCOPED_TRACE(k.Name);
    qk_test::CTestCompiler c;
    qk_comp::CLinkBuffer b;
    b.Init(k.Source.data(), DWORD(k.Source.size()));
    TScan s;
    Scan(c, b, k.Mask, s);
    EXPECT_EQ(s.Result, k.Result);
    EXPECT_EQ(s.Found, k.Found);
    // All kinds are looked at, not just the listed ones, so a block recorded by mistake fails the
    // case by differing from -1.
    for (DWORD kind = 0; kind < kBlockKinds; ++kind) {
      INT start = -1, end = -1;
      for (const TBlock& x : k.Blocks)
        if (x.Kind == kind) start = x.Start, end = x.End;
      EXPECT_EQ(c.Blocks[kind].Start, start) << BlockWord(kind);
      EXPECT_EQ(c.Blocks[kind].End, end) << BlockWord(kind);
    }
    // The counts must agree before the loop indexes both lists, hence an assertion that leaves the
    // test.
    ASSERT_EQ(s.Project.Errors.size(), k.Messages.size());
    for (std::size_t i = 0; i < k.Messages.size(); ++i) {
      EXPECT_EQ(s.Project.Errors[i].Position, k.Messages[i].Offset);
      EXPECT_EQ(s.Project.Errors[i].Text, k.Messages[i].Text);
      EXPECT_EQ(s.Project.Errors[i].Label, "Překladač"_cz);
    }
    EXPECT_EQ(c.GetErrorCount(), DWORD(k.Messages.size()));
    // Results srEnded and srStopped have to rank below srBroken, because their cases may have no
    // message and back() needs one.
    if (s.Result >= srBroken) {
      // The caller's record holds the message that ended the scan.
      EXPECT_EQ(std::string(s.Record.Message), k.Messages.back().Text);
      EXPECT_EQ(s.Record.SourcePosition, k.Messages.back().Offset);
    }
  }
}

TEST(BlockScan, SourcesReadAsTokenForm) {
  for (const TCase& k : Cases()) {
    if (k.TokenResult < 0) continue;
    SCOPED_TRACE(k.Name);
    const qk_comp_test::TTokenForm form = qk_comp_test::ToTokenForm(k.Source);
    qk_test::CTestCompiler c;
    qk_comp_test::CTokenLinkBuffer b;
    b.Init(form.Stream.data(), DWORD(form.Stream.size()));
    TScan s;
    Scan(c, b, k.Mask, s);
    EXPECT_EQ(s.Result, DWORD(k.TokenResult));
    // Unexpected text is not looked at in token form.
    if (k.Result != srUnexpected) {
      EXPECT_EQ(s.Found, k.Found);
    }
    for (const TBlock& x : k.Blocks) {
      // The expected text offset is looked up in the map from text to stream positions. The at
      // call throws if no token starts there, so a case with a wrong offset cannot pass unnoticed.
      EXPECT_EQ(c.Blocks[x.Kind].Start, INT(form.Starts.at(DWORD(x.Start)))) << BlockWord(x.Kind);
      EXPECT_EQ(c.Blocks[x.Kind].End, x.End < 0 ? -1 : INT(form.Starts.at(DWORD(x.End)))) << BlockWord(x.Kind);
    }
    if (k.Result == srUnexpected) {
      EXPECT_TRUE(s.Project.Errors.empty());
      continue;
    }
    ASSERT_EQ(s.Project.Errors.size(), k.Messages.size());
    for (std::size_t i = 0; i < k.Messages.size(); ++i) {
      EXPECT_EQ(s.Project.Errors[i].Text, k.Messages[i].Text);
      // A broken block is reported behind its opening word, so offset 5 after "const" is looked up
      // among the token ends. A redefinition is reported at the head itself, so offset 23 is
      // looked up among the starts.
      const auto& offsets = k.Result == srBroken ? form.Ends : form.Starts;
      EXPECT_EQ(s.Project.Errors[i].Position, INT(offsets.at(DWORD(k.Messages[i].Offset))));
    }
  }
}

TEST(BlockScan, EmptyBufferAndEmptyMask) {
  qk_test::CTestCompiler c;
  qk_comp::CLinkBuffer empty;
  empty.Init("", 0);
  qk_vinst::TErrorRecord r;
  // A value other than zero, to show that the scan clears the set even when there is nothing to
  // read.
  DWORD found = 7;
  EXPECT_EQ(c.ScanBlocks(r, &empty, kScanForCompile, found), DWORD(srEnded));
  EXPECT_EQ(found, 0u);
  const std::string s = "x";
  qk_comp::CLinkBuffer b;
  b.Init(s.data(), 1);
  // With no kind in the mask the scan stops at "x" instead of calling it unexpected, and files
  // nothing.
  EXPECT_EQ(c.ScanBlocks(r, &b, 0, found), DWORD(srStopped));
  EXPECT_TRUE(c.Errors.empty());
}

TEST(BlockScan, PrepareCompileKeepsAGoodTextAndPopsAFaultyOne) {
  qk_test::CRecordingProject pm;
  qk_test::CTestCompiler c;
  c.HandOver = true;
  const DWORD depth = c.SourceDepth();
  qk_vinst::TErrorRecord r;
  // A missing buffer is told only through the error record. The project manager gets no message,
  // which the single error counted at the end of this test confirms.
  EXPECT_FALSE(c.PrepareCompile(r, nullptr, nullptr, true));
  EXPECT_STREQ(r.Message, "Nelze číst text"_cz);
  EXPECT_STREQ(r.Name, "Překladač"_cz);
  EXPECT_EQ(r.SourcePosition, 0);

  const std::string good = "const a = 1; end_const var v : real; end_var";
  qk_comp::CLinkBuffer b;
  b.Init(good.data(), DWORD(good.size()));
  // On success the text stays on the source stack, and the caller has to take it off with
  // StopCompileText.
  ASSERT_TRUE(c.PrepareCompile(r, &b, nullptr, true));
  EXPECT_EQ(c.SourceDepth(), depth + 1);
  EXPECT_EQ(c.PSourceText, &b);
  EXPECT_EQ(c.Blocks[bkVar].Start, At(good, "var"));
  c.StopCompileText();

  const std::string bad = "var v : real; end_var var w : real; end_var";
  qk_comp::CLinkBuffer b2;
  b2.Init(bad.data(), DWORD(bad.size()));
  // On failure the text has already been popped, so no StopCompileText follows here; a second pop
  // would take the text below it.
  EXPECT_FALSE(c.PrepareCompile(r, &b2, nullptr, true));
  EXPECT_EQ(c.SourceDepth(), depth);
  EXPECT_STREQ(r.Message, "Sekce var redefinována"_cz);
  ASSERT_EQ(pm.Errors.size(), 1u);
  EXPECT_EQ(pm.Errors[0].Position, At(bad, "var w"));
}

}  // namespace
