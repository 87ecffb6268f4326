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

}  // namespace dv_leaf
