// The archive sections compiled by the real compiler into archiving
// instruments of a test library (tests/plugin) in the test host: what the
// readers store, their messages, and how the sections are described.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../engine_fixture.h"
#include "frame_host.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_odbc/descriptor.h"
#include "qk_vinst/description.h"
#include "qkt_archive/probe.h"
#include "section_compiler.h"
#include "odbclink/connection.h"
#include "testkit/time_scale.h"
#include "qk_odbc/odbc_engine.h"

namespace {

using qk_odbc::CFileDescriptor;

// Every block rule DescribeSelf gives: its text and flags.
class CRules : public qk_vinst::IRuleReceiver {
 public:
  std::vector<std::pair<std::string, std::uint64_t>> Rules;
  std::vector<std::string> Lists;  // the editor limits and choices of each rule
  // The arguments named high and listHigh are last indexes, not lengths, so a text has at most
  // high + 1 characters and strnlen stops there even when no terminator follows. With high = 3,
  // "file" is copied whole.
  void Rule(qk_desc::TSyntaxToken, qk::DWORD, qk::DWORD high, const char* text, qk::DWORD, const char*,
            std::uint64_t flags, qk_desc::TExclusiveAttributes, qk::DWORD listHigh, const char* list,
            view::CView*) override {
    Rules.emplace_back(std::string(text, ::strnlen(text, high + 1)), flags);
    // A rule without a list still adds an empty string, so Rules and Lists stay the same length
    // and one index fits both; the start_at test depends on that.
    Lists.emplace_back(list ? std::string(list, ::strnlen(list, listHigh + 1)) : std::string());
  }
};

// One test host serves the whole suite, as it is started once and the library is added to it once.
// The tests share no compiled text: each makes its own CSectionCompiler.
class Sections : public ::testing::Test {
 protected:
  static vi_basic_test::CTestHost* Host;
  static void SetUpTestSuite() {
    Host = new vi_basic_test::CTestHost;
    // ASSERT_TRUE returns from this function on failure, so the library is not added to a host
    // that did not start.
    ASSERT_TRUE(Host->Start()) << Host->Error;
    std::string error;
    ASSERT_TRUE(vi_frame_test::AddLibraries(*Host, {"qkt_archive.so"}, error)) << error;
  }
  static void TearDownTestSuite() {
    delete Host;
    Host = nullptr;
  }
  // The application of one archiving instrument a with the body given.
  static std::string App(const std::string& body, const char* cls = "archive_probe") {
    // The closing keyword is built from cls, so passing "trend_probe" changes both ends of the
    // block together: "trend_probe a;" is closed by "end_trend_probe;".
    return std::string("instrument\n  ") + cls + " a;\n" + body + "\n  end_" + cls + ";\nend_instrument;\n";
  }
  // Gives null when no instrument a came out of the compilation, so callers assert on it first.
  // The pointer leads into the instrument taken from c, and the tests keep c in scope while they
  // use it. The static_cast checks nothing at run time: a has to be a CArchiveProbe object
  // whichever class keyword App was given.
  CFileDescriptor* Compiled(vi_basic_test::CSectionCompiler& c) {
    qk_vinst::CInstrument* i = c.Instrument("a");
    return i ? &static_cast<qkt_archive::CArchiveProbe*>(i)->Descriptor : nullptr;
  }
};

vi_basic_test::CTestHost* Sections::Host = nullptr;

TEST_F(Sections, ValuesAsRead) {
  vi_basic_test::CSectionCompiler c;
  // The start_at list is read as minute, hour, day, month. The values 5, 3, 0, 0 differ where they
  // can, so a swap of minute and hour would show.
  ASSERT_TRUE(c.Compile(App("    file name = 'ARC'; type = absolute; length = day; start_at = 5, 3, 0, 0;"
                            " history = 3; access = 2; name_type = long_name; cache = 10; end_file;\n"
                            "    date_item name = 'DATUM'; disable; end_date_item;\n"
                            "    odbc enable; enable = false; user_name = 'jan'; password = 'tajne';"
                            " file_extension = 'TXT'; end_odbc;")))
      << c.FirstMessage();
  CFileDescriptor* d = Compiled(c);
  ASSERT_NE(nullptr, d);
  EXPECT_STREQ("ARC", d->FileName);
  EXPECT_EQ(qk_odbc::ftAbsolute, d->FileType);
  EXPECT_EQ(qk_odbc::flDay, d->FileLength);
  EXPECT_EQ(5, d->StartMinute);
  EXPECT_EQ(3, d->StartHour);
  EXPECT_EQ(1, d->StartDay);  // day and month below 1 become 1
  EXPECT_EQ(1, d->StartMonth);
  EXPECT_EQ(3u, d->History);
  EXPECT_EQ(2u, d->Access);
  EXPECT_EQ(qk_odbc::ntLongName, d->NameType);
  EXPECT_EQ(10u, d->Cache);
  EXPECT_STREQ("DATUM", d->DateItem.Name);
  EXPECT_EQ(1, d->DateItem.Disable);
  // enable = false after a bare enable leaves the ODBC engine.
  EXPECT_EQ(0, d->Enable);
  EXPECT_EQ(qk_odbc::kEngineODBC, d->EngineKind);
  EXPECT_STREQ("tajne", d->Password);
  EXPECT_STREQ("TXT", d->FileExtension);
}

TEST_F(Sections, Messages) {
  struct Case { const char* what; std::string app; const char* message; };
  // The trend case pairs with ValuesAsRead, where the same cache keyword inside a file section is
  // accepted for archive_probe: the class of the instrument decides which words the section knows.
  const Case cases[] = {
      {"a second mask expression", App("    file mask_expression = 1; mask_expression = 2; end_file;"),
       "Výraz redefinován"},
      {"a second item expression", App("    time_item expression = 1; expression = 2; end_time_item;"),
       "Výraz redefinován"},
      {"the time item's end in the date item", App("    date_item name = 'D'; end_time_item;"),
       "Neznámý identifikátor"},
      {"a number for an entry", App("    file 5; end_file;"), "Očekáván identifikátor"},
      {"a data source file that is not there", App("    odbc dsn = 'nowhere.dsn'; end_odbc;"), "Soubor nenalezen"},
      {"the cache of a trend", App("    file cache = 3; end_file;", "trend_probe"), "Neznámý identifikátor"},
      {"a keyword no archive knows", App("    colour_of_file = 3;"), "Neznámý identifikátor"},
  };
  for (const Case& k : cases) {
    // A fresh compiler for each case keeps the message of one case from being taken for the first
    // message of the next.
    vi_basic_test::CSectionCompiler c;
    EXPECT_FALSE(c.Compile(k.app)) << k.what;
    // Just the first message counts, as one error may bring on others. The Czech texts are
    // compared with what the compiler gives character by character, so the encoding of this source
    // has to match it.
    EXPECT_EQ(k.message, c.FirstMessage()) << k.what;
  }
}

TEST_F(Sections, TrendModeAndObsoleteKeywords) {
  // permanent is no word of a trend's file type; the obsolete keyword
  // takes the full list.
  vi_basic_test::CSectionCompiler refused;
  EXPECT_FALSE(refused.Compile(App("    file type = permanent; end_file;", "trend_probe")));
  EXPECT_FALSE(refused.FirstMessage().empty());
  vi_basic_test::CSectionCompiler c;
  // The cache keyword is accepted here for a trend because it stands outside a file section;
  // inside one it is refused, as the Messages test shows. LOG is written without quotes and is
  // stored as the name all the same.
  ASSERT_TRUE(c.Compile(App("    file_type = permanent; file_name = LOG; old_file_name; file_start = 1, 2, 0, 0;"
                            " file_history = 4; cache = 2;",
                            "trend_probe")))
      << c.FirstMessage();
  CFileDescriptor* d = Compiled(c);
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(qk_odbc::ftPermanent, d->FileType);
  EXPECT_STREQ("LOG", d->FileName);
  EXPECT_EQ(qk_odbc::ntOldCode, d->NameType);
  EXPECT_EQ(1, d->StartDay);
  EXPECT_EQ(4u, d->History);
  EXPECT_EQ(2u, d->Cache);
}

TEST_F(Sections, DefinedOnlyWhenNotTheDefaults) {
  vi_basic_test::CSectionCompiler c;
  // The file section is written out in full, yet with values that count as defaults, so it has to
  // be described like one that was never given. Only the time item's name departs from them.
  ASSERT_TRUE(c.Compile(App("    file name = ''; type = relative; length = hour; start_at = 0, 0, 1, 1; history = 10;"
                            " name_type = new_code; cache = 1; end_file;\n    time_item name = 'CAS'; end_time_item;")))
      << c.FirstMessage();
  qk_vinst::CInstrument* i = c.Instrument("a");
  ASSERT_NE(nullptr, i);
  CRules rules;
  qk_vinst::CInspectorEnumerator e;
  // The enumerator passes each rule on to the receiver given here, so Init has to come before the
  // description starts.
  e.Init(&rules);
  static_cast<qkt_archive::CArchiveProbe*>(i)->Descriptor.DescribeSelf(i, &e);
  using R = std::pair<std::string, std::uint64_t>;
  // Comparing whole vectors fixes the order of the four sections too, and a surplus rule fails the
  // test. Flag 2 marks a section as defined; the other three have 0.
  EXPECT_EQ((std::vector<R>{{"file", 0}, {"odbc", 0}, {"date_item", 0}, {"time_item", 2}}), rules.Rules);
}

TEST_F(Sections, StartAtDescribedItemByItem) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    file start_at = 30, 6, 31, 2; end_file;"))) << c.FirstMessage();
  qk_vinst::CInstrument* i = c.Instrument("a");
  ASSERT_NE(nullptr, i);
  CRules rules;
  qk_vinst::CInspectorEnumerator e;
  e.Init(&rules);
  // Describes the inside of the file section, where DescribeSelf in the test above gave one rule
  // for the section as a whole.
  static_cast<qkt_archive::CArchiveProbe*>(i)->Descriptor.DescribeFileSection(i, &e);
  std::size_t at = 0;
  while (at < rules.Rules.size() && rules.Rules[at].first != "start_at") ++at;
  // If start_at is missing, the search ends with at equal to the size and this assertion stops the
  // test. Otherwise at + 8 is the highest index read below: the name at +0, the equals sign at +1,
  // values at +2, +4, +6 and +8, commas between them.
  ASSERT_LT(at + 8, rules.Rules.size());
  EXPECT_EQ(2u, rules.Rules[at].second);  // defined
  EXPECT_EQ(" = ", rules.Rules[at + 1].first);
  const char* values[] = {"30", "6", "31", "2"};
  const char* limits[] = {"min{0};max{59}", "min{0};max{23}", "min{1};max{31}", "min{1};max{12}"};
  for (int k = 0; k < 4; ++k) {
    const std::size_t v = at + 2 + 2 * k;
    EXPECT_EQ(values[k], rules.Rules[v].first);
    EXPECT_EQ(limits[k], rules.Lists[v]);
    // The fourth value has the lowest bit set on top of 0x800000, the first three do not. No comma
    // is looked for after it, since that index would lie past the range asserted above.
    EXPECT_EQ(k == 3 ? 0x800001u : 0x800000u, rules.Rules[v].second);
    if (k < 3) {
      EXPECT_EQ(",", rules.Rules[v + 1].first);
    }
  }
}

}  // namespace

