// The expression table over the compiler: expressions compiled from text,
// shared and counted, cached, checked and carried through the stream
// forms of expression references.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "qk_proc/tests/procedure_fixture.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvso/stream_format.h"
#include "vi_cnvso/stream_text.h"
#include "views/vstream.h"

namespace {

using qk::DWORD;
using vi_cnvse::TExprEntry;

// A draw instrument's stand-in: evaluation through the instrument base.
std::string ValueText(const qk_def::TValue& v) {
  char buf[256] = "";
  // The capacity argument is the highest usable index, 255, so the last byte of the buffer stays
  // free for the terminator.
  qk_expr::ValueToString(v, sizeof buf - 1, buf);
  return buf;
}

// Carries the name "drawing", which the parse error test later finds in the compiler's error
// entry.
class CDrawStandIn : public qk_vinst::CInstrument {
 public:
  CDrawStandIn() { rtbase::StrAssign(63, Name.Text, 63, "drawing"); }
};

// Members are destroyed in reverse order of declaration, so the table goes before the instrument
// and the compiler it works with. Keep the table declared after both.
class ExpressionTableTest : public ::testing::Test {
 protected:
  qk_proc_test::CProcCompiler compiler;
  CDrawStandIn instrument;
  vi_cnvse::CDrawExpressions table;
  qk_proc_test::CTestData* x = nullptr;
  // Changes only the variable. The table is not told, so a value it has already cached stays until
  // InvalidateAll.
  void Set(double v) { qk_def::SetValueLongReal(&x->At(0), v); }

  void SetUp() override {
    vi_cnvse::Init_();
    instrument.PCompiler = &compiler;
    table.SetInstrument(&instrument);
    x = compiler.AddReal("x", 1.5);
  }
  // Tests may end with entries still held. They are dropped here, while the compiler and the
  // instrument still exist.
  void TearDown() override { table.Clear(); }

  // Each successful call takes one counted reference, which the caller gives back with Release or
  // leaves to TearDown. A failure is recorded with the compiler's last error but does not stop the
  // test, so the result can be null.
  TExprEntry* Add(const char* text) {
    TExprEntry* e = nullptr;
    EXPECT_TRUE(table.AddExpressionText(255, text, e))
        << text << ": " << (compiler.Errors.empty() ? "" : compiler.Errors.back().Text);
    return e;
  }
  // Gives the text rebuilt from the compiled expression, not the text that was typed, so
  // differences in spacing are gone.
  std::string Text(TExprEntry* e) {
    char t[vi_cnvse::kExpressionTextHigh + 1];
    table.GetExpressionText(e, vi_cnvse::kExpressionTextHigh, t);
    return t;
  }
  // Goes through the entry's cache: after a change of x it can still return the old number. With x
  // at 1.5, "x + 1" gives 2.5.
  double Real(TExprEntry* e) {
    qk_def::TValue v{};
    table.Evaluate(e, qk_def::vtLongReal, v);
    EXPECT_EQ(v.Type, DWORD(qk_def::vtLongReal));
    return v.LongReal;
  }
};

TEST_F(ExpressionTableTest, SharedEntriesCountReferencesAndLiveUntilTheLastRelease) {
  TExprEntry* a = Add("x + 1");
  TExprEntry* b = Add("x  +  1");  // the same rebuilt text
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // Two Add calls made one entry with two references, and the text index holds it once.
  EXPECT_EQ(a->References, 2u);
  EXPECT_EQ(table.count, 1u);
  EXPECT_EQ(table.TextIndex.count, 1u);
  TExprEntry* c = Add("x + 2");
  EXPECT_NE(c, a);
  EXPECT_FALSE(table.SameExpression(a, c));
  EXPECT_TRUE(table.SameExpression(a, b));
  EXPECT_TRUE(table.SameExpression(nullptr, nullptr));
  EXPECT_FALSE(table.SameExpression(a, nullptr));

  // Release clears the variable it is given, so b becomes null while a, a separate copy of the
  // same pointer, stays usable.
  table.Release(b);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(a->References, 1u);
  EXPECT_DOUBLE_EQ(Real(a), 2.5);  // the entry still works for the other holder
  // The last reference to "x + 1" goes, and the entry leaves both the table and the text index.
  // The one entry left is c.
  table.Release(a);
  EXPECT_EQ(table.count, 1u);
  EXPECT_EQ(table.TextIndex.count, 1u);

  // Cloning with sharing only counts.
  TExprEntry* d = table.CloneReference(c);
  EXPECT_EQ(d, c);
  EXPECT_EQ(c->References, 2u);
  table.Release(d);
  table.Release(c);
  EXPECT_EQ(table.count, 0u);
  EXPECT_EQ(table.TextIndex.count, 0u);
}

TEST_F(ExpressionTableTest, WithoutSharingCloningDuplicatesAndSharingIsFixedOnceFilled) {
  // The mode can change only while the table is empty, so this has to come before the first Add.
  table.SetSharing(false);
  TExprEntry* a = Add("x * 2");
  TExprEntry* b = Add("x * 2");
  EXPECT_NE(a, b);
  EXPECT_EQ(table.TextIndex.count, 0u);
  // Without sharing, a clone gets an entry and a compiled expression of its own, so releasing the
  // original cannot affect it. Only the text and the value agree.
  TExprEntry* c = table.CloneReference(a);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, a);
  EXPECT_NE(c->Expression, a->Expression);
  EXPECT_EQ(Text(c), Text(a));
  EXPECT_DOUBLE_EQ(Real(c), 3.0);
  table.SetSharing(true);  // not empty: no effect
  EXPECT_FALSE(table.Sharing);
  table.Release(a);
  table.Release(b);
  table.Release(c);
  // All three entries are gone by now, so the same call that had no effect above is accepted.
  table.SetSharing(true);
  EXPECT_TRUE(table.Sharing);
}

