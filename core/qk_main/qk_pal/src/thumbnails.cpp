// The thumbnail view's element operations with their base answers, its
// element count and selection, and the palette page that frames it.
#include <atomic>

#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_vinst/instrument.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace qk_pal {

// --- CThumbnailView ------------------------------------------------------------------------

void CThumbnailView::InitElem(INT) {}
void CThumbnailView::DoneElem(INT) {}

void CThumbnailView::GetElemSize(INT, INT& width, INT& height, bool& stretch) {
  width = 0;
  height = 0;
  stretch = true;
}

void CThumbnailView::RenderElem(INT) {}
DWORD CThumbnailView::GetElemCount() { return 0; }

void CThumbnailView::GetElemText(INT, DWORD, char* text) {
  if (text) text[0] = '\0';
}

DWORD CThumbnailView::GetElemClassHandle(INT) { return kNoClassHandle; }
void CThumbnailView::DropCompleted(INT, qk_vinst::CInstrument*) {}

void CThumbnailView::ContentUpdated() {
  elemCount_ = GetElemCount();
  if (selected_ != kNoSelection && DWORD(selected_) >= elemCount_) selected_ = kNoSelection;
  InvalidateView();
}

void CThumbnailView::GetThumbnailSize(INT& width, INT& height) {
  width = thumbWidth_;
  height = thumbHeight_;
}

void CThumbnailView::SetThumbnailSize(INT width, INT height) {
  thumbWidth_ = width;
  thumbHeight_ = height;
  InvalidateView();
}

INT CThumbnailView::GetSelIndex() { return selected_; }

void CThumbnailView::SetSelIndex(INT index) {
  selected_ = index >= 0 && DWORD(index) < elemCount_ ? index : kNoSelection;
  InvalidateView();
}

// --- CThumbnailContainer --------------------------------------------------------------------

void CThumbnailContainer::Init(INT x, INT y, INT width, INT height) {
  view::CView::Init(vcore::TRect{x, y, width, height});
  CThumbnailView* made = nullptr;
  CreateThumbnailView(made, vcore::TRect{0, 0, width, height});
  if (!made) return;
  view_ = made;
  view_->Container = this;
  Register(view_);
}

void CThumbnailContainer::Done() {
  if (view_) {
    CThumbnailView* v = view_;
    view_ = nullptr;
    v->Done();
    delete v;
  }
  CAbstractPaletteNode::Done();
}

void CThumbnailContainer::CreateThumbnailView(CThumbnailView*& view, const vcore::TRect& rect) {
  view = new CThumbnailView;
  view->Init(rect);
}

void CThumbnailContainer::ContentUpdated() {
  if (view_) view_->ContentUpdated();
}

void CThumbnailContainer::GetThumbnailSize(INT& width, INT& height) {
  width = height = 0;
  if (view_) view_->GetThumbnailSize(width, height);
}

void CThumbnailContainer::SetThumbnailSize(INT width, INT height) {
  if (view_) view_->SetThumbnailSize(width, height);
}

INT CThumbnailContainer::GetSelIndex() { return view_ ? view_->GetSelIndex() : kNoSelection; }

void CThumbnailContainer::SetSelIndex(INT index) {
  if (view_) view_->SetSelIndex(index);
}

bool CThumbnailContainer::FillInstrumentWithSelectedData(DWORD, char*, qk_vinst::CInstrument* instrument) {
  if (view_) view_->DropCompleted(view_->GetSelIndex(), instrument);
  return true;
}

namespace {
std::atomic<int> gPaletteInitCalls{0};
}

void Init_() {
  if (gPaletteInitCalls.fetch_add(1) != 0) return;
  vcore::Init_();
  vgr::Init_();
  view::Init_();
}

}  // namespace qk_pal
