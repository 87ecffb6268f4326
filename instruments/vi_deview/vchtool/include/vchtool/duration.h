// Durations as text: comma-separated parts, each a whole number followed
// by a unit letter "d" (days), "h" (hours), "m" (minutes) or "s"
// (seconds), written joined by ", " ("1d, 2h, 3m, 4s"); on reading a part
// without a letter counts as seconds.
//
// Texts come from settings files and procedures: a part whose number is
// not a whole decimal number within 32 bits, or whose last character is
// no unit, is refused (left out, and the parse answers false); a sum that
// would leave its 32-bit part when carried over is refused whole. Nothing
// overflows.
//
// No state; any thread. Texts are arrays of high + 1 characters, cut at
// the capacity.
#pragma once

#include "qk/types.h"

namespace vchtool {

using qk::DWORD;
using qk::INT;

// The parts above 0, in the order days, hours, minutes, seconds, each with
// its letter and joined by ", "; no normalisation. All parts 0 (or below)
// give the empty text.
void FormatDurationParts(INT days, INT hours, INT minutes, INT seconds, DWORD high, char* text);
// The same after carrying seconds into minutes, minutes into hours and
// hours into days.
void FormatDurationDHMS(INT days, INT hours, INT minutes, INT seconds, DWORD high, char* text);
// Seconds (a real) as days, hours, minutes and whole seconds.
void FormatDuration(double seconds, DWORD high, char* text);
// The four parts of a text (each 0 when absent; a later part of a unit
// replaces an earlier one); the parse stops at the first empty part.
// FALSE when a part was refused (the others are kept).
bool ParseDuration(const char* text, INT& days, INT& hours, INT& minutes, INT& seconds);
// ParseDuration, then seconds carried into minutes, minutes into hours and
// hours into days (seconds and minutes then below 60, hours below 24).
// FALSE, and all parts 0, when the days would leave 32 bits.
bool ParseDurationNorm(const char* text, INT& days, INT& hours, INT& minutes, INT& seconds);
// The whole duration in seconds (0 when the text is refused whole).
bool ParseDurationSec(const char* text, double& seconds);
// Rewrites the text in its normal form ("90m" becomes "1h, 30m"); the
// default text when that is empty.
void NormaliseDurationText(DWORD high, char* text, const char* defaultText);

}  // namespace vchtool
