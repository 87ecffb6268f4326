// The inspector pane of a draw instrument's named colours.
#include "vi_cnvsi/color_pane.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_sdiv/expression_box.h"
#include "qk_tool/colors.h"
#include "qk_tool/literals.h"
#include "rtbase/str.h"
#include "sheetlib/sheetview.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvs/draw_host.h"
#include "vi_cnvse/expressions.h"
#include "vi_cnvsi/expr_pane.h"
#include "vi_cnvsi/inspector_routines.h"
#include "vi_cnvsi/property_tree.h"
#include "vi_cnvso/colors.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdlg.h"

namespace vi_cnvsi {

namespace {

// The words of the section as WriteSelf puts them out, with their leading blanks. WriteLine takes
// the index of the last character, hence sizeof less 2: 7 - 2 = 5 for these six letters.
constexpr char kColorsWord[] = "colors";
constexpr char kChangeWord[] = "    change_color";
constexpr char kEndChanges[] = "  end;";
constexpr char kEndColors[] = "end_colors;";
constexpr DWORD kRootOptions = 0x1D;
constexpr DWORD kEditableRows = 0x80;
// Equal to kRootOptions | kEditableRows, so a table of changes has the same options as the root
// table when its names are not fixed.
constexpr DWORD kChangesOptions = 0x9D;
constexpr DWORD kColorTextHigh = 31;
constexpr DWORD kColorLiteralHigh = 4096;
// A swatch with an inset on both sides takes 27 + 2 * 3 = 33 pixels, so 34 is the first width that
// leaves room for text beside it.
constexpr INT kSwatch = 27, kSwatchMinCell = 34, kInset = 3;

// The position in an array gives the column number, counted from 1, and the cell methods below
// test those numbers. Moving an entry therefore means changing them as well. The colour columns
// have a MaxText of 0, as their cells are painted and not typed in.
struct TPaneColumn {
  const char* Title;
  DWORD Flags;
  std::int32_t Width;
  DWORD MaxText;
};
const TPaneColumn kRootColumns[] = {
    {"Identifikátor"_cz, 192, 120, 4096}, {"Barva", 128, 60, 0}, {"Popis", 128, 120, 0x7FFF}};
const TPaneColumn kChangeColumns[] = {{"Výraz"_cz, 128, 120, 4096}, {"Barva", 128, 60, 0}};

// Used for the cell and for the written section alike, so the user sees the colour as it will
// stand in the text.
std::string ColorPaneText(DWORD color) {
  char text[kColorTextHigh + 1] = "";
  qk_tool::CreateColorString(color, false, kColorTextHigh, text);
  return text;
}

void DescribeColumns(sheetlib::CSheetView* sheet, DWORD handle, const TPaneColumn* columns, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const TPaneColumn& c = columns[i];
    // The title length is passed as the index of the last character, so a title must not be empty:
    // 0 - 1 would wrap round.
    sheet->DescribeColumn(handle, DWORD(std::strlen(c.Title) - 1), c.Title, sheetlib::cmDefault, c.Flags, c.Width,
                          c.Width, 2, 34, c.MaxText, 16, 16, vgr::DefaultFont(), sheetlib::kDefaultColor);
  }
}

}  // namespace

// The caller gets a new pane and owns it. For an embedded instrument the names are fixed, which
// leaves the colours and their changes editable.
CColorsEditPane* MakeColorsPane(vi_cnvs::CDraw* instrument) {
  auto* pane = new CColorsEditPane;
  pane->Init(instrument, instrument && (instrument->ContentFlags & vi_cnvs::kContentEmbedded) != 0);
  return pane;
}

