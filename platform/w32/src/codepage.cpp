// Code-page conversions, case mapping and collation with built-in tables.
#include "w32/codepage.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "qk/cp1250.h"
#include "qk/cp852.h"
#include "w32/memory.h"
#include "codepage_tables.h"

namespace w32 {

namespace {

// Code page 1252, bytes 0x80..0x9F (0xA0..0xFF equal Unicode); 0 = unassigned.
constexpr std::array<char16_t, 32> k1252C1 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Code page 852 (DOS Latin 2), bytes 0x80..0xFF.
constexpr const std::array<char16_t, 128>& k852High = qk::kCp852High;

// Base letters of U+00C0..U+017F for best-fit mapping and collation
// ('_' = none).
constexpr char kBaseLatin[] =
    "AAAAAAACEEEEIIIIDNOOOOO_OUUUUY__aaaaaaaceeeeiiiidnooooo_ouuuuy_y"  // C0-FF
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi__JjKkk"          // 100-138
    "LlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyY"  // 139-178
    "ZzZzZzs";                                                          // 179-17F
// A letter missing from one row would shift every entry after it. The range holds 0x180 - 0xC0 =
// 0xC0 characters, and the - 1 leaves out the terminating NUL.
static_assert(sizeof(kBaseLatin) - 1 == 0xC0, "base-letter table covers U+00C0..U+017F");

// Indexes the table by the offset from U+00C0: č U+010D is entry 0x4D, 'c'. The case is kept. The
// result is 0 outside the range and for '_' entries such as × U+00D7, so callers can test it
// directly.
char16_t BaseLetter(char16_t c) {
  if (c >= 0xC0 && c <= 0x17F) {
    char b = kBaseLatin[c - 0xC0];
    return b == '_' ? 0 : char16_t(b);
  }
  return 0;
}

// Best-fit replacement of a character the target code page lacks.
char16_t BestFit(char16_t c) {
  // Every replacement given here is ASCII, which each single-byte page holds at the same value, so
  // looking the result up in a reverse table succeeds. 0 means there is no replacement.
  if (char16_t b = BaseLetter(c)) return b;
  switch (c) {
    case 0x00A0: return u' ';
    case 0x2018: case 0x2019: case 0x201A: case 0x2039: case 0x203A: return u'\'';
    case 0x201C: case 0x201D: case 0x201E: case 0x00AB: case 0x00BB: return u'"';
    case 0x2013: case 0x2014: case 0x00AD: return u'-';
    case 0x2022: case 0x00B7: return u'.';
    default: return 0;
  }
}

// The single-byte pages must stay first and contiguous: their values index the arrays in
// Reverse(), and kSingleBytePages is counted from the last of them. A page added after kKoi8r
// needs that constant moved to it.
enum class Page {
  k1250, k1252, k852, k1251, k866, k437, kIso1, kIso2, kIso5, kKoi8r,  // single-byte
  kUtf7, kUtf8, kBad
};
constexpr int kSingleBytePages = int(Page::kKoi8r) + 1;

// The aliases resolve to the pages that GetACP and GetOEMCP report, so these must be changed
// together. An unknown number gives kBad, which the converters refuse.
Page PageOf(UINT cp) {
  switch (cp) {
    case CP_ACP: case CP_THREAD_ACP: case 1250: return Page::k1250;
    case CP_OEMCP: case 852: return Page::k852;
    case 1252: return Page::k1252;
    case 1251: return Page::k1251;
    case 866: return Page::k866;
    case 437: return Page::k437;
    case 28591: return Page::kIso1;
    case 28592: return Page::kIso2;
    case 28595: return Page::kIso5;
    case 20866: return Page::kKoi8r;
    case CP_UTF7: return Page::kUtf7;
    case CP_UTF8: return Page::kUtf8;
    default: return Page::kBad;
  }
}

// Single-byte decoding: unassigned bytes give the C1 character of the
// same value, as the platform's tables do.
char16_t DecodeByte(Page p, unsigned char b) {
  // The lower half is ASCII on all the single-byte pages, so the tables hold only the upper 128
  // bytes: byte 0xE8 is entry 0x68.
  if (b < 0x80) return b;
  const std::size_t i = b - 0x80;
  char16_t u = 0;
  switch (p) {
    case Page::k1250: u = qk::kCp1250High[i]; break;
    // This table has just 32 entries; the range test keeps the index inside it and passes bytes
    // from 0xA0 up through unchanged.
    case Page::k1252: u = b < 0xA0 ? k1252C1[i] : char16_t(b); break;
    case Page::k852: u = k852High[i]; break;
    case Page::k1251: u = tables::kCp1251High[i]; break;
    case Page::k866: u = tables::kCp866High[i]; break;
    case Page::k437: u = tables::kCp437High[i]; break;
    case Page::kIso1: u = tables::kIso8859_1High[i]; break;
    case Page::kIso2: u = tables::kIso8859_2High[i]; break;
    case Page::kIso5: u = tables::kIso8859_5High[i]; break;
    case Page::kKoi8r: u = tables::kKoi8rHigh[i]; break;
    default: break;
  }
  // A 0 entry marks an unassigned byte: 0x81 on page 1252 becomes U+0081, and the reverse table
  // takes that back to 0x81.
  return u ? u : char16_t(b);
}

// Derived from DecodeByte instead of a second set of tables, so encoding follows any change to
// decoding.
struct ReverseTable {
  // Unicode -> byte for the BMP characters a single-byte page holds.
  std::array<std::uint16_t, 65536> map{};  // byte+1, 0 = none
  explicit ReverseTable(Page p) {
    // Runs downwards so that when two bytes decode to the same character the lower byte is written
    // last and wins. The + 1 lets the zeroed map mean "none" while byte 0 is still held, as 1.
    for (int b = 0xFF; b >= 0; --b) map[DecodeByte(p, static_cast<unsigned char>(b))] = std::uint16_t(b + 1);
  }
  // Gives -1 for a character the page lacks. Byte 0 is a valid result, so callers must test for b
  // < 0 and not for zero.
  int Find(char16_t u) const { return int(map[u]) - 1; }
};

// The reverse table of a single-byte page, built on first use (each holds
// 128 KiB, so pages nobody converts to cost nothing).
const ReverseTable& Reverse(Page p) {
  // Each page has its own flag, so threads asking for one page wait for a single build while other
  // pages can be built independently. A table is not replaced once built, so callers may keep the
  // reference. Only a single-byte page may be passed: kUtf7 and later would index past both
  // arrays.
  static std::array<std::once_flag, kSingleBytePages> once;
  static std::array<std::unique_ptr<ReverseTable>, kSingleBytePages> tables;
  const auto i = std::size_t(p);
  std::call_once(once[i], [p, i] { tables[i] = std::make_unique<ReverseTable>(p); });
  return *tables[i];
}

// Decodes one UTF-8 sequence; returns false for a malformed one (then
// `used` is the length to skip, at least 1).
bool DecodeUtf8(const unsigned char* s, std::size_t n, char32_t& cp, std::size_t& used) {
  // Needs n of at least 1, because the lead byte is read without a check; Utf8Decode calls only
  // while bytes remain.
  unsigned char c = s[0];
  used = 1;
  if (c < 0x80) { cp = c; return true; }
  int extra;
  char32_t min;
  // min is the lowest code point that needs this length, and is used below to refuse overlong
  // forms. A stray continuation byte or a lead byte from 0xF8 up matches no pattern and is skipped
  // alone.
  if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; min = 0x10000; }
  else return false;
  for (int k = 1; k <= extra; ++k) {
    // The length test comes first so that s[k] is not read past the end. The offending byte is
    // left to be decoded afresh: in E2 82 41 the check fails at k = 2, two bytes are skipped and
    // the 'A' survives.
    if (std::size_t(k) >= n || (s[k] & 0xC0) != 0x80) { used = std::size_t(k); return false; }
    cp = (cp << 6) | (s[k] & 0x3F);
  }
  used = std::size_t(extra) + 1;
  // Checked only after used covers the whole sequence, so a well-shaped but forbidden one is
  // skipped as a unit: ED A0 80 decodes to the surrogate U+D800 and gives one U+FFFD in lenient
  // mode, not three.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  return true;
}

// Chooses the shortest form by range and does not check for surrogates or values above U+10FFFF;
// Utf8Encode replaces unpaired surrogates before it calls. U+20AC takes the three-byte branch and
// gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) out += char(cp);
  else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
  else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
  }
}

