// The runtime host ends on each stop signal alike: the main job's plant
// (examples/plant) run by qk5run on the desktop, its archive growing, gets
// SIGTERM or SIGHUP (a closed terminal, a logout); the run's stop line is
// logged within two seconds, its windows go, it ends with exit code 0, and
// the history database is closed: no write-ahead log is left beside it,
// and the rows written before the signal are in the database. A display
// that goes away (the X server killed) stops the run the same way.
#include <signal.h>

#include <string>

#include "history_rows.h"
#include "screen.h"
#include "testkit/example_files.h"

namespace run_stop_signal_desktop {

namespace fs = std::filesystem;

constexpr char kLogLine[] = "plant: teplota =";
constexpr char kStopped[] = "zastavení projektu";
constexpr int kStopMs = 2000;
// Archive rows the run has written before the signal comes.
constexpr std::size_t kRowsBefore = 3;
// In place of a signal: the X server goes away.
constexpr int kDisplayGone = 0;

// The archive's rows in the history database (0 when it cannot be read).
std::size_t ArchiveRows(const fs::path& db) {
  std::vector<std::vector<std::string>> rows;
  if (!qk5run_test::QueryRows(db, "SELECT COUNT(*) FROM history", rows) || rows.size() != 1) return 0;
  return std::stoul(rows[0][0]);
}

class RunStopSignal : public desktop::CDesktopTest {
 protected:
  void StopBy(int sig) {
    const fs::path app = Folder / "app";
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", app);
    fs::remove(app / "plant.sqlite");
    const fs::path db = app / "plant.sqlite";
    desktop::CProgram& host = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "300", (app / "plant.qk").string()});
    ASSERT_TRUE(desktop::WaitUntil([&] { return desktop_test::FindPlantPanel(X, host.Pid()) != 0; })) << host.Err();
    ASSERT_TRUE(host.WaitOutput(kLogLine)) << host.Err();
    ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(db.string() + "-wal"); })) << "the archive keeps no log";
    ASSERT_TRUE(desktop::WaitUntil([&] { return ArchiveRows(db) >= kRowsBefore; }))
        << host.Out() << host.Err();
    X.Screenshot(Folder / "running.png");
    const std::size_t out = host.Out().size(), err = host.Err().size();
    if (sig == kDisplayGone) {
      X.KillServer();
    } else {
      host.Signal(sig);
    }
    EXPECT_TRUE(desktop::WaitUntil(
        [&] {
          return host.Out().find(kStopped, out) != std::string::npos || host.Err().find(kStopped, err) != std::string::npos;
        },
        kStopMs))
        << "no stop line\n" << host.Out().substr(out) << host.Err().substr(err);
    if (sig != kDisplayGone) {
      EXPECT_TRUE(X.WaitNoWindow(".+", host.Pid(), desktop::kReactMs));
    }
    EXPECT_EQ(0, host.Wait()) << host.Err();
    std::error_code ec;
    const fs::path wal = db.string() + "-wal";
    EXPECT_TRUE(!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0)
        << "the database was left open: " << fs::file_size(wal, ec) << " bytes in its write-ahead log";
    EXPECT_GE(ArchiveRows(db), kRowsBefore);
  }
};

TEST_P(RunStopSignal, Sigterm) { StopBy(SIGTERM); }
TEST_P(RunStopSignal, Sighup) { StopBy(SIGHUP); }
TEST_P(RunStopSignal, ALostDisplay) { StopBy(kDisplayGone); }

QK_DESKTOP_CASES(RunStopSignal);

}  // namespace run_stop_signal_desktop
