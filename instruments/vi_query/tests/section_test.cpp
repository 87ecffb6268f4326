// The sql instrument's section as the compiler reads it (edit mode, on a
// host whose instrument manager holds vi_query): its keywords and blocks
// and every message, the event procedures resolved strictly, the
// description the inspector shows, and the section written back as read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_host.h"
#include "qk/cp1250.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_net/value.h"
#include "qk_vinst/methods.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "utilkit/dstring.h"
#include "vi_odbc/command.h"
#include "vi_query/sql_instrument.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using vi_query::CSQLInstrument;

// Compiles short application texts holding one sql section named q and checks the instrument that
// comes out: its fields, messages, inspector rows, procedure ids and sheet colours. One host
// serves the whole suite: it is started with vi_query.so before the first test, and a data source
// file is written into its run directory. App puts that file's path into the texts, so the suite's
// setup has to precede any use of it. Compiled instruments are reached through a compiler local to
// each test and are used only while it is in scope. Two small enumerators turn the instrument's
// descriptions into plain strings for comparison.
class SqlSection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The pointer is set before the start is asserted, so a host that fails to start is still
    // deleted by TearDownTestSuite.
    gHost = new vi_basic_test::CTestHost;
    ASSERT_TRUE(vi_frame_test::StartInUtc(*gHost, {"vi_query.so"})) << gHost->Error;
    gDsn = (gHost->RunDir / "section.dsn").string();
    // The stream is a temporary: the file is flushed and closed at the end of this statement,
    // before any test compiles a section that names it.
    std::ofstream(gDsn) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << (gHost->RunDir / "section.db").string() << "\n";
  }
  static void TearDownTestSuite() {
    delete gHost;
    gHost = nullptr;
  }
  // The body lands after the dsn line and inside the section, so it must end its own statements
  // with semicolons. An empty body leaves a section with nothing but the data source.
  static std::string App(const std::string& body) {
    return "instrument\n  sql q;\n    dsn = '" + gDsn + "';\n" + body + "\n  end_sql;\nend_instrument;\n";
  }
  static inline vi_basic_test::CTestHost* gHost = nullptr;
  static inline std::string gDsn;
};

// The text comes as a pointer and a length, so the length sets its end. A null pointer must be
// caught, since a std::string cannot be built from one.
std::string SqlText(const vi_odbc::CCommand* c) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  utilkit::DStrGet(c->SQLText, chars, length);
  return chars != nullptr ? std::string(chars, length) : "";
}

