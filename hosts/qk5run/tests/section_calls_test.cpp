// Data sections and instruments reaching each other in compiled
// applications: the runtime host compiles a fixture of tests/data with the
// real compiler and runs it through the kernel in UTC; the debug lines on
// standard output are checked in their order, the alarm rows in the
// SQLite history file beside the fixture.
// - section_calls.qk: a procedure of a named var section called from a
//   sequencer with a value and a by-reference parameter; an alarm confirmed
//   through the alarm section's own method shows in its row.
// - confirm_one.qk: the application's Confirm of one of two alarms risen in
//   one step confirms that alarm's row alone, also when the limit rose
//   again since and the alarm is named by its date alone.
// - activation.qk: send and core.Activate activate a sequencer, a panel
//   and another sequencer once for each call.
// - section_events.qk: the data-change procedures of a section run after
//   the element's own on every change, the alarm section's limit-event
//   procedures on entering and leaving the limit; the alarm row carries the
//   section's head before the message and no operator.
// - section_call_errors.qk, send_errors.qk: wrong arguments of a section
//   procedure, a send to an instrument the application does not have and
//   one to the core instrument are compile errors at their place.
// - data_errors.qk: errors of an earlier phase counted once.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "child_program.h"
#include "history_rows.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;
using Lines = std::vector<std::string>;

class SectionApplication : public ::testing::Test {
 protected:
  fs::path folder;
  std::string out, err;
  int status = -1;

  void SetUp() override {
    folder = fs::temp_directory_path() / ("qk5run_sections_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "app");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void Run(const char* fixture, const char* seconds) {
    fs::copy_file(fs::path(QK_TEST_DATA_DIR) / fixture, folder / "app" / fixture);
    const char* tz = std::getenv("TZ");
    const std::string savedTz = tz ? tz : "";
    ::setenv("TZ", "UTC", 1);
    CHostChild child(folder, {"--stop-after", seconds, (folder / "app" / fixture).string()});
    if (tz) ::setenv("TZ", savedTz.c_str(), 1); else ::unsetenv("TZ");
    status = child.Wait();
    out = child.Out();
    err = child.Err();
  }
  // The texts after the stamp of the output's lines of the list's letter
  // that contain the text, in order.
  Lines Texts(char list, const std::string& text) const {
    Lines found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.size() < 2 || line[0] != list || line[1] != ' ' || line.find(text) == std::string::npos) continue;
      const std::size_t stamp = line.find("] ");
      found.push_back(stamp == std::string::npos ? line.substr(2) : line.substr(stamp + 2));
    }
    return found;
  }
  // The columns of the alarm rows that meet the condition, by their start.
  std::vector<std::vector<std::string>> AlarmRows(const char* columns, const char* where = "1") const {
    std::vector<std::vector<std::string>> rows;
    const std::string sql = std::string("SELECT ") + columns + " FROM alarms WHERE " + where + " ORDER BY S_UTC";
    for (const fs::directory_entry& e : fs::directory_iterator(folder / "app"))
      if (e.path().extension() == ".sqlite") {
        EXPECT_TRUE(qk5run_test::QueryRows(e.path(), sql.c_str(), rows)) << sql;
      }
    return rows;
  }
  // The same, each row's columns joined with "|".
  Lines Alarms(const char* columns, const char* where = "1") const {
    Lines joined;
    for (const auto& r : AlarmRows(columns, where)) {
      std::string line;
      for (const std::string& c : r) line += (line.empty() ? "" : "|") + c;
      joined.push_back(line);
    }
    return joined;
  }
};

TEST_F(SectionApplication, ASequencerCallsASectionProcedureAndConfirmsThroughTheAlarmSection) {
  ASSERT_NO_FATAL_FAILURE(Run("section_calls.qk", "4"));
  ASSERT_EQ(0, status) << out << err;
  // Scale(4, w) with w = 3 and gain 5: the result 4 * 5, w raised by 5.
  EXPECT_EQ((Lines{"calls r =  20", "calls w =  8", "calls confirmed =  2"}), Texts('D', "calls ")) << out;
  EXPECT_EQ(Lines{}, Texts('E', "")) << out;
  // The alarm risen at the start, confirmed as a whole (8) by the
  // application: no operator on either side.
  EXPECT_EQ((Lines{"Teplota: vysoka|||0|8|1"}),
            Alarms("MESSAGE, S_OPERATOR, C_OPERATOR, FINISHED, CONFIRMED, C_UTC IS NOT NULL"))
      << out;
}

