// Undo and redo scripted on the real storage and engine, with a view that
// records the events and performs structural edits again when asked: the
// ring of 100 groups, redo dropped by a new action, a cell edited twice,
// deleted and inserted rows with their formats, fonts and formulas, area
// exchange, the budget running out; the engine's formula snapshots and
// its numeric conversion. After each step the table's cells equal a
// snapshot the test took.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/texts.h"

namespace {

using namespace sw_dta;
using gr_dta::TItem;

// Records the events; redo of a structural edit performs it again, engine
// first for deletions, as the table view does.
struct TRecordingView : view::CEventHandler {
  // Both pointers are borrowed from the fixture, which sets them in SetUp before the first action
  // can send an event.
  CDataTable* table = nullptr;
  sw_expr::CTableExprEngine* engine = nullptr;
  std::vector<std::uint32_t> codes;
  std::vector<std::array<std::uint16_t, 3>> goTo;
  void ReceiveEvent(vcore::TEvent* e) override {
    // Events of another kind leave no trace, so codes holds data events alone, in the order of
    // their arrival.
    if (e->Kind != kEventKindData) return;
    codes.push_back(e->Code);
    if (e->Code == kEventUndoGoTo && e->Data) {
      // The event's data is three 16-bit words: layer, row and column. They are copied here
      // because the pointer belongs to the sender.
      const auto* w = static_cast<const std::uint16_t*>(e->Data);
      goTo.push_back({w[0], w[1], w[2]});
    }
    // On a redo event undoTop already names the group being redone, so its rectangle tells which
    // rows to edit again.
    const TUndoRoot& g = table->undoRing[table->undoTop];
    // Both ends belong to the group: rows 2 to 4 give 4 - 2 + 1 = 3.
    const std::int32_t rows = g.lastRow - g.firstRow + 1;
    // The code of a redo event is a base plus the kind of the group, so one comparison tells both
    // that it is a redo and which edit to repeat.
    if (e->Code == kEventRedoRows + ukDeleteRows) {
      // DeleteRows takes the last row, while InsertRows below takes a count. The formulas of the
      // deleted rows go first, then the remaining ones are adjusted by -rows, and the cells move
      // last.
      engine->DeleteRows(g.layer, g.firstRow, g.lastRow);
      engine->ChangeExpression(g.layer, g.firstRow, g.cursorCol, -rows, 0);
      table->DeleteLineSeries(g.firstRow, rows);
    } else if (e->Code == kEventRedoRows + ukInsertRows) {
      // Insertion runs the other way round: the cells make room first, then the engine follows
      // with a positive shift.
      table->InsertLineSeries(g.firstRow, rows);
      engine->InsertRows(g.layer, g.firstRow, rows);
      engine->ChangeExpression(g.layer, g.firstRow, g.cursorCol, rows, 0);
    }
  }
};

// Joins a real table of 8192 rows and 256 columns, the formula engine and the recording view. The
// helpers share the table's one current cell: ReadLayerElem moves to a cell and loads it into
// table.item, PutElem writes table.item back there. A helper called between the two, Snapshot
// included, therefore moves the position and replaces the item.
class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests address this layer as 1, although rows and columns count from 0.
    layers.AppendLayer(0, "");
    table.Init(&view, 8192, 256);
    table.layerList = &layers;
    engine.Init(&table, &layers, nullptr, nullptr);
    view.table = &table;
    view.engine = &engine;
    // The undo storage comes last, once the table has its layers and the engine is tied to it.
    table.UndoInit();
  }
  void TearDown() override {
    // Taken down in the reverse order of SetUp: the engine works on the table, so the table has to
    // outlive it.
    table.UndoDone();
    engine.Done();
    table.Done();
  }

  // Stores a number directly, with no undo group of its own. A font of -1 leaves the cell's font
  // as it is; a handle from 0 up becomes the cell's private font.
  void Number(std::int32_t row, std::int32_t col, double v, std::int32_t font = -1) {
    table.ReadLayerElem(1, row, col);
    table.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(table.item, v);
    if (font >= 0) {
      table.item.privateParts |= gr_dta::ppFont;
      table.item.font = static_cast<std::uint16_t>(font);
    }
    // A failed ASSERT returns from this helper alone; the calling test runs on, already marked as
    // failed.
    ASSERT_TRUE(table.PutElem());
  }
  // Enters the text through the engine, so that the cell gets an exprRef that Snapshot can follow.
  // Names in the text count from 1: "=B1*2" reads row 0, column 1.
  void Formula(std::int32_t row, std::int32_t col, const char* text) {
    char msg[256];
    engine.AddExprList(1, row, col, 255, text, 255, msg);
  }
  // One action of kind 1: the cell gets a number.
  void EditValue(std::int32_t row, std::int32_t col, double v) {
    // The last pair of coordinates is the last cell of the group, itself included; for a single
    // cell it equals the first.
    table.UndoStart(1, row, col, row, col, row, col, ukValues, 0, &engine);
    table.ReadLayerElem(1, row, col);
    // The record takes the cell as it stands in table.item, so it has to be made before the item
    // is changed.
    table.AppendElem(0, &engine);
    // Asked while the item still has its old type: once the type says number, the formula would
    // stay in the engine's list with no cell of its own.
    if (gr_dta::IsExpression(table.item.type)) engine.DisposeExprList();
    table.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(table.item, v);
    table.PutElem();
    table.UndoFinish();
  }

  // Every stored cell of layer 1 as text: position, type, value, font name,
  // borders, formula.
  using TSnapshot = std::map<std::pair<int, int>, std::string>;
  // Gives the layer as a map from position to text, so two states compare with a plain == and a
  // failure prints readable cells. An empty table gives an empty map.
  TSnapshot Snapshot() {
    // The walk only gathers positions and the cells are read afterwards, since ReadLayerElem moves
    // the same current position that SkipCol and SeekNextRow advance.
    TSnapshot out;
    table.SeekLayer(1);
    std::vector<std::pair<int, int>> cells;
    if (table.SeekFirstRow()) do {
        if (table.SeekFirstCol()) do cells.emplace_back(table.GetActualRow(), table.GetActualCol());
          while (table.SkipCol());
      } while (table.SeekNextRow());
    for (const auto& [r, c] : cells) {
      table.ReadLayerElem(1, r, c);
      const TItem& it = table.item;
      char font[81] = {};
      // The name stands in for the handle: a font that went away and was made again by an undo may
      // have another handle, yet the cell looks the same.
      table.fontList->GetName(it.font, font);
      std::string s = std::to_string(it.type) + " " + std::to_string(it.privateParts) + " " + font;
      if (gr_dta::IsString(it.type)) s += std::string(" '") + gr_dta::ItemText(it) + "'";
      else if (it.type == gr_dta::ctLogical) s += " " + std::to_string(it.value[0]);
      else if (it.type > 1) s += " " + std::to_string(gr_dta::ItemReal(it));
      s += " b" + std::to_string(it.borders.side[1].width);
      // A cell without a formula gives null here. The element's own row and column are written
      // too, so a formula that came back with the right text but at the wrong place still differs.
      if (const sw_expr::CExprListElem2* e = engine.ElemOfRef(it.exprRef)) {
        char text[256];
        engine.GetFormula(const_cast<sw_expr::CExprListElem2*>(e), 255, text);
        s += std::string(" ") + text + "@" + std::to_string(e->row) + "," + std::to_string(e->col);
      }
      out[{r, c}] = s;
    }
    return out;
  }
  // Every font's cell count against the cells that show it.
  void FontCounts() {
    // Counts by fontAsRead, the font the table found for the cell just read, and so checks that
    // deleting, shifting and restoring cells kept the list's counts in step.
    std::map<std::uint32_t, std::uint32_t> shown;
    for (std::int32_t k = 0; k <= table.layers[1].lastIndex; ++k) {
      const std::int32_t row = table.layers[1].rowIndex[k].row;
      for (std::int32_t c = 0; c < 256; ++c)
        if (table.ReadLayerElem(1, row, c)) ++shown[std::uint32_t(table.fontAsRead)];
    }
    for (const auto& [h, n] : shown) {
      gr_dta::CFontTreeElem* e = table.fontList->FindIndex(h);
      // FindIndex answers an unknown handle with an element whose handle is 0, so the handles are
      // compared instead of testing for null.
      ASSERT_EQ(h, e->handle) << "a cell shows a font the list lacks";
      EXPECT_EQ(n, e->cellCount) << "font " << h;
    }
  }

  // Members are destroyed in reverse order: the engine goes before the table it points to, and the
  // table before its layers and its view.
  TRecordingView view;
  CLayerList layers;
  CDataTable table;
  sw_expr::CTableExprEngine engine;
};

