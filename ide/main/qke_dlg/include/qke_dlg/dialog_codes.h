// What the environment's modal dialogs share (namespace qke_dlg): the
// closing commands (4 accepts: OK, search; 5 cancels or closes; a window's
// close request is turned into 5) and a length in design units scaled to
// the display.
#pragma once

#include <cstdint>

#include "qke_dlg/options.h"
#include "views/vview.h"

namespace qke_dlg {

inline constexpr std::uint32_t kCmOK = 4;
inline constexpr std::uint32_t kCmCancel = 5;

// Runs a dialog modally from the view that holds the owner's window (the
// background; the framework's background without an owner), centred on
// the owner; its closing command (5 when there is nowhere to run it).
std::uint32_t RunDialog(view::CNodeView* owner, view::CView* dialog);

// A length of design units (1/96 inch) on the display.
inline std::int32_t DesignUnits(std::int32_t units) { return DesignRect(units, 0, 0, 0).x; }

}  // namespace qke_dlg
