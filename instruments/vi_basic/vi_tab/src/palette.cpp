// The tab_switch's palette page (vi_tab/palette.h): its variants'
// pictures, captions and sizes, and the configuring of a dropped
// tab_switch.
#include "vi_tab/palette.h"

#include "qk_err/record.h"
#include "vi_basic/frame.h"
#include "vi_basic_/strings.h"
#include "vi_tab/tab_switch.h"

namespace vi_tab {

namespace {

#define QK_VARIANT(n, text) \
  vi_basic::TPictureVariant { kFirstPaletteResource + (n), text, qk_err::High(text) }

const vi_basic::TPictureVariant kVariants[kPaletteVariants] = {
    QK_VARIANT(0, vi_basic_::_TabSwitchPalette1), QK_VARIANT(1, vi_basic_::_TabSwitchPalette2),
    QK_VARIANT(2, vi_basic_::_TabSwitchPalette3), QK_VARIANT(3, vi_basic_::_TabSwitchPalette4),
    QK_VARIANT(4, vi_basic_::_TabSwitchPalette5),
};

#undef QK_VARIANT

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
    : CPictureThumbnailView(vi_basic::kwTAB_SWITCH, qk_err::High(vi_basic::kwTAB_SWITCH), kVariants,
                            kPaletteVariants) {}

void CTabSwitchThumbnailView::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  if (index < 0) return;
  if (auto* t = dynamic_cast<CTabSwitch*>(instrument)) (void)ConfigurePaletteVariant(DWORD(index), t);
}

qk_pal::CAbstractPaletteNode* MakeTabSwitchPalette(INT x, INT y, INT width, INT height) {
  auto* page = new CTabSwitchPalette;
  qk_pal::CAbstractPaletteNode* node = vi_basic::MakePalettePage(page, x, y, width, height);
  page->SetThumbnailSize(kThumbnailWidth, kThumbnailHeight);
  page->ContentUpdated();
  return node;
}

}  // namespace vi_tab
