// Compiled applications end to end: the runtime host compiles a fixture of
// tests/data with the real compiler and runs it through the kernel in UTC
// for a few seconds.
// - trend.qk: its archive section (a boolean, a longint, a real and a
//   string archived every second) writes one row a second into its SQLite
//   history database, with the columns, values and stamps that the history
//   writes give when driven directly: the stamp "JJJJJJJ.DDDDDDDD:SSSSSSSS"
//   inside the run and rising, true, -7, a third to fifteen digits and the
//   fixture's CP1250 text (UTF-8 in the file) with its quotes kept.
// - two_reads.qk: two archive sections read their history in one step,
//   a third merged history after them; each of the two reads waits for
//   the database and each section's OnHistoricalValueRead tells of its
//   own answer.
// - cycle.qk: the kernel's timer activates a sequencer whose OnActivate
//   gets the reasons word; it calls another instrument's procedure with a
//   by-reference result written back through a data element, and a call
//   cycle ends at the second entry with its log text.
// - two_modules.qk imports two_modules_other.qk locally: the project starts
//   the imported module in the same process and both modules' sequencers
//   run; with the imported file missing the run fails with the module's
//   error and nothing runs.
// - retained.qk keeps the values of its section in a backup file stored
//   every second: each run finds the values the run before changed, after
//   a stop and after a kill once a backup period had passed.
// - growing.qk's retained strings grow on a full disk (a small tmpfs): the
//   store that cannot be written is logged with its cause, the run goes
//   on, the last good backup stays readable and comes back at the next
//   start, and once there is room a later period stores the values.
// - an application whose backup storage cannot be made fails its compile
//   with the backup's name on the error.
// - an application whose data server is to listen on a port another
//   program holds fails its compile with the socket's error, and nothing
//   of it runs.
// - an alarm with a mask item writes its expansion listing beside the
//   application and says so on the debug list.
// - two_drivers.qk and the module it imports each run the simulation
//   driver over a parameter file of their own (a saw of 0 to 100 and one
//   of 1000 to 1100) with channels of the same names: each module's values
//   land in its own channel.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "history_rows.h"
#include "small_disk.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;
using qk5run_test::JulianNow;

// A fixture of tests/data copied into a folder of the test's own and run
// by the host in UTC for the given seconds.
class CompiledApplication : public ::testing::Test {
 protected:
  fs::path folder;
  std::string out;
  double before = 0, after = 0;

  void SetUp() override {
    folder = fs::temp_directory_path() / ("qk5run_compiled_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "app");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void Run(const char* fixture, const char* seconds, std::vector<const char*> companions = {}) {
    for (const char* file : companions) fs::copy_file(fs::path(QK_TEST_DATA_DIR) / file, folder / "app" / file);
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / fixture, folder / "app" / fixture);
    const char* tz = std::getenv("TZ");
    const std::string savedTz = tz ? tz : "";
    ::setenv("TZ", "UTC", 1);
    before = JulianNow();
    CHostChild child(folder, {"--stop-after", seconds, (folder / "app" / fixture).string()});
    if (tz) ::setenv("TZ", savedTz.c_str(), 1); else ::unsetenv("TZ");
    ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
    after = JulianNow();
    out = child.Out();
  }
  // The lines of the output that begin with the list's letter and contain
  // the text.
  std::vector<std::string> Lines(char list, const std::string& text) const {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
      if (line.size() > 2 && line[0] == list && line[1] == ' ' && line.find(text) != std::string::npos)
        found.push_back(line);
    return found;
  }
};

// ---- History rows -----------------------------------------------------------------------------

// The columns of a row as SQLite gives them back as text.
struct TTrendRow {
  std::string Utc, B, N, X, S;
};

bool ReadTrend(const fs::path& file, std::vector<TTrendRow>& rows) {
  std::vector<std::vector<std::string>> text;
  if (!qk5run_test::QueryRows(file, "SELECT UTC, b, n, x, s FROM artrend ORDER BY UTC", text)) return false;
  for (const auto& r : text) rows.push_back({r[0], r[1], r[2], r[3], r[4]});
  return true;
}

