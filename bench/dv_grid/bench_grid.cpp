// The table engine's hot paths against the C library: 100,000 values shown
// under a number, a currency and a date format (NumberToStr looks the
// format up and splits its pattern on every call) against snprintf with
// precomputed C formats; and 20 MB of 4- and 8-byte chunk fields written
// and read through the table file stream against fwrite and fread with a
// buffer of the same 128,000 bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/bfstream.h"
#include "dv_grid/numbers.h"
#include "qk/cp1250.h"
#include "ratio.h"
#include "rtbase/file.h"
#include "views/vdate.h"

namespace dv_grid_bench {

constexpr int kValues = 100000;
constexpr std::uint32_t kFieldBytes = 20 * 1000 * 1000;
constexpr std::uint32_t kPairs = kFieldBytes / 12;

struct Data {
  gr_dta::CNumberList list;
  std::vector<double> numbers, dates;
  std::string path;
  Data() {
    list.Init();
    for (int i = 0; i < kValues; ++i) {
      numbers.push_back((i % 2 ? -1 : 1) * (i * 37.25 + 0.5));
      dates.push_back(vdate::DateToJD(1990 + i % 40, 1 + i % 12, 1 + i % 28, 0));
    }
    path = "/tmp/bench_dv_grid_" + std::to_string(::getpid()) + ".bin";
  }
  ~Data() { std::remove(path.c_str()); }
};

Data& D() {
  static Data d;
  return d;
}

void FormatOurs() {
  Data& d = D();
  char out[128];
  for (int i = 0; i < kValues; ++i) {
    d.list.NumberToStr(d.numbers[i], 0x0001, 127, out);
    d.list.NumberToStr(d.numbers[i], 0x0200, 127, out);
    d.list.NumberToStr(d.dates[i], 0x0301, 127, out);
    qkbench::Keep(out[0]);
  }
}

void FormatTheirs() {
  Data& d = D();
  static const std::string currency = std::string("%.2f") + " Kč"_cz;
  char out[128];
  for (int i = 0; i < kValues; ++i) {
    std::snprintf(out, sizeof out, "%.2f", d.numbers[i]);
    std::snprintf(out, sizeof out, currency.c_str(), d.numbers[i]);
    std::int32_t y, m, day;
    double f;
    vdate::JDToDate(d.dates[i], y, m, day, f);
    std::snprintf(out, sizeof out, "%d.%d.%04d", day, m, y);
    qkbench::Keep(out[0]);
  }
}

void WriteOurs() {
  Data& d = D();
  rtbase::HFILE h = rtbase::FileCreate(static_cast<qk::DWORD>(d.path.size()), d.path.c_str(), 0);
  sw_dlg::CBFileStream s;
  s.Init(h);
  for (std::uint32_t i = 0; i < kPairs; ++i) {
    s.WrCard32(i);
    s.WrLngReal(i * 0.5);
  }
  s.Flush();
  s.Done();
  rtbase::FileClose(h);
}

void WriteTheirs() {
  Data& d = D();
  std::FILE* f = std::fopen(d.path.c_str(), "wb");
  std::vector<char> buffer(sw_dlg::kStreamCapacity);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  for (std::uint32_t i = 0; i < kPairs; ++i) {
    const double v = i * 0.5;
    std::fwrite(&i, 4, 1, f);
    std::fwrite(&v, 8, 1, f);
  }
  std::fclose(f);
}

void ReadOurs() {
  Data& d = D();
  rtbase::HFILE h = rtbase::FileOpenRead(static_cast<qk::DWORD>(d.path.size()), d.path.c_str(), rtbase::FILE_SHARE_READ_);
  sw_dlg::CBFileStream s;
  s.Init(h);
  s.SetStatus(sw_dlg::kStatusReadOnly);
  double sum = 0;
  for (std::uint32_t i = 0; i < kPairs; ++i) sum += s.RdCard32() + s.RdLngReal();
  qkbench::Keep(sum);
  s.Done();
  rtbase::FileClose(h);
}

void ReadTheirs() {
  Data& d = D();
  std::FILE* f = std::fopen(d.path.c_str(), "rb");
  std::vector<char> buffer(sw_dlg::kStreamCapacity);
  std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
  double sum = 0;
  for (std::uint32_t i = 0; i < kPairs; ++i) {
    std::uint32_t a;
    double v;
    if (std::fread(&a, 4, 1, f) != 1 || std::fread(&v, 8, 1, f) != 1) break;
    sum += a + v;
  }
  qkbench::Keep(sum);
  std::fclose(f);
}

QK_RATIO("number_to_str_vs_snprintf", FormatOurs, FormatTheirs);
QK_RATIO("bfstream_write_vs_fwrite", WriteOurs, WriteTheirs);
// Both read the file the last write left, which both sides write alike.
QK_RATIO("bfstream_read_vs_fread", ReadOurs, ReadTheirs);

void BM_NumberToStr(benchmark::State& state) {
  for (auto _ : state) FormatOurs();
}
BENCHMARK(BM_NumberToStr)->Unit(benchmark::kMillisecond);

void BM_StreamWrite(benchmark::State& state) {
  for (auto _ : state) WriteOurs();
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

void BM_StreamRead(benchmark::State& state) {
  WriteOurs();
  for (auto _ : state) ReadOurs();
}
BENCHMARK(BM_StreamRead)->Unit(benchmark::kMillisecond);

}  // namespace dv_grid_bench
