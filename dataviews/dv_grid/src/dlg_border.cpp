// The border pane: the line picker, the nine side buttons that put the
// picked line on sides of the working copy, the colour grid; its box.
#include <algorithm>

#include "dlg_layout.h"
#include "dv_grid/dlg_border.h"
#include "dv_grid/dlg_texts.h"
#include "dv_grid/icons.h"

namespace sw_dlg {

using namespace layout;

namespace {

// A picker cell's size and its selection frame inside it.
constexpr std::int32_t kCellW = 50, kCellH = 20;
// The frame leaves a margin inside the 50 by 20 cell: 3 on the left and 2 on the right (50 - 3 -
// 45), 4 above and 3 below (20 - 4 - 13).
constexpr std::int32_t kSelW = 45, kSelH = 13, kSelDx = 3, kSelDy = 4;

// What one picker cell stands for. A thickness of 0 is the choice of no line, and dbl becomes the
// bfDouble flag when the line is put on a side.
struct TLine {
  std::int32_t thick;
  std::uint32_t style;
  bool dbl;
};
// Line 0 to 7 (row + 4 x column).
constexpr TLine kLines[8] = {
    {0, vgr::isSolid, false}, {1, vgr::isDot, false}, {1, vgr::isDash, false}, {1, vgr::isDashDot, false},
    {1, vgr::isSolid, false}, {2, vgr::isSolid, false}, {3, vgr::isSolid, false}, {1, vgr::isSolid, true},
};

// One button of the pane and the set of sides it changes. The mask lets one loop in ReceiveEvent
// serve the single sides, the groups of sides and the clearing button.
struct TSideButton {
  std::uint32_t command;
  std::int32_t x, y;
  vgr::TIcon* icon;
  vgr::TIcon* grey;
  std::uint32_t sides;  // bit n for side n
  bool inner;           // pressed only for a block of cells
};
constexpr std::uint32_t Bit(std::uint32_t side) { return 1u << side; }
// The position in this table is also the index into CBorderPane2::Sides. The mask 0x3F has bits 0
// to 5 set, so the clearing button reaches the inner sides too, even when the buttons for those
// are disabled.
const TSideButton kSideButtons[9] = {
    {cmBorderNone, 10, 70, &dv_grid_::siconB00, &dv_grid_::siconGB00, 0x3F, false},
    {cmBorderOuter, 50, 70, &dv_grid_::siconB19, &dv_grid_::siconGB19,
     Bit(bsTop) | Bit(bsBottom) | Bit(bsLeft) | Bit(bsRight), false},
    {cmBorderInner, 90, 70, &dv_grid_::siconB18, &dv_grid_::siconGB18, Bit(bsInnerV) | Bit(bsInnerH), true},
    {cmBorderBottom, 10, 110, &dv_grid_::siconB12, &dv_grid_::siconGB12, Bit(bsBottom), false},
    {cmBorderTop, 50, 110, &dv_grid_::siconB13, &dv_grid_::siconGB13, Bit(bsTop), false},
    {cmBorderInnerH, 90, 110, &dv_grid_::siconB16, &dv_grid_::siconGB16, Bit(bsInnerH), true},
    {cmBorderLeft, 10, 150, &dv_grid_::siconB14, &dv_grid_::siconGB14, Bit(bsLeft), false},
    {cmBorderRight, 50, 150, &dv_grid_::siconB15, &dv_grid_::siconGB15, Bit(bsRight), false},
    {cmBorderInnerV, 90, 150, &dv_grid_::siconB17, &dv_grid_::siconGB17, Bit(bsInnerV), true},
};
// A null result tells ReceiveEvent that the command does not belong to a side button.
const TSideButton* SideButton(std::uint32_t command) {
  for (const TSideButton& b : kSideButtons)
    if (b.command == command) return &b;
  return nullptr;
}

// The older pane's twelve line buttons: what each puts on a side.
struct TOldLine {
  // The command is given to the button, but the event handler finds the entry by its position in
  // the table and not by comparing this field.
  std::uint32_t command;
  std::int32_t x, y;
  vgr::TIcon* icon;
  vgr::TIcon* grey;
  // These become the bfDouble and bfStyleBit flags of a side; both flags are cleared before an
  // entry is applied.
  bool dbl, bit1;
  std::int8_t width;
  std::uint32_t style;
};
// The entries must stay in command order without gaps, because CBorderPane::ReceiveEvent takes the
// index from the distance to cmBorderLines. The first entry has width 0 and serves to remove a
// line.
const TOldLine kOldLines[12] = {
    {2301, 130, 7, &dv_grid_::iconBorder1, &dv_grid_::iconGBorder1, false, false, 0, 0},
    {2302, 177, 7, &dv_grid_::iconBorder10, &dv_grid_::iconGBorder10, false, true, 1, 0},
    {2303, 223, 7, &dv_grid_::iconBorder2, &dv_grid_::iconGBorder2, false, false, 1, 0},
    {2304, 269, 7, &dv_grid_::iconBorder4, &dv_grid_::iconGBorder4, true, false, 1, 0},
    {2305, 130, 42, &dv_grid_::iconBorder5, &dv_grid_::iconGBorder5, false, false, 1, 1},
    {2306, 177, 42, &dv_grid_::iconBorder11, &dv_grid_::iconGBorder11, false, true, 1, 1},
    {2307, 223, 42, &dv_grid_::iconBorder3, &dv_grid_::iconGBorder3, false, false, 2, 0},
    {2308, 269, 42, &dv_grid_::iconBorder8, &dv_grid_::iconGBorder8, true, false, 2, 0},
    {2309, 130, 78, &dv_grid_::iconBorder6, &dv_grid_::iconGBorder6, false, false, 1, 2},
    {2310, 177, 78, &dv_grid_::iconBorder12, &dv_grid_::iconGBorder12, false, true, 1, 2},
    {2311, 223, 78, &dv_grid_::iconBorder7, &dv_grid_::iconGBorder7, false, false, 3, 0},
    {2312, 269, 78, &dv_grid_::iconBorder9, &dv_grid_::iconGBorder9, true, false, 3, 0},
};

// The sample of a border pane in its untitled frame at (10, 5).
CSampleColor* MakeBorderSample(COptionPane* pane, vcont::CButtonGroup* frame, CSampleColor* sample,
                               std::int32_t frameH, std::uint32_t textColor, const vgr::TPaper& paper,
                               std::uint32_t justify, const TBorder2& border) {
  MakeFrame(frame, 10, 5, 110, frameH, "");
  sample->Init(InsideFrame(10, 5, 110, frameH));
  sample->ShowBorder = 1;
  sample->ShowText = 0;
  sample->TextColor = textColor;
  sample->Paper = paper;
  // From here on the sample's border is the working copy. The buttons change it alone, and the
  // caller's border is written only in SaveChanges.
  sample->Border = border;
  sample->Placement = justify;
  pane->Register(sample);
  pane->Register(frame);
  return sample;
}

vcolor::CColorBoxWin* MakeBorderGrid(COptionPane* pane, vcolor::CColorBoxWin* grid, std::int32_t x, std::int32_t y,
                                     const TUserColors* user) {
  // The grid starts with an empty rectangle and PlaceNatural then puts it at its position. The
  // second argument depends on whether the caller supplies user colours.
  grid->Init(vcore::TRect{}, user ? 0 : 1);
  PlaceNatural(grid, x, y);
  // The pane is named as receiver so that its ReceiveEvent gets the colour events; it checks that
  // the event's Data is this very grid.
  grid->Receiver = pane;
  PutUserColors(grid, user);
  pane->Register(grid);
  return grid;
}

}  // namespace

// --- Line picker ---------------------------------------------------------------------------------------

CLineStyles::CLineStyles() { Options |= view::ofFirstClick; }

void CLineStyles::Init(const vcom::CRect& rect) {
  // Only the position of the given rectangle counts. The size is fixed by the cells: 2 columns of
  // 50 and 4 rows of 20, with kFrame added on each side.
  view::CView::Init(vcore::TRect{rect.x, rect.y, 100 + 2 * kFrame, 80 + 2 * kFrame});
}

bool CLineStyles::IsDouble() const { return kLines[GetLine()].dbl; }
std::int32_t CLineStyles::GetThick() const { return kLines[GetLine()].thick; }
std::uint32_t CLineStyles::GetLStyle() const { return kLines[GetLine()].style; }

void CLineStyles::SetLine(std::int32_t column, std::int32_t row) {
  // Clamping lets the arrow keys pass a column or row one step outside the table: the selection
  // stops at the edge and does not wrap. With column 1 selected, a step right asks for 2 and stays
  // at 1.
  column = std::clamp(column, 0, kColumns - 1);
  row = std::clamp(row, 0, kRows - 1);
  // An unchanged cell returns early and causes no repaint.
  if (column == column_ && row == row_) return;
  column_ = column;
  row_ = row;
  InvalidateView();
}

void CLineStyles::PaintFrame(std::uint32_t color) {
  vgr::SetGCInkColor(color);
  vgr::SetGCInkStyle(vgr::isSolid);
  // The origin of the cell is shifted past the outer frame and then by the margin of the
  // selection. For column 1, row 2 this gives x = kFrame + 53 and y = kFrame + 44.
  const std::int32_t x = kFrame + kCellW * column_ + kSelDx, y = kFrame + kCellH * row_ + kSelDy;
  // Both end points belong to a line, hence the - 1: a side of 45 runs from x to x + 44.
  vgr::Line(x, y, x + kSelW - 1, y);
  vgr::Line(x, y + kSelH - 1, x + kSelW - 1, y + kSelH - 1);
  vgr::Line(x, y, x, y + kSelH - 1);
  vgr::Line(x + kSelW - 1, y, x + kSelW - 1, y + kSelH - 1);
}

void CLineStyles::PaintView() {
  const std::int32_t m = kFrame;
  vgr::SetGCWriteMode(vgr::wmPaint);
  // The paper is painted over the whole inner area first, so the selection frame left at the old
  // cell disappears before the new one is drawn.
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(kWhite);
  vgr::Rectangle(m, m, Rect.w - 2 * m, Rect.h - 2 * m);
  vgr::SetGCInkColor(color_);
  auto line = [&](std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t style) {
    vgr::SetGCInkStyle(style);
    vgr::Line(m + x1, m + y, m + x2, m + y);
  };
  // The left column has one broken line in the middle of each of its rows 1 to 3, at 30, 50 and
  // 70. Row 0 stays empty, as it stands for no line.
  line(5, 45, 30, vgr::isDot);
  line(5, 45, 50, vgr::isDash);
  line(5, 45, 70, vgr::isDashDot);
  // The right column builds thickness from single lines around the middle of each row: 10 is one
  // line, 30 and 31 are two, 49 to 51 are three. 69 and 71 leave a gap at 70 and so show the
  // double line.
  for (std::int32_t y : {10, 30, 31, 49, 50, 51, 69, 71}) line(55, 95, y, vgr::isSolid);
  // Drawn after the samples, in colour 0 and not in the picked colour, so the selection stays
  // apart from the lines it surrounds.
  PaintFrame(0);
  vgr::SetGCInkStyle(vgr::isSolid);
  PaintViewSelect();
}

void CLineStyles::PaintViewSelect() {
  vgr::SetGCInkColor(0);
  // The outer frame shows the focus: shaded while the picker is selected, plain otherwise. Both
  // have the thickness kFrame, so the cells do not shift.
  if (IsSelected()) {
    vgr::ShadedFrame(0, 0, Rect.w, Rect.h, kFrame);
  } else {
    vgr::SetGCInkStyle(vgr::isSolid);
    vgr::Frame(0, 0, Rect.w, Rect.h, kFrame);
  }
}

void CLineStyles::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    if (!IsSelected()) Select();
    // The outer frame is taken off so that the division below yields cell numbers. A point at (60,
    // 45) after this step is column 1, row 2.
    const std::int32_t x = event->X() - kFrame, y = event->Y - kFrame;
    // The tests for negative values must come before the division, because integer division rounds
    // towards zero: a point at -3 would otherwise count as column 0.
    if (x >= 0 && y >= 0 && x / kCellW < kColumns && y / kCellH < kRows) SetLine(x / kCellW, y / kCellH);
    // A left click is used up even when it hits no cell, as it may still have selected the picker.
    StopEvent(event);
    return;
  }
  // Arrow keys count only while the picker is selected, and a held key keeps moving the selection
  // through the repeat events.
  if (event && IsSelected() && (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat)) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    const std::int32_t dc = vk == vcore::VK_LEFT ? -1 : vk == vcore::VK_RIGHT ? 1 : 0;
    const std::int32_t dr = vk == vcore::VK_UP ? -1 : vk == vcore::VK_DOWN ? 1 : 0;
    if (dc != 0 || dr != 0) {
      SetLine(column_ + dc, row_ + dr);
      // The arrow is used up even at the edge, where SetLine changes nothing. Other keys leave
      // both steps at 0 and go on to the base class.
      StopEvent(event);
      return;
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

// --- Border pane ---------------------------------------------------------------------------------------

void CBorderPane2::Init(const vcom::CRect& rect, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
                        TBorder2* border, TUserColors* userColors, bool multi) {
  view::CView::Init(ToView(rect));
  // Both pointers are kept for SaveChanges, so the border and the user colours must outlive the
  // pane.
  border_ = border;
  user_ = userColors;
  Sample = MakeBorderSample(this, Make<vcont::CButtonGroup>(), Make<CSampleColor>(), 60, textColor, paper, justify,
                            *border);
  for (std::size_t i = 0; i < std::size(kSideButtons); ++i) {
    const TSideButton& b = kSideButtons[i];
    Sides[i] = Make<vcont::CIconButton>();
    Sides[i]->Init(Scaled(b.x, b.y, 30, 30), *b.icon, *b.grey, "", b.command);
    Sides[i]->Receiver = this;
    // A single cell has no inner sides, so the three buttons that act on those alone are disabled.
    if (b.inner && !multi) Sides[i]->SetDisable(true);
    Register(Sides[i]);
  }
  Grid = MakeBorderGrid(this, Make<vcolor::CColorBoxWin>(), 10, 190, userColors);
  Picker = Make<CLineStyles>();
  // Scaled is used here just for its x and y. The width and height are dropped, because the picker
  // sets its own size.
  const vcore::TRect at = Scaled(140, 70, 0, 1);
  vcom::CRect pickerAt;
  pickerAt.Init(at.x, at.y, 0, 0);
  Picker->Init(pickerAt);
  Register(Picker);
}

void CBorderPane2::ReceiveEvent(vcore::TEvent* event) {
  if (IsCommand(event)) {
    // A colour goes to the picker and not to the border. It reaches a side only when a side button
    // is pressed afterwards, together with the picked thickness and style.
    if (event->Code == vcont::ncColorChosen && event->Data == Grid) {
      const std::uint32_t c = Grid->GetSelColor();
      // With no colour selected in the grid the picker keeps the colour it had.
      if (c != vcolor::CColorBoxWin::kNoColor) Picker->SetColor(c);
      Picker->InvalidateView();
    } else if (const TSideButton* b = SideButton(event->Code)) {
      StopEvent(event);
      for (std::uint32_t side = 0; side < bsSides; ++side) {
        // For cmBorderOuter, for example, the mask lets the four outer sides through and the inner
        // ones keep their lines.
        if (!(b->sides & Bit(side))) continue;
        gr_dta::TItemBorder& s = Sample->Border.side[side];
        const bool none = b->command == cmBorderNone;
        // The old flags go first, so a single line put over a double one does not stay double.
        // Flags outside this mask are left as they were.
        s.flags = static_cast<std::uint8_t>(s.flags & ~(bfDouble | bfWriteCleared));
        if (!none && Picker->IsDouble()) s.flags |= bfDouble;
        s.width = static_cast<std::int8_t>(none ? 0 : Picker->GetThick());
        s.style = none ? 0 : Picker->GetLStyle();
        s.color = none ? 0 : Picker->GetColor();
      }
      Sample->InvalidateView();
      // A side button's command ends here; the colour event, by contrast, still goes on to
      // COptionPane.
      return;
    }
  }
  COptionPane::ReceiveEvent(event);
}

// Only the user colours are loaded again. The sample keeps the sides set so far.
void CBorderPane2::ReInit() { PutUserColors(Grid, user_); }

bool CBorderPane2::SaveChanges() {
  // The user colours are taken from the grid along with the border, so both of the caller's
  // records are brought up to date in one step.
  GetUserColors(Grid, user_);
  *border_ = Sample->Border;
  return true;
}

// --- The older pane ---------------------------------------------------------------------------------------

void CBorderPane::Init(const vcom::CRect& rect, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
                       TBorder2* border, TUserColors* userColors, bool multi) {
  view::CView::Init(ToView(rect));
  border_ = border;
  user_ = userColors;
  Sample = MakeBorderSample(this, Make<vcont::CButtonGroup>(), Make<CSampleColor>(), 55, textColor, paper, justify,
                            *border);
  Which = Make<vcont::CButtonGroup>();
  // The group is 40 higher for a block of cells, which is the room for two more check boxes at 20
  // each.
  Which->Init(Scaled(10, 64, 110, multi ? 139 : 99), dv_grid_::_BorderB);
  const char* const sides[bsSides] = {dv_grid_::_Top,   dv_grid_::_Bottom,     dv_grid_::_LeftB,
                                      dv_grid_::_RightB, dv_grid_::_VInternalB, dv_grid_::_HInternalB};
  // bsInnerV is the first inner side, so using it as a count stops right after the outer sides.
  // This relies on the outer sides being numbered before the inner ones.
  const std::uint32_t count = multi ? bsSides : bsInnerV;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* box = Make<vcont::CCheckBox>();
    // Each box is ticked at the start, so a line button acts on all the offered sides until the
    // user narrows the choice. Box i must stand for side i, as ReceiveEvent tests bit i of the
    // group value.
    box->Init(Scaled(3, kTitleLine + 2 + 20 * static_cast<std::int32_t>(i), 95, 0, kCheckHeight), sides[i], true);
    Which->Register(box);
  }
  Register(Which);
  for (const TOldLine& l : kOldLines) {
    auto* b = Make<vcont::CIconButton>();
    b->Init(Scaled(l.x, l.y, 40, 31), *l.icon, *l.grey, "", l.command);
    b->Receiver = this;
    Register(b);
  }
  auto* none = Make<vcont::CButton>();
  none->Init(Scaled(316, 78, 80, 31), dv_grid_::_None, cmBorderNoSides);
  none->SetHotPos(2);
  none->Receiver = this;
  Register(none);
  Grid = MakeBorderGrid(this, Make<vcolor::CColorBoxWin>(), 134, 119, userColors);
}