TEST_F(SqlSection, KeywordsBlocksAndEvents) {
  vi_basic_test::CSectionCompiler c;
  // In the C++ literal `\\?` puts `\?` into the compiled text, and each such mark counts as a
  // parameter. So 'one' has 1 and 'rs' has 2, although its second mark stands between doubled
  // quotes.
  const std::string body =
      "    user_name = 'operator'; password = 'tajne';\n"
      "    look = tree_view, column_view;\n"
      "    options = show_query, row_select;\n"
      "    cell_effect = sunken;\n"
      "    settings_file = 'look';\n"
      "    command 'one' = 'DELETE FROM t WHERE id = \\?'; 'two' = 'SELECT ' + '1'; end_command;\n"
      "    recordset 'rs' = 'SELECT * FROM t WHERE a = \\? AND b = ''\\?'''; end_recordset;\n"
      "    colors text = 1, 2, 3; line = 4, 5, 6; end_colors;\n"
      "    procedure OnError(ErrorCode : longcard; ErrorMessage : string); begin end_procedure;\n"
      "    procedure OnRowSelect(Name : string; Row : string); begin end_procedure;\n"
      "    procedure OnRowSelectOther(Name : string; Row : real); begin end_procedure;\n";
  ASSERT_TRUE(c.Compile(App(body))) << c.FirstMessage();
  // The cast is unchecked: it holds because q is declared as an sql section in App.
  auto* q = static_cast<CSQLInstrument*>(c.Instrument("q"));
  ASSERT_NE(q, nullptr);
  EXPECT_STREQ(q->UserName, "operator");
  EXPECT_STREQ(q->Password, "tajne");
  // The words of the list combine into one value: tree_view with column_view gives 5, binary 101.
  EXPECT_EQ(q->Look, 5u);
  // The word show_query sets the flag the code calls opShowView.
  EXPECT_EQ(q->QueryOptions, vi_query::opShowView | vi_query::opRowSelect);
  EXPECT_EQ(q->CellEffect, 4);
  // The section says 'look'; a name without an extension gets .ini.
  EXPECT_STREQ(q->SettingsFile, "look.ini");
  ASSERT_EQ(q->Commands.count, 2u);
  // The list hands out pointers to its base element, so each entry is cast to CCommand. The count
  // of 2 asserted above is what makes following one->next to the second entry valid.
  auto* one = static_cast<vi_odbc::CCommand*>(q->Commands.first);
  EXPECT_STREQ(one->Name, "one");
  EXPECT_EQ(one->Parameters.count, 1u);
  EXPECT_EQ(SqlText(static_cast<vi_odbc::CCommand*>(one->next)), "SELECT 1") << "evaluated once";
  ASSERT_EQ(q->RecordsetDefinitions.count, 1u);
  EXPECT_EQ(static_cast<vi_odbc::CCommand*>(q->RecordsetDefinitions.first)->Parameters.count, 2u);
  // The first number goes into the lowest byte: 1, 2, 3 becomes 0x030201. The keyword line fills
  // InkColor.
  EXPECT_EQ(q->Colors.TextColor, 0x030201u);
  EXPECT_EQ(q->Colors.InkColor, 0x060504u);
  // OnError fits; an OnRowSelect with a string row is not the event.
  EXPECT_NE(q->EventIds[vi_query::evError], vi_query::kNoEvent);
  // The misfit is no error: the section compiled and the id just stays kNoEvent. OnRowSelectOther
  // has a real row but another name, so it does not fill the event either.
  EXPECT_EQ(q->EventIds[vi_query::evRowSelect], vi_query::kNoEvent);
  EXPECT_EQ(q->EventIds[vi_query::evOpenDatabase], vi_query::kNoEvent);
  ASSERT_NE(q->Sheet, nullptr) << "the section ends by making the sheet";
  // The two file names as written, and nothing for a third index.
  char info[260] = {};
  // 259 is the highest index of the 260-byte buffer, not its size. Index 0 asks for the data
  // source file and index 1 for the settings file.
  EXPECT_TRUE(q->GetInstrumentInfo(0, 0, 259, reinterpret_cast<qk::BYTE&>(info[0])));
  EXPECT_EQ(info, gDsn);
  EXPECT_TRUE(q->GetInstrumentInfo(0, 1, 259, reinterpret_cast<qk::BYTE&>(info[0])));
  EXPECT_STREQ(info, "look.ini");
  EXPECT_FALSE(q->GetInstrumentInfo(0, 2, 259, reinterpret_cast<qk::BYTE&>(info[0])));
  // The defaults, which a second reading of the section starts from, drop
  // all of it.
  q->Debug = 1;
  // Debug was set by hand because the section text does not touch it; without that, the 0 expected
  // below could be a value that was never reset.
  q->SetDefaults();
  EXPECT_EQ(q->Rect.x, 0);
  EXPECT_EQ(q->Rect.y, 0);
  EXPECT_EQ(q->Rect.w, 150);
  EXPECT_EQ(q->Rect.h, 100);
  EXPECT_STREQ(q->DataSourceFile, "");
  EXPECT_STREQ(q->UserName, "");
  EXPECT_STREQ(q->Password, "");
  EXPECT_STREQ(q->SettingsFile, "");
  EXPECT_EQ(q->Look, 0u);
  // The default effect is 1, not 0, so clearing the fields to zero would not give the defaults.
  EXPECT_EQ(q->CellEffect, 1);
  EXPECT_EQ(q->QueryOptions, 0u);
  EXPECT_EQ(q->Commands.count, 0u);
  EXPECT_EQ(q->RecordsetDefinitions.count, 0u);
  EXPECT_EQ(q->Debug, 0);
  // OnError was resolved above, so this shows that a found event is forgotten too.
  EXPECT_EQ(q->EventIds[vi_query::evError], vi_query::kNoEvent);
}