TEST_F(ExpressionTableTest, CachesUntilStaleConstantsKeepTheirValueAndTypesAreRuled) {
  TExprEntry* live = Add("x");
  TExprEntry* constant = Add("2 * 3");
  // Keep marks an expression whose value cannot change. "2 * 3" has it, while "x" depends on a
  // variable and does not.
  EXPECT_FALSE(live->Keep);
  EXPECT_TRUE(constant->Keep);
  EXPECT_DOUBLE_EQ(Real(live), 1.5);
  EXPECT_DOUBLE_EQ(Real(constant), 6.0);
  Set(7);
  EXPECT_DOUBLE_EQ(Real(live), 1.5) << "cached until marked stale";
  // Drops the cached value of entries without Keep. The constant stays valid, and x is read again
  // as 7.
  table.InvalidateAll();
  EXPECT_TRUE(constant->Valid);
  EXPECT_FALSE(live->Valid);
  EXPECT_DOUBLE_EQ(Real(live), 7.0);

  // A type other than the cached one gives no value; any type gives it.
  qk_def::TValue v{};
  table.Evaluate(live, qk_def::vtBoolean, v);
  EXPECT_EQ(v.Type, vi_cnvse::kTypeNoValue);
  table.EvaluateValue(live, v);
  EXPECT_EQ(v.Type, DWORD(qk_def::vtLongReal));

  // kTypeAny is replaced by the entry's own type, whereas a definite type must match it. A null
  // entry fails and leaves the requested type as it was.
  DWORD type = vi_cnvse::kTypeAny;
  EXPECT_TRUE(table.MatchType(live, type));
  EXPECT_EQ(type, DWORD(qk_def::vtLongReal));
  type = qk_def::vtString;
  EXPECT_FALSE(table.MatchType(live, type));
  type = qk_def::vtString;
  EXPECT_FALSE(table.MatchType(nullptr, type));
  EXPECT_EQ(type, DWORD(qk_def::vtString));

  // A string value is handed out as a copy of its own.
  TExprEntry* s = Add("'ab' + 'c'");
  table.EvaluateValue(s, v);
  ASSERT_EQ(v.Type, DWORD(qk_def::vtString));
  EXPECT_EQ(ValueText(v), "abc");
  // Frees the caller's copy. The second evaluation still gives "abc", which shows that the cached
  // string was not the one freed.
  qk_def::DoneValue(&v);
  table.EvaluateValue(s, v);
  EXPECT_EQ(ValueText(v), "abc");
  qk_def::DoneValue(&v);
}

TEST_F(ExpressionTableTest, IntegersAreTruncatedAndClamped) {
  const struct {
    double value;
    std::int32_t expected;
  } cases[] = {{3.9, 3}, {-3.9, -3}, {1e12, 2147483647}, {-1e12, std::int32_t(0x80000000u)}, {2147483647.0, 2147483647}};
  TExprEntry* e = Add("x");
  for (const auto& c : cases) {
    Set(c.value);
    // Without this, every round after the first would get the cached result of 3.9.
    table.InvalidateAll();
    std::int32_t out = 0;
    ASSERT_TRUE(table.EvaluateInt(e, out));
    EXPECT_EQ(out, c.expected) << c.value;
  }
  std::int32_t out = 5;
  EXPECT_FALSE(table.EvaluateInt(nullptr, out));
  // A boolean also converts to an integer: true gives 1.
  TExprEntry* b = Add("1 = 1");
  ASSERT_TRUE(table.EvaluateInt(b, out));
  EXPECT_EQ(out, 1);
}

