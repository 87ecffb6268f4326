// One scheduler pass over 10,000 due scheduled expressions through their
// Evaluate (due check, advance, section condition, action, evaluation and
// store with change detection), beside evaluating the same trees with the
// engine's EvaluateExpression alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../../core/qk_main/qk_comp/tests/test_compiler.h"
#include "qk_data/expression.h"
#include "qk_data/module.h"
#include "qk_expr/element.h"
#include "qk_net/value.h"
#include "bench_elements.h"
#include "ratio.h"
#include "utilkit/storage_new.h"

namespace {

constexpr int kScheduledCount = 10000;

struct TScheduled {
  qk_test::CTestCompiler compiler;
  std::vector<qk_data::CScheduledExpression*> elements;
  qk_data::CVariable* input = nullptr;
  qk::ULONGLONG now = 0;

  TScheduled() {
    qk_data::Init_();
    input = qkbench::MakeBenchInput(compiler);
    auto* s = dynamic_cast<qk_data::CScheduledSection*>(
        compiler.GlobalTree.AddSection(0, 0, qk_data::dkScheduled, 5, "sched"));
    for (int i = 0; i < kScheduledCount; ++i) {
      // Period 0: due at every pass.
      auto* e = qkbench::MakeBenchScheduled(compiler, s, "e" + std::to_string(i), "a * 2 + " + std::to_string(i), "0");
      e->SetNextTime1(0);
      elements.push_back(e);
    }
  }
};

TScheduled& Scheduled() {
  static TScheduled data;
  return data;
}

// The scheduler's pass: each due element advanced and evaluated.
void SchedulerPass() {
  TScheduled& d = Scheduled();
  ++d.compiler.StepSequence;
  d.now += 1000;
  for (qk_data::CScheduledExpression* e : d.elements) {
    qk_expr::TTime64 nearest = ~qk_expr::TTime64(0);
    if (!e->IsNextTimeLE1(d.now, 0, nearest)) continue;
    e->ExpressionFlags |= qk_data::xfDue1;
    e->IncrementNextTime1(d.now, 0, nearest, (e->ExpressionFlags & qk_data::xfCatchUp1) != 0);
    e->Evaluate(e->ExpressionFlags & qk_data::kEvaluatePassMask);
    e->ExpressionFlags &= ~qk_data::xfDue1;
  }
}

// The same trees through the engine alone.
double EngineOnly() {
  TScheduled& d = Scheduled();
  double sum = 0;
  for (qk_data::CScheduledExpression* e : d.elements) {
    qk_def::TValue v{};
    d.compiler.EvaluateExpression(e->PExpression, qk_def::vtUnknown, v, nullptr, nullptr);
    sum += v.LongReal;
    qk_def::DoneValue(&v);
  }
  return sum;
}

void BM_SchedulerPass(benchmark::State& state) {
  for (auto _ : state) SchedulerPass();
  state.SetItemsProcessed(state.iterations() * kScheduledCount);
}
BENCHMARK(BM_SchedulerPass);

void BM_EngineEvaluateOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(EngineOnly());
  state.SetItemsProcessed(state.iterations() * kScheduledCount);
}
BENCHMARK(BM_EngineEvaluateOnly);

QK_RATIO("scheduled_pass", [] { SchedulerPass(); }, [] { qkbench::Keep(EngineOnly()); });

}  // namespace
