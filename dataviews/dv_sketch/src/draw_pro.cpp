// The drawing's coordinate and unit functions, the projection onto an
// ellipse, and the counted-text and font records of the drawing files.
#include "dv_sketch/draw_pro.h"

#include <cmath>
#include <cstring>

#include "dv_sketch/sk_cnst.h"
#include "rtbase/codepage.h"
#include "rtbase/math.h"
#include "rtbase/str.h"
#include "views/vdata.h"
#include "fields.h"

namespace draw_pro {

namespace {

using namespace sketch_io;

// Converts between the drawing's biased unsigned coordinates and signed points, pixels or units,
// and reads and writes the text and font records of drawing files. A stored coordinate is a signed
// value plus kBias; the functions take the bias off, calculate, and put it back where they return
// a coordinate. The record functions work through the stream in a fixed field order and return
// false at the first failure, leaving the stream wherever it then stands. ReadFont and WriteFont
// build on ReadText and WriteCountedText for the face name.
constexpr double kPointsPerCentimetre = 39.37007874015748;
// A point is a hundredth of an inch here; the centimetre value is 100 / 2.54.
constexpr double kPointsPerInch = 100.0;
constexpr std::uint16_t kByteOrderMark = 0xFEFF;
// Room of the UTF-16 read buffer, and the characters converted from it.
constexpr std::uint32_t kWideBytes = 4096;
constexpr std::uint32_t kWideChars = kWideBytes / 2;
// The face name of the fixed-width records.
constexpr std::uint32_t kFixedFaceBytes = 32;

int initCount = 0;

std::int64_t Signed(std::uint32_t biased) { return static_cast<std::int64_t>(biased) - kBias; }

// Cuts the fraction off towards zero, so callers that want rounding add 0.5 first.
std::uint32_t Biased(double relative) {
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(relative)) + kBias);
}

}  // namespace

// Inverse of AbsCoord for the same b. The sums are unsigned and wrap, so a result below zero comes
// out right after the cast.
std::int32_t RelCoord(std::uint32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(a - static_cast<std::uint32_t>(b) - kBias);
}

std::uint32_t AbsCoord(std::int32_t a, std::int32_t b) {
  return static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b) + kBias;
}

std::int32_t CoordToPixels(std::uint32_t a, std::int32_t b, std::uint8_t horizontal) {
  const auto points = static_cast<std::int32_t>(a - static_cast<std::uint32_t>(b) - kBias);
  return horizontal ? vgr::PtToPxH(points) : vgr::PtToPxV(points);
}

// Moves the point along the line from the centre until it meets the ellipse, keeping its side of
// the centre. A point level with the centre counts as lying on the greater side.
void SnapToEllipse(std::uint32_t& x, std::uint32_t& y, std::uint32_t cx, std::uint32_t cy, std::uint32_t rx,
                   std::uint32_t ry) {
  // A zero radius leaves no ellipse and could make the divisor below zero, so the point falls on
  // the centre.
  if (rx == 0 || ry == 0) {
    x = cx;
    y = cy;
    return;
  }
  const double xr = static_cast<double>(Signed(x));
  const double yr = static_cast<double>(Signed(y));
  const double cxr = static_cast<double>(Signed(cx));
  const double cyr = static_cast<double>(Signed(cy));
  const double a = rx;
  const double b = ry;
  double dx = 0;
  double dy = b;
  // A point straight above or below the centre has no finite slope; dx = 0 and dy = b already
  // describe it.
  if (x != cx) {
    const double k = (yr - cyr) / (xr - cxr);
    // Putting y = k * x into the ellipse equation gives x squared = a²b² / (k²a² + b²). For an
    // offset of (8, 6) and both radii 5, k = 0.75, t = 625 / 39.0625 = 16 and dx = 4.
    const double t = std::fabs(a * a * b * b / (k * k * a * a + b * b));
    dx = rtbase::Sqrt(t);
    dy = std::fabs(k * dx + 0.5);
  }
  x = Biased(x < cx ? cxr - dx + 0.5 : cxr + dx + 0.5);
  y = Biased(y < cy ? cyr - dy + 0.5 : cyr + dy + 0.5);
}

// A value 200 points past the bias gives 2 in inches and 5.08 in centimetres. An unknown unit is
// treated as points.
double CoordToUnit(std::uint32_t value, std::uint8_t unit) {
  const double v = RelCoord(value, 0);
  switch (unit) {
    case unPoints: return v;
    case unCentimetres: return v / kPointsPerCentimetre;
    case unInches: return v / kPointsPerInch;
    default: return v;
  }
}