TEST_F(Undo, ARingOf100GroupsUndoes99) {
  // states[i] is the table after i actions, and states[0] the empty table.
  std::vector<TSnapshot> states{Snapshot()};
  for (int i = 1; i <= 100; ++i) {
    // The positions repeat after 21 actions (7 rows by 3 columns): action 22 overwrites the cell
    // of action 1, so most undos must bring back an older number and not just empty a cell.
    EditValue(i % 7, i % 3, i);
    states.push_back(Snapshot());
  }
  EXPECT_TRUE(table.RedoEmpty());  // nothing after the newest, though the ring wrapped
  int undone = 0;
  while (!table.UndoEmpty()) {
    table.Undo(&engine);
    ++undone;
    // The counter is already raised: the first undo compares with states[99], the last with
    // states[1]. The first action stays done, since 100 slots give 99 steps back.
    ASSERT_EQ(states[100 - undone], Snapshot()) << undone;
  }
  EXPECT_EQ(99, undone);
  EXPECT_FALSE(table.RedoEmpty());
  for (int i = 1; i <= 99; ++i) {
    table.Redo(&engine);
    // Redo starts from states[1], so step i arrives at states[1 + i] and step 99 at states[100].
    ASSERT_EQ(states[1 + i], Snapshot()) << i;
  }
  EXPECT_TRUE(table.RedoEmpty());
  // The view hears where to go and when to update its commands.
  ASSERT_FALSE(view.goTo.empty());
  // The last redo repeats action 100, which lies in row 2, column 1 (100 % 7 and 100 % 3) of layer
  // 1.
  EXPECT_EQ((std::array<std::uint16_t, 3>{1, 100 % 7, 100 % 3}), view.goTo.back());
  EXPECT_EQ(kEventUndoState, view.codes.back());
}