// Decodes UTF-8 into UTF-16; false when strict and a sequence is malformed.
bool Utf8Decode(std::string_view s, std::u16string& out, bool strict) {
  auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    std::size_t used;
    if (!DecodeUtf8(p + i, s.size() - i, cp, used)) {
      // out already holds the text before the bad sequence, so a strict caller must discard it on
      // false.
      if (strict) return false;
      cp = 0xFFFD;
    }
    i += used;
    if (cp >= 0x10000) {
      // Splits the character into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
      // bits 0x3D give D83D and lower bits 0x200 give DE00.
      cp -= 0x10000;
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return true;
}

// Encodes UTF-16 as UTF-8; false when strict and a surrogate is unpaired.
bool Utf8Encode(std::u16string_view s, std::string& out, bool strict) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // Joins a high surrogate only with a low one right after it: D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = U+1F600. Otherwise the high one counts as unpaired and the next unit is
    // read on its own.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if (strict) return false;
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return true;
}

// --- UTF-7 (RFC 2152) ---------------------------------------------------------
//
// Letters, digits, blanks, line ends and the punctuation of the RFC's sets D
// and O are written as themselves; '+' is written "+-"; every other UTF-16
// unit goes into a run "+<modified base64 of the big-endian units>-". The
// reader never refuses: bits left over at the end of a run are dropped, and
// a byte from 0x80 up reads as the character of the same value.

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kBase64. Utf7Decode takes -1 as the end of a run, so '-' and NUL, which are
// outside the alphabet, both end one.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool IsUtf7Direct(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) return true;
  // strchr also matches the terminating NUL, hence the test for 0; the test against 0x80 stops the
  // narrowing to char from turning U+0121 into '!'. '+', '\' and '~' are left out of the list: the
  // first has its own escape, the other two go into a base64 run.
  return c != 0 && c < 0x80 && std::strchr(" \t\r\n'(),-./:?!\"#$%&*;<=>@[]^_`{|}", char(c)) != nullptr;
}

