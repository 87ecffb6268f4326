// The data viewer in a compiled application of the test host, in UTC,
// over the real history database: a signal archived every 100 ms into the
// application's SQLite history, in the table layout and in the journal
// (one row a value, read back as the element's history). Live, the viewer's series follow the
// archive; a read of many values goes in steps of at most 100 (the values
// the viewer counted, read at each of its trace lines); browsing locks the
// merger's snapshot and reads the archived window, leaving unlocks it and
// the window follows the current time again. Procedures called while a
// read runs take effect after it, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "history_rows.h"
#include "qk_db/table.h"
#include "qk_main/core.h"
#include "section_compiler.h"
#include "vi_deview/viewer.h"
#include "viewer_host.h"
#include "w32/codepage.h"

namespace vi_deview_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview;

// How long the run may take to archive and read its rows on a loaded
// machine (at 10 Hz the rows come within seconds when it is not).
constexpr int kLoadedWaitMs = 180000;
// The viewer's window in these runs.
constexpr double kRunWindowSeconds = 3600;

CViewer* RunningViewer() {
  qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(qk_main::PBackground, "dv");
  return dynamic_cast<CViewer*>(i);
}

double LastBuffered(CViewer& v) {
  vchart::CSeries* s = nullptr;
  if (v.chart.Series == nullptr || !v.chart.Series->GetAt(0, s) || s->Empty()) return -1;
  return s->At(s->LastIndex).Value;
}

int Count(const fs::path& db, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  return qk5run_test::QueryRows(db, sql.c_str(), rows) && !rows.empty() ? std::stoi(rows[0][0]) : -1;
}

// The rows of the signal's history in the layout of the archive's storage
// method: UTC and the value v, a row a value archived.
// Made: the table as another program makes it, and Row: a row of a value
// at the time stamp %T.
struct TLayout {
  const char* StorageMethod;
  const char* Rows;
  const char* Made;
  const char* Row;
};
const TLayout kLayouts[] = {
    {"table", "(SELECT UTC, sig_h AS v FROM history)",
     "CREATE TABLE history (UTC varchar(32) PRIMARY KEY, UTC_BIAS integer, DST_BIAS integer, sig_h double)",
     "INSERT INTO history VALUES ('%T', 0, 0, %V)"},
    {"journal", "(SELECT UTC, VALUE_N AS v FROM history WHERE ELEM_ID = 'history.sig_h')",
     "CREATE TABLE history (UTC varchar(32), UTC_BIAS integer, DST_BIAS integer, ELEM_ID varchar(129), "
     "VALUE_TYPE tinyint, VALUE_N double, VALUE_B bit, VALUE_S varchar(255))",
     "INSERT INTO history VALUES ('%T', 0, 0, 'history.sig_h', 1, %V, NULL, NULL)"},
};
// The rows of an earlier run: a value every 100 ms up to a second before
// the start, each value above what the run archives.
constexpr int kEarlierRows = 40;
constexpr double kEarlierValue = 10000;

std::string EarlierRows(const TLayout& l) {
  const double now = 2440587.5 + double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count()) /
                                     86400000.0;
  std::string sql = std::string(l.Made) + ";";
  for (int i = 0; i < kEarlierRows; ++i) {
    std::string row = l.Row;
    row.replace(row.find("%T"), 2,
                qk_db::StampText(qk_def::CUTC{now - (1.0 + 0.1 * (kEarlierRows - i)) / 86400.0, DWORD(i + 1)}));
    row.replace(row.find("%V"), 2, std::to_string(kEarlierValue + i));
    sql += row + ";";
  }
  return sql;
}

int Archived(const fs::path& db, const TLayout& l) { return Count(db, std::string("SELECT COUNT(*) FROM ") + l.Rows + " r"); }

// The condition of the rows archived from one time to another (both
// included).
std::string Between(const qk_def::CUTC& from, const qk_def::CUTC& to) {
  qk_def::CUTC first = from, last = to;
  first.Sequence = 0;
  last.Sequence = qk_def::kNoSequence;
  return "UTC >= '" + qk_db::StampText(first) + "' AND UTC <= '" + qk_db::StampText(last) + "'";
}

int ArchivedBetween(const fs::path& db, const TLayout& l, const qk_def::CUTC& from, const qk_def::CUTC& to) {
  return Count(db, std::string("SELECT COUNT(*) FROM ") + l.Rows + " r WHERE " + Between(from, to));
}

// The values archived from one time to another, in time order.
std::vector<double> ArchivedValues(const fs::path& db, const TLayout& l, const qk_def::CUTC& from,
                                   const qk_def::CUTC& to) {
  std::vector<std::vector<std::string>> rows;
  std::vector<double> values;
  const std::string sql = std::string("SELECT v FROM ") + l.Rows + " r WHERE " + Between(from, to) + " ORDER BY UTC";
  if (!qk5run_test::QueryRows(db, sql.c_str(), rows)) return values;
  for (const auto& row : rows) values.push_back(std::stod(row.at(0)));
  return values;
}