TEST_F(CompiledApplication, TheArchiveSectionWritesARowASecondWithItsValuesAndStamps) {
  ASSERT_NO_FATAL_FAILURE(Run("trend.qk", "3"));
  EXPECT_EQ(std::vector<std::string>{}, Lines('E', ""));

  std::vector<TTrendRow> rows;
  ASSERT_TRUE(ReadTrend(folder / "app" / "trend.sqlite", rows)) << out;
  ASSERT_GE(rows.size(), 2u) << out;
  const std::regex stamp("[0-9]{7}\\.[0-9]{8}:[0-9A-F]{8}");
  constexpr double kSecond = 1.0 / 86400;
  double previous = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TTrendRow& r = rows[i];
    SCOPED_TRACE("row " + std::to_string(i) + " " + r.Utc);
    EXPECT_TRUE(std::regex_match(r.Utc, stamp));
    const double day = std::strtod(r.Utc.c_str(), nullptr);
    EXPECT_GE(day, before - kSecond);
    EXPECT_LE(day, after + kSecond);
    if (i > 0) {
      EXPECT_GT(day - previous, kSecond / 2) << "a row a second, never two merged";
    }
    previous = day;
    EXPECT_EQ("1", r.B);
    EXPECT_EQ(-7.0, std::strtod(r.N.c_str(), nullptr)) << r.N;
    EXPECT_EQ("0.333333333333333", r.X);
    EXPECT_EQ("Příliš 'ok'", r.S) << "SQLite keeps the text in UTF-8";
  }
}

TEST_F(CompiledApplication, TwoSectionsReadingHistoryInOneStepEachHearTheirAnswer) {
  ASSERT_NO_FATAL_FAILURE(Run("two_reads.qk", "7"));
  EXPECT_EQ(std::vector<std::string>{}, Lines('E', ""));
  // Both reads wait for the database (a code, not 0, no value yet) ...
  for (const char* section : {"tanks", "pumps"}) {
    const std::vector<std::string> codes = Lines('D', std::string("code ") + section + " = ");
    ASSERT_EQ(1u, codes.size()) << out;
    EXPECT_EQ(std::string::npos, codes[0].find(" =  0")) << out;
  }
  // ... and each section hears the answer to its own read, once, though
  // another section's read and a merged read came after it.
  ASSERT_EQ(1u, Lines('D', "code valves = ").size()) << out;
  EXPECT_EQ(1u, Lines('D', "read tanks result =  0").size()) << out;
  EXPECT_EQ(1u, Lines('D', "read pumps result =  0").size()) << out;
}

// ---- The run cycle ----------------------------------------------------------------------------

// The numbers the application writes after the text on its debug lines,
// in order.
std::vector<double> Numbers(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<double> numbers;
  for (const std::string& line : lines)
    numbers.push_back(std::strtod(line.c_str() + line.find(text) + text.size(), nullptr));
  return numbers;
}

TEST_F(CompiledApplication, TimedActivationsRunOnActivateAndInstrumentsCallEachOther) {
  ASSERT_NO_FATAL_FAILURE(Run("cycle.qk", "3"));
  const std::vector<double> reasons = Numbers(Lines('D', "cycle reasons = "), "cycle reasons = ");
  const std::vector<double> steps = Numbers(Lines('D', "cycle step = "), "cycle step = ");
  const std::vector<double> ys = Numbers(Lines('D', "cycle y = "), "cycle y = ");
  ASSERT_GE(steps.size(), 3u) << out;
  ASSERT_EQ(steps.size(), reasons.size()) << out;
  ASSERT_EQ(steps.size(), ys.size()) << out;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    // The timer's bit alone (a step begun late adds bit 8): no data, no
    // continuation.
    EXPECT_EQ(1u, unsigned(reasons[i]) & ~0x100u) << reasons[i];
    EXPECT_EQ(double(i + 1), steps[i]);
    // Bump's by-reference parameter came back into y.
    EXPECT_EQ(10 * steps[i], ys[i]);
  }
  // helper.Bump -> cycle.Back -> helper.Bump: the second entry of Bump is
  // refused with its text (the log may fold its repeats), and
  // nothing else goes wrong.
  const std::vector<std::string> recursion = Lines('E', "procedure Bump volána rekurzivně - volání ignorováno");
  EXPECT_FALSE(recursion.empty()) << out;
  EXPECT_EQ(recursion.size(), Lines('E', "").size()) << out;
}

// ---- Retained values -------------------------------------------------------------------------

// The values a run of retained.qk found at its start, by name.
using TRetained = std::map<std::string, std::string>;

// The backup file of the application: the one file of its folder with the
// storage's extension.
fs::path BackupFileIn(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".sbk") return e.path();
  return {};
}

// The values a run found at its start: its debug lines "<head>name = value".
TRetained FoundAtStart(const std::string& out, const std::string& head) {
  TRetained found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(head);
    const std::size_t eq = line.find(" = ", at);
    const std::size_t value = eq != std::string::npos ? line.find_first_not_of(' ', eq + 3) : std::string::npos;
    if (line.rfind("D ", 0) == 0 && at != std::string::npos && value != std::string::npos)
      found[line.substr(at + head.size(), eq - at - head.size())] = line.substr(value);
  }
  return found;
}

