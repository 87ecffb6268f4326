// The recipe in running applications of the test host (vi_store joined
// to the run directory, the time zone UTC, LC_ALL=C so that dates read
// "d.M.yyyy"): a fixture of four items of the four types, its data file
// written and read back field by field, the commands, the procedures
// called from the fixture's sequencer with their answers in the debug
// output, and the requests of scripted activations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frame_host.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "store_host.h"
#include "store_run.h"
#include "vi_rcp/recipe.h"
#include "qk_vinst/instrument_window.h"
#include "views/vcore.h"
#include "w32/codepage.h"

namespace recipe_host_tests {
namespace {

namespace fs = std::filesystem;
using vi_rcp::CRecipe;
using vi_rcp::CRecipeItem;
using TRecords = std::vector<std::map<std::string, std::string>>;

const fs::path& Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("vi_rcp_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string DataFile(const char* name) { return (Folder() / name).string(); }

// The fixture: four items, one of each type, their inputs and outputs,
// the request elements, and a sequencer that runs the given statements
// once.
std::string App(const std::string& entries, const std::string& statements = "", const char* file = "recepty.dbf") {
  return "var\n  c : string; n : real; l : boolean; d : string; dn : real;\n"
         "  cin : string {init_value = 'vstup'}; nin : real {init_value = 12.5}; lin : boolean {init_value = true};\n"
         "  din : string {init_value = '15.3.2024'}; rs : real; rc : real; du : boolean; fu : boolean;\n"
         "  rn : real; cr : boolean; dr : boolean; dup : boolean; fup : boolean; im : boolean;\n"
         "  x : real; ok : boolean; count : real {init_value = 0};\nend_var;\n"
         "timer\n  sequencer once;\n    timer = 0.05;\n    procedure OnActivate();\n    begin\n"
         "      count = count + 1;\n      if count = 1 then\n" +
         statements +
         "\n      end\n    end_procedure;\n  end_sequencer;\nend_timer;\n"
         "instrument\n  panel main; owner = background; position = 0, 0, 400, 300; end_panel;\n"
         "  recipe rc;\n    owner = main; position = 0, 0, 300, 200;\n    data_file = '" +
         DataFile(file) +
         "';\n    record_set = rs; records_count = rc; data_updated = du; file_updated = fu;\n" + entries +
         "    item name = jmeno; type = character; length = 10; label_text = 'Jméno'; input = cin; output = c; "
         "end_item;\n"
         "    item name = cislo; type = numeric; length = 6; dec_places = 2; range_from = -50; range_to = 500;"
         " input = nin; output = n; end_item;\n"
         "    item name = stav; type = logical; input = lin; output = l; end_item;\n"
         "    item name = datum; type = date; input = din; output = d; end_item;\n"
         "  end_recipe;\nend_instrument;\n";
}

struct TRun {
  vi_basic_test::CTestHost Host;
  vi_store_test::CSetEnv Locale{"LC_ALL", "C"};
  bool Start(const std::string& app) {
    return vi_store_test::StartStoreHost(Host) && vi_basic_test::RunText(Host, "receptury", app);
  }
  CRecipe* Recipe() { return vi_store_test::InstrumentOfClass<CRecipe>("recipe", "rc"); }
  CRecipeItem* Item(int index) {
    vlist::CListElem* e = Recipe()->items.first;
    for (int i = 0; i < index && e != nullptr; ++i) e = e->next;
    return static_cast<CRecipeItem*>(e);
  }
  void Command(qk::DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    Recipe()->ReceiveEvent(&e);
  }
  // Types a text into an item's edit box.
  void Type(int index, const char* text) { static_cast<vcont::CEditBox*>(Item(index)->control)->SetText(text); }
  std::string Shown(int index) { return static_cast<vcont::CEditBox*>(Item(index)->control)->Text(); }
  qk_expr::TDELongHandle Element(const char* name) { return vi_store_test::ElementOf(Recipe(), name); }
  void Set(const char* name, qk_def::TValue v) {
    Recipe()->SetDataElement(Element(name), nullptr, v);
    qk_def::DoneValue(&v);
  }
  double Real(const char* name) {
    qk_def::TValue v{};
    Recipe()->GetDataElement(Element(name), nullptr, &v);
    const double x = qk_def::ValueToLongReal(v, 0);
    qk_def::DoneValue(&v);
    return x;
  }
  std::string Text(const char* name) {
    qk_def::TValue v{};
    Recipe()->GetDataElement(Element(name), nullptr, &v);
    char text[256] = "";
    (void)qk_def::GetValueString(v, 255, text);
    qk_def::DoneValue(&v);
    return w32::Cp1250ToUtf8(text);
  }
  void Activate() {
    CRecipe* r = Recipe();
    r->PrepareActivate(qk_vinst::rsByTimer);
    r->Activate(qk_vinst::rsByTimer);
  }
  TRecords Saved(const char* file = "recepty.dbf") { return vi_store_test::DbfRecords(Folder() / file); }
};

qk_def::TValue Bool(bool b) {
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, b);
  return v;
}
qk_def::TValue Num(double x) {
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}

class RecipeRun : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* f : {"recepty.dbf", "kopie.dbf", "jine.dbf", "poradi.dbf", "navic.dbf"})
      fs::remove(Folder() / f);
  }
};

