// The check behind qkcheck: one application source compiled as the
// development environment checks a module (the data phase with its full
// compile bit, the code phase, the binding of the code), with the classes
// of the instrument manager already set (qkcheck sets the run directory's,
// as the runtime host loads them) or else the test instrument classes, a
// project element for the file (its folder is the
// module's) and a project manager that collects every message. Messages are
// written as "path:line:column: error|warning: [label: ]text" in UTF-8, then
// the failing phase's summary. No program is ever started.
//
// Threads: the caller's (it is the GUI thread of the check). Errors: the
// exit status says it (kCheckClean, kCheckErrors, kCheckUnreadable).
#pragma once

#include <ostream>
#include <string>

namespace qk_check {

inline constexpr int kCheckClean = 0;
inline constexpr int kCheckErrors = 1;
inline constexpr int kCheckUnreadable = 2;

// Checks the file at path (a name of the system's: a drive and "\"
// separators are mapped as every file name is); shown is the path written
// in the messages, and a file that cannot be read is told on err.
int CheckSource(const std::string& path, const std::string& shown, std::ostream& out, std::ostream& err);
// Checks a source held in memory as the file at path (its folder is the
// module's).
int CheckText(const std::string& text, const std::string& path, const std::string& shown, std::ostream& out);

}  // namespace qk_check
