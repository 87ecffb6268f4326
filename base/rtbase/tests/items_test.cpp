// Items of separated lists: narrow and wide forms give the same items.
#include "rtbase/items.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rtbase/sets.h"

namespace {

std::u16string WideOf(const std::string& s) {
  std::u16string w;
  for (unsigned char c : s) w += char16_t(c);
  return w;
}

TEST(Items, ByStringAndBySet) {
  struct Case {
    std::string src, seps;
    qk::DWORD index;
    std::string want;
  } cases[] = {
      {"a,,b", ",", 1, "b"},        {"a,,b", ",", 2, ""},        {"  x y", " ", 0, "x"},
      {"  x y", " ", 1, "y"},       {",,,", ",", 0, ""},          {"", ",", 0, ""},
      {"k=v;w", "=;", 2, "w"},      {"one", ",", 0, "one"},       {"a b\tc", " \t", 2, "c"},
  };
  for (const auto& c : cases) {
    std::vector<char> d(10, '#');
    rtbase::StrItem(9, d.data(), qk::DWORD(c.src.size()), c.src.c_str(), qk::DWORD(c.seps.size()), c.seps.c_str(),
                    c.index);
    EXPECT_STREQ(d.data(), c.want.c_str()) << c.src << "#" << c.index;

    std::array<std::uint8_t, 32> set{};
    for (unsigned char ch : c.seps) BitsIncl(set.data(), ch, 32);
    std::vector<char> d2(10, '#');
    rtbase::StrItemInSet(9, d2.data(), qk::DWORD(c.src.size()), c.src.c_str(), set.data(), c.index);
    EXPECT_STREQ(d2.data(), c.want.c_str());

    const std::u16string ws = WideOf(c.src), wsep = WideOf(c.seps);
    std::vector<char16_t> wd(10, u'#');
    rtbase::StrItemW(9, wd.data(), qk::DWORD(ws.size()), ws.c_str(), qk::DWORD(wsep.size()), wsep.c_str(), c.index);
    EXPECT_EQ(std::u16string(wd.data()), WideOf(c.want));
    std::vector<char16_t> wd2(10, u'#');
    rtbase::StrItemInSetW(9, wd2.data(), qk::DWORD(ws.size()), ws.c_str(), set.data(), c.index);  // first 16 bytes
    EXPECT_EQ(std::u16string(wd2.data()), WideOf(c.want));
  }
}

TEST(Items, CutAtCapacityAndWideSeparatorsAbove127) {
  char d[3];
  rtbase::StrItem(2, d, 11, "abcdef,ghi", 1, ",", 0);
  EXPECT_EQ(std::string(d, 3), "abc");  // full, no terminator

  // A wide separator of code 300 is part of the items.
  const std::u16string src = u"aĬb,c", sep = u"Ĭ,";
  std::vector<char16_t> w(8, u'#');
  rtbase::StrItemW(7, w.data(), qk::DWORD(src.size()), src.c_str(), qk::DWORD(sep.size()), sep.c_str(), 0);
  EXPECT_EQ(std::u16string(w.data()), u"aĬb");
  // Narrow separators above 127 do count.
  char n[8];
  rtbase::StrItem(7, n, 5, "a\xE8" "b,c", 1, "\xE8", 1);
  EXPECT_STREQ(n, "b,c");
}

}  // namespace
