// Painting and changes of look of the text instruments (vi_indic/paint.h).
#include "vi_indic/paint.h"

#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument.h"
#include "vi_indic/lines.h"
#include "views/vview.h"

namespace vi_indic {

CPaintContext::CPaintContext() : shared_(vgr::GetPGraphicsContext()) {
  if (shared_ != nullptr) own_ = *shared_;
  own_.Flags = 0;
  vgr::SetGContext(&own_);
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(kPaperPattern));
  vgr::SetGCSolidPaper(true);
}

CPaintContext::~CPaintContext() { vgr::SetGContext(shared_); }

view::CView* ShownView(qk_vinst::CInstrument& instrument) {
  view::CView* v = qk_tool::GetViewFromInstr(&instrument);
  return v != nullptr ? v : &instrument;
}

void OffXor(view::CView* view) {
  if (view->Owner != nullptr) view->Owner->OffXorRect(view->Rect);
}

void TakeOff(view::CView* view) {
  OffXor(view);
  view->Hide();
  view->SetDisable(true);
}

void PutBack(view::CView* view) {
  OffXor(view);
  view->SetDisable(false);
  view->Show();
}

void RepaintInPlace(qk_vinst::CInstrument& instrument, bool transparent, bool withSelect) {
  OffXor(&instrument);
  if (transparent && !instrument.TransparencyDisabled()) {
    instrument.Hide();
    instrument.Show();
    return;
  }
  if (!instrument.InitGC()) return;
  instrument.PaintView();
  if (withSelect && instrument.IsSelected()) instrument.PaintViewSelect();
  instrument.DoneGC();
}

void Resize(qk_vinst::CInstrument& instrument, bool moved, qk::INT x, qk::INT y, qk::INT width, qk::INT height) {
  view::CView* shown = ShownView(instrument);
  const bool visible = shown->IsVisible();
  if (visible) TakeOff(shown);
  if (shown == &instrument) {
    instrument.NewRect({moved ? x : instrument.Rect.x, moved ? y : instrument.Rect.y, width, height});
  } else {
    // The window keeps its frame around the instrument's new size.
    const qk::INT dw = width - instrument.Rect.w, dh = height - instrument.Rect.h;
    instrument.NewRect({instrument.Rect.x, instrument.Rect.y, width, height});
    shown->NewRect({moved ? x : shown->Rect.x, moved ? y : shown->Rect.y, shown->Rect.w + dw, shown->Rect.h + dh});
  }
  if (visible) PutBack(shown);
}

}  // namespace vi_indic