// Without a data file the recipe starts with one blank record; the form
// values go to the file on Save, the year byte of the header is the
// years since 1900, and Open reads the records back onto the form.
TEST_F(RecipeRun, SaveWritesTheFormAndOpenReadsItBack) {
  TRun run;
  ASSERT_TRUE(run.Start(App(""))) << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->table.GetRecordCount(), 1u);
  EXPECT_EQ(run.Real("rc"), 1.0) << "the count published at the start";
  run.Type(0, "  Pivo  ");
  static_cast<vi_rcp::CRecipeNumberBox*>(run.Item(1)->control)->SetValue(12.346);
  static_cast<vtool::CToolButton*>(run.Item(2)->control)->SetChecked(true);
  run.Type(3, "15.3.2024");
  run.Command(vi_rcp::cmSaveFile);
  EXPECT_FALSE(r->failed);
  const TRecords saved = run.Saved();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].at("JMENO"), "Pivo") << "the form's text is trimmed";
  EXPECT_EQ(saved[0].at("CISLO"), "12.35");
  EXPECT_EQ(saved[0].at("STAV"), "T");
  EXPECT_EQ(saved[0].at("DATUM"), "20240315");
  const std::string bytes = vi_store_test::ReadAll(Folder() / "recepty.dbf");
  ASSERT_GT(bytes.size(), 4u);
  std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  EXPECT_EQ(std::uint8_t(bytes[1]), std::uint8_t(t.tm_year)) << "the year byte counts from 1900";

  run.Type(0, "jine");
  run.Command(vi_rcp::cmOpenFile);
  EXPECT_FALSE(r->failed);
  EXPECT_EQ(run.Shown(0), "Pivo      ") << "a field read from the record keeps its blanks";
  EXPECT_EQ(run.Shown(3), "15.3.2024");
  EXPECT_DOUBLE_EQ(static_cast<vi_rcp::CRecipeNumberBox*>(run.Item(1)->control)->value, 12.35);
}