TEST_F(Undo, ANewActionDropsTheRedos) {
  EditValue(0, 0, 1);
  EditValue(0, 1, 2);
  table.Undo(&engine);
  EXPECT_FALSE(table.RedoEmpty());
  // Takes the place of the undone edit of (0,1). Two actions are left to undo, this one and the
  // first.
  EditValue(5, 5, 3);
  EXPECT_TRUE(table.RedoEmpty());
  table.Undo(&engine);
  table.Undo(&engine);
  EXPECT_TRUE(table.UndoEmpty());
  EXPECT_TRUE(Snapshot().empty());
  table.Redo(&engine);
  table.Redo(&engine);
  EXPECT_EQ(2u, Snapshot().size());  // (0,0) and (5,5)
}

// A1 holds =B1*2 with B1 = 4, so it shows 8, and A2 holds a text. One group then writes 7 and 9
// into A1 and clears A2.
TEST_F(Undo, ACellEditedTwiceComesBack) {
  Number(0, 1, 4);
  Formula(0, 0, "=B1*2");
  table.ReadLayerElem(1, 1, 0);
  table.item.type = gr_dta::ctText;
  gr_dta::SetItemText(table.item, "kus");
  table.PutElem();
  const TSnapshot before = Snapshot();
  table.UndoStart(1, 0, 0, 0, 0, 1, 0, ukValues, 0, &engine);
  // A1 gets two records in the same group, first its formula and then the 7. Undo has to apply
  // them newest first, 9 to 7 to the formula; in the order of recording A1 would end as 7.
  for (double v : {7.0, 9.0}) {
    table.ReadLayerElem(1, 0, 0);
    table.AppendElem(0, &engine);
    if (gr_dta::IsExpression(table.item.type)) engine.DisposeExprList();
    table.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(table.item, v);
    table.PutElem();
  }
  table.ReadLayerElem(1, 1, 0);
  // The text is recorded before ClearElem takes it away.
  table.AppendElem(0, &engine);
  table.ClearElem();
  table.UndoFinish();
  const TSnapshot after = Snapshot();
  EXPECT_EQ(2u, after.size());  // A1 and B1
  table.Undo(&engine);
  EXPECT_EQ(before, Snapshot());
  // The comma reads the cell again before its item is used, because Snapshot has left another cell
  // in table.item.
  EXPECT_EQ(8, gr_dta::ItemReal((table.ReadLayerElem(1, 0, 0), table.item)));
  table.Redo(&engine);
  EXPECT_EQ(after, Snapshot());
  table.Undo(&engine);
  EXPECT_EQ(before, Snapshot());
}

