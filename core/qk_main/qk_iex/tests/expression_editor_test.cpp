// The element browser and the expression editor over the compiled
// expression fixture in the editors' test host: the browser's tables and
// cells with and without an instrument's local frame, the texts the editor
// inserts from the browser, the quick buttons and the keypad, OK and
// Cancel with the settings they leave, and the pictures of the window and
// the keypad.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dv_leaf/friends.h"
#include "expressions_fixture.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_iex/editor.h"
#include "qk_iex/element_sheet.h"
#include "qk_sdi/local_data.h"
#include "qk_tool/ide_settings.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "views/vdata.h"

namespace {

using namespace qk::literals;
using namespace qk_iex;
using qk_iex_tests::CExpressionsSuite;

// Checks the element browser on its own and then the modal expression editor around it. The
// browser tests build a sheet in a host window and call its reading methods directly. The editor
// tests go through Run, which starts the modal window and feeds it steps from a timer, so a step
// works on an open editor and the result is looked at after the run returns. The fixture tests
// share one host and one compiled fixture, and the editor also keeps settings between runs. That
// is why SetUp clears those settings and why frames pushed or read by a test are given back before
// it ends.
struct TTable {
  DWORD Id;
  DWORD Parent;
  std::string Title;
  DWORD Rows;
  bool operator==(const TTable&) const = default;
};

// Lets the test framework print a table in a failed comparison. Identifiers go out in hex, as the
// expected list writes them, and the stream is back in decimal before the row count.
std::ostream& operator<<(std::ostream& os, const TTable& t) {
  return os << std::hex << t.Id << " " << t.Parent << " " << t.Title << " " << std::dec << t.Rows;
}

// A browser in a window of the host, as the editor holds it.
class CBrowser {
 public:
  // The container needs an initialised sheet, and the window needs an initialised container, so
  // SetData comes last, when the whole chain stands. The frame may be null, which means no local
  // elements; it is not owned here and must outlive the browser.
  CBrowser(qk_edit_host::CEditHost* host, qk_expr::CStackFrame* frame) {
    window = host->Window(600, 400);
    sheet.Init(vcore::TRect{0, 0, 580, 380}, host->Compiler(), frame);
    container.Init(vcore::TRect{0, 0, 580, 380}, &sheet);
    window->Register(&container);
    sheet.SetData();
  }
  // Takes the chain apart from the outside in: the window drops the container before it ends, and
  // the container ends before the sheet it shows. The window came from the host and is not ended
  // here.
  ~CBrowser() {
    window->Forget(&container);
    container.Done();
    sheet.Done();
  }
  // Follows the sheet's own linked list, so comparing the result checks the order of the tables
  // too. The row count is not in the list element; it is asked of the sheet by identifier.
  std::vector<TTable> Tables() {
    std::vector<TTable> out;
    for (auto* t = static_cast<dv_leaf::CTableListElem*>(sheet.tables.first); t != nullptr;
         t = static_cast<dv_leaf::CTableListElem*>(t->next))
      out.push_back({t->item.id, t->item.parentId, t->item.name, sheet.DS_ReadRowsCount(t->item.id)});
    return out;
  }
  // The cells of every row of a table, read in increasing order as the
  // sheet reads them; a cell that reads no text ends its row.
  std::vector<std::vector<std::string>> Rows(DWORD table, std::vector<std::vector<DWORD>>* colours = nullptr) {
    std::vector<std::vector<std::string>> rows;
    // Prepare and finish bracket the reading of one table, and each row is announced with
    // DS_ReadRowData before its cells are asked for.
    sheet.DS_PrepareForRead(table);
    // Rows and columns count from 1 on the sheet's side, while the vectors returned here count
    // from 0: row 1, column 2 of the sheet is rows[0][1].
    for (DWORD r = 1; r <= sheet.DS_ReadRowsCount(table); ++r) {
      sheet.DS_ReadRowData(table, r);
      std::vector<std::string> row;
      std::vector<DWORD> rowColours;
      for (DWORD c = 1;; ++c) {
        // The limit handed to the sheet counts characters without the terminator, hence the extra
        // byte. The buffer starts empty for every cell, so no text carries over from the previous
        // one.
        char text[kElementTextHigh + 1] = "";
        DWORD colour = 0;
        // The false answer ends the row, not an empty text. A cell that is read but empty stays in
        // the row, which is why expected rows below contain empty strings.
        if (!sheet.DS_ReadDataString(table, r, c, kElementTextHigh, text, colour)) break;
        row.push_back(text);
        rowColours.push_back(colour);
      }
      rows.push_back(row);
      // Colours are appended one list per row with one entry per kept cell, so colours[r][c]
      // belongs to rows[r][c].
      if (colours) colours->push_back(rowColours);
    }
    sheet.DS_FinishRead(table);
    return rows;
  }
  vwin::CWindow* window = nullptr;
  CExpressionElementSheet sheet;
  vdata::CDataContainer container;
};

class ElementSheet : public CExpressionsSuite {};

TEST_F(ElementSheet, TablesFollowTheCatalogueTheSectionsAndTheAttributeKinds) {
  // Without a frame the two local tables are still listed, with 0 rows.
  CBrowser b(host, nullptr);
  const DWORD none = dv_leaf::kNoHandle;
  // A group's row count is the sum of its subgroups: 26 + 6 + 14 + 9 + 3 gives the 58 functions,
  // and 20 + 0 + 4 the 24 constants. The low digits of a section's identifier are one running
  // count over all groups, from 1 to 6 here, and do not restart in each group.
  const std::vector<TTable> want = {
      {0x10000, none, "Funkce", 58},
      {0x11000, 0x10000, "Matematické"_cz, 26},
      {0x12000, 0x10000, "Převodní"_cz, 6},
      {0x13000, 0x10000, "Textové"_cz, 14},
      {0x14000, 0x10000, "Bitové"_cz, 9},
      {0x15000, 0x10000, "Pomocné"_cz, 3},
      {0x20000, none, "Operátory"_cz, 19},
      {0x21000, 0x20000, "Aritmetické"_cz, 5},
      {0x22000, 0x20000, "Logické"_cz, 8},
      {0x23000, 0x20000, "Relační"_cz, 6},
      {0x30000, none, "Konstanty", 24},
      {0x31000, 0x30000, "Systémové"_cz, 20},
      {0x33000, 0x30000, "Lokální"_cz, 0},
      {0x32000, 0x30000, "Globální"_cz, 4},
      {0x40000, none, "Proměnné"_cz, 29},
      {0x41000, 0x40000, "Systémové"_cz, 22},
      {0x43000, 0x40000, "Lokální"_cz, 0},
      {0x42000, 0x40000, "Globální"_cz, 7},
      {0x50000, none, "Kanály"_cz, 2},
      {0x60000, none, "Výrazy"_cz, 1},
      {0x70000, none, "Plánované"_cz, 1},
      {0x80000, none, "Archivované"_cz, 1},
      {0x90000, none, "Sledované"_cz, 0},
      {0xA0000, none, "Archivované a sledované"_cz, 0},
      // The sections in the order the search finds them: the channel
      // section first, so it is parent + 1 although its group is the third.
      {0x50001, 0x50000, "<bezejména>"_cz, 2},
      {0x32002, 0x32000, "<bezejména>"_cz, 4},
      {0x42003, 0x42000, "<bezejména>"_cz, 4},
      {0x60004, 0x60000, "<bezejména>"_cz, 1},
      {0x70005, 0x70000, "<bezejména>"_cz, 1},
      {0x80006, 0x80000, "history", 1},
  };
  std::vector<TTable> tables = b.Tables();
  // This must stop the test when the count differs: the next line builds a range of want.size()
  // elements from the start, which would run past the end of a shorter list. Here 30 listed tables
  // and 8 attribute tables make 38.
  ASSERT_EQ(want.size() + 8, tables.size());
  EXPECT_EQ(want, std::vector<TTable>(tables.begin(), tables.begin() + want.size()));
  // The eight attribute tables, each under its group, each with rows.
  for (DWORD i = 0; i < 8; ++i) {
    const TTable& t = tables[want.size() + i];
    EXPECT_EQ(0x130000u + i * 0x10000, t.Id);
    // The group is found in the identifier itself: 0x130000 masked with 0xF0000 gives 0x30000, the
    // constants, and the last one, 0x1A0000, gives 0xA0000.
    EXPECT_EQ(t.Id & 0xF0000, t.Parent);
    EXPECT_EQ("Atributy", t.Title);
    EXPECT_GT(t.Rows, 0u) << t;
  }
  for (auto* t = static_cast<dv_leaf::CTableListElem*>(b.sheet.tables.first); t != nullptr;
       t = static_cast<dv_leaf::CTableListElem*>(t->next))
    EXPECT_EQ(kElementTableOptions, t->flags) << std::hex << t->item.id;
  // Listing again gives the same identifiers (the count starts again).
  b.sheet.SetData();
  // The comparison covers titles, parents and row counts as well, so a second SetData must replace
  // the list and not append to it.
  EXPECT_EQ(tables, b.Tables());
}

TEST_F(ElementSheet, CellsShowValuesTypesBoundsDriversAndDirections) {
  CBrowser b(host, nullptr);
  using Rows = std::vector<std::vector<std::string>>;
  // Text constants are shown in apostrophes and numbers bare. The last cell of each row is empty
  // yet still counts as a cell.
  EXPECT_EQ((Rows{{"limit_high", "100", ""}, {"limit_low", "2.5", ""}, {"word", "'abc'", ""},
                  {"greeting", "'Dobrý den'"_cz, ""}}),
            b.Rows(kGlobalConstantsTable));
  const Rows vars = b.Rows(kGlobalVariablesTable);
  ASSERT_EQ(7u, vars.size());
  EXPECT_EQ((std::vector<std::string>{"level", "real", "10", "", "", ""}), vars[0]);
  // The fourth and fifth cells hold the bounds 1 and 4; for the plain variable above the same two
  // cells are there but empty.
  EXPECT_EQ((std::vector<std::string>{"samples", "real", "0", "1", "4", ""}), vars[2]);
  std::vector<std::vector<DWORD>> colours;
  const Rows channels = b.Rows(kChannelsTable, &colours);
  ASSERT_EQ(2u, channels.size());
  // The input channel shows no value in its third cell while the output channel shows 0. The
  // channel number appears twice, in the fourth cell and again after the driver's name.
  EXPECT_EQ((std::vector<std::string>{"pressure", "real", "", "5", "", "narrow", "5", "input", ""}), channels[0]);
  EXPECT_EQ((std::vector<std::string>{"valve", "real", "0", "8", "", "narrow", "8", "output", ""}), channels[1]);
  // Indexes 1 and 7 are the type and the direction, both grey; the name at index 0 keeps the
  // default colour.
  EXPECT_EQ(kGreyText, colours[0][1]);
  EXPECT_EQ(kGreyText, colours[0][7]);
  EXPECT_EQ(dv_leaf::kDefaultColour, colours[0][0]);
  EXPECT_EQ((Rows{{"doubled", "real", "level * 2", ""}}), b.Rows(kExpressionsTable));
  // A section's table reads the same elements as its group.
  EXPECT_EQ(b.Rows(kChannelsTable), b.Rows(0x50001));
  // The attributes of constants: name, type and description.
  const Rows attributes = b.Rows(kFirstAttributeTable);
  ASSERT_FALSE(attributes.empty());
  EXPECT_EQ("name", attributes[0][0]);
  EXPECT_EQ("string", attributes[0][1]);
  EXPECT_FALSE(attributes[0][2].empty());
}

TEST_F(ElementSheet, RowsOutOfOrderAndBeyondTheirGroupReadNothingWrong) {
  CBrowser b(host, nullptr);
  // Starts with a character in it, so that a text left over from before cannot pass for an empty
  // one.
  char text[kElementTextHigh + 1] = "x";
  DWORD colour = 0;
  // A function row beyond its group gives no text.
  b.sheet.DS_PrepareForRead(0x14000);
  // This group has 9 rows, so row 9 is the last good one.
  EXPECT_TRUE(b.sheet.DS_ReadRowData(0x14000, 9));
  EXPECT_TRUE(b.sheet.DS_ReadDataString(0x14000, 9, 1, kElementTextHigh, text, colour));
  EXPECT_STREQ("bitxor( set1, set2 : real ) : real", text);
  // Row 10 is asked for without announcing it, so the refusal comes from the text reading itself.
  // It also has to empty the buffer, which still holds the text of row 9.
  EXPECT_FALSE(b.sheet.DS_ReadDataString(0x14000, 10, 1, kElementTextHigh, text, colour));
  EXPECT_STREQ("", text);
  b.sheet.DS_FinishRead(0x14000);
  // A row read out of order starts the walk again and finds its element.
  b.sheet.DS_PrepareForRead(kGlobalConstantsTable);
  // Jumps straight to row 3 and then back to row 1. Neither follows the increasing order that Rows
  // uses, so the answer must not depend on the row read before.
  ASSERT_TRUE(b.sheet.DS_ReadRowData(kGlobalConstantsTable, 3));
  ASSERT_TRUE(b.sheet.DS_ReadDataString(kGlobalConstantsTable, 3, 1, kElementTextHigh, text, colour));
  EXPECT_STREQ("word", text);
  ASSERT_TRUE(b.sheet.DS_ReadRowData(kGlobalConstantsTable, 1));
  ASSERT_TRUE(b.sheet.DS_ReadDataString(kGlobalConstantsTable, 1, 1, kElementTextHigh, text, colour));
  EXPECT_STREQ("limit_high", text);
  // The table has 4 rows. Here the row beyond the end is already refused when it is announced,
  // before any cell is read.
  EXPECT_FALSE(b.sheet.DS_ReadRowData(kGlobalConstantsTable, 5));
  b.sheet.DS_FinishRead(kGlobalConstantsTable);
}

TEST_F(ElementSheet, AnInstrumentsFrameAddsItsLocalElementsAfterTheGlobalOnes) {
  // The frame read here belongs to the test, which disposes of it at the end. The inner block
  // makes sure that the browser using it is gone by then.
  qk_expr::CStackFrame* frame = qk_sdi::ReadLocalData(host->Instrument("first"));
  ASSERT_NE(nullptr, frame);
  {
    CBrowser b(host, frame);
    EXPECT_EQ(1u, b.sheet.DS_ReadRowsCount(kLocalConstantsTable));
    EXPECT_EQ(1u, b.sheet.DS_ReadRowsCount(kLocalVariablesTable));
    // The 24 constants seen without a frame and the one local constant of this instrument.
    EXPECT_EQ(25u, b.sheet.DS_ReadRowsCount(kConstantsTable));
    const auto all = b.Rows(kConstantsTable);
    ASSERT_EQ(25u, all.size());
    // The local element is the last row of the group's table, although the table list puts the
    // local subgroup before the global one.
    EXPECT_EQ("step", all.back()[0]);
    EXPECT_EQ("2", all.back()[1]);
    // The checked access throws when a row or cell is missing, which fails this test and lets the
    // others run.
    EXPECT_EQ("local_sum", b.Rows(kLocalVariablesTable).at(0).at(0));
    EXPECT_EQ("local_sum", b.Rows(kVariablesTable).back().at(0));
  }
  qk_sdi::DisposeLocalData(frame);
}

// --- The editor ----------------------------------------------------------------------------------

class ExpressionEditor : public CExpressionsSuite {
 protected:
  void SetUp() override {
    owner = host->Window(200, 100);
    // The editor saves its table, row and size even when cancelled. Without this a test would open
    // on whatever the previous one left, and the expectations about the first table and row would
    // depend on the order of the tests.
    ClearSettings();
  }
  static void ClearSettings() {
    qk_tool::CIDERegistryScanner s;
    // A failed assertion leaves just this helper, not the test that called it; the test then goes
    // on with the old settings.
    ASSERT_TRUE(s.Init());
    s.DeleteSection(DWORD(std::strlen(kSettingsSection)), kSettingsSection);
    s.Done();
  }
  CExpressionEditorWindow* Editor() {
    // Null when no window is active or the active one is of another class. Steps ask again each
    // time and keep no pointer from one step to the next.
    return dynamic_cast<CExpressionEditorWindow*>(host->Background().ActiveWindow());
  }
  // Opens the editor on the text and runs the steps in it; the result of
  // DoExpressionEditor and the string after it.
  bool Run(const std::string& text, std::vector<std::function<void()>> steps, std::string& out,
           qk_expr::CStackFrame* frame = nullptr) {
    // The editor receives the address of this pointer, so the text is read back through it after
    // the run and not from the copy made beforehand.
    vdstr::TDStringA* s = nullptr;
    utilkit::DStrAssignChars(s, text.data(), qk::DWORD(text.size()));
    bool confirmed = false;
    vcom::CRect at;
    // Gives a position but no size; the tests below expect the editor to take its saved size or
    // its minimum.
    at.Init(20, 20, 0, 0);
    const auto rescue = [&] {
      CExpressionEditorWindow* w = Editor();
      if (w == nullptr) return;
      // The keypad's run is nested in the editor's, so it is ended first; the outer run cannot
      // return while the inner loop is still going.
      if (w->Keypad != nullptr) view::EndModalRun(w->Keypad, vcore::cmCancel);
      w->EndModal(vcore::cmCancel);
    };
    // A step that never ran is reported without stopping, so the text is still read and freed
    // below.
    EXPECT_TRUE(Drive([&] { confirmed = DoExpressionEditor(at, owner, Compiler(), frame, &s); }, std::move(steps),
                      rescue));
    const char* chars = nullptr;
    qk::DWORD length = 0;
    utilkit::DStrGet(s, chars, length);
    // Stays an empty string when no characters come back.
    out.assign(chars ? chars : "", length);
    void* block = s;
    rtbase::StorageFree(block);
    return confirmed;
  }
  // Four units in from the view's top left corner, in its own coordinates; Click turns them into
  // those of the window.
  void ClickView(view::CView* v) { Click(*v, 4, 4); }
  vwin::CWindow* owner = nullptr;
};

TEST_F(ExpressionEditor, BrowserEntriesInsertTheirTextsAtTheCaret) {
  std::string out;
  EXPECT_TRUE(Run("x + ",
                  {[&] {
                     CExpressionEditorWindow* w = Editor();
                     ASSERT_NE(nullptr, w);
                     // Built: functions shown, row 1 selected, the clear button enabled.
                     EXPECT_EQ(kFunctionsTable, w->Sheet->currentHandle);
                     EXPECT_EQ(1u, w->Sheet->selRow);
                     EXPECT_FALSE(w->ClearButton->IsDisabled());
                     // Of a function's row just the name, the opening bracket and a blank are
                     // inserted; the parameters and the result type are dropped.
                     ClickView(w->AddButton);  // "abs( x : real ) : real"
                     EXPECT_EQ("x + abs( ", w->Edit->Text());
                     w->Sheet->ShowTable(0x22000);
                     w->Sheet->SelRowNumber(4);
                     // The operator comes with a blank on either side, so two blanks now stand
                     // after the bracket: one from the function, one from the operator.
                     ClickView(w->AddButton);  // an operator keeps its blanks
                     EXPECT_EQ("x + abs(  ~ ", w->Edit->Text());
                     w->Sheet->ShowTable(kFirstAttributeTable);
                     w->Sheet->SelRowNumber(1);
                     // An attribute gets a colon in front and no blanks.
                     ClickView(w->AddButton);
                     EXPECT_EQ("x + abs(  ~ :name", w->Edit->Text());
                     // Quick buttons insert at the caret, also inside the text.
                     w->Edit->SetCaret(4);
                     ClickView(w->QuickButtons()[14]);  // the apostrophe
                     EXPECT_EQ("x + 'abs(  ~ :name", w->Edit->Text());
                     // The caret moves behind the inserted character, from 4 to 5, so that the
                     // next insertion would follow it.
                     EXPECT_EQ(5u, w->Edit->Caret());
                   },
                   [&] {
                     // A double click on a cell asks for its editor: the
                     // entry is inserted instead.
                     CExpressionEditorWindow* w = Editor();
                     w->Edit->SetText("");
                     w->Sheet->ShowTable(0x13000);
                     vcore::TRect r;
                     w->Sheet->GetCellRect(2, 1, r);
                     std::int32_t x = r.x + 4, y = r.y + r.h / 2;
                     // The cell's rectangle is in the sheet's coordinates, while the double click
                     // is sent to the window, so the point has to be converted first.
                     At(*w->Sheet, x, y);
                     vtest::DoubleClick(w, x, y);
                   },
                   [&] {
                     // Looked at in a step of its own, after the loop has had another turn since
                     // the double click.
                     EXPECT_EQ("concat( ", Editor()->Edit->Text());
                     ClickView(Editor()->OK);
                   }},
                  out));
  EXPECT_EQ("concat( ", out);
}

TEST_F(ExpressionEditor, ADoubleClickedSectionInsertsItsNameAndADotAndANamelessOneNothing) {
  std::string out;
  // Folding the large branches at the top shortens the tree, and the section's own group has to be
  // unfolded for its item to be there: 0x80006 lies under 0x80000.
  const auto doubleClick = [&](DWORD id) {
    CExpressionEditorWindow* w = Editor();
    for (DWORD open : {kFunctionsTable, kOperatorsTable, kConstantsTable}) w->Sheet->CollapseBranch(open);
    w->Sheet->ExpandBranch(id & kTableGroupMask);
    vcore::TRect r;
    w->Sheet->GetTreeItemRect(id, 0, r);
    // An item that is not shown has no width. The assertion ends just this lambda, so no click is
    // sent to a meaningless point and the next step's text check fails as well.
    ASSERT_GT(r.w, 0) << std::hex << id;
    std::int32_t x = r.x + 4, y = r.y + r.h / 2;
    // The item's rectangle belongs to the tree inside the sheet, so the tree and not the sheet is
    // the view to convert from.
    At(*w->Sheet->tableTree, x, y);
    vtest::DoubleClick(w, x, y);
  };
  EXPECT_TRUE(Run("",
                  {[&] { doubleClick(0x80006); },
                   [&] {
                     EXPECT_EQ("history.", Editor()->Edit->Text());
                     doubleClick(0x50001);
                   },
                   [&] {
                     // The text is the same as before the second double click: a section without a
                     // name adds neither a name nor a lone dot.
                     EXPECT_EQ("history.", Editor()->Edit->Text());
                     ClickView(Editor()->OK);
                   }},
                  out));
  EXPECT_EQ("history.", out);
}

TEST_F(ExpressionEditor, TheKeypadInsertsItsKeysAndStaysOpenUntilEscape) {
  std::string out;
  // Filled in by a step while the keypad is open and compared after the run, so it has to live
  // outside the steps.
  QImage keypad;
  EXPECT_TRUE(Run("",
                  {[&] {
                     // The keypad's run is nested: it is opened from a timer
                     // of its own, so that this one drives it.
                     QTimer::singleShot(0, [&] { ClickView(Editor()->KeypadButton()); });
                   },
                   [] {},
                   [&] {
                     CExpressionEditorWindow* w = Editor();
                     ASSERT_NE(nullptr, w->Keypad);
                     vtool::CToolButton* zero = w->Keypad->Keys[9];
                     // Makes sure that index 9 is the expected key before its width and its text
                     // are checked.
                     ASSERT_EQ(1030u, zero->Command);
                     EXPECT_EQ(2 * w->Keypad->Keys[0]->Rect.w, zero->Rect.w);
                     for (int i = 0; i < 3; ++i) ClickView(zero);
                     EXPECT_EQ("000", w->Edit->Text());
                     EXPECT_NE(nullptr, w->Keypad);
                     ClickView(w->Keypad->Keys[11]);  // true
                     EXPECT_EQ("000true", w->Edit->Text());
                     keypad = vtest::WindowImage(w);
                   },
                   [&] { vtest::KeyPress(Editor(), vcore::VK_ESCAPE, 0x1B); },
                   [&] {
                     EXPECT_EQ(nullptr, Editor()->Keypad);
                     ClickView(Editor()->OK);
                   }},
                  out));
  EXPECT_EQ("000true", out);
  ExpectGoldenAt(qk_iex_tests::GoldenPath("keypad"), keypad, 0, 0.02);

  // The other ways out: a right button on it, a left click outside it.
  const std::vector<std::function<void(CExpressionEditorWindow*)>> closings = {
      [&](CExpressionEditorWindow* w) { Click(*w->Keypad->Keys[4], 4, 4, vcore::mbRight); },
      [&](CExpressionEditorWindow* w) { Click(*w->Edit, 4, 4); },
  };
  // Each way of closing gets a fresh editor, since the keypad can be closed just once in a run.
  for (const auto& close : closings) {
    EXPECT_TRUE(Run("", {[&] { QTimer::singleShot(0, [&] { ClickView(Editor()->KeypadButton()); }); },
                         [] {},
                         [&] {
                           ASSERT_NE(nullptr, Editor()->Keypad);
                           close(Editor());
                         },
                         [&] {
                           EXPECT_EQ(nullptr, Editor()->Keypad);
                           // The right click lands on a key and still must not insert that key's
                           // text.
                           EXPECT_EQ("", Editor()->Edit->Text());
                           ClickView(Editor()->OK);
                         }},
                    out));
  }
}

TEST_F(ExpressionEditor, OkWithAnEmptyLineAnswersTrueAndCancelKeepsTheCallersText) {
  std::string out;
  QImage picture;
  EXPECT_TRUE(Run("level",
                  {[&] {
                     // Taken first, while the line still holds the text it was opened with.
                     picture = vtest::WindowImage(Editor());
                     ClickView(Editor()->ClearButton);
                     EXPECT_EQ("", Editor()->Edit->Text());
                     EXPECT_TRUE(Editor()->ClearButton->IsDisabled());
                     // Typing enables it again, blanks alone do not.
                     Editor()->Edit->Select();
                     vtest::KeyPress(Editor(), ' ', ' ');
                     EXPECT_TRUE(Editor()->ClearButton->IsDisabled());
                     vtest::KeyPress(Editor(), 'A', 'a');
                     EXPECT_FALSE(Editor()->ClearButton->IsDisabled());
                     // Removes the typed letter again, so that OK is pressed on an empty line.
                     ClickView(Editor()->ClearButton);
                   },
                   [&] { ClickView(Editor()->OK); }},
                  out));
  // An emptied expression is a valid answer: the caller tells it from Cancel by the returned true,
  // not by the text.
  EXPECT_EQ("", out);
  ExpectGoldenAt(qk_iex_tests::GoldenPath("editor_window"), picture, 0, 0.02);

  EXPECT_FALSE(Run("level",
                   {[&] {
                      // Changes the editor's line so that an unchanged result shows the edit was
                      // dropped. The table and row chosen next differ from the defaults, which
                      // makes the saved values recognisable.
                      Editor()->InsertText(" * 2");
                      Editor()->Sheet->ShowTable(0x13000);
                      Editor()->Sheet->SelRowNumber(5);
                    },
                    [&] { ClickView(Editor()->Cancel); }},
                   out));
  EXPECT_EQ("level", out);
  // Cancel still saved the settings.
  qk_tool::CIDERegistryScanner s;
  ASSERT_TRUE(s.Init());
  ASSERT_TRUE(s.SetSection(DWORD(std::strlen(kSettingsSection)), kSettingsSection));
  // Zero is neither of the expected values, so a key that could not be read also fails the
  // comparisons below.
  std::uint32_t table = 0, row = 0;
  vcom::CRect rect;
  EXPECT_TRUE(s.IGetKeyCard(5, kTableKey, table));
  EXPECT_TRUE(s.IGetKeyCard(3, kRowKey, row));
  EXPECT_TRUE(s.IGetKeyRect(4, kRectKey, rect));
  s.Done();
  EXPECT_EQ(0x13000u, table);
  EXPECT_EQ(5u, row);
  // The window was not resized and the caller gave no size, so the saved rectangle has the
  // editor's standard size.
  EXPECT_EQ(kEditorWidth, rect.width);
  EXPECT_EQ(kEditorHeight, rect.height);
}

// A wider window stretches the line and the browser, the line's buttons
// and OK keep to the right edge; closing the window is Cancel.
TEST_F(ExpressionEditor, TheLineFollowsTheWidthAndClosingTheWindowCancels) {
  std::string out;
  EXPECT_FALSE(Run("level",
                   {[&] {
                      CExpressionEditorWindow* w = Editor();
                      ASSERT_NE(nullptr, w);
                      // The positions before the change; the checks below compare differences and
                      // do not rely on the layout's absolute numbers.
                      const std::int32_t edit = w->Edit->Rect.w, sheet = w->Sheet->Rect.w;
                      const std::int32_t ok = w->OK->Rect.x, clear = w->ClearButton->Rect.x;
                      w->NewRect(vcore::TRect{w->Rect.x, w->Rect.y, w->Rect.w + 100, w->Rect.h + 40});
                      EXPECT_EQ(edit + 100, w->Edit->Rect.w);
                      EXPECT_EQ(ok + 100, w->OK->Rect.x);
                      EXPECT_EQ(clear + 100, w->ClearButton->Rect.x);
                      // The line ends exactly where the button beside it begins, with neither a
                      // gap nor an overlap after stretching.
                      EXPECT_EQ(w->Edit->Rect.x + w->Edit->Rect.w, w->AddButton->Rect.x);
                      EXPECT_GT(w->Sheet->Rect.w, sheet);
                      // An edit that closing has to throw away, or the unchanged text at the end
                      // would prove nothing.
                      w->InsertText(" * 2");
                    },
                    [&] { view::CEventHandler::Send(Editor(), vcore::evCommand, vcore::cmClose); }},
                   out));
  EXPECT_EQ("level", out);
}

TEST_F(ExpressionEditor, SavedSettingsChooseTheTableAndARowWithinIt) {
  // The fifth function group has 3 rows, so row 2 is kept, while row 50 falls back to row 1 and
  // not to the last row. An unknown table is replaced by the functions, but the saved row 3 stays
  // because that table has 58 rows.
  struct {
    std::uint32_t Table, Row;
    DWORD WantTable, WantRow;
  } const cases[] = {{0x15000, 2, 0x15000, 2}, {0x15000, 50, 0x15000, 1}, {0x7777000, 3, kFunctionsTable, 3}};
  // A saved size opens the window at it; a smaller one at the minimum.
  for (const auto& size : {std::pair{600, 400}, std::pair{100, 100}}) {
    ClearSettings();
    qk_tool::CIDERegistryScanner s;
    ASSERT_TRUE(s.Init());
    ASSERT_TRUE(s.ISetSection(DWORD(std::strlen(kSettingsSection)), kSettingsSection));
    vcom::CRect r;
    r.Init(0, 0, size.first, size.second);
    s.ISetKeyRect(4, kRectKey, r);
    s.Done();
    std::string out;
    EXPECT_FALSE(Run("", {[&] {
                        std::int32_t w = 0, h = 0;
                        Editor()->GetClientSize(w, h);
                        // The saved size is that of the client area, and width and height are each
                        // raised to their minimum separately.
                        EXPECT_EQ(std::max(size.first, kEditorWidth), w);
                        EXPECT_EQ(std::max(size.second, kEditorHeight), h);
                        ClickView(Editor()->Cancel);
                      }},
                     out));
  }
  for (const auto& c : cases) {
    ClearSettings();
    qk_tool::CIDERegistryScanner s;
    ASSERT_TRUE(s.Init());
    ASSERT_TRUE(s.ISetSection(DWORD(std::strlen(kSettingsSection)), kSettingsSection));
    s.ISetKeyCard(5, kTableKey, c.Table);
    s.ISetKeyCard(3, kRowKey, c.Row);
    // The settings are complete before the editor opens, since it picks its table and row from
    // them at that moment.
    s.Done();
    std::string out;
    EXPECT_FALSE(Run("",
                     {[&] {
                        EXPECT_EQ(c.WantTable, Editor()->Sheet->currentHandle) << c.Row;
                        EXPECT_EQ(c.WantRow, Editor()->Sheet->selRow) << c.Row;
                        ClickView(Editor()->Cancel);
                      }},
                     out));
  }
}

TEST_F(ExpressionEditor, ALongTextComesBackWholeAndTheFrameIsPushedOnlyWhenNotHeld) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "level + 1 ";
  // 60 pieces of 10 characters; the check guards the length that the test depends on.
  ASSERT_EQ(600u, text.size());
  qk_expr::CStackFrame* frame = qk_sdi::ReadLocalData(host->Instrument("first"));
  ASSERT_NE(nullptr, frame);
  // Later counts are relative to this one, so the test does not depend on how many frames the
  // compiler holds already.
  const std::size_t before = Frames();
  std::string out;
  EXPECT_TRUE(Run(text,
                  {[&] {
                     EXPECT_EQ(text, Editor()->Edit->Text());
                     EXPECT_EQ(before + 1, Frames());
                     EXPECT_EQ(frame, Compiler()->TopFrame());
                     ClickView(Editor()->OK);
                   }},
                  out, frame));
  EXPECT_EQ(text, out);
  // The editor takes off the frame it pushed but does not dispose of it; the test uses the same
  // frame again below.
  EXPECT_EQ(before, Frames());
  // A frame the compiler already holds stays as it is.
  Compiler()->PushStackFrame(frame, false);
  EXPECT_TRUE(Run("", {[&] {
                        // The one extra frame is the test's own push. If the editor pushed it a
                        // second time, the count would be before + 2.
                        EXPECT_EQ(before + 1, Frames());
                        ClickView(Editor()->OK);
                      }},
                  out, frame));
  // The editor must not pop a frame that it did not push, so the frame is still on top after the
  // run.
  EXPECT_EQ(frame, Compiler()->TopFrame());
  // Popped before it is disposed of, so that the compiler's stack does not keep a pointer to a
  // freed frame.
  Compiler()->PopStackFrame();
  qk_sdi::DisposeLocalData(frame);
}

TEST(ExpressionModule, TheOwnInitialiserOnlyCounts) {
  const int before = qk_iex_::InitCalls();
  qk_iex_::Init_();
  EXPECT_EQ(before + 1, qk_iex_::InitCalls());
  qk_iex::Init_();
  qk_iex::Init_();
  // The module's initialiser adds at most one call however often it runs, and none if it ran
  // earlier in the process. Starting from 0, the direct call gives 1 and the two module calls
  // leave it at 1 or 2.
  EXPECT_GE(qk_iex_::InitCalls(), before + 1);
  EXPECT_LE(qk_iex_::InitCalls(), before + 2);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
