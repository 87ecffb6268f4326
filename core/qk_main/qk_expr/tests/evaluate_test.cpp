// Evaluation: arithmetic faults and their substitutes, the built-in
// functions, short-circuit operators, procedure calls, and failures that
// leave only the innermost evaluation with everything put back.
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <thread>

#include "expr_engine.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_expr/messages.h"
#include "qk_main/log.h"
#include "rtbase/fpu.h"
#include "testkit/time_scale.h"

namespace {

using qk_expr_test::CExprEngine;
using qk::DWORD;

// The value of a text (type 1 when reading or evaluation failed).
qk_def::TValue Eval(CExprEngine& e, const std::string& text, DWORD wanted = qk_def::vtUnknown) {
  std::string msg;
  qk_def::TValue v{};
  qk_expr::TExprTreeRecord* t = e.Read(text, msg);
  if (t == nullptr) {
    // A text that cannot be read also fails the test. Evaluation failures are only reported
    // through type 1, because many tests expect them.
    ADD_FAILURE() << text << ": " << msg;
    v.Type = qk_def::vtNotAValue;
    return v;
  }
  e.EvaluateExpression(t, wanted, v, nullptr, nullptr);
  // The value outlives its tree. When it holds a string, the caller has to release it with
  // DoneValue.
  e.FreeExpression(t);
  return v;
}

std::string Str(const qk_def::TValue& v) {
  char buf[256] = {};
  qk_def::GetValueString(v, sizeof buf - 1, buf);
  return buf;
}

bool Logged(const std::string& text) {
  // Taking the entries empties the log, and those after a match are dropped too. Each call
  // therefore sees only what was logged since the last one, and asking twice for the same text
  // fails the second time.
  for (const auto& entry : qk_main::TakeLogEntries())
    if (entry.Text == text) return true;
  return false;
}

std::string Prefixed(const char* record) { return std::string(qk_expr_::_Error_evaluating_expression) + record; }

TEST(ExprEvaluate, RealResults) {
  // Halves round away from zero, and % takes the sign of the dividend. Bit functions work on 32
  // unsigned bits: -1 counts as 0xFFFFFFFF, and positions wrap at 32, so a shift by 33 shifts by 1
  // and bit 35 is bit 3, value 8. pos counts from 0 and gives -1 when nothing is found. The length
  // 17 is "0." plus fifteen digits.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"round(2.5)", 3},          {"round(-2.5)", -3},       {"trunc(-2.7)", -2},
      {"frac(-2.5)", -0.5},       {"bitshl(1, 33)", 2},      {"bitnot(0)", 4294967295.0},
      {"bitand(-1, 255)", 255},   {"bitset(0, 35)", 8},      {"bitget(5, 2)", 1},
      {"bitxor(6, 3)", 5},        {"bitshr(256, 4)", 16},    {"6 | 1", 7},
      {"~0", 4294967295.0},       {"7 % -4", 3},             {"-7 % 4", -3},
      {"round2(1.2345, 2)", 1.23}, {"pow(2, 10)", 1024},     {"min2(3, 2)", 2},
      {"max2(3, 2)", 3},          {"sgn(-4)", -1},           {"log(1000)", 3},
      {"val(' 12 ', 10)", 12},    {"val('ff', 16)", 255},    {"pos('abcabc', 'ca')", 2},
      {"pos('abc', 'x')", -1},    {"length('')", 0},         {"ord('A')", 65},
      {"length(str(1/3, 10))", 17},
  };
  for (const auto& c : cases) {
    CExprEngine e;
    const qk_def::TValue v = Eval(e, c.text);
    ASSERT_EQ(v.Type, DWORD(qk_def::vtLongReal)) << c.text;
    EXPECT_NEAR(v.LongReal, c.value, 1e-12) << c.text;
  }
}

