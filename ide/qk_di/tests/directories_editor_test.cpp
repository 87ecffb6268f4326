// The directories editor in the inspectors' host over the compiled fixture
// (two masks): the list (golden), directories split and trimmed, rules
// inserted and deleted with their directories, the commands disabled on
// the new row, the path box's two choosers answered by the dialog script,
// rules changed behind the editor's back, a fixture without a directories
// block, and the editor made without header, receiver and settings.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_di/directories_editor.h"
#include "qk_di/values.h"
#include "rtbase/redir.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "w32/registry.h"

using namespace qk::literals;

namespace directories_editor_tests {

using qk::DWORD;
using qk_dired::CDirectoriesSheet;
using qk_dired::kDirectoriesTable;

// Reads the rules from the compiler and not from the sheet, so a test sees what an edit really
// stored. A rule without directories comes out as its mask followed by " = ", for example "? = "
// with the blank at the end.
std::vector<std::string> Rules(qk_comp::CCompiler* c) {
  std::vector<std::string> out;
  for (const FIOR::TRedRule* r = c->Redirection.rules; r != nullptr; r = r->next)
    out.push_back(std::string(r->pattern) + " = " + qk_dired::JoinedDirectories(r));
  return out;
}

// A copy of the fixture's folder whose application has no directories
// block.
class CFixtureCopy {
 public:
  // The whole folder is copied, since the application may need the files beside it, and then the
  // copied inspector.qk is overwritten with the shortened text.
  CFixtureCopy() {
    namespace fs = std::filesystem;
    // The process number keeps test programs that run at the same time out of each other's
    // folders. A folder left under the same name is removed before the copy, because copy_file
    // fails on a file that already exists.
    dir_ = ::testing::TempDir() + "qk_di_dirs_copy_" + std::to_string(getpid());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const fs::directory_entry& e : fs::directory_iterator(QK_TEST_DATA_DIR))
      if (e.is_regular_file()) fs::copy_file(e.path(), fs::path(dir_) / e.path().filename());
    std::string text = di_host::ReadFile(di_host::DataPath("inspector.qk"));
    // The line break is part of the searched text, so the closing line cannot match: there a
    // semicolon follows the word.
    const std::size_t from = text.find("directories\n");
    const std::string end = "end_directories;\n";
    const std::size_t to = text.find(end);
    // The cut includes the closing line, which has 17 characters. With from = 100 and to = 160 it
    // removes 160 + 17 - 100 = 77 characters. If a marker is not found the text stays whole, and
    // the test that expects a single row fails.
    if (from != std::string::npos && to != std::string::npos) text.erase(from, to + end.size() - from);
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before a compile opens it.
    std::ofstream(Path(), std::ios::binary) << text;
  }
  ~CFixtureCopy() {
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path() const { return dir_ + "/inspector.qk"; }

 private:
  std::string dir_;
};

// Opening is a call of its own and not part of SetUp, because a test may need another fixture
// compiled. Cell and Type work through the sheet pointer, which a test may point at a different
// editor's sheet.
class DirectoriesEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void Open(const std::string& fixture = di_host::DataPath("inspector.qk")) {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_dirs_");
    host = std::make_unique<di_host::CHost>(fixture);
    ASSERT_TRUE(host->ok) << host->Messages();
    di = host->inspector;
    qk_dicom::CDITreeViewerItem* item = host->ItemOf("Adresáře"_cz);
    ASSERT_NE(nullptr, item);
    di->tree->SelectItem(item, true);
    editor = dynamic_cast<qk_dired::CDirectoriesEditor*>(di->currentEditor);
    ASSERT_NE(nullptr, editor);
    sheet = &editor->sheet;
  }
  void TearDown() override {
    host.reset();
    home_.reset();
  }
  // Reads through the sheet's data source, not from the painted cells. The size passed leaves room
  // for the closing zero, and the colour is required by the call but not used.
  std::string Cell(DWORD row, DWORD column) {
    char text[1024] = "";
    DWORD colour = 0;
    sheet->DS_ReadDataString(kDirectoriesTable, row, column, sizeof text - 1, text, colour);
    return text;
  }
  // Opens a cell, types into its editor and leaves it (or cancels).
  void Type(DWORD row, DWORD column, const std::string& text, bool cancel = false) {
    sheet->ShowCellEditor(row, column);
    ASSERT_NE(nullptr, sheet->cellEditor) << row << "," << column;
    // The directories column edits in a path box with an edit box inside it, the mask column in a
    // plain edit box, so both types are tried. Anything else fails the test instead of leaving the
    // cell silently unchanged.
    if (auto* paths = dynamic_cast<qk_dired::CPathListBox*>(sheet->cellEditor)) paths->edit->SetText(text.c_str());
    else if (auto* box = dynamic_cast<vcont::CEditBox*>(sheet->cellEditor)) box->SetText(text.c_str());
    else FAIL() << "no edit box";
    // Leaving with false stores the text, leaving with true drops it.
    sheet->HideCellEditor(cancel);
  }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
  qk_dired::CDirectoriesEditor* editor = nullptr;
  CDirectoriesSheet* sheet = nullptr;
};

