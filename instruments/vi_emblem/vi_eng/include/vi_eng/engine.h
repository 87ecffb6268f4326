// The engine symbol (vi_eng::CEngine): a run/stop symbol of
// vi_emblem/runstop.h drawn as a round rotor of four quarter sectors in
// two alternating colours, turned by "step" degrees on every true output
// ("rotate_left" or "rotate_right"); the procedures "SetMode#n" and
// "Reverse#"; always a square of an odd side; its palette page with the
// arrow overlays and its module initialiser.
//
// The angle stays within one turn (0 to 360) whatever the step.
//
// Threads: the GUI thread. Errors: as the run/stop symbols'.
#pragma once

#include "vi_emblem/runstop.h"

namespace vi_eng {

inline constexpr qk::DWORD mdRotateLeft = 0;
inline constexpr qk::DWORD mdRotateRight = 1;
// Colours, in set order.
inline constexpr qk::DWORD ecBorderPaper = 0;
inline constexpr qk::DWORD ecRun = 1;
inline constexpr qk::INT kDefaultStep = 10;
inline constexpr qk::INT kMinSide = 3;
inline constexpr qk::INT kTurn = 360;

// The rotor's next angle after one step in a mode.
qk::INT NextAngle(qk::INT angle, qk::INT step, qk::DWORD mode);
// The four points of the rotor's sectors at an angle, for a rotor of
// radius r about (r, r).
void RotorPoints(qk::INT angle, qk::INT r, qk::INT (&xs)[4], qk::INT (&ys)[4]);

class CEngine : public vi_emblem::CRunStop {
 public:
  CEngine();

  qk::INT rotorAngle = 0;
  qk::INT step = kDefaultStep;
  qk::DWORD stepFormat = qk_vinst::kLiteralConst;

  void ResetDefaults() override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;

 protected:
  TEntry ReadClassEntry(qk::DWORD high, char* err, const char* word) override;
  void DescribeClassEntries(qk_desc::CPropertiesEnumerator* e) override;
  void CallOwnProcedure(qk::DWORD index, qk_def::TValue* arguments) override;
  void React() override;
};

}  // namespace vi_eng
