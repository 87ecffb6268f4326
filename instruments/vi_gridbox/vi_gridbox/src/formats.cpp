// The table instrument's procedures on the active cell and the current
// layer, and on the cells' formats and the layers' grids: colours, fonts,
// justification, orientation, borders, attributes
// (vi_gridbox/table_procedures.h, the keyword arguments in
// vi_gridbox/table_formats.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_grid/fonts.h"
#include "dv_grid/items.h"
#include "qk_expr/convert.h"
#include "rtbase/str.h"
#include "views/vgr.h"
#include "vi_gridbox/table_formats.h"
#include "vi_gridbox/table_instrument.h"
#include "vi_gridbox/table_procedures.h"

namespace vi_gridbox {

namespace {

using qk_def::TValue;

// The font family text's capacity, and the sizes the font list takes.
constexpr DWORD kFamilyHigh = 255;
// Shorter than the family text's capacity: a family with its set name may run to 255 characters,
// but the font list is handed at most 80 of them.
constexpr DWORD kFaceHigh = 80;
// The kinds of a border request and the font list's replacement modes.
enum : DWORD { bkWhole = 0, bkLine = 1, bkColor = 2, bkStyle = 3 };
// The mode goes to the font list with the cell's current font. The setters of a single property
// leave the other arguments empty or 0, so the mode must name the one that counts.
enum : DWORD { fmAll = 0, fmFamily = 1, fmSize = 2, fmStyle = 3 };
// A border record's flag byte, and its bit that draws the line.
constexpr std::uint8_t kBorderRecord = 0x80;
constexpr std::uint8_t kBorderDrawn = 0x01;
// The Thick argument: the thickness in its two low bits, the line flag
// from bit 8 up.
constexpr DWORD kThickMask = 3;
// A Thick of 0x102 gives width 2 with the line drawn; a plain 2 gives width 2 with no line.
constexpr DWORD kLineShift = 8;

// Keeps only the low byte, so 300 becomes 44, and an argument that does not read as a number
// counts as 0.
DWORD ByteArgument(const TValue& v) {
  DWORD n = 0;
  return ArgumentNumber(v, n) ? n & 0xFF : 0;
}

// Reads three consecutive values, so the caller must pass a pointer to the first of them, past any
// layer, position or area.
DWORD RgbArgument(const TValue* a) { return ColorOfRgb(ByteArgument(a[0]), ByteArgument(a[1]), ByteArgument(a[2])); }

// "Family (set)": the family cut before "(" and trimmed, with the set's
// name in parentheses (the default set's when none is given or known).
std::string FontFamily(const TValue& v, void* caller) {
  char text[kFamilyHigh + 1] = "";
  qk_expr::ValueToStringEx(v, kFamilyHigh, text, caller);
  std::string family = text, set;
  const std::size_t open = family.find('('), close = family.find(')');
  // Both parentheses must be there and in order; for text such as "Name )(" or "Name (x" the
  // default set is taken.
  if (open != std::string::npos && close != std::string::npos && close > open) {
    char inner[kFamilyHigh + 1] = "";
    rtbase::StrAssign(kFamilyHigh, inner, DWORD(close - open - 1), family.c_str() + open + 1);
    rtbase::StrTrim(kFamilyHigh, inner);
    // The name is looked up and turned back into text, so the result carries the set's own
    // spelling and not the one the caller typed.
    set = vgr::GetCharSetName(vgr::GetCharSetFromName(inner));
  } else {
    set = vgr::GetCharSetName(vgr::DefaultCharSet());
  }
  char face[kFamilyHigh + 1] = "";
  // With no "(" open is npos, the largest size_t, so min picks the whole length. A lone "(" still
  // cuts the family there: "Name (x" leaves "Name".
  rtbase::StrAssign(kFamilyHigh, face, DWORD(std::min(family.size(), open)), family.c_str());
  rtbase::StrTrim(kFamilyHigh, face);
  std::string out = face;
  if (!set.empty()) out += " (" + set + ")";
  // The added set name can take the text past the family's capacity, so the joined string is cut
  // again.
  return out.substr(0, kFamilyHigh);
}

// One edge of a border request.
void ChangeEdge(gr_dta::TItemBorder& edge, DWORD kind, DWORD thick, DWORD style, DWORD color) {
  // The record bit is set whether or not a line is drawn: Thick 0x102 gives flags 0x81, and Thick
  // 2 gives 0x80.
  const auto flags = std::uint8_t(kBorderRecord | ((thick >> kLineShift) != 0 ? kBorderDrawn : 0));
  switch (kind) {
    // A whole border replaces every field of the edge, while a line request keeps the edge's style
    // and colour.
    case bkWhole:
      edge.flags = flags;
      edge.width = std::int8_t(thick & kThickMask);
      edge.style = style;
      edge.color = color;
      edge.third = 0;
      break;
    case bkLine:
      edge.flags = flags;
      edge.width = std::int8_t(thick & kThickMask);
      break;
    // Colour and style requests leave flags and width alone, so neither of them turns a line on or
    // off.
    case bkColor: edge.color = color; break;
    default: edge.style = style; break;
  }
}

}  // namespace

// --- The active cell and the current layer --------------------------------------------------

bool CTableInstrument::RunMoveProcedure(DWORD id, TValue* a, TValue& result, DWORD errHigh, char* errText) {
  // The script's boolean answer is separate from the method's return value. A move that cannot be
  // made answers false but still returns true; returning false is for an argument that could not
  // be read, with the reason in errText.
  const auto answer = [&result](bool value) { qk_def::SetValueBoolean(&result, value); };
  vi_dvgrid::CInstrumentTableView* v = TableView;
  switch (id) {
    case prSetActiveLayer: {
      DWORD layer = 0;
      if (!ArgumentLayer(a[0], layer, errHigh, errText)) return false;
      if (v != nullptr && layer != 0) v->ChangedLayer(std::int32_t(layer));
      answer(v != nullptr && layer != 0);
      return true;
    }
    case prSetActivePos: {
      TCellPos pos;
      if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
      if (v == nullptr) return true;
      const bool inside = pos.Row >= 1 && pos.Column >= 1;
      if (inside) {
        // The layer is changed before the cell is selected, so that the selection falls in the new
        // layer. Layer 0 stays on the current one.
        if (pos.Layer != 0) v->ChangedLayer(std::int32_t(pos.Layer));
        // Script positions count from 1 and the view's from 0, and the view takes the column
        // first: row 3, column 2 becomes SetItem(1, 2).
        v->SetItem(std::int32_t(pos.Column - 1), std::int32_t(pos.Row - 1));
      }
      answer(inside);
      return true;
    }
    case prSetFirstLayer:
      if (v != nullptr) v->ChangedLayer(1);
      answer(v != nullptr);
      return true;
    case prSetFirstRow:
    case prSetFirstCol:
      // Only the coordinate named by the id goes to 0; the other keeps its present value.
      if (v != nullptr) v->SetItem(id == prSetFirstCol ? 0 : v->ActualCol, id == prSetFirstRow ? 0 : v->ActualRow);
      answer(v != nullptr);
      return true;
    case prSetNextLayer: {
      // Layers count from 1 and the last index is itself a valid layer, so a move is possible only
      // from below it.
      const bool moves = v != nullptr && v->ActualLayer < v->LayerList.GetLastIndex();
      if (moves) v->ChangedLayer(v->ActualLayer + 1);
      answer(moves);
      return true;
    }
    case prSetNextRow: {
      // ActualRow counts from 0, so the last row is kMaxRow - 1. From there the next index equals
      // kMaxRow, nothing moves and the answer is false.
      const bool moves = v != nullptr && DWORD(v->ActualRow + 1) < kMaxRow;
      if (moves) v->SetItem(v->ActualCol, v->ActualRow + 1);
      answer(moves);
      return true;
    }
    case prSetNextCol: {
      const bool moves = v != nullptr && DWORD(v->ActualCol + 1) < kMaxColumn;
      if (moves) v->SetItem(v->ActualCol + 1, v->ActualRow);
      answer(moves);
      return true;
    }
    default:
      // Ids that are not moves are passed down a chain: first the format procedures, and from
      // there the area procedures.
      return RunFormatProcedure(id, a, result, errHigh, errText);
  }
}

// --- Formats ------------------------------------------------------------------------------------

bool CTableInstrument::FormatCells(const TCellArea& area,
                                   const std::function<void(gr_dta::TItem&, DWORD, DWORD)>& change) {
  if (TableView == nullptr || TableView->PDTA == nullptr || area.Row1 < 1 || area.Col1 < 1) return false;
  const DWORD layer = LayerOf(area.Layer);
  // An area reaching past the table is clipped to it. One that starts beyond the table, or whose
  // end lies before its start, is refused by the next test.
  const DWORD lastRow = std::min(area.Row2, kMaxRow), lastCol = std::min(area.Col2, kMaxColumn);
  if (layer < 1 || layer > DWORD(TableView->LayerList.GetLastIndex()) || area.Row1 > lastRow || area.Col1 > lastCol)
    return false;
  sw_dta::CDataTable& t = *TableView->PDTA;
  bool stored = false;
  for (DWORD r = area.Row1; r <= lastRow; ++r)
    for (DWORD c = area.Col1; c <= lastCol; ++c) {
      // The table works through one shared current item: seek to the cell, load it into t.item,
      // change it there, then store it. The change function gets the row and column counted from
      // 1, while the table is addressed from 0.
      t.SeekLayerElem(std::int32_t(layer), std::int32_t(r - 1), std::int32_t(c - 1));
      t.GetElem();
      gr_dta::TItem& item = t.item;
      change(item, r, c);
      // An empty cell becomes a format-only cell, so it is no longer marked empty once it carries
      // a format. Cells of other types keep their type.
      if (item.type == gr_dta::ctEmpty) item.type = gr_dta::ctFormat;
      // PutElem stands first on purpose: with the operands swapped, the short circuit would skip
      // storing every cell after the first success.
      stored = t.PutElem() || stored;
    }
  // The loop left the table on the formatted layer, which may not be the one on view, so it is put
  // back to the view's layer.
  t.SeekLayer(TableView->ActualLayer);
  if (stored)
    TableView->InvalidateItemsRect(std::int32_t(layer), std::int32_t(area.Row1 - 1), std::int32_t(area.Col1 - 1),
                                   std::int32_t(lastRow - 1), std::int32_t(lastCol - 1));
  return stored;
}

// Applies the change to the layer's stored horizontal and vertical grids and, for the layer on
// view, to the view's own copies as well. The change function may thus run four times and must set
// plain values, not toggle or count.
bool CTableInstrument::SetGrid(DWORD layer, const std::function<void(sw_dlg::TGrid&)>& change, bool repaintAlways) {
  vi_dvgrid::CInstrumentTableView* v = TableView;
  if (v == nullptr) return false;
  const DWORD l = LayerOf(layer);
  if (l < 1 || l > DWORD(v->LayerList.GetLastIndex())) return false;
  sw_dlg::TLayerState& state = v->LayerParams.Layer(std::int32_t(l)).state;
  change(state.hGrid);
  change(state.vGrid);
  if (std::int32_t(l) == v->ActualLayer) {
    change(v->HGrid);
    change(v->VGrid);
    // The shown flags are tested after the change. When a grid has just been hidden both are 0,
    // and only repaintAlways gets the old lines removed from the screen; colour and style changes
    // to a hidden grid need no repaint.
    if (repaintAlways || v->HGrid.shown || v->VGrid.shown) v->InvalidateView();
  }
  return true;
}

// Works in two stages: grid procedures and colour readers are finished in the first switch, then
// the cell and area forms are brought to one area and share the second. An unreadable position,
// area or layer returns false; a valid request that finds nothing to format still returns true.
bool CTableInstrument::RunFormatProcedure(DWORD id, TValue* a, TValue& result, DWORD errHigh, char* errText) {
  vi_dvgrid::CInstrumentTableView* v = TableView;
  // The grids and the two colour readers first; then the cell and area
  // forms, whose further arguments follow the position or the area.
  switch (id) {
    case prGetColor:
    case prGetTextColor: {
      TCellPos pos;
      if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
      if (v == nullptr || v->PDTA == nullptr || pos.Row < 1 || pos.Column < 1) return true;
      sw_dta::CDataTable& t = *v->PDTA;
      t.SeekLayerElem(std::int32_t(LayerOf(pos.Layer)), std::int32_t(pos.Row - 1), std::int32_t(pos.Column - 1));
      t.GetElem();
      const DWORD color = id == prGetColor ? t.item.paper.paperColor : t.item.textColor;
      // Reading moved the table's current layer too, so it is restored as after formatting.
      t.SeekLayer(v->ActualLayer);
      // The three values after the position receive the colour's bytes, lowest first: 0x336699
      // gives 153, 102 and 51.
      for (DWORD i = 0; i < 3; ++i) qk_expr::AssignValueCard8Ex(&a[3 + i], std::uint8_t(color >> (8 * i)), this);
      return true;
    }
    case prSetGrid:
    case prSetGridLayer: {
      DWORD layer = 0;
      if (id == prSetGridLayer && !ArgumentLayer(a[0], layer, errHigh, errText)) return false;
      const std::uint8_t shown = qk_expr::ValueToBooleanEx(a[id == prSetGridLayer ? 1 : 0], this) ? 1 : 0;
      SetGrid(layer, [shown](sw_dlg::TGrid& g) { g.shown = shown; }, true);
      // Must follow SetGrid, which brings the view's shown flags up to date; a hidden grid takes
      // no width.
      if (v != nullptr && LayerOf(layer) == DWORD(v->ActualLayer)) {
        v->HGridWidth = v->HGrid.shown ? 1 : 0;
        v->VGridWidth = v->VGrid.shown ? 1 : 0;
      }
      return true;
    }
    case prSetGridColorIndex:
    case prSetGridColorIndexLayer:
    case prSetGridColorRgb:
    case prSetGridColorRgbLayer: {
      const bool withLayer = id == prSetGridColorIndexLayer || id == prSetGridColorRgbLayer;
      DWORD layer = 0;
      if (withLayer && !ArgumentLayer(a[0], layer, errHigh, errText)) return false;
      // Skips the layer argument, so both forms read their colour from rest[0] on.
      const TValue* rest = a + (withLayer ? 1 : 0);
      const DWORD color =
          id == prSetGridColorRgb || id == prSetGridColorRgbLayer ? RgbArgument(rest) : ColorIndexArgument(rest[0]);
      SetGrid(layer, [color](sw_dlg::TGrid& g) { g.color = color; }, false);
      return true;
    }
    case prSetGridLineStyle:
    case prSetGridLineStyleLayer: {
      DWORD layer = 0;
      if (id == prSetGridLineStyleLayer && !ArgumentLayer(a[0], layer, errHigh, errText)) return false;
      const DWORD style = LineStyleArgument(a[id == prSetGridLineStyleLayer ? 1 : 0]);
      SetGrid(layer, [style](sw_dlg::TGrid& g) { g.second = style; }, false);
      return true;
    }
    default:
      break;
  }

  // A cell form has the id of its procedure; the area form the next one.
  static constexpr DWORD kCellForms[] = {prSetAttrib,     prSetBorder,      prSetBorderColor, prSetBorderLine,
                                         prSetBorderStyle, prSetColor,      prSetFont,        prSetFontFamily,
                                         prSetFontSize,   prSetFontStyle,   prSetIndexColor,  prSetJustify,
                                         prSetTextColor,  prSetTextIndexColor, prSetTextOrientation};
  DWORD procedure = 0;
  bool areaForm = false;
  // Relies on each area form's id being one above its cell form's, with no listed id directly
  // following another; otherwise one id would match two entries and the later would win.
  for (DWORD f : kCellForms)
    if (id == f || id == f + 1) {
      procedure = f;
      areaForm = id == f + 1;
    }
  if (procedure == 0) return RunAreaProcedure(id, a, result, errHigh, errText);

  TCellArea area;
  if (areaForm) {
    if (!ArgumentArea(a, area, errHigh, errText)) return false;
  } else {
    TCellPos pos;
    if (!ArgumentPosition(a, pos, errHigh, errText)) return false;
    // A single cell is treated as an area of one row and one column, so the code below needs no
    // separate path for it.
    area = {pos.Layer, pos.Row, pos.Column, pos.Row, pos.Column};
  }
  // A position takes three arguments (layer, row, column) and an area five, so p points at the
  // first format argument in either form.
  const TValue* p = a + (areaForm ? 5 : 3);
  gr_dta::CFontList* fonts = v != nullptr && v->PDTA != nullptr ? v->PDTA->fontList : nullptr;
  // A text reaches over the columns beside its cell: the area's rows are
  // repainted across the table.
  const auto repaintRows = [&] {
    if (v != nullptr)
      v->InvalidateItemsRect(std::int32_t(LayerOf(area.Layer)), std::int32_t(area.Row1 - 1), 0,
                             std::int32_t(std::min(area.Row2, kMaxRow) - 1), std::int32_t(kMaxColumn - 1));
  };
  switch (procedure) {
    case prSetColor:
    case prSetIndexColor: {
      const DWORD color = procedure == prSetColor ? RgbArgument(p) : ColorIndexArgument(p[0]);
      FormatCells(area, [color](gr_dta::TItem& item, DWORD, DWORD) {
        item.paper.paperColor = color;
        item.privateParts |= gr_dta::ppPaper;
      });
      return true;
    }
    case prSetTextColor:
    case prSetTextIndexColor: {
      const DWORD color = procedure == prSetTextColor ? RgbArgument(p) : ColorIndexArgument(p[0]);
      const bool stored = FormatCells(area, [color](gr_dta::TItem& item, DWORD, DWORD) {
        item.textColor = color;
        item.privateParts |= gr_dta::ppTextColor;
      });
      // FormatCells has repainted only the area's own columns, which is not enough for text
      // running past them.
      if (stored) repaintRows();
      return true;
    }
    case prSetFont:
    case prSetFontFamily:
    case prSetFontSize:
    case prSetFontStyle: {
      if (fonts == nullptr) return true;
      std::string family;
      DWORD size = 0, style = 0, mode = fmAll;
      switch (procedure) {
        case prSetFont:
          family = FontFamily(p[0], this);
          ArgumentNumber(p[1], size);
          style = FontStyleArgument(p[2]);
          break;
        case prSetFontFamily: family = FontFamily(p[0], this); mode = fmFamily; break;
        case prSetFontSize: ArgumentNumber(p[0], size); mode = fmSize; break;
        default: style = FontStyleArgument(p[0]); mode = fmStyle; break;
      }
      char face[kFaceHigh + 1] = "";
      rtbase::StrAssign(kFaceHigh, face, DWORD(family.size()), family.c_str());
      FormatCells(area, [&](gr_dta::TItem& item, DWORD, DWORD) {
        // The handle is worked out per cell from the font it has now, so in an area of mixed fonts
        // a new size does not give all cells the same family or style.
        item.font = std::uint16_t(fonts->GetNewFontHandle(mode, item.font, face, size, style));
        item.privateParts |= gr_dta::ppFont;
      });
      return true;
    }
    case prSetJustify:
    case prSetTextOrientation: {
      const bool justify = procedure == prSetJustify;
      const DWORD argument = justify ? JustifyArgument(p[0]) : OrientationArgument(p[0]);
      const bool stored = FormatCells(area, [&](gr_dta::TItem& item, DWORD, DWORD) {
        // Justification and orientation share the one justify field, so each is worked into the
        // cell's old value instead of overwriting it.
        item.justify = justify ? ApplyJustify(item.justify, argument) : ApplyOrientation(item.justify, argument);
        item.privateParts |= gr_dta::ppJustify;
      });
      // A turned text leaves the columns its line covered, or takes others.
      if (stored && !justify) repaintRows();
      return true;
    }
    case prSetBorder:
    case prSetBorderLine:
    case prSetBorderColor:
    case prSetBorderStyle: {
      const DWORD lines = BorderLineArgument(p[0]);
      DWORD kind = bkWhole, thick = 0, style = 0, color = 0;
      switch (procedure) {
        case prSetBorder:
          ArgumentNumber(p[1], thick);
          style = LineStyleArgument(p[2]);
          color = ColorIndexArgument(p[3]);
          break;
        case prSetBorderLine: kind = bkLine; ArgumentNumber(p[1], thick); break;
        case prSetBorderColor: kind = bkColor; color = ColorIndexArgument(p[1]); break;
        default: kind = bkStyle; style = LineStyleArgument(p[1]); break;
      }
      const bool oneRow = area.Row1 == area.Row2, oneCol = area.Col1 == area.Col2;
      FormatCells(area, [&](gr_dta::TItem& item, DWORD r, DWORD c) {
        gr_dta::TItemBorder* sides = item.borders.side;
        const auto edge = [&](std::uint32_t side, DWORD bits) {
          if (lines & bits) ChangeEdge(sides[side], kind, thick, style, color);
        };
        // Top and left edges are touched only on the area's outer side. Lines between cells are
        // kept once, as the bottom edge of the upper cell and the right edge of the left one.
        if (r == area.Row1) edge(dv_grid::bsTop, blTop);
        if (c == area.Col1) edge(dv_grid::bsLeft, blLeft);
        // For rows 2 to 4, blHorizontal changes the bottom edges of rows 2 and 3, and row 4
        // answers to blBottom alone. In an area of one row, which has no inner lines, blHorizontal
        // reaches the bottom edge as well; columns work the same way with blRight and blVertical.
        edge(dv_grid::bsBottom, r == area.Row2 ? (oneRow ? blBottom | blHorizontal : blBottom) : blHorizontal);
        edge(dv_grid::bsRight, c == area.Col2 ? (oneCol ? blRight | blVertical : blRight) : blVertical);
        item.privateParts |= gr_dta::ppBorders;
      });
      return true;
    }
    default: {  // prSetAttrib
      const DWORD attrib = AttribArgument(p[0]);
      const bool stored = FormatCells(area, [attrib](gr_dta::TItem& item, DWORD, DWORD) {
        // Both bits are cleared and set anew, so an argument with neither flag makes the cell
        // visible and unlocked. The other attribute bits are kept.
        item.attrib = std::uint8_t((item.attrib & ~(gr_dta::caHidden | gr_dta::caLocked)) |
                                   ((attrib & atHidden) ? gr_dta::caHidden : 0) |
                                   ((attrib & atReadOnly) ? gr_dta::caLocked : 0));
      });
      // The active cell may be among those changed, so the edit line, where there is one, is shown
      // again.
      if (stored && v != nullptr && v->PEditLine != nullptr) v->DisplayELine();
      return true;
    }
  }
}

}  // namespace vi_gridbox