// Reads count bytes, not characters, into dest, which needs room for high + 1. After a failure
// dest is an empty string.
bool ReadText(vstream::CStream& s, std::uint8_t format, std::uint32_t high, char* dest, std::uint32_t count) {
  dest[0] = '\0';
  if (count == 0) return true;
  bool wide = false;
  if (format == ffNative && count >= 2) {
    const std::uint32_t pos = s.GetPos();
    std::uint8_t mark[2];
    if (!ReadExact(s, mark, 2)) return false;
    // Native text may be UTF-16, marked by the bytes FF FE. The mark is part of count: a count of
    // 12 leaves 10 bytes, or 5 characters. Without it the two bytes belong to the text, so the
    // stream goes back.
    if ((mark[0] | (mark[1] << 8)) == kByteOrderMark) {
      wide = true;
      count -= 2;
    } else {
      s.Seek(pos);
      if (s.IOresult() != 0) return false;
    }
  }
  if (wide) {
    std::uint8_t bytes[kWideBytes];
    // Text longer than the buffer is refused, not cut, because the number read then differs from
    // count.
    if (s.RdBin(kWideBytes, bytes, count < kWideBytes ? count : kWideBytes) != count) return false;
    char16_t text[kWideChars + 1];
    const std::uint32_t chars = count / 2;
    for (std::uint32_t i = 0; i < chars; ++i) text[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    text[chars] = 0;
    rtbase::StrWideToAnsi(kWideChars, text, high, dest);
    return true;
  }
  // A count above high reads fewer bytes than count and fails below, so the terminator at
  // dest[count] stays within the buffer.
  const std::uint32_t got = s.RdBin(high, dest, count < high ? count : high);
  if (got != count) {
    dest[0] = '\0';
    return false;
  }
  dest[count] = '\0';
  return true;
}

// Writes the length and then the bare bytes, with neither terminator nor byte order mark. An empty
// text is just its zero count.
bool WriteCountedText(vstream::CStream& s, std::uint32_t high, const char* src, std::uint32_t count) {
  if (count > high + 1) return false;  // never past the source
  if (!WriteU32(s, count)) return false;
  if (count == 0) return true;
  return WriteBytes(s, src, count);
}

// The record is five 32-bit values, eight bytes, the face name and the extension word, in the
// order WriteFont uses. The font is made last, so a failed read leaves *font null and nothing to
// release.
bool ReadFont(vstream::CStream& s, std::uint8_t format, vgr::HFONT* font) {
  *font = nullptr;
  if (format != ffOlderNative && format != ffNative) return false;
  vgr::TFontInfoEx info;
  std::uint32_t v[5];
  for (auto& f : v)
    if (!ReadU32(s, f)) return false;
  info.Height = static_cast<std::int32_t>(v[0]);
  info.Width = static_cast<std::int32_t>(v[1]);
  info.Escapement = static_cast<std::int32_t>(v[2]);
  info.Orientation = static_cast<std::int32_t>(v[3]);
  info.Weight = static_cast<std::int32_t>(v[4]);
  std::uint8_t b[8];
  if (!ReadExact(s, b, 8)) return false;
  info.Italic = b[0];
  info.Underline = b[1];
  info.StrikeOut = b[2];
  info.CharSet = b[3];
  info.OutPrecision = b[4];
  info.ClipPrecision = b[5];
  info.Quality = b[6];
  info.PitchAndFamily = b[7];
  if (format == ffOlderNative) {
    char face[kFixedFaceBytes];
    if (!ReadExact(s, face, kFixedFaceBytes)) return false;
    // The source limit of 31 stops the copy even if the 32 stored bytes hold no terminator.
    rtbase::StrAssign(vgr::kFaceNameSize - 1, info.FaceName, kFixedFaceBytes - 1, face);
  } else {
    std::uint32_t count = 0;
    if (!ReadU32(s, count)) return false;
    if (!ReadText(s, ffNative, vgr::kFaceNameSize - 1, info.FaceName, count)) return false;
  }
  // The framework's extension word follows; the font keeps it, so that a
  // drawing saved again writes it back unchanged.
  if (!ReadU32(s, info.Extension)) return false;
  *font = vgr::GetFontEx(info);
  return true;
}

// Takes the fixed-width face for ffDrawInstrument and the counted one for ffNative. ffOlderNative,
// which ReadFont accepts, is refused here. A failure midway leaves part of a record in the stream.
bool WriteFont(vstream::CStream& s, std::uint8_t format, vgr::HFONT font) {
  if (format != ffDrawInstrument && format != ffNative) return false;
  vgr::TFontInfoEx info;
  if (!vgr::GetFontInfoEx(font, info)) return false;
  const std::int32_t v[5] = {info.Height, info.Width, info.Escapement, info.Orientation, info.Weight};
  for (std::int32_t f : v)
    if (!WriteU32(s, static_cast<std::uint32_t>(f))) return false;
  const std::uint8_t b[8] = {info.Italic,       info.Underline,     info.StrikeOut, info.CharSet,
                             info.OutPrecision, info.ClipPrecision, info.Quality,   info.PitchAndFamily};
  if (!WriteBytes(s, b, 8)) return false;
  const std::uint32_t length = rtbase::StrLength(vgr::kFaceNameSize - 1, info.FaceName);
  if (format == ffDrawInstrument) {
    // Zero-filled because all 32 bytes are written, whatever the name's length.
    char face[kFixedFaceBytes] = {};
    rtbase::StrAssign(kFixedFaceBytes - 1, face, vgr::kFaceNameSize - 1, info.FaceName);
    if (!WriteBytes(s, face, kFixedFaceBytes)) return false;
  } else if (!WriteCountedText(s, vgr::kFaceNameSize - 1, info.FaceName, length)) {
    return false;
  }
  return WriteU32(s, info.Extension);
}

void Init_() {
  // The count goes up before the calls, so a call that comes back here during initialisation
  // returns at once.
  if (initCount++ != 0) return;
  vdata::Init_();
  vgr::Init_();
  sk_cnst::Init_();
}

}  // namespace draw_pro
