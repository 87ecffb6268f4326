// The dialog box without a pane that the table's structural dialogs share
// (module sw_dlg): the controls stand in one dialog body that covers the
// window (which gives Enter, Escape and Tab their dialog meaning), the box
// reads them in Accept after OK, and the controls whose notifications the
// box acts on report to the box itself.
// Ownership, threads and errors: sw_dlg.h.
#pragma once

#include <cstdint>

#include "dv_grid/sw_dlg.h"

namespace sw_dlg {

// Where the inside of a titled group begins (96 dpi).
inline constexpr std::int32_t kGroupTop = 12;
// A group's value with its first or its second button set.
inline constexpr std::uint32_t kFirstButton = 1, kSecondButton = 2;

class CBodyBox : public CDialogBox {
 public:
  view::CDBNodeView* Body = nullptr;

 protected:
  // The window (w x h at 96 dpi, kind 0xB03 unless another is given) with
  // its body.
  void InitBody(const vcom::CRect& rect, std::int32_t w, std::int32_t h, const char* title,
                std::uint32_t kind = kDialogKind);
  // A label bound to a control, at its natural height.
  vcont::CSelectableText* Label(std::int32_t x, std::int32_t y, std::int32_t w, const char* text, view::CView* control);
  // A check box or a radio button registered in a group at a 96-dpi place
  // inside it, counted from below the group's title line (its natural
  // height).
  vcont::CCheckBox* AddButton(vcont::CButtonGroup* group, bool radio, std::int32_t x, std::int32_t y, std::int32_t w,
                              const char* text);
};

}  // namespace sw_dlg
