// The imported modules' editors in the inspectors' host over the compiled
// fixture (a local module "other" and a remote module "faraway" with two
// servers): the list (golden, a login server's password as asterisks), new
// modules from the "<přidat>" row, scope and required written back, the
// servers read entry by entry, a password with an apostrophe through two
// compiles, a refused name and deleting the modules.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <string>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_di/modules_editor.h"
#include "qk_di/server_list.h"
#include "views/vcont.h"
#include "views/vtest.h"

using namespace qk::literals;

namespace modules_editor_tests {

using qk::DWORD;
using qk_diimp::CModulesSheet;

class ModulesEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_modules_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    di = host->inspector;
    qk_dicom::CDITreeViewerItem* item = host->ItemOf("Moduly");
    ASSERT_NE(nullptr, item);
    di->tree->SelectItem(item, true);
    editor = dynamic_cast<qk_diimp::CModulesEditor*>(di->currentEditor);
    ASSERT_NE(nullptr, editor);
    sheet = &editor->sheet;
  }
  void TearDown() override {
    host.reset();
    home_.reset();
  }
  std::string Cell(DWORD row, DWORD column) {
    char text[1024] = "";
    DWORD colour = 0;
    sheet->DS_ReadDataString(qk_diimp::kModulesTable, row, column, sizeof text - 1, text, colour);
    return text;
  }
  DWORD RowOf(const std::string& name) {
    for (DWORD r = 1; sheet->ModuleAt(r) != nullptr; ++r)
      if (qk_diimp::ModuleFieldText(sheet->ModuleAt(r), qk_diimp::mfName) == name) return r;
    return 0;
  }
  // Opens a cell, lets the test set its editor and leaves it (or cancels).
  template <class T, class F>
  void Edit(DWORD row, DWORD column, F set, bool cancel = false) {
    sheet->ShowCellEditor(row, column);
    auto* box = dynamic_cast<T*>(sheet->cellEditor);
    ASSERT_NE(nullptr, box) << row << "," << column;
    set(*box);
    sheet->HideCellEditor(cancel);
  }
  void Choose(DWORD row, DWORD column, const std::string& word) {
    Edit<vcont::CComboBox>(row, column, [&](vcont::CComboBox& b) {
      for (std::int32_t i = 1; i <= b.Count(); ++i)
        if (b.GetString(i) == word) b.SetSelIndex(i);
    });
  }
  void Servers(DWORD row, const std::string& text) {
    Edit<qk_diimp::CServerListBox>(row, qk_diimp::mfServers, [&](qk_diimp::CServerListBox& b) {
      b.SetValueText(DWORD(text.size()), text.c_str());
    });
  }
  std::string Written() { return host->WrittenBack(); }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
  qk_diimp::CModulesEditor* editor = nullptr;
  CModulesSheet* sheet = nullptr;
};

TEST_F(ModulesEditor, TheListShowsTheModulesWithPasswordsMasked) {
  EXPECT_EQ(3u, sheet->DS_ReadRowsCount(qk_diimp::kModulesTable));
  const DWORD faraway = RowOf("faraway");
  ASSERT_NE(0u, faraway);
  EXPECT_EQ("imported_remotely", Cell(faraway, qk_diimp::mfScope));
  // Two servers as one text in both editors.
  const std::string two = "'plant-a', 'faraway.qk'; 'plant-b', 'faraway.qk'";
  EXPECT_EQ(two, Cell(faraway, qk_diimp::mfServers));
  EXPECT_EQ("<přidat>"_cz, Cell(3, 1));
  // An unchanged text writes nothing.
  sheet->SetSaved(true);
  Servers(faraway, two);
  EXPECT_TRUE(sheet->DataSaved());
  // A login server: the cell shows its password as asterisks.
  Servers(faraway, "'plant-a', 'faraway.qk', 'op', 'secret', true");
  EXPECT_FALSE(sheet->DataSaved());
  EXPECT_EQ("'plant-a', 'faraway.qk', 'op', '******', true", Cell(faraway, qk_diimp::mfServers));
  ExpectGolden("modules_list", vtest::WindowImage(&host->win), 0, 0.02);

  qk_dicom::CDITreeViewerItem* item = host->ItemOf("Moduly\\faraway");
  ASSERT_NE(nullptr, item);
  di->tree->SelectItem(item, true);
  auto* one = dynamic_cast<qk_diimp::CModuleEditor*>(di->currentEditor);
  ASSERT_NE(nullptr, one);
  char text[256] = "";
  DWORD colour = 0;
  one->sheet.DS_ReadDataString(qk_diimp::kModulesTable, qk_diimp::mfServers, 2, sizeof text - 1, text, colour);
  EXPECT_EQ("'plant-a', 'faraway.qk', 'op', '******', true", std::string(text));
}