// The values the first series holds (each pixel column counts the values
// merged into it), and whether the columns hold the archived values one
// after another, each once: column by column, the next Count values of
// archived, with their smallest, largest and last value. A value read
// twice or left out breaks that. (The signal rises by one a step of its
// sequencer, but the archive may take it twice when a step comes late on
// a loaded machine, so equal values in two columns are no fault.)
struct TShown {
  DWORD Values = 0;
  bool InOrder = true;
};
TShown Shown(CViewer& v, const std::vector<double>& archived) {
  TShown shown;
  vchart::CSeries* s = nullptr;
  if (v.chart.Series == nullptr || !v.chart.Series->GetAt(0, s)) return shown;
  std::size_t next = 0;
  for (INT i = 0; !s->Empty() && i <= s->LastIndex; ++i) {
    const auto& sample = s->At(i);
    shown.Values += sample.Count;
    if (sample.Count == 0 || next + sample.Count > archived.size()) {
      shown.InOrder = false;
      continue;
    }
    const auto first = archived.begin() + std::ptrdiff_t(next), last = first + std::ptrdiff_t(sample.Count);
    if (sample.Minimum != *std::min_element(first, last) || sample.Maximum != *std::max_element(first, last) ||
        sample.Value != *(last - 1))
      shown.InOrder = false;
    next += sample.Count;
  }
  if (next != archived.size()) shown.InOrder = false;
  return shown;
}

// The application with its archive in the layout given, run by the host
// of its suite (one run a suite: the host ends with the run).
void ExpectLiveAndBrowsing(vi_basic_test::CTestHost* gHost, const TLayout& layout) {
  const fs::path folder = vi_basic_test::NewTempFolder("viewer_history");
  {
    std::ifstream in(fs::path(QK_TEST_DATA_DIR) / "history.qk", std::ios::binary);
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string head = "table_name = 'history'";
    const std::size_t at = source.find(head);
    ASSERT_NE(at, std::string::npos);
    source.insert(at + head.size(), std::string(";\n    storage_method = ") + layout.StorageMethod);
    std::ofstream(folder / "history.qk", std::ios::binary) << source;
  }
  ASSERT_TRUE(qk5run_test::ExecuteStatements(folder / "history.sqlite", EarlierRows(layout)));
  const fs::path db = folder / "history.sqlite";
  // The values the viewer counted at each of its trace lines.
  CViewer* viewer = nullptr;
  std::vector<std::string> lines;
  std::vector<DWORD> counted;
  dbgcon::Enable(true);
  dbgcon::SetSink([&](const std::string& line) {
    lines.push_back(line);
    counted.push_back(viewer != nullptr ? viewer->valueCount : 0);
  });
  ASSERT_TRUE(gHost->Run((folder / "history.qk").string())) << gHost->Error;
  viewer = RunningViewer();
  ASSERT_NE(viewer, nullptr);
  CViewer& v = *viewer;
  ASSERT_NE(v.merger, nullptr);
  ASSERT_NE(v.chart.Series, nullptr);
  ASSERT_EQ(v.chart.Series->count, 1u);
  // A window of an hour holds the whole run and the earlier rows, however
  // slowly a loaded machine lets the run archive its rows (the default
  // minute may be over before the first 150 are in).
  v.SetTimeAxis(kRunWindowSeconds, v.chart.TimeAxis.GridCount);

  // Live: more than a step's worth archived, the viewer following it.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return Archived(db, layout) >= kEarlierRows + 150; }, kLoadedWaitMs));
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return LastBuffered(v) >= 140 && LastBuffered(v) < kEarlierValue; }, kLoadedWaitMs)) << LastBuffered(v);

  // The switch of the mode is applied between two reads, as the viewer's
  // own commands and procedures apply it (a live read may still be on its
  // way on a loaded machine).
  const auto betweenReads = [&] {
    return vi_basic_test::PumpUntil(
        [&] {
          return !v.Busy() && v.readState == rsIdle && (v.requestQueue == nullptr || v.requestQueue->IsEmpty());
        },
        kLoadedWaitMs);
  };

  // Browse: the merger's snapshot locked, the archived window read.
  ASSERT_TRUE(betweenReads());
  v.ApplyBrowseMode(false);
  EXPECT_EQ(v.chart.BrowseMode, 1);
  EXPECT_NE(v.MergerLock, qk_data::kNoMergerHandle) << "locked";
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return v.readState == rsIdle && (v.readFlags & rfBrowseShown) != 0; },
                                       kLoadedWaitMs));
  EXPECT_GT(v.chart.Browse.LastData.JulianDate, v.chart.Browse.FirstData.JulianDate);
  EXPECT_GE(v.chart.Browse.LastData.JulianDate, v.chart.TimeAxis.Start.JulianDate) << "the window over the data";
  const double browsed = LastBuffered(v);
  EXPECT_GE(browsed, 0) << "the window's values read from the snapshot";
  // Every row archived in the window read from the snapshot, each once.
  // The rows archived after the snapshot was taken are the database's
  // alone: the window is compared up to the snapshot's last value.
  qk_def::CUTC snapshotEnd = v.chart.TimeAxis.End;
  if (v.chart.Browse.LastData.JulianDate < snapshotEnd.JulianDate) snapshotEnd = v.chart.Browse.LastData;
  const std::vector<double> inWindow = ArchivedValues(db, layout, v.chart.TimeAxis.Start, snapshotEnd);
  const TShown window = Shown(v, inWindow);
  EXPECT_GE(window.Values, 150u);
  // The window reaches back over the earlier run's rows, which only the
  // database holds.
  EXPECT_EQ(kEarlierRows, std::count_if(inWindow.begin(), inWindow.end(), [](double d) { return d >= kEarlierValue; }));
  EXPECT_EQ(int(window.Values), ArchivedBetween(db, layout, v.chart.TimeAxis.Start, snapshotEnd));
  EXPECT_TRUE(window.InOrder) << "the archived values in order, no value read twice";
  // The snapshot: the window stays while the archive grows.
  const double browseEnd = v.chart.TimeAxis.End.JulianDate;
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return Archived(db, layout) >= kEarlierRows + 170; }, kLoadedWaitMs));
  EXPECT_EQ(v.chart.TimeAxis.End.JulianDate, browseEnd);

  // Leaving: unlocked, the window at the current time, the whole window read
  // again live, in steps of at most 100 values.
  ASSERT_TRUE(betweenReads());
  v.ApplyBrowseMode(false);
  EXPECT_EQ(v.chart.BrowseMode, 0);
  EXPECT_EQ(v.MergerLock, qk_data::kNoMergerHandle);
  const std::size_t live = lines.size();
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return LastBuffered(v) >= 170 && LastBuffered(v) < kEarlierValue; }, kLoadedWaitMs)) << LastBuffered(v);
  EXPECT_GT(v.chart.TimeAxis.End.JulianDate, browseEnd);
  DWORD most = 0;
  int steps = 0;
  for (std::size_t i = live + 1; i < lines.size(); ++i) {
    if (lines[i].rfind("#>> ReceiveMsg: dv ", 0) == 0) ++steps;
    if (counted[i] >= counted[i - 1]) most = std::max(most, counted[i] - counted[i - 1]);
  }
  EXPECT_GT(steps, 1);
  EXPECT_LE(most, 100u) << "no step handed on more than 100 values";
  EXPECT_EQ(v.chart.FlagWord & csSuspended, 0u);

  viewer = nullptr;
  dbgcon::SetSink({});
  gHost->Stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