// Two kinds of empty run behave differently. Semicolons side by side are skipped, so "a; b;;c"
// gives three items, while a run of blanks trimmed to nothing ends the list, so "a; \t ;b" gives
// just "a".
TEST(DirectoryItems, RunsBetweenSemicolonsAreTrimmedUpToTheFirstEmptyOne) {
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"a; b;;c", {"a", "b", "c"}},
      {"  one\t;two  ", {"one", "two"}},
      {";;lead", {"lead"}},
      {"a; \t ;b", {"a"}},
      {"", {}},
      {" ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.items, qk_dired::DirectoryItems(c.text)) << '"' << c.text << '"';
}

TEST_F(DirectoriesEditor, TheMasksAndTheNewRowAreShown) {
  Open();
  // Two rules and the row for a new one, which is the last and has no rule behind it.
  EXPECT_EQ(3u, sheet->DS_ReadRowsCount(kDirectoriesTable));
  EXPECT_EQ("*.par", Cell(1, qk_dired::dcMask));
  EXPECT_EQ("params", Cell(1, qk_dired::dcDirectories));
  EXPECT_EQ("maps", Cell(2, qk_dired::dcDirectories));
  EXPECT_EQ("<nová>"_cz, Cell(3, qk_dired::dcMask));
  EXPECT_EQ("", Cell(3, qk_dired::dcDirectories));
  ExpectGolden("directories_list", vtest::WindowImage(&host->win), 0, 0.02);
}

TEST_F(DirectoriesEditor, DirectoriesAreStoredAsItemsAndWrittenBack) {
  Open();
  // The text is split into a, b and c and joined again with "; " when read, so the cell shows the
  // normal form and not what was typed.
  Type(1, qk_dired::dcDirectories, " a; b;;c ");
  EXPECT_EQ("a; b; c", Cell(1, qk_dired::dcDirectories));
  EXPECT_FALSE(sheet->DataSaved());
  // An item of blanks ends the list.
  Type(2, qk_dired::dcDirectories, "maps;  ;lost");
  Type(2, qk_dired::dcMask, "*.DMF");
  const std::string source = host->WrittenBack();
  EXPECT_NE(std::string::npos, source.find("'*.par' = 'a', 'b', 'c';")) << source;
  EXPECT_NE(std::string::npos, source.find("'*.DMF' = 'maps';")) << source;
  EXPECT_EQ(std::string::npos, source.find("'lost'")) << source;
  // A cancelled edit and an unchanged text change nothing.
  sheet->SetSaved(true);
  Type(1, qk_dired::dcMask, "*.x", true);
  Type(1, qk_dired::dcDirectories, "a; b; c");
  EXPECT_TRUE(sheet->DataSaved());
  EXPECT_EQ("*.par", Cell(1, qk_dired::dcMask));
}

TEST_F(DirectoriesEditor, InsertingAndDeletingRules) {
  Open();
  // Calls made while the editor was opened are dropped, so a SetSaved found below comes from the
  // insertion.
  host->ide.calls.clear();
  vcore::TEvent insert;
  insert.Kind = vcore::evCommand;
  insert.Code = qk_dired::cmInsertRule;
  editor->ReceiveEvent(&insert);
  // A kind of 0 marks the event as handled, which keeps it from being acted on again.
  EXPECT_EQ(0u, insert.Kind);
  // The first row was selected: the new rule stands before it.
  EXPECT_EQ((std::vector<std::string>{"? = ", "*.par = params", "*.dmf = maps"}), Rules(host->compiler));
  EXPECT_FALSE(host->ide.CallsOf("SetSaved").empty());
  // Deleting frees the rule with its directories (ASan sees any leak).
  EXPECT_TRUE(sheet->DS_DeleteRowNumber(kDirectoriesTable, 2));
  EXPECT_TRUE(sheet->DS_DeleteRowNumber(kDirectoriesTable, 2));
  EXPECT_EQ((std::vector<std::string>{"? = "}), Rules(host->compiler));
  // The row without a rule.
  EXPECT_FALSE(sheet->DS_DeleteRowNumber(kDirectoriesTable, 2));
  EXPECT_EQ(2u, sheet->DS_ReadRowsCount(kDirectoriesTable));
  // WrittenBack also compiles the generated source, so this shows that a rule left without
  // directories can be read again.
  const std::string source = host->WrittenBack();
  EXPECT_EQ(std::string::npos, source.find("params")) << source;
}

