// One time step of the scheduler: Prepare and Action over 10,000 scheduled
// expressions in 10 sections with mixed periods and offsets (due checks,
// advances, the evaluation queue, each due element's activation event and
// evaluation call, and the re-arming), beside a loop over a vector of the
// same next times doing the same compare-and-advance.
//
// The expressions are constants, so an evaluation call finds nothing to
// compute: the comparison is the scheduler's timing work against the
// plain loop, which computes nothing either. Computing the expressions of
// due elements is measured by bench_scheduled.cpp (scheduled_pass) and the
// expression benchmarks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../core/qk_main/qk_comp/tests/test_compiler.h"
#include "../../core/qk_main/qk_sys/tests/scheduler_fixture.h"
#include "qk_data/expression.h"
#include "qk_data/module.h"
#include "qk_expr/element.h"
#include "qk_net/value.h"
#include "qk_sys/scheduler.h"
#include "bench_elements.h"
#include "ratio.h"
#include "utilkit/storage_new.h"

namespace {

constexpr int kPrepareSections = 10;
constexpr int kPrepareElementsPerSection = 1000;
constexpr qk::LONGLONG kPrepareStepMs = 1000;
// Timers of the elements in turn: period, offset (seconds).
const char* const kPrepareTimers[] = {"1", "2, 0", "5, 1", "10", "3, 2", "60, 30", "1, 0", "20"};

struct TPrepare {
  qk_test::CTestCompiler compiler;
  qk_sys_fixture::CClockScheduler<> scheduler;
  qk_sys_fixture::CScriptedKernelTiming kernel;
  // The plain side: the same next times and periods.
  std::vector<qk::LONGLONG> next;
  std::vector<qk::LONGLONG> period;
  qk::LONGLONG now = 0;

  TPrepare() {
    qk_data::Init_();
    qkbench::MakeBenchInput(compiler);
    scheduler.PCompiler = &compiler;
    scheduler.RuntimeIndex = 1;
    compiler.PScheduler = &scheduler;
    int n = 0;
    for (int k = 0; k < kPrepareSections; ++k) {
      const std::string sectionName = "sched" + std::to_string(k);
      auto* s = dynamic_cast<qk_data::CScheduledSection*>(compiler.GlobalTree.AddSection(
          0, 0, qk_data::dkScheduled, qk::DWORD(sectionName.size()), sectionName.c_str()));
      for (int i = 0; i < kPrepareElementsPerSection; ++i, ++n) {
        auto* e = qkbench::MakeBenchScheduled(compiler, s, "e" + std::to_string(n), "2 * " + std::to_string(n),
                                              kPrepareTimers[n % (sizeof kPrepareTimers / sizeof kPrepareTimers[0])]);
        if (!(e->ExpressionFlags & qk_data::xfConstant)) std::abort();  // the figure assumes constants
      }
      scheduler.RegisterSection(s);
    }
    kernel.T0 = 1000;
    kernel.A = 500;
    scheduler.StartTiming(&kernel);
    now = kernel.T0;
    // The plain side starts from the scheduler's own next times.
    for (int k = 0; k < kPrepareSections; ++k) {
      auto* s = dynamic_cast<qk_expr::CIdSection*>(compiler.GlobalTree.RootSection.Slot(qk::DWORD(k + 1)));
      for (qk::DWORD i = 0; i < s->NumberOfElements(); ++i) {
        auto* e = static_cast<qk_data::CScheduledExpression*>(s->Slot(i));
        next.push_back(e->NextTime);
        period.push_back(e->Period);
      }
    }
  }
  ~TPrepare() { compiler.PScheduler = &compiler.Scheduler; }
};

TPrepare& Prepared() {
  static TPrepare data;
  return data;
}

// One time step of the scheduler.
void SchedulerStep() {
  TPrepare& d = Prepared();
  ++d.compiler.StepSequence;
  d.now += kPrepareStepMs;
  d.kernel.Step = d.now;
  d.scheduler.Now = d.now;
  d.kernel.Arms.clear();
  d.scheduler.Prepare(qk_sys::srTimer);
  d.scheduler.Action(qk_sys::srTimer);
}

// The same compare-and-advance over a vector of next times.
qk::LONGLONG PlainStep() {
  static qk::LONGLONG now = 1000;
  TPrepare& d = Prepared();
  now += kPrepareStepMs;
  qk::LONGLONG earliest = qk_data::kNeverDue;
  for (std::size_t i = 0; i < d.next.size(); ++i) {
    if (d.next[i] <= now) d.next[i] = qk_data::NextGridTime(d.next[i], now, d.period[i], true);
    if (d.next[i] < earliest) earliest = d.next[i];
  }
  return earliest;
}

void BM_SchedulerPrepareAction(benchmark::State& state) {
  for (auto _ : state) SchedulerStep();
  state.SetItemsProcessed(state.iterations() * kPrepareSections * kPrepareElementsPerSection);
}
BENCHMARK(BM_SchedulerPrepareAction);

void BM_PlainNextTimes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainStep());
  state.SetItemsProcessed(state.iterations() * kPrepareSections * kPrepareElementsPerSection);
}
BENCHMARK(BM_PlainNextTimes);

QK_RATIO("scheduler_prepare", [] { SchedulerStep(); }, [] { qkbench::Keep(PlainStep()); });

}  // namespace
