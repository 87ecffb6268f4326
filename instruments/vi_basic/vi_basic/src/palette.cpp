// Palette pages whose variants are pictures from the library's resources
// (vi_basic/palette.h): the thumbnail view's element operations over an
// image DataView, and the making of a page.
#include "vi_basic/palette.h"

#include "dv_pict/imageview.h"
#include "qk_err/messages.h"
#include "qk_serv/instrument_manager.h"
#include "rtbase/str.h"
#include "vi_basic/frame.h"
#include "views/vdata.h"

namespace vi_basic {

namespace {

// The DataView's message buffer; the pages drop its text.
constexpr DWORD kPictureMessageHigh = 255;

}  // namespace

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
  if (!text) return;
  if (index < 0 || DWORD(index) >= count_) {
    rtbase::StrAssign(high, text, 0, "");
    return;
  }
  rtbase::StrAssign(high, text, variants_[index].TextHigh, variants_[index].Text);
}

DWORD CPictureThumbnailView::GetElemClassHandle(INT) {
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  return manager ? manager->GetClassHandle(classNameHigh_, className_) : qk_pal::kNoClassHandle;
}

qk_pal::CAbstractPaletteNode* MakePalettePage(qk_pal::CThumbnailContainer* page, INT x, INT y, INT width,
                                                 INT height) {
  page->Init(x, y, width, height);
  page->SetThumbnailSize(kPaletteThumbnailSize, kPaletteThumbnailSize);
  page->ContentUpdated();
  return page;
}

}  // namespace vi_basic