std::string Utf7Encode(std::u16string_view s) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    char16_t c = s[i];
    if (IsUtf7Direct(c)) {
      out += char(c);
      ++i;
    } else if (c == u'+') {
      out += "+-";
      ++i;
    } else {
      out += '+';
      std::uint32_t bits = 0;
      int count = 0;
      // One run takes in all neighbouring units that need encoding. It stops at '+' so that the
      // outer loop can write that as "+-".
      for (; i < s.size() && !IsUtf7Direct(s[i]) && s[i] != u'+'; ++i) {
        bits = (bits << 16) | s[i];
        count += 16;
        // At most 4 bits are left over when the next 16 come in, so count never passes 20. Older
        // bits that are shifted out of the 32-bit word have already been written.
        while (count >= 6) {
          count -= 6;
          out += kBase64[(bits >> count) & 0x3F];
        }
      }
      // Pads the last group with zero bits on the right. For U+20AC alone the first 12 bits give
      // "IK", and the remaining 1100 becomes 110000 = 48, 'w', so the run is "+IKw-".
      if (count > 0) out += kBase64[(bits << (6 - count)) & 0x3F];
      // The end mark is written after every run; without it a following letter would be read as
      // more base64, and a following '-' of the text would be swallowed as the mark.
      out += '-';
    }
  }
  return out;
}

std::u16string Utf7Decode(std::string_view s) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i++];
    if (c != '+') {
      out += char16_t(static_cast<unsigned char>(c));
      continue;
    }
    // Must be tested before a run is started: "+-" would otherwise read as an empty run and the
    // plus sign would be lost.
    if (i < s.size() && s[i] == '-') {
      out += u'+';
      ++i;
      continue;
    }
    std::uint32_t bits = 0;
    int count = 0;
    for (int v; i < s.size() && (v = Base64Value(s[i])) >= 0; ++i) {
      bits = (bits << 6) | std::uint32_t(v);
      count += 6;
      // Six bits come in at a time and a unit leaves once 16 are there. For "IKw" the count
      // reaches 18, U+20AC is written, and the 2 padding bits are dropped when the run ends.
      if (count >= 16) {
        count -= 16;
        out += char16_t((bits >> count) & 0xFFFF);
      }
    }
    if (i < s.size() && s[i] == '-') ++i;  // the run's end mark is not text
  }
  return out;
}

// Copies a result into the caller's buffer with Win32's size rules.
template <class C>
int Deliver(const std::basic_string<C>& r, C* dst, int dstLen) {
  // A length of 0 asks only for the size needed, so dst is not touched and may be null. Lengths
  // count units of C, not bytes.
  if (dstLen == 0) return int(r.size());
  // A short buffer still receives the part that fits, with no terminator added, and the caller
  // learns of it from the 0 result and the last error.
  if (r.size() > std::size_t(dstLen)) {
    if (!r.empty()) std::memcpy(dst, r.data(), std::size_t(dstLen) * sizeof(C));
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (!r.empty()) std::memcpy(dst, r.data(), r.size() * sizeof(C));
  return int(r.size());
}

}  // namespace

UINT GetACP() { return 1250; }
UINT GetOEMCP() { return 852; }
// The three aliases are refused here although the converters accept them; only real page numbers
// count as valid, UTF-7 and UTF-8 among them.
BOOL IsValidCodePage(UINT cp) { return cp != CP_ACP && cp != CP_OEMCP && cp != CP_THREAD_ACP && PageOf(cp) != Page::kBad; }

