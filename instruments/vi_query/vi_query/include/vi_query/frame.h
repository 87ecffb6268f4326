// The frame of vi_query, the SQL library: its class name, flags word and
// class table (answered through the exports of vi_frame/frame.h), the
// run-once initialisers of its modules, and the maker of the class.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "vi_frame/frame.h"

namespace vi_query {

using qk::DWORD;

inline constexpr char kClassName[] = "sql";
inline constexpr DWORD kClassFlags = 0x3040024;
inline constexpr DWORD kClassCount = 1;

// A new sql instrument.
qk_vinst::CInstrument* MakeSqlInstrument();
// Run once: the initialisers of the modules the library builds on, in
// their fixed order; the library runs it when it loads, before its icons.
void Init_();

}  // namespace vi_query

namespace vi_odbc {
// Run once: the modules the ODBC classes build on.
void Init_();
}  // namespace vi_odbc