void CBorderPane::ReceiveEvent(vcore::TEvent* event) {
  if (IsCommand(event)) {
    // The ticked boxes choose the sides here, whereas in CBorderPane2 the pressed button does. Bit
    // n stands for side n.
    const std::uint32_t ticked = Which->GetValue();
    if (event->Code == cmBorderNoSides) {
      StopEvent(event);
      // Ticks every box the group has: four boxes give 15 and six give 63. The number is taken
      // from the group because it depends on multi.
      Which->SetValue((1u << Which->Children().size()) - 1);
      // The lines are not removed at this point. The broadcast carries the command of the first
      // table entry, the one with width 0, and the boxes must be ticked before that so that it
      // applies to all of them.
      MakeEvent(vcore::evBroadcast, cmBorderLines);
      return;
    }
    if (event->Code == vcont::ncColorChosen && event->Data == Grid) {
      const std::uint32_t c = Grid->GetSelColor();
      // The colour goes straight to the ticked sides and leaves their width, style and flags
      // alone. With no colour selected nothing changes.
      for (std::uint32_t side = 0; side < bsSides; ++side)
        if ((ticked & (1u << side)) && c != vcolor::CColorBoxWin::kNoColor) Sample->Border.side[side].color = c;
      Sample->InvalidateView();
      Grid->InvalidateView();
    } else if (event->Code >= cmBorderLines && event->Code <= cmBorderLinesLast) {
      StopEvent(event);
      // The range test above keeps this index inside the table. The command cmBorderLines is entry
      // 0 and each following command is the next entry.
      const TOldLine& l = kOldLines[event->Code - cmBorderLines];
      for (std::uint32_t side = 0; side < bsSides; ++side) {
        if (!(ticked & (1u << side))) continue;
        gr_dta::TItemBorder& s = Sample->Border.side[side];
        // Each flag an entry can set is cleared first, so the new line does not inherit a trait of
        // the old one. The colour is not touched, since only the grid changes it.
        s.flags = static_cast<std::uint8_t>(s.flags & ~(bfDouble | bfStyleBit | bfWriteCleared));
        if (l.dbl) s.flags |= bfDouble;
        if (l.bit1) s.flags |= bfStyleBit;
        s.width = l.width;
        s.style = l.style;
      }
      Sample->InvalidateView();
      return;
    }
  }
  COptionPane::ReceiveEvent(event);
}

