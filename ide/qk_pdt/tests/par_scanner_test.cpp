// The parameter file scanner over texts in memory: sections, keys, raw key
// texts and parameters with their separators for the awkward lines, the
// tokens of numbers and comments, moving between sections by index, texts
// cut at the caller's buffer, and the corpus of driver files against their
// golden listings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include "golden_files.h"
#include "par_block.h"

namespace par_scanner_tests {

using par_test::CTextParScanner;
using par_test::Listing;

// The result is not void, so the Init check has to be an EXPECT: gtest's ASSERT can only leave a
// void function. After a failed Init the listing is still made and returned.
std::string List(const std::string& text) {
  CTextParScanner s(text);
  EXPECT_TRUE(s.Init(1));
  return Listing(s);
}

// The expected listings use the notation of Listing: " , " before a parameter that follows a comma
// (kind 11), " _ " before one that follows blanks (kind 40). Blanks around a comma belong to the
// comma, so "9600, 8 N" gives <9600> , <8> _ <N>. Blanks after the last value still separate, so
// "1  " gives <1> and then an empty parameter, although the raw text ends at the 1.
TEST(ParScanner, LinesAsSectionsKeysAndParameters) {
  struct Case {
    const char* what;
    std::string text;
    std::string listing;
  };
  // Keys are listed only under a section that was found: with the tab before "[Com1]" there is no
  // section, and A=1 disappears with it. A header lacking its bracket opens no section but ends
  // the keys of the one before it.
  const Case cases[] = {
      {"a header at the line start", "[Com1]\nBaud = 9600, 8 N\n",
       "[Com1] line 1\n  Baud line 2 raw <9600, 8 N>\n    <9600> , <8> _ <N>\n"},
      {"blanks before the header", "   [Com1]\nA=1\n", "[Com1] line 1\n  A line 2 raw <1>\n    <1>\n"},
      {"a tab before the bracket", "\t[Com1]\nA=1\n", ""},
      {"a header with blanks inside", "[ Com 1 ]  rest\nA=1\n", "[Com 1] line 1\n  A line 2 raw <1>\n    <1>\n"},
      {"a quoted value", "[S]\nName = 'A, B'\n", "[S] line 1\n  Name line 2 raw <'A, B'>\n    <'A, B'>\n"},
      {"nothing after the equals sign", "[S]\nEmpty =\n", "[S] line 1\n  Empty line 2 raw <>\n    <>\n"},
      {"blanks before the line end", "[S]\nTrail = 1  \n", "[S] line 1\n  Trail line 2 raw <1>\n    <1> _ <>\n"},
      {"CR LF lines", "[S]\r\nBaud = 9600\r\nFlag\r\n",
       "[S] line 1\n  Baud line 2 raw <9600>\n    <9600>\n  Flag line 3 (no value)\n"},
      {"a last line without line end or equals", "[S]\nA = 1\nLast", "[S] line 1\n  A line 2 raw <1>\n    <1>\n"},
      {"a last line without line end", "[S]\nA = 1", "[S] line 1\n  A line 2 raw <1>\n    <1>\n"},
      {"a header without its bracket", "[S\nA = 1\n[T]\nB = 2\n", "[T] line 3\n  B line 4 raw <2>\n    <2>\n"},
      {"a broken header ends the keys", "[S]\nA = 1\n[T\nB = 2\n", "[S] line 1\n  A line 2 raw <1>\n    <1>\n"},
      {"comments", "[S]\n(* note *)\nA = 1 (* c *)\n", "[S] line 1\n  A line 3 raw <1>\n    <1> _ <>\n"},
      {"two commas", "[S]\nP = 9600,,8\n", "[S] line 1\n  P line 2 raw <9600,,8>\n    <9600> , <> , <8>\n"},
      {"a comma among blanks", "[S]\nP = x , y\n", "[S] line 1\n  P line 2 raw <x , y>\n    <x> , <y>\n"},
      {"a string broken at the line end", "[S]\nP = 'ab\nQ = 2\n",
       "[S] line 1\n  P line 2 raw <'ab>\n    <'ab>\n  Q line 3 raw <2>\n    <2>\n"},
      {"a header at the end of the data", "[S]", "[S] line 1\n"},
      {"an empty text", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.listing, List(c.text)) << c.what;
}

// The tokens of one text through the scanner's reader.
struct TokenCase {
  const char* text;
  // The kind and the text of each token, in reading order.
  std::vector<std::pair<qk::DWORD, std::string>> tokens;  // then the end
  qk::DWORD error;                                        // of the last read, 0 for the end
};

// The point is where one token ends and the next begins. "1..5" must not be read as the number
// "1." followed by ".5", while "1.5" stays one number. A nested comment is skipped up to its outer
// end and leaves no token. A tab is no blank here: it becomes part of the text, as in "\tb".
TEST(ParScanner, TokensOfNumbersCommentsAndStrings) {
  const TokenCase cases[] = {
      {"1..5", {{3, "1"}, {36, ".."}, {3, "5"}}, 0},
      {"1.5", {{3, "1.5"}}, 0},
      {"1e+", {}, vtape::teBadNumber},
      {"(* a (* b *) c *)x", {{1, "x"}}, 0},
      {"'ab\n", {}, vtape::teStringNotEnded},
      {"a\tb", {{1, "a"}, {1, "\tb"}}, 0},
      {"a b\n", {{1, "a"}, {40, " "}, {1, "b"}, {37, ""}}, 0},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.text);
    CTextParScanner s(c.text);
    ASSERT_TRUE(s.Init(1));
    // Init has already gone through the text to find the sections, so the reader is put back to
    // the start before the tokens are read one by one.
    s.Reader().SetPosition(par_scanner::TPosition{});
    qk::DWORD error = 0;
    par_scanner::TToken t;
    for (const auto& [kind, text] : c.tokens) {
      ASSERT_TRUE(s.ReadToken(error, t, false));
      EXPECT_EQ(kind, t.Kind);
      // The text is taken by its length, so the check does not depend on a terminating zero in the
      // token.
      EXPECT_EQ(text, std::string(t.Text, t.Length));
    }
    // The cases with an error list no tokens, so their very first read must fail, and there is no
    // end to check afterwards.
    if (c.error != 0) {
      EXPECT_FALSE(s.ReadToken(error, t, false));
      EXPECT_EQ(c.error, error);
      continue;
    }
    // The end is given to a peek, again to a second peek, and taking it
    // fails with error 6.
    ASSERT_TRUE(s.ReadToken(error, t, true));
    EXPECT_EQ(vtape::tkEnd, t.Kind);
    ASSERT_TRUE(s.ReadToken(error, t, true));
    EXPECT_EQ(vtape::tkEnd, t.Kind);
    EXPECT_FALSE(s.ReadToken(error, t, false));
    EXPECT_EQ(vtape::teEndOfText, error);
  }
}

// The 7 is the highest index of the 8 byte buffer, not its size. The buffer is shared by all the
// kinds, so a kind without a text must store an empty string: after "<>" for 24, the kind 1 would
// otherwise still show "<>".
TEST(ParScanner, KindTexts) {
  char text[8];
  const std::pair<qk::DWORD, const char*> kinds[] = {{11, ","}, {40, " "}, {37, ""}, {24, "<>"},
                                                     {1, ""},   {39, ""},  {0, ""},  {1000, ""}};
  for (auto [kind, want] : kinds) {
    par_scanner::TokenKindToString(kind, 7, text);
    EXPECT_STREQ(want, text) << kind;
  }
}

// Sections are numbered from 0 in text order. Walking with GetFirstSection and GetNextSection
// loads the keys of the section reached; SetActSectionHandle only moves the index and relies on an
// earlier visit.
TEST(ParScanner, SectionsByIndexWithoutLoadingKeys) {
  const std::string text = "[A]\na = 1\n[B]\nb = 2\n";
  {
    // Made current by index only: the keys are not loaded.
    CTextParScanner s(text);
    ASSERT_TRUE(s.Init(1));
    EXPECT_EQ(par_scanner::kNoSection, s.GetActSectionHandle());
    EXPECT_EQ(0u, s.GetSectionLine());
    s.SetActSectionHandle(1);
    // "[B]" stands on the third line of the text, so the line is known before the section's keys
    // are loaded.
    EXPECT_EQ(3u, s.GetSectionLine());
    char name[256];
    EXPECT_FALSE(s.GetFirstKey(255, name));
  }
  CTextParScanner s(text);
  ASSERT_TRUE(s.Init(1));
  char name[256], par[256];
  ASSERT_TRUE(s.GetFirstSection(255, name));
  ASSERT_TRUE(s.GetNextSection(255, name));
  EXPECT_STREQ("B", name);
  EXPECT_EQ(1u, s.GetActSectionHandle());
  // Back to the first: its keys were loaded on its visit.
  s.SetActSectionHandle(0);
  EXPECT_EQ(1u, s.GetSectionLine());
  ASSERT_TRUE(s.GetFirstKey(255, name));
  EXPECT_STREQ("a", name);
  EXPECT_EQ(2u, s.GetKeyLine());
  ASSERT_TRUE(s.GetFirstPar(255, par));
  EXPECT_STREQ("1", par);
  // Past the last: the index is kept, no section is current.
  s.SetActSectionHandle(7);
  // With two sections the index 7 points at nothing. It is reported back as given, while lines
  // come out as 0 and the key calls return false.
  EXPECT_EQ(7u, s.GetActSectionHandle());
  EXPECT_EQ(0u, s.GetSectionLine());
  EXPECT_EQ(0u, s.GetKeyLine());
  EXPECT_FALSE(s.GetFirstKey(255, name));
  EXPECT_FALSE(s.GetKeyPars(255, par));
  // The "none" index changes nothing.
  s.SetActSectionHandle(par_scanner::kNoSection);
  EXPECT_EQ(7u, s.GetActSectionHandle());
  // At the end of the walk no section is current.
  ASSERT_TRUE(s.GetFirstSection(255, name));
  ASSERT_TRUE(s.GetNextSection(255, name));
  EXPECT_FALSE(s.GetNextSection(255, name));
  EXPECT_EQ(par_scanner::kNoSection, s.GetActSectionHandle());
  // Another step after the end fails again; it does not start over from the first section.
  EXPECT_FALSE(s.GetNextSection(255, name));
}

// Two limits are checked: the highest index given by the caller, and kCollectLimit, which cuts a
// long value even where the caller's number would allow more.
TEST(ParScanner, TextsStayWithinTheCallersBufferAndTheLimit) {
  const std::string value(300, 'v');
  CTextParScanner s("[S]\nBaud = 9600, 8 N\nLong = " + value + "\n");
  ASSERT_TRUE(s.Init(1));
  char name[256];
  ASSERT_TRUE(s.GetFirstSection(255, name));
  ASSERT_TRUE(s.GetFirstKey(255, name));
  char small[8];
  std::memset(small, 'Z', sizeof small);
  // The 3 is the highest index that may be written, so "9600" takes indexes 0 to 3 and leaves no
  // place for a terminating zero. That is why the text is compared by length.
  ASSERT_TRUE(s.GetKeyPars(3, small));
  EXPECT_EQ("9600", std::string(small, 4));
  // The 'Z' filled in beforehand shows that nothing was written past index 3.
  EXPECT_EQ('Z', small[4]);
  ASSERT_TRUE(s.GetNextKey(255, name));
  char raw[256];
  ASSERT_TRUE(s.GetKeyPars(255, raw));
  // The comparison reads raw as a C string, so the cut text must still end with a zero inside the
  // 256 bytes.
  EXPECT_EQ(std::string(par_scanner::kCollectLimit, 'v'), raw);
  ASSERT_TRUE(s.GetFirstPar(255, raw));
  EXPECT_EQ(par_scanner::kCollectLimit, std::strlen(raw));
}

TEST(ParScanner, UnreadableDataAndRepeatedInit) {
  CTextParScanner bad("[S]\nA = 1\n", false);
  // ReadBlockData returns false for this scanner, and Init must pass the failure on; afterwards
  // there are no sections to walk. The plain base class, which supplies no data, must fail in the
  // same way.
  EXPECT_FALSE(bad.Init(1));
  char name[256];
  EXPECT_FALSE(bad.GetFirstSection(255, name));
  par_scanner::CParScanner none;
  EXPECT_FALSE(none.Init(1));
  CTextParScanner s("[S]\nA = 1\n");
  ASSERT_TRUE(s.Init(1));
  ASSERT_TRUE(s.Init(1));
  // A second Init replaces the sections found by the first, otherwise the count would be 2.
  EXPECT_EQ(1u, s.SectionCount());
  s.Done();
  EXPECT_EQ(0u, s.SectionCount());
  EXPECT_FALSE(s.GetFirstSection(255, name));
}

TEST(ParScanner, CorpusEqualsItsGoldenListings) {
  const std::filesystem::path dir = std::filesystem::path(QK_TEST_DATA_DIR) / "par";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // The golden .listing files lie in the same directory and are passed over here.
    if (entry.path().extension() != ".par") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    const std::string listing = List(data.str());
    std::filesystem::path golden = entry.path();
    golden.replace_extension(".listing");
    // When updating, the listing just made becomes the golden and nothing is compared, so such a
    // run proves nothing about the scanner.
    if (UpdateGoldens()) {
      std::ofstream(golden, std::ios::binary) << listing;
      continue;
    }
    std::ifstream want(golden, std::ios::binary);
    ASSERT_TRUE(want.good()) << "missing golden " << golden;
    std::stringstream w;
    w << want.rdbuf();
    EXPECT_EQ(w.str(), listing);
  }
  // Without a lower bound the test would pass on a directory that holds no .par files.
  EXPECT_GE(files, 3);
}

}  // namespace par_scanner_tests
