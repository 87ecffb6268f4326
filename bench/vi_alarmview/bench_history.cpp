// The alarm viewer's first browse read against SQLite's C API: a stored
// alarm history of 10,000 events (5,000 alarms of one element, each with
// its rise and its finish) in the application's default SQLite history
// database, written before the application starts. Ours is browsing
// switched on (Alt+B) in the running viewer: the range query and the read
// of the newest page through the landed history merger, one record a
// posted step, into the history table, until the read ends; browsing off
// again after each round. Theirs reads the same newest events with
// SQLite's C API, on an open connection, into a std::vector of records
// (the stored row's times, values, operators, element and message; a row
// gives its rise and its finish).
//
// Both sides check that they brought the newest page (the count of the
// history table's capacity, the newest event's time) and abort otherwise.
// The viewer runs in the host of the basic instruments, in UTC.
//
// Ours runs in the framework's own loop, as in a running application. The
// earlier figure drove the read with the test host's pump, which sleeps a
// millisecond after each pass and so gave each posted step of the read a
// millisecond of wall time: it is still printed, as
// history_page_read_pumped_vs_sqlite_api.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ratio.h"
#include "scene.h"
#include "section_compiler.h"
#include "stored_history.h"
#include "test_host.h"
#include "vi_alarmview/frame.h"
#include "vi_alarmview/viewer.h"
#include "views/vtest.h"

namespace alarm_history_bench {

namespace {

using qk::DWORD;
using qk::INT;

constexpr int kStoredAlarms = 5000;       // 10,000 events
constexpr double kFirstDay = 2461000.5;   // the first rise
constexpr double kAlarmSpacing = 2e-4;    // days between rises
constexpr double kFinishAfter = 1e-4;     // days from a rise to its finish
constexpr int kReadWaitMs = 120000;
constexpr DWORD kAltB = 0x44200;

[[noreturn]] void HistoryBenchFailed(const std::string& what) {
  std::fprintf(stderr, "bench_vi_alarmview: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The viewer's tools and columns.
constexpr char kViewerKeys[] =
    "    tool_content = browse;\n"
    "    list_content = icon, name, event_kind, date, time, value, text;\n";

// One event as the plain reader keeps it.
struct TStoredEvent {
  std::string Time;
  double Value = 0;
  std::string Operator;
  std::string Element;
  std::string Message;
  int Kind = 0;  // 1 rise, 2 finish
  int Limit = 0;
  int Priority = 0;
};

// The stored history: 5,000 alarms of tank.high.
constexpr vi_alarmview_test::TStoredAlarms kStored{kStoredAlarms, kFirstDay, kAlarmSpacing, kFinishAfter};

std::string Column(sqlite3_stmt* s, int c) {
  const unsigned char* t = sqlite3_column_text(s, c);
  return t != nullptr ? reinterpret_cast<const char*>(t) : std::string();
}

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchHistorySettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("TZ", "UTC", 1);
});

struct THistoryScene {
  vi_basic_test::CTestHost Host;
  vi_alarmview::CAlarmViewer* Viewer = nullptr;
  sqlite3* Db = nullptr;
  sqlite3_stmt* Newest = nullptr;
  std::vector<TStoredEvent> Events;
  INT Page = 0;
  double NewestEvent = 0;

