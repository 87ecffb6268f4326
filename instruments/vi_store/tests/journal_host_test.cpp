// The journal in running applications of the test host (vi_store joined
// to the run directory, the time zone UTC and the clock the test's): the
// change table of its passes read back from its dBase archive field by
// field, the hysteresis guard, the item and journal conditions, the
// initialisation, Notify, the login records through the core's login
// window, the OnChange event, record structures, the expansion of
// templates with its listing, and an alarm's notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame_host.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_main/core.h"
#include "qk_log/output_hook.h"
#include "qk_main/session.h"
#include "qk_serv/user_manager.h"
#include "qk_serv/user_data.h"
#include "qk_serv/users.h"
#include "store_host.h"
#include "store_run.h"
#include "rtbase/storage.h"
#include "views/vtest.h"
#include "vi_alarm/alarm.h"
#include "vi_jrnl/journal.h"
#include "w32/codepage.h"

namespace journal_host_tests {
namespace {

namespace fs = std::filesystem;
using vi_jrnl::CJournal;
using vi_store_test::CSetClock;
using vi_store_test::DbfRecords;
using TRecords = std::vector<std::map<std::string, std::string>>;

const fs::path& Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("vi_jrnl_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// An application of one panel with the given variables and instruments.
std::string App(const std::string& vars, const std::string& body, const std::string& settings = "") {
  return settings + "var\n" + vars + "end_var;\ninstrument\n  panel main; owner = background; position = 0, 0, 400, 300; "
         "end_panel;\n" + body + "end_instrument;\n";
}
// A journal whose archive is the permanent file NAME in the test's folder.
std::string Journal(const std::string& entries, const char* name = "jr") {
  return std::string("  journal ") + name + ";\n    owner = main; position = 0, 0, 300, 28;\n    file name = '" +
         (Folder() / name).string() + "'; type = permanent; end_file;\n" + entries + "  end_journal;\n";
}

struct TRun {
  vi_basic_test::CTestHost Host;
  bool Start(const std::string& app) {
    return vi_store_test::StartStoreHost(Host) && vi_basic_test::RunText(Host, "denik", app);
  }
  CJournal* Journal(const char* name = "jr") { return vi_store_test::InstrumentOfClass<CJournal>("journal", name); }
  qk_expr::TDELongHandle Element(const char* name) { return vi_store_test::ElementOf(Journal(), name); }
  void Set(const char* name, qk_def::TValue v) {
    Journal()->SetDataElement(Element(name), nullptr, v);
    qk_def::DoneValue(&v);
  }
  void Pass(const char* name = "jr") {
    CJournal* j = Journal(name);
    j->PrepareActivate(qk_vinst::rsByTimer);
    j->Activate(qk_vinst::rsByTimer);
  }
  // The journal's records so far.
  TRecords Records(const char* name = "jr") {
    CJournal* j = Journal(name);
    if (j != nullptr && j->Engine != nullptr) j->Engine->WriteRecord(true);
    return DbfRecords(Folder() / (std::string(name) + ".DBF"));
  }
};

qk_def::TValue Bool(bool b) {
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, b);
  return v;
}
qk_def::TValue Real(double x) {
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}
qk_def::TValue Int(int x) {
  qk_def::TValue v{};
  qk_def::SetValueInt32(&v, x);
  return v;
}
qk_def::TValue Str(const std::string& s) {
  qk_def::TValue v{};
  qk_def::SetValueString(&v, qk::DWORD(s.size()) - 1, s.c_str());
  return v;
}

// The three value columns of a record.
std::string Row(const std::map<std::string, std::string>& r) {
  return r.at("TEXT") + "|" + r.at("OLD_VALUE") + "|" + r.at("NEW_VALUE");
}

class JournalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"jr.DBF", "j2.DBF"}) fs::remove(Folder() / f);
  }
};

