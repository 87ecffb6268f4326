/*
 * Checks the conversions between code pages and UTF-16, and the case mapping, Czech collation and
 * system message texts that rest on the same character data. Two helpers, ToWide and ToNarrow, run
 * the usual pair of calls, a size query and then the conversion, and the tests compare their
 * results with literals, with the input of a round trip or with the C library's iconv. Failure
 * paths are called directly instead, because there the return value of 0 and the last error are
 * what matter. The tests share no state of their own, but the last error has to be read straight
 * after the call that set it.
 */
#include "w32/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "qk/cp1250.h"
#include "w32/errors.h"
#include "w32/memory.h"

namespace w32 {
namespace {

// The null output buffer makes the first call return the needed length, and the second must report
// the same number. The length is passed explicitly, so zero bytes inside the text count as
// characters and no terminator is added. An empty string gives 0 twice and so an empty result.
std::u16string ToWide(UINT cp, const std::string& s) {
  int n = MultiByteToWideChar(cp, 0, s.data(), int(s.size()), nullptr, 0);
  std::u16string out(std::size_t(n), u'\0');
  EXPECT_EQ(n, MultiByteToWideChar(cp, 0, s.data(), int(s.size()), out.data(), n));
  return out;
}

// The flags go to both calls because they can change the length of the result; usedDefault goes to
// the second alone, the one that writes. The default character stays null, since the UTF-7 and
// UTF-8 conversions refuse one.
std::string ToNarrow(UINT cp, const std::u16string& s, BOOL* usedDefault = nullptr, DWORD flags = 0) {
  int n = WideCharToMultiByte(cp, flags, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(std::size_t(n), '\0');
  EXPECT_EQ(n, WideCharToMultiByte(cp, flags, s.data(), int(s.size()), out.data(), n, nullptr, usedDefault));
  return out;
}

TEST(CodePage, EveryByteSurvivesARoundTripInEachSingleBytePage) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += char(b);
  // CP_ACP and CP_OEMCP stand for whichever pages are configured, so this loop requires those to
  // be single-byte pages too.
  for (UINT cp : {1250u, 1252u, 852u, 1251u, 866u, 437u, 28591u, 28592u, 28595u, 20866u, CP_ACP, CP_OEMCP}) {
    SCOPED_TRACE(cp);
    std::u16string w = ToWide(cp, all);
    // One unit for each byte is required before the way back is tried: 255 bytes must give 255
    // units. A failed ASSERT leaves the whole test, so later pages are not tried.
    ASSERT_EQ(w.size(), all.size());
    EXPECT_EQ(ToNarrow(cp, w), all);
  }
}

// The character the C library's iconv reads from one byte of the page, or
// 0 when it refuses the byte as unassigned.
char16_t CodePageTestIconvByte(const char* page, unsigned char byte) {
  // Naming the byte order keeps iconv from writing a byte order mark, which would otherwise take
  // up the first two output bytes.
  iconv_t cd = iconv_open("UTF-16LE", page);
  // 0xFFFF marks a page iconv does not know, apart from the 0 that marks a refused byte, so the
  // caller can stop instead of comparing against nothing.
  if (cd == iconv_t(-1)) return 0xFFFF;
  char in[1] = {char(byte)};
  unsigned char out[8] = {};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  std::size_t il = 1, ol = sizeof out;
  std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  // Anything but exactly one 16-bit unit counts as refused; ol holds the room left, so the
  // difference is the number of bytes written.
  if (r == std::size_t(-1) || sizeof out - ol != 2) return 0;
  // Low byte first: for 0xF8 in CP1250 the output is 59 01, which gives 0x0159, the letter ř.
  return char16_t(out[0] | (out[1] << 8));
}

TEST(CodePage, SingleBytePagesAgreeWithTheCLibrary) {
  struct Page {
    UINT cp;
    const char* iconvName;
  } pages[] = {{1250, "CP1250"},        {1252, "CP1252"},        {852, "IBM852"},         {1251, "CP1251"},
               {866, "IBM866"},         {437, "IBM437"},         {28591, "ISO-8859-1"},   {28592, "ISO-8859-2"},
               {28595, "ISO-8859-5"},   {20866, "KOI8-R"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.iconvName);
    ASSERT_TRUE(IsValidCodePage(page.cp));
    for (int b = 0; b < 256; ++b) {
      char16_t expected = CodePageTestIconvByte(page.iconvName, static_cast<unsigned char>(b));
      ASSERT_NE(expected, 0xFFFF) << "the C library lacks the page";
      // Byte 0 also arrives here as 0, since its character is U+0000, and stays 0. An unassigned
      // byte such as 0x81 in CP1250 becomes U+0081, which is what lets the round trip above work
      // for all bytes.
      if (expected == 0) expected = char16_t(b);  // unassigned: the C1 character of the same value
      EXPECT_EQ(ToWide(page.cp, std::string(1, char(b))), std::u16string(1, expected)) << b;
    }
  }
}

TEST(CodePage, CyrillicTextMovesBetweenItsPages) {
  const std::u16string russian = u"Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖ";
  for (UINT cp : {1251u, 866u, 20866u, 28595u}) {
    SCOPED_TRACE(cp);
    // 7 is neither of the values the call stores, so the check below fails unless the call really
    // wrote FALSE.
    BOOL used = 7;
    std::string narrow = ToNarrow(cp, russian, &used);
    EXPECT_FALSE(used);
    EXPECT_EQ(narrow.size(), russian.size());
    EXPECT_EQ(ToWide(cp, narrow), russian);
  }
  // Letters a page lacks fall back to their base letter or the default character.
  BOOL used = 0;
  // ů and ň are missing from page 866 and become u and n, while Ж has its own byte 0x86. A base
  // letter does not count as use of the default character, so the flag stays false.
  EXPECT_EQ(ToNarrow(866, u"Kůň Ж", &used), "Kun \x86");
  EXPECT_FALSE(used);
  EXPECT_EQ(ToNarrow(437, u"Ж", &used), "?");
  EXPECT_TRUE(used);
}

// A run of base64 between + and - carries UTF-16 units, high byte first. In the last case ů and ň
// are 016F 0148, 32 bits; cut into sixes and padded with four zero bits they read 0, 22, 60, 1,
// 18, 0, which is AW8BSA. A literal plus is written as +-.
TEST(CodePage, Utf7KnownFormsAndRoundTrip) {
  struct Case {
    const char16_t* text;
    const char* utf7;
  } cases[] = {
      {u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--!"},
      {u"\u65E5\u672C\u8A9E", "+ZeVnLIqe-"},
      {u"A\u2262\u0391.", "A+ImIDkQ-."},
      {u"1 + 1", "1 +- 1"},
      {u"Kůň", "K+AW8BSA-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf7);
    EXPECT_EQ(ToNarrow(CP_UTF7, c.text), c.utf7);
    EXPECT_EQ(ToWide(CP_UTF7, c.utf7), c.text);
  }
  // Every unit, a surrogate pair and the characters that end a run survive.
  std::u16string all = u"+-~\\\U0001F600-a";
  // Adds U+0001 to U+02FF, so characters written directly and characters needing base64 follow one
  // another in one text.
  for (char16_t u = 1; u < 0x300; ++u) all += u;
  EXPECT_EQ(ToWide(CP_UTF7, ToNarrow(CP_UTF7, all)), all);

  // The C library's own UTF-7 of the same text reads back whole.
  iconv_t cd = iconv_open("UTF-7", "UTF-16LE");
  ASSERT_NE(cd, iconv_t(-1));
  // Hands over the units as they lie in memory, which matches the name UTF-16LE on a little-endian
  // machine.
  std::string in(reinterpret_cast<const char*>(all.data()), all.size() * 2);
  // Eight bytes per unit is ample: a unit alone in its own run takes at most five, a plus, three
  // base64 digits and a minus.
  std::string out(all.size() * 8, '\0');
  char* ip = in.data();
  char* op = out.data();
  std::size_t il = in.size(), ol = out.size();
  ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), std::size_t(-1));
  ASSERT_NE(iconv(cd, nullptr, nullptr, &op, &ol), std::size_t(-1));  // closes an open run
  iconv_close(cd);
  // ol is the unused room at the end, so this cuts the string to what both iconv calls wrote.
  out.resize(out.size() - ol);
  EXPECT_EQ(ToWide(CP_UTF7, out), all);

  // Malformed input is read, never refused: a run's odd bits are dropped.
  EXPECT_EQ(ToWide(CP_UTF7, "a+Z-b+"), u"ab");
  WCHAR w[4];
  // UTF-7 takes no conversion flags in either direction, and a default character is refused as a
  // bad parameter rather than as a bad flag.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF7, MB_PRECOMPOSED, "a", 1, w, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  char a[4];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF7, WC_COMPOSITECHECK, u"a", 1, a, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF7, 0, u"a", 1, a, 4, "?", nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePage, CzechLettersSitWhereEachPagePutsThem) {
  struct Case {
    UINT cp;
    char16_t ch;
    unsigned char byte;
  } cases[] = {
      {1250, u'ř', 0xF8}, {1250, u'Ž', 0x8E}, {1250, u'ů', 0xF9}, {1250, u'€', 0x80}, {852, u'ř', 0xFD},
      {852, u'č', 0x9F},  {852, u'Ů', 0xDE},  {852, u'ě', 0xD8},  {1252, u'€', 0x80}, {1252, u'ü', 0xFC},
      {1252, u'Ÿ', 0x9F}, {CP_ACP, u'š', 0x9A},
  };
  // Both directions are checked because the same byte means different letters: 0x9F is č in page
  // 852 but Ÿ in 1252.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cp << " " << int(c.byte));
    EXPECT_EQ(ToNarrow(c.cp, std::u16string(1, c.ch)), std::string(1, char(c.byte)));
    EXPECT_EQ(ToWide(c.cp, std::string(1, char(c.byte))), std::u16string(1, c.ch));
  }
  const std::u16string czech = u"Příliš žluťoučký kůň úpěl ďábelské ódy ĎŤŇĚŠČŘŽÝÁÍÉÚŮ";
  EXPECT_EQ(ToNarrow(1250, czech), std::string("Příliš žluťoučký kůň úpěl ďábelské ódy ĎŤŇĚŠČŘŽÝÁÍÉÚŮ"_cz));
  EXPECT_EQ(ToWide(852, ToNarrow(852, czech)), czech);
}

TEST(CodePage, Utf8RoundTripAndSizeQuery) {
  // The emoji is a surrogate pair, so these 8 units become 14 bytes, with sequences of one, two,
  // three and four bytes all present.
  const std::u16string text = u"Kůň \U0001F600 €";
  std::string utf8 = ToNarrow(CP_UTF8, text);
  EXPECT_EQ(utf8, "Kůň \U0001F600 €");
  EXPECT_EQ(ToWide(CP_UTF8, utf8), text);

  // -1 counts the terminator in and writes it.
  WCHAR buf[8];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, buf, 8), 3);
  EXPECT_EQ(buf[2], 0);
}

