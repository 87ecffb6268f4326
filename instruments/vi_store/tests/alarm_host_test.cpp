// The alarm instrument in running applications of the test host (vi_store
// joined to the run directory, the time zone UTC and the clock the
// test's): the passes of its evaluation over simulated time, confirmation
// and deletion through its procedures, two instruments that synchronise
// their confirmations, the expansion of templates with its listing, the
// backup file across a restart, and what a rise, finish or confirmation
// does: archive records, printed alarms, the event procedure, outputs and
// the beep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "frame_host.h"
#include "qk/cp1250.h"
#include "qk_ardt/ardt.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_log/output_hook.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "store_host.h"
#include "store_run.h"
#include "vi_alarm/alarm.h"
#include "views/vcore.h"
#include "w32/codepage.h"

namespace alarm_host_tests {
namespace {

namespace fs = std::filesystem;
using vi_alarm::CAlarm;
using vi_alarm::TAlarmRecord;
using vi_store_test::CSetClock;
using vi_store_test::CSetEnv;
using vi_store_test::DbfRecords;
using vi_store_test::ReadAll;

// A folder of the test for the backup files (the run directories go with
// their hosts).
const fs::path& Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("vi_alarm_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}
fs::path BackupFile() { return Folder() / "ALARMY.abk"; }

// An application of one panel and the alarm instruments of body, with a
// sequencer "zapis" that writes the count of active alarms to the debug
// log whenever it is activated.
std::string App(const std::string& vars, const std::string& body) {
  return "var\n" + vars +
         "end_var;\ntimer\n  sequencer zapis;\n    procedure OnActivate();\n    begin\n"
         "      core.DebugOutput('pocet ', pocet)\n    end_procedure;\n  end_sequencer;\nend_timer;\n"
         "instrument\n  panel main; owner = background; position = 0, 0, 400, 300; end_panel;\n" +
         body + "end_instrument;\n";
}
// One alarm instrument "al" whose archive (and so its backup file) is
// named permanently in the test's folder; another name gets a file of its
// own.
std::string Alarm(const std::string& entries, const char* name = "al") {
  const std::string file = std::string(name) == "al" ? "ALARMY" : std::string("ALARMY_") + name;
  return std::string("  alarm ") + name + ";\n    owner = main; position = 0, 0, 350, 125;\n    file name = '" +
         (Folder() / file).string() + "'; type = permanent; end_file;\n" + entries + "  end_alarm;\n";
}

struct TRun {
  vi_basic_test::CTestHost Host;
  bool Start(const std::string& app) {
    return vi_store_test::StartStoreHost(Host) && vi_basic_test::RunText(Host, "alarmy", app);
  }
  CAlarm* Alarm(const char* name = "al") { return vi_store_test::InstrumentOfClass<CAlarm>("alarm", name); }
  qk_expr::TDELongHandle Element(const char* name) { return vi_store_test::ElementOf(Alarm(), name); }
  void Set(const char* name, bool on) {
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, on);
    Alarm()->SetDataElement(Element(name), nullptr, v);
  }
  void SetReal(const char* name, double x) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, x);
    Alarm()->SetDataElement(Element(name), nullptr, v);
  }
  void SetText(const char* name, const std::string& utf8) {
    const std::string text = w32::Utf8ToCp1250(utf8);
    qk_def::TValue v{};
    qk_def::SetValueString(&v, qk::DWORD(text.size() - 1), text.c_str());
    Alarm()->SetDataElement(Element(name), nullptr, v);
    qk_def::DoneValue(&v);
  }
  qk_def::TValue Get(const char* name) {
    qk_def::TValue v{};
    Alarm()->GetDataElement(Element(name), nullptr, &v);
    return v;
  }
  double Real(const char* name) {
    qk_def::TValue v = Get(name);
    const double x = v.Type == qk_def::vtLongReal ? v.LongReal : v.Type == qk_def::vtReal ? v.Real : -99;
    qk_def::DoneValue(&v);
    return x;
  }
  std::string Text(const char* name) {
    qk_def::TValue v = Get(name);
    std::string s = v.Type == qk_def::vtString && v.String ? std::string(v.String->Chars(), v.String->length) : "";
    qk_def::DoneValue(&v);
    return s;
  }
  // One activation of the instrument, as its timer gives it.
  void Pass(CAlarm* a = nullptr) {
    if (a == nullptr) a = Alarm();
    a->PrepareActivate(qk_vinst::rsByTimer);
    a->Activate(qk_vinst::rsByTimer);
  }
  bool Call(CAlarm* a, qk::DWORD id, std::vector<qk_def::TValue> args = {}) {
    qk_def::TValue result{};
    char err[80] = "";
    const bool ok = a->Invoke(id, args.empty() ? nullptr : args.data(), result, sizeof err - 1, err);
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
    return ok;
  }
};

qk_def::TValue Bool(bool b) {
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, b);
  return v;
}
qk_def::TValue Str(const std::string& s) {
  qk_def::TValue v{};
  qk_def::SetValueString(&v, qk::DWORD(s.size() - 1), s.c_str());
  return v;
}

// The records of definition k (0-based in items) in order.
std::vector<TAlarmRecord*> RecordsOf(CAlarm* a, int k) {
  vlist::CListElem* d = a->items.first;
  for (; d != nullptr && k > 0; --k) d = d->next;
  std::vector<TAlarmRecord*> out;
  for (qk::DWORD i = 0; i < a->recordCount; ++i)
    if (a->records[i].definition == d) out.push_back(&a->records[i]);
  return out;
}

class AlarmRun : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove(BackupFile()); }
};

