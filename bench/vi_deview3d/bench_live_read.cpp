// The 3D data viewer's live read of one day against a plain loop over the
// history merger: four archived elements with one sample a second for the
// day before the run, stored in SQLite in the benchmark's own folder before
// the application starts, in a viewer whose window is that day. The goal
// of the ratio is 0.8.
//
// Ours is the viewer's live read through its real read path: its buffers
// emptied, the update command given as its activation gives it, then steps
// of at most 100 values, each coming back through the handler's window when
// the framework's own loop is next idle, until the read ends (the viewer is
// hidden, so that no frame is drawn). Theirs is a plain loop making the same
// calls of a merger of the same class over the same elements (the series'
// own registration): GetValueTime at the window's start, then GetNextValue
// up to the viewer's present, each value kept with its time in a vector of
// its element; a pending answer is waited for and the call made again, as
// the viewer does. Both read through the landed history database and its
// caches.
//
// Both sides check that they brought the day (each element's count of
// values and its last stamp, the viewer's buffers against the loop's
// vectors) and abort otherwise. The application runs in the host of the
// basic instruments, in UTC.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "qk_data/merger.h"
#include "qk_net/utc.h"
#include "ratio.h"
#include "scene.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_deview3d/buffers.h"
#include "vi_deview3d/commands.h"
#include "vi_deview3d/reading.h"
#include "vi_deview3d/viewer.h"
#include "views/view.h"
#include "views/vtest.h"

namespace dv3d_live_read_bench {

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using vi_deview3d::CViewer;

constexpr int kElements = 4;
constexpr int kDaySeconds = 86400;
constexpr double kSecondJD = 1.0 / 86400.0;
// The application's start may take the window's start past the first
// stored seconds; a read of fewer values than this is no day.
constexpr int kLeastDayValues = kDaySeconds - 600;
constexpr int kReadWaitMs = 300000;
constexpr char kApplication[] = "day_read";

[[noreturn]] void LiveReadFailed(const std::string& what) {
  std::fprintf(stderr, "bench_vi_deview3d: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The archive's table as the core makes it, with a row a second: the last
// at `last` (a Julian date), the first a day before it, each element's
// value a sawtooth of its own.
void StoreDay(const fs::path& file, double last) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) LiveReadFailed("the history file did not open");
  char first[64];
  std::snprintf(first, sizeof first, "%.10f", last - (kDaySeconds - 1) * kSecondJD);
  const std::string sql =
      "CREATE TABLE \"history\" (\"UTC\" varchar(32) PRIMARY KEY,\"UTC_BIAS\" integer,\"DST_BIAS\" integer,"
      "\"h1\" double,\"h2\" double,\"h3\" double,\"h4\" double);"
      "CREATE INDEX \"history_UTC\" ON \"history\" (UTC);"
      "INSERT INTO history SELECT printf('%.8f:%08X', " +
      std::string(first) + " + i / 86400.0, i + 1), 0, 0, i % 100, (i * 7) % 250 / 2.0, 50 - i % 50, (i * 13) % 1000"
      " FROM (WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kDaySeconds - 1) + ") SELECT i FROM n);";
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error != nullptr ? error : "unknown";
    sqlite3_free(error);
    sqlite3_close(db);
    LiveReadFailed("the day was not stored: " + why);
  }
  sqlite3_close(db);
}

// The instrument of the loop's merger: it counts the late answers.
class CLoopAnswers : public qk_vinst::CInstrument {
 public:
  int Answers = 0;
  void StartDENotifying(DWORD, bool, void* data) override {
    if (data != nullptr) ++Answers;
  }
};

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchLiveReadSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("TZ", "UTC", 1);
});

