// The data inspector as page 2 of the window on panel.qk: the page shows
// the application's tree (its picture), a value typed into the variables
// list reaches the source on the way back to page 1, and an inspector that
// cannot be left keeps its page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "golden_files.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_di/attributes.h"
#include "qk_di/elements_editor.h"
#include "qk_di/inspector.h"
#include "qk_main/ide.h"
#include "qke_com/com_ide.h"
#include "qke_com/text_views.h"
#include "qke_main/main_ide.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vmenu.h"
#include "views/vtool.h"
#include "w32/codepage.h"

using namespace qk::literals;
using namespace qke_com;

namespace data_inspector_page_tests {

namespace fs = std::filesystem;
using qk::DWORD;
using qk_dide::kElementsTable;

std::string TextOf(dv_note::CTextEngine* view) {
  const char* chars = nullptr;
  DWORD length = 0;
  view->GetTextBlock(chars, length);
  return std::string(chars != nullptr ? chars : "", length);
}

// The declaration of a text that starts with a word, through the closing
// brace of its attributes (empty when there is none).
std::string DeclarationOf(const std::string& text, const std::string& word) {
  const std::size_t at = text.find(word);
  if (at == std::string::npos) return "";
  const std::size_t end = text.find('}', at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
}

// The titles and commands of a menu, its pop-ups' items indented.
std::string MenuText(const view::CAbstractMenu* menu, int depth = 0) {
  std::string out;
  if (menu == nullptr) return out;
  for (const view::TMenuItemRec& item : menu->Items()) {
    out += std::string(std::size_t(depth), ' ') + item.Text + " " + std::to_string(item.Command) +
           ((item.Flags & view::misDisabled) ? " disabled\n" : "\n");
    out += MenuText(item.Sub.get(), depth + 1);
  }
  return out;
}

class DataInspectorPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    ide = host.IDE;
    host.ScriptMessageBoxes({"ok", "ok", "ok", "ok"});
    inspector = dynamic_cast<qk_di::CDataInspector*>(ide->DataInspector);
    ASSERT_NE(nullptr, inspector);
    host.OpenThroughDialog(host.CopyFixture("panel.qk"));
  }
  void TearDown() override { host.Stop(); }
  // The tab of a page as the user chooses it (the tabs ask the window).
  void ClickTab(DWORD page) {
    ide->Tabs.ActivateTab(std::int32_t(page - 1), false);
    host.Settle();
  }
  // The scalar list of the application's variables section, shown.
  qk_dide::CDataElementsEditor* ShowScalars() {
    qk_dicom::CDITreeViewer* tree = inspector->tree;
    for (const auto& root : tree->Roots()) {
      if (root->Text != "Datové elementy"_cz) continue;
      for (const auto& section : root->Children()) {
        // panel.qk's variables section has no name.
        if (section->Text != "<bezejména>"_cz) continue;
        for (const auto& list : section->Children()) {
          if (list->Text != "Skalární"_cz) continue;
          tree->SelectItem(list.get(), true);
          auto* editor = dynamic_cast<qk_dide::CDataElementsEditor*>(inspector->currentEditor);
          if (editor != nullptr) sheet = &editor->sheet;
          return editor;
        }
      }
    }
    return nullptr;
  }
  DWORD Column(DWORD attribute) {
    for (DWORD c = 1; sheet->cells.PossibleAt(c) != nullptr; ++c)
      if (sheet->cells.PossibleAt(c)->attribute == attribute) return c;
    return 0;
  }
  std::string Cell(DWORD row, DWORD column) {
    sheet->DS_ReadRowData(kElementsTable, row);
    char text[256] = {};
    DWORD colour = 0;
    sheet->DS_ReadDataString(kElementsTable, row, column, sizeof text - 1, text, colour);
    return text;
  }
  DWORD RowOf(const std::string& name) {
    const DWORD rows = sheet->DS_ReadRowsCount(kElementsTable);
    for (DWORD r = 1; r <= rows; ++r)
      if (Cell(r, 1) == name) return r;
    return 0;
  }
  // Types a text into a cell's editor and leaves it.
  void Type(DWORD row, DWORD column, const std::string& text) {
    sheet->ShowCellEditor(row, column);
    auto* box = dynamic_cast<vcont::CEditBox*>(sheet->cellEditor);
    ASSERT_NE(nullptr, box) << row << "," << column;
    box->SetText(text.c_str());
    sheet->HideCellEditor(false);
  }

  ide_test::CIDEHost host;
  qke_main::CmainIDE* ide = nullptr;
  qk_di::CDataInspector* inspector = nullptr;
  qk_dide::CDataElementsSheet* sheet = nullptr;
};