// Decodes the whole input into a temporary string and only then calls Deliver, so a size query
// costs a full conversion and a strict failure leaves dst unwritten.
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcLen, WCHAR* dst,
                        int dstLen) {
  Page p = PageOf(codePage);
  // -1 is the one negative length allowed and means NUL-terminated text; a length of 0 is an
  // error. dst may be null only for a size query.
  if (p == Page::kBad || !src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // UTF-7 takes no flags at all. For the single-byte pages both flags are accepted but do not
  // alter the result, since DecodeByte gives a character for any byte.
  DWORD allowed = p == Page::kUtf7   ? 0
                  : p == Page::kUtf8 ? MB_ERR_INVALID_CHARS
                                     : (MB_PRECOMPOSED | MB_ERR_INVALID_CHARS);
  if (flags & ~allowed) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With -1 the terminator is converted too, so "ab" counts as 3 and the output ends in NUL. With
  // an explicit length the output has a NUL only if the input had one.
  std::size_t n = srcLen == -1 ? std::strlen(src) + 1 : std::size_t(srcLen);
  std::u16string out;
  // No page here yields more UTF-16 units than it reads bytes (four UTF-8 bytes make two units),
  // so n is enough.
  out.reserve(n);
  if (p == Page::kUtf7) {
    out = Utf7Decode(std::string_view(src, n));
  } else if (p == Page::kUtf8) {
    if (!Utf8Decode(std::string_view(src, n), out, flags & MB_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) out += DecodeByte(p, static_cast<unsigned char>(src[i]));
  }
  return Deliver(out, dst, dstLen);
}

// UTF-7 and UTF-8 have branches of their own that return early, each with its own flag rules. What
// follows them serves the single-byte pages: exact lookup, then best fit, then the default
// character.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* src, int srcLen, char* dst,
                        int dstLen, const char* defaultChar, BOOL* usedDefaultChar) {
  Page p = PageOf(codePage);
  if (p == Page::kBad || !src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::size_t n = 0;
  if (srcLen == -1) {
    while (src[n]) ++n;
    // Counts the terminator, so it is converted along with the text and the result is terminated
    // as well.
    ++n;
  } else {
    n = std::size_t(srcLen);
  }
  std::string out;
  if (p == Page::kUtf7) {
    if (flags != 0) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    // No default character is ever substituted on this page, so asking for one is refused instead
    // of ignored; the UTF-8 branch does the same.
    if (defaultChar || usedDefaultChar) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    return Deliver(Utf7Encode(std::u16string_view(src, n)), dst, dstLen);
  }
  if (p == Page::kUtf8) {
    if (flags & ~WC_ERR_INVALID_CHARS) {
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
    }
    if (defaultChar || usedDefaultChar) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // Without the flag an unpaired surrogate is written as U+FFFD, bytes EF BF BD, and the call
    // succeeds.
    if (!Utf8Encode(std::u16string_view(src, n), out, flags & WC_ERR_INVALID_CHARS)) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    return Deliver(out, dst, dstLen);
  }
  // Of the accepted flags only WC_NO_BEST_FIT_CHARS changes the loop below.
  if (flags & ~(WC_NO_BEST_FIT_CHARS | WC_COMPOSITECHECK | WC_DEFAULTCHAR)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const ReverseTable& rev = Reverse(p);
  // Only the first byte of the caller's default is used, as each page handled here writes one byte
  // per character.
  char def = defaultChar ? *defaultChar : '?';
  bool usedDef = false;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    char16_t c = src[i];
    int b = rev.Find(c);
    // The exact lookup comes first, so a letter the page holds keeps its accent. ñ, which page
    // 1250 lacks, becomes 'n' unless the caller forbids best fit.
    if (b < 0 && !(flags & WC_NO_BEST_FIT_CHARS)) {
      if (char16_t f = BestFit(c)) b = rev.Find(f);
    }
    if (b < 0) {
      // A surrogate pair is one character and gives one default character.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) ++i;
      // Records only real losses to the default character; a best-fit replacement is not reported
      // to the caller.
      usedDef = true;
      out += def;
    } else {
      out += char(b);
    }
  }
  // Set before Deliver, so it is valid after a size query and also when the buffer turns out too
  // small.
  if (usedDefaultChar) *usedDefaultChar = usedDef ? 1 : 0;
  return Deliver(out, dst, dstLen);
}

// Gives exactly one unit per byte and cannot fail, because unassigned bytes keep their value.
std::u16string Cp1250ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (unsigned char b : s) out += DecodeByte(Page::k1250, b);
  return out;
}

// Uses the same exact and best-fit lookups as WideCharToMultiByte, with '?' as the fixed default.
// It does not set the last error and does not tell the caller that anything was replaced.
std::string Utf16ToCp1250(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  const ReverseTable& rev = Reverse(Page::k1250);
  for (std::size_t i = 0; i < s.size(); ++i) {
    int b = rev.Find(s[i]);
    if (b < 0) {
      if (char16_t f = BestFit(s[i])) b = rev.Find(f);
    }
    if (b < 0 && s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size()) ++i;
    out += b < 0 ? '?' : char(b);
  }
  return out;
}

// Lenient, so the result of Utf8Encode can be ignored: an unpaired surrogate turns into U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  Utf8Encode(s, out, false);
  return out;
}

// Lenient too: malformed input yields U+FFFD instead of an error. Callers that must tell the
// difference can ask IsValidUtf8 first.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  Utf8Decode(s, out, false);
  return out;
}

std::string Cp1250ToUtf8(std::string_view s) { return Utf16ToUtf8(Cp1250ToUtf16(s)); }
// Characters outside page 1250 end as a best-fit letter or '?', so converting back with
// Cp1250ToUtf8 need not restore the text.
std::string Utf8ToCp1250(std::string_view s) { return Utf16ToCp1250(Utf8ToUtf16(s)); }

// Runs the strict decoder and throws the text away. Overlong forms, encoded surrogates and
// truncated sequences all fail; an empty view passes.
bool IsValidUtf8(std::string_view s) {
  std::u16string tmp;
  return Utf8Decode(s, tmp, true);
}

// --- Case mapping ------------------------------------------------------------

WCHAR ToUpperW(WCHAR c) {
  // Case partners lie at fixed distances within each block, so the mapping is arithmetic. It is
  // one unit to one unit, and a character without a partner here is returned unchanged.
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? WCHAR(c - 32) : c;
  // ÷ U+00F7 lies among the letters but is none; subtracting 32 would turn it into × U+00D7. ÿ
  // U+00FF is left to the next line because its capital lies outside this block.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return WCHAR(c - 32);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Goes one way only: 'I' lowers to the ordinary 'i', not back to the dotless letter.
    if (c == 0x131) return u'I';
    // These have no capital next to them, so they must leave before the odd/even rule changes
    // them.
    if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) return c;
    // In most of the block capitals are even: č U+010D goes to U+010C. In these two ranges they
    // are odd: ž U+017E goes to U+017D.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c & 1) ? c : WCHAR(c - 1);
    return (c & 1) ? WCHAR(c - 1) : c;
  }
  // The final sigma U+03C2 is left alone because U+03A2, 32 below it, is not an assigned
  // character.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return WCHAR(c - 32);
  if (c >= 0x430 && c <= 0x44F) return WCHAR(c - 32);
  // These letters lie 80 above their capitals, not 32: ё U+0451 goes to U+0401.
  if (c >= 0x450 && c <= 0x45F) return WCHAR(c - 80);
  return c;
}