// Append with copy mode off empties the new record; with copy mode on it
// keeps the data; Delete asks (No keeps the record); deleting the only
// record leaves one blank record; Next at the last record fails.
TEST_F(RecipeRun, AppendCopyDeleteAndNext) {
  TRun run;
  ASSERT_TRUE(run.Start(App(""))) << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  run.Type(0, "prvni");
  run.Command(vi_rcp::cmAppend);
  EXPECT_EQ(r->table.GetRecordCount(), 2u);
  EXPECT_EQ(r->table.GetRecordNumber(), 2u);
  EXPECT_EQ(run.Shown(0), "") << "copy mode off: the new record shows empty values";
  EXPECT_EQ(run.Real("rc"), 2.0);
  run.Command(vi_rcp::cmCopyData);
  EXPECT_TRUE(r->copyData);
  run.Type(0, "druhy");
  run.Command(vi_rcp::cmAppend);
  EXPECT_EQ(r->table.GetRecordCount(), 3u);
  EXPECT_EQ(run.Shown(0), "druhy     ") << "copy mode on: the new record keeps the data";
  run.Command(vi_rcp::cmSaveFile);
  TRecords saved = run.Saved();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].at("JMENO"), "prvni");
  EXPECT_EQ(saved[1].at("JMENO"), "druhy") << "the record shown was written into the new one";
  EXPECT_EQ(saved[2].at("JMENO"), "druhy");

  r->failed = false;
  run.Command(vi_rcp::cmNext);
  EXPECT_TRUE(r->failed) << "Next at the last record";
  EXPECT_EQ(r->table.GetRecordNumber(), 3u);

  {
    vi_store_test::CSetEnv no("QK_MSGBOX_ANSWERS", "no");
    run.Command(vi_rcp::cmDelete);
  }
  EXPECT_EQ(r->table.GetRecordCount(), 3u) << "No keeps the record";
  for (int i = 0; i < 3; ++i) {
    vi_store_test::CSetEnv yes("QK_MSGBOX_ANSWERS", "yes");
    run.Command(vi_rcp::cmDelete);
  }
  EXPECT_EQ(r->table.GetRecordCount(), 1u) << "never an empty table";
  EXPECT_EQ(run.Real("rc"), 1.0);
}

// Field texts read into values and written back: a numeric text that is
// empty or no number reads 0, a logical "Y" reads TRUE and goes back as
// "T"; a date typed as 31.2.2024 is no date, so a string value leaves its
// field empty and a numeric one becomes 0 with the field "0".
TEST_F(RecipeRun, FieldTextsReadAndWrittenBack) {
  TRun run;
  ASSERT_TRUE(run.Start(App("    item name = datn; type = date; output = dn; end_item;\n"))) << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  enum { kDateNumber, kName, kNumber, kLogical, kDateText };
  std::uint8_t* record = r->table.GetRecordPtr(1);
  ASSERT_NE(record, nullptr);
  const auto put = [&](int index, const std::string& text) {
    const vi_arxb::CDBFField* f = run.Item(index)->field;
    ASSERT_NE(f, nullptr) << index;
    std::memset(record + f->Offset, ' ', f->Length);
    std::memcpy(record + f->Offset, text.data(), std::min<std::size_t>(text.size(), f->Length));
  };
  const auto field = [&](int index) {
    char text[256] = "";
    EXPECT_TRUE(r->table.GetFieldValueOf(1, run.Item(index)->field, sizeof text - 1, text));
    std::string s = text;
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
    return s;
  };
  for (const char* number : {"", "abc", "1x"}) {
    SCOPED_TRACE(number);
    put(kNumber, "7");
    put(kLogical, "F");
    r->RecordToValues();
    ASSERT_EQ(qk_def::ValueToLongReal(run.Item(kNumber)->value, 0), 7.0);
    put(kNumber, number);
    put(kLogical, "Y");
    r->RecordToValues();
    EXPECT_EQ(qk_def::ValueToLongReal(run.Item(kNumber)->value, 0), 0.0);
    EXPECT_EQ(run.Item(kLogical)->value.Type, qk_def::vtBoolean);
    EXPECT_NE(run.Item(kLogical)->value.Boolean, 0);
  }
  r->ValuesToRecord();
  EXPECT_EQ(field(kLogical), "T");

  run.Type(kDateNumber, "31.2.2024");
  run.Type(kDateText, "31.2.2024");
  r->FormToValues();
  EXPECT_TRUE(qk_def::IsNumericType(run.Item(kDateNumber)->value.Type));
  EXPECT_EQ(qk_def::ValueToLongReal(run.Item(kDateNumber)->value, 0), 0.0);
  r->ValuesToRecord();
  EXPECT_EQ(field(kDateNumber), "0");
  EXPECT_EQ(field(kDateText), "");
  run.Type(kDateText, "1.3.2024");
  r->FormToValues();
  r->ValuesToRecord();
  EXPECT_EQ(field(kDateText), "20240301");
}

