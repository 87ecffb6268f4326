// The one running application of the library's pass benchmarks: the test
// host of the instrument libraries (one per process) with vi_store joined,
// running the alarm's and the journal's parts together, each bench finding
// its own instrument in it.
//
// Threads: the benchmark's. Errors: the program ends with a message when
// the application does not run.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame_host.h"
#include "qk_odbc/engine.h"
#include "section_compiler.h"

namespace store_bench {

// The parts of the application: variables and instruments.
std::string AlarmVariables();
std::string AlarmInstruments();
std::string JournalVariables();
std::string JournalInstruments();

inline vi_basic_test::CTestHost& Host() {
  static vi_basic_test::CTestHost* host = [] {
    auto* h = new vi_basic_test::CTestHost;
    // The library is linked from the host's own run directory, where its
    // archive engine is not beside it: the program brings the engine.
    qk_odbc::Init_();
    std::string error;
    const std::string app = "var\n" + AlarmVariables() + JournalVariables() +
                            "end_var;\ninstrument\n  panel main; owner = background; position = 0, 0, 400, 300; "
                            "end_panel;\n" + AlarmInstruments() + JournalInstruments() + "end_instrument;\n";
    if (!h->Start() || !vi_frame_test::AddLibraries(*h, {"vi_store.so"}, error) ||
        !vi_basic_test::RunText(*h, "sklad", app)) {
      std::fprintf(stderr, "bench_vi_store: the application does not run: %s %s\n", h->Error.c_str(), error.c_str());
      std::exit(1);
    }
    return h;
  }();
  return *host;
}

// A bench's state, started on first use (its Start finds its instrument
// in the application); the program ends when it cannot.
template <class T>
T& Started(const char* instrument) {
  static T* bench = [instrument] {
    auto* b = new T;
    if (!b->Start()) {
      std::fprintf(stderr, "bench_vi_store: the application has no %s\n", instrument);
      std::exit(1);
    }
    return b;
  }();
  return *bench;
}

}  // namespace store_bench