const char kVars[] = R"(  a : boolean {init_value = false};
  b : boolean {init_value = false};
  c : boolean {init_value = false};
  cf : boolean {init_value = false};
  en : boolean {init_value = true};
  t : real {init_value = 42.5};
  pocet : real {init_value = -1};
)";

const char kItems[] = R"(    condition = en;
    output = pocet;
    receivers = zapis;
    item text = 'Zpozdeny'; alarm_id = 'X'; condition = a; rise_time = 5; expression = t; end_item;
    item text = 'Prosty'; alarm_id = 'X'; priority = 2; condition = b; end_item;
    item text = 'Konec'; alarm_id = 'Y'; condition = c; finish_condition = cf; end_item;
)";

// rise_time 5 with passes at 0, 3 and 6 s rises at 6 s with that pass's
// stamp; a FALSE pass between starts the delay again.
TEST_F(AlarmRun, ARiseDelayRunsItsLengthAndAFalsePassRestartsIt) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, Alarm(kItems)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  ASSERT_EQ(al->items.count, 3u);
  EXPECT_EQ(run.Real("pocet"), 0) << "the start wrote the count";
  run.SetReal("pocet", -1);
  run.Set("a", true);
  run.Pass();
  EXPECT_EQ(al->recordCount, 0u);
  clock.Advance(3);
  run.Pass();
  EXPECT_EQ(al->recordCount, 0u);
  EXPECT_EQ(run.Real("pocet"), -1) << "nothing changed, nothing written";
  clock.Advance(3);
  run.Pass();
  ASSERT_EQ(al->recordCount, 1u);
  const TAlarmRecord& r = al->records[0];
  EXPECT_EQ(r.rise.time, clock.DayMs());
  EXPECT_EQ(r.rise.time, (10u * 3600 + 6) * 1000);
  EXPECT_EQ(r.rise.value.Type, qk_def::vtLongReal);
  EXPECT_EQ(r.rise.value.LongReal, 42.5);
  EXPECT_EQ(r.state, vi_alarm::rsActive | vi_alarm::rsNew);
  EXPECT_EQ(r.finish.date, vi_alarm::kNoDate);
  EXPECT_EQ(al->activeCount, 1u);
  EXPECT_EQ(run.Real("pocet"), 1);
  // Again, with a FALSE pass in between.
  run.Set("a", false);
  run.Pass();
  ASSERT_EQ(al->records[0].state & vi_alarm::rsFinished, vi_alarm::rsFinished);
  EXPECT_EQ(run.Real("pocet"), 0);
  run.Set("a", true);
  run.Pass();  // 0 s
  clock.Advance(3);
  run.Set("a", false);
  run.Pass();  // 3 s: the waiting rise is cancelled
  clock.Advance(3);
  run.Set("a", true);
  run.Pass();  // 6 s: the delay starts again
  EXPECT_EQ(al->recordCount, 1u);
  clock.Advance(5);
  run.Pass();  // 11 s
  EXPECT_EQ(al->recordCount, 2u);
  run.Host.Stop();
}

// A delay begun at 23:59:58 runs across midnight: 5 s later, at 00:00:03,
// the alarm rises, not at once and not a day late.
TEST_F(AlarmRun, ADelayAcrossMidnightEndsAfterItsLength) {
  CSetClock clock(2026, 3, 15, 23, 59, 58);
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, Alarm(kItems)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  run.Set("a", true);
  run.Pass();
  clock.Advance(4);  // 00:00:02
  run.Pass();
  EXPECT_EQ(al->recordCount, 0u);
  clock.Advance(1);  // 00:00:03
  run.Pass();
  ASSERT_EQ(al->recordCount, 1u);
  EXPECT_EQ(al->records[0].rise.time, 3000u);
  EXPECT_EQ(al->records[0].rise.date, qk_ardt::DMYtoDate(16, 3, 2026));
  run.Host.Stop();
}

