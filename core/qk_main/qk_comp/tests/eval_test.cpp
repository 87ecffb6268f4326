// The compiler's evaluation of call arguments and its calls of instrument
// procedures: each argument kind, failures, and the frames taken off the
// engine for the call.
#include <gtest/gtest.h>

#include <string>

#include "../../qk_proc/tests/procedure_fixture.h"
#include "qk_comp/administrator.h"
#include "qk_err/messages.h"

namespace {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

using qk_proc_test::CProcCompiler;
using qk_proc_test::CTestData;

// A callee that records the engine's top frame and its arguments.
class CFrameCallee : public qk_proc_test::CProcInstrument {
 public:
  // Stays null until the callee is invoked, so a call that never arrives also fails the later
  // comparison with the global frame.
  qk_expr::CStackFrame* TopDuringCall = nullptr;
  double First = 0;
  // The top frame has to be noted here, inside the call, because the caller's frames are back on
  // the engine once EvalAndCall returns. It reads arguments[0] without looking at a count, so a
  // call needs at least one argument. The 99 is a marker the test looks for in the result.
  bool Invoke(DWORD, qk_def::TValue* arguments, qk_def::TValue& result, DWORD, char*) override {
    TopDuringCall = PCompiler->TopFrame();
    First = qk_expr::ValueToLongReal(arguments[0]);
    qk_def::SetValueLongReal(&result, 99);
    return true;
  }
};

// Parses the text and prepares the tree for evaluation, replacing the compiler's current source.
// The added " ;" ends the expression. A parse failure is recorded without stopping the test and
// gives null; otherwise the caller has to release the tree with FreeExpression.
qk_expr::TExprTreeRecord* Tree(CProcCompiler& c, const std::string& text, DWORD type = qk_def::vtUnknown) {
  c.SetSource(text + " ;");
  char err[256] = "";
  qk_expr::TExprTreeRecord* t = c.ReadExpression(255, err, type);
  EXPECT_NE(t, nullptr) << text << ": " << err;
  DWORD offset = 0;
  if (t) c.InitializeExpression(255, err, offset, t, nullptr);
  return t;
}

TEST(CallArguments, EachKindIsEvaluated) {
  CProcCompiler c;
  CTestData* x = c.AddReal("x", 2.5);
  CTestData* a = c.AddRealArray("a", {10, 20, 30});
  qk_expr::TParameter args[5];
  args[0].Flag = qk_expr::pfConstant;
  qk_def::SetValueLongReal(&args[0].Constant, 7);
  args[0].ExpectedType = qk_def::vtInt32;  // converted into the declared type
  args[1].Flag = qk_expr::pfExpression;
  args[1].Expression = Tree(c, "x * 2");
  args[2].Flag = qk_expr::pfDataElement;
  args[2].DataElement = a;
  // x is 2.5, so the index is 2 and picks the third element, 30; the index itself comes back in
  // indexes[2].
  args[2].IndexExpression = Tree(c, "x - 0.5");
  args[3].Flag = qk_expr::pfVarDataElement;
  args[3].DataElement = x;
  args[4].Flag = qk_expr::pfArray;
  args[4].DataElement = a;
  qk_def::TValue values[5] = {};
  INT indexes[5] = {};
  ASSERT_TRUE(c.Eval(values, args, indexes, 5, nullptr, nullptr));
  EXPECT_EQ(values[0].Type, DWORD(qk_def::vtInt32));
  EXPECT_EQ(qk_expr::ValueToInt32(values[0]), 7);
  EXPECT_EQ(qk_expr::ValueToLongReal(values[1]), 5);
  EXPECT_EQ(qk_expr::ValueToLongReal(values[2]), 30);
  EXPECT_EQ(indexes[2], 2);
  qk_expr::CDataElement* e = nullptr;
  INT index = 0;
  // A var argument carries a reference to the element, not its number, so the element is taken
  // back out of the value.
  EXPECT_TRUE(qk_expr::GetValueDataElement(values[3], e, index));
  EXPECT_EQ(e, x);
  EXPECT_TRUE(qk_expr::GetValueArray(values[4], e, false));
  EXPECT_EQ(e, a);

  // A failing expression is logged and fails the evaluation; an index out
  // of the array fails it too.
  qk_main::TakeLogEntries();
  // The comma operator frees the old tree before the new one takes its place. With x at 2.5 the
  // divisor is 0, which makes the evaluation fail.
  args[1].Expression = (c.FreeExpression(args[1].Expression), Tree(c, "1 / (x - 2.5)"));
  EXPECT_FALSE(c.Eval(values, args, indexes, 2, nullptr, nullptr));
  bool logged = false;
  // The log was emptied just before the failing call, so a match can only come from that call.
  for (const qk_main::TLogEntry& entry : qk_main::TakeLogEntries())
    logged = logged || entry.Text == qk_err_::_Error_evaluating_QCL_parameter;
  EXPECT_TRUE(logged);
  c.FreeExpression(args[2].IndexExpression);
  // 2.5 + 100 lies far beyond the three elements of the array.
  args[2].IndexExpression = Tree(c, "x + 100");
  // Shifting all three arrays by 2 with a count of 1 evaluates the indexed argument alone;
  // otherwise the failing division in args[1] could be what fails the call.
  EXPECT_FALSE(c.Eval(values + 2, args + 2, indexes + 2, 1, nullptr, nullptr));
  // Log entries and stop requests are kept outside the compiler object, so they are drained here
  // to keep them out of later tests.
  qk_main::TakeLogEntries();
  qk_main::TakeStopRequests();
  c.FreeExpression(args[1].Expression);
  c.FreeExpression(args[2].IndexExpression);
  for (auto& v : values) qk_def::DoneValue(&v);
  qk_def::DoneValue(&args[0].Constant);
}

TEST(CallArguments, TheCallRunsWithTheCallersFramesOff) {
  CProcCompiler c;
  CTestData* x = c.AddReal("x", 4);
  CFrameCallee callee;
  std::snprintf(callee.Name.Text, sizeof callee.Name.Text, "%s", "callee");
  callee.PCompiler = &c;
  qk_proc_test::CProcInstrument caller;
  std::snprintf(caller.Name.Text, sizeof caller.Name.Text, "%s", "caller");
  caller.PCompiler = &c;
  c.Administrator.AddInstrument(&callee);
  c.Administrator.AddInstrument(&caller);
  DWORD id = 0;
  // Zero means the name was resolved; id then identifies the callee in the calls below.
  ASSERT_EQ(c.RemapInstrument(DWORD(qk_comp::rhNone), 6, "callee", true, &caller, 0, "", id), 0u);

  // The caller's own frame and its procedure's frame are on the engine.
  caller.PStackFrame = new qk_expr::CStackFrame;
  caller.PStackFrame->Init(qk_expr::itkInstrument, &c);
  caller.PushStackFrame(false);
  qk_proc::CProcedure procedure;
  procedure.InitData(&caller);
  // From the bottom up, the engine now holds the global frame, the caller's frame and the
  // procedure's frame.
  c.PushStackFrame(&procedure.Frame, false);

  qk_expr::TParameter args[1];
  args[0].Flag = qk_expr::pfDataElement;
  args[0].DataElement = x;
  qk_def::TValue values[1] = {};
  INT indexes[1] = {};
  qk_def::TValue result{};
  char err[256] = "";
  // Both the caller and the procedure are passed, as each has a frame on the engine that must come
  // off for the call.
  ASSERT_TRUE(c.EvalAndCall(id, qk_vinst::kProcedureMethodBase, values, args, indexes, 1, result, &caller, &procedure,
                            255, err))
      << err;
  EXPECT_EQ(callee.TopDuringCall, &c.GlobalFrame);
  EXPECT_EQ(callee.First, 4);
  EXPECT_EQ(qk_expr::ValueToLongReal(result), 99);
  EXPECT_EQ(c.TopFrame(), &procedure.Frame);  // both back, in their order
  // Popping one frame at a time shows the order was restored as well: procedure, then caller, then
  // global.
  c.PopStackFrame();
  EXPECT_EQ(c.TopFrame(), caller.PStackFrame);
  caller.PopStackFrame();
  EXPECT_EQ(c.TopFrame(), &c.GlobalFrame);

  // An argument that fails is the call's failure.
  args[0].DataElement = c.AddRealArray("a", {1});
  // Index 5 is outside the one-element array, so the argument fails before the callee can run.
  args[0].IndexExpression = Tree(c, "5");
  // No procedure is given this time, its frame having been popped above.
  EXPECT_FALSE(c.EvalAndCall(id, qk_vinst::kProcedureMethodBase, values, args, indexes, 1, result, &caller, nullptr,
                             255, err));
  EXPECT_STREQ(err, qk_err_::_Error_evaluating_QCL_parameter);
  c.FreeExpression(args[0].IndexExpression);
  qk_main::TakeLogEntries();
  qk_main::TakeStopRequests();
  qk_def::DoneValue(&values[0]);
  // Both instruments are locals destroyed before the compiler, so the administrator must let go of
  // them first.
  c.Administrator.RemoveInstrument(&callee);
  c.Administrator.RemoveInstrument(&caller);
}

}  // namespace
