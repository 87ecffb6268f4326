// The procedures of the `printer` instrument (ids 132 to 154): each reads
// its arguments and calls one operation of the process's text printer
// (qk_main::ASCIIPrinter), with the calling instrument's path redirection
// for the copy file. The printer is shared, so what one call sets holds for
// every later call of every application in the process.
//
// Threads: the GUI thread (inside CSystem::Invoke). Errors: only the open
// procedures report an outcome (the printer's answer); every body returns
// true and writes no message.
#pragma once

#include "qk/types.h"

namespace qk_sys {

inline constexpr qk::DWORD kFirstPrinterProcedure = 132;
inline constexpr qk::DWORD kLastPrinterProcedure = 154;

// Registers the bodies of ids 132 to 154 (the module initialiser does).
void RegisterPrinterProcedures();

}  // namespace qk_sys
