// A framed one-line label that can be shown inverted: the indicators of
// the chart window's tool box.
//
// Ownership: the view owns its text and its graphics context. Threads: GUI
// thread only. Errors: none; the text is cut at 255 characters.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vview.h"

namespace vchart {

class CLabelView : public view::CView {
 public:
  CLabelView();

  // Keeps the text, initialises the view and sizes it to the text's width
  // + 14 by its height + 10.
  void SetText(qk::DWORD length, const char* text);
  // Swaps the paper and the text colour and repaints.
  void Toggle();
  void PaintView() override;

  char Text[256] = {};
  std::uint8_t Inverted = 0;
  vgr::TColor PaperColor = 0xFFFFFF;
  vgr::TColor TextColor = 0x0000FF;
};

}  // namespace vchart
