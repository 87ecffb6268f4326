// The texts the palette's procedure lists give away: a single line copied
// (to the clipboard or dragged) with every "number" written as
// "real", as the application language spells the type, and every line of
// a list copied as it stands, each followed by CR LF.
//
// Threads: any. Errors: none.
#pragma once

#include <string>
#include <vector>

namespace qke_pal {

// The line with each "number" replaced by "real".
std::string LineForCopy(const std::string& line);
// The line as a drag carries it: a blank before and after, "number" as
// "real".
std::string LineForDrag(const std::string& line);
// Every line followed by CR LF, unchanged.
std::string AllLinesForCopy(const std::vector<std::string>& lines);

}  // namespace qke_pal