// Open accepts the fields in another order and refuses an extra field,
// redefining the table; Save as writes a copy and Save still writes the
// data file.
TEST_F(RecipeRun, OpenOrderExtraFieldAndSaveAs) {
  {
    vi_basic_test::CSectionCompiler c;
    // A file of the same fields in another order and one with a field more.
    const auto write = [&](const char* name, const std::string& items) {
      TRun run;
      ASSERT_TRUE(run.Start("var\n  a : real;\nend_var;\ninstrument\n  recipe rc; owner = background;\n"
                            "    position = 0, 0, 100, 100; data_file = '" +
                            DataFile(name) + "';\n" + items + "  end_recipe;\nend_instrument;\n"))
          << run.Host.Error;
      run.Type(0, "zeleny");
      run.Command(vi_rcp::cmSaveFile);
    };
    write("poradi.dbf",
          "    item name = jmeno; type = character; length = 10; end_item;\n"
          "    item name = datum; type = date; end_item;\n"
          "    item name = stav; type = logical; end_item;\n"
          "    item name = cislo; type = numeric; length = 6; dec_places = 2; end_item;\n");
    write("navic.dbf",
          "    item name = jmeno; type = character; length = 10; end_item;\n"
          "    item name = datum; type = date; end_item;\n"
          "    item name = stav; type = logical; end_item;\n"
          "    item name = cislo; type = numeric; length = 6; dec_places = 2; end_item;\n"
          "    item name = navic; type = logical; end_item;\n");
  }
  TRun run;
  ASSERT_TRUE(run.Start(App(""))) << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  std::strcpy(r->dataFile, DataFile("poradi.dbf").c_str());
  run.Command(vi_rcp::cmOpenFile);
  EXPECT_FALSE(r->failed) << "the same fields in another order";
  EXPECT_EQ(run.Shown(0), "zeleny    ");
  EXPECT_EQ(run.Item(0)->field, r->table.Fields.first) << "the item is bound to the file's field";

  std::strcpy(r->dataFile, DataFile("navic.dbf").c_str());
  run.Command(vi_rcp::cmOpenFile);
  EXPECT_TRUE(r->failed) << "an extra field";
  EXPECT_EQ(r->table.FieldCount, 4u) << "the table is redefined from the items";
  EXPECT_EQ(r->table.GetRecordCount(), 1u);
  EXPECT_EQ(run.Shown(0), "          ") << "the blank record";

  std::strcpy(r->dataFile, DataFile("recepty.dbf").c_str());
  run.Type(0, "kopie");
  {
    vi_store_test::CSetEnv answer("QK_DIALOG_ANSWERS", (Folder() / "answers.txt").string());
    std::ofstream(Folder() / "answers.txt") << DataFile("kopie.dbf") << "\n";
    run.Command(vi_rcp::cmSaveFileAs);
  }
  ASSERT_EQ(run.Saved("kopie.dbf").size(), 1u);
  EXPECT_EQ(run.Saved("kopie.dbf")[0].at("JMENO"), "kopie");
  EXPECT_FALSE(fs::exists(Folder() / "recepty.dbf")) << "Save as leaves the data file";
  run.Command(vi_rcp::cmSaveFile);
  EXPECT_EQ(run.Saved().size(), 1u) << "Save writes the data file";
}

