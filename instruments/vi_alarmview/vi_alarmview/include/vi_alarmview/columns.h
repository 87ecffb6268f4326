// The words of the viewer's section that its reader and its description
// share (the sets' words, the message blocks' keys in the model's order),
// the names of the alarm tables' column kinds as the source section and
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

inline constexpr char kContentWords[] = "tool_bar;tree;history";
inline constexpr char kToolWords[] =
    "change_group;show_events;confirm;browse;edit_alarm_list;edit_groups;sort_order;table_type;edit_print_page;"
    "print;settings";
inline constexpr char kShowWords[] = "rise;finish;confirm";
inline constexpr char kTableTypeWords[] = "list;aggregate";
inline constexpr char kSortOrderWords[] = "ascend;descend";
inline constexpr char kTimeZoneWords[] = "locale;utc";
// The message blocks' keys in the order of the model's texts.
inline constexpr const char* kAlarmKindWords[] = {"lo_alarm", "hi_alarm", "lo_warning", "hi_warning"};
inline constexpr const char* kEventKindWords[] = {"rise", "finish", "confirm", "confirm_group"};
inline constexpr const char* kAlarmStateWords[] = {"active_alarm", "inactive_alarm", "active_confirmed_alarm",
                                                   "inactive_confirmed_alarm"};

// The text without its leading and trailing blanks and tabs.
std::string TrimBlanks(std::string_view text);

// The name of a kind ("" for none the table has).
const char* ColumnKindName(INT kind, bool aggregate);
// The kind of a name, -1 for none.
INT ColumnKindOfName(const std::string& name, bool aggregate);
// The names of a layout up to its first -1, joined by ", ".
std::string LayoutToNames(const INT (&layout)[vi_aldlg::kLayoutSize], bool aggregate);
// A layout from names separated by commas (each trimmed); unknown and
// repeated names are dropped, an empty name ends the list, the places
// after the last are -1 (vi_aldlg::NamesToIndexes).
void NamesToLayout(const std::string& names, bool aggregate, INT (&layout)[vi_aldlg::kLayoutSize]);

}  // namespace vi_alarmview