// The archive's date and time items with expressions give each pass its
// date (yyyymmdd) and time (milliseconds of the day), whatever the clock
// says; a finish_time of 5 s makes the finish wait 5 s of those, a pass
// whose condition holds again cancels the waiting finish, and the finish
// comes with the stamp of the pass that ends the delay.
TEST_F(AlarmRun, AFinishDelayRunsItsLengthInTheTimeOfTheArchivesItems) {
  CSetClock clock(2026, 3, 15, 8, 0, 0);
  const std::string vars = std::string(kVars) + "  den : real {init_value = 20260401};\n  cas : real {init_value = 1000};\n";
  const std::string entries = "    date_item expression = den; end_date_item;\n"
                              "    time_item expression = cas; end_time_item;\n"
                              "    item text = 'Pomaly'; alarm_id = 'Z'; condition = a; finish_time = 5; end_item;\n";
  TRun run;
  ASSERT_TRUE(run.Start(App(vars, Alarm(entries)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  const qk::DWORD day = qk_ardt::DMYtoDate(1, 4, 2026);
  run.Set("a", true);
  run.Pass();
  ASSERT_EQ(al->recordCount, 1u);
  EXPECT_EQ(al->records[0].rise.date, day);
  EXPECT_EQ(al->records[0].rise.time, 1000u);
  const struct {
    double at;          // the time item's value
    bool condition;
    bool finished;      // after the pass
  } passes[] = {
      {2000, false, false},  // the finish delay starts
      {4000, true, false},   // the condition again: the delay is cancelled
      {5000, false, false},  // it starts again
      {9999, false, false},
      {10000, false, true},  // 5 s after it started
  };
  for (const auto& p : passes) {
    SCOPED_TRACE(p.at);
    run.SetReal("cas", p.at);
    run.Set("a", p.condition);
    run.Pass();
    EXPECT_EQ(p.finished, (al->records[0].state & vi_alarm::rsFinished) != 0);
    EXPECT_EQ(p.finished, (al->records[0].state & vi_alarm::rsActive) == 0);
  }
  EXPECT_EQ(al->records[0].finish.date, day);
  EXPECT_EQ(al->records[0].finish.time, 10000u);
  EXPECT_EQ(al->activeCount, 0u);
  run.Host.Stop();
}

// Finishing without and with a finish condition; nothing while the
// instrument's condition is FALSE.
TEST_F(AlarmRun, FinishConditionsAndTheInstrumentsCondition) {
  CSetClock clock(2026, 3, 15, 8, 0, 0);
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, Alarm(kItems)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  run.SetReal("pocet", -1);
  run.Set("en", false);
  run.Set("b", true);
  run.Pass();
  EXPECT_EQ(al->recordCount, 0u) << "the instrument's condition is FALSE";
  EXPECT_EQ(run.Real("pocet"), -1) << "and the output is not written";
  run.Set("en", true);
  run.Set("c", true);
  run.Pass();
  ASSERT_EQ(al->recordCount, 2u);
  EXPECT_EQ(al->activeCount, 2u);
  EXPECT_EQ(run.Real("pocet"), 2);
  ASSERT_TRUE(run.Host.WaitForDebugLines(1)) << "the receiver was activated";
  EXPECT_EQ(run.Host.DebugLines.back(), "pocet  2");
  clock.Advance(1);
  run.Set("b", false);
  run.Set("c", false);
  run.Pass();
  const auto plain = RecordsOf(al, 1), guarded = RecordsOf(al, 2);
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(guarded.size(), 1u);
  EXPECT_EQ(plain[0]->state & (vi_alarm::rsActive | vi_alarm::rsFinished), vi_alarm::rsFinished)
      << "without a finish condition it finishes at the first FALSE";
  EXPECT_EQ(plain[0]->finish.time, clock.DayMs());
  EXPECT_EQ(guarded[0]->state & vi_alarm::rsActive, vi_alarm::rsActive) << "the finish condition is FALSE";
  EXPECT_EQ(al->activeCount, 1u);
  ASSERT_TRUE(run.Host.WaitForDebugLines(2));
  EXPECT_EQ(run.Host.DebugLines[1], "pocet  1");
  clock.Advance(1);
  run.Set("cf", true);
  run.Pass();
  EXPECT_EQ(guarded[0]->state & (vi_alarm::rsActive | vi_alarm::rsFinished), vi_alarm::rsFinished);
  EXPECT_EQ(run.Real("pocet"), 0);
  ASSERT_TRUE(run.Host.WaitForDebugLines(3));
  EXPECT_EQ(run.Host.DebugLines[2], "pocet  0");
  run.Host.Stop();
}

// Rise, finish and rise again before any confirmation: two records, the
// first finished, the second active, counted once. Confirming by
// alarm_id takes every unconfirmed record of that id, shown or not;
// DeleteAlarms with four TRUE empties the store.
TEST_F(AlarmRun, ConfirmationByIdAndDeletion) {
  CSetClock clock(2026, 3, 15, 8, 0, 0);
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, Alarm(kItems)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  for (bool on : {true, false, true}) {
    run.Set("b", on);
    run.Pass();
    clock.Advance(1);
  }
  run.Set("c", true);
  run.Pass();
  auto twice = RecordsOf(al, 1);
  ASSERT_EQ(twice.size(), 2u);
  EXPECT_EQ(twice[0]->state & (vi_alarm::rsActive | vi_alarm::rsFinished), vi_alarm::rsFinished);
  EXPECT_EQ(twice[1]->state & vi_alarm::rsActive, vi_alarm::rsActive);
  EXPECT_EQ(al->activeCount, 2u) << "b once and c";
  // Nothing shown in the list, and still confirmed by id.
  ASSERT_TRUE(run.Call(al, vi_alarm::prShowAlarms, {Bool(false), Bool(false), Bool(false), Bool(false)}));
  EXPECT_EQ(al->listFilter, 0u);
  clock.Advance(1);
  ASSERT_TRUE(run.Call(al, vi_alarm::prConfirmAlarmId, {Str("X")}));
  twice = RecordsOf(al, 1);
  for (TAlarmRecord* r : twice) {
    EXPECT_TRUE(r->state & vi_alarm::rsConfirmed);
    EXPECT_EQ(r->confirm.time, clock.DayMs());
  }
  const auto y = RecordsOf(al, 2);
  ASSERT_EQ(y.size(), 1u);
  EXPECT_FALSE(y[0]->state & vi_alarm::rsConfirmed) << "another alarm_id";
  ASSERT_TRUE(run.Call(al, vi_alarm::prDeleteAlarms, {Bool(true), Bool(true), Bool(true), Bool(true)}));
  EXPECT_EQ(al->recordCount, 0u);
  EXPECT_EQ(al->records, nullptr);
  EXPECT_EQ(al->activeCount, 0u);
  EXPECT_EQ(run.Real("pocet"), 0);
  run.Host.Stop();
}

// Past 65,000 records a pass first deletes every record except the
// unconfirmed active ones, then goes on as usual.
TEST_F(AlarmRun, PastTheRecordLimitAPassDeletesAllButTheUnconfirmedActiveOnes) {
  CSetClock clock(2026, 3, 15, 8, 0, 0);
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, Alarm(kItems)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  run.Set("c", true);
  run.Pass();
  ASSERT_EQ(al->recordCount, 1u);
  auto* first = static_cast<vi_alarm::CAlarmItem*>(al->items.first);
  for (qk::DWORD i = 0; i < vi_alarm::kRecordLimit; ++i) {
    TAlarmRecord* r = al->AddRecord();
    r->definition = first;
    r->state = i % 2 == 0 ? vi_alarm::rsFinished : vi_alarm::rsFinished | vi_alarm::rsConfirmed;
  }
  run.Set("b", true);
  run.Pass();
  ASSERT_EQ(al->recordCount, 2u) << "c's active record and b's new one";
  EXPECT_EQ(al->records[0].definition, RecordsOf(al, 2)[0]->definition);
  EXPECT_EQ(al->activeCount, 2u);
  // c's record moved to the front; its finish still finds it.
  run.Set("c", false);
  run.Set("cf", true);
  run.Pass();
  EXPECT_EQ(al->records[0].state & (vi_alarm::rsActive | vi_alarm::rsFinished), vi_alarm::rsFinished);
  EXPECT_EQ(al->records[1].state & vi_alarm::rsActive, vi_alarm::rsActive);
  run.Host.Stop();
}

// Two instruments name each other in synchronize: a confirmation with
// the synchronize action in the first confirms the same alarm_id in the
// second at the first's time, and the second passes nothing back (its
// synchronisation output stays empty).
TEST_F(AlarmRun, SynchronizedInstrumentsConfirmEachOtherWithoutAnEcho) {
  CSetClock clock(2026, 3, 15, 9, 30, 0);
  const std::string item = "    item text = 'S'; alarm_id = 'X'; condition = a; confirm_action = synchronize; end_item;\n";
  const std::string body =
      Alarm("    synchronize output = sid1; receivers = al2; end_synchronize;\n" + item, "al") +
      Alarm("    synchronize output = sid2; receivers = al; end_synchronize;\n" + item, "al2");
  TRun run;
  ASSERT_TRUE(run.Start(App(std::string(kVars) + "  sid1 : string {init_value = ''};\n  sid2 : string {init_value = ''};\n",
                            body)))
      << run.Host.Error;
  CAlarm* first = run.Alarm("al");
  CAlarm* second = run.Alarm("al2");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  run.Set("a", true);
  run.Pass(first);
  run.Pass(second);
  ASSERT_EQ(first->recordCount, 1u);
  ASSERT_EQ(second->recordCount, 1u);
  clock.Advance(7);
  ASSERT_TRUE(run.Call(first, vi_alarm::prConfirmAlarmId, {Str("X")}));
  EXPECT_TRUE(second->records[0].state & vi_alarm::rsConfirmed);
  EXPECT_EQ(second->records[0].confirm.time, first->records[0].confirm.time);
  EXPECT_EQ(second->records[0].confirm.date, first->records[0].confirm.date);
  EXPECT_EQ(run.Text("sid1"), "X");
  EXPECT_EQ(run.Text("sid2"), "") << "the second did not synchronise back";
  EXPECT_EQ(second->synchronizing, 0);
  run.Host.Stop();
}

// --- The backup file -----------------------------------------------------------------------

const char kBackupItems[] = R"(    output = pocet;
    item text = 'Aktivni'; priority = 1; condition = a; expression = s; end_item;
    item text = 'Ceka'; priority = 3; condition = b; end_item;
    item text = 'Bez priority'; condition = c; end_item;
)";
const char kBackupVars[] = R"(  a : boolean {init_value = false};
  b : boolean {init_value = false};
  c : boolean {init_value = false};
  s : string {init_value = ''};
  pocet : real {init_value = -1};
)";

// At the end of a run the active alarm and the finished one of priority
// 3 are saved, the finished one without priority is not; the file equals
// its golden, and the next start restores the two and deletes it.
TEST_F(AlarmRun, ARestartRestoresTheActiveAlarmsFromTheBackupFile) {
  const std::string app = App(kBackupVars, Alarm(kBackupItems));
  {
    CSetClock clock(2026, 3, 15, 12, 0, 0);
    TRun run;
    ASSERT_TRUE(run.Start(app)) << run.Host.Error;
    run.SetText("s", "horká\r\nvoda");
    run.Set("a", true);
    run.Set("b", true);
    run.Set("c", true);
    run.Pass();
    clock.Advance(2);
    run.Set("b", false);
    run.Set("c", false);
    run.Pass();
    ASSERT_EQ(run.Alarm()->recordCount, 3u);
    run.Host.Stop();
  }
  const std::string bytes = vi_basic_test::ReadFile(BackupFile());
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "alarmy.abk";
  if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u && std::string(u) == "1")
    std::ofstream(golden, std::ios::binary) << bytes;
  EXPECT_EQ(bytes, vi_basic_test::ReadFile(golden));
  EXPECT_EQ(bytes.find("Bez priority"), bytes.rfind("Bez priority")) << "its definition only";
  TRun again;
  CSetClock clock(2026, 3, 15, 13, 0, 0);
  ASSERT_TRUE(again.Start(app)) << again.Host.Error;
  CAlarm* al = again.Alarm();
  ASSERT_NE(al, nullptr);
  EXPECT_FALSE(fs::exists(BackupFile())) << "read and deleted";
  ASSERT_EQ(al->recordCount, 2u);
  EXPECT_EQ(al->activeCount, 1u);
  EXPECT_EQ(again.Real("pocet"), 1);
  const auto active = RecordsOf(al, 0), waiting = RecordsOf(al, 1);
  ASSERT_EQ(active.size(), 1u);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(active[0]->rise.time, 12u * 3600 * 1000);
  const qk_def::TValue& v = active[0]->rise.value;
  ASSERT_EQ(v.Type, qk_def::vtString);
  EXPECT_EQ(w32::Cp1250ToUtf8(std::string(v.String->Chars(), v.String->length)), "horká  voda")
      << "the line break was written as blanks";
  EXPECT_EQ(waiting[0]->state & vi_alarm::rsFinished, vi_alarm::rsFinished);
  EXPECT_TRUE(al->items.first != nullptr &&
              (static_cast<vi_alarm::CAlarmItem*>(al->items.first)->state & vi_alarm::dsActive))
      << "the definition's state came back";
  // The restored active alarm finishes as any other.
  again.Set("a", false);
  again.Pass();
  EXPECT_EQ(al->activeCount, 0u);
  EXPECT_EQ(active[0]->state & (vi_alarm::rsActive | vi_alarm::rsFinished), vi_alarm::rsFinished);
  again.Host.Stop();
}

