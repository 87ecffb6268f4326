// The value forms of the trend document's settings file, shared by the
// file, the stream form and the dialogs: colours (a name of the sixteen or
// "r, g, b"), line styles, the content list, statistics columns, date and
// time texts filled into a mask and the enciphered password.
//
// Threads: any (no state). Errors: a reader that cannot take its text
// leaves the value as it was (ReadColorText answers false) or gives the
// fallback named at it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dv_trend/trendview.h"

namespace dv_trend {

inline constexpr DWORD kLineStyleCount = 5;
inline constexpr DWORD kContentNameCount = 8;
inline constexpr DWORD kItemTypeNameCount = 5;
// "full", "dashed", "dot", "dashdot", "dashdotdot" (lsFull ... lsDashDotDot).
extern const char* const kLineStyleNames[kLineStyleCount];
// The part names of content by bit: "title", "left_y_axis", "right_y_axis",
// "x_axis", "legend", "values", "statistics", "time_stamp".
extern const char* const kContentNames[kContentNameCount];
// "none", "character", "numeric", "logical", "date" (itNone ... itDate).
extern const char* const kItemTypeNames[kItemTypeNameCount];

// The non-empty runs of text between any of the separators.
std::vector<std::string> SplitItems(const std::string& text, const std::string& separators);

// The colour's name when the table has it, else "r, g, b".
std::string ColorText(vgr::TColor color);
// A name (any case) or three decimal numbers separated by blanks and
// commas; false, with color unchanged, for anything else.
bool ReadColorText(std::string_view text, vgr::TColor& color);
// A line style word (any case); every other text is lsFull.
DWORD ReadLineStyle(std::string_view text);
// The set parts in the writer's order ("time_stamp" only after "x_axis").
std::string ContentText(std::uint32_t content);
// Every part name found anywhere in the text (any case).
std::uint32_t ReadContentText(std::string_view text);
// "'label', width, precision, TRUE" (or FALSE).
std::string StatColumnText(const TStatColumn& column, bool shown);
// The label between the first two apostrophes (31 characters), then the
// width, the precision and the shown flag; numbers that are not decimal
// keep the column's.
void ReadStatColumnText(std::string_view text, TStatColumn& column, bool& shown);
// A date (time) into a mask: each run of d, m, y (h, m, s) gets the value's
// digits from the right, padded with "0" under a lower-case run and with
// blanks under an upper-case one.
std::string DateText(std::string_view mask, std::int32_t date);
std::string TimeText(std::string_view mask, std::int32_t time);
// The password as stored: the hexadecimal of its cipher under the system's
// password key (empty for an empty password or one that cannot be
// enciphered). Reading gives an empty password when the text cannot be
// deciphered, and keeps at most 79 characters.
std::string PasswordText(const char* password);
void ReadPasswordText(const std::string& hex, char (&password)[80]);

}  // namespace dv_trend
