// The painting and input of the sheet's small friend views: the title view
// with the lines its data source gives, the status bar with "Modifikováno"
// and the document's path, the corner views (the top-left one opens the
// sheet's context menu), and the table tree pane's title bar and split bar
// with the split bar's drag.
#include <algorithm>
#include <cstring>

#include "dv_leaf/friends.h"
#include "dv_leaf/sheet.h"
#include "qk/cp1250.h"
#include "views/vscreen.h"

using namespace qk::literals;

namespace dv_leaf {

const char* const _Modified = "Modifikováno"_cz;

namespace {

// Highest indexes of a title line and of the shown path.
constexpr DWORD kTitleLineHigh = 255;
constexpr DWORD kPathHigh = 259;
// The tree title's icon and its gap to the text.
constexpr std::int32_t kTitleIconX = 8;
constexpr std::uint32_t kTreeTitleJustify = vgr::tjLeft | vgr::tjTop;
// Status texts: vertically centred.
constexpr std::uint32_t kStatusJustify = vgr::tjLeft | vgr::tjBaseline;
// The split bar's outline while it is dragged: the stock dots, white on black.
constexpr vgr::TColor kOutlineInk = 0xFFFFFF;
constexpr vgr::TColor kOutlineBack = 0x000000;
// The tree's commands (its selection moved, confirmed, a context click),
// and the Tab key that the tree leaves to its owner.
constexpr std::uint32_t kTreeToSheet[][2] = {{vcont::tcSelectionMoved, 1070},
                                             {vcont::tcSelectionConfirmed, 1071},
                                             {vcont::tcContextClick, 1073}};
constexpr std::uint32_t kTabKey = vcore::MakeKeyCode(vcore::VK_TAB, '\t');

// Makes the view's owner the selected view when it is not.
void SelectOwner(view::CView* v) {
  if (v->Owner != nullptr && !v->Owner->IsSelected()) v->Owner->Select();
}

}  // namespace

// --- Title view ---------------------------------------------------------------------------------------------

void CSheetTitleView::PaintView() {
  vgr::TGContext* own = GetPGContext(GCKind);
  const std::int32_t frame = vcore::HeightOfMenu;
  vgr::ShadedFrameFill(0, 0, Rect.w, Rect.h, frame);
  if (Sheet == nullptr) return;
  // The lines start one frame from the top so that one line fits the
  // view's height (a line and two frames), not cut off at its bottom.
  std::int32_t y = frame;
  for (DWORD line = 1;; ++line) {
    char text[kTitleLineHigh + 1] = {};
    DWORD justify = 0, colour = kDefaultColour;
    vgr::HFONT font = nullptr;
    if (!Sheet->DS_GetTitleInfo(line, Sheet->currentHandle, kTitleLineHigh, text, justify, font, colour)) break;
    text[kTitleLineHigh] = '\0';
    vgr::TGContext look = *own;
    look.TextJustify = justify != 0 ? justify : own->TextJustify;
    look.Font = font != nullptr ? font : own->Font;
    look.TextColor = colour != kDefaultColour ? colour : own->TextColor;
    vgr::SetGContext(&look);
    vgr::OutTextXYWD(2 * frame, y, Rect.w - 4 * frame, Rect.h - frame - y, kTitleLineHigh, text);
    y += vgr::GetTextD(look.Font);
    if (line == 0xFFFFFFFF || y > Rect.h) break;
  }
  vgr::SetGContext(own);
}

// --- Status bar ---------------------------------------------------------------------------------------------

void CSheetStatusBar::PaintView() {
  vgr::TGContext* own = GetPGContext(GCKind);
  const std::int32_t frame = vcore::HeightOfFrame;
  const std::int32_t left = vgr::GetTextW(own->Font, 0xFFFFFFFF, _Modified) + 8 * frame;
  vgr::ShadedFrameFill(0, 0, left, Rect.h, frame);
  vgr::ShadedFrameFill(left, 0, Rect.w - left, Rect.h, frame);
  if (Sheet == nullptr) return;
  vgr::TGContext look = *own;
  look.TextJustify = kStatusJustify;
  vgr::SetGContext(&look);
  const std::int32_t mid = Rect.h / 2;
  if (!Sheet->DataSaved()) vgr::OutTextXY(2 * frame, mid, 0xFFFFFFFF, _Modified);
  vgr::OutTextXY(left + 2 * frame, mid, kPathHigh, Sheet->FileName);
  vgr::SetGContext(own);
}

void CSheetStatusBar::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & vcore::evMouseDown) != 0) SelectOwner(this);
  view::CView::ReceiveEvent(event);
}

// --- Corners ------------------------------------------------------------------------------------------------

void CSheetCornerView::PaintView() { vgr::ShadedFrameFill(0, 0, Rect.w, Rect.h, vcore::HeightOfFrame); }

void CSheetCornerView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  SelectOwner(this);
  if (Receiver != nullptr && (event->Kind & vcore::evMouse) != 0 && (event->Button() & vcore::mbRight) != 0) {
    StopEvent(event);
    view::CEventHandler::Send(Receiver, vcore::evBroadcast, Command);
    return;
  }
  view::CView::ReceiveEvent(event);
}

// --- Table tree pane: title bar and split bar ---------------------------------------------------------------