void CColorsEditPane::Init(vi_cnvs::CDrawHost* instrument, bool fixedNames) {
  view::CView::Init(vcore::TRect{0, 0, 0, 0});
  Instrument = instrument;
  FixedNames = fixedNames;
  // Set before the early return, so an instrument without a colour table gives an empty pane in
  // working order, to which rows can be added.
  HasRows = true;
  Rows.clear();
  if (!instrument || !instrument->ColorTable) return;
  for (vlist::CListElem* l = instrument->ColorTable->first; l; l = l->next) {
    auto* entry = static_cast<vi_cnvs::CDrawColorEntry*>(l);
    // Library entries get no row, so they are neither shown nor written by WriteSelf.
    if (entry->Flags & vi_cnvs::kLibraryEntry) continue;
    CColorRow row;
    // The name is cut to kColorNameHigh characters, the same limit the editor and StoreCell apply.
    row.Identifier.assign(entry->Name, std::min<size_t>(std::strlen(entry->Name), vi_cnvs::kColorNameHigh));
    row.Color = vi_cnvso::GetColorValue(&entry->Record);
    // An entry without a comment leaves the description unset, and the written line then has no
    // text part.
    if (entry->Comment[0])
      row.Description = std::string(entry->Comment, rtbase::StrLength(vi_cnvs::kColorCommentHigh, entry->Comment));
    // The changes keep the order of the list, and WriteSelf puts them out in the same order. The
    // condition is turned back into its source text for editing.
    if (entry->Record.Changes)
      for (vlist::CListElem* e = entry->Record.Changes->first; e; e = e->next) {
        const auto* c = static_cast<const vi_cnvso::CColorChange*>(e);
        CColorChangeRow change;
        change.Color = c->Color;
        change.Expression = ExpressionSourceText(instrument, c->Condition);
        row.Changes.push_back(std::move(change));
      }
    Rows.push_back(std::move(row));
  }
}

// The tables are removed while the pane is still whole, before the base class closes it.
void CColorsEditPane::Done() {
  Deactivate(0, nullptr);
  qk_sdi::CSheetEditPane::Done();
}

qk::BOOLEAN CColorsEditPane::Deactivate(DWORD, char*) {
  if (Sheet) {
    // The tables of changes go before the root table that owns them. A handle of ~0 stands for a
    // table that was not described. The rows must still exist here, since they hold the handles.
    for (const CColorRow& r : Rows)
      if (r.ChangesHandle != ~DWORD(0)) Sheet->DeleteTable(r.ChangesHandle, true, true);
    if (RootHandle != ~DWORD(0)) Sheet->DeleteTable(RootHandle, true, true);
  }
  Rows.clear();
  // From here on WriteSelf, AddError and DescribeSheet do nothing for this pane.
  HasRows = false;
  return true;
}

// Writes the rows as the source text of the section and notes where each cell's text begins and
// how long it is. AddError and GetErrorCell use these spans to lead a position in the text back to
// a cell, so they must follow the latest write. Without rows the section is left out altogether.
void CColorsEditPane::WriteSelf(qk_desc::CPropertiesEnumerator*) {
  if (!HasRows || Rows.empty()) return;
  auto write = [this](const std::string& s) {
    // An empty string is skipped because the length goes out as the index of the last character,
    // and size() - 1 would wrap round.
    if (!s.empty()) WriteString(DWORD(s.size() - 1), s.c_str());
  };
  WriteLine(DWORD(sizeof kColorsWord - 2), kColorsWord);
  for (CColorRow& row : Rows) {
    WriteIndentation();
    // Taken after the indentation, so the span begins with the row's own text.
    row.Start = GetCurrentStoreOffset();
    write("  " + row.Identifier + " = ");
    // The first span covers the blanks, the name and the equals sign. An error reported anywhere
    // up to the colour is therefore shown at the identifier.
    row.Lengths[0] = GetCurrentStoreOffset() - row.Start;
    const std::string color = ColorPaneText(row.Color);
    if (row.Description && !row.Description->empty() && !FixedNames) {
      write(color + ", ");
      // The two extra characters are the comma and the blank, which belong to the colour's span.
      // The description then starts exactly where the third span does.
      row.Lengths[1] = DWORD(color.size() + 2);
      // Leaves room for 4096 characters at two bytes each and three more, 8195 bytes in all. The
      // description is cut to 4096 characters before the conversion, and the string is then
      // shortened to what was written.
      std::string literal(2 * kColorLiteralHigh + 3, '\0');
      DWORD written = 0;
      qk_tool::StringToStringLiteralAdrLen(row.Description->c_str(),
                                           DWORD(std::min<size_t>(row.Description->size(), kColorLiteralHigh)),
                                           literal.data(), DWORD(literal.size()), written);
      literal.resize(written);
      write(literal);
      row.Lengths[2] = DWORD(literal.size());
    } else {
      write(color);
      row.Lengths[1] = DWORD(color.size());
      // Cleared so that a length from an earlier write, when the row had a description, cannot
      // catch a position.
      row.Lengths[2] = 0;
    }
    if (row.Changes.empty()) {
      // A colour without changes ends here with a semicolon. One with changes has none at this
      // place; its block is closed by the line with end.
      write(";");
      WriteEOL();
      continue;
    }
    WriteEOL();
    WriteLine(DWORD(sizeof kChangeWord - 2), kChangeWord);
    for (CColorChangeRow& change : row.Changes) {
      WriteIndentation();
      change.Start = GetCurrentStoreOffset();
      // An unset expression is written as nothing before the comma, so the line and its two spans
      // still exist for the row.
      const std::string first = "      " + change.Expression.value_or("") + ", ";
      write(first);
      change.Lengths[0] = DWORD(first.size());
      const std::string second = ColorPaneText(change.Color) + ";";
      write(second);
      // The closing semicolon counts as part of the colour's span.
      change.Lengths[1] = DWORD(second.size());
      WriteEOL();
    }
    WriteLine(DWORD(sizeof kEndChanges - 2), kEndChanges);
  }
  WriteLine(DWORD(sizeof kEndColors - 2), kEndColors);
}

