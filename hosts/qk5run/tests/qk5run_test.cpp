// The built host run as a child process: wrong command lines and missing
// files start nothing, the example runs until its time limit or a signal
// and stops cleanly, and the example stays a source that compiles.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "hello_output.h"
#include "testkit/example_files.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;
using qk5run_test::WaitUntil;

using qk5run_test::kCompileStart;
using qk5run_test::kCounterLine;
using qk5run_test::kRunning;
using qk5run_test::kStopStart;
using qk5run_test::Qk5runCounters;

// One row of the example's history table: its time (days) and the
// archived counter.
struct THistoryRow {
  double Days;
  double Counter;
};
// The rows of the history table in time order; false when the file or the
// table cannot be read.
bool Qk5runHistory(const std::string& file, std::vector<THistoryRow>& rows) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  sqlite3_stmt* query = nullptr;
  bool ok = sqlite3_prepare_v2(db, "SELECT \"UTC\", \"counter_history\" FROM \"history\" ORDER BY \"UTC\"", -1,
                               &query, nullptr) == SQLITE_OK;
  int step = SQLITE_DONE;
  while (ok && (step = sqlite3_step(query)) == SQLITE_ROW) {
    const auto* utc = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    rows.push_back(THistoryRow{utc != nullptr ? std::strtod(utc, nullptr) : 0.0, sqlite3_column_double(query, 1)});
  }
  ok = ok && step == SQLITE_DONE;
  sqlite3_finalize(query);
  sqlite3_close(db);
  return ok;
}

std::set<std::string> Qk5runListing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class Qk5runProgram : public ::testing::Test {
 protected:
  fs::path folder;
  fs::path app;

  void SetUp() override {
    folder = fs::temp_directory_path() / ("qk5run_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "app");
    app = folder / "app" / "hello.qk";
    fs::copy_file(fs::path(QK_EXAMPLES_DIR) / "hello" / "hello.qk", app);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // Where the first informative line that ends with the text stands in the
  // output (npos: none).
  static std::size_t At(const std::string& out, const char* text) {
    const std::string ending = std::string(text) + "\n";
    for (std::size_t at = out.find(ending); at != std::string::npos; at = out.find(ending, at + 1)) {
      const std::size_t line = out.rfind('\n', at) == std::string::npos ? 0 : out.rfind('\n', at) + 1;
      if (out.compare(line, 2, "I ") == 0) return line;
    }
    return std::string::npos;
  }
};

TEST_F(Qk5runProgram, WrongCommandLinesPrintTheUsageAndStartNothing) {
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"--stop-after", "0", app.string()},
      {"/id:12", app.string()},
      {app.string(), app.string()},
      {"--quiet", app.string()},
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args.empty() ? "(empty)" : args[0]);
    CHostChild child(folder, args);
    EXPECT_EQ(1, child.Wait());
    EXPECT_NE(std::string::npos, child.Err().find("usage: qk5run")) << child.Err();
    EXPECT_EQ("", child.Out());
  }
  EXPECT_FALSE(fs::exists(folder / "home" / "registry")) << "no registry store was touched";
}

TEST_F(Qk5runProgram, AMissingFileOrAFolderEndsWithOneAndStartsNothing) {
  for (const fs::path& file : {folder / "app" / "nosuch.qk", folder / "app"}) {
    SCOPED_TRACE(file.string());
    CHostChild child(folder, {file.string()});
    EXPECT_EQ(1, child.Wait());
    EXPECT_NE(std::string::npos, child.Err().find(file.string() + ": no such application file")) << child.Err();
    EXPECT_EQ("", child.Out());
  }
  EXPECT_FALSE(fs::exists(folder / "home" / "registry"));
}

