// The trend writing into a table of a real database through a data source
// file of the test: the SQLite driver, and, in the program built for it
// (label postgres), the PostgreSQL server that scripts/test starts. One
// row a sample; the sql_type property takes a category's word as written
// and refuses it in capitals. A trend viewer whose section names the same
// data source then reads those rows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "backend.h"
#include "odbclink/connection.h"
#include "odbclink/sqltext.h"
#include "qk_net/value.h"
#include "set_ticks.h"
#include "tick_clock.h"
#include "trend_run.h"
#include "dv_trend/trendview.h"
#include "vi_tvi/viewer_instrument.h"

namespace {

namespace fs = std::filesystem;
using vi_frame_test::CTickClock;
using namespace vi_trace_test;

// Two scopes work in turn on one data source file, one table and one held tick source. The first
// writes with a trend and reads back through its engine; it stops its host and closes before the
// second starts a host of its own, so the viewer finds a finished table.
TEST(TrendOdbcRun, TheRunFillsATableOfTheDataSource) {
  qkt::Backend& b = qkt::Backend::Get();
  if (!b.available()) {
    // Only a PostgreSQL build without QK_TEST_POSTGRES is skipped; any other unavailable backend
    // fails the test, so a missing driver can't pass unnoticed.
    if (qkt::OnPostgres() && std::getenv("QK_TEST_POSTGRES") == nullptr) GTEST_SKIP() << b.Reason();
    FAIL() << b.Reason();
  }
  // The process id keeps concurrent runs apart, and remove_all clears what an earlier process with
  // the same id may have left.
  const fs::path folder = fs::temp_directory_path() / ("vi_trace_odbc_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path dsn = folder / "archive.dsn";
  {
    std::ofstream out(dsn);
    out << "[ODBC]\n";
    // Each pair of the connection string becomes one key=value line under [ODBC]. The enclosing
    // block closes the stream, so the file is complete before the trend opens it.
    for (const auto& [k, v] : odbclink::SplitConnectionString(b.ConnectionString())) out << k << "=" << v << "\n";
  }
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ticks.Hold();
  CTickClock clock(2005, 3, 15, 21, 0, 0);
  {
    TRun run;
    ASSERT_TRUE(run.Start({}, WithArchive("file name = 'TRD'; end_file; odbc enable; dsn = '" + dsn.string() +
                                          "'; end_odbc;")))
        << run.Host.Error;
    CTrend* t = run.Trend;
    ASSERT_NE(t->Engine, nullptr);
    EXPECT_EQ(t->Descriptor.EngineKind, qk_odbc::kEngineODBC);
    RunSeconds({t}, ticks, 10);
    vlist::CBList tables;
    t->Engine->CreateFileList(tables);
    ASSERT_EQ(tables.count, 1u);
    // The name is borrowed from the list element, so the list is disposed of only after the
    // reading.
    const char* table = static_cast<qk_odbc::CFileListElem*>(tables.first)->Path;
    ASSERT_TRUE(t->Engine->PrepareForRead(qk::DWORD(std::strlen(table)), table)) << table;
    qk::DWORD count = 0;
    ASSERT_TRUE(t->Engine->ReadRecordsCount(count));
    EXPECT_GE(count, 10u) << "the kernel's own timer may add a sample";
    ASSERT_TRUE(t->Engine->ReadFirstRecord());
    char level[32] = {};
    // Here 5 is the full length of LEVEL. The buffer is zeroed and offered as 31 of its 32 bytes,
    // which keeps a terminator at the end.
    t->Engine->GetItemValueString(5, "LEVEL", sizeof level - 1, level);
    EXPECT_STREQ(level, "1.00");
    t->Engine->FinishRead();
    tables.DisposeList();
    qk_def::TValue v{};
    // Unlike the engine call above, this takes the index of the last character: 6 for the seven
    // letters of varchar, and 7 for sql_type below.
    qk_def::SetValueString(&v, 6, "varchar");
    EXPECT_TRUE(t->SetSqlType(7, "sql_type", v));
    qk_def::SetValueString(&v, 6, "VARCHAR");
    EXPECT_FALSE(t->SetSqlType(7, "sql_type", v)) << "the words are compared exactly";
    // The accepted word is restored first, so the refusal that follows can come only from the
    // property name.
    qk_def::SetValueString(&v, 6, "varchar");
    EXPECT_FALSE(t->SetSqlType(7, "sql_name", v));
    qk_def::SetValueLongReal(&v, 1);
    EXPECT_FALSE(t->SetSqlType(7, "sql_type", v)) << "not a text";
    qk_def::DoneValue(&v);
    run.Host.Stop();
    EXPECT_FALSE(run.Host.StoppedAfterError());
  }
  {
    vi_basic_test::CTestHost host;
    ASSERT_TRUE(StartTraceHost(host)) << host.Error;
    ASSERT_TRUE(vi_basic_test::RunText(
        host, "viewer",
        "instrument\n  panel main; owner = background; position = 0, 0, 400, 300; end_panel;\n"
        "  trend_viewer v; owner = main; position = 0, 0, 400, 300;\n"
        "    odbc; enable; dsn = '" + dsn.string() + "'; end_odbc;\n    file_mask = 'TRD*'; graph_length = 5;\n"
        "    item name = 'LEVEL'; dec_places = 2; range_to = 120; end_item;\n"
        "    item name = 'FLOW'; dec_places = 1; end_item;\n  end_trend_viewer;\nend_instrument;\n"))
        << host.Error;
    auto* v = dynamic_cast<vi_tvi::CTrendViewerInstrument*>(vi_basic_test::FindInstrument(qk_main::PBackground, "v"));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->Viewer, nullptr);
    // At least ten rows are stored, but graph_length = 5 limits the window to five.
    EXPECT_EQ(v->Viewer->samplesRead, 5u) << "the window of the first five rows";
    ASSERT_EQ(v->Viewer->plotCount, 2u);
    // Plots follow the order of the items in the section, and this 1.0 is the value read above as
    // the text 1.00.
    EXPECT_EQ(v->Viewer->plots[0].values[0], 1.0) << "LEVEL of the first sample";
    EXPECT_EQ(v->Viewer->plots[1].values[0], 99.0) << "FLOW of the first sample";
    char info[300] = "";
    EXPECT_TRUE(v->GetInstrumentInfo(0, 0, sizeof info, reinterpret_cast<qk::BYTE&>(info[0])));
    EXPECT_EQ(std::string(info), dsn.string());
    host.Stop();
  }
  ticks.Release();
  fs::remove_all(folder);
}

}  // namespace
