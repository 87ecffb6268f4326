// The data viewer's browse read against a plain loop over the merger: four
// archived elements of 25,000 samples each (2 ms apart) in the viewer's
// one-minute window, read whole while browsing over the locked snapshot of
// the landed history merger. Ours is the viewer's stepped read through its
// real read path, started as the viewer rereads its window (command 2018):
// a page read at the window start and then steps of at most 100 values,
// each coming back through the handler window when the framework's own
// loop is next idle (no painting: the viewer is not shown). Theirs is a
// plain loop calling the same merger's GetValueTime at the window start
// and GetNextValue over the same snapshot until it has no more, for the
// same 100,000 values.
//
// Both sides check that they brought every value (the count, no step of
// more than 100 values, and the last sample of each element in the
// viewer's series; the loop's count and last stamp) and abort otherwise.
// The viewer runs on the tests' reading fixture inside the host of the
// basic instruments, in UTC.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "ratio.h"
#include "scene.h"
#include "reading_fixture.h"
#include "test_host.h"
#include "views/vtest.h"

namespace deview_read_bench {

namespace {

using qk::DWORD;
using vi_deview_test::kMs;

constexpr int kReadElements = 4;
constexpr int kReadPerElement = 25000;
constexpr int kReadValues = kReadElements * kReadPerElement;
// The read's window is the fixture's minute. Each element has one sample
// 3 s before it (so that every element is in the merged read from the
// window's start) and then 25,000 samples 2 ms apart from 2 s into it; the
// elements' samples lie half a millisecond after one another, so that no
// two values share a stamp.
constexpr double kReadLeadMs = -3000;
constexpr double kReadFirstMs = 2000;
constexpr double kReadSpacingMs = 2;
constexpr double kReadStaggerMs = 0.5;
constexpr int kReadWaitMs = 60000;

[[noreturn]] void ReadBenchFailed(const char* what) {
  std::fprintf(stderr, "bench_vi_deview: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchReadSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("TZ", "UTC", 1);
});

struct TReadScene {
  vi_basic_test::CTestHost Host;
  std::unique_ptr<vi_deview_test::CReadingFixture> Fixture;  // ends before the host
  qk_data::CMergerValueInfo Loop;  // the plain loop's record, reused

  TReadScene() {
    ::tzset();
    Host.RunDirFiles.push_back(std::string(QK_RUN_DIR) + "/vi_deview.so");
    if (!Host.Start()) ReadBenchFailed(("the host did not start: " + Host.Error).c_str());
    Fixture = std::make_unique<vi_deview_test::CReadingFixture>(kReadElements);
    // The steps' trace lines are written as in a run, not collected.
    dbgcon::SetSink({});
    dbgcon::Enable(false);
    const double day = Fixture->day0;
    for (std::size_t k = 0; k < Fixture->elements.size(); ++k) {
      vi_deview_test::CScriptedArchive& e = *Fixture->elements[k];
      const double stagger = double(k) * kReadStaggerMs;
      e.Samples.emplace_back(day + (kReadLeadMs + stagger) * kMs, -1.0);
      e.Fill(day + (kReadFirstMs + stagger) * kMs, kReadPerElement, kReadSpacingMs);
    }
    vi_deview::CViewer& v = *Fixture->viewer;
    v.ApplyBrowseMode(false);
    if (v.MergerLock == qk_data::kNoMergerHandle) ReadBenchFailed("browse mode did not lock the merger");
    WaitIdle();
    // The window back at the fixture's minute.
    const int before = Fixture->viewer->Values;
    v.BrowseToTime(vi_deview_test::AtJD(day), 1, 0);
    WaitIdle();
    if (InWindow() != kReadValues) ReadBenchFailed("the window does not hold the 100,000 values");
    Fixture->viewer->InEvent = 0;
    Fixture->viewer->MostInEvent = 0;
    CheckRead(before);
  }
  // The scripted samples inside the viewer's window.
  int InWindow() const {
    const vchart::CTimeAxis& axis = Fixture->viewer->chart.TimeAxis;
    int n = 0;
    for (const vi_deview_test::CScriptedArchive* e : Fixture->elements)
      for (const auto& sample : e->Samples)
        n += sample.first >= axis.Start.JulianDate && sample.first <= axis.End.JulianDate ? 1 : 0;
    return n;
  }

  // The framework's own loop runs until the read is over.
  void WaitIdle() {
    vi_deview_test::CReadingFixture& f = *Fixture;
    const bool idle = vtest::RunUntil(
        [&] {
          return f.viewer->chart.RunState == vi_deview::kCommandIdle && f.viewer->readState == vi_deview::rsIdle &&
                 f.viewer->receiver.InFlight == 0;
        },
        kReadWaitMs);
    if (!idle) ReadBenchFailed("the viewer's read did not end");
  }
  void CheckRead(int before) {
    vi_deview_test::CReadingFixture& f = *Fixture;
    if (f.viewer->Values - before != kReadValues) ReadBenchFailed("the viewer's read missed values");
    if (f.viewer->MostInEvent > 100) ReadBenchFailed("a read step took more than 100 values");
    for (int s = 0; s < kReadElements; ++s)
      if (f.LastBuffered(s) != double(kReadPerElement - 1)) ReadBenchFailed("a series lacks its last sample");
  }

  // The window read again from its start, as the viewer rereads it.
  void Ours() {
    vi_deview::CViewer& v = *Fixture->viewer;
    const int before = Fixture->viewer->Values;
    Fixture->viewer->Commands.clear();
    v.PostCommand(&v, vcore::evCommand, vi_deview::cmRereadWindow);
    WaitIdle();
    CheckRead(before);
  }

  // From the window's start to the last value, the values before the
  // start passed over as the viewer passes them.
  void Theirs() {
    vi_deview_test::CReadingFixture& f = *Fixture;
    const DWORD lock = f.viewer->MergerLock;
    const qk_def::CUTC start = f.viewer->chart.TimeAxis.Start;
    const double last = f.elements.back()->Samples.back().first;
    DWORD result = f.merger->GetValueTime(lock, start, Loop);
    int values = 0;
    double lastTime = 0;
    while (result == qk_data::ecSuccess) {
      if (!Loop.UTC.Less(start)) {
        ++values;
        lastTime = Loop.UTC.JulianDate;
      }
      const qk_expr::TSequentialState state = Loop.SequentialState;
      result = f.merger->GetNextValue(lock, state, Loop);
    }
    if (values != kReadValues) ReadBenchFailed("the merger loop missed values");
    if (lastTime != last) ReadBenchFailed("the merger loop did not reach the last sample");
    qkbench::Keep(lastTime);
  }
};

TReadScene& ReadScene() { return qkbench::SharedScene<TReadScene>(); }

}  // namespace

void BM_SteppedBrowseRead(benchmark::State& state) {
  for (auto _ : state) ReadScene().Ours();
}
BENCHMARK(BM_SteppedBrowseRead)->Unit(benchmark::kMillisecond);

void BM_MergerNextLoop(benchmark::State& state) {
  for (auto _ : state) ReadScene().Theirs();
}
BENCHMARK(BM_MergerNextLoop)->Unit(benchmark::kMillisecond);

QK_RATIO("stepped_read_vs_merger_loop", [] { ReadScene().Ours(); }, [] { ReadScene().Theirs(); });

}  // namespace deview_read_bench