TEST(ExprEvaluate, StringResults) {
  // Positions count from 0. item treats adjacent separators as one, so item 1 of 'a,,b' is "b".
  // replace writes over the text and may lengthen it, but changes nothing when it starts at the
  // end. subst does not search what it has just inserted, or 'a' to 'aa' would never finish. slice
  // takes a negative start as 0. char keeps the low eight bits: 321 - 256 = 65, "A".
  const struct {
    const char* text;
    const char* value;
  } cases[] = {
      {"str(255, 16)", "FF"},
      {"str(-1, 16)", "FFFFFFFF"},
      {"str(1/3, 10)", "0.333333333333333"},
      {"item('a,,b', ',', 1)", "b"},
      {"replace('abc', 'XYZ', 1)", "aXYZ"},
      {"replace('abc', 'XYZ', 3)", "abc"},
      {"subst('aaa', 'a', 'aa')", "aaaaaa"},
      {"subst('abc', '', 'x')", "abc"},
      {"slice('abcdef', 2, 3)", "cde"},
      {"slice('abc', -1, 2)", "ab"},
      {"insert('ad', 'bc', 1)", "abcd"},
      {"delete('abcd', 1, 2)", "ad"},
      {"trim('  a b ')", "a b"},
      {"ltrim(' a ') + '|'", "a |"},
      {"caps('ab') + lows('CD')", "ABcd"},
      {"char(321)", "A"},
      {"strf(3.14159, '##.##')", " 3.14"},
      {"concat('a', 'b') + str(2, 10)", "ab2"},
  };
  for (const auto& c : cases) {
    CExprEngine e;
    qk_def::TValue v = Eval(e, c.text);
    ASSERT_EQ(v.Type, DWORD(qk_def::vtString)) << c.text;
    EXPECT_EQ(Str(v), c.value) << c.text;
    qk_def::DoneValue(&v);
  }
}

// A value that already holds a string takes the new text in place, longer
// or shorter, and a value of another type becomes a string.
TEST(ExprEvaluate, KeptValueTakesTheNewText) {
  // One value goes through the whole test without being released in between; that reuse is what is
  // tested.
  CExprEngine e;
  std::string msg;
  qk_def::TValue v{};
  const std::pair<const char*, const char*> cases[] = {
      {"'abcdef' + 'g'", "abcdefg"}, {"'x'", "x"}, {"str(12, 10)", "12"}, {"''", ""}};
  for (const auto& [text, expected] : cases) {
    qk_expr::TExprTreeRecord* t = e.Read(text, msg);
    ASSERT_NE(t, nullptr) << msg;
    e.EvaluateExpression(t, qk_def::vtUnknown, v, nullptr, nullptr);
    // The tree goes before the comparison, so the value must hold its own copy of the text, even
    // for a plain constant such as 'x'.
    e.FreeExpression(t);
    ASSERT_EQ(v.Type, DWORD(qk_def::vtString));
    EXPECT_EQ(Str(v), expected);
  }
  qk_expr::TExprTreeRecord* t = e.Read("1 + 1", msg);
  e.EvaluateExpression(t, qk_def::vtUnknown, v, nullptr, nullptr);
  EXPECT_EQ(v.LongReal, 2);
  // The comma operator frees the old tree first and then assigns the newly read one to t.
  t = (e.FreeExpression(t), e.Read("'abc'", msg));
  e.EvaluateExpression(t, qk_def::vtUnknown, v, nullptr, nullptr);
  EXPECT_EQ(Str(v), "abc");
  e.FreeExpression(t);
  qk_def::DoneValue(&v);
}

TEST(ExprEvaluate, DivisionByZeroBothWaysAndLastError) {
  // The log is shared by the tests, so entries from earlier ones are dropped first.
  qk_main::TakeLogEntries();
  CExprEngine e;
  // A set bit means that the fault gets a substitute value and evaluation goes on; a clear bit
  // means that it fails. The fault is logged either way.
  e.ExpressionExceptions = qk_expr::xeDivideByZero;  // divide_by_zero false: substitute
  qk_def::TValue v = Eval(e, "1 / 0");
  ASSERT_EQ(v.Type, DWORD(qk_def::vtLongReal));
  EXPECT_EQ(v.LongReal, DBL_MAX);
  EXPECT_TRUE(Logged(Prefixed(qk_err_::_ecFloatDivisionByZero)));
  // The error code outlives its evaluation: a later expression on the same engine can still read
  // it.
  v = Eval(e, "last_error()");
  EXPECT_EQ(v.LongReal, 3776974861.0);
  v = Eval(e, "-1 / 0");
  // The substitute takes the sign of the dividend.
  EXPECT_EQ(v.LongReal, -DBL_MAX);

  e.ExpressionExceptions = 0;  // divide_by_zero true: the evaluation fails
  v = Eval(e, "1 / 0");
  EXPECT_EQ(v.Type, DWORD(qk_def::vtNotAValue));
  EXPECT_TRUE(Logged(Prefixed(qk_err_::_ecFloatDivisionByZero)));
}

