// URL resolution, splitting and joining, and the numbering of ordered lists.
#include <gtest/gtest.h>

#include <string>

#include "dv_markup/urls.h"
#include "rtbase/file.h"

namespace dv_markupb::urls_test {

// The URL is expanded in place, so it is first copied into a buffer that also takes the result.
// Zero-filling the buffer supplies the terminator, which std::string::copy does not write. The URL
// must be shorter than the buffer.
std::string Expand(const std::string& base, const std::string& url) {
  TStr511_ u{};
  url.copy(u.data(), url.size());
  ExpandURL(static_cast<DWORD>(base.size()), base.c_str(), kURLHigh, u.data());
  return u.data();
}

TEST(ExpandURL, ResolvesAgainstTheBaseAsTheViewerDoes) {
  const std::string drive(1, char('A' + rtbase::GetDrive() - 1));
  struct Case {
    const char* base;
    const char* url;
    std::string expected;
  } cases[] = {
      {"FILE:///C:/A/B/C.HTM", "../X.HTM", "FILE:///C:/A/X.HTM"},
      {"FILE:///C:/A/B/C.HTM", "/X.HTM", "FILE:///" + drive + ":/X.HTM"},
      {"FILE:///C:/A/B/C.HTM", "#N", "FILE:///C:/A/B/C.HTM#N"},
      {"FILE:///C:/A/B.HTM", "../../../X", "FILE:///C:/../../X"},
      {"FILE:///C:/A/B.HTM", "d\\e.htm", "FILE:///C:/A/D/E.HTM"},
      {"FILE:///C:/A/B.HTM", "./e.htm", "FILE:///C:/A/./E.HTM"},
      {"FILE:///C:/A/B.HTM", "http://h/x.htm", "HTTP://H/X.HTM"},
      {"FILE:///C:/A/B.HTM", "d:/x.htm", "FILE:///D:/X.HTM"},
      {"FILE:///C:/B.HTM", "X.HTM", "FILE:///C:/X.HTM"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.base, c.url), c.expected) << c.base << " + " << c.url;
}

TEST(SplitURL, TakesSchemeHostAndRest) {
  struct Case {
    const char* url;
    const char *scheme, *host, *rest;
  } cases[] = {
      {"file:///c:/dir/a.htm", "FILE://", "/", "C:/DIR/A.HTM"},
      {"HTTP://H/DIR/A.HTM", "HTTP://", "H/", "DIR/A.HTM"},
      {"A.HTM", "", "", "A.HTM"},
  };
  for (const Case& c : cases) {
    TStr511_ s, h, r;
    SplitURL(kURLHigh, c.url, kURLHigh, s.data(), kURLHigh, h.data(), kURLHigh, r.data());
    EXPECT_STREQ(s.data(), c.scheme);
    EXPECT_STREQ(h.data(), c.host);
    EXPECT_STREQ(r.data(), c.rest);
  }
}

TEST(URLs, NormalisingClassifyingAndJoining) {
  // The numbers passed with the buffers are highest indexes, 63 for an array of 64. Backslashes
  // become slashes and letters upper case, all in place.
  char url[64] = "file:\\\\\\c:\\Dir\\a.Htm";
  NormalizeURL(63, url);
  EXPECT_STREQ(url, "FILE:///C:/DIR/A.HTM");
  EXPECT_TRUE(FileURL(63, url));
  EXPECT_TRUE(AbsoluteURL(63, url));
  EXPECT_FALSE(AbsoluteURL(63, "file://x"));  // callers pass normalised URLs
  EXPECT_FALSE(FragmentURL(63, url));

  // Paths go the other way from URLs: slashes become backslashes, and a bar becomes a colon.
  char path[64] = "c:/dir|x/a.htm";
  NormalizePath(63, path, true);
  EXPECT_STREQ(path, "C:\\DIR:X\\A.HTM");

  char out[64], base[64] = "A.HTM#", frag[16] = "";
  MakePath(63, out, 63, base, 15, frag);
  EXPECT_STREQ(out, "A.HTM#");
  // MakePath puts the "#" into the caller's fragment as well, so this must be a writable array
  // with room for one more character.
  char frag2[16] = "X";
  MakePath(63, out, 63, "B.HTM", 15, frag2);
  EXPECT_STREQ(out, "B.HTM#X");
  EXPECT_STREQ(frag2, "#X");

  char b[64], f[64];
  // The split is at the last "#", which goes to neither part; an earlier one stays in the path.
  SplitPath(63, "A.HTM#ONE#TWO", 63, b, 63, f);
  EXPECT_STREQ(b, "A.HTM#ONE");
  EXPECT_STREQ(f, "TWO");

  char root[64] = "FILE:///C:";
  EXPECT_TRUE(TestAndCorrectURLRoot(63, root));
  EXPECT_STREQ(root, "FILE:///C:/");
  char notRoot[64] = "FILE:///C:/A";
  EXPECT_FALSE(TestAndCorrectURLRoot(63, notRoot));
  EXPECT_STREQ(notRoot, "FILE:///C:/A");

  // A text of one character is left as it is; from "AB" on the missing slash is added.
  char slash[8] = "A";
  CorrectURLSlash(7, slash);
  EXPECT_STREQ(slash, "A");
  char slash2[8] = "AB";
  CorrectURLSlash(7, slash2);
  EXPECT_STREQ(slash2, "AB/");
}

TEST(URL2Path, GivesTheFilePathOfAURL) {
  char url[512] = "dir/a.htm#x";
  // The call changes url too, leaving the expanded URL in it. The fragment is kept in the returned
  // path. 20 is the index of the base's last character.
  const TStr259_ p = URL2Path(20, "FILE:///C:/DOCS/I.HTM", 511, url);
  EXPECT_STREQ(url, "FILE:///C:/DOCS/DIR/A.HTM#X");
  EXPECT_STREQ(p.data(), "C:\\DOCS\\DIR\\A.HTM#X");
}

// The usual numeral, built the textbook way, for comparison.
std::string UsualRoman(unsigned n) {
  // The values must descend and include the subtractive pairs, because the loop takes the largest
  // that fits. 49 takes XL, leaves 9 and takes IX: XLIX.
  static const struct {
    unsigned v;
    const char* s;
  } table[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
               {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string out;
  for (const auto& t : table)
    while (n >= t.v) {
      out += t.s;
      n -= t.v;
    }
  return out;
}

TEST(DecToRoman, UsesTheShortestSubtraction) {
  // A single smaller numeral may stand before a much larger one: 49 is IL, and 1999 is M followed
  // by IM for 999. V is not used that way, so 45 stays XLV.
  const std::pair<DWORD, const char*> cases[] = {
      {0, ""},     {4, "IV"},   {9, "IX"},   {14, "XIV"}, {40, "XL"},     {45, "XLV"}, {49, "IL"},
      {90, "XC"},  {95, "XCV"}, {400, "CD"}, {490, "XD"}, {499, "ID"},    {900, "CM"}, {990, "XM"},
      {999, "IM"}, {1999, "MIM"}, {2024, "MMXXIV"}, {3999, "MMMIM"}};
  for (const auto& [n, text] : cases) EXPECT_STREQ(DecToRoman(n).data(), text) << n;
  int differ = 0;
  for (unsigned n = 1; n <= 3999; ++n) differ += UsualRoman(n) != DecToRoman(n).data();
  // In a thousand, 20 numbers end in 49 or 99, and 20 lie in 490 to 499 or 990 to 999; 499 and 999
  // are in both groups, which leaves 38. Four thousands give 152.
  EXPECT_EQ(differ, 152);
}

TEST(DecToRoman, AHugeNumberStopsAtTheTextsCapacity) {
  // The full numeral would need two million letters, so the text is cut at 79 and still
  // terminated.
  const TStr79_ r = DecToRoman(2000000000u);
  EXPECT_EQ(std::string(r.data()), std::string(79, 'M'));
}

TEST(CardToCharStr, WritesLetterDigitsWithinTheCapacity) {
  // The digits are counted from "@" as zero, so A is 1 and Y is 25. 26 is one times 26 plus zero,
  // "A@"; 702 is 676 + 26 + 0, "AA@".
  const std::pair<DWORD, const char*> cases[] = {{1, "A"}, {25, "Y"}, {26, "A@"}, {27, "AA"}, {0, "@"}, {52, "B@"}, {702, "AA@"}};
  for (const auto& [v, text] : cases) {
    char out[16];
    bool ok = false;
    CardToCharStr(v, 15, out, 26, ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(out, text) << v;
  }
  // A highest index of 0 leaves room for one digit and no terminator, so the character itself is
  // compared. 27 needs two digits and is refused.
  char one[1];
  bool ok = false;
  CardToCharStr(5, 0, one, 26, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(one[0], 'E');
  CardToCharStr(27, 0, one, 26, ok);
  EXPECT_FALSE(ok);
  char out[16];
  CardToCharStr(5, 15, out, 0, ok);
  EXPECT_FALSE(ok);
}

}  // namespace dv_markupb::urls_test