// Clears the error bits alone; the Changed marks stay, so modified cells keep their colour.
void CColorsEditPane::ClearErrors() {
  for (CColorRow& r : Rows) {
    r.Errors = 0;
    for (CColorChangeRow& c : r.Changes) c.Errors = 0;
  }
}

// Marks the cell whose text contains the position, using one bit per column: an error in column 2
// sets bit 2, which is 4. Warnings leave no mark.
void CColorsEditPane::AddError(DWORD position, qk::BOOLEAN warning) {
  if (warning || !HasRows) return;
  for (CColorRow& r : Rows) {
    if (const DWORD column = SpanColumn(r.Start, r.Lengths, 3, position)) {
      r.Errors |= 1u << column;
      return;
    }
    // The rows are written one after another, so a position before this row cannot lie in its
    // changes either.
    if (position < r.Start) continue;
    for (CColorChangeRow& c : r.Changes)
      if (const DWORD column = SpanColumn(c.Start, c.Lengths, 2, position)) {
        c.Errors |= 1u << column;
        break;  // and on with the next colour
      }
  }
}

// Finds the cell for a position by the same spans as AddError. Rows and columns count from 1, and
// a table of ~0 tells the caller that no cell was found.
void CColorsEditPane::GetErrorCell(DWORD position, DWORD& table, DWORD& row, DWORD& column) {
  table = ~DWORD(0);
  row = 0;
  column = 0;
  for (size_t i = 0; i < Rows.size(); ++i) {
    const CColorRow& r = Rows[i];
    if (const DWORD c = SpanColumn(r.Start, r.Lengths, 3, position)) {
      table = RootHandle, row = DWORD(i + 1), column = c;
      return;
    }
    for (size_t j = 0; j < r.Changes.size(); ++j)
      if (const DWORD c = SpanColumn(r.Changes[j].Start, r.Changes[j].Lengths, 2, position)) {
        table = r.ChangesHandle, row = DWORD(j + 1), column = c;
        return;
      }
  }
}

// Gives the row its own table of changes, hung on column 1 of the given root row. The handle is
// stored in the row, so the link holds when rows above are inserted or deleted and the numbers
// shift.
void CColorsEditPane::DescribeChanges(CColorRow& row, DWORD number) {
  if (!Sheet) return;
  row.ChangesHandle = CreateNewTableHandle();
  Sheet->DescribeTable(row.ChangesHandle, RootHandle, kChangesOptions, sheetlib::kDefaultColor);
  DescribeColumns(Sheet, row.ChangesHandle, kChangeColumns, std::size(kChangeColumns));
  Sheet->DescribeNodeCell(RootHandle, number, 1, row.ChangesHandle);
}

void CColorsEditPane::DescribeSheet(view::CView* sheet) {
  Sheet = dynamic_cast<sheetlib::CSheetView*>(sheet);
  if (!Sheet || !HasRows) return;
  RootHandle = GetRootTableHandle();
  // With fixed names the root table lacks the option for editable rows, while the tables of
  // changes still have it.
  Sheet->DescribeTable(RootHandle, GetRootOwnerTableHandle(), kRootOptions | (FixedNames ? 0 : kEditableRows),
                       sheetlib::kDefaultColor);
  DescribeColumns(Sheet, RootHandle, kRootColumns, std::size(kRootColumns));
  // The root table and its columns must be described first, since each table of changes is
  // attached to one of its cells.
  for (size_t i = 0; i < Rows.size(); ++i) DescribeChanges(Rows[i], DWORD(i + 1));
}

// Finds the colour that owns a table of changes and returns null for the root table, which callers
// use to tell the two apart. The pointer leads into Rows and does not survive an insertion or
// deletion there.
CColorRow* CColorsEditPane::ChangesOf(DWORD table) {
  for (CColorRow& r : Rows)
    if (r.ChangesHandle == table) return &r;
  return nullptr;
}