// A file from before a definition changed is rejected and deleted; with
// disable_backup a file is deleted at start and none is written.
TEST_F(AlarmRun, AChangedDefinitionOrDisableBackupLeavesNoFileAndNoRecords) {
  {
    CSetClock clock(2026, 3, 15, 12, 0, 0);
    TRun run;
    ASSERT_TRUE(run.Start(App(kBackupVars, Alarm(kBackupItems)))) << run.Host.Error;
    run.Set("a", true);
    run.Pass();
    run.Host.Stop();
  }
  ASSERT_TRUE(fs::exists(BackupFile()));
  std::string changed = kBackupItems;
  changed.replace(changed.find("'Ceka'"), 6, "'Čeká'");
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(kBackupVars, Alarm(changed)))) << run.Host.Error;
    EXPECT_EQ(run.Alarm()->recordCount, 0u);
    EXPECT_EQ(run.Alarm()->activeCount, 0u);
    EXPECT_FALSE(fs::exists(BackupFile())) << "rejected and deleted";
    run.Host.Stop();
  }
  EXPECT_FALSE(fs::exists(BackupFile())) << "no records, no file";
  std::ofstream(BackupFile()) << "stale";
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(kBackupVars, Alarm(std::string("    disable_backup;\n") + kBackupItems))))
        << run.Host.Error;
    EXPECT_FALSE(fs::exists(BackupFile())) << "deleted at start";
    run.Set("a", true);
    run.Pass();
    EXPECT_EQ(run.Alarm()->recordCount, 1u);
    run.Host.Stop();
  }
  EXPECT_FALSE(fs::exists(BackupFile())) << "never written";
}

