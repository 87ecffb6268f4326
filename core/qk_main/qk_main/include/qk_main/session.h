// Session state of the core that several modules read: the level and name
// of the user logged in to the running application, and the compile
// progress display.
//
// Progress goes to the project manager (qk_main/project.h); until one is
// installed it goes to the sink set with SetProgressSink, and nowhere when none is set.
//
// Threads: LoginLevel and LoginName are written by the login on the GUI
// thread and read on it; the name published for the clients of local
// elements is written on the GUI thread and read on any; the progress sink is set before a compilation and called on the
// compiler's thread.
#pragma once

#include <string>

#include "qk/types.h"

namespace qk_main {

using qk::DWORD;

inline constexpr DWORD kLoginNameHigh = 31;

// The logged-in user's name ("none" when login is not enabled).
extern char LoginName[kLoginNameHigh + 1];
// The logged-in user's access level: 0 the administrator (or a module
// without login), kNobodyLoggedIn when nobody is logged in. It starts at
// the administrator's level (which passes every access list): an
// application without a login system runs, and is stopped, with every
// right; its login system's user manager sets nobody when it starts.
inline constexpr DWORD kAdministratorLevel = 0;
inline constexpr DWORD kNobodyLoggedIn = 0xFFFFFFFF;
extern DWORD LoginLevel;

// The name of the user logged in at this computer as a client opening a
// local element is told it: published at the start of a run and at every
// login change, read by the connections' threads ("none" until then).
void PublishLoginName(const char* name);
std::string PublishedLoginName();

// Receives the number of characters read so far.
using TProgressSink = void (*)(DWORD position);
void SetProgressSink(TProgressSink sink);
// Moves the compile progress display; nothing without a display.
void ProgressBarUpdate(DWORD position);

}  // namespace qk_main
