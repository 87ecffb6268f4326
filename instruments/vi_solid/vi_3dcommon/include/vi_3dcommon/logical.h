// The logical output the LED and the flange share: a boolean expression
// (or element = expression) shown as a lit or dark lamp, its blink
// condition, the "OnOutput#l" and "OnOutputChanged#l" events (the first
// activation compares with FALSE), the output element, and three
// materials listed for the material editor. The classes call these for
// their Action, SetOutput, Done and GetMaterialInfo.
//
// Ownership: the state's expressions are the instrument's (TValueSection).
// Threads: the GUI thread; Output is written under the instrument's lock
// and read by the render thread under it. Errors: as vi_3dcommon/value.h.
#pragma once

#include "vi_3dcommon/value.h"

namespace vi_3dcommon {

// The events of a logical output, in the order of their ids.
enum : DWORD { leOnOutput, leOnOutputChanged };
// (each library binds them by its own signature records, "OnOutput#l"
// and "OnOutputChanged#l").
inline constexpr DWORD kLogicalEventCount = 2;

struct TLogicalState {
  TValueSection Section;
  bool Output = false; // under CS
  bool PrevOutput = false;
  INT EventIds[kLogicalEventCount] = {kNoEvent, kNoEvent};
};

// Back to the defaults: expressions freed, output and the previous output
// FALSE, the events unbound, the backgrounds their defaults.
void ResetLogical(qk_3d::C3DInstrument& instrument, TLogicalState& s);
// The activation: the base's Action, the value expression (a non-boolean
// result is a run-time error; setOutput gets the value all the same and
// ignores it), then the blink expression.
void LogicalAction(qk_3d::C3DInstrument& instrument, TLogicalState& s, DWORD reasons,
                   const std::function<void(qk_def::TValue&)>& setOutput);
// The output: OnOutput, OnOutputChanged (against the previous output), the
// lamp under the lock, the element, the previous output, the view.
void LogicalSetOutput(qk_3d::C3DInstrument& instrument, TLogicalState& s, qk_def::TValue& value,
                      bool writeElement, bool callEvents);
// The lamp's state, under the lock.
bool LogicalOutput(qk_3d::C3DInstrument& instrument, const TLogicalState& s);
// Done: leaves the render thread, resets (expressions freed), disposes the
// materials' data, then the base's Done.
void LogicalDone(qk_3d::C3DInstrument& instrument, TLogicalState& s,
                 std::initializer_list<glview::CMaterial*> materials);

} // namespace vi_3dcommon
