// The configuration document read from a PDT and a PAR and written back:
// the fixtures of tests/data/config against their golden PAR texts,
// channel maps and message lists, and the passes, made-up definitions and
// messages of reading.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_drv/driver.h"
#include "qk_pdt/containers.h"
#include "qk_pdt/dllitem.h"
#include "qk_pdt/document.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/sheet.h"
#include "qk_pdt/ide_callback.h"
#include "qk_pdt/variables.h"
#include "rtbase/str.h"
#include "views/vcont.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/writer.h"
#include "document_helpers.h"
#include "recording_window.h"
#include "views/view.h"

namespace qk_pdt {
namespace document_test {

namespace fs = std::filesystem;

fs::path ConfigData(const std::string& name) { return fs::path(QK_TEST_DATA_DIR) / "config" / name; }

bool UpdateGoldens() {
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  return u && std::string(u) == "1";
}

// The text equals the golden file (or becomes it).
void ExpectGoldenText(const std::string& name, const std::string& text) {
  const fs::path golden = ConfigData(name);
  if (UpdateGoldens()) {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << "missing golden " << golden;
  EXPECT_EQ(FileText(golden), text) << name;
}

// A document in a recording window with the PAR editor's text view.
class Config : public ::testing::Test {
 protected:
  CRecordingWindow window;
  CParDocument doc;
  dv_note::CTextView* editor = nullptr;

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    doc.AttachWindow(&window, nullptr);
    ConfigDocument = &doc;
    editor = NewView();
  }
  void TearDown() override {
    doc.Done();
    ConfigDocument = nullptr;
    editor->Done();
    delete editor;
  }
  static dv_note::CTextView* NewView() {
    auto* v = new dv_note::CTextView;
    v->Init(vcore::TRect{0, 0, 400, 200});
    return v;
  }
  bool LoadPdtFile(const std::string& name) {
    const std::string path = ConfigData(name).string();
    char error[kTextHigh + 1] = {};
    DWORD line = 0, position = 0;
    return doc.LoadPdt(DWORD(path.size()), path.c_str(), kTextHigh, error, line, position);
  }
  bool LoadPdtText(const std::string& text) {
    char error[kTextHigh + 1] = {};
    DWORD line = 0, position = 0;
    return doc.ReadPdtText(text, &doc.definitions, kTextHigh, error, line, position);
  }
  void ReadPar(const std::string& text) {
    editor->Clear();
    editor->InsertText(text.data(), DWORD(text.size()));
    doc.ReadParFromText(editor);
  }
  // What the window does to compile a PAR text: the document emptied, the
  // PDT read, then the text.
  bool Translate(const std::string& pdt, const std::string& par) {
    doc.Clear();
    doc.channels.Clear();
    window.messages.clear();
    if (!LoadPdtFile(pdt)) return false;
    ReadPar(par);
    return true;
  }
  std::string Written() {
    dv_note::CTextView* out = NewView();
    CTextViewWriter writer;
    writer.SetView(out);
    doc.WriteSections(&writer);
    std::string text = ViewText(out);
    out->Done();
    delete out;
    return text;
  }
};

// Each fixture: its PDT, its PAR read and written back; the written PAR,
// the message list and (when the PDT defines channels) the channel map
// equal their goldens; the map is accepted by the kernel's reader; the
// written text read again is written unchanged and reports nothing new.
TEST_F(Config, FixturesRoundTripToTheirGoldens) {
  struct Case {
    const char* name;  // the PAR and the goldens
    const char* pdt;
    bool map;
  };
  const Case cases[] = {
      {"network", "network.pdt", true},
      {"unknown", "network.pdt", true},
      {"depend_on", "depend_on.pdt", false},
      {"optional", "optional.pdt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Translate(c.pdt, FileText(ConfigData(std::string(c.name) + ".par"))));
    const std::string written = Written();
    ExpectGoldenText(std::string(c.name) + ".par.written", written);
    ExpectGoldenText(std::string(c.name) + ".messages", window.MessageList());
    if (c.map) {
      const fs::path saved = fs::path(::testing::TempDir()) / (std::string(c.name) + ".dmf");
      char message[kTextHigh + 1] = {};
      ASSERT_TRUE(doc.channels.SaveChannelMap(DWORD(saved.string().size()), saved.c_str(), kTextHigh, message))
          << message;
      const std::string map = FileText(saved);
      ExpectGoldenText(std::string(c.name) + ".dmf", map);
      qk_drv::CChannelMap kernel;
      char error[256] = {};
      EXPECT_TRUE(kernel.LoadFromDString(255, error, map)) << error;
    }
    // Again from the written text: the same text.
    ASSERT_TRUE(Translate(c.pdt, written));
    EXPECT_EQ(Written(), written);
  }
}

}  // namespace document_test
}  // namespace qk_pdt

namespace qk_pdt {
namespace document_test {

// The environment: the test libraries' folder as the run directory, and
// the libraries' PDTs in a folder of the test's own.
class CLibraryEnvironment : public vpdt::CAbstractPdtIdeCallBack {
 public:
  fs::path pdts;
  bool GetDriversDirectory(DWORD high, char* directory) override {
    rtbase::StrAssign(high, directory, sizeof QK_PDT_LIBRARIES, QK_PDT_LIBRARIES);
    return true;
  }
  bool GetFirstDriver(DWORD, char*, DWORD, char*) override { return false; }
  bool GetNextDriver(DWORD, char*, DWORD, char*) override { return false; }
  void GetDriverConfiguratorFile(DWORD high, const char* name, DWORD resultHigh, char* result) override {
    const std::string p = (pdts / fs::path(std::string(name, rtbase::StrLength(high, name))).filename()).string();
    rtbase::StrAssign(resultHigh, result, DWORD(p.size()), p.c_str());
  }
};

class LibraryPdt : public Config {
 protected:
  CLibraryEnvironment environment;
  void SetUp() override {
    Config::SetUp();
    environment.pdts = fs::path(::testing::TempDir()) / "qk_pdt_library_pdts";
    fs::create_directories(environment.pdts);
    std::ofstream(environment.pdts / "mydrv.pdt")
        << "def_section name = 'mydrv_opts'; required; def_key name = 'speed'; par = number { default = 5 };"
           " end_key end_section";
    std::ofstream(environment.pdts / "onlya.pdt")
        << "def_section name = 'onlya_opts'; required; def_key name = 'mode'; par = string { default = 'x' };"
           " end_key end_section";
    std::ofstream(environment.pdts / "marked.pdt") << "def_section name = ";
    IdeCallBack = &environment;
    // Rows of removed sections leave the sheet.
    sheetlib::Init_();
    sheet = new CParSheetView;
    doc.AttachWindow(&window, sheet);
  }
  void TearDown() override {
    Config::TearDown();
    sheet->Done();
    delete sheet;
    IdeCallBack = nullptr;
  }
  CParSheetView* sheet = nullptr;
  std::string Names() {
    std::string out;
    for (vlist::CListElem* e = doc.sections.first; e; e = e->next) {
      char name[kTextHigh + 1] = {};
      auto* s = static_cast<CSectionDef*>(e);
      if (s->namePattern) s->namePattern->AppendValueText(kTextHigh, name);
      out += std::string(name) + ";";
    }
    return out;
  }
  CDllItem* LibraryItem() {
    auto* section = static_cast<CSectionDef*>(doc.sections.first);
    auto* key = static_cast<CKeyDef*>(section->keys.first->next);  // after "use"
    auto* par = static_cast<CParDef*>(key->pars.first);
    return static_cast<CDllItem*>(par->pattern->group.items.first);
  }
  void Choose(const char* library) {
    CDllItem* item = LibraryItem();
    DWORD index = 1;
    CCellEditContext* context = nullptr;
    view::CView* editor = nullptr;
    item->CreateCellEditor(index, context, editor);
    ASSERT_NE(context, nullptr);
    for (std::int32_t i = 1; i <= context->comboBox->Count(); i++)
      if (context->comboBox->GetString(i) == library) context->comboBox->SetSel(i - 1);
    item->AcceptCellEditor(context, true);
    delete context;
  }
};

constexpr const char* kLibraryPdt =
    "def_section name = 'driver'; required;"
    " def_key name = 'use'; par = options { option = 'yes'; option = 'no'; id = %use% }; end_key"
    " def_key name = 'library'; par = dll { procedure = 'A'; load_pdt; enable_if %use% = 'yes' }; end_key"
    " end_section";

// A library parameter brings in its library's PDT: the required section
// of mydrv; choosing onlya swaps the sections and removes the old rows
// (command 1002); the condition turned false removes them and true brings
// them back; a library PDT with an error gives the "PDT" box and loads
// nothing.
TEST_F(LibraryPdt, ALibraryParameterBringsItsSections) {
  ASSERT_TRUE(LoadPdtText(kLibraryPdt));
  ReadPar("[driver]\nuse = yes\nlibrary = MYDRV.DLL\n[mydrv_opts]\nspeed = 9\n");
  EXPECT_EQ(Names(), "driver;mydrv_opts;");
  EXPECT_EQ(window.MessageList(), "");
  std::string written = Written();
  EXPECT_NE(written.find("mydrv.so"), std::string::npos) << written;
  EXPECT_NE(written.find("speed  = 9"), std::string::npos) << written;

  doc.SectionAt(1)->tableHandle = 7;
  window.commands.clear();
  Choose("onlya.so");
  EXPECT_EQ(Names(), "driver;onlya_opts;");
  ASSERT_GE(window.commands.size(), 3u);
  EXPECT_EQ(window.commands[0], std::make_pair(cmTableRemoved, DWORD(7)));
  EXPECT_EQ(window.commands[1].first, cmDefinitionsReloaded);
  EXPECT_EQ(window.commands.back().first, cmDocumentModified);

  CVariable* use = doc.scope.FindVariable(kTextHigh, "use");
  ASSERT_NE(use, nullptr);
  bool accepted = false;
  use->SetValue(TextValue(2, "no"), accepted);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(Names(), "driver;");
  use->SetValue(TextValue(3, "yes"), accepted);
  EXPECT_EQ(Names(), "driver;onlya_opts;");

  testing::internal::CaptureStderr();
  ::setenv("QK_MSGBOX_ANSWERS", "4", 1);
  Choose("marked.so");
  ::unsetenv("QK_MSGBOX_ANSWERS");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Names(), "driver;");
  EXPECT_NE(log.find("[PDT] "), std::string::npos) << log;
  EXPECT_NE(log.find("marked.pdt"), std::string::npos) << log;
  EXPECT_NE(log.find("Chyba při čtení definice PARu:"), std::string::npos) << log;
  EXPECT_NE(log.find(" řádek:1 pozice:"), std::string::npos) << log;
}

}  // namespace document_test
}  // namespace qk_pdt