WCHAR ToLowerW(WCHAR c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? WCHAR(c + 32) : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return WCHAR(c + 32);
  // Its partner is back in Latin-1, so it is handled before the odd/even rule, which would give
  // U+0179.
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    // Also one way: ToUpperW turns 'i' into the plain 'I'.
    if (c == 0x130) return u'i';
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    // The same two ranges as in ToUpperW, and they must stay the same, or a letter would not
    // return from a change of case: Ž U+017D goes to U+017E here and back there.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c & 1) ? WCHAR(c + 1) : c;
    return (c & 1) ? c : WCHAR(c + 1);
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return WCHAR(c + 32);
  if (c >= 0x410 && c <= 0x42F) return WCHAR(c + 32);
  if (c >= 0x400 && c <= 0x40F) return WCHAR(c + 80);
  return c;
}

namespace {
// Both tables are worked out through Unicode with ToUpperW and ToLowerW, so the byte and wide
// functions agree on case. Byte 0x9E is ž, its capital U+017D is found at 0x8E, and that is stored
// in upper.
struct CaseTable1250 {
  std::array<char, 256> upper{}, lower{};
  CaseTable1250() {
    const ReverseTable& rev = Reverse(Page::k1250);
    for (int b = 0; b < 256; ++b) {
      char16_t u = DecodeByte(Page::k1250, static_cast<unsigned char>(b));
      int up = rev.Find(ToUpperW(u)), lo = rev.Find(ToLowerW(u));
      // If the page lacks the other case, the byte maps to itself, so changing case never produces
      // a default character.
      upper[b] = char(up < 0 ? b : up);
      lower[b] = char(lo < 0 ? b : lo);
    }
  }
};
const CaseTable1250& Case1250() {
  // Built on the first call and only once, even when several threads arrive together; this also
  // builds the reverse table of page 1250 if nothing has used it yet.
  static const CaseTable1250 t;
  return t;
}
}  // namespace

// The cast matters where char is signed: bytes from 0x80 up would otherwise give an index outside
// the table.
char ToUpper1250(char c) { return Case1250().upper[static_cast<unsigned char>(c)]; }
char ToLower1250(char c) { return Case1250().lower[static_cast<unsigned char>(c)]; }

// Changes exactly len bytes in place and does not stop at a NUL, so len must not exceed the
// buffer.
DWORD CharUpperBuffA(char* s, DWORD len) {
  if (!s) return 0;
  for (DWORD i = 0; i < len; ++i) s[i] = ToUpper1250(s[i]);
  return len;
}
DWORD CharLowerBuffA(char* s, DWORD len) {
  if (!s) return 0;
  for (DWORD i = 0; i < len; ++i) s[i] = ToLower1250(s[i]);
  return len;
}
// Each unit maps to one unit, so the text cannot grow and the buffer needs no spare room. ß, for
// example, stays as it is.
DWORD CharUpperBuffW(WCHAR* s, DWORD len) {
  if (!s) return 0;
  for (DWORD i = 0; i < len; ++i) s[i] = ToUpperW(s[i]);
  return len;
}
DWORD CharLowerBuffW(WCHAR* s, DWORD len) {
  if (!s) return 0;
  for (DWORD i = 0; i < len; ++i) s[i] = ToLowerW(s[i]);
  return len;
}

// --- Collation -----------------------------------------------------------------

namespace {

// Three parallel lists with one entry per sorted element. "ch" is a single element, so a key can
// be shorter than its text.
struct SortKey {
  std::vector<std::uint32_t> primary, secondary, tertiary;
};

SortKey MakeKey(std::u16string_view s) {
  SortKey k;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    char16_t lower = ToLowerW(c);
    // Lower case weighs 0 and upper case 1, so "a" sorts before "A" when nothing else differs.
    std::uint32_t tert = lower != c ? 1 : 0;
    // Looks up the lowercase form, so an accented Latin letter of either case gives a base in
    // a..z. A character without a base letter gives 0 and falls through to the later branches.
    char16_t base = lower < 0x80 ? lower : BaseLetter(lower);
    std::uint32_t prim, sec = 0;
    if (base >= u'a' && base <= u'z') {
      // Steps of ten leave a gap after each letter for the separate Czech ones: c is 1020, č 1025
      // and d 1030.
      prim = 1000 + std::uint32_t(base - u'a') * 10;
      // For the other accents the lowercase code point becomes the secondary weight: a has 0, á
      // 0xE1 and ä 0xE4, so they sort in that order, but only between texts whose primary weights
      // are equal.
      if (lower != base) {
        // č, ř, š, ž are letters of their own; other accents are secondary.
        if (lower == 0x10D || lower == 0x159 || lower == 0x161 || lower == 0x17E) prim += 5;
        else sec = lower;
      }
      // "ch" sorts as one letter between h (1070) and i (1080), with weight 1075, so "chata" comes
      // after "hrad". The test is on the plain c, so č followed by h stays two letters.
      if (lower == u'c' && i + 1 < s.size() && ToLowerW(s[i + 1]) == u'h') {
        prim = 1000 + std::uint32_t(u'h' - u'a') * 10 + 5;
        // The case of the h goes into a second bit, which keeps the four spellings apart: ch is 0,
        // Ch 1, cH 2 and CH 3.
        if (ToLowerW(s[i + 1]) != s[i + 1]) tert |= 2;
        ++i;
      }
    } else if (c >= u'0' && c <= u'9') {
      // Digits take 500 to 509, above the symbols, which reach at most 1 + 0x80 + 0x7F = 256, and
      // below the letters, which start at 1000.
      prim = 500 + (c - u'0');
    } else if (c < 0x80 || (c >= 0xA0 && c < 0xC0) || (c >= 0x2000 && c < 0x2100)) {
      prim = 1 + (c < 0x80 ? c : 0x80 + (c & 0x7F));  // punctuation and symbols before digits
    } else {
      // Uses the lowercase form so that case stays a tertiary difference for these letters too.
      // The offset keeps them above ž, the highest Latin weight at 1255.
      prim = 10000 + lower;  // other scripts after the Latin letters
    }
    k.primary.push_back(prim);
    k.secondary.push_back(sec);
    k.tertiary.push_back(tert);
  }
  return k;
}