TEST(ExprEvaluate, OtherFaults) {
  qk_main::TakeLogEntries();
  CExprEngine e;
  e.ExpressionExceptions = qk_expr::xeInvalidOperation;
  qk_def::TValue v = Eval(e, "0 / 0");
  ASSERT_EQ(v.Type, DWORD(qk_def::vtLongReal));
  EXPECT_EQ(v.LongReal, 0);
  EXPECT_EQ(e.EvaluateError, qk_err::ecFloatInvalidOperation);

  // The product 1e-400 is too small for a double. Underflow gives 0 although only the
  // invalid-operation bit is set.
  v = Eval(e, "1e-200 * 1e-200");
  EXPECT_EQ(v.LongReal, 0);
  EXPECT_EQ(e.EvaluateError, qk_err::ecFloatUnderflow);
  // The log is emptied and the same underflow repeated, to show that it sets EvaluateError but
  // writes no log entry.
  qk_main::TakeLogEntries();
  v = Eval(e, "1e-200 * 1e-200");
  EXPECT_TRUE(qk_main::TakeLogEntries().empty());

  // 1e400 is beyond the largest double, about 1.8e308. Without the overflow bit the evaluation
  // fails; with it, the next case gets the largest value with the sign of the product.
  v = Eval(e, "1e200 * 1e200");
  EXPECT_EQ(v.Type, DWORD(qk_def::vtNotAValue));
  EXPECT_TRUE(Logged(Prefixed(qk_err_::_ecFloatOverflow)));
  e.ExpressionExceptions |= qk_expr::xeOverflow;
  v = Eval(e, "-1e200 * 1e200");
  EXPECT_EQ(v.LongReal, -DBL_MAX);

  // A square root of a negative operand fails whatever the policy.
  e.ExpressionExceptions = 0xFFFF;
  v = Eval(e, "sqrt(-1)");
  EXPECT_EQ(v.Type, DWORD(qk_def::vtNotAValue));
  EXPECT_EQ(e.EvaluateError, qk_err::ecFloatSqrtOfNegative);
  EXPECT_TRUE(Logged(Prefixed(qk_err_::_ecFloatSqrtOfNegative)));

  e.ExpressionExceptions = 0;
  v = Eval(e, "val('x', 10)");
  EXPECT_EQ(v.Type, DWORD(qk_def::vtNotAValue));
  EXPECT_TRUE(Logged(Prefixed(qk_err_::_ecStrToNumFailed)));
  e.ExpressionExceptions = qk_expr::xeStringConversion;
  v = Eval(e, "val('x', 10)");
  EXPECT_EQ(v.LongReal, 0);
}

TEST(ExprEvaluate, WantedTypeAndUnknownClass) {
  CExprEngine e;
  qk_def::TValue v = Eval(e, "1 + 1", qk_def::vtBoolean);
  // A wanted type is a demand and not a conversion: a number is not turned into a boolean.
  EXPECT_EQ(v.Type, DWORD(qk_def::vtNotAValue));
  v = Eval(e, "1 + 1", qk_def::vtLongReal);
  EXPECT_EQ(v.LongReal, 2);
  v = Eval(e, "1 = 1", qk_def::vtBoolean);
  EXPECT_EQ(v.Boolean, 1);
  // A call whose type is settled later has class 13: nothing is evaluated.
  int calls = 0;
  e.Procs["f"] = {qk_def::vtLongReal, [&](auto&, qk_def::TValue& r) {
                    ++calls;
                    qk_def::SetValueLongReal(&r, 1);
                    return true;
                  }};
  e.SetText("f()");
  char msg[256] = {};
  // Read would also call InitializeExpression, which settles the type of the call. Reading
  // directly leaves it open, and the evaluation then sets the value, still a boolean from above,
  // to unknown.
  qk_expr::TExprTreeRecord* t = e.ReadExpression(sizeof msg - 1, msg, qk_def::vtUnknown);
  ASSERT_NE(t, nullptr) << msg;
  e.EvaluateExpression(t, qk_def::vtUnknown, v, nullptr, nullptr);
  EXPECT_EQ(v.Type, DWORD(qk_def::vtUnknown));
  EXPECT_EQ(calls, 0);
  e.FreeExpression(t);
}

