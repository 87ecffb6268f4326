// The byte search against a plain reference search, over the cases worth
// naming and over random buffers, each in a block of its own size so that
// a read outside it is caught; and the case-blind look-up of the combo.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dlg_test.h"
#include "dv_grid/dlg_bytes.h"

namespace dlg_bytes_tests {

using sw_dlg::kNotFound;

// The first index where the pattern starts, the plain way.
std::uint32_t ReferencePos(const std::string& b, const std::string& p) {
  if (p.empty() || b.size() < p.size()) return kNotFound;
  for (std::size_t i = 0; i + p.size() <= b.size(); ++i)
    if (b.compare(i, p.size(), p) == 0) return static_cast<std::uint32_t>(i);
  return kNotFound;
}

// The index of the last byte of the last occurrence, the plain way.
std::uint32_t ReferenceRPos(const std::string& b, const std::string& p) {
  if (p.empty() || b.size() < p.size()) return kNotFound;
  for (std::size_t i = b.size() - p.size() + 1; i-- > 0;)
    if (b.compare(i, p.size(), p) == 0) return static_cast<std::uint32_t>(i + p.size() - 1);
  return kNotFound;
}

// A copy of the bytes in a heap block of exactly their size.
std::unique_ptr<std::uint8_t[]> Exact(const std::string& s) {
  std::unique_ptr<std::uint8_t[]> p(new std::uint8_t[s.size() ? s.size() : 1]);
  if (!s.empty()) std::memcpy(p.get(), s.data(), s.size());
  return p;
}

struct TSearch {
  std::uint32_t forward, backward;
};

TSearch Search(const std::string& buffer, const std::string& pattern) {
  auto b = Exact(buffer);
  auto p = Exact(pattern);
  const auto n = static_cast<std::uint32_t>(buffer.size()), m = static_cast<std::uint32_t>(pattern.size());
  const std::uint32_t f = sw_dlg::BufPos(b.get(), n, p.get(), m);
  // The backward search takes pointers to the last bytes; an empty area
  // or pattern is given its block's start, which it must not read.
  const std::uint32_t r = sw_dlg::BufRPos(n ? b.get() + n - 1 : b.get(), n, m ? p.get() + m - 1 : p.get(), m);
  return {f, r};
}

TEST(ByteSearch, NamedCases) {
  struct TCase {
    std::string buffer, pattern;
    std::uint32_t forward, backward;
  };
  const std::vector<TCase> cases = {
      {"xxab", "ab", 2, 3},
      {"xa", "ab", kNotFound, kNotFound},
      {"", "a", kNotFound, kNotFound},
      {"abab", "ab", 0, 3},
      {"abc", "", kNotFound, kNotFound},
      {"aaa", "aa", 0, 2},
      {"ab", "ab", 0, 1},
      {"a", "ab", kNotFound, kNotFound},
      {std::string("a\0b\0", 4), std::string("\0", 1), 1, 3},
  };
  for (const TCase& c : cases) {
    const TSearch s = Search(c.buffer, c.pattern);
    EXPECT_EQ(c.forward, s.forward) << c.buffer << "/" << c.pattern;
    EXPECT_EQ(c.backward, s.backward) << c.buffer << "/" << c.pattern;
  }
}

TEST(ByteSearch, TheNextFormsStartWhereTheyAreTold) {
  const std::string b = "abcabcab";
  auto buf = Exact(b);
  EXPECT_EQ(3u, sw_dlg::BufNextPos(buf.get(), 1, 8, "abc", 3));
  EXPECT_EQ(3u, sw_dlg::BufNextPos(buf.get(), 3, 8, "abc", 3));
  EXPECT_EQ(kNotFound, sw_dlg::BufNextPos(buf.get(), 4, 8, "abc", 3));
  EXPECT_EQ(kNotFound, sw_dlg::BufNextPos(buf.get(), 8, 8, "a", 1));  // start at the length
  const char* pattern = "bc";
  // Ends at or before index 4 (the second b): the first "bc" ends at 2.
  EXPECT_EQ(2u, sw_dlg::BufNextRPos(buf.get() + 4, 4, 8, pattern + 1, 2));
  EXPECT_EQ(5u, sw_dlg::BufNextRPos(buf.get() + 5, 5, 8, pattern + 1, 2));
  EXPECT_EQ(kNotFound, sw_dlg::BufNextRPos(buf.get() + 1, 1, 8, pattern + 1, 2));
  EXPECT_EQ(kNotFound, sw_dlg::BufNextRPos(buf.get(), 8, 8, pattern + 1, 2));
}

TEST(ByteSearch, AgreesWithThePlainSearchOnRandomBuffers) {
  std::mt19937 rng(20261230);
  for (int i = 0; i < 4000; ++i) {
    // A small alphabet makes partial matches frequent.
    const int alphabet = 1 + static_cast<int>(rng() % 3);
    auto text = [&](std::size_t n) {
      std::string s(n, '\0');
      for (char& c : s) c = static_cast<char>('a' + static_cast<int>(rng() % static_cast<unsigned>(alphabet)));
      return s;
    };
    const std::string buffer = text(rng() % 24), pattern = text(rng() % 5);
    const TSearch s = Search(buffer, pattern);
    ASSERT_EQ(ReferencePos(buffer, pattern), s.forward) << buffer << "/" << pattern;
    ASSERT_EQ(ReferenceRPos(buffer, pattern), s.backward) << buffer << "/" << pattern;
  }
}

using dlgtest::DialogTest;

TEST_F(DialogTest, TheComboLooksTextsUpWithoutLetterCase) {
  sw_dlg::CNewComboBox combo;
  combo.Init(sw_dlg::Scaled(0, 0, 120, 0));
  EXPECT_EQ(0u, combo.FindString(80, "arial"));
  combo.AddString("Courier");
  combo.AddString("ARIAL");
  EXPECT_EQ(2u, combo.FindString(80, "arial"));
  EXPECT_EQ(1u, combo.FindString(80, "COURIER"));
  EXPECT_EQ(0u, combo.FindString(80, "Times"));
  // An entry without a text is counted but never matches, not even an
  // empty text; a text past 80 characters is compared on its first 80.
  combo.AddString("");
  combo.AddString(std::string(90, 'x').c_str());
  EXPECT_EQ(0u, combo.FindString(80, ""));
  EXPECT_EQ(4u, combo.FindString(100, std::string(85, 'X').c_str()));
  combo.Done();
}

}  // namespace dlg_bytes_tests