// The anchor of an array formula overwritten and the edit undone: the
// formula comes back with its whole result, the members marked and the
// element's extent set; redo takes the members away again.
TEST_F(Undo, AnArrayFormulaComesBackWithItsMatrix) {
  Number(0, 0, 1);
  Number(0, 1, 2);
  Number(1, 0, 3);
  Number(1, 1, 4);
  Number(2, 0, 5);
  Number(2, 1, 6);
  Formula(0, 3, "==MTRANS(A1:B3)");  // D1:F2
  const TSnapshot before = Snapshot();
  // Six source numbers and the six cells of the result, which is 2 rows by 3 columns because the 3
  // by 2 source is transposed.
  ASSERT_EQ(12u, before.size());
  EditValue(0, 3, 7);
  const TSnapshot after = Snapshot();
  // The six source numbers and the 7 in D1: with the anchor's formula gone, the five other cells
  // of the result went as well.
  EXPECT_EQ(7u, after.size());
  // The second round shows that a redo leaves the group fit to be undone again.
  for (int step = 0; step < 2; ++step) {
    table.Undo(&engine);
    ASSERT_EQ(before, Snapshot()) << step;
    // F2 is the far corner of the result and holds the source's last number, 6, from B3.
    ASSERT_TRUE(table.ReadLayerElem(1, 1, 5));
    EXPECT_EQ(gr_dta::ctArrayNumber, table.item.type);
    EXPECT_NE(0, table.item.attrib & gr_dta::caArrayMember);
    EXPECT_EQ(6, gr_dta::ItemReal(table.item));
    const sw_expr::CExprListElem2* e = engine.ElemOfRef(table.item.exprRef);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(2, e->matrixRows);
    EXPECT_EQ(3, e->matrixCols);
    EXPECT_TRUE(engine.InPMatrix(1, 1, 5));
    table.Redo(&engine);
    ASSERT_EQ(after, Snapshot()) << step;
    EXPECT_FALSE(engine.InPMatrix(1, 1, 5));
  }
}

TEST_F(Undo, DeletedRowsComeBackWithFormatsFontsAndFormulas) {
  // Used by a single cell, in row 2, which will be deleted. The shared font keeps a user in row 1,
  // so it has to survive with a smaller count.
  const std::uint32_t only = table.fontList->PackedFont("Courier New", 14, 0);
  const std::uint32_t shared = table.fontList->PackedFont("Arial", 10, 0);
  Number(0, 0, 5);
  Number(1, 0, 1, std::int32_t(shared));
  Number(2, 0, 2, std::int32_t(only));
  Number(3, 1, 3, std::int32_t(shared));
  // A cell with a border and no value: undo must restore formats of cells that hold nothing else.
  table.ReadLayerElem(1, 4, 2);
  table.item.type = gr_dta::ctFormat;
  table.item.privateParts = gr_dta::ppBorders;
  table.item.borders.side[1].width = 2;
  table.PutElem();
  // This formula lies inside the deleted rows and has to be entered again, while the one in row 71
  // only moves, to row 68, and back.
  Formula(3, 0, "=A1+1");
  Number(70, 0, 70);
  Formula(71, 0, "=A1*3");
  const TSnapshot before = Snapshot();

  // Rows 3 to 5 (2 to 4) deleted, as the view does it.
  table.UndoStart(1, 2, 0, 2, 0, 4, 255, ukDeleteRows, 0, &engine);
  // For this kind one call saves the whole range of rows, where a values group needs a call for
  // each changed cell. It must precede the first change to engine or table.
  table.AppendElem(0, &engine);
  engine.DeleteRows(1, 2, 4);
  engine.ChangeExpression(1, 2, 0, -3, 0);
  table.DeleteLineSeries(2, 3);
  table.UndoFinish();
  const TSnapshot after = Snapshot();
  // Handle 0 means that the font has left the list, so the undo below cannot rely on the old
  // handle.
  EXPECT_EQ(0u, table.fontList->FindIndex(only)->handle);  // no cell shows it now
  FontCounts();

  table.Undo(&engine);
  EXPECT_EQ(before, Snapshot());  // the font made again by name, the formula below back in row 72
  FontCounts();

  // Emptied so that the search below can find only what this redo sends.
  view.codes.clear();
  table.Redo(&engine);
  // The event shows that the redo left the deletion to the view, which did it from inside Redo.
  // The snapshot below therefore already has the rows gone.
  EXPECT_NE(view.codes.end(), std::find(view.codes.begin(), view.codes.end(), 2124u));
  EXPECT_EQ(after, Snapshot());
  FontCounts();
  table.Undo(&engine);
  EXPECT_EQ(before, Snapshot());
  FontCounts();
}

TEST_F(Undo, InsertionPushingOutTheLastRows) {
  // Belongs to a cell that the insertion pushes out, so undo has to make the font again too.
  const std::uint32_t font = table.fontList->PackedFont("Courier New", 9, 0);
  Number(5, 0, 5);
  Number(8190, 3, 8190, std::int32_t(font));
  Number(8191, 4, 8191);
  const TSnapshot before = Snapshot();
  table.UndoStart(1, 10, 0, 10, 0, 12, 255, ukInsertRows, 0, &engine);
  table.AppendElem(0, &engine);
  // Three new rows at 10 push the last three, 8189 to 8191, off the table. Of the three numbers
  // only the one in row 5 is left.
  table.InsertLineSeries(10, 3);
  table.UndoFinish();
  EXPECT_EQ(1u, Snapshot().size());
  table.Undo(&engine);
  EXPECT_EQ(before, Snapshot());
  FontCounts();
  table.Redo(&engine);
  EXPECT_EQ(1u, Snapshot().size());
  table.Undo(&engine);
  EXPECT_EQ(before, Snapshot());
}

