// The valve symbol (vi_valve::CValve): a run/stop symbol of
// vi_emblem/runstop.h drawn as two triangles meeting tip to tip in the
// middle, filled with the run colour while the output is true and with the
// stop colour while it is false; its palette page and its module
// initialiser.
//
// Threads: the GUI thread. Errors: as the run/stop symbols'.
#pragma once

#include "vi_emblem/runstop.h"

namespace vi_valve {

inline constexpr qk::DWORD mdHorizontal = 0;
inline constexpr qk::DWORD mdVertical = 1;
// Colours, in set order.
inline constexpr qk::DWORD vcBorderInk = 0;
inline constexpr qk::DWORD vcRun = 1;
inline constexpr qk::DWORD vcStop = 2;

// The two triangles of a mode in a w x h rectangle (false: no valve).
bool Triangles(qk::DWORD mode, qk::INT w, qk::INT h, qk::INT (&xs)[2][3], qk::INT (&ys)[2][3]);

class CValve : public vi_emblem::CRunStop {
 public:
  CValve();
  void PaintView() override;

 protected:
  void React() override;
};

}  // namespace vi_valve
