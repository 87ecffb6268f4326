// The library item over a folder of small libraries built for the tests
// (mydrv: A and B; onlya: A; plain: nothing; marked: A and B and a
// constructor that leaves a marker file): the candidates by procedures,
// the run directory and the known drivers; names in the parameter text
// with or without the extension, in any case; the combo box choice and
// the enable condition reloading the library's definition; and no library
// ever loaded by the search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "qk_pdt/containers.h"
#include "qk_pdt/dllitem.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/ide_callback.h"
#include "qk_pdt/pdt_parser.h"
#include "rtbase/str.h"
#include "recording_document.h"
#include "table_document.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/view.h"

namespace qk_pdt {
namespace dllitem_test {

namespace fs = std::filesystem;

// The environment: the test libraries' folder as the run directory and
// one known driver, whose library is onlya.
class CTestEnvironment : public vpdt::CAbstractPdtIdeCallBack {
 public:
  bool GetDriversDirectory(DWORD high, char* directory) override {
    rtbase::StrAssign(high, directory, sizeof QK_PDT_LIBRARIES, QK_PDT_LIBRARIES);
    return true;
  }
  bool GetFirstDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path) override {
    given_ = false;
    return GetNextDriver(nameHigh, name, pathHigh, path);
  }
  bool GetNextDriver(DWORD nameHigh, char* name, DWORD pathHigh, char* path) override {
    if (given_) return false;
    given_ = true;
    rtbase::StrAssign(nameHigh, name, 3, "Drv");
    const std::string p = std::string(QK_PDT_LIBRARIES) + "/onlya.so";
    rtbase::StrAssign(pathHigh, path, static_cast<DWORD>(p.size()), p.c_str());
    return true;
  }

 private:
  bool given_ = false;
};

std::vector<std::string> Names(CDllItem* item) {
  std::vector<std::string> names;
  for (vlist::CListElem* e = item->entries.first; e; e = e->next) names.emplace_back(static_cast<CTextEntry*>(e)->text);
  return names;
}

class LibraryItem : public ::testing::Test {
 protected:
  CTestEnvironment environment;
  CTableDocument doc;
  fs::path marker;

  void SetUp() override {
    IdeCallBack = &environment;
    marker = fs::path(::testing::TempDir()) / "qk_pdt_library_marker";
    fs::remove(marker);
    ::setenv("QK_PDT_MARKER", marker.c_str(), 1);
  }
  void TearDown() override {
    IdeCallBack = nullptr;
    ::unsetenv("QK_PDT_MARKER");
  }
  // A definition with the procedures, and a clone of it (the search).
  CDllItem* Candidates(std::vector<const char*> procedures) {
    CDllItem definition;
    definition.SetDocument(&doc);
    for (const char* p : procedures)
      definition.SetAttribute(kwProcedure, vkString, static_cast<DWORD>(std::strlen(p)), p, nullptr);
    CValueItem* copy = nullptr;
    definition.Clone(copy);
    definition.Done();
    return static_cast<CDllItem*>(copy);
  }
  static void End(CDllItem* item) {
    item->Done();
    delete item;
  }
};

TEST_F(LibraryItem, CandidatesExportEveryProcedure) {
  struct Case {
    std::vector<const char*> procedures;
    std::vector<std::string> dir;  // from the run directory, in any order
    bool driver;                    // onlya.so again, from the known driver
  };
  const Case cases[] = {
      {{"A", "B"}, {"marked.so", "mydrv.so"}, false},
      {{"A"}, {"marked.so", "mydrv.so", "onlya.so"}, true},
      {{}, {"marked.so", "mydrv.so", "onlya.so", "plain.so"}, true},
      {{"A", "B", "C"}, {}, false},
  };
  for (const Case& c : cases) {
    CDllItem* item = Candidates(c.procedures);
    std::vector<std::string> names = Names(item);
    if (c.driver) {
      ASSERT_FALSE(names.empty());
      EXPECT_EQ("onlya.so", names.back()) << "the driver's library comes after the run directory's";
      names.pop_back();
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(c.dir, names);
    EXPECT_EQ(c.dir.empty() && !c.driver, item->currentLibrary == nullptr);
    End(item);
  }
  EXPECT_FALSE(fs::exists(marker)) << "a candidate's code ran";
  // Without an environment the program's run directory is searched, and
  // no drivers.
  IdeCallBack = nullptr;
  const std::string run = vcore::RunPath();
  vcore::SetRunPath(std::string(QK_PDT_LIBRARIES) + "/");
  CDllItem* alone = Candidates({"A"});
  std::vector<std::string> names = Names(alone);
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"marked.so", "mydrv.so", "onlya.so"}), names);
  End(alone);
  vcore::SetRunPath(run);
}

