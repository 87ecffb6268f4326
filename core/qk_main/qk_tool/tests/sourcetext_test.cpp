// Dotted names, case-sensitive wildcard matching, masked numbers and module
// names of paths.
#include <gtest/gtest.h>

#include <string>

#include "qk_err/codes.h"
#include "qk_tool/sourcetext.h"

namespace {

using qk::DWORD;

// Copies the three fixed-size parts into strings for easy comparison and passes the function's
// code on. The parts are checked only where that code is 0.
DWORD Split(const std::string& s, std::string& a, std::string& b, std::string& c) {
  qk_tool::TNamePart p1, p2, p3;
  const DWORD r = qk_tool::SplitByDotAndCopy(DWORD(s.size()), s.c_str(), p1, p2, p3);
  a = p1;
  b = p2;
  c = p3;
  return r;
}

TEST(SourceText, SplitByDot) {
  std::string a, b, c;
  EXPECT_EQ(Split("sec.elem.sub", a, b, c), 0u);
  // The bars make empty parts visible: a single name gives "single||".
  EXPECT_EQ(a + "|" + b + "|" + c, "sec|elem|sub");
  EXPECT_EQ(Split("single", a, b, c), 0u);
  EXPECT_EQ(a + "|" + b + "|" + c, "single||");
  // Three parts are the most a name may have, so the fourth makes it invalid.
  EXPECT_EQ(Split("a.b.c.d", a, b, c), qk_err::ecInvalidIdentifier);
  // A part may hold 63 characters; the 64 in the last check are refused.
  EXPECT_EQ(Split(std::string(63, 'x') + ".y", a, b, c), 0u);
  EXPECT_EQ(a.size(), 63u);
  EXPECT_EQ(Split("y." + std::string(64, 'x'), a, b, c), qk_err::ecInvalidIdentifier);
}

TEST(SourceText, MatchCaseSensitive) {
  const struct {
    const char* text;
    const char* pattern;
    bool match;
  } cases[] = {
      {"abc", "a*", true},  {"abc", "a?c", true}, {"abc", "*c", true},    {"abc", "*", true},
      {"abc", "", true},    {"abc", "A*", false}, {"abc", "ab", false},   {"abc", "abcd", false},
      {"", "*", true},      {"", "?", false},     {"abcbc", "a*bc", true}, {"abcbd", "a*bc", false},
      {"xay", "*a*", true}, {"ab", "a**b", true},
  };
  // The pattern must cover the whole text, so "ab" fails on "abc", but an empty pattern matches. A
  // "*" may stand for nothing, and "?" needs one character. For "a*bc" on "abcbc" the search must
  // go past the first "bc", because the text does not end there.
  for (const auto& c : cases)
    EXPECT_EQ(qk_tool::MatchCS(DWORD(std::string(c.text).size()), c.text, DWORD(std::string(c.pattern).size()),
                               c.pattern),
              c.match)
        << c.text << " ~ " << c.pattern;
}

TEST(SourceText, ModuleNameAndMask) {
  char buf[16];
  const char path[] = "C:\\dir\\Name.Part.dll";
  // The name runs from the last separator to the first dot behind it, in lower case:
  // "Name.Part.dll" gives "name".
  qk_tool::GetModuleName(sizeof path - 1, path, sizeof buf - 1, buf);
  EXPECT_STREQ(buf, "name");
  const char slashes[] = "/home/plant.d/Name.Part.dll";
  // The dot in "plant.d" belongs to a directory and must not end the name.
  qk_tool::GetModuleName(sizeof slashes - 1, slashes, sizeof buf - 1, buf);
  EXPECT_STREQ(buf, "name");
  const char drive[] = "D:Lib";
  // A drive's colon separates as well, even with no slash behind it.
  qk_tool::GetModuleName(sizeof drive - 1, drive, sizeof buf - 1, buf);
  EXPECT_STREQ(buf, "lib");
  char out[32];
  const char mask[] = "##.##";
  // The mask fixes the width at five: two decimals are kept, and the unused leading place becomes
  // a blank.
  qk_tool::RealToMaskString(sizeof out - 1, out, sizeof mask - 1, mask, 3.14159);
  EXPECT_STREQ(out, " 3.14");
}

}  // namespace
