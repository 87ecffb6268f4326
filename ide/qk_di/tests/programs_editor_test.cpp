// The started programs editor in the inspectors' host over the compiled
// fixture (one program): the list (golden), the row for adding, numbers
// typed as digits only, the minimised flag written back, deleting one of
// two equal entries, and the delete command's enabling.
#include "di_host.h"
#include "golden_files.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_di/programs_editor.h"
#include "qk_sdiv/path_boxes.h"
#include "qk_serv/apps.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vtest.h"

using namespace qk::literals;

namespace programs_editor_tests {

using qk::DWORD;
using qk_diapp::kProgramsTable;
using qk_serv::TAppInfo;

class ProgramsEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    home_ = std::make_unique<di_tests::CTempHome>("qk_di_programs_");
    host = std::make_unique<di_host::CHost>();
    ASSERT_TRUE(host->ok) << host->Messages();
    di = host->inspector;
    qk_dicom::CDITreeViewerItem* item = host->ItemOf("Spouštěné programy"_cz);
    ASSERT_NE(nullptr, item);
    di->tree->SelectItem(item, true);
    editor = dynamic_cast<qk_diapp::CProgramsEditor*>(di->currentEditor);
    ASSERT_NE(nullptr, editor);
    sheet = &editor->sheet;
    apps = host->compiler->PAppManager;
    ASSERT_NE(nullptr, apps);
  }
  void TearDown() override {
    host.reset();
    home_.reset();
  }
  std::string Cell(DWORD row, DWORD column) {
    char text[1024] = "";
    DWORD colour = 0;
    sheet->DS_ReadDataString(kProgramsTable, row, column, sizeof text - 1, text, colour);
    return text;
  }
  std::vector<std::string> Programs() {
    std::vector<std::string> out;
    for (DWORD i = 1; i <= apps->Count(); ++i) out.push_back(apps->Record(i)->Info.File);
    return out;
  }

  std::unique_ptr<di_tests::CTempHome> home_;
  std::unique_ptr<di_host::CHost> host;
  qk_di::CDataInspector* di = nullptr;
  qk_diapp::CProgramsEditor* editor = nullptr;
  qk_diapp::CProgramsSheet* sheet = nullptr;
  qk_serv::CAppManager* apps = nullptr;
};

TEST_F(ProgramsEditor, TheProgramsAndTheRowForAddingAreShown) {
  EXPECT_EQ(2u, sheet->DS_ReadRowsCount(kProgramsTable));
  const std::vector<std::string> first = {"viewer.exe", "", "0", "0", "640", "480", "ne"};
  for (DWORD c = 1; c <= qk_diapp::kProgramColumns; ++c) EXPECT_EQ(first[c - 1], Cell(1, c)) << c;
  for (DWORD c = 1; c <= qk_diapp::kProgramColumns; ++c) EXPECT_EQ("<přidat>"_cz, Cell(2, c)) << c;
  ExpectGolden("programs_list", vtest::WindowImage(&host->win), 0, 0.02);
}

TEST_F(ProgramsEditor, OpeningACellOfTheRowForAddingAppendsAnEmptyProgram) {
  sheet->ShowCellEditor(2, qk_diapp::pcParameters);
  ASSERT_NE(nullptr, dynamic_cast<vcont::CEditBox*>(sheet->cellEditor));
  sheet->HideCellEditor(true);
  ASSERT_EQ(2u, apps->Count());
  EXPECT_EQ(TAppInfo{}, apps->Record(2)->Info);
  EXPECT_EQ(3u, sheet->DS_ReadRowsCount(kProgramsTable));
  EXPECT_FALSE(sheet->DataSaved());
  // The program's cell takes the core's file path box on "*.exe".
  sheet->ShowCellEditor(2, qk_diapp::pcProgram);
  auto* path = dynamic_cast<qk_sdiv::CFilePathBox*>(sheet->cellEditor);
  ASSERT_NE(nullptr, path);
  EXPECT_EQ("*.exe", path->Filter);
  path->Edit->SetText("tools/run me");
  sheet->HideCellEditor(false);
  EXPECT_EQ("tools/run me", apps->Record(2)->Info.File);
}

