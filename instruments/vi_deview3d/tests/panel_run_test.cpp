// The 3D data viewer in a 3D panel of a compiled application
// (tests/data/run/panel.qk) over a history the test stores in SQLite
// before the run, at a set clock: the program runs itself again as a
// child whose wall clock starts at the end of the stored minute (the
// package libfaketime; the steady clock is the machine's); the child's
// run reads it live, browses to its first page, the stored minute, and
// draws the panel on the render thread. The picture, with the time labels
// in local time of a zone east of UTC, equals its golden.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_host.h"
#include "qk_3d/render.h"
#include "qkgl/gltest.h"
#include "section_compiler.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"
#include "views/vtest.h"
// The child helper's default program is the runtime host, which this
// program does not build; it names its own program instead.
#ifndef QK5RUN_PROGRAM
#define QK5RUN_PROGRAM ""
#endif
#include "child_program.h"

namespace vi_deview3d_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview3d;

// The child's environment marks it; its clock starts at 2026-12-31
// 12:01:00 UTC, the end of the stored minute.
constexpr char kChildMark[] = "QK_DV3D_SET_CLOCK";
constexpr char kClockStart[] = "@2026-12-31 12:01:00";
// 2026-12-31 12:00 UTC as a Julian date.
constexpr double kStoredMinute = 2461406.0;
constexpr double kStoredSecond = 1.0 / 86400.0;
// The zone of the local time labels: two hours east of UTC, no summer time.
constexpr char kEastZone[] = "<+02>-2";
// The viewer command of the first browse page (the Home key).
constexpr DWORD kFirstPageCommand = 2012;
// Long enough for the reads and frames of a loaded machine under the sanitizers.
constexpr int kPanelSettleMs = 120000;

// The archive table as the core makes it, with a minute of samples at
// each whole second: a a slow wave that misses the seconds 20 to 22 (a
// 4 s step, not joined) and 40 (a 2 s step, joined), b a rising line.
bool StoreMinuteHistory(const fs::path& file, std::string& error) {
  sqlite3* db = nullptr;
  const auto failed = [&](const char* what) {
    error = std::string(what) + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no database");
    sqlite3_close(db);
    return false;
  };
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return failed("the history did not open");
  std::string sql =
      "CREATE TABLE \"history\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" integer,\"DST_BIAS\" integer,"
      "\"a_h\" double,\"b_h\" double);CREATE INDEX \"history_UTC\" ON \"history\" (UTC);BEGIN;";
  for (int s = 0; s < 60; ++s) {
    const bool gap = (s >= 20 && s <= 22) || s == 40;
    char row[160];
    std::snprintf(row, sizeof row, "INSERT INTO history VALUES ('%.8f:%08X', 0, 0, %s, %d);",
                  kStoredMinute + s * kStoredSecond, s + 1,
                  gap ? "NULL" : std::to_string(50 + 35 * std::sin(s * 6.2831853 / 60)).c_str(), 10 + s);
    sql += row;
  }
  sql += "COMMIT;";
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return failed("the rows were not stored");
  sqlite3_close(db);
  return true;
}

class ViewerPanelRun : public CPluginSuite {
 protected:
  // Every 3D view of the instruments has drawn, the render thread is idle
  // and the swapped frames are painted.
  static bool Settle(qk_3d::C3DInstrument* panel) {
    view::ProcessPending();
    const bool idle = vi_basic_test::PumpUntil(
        [&] {
          if (panel->FrameTime.load() <= 0) return false;
          w32::EnterCriticalSection(&qk_3d::RenderCS);
          const bool empty = qk_3d::RenderList.first == nullptr;
          w32::LeaveCriticalSection(&qk_3d::RenderCS);
          return empty && w32::WaitForSingleObject(panel->RenderIdleEvent, 0) == w32::WAIT_OBJECT_0;
        },
        kPanelSettleMs);
    view::ProcessPending();
    return idle;
  }
  void RunInChild();
  void RunHere();
};

