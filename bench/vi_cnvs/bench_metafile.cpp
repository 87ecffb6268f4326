// The metafile import: an enhanced metafile of 50,000 POLYLINE16 records of
// 20 points each loaded by the import's loading step (read from its file,
// every record converted into a polyline object with its attributes, the
// progress sent to a window record by record, the drawing measured),
// against a plain loop that walks the same records in a memory buffer and
// appends their points to a std::vector.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "headless_framework.h"
#include "metafile_writer.h"
#include "ratio.h"
#include "vi_cnvsi/metafile_import.h"
#include "vi_cnvso/drawing_view.h"
#include "views/view.h"

namespace cnvs_metafile_bench {

constexpr int kRecords = 50000;
constexpr int kPoints = 20;
constexpr std::uint32_t kPolyline16 = 87;
constexpr std::uint32_t kEmfEofType = 14;

// Counts the progress messages the import sends.
class CProgressSink : public view::CEventHandler {
 public:
  qk::BOOL ReceiveMsg(qk::UINT, qk::WPARAM, qk::LPARAM, qk::LRESULT& result) override {
    ++Messages;
    result = 0;
    return 1;
  }
  std::uint64_t Messages = 0;
};

struct TMetafile {
  std::vector<std::uint8_t> Bytes;
  std::string Path;
  CProgressSink Sink;
  vi_cnvsi::CMetafileImport Import;
  std::vector<std::int16_t> Points;

  TMetafile() {
    qk_test_metafile::EmfWriter w;
    for (int r = 0; r < kRecords; ++r) {
      std::vector<std::uint32_t> p = {0, 0, 0, 0, std::uint32_t(kPoints)};
      for (int i = 0; i < kPoints; ++i) p.push_back(qk_test_metafile::Pt16((r * 7 + i * 13) % 900, (r * 3 + i * 11) % 700));
      w.Record(kPolyline16, std::move(p));
    }
    Bytes = w.Bytes();
    Path = "/tmp/qk_bench_metafile_" + std::to_string(::getpid()) + ".emf";
    if (std::FILE* f = std::fopen(Path.c_str(), "wb")) {
      std::fwrite(Bytes.data(), 1, Bytes.size(), f);
      std::fclose(f);
    }
    Sink.CreatePeerWindow();
    Import.ProgressWindow = Sink.GetHWnd();
    std::snprintf(Import.FileName, sizeof Import.FileName, "%s", Path.c_str());
    Points.reserve(std::size_t(kRecords) * kPoints * 2);
  }
  ~TMetafile() { std::remove(Path.c_str()); }

  void Ours() {
    const bool ok = Import.LoadDrawing();
    benchmark::DoNotOptimize(ok);
    if (!ok || Import.Drawing->Objects.count != std::size_t(kRecords)) std::abort();
  }
  // The records walked in memory, their points appended.
  void Theirs() {
    Points.clear();
    std::size_t at = 0;
    std::size_t polylines = 0;
    while (at + 8 <= Bytes.size()) {
      std::uint32_t type = 0, size = 0;
      std::memcpy(&type, &Bytes[at], 4);
      std::memcpy(&size, &Bytes[at + 4], 4);
      if (size < 8 || at + size > Bytes.size()) break;
      if (type == kPolyline16) {
        std::uint32_t count = 0;
        std::memcpy(&count, &Bytes[at + 24], 4);
        const std::uint8_t* p = &Bytes[at + 28];
        for (std::uint32_t i = 0; i < count && 28 + 4 * (i + 1) <= size; ++i) {
          std::int16_t x = 0, y = 0;
          std::memcpy(&x, p + 4 * i, 2);
          std::memcpy(&y, p + 4 * i + 2, 2);
          Points.push_back(x);
          Points.push_back(y);
        }
        ++polylines;
      } else if (type == kEmfEofType) {
        break;
      }
      at += size;
    }
    benchmark::DoNotOptimize(Points.data());
    if (polylines != std::size_t(kRecords)) std::abort();
  }
};

TMetafile& Metafile() {
  static TMetafile* m = [] {
    vi_basic_bench::StartHeadlessFramework();
    return new TMetafile;
  }();
  return *m;
}

void BM_MetafileImport(benchmark::State& state) {
  for (auto _ : state) Metafile().Ours();
}
BENCHMARK(BM_MetafileImport)->Unit(benchmark::kMillisecond);

void BM_MetafileParseOnly(benchmark::State& state) {
  for (auto _ : state) Metafile().Theirs();
}
BENCHMARK(BM_MetafileParseOnly)->Unit(benchmark::kMillisecond);

QK_RATIO("metafile_import_vs_parse_only", [] { Metafile().Ours(); }, [] { Metafile().Theirs(); });

}  // namespace cnvs_metafile_bench