// Each level is compared over the whole text before the next one counts: "áb" sorts before "ac"
// because b precedes c, and the accent is not looked at.
int CompareKeys(const std::u16string& a, const std::u16string& b, DWORD flags) {
  SortKey ka = MakeKey(a), kb = MakeKey(b);
  auto cmp = [](const std::vector<std::uint32_t>& x, const std::vector<std::uint32_t>& y) {
    // Vectors compare element by element, and one that is the start of the other is less, so "ab"
    // comes before "abc".
    return x < y ? -1 : (y < x ? 1 : 0);
  };
  int r = cmp(ka.primary, kb.primary);
  // This flag hides only secondary accents. č still differs from c under it, because that
  // difference is primary.
  if (r == 0 && !(flags & NORM_IGNORENONSPACE)) r = cmp(ka.secondary, kb.secondary);
  if (r == 0 && !(flags & NORM_IGNORECASE)) r = cmp(ka.tertiary, kb.tertiary);
  return r < 0 ? CSTR_LESS_THAN : r > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

// SORT_STRINGSORT is accepted without being read by CompareKeys: MakeKey gives hyphens and
// apostrophes a weight of their own in any case.
constexpr DWORD kCompareFlags = NORM_IGNORECASE | NORM_IGNORENONSPACE | SORT_STRINGSORT;

}  // namespace

// The locale is ignored, so the Czech order applies to every caller. 0 means an error and is
// distinct from the three CSTR_ results.
int CompareStringA(LCID, DWORD flags, const char* s1, int len1, const char* s2, int len2) {
  if (!s1 || !s2 || len1 < -1 || len2 < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (flags & ~kCompareFlags) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // A length of -1 reads up to the NUL and leaves it out, unlike in the converters, where it is
  // counted. A length of 0 is allowed here and compares as empty text.
  std::string_view a(s1, len1 < 0 ? std::strlen(s1) : std::size_t(len1));
  std::string_view b(s2, len2 < 0 ? std::strlen(s2) : std::size_t(len2));
  return CompareKeys(Cp1250ToUtf16(a), Cp1250ToUtf16(b), flags);
}

// Shares CompareKeys with CompareStringA, which first converts its text to UTF-16, so both forms
// order the same text alike.
int CompareStringW(LCID, DWORD flags, const WCHAR* s1, int len1, const WCHAR* s2, int len2) {
  if (!s1 || !s2 || len1 < -1 || len2 < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (flags & ~kCompareFlags) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  std::u16string a = len1 < 0 ? std::u16string(s1) : std::u16string(s1, std::size_t(len1));
  std::u16string b = len2 < 0 ? std::u16string(s2) : std::u16string(s2, std::size_t(len2));
  return CompareKeys(a, b, flags);
}

// The CSTR_ results 1, 2 and 3 less 2 give -1, 0 and 1. Null is replaced before the call, since
// CompareStringA would answer it with 0, which would come out here as -2.
int lstrcmpA(const char* a, const char* b) { return CompareStringA(LOCALE_USER_DEFAULT, 0, a ? a : "", -1, b ? b : "", -1) - 2; }
int lstrcmpiA(const char* a, const char* b) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a ? a : "", -1, b ? b : "", -1) - 2;
}
int lstrcmpW(const WCHAR* a, const WCHAR* b) {
  return CompareStringW(LOCALE_USER_DEFAULT, 0, a ? a : u"", -1, b ? b : u"", -1) - 2;
}
int lstrcmpiW(const WCHAR* a, const WCHAR* b) {
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a ? a : u"", -1, b ? b : u"", -1) - 2;
}

// --- System message texts ----------------------------------------------------