void CBorderPane::ReInit() { PutUserColors(Grid, user_); }

bool CBorderPane::SaveChanges() {
  // The two steps match those of CBorderPane2: user colours from the grid, then the whole working
  // copy over the caller's border.
  GetUserColors(Grid, user_);
  *border_ = Sample->Border;
  return true;
}

// --- Line button ---------------------------------------------------------------------------------------------

void CLineButton::Init(const vcom::CRect& rect, std::uint32_t command, std::uint32_t style, std::uint32_t thickness,
                       std::uint32_t color, bool flag) {
  // PaintView draws the sample from these fields, so the button shows its line directly and needs
  // no icon or text.
  Style = style;
  Thickness = thickness;
  Color = color;
  Flag = flag;
  GCKind = vcont::gckToolButton;
  vcont::CButton::Init(ToView(rect), "", command);
}

void CLineButton::PaintView() {
  UseContext(Held() ? vcont::gckToolButtonPressed : vcont::gckToolButton);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::Frame(0, 0, Rect.w, Rect.h, 1);
  // The inner face is drawn further in while the button is held, 3 instead of 1, which makes it
  // look pressed.
  const std::int32_t inset = Held() ? 3 : 1;
  vgr::Rectangle(inset, inset, Rect.w - 2 * inset, Rect.h - 2 * inset);
  // A button with kNoLine keeps an empty face and is otherwise painted like the rest.
  if (Style == kNoLine) return;
  vgr::SetGCInkColor(Color);
  vgr::SetGCInkStyle(Style);
  // Centres the line by halving the thickness. With height 30 and thickness 3 the top is 15 - 1 =
  // 14, and the loop draws rows 14, 15 and 16. A thickness of 0 draws nothing.
  const std::int32_t top = Rect.h / 2 - static_cast<std::int32_t>(Thickness) / 2;
  for (std::uint32_t i = 0; i < Thickness; ++i)
    vgr::Line(5, top + static_cast<std::int32_t>(i), Rect.w - 8, top + static_cast<std::int32_t>(i));
}

void CBorderBox::Init(const vcom::CRect& rect, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
                      TBorder2* border, TUserColors* userColors, bool multi) {
  InitBox(rect, 370, 230, dv_grid_::_BorderTitle);
  // The arguments pass unchanged to the pane, which works on the caller's border and colours
  // through the pointers.
  MakePane<CBorderPane2>()->Init(PaneRect(), textColor, paper, justify, border, userColors, multi);
  RegisterPane(false);
  AddButtons(Pane(), 280, 7, 42, 80);
}

bool DoBorderBox(view::CNodeView* owner, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
                 TBorder2* border, TUserColors* userColors, bool multi) {
  // True means the box was closed with cmOK; any other result counts as no.
  return RunBox<CBorderBox>(owner, textColor, paper, justify, border, userColors, multi) == vcore::cmOK;
}

}  // namespace sw_dlg