// Columns and cells: each edit as the view makes it, undone, then redone
// through the view's event, then undone again.
TEST_F(Undo, ColumnAndCellEditsUndone) {
  struct TCase {
    const char* what;
    // The rectangle's corners both belong to it: columns 2 to 3 mean two columns.
    std::uint32_t kind;
    std::int32_t r1, c1, r2, c2;
    // Called twice for a case: inside the undo group, and again after Redo, because the recording
    // view performs row edits only.
    std::function<void()> edit;
    std::uint32_t redoEvent;
  };
  const std::vector<TCase> cases = {
      {"delete columns", ukDeleteCols, 0, 2, 0, 3, [&] { table.DeleteColumnSeries(2, 2); }, 2126},
      {"insert columns", ukInsertCols, 0, 1, 0, 2, [&] { table.InsertColumnSeries(1, 2); }, 2127},
      {"insert cells right", ukInsertCellsRight, 1, 1, 1, 3,
       [&] {
         // Three cells inserted in row 1 push out columns 253 to 255. Their fonts are counted down
         // before the shift, while the cells can still be read.
         table.DecFontArea(1, 253, 1, 255);
         table.SeekRow(1);
         table.ShiftRowRight(1, 3);
       },
       2131},
      {"delete cells left", ukDeleteCellsLeft, 1, 1, 1, 2,
       [&] {
         // Here the cells that vanish are the deleted ones themselves, columns 1 and 2.
         // ShiftRowLeft works on the row that SeekRow made current.
         table.DecFontArea(1, 1, 1, 2);
         table.SeekRow(1);
         table.ShiftRowLeft(1, 2);
       },
       2132},
      {"insert cells down", ukInsertCellsDown, 1, 2, 2, 2, [&] { table.ShiftColDown(1, 2, 2); }, 2133},
      {"delete cells up", ukDeleteCellsUp, 0, 2, 1, 2, [&] { table.ShiftColUp(0, 2, 2); }, 2134},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    table.SeekLayer(1);
    // Clears the whole sheet, rows 0 to 8191, so that cases do not see each other's cells.
    table.DeleteLineSeries(0, 8192);
    // Made again each time: the last case's cells took the font with them.
    const std::uint32_t font = table.fontList->PackedFont("Courier New", 8, 0);
    // Columns 254 and 255 are filled to be pushed out by insertions to the right. The value names
    // its origin: 2003 began in row 2, column 3.
    for (int r = 0; r < 4; ++r)
      for (int col : {0, 1, 2, 3, 5, 254, 255}) Number(r, col, r * 1000 + col, col == 2 ? std::int32_t(font) : -1);
    // The last two rows of column 2 are what "insert cells down" pushes out.
    Number(8191, 2, 7);
    Number(8190, 2, 6);
    const TSnapshot before = Snapshot();
    table.UndoStart(1, c.r1, c.c1, c.r1, c.c1, c.r2, c.c2, c.kind, 0, &engine);
    table.AppendElem(0, &engine);
    c.edit();
    table.UndoFinish();
    const TSnapshot after = Snapshot();
    // Without this an edit that did nothing would pass the undo checks below.
    ASSERT_NE(before, after);
    table.Undo(&engine);
    EXPECT_EQ(before, Snapshot());
    FontCounts();
    view.codes.clear();
    table.Redo(&engine);
    EXPECT_NE(view.codes.end(), std::find(view.codes.begin(), view.codes.end(), c.redoEvent));
    // The view performs the edit again.
    c.edit();
    EXPECT_EQ(after, Snapshot());
    table.Undo(&engine);
    EXPECT_EQ(before, Snapshot());
    FontCounts();
  }
}

// The whole rectangle is saved once and then cleared and partly refilled. Redo gives back the new
// contents without the view editing anything.
TEST_F(Undo, AnAreaExchangedBothWays) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) Number(r, c, r * 10 + c, c == 1 ? std::int32_t(table.fontList->PackedFont("Arial", 8, 0)) : -1);
  Formula(1, 1, "=A1+5");
  const TSnapshot before = Snapshot();
  table.UndoStart(1, 0, 0, 0, 0, 2, 2, ukFill, 0, &engine);
  table.AppendElem(0, &engine);
  // The engine drops its formulas before the cells go. It takes the last row and column, 2 and 2,
  // where the table's call takes 3 and 3 for the same area.
  engine.ClearArea(1, 0, 0, 2, 2);
  table.ClearArea(0, 0, 3, 3, 3);
  // No record is needed for these two numbers, since the area they lie in was saved as a whole.
  Number(0, 0, 100);
  Number(2, 2, 200);
  table.UndoFinish();
  const TSnapshot after = Snapshot();
  table.Undo(&engine);
  EXPECT_EQ(before, Snapshot());
  FontCounts();
  table.Redo(&engine);
  EXPECT_EQ(after, Snapshot());
  table.Undo(&engine);
  EXPECT_EQ(before, Snapshot());
}