// The child's part: the run at the set clock and its picture.
void ViewerPanelRun::RunHere() {
  const fs::path folder = vi_basic_test::NewTempFolder("viewer3d_panel");
  std::string error;
  ASSERT_TRUE(StoreMinuteHistory(folder / "panel.sqlite", error)) << error;
  fs::create_symlink(QK_3D_TEST_PLUGIN, gHost->RunDir / fs::path(QK_3D_TEST_PLUGIN).filename());
  ASSERT_TRUE(vi_frame_test::AddLibraries(*gHost, {}, error)) << error;
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "run" / "panel.qk", folder / "panel.qk");
  ASSERT_TRUE(gHost->Run((folder / "panel.qk").string())) << gHost->Error;
  qk_vinst::CInstrument* main = gHost->TopInstrument("main");
  ASSERT_NE(main, nullptr);
  auto* stage = dynamic_cast<qk_3d::C3DInstrument*>(vi_basic_test::FindInstrument(main, "stage"));
  auto* v = dynamic_cast<CViewer*>(vi_basic_test::FindInstrument(main, "dv"));
  ASSERT_TRUE(stage != nullptr && v != nullptr);
  EXPECT_EQ(v->PGLView, nullptr) << "drawn in the panel's scene";
  ASSERT_EQ(v->seriesBuffers->count, 2);

  // Live reads while the window follows the present; then browse mode,
  // and its first page: the stored minute [12:00, 12:01] with a's 56
  // samples and b's 60 (what the archive writes from 12:01 on lies after
  // it), whatever time the run took to get here.
  const auto idleIn = [&](bool browse) {
    return vi_basic_test::PumpUntil(
        [&] {
          return v->pageState == psIdle && v->pendingRead == kPendingNone && v->chart.RunState == kCommandIdle &&
                 (v->chart.BrowseMode != 0) == browse;
        },
        kPanelSettleMs);
  };
  ASSERT_TRUE(vi_basic_test::PumpUntil(
      [&] { return v->seriesBuffers->buffers[0]->Last >= 10 && v->seriesBuffers->buffers[1]->Last >= 10; },
      kPanelSettleMs));
  v->BrowseOn();
  ASSERT_TRUE(idleIn(true));
  vcore::TEvent first{};
  first.Kind = kCommandEvent;
  first.Code = kFirstPageCommand;
  v->ReceiveEvent(&first);
  ASSERT_TRUE(idleIn(true));
  const auto inMinute = [](const CSeriesBuffer& b, double end) {
    int n = 0;
    for (INT k = 0; k <= b.Last; ++k) n += b.At(k).time.JulianDate <= end ? 1 : 0;
    return n;
  };
  const vchart::CTimeAxis& axis = v->chart.TimeAxis;
  EXPECT_NEAR(axis.Start.JulianDate, kStoredMinute, 1e-8);
  EXPECT_NEAR(axis.End.JulianDate, kStoredMinute + 60 * kStoredSecond, 1e-8);
  EXPECT_EQ(inMinute(*v->seriesBuffers->buffers[0], axis.End.JulianDate), 56);
  EXPECT_EQ(inMinute(*v->seriesBuffers->buffers[1], axis.End.JulianDate), 60);

  // The labels in local time two hours east: 14:00:00 and 14:01:00.
  ::setenv("TZ", kEastZone, 1);
  ::tzset();
  v->DeleteFrameLists();
  stage->InvalidateView();
  ASSERT_TRUE(Settle(stage));
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(stage->PGLView->PosInTop(x, y));
  const QImage picture = vtest::WindowImage(main)
                             .copy(x, y, stage->PGLView->Rect.w, stage->PGLView->Rect.h)
                             .convertToFormat(QImage::Format_RGB32);
  qkgl_test::ExpectGolden3D("dv3d_panel_run_local", picture);
  ::setenv("TZ", "UTC", 1);
  ::tzset();

  gHost->Stop();
  EXPECT_FALSE(gHost->StoppedAfterError());
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// The parent's part: this test again in a child at the set clock.
void ViewerPanelRun::RunInChild() {
  std::vector<std::pair<std::string, std::string>> environment = qk5run_test::FixedClockEnvironment(kClockStart);
  ASSERT_FALSE(environment.empty()) << "the set clock needs the package libfaketime (scripts/bootstrap)";
  environment.push_back({kChildMark, "1"});
  const fs::path folder = vi_basic_test::NewTempFolder("viewer3d_panel_child");
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  qk5run_test::CHostChild child(folder, {"--gtest_filter=ViewerPanelRun.*"}, self, environment);
  const int code = child.Wait(4 * kPanelSettleMs);
  const std::string out = child.Out();
  EXPECT_EQ(code, 0) << out << child.Err();
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  std::error_code ec;
  fs::remove_all(folder, ec);
}

TEST_F(ViewerPanelRun, TheStoredMinuteInAPanelAtASetClockEqualsItsGolden) {
  if (std::getenv(kChildMark) != nullptr) RunHere();
  else RunInChild();
}

}  // namespace
}  // namespace vi_deview3d_test