// The procedures from the sequencer: the current and the older forms
// answer alike; OpenFile and SaveFile add "dbf"; DeleteRecord asks
// nothing; GetRecipe outside the table answers FALSE and reads nothing;
// the events log their record numbers; the date input fills yyyymmdd.
TEST_F(RecipeRun, ProceduresAnswerInBothForms) {
  TRun run;
  const std::string statements =
      "        ok = rc.AppendRecord(); core.DebugOutput('append', ok);\n"
      "        rc.AppendRecord(ok); core.DebugOutput('append old', ok);\n"
      "        x = rc.GetRecordNumber(); core.DebugOutput('cislo', x);\n"
      "        rc.GetRecordNumber(x); core.DebugOutput('cislo old', x);\n"
      "        ok = rc.GoNextRecord(); core.DebugOutput('next', ok);\n"
      "        rc.GoNextRecord(ok); core.DebugOutput('next old', ok);\n"
      "        ok = rc.GoToRecord(2); core.DebugOutput('goto', ok);\n"
      "        rc.GoToRecord(9, ok); core.DebugOutput('goto old', ok);\n"
      "        ok = rc.GetRecipe(7); core.DebugOutput('get outside', ok);\n"
      "        ok = rc.SetRecipe(1); core.DebugOutput('set empty', ok); core.DebugOutput('c [' + c + ']', n);\n"
      "        rc.GetRecipe(1, ok); core.DebugOutput('get old', ok);\n"
      "        ok = rc.SetRecipe(1); core.DebugOutput('set', ok); core.DebugOutput('c ' + c, n);\n"
      "        core.DebugOutput('d ' + d, rs);\n"
      "        ok = rc.DeleteRecord(); core.DebugOutput('delete', ok); core.DebugOutput('rc', rc);\n"
      "        ok = rc.SaveFile('" +
      DataFile("jine") +
      "'); core.DebugOutput('save', ok);\n"
      "        ok = rc.OpenFile(''); core.DebugOutput('open empty', ok);\n"
      "        rc.OpenFile('" +
      DataFile("jine") + "', ok); core.DebugOutput('open old', ok);\n";
  const std::string events =
      "    procedure OnGetRecipe(RecordNumber : real);\n    begin core.DebugOutput('OnGetRecipe', RecordNumber) "
      "end_procedure;\n"
      "    procedure OnSetRecipe(RecordNumber : real);\n    begin core.DebugOutput('OnSetRecipe', RecordNumber) "
      "end_procedure;\n";
  ASSERT_TRUE(run.Start(App(events, statements))) << run.Host.Error;
  const std::vector<std::string> expected = {
      "append true", "append old true", "cislo 3", "cislo old 3", "next false", "next old false", "goto true",
      "goto old false", "get outside false", "OnSetRecipe 1", "set empty true", "c [] 0",
      "OnGetRecipe 1", "get old true", "OnSetRecipe 1", "set true", "c vstup 12.5", "d 15.3.2024 1",
      "delete true", "rc 2", "save true", "open empty false", "open old true"};
  ASSERT_TRUE(run.Host.WaitForDebugLines(expected.size())) << run.Host.DebugLines.size();
  std::vector<std::string> lines(run.Host.DebugLines.begin(), run.Host.DebugLines.end());
  for (std::size_t i = 0; i < expected.size() && i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  EXPECT_TRUE(fs::exists(Folder() / "jine.dbf")) << "SaveFile added the extension";
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r->dataFile), DataFile("jine.dbf"));
  EXPECT_TRUE(r->interactive) << "restored after the procedures";
}

