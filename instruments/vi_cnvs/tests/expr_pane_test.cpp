// The pane of a draw instrument's named expressions without windows: the
// section it writes (against its golden text) with the place of every
// row's parts, compile errors mapped onto cells over half-open spans, the
// modified flag (rows added, inserted and deleted do not set it, an edited
// cell does), library content, and a typed identifier that is no
// identifier not taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_host_fixture.h"
#include "qk/cp1250.h"
#include "editor_fixture.h"
#include "pane_writer.h"
#include "sheetlib/sheetview.h"
#include "vi_cnvsi/expr_pane.h"
#include "views/vcont.h"

namespace {

using qk::DWORD;
using vi_cnvsi::CExpressionRow;
using vi_cnvsi::CExpressionsEditPane;

// A sheet whose rows lie 20 pixels apart, that keeps what it is asked to
// repaint.
class CWatchedSheet : public sheetlib::CSheetView {
 public:
  std::vector<vcore::TRect> Repainted;
  bool Whole = false;
  void GetTableCellRect(DWORD, DWORD row, DWORD column, vcom::CRect& rect) override {
    rect.Init(12 + 40 * std::int32_t(column - 1), 20 * std::int32_t(row), 40, 18);
  }
  void InvalidateRect(const vcore::TRect& rect) override { Repainted.push_back(rect); }
  void InvalidateView() override { Whole = true; }
  // The sheet's append, as the pane's data source answers it.
  vi_cnvsi::CExpressionsEditPane* Source = nullptr;
  void AppendRow() override {
    if (Source) Source->DS_AppendRow(0);
  }
};

class ExpressionsPane : public vi_cnvs_test::DrawFixture {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    DrawFixture::SetUp();
    pane.Rows = {Row("level", "x * 2", "Hladina 'A'"), Row("speed", "x + 1", std::nullopt),
                 Row("empty", std::nullopt, std::nullopt)};
  }
  static CExpressionRow Row(const char* id, std::optional<std::string> e, std::optional<std::string> d) {
    CExpressionRow r;
    r.Identifier = id;
    r.Expression = std::move(e);
    r.Description = std::move(d);
    return r;
  }
  // The section as the inspector regenerates it after "prefix".
  std::string Write(const std::string& prefix = "") { return writer.Write(pane, compiler, prefix); }
  CExpressionsEditPane pane;
  vi_cnvs_test::CPaneWriter writer;
};

TEST_F(ExpressionsPane, TheSectionWithThePlacesOfItsParts) {
  const std::string prefix = "draw d;\n";
  const std::string text = Write(prefix);
  vi_cnvs_test::ExpectGoldenText("expressions_section.txt", text);
  // Every part where the row says.
  const std::string all = prefix + text;
  const CExpressionRow& level = pane.Rows[0];
  EXPECT_EQ(all.substr(level.Start, level.Lengths[0]), "  level = ");
  EXPECT_EQ(all.substr(level.Start + level.Lengths[0], level.Lengths[1]), "x * 2, ");
  EXPECT_EQ(all.substr(level.Start + level.Lengths[0] + level.Lengths[1], level.Lengths[2]), "'Hladina ''A''';");
  const CExpressionRow& speed = pane.Rows[1];
  EXPECT_EQ(all.substr(speed.Start + speed.Lengths[0], speed.Lengths[1]), "x + 1;");
  EXPECT_EQ(speed.Lengths[2], 0u);

  // Errors: the second row's expression; a row's end belongs to no row.
  const DWORD inExpression = speed.Start + speed.Lengths[0] + 2;
  pane.AddError(inExpression, true);  // a warning marks nothing
  EXPECT_EQ(pane.Rows[1].Errors, 0u);
  pane.AddError(inExpression, false);
  EXPECT_EQ(pane.Rows[1].Errors, vi_cnvsi::kErrorExpression);
  DWORD table = 0, row = 0, column = 0;
  pane.TableHandle = 7;
  pane.GetErrorCell(inExpression, table, row, column);
  EXPECT_EQ(table, 7u);
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(column, 2u);
  const DWORD end = speed.Start + speed.Lengths[0] + speed.Lengths[1];
  pane.GetErrorCell(end, table, row, column);
  EXPECT_EQ(row, 0u) << "the end of a row belongs to none";
  pane.AddError(end, false);
  EXPECT_EQ(pane.Rows[1].Errors, vi_cnvsi::kErrorExpression);
  EXPECT_EQ(pane.Rows[2].Errors, 0u);
  const CExpressionRow& last = pane.Rows[2];
  pane.GetErrorCell(last.Start + last.Lengths[0] + last.Lengths[1], table, row, column);
  EXPECT_EQ(table, ~DWORD(0));
  EXPECT_EQ(row, 0u);
  EXPECT_EQ(column, 0u);
  pane.GetErrorCell(level.Start, table, row, column);
  EXPECT_EQ(row, 1u);
  EXPECT_EQ(column, 1u);
  pane.ClearErrors();
  EXPECT_EQ(pane.Rows[1].Errors, 0u);

  // No rows: nothing written.
  pane.Rows.clear();
  EXPECT_EQ(Write(), "");
  EXPECT_FALSE(pane.IsDefined());
}

