// Palette pages (vi_basic/palette.h): the thumbnail view's element
// operations over an image DataView for variants that are pictures from the
// library's resources, the painting of a live sample with its children, and
// the making of a page.
#include "vi_basic/palette.h"

#include <cstdint>
#include <vector>

#include "dv_pict/imageview.h"
#include "qk_err/messages.h"
#include "qk_serv/instrument_manager.h"
#include "rtbase/str.h"
#include "vi_basic/frame.h"
#include "qk_vinst/instrument.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vview.h"

namespace vi_basic {

namespace {

// The DataView's message buffer; the pages drop its text.
constexpr DWORD kPictureMessageHigh = 255;

// A variant's caption into the caller's buffer ("" for no variant).
void CopyCaption(const char* caption, DWORD captionHigh, DWORD high, char* text) {
  if (!text) return;
  if (!caption) rtbase::StrAssign(high, text, 0, "");
  else rtbase::StrAssign(high, text, captionHigh, caption);
}

// The instrument manager's handle of a class (none without a manager).
DWORD ClassHandleOf(DWORD nameHigh, const char* name) {
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  return manager ? manager->GetClassHandle(nameHigh, name) : qk_pal::kNoClassHandle;
}

// Paints a view and its children into an image, the view's top-left
// corner at (x, y) of the image, within the clip its owners leave it.
void PaintSampleView(vgr::TImage* image, view::CView* v, INT x, INT y, const vcore::TRect& clip) {
  if (!v->IsVisible()) return;
  const vcore::TRect area = vcore::Intersect(clip, vcore::TRect{x, y, v->Rect.w, v->Rect.h});
  if (vcore::IsEmpty(area)) return;
  vgr::InitDeviceGCRect(image, x, y, area.x, area.y, area.w, area.h);
  const vgr::TContextHold hold = vgr::EnterPaintContext(v->GetPGContext(v->GCKind));
  v->PaintView();
  if (v->IsSelected()) v->PaintViewSelect();
  vgr::DoneDeviceGC();
  vgr::LeavePaintContext(hold);
  auto* node = dynamic_cast<view::CNodeView*>(v);
  if (!node) return;
  std::int32_t cx = 0, cy = 0;
  v->GetClientOffset(cx, cy);
  // Painted back to front: the first child ends on top.
  const std::vector<view::CView*> children = node->Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    view::CView* child = *it;
    if (child && child->Owner == node)
      PaintSampleView(image, child, x + cx + child->Rect.x, y + cy + child->Rect.y, area);
  }
}

}  // namespace

void RenderSample(view::CView* sample) {
  vgr::TImage* image = vgr::GetDC();
  if (!sample || !image) return;
  vgr::ReleaseResources();
  PaintSampleView(image, sample, 0, 0, vcore::TRect{0, 0, sample->Rect.w, sample->Rect.h});
}

CPictureThumbnailView::CPictureThumbnailView(const char* className, DWORD classNameHigh,
                                             const TPictureVariant* variants, DWORD count)
    : className_(className), classNameHigh_(classNameHigh), variants_(variants), count_(count) {}

CPictureThumbnailView::~CPictureThumbnailView() { ReleasePicture(); }

void CPictureThumbnailView::ReleasePicture() {
  if (!picture_) return;
  picture_->Done();
  delete picture_;
  picture_ = nullptr;
}

void CPictureThumbnailView::InitElem(INT index) {
  ReleasePicture();
  picture_ = dv_pict::InitDataView();
  if (!picture_) return;
  vcore::TEvent quiet;
  quiet.Kind = vcore::evCommand;
  quiet.Code = kPictureQuietCommand;
  quiet.Target = picture_;
  picture_->ReceiveEvent(&quiet);
  if (index < 0 || DWORD(index) >= count_) return;
  char message[kPictureMessageHigh + 1] = {};
  if (!picture_->OpenResource(HThisDLLInstance, qk_err::High(kPaletteResourceType), kPaletteResourceType, 0, 0, "",
                              variants_[index].ResourceId, kPictureMessageHigh, message))
    return;
  std::int32_t width = 0, height = 0;
  picture_->GetOriginalSize(width, height);
  picture_->NewRect(vcore::TRect{0, 0, width, height});
}