TEST_F(Undo, FormatsAndStylesBothWays) {
  TStyle style = CDefaultStyle;
  // Clears the rest of the fixed name field, so that no letters of the default style's name remain
  // behind the new one.
  std::memset(style.name, 0, sizeof style.name);
  std::strcpy(style.name, "Nadpis");
  style.textColor = 0x000080;
  ASSERT_TRUE(table.styleList->AppendStyle(style));
  const std::uint32_t handle = table.styleList->FindName(32, "Nadpis")->handle;
  const std::uint32_t arial = table.fontList->PackedFont("Arial", 10, 0);
  Number(0, 0, 1, std::int32_t(arial));
  // Snapshot leaves out style, colours and number format, so this writes them for the cell and for
  // the named style, fonts again by name.
  auto state = [&] {
    table.ReadLayerElem(1, 0, 0);
    const TItem& it = table.item;
    char font[81] = {};
    table.fontList->GetName(it.font, font);
    const TStyle& st = table.styleList->FindIndex(handle)->style;
    char styleFont[81] = {};
    table.fontList->GetName(st.font, styleFont);
    return std::to_string(it.style) + " " + std::to_string(it.privateParts) + " " + font + " " +
           std::to_string(it.textColor) + " " + std::to_string(it.numberFormat) + " | " +
           std::to_string(st.textColor) + " " + styleFont + " " + std::to_string(st.borders.side[0].width);
  };
  const std::string before = state();
  table.UndoStart(1, 0, 0, 0, 0, 0, 0, ukFormats, 0, &engine);
  table.ReadLayerElem(1, 0, 0);
  // The first argument tells what is recorded: 0 the current cell, 1 the current style.
  table.AppendElem(0, &engine);
  table.item.privateParts |= gr_dta::ppTextColor | gr_dta::ppNumberFormat;
  table.item.textColor = 0x00FF00;
  table.item.numberFormat = 0x0302;
  // The cell already has ppFont from Number above, so the new handle is enough to change its font.
  table.item.font = static_cast<std::uint16_t>(table.fontList->PackedFont("Courier New", 12, 0));
  table.PutElem();
  // AppendElem(1) is given no handle; the style to record has to be made current first.
  table.styleList->SetStyleIndex(handle);
  table.AppendElem(1, &engine);
  TStyle changed = table.styleList->FindIndex(handle)->style;
  changed.textColor = 0xFF0000;
  changed.borders.side[0].width = 3;
  changed.font = static_cast<std::uint16_t>(table.fontList->PackedFont("Times New Roman", 9, 0));
  table.styleList->ChangeStyle(changed);
  table.UndoFinish();
  const std::string after = state();
  ASSERT_NE(before, after);
  table.Undo(&engine);
  EXPECT_EQ(before, state());
  table.Redo(&engine);
  EXPECT_EQ(after, state());  // the style's change comes back as well
  table.Undo(&engine);
  EXPECT_EQ(before, state());
  FontCounts();
}

