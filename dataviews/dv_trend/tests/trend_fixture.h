// Trend viewer tests: the series of the archives the tests write (a date
// and a time item and the numeric items A, B and C) and a viewer with
// helpers that read its sample window back.
//
// Threads: the test's. Errors: assertions of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dv_trend/trendview.h"
#include "utilkit/storage_new.h"

namespace dv_trend_test {

namespace fs = std::filesystem;
using dv_trend::CTrendViewer;
using qk::DWORD;

inline qk_def::TValue Real(double x) {
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}

// A series of a numeric archive item.
inline dv_trend::CSerieDescriptor* AddSerie(CTrendViewer& v, const char* item, double from = 0, double to = 100) {
  auto* s = utilkit::StorageNew<dv_trend::CSerieDescriptor>();
  std::strncpy(s->itemName, item, sizeof s->itemName - 1);
  std::strncpy(s->label, item, sizeof s->label - 1);
  s->itemType = dv_trend::itNumeric;
  s->rangeFrom = from;
  s->rangeTo = to;
  v.series.Append(s);
  return s;
}

// A viewer of the test (400 x 300) and what the tests read back of its
// sample window; the fixtures that write the archives hold it.
class CViewerParts {
 protected:
  CTrendViewer* Viewer = nullptr;

  void MakeViewer() {
    Viewer = new CTrendViewer;
    Viewer->Init({0, 0, 400, 300});
  }
  void DropViewer() {
    if (Viewer == nullptr) return;
    Viewer->Done();
    delete Viewer;
    Viewer = nullptr;
  }
  void Open(const std::string& mask) {
    Viewer->PrepareSeries(nullptr, 1);
    ASSERT_TRUE(Viewer->SetFileMask(DWORD(mask.size() - 1), mask.c_str()));
  }
  // The A values of the window.
  std::vector<double> ValuesA() const {
    std::vector<double> out;
    for (DWORD q = 0; q < Viewer->samplesRead; ++q) out.push_back(Viewer->plots[0].values[q]);
    return out;
  }
  // The source name and position of each stamp.
  std::vector<std::string> Stamps() const {
    std::vector<std::string> out;
    for (DWORD q = 0; q < Viewer->samplesRead; ++q) {
      const dv_trend::TStamp& s = Viewer->stamps[q];
      out.push_back((s.source ? fs::path(s.source->path).filename().string() : "-") + ":" +
                    std::to_string(s.position));
    }
    return out;
  }
};

}  // namespace dv_trend_test
