// String literals: quoting, cutting at the buffer, dynamic strings and
// doubling apostrophes in place.
#include <gtest/gtest.h>

#include <string>

#include "qk_tool/literals.h"

namespace {

using qk::DWORD;

// The length goes to the string explicitly, so a zero byte inside the dynamic string would be
// kept. A null pointer becomes "".
std::string Text(vdstr::TDStringA* s) {
  const char* chars = nullptr;
  DWORD len = 0;
  utilkit::DStrGet(s, chars, len);
  return std::string(chars ? chars : "", len);
}

TEST(Literals, QuotingAndCutting) {
  const struct {
    std::string text;
    DWORD length;
    DWORD size;
    std::string out;  // what the buffer holds, terminator included when written
    DWORD written;
  } cases[] = {
      {"abc", 3, 16, std::string("'abc'\0", 6), 5},
      {"it's", 4, 16, std::string("'it''s'\0", 8), 7},
      {"", 0, 16, std::string("''\0", 3), 2},
      {"ab\0cd", 5, 16, std::string("'ab'\0", 5), 4},  // stops at a zero
      {"abcdef", 3, 16, std::string("'abc'\0", 6), 5},
      {"abc", 3, 5, "'abc'", 5},                       // no room for the terminator
      {"abcdef", 6, 4, "'abc", 4},                     // cut: no closing apostrophe
      {"a'b", 3, 3, "'a'", 3},                         // half of a doubled apostrophe
      {"abc", 3, 1, std::string("\0", 1), 0},
      {"abc", 3, 0, "", 0},
  };
  for (const auto& c : cases) {
    char buf[32];
    // The filler shows which bytes the call wrote. The longest expected result is 8 bytes, so the
    // byte checked behind it is still inside the 32.
    std::fill(std::begin(buf), std::end(buf), '#');
    // Starts at 99 so that the two cases expecting 0 prove that the call sets the count.
    DWORD written = 99;
    // The size is a byte count, and the written count leaves out the terminator: 'abc' with its
    // zero takes 6 bytes but reports 5.
    qk_tool::StringToStringLiteralAdrLen(c.text.data(), c.length, buf, c.size, written);
    EXPECT_EQ(std::string(buf, c.out.size()), c.out) << c.text << " " << c.size;
    EXPECT_EQ(buf[c.out.size()], '#') << c.text << " " << c.size;  // nothing beyond
    EXPECT_EQ(written, c.written) << c.text << " " << c.size;
  }
  char fixed[8];
  // Here 7 is the highest index, so eight bytes are filled and no terminator fits. The check below
  // therefore gives the length itself.
  qk_tool::StringToStringLiteral(7, fixed, 9, "don't go");
  EXPECT_EQ(std::string(fixed, 8), "'don''t ");
}

TEST(Literals, DynamicStrings) {
  vdstr::TDStringA* s = nullptr;
  char buf[32];
  qk_tool::DStringToStringLiteral(31, buf, s);
  EXPECT_STREQ(buf, "''");
  utilkit::DStrAssignArray(s, 0, "");
  qk_tool::DStringToStringLiteral(31, buf, s);
  EXPECT_STREQ(buf, "''");
  // The 4 is again a highest index: five characters, O'Nei, are taken and the "l" is dropped.
  utilkit::DStrAssignArray(s, 4, "O'Neil");
  qk_tool::DStringToStringLiteral(31, buf, s);
  EXPECT_STREQ(buf, "'O''Nei'");

  vdstr::TDStringA* out = nullptr;
  qk_tool::StringToStringLiteralAppendToDString(out, 4, "a'b");
  // An empty text still adds its two apostrophes, which is why the result ends in three.
  qk_tool::StringToStringLiteralAppendToDString(out, 0, "");
  EXPECT_EQ(Text(out), "'a''b'''");
  // This form takes a text that already has its outer apostrophes and doubles just the inner one.
  // Unlike the literal form, it adds nothing for an empty text.
  qk_tool::DoubleApostrophes2AndAppendToDString(out, 6, "'x'y'");
  qk_tool::DoubleApostrophes2AndAppendToDString(out, 0, "");
  EXPECT_EQ(Text(out), "'a''b''''x''y'");
  utilkit::DStrAssign(out, nullptr);
  utilkit::DStrAssign(s, nullptr);
}

TEST(Literals, DoublingInPlace) {
  // Five characters grow to seven, which with the terminator fill the array exactly.
  char a[8] = "a'b'c";
  qk_tool::DoubleApostrophes(7, a);
  EXPECT_EQ(std::string(a, 8), std::string("a''b''c") + '\0');
  char b[6] = "'''";
  qk_tool::DoubleApostrophes(5, b);
  EXPECT_EQ(std::string(b, 6), "''''''");  // the last ones fall off; no terminator left
  char c[10] = "'it's'";
  qk_tool::DoubleApostrophes2(9, c);
  EXPECT_STREQ(c, "'it''s'");
  // A lone apostrophe counts as an outer one and stays single.
  char d[4] = "'";
  qk_tool::DoubleApostrophes2(3, d);
  EXPECT_STREQ(d, "'");
}

TEST(Literals, LiteralBackToItsText) {
  struct Case {
    const char* literal;
    const char* text;
  } cases[] = {
      {"'it''s'", "it's"}, {"  'a''; owner = x; '''  ", "a'; owner = x; '"}, {"''", ""},
      {"plain", "plain"},  {" 'open", "open"},                             {"''''", "'"},
  };
  for (const Case& c : cases) {
    char out[64] = "";
    // Outer blanks and the enclosing apostrophes go, and each inner pair becomes one. A text
    // without apostrophes, or without the closing one, is accepted too.
    qk_tool::StringLiteralToString(63, out, 63, c.literal);
    EXPECT_STREQ(c.text, out) << c.literal;
    // A literal written by the landed function reads back to its text.
    char literal[64] = "";
    qk_tool::StringToStringLiteral(63, literal, 63, c.text);
    qk_tool::StringLiteralToString(63, out, 63, literal);
    EXPECT_STREQ(c.text, out) << literal;
  }
}

}  // namespace
