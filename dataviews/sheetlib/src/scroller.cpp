// The scroller that hosts a sheet view, and the library's run-once
// initialiser.
#include "dbgcon/dbgcon.h"
#include "sheetlib/sheetview.h"
#include "sheetlib/texts.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "views/vstock.h"

namespace sheetlib {

namespace {

constexpr std::uint32_t kScrollerContext = 35;
// The context that fills the corner square between the two bars.
constexpr std::uint32_t kCornerContext = 4;
// A bar whose state carries this bit leaves the corner to the other.
constexpr std::uint32_t kBarNoCorner = view::sfDisabled;
constexpr std::uint8_t kFirstButton = 0x1;

}  // namespace

CSheetScroller::CSheetScroller() { MakeOwnContext(kScrollerContext); }

CSheetScroller::~CSheetScroller() {
  if (Sheet && Sheet->Scroller == this) Sheet->Scroller = nullptr;
}

void CSheetScroller::Init(const vcore::TRect& rect, CSheetView* sheet) {
  Sheet = sheet;
  sheet->Rect.x = 0;
  sheet->Rect.y = 0;
  view::CScroller::Init(rect, sheet->Rect.w, sheet->Rect.h, kScrollStep, kScrollStep);
  SetContent(sheet);
  TrackMode = true;
  sheet->Scroller = this;
  sheet->SetBorderColor(sheet->BorderColor);
}

void CSheetScroller::Done() {
  if (Sheet && Sheet->Scroller == this) Sheet->Scroller = nullptr;
  Sheet = nullptr;
  view::CScroller::Done();
}

void CSheetScroller::Update() {
  if (!Sheet) return;
  const std::int32_t step = Sheet->SelTableElem ? Sheet->SelTableElem->RowDepth + 1 : kScrollStep;
  SetSteps(kScrollStep, step);
  SetExtent(Sheet->Rect.w, Sheet->Rect.h);
  NewRect(Rect);
  InvalidateView();
}

void CSheetScroller::NewRect(const vcore::TRect& rect) { view::CScroller::NewRect(rect); }

void CSheetScroller::ReceiveEvent(vcore::TEvent* event) {
  if (!event) return;
  const vcore::TEvent seen = *event;
  view::CScroller::ReceiveEvent(event);
  // Outside the part of the sheet that shows: the bars' corner, or beside
  // a sheet smaller than the scroller.
  if (seen.Kind == vcore::evMouseDown && (seen.Button() & kFirstButton) && Sheet && Sheet->CellEditor &&
      !vcore::Contains(vcore::Intersect(Sheet->Rect, ViewRect()), seen.X(), seen.Y)) {
    Send(Sheet, vcore::evCommand, cmCloseEditor);
    return;
  }
  if (event->Kind == kScrollToKind && event->Code == cmScrollTo) {
    ScrollTo(static_cast<std::int32_t>(event->Info), event->Y);
    StopEvent(event);
  }
}

void CSheetScroller::PaintView() {
  view::CScroller::PaintView();
  if (HBar && VBar && (HBar->State & kBarNoCorner) && (VBar->State & kBarNoCorner)) return;
  const vcore::TRect v = ViewRect();
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::SetGContext(vcore::GCArray(kCornerContext));
  vgr::Rectangle(v.w, v.h, vcore::ScrollBarSize, vcore::ScrollBarSize);
  vgr::SetGContext(saved);
}

namespace {
int initCount = 0;
}

void Init_() {
  if (initCount++ > 0) return;
  sheetlib_::Init_();
  view::Init_();
  vcont::Init_();
  vdlg::Init_();
  vstock::Init_();
  dbgcon::Init_();
}

}  // namespace sheetlib
