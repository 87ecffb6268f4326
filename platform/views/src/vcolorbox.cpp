// The colour box control: a colour in a sunken frame that opens the colour
// choice when pressed.
#include "views/vcolor.h"

namespace vcolor {

namespace {
constexpr std::int32_t kColorBoxFrame = 2;
}  // namespace

void CColorBox::Init(const vcore::TRect& rect, vgr::TColor color) {
  CView::Init(rect);
  color_ = color;
}

void CColorBox::SetColor(vgr::TColor color) {
  color_ = color;
  InvalidateView();
}

void CColorBox::PaintView() {
  vgr::TGContext* gc = UseContext(view::gckDefault);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, -kColorBoxFrame, vgr::bfFill);
  vgr::TGContext swatch = *gc;
  swatch.PaperColor = color_;
  swatch.PaperMode = vgr::pmSolid;
  vgr::SetGContext(&swatch);
  vgr::Rectangle(kColorBoxFrame + 1, kColorBoxFrame + 1, Rect.w - 2 * kColorBoxFrame - 2,
                 Rect.h - 2 * kColorBoxFrame - 2);
  vgr::SetGContext(gc);
}

void CColorBox::Pressed() {
  std::int32_t x = 0, y = Rect.h;
  ConvertToAbs(x, y);
  vgr::TColor c = color_;
  if (DoColorBoxPopUp(x, y, c) != vcore::cmOK) return;
  SetColor(c);
  Notify(vcont::ncColorChosen);
}

}  // namespace vcolor
