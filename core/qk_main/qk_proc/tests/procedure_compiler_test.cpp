// The procedure compiler: each statement compiled and run to its end in
// data-driven operation with the element values it leaves, and the faults
// of procedure texts with their messages and warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "procedure_fixture.h"
#include "qk_comp/administrator.h"
#include "qk_comp/messages.h"
#include "qk_expr/messages.h"
#include "qk_proc/messages.h"

namespace {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

using namespace qk_proc;
using qk_proc_test::CProcCompiler;
using qk_proc_test::CProcInstrument;
using qk_proc_test::CTestData;
using qk_proc_test::ValueReal;
using qk_proc_test::RunDataDriven;
using qk_proc_test::MessageTexts;

// An instrument in data-driven operation with globals x, y, i, k, s, a, b.
struct TDataDriven {
  CProcCompiler c;
  CProcInstrument inst;
  CTestData *x, *y, *i, *k, *s, *a, *b;
  std::string Message;

  TDataDriven() {
    inst.StateFlags |= qk_vinst::sfDataDriven;
    std::snprintf(inst.Name.Text, sizeof inst.Name.Text, "%s", "inst");
    x = c.AddReal("x", 0);
    y = c.AddReal("y", 0);
    i = c.AddReal("i", 0);
    k = c.AddReal("k", 0);
    s = c.AddString("s", "");
    a = c.AddRealArray("a", {1, 2, 3, 4});
    b = c.AddRealArray("b", {0, 0, 0, 0, 0});
  }
  bool Read(const std::string& body) { return qk_proc_test::ReadProcedures(c, inst, body, &Message); }
  // Reads one procedure with the body and runs it once.
  double Run(const std::string& declarationsAndBody, CTestData* result) {
    if (!inst.Procedures.first) {
      EXPECT_TRUE(Read("procedure P(); " + declarationsAndBody + " end_procedure;")) << Message;
      EXPECT_EQ(MessageTexts(c.Errors), std::vector<std::string>{}) << declarationsAndBody;
    }
    qk_proc::CProcedure* p = inst.Procedure(0);
    if (!p) return -1;
    RunDataDriven(inst, p);
    EXPECT_EQ(p->RunState(), rsIdle) << declarationsAndBody;
    return ValueReal(result->At(0));
  }
  void Set(CTestData* e, double v) { qk_def::SetValueLongReal(&e->At(0), v); }
};

TEST(ProcedureStatements, ConditionalsRunToTheirEnd) {
  const std::string body =
      "begin if x > 5 then y = 1 elsif x > 2 then y = 2 elsif x = 2 then y = 4 else y = 3 end end";
  struct {
    double X, Y;
  } cases[] = {{7, 1}, {3, 2}, {2, 4}, {1, 3}};
  TDataDriven t;
  for (const auto& tc : cases) {
    t.Set(t.x, tc.X);
    EXPECT_EQ(t.Run(body.substr(0, body.size() - 4), t.y), tc.Y) << tc.X;
  }
}

TEST(ProcedureStatements, LoopsRunToTheirEnd) {
  struct {
    const char* Body;
    const char* Result;
    double Expected;
  } cases[] = {
      // exit and continue belong to the innermost loop.
      {"begin i = 0; y = 0; loop i = i + 1; if i > 10 then exit end; if i % 2 = 0 then continue end; y = y + i end",
       "y", 25},
      {"begin i = 0; y = 0; while i < 5 do i = i + 1; y = y + 2 end", "y", 10},
      {"begin i = 0; repeat i = i + 3 until i >= 10", "i", 12},
      {"begin y = 0; for k = 1 to 4 do y = y + k end", "y", 10},
      {"begin y = 0; for k := 10 to 1 by -3 do y = y + k end", "y", 22},
      {"begin y = 0; for k = 5 to 1 do y = y + 1 end", "y", 0},
      {"begin y = 0; loop y = y + 1; if y >= 3 then exit end; loop exit end end", "y", 3},
  };
  for (const auto& tc : cases) {
    TDataDriven t;
    CTestData* r = std::string(tc.Result) == "y" ? t.y : t.i;
    EXPECT_EQ(t.Run(tc.Body, r), tc.Expected) << tc.Body;
  }
}

TEST(ProcedureStatements, SwitchOverBooleansRealsAndStrings) {
  {
    TDataDriven t;
    const char* body = "begin y = 0; switch x of case 3; y = 30; case 1, 2; y = 10; else y = 99 end";
    for (auto [x, y] : {std::pair{2.0, 10.0}, {1.0, 10.0}, {3.0, 30.0}, {7.0, 99.0}}) {
      t.Set(t.x, x);
      EXPECT_EQ(t.Run(body, t.y), y) << x;
    }
  }
  {
    TDataDriven t;
    const char* body = "begin switch x > 1 of case true; y = 1; case false; y = 0 end";
    t.Set(t.x, 5);
    EXPECT_EQ(t.Run(body, t.y), 1);
    t.Set(t.x, 0);
    EXPECT_EQ(t.Run(body, t.y), 0);
  }
  {
    TDataDriven t;
    const char* body = "begin y = 0; switch s of case 'b', 'c'; y = 2; case 'a'; y = 1 end";
    for (auto [s, y] : {std::pair{"c", 2.0}, {"a", 1.0}, {"z", 0.0}}) {
      qk_def::SetValueString(&t.s->At(0), DWORD(std::strlen(s)), s);
      EXPECT_EQ(t.Run(body, t.y), y) << s;
    }
  }
  {  // no case at all: straight to the else part, or past end
    TDataDriven t;
    EXPECT_EQ(t.Run("begin switch x of else y = 5 end", t.y), 5);
    TDataDriven u;
    u.Set(u.y, 7);
    EXPECT_EQ(u.Run("begin switch x of end; y = y + 1", u.y), 8);
  }
  {  // a duplicated value is reported and both entries stay
    TDataDriven t;
    ASSERT_TRUE(t.Read("procedure P(); begin switch x of case 1; y = 1; case 1; y = 2 end end_procedure;"));
    EXPECT_EQ(MessageTexts(t.c.Errors), std::vector<std::string>{qk_proc_::_Case_duplicated});
    const BYTE* code = t.inst.Procedure(0)->Code();
    ASSERT_EQ(GetOperand<DWORD>(code, 0) & kOpMask, DWORD(opJumpTable));
    EXPECT_EQ(GetOperand<DWORD>(code, ops::kTableCount), 2u);
    t.Set(t.x, 1);
    RunDataDriven(t.inst, t.inst.Procedure(0));
    EXPECT_NE(ValueReal(t.y->At(0)), 0);
  }
}

TEST(ProcedureStatements, GotoReturnMoveAndSend) {
  {
    TDataDriven t;
    EXPECT_EQ(t.Run("label L1, L2; begin y = 0; goto L2; L1: y = y + 1; L2: y = y + 10; if y < 30 then goto L1 end",
                    t.y),
              32);
  }
  {
    TDataDriven t;
    EXPECT_EQ(t.Run("begin y = 1; return; y = 2", t.y), 1);
  }
  {
    TDataDriven t;
    t.Run("begin move a[1], b[2], 3", t.y);
    std::vector<double> got;
    for (INT j = 0; j < 5; ++j) got.push_back(ValueReal(t.b->At(j)));
    EXPECT_EQ(got, (std::vector<double>{0, 0, 2, 3, 4}));
    // The copy stops at the first index the source refuses (a has 0 to 3).
    TDataDriven u;
    qk_main::TakeLogEntries();
    u.Run("begin move a[2], b[0], 1000000", u.y);
    EXPECT_EQ(ValueReal(u.b->At(0)), 3);
    EXPECT_EQ(ValueReal(u.b->At(1)), 4);
    EXPECT_EQ(ValueReal(u.b->At(2)), 0);
    EXPECT_EQ(qk_main::TakeLogEntries().size(), 1u);  // one refusal, not one an index
    qk_main::TakeStopRequests();
    // A count of 0 or less copies nothing.
    TDataDriven v;
    v.Run("begin move a[0], b[0], 0 - 2", v.y);
    EXPECT_EQ(ValueReal(v.b->At(0)), 0);
  }
  {
    TDataDriven t;
    t.c.Flags |= qk_comp::kModeRunBuild;
    t.Run("begin send self, children", t.y);
    ASSERT_EQ(t.inst.Activations.size(), 2u);
    EXPECT_EQ(t.inst.Activations[0].second, qk_comp::rhSelf);
    EXPECT_EQ(t.inst.Activations[1].second, qk_comp::rhChildren);
    EXPECT_EQ(t.inst.Activations[0].first, kNoSendModule);
  }
}

// A second data-driven instrument "Other" beside the instrument of t,
// both known to the compiler's administrator while the object lives.
struct TOtherInstrument {
  TDataDriven& t;
  CProcInstrument other;
  explicit TOtherInstrument(TDataDriven& owner) : t(owner) {
    std::snprintf(other.Name.Text, sizeof other.Name.Text, "%s", "Other");
    other.StateFlags |= qk_vinst::sfDataDriven;
    t.c.Administrator.AddInstrument(&other);
    t.c.Administrator.AddInstrument(&t.inst);
    t.c.PCompiledInstrument = &t.inst;
  }
  ~TOtherInstrument() {
    t.c.Administrator.RemoveInstrument(&other);
    t.c.Administrator.RemoveInstrument(&t.inst);
  }
  TOtherInstrument(const TOtherInstrument&) = delete;
  TOtherInstrument& operator=(const TOtherInstrument&) = delete;
};

// Every instruction of a block starts 8-aligned, so that every pointer
// operand is aligned in memory (each stands at an offset of 8 in its
// instruction): one procedure with a statement of each kind of code.
TEST(ProcedureStatements, EveryInstructionOfTheCodeStartsAligned) {
  TDataDriven t;
  t.c.Flags |= qk_comp::kModeRunBuild;
  TOtherInstrument o(t);
  CProcInstrument& other = o.other;
  ASSERT_TRUE(qk_proc_test::ReadProcedures(t.c, other, "procedure Bump(var w : real); begin w = w * 10 end_procedure;"));
  ASSERT_TRUE(t.Read("procedure P(); label L1; begin L1: Other.Bump(y); b[1] = y; if y > 0 then y = 0 end; "
                     "commit; while y < 0 do y = y + 1 end; switch x of case 1; y = 2 end; move a[0], b[0], 2; "
                     "send self; if y > 5 then goto L1 end; return end_procedure;"))
      << t.Message;
  EXPECT_EQ(MessageTexts(t.c.Errors), std::vector<std::string>{});
  const CProcedure* p = t.inst.Procedure(0);
  ASSERT_NE(p, nullptr);
  std::vector<DWORD> kinds;
  for (DWORD at = 0; at < p->CodeSize();) {
    const DWORD op = GetOperand<DWORD>(p->Code(), at) & kOpMask;
    ASSERT_LE(op, kLastOpCode);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(p->Code() + at) % 8) << "code " << op << " at " << at;
    kinds.push_back(op);
    at += kInstructionSize[op];
  }
  for (const DWORD op : {opNop, opJump, opJumpFalse, opJumpTable, opReturn, opSetDataElement, opSetDataElementIndexed,
                         opMove, opCall, opSend})
    EXPECT_NE(kinds.end(), std::find(kinds.begin(), kinds.end(), op)) << "no code " << op;
}

