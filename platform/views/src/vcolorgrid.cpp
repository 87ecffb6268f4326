// The colour grid: 16 x 2 cells of the framework's 32 colours, one of them
// selected.
#include "views/vcolor.h"

#include "views/vwin.h"

namespace vcolor {

// Column by column: the upper cell one of the sixteen basic colours, the
// lower cell a lighter tint of it (0x00BBGGRR).
const vgr::TColor ColorGridTable[CColorBoxWin::kColumns * CColorBoxWin::kRows] = {
    0x000000, 0x404040,  // black, dark grey
    0x808080, 0xE0E0E0,  // grey, light grey
    0xC0C0C0, 0xFFFFFF,  // silver, white
    0x000080, 0x8080FF,  // maroon, rose
    0x0000FF, 0xC0C0FF,  // red, pink
    0x004080, 0x80C0FF,  // brown, apricot
    0x008080, 0x80FFFF,  // olive, cream
    0x00FFFF, 0xC0FFFF,  // yellow, light yellow
    0x008000, 0x80FF80,  // green, mint
    0x00FF00, 0xC0FFC0,  // lime, pale green
    0x808000, 0xFFFF80,  // teal, pale aqua
    0xFFFF00, 0xFFFFC0,  // aqua, ice
    0x800000, 0xFF8080,  // navy, periwinkle
    0xFF0000, 0xFFC0C0,  // blue, pale blue
    0x800080, 0xFF80FF,  // purple, orchid
    0xFF00FF, 0xFFC0FF,  // fuchsia, lavender
};

namespace {
// The selection frame lies one point inside its cell on each side, hence the 2 taken from width
// and height.
constexpr std::int32_t kGridFrameInset = 1;
constexpr std::int32_t kGridFrameWidth = CColorBoxWin::kCellWidth - 2;
constexpr std::int32_t kGridFrameHeight = CColorBoxWin::kCellHeight - 2;
}  // namespace

CColorBoxWin::CColorBoxWin() {
  // The grid works on a copy, so SetColorCell leaves the constant table as it is.
  for (std::int32_t i = 0; i < kColumns * kRows; ++i) Colors[i] = ColorGridTable[i];
}

void CColorBoxWin::Init(const vcore::TRect& rect, std::uint32_t flag) {
  userRow_ = flag == 0;
  vcore::TRect r = rect;
  // An empty rectangle asks for the grid's own size; when just one side is zero, the rectangle is
  // kept as given.
  if (r.w == 0 && r.h == 0) {
    r.w = kGridWidth;
    r.h = kGridHeight;
  }
  CView::Init(r);
  SelColumn = SelRow = -1;
}

bool CColorBoxWin::CellAt(std::int32_t x, std::int32_t y, std::int32_t& column, std::int32_t& row) {
  // Tested before the division, which rounds towards zero and would put a point just outside the
  // margin into column or row 0.
  if (x < kMargin || y < kMargin) return false;
  // Dividing by the pitch gives any gap after a cell to that cell. Past the far edge the outputs
  // are set too, so a caller must check the result first.
  column = (x - kMargin) / kCellPitchX;
  row = (y - kMargin) / kCellPitchY;
  return column < kColumns && row < kRows;
}

vgr::TColor CColorBoxWin::GetColorCell(std::int32_t column, std::int32_t row) {
  if (column < 0 || row < 0 || column >= kColumns || row >= kRows) return kNoColor;
  // The table runs column by column, two cells each: column 3, row 1 is entry 7.
  return Colors[2 * column + row];
}

void CColorBoxWin::SetColorCell(std::int32_t column, std::int32_t row, vgr::TColor color) {
  if (column < 0 || row < 0 || column >= kColumns || row >= kRows) return;
  Colors[2 * column + row] = color;
  InvalidateView();
}

vgr::TColor CColorBoxWin::GetSelColor() { return GetColorCell(SelColumn, SelRow); }

// Selects the first cell of this colour, comparing the low 24 bits, or none when no cell has it.
// Unlike SelectCell it sends no notification.
void CColorBoxWin::SetColorSelect(vgr::TColor color) {
  SelColumn = SelRow = -1;
  if (color != kNoColor)
    for (std::int32_t i = 0; i < kColumns * kRows; ++i)
      if ((Colors[i] & 0xFFFFFF) == (color & 0xFFFFFF)) {
        SelColumn = i / 2;
        SelRow = i % 2;
        break;
      }
  InvalidateView();
}

void CColorBoxWin::SelectCell(std::int32_t column, std::int32_t row) {
  SelColumn = column;
  SelRow = row;
  InvalidateView();
  Notify(vcont::ncColorChosen);
}

void CColorBoxWin::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    if (Options & view::ofSelectable) Select();
    std::int32_t c = 0, r = 0;
    if (CellAt(event->X(), event->Y, c, r)) {
      SelectCell(c, r);
      // The confirmation follows SelectCell, so whoever handles cmOK finds the clicked cell
      // already selected.
      if (event->DoubleClick() && (Options & ofColorGridConfirms)) SendCommand(vcore::cmOK);
    }
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbRight)) {
    StopEvent(event);
    std::int32_t c = 0, r = 0;
    if (!CellAt(event->X(), event->Y, c, r)) return;
    // Just the lower row can be edited, and only if Init was given a flag of 0; elsewhere a right
    // click beeps.
    if (!userRow_ || r != 1) {
      vwin::MessageBeep();
      return;
    }
    // The choice starts from the cell's present colour, and a cancel leaves both cell and
    // selection unchanged.
    vgr::TColor color = GetColorCell(c, r);
    if (DoColors(color) != vcore::cmOK) return;
    SetColorCell(c, r, color);
    SelectCell(c, r);
    return;
  }
  if (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    std::int32_t c = SelColumn < 0 ? 0 : SelColumn, r = SelRow < 0 ? 0 : SelRow;
    // With nothing selected, the first arrow key selects the top left cell without moving. Later
    // ones stop at the edges instead of wrapping round, and still notify there.
    const bool none = SelColumn < 0;
    switch (vk) {
      case vcore::VK_LEFT: if (!none && c > 0) --c; break;
      case vcore::VK_RIGHT: if (!none && c < kColumns - 1) ++c; break;
      case vcore::VK_UP: if (!none && r > 0) --r; break;
      case vcore::VK_DOWN: if (!none && r < kRows - 1) ++r; break;
      case vcore::VK_RETURN:
        if (Options & ofColorGridConfirms) {
          SendCommand(vcore::cmOK);
          StopEvent(event);
        }
        // Without ofColorGridConfirms the event is left unstopped.
        return;
      default: vcont::CControl::ReceiveEvent(event); return;
    }
    SelectCell(c, r);
    StopEvent(event);
    return;
  }
  vcont::CControl::ReceiveEvent(event);
}

void CColorBoxWin::PaintCells(vgr::TGContext* gc) {
  // The cells are painted with a local copy of the context, so gc keeps its paper; gc must be set
  // again before the copy goes out of scope.
  vgr::TGContext cell = *gc;
  cell.PaperMode = vgr::pmSolid;
  for (std::int32_t c = 0; c < kColumns; ++c)
    for (std::int32_t r = 0; r < kRows; ++r) {
      cell.PaperColor = GetColorCell(c, r);
      vgr::SetGContext(&cell);
      vgr::Rectangle(kCellPitchX * c + kMargin, kCellPitchY * r + kMargin, kCellWidth, kCellHeight);
    }
  vgr::SetGContext(gc);
}

void CColorBoxWin::PaintView() {
  vgr::TGContext* gc = UseContext(view::gckDefault);
  PaintCells(gc);
  if (SelColumn >= 0 && SelRow >= 0) {
    vgr::SetGContext(gc);
    vgr::Frame(kCellPitchX * SelColumn + kMargin + kGridFrameInset, kCellPitchY * SelRow + kMargin + kGridFrameInset,
               kGridFrameWidth, kGridFrameHeight, 1);
  }
  vgr::SetGContext(gc);
}

}  // namespace vcolor