TEST_F(DirectoriesEditor, InsertAndDeleteAreDisabledOnTheNewRow) {
  Open();
  // The menu the environment shows for the editor's key.
  qke_di::TEditorControlRecord* entry = nullptr;
  ASSERT_TRUE(host->ide.LookupEditor(2, qk_dired::kDirectoriesContext, entry));
  view::CMenuBar* menu = entry->menuBar;
  ASSERT_NE(nullptr, menu);
  host->ide.calls.clear();
  // With two rules, row 3 is the new row.
  sheet->SelRowNumber(3);
  const std::vector<di_host::CRecordingIDE::Call> off = {{"Disable", 2, qk_dired::cmInsertRule},
                                                         {"Disable", 2, qk_dired::cmDeleteRule}};
  // The recorder keeps the editor and the command of each call but not the key, so the menu itself
  // is asked below.
  EXPECT_EQ(off, host->ide.CallsOf("Disable"));
  EXPECT_TRUE(host->ide.CallsOf("Enable").empty());
  // The calls reach the menu of key 3.
  EXPECT_FALSE(menu->IsEnabled(qk_dired::cmInsertRule));
  EXPECT_FALSE(menu->IsEnabled(qk_dired::cmDeleteRule));
  sheet->SelRowNumber(2);
  EXPECT_TRUE(menu->IsEnabled(qk_dired::cmInsertRule));
  EXPECT_TRUE(menu->IsEnabled(qk_dired::cmDeleteRule));
  // The tool box answers for its own editor only.
  qke_di::TAnswer a;
  EXPECT_TRUE(editor->query.GetView(2, 2, 3, 2, a));
  EXPECT_EQ(qk_dired::cmDeleteRule, a.value);
  EXPECT_FALSE(editor->query.GetView(2, 2, 3, 3, a));
  EXPECT_FALSE(editor->query.GetView(2, 2, 26, 1, a));
}

TEST_F(DirectoriesEditor, ThePathBoxButtonsReplaceAndAppend) {
  Open();
  const std::string script = ::testing::TempDir() + "qk_di_dirs_answers_" + std::to_string(getpid());
  // One line answers one chooser, in the order they open: the first button, the second button,
  // then the key. The temporary stream closes the file here, before the first chooser needs it.
  std::ofstream(script) << "/data/chosen\n/data/added\n/data/by key\n";
  setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
  sheet->ShowCellEditor(1, qk_dired::dcDirectories);
  auto* box = dynamic_cast<qk_dired::CPathListBox*>(sheet->cellEditor);
  ASSERT_NE(nullptr, box);
  // Two directories are put in, so that the first button is seen to replace the whole list and not
  // just its first item. The second button then appends after "; ".
  box->edit->SetText("first; second");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(vtest::ClickOn(host->win, *box->browseButton));
  EXPECT_EQ("/data/chosen", box->Text());
  ASSERT_TRUE(vtest::ClickOn(host->win, *box->addButton));
  // The capture ends before the key is sent, so the log holds the two button choosers and nothing
  // of the third.
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ("/data/chosen; /data/added", box->Text());
  // Ctrl+Enter chooses as the first button does.
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = vcore::kcBrowseKey;
  box->ReceiveEvent(&key);
  EXPECT_EQ(0u, key.Kind);
  EXPECT_EQ("/data/by key", box->Text());
  // The variable belongs to the whole process, so it is removed before other tests run.
  unsetenv("QK_DIALOG_ANSWERS");
  std::remove(script.c_str());
  // The key has replaced the list with one directory. Two are put back so that leaving the cell
  // stores a list that has to be split.
  box->edit->SetText("/data/chosen; /data/added");
  // The first chooser starts at the first directory, the second empty.
  EXPECT_NE(std::string::npos, log.find("from \"first\"")) << log;
  EXPECT_NE(std::string::npos, log.find("from \"\"")) << log;
  sheet->HideCellEditor(false);
  EXPECT_EQ((std::vector<std::string>{"*.par = /data/chosen; /data/added", "*.dmf = maps"}), Rules(host->compiler));
}

