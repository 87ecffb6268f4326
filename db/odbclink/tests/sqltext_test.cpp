// Text for drivers: code pages, identifiers, literals and connection strings.
#include "odbclink/sqltext.h"

#include <gtest/gtest.h>

#include <cstring>

#include "odbclink/odbc.h"
#include "qk/cp1250.h"

namespace {

using namespace odbclink;

TEST(SqlText, CodePagesBothWays) {
  std::string czech = "Příliš žluťoučký kůň €"_cz;
  std::string utf8 = "Příliš žluťoučký kůň €";  // the source file is UTF-8
  EXPECT_EQ(AnsiToUtf8(czech), utf8);
  EXPECT_EQ(Utf8ToAnsi(utf8), czech);
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a\xE4\xB8\xAD" "b", "a?b"},       // outside CP1250
      {"a\xF0\x9F\x98\x80" "b", "a?b"},   // outside the BMP
      {"ab\xC5", "ab"},                   // cut in the middle of a character
      {"a\x80z", "a?z"},                  // a stray continuation byte
      {"a\xC5z", "a?z"},                  // a lead byte without its continuation
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToAnsi(c.in), c.out);
  EXPECT_EQ(AnsiToUtf8("\x81"), "?");  // a byte CP1250 leaves unassigned
  const std::string ascii("INSERT 'a'\t\0\x7F", 13);  // ASCII, with a NUL and DEL, goes as it is
  EXPECT_EQ(AnsiToUtf8(ascii), ascii);
}

TEST(SqlText, IdentifiersAreQuotedOrRefused) {
  struct Case {
    const char* name;
    const char* quote;
    bool ok;
    const char* out;
  } cases[] = {
      {"history", "\"", true, "\"history\""},
      {"my \"odd\" name", "\"", true, "\"my \"\"odd\"\" name\""},
      {"a`b", "`", true, "`a``b`"},
      {"plain_1", " ", true, "plain_1"},
      {"plain_1", "", true, "plain_1"},
      {"with space", " ", false, ""},
      {"x;DROP", "", false, ""},
      {"tab\there", "\"", false, ""},
      {"", "\"", false, ""},
  };
  for (const Case& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(QuoteIdentifier(c.name, c.quote, out), c.ok) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
  }
  std::string czech;
  EXPECT_TRUE(QuoteIdentifier("Měření"_cz, "", czech));  // letters of the code page are letters
}

TEST(SqlText, LiteralsDoubleTheirSuffix) {
  TTypeInfo text;
  std::strcpy(text.LiteralPrefix, "'");
  std::strcpy(text.LiteralSuffix, "'");
  EXPECT_EQ(QuoteLiteral(text, "it's"), "'it''s'");
  TTypeInfo ts;
  std::strcpy(ts.LiteralPrefix, "{ts'");
  std::strcpy(ts.LiteralSuffix, "'}");
  EXPECT_EQ(QuoteLiteral(ts, "2004-12-24 14:05:09"), "{ts'2004-12-24 14:05:09'}");
  EXPECT_EQ(QuoteLiteral(ts, "x'}y"), "{ts'x'}'}y'}");
  EXPECT_EQ(QuoteLiteral(TTypeInfo{}, "12"), "12");
}

TEST(SqlText, ConnectionStringValuesCannotAddAttributes) {
  EXPECT_EQ(ConnectionAttribute("UID", "joe"), "UID=joe;");
  EXPECT_EQ(ConnectionAttribute("PWD", "a;DRIVER=x"), "PWD={a;DRIVER=x};");
  EXPECT_EQ(ConnectionAttribute("PWD", "a}b{"), "PWD={a}}b{};");
  auto parts = SplitConnectionString("DRIVER={PostgreSQL Unicode};PWD={a;b}}c};UID=joe;junk;Port=5");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].second, "PostgreSQL Unicode");
  EXPECT_EQ(parts[1].second, "a;b}c");
  EXPECT_EQ(parts[2].first, "UID");
  EXPECT_EQ(parts[3].second, "5");
  EXPECT_EQ(PrepareConnectionString("DRIVER=PostgreSQL Unicode;BoolsAsChar=1;UID=a;"),
            "DRIVER=PostgreSQL Unicode;UID=a;BoolsAsChar=0;");
  EXPECT_EQ(PrepareConnectionString("DRIVER=SQLite3;Database=x;"), "DRIVER=SQLite3;Database=x;");
}

}  // namespace
