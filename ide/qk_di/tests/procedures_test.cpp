// The procedures of data sections through the real compiler and scheduler
// of the inspectors' host: the text a new procedure is made of, creating,
// replacing (first, middle and last of a section, refusals keeping the old
// procedure) and removing procedures with the section's run and the
// application's written source checked, the signature texts and the rows
// of the procedures list.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_di/editor_texts.h"
#include "qk_di/procedures.h"
#include "qk_di/procedures_editor.h"
#include "qk_expr/section.h"
#include "qk_proc/parameters.h"
#include "qk_sys/scheduler.h"
#include "views/vtest.h"

using namespace qk::literals;

namespace procedures_tests {

using qk::DWORD;
using qk_proc::CProcedureListElem;

class Procedures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_procedures_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    qk_dicom::CDITreeViewerItem* item = host->ItemOf("Datové elementy\\var Spare"_cz);
    ASSERT_NE(nullptr, item);
    spare = item->section;
    ASSERT_NE(nullptr, spare);
  }
  void TearDown() override {
    host.reset();
    home_.reset();
  }
  // The names of the section's run, first to last.
  static std::vector<std::string> Run(qk_expr::CDataElementSection* section) {
    std::vector<std::string> names;
    for (auto* e = static_cast<vlist::CListElem*>(section->FirstProcedure); e != nullptr; e = e->next) {
      std::string name = static_cast<CProcedureListElem*>(e)->Decoration;
      names.push_back(name.substr(0, name.find('#')));
      if (e == section->LastProcedure) break;
    }
    return names;
  }
  static CProcedureListElem* Named(qk_expr::CDataElementSection* section, const std::string& name) {
    for (auto* e = static_cast<vlist::CListElem*>(section->FirstProcedure); e != nullptr; e = e->next) {
      auto* p = static_cast<CProcedureListElem*>(e);
      const std::string d = p->Decoration;
      if (d.substr(0, d.find('#')) == name) return p;
      if (e == section->LastProcedure) break;
    }
    return nullptr;
  }
  bool Create(const std::string& header, DWORD type, std::string* message = nullptr) {
    char msg[256] = "";
    const bool ok = qk_diprc::CreateProcedure(host->compiler, spare, DWORD(header.size()), header.c_str(), type,
                                              sizeof msg - 1, msg);
    if (message != nullptr) *message = msg;
    return ok;
  }
  qk_diprc::TReplaceResult Replace(CProcedureListElem*& p, const std::string& text, std::string* message = nullptr) {
    char msg[256] = "";
    DWORD errors = 0;
    const qk_diprc::TReplaceResult r =
        qk_diprc::ReplaceProcedure(host->compiler, spare, p, DWORD(text.size()), text.c_str(), sizeof msg - 1, msg,
                                   errors);
    if (message != nullptr) *message = msg;
    return r;
  }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_expr::CDataElementSection* spare = nullptr;
};

TEST(ProcedureText, HeaderBodyAndReturnLineByResultType) {
  struct Case {
    const char* header;
    DWORD type;
    const char* text;
  } cases[] = {
      {"Check(): boolean", 2, "Check(): boolean;\r\nbegin\r\n  return false;\r\nend_procedure;"},
      {"Go();", 0, "Go();\r\nbegin\r\nend_procedure;"},
      {"Count(): integer", 5, "Count(): integer;\r\nbegin\r\n  return 0;\r\nend_procedure;"},
      {"Name(): string", 14, "Name(): string;\r\nbegin\r\n  return '';\r\nend_procedure;"},
      {"Raw(): buffer", 12, "Raw(): buffer;\r\nbegin\r\nend_procedure;"},
  };
  for (const Case& c : cases) {
    char text[2048] = "";
    qk_diprc::CreateProcedureText(DWORD(std::strlen(c.header)), c.header, c.type, sizeof text - 1, text);
    EXPECT_STREQ(c.text, text) << c.header;
  }
}

TEST_F(Procedures, CreatedProceduresJoinTheSectionsRunAndTheSource) {
  ASSERT_EQ((std::vector<std::string>{"Spare.Reset"}), Run(spare));
  std::string message;
  ASSERT_TRUE(Create("Check(): boolean", 2, &message)) << message;
  ASSERT_TRUE(Create("Count(limit : integer): integer", 5, &message)) << message;
  EXPECT_EQ((std::vector<std::string>{"Spare.Reset", "Spare.Check", "Spare.Count"}), Run(spare));
  const std::string source = host->WrittenBack();
  const std::size_t check = source.find("procedure Check");
  ASSERT_NE(std::string::npos, check) << source;
  EXPECT_NE(std::string::npos, source.find("return false", check)) << source;
  EXPECT_NE(std::string::npos, source.find("procedure Count")) << source;
  // The other sections' procedures stay theirs.
  EXPECT_NE(std::string::npos, source.find("procedure OnChange")) << source;
  EXPECT_LT(source.find("procedure Reset"), check);

  // A header the scheduler cannot read answers false with its message.
  EXPECT_FALSE(Create("(): boolean", 2, &message));
  EXPECT_NE("", message);
}