TEST(ExprEvaluate, ShortCircuitAndAbsCallCounts) {
  // and and or skip the right side when the left one decides, while xor needs both. abs evaluates
  // its operand twice, whatever its sign, so a procedure inside it runs twice.
  const struct {
    const char* text;
    int calls;
  } cases[] = {
      {"false and (f(1) > 0)", 0}, {"true or (f(1) > 0)", 0}, {"false xor (f(1) > 0)", 1},
      {"true and (f(1) > 0)", 1},  {"abs(f(-2)) = 2", 2},     {"abs(f(3)) = 3", 2},
  };
  for (const auto& c : cases) {
    CExprEngine e;
    int calls = 0;
    e.Procs["f"] = {qk_def::vtLongReal, [&](std::vector<qk_def::TValue>& a, qk_def::TValue& r) {
                      ++calls;
                      qk_def::SetValueLongReal(&r, a.at(0).LongReal);
                      return true;
                    }};
    const qk_def::TValue v = Eval(e, c.text);
    EXPECT_EQ(v.Type, DWORD(qk_def::vtBoolean)) << c.text;
    EXPECT_EQ(calls, c.calls) << c.text;
    // rfind with position 0 tests for a prefix. Only the abs cases are expected to be true as a
    // whole.
    if (std::string(c.text).rfind("abs", 0) == 0) {
      EXPECT_EQ(v.Boolean, 1) << c.text;
    }
  }
}

// A procedure that evaluates an inner expression which fails: only the
// inner evaluation fails; the outer one goes on with what the procedure
// gives, and all its state is as it was.
TEST(ExprEvaluate, InnermostFailureOnly) {
  CExprEngine e;
  std::string msg;
  // The tree is read before the procedure that uses it is set up, and it is freed only at the end
  // of the test.
  qk_expr::TExprTreeRecord* inner = e.Read("1 / 0 + length('abc')", msg);
  ASSERT_NE(inner, nullptr) << msg;
  DWORD innerType = 0;
  DWORD depthInside = 0;
  DWORD flagsInside = 0;
  e.Procs["g"] = {qk_def::vtLongReal, [&](auto&, qk_def::TValue& r) {
                    depthInside = e.StringStackDepth;
                    flagsInside = e.Flags;
                    qk_def::TValue v{};
                    // This enters the same engine again while the outer evaluation is under way,
                    // so its failure must not unwind the outer strings or flags.
                    e.EvaluateExpression(inner, qk_def::vtUnknown, v, nullptr, nullptr);
                    innerType = v.Type;
                    qk_def::SetValueLongReal(&r, 5);
                    return true;
                  }};
  // Taken before the evaluation, to show below that the floating-point control word is put back
  // even after a failure inside.
  const std::uint32_t control = rtbase::GetFloatControl();
  qk_def::TValue v = Eval(e, "concat('x', str(g() + 1, 10))");
  EXPECT_EQ(innerType, DWORD(qk_def::vtNotAValue));
  EXPECT_NE(flagsInside & qk_expr::efEvaluating, 0u);
  ASSERT_EQ(v.Type, DWORD(qk_def::vtString));
  // The procedure gives 5 although its inner evaluation failed, so the result is 'x' joined with 5
  // + 1.
  EXPECT_EQ(Str(v), "x6");
  qk_def::DoneValue(&v);
  EXPECT_EQ(e.Flags & qk_expr::efEvaluating, 0u);
  EXPECT_EQ(e.StringStackDepth, 0u);
  EXPECT_EQ(e.PEvaluateException, nullptr);
  EXPECT_EQ(rtbase::GetFloatControl(), control);
  (void)depthInside;

  // A failing procedure fails its caller's evaluation; the lock is free for
  // another thread afterwards.
  e.Procs["h"] = {qk_def::vtLongReal, [&](auto&, qk_def::TValue&) { return false; }};
  v = Eval(e, "h() + 1");
  EXPECT_EQ(v.Type, DWORD(qk_def::vtNotAValue));
  std::atomic<bool> entered{false};
  // A critical section lets its owning thread enter again, so a lock left held would go unnoticed
  // on this thread; only another one can show that it is free.
  std::thread other([&] {
    testkit::WaitUntil([&] {
      if (!w32::TryEnterCriticalSection(&e.EvaluateLock)) return false;
      entered = true;
      w32::LeaveCriticalSection(&e.EvaluateLock);
      return true;
    }, 2000, 1);
  });
  // The thread uses e and entered by reference, so it must end before the result is read and the
  // engine goes away.
  other.join();
  EXPECT_TRUE(entered);
  e.FreeExpression(inner);
}

}  // namespace
