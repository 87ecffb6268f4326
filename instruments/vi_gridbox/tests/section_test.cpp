// The table instrument's section through the real compiler (built, not
// run) with vi_gridbox loaded: what the entries fill, the faults and their
// messages, the inspector's rows of the five groups of the fixture's table
// (a golden text), and the library's exports as the instrument manager
// binds them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qk_desc/enumerators.h"
#include "qk_serv/instrument_library.h"
#include "qk_vinst/description.h"
#include "table_host.h"
#include "w32/module.h"

namespace {

using vi_basic_test::CSectionCompiler;
using vi_gridbox::CTableInstrument;

// Holds one host for the whole suite: the tests need vi_gridbox loaded before the compiler can
// know the `table` instrument, and they only compile sections, so they can share it. Each test
// makes its own CSectionCompiler, which keeps its errors and instruments apart from those of the
// other tests.
class TableSection : public ::testing::Test {
 protected:
  // gHost is set before the assertion, so TearDownTestSuite has the host to delete even when the
  // start fails.
  static void SetUpTestSuite() {
    gHost = new vi_gridbox_test::CTestHost;
    ASSERT_TRUE(vi_gridbox_test::StartTableHost(*gHost)) << gHost->Error;
  }
  static void TearDownTestSuite() {
    delete gHost;
    gHost = nullptr;
  }
  // Wraps the entries of table t in a complete application. The bodies may use x, n, b, the array
  // a with indexes 1 to 3, the constant yes, and the second table r as a receiver of errors. The
  // body goes in verbatim, so it must consist of whole entries; an empty one gives a bare table.
  static std::string Table(const std::string& body) {
    return "var\n  x : real {init_value = 0};\n  n : integer {init_value = 0};\n  a : array[ 1..3 ] of real;\n"
           "  b : boolean {init_value = false};\nend_var;\n"
           "const\n  yes = true;\nend_const;\n"
           "instrument\n  table t;\n" +
           body + "  end_table;\n  table r; end_table;\nend_instrument;\n";
  }
  static inline vi_gridbox_test::CTestHost* gHost = nullptr;
};

TEST_F(TableSection, EntriesFillTheInstrument) {
  CSectionCompiler c;
  // The entries overlap on purpose: table_look comes twice, the first item_expr is empty, and
  // editable takes a named constant instead of a literal.
  ASSERT_TRUE(c.Compile(Table("table_description; editable = yes; table_look = tool_bar; table_look = menu, status_bar;\n"
                              "  visible = b; save_file_name = 'out'; save_file = b; print = b; printing = b;\n"
                              "end_table_description;\n"
                              "item_expr; end_item_expr;\n"
                              "item_expr; condition = b; layer = 1; row = 2; column = 3; recalculate = false;\n"
                              "  expression = x; end_item_expr;\n"
                              "item_element; get_data; data_element = a; arrays_access = layers; index_from = 1;\n"
                              "  index_to = 3; end_item_element;\n"
                              "errors; receivers = r; qk_type = x; dw_type = n; table_type = x; end_errors;\n")))
      << c.FirstMessage();
  auto* t = static_cast<CTableInstrument*>(c.Instrument("t"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Editable, 1);
  // The value came through the constant yes, so the table must remember a named constant here and
  // not a literal.
  EXPECT_NE(t->EditableConst, qk_vinst::kLiteralConst);
  // A second table_look replaces the first instead of adding to it: tool_bar is gone, and menu and
  // status_bar from the later entry remain.
  EXPECT_EQ(t->TableLook, vi_dvgrid::tlMenu | vi_dvgrid::tlStatusBar);
  EXPECT_NE(t->VisibilityExpr, nullptr);
  // The casts give the pointers one common type, which the braced list of the loop needs.
  for (const void* e : {static_cast<const void*>(t->SaveFileName), static_cast<const void*>(t->SaveFileExpr),
                        static_cast<const void*>(t->PrintExpr)})
    EXPECT_NE(e, nullptr);
  // Printing is a reference to a variable, not an expression pointer, so its unset value is
  // kEmptyReference and not null.
  EXPECT_NE(t->Printing, qk_expr::kEmptyReference);
  // The empty item_expr block counts as a record too, and the list keeps the order of the source:
  // first is the empty block, last the filled one.
  ASSERT_EQ(t->ItemExpressions.count, 2u);
  const auto* empty = static_cast<const vi_gridbox::TTableItem*>(t->ItemExpressions.first);
  EXPECT_EQ(empty->Condition, nullptr);
  // A record without the entry recalculates; only recalculate = false, as in the second record,
  // turns it off.
  EXPECT_EQ(empty->Recalculate, 1);
  const auto* full = static_cast<const vi_gridbox::TTableItem*>(t->ItemExpressions.last);
  EXPECT_EQ(full->Recalculate, 0);
  EXPECT_NE(full->Expression, nullptr);
  ASSERT_EQ(t->ItemElements.count, 1u);
  const auto* element = static_cast<const vi_gridbox::TTableItem*>(t->ItemElements.first);
  EXPECT_EQ(element->GetData, 1);
  EXPECT_EQ(element->ArraysAccess, vi_gridbox::aaLayers);
  EXPECT_TRUE(element->IsArray());
  // The later of qk_type and dw_type wins.
  char name[64] = "";
  ASSERT_TRUE(t->GetDataElementName(t->ErrorElements[vi_gridbox::eeQkType], sizeof name - 1, name));
  EXPECT_STREQ(name, "n");
  EXPECT_EQ(t->Receivers.count, 1u);
  EXPECT_TRUE(t->DocumentOpen);
  // The section gives neither a size nor a template, so these are the dimensions a table starts
  // with.
  EXPECT_EQ(t->TableRows, 8192u);
  EXPECT_EQ(t->TableColumns, 256u);
}

// Each body holds one fault and must fail to compile with its message. For an array element the
// index entries are checked one by one: with neither given the first index is reported missing,
// with index_from alone the last one.
TEST_F(TableSection, FaultsGiveTheirMessages) {
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"table_description; table_look = menu status_bar; end_table_description;\n", "Očekáváno ; | ,"},
      {"table_description; table_look = menu, sidebar; end_table_description;\n",
       "Očekáváno container | menu | tool_bar | status_bar"},
      {"table_description; colour = 1; end_table_description;\n", "Neznámý identifikátor"},
      {"item_element; data_element = a; index_from = 1; end_item_element;\n", "Chybí poslední index"},
      {"item_element; data_element = a; end_item_element;\n", "Chybí první index"},
      {"item_element; row = 1; end_item_element;\n", "Nedefinován datový element"},
      {"item_expr; condition = b; condition = b; end_item_expr;\n", "Výraz redefinován"},
      {"item_element; data_element = x; arrays_access = cells; end_item_element;\n", "Neznámé klíčové slovo"},
      {"item_expr; data_element = x; end_item_expr;\n", "Neznámý identifikátor"},
      {"errors; error_cell = x; end_errors;\n", "Neznámý identifikátor"},
      {"cells = 1;\n", "Očekáván identifikátor"},
      {"table_description; template_file = 'missing.tbw'; end_table_description;\n",
       "Nelze otevřít DataView soubor missing.tbw"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.body);
    // A new compiler for each case, so a message left by an earlier body cannot satisfy a later
    // one.
    CSectionCompiler c;
    EXPECT_FALSE(c.Compile(Table(k.body)));
    bool found = false;
    // The message may stand anywhere among the errors and be part of a longer line, so further
    // errors that follow from the fault do not matter.
    for (const std::string& m : c.Errors) found = found || m.find(k.message) != std::string::npos;
    EXPECT_TRUE(found) << c.FirstMessage();
  }
}

