// What the service programs (qksvc, qksvc9x) share on their console: the
// line written to standard error, a system error's text and the program's
// own path. Any thread; nothing is kept between calls.
#pragma once

#include <string>

#include "qk/types.h"

namespace svcutil {

// Writes UTF-8 text to standard error as it stands.
void ConsoleOut(const std::string& utf8);
// The system's text of an error code in UTF-8, without the line end.
std::string SystemErrorText(qk::DWORD code);
// The path of the running program ("" when it cannot be read).
std::string OwnExecutablePath();

}  // namespace svcutil
