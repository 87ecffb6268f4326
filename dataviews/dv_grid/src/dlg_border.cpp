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
constexpr std::int32_t kSelW = 45, kSelH = 13, kSelDx = 3, kSelDy = 4;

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

struct TSideButton {
  std::uint32_t command;
  std::int32_t x, y;
  vgr::TIcon* icon;
  vgr::TIcon* grey;
  std::uint32_t sides;  // bit n for side n
  bool inner;           // pressed only for a block of cells
};
constexpr std::uint32_t Bit(std::uint32_t side) { return 1u << side; }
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
const TSideButton* SideButton(std::uint32_t command) {
  for (const TSideButton& b : kSideButtons)
    if (b.command == command) return &b;
  return nullptr;
}

}  // namespace

// --- Line picker ---------------------------------------------------------------------------------------

CLineStyles::CLineStyles() { Options |= view::ofFirstClick; }

void CLineStyles::Init(const vcom::CRect& rect) {
  view::CView::Init(vcore::TRect{rect.x, rect.y, 100 + 2 * kFrame, 80 + 2 * kFrame});
}

bool CLineStyles::IsDouble() const { return kLines[GetLine()].dbl; }
std::int32_t CLineStyles::GetThick() const { return kLines[GetLine()].thick; }
std::uint32_t CLineStyles::GetLStyle() const { return kLines[GetLine()].style; }

void CLineStyles::SetLine(std::int32_t column, std::int32_t row) {
  column = std::clamp(column, 0, kColumns - 1);
  row = std::clamp(row, 0, kRows - 1);
  if (column == column_ && row == row_) return;
  column_ = column;
  row_ = row;
  InvalidateView();
}

void CLineStyles::PaintFrame(std::uint32_t color) {
  vgr::SetGCInkColor(color);
  vgr::SetGCInkStyle(vgr::isSolid);
  const std::int32_t x = kFrame + kCellW * column_ + kSelDx, y = kFrame + kCellH * row_ + kSelDy;
  vgr::Line(x, y, x + kSelW - 1, y);
  vgr::Line(x, y + kSelH - 1, x + kSelW - 1, y + kSelH - 1);
  vgr::Line(x, y, x, y + kSelH - 1);
  vgr::Line(x + kSelW - 1, y, x + kSelW - 1, y + kSelH - 1);
}

void CLineStyles::PaintView() {
  const std::int32_t m = kFrame;
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(kWhite);
  vgr::Rectangle(m, m, Rect.w - 2 * m, Rect.h - 2 * m);
  vgr::SetGCInkColor(color_);
  auto line = [&](std::int32_t x1, std::int32_t x2, std::int32_t y, std::uint32_t style) {
    vgr::SetGCInkStyle(style);
    vgr::Line(m + x1, m + y, m + x2, m + y);
  };
  line(5, 45, 30, vgr::isDot);
  line(5, 45, 50, vgr::isDash);
  line(5, 45, 70, vgr::isDashDot);
  for (std::int32_t y : {10, 30, 31, 49, 50, 51, 69, 71}) line(55, 95, y, vgr::isSolid);
  PaintFrame(0);
  vgr::SetGCInkStyle(vgr::isSolid);
  PaintViewSelect();
}