DWORD CColorsEditPane::DS_ReadRowsCount(DWORD table) {
  if (table == RootHandle) return DWORD(Rows.size());
  CColorRow* r = ChangesOf(table);
  return r ? DWORD(r->Changes.size()) : 0;
}

qk::BOOLEAN CColorsEditPane::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                             vgr::TIcon& icon, vgr::HFONT& font, vgr::TColor& textColor,
                                             vgr::TColor& paperColor) {
  std::string shown;
  DWORD errors = 0;
  bool changed = false, colours = true;
  if (table == RootHandle && row >= 1 && row <= Rows.size() && column >= 1 && column <= 3) {
    const CColorRow& r = Rows[row - 1];
    // The colour column gives no text, because DS_PaintCell draws that cell itself.
    shown = column == 1 ? r.Identifier : column == 3 ? r.Description.value_or("") : "";
    errors = r.Errors, changed = r.Changed;
    // State colours are left off the painted column and, with fixed names, off the description,
    // which cannot be edited then.
    colours = column != 2 && !(FixedNames && column == 3);
  } else if (CColorRow* owner = ChangesOf(table); owner && row >= 1 && row <= owner->Changes.size() && column <= 2 &&
                                                  column >= 1) {
    const CColorChangeRow& c = owner->Changes[row - 1];
    shown = column == 1 ? c.Expression.value_or("") : "";
    errors = c.Errors, changed = c.Changed;
    colours = column == 1;
  } else {
    // Anything outside the existing rows, such as the blank row after the last one, is answered by
    // the base class.
    return qk_sdi::CSheetEditPane::DS_ReadCellData(table, row, column, textHigh, text, icon, font, textColor,
                                                   paperColor);
  }
  rtbase::StrAssign(textHigh, text, DWORD(shown.size()), shown.c_str());
  if (DSColors && colours) {
    // An error outranks a modification. Errors are kept for each column but Changed for the whole
    // row, so one edit colours the other cells of the row as modified too.
    const DWORD state = (errors & (1u << column)) ? qk_sdi::dsError : changed ? qk_sdi::dsModified : qk_sdi::dsDefined;
    textColor = DSColors->Text[state];
    paperColor = DSColors->Background[state];
  }
  return true;
}

qk::BOOLEAN CColorsEditPane::DS_PaintCell(DWORD table, DWORD row, DWORD column, const vcore::TRect& rect,
                                          qk::BOOLEAN selected) {
  // Returning false leaves the cell to the sheet's own painting.
  if (column != 2) return false;
  DWORD color = 0, errors = 0;
  bool changed = false;
  if (table == RootHandle && row >= 1 && row <= Rows.size()) {
    const CColorRow& r = Rows[row - 1];
    color = r.Color, errors = r.Errors, changed = r.Changed;
  } else if (CColorRow* owner = ChangesOf(table); owner && row >= 1 && row <= owner->Changes.size()) {
    const CColorChangeRow& c = owner->Changes[row - 1];
    color = c.Color, errors = c.Errors, changed = c.Changed;
  } else {
    return false;
  }
  // The cell paints on a context of its own: what the sheet paints after
  // it keeps the sheet's colours. A selected cell takes the selection's
  // context, the focused sheet's or the unfocused one's; any other the
  // colours of its state, as the sheet gives the other cells.
  vgr::TGContext* const sheetContext = vgr::GetPGraphicsContext();
  vgr::TGContext cellContext = *sheetContext;
  if (selected) {
    const bool focused = Sheet != nullptr && Sheet->IsSelected();
    cellContext = *vcore::GCArray(focused ? sheetlib::kSelectedCellContext : sheetlib::kUnfocusedSelectionContext);
    cellContext.Flags = 0;
  } else if (DSColors) {
    const DWORD state = (errors & (1u << 2)) ? qk_sdi::dsError : changed ? qk_sdi::dsModified : qk_sdi::dsDefined;
    cellContext.TextColor = DSColors->Text[state];
    cellContext.PaperColor = DSColors->Background[state];
  }
  vgr::SetGContext(&cellContext);
  PaintColorCell(color, rect);
  // The cell's context is a local variable, so the sheet's must be back in place before the
  // return.
  vgr::SetGContext(sheetContext);
  return true;
}

