// What the object parameter window keeps from one run to the next, under
// HKEY_CURRENT_USER in the draw editor's key "Draw": in "Inspector" the
// window's rectangle ("ParamDlgRect"), its view mode ("VMode"), the pane
// arrangement ("RTLPanes", "VertPanes"), automatic application
// ("AutoAccept") and the splitter ratios ("PropRatio", "TreeRatio", texts
// with seven decimals); in its subkey "PropertyTables" one boolean for
// every property whose sub-table is remembered as expanded
// ("PropId_" and the id in upper-case hexadecimal, at least four digits).
//
// Ownership: plain values. Threads: the GUI thread. Errors: registry
// errors are silent; a missing, damaged or out-of-range value leaves the
// default.
#pragma once

#include <string>

#include "qk/types.h"
#include "vi_cnvsi/property_tree.h"
#include "views/vscreen.h"

namespace vi_cnvsi {

// View modes of the parameter window: everything, tree and parameters,
// parameters only.
inline constexpr DWORD kViewAll = 0;
inline constexpr DWORD kViewTreeAndParameters = 1;
inline constexpr DWORD kViewParametersOnly = 2;

struct TParameterLayout {
  DWORD ViewMode = kViewAll;
  bool Swapped = false;     // the sheet on the left
  bool Vertical = false;    // the panes one above the other
  bool AutoAccept = false;  // every change applied at once
  double PropRatio = 0.2;   // as the main splitter gives it (unswapped)
  double TreeRatio = 0.5;
  bool HasRect = false;
  vcore::TRect Rect;
};

// The name of a property's remembered state: "PropId_" and the id.
std::string ExpandStateName(DWORD id);
// Adds every remembered expanded state to the map (collapsed ones add
// nothing).
void ReadExpandStates(TExpandStates& states);
void WriteExpandStates(const TExpandStates& states);

void ReadParameterLayout(TParameterLayout& layout);
void WriteParameterLayout(const TParameterLayout& layout);
// The properties ratio kept for the main splitter's ratio: with swapped
// panes the splitter's first pane is the sheet, so 1 less its ratio.
double StoredPropRatio(double splitterRatio, bool swapped);

// A saved rectangle made to fit the screen: negative x or y become 0, a
// size that passes the screen's edge is cut to it, but never below the
// minimum size (the window then lies against the far edge).
vcore::TRect FitWindowRect(const vcore::TRect& saved, INT screenWidth, INT screenHeight, INT minWidth,
                           INT minHeight);

}  // namespace vi_cnvsi