const char kVars[] = R"(  i : longint {init_value = 5};
  x : real {init_value = 10};
  b : boolean {init_value = false};
  c : boolean {init_value = false};
  en : boolean {init_value = true};
  ini : boolean {init_value = false};
  w : real {init_value = 1};
  jen : boolean {init_value = false};
)";

// The change table: an integer 5 -> 6 and 6 -> 6; the hysteresis guard
// (minus bounds a rise, plus a fall, both strictly); a boolean with and
// without its texts; an item condition FALSE then TRUE; the first pass,
// initialize and Initialize# storing without writing; OnChange with its
// three arguments.
TEST_F(JournalRun, TheChangeTable) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string entries =
      "    initialize = ini;\n"
      "    procedure OnChange(T : string; N : string; O : string);\n"
      "    begin core.DebugOutput('zmena ' + T + ' ' + N + ' ' + O) end_procedure;\n"
      "    item text = 'Cele'; expression = i; end_item;\n"
      "    item text = 'Realne'; expression = x; plus_hysteresis = 1.0; minus_hysteresis = 0.5; end_item;\n"
      "    item text = 'Stav'; expression = b; text_for_true = 'Zap'; text_for_false = 'Vyp'; end_item;\n"
      "    item text = 'Holy'; expression = b; end_item;\n"
      "    item text = 'Podm'; expression = w; condition = en; end_item;\n";
  ASSERT_TRUE(run.Start(App(kVars, Journal(entries)))) << run.Host.Error;
  CJournal* j = run.Journal();
  ASSERT_NE(j, nullptr);
  ASSERT_NE(j->Engine, nullptr);
  ASSERT_EQ(j->itemList.count, 5u);
  EXPECT_NE(j->onChangeId, 0xFFFFFFFFu);
  run.Pass();  // the first pass only stores
  EXPECT_FALSE(j->initializePending);
  run.Set("i", Int(6));
  run.Pass();
  run.Pass();  // 6 -> 6
  run.Set("x", Real(10.4));
  run.Pass();
  run.Set("x", Real(9.0));
  run.Pass();
  run.Set("x", Real(8.9));
  run.Pass();  // written, 8.9 stored
  run.Set("x", Real(10.0));
  qk_def::TValue result{};
  char err[80] = "";
  ASSERT_TRUE(j->Invoke(vi_jrnl::prInitialize, nullptr, result, sizeof err - 1, err));
  run.Set("x", Real(10.6));
  run.Pass();  // from 10.0: written
  run.Set("b", Bool(true));
  run.Pass();
  run.Set("en", Bool(false));
  run.Set("w", Real(2));
  run.Pass();  // not followed
  run.Set("w", Real(3));
  run.Pass();
  run.Set("en", Bool(true));
  run.Pass();  // 1 -> 3
  run.Set("ini", Bool(true));
  run.Set("i", Int(7));
  run.Pass();  // initialize: stored, not written
  run.Set("ini", Bool(false));
  run.Pass();
  const TRecords r = run.Records();
  std::vector<std::string> rows;
  for (const auto& record : r) rows.push_back(Row(record));
  const std::vector<std::string> expected = {"Cele|5|6",       "Realne|10|8.9", "Realne|10|10.6",
                                             "Stav|Vyp|Zap",   "Holy|false|true", "Podm|1|3"};
  EXPECT_EQ(rows, expected);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].count("OPERATOR"), 1u);
  EXPECT_EQ(r[0].at("OPERATOR"), "") << "no user manager, no operator";
  EXPECT_EQ(r[0].size(), 6u) << "date, time and the four columns";
  ASSERT_TRUE(run.Host.WaitForDebugLines(expected.size()));
  EXPECT_EQ(run.Host.DebugLines[0], "zmena Cele 6 5");
  EXPECT_EQ(run.Host.DebugLines[3], "zmena Stav Zap Vyp");
  run.Host.Stop();
  // The archive file, byte for byte (its date of update is the test's).
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "journal" / "JR.DBF";
  if (UpdateGoldens()) {
    fs::create_directories(golden.parent_path());
    fs::copy_file(Folder() / "jr.DBF", golden, fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(vi_basic_test::ReadFile(Folder() / "jr.DBF"), vi_basic_test::ReadFile(golden));
}

// The journal's condition FALSE: no record and no value stored; Notify
// still writes, with OnlyIfDifferent TRUE only on a change; an empty text
// writes nothing; the record structure new_value, text.
TEST_F(JournalRun, NotifyAndTheJournalsCondition) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string entries = "    condition = jen;\n    record_structure = new_value, text;\n"
                              "    item text = 'Cele'; expression = i; end_item;\n";
  const std::string older = "    file_structure = text, new_value;\n";
  ASSERT_TRUE(run.Start(App(kVars, Journal(entries) + Journal(older, "j2")))) << run.Host.Error;
  CJournal* j = run.Journal();
  ASSERT_NE(j, nullptr);
  run.Pass();
  EXPECT_TRUE(j->initializePending) << "the condition stopped the pass before the items";
  run.Set("i", Int(6));
  run.Pass();
  const auto notify = [&](const std::string& text, double o, double n, bool only) {
    std::vector<qk_def::TValue> args = {Str(text), Real(o), Real(n), Real(0), Real(0), Bool(only)};
    qk_def::TValue result{};
    char err[80] = "";
    const bool ok = j->Invoke(vi_jrnl::prNotify, args.data(), result, sizeof err - 1, err);
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
    return ok;
  };
  EXPECT_TRUE(notify("Zprava", 1, 1, true));
  EXPECT_TRUE(notify("Zprava", 1, 1, false));
  EXPECT_TRUE(notify("Zmena", 1, 2, true));
  EXPECT_TRUE(notify("", 1, 2, false));
  const TRecords r = run.Records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].at("TEXT"), "Zprava");
  EXPECT_EQ(r[0].at("NEW_VALUE"), "1");
  EXPECT_EQ(r[1].at("TEXT"), "Zmena");
  EXPECT_EQ(r[0].count("OLD_VALUE"), 0u) << "only the two columns of the structure";
  EXPECT_EQ(r[0].size(), 4u);
  // file_structure text, new_value: no date and no time column.
  std::vector<qk_def::TValue> args = {Str("Stary"), Real(1), Real(3), Real(0), Real(0), Bool(false)};
  qk_def::TValue result{};
  char err[80] = "";
  ASSERT_TRUE(run.Journal("j2")->Invoke(vi_jrnl::prNotify, args.data(), result, sizeof err - 1, err));
  for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
  const TRecords older2 = run.Records("j2");
  ASSERT_EQ(older2.size(), 1u);
  EXPECT_EQ(older2[0], (std::map<std::string, std::string>{{"TEXT", "Stary"}, {"NEW_VALUE", "3"}}));
  run.Host.Stop();
}