namespace {

// A running application whose archiving instrument archives two items
// every simulated minute for two days into hourly new-code files with
// history 3 and cache 10, under the test's clock and time zone.
TEST(ArchiveRun, TwoDaysOfHourlyFilesInARunningApplication) {
  ::setenv("TZ", "Europe/Prague", 1);
  ::tzset();
  vi_basic_test::CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  std::string error;
  ASSERT_TRUE(vi_frame_test::AddLibraries(host, {"qkt_archive.so"}, error)) << error;
  qk_odbc_test::CTestClock clock;
  // The clock is set before the application starts, so its start-up already sees the time of the
  // first record.
  clock.At(2005, 3, 14, 0, 0, 0);
  ASSERT_TRUE(vi_basic_test::RunText(host, "archive",
                                     "instrument\n"
                                     "  panel main; owner = background; position = 0, 0, 20, 20; end_panel;\n"
                                     "  archive_probe arch;\n"
                                     "    file name = 'TST'; history = 3; cache = 10; end_file;\n"
                                     "    odbc file_extension = 'DBF'; end_odbc;\n"
                                     "  end_archive_probe;\n"
                                     "end_instrument;\n"))
      << host.Error;
  // The probe is no view: the module's administrator knows it.
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);
  ASSERT_NE(nullptr, main->PCompiler);
  qk_vinst::CInstrument* instrument = main->PCompiler->Administrator.GetInstrumentByName(4, "arch");
  ASSERT_NE(nullptr, instrument);
  // The 12 is the index of the last character of the 13-character name. Matching the class handle
  // first is what justifies the unchecked static_cast below.
  ASSERT_EQ(qk_main::PInstrumentManager->GetClassHandle(12, "archive_probe"), qk::DWORD(instrument->ClassHandle));
  auto* probe = static_cast<qkt_archive::CArchiveProbe*>(instrument);
  ASSERT_NE(nullptr, probe->Engine) << probe->Error;
  for (int minute = 0; minute < 2 * 24 * 60; ++minute) {
    // The run has 2880 minutes. Minute 1500, for example, gives day 14 + 1 = 15, hour 25 % 24 = 1
    // and minute 0.
    clock.At(2005, 3, 14 + minute / 1440, minute / 60 % 24, minute % 60, 0);
    ASSERT_TRUE(probe->Record(minute * 0.125, minute % 3 == 0)) << probe->Error;
  }
  // With a cache of 10, records may still be held in memory after the last step, so this call has
  // to come before the files are compared.
  probe->Engine->WriteRecord(true);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(host.RunDir))
    if (e.path().extension() == ".DBF") files.push_back(e.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before they are compared with
  // a fixed list.
  std::sort(files.begin(), files.end());
  // Of the 48 hourly files the run goes through, history 3 leaves the last three, for 21, 22 and
  // 23 o'clock on the second day.
  ASSERT_EQ((std::vector<std::string>{"TSTAB0$E.DBF", "TSTAB01$.DBF", "TSTAB02K.DBF"}), files);
  // The same bytes as the engine writes on its own (the goldens of the
  // engine's tests).
  for (const std::string& f : files)
    EXPECT_EQ(qk_odbc_test::FileBytes(std::string(QK_TEST_DATA_DIR) + "/archive/" + f),
              qk_odbc_test::FileBytes(host.RunDir / f))
        << f;
  vlist::CBList list;
  probe->Engine->CreateFileList(list);
  std::vector<std::string> texts;
  vlist::CBListElem* e;
  // The texts are copied into strings because the list elements are disposed of right after the
  // loop.
  for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e)) texts.push_back(static_cast<qk_odbc::CFileListElem*>(e)->Text);
  list.DisposeList();
  EXPECT_EQ((std::vector<std::string>{"Data od  15.03.2005 21:00:00", "Data od  15.03.2005 22:00:00",
                                      "Data od  15.03.2005 23:00:00"}),
            texts);
}

