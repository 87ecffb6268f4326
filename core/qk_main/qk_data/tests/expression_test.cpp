// Expressions: constant folding at start, evaluation on reading with the
// change reported once per step, run-time type and evaluation errors,
// reading the expression attribute, start-up failure and input marking.
#include <gtest/gtest.h>

#include <string>

#include "expression_fixture.h"
#include "qk/cp1250.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"

namespace qk_test {
namespace {

using namespace qk_data;

// An expression element "e" over the variable "a" of section "values".
struct ExprFixture {
  // Declaration order matters: s, a and e are made through c, so c must be initialised first.
  CCountingCompiler c;
  qk_expr::CDataElementSection* s = c.Section("values");
  CVariable* a = c.Element<CVariable>(s, "a", qk_def::vtLongReal);
  CExpression* e = c.Element<CExpression>(s, "e", qk_def::vtLongReal);
  char msg[kMsgHigh + 1] = "";

  // a gets its run data before an expression over it is started. Logged errors are drained so that
  // a test sees only those it causes.
  ExprFixture() {
    a->InitElement(s);
    EXPECT_EQ(0u, a->CreateRunData());
    TakeRuntimeErrors();
  }
  // e goes first because its tree may read a. This also runs for tests in which e never got run
  // data or failed to create it.
  ~ExprFixture() {
    e->DestroyRunData();
    a->DestroyRunData();
  }
  // Reads "expression" from text into e, then starts it.
  void Start(const char* text) {
    c.SetSource(text);
    // Reading builds the tree that the later calls work on, so it comes first, and CreateRunData
    // precedes Initialize. A failing ASSERT leaves only Start; the calling test goes on.
    ASSERT_EQ(kAttrDone, e->ReadAttributeData(kMsgHigh, msg, xaExpression, 0, false)) << msg;
    e->InitElement(s);
    e->RemapMethods(s);
    ASSERT_EQ(0u, e->CreateRunData());
    e->Initialize();
  }
  void SetA(double x) { ASSERT_TRUE(a->SetValueErrorString(kMsgHigh, msg, Num(x), 0, qk_expr::smAssign, nullptr)); }
  // The error code is dropped, so a test notices a failed evaluation by the value returned or by
  // the logged run-time errors.
  double Read() {
    DWORD err = 0;
    return e->GetReal(err);
  }
};

// The text names no variable, so start can store 2 * 3 + 1 = 7 and drop the tree. The read after
// NextStep shows that a new step needs no tree either.
TEST(Expression, ConstantAtStartIsComputedOnceAndItsTreeFreed) {
  ExprFixture f;
  f.Start("2 * 3 + 1");
  EXPECT_EQ(nullptr, f.e->PExpression);
  EXPECT_TRUE(f.e->ExpressionFlags & xfConstant);
  EXPECT_DOUBLE_EQ(7.0, f.Read());
  f.c.NextStep();
  EXPECT_DOUBLE_EQ(7.0, f.Read());
}

// With no expression read, InitValue takes its place, and the element counts as constant just like
// a folded one.
TEST(Expression, WithoutTreeReadsItsInitialValue) {
  ExprFixture f;
  f.e->InitValue = Num(12.5);
  f.e->InitElement(f.s);
  ASSERT_EQ(0u, f.e->CreateRunData());
  f.e->Initialize();
  EXPECT_TRUE(f.e->ExpressionFlags & xfConstant);
  EXPECT_DOUBLE_EQ(12.5, f.Read());
}

TEST(Expression, ReadTwiceInAStepIsEvaluatedTwiceAndReportsItsChangeOnce) {
  ExprFixture f;
  f.Start("a + 1");
  ASSERT_NE(nullptr, f.e->PExpression);
  EXPECT_FALSE(f.e->ExpressionFlags & xfConstant);
  // Opens a fresh step, so that the read below is its first evaluation whatever start has
  // evaluated before.
  f.c.NextStep();
  f.SetA(1);
  EXPECT_DOUBLE_EQ(2.0, f.Read());
  EXPECT_TRUE(f.e->ExpressionFlags & xfChanged) << "first evaluation of the step";
  f.SetA(5);
  EXPECT_DOUBLE_EQ(6.0, f.Read()) << "evaluated again in the same step";
  EXPECT_FALSE(f.e->ExpressionFlags & xfChanged) << "a further evaluation does not report the change";
  // The value was already 6 at the end of the last step, so the first evaluation here finds no
  // difference. Setting a to 7 before the next step then gives 8 and a reported change.
  f.c.NextStep();
  EXPECT_DOUBLE_EQ(6.0, f.Read());
  EXPECT_FALSE(f.e->ExpressionFlags & xfChanged) << "no change in the new step";
  f.SetA(7);
  f.c.NextStep();
  EXPECT_DOUBLE_EQ(8.0, f.Read());
  EXPECT_TRUE(f.e->ExpressionFlags & xfChanged);
}

TEST(Expression, RunTimeFailureKeepsTheValueAndRaisesTheRuntimeError) {
  struct Case {
    const char* name;
    TValue result;
    const char* text;
  };
  TValue failed{};
  failed.Type = qk_def::vtNotAValue;
  // The first row yields a string for an element declared real, the second a value marked as not a
  // value. Both must leave the old result standing and differ only in the message.
  const Case cases[] = {
      {"incompatible type", Str("text"), qk_err_::_Type_mismatch},
      {"evaluation error", failed, qk_err_::_Evaluate},
  };
  for (const Case& k : cases) {
    ExprFixture f;
    f.Start("a * 2");
    f.SetA(3);
    f.c.NextStep();
    // Sets the value to be kept, 3 * 2 = 6; the errors are drained next so that the count below
    // covers the scripted failure alone.
    ASSERT_DOUBLE_EQ(6.0, f.Read()) << k.name;
    TakeRuntimeErrors();
    // Scripted results are keyed by tree, so from here on this tree yields the row's result
    // instead of a * 2.
    f.c.ExpressionValues[f.e->PExpression] = k.result;
    f.c.NextStep();
    EXPECT_DOUBLE_EQ(6.0, f.Read()) << k.name;
    const std::vector<std::string> errors = TakeRuntimeErrors();
    ASSERT_EQ(1u, errors.size()) << k.name;
    EXPECT_EQ(std::string(", ") + k.text, errors[0]) << k.name;
  }
  // The string in the first row is released by hand, after the last fixture has used it; the cast
  // is needed because the table is const.
  qk_def::DoneValue(const_cast<TValue*>(&cases[0].result));
}

TEST(Expression, ExpressionAttributeAgainstADeclaredType) {
  ExprFixture f;
  // Declared real, an expression of a compatible type: a warning, the type stays.
  f.c.SetSource("a + 1");
  ASSERT_EQ(kAttrDone, f.e->ReadAttributeData(kMsgHigh, f.msg, xaExpression, 0, false)) << f.msg;
  ASSERT_EQ(1u, f.c.Warnings.size());
  EXPECT_EQ("Jsou současně definovány expression a type, type bude ignorován a expression bude použit"_cz,
            f.c.Warnings[0].Text);
  EXPECT_EQ(DWORD(qk_def::vtLongReal), f.e->Type);

  // An incompatible expression type is an error.
  auto* b = f.c.Element<CExpression>(f.s, "b", qk_def::vtBoolean);
  f.c.SetSource("'text'");
  // The refusal is checked three ways: the result code, the message, and a declared type that
  // stays as it was.
  EXPECT_EQ(kAttrFailed, b->ReadAttributeData(kMsgHigh, f.msg, xaExpression, 0, false));
  EXPECT_STREQ(qk_err_::_Expression_has_another_type, f.msg);
  EXPECT_EQ(DWORD(qk_def::vtBoolean), b->Type);

  // Without a declared type the element takes the expression's.
  auto* u = f.c.Element<CExpression>(f.s, "u", qk_def::vtUnknown);
  u->Type = 0;  // no type given
  f.c.SetSource("'abc'");
  ASSERT_EQ(kAttrDone, u->ReadAttributeData(kMsgHigh, f.msg, xaExpression, 0, false)) << f.msg;
  EXPECT_EQ(DWORD(qk_def::vtString), u->Type);
  char text[256] = "";
  // The text comes back with its quotes, as source and not as the bare string value. The size
  // passed leaves room for the terminator.
  u->ExpressionText(sizeof text - 1, text);
  EXPECT_STREQ("'abc'", text);
}

TEST(Expression, FailingAtStartStopsRunDataCreation) {
  ExprFixture f;
  f.c.SetSource("a + 1");
  ASSERT_EQ(kAttrDone, f.e->ReadAttributeData(kMsgHigh, f.msg, xaExpression, 0, false));
  TValue failed{};
  failed.Type = qk_def::vtNotAValue;
  // Scripted after reading and before CreateRunData: the tree parses normally, and the failure
  // comes from the evaluation that CreateRunData makes, although a + 1 is not constant.
  f.c.ExpressionValues[f.e->PExpression] = failed;
  f.e->InitElement(f.s);
  EXPECT_EQ(qk_err::ecEvaluateDuringCreateRunData, f.e->CreateRunData());
}

TEST(Expression, InputsAreMarkedOncePerStep) {
  CCountingCompiler c;
  CRecordingCommunicator comm;
  auto* s = c.Section("values");
  auto* a = c.Element<CVariable>(s, "a", qk_def::vtLongReal);
  a->RTFlags |= qk_expr::rtfCommunicated;
  a->PCommunicator = &comm;
  a->InitElement(s);
  a->Kind |= qk_expr::dkReadableOnDemand;  // read on demand: marking asks for it
  ASSERT_EQ(0u, a->CreateRunData());
  auto* e = c.Element<CExpression>(s, "e", qk_def::vtLongReal);
  char msg[kMsgHigh + 1] = "";
  c.SetSource("a + 1");
  ASSERT_EQ(kAttrDone, e->ReadAttributeData(kMsgHigh, msg, xaExpression, 0, false)) << msg;
  e->InitElement(s);
  ASSERT_EQ(0u, e->CreateRunData());
  e->Initialize();
  // Drops what start may have requested, so that the counts below belong to the marking calls.
  comm.Inputs.clear();
  qk::BYTE marked = 0;
  c.NextStep();
  EXPECT_TRUE(e->MarkErrorString(kMsgHigh, msg, 0, 0, marked));
  // marked tells whether this very call did the marking, while the return value tells only whether
  // it failed; the second call in the step gives true with 0.
  EXPECT_EQ(1, marked);
  const size_t first = comm.Inputs.size();
  EXPECT_GE(first, 1u);
  // A second reader in the same step marks nothing, and that is no failure
  // (each failure would be a run-time error of the reader).
  EXPECT_TRUE(e->MarkErrorString(kMsgHigh, msg, 0, 0, marked)) << "second mark in the same step";
  EXPECT_EQ(0, marked);
  EXPECT_EQ(first, comm.Inputs.size());
  c.NextStep();
  e->MarkErrorString(kMsgHigh, msg, 0, 0, marked);
  EXPECT_GT(comm.Inputs.size(), first) << "marked again in the next step";
  e->DestroyRunData();
  a->DestroyRunData();
}

// An expression over communicated data takes the communication information
// its inputs report while it is evaluated.
TEST(Expression, GathersTheCommunicationInformationOfItsInputs) {
  struct CReportingCompiler : CCountingCompiler {
    DWORD Info = 0;
    void EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD wanted, qk_def::TValue& value, void* caller,
                            void* procedure) override {
      // The base call evaluates first; the bits are then added to DataError as if the inputs had
      // reported them.
      CCountingCompiler::EvaluateExpression(tree, wanted, value, caller, procedure);
      DataError |= Info;
    }
  };
  // In the third row the general ciError gives way to the two more specific bits; alone, in the
  // first row, it is kept. The last row shows that reports are ignored unless the expression is
  // marked as communicated.
  const struct {
    DWORD reported;     // what the inputs report
    bool communicated;  // the tree reads communicated data
    DWORD info;         // GetCommunicationInfo afterwards
  } cases[] = {
      {ciError, true, ciError},
      {ciTimeout, true, ciTimeout},
      {ciError | ciTimeout | ciStale, true, ciTimeout | ciStale},
      {0, true, 0},
      {ciTimeout, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.reported);
    CReportingCompiler c;
    auto* s = c.Section("values");
    auto* a = c.Element<CVariable>(s, "a", qk_def::vtLongReal);
    a->InitElement(s);
    ASSERT_EQ(0u, a->CreateRunData());
    auto* e = c.Element<CExpression>(s, "e", qk_def::vtLongReal);
    char msg[kMsgHigh + 1] = "";
    c.SetSource("a + 1");
    ASSERT_EQ(kAttrDone, e->ReadAttributeData(kMsgHigh, msg, xaExpression, 0, false)) << msg;
    e->InitElement(s);
    ASSERT_EQ(0u, e->CreateRunData());
    e->Initialize();
    // Set by hand, because a is a plain variable here.
    if (k.communicated) e->ExpressionFlags |= xfCommunicated;
    // Set after Initialize, so the evaluations at start report nothing.
    c.Info = k.reported;
    c.NextStep();
    e->Evaluate(e->ExpressionFlags & kEvaluatePassMask);
    // Preset to a value no row expects, so that the rows with 0 pass only if the call really
    // writes it.
    DWORD info = 0xFFFF;
    e->GetCommunicationInfo(0, info);
    EXPECT_EQ(k.info, info);
    e->DestroyRunData();
    a->DestroyRunData();
  }
}

}  // namespace
}  // namespace qk_test
