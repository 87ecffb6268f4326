// The content types by extension, the identifier search on single-byte
// and UTF-16 pages, the replacement texts of expression values and the
// merging of replacements into a page.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk_net/value.h"
#include "vi_websrv/mime.h"
#include "vi_websrv/pages.h"

namespace {

using qk::DWORD;

using vi_websrv::TOccurrence;

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

TEST(MimeTable, TypeByTheLastExtensionOfTheName) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"\\index.HTM", "text/html"}, {"\\a.html", "text/html"},     {"\\pic.PNG", "image/png"},
      {"\\x.jpeg", "image/jpeg"},   {"\\t.txt", "text/plain"},     {"\\m.Mov", "video/quicktime"},
      {"\\w.wrz", "model/vrml"},    {"\\data.bin", "*/*"},         {"\\dir.x\\readme", "*/*"},
      {"\\noext", "*/*"},           {"c:x.gif", "image/gif"},      {"\\a.htm.bak", "*/*"},
  };
  for (const auto& c : cases) EXPECT_STREQ(vi_websrv::MimeTypeOfPath(DWORD(std::strlen(c.path)), c.path), c.type) << c.path;
  EXPECT_TRUE(vi_websrv::IsHtmlPath(6, "\\a.htm"));
  EXPECT_FALSE(vi_websrv::IsHtmlPath(6, "\\a.txt"));
}

TEST(PageIdentifiers, AllPositionsOverlappingOnesIncludedAndUtf16Units) {
  EXPECT_EQ(vi_websrv::FindIdentifier(Bytes("aaa"), "aa"), (std::vector<DWORD>{0, 1}));
  EXPECT_EQ(vi_websrv::FindIdentifier(Bytes("x TEMP y TEMP"), "TEMP"), (std::vector<DWORD>{2, 9}));
  EXPECT_TRUE(vi_websrv::FindIdentifier(Bytes("nothing"), "TEMP").empty());
  EXPECT_TRUE(vi_websrv::FindIdentifier(Bytes("abc"), "").empty());

  // FF FE, then "#A" in UTF-16: the id is found at byte 2 and counts
  // 4 bytes; an odd offset never matches.
  const std::vector<std::uint8_t> wide = {0xFF, 0xFE, '#', 0, 'A', 0, 'A', 0};
  ASSERT_TRUE(vi_websrv::IsUtf16Page(wide));
  EXPECT_EQ(vi_websrv::FindIdentifier(wide, "#A"), (std::vector<DWORD>{2}));
  EXPECT_EQ(vi_websrv::IdentifierBytes(wide, 2), 4u);
  EXPECT_EQ(vi_websrv::PageText(wide, "\xE8"), std::string("\x0D\x01", 2)) << "CP1250 č as UTF-16";
}

TEST(PageIdentifiers, ExpressionValuesAsTexts) {
  const std::vector<std::string> none, levels = {"off", "low", "high"}, flags = {"zavřeno", "otevřeno"};
  const struct {
    double value;
    const std::vector<std::string>* strings;
    const char* text;
  } reals[] = {{1.7, &levels, "low"}, {5, &levels, "high"}, {-2, &levels, "off"}, {2, &levels, "high"},
               {0.5, &none, "0.5"},   {12345, &none, "12345"}};
  for (const auto& c : reals) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, c.value);
    std::string text;
    ASSERT_TRUE(vi_websrv::ExpressionText(v, *c.strings, "", text));
    EXPECT_EQ(text, c.text) << c.value;
  }
  qk_def::TValue v{};
  std::string text;
  qk_def::SetValueBoolean(&v, true);
  ASSERT_TRUE(vi_websrv::ExpressionText(v, none, "", text));
  EXPECT_EQ(text, "Ano");
  ASSERT_TRUE(vi_websrv::ExpressionText(v, flags, "", text));
  EXPECT_EQ(text, "otevřeno");
  qk_def::SetValueBoolean(&v, false);
  ASSERT_TRUE(vi_websrv::ExpressionText(v, none, "", text));
  EXPECT_EQ(text, "Ne");
  qk_def::SetValueLongReal(&v, 3.14159);
  ASSERT_TRUE(vi_websrv::ExpressionText(v, none, "##.##", text));
  EXPECT_EQ(text, " 3.14");
  qk_def::SetValueString(&v, 5, "hello");
  ASSERT_TRUE(vi_websrv::ExpressionText(v, none, "", text));
  EXPECT_EQ(text, "hello");
  qk_def::DoneValue(&v);
  qk_def::SetValueInt32(&v, 3);
  text = "previous";
  EXPECT_FALSE(vi_websrv::ExpressionText(v, none, "", text));
  EXPECT_EQ(text, "previous");
}

TEST(PageIdentifiers, BuildingMergesAllOccurrencesInPositionOrder) {
  const std::vector<std::uint8_t> page = Bytes("<p>#T1 and #B, #T1.</p>");
  TOccurrence t1, b;
  t1.IdLength = 3;
  t1.Positions = vi_websrv::FindIdentifier(page, "#T1");
  t1.Replacement = "21.5";
  b.IdLength = 2;
  b.Positions = vi_websrv::FindIdentifier(page, "#B");
  b.Replacement = "";
  EXPECT_EQ(Text(vi_websrv::BuildPage(page, {t1, b}, false)), "<p>21.5 and , 21.5.</p>");

  // A match inside one just replaced is left alone.
  const std::vector<std::uint8_t> runs = Bytes("aaa!");
  TOccurrence aa;
  aa.IdLength = 2;
  aa.Positions = vi_websrv::FindIdentifier(runs, "aa");
  aa.Replacement = "X";
  EXPECT_EQ(Text(vi_websrv::BuildPage(runs, {aa}, false)), "Xa!");

  // UTF-16: the identifier's length counts twice in bytes.
  const std::vector<std::uint8_t> wide = {0xFF, 0xFE, '<', 0, '#', 0, 'V', 0, '>', 0};
  TOccurrence v;
  v.IdLength = 2;
  v.Positions = vi_websrv::FindIdentifier(wide, "#V");
  v.Replacement = vi_websrv::PageText(wide, "42.5");
  const std::vector<std::uint8_t> built = vi_websrv::BuildPage(wide, {v}, true);
  EXPECT_EQ(built, (std::vector<std::uint8_t>{0xFF, 0xFE, '<', 0, '4', 0, '2', 0, '.', 0, '5', 0, '>', 0}));
}

}  // namespace