// A bare table needs no timing, while one with a receiver in its errors block does. The file mask
// is answered for its own pair of arguments, and the two other pairs tried are refused.
TEST_F(TableSection, TimingFilesAndTheInstrumentsInfo) {
  CSectionCompiler bare;
  ASSERT_TRUE(bare.Compile(Table(""))) << bare.FirstMessage();
  auto* t = static_cast<CTableInstrument*>(bare.Instrument("t"));
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->NeedsTiming());
  char text[80] = "";
  // The buffer is passed as a reference to its first byte; the size given is one less than the
  // array, which leaves room for the terminating zero.
  ASSERT_TRUE(t->GetInstrumentInfo(vi_gridbox::kInfoFiles, vi_gridbox::kInfoMask, sizeof text - 1,
                                   reinterpret_cast<qk::BYTE&>(text[0])));
  EXPECT_STREQ(text, "*.TBW");
  EXPECT_FALSE(t->GetInstrumentInfo(1, 0, sizeof text - 1, reinterpret_cast<qk::BYTE&>(text[0])));
  EXPECT_FALSE(t->GetInstrumentInfo(0, 3, sizeof text - 1, reinterpret_cast<qk::BYTE&>(text[0])));
  CSectionCompiler receiver;
  ASSERT_TRUE(receiver.Compile(Table("errors; receivers = r; end_errors;\n"))) << receiver.FirstMessage();
  EXPECT_TRUE(static_cast<CTableInstrument*>(receiver.Instrument("t"))->NeedsTiming());
}