TEST_F(Procedures, SignatureAndDisplayName) {
  ASSERT_TRUE(Create("Count(limit : integer): integer", 5));
  char text[1024] = "";
  qk_diprc::GetProcedureSignature(Named(spare, "Spare.Count"), sizeof text - 1, text);
  EXPECT_EQ("Spare.Count( limit : integer ): integer;", std::string(text));
  qk_diprc::GetProcedureDisplayName(Named(spare, "Spare.Count"), sizeof text - 1, text);
  EXPECT_EQ("Count( limit : integer ): integer", std::string(text));
  // Cut at the capacity.
  char cut[16] = {};
  qk_diprc::GetProcedureSignature(Named(spare, "Spare.Count"), 9, cut);
  EXPECT_EQ("Spare.Coun", std::string(cut));
}

TEST_F(Procedures, RecompiledProceduresKeepTheirPlaces) {
  ASSERT_TRUE(Create("Second()", 0));
  ASSERT_TRUE(Create("Third()", 0));
  const std::vector<std::string> order{"Spare.Reset", "Spare.Second", "Spare.Third"};
  // First, middle and last, each given a body of its own.
  for (const char* name : {"Reset", "Second", "Third"}) {
    CProcedureListElem* p = Named(spare, std::string("Spare.") + name);
    ASSERT_NE(nullptr, p);
    std::string message;
    const std::string text = std::string("procedure ") + name + "();\r\nbegin\r\n  spare_value = " +
                             std::to_string(std::strlen(name)) + "\r\nend_procedure;";
    ASSERT_EQ(qk_diprc::rrReplaced, Replace(p, text, &message)) << name << ": " << message;
    EXPECT_EQ(p, Named(spare, std::string("Spare.") + name));
    EXPECT_EQ(order, Run(spare)) << name;
  }
  EXPECT_EQ(Named(spare, "Spare.Reset"), spare->FirstProcedure);
  EXPECT_EQ(Named(spare, "Spare.Third"), spare->LastProcedure);
  const std::string source = host->WrittenBack();
  const std::size_t reset = source.find("procedure Reset"), second = source.find("procedure Second"),
                    third = source.find("procedure Third");
  ASSERT_NE(std::string::npos, third) << source;
  EXPECT_LT(reset, second);
  EXPECT_LT(second, third);
  EXPECT_NE(std::string::npos, source.find("spare_value = 6", second)) << source;
  EXPECT_NE(std::string::npos, source.find("procedure OnActivate")) << source;
}

TEST_F(Procedures, RefusedTextsKeepTheOldProcedure) {
  ASSERT_TRUE(Create("Second()", 0));
  CProcedureListElem* reset = Named(spare, "Spare.Reset");
  CProcedureListElem* p = reset;
  const std::string before = host->WrittenBack();
  std::string message;
  // Another first word.
  EXPECT_EQ(qk_diprc::rrFailed, Replace(p, "begin\r\nend_procedure;", &message));
  EXPECT_EQ(std::string(qk_di_::_ProcedureExpected), message);
  // A body the compiler refuses.
  EXPECT_EQ(qk_diprc::rrFailed, Replace(p, "procedure Reset();\r\nbegin\r\n  nowhere = 1\r\nend_procedure;", &message));
  // Blanks and a comment only.
  EXPECT_EQ(qk_diprc::rrEmpty, Replace(p, "  (* nothing *)\r\n"));
  EXPECT_EQ(reset, p);
  EXPECT_EQ((std::vector<std::string>{"Spare.Reset", "Spare.Second"}), Run(spare));
  EXPECT_EQ(before, host->WrittenBack());
}

TEST_F(Procedures, RemovedProceduresLeaveTheRunAndTheSource) {
  ASSERT_TRUE(Create("Second()", 0));
  ASSERT_TRUE(Create("Third()", 0));
  CProcedureListElem* p = Named(spare, "Spare.Second");
  qk_diprc::RemoveProcedure(host->compiler, spare, p);
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ((std::vector<std::string>{"Spare.Reset", "Spare.Third"}), Run(spare));
  for (const char* name : {"Spare.Third", "Spare.Reset"}) {
    p = Named(spare, name);
    qk_diprc::RemoveProcedure(host->compiler, spare, p);
  }
  EXPECT_EQ(nullptr, spare->FirstProcedure);
  EXPECT_EQ(nullptr, spare->LastProcedure);
  qk_diprc::RemoveProcedure(host->compiler, spare, p);  // null: nothing
  const std::string source = host->WrittenBack();
  EXPECT_EQ(std::string::npos, source.find("procedure Reset")) << source;
  EXPECT_NE(std::string::npos, source.find("procedure OnChange")) << source;
  // A section without procedures takes a new one as its first and last.
  ASSERT_TRUE(Create("Again()", 0));
  EXPECT_EQ((std::vector<std::string>{"Spare.Again"}), Run(spare));
  EXPECT_NE(std::string::npos, host->WrittenBack().find("procedure Again"));
}