void CColorsEditPane::PaintColorCell(DWORD color, const vcore::TRect& rect) {
  vgr::TGContext* const gc = vgr::GetPGraphicsContext();
  // Both colours are read first, because the swatch below replaces the paper colour and the text
  // needs the original.
  const vgr::TColor paper = gc->PaperColor, ink = gc->TextColor;
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(rect.x, rect.y, rect.w, rect.h);
  // A cell 60 wide gets the full swatch of 27 and has 60 - 27 - 6 = 27 pixels left for text. One
  // 20 wide gets a swatch of 14 and no text, since the room is then 0.
  const INT swatch = rect.w >= kSwatchMinCell ? kSwatch : std::max(0, rect.w - 2 * kInset);
  vgr::SetGCInkColor(0);
  vgr::SetGCPaperColor(color);
  vgr::BoxFill(rect.x + kInset, rect.y + kInset, swatch, std::max(0, rect.h - 2 * kInset), true);
  const INT room = rect.w - swatch - 2 * kInset;
  if (room > 0) {
    std::string text = ColorPaneText(color);
    FitTextToWidth(kColorTextHigh, text, nullptr, room);
    vgr::SetGCFont(vgr::DefaultFont());
    vgr::SetGCTextColor(ink);
    vgr::SetGCPaperColor(paper);
    vgr::OutTextXY2(rect.x + swatch + 2 * kInset, rect.y + (rect.h - vgr::GetTextD(vgr::DefaultFont())) / 2,
                    DWORD(text.size()), text.c_str());
  }
}

qk::BOOLEAN CColorsEditPane::DS_AppendRow(DWORD table) {
  // For a table the pane does not know the count is 0, and the insertion then fails because no
  // owner is found.
  return DS_InsertRowNumber(table, DS_ReadRowsCount(table) + 1);
}

qk::BOOLEAN CColorsEditPane::DS_InsertRowNumber(DWORD table, DWORD row) {
  if (table == RootHandle) {
    // One past the last row is allowed and appends.
    if (row < 1 || row > Rows.size() + 1) return false;
    CColorRow made;
    made.Changed = true;
    auto at = Rows.insert(Rows.begin() + std::ptrdiff_t(row - 1), std::move(made));
    // Must follow the insertion, as the new handle is stored in the row inside the vector and not
    // in the temporary.
    DescribeChanges(*at, row);
    return true;
  }
  CColorRow* owner = ChangesOf(table);
  if (!owner || row < 1 || row > owner->Changes.size() + 1) return false;
  CColorChangeRow made;
  made.Changed = true;
  owner->Changes.insert(owner->Changes.begin() + std::ptrdiff_t(row - 1), std::move(made));
  return true;
}

qk::BOOLEAN CColorsEditPane::DS_DeleteRowNumber(DWORD table, DWORD row) {
  if (table == RootHandle) {
    if (row < 1 || row > Rows.size()) return false;
    // The handle is lost with the row, so its table has to be deleted before the erase.
    if (Sheet && Rows[row - 1].ChangesHandle != ~DWORD(0)) Sheet->DeleteTable(Rows[row - 1].ChangesHandle, true, true);
    Rows.erase(Rows.begin() + std::ptrdiff_t(row - 1));
    return true;
  }
  CColorRow* owner = ChangesOf(table);
  if (!owner || row < 1 || row > owner->Changes.size()) return false;
  owner->Changes.erase(owner->Changes.begin() + std::ptrdiff_t(row - 1));
  return true;
}

// With fixed names just the colour column of the root table can be edited. Expressions and colours
// of the changes are editable in either case.
qk::BOOLEAN CColorsEditPane::DS_EditableCell(DWORD table, DWORD, DWORD column) {
  if (table == RootHandle) return column == 2 || ((column == 1 || column == 3) && !FixedNames);
  return ChangesOf(table) && (column == 1 || column == 2);
}