struct TLiveReadScene {
  fs::path Folder;
  vi_basic_test::CTestHost Host;
  CViewer* Viewer = nullptr;
  CLoopAnswers Answers;
  qk_data::CHistoricalValueMerger Loop;
  qk_data::CMergerValueInfo Record;  // the loop's record, reused
  std::array<qk_expr::CDataElement*, kElements> Elements{};
  std::array<std::vector<std::pair<double, double>>, kElements> Values;
  // What the first loop brought: each element's count and last stamp.
  std::array<std::size_t, kElements> Counts{};
  std::array<double, kElements> LastStamps{};
  int Pendings = 0;  // the loop's pending answers

  TLiveReadScene() {
    ::tzset();
    Folder = vi_basic_test::NewTempFolder("dv3d_bench");
    const std::string app = std::string(kApplication) + ".qk";
    fs::copy_file(fs::path(QK_BENCH_DATA_DIR) / app, Folder / app);
    StoreDay(Folder / (std::string(kApplication) + ".sqlite"), qk_def::GetCurrentJD());
    Host.RunDirFiles.push_back(std::string(QK_RUN_DIR) + "/vi_deview3d.so");
    if (!Host.Start()) LiveReadFailed("the host did not start: " + Host.Error);
    // The steps' trace lines are written as in a run, not collected.
    dbgcon::SetSink({});
    dbgcon::Enable(false);
    if (!Host.Run((Folder / app).string())) LiveReadFailed("the run failed: " + Host.Error);
    Viewer = dynamic_cast<CViewer*>(vi_basic_test::FindInstrument(Host.TopInstrument("main"), "dv"));
    if (Viewer == nullptr || Viewer->seriesBuffers == nullptr || Viewer->seriesBuffers->count != kElements)
      LiveReadFailed("no viewer of four series");
    Viewer->SetVisible(false);
    ReadDay();
    for (int i = 0; i < kElements; ++i) Elements[i] = Viewer->seriesBuffers->BufferAt(i)->series->Element;
    Loop.Init(&Answers, qk_data::hvkValues);
    Answers.PCompiler = Viewer->PCompiler;
    Viewer->chart.RegisterSeries(&Loop, true);
    Theirs();
    for (int i = 0; i < kElements; ++i) {
      if (Values[i].size() < std::size_t(kLeastDayValues))
        LiveReadFailed("the loop read " + std::to_string(Values[i].size()) + " values of an element, not the day");
      Counts[i] = Values[i].size();
      LastStamps[i] = Values[i].back().first;
    }
    Ours();
    std::printf("bench_vi_deview3d: the live read holds %zu values of each element (%d pending answers)\n",
                Counts[0], Pendings);
  }
  ~TLiveReadScene() {
    Loop.Done();
    Answers.PCompiler = nullptr;
    Host.Stop();
    std::error_code ec;
    fs::remove_all(Folder, ec);
  }

  // The reading's state, for a read that did not end.
  std::string State() const {
    const CViewer& v = *Viewer;
    return "page state " + std::to_string(v.pageState) + ", pending " + std::to_string(v.pendingRead) +
           ", command " + std::to_string(v.chart.RunState) + ", flags " + std::to_string(v.chart.FlagWord) +
           ", waiting " + std::to_string(v.deferredCommand) + ", first buffer " +
           std::to_string(v.seriesBuffers->BufferAt(0)->Last + 1);
  }

  bool Idle() const {
    const CViewer& v = *Viewer;
    return v.pageState == vi_deview3d::psIdle && v.pendingRead == vi_deview3d::kPendingNone &&
           v.chart.RunState == vi_deview3d::kCommandIdle && (v.chart.FlagWord & vi_deview3d::kFlagLiveRead) == 0 &&
           v.deferredCommand == vi_deview3d::kNoCommand;
  }

