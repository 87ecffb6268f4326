// Small functions that the drawing document, its objects and its dialogs
// share: the drawing's biased coordinates, their conversion into display
// units and device pixels, the projection of a point onto an ellipse, and
// the counted-text and font records of the drawing files.
//
// Coordinates: every position is an unsigned 32-bit value whose origin is
// kBias (0x7FFFFFFF); one unit is one drawing point. Sizes and offsets are
// plain signed 32-bit values.
//
// Ownership: ReadFont gives a font reference that the caller releases with
// vgr::ReleaseFont. Threads: the font functions and Init_ run on the GUI
// thread; the others on any thread. Errors: the stream functions answer
// FALSE at the first short read or failed write and leave the stream where
// it failed; they never write beyond the destination.
#pragma once

#include <cstdint>

#include "views/vgr.h"
#include "views/vstream.h"

namespace draw_pro {

inline constexpr std::uint32_t kBias = 0x7FFFFFFF;

// Display units of the document.
enum : std::uint8_t { unPoints = 0, unCentimetres = 1, unInches = 2 };

// Format codes of the font record: 1 older native records (read only),
// 2 the draw instrument's drawing (written only), 4 current native records.
enum : std::uint8_t { ffOlderNative = 1, ffDrawInstrument = 2, ffNative = 4 };

// a - b - kBias, modulo 2^32: the inverse of AbsCoord, so that a coordinate
// taken apart and put together again is the same on both sides of the
// origin.
std::int32_t RelCoord(std::uint32_t a, std::int32_t b);
// a + b + kBias, modulo 2^32.
std::uint32_t AbsCoord(std::int32_t a, std::int32_t b);
// a - b - kBias in points, as device pixels across (horizontal) or down.
std::int32_t CoordToPixels(std::uint32_t a, std::int32_t b, std::uint8_t horizontal);
// Moves (x, y) onto the ellipse of centre (cx, cy) and radii rx, ry along
// the line through the centre; a zero radius gives the centre.
void SnapToEllipse(std::uint32_t& x, std::uint32_t& y, std::uint32_t cx, std::uint32_t cy, std::uint32_t rx,
                   std::uint32_t ry);
// The biased value in the unit (unPoints ...); other codes give points.
double CoordToUnit(std::uint32_t value, std::uint8_t unit);

// Reads a text of count bytes into dest (high + 1 characters of room, always
// terminated). With ffNative a leading FF FE marks UTF-16 text, converted
// into code page 1250.
bool ReadText(vstream::CStream& s, std::uint8_t format, std::uint32_t high, char* dest, std::uint32_t count);
// Writes count as u32, then count bytes of src (high + 1 characters).
bool WriteCountedText(vstream::CStream& s, std::uint32_t high, const char* src, std::uint32_t count);
// The font record. ReadFont sets *font to null first and leaves it null on
// failure; ffDrawInstrument is refused. WriteFont refuses ffOlderNative.
bool ReadFont(vstream::CStream& s, std::uint8_t format, vgr::HFONT* font);
bool WriteFont(vstream::CStream& s, std::uint8_t format, vgr::HFONT font);

// Run once: vdata::Init_, vgr::Init_ and sk_cnst::Init_.
void Init_();

}  // namespace draw_pro