// The bytes of the backup file of the application's folder (empty: none).
std::string BackupBytes(const fs::path& dir) {
  const fs::path file = BackupFileIn(dir);
  return file.empty() ? std::string() : qk5run_test::ReadFileText(file);
}

// Waits until the backup file of the application's folder holds other
// bytes than before (false when it never does). Every store changes them:
// the application counts a value at every step.
bool BackupStoredAfter(const fs::path& dir, const std::string& before) {
  return qk5run_test::WaitUntil([&] {
    const std::string now = BackupBytes(dir);
    return !now.empty() && now != before;
  });
}

// One run of an application of folder/app: once it has said it changed
// its values (changed) and, when waitForBackups, two backups were written
// after that (the first of them whole before the second began), or else
// once whileRunning is done, it is ended by the signal. out: what it wrote.
void RunRetainedApp(const fs::path& folder, const char* fixture, const std::string& changed, int signal,
                    std::string& out, bool waitForBackups = true,
                    const std::function<void(CHostChild&)>& whileRunning = {}) {
  const fs::path app = folder / "app" / fixture;
  // The child empties its output file once it runs: until then the file
  // still holds what the run before wrote.
  fs::remove(folder / "stdout.txt");
  CHostChild child(folder, {"--stop-after", "600", app.string()});
  ASSERT_TRUE(qk5run_test::WaitUntil([&] { return child.Out().find(changed) != std::string::npos; }))
      << child.Out() << child.Err();
  if (waitForBackups) {
    ASSERT_TRUE(BackupStoredAfter(folder / "app", BackupBytes(folder / "app"))) << "no backup after the change";
    ASSERT_TRUE(BackupStoredAfter(folder / "app", BackupBytes(folder / "app"))) << "no second backup";
  }
  if (whileRunning) whileRunning(child);
  child.Signal(signal);
  const int code = child.Wait();
  out = child.Out();
  if (signal == SIGKILL) ASSERT_EQ(-1, code);
  else ASSERT_EQ(0, code) << child.Err();
}

// One run of retained.qk (see RunRetainedApp). found: what it found at its start.
void RunRetained(const fs::path& folder, int signal, TRetained& found) {
  std::string out;
  ASSERT_NO_FATAL_FAILURE(RunRetainedApp(folder, "retained.qk", "retained changed runs = ", signal, out));
  found = FoundAtStart(out, "retained start ");
}

// What a run of retained.qk leaves after runs runs (ticks apart).
TRetained RetainedAfter(int runs) {
  if (runs == 0)
    return {{"runs", "0"}, {"level", "2.5"}, {"count", "-3"}, {"pump", "false"}, {"note", "nic"},
            {"tank1", "0"}, {"tank2", "0"}, {"tank3", "0"}};
  return {{"runs", std::to_string(runs)},     {"level", std::to_string(runs * 10) + ".5"},
          {"count", std::to_string(runs * 100)}, {"pump", runs % 2 == 1 ? "true" : "false"},
          {"note", "beh"},                    {"tank1", std::to_string(runs + 1)},
          {"tank2", "0"},                     {"tank3", std::to_string(runs + 3)}};
}

TEST_F(CompiledApplication, RetainedValuesComeBackAfterAStopAndAfterAKill) {
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "retained.qk", folder / "app" / "retained.qk");
  // The first run starts from the initial values, the second from what the
  // first stored before it stopped, the third from what the second stored
  // before it was killed.
  const int signals[] = {SIGTERM, SIGKILL, SIGTERM};
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    TRetained found;
    ASSERT_NO_FATAL_FAILURE(RunRetained(folder, signals[run], found));
    const std::string ticks = found["ticks"];
    found.erase("ticks");
    EXPECT_EQ(RetainedAfter(run), found);
    // The value counted at every step comes back too, from the last backup.
    if (run == 0) EXPECT_EQ("0", ticks);
    else EXPECT_GT(std::strtod(ticks.c_str(), nullptr), 0.0) << ticks;
  }
}

// The application's folder on a file system of its own (a small tmpfs)
// that the test fills: a store that cannot be written leaves the last good
// backup file, is logged with its cause while the run goes on, and a later
// period writes it once there is room again.
class FullDisk : public CompiledApplication {
 protected:
  fs::path app;
  qk5run_test::CSmallDisk disk;
  void SetUp() override {
    CompiledApplication::SetUp();
    app = folder / "app";
    if (!disk.Mount(app, "256k")) GTEST_SKIP() << disk.Error;
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "growing.qk", app / "growing.qk");
  }
  void TearDown() override {
    disk.Unmount();
    CompiledApplication::TearDown();
  }
  void Fill() { disk.Fill(); }
};

