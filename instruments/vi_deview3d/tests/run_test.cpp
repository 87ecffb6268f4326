// The 3D data viewer in a compiled application of the test host, in UTC,
// over the real history database: two signals archived every 100 ms into
// the application's SQLite history. The values the viewer's merger
// delivers become the samples of its two series, in time order, an equal
// stamp merged and a value that fits no series dropped. Commands go to
// their target at once outside the run and are deferred to the idle GUI
// while it runs (the handler's trace shows both halves), an activation
// whose Julian date did not change posts nothing, and a burst of
// activations leaves one pending command of each kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "history_rows.h"
#include "qk_main/core.h"
#include "section_compiler.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview3d;

// How long the run may take to archive on a loaded machine (at 10 Hz the
// rows come within seconds when it is not).
constexpr int kLoadedWaitMs = 180000;
// How long the database may work on one read.
constexpr int kSettledReadMs = 40000;

// A command target that counts what reaches it.
class CRecorder : public view::CEventHandler {
 public:
  std::vector<DWORD> Codes;
  void ReceiveEvent(vcore::TEvent* event) override { Codes.push_back(event->Code); }
};

int Count(const fs::path& db, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  return qk5run_test::QueryRows(db, sql.c_str(), rows) && !rows.empty() ? std::stoi(rows[0][0]) : -1;
}

// The merger's answer to a read that is not pending any more: the read is
// asked again while the database works on it.
template <class TRead>
DWORD Settled(TRead read) {
  DWORD r = qk_data::ecDBPending;
  vi_basic_test::PumpUntil(
      [&] {
        r = read();
        return r != qk_data::ecDBPending && r != qk_data::ecDBPendingAndError;
      },
      kSettledReadMs);
  return r;
}

class ViewerRun : public CPluginSuite {
 protected:
  void SetUp() override {
    dbgcon::Enable(true);
    dbgcon::SetSink([this](const std::string& line) { lines_.push_back(line); });
  }
  void TearDown() override {
    dbgcon::SetSink({});
    dbgcon::Enable(false);
  }
  // The handler's trace lines of a message since a line index.
  int Traced(const std::string& what, UINT message, std::size_t from = 0) const {
    const std::string line = what + "dv " + std::to_string(message);
    return int(std::count_if(lines_.begin() + std::ptrdiff_t(from), lines_.end(),
                             [&](const std::string& l) { return l.rfind(line, 0) == 0; }));
  }
  std::vector<std::string> lines_;
};