  THistoryScene() {
    ::tzset();
    Host.RunDirFiles.push_back(std::string(QK_RUN_DIR) + "/vi_alarmview.so");
    if (!Host.Start()) HistoryBenchFailed("the host did not start: " + Host.Error);
    const std::string db = (Host.RunDir / "alarm_bench.sqlite").string();
    std::string error;
    if (!vi_alarmview_test::WriteStoredAlarms(db, kStored, error)) HistoryBenchFailed(error);
    if (!vi_basic_test::RunText(Host, "alarm_bench", vi_alarmview_test::StoredHistoryApplication(kViewerKeys)))
      HistoryBenchFailed("the run failed: " + Host.Error);
    Viewer = dynamic_cast<vi_alarmview::CAlarmViewer*>(vi_basic_test::FindInstrument(Host.TopInstrument("main"), "av"));
    if (Viewer == nullptr || Viewer->LowerFrame == nullptr || Viewer->LowerFrame->Table == nullptr)
      HistoryBenchFailed("no viewer with a history table");
    Page = Viewer->LowerFrame->Table->Capacity;
    NewestEvent = kStored.Finish(kStoredAlarms - 1);
    if (sqlite3_open_v2(db.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      HistoryBenchFailed("the plain reader's connection did not open");
    if (sqlite3_prepare_v2(Db,
                           "SELECT S_UTC, S_VALUE_N, S_OPERATOR, F_UTC, F_VALUE_N, F_OPERATOR, ELEM_ID, MESSAGE, EVENT, "
                           "PRIORITY FROM alarms ORDER BY S_UTC DESC LIMIT ?",
                           -1, &Newest, nullptr) != SQLITE_OK)
      HistoryBenchFailed("the plain reader's query was refused");
    Ours();
    std::printf("bench_vi_alarmview: the newest page holds %d events\n", int(Page));
  }
  ~THistoryScene() {
    sqlite3_finalize(Newest);
    sqlite3_close(Db);
  }

  void Browse() {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = kAltB;
    Viewer->ReceiveEvent(&e);
  }

  bool ReadEnded() const {
    return (Viewer->ReadState & vi_alarmview::kReadStateRead) != 0 &&
           (Viewer->ReadState & vi_alarmview::kReadStateBusy) == 0;
  }

  // pumped: the test host's pump in place of the framework's loop.
  void Ours(bool pumped = false) {
    Browse();
    if (!Viewer->Browsing()) HistoryBenchFailed("Alt+B did not start browsing");
    const bool read = pumped ? vi_basic_test::PumpUntil([&] { return ReadEnded(); }, kReadWaitMs)
                             : vtest::RunUntil([&] { return ReadEnded(); }, kReadWaitMs);
    if (!read) HistoryBenchFailed("the first read did not end");
    vi_alarmview::CAlarmSheet& t = *Viewer->LowerFrame->Table;
    if (t.Count != Page) HistoryBenchFailed("the read brought " + std::to_string(t.Count) + " events, not a page");
    qk_def::CUTC last;
    t.GetLastTime(last);
    if (std::fabs(last.JulianDate - NewestEvent) > 1e-6) HistoryBenchFailed("the newest event was not read");
    Browse();
    if (Viewer->Browsing()) HistoryBenchFailed("Alt+B did not end browsing");
  }

  void Theirs() {
    Events.clear();
    sqlite3_reset(Newest);
    sqlite3_bind_int(Newest, 1, (Page + 1) / 2);
    while (sqlite3_step(Newest) == SQLITE_ROW && INT(Events.size()) < Page) {
      const std::string element = Column(Newest, 6), message = Column(Newest, 7);
      const int limit = sqlite3_column_int(Newest, 8), priority = sqlite3_column_int(Newest, 9);
      Events.push_back({Column(Newest, 3), sqlite3_column_double(Newest, 4), Column(Newest, 5), element, message, 2,
                        limit, priority});
      if (INT(Events.size()) < Page)
        Events.push_back({Column(Newest, 0), sqlite3_column_double(Newest, 1), Column(Newest, 2), element, message, 1,
                          limit, priority});
    }
    if (INT(Events.size()) != Page) HistoryBenchFailed("the plain reader missed events");
    if (std::fabs(std::atof(Events.front().Time.c_str()) - NewestEvent) > 1e-6)
      HistoryBenchFailed("the plain reader missed the newest event");
    qkbench::Keep(Events.data());
  }
};

THistoryScene& Scene() { return qkbench::SharedScene<THistoryScene>(); }

}  // namespace

void BM_FirstBrowseRead(benchmark::State& state) {
  for (auto _ : state) Scene().Ours();
}
BENCHMARK(BM_FirstBrowseRead)->Unit(benchmark::kMillisecond);

void BM_SqliteNewestEvents(benchmark::State& state) {
  for (auto _ : state) Scene().Theirs();
}
BENCHMARK(BM_SqliteNewestEvents)->Unit(benchmark::kMillisecond);

QK_RATIO("history_page_read_vs_sqlite_api", [] { Scene().Ours(); }, [] { Scene().Theirs(); });
QK_RATIO("history_page_read_pumped_vs_sqlite_api", [] { Scene().Ours(true); }, [] { Scene().Theirs(); });

}  // namespace alarm_history_bench
