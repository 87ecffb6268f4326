// Access lists read from source and from plain text, merged, evaluated
// against user levels and written back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/acl.h"
#include "test_compiler.h"

namespace {

using qk::DWORD;
using qk_comp::TACL;
using TRanges = std::vector<std::pair<DWORD, DWORD>>;

// Reduces a list to its bounds so that a whole list can be compared at once. With a count of 0 the
// pointer is not touched, so null is fine.
TRanges Ranges(const TACL* acl, DWORD count) {
  TRanges out;
  for (DWORD i = 0; i < count; ++i) out.emplace_back(acl[i].From, acl[i].To);
  return out;
}

// Outside a running build the list stays as written: neighbours such as 1..4 and 5..9 are not
// joined, and the reversed 7..2 is kept. Writing back uses the stored expressions, so "2 * 3"
// returns as text and not as 6, while the blanks around the dots and brackets are put into one
// form.
TEST(AccessList, FromSourceWithExpressionsAndBack) {
  const struct {
    const char* source;
    TRanges ranges;
    const char* written;
  } cases[] = {
      {"[ 3 ]", {{3, 3}}, "[ 3 ]"},
      {"[1..4, 5..9, 12]", {{1, 4}, {5, 9}, {12, 12}}, "[ 1..4, 5..9, 12 ]"},
      {"[ 2 * 3 .. 10 - 1 ]", {{6, 9}}, "[ 2 * 3..10 - 1 ]"},
      {"[ 7..2 ]", {{7, 2}}, "[ 7..2 ]"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    // A new compiler for each case, since reading consumes its source.
    qk_test::CTestCompiler c(k.source);
    char err[80] = "";
    TACL* acl = nullptr;
    DWORD count = 0;
    EXPECT_TRUE(qk_comp::ReadACL(79, err, acl, count, c)) << err;
    EXPECT_EQ(Ranges(acl, count), k.ranges);
    for (DWORD i = 0; i < count; ++i) {
      // A single number such as 3 also carries an expression for both bounds.
      EXPECT_NE(acl[i].FromExpression, nullptr);
      EXPECT_NE(acl[i].ToExpression, nullptr);
    }
    char text[128] = "";
    qk_comp::RebuildACL(acl, count, 127, text, c);
    EXPECT_STREQ(text, k.written);
    // Freeing must reset the caller's pointer and count, which the next two lines check.
    qk_comp::FreeACL(acl, count, &c);
    EXPECT_EQ(acl, nullptr);
    EXPECT_EQ(count, 0u);
  }
}

// With kModeRunBuild the ranges are optimised while reading: 1..4 and 5..9 touch and become 1..9,
// the reversed 7..2 disappears, and 5 is absorbed by 1..10. Only numbers remain.
TEST(AccessList, RunningBuildMergesAndKeepsNoExpressions) {
  const struct {
    const char* source;
    TRanges ranges;
  } cases[] = {
      {"[ 1..4, 5..9, 12 ]", {{1, 9}, {12, 12}}},
      {"[ 7..2 ]", {}},
      {"[ 5, 1..10 ]", {{1, 10}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    qk_test::CTestCompiler c(k.source);
    c.Flags |= qk_comp::kModeRunBuild;
    char err[80] = "";
    TACL* acl = nullptr;
    DWORD count = 0;
    EXPECT_TRUE(qk_comp::ReadACL(79, err, acl, count, c)) << err;
    EXPECT_EQ(Ranges(acl, count), k.ranges);
    EXPECT_NE(acl, nullptr);  // an emptied list is still a list
    for (DWORD i = 0; i < count; ++i) EXPECT_EQ(acl[i].FromExpression, nullptr);
    // An emptied list refuses level 5 but still grants level 0. It must not turn into a null list,
    // which grants access to everyone.
    if (count == 0) {
      EXPECT_FALSE(qk_comp::EvaluateAccess(acl, count, 5));
      EXPECT_TRUE(qk_comp::EvaluateAccess(acl, count, 0));
    }
    qk_comp::FreeACL(acl, count, &c);
  }
}

// The allocated column shows how far reading got. Without the opening bracket no list exists yet,
// while a missing closing bracket leaves one behind, which the caller has to free. FreeACL is
// therefore called with a null list as well.
TEST(AccessList, SourceFaults) {
  const struct {
    const char* source;
    bool allocated;
    const char* message;
  } cases[] = {
      {"3 ]", false, "Očekávána ["_cz},
      {"[ 1, 2 ;", true, "Očekávána ]"_cz},
        };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    qk_test::CTestCompiler c(k.source);
    char err[80] = "";
    TACL* acl = nullptr;
    DWORD count = 0;
    EXPECT_FALSE(qk_comp::ReadACL(79, err, acl, count, c));
    EXPECT_EQ(acl != nullptr, k.allocated);
    EXPECT_EQ(std::string(err), k.message);
    qk_comp::FreeACL(acl, count, &c);
  }
}

// The plain text reader knows numbers only and reports what it expected. After a failure the
// entries begun so far remain: "[1..3,,4]" leaves 1..3 and a zero entry for the number that did
// not come, and "[1.3]" leaves 1 as a single level, since the upper bound was not reached.
TEST(AccessList, FromPlainText) {
  const struct {
    const char* text;
    bool ok;
    TRanges ranges;  // what was read, also on failure
    const char* message;
  } cases[] = {
      {"[ 1 .. 3 ,\t7 ]", true, {{1, 3}, {7, 7}}, ""},
      {"[4294967295]", true, {{4294967295u, 4294967295u}}, ""},
      {"[1..3,,4]", false, {{1, 3}, {0, 0}}, "Očekáváno číslo"_cz},
      {"[1.3]", false, {{1, 1}}, "Očekávána .."_cz},
      {"1]", false, {}, "Očekáváno [ "_cz},
      {"[1 2]", false, {{1, 1}}, "Očekáváno , . ] "_cz},
      {"[1..2 3]", false, {{1, 2}}, "Očekáváno , ] "_cz},
      {"[1", false, {{1, 1}}, "Očekáváno , . ] "_cz},
      {"", false, {}, "Očekáváno [ "_cz},
      // A number beyond 32 bits is refused, not wrapped to another level.
      {"[4294967296]", false, {{0, 0}}, "Očekáváno číslo"_cz},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    char err[80] = "";
    TACL* acl = nullptr;
    DWORD count = 0;
    EXPECT_EQ(qk_comp::StringToACL(79, err, acl, count, 63, k.text), k.ok);
    EXPECT_EQ(Ranges(acl, count), k.ranges);
    EXPECT_EQ(std::string(err), k.message);
    // Round trip: the accepted list is written out and read again, and must give the same ranges.
    // It has no expressions, so the writer has to work from the numbers.
    if (k.ok) {
      qk_test::CTestCompiler c;
      char text[64] = "";
      qk_comp::RebuildACL(acl, count, 63, text, c);
      TACL* again = nullptr;
      DWORD n = 0;
      ASSERT_TRUE(qk_comp::StringToACL(79, err, again, n, 63, text)) << text;
      EXPECT_EQ(Ranges(again, n), k.ranges);
      qk_comp::FreeACL(again, n, &c);
    }
    // No compiler is needed here, because a list read from plain text holds no expressions.
    qk_comp::FreeACL(acl, count, nullptr);
  }
}

// Ranges join when they overlap or touch, in either order, but 1..2 and 4..5 stay apart because 3
// is missing. The cases with 0xFFFFFFFF guard against wrapping: one more than the highest level
// would be 0. In the last case the duplicate 0 goes and the later one stays, so the result is not
// sorted.
TEST(AccessList, Merging) {
  const struct {
    TRanges in, out;
  } cases[] = {
      {{{1, 4}, {5, 9}, {12, 12}}, {{1, 9}, {12, 12}}},
      {{{5, 9}, {1, 4}}, {{1, 9}}},
      {{{1, 10}, {3, 4}}, {{1, 10}}},
      {{{3, 4}, {1, 10}}, {{1, 10}}},
      {{{7, 2}, {1, 1}}, {{1, 1}}},
      {{{1, 2}, {4, 5}}, {{1, 2}, {4, 5}}},
      {{{0, 0}, {1, 1}}, {{0, 1}}},
      {{{0xFFFFFFFF, 0xFFFFFFFF}, {0, 0xFFFFFFFE}}, {{0, 0xFFFFFFFF}}},
      {{{0, 0xFFFFFFFE}, {0xFFFFFFFF, 0xFFFFFFFF}}, {{0, 0xFFFFFFFF}}},
      {{{0, 0}, {5, 5}, {0, 0}}, {{5, 5}, {0, 0}}},
  };
  for (const auto& k : cases) {
    std::vector<TACL> acl;
    for (auto [a, b] : k.in) acl.push_back({a, b, nullptr, nullptr});
    DWORD count = DWORD(acl.size());
    // Works in place and lowers count; the vector keeps its size, so only the first count entries
    // are compared.
    qk_comp::OptimizeACL(acl.data(), count);
    EXPECT_EQ(Ranges(acl.data(), count), k.out);
  }
}

// Both bounds belong to a range, and level 0 is granted even though the list does not name it. The
// level for no login is refused by this list, but passes with a null list or with a range over the
// whole DWORD span.
TEST(AccessList, Evaluation) {
  const TACL list[] = {{1, 3, nullptr, nullptr}, {5, 5, nullptr, nullptr}};
  const struct {
    DWORD level;
    bool granted;
  } cases[] = {{0, true}, {1, true}, {3, true}, {4, false}, {5, true}, {6, false},
               {qk_comp::kNoLoginLevel, false}};
  for (const auto& k : cases) {
    EXPECT_EQ(qk_comp::EvaluateAccess(list, 2, k.level), k.granted) << k.level;
    EXPECT_TRUE(qk_comp::EvaluateAccess(nullptr, 0, k.level)) << k.level;
  }
  const TACL everyone[] = {{0, 0xFFFFFFFF, nullptr, nullptr}};
  EXPECT_TRUE(qk_comp::EvaluateAccess(everyone, 1, qk_comp::kNoLoginLevel));
  // Starts with a letter in it, to show that an absent list really writes an empty text.
  char text[16] = "x";
  qk_test::CTestCompiler c;
  qk_comp::RebuildACL(nullptr, 0, 15, text, c);
  EXPECT_STREQ(text, "");
}

}  // namespace