TEST_F(ViewerRun, HistoryValuesBecomeSamplesAndCommandsWaitForTheIdleGui) {
  const fs::path folder = vi_basic_test::NewTempFolder("viewer3d_history");
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "run" / "history.qk", folder / "history.qk");
  const fs::path db = folder / "history.sqlite";
  ASSERT_TRUE(gHost->Run((folder / "history.qk").string())) << gHost->Error;
  auto* v = dynamic_cast<CViewer*>(vi_basic_test::FindInstrument(qk_main::PBackground, "dv"));
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->historyMerger, nullptr) << "made by Run";
  ASSERT_NE(v->requestQueue, nullptr) << "made by Initialize";
  ASSERT_NE(v->seriesBuffers, nullptr);
  ASSERT_EQ(v->seriesBuffers->count, 2) << "a buffer for each series of the group";
  EXPECT_NE(v->deferredHandler.GetHWnd(), nullptr) << "the handler's window exists while it runs";

  // Deferred while running: nothing reaches the target now; the handler
  // registers the command's message and brings it back when idle.
  CRecorder target;
  const std::size_t mark = lines_.size();
  v->PostCommand(&target, kCommandEvent, cmGetNextValue);
  EXPECT_TRUE(target.Codes.empty());
  EXPECT_EQ(Traced("#>> Send: ", 3052, mark), 1);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return Traced("#>> ReceiveMsg: ", 3052, mark) == 1; }, kLoadedWaitMs));
  // A command outside the table goes at once, running or not.
  v->PostCommand(&target, kCommandEvent, cmNewData);
  EXPECT_EQ(target.Codes, std::vector<DWORD>{cmNewData});

  // An activation whose Julian date is the chart's posts nothing.
  v->chart.CurrentTime = v->StepJD();
  const std::size_t quiet = lines_.size();
  const DWORD waitingBefore = v->deferredHandler.waiting;
  v->Action(1);
  EXPECT_EQ(Traced("#>> Send: ", 3050, quiet) + Traced("#>> Send: ", 3069, quiet), 0);
  EXPECT_EQ(v->deferredHandler.waiting, waitingBefore);

  // A burst of activations while the GUI is busy (nothing pumped): one
  // wait for 1223 and one for 1222 at most, whatever the count.
  const std::size_t burst = lines_.size();
  const DWORD pending = v->deferredHandler.waiting;
  for (int i = 0; i < 12; ++i) {
    v->chart.CurrentTime = 0;
    v->nextReadTime = i % 2 == 0 ? 0 : std::numeric_limits<ULONGLONG>::max();
    v->Action(1);
  }
  v->nextReadTime = 0;
  EXPECT_EQ(Traced("#>> Send: ", 3050, burst), (pending & 2u) != 0 ? 0 : 1);
  EXPECT_EQ(Traced("#>> Send: ", 3069, burst), (pending & 1u) != 0 ? 0 : 1);
  EXPECT_EQ(v->deferredHandler.waiting, 3u) << "one of each pending";
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return Traced("#>> ReceiveMsg: ", 3069, burst) >= 1; }, kLoadedWaitMs));

  // The archive's values through the merger into the buffers.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return Count(db, "SELECT COUNT(*) FROM history") >= 40; }, kLoadedWaitMs));
  qk_data::CMergerValueInfo record;
  qk_data::CMergerValueInfo range;
  ASSERT_EQ(Settled([&] { return v->historyMerger->GetRangeOfValues(0, range); }), qk_data::ecSuccess);
  const qk_def::CUTC start = range.PrevUTC;  // the first archived value
  DWORD r = Settled([&] { return v->historyMerger->GetValueTime(0, start, record); });
  ASSERT_EQ(r, qk_data::ecSuccess) << std::hex << r;
  int delivered = 0;
  auto* lastSeries = static_cast<vi_deviewdl::CViewerSeries*>(v->chart.Series->last);
  qk_data::CMergerValueInfo newestOfLast;
  qk_def::CUTC stored;
  while (r == qk_data::ecSuccess && delivered < 2000) {
    ASSERT_TRUE(v->StoreHistoryValue(false, record));
    ++delivered;
    stored = record.UTC;
    if (record.PDataElement == lastSeries->Element) newestOfLast.CopyFromRecord(record);
    const qk_expr::TSequentialState state = record.SequentialState;
    r = Settled([&] { return v->historyMerger->GetNextValue(0, state, record); });
  }
  ASSERT_GT(delivered, 20);
  std::vector<int> samples;
  for (INT i = 0; i < v->seriesBuffers->count; ++i) {
    const CSeriesBuffer& b = *v->seriesBuffers->buffers[i];
    samples.push_back(b.Last + 1);
    for (INT k = 1; k <= b.Last; ++k)
      ASSERT_LT(b.At(k - 1).time.JulianDate, b.At(k).time.JulianDate) << "series " << i << " in time order";
    // The signals rise; on a loaded machine the archive can store a value
    // twice before the application has computed the next one.
    for (INT k = 1; k <= b.Last; ++k) EXPECT_GE(b.At(k).value, b.At(k - 1).value) << "the signals never fall";
    if (b.Last > 0) {
      EXPECT_GT(b.At(b.Last).value, b.At(0).value) << "the signals rise";
    }
  }
  EXPECT_GT(samples[0], 10);
  EXPECT_GT(samples[1], 10);
  EXPECT_EQ(samples[0] + samples[1], delivered) << "every value of a series' element stored once";
  const CSeriesBuffer& second = *v->seriesBuffers->buffers[1];
  EXPECT_EQ(second.At(1).value - second.At(0).value, 2.0 * (v->seriesBuffers->buffers[0]->At(1).value -
                                                            v->seriesBuffers->buffers[0]->At(0).value))
      << "b rises by twice a's step";
  EXPECT_TRUE(v->chart.browseStamp.Equal(stored)) << "the stamp of the last value stored";

  // The last value delivered again lower at its stamp: merged into the
  // newest sample's minimum; at an earlier stamp: refused.
  CSeriesBuffer& last = *static_cast<CSeriesBuffer*>(lastSeries->sampleBuffer);
  ASSERT_EQ(newestOfLast.UTC.JulianDate, last.At(last.Last).time.JulianDate);
  qk_data::CMergerValueInfo& record2 = newestOfLast;
  const INT before = last.Last;
  const double newest = last.At(last.Last).value;
  qk_def::DoneValue(&record2.Value);
  qk_def::SetValueLongReal(&record2.Value, -5.0);
  v->StoreHistoryValue(false, record2);
  EXPECT_EQ(last.Last, before);
  EXPECT_EQ(last.At(last.Last).minimum, -5.0);
  EXPECT_EQ(last.At(last.Last).value, newest);
  record2.UTC.JulianDate -= 1.0;
  v->StoreHistoryValue(false, record2);
  EXPECT_EQ(last.Last, before) << "an earlier stamp is refused";
  // A lead-in value.
  v->StoreHistoryValue(true, record2);
  EXPECT_EQ(last.leadIn.value, -5.0);
  double leadIn = 0;
  ASSERT_TRUE(v->GetLeadInTimeBefore(record2.UTC.JulianDate + 0.5, leadIn));
  EXPECT_EQ(leadIn, record2.UTC.JulianDate);
  EXPECT_FALSE(v->GetLeadInTimeBefore(record2.UTC.JulianDate, leadIn)) << "only earlier lead-ins";
  // A value that is not numeric, or of no series, is dropped.
  qk_def::DoneValue(&record2.Value);
  qk_def::SetValueString(&record2.Value, 2, "abc");
  record2.UTC.JulianDate += 2.0;
  v->StoreHistoryValue(false, record2);
  EXPECT_EQ(last.Last, before);
  qk_def::DoneValue(&record2.Value);
  qk_def::SetValueLongReal(&record2.Value, 1.0);
  record2.PDataElement = nullptr;
  v->StoreHistoryValue(false, record2);
  EXPECT_EQ(last.Last, before);
  EXPECT_EQ(v->seriesBuffers->buffers[0]->Last + 1, samples[0]);

  // The event procedures: OnGroupChanged may redirect the change to a
  // valid group; a number the procedure leaves outside the groups, or the
  // active group asked for, leaves the number as it was.
  ASSERT_NE(v->onGroupChangedId, kNoMethod);
  ASSERT_NE(v->onBlinkId, kNoMethod);
  ASSERT_EQ(v->chart.ActiveGroup, 1u);
  const std::size_t events = gHost->DebugLines.size();
  struct TGroupCase {
    DWORD asked, given;
    bool called;
  } groupCases[] = {{2, 1, true}, {3, 3, true}, {5, 5, true}, {1, 1, false}};
  for (const TGroupCase& c : groupCases) {
    const std::size_t before = gHost->DebugLines.size();
    DWORD n = c.asked;
    v->FireOnGroupChanged(n);
    EXPECT_EQ(n, c.given) << c.asked;
    EXPECT_EQ(gHost->DebugLines.size() > before, c.called) << c.asked;
  }
  v->Blink(true);
  ASSERT_GT(gHost->DebugLines.size(), events);
  EXPECT_EQ(gHost->DebugLines.back().rfind("OnBlink", 0), 0u) << gHost->DebugLines.back();
  v->Blink(false);

  // After Stop, commands go at once again.
  v->Stop(false);
  EXPECT_EQ(v->deferredHandler.GetHWnd(), nullptr);
  EXPECT_EQ(v->historyMerger, nullptr);
  const std::size_t stopped = lines_.size();
  v->PostCommand(&target, kCommandEvent, cmGetNextValue);
  EXPECT_EQ(target.Codes.back(), cmGetNextValue);
  EXPECT_EQ(Traced("#>> Send: ", 3052, stopped), 0);

  gHost->Stop();
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// Outside a run (the host still up): a suite of its own, as the run's
// test ends the host's run.
class ViewerCommands : public ViewerRun {};

