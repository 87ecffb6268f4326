// The 3D data viewer's reading in a compiled application of the test host,
// in UTC, over the real history database and merger: the live reads fill
// the buffers in time order, browse mode reads the last page through the
// database's late answers, the cursor steps from sample to sample and the
// page moves come back to the same last page; leaving browse mode follows
// the present again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "history_rows.h"
#include "qk_main/core.h"
#include "section_compiler.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview3d;

constexpr int kArchiveWaitMs = 180000;

int RowCount(const fs::path& db) {
  std::vector<std::vector<std::string>> rows;
  return qk5run_test::QueryRows(db, "SELECT COUNT(*) FROM history", rows) && !rows.empty() ? std::stoi(rows[0][0])
                                                                                          : -1;
}

// Pumps until the viewer's reading is idle in the browse mode asked for.
bool Settles(CViewer& v, bool browse) {
  return vi_basic_test::PumpUntil(
      [&] {
        return v.pageState == psIdle && v.pendingRead == kPendingNone && v.chart.RunState == kCommandIdle &&
               (v.chart.BrowseMode != 0) == browse;
      },
      kArchiveWaitMs);
}

class ViewerBrowseRun : public CPluginSuite {};

TEST_F(ViewerBrowseRun, LiveReadsAndBrowsePagesOverTheHistoryDatabase) {
  const fs::path folder = vi_basic_test::NewTempFolder("viewer3d_browse");
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "run" / "history.qk", folder / "history.qk");
  const fs::path db = folder / "history.sqlite";
  ASSERT_TRUE(gHost->Run((folder / "history.qk").string())) << gHost->Error;
  auto* v = dynamic_cast<CViewer*>(vi_basic_test::FindInstrument(qk_main::PBackground, "dv"));
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return RowCount(db) >= 60; }, kArchiveWaitMs));

  // The live reads: both buffers fill, in time order.
  ASSERT_TRUE(vi_basic_test::PumpUntil(
      [&] { return v->seriesBuffers->buffers[0]->Last >= 10 && v->seriesBuffers->buffers[1]->Last >= 10; },
      kArchiveWaitMs));
  for (INT i = 0; i < v->seriesBuffers->count; ++i) {
    const CSeriesBuffer& b = *v->seriesBuffers->buffers[i];
    for (INT k = 1; k <= b.Last; ++k) ASSERT_LT(b.At(k - 1).time.JulianDate, b.At(k).time.JulianDate) << i;
  }

  // Browse mode: the range, then the last page, through the database's
  // late answers.
  v->BrowseOn();
  ASSERT_TRUE(Settles(*v, true));
  const vchart::CTimeAxis& axis = v->chart.TimeAxis;
  const double last = v->chart.Browse.LastData.JulianDate;
  EXPECT_GE(axis.End.JulianDate, last) << "the window ends at the last value";
  EXPECT_LT(axis.Start.JulianDate, last);
  const CSeriesBuffer& a = *v->seriesBuffers->buffers[0];
  ASSERT_GE(a.Last, 1);
  EXPECT_LE(a.At(a.Last).time.JulianDate, last);
  EXPECT_EQ(v->dbConnectionLost, 0);
  const double cursor = v->timeCursor;
  EXPECT_LE(cursor, axis.End.JulianDate);
  EXPECT_GE(cursor, axis.Start.JulianDate);

  // A step back lands on the sample before, with its own value at the cursor.
  vcore::TEvent step{};
  step.Kind = kCommandEvent;
  step.Code = 2006;
  v->ReceiveEvent(&step);
  ASSERT_TRUE(Settles(*v, true));
  EXPECT_LT(v->timeCursor, cursor);
  const auto* s0 = v->seriesBuffers->buffers[0]->series;
  EXPECT_EQ(s0->CursorState, kMarkExact);

  // To the end again: the same window.
  const double end = axis.End.JulianDate;
  step.Kind = kCommandEvent;
  step.Code = 2013;
  v->ReceiveEvent(&step);
  ASSERT_TRUE(Settles(*v, true));
  EXPECT_EQ(axis.End.JulianDate, end);

  // Off again: the window follows the present.
  v->BrowseOff();
  EXPECT_EQ(v->chart.BrowseMode, 0);
  EXPECT_EQ(v->errorBox, nullptr);

  gHost->Stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace vi_deview3d_test
