// The control's palette page: ten variants (knob, bitmap knob, sliders,
// numeric and edit lines, the value dialog's face), each drawn live: the
// view makes a control of the variant through the instrument manager while
// the element is prepared, paints its face, and ends it with the element.
// A control dropped from an element takes the variant's mode, content and
// size at its place.
//
// Ownership: the caller owns the page (the instrument manager ends it with
// DonePalette); the view owns the control of the prepared element.
// Threads: the GUI thread. Errors: none; without a manager an element
// stays empty.
#pragma once

#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"

namespace vi_cont {

using qk::DWORD;
using qk::INT;

class CAnalogControl;

class CControlThumbnailView : public qk_pal::CThumbnailView {
 public:
  ~CControlThumbnailView() override;

  void InitElem(INT index) override;
  void DoneElem(INT index) override;
  void GetElemSize(INT index, INT& width, INT& height, bool& stretch) override;
  void RenderElem(INT index) override;
  DWORD GetElemCount() override;
  void GetElemText(INT index, DWORD high, char* text) override;
  DWORD GetElemClassHandle(INT index) override;
  void DropCompleted(INT index, qk_vinst::CInstrument* instrument) override;

  // The control of the prepared element (null when none).
  CAnalogControl* Sample() const { return sample_; }

 private:
  void ReleaseSample();
  CAnalogControl* sample_ = nullptr;
};

class CControlPalette : public qk_pal::CThumbnailContainer {
 public:
  void CreateThumbnailView(qk_pal::CThumbnailView*& view, const vcore::TRect& rect) override;
};

// The control's page on the given rectangle.
qk_pal::CAbstractPaletteNode* MakeControlPalette(INT x, INT y, INT width, INT height);

}  // namespace vi_cont