TEST_F(ExpressionTableTest, ParseErrorsGoToTheCompilerWithTheInstrumentsName) {
  TExprEntry* e = nullptr;
  EXPECT_FALSE(table.AddExpressionText(255, "(1 +", e));
  EXPECT_EQ(e, nullptr);
  ASSERT_EQ(compiler.Errors.size(), 1u);
  EXPECT_EQ(compiler.Errors[0].Name, "drawing");
  EXPECT_FALSE(compiler.Errors[0].Text.empty());
  // An empty text is refused without adding an error, so the count stays at one.
  EXPECT_FALSE(table.AddExpressionText(255, "", e));
  EXPECT_EQ(compiler.Errors.size(), 1u);
  // A table with no instrument has no compiler to reach, so even "1" is refused.
  vi_cnvse::CDrawExpressions lone;
  EXPECT_FALSE(lone.AddExpressionText(255, "1", e));
}

TEST_F(ExpressionTableTest, ReferencesTravelThroughTheStreamInEveryForm) {
  TExprEntry* e = Add("x + 1");
  vstream::CMemoryStream out;
  ASSERT_TRUE(table.WriteReference(out, e, 1, vi_cnvse::kModeBound));
  ASSERT_TRUE(table.WriteReference(out, e, 1, vi_cnvse::kModeUnbound));
  ASSERT_TRUE(table.WriteReferenceText(out, nullptr, vi_cnvse::kModeBound));
  const std::string text = Text(e);
  // The bound form takes a flags word, a length word and the text; the unbound form takes two
  // words without text; the null text takes a length word alone.
  ASSERT_EQ(out.Size(), 4 + 4 + text.size() + 4 + 4 + 4);

  vstream::CMemoryStream in;
  in.Init(out.Data(), out.Size());
  TExprEntry* r = nullptr;
  // Starts at a value that was never written, so the checks below show that the read sets it.
  DWORD flags = 9;
  ASSERT_TRUE(table.ReadReference(in, vi_cnvso::kVersionCurrent, r, flags, vi_cnvse::kModeBound));
  EXPECT_EQ(flags, 1u);
  EXPECT_EQ(r, e);  // shared with the entry of the same text
  EXPECT_EQ(e->References, 2u);
  ASSERT_TRUE(table.ReadReference(in, vi_cnvso::kVersionCurrent, r, flags, vi_cnvse::kModeUnbound));
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(flags, 0u);
  ASSERT_TRUE(table.ReadReferenceText(in, vi_cnvso::kVersionCurrent, r, vi_cnvse::kModeBound));
  EXPECT_EQ(r, nullptr);
  EXPECT_EQ(in.GetPos(), in.Size());

  // Before version 0x40000 there is no flags word.
  for (const DWORD version : {vi_cnvso::kVersionShortFont, vi_cnvso::kVersionCurrent}) {
    vstream::CMemoryStream s;
    if (version >= vi_cnvso::kVersionFlagsWord) s.WrCard32(4);
    vi_cnvso::WriteStreamString(s, 255, "2 + 2");
    vstream::CMemoryStream r2;
    r2.Init(s.Data(), s.Size());
    TExprEntry* got = nullptr;
    ASSERT_TRUE(table.ReadReference(r2, version, got, flags, vi_cnvse::kModeBound)) << version;
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(flags, version >= vi_cnvso::kVersionFlagsWord ? 4u : 0u);
    EXPECT_EQ(r2.GetPos(), r2.Size());
    table.Release(got);
  }

  // A text that does not parse is reported; the read still succeeds.
  vstream::CMemoryStream bad;
  vi_cnvso::WriteStreamString(bad, 255, "1 +* 2");
  vstream::CMemoryStream rb;
  rb.Init(bad.Data(), bad.Size());
  TExprEntry* none = nullptr;
  EXPECT_TRUE(table.ReadReferenceText(rb, vi_cnvso::kVersionCurrent, none, vi_cnvse::kModeBound));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(compiler.Errors.size(), 1u);

  // A short flags word or a length beyond the stream fails.
  const unsigned char shortWord[] = {1, 0};
  // Two bytes cannot fill the four-byte flags word.
  vstream::CMemoryStream sw;
  sw.Init(shortWord, sizeof shortWord);
  EXPECT_FALSE(table.ReadReference(sw, vi_cnvso::kVersionCurrent, r, flags, vi_cnvse::kModeBound));
  // A zero flags word, then a length of 200 with only one byte of text behind it.
  const unsigned char longText[] = {0, 0, 0, 0, 200, 0, 0, 0, 'a'};
  vstream::CMemoryStream lt;
  lt.Init(longText, sizeof longText);
  EXPECT_FALSE(table.ReadReference(lt, vi_cnvso::kVersionCurrent, r, flags, vi_cnvse::kModeBound));
  // The same bytes fail in unbound mode too, so a bad length is not passed over when no expression
  // is wanted.
  lt.Seek(0);
  EXPECT_FALSE(table.ReadReference(lt, vi_cnvso::kVersionCurrent, r, flags, vi_cnvse::kModeUnbound));
  table.Release(e);
  table.Release(e);
}

