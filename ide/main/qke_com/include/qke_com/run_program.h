// Starting an outside program of the run directory (the calculator and the
// text editor of the tool commands).
//
// Threads: the GUI thread. Errors: none reported; a program that cannot be
// started is left out silently.
#pragma once

namespace qke_com {

// Starts the program of that name (CP1250, e.g. "calc.exe") in the
// framework's run directory: detached, in a new process group, at normal
// priority, with this process's start-up information. The platform drops
// ".exe" when the name does not exist with it. The result is not checked.
void RunProgram(const char* name);

}  // namespace qke_com