// A value whose type differs from the one stored (here a text stored
// before a number) is stored without a record; the next change of the
// number is written.
TEST_F(JournalRun, ATypeChangeStoresWithoutWriting) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, Journal("    item text = 'Cele'; expression = i; end_item;\n")))) << run.Host.Error;
  CJournal* j = run.Journal();
  ASSERT_NE(j, nullptr);
  run.Pass();
  auto* item = static_cast<vi_jrnl::CJournalItem*>(j->itemList.first);
  const qk::DWORD number = item->lastValue.Type;
  ASSERT_TRUE(qk_def::IsNumericValue(item->lastValue));
  qk_def::DoneValue(&item->lastValue);
  item->lastValue = Str("pet");
  run.Set("i", Int(6));
  run.Pass();
  EXPECT_EQ(item->lastValue.Type, number) << "the number stored";
  EXPECT_TRUE(run.Records().empty());
  run.Set("i", Int(7));
  run.Pass();
  const TRecords r = run.Records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Row(r[0]), "Cele|6|7");
  run.Host.Stop();
}

// Logins, logouts and failed logins through the core's login window: the
// core raises each change on its background view (kind 0x4000, codes 829
// to 831), which hands it down to the panels' instruments; a journal with
// register_login consumes it and writes its text with empty value columns
// and the operator the user manager names; one without leaves the
// notification and writes nothing.
TEST_F(JournalRun, LoginRecords) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string settings = "settings\n  login\n    login_system_enabled = true;\n  end_login;\nend_settings;\n";
  const std::string body = Journal("    register_login = true;\n") + Journal("", "j2");
  ASSERT_TRUE(run.Start(App(kVars, body, settings))) << run.Host.Error;
  auto* users = dynamic_cast<qk_serv::CUserManagerWindow*>(qk_serv::GetUserManager());
  ASSERT_NE(users, nullptr);
  users->Storage->List.Append(qk_serv::NewUserEntry("anna", "Anna Nováková"_cz, "heslo", 5));
  const auto command = [&](std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    users->ReceiveEvent(&e);
  };
  const auto delivered = [&](std::size_t records) {
    return vi_basic_test::PumpUntil([&] { return run.Records().size() >= records; }, 10000);
  };
  users->NameField->SetText("anna");
  users->PasswordField->SetText("heslo");
  command(qk_serv::cmUserLogin);
  ASSERT_STREQ(qk_main::LoginName, "anna");
  EXPECT_TRUE(delivered(1));
  users->NameField->SetText("anna");
  users->PasswordField->SetText("spatne");
  command(qk_serv::cmUserLogin);
  EXPECT_TRUE(delivered(2));
  command(qk_serv::cmUserLogout);
  EXPECT_TRUE(delivered(3));
  // Which notifications a journal takes: the three login codes with
  // register_login, nothing else.
  const auto consumes = [&](const char* name, qk::DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evSettings;
    e.Code = code;
    run.Journal(name)->ReceiveEvent(&e);
    return e.Kind == 0;
  };
  EXPECT_FALSE(consumes("jr", 828));
  EXPECT_FALSE(consumes("j2", 829));
  const TRecords r = run.Records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].at("TEXT"), "Přihlášení");
  EXPECT_EQ(r[0].at("OLD_VALUE"), "");
  EXPECT_EQ(r[0].at("NEW_VALUE"), "");
  EXPECT_EQ(r[0].at("OPERATOR"), "Anna Nováková");
  EXPECT_EQ(r[1].at("TEXT"), "Neúspěšné přihlášení");
  EXPECT_EQ(r[1].at("OPERATOR"), "Anna Nováková") << "a failed login keeps the user";
  EXPECT_EQ(r[2].at("TEXT"), "Odhlášení");
  EXPECT_TRUE(run.Records("j2").empty()) << "without register_login";
  run.Host.Stop();
  qk_serv::ForgetUserManager();
}

