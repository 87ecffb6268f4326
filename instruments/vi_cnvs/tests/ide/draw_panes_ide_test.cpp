// The draw instrument's named expressions and colours in the environment's
// inspector, on draw_panes.qk: the inspector opened on the draw instrument
// shows both tables as sheet panes of its properties page; cells edited
// through the page's sheet (an expression, a description, the condition of
// a colour change) are applied (F12) and saved, and the instrument's
// section holds them with the rest of the instrument intact. A typed
// expression that does not compile is compiled by the real compiler on
// apply: the error marks the pane's cell and the page selects it, in the
// expressions' table and in a colour's table of changes.
//
// The panes are the plug-in's, reached through the inspector's sheet-pane
// interface only (the test does not link the plug-in's code).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ide_host.h"
#include "inspect.h"
#include "qk_sdi/edit_panes.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_sdi/syntax_cells.h"
#include "qk_sdiv/expression_box.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "sheetlib/elements.h"
#include "views/vcont.h"
#include "views/vtest.h"

namespace draw_panes_ide_tests {

namespace fs = std::filesystem;
using qk::DWORD;

class DrawPanesInInspector : public ::testing::Test {
 protected:
  void SetUp() override {
    host.ClassMapFixture = "instr_draw.ini";
    host.TestPlugins = {"vi_cnvs.so"};
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    file = host.OpenThroughDialog(host.CopyFixture("draw_panes.qk"));
    draw = ide_test::VisualInstrument(host, "d");
    ASSERT_NE(nullptr, draw) << ::testing::PrintToString(host.MessageLines);
    inspector = ide_test::InspectInstrument(host, draw);
    ASSERT_NE(nullptr, inspector);
  }
  void TearDown() override {
    if (inspector != nullptr) {
      view::CEventHandler::Send(inspector, vcore::evCommand, vcore::cmClose);
      host.Settle();
    }
    host.Stop();
  }