TEST_F(Qk5runProgram, TheExampleRunsUntilTheTimeLimitAndStopsCleanly) {
  CHostChild child(folder, {"--stop-after", "3", app.string()});
  EXPECT_EQ(0, child.Wait()) << child.Err();
  const std::string out = child.Out();
  const std::size_t start = At(out, kCompileStart), running = At(out, kRunning), stop = At(out, kStopStart);
  ASSERT_NE(std::string::npos, start) << out;
  ASSERT_NE(std::string::npos, running) << out;
  ASSERT_NE(std::string::npos, stop) << out;
  EXPECT_LT(start, running);
  EXPECT_LT(running, stop);
  // The start is logged once, after the application's log settings.
  const std::size_t first = out.find(kCompileStart);
  ASSERT_NE(std::string::npos, first);
  EXPECT_EQ(std::string::npos, out.find(kCompileStart, first + 1)) << out;
  // Every line is a log line: its list's letter, a blank, the text.
  std::size_t from = 0;
  for (std::size_t end; (end = out.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string line = out.substr(from, end - from);
    EXPECT_TRUE(line.size() >= 2 && std::string("EISD").find(line[0]) != std::string::npos && line[1] == ' ')
        << line;
  }
  EXPECT_EQ(out.size(), from) << "the output ends with a whole line";

  // The sequencer counts every 500 ms while the project runs (its first
  // step may come before the manager says the start is over): its lines
  // rise by one. The stop line is written when the stop begins; the
  // kernel goes on stepping until the modules are stopped, so the steps
  // already due may still follow it, and nothing else does.
  const std::vector<double> counters = Qk5runCounters(out);
  ASSERT_GE(counters.size(), 3u) << out;
  for (std::size_t i = 0; i < counters.size(); ++i) EXPECT_EQ(double(i + 1), counters[i]) << out;
  EXPECT_LT(start, out.find(kCounterLine));
  EXPECT_LT(out.find(kCounterLine), stop) << "the sequencer counted before the stop";
  const std::size_t afterStop = out.find('\n', stop);
  ASSERT_NE(std::string::npos, afterStop);
  for (std::size_t end, next = afterStop + 1; (end = out.find('\n', next)) != std::string::npos; next = end + 1) {
    const std::string line = out.substr(next, end - next);
    EXPECT_TRUE(line.compare(0, 2, "D ") == 0 && line.find(kCounterLine) != std::string::npos)
        << "only the sequencer's last steps follow the stop line: " << line;
  }

  // The archive wrote a row a second into the database beside the
  // application.
  std::vector<THistoryRow> rows;
  ASSERT_TRUE(Qk5runHistory((folder / "app" / "hello.sqlite").string(), rows));
  ASSERT_GE(rows.size(), 2u);
  constexpr double kSecond = 1.0 / 86400;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    // A tick late on a loaded machine moves a row, never merges two.
    EXPECT_GT(rows[i].Days - rows[i - 1].Days, kSecond / 2) << "row " << i;
    EXPECT_LT(rows[i].Days - rows[i - 1].Days, 2 * kSecond) << "row " << i;
    EXPECT_LE(rows[i - 1].Counter, rows[i].Counter) << "row " << i;
  }
  EXPECT_LE(rows.back().Counter, counters.back());
}

// An application named by a drive (as the development environment and
// the README name it) runs from the drive's folder, and its history
// database, derived from that name, is written beside it there, in
// whatever spelling of the name's case.
TEST_F(Qk5runProgram, AnApplicationNamedByADriveRunsAndKeepsItsHistoryBesideIt) {
  for (const char* name : {"C:\\app\\hello.qk", "c:/APP/hello.qk"}) {
    SCOPED_TRACE(name);
    fs::remove(folder / "app" / "hello.sqlite");
    const fs::path work = folder / "work";
    fs::create_directories(work);
    CHostChild child(folder, {"--stop-after", "2", name}, QK5RUN_PROGRAM, {{"QK_DRIVE_C", folder.string()}}, work);
    EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
    EXPECT_EQ(std::string::npos, child.Out().find("\nE ")) << child.Out();
    std::vector<THistoryRow> rows;
    ASSERT_TRUE(Qk5runHistory((folder / "app" / "hello.sqlite").string(), rows));
    EXPECT_GE(rows.size(), 1u);
    // Nothing went to a folder named after the drive.
    EXPECT_TRUE(fs::is_empty(work)) << (*fs::directory_iterator(work)).path();
  }
}

// A data address that is no address keeps only the data server from
// listening: the compile warns of it, and the application starts and runs
// to its time limit.
TEST_F(Qk5runProgram, AnInvalidDataAddressKeepsOnlyTheDataServerFromListening) {
  CHostChild child(folder, {"--stop-after", "2", app.string()}, QK5RUN_PROGRAM, {{"QK_DATA_ADDRESS", "plant"}});
  EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
  const std::string out = child.Out();
  EXPECT_NE(std::string::npos, At(out, kRunning)) << out;
  EXPECT_FALSE(Qk5runCounters(out).empty()) << out;
  EXPECT_NE(std::string::npos, child.Err().find("warning")) << child.Err();
}

