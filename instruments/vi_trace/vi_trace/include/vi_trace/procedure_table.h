// What the procedure tables of the library's classes share: an entry of a
// table (a signature and its parameter names), the text of an argument,
// and the listing of a table's first entries to the procedure browser.
//
// Threads: the GUI thread. Errors: none.
#pragma once

#include <string>

#include "qk/types.h"
#include "qk_net/value.h"

namespace qk_desc {
class CProcedureEnumerator;
}

namespace vi_trace {

struct TProcedureEntry {
  const char* Signature;
  const char* Names;  // separated by blanks
};

// The highest index of the texts procedures take.
inline constexpr qk::DWORD kArgumentHigh = 255;

// An argument as text (at most kArgumentHigh characters), read through a
// reference; caller: the instrument for error reports.
std::string ArgumentText(const qk_def::TValue& value, void* caller);

// Lists the first count entries as implemented methods.
void ListProcedures(qk_desc::CProcedureEnumerator* enumerator, const TProcedureEntry* table, qk::DWORD count);

}  // namespace vi_trace
