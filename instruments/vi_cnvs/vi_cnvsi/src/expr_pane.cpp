// The inspector pane of a draw instrument's named expressions.
#include "vi_cnvsi/expr_pane.h"

#include <cstring>

#include "dbgcon/dbgcon.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/element.h"
#include "qk_sdiv/expression_box.h"
#include "qk_tool/literals.h"
#include "rtbase/str.h"
#include "sheetlib/sheetview.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvsi/property_tree.h"
#include "views/vcont.h"

namespace vi_cnvsi {

namespace {

// Holds a draw instrument's expressions as rows that a sheet displays and edits, and writes them
// back as a text section. Init fills the rows, DescribeSheet declares the three columns, and the
// DS_ methods then serve the sheet's requests by row and column, both counted from 1. Edits end in
// StoreCell, which marks the row and the pane as changed. WriteSelf records where each cell's text
// lands in the output, and AddError and GetErrorCell use those spans to turn a text position back
// into a cell, so they depend on a preceding write.
constexpr char kSectionWord[] = "expressions";
constexpr char kEndWord[] = "end_expressions;";
// The two option sets differ in bit 0x80 alone; DescribeSheet takes the second when the names are
// fixed.
constexpr DWORD kTableOptions = 0x9D;
constexpr DWORD kFixedTableOptions = 0x1D;
constexpr DWORD kIdentifierHigh = 79;
constexpr DWORD kDescriptionHigh = 0x7FFF;
constexpr DWORD kExprLiteralHigh = 4096;
// The column attributes handed to the sheet.
constexpr DWORD kColumnFlags = 128;
constexpr std::int32_t kColumnMin = 120, kColumnUser = 120;
constexpr DWORD kColumnAlign = 2, kColumnIconAlign = 34;
constexpr std::int32_t kColumnIcon = 16;

struct TExprColumn {
  const char* Title;
  DWORD MaxText;
};
// The order here sets the column numbers used throughout: 1 is the identifier, 2 the expression
// and 3 the description.
const TExprColumn kExprColumns[] = {
    {"Identifikátor"_cz, 80}, {"Výraz"_cz, 4096}, {"Popis", 0x7FFF}};

}  // namespace

// Finds which of several adjoining spans holds the offset, counted from 1, with 0 for none. With
// start 100 and lengths 10, 5 and 8, offset 112 falls in column 2 and 123 is past the end. An
// empty span matches nothing.
DWORD SpanColumn(DWORD start, const DWORD* lengths, DWORD count, DWORD offset) {
  if (offset < start) return 0;
  // Summed in 64 bits so that an end near the DWORD limit does not wrap.
  std::uint64_t end = start;
  for (DWORD i = 0; i < count; ++i) {
    end += lengths[i];
    if (offset < end) return i + 1;
  }
  return 0;
}

// Both kinds of editor the pane creates are recognised by their type. A null or different view
// yields empty text.
std::string PaneEditorText(view::CView* editor) {
  if (auto* e = dynamic_cast<qk_sdiv::CExpressionBox*>(editor)) {
    char buf[vi_cnvse::kExpressionTextHigh + 1] = "";
    e->GetExpression(vi_cnvse::kExpressionTextHigh, buf);
    return buf;
  }
  if (auto* b = dynamic_cast<vcont::CEditBox*>(editor)) return b->Text();
  return {};
}

void InvalidateSheetRow(sheetlib::CSheetView* sheet, DWORD table, DWORD row) {
  if (!sheet) return;
  vcom::CRect cell;
  sheet->GetTableCellRect(table, row, 1, cell);
  // No height means there is nothing of the row to repaint. Otherwise the area runs from the first
  // column to the sheet's right edge, covering the whole row.
  if (cell.height <= 0) return;
  sheet->InvalidateRect(vcore::TRect{cell.x, cell.y, sheet->Rect.w - cell.x, cell.height});
}

DWORD CExpressionRow::ColumnAt(DWORD offset) const { return SpanColumn(Start, Lengths, 3, offset); }

// Builds the rows afresh from the instrument. A null instrument or a missing list leaves the pane
// with no rows.
void CExpressionsEditPane::Init(vi_cnvs::CDraw* instrument) {
  view::CView::Init(vcore::TRect{0, 0, 0, 0});
  Instrument = instrument;
  Rows.clear();
  if (!instrument) return;
  FixedNames = (instrument->ContentFlags & vi_cnvs::kContentEmbedded) != 0;
  if (!instrument->ExpressionEntries) return;
  for (vlist::CListElem* l = instrument->ExpressionEntries->first; l; l = l->next) {
    auto* entry = static_cast<vi_cnvs::CDrawExpressionEntry*>(l);
    // Library entries get no row, so row numbers need not match positions in the instrument's
    // list.
    if (entry->Flags & vi_cnvs::kLibraryEntry) continue;
    CExpressionRow row;
    // An entry whose variable cannot be resolved still gets a row, with an empty identifier but
    // its expression kept.
    if (qk_expr::CDataElement* variable = instrument->ResolveVariable(entry)) {
      row.Identifier = variable->GetId2().Text;
      char comment[vi_cnvs::kEntryCommentHigh + 1] = "";
      variable->GetComment(vi_cnvs::kEntryCommentHigh, comment);
      // Description stays unset for an empty comment.
      if (comment[0]) row.Description = comment;
    }
    row.Expression = ExpressionSourceText(instrument, entry->Expression);
    Rows.push_back(std::move(row));
  }
}

CExpressionsEditPane* MakeExpressionsPane(vi_cnvs::CDraw* instrument) {
  auto* pane = new CExpressionsEditPane;
  pane->Init(instrument);
  return pane;
}

void CExpressionsEditPane::Done() {
  // Rows and the sheet's table go before the base class finishes.
  Deactivate(0, nullptr);
  qk_sdi::CSheetEditPane::Done();
}

qk::BOOLEAN CExpressionsEditPane::IsDefined() {
  const bool defined = !Rows.empty();
  dbgcon::WrStr(DWORD(std::strlen("CExpressionsEditPane::IsDefined ")), "CExpressionsEditPane::IsDefined ");
  // The count passed is the index of the last character: 3 for "TRUE", 4 for "FALSE".
  dbgcon::WrStr(defined ? 3 : 4, defined ? "TRUE" : "FALSE");
  dbgcon::WrLn();
  return defined;
}

qk::BOOLEAN CExpressionsEditPane::IsModified() {
  dbgcon::WrStr(DWORD(std::strlen("CExpressionsEditPane::IsModified ")), "CExpressionsEditPane::IsModified ");
  dbgcon::WrStr(Modified ? 3 : 4, Modified ? "TRUE" : "FALSE");
  dbgcon::WrLn();
  return Modified;
}

// Discards the rows without storing them, so the text must have been written before this. A handle
// of all ones means no table was described.
qk::BOOLEAN CExpressionsEditPane::Deactivate(DWORD, char*) {
  Rows.clear();
  if (Sheet && TableHandle != ~DWORD(0)) Sheet->DeleteTable(TableHandle, true, true);
  return true;
}

// Writes one line per row, as identifier, expression and an optional quoted description, between
// the section words. No rows means no section at all.
void CExpressionsEditPane::WriteSelf(qk_desc::CPropertiesEnumerator*) {
  if (Rows.empty()) return;
  // sizeof counts the terminating zero, so less two is the index of the last character: 12 - 2 =
  // 10 for "expressions".
  WriteLine(DWORD(sizeof kSectionWord - 2), kSectionWord);
  for (CExpressionRow& row : Rows) {
    WriteIndentation();
    // Taken after the indentation, so the spans start at the row's own text. For identifier a and
    // expression b+1, the head is 6 characters and "b+1;" is 4, so an error at Start + 7 belongs
    // to column 2.
    row.Start = GetCurrentStoreOffset();
    const std::string head = "  " + row.Identifier + " = ";
    WriteString(DWORD(head.size() - 1), head.c_str());
    row.Lengths[0] = GetCurrentStoreOffset() - row.Start;
    const std::string expression = row.Expression.value_or("");
    // Fixed names suppress the description here, just as they block its editing.
    if (row.Description && !row.Description->empty() && !FixedNames) {
      const std::string part = expression + ", ";
      WriteString(DWORD(part.size() - 1), part.c_str());
      row.Lengths[1] = DWORD(part.size());
      std::string literal(2 * kExprLiteralHigh + 3, '\0');
      DWORD written = 0;
      // Text beyond kExprLiteralHigh characters is left out of the literal, while the row keeps
      // all of it.
      qk_tool::StringToStringLiteralAdrLen(row.Description->c_str(),
                                           DWORD(std::min<size_t>(row.Description->size(), kExprLiteralHigh)),
                                           literal.data(), DWORD(literal.size()), written);
      literal.resize(written);
      // The semicolon is added before the length is taken, so an error reported on it still maps
      // to this cell. The same holds for the separators after the expression.
      literal += ";";
      WriteString(DWORD(literal.size() - 1), literal.c_str());
      row.Lengths[2] = DWORD(literal.size());
    } else {
      const std::string part = expression + ";";
      WriteString(DWORD(part.size() - 1), part.c_str());
      row.Lengths[1] = DWORD(part.size());
      // Cleared because an earlier write may have left a length here, which would claim positions
      // that belong to the next row.
      row.Lengths[2] = 0;
    }
    WriteEOL();
  }
  WriteLine(DWORD(sizeof kEndWord - 2), kEndWord);
}

void CExpressionsEditPane::ClearErrors() {
  for (CExpressionRow& r : Rows) r.Errors = 0;
}

// Marks the cell whose recorded span holds the position. Warnings are not marked, and a position
// outside the rows, such as in the section words, is ignored.
void CExpressionsEditPane::AddError(DWORD position, qk::BOOLEAN warning) {
  if (warning) return;
  for (CExpressionRow& r : Rows) {
    const DWORD column = r.ColumnAt(position);
    if (column == 0) continue;
    // The column number is the bit number, so column 2 sets bit value 4; DS_ReadCellData tests the
    // same bit.
    r.Errors |= 1u << column;
    return;
  }
}

// Answers with a table handle of all ones and zeros for row and column when no cell holds the
// position.
void CExpressionsEditPane::GetErrorCell(DWORD position, DWORD& table, DWORD& row, DWORD& column) {
  table = ~DWORD(0);
  row = 0;
  column = 0;
  for (size_t i = 0; i < Rows.size(); ++i) {
    const DWORD c = Rows[i].ColumnAt(position);
    if (c == 0) continue;
    table = TableHandle;
    row = DWORD(i + 1);
    column = c;
    return;
  }
}

void CExpressionsEditPane::DescribeSheet(view::CView* sheet) {
  // A view of another type leaves Sheet null, which the other methods test before using it.
  Sheet = dynamic_cast<sheetlib::CSheetView*>(sheet);
  if (!Sheet) return;
  TableHandle = GetRootTableHandle();
  Sheet->DescribeTable(TableHandle, GetRootOwnerTableHandle(), FixedNames ? kFixedTableOptions : kTableOptions,
                       sheetlib::kDefaultColor);
  for (const TExprColumn& c : kExprColumns)
    Sheet->DescribeColumn(TableHandle, DWORD(std::strlen(c.Title) - 1), c.Title, sheetlib::cmDefault, kColumnFlags,
                          kColumnMin, kColumnUser, kColumnAlign, kColumnIconAlign, c.MaxText, kColumnIcon,
                          kColumnIcon, vgr::DefaultFont(), sheetlib::kDefaultColor);
}

qk::BOOLEAN CExpressionsEditPane::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                                  vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                                                  vgr::TColor& paperColor) {
  // Requests outside the pane's own rows and columns go to the base class. The check also protects
  // the Rows[row - 1] access below.
  if (row < 1 || row > Rows.size() || column < 1 || column > 3)
    return qk_sdi::CSheetEditPane::DS_ReadCellData(table, row, column, textHigh, text, icon, font, textColor,
                                                   paperColor);
  const CExpressionRow& r = Rows[row - 1];
  const std::string shown = column == 1 ? r.Identifier
                            : column == 2 ? r.Expression.value_or("")
                                          : r.Description.value_or("");
  rtbase::StrAssign(textHigh, text, DWORD(shown.size()), shown.c_str());
  // An error outranks a change, and a change outranks the plain state. The description column
  // under fixed names keeps the colours it was called with.
  if (DSColors && !(FixedNames && column == 3)) {
    const DWORD state = (r.Errors & (1u << column)) ? qk_sdi::dsError : r.Changed ? qk_sdi::dsModified
                                                                                   : qk_sdi::dsDefined;
    textColor = DSColors->Text[state];
    paperColor = DSColors->Background[state];
  }
  return true;
}