// Templates in a run: an array 1..3 with "\#", a mask over three
// variables whose boolean condition mask runs out after two, an empty
// mask, and a mask over three variables alone; the listing equals its
// golden; the expanded items are watched.
TEST_F(JournalRun, TemplatesExpandWithTheirListing) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string vars = std::string(kVars) +
                           "  tlak1 : real {init_value = 1}; ok1 : boolean {init_value = true};\n"
                           "  tlak2 : real {init_value = 2}; ok2 : boolean {init_value = true};\n"
                           "  okx : real {init_value = 0}; tlak3 : real {init_value = 3};\n"
                           "  pole : array[ 1..3 ] of real {init_value = 0};\n";
  const std::string entries =
      "    array_item index_range = 1, 3; text = 'Prvek \\#'; expression = pole; end_array_item;\n"
      "    mask_item text = 'Tlak \\$'; expression = 'tlak?'; condition = 'ok*'; end_mask_item;\n"
      "    mask_item text = 'Nic'; end_mask_item;\n"
      "    mask_item text = 'Vse \\#'; expression = 'tlak?'; end_mask_item;\n";
  ASSERT_TRUE(run.Start(App(vars, Journal(entries)))) << run.Host.Error;
  CJournal* j = run.Journal();
  ASSERT_NE(j, nullptr);
  EXPECT_TRUE(j->maskItemList.IsEmpty());
  EXPECT_FALSE(j->arrayItemList.IsEmpty());
  std::vector<std::string> texts;
  for (vlist::CListElem* e = j->itemList.first; e != nullptr; e = e->next)
    texts.push_back(static_cast<vi_jrnl::CJournalItem*>(e)->text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Tlak tlak1", "Tlak tlak2", "Vse tlak1", "Vse tlak2", "Vse tlak3", "Prvek 1",
                                      "Prvek 2", "Prvek 3"}))
      << "the masks share one cursor: tlak3 has no boolean ok* after it";
  const std::string listing = vi_basic_test::ReadFile(run.Host.RunDir / "journal jr.log");
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "journal_jr.log";
  if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u && std::string(u) == "1")
    std::ofstream(golden, std::ios::binary) << listing;
  EXPECT_EQ(listing, vi_basic_test::ReadFile(golden));
  run.Pass();
  qk_def::TValue v = Real(5);
  j->SetDataElementIndex(run.Element("pole"), 2, v);
  run.Set("tlak2", Real(7));
  run.Pass();
  const TRecords r = run.Records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(Row(r[0]), "Tlak tlak2|2|7");
  EXPECT_EQ(Row(r[1]), "Vse tlak2|2|7");
  EXPECT_EQ(Row(r[2]), "Prvek 2|0|5");
  run.Host.Stop();
}

