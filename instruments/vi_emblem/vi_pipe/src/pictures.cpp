// The pipe's palette page of stored pictures (vi_pipe/pipe.h).
#include "dv_pict/imageview.h"
#include "qk_err/messages.h"
#include "vi_emblem/frame.h"
#include "vi_pipe/pipe.h"
#include "views/vcore.h"

namespace vi_pipe {

using qk::DWORD;
using qk::INT;

namespace {

// The picture view's command that keeps it from reporting to the user,
// and the size a view has before its picture is asked.
constexpr DWORD kQuietCommand = 573;
constexpr INT kUnknownSide = 100;
constexpr DWORD kMessageHigh = 255;

// The drop settings of an element: mode, content and size.
struct TDrop {
  DWORD Mode, Content;
};
// The first twelve elements form a grid, with the direction in index % 4 and the style in index /
// 4: element 6 gives mode 2 (mdUp) and content 1 (cnLineShaded). Elements 12 and 13 are the
// undirected pipes and need their own cases, since 12 / 4 would give 3, which is no style.
TDrop DropOf(DWORD index) {
  if (index == 12) return {mdHorizontal, cnShaded};
  if (index == 13) return {mdVertical, cnShaded};
  return {index % 4, index / 4};
}

void SetVariant(qk_vinst::CInstrument* i, DWORD index, bool) {
  auto* p = static_cast<CPipe*>(i);
  const TDrop d = DropOf(index);
  p->mode = d.Mode;
  p->content = d.Content;
  const bool horizontal = Horizontal(d.Mode);
  // The position stays as it was and only the size follows the mode: 200 x 15 lying, 15 x 200
  // standing.
  p->NewRect({p->Rect.x, p->Rect.y, horizontal ? 200 : 15, horizontal ? 15 : 200});
}

qk_pal::CThumbnailView* MakeView(const vi_emblem::TPaletteTable& table) { return new CPipePictureView(table); }

}  // namespace

CPipePictureView::~CPipePictureView() { Release(); }

// The destructor, InitElem and DoneElem all end the picture here. Done runs before the delete, and
// the pointer is cleared so that a second call does nothing.
void CPipePictureView::Release() {
  if (picture_ == nullptr) return;
  picture_->Done();
  delete picture_;
  picture_ = nullptr;
}

void CPipePictureView::InitElem(INT index) {
  // An element may be made again without DoneElem in between, so the previous view is ended before
  // its pointer is overwritten.
  Release();
  picture_ = dv_pict::InitDataView();
  if (picture_ == nullptr) return;
  vcore::TEvent quiet;
  quiet.Kind = vcore::evCommand;
  quiet.Code = kQuietCommand;
  quiet.Target = picture_;
  // The command goes out before OpenResource, so that it already holds when opening fails.
  picture_->ReceiveEvent(&quiet);
  picture_->Options |= view::ofSelectable;
  picture_->NewRect({0, 0, kUnknownSide, kUnknownSide});
  // Outside 0 to 13 the view stays without an opened resource; GetElemSize and RenderElem
  // therefore test DataEmpty as well as the pointer.
  if (index < 0 || DWORD(index) >= kPaletteEntries) return;
  char message[kMessageHigh + 1] = {};
  if (!picture_->OpenResource(vi_emblem::HThisDLLInstance, qk_err::High(kPictureType), kPictureType, 0, 0, "",
                              kFirstPictureId + DWORD(index), kMessageHigh, message))
    return;
  std::int32_t w = 0, h = 0;
  picture_->GetOriginalSize(w, h);
  picture_->NewRect({0, 0, w, h});
}

void CPipePictureView::DoneElem(INT) { Release(); }

// An element without a picture reports 0 x 0; otherwise the picture's own size is given,
// unstretched.
void CPipePictureView::GetElemSize(INT, INT& width, INT& height, bool& stretch) {
  stretch = false;
  width = height = 0;
  if (picture_ == nullptr || picture_->DataEmpty()) return;
  std::int32_t w = 0, h = 0;
  picture_->GetOriginalSize(w, h);
  width = w, height = h;
}

void CPipePictureView::RenderElem(INT) {
  if (picture_ != nullptr && !picture_->DataEmpty()) picture_->PaintView();
}

const vi_emblem::TPaletteTable Palette{vi_emblem::kwPIPE, kPaletteEntries, 75, 75, 0, 0, SetVariant,
                                       nullptr,           nullptr,         MakeView};

}  // namespace vi_pipe