// A site key that a guesser could find, or one with a blank, is refused
// by the host and by qkcheck (which may ask the servers of an import)
// before anything runs, with a line that says why (and not the key); a
// strong one runs.
TEST_F(Qk5runProgram, AWeakSiteKeyIsRefusedAtTheStartWithWhatAKeyNeeds) {
  constexpr char kStrong[] = "VfrjxCUMW+JBqnzLfO9R+VF9hKDt0mSqIy6A+0SoOaQ=";
  const fs::path qkcheck = fs::path(QK5RUN_PROGRAM).parent_path() / "qkcheck";
  const struct {
    const char* Name;
    std::string Program;
    std::vector<std::string> Args;
    int Code;
  } programs[] = {{"qk5run", QK5RUN_PROGRAM, {"--stop-after", "2", app.string()}, 1},
                  {"qkcheck", qkcheck.string(), {app.string()}, 2}};
  const struct {
    std::string Key;
    const char* Said;
  } keys[] = {{"stationplant", "at least 128 bits from a random source"},
              {"replace-with-the-site-key", "at least 128 bits from a random source"},
              {"CorrectHorseBatteryStaple", "at least 128 bits from a random source"},
              {"Password1234567890abcd", "at least 128 bits from a random source"},
              {std::string(kStrong) + " ", "holds a blank (a space or a tab) at its end"}};
  for (const auto& p : programs)
    for (const auto& k : keys) {
      SCOPED_TRACE(std::string(p.Name) + " " + k.Key);
      CHostChild child(folder, p.Args, p.Program, {{"QK_LINK_KEY", k.Key}});
      EXPECT_EQ(p.Code, child.Wait());
      EXPECT_NE(std::string::npos, child.Err().find(std::string(p.Name) + ": the site key (QK_LINK_KEY)")) << child.Err();
      EXPECT_NE(std::string::npos, child.Err().find(k.Said)) << child.Err();
      EXPECT_EQ(std::string::npos, child.Err().find(k.Key)) << child.Err();
      EXPECT_EQ(std::string::npos, At(child.Out(), kRunning)) << child.Out();
    }
  CHostChild strong(folder, {"--stop-after", "2", app.string()}, QK5RUN_PROGRAM, {{"QK_LINK_KEY", kStrong}});
  EXPECT_EQ(0, strong.Wait()) << strong.Err();
  EXPECT_NE(std::string::npos, At(strong.Out(), kRunning)) << strong.Out();
}

TEST_F(Qk5runProgram, CompileErrorsAreListedWithTheirLinesAndNothingRuns) {
  std::ifstream in(app, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Two expressions of the sequencer's procedure lose their operand.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"counter = counter + 1;", "counter = counter + ;"},
                                 {"level = counter / 10;", "level = counter / ;"}}) {
    const std::size_t at = text.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    text.replace(at, from.size(), to);
  }
  std::ofstream(app, std::ios::binary | std::ios::trunc) << text;
  std::size_t firstLine = 1, secondLine = 1;
  for (std::size_t i = 0; i < text.find("counter + ;"); ++i) firstLine += text[i] == '\n';
  for (std::size_t i = 0; i < text.find("counter / ;"); ++i) secondLine += text[i] == '\n';

  CHostChild child(folder, {"--stop-after", "3", app.string()});
  EXPECT_EQ(1, child.Wait());
  const std::string err = child.Err(), out = child.Out();
  for (const std::size_t line : {firstLine, secondLine}) {
    const std::string where = app.string() + ":" + std::to_string(line) + ":";
    const std::size_t at = err.find(where);
    ASSERT_NE(std::string::npos, at) << where << "\n" << err;
    EXPECT_NE(std::string::npos, err.find(": error: ", at)) << err;
  }
  EXPECT_EQ(std::string::npos, At(out, kRunning)) << out;
  EXPECT_TRUE(Qk5runCounters(out).empty()) << out;
  // No history database was made; the log window keeps its files where the
  // application's settings place them.
  for (const std::string& name : Qk5runListing(folder / "app"))
    EXPECT_TRUE(name == "hello.qk" || (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0)) << name;
}