TEST_F(DirectoriesEditor, UpdateShowsRulesChangedElsewhere) {
  Open();
  // The number is the length of the text that follows: "*.ico" and "icons" both have 5 characters.
  FIOR::TRedRule* icons = host->compiler->Redirection.AppendRule(5, "*.ico");
  host->compiler->Redirection.AppendDirectory(icons, 5, "icons");
  // The sheet keeps its row count until Update, so a rule added directly in the compiler does not
  // show yet. Afterwards there are three rules and the new row, 4 in all, with the added rule in
  // row 3.
  EXPECT_EQ(3u, sheet->RowCount());
  editor->Update();
  EXPECT_EQ(4u, sheet->RowCount());
  EXPECT_EQ("*.ico", Cell(3, qk_dired::dcMask));
  EXPECT_EQ("icons", Cell(3, qk_dired::dcDirectories));
}

TEST_F(DirectoriesEditor, WithoutADirectoriesBlockTheNewRowMakesTheRules) {
  // The copy is made before Open and lasts to the end of the test body, so its folder is there
  // when the module is compiled.
  CFixtureCopy copy;
  Open(copy.Path());
  EXPECT_EQ(1u, sheet->DS_ReadRowsCount(kDirectoriesTable));
  EXPECT_EQ("<nová>"_cz, Cell(1, qk_dired::dcMask));
  // Storing a mask in the new row makes a rule that has no directories yet, and the new row moves
  // down to row 2.
  Type(1, qk_dired::dcMask, "*.txt");
  EXPECT_EQ((std::vector<std::string>{"*.txt = "}), Rules(host->compiler));
  EXPECT_EQ(2u, sheet->RowCount());
  // Here the directories are entered first, so the rule is made with the mask "?", the same one an
  // inserted rule gets.
  Type(2, qk_dired::dcDirectories, "docs; more");
  EXPECT_EQ((std::vector<std::string>{"*.txt = ", "? = docs; more"}), Rules(host->compiler));
  const std::string source = host->WrittenBack();
  EXPECT_NE(std::string::npos, source.find("'?' = 'docs', 'more';")) << source;
}

TEST_F(DirectoriesEditor, WithoutHeaderReceiverAndSettingsItEditsTheSameWay) {
  Open();
  vwin::CWindow win;
  win.Init(vcore::TRect{0, 0, 500, 300}, vwin::wsFrame, "");
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  qk_dired::CDirectoriesEditor bare;
  bare.Init({0, 0, cw, ch}, nullptr, nullptr, nullptr, false);
  win.Register(&bare);
  host->edit.Background().Register(&win);
  bare.InitData(host->compiler);
  bare.Activate(qk_dicom::tikDirectories);
  // Without a header the container starts at the top of the editor, and the header is never placed
  // in an owner.
  EXPECT_EQ(0, bare.container.Rect.y);
  EXPECT_EQ(nullptr, bare.header.Owner);
  // Cell and Type now work on the bare editor's sheet. Both editors share the host's compiler, so
  // Rules still shows the result.
  sheet = &bare.sheet;
  EXPECT_EQ(3u, sheet->DS_ReadRowsCount(kDirectoriesTable));
  Type(2, qk_dired::dcDirectories, "maps; shared");
  // Inserting at the new row puts the rule after the last one. The data source accepts this even
  // though the menu command is disabled on that row.
  EXPECT_TRUE(sheet->DS_InsertRowNumber(kDirectoriesTable, 3));
  EXPECT_EQ((std::vector<std::string>{"*.par = params", "*.dmf = maps; shared", "? = "}), Rules(host->compiler));
  EXPECT_TRUE(bare.DataModified());
  char message[64] = "x";
  EXPECT_TRUE(bare.Deactivate(sizeof message - 1, message, false));
  // Leaving writes the sheet's layout under the inspectors' key.
  const qk_dicom::TStr259_ key = qk_dicom::GetRegistryPath(18, "sheets\\directories");
  w32::HKEY opened = nullptr;
  // Opening does not create a key, so success proves that Deactivate wrote it.
  EXPECT_EQ(w32::ERROR_SUCCESS, w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, key.Text, 0, w32::KEY_READ, &opened));
  if (opened != nullptr) w32::RegCloseKey(opened);
  bare.Done();
  win.Done();
}

}  // namespace directories_editor_tests
