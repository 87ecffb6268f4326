// The logical output the LED and the flange share (vi_3dcommon/logical.h).
#include "vi_3dcommon/logical.h"

#include "glview/material.h"

namespace vi_3dcommon {

// Keeps the on/off state of a lamp from its expression to its drawing. LogicalAction evaluates the
// section's expression and hands the result to setOutput; LogicalSetOutput calls the events,
// stores the state and writes the output element. Output is written and read under the
// instrument's lock, while PrevOutput is kept outside it and only serves to detect a change.
void ResetLogical(qk_3d::C3DInstrument& instrument, TLogicalState& s) {
  Reset(instrument, s.Section);
  {
    TInstrumentLock lock(instrument);
    s.Output = false;
  }
  s.PrevOutput = false;
  for (INT& id : s.EventIds)
    id = kNoEvent;
}

void LogicalAction(qk_3d::C3DInstrument& instrument, TLogicalState& s, DWORD reasons,
                   const std::function<void(qk_def::TValue&)>& setOutput) {
  instrument.qk_3d::C3DInstrument::Action(reasons);
  if (s.Section.ValueExpr != nullptr) {
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, 0);
    Evaluate(instrument, s.Section.ValueExpr, qk_def::vtBoolean, v);
    setOutput(v);
    qk_def::DoneValue(&v);
  }
  EvaluateBlink(instrument, s.Section.BlinkExpr, s.Section.BlinkRate);
}

void LogicalSetOutput(qk_3d::C3DInstrument& instrument, TLogicalState& s, qk_def::TValue& value,
                      bool writeElement, bool callEvents) {
  if (value.Type != qk_def::vtBoolean) return;
  if (callEvents) {
    CallEvent(instrument, s.EventIds[leOnOutput], value);
    // The comparison comes after the first event, so a value changed by that procedure decides
    // whether the change event follows.
    if ((value.Boolean != 0) != s.PrevOutput)
      CallEvent(instrument, s.EventIds[leOnOutputChanged], value);
  }
  // A procedure may have left another type in its argument: the lamp
  // takes the value as a boolean.
  const bool on = value.Type == qk_def::vtBoolean && value.Boolean != 0;
  {
    TInstrumentLock lock(instrument);
    s.Output = on;
  }
  if (writeElement) {
    // The element gets a fresh boolean made from on, not the argument the procedures may have
    // altered.
    qk_def::TValue out{};
    qk_def::SetValueBoolean(&out, on ? 1 : 0);
    instrument.SetDataElement(s.Section.OutputElement, s.Section.IndexExpr, out);
    qk_def::DoneValue(&out);
  }
  s.PrevOutput = on;
  instrument.InvalidateView();
}

bool LogicalOutput(qk_3d::C3DInstrument& instrument, const TLogicalState& s) {
  TInstrumentLock lock(instrument);
  return s.Output;
}

void LogicalDone(qk_3d::C3DInstrument& instrument, TLogicalState& s,
                 std::initializer_list<glview::CMaterial*> materials) {
  // Leaving the scene comes first, so that the render thread no longer uses the section and
  // materials freed below.
  LeaveScene(instrument);
  ResetLogical(instrument, s);
  for (glview::CMaterial* m : materials)
    m->DisposeData(0);
  instrument.qk_3d::C3DInstrument::Done();
}

} // namespace vi_3dcommon
