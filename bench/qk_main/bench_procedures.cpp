// A procedure looping 1,000,000 times over x = x + i * 2, compiled and run
// to its end by the interpreter, beside a C++ loop that evaluates the same
// expression trees through the engine and writes the same elements as
// often. The ratio is the interpreter's overhead over the evaluations.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "../../core/qk_main/qk_proc/tests/procedure_fixture.h"
#include "ratio.h"

namespace {

using qk::DWORD;


struct TLoop {
  qk_proc_test::CProcCompiler compiler;
  qk_proc_test::CProcInstrument instrument;
  qk_proc_test::CTestData* x = nullptr;
  qk_proc_test::CTestData* i = nullptr;
  qk_proc::CProcedure* procedure = nullptr;
  // The trees of the loop's code: the exit test, the two values written.
  qk_expr::TExprTreeRecord* exitTest = nullptr;
  qk_expr::TExprTreeRecord* sum = nullptr;
  qk_expr::TExprTreeRecord* step = nullptr;

  TLoop() {
    instrument.StateFlags |= qk_vinst::sfDataDriven;
    compiler.SettingsRecord.ProcedureInstructionLimit = 0;
    x = compiler.AddReal("x", 0);
    i = compiler.AddReal("i", 0);
    std::string message;
    if (!qk_proc_test::ReadProcedures(compiler, instrument,
                                      "procedure Loop(); begin x = 0; for i = 0 to 999999 do x = x + i * 2 end "
                                      "end_procedure;",
                                      &message) ||
        !compiler.Errors.empty())
      throw std::runtime_error("the procedure does not compile: " + message);
    procedure = instrument.Procedure(0);
    procedure->Initialize(&instrument);
    // The code: Set x, Set i, JumpTrue (exit test), Set x (sum), Set i (step), Jump, End.
    const qk::BYTE* code = procedure->Code();
    DWORD at = 0;
    int set = 0;
    while (at < procedure->CodeSize()) {
      const DWORD op = qk_proc::GetOperand<DWORD>(code, at) & qk_proc::kOpMask;
      if (op == qk_proc::opJumpTrue)
        exitTest = qk_proc::GetOperand<qk_expr::TExprTreeRecord*>(code, at + qk_proc::ops::kCondition);
      if (op == qk_proc::opSetDataElement && ++set >= 3) {
        auto* tree = qk_proc::GetOperand<qk_expr::TExprTreeRecord*>(code, at + qk_proc::ops::kSetValue);
        (set == 3 ? sum : step) = tree;
      }
      at += qk_proc::kInstructionSize[op];
    }
    if (!exitTest || !sum || !step) throw std::runtime_error("unexpected code");
  }

  void Procedure() {
    qk_proc_test::RunDataDriven(instrument, procedure);
    qkbench::Keep(x->At(0).LongReal);
  }

  // The same evaluations and writes without the interpreter.
  void Expressions() {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, 0);
    x->SetValueIndex(v, 0, 0, &instrument);
    i->SetValueIndex(v, 0, 0, &instrument);
    for (;;) {
      compiler.EvaluateExpression(exitTest, qk_def::vtBoolean, v, &instrument, procedure);
      if (v.Boolean) break;
      compiler.EvaluateExpression(sum, qk_def::vtUnknown, v, &instrument, procedure);
      x->SetValueIndex(v, 0, 0, &instrument);
      compiler.EvaluateExpression(step, qk_def::vtUnknown, v, &instrument, procedure);
      i->SetValueIndex(v, 0, 0, &instrument);
    }
    qkbench::Keep(x->At(0).LongReal);
  }
};

TLoop& Loop() {
  static TLoop loop;
  return loop;
}

void BM_ProcedureLoop(benchmark::State& state) {
  for (auto _ : state) Loop().Procedure();
}
BENCHMARK(BM_ProcedureLoop)->Unit(benchmark::kMillisecond);

void BM_ExpressionLoop(benchmark::State& state) {
  for (auto _ : state) Loop().Expressions();
}
BENCHMARK(BM_ExpressionLoop)->Unit(benchmark::kMillisecond);

QK_RATIO("procedure_vs_expressions", [] { Loop().Procedure(); }, [] { Loop().Expressions(); });

}  // namespace