// The error log's lines while a hook is installed.
std::vector<std::string>* gErrors = nullptr;
qk_log::TOutputHook gPrevious = nullptr;
void CollectErrors(char list, const char* text) {
  if (gErrors != nullptr && list == qk_log::kHookError) gErrors->push_back(w32::Cp1250ToUtf8(text));
  if (gPrevious != nullptr) gPrevious(list, text);
}

// A backup file that cannot be created is not written, and nothing is
// logged.
TEST_F(AlarmRun, ABackupFileThatCannotBeCreatedIsSilentlyNotWritten) {
  std::string app = App(kBackupVars, Alarm(kBackupItems));
  const std::string folder = Folder().string();
  app.replace(app.find(folder), folder.size(), (Folder() / "chybi" / "slozka").string());
  TRun run;
  ASSERT_TRUE(run.Start(app)) << run.Host.Error;
  run.Set("a", true);
  run.Pass();
  std::vector<std::string> errors;
  gErrors = &errors;
  gPrevious = qk_log::SetOutputHook(CollectErrors);
  run.Host.Stop();
  qk_log::SetOutputHook(gPrevious);
  gErrors = nullptr;
  for (const std::string& e : errors) EXPECT_EQ(e.find("Nelze založit soubor"), std::string::npos) << e;
  EXPECT_FALSE(fs::exists(Folder() / "chybi"));
}

// Every log line while a hook is installed, with its list.
std::vector<std::string>* gLines = nullptr;
void CollectLines(char list, const char* text) {
  if (gLines != nullptr) gLines->push_back(std::string(1, list) + " " + w32::Cp1250ToUtf8(text));
  if (gPrevious != nullptr) gPrevious(list, text);
}
void* RefuseBlock(std::size_t) { return nullptr; }

// A record that cannot be added is told to the message log and the alarm
// rises at the next pass that can add it; records that cannot be removed
// are told to the error log and stay.
TEST_F(AlarmRun, RecordsThatCannotBeAddedOrRemovedAreLogged) {
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, Alarm(kItems)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  std::vector<std::string> lines;
  gLines = &lines;
  gPrevious = qk_log::SetOutputHook(CollectLines);
  al->allocate = &RefuseBlock;
  run.Set("b", true);
  run.Pass();
  EXPECT_EQ(al->recordCount, 0u);
  EXPECT_EQ(al->activeCount, 0u);
  const std::string added = "alarm al (Nelze přidat záznam - chyba při alokaci paměti)";
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(1, qk_log::kHookInformative) + " " + added),
            lines.end())
      << testing::PrintToString(lines);
  al->allocate = &CAlarm::AllocateBlock;
  run.Pass();
  ASSERT_EQ(al->recordCount, 1u);
  EXPECT_EQ(al->activeCount, 1u);
  // Finished records enough for a second unit; deleting them needs a
  // smaller block.
  run.Set("b", false);
  run.Pass();
  const qk::DWORD perUnit = qk::DWORD((vi_alarm::kRecordUnit - 1) / sizeof(TAlarmRecord));
  while (al->recordCount <= perUnit) {
    TAlarmRecord* r = al->AddRecord();
    ASSERT_NE(r, nullptr);
    *r = al->records[0];
    r->rise.value = qk_def::TValue{};
  }
  ASSERT_EQ(al->recordBlocks, 2u);
  const qk::DWORD before = al->recordCount;
  al->allocate = &RefuseBlock;
  const auto deleteFinished = [&] {
    return run.Call(al, vi_alarm::prDeleteAlarms, {Bool(false), Bool(false), Bool(true), Bool(false)});
  };
  EXPECT_TRUE(deleteFinished());
  EXPECT_EQ(al->recordCount, before);
  const std::string removed = "alarm al (Nelze smazat záznam - chyba při alokaci paměti)";
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(1, qk_log::kHookError) + " " + removed), lines.end())
      << testing::PrintToString(lines);
  al->allocate = &CAlarm::AllocateBlock;
  EXPECT_TRUE(deleteFinished());
  EXPECT_EQ(al->recordCount, 0u);
  qk_log::SetOutputHook(gPrevious);
  gLines = nullptr;
  run.Host.Stop();
}

