// What the sources of the driver API library share: the log line of the
// library, the application's redirection of an environment, and the parts
// of the module frame that the window and timer sources own.
#pragma once

#include "qk/types.h"

namespace qk_comp {
class CQKRed;
}

namespace qk_dapi {

// Writes an error-log line without time stamp: the text, then the code in
// decimal unless it is kNoCode.
inline constexpr qk::DWORD kNoCode = 0xFFFFFFFF;
void LogLine(const char* text, qk::DWORD code = kNoCode);

// The redirection object of the environment's application, null when the
// environment is unknown or has no application.
qk_comp::CQKRed* Redirection(qk::DWORD environment);

// The port device (ports.cpp): reset at load, closed at unload.
void ResetPorts();
void ClosePorts();

// The timer state (timers.cpp): cleared at load.
void ResetTimers();
// The sequence number of a timer, counted from 1 since the library loaded
// (0 for null); for the library's tests.
qk::DWORD TimerSequence(void* timer);

}  // namespace qk_dapi