  // The buffers emptied and read again from the window's start, as the
  // activation reads.
  void ReadDay() {
    CViewer& v = *Viewer;
    const std::int64_t t0 = vtest::NowMs();
    if (!vtest::RunUntil([&] { return Idle(); }, kReadWaitMs)) LiveReadFailed("the viewer's reading is busy: " + State());
    {
      const vi_deview3d::CSeriesChangeLock change;
      v.seriesBuffers->ResetAll();
    }
    vcore::TEvent e{};
    e.Kind = vi_deview3d::kCommandEvent;
    e.Code = vi_deview3d::cmUpdate;
    v.ReceiveEvent(&e);
    if (!vtest::RunUntil([&] { return Idle(); }, kReadWaitMs))
      LiveReadFailed("the viewer's read did not end: " + State() + " after " + std::to_string(vtest::NowMs() - t0));
  }
  void Ours() {
    ReadDay();
    const CViewer& v = *Viewer;
    for (int i = 0; i < kElements; ++i) {
      const vi_deview3d::CSeriesBuffer& b = *v.seriesBuffers->BufferAt(i);
      if (std::size_t(b.Last + 1) != Counts[i]) LiveReadFailed("a series lacks values of the day");
      if (b.At(b.Last).time.JulianDate != LastStamps[i]) LiveReadFailed("a series lacks its last value");
    }
  }

  // The call made again after each pending answer, once it has come.
  template <class TRead>
  DWORD Answered(TRead read) {
    for (;;) {
      const int before = Answers.Answers;
      const DWORD r = read();
      if (r != qk_data::ecDBPending) return r;
      // The answer is posted by the database's worker: the GUI thread's
      // messages are handled until it has come (no sleep between rounds,
      // so that the wait measures the read).
      ++Pendings;
      const std::int64_t end = vtest::NowMs() + kReadWaitMs;
      while (Answers.Answers == before) {
        if (vtest::NowMs() > end) LiveReadFailed("the loop's pending read was not answered");
        view::ProcessPending();
        std::this_thread::yield();
      }
    }
  }

  void Keep() {
    for (int i = 0; i < kElements; ++i) {
      if (Record.PDataElement != Elements[i]) continue;
      Values[i].emplace_back(Record.UTC.JulianDate, qk_expr::ValueToLongReal(Record.Value));
      return;
    }
  }

  // From the window's start to the viewer's present.
  void Theirs() {
    const CViewer& v = *Viewer;
    const qk_def::CUTC start = v.chart.TimeAxis.Start;
    qk_def::CUTC end;
    end.JulianDate = v.chart.CurrentTime;
    for (auto& values : Values) values.clear();
    DWORD r = Answered([&] { return Loop.GetValueTime(qk_data::kLiveGroup, start, Record); });
    if (r == qk_data::ecSuccess && !Record.UTC.Greater(end)) Keep();
    if (r == qk_data::ecSuccess || r == qk_data::ecDBNoData) {
      for (;;) {
        r = Answered([&] {
          const qk_expr::TSequentialState state = Record.SequentialState;
          return Loop.GetNextValue(qk_data::kLiveGroup, state, Record);
        });
        if (r != qk_data::ecSuccess || Record.UTC.Greater(end)) break;
        Keep();
      }
    }
    if (Counts[0] == 0) return;  // the first loop sets the counts
    for (int i = 0; i < kElements; ++i)
      if (Values[i].size() != Counts[i] || Values[i].back().first != LastStamps[i])
        LiveReadFailed("the merger loop missed values of the day");
  }
};

TLiveReadScene& Scene() { return qkbench::SharedScene<TLiveReadScene>(); }

}  // namespace

void BM_LiveDayRead(benchmark::State& state) {
  TLiveReadScene& scene = Scene();  // the application started outside the timing
  for (auto _ : state) scene.Ours();
}
BENCHMARK(BM_LiveDayRead)->Unit(benchmark::kMillisecond);

void BM_MergerLoopDay(benchmark::State& state) {
  TLiveReadScene& scene = Scene();  // the application started outside the timing
  for (auto _ : state) scene.Theirs();
}
BENCHMARK(BM_MergerLoopDay)->Unit(benchmark::kMillisecond);

QK_RATIO("history_read_vs_merger_loop", [] { Scene().Ours(); }, [] { Scene().Theirs(); });

}  // namespace dv3d_live_read_bench
