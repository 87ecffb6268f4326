// The runtime host: compiles and runs one application on the core, with
// the window system offscreen when there is no display, until the
// application stops, a signal or the time limit asks it to, and answers
// the exit code.
//
// Order of a run: the framework starts, the runtime edition's registry
// root is set, the core's module initialiser and PreInit run, the
// administration connection opens (without a service the run goes on and
// only the state reports are lost), the core starts (Init), the project is
// compiled with the run-after-compile flag and, once it runs, the
// framework's loop runs until the project has stopped; then the core is
// shut down (Done).
//
// Threads: RunHost runs on the thread that becomes the GUI thread (the
// process's main thread). Errors: the exit code says how it ended; the
// reason of a failure is written to standard error.
#pragma once

#include "qk5run/command_line.h"

namespace qk5run {

inline constexpr int kExitStopped = 0;        // stopped without a run-time error
inline constexpr int kExitFailed = 1;         // wrong command line, start or compile failed
inline constexpr int kExitRuntimeError = 2;   // stopped after a run-time error

int RunHost(const TCommandLine& commandLine);

}  // namespace qk5run