TEST(ProcedureStatements, LocalSectionsParametersAndCalls) {
  // A local variable and a result; the function is called from another
  // procedure of the same instrument, which writes the result.
  TDataDriven t;
  ASSERT_TRUE(t.Read("procedure Twice(v : real) : real; var w : real; end_var begin w = v * 2; return w end_procedure;"
                     "procedure P(); begin y = Twice(x + 1) end_procedure;"))
      << t.Message;
  EXPECT_EQ(MessageTexts(t.c.Errors), std::vector<std::string>{});
  t.Set(t.x, 4);
  for (int n = 0; n < 2; ++n) t.inst.Procedure(n)->Initialize(&t.inst);
  EXPECT_EQ(MessageTexts(t.c.Errors), std::vector<std::string>{});
  RunDataDriven(t.inst, t.inst.Procedure(1));
  EXPECT_EQ(ValueReal(t.y->At(0)), 10);
}

TEST(ProcedureStatements, CallOfAnotherInstrumentWritesBack) {
  TDataDriven t;
  TOtherInstrument o(t);
  CProcInstrument& other = o.other;
  // The callee: a by-value parameter (an "&" argument gets its final value
  // back) and a by-reference one (written through its link).
  ASSERT_TRUE(qk_proc_test::ReadProcedures(t.c, other,
                                           "procedure Bump(v : real; var w : real); begin v = v + 1; w = w * 10 "
                                           "end_procedure;"));
  ASSERT_TRUE(t.Read("procedure P(); begin Other.Bump(&x, y) end_procedure;")) << t.Message;
  other.Procedure(0)->Initialize(&other);
  t.Set(t.x, 1);
  t.Set(t.y, 2);
  RunDataDriven(t.inst, t.inst.Procedure(0));
  EXPECT_EQ(MessageTexts(t.c.Errors), std::vector<std::string>{});
  EXPECT_EQ(ValueReal(t.x->At(0)), 2);
  EXPECT_EQ(ValueReal(t.y->At(0)), 20);
}