  // The cell of the inspector's tree that holds the named pane statement.
  qk_sdi::CSyntaxListElem* PaneCell(const std::string& name) const {
    for (qk_sdi::CSyntaxListElem* c = qk_sdi::FirstCell(inspector->CellTree); c; c = qk_sdi::NextCell(c))
      if (c->Text == name) return c;
    return nullptr;
  }
  qk_sdi::CSheetEditPane* Pane(const std::string& name) const {
    qk_sdi::CSyntaxListElem* c = PaneCell(name);
    return c ? dynamic_cast<qk_sdi::CSheetEditPane*>(c->EditPane) : nullptr;
  }
  // A cell's text as the pane gives it to the sheet; "-" when it gives none.
  static std::string Cell(qk_sdi::CSheetEditPane* pane, DWORD table, DWORD row, DWORD column) {
    char text[300] = "";
    vgr::TIcon icon = nullptr;
    vgr::HFONT font = nullptr;
    vgr::TColor ink = 0, paper = 0;
    if (!pane->DS_ReadCellData(table, row, column, sizeof text - 1, text, icon, font, ink, paper)) return "-";
    return text;
  }
  // Whether the pane shows the cell in the inspector's error colours.
  bool ShownAsError(qk_sdi::CSheetEditPane* pane, DWORD table, DWORD row, DWORD column) const {
    char text[300] = "";
    vgr::TIcon icon = nullptr;
    vgr::HFONT font = nullptr;
    vgr::TColor ink = 0, paper = 0;
    pane->DS_ReadCellData(table, row, column, sizeof text - 1, text, icon, font, ink, paper);
    const qk_sdi::TDataStateColors& colors = inspector->Colors;
    return ink == colors.Text[qk_sdi::dsError] && paper == colors.Background[qk_sdi::dsError];
  }
  // The table of the changes of the colours pane's first colour: the
  // sub-table of the pane's root whose first condition is the text.
  DWORD ChangesTable(qk_sdi::CSheetEditPane* colors, const std::string& condition) const {
    const DWORD root = colors->GetRootTableHandle();
    for (DWORD h = root + 1; h < root + 16; ++h) {
      DWORD owner = sheetlib::kNoHandle;
      Page()->Sheet.GetTableOwner(h, owner);
      if (owner == root && colors->DS_ReadRowsCount(h) >= 1 && Cell(colors, h, 1, 1) == condition) return h;
    }
    return sheetlib::kNoHandle;
  }
  qk_sdi::CPropertiesEditor* Page() const {
    return dynamic_cast<qk_sdi::CPropertiesEditor*>(inspector->CurrentEditor);
  }
  // A cell of a pane's table edited through the page's sheet: its tables
  // opened, its editor shown, the text put in and the editor closed as
  // Enter closes it.
  void EditCell(DWORD table, DWORD row, DWORD column, const std::string& text) {
    qk_sdi::CPropertiesEditor* page = Page();
    ASSERT_NE(nullptr, page);
    sheetlib::CSheetView& sheet = page->Sheet;
    for (DWORD t = table, guard = 0; t != sheetlib::kNoHandle && guard < 8; ++guard) {
      sheet.ExpandTable(t);
      DWORD owner = sheetlib::kNoHandle;
      sheet.GetTableOwner(t, owner);
      t = owner;
    }
    sheet.PrepareSheet();
    ASSERT_TRUE(sheet.SelTableCell(table, row, column));
    sheet.ShowCellEditor(table, row, column);
    ASSERT_NE(nullptr, sheet.CellEditor) << table << " " << row << " " << column;
    if (auto* box = dynamic_cast<qk_sdiv::CExpressionBox*>(sheet.CellEditor))
      box->SetExpression(DWORD(text.size()), text.c_str());
    else if (auto* edit = dynamic_cast<vcont::CEditBox*>(sheet.CellEditor))
      edit->SetText(text.c_str());
    else
      FAIL() << "no text editor in the cell";
    sheet.HideCellEditor(false);
    host.Settle();
  }
  // F12 in the inspector; the message boxes of a failed apply answered.
  void Apply() {
    host.ScriptMessageBoxes({"ok", "ok", "ok"});
    vcore::TEvent apply{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0, 0)};
    inspector->ReceiveEvent(&apply);
    host.Settle();
  }
  // The sheet's selected cell.
  void Selected(DWORD& table, DWORD& row, DWORD& column) const {
    table = row = column = 0;
    if (qk_sdi::CPropertiesEditor* page = Page()) page->Sheet.GetSelInfo(table, row, column);
  }
  // Closed, saved from the source page: the draw instrument's section, a
  // line a statement.
  std::string SavedSection() {
    view::CEventHandler::Send(inspector, vcore::evCommand, vcore::cmClose);
    host.Settle();
    inspector = nullptr;
    host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
    host.Settle();
    vtest::KeyPress(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
    vtest::KeyRelease(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
    host.Settle();
    const std::string saved = ide_test::ReadFile(file);
    const std::size_t from = saved.find("draw d;");
    const std::size_t to = saved.find("end_draw;", from);
    const std::string section =
        from == std::string::npos || to == std::string::npos ? saved : saved.substr(from, to - from);
    // The lines without the indentation the source page gives them and
    // without carriage returns.
    std::string lines;
    std::size_t at = 0;
    while (at < section.size()) {
      std::size_t end = section.find('\n', at);
      if (end == std::string::npos) end = section.size();
      std::string line = section.substr(at, end - at);
      std::erase(line, '\r');
      line.erase(0, line.find_first_not_of(' '));
      if (!line.empty()) lines += line + "\n";
      at = end + 1;
    }
    return lines;
  }
  static std::string Lines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
  }

  ide_test::CIDEHost host;
  fs::path file;
  qk_vinst::CInstrument* draw = nullptr;
  qk_sdi::CInstrumentInspector* inspector = nullptr;
};

TEST_F(DrawPanesInInspector, BothTablesAreSheetPanesWhoseEditsReachTheSavedSource) {
  qk_sdi::CSheetEditPane* expressions = Pane("expressions");
  qk_sdi::CSheetEditPane* colors = Pane("colors");
  ASSERT_NE(nullptr, expressions);
  ASSERT_NE(nullptr, colors);
  EXPECT_EQ(qk_desc::stSheetPane, PaneCell("expressions")->Token);
  EXPECT_EQ(qk_desc::stSheetPane, PaneCell("colors")->Token);
  // Both in the page's sheet with the rows of the source.
  ASSERT_NE(nullptr, Page());
  const DWORD expressionsTable = expressions->GetRootTableHandle();
  const DWORD colorsTable = colors->GetRootTableHandle();
  DWORD owner = sheetlib::kNoHandle;
  EXPECT_NE(sheetlib::kNoHandle, Page()->Sheet.GetTableOwner(expressionsTable, owner));
  ASSERT_EQ(2u, expressions->DS_ReadRowsCount(expressionsTable));
  EXPECT_EQ("speed", Cell(expressions, expressionsTable, 2, 1));
  EXPECT_EQ("x + 1", Cell(expressions, expressionsTable, 2, 2));
  ASSERT_EQ(2u, colors->DS_ReadRowsCount(colorsTable));
  EXPECT_EQ("calm", Cell(colors, colorsTable, 2, 1));
  const DWORD changes = ChangesTable(colors, "x > 1");
  ASSERT_NE(sheetlib::kNoHandle, changes);
  EXPECT_FALSE(expressions->IsModified());
  EXPECT_FALSE(colors->IsModified());

  EditCell(expressionsTable, 2, 2, "x * 3");
  EditCell(colorsTable, 2, 3, "Klid");
  EditCell(changes, 1, 1, "x > 4");
  EXPECT_TRUE(expressions->IsModified());
  EXPECT_TRUE(colors->IsModified());
  Apply();
  EXPECT_EQ(nullptr, inspector->SourceMarks.Errors.first) << ::testing::PrintToString(host.MessageLines);

  const std::string section = SavedSection();
  EXPECT_NE(std::string::npos, section.find(Lines({"expressions", "level = x * 2, 'Hladina';", "speed = x * 3;",
                                                   "end_expressions;"})))
      << section;
  EXPECT_NE(std::string::npos, section.find(Lines({"colors", "alarm = red, 'Poplach'", "change_color", "x > 4, blue;",
                                                   "end;", "calm = green, 'Klid';", "end_colors;"})))
      << section;
  // The drawing that follows the panes' statements is still written.
  EXPECT_NE(std::string::npos, section.find("ellipse_border 200, 120, 40, 30;")) << section;
}

TEST_F(DrawPanesInInspector, ACompileErrorIsMarkedOnItsCellAndSelected) {
  struct TCase {
    const char* Name;
    bool InChanges;  // the condition of the first colour's change, else the second expression
  };
  for (const TCase c : {TCase{"expression", false}, TCase{"colour change", true}}) {
    SCOPED_TRACE(c.Name);
    qk_sdi::CSheetEditPane* pane = Pane(c.InChanges ? "colors" : "expressions");
    ASSERT_NE(nullptr, pane);
    const DWORD table = c.InChanges ? ChangesTable(pane, "x > 1") : pane->GetRootTableHandle();
    ASSERT_NE(sheetlib::kNoHandle, table);
    const DWORD row = c.InChanges ? 1 : 2, column = c.InChanges ? 1 : 2;
    EditCell(table, row, column, c.InChanges ? "x > no_such_value" : "x + no_such_value");
    EXPECT_FALSE(ShownAsError(pane, table, row, column));
    Apply();
    ASSERT_NE(nullptr, inspector->SourceMarks.Errors.first) << ::testing::PrintToString(host.MessageLines);
    // The pane that was written marks the cell that holds the error, and
    // no other.
    ASSERT_EQ(pane, Pane(c.InChanges ? "colors" : "expressions"));
    EXPECT_TRUE(ShownAsError(pane, table, row, column));
    EXPECT_FALSE(ShownAsError(pane, table, row, column == 1 ? 2 : 1));
    const DWORD position = static_cast<qk_sdi::CErrorListElem*>(inspector->SourceMarks.Errors.first)->Position;
    DWORD t = 0, r = 0, col = 0;
    pane->GetErrorCell(position, t, r, col);
    EXPECT_EQ(table, t);
    EXPECT_EQ(row, r);
    EXPECT_EQ(column, col);
    // The properties page shows that cell selected.
    DWORD st = 0, sr = 0, sc = 0;
    Selected(st, sr, sc);
    EXPECT_EQ(table, st);
    EXPECT_EQ(row, sr);
    EXPECT_EQ(column, sc);
    // Put right again for the next case.
    EditCell(table, row, column, c.InChanges ? "x > 1" : "x + 1");
    Apply();
    EXPECT_EQ(nullptr, inspector->SourceMarks.Errors.first) << ::testing::PrintToString(host.MessageLines);
  }
}

}  // namespace draw_panes_ide_tests
