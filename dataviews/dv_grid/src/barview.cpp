// The progress bar of the table view (dv_grid/barview.h).
#include "dv_grid/barview.h"

#include "views/vgr.h"

namespace sw_dlg2 {

namespace {

constexpr vgr::TColor kBarPaper = 0xFFFFFF;

// The bar's length in pixels at a position.
std::int32_t Length(std::uint32_t position, std::uint32_t maximum, std::int32_t width) {
  if (position == 0 || maximum == 0) return 0;
  return std::int32_t(double(position) / double(maximum) * double(width));
}

}  // namespace

void CBarView::Init(const vcore::TRect& rect, std::uint32_t maximum) {
  view::CView::Init(rect);
  Maximum = maximum;
  Position = 0;
}

void CBarView::SetBarPos(std::uint32_t position) {
  if (Maximum == 0) return;
  const std::int32_t before = Length(Position, Maximum, Rect.w);
  const std::int32_t after = Length(position, Maximum, Rect.w);
  const vcore::TRect strip = after > before ? vcore::TRect{before + 1, 0, after - before, Rect.h}
                                            : vcore::TRect{after, 0, before - after, Rect.h};
  Position = position;
  if (!InitGCRect(strip)) return;
  painting_ = true;
  PaintView();
  painting_ = false;
  DoneGC();
}

void CBarView::IncBarPos(std::uint32_t step) { SetBarPos(Position + step); }

void CBarView::PaintView() {
  if (!painting_) return;
  vgr::SetGCWriteMode(vgr::wmXor);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(kBarPaper);
  // The context clips the rectangle to the strip that changes.
  if (Position != 0) vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

CBarView* DoBarView(view::CNodeView* owner, const vcore::TRect& rect, std::uint32_t maximum) {
  auto* bar = new CBarView;
  bar->Init(rect, maximum);
  if (owner != nullptr) owner->RegisterFirst(bar);
  bar->Show();
  bar->Paint();
  return bar;
}

}  // namespace sw_dlg2
