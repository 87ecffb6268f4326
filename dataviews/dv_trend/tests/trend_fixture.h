// Trend viewer tests: a viewer over archives written by the archive data
// engine itself (its dBase engine, driven with the test's clock, writing
// hourly files into a temporary folder), message boxes answered and logged
// headless, and helpers that read the sample window back.
//
// Threads: the test's. Errors: assertions of the test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dv_trend/trendview.h"
#include "engine_fixture.h"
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

class TrendArchiveTest : public qk_odbc_test::EngineTest {
 protected:
  qk_odbc_test::CTestClock Clock;
  CTrendViewer* Viewer = nullptr;

  void SetUp() override {
    EngineTest::SetUp();
    std::strcpy(Descriptor.FileName, "ARC");
    Descriptor.FileLength = qk_odbc::flHour;
    Descriptor.History = 100;
    Viewer = new CTrendViewer;
    Viewer->Init({0, 0, 400, 300});
  }
  void TearDown() override {
    if (Viewer != nullptr) {
      Viewer->Done();
      delete Viewer;
    }
    EngineTest::TearDown();
  }
  // The archive: date and time items and three numeric items A, B, C.
  void Structure() {
    Make();
    ASSERT_TRUE(Engine->AddItem(0, "A", qk_odbc::ikNumeric, 10, 2));
    ASSERT_TRUE(Engine->AddItem(0, "B", qk_odbc::ikNumeric, 10, 2));
    ASSERT_TRUE(Engine->AddItem(0, "C", qk_odbc::ikNumeric, 10, 2));
    ASSERT_TRUE(Engine->CreateStructure()) << Engine->LastError;
  }
  // One record at the moment: A = hour * 100 + minute, B = 2 A, C = -A.
  void Record(int day, int hour, int minute, int second = 0) {
    Clock.At(2026, 3, day, hour, minute, second);
    const double a = hour * 100 + minute;
    Engine->SetItemValue(0, "A", Real(a));
    Engine->SetItemValue(0, "B", Real(2 * a));
    Engine->SetItemValue(0, "C", Real(-a));
    ASSERT_TRUE(Engine->PrepareRecord());
    ASSERT_TRUE(Engine->WriteRecord(true)) << Engine->LastError;
  }
  // count records a minute apart from hour:00 on, in that hour's file.
  void Hour(int hour, int count, int day = 15) {
    for (int m = 0; m < count; ++m) Record(day, hour, m);
  }
  // The file mask of the archive's files.
  std::string Mask() const { return (Dir / "ARC*.DBF").string(); }
  std::string FileOfHour(int hour, int day = 15) {
    char path[qk_odbc::kPathHigh + 1] = {};
    Engine->CreateFileName(2026, 3, DWORD(day), DWORD(hour), 0, qk_odbc::kPathHigh, path);
    return Native(path);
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