TEST_F(SqlSection, Messages) {
  // Each body has one mistake, and Message is the first message it must give. Commands and
  // recordsets share one set of names: 'a' in both blocks is refused just like 'a' twice in one
  // block.
  const struct {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"    look = ;", "Očekáván identifikátor"},
      {"    look = tree_view, wide;", "Neznámý identifikátor"},
      {"    options = show_table show_view;", "Očekávána , ;"},
      {"    cell_effect = bold;", "Neznámý identifikátor"},
      {"    colors frame = 1, 2, 3; end_colors;", "Neznámé klíčové slovo"},
      {"    command 'a' = 'x'; end_command; recordset 'a' = 'y'; end_recordset;", "Jméno příkazu již existuje"},
      {"    command 'a' = 'x'; 'a' = 'y'; end_command;", "Jméno příkazu již existuje"},
      {"    command 12 = 'x'; end_command;", "Očekáván identifikátor nebo řetězec"},
      {"    command 'a' = 'x'; done; end_command;", "Neznámý identifikátor"},
      {"    width = 3;", "Neznámý identifikátor"},
  };
  for (const auto& k : cases) {
    // Each case gets a new compiler, so FirstMessage cannot return a message left by the case
    // before.
    vi_basic_test::CSectionCompiler c;
    // A refusal may show as a false result or as a listed error; only a true result with an empty
    // error list fails the check.
    EXPECT_FALSE(c.Compile(App(k.Body)) && c.Errors.empty()) << k.Body;
    EXPECT_EQ(c.FirstMessage(), k.Message) << k.Body;
  }
  vi_basic_test::CSectionCompiler c;
  // App always names the data source that exists, so this text is built by hand with a file that
  // the suite does not create.
  EXPECT_FALSE(c.Compile("instrument\n  sql q;\n    dsn = '" + (gHost->RunDir / "none.dsn").string() +
                         "';\n  end_sql;\nend_instrument;\n") &&
               c.Errors.empty());
  EXPECT_EQ(c.FirstMessage(), "Soubor nenalezen");
}

TEST_F(SqlSection, WrittenBackAsRead) {
  const std::string body =
      "    look = tree_view, number_view;\n"
      "    options = show_table, cell_select;\n"
      "    cell_effect = raised;\n"
      "    command 'one' = 'DELETE FROM t WHERE id = \\?'; end_command;\n"
      "    recordset 'rs' = 'SELECT * ' + 'FROM t'; end_recordset;\n"
      "    colors background = 200, 201, 202; end_colors;\n";
  // (Without the data source, which the writer gives by its file name
  // for the application's folder, which a text compiled here has not.)
  const std::string app = "instrument\n  sql q;\n" + body + "  end_sql;\nend_instrument;\n";
  // The list names the three blocks that the body contains; a block added to the body belongs in
  // it too.
  vi_basic_test::ExpectWrittenBackWithTheSameValues(app, {"command", "recordset", "colors"});
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
  // For the command and the recordset only the name and the equals sign are looked for, so the
  // form in which the SQL is written, such as 'SELECT * ' + 'FROM t', is left open by this check.
  for (const char* line : {"look = tree_view, number_view;", "cell_effect = raised;", "'one' = ", "'rs' = "})
    EXPECT_NE(trip.First.find(line), std::string::npos) << line << "\n" << trip.First;
}

}  // namespace

namespace {

// The rows the inspector receives: token, rule or flags, text, hint and
// attributes, one line each.
class CInspectorRows : public qk_desc::CPropertiesEnumerator {
 public:
  bool Undefined() override { return true; }
  // Rows are appended in the order they arrive. The exclusive attributes and the view are not
  // recorded, so a change in them does not show in the golden file.
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD flags, qk::DWORD textHigh, const char* text, qk::DWORD hintHigh,
            const char* hint, std::uint64_t attributes, qk_desc::TExclusiveAttributes, qk::DWORD valueHigh,
            const char* value, view::CView*) override {
    // The second argument is the highest index, so h = 4 allows up to 5 characters, fewer if a
    // terminator comes first. Texts arrive in code page 1250 and are kept as UTF-8; null and empty
    // both print as [].
    const auto part = [](const char* t, qk::DWORD h) {
      return t == nullptr ? std::string() : w32::Cp1250ToUtf8(std::string(t, ::strnlen(t, h + 1)));
    };
    // A 64-bit number takes at most 16 hex digits and a terminator, so 32 bytes are enough.
    char attr[32];
    std::snprintf(attr, sizeof attr, "%llx", static_cast<unsigned long long>(attributes));
    Text += std::to_string(token) + " " + std::to_string(flags) + " [" + part(text, textHigh) + "] [" +
            part(hint, hintHigh) + "] " + attr + " [" + part(value, valueHigh) + "]\n";
  }
  std::string Text;
};

