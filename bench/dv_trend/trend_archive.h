// The archive of the trend viewer's benchmarks: 1,000,000 records of the
// four items LEVEL, TEMP, FLOW and POWER, a record a second into daily
// dBase files, written once by the archive engine into a temporary folder
// (removed when the program ends). The framework is started headless on
// its first use.
//
// Threads: the benchmark's thread only.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dv_trend/trendview.h"
#include "qk_comp/redirection.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "views/vcore.h"
#include "views/view.h"
#include "scene.h"

namespace trend_bench {

namespace fs = std::filesystem;

inline constexpr int kRecords = 1000000;
inline const char* const kItems[4] = {"LEVEL", "TEMP", "FLOW", "POWER"};

class CBenchClock : public vcore::IClock {
 public:
  std::int64_t Seconds = 0;
  void Now(w32::SYSTEMTIME& t) override {
    t = {};
    const std::int64_t s = Seconds;
    t.wYear = 2005, t.wMonth = 3, t.wDay = qk::WORD(1 + s / 86400);
    t.wHour = qk::WORD(s / 3600 % 24), t.wMinute = qk::WORD(s / 60 % 60), t.wSecond = qk::WORD(s % 60);
  }
  bool Set(const w32::SYSTEMTIME&) override { return false; }
};

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
inline const int trendArchiveSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
});

// The archive, written once by the engine.
inline const fs::path& Archive() {
  static const fs::path dir = [] {
    view::Init_();
    dv_trend::Init_();
    const fs::path d = fs::temp_directory_path() / ("qk_bench_trend_" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    qk_comp::CQKRed red;
    const std::string folder = d.string() + "/";
    std::strncpy(red.defaultDir, folder.c_str(), sizeof red.defaultDir - 1);
    qk_vinst::CInstrument instrument;
    instrument.PRed = &red;
    qk_odbc::CFileDescriptor descriptor;
    std::strcpy(descriptor.FileName, "TRD");
    std::strcpy(descriptor.FileExtension, "DBF");
    descriptor.FileLength = qk_odbc::flDay;
    descriptor.History = 1000;
    descriptor.Cache = 1000;
    CBenchClock clock;
    vcore::IClock* previous = vcore::SetClock(&clock);
    qk_odbc::CDataEngine* e = qk_odbc::CreateDataEngine(qk_odbc::kEngineDBF);
    e->Init(&descriptor, &instrument);
    for (const char* item : kItems) e->AddItem(qk::DWORD(std::strlen(item) - 1), item, qk_odbc::ikNumeric, 10, 3);
    e->CreateStructure();
    for (int i = 0; i < kRecords; ++i) {
      clock.Seconds = i;
      for (int k = 0; k < 4; ++k) {
        qk_def::TValue v{};
        qk_def::SetValueLongReal(&v, (i % (1000 + 37 * k)) * 0.125 + k);
        e->SetItemValue(qk::DWORD(std::strlen(kItems[k]) - 1), kItems[k], v);
      }
      e->PrepareRecord();
      e->WriteRecord(i + 1 == kRecords);
    }
    e->Done();
    void* p = e;
    rtbase::StorageFree(p);
    vcore::SetClock(previous);
    descriptor.DisposeData(nullptr);
    instrument.PRed = nullptr;
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("qk_bench_trend_" + std::to_string(::getpid()))); });
    return d;
  }();
  return dir;
}

}  // namespace trend_bench