// Fonts of cells and styles by sub-kind: the whole font, a style bit set
// or cleared, the size; a font nothing uses any more is made again by name.
TEST_F(Undo, FontsBySubKind) {
  // A case describes the change from an Arial font to another one; the sub-kind is handed to
  // UndoStart and tells undo which sort of font change the group holds.
  struct TCase {
    std::uint32_t subKind;
    std::uint32_t fromStyle, toStyle;
    std::uint32_t fromSize, toSize;
    const char* toFace;
  };
  const TCase cases[] = {
      {0, 0, 0, 10, 10, "Courier New"}, {1, 0, 1, 10, 10, "Arial"}, {5, 1, 0, 10, 10, "Arial"},
      {9, 0, 0, 10, 14, "Arial"},       {10, 2, 2, 12, 12, "Times New Roman"},
  };
  TStyle style = CDefaultStyle;
  std::memset(style.name, 0, sizeof style.name);
  std::strcpy(style.name, "Pismo");
  ASSERT_TRUE(table.styleList->AppendStyle(style));
  const std::uint32_t handle = table.styleList->FindName(32, "Pismo")->handle;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.subKind);
    const std::uint32_t from = table.fontList->PackedFont("Arial", c.fromSize, c.fromStyle);
    Number(0, 0, 1, std::int32_t(from));
    TStyle st = table.styleList->FindIndex(handle)->style;
    st.font = static_cast<std::uint16_t>(from);
    table.styleList->ChangeStyle(st);
    // Made once the last case's fonts have gone.
    const std::uint32_t to = table.fontList->PackedFont(c.toFace, c.toSize, c.toStyle);
    // Shows the fonts of the cell and of the style side by side, by name, as handles may differ
    // after an undo.
    auto names = [&] {
      char a[81] = {}, b[81] = {};
      table.ReadLayerElem(1, 0, 0);
      table.fontList->GetName(table.item.font, a);
      table.fontList->GetName(table.styleList->FindIndex(handle)->style.font, b);
      return std::string(a) + " | " + b;
    };
    const std::string before = names();
    table.UndoStart(1, 0, 0, 0, 0, 0, 0, ukFont, c.subKind, &engine);
    table.ReadLayerElem(1, 0, 0);
    table.AppendElem(0, &engine);
    table.item.font = static_cast<std::uint16_t>(to);
    table.PutElem();
    table.styleList->SetStyleIndex(handle);
    table.AppendElem(1, &engine);
    st.font = static_cast<std::uint16_t>(to);
    table.styleList->ChangeStyle(st);
    table.UndoFinish();
    const std::string after = names();
    ASSERT_NE(before, after);
    // Both users, the cell and the style, have moved to the new font, so the old one is gone from
    // the list and undo has to make it again.
    EXPECT_EQ(0u, table.fontList->FindIndex(from)->handle);  // nothing uses it now
    table.Undo(&engine);
    EXPECT_EQ(before, names());
    table.Redo(&engine);
    EXPECT_EQ(after, names());
    table.Undo(&engine);
    EXPECT_EQ(before, names());
    FontCounts();
  }
}

TEST_F(Undo, TheBudgetRunningOutEmptiesTheRing) {
  table.UndoDone();
  // Set between UndoDone and UndoInit, so that the undo storage starts with the smaller budget.
  table.undoLimit = 1000000;
  table.UndoInit();
  EditValue(0, 0, 1);
  // An older group has to exist first, for the test to show that running out empties the whole
  // ring and not just the current group.
  ASSERT_FALSE(table.UndoEmpty());
  // 5000 cells of 200 characters come to 1000000 bytes of text alone, so the records cannot fit
  // into the limit.
  const std::string text(200, 'x');
  for (int r = 0; r < 5000; ++r) {
    // Spreads the cells over rows 1 to 50 and columns 0 to 99; r = 4999 lands at (50, 99).
    table.ReadLayerElem(1, 1 + r / 100, r % 100);
    table.item.type = gr_dta::ctText;
    gr_dta::SetItemText(table.item, text.c_str());
    table.PutElem();
  }
  testing::internal::CaptureStderr();
  table.UndoStart(1, 1, 0, 1, 0, 50, 99, ukValues, 0, &engine);
  for (int r = 0; r < 5000; ++r) {
    table.ReadLayerElem(1, 1 + r / 100, r % 100);
    // Keeps being called after the budget has run out; the message must still appear just once,
    // which the count below checks.
    table.AppendElem(0, &engine);
    table.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(table.item, r);
    table.PutElem();
  }
  table.UndoFinish();
  const std::string log = testing::internal::GetCapturedStderr();
  std::size_t n = 0;
  for (std::size_t at = log.find("Nelze zapsat do Undo bufferu."); at != std::string::npos;
       at = log.find("Nelze zapsat do Undo bufferu.", at + 1))
    ++n;
  EXPECT_EQ(1u, n) << log;
  EXPECT_NE(std::string::npos, log.find("Buffer bude vypr")) << log;
  EXPECT_TRUE(table.UndoEmpty());
  EXPECT_TRUE(table.RedoEmpty());
  // Nothing may stay charged to the budget once the ring has been emptied.
  EXPECT_EQ(0u, table.undoHeap->budgetUsed);
  // The edit itself went on.
  table.ReadLayerElem(1, 50, 99);
  EXPECT_EQ(4999, gr_dta::ItemReal(table.item));
}