TEST_F(Qk5runProgram, AnUnknownTypeIsTheCompilersErrorAlone) {
  std::ifstream in(app, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string from = "counter : real", to = "counter : foo";
  const std::size_t at = text.find(from);
  ASSERT_NE(std::string::npos, at);
  text.replace(at, from.size(), to);
  std::ofstream(app, std::ios::binary | std::ios::trunc) << text;
  std::size_t line = 1;
  for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';

  CHostChild child(folder, {"--stop-after", "3", app.string()});
  EXPECT_EQ(1, child.Wait());
  const std::string err = child.Err(), out = child.Out();
  const std::string where = app.string() + ":" + std::to_string(line) + ":";
  EXPECT_NE(std::string::npos, err.find(where + std::to_string(at - text.rfind('\n', at) + to.size())))
      << err;
  EXPECT_NE(std::string::npos, err.find("Neznámý typ")) << err;
  // No internal fault of the value functions beside it.
  EXPECT_EQ(std::string::npos, err.find("Assertion failed")) << err;
  EXPECT_EQ(std::string::npos, At(out, kRunning)) << out;
}

TEST_F(Qk5runProgram, SigtermDuringTheRunStopsItCleanly) {
  CHostChild child(folder, {app.string()});
  ASSERT_TRUE(WaitUntil([&] { return At(child.Out(), kRunning) != std::string::npos; }))
      << child.Out() << child.Err();
  child.Signal(SIGTERM);
  EXPECT_EQ(0, child.Wait()) << child.Err();
  const std::string out = child.Out();
  EXPECT_NE(std::string::npos, At(out, kStopStart)) << out;
  EXPECT_LT(At(out, kRunning), At(out, kStopStart));
}

// The number of threads of a running process (0 when it cannot be read).
static int ThreadCount(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return 0;
}

// A stop that comes while the host is still starting (its first thread
// beside the main one has just been made, long before the run) gives the
// start up as the user's stop (exit code 1, "Rozběh ukončen uživatelem"),
// or, once the run is on, stops it (0); never does the signal's default
// action end the program.
TEST_F(Qk5runProgram, SigtermWhileStartingEndsWithTheStopsExitCode) {
  for (int run = 0; run < 4; ++run) {
    CHostChild child(folder, {"--stop-after", "60", app.string()});
    ASSERT_TRUE(WaitUntil([&] { return ThreadCount(child.Pid()) > 1 || !child.Running(); }));
    child.Signal(SIGTERM);
    const int code = child.Wait();
    const std::string err = child.Err();
    EXPECT_TRUE(code == 0 || (code == 1 && err.find("Rozběh ukončen uživatelem") != std::string::npos))
        << "run " << run << ": exit code " << code << "\n" << err;
  }
}

// One verdict: qkcheck, which checks a source as the development
// environment's compile does, refuses what the host refuses to run and
// accepts what it runs. A trend without an archive file cannot run; with
// one it runs.
TEST_F(Qk5runProgram, TheCheckAndTheRunGiveOneVerdict) {
  const std::string head =
      "var\n  level : real {init_value = 0};\nend_var;\n"
      "instrument\n  panel main; owner = background; position = 0, 0, 300, 200; end_panel;\n"
      "  trend trend_3;\n    owner = main;\n    position = 0, 0, 250, 200;\n    timer = 1;\n";
  const std::string tail =
      "    item name = 'L'; length = 7; expression = level; range_from = 0; range_to = 10; end_item;\n"
      "  end_trend;\nend_instrument;\n";
  struct TCase {
    const char* Name;
    const char* File;
    int Code;
  };
  const TCase cases[] = {{"without_file", "", 1}, {"with_file", "    file name = 'TRD'; end_file;\n", 0}};
  const fs::path qkcheck = fs::path(QK5RUN_PROGRAM).parent_path() / "qkcheck";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path dir = folder / c.Name;
    fs::create_directories(dir / "check");
    fs::create_directories(dir / "run");
    const fs::path source = dir / "trend.qk";
    std::ofstream(source, std::ios::binary) << head << c.File << tail;
    CHostChild check(dir / "check", {source.string()}, qkcheck.string());
    CHostChild run(dir / "run", {"--stop-after", "1", source.string()});
    EXPECT_EQ(c.Code, check.Wait()) << check.Out() << check.Err();
    EXPECT_EQ(c.Code, run.Wait()) << run.Out() << run.Err();
    const bool named = c.Code != 0;
    const std::string missing = "trend_3: Parametr file_name nebyl nadefinován";
    EXPECT_EQ(named, check.Out().find(missing) != std::string::npos) << check.Out();
    EXPECT_EQ(named, run.Err().find(missing) != std::string::npos) << run.Err();
  }
}

TEST_F(Qk5runProgram, TheExampleCompilesWithoutMessages) {
  fs::create_directories(folder / "check");
  // qkcheck lies beside the host.
  const fs::path qkcheck = fs::path(QK5RUN_PROGRAM).parent_path() / "qkcheck";
  ASSERT_TRUE(fs::exists(qkcheck));
  CHostChild child(folder / "check", {app.string()}, qkcheck.string());
  EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
  EXPECT_EQ("", child.Out());
}

// The plant, which the host compiles and runs, checks without an error:
// qkcheck knows the instrument classes of the run directory as the host
// does.
TEST_F(Qk5runProgram, ThePlantChecksWithoutErrors) {
  testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", folder / "plant");
  const fs::path qkcheck = fs::path(QK5RUN_PROGRAM).parent_path() / "qkcheck";
  CHostChild child(folder / "plant", {(folder / "plant" / "plant.qk").string()}, qkcheck.string());
  EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
  EXPECT_EQ(std::string::npos, child.Out().find(": error: ")) << child.Out();
}

}  // namespace
