// One scheduler pass over 10,000 due alarmed expressions with four constant
// limits (evaluation, store, limit conditions, delays and state machines;
// the values stay inside the limits, so no event is raised), beside the
// same pass over 10,000 scheduled expressions of the same trees.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../../core/qk_main/qk_comp/tests/test_compiler.h"
#include "qk_data/alarm.h"
#include "qk_data/expression.h"
#include "qk_data/module.h"
#include "qk_expr/element.h"
#include "qk_net/value.h"
#include "bench_elements.h"
#include "ratio.h"
#include "utilkit/storage_new.h"

namespace {

// Builds two parallel sets of expressions once, then times a scheduler pass over either of them.
// The first call of Bench() runs the constructor, which uses Add and Finish to take each
// expression from source text to run data; later passes only advance and evaluate. Both sets share
// one compiler, one input variable and one clock, and differ in the four limits that the alarmed
// set reads between Add and Finish.
constexpr int kAlarmCount = 10000;
constexpr qk::DWORD kAlarmMsgHigh = 255;

struct TAlarmBench {
  qk_test::CTestCompiler compiler;
  std::vector<qk_data::CScheduledExpression*> alarmed;
  std::vector<qk_data::CScheduledExpression*> scheduled;
  // Pass moves this forward for either list, so the time keeps growing when the two measurements
  // alternate.
  qk::ULONGLONG now = 0;
  char msg[kAlarmMsgHigh + 1] = "";

  TAlarmBench() {
    qk_data::Init_();
    qkbench::MakeBenchInput(compiler);
    auto* alarms = dynamic_cast<qk_data::CScheduledSection*>(
        compiler.GlobalTree.AddSection(0, 0, qk_data::kAlarmedKindAll, 6, "alarms"));
    auto* sched = dynamic_cast<qk_data::CScheduledSection*>(
        compiler.GlobalTree.AddSection(0, 0, qk_data::dkScheduled, 5, "sched"));
    const std::pair<qk::DWORD, const char*> limits[] = {{qk_data::laLoWarning, "-100"},
                                                         {qk_data::laHiWarning, "100000"},
                                                         {qk_data::laLoAlarm, "-200"},
                                                         {qk_data::laHiAlarm, "200000"}};
    // Expression i of both lists computes a * 2 + i with a = 1, giving 2 for the first and 10001
    // for the last. That stays between the warning limits -100 and 100000.
    for (int i = 0; i < kAlarmCount; ++i) {
      auto* x = utilkit::StorageNew<qk_data::CAlarmedExpression>();
      Add(alarms, x, "x" + std::to_string(i), i);
      for (const auto& [attribute, text] : limits) {
        // The attribute is read from the compiler's current source, so the source has to be set
        // before each read.
        compiler.SetSource(text);
        x->ReadAttributeData(kAlarmMsgHigh, msg, attribute, 0, false);
      }
      Finish(alarms, x, alarmed);
      auto* e = utilkit::StorageNew<qk_data::CScheduledExpression>();
      Add(sched, e, "e" + std::to_string(i), i);
      Finish(sched, e, scheduled);
    }
  }

  void Add(qk_data::CScheduledSection* s, qk_data::CScheduledExpression* e, const std::string& name, int i) {
    qk_def::SetValueLongReal(&e->InitValue, 0);
    e->Type = qk_def::vtLongReal;
    e->SetId(qk::DWORD(name.size()), name.c_str());
    compiler.GlobalTree.AddElementToSection(qk::DWORD(name.size()), name.c_str(), s, e);
    e->InitElement(s);
    compiler.SetSource("a * 2 + " + std::to_string(i));
    e->ReadAttributeData(kAlarmMsgHigh, msg, qk_data::xaExpression, 0, false);
    compiler.SetSource("0");  // due at every pass
    e->ReadAttributeData(kAlarmMsgHigh, msg, qk_data::xaTimer, 0, false);
  }

  void Finish(qk_data::CScheduledSection* s, qk_data::CScheduledExpression* e,
              std::vector<qk_data::CScheduledExpression*>& into) {
    e->ReadFinished(s, false);
    e->CreateRunData();
    e->Initialize();
    // Zero lies before the first pass time of 1000, so the first pass already finds the element
    // due.
    e->SetNextTime1(0);
    into.push_back(e);
  }
};

TAlarmBench& Bench() {
  static TAlarmBench data;
  return data;
}

// The scheduler's pass: each due element advanced and evaluated.
void Pass(std::vector<qk_data::CScheduledExpression*>& elements) {
  TAlarmBench& d = Bench();
  ++d.compiler.StepSequence;
  d.now += 1000;
  for (qk_data::CScheduledExpression* e : elements) {
    // Starts at the largest value, afresh for each element; the pass makes no use of what the
    // calls leave in it.
    qk_expr::TTime64 nearest = ~qk_expr::TTime64(0);
    if (!e->IsNextTimeLE1(d.now, 0, nearest)) continue;
    // The due bit is set before the flags are masked for Evaluate and cleared after it, so the
    // next pass starts without it.
    e->ExpressionFlags |= qk_data::xfDue1;
    e->IncrementNextTime1(d.now, 0, nearest, (e->ExpressionFlags & qk_data::xfCatchUp1) != 0);
    e->Evaluate(e->ExpressionFlags & qk_data::kEvaluatePassMask);
    e->ExpressionFlags &= ~qk_data::xfDue1;
  }
}

void BM_AlarmPass(benchmark::State& state) {
  for (auto _ : state) Pass(Bench().alarmed);
  // Counts expressions, not passes: 3 iterations report 30000 items.
  state.SetItemsProcessed(state.iterations() * kAlarmCount);
}
BENCHMARK(BM_AlarmPass);

void BM_ScheduledPassOfTheSameTrees(benchmark::State& state) {
  for (auto _ : state) Pass(Bench().scheduled);
  state.SetItemsProcessed(state.iterations() * kAlarmCount);
}
BENCHMARK(BM_ScheduledPassOfTheSameTrees);

QK_RATIO("alarm_pass", [] { Pass(Bench().alarmed); }, [] { Pass(Bench().scheduled); });

}  // namespace