TEST_F(LibraryItem, NamesInTheParameterText) {
  CDllItem* item = Candidates({"A", "B"});
  struct Case {
    const char* text;
    bool found;
    DWORD next;
  };
  const Case cases[] = {
      {"mydrv", true, 5},     {"MYDRV.DLL", true, 9}, {"MyDrv.so", true, 8},
      {"mydrv,1", false, 0},  {"onlya", false, 0},    {"MYDRV.DLLX", true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    item->currentLibrary = nullptr;
    DWORD next = 0;
    bool complete = false, repeatable = true;
    EXPECT_EQ(c.found, item->MatchStep(c.text, 0, next, complete, repeatable));
    if (c.found) {
      EXPECT_EQ(c.next, next);
    }
    EXPECT_EQ(c.found, item->SetValueFromText(c.text, 0, static_cast<DWORD>(std::strlen(c.text)) - 1));
    if (!c.found) continue;
    char written[kTextHigh + 1] = {};
    ASSERT_TRUE(item->AppendValueText(kTextHigh, written));
    EXPECT_STREQ("mydrv.so", written) << "the candidate's name as found";
  }
  End(item);
}

TEST_F(LibraryItem, ChoiceAndConditionReloadTheLibrarysDefinition) {
  ASSERT_TRUE(view::Init_());
  CDllItem* item = Candidates({"A"});
  doc.libraryLoads.clear();  // the definition's own removal when it ended
  const std::vector<std::string> names = Names(item);
  item->ApplyDefault();
  ASSERT_EQ(1u, doc.libraryLoads.size());
  EXPECT_EQ(names.front(), doc.libraryLoads[0]);
  // The combo box lists the candidates with the current one selected; a
  // choice of another loads that library's definition.
  DWORD index = 1;
  CCellEditContext* context = nullptr;
  view::CView* editor = nullptr;
  item->CreateCellEditor(index, context, editor);
  ASSERT_NE(nullptr, context);
  ASSERT_EQ(static_cast<int>(names.size()), context->comboBox->Count());
  EXPECT_EQ(0, context->comboBox->GetSel());
  context->comboBox->SetSel(1);
  item->AcceptCellEditor(context, true);
  delete context;
  ASSERT_EQ(2u, doc.libraryLoads.size());
  EXPECT_EQ(names[1], doc.libraryLoads[1]);
  char cell[kTextHigh + 1] = {};
  index = 1;
  bool disabled = true;
  item->GetCellText(index, kTextHigh, cell, 1, disabled);
  EXPECT_EQ(names[1], cell);
  EXPECT_FALSE(disabled);

  // An enable condition that turns false removes the library's
  // definitions; true brings them back.
  CRecordingDocument scopes;
  CVarScope root;
  root.SetOwner(&scopes);
  CVarRefItem* ref = root.Resolve(2, "on", false);
  CVariable* on = ref->FindVariable();
  auto* expression = new CExpression;
  expression->AddNode(new CItemRefNode(ref));
  item->condition = new CCondition;
  item->condition->expression = expression;
  bool ok = true;
  for (bool value : {false, true}) {
    on->value = BooleanValue(value);
    item->VariableChanged(on, on->value, ok);
  }
  ASSERT_EQ(4u, doc.libraryLoads.size());
  EXPECT_EQ("", doc.libraryLoads[2]);
  EXPECT_EQ(names[1], doc.libraryLoads[3]);
  End(item);
  EXPECT_EQ("", doc.libraryLoads.back()) << "disposing removes what the item loaded";
  root.Clear();
}

}  // namespace dllitem_test
}  // namespace qk_pdt