// The rows of one part, a line each: token, text, part, flags, editor, hint, list.
class CRowLines : public qk_vinst::IRuleReceiver {
 public:
  std::vector<std::string> Lines;
  // Turns each reported row into one line of text. The two unnamed numbers are not recorded, so a
  // change in them does not show in the golden text.
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD part, qk::DWORD, const char* text, qk::DWORD, const char* hint,
            std::uint64_t flags, qk_desc::TExclusiveAttributes editor, qk::DWORD, const char* list,
            view::CView* pane) override {
    // The receiver has to dispose of a pane it is handed, since nothing here keeps it: Done first,
    // then delete.
    if (pane != nullptr) {
      pane->Done();
      delete pane;
    }
    // Text, hint and list may be null; they are written as empty, so a row always has the same
    // fields.
    const auto utf8 = [](const char* s) { return w32::Cp1250ToUtf8(s != nullptr ? s : ""); };
    char state[32] = "";
    // Flags are written in hexadecimal without a prefix, so 0x1f reads "state 1f". The cast
    // matches %llx whatever type std::uint64_t is on the platform.
    std::snprintf(state, sizeof state, "%llx", static_cast<unsigned long long>(flags));
    Lines.push_back(std::to_string(token) + " [" + utf8(text) + "] part " + std::to_string(part) + " state " + state +
                    " editor " + std::to_string(editor) + " {" + utf8(hint) + "} {" + utf8(list) + "}");
  }
};

// The inspector's rows of the fixture's table, its five groups in the
// order the inspector opens them (the item groups once for each record).
TEST_F(TableSection, InspectorRowsOfTheFixturesTable) {
  CSectionCompiler c;
  // The fixture is stored in code page 1250, while the compiler is given UTF-8, hence the
  // conversion.
  ASSERT_TRUE(c.Compile(w32::Cp1250ToUtf8(vi_basic_test::ReadFile(vi_basic_test::FixturePath("table_run.qk")))))
      << c.FirstMessage();
  auto* t = static_cast<CTableInstrument*>(c.Instrument("sheet"));
  ASSERT_NE(t, nullptr);
  CRowLines rows;
  qk_vinst::CInspectorEnumerator e;
  e.Init(&rows);
  for (qk::DWORD part = vi_gridbox::kTopPart; part <= vi_gridbox::kErrorsPart; ++part) {
    rows.Lines.push_back("-- part " + std::to_string(part));
    t->DescribeProperties(part, &e);
  }
  // An item group shows its list's current record: the first one.
  t->ItemElements.Locate(t->ItemElements.first);
  // The heading is part of the golden comparison; changing its wording means changing
  // table_inspector.txt as well.
  rows.Lines.push_back("-- part 19, the first record");
  t->DescribeProperties(vi_gridbox::kItemElementPart, &e);
  vi_frame_test::ExpectGoldenLines("table_inspector.txt", rows.Lines);
}

