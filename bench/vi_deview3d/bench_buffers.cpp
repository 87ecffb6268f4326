// The series sample buffer against a std::vector: 100,000 samples appended
// in time order, every tenth stamp given twice (the second value merged
// into the newest sample's minimum and maximum), then 100,000 seeks at or
// before pseudo-random dates; the reference appends the same samples with
// push_back and the same merging, and seeks with std::lower_bound.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ratio.h"
#include "vi_deview3d/buffers.h"

namespace dv3d_bench {

using vi_deview3d::TSample3D;

constexpr int kSamples = 100000;
constexpr int kSeeks = 100000;
constexpr double kStartJD = 2460310.5;
constexpr double kStep = 0.1 / 86400.0;  // 100 ms

// The stamps: every tenth one repeats the one before.
std::vector<double> Stamps() {
  std::vector<double> s;
  s.reserve(kSamples);
  double jd = kStartJD;
  for (int k = 0; k < kSamples; ++k) {
    if (k % 10 != 9) jd += kStep;
    s.push_back(jd);
  }
  return s;
}

// Seek dates spread over the samples (a fixed linear congruential walk).
std::vector<double> SeekDates() {
  std::vector<double> d;
  d.reserve(kSeeks);
  std::uint32_t x = 12345;
  for (int k = 0; k < kSeeks; ++k) {
    x = x * 1664525u + 1013904223u;
    d.push_back(kStartJD + double(x % (kSamples + 10)) * kStep * 0.9);
  }
  return d;
}

const std::vector<double>& TheStamps() {
  static const std::vector<double> s = Stamps();
  return s;
}
const std::vector<double>& TheDates() {
  static const std::vector<double> d = SeekDates();
  return d;
}

void Ours() {
  vi_deview3d::CSeriesBuffer buffer;
  buffer.Init(nullptr, nullptr, vi_deview3d::kBufferBlock);
  TSample3D s;
  int k = 0;
  for (double jd : TheStamps()) {
    s.time.JulianDate = jd;
    s.value = double(k++ % 97);
    buffer.Append(s);
  }
  std::int64_t sum = 0;
  for (double jd : TheDates()) {
    buffer.Seek(jd, vi_deview3d::kSeekAtOrBefore);
    sum += buffer.GetCursor();
  }
  qkbench::Keep(sum);
}

void Theirs() {
  std::vector<TSample3D> samples;
  TSample3D s;
  int k = 0;
  for (double jd : TheStamps()) {
    s.time.JulianDate = jd;
    s.value = double(k++ % 97);
    if (!samples.empty() && samples.back().time.JulianDate == jd) {
      TSample3D& newest = samples.back();
      if (s.value < newest.minimum) newest.minimum = s.value;
      else if (s.value > newest.maximum) newest.maximum = s.value;
      continue;
    }
    if (!samples.empty() && jd < samples.back().time.JulianDate) continue;
    s.minimum = s.maximum = s.value;
    samples.push_back(s);
  }
  std::int64_t sum = 0;
  for (double jd : TheDates()) {
    auto at = std::lower_bound(samples.begin(), samples.end(), jd,
                               [](const TSample3D& a, double d) { return a.time.JulianDate < d; });
    std::int64_t i = at - samples.begin();
    if (at == samples.end()) i = std::int64_t(samples.size()) - 1;
    else if (at->time.JulianDate != jd && i > 0) --i;
    sum += i;
  }
  qkbench::Keep(sum);
}

QK_RATIO("series_buffer_vs_vector", [] { Ours(); }, [] { Theirs(); });

void BM_SeriesBuffer(benchmark::State& state) {
  for (auto _ : state) Ours();
}
BENCHMARK(BM_SeriesBuffer)->Unit(benchmark::kMillisecond);

void BM_Vector(benchmark::State& state) {
  for (auto _ : state) Theirs();
}
BENCHMARK(BM_Vector)->Unit(benchmark::kMillisecond);

}  // namespace dv3d_bench
