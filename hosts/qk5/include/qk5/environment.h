// The development environment's program: starts the framework (offscreen
// when there is no display or QK_HEADLESS is set), the core as the runtime
// host does (its edition's settings root, the administration connection of
// the instance, the run services, the log on standard output), then builds
// the environment's main window (qk_ide::InitApp) with the command line,
// hands it to the core and runs the framework's loop until the window has
// closed; then the core is shut down.
//
// SIGINT, SIGTERM and the time limit ask the window to close as its own
// close button does (a running application is stopped first), without the
// not-saved question: edits not saved are kept in the source's recovery
// file first, which standard error names; a second request, or a window
// still open ten seconds after the first, ends the window at once.
//
// A caller may pass a function that is called once with the window after
// its Load (the file of the command line opened), before the loop runs:
// the tests drive the window from there with synthetic input, pumping the
// framework themselves, and may close the window before they return.
//
// Threads: RunEnvironment runs on the thread that becomes the GUI thread
// (the process's main thread). Errors: the exit code says how it ended; the
// reason of a failure is written to standard error.
#pragma once

#include <functional>
#include <string>

#include "qk5/command_line.h"

namespace qke_main {
class CmainIDE;
}

namespace qk5 {

using TWindowLoaded = std::function<void(qke_main::CmainIDE& window)>;

inline constexpr int kExitClosed = 0;  // the window closed
inline constexpr int kExitFailed = 1;  // wrong command line, or the start failed
// A stop signal found unsaved edits that no recovery file could take.
inline constexpr int kExitEditsLost = 2;

int RunEnvironment(const TEnvironmentCommandLine& commandLine, const TWindowLoaded& loaded = {});

// A file name the environment cannot open because a letter of it has no
// character in code page 1250 (utf8: as given), said in a box over the
// screen, where no window of the environment shows; headless, on standard
// error as every box is. Returns once the box is answered.
void ShowNameOutsideCodePage(const std::string& utf8);

}  // namespace qk5
