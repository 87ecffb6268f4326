// The panel's palette page: the three painting modes as thumbnails with
// their built-in icons and texts; a panel dropped from the page takes the
// chosen mode.
#include "qk_panel/palette.h"

#include <atomic>

#include "qk_err/record.h"
#include "qk_panel/messages.h"
#include "qk_panel/panel.h"
#include "qk_serv/instrument_manager.h"
#include "rtbase/str.h"
#include "w32/resource.h"

namespace qk_pane_ {

// Stays all null until Init_ has run, so InitElem calls Init_ before it reads an entry. The
// position is the painting mode's number.
vgr::TIcon ModeIcons[qk_panel::kPanelPaletteElements] = {};

namespace {
std::atomic<int> gPaneInitCalls{0};
// The resource ids of the mode icons (qk_main's icon table), in mode order.
constexpr std::uint32_t kModeIconIds[qk_panel::kPanelPaletteElements] = {5020, 5021, 5022};
}  // namespace

void Init_() {
  // fetch_add returns the count before the call, so the first call gets 0 and loads the icons;
  // later calls get 1 or more and return at once.
  if (gPaneInitCalls.fetch_add(1) != 0) return;
  void* module = w32::ModuleOfAddress(&ModeIcons);
  for (qk::DWORD i = 0; i < qk_panel::kPanelPaletteElements; ++i) ModeIcons[i] = vgr::ResIconNum(module, kModeIconIds[i]);
}

}  // namespace qk_pane_

namespace qk_panel {

namespace {

bool IsElement(INT index) { return index >= 0 && DWORD(index) < kPanelPaletteElements; }

const qk_err::TRecordRef kModeTexts[kPanelPaletteElements] = {
    QK_RECORD_REF(qk_panel_::_Palette_normal),
    QK_RECORD_REF(qk_panel_::_Palette_window_less),
    QK_RECORD_REF(qk_panel_::_Palette_off_screen),
};

}  // namespace

// GetElemSize and RenderElem work on the Icon set here and take no notice of their own index, so
// this has to run before them for the element in question. An index outside 0 to
// kPanelPaletteElements - 1 leaves Icon null.
void CPanelThumbnailView::InitElem(INT index) {
  qk_pane_::Init_();
  Icon = IsElement(index) ? qk_pane_::ModeIcons[index] : nullptr;
}

void CPanelThumbnailView::DoneElem(INT) { Icon = nullptr; }

void CPanelThumbnailView::GetElemSize(INT, INT& width, INT& height, bool& stretch) {
  vgr::GetIconSize(Icon, width, height);
  stretch = false;
}

void CPanelThumbnailView::RenderElem(INT) {
  if (Icon) vgr::PutIcon(0, 0, Icon);
}

DWORD CPanelThumbnailView::GetElemCount() { return kPanelPaletteElements; }

void CPanelThumbnailView::GetElemText(INT index, DWORD high, char* text) {
  if (!text) return;
  text[0] = '\0';
  // An index out of range leaves the empty string stored just above.
  if (IsElement(index)) rtbase::StrAssign(high, text, kModeTexts[index].High, kModeTexts[index].Text);
}

DWORD CPanelThumbnailView::GetElemClassHandle(INT) { return qk_main::SystemClassInfo[qk_main::scPanel].ClassHandle; }

void CPanelThumbnailView::DropCompleted(INT index, qk_vinst::CInstrument* instrument) {
  auto* panel = dynamic_cast<CPanel*>(instrument);
  if (!panel || !IsElement(index)) return;
  // The thumbnail's position becomes the mode unchanged: dropping thumbnail 1 gives Mode 1,
  // window_less. The icon ids, the texts and the modes must therefore keep the same order.
  panel->Mode = DWORD(index);
}

void CPanelThumbnailContainer::CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) {
  auto* made = new CPanelThumbnailView;
  made->Init(rect);
  view = made;
}

CPanelThumbnailContainer* MakePanelPalette(INT x, INT y, INT width, INT height) {
  auto* page = new CPanelThumbnailContainer;
  page->Init(x, y, width, height);
  page->SetThumbnailSize(kPanelThumbnailSize, kPanelThumbnailSize);
  page->ContentUpdated();
  return page;
}

}  // namespace qk_panel