class ViewerHistory : public CPluginSuite {};
class ViewerJournalHistory : public CPluginSuite {};

TEST_F(ViewerHistory, LiveAndBrowsingInARunningApplication) { ExpectLiveAndBrowsing(gHost, kLayouts[0]); }
TEST_F(ViewerJournalHistory, LiveAndBrowsingInARunningApplication) { ExpectLiveAndBrowsing(gHost, kLayouts[1]); }

// Procedures called from the sequencer while the viewer reads change
// nothing at once and follow after the read in the order they were asked
// for: history mode on, the second group, the table, and history mode off
// again, which withdraws the switch still waiting rather than being lost.
class ViewerQueued : public CPluginSuite {};

TEST_F(ViewerQueued, ProceduresWhileAReadRunsFollowItInOrder) {
  const fs::path folder = vi_basic_test::NewTempFolder("viewer_queued");
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "queued.qk", folder / "queued.qk");
  ASSERT_TRUE(gHost->Run((folder / "queued.qk").string())) << gHost->Error;
  const auto& log = gHost->DebugLines;
  auto at = [&](const std::string& line, std::size_t from = 0) {
    const auto i = std::find(log.begin() + std::ptrdiff_t(std::min(from, log.size())), log.end(), line);
    return i == log.end() ? std::string::npos : std::size_t(i - log.begin());
  };
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return at("after: mode  1") != std::string::npos; }, kLoadedWaitMs));

  // Each line after the one before it.
  const std::vector<std::string> order = {
      // Nothing changed at once.
      "asked: group  1",
      "asked: browse  false",
      "asked: mode  0",
      // After the read: the group, then the table in that group, history
      // mode off as last asked (its waiting switch withdrawn).
      "OnGroupChanged  2",
      "browse at the group change  false",
      "OnModeChanged  true",
      "OnModeChanged history  false",
      "group at the mode change  2",
      "after: group  2",
      "after: browse  false",
      "after: mode  1",
  };
  std::size_t from = 0;
  for (const std::string& line : order) {
    const std::size_t i = at(line, from);
    EXPECT_NE(i, std::string::npos) << "not logged after the line before: " << line;
    if (i != std::string::npos) from = i + 1;
  }
  if (::testing::Test::HasFailure())
    for (const std::string& l : log) ADD_FAILURE() << "log: " << l;
  CViewer* v = RunningViewer();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->chart.BrowseMode, 0);
  EXPECT_EQ(v->MergerLock, qk_data::kNoMergerHandle);
  EXPECT_TRUE(v->requestQueue == nullptr || v->requestQueue->IsEmpty());
  gHost->Stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace vi_deview_test