TEST_F(SqlSection, TheInspectorsRowsOfAFixture) {
  vi_basic_test::CSectionCompiler c;
  const std::string body =
      "    user_name = 'operator';\n"
      "    look = column_view;\n"
      "    options = show_view;\n"
      "    cell_effect = sunken;\n"
      "    command 'one' = 'DELETE FROM t WHERE id = \\?'; 'two' = 'SELECT 1'; end_command;\n"
      "    colors line = 4, 5, 6; end_colors;\n";
  ASSERT_TRUE(c.Compile(App(body))) << c.FirstMessage();
  auto* q = static_cast<CSQLInstrument*>(c.Instrument("q"));
  ASSERT_NE(q, nullptr);
  CInspectorRows rows;
  // The order of the rules is the order of the golden file. The heading added for each one stays
  // even when the rule describes no row.
  for (qk::DWORD rule : {16u, 18u, 19u, 20u}) {
    rows.Text += "rule " + std::to_string(rule) + "\n";
    q->DescribeProperties(rule, &rows);
  }
  // The data source's folder is the host's own.
  std::string text = rows.Text;
  // The path differs between runs, so it is replaced to keep the golden text stable. The loop ends
  // because the replacement does not contain the path; it needs gDsn not to be empty, as an empty
  // text would be found again and again.
  for (std::size_t at; (at = text.find(gDsn)) != std::string::npos;) text.replace(at, gDsn.size(), "<dsn>");
  const std::string golden = std::string(QK_TEST_DATA_DIR) + "/golden/sql_inspector.txt";
  // Only the exact value 1 rewrites the golden file. The test then returns without comparing, so
  // the new file has to be read by a person.
  if (std::getenv("QK_UPDATE_GOLDEN") != nullptr && std::string(std::getenv("QK_UPDATE_GOLDEN")) == "1") {
    fs::create_directories(fs::path(golden).parent_path());
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(text, vi_basic_test::ReadFile(golden));
}

}  // namespace

namespace {

// The procedure browser's entries: kind, implemented and signature.
class CListedProcedures : public qk_desc::CProcedureEnumerator {
 public:
  // An entry reads like "1 - OnColumnSelect#ssR (Name ColumnName ColumnIndex)": the kind, a dash
  // if nothing implements it, the signature and the parameter names. The set of kinds is reduced
  // to a single one first.
  void EnumeratedSignature2(bool implemented, qk::DWORD kinds, qk::DWORD, const char* signature, qk::DWORD,
                            const char* names, const vdstr::TDStringA*, void*) override {
    Entries.push_back(std::to_string(qk_desc::PEKSetToPEK(kinds)) + (implemented ? " " : " - ") + signature + " (" +
                      (names != nullptr ? names : "") + ")");
  }
  std::vector<std::string> Entries;
};

TEST_F(SqlSection, ProcedureIdsListingAndCallsPastTheTable) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App("    procedure OnError(ErrorCode : longcard; ErrorMessage : string); begin end_procedure;")))
      << c.FirstMessage();
  auto* q = static_cast<CSQLInstrument*>(c.Instrument("q"));
  ASSERT_NE(q, nullptr);
  // Declared is the signature the instrument writes back, which can differ from the one asked for.
  // One name can have several ids: OpenDatabase is 1 with its result after the second # and 57
  // with &l.
  const struct {
    const char* Call;
    qk::DWORD Id;
    const char* Declared;
  } ids[] = {
      {"BrowseDatabase##l", 0, "BrowseDatabase##l"},
      {"OpenDatabase#sssl#l", 1, "OpenDatabase#sssl#l"},
      {"OpenDatabase#sss&l", 57, "OpenDatabase#sss&l"},
      // Lenient: a plain string where the record takes one by reference.
      {"GetStream#ss#l", 7, "GetStream#s&s#l"},
      // A record with a result fits only a call that takes one.
      {"Execute#s", qk_vinst::kNoMethod, ""},
      {"Execute#s&l", 58, "Execute#s&l"},
      // A by-reference mark where the record has none does not fit.
      {"SetDebug#&l", qk_vinst::kNoMethod, ""},
      {"ShowQuery#s", 73, "ShowQuery#s"},
      {"SaveSheetSettings#s&l", 78, "SaveSheetSettings#s&l"},
      {"Nothing#", qk_vinst::kNoMethod, ""},
  };
  for (const auto& k : ids) {
    // Cleared for each call, so a signature from the case before cannot pass as this one's.
    char declared[80] = {};
    EXPECT_EQ(q->GetIdOfName(qk::DWORD(std::strlen(k.Call)), k.Call, false, 79, declared), k.Id) << k.Call;
    EXPECT_STREQ(declared, k.Declared) << k.Call;
  }
  // Ids past the table fail the call with an empty text; an own procedure's
  // id is the base's.
  qk_def::TValue result{};
  // Starts non-empty, so the empty text expected below proves that Invoke cleared it.
  char err[80] = "x";
  // The first 79 is an id, one above the 78 of SaveSheetSettings; the last is the highest index of
  // err.
  EXPECT_FALSE(q->Invoke(79, nullptr, result, 79, err));
  EXPECT_STREQ(err, "");
  CListedProcedures listed;
  q->DescribeProcedures(qk_vinst::dpMethods, &listed);
  ASSERT_GE(listed.Entries.size(), 56u);
  // The instrument's own methods are the last 56 entries, whatever precedes them. The assertion
  // above must come first, as stepping back 56 in a shorter list would leave it. The position
  // follows the id: GetStream is id 7 and own[7].
  const std::vector<std::string> own(listed.Entries.end() - 56, listed.Entries.end());
  EXPECT_EQ(own.front(), "3 BrowseDatabase##l ()");
  EXPECT_EQ(own[7], "3 GetStream#s&s#l (SQLCommand, Data)");
  EXPECT_EQ(own.back(), "3 SetDebug#l (On)");
  CListedProcedures events;
  q->DescribeProcedures(qk_vinst::dpEvents, &events);
  CListedProcedures allEvents;
  // The second flag adds the events that the section does not write; without it only the
  // implemented ones are listed.
  q->DescribeProcedures(qk_vinst::dpEvents | qk_vinst::dpUnimplementedEvents, &allEvents);
  // Counts the entries that carry a signature from kEventRecords. The space before and the " ("
  // after make the whole signature match, so other entries and longer names are not counted.
  const auto ours = [](const std::vector<std::string>& entries) {
    std::size_t n = 0;
    for (const std::string& e : entries)
      for (const auto& r : vi_query::kEventRecords) n += e.find(std::string(" ") + r.Signature + " (") != std::string::npos;
    return n;
  };
  EXPECT_EQ(ours(events.Entries), 1u) << "only the written OnError";
  EXPECT_EQ(ours(allEvents.Entries), 13u);
  bool listedOnError = false;
  // Event parameter names are parted by spaces, while those of methods, as in GetStream, are
  // parted by commas.
  for (const std::string& e : events.Entries) listedOnError |= e == "1 OnError#Cs (ErrorCode ErrorMessage)";
  EXPECT_TRUE(listedOnError);
  bool listedUnwritten = false;
  for (const std::string& e : allEvents.Entries) listedUnwritten |= e == "1 - OnColumnSelect#ssR (Name ColumnName ColumnIndex)";
  EXPECT_TRUE(listedUnwritten);
}

