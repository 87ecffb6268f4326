// The small pickers of the drawing tab: the zoom combo box of its tool bar.
//
// The zoom combo is an editable combo box of the usual zoom steps whose
// field takes only digits and "%"; a step chosen from its list or a text
// confirmed with Enter sends the notification 70 (Data: the combo) to its
// receiver, the editor view, which reads the text and applies the zoom.
//
// Ownership: the combo is a view of its creator's (the drawing tab), shown
// in the inspector's tool box. Threads: the GUI thread. Errors: a typed
// text that is no percentage is the editor's to judge (it takes 100 %).
#pragma once

#include "qk/types.h"
#include "vi_cnvsi/editor.h"
#include "views/vcont.h"

namespace vi_cnvsi {

inline constexpr qk::INT kZoomComboWidth = 60;
inline constexpr qk::INT kZoomComboHeight = 20;
inline constexpr qk::DWORD kZoomComboLines = 9;
// The item shown at first ("100%", counted from 1).
inline constexpr qk::INT kZoomComboDefault = 4;

class CZoomComboBox : public vcont::CComboBox, public CZoomControl {
 public:
  // The box at (0, 0), 60 pixels wide, with its nine steps, "100%" shown.
  void Init();
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetZoomText(const char* text) override;
  void GetZoomText(DWORD high, char* text) override;
  void ForgetReceiver() override { Receiver = nullptr; }
};

}  // namespace vi_cnvsi
