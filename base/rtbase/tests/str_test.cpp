// Bounded strings: every case with a narrow and a wide form runs on both.
#include "rtbase/str.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using rtbase::DWORD;

namespace {

// An array of highest index n holding text (terminated when there is room);
// the places after the terminator hold '#' so that stray writes show.
template <class C>
struct Bounded {
  std::vector<C> v;
  Bounded(std::string_view text, DWORD n) : v(n + 1, C('#')) {
    for (std::size_t i = 0; i < text.size() && i <= n; ++i) v[i] = C(static_cast<unsigned char>(text[i]));
    if (text.size() <= n) v[text.size()] = 0;
  }
  DWORD n() const { return DWORD(v.size() - 1); }
  C* p() { return v.data(); }
  std::string text() const {
    std::string s;
    for (C c : v) {
      if (c == 0) break;
      s += char(c);
    }
    return s;
  }
  bool terminated() const {
    for (C c : v)
      if (c == 0) return true;
    return false;
  }
};

template <class C>
struct Ops;

template <>
struct Ops<char> {
  static constexpr auto Length = &rtbase::StrLength;
  static constexpr auto Compare = &rtbase::StrCompare;
  static constexpr auto Assign = &rtbase::StrAssign;
  static constexpr auto Concat = &rtbase::StrConcat;
  static constexpr auto Append = &rtbase::StrAppend;
  static constexpr auto Extract = &rtbase::StrExtract;
  static constexpr auto Find = &rtbase::StrFind;
  static constexpr auto FindFrom = &rtbase::StrFindFrom;
  static constexpr auto FindChar = &rtbase::StrFindChar;
  static constexpr auto FindCharFrom = &rtbase::StrFindCharFrom;
  static constexpr auto FindLastChar = &rtbase::StrFindLastChar;
  static constexpr auto TrimLeft = &rtbase::StrTrimLeft;
  static constexpr auto TrimRight = &rtbase::StrTrimRight;
  static constexpr auto Trim = &rtbase::StrTrim;
  static constexpr auto Delete = &rtbase::StrDelete;
  static constexpr auto Prepend = &rtbase::StrPrepend;
};

template <>
struct Ops<char16_t> {
  static constexpr auto Length = &rtbase::StrLengthW;
  static constexpr auto Compare = &rtbase::StrCompareW;
  static constexpr auto Assign = &rtbase::StrAssignW;
  static constexpr auto Concat = &rtbase::StrConcatW;
  static constexpr auto Append = &rtbase::StrAppendW;
  static constexpr auto Extract = &rtbase::StrExtractW;
  static constexpr auto Find = &rtbase::StrFindW;
  static constexpr auto FindFrom = &rtbase::StrFindFromW;
  static constexpr auto FindChar = &rtbase::StrFindCharW;
  static constexpr auto FindCharFrom = &rtbase::StrFindCharFromW;
  static constexpr auto FindLastChar = &rtbase::StrFindLastCharW;
  static constexpr auto TrimLeft = &rtbase::StrTrimLeftW;
  static constexpr auto TrimRight = &rtbase::StrTrimRightW;
  static constexpr auto Trim = &rtbase::StrTrimW;
  static constexpr auto Delete = &rtbase::StrDeleteW;
  static constexpr auto Prepend = &rtbase::StrPrependW;
};

template <class C>
class BoundedStr : public ::testing::Test {};
using CharTypes = ::testing::Types<char, char16_t>;
TYPED_TEST_SUITE(BoundedStr, CharTypes);

// Texts: "!" marks a full array (no terminator) of exactly that text.
struct Text {
  std::string text;
  DWORD n;
};

TYPED_TEST(BoundedStr, LengthAndAssign) {
  using C = TypeParam;
  using O = Ops<C>;
  Bounded<C> full("abc", 2);
  EXPECT_EQ(O::Length(full.n(), full.p()), 3u);
  Bounded<C> empty("", 4);
  EXPECT_EQ(O::Length(empty.n(), empty.p()), 0u);

  struct Case {
    std::string src;
    DWORD srcN, dstN;
    std::string want;
    bool terminated;
  } cases[] = {
      {"abc", 2, 2, "abc", false},           // full into same capacity: full copy
      {"abc", 2, 5, "abc", true},            // into a larger array: terminator added
      {"0123456789", 10, 4, "01234", false}, // cut at the capacity, no terminator
      {"", 0, 3, "", true},
  };
  for (const auto& c : cases) {
    Bounded<C> src(c.src, c.srcN), dst("zzzzzzzz", c.dstN);
    O::Assign(dst.n(), dst.p(), src.n(), src.p());
    EXPECT_EQ(dst.text(), c.want) << c.src << " -> " << c.dstN;
    EXPECT_EQ(dst.terminated(), c.terminated) << c.src << " -> " << c.dstN;
  }

  // Overlapping arrays: assigning a tail of the same array to its start.
  Bounded<C> s("abcdef", 9);
  O::Assign(s.n(), s.p(), s.n() - 2, s.p() + 2);
  EXPECT_EQ(s.text(), "cdef");
}

TYPED_TEST(BoundedStr, Compare) {
  using C = TypeParam;
  struct Case {
    Text a, b;
    int want;
  } cases[] = {
      {{"abc", 5}, {"abd", 5}, -1}, {{"ab", 5}, {"abc", 5}, -1}, {{"abc", 5}, {"ab", 5}, 1},
      {{"B", 5}, {"a", 5}, -1},     {{"abc", 2}, {"abc", 5}, 0}, {{"", 0}, {"", 3}, 0},
      {{"\xE1", 3}, {"z", 3}, 1},  // unsigned codes: 0xE1 above 'z'
  };
  for (const auto& c : cases) {
    Bounded<C> a(c.a.text, c.a.n), b(c.b.text, c.b.n);
    EXPECT_EQ(Ops<C>::Compare(a.n(), a.p(), b.n(), b.p()), c.want) << c.a.text << " vs " << c.b.text;
  }
}

TYPED_TEST(BoundedStr, Concat) {
  using C = TypeParam;
  using O = Ops<C>;
  struct Case {
    Text s1, s2;
    DWORD dstN;
    std::string want;
    bool terminated;
  } cases[] = {
      {{"ab", 5}, {"cd", 5}, 9, "abcd", true},
      {{"ab", 1}, {"cd", 1}, 3, "abcd", false},   // both full, exactly fills dst
      {{"abc", 5}, {"def", 5}, 3, "abcd", false}, // cut at the capacity
      {{"abcdef", 6}, {"x", 2}, 2, "abc", false}, // s1 alone fills dst
      {{"", 0}, {"xy", 2}, 5, "xy", true},
  };
  for (const auto& c : cases) {
    Bounded<C> s1(c.s1.text, c.s1.n), s2(c.s2.text, c.s2.n), dst("", c.dstN);
    O::Concat(dst.n(), dst.p(), s1.n(), s1.p(), s2.n(), s2.p());
    EXPECT_EQ(dst.text(), c.want);
    EXPECT_EQ(dst.terminated(), c.terminated);
  }
  // dst may be the array of s1; Append is the same operation.
  Bounded<C> d("ab", 4), t("cdef", 4);
  O::Concat(d.n(), d.p(), d.n(), d.p(), t.n(), t.p());
  EXPECT_EQ(d.text(), "abcde");
  EXPECT_FALSE(d.terminated());
  Bounded<C> e("ab", 9);
  O::Append(e.n(), e.p(), t.n(), t.p());
  O::Append(e.n(), e.p(), t.n(), t.p());
  EXPECT_EQ(e.text(), "abcdefcdef");
}

TYPED_TEST(BoundedStr, Extract) {
  using C = TypeParam;
  struct Case {
    std::string src;
    DWORD pos, count, dstN;
    std::string want;
    bool terminated;
  } cases[] = {
      {"abcdef", 6, 2, 9, "", true},            // pos at the end
      {"abcdef", 9, 2, 9, "", true},            // pos after the end
      {"abcdef", 2, 0xFFFFFFFF, 9, "cdef", true},
      {"abcdef", 1, 2, 9, "bc", true},
      {"abcdef", 0, 0xFFFFFFFF, 2, "abc", false},  // capacity of dst
      {"abcdef", 4, 0, 9, "", true},
  };
  for (const auto& c : cases) {
    Bounded<C> src(c.src, 9), dst("zz", c.dstN);
    Ops<C>::Extract(dst.n(), dst.p(), src.n(), src.p(), c.pos, c.count);
    EXPECT_EQ(dst.text(), c.want) << c.pos << "," << c.count;
    EXPECT_EQ(dst.terminated(), c.terminated) << c.pos << "," << c.count;
  }
}

TYPED_TEST(BoundedStr, Find) {
  using C = TypeParam;
  using O = Ops<C>;
  struct Case {
    Text s;
    std::string pattern;
    DWORD start;
    int want;
  } cases[] = {
      {{"abc", 5}, "", 0, 0},     {{"", 5}, "", 0, -1},       {{"abc", 5}, "bc", 0, 1},
      {{"abc", 5}, "bcd", 0, -1}, {{"abc", 2}, "c", 0, 2},    // full string: last character
      {{"abc", 2}, "cx", 0, -1},  {{"abcabc", 9}, "bc", 2, 4}, {{"abc", 5}, "a", 3, -1},
      {{"abc", 5}, "", 2, 2},     {{"aab", 5}, "ab", 0, 1},
  };
  for (const auto& c : cases) {
    Bounded<C> s(c.s.text, c.s.n), p(c.pattern, 9);
    if (c.start == 0) {
      EXPECT_EQ(O::Find(s.n(), s.p(), p.n(), p.p()), c.want) << c.s.text << "/" << c.pattern;
    }
    EXPECT_EQ(O::FindFrom(s.n(), s.p(), p.n(), p.p(), c.start), c.want) << c.s.text << "/" << c.pattern;
  }

  Bounded<C> s("abcabc", 9);
  EXPECT_EQ(O::FindChar(s.n(), s.p(), C('c')), 2);
  EXPECT_EQ(O::FindChar(s.n(), s.p(), C(0)), -1);
  EXPECT_EQ(O::FindChar(s.n(), s.p(), C('#')), -1);  // beyond the terminator
  EXPECT_EQ(O::FindCharFrom(s.n(), s.p(), C('a'), 1), 3);
  EXPECT_EQ(O::FindCharFrom(s.n(), s.p(), C('a'), 6), -1);
  EXPECT_EQ(O::FindLastChar(s.n(), s.p(), C('b')), 4);
  EXPECT_EQ(O::FindLastChar(s.n(), s.p(), C('x')), -1);
}

TYPED_TEST(BoundedStr, TrimDeletePrepend) {
  using C = TypeParam;
  using O = Ops<C>;
  struct TrimCase {
    std::string in, left, right, both;
  } trims[] = {
      {" \t a b \t", "a b \t", " \t a b", "a b"},
      {"   ", "", "", ""},
      {"x", "x", "x", "x"},
  };
  for (const auto& c : trims) {
    Bounded<C> l(c.in, 9), r(c.in, 9), b(c.in, 9), full(c.in, DWORD(c.in.size() - 1));
    O::TrimLeft(l.n(), l.p());
    O::TrimRight(r.n(), r.p());
    O::Trim(b.n(), b.p());
    O::Trim(full.n(), full.p());
    EXPECT_EQ(l.text(), c.left);
    EXPECT_EQ(r.text(), c.right);
    EXPECT_EQ(b.text(), c.both);
    EXPECT_EQ(full.text(), c.both);
  }

  struct DelCase {
    std::string in;
    DWORD pos, count;
    std::string want;
  } dels[] = {
      {"abcdef", 1, 2, "adef"}, {"abcdef", 2, 100, "ab"}, {"abcdef", 6, 1, "abcdef"},
      {"abcdef", 2, 0, "abcdef"}, {"abcdef", 0, 6, ""}, {"abcdef", 1, 0xFFFFFFFF, "a"},
  };
  for (const auto& c : dels) {
    Bounded<C> s(c.in, 9);
    O::Delete(s.n(), s.p(), c.pos, c.count);
    EXPECT_EQ(s.text(), c.want) << c.pos << "," << c.count;
  }
  Bounded<C> fullDel("abcd", 3);
  O::Delete(fullDel.n(), fullDel.p(), 1, 1);
  EXPECT_EQ(fullDel.text(), "acd");
  EXPECT_TRUE(fullDel.terminated());

  struct PreCase {
    Text s;
    std::string prefix;
    std::string want;
    bool terminated;
  } pres[] = {
      {{"cd", 9}, "ab", "abcd", true},
      {{"cdef", 3}, "ab", "abcd", false},   // full: characters pushed past the capacity are lost
      {{"cd", 3}, "ab", "abcd", false},     // terminator pushed out
      {{"cd", 2}, "abcdef", "abc", false},  // prefix alone longer than N
      {{"cd", 5}, "", "cd", true},
  };
  for (const auto& c : pres) {
    Bounded<C> s(c.s.text, c.s.n), p(c.prefix, 9);
    O::Prepend(s.n(), s.p(), p.n(), p.p());
    EXPECT_EQ(s.text(), c.want) << c.s.text << "+" << c.prefix;
    EXPECT_EQ(s.terminated(), c.terminated) << c.s.text << "+" << c.prefix;
  }
}

// ---- narrow-only operations

TEST(BoundedStrNarrow, InsertAndReplace) {
  struct Case {
    Text s;
    std::string sub;
    DWORD pos;
    std::string want;
    bool terminated;
  } cases[] = {
      {{"abef", 9}, "cd", 2, "abcdef", true},
      {{"ab", 9}, "cd", 50, "abcd", true},      // beyond the end: at the end
      {{"abcd", 3}, "XY", 1, "aXYb", false},    // full string stays full
      {{"abc", 4}, "XY", 3, "abcXY", false},    // terminator lost
      {{"abc", 4}, "XYZW", 2, "abXYZ", false},  // inserted text cut at the capacity
  };
  for (const auto& c : cases) {
    Bounded<char> s(c.s.text, c.s.n), sub(c.sub, 9);
    rtbase::StrInsert(s.n(), s.p(), sub.n(), sub.p(), c.pos);
    EXPECT_EQ(s.text(), c.want) << c.s.text << "@" << c.pos;
    EXPECT_EQ(s.terminated(), c.terminated) << c.s.text << "@" << c.pos;
  }

  struct Rep {
    std::string in, pat, rep, want;
    DWORD n;
  } reps[] = {
      {"a.b.c", ".", "--", "a--b.c", 9},
      {"abc", "x", "y", "abc", 9},
      {"hello world", "world", "everyone", "hello everyo", 11},  // cut at the capacity
      {"abcdef", "cd", "", "abef", 9},
  };
  for (const auto& c : reps) {
    Bounded<char> s(c.in, c.n), p(c.pat, 9), r(c.rep, 9);
    rtbase::StrReplace(s.n(), s.p(), p.n(), p.p(), r.n(), r.p());
    EXPECT_EQ(s.text(), c.want) << c.in;
  }
}

TEST(BoundedStrNarrow, Padding) {
  struct Case {
    std::string in;
    DWORD n, width;
    char ch;
    std::string left, right;
  } cases[] = {
      {"7", 9, 3, '0', "007", "700"},
      {"7", 2, 3, '0', "07", "70"},  // stops at the highest index
      {"abc", 2, 5, '*', "abc", "abc"},
      {"7", 9, 3, 0, "7", "7"},
      {"", 9, 2, '-', "--", "--"},
  };
  for (const auto& c : cases) {
    Bounded<char> l(c.in, c.n), r(c.in, c.n);
    rtbase::StrPadLeft(l.n(), l.p(), c.width, c.ch);
    rtbase::StrPadRight(r.n(), r.p(), c.width, c.ch);
    EXPECT_EQ(l.text(), c.left);
    EXPECT_EQ(r.text(), c.right);
    if (c.in.size() < c.n) {
      EXPECT_TRUE(l.terminated() && r.terminated());
    }
  }
}

TEST(BoundedStrNarrow, CountEqualAndCopies) {
  Bounded<char> s("a,b,,c", 9), t("a,b,,c", 5);
  EXPECT_EQ(rtbase::StrCountChar(s.n(), s.p(), ','), 3u);
  EXPECT_TRUE(rtbase::StrEqual(s.n(), s.p(), t.n(), t.p()));

  // StrAssignTerminated: (src, dst) order.
  Bounded<char> full("abc", 2), d4("", 3), d3("", 2);
  EXPECT_TRUE(rtbase::StrAssignTerminated(full.n(), full.p(), d4.n(), d4.p()));
  EXPECT_EQ(d4.text(), "abc");
  EXPECT_TRUE(d4.terminated());
  EXPECT_FALSE(rtbase::StrAssignTerminated(full.n(), full.p(), d3.n(), d3.p()));
  EXPECT_EQ(d3.text(), "abc");
  EXPECT_FALSE(d3.terminated());

  Bounded<char> five("abcde", 9);
  std::vector<qk::BYTE> c5(6, 0xEE), c6(7, 0xEE);
  EXPECT_FALSE(rtbase::StrToCounted(five.n(), five.p(), 5, c5.data()));
  EXPECT_EQ(c5[0], 0);
  EXPECT_TRUE(rtbase::StrToCounted(five.n(), five.p(), 6, c6.data()));
  EXPECT_EQ(c6[0], 5);
  EXPECT_EQ(std::string(c6.begin() + 1, c6.begin() + 6), "abcde");
}

// StrCopyCut: the copy always ends with a terminator inside the buffer,
// a cut is reported, and a source is never read past srcSize.
TEST(BoundedStrNarrow, CopyCutAlwaysTerminates) {
  struct TCase {
    const char* Src;
    std::size_t SrcSize, DstSize;
    bool Whole;
    std::string Text;
  } cases[] = {
      {"abc", SIZE_MAX, 8, true, "abc"},
      {"abc", SIZE_MAX, 4, true, "abc"},
      {"abcd", SIZE_MAX, 4, false, "abc"},
      {"abcdef", 2, 8, true, "ab"},  // a full array of two characters
      {"", SIZE_MAX, 1, true, ""},
      {"x", SIZE_MAX, 1, false, ""},
      {nullptr, SIZE_MAX, 3, true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Src ? c.Src : "(null)");
    std::vector<char> dst(c.DstSize + 2, '#');
    EXPECT_EQ(rtbase::StrCopyCut(dst.data(), c.DstSize, c.Src, c.SrcSize), c.Whole);
    EXPECT_EQ(std::string(dst.data()), c.Text);
    EXPECT_EQ(dst[c.Text.size()], 0);
    EXPECT_EQ(dst[c.DstSize], '#');  // nothing written past the buffer
  }
  char none[1] = {'#'};
  EXPECT_FALSE(rtbase::StrCopyCut(none, 0, "a"));
  EXPECT_TRUE(rtbase::StrCopyCut(none, 0, ""));
  EXPECT_EQ(none[0], '#');
  // The array form takes the buffer's size.
  char name[5];
  EXPECT_FALSE(rtbase::StrCopyCut(name, "pump-station"));
  EXPECT_STREQ(name, "pump");
  // Appending: after the text there, cut the same way; a buffer without a
  // terminator is cut first.
  char caption[8] = "Hladina";
  EXPECT_TRUE(rtbase::StrAppendCut(caption, ""));
  EXPECT_FALSE(rtbase::StrAppendCut(caption, " [m]"));
  EXPECT_STREQ(caption, "Hladina");
  char units[9] = "tank", cut[8] = "tank";
  EXPECT_TRUE(rtbase::StrAppendCut(units, " [m]"));
  EXPECT_STREQ(units, "tank [m]");
  EXPECT_FALSE(rtbase::StrAppendCut(cut, " [m]"));
  EXPECT_STREQ(cut, "tank [m");
  char full[4] = {'a', 'b', 'c', 'd'};
  EXPECT_FALSE(rtbase::StrAppendCut(full, ""));
  EXPECT_STREQ(full, "abc");
}

}  // namespace