namespace qk_pdt {
namespace document_test {

std::string Blocks(CChannelTable& t) {
  std::string s;
  for (DWORD row = 0; CChannelBlock* b = t.GetBlock(row); row++)
    s += std::to_string(b->first) + ".." + std::to_string(b->last) + ";";
  return s;
}

// A section's channel group follows its variable through the document: a
// move of the whole block is one change; a change the block cannot take
// shows the box "Chybné číslo kanálu" (answered from the script) and keeps
// the block; removing the section releases its block.
TEST_F(Config, ChannelGroupsFollowTheirVariablesThroughTheDocument) {
  ASSERT_TRUE(LoadPdtText(
      "def_section name = 'Move'; var %a% { init_value = 10; };"
      " channels_group { ch_from = %a%; ch_to = %a% + 3; type true, integer; direction true, input }; end_section"
      " def_section name = 'Fixed'; var %b% { init_value = 30; };"
      " channels_group { ch_from = %b%; ch_to = 32; type true, real; direction true, output }; end_section"));
  doc.AddRow(kRootTable, 1);
  doc.AddRow(kRootTable, 1);
  ASSERT_EQ(doc.sections.count, 2u);
  EXPECT_EQ(Blocks(doc.channels), "10..13;30..32;");
  auto variable = [&](DWORD index, const char* name) {
    CSectionDef* s = doc.SectionAt(index);
    return s->scope ? s->scope->FindVariable(kTextHigh, name) : nullptr;
  };
  CVariable* a = variable(0, "a");
  CVariable* b = variable(1, "b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  const int changes = window.changes;
  bool accepted = false;
  doc.SectionAt(0)->Lock();
  a->SetValue(NumberValue(20), accepted);
  doc.SectionAt(0)->Unlock();
  EXPECT_TRUE(accepted);
  EXPECT_EQ(Blocks(doc.channels), "20..23;30..32;");
  EXPECT_EQ(window.changes, changes + 1);

  testing::internal::CaptureStderr();
  ::setenv("QK_MSGBOX_ANSWERS", "4", 1);
  doc.SectionAt(1)->Lock();
  b->SetValue(NumberValue(35), accepted);
  doc.SectionAt(1)->Unlock();
  ::unsetenv("QK_MSGBOX_ANSWERS");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Blocks(doc.channels), "20..23;30..32;");
  EXPECT_NE(log.find("Chybné číslo kanálu"), std::string::npos) << log;
  EXPECT_NE(log.find("Zadané číslo kanálu není platné."), std::string::npos) << log;

  // Removing the first section lets its block go, and only that one.
  CParSheetView sheet;
  sheetlib::Init_();
  doc.AttachWindow(&window, &sheet);
  sheet.Init(vcore::TRect{0, 0, 300, 200}, &doc);
  ASSERT_TRUE(sheet.SelTableRow(kRootTable, 1));
  doc.RemoveSelectedRow(&sheet);
  EXPECT_EQ(Blocks(doc.channels), "30..32;");
  doc.AttachWindow(&window, nullptr);
  sheet.Done();
}

}  // namespace document_test
}  // namespace qk_pdt