TEST_F(Procedures, SignatureRowsOfOneKind) {
  vlist::CList users, events;
  qk_diprc::CSignatureEnumerator enumerator;
  enumerator.Init(&users, true);
  spare->DescribeProcedures(30, &enumerator);
  enumerator.Init(&events, false);
  spare->DescribeProcedures(30, &enumerator);
  ASSERT_EQ(1u, users.count);
  auto* row = static_cast<qk_diprc::CSignatureListElem*>(users.first);
  EXPECT_TRUE(row->defined);
  EXPECT_EQ("Reset", std::string(row->text));
  ASSERT_LT(0u, events.count);
  for (vlist::CListElem* e = events.first; e != nullptr; e = e->next) {
    auto* r = static_cast<qk_diprc::CSignatureListElem*>(e);
    EXPECT_FALSE(r->defined) << r->text;
    EXPECT_EQ(std::string::npos, std::string(r->text).find("Spare.")) << r->text;
    EXPECT_NE(';', std::string(r->text).back()) << r->text;
  }
  users.DisposeList();
  events.DisposeList();
}

}  // namespace procedures_tests

namespace procedures_tests {

class ProceduresList : public Procedures {
 protected:
  qk_diprc::CProceduresEditor* Show(const std::string& path) {
    // The procedures are in the tree with the expert attributes.
    if (!host->inspector->expertAttributesButton->Checked()) {
      host->inspector->expertAttributesButton->SetChecked(true);
      host->inspector->CreateTree(qk_di::ditAll);
    }
    qk_dicom::CDITreeViewerItem* item = host->ItemOf(path);
    EXPECT_NE(nullptr, item) << di_tests::Utf8(path);
    if (item == nullptr) return nullptr;
    host->inspector->tree->SelectItem(item, true);
    return dynamic_cast<qk_diprc::CProceduresEditor*>(host->inspector->currentEditor);
  }
  static std::string Cell(qk_diprc::CProceduresSheet* sheet, DWORD row, DWORD* colour) {
    char text[256] = "";
    *colour = 0;
    if (!sheet->DS_ReadDataString(qk_diprc::kProceduresTable, row, 1, sizeof text - 1, text, *colour)) return "(none)";
    return text;
  }
};

TEST_F(ProceduresList, EventProceduresOfASectionWithTheUndefinedGrey) {
  // An event procedure defined into the section: placed after its run.
  qk_dicom::CDITreeViewerItem* derived = host->ItemOf("Datové elementy\\expression derived"_cz);
  ASSERT_NE(nullptr, derived);
  qk_expr::CDataElementSection* section = derived->section;
  void* const last = section->LastProcedure;
  CProcedureListElem* none = nullptr;
  const std::string text = "procedure OnStartup();\r\nbegin\r\n  level = 1\r\nend_procedure;";
  char msg[256] = "";
  DWORD errors = 0;
  ASSERT_EQ(qk_diprc::rrReplaced, qk_diprc::ReplaceProcedure(host->compiler, section, none, DWORD(text.size()),
                                                             text.c_str(), sizeof msg - 1, msg, errors))
      << msg;
  EXPECT_EQ(none, section->LastProcedure);
  EXPECT_EQ(none, static_cast<vlist::CListElem*>(last)->next);
  EXPECT_NE(std::string::npos, host->WrittenBack().find("procedure OnStartup")) << "written";
  qk_diprc::CProceduresEditor* editor = Show("Datové elementy\\expression derived\\Událostní procedury"_cz);
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ(22u, editor->GetEditorContext());
  EXPECT_EQ(std::string(qk_di_::_EventProcListTitle), editor->head->title);
  qk_diprc::CProceduresSheet* sheet = editor->sheet;
  ASSERT_LT(1u, sheet->DS_ReadRowsCount(qk_diprc::kProceduresTable));
  DWORD defined = 0, grey = 0;
  for (DWORD row = 1; row <= sheet->DS_ReadRowsCount(qk_diprc::kProceduresTable); ++row) {
    DWORD colour = 0;
    const std::string cell = Cell(sheet, row, &colour);
    if (cell.rfind("OnStartup", 0) == 0) {
      ++defined;
      EXPECT_NE(qk_diprc::kUndefinedColour, colour);
    } else {
      ++grey;
      EXPECT_EQ(qk_diprc::kUndefinedColour, colour) << cell;
    }
  }
  EXPECT_EQ(1u, defined);
  EXPECT_LT(0u, grey);
  DWORD colour = 0;
  EXPECT_EQ("(none)", Cell(sheet, sheet->DS_ReadRowsCount(qk_diprc::kProceduresTable) + 1, &colour));
  ExpectGolden("procedures_event_list", vtest::WindowImage(&host->win));

  // The user procedures of another section, under the other head.
  editor = Show("Datové elementy\\var Spare\\Uživatelské procedury"_cz);
  ASSERT_NE(nullptr, editor);
  EXPECT_EQ(std::string(qk_di_::_UserProcListTitle), editor->head->title);
  ASSERT_EQ(1u, editor->sheet->DS_ReadRowsCount(qk_diprc::kProceduresTable));
  EXPECT_EQ("Reset", Cell(editor->sheet, 1, &colour));
}

}  // namespace procedures_tests