// The requests over scripted activations.
TEST_F(RecipeRun, RequestsOfActivations) {
  TRun run;
  ASSERT_TRUE(run.Start(App("    record_number = rn; create_record = cr; delete_record = dr;\n"
                            "    data_update = dup; file_update = fup; input_mode = im;\n")))
      << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  // create_record beyond the count appends up to n.
  run.Set("rn", Num(4));
  run.Set("cr", Bool(true));
  run.Activate();
  EXPECT_EQ(r->table.GetRecordCount(), 4u);
  EXPECT_EQ(r->table.GetRecordNumber(), 4u);
  EXPECT_EQ(run.Real("rc"), 4.0);
  // Inside the count it inserts at n; delete in the same activation does
  // nothing.
  run.Type(0, "ctvrty");
  run.Set("rn", Num(2));
  run.Set("dr", Bool(true));
  run.Activate();
  EXPECT_EQ(r->table.GetRecordCount(), 5u) << "inserted, and delete after create did nothing";
  run.Set("cr", Bool(false));
  run.Set("dr", Bool(false));
  // record_number alone moves.
  run.Set("rn", Num(5));
  run.Activate();
  EXPECT_EQ(r->table.GetRecordNumber(), 5u);
  EXPECT_EQ(run.Shown(0), "ctvrty    ") << "the former record 4 moved to 5";
  // data_update sets the recipe and suppresses create and delete.
  run.Set("cr", Bool(true));
  run.Set("dup", Bool(true));
  run.Activate();
  EXPECT_EQ(r->table.GetRecordCount(), 5u);
  EXPECT_EQ(run.Text("c"), "ctvrty") << "the form's text, trimmed";
  EXPECT_EQ(run.Real("rs"), 5.0);
  run.Set("cr", Bool(false));
  // Out of range: data_updated FALSE.
  run.Set("rn", Num(9));
  run.Activate();
  qk_def::TValue du{};
  r->GetDataElement(run.Element("du"), nullptr, &du);
  EXPECT_EQ(du.Boolean, 0);
  run.Set("dup", Bool(false));
  run.Set("rn", Num(0));
  // file_update held TRUE with input: saves on activations 1, 3, 5.
  run.Set("im", Bool(true));
  run.Set("fup", Bool(true));
  int saves = 0;
  for (int i = 1; i <= 5; ++i) {
    fs::remove(Folder() / "recepty.dbf");
    run.Activate();
    const bool saved = fs::exists(Folder() / "recepty.dbf");
    saves += saved;
    EXPECT_EQ(saved, i % 2 == 1) << "activation " << i;
  }
  EXPECT_EQ(saves, 3);
  ASSERT_TRUE(fs::exists(Folder() / "recepty.dbf"));
  // A reload (output direction) shows record 1.
  run.Set("im", Bool(false));
  run.Set("fup", Bool(false));
  run.Activate();
  run.Set("fup", Bool(true));
  run.Activate();
  EXPECT_EQ(r->table.GetRecordNumber(), 1u);
  EXPECT_EQ(r->table.GetRecordCount(), 5u);
  // A reload from a removed file keeps the records and the fields.
  run.Set("fup", Bool(false));
  run.Activate();
  fs::remove(Folder() / "recepty.dbf");
  run.Set("fup", Bool(true));
  run.Activate();
  EXPECT_EQ(r->table.GetRecordCount(), 5u) << "the records stay";
  EXPECT_NE(run.Item(0)->field, nullptr) << "the fields stay";
  qk_def::TValue fu{};
  r->GetDataElement(run.Element("fu"), nullptr, &fu);
  EXPECT_EQ(fu.Boolean, 0);
}

qk_def::TValue Str(const char* text) {
  qk_def::TValue v{};
  qk_def::SetValueString(&v, qk::DWORD(std::strlen(text)) - 1, text);
  return v;
}

