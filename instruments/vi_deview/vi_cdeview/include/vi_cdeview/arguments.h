// The data viewer's procedure arguments and the group entries they name:
// tagged values turned into the chart's own numbers (colours by number or
// colour word, line styles, chart types, the view mode, a Y axis by number
// or name, a value as text), a qualified element name with its bracketed
// array index checked against the element, the colour and line width of
// one entry of a data group, an entry added to or removed from a group,
// the group's name copied into the title, and the pop-up list that picks
// the shown group.
//
// The converters never fail: kInvalidArgument (-1) marks an argument the
// caller refuses. The group operations answer false for a group number
// that names no group and for an entry that is missing or already there.
//
// Ownership: nothing is kept; the chart, title and group list are the
// caller's. Threads: GUI thread only (the procedures and the commands of
// the viewer). Errors: as above; the element look-up's message goes into
// the caller's buffer where one is given.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/value.h"
#include "vchart/groups.h"
#include "vchart/records.h"
#include "views/vview.h"

namespace qk_expr {
class CExpressionEngine;
}
namespace vchart {
class CChart;
}
class CViewerChart;

namespace vi_cdeview {

using qk::DWORD;
using qk::INT;

inline constexpr std::int32_t kInvalidArgument = -1;
// The texts of arguments are compared in a buffer of this many characters.
inline constexpr DWORD kArgumentTextHigh = 255;
// The width of the group pop-up.
inline constexpr INT kGroupPopupWidth = 120;

// The colour of a colour word (exact, case-sensitive); black for any other.
std::int32_t ColorNameToColor(DWORD high, const char* word);

// A colour: a number (or boolean) through the core's colour index, a
// colour word; no value gives kInvalidArgument.
std::int32_t ValueToColor(const qk_def::TValue& value);
// A line style as stored (0 full, 1 dash, 2 dot, 3 dash_dot,
// 4 dash_dot_dot): the words as they stand, or the procedure's numbers
// 0 full, 1 dot, 2 dash, 3 dash_dot, 4 dash_dot_dot.
std::int32_t ValueToLineStyle(const qk_def::TValue& value);
// A chart type 0 to 4: a number as it is, a word trimmed and lower-cased;
// anything unknown is 0 (line), a boolean kInvalidArgument.
std::int32_t ValueToChartType(const qk_def::TValue& value);
// The same as an unsigned chart type, 0xFFFFFFFF (no type) for a boolean.
DWORD TextToChartType(const qk_def::TValue& value);
// 1 for table mode ("table", or the number 1), else 0.
std::int32_t ValueToViewerMode(const qk_def::TValue& value);
// The zero-based position of a Y axis: by its name, or by its number
// counted from 1; kInvalidArgument for a boolean, an absent name or a
// number outside the chart's axes.
std::int32_t ValueToAxisIndex(vchart::CChart* chart, const qk_def::TValue& value);

// A value of a data element's type as text (text holds high + 1):
// "true"/"false", whole numbers in decimal, reals with 15 significant
// digits in the general form, texts copied; any other type is empty.
void ValueToText(DWORD high, char* text, DWORD type, const qk_def::TValue& value);

// "section.element" or "element", optionally followed by "[index]": the
// element name (cut to outHigh) and the index (0 without brackets). True
// when a bracketed index is a number within the bounds of an array
// element, or a plain name is not an array's.
bool ParseElementName(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name, DWORD outHigh, char* element,
                      INT& index);

// The colour (-1 automatic) or line width of an entry of a one-based
// group, named with its index in brackets; false (width 0) when the group
// holds no such entry.
bool GetItemColor(CViewerChart* chart, DWORD group, const char* name, std::int32_t& colour);
bool GetItemLineWidth(CViewerChart* chart, DWORD group, const char* name, INT& width);

// Includes (AddItemToGroup) or excludes an entry of an element of a
// chartable type; true when the group changed.
bool SetItemInGroup(CViewerChart* chart, DWORD group, const char* name, INT index, bool include, DWORD errHigh,
                    char* err);
// A new entry (automatic colour, width 2, no axis) at the group's end;
// false when the group is missing or holds the entry already.
bool AddItemToGroup(CViewerChart* chart, DWORD group, const char* name, INT index);

// The group's name into the title's group line when the title refreshes
// it; nothing without a title.
void SetGroupTitle(vchart::TChartTitle* title, DWORD nameHigh, const char* name);

// The group list in a pop-up combo box centred over (x, width) at y,
// the current group selected. Answers the pop-up's result: 4 when a
// different group was confirmed (number is then that group), 0 when the
// current one was, else the cancelling command.
std::uint32_t ChooseGroup(view::CNodeView* owner, vchart::CGroupList* groups, INT x, INT width, INT y, DWORD& number);

}  // namespace vi_cdeview