TEST_F(ProgramsEditor, NumbersTakeDigitsOnlyAndAnEmptyOneIsZero) {
  sheet->ShowCellEditor(1, qk_diapp::pcX);
  auto* box = dynamic_cast<vcont::CEditBox*>(sheet->cellEditor);
  ASSERT_NE(nullptr, box);
  box->SetText("");
  for (char c : std::string("12a")) {
    vcore::TEvent key;
    key.Kind = vcore::evKeyDown;
    key.Code = vcore::MakeKeyCode(0, std::uint8_t(c));
    box->ReceiveEvent(&key);
  }
  EXPECT_EQ("12", box->Text());
  sheet->HideCellEditor(false);
  EXPECT_EQ(12, apps->Record(1)->Info.Rect.X);
  EXPECT_EQ("12", Cell(1, qk_diapp::pcX));
  sheet->ShowCellEditor(1, qk_diapp::pcWidth);
  ASSERT_NE(nullptr, dynamic_cast<vcont::CEditBox*>(sheet->cellEditor));
  static_cast<vcont::CEditBox*>(sheet->cellEditor)->SetText("");
  sheet->HideCellEditor(false);
  EXPECT_EQ(0, apps->Record(1)->Info.Rect.Width);
  EXPECT_EQ((qk_serv::TAppRect{12, 0, 0, 480}), apps->Record(1)->Info.Rect);
  // What a record cannot hold is held at its largest value.
  const struct {
    const char* text;
    std::int32_t value;
  } numbers[] = {{"", 0}, {"007", 7}, {"2147483647", 2147483647}, {"9999999999", 2147483647}};
  for (const auto& n : numbers) EXPECT_EQ(n.value, qk_diapp::NumberOfText(n.text)) << n.text;
}

TEST_F(ProgramsEditor, AnoInTheLastColumnStartsTheProgramMinimised) {
  sheet->ShowCellEditor(1, qk_diapp::pcMinimized);
  auto* combo = dynamic_cast<vcont::CComboBox*>(sheet->cellEditor);
  ASSERT_NE(nullptr, combo);
  ASSERT_EQ(2, combo->Count());
  EXPECT_EQ("ne", combo->GetString(1));
  EXPECT_EQ("ano", combo->GetString(2));
  EXPECT_EQ(1, combo->GetSelIndex());
  combo->SetSelIndex(2);
  sheet->HideCellEditor(false);
  EXPECT_TRUE(apps->Record(1)->Info.Minimized);
  const std::string source = host->WrittenBack();
  EXPECT_NE(std::string::npos, source.find("run_minimized = 'viewer.exe', 0, 0, 640, 480;")) << source;
}

TEST_F(ProgramsEditor, DeletingOneOfTwoEqualEntriesRemovesTheFirst) {
  const qk_serv::TAppRect rect{1, 2, 3, 4};
  for (const char* file : {"x.sh", "y.sh", "x.sh"})
    ASSERT_TRUE(apps->MakeApplication(255, file, 0, "", rect, false, false, 0, nullptr));
  sheet->UpdateTable(kProgramsTable);
  ASSERT_EQ((std::vector<std::string>{"viewer.exe", "x.sh", "y.sh", "x.sh"}), Programs());
  EXPECT_TRUE(sheet->DS_DeleteRowNumber(kProgramsTable, 4));
  EXPECT_EQ((std::vector<std::string>{"viewer.exe", "y.sh", "x.sh"}), Programs());
  EXPECT_FALSE(sheet->DS_DeleteRowNumber(kProgramsTable, 4));
}

TEST_F(ProgramsEditor, DeleteIsDisabledOnTheRowForAddingAndWithoutPrograms) {
  host->ide.calls.clear();
  sheet->SelRowNumber(2);
  EXPECT_EQ((std::vector<di_host::CRecordingIDE::Call>{{"Disable", 2, qk_diapp::cmDeleteProgram}}),
            host->ide.CallsOf("Disable"));
  sheet->SelRowNumber(1);
  EXPECT_EQ((std::vector<di_host::CRecordingIDE::Call>{{"Enable", 2, qk_diapp::cmDeleteProgram}}),
            host->ide.CallsOf("Enable"));
  qke_di::TEditorControlRecord* entry = nullptr;
  ASSERT_TRUE(host->ide.LookupEditor(2, qk_diapp::kProgramsContext, entry));
  EXPECT_TRUE(entry->menuBar->IsEnabled(qk_diapp::cmDeleteProgram));
  // The menu's delete takes the only program; one row is left.
  vcore::TEvent command;
  command.Kind = vcore::evCommand;
  command.Code = qk_diapp::cmDeleteProgram;
  editor->ReceiveEvent(&command);
  EXPECT_EQ(0u, command.Kind);
  EXPECT_EQ(0u, apps->Count());
  EXPECT_EQ(1u, sheet->RowCount());
  EXPECT_FALSE(entry->menuBar->IsEnabled(qk_diapp::cmDeleteProgram));
  EXPECT_EQ(std::string::npos, host->WrittenBack().find("application"));
  // The tool box answers for its own editor only.
  qke_di::TAnswer a;
  EXPECT_TRUE(editor->query.GetView(2, 2, 26, 1, a));
  EXPECT_EQ(qk_diapp::cmAppendProgram, a.value);
  EXPECT_FALSE(editor->query.GetView(2, 2, 26, 3, a));
  EXPECT_FALSE(editor->query.GetView(2, 2, 3, 1, a));
}

}  // namespace programs_editor_tests
