// The archive engine side by side with plain work on the same data:
// 100,000 records of four fields through PrepareRecord and WriteRecord
// with a cache of 1000, against a buffered write of the same bytes to one
// file; and archive day numbers to dates and back over 1600 to 3999,
// against the standard library's civil calendar.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qk_ardt/ardt.h"
#include "qk_comp/redirection.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "ratio.h"
#include "rtbase/storage.h"
#include "views/vcore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 100000;
constexpr qk::DWORD kCache = 1000;

// The clock advances a second a record, so the records fill hourly files.
class CBenchClock : public vcore::IClock {
 public:
  std::int64_t Seconds = 0;
  void Now(w32::SYSTEMTIME& t) override {
    t = {};
    const std::int64_t s = Seconds++;
    t.wYear = 2005, t.wMonth = 3, t.wDay = qk::WORD(1 + s / 86400);
    t.wHour = qk::WORD(s / 3600 % 24), t.wMinute = qk::WORD(s / 60 % 60), t.wSecond = qk::WORD(s % 60);
  }
  bool Set(const w32::SYSTEMTIME&) override { return false; }
};

fs::path Folder(const char* what) {
  const fs::path d = fs::temp_directory_path() / (std::string("qk_bench_odbc_") + what + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

void Archive() {
  const fs::path dir = Folder("engine");
  qk_comp::CQKRed red;
  const std::string d = dir.string() + "/";
  std::strncpy(red.defaultDir, d.c_str(), sizeof red.defaultDir - 1);
  qk_vinst::CInstrument instrument;
  instrument.PRed = &red;
  qk_odbc::CFileDescriptor descriptor;
  std::strcpy(descriptor.FileName, "BEN");
  std::strcpy(descriptor.FileExtension, "DBF");
  descriptor.Cache = kCache;
  CBenchClock clock;
  vcore::IClock* previous = vcore::SetClock(&clock);
  qk_odbc::CDataEngine* e = qk_odbc::CreateDataEngine(qk_odbc::kEngineDBF);
  e->Init(&descriptor, &instrument);
  e->AddItem(4, "LEVEL", qk_odbc::ikNumeric, 10, 3);
  e->AddItem(3, "TEMP", qk_odbc::ikNumeric, 8, 2);
  e->AddItem(3, "PUMP", qk_odbc::ikLogical, 1, 0);
  e->AddItem(3, "NOTE", qk_odbc::ikCharacter, 12, 0);
  e->CreateStructure();
  qk_def::TValue level{}, temp{}, pump{}, note{};
  qk_def::SetValueString(&note, 6, "running");
  for (int i = 0; i < kRecords; ++i) {
    qk_def::SetValueLongReal(&level, i * 0.125);
    qk_def::SetValueLongReal(&temp, 20 + (i % 100) * 0.5);
    qk_def::SetValueBoolean(&pump, i % 2);
    e->SetItemValue(4, "LEVEL", level);
    e->SetItemValue(3, "TEMP", temp);
    e->SetItemValue(3, "PUMP", pump);
    e->SetItemValue(3, "NOTE", note);
    e->PrepareRecord();
    e->WriteRecord(false);
  }
  e->Done();
  void* p = e;
  rtbase::StorageFree(p);
  qk_def::DoneValue(&note);
  descriptor.DisposeData(nullptr);
  vcore::SetClock(previous);
  fs::remove_all(dir);
}

// As many bytes as the engine's records, written through a buffered stream in
// blocks of the cache's size.
void Buffered() {
  const fs::path dir = Folder("plain");
  const std::size_t record = 1 + 8 + 8 + 10 + 8 + 1 + 12;
  static const std::vector<char> block(record * kCache, ' ');
  std::FILE* f = std::fopen((dir / "plain.dat").c_str(), "wb");
  for (int i = 0; i < kRecords; i += int(kCache)) std::fwrite(block.data(), 1, block.size(), f);
  std::fclose(f);
  fs::remove_all(dir);
}

QK_RATIO("dbf_append_vs_buffered_write", Archive, Buffered);

std::int64_t g_sum = 0;

void ArdtRoundTrip() {
  std::int64_t sum = 0;
  for (qk_ardt::TDate n = 0; n <= qk_ardt::kLastDate; ++n) {
    std::int32_t d, m, y;
    qk_ardt::DateToDMY(n, d, m, y);
    sum += qk_ardt::DMYtoDate(d, m, y);
  }
  g_sum = sum;
  qkbench::Keep(g_sum);
}

void ChronoRoundTrip() {
  using namespace std::chrono;
  const sys_days first = year{1600} / January / 1;
  std::int64_t sum = 0;
  for (std::int32_t n = 0; n <= qk_ardt::kLastDate; ++n) {
    const year_month_day ymd{first + days{n}};
    sum += (sys_days{ymd} - first).count();
  }
  g_sum = sum;
  qkbench::Keep(g_sum);
}

QK_RATIO("ardt_roundtrip_vs_chrono", ArdtRoundTrip, ChronoRoundTrip);

}  // namespace
