// The pattern grid: the stock fill patterns in a row of cells, one of
// them selected.
#include <algorithm>

#include "views/vcolor.h"

namespace vcolor {

void CPatternBox::Init(const vcore::TRect& rect) {
  vcore::TRect r = rect;
  // Only a rectangle with both sizes zero takes the default size; one with a single zero is kept
  // as given.
  if (r.w == 0 && r.h == 0) {
    r.w = kWidth;
    r.h = kHeight;
  }
  CView::Init(r);
  sel_ = -1;
}

// Any number outside the row clears the selection. No command is sent from here, so code can set
// the selection without notifying the target; Choose does that for the user's input.
void CPatternBox::SelectPattern(std::int32_t number) {
  sel_ = number >= 0 && number < kCount ? number : -1;
  InvalidateView();
}

void CPatternBox::SetPatternSelect(const vgr::TPattern& pattern) {
  // Patterns are compared by their eight rows, and the first equal cell wins; a pattern that isn't
  // in stock clears the selection.
  for (std::int32_t i = 0; i < kCount; ++i)
    if (std::equal(pattern.Rows, pattern.Rows + 8, vgr::GetStockPattern(static_cast<std::uint32_t>(i)).Rows)) {
      SelectPattern(i);
      return;
    }
  SelectPattern(-1);
}

// Row 0 goes in the lowest byte of low and row 4 in the lowest byte of high: rows 1, 2, 0, 0 give
// low = 0x0201. EventPattern undoes this, so the two must keep the same byte order.
void CPatternBox::PackPattern(const vgr::TPattern& pattern, std::int32_t& low, std::uint32_t& high) {
  std::uint32_t a = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    a |= static_cast<std::uint32_t>(pattern.Rows[i]) << (8 * i);
    b |= static_cast<std::uint32_t>(pattern.Rows[4 + i]) << (8 * i);
  }
  low = static_cast<std::int32_t>(a);
  high = b;
}

vgr::TPattern CPatternBox::EventPattern(const vcore::TEvent& event) {
  vgr::TPattern p;
  const auto a = static_cast<std::uint32_t>(event.Y);
  for (int i = 0; i < 4; ++i) {
    p.Rows[i] = static_cast<std::uint8_t>(a >> (8 * i));
    p.Rows[4 + i] = static_cast<std::uint8_t>(event.Info >> (8 * i));
  }
  return p;
}

// Callers pass a number from 0 to kCount - 1, because sel_ is then used to fetch the pattern. The
// event lives on the stack for the length of the call, and with no target the selection still
// changes.
void CPatternBox::Choose(std::int32_t number) {
  SelectPattern(number);
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = vcont::ncPatternChosen;
  ev.Data = this;
  PackPattern(vgr::GetStockPattern(static_cast<std::uint32_t>(sel_)), ev.Y, ev.Info);
  if (view::CEventHandler* target = Target()) {
    ev.Target = target;
    target->ReceiveEvent(&ev);
  }
}

void CPatternBox::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    if (Options & view::ofSelectable) Select();
    const std::int32_t x = event->X() - kMargin, y = event->Y - kMargin;
    // The sign tests matter: x = -1 would otherwise divide to cell 0 and pass the remainder test.
    // A click in the gap between cells chooses nothing, but is still consumed below.
    if (x >= 0 && y >= 0 && y < kCell && x % kPitch < kCell && x / kPitch < kCount) Choose(x / kPitch);
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) {
    const std::uint32_t vk = vcore::KeyVirtual(event->Code);
    if (vk == vcore::VK_LEFT || vk == vcore::VK_RIGHT) {
      const std::int32_t step = vk == vcore::VK_LEFT ? -1 : 1;
      // With nothing selected either arrow chooses cell 0. At an end the number stays put, yet the
      // command is sent again.
      Choose(sel_ < 0 ? 0 : std::clamp(sel_ + step, 0, kCount - 1));
      StopEvent(event);
      return;
    }
  }
  vcont::CControl::ReceiveEvent(event);
}

void CPatternBox::PaintView() {
  vgr::TGContext* gc = UseContext(view::gckDefault);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  // The pattern settings go into a copy, so the view's own context stays as it was and can be set
  // again for the frame.
  vgr::TGContext cell = *gc;
  cell.PaperMode = vgr::pmPattern;
  cell.PaperColor = 0xFFFFFF;
  cell.PaperFColor = 0x000000;
  for (std::int32_t i = 0; i < kCount; ++i) {
    cell.Pattern = vgr::GetStockPattern(static_cast<std::uint32_t>(i));
    vgr::SetGContext(&cell);
    vgr::Rectangle(kMargin + i * kPitch, kMargin, kCell, kCell);
  }
  vgr::SetGContext(gc);
  // The frame stands two units outside the cell on each side, hence the size of kCell + 4.
  if (sel_ >= 0) vgr::Frame(kMargin + sel_ * kPitch - 2, kMargin - 2, kCell + 4, kCell + 4, 1);
}

}  // namespace vcolor
