// The one scene of a benchmark program: made on its first use and ended
// when the benchmarks and ratios are done, while the program still runs
// (main ends the scenes before it returns). A scene that ends a running
// application must not wait for the exit handlers: the application's stop
// runs the framework's loop, which the exit no longer serves.
//
//   void BM_Read(benchmark::State& s) { for (auto _ : s) qkbench::SharedScene<TReadScene>().Ours(); }
//
// Threads: the benchmark's thread only.
#pragma once

namespace qkbench {

// Calls end once the benchmarks and ratios have run, the last given first.
void AtBenchEnd(void (*end)());

// Calls start at the beginning of main, in the order given, while the
// program's thread is still alone: the place for the program's settings
// (testkit::TScopedSetting refuses them once a benchmark started threads)
// and for the scenes that start threads reading them. Returns a dummy so
// that it can initialise a static:
//
//   inline int homeAtStart = qkbench::AtBenchStart([] { ... });
int AtBenchStart(void (*start)());

template <class T>
T& SharedScene() {
  static T* scene = nullptr;
  if (scene == nullptr) {
    scene = new T;
    AtBenchEnd([] {
      delete scene;
      scene = nullptr;
    });
  }
  return *scene;
}

}  // namespace qkbench