TEST_F(ViewerCommands, BeforeRunCommandsGoAtOnce) {
  const DWORD handle = qk_main::PInstrumentManager->GetClassHandle(13, "gl_data_viewer");
  DWORD flags = 0;
  qk_vinst::CInstrument* made = qk_main::PInstrumentManager->MakeInstrument(handle, nullptr, flags);
  ASSERT_NE(made, nullptr);
  auto* v = dynamic_cast<CViewer*>(made);
  ASSERT_NE(v, nullptr);
  CRecorder target;
  const std::size_t mark = lines_.size();
  for (DWORD command : {cmUpdate, cmFollowTime, cmGetPrevValue, cmNewData}) v->PostCommand(&target, kCommandEvent, command);
  EXPECT_EQ(target.Codes, (std::vector<DWORD>{cmUpdate, cmFollowTime, cmGetPrevValue, cmNewData}));
  EXPECT_EQ(Traced("#>> Send: ", 3050, mark), 0);
  // A message of the table that comes while the chart does not run is
  // not handled.
  qk::LRESULT result = 0;
  EXPECT_EQ(v->deferredHandler.ReceiveMsg(3050, 0, 0, result), 0);
  made->Done();
  delete made;
  qk_main::PInstrumentManager->DoneInstrument(handle);
}

}  // namespace
}  // namespace vi_deview3d_test