TEST_F(SectionApplication, ConfirmingOneAlarmConfirmsItsRowWhateverItsSequence) {
  ASSERT_NO_FATAL_FAILURE(Run("confirm_one.qk", "6"));
  ASSERT_EQ(0, status) << out << err;
  EXPECT_EQ((Lines{"confirm sent =  true"}), Texts('D', "confirm ")) << out;
  EXPECT_EQ((Lines{"older sent =  true"}), Texts('D', "older sent")) << out;
  EXPECT_EQ(Lines{}, Texts('E', "")) << out;
  // Both rose in one step, after twin's: their stamps have sequence
  // numbers. Only warm's row is confirmed (4: one alarm), with its time.
  EXPECT_EQ((Lines{"hot|1|0|0", "warm|1|4|1"}),
            Alarms("MESSAGE, substr(S_UTC, 18) <> '00000000', CONFIRMED, C_UTC IS NOT NULL",
                   "ELEM_ID <> 'alarms.twin'"))
      << out;
  // twin: the warning and the alarm of one step, the alarm's sequence one
  // above the warning's, then the later alarm. The confirmation of the
  // older alarm by its date reaches that row alone, and its procedure
  // hears it.
  const auto twin = AlarmRows("EVENT, substr(S_UTC, 1, 16), substr(S_UTC, 18), CONFIRMED, C_UTC IS NOT NULL",
                              "ELEM_ID = 'alarms.twin'");
  const std::string table = ::testing::PrintToString(Alarms("ELEM_ID, EVENT, S_UTC, CONFIRMED, C_UTC"));
  ASSERT_EQ(3u, twin.size()) << table << out;
  EXPECT_EQ((Lines{"3", "4", "4"}), (Lines{twin[0][0], twin[1][0], twin[2][0]})) << table;
  EXPECT_EQ(twin[0][1], twin[1][1]) << "one step: " << table;
  EXPECT_LT(twin[1][1], twin[2][1]) << "a later step: " << table;
  EXPECT_EQ(std::stoul(twin[0][2], nullptr, 16) + 1, std::stoul(twin[1][2], nullptr, 16)) << table;
  EXPECT_EQ((Lines{"0|0", "4|1", "0|0"}), (Lines{twin[0][3] + "|" + twin[0][4], twin[1][3] + "|" + twin[1][4],
                                                  twin[2][3] + "|" + twin[2][4]}))
      << table << out;
  EXPECT_EQ((Lines{"older confirmed =  true"}), Texts('D', "older confirmed")) << out;
}

TEST_F(SectionApplication, SendAndCoreActivateActivateEachReceiverOncePerCall) {
  ASSERT_NO_FATAL_FAILURE(Run("activation.qk", "3"));
  ASSERT_EQ(0, status) << out << err;
  const Lines lines = Texts('D', "");
  // Both sequencers have the start's activation of every sequencer; then
  // each step of the starter activates the two receivers of send in their
  // order, then the one of core.Activate, each once.
  Lines expected = {"second activated =  1", "third activated =  1"};
  for (int step = 1; step <= 3; ++step) {
    const std::string n = std::to_string(step), next = std::to_string(step + 1);
    for (const std::string& line : {"starter step =  " + n, std::string("starter code =  0"),
                                    "second activated =  " + next, "board activated =  " + n,
                                    "third activated =  " + next})
      expected.push_back(line);
  }
  EXPECT_EQ(expected, lines) << out;
  EXPECT_EQ(Lines{}, Texts('E', "")) << out;
}