qk::BOOLEAN CColorsEditPane::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (!DS_EditableCell(table, row, column)) return false;
  // Editing the blank row after the last one first adds a real row through the sheet. The count is
  // read again on the next line, so a failed insertion ends here.
  if (row == DS_ReadRowsCount(table) + 1 && Sheet) Sheet->AppendRow();
  if (row < 1 || row > DS_ReadRowsCount(table)) return false;
  if (column == 2) {
    vcom::CRect cell;
    if (Sheet) Sheet->GetTableCellRect(table, row, column, cell);
    // The lower left corner of the cell, turned into absolute coordinates for the pop-up.
    std::int32_t x = cell.x, y = cell.y + cell.height;
    if (Sheet) Sheet->ConvertToAbs(x, y);
    CColorRow* owner = ChangesOf(table);
    vgr::TColor color = owner ? owner->Changes[row - 1].Color : Rows[row - 1].Color;
    // The pop-up does all the work for a colour: it has stored the result by the time it closes,
    // so the method returns false with no editor for the sheet to keep.
    if (vcolor::DoColorBoxPopUp(x, y, color) == vdlg::cmOK) StoreColor(table, row, color);
    return false;
  }
  if (table != RootHandle) {
    // The expression box needs the instrument's compiler, so without an instrument there is no
    // editor.
    if (!Instrument) return false;
    auto* box = new qk_sdiv::CExpressionBox;
    const std::string text = ChangesOf(table)->Changes[row - 1].Expression.value_or("");
    box->Init(vcore::TRect{0, 0, 100, RowHeight}, vi_cnvse::kExpressionTextHigh, text.c_str(), Instrument->PCompiler,
              nullptr, false);
    editor = box;
    return true;
  }
  auto* box = new vcont::CEditBox;
  const CColorRow& r = Rows[row - 1];
  const std::string text = column == 1 ? r.Identifier : r.Description.value_or("");
  box->Init(vcore::TRect{0, 0, 100, RowHeight}, column == 1 ? vi_cnvs::kColorNameHigh : 0x7FFF, text.c_str());
  editor = box;
  return true;
}

// Returns true if the colour really changed. Choosing the same colour again marks nothing as
// modified and causes no repainting.
bool CColorsEditPane::StoreColor(DWORD table, DWORD row, DWORD color) {
  DWORD* target = nullptr;
  bool* changed = nullptr;
  if (table == RootHandle && row >= 1 && row <= Rows.size()) {
    target = &Rows[row - 1].Color, changed = &Rows[row - 1].Changed;
  } else if (CColorRow* owner = ChangesOf(table); owner && row >= 1 && row <= owner->Changes.size()) {
    target = &owner->Changes[row - 1].Color, changed = &owner->Changes[row - 1].Changed;
  }
  if (!target || *target == color) return false;
  *target = color;
  *changed = true;
  Modified = true;
  if (Sheet) Sheet->InvalidateView();
  return true;
}

// Takes the text of a finished editor and returns whether the cell changed. Colours do not pass
// through here; StoreColor handles them.
bool CColorsEditPane::StoreCell(DWORD table, DWORD row, DWORD column, const std::string& text) {
  bool changed = false;
  if (table == RootHandle && row >= 1 && row <= Rows.size()) {
    CColorRow& r = Rows[row - 1];
    if (column == 1) {
      const std::string id = text.substr(0, vi_cnvs::kColorNameHigh);
      if (!CheckIdentifier(id)) {
        r.Errors |= 1u << 1;  // not taken: it would break the whole section
        return false;
      }
      // Clears the bit of this column alone, so errors in the row's other cells stay marked.
      r.Errors &= ~(1u << 1);
      changed = id != r.Identifier;
      r.Identifier = id;
    } else if (column == 3) {
      changed = r.Description.value_or("") != text;
      // An emptied description is stored as an empty string, which WriteSelf treats like an unset
      // one.
      r.Description = text;
    }
    if (changed) r.Changed = true;
  } else if (CColorRow* owner = ChangesOf(table); owner && row >= 1 && row <= owner->Changes.size() && column == 1) {
    CColorChangeRow& c = owner->Changes[row - 1];
    // An emptied expression becomes unset, and it counts as a change if there was text before.
    if (text.empty()) {
      changed = c.Expression.has_value() && !c.Expression->empty();
      c.Expression.reset();
    } else {
      changed = c.Expression.value_or("") != text || !c.Expression;
      c.Expression = text.substr(0, vi_cnvse::kExpressionTextHigh);
    }
    if (changed) c.Changed = true;
  }
  if (changed) Modified = true;
  return changed;
}

void CColorsEditPane::InvalidateRow(DWORD table, DWORD row) { InvalidateSheetRow(Sheet, table, row); }

void CColorsEditPane::DS_DoneCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor,
                                        qk::BOOLEAN cancel) {
  if (!cancel && editor) {
    // The text has to be fetched before the editor is destroyed below.
    const std::string text = PaneEditorText(editor);
    if (StoreCell(table, row, column, text)) InvalidateRow(table, row);
  }
  // The pane ends and deletes the editor whether or not the input was cancelled, and the caller's
  // pointer comes back null.
  if (editor) {
    editor->Done();
    delete editor;
  }
  editor = nullptr;
}

}  // namespace vi_cnvsi