TEST(CodePage, ErrorReturns) {
  // Four elements are too few for the six-letter inputs but enough for the others, so a size error
  // cannot hide the error a case is about.
  WCHAR w[4];
  char a[4];
  struct Case {
    const char* what;
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"buffer too small", [&] { return MultiByteToWideChar(1250, 0, "abcdef", 6, w, 4); }, ERROR_INSUFFICIENT_BUFFER},
      {"unknown code page", [&] { return MultiByteToWideChar(37, 0, "a", 1, w, 4); }, ERROR_INVALID_PARAMETER},
      {"empty input", [&] { return MultiByteToWideChar(1250, 0, "a", 0, w, 4); }, ERROR_INVALID_PARAMETER},
      {"null input", [&] { return MultiByteToWideChar(1250, 0, nullptr, 1, w, 4); }, ERROR_INVALID_PARAMETER},
      {"bad UTF-8", [&] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3(", 3, w, 4); },
       ERROR_NO_UNICODE_TRANSLATION},
      {"overlong UTF-8", [&] { return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xC0\xAF", 2, w, 4); },
       ERROR_NO_UNICODE_TRANSLATION},
      {"UTF-8 flags", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, w, 4); }, ERROR_INVALID_FLAGS},
      {"lone surrogate",
       [&] { return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800x", 2, a, 4, nullptr, nullptr); },
       ERROR_NO_UNICODE_TRANSLATION},
      {"UTF-8 default char", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"x", 1, a, 4, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"narrow buffer too small", [&] { return WideCharToMultiByte(1250, 0, u"abcdef", 6, a, 4, nullptr, nullptr); },
       ERROR_INSUFFICIENT_BUFFER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the code left by the previous case, which could otherwise satisfy the check when a
    // call fails without setting one.
    SetLastError(0);
    EXPECT_EQ(c.call(), 0);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Without the strict flag a bad sequence becomes U+FFFD.
  EXPECT_EQ(ToWide(CP_UTF8, "a\xC3("), u"a\xFFFD(");
}

TEST(CodePage, BestFitAndDefaultCharacter) {
  BOOL used = 7;
  // ě and č are not in page 1252 and fall back to e and c; í is there as 0xED. With best fit
  // turned off the same two letters become question marks and the flag is set.
  EXPECT_EQ(ToNarrow(1252, u"Děčín", &used), "Dec\xEDn");
  EXPECT_FALSE(used);
  EXPECT_EQ(ToNarrow(1252, u"Děčín", &used, WC_NO_BEST_FIT_CHARS), "D??\xEDn");
  EXPECT_TRUE(used);

  char out[8] = {};
  const char hash = '#';
  // The input is four units, a, one Chinese character and two surrogate halves, yet the result is
  // three bytes.
  int n = WideCharToMultiByte(1250, 0, u"a\x4E2D\U0001F600", 4, out, 8, &hash, &used);
  EXPECT_EQ(std::string(out, std::size_t(n)), "a##");  // the surrogate pair is one character
  EXPECT_TRUE(used);
}

TEST(CodePage, CaseMappingOfCp1250AndUtf16) {
  std::string s = "příliš žluťoučký kůň ß 1"_cz;
  // Mapping is done in place over the given count and never changes the length, so ß stays as it
  // is instead of becoming SS.
  EXPECT_EQ(CharUpperBuffA(s.data(), DWORD(s.size())), s.size());
  EXPECT_EQ(s, std::string("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ ß 1"_cz));
  CharLowerBuffA(s.data(), DWORD(s.size()));
  EXPECT_EQ(s, std::string("příliš žluťoučký kůň ß 1"_cz));

  std::u16string w = u"Ďábelské ÓDY Ωμεγα Жук";
  CharUpperBuffW(w.data(), DWORD(w.size()));
  EXPECT_EQ(w, u"ĎÁBELSKÉ ÓDY ΩΜΕΓΑ ЖУК");
  CharLowerBuffW(w.data(), DWORD(w.size()));
  EXPECT_EQ(w, u"ďábelské ódy ωμεγα жук");
}

// Czech treats č, ř and ž as letters of their own after c, r and z, and ch as one letter between h
// and i. Hence cena sorts before čas although e follows a, and hrad before chata. Case decides
// between otherwise equal texts, lower case first.
TEST(CodePage, CzechCollation) {
  struct Pair {
    const char16_t* less;
    const char16_t* more;
  } ordered[] = {
      {u"c", u"č"},     {u"čaj", u"d"},     {u"h", u"ch"},      {u"chata", u"i"},  {u"hrad", u"chata"},
      {u"a", u"á"},     {u"á", u"b"},       {u"r", u"ř"},       {u"řeka", u"s"},   {u"z", u"ž"},
      {u"9", u"a"},     {u"-", u"0"},       {u"abc", u"ABC"},   {u"ab", u"abc"},   {u"Zebra", u"žába"},
      {u"cena", u"čas"},
  };
  for (const auto& p : ordered) {
    SCOPED_TRACE(testing::Message() << std::string(Utf16ToUtf8(p.less)) << " < " << Utf16ToUtf8(p.more));
    // Each pair is compared both ways round, so a comparison that always gave one answer would
    // fail. A length of -1 means the text ends at its terminator.
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, p.less, -1, p.more, -1), CSTR_LESS_THAN);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, p.more, -1, p.less, -1), CSTR_GREATER_THAN);
  }
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"ŽLUŤOUČKÝ", -1, u"žluťoučký", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "ŘEKA"_cz, -1, "řeka"_cz, -1), CSTR_EQUAL);
  EXPECT_EQ(lstrcmpiA("Kůň"_cz, "KŮŇ"_cz), 0);
  // Raw bytes would order these the other way: č is 0xE8 in CP1250 and D is 0x44.
  EXPECT_LT(lstrcmpiA("čaj"_cz, "DŮM"_cz), 0);
  EXPECT_GT(lstrcmpA("b", "a"), 0);
  // Explicit lengths compare only the given characters.
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0, "abcX", 3, "abcY", 3), CSTR_EQUAL);
  // 0 means failure here, not equality, which is CSTR_EQUAL; a caller must not treat the result
  // like that of lstrcmpA.
  EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, 0x80000000, "a", 1, "b", 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