// A synchronisation partner that is no alarm instrument stops the start
// with the instrument's message (the compiler reports it on its output).
TEST_F(AlarmRun, APartnerThatIsNoAlarmStopsTheStart) {
  TRun run;
  ASSERT_TRUE(vi_store_test::StartStoreHost(run.Host)) << run.Host.Error;
  testing::internal::CaptureStderr();
  const bool ran = vi_basic_test::RunText(
      run.Host, "alarmy", App(kVars, Alarm("    synchronize receivers = main; end_synchronize;\n" + std::string(kItems))));
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ran);
  EXPECT_NE(output.find("alarm al : Očekáván přístroj alarm - main"), std::string::npos) << output;
  run.Host.Stop();
}

// --- Expansion -------------------------------------------------------------------------------

// The fixture's templates compiled for running: three boolean variables
// and two outputs give two items; an empty mask gives none; index ranges
// 1, 1 and 4, 4 give one item each, with the index and the array's comment
// in their texts; sounds come along. The listing equals its golden.
TEST_F(AlarmRun, TemplatesExpandIntoItemsAndTheirListing) {
  CSetClock clock(2026, 3, 15, 12, 0, 0);
  TRun run;
  ASSERT_TRUE(vi_store_test::StartStoreHost(run.Host)) << run.Host.Error;
  std::ofstream(run.Host.RunDir / "zvuk.wav") << "RIFF";
  const std::string app = vi_basic_test::ReadFile(fs::path(QK_TEST_DATA_DIR) / "alarm_templates.qk");
  {
    std::ofstream out(run.Host.RunDir / "sablony.qk", std::ios::binary);
    out << app;
  }
  ASSERT_TRUE(run.Host.Run((run.Host.RunDir / "sablony.qk").string())) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  EXPECT_TRUE(al->maskItems.IsEmpty()) << "mask templates are freed";
  EXPECT_FALSE(al->arrayItems.IsEmpty()) << "array templates stay";
  std::vector<vi_alarm::CAlarmItem*> items;
  for (vlist::CListElem* e = al->items.first; e != nullptr; e = e->next)
    items.push_back(static_cast<vi_alarm::CAlarmItem*>(e));
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0]->source, vi_alarm::srMask);
  EXPECT_STREQ(items[0]->text, "Porucha por1");
  EXPECT_STREQ(items[1]->text, "Porucha por2");
  EXPECT_STREQ(items[0]->actions.confirmSound, "zvuk.wav") << "the confirm sound is copied";
  EXPECT_NE(items[0]->riseOutputElement, qk_expr::kEmptyReference);
  EXPECT_EQ(items[2]->source, vi_alarm::srArray);
  EXPECT_EQ(items[2]->arrayIndex, 1);
  EXPECT_EQ(items[3]->arrayIndex, 4);
  EXPECT_EQ(w32::Cp1250ToUtf8(items[3]->text), "Ventil 4: ventily kotle");
  EXPECT_STREQ(items[3]->alarmId, "V4");
  const std::string listing = vi_basic_test::ReadFile(run.Host.RunDir / "alarm al.log");
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "alarm_al.log";
  if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u && std::string(u) == "1")
    std::ofstream(golden, std::ios::binary) << listing;
  EXPECT_EQ(listing, vi_basic_test::ReadFile(golden));
  // The expanded items evaluate their elements.
  run.Set("por2", true);
  qk_def::TValue on = Bool(true);
  al->SetDataElementIndex(run.Element("ventily"), 4, on);
  run.Pass();
  ASSERT_EQ(al->recordCount, 2u);
  EXPECT_EQ(al->records[0].definition, items[1]);
  EXPECT_EQ(al->records[1].definition, items[3]) << "the element of index 4";
  run.Host.Stop();
}

// Without templates no listing is written.
TEST_F(AlarmRun, ASectionWithoutTemplatesWritesNoListing) {
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, Alarm(kItems)))) << run.Host.Error;
  EXPECT_FALSE(fs::exists(run.Host.RunDir / "alarm al.log"));
  run.Host.Stop();
}


// --- Outputs of a rise, finish and confirmation ---------------------------------------------

class AlarmOutputs : public AlarmRun {
 protected:
  void SetUp() override {
    AlarmRun::SetUp();
    fs::remove(Folder() / "ALARMY.DBF");
    fs::remove(Folder() / "ALARMY_al2.abk");
    fs::remove_all(PrintDir());
    fs::create_directories(PrintDir());
    fs::create_directories(Folder() / "nobin");
  }
  static fs::path PrintDir() { return Folder() / "print"; }
  // The print jobs, oldest first.
  static std::vector<std::string> Jobs() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(PrintDir())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> out;
    for (const fs::path& f : files) out.push_back(ReadAll(f));
    return out;
  }
  // No spooler: the jobs go into files in the print folder.
  CSetEnv path_{"PATH", (Folder() / "nobin").string()};
  CSetEnv printDir_{"QK_PRINT_DIR", PrintDir().string()};
  CSetEnv locale_{"LC_ALL", "C"};
};

