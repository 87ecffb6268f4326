// The class map of the run directory ("instr.ini") after an upgrade: a map
// written by an earlier tree may lack the classes of a plug-in installed
// since, and the core reads any map it finds. A host (and qkcheck) asks here
// before the core starts whether the map still describes the run
// directory's plug-ins, and scans them anew when it does not.
//
// Threads: the GUI thread, before qk_main::Init (the scan loads each
// plug-in). Errors: a scan that cannot write the run directory writes the
// map in the user's own folder, as the core's first scan does; a map that
// cannot be written at all leaves the old one to the core (its message is
// printed by the caller).
#pragma once

#include <string>

namespace qk5run {

// True when the run directory's map exists and a plug-in (*.so) of the
// folder is newer than it, or a plug-in that offers instrument classes (it
// exports the class-name entry) is not named in it. False without a map:
// the core scans then.
bool InstrumentMapIsStale(const std::string& runDir);

// Scans the run directory's plug-ins when its map is stale. The answer is
// the map the core is to read in place of the run directory's: empty when
// the run directory's map is current (or was written anew), the user's own
// map when only that could be written. message: the scan's failure.
std::string RefreshInstrumentMap(std::string& message);

// Reads the user's own map that RefreshInstrumentMap answered into the
// core's instrument manager (after qk_main::Init, before any instrument is
// made); nothing for an empty name.
bool UseInstrumentMap(const std::string& map, std::string& message);

}  // namespace qk5run
