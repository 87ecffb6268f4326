// Identifier search, replacement texts and the merging of replacements
// into evaluated HTML pages.
#include "vi_websrv/pages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qk_net/value.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/convert.h"
#include "w32/codepage.h"

namespace vi_websrv {

namespace {

// Finds identifiers in a page's raw bytes, turns evaluated values into text and splices
// replacements into a copy of the page. The page's first two bytes decide between 8-bit and UTF-16
// handling in the search, the lengths and the text conversion. FindIdentifier gives byte offsets
// into the unchanged page, the form in which BuildPage takes them.
inline constexpr std::uint8_t kBom0 = 0xFF;
inline constexpr std::uint8_t kBom1 = 0xFE;

std::string Cut(std::string text) {
  if (text.size() > kReplacementHigh) text.resize(kReplacementHigh);
  return text;
}

}  // namespace

// Only the low-byte-first mark counts; a page that starts with FE FF is handled as 8-bit text.
bool IsUtf16Page(const std::vector<std::uint8_t>& page) {
  return page.size() >= 2 && page[0] == kBom0 && page[1] == kBom1;
}

// Matches may overlap: "aa" in "aaa" gives 0 and 1. The offsets come out ascending, which the
// merge in BuildPage relies on.
std::vector<DWORD> FindIdentifier(const std::vector<std::uint8_t>& page, std::string_view id) {
  std::vector<DWORD> positions;
  if (id.empty()) return positions;
  const bool wide = IsUtf16Page(page);
  const std::string needle = PageText(page, id);
  const std::size_t step = wide ? 2 : 1;
  if (needle.size() > page.size()) return positions;
  // 16-bit units of a UTF-16 page start at even offsets.
  for (std::size_t at = 0; at + needle.size() <= page.size(); at += step)
    if (std::memcmp(page.data() + at, needle.data(), needle.size()) == 0) positions.push_back(DWORD(at));
  return positions;
}

// Counts on each CP1250 byte becoming one 16-bit unit, so 5 characters take 10 bytes.
DWORD IdentifierBytes(const std::vector<std::uint8_t>& page, DWORD idLength) {
  return IsUtf16Page(page) ? idLength * 2 : idLength;
}

std::string PageText(const std::vector<std::uint8_t>& page, std::string_view text) {
  if (!IsUtf16Page(page)) return std::string(text);
  const std::u16string wide = w32::Cp1250ToUtf16(text);
  std::string bytes;
  bytes.reserve(wide.size() * 2);
  for (char16_t c : wide) {
    // Low byte first, to agree with the mark: U+0160 is stored as 60 01.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// Returns false for a value of another type and leaves text as it was. For a real, a mask takes
// precedence over the strings.
bool ExpressionText(const qk_def::TValue& value, const std::vector<std::string>& strings, const std::string& mask,
                    std::string& text) {
  switch (value.Type) {
    case qk_def::vtBoolean:
      // strings[0] stands for false and strings[1] for true; with a single string, true still
      // gives kTrueText.
      if (value.Boolean != 0)
        text = strings.size() >= 2 ? strings[1] : kTrueText;
      else
        text = !strings.empty() ? strings[0] : kFalseText;
      break;
    case qk_def::vtLongReal: {
      char buffer[kReplacementHigh + 1] = {};
      if (!mask.empty()) {
        qk_tool::RealToMaskString(kReplacementHigh, buffer, DWORD(mask.size() - 1), mask.c_str(), value.LongReal);
        text = buffer;
      } else if (!strings.empty()) {
        // The value truncated to an index, at least 0, at most the last.
        const double x = value.LongReal;
        std::size_t index = 0;
        // The bound is tested before the cast, since converting a double too large for size_t is
        // undefined. With 3 strings, 1.9 gives 1, 7 gives 2, and -4 or NaN gives 0.
        if (x >= double(strings.size() - 1))
          index = strings.size() - 1;
        else if (x > 0)
          index = static_cast<std::size_t>(std::trunc(x));
        text = strings[index];
      } else {
        bool ok = true;
        rtbase::LngRealToStr(kRealDigits, false, value.LongReal, kReplacementHigh, buffer, ok);
        text = buffer;
      }
      break;
    }
    case qk_def::vtString: {
      const char* chars = nullptr;
      DWORD length = 0;
      qk_def::GetValueStringAdrLen(value, chars, length);
      text.assign(chars != nullptr ? chars : "", chars != nullptr ? length : 0);
      break;
    }
    default:
      return false;
  }
  text = Cut(std::move(text));
  return true;
}

std::vector<std::uint8_t> BuildPage(const std::vector<std::uint8_t>& page, const std::vector<TOccurrence>& occurrences,
                                    bool utf16) {
  std::size_t grown = page.size();
  for (const TOccurrence& o : occurrences) {
    const std::size_t id = utf16 ? o.IdLength * 2u : o.IdLength;
    // Shrinking replacements are not subtracted, so this is an upper bound: 100 bytes with three
    // 4-byte identifiers replaced by 10 bytes each reserve 118.
    if (o.Replacement.size() > id) grown += o.Positions.size() * (o.Replacement.size() - id);
  }
  std::vector<std::uint8_t> out;
  out.reserve(grown);
  std::vector<std::size_t> next(occurrences.size(), 0);
  std::size_t source = 0;
  for (;;) {
    // The occurrence whose next position is the smallest; the earlier of
    // the list on equal positions.
    std::size_t best = occurrences.size();
    for (std::size_t i = 0; i < occurrences.size(); ++i) {
      if (next[i] >= occurrences[i].Positions.size()) continue;
      if (best == occurrences.size() || occurrences[i].Positions[next[i]] < occurrences[best].Positions[next[best]])
        best = i;
    }
    if (best == occurrences.size()) break;
    const TOccurrence& o = occurrences[best];
    const std::size_t at = o.Positions[next[best]++];
    const std::size_t id = utf16 ? o.IdLength * 2u : o.IdLength;
    // Drops a match that begins inside the one just replaced or runs past the page: after 3 bytes
    // at 5, source is 8 and a match at 6 is skipped. Its position is already consumed, so the loop
    // still ends.
    if (at < source || at + id > page.size()) continue;
    out.insert(out.end(), page.begin() + std::ptrdiff_t(source), page.begin() + std::ptrdiff_t(at));
    // Inserted byte for byte, so the replacement must already be in the page's encoding.
    out.insert(out.end(), o.Replacement.begin(), o.Replacement.end());
    source = at + id;
  }
  out.insert(out.end(), page.begin() + std::ptrdiff_t(source), page.end());
  return out;
}

}  // namespace vi_websrv