TEST_F(DataInspectorPage, PageTwoShowsTheApplicationAndAnEditReachesTheSource) {
  // Before a build the inspector holds nothing.
  EXPECT_TRUE(inspector->tree->Roots().empty() || inspector->tree->Roots().front()->Children().empty());
  ClickTab(pgData);
  ASSERT_EQ(DWORD(pgData), ide->ActivePage());
  ASSERT_FALSE(inspector->tree->Roots().empty());
  EXPECT_TRUE(inspector->IsVisible());
  ExpectGolden("data_inspector_page", host.Picture(), 8, 0.01);

  ASSERT_NE(nullptr, ShowScalars());
  const DWORD row = RowOf("level"), initial = Column(qk_dide::atInitialValue);
  ASSERT_NE(0u, row);
  ASSERT_NE(0u, initial);
  EXPECT_EQ("25", Cell(row, initial));
  Type(row, initial, "30");
  EXPECT_EQ("30", Cell(row, initial));
  // Back to page 1 the structures are generated into the source.
  ClickTab(pgText);
  ASSERT_EQ(DWORD(pgText), ide->ActivePage());
  const std::string level = DeclarationOf(TextOf(ide->SourceView), "level :");
  EXPECT_NE(std::string::npos, level.find("30")) << level;
  EXPECT_EQ(std::string::npos, level.find("25")) << level;
}

// While page 2 is shown, a compile's errors and warnings go to the data
// inspector (a code without a text as the code), none to the message list.
TEST_F(DataInspectorPage, MessagesWhilePageTwoIsShownGoToTheInspector) {
  ClickTab(pgData);
  ASSERT_EQ(DWORD(pgData), ide->ActivePage());
  inspector->FreeErrors();
  const qk::DWORD lines = ide->MessageView->LineCount();
  ide->AddCompileWarningInternal(true, 0, nullptr, 7, 0, qk_main::kCompileObjectSeparator, 255, "level",
                                 qk_main::kCompileErrorSeparator, 255, "bad");
  ide->AddCompileWarningInternal(false, 0x12345, nullptr, 9, 0, qk_main::kCompileObjectSeparator, 255, "",
                                 qk_main::kCompileWarningSeparator, 255, "");
  std::vector<const qk_dicom::CErrorItem*> items;
  vlist::CListElem* e = nullptr;
  for (bool more = inspector->errors.GetFirst(e); more; more = inspector->errors.GetNext(e))
    items.push_back(static_cast<const qk_dicom::CErrorItem*>(e));
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(qk_dicom::ekError, items[0]->kind);
  EXPECT_EQ(7u, items[0]->index);
  EXPECT_STREQ("level", items[0]->name);
  ASSERT_NE(nullptr, items[0]->message);
  EXPECT_EQ("bad", std::string(items[0]->message->Chars(), items[0]->message->length));
  EXPECT_EQ(qk_dicom::kNoErrorCode, items[0]->code);
  EXPECT_EQ(qk_dicom::ekWarning, items[1]->kind);
  EXPECT_EQ(9u, items[1]->index);
  EXPECT_EQ(0x12345u, items[1]->code);
  EXPECT_EQ(lines, ide->MessageView->LineCount());
  inspector->FreeErrors();
}

TEST_F(DataInspectorPage, AnIncompleteElementKeepsPageTwo) {
  ClickTab(pgData);
  ASSERT_EQ(DWORD(pgData), ide->ActivePage());
  qk_dide::CDataElementsEditor* editor = ShowScalars();
  ASSERT_NE(nullptr, editor);
  // An element inserted before the first one copies nothing: its
  // mandatory type is missing.
  sheet->SelCellNumber(1, 1);
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = qk_dide::cmInsertItem;
  editor->ReceiveEvent(&ev);
  sheet->UpdateTable(kElementsTable);
  Cell(1, Column(qk_dide::atType));
  const std::string before = TextOf(ide->SourceView);
  const std::string menu = MenuText(ide->WindowMenu);
  view::CView* const status = ide->StatusBar;
  host.BeginCapture();
  ClickTab(pgText);
  const std::string boxes = host.EndCapture();
  EXPECT_EQ(DWORD(pgData), ide->ActivePage());
  // The refused change leaves page 2's menus, tool box and status view
  // (the inspector, showing the incomplete element, hands its editor the
  // bars again: the same menus and tools).
  ASSERT_NE(nullptr, ide->WindowMenu);
  EXPECT_EQ(static_cast<view::CView*>(ide->WindowMenu), ide->MenuBar);
  EXPECT_EQ(static_cast<view::CView*>(ide), ide->WindowMenu->Owner);
  EXPECT_EQ(menu, MenuText(ide->WindowMenu));
  EXPECT_EQ(nullptr, ide->WindowMenu->FindItem(cmRegisterToPanel));
  auto* box = dynamic_cast<vtool::CToolBox*>(ide->ToolBox);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(static_cast<view::CView*>(ide), box->Owner);
  qke_di::TEditorControlRecord* record = nullptr;
  ASSERT_TRUE(ide->LookupEditor(edData, 0, record));
  EXPECT_EQ(box, record->toolBox);
  EXPECT_EQ(status, ide->StatusBar);
  EXPECT_FALSE(ide->TextMode());
  EXPECT_NE(std::string::npos, boxes.find("neúplně definovaná")) << boxes;
  EXPECT_EQ(before, TextOf(ide->SourceView));
}

}  // namespace data_inspector_page_tests
