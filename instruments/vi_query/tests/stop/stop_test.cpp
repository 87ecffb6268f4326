// A stop while a statement of the sql instrument runs, end to end: an
// application run by the runtime host as a child starts a statement that
// runs for minutes (a long recursive query on the SQLite driver, a sleep
// on the PostgreSQL server in the postgres program) by each of the calls
// that run one (ExecuteAsync, OpenRecordsetAsync, Execute, GetStream), and
// the test sends SIGTERM while it runs, or the time limit of --stop-after
// ends the run while a synchronous one holds the step. The statement is
// given up: the host ends within the stop's bound, cleanly, and no
// completion reaches the instrument that is gone.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

#include "backend.h"
#include "child_program.h"
#include "odbclink/sqltext.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;

// The stop's bound: the archive path's stop ends within it too.
constexpr int kStopBoundMs = 10000;
// How long the statement runs before the stop.
constexpr int kRunningMs = 1000;
// The time limit of the cases that stop by it (s).
constexpr int kLimitSeconds = 3;

std::string LongStatement() {
  return qkt::OnPostgres()
             ? "SELECT pg_sleep(150)"
             : "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 4000000000) SELECT count(*) FROM r";
}

struct TCase {
  const char* Name;
  std::string Call;  // the call that starts the statement, ok its answer
  bool Async;
  bool ByLimit;  // stopped by --stop-after, not by SIGTERM
};

class StatementStop : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    qkt::Backend& b = qkt::Backend::Get();
    if (!b.available()) {
      if (qkt::OnPostgres() && std::getenv("QK_TEST_POSTGRES") == nullptr) GTEST_SKIP() << b.Reason();
      FAIL() << b.Reason();
    }
    folder_ = fs::temp_directory_path() / ("vi_query_stop_" + std::to_string(::getpid()) + "_" +
                                           std::to_string(GetParam()));
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "app");
    std::ofstream dsn(folder_ / "app" / "stop.dsn");
    dsn << "[ODBC]\n";
    for (const auto& [k, v] : odbclink::SplitConnectionString(b.ConnectionString())) dsn << k << "=" << v << "\n";
  }
  void TearDown() override {
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(folder_, ec);
  }
  fs::path folder_;
};

TEST_P(StatementStop, AStopGivesUpTheStatementUnderWayAndEndsWithinItsBound) {
  const std::string sql = LongStatement();
  const TCase cases[] = {
      {"ExecuteAsync", "q.ExecuteAsync('long', '" + sql + "')", true, false},
      {"OpenRecordsetAsync", "q.OpenRecordsetAsync('long', '" + sql + "')", true, false},
      {"Execute", "q.Execute('" + sql + "')", false, false},
      {"GetStream", "q.GetStream('" + sql + "', &s)", false, false},
      {"Execute by the time limit", "q.Execute('" + sql + "')", false, true},
      {"GetStream by the time limit", "q.GetStream('" + sql + "', &s)", false, true},
  };
  const TCase& c = cases[GetParam()];
  SCOPED_TRACE(c.Name);
  const fs::path app = folder_ / "app" / "stop.qk";
  std::ofstream(app) << "var\n  ok : boolean {init_value = false};\n  started : boolean {init_value = false};\n"
                        "  s : string {init_value = ''};\nend_var;\n"
                        "timer\n  sequencer go;\n    timer = 0.1;\n    procedure OnActivate();\n    begin\n"
                        "      if not started then\n        started = true;\n        core.DebugOutput('starting');\n"
                        "        ok = " + c.Call + ";\n        core.DebugOutput('started', ok)\n      end\n"
                        "    end_procedure;\n  end_sequencer;\nend_timer;\n"
                        "instrument\n  panel main; owner = background; position = 0, 0, 400, 300; end_panel;\n"
                        "  sql q;\n    owner = main;\n    position = 0, 0, 400, 300;\n"
                        "    dsn = '" + (folder_ / "app" / "stop.dsn").string() + "';\n  end_sql;\nend_instrument;\n";
  const auto began = std::chrono::steady_clock::now();
  CHostChild child(folder_, {"--stop-after", c.ByLimit ? std::to_string(kLimitSeconds) : "600", app.string()});
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return child.Out().find("] starting\n") != std::string::npos || !child.Running(); }))
      << child.Out() << child.Err();
  ASSERT_TRUE(child.Running()) << child.Out() << child.Err();
  // The statement runs: an asynchronous one has been started, the
  // synchronous one holds the step.
  ::usleep(kRunningMs * 1000);
  ASSERT_TRUE(child.Running()) << child.Out() << child.Err();
  const bool async = c.Async;
  const std::string before = child.Out();
  if (async) {
    ASSERT_NE(before.find("] started true\n"), std::string::npos) << before;
  } else {
    ASSERT_EQ(before.find("] started"), std::string::npos) << "the statement ended by itself\n" << before;
  }
  if (c.ByLimit) {
    // The limit counts from the start of the run: the stop's bound after it.
    const auto left = std::chrono::seconds(kLimitSeconds) - (std::chrono::steady_clock::now() - began);
    const int waitMs = kStopBoundMs + int(std::max<std::int64_t>(
                                          0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
    EXPECT_EQ(0, child.Wait(waitMs)) << "no clean end within the bound after the limit\n" << child.Out() << child.Err();
  } else {
    child.Signal(SIGTERM);
    EXPECT_EQ(0, child.Wait(kStopBoundMs)) << "no clean end within the bound\n" << child.Out() << child.Err();
  }
  EXPECT_EQ(child.Err().find("AddressSanitizer"), std::string::npos) << child.Err();
  // The synchronous call was given up: it failed.
  if (!async) {
    EXPECT_NE(child.Out().find("] started false\n"), std::string::npos) << child.Out();
  }
}

INSTANTIATE_TEST_SUITE_P(EachCall, StatementStop, ::testing::Range(0, 6));

}  // namespace