// FindRecord searches from record 1 in the trimmed field text (upper case
// with IgnoreCase, anywhere with FindSubStr) and answers the hit's
// number; FindNextRecord goes on from it; a value of an int8 output set
// from a number box of range 0 to 1000 is cut to its width (no undefined
// conversion).
TEST_F(RecipeRun, FindRecordsAndANarrowOutput) {
  TRun run;
  ASSERT_TRUE(run.Start("var\n  s8 : shortint;\nend_var;\ninstrument\n  recipe rc; owner = background;\n"
                        "    position = 0, 0, 200, 100; data_file = '" +
                        DataFile("recepty.dbf") +
                        "';\n    item name = maly; type = numeric; length = 6; range_to = 1000; output = s8; "
                        "end_item;\n    item name = jmeno; type = character; length = 10; end_item;\n"
                        "  end_recipe;\nend_instrument;\n"))
      << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  for (const char* name : {"pivo", " Pivo", "vino", "xpivox"}) {
    run.Type(1, name);
    run.Command(vi_rcp::cmAppend);
  }
  run.Type(1, "konec");
  ASSERT_EQ(r->table.GetRecordCount(), 5u);
  struct Case {
    const char* what;
    const char* value;
    bool ignoreCase, substring;
    qk::DWORD hit;  // 0: none
  };
  // Records 1 to 4: "pivo", "Pivo" (typed " Pivo"), "vino", "xpivox".
  const Case cases[] = {{"exact, trimmed", "Pivo", false, false, 2},
                        {"upper case both sides", "PIVO", true, false, 1},
                        {"anywhere", "ivo", false, true, 1},
                        {"none", "pivo!", false, false, 0}};
  for (const Case& k : cases) {
    qk_def::TValue args[5] = {Str("JMENO"), Str(k.value), Bool(k.ignoreCase), Bool(k.substring), {}};
    qk_def::SetValueCard32(&args[4], 0);
    qk_def::TValue result{};
    char err[80] = "";
    ASSERT_TRUE(r->Invoke(vi_rcp::prFindRecord, args, result, sizeof err - 1, err)) << k.what;
    EXPECT_EQ(result.Boolean != 0, k.hit != 0) << k.what;
    if (k.hit != 0) {
      EXPECT_EQ(args[4].Card32, k.hit) << k.what;
      EXPECT_EQ(r->table.GetRecordNumber(), k.hit) << k.what;
    }
    for (auto& a : args) qk_def::DoneValue(&a);
  }
  qk_def::TValue args[5] = {Str("JMENO"), Str("PIVO"), Bool(true), Bool(true), {}};
  qk_def::TValue result{};
  ASSERT_TRUE(r->Invoke(vi_rcp::prFindRecord, args, result, 0, nullptr));
  EXPECT_EQ(r->table.GetRecordNumber(), 1u);
  qk_def::TValue next[1] = {};
  qk_def::SetValueCard32(&next[0], 0);
  ASSERT_TRUE(r->Invoke(vi_rcp::prFindNextRecord, next, result, 0, nullptr));
  EXPECT_TRUE(result.Boolean);
  EXPECT_EQ(next[0].Card32, 2u);
  ASSERT_TRUE(r->Invoke(vi_rcp::prFindNextRecord, next, result, 0, nullptr));
  EXPECT_EQ(next[0].Card32, 4u) << "xpivox";
  ASSERT_TRUE(r->Invoke(vi_rcp::prFindNextRecord, next, result, 0, nullptr));
  EXPECT_FALSE(result.Boolean) << "no further hit";
  for (auto& a : args) qk_def::DoneValue(&a);

  static_cast<vi_rcp::CRecipeNumberBox*>(run.Item(0)->control)->SetValue(1000);
  EXPECT_EQ(static_cast<vi_rcp::CRecipeNumberBox*>(run.Item(0)->control)->value, 1000.0);
  run.Command(vi_rcp::cmSetRecipe);
  qk_def::TValue s8{};
  r->GetDataElement(run.Element("s8"), nullptr, &s8);
  EXPECT_EQ(qk_def::ValueToInt32(s8, 0), std::int8_t(std::int64_t(1000) & 0xFF)) << "cut to the width";
}

