// The panel's page of the instrument palette: three variants, one for each
// painting mode (normal, window_less, off_screen), each with its built-in
// icon and its text, all making the panel class. A panel dropped from the
// page takes the mode of the chosen variant.
//
// Ownership: MakePanelPalette allocates the page; the instrument manager
// ends it through DonePalette. The mode icons are resource icons of the
// core library (qk_pane_), never freed. Threads: the GUI thread.
#pragma once

#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "views/vgr.h"

namespace qk_panel {

using qk::DWORD;
using qk::INT;

// The size of the page's pictures.
inline constexpr INT kPanelThumbnailSize = 100;
// The variants, one for each painting mode (pmNormal ... pmOffScreen).
inline constexpr DWORD kPanelPaletteElements = 3;

// One thumbnail view of the three modes; it holds the icon of the element
// being drawn.
class CPanelThumbnailView : public qk_pal::CThumbnailView {
 public:
  void InitElem(INT index) override;
  void DoneElem(INT index) override;
  void GetElemSize(INT index, INT& width, INT& height, bool& stretch) override;
  void RenderElem(INT index) override;
  DWORD GetElemCount() override;
  // The mode's text (empty outside the three).
  void GetElemText(INT index, DWORD high, char* text) override;
  // The panel class handle of the instrument manager.
  DWORD GetElemClassHandle(INT index) override;
  // A panel takes the mode of the element; anything else is left alone.
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;

  vgr::TIcon Icon = nullptr;
};

class CPanelThumbnailContainer : public qk_pal::CThumbnailContainer {
 public:
  void CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) override;
};

// A new page for the rectangle, with pictures of 100 x 100 and its content
// built.
CPanelThumbnailContainer* MakePanelPalette(INT x, INT y, INT width, INT height);

}  // namespace qk_panel

namespace qk_pane_ {

// The built-in icons of the three modes (null until Init_).
extern vgr::TIcon ModeIcons[qk_panel::kPanelPaletteElements];
// Run once: takes the icons from the core library's resources.
void Init_();

}  // namespace qk_pane_
