// The table instrument in a running application: the fixture table_run.qk
// compiled by the real compiler and run by the kernel on the test host;
// after five activations its cells, the element read back (the
// sequencer's log) and the panel's picture equal their goldens, and the
// bindings' own writes raised no OnCellDataEntered.
#include <gtest/gtest.h>

#include "golden_files.h"
#include "table_host.h"
#include "views/vtest.h"

namespace {

using vi_gridbox_test::CTestHost;

TEST(TableRun, BindingsWriteCellsReadOneBackAndPaintThePanel) {
  CTestHost host;
  ASSERT_TRUE(vi_gridbox_test::StartTableHost(host)) << host.Error;
  const auto dir = vi_basic_test::NewTempFolder("table_run");
  ASSERT_TRUE(host.Run(vi_gridbox_test::CopyFixture("table_run.qk", dir))) << host.Error;
  ASSERT_TRUE(vi_gridbox_test::WaitForEnd(host));
  vi_frame_test::ExpectGoldenLines("table_run_log.txt", host.DebugLines);
  vi_gridbox::CTableInstrument* t = vi_gridbox_test::Table(host, "main", "sheet");
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->TableView, nullptr);
  vi_frame_test::ExpectGoldenLines("table_run_cells.txt", vi_gridbox_test::CellLines(*t->TableView, 7, 5));
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  ExpectGolden("table_run", vtest::WindowImage(main), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  std::filesystem::remove_all(dir);
}

}  // namespace