namespace {

// The texts carry no line end, because FormatSystemMessage adds it when wanted; a new entry must
// leave it out too.
struct MessageText {
  DWORD code;
  const char* english;
  const char* czech;  // UTF-8
};

// FindMessage searches from the top, so the entries need no particular order; if a code were
// listed twice, the first entry would be used.
constexpr MessageText kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully.", "Operace byla úspěšně dokončena."},
    {ERROR_INVALID_FUNCTION, "Incorrect function.", "Nesprávná funkce."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.", "Systém nemůže nalézt uvedený soubor."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.", "Systém nemůže nalézt uvedenou cestu."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.", "Systém nemůže otevřít soubor."},
    {ERROR_ACCESS_DENIED, "Access is denied.", "Přístup byl odepřen."},
    {ERROR_INVALID_HANDLE, "The handle is invalid.", "Neplatný popisovač."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command.",
     "K provedení tohoto příkazu není k dispozici dostatek paměti."},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format.",
     "Byl proveden pokus o zavedení programu s nesprávným formátem."},
    {ERROR_INVALID_ACCESS, "The access code is invalid.", "Přístupový kód je neplatný."},
    {ERROR_INVALID_DATA, "The data is invalid.", "Data jsou neplatná."},
    {ERROR_OUTOFMEMORY, "Not enough storage is available to complete this operation.",
     "K dokončení této operace není k dispozici dostatek paměti."},
    {ERROR_INVALID_DRIVE, "The system cannot find the drive specified.", "Systém nemůže nalézt uvedenou jednotku."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive.",
     "Systém nemůže přesunout soubor na jinou diskovou jednotku."},
    {ERROR_NO_MORE_FILES, "There are no more files.", "Nejsou k dispozici žádné další soubory."},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device.", "Systém nemůže zapisovat na uvedené zařízení."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device.", "Systém nemůže číst z uvedeného zařízení."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.", "Zařízení připojené k systému nepracuje."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.",
     "Proces nemá přístup k souboru, neboť jej právě využívá jiný proces."},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the file.",
     "Proces nemá přístup k souboru, neboť jiný proces uzamkl část souboru."},
    {ERROR_HANDLE_EOF, "Reached the end of the file.", "Byl dosažen konec souboru."},
    {ERROR_HANDLE_DISK_FULL, "The disk is full.", "Disk je plný."},
    {ERROR_NOT_SUPPORTED, "The request is not supported.", "Požadavek není podporován."},
    {ERROR_BAD_NETPATH, "The network path was not found.", "Síťová cesta nebyla nalezena."},
    {ERROR_FILE_EXISTS, "The file exists.", "Soubor existuje."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.", "Parametr není správný."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended.", "Kanál byl ukončen."},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified.",
     "Systém nemůže otevřít uvedené zařízení nebo soubor."},
    {ERROR_DISK_FULL, "There is not enough space on the disk.", "Na disku není dost místa."},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system.",
     "Tato funkce není v tomto systému podporována."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.",
     "Datová oblast předaná systémovému volání je příliš malá."},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.",
     "Syntaxe názvu souboru, adresáře nebo jmenovky svazku je nesprávná."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found.", "Uvedený modul nebyl nalezen."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found.", "Uvedená procedura nebyla nalezena."},
    {ERROR_NEGATIVE_SEEK, "An attempt was made to move the file pointer before the beginning of the file.",
     "Byl proveden pokus o přesun ukazatele souboru před začátek souboru."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty.", "Adresář není prázdný."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid.", "Uvedená cesta je neplatná."},
    {ERROR_BUSY, "The requested resource is in use.", "Požadovaný prostředek je používán."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.",
     "Nelze vytvořit soubor, který již existuje."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered.",
     "Systém nemohl najít zadanou možnost prostředí."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.", "Název souboru nebo přípona je příliš dlouhá."},
    {ERROR_MORE_DATA, "More data is available.", "Je k dispozici více dat."},
    {ERROR_WAIT_TIMEOUT, "The wait operation timed out.", "Vypršel časový limit operace čekání."},
    {ERROR_NO_MORE_ITEMS, "No more data is available.", "Žádná další data nejsou k dispozici."},
    {ERROR_DIRECTORY, "The directory name is invalid.", "Název adresáře je neplatný."},
    {ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit or an application request.",
     "Vstupně-výstupní operace byla přerušena z důvodu ukončení podprocesu nebo na žádost aplikace."},
    {ERROR_NOACCESS, "Invalid access to memory location.", "Neplatný přístup k umístění v paměti."},
    {ERROR_BADDB, "The configuration registry database is corrupt.", "Databáze registru konfigurace je poškozena."},
    {ERROR_BADKEY, "The configuration registry key is invalid.", "Klíč registru konfigurace je neplatný."},
    {ERROR_KEY_DELETED, "Illegal operation attempted on a registry key that has been marked for deletion.",
     "Byl proveden pokus o neplatnou operaci s klíčem registru, který byl označen k odstranění."},
    {ERROR_SERVICE_REQUEST_TIMEOUT, "The service did not respond to the start or control request in a timely fashion.",
     "Služba neodpověděla včas na požadavek spuštění nebo řízení."},
    {ERROR_SERVICE_ALREADY_RUNNING, "An instance of the service is already running.", "Instance služby je již spuštěna."},
    {ERROR_SERVICE_DOES_NOT_EXIST, "The specified service does not exist as an installed service.",
     "Uvedená služba neexistuje jako nainstalovaná služba."},
    {ERROR_SERVICE_NOT_ACTIVE, "The service has not been started.", "Služba nebyla spuštěna."},
    {ERROR_SERVICE_EXISTS, "The specified service already exists.", "Uvedená služba již existuje."},
    {ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page.",
     "Pro znak Unicode neexistuje v cílové vícebajtové znakové stránce žádné mapování."},
    {ERROR_PRIVILEGE_NOT_HELD, "A required privilege is not held by the client.", "Klient nevlastní požadované oprávnění."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired.",
     "Operace byla vrácena, protože vypršel časový limit."},
    {WSAEACCES, "An attempt was made to access a socket in a way forbidden by its access permissions.",
     "Byl proveden pokus o přístup k soketu způsobem zakázaným jeho přístupovými oprávněními."},
    {WSAEADDRINUSE, "Only one usage of each socket address (protocol/network address/port) is normally permitted.",
     "Každá adresa soketu (protokol/síťová adresa/port) může být obvykle použita pouze jednou."},
    {WSAEADDRNOTAVAIL, "The requested address is not valid in its context.",
     "Požadovaná adresa není v tomto kontextu platná."},
    {WSAENETUNREACH, "A socket operation was attempted to an unreachable network.",
     "Byl proveden pokus o operaci soketu v nedosažitelné síti."},
    {WSAECONNABORTED, "An established connection was aborted by the software in your host machine.",
     "Navázané připojení bylo ukončeno softwarem hostitelského počítače."},
    {WSAENOTCONN,
     "A request to send or receive data was disallowed because the socket is not connected and (when sending on a "
     "datagram socket using a sendto call) no address was supplied.",
     "Žádost o odeslání nebo přijetí dat byla zakázána, protože soket není připojen a (při odesílání na soket "
     "datagramu pomocí volání sendto) nebyla zadána žádná adresa."},
    {WSAECONNRESET, "An existing connection was forcibly closed by the remote host.",
     "Vzdálený hostitel nuceně ukončil existující připojení."},
    {WSAETIMEDOUT, "A connection attempt failed because the connected party did not properly respond after a period of time.",
     "Pokus o připojení selhal, protože připojená strana v průběhu určité doby správně neodpověděla."},
    {WSAECONNREFUSED, "No connection could be made because the target machine actively refused it.",
     "Nelze navázat připojení, protože cílový počítač je aktivně odmítl."},
    {WSAEHOSTUNREACH, "A socket operation was attempted to an unreachable host.",
     "Byl proveden pokus o operaci soketu s nedostupným hostitelem."},
    {WSAHOST_NOT_FOUND, "No such host is known.", "Takový hostitel není znám."},
};