TEST_F(FullDisk, AStoreThatCannotBeWrittenKeepsTheLastGoodBackup) {
  const std::string changed = "grow changed runs = ", head = "grow start ";
  const std::string failed = "Chyba při uzavření zálohy: Na disku není dost místa.";
  auto failureLogged = [&](CHostChild& child) {
    ASSERT_TRUE(qk5run_test::WaitUntil([&] { return child.Out().find("E ") != std::string::npos &&
                                                     child.Out().find(failed) != std::string::npos; }))
        << child.Out();
  };
  std::string out;
  // The first run stores its strings (900 letters each) with room to spare.
  ASSERT_NO_FATAL_FAILURE(RunRetainedApp(folder, "growing.qk", changed, SIGTERM, out));
  EXPECT_EQ((TRetained{{"runs", "0"}, {"same", "true"}}), FoundAtStart(out, head));
  ASSERT_NO_FATAL_FAILURE(Fill());
  // The second finds them, grows them and cannot store them: the failure
  // is logged, once, and it is killed.
  ASSERT_NO_FATAL_FAILURE(RunRetainedApp(folder, "growing.qk", changed, SIGKILL, out, false, failureLogged));
  EXPECT_EQ((TRetained{{"runs", "1"}, {"same", "true"}}), FoundAtStart(out, head));
  EXPECT_EQ(std::string::npos, out.find("Modul byl zastaven")) << out;
  // The third, on the full disk still, finds the first run's store whole;
  // once there is room again a later period stores its own.
  ASSERT_NO_FATAL_FAILURE(RunRetainedApp(folder, "growing.qk", changed, SIGTERM, out, false, [&](CHostChild& child) {
    failureLogged(child);
    const std::string before = BackupBytes(app);
    fs::remove(disk.Filler());
    ASSERT_TRUE(BackupStoredAfter(app, before)) << child.Out();
  }));
  EXPECT_EQ((TRetained{{"runs", "1"}, {"same", "true"}}), FoundAtStart(out, head));
  std::size_t failures = 0;
  for (std::size_t at = out.find(failed); at != std::string::npos; at = out.find(failed, at + 1)) ++failures;
  EXPECT_EQ(1u, failures) << "one line while the cause stays the same\n" << out;
  // The fourth, with room, finds what the third stored (the second run's
  // count was never stored: the third counted from the first's).
  ASSERT_NO_FATAL_FAILURE(RunRetainedApp(folder, "growing.qk", changed, SIGTERM, out));
  EXPECT_EQ((TRetained{{"runs", "2"}, {"same", "true"}}), FoundAtStart(out, head));
  EXPECT_EQ(std::string::npos, out.find(failed)) << out;
}

// A storage the system has no kind of (only files keep backups here): the
// error names the backup as the settings do, the module's name.
TEST_F(CompiledApplication, ABackupThatCannotOpenFailsTheCompileUnderItsName) {
  const fs::path app = folder / "app" / "nostore.qk";
  std::ofstream(app, std::ios::binary) << "settings\r\n  backup\r\n    method = periodic;\r\n    period = 1;\r\n"
                                          "    storage = database;\r\n  end_backup;\r\nend_settings;\r\n"
                                          "var\r\n  x : real {init_value = 1; backuped = true};\r\nend_var;\r\n";
  CHostChild child(folder, {"--stop-after", "5", app.string()});
  EXPECT_NE(0, child.Wait());
  const std::string err = child.Err();
  EXPECT_NE(std::string::npos, err.find("nostore.qk:")) << err;
  EXPECT_NE(std::string::npos, err.find("error: nostore: ")) << err;
}

// ---- The data server's port --------------------------------------------------------------------