qk::BOOLEAN CExpressionsEditPane::DS_AppendRow(DWORD) {
  CExpressionRow row;
  // Marked as changed from the start, so the new row appears in the modified colours before
  // anything is typed.
  row.Changed = true;
  Rows.push_back(std::move(row));
  return true;
}

qk::BOOLEAN CExpressionsEditPane::DS_InsertRowNumber(DWORD, DWORD row) {
  // Inserts before an existing row. A row number one past the end is refused, since adding there
  // is the job of DS_AppendRow.
  if (row < 1 || row > Rows.size()) return false;
  CExpressionRow made;
  made.Changed = true;
  Rows.insert(Rows.begin() + std::ptrdiff_t(row - 1), std::move(made));
  return true;
}

qk::BOOLEAN CExpressionsEditPane::DS_DeleteRowNumber(DWORD, DWORD row) {
  if (row < 1 || row > Rows.size()) return false;
  Rows.erase(Rows.begin() + std::ptrdiff_t(row - 1));
  return true;
}

// The expression can always be edited; the identifier and description are locked when the names
// are fixed.
qk::BOOLEAN CExpressionsEditPane::DS_EditableCell(DWORD, DWORD, DWORD column) {
  return column == 2 || ((column == 1 || column == 3) && !FixedNames);
}

