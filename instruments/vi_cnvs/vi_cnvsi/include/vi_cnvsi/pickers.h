// The small pickers of the drawing tab: the zoom combo box of its tool bar
// and the colour pop-up that offers the instrument's named colours besides
// a free colour.
//
// The zoom combo is an editable combo box of the usual zoom steps whose
// field takes only digits and "%"; a step chosen from its list or a text
// confirmed with Enter sends the notification 70 (Data: the combo) to its
// receiver, the editor view, which reads the text and applies the zoom.
//
// The colour pop-up runs modally through its owner view: with named colours
// a combo box of "<Individuální barva>" and the colour table's entries
// above a colour grid (a named colour closes it at once, a colour picked in
// the grid switches the combo back to the individual colour); without
// them the framework's plain colour pop-up.
//
// Ownership: the combo is a view of its creator's (the drawing tab), shown
// in the inspector's tool box; the pop-up is made and ended by DoTableColorPopUp. Threads: the GUI thread. Errors:
// a typed zoom that is no percentage is the editor's to judge (it takes
// 100 %); a pop-up without owner answers 5 at once.
#pragma once

#include "qk/types.h"
#include "vi_cnvsi/editor.h"
#include "views/vcolor.h"
#include "views/vcont.h"

namespace vi_cnvs {
class CDrawHost;
class CDrawColorEntry;
}  // namespace vi_cnvs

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

// --- Colour pop-up with the named colours ------------------------------------------------------

inline constexpr DWORD kNamedColorHigh = 79;
inline constexpr qk::INT kPopUpComboLines = 12;
inline constexpr qk::INT kIndividualItem = 1;  // "<Individuální barva>" (from 1)
inline constexpr qk::INT kFirstNamedItem = 3;  // after the separator

class CTableColorPopUp : public view::CNodeView {
 public:
  vcont::CComboBox* Combo = nullptr;
  vcolor::CColorBoxWin* ColorBox = nullptr;
  vi_cnvs::CDrawHost* Instrument = nullptr;

  ~CTableColorPopUp() override;
  void Layout(qk::INT x, qk::INT y, vgr::TColor colour, vi_cnvs::CDrawColorEntry* entry, vi_cnvs::CDrawHost* instrument);
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // The colour and entry chosen: the grid's colour without entry for the
  // individual colour, else the named entry and its colour.
  void GetResult(vgr::TColor& colour, vi_cnvs::CDrawColorEntry*& entry);
};

// The anchor of a pop-up: where it opens (x, y, width, height, owner's
// coordinates) and how far it steps up when it would pass the screen's
// bottom.
struct TPopUpAnchor {
  qk::INT X = 0, Y = 0, W = 0, H = 0;
  qk::INT Step = 0;
};

// Runs the colour choice over owner; 4 accepted (colour and entry set), 5
// cancelled. Without named colours the entry is null whatever the result.
DWORD DoTableColorPopUp(view::CNodeView* owner, vi_cnvs::CDrawHost* instrument, const TPopUpAnchor& anchor,
                        vgr::TColor& colour, vi_cnvs::CDrawColorEntry*& entry);

}  // namespace vi_cnvsi
