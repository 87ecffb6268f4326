// What the flat boards share (vi_3dcommon/board.h).
#include "vi_3dcommon/board.h"

#include "qk_net/value.h"

namespace vi_3dcommon {

// Clears the prepared flag, starts or ends blinking by the blink expression and asks for a
// repaint. A result that is not boolean leaves the blinking registration as it is and returns
// before the repaint request.
void Action(qk_3d::C3DInstrument& instrument, qk_expr::TExprTreeRecord* blink, qk::DWORD rate) {
  instrument.StateFlags &= ~qk_vinst::sfPrepared;
  if (blink != nullptr) {
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, 0);
    instrument.EvaluateExpression(blink, qk_def::vtBoolean, v);
    const bool isBoolean = v.Type == qk_def::vtBoolean;
    const bool on = isBoolean && v.Boolean != 0;
    qk_def::DoneValue(&v);
    if (!isBoolean) return;
    if (on)
      instrument.RegisterBlinking(rate);
    else
      instrument.ForgetBlinking();
  }
  instrument.InvalidateView();
}

} // namespace vi_3dcommon