TEST_F(ModulesEditor, TheNewRowMakesAModuleEvenWhenTheEditIsCancelled) {
  Edit<vcont::CEditBox>(3, qk_diimp::mfName, [](vcont::CEditBox&) {}, true);
  EXPECT_EQ(4u, sheet->DS_ReadRowsCount(qk_diimp::kModulesTable));
  EXPECT_EQ("nový_modul_1"_cz, Cell(3, qk_diimp::mfName));
  EXPECT_NE(nullptr, host->ItemOf("Moduly\\nový_modul_1"_cz));
  EXPECT_NE(std::string::npos, Written().find("module nový_modul_1"_cz));
  // The empty first entry of a new module's scope list clears its bits.
  sheet->ShowCellEditor(4, qk_diimp::mfScope);
  auto* scope = dynamic_cast<vcont::CComboBox*>(sheet->cellEditor);
  ASSERT_NE(nullptr, scope);
  EXPECT_EQ("", scope->GetString(1));
  EXPECT_EQ(1, scope->GetSelIndex());
  sheet->HideCellEditor(false);
  qk_data::CImportedModule* made = sheet->ModuleAt(4);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(0u, made->Scope & qk_attr::kScopeBits);
}

TEST_F(ModulesEditor, ScopeRequiredAndServersAreWrittenBack) {
  const DWORD other = RowOf("other");
  Choose(other, qk_diimp::mfScope, "imported_remotely");
  Choose(other, qk_diimp::mfRequired, "continuously");
  // The second entry cannot be read: it and the one after it are dropped.
  Servers(other, "'host-a', 'other.qk', 'op', 'it''s', false; 'broken; 'host-c', 'other.qk'");
  EXPECT_EQ("imported_remotely", Cell(other, qk_diimp::mfScope));
  EXPECT_EQ("'host-a', 'other.qk', 'op', '****', false", Cell(other, qk_diimp::mfServers));
  const std::string source = Written();
  const std::size_t module = source.find("module other");
  ASSERT_NE(std::string::npos, module) << source;
  EXPECT_NE(std::string::npos, source.find("imported_remotely", module)) << source;
  EXPECT_NE(std::string::npos, source.find("required = continuously", module)) << source;
  // The password comes back unchanged through two compiles.
  EXPECT_NE(std::string::npos, source.find("'host-a', 'other.qk', 'op', 'it''s', false", module)) << source;
  EXPECT_EQ(std::string::npos, source.find("host-c")) << source;
  // "on_startup" sets its bit; the language leaves that default unwritten.
  Choose(other, qk_diimp::mfRequired, "on_startup");
  EXPECT_EQ(qk_attr::sfRequiredOnStartup, sheet->ModuleAt(other)->Scope & qk_attr::kRequiredBits);
  EXPECT_EQ(std::string::npos, Written().find("required = continuously"));
}

TEST_F(ModulesEditor, ARefusedNameKeepsTheOldOneAndDeletingTheLastClearsTheMark) {
  const DWORD other = RowOf("other");
  Edit<vcont::CEditBox>(other, qk_diimp::mfName, [](vcont::CEditBox& b) { b.SetText("faraway"); });
  EXPECT_EQ("other", Cell(other, qk_diimp::mfName));
  // The cell editor opens again with the refused text.
  auto* again = dynamic_cast<vcont::CEditBox*>(sheet->cellEditor);
  ASSERT_NE(nullptr, again);
  EXPECT_EQ("faraway", again->Text());
  sheet->HideCellEditor(true);
  // A free name renames the module and its tree item.
  Edit<vcont::CEditBox>(other, qk_diimp::mfName, [](vcont::CEditBox& b) { b.SetText("nearby"); });
  EXPECT_EQ("nearby", Cell(other, qk_diimp::mfName));
  EXPECT_NE(std::string::npos, Written().find("module nearby"));

  EXPECT_TRUE(sheet->DS_DeleteRowNumber(qk_diimp::kModulesTable, 1));
  EXPECT_TRUE(host->compiler->Blocks[qk_comp::bkImport].Flag1 != 0);
  EXPECT_TRUE(sheet->DS_DeleteRowNumber(qk_diimp::kModulesTable, 1));
  EXPECT_EQ(1u, sheet->DS_ReadRowsCount(qk_diimp::kModulesTable));
  EXPECT_EQ(0, host->compiler->Blocks[qk_comp::bkImport].Flag1);
  EXPECT_EQ(std::string::npos, Written().find("end_import"));
}

TEST_F(ModulesEditor, TheToolBoxAnswersForItsEditorOnly) {
  qke_di::TAnswer a;
  EXPECT_TRUE(editor->toolBoxQuery.GetView(2, 2, 4, 1, a));
  EXPECT_EQ(qk_diimp::cmAppendModule, a.value);
  EXPECT_TRUE(editor->toolBoxQuery.GetView(2, 2, 4, 2, a));
  EXPECT_EQ(qk_diimp::cmDeleteModule, a.value);
  EXPECT_FALSE(editor->toolBoxQuery.GetView(2, 2, 4, 3, a));
  EXPECT_FALSE(editor->toolBoxQuery.GetView(2, 2, 5, 1, a));
}

}  // namespace modules_editor_tests
