// The palette pages of the 3D instruments (vi_3dcommon/palette.h).
#include "vi_3dcommon/palette.h"

#include <cstring>

#include "dv_pict/imageview.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "rtbase/str.h"
#include "views/vdata.h"

namespace vi_3dcommon {

namespace {

// The picture DataView's message buffer; the pages drop its text.
constexpr qk::DWORD kPictureMessageHigh = 255;
// Bit 0 of the DataView's options: it shows the picture for a page.
constexpr std::uint32_t kThumbnailOption = 1;

// The highest index of a text, its length less one: "abc" gives 2. The text must not be empty, or
// the subtraction wraps.
qk::DWORD High(const char* text) {
  return qk::DWORD(std::strlen(text) - 1);
}

} // namespace

CPaletteView::~CPaletteView() {
  ReleasePicture();
}

// Clearing the pointer lets InitElem, DoneElem and the destructor all call this in any order
// without a second delete.
void CPaletteView::ReleasePicture() {
  if (picture_ == nullptr) return;
  picture_->Done();
  delete picture_;
  picture_ = nullptr;
}

void CPaletteView::InitElem(qk::INT index) {
  ReleasePicture();
  picture_ = dv_pict::InitDataView();
  if (picture_ == nullptr) return;
  vcore::TEvent quiet;
  quiet.Kind = vcore::evCommand;
  quiet.Code = dv_pict::cmBusyCursorOff;
  quiet.Target = picture_;
  picture_->ReceiveEvent(&quiet);
  picture_->DVOptions |= kThumbnailOption;
  // From here on a failure keeps the DataView but loads no picture into it; RenderElem then paints
  // nothing because DataEmpty is asked first.
  if (index < 0 || qk::DWORD(index) >= table_.Count) return;
  char message[kPictureMessageHigh + 1] = {};
  if (!picture_->OpenResource(*table_.Module, High(table_.ResourceType), table_.ResourceType, 0, 0,
                              "", table_.PictureIds[index], kPictureMessageHigh, message))
    return;
  // The table's size is the starting value that GetOriginalSize may replace with the picture's
  // own.
  std::int32_t width = table_.ThumbnailWidth, height = table_.ThumbnailHeight;
  picture_->GetOriginalSize(width, height);
  picture_->NewRect(vcore::TRect{0, 0, width, height});
}

void CPaletteView::DoneElem(qk::INT) {
  ReleasePicture();
}

// The index is not used: the size is that of the picture InitElem loaded last, so the call belongs
// between InitElem and DoneElem. Without a DataView the caller's width and height stay.
void CPaletteView::GetElemSize(qk::INT, qk::INT& width, qk::INT& height, bool& stretch) {
  stretch = false;
  if (picture_ == nullptr) return;
  std::int32_t w = width, h = height;
  picture_->GetOriginalSize(w, h);
  width = w;
  height = h;
}

void CPaletteView::RenderElem(qk::INT) {
  if (picture_ != nullptr && !picture_->DataEmpty()) picture_->PaintView();
}

void CPaletteView::GetElemText(qk::INT, qk::DWORD high, char* text) {
  if (text != nullptr) rtbase::StrAssign(high, text, 0, "");
}

// The index plays no part, since a page shows variants of one class.
qk::DWORD CPaletteView::GetElemClassHandle(qk::INT) {
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  if (manager == nullptr) return qk_pal::kNoClassHandle;
  return manager->GetClassHandle(High(table_.ClassName), table_.ClassName);
}

// The index is checked against Count before SetVariant sees it, so the table's function gets
// values from 0 to Count - 1.
void CPaletteView::DropCompleted(qk::INT index, qk_vinst::CInstrument* instrument) {
  if (instrument == nullptr || index < 0 || qk::DWORD(index) >= table_.Count) return;
  table_.SetVariant(instrument, qk::DWORD(index));
}

void CPaletteContainer::CreateThumbnailView(qk_pal::CThumbnailView*& view,
                                            const vcore::TRect& rect) {
  view = new CPaletteView(table_);
  view->Init(rect);
}

// Page and view keep a reference to the table, which therefore has to outlive them. ContentUpdated
// comes last, when the thumbnail size is set.
qk_pal::CAbstractPaletteNode* MakePalettePage(const TPaletteTable& table, qk::INT x, qk::INT y,
                                              qk::INT width, qk::INT height) {
  auto* page = new CPaletteContainer(table);
  page->Init(x, y, width, height);
  page->SetThumbnailSize(table.ThumbnailWidth, table.ThumbnailHeight);
  page->ContentUpdated();
  return page;
}

} // namespace vi_3dcommon