const char kOutputVars[] = R"(  a : boolean {init_value = false};
  b : boolean {init_value = false};
  q : boolean {init_value = false};
  r : boolean {init_value = true};
  en : boolean {init_value = true};
  t : real {init_value = 42.5};
  dlouhy : string {init_value = '1234567890123456789012345'};
  pocet : real {init_value = -1};
  e1 : string {init_value = ''}; e2 : string {init_value = ''}; e3 : string {init_value = ''};
  e4 : string {init_value = '-'}; e5 : string {init_value = ''}; e6 : string {init_value = ''};
  e7 : real {init_value = -1};
)";

// A rise, its finish and its confirmation each write one archive record
// with the event's text, the definition's texts, the stamp's value and
// the priority, after the date (yyyymmdd) and the time.
TEST_F(AlarmOutputs, RiseFinishAndConfirmationWriteArchiveRecords) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string items =
      "    record_structure = classify, group, alarm_id, text, value, operator, priority;\n"
      "    item text = 'Tlak'; group = 'Kotel'; alarm_id = 'P1'; priority = 3; condition = a; expression = t;\n"
      "      rise_action = write; finish_action = write; confirm_action = write; end_item;\n";
  ASSERT_TRUE(run.Start(App(kOutputVars, Alarm(items)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  ASSERT_NE(al->dataEngine, nullptr);
  run.Set("a", true);
  run.Pass();
  clock.Advance(2);
  run.Set("a", false);
  run.Pass();
  clock.Advance(3);
  ASSERT_TRUE(run.Call(al, vi_alarm::prConfirmAlarmId, {Str("P1")}));
  al->dataEngine->WriteRecord(true);
  const auto records = DbfRecords(Folder() / "ALARMY.DBF");
  ASSERT_EQ(records.size(), 3u);
  const char* classify[] = {"Vznik", "Konec", "Potvrzení"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].at("CLASSIFY"), classify[i]);
    EXPECT_EQ(records[i].at("GROUP"), "Kotel");
    EXPECT_EQ(records[i].at("ALARM_ID"), "P1");
    EXPECT_EQ(records[i].at("TEXT"), "Tlak");
    EXPECT_EQ(records[i].at("VALUE"), "42.5");
    EXPECT_EQ(records[i].at("PRIORITY"), "3");
  }
  EXPECT_EQ(records[0].size(), 9u) << "the seven fields after the date and the time";
  EXPECT_EQ(std::string(al->lastArchiveFile), std::string(al->dataEngine->CurrentFileName));
  run.Host.Stop();
}

// The first write of a run requests a purge: a finished alarm without
// priority goes; a later write to the same file purges nothing.
TEST_F(AlarmOutputs, TheFirstWriteRequestsAPurge) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string items = "    item text = 'Tichy'; condition = b; end_item;\n"
                            "    item text = 'Zapis'; condition = a; rise_action = write; end_item;\n";
  ASSERT_TRUE(run.Start(App(kOutputVars, Alarm(items)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  run.Set("b", true);
  run.Pass();
  run.Set("b", false);
  run.Pass();
  ASSERT_EQ(al->recordCount, 1u) << "finished, kept until a purge";
  run.Set("a", true);
  run.Pass();
  ASSERT_EQ(RecordsOf(al, 0).size(), 0u) << "the first write purged the finished record";
  EXPECT_EQ(RecordsOf(al, 1).size(), 1u);
  run.Set("b", true);
  run.Pass();
  run.Set("b", false);
  run.Pass();
  run.Set("a", false);
  run.Pass();
  run.Set("a", true);
  run.Pass();
  EXPECT_EQ(RecordsOf(al, 0).size(), 1u) << "the same file again: no purge";
  run.Host.Stop();
}

// Printed alarms: the short form of classify and text, and the full form
// with an empty group (no group line) and a 25-character value.
TEST_F(AlarmOutputs, PrintedAlarms) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string body =
      Alarm("    record_structure = classify, text;\n"
            "    item text = 'Kratky'; condition = a; rise_action = print; end_item;\n") +
      Alarm("    record_structure = classify, group, text, value, operator, priority;\n"
            "    item text = 'Dlouhy'; priority = 7; condition = b; expression = dlouhy; rise_action = print;\n"
            "      finish_action = print; end_item;\n",
            "al2");
  ASSERT_TRUE(run.Start(App(kOutputVars, body))) << run.Host.Error;
  run.Set("a", true);
  run.Pass(run.Alarm("al"));
  run.Set("b", true);
  run.Pass(run.Alarm("al2"));
  clock.Advance(61);
  run.Set("b", false);
  run.Pass(run.Alarm("al2"));
  const auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(jobs[0], "* ALARM al : 15.3.2026 10:00:00 [Vznik]    \r\n  Text   : Kratky\r\n\r\n");
  EXPECT_EQ(jobs[1],
            "* ALARM al2 : 15.3.2026 10:00:00 [Vznik]     Priorita: 7    \r\n  Text   : Dlouhy\r\n"
            "  Hodnota: 1234567890123456789012345  Operator: \r\n\r\n");
  EXPECT_EQ(jobs[2].substr(0, 52), "* ALARM al2 : 15.3.2026 10:01:01 [Konec]     Priorit");
  run.Host.Stop();
}

// The event procedure gets its seven arguments; set_channel and
// reset_channel together write TRUE, reset_channel alone FALSE, and the
// definition's receivers are activated; a sound that cannot be played
// and no sound at all give the default beep.
TEST_F(AlarmOutputs, EventProcedureOutputsAndBeep) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  const fs::path bad = Folder() / "zly.wav";
  std::ofstream(bad) << "no wave";
  TRun run;
  const std::string items =
      "    procedure OnAlarmRise(D : string; T : string; X : string; G : string; I : string; V : string; P : real);\n"
      "    begin e1 = D; e2 = T; e3 = X; e4 = G; e5 = I; e6 = V; e7 = P\n"
      "    end_procedure;\n"
      "    item text = 'Obe'; group = 'G'; alarm_id = 'I'; priority = 4; condition = a; expression = t;\n"
      "      rise_action = set_channel, reset_channel, beep; rise_output = q; rise_sound = '" +
      bad.string() + "'; receivers = zapis; end_item;\n"
      "    item text = 'Reset'; condition = b; rise_action = reset_channel, beep; rise_output = r; end_item;\n";
  ASSERT_TRUE(run.Start(App(kOutputVars, Alarm(items)))) << run.Host.Error;
  testing::internal::CaptureStderr();
  run.Set("a", true);
  run.Pass();
  EXPECT_EQ(run.Text("e1"), "15.3.2026");
  EXPECT_EQ(run.Text("e2"), "10:00:00");
  EXPECT_EQ(run.Text("e3"), "Obe");
  EXPECT_EQ(run.Text("e4"), "G");
  EXPECT_EQ(run.Text("e5"), "I");
  EXPECT_EQ(run.Text("e6"), "42.5");
  EXPECT_EQ(run.Real("e7"), 4);
  run.Set("b", true);
  run.Pass();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(run.Text("e3"), "Reset");
  EXPECT_EQ(run.Text("e4"), "") << "the second item has no group";
  qk_def::TValue q = run.Get("q"), r = run.Get("r");
  EXPECT_EQ(q.Type, qk_def::vtBoolean);
  EXPECT_TRUE(q.Boolean) << "set_channel wins";
  EXPECT_FALSE(r.Boolean);
  std::size_t beeps = 0;
  for (std::size_t at = err.find("QK beep: 0"); at != std::string::npos; at = err.find("QK beep: 0", at + 1)) ++beeps;
  EXPECT_EQ(beeps, 2u) << "an unplayable file and no file: " << err;
  ASSERT_TRUE(run.Host.WaitForDebugLines(1));
  const auto& lines = run.Host.DebugLines;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("pocet ", 0) == 0; }), 1)
      << "the first item's receiver ran";
  run.Host.Stop();
}