// An alarm's rise with notify writes "Vznik, <text>" with the stamp's
// value into the journal it names.
TEST_F(JournalRun, AnAlarmNotifiesItsJournal) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  const std::string alarm =
      "  alarm al;\n    owner = main; position = 0, 40, 350, 125; journal = jr;\n"
      "    item text = 'Tlak'; condition = b; expression = x; rise_action = notify; end_item;\n  end_alarm;\n";
  ASSERT_TRUE(run.Start(App(kVars, Journal("") + alarm))) << run.Host.Error;
  qk_vinst::CInstrument* al = vi_basic_test::FindInstrument(qk_main::PBackground, "al");
  ASSERT_NE(al, nullptr);
  run.Set("b", Bool(true));
  al->PrepareActivate(qk_vinst::rsByTimer);
  al->Activate(qk_vinst::rsByTimer);
  const TRecords r = run.Records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(Row(r[0]), "Vznik, Tlak||10");
  run.Host.Stop();
}

// The log lines of the messages list while a hook is installed.
std::vector<std::string>* gLog = nullptr;
void Collect(char list, const char* text) {
  if (gLog != nullptr && list == qk_log::kHookInformative) gLog->push_back(w32::Cp1250ToUtf8(text));
}

// A journal placed 200 pixels high is a strip 28 high; its picture with
// the name of the file the engine writes, and without an engine its icon
// alone; the ignored icon entry is logged.
TEST_F(JournalRun, TheStripWithAndWithoutAnEngine) {
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  ASSERT_TRUE(vi_store_test::StartStoreHost(run.Host)) << run.Host.Error;
  std::vector<std::string> log;
  gLog = &log;
  const qk_log::TOutputHook previous = qk_log::SetOutputHook(Collect);
  const std::string app =
      "var\n  x : real;\nend_var;\ninstrument\n  panel main; owner = background; position = 0, 0, 320, 48; colors; "
      "color = white; end_colors; end_panel;\n  journal jr;\n    owner = main; position = 10, 10, 300, 200; "
      "icon = 'j.ico';\n    file name = '" + (Folder() / "jr").string() + "'; type = permanent; end_file;\n"
      "  end_journal;\nend_instrument;\n";
  ASSERT_TRUE(vi_basic_test::RunText(run.Host, "pasek", app)) << run.Host.Error;
  vi_basic_test::PumpUntil([&] {
    return std::any_of(log.begin(), log.end(), [](const std::string& l) {
      return l.find("journal jr : Parameter ignorován (icon = j.ico)") != std::string::npos;
    });
  }, 5000);
  qk_log::SetOutputHook(previous);
  gLog = nullptr;
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
    return l.find("journal jr : Parameter ignorován (icon = j.ico)") != std::string::npos;
  }));
  CJournal* j = run.Journal();
  ASSERT_NE(j, nullptr);
  EXPECT_EQ(j->Rect.h, 28);
  EXPECT_EQ(j->Rect.w, 300);
  std::vector<qk_def::TValue> args = {Str("Zapis"), Real(1), Real(2), Real(0), Real(0), Bool(false)};
  qk_def::TValue result{};
  char err[80] = "";
  ASSERT_TRUE(j->Invoke(vi_jrnl::prNotify, args.data(), result, sizeof err - 1, err));
  for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
  EXPECT_STREQ(j->Engine->CurrentFileName, "jr.DBF");
  qk_vinst::CInstrument* main = run.Host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  ExpectGolden("journal_strip", vtest::WindowImage(main), 48, 0.02);
  // Without an engine (as before a reading ends) the strip shows the
  // journal's icon.
  j->Engine->Done();
  void* engine = j->Engine;
  rtbase::StorageFree(engine);
  j->Engine = nullptr;
  j->InvalidateView();
  ExpectGolden("journal_strip_no_engine", vtest::WindowImage(main), 48, 0.02);
  run.Host.Stop();
}

