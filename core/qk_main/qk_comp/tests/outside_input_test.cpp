// Sources are outside input: texts pieced together from fragments of the
// language and stray bytes go through the block scan (as text and as token
// form), the access list readers and the directories block. Each must end,
// report its faults with offsets inside the text, and leave nothing behind
// (the sanitizers watch for the rest).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "../../qk_main/tests/recording_project.h"
#include "qk_comp/acl.h"
#include "qk_vinst/error_record.h"
#include "test_compiler.h"
#include "token_form.h"

namespace {

using qk::DWORD;
using qk::INT;

// One draw in eight adds a random byte to the piece. It may be zero, and as p is a std::string the
// zero stays inside the text instead of ending it.
std::string Fragment(std::mt19937& rng) {
  static const char* const pieces[] = {
      "const ", "end_const", "data ", "end_data ", "timer ", "framework ", "instrument ", "end_", "'", "''",
      "(*", "*)", "(", ")", "[", "]", "{", "}", ";", ",", "..", ".", "=", " ", "\r\n", "x", "12", "4294967296",
      "directories ", "end_directories", "'*.par'", "'C:\\d'", "\t", "#", "1e", "\x01", "\xFF", "\xE8"};
  std::string p = pieces[rng() % (sizeof pieces / sizeof pieces[0])];
  if (rng() % 8 == 0) p += char(rng() % 256);
  return p;
}

// Joins 0 to 39 fragments, so an empty text is among the inputs.
std::string Source(std::mt19937& rng) {
  std::string s;
  const int n = int(rng() % 40);
  for (int i = 0; i < n; ++i) s += Fragment(rng);
  return s;
}

TEST(OutsideInput, BlockScanEndsAndReportsInsideTheText) {
  // The fixed seed and plain rng() % n give the same texts on each run, so a failing round can be
  // repeated.
  std::mt19937 rng(35);
  for (int round = 0; round < 400; ++round) {
    const std::string text = Source(rng);
    SCOPED_TRACE(text);
    for (bool tokenForm : {false, true}) {
      qk_test::CRecordingProject pm;
      qk_test::CTestCompiler c;
      c.HandOver = true;
      std::string data = tokenForm ? qk_comp_test::ToTokenForm(text).Stream : text;
      if (tokenForm && !data.empty() && round % 3 == 0) data.pop_back();  // cut inside a token
      // data is declared before b, so the bytes handed to Init outlive the buffer that scans them.
      std::unique_ptr<qk_comp::CLinkBuffer> b(tokenForm ? new qk_comp_test::CTokenLinkBuffer : new qk_comp::CLinkBuffer);
      b->Init(data.data(), DWORD(data.size()));
      c.StartCompileText(b.get(), false, nullptr);
      qk_vinst::TErrorRecord r;
      DWORD found = 0;
      const DWORD result = c.ScanBlocks(r, b.get(), qk_comp::kScanForCompile, found);
      c.StopCompileText();
      EXPECT_LE(result, DWORD(qk_comp::srUnexpected));
      EXPECT_LE(pm.Errors.size(), 2u);
      // Results from srBroken upward must come with at least one recorded error; for lower results
      // the test demands none.
      if (result >= qk_comp::srBroken) {
        EXPECT_FALSE(pm.Errors.empty());
      }
      for (const auto& e : pm.Errors) {
        EXPECT_GE(e.Position, 0);
        // A position equal to the size is allowed: it marks a fault met at the very end. For the
        // token form the size is that of the stream after the cut, not of the text.
        EXPECT_LE(e.Position, INT(data.size()));
      }
    }
  }
}

TEST(OutsideInput, AccessListsAndDirectoriesEnd) {
  std::mt19937 rng(36);
  for (int round = 0; round < 300; ++round) {
    const std::string text = (round % 2 ? "[" : "directories ") + Source(rng);
    SCOPED_TRACE(text);
    char err[256] = "";
    qk_comp::TACL* acl = nullptr;
    DWORD count = 0;
    if (!qk_comp::StringToACL(255, err, acl, count, DWORD(text.size()), text.c_str())) {
      EXPECT_NE(err[0], 0);
    }
    // The list is released after a failed read too, so a reader that gives up must leave acl and
    // count in a state FreeACL can take.
    qk_comp::FreeACL(acl, count, nullptr);

    qk_test::CTestCompiler c(text);
    if (!qk_comp::ReadACL(255, err, acl, count, c)) {
      EXPECT_NE(err[0], 0);
    }
    qk_comp::FreeACL(acl, count, &c);

    // A second compiler is needed because ReadACL has already read from c.
    qk_test::CTestCompiler d(text);
    if (!d.Redirection.ReadSelf(255, err, d, 0, "", 15, "end_directories")) {
      EXPECT_NE(err[0], 0);
      EXPECT_EQ(d.Redirection.rules, nullptr);
    }
    char msg[256] = "x";
    // Nothing is expected of the result; the call has to return from wherever ReadSelf stopped.
    d.RecoverDataSectionId(255, msg, 0, "", 0, "", 0);
  }
}

}  // namespace
