// The trend viewer side by side with plain work on the same data: a window
// of 1,000,000 samples of four series filled from a dBase archive that the
// archive engine wrote (a record a second into daily files), through the
// viewer's file list, its window (the date and time of every sample are
// read through the masks) and its polylines, against a plain loop that
// reads the same files with buffered reads, parses the same four fields
// with strtod and keeps each column's minimum and maximum.
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_trend/trendview.h"
#include "qk_comp/redirection.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "ratio.h"
#include "rtbase/storage.h"
#include "utilkit/dbf.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/view.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 1000000;
const char* const kItems[4] = {"LEVEL", "TEMP", "FLOW", "POWER"};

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

// The archive, written once by the engine.
const fs::path& Archive() {
  static const fs::path dir = [] {
    setenv("QK_HEADLESS", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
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

void Window() {
  static dv_trend::CTrendViewer* viewer = [] {
    auto* v = new dv_trend::CTrendViewer;
    v->Init({0, 0, 800, 600});
    for (const char* item : kItems) {
      auto* s = utilkit::StorageNew<dv_trend::CSerieDescriptor>();
      std::strcpy(s->itemName, item);
      s->itemType = dv_trend::itNumeric;
      s->rangeTo = 200;
      v->series.Append(s);
    }
    v->graphLength = kRecords;
    return v;
  }();
  const std::string mask = (Archive() / "TRD*.DBF").string();
  viewer->graphLength = kRecords;
  viewer->SetFileMask(qk::DWORD(mask.size() - 1), mask.c_str());
  if (viewer->samplesRead != kRecords) std::abort();
  qkbench::Keep(viewer->plots[3].pointCount);
}

void Plain() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(Archive())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  double mn[4] = {DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX}, mx[4] = {-DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  long rows = 0;
  std::vector<char> record;
  for (const fs::path& f : files) {
    std::FILE* in = std::fopen(f.c_str(), "rb");
    std::uint8_t head[utilkit::kDbfHeaderSize];
    if (std::fread(head, 1, sizeof head, in) != sizeof head) std::abort();
    utilkit::TDbfHeader h;
    utilkit::ReadDbfHeader(head, h);
    std::fseek(in, h.HeaderLength, SEEK_SET);
    record.resize(h.RecordLength + 1);
    // Date 8, time 8, then the four fields of 10 characters.
    for (std::uint32_t r = 0; r < h.RecordCount; ++r) {
      if (std::fread(record.data(), 1, h.RecordLength, in) != h.RecordLength) break;
      for (int k = 0; k < 4; ++k) {
        char field[11];
        std::memcpy(field, record.data() + 17 + 10 * k, 10);
        field[10] = 0;
        const double v = std::strtod(field, nullptr);
        mn[k] = std::min(mn[k], v);
        mx[k] = std::max(mx[k], v);
      }
      ++rows;
    }
    std::fclose(in);
  }
  if (rows != kRecords) std::abort();
  qkbench::Keep(mn[0] + mx[3]);
}

QK_RATIO("window_fill_vs_plain_read", Window, Plain);

}  // namespace