TEST_F(SectionApplication, SectionEventProceduresFollowTheElementsOwnAndTheAlarmSectionHearsItsLimit) {
  ASSERT_NO_FATAL_FAILURE(Run("section_events.qk", "3"));
  ASSERT_EQ(0, status) << out << err;
  EXPECT_EQ(Lines{}, Texts('E', "")) << out;
  // The start line of the compile comes before anything the application
  // logs, its start-up procedure included.
  const std::size_t startLine = out.find("Správa modulů - spuštění projektu");
  ASSERT_NE(std::string::npos, startLine) << out;
  EXPECT_LT(startLine, out.find("events startup"));
  // Every change: the element's own procedure, then the section's with the
  // element by reference.
  Lines changes = {"events startup =  0"};
  const char* flag[] = {"true", "false", "true", "false"};
  for (int step = 1; step <= 4; ++step) {
    changes.push_back("events step =  " + std::to_string(step));
    changes.push_back(std::string("events own flag =  ") + flag[step - 1]);
    changes.push_back(std::string("events section flag =  ") + flag[step - 1]);
    if (step % 2 == 0) {
      const char* level = step == 2 ? "80" : "10";
      changes.push_back(std::string("events own level =  ") + level);
      changes.push_back(std::string("events section level =  ") + level);
    }
  }
  Lines seen;
  for (const std::string& line : Texts('D', "events "))
    if (line.find("events limit") == std::string::npos && line.find("events hi alarm") == std::string::npos)
      seen.push_back(line);
  EXPECT_EQ(changes, seen) << out;
  // Set-off and finish: the per-limit procedure, then the limit-event one,
  // with the limit type of the high alarm (2).
  const Lines limits = {"events hi alarm setoff =  true", "events limit setoff =  true", "events limit type =  2",
                        "events hi alarm setoff =  false", "events limit setoff =  false",
                        "events limit type =  2"};
  Lines heard;
  for (const std::string& line : Texts('D', "events "))
    if (line.find("events limit") != std::string::npos || line.find("events hi alarm") != std::string::npos)
      heard.push_back(line);
  EXPECT_EQ(limits, heard) << out;
  // Each event after the step that caused it.
  const std::size_t step2 = out.find("events step =  2"), step4 = out.find("events step =  4");
  EXPECT_LT(step2, out.find("events hi alarm setoff =  true"));
  EXPECT_LT(step4, out.find("events hi alarm setoff =  false"));
  // The row: the section's head before the message, no operator at the
  // start or at the finish of an event the application raised.
  EXPECT_EQ((Lines{"Hladina: vysoka|||2|4"}), Alarms("MESSAGE, S_OPERATOR, F_OPERATOR, FINISHED, EVENT")) << out;
}

TEST_F(SectionApplication, BadCallsAndSendsAreCompileErrorsAtTheirPlace) {
  const std::string noMethod =
      "caller: Volání neexistující metody (neznámé jméno metody nebo nesouhlasí počet nebo typ argumentů)";
  struct TCase {
    const char* Fixture;
    Lines Errors;  // position and text of each error
    const char* Summary;
  };
  const TCase cases[] = {
      {"section_call_errors.qk", {"26:25: error: " + noMethod, "27:30: error: " + noMethod},
       "Byly nalezeny celkem 2 chyby."},
      {"send_errors.qk",
       {"11:18: error: caller: Neznámý příjemce výjimky", "12:16: error: caller: Přístroj nelze aktivovat výjimkami"},
       "Byly nalezeny celkem 2 chyby."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixture);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(Run(c.Fixture, "2"));
    EXPECT_NE(0, status);
    const std::string where = (folder / "app" / c.Fixture).string() + ":";
    for (const std::string& e : c.Errors) EXPECT_NE(std::string::npos, err.find(where + e)) << err;
    EXPECT_NE(std::string::npos, err.find(c.Summary)) << err;
    EXPECT_EQ(Lines{}, Texts('D', "")) << out;
  }
}

TEST_F(SectionApplication, ErrorsFoundBeforeALaterPhaseAreCountedOnce) {
  // The code phase refuses to go on after the errors of the data: its
  // summary is no further error, and the box counts the two.
  ASSERT_NO_FATAL_FAILURE(Run("data_errors.qk", "2"));
  EXPECT_NE(0, status);
  std::size_t errors = 0;
  for (std::size_t at = err.find(": error: "); at != std::string::npos; at = err.find(": error: ", at + 1)) ++errors;
  EXPECT_EQ(2u, errors) << err;
  EXPECT_EQ(std::string::npos, err.find("error: Byly nalezeny")) << err;
  EXPECT_NE(std::string::npos, err.find("Byly nalezeny celkem 2 chyby.")) << err;
}

}  // namespace