void CLineStyles::PaintViewSelect() {
  vgr::SetGCInkColor(0);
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
    const std::int32_t x = event->X() - kFrame, y = event->Y - kFrame;
    if (x >= 0 && y >= 0 && x / kCellW < kColumns && y / kCellH < kRows) SetLine(x / kCellW, y / kCellH);
    StopEvent(event);
    return;
  }
  if (event && IsSelected() && (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat)) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    const std::int32_t dc = vk == vcore::VK_LEFT ? -1 : vk == vcore::VK_RIGHT ? 1 : 0;
    const std::int32_t dr = vk == vcore::VK_UP ? -1 : vk == vcore::VK_DOWN ? 1 : 0;
    if (dc != 0 || dr != 0) {
      SetLine(column_ + dc, row_ + dr);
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
  border_ = border;
  user_ = userColors;
  auto* frame = MakeFrame(Make<vcont::CButtonGroup>(), 10, 5, 110, 60, "");
  Sample = Make<CSampleColor>();
  Sample->Init(InsideFrame(10, 5, 110, 60));
  Sample->ShowBorder = 1;
  Sample->ShowText = 0;
  Sample->TextColor = textColor;
  Sample->Paper = paper;
  Sample->Border = *border;
  Sample->Placement = justify;
  Register(Sample);
  Register(frame);
  for (std::size_t i = 0; i < std::size(kSideButtons); ++i) {
    const TSideButton& b = kSideButtons[i];
    Sides[i] = Make<vcont::CIconButton>();
    Sides[i]->Init(Scaled(b.x, b.y, 30, 30), *b.icon, *b.grey, "", b.command);
    Sides[i]->Receiver = this;
    if (b.inner && !multi) Sides[i]->SetDisable(true);
    Register(Sides[i]);
  }
  Grid = Make<vcolor::CColorBoxWin>();
  Grid->Init(vcore::TRect{}, userColors ? 0 : 1);
  PlaceNatural(Grid, 10, 190);
  Grid->Receiver = this;
  PutUserColors(Grid, userColors);
  Register(Grid);
  Picker = Make<CLineStyles>();
  const vcore::TRect at = Scaled(140, 70, 0, 1);
  vcom::CRect pickerAt;
  pickerAt.Init(at.x, at.y, 0, 0);
  Picker->Init(pickerAt);
  Register(Picker);
}

void CBorderPane2::ReceiveEvent(vcore::TEvent* event) {
  if (IsCommand(event)) {
    if (event->Code == vcont::ncColorChosen && event->Data == Grid) {
      const std::uint32_t c = Grid->GetSelColor();
      if (c != vcolor::CColorBoxWin::kNoColor) Picker->SetColor(c);
      Picker->InvalidateView();
    } else if (const TSideButton* b = SideButton(event->Code)) {
      StopEvent(event);
      for (std::uint32_t side = 0; side < bsSides; ++side) {
        if (!(b->sides & Bit(side))) continue;
        gr_dta::TItemBorder& s = Sample->Border.side[side];
        const bool none = b->command == cmBorderNone;
        s.flags = static_cast<std::uint8_t>(s.flags & ~(bfDouble | bfWriteCleared));
        if (!none && Picker->IsDouble()) s.flags |= bfDouble;
        s.width = static_cast<std::int8_t>(none ? 0 : Picker->GetThick());
        s.style = none ? 0 : Picker->GetLStyle();
        s.color = none ? 0 : Picker->GetColor();
      }
      Sample->InvalidateView();
      return;
    }
  }
  COptionPane::ReceiveEvent(event);
}

void CBorderPane2::ReInit() { PutUserColors(Grid, user_); }

bool CBorderPane2::SaveChanges() {
  GetUserColors(Grid, user_);
  *border_ = Sample->Border;
  return true;
}

void CBorderBox::Init(const vcom::CRect& rect, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
                      TBorder2* border, TUserColors* userColors, bool multi) {
  InitBox(rect, 370, 230, dv_grid_::_BorderTitle);
  MakePane<CBorderPane2>()->Init(PaneRect(), textColor, paper, justify, border, userColors, multi);
  RegisterPane(false);
  AddButtons(Pane(), 280, 7, 42, 80);
}

bool DoBorderBox(view::CNodeView* owner, std::uint32_t textColor, vgr::TPaper paper, std::uint32_t justify,
                 TBorder2* border, TUserColors* userColors, bool multi) {
  return RunBox<CBorderBox>(owner, textColor, paper, justify, border, userColors, multi) == vcore::cmOK;
}

}  // namespace sw_dlg