TEST_F(Undo, FormulaSnapshotsInBlocksOf1000) {
  char msg[81];
  // Fills rows 0 to 49 and columns 0 to 49, 50 formulas to a row.
  for (int i = 0; i < 2500; ++i) engine.AddExpressionElem(1, i / 50, i % 50, 255, "=1+2", 80, msg, 0);
  engine.AddExpressionElem(1, 100, 100, 255, "=5", 80, msg, 0);  // outside the rectangle
  TExprList* snapshot = nullptr;
  // Covers rows and columns 0 to 60, so the formula at (100, 100) is left out. The caller owns the
  // chain of blocks it gets.
  ASSERT_EQ(1, engine.Undo(*table.undoHeap, 1, 0, 0, 60, 60, snapshot));
  std::vector<std::uint32_t> counts;
  for (TExprList* b = snapshot; b; b = b->next) counts.push_back(b->count);
  EXPECT_EQ((std::vector<std::uint32_t>{1000, 1000, 500}), counts);
  // Index 499 of the third block is the last of the 2500 formulas.
  EXPECT_EQ(std::string("=1+2"), ExprRecords(snapshot->next->next)[499].formula);
  // Entered again after the area was emptied.
  engine.ClearArea(1, 0, 0, 60, 60);
  table.ClearArea(0, 0, 61, 61, 3);
  engine.Redo(snapshot);
  std::int32_t listed = 0;
  for (vlist::CListElem* l = engine.exprList.first; l; l = l->next) ++listed;
  // The 2500 entered again and the one outside the rectangle, which was not cleared.
  EXPECT_EQ(2501, listed);
  table.ReadLayerElem(1, 49, 49);
  EXPECT_EQ(3, gr_dta::ItemReal(table.item));
  for (TExprList* b = snapshot; b;) {
    void* p = b;
    // The link is read before the block that holds it is freed.
    b = b->next;
    table.undoHeap->MemFree(p);
  }
  // A budget too small for the second block keeps nothing.
  gr_dta::CHeap small;
  // Room for one full block and a little more: the first of the three fits, the second fails, and
  // the first has to be given back.
  small.MemInit(ExprListBytes(1000) + 64);
  EXPECT_EQ(0, engine.Undo(small, 1, 0, 0, 60, 60, snapshot));
  EXPECT_EQ(nullptr, snapshot);
  EXPECT_EQ(0u, small.budgetUsed);
  // No formula lies in this rectangle. That is a success with a null snapshot, so only the return
  // value tells it from the failure above.
  EXPECT_EQ(1, engine.Undo(small, 1, 200, 200, 210, 210, snapshot));
  EXPECT_EQ(nullptr, snapshot);
}

TEST(ConvertNumericValue, Cases) {
  using namespace sw_expr;
  struct TCase {
    std::uint32_t from;
    double in;  // read as the source type
    std::uint32_t to;
    double out;
  };
  // Reals lose their fraction towards zero and integers keep their low bits: 300 to a byte gives
  // 300 - 256 = 44, and 70000.9 to 16 bits gives 70000 - 65536 = 4464.
  const TCase cases[] = {
      {vtReal, -2.7, vtLongInt, -2},   {vtLongInt, 300, vtByte, 44},      {vtShortInt, -1, vtCardinal, 65535},
      {vtInteger, -2, vtLongCard, 4294967294.0}, {vtCardinal, 65535, vtInteger, -1}, {vtByte, 200, vtReal, 200},
      {vtShortInt, -5, vtReal, -5},    {vtReal, 0.1, vtShortReal, double(0.1f)}, {vtShortReal, 2.5, vtReal, 2.5},
      {vtReal, 70000.9, vtCardinal, 4464},
  };
  // Integers go through a signed 64-bit value, because converting a negative double straight to
  // unsigned is undefined in C++. So -2 becomes the word 4294967294.
  auto make = [](std::uint32_t type, double x) {
    TValue v;
    v.type = type;
    if (type == vtReal) v.real = x;
    else if (type == vtShortReal) v.single = float(x);
    else v.word = std::uint32_t(std::int64_t(x));
    return v;
  };
  // Looks at no more bits of the word than the type has, with its sign, so higher bits left there
  // do not matter.
  auto read = [](const TValue& v) -> double {
    switch (v.type) {
      case vtByte: return std::uint8_t(v.word);
      case vtCardinal: return std::uint16_t(v.word);
      case vtLongCard: return v.word;
      case vtInteger: return std::int16_t(v.word);
      case vtLongInt: return std::int32_t(v.word);
      case vtShortInt: return std::int8_t(v.word);
      case vtShortReal: return v.single;
      default: return v.real;
    }
  };
  char msg[81];
  for (const TCase& c : cases) {
    TValue v = make(c.from, c.in);
    ASSERT_EQ(1, ConvertNumericValue(80, msg, c.to, v)) << c.from << " " << c.in;
    EXPECT_EQ(c.to, v.type);
    EXPECT_EQ(c.out, read(v)) << c.from << " " << c.in << " -> " << c.to;
  }
  TValue s;
  SetValuePString(s, 255, "12");
  // A string is refused even when it spells a number. The value keeps its type and its text, which
  // is why it is still freed at the end.
  EXPECT_EQ(0, ConvertNumericValue(80, msg, vtReal, s));
  EXPECT_STREQ(dv_grid_::_Type_mismatch, msg);
  EXPECT_EQ(vtString, s.type);
  FreeValueString(s);
}

}  // namespace