// The exports, bound by name as the instrument manager binds them.
TEST(TableExports, AnswerTheManager) {
  // Loads the library directly, without a host, so the exports are tried by themselves.
  const std::string path = std::string(QK_RUN_DIR) + "/vi_gridbox.so";
  w32::HMODULE m = w32::LoadLibraryA(path.c_str());
  ASSERT_NE(m, nullptr);
  auto version = w32::ProcAs<qk_serv::TLibVersion>(w32::GetProcAddress(m, qk_serv::kExportVersion));
  auto check = w32::ProcAs<qk_serv::TLibCheck>(w32::GetProcAddress(m, qk_serv::kExportCheck));
  auto name = w32::ProcAs<qk_serv::TLibGetInstrumentName>(w32::GetProcAddress(m, qk_serv::kExportGetInstrumentName));
  auto info = w32::ProcAs<qk_serv::TLibGetInstrumentInfo>(w32::GetProcAddress(m, qk_serv::kExportGetInstrumentInfo));
  auto dll = w32::ProcAs<qk_serv::TLibGetDLLInfo>(w32::GetProcAddress(m, qk_serv::kExportGetDLLInfo));
  // A name that is not exported gives a null pointer, so all five are checked before the first
  // call.
  ASSERT_TRUE(version && check && name && info && dll);
  EXPECT_EQ(version(), 0x40000u);
  char error[256] = "";
  // The two calls differ in one argument only: 5 is accepted and 4 refused, the refusal with its
  // message in code page 1250.
  EXPECT_TRUE(check(sizeof error - 1, error, 0, 0, 0, 5, 0));
  EXPECT_FALSE(check(sizeof error - 1, error, 0, 0, 0, 4, 0));
  EXPECT_EQ(w32::Cp1250ToUtf8(error), "Nepřípustná verze API");
  char buffer[64] = "untouched";
  EXPECT_TRUE(name(0, sizeof buffer - 1, buffer));
  EXPECT_STREQ(buffer, "table");
  // The marker is put back because the call before overwrote it. The library offers a single name,
  // so index 1 must fail and leave the buffer as it was.
  std::strcpy(buffer, "untouched");
  EXPECT_FALSE(name(1, sizeof buffer - 1, buffer));
  EXPECT_STREQ(buffer, "untouched");
  vgr::TIcon small = nullptr, large = nullptr;
  qk::DWORD flags = 0;
  char description[512] = "";
  // The name is compared with regard to case: "Table" is not found, and flags keeps the zero it
  // was given.
  EXPECT_FALSE(info(4, "Table", &small, &large, &flags, sizeof description - 1, description));
  EXPECT_EQ(flags, 0u);
  ASSERT_TRUE(info(4, "table", &small, &large, &flags, sizeof description - 1, description));
  EXPECT_EQ(flags, 0x3000703u);
  EXPECT_EQ(w32::Cp1250ToUtf8(description),
            "Tabulkový procesor umožňující výměnu a zadávání dat, tisk a generování protokolů");
  EXPECT_NE(small, nullptr);
  EXPECT_NE(large, nullptr);
  // Starts at 1 so that the 0 expected below can only come from the call.
  qk::BYTE flag = 1;
  vgr::TIcon dllSmall = nullptr, dllLarge = nullptr;
  dll(sizeof buffer - 1, buffer, &dllSmall, &dllLarge, &flag);
  EXPECT_EQ(w32::Cp1250ToUtf8(buffer), "Tabulka");
  EXPECT_EQ(flag, 0);
  // Both exports hand out the same icon handles, not a new pair for each call.
  EXPECT_EQ(dllSmall, small);
  EXPECT_EQ(dllLarge, large);
  // The function pointers bound above are no longer valid after this, so it comes after the last
  // call.
  w32::FreeLibrary(m);
}

}  // namespace

namespace {

// The section the environment writes from the descriptions compiles to a
// table that writes the same text again, with the fixture's entries.
TEST_F(TableSection, TheWrittenSectionReadsBackTheSame) {
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(
      w32::Cp1250ToUtf8(vi_basic_test::ReadFile(vi_basic_test::FixturePath("table_run.qk"))));
  ASSERT_TRUE(trip.Ok) << trip.Message;
  // Equal texts alone would not notice an entry lost in the first writing, since it would be
  // missing from both; the search for the entries below covers that.
  EXPECT_EQ(trip.First, trip.Second);
  std::string compact;
  // Dropping blanks and carriage returns makes the search independent of the writer's spacing:
  // "index_to = 3;" becomes "index_to=3;". Line feeds stay, so an entry must still stand on one
  // line.
  for (char ch : trip.First)
    if (ch != ' ' && ch != '\r') compact += ch;
  for (const char* entry : {"table_look=container;", "data_element=values;", "arrays_access=rows;", "index_to=3;",
                            "get_data=true;", "expression=count*2;"})
    EXPECT_NE(compact.find(entry), std::string::npos) << entry << "\n" << trip.First;
  // The errors block is written with its entries, and not at all without
  // them.
  for (const bool reported : {true, false}) {
    const vi_basic_test::TWrittenBack t =
        vi_basic_test::WriteBack(Table(reported ? "    errors; receivers = r; end_errors;\n" : ""));
    ASSERT_TRUE(t.Ok) << t.Message;
    // Checks both directions at once: the word must be found when the block was given and be
    // absent when it was not. Table() itself adds no text containing "errors".
    EXPECT_EQ(reported, t.First.find("errors") != std::string::npos) << t.First;
    EXPECT_EQ(t.First, t.Second);
  }
}

}  // namespace
