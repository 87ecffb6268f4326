// The editor settings dialog "Nastavení editoru": grid spacing and offset
// in both directions, grid colour and guideline colour; and the colour
// swatch that opens the framework's colour pop-up.
//
// Ownership: the dialog owns its controls (ended by Done). Threads: the GUI
// thread; the dialog runs modally. Errors: the count boxes keep their
// values within their ranges, so GetValues gives spacings of 2 to 100 and
// offsets below them.
#pragma once

#include <vector>

#include "qk/types.h"
#include "views/vcont.h"
#include "views/vviewctl.h"
#include "views/vwin.h"

namespace vi_cnvsi {

using qk::DWORD;
using qk::INT;

// A rectangle filled with its colour; a press opens the colour pop-up just
// under it and repaints when a colour was taken.
class CColorSample : public vcont::CViewControl {
 public:
  vgr::TColor Color = 0;
  void Init(const vcore::TRect& rect, vgr::TColor color);
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
};

class CEditorSettingsDialog : public vwin::CWindow {
 public:
  void Init(INT spacingX, INT spacingY, INT offsetX, INT offsetY, vgr::TColor gridColor, vgr::TColor guideColor);
  void ReceiveEvent(vcore::TEvent* event) override;
  // Runs until OK (4) or Cancel (5); the close box is Cancel.
  std::uint32_t Exec() override;
  void Done() override;
  void GetValues(INT& spacingX, INT& spacingY, INT& offsetX, INT& offsetY, vgr::TColor& gridColor,
                 vgr::TColor& guideColor);

  vcont::CIntegerCountBox* SpacingX = nullptr;
  vcont::CIntegerCountBox* SpacingY = nullptr;
  vcont::CIntegerCountBox* OffsetX = nullptr;
  vcont::CIntegerCountBox* OffsetY = nullptr;
  CColorSample* GridSample = nullptr;
  CColorSample* GuideSample = nullptr;
  vcont::CButton* Ok = nullptr;
  vcont::CButton* Cancel = nullptr;

 private:
  std::vector<view::CView*> owned_;
};

}  // namespace vi_cnvsi
