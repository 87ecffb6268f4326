// Durations in the viewers' dialogs: the duration combo box, an editable
// box holding a duration text ("1d, 2h, 3m, 4s") whose drop-down is a
// small pane of four count boxes (days, hours, minutes, seconds); the
// comparison of (real, cardinal) pairs; a time stamp from its three
// words; the placement of a pop-up rectangle fully on the screen; and the
// small tool button of the viewer dialogs and cell editors.
//
// A text typed into the box is normalised when it is confirmed (Enter)
// and when it is read; a text that comes out empty shows the box's
// default text. The pane writes its four values back as a duration text
// on OK (Enter) only; Escape and its close box leave the box's text.
//
// Ownership: the box is its owner's view; the pane exists while it runs.
// Threads: GUI thread only. Errors: none; a text the duration parser
// refuses counts as empty, the count boxes keep their values within
// 0 .. 2^31 - 1.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/utc.h"
#include "views/vcont.h"
#include "views/vtool.h"
#include "views/vview.h"

namespace vi_dlg {

using qk::DWORD;
using qk::INT;

inline constexpr DWORD kDurationHigh = 255;
// The pane's size at 96 dots per inch before it is fitted to its boxes,
// and the width of its count boxes.
inline constexpr INT kDurationPaneWidth = 250;
inline constexpr INT kDurationPaneHeight = 90;
inline constexpr INT kDurationBoxWidth = 120;

class CDurationCombo : public vcont::CComboBox {
 public:
  // The owner receives the box's notifications; the caption titles the
  // drop-down pane.
  void Init(view::CView* owner, const view::TRect& rect, const char* caption, const char* text,
            const char* defaultText);
  void ReceiveEvent(vcore::TEvent* event) override;
  // The pane in place of a list.
  void DoListBox() override;
  // The shown text, normalised (the default text when empty); high + 1
  // characters.
  void GetText(DWORD high, char* text);
  // Shows the held text and repaints.
  void ShowText();

  char Text[kDurationHigh + 1] = {};
  char DefaultText[kDurationHigh + 1] = {};
  char Caption[kDurationHigh + 1] = {};

 private:
  // The field's text normalised into Text.
  void TakeFieldText();
};

// Runs the duration pane modally in owner (the background when null) at
// its top-left corner (x, y), placed above y - aboveBy when it would pass
// the screen's bottom; TRUE after OK, text then holding the four values
// as a duration text (the default text when they are all 0).
bool ExecDurationPane(view::CNodeView* owner, INT x, INT y, INT aboveBy, const char* caption, DWORD high,
                      char* text, const char* defaultText);

// 0 when both pairs are equal; else ordered by the reals, equal reals by
// the cardinals.
INT CompareRealCard(double a, DWORD ca, double b, DWORD cb);

// Stores three 32-bit words into the stamp in the order they lie in it:
// the two words of the Julian date, then the sequence word.
void SetUTCWords(qk_def::CUTC& stamp, DWORD first, DWORD second, DWORD third);

// A rectangle of the given size centred under the anchor's span, its top
// at the anchor's top, not left of the screen, moved left and up so that
// it ends on the screen.
void PlaceRectOnScreen(view::TRect& rect, INT anchorX, INT anchorY, INT anchorWidth, INT width, INT height);

// The viewer dialogs' and cell editors' small tool button: whenever its
// rectangle changes, its icon is placed halfway down, (height - icon
// height) / 2.
class CDialogToolButton : public vtool::CToolButton {
 public:
  void NewRect(const view::TRect& rect) override;
};

}  // namespace vi_dlg