TEST_F(ExpressionTableTest, ChecksApplyTheMaskAndTraceWhatFails) {
  std::vector<std::string> lines;
  dbgcon::Enable(true);
  // The sink refers to the local vector, so it must be detached before the test returns.
  dbgcon::SetSink([&](const std::string& line) { lines.push_back(line); });
  TExprEntry* live = Add("x + 1");
  DWORD info = 0;
  compiler.GetExpressionInfo(live->Expression, info, &instrument);
  const DWORD masked = info & vi_cnvse::kCheckInfoMask;
  // If no masked bit were set, the check against 0 below would pass and prove nothing.
  ASSERT_NE(masked, 0u) << "a variable gives property bits";
  EXPECT_TRUE(table.CheckExpression(live, masked));
  EXPECT_TRUE(table.CheckExpression(live, masked | 0x100000));  // more allowed bits still pass
  EXPECT_TRUE(lines.empty());
  EXPECT_FALSE(table.CheckExpression(live, 0));
  // A null entry fails without a trace, which is why only one line is expected.
  EXPECT_FALSE(table.CheckExpression(nullptr, 0));
  dbgcon::SetSink({});
  dbgcon::Enable(false);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "CheckExpressionInfo FALSE:" + Text(live));
}

TEST(StreamStrings, CurrentWideAndOldForms) {
  const std::string czech = "žluť"_cz;
  vstream::CMemoryStream s;
  ASSERT_TRUE(vi_cnvso::WriteStreamString(s, 79, "abc"));
  ASSERT_TRUE(vi_cnvso::WriteStreamString(s, 79, czech.c_str()));
  // "abc" takes a length word and 3 bytes. The Czech text takes a length word, 2 extra bytes and 2
  // bytes for each of 4 characters, 21 bytes in total.
  EXPECT_EQ(s.Size(), 4 + 3 + 4 + 2 + 2 * 4);
  vstream::CMemoryStream r;
  r.Init(s.Data(), s.Size());
  char text[80];
  ASSERT_TRUE(vi_cnvso::ReadStreamString(r, vi_cnvso::kVersionCurrent, 79, text));
  EXPECT_STREQ(text, "abc");
  ASSERT_TRUE(vi_cnvso::ReadStreamString(r, vi_cnvso::kVersionCurrent, 79, text));
  EXPECT_EQ(std::string(text), czech);
  // A longer text is cut and the rest skipped.
  r.Seek(0);
  char small[3];
  // Keeps two characters plus the terminator, and still steps over the "c", so the next read
  // starts at the following length word.
  ASSERT_TRUE(vi_cnvso::ReadStreamString(r, vi_cnvso::kVersionCurrent, 2, small));
  EXPECT_STREQ(small, "ab");
  ASSERT_TRUE(vi_cnvso::ReadStreamString(r, vi_cnvso::kVersionCurrent, 2, small));
  EXPECT_EQ(std::string(small), czech.substr(0, 2));
  EXPECT_EQ(r.GetPos(), r.Size());
  // The old form refuses a length beyond the buffer.
  r.Seek(0);
  EXPECT_TRUE(vi_cnvso::ReadStreamString(r, vi_cnvso::kVersionOldStringsFirst, 79, text));
  EXPECT_STREQ(text, "abc");
  r.Seek(0);
  // A length of 3 does not fit a highest index of 1. Here the read fails, where the current form
  // would cut the text.
  EXPECT_FALSE(vi_cnvso::ReadStreamString(r, vi_cnvso::kVersionOldStringsLast, 1, small));
}

}  // namespace