// Notify's records in the tables of the SQLite driver, through a data
// source file of the test.
TEST_F(JournalRun, NotifyIntoTheSqliteDriver) {
  const fs::path folder = Folder() / "odbc";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path dsn = folder / "denik.dsn";
  std::ofstream(dsn) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << (folder / "denik.db").string() << "\n";
  CSetClock clock(2026, 3, 15, 10, 0, 0);
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, Journal("    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;\n"))))
      << run.Host.Error;
  CJournal* j = run.Journal();
  ASSERT_NE(j, nullptr);
  ASSERT_NE(j->Engine, nullptr);
  for (const char* text : {"Prvni", "Druhy"}) {
    std::vector<qk_def::TValue> args = {Str(text), Real(1), Real(2), Real(0), Real(0), Bool(false)};
    qk_def::TValue result{};
    char err[80] = "";
    ASSERT_TRUE(j->Invoke(vi_jrnl::prNotify, args.data(), result, sizeof err - 1, err));
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
  }
  vlist::CBList tables;
  j->Engine->CreateFileList(tables);
  ASSERT_NE(tables.first, nullptr);
  const auto* t = static_cast<qk_odbc::CFileListElem*>(tables.first);
  ASSERT_TRUE(j->Engine->PrepareForRead(qk::DWORD(std::strlen(t->Path)), t->Path)) << t->Path;
  qk::DWORD count = 0;
  ASSERT_TRUE(j->Engine->ReadRecordsCount(count));
  EXPECT_EQ(count, 2u);
  ASSERT_TRUE(j->Engine->ReadLastRecord());
  char text[80] = {}, newValue[32] = {};
  j->Engine->GetItemValueString(3, "TEXT", sizeof text - 1, text);
  j->Engine->GetItemValueString(8, "NEW_VALUE", sizeof newValue - 1, newValue);
  EXPECT_STREQ(text, "Druhy");
  EXPECT_STREQ(newValue, "2");
  j->Engine->FinishRead();
  tables.DisposeList();
  run.Host.Stop();
  EXPECT_FALSE(run.Host.StoppedAfterError());
}

}  // namespace
}  // namespace journal_host_tests