// Leaves editor null whenever it returns false. An editor made here is allocated with new and
// released in DS_DoneCellEditor.
qk::BOOLEAN CExpressionsEditPane::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (!DS_EditableCell(table, row, column)) return false;
  // Editing below the last row asks the sheet for a new one. The row is checked again afterwards
  // in case Rows did not grow that far.
  if (row > Rows.size() && Sheet) Sheet->AppendRow();
  if (row < 1 || row > Rows.size()) return false;
  // Taken after the append, because growing the vector can move its elements and leave an earlier
  // reference dangling.
  const CExpressionRow& r = Rows[row - 1];
  if (column == 2) {
    // The expression box needs the instrument's compiler, so there is no editor without an
    // instrument.
    if (!Instrument) return false;
    auto* box = new qk_sdiv::CExpressionBox;
    const std::string text = r.Expression.value_or("");
    box->Init(vcore::TRect{0, 0, 100, RowHeight}, vi_cnvse::kExpressionTextHigh, text.c_str(), Instrument->PCompiler,
              nullptr, false);
    editor = box;
    return true;
  }
  auto* box = new vcont::CEditBox;
  const std::string text = column == 1 ? r.Identifier : r.Description.value_or("");
  box->Init(vcore::TRect{0, 0, 100, RowHeight}, column == 1 ? kIdentifierHigh : kDescriptionHigh, text.c_str());
  editor = box;
  return true;
}