// Expanded items: one from a mask without an output mask (reference -1)
// writes nothing for set_channel and still activates its receivers; one
// from an array writes its own element of the output array.
TEST_F(AlarmOutputs, ExpandedItemsSetTheirOwnElementOrNothing) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string vars = std::string(kOutputVars) +
                           "  por1 : boolean {init_value = false};\n"
                           "  ventily : array[ 1..3 ] of boolean {init_value = false};\n"
                           "  houkacky : array[ 1..3 ] of boolean {init_value = false};\n";
  const std::string items =
      "    mask_item text = 'M \\$'; condition = 'por?'; rise_action = set_channel; receivers = zapis; end_mask_item;\n"
      "    array_item index_range = 2, 2; text = 'A \\#'; condition = ventily; rise_output = houkacky;\n"
      "      rise_action = set_channel; end_array_item;\n";
  ASSERT_TRUE(run.Start(App(vars, Alarm(items)))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  ASSERT_EQ(al->items.count, 2u);
  auto* masked = static_cast<vi_alarm::CAlarmItem*>(al->items.first);
  EXPECT_EQ(masked->riseOutputElement, qk_expr::kEmptyReference);
  run.Set("por1", true);
  run.Pass();
  ASSERT_EQ(al->recordCount, 1u);
  // The expansion listing's line comes first, then the receivers' line.
  ASSERT_TRUE(run.Host.WaitForDebugLines(2)) << "the receivers ran without an output element";
  EXPECT_NE(run.Host.DebugLines[0].find("alarm al.log byl vytvo"), std::string::npos) << run.Host.DebugLines[0];
  EXPECT_EQ(run.Host.DebugLines[1].rfind("pocet ", 0), 0u);
  qk_def::TValue on{};
  qk_def::SetValueBoolean(&on, true);
  al->SetDataElementIndex(run.Element("ventily"), 2, on);
  run.Pass();
  ASSERT_EQ(al->recordCount, 2u);
  for (int i = 1; i <= 3; ++i) {
    qk_def::TValue v{};
    al->GetDataElementIndex(run.Element("houkacky"), i, &v);
    EXPECT_EQ(v.Boolean != 0, i == 2) << i;
    qk_def::DoneValue(&v);
  }
  run.Host.Stop();
}

// Without alarm_id a confirmation with synchronize writes nothing to the
// synchronisation output.
TEST_F(AlarmOutputs, SynchronizeWithoutAnAlarmIdDoesNothing) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string items = "    synchronize output = e4; receivers = al2; end_synchronize;\n"
                            "    item text = 'Bez'; condition = a; confirm_action = synchronize; end_item;\n";
  const std::string other = "    item text = 'Druhy'; alarm_id = ''; condition = b; end_item;\n";
  ASSERT_TRUE(run.Start(App(kOutputVars, Alarm(items) + Alarm(other, "al2")))) << run.Host.Error;
  CAlarm* al = run.Alarm();
  ASSERT_NE(al, nullptr);
  run.Set("a", true);
  run.Pass();
  ASSERT_TRUE(run.Call(al, vi_alarm::prConfirmAllAlarms));
  ASSERT_EQ(al->recordCount, 1u);
  EXPECT_TRUE(al->records[0].state & vi_alarm::rsConfirmed);
  EXPECT_EQ(run.Text("e4"), "-") << "the output keeps its value";
  run.Host.Stop();
}

}  // namespace
}  // namespace alarm_host_tests