// The same probe writing an ODBC archive into a SQLite file data source
// every simulated minute: hourly tables with history 3, the old ones
// dropped and a table of another application matching the mask kept, the
// table list, and a table read back in time order.
TEST(ArchiveRun, HourlyTablesOfAnOdbcArchiveInARunningApplication) {
  vi_basic_test::CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  std::string error;
  ASSERT_TRUE(vi_frame_test::AddLibraries(host, {"qkt_archive.so"}, error)) << error;
  const std::filesystem::path db = host.RunDir / "archive.db", dsn = host.RunDir / "archive.dsn";
  // A database left in the folder by an earlier run would already hold the table created below,
  // and CREATE TABLE would fail. Removing a file that does not exist is no error.
  std::filesystem::remove(db);
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the application reads it.
    std::ofstream(dsn) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << db.string() << "\n";
    odbclink::CConnection c;
    ASSERT_TRUE(c.OpenStringConnection(("DRIVER=SQLite3;Database=" + db.string() + ";").c_str()));
    ASSERT_TRUE(c.DirectExecuteSQL("CREATE TABLE \"TST$$$$1\" (X INTEGER)"));
    c.CloseConnection();
  }
  qk_odbc_test::CTestClock clock;
  clock.At(2005, 3, 14, 0, 0, 0);
  ASSERT_TRUE(vi_basic_test::RunText(host, "archive_odbc",
                                     "instrument\n"
                                     "  panel main; owner = background; position = 0, 0, 20, 20; end_panel;\n"
                                     "  archive_probe arch;\n"
                                     "    file name = 'TST'; history = 3; end_file;\n"
                                     "    odbc enable; dsn = '" + dsn.string() + "'; end_odbc;\n"
                                     "  end_archive_probe;\n"
                                     "end_instrument;\n"))
      << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(nullptr, main);
  // A static_cast of a null pointer stays null, so the check for a missing instrument can follow
  // the cast.
  auto* probe = static_cast<qkt_archive::CArchiveProbe*>(main->PCompiler->Administrator.GetInstrumentByName(4, "arch"));
  ASSERT_NE(nullptr, probe);
  ASSERT_NE(nullptr, probe->Engine) << probe->Error;
  ASSERT_EQ(qk_odbc::kEngineODBC, probe->Descriptor.EngineKind);
  ASSERT_EQ(0, probe->Error[0]) << probe->Error;
  for (int minute = 0; minute < 5 * 60; ++minute) {
    clock.At(2005, 3, 14, minute / 60, minute % 60, 0);
    ASSERT_TRUE(probe->Record(minute * 0.125, minute % 3 == 0)) << probe->Error;
  }
  char name[300] = {};
  std::vector<std::string> want = {"TST$$$$1"};
  // Five hours are recorded, 0 to 4, and history 3 keeps 2, 3 and 4. The engine makes the expected
  // names itself, so the test does not depend on how they are coded.
  for (int h = 2; h < 5; ++h) {
    probe->Engine->CreateFileName(2005, 3, 14, qk::DWORD(h), 0, sizeof name - 1, name);
    want.push_back(name);
  }
  // The records go in behind the steps: the list is empty while they
  // still wait, and answered when asked again once they are in.
  std::vector<std::string> tables;
  testkit::WaitUntil([&] {
    vlist::CBList list;
    probe->Engine->CreateFileList(list);
    // Each attempt starts from an empty vector, otherwise names from an earlier try would pile up.
    // If the wait runs out, the vector stays empty and the comparison below reports it.
    tables.clear();
    vlist::CBListElem* e;
    for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e))
      tables.push_back(static_cast<qk_odbc::CFileListElem*>(e)->Path);
    list.DisposeList();
    return !tables.empty();
  }, 60000);
  EXPECT_EQ(want, tables);
  // Index 2 is the table of hour 3, as the foreign table comes first and hour 2 second. Its 60
  // records run from 03:00 to 03:59.
  ASSERT_TRUE(probe->Engine->PrepareForRead(qk::DWORD(want[2].size() - 1), want[2].c_str()));
  qk::DWORD count = 0;
  ASSERT_TRUE(probe->Engine->ReadRecordsCount(count));
  EXPECT_EQ(60u, count);
  ASSERT_TRUE(probe->Engine->ReadLastRecord());
  qk_def::TValue v{};
  probe->Engine->GetTimeValue(v);
  char t[32] = {};
  qk_def::GetValueString(v, sizeof t - 1, t);
  // The value is released only after its text has been copied into t.
  qk_def::DoneValue(&v);
  EXPECT_STREQ("03:59:00", t);
  char level[32] = {};
  probe->Engine->GetItemValueString(4, "LEVEL", sizeof level - 1, level);
  // Minute 239 is 3 * 60 + 59, and 239 * 0.125 = 29.875, so the last record read is also the
  // latest one written in that hour.
  EXPECT_STREQ("29.875", level);  // minute 239 of the run
  probe->Engine->FinishRead();
}

}  // namespace