// Returns true when the cell's value really changed, and the caller repaints the row on that
// answer. Closing an editor with the same text leaves Modified alone.
bool CExpressionsEditPane::StoreCell(DWORD row, DWORD column, const std::string& text) {
  if (row < 1 || row > Rows.size()) return false;
  CExpressionRow& r = Rows[row - 1];
  bool changed = false;
  if (column == 1) {
    const std::string id = text.substr(0, kIdentifierHigh);
    if (!CheckIdentifier(id)) {
      // Not taken: it would break the whole section.
      r.Errors |= kErrorIdentifier;
      return false;
    }
    r.Errors &= ~kErrorIdentifier;
    changed = id != r.Identifier;
    r.Identifier = id;
  } else if (column == 2) {
    if (text.empty()) {
      // Empty text unsets the expression. That is a change when there was some text before, not
      // when it was already unset or empty.
      changed = r.Expression.has_value() && !r.Expression->empty();
      r.Expression.reset();
    } else {
      changed = !r.Expression || *r.Expression != text;
      r.Expression = text.substr(0, vi_cnvse::kExpressionTextHigh);
    }
  } else if (column == 3) {
    // Unset and empty descriptions compare as equal, so opening and leaving a blank cell changes
    // nothing.
    changed = r.Description.value_or("") != text;
    r.Description = text;
  }
  if (changed) {
    r.Changed = true;
    Modified = true;
  }
  return changed;
}

void CExpressionsEditPane::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor,
                                             qk::BOOLEAN cancel) {
  if (!cancel && editor && row >= 1 && row <= Rows.size()) {
    // The text must be read before the editor is destroyed below. Cancelling skips the storing but
    // not the destruction.
    const std::string text = PaneEditorText(editor);
    if (StoreCell(row, column, text)) InvalidateRow(table, row);
  }
  if (editor) {
    editor->Done();
    delete editor;
  }
  // The caller's pointer is cleared, since it would otherwise refer to a deleted view.
  editor = nullptr;
}

}  // namespace vi_cnvsi