TEST(ProcedureStatements, CodeLongerThanOneBlock) {
  // 3,000 assignments take more than the first block of code: it grows and
  // is cut to its size at the end.
  std::string body = "begin y = 0";
  for (int n = 0; n < 3000; ++n) body += "; y = y + 1";
  TDataDriven t;
  EXPECT_EQ(t.Run(body, t.y), 3000);
  EXPECT_EQ(t.inst.Procedure(0)->CodeSize(), 3001 * kInstructionSize[opSetDataElement] + kInstructionSize[opEnd]);
}

// Procedure texts with faults: every message and warning, in order; the
// instrument's reading goes on behind each.
TEST(ProcedureStatements, CompileFaults) {
  namespace p = qk_proc_;
  struct TCase {
    std::string Text;
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
  } cases[] = {
      {"procedure P(); x = 1 end_procedure;", {p::_Expected_declaration}, {}},
      {"procedure P(); begin while x > 0 do exit end end_procedure;", {qk_err_::_Expected_end}, {}},
      {"procedure P(); begin if x > 1 y = 2 end end_procedure;", {p::_Expected_then, p::_Expected_elsif_else_end}, {}},
      {"procedure P(); begin if x > 1 then y = 2 elsif x > 0 then y = 1 end_procedure;", {p::_Expected_else_end}, {}},
      {"procedure P(); begin if x > 1 then y = 2 end_procedure;", {p::_Expected_elsif_else_end}, {}},
      {"procedure P(); begin while x > 1 y = 2 end end_procedure;", {p::_Expected_do, qk_err_::_Expected_end}, {}},
      {"procedure P(); begin repeat y = 2; end_procedure;", {p::_Expected_until}, {}},
      {"procedure P(); begin for s = 1 to 2 do y = 1 end end_procedure;", {p::_Expected_numeric_variable}, {}},
      {"procedure P(); begin for k = 1 5 do y = 1 end end_procedure;", {p::_Expected_to}, {}},
      {"procedure P(); begin for k = 1 to 5 by x do y = 1 end end_procedure;", {p::_Step_not_constant}, {}},
      {"procedure P(); begin switch x of case x; y = 1 end end_procedure;", {p::_Case_not_constant}, {}},
      {"procedure P(); begin switch x of case 'a'; y = 1 end end_procedure;", {qk_err_::_Type_mismatch}, {}},
      {"procedure P(); begin switch x of y = 1 end end_procedure;", {p::_Expected_case_else_end}, {}},
      {"procedure P(); label L; begin goto L end_procedure;", {std::string(p::_Label_not_placed) + "L"}, {}},
      {"procedure P(); begin goto M end_procedure;", {p::_Undefined_label}, {}},
      {"procedure P(); label L; begin L: y = 1; L: y = 2 end_procedure;", {p::_Label_placed_twice}, {}},
      {"procedure F() : real; begin return; end_procedure;", {p::_Must_return_value}, {}},
      {"procedure F; begin y = 1 end_procedure;", {p::_Must_return_value}, {}},
      {"procedure F() : real; begin pause 1; return 1 end_procedure;",
       {p::_Suspension_only_in_OnActivate, p::_Suspension_not_with_result}, {}},
      {"procedure P(); begin move x, b[0], 1 end_procedure;", {p::_Expected_array}, {}},
      {"procedure P(); begin b = 1 end_procedure;", {qk_err_::_Expected_LSquareBracket}, {}},
      {"procedure P(); begin r = 1 end_procedure;", {qk_err_::_Cannot_assign_readonly_dataelement}, {}},
      {"procedure P(a : real; a : real); begin y = 1 end_procedure;", {qk_err_::_Identifier_redefined}, {}},
      {"procedure P(); begin if true then y = 1 end end_procedure;", {}, {p::_Condition_always_true}},
      {"procedure P(); begin while c = 300 do y = 1 end end_procedure;", {}, {p::_Condition_always_false}},
      {"procedure P(); begin while 300 <> c do y = 1 end end_procedure;", {}, {p::_Condition_always_true}},
      {"procedure P(); begin for c = 1 to 300 do y = 1 end end_procedure;", {}, {p::_Condition_always_false}},
      {"procedure P(); begin loop end end_procedure;", {}, {}},
  };
  for (const TCase& tc : cases) {
    TDataDriven t;
    CTestData* c = t.c.AddReal("c", 0);
    c->Type = 3;  // shortcard: 0 to 255
    t.c.AddReal("r", 0, qk_proc_test::kVariable | qk_proc_test::kScalar | qk_expr::dkInputOnly);
    EXPECT_TRUE(t.Read(tc.Text + " flag;")) << tc.Text << ": " << t.Message;
    EXPECT_EQ(MessageTexts(t.c.Errors), tc.Errors) << tc.Text;
    EXPECT_EQ(MessageTexts(t.c.Warnings), tc.Warnings) << tc.Text;
    EXPECT_EQ(t.inst.Flag, 1) << tc.Text;  // the entry behind was read
  }
  // An empty loop emits no code: the procedure is its End alone.
  TDataDriven t;
  ASSERT_TRUE(t.Read("procedure P(); begin loop end end_procedure;"));
  EXPECT_EQ(t.inst.Procedure(0)->CodeSize(), kInstructionSize[opEnd]);
}

}  // namespace