// In a window of its own: the menu bar (Find next disabled at first), the
// tool box, the status bar, the page keys as Next and Previous, Copy data
// checked in both bars, and Find next enabled by a hit that is not the
// last record.
TEST_F(RecipeRun, WindowPartsAndPageKeys) {
  TRun run;
  ASSERT_TRUE(run.Start("instrument\n  recipe rc; owner = background; window = normal;\n"
                        "    position = 20, 20, 300, 150; data_file = '" +
                        DataFile("recepty.dbf") +
                        "';\n    item name = jmeno; type = character; length = 10; end_item;\n"
                        "  end_recipe;\nend_instrument;\n"))
      << run.Host.Error;
  CRecipe* r = run.Recipe();
  ASSERT_NE(r, nullptr);
  auto* window = dynamic_cast<qk_vinst::CInstrumentWindow*>(r->Owner);
  ASSERT_NE(window, nullptr);
  ASSERT_NE(r->menuBar, nullptr);
  ASSERT_NE(r->toolBox, nullptr);
  ASSERT_NE(r->statusBar, nullptr);
  EXPECT_EQ(window->MenuBar, r->menuBar);
  EXPECT_EQ(window->ToolBox, r->toolBox);
  EXPECT_EQ(window->StatusBar, r->statusBar);
  EXPECT_FALSE(r->menuBar->IsEnabled(vi_rcp::cmFindNext));
  ASSERT_EQ(r->menuBar->Items().size(), 3u);
  EXPECT_EQ(w32::Cp1250ToUtf8(r->menuBar->Items()[1].Text), "Záznam");
  EXPECT_EQ(w32::Cp1250ToUtf8(r->menuBar->Items()[2].Text), "Receptura");
  const view::TMenuItemRec* next = r->menuBar->FindItem(vi_rcp::cmNext);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->Shortcut, "PgDn");
  for (qk::DWORD c : {vi_rcp::cmOpenFile, vi_rcp::cmSaveFile, vi_rcp::cmPrevious, vi_rcp::cmNext, vi_rcp::cmAppend,
                      vi_rcp::cmInsert, vi_rcp::cmCopyData, vi_rcp::cmSetRecipe, vi_rcp::cmGetRecipe})
    EXPECT_NE(r->toolBox->FindTool(c), nullptr) << c;

  for (const char* name : {"a", "b"}) {
    run.Type(0, name);
    run.Command(vi_rcp::cmAppend);
  }
  EXPECT_EQ(r->statusBar->RecordText(), "3:3");
  EXPECT_EQ(r->statusBar->FileNameText(), "recepty.dbf");
  const auto key = [&](std::uint32_t virtualKey) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = vcore::MakeKeyCode(virtualKey, 0);
    r->ReceiveEvent(&e);
  };
  key(vcore::VK_PRIOR);
  EXPECT_EQ(r->table.GetRecordNumber(), 2u) << "Page Up is Previous";
  key(vcore::VK_NEXT);
  EXPECT_EQ(r->table.GetRecordNumber(), 3u) << "Page Down is Next";
  EXPECT_EQ(r->statusBar->RecordText(), "3:3");

  run.Command(vi_rcp::cmCopyData);
  EXPECT_TRUE(r->menuBar->IsChecked(vi_rcp::cmCopyData));
  EXPECT_TRUE(r->toolBox->FindTool(vi_rcp::cmCopyData)->Checked());
  run.Command(vi_rcp::cmCopyData);
  EXPECT_FALSE(r->menuBar->IsChecked(vi_rcp::cmCopyData));
  EXPECT_FALSE(r->toolBox->FindTool(vi_rcp::cmCopyData)->Checked());

  qk_def::TValue args[5] = {Str("JMENO"), Str("a"), Bool(false), Bool(false), {}};
  qk_def::SetValueCard32(&args[4], 0);
  qk_def::TValue result{};
  ASSERT_TRUE(r->Invoke(vi_rcp::prFindRecord, args, result, 0, nullptr));
  EXPECT_EQ(args[4].Card32, 1u);
  EXPECT_TRUE(r->menuBar->IsEnabled(vi_rcp::cmFindNext)) << "a hit before the last record";
  for (auto& a : args) qk_def::DoneValue(&a);
  run.Command(vi_rcp::cmNewFile);
  EXPECT_FALSE(r->menuBar->IsEnabled(vi_rcp::cmFindNext)) << "New disables Find next";
  EXPECT_EQ(r->table.GetRecordCount(), 1u);
}

}  // namespace
}  // namespace recipe_host_tests
