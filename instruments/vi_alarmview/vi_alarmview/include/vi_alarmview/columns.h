// The names of the alarm tables' column kinds as the source section and
// the settings file write them ("icon", "name", ... "value" in the list
// table, "rise_operator" ... "confirm_value" from kind 8 in the aggregate
// table), and a layout as a list of names and back.
//
// Ownership: none. Threads: any. Errors: unknown names answer -1; the
// layout readers drop unknown and repeated names.
#pragma once

#include <string>
#include <string_view>

#include "qk/types.h"
#include "vi_aldlg/model.h"

namespace vi_alarmview {

using qk::DWORD;
using qk::INT;

// The text without its leading and trailing blanks and tabs.
std::string TrimBlanks(std::string_view text);

// The name of a kind ("" for none the table has).
const char* ColumnKindName(INT kind, bool aggregate);
// The kind of a name, -1 for none.
INT ColumnKindOfName(const std::string& name, bool aggregate);
// The names of a layout up to its first -1, joined by ", ".
std::string LayoutToNames(const INT (&layout)[vi_aldlg::kLayoutSize], bool aggregate);
// A layout from names separated by commas (each trimmed); unknown and
// repeated names are dropped, the places after the last are -1.
void NamesToLayout(const std::string& names, bool aggregate, INT (&layout)[vi_aldlg::kLayoutSize]);

}  // namespace vi_alarmview
