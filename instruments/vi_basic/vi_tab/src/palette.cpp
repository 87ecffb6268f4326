// The tab_switch's palette page (vi_tab/palette.h): its variants'
// captions and sizes, and the configuring of a sample or a dropped
// tab_switch.
#include "vi_tab/palette.h"

#include "qk_err/record.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_tab/tab_switch.h"

namespace vi_tab {

namespace {

const qk_err::TRecordRef kCaptions[kPaletteVariants] = {
    QK_RECORD_REF(vi_basic_::_TabSwitchPalette1), QK_RECORD_REF(vi_basic_::_TabSwitchPalette2),
    QK_RECORD_REF(vi_basic_::_TabSwitchPalette3), QK_RECORD_REF(vi_basic_::_TabSwitchPalette4),
    QK_RECORD_REF(vi_basic_::_TabSwitchPalette5),
};

// The sizes of the variants: the vertical list, and the rows of tabs.
constexpr INT kListWidth = 70, kListHeight = 50;
constexpr INT kRowWidth = 105, kRowHeight = 30;
constexpr char kFirstTab[] = "item 1";
constexpr char kSecondTab[] = "item 2";

}  // namespace

bool ConfigurePaletteVariant(DWORD i, CTabSwitch* instrument) {
  if (i >= kPaletteVariants || instrument == nullptr || instrument->Tabs.first != nullptr) return false;
  instrument->Mode = i;
  instrument->AddTab(kFirstTab);
  instrument->AddTab(kSecondTab);
  const bool list = i == tmRight;
  instrument->BuildControls(view::TRect{instrument->Rect.x, instrument->Rect.y, list ? kListWidth : kRowWidth,
                                        list ? kListHeight : kRowHeight});
  return true;
}

CTabSwitchThumbnailView::CTabSwitchThumbnailView()
    : CSampleThumbnailView(vi_basic::kwTAB_SWITCH, qk_err::High(vi_basic::kwTAB_SWITCH), kCaptions,
                           kPaletteVariants) {}

bool CTabSwitchThumbnailView::ConfigureSample(DWORD index, qk_vinst::CInstrument* instrument, bool) {
  auto* t = dynamic_cast<CTabSwitch*>(instrument);
  return t && ConfigurePaletteVariant(index, t);
}

qk_pal::CAbstractPaletteNode* MakeTabSwitchPalette(INT x, INT y, INT width, INT height) {
  auto* page = new CTabSwitchPalette;
  qk_pal::CAbstractPaletteNode* node = vi_basic::MakePalettePage(page, x, y, width, height);
  page->SetThumbnailSize(kThumbnailWidth, kThumbnailHeight);
  page->ContentUpdated();
  return node;
}

}  // namespace vi_tab
