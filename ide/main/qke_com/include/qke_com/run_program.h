// Starting an outside program of the run directory (the calculator and the
// text editor of the tool commands).
//
// Threads: the GUI thread. Errors: a program that cannot be started
// answers FALSE; nothing else is reported.
#pragma once

namespace qke_com {

// Starts the program of that name (CP1250, e.g. "calc.exe") in the
// framework's run directory: detached, in a new process group, at normal
// priority, with this process's start-up information. The platform drops
// ".exe" when the name does not exist with it. TRUE when the process was
// created; the environment neither waits for nor watches it.
bool RunProgram(const char* name);

}  // namespace qke_com