// Returns a pointer into the constant table, which nobody frees, or null when the code has no
// text.
const MessageText* FindMessage(DWORD code) {
  for (const auto& m : kMessages)
    if (m.code == code) return &m;
  return nullptr;
}

// Shared body of the A and W forms; C is char (CP1250) or WCHAR.
template <class C>
DWORD FormatSystemMessage(DWORD flags, DWORD id, DWORD lang, C* buffer, DWORD size,
                          std::basic_string<C> (*convert)(std::string_view)) {
  // Only system messages are served; a request for a string or module source is refused even when
  // it is combined with the system flag.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) ||
      !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const MessageText* m = FindMessage(id);
  if (!m) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  // PRIMARYLANGID drops the sublanguage, so 0x0409 and 0x0809 both choose English. Any other
  // language, including 0, gets the Czech text.
  std::basic_string<C> text = convert(PRIMARYLANGID(lang) == LANG_ENGLISH ? m->english : m->czech);
  // Any width bit suppresses the line end; no wrapping to a width is done. Without one, "Access is
  // denied." with 17 characters becomes 19.
  if ((flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == 0) {
    text += C('\r');
    text += C('\n');
  }
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // In this mode size is a minimum in characters, not a limit, so a size of 0 still gets room
    // for the text and its terminator.
    std::size_t n = std::max<std::size_t>(text.size() + 1, size);
    auto* block = static_cast<C*>(LocalAlloc(LMEM_ZEROINIT, n * sizeof(C)));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    // The block passes to the caller, who releases it with LocalFree. In this mode buffer is
    // really the address of a pointer, hence the cast that stores it.
    std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(C));
    *reinterpret_cast<C**>(buffer) = block;
    return DWORD(text.size());
  }
  // The terminator must fit as well: a text of 19 characters needs a size of 20. Unlike Deliver,
  // this writes nothing when the buffer is too small.
  if (text.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(C));
  // The count leaves out the terminator, although it was copied.
  return DWORD(text.size());
}

}  // namespace

// The source and argument parameters are ignored, since the texts come from the table and contain
// no inserts. Sizes and the result count bytes of page 1250.
DWORD FormatMessageA(DWORD flags, const void*, DWORD id, DWORD lang, char* buffer, DWORD size, va_list*) {
  return FormatSystemMessage<char>(flags, id, lang, buffer, size, &Utf8ToCp1250);
}

// Differs from the A form only in the converter, so sizes and the result count UTF-16 units.
DWORD FormatMessageW(DWORD flags, const void*, DWORD id, DWORD lang, WCHAR* buffer, DWORD size, va_list*) {
  return FormatSystemMessage<WCHAR>(flags, id, lang, buffer, size, &Utf8ToUtf16);
}

}  // namespace w32
