// The control's palette page (vi_cont/palette.h): the variants' captions,
// their live samples and the configuring of a dropped control.
#include "vi_cont/palette.h"

#include "qk_err/record.h"
#include "qk_serv/instrument_manager.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "vi_basic/frame.h"
#include "vi_basic/palette.h"
#include "vi_basic_/strings.h"
#include "vi_cont/control.h"

namespace vi_cont {

namespace {

// The captions in the order of the elements.
const qk_err::TRecordRef kCaptions[kPaletteElements] = {
    QK_RECORD_REF(vi_basic_::_ControlPalette1), QK_RECORD_REF(vi_basic_::_ControlPalette2),
    QK_RECORD_REF(vi_basic_::_ControlPalette3), QK_RECORD_REF(vi_basic_::_ControlPalette6),
    QK_RECORD_REF(vi_basic_::_ControlPalette7), QK_RECORD_REF(vi_basic_::_ControlPalette4),
    QK_RECORD_REF(vi_basic_::_ControlPalette5), QK_RECORD_REF(vi_basic_::_ControlPalette8),
    QK_RECORD_REF(vi_basic_::_ControlPalette9), QK_RECORD_REF(vi_basic_::_ControlPalette10),
};

bool IsElement(INT index) { return index >= 0 && DWORD(index) < kPaletteElements; }

}  // namespace

CControlThumbnailView::~CControlThumbnailView() { ReleaseSample(); }

void CControlThumbnailView::ReleaseSample() {
  if (!sample_) return;
  qk_vinst::DestroyInstrument(sample_);
  sample_ = nullptr;
}

void CControlThumbnailView::InitElem(INT index) {
  ReleaseSample();
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  if (!manager || !IsElement(index)) return;
  DWORD flags = 0;
  qk_vinst::CInstrument* made = manager->MakeInstrument(GetElemClassHandle(index), nullptr, flags);
  sample_ = dynamic_cast<CAnalogControl*>(made);
  if (!sample_) {
    if (made) qk_vinst::DestroyInstrument(made);
    return;
  }
  sample_->Rect.x = 0;
  sample_->Rect.y = 0;
  (void)ConfigurePaletteElement(DWORD(index), sample_, true);
}

void CControlThumbnailView::DoneElem(INT) { ReleaseSample(); }

void CControlThumbnailView::GetElemSize(INT, INT& width, INT& height, bool& stretch) {
  stretch = false;
  width = sample_ ? sample_->Rect.w : 0;
  height = sample_ ? sample_->Rect.h : 0;
}

void CControlThumbnailView::RenderElem(INT) {
  if (sample_) sample_->PaintView();
}

DWORD CControlThumbnailView::GetElemCount() { return kPaletteElements; }

void CControlThumbnailView::GetElemText(INT index, DWORD high, char* text) {
  if (!text) return;
  if (!IsElement(index)) {
    rtbase::StrAssign(high, text, 0, "");
    return;
  }
  rtbase::StrAssign(high, text, kCaptions[index].High, kCaptions[index].Text);
}

DWORD CControlThumbnailView::GetElemClassHandle(INT) {
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  return manager ? manager->GetClassHandle(qk_err::High(vi_basic::kwCONTROL), vi_basic::kwCONTROL)
                 : qk_pal::kNoClassHandle;
}

void CControlThumbnailView::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  if (!IsElement(index)) return;
  if (auto* control = dynamic_cast<CAnalogControl*>(instrument))
    (void)ConfigurePaletteElement(DWORD(index), control, false);
}

void CControlPalette::CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) {
  auto* made = new CControlThumbnailView;
  made->Init(rect);
  view = made;
}

qk_pal::CAbstractPaletteNode* MakeControlPalette(INT x, INT y, INT width, INT height) {
  return vi_basic::MakePalettePage(new CControlPalette, x, y, width, height);
}

}  // namespace vi_cont
