// Stepping through the merged history of 8 plain elements with 10,000
// buffered samples each (GetNextValue from the oldest value to the end),
// beside a k-way merge of the same samples with std::priority_queue.
#include <benchmark/benchmark.h>

#include <queue>
#include <vector>

#include "../../core/qk_main/qk_comp/tests/test_compiler.h"
#include "qk_data/merger.h"
#include "qk_data/module.h"
#include "qk_expr/element.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"
#include "ratio.h"

namespace {

constexpr int kElements = 8;
constexpr qk::DWORD kSamples = 10000;

// A plain element whose value the benchmark sets before each activation.
class CSampledElement : public qk_expr::CDataElement {
 public:
  double Value = 0;
  bool GetValueErrorString(qk::DWORD, char*, qk_def::TValue& value, qk::INT) override {
    qk_def::SetValueLongReal(&value, Value);
    return true;
  }
};

struct TMerged {
  qk_test::CTestCompiler compiler;
  qk_vinst::CInstrument viewer;
  qk_data::CHistoricalValueMerger merger;
  CSampledElement elements[kElements];
  // The same samples per element, in time order: (time, value).
  std::vector<std::vector<std::pair<qk_def::CUTC, double>>> series;

  TMerged() {
    qk_data::Init_();
    viewer.PCompiler = &compiler;
    merger.Init(&viewer, qk_data::hvkValues);
    series.resize(kElements);
    for (CSampledElement& e : elements) {
      e.PExpressionEngine = &compiler;
      merger.RegisterDataElement(&e, 0, false, kSamples);
    }
    for (qk::DWORD step = 1; step <= kSamples; ++step) {
      compiler.StepJD = 2460000.0 + step / 86400.0;
      compiler.StepSequence = step;
      for (int i = 0; i < kElements; ++i) {
        elements[i].Value = step * 10.0 + i;
        series[i].push_back({compiler.GetCurrentStepUTC(), elements[i].Value});
      }
      viewer.CallActionHooks(1);
    }
  }
  ~TMerged() { merger.Done(); }
};

TMerged& Merged() {
  static TMerged data;
  return data;
}

// Every merged value from the oldest one on; the sum of the values.
double StepThrough() {
  TMerged& d = Merged();
  qk_data::CMergerValueInfo info;
  double sum = 0;
  qk::DWORD r = d.merger.GetValueTime(qk_data::kLiveGroup, d.series[0].front().first, info);
  while (r == qk_data::ecSuccess) {
    sum += info.Value.LongReal;
    const qk_expr::TSequentialState state = info.SequentialState;
    r = d.merger.GetNextValue(qk_data::kLiveGroup, state, info);
  }
  return sum;
}

// The same samples merged with a priority queue (equal times in element
// order), each value copied out as the merger copies it.
double PriorityQueueMerge() {
  TMerged& d = Merged();
  struct THead {
    qk_def::CUTC time;
    int element;
    std::size_t position;
    bool operator>(const THead& o) const {
      if (time.Less(o.time)) return false;
      if (o.time.Less(time)) return true;
      return element > o.element;
    }
  };
  std::priority_queue<THead, std::vector<THead>, std::greater<THead>> heads;
  for (int i = 0; i < kElements; ++i) heads.push({d.series[i][0].first, i, 0});
  double sum = 0;
  while (!heads.empty()) {
    THead h = heads.top();
    heads.pop();
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, d.series[h.element][h.position].second);
    sum += v.LongReal;
    qk_def::DoneValue(&v);
    if (++h.position < d.series[h.element].size()) {
      h.time = d.series[h.element][h.position].first;
      heads.push(h);
    }
  }
  return sum;
}

void BM_MergerNext(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(StepThrough());
  state.SetItemsProcessed(state.iterations() * kElements * kSamples);
}
BENCHMARK(BM_MergerNext);

void BM_PriorityQueueMerge(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PriorityQueueMerge());
  state.SetItemsProcessed(state.iterations() * kElements * kSamples);
}
BENCHMARK(BM_PriorityQueueMerge);

QK_RATIO("merger_next", [] { qkbench::Keep(StepThrough()); }, [] { qkbench::Keep(PriorityQueueMerge()); });

}  // namespace