TEST_F(ExpressionsPane, LibraryContentWritesNoDescriptions) {
  pane.FixedNames = true;
  EXPECT_EQ(Write(), "expressions\r\n  level = x * 2;\r\n  speed = x + 1;\r\n  empty = ;\r\nend_expressions;\r\n");
  EXPECT_TRUE(pane.DS_EditableCell(0, 1, 2));
  EXPECT_FALSE(pane.DS_EditableCell(0, 1, 1));
  EXPECT_FALSE(pane.DS_EditableCell(0, 1, 3));
}

TEST_F(ExpressionsPane, RowsEditsAndTheModifiedFlag) {
  EXPECT_TRUE(pane.DS_AppendRow(0));
  EXPECT_TRUE(pane.DS_InsertRowNumber(0, 1));
  EXPECT_FALSE(pane.DS_InsertRowNumber(0, 9));
  EXPECT_TRUE(pane.DS_DeleteRowNumber(0, 5));
  EXPECT_FALSE(pane.DS_DeleteRowNumber(0, 9));
  EXPECT_EQ(pane.Rows.size(), 4u);
  EXPECT_TRUE(pane.Rows[0].Changed);
  EXPECT_FALSE(pane.IsModified());
  EXPECT_FALSE(pane.StoreCell(2, 2, "x * 2"));  // the same text
  EXPECT_FALSE(pane.IsModified());
  EXPECT_TRUE(pane.StoreCell(2, 2, "x * 3"));
  EXPECT_TRUE(pane.IsModified());
  EXPECT_TRUE(pane.StoreCell(3, 2, ""));  // the text removed
  EXPECT_FALSE(pane.Rows[2].Expression.has_value());
  // An identifier with a blank or a ";" is not taken.
  for (const char* bad : {"a b", "x;", "", "1st"}) {
    EXPECT_FALSE(pane.StoreCell(2, 1, bad)) << bad;
    EXPECT_EQ(pane.Rows[1].Identifier, "level") << bad;
    EXPECT_TRUE(pane.Rows[1].Errors & vi_cnvsi::kErrorIdentifier) << bad;
  }
  EXPECT_TRUE(pane.StoreCell(2, 1, "hladina"));
  EXPECT_EQ(pane.Rows[1].Errors & vi_cnvsi::kErrorIdentifier, 0u);
  const std::string text = Write();
  EXPECT_NE(text.find("\r\n  hladina = x * 3, 'Hladina ''A''';\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("a b"), std::string::npos) << text;
}

// An edited cell repaints its row from the first cell to the sheet's
// right edge, and nothing when the text stays or the edit is cancelled.
TEST_F(ExpressionsPane, AnEditedCellRepaintsItsRowToTheSheetsEdge) {
  CWatchedSheet sheet;
  sheet.NewRect(vcore::TRect{0, 0, 300, 200});
  sheet.Whole = false;
  pane.Sheet = &sheet;
  pane.RowHeight = 18;
  const auto edit = [&](DWORD row, const char* text, bool cancel) {
    view::CView* editor = nullptr;
    ASSERT_TRUE(pane.DS_CreateCellEditor(0, row, 3, editor));
    auto* box = dynamic_cast<vcont::CEditBox*>(editor);
    ASSERT_NE(box, nullptr);
    box->SetText(text);
    pane.DS_DoneCellEditor(0, row, 3, editor, cancel);
    EXPECT_EQ(editor, nullptr);
  };
  edit(2, "Rychlost", false);
  ASSERT_EQ(sheet.Repainted.size(), 1u);
  EXPECT_EQ(sheet.Repainted[0].x, 12);
  EXPECT_EQ(sheet.Repainted[0].y, 40);
  EXPECT_EQ(sheet.Repainted[0].w, 288);
  EXPECT_EQ(sheet.Repainted[0].h, 18);
  EXPECT_FALSE(sheet.Whole);
  edit(2, "Rychlost", false);
  edit(1, "Jiný popis"_cz, true);
  EXPECT_EQ(sheet.Repainted.size(), 1u);
  EXPECT_EQ(pane.Rows[1].Description.value_or(""), "Rychlost");
  pane.Sheet = nullptr;
}

// The colours of a cell follow its state (error, changed, as read) from
// the sheet's data-state table, a library drawing's descriptions get
// none; editing the row after the last one appends a row first.
TEST_F(ExpressionsPane, CellColoursAndTheRowAfterTheLast) {
  qk_sdi::TDataStateColors colors;
  for (DWORD i = 0; i < qk_sdi::kDataStateCount; ++i) {
    colors.Text[i] = 0x100 + i;
    colors.Background[i] = 0x200 + i;
  }
  pane.SetDSColors(&colors);
  pane.Rows[0].Errors = vi_cnvsi::kErrorExpression;
  pane.Rows[1].Changed = true;
  struct Case {
    DWORD row, column;
    bool fixed;
    vgr::TColor text, paper;
    const char* shown;
  };
  const vgr::TColor none = 0x55;
  const Case cases[] = {
      {1, 1, false, 0x101, 0x201, "level"},       {1, 2, false, 0x104, 0x204, "x * 2"},
      {2, 2, false, 0x102, 0x202, "x + 1"},       {3, 2, false, 0x101, 0x201, ""},
      {1, 3, true, none, none, "Hladina 'A'"},    {1, 2, true, 0x104, 0x204, "x * 2"},
  };
  for (const Case& c : cases) {
    pane.FixedNames = c.fixed;
    char text[64] = "?";
    vgr::TIcon icon{};
    vgr::HFONT font{};
    vgr::TColor ink = none, paper = none;
    EXPECT_TRUE(pane.DS_ReadCellData(0, c.row, c.column, sizeof text - 1, text, icon, font, ink, paper));
    EXPECT_STREQ(text, c.shown) << c.row << "/" << c.column;
    EXPECT_EQ(ink, c.text) << c.row << "/" << c.column << " fixed " << c.fixed;
    EXPECT_EQ(paper, c.paper) << c.row << "/" << c.column << " fixed " << c.fixed;
  }
  pane.FixedNames = false;
  pane.SetDSColors(nullptr);

  CWatchedSheet sheet;
  sheet.Source = &pane;
  pane.Sheet = &sheet;
  view::CView* editor = nullptr;
  ASSERT_TRUE(pane.DS_CreateCellEditor(0, 4, 1, editor));
  ASSERT_EQ(pane.Rows.size(), 4u);
  EXPECT_TRUE(pane.Rows[3].Changed);
  EXPECT_FALSE(pane.IsModified()) << "a row appended is no edit";
  dynamic_cast<vcont::CEditBox*>(editor)->SetText("tlak");
  pane.DS_DoneCellEditor(0, 4, 1, editor, false);
  EXPECT_EQ(pane.Rows[3].Identifier, "tlak");
  EXPECT_TRUE(pane.IsModified());
  pane.Sheet = nullptr;
}

}  // namespace