// The texts a user meets are Czech: the neutral language (what callers pass)
// and Czech give them, only an explicit English asks for the English ones.
TEST(CodePage, SystemMessageTexts) {
  struct Case {
    DWORD code;
    const char* czech;  // CP1250
    const char16_t* czechWide;
    const char* english;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, "Systém nemůže nalézt uvedený soubor."_cz, u"Systém nemůže nalézt uvedený soubor.",
       "The system cannot find the file specified."},
      {ERROR_ACCESS_DENIED, "Přístup byl odepřen."_cz, u"Přístup byl odepřen.", "Access is denied."},
      {ERROR_WRITE_FAULT, "Systém nemůže zapisovat na uvedené zařízení."_cz,
       u"Systém nemůže zapisovat na uvedené zařízení.", "The system cannot write to the specified device."},
      {ERROR_DISK_FULL, "Na disku není dost místa."_cz, u"Na disku není dost místa.",
       "There is not enough space on the disk."},
      {ERROR_FILENAME_EXCED_RANGE, "Název souboru nebo přípona je příliš dlouhá."_cz,
       u"Název souboru nebo přípona je příliš dlouhá.", "The filename or extension is too long."},
      {ERROR_GEN_FAILURE, "Zařízení připojené k systému nepracuje."_cz, u"Zařízení připojené k systému nepracuje.",
       "A device attached to the system is not functioning."},
      {WSAECONNREFUSED, "Nelze navázat připojení, protože cílový počítač je aktivně odmítl."_cz,
       u"Nelze navázat připojení, protože cílový počítač je aktivně odmítl.",
       "No connection could be made because the target machine actively refused it."},
  };
  constexpr DWORD kFromSystem = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    char a[256];
    // The returned count leaves out the terminator but includes the closing line end, hence the
    // added \r\n in the expected text.
    DWORD n = FormatMessageA(kFromSystem, nullptr, c.code, 0, a, sizeof a, nullptr);
    EXPECT_EQ(std::string(a, n), std::string(c.czech) + "\r\n");
    n = FormatMessageA(kFromSystem, nullptr, c.code, MAKELANGID(LANG_CZECH, SUBLANG_DEFAULT), a, sizeof a, nullptr);
    EXPECT_EQ(std::string(a, n), std::string(c.czech) + "\r\n");
    n = FormatMessageA(kFromSystem, nullptr, c.code, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), a, sizeof a, nullptr);
    EXPECT_EQ(std::string(a, n), std::string(c.english) + "\r\n");
    // A width limit leaves the line end out.
    n = FormatMessageA(kFromSystem | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, c.code, 0, a, sizeof a, nullptr);
    EXPECT_EQ(std::string(a, n), c.czech);

    WCHAR* block = nullptr;
    // With ALLOCATE_BUFFER the buffer argument is really the address of a pointer that receives
    // the new block, hence the cast; the size of 0 is then a minimum. The caller owns the block
    // and releases it with LocalFree, which returns null on success.
    n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, c.code,
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<WCHAR*>(&block), 0, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::u16string(block, n), std::u16string(c.czechWide) + u"\r\n");
    EXPECT_EQ(LocalFree(block), nullptr);
  }

  char a[128];
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, a, sizeof a, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND);
  // The Czech text has 20 characters before its line end, so five bytes cannot hold it; the call
  // returns 0 rather than a shortened text.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, a, 5, nullptr), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetACP(), 1250u);
}

}  // namespace
}  // namespace w32
