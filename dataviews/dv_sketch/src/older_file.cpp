// The older drawing file of the MS-DOS program (chunk ".KD0", type ".SKR"):
// the document record of 16-bit fields with the older paper attributes,
// converted as it is read, and the objects behind their 16-bit record
// codes in object format 0. Read only; OpenDoc dispatches to it.
#include <bit>
#include <cstring>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/dv_sketch.h"
#include "fields.h"

namespace dv_sketch {

using namespace sketch_io;

namespace {

// The older line patterns and the line kinds they become.
struct TPatternKind {
  std::uint16_t Pattern;
  std::uint32_t Kind;
};
constexpr TPatternKind kPatternKinds[] = {
    {0xFFFF, 0}, {0xFFF0, 1}, {0xCCCC, 2}, {0xFFCC, 3}, {0xFCCC, 4}};

std::uint32_t LineKindOf(std::uint16_t pattern) {
  for (const TPatternKind& p : kPatternKinds)
    if (p.Pattern == pattern) return p.Kind;
  return 0;
}

bool ReadU16(vstream::CStream& s, std::uint16_t& v) {
  std::uint8_t b[2];
  if (!ReadExact(s, b, 2)) return false;
  v = GetU16(b);
  return true;
}

}  // namespace

bool CPicture::ReadOlder(vstream::CStream& s, std::uint32_t& end) {
  std::uint16_t px, py, ox, oy;
  std::uint32_t zoom;
  std::uint8_t xRight, yDown, follow;
  if (!ReadU16(s, px) || !ReadU16(s, py) || !ReadU32(s, zoom) || !ReadU16(s, ox) || !ReadU16(s, oy) ||
      !ReadU8(s, xRight) || !ReadU8(s, yDown) || !ReadU8(s, follow))
    return false;
  std::uint8_t palette[sk_cnst::kPaletteEntries * sk_cnst::kPaletteEntrySize];
  if (!ReadExact(s, palette, sizeof palette) || !ReadU32(s, end)) return false;
  std::uint16_t pw, ph, sw, fw;
  if (!ReadU16(s, pw) || !ReadU16(s, ph) || !ReadU16(s, sw) || !ReadU16(s, fw) || !ReadU8(s, Paper.SizeCode) ||
      !ReadU8(s, Paper.FrameOn) || !ReadU8(s, Paper.ShadowOn))
    return false;
  // The older paper attributes, converted into the record of today.
  std::uint8_t ink[4], rest[18], shadows[8], text[4];
  std::uint16_t pattern, fill, font, align, writeMode;
  std::uint8_t last, unused;
  if (!ReadExact(s, ink, 4) || !ReadU16(s, pattern) || !ReadU16(s, fill) || !ReadExact(s, rest, 18) ||
      !ReadExact(s, shadows, 8) || !ReadU16(s, font) || !ReadU16(s, align) || !ReadExact(s, text, 4) ||
      !ReadU16(s, writeMode) || !ReadU8(s, last) || !ReadU8(s, unused))
    return false;
  std::uint8_t b[sk_cnst::kAttributesSize] = {};
  std::memcpy(b + 0, ink, 4);
  PutU32(b + 4, LineKindOf(pattern));
  PutU32(b + 8, 1);
  PutU32(b + 12, fill == 0 ? 1 : 0);
  std::memcpy(b + 16, rest, 18);
  std::memcpy(b + 34, shadows, 8);
  PutU32(b + 46, align);
  std::memcpy(b + 50, text, 4);
  PutU32(b + 54, writeMode);
  b[58] = last;
  draw_obj::UnpackAttributes(b, Paper.PaperAttributes);
  // The paper takes the font the file names by its packed number, held by
  // the picture until it ends; a number that names no font gives the
  // default font.
  if (const vgr::HFONT packed = vgr::GetPackFont(font); packed != nullptr) {
    KeepFont(packed);
    Paper.PaperAttributes.Font = packed;
  } else {
    Paper.PaperAttributes.Font = vgr::DefaultFont();
  }

  XAxisRight = xRight, YAxisDown = yDown;
  FollowFrame = follow;
  TakeViewRecord({px, py}, std::bit_cast<float>(zoom), static_cast<std::int16_t>(ox), static_cast<std::int16_t>(oy),
                 palette);
  Paper.Width = pw, Paper.Height = ph, Paper.ShadowWidth = sw, Paper.FrameWidth = fw;
  const std::uint32_t recordEnd = s.GetPos();
  if (end < recordEnd || end > s.Size()) return false;
  SetCentre(OriginX, OriginY, XAxisRight, YAxisDown);
  SetScale(LogPos, ScaleX, ScaleX, true);
  LogDim = Dimension();
  return ReadObjects(s, draw_obj::rfOlder, end);
}

}  // namespace dv_sketch
