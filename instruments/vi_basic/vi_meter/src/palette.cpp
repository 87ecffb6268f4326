// The meter's palette page (vi_meter/palette.h): its variants' pictures and
// captions, and the configuring of a dropped meter.
#include "vi_meter/palette.h"

#include "qk_err/record.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_meter/meter.h"

namespace vi_meter {

namespace {

// The text goes in twice, as caption and as the argument of High, so the two cannot drift apart
// when a row is edited.
#define QK_VARIANT(n, text) \
  vi_basic::TPictureVariant { kFirstPaletteResource + (n), text, qk_err::High(text) }

// The number n counts from 0 and the caption names from 1: row 0 pairs with _MeterPalette1 and row
// 19 with _MeterPalette20. A row beyond kPaletteVariants would not compile, but a missing one
// would be filled with zeros without an error.
const vi_basic::TPictureVariant kMeterVariants[kPaletteVariants] = {
    QK_VARIANT(0, vi_basic_::_MeterPalette1),   QK_VARIANT(1, vi_basic_::_MeterPalette2),
    QK_VARIANT(2, vi_basic_::_MeterPalette3),   QK_VARIANT(3, vi_basic_::_MeterPalette4),
    QK_VARIANT(4, vi_basic_::_MeterPalette5),   QK_VARIANT(5, vi_basic_::_MeterPalette6),
    QK_VARIANT(6, vi_basic_::_MeterPalette7),   QK_VARIANT(7, vi_basic_::_MeterPalette8),
    QK_VARIANT(8, vi_basic_::_MeterPalette9),   QK_VARIANT(9, vi_basic_::_MeterPalette10),
    QK_VARIANT(10, vi_basic_::_MeterPalette11), QK_VARIANT(11, vi_basic_::_MeterPalette12),
    QK_VARIANT(12, vi_basic_::_MeterPalette13), QK_VARIANT(13, vi_basic_::_MeterPalette14),
    QK_VARIANT(14, vi_basic_::_MeterPalette15), QK_VARIANT(15, vi_basic_::_MeterPalette16),
    QK_VARIANT(16, vi_basic_::_MeterPalette17), QK_VARIANT(17, vi_basic_::_MeterPalette18),
    QK_VARIANT(18, vi_basic_::_MeterPalette19), QK_VARIANT(19, vi_basic_::_MeterPalette20),
};

#undef QK_VARIANT

}  // namespace

CMeterThumbnailView::CMeterThumbnailView()
    : CPictureThumbnailView(vi_basic::kwMETER, qk_err::High(vi_basic::kwMETER), kMeterVariants, kPaletteVariants) {}

void CMeterThumbnailView::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  // A negative index has to leave here, because the conversion to DWORD below would turn -1 into a
  // huge positive number.
  if (index < 0) return;
  // The cast gives null for no instrument or one of another class, which is then left as it is.
  // The result is dropped: an index such as 20, past the last variant, is answered with false.
  if (auto* meter = dynamic_cast<CMeter*>(instrument)) (void)ConfigurePaletteVariant(DWORD(index), meter);
}

qk_pal::CAbstractPaletteNode* MakeMeterPalette(INT x, INT y, INT width, INT height) {
  return vi_basic::MakePalettePage(new CMeterPalette, x, y, width, height);
}

}  // namespace vi_meter
