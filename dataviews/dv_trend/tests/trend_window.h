// The viewer of the window tests: a settings file (data/paint/trend.tvi)
// over a dBase archive of 30 records written for the test, opened through
// the DataView registry by file into a data window of its own (menu bar,
// tool box and status bar), laid out at 560 x 380; pictures of the viewer
// and positions for scripted input.
//
// Threads: the test's (the GUI thread). Errors: assertions of the test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "dv_trend/trendview.h"
#include "utilkit/dbf.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_trend_window_test {

namespace fs = std::filesystem;
using dv_trend::CTrendViewer;
using qk::DWORD;

// A settings folder (and registry) of the test's own while it lives: the
// dialogs write the print defaults there.
class CPrivateHome {
 public:
  CPrivateHome() {
    static int counter = 0;
    const char* old = std::getenv("QK_HOME");
    had_ = old != nullptr;
    if (had_) old_ = old;
    dir_ = fs::temp_directory_path() / ("dv_trend_home_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ::setenv("QK_HOME", dir_.c_str(), 1);
  }
  ~CPrivateHome() {
    if (had_) ::setenv("QK_HOME", old_.c_str(), 1);
    else ::unsetenv("QK_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  CPrivateHome(const CPrivateHome&) = delete;
  CPrivateHome& operator=(const CPrivateHome&) = delete;

 private:
  fs::path dir_;
  std::string old_;
  bool had_ = false;
};

constexpr int kRecords = 30;
constexpr std::int32_t kViewerW = 560, kViewerH = 380;

inline std::string ReadAll(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An archive of the three items T1, T2 and T3 beside DATE and TIME, one
// record a minute from 8:00 on 5 March 2004.
inline void WriteArchive(const fs::path& f) {
  const utilkit::TDbfField fields[5] = {{"DATE", 'D', 8, 0}, {"TIME", 'C', 8, 0}, {"T1", 'N', 8, 2},
                                        {"T2", 'N', 8, 2},   {"T3", 'N', 8, 2}};
  utilkit::TDbfHeader h;
  h.UpdateYear = 2004;
  h.UpdateMonth = 3;
  h.UpdateDay = 5;
  h.RecordCount = kRecords;
  h.HeaderLength = std::uint16_t(utilkit::DbfHeaderLength(5));
  h.RecordLength = 1 + 8 + 8 + 3 * 8;
  std::string out(utilkit::kDbfHeaderSize, '\0');
  utilkit::WriteDbfHeader(h, reinterpret_cast<std::uint8_t*>(out.data()));
  for (const auto& fd : fields) {
    std::uint8_t raw[utilkit::kDbfFieldSize];
    utilkit::WriteDbfField(fd, raw);
    out.append(reinterpret_cast<const char*>(raw), sizeof raw);
  }
  out += char(utilkit::kDbfHeaderEnd);
  for (int i = 0; i < kRecords; ++i) {
    char rec[64];
    std::snprintf(rec, sizeof rec, " 2004030508:%02d:00%8.2f%8.2f%8.2f", i, 25 + 15 * std::sin(i / 4.0), 20.0 + 2 * i,
                  90.0 - 2.5 * i);
    out += rec;
  }
  out += char(utilkit::kDbfFileEnd);
  std::ofstream(f, std::ios::binary) << out;
}

class TrendViewerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = fs::temp_directory_path() / ("dv_trend_paint_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteArchive(dir_ / "ARCH01.DBF");
    std::string text = ReadAll(std::string(QK_DV_TREND_TEST_DATA) + "/paint/trend.tvi");
    text.replace(text.find("@DIR@"), 5, dir_.string());
    std::ofstream(dir_ / "trend.tvi", std::ios::binary) << text;
    ASSERT_GT(registry_.Scan(QK_RUN_DIR), 0u);
    const std::string name = (dir_ / "trend.tvi").string();
    v_ = dynamic_cast<CTrendViewer*>(registry_.InitDataViewFile(DWORD(name.size()), name.c_str()));
    ASSERT_NE(nullptr, v_);
    win_ = vdata::GetDataWindow(v_, vcore::TRect{10, 10, kViewerW + 40, kViewerH + 140});
    bg_.RegisterFirst(win_);
    win_->Show();
    v_->NewRect({v_->Rect.x, v_->Rect.y, kViewerW, kViewerH});
    // The table below the graph at its full height, as after opening.
    v_->SetMaxSheetRect();
    v_->InvalidateView();
  }
  void TearDown() override {
    if (win_ != nullptr) {
      win_->Done();
      delete win_;
    }
    registry_.Done();
    fs::remove_all(dir_);
  }
  // The viewer's part of the window's picture.
  QImage Picture() {
    const QImage all = vtest::WindowImage(win_);
    std::int32_t x = 0, y = 0;
    v_->ConvertToAbs(x, y);
    return all.copy(x - win_->Rect.x, y - win_->Rect.y, v_->Rect.w, v_->Rect.h).convertToFormat(QImage::Format_RGB32);
  }
  // A point of a view of the viewer in the window's frame coordinates
  // (what scripted input takes).
  void At(view::CView* v, std::int32_t& x, std::int32_t& y) {
    v->ConvertToAbs(x, y);
    x -= win_->Rect.x;
    y -= win_->Rect.y;
  }
  void Relayout() {
    v_->NewRect(v_->Rect);
    v_->CalcStatisticsColumn();
    v_->InvalidateView();
  }

  CPrivateHome home_;
  fs::path dir_;
  vdata::CDataViewBase registry_;
  view::CBackground bg_;
  CTrendViewer* v_ = nullptr;
  vwin::CWindow* win_ = nullptr;
};

}  // namespace dv_trend_window_test