void CPictureThumbnailView::DoneElem(INT) { ReleasePicture(); }

void CPictureThumbnailView::GetElemSize(INT, INT& width, INT& height, bool& stretch) {
  stretch = false;
  width = 0;
  height = 0;
  if (!picture_ || picture_->DataEmpty()) return;
  std::int32_t w = 0, h = 0;
  picture_->GetOriginalSize(w, h);
  width = w;
  height = h;
}

void CPictureThumbnailView::RenderElem(INT) {
  if (picture_ && !picture_->DataEmpty()) picture_->PaintView();
}

DWORD CPictureThumbnailView::GetElemCount() { return count_; }

void CPictureThumbnailView::GetElemText(INT index, DWORD high, char* text) {
  const bool variant = index >= 0 && DWORD(index) < count_;
  CopyCaption(variant ? variants_[index].Text : nullptr, variant ? variants_[index].TextHigh : 0, high, text);
}

DWORD CPictureThumbnailView::GetElemClassHandle(INT) { return ClassHandleOf(classNameHigh_, className_); }

// --- Live samples -------------------------------------------------------------------------

CSampleThumbnailView::CSampleThumbnailView(const char* className, DWORD classNameHigh,
                                           const qk_err::TRecordRef* captions, DWORD count)
    : className_(className), classNameHigh_(classNameHigh), captions_(captions), count_(count) {}

CSampleThumbnailView::~CSampleThumbnailView() { ReleaseSample(); }

void CSampleThumbnailView::ReleaseSample() {
  if (!sample_) return;
  qk_vinst::DestroyInstrument(sample_);
  sample_ = nullptr;
}

void CSampleThumbnailView::InitElem(INT index) {
  ReleaseSample();
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  const DWORD handle = GetElemClassHandle(index);
  if (!manager || !IsVariant(index) || handle == qk_pal::kNoClassHandle) return;
  DWORD flags = 0;
  sample_ = manager->MakeInstrument(handle, nullptr, flags);
  if (!sample_) return;
  sample_->Rect.x = 0;
  sample_->Rect.y = 0;
  if (!ConfigureSample(DWORD(index), sample_, true)) ReleaseSample();
}

void CSampleThumbnailView::DoneElem(INT) { ReleaseSample(); }

void CSampleThumbnailView::GetElemSize(INT, INT& width, INT& height, bool& stretch) {
  stretch = false;
  width = sample_ ? sample_->Rect.w : 0;
  height = sample_ ? sample_->Rect.h : 0;
}

void CSampleThumbnailView::RenderElem(INT) { RenderSample(sample_); }

DWORD CSampleThumbnailView::GetElemCount() { return count_; }

void CSampleThumbnailView::GetElemText(INT index, DWORD high, char* text) {
  const bool variant = IsVariant(index);
  CopyCaption(variant ? captions_[index].Text : nullptr, variant ? captions_[index].High : 0, high, text);
}

DWORD CSampleThumbnailView::GetElemClassHandle(INT) { return ClassHandleOf(classNameHigh_, className_); }

void CSampleThumbnailView::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  if (IsVariant(index) && instrument) (void)ConfigureSample(DWORD(index), instrument, false);
}

qk_pal::CAbstractPaletteNode* MakePalettePage(qk_pal::CThumbnailContainer* page, INT x, INT y, INT width,
                                                 INT height) {
  page->Init(x, y, width, height);
  page->SetThumbnailSize(kPaletteThumbnailSize, kPaletteThumbnailSize);
  page->ContentUpdated();
  return page;
}

}  // namespace vi_basic
