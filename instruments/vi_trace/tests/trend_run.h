// What the tests of a running trend share: the fixture trend.qk (a trend
// of three items, and a closed one), activations once a simulated second
// as the trend's timer gives them, the output element, the archive files
// of a run, and a host started on the fixture.
//
// Threads: the GUI thread (the test's). Errors: false with the reason in
// the host's Error.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "qk_net/value.h"
#include "section_compiler.h"
#include "set_ticks.h"
#include "trace_host.h"
#include "vi_trace/trend.h"

namespace vi_trace_test {

namespace fs = std::filesystem;
using vi_trace::CTrend;

inline std::string Fixture(const char* name) { return vi_basic_test::ReadFile(fs::path(QK_TEST_DATA_DIR) / name); }

inline bool Output(CTrend* t) {
  qk_def::TValue v{};
  t->GetDataElement(t->Output, t->OutputIndex, &v);
  const bool b = v.Type == qk_def::vtBoolean && v.Boolean;
  qk_def::DoneValue(&v);
  return b;
}

inline void SetOutput(CTrend* t, bool on) {
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, on);
  t->SetDataElement(t->Output, t->OutputIndex, v);
  qk_def::DoneValue(&v);
}

// The millisecond count held and put on a whole second, from which the
// simulated seconds step.
inline w32_test::CHeldTicks& HeldOnASecond() {
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ticks.Hold();
  ticks.Advance(1000 - ticks.Ticks() % 1000);
  return ticks;
}

// One activation a simulated second, as the trend's timer gives them.
inline void RunSeconds(const std::vector<CTrend*>& trends, w32_test::CHeldTicks& ticks, int seconds) {
  for (int second = 0; second < seconds; ++second) {
    for (CTrend* t : trends) {
      SetOutput(t, false);
      t->PrepareActivate(qk_vinst::rsByTimer);
      t->Activate(qk_vinst::rsByTimer);
    }
    ticks.Advance(1000);
  }
}

inline std::vector<std::string> Files(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n.rfind(prefix, 0) == 0 && e.path().extension() == ".DBF") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The dBase file without the date of its last change (header bytes 1 to 3).
inline std::string WithoutDate(std::string bytes) {
  for (std::size_t i = 1; i <= 3 && i < bytes.size(); ++i) bytes[i] = 0;
  return bytes;
}

// The fixture with its file section replaced.
inline std::string WithArchive(const std::string& archive) {
  std::string text = Fixture("trend.qk");
  const std::string file = "file name = 'TRD'; length = hour; end_file;";
  const std::size_t at = text.find(file);
  return at == std::string::npos ? text : text.replace(at, file.size(), archive);
}

struct TRun {
  vi_basic_test::CTestHost Host;
  CTrend* Trend = nullptr;
  CTrend* Closed = nullptr;
  // archive: files of an earlier run (a folder of their own) put beside the application.
  bool Start(const fs::path& archive = {}, const std::string& application = Fixture("trend.qk")) {
    if (!vi_trace_test::StartTraceHost(Host)) return false;
    if (!archive.empty())
      for (const auto& f : fs::directory_iterator(archive)) fs::copy_file(f.path(), Host.RunDir / f.path().filename());
    if (!vi_basic_test::RunText(Host, "trend", application)) return false;
    Trend = vi_trace_test::FindTrend("tr");
    Closed = vi_trace_test::FindTrend("closed");
    return Trend != nullptr && Closed != nullptr;
  }
};

}  // namespace vi_trace_test
