// The trend viewer side by side with plain work on the same data: a window
// of 1,000,000 samples of four series filled from a dBase archive that the
// archive engine wrote (a record a second into daily files), through the
// viewer's file list, its window (the date and time of every sample are
// read through the masks) and its polylines, against a plain loop that
// reads the same files with buffered reads, parses the same four fields
// with strtod and keeps each column's minimum and maximum.
#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_trend/trendview.h"
#include "ratio.h"
#include "trend_archive.h"
#include "utilkit/dbf.h"
#include "utilkit/storage_new.h"

namespace {

using trend_bench::Archive;
using trend_bench::kItems;
using trend_bench::kRecords;
namespace fs = std::filesystem;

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