TEST_F(SqlSection, TheSheetsColoursByName) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(App(""))) << c.FirstMessage();
  auto* q = static_cast<CSQLInstrument*>(c.Instrument("q"));
  ASSERT_NE(q, nullptr);
  // Every byte differs between the colours, so a value stored under the wrong name or with its
  // bytes swapped shows.
  const struct {
    const char* Name;
    qk::DWORD Colour;
  } colours[] = {{"text", 0x010203}, {"background", 0x040506}, {"top_shadow", 0x070809}, {"bottom_shadow", 0x0A0B0C},
                 {"line", 0x0D0E0F}};
  for (const auto& k : colours) {
    q->InstrumentSetColor(qk::DWORD(std::strlen(k.Name)), k.Name, false, k.Colour);
    EXPECT_EQ(q->InstrumentGetColor(qk::DWORD(std::strlen(k.Name)), k.Name, false), k.Colour) << k.Name;
    // A blink colour changes nothing and has none.
    q->InstrumentSetColor(qk::DWORD(std::strlen(k.Name)), k.Name, true, 0xFFFFFF);
    EXPECT_EQ(q->InstrumentGetColor(qk::DWORD(std::strlen(k.Name)), k.Name, false), k.Colour) << k.Name;
    // 0xFFFFFFFF is the answer for no colour, which a blink colour gives even after it was set.
    EXPECT_EQ(q->InstrumentGetColor(qk::DWORD(std::strlen(k.Name)), k.Name, true), 0xFFFFFFFFu) << k.Name;
  }
  // The name background reaches the sheet's PaperColor, and setting the colours after it did not
  // disturb it.
  EXPECT_EQ(q->Sheet->gc->PaperColor, 0x040506u);
  // An unknown name gives the same answer as an absent blink colour; 5 is the length of "frame".
  EXPECT_EQ(q->InstrumentGetColor(5, "frame", false), 0xFFFFFFFFu);
  // The colour record of the section stays as it was.
  EXPECT_NE(q->Colors.PaperColor, 0x040506u);
}

}  // namespace