void CTableTreePane::PaintView() {
  vgr::TGContext* own = GetPGContext(GCKind);
  const std::int32_t frame = vcore::HeightOfMenu;
  if (TitleHeight > 0) {
    vgr::ShadedFrameFill(0, 0, Rect.w - SplitBarWidth, TitleHeight, frame);
    std::int32_t x = kTitleIconX;
    if (Sheet != nullptr && Sheet->treeTitleIcon != nullptr) {
      std::int32_t iw = 0, ih = 0;
      vgr::GetIconSize(Sheet->treeTitleIcon, iw, ih);
      vgr::PutIcon(x, (TitleHeight - ih) / 2, Sheet->treeTitleIcon);
      x += iw + kTitleIconX;
    }
    if (Sheet != nullptr) {
      vgr::TGContext look = *own;
      look.TextJustify = kTreeTitleJustify;
      vgr::SetGContext(&look);
      const std::int32_t th = vgr::GetTextD(look.Font);
      vgr::OutTextXYWD(x, (TitleHeight - th) / 2, Rect.w - SplitBarWidth - x, th, kTreeTitleHigh, Sheet->treeTitle);
      vgr::SetGContext(own);
    }
  }
  vgr::ShadedFrameFill(SplitBarRect.x, SplitBarRect.y, SplitBarRect.w, SplitBarRect.h, vcore::ZoomFrameWidth);
}

void CTableTreePane::XorOutline(std::int32_t x) {
  view::CView* parent = Owner;
  if (parent == nullptr || !parent->InitGC()) return;
  vgr::TGContext look = *vgr::GetPGraphicsContext();
  look.PaperMode = vgr::pmPattern;
  look.Pattern = vgr::GetStockPattern(vgr::spDotted);
  look.PaperColor = kOutlineInk;
  look.PaperFColor = kOutlineBack;
  look.WriteMode = vgr::wmXor;
  vgr::SetGContext(&look);
  const std::int32_t f = vcore::ZoomFrameWidth;
  vgr::Rectangle(Rect.x + x + f, Rect.y + f, std::max(0, SplitBarWidth - 2 * f), std::max(0, Rect.h - 2 * f));
  parent->DoneGC();
}

void CTableTreePane::EndDrag() {
  if (!dragging_) return;
  XorOutline(outlineX_);
  EndCaptureMouse();
  dragging_ = false;
}

void CTableTreePane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  const std::uint32_t kind = event->Kind;
  if (kind == vcore::evCommand && Tree != nullptr && event->Data == Tree) {
    // The tree's item commands go to the sheet with the selected item's id.
    for (const auto& [tree, sheet] : kTreeToSheet) {
      if (event->Code != tree) continue;
      const DWORD id = SelectedItemId();
      if (id == kNoHandle || Sheet == nullptr) break;
      StopEvent(event);
      vcore::TEvent command;
      command.Kind = vcore::evCommand;
      command.Code = sheet;
      command.Y = std::int32_t(id);
      command.Data = this;
      Sheet->ReceiveEvent(&command);
      return;
    }
  }
  if (kind == vcore::evKeyDown && event->Code == kTabKey) {
    // Tab in the tree makes the sheet the selected view.
    if (Sheet != nullptr) {
      Sheet->Select();
      StopEvent(event);
      return;
    }
  }
  if ((kind & vcore::evMouse) != 0) {
    const std::int32_t x = event->X();
    const bool onBar = vcore::Contains(SplitBarRect, x, event->Y);
    // The bar moves within the pane's owner (within the pane without one),
    // so that the pane can grow as well as shrink.
    const std::int32_t room = Owner != nullptr ? Owner->Rect.w - Rect.x : Rect.w;
    const std::int32_t maxX = std::max(0, room - SplitBarWidth);
    if (dragging_ && (kind & vcore::evMouseMove) != 0) {
      // The outline follows the pointer within the pane; moves that more
      // waiting events would overtake are skipped.
      if (!vcore::EventPresent()) {
        const std::int32_t held = std::clamp(x - grabDx_, 0, maxX);
        if (held != outlineX_) {
          XorOutline(outlineX_);
          outlineX_ = held;
          XorOutline(outlineX_);
        }
      }
      StopEvent(event);
      return;
    }
    if (dragging_ && (kind & vcore::evMouseUp) != 0 && (event->Button() & vcore::mbLeft) != 0) {
      EndDrag();
      StopEvent(event);
      // The release's place counts, whatever moves were skipped.
      outlineX_ = std::clamp(x - grabDx_, 0, maxX);
      // The bar lands at the outline: the pane's width follows, and the
      // sheet lays its friends out again.
      const std::int32_t barX = outlineX_;
      if (barX + SplitBarWidth != Rect.w) {
        NewRect({Rect.x, Rect.y, barX + SplitBarWidth, Rect.h});
        if (Sheet != nullptr) {
          vcore::TEvent command;
          command.Kind = vcore::evCommand;
          command.Code = cmRebuildFriends;
          command.Data = this;
          Sheet->ReceiveEvent(&command);
        }
      }
      return;
    }
    if ((kind & vcore::evMouseMove) != 0 && onBar) {
      vgr::SetStockMouse(vgr::smColumnWidth);
      StopEvent(event);
      return;
    }
    if ((kind & vcore::evMouseDown) != 0 && onBar && (event->Button() & vcore::mbLeft) != 0) {
      dragging_ = true;
      outlineX_ = SplitBarRect.x;
      grabDx_ = x - SplitBarRect.x;
      BeginCaptureMouse();
      XorOutline(outlineX_);
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

}  // namespace dv_leaf