TEST_F(CompiledApplication, ADataServerThatCannotListenOnItsPortFailsTheCompile) {
  // The port, held by a listening socket of the test on the loopback.
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(holder, 0);
  struct TClose {
    int Socket;
    ~TClose() { ::close(Socket); }
  } closeHolder{holder};
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ASSERT_EQ(0, ::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a));
  ASSERT_EQ(0, ::listen(holder, 1));
  ASSERT_EQ(0, ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &n));
  const std::string port = std::to_string(ntohs(a.sin_port));
  const fs::path app = folder / "app" / "busy_port.qk";
  std::ofstream(app, std::ios::binary) << "settings\r\n  remote_access\r\n    server_port = " << port
                                       << ";\r\n  end_remote_access;\r\nend_settings;\r\n"
                                          "timer\r\n  sequencer tick;\r\n    timer = 0.2;\r\n"
                                          "    procedure OnActivate();\r\n    begin\r\n"
                                          "      core.DebugOutput('busy tick')\r\n    end_procedure;\r\n"
                                          "  end_sequencer;\r\nend_timer;\r\n";
  CHostChild child(folder, {"--stop-after", "5", app.string()});
  EXPECT_NE(0, child.Wait());
  out = child.Out();
  // The socket's error (in the system's words) is the compile's, and the
  // application never ran.
  const std::string err = child.Err();
  EXPECT_NE(std::string::npos, err.find("busy_port.qk:")) << err;
  EXPECT_NE(std::string::npos, err.find("error: Každá adresa soketu (protokol/síťová adresa/port)")) << err;
  EXPECT_FALSE(Lines('E', "").empty()) << out;
  EXPECT_TRUE(Lines('D', "busy tick").empty()) << out;
}

// ---- Instruments' debug lines -------------------------------------------------------------

TEST_F(CompiledApplication, AnAlarmsExpansionListingIsToldOnTheDebugList) {
  const fs::path app = folder / "app" / "listing.qk";
  std::ofstream(app, std::ios::binary)
      << "var\r\n  por1 : boolean {init_value = false};\r\n  por2 : boolean {init_value = false};\r\n"
         "end_var;\r\ninstrument\r\n  panel main; owner = background; position = 0, 0, 400, 300; end_panel;\r\n"
         "  alarm al;\r\n    owner = main; position = 0, 0, 350, 125;\r\n    mask_item\r\n"
         "      text = 'Porucha \\$';\r\n      condition = 'por?';\r\n    end_mask_item;\r\n"
         "  end_alarm;\r\nend_instrument;\r\n";
  CHostChild child(folder, {"--stop-after", "2", app.string()});
  ASSERT_EQ(0, child.Wait()) << child.Out() << child.Err();
  out = child.Out();
  const fs::path listing = folder / "app" / "alarm al.log";
  ASSERT_TRUE(fs::exists(listing)) << out;
  // The resolved path, in the system's spelling (back slashes).
  const std::vector<std::string> told = Lines('D', "\\app\\alarm al.log byl vytvořen");
  ASSERT_EQ(1u, told.size()) << out;
  EXPECT_NE(std::string::npos, told[0].find(folder.filename().string())) << told[0];
  EXPECT_TRUE(Lines('E', "").empty()) << out;
}

TEST_F(CompiledApplication, AModuleImportedLocallyRunsBesideTheImportingOne) {
  ASSERT_NO_FATAL_FAILURE(Run("two_modules.qk", "3", {"two_modules_other.qk"}));
  const std::vector<double> counters = Numbers(Lines('D', "main counter = "), "main counter = ");
  const std::vector<double> levels = Numbers(Lines('D', "other level = "), "other level = ");
  ASSERT_GE(counters.size(), 3u) << out;
  ASSERT_GE(levels.size(), 3u) << out;
  for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(101.0 + double(i), levels[i]);
  EXPECT_TRUE(Lines('E', "").empty()) << out;
}

TEST_F(CompiledApplication, EachModuleOfAProjectTakesItsOwnDriversValues) {
  ASSERT_NO_FATAL_FAILURE(Run("two_drivers.qk", "3",
                              {"two_drivers_other.qk", "two_drivers.dmf", "two_drivers_main.par",
                               "two_drivers_other.par"}));
  const std::vector<double> own = Numbers(Lines('D', "main ramp = "), "main ramp = ");
  const std::vector<double> imported = Numbers(Lines('D', "other ramp = "), "other ramp = ");
  ASSERT_GE(own.size(), 3u) << out;
  ASSERT_GE(imported.size(), 3u) << out;
  for (double v : own) EXPECT_TRUE(v >= 0 && v <= 100) << v;
  for (double v : imported) EXPECT_TRUE(v >= 1000 && v <= 1100) << v;
}

TEST_F(CompiledApplication, AMissingLocallyImportedModuleFailsTheRun) {
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "two_modules.qk", folder / "app" / "two_modules.qk");
  CHostChild child(folder, {"--stop-after", "2", (folder / "app" / "two_modules.qk").string()});
  EXPECT_NE(0, child.Wait());
  out = child.Out();
  // The imported module's name in the error, and no module ran.
  EXPECT_NE(std::string::npos, child.Err().find("two_modules_other")) << child.Err();
  EXPECT_TRUE(Lines('D', "counter = ").empty()) << out;
  EXPECT_TRUE(Lines('D', "level = ").empty()) << out;
  EXPECT_FALSE(Lines('E', "").empty()) << out;
}

}  // namespace
